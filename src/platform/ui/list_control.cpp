#include "platform/ui/list_control.h"

namespace platform {

int ListControl::addItem(const QString& text, qint32 itemData)
{
    int index = count();
    if (sorted_) {
        index = 0;
        while (index < count() &&
               rows_.at(index).text.compare(text, Qt::CaseInsensitive) <= 0) {
            ++index;
        }
    }
    insertItem(index, text, itemData);
    return index;
}

void ListControl::insertItem(int index, const QString& text, qint32 itemData)
{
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
