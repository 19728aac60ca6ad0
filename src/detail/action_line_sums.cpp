#include "detail/action_line_sums.h"

#include "detail/detail_child_lines.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "money/linked_amounts.h"
#include "money/money_seams.h"
#include "money/payment_schedule.h"
#include "platform/tablestore/content_generation.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>

namespace db = AFCoreDatabase;

namespace {

constexpr int kOwnerColumn = 0;
constexpr int kWorkEriaColumn = 2;
constexpr int kItemColumn = 3;
constexpr int kAmountColumn = 4;
constexpr int kQuantityColumn = 5;
constexpr int kFatherColumn = 3;  // CategoryFatherID of Categories

// MSum columns.
constexpr int kSumDate = 0;
constexpr int kSumId = 1;
constexpr int kSumId2 = 2;
constexpr int kSumTotal = 3;
constexpr int kSumCount = 4;

// The last day a date serial can name; a spread never walks past it.
constexpr double kLastDate = 2958465;

double FirstOfMonth(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return DateSerial(y, m, 1);
}

double Number(db::Handle h, int column)
{
    double value = 0;
    db::GetNumberField(h, column, value);
    return value;
}

[[noreturn]] void ReportUnwritableSum()
{
    ErrorReport(QStringLiteral("ChangeActionChild"), 100, QStringLiteral("Could not write statistics"),
                ReportRequest());
    // Severity 100 ends the program; nothing may follow a lost sum.
    std::abort();
}

// Each category's father as a search by ID finds it (the first record of
// the ID in table order), for one table at one generation.
struct CategoryFathers {
    int scopes = 0;
    QString table;
    quint64 generation = 0;
    bool known = false;
    std::unordered_map<qint32, qint32> fathers;
};

CategoryFathers& Fathers()
{
    static CategoryFathers f;
    return f;
}

// The map brought to the table's generation through its record changes:
// a category added under an ID the map lacks joins it, a change that keeps
// a category's father costs nothing. False for any other change, or
// changes the table does not tell one by one: the map is read again.
bool FollowFathers(db::Handle categories, CategoryFathers& f, quint64 generation)
{
    std::vector<db::RecordChange> changes;
    if (!db::RecordChangesSince(f.table, f.generation, changes)) {
        return false;
    }
    for (const db::RecordChange& change : changes) {
        double id = 0;
        if (!change.after || !db::GoToRecordID(categories, qint32(change.recordId)) ||
            !db::GetNumberField(categories, 0, id) || id != double(qint32(id))) {
            return false;
        }
        const qint32 father = qint32(Number(categories, kFatherColumn));
        const auto [at, added] = f.fathers.emplace(qint32(id), father);
        if (added == change.before || (!added && at->second != father)) {
            return false;
        }
    }
    f.generation = generation;
    return true;
}

// The map of the open table, read again when it is another table or has
// changed since in a way its record changes do not tell.
const std::unordered_map<qint32, qint32>& FathersOf(db::Handle categories)
{
    CategoryFathers& f = Fathers();
    const QString table = db::TableKey(categories);
    const quint64 generation = db::TableGeneration(table);
    const bool followed = f.known && f.table == table && f.generation != generation &&
                          FollowFathers(categories, f, generation);
    if (!followed && (!f.known || f.table != table || f.generation != generation)) {
        f.fathers.clear();
        for (bool on = db::MoveFirst(categories); on; on = db::MoveNext(categories)) {
            double id = 0;
            if (db::GetNumberField(categories, 0, id) && id == double(qint32(id))) {
                f.fathers.emplace(qint32(id), qint32(Number(categories, kFatherColumn)));
            }
        }
        f.table = table;
        f.generation = generation;
        f.known = true;
    } else {
        db::NoteKeptRead(table);
    }
    return f.fathers;
}

}  // namespace

CategoryFathersScope::CategoryFathersScope()
{
    ++Fathers().scopes;
}

CategoryFathersScope::~CategoryFathersScope()
{
    CategoryFathers& f = Fathers();
    if (--f.scopes == 0) {
        f = CategoryFathers{};
    }
}

std::vector<qint32> CategoryChain(qint32 item, int kind, qint32 bound)
{
    std::vector<qint32> chain{item};
    const db::Handle categories = DataStore().CategoriesHandle;
    if (kind != ChildTableKind::CategoryLines || categories == 0) {
        return chain;
    }
    const std::unordered_map<qint32, qint32>* fathers = Fathers().scopes > 0 ? &FathersOf(categories) : nullptr;
    qint32 current = item;
    for (qint32 taken = 0; taken < bound; ++taken) {
        qint32 father = 0;
        if (fathers != nullptr) {
            const auto found = fathers->find(current);
            if (found == fathers->end()) {
                break;
            }
            father = found->second;
        } else {
            if (!db::FindFirst(categories, 0, current)) {
                break;
            }
            father = qint32(Number(categories, kFatherColumn));
        }
        // A loop in the tree ends the climb where it comes round, so no
        // category of it is counted twice.
        if (father == 0 || std::find(chain.begin(), chain.end(), father) != chain.end()) {
            break;
        }
        chain.push_back(father);
        current = father;
    }
    return chain;
}

namespace {

// What one walk adds to a month record, summed before it is written: a
// weekly order reaches each month four or five times, and every write costs
// a look-up and a text conversion of the total.
struct PendingSum {
    double amount = 0;
    qint32 count = 0;
};
using PendingSums = std::map<std::pair<double, qint32>, PendingSum>;  // (month, category)

// Stands on the first record from position low on (in the table's month and
// category order) of a later month or of the category or a later one, and
// says whether it is the category's record of the month. Found by halves: a
// month of an import that makes thousands of categories holds thousands of
// records, too many to walk for each.
bool SeekMonthRecord(db::Handle sums, qint32 low, double month, qint32 id)
{
    qint32 high = db::RecordCount(sums);
    while (low < high) {
        const qint32 middle = low + (high - low) / 2;
        if (!db::GoToRecordIndex(sums, middle)) {
            return false;
        }
        const double date = Number(sums, kSumDate);
        if (date > month || qint32(Number(sums, kSumId)) >= id) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return db::GoToRecordIndex(sums, low) && Number(sums, kSumDate) == month && qint32(Number(sums, kSumId)) == id;
}

// Adds amount and count to the month record of id, making it when missing.
// With afterCurrent the current record is one of the same month with a lower
// category (the last one written stays current), so the search starts past
// it rather than at the month's first record.
void AddToMonth(db::Handle sums, double month, qint32 id, double amount, qint32 count, qint32 currency,
                bool afterCurrent)
{
    bool found = false;
    if (afterCurrent) {
        found = SeekMonthRecord(sums, db::CurrentRecordIndex(sums) + 1, month, id);
    } else if (db::FindFirst(sums, kSumDate, month) || !db::IsEOF(sums)) {
        found = SeekMonthRecord(sums, db::CurrentRecordIndex(sums), month, id);
    }
    QString total;
    qint32 actions = 0;
    bool ok = false;
    if (found) {
        total = db::GetField(sums, kSumTotal).toString();
        actions = qint32(Number(sums, kSumCount));
        ok = db::EditRecord(sums);
    } else {
        ok = db::AddNew(sums) && db::SetField(sums, kSumDate, month) && db::SetField(sums, kSumId, id) &&
             db::SetField(sums, kSumId2, qint32(0));
    }
    AddAmountToFunction(total, amount, currency);
    ok = ok && db::SetField(sums, kSumTotal, total) && db::SetField(sums, kSumCount, actions + count) &&
         db::UpdateRecord(sums);
    if (!ok) {
        db::CancelUpdate(sums);
        ReportUnwritableSum();
    }
}

}  // namespace

std::vector<LineSpreadMonth> SpreadActionMonths(const ActionRecord& action)
{
    std::vector<LineSpreadMonth> out;
    const quint8 special = action.SpecialID;
    const bool byCounter = special <= InstalmentsFromFirstPaymentDate;
    const double first = special == InstalmentsFromFirstPaymentDate ? action.StatStartDate : action.ActionTime;
    double share = 1;
    if (special == InstalmentsFromFirstPaymentDate) {
        share = action.StatMonthCount < 1 ? 0 : 1.0 / action.StatMonthCount;
    }
    int y = 0, m = 0, d = 0;
    DateParts(first, y, m, d);
    const double stepDays = special == EveryWeek ? 7 : (special == EveryTwoWeeks ? 14 : 0);
    const int stepMonths = byCounter ? 1 : (stepDays > 0 ? 0 : special - 1);
    for (qint64 k = 0;; ++k) {
        const double date = stepDays > 0 ? first + double(k) * stepDays : DateSerial(y, m + k * stepMonths, d);
        if (k > 0) {
            if (byCounter ? k >= action.StatMonthCount : date > action.ActionEndTime) {
                break;
            }
        }
        if (date > kLastDate) {
            break;
        }
        out.push_back({FirstOfMonth(date), share});
    }
    return out;
}

void ChangeActionChild(const ActionRecord& action, qint32 owner, int kind, int mode, db::Handle lines,
                       db::Handle sums, bool forced)
{
    const qint32 bound = kind == ChildTableKind::CategoryLines && DataStore().CategoriesHandle != 0
                             ? db::RecordCount(DataStore().CategoriesHandle)
                             : 0;
    const qint32 finalId = action.ActionID;
    const bool sumsLeftAlone = !forced && Settings().SecondSetActive[0];
    if (lines == 0) {
        return;
    }
    // The walk and the month look-up need both tables in key order, which
    // an opening leaves unset on a table that was empty then.
    if (!db::IsSortedBy(lines, ActionLinesSortKeys)) {
        db::SortTable(lines, ActionLinesSortKeys);
    }
    if (sums != 0 && !db::IsSortedBy(sums, MSumSortKeys)) {
        db::SortTable(sums, MSumSortKeys);
    }
    if (!db::FindFirst(lines, kOwnerColumn, owner)) {
        return;
    }
    std::vector<LineSpreadMonth> spread;
    bool spreadKnown = false;
    PendingSums pending;
    while (!db::IsEOF(lines)) {
        double ownerValue = 0;
        if (!db::GetNumberField(lines, kOwnerColumn, ownerValue)) {
            db::MoveNext(lines);
            continue;
        }
        if (qint32(ownerValue) != owner) {
            break;
        }
        const int state =
            mode == ChildChangeMode::Deleted ? WorkEria::Hidden : ((qint32(Number(lines, kWorkEriaColumn)) % 4) + 4) % 4;
        const bool committed = state == WorkEria::Committed || state == 3;
        const bool noContribution =
            ((mode == ChildChangeMode::Added || mode == ChildChangeMode::EditedSameTiming) && committed) ||
            (mode == ChildChangeMode::TimingTakeOut && state == WorkEria::WorkCopy);
        qint32 item = 0;
        double amount = 0;
        qint32 count = 0;
        if (!noContribution) {
            item = qint32(Number(lines, kItemColumn));
            amount = Number(lines, kAmountColumn);
            if (kind == ChildTableKind::CategoryLines) {
                amount *= Number(lines, kQuantityColumn);
            }
            count = 1;
        }
        if (state == WorkEria::WorkCopy) {
            if (mode == ChildChangeMode::TimingTakeOut) {
                db::MoveNext(lines);
            } else {
                const qint32 position = db::CurrentRecordIndex(lines);
                const bool moves = owner != finalId;
                const bool ok = db::EditRecord(lines) &&
                                (!moves || db::SetField(lines, kOwnerColumn, finalId)) &&
                                db::SetField(lines, kWorkEriaColumn, WorkEria::Committed) && db::UpdateRecord(lines);
                if (!ok) {
                    db::CancelUpdate(lines);
                }
                if (ok && moves) {
                    // The committed line moved away; its place holds the
                    // next line of the owner.
                    if (!db::GoToRecordIndex(lines, position)) {
                        break;
                    }
                } else {
                    db::MoveNext(lines);
                }
            }
        } else if (state == WorkEria::Hidden) {
            amount = -amount;
            count = -count;
            db::DeleteRecord(lines);
        } else {
            if (mode == ChildChangeMode::TimingTakeOut) {
                amount = -amount;
                count = -count;
            }
            db::MoveNext(lines);
        }
        if (sumsLeftAlone || amount == 0 || sums == 0 || item == 0) {
            continue;
        }
        if (!spreadKnown) {
            spread = SpreadActionMonths(action);
            spreadKnown = true;
        }
        const std::vector<qint32> chain = CategoryChain(item, kind, bound);
        for (const LineSpreadMonth& s : spread) {
            for (const qint32 id : chain) {
                PendingSum& p = pending[{s.month, id}];
                p.amount += amount * s.share;
                p.count += count;
            }
        }
    }
    // In key order, so each category of a month is found past the last one.
    double lastMonth = -1;
    for (const auto& [key, p] : pending) {
        AddToMonth(sums, key.first, key.second, p.amount, p.count, action.CurrencyID, key.first == lastMonth);
        lastMonth = key.first;
    }
}

void InstallActionLineSums()
{
    MoneySeams& money = MoneyServices();
    money.OpenChildTable = [](int kind, db::Handle& handle) { return OpenChildTable(kind, handle); };
    money.ChangeActionChild = [](const ActionRecord& action, int kind, int mode, db::Handle lines,
                                 db::Handle sums, bool forced) {
        ChangeActionChild(action, action.ActionID, kind, mode, lines, sums, forced);
    };
}
