// Test main: a headless QApplication, the user's folders replaced by
// temporary ones, and the pinned font.
#include "testenv.h"

#include "platform/widgets/message_dialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {
constexpr auto kPinnedFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
QString g_pinnedFamily;
}  // namespace

QString PinnedFontFamily()
{
    return g_pinnedFamily;
}

int main(int argc, char** argv)
{
    // Tests never touch the user's folders, and never follow the locale.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("share")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("LC_ALL", "C");
    std::setlocale(LC_ALL, "C");

    QApplication app(argc, argv);
    // As the program does, so that a box no test answers is still a dialog.
    platform::SetMsgBoxDialog(platform::ShowMessageDialog);
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLatin1(kPinnedFontFile));
    if (fontId >= 0) {
        g_pinnedFamily = QFontDatabase::applicationFontFamilies(fontId).value(0);
        QFont font(g_pinnedFamily);
        font.setPixelSize(13);
        QApplication::setFont(font);
    }

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
