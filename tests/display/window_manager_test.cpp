// With a window manager on the server: a resize and a maximise, and back,
// each shown as the window draws itself.
#include "display_fixture.h"
#include "x_server.h"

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().size() == start + QSize(300, 150); }));
    EXPECT_TRUE(Shows(QStringLiteral("resized")));
    SaveServerPicture(QStringLiteral("wm_resized"));

    Window().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().isMaximized() && Window().width() > start.width() + 300; }));
    EXPECT_TRUE(Shows(QStringLiteral("maximised")));
    SaveServerPicture(QStringLiteral("wm_maximised"));

    Window().showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().isMaximized() && Window().size() == start + QSize(300, 150); }));
    EXPECT_TRUE(Shows(QStringLiteral("restored")));
}

}  // namespace
