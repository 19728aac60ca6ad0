/*
 * Produces export rows by walking days or categories, filling the matching state in ExportState()
 * and calling WriteExportRow once for each row. The writer gets its data through that shared
 * state, so the state must be complete before the call. ExportWriteFailed is tested in the walks
 * and ends them early, after which the tables that were opened are still closed. The balances
 * export for all accounts runs the single-account export repeatedly by changing the account
 * filter.
 */
#include "exchange/report_exports.h"

#include "export/export_state.h"
#include "export/field_texts.h"
#include "export/row_writer.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/list_helpers.h"
#include "lists/draw_support.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/tree_walk.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace {

namespace db = AFCoreDatabase;

// An entry of the staging list that switches on a total column. It lies outside the row kinds (1
// to 3, or 2 and 4), so it never yields a row of its own.
constexpr qint32 kTotalColumnKind = 5;

// Treats a table that is not open like an empty one. EdgeDate relies on this test having passed.
bool HasRecords(db::Handle h)
{
    return h != 0 && db::RecordCount(h) > 0;
}

// The date field (field 0) of the table's first or last record.
double EdgeDate(db::Handle h, bool last)
{
    // Moves the table's current record, and gives the earliest or latest date only if the table is
    // already sorted by date.
    last ? db::MoveLast(h) : db::MoveFirst(h);
    double date = 0;
    db::GetNumberField(h, 0, date);
    return date;
}

// One day of the account into the row's texts.
void FillBalanceDay(ExportStateRecord::BalanceRow& row, double balance, bool ok)
{
    const QString unknown = QStringLiteral("?");
    if (!ok) {
        // Nothing of the day can be told.
        row.ConvertedBalance = row.Balance = row.Rate = row.RateDate = unknown;
        NoteMissingRate(Settings().DisplayCurrencyID);
        return;
    }
    // The known pair changes only on a day that succeeded, so after a failed day the next
    // FindBalance still starts from the last good balance. A missing rate does not matter here,
    // because the balance itself is known.
    row.KnownDate = row.Date;
    row.KnownBalance = balance;
    row.Balance = DecimalText(balance);
    const ConversionRatesState& c = Money().Conversion;
    const QString none = QStringLiteral("-");
    // Tested before the rates: zero is zero in every currency, so no missing rate is noted for it.
    if (balance == 0) {
        row.ConvertedBalance = QStringLiteral("0");
        row.Rate = row.RateDate = none;
    } else if (!c.active) {
        row.ConvertedBalance = row.Balance;
        row.Rate = QStringLiteral("1");
        row.RateDate = none;
    } else if (c.tableFound) {
        double rate = 1;
        double rateDate = 0;
        row.ConvertedBalance = DecimalText(ConvertAtDate(row.Date, balance, rate, rateDate));
        row.Rate = SingleNumberText(rate);
        row.RateDate = FormatShortDate(rateDate);
    } else {
        row.ConvertedBalance = row.Rate = row.RateDate = unknown;
        NoteMissingRate(Settings().DisplayCurrencyID);
    }
}

// The categories screen's tree walk, whatever screen is current.
void NextCategoryOfWholeTree()
{
    ShellState& shell = Shell();
    const qint32 screen = shell.CurrentScreenType;
    shell.CurrentScreenType = ScreenType::Categories;
    MoveNextCategory(true);
    // Put back at once, so that the code between two steps, the row writer included, sees the real
    // screen.
    shell.CurrentScreenType = screen;
}

// Writes the chosen rows of the category now in the buffer, in staging list order. The budget is
// opened at the first row of kind 2 or 3, and budgetOpen carries that over to later categories and
// tells the caller to close it. If opening fails the row is still written, and the next such row
// tries again.
void WriteDistributionRows(bool& budgetOpen)
{
    ExportStateRecord& s = ExportState();
    for (int i = 0; i < s.StagingList.count(); ++i) {
        const qint32 kind = s.StagingList.itemData(i);
        if (kind < 1 || kind > 3) {
            continue;
        }
        if (kind >= 2 && !budgetOpen) {
            budgetOpen = OpenCategoriesBudgetDatabase(OpenModeRead);
        }
        s.DistributionExportState.RowKind = quint8(kind);
        WriteExportRow(0, 0);
    }
}

}  // namespace

double AccountDataStartDate(db::Handle balances, db::Handle payments)
{
    // An empty table leaves this floor unchanged. With balances from 1 March and payments from 10
    // March the result is 10 March.
    double r = NoBalanceDate;
    if (HasRecords(balances)) {
        r = std::max(r, EdgeDate(balances, false));
    }
    if (HasRecords(payments)) {
        r = std::max(r, EdgeDate(payments, false));
    }
    return r;
}

double AccountDataEndDate(db::Handle balances, db::Handle payments)
{
    const bool withBalances = HasRecords(balances);
    const bool withPayments = HasRecords(payments);
    if (!withBalances && !withPayments) {
        // Lies before the start date returned for two empty tables, so the day loop does not run.
        return DateSerial(1949, 12, 31);
    }
    double r = DateSerial(2040, 1, 1);
    if (withBalances) {
        r = std::min(r, EdgeDate(balances, true));
    }
    if (withPayments) {
        r = std::min(r, EdgeDate(payments, true));
    }
    // Can fall before the start date when the two tables do not overlap: balances of 20 to 25
    // March with payments of 5 to 10 March give start 20 and end 10, hence no rows.
    return r;
}

void ExportAccountBalances()
{
    ExportStateRecord& s = ExportState();
    ExportStateRecord::BalanceRow& row = s.BalanceExportRow;
    const qint32 account = ListFilterValues().AccountFilter;
    const qint32 display = Settings().DisplayCurrencyID;
    const qint32 currency = FindAccountCurrency(account);
    row.AccountName = GetAccountListName(account);
    row.AccountCurrencyName = GetCurrencyName(currency);
    row.DisplayCurrencyName = GetCurrencyName(display);
    // Fills the conversion state that FillBalanceDay reads, so it must come before the first day
    // and stay open until the last.
    OpenConversionRates(currency, display);
    // The payments are valued in the account's own currency.
    Money().AccountCurrencyID = currency;

    const db::Handle balances = OpenBalancesDatabase(account, OpenModeRead);
    const db::Handle payments = OpenPaymentsDatabase(account, OpenModeRead);
    if (balances != 0 && payments != 0) {
        // The start and end dates are taken from the first and last records, which makes sorting a
        // precondition of both calls.
        SortBalancesDatabase(balances);
        SortPaymentsDatabase(payments);
        const double start = AccountDataStartDate(balances, payments);
        const double end = AccountDataEndDate(balances, payments);
        // The row lives in shared state and may still hold the previous account's last balance,
        // which must not carry over into this one.
        row.KnownBalance = 0;
        row.KnownDate = NoBalanceDate;
        for (double day = start; day <= end && !s.ExportWriteFailed; day += 1) {
            row.Date = day;
            double balance = 0;
            quint8 exact = 0;
            bool ok = false;
            FindBalance(day, balances, payments, row.KnownBalance, row.KnownDate, false, balance, exact, ok);
            // The exact flag counts only when a balance was found at all.
            row.Exact = ok && exact != 0;
            FillBalanceDay(row, balance, ok);
            WriteExportRow(0, 0);
        }
    }
    // One table may have opened while the other failed, so each handle is tested by itself.
    for (const db::Handle h : {balances, payments}) {
        if (h != 0) {
            db::CloseDatabase(h);
        }
    }
    CloseConversionRates();
}

void ExportBalancesPerAccount()
{
    // A reference into the filter: assigning to it chooses the account that ExportAccountBalances
    // works on.
    qint32& shown = ListFilterValues().AccountFilter;
    if (shown > 0) {
        ExportAccountBalances();
        return;
    }
    const platform::ListControl& accounts = LS(2);
    for (int i = 0; i < accounts.count() && !ExportState().ExportWriteFailed; ++i) {
        shown = accounts.itemData(i);
        if (shown > 0) {
            ExportAccountBalances();
        }
    }
    // Sets the end state even after a write failure stopped the loop. Rows with 0, 4 and 9 export
    // accounts 4 and 9 and leave 9 in the filter.
    if (accounts.count() > 0) {
        shown = accounts.itemData(accounts.count() - 1);
    }
}

void ExportCategoriesDistribution()
{
    ExportStateRecord& s = ExportState();
    auto& d = s.DistributionExportState;
    d.PeriodStart = Settings().AnalysisPeriodStart;
    d.PeriodEnd = Settings().AnalysisPeriodEnd;
    // The budget is opened below only when a row needs it; one left open
    // by someone else is not taken over.
    CloseCategoriesBudgetDatabase();
    // Each table is opened only if the one before it was, so each flag means that its own table is
    // open; the closing below undoes them in reverse order.
    const bool categories = OpenCategoriesDatabase(OpenModeRead);
    const bool userCategories = categories && OpenUserCategoriesDatabase(OpenModeRead);
    const bool sums = userCategories && OpenMSumDatabase(1);
    bool budgetOpen = false;
    if (sums) {
        SortMsumDatabase();
        d.TotalColumn = ListHasItemData(s.StagingList, kTotalColumnKind);
        const db::Handle h = DataStore().CategoriesHandle;
        ListsState().TreeLevel = 0;
        ListsState().TreePath.clear();
        db::MoveFirst(h);
        // Every step moves on; more steps than records means the fathers
        // loop where the walk cannot see it.
        qint64 steps = qint64(db::RecordCount(h)) + 1;
        // The test lowers steps first, so three records (steps 4) allow at most four passes.
        while (!db::IsEOF(h) && !s.ExportWriteFailed && --steps >= 0) {
            if (ReadCategoryRecord(DataStore().CategoryBuffer)) {
                WriteDistributionRows(budgetOpen);
            }
            // Outside the test above, so a record that cannot be read is passed over and does not
            // stop the walk.
            NextCategoryOfWholeTree();
        }
    }
    if (sums) {
        CloseMSumDatabase();
    }
    if (userCategories) {
        CloseUserCategoriesDatabase();
    }
    if (categories) {
        CloseCategoriesDatabase();
    }
    if (budgetOpen) {
        CloseCategoriesBudgetDatabase();
    }
}

void ExportForecast()
{
    if (!OpenAccountsDatabase(OpenModeRead)) {
        return;
    }
    ExportStateRecord& s = ExportState();
    auto& f = s.ForecastExportState;
    const db::Handle accounts = DataStore().AccountsHandle;
    // The row writer reads every record of the table as a column.
    f.AccountCount = db::RecordCount(accounts);
    f.TotalColumn = ListHasItemData(s.StagingList, kTotalColumnKind);
    const double end = Settings().ListPeriodEnd;
    {
        // The rate tables stay open across the days.
        RateTablePool rates;
        // The state's own Day is the loop variable, so the writer sees the current day without a
        // copy. The inner block ends the rate pool before the account tables are closed.
        for (f.Day = Settings().ListPeriodStart; f.Day <= end && !s.ExportWriteFailed; f.Day += 1) {
            for (int i = 0; i < s.StagingList.count(); ++i) {
                // The writer goes through the accounts for its columns, so each row has to start
                // again from the first one.
                db::MoveFirst(accounts);
                const qint32 kind = s.StagingList.itemData(i);
                if (kind == 2 || kind == 4) {
                    f.RowKind = quint8(kind);
                    WriteExportRow(0, 0);
                }
            }
        }
    }
    CloseAccountTables();
    CloseAccountsDatabase();
}
