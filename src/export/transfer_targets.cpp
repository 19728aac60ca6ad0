/*
 * Opens and closes the file or printer behind an export and the source behind an import, in the
 * one format that ExportFormatType selects, and reads spreadsheet and database rows into records.
 * The functions share their handles, paths and failure cause through ExportState(). An export runs
 * OpenExportTarget, then the cell or record writers, then CloseTransferTarget, which puts a
 * finished temporary file in the target's place only when the opening was complete. An import runs
 * OpenImportSource before ReadExcelRange or ReadAccessTable, which pass each row value by value
 * through the record pipeline, and ends with CloseTransferTarget too.
 */
#include "export/transfer_targets.h"

#include "export/export_state.h"
#include "export/field_texts.h"
#include "export/print_frame.h"
#include "export/transfer_engine.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "platform/office/office_stages.h"
#include "platform/runtime/text_file.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

namespace {

using T = ImportExportFileType;
using platform::OfficeFailure;
using platform::OfficeKind;
using platform::OfficeStage;

// The wizardKind for which CloseTransferTarget saves; with any other value it only releases the
// handles.
constexpr quint8 kExportWizard = 3;
// CreateAccessTable stops at this many columns and WriteAccessValues cuts each row to the same
// number. Both need the same limit, or a row would carry more values than the table has columns.
constexpr int kMaxDatabaseFields = 25;
constexpr int kMaxNameCounter = 255;

// The types read through a TextFile. The text cases in CloseTransferTarget must list the same
// ones, or a file opened for an import would stay in its slot.
bool IsTextKind(T type)
{
    return type == T::DelimitedText || type == T::Qif || type == T::Xml || type == T::FixedWidthText;
}

// The result is false in every case, so a caller can write "return ok || Fail(cause)". A later
// call overwrites an earlier cause, so only the last one is reported.
bool Fail(const QString& cause)
{
    ExportState().TransferFailure = cause;
    return false;
}

bool Fail(const OfficeFailure& failure)
{
    return Fail(failure.text);
}

// The library's own start: the stage that stands for starting the office
// program (only a test's hook fails it).
std::shared_ptr<OfficeKind> StartOffice(OfficeKind kind)
{
    OfficeFailure failure;
    if (platform::InjectedOfficeFailure(kind, OfficeStage::Application, failure)) {
        Fail(failure);
        return nullptr;
    }
    // The pointer is a token that holds just the kind: callers test it for null and reset it, and
    // no office process stands behind it.
    return std::make_shared<OfficeKind>(kind);
}

// The temporary file of an export beside its target.
bool BeginTemporaryFile()
{
    ExportStateRecord& s = ExportState();
    // ExportTemporaryPath doubles as the state: it is non-empty exactly while a temporary file is
    // pending, and the two functions below rely on that.
    s.ExportTemporaryPath = platform::TemporaryTargetPath(s.ExportFilePath);
    return !s.ExportTemporaryPath.isEmpty() ||
           Fail(QStringLiteral("the folder of %1 cannot take a new file").arg(s.ExportFilePath));
}

// Can be called more than once: an empty path means there is nothing to remove, and clearing it
// after the removal makes the next call do nothing.
void DropTemporaryFile()
{
    ExportStateRecord& s = ExportState();
    if (!s.ExportTemporaryPath.isEmpty()) {
        QFile::remove(s.ExportTemporaryPath);
        s.ExportTemporaryPath.clear();
    }
}

// The written temporary file takes the target's place.
bool FinishTemporaryFile(bool written)
{
    ExportStateRecord& s = ExportState();
    // Nothing is pending, for example because BeginTemporaryFile failed. The caller's result
    // passes through unchanged, so its failure and the cause recorded for it survive.
    if (s.ExportTemporaryPath.isEmpty()) {
        return written;
    }
    // After a failed write the old target stays as it was. The cause is already in
    // TransferFailure, recorded by the caller, so none is set here.
    if (!written) {
        DropTemporaryFile();
        return false;
    }
    OfficeFailure failure;
    const bool ok = platform::ReplaceTarget(s.ExportTemporaryPath, s.ExportFilePath, failure);
    s.ExportTemporaryPath.clear();
    return ok || Fail(failure);
}

// A path without a folder lies in the program folder.
QString SourcePath(const QString& path)
{
    // Any relative path is joined, also one with folders in it: data/a.xlsx becomes that path
    // under ProgramFolder.
    return QDir::isAbsolutePath(path) ? path : QDir(DataStore().ProgramFolder).filePath(path);
}

// The new file goes into the Unicode or the ANSI slot according to the argument.
// CloseTransferTarget works the slot out again for itself, so its rule and the choice made in
// OpenExportKind have to agree.
bool OpenExportTextFile(bool unicode)
{
    ExportStateRecord& s = ExportState();
    if (!BeginTemporaryFile()) {
        return false;
    }
    const int codePage = Foundation().InterfaceCodePage;
    std::shared_ptr<platform::TextFile> file =
        unicode ? platform::OpenUnicodeTextFile(s.ExportTemporaryPath, platform::TextFileCreate, codePage)
                : platform::OpenAnsiTextFile(s.ExportTemporaryPath, platform::TextFileCreate, codePage);
    (unicode ? s.UnicodeTextFile : s.AnsiTextFile) = file;
    if (!file) {
        DropTemporaryFile();
        return Fail(QStringLiteral("%1 cannot be written").arg(s.ExportFilePath));
    }
    return true;
}

// The stage is set before each step, so after a failure it names the step that failed: 1 the
// start, 2 the file, 3 the worksheet.
bool OpenSpreadsheetExport(quint8& stage)
{
    ExportStateRecord& s = ExportState();
    stage = 1;
    s.OfficeApp = StartOffice(OfficeKind::Spreadsheet);
    if (!s.OfficeApp) {
        return false;
    }
    stage = 2;
    OfficeFailure failure;
    if (!BeginTemporaryFile()) {
        return false;
    }
    s.ExcelWorkbook = platform::SpreadsheetWriter::Create(s.ExportTemporaryPath, failure);
    if (!s.ExcelWorkbook) {
        return Fail(failure);
    }
    stage = 3;
    s.ExcelWorksheet = s.ExcelWorkbook->AddWorksheet(failure);
    return s.ExcelWorksheet || Fail(failure);
}

// No temporary file is made here, unlike the other file formats: the document is built without a
// path, and CloseTransferTarget asks for one when it saves.
bool OpenWordExport(quint8& stage)
{
    ExportStateRecord& s = ExportState();
    stage = 1;
    s.OfficeApp = StartOffice(OfficeKind::WordProcessor);
    if (!s.OfficeApp) {
        return false;
    }
    stage = 2;
    OfficeFailure failure;
    s.WordDocument = platform::WordDocumentWriter::Create(failure);
    return s.WordDocument || Fail(failure);
}

// With create a new file is made under the temporary path for an export; without it ExportFilePath
// is opened read-only for an import or a list of tables. The stage names the failing step, as for
// the spreadsheet.
bool OpenDatabase(quint8& stage, bool create)
{
    ExportStateRecord& s = ExportState();
    stage = 1;
    if (!StartAccess()) {
        return false;
    }
    stage = 2;
    OfficeFailure failure;
    if (create) {
        if (!BeginTemporaryFile()) {
            return false;
        }
        s.AccessDatabase = platform::DatabaseFile::Create(s.ExportTemporaryPath, failure);
    } else {
        s.AccessDatabase = platform::DatabaseFile::OpenReadOnly(s.ExportFilePath, failure);
    }
    if (!s.AccessDatabase) {
        return Fail(failure);
    }
    // The current database's handle is the open file itself.
    stage = 3;
    return !platform::InjectedOfficeFailure(OfficeKind::Database, OfficeStage::Sheet, failure) || Fail(failure);
}

// The recordset goes before the database it was opened from. Resetting an empty handle does
// nothing, so this may follow an OpenDatabase that failed at any stage.
void ReleaseDatabase()
{
    ExportStateRecord& s = ExportState();
    s.AccessFieldSlots = {};
    s.AccessTableDef.reset();
    s.AccessRecordset.reset();
    s.AccessDatabase.reset();
    QuitAccess();
    s.AccessApp.reset();
}

// The marker a line of an ANSI file of the type holds.
QString EncodingMarker(qint32 fileType)
{
    // DetectImportEncoding lower-cases the line but not the marker, so a literal added here has to
    // be in lower case to be found.
    switch (T(fileType)) {
    case T::DelimitedText: return Settings().TextFieldSeparator;
    case T::Qif: return QStringLiteral("type:");
    case T::Xml: return QStringLiteral("xml");
    case T::FixedWidthText: return QStringLiteral(" ");
    default: return QString();
    }
}

// The import ends early: one message with the cause, and False to the run.
bool ReadEnded(const QString& cause)
{
    Fail(cause);
    platform::MsgBox(cause, platform::MbOk, kProgramName);
    return false;
}

const QStringList& SqlWords()
{
    // The entries are lower case because ScreenSqlKeyword lower-cases its text before the lookup;
    // an entry with a capital would never match.
    static const QStringList words = {
        QStringLiteral("date"),   QStringLiteral("time"),   QStringLiteral("number"), QStringLiteral("long"),
        QStringLiteral("short"),  QStringLiteral("currency"), QStringLiteral("text"), QStringLiteral("insert"),
        QStringLiteral("into"),   QStringLiteral("table"),  QStringLiteral("value"),  QStringLiteral("values"),
        QStringLiteral("select"), QStringLiteral("from"),   QStringLiteral("order"),  QStringLiteral("by"),
        QStringLiteral("having"), QStringLiteral("union"),  QStringLiteral("where"),  QStringLiteral("update"),
        QStringLiteral("delete"), QStringLiteral("group"),  QStringLiteral("join"),
    };
    return words;
}

bool OpenExportKind(quint8& stage)
{
    ExportStateRecord& s = ExportState();
    switch (s.ExportFormatType) {
    case T::DelimitedText:
    case T::Xml:
    case T::FixedWidthText:
        return OpenExportTextFile(true);
    case T::Qif:
        // QIF is the one text type whose form is a setting: 2 writes Unicode, any other value the
        // interface code page. The encoding later given to CloseTransferTarget must match, or it
        // looks in the wrong slot and saves nothing.
        return OpenExportTextFile(Settings().QifExportEncoding == 2);
    case T::Spreadsheet:
        return OpenSpreadsheetExport(stage);
    case T::WordDocument:
        return OpenWordExport(stage);
    case T::DesktopDatabase:
        return OpenDatabase(stage, true);
    case T::Printer:
        // The printer is not opened here: the caller must have put it into the state beforehand.
        if (!s.Printer) {
            return Fail(QStringLiteral("no printer is open"));
        }
        s.Printer->SetRightToLeft(FoundationUi().RightToLeftLayout);
        return true;
    default:
        return true;
    }
}

}  // namespace

// The old cause is cleared first, so after a false TransferFailure belongs to this opening. A
// failed opening can leave a temporary path and some handles set; CloseTransferTarget clears them
// and, finding ExportTargetReady false, leaves the target alone.
bool OpenExportTarget(quint8& stage)
{
    ExportStateRecord& s = ExportState();
    s.TransferFailure.clear();
    s.ExportTargetReady = OpenExportKind(stage);
    return s.ExportTargetReady;
}

// The encoding is what DetectImportEncoding returns: 1 reads through the ANSI file, any other
// value through the Unicode one. Only the database moves the stage, and a type without a source to
// open here succeeds at once.
bool OpenImportSource(quint8 encoding, quint8 wizardKind, quint8& stage)
{
    Q_UNUSED(wizardKind);
    ExportStateRecord& s = ExportState();
    s.TransferFailure.clear();
    if (IsTextKind(s.ExportFormatType)) {
        // The code page the run detected from the file's letters.
        const int codePage = s.ImportCodePage != 0 ? s.ImportCodePage : Foundation().InterfaceCodePage;
        std::shared_ptr<platform::TextFile> file =
            encoding == 1 ? platform::OpenAnsiTextFile(s.ExportFilePath, platform::TextFileRead, codePage)
                          : platform::OpenUnicodeTextFile(s.ExportFilePath, platform::TextFileRead, codePage);
        (encoding == 1 ? s.AnsiTextFile : s.UnicodeTextFile) = file;
        return file || Fail(QStringLiteral("%1 cannot be read").arg(s.ExportFilePath));
    }
    if (s.ExportFormatType == T::Spreadsheet) {
        s.OfficeApp = StartOffice(OfficeKind::Spreadsheet);
        if (!s.OfficeApp) {
            return false;
        }
        OfficeFailure failure;
        // ReadSpreadsheet opens the document and reads its sheet in one call, so the hooks of both
        // stages are asked before it.
        if (platform::InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Document, failure) ||
            platform::InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Sheet, failure)) {
            return Fail(failure);
        }
        // The sheet is read whole into a local object and handed to the state only after success,
        // so a failed read leaves no half-filled sheet for ReadExcelRange.
        auto sheet = std::make_shared<platform::SheetData>();
        QString cause;
        if (!platform::ReadSpreadsheet(SourcePath(s.ExportFilePath), *sheet, cause,
                                       ExportServices().ImportReadProgress)) {
            return Fail(cause);
        }
        s.ExcelSourceSheet = std::move(sheet);
        return true;
    }
    if (s.ExportFormatType == T::DesktopDatabase) {
        return OpenDatabase(stage, false);
    }
    return true;
}

// Handles are released whether or not anything is saved. The result speaks of the saving or
// printing alone, so closing a text, spreadsheet or database import returns true.
bool CloseTransferTarget(quint8 encoding, quint8 wizardKind)
{
    ExportStateRecord& s = ExportState();
    // Only a whole opening is saved: a half-made document never replaces
    // the target.
    const bool exporting = wizardKind == kExportWizard;
    const bool save = exporting && s.ExportTargetReady;
    // Cleared before the work starts, so a second call cannot save the same export again.
    s.ExportTargetReady = false;
    bool ok = true;
    switch (s.ExportFormatType) {
    case T::DelimitedText:
    case T::Qif:
    case T::Xml:
    case T::FixedWidthText: {
        // An export of any text type but QIF is in the Unicode slot whatever the encoding says; an
        // import goes by the encoding alone. With encoding 1, an XML export is closed through the
        // Unicode slot and an XML import through the ANSI one.
        const bool unicode = exporting ? (s.ExportFormatType != T::Qif || encoding == 2) : encoding != 1;
        std::shared_ptr<platform::TextFile>& slot = unicode ? s.UnicodeTextFile : s.AnsiTextFile;
        if (slot && save) {
            // The result of Close decides the swap: when it is false, FinishTemporaryFile deletes
            // the temporary file and the earlier target remains.
            ok = slot->Close() || Fail(platform::TextFileFailureText(slot->LastFailure()));
            // The writer is let go before the swap, so that this slot no longer holds the file
            // when it takes the target's place.
            slot.reset();
            ok = FinishTemporaryFile(ok);
        }
        slot.reset();
        break;
    }
    case T::Spreadsheet:
        if (save && s.ExcelWorkbook) {
            OfficeFailure failure;
            ok = s.ExcelWorkbook->Save(failure) || Fail(failure);
            ok = FinishTemporaryFile(ok);
        }
        // This one is a flag and not a handle: it says that AddWorksheet succeeded.
        s.ExcelWorksheet = false;
        s.ExcelWorkbook.reset();
        s.ExcelSourceSheet.reset();
        s.OfficeApp.reset();
        break;
    case T::WordDocument:
        if (save && s.WordDocument) {
            OfficeFailure failure;
            // The temporary path is requested only now. If that fails, SaveAs is skipped and
            // FinishTemporaryFile, finding no path, returns the false it was given.
            ok = BeginTemporaryFile() && (s.WordDocument->SaveAs(s.ExportTemporaryPath, failure) || Fail(failure));
            ok = FinishTemporaryFile(ok);
        }
        s.WordDocument.reset();
        s.OfficeApp.reset();
        s.WordTable.reset();
        break;
    case T::DesktopDatabase:
        if (save && s.AccessDatabase) {
            OfficeFailure failure;
            ok = s.AccessDatabase->Commit(failure) || Fail(failure);
            // The database is closed after its commit and before the swap, for the same reason as
            // the text writer; ReleaseDatabase then clears the rest.
            s.AccessDatabase.reset();
            ok = FinishTemporaryFile(ok);
        }
        ReleaseDatabase();
        break;
    case T::Printer:
        // The print job is ended whether or not the export is to be saved, so this is the one
        // branch that can fail without a save.
        ok = EndPrintJob() || Fail(QStringLiteral("the printer did not finish the document"));
        break;
    default:
        break;
    }
    // What a failed or half-made export wrote goes.
    DropTemporaryFile();
    return ok;
}

// Returns 0 when the file cannot be opened or read, 1 for ANSI and 2 for Unicode. A byte mark
// settles it at once. Otherwise the file is read as ANSI until a line holds the type's marker: for
// QIF, a line "!Type:Bank" is lower-cased, contains "type:" and gives 1. When no line does, as in
// an empty file, the answer is 2.
quint8 DetectImportEncoding(const QString& path, qint32 fileType)
{
    const int detected = ExportState().ImportCodePage;
    std::unique_ptr<platform::TextFile> file = platform::OpenAnsiTextFile(
        path, platform::TextFileRead, detected != 0 ? detected : Foundation().InterfaceCodePage);
    if (!file) {
        return 0;
    }
    switch (file->Form()) {
    case platform::TextByteForm::Utf8WithMark:
    case platform::TextByteForm::Utf16LE:
    case platform::TextByteForm::Utf16BE:
        return 2;
    default:
        break;
    }
    const QString marker = EncodingMarker(fileType);
    bool found = false;
    bool last = false;
    qint32 lines = 0;
    while (!found && !last && file->Position() < file->Size()) {
        const qint64 before = file->Position();
        QString line;
        bool ok = file->ReadLine(line);
        // A read that succeeds without moving the position would repeat forever. The remaining
        // text is taken as the last line, and the loop ends after it.
        if (ok && file->Position() == before) {
            ok = file->ReadRest(line);
            last = true;
        }
        // Counted before the check, so the message names the line that failed, starting from 1.
        ++lines;
        if (!ok) {
            // The cause, a line past the limit say, for the run to name.
            Fail(QStringLiteral("Line %1: %2").arg(lines).arg(platform::TextFileFailureText(file->LastFailure())));
            return 0;
        }
        found = !line.isEmpty() && line.toLower().contains(marker);
    }
    return found ? 1 : 2;
}

// Checks the form alone: ASCII letters, then digits, then the end. "B12" passes with one letter
// and i at 3; "B", "12", "B12C" and "$B$2" fail. Whether the cell lies within a sheet is left to
// ParseCellReference in ReadExcelRange.
bool IsCellReference(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && ((text[i] >= u'A' && text[i] <= u'Z') || (text[i] >= u'a' && text[i] <= u'z'))) {
        ++i;
    }
    const qsizetype letters = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
    }
    return letters > 0 && i > letters && i == text.size();
}

// Empty is valid and makes ReadExcelRange take the sheet's current region. "A1:C10" passes; "A1"
// fails for want of a colon, and "A1:B2:C3" fails because "B2:C3" is no cell reference.
bool IsValidExcelRange(const QString& text)
{
    if (text.isEmpty()) {
        return true;
    }
    const qsizetype colon = text.indexOf(u':');
    return colon >= 0 && IsCellReference(text.left(colon)) && IsCellReference(text.mid(colon + 1));
}

// Gives an answer only during the ImportFieldValue call made by ImportOfficeValue, which sets the
// value's kind before it and clears it after. False means the value is no date and its text must
// serve; true with a day of 0 means a date outside the calendar, so callers must test for 0 as
// well.
bool OfficeValueDay(double& day)
{
    using V = ExportStateRecord::OfficeValueKind;
    const ExportStateRecord& s = ExportState();
    double cell = s.ImportValueNumber;
    // A date cell is taken as it stands. A plain number must first pass DateSerialOfNumber, which
    // writes the serial back into the same variable.
    if (s.ImportValueKind == V::None || (s.ImportValueKind == V::Number && !platform::DateSerialOfNumber(cell, cell))) {
        return false;
    }
    // Whole days: the time of day is not kept. A day outside the calendar
    // is no date.
    constexpr double kLastDay = 2958465;
    // 45000.75 gives 45000. 0.5 floors to 0, below the first day, and gives 0. 2958465.5 floors to
    // the last day and is kept, while 2958466 gives 0.
    const double whole = std::floor(cell);
    day = whole >= 1 && whole <= kLastDay ? whole : 0;
    return true;
}

namespace {

// The value as its text, a date cell or number marked for the date fields.
void ImportOfficeValue(qint32 position, const platform::OfficeValue& value, bool trimmed)
{
    using K = platform::OfficeValue::Kind;
    using V = ExportStateRecord::OfficeValueKind;
    ExportStateRecord& s = ExportState();
    // The kind and number travel through the state because ImportFieldValue accepts only a
    // position and a text.
    s.ImportValueKind = value.kind == K::Date ? V::Date : value.kind == K::Number ? V::Number : V::None;
    s.ImportValueNumber = value.number;
    const QString text = OfficeValueText(value);
    ImportFieldValue(position, trimmed ? text.trimmed() : text);
    // Without this reset, a later value from a reader that supplies only text would be taken for a
    // date with this cell's number.
    s.ImportValueKind = V::None;
}

}  // namespace

// Needs the sheet that OpenImportSource loaded. Errors end through ReadEnded, which shows a
// message; the user's own refusal or cancellation only records the cause, so that no second
// message appears.
bool ReadExcelRange(const platform::ListControl& list)
{
    ExportStateRecord& s = ExportState();
    s.StagingList = list;
    if (!s.ExcelSourceSheet) {
        return ReadEnded(QStringLiteral("The spreadsheet is not open."));
    }
    // The local pointer keeps the sheet alive through the loop, even if a callback clears the one
    // in the state.
    const std::shared_ptr<platform::SheetData> sheet = s.ExcelSourceSheet;
    platform::SheetRect range;
    if (s.ExcelImportRange.isEmpty()) {
        range = sheet->CurrentRegion();
    } else {
        const qsizetype colon = s.ExcelImportRange.indexOf(u':');
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        if (colon < 0 || !platform::ParseCellReference(QStringView(s.ExcelImportRange).left(colon), r1, c1) ||
            !platform::ParseCellReference(QStringView(s.ExcelImportRange).mid(colon + 1), r2, c2)) {
            return ReadEnded(QStringLiteral("The range %1 lies beyond the largest sheet (%2 rows, column XFD).")
                                 .arg(s.ExcelImportRange.left(40))
                                 .arg(platform::kMaxSheetRows));
        }
        // The corners may come in any order: C10:A1 reads the same cells as A1:C10, since the
        // smaller row and column become the top left.
        range = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    }
    // Held in 64 bits so that the product with the columns is too: a sheet of 1048576 rows by
    // 16384 columns has 17179869184 cells, more than an int can hold.
    const qint64 rows = range.bottom - range.top + 1;
    // Every cell of the range is read, empty or not: a range of a few cells
    // that touch diagonally can span the sheet.
    if (rows * (range.right - range.left + 1) > platform::kMaxSheetCells) {
        const QString named = s.ExcelImportRange.isEmpty() ? QStringLiteral("The sheet's table")
                                                           : QStringLiteral("The range ") + s.ExcelImportRange;
        return ReadEnded(QStringLiteral("%1 holds more cells than can be read (%2).").arg(named).arg(platform::kMaxSheetCells));
    }
    // A small file can repeat a row a million times: so many records are
    // stored only when the user says so.
    if (rows > kAskAboveSheetRecords &&
        platform::MsgBox(QStringLiteral("The spreadsheet holds %1 rows, each of which becomes a record. Import them all?")
                             .arg(rows),
                         platform::MbYesNo, kProgramName) != platform::IdYes) {
        return Fail(QStringLiteral("The spreadsheet's %1 rows were not imported.").arg(rows));
    }
    BeginTableImport();
    const auto& progress = ExportServices().ImportStoreProgress;
    for (int r = range.top; r <= range.bottom; ++r) {
        // The rows finished so far are reported, starting at 0, before the next one is touched.
        // Rows already committed are not taken back here on a cancel.
        if (progress && !progress(r - range.top, rows)) {
            return Fail(QStringLiteral("The import was cancelled at the spreadsheet's row %1.").arg(r));
        }
        ++s.TransferRecordCount;
        // This is the row in the sheet, not the number of the record: in a range that starts at
        // row 5, the first record has source row 5.
        s.ImportSourceRow = r;
        BeginImportRecord();
        for (int c = range.left; c <= range.right; ++c) {
            // Positions count from the range's left edge, not the sheet's: with a range from
            // column 3, column 5 is position 2. Spreadsheet text is trimmed; ReadAccessTable
            // passes its text untrimmed.
            ImportOfficeValue(c - range.left, sheet->At(r, c), true);
        }
        if (!CommitRowRecord()) {
            return ReadEnded(QStringLiteral("The spreadsheet's row %1 could not be stored.").arg(r));
        }
    }
    EndTableImport();
    return true;
}

bool StartAccess()
{
    ExportState().AccessApp = StartOffice(OfficeKind::Database);
    return ExportState().AccessApp != nullptr;
}

void QuitAccess()
{
    // Nothing can fail here: the library keeps no process to end.
}

// The table is the one named in AccessSourceTable, which must be set first. Any recordset opened
// earlier is replaced.
bool OpenAccessRecordset()
{
    ExportStateRecord& s = ExportState();
    if (!s.AccessDatabase) {
        return Fail(QStringLiteral("the database is not open"));
    }
    QString cause;
    s.AccessRecordset = s.AccessDatabase->OpenRecordset(s.AccessSourceTable, cause);
    return s.AccessRecordset || Fail(cause);
}

// Needs the database that OpenImportSource opened. Unlike the spreadsheet, rows are stored while
// they are read, so an error at row 500 comes after 499 rows have been handed on. The exits inside
// and after the loop drop the recordset; the database stays open for CloseTransferTarget.
bool ReadAccessTable(const platform::ListControl& list)
{
    ExportStateRecord& s = ExportState();
    s.StagingList = list;
    if (!OpenAccessRecordset()) {
        s.AccessRecordset.reset();
        platform::MsgBox(QStringLiteral("Couldn't open table ") + s.AccessSourceTable, platform::MbOk, kProgramName);
        return false;
    }
    const std::shared_ptr<platform::DatabaseRecordset> rows = s.AccessRecordset;
    BeginTableImport();
    qint64 row = 0;
    for (;;) {
        QList<platform::OfficeValue> values;
        bool atEnd = false;
        QString cause;
        // False is an error, while the end of the table is a true with atEnd set. The row counter
        // has not been raised yet, so the message adds 1.
        if (!rows->Next(values, atEnd, cause)) {
            s.AccessRecordset.reset();
            return ReadEnded(QStringLiteral("The table %1 could not be read at row %2: %3")
                                 .arg(s.AccessSourceTable)
                                 .arg(row + 1)
                                 .arg(cause));
        }
        if (atEnd) {
            break;
        }
        // The read is stored as it goes: its progress is the storing's.
        const platform::OfficeReadProgress& progress = ExportServices().ImportReadProgress;
        // The largest qint64 stands in for the total, so the callback must not work out a
        // percentage from it.
        if (progress && !progress(s.AccessSourceTable, rows->BytesRead(), std::numeric_limits<qint64>::max())) {
            s.AccessRecordset.reset();
            return Fail(QStringLiteral("The read of the table %1 was cancelled.").arg(s.AccessSourceTable));
        }
        ++row;
        // A value the file cannot give as text refuses the read as a value
        // past its bound does; one of a column the import does not take is
        // passed over.
        for (qsizetype i = 0; i < values.size() && i < s.StagingList.count(); ++i) {
            if (values[i].kind == platform::OfficeValue::Kind::NotText) {
                s.AccessRecordset.reset();
                return ReadEnded(QStringLiteral("The table %1 could not be read at row %2: the value of %3 is not text")
                                     .arg(s.AccessSourceTable)
                                     .arg(row)
                                     .arg(rows->FieldName(int(i))));
            }
        }
        ++s.TransferRecordCount;
        s.ImportSourceRow = qint32(row);
        BeginImportRecord();
        for (qsizetype i = 0; i < values.size(); ++i) {
            ImportOfficeValue(qint32(i), values[i], false);
        }
        if (!CommitRowRecord()) {
            s.AccessRecordset.reset();
            return ReadEnded(
                QStringLiteral("The table %1, row %2 could not be stored.").arg(s.AccessSourceTable).arg(row));
        }
    }
    EndTableImport();
    s.AccessRecordset.reset();
    return true;
}

// Opens ExportFilePath for itself and closes it again through the shared handles, so a database
// already open in the state would be lost: call it before an import opens its source. On failure
// the list keeps its old entries and the count is 0.
bool ListAccessTables(platform::ListControl& list, qint32& count)
{
    ExportStateRecord& s = ExportState();
    s.TransferFailure.clear();
    count = 0;
    quint8 stage = 0;
    if (!OpenDatabase(stage, false)) {
        ReleaseDatabase();
        return false;
    }
    QStringList names;
    QString cause;
    const bool ok = s.AccessDatabase->ListTables(names, cause) || Fail(cause);
    // Released before the result is looked at, so the file is closed on both paths.
    ReleaseDatabase();
    if (!ok) {
        return false;
    }
    list.clear();
    for (const QString& name : names) {
        // Access gives its system tables these prefixes. They are neither listed nor counted, so
        // the count can be smaller than the number of names read.
        if (!name.startsWith(QLatin1StringView("MSys")) && !name.startsWith(QLatin1StringView("USys"))) {
            list.addItem(name);
            ++count;
        }
    }
    return true;
}

// Quotes are removed, and spaces and hyphens become underscores: Payee's tax-code turns into
// Payees_tax_code. Only a title that is "#" alone becomes ID; "#1" stays as it is.
QString CleanAccessName(const QString& text)
{
    QString name = text;
    name.remove(u'"');
    name.remove(u'\'');
    name.replace(u' ', u'_');
    name.replace(u'-', u'_');
    return name == u"#" ? QStringLiteral("ID") : name;
}

// Doubles each single quote, so it's becomes it''s. The enclosing quotes are not added; they are
// up to the caller.
QString QuoteSqlText(const QString& text)
{
    QString quoted = text;
    return quoted.replace(u'\'', QStringLiteral("''"));
}

// Only a whole word matches, in any case, and its own case is kept: Date becomes DateField, while
// Dates is unchanged.
QString ScreenSqlKeyword(const QString& text)
{
    return SqlWords().contains(text.toLower()) ? text + QStringLiteral("Field") : text;
}

// The two resource texts are worded for Access, so for the other programs that name is replaced.
// Types that use no office program give an empty text.
QString OfficeAppFailureText()
{
    QString first = GetResourceText(61, 405);
    QString second = GetResourceText(61, 406);
    switch (ExportState().ExportFormatType) {
    case T::DesktopDatabase:
        break;
    case T::Spreadsheet:
    case T::WordDocument: {
        const QString name = ExportState().ExportFormatType == T::Spreadsheet ? QStringLiteral("Excel")
                                                                               : QStringLiteral("Word");
        first.replace(QStringLiteral("Access"), name);
        second.replace(QStringLiteral("Access"), name);
        break;
    }
    default:
        return QString();
    }
    return first + u' ' + second;
}

// The text is tried as a number first: whatever ExportedNumber accepts is stored as a numeric
// cell, the rest as text. Dates have their own call, SetExcelDate, which takes the day's number
// and not a text.
bool SetExcelCell(int row, int column, const QString& text)
{
    ExportStateRecord& s = ExportState();
    if (!s.ExcelWorkbook || !s.ExcelWorksheet) {
        return Fail(QStringLiteral("the worksheet is not open"));
    }
    double value = 0;
    if (ExportedNumber(text, value)) {
        return s.ExcelWorkbook->WriteNumber(row, column, value);
    }
    return s.ExcelWorkbook->WriteText(row, column, text);
}

bool SetExcelDate(int row, int column, double date)
{
    ExportStateRecord& s = ExportState();
    if (!s.ExcelWorkbook || !s.ExcelWorksheet) {
        return Fail(QStringLiteral("the worksheet is not open"));
    }
    return s.ExcelWorkbook->WriteDate(row, column, date);
}

bool CreateAccessTable(const QStringList& titles)
{
    return CreateAccessTable(titles, {});
}

bool CreateAccessTable(const QStringList& titles, const QStringList& types)
{
    ExportStateRecord& s = ExportState();
    if (!s.AccessDatabase) {
        return Fail(QStringLiteral("the database is not open"));
    }
    s.AccessTableDef = std::make_shared<QString>(CleanAccessName(s.XmlRootName));
    // Emptied first, so a table with fewer columns than the one before keeps none of its names.
    // Each slot then holds the final name of the column at that position.
    s.AccessFieldSlots = {};
    QStringList fields;
    // SQLite compares column names without regard to case.
    const auto taken = [&fields](const QString& name) { return fields.contains(name, Qt::CaseInsensitive); };
    for (qsizetype i = 0; i < std::min<qsizetype>(titles.size(), kMaxDatabaseFields); ++i) {
        // The name is made unique only after cleaning and screening, because those steps can make
        // different titles equal: "Tax code" and "Tax-code" both become Tax_code.
        const QString base = ScreenSqlKeyword(CleanAccessName(titles[i]));
        QString name = base;
        // The number is added to the base, not to the last attempt. The titles Name, name and NAME
        // give Name, name1 and NAME2, since NAME1 is already taken when case is ignored.
        for (int counter = 1; taken(name) && counter <= kMaxNameCounter; ++counter) {
            name = base + QString::number(counter);
        }
        s.AccessFieldSlots[size_t(i)] = name;
        fields << name;
    }
    QString cause;
    // The types are cut to the number of columns kept, so that both lists end at the same title.
    return s.AccessDatabase->CreateTable(*s.AccessTableDef, fields, types.mid(0, fields.size()), cause) ||
           Fail(cause);
}

bool WriteAccessRecord(const QStringList& values)
{
    QVariantList texts;
    for (const QString& value : values) {
        texts << value;
    }
    return WriteAccessValues(texts);
}

// Values go by position, in the order of the titles given to CreateAccessTable, which must run
// first. Of a row of 30 values the first 25 are stored, matching the columns kept there.
bool WriteAccessValues(const QVariantList& values)
{
    ExportStateRecord& s = ExportState();
    if (!s.AccessDatabase) {
        return Fail(QStringLiteral("the database is not open"));
    }
    QString cause;
    return s.AccessDatabase->InsertValues(values.mid(0, kMaxDatabaseFields), cause) || Fail(cause);
}

QString OfficeValueText(const platform::OfficeValue& value)
{
    using K = platform::OfficeValue::Kind;
    switch (value.kind) {
    case K::Text: return value.text;
    case K::Number: return DecimalText(value.number);
    // Any number but 0 counts as true, so 1 and -1 read the same. The words are fixed and do not
    // follow the interface language.
    case K::Boolean: return value.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case K::Date: return FormatShortDate(value.number);
    // Every other kind gives an empty text, NotText included; ReadAccessTable refuses a NotText
    // value in a column the import takes before it would get here.
    default: return QString();
    }
}
