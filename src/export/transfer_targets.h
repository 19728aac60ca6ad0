// The targets of a transfer: text files, the spreadsheet (.xlsx, read also
// from .ods), the word-processor document (.docx, export only), the desktop
// database (an SQLite file) and the printer. They are opened, filled or read
// and closed here; the open objects live in ExportState().
//
// An export writes to a temporary file beside ExportFilePath, which takes the
// target's place only when CloseTransferTarget succeeded: a failed export
// leaves the old file (or none). Every failure leaves its cause in
// ExportState().TransferFailure.
#pragma once

#include "platform/office/office_values.h"
#include "platform/ui/list_control.h"

#include <QString>
#include <QVariant>
#include <QStringList>

// Opens the target of ExportFormatType for an export. stage tells how far an
// office target got (1 the library, 2 the document, 3 the sheet or the
// database handle); other kinds leave it as it was.
bool OpenExportTarget(quint8& stage);
// Opens the source of ExportFormatType for an import: text files in the
// given encoding (1 ANSI, else Unicode); a spreadsheet is read whole here.
bool OpenImportSource(quint8 encoding, quint8 wizardKind, quint8& stage);
// Saves where needed and releases what the opening made. wizardKind 3 is an
// export, which then replaces its target. False when saving failed.
bool CloseTransferTarget(quint8 encoding, quint8 wizardKind);

// 1 ANSI, 2 Unicode, 0 when the file cannot be read (a line that could not
// be, a line past the limit say, named in TransferFailure). A byte-order mark or
// UTF-16 decides Unicode; otherwise a file is ANSI when a line (in lower
// case) holds the marker of its type.
quint8 DetectImportEncoding(const QString& path, qint32 fileType);

// The typed range of a spreadsheet import: empty, or two cell references
// joined by ":".
bool IsValidExcelRange(const QString& text);
bool IsCellReference(const QString& text);

// Rows of a sheet past which the import asks before it reads them.
inline constexpr qint64 kAskAboveSheetRecords = 200000;

// The open source read whole into the record pipeline; false (after the
// message) when the read ended early, or when the user did not want a
// sheet's rows past kAskAboveSheetRecords.
bool ReadExcelRange(const platform::ListControl& list);
bool ReadAccessTable(const platform::ListControl& list);

bool StartAccess();
void QuitAccess();
bool OpenAccessRecordset();
// The user tables of the database at ExportFilePath ("MSys"/"USys" names
// left out); false when it cannot be read.
bool ListAccessTables(platform::ListControl& list, qint32& count);

// Names and texts of the database export.
QString CleanAccessName(const QString& text);
QString QuoteSqlText(const QString& text);
QString ScreenSqlKeyword(const QString& text);

// The line saying the office program of the current type cannot be started
// (texts 61/405 and 61/406); empty for types other than 2, 4 and 5.
QString OfficeAppFailureText();

// --- what the row writer places in the open office target ---

// A cell of the export's worksheet (rows and columns from 1): a text that
// is a plain number in the export's decimal form becomes a number cell,
// anything else a text cell.
bool SetExcelCell(int row, int column, const QString& text);
// A date cell of the export's worksheet.
bool SetExcelDate(int row, int column, double date);
// The database table named by XmlRootName with a field per title (cleaned,
// screened, made unique, at most 25).
bool CreateAccessTable(const QStringList& titles);
// The same with each field's declared type ("INTEGER", "REAL", "TEXT").
bool CreateAccessTable(const QStringList& titles, const QStringList& types);
// One record of that table; values beyond its fields are dropped.
bool WriteAccessRecord(const QStringList& values);
// Typed values: see platform::DatabaseFile::InsertValues.
bool WriteAccessValues(const QVariantList& values);

// A cell or field value as the import's text: numbers in the program's
// decimal form, dates as short dates, errors and NULL as empty.
QString OfficeValueText(const platform::OfficeValue& value);
// The day of the value the spreadsheet or database reader is handing on
// (ExportState().ImportValueKind), as a date field takes it: a date cell's
// day, or the day a number stands for (platform::DateSerialOfNumber);
// 0 for a day outside the calendar (a day on or before the empty date is
// given as it is, for the import to refuse). False for a text, or a number
// that stands for no day: the field reads the text.
bool OfficeValueDay(double& day);
