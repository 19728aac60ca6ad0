// Every screen the menus and the shortcut bar show reaches the X server: the
// window shows what its canvases drew after each switch and each page,
// without a resize or a later press to bring it.
#include "display_fixture.h"

#include "bars_test_support.h"

#include "datastore/settings_state.h"
#include "lists/toolbar.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The menu items that show a screen of their own.
const QStringList kScreenItems = {
    QStringLiteral("Categories"),    QStringLiteral("Actions"),       QStringLiteral("Accounts"),
    QStringLiteral("Balances"),      QStringLiteral("Persons"),       QStringLiteral("Vendors"),
    QStringLiteral("Payments"),      QStringLiteral("Options"),       QStringLiteral("SystemStatus"),
    QStringLiteral("CategoriesPie"), QStringLiteral("CategoriesBar"), QStringLiteral("PersonsPie"),
    QStringLiteral("Forecast"),      QStringLiteral("ReportByCategories"), QStringLiteral("BudgetStatus"),
    QStringLiteral("Rates"),         QStringLiteral("IndexVals"),     QStringLiteral("InterestVals"),
    QStringLiteral("StockVals"),     QStringLiteral("GoodsVals"),     QStringLiteral("Yields"),
    QStringLiteral("CompareYields"), QStringLiteral("MyFavorites"),   QStringLiteral("Actions"),
};

constexpr int kShortcutPitch = 34;
constexpr int kHelpButton = 6;

class ScreensTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
    }

    void PressToolbarButton(int button)
    {
        ClickMainCanvas(QPoint((ToolbarButtonLeft(button) + ToolbarButtonRight(button)) / 2, ToolbarTop() + 5));
    }
};

TEST_F(ScreensTest, EveryMenuScreenReachesTheWindow)
{
    for (const QString& item : kScreenItems) {
        ChooseMenuItem(item);
        EXPECT_TRUE(Shows(QStringLiteral("menu ") + item));
        SaveServerPicture(QStringLiteral("menu_") + item);
    }
}

TEST_F(ScreensTest, EveryShortcutButtonReachesTheWindowAndTheHelpPanelClosesCleanly)
{
    for (int button = 0; button < kHelpButton; ++button) {
        Click(Window().FBCanvas, QPoint(button * kShortcutPitch + 17, 16));
        EXPECT_TRUE(Shows(QStringLiteral("shortcut %1").arg(button)));
        SaveServerPicture(QStringLiteral("shortcut_%1").arg(button));
    }
    ChooseMenuItem(QStringLiteral("Categories"));
    ASSERT_TRUE(Shows(QStringLiteral("categories")));
    const QImage before = ServerPicture();

    Click(Window().FBCanvas, QPoint(kHelpButton * kShortcutPitch + 17, 16));
    ASSERT_TRUE(Shows(QStringLiteral("help open")));
    ASSERT_TRUE(IsAboutCanvasVisible());
    SaveServerPicture(QStringLiteral("help_open"));
    const QRect panel = Window().AboutCanvas->geometry().translated(Window().Inner->pos());
    // The close box at the right end of the title strip.
    Click(Window().AboutCanvas, QPoint(AboutCanvasWidth() - 10, 5));
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_TRUE(Shows(QStringLiteral("help closed")));
    SaveServerPicture(QStringLiteral("help_closed"));
    // No line or mark of the panel stays where it was.
    EXPECT_EQ(ServerPicture().copy(panel), before.copy(panel));
}

TEST_F(ScreensTest, ListPagesReachTheWindow)
{
    for (qint32 id = 1; id <= 30; ++id) {
        bars_test::AddAccount(id, QStringLiteral("Account %1").arg(id));
    }
    // Low enough for thirty accounts to take more than a page.
    ResizeWindow(1000, 400);
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_TRUE(Shows(QStringLiteral("accounts")));
    const QImage first = ServerPicture();
    PressToolbarButton(7);
    ASSERT_TRUE(Shows(QStringLiteral("next page")));
    SaveServerPicture(QStringLiteral("accounts_page_2"));
    EXPECT_NE(ServerPicture(), first) << "the list has a second page";
    PressToolbarButton(2);
    EXPECT_TRUE(Shows(QStringLiteral("previous page")));
    PressToolbarButton(8);
    EXPECT_TRUE(Shows(QStringLiteral("last page")));
    PressToolbarButton(1);
    EXPECT_TRUE(Shows(QStringLiteral("first page")));
}

// The screen's picture lies where the last rows of a full page go: a page
// whose rows reach it shows the rows alone, as without pictures, with no
// part of the picture below the last row or between two rows.
TEST_F(ScreensTest, APageWhoseRowsReachThePictureShowsNoPartOfIt)
{
    for (qint32 id = 1; id <= 30; ++id) {
        bars_test::AddAccount(id, QStringLiteral("Account %1").arg(id));
    }
    Settings().ShowScreenPictures = false;
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_TRUE(Shows(QStringLiteral("accounts without pictures")));
    const QImage without = ServerPicture();
    ASSERT_GE(ListPage().RowsPainted, 30);

    Settings().ShowScreenPictures = true;
    ChooseMenuItem(QStringLiteral("Categories"));
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_TRUE(Shows(QStringLiteral("accounts with pictures")));
    SaveServerPicture(QStringLiteral("accounts_full_page"));
    EXPECT_EQ(ServerPicture(), without);
}

}  // namespace
