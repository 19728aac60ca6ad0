// Test main: a headless QApplication, the user's folders replaced by
// temporary ones, and the pinned font.
#include "test_application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    PrepareTestProcess(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    PrepareTestApplication();

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
