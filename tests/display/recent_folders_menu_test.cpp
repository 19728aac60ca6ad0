// The File menu's recent folders on the X server: a slot that holds no
// folder is not offered, and taking it anyway changes neither the data in
// use nor the list, also after a restart.
#include "display_fixture.h"

#include "datastore/datastore_state.h"
#include "foundation/registry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecentFoldersMenuTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
    }

    QStringList SavedList()
    {
        QStringList out;
        for (int n = 1; n <= 4; ++n) {
            out << GetRegValue(QStringLiteral("Folder%1").arg(n));
        }
        return out;
    }

    // The File menu opened by a click on its title; the captions of the
    // recent items it shows, each with a box on the menu.
    QStringList OfferedRecentFolders()
    {
        QMenu* file = Window().Menus.at(QStringLiteral("File"));
        QMenuBar* bar = Window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        Settle();
        EXPECT_TRUE(file->isVisible());
        QStringList out;
        for (int n = 1; n <= 4; ++n) {
            QAction* item = Window().MenuItem(QStringLiteral("Folder%1").arg(n));
            if (item->isVisible() && file->actionGeometry(item).height() > 0) {
                out << item->text();
            }
        }
        file->close();
        Settle();
        return out;
    }
};

TEST_F(RecentFoldersMenuTest, AnEmptySlotIsNotOfferedAndTakingItKeepsTheDataInUse)
{
    const QString inUse = DataStore().DataFolder;
    ASSERT_FALSE(inUse.isEmpty());
    EXPECT_EQ(OfferedRecentFolders().join(QLatin1Char('|')).toStdString(), (QStringLiteral("&1 ") + inUse).toStdString());
    const QStringList before = SavedList();
    // Once the server has put back what the closed menu covered: grabbed
    // at once, a loaded machine's picture still held the menu.
    ASSERT_TRUE(Shows(QStringLiteral("menu closed")));
    const QImage shown = LastShown();

    // The slot's own handler, as its access key would reach it.
    Window().MenuItem(QStringLiteral("Folder3"))->trigger();
    Settle();
    EXPECT_TRUE(Shows(QStringLiteral("empty slot taken")));
    EXPECT_EQ(DataStore().DataFolder.toStdString(), inUse.toStdString());
    EXPECT_EQ(SavedList().join(QLatin1Char('|')).toStdString(), before.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(LastShown(), shown) << "the screen stays as it was";

    Restart();
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window(), kWindowWaitMs));
    ResizeWindow(1000, 700);
    EXPECT_EQ(DataStore().DataFolder.toStdString(), inUse.toStdString());
    EXPECT_EQ(OfferedRecentFolders().join(QLatin1Char('|')).toStdString(), (QStringLiteral("&1 ") + inUse).toStdString());
}

// A list already written with an empty first slot (by an earlier build)
// starts on a real folder, not on the empty path.
TEST_F(RecentFoldersMenuTest, AnEmptyFirstSlotStartsOnTheProgramFolder)
{
    const QString inUse = DataStore().DataFolder;
    Restart();
    SetRegistryValue(QStringLiteral("Folder1"), QStringLiteral("&1 "));
    SetRegistryValue(QStringLiteral("Folder2"), QStringLiteral("&2 ") + inUse);
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window(), kWindowWaitMs));
    ResizeWindow(1000, 700);
    EXPECT_FALSE(DataStore().DataFolder.isEmpty());
    const QStringList offered = OfferedRecentFolders();
    EXPECT_FALSE(offered.contains(QStringLiteral("&1 ")) || offered.contains(QStringLiteral("&2 ")));
    EXPECT_TRUE(offered.contains(QStringLiteral("&1 ") + DataStore().DataFolder));
}

}  // namespace
