#include "exchange/export_run.h"

#include "exchange/report_exports.h"
#include "exchange/transfer_pages.h"

#include "export/export_lookups.h"
#include "export/export_state.h"
#include "export/qif_files.h"
#include "export/row_writer.h"
#include "export/transfer_engine.h"
#include "export/transfer_targets.h"
#include "export/xml_files.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "money/account_tables.h"
#include "money/rates.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"

#include <algorithm>
#include <vector>

namespace {

namespace db = AFCoreDatabase;

using T = ImportExportFileType;

constexpr int kExportedText = 82;
constexpr int kRecordsText = 84;
constexpr int kFailedText = 85;
constexpr int kEndedText = 72;
// Ours: the e-mail export's rows were not sent.
constexpr int kEmailNotSentText = 565;
constexpr qint32 kEmailAddressSetting = 201;
constexpr qint32 kCategoriesReportCode = 216;
constexpr qint32 kFundYieldsCode = 256;
constexpr qint32 kActionsCode = 203;
constexpr qint32 kPaymentsCode = 209;
constexpr qint32 kFirstReportCode = 240;
constexpr qint32 kLastReportCode = 242;
// The Payments column that says whether a row is a payment or a balance.
constexpr qint32 kLineKindColumn = 9;
// Ours: the records the filters left out.
constexpr int kLeftOutText = 743;

// The Actions list's filters suspended for a run that writes every record,
// and put back after it.
class ListFilterSuspended {
public:
    explicit ListFilterSuspended(bool suspend) : active_(suspend)
    {
        if (active_) {
            ListFilters& f = ListFilterValues();
            saved_ = f;
            f.ActionsTextFilterKind = 0;
            f.CategoryFilter = 0;
        }
    }
    ~ListFilterSuspended()
    {
        if (active_) {
            ListFilters& f = ListFilterValues();
            f.ActionsTextFilterKind = saved_.ActionsTextFilterKind;
            f.CategoryFilter = saved_.CategoryFilter;
        }
    }
    ListFilterSuspended(const ListFilterSuspended&) = delete;
    ListFilterSuspended& operator=(const ListFilterSuspended&) = delete;

private:
    bool active_;
    ListFilters saved_;
};

// The actions of the set in use, deleted ones left out: what an export of
// Actions holds when nothing is filtered out.
qint32 StoredActionCount()
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), h,
                           db::ModeRead)) {
        return 0;
    }
    qint32 count = 0;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        count += (db::RecordAttributes(h) & db::AttrDeleted) == 0 ? 1 : 0;
    }
    db::CloseDatabase(h);
    return count;
}

// A Payments export writes each day's balance as a row of its own: the
// column that names a row's kind goes with it, so that the payments can be
// told from the balances and summed. QIF has no place for balances.
void MarkPaymentsRows(platform::ListControl& columns)
{
    for (int i = 0; i < columns.count(); ++i) {
        if (columns.itemData(i) == kLineKindColumn) {
            return;
        }
    }
    columns.addItem(GetImportExportFieldName(kLineKindColumn), kLineKindColumn);
}

// The failure lines: 61/85, the office line when the office program could
// not be started, and what the target said, when it said something.
void WriteFailure(bool officeMissing)
{
    WriteTransferResult(GetResourceText(61, kFailedText));
    if (officeMissing) {
        const QString office = OfficeAppFailureText();
        if (!office.isEmpty()) {
            WriteTransferResult(office);
        }
    }
    const QString cause = ExportState().TransferFailure;
    if (!cause.isEmpty()) {
        WriteTransferResult(cause);
    }
}

// The screen and sub-screen that show the table code's rows, the choices
// the run makes for them set.
void MakeScreenCurrent(qint32 code)
{
    ShellState& shell = Shell();
    ListFilters& filters = ListFilterValues();
    if (code == kCategoriesReportCode) {
        shell.CurrentScreenType = ScreenType::Categories;
        shell.CurrentScreenSubType = 2;
    } else if (code > 250 && code < kFundYieldsCode) {
        shell.CurrentScreenType = ScreenType::FinanceValues;
        shell.CurrentScreenSubType = quint8(code - 250);
    } else if (code == kFundYieldsCode) {
        shell.CurrentScreenType = ScreenType::FinanceValues;
        shell.CurrentScreenSubType = ProvidentFundYieldsSubScreen;
        filters.FinanceItemIDs[ProvidentFundYieldsSubScreen] = ExportState().YieldsFund;
    } else {
        shell.CurrentScreenType = code - 200;
    }
    if (shell.CurrentScreenType == ScreenType::Payments) {
        // The chosen account alone, in its own currency.
        const qint32 account = ListPage().PaymentsAccount;
        filters.AccountFilter = account;
        ListsState().PaymentsDisplayCurrencyID = FindAccountCurrency(account);
    }
}

// The large tables each page of the Actions or Payments screen opens and
// closes, held open by read handles of the run's own while it lasts. A table
// no handle holds gives back its memory once another table is opened or
// closed, and the next page would read it in again: at every page a cost
// that grows with the household, not with the page.
class PageTablesHeld {
public:
    PageTablesHeld()
    {
        const qint32 screen = Shell().CurrentScreenType;
        if (screen == ScreenType::Actions) {
            Hold(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet));
            Hold(TransactionTableNumber(TableNumber::ActionCategories, TransactionSetSelector::ActiveSet));
            Hold(TableNumber::Categories);
            Hold(TableNumber::UserCategories);
        } else if (screen == ScreenType::Payments) {
            const qint32 account = ListPage().PaymentsAccount;
            Keep(OpenPaymentsDatabase(account, OpenModeRead));
            Keep(OpenBalancesDatabase(account, OpenModeRead));
            Hold(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet));
            Hold(TransactionTableNumber(TableNumber::ActionCategories, TransactionSetSelector::NormalSet));
            Hold(TableNumber::UserCategories);
            Hold(TableNumber::UserVendors);
        }
    }
    ~PageTablesHeld()
    {
        for (const db::Handle h : held_) {
            db::CloseDatabase(h);
        }
    }
    PageTablesHeld(const PageTablesHeld&) = delete;
    PageTablesHeld& operator=(const PageTablesHeld&) = delete;

private:
    void Hold(int tableNumber)
    {
        db::Handle h = 0;
        if (OpenTableByNumber(tableNumber, h, db::ModeRead)) {
            Keep(h);
        }
    }
    void Keep(db::Handle h)
    {
        if (h != 0) {
            held_.push_back(h);
        }
    }
    std::vector<db::Handle> held_;
};

// Every row of the screen through the draw loop in export mode, page by
// page from the first.
void ExportScreenRows(qint32 code)
{
    MakeScreenCurrent(code);
    const PageTablesHeld held;
    // Pages as long as a page can be: the list opens its tables once a page,
    // and the file holds every row however they were paged.
    ListPageState& page = ListPage();
    const auto shownPageRows = page.MaxRecInPage;
    page.MaxRecInPage = kMaxRecInPage;
    SetListCursorCount();
    SetPaymentsCurrency();
    ResetViewState();
    RefreshList(ListStartMode::FromTop, DrawListMode::ExportRow);
    while (!ListsState().ListAtEnd && !ExportState().ExportWriteFailed) {
        ReloadCurrentPage(DrawListMode::ExportRow);
    }
    page.MaxRecInPage = shownPageRows;
}

void ProduceRows()
{
    const qint32 code = qint32(ExportState().TransferTableCode);
    switch (code) {
    case 240:
        ExportBalancesPerAccount();
        break;
    case 241:
        ExportCategoriesDistribution();
        break;
    case 242:
        ExportForecast();
        break;
    default:
        ExportScreenRows(code);
        break;
    }
}

}  // namespace

QString TransferCountMessage(qint32 count, int textNumber)
{
    const QString number = ReverseIfRTL(QString::number(count));
    const QString blank = QStringLiteral(" ");
    if (Settings().LanguageName == QLatin1String("Hebrew")) {
        return GetResourceText(61, textNumber) + blank + number + blank + GetResourceText(61, kRecordsText) +
               QLatin1Char('.');
    }
    return number + blank + GetResourceText(61, kRecordsText) + blank + GetResourceText(61, textNumber) +
           QLatin1Char('.');
}

void RunExport()
{
    ExportStateRecord& s = ExportState();
    // The columns (or a report's row kinds) the wizard's field page chose.
    s.StagingList = LS(1);
    const T type = s.ExportFormatType;
    const qint32 code = qint32(s.TransferTableCode);
    if (code == kPaymentsCode && type != T::Qif) {
        MarkPaymentsRows(s.StagingList);
    }
    // One run: the next asks again.
    const bool allRecords = s.ExportAllRecords;
    s.ExportAllRecords = false;
    quint8 stage = 0;
    if (!OpenExportTarget(stage)) {
        WriteFailure(stage == 1);
        return;
    }
    bool written = true;
    if (type == T::Xml) {
        written = WriteXmlHeader();
    } else if (type == T::Qif) {
        written = WriteQifHeader();
    }
    ResetImportCounters();
    s.TransferSeparator = Settings().TextFieldSeparator;

    ShellState& shell = Shell();
    const qint32 screen = shell.CurrentScreenType;
    const quint8 subScreen = shell.CurrentScreenSubType;
    if (written) {
        // The rows' look-ups by ID, and the rate tables they convert with,
        // are read once for the whole run rather than once a page.
        const ExportLookupScope lookups;
        const RateTablePool rates;
        const ListFilterSuspended unfiltered(allRecords && code == kActionsCode);
        ProduceRows();
        FinishExportRows();
        written = !s.ExportWriteFailed && (type != T::Qif || WriteQifAccounts());
    }
    if (written && type == T::Xml) {
        written = WriteXmlFooter();
    }
    bool sent = true;
    if (written && type == T::Email) {
        sent = ExportServices().SendExportEmail();
        SaveDefaultStr(kEmailAddressSetting, Settings().VendorsAndPersonsColumns[0]);
    }
    // A run that failed part-way saves nothing: the target keeps what it
    // held before.
    if (!written) {
        s.ExportTargetReady = false;
    }
    const bool closed = CloseTransferTarget(Settings().QifExportEncoding, quint8(kExportWizardKind));

    shell.CurrentScreenType = screen;
    shell.CurrentScreenSubType = subScreen;
    SetListCursorCount();

    if (!written || !closed) {
        WriteFailure(false);
        return;
    }
    if (!sent) {
        WriteTransferResult(GetResourceText(61, kEmailNotSentText));
        return;
    }
    if (type != T::Printer && type != T::Email) {
        TransferAnswers().LastExportPath = s.ExportFilePath;
    }
    WriteTransferResult(GetResourceText(61, kEndedText));
    WriteTransferResult(TransferCountMessage(s.TransferRecordCount, kExportedText));
    // What the list's filter and the export period left out; the reports
    // have neither.
    if (code < kFirstReportCode || code > kLastReportCode) {
        const qint32 leftOut =
            code == kActionsCode ? std::max(0, StoredActionCount() - s.TransferRecordCount) : s.ExportPeriodSkipped;
        WriteTransferResult(TransferCountMessage(leftOut, kLeftOutText));
    }
}
