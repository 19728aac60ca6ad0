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
    if (item == 0 || !OpenMSumDatabase(kind)) {
        return false;
    }
    const db::Handle h = DataStore().MonthlySumsHandle;
    if (db::RecordCount(h) > 0 && !db::IsSortedBy(h, MSumSortKeys)) {
        db::SortTable(h, MSumSortKeys);
    }
    // Each rate table the sums need is read once for the whole scan.
    const RateTablePool rates;
    AnalysisStateRecord& a = AnalysisState();
    const qint32 currency = Settings().DisplayCurrencyID;
    bool conversionFailed = false;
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
        if (slot < 1 || slot > kMonthSlots) {
            continue;
        }
        const auto i = std::size_t(slot);
        if (!a.ChartValueFailed[i]) {
            double value = 0;
            if (CalcAmountFunction(sum.TotalAmountFunction, sum.Date, currency, value)) {
                a.ChartValues[i] = 0;
                a.ChartValueFailed[i] = true;
                conversionFailed = true;
            } else {
                a.ChartValues[i] += value;
            }
        }
        if (slotChanged) {
            slotChanged(slot);
        }
    }
    CloseMSumDatabase();
    return conversionFailed;
}
