/*
 * Sums the balances of the chosen accounts at the forecast's slot dates into ChartValues and
 * ChartValueFailed of the analysis state. ForecastAccounts lists the accounts and passes them one
 * by one through ForecastAccount, which builds the slot dates and hands places 1 to count to
 * AddBalancesAtDates. Nothing here clears the two arrays, so a run adds to what they already hold.
 * A failed slot stays failed and later accounts skip it. SetForecastScale reads the finished sums,
 * so it belongs after them.
 */
#include "analysis/forecast_slots.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "money/account_tables.h"
#include "money/balance_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/rates.h"

#include <algorithm>
#include <memory>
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
    // Pay day 31 in April gives first + 30, already 1 May; day 30 in a 28-day February gives 2
    // March and is held back to 1 March.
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
        // The month number runs as high as 23 here, and DateSerial has to carry it into the next
        // year.
        const double payDate = PayDayInMonth(year, month + k, day);
        if (halves) {
            // With pay day 10 and a period from January, slot 1 is 10 January, slot 2 is 25
            // January and slot 3 is 10 February, so the dates rise as AddBalancesAtDates needs
            // them.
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
    // The balances first, with no conversion open: then they are kept, in
    // memory and on disk, from one forecast or chart to the next while the
    // account's tables stay as they were.
    std::vector<double> asked;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        if (!failed[i]) {
            asked.push_back(dates[i]);
        }
    }
    std::vector<double> balances(asked.size(), 0.0);
    // A plain bool array, because a vector of bool has no bools in memory that a span could cover.
    auto found = std::make_unique<bool[]>(asked.size());
    CachedFindBalances(asked, accountId, balances, std::span(found.get(), asked.size()));
    OpenConversionRates(currencyId, Settings().DisplayCurrencyID);
    const bool convert = m.Conversion.active;
    const bool tableFound = m.Conversion.tableFound;
    bool anyFailed = false;
    // The asked dates are the slots not failed yet, in order.
    for (std::size_t i = 0, k = 0; i < dates.size(); ++i) {
        if (failed[i]) {
            continue;
        }
        const double balance = balances[k];
        // k moves on here for each asked date, after its balance was read above. A zero balance
        // needs no rate, so a missing rate table does not fail it.
        if (!found[k++] || (balance != 0 && convert && !tableFound)) {
            failed[i] = true;
            anyFailed = true;
        } else if (balance != 0) {
            double rate = 0;
            double rateDate = 0;
            values[i] += convert ? ConvertAtDate(dates[i], balance, rate, rateDate) : balance;
        }
    }
    CloseConversionRates();
    // Tells only of places that failed in this call, not of those skipped as failed before.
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
    // The clamp keeps the subspans below inside their arrays; they start at 1 because entry 0 is
    // no slot.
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
        // The call stands left of the || so that an earlier failure does not stop the remaining
        // accounts from being added.
        failed = ForecastAccount(a.AccountID, a.CurrencyID) || failed;
    }
    return failed;
}

void SetForecastScale(int upPixels, int downPixels)
{
    if (Settings().AnalysisMode != 1) {
        return;
    }
    const AnalysisStateRecord& a = AnalysisState();
    // Both start at 0, the axis: balances of -50 and -200 leave highest at 0 and lowest at -200.
    double highest = 0;
    double lowest = 0;
    for (int slot = 1; slot <= kChartSlots; ++slot) {
        highest = std::max(highest, a.ChartValues[std::size_t(slot)]);
        lowest = std::min(lowest, a.ChartValues[std::size_t(slot)]);
    }
    Settings().ViewScalePercent = FittedChartScale(highest, lowest, upPixels, downPixels);
}
