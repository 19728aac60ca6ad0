// Word-processor documents of an export: a .docx holding one table, written
// with libzip and QXmlStreamWriter.
#pragma once

#include "platform/office/office_stages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// The document's table: rows and columns from 1.
class WordTable {
public:
    WordTable(int rows, int columns);
    int Rows() const { return int(rows_.size()); }
    int Columns() const { return columns_; }
    void AddRow();
    // False outside the table.
    bool SetCellText(int row, int column, const QString& text);
    QString CellText(int row, int column) const;
    void SetRowBold(int row, bool bold);
    bool RowBold(int row) const;

private:
    int columns_;
    QList<QStringList> rows_;
    QList<bool> bold_;
};

class WordDocumentWriter {
public:
    // A new, empty document (stage Document).
    static std::unique_ptr<WordDocumentWriter> Create(OfficeFailure& failure);
    // A table of rows and columns at the end of the document.
    std::shared_ptr<WordTable> AddTable(int rows, int columns);
    // Writes the document at path (stage Save).
    bool SaveAs(const QString& path, OfficeFailure& failure) const;

private:
    WordDocumentWriter() = default;
    QList<std::shared_ptr<WordTable>> tables_;
};

}  // namespace platform
