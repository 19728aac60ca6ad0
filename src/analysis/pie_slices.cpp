#include "analysis/pie_slices.h"

#include "analysis/analysis_state.h"
#include "analysis/period_totals.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "money/linked_amounts.h"
#include "money/rates.h"

#include <cmath>

namespace {

namespace db = AFCoreDatabase;

constexpr int kFatherField = 3;  // CategoryFatherID
constexpr int kActionTimeField = 1;
constexpr int kActionEndTimeField = 2;
constexpr int kSpecialIdField = 8;
constexpr qint16 kMostCount = 32767;
constexpr quint8 kWeekly = 255;
constexpr quint8 kTwoWeekly = 254;

bool IsDeleted(db::Handle h)
{
    return (db::RecordAttributes(h) & db::AttrDeleted) != 0;
}

// The action's rows of a line table that count for readers (the work copies
// of an open edit do not).
template <typename Line>
std::vector<Line> ActionLines(db::Handle h, qint32 actionId)
{
    std::vector<Line> lines;
    if (!db::FindFirst(h, 0, actionId)) {
        return lines;
    }
    Line line;
    for (; !db::IsEOF(h); db::MoveNext(h)) {
        if (IsDeleted(h)) {
            continue;
        }
        if (!ReadRecordInto(h, line) || line.ActionID != actionId) {
            break;
        }
        if (ChildRowCounts(line.WorkEria)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The date of occurrence k (0 the action's own) of a repeat: k weeks, k two-
// week steps, or k x (SpecialID - 1) months from the action's own day, days
// and months carried over as dates roll (the monthly sums count them so).
double Occurrence(double first, quint8 specialId, qint64 k)
{
    if (specialId == kWeekly) {
        return first + 7.0 * double(k);
    }
    if (specialId == kTwoWeekly) {
        return first + 14.0 * double(k);
    }
    int y = 0;
    int m = 0;
    int d = 0;
    DateParts(first, y, m, d);
    return DateSerial(y, m + k * (specialId - 1), d) + (first - std::floor(first));
}

// The group of the person, appended when new and fewer than 20 exist; 0
// when the person has none.
int PersonGroup(qint32 personId)
{
    AnalysisStateRecord& a = AnalysisState();
    for (int g = 1; g <= a.PieGroupCount; ++g) {
        if (a.PieGroupIDs[std::size_t(g)] == personId) {
            return g;
        }
    }
    if (a.PieGroupCount >= kPieGroups) {
        return 0;
    }
    const int g = ++a.PieGroupCount;
    a.PieGroupIDs[std::size_t(g)] = personId;
    a.PieGroupTotals[std::size_t(g)] = 0;
    a.PieGroupCounts[std::size_t(g)] = 0;
    return g;
}

struct PersonScan {
    qint32 category = 0;
    double start = 0;
    double end = 0;
    qint32 display = 0;
    qint32 source = 0;
    const std::function<bool(qint32)>* inCategory = nullptr;
};

// The action's person lines, each its share of the category's lines, added
// once per occurrence from the period start on. False when a rate needed
// is missing.
bool AddActionToPersonGroups(const PersonScan& scan, const ActionRecord& action, double endDate)
{
    const DataStoreState& ds = DataStore();
    const auto persons = ActionLines<ActionPersonRecord>(ds.ActionPersonsHandle, action.ActionID);
    if (persons.empty()) {
        return true;
    }
    double share = 0;
    for (const ActionCategoryRecord& line : ActionLines<ActionCategoryRecord>(ds.ActionCategoriesHandle,
                                                                              action.ActionID)) {
        if (line.CategoryID == scan.category || (*scan.inCategory)(line.CategoryID)) {
            share += double(line.Quantity) * line.Amount;
        }
    }
    if (share == 0) {
        return true;
    }
    AnalysisStateRecord& a = AnalysisState();
    for (const ActionPersonRecord& line : persons) {
        if (line.Amount == 0) {
            continue;
        }
        const int g = PersonGroup(line.PersonID);
        if (g == 0) {
            continue;
        }
        const double value = action.Amount == 0 ? 0 : line.Amount * share / action.Amount;
        for (qint64 k = 0;; ++k) {
            const double date = Occurrence(action.ActionTime, action.SpecialID, k);
            if (k > 0 && (action.SpecialID <= 1 || date > endDate || date > scan.end)) {
                break;
            }
            if (date < scan.start) {
                continue;
            }
            double added = value;
            if (value != 0 && action.CurrencyID != scan.display) {
                float rate = 1;
                if (!FindRate(date, action.CurrencyID, scan.display, scan.source, rate)) {
                    return false;
                }
                added = value * rate;
            }
            a.PieGroupTotals[std::size_t(g)] += added;
            qint16& count = a.PieGroupCounts[std::size_t(g)];
            if (count < kMostCount) {
                ++count;
            }
        }
    }
    return true;
}

}  // namespace

float PieAngle(double sum, double total)
{
    return float(sum / total * 2 * double(kPieHalfTurn));
}

float PointAngle(int x, int y, int centerX, int centerY)
{
    if (x == centerX) {
        return y > centerY ? 1.570795f : 4.712385f;
    }
    const double e = double(y - centerY) / double(x - centerX);
    const double turn = std::atan(e);
    if (y > centerY) {
        return float(x < centerX ? turn + double(kPieHalfTurn) : turn);
    }
    return float(x > centerX ? turn + double(6.28318f) : turn + double(kPieHalfTurn));
}

int SliceAtAngle(float angle, const std::vector<PieItem>& slices, double total)
{
    if (total == 0) {
        return -1;
    }
    double sum = 0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        sum += slices[i].amount;
        if (!(angle > PieAngle(sum, total))) {
            return int(i);
        }
    }
    return -1;
}

int BarSlotAt(int x, int columnWidth, int columnCount)
{
    if (columnWidth <= 0) {
        return 0;
    }
    const double w = columnWidth;
    const auto slot = qint64(RoundHalfEven((w / 2 + x - 14) * (columnCount / 12.0) / w));
    return slot < 1 || slot > columnCount ? 0 : int(slot);
}

CategoryPie ReadCategoryPie(qint32 category)
{
    CategoryPie pie;
    TotalsTable table;
    if (!OpenTotalsTable(kCategoryTotals, OpenModeRead, table)) {
        return pie;
    }
    pie.opened = true;
    const db::Handle h = table.handle;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        if (IsDeleted(h)) {
            continue;
        }
        const qint32 id = db::GetField(h, 0).toInt();
        const bool own = id == category;
        if (!own && db::GetField(h, kFatherField).toInt() != category) {
            continue;
        }
        if (db::GetField(h, table.problemsColumn).toBool()) {
            pie.problems = true;
        }
        const double amount = db::GetField(h, table.amountColumn).toDouble();
        if (own) {
            pie.total = amount;
        } else {
            pie.slices.push_back({id, amount, db::GetField(h, table.countColumn).toInt()});
        }
    }
    CloseTotalsTable(kCategoryTotals);
    return pie;
}

bool PersonsPieTotal(qint32 category, double start, double end, double& total)
{
    total = 0;
    const qint32 currency = Settings().DisplayCurrencyID;
    bool ok = true;
    ForEachMonthlySum(1, start, end, [&](const MSumRecord& sum) {
        if (sum.ID != category) {
            return true;
        }
        double value = 0;
        ok = !CalcAmountFunction(sum.TotalAmountFunction, sum.Date, currency, value);
        total += ok ? value : 0;
        return ok;
    });
    return ok;
}

bool CollectPersonGroups(qint32 category, double start, double end,
                         const std::function<bool(qint32 lineCategory)>& inCategory)
{
    AnalysisState().PieGroupCount = 0;
    const int set = TransactionSetSelector::NormalSet;
    bool opened = OpenActionsDatabase(OpenModeRead, set);
    opened = opened && OpenActionPersonsDatabase(OpenModeRead, set);
    opened = opened && OpenActionCategoriesDatabase(OpenModeRead, set);
    opened = opened && OpenCategoriesDatabase(OpenModeRead);
    bool ok = true;
    if (opened) {
        const RateTablePool rates;
        const PersonScan scan{category, start, end, Settings().DisplayCurrencyID, Settings().RatesSource,
                              &inCategory};
        const db::Handle h = DataStore().ActionsHandle;
        // Actions are kept by date; a table that is not ends no scan early.
        const bool byDate = db::IsSortedBy(h, ActionsSortKeys);
        ActionRecord action;
        for (bool on = db::MoveFirst(h); ok && on; on = db::MoveNext(h)) {
            // The dates and repeat first: most actions end before the period.
            double time = 0;
            double endTime = 0;
            double special = 0;
            if (IsDeleted(h) || !db::GetNumberField(h, kActionTimeField, time) ||
                !db::GetNumberField(h, kActionEndTimeField, endTime) ||
                !db::GetNumberField(h, kSpecialIdField, special)) {
                continue;
            }
            if (time > end) {
                if (byDate) {
                    break;
                }
                continue;
            }
            const bool single = special == 1;
            const double endDate = single ? EmptyDate : endTime;
            if ((single ? time : endDate) < start || !ReadRecordInto(h, action)) {
                continue;
            }
            ok = AddActionToPersonGroups(scan, action, endDate);
        }
    }
    CloseCategoriesDatabase();
    CloseActionCategoriesDatabase();
    CloseActionPersonsDatabase();
    CloseActionsDatabase();
    return ok;
}

std::vector<PieItem> PersonGroupSlices()
{
    const AnalysisStateRecord& a = AnalysisState();
    std::vector<PieItem> slices;
    for (int g = 1; g <= a.PieGroupCount; ++g) {
        const auto i = std::size_t(g);
        slices.push_back({a.PieGroupIDs[i], a.PieGroupTotals[i], a.PieGroupCounts[i]});
    }
    return slices;
}
