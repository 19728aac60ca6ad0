// The input aids of the detail window: the calendar of a date field (its
// prompt, where it opens, the date written at once), the drawn keyboard,
// and the display currency each screen keeps.
#include "detail_fixture.h"

#include "detail/detail_field_editors.h"
#include "detail/detail_input_aids.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/widgets/soft_keyboard.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts one date field at a known place on the Actions screen and opens its calendar the way a user
// would: a press on the field, then a click in the text box that appears over it. What the editor
// asks of its surroundings is read from RecordedDetailCalls, the rest from the field table and the
// widgets.
class DatePickerTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        // Fixes today as 14 March 2026, the date expected wherever a field has no usable date of
        // its own.
        SetClockForTest(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        Settings().DateFieldOption = true;
        SetScreen(ScreenType::Actions);
        DetailState().DetailMode = 1;
        DetailState().DetailFocus[1] = 0;
        SetDetailedCanvasLeft(7);
        // Page top 30 and no scrolling are part of the box positions worked out in the placement
        // test, so changing them moves its boundary cases.
        Page(0).Top = 30;
        Page(0).ScrollOffset = 0;
        Page(0).VisibleBottom = 300;
        // Drops the calls made during start-up, so that the tests see just what their own clicks
        // cause.
        RecordedDetailCalls().clear();
    }

    // Replaces the whole table entry, so nothing from the laid-out field or an earlier case
    // survives. The box spans 40 to 200 across and is 24 high from the given top, which is
    // relative to the page.
    static DetailField& Put(int i, int top, const QString& text)
    {
        DetailField& f = Fld(i);
        f = DetailField{};
        f.Kind = 100;
        f.Left = 40;
        f.Top = qint16(top);
        f.Right = 200;
        f.Bottom = qint16(top + 24);
        f.Active = kTrue16;
        f.Visible = kTrue16;
        f.Text = text;
        return f;
    }

    QPlainTextEdit& Box() { return *Window().AFTextboxDetailed; }

    // The field pressed, then its text box clicked as a user does.
    void PressAndClickBox(int index)
    {
        const DetailField& f = Fld(index);
        // The press is given in canvas coordinates, hence the added page top: a field at left 40
        // and top 20 is pressed at (50, 54), inside its box.
        DWin_FieldClick(index, f.Left + 10, Page(0).Top + f.Top + 4);
        // A failure here leaves this helper but not the calling test, which goes on with its own
        // checks.
        ASSERT_FALSE(Box().isHidden());
        QTest::mouseClick(Box().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        Settle();
    }
};

TEST_F(DatePickerTest, EveryDateFieldHasItsPrompt)
{
    struct Case {
        qint32 screen;
        int field;
        int switchField;  // the choice that makes the field a date (0 none)
        qint32 switchCode;
        const char* prompt;
    };
    // Screen and field number together decide the prompt: 182 is a date on Payments and Balances
    // but not on Actions. Fields 101, 110 and 113 are dates just for one code of the choice field
    // before them, so each is also tried with a code that must give no prompt.
    const Case cases[] = {
        {ScreenType::Actions, 1, 0, 0, "Select action time"},
        {ScreenType::Actions, 63, 0, 0, "Select action start time"},
        {ScreenType::Actions, 65, 0, 0, "Select action end time"},
        {ScreenType::Actions, 67, 0, 0, "Select action first pay time"},
        {ScreenType::Actions, 101, 100, 1, "Select linkage start"},
        {ScreenType::Actions, 101, 100, 2, ""},
        {ScreenType::Actions, 110, 109, 1, "Select linkage start"},
        {ScreenType::Actions, 110, 109, 0, ""},
        {ScreenType::Actions, 113, 112, 2, "Select rate day"},
        {ScreenType::Actions, 113, 112, 1, ""},
        {ScreenType::Payments, 182, 0, 0, "Select payment time"},
        {ScreenType::Balances, 182, 0, 0, "Select balance time"},
        {ScreenType::FinanceValues, 176, 0, 0, "Select rate day"},
        // The same numbers elsewhere are no dates.
        {ScreenType::Accounts, 1, 0, 0, ""},
        {ScreenType::Actions, 182, 0, 0, ""},
        {ScreenType::Payments, 176, 0, 0, ""},
        {ScreenType::Actions, 17, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SetScreen(c.screen);
        // Clears the three choice fields first, so that a code set by an earlier case cannot turn
        // a later one into a date.
        for (int f : {100, 109, 112}) {
            Fld(f).Code = 0;
        }
        if (c.switchField != 0) {
            Fld(c.switchField).Code = c.switchCode;
        }
        // The prompt lookup takes no field argument; it learns the field from the focus entry.
        DetailState().DetailFocus[0] = c.field;
        // Both outputs start with wrong values for a field without a date, so such a case passes
        // only if the lookup really clears the text and the flag.
        QString prompt = QStringLiteral("stale");
        bool hasPrompt = true;
        GetDatePickerPrompt(prompt, hasPrompt);
        EXPECT_EQ(QLatin1String(c.prompt), prompt) << c.screen << "/" << c.field;
        EXPECT_EQ(*c.prompt != 0, hasPrompt) << c.screen << "/" << c.field;
    }
}

TEST_F(DatePickerTest, AnEmptyDateGetsTodayAtOnceAndThePickerOpensThere)
{
    Put(1, 20, QString());
    PressAndClickBox(1);
    const QString today = FormatDate(DateSerial(2026, 3, 14));
    EXPECT_EQ(today, Box().toPlainText());
    // Written through the typing handler, so the field holds it too.
    EXPECT_EQ(today, Fld(1).Text);
    // The opening date is recorded as a whole day number, so the expected text is built with the
    // same cast.
    EXPECT_TRUE(RecordedDetailCalls().contains(
        QStringLiteral("ShowDatePicker(1,%1)").arg(qint32(DateSerial(2026, 3, 14)))))
        << RecordedDetailCalls().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QStringLiteral("Select action time"), Window().AFDatePicker1->toolTip());
}

TEST_F(DatePickerTest, TheBoxsOwnDateIsKeptAndAnUnreadableOneGivesToday)
{
    struct Case {
        QString text;
        double opensAt;
    };
    // The first three texts hold no usable date, the formatted EmptyDate included, and open at
    // today; the last is readable and must come through unchanged.
    const Case cases[] = {
        {QString(), DateSerial(2026, 3, 14)},
        {QStringLiteral("not a date"), DateSerial(2026, 3, 14)},
        {FormatDate(EmptyDate), DateSerial(2026, 3, 14)},
        {FormatDate(DateSerial(2031, 5, 20)), DateSerial(2031, 5, 20)},
    };
    for (const Case& c : cases) {
        Put(65, 20, c.text);
        RecordedDetailCalls().clear();
        PressAndClickBox(65);
        EXPECT_TRUE(RecordedDetailCalls().contains(QStringLiteral("ShowDatePicker(1,%1)").arg(qint32(c.opensAt))))
            << c.text.toStdString() << ": " << RecordedDetailCalls().join(QLatin1Char(' ')).toStdString();
        // The field itself is rewritten as well: "not a date" is replaced by today's date as soon
        // as the calendar opens.
        EXPECT_EQ(FormatDate(c.opensAt), Fld(65).Text) << c.text.toStdString();
    }
}

TEST_F(DatePickerTest, ThePickerOpensBelowABoxInTheUpperHalfAndAboveOneInTheLower)
{
    QCalendarWidget& picker = *Window().AFDatePicker1;
    // The first box top that counts as the lower half.
    const int half = (Shell().ScreenSize.height() + 1) / 2;
    struct Case {
        int canvasTop;
        bool below;
    };
    // The box's top is the canvas top + page top 30 + field top 20 - margin.
    const int margin = DetailState().DetailTextTopMargin;
    // The two middle cases lie one pixel apart on either side of the switch. With half 540 and
    // margin 3 the canvas top is 493, and 493 + 30 + 20 - 3 puts the box top at 540, which already
    // opens upwards; 492 gives 539 and opens downwards.
    const Case cases[] = {
        {0, true},
        {half - 50 + margin - 1, true},  // box top one pixel above the middle
        {half - 50 + margin, false},     // box top on the middle
        {half + 20, false},
    };
    for (const Case& c : cases) {
        SetDetailedCanvasTop(c.canvasTop);
        Put(1, 20, QString());
        PressAndClickBox(1);
        const QRect box = Box().geometry();
        EXPECT_EQ(box.left(), picker.x()) << c.canvasTop;
        if (c.below) {
            // The calendar's top edge touches the bottom of the box, leaving the typed date
            // uncovered.
            EXPECT_EQ(box.top() + box.height(), picker.y()) << c.canvasTop;
        } else {
            // Opening upwards depends on the calendar's own height, so that height must be known
            // before it is placed.
            EXPECT_EQ(box.top() - picker.height(), picker.y()) << c.canvasTop;
        }
        // With a height of zero the upward check would hold even for a calendar that cannot be
        // seen.
        EXPECT_GT(picker.height(), 0);
    }
}

TEST_F(DatePickerTest, NoPickerWhenSwitchedOffOrForAFieldThatIsNoDate)
{
    Settings().DateFieldOption = false;
    Put(1, 20, QString());
    PressAndClickBox(1);
    // With the option off the empty field must also stay empty, since writing today's date belongs
    // to opening the calendar.
    EXPECT_EQ(QString(), Box().toPlainText());
    EXPECT_FALSE(RecordedDetailCalls().join(QLatin1Char(' ')).contains(QStringLiteral("ShowDatePicker")));

    Settings().DateFieldOption = true;
    Put(17, 20, QStringLiteral("12"));
    DetailState().ActionEntryKind = 2;
    PressAndClickBox(17);
    EXPECT_EQ(QStringLiteral("12"), Box().toPlainText());
    EXPECT_FALSE(RecordedDetailCalls().join(QLatin1Char(' ')).contains(QStringLiteral("ShowDatePicker")));
}

TEST_F(DatePickerTest, AClickedDateReplacesTheOneWrittenOnOpening)
{
    Put(1, 20, QString());
    PressAndClickBox(1);
    // The true argument stands for a date picked in the calendar, as opposed to false, which asks
    // for it to be opened.
    ShowFieldDatePicker(true, DateSerial(2026, 4, 2));
    EXPECT_EQ(FormatDate(DateSerial(2026, 4, 2)), Fld(1).Text);
    // The end date follows an action date that passes it.
    Put(65, 60, FormatDate(DateSerial(2026, 3, 20)));
    // Field 65 now holds 20 March, and field 1 is made the focused field again for the second
    // pick. 1 May lies after that end date, so the end date has to move to 1 May too.
    DetailState().DetailFocus[0] = 1;
    ShowFieldDatePicker(true, DateSerial(2026, 5, 1));
    EXPECT_EQ(FormatDate(DateSerial(2026, 5, 1)), Fld(65).Text);
}

TEST_F(DatePickerTest, SomeWizardPagesShowTheKeyboardInstead)
{
    struct Case {
        int kind;
        int page;
        bool keyboardSetting;
        bool keyboard;
    };
    // Kind, page and setting all count: kind 19 shows the keyboard on page 2 but not on page 1,
    // and kind 5 on page 1 loses it when the setting is off.
    const Case cases[] = {
        {5, 1, true, true}, {6, 3, true, true}, {19, 2, true, true},
        {19, 1, true, false}, {7, 1, true, false}, {5, 1, false, false},
    };
    for (const Case& c : cases) {
        SetScreen(ShellScreen::WizardPage);
        WizardState().Kind = c.kind;
        WizardState().Page = c.page;
        Settings().ShowKeyboardForText = c.keyboardSetting;
        Box().setPlainText(QString());
        RecordedDetailCalls().clear();
        QStringList shown;
        // Takes the place of the real keyboard and notes the requested kind. It is set anew in
        // each round because it captures that round's list.
        DetailServices().ShowSoftKeyboard = [&](int kind) { shown << QString::number(kind); };
        ShowFieldDatePicker(false);
        // Comparing whole lists also catches a keyboard that is asked for twice.
        EXPECT_EQ(c.keyboard ? QStringList{QStringLiteral("1")} : QStringList{}, shown) << c.kind << "/" << c.page;
        EXPECT_EQ(QString(), Box().toPlainText()) << "no date is written on a wizard page";
        EXPECT_TRUE(RecordedDetailCalls().isEmpty());
    }
}

class SoftKeyboardCallsTest : public DetailTest {};

TEST_F(SoftKeyboardCallsTest, BothKeyboardModesShowTheDrawnKeyboardByTheField)
{
    struct Case {
        qint32 mode;
        int field;
        const char* pending;
    };
    // The field decides between the two actions and the mode must make no difference, so both
    // fields are tried under both modes.
    const Case cases[] = {
        {1, 128, "KB"},   // the account's name: free text
        {2, 128, "KB"},
        {1, 130, "NKB"},  // a number
        {2, 130, "NKB"},
    };
    SetScreen(ScreenType::Accounts);
    for (const Case& c : cases) {
        Settings().KeyboardMode = c.mode;
        DetailState().EditFieldIndex = c.field;
        // Emptied before each call, so that an action left by the case before cannot satisfy the
        // check.
        SoftKeyboard().Services.SetPendingMsgAction(QString());
        ShowSoftKeyboard(SoftKeyboardKind::ByField);
        EXPECT_EQ(QLatin1String(c.pending), SoftKeyboard().Services.PendingMsgAction()) << c.mode << "/" << c.field;
    }
    // An asked-for kind is kept whatever the field.
    DetailState().EditFieldIndex = 130;
    ShowSoftKeyboard(SoftKeyboardKind::Alphabetic);
    EXPECT_EQ(QStringLiteral("KB"), SoftKeyboard().Services.PendingMsgAction());

    // Shown first so that the hiding has something to undo; otherwise the last check could pass
    // without any effect of HideSoftKeyboard.
    Window().AboutCanvas->show();
    HideSoftKeyboard();
    EXPECT_FALSE(IsAboutCanvasVisible());
}

class DisplayCurrencyTest : public DetailTest {};

TEST_F(DisplayCurrencyTest, EachScreenKeepsTheChoiceItsOwnWay)
{
    struct Case {
        qint32 screen;
        quint8 sub;
        qint32 secondBefore;
        qint32 id;
        qint32 second;   // setting 31 after
        qint32 display;  // setting 32 after
        qint32 rateSource;
        const char* recorded;
    };
    // Setting 32 starts at 3 in every case. Actions and Balances put the id in both settings, but
    // -1 goes to setting 31 alone and 32 stays 3. FinanceValues changes neither, and just sub type
    // 1 passes the id to the rates source. Payments hands the id to its own service. Forecast
    // always sets 32 but leaves 31 alone if it was -1, and the pie sets 32 alone, where 0 is a
    // valid choice.
    const Case cases[] = {
        {ScreenType::Actions, 2, 5, 7, 7, 7, 0, ""},
        {ScreenType::Actions, 2, 5, -1, -1, 3, 0, ""},
        {ScreenType::Balances, 0, 5, 8, 8, 8, 0, ""},
        {ScreenType::Balances, 0, 5, -1, -1, 3, 0, ""},
        {ScreenType::FinanceValues, 1, 5, 9, 5, 3, 9, ""},
        {ScreenType::FinanceValues, 2, 5, 9, 5, 3, 0, ""},
        {ScreenType::Payments, 0, 5, 4, 5, 3, 0, "SetPaymentsDisplayCurrencyID(4)"},
        {ShellScreen::Forecast, 0, 5, 6, 6, 6, 0, ""},
        {ShellScreen::Forecast, 0, -1, 6, -1, 6, 0, ""},
        {ShellScreen::CategoriesPie, 0, 5, 0, 5, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << "/" << int(c.sub) << " id " << c.id);
        // Settings, rates source and recorded calls are put back for each case, because the call
        // under test changes them and the expected values assume this start.
        ASSERT_TRUE(SaveDefault(31, c.secondBefore));
        ASSERT_TRUE(SaveDefault(32, 3));
        ListFilterValues().RatesSource = 0;
        RecordedDetailCalls().clear();
        SetScreen(c.screen, c.sub);
        SetDisplayCurrency(c.id);
        EXPECT_EQ(c.second, Settings().SecondAmountCurrencyID);
        EXPECT_EQ(c.display, Settings().DisplayCurrencyID);
        // Written to the settings table, not only kept in memory.
        qint32 stored = 0;
        ASSERT_TRUE(ReadDefaultLng(31, stored));
        EXPECT_EQ(c.second, stored);
        ASSERT_TRUE(ReadDefaultLng(32, stored));
        EXPECT_EQ(c.display, stored);
        EXPECT_EQ(c.rateSource, ListFilterValues().RatesSource);
        // An empty expectation means an empty list, so screens other than Payments must record no
        // call at all.
        EXPECT_EQ(*c.recorded ? QStringList{QLatin1String(c.recorded)} : QStringList{}, RecordedDetailCalls());
    }
}

}  // namespace
