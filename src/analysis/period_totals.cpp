/*
 * Recomputes the amount, problem flag, action count and, for categories, the budget of each record
 * for a period. CalcPeriodTotalsData reads the records and their stored totals into memory, adds
 * the monthly sums there, and then writes back only the records that differ. OpenTotalsTable tells
 * it which columns and which kind of monthly sums belong to the subject, and each successful open
 * is paired with CloseTotalsTable. ForEachMonthlySum is the date-ordered scan underneath, usable
 * with any callback.
 */
#include "analysis/period_totals.h"

#include "analysis/chart_periods.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "money/linked_amounts.h"
#include "money/rates.h"

#include <algorithm>
#include <bit>
#include <map>
#include <vector>

namespace {

namespace db = AFCoreDatabase;

// Zero-based field numbers. The ID field is read from the persons table as well.
constexpr int kCategoryIdField = 0;
constexpr int kTotalBudgetField = 15;
constexpr int kMonthlyBudgetField = 14;

struct Total {
    qint32 recordId = 0;
    double amount = 0;
    bool problems = false;
    qint32 count = 0;
    double budget = 0;
};

// The totals the record holds now, as its number fields read.
struct StoredTotals {
    double amount = 0;
    double problems = 0;
    double count = 0;
    double budget = 0;
    // True only when all the columns needed were read; otherwise the record counts as changed and
    // is written.
    bool read = false;
};

bool SameBits(double a, double b)
{
    // Comparing bits also lets a NaN match an identical stored NaN, which == would report as a
    // change on each run.
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// Whether writing the totals would leave the record as it is (to the bit:
// a -0 is not taken for a 0).
bool Unchanged(const Total& t, const StoredTotals& stored, bool categories)
{
    // A true problems flag reads back as -1 from a number field. The budget is left out for
    // persons, who have none written.
    return stored.read && SameBits(stored.amount, t.amount) && stored.problems == (t.problems ? -1.0 : 0.0) &&
           stored.count == double(t.count) && (!categories || SameBits(stored.budget, t.budget));
}

bool IsDeleted(db::Handle h)
{
    return (db::RecordAttributes(h) & db::AttrDeleted) != 0;
}

// The budget rows of every category, in the table's order.
std::map<qint32, std::vector<CategoryBudgetRecord>> ReadBudgetRows()
{
    std::map<qint32, std::vector<CategoryBudgetRecord>> rows;
    // Without budget rows each category falls back to its monthly budget for the whole period.
    if (!OpenCategoriesBudgetDatabase(OpenModeRead)) {
        return rows;
    }
    const db::Handle h = DataStore().CategoriesBudgetHandle;
    CategoryBudgetRecord row;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        // The work copies of a category's open edit are not its budget yet.
        if (!IsDeleted(h) && ReadRecordInto(h, row) && ChildRowCounts(row.WorkEria)) {
            rows[row.CategoryID].push_back(row);
        }
    }
    CloseCategoriesBudgetDatabase();
    return rows;
}

// Months covered by budget rows use the row's amount, and the others the monthly budget. For 12
// months at 100 with one row covering 3 months at 250, the result is 750 + 9 * 100 = 1650. A null
// rows pointer gives 1200.
double PeriodBudget(const std::vector<CategoryBudgetRecord>* rows, double monthlyBudget, double start,
                    double end, int months)
{
    int covered = 0;
    double budget = 0;
    if (rows != nullptr) {
        for (const CategoryBudgetRecord& row : *rows) {
            // Clips the row to the period, so a row reaching past either end counts only its
            // months inside. A row wholly outside ends up with e before s and must not count,
            // hence the test for n above 0.
            const double s = std::max<double>(row.DateStart, start);
            const double e = std::min<double>(row.DateEnd, end);
            const int n = MonthsInPeriod(s, e);
            if (n > 0) {
                covered += n;
                budget += n * row.Amount;
            }
        }
    }
    return budget + (months - covered) * monthlyBudget;
}

// Adds the period's monthly sums to the totals of their items.
void AddMonthlySums(int kind, double start, double end, const std::map<qint32, Total*>& totals)
{
    const qint32 currency = Settings().DisplayCurrencyID;
    ForEachMonthlySum(kind, start, end, [&](const MSumRecord& sum) {
        const auto it = totals.find(sum.ID);
        // Sums of an item without a record in the totals table are passed over; returning true
        // keeps the scan going.
        if (it == totals.end()) {
            return true;
        }
        Total& t = *it->second;
        // Counted before the conversion, so the actions of a sum that cannot be evaluated are
        // still included.
        t.count += sum.TotalActions;
        double value = 0;
        if (CalcAmountFunction(sum.TotalAmountFunction, sum.Date, currency, value)) {
            t.amount = 0;
            // No later sum clears this flag, so one failed month marks the whole period.
            t.problems = true;
        } else {
            t.amount += value;
        }
        return true;
    });
}

}  // namespace

void ForEachMonthlySum(int kind, double start, double end, const std::function<bool(const MSumRecord&)>& each)
{
    if (!OpenMSumDatabase(kind)) {
        return;
    }
    const db::Handle h = DataStore().MonthlySumsHandle;
    // The scan ends at the first date past the period, which is only right when the rows are in
    // date order.
    if (db::RecordCount(h) > 0 && !db::IsSortedBy(h, MSumSortKeys)) {
        db::SortTable(h, MSumSortKeys);
    }
    // Each rate table the sums need is read once for the whole scan.
    const RateTablePool rates;
    MSumRecord sum;
    db::FindFirst(h, 0, start);
    for (; !db::IsEOF(h); db::MoveNext(h)) {
        // The order of these tests matters: sum.Date belongs to the current row only after
        // ReadRecordInto has succeeded.
        if (IsDeleted(h) || !ReadRecordInto(h, sum) || sum.Date < start) {
            continue;
        }
        // A false from the callback ends the scan early, and the table is still closed below. The
        // callback must leave the monthly sums handle open and in place, since the loop moves on
        // from it.
        if (sum.Date > end || !each(sum)) {
            break;
        }
    }
    CloseMSumDatabase();
}

bool OpenTotalsTable(int subject, int mode, TotalsTable& table)
{
    // Reset first, so a failed open leaves handle 0 and no columns of an earlier subject.
    table = TotalsTable{};
    if (subject == kCategoryTotals) {
        if (!OpenCategoriesDatabase(mode)) {
            return false;
        }
        // In order: handle, amount, problems and count columns, then the kind of monthly sums.
        table = {DataStore().CategoriesHandle, 7, 8, 9, 1};
        return true;
    }
    if (subject == kPersonTotals) {
        if (!OpenPersonsDatabase(mode)) {
            return false;
        }
        table = {DataStore().PersonsHandle, 1, 2, 3, 2};
        return true;
    }
    return false;
}

void CloseTotalsTable(int subject)
{
    if (subject == kCategoryTotals) {
        CloseCategoriesDatabase();
    } else if (subject == kPersonTotals) {
        ClosePersonsDatabase();
    }
}

bool CalcPeriodTotalsData(double start, double end, int subject)
{
    const int months = MonthsInPeriod(start, end);
    TotalsTable table;
    if (!OpenTotalsTable(subject, OpenModeReadWrite, table)) {
        return false;
    }
    const db::Handle h = table.handle;
    const bool categories = subject == kCategoryTotals;
    const auto budgetRows = categories ? ReadBudgetRows() : std::map<qint32, std::vector<CategoryBudgetRecord>>{};

    // Every record's totals start afresh; a monthly sum goes to the first
    // record of its ID, as a look-up by ID finds it.
    std::vector<Total> records;
    std::vector<StoredTotals> stored;
    std::map<qint32, std::size_t> firstOfId;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        if (IsDeleted(h)) {
            continue;
        }
        const qint32 id = db::GetField(h, kCategoryIdField).toInt();
        // Amount and count start at 0, so a record with no sums in the period is reset rather than
        // left with the totals of the last one.
        Total fresh;
        fresh.recordId = db::CurrentRecordID(h);
        if (categories) {
            const auto rows = budgetRows.find(id);
            fresh.budget = PeriodBudget(rows == budgetRows.end() ? nullptr : &rows->second,
                                        db::GetField(h, kMonthlyBudgetField).toDouble(), start, end, months);
        }
        StoredTotals now;
        now.read = db::GetNumberField(h, table.amountColumn, now.amount) &&
                   db::GetNumberField(h, table.problemsColumn, now.problems) &&
                   db::GetNumberField(h, table.countColumn, now.count) &&
                   (!categories || db::GetNumberField(h, kTotalBudgetField, now.budget));
        // emplace keeps the index already held for a repeated ID. Later records with that ID get
        // no sums and end with amount and count 0.
        firstOfId.emplace(id, records.size());
        records.push_back(fresh);
        stored.push_back(now);
    }
    // The pointers are taken only now that records is complete, because a push_back could move its
    // elements and leave them dangling.
    std::map<qint32, Total*> totals;
    for (const auto& [id, index] : firstOfId) {
        totals.emplace(id, &records[index]);
    }
    AddMonthlySums(table.monthlySumKind, start, end, totals);

    // Only the records whose totals change are written: a period shown
    // again leaves the table (and the disk) alone.
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!Unchanged(records[i], stored[i], categories)) {
            changed.push_back(i);
        }
    }
    if (changed.empty()) {
        CloseTotalsTable(subject);
        return true;
    }
    db::BeginCommitGroup();
    for (const std::size_t i : changed) {
        const Total& t = records[i];
        // The read loop has left the cursor at the end, so each record is found again by its
        // record ID. One that cannot be reached or edited keeps its old totals, and the function
        // still returns true.
        if (!db::GoToRecordID(h, t.recordId) || !db::EditRecord(h)) {
            continue;
        }
        db::SetField(h, table.amountColumn, t.amount);
        db::SetField(h, table.problemsColumn, t.problems);
        db::SetField(h, table.countColumn, t.count);
        if (categories) {
            db::SetField(h, kTotalBudgetField, t.budget);
        }
        db::UpdateRecord(h);
    }
    db::EndCommitGroup();
    CloseTotalsTable(subject);
    return true;
}
