#include "exchange/import_run.h"

#include "exchange/export_run.h"
#include "exchange/import_commit.h"
#include "exchange/import_lines.h"
#include "exchange/import_read_progress.h"
#include "exchange/transfer_pages.h"

#include "datastore/datastore_state.h"
#include "datastore/record_index.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/detail_defaults.h"
#include "detail/detail_mapping.h"
#include "export/export_state.h"
#include "export/file_date_order.h"
#include "export/import_dates.h"
#include "export/import_encoding.h"
#include "export/import_group.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"
#include "export/transfer_targets.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "foundation/disk_full.h"
#include "foundation/foundation_state.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/lists_state.h"
#include "lookups/list_fillers.h"
#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"

#include <optional>

namespace {

namespace db = AFCoreDatabase;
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
// Ours: the read of the file was cancelled.
constexpr int kReadCancelledText = 794;
// Ours: the account answered on the account page could not be stored.
constexpr int kAccountNotMadeText = 787;
// Ours: the separator was not found, the title line's was used, the refused
// lines past those named, the name of the tab.
constexpr int kSeparatorNotFoundText = 725;
constexpr int kTitleSeparatorText = 726;
constexpr int kMoreRefusedText = 727;
constexpr int kTabText = 728;
// Ours: the line of titles passed over.
constexpr int kTitleRowText = 772;
// Ours: how many records a reason refused, and the reason.
constexpr int kRefusedForText = 779;
// Ours: what each pass of a QIF file of everything made; the accounts of
// a kind the program has no form for.
constexpr int kMadeByTableText = 770;
constexpr int kUnformedAccountsText = 771;
// The bytes read for a delimited file's first line.
constexpr qint64 kFirstLineBytes = 64 * 1024;
constexpr int kLanguageScreen = 12;
constexpr int kDateNoticeGap = 5;
// Ours: the date order used (700 + order - 1) and why when another order
// reads every date too; the file's dates read in no one order (705, then
// 705 + order per order); sections not read; transfers kept on one side;
// the encoding used; characters lost before the read.
constexpr int kDateOrderText = 699;
constexpr int kPatternOrderText = 703;
constexpr int kCountryOrderText = 704;
constexpr int kNoDateOrderText = 705;
constexpr int kSystemOrderText = 713;
constexpr int kUnreadSectionsText = 709;
constexpr int kOneSidedTransfersText = 710;
constexpr int kEncodingText = 711;
constexpr int kReplacementsText = 712;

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

// The files whose dates are text the run reads in the file's own order.
bool ReadsDatesInFileOrder(T type)
{
    return type == T::DelimitedText || type == T::FixedWidthText || type == T::Qif;
}

// Why a file whose dates read in more than one order was read in the one
// chosen.
enum class DateOrderReason { Pattern, Country, System };

// The order the user asked for: the import date pattern's, else the
// country's of Options; the system's short dates only when no country is
// chosen (a C locale's would misread a US statement's first twelve days).
int PreferredDateOrder(DateOrderReason& reason)
{
    const int pattern = PatternDateOrder(Settings().ImportDatePattern);
    if (pattern != 0) {
        reason = DateOrderReason::Pattern;
        return pattern;
    }
    const int country = CountryDateOrder(Settings().CountryID);
    if (country != 0) {
        reason = DateOrderReason::Country;
        return country;
    }
    reason = DateOrderReason::System;
    return Foundation().DateOrder;
}

// Every date of the file gathered by a read that stores nothing, so that
// the file is read in the one order that reads them all. A read that fails
// here fails again, with its message, in the read that stores.
void SurveyFileDates(Code remembered, const platform::ListControl& chosen, quint8 encoding)
{
    ExportStateRecord& s = ExportState();
    s.DateSurvey = FileDateOrder{};
    quint8 stage = 0;
    if (!OpenImportSource(encoding, quint8(kImportWizardKind), stage)) {
        return;
    }
    const Code code = remembered == Code::QifEverything ? Code::Actions : remembered;
    struct Survey {
        ExportStateRecord& s;
        std::function<bool()> commit = ExportServices().CommitImportRecord;
        Survey(ExportStateRecord& state, Code surveyed) : s(state)
        {
            s.TransferTableCode = surveyed;
            ResetImportCounters();
            ExportServices().CommitImportRecord = [] { return true; };
            s.DateSurveyActive = true;
        }
        ~Survey()
        {
            s.DateSurveyActive = false;
            ExportServices().CommitImportRecord = commit;
            s.TransferFailure.clear();
        }
    };
    {
        const Survey survey(s, code);
        std::optional<ImportTablesScope> held;
        if (code == Code::Actions || code == Code::Payments) {
            held.emplace();
        }
        ReadSource(chosen, encoding);
    }
    CloseTransferTarget(encoding, quint8(kImportWizardKind));
    s.TransferTableCode = remembered;
    ResetImportCounters();
}

// False when the file's dates read in no one order: the run stores
// nothing and says which line each order could not read.
bool ChooseDateOrder()
{
    ExportStateRecord& s = ExportState();
    const FileDateOrder& survey = s.DateSurvey;
    s.ImportDateOrder = 0;
    if (survey.DateCount() == 0) {
        return true;
    }
    DateOrderReason reason = DateOrderReason::System;
    s.ImportDateOrder = survey.Choose(PreferredDateOrder(reason));
    if (s.ImportDateOrder != 0) {
        return true;
    }
    WriteTransferResult(GetResourceText(61, kNoDateOrderText));
    for (const int order : {kMonthFirst, kDayFirst, kYearFirst}) {
        WriteTransferResult(GetResourceText(61, kNoDateOrderText + order) + QStringLiteral(" %1: %2")
                                                                                .arg(survey.MisfitLine(order))
                                                                                .arg(survey.MisfitText(order)));
    }
    return false;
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
    s.ImportColumnTitles = TableColumnTitles();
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
    s.ImportPaidFromLater.clear();
    s.ImportCategoryParents.clear();
    const bool read = ReadSource(columns, encoding);
    held.reset();
    if (code == Code::Accounts) {
        SettlePaidFromLater();
    }
    if (tables) {
        CloseScreenTables();
    }
    if (read) {
        PlaceImportedCategories();
    }
    if (code == Code::Accounts) {
        FillAccountsPicker(LS(2), false, true, 0);
    }
    return read;
}

// What each pass of a QIF file of everything read, stored and made (added),
// by its table code: the run's page counts them all, not only the last
// pass's.
struct PassCount {
    Code code = Code::None;
    qint32 read = 0;
    qint32 stored = 0;
    qint32 made = 0;
    // The accounts of a kind without a form here, which the next pass
    // forgets.
    QStringList unformed;
};

// The passes of the run: one, or accounts, categories and actions of a QIF
// file, the source opened again before each further pass.
bool RunPasses(Code remembered, const platform::ListControl& chosen, quint8 encoding,
               QList<PassCount>& counts)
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
        counts.append({code, s.TransferRecordCount - s.QifPassedRecords, s.ImportStoredCount, s.ImportMadeCount,
                       s.QifUnformedAccounts});
    }
    return true;
}

QString SeparatorName(const QString& separator)
{
    return separator == QLatin1String("\t") ? GetResourceText(61, kTabText)
                                            : QLatin1Char('"') + separator + QLatin1Char('"');
}

// A delimited file read with the separator of its first line when the one
// of Options is not in it: its name, else empty.
QString TakeFirstLineSeparator()
{
    ExportStateRecord& s = ExportState();
    if (s.ExportFormatType != T::DelimitedText) {
        return QString();
    }
    const QString text = ImportFileAsciiText(s.ExportFilePath, kFirstLineBytes);
    QStringView first = QStringView(text).left(text.indexOf(QLatin1Char('\n')));
    if (first.endsWith(QLatin1Char('\r'))) {
        first.chop(1);
    }
    const QString separator = SeparatorOfFirstLine(first.toString(), s.TransferSeparator);
    if (separator == s.TransferSeparator) {
        return QString();
    }
    s.TransferSeparator = separator;
    return separator;
}

void WriteOutcome(const QString& firstLineSeparator, const QList<PassCount>& passes)
{
    const ExportStateRecord& s = ExportState();
    const QString blank = QStringLiteral(" ");
    WriteTransferResult(GetResourceText(61, kEndedText));
    // The records of the pass's table: a QIF file's other sections are
    // passed over, not read. Several passes count together.
    qint32 read = s.TransferRecordCount - s.QifPassedRecords;
    qint32 stored = s.ImportStoredCount;
    QStringList unformed = s.QifUnformedAccounts;
    if (!passes.isEmpty()) {
        read = 0;
        stored = 0;
        unformed.clear();
        for (const PassCount& pass : passes) {
            read += pass.read;
            stored += pass.stored;
            unformed += pass.unformed;
        }
    }
    WriteTransferResult(GetResourceText(61, kReadText) + blank + ReverseIfRTL(QString::number(read)) +
                        blank + GetResourceText(61, kRecordsText) + QLatin1Char('.'));
    WriteTransferResult(TransferCountMessage(stored, kStoredText));
    if (!passes.isEmpty()) {
        QStringList each;
        for (const PassCount& pass : passes) {
            each << GetResourceText(100, qint32(pass.code)) + blank + ReverseIfRTL(QString::number(pass.made));
        }
        WriteTransferResult(GetResourceText(61, kMadeByTableText) + blank + each.join(QStringLiteral(", ")) +
                            QLatin1Char('.'));
    }
    if (!unformed.isEmpty()) {
        WriteTransferResult(GetResourceText(61, kUnformedAccountsText) + blank + unformed.join(QStringLiteral(", ")) +
                            QLatin1Char('.'));
    }
    if (s.ImportTitleRowLine > 0) {
        WriteTransferResult(GetResourceText(61, kTitleRowText).arg(s.ImportTitleRowLine));
    }
    if (!firstLineSeparator.isEmpty()) {
        WriteTransferResult(GetResourceText(61, kTitleSeparatorText)
                                .arg(SeparatorName(firstLineSeparator), SeparatorName(Settings().TextFieldSeparator)));
    }
    // Lines were read, none split and nothing stored: the separator is not
    // the file's.
    if (s.ExportFormatType == T::DelimitedText && read > 0 && s.ImportLinesSplit == 0 &&
        s.ImportStoredCount == 0 && s.StagingList.count() > 1) {
        WriteTransferResult(GetResourceText(61, kSeparatorNotFoundText).arg(SeparatorName(s.TransferSeparator)));
    }
    // A spreadsheet's or database's refused rows are named as a text's
    // lines; a blank after each comma lets the list wrap.
    if (s.RejectedRecordCount > 0 && !s.RejectedLineNumbers.isEmpty()) {
        QString refused = GetResourceText(61, kRefusedLinesText) + blank +
                          QString(s.RejectedLineNumbers).replace(QLatin1Char(','), QStringLiteral(", "));
        if (s.RejectedLinesNotListed > 0) {
            refused += blank + GetResourceText(61, kMoreRefusedText).arg(s.RejectedLinesNotListed);
        }
        WriteTransferResult(refused);
    }
    // Why, in words, with how many each reason refused.
    for (qsizetype i = 0; i < s.RefusalReasons.size(); ++i) {
        WriteTransferResult(GetResourceText(61, kRefusedForText)
                                .arg(ReverseIfRTL(QString::number(s.RefusalCounts[i])), s.RefusalReasons[i]));
    }
    if (s.ImportDateOrder != 0) {
        QString line = GetResourceText(61, kDateOrderText + s.ImportDateOrder);
        DateOrderReason reason = DateOrderReason::System;
        if (s.DateSurvey.Ambiguous() && PreferredDateOrder(reason) == s.ImportDateOrder) {
            const int text = reason == DateOrderReason::Pattern   ? kPatternOrderText
                             : reason == DateOrderReason::Country ? kCountryOrderText
                                                                  : kSystemOrderText;
            line += blank + GetResourceText(61, text);
        }
        WriteTransferResult(line);
    }
    if (!s.QifUnreadSections.isEmpty()) {
        QStringList counts;
        for (qsizetype i = 0; i < s.QifUnreadSections.size(); ++i) {
            counts << s.QifUnreadSections[i] + blank + QString::number(s.QifUnreadCounts[i]);
        }
        WriteTransferResult(GetResourceText(61, kUnreadSectionsText) + blank + counts.join(QStringLiteral(", ")) +
                            QLatin1Char('.'));
    }
    if (s.TransfersKeptAsCategories > 0) {
        WriteTransferResult(GetResourceText(61, kOneSidedTransfersText) + blank +
                            QString::number(s.TransfersKeptAsCategories));
    }
    if (!s.ImportEncodingName.isEmpty()) {
        WriteTransferResult(GetResourceText(61, kEncodingText) + blank + s.ImportEncodingName);
    }
    if (s.ImportReplacementCount > 0) {
        WriteTransferResult(GetResourceText(61, kReplacementsText) + blank + QString::number(s.ImportReplacementCount));
    }
    if (s.DatePatternMismatch) {
        TransferAnswers().RunPageLine += kDateNoticeGap;
        WriteTransferResult(GetResourceText(61, kDateNoticeText));
    }
}

// The account the wizard's new-account pages answered, made as the Accounts
// screen makes one, both of its tables included, within the import's group;
// its ID, 0 when the store refused it.
qint32 StoreAnsweredAccount()
{
    const TransferWizardAnswers& a = TransferAnswers();
    const AccountRecord account = NewAccountRecord(a.NewAccountName, quint8(a.NewAccountType), a.NewAccountCurrency);
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeReadWrite)) {
        return 0;
    }
    qint32 id = 0;
    if (db::AddNew(h) && WriteRecordFrom(h, account) && db::UpdateRecord(h)) {
        id = AssignNewRecordID(h, 0);
    } else {
        db::CancelUpdate(h);
    }
    db::CloseDatabase(h);
    if (id != 0) {
        CreateNewAccountTables(id);
        NoteImportAccount(id);
    }
    return id;
}

// Where the run takes an account answered on the new-account pages: the
// actions' account page, or the Payments account page.
qint32* AnsweredAccountOf(Code code)
{
    if (NewAccountAnswered(ExportState().ImportActionsAccount)) {
        return &ExportState().ImportActionsAccount;
    }
    if (code == Code::Payments && NewAccountAnswered(ListFilterValues().AccountFilter)) {
        return &ListFilterValues().AccountFilter;
    }
    return nullptr;
}

void AnswerAccount(qint32* answer, qint32 account)
{
    if (answer == &ListFilterValues().AccountFilter) {
        SetAccountFilter(account);
    } else {
        *answer = account;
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
    // The read lets events run, but its input gate drops every press that
    // could start a run: this keeps out any other way in.
    if (ImportReadWatched()) {
        return;
    }
    ExportStateRecord& s = ExportState();
    DataStoreState& ds = DataStore();
    s.TransferSeparator = Settings().TextFieldSeparator;
    // The run works on its own handles: one left open would be lost.
    CloseAccountsDatabase();
    ds.AccountsHandle = 0;

    const T type = s.ExportFormatType;
    s.ImportCodePage = 0;
    s.ImportEncodingName.clear();
    s.ImportReplacementCount = 0;
    s.ImportDateOrder = 0;
    s.DateSurvey = FileDateOrder{};
    if (IsTextFileType(type)) {
        const ImportEncodingGuess guess = GuessImportEncoding(s.ExportFilePath, Foundation().InterfaceCodePage);
        s.ImportCodePage = guess.CodePage;
        s.ImportReplacementCount = guess.Replacements;
        // Named when the file holds letters beyond ASCII, whose reading
        // depends on it.
        if (guess.HasNonAscii) {
            s.ImportEncodingName = guess.Name;
        }
    }
    s.TransferFailure.clear();
    s.ImportEncoding = type == T::Spreadsheet ? 2 : DetectImportEncoding(s.ExportFilePath, qint32(type));
    if (s.ImportEncoding == 0) {
        WriteSourceFailure(false, true);
        return;
    }
    const quint8 encoding = s.ImportEncoding;
    quint8 stage = 0;
    bool opened = false;
    bool cancelled = false;
    {
        // A container is read whole here, before anything is stored.
        const ImportReadWatch watch;
        opened = OpenImportSource(encoding, quint8(kImportWizardKind), stage);
        cancelled = watch.Cancelled();
    }
    if (cancelled) {
        CloseTransferTarget(encoding, quint8(kImportWizardKind));
        WriteTransferResult(GetResourceText(61, kReadCancelledText));
        WriteTransferResult(GetResourceText(61, kNothingStoredText));
        return;
    }
    if (!opened) {
        WriteSourceFailure(stage == 1 && (type == T::Spreadsheet || type == T::WordDocument ||
                                          type == T::DesktopDatabase),
                           true);
        return;
    }
    TransferAnswers().LastImportPath = s.ExportFilePath;
    s.ImportDotDecimals = false;
    s.SiteDocumentToken.clear();
    const QString firstLineSeparator = TakeFirstLineSeparator();

    ShellState& shell = Shell();
    const Code remembered = s.TransferTableCode;
    const platform::ListControl& columns = LS(1);
    // Every pass's look-ups by name or ID, the records the passes before it
    // added included, on indexes kept up to date for the whole run.
    const RecordIndexScope indexes;
    if (ReadsDatesInFileOrder(type)) {
        CloseTransferTarget(encoding, quint8(kImportWizardKind));
        SurveyFileDates(remembered, columns, encoding);
        if (!ChooseDateOrder()) {
            return;
        }
        if (!OpenImportSource(encoding, quint8(kImportWizardKind), stage)) {
            WriteSourceFailure(false, true);
            return;
        }
    }
    const qint32 screen = shell.CurrentScreenType;
    const quint8 subScreen = shell.CurrentScreenSubType;
    const platform::ListControl chosen = LS(1);

    QString failure;
    QList<PassCount> passes;
    qint32* const answeredAccount = AnsweredAccountOf(remembered);
    bool whole = false;
    {
        // Watched as the read was: a cancel ends the pass, so the group
        // commits nothing.
        const ImportReadWatch watch(ImportReadWatch::Watched::Store);
        whole = RunImportGroup(
            [&] {
                if (answeredAccount != nullptr) {
                    const qint32 made = StoreAnsweredAccount();
                    if (made == 0) {
                        s.TransferFailure = GetResourceText(61, kAccountNotMadeText);
                        return false;
                    }
                    AnswerAccount(answeredAccount, made);
                }
                return RunPasses(remembered, chosen, encoding, passes);
            },
            failure);
        cancelled = !whole && watch.Cancelled();
    }
    if (answeredAccount != nullptr) {
        if (whole) {
            // Made: a second run goes into it.
            TransferAnswers().NewAccountAnswered = false;
            FillAccountsPicker(LS(2), false, true, 0);
        } else {
            AnswerAccount(answeredAccount, kNewAccountRowId);
        }
    }
    // Read the moment it failed: what runs after may write.
    const bool diskFull = !whole && DiskFullFound();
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

    if (cancelled) {
        WriteTransferResult(GetResourceText(61, kReadCancelledText));
        WriteTransferResult(GetResourceText(61, kNothingStoredText));
        return;
    }
    if (!whole) {
        // A full disk refused what was read: the file is not at fault.
        if (diskFull) {
            WriteTransferResult(QString::fromLatin1(kImportDiskFullText));
        } else {
            WriteSourceFailure(false, false);
        }
        WriteTransferResult(failure);
        WriteTransferResult(GetResourceText(61, kNothingStoredText));
        return;
    }
    WriteOutcome(firstLineSeparator, passes);
}
