#include "lists/visible_count.h"

#include "lists/draw_loop.h"
#include "lists/list_filters.h"
#include "lists/lists_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/tablestore.h"
#include "language/language_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr int kActionIdField = 0;
constexpr int kLineActionField = 0;
constexpr int kLineCategoryField = 3;

qint32 NumberAt(db::Handle h, int field)
{
    double value = 0;
    db::GetNumberField(h, field, value);
    return qint32(value);
}

// What a kept count was counted for.
struct CountKey {
    QString actions;
    QString lines;
    quint64 generation = 0;
    qint32 category = 0;
    bool children = false;
    std::vector<qint32> categories;
    bool operator==(const CountKey&) const = default;
};

struct KeptCount {
    CountKey key;
    qint64 visible = 0;
};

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

CountKey KeyOfActionsList()
{
    const ListsStateRecord& st = ListsState();
    const DataStoreState& ds = DataStore();
    CountKey key;
    key.actions = TablePath(ds.TableFileNames[TransactionTableNumber(TableNumber::Actions, 0)]);
    key.lines = TablePath(ds.TableFileNames[TransactionTableNumber(TableNumber::ActionCategories, 0)]);
    key.generation = db::ContentGeneration();
    key.category = ListFilterValues().CategoryFilter;
    key.children = st.CategoryFilterHasChildren;
    key.categories.assign(st.FilterCategories.begin(), st.FilterCategories.end());
    std::sort(key.categories.begin(), key.categories.end());
    return key;
}

// The lines are in order of their action when the table's first key is
// the ActionID; then one pass over them finds every action a category
// filter shows, the same ones the filter finds line by line.
bool LinesInActionOrder(db::Handle lines)
{
    const QString first = db::SortKeys(lines).section(QLatin1Char(','), 0, 0).trimmed();
    return first == QLatin1String("0") || first.compare(QLatin1String("ActionID"), Qt::CaseInsensitive) == 0;
}

std::optional<QSet<qint32>> ActionsInFilterCategories()
{
    const ListsStateRecord& st = ListsState();
    const qint32 category = ListFilterValues().CategoryFilter;
    const db::Handle lines = DataStore().ActionCategoriesHandle;
    if (lines == 0 || !LinesInActionOrder(lines)) {
        return std::nullopt;
    }
    QSet<qint32> shown;
    for (bool on = db::MoveFirst(lines); on; on = db::MoveNext(lines)) {
        const qint32 line = NumberAt(lines, kLineCategoryField);
        if (line == category || (st.CategoryFilterHasChildren && st.FilterCategories.contains(line))) {
            shown.insert(NumberAt(lines, kLineActionField));
        }
    }
    return shown;
}

qint64 CountActions()
{
    const db::Handle h = CursorTable()[0];
    const bool every = ListFilterValues().CategoryFilter == 0;
    std::optional<QSet<qint32>> shown;
    if (!every) {
        shown = ActionsInFilterCategories();
        if (!shown) {
            return -1;
        }
    }
    qint64 visible = 0;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            continue;
        }
        ++ListsState().RecordsVisited;
        if (every || shown->contains(NumberAt(h, kActionIdField))) {
            ++visible;
        }
    }
    return visible;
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
    const CountKey key = KeyOfActionsList();
    if (Kept() && Kept()->key == key) {
        return Kept()->visible;
    }
    qint64 visible = CountActions();
    if (visible < 0) {
        visible = CountByFilters();
    }
    Kept() = KeptCount{key, visible};
    return visible;
}

void ForgetVisibleCounts()
{
    Kept().reset();
}
