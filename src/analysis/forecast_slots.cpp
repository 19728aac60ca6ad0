#include "analysis/forecast_slots.h"

#include "analysis/analysis_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "money/account_tables.h"
#include "money/balance_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/rates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

namespace db = AFCoreDatabase;

constexpr quint8 kCreditCard = 1;

}  // namespace

double PayDayInMonth(int year, int month, int payDay)
{
    const double first = DateSerial(year, month, 1);
    const double nextFirst = DateSerial(year, month + 1, 1);
    const double date = first + payDay - 1;
    return date < nextFirst ? date : nextFirst;
}

std::array<double, 25> ForecastDates(double periodStart, int payDay, int count)
{
    std::array<double, 25> dates{};
    const int day = payDay >= 1 && payDay <= 31 ? payDay : 1;
    const int year = YearOf(periodStart);
    const int month = MonthOf(periodStart);
    const bool halves = count > 12;
    for (int k = 0; k < 12; ++k) {
        const double payDate = PayDayInMonth(year, month + k, day);
        if (halves) {
            dates[std::size_t(2 * k + 1)] = payDate;
            dates[std::size_t(2 * k + 2)] = payDate + 15;
        } else {
            dates[std::size_t(k + 1)] = payDate;
        }
    }
    return dates;
}

bool AddBalancesAtDates(qint32 accountId, qint32 currencyId, std::span<const double> dates,
                        std::span<double> values, std::span<bool> failed)
{
    MoneyState& m = Money();
    m.AccountCurrencyID = currencyId;
    // The balances first, with no conversion open: the payments' values kept
    // between look-ups serve only then (a payment in the display currency
    // takes the same pair's rate either way), so a balance does not walk the
    // account's payments again.
    std::vector<double> balances(dates.size(), 0.0);
    std::vector<bool> found(dates.size(), false);
    // The first balance walks the account's whole history: it comes from the
    // balances kept in memory or filed on disk by an earlier run while their
    // tables are as they were, and the later dates go on from it.
    const auto first = std::find(failed.begin(), failed.end(), false);
    const std::size_t from = std::size_t(first - failed.begin());
    double knownBalance = 0;
    double knownDate = NoBalanceDate;
    if (from < dates.size()) {
        found[from] = CachedFindBalance(dates[from], accountId, balances[from]);
        if (found[from]) {
            knownBalance = balances[from];
            knownDate = dates[from];
        }
    }
    {
        const db::Handle balanceTable = OpenBalancesDatabase(accountId, OpenModeReadWrite);
        SortBalancesDatabase(balanceTable);
        const db::Handle payments = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
        SortPaymentsDatabase(payments);
        // Each date's sum starts from the balance found for the date before.
        for (std::size_t i = from + 1; i < dates.size(); ++i) {
            if (failed[i]) {
                continue;
            }
            quint8 exact = 0;
            bool ok = false;
            FindBalance(dates[i], balanceTable, payments, knownBalance, knownDate, false, balances[i], exact, ok);
            if (ok) {
                found[i] = true;
                knownBalance = balances[i];
                knownDate = dates[i];
            }
        }
        for (const db::Handle h : {payments, balanceTable}) {
            if (h != 0) {
                db::CloseDatabase(h);
            }
        }
    }
    OpenConversionRates(currencyId, Settings().DisplayCurrencyID);
    const bool convert = m.Conversion.active;
    const bool tableFound = m.Conversion.tableFound;
    bool anyFailed = false;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        if (failed[i]) {
            continue;
        }
        const double balance = balances[i];
        if (!found[i] || (balance != 0 && convert && !tableFound)) {
            failed[i] = true;
            anyFailed = true;
        } else if (balance != 0) {
            float rate = 0;
            double rateDate = 0;
            values[i] += convert ? ConvertAtDate(dates[i], balance, rate, rateDate) : balance;
        }
    }
    CloseConversionRates();
    return anyFailed;
}

bool ListNonCardAccounts(bool all, qint32 accountId, std::vector<AccountRecord>& accounts)
{
    accounts.clear();
    if (!OpenAccountsDatabase(OpenModeRead)) {
        return false;
    }
    const db::Handle h = DataStore().AccountsHandle;
    AccountRecord account;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !ReadAccountRecord(account)) {
            continue;
        }
        if (account.AccountTypeID != kCreditCard && (all || accountId == account.AccountID)) {
            accounts.push_back(account);
        }
    }
    CloseAccountsDatabase();
    return true;
}

bool ForecastAccount(qint32 accountId, qint32 currencyId)
{
    AnalysisStateRecord& a = AnalysisState();
    const int count = std::clamp<int>(a.ChartColumnCount, 0, kChartSlots);
    const std::array<double, 25> dates = ForecastDates(Settings().ListPeriodStart, Settings().MonthStartDay, count);
    const auto n = std::size_t(count);
    return AddBalancesAtDates(accountId, currencyId, std::span(dates).subspan(1, n),
                              std::span(a.ChartValues).subspan(1, n), std::span(a.ChartValueFailed).subspan(1, n));
}

bool ForecastAccounts(qint32 accountFilter)
{
    std::vector<AccountRecord> chosen;
    if (!ListNonCardAccounts(accountFilter == 0, accountFilter, chosen)) {
        return false;
    }
    // The rate tables the payments need are read once for every account.
    const RateTablePool rates;
    bool failed = false;
    for (const AccountRecord& a : chosen) {
        failed = ForecastAccount(a.AccountID, a.CurrencyID) || failed;
    }
    return failed;
}

void SetForecastScale()
{
    if (Settings().AnalysisMode != 1) {
        return;
    }
    const AnalysisStateRecord& a = AnalysisState();
    double largest = 0;
    for (int slot = 1; slot <= kChartSlots; ++slot) {
        largest = std::max(largest, std::abs(a.ChartValues[std::size_t(slot)]));
    }
    if (largest == 0) {
        largest = 1000;
    }
    const double s = RoundHalfEven(largest / 50);
    const double scale = s < 100 ? RoundHalfEven(s / 10 + 1) * 10 : RoundHalfEven(s / 100 + 1) * 100;
    Settings().ViewScalePercent = qint32(std::min(scale, 2147483000.0));
}
