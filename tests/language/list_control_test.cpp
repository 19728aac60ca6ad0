#include "language/list_helpers.h"
#include "platform/ui/list_control.h"
#include "platform/ui/text_order.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

using platform::ListControl;

namespace {

QStringList Texts(const ListControl& list)
{
    QStringList texts;
    for (const auto& row : list.rows()) {
        texts << row.text;
    }
    return texts;
}

TEST(ListControl, RowsCarryTextItemDataAndSelection)
{
    ListControl list;
    EXPECT_EQ(list.newIndex(), -1);
    EXPECT_EQ(list.addItem(QStringLiteral("b"), 2), 0);
    EXPECT_EQ(list.addItem(QStringLiteral("c"), -100), 1);
    list.insertItem(0, QStringLiteral("a"), 1);
    EXPECT_EQ(list.newIndex(), 0);
    EXPECT_EQ(Texts(list), QStringList({"a", "b", "c"}));
    EXPECT_EQ(list.itemData(2), -100);
    list.setItemData(2, 3);
    list.setSelected(1, true);
    EXPECT_TRUE(list.isSelected(1));
    list.removeItem(0);
    EXPECT_EQ(Texts(list), QStringList({"b", "c"}));
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_EQ(list.itemData(1), 3);

    // Out of range: nothing happens, nothing is read.
    list.removeItem(5);
    list.setSelected(-1, true);
    list.setItemData(9, 1);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemData(9), 0);
    EXPECT_TRUE(list.text(-1).isEmpty());
    EXPECT_FALSE(list.isSelected(7));

    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.newIndex(), -1);
}

TEST(ListControl, ASortedListKeepsAlphabeticalOrder)
{
    ListControl list;
    list.setSorted(true);
    for (const char* text : {"pear", "Apple", "fig", "apple", "Banana"}) {
        list.addItem(QString::fromLatin1(text));
    }
    EXPECT_EQ(Texts(list), QStringList({"Apple", "apple", "Banana", "fig", "pear"}));
    EXPECT_EQ(list.addItem(QStringLiteral("cherry"), 5), 3);
    EXPECT_EQ(list.newIndex(), 3);
    EXPECT_EQ(list.itemData(3), 5);
}

TEST(ListControl, ShownInQtWidgetsAndTheSelectionTakenBack)
{
    ListControl list;
    list.addItem(QStringLiteral("one"), 1);
    list.addItem(QStringLiteral("two"), -2);
    list.addItem(QStringLiteral("three"), 3);
    list.setSelected(1, true);

    QListWidget widget;
    widget.setSelectionMode(QAbstractItemView::MultiSelection);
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
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.itemData(0).toInt(), 1);
    combo.setCurrentIndex(0);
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
    combo.setLayoutDirection(Qt::RightToLeft);
    platform::ShowInListWidget(list, widget);
    platform::ShowInComboBox(list, combo);
    EXPECT_EQ(widget.item(0)->text(), stored);
    EXPECT_EQ(combo.itemText(0), stored);

    platform::SetTextsInVisualOrder(true);
    platform::ShowInListWidget(list, widget);
    platform::ShowInComboBox(list, combo);
    platform::SetTextsInVisualOrder(false);
    EXPECT_EQ(widget.item(0)->text(), platform::Unreordered(stored, false));
    EXPECT_EQ(combo.itemText(0), platform::Unreordered(stored, true));
    EXPECT_NE(platform::Unreordered(stored, false), platform::Unreordered(stored, true));
    EXPECT_EQ(widget.item(0)->data(platform::ItemDataRole).toInt(), 1);
}

TEST(ListHelpers, AddListItemSelectedSelectsOnlyAnExactMatch)
{
    ListControl list;
    AddListItemSelected(list, QStringLiteral("English"), QStringLiteral("Hebrew"));
    AddListItemSelected(list, QStringLiteral("Hebrew"), QStringLiteral("Hebrew"));
    AddListItemSelected(list, QStringLiteral("hebrew"), QStringLiteral("Hebrew"));
    ASSERT_EQ(list.count(), 3);
    EXPECT_FALSE(list.isSelected(0));
    EXPECT_TRUE(list.isSelected(1));
    EXPECT_FALSE(list.isSelected(2));
}

TEST(ListHelpers, ItemDataAndFirstSelection)
{
    ListControl list;
    EXPECT_FALSE(ListHasItemData(list, 0));
    EXPECT_EQ(GetFirstSelectedIndex(list), 0);
    list.addItem(QStringLiteral("a"), 5);
    list.addItem(QStringLiteral("b"), -9999);
    list.addItem(QStringLiteral("c"), 7);
    list.addItem(QStringLiteral("d"), 8);
    EXPECT_TRUE(ListHasItemData(list, -9999));
    EXPECT_TRUE(ListHasItemData(list, 8));
    EXPECT_FALSE(ListHasItemData(list, 6));

    EXPECT_EQ(GetFirstSelectedIndex(list), 0);  // nothing selected
    list.setSelected(0, true);
    EXPECT_EQ(GetFirstSelectedIndex(list), 0);
    list.setSelected(0, false);
    list.setSelected(3, true);
    list.setSelected(2, true);
    EXPECT_EQ(GetFirstSelectedIndex(list), 2);
}

}  // namespace
