/*
 * Keeps a list of rows and, when the list is sorted, places added rows by their text. A single row
 * is placed by a walk from the top, a batch by a sort and a merge, and both give the same order
 * because they share one comparison.
 */
#include "platform/ui/list_control.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// One count for all lists of the process; it is never reset, so a test compares the values before
// and after.
quint64 g_comparisons = 0;

// Whether a sorts before b: letter case ignored.
bool SortsBefore(const QString& a, const QString& b)
{
    ++g_comparisons;
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

quint64 ListControl::ComparisonsForTest()
{
    return g_comparisons;
}

int ListControl::addItem(const QString& text, qint32 itemData)
{
    int index = count();
    if (sorted_) {
        index = 0;
        // Stops at the first row that sorts strictly after the text, so equal texts stay in order
        // of addition: adding "B" to "a", "b", "c" gives index 2.
        while (index < count() && !SortsBefore(text, rows_.at(index).text)) {
            ++index;
        }
    }
    insertItem(index, text, itemData);
    return index;
}

void ListControl::addItems(QList<ListRow> rows)
{
    const qsizetype first = rows_.size();
    rows_.append(std::move(rows));
    if (!sorted_) {
        return;
    }
    // Both merges are stable: a row after the rows of an equal text already
    // there, as addItem places it.
    const auto before = [](const ListRow& a, const ListRow& b) { return SortsBefore(a.text, b.text); };
    // Taken after the append, which may move the rows and invalidate earlier iterators. The merge
    // needs the rows before this point to be in order already; setSorted itself rearranges
    // nothing.
    const auto middle = rows_.begin() + first;
    std::stable_sort(middle, rows_.end(), before);
    std::inplace_merge(rows_.begin(), middle, rows_.end(), before);
}

void ListControl::insertItem(int index, const QString& text, qint32 itemData)
{
    // An index out of range is clamped: in a list of 4, -1 becomes 0 and 9 becomes 4. The sorted
    // flag is not consulted here.
    index = qBound(0, index, count());
    rows_.insert(index, ListRow{text, itemData, false});
    newIndex_ = index;
}

void ListControl::removeItem(int index)
{
    if (valid(index)) {
        rows_.removeAt(index);
    }
}

void ListControl::clear()
{
    rows_.clear();
    newIndex_ = -1;
}

QString ListControl::text(int index) const
{
    return valid(index) ? rows_.at(index).text : QString();
}

qint32 ListControl::itemData(int index) const
{
    return valid(index) ? rows_.at(index).itemData : 0;
}

void ListControl::setItemData(int index, qint32 itemData)
{
    if (valid(index)) {
        rows_[index].itemData = itemData;
    }
}

bool ListControl::isSelected(int index) const
{
    return valid(index) && rows_.at(index).selected;
}

void ListControl::setSelected(int index, bool selected)
{
    if (valid(index)) {
        rows_[index].selected = selected;
    }
}

void ListControl::clearSelection()
{
    for (ListRow& row : rows_) {
        row.selected = false;
    }
}

}  // namespace platform
