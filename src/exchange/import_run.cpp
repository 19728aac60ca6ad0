#include "exchange/import_run.h"

#include "exchange/export_run.h"
#include "exchange/import_lines.h"
#include "exchange/transfer_pages.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "export/export_state.h"
#include "export/import_group.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"
#include "export/transfer_targets.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/lists_state.h"
#include "lookups/list_fillers.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"

#include <optional>

namespace {

using T = ImportExportFileType;
using Code = ImportExportTableCode;

constexpr int kEndedText = 73;
constexpr int kStoredText = 83;
constexpr int kRecordsText = 84;
constexpr int kFailedText = 86;
constexpr int kReadText = 88;
constexpr int kRecordNameText = 93;
constexpr int kDateNoticeText = 260;
// Ours: the lines whose records were refused, and that a run that ended
// early stored nothing.
constexpr int kRefusedLinesText = 580;
constexpr int kNothingStoredText = 581;
constexpr int kLanguageScreen = 12;
constexpr int kDateNoticeGap = 5;

bool IsFinanceValues(Code code)
{
    return qint32(code) >= qint32(Code::RatesValues) && qint32(code) <= qint32(Code::GoodsValues);
}

void MakePassScreen(Code code)
{
    ShellState& shell = Shell();
    if (IsFinanceValues(code)) {
        shell.CurrentScreenType = ScreenType::FinanceValues;
        shell.CurrentScreenSubType = quint8(qint32(code) - 250);
    } else {
        shell.CurrentScreenType = qint32(code) - 200;
    }
}

bool ReadSource(const platform::ListControl& columns, quint8 encoding)
{
    switch (ExportState().ExportFormatType) {
    case T::Spreadsheet:
        return ReadExcelRange(columns);
    case T::DesktopDatabase:
        return ReadAccessTable(columns);
    default:
        return encoding == 1 ? ReadAnsiLines(columns) : ReadUnicodeLines(columns);
    }
}

// One pass over the whole source into code; false when it must end the run.
bool RunPass(Code code, const platform::ListControl& chosen, quint8 encoding)
{
    ExportStateRecord& s = ExportState();
    s.TransferTableCode = code;
    MakePassScreen(code);
    SetListCursorCount();
    const bool tables = Shell().CurrentScreenType != kLanguageScreen;
    if (tables) {
        bool opened = false;
        OpenScreenTables(99, OpenModeReadWrite, opened);
        const auto& handles = CursorTable();
        if (!opened || handles[0] == 0 || (code == Code::Payments && handles[1] == 0)) {
            s.TransferFailure = QStringLiteral("The tables of the import could not be opened.");
            return false;
        }
    }
    ResetImportCounters();
    if (code == Code::Payments) {
        SetImportAccountTables(CursorTable()[0], CursorTable()[1]);
    } else if (code == Code::Finance) {
        SetImportFinanceKind(quint8(ListPage().MyFavoritesSubScreen));
    }
    platform::ListControl columns = chosen;
    if (s.ExportFormatType == T::Xml) {
        // Read by element names: every column of the table, whatever the
        // field page chose.
        s.XmlRecordName = GetResourceText(61, kRecordNameText);
        columns.clear();
        FillTableFields(columns);
    }
    std::optional<ImportTablesScope> held;
    if (code == Code::Actions || code == Code::Payments) {
        held.emplace();
    }
    const bool read = ReadSource(columns, encoding);
    held.reset();
    if (tables) {
        CloseScreenTables();
    }
    if (code == Code::Accounts) {
        FillAccountsPicker(LS(2), false, true, 0);
    }
    return read;
}

// The passes of the run: one, or accounts, categories and actions of a QIF
// file, the source opened again before each further pass.
bool RunPasses(Code remembered, const platform::ListControl& chosen, quint8 encoding)
{
    ExportStateRecord& s = ExportState();
    if (remembered != Code::QifEverything) {
        const bool read = RunPass(remembered, chosen, encoding);
        CloseTransferTarget(encoding, quint8(kImportWizardKind));
        return read;
    }
    const Code passes[] = {Code::Accounts, Code::Categories, Code::Actions};
    bool first = true;
    for (const Code code : passes) {
        quint8 stage = 0;
        if (!first && !OpenImportSource(encoding, quint8(kImportWizardKind), stage)) {
            s.TransferFailure = QStringLiteral("The file could not be opened again: %1").arg(s.TransferFailure);
            return false;
        }
        first = false;
        const bool read = RunPass(code, chosen, encoding);
        CloseTransferTarget(encoding, quint8(kImportWizardKind));
        if (!read) {
            return false;
        }
    }
    return true;
}

void WriteOutcome()
{
    const ExportStateRecord& s = ExportState();
    const QString blank = QStringLiteral(" ");
    WriteTransferResult(GetResourceText(61, kEndedText));
    // The records of the pass's table: a QIF file's other sections are
    // passed over, not read.
    const qint32 read = s.TransferRecordCount - s.QifPassedRecords;
    WriteTransferResult(GetResourceText(61, kReadText) + blank + ReverseIfRTL(QString::number(read)) +
                        blank + GetResourceText(61, kRecordsText) + QLatin1Char('.'));
    WriteTransferResult(TransferCountMessage(s.ImportStoredCount, kStoredText));
    // A spreadsheet's or database's refused rows are named as a text's lines.
    if (s.RejectedRecordCount > 0 && !s.RejectedLineNumbers.isEmpty()) {
        WriteTransferResult(GetResourceText(61, kRefusedLinesText) + blank + s.RejectedLineNumbers);
    }
    if (s.DatePatternMismatch) {
        TransferAnswers().RunPageLine += kDateNoticeGap;
        WriteTransferResult(GetResourceText(61, kDateNoticeText));
    }
}

// The failure's line, then what stands behind it: the office program that
// did not start, else the reader's own cause (a part and its limit, say).
void WriteSourceFailure(bool officeLine, bool readerCause)
{
    WriteTransferResult(GetResourceText(61, kFailedText));
    const QString office = officeLine ? OfficeAppFailureText() : QString();
    if (!office.isEmpty()) {
        WriteTransferResult(office);
    } else if (readerCause && !ExportState().TransferFailure.isEmpty()) {
        WriteTransferResult(ExportState().TransferFailure);
    }
}

}  // namespace

void RunImport()
{
    ExportStateRecord& s = ExportState();
    DataStoreState& ds = DataStore();
    s.TransferSeparator = Settings().TextFieldSeparator;
    // The run works on its own handles: one left open would be lost.
    CloseAccountsDatabase();
    ds.AccountsHandle = 0;

    const T type = s.ExportFormatType;
    s.ImportEncoding = type == T::Spreadsheet ? 2 : DetectImportEncoding(s.ExportFilePath, qint32(type));
    if (s.ImportEncoding == 0) {
        WriteSourceFailure(false, false);
        return;
    }
    const quint8 encoding = s.ImportEncoding;
    quint8 stage = 0;
    if (!OpenImportSource(encoding, quint8(kImportWizardKind), stage)) {
        WriteSourceFailure(stage == 1 && (type == T::Spreadsheet || type == T::WordDocument ||
                                          type == T::DesktopDatabase),
                           true);
        return;
    }
    TransferAnswers().LastImportPath = s.ExportFilePath;
    s.ImportDotDecimals = false;
    s.SiteDocumentToken.clear();

    ShellState& shell = Shell();
    const Code remembered = s.TransferTableCode;
    const qint32 screen = shell.CurrentScreenType;
    const quint8 subScreen = shell.CurrentScreenSubType;
    const platform::ListControl chosen = LS(1);

    QString failure;
    const bool whole = RunImportGroup([&] { return RunPasses(remembered, chosen, encoding); }, failure);
    if (!whole) {
        // Whatever the failed pass left open goes; the tables and the
        // accounts list show what is stored again.
        CloseTransferTarget(encoding, quint8(kImportWizardKind));
        FillAccountsPicker(LS(2), false, true, 0);
    }

    s.TransferTableCode = remembered;
    shell.CurrentScreenType = screen;
    shell.CurrentScreenSubType = subScreen;
    SetListCursorCount();

    if (!whole) {
        WriteSourceFailure(false, false);
        WriteTransferResult(failure);
        WriteTransferResult(GetResourceText(61, kNothingStoredText));
        return;
    }
    WriteOutcome();
}
