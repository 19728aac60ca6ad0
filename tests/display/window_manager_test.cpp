// With a window manager on the server: a resize and a maximise, and back,
// each shown as the window draws itself; the window stays in its place
// through a restore, and the sync window opens over it.
#include "display_fixture.h"
#include "x_server.h"

#include "datastore/datastore_state.h"
#include "handheld/sync_window.h"
#include "shell/backup_restore.h"
#include "shell/shell_state.h"

#include <QFileInfo>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WindowManagerTest : public DisplayTest {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(TestXServer().StartWindowManager(error)) << error.toStdString();
    }
    static void TearDownTestSuite() { TestXServer().StopWindowManager(); }

    void SetUp() override
    {
        ASSERT_TRUE(TestXServer().WindowManagerRunning());
        DisplayTest::SetUp();
        ChooseMenuItem(QStringLiteral("Categories"));
        ASSERT_TRUE(Shows(QStringLiteral("categories")));
    }
};

TEST_F(WindowManagerTest, AResizeAMaximiseAndBackReachTheWindow)
{
    const QSize start = Window().size();
    ResizeWindow(start.width() + 300, start.height() + 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().size() == start + QSize(300, 150); }, kWindowWaitMs));
    EXPECT_TRUE(Shows(QStringLiteral("resized")));
    SaveServerPicture(QStringLiteral("wm_resized"));

    Window().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().isMaximized() && Window().width() > start.width() + 300; }, kWindowWaitMs));
    EXPECT_TRUE(Shows(QStringLiteral("maximised")));
    SaveServerPicture(QStringLiteral("wm_maximised"));

    Window().showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().isMaximized() && Window().size() == start + QSize(300, 150); }, kWindowWaitMs));
    EXPECT_TRUE(Shows(QStringLiteral("restored")));
}

// File > Restore starts the program again on the restored copy; the window
// stays where the user put it.
TEST_F(WindowManagerTest, RestoreLeavesTheWindowWhereItIs)
{
    const QString backup = TempPath() + QStringLiteral("/backup");
    QString answer;
    Shell().ChooseFolder = [&answer](const QString&, const QString&) { return answer; };
    answer = backup;
    ChooseMenuItem(QStringLiteral("Backup"));
    ASSERT_TRUE(QFileInfo::exists(backup + QLatin1Char('/') + QString::fromLatin1(kBackupManifest)));

    const QPoint place = Window().pos() + QPoint(-90, 60);
    Window().move(place);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().pos() == place; }, kWindowWaitMs));
    const QString before = DataStore().DataFolder;
    messages_.Clear();
    ChooseMenuItem(QStringLiteral("Restore"));
    ASSERT_NE(DataStore().DataFolder, before) << messages_.Texts().join(u'\n').toStdString();
    ASSERT_EQ(Window().StartupStage, 11.0f);
    EXPECT_TRUE(Shows(QStringLiteral("restored_backup")));
    EXPECT_EQ(Window().pos(), place);
}

// The sync window, a window of its own, opens centred on the program's.
TEST_F(WindowManagerTest, TheSyncWindowOpensOverTheMainWindow)
{
    Window().move(Window().pos() + QPoint(120, 40));
    const QPoint moved = Window().pos();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().pos() == moved; }, kWindowWaitMs));
    ChooseMenuItem(QStringLiteral("WriteToPDA"));
    FrmSync& sync = SyncWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sync, kWindowWaitMs));
    const auto offCentre = [&] {
        const QPoint d = sync.frameGeometry().center() - Window().frameGeometry().center();
        return d.manhattanLength();
    };
    // The window manager's frames differ by their title strips at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 30; }, kWindowWaitMs)) << "sync window at " << sync.frameGeometry().x() << "," << sync.frameGeometry().y()
                               << ", main window at " << Window().frameGeometry().x() << ","
                               << Window().frameGeometry().y();
    KeepPicture(sync.screen()->grabWindow(0).toImage(), QStringLiteral("wm_sync_window"));
    sync.hide();
}

}  // namespace
