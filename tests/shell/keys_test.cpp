// The main window's keys and the date order of the system's short dates.
#include "program_fixture.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "shell/keyboard_input.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QTest>

// The calls recorded during the start are cleared, so the tests can compare the whole list with
// what their own keys caused.
class KeysTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        PlaceholderShellCalls().clear();
    }

    // Keys go to the main canvas unless a test names another widget, such as the detail text box.
    void Press(Qt::Key key, QWidget* target = nullptr)
    {
        QTest::keyClick(target != nullptr ? target : Window().MainCanvas, key);
    }
};

TEST_F(KeysTest, PageKeysMoveThePaymentsMonthAcrossTheYear)
{
    Shell().CurrentScreenType = 9;
    // The first two cases cross a year's end in each direction: back from January 2014 gives
    // December 2013, and on from December 2013 gives January 2014.
    const struct {
        Qt::Key key;
        int month, year;
        double shown;
    } cases[] = {
        {Qt::Key_PageUp, 1, 2014, DateSerial(2013, 12, 1)},
        {Qt::Key_PageDown, 12, 2013, DateSerial(2014, 1, 1)},
        {Qt::Key_PageDown, 6, 2020, DateSerial(2020, 7, 1)},
    };
    for (const auto& c : cases) {
        ListPage().PaymentsMonth = quint8(c.month);
        ListPage().PaymentsYear = c.year;
        PlaceholderShellCalls().clear();
        Press(c.key);
        EXPECT_EQ(DateSerial(ListPage().PaymentsYear, ListPage().PaymentsMonth, 1), c.shown);
        // Comparing the filtered list with a single entry also proves that the month is shown just
        // once for one key. The date is written as a whole number, without decimals.
        EXPECT_EQ(PlaceholderShellCalls().filter(QStringLiteral("ShowPaymentsMonth")),
                  QStringList{QStringLiteral("ShowPaymentsMonth(2,%1)").arg(c.shown, 0, 'f', 0)});
        EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("RedrawTitleLine")));
    }
}

TEST_F(KeysTest, PageDownOnBalancesShowsTheNextDay)
{
    Shell().CurrentScreenType = 6;
    // The last day of the year makes one step change day, month and year together.
    ListPage().BalanceDate = DateSerial(2026, 12, 31);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(ListPage().BalanceDate, DateSerial(2027, 1, 1));
    // Only the end is compared, because the log may already hold entries from the start.
    EXPECT_TRUE(Shell().NavigationLog.endsWith(QStringLiteral("I6")));
    // Other screens ignore the page keys.
    Shell().CurrentScreenType = 1;
    PlaceholderShellCalls().clear();
    Press(Qt::Key_PageUp);
    EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
}

TEST_F(KeysTest, LeftAndRightPageTheListOrMoveTheChartPeriod)
{
    // Button n lies between bounds n-1 and n, counted from 0, and a key presses one pixel inside
    // its left edge. Button 2 starts at 22, so Left clicks at 23; button 7 starts at 113, so Right
    // clicks at 114. On the chart screens the keys pass 0 or the list's width instead.
    Fonts().BottomBarBounds = {0, 22, 45, 68, 68, 90, 113, 136, 363};
    const struct {
        qint32 screen;
        Qt::Key key;
        QString call;
    } cases[] = {
        {3, Qt::Key_Left, QStringLiteral("ToolbarButtonClick(23)")},
        {3, Qt::Key_Right, QStringLiteral("ToolbarButtonClick(114)")},
        {32, Qt::Key_Left, QStringLiteral("ShiftPeriod(0)")},
        {31, Qt::Key_Right, QStringLiteral("ShiftPeriod(%1)").arg(Shell().ListWidth)},
    };
    for (const auto& c : cases) {
        Shell().CurrentScreenType = c.screen;
        PlaceholderShellCalls().clear();
        // The stored mask goes back to 0 for each case, so the value read below was saved by this
        // key.
        SaveDefault(92, 0);
        Press(c.key);
        EXPECT_EQ(PlaceholderShellCalls(), QStringList{c.call}) << c.call.toStdString();
        // Paging with the keys marks the paging tip (5) seen, and saves it.
        EXPECT_EQ(Settings().UsageTipMask, 1 << 4);
        qint32 stored = 0;
        EXPECT_TRUE(ReadDefaultLng(92, stored));
        EXPECT_EQ(stored, 1 << 4);
    }
    // Right to left the bar is mirrored about its last bound: Left presses
    // the next page's button (7), which stands at the left, Right the
    // previous page's (2).
    FoundationUi().RightToLeftLayout = true;
    Shell().CurrentScreenType = 3;
    // Mirrored, a button's left edge is 363 less its old right edge. Button 7 ended at 136, so it
    // starts at 227 and is clicked at 228; button 2 ended at 45, so it starts at 318 and is
    // clicked at 319.
    for (const auto& [key, call] : {std::pair{Qt::Key_Left, QStringLiteral("ToolbarButtonClick(228)")},
                                    std::pair{Qt::Key_Right, QStringLiteral("ToolbarButtonClick(319)")}}) {
        PlaceholderShellCalls().clear();
        Press(key);
        EXPECT_EQ(PlaceholderShellCalls(), QStringList{call}) << call.toStdString();
    }
    // The checks above are non-fatal, so this line is reached even when one of them fails.
    FoundationUi().RightToLeftLayout = false;
}

// The box's Tag stays empty after a digit, becomes c after a letter and d after a deletion. It is
// emptied between the steps so that an old mark cannot pass for a new one.
TEST_F(KeysTest, TheDetailTextBoxLearnsWhatKindOfKeyChangedIt)
{
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    box.show();
    box.setProperty("Tag", QString());
    Press(Qt::Key_5, &box);
    EXPECT_EQ(box.property("Tag").toString(), QString());
    Press(Qt::Key_X, &box);
    EXPECT_EQ(box.property("Tag").toString(), QStringLiteral("c"));
    // Deleting while typing right to left moves the caret right first.
    box.setProperty("Tag", QString());
    ShellServices().UseHebrewInput = [] { return true; };
    box.setPlainText(QStringLiteral("abc"));
    QTextCursor caret = box.textCursor();
    // The caret stands between a and b. An ordinary Backspace would remove a and leave bc; moving
    // right first puts the caret after b, so b goes and ac remains.
    caret.setPosition(1);
    // textCursor returns a copy, so the moved caret has to be set back on the box.
    box.setTextCursor(caret);
    Press(Qt::Key_Backspace, &box);
    EXPECT_EQ(box.property("Tag").toString(), QStringLiteral("d"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("ac"));
}

TEST_F(KeysTest, TheOptionsScreenCapturesAKeyCodeButNotTheLeftAlt)
{
    FrmMain& w = Window();
    Shell().CurrentScreenType = 10;
    w.DetailedCanvas->show();
    w.AFTextboxDetailed->show();
    w.EditedOptionID = 225;
    // The handler is called directly and no key event reaches the box, so the text 65 can only
    // come from the capture and not from typing.
    FormKeyDown(WindowsKeyCode(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier)), 0);
    EXPECT_EQ(w.AFTextboxDetailed->toPlainText(), QStringLiteral("65"));
    FormKeyDown(WindowsKeyCode(QKeyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier)), 4);
    EXPECT_EQ(w.AFTextboxDetailed->toPlainText(), QStringLiteral("65"));
    // Only the option's number changes here, so the number decides whether a key is captured: 66
    // must not replace 65.
    w.EditedOptionID = 100;
    FormKeyDown(66, 0);
    EXPECT_EQ(w.AFTextboxDetailed->toPlainText(), QStringLiteral("65"));
}

TEST_F(KeysTest, QtKeysBecomeTheClassicKeyCodes)
{
    // Digits of the top row are 48 plus the digit, while those of the keypad are 96 plus the
    // digit, so 3 with the keypad modifier gives 99. Letters keep their capital's code, and Alt is
    // reported as the left Alt, 164.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    } cases[] = {
        {Qt::Key_Backspace, {}, 8}, {Qt::Key_Delete, {}, 46},  {Qt::Key_Left, {}, 37},  {Qt::Key_Right, {}, 39},
        {Qt::Key_PageUp, {}, 33},   {Qt::Key_PageDown, {}, 34}, {Qt::Key_0, {}, 48},     {Qt::Key_9, {}, 57},
        {Qt::Key_A, {}, 65},        {Qt::Key_Z, {}, 90},        {Qt::Key_Alt, {}, 164},  {Qt::Key_F1, {}, 112},
        {Qt::Key_3, Qt::KeypadModifier, 99}, {Qt::Key_Up, {}, 38}, {Qt::Key_Semicolon, {}, 186},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsKeyCode(QKeyEvent(QEvent::KeyPress, c.key, c.modifiers)), c.code) << c.key;
    }
}

TEST(DateOrderTest, TheSystemsShortDateGivesTheOrderAndSeparator)
{
    // Each text shows 11 December 2013. Day, month and year differ, so their positions tell the
    // order: 1 is day first, 2 month first and 3 year first. A month written as a word keeps the
    // preset 7, with a slash as separator.
    const struct {
        QString text;
        int order;
        QString separator;
    } cases[] = {
        {QStringLiteral("2013-12-11"), 3, QStringLiteral("-")}, {QStringLiteral("11.12.2013"), 1, QStringLiteral(".")},
        {QStringLiteral("12/11/13"), 2, QStringLiteral("/")},   {QStringLiteral("13/12/11"), 3, QStringLiteral("/")},
        {QStringLiteral("Dec 11 2013"), 7, QStringLiteral("/")},
    };
    for (const auto& c : cases) {
        Foundation().DateOrder = 7;
        // The stub ignores the date it is given and returns the case's text.
        Shell().SystemShortDate = [&c](double) { return c.text; };
        DetectDateOrder();
        EXPECT_EQ(Foundation().DateOrder, c.order) << c.text.toStdString();
        EXPECT_EQ(Foundation().DateSeparator, c.separator) << c.text.toStdString();
    }
    // The last stub still refers to this test's table, so the shell state is reset before the
    // table goes out of scope.
    ResetShellState();
}
