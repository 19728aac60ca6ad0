/*
 * Works out the figures and angles behind the categories pie and the persons pie, and finds the
 * slice or bar under a point. The categories pie comes from one pass over the stored totals. For
 * the persons pie, CollectPersonGroups opens the tables, reads the actions and their lines into a
 * static memo unless the kept one still holds, and adds the actions of the period to the groups in
 * AnalysisState. PersonGroupSlices copies those groups out, so it has to run after a collection
 * and before the next one replaces them.
 */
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
#include "platform/tablestore/content_generation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace {

namespace db = AFCoreDatabase;

constexpr int kFatherField = 3;  // CategoryFatherID
constexpr int kActionTimeField = 1;
constexpr int kActionEndTimeField = 2;
constexpr int kSpecialIdField = 8;
constexpr int kActionIdField = 0;
constexpr int kAmountField = 13;
constexpr int kCurrencyField = 21;
// The group counts are qint16, so counting stops here; one more would overflow.
constexpr qint16 kMostCount = 32767;
// Repeat codes that step by days. Any other code above 1 steps by code - 1 months, so 2 is monthly
// and 13 yearly.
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
        // Relies on an action's rows lying together in the order searched: the first row of
        // another action ends the walk. A row that cannot be read ends it too, and the lines found
        // so far are returned.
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
    // Counting from the first date keeps a rolled day from shifting later ones: from 31 January
    // with code 2, k = 1 asks for 31 February and lands in March, while k = 2 is 31 March again.
    // DateSerial gives a whole day, so the time of day is added back.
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
    // A new group's sums are cleared here because CollectPersonGroups resets just the group count
    // and leaves old values in the arrays.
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
    // Borrowed from the caller of CollectPersonGroups and called without a null test, so it must
    // be set and outlive the scan.
    const std::function<bool(qint32)>* inCategory = nullptr;
};

// What the persons pie reads of an action that has person lines.
struct PieAction {
    double time = 0;  // the fields as numbers, as the scan tests them
    double endTime = 0;
    double special = 0;
    qint32 actionId = 0;
    double amount = 0;
    qint32 currency = 0;
    std::size_t firstPerson = 0;  // its lines in the memo's arrays
    std::size_t personCount = 0;
    std::size_t firstCategory = 0;
    std::size_t categoryCount = 0;
};

struct PieLine {
    qint32 id = 0;  // PersonID or CategoryID
    double amount = 0;
    float quantity = 0;  // category lines
};

// The actions of the main data set that have person lines, in the table's
// order, with their lines: the persons pie reads them again for each
// category and period, and a walk over every action and a search of its
// lines costs far more than the pie. True while the three tables keep the
// generations they had when read.
struct PieActionsMemo {
    // Set last in ReadPieActions, so a memo that was not read to its end is not used.
    bool valid = false;
    QString actionsKey;
    bool byDate = false;
    std::vector<std::pair<QString, quint64>> generations;
    std::vector<PieAction> actions;
    std::vector<PieLine> persons;
    std::vector<PieLine> categories;
};

PieActionsMemo& PieMemo()
{
    static PieActionsMemo memo;
    return memo;
}

// Fills the values in turn and stops at the first field that cannot be read. Values before it are
// already written then, so a caller has to drop the whole row on false.
bool ReadNumbers(db::Handle h, std::initializer_list<std::pair<int, double*>> fields)
{
    for (const auto& [field, value] : fields) {
        if (!db::GetNumberField(h, field, *value)) {
            return false;
        }
    }
    return true;
}

// Every counting line of a line table kept by action, with its ActionID,
// in the table's order (so by ActionID).
using ActionLine = std::pair<qint32, PieLine>;
std::vector<ActionLine> LinesByAction(db::Handle h, bool categories)
{
    std::vector<ActionLine> lines;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        double actionId = 0;
        double workEria = 0;
        double id = 0;
        double amount = 0;
        double quantity = 0;
        // Field 5, the quantity, is asked for in category lines alone. A row with an unreadable
        // field is left out and the walk goes on, whereas ActionLines stops at one.
        if (IsDeleted(h) || !ReadNumbers(h, {{0, &actionId}, {2, &workEria}, {3, &id}, {4, &amount}}) ||
            (categories && !db::GetNumberField(h, 5, quantity)) || !ChildRowCounts(qint32(workEria))) {
            continue;
        }
        lines.push_back({qint32(actionId), {qint32(id), amount, float(quantity)}});
    }
    return lines;
}

// Appends the lines of the action to out; how many.
std::size_t AppendLinesOf(const std::vector<ActionLine>& lines, qint32 actionId, std::vector<PieLine>& out)
{
    const auto less = [](const ActionLine& line, qint32 id) { return line.first < id; };
    std::size_t n = 0;
    // The binary search needs the lines sorted by ActionID. With IDs 3, 5, 5, 9, a call for 5
    // starts at the second line, copies two and stops at 9; a call for 4 lands on the same line,
    // finds no match and returns 0.
    for (auto it = std::lower_bound(lines.begin(), lines.end(), actionId, less);
         it != lines.end() && it->first == actionId; ++it, ++n) {
        out.push_back(it->second);
    }
    return n;
}

template <typename Line>
std::size_t AppendSearchedLines(db::Handle h, qint32 actionId, std::vector<PieLine>& out)
{
    const std::vector<Line> rows = ActionLines<Line>(h, actionId);
    for (const Line& row : rows) {
        if constexpr (std::is_same_v<Line, ActionCategoryRecord>) {
            out.push_back({row.CategoryID, row.Amount, row.Quantity});
        } else {
            out.push_back({row.PersonID, row.Amount, 0});
        }
    }
    return rows.size();
}

// The memo read anew from the open tables.
void ReadPieActions(PieActionsMemo& memo, db::Handle actions, bool byDate)
{
    const DataStoreState& ds = DataStore();
    memo = PieActionsMemo{};
    // Line tables kept by action are read once each; one in another order
    // is searched per action, as a look-up by ActionID finds the lines.
    const bool sortedLines = db::IsSortedBy(ds.ActionPersonsHandle, ActionLinesSortKeys) &&
                             db::IsSortedBy(ds.ActionCategoriesHandle, ActionLinesSortKeys);
    std::vector<ActionLine> personLines;
    std::vector<ActionLine> categoryLines;
    if (sortedLines) {
        personLines = LinesByAction(ds.ActionPersonsHandle, false);
        categoryLines = LinesByAction(ds.ActionCategoriesHandle, true);
    }
    const auto appendLines = [&](qint32 actionId, bool categories, std::vector<PieLine>& out) {
        if (sortedLines) {
            return AppendLinesOf(categories ? categoryLines : personLines, actionId, out);
        }
        return categories ? AppendSearchedLines<ActionCategoryRecord>(ds.ActionCategoriesHandle, actionId, out)
                          : AppendSearchedLines<ActionPersonRecord>(ds.ActionPersonsHandle, actionId, out);
    };
    for (bool on = db::MoveFirst(actions); on; on = db::MoveNext(actions)) {
        PieAction action;
        double actionId = 0;
        double currency = 0;
        // The ActionID first: most actions have no person line.
        if (IsDeleted(actions) || !db::GetNumberField(actions, kActionIdField, actionId)) {
            continue;
        }
        action.actionId = qint32(actionId);
        action.firstPerson = memo.persons.size();
        action.personCount = appendLines(action.actionId, false, memo.persons);
        if (action.personCount == 0) {
            continue;
        }
        if (!ReadNumbers(actions, {{kActionTimeField, &action.time},
                                   {kActionEndTimeField, &action.endTime},
                                   {kSpecialIdField, &action.special},
                                   {kAmountField, &action.amount},
                                   {kCurrencyField, &currency}})) {
            // Takes back the person lines just appended, as their action is dropped; its category
            // lines are not appended yet.
            memo.persons.resize(action.firstPerson);
            continue;
        }
        action.currency = qint32(currency);
        action.firstCategory = memo.categories.size();
        action.categoryCount = appendLines(action.actionId, true, memo.categories);
        memo.actions.push_back(action);
    }
    memo.actionsKey = db::TableKey(actions);
    memo.byDate = byDate;
    for (const db::Handle h : {actions, ds.ActionPersonsHandle, ds.ActionCategoriesHandle}) {
        const QString key = db::TableKey(h);
        memo.generations.emplace_back(key, db::TableGeneration(key));
    }
    memo.valid = true;
}

// The action's person lines, each its share of the category's lines, added
// once per occurrence from the period start on. False when a rate needed
// is missing.
bool AddActionToPersonGroups(const PersonScan& scan, const PieActionsMemo& memo, const PieAction& action,
                             double endDate)
{
    double share = 0;
    for (std::size_t i = 0; i < action.categoryCount; ++i) {
        const PieLine& line = memo.categories[action.firstCategory + i];
        if (line.id == scan.category || (*scan.inCategory)(line.id)) {
            share += double(line.quantity) * line.amount;
        }
    }
    if (share == 0) {
        return true;
    }
    AnalysisStateRecord& a = AnalysisState();
    const auto specialId = quint8(action.special);
    for (std::size_t i = 0; i < action.personCount; ++i) {
        const PieLine& line = memo.persons[action.firstPerson + i];
        if (line.amount == 0) {
            continue;
        }
        // With the groups full, a new person's lines are left out, while persons who already have
        // a group go on adding to theirs.
        const int g = PersonGroup(line.id);
        if (g == 0) {
            continue;
        }
        // For an action of 200 with 50 in the category and a person line of 80, the person's part
        // is 80 x 50 / 200 = 20. An action amount of 0 gives 0 instead of dividing by zero, and
        // its occurrences are still counted.
        const double value = action.amount == 0 ? 0 : line.amount * share / action.amount;
        // k = 0 skips the end test, as the caller has already compared the action's own date with
        // the period's end. Codes 0 and 1 stop at k = 1; larger ones run until the repeat's or the
        // period's end is passed.
        for (qint64 k = 0;; ++k) {
            const double date = Occurrence(action.time, specialId, k);
            if (k > 0 && (specialId <= 1 || date > endDate || date > scan.end)) {
                break;
            }
            if (date < scan.start) {
                continue;
            }
            double added = value;
            // An amount of 0, or one already in the display currency, needs no rate and so cannot
            // fail for a missing one.
            if (value != 0 && action.currency != scan.display) {
                if (!ConvertCurrencyAmount(date, value, action.currency, scan.display, scan.source, added)) {
                    // The groups keep what was added up to here, so on false they are incomplete.
                    return false;
                }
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

// A quarter of the total gives 0.25 x 2 x 3.14159 = 1.570795. The total must not be 0;
// SliceAtAngle tests that before calling.
float PieAngle(double sum, double total)
{
    return float(sum / total * 2 * double(kPieHalfTurn));
}

float PointAngle(int x, int y, int centerX, int centerY)
{
    // Straight above or below, the slope would divide by zero. The centre itself takes the upper
    // value, 4.712385.
    if (x == centerX) {
        return y > centerY ? 1.570795f : 4.712385f;
    }
    const double e = double(y - centerY) / double(x - centerX);
    const double turn = std::atan(e);
    // The arctangent covers only half a turn, so the side of the centre decides what is added. A
    // point 1 left and 1 below has slope -1, arctangent -0.785, and ends at 2.356.
    if (y > centerY) {
        return float(x < centerX ? turn + double(kPieHalfTurn) : turn);
    }
    // A point level with the centre on its right gets the full turn, 6.28318, and not 0. That
    // equals the end angle PieAngle gives for a sum equal to the total, so it still falls within a
    // full pie.
    return float(x > centerX ? turn + double(6.28318f) : turn + double(kPieHalfTurn));
}

int SliceAtAngle(float angle, const std::vector<PieItem>& slices, double total)
{
    if (total == 0) {
        return -1;
    }
    double sum = 0;
    // Slices of 30 and 20 in a total of 100 end at 1.885 and 3.142: an angle of 2.5 gives index 1,
    // and 4.0 lies past both and gives -1.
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
    // With a width of 60 and 12 columns, x = 44 gives (30 + 44 - 14) x 1 / 60 = 1, slot 1; with 24
    // columns the same press gives 2. At x = 0 the result rounds to 0, which is no slot.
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
    // Each sum of the category overwrites ok, so the result relies on the walk ending when the
    // callback returns false. The total then holds the sums before the failed one.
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
    // Each open is tried only after the one before succeeded. When one fails, the scan is left out
    // and the result is still true, with no groups.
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
        PieActionsMemo& memo = PieMemo();
        // The memo serves again only for the same actions table in the same order with its tables
        // unchanged. Category, period and currency are applied afterwards, so changing them does
        // not force a new reading.
        if (!memo.valid || memo.byDate != byDate || memo.actionsKey != db::TableKey(h) ||
            !db::TablesUnchanged(memo.generations)) {
            ReadPieActions(memo, h, byDate);
        } else {
            for (const auto& [key, generation] : memo.generations) {
                db::NoteKeptRead(key);
            }
        }
        for (const PieAction& action : memo.actions) {
            if (!ok) {
                break;
            }
            // In date order the later actions start after the period too, so the scan can end; in
            // another order one that fits may still follow.
            if (action.time > end) {
                if (byDate) {
                    break;
                }
                continue;
            }
            const bool single = action.special == 1;
            // A single action is judged by its own date. A repeat begun before the period still
            // counts when its end date reaches the start.
            const double endDate = single ? EmptyDate : action.endTime;
            if ((single ? action.time : endDate) < start) {
                continue;
            }
            ok = AddActionToPersonGroups(scan, memo, action, endDate);
        }
    }
    CloseCategoriesDatabase();
    CloseActionCategoriesDatabase();
    CloseActionPersonsDatabase();
    CloseActionsDatabase();
    return ok;
}

void ForgetPersonPieActions()
{
    PieMemo() = PieActionsMemo{};
}

std::vector<PieItem> PersonGroupSlices()
{
    const AnalysisStateRecord& a = AnalysisState();
    std::vector<PieItem> slices;
    // Group 1 becomes slice 0, so an index into the slices is one below the group's number.
    for (int g = 1; g <= a.PieGroupCount; ++g) {
        const auto i = std::size_t(g);
        slices.push_back({a.PieGroupIDs[i], a.PieGroupTotals[i], a.PieGroupCounts[i]});
    }
    return slices;
}
