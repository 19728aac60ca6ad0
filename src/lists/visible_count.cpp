#include "lists/visible_count.h"

#include "lists/draw_loop.h"
#include "lists/list_filters.h"
#include "lists/lists_state.h"

#include "datastore/datastore_state.h"
#include "datastore/kept_values.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/number_columns.h"
#include "platform/tablestore/tablestore.h"
#include "language/language_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr int kActionIdField = 0;
constexpr int kActionTimeField = 1;
constexpr int kLineActionField = 0;
constexpr int kLineCategoryField = 3;

qint32 NumberAt(db::Handle h, int field)
{
    double value = 0;
    db::GetNumberField(h, field, value);
    return qint32(value);
}

// The Actions table as the count needs it, in its order (ActionTime
// first): each action's identifier and whether it is marked deleted. Kept
// while the table's record changes can be followed (the store's change
// log): a change re-reads only the actions of the times it touched.
struct ActionEntry {
    double time = 0;
    qint32 id = 0;
    bool live = false;
};

// The actions a filter's lines name. Counting asks it once per action, so
// it is one bit per identifier from the least to the greatest while they lie
// close enough together (as the program hands them out), else a sorted list.
class IdSet {
public:
    // From identifiers in any order, repeats allowed.
    void Assign(std::vector<qint32> ids)
    {
        bits_.clear();
        if (!std::is_sorted(ids.begin(), ids.end())) {
            std::sort(ids.begin(), ids.end());
        }
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        sorted_ = std::move(ids);
        if (sorted_.empty()) {
            return;
        }
        const qint64 span = qint64(sorted_.back()) - sorted_.front() + 1;
        if (span > std::max<qint64>(qint64(sorted_.size()) * 64, kLeastBits)) {
            return;
        }
        base_ = sorted_.front();
        bits_.assign(std::size_t((span + 63) / 64), 0);
        for (const qint32 id : sorted_) {
            const qint64 at = qint64(id) - base_;
            bits_[std::size_t(at >> 6)] |= quint64(1) << (at & 63);
        }
        sorted_.clear();
    }
    bool Contains(qint32 id) const
    {
        if (bits_.empty()) {
            return std::binary_search(sorted_.begin(), sorted_.end(), id);
        }
        const qint64 at = qint64(id) - base_;
        return at >= 0 && at < qint64(bits_.size()) * 64 && ((bits_[std::size_t(at >> 6)] >> (at & 63)) & 1) != 0;
    }
    void Insert(qint32 id)
    {
        if (Contains(id)) {
            return;
        }
        std::vector<qint32> ids = Ids();
        ids.push_back(id);
        Assign(std::move(ids));
    }
    void Erase(qint32 id)
    {
        if (!bits_.empty()) {
            const qint64 at = qint64(id) - base_;
            if (at >= 0 && at < qint64(bits_.size()) * 64) {
                bits_[std::size_t(at >> 6)] &= ~(quint64(1) << (at & 63));
            }
            return;
        }
        const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id);
        if (it != sorted_.end() && *it == id) {
            sorted_.erase(it);
        }
    }

private:
    static constexpr qint64 kLeastBits = qint64(1) << 20;

    std::vector<qint32> Ids() const
    {
        if (bits_.empty()) {
            return sorted_;
        }
        std::vector<qint32> ids;
        for (std::size_t w = 0; w < bits_.size(); ++w) {
            for (quint64 word = bits_[w]; word != 0; word &= word - 1) {
                ids.push_back(qint32(base_ + qint64(w) * 64 + __builtin_ctzll(word)));
            }
        }
        return ids;
    }

    std::vector<quint64> bits_;
    qint64 base_ = 0;
    std::vector<qint32> sorted_;
};

// What a kept count was counted for, and what it follows.
struct KeptCount {
    QString actions;
    QString lines;
    quint64 actionsGeneration = 0;
    quint64 linesGeneration = 0;
    qint32 category = 0;
    bool children = false;
    std::vector<qint32> categories;
    std::vector<ActionEntry> entries;  // sorted by time
    // The actions a line of a filter category names (every action shows
    // without a category filter).
    IdSet shown;
    qint64 visible = 0;
    // False for a count taken from the file: entries and shown are not
    // read, and a change to the tables reads them.
    bool entriesRead = true;
};

KeptValuesFile& CountsFile()
{
    static KeptValuesFile file(QStringLiteral("Counts.kept"), 64);
    return file;
}

// What a count is filed under: the filter and the tables' file names.
QByteArray FiledCountKey(const KeptCount& k)
{
    return KeptBytes(QFileInfo(k.actions).fileName(), QFileInfo(k.lines).fileName(), k.category, k.children,
                     QList<qint32>(k.categories.begin(), k.categories.end()));
}

// The count filed for the filter while its tables are as they were.
std::optional<KeptCount> TakeFiledCount(const KeptCount& key)
{
    QByteArray value;
    std::vector<std::pair<QString, quint64>> tables;
    if (!CountsFile().Take(FiledCountKey(key), value, tables)) {
        return std::nullopt;
    }
    KeptCount filed = key;
    if (!ReadKeptBytes(value, filed.visible)) {
        return std::nullopt;
    }
    filed.entriesRead = false;
    return filed;
}

void FileCount(const KeptCount& k, const std::vector<std::pair<QString, quint64>>& tables)
{
    CountsFile().Put(FiledCountKey(k), KeptBytes(k.visible), tables);
}

std::optional<KeptCount>& Kept()
{
    static std::optional<KeptCount> kept;
    return kept;
}

// The Actions list filtered on categories alone can be counted from the
// lines: a record shows when it is not deleted and one of its lines names a
// filter category.
bool CountableFromLines()
{
    const ListFilters& f = ListFilterValues();
    return Shell().CurrentScreenType == ScreenType::Actions && f.ActionsTextFilterKind == 0 &&
           ListsState().FirstCursor == 0 && ListsState().CursorCount == 1 && CursorTable()[0] != 0;
}

// The lines are in order of their action when the table's first key is
// the ActionID; then one pass over them finds every action a category
// filter shows, the same ones the filter finds line by line.
bool LinesInActionOrder(db::Handle lines)
{
    const QString first = db::SortKeys(lines).section(QLatin1Char(','), 0, 0).trimmed();
    return first == QLatin1String("0") || first.compare(QLatin1String("ActionID"), Qt::CaseInsensitive) == 0;
}

bool ActionsInTimeOrder(db::Handle actions)
{
    const QString first = db::SortKeys(actions).section(QLatin1Char(','), 0, 0).trimmed();
    return first == QLatin1String("1") || first.compare(QLatin1String("ActionTime"), Qt::CaseInsensitive) == 0;
}

bool LineInFilter(qint32 lineCategory)
{
    return lineCategory == ListFilterValues().CategoryFilter ||
           (ListsState().CategoryFilterHasChildren && ListsState().FilterCategories.contains(lineCategory));
}

bool Shows(const KeptCount& k, qint32 id)
{
    return k.category == 0 || k.shown.Contains(id);
}

// The actions dated `time` as the table holds them now, appended.
void ReadActionsAt(db::Handle h, double time, std::vector<ActionEntry>& out)
{
    db::FindFirst(h, kActionTimeField, time);
    for (; !db::IsEOF(h) && db::CurrentRecordIndex(h) >= 0; db::MoveNext(h)) {
        double t = 0;
        db::GetNumberField(h, kActionTimeField, t);
        if (t != time) {
            break;
        }
        const bool live = (db::RecordAttributes(h) & db::AttrDeleted) == 0;
        ListsState().RecordsVisited += live ? 1 : 0;
        out.push_back({t, NumberAt(h, kActionIdField), live});
    }
}

// Every action, in the table's order; false when an action's time is not a
// number (no order to follow changes by). Read column-wise in one call: a
// call per field is most of a walk over every action.
bool ReadAllActions(db::Handle h, std::vector<ActionEntry>& out)
{
    out.clear();
    std::vector<double> values;
    std::vector<quint8> attributes;
    if (!db::ReadNumberColumns(h, 0, -1, {kActionTimeField, kActionIdField}, values, &attributes)) {
        return false;
    }
    out.resize(attributes.size());
    qint64 live = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = values[2 * i];
        if (std::isnan(t)) {
            return false;
        }
        out[i] = {t, qint32(values[2 * i + 1]), (attributes[i] & db::AttrDeleted) == 0};
        live += out[i].live ? 1 : 0;
    }
    ListsState().RecordsVisited += live;
    return true;
}

// Whether a line of the action names a filter category.
bool ActionInFilter(db::Handle lines, qint32 id)
{
    if (!db::FindFirst(lines, kLineActionField, id)) {
        return false;
    }
    for (; !db::IsEOF(lines) && NumberAt(lines, kLineActionField) == id; db::MoveNext(lines)) {
        if (LineInFilter(NumberAt(lines, kLineCategoryField))) {
            return true;
        }
    }
    return false;
}

void ReadShown(db::Handle lines, IdSet& shown)
{
    std::vector<double> values;
    db::ReadNumberColumns(lines, 0, -1, {kLineCategoryField, kLineActionField}, values);
    std::vector<qint32> ids;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        if (LineInFilter(qint32(values[i]))) {
            ids.push_back(qint32(values[i + 1]));
        }
    }
    shown.Assign(std::move(ids));
}

qint64 CountShown(const KeptCount& k, std::vector<ActionEntry>::const_iterator from,
                  std::vector<ActionEntry>::const_iterator to)
{
    qint64 n = 0;
    for (auto it = from; it != to; ++it) {
        n += it->live && Shows(k, it->id) ? 1 : 0;
    }
    return n;
}

// The filter's lines followed since they were read: each action a changed
// line names is looked up again. False when the changes are not known.
bool FollowLines(db::Handle lines, KeptCount& k)
{
    std::set<double> touched;
    if (!db::ChangedKeysSince(k.lines, k.linesGeneration, touched)) {
        return false;
    }
    for (const double key : touched) {
        const auto id = qint32(key);
        const bool was = k.shown.Contains(id);
        const bool is = ActionInFilter(lines, id);
        if (was == is) {
            continue;
        }
        const qint64 live = std::count_if(k.entries.begin(), k.entries.end(),
                                          [id](const ActionEntry& e) { return e.live && e.id == id; });
        if (is) {
            k.shown.Insert(id);
            k.visible += live;
        } else {
            k.shown.Erase(id);
            k.visible -= live;
        }
    }
    return true;
}

// The actions followed since they were read: the actions of each time a
// change touched are read again. False when the changes are not known.
bool FollowActions(db::Handle h, KeptCount& k)
{
    std::set<double> touched;
    if (!db::ChangedKeysSince(k.actions, k.actionsGeneration, touched)) {
        return false;
    }
    const auto byTime = [](const ActionEntry& e, double t) { return e.time < t; };
    const auto timeBefore = [](double t, const ActionEntry& e) { return t < e.time; };
    for (const double time : touched) {
        const auto from = std::lower_bound(k.entries.begin(), k.entries.end(), time, byTime);
        const auto to = std::upper_bound(from, k.entries.end(), time, timeBefore);
        k.visible -= CountShown(k, from, to);
        std::vector<ActionEntry> now;
        ReadActionsAt(h, time, now);
        k.visible += CountShown(k, now.cbegin(), now.cend());
        const auto at = k.entries.erase(from, to);
        k.entries.insert(at, now.begin(), now.end());
    }
    return true;
}

// The count of the Actions list under its category filter (or none):
// followed from the kept one through the tables' changes where it can,
// else read from the tables. -1 when the lines give no order to count by.
qint64 CountActions()
{
    const db::Handle h = CursorTable()[0];
    const db::Handle lines = DataStore().ActionCategoriesHandle;
    const ListsStateRecord& st = ListsState();
    const qint32 category = ListFilterValues().CategoryFilter;
    if (category != 0 && (lines == 0 || !LinesInActionOrder(lines))) {
        return -1;
    }
    const DataStoreState& ds = DataStore();
    KeptCount key;
    key.actions = db::TableKey(h);
    key.lines = TablePath(ds.TableFileNames[TransactionTableNumber(TableNumber::ActionCategories, 0)]);
    key.category = category;
    key.children = st.CategoryFilterHasChildren;
    key.categories.assign(st.FilterCategories.begin(), st.FilterCategories.end());
    std::sort(key.categories.begin(), key.categories.end());
    if (lines != 0) {
        key.lines = db::TableKey(lines);
    }
    const quint64 actionsGeneration = db::TableGeneration(key.actions);
    const quint64 linesGeneration = db::TableGeneration(key.lines);

    std::optional<KeptCount>& kept = Kept();
    // The tables a count under this filter depends on, as they are now.
    std::vector<std::pair<QString, quint64>> read{{key.actions, actionsGeneration}};
    if (category != 0) {
        read.emplace_back(key.lines, linesGeneration);
    }
    if (!kept) {
        // Filed by an earlier start while the tables were as they are.
        std::optional<KeptCount> filed = TakeFiledCount(key);
        if (filed) {
            kept = std::move(filed);
            kept->actionsGeneration = actionsGeneration;
            kept->linesGeneration = linesGeneration;
            return kept->visible;
        }
    }
    const bool sameTables = kept && kept->actions == key.actions && kept->lines == key.lines;
    const bool sameFilter = sameTables && kept->category == key.category && kept->children == key.children &&
                            kept->categories == key.categories;
    if (sameFilter && !kept->entriesRead && kept->actionsGeneration == actionsGeneration &&
        (category == 0 || kept->linesGeneration == linesGeneration)) {
        return kept->visible;
    }
    // Nothing to count again: the file is as it was written then.
    const bool unchanged = sameFilter && kept->entriesRead && kept->actionsGeneration == actionsGeneration &&
                           kept->linesGeneration == linesGeneration;
    bool entriesTrue = sameTables && kept->entriesRead && ActionsInTimeOrder(h);
    bool shownTrue = sameFilter;
    // The lines first, counted against the actions as they were; then the
    // actions, counted against the lines as they are.
    shownTrue = shownTrue && kept->entriesRead;
    if (shownTrue && category != 0 && kept->linesGeneration != linesGeneration) {
        shownTrue = FollowLines(lines, *kept);
    }
    if (entriesTrue && kept->actionsGeneration != actionsGeneration) {
        entriesTrue = FollowActions(h, *kept);
    }
    if (!entriesTrue || !shownTrue) {
        KeptCount fresh = std::move(key);
        if (entriesTrue) {
            fresh.entries = std::move(kept->entries);
        } else if (!ActionsInTimeOrder(h) || !ReadAllActions(h, fresh.entries)) {
            kept.reset();
            return -1;
        }
        if (category != 0) {
            ReadShown(lines, fresh.shown);
        }
        fresh.visible = CountShown(fresh, fresh.entries.cbegin(), fresh.entries.cend());
        kept = std::move(fresh);
    }
    kept->actionsGeneration = actionsGeneration;
    kept->linesGeneration = linesGeneration;
    if (!unchanged) {
        FileCount(*kept, read);
    }
    return kept->visible;
}

// Record by record, as the filters see each one.
qint64 CountByFilters()
{
    const bool every = FilterTakesEveryRecord();
    qint64 visible = 0;
    for (int c = ListsState().FirstCursor; c < ListsState().FirstCursor + ListsState().CursorCount; ++c) {
        const db::Handle h = CursorTable()[std::size_t(c)];
        for (db::MoveFirst(h); h != 0 && !db::IsEOF(h); db::MoveNext(h)) {
            if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
                continue;
            }
            ++ListsState().RecordsVisited;
            if (every || (ReadListRecord(quint8(c)) && RecordPassesFieldFilters(quint8(c)))) {
                ++visible;
            }
        }
    }
    return visible;
}

}  // namespace

qint64 CountVisibleRecords()
{
    if (!CountableFromLines()) {
        return CountByFilters();
    }
    const qint64 visible = CountActions();
    return visible >= 0 ? visible : CountByFilters();
}

void ForgetVisibleCounts()
{
    Kept().reset();
    CountsFile().Forget();
}
