// The real-display tier's main: a private X server first, then the
// application on the xcb platform against it (the other test programs run
// offscreen), the pinned font, and the tests.
#include "x_server.h"

#include "test_application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 900;
}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    PrepareTestProcess(home);

    PrivateXServer server;
    QString error;
    if (!server.Start(kScreenWidth, kScreenHeight, error)) {
        std::fprintf(stderr, "no X server for the display tests: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", server.Display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No session, input method or theme of the machine's desktop.
    qunsetenv("XDG_SESSION_TYPE");
    qunsetenv("QT_IM_MODULE");
    qunsetenv("QT_QPA_PLATFORMTHEME");

    int result = 1;
    {
        QApplication app(argc, argv);
        // A caret that blinks by the clock would change the window between
        // two pictures of it.
        QApplication::setCursorFlashTime(0);
        PrepareTestApplication();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
