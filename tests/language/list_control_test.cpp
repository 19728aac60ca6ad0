/*
 * Fills ListControl objects row by row and compares texts, item data, selection and newIndex after
 * each change, first for the control alone and then for the helpers built on it. Each test makes
 * its own lists, so no state passes between them. Within a test the order of calls matters,
 * because inserting or removing a row shifts the indexes used afterwards. For sorted lists, a list
 * filled one row at a time serves as the model for one filled in a single call.
 */
#include "language/list_helpers.h"
#include "platform/ui/list_control.h"

#include <gtest/gtest.h>

using platform::ListControl;
using platform::ListRow;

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
    // -1 stands for no row added yet, and clear() brings it back at the end of the test.
    EXPECT_EQ(list.newIndex(), -1);
    EXPECT_EQ(list.addItem(QStringLiteral("b"), 2), 0);
    EXPECT_EQ(list.addItem(QStringLiteral("c"), -100), 1);
    // Inserting in front moves b to 1 and c to 2, which is why -100 is found at index 2 below.
    list.insertItem(0, QStringLiteral("a"), 1);
    EXPECT_EQ(list.newIndex(), 0);
    EXPECT_EQ(Texts(list), QStringList({"a", "b", "c"}));
    EXPECT_EQ(list.itemData(2), -100);
    list.setItemData(2, 3);
    list.setSelected(1, true);
    EXPECT_TRUE(list.isSelected(1));
    // The selection belongs to the row and not to the index: b was selected at 1 and is still
    // selected at 0.
    list.removeItem(0);
    EXPECT_EQ(Texts(list), QStringList({"b", "c"}));
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_EQ(list.itemData(1), 3);

    // Out of range: nothing happens, nothing is read.
    list.removeItem(5);
    list.setSelected(-1, true);
    list.setItemData(9, 1);
    EXPECT_EQ(list.count(), 2);
    // Item data of a row that is not there reads as 0, which a real row may hold too, so a caller
    // that must tell them apart compares with count().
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
    // cherry goes between Banana at 2 and fig, so the index returned is 3 and not the end of the
    // list.
    EXPECT_EQ(list.addItem(QStringLiteral("cherry"), 5), 3);
    EXPECT_EQ(list.newIndex(), 3);
    EXPECT_EQ(list.itemData(3), 5);

    // Rows added at once stand where addItem puts each, equal texts after
    // those there before and in the order given; newIndex stays.
    ListControl oneByOne;
    oneByOne.setSorted(true);
    for (const ListRow& row : list.rows()) {
        oneByOne.addItem(row.text, row.itemData);
    }
    const QList<ListRow> more{{QStringLiteral("Fig"), 11}, {QStringLiteral("aardvark"), 12},
                              {QStringLiteral("APPLE"), 13}, {QStringLiteral("fig"), 14},
                              {QStringLiteral("zucchini"), 15}};
    for (const ListRow& row : more) {
        oneByOne.addItem(row.text, row.itemData);
    }
    list.addItems(more);
    EXPECT_EQ(Texts(list), Texts(oneByOne));
    // Two rows read "fig" in the same letters, so the texts alone cannot show which comes first.
    // The item data can.
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.itemData(i), oneByOne.itemData(i)) << i;
    }
    // Still the index from adding cherry, although aardvark now stands in front and has moved that
    // row on.
    EXPECT_EQ(list.newIndex(), 3);

    // An unsorted list takes them at its end, as given.
    ListControl plain;
    plain.addItems(more);
    EXPECT_EQ(Texts(plain), QStringList({"Fig", "aardvark", "APPLE", "fig", "zucchini"}));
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
    // An empty list holds no data, not even the 0 that itemData returns for a row out of range.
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
    // Row 3 was selected before row 2, yet 2 is the answer: the lowest index counts, not the order
    // of selecting. With nothing selected the answer is 0, the same as for row 0.
    list.setSelected(2, true);
    EXPECT_EQ(GetFirstSelectedIndex(list), 2);
}

}  // namespace
