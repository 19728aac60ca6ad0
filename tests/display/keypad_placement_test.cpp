// The number keypad on the X server stands where it covers no field of the
// window being typed in and none of its buttons: on the action form, on a
// card's page and in the Options screen's edit box. A press on the field
// below the one typed reaches that field, not a key.
#include "display_fixture.h"

#include "options_presses.h"

#include "language/widgets/soft_keyboard.h"
#include "datastore/settings_state.h"
#include "lists/lists_state.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kCardType = 1;
constexpr int kTextBoxKind = 100;
constexpr qint32 kMonthStartDayRow = 6;

class KeypadPlacementTest : public OptionsPresses<DisplayTest> {
protected:
    void SetUp() override
    {
        OptionsPresses<DisplayTest>::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
    }

    static bool KeypadShown()
    {
        return IsAboutCanvasVisible() && SoftKeyboard().Services.PendingMsgAction() == QStringLiteral("NKB");
    }

    // The field's box on the main window, none when it is off the page's view.
    QRect FieldBox(int index)
    {
        const DetailField& f = Fld(index);
        const DetailPage& p = Page(0);
        if (f.Visible == 0 || f.Top < p.ScrollOffset || f.Bottom > p.VisibleBottom) {
            return {};
        }
        const QPoint canvas = Window().DetailedCanvas->pos();
        return QRect(canvas + QPoint(f.Left, p.Top + f.Top - p.ScrollOffset),
                     canvas + QPoint(f.Right - 1, p.Top + f.Bottom - p.ScrollOffset - 1));
    }

    // Every text box of the window's first page pressed in turn; where the
    // keypad comes up, it covers no field of the page and not the buttons.
    // The number of fields that showed it.
    int CheckEveryKeypadField(const QString& form)
    {
        const QRect canvas = Window().DetailedCanvas->geometry();
        const QRect buttons(canvas.left(), canvas.top() + DetailState().DetailButtonsTop, canvas.width(),
                            canvas.height() - DetailState().DetailButtonsTop);
        int checked = 0;
        for (int index = Page(0).FirstField; index <= Page(0).LastField; ++index) {
            const QRect box = FieldBox(index);
            if (box.isEmpty() || Fld(index).Kind != kTextBoxKind) {
                continue;
            }
            PressField(index);
            if (!Window().DetailedCanvas->isVisible()) {
                ADD_FAILURE() << form.toStdString() << ": a press on field " << index << " closed the window";
                return checked;
            }
            if (!KeypadShown()) {
                continue;
            }
            ++checked;
            const QString step = form + QStringLiteral(" field %1").arg(index);
            EXPECT_TRUE(Shows(step));
            SaveServerPicture(QStringLiteral("keypad_") + form + QStringLiteral("_%1").arg(index));
            const QRect keypad = Window().AboutCanvas->geometry();
            EXPECT_TRUE(QRect(QPoint(0, 0), Window().Inner->size()).contains(keypad)) << step.toStdString();
            EXPECT_FALSE(keypad.intersects(buttons)) << step.toStdString() << ": the keypad covers the buttons";
            for (int other = Page(0).FirstField; other <= Page(0).LastField; ++other) {
                const QRect shown = FieldBox(other);
                EXPECT_FALSE(!shown.isEmpty() && keypad.intersects(shown))
                    << step.toStdString() << ": the keypad covers field " << other;
            }
        }
        return checked;
    }
};

TEST_F(KeypadPlacementTest, TheActionFormsNumberFieldsKeepTheFieldsBelowAndTheButtonsInView)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(2, QStringLiteral("Main bank")), 0);
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    ASSERT_TRUE(Shows(QStringLiteral("action form")));
    EXPECT_GE(CheckEveryKeypadField(QStringLiteral("action")), 1);

    // With the keypad up for the date, a press where the account field
    // stands reaches the field: its list opens.
    PressField(1);
    ASSERT_TRUE(KeypadShown());
    PressField(3);
    EXPECT_GE(OpenPopup(), 0) << "the press on the account field did not reach it";
}

TEST_F(KeypadPlacementTest, ACardsNumberFieldsKeepPaidFromAndTheButtonsInView)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(2, QStringLiteral("Main bank")), 0);
    PressNew();
    PressField(134);
    Choose(kCardType);
    ASSERT_TRUE(Shows(QStringLiteral("card form")));
    int checked = CheckEveryKeypadField(QStringLiteral("card"));
    ScrollTo(147);
    checked += CheckEveryKeypadField(QStringLiteral("card_more"));
    EXPECT_GE(checked, 1);
}

TEST_F(KeypadPlacementTest, TheOptionsEditBoxKeepsOkAndCancelInView)
{
    ChooseMenuItem(QStringLiteral("Options"));
    ASSERT_TRUE(Shows(QStringLiteral("options")));
    ASSERT_NO_FATAL_FAILURE(EditOptionRow(kMonthStartDayRow));
    ASSERT_TRUE(Shows(QStringLiteral("option edit box")));
    EXPECT_GE(CheckEveryKeypadField(QStringLiteral("option")), 1);
}

}  // namespace
