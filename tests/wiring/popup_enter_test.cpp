// The keyboard on a popup list of the running program: letters typed
// highlight the row they begin, and Enter (either Enter key) chooses that
// row as a press on it does: the list closes and the field shows the row.
#include "program_fixture.h"

#include "detail_window_presses.h"

#include "wiring/layer_wiring.h"

#include <QApplication>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int kAccountTypeField = 134;
constexpr qint32 kCashType = 3;

struct EnterKey {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
};

class PopupEnterTest : public DetailPresses<ProgramTest>, public testing::WithParamInterface<EnterKey> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
};

TEST_P(PopupEnterTest, EnterChoosesTheRowTypingHighlighted)
{
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });

    ASSERT_TRUE(StartAndSettle());
    ChooseMenuItem(QStringLiteral("Accounts"));
    PressNew();
    const qint32 before = Fld(kAccountTypeField).Code;
    PressField(kAccountTypeField);
    const int n = OpenPopup();
    ASSERT_GE(n, 0) << "the account type opens no list";
    QListWidget& widget = *Window().LS[std::size_t(n)];
    const platform::ListControl& rows = Window().PopupList(n);

    // Cash: its first letter alone reaches the credit card above it.
    int target = -1;
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.itemData(i) == kCashType) {
            target = i;
        }
    }
    ASSERT_GE(target, 0) << "no cash row";
    ASSERT_NE(before, kCashType);
    const qint32 chosen = rows.itemData(target);
    const QString text = rows.text(target);

    QTest::keyClicks(&widget, text);
    Settle();
    ASSERT_EQ(widget.currentRow(), target) << "the letters did not reach " << text.toStdString();
    ASSERT_TRUE(widget.isVisible());

    QTest::keyClick(&widget, GetParam().key, GetParam().modifiers);
    Settle();
    EXPECT_FALSE(widget.isVisible()) << "Enter left the list open";
    EXPECT_EQ(Fld(kAccountTypeField).Code, chosen) << text.toStdString();
    EXPECT_EQ(Fld(kAccountTypeField).Text.toStdString(), text.toStdString());
    SaveWindowPicture(QStringLiteral("popup_enter_%1.png").arg(QLatin1String(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Keys, PopupEnterTest,
                         testing::Values(EnterKey{"Return", Qt::NoModifier, Qt::Key_Return},
                                         EnterKey{"KeypadEnter", Qt::KeypadModifier, Qt::Key_Enter}),
                         [](const testing::TestParamInfo<EnterKey>& info) { return std::string(info.param.name); });

}  // namespace
