// The New command: the popups of Payments and of Actions with category
// sets, placed on the New button, and the window opened at once elsewhere.
#include "detail_fixture.h"

#include "detail/detail_lifecycle.h"
#include "detail/detail_new_command.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs NewRecordFromToolbar() on several screens and checks which of two results it leaves: a
// popup in list 0, drawn through LS[0], or the detail window on DetailedCanvas. SetUp() puts one
// category and one account in the lists, so a new record is allowed unless a test empties them,
// and clears the category sets, so Actions open the window unless a test fills a set. Window,
// popup, settings and shell state are reached through shared accessors, so the cases hide or
// cancel what an earlier step left open before they run the command again.
class NewCommandTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        Window().PopupList(1).clear();
        Window().PopupList(1).addItem(QStringLiteral("Food"), 40);
        Window().PopupList(2).clear();
        Window().PopupList(2).addItem(QStringLiteral("Bank"), 21);
        // The third bound, 90, is the New button's left edge; the Payments test expects the
        // popup's left side exactly there.
        Fonts().BottomBarBounds = {0, 44, 90, 136, 136, 180, 226, 272, 320};
        // With the timer stopped here, a timer found running later was started by the command
        // under test.
        StopPopupTimer();
        for (QString& set : Settings().CategorySets) {
            set.clear();
        }
        Window().LS[0]->hide();
        Window().DetailedCanvas->hide();
    }

    // Reads the popup back in display order as pairs of text and item data, so one comparison
    // covers wording, order and ids.
    std::vector<std::pair<QString, qint32>> PopupRows()
    {
        std::vector<std::pair<QString, qint32>> rows;
        const platform::ListControl& list = Window().PopupList(0);
        for (int i = 0; i < list.count(); ++i) {
            rows.emplace_back(list.text(i), list.itemData(i));
        }
        return rows;
    }
};

TEST_F(NewCommandTest, PaymentsOfferTheirFourKindsOnTheNewButton)
{
    // A group of accounts chosen in the title line: the popup still shows.
    for (const qint32 account : {qint32(21), qint32(0)}) {
        SCOPED_TRACE(account);
        SetScreen(9, 1);
        ListPage().PaymentsAccount = account;
        Shell().PopupMaxTextWidth = 500;  // left by a former popup
        NewRecordFromToolbar();
        EXPECT_EQ(PopupRows(), (std::vector<std::pair<QString, qint32>>{{GetResourceText(61, 150), -3},
                                                                        {GetResourceText(61, 156), -4},
                                                                        {GetResourceText(61, 1), -1},
                                                                        {GetResourceText(61, 2), -2}}));
        EXPECT_EQ(DetailState().DetailFocus[0], kNewOnPaymentsList);
        EXPECT_EQ(Window().PopupListCode, kNewOnPaymentsList);
        ASSERT_TRUE(Window().LS[0]->isVisible());
        const QRect placed = Window().LS[0]->geometry();
        EXPECT_EQ(placed.left(), 90) << "the New button's left edge";
        EXPECT_GE(placed.width(), 75);
        EXPECT_LT(placed.width(), 500) << "measured from this popup's own rows";
        EXPECT_TRUE(AFTimer2Running()) << "the popup hides itself after a while";
        EXPECT_EQ(Shell().CurrentScreenSubType, 1) << "only Actions start over at sub-mode 0";
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
        HidePopupList();
        EXPECT_FALSE(Window().LS[0]->isVisible()) << "the popup is one the bottom bar opened";
    }
}

TEST_F(NewCommandTest, ActionsOfferTheCategorySetsOnlyWhenOneIsComplete)
{
    auto& sets = Settings().CategorySets;
    // A set takes two neighbouring positions, the name at the odd one and its definition at the
    // next: 5 and 6 hold "Home" and "40|41". One complete pair is enough to bring up the popup,
    // and then a name without a definition is listed too: "Car" at 1 gives row 1 although position
    // 2 is empty. The row with id -3 comes last.
    const struct {
        const char* name;
        std::vector<std::pair<int, const char*>> values;  // position in the sets, text
        std::vector<qint32> rows;                          // empty: the window opens at once
    } cases[] = {
        {"no set", {}, {}},
        {"names without definitions", {{1, "Car"}, {5, "Home"}}, {}},
        {"a definition without a name", {{2, "40|41"}}, {}},
        {"one complete set", {{1, "Car"}, {5, "Home"}, {6, "40|41"}}, {1, 5, -3}},
        {"the last pair", {{19, "Trip"}, {20, "40"}}, {19, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (QString& set : sets) {
            set.clear();
        }
        for (const auto& [position, text] : c.values) {
            sets[std::size_t(position)] = QString::fromLatin1(text);
        }
        // Starting from sub-mode 2 makes the reset to 0 visible in both outcomes.
        SetScreen(3, 2);
        Window().LS[0]->hide();
        Window().DetailedCanvas->hide();
        NewRecordFromToolbar();
        EXPECT_EQ(Shell().CurrentScreenSubType, 0);
        if (c.rows.empty()) {
            EXPECT_FALSE(HasCategorySets());
            EXPECT_TRUE(Window().DetailedCanvas->isVisible());
            EXPECT_EQ(DetailState().DetailMode, 2);
            EXPECT_EQ(DetailState().ActionEntryKind, 1);
            CancelDetailedWindow();
            continue;
        }
        EXPECT_TRUE(HasCategorySets());
        std::vector<qint32> ids;
        for (const auto& row : PopupRows()) {
            ids.push_back(row.second);
        }
        EXPECT_EQ(ids, c.rows);
        // A row's item data is the position of its name in the sets, so id 19 must show the text
        // stored at 19.
        EXPECT_EQ(PopupRows().front().first, sets[std::size_t(c.rows.front())]);
        EXPECT_EQ(DetailState().DetailFocus[0], kCategorySetsList);
        EXPECT_TRUE(Window().LS[0]->isVisible());
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
        EXPECT_FALSE(AFTimer2Running()) << "the category sets' popup does not hide itself";
    }
}

TEST_F(NewCommandTest, OtherScreensOpenTheWindowOrGiveTheReason)
{
    SetScreen(8);
    // A cursor left at 1 must not carry over into the new record; the command puts it back to 0.
    DetailState().DetailCursor = 1;
    NewRecordFromToolbar();
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(DetailState().DetailCursor, 0);
    EXPECT_FALSE(Window().LS[0]->isVisible());
    CancelDetailedWindow();

    // New on Actions with an empty category list gives its reason even
    // when the accounts list is empty too.
    Window().PopupList(1).clear();
    // With both lists empty either one could be the reason for refusing, so the result 1 below
    // proves that categories are checked before accounts.
    Window().PopupList(2).clear();
    SetScreen(3, 2);
    NewRecordFromToolbar();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_TRUE(Window().AboutCanvas->isVisible());
    EXPECT_EQ(CheckNewRecordAllowed(false), 1) << "no categories is the first reason";
    CloseMessagePanel();
}

}  // namespace
