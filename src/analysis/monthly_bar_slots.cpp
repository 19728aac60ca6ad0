/*
 * Adds one item's monthly sums to month slots in a single pass over the table in date order. The
 * chart variant hands the analysis state's arrays to the general scan, which opens, sorts, reads
 * and closes the table. Both add to what the slots already hold, and a slot marked failed
 * beforehand takes no amount, so values and flags have to be emptied before the call.
 */
#include "analysis/monthly_bar_slots.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "money/linked_amounts.h"
#include "money/rates.h"

namespace {

namespace db = AFCoreDatabase;

constexpr int kMonthSlots = 12;

}  // namespace

bool AddMonthlyBarSlots(int kind, qint32 item, double start, double end,
                        const std::function<void(int slot)>& slotChanged)
{
    AnalysisStateRecord& a = AnalysisState();
    bool conversionFailed = false;
    // Entry 0 of the chart arrays is left out, so place 0 of each span is slot 1.
    AddMonthlySums(kind, item, start, end, std::span(a.ChartValues).subspan(1, kMonthSlots),
                   std::span(a.ChartValueFailed).subspan(1, kMonthSlots), conversionFailed, slotChanged);
    return conversionFailed;
}

// Only values.size() is checked against the slot, so failed must be at least as long.
// conversionFailed is set but not cleared here.
bool AddMonthlySums(int kind, qint32 item, double start, double end, std::span<double> values,
                    std::span<bool> failed, bool& conversionFailed, const std::function<void(int slot)>& slotChanged)
{
    if (item == 0 || !OpenMSumDatabase(kind)) {
        return false;
    }
    const db::Handle h = DataStore().MonthlySumsHandle;
    // The loop stops at the first row past the end date, so rows out of date order would be lost.
    if (db::RecordCount(h) > 0 && !db::IsSortedBy(h, MSumSortKeys)) {
        db::SortTable(h, MSumSortKeys);
    }
    // Each rate table the sums need is read once for the whole scan.
    const RateTablePool rates;
    const qint32 currency = Settings().DisplayCurrencyID;
    MSumRecord sum;
    db::FindFirst(h, 0, start - 1);
    for (; !db::IsEOF(h); db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !ReadRecordInto(h, sum)) {
            continue;
        }
        if (sum.Date > end) {
            break;
        }
        if (sum.ID != item || sum.Date < start) {
            continue;
        }
        const int slot = MonthsInPeriod(start, sum.Date);
        // A period longer than twelve months has no slot for its later rows.
        if (slot < 1 || std::size_t(slot) > values.size()) {
            continue;
        }
        const auto i = std::size_t(slot - 1);
        if (!failed[i]) {
            double value = 0;
            if (CalcAmountFunction(sum.TotalAmountFunction, sum.Date, currency, value)) {
                values[i] = 0;
                failed[i] = true;
                conversionFailed = true;
            } else {
                values[i] += value;
            }
        }
        // Also runs for a row of a failed month, whose value stays 0.
        if (slotChanged) {
            slotChanged(slot);
        }
    }
    CloseMSumDatabase();
    return true;
}
