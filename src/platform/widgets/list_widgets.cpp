/*
 * Copies list rows into Qt widgets and selections back, matching them by position, so the rows
 * must keep their order between the two calls.
 */
#include "platform/widgets/list_widgets.h"

#include "platform/ui/text_order.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace platform {

void ShowInListWidget(const ListControl& list, QListWidget& widget)
{
    // Filling the widget must not signal selection changes as if the user had made them.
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
    // Stops at the shorter of the two; rows beyond the widget's items keep their flags.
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
    // Qt makes the first item added to an empty combo box current, so -1 must be set explicitly
    // when no row is selected.
    combo.setCurrentIndex(current);
}

void TakeSelectionFromComboBox(const QComboBox& combo, ListControl& list)
{
    list.clearSelection();
    list.setSelected(combo.currentIndex(), true);
}

}  // namespace platform
