/*
 * Checks that a list control's entries, item data and selection reach Qt's list and combo boxes
 * and that the user's choice comes back. Each transfer is an explicit call in one direction: a
 * change in the widget stays unknown to the list until the selection is taken back. The second
 * test covers how stored texts are reordered for display.
 */
#include "platform/widgets/list_widgets.h"
#include "platform/ui/text_order.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

using platform::ListControl;

namespace {

TEST(ListControl, ShownInQtWidgetsAndTheSelectionTakenBack)
{
    ListControl list;
    list.addItem(QStringLiteral("one"), 1);
    list.addItem(QStringLiteral("two"), -2);
    list.addItem(QStringLiteral("three"), 3);
    list.setSelected(1, true);

    QListWidget widget;
    widget.setSelectionMode(QAbstractItemView::MultiSelection);
    // An entry from before must go: the count of 3 below shows that filling replaces the content.
    widget.addItem(QStringLiteral("stale"));
    platform::ShowInListWidget(list, widget);
    ASSERT_EQ(widget.count(), 3);
    EXPECT_EQ(widget.item(1)->text(), QStringLiteral("two"));
    EXPECT_EQ(widget.item(1)->data(platform::ItemDataRole).toInt(), -2);
    EXPECT_TRUE(widget.item(1)->isSelected());
    EXPECT_FALSE(widget.item(0)->isSelected());

    widget.item(1)->setSelected(false);
    widget.item(2)->setSelected(true);
    platform::TakeSelectionFromListWidget(widget, list);
    EXPECT_FALSE(list.isSelected(1));
    EXPECT_TRUE(list.isSelected(2));

    QComboBox combo;
    platform::ShowInComboBox(list, combo);
    ASSERT_EQ(combo.count(), 3);
    // Only entry 2 is selected after the step above, and a combo box shows it as its current
    // index.
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.itemData(0).toInt(), 1);
    combo.setCurrentIndex(0);
    // A combo box has one choice, so taking back index 0 also clears the old selection of entry 2.
    platform::TakeSelectionFromComboBox(combo, list);
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_FALSE(list.isSelected(2));

    list.clearSelection();
    platform::ShowInComboBox(list, combo);
    EXPECT_EQ(combo.currentIndex(), -1);
}

// Texts stored in visual order reach the widgets as they stand; in logical
// order Qt orders them.
TEST(ListControl, WidgetsShowVisualTextsAsTheyStand)
{
    platform::ListControl list;
    const QString stored = QStringLiteral("\u05d2\u05d1\u05d0 12");
    list.addItem(stored, 1);
    QListWidget widget;
    QComboBox combo;
    // The combo box runs right to left and the list widget does not, so the same stored text has
    // to reach them in different forms.
    combo.setLayoutDirection(Qt::RightToLeft);
    platform::ShowInListWidget(list, widget);
    platform::ShowInComboBox(list, combo);
    EXPECT_EQ(widget.item(0)->text(), stored);
    EXPECT_EQ(combo.itemText(0), stored);

    platform::SetTextsInVisualOrder(true);
    platform::ShowInListWidget(list, widget);
    platform::ShowInComboBox(list, combo);
    // The switch is not tied to this list, so it is put back as soon as the widgets are filled.
    platform::SetTextsInVisualOrder(false);
    EXPECT_EQ(widget.item(0)->text(), platform::Unreordered(stored, false));
    EXPECT_EQ(combo.itemText(0), platform::Unreordered(stored, true));
    // Were both forms equal, the two checks above could not show that each widget's own direction
    // was used.
    EXPECT_NE(platform::Unreordered(stored, false), platform::Unreordered(stored, true));
    EXPECT_EQ(widget.item(0)->data(platform::ItemDataRole).toInt(), 1);
}

}  // namespace
