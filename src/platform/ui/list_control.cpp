#include "platform/ui/list_control.h"

#include "platform/ui/text_order.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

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

void ShowInListWidget(const ListControl& list, QListWidget& widget)
{
    const QSignalBlocker blocker(widget);
    widget.clear();
    for (const ListRow& row : list.rows()) {
        auto* item = new QListWidgetItem(TextForDrawing(row.text, widget.layoutDirection() == Qt::RightToLeft), &widget);
        item->setData(ItemDataRole, row.itemData);
        item->setSelected(row.selected);
    }
}

void TakeSelectionFromListWidget(const QListWidget& widget, ListControl& list)
{
    for (int i = 0; i < list.count() && i < widget.count(); ++i) {
        list.setSelected(i, widget.item(i)->isSelected());
    }
}

void ShowInComboBox(const ListControl& list, QComboBox& combo)
{
    const QSignalBlocker blocker(combo);
    combo.clear();
    int current = -1;
    for (int i = 0; i < list.count(); ++i) {
        combo.addItem(TextForDrawing(list.text(i), combo.layoutDirection() == Qt::RightToLeft), list.itemData(i));
        if (current < 0 && list.isSelected(i)) {
            current = i;
        }
    }
    combo.setCurrentIndex(current);
}

void TakeSelectionFromComboBox(const QComboBox& combo, ListControl& list)
{
    list.clearSelection();
    list.setSelected(combo.currentIndex(), true);
}

}  // namespace platform
