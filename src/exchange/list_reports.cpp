/*
 * Prints the program's lists as two- or three-column reports on the printer of the current print
 * run. The report functions describe title, column positions and column titles in a PrintedReport,
 * send rows through PrintReportRow and finish with EndReportTable. Flat tables are opened for the
 * report and read in stored order; the vendor and category trees are walked with the same shared
 * screen state and buffers their screens use, so that state is saved first and put back
 * afterwards. The sync list reads a table that is already open, and the status and options reports
 * take their rows from the functions GetSystemStatusRow and GetOptionRow.
 */
#include "exchange/list_reports.h"

#include "exchange/stored_records.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "export/category_values.h"
#include "export/print_frame.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/tree_walk.h"
#include "lookups/lookups_state.h"
#include "lookups/personal_fields.h"
#include "lookups/screen_records.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "shell/option_rows.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <functional>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kSecondColumn = 2000;
constexpr qint32 kCategoriesSecondColumn = 2500;
// Multiplied by the tree level: a record at level 3 is printed with an indent of 300.
constexpr qint32 kIndentPerLevel = 100;
constexpr qint32 kBalanceCurrencyColumn = 3000;

// The positions belong to the second and later columns, since the first needs none; -1 marks a
// column that is not used.
PrintedReport TwoColumnReport(const QString& title, qint32 secondColumn, const QString& firstTitle,
                              const QString& secondTitle)
{
    return PrintedReport{title, {secondColumn, -1, -1}, {firstTitle, secondTitle}};
}

// The job is still taking output: a failed printer ends every walk at once.
bool Printing()
{
    return PrintRunPrinter() != nullptr;
}

// A table module opened for reading for the length of a report.
class ReadTable {
public:
    // A failed open is remembered as false, so the destructor closes nothing that was not opened.
    // Callers test the object before they read.
    ReadTable(bool (*open)(int), void (*close)()) : close_(close), open_(open(OpenModeRead)) {}
    ~ReadTable()
    {
        if (open_) {
            close_();
        }
    }
    // A copy would close the same table a second time.
    ReadTable(const ReadTable&) = delete;
    ReadTable& operator=(const ReadTable&) = delete;
    explicit operator bool() const { return open_; }

private:
    void (*close_)();
    bool open_;
};

// Two printable texts as one row.
void PrintTextRow(const PrintedReport& report, const QString& first, const QString& second, qint32 indent = 0)
{
    PrintReportRow(report, {PrintableText(first), PrintableText(second)}, indent);
}

// A table's records in stored order under the name and description titles.
template <typename R>
void PrintNamesReport(bool (*open)(int), void (*close)(), db::Handle DataStoreState::*handle, const QString& title,
                      const std::function<void(const PrintedReport&, const R&)>& printRow)
{
    const ReadTable table(open, close);
    if (!table) {
        return;
    }
    const PrintedReport report =
        TwoColumnReport(title, kSecondColumn, GetResourceText(1, 0), GetResourceText(1, 8));
    // The handle comes in as a member pointer and is read here, after the open; a value passed by
    // the caller would have been taken before the table was opened.
    ForEachStoredRecord<R>(DataStore().*handle, [&](const R& record) { printRow(report, record); });
    EndReportTable(report);
}

// The tree walk runs as the tree's screen lists it: the screen type, the
// walk's level and path and the screens' tree buffers are the walk's while
// it runs and the screen's again afterwards.
class TreeWalkScope {
public:
    // The initialisers copy the old state before the body changes it. Level and path then start
    // empty, so a walk does not continue from the place where the screen's list stands. Both
    // record buffers are saved whichever tree is walked.
    explicit TreeWalkScope(qint32 screen)
        : screen_(Shell().CurrentScreenType),
          level_(ListsState().TreeLevel),
          path_(ListsState().TreePath),
          category_(DataStore().CategoryBuffer),
          vendor_(Lookups().ScreenRecordBuffer.Vendor)
    {
        Shell().CurrentScreenType = screen;
        ListsState().TreeLevel = 0;
        ListsState().TreePath.clear();
    }
    // Runs on early returns too, so a table that does not open still leaves the screen as it was.
    ~TreeWalkScope()
    {
        Shell().CurrentScreenType = screen_;
        ListsState().TreeLevel = level_;
        ListsState().TreePath = path_;
        DataStore().CategoryBuffer = category_;
        Lookups().ScreenRecordBuffer.Vendor = vendor_;
    }
    TreeWalkScope(const TreeWalkScope&) = delete;
    TreeWalkScope& operator=(const TreeWalkScope&) = delete;

private:
    qint32 screen_;
    decltype(ListsStateRecord::TreeLevel) level_;
    decltype(ListsStateRecord::TreePath) path_;
    CategoryRecord category_;
    VendorRecord vendor_;
};

// The open tree table from its first record in display order, each record
// read into its screen buffer and visited with its level. Bounded by the
// record count: damaged fathers cannot hold the walk.
void WalkTree(const std::function<void(int level)>& visit)
{
    db::Handle h = 0;
    int idField = 0;
    int fatherField = 0;
    // The call is not told which tree is meant; that rests on the screen type, so a TreeWalkScope
    // must be alive around the walk. The two field numbers are not needed here.
    GetTreeTable(h, idField, fatherField);
    if (h == 0 || !db::MoveFirst(h)) {
        return;
    }
    // With 40 records the walk ends after 41 steps at the latest, even if fathers that point in a
    // circle keep the end from being reached. The count is widened before 1 is added.
    const qint64 bound = qint64(db::RecordCount(h)) + 1;
    for (qint64 steps = 0; steps < bound && !db::IsEOF(h) && Printing(); ++steps) {
        // An unreadable record ends the walk, but rows already printed stay and the caller still
        // closes the report table.
        if (!ReadTreeRecord(h)) {
            return;
        }
        // A deleted record gives no row, yet the walk still moves on from it and it counts as a
        // step.
        if ((db::RecordAttributes(h) & db::AttrDeleted) == 0) {
            visit(int(ListsState().TreeLevel));
        }
        // Moves on in the vendor tree as well, despite the name. It comes after the visit, which
        // needs the level and the buffer of the current record.
        MoveNextCategory(false);
    }
}

QString AnalysisPeriodText()
{
    const SettingsState& s = Settings();
    return FormatMonthYear(s.AnalysisPeriodStart) + QLatin1Char('-') + FormatMonthYear(s.AnalysisPeriodEnd);
}

// The sub-mode must be the one that chose the title and column title in PrintCategoriesReport, or
// the values stand under the wrong heading.
QString CategoryValueText(quint8 subMode, const CategoryRecord& category)
{
    switch (subMode) {
    case 2:
        // A total whose actions could not all be converted is not a figure.
        return category.TotalAmountCalcProblems ? QStringLiteral("?") : RoundToString(category.TotalAmount);
    case 3:
        // The category is not passed on, so the calculation depends on shared state; call this
        // during the walk, while the buffer holds the record being printed.
        return RoundToString(CalcCategoryFutureValue(1, TodaySerial(), 0));
    default:
        // Categories numbered below 1000 get an empty second column: 999 prints none, 1000 has its
        // description looked up.
        return category.CategoryID >= 1000 ? FindCategoryDescription(category.CategoryID) : QString();
    }
}

}  // namespace

// "A" and "B" become "A B", or "B A" in a right-to-left layout.
QString JoinInReadingOrder(const QString& first, const QString& second)
{
    return FoundationUi().RightToLeftLayout ? second + QLatin1Char(' ') + first : first + QLatin1Char(' ') + second;
}

void PrintAccountsReport()
{
    PrintNamesReport<AccountRecord>(OpenAccountsDatabase, CloseAccountsDatabase, &DataStoreState::AccountsHandle,
                                    FindResourceText(3), [](const PrintedReport& report, const AccountRecord& account) {
                                        PrintTextRow(report, account.Name, account.Description);
                                    });
}

void PrintPersonsReport()
{
    PrintNamesReport<PersonRecord>(OpenPersonsDatabase, ClosePersonsDatabase, &DataStoreState::PersonsHandle,
                                   FindResourceText(5), [](const PrintedReport& report, const PersonRecord& person) {
                                       PrintTextRow(report, person.PersonName, person.Remark);
                                   });
}

void PrintFavoritesReport()
{
    // Read once, so the title and the row filter agree. The currencies table holds records of
    // several kinds, and those of another kind are passed over.
    const quint8 kind = ListPage().MyFavoritesSubScreen;
    PrintNamesReport<CurrencyRecord>(OpenCurrenciesDatabase, CloseCurrenciesDatabase, &DataStoreState::CurrenciesHandle,
                                     GetResourceText(189, kind),
                                     [kind](const PrintedReport& report, const CurrencyRecord& item) {
                                         if (item.CurrencyType == kind) {
                                             PrintTextRow(report, item.CurrencyName, item.Description);
                                         }
                                     });
}

void PrintVendorsReport()
{
    // Declared before the table, so it is destroyed after it: the table is closed first, then the
    // screen state returns.
    const TreeWalkScope scope(ScreenType::Vendors);
    const ReadTable vendors(OpenUserVendorsDatabase, CloseUserVendorsDatabase);
    if (!vendors) {
        return;
    }
    const PrintedReport report =
        TwoColumnReport(FindResourceText(6), kSecondColumn, GetResourceText(2, 0), GetResourceText(2, 1));
    // A reference, because the walk reads each record into this buffer; a copy would print the
    // same vendor on every row.
    const VendorRecord& vendor = Lookups().ScreenRecordBuffer.Vendor;
    WalkTree([&](int level) {
        PrintTextRow(report, vendor.VendorName, vendor.VendorDescription, kIndentPerLevel * level);
    });
    EndReportTable(report);
}

void PrintCategoriesReport()
{
    const quint8 subMode = Shell().CurrentScreenSubType;
    const TreeWalkScope scope(ScreenType::Categories);
    const ReadTable categories(OpenCategoriesDatabase, CloseCategoriesDatabase);
    if (!categories) {
        return;
    }
    // The names of the user's categories are read from it.
    const ReadTable names(OpenUserCategoriesDatabase, CloseUserCategoriesDatabase);
    // Returning here also closes the categories table and restores the screen state, through the
    // destructors of the objects above.
    if (!names) {
        return;
    }
    QString title;
    QString valueTitle;
    switch (subMode) {
    case 2:
        title = FindResourceText(25) + QLatin1Char(' ') + AnalysisPeriodText();
        valueTitle = GetResourceText(3, 35);
        break;
    case 3:
        title = FindResourceText(26) + QLatin1Char(' ') + AnalysisPeriodText();
        valueTitle = GetResourceText(104, 1);
        break;
    default:
        title = FindResourceText(4);
        valueTitle = GetResourceText(4, 1);
        break;
    }
    const PrintedReport report = TwoColumnReport(title, kCategoriesSecondColumn, GetResourceText(1, 0), valueTitle);
    const CategoryRecord& category = DataStore().CategoryBuffer;
    WalkTree([&](int level) {
        PrintReportRow(report,
                       {PrintableText(FindCategoryName(category.CategoryID)), CategoryValueText(subMode, category)},
                       kIndentPerLevel * level);
    });
    EndReportTable(report);
}

void PrintBalancesReport()
{
    const ReadTable accounts(OpenAccountsDatabase, CloseAccountsDatabase);
    if (!accounts) {
        return;
    }
    // Taken once, so the title and all balances refer to the same date.
    const double date = ListPage().BalanceDate;
    // Each balance is in its account's currency, unconverted: the third
    // column names it, or a page of mixed accounts reads as one currency.
    const PrintedReport report{JoinInReadingOrder(FormatShortDate(date), GetResourceText(200, 6)),
                               {kSecondColumn, kBalanceCurrencyColumn, -1},
                               {GetResourceText(3, 3), GetResourceText(9, 2), GetResourceText(1, 6)}};
    ForEachStoredRecord<AccountRecord>(DataStore().AccountsHandle, [&report, date](const AccountRecord& account) {
        // Set before the balance is asked for, because SafeFindBalance is given the date and
        // account but not the currency.
        Money().AccountCurrencyID = account.CurrencyID;
        double balance = 0;
        // A balance that cannot be found prints as "?", so the starting 0 is never mistaken for a
        // figure.
        const QString value = SafeFindBalance(date, account.AccountID, balance) ? FormatAmount(balance)
                                                                                : QStringLiteral("?");
        PrintReportRow(report, {PrintableText(account.Name), value, PrintableText(GetCurrencyName(account.CurrencyID))});
    });
    EndReportTable(report);
}

void PrintInternetSyncReport()
{
    const DataStoreState& store = DataStore();
    const db::Handle h = store.SyncTableHandle;
    // The report neither opens nor closes this table; if it is not open already, nothing is
    // printed.
    if (!store.SyncTableOpen || h == 0) {
        return;
    }
    // 0 takes all records; another value takes those whose type is 100 higher, so filter 200
    // selects type 300.
    const qint32 filter = ListFilterValues().SyncListFilter;
    QString firstTitle;
    if (filter == 0) {
        firstTitle = GetResourceText(61, 51);
    } else if (filter == 200) {
        firstTitle = GetResourceText(3, 3);
    } else {
        firstTitle = GetResourceText(189, filter);
    }
    const PrintedReport report = TwoColumnReport(FindResourceText(12), kSecondColumn, firstTitle, GetResourceText(1, 9));
    // The screen and the scheduler keep using the table: its position is put
    // back.
    const qint32 position = db::CurrentRecordID(h);
    // Counts printed rows, not records: if the second of three records is filtered out, the others
    // get rows 0 and 1.
    int row = 0;
    ForEachStoredRecord<SyncRecord>(h, [&](const SyncRecord& sync) {
        if (filter == 0 || sync.SyncType == filter + 100) {
            PrintTextRow(report, GetSyncItemText(sync), GetSyncStatusText(row++, sync, false));
        }
    });
    EndReportTable(report);
    // With no current record beforehand there is no place to return to.
    if (position != 0) {
        db::GoToRecordID(h, position);
    }
}

void PrintSystemStatusReport()
{
    SettingsScreensState& counts = SettingsScreens();
    // Refreshes the counts in the screen's shared state before the rows are asked for, as
    // GetSystemStatusRow receives just a row number.
    CountPaymentsAndBalances(counts.PaymentsCount, counts.BalancesCount);
    const PrintedReport report =
        TwoColumnReport(FindResourceText(16), kSecondColumn, GetResourceText(1, 0), GetResourceText(1, 8));
    // Rows are numbered from 1, and the same number picks both the value and its label, so the
    // texts and the row function must keep the same order.
    for (int row = 1; row <= kSystemStatusRowCount && Printing(); ++row) {
        QString value;
        GetSystemStatusRow(row, value);
        if (value != RowNotShownText()) {
            PrintTextRow(report, GetResourceText(ShellScreen::SystemStatus, row), value);
        }
    }
    EndReportTable(report);
}

void PrintOptionsReport()
{
    const qint32 group = ListFilterValues().OptionGroup;
    // Group 0 stands for no single group, so the title carries no group name.
    const QString title =
        group != 0 ? JoinInReadingOrder(GetResourceText(186, group), FindResourceText(15)) : FindResourceText(15);
    const PrintedReport report =
        TwoColumnReport(title, kSecondColumn, GetResourceText(61, 50), GetResourceText(61, 52));
    for (int row = 1; row <= kOptionRowCount && Printing(); ++row) {
        QString value;
        qint32 setting = 0;
        qint32 current = 0;
        qint32 section = 0;
        quint8 editor = 0;
        // Only the value is printed; the other results are required by the call. The group is not
        // tested here: a row is left out when its value is the not-shown text.
        GetOptionRow(row, value, setting, current, section, editor);
        if (value != RowNotShownText()) {
            PrintTextRow(report, GetResourceText(ShellScreen::Options, row), value);
        }
    }
    EndReportTable(report);
}
