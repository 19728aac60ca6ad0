// Spreadsheet documents: a new .xlsx workbook of one worksheet, written as it
// goes in bounded memory, and the first worksheet of an .xlsx or .ods file
// read into memory. The reader decides by content; a legacy binary workbook
// is refused by name.
#pragma once

#include "platform/office/office_stages.h"
#include "platform/office/office_values.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace platform {

// An export's workbook at its temporary path, written by Save. The sheet's
// rows go to a file beside it as they are written, so the memory held stays
// the same whatever the row count; Save packs that file into the workbook.
class SpreadsheetWriter {
public:
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter&) = delete;
    SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

    // The workbook (stage Document).
    static std::unique_ptr<SpreadsheetWriter> Create(const QString& path, OfficeFailure& failure);
    // Its first worksheet (stage Sheet).
    bool AddWorksheet(OfficeFailure& failure);
    // Rows and columns from 1; false beyond the largest sheet, for a text
    // longer than a cell holds or a number that is not finite. Cells go to
    // the file in the order written: a cell of a row before the one last
    // written, or left of (or at) the last cell of its row, is refused.
    bool WriteNumber(int row, int column, double value);
    bool WriteText(int row, int column, const QString& text);
    // A date cell: the serial date (days from 1899-12-30) shown by the
    // reader's own short-date format.
    bool WriteDate(int row, int column, double date);
    // Writes the file (stage Save); the workbook is gone afterwards either way.
    bool Save(OfficeFailure& failure);

private:
    explicit SpreadsheetWriter(const QString& path);
    bool StartCell(int row, int column);
    bool Flush();
    void Close();

    QString path_;
    std::unique_ptr<QTemporaryFile> rows_;  // the sheet's XML, beside the target
    QByteArray out_;                        // what waits for the file
    QByteArray utf8_;                       // the text being written, reused
    bool sheet_ = false;
    bool failed_ = false;
    int row_ = 0;  // the row last started, 0 before the first
    int column_ = 0;
    int firstRow_ = 0;
    int firstColumn_ = 0;
    int lastColumn_ = 0;
};

// A rectangle of cells, rows and columns from 1, all four edges inclusive.
struct SheetRect {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;
};

// The cells of one worksheet that hold a value. A repeated cell or row is
// held once with its rectangle, so that a file repeating a row a million
// times costs what the row costs; each value's text is held once however
// many cells show it. Cells are kept in rows of equal content ("bands"),
// each with its runs of columns, and found by binary search.
class SheetData {
public:
    void Set(int row, int column, const OfficeValue& value);
    // The value in every cell of rows top..bottom, columns left..right.
    void SetRepeated(int top, int bottom, int left, int right, const OfficeValue& value);
    // The value at the cell; an Empty value where there is none.
    OfficeValue At(int row, int column) const;
    // Cells holding a value, each repeated one counted.
    qint64 CellCount() const { return cells_; }
    // The characters of those cells' texts, each repeated one counted: what
    // reading the sheet cell by cell hands on.
    qint64 TextLength() const { return textLength_; }
    // The characters of the texts held, each once.
    qint64 HeldTextLength() const { return heldText_; }
    // The rectangle around A1 bounded by empty rows and columns (A1 alone
    // when nothing touches it).
    SheetRect CurrentRegion() const;

private:
    struct Run {
        quint16 left;
        quint16 right;
        quint32 kindAndText;  // the kind in the top 3 bits, else the text's index
        double number;
    };
    struct Band {
        qint32 top;
        qint32 bottom;
        quint32 first;  // its runs, in runs_, ordered by column
        quint32 count;
    };
    quint32 TextIndex(const QString& text);
    const Band* BandOf(int row) const;
    // The row's first run that reaches the column or beyond; nullptr when none.
    const Run* FirstRunFrom(int row, int column) const;
    bool AnyInRow(int row, int from, int to) const;
    void Sort() const;

    mutable std::vector<Band> bands_;
    mutable std::vector<Run> runs_;
    std::vector<QString> texts_;
    QHash<const void*, quint32> textIds_;  // by the text's shared data
    qint64 cells_ = 0;
    qint64 textLength_ = 0;
    qint64 heldText_ = 0;
    mutable bool sorted_ = true;
};

// A cell reference such as "B12" (letters, then digits) inside the largest
// sheet.
bool ParseCellReference(QStringView text, int& row, int& column);

// Reads the first worksheet in workbook order of an .xlsx or .ods file.
// False with the cause (naming the document part) when the file is not such
// a workbook, is damaged or breaks the limits, or when progress stopped it.
bool ReadSpreadsheet(const QString& path, SheetData& sheet, QString& failure,
                     const OfficeReadProgress& progress = {});

}  // namespace platform
