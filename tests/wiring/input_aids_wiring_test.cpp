// The detail window's input aids with the list screens joined: the date
// field's calendar is the lists' calendar, and a date clicked in it comes
// back into the field; the Payments list keeps its own display currency.
#include "program_fixture.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_field_editors.h"
#include "detail/detail_input_aids.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "lists/lists_state.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InputAidsWiringTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        SetClockForTest(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        Settings().DateFieldOption = true;
        DetailServices().PlaceDetailCanvas(350, 420, true);
        Shell().CurrentScreenType = ScreenType::Payments;
        Shell().CurrentScreenSubType = 0;
        DetailEditorState& d = DetailState();
        d.DetailMode = 1;
        d.DetailFocus[1] = 0;
        SetDetailedCanvasTop(0);
        Page(0).Top = 30;
        Page(0).ScrollOffset = 0;
        Page(0).VisibleBottom = 300;
        DetailField& f = Fld(182);
        f = DetailField{};
        f.Kind = 100;
        f.Left = 40;
        f.Top = 20;
        f.Right = 200;
        f.Bottom = 44;
        f.Active = kTrue16;
        f.Visible = kTrue16;
    }
};

TEST_F(InputAidsWiringTest, APaymentDateChosenInTheCalendar)
{
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    QCalendarWidget& calendar = *Window().AFDatePicker1;
    DWin_FieldClick(182, 50, 54);
    ASSERT_FALSE(box.isHidden());
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();

    // Open under the box at today, which the empty field already holds.
    ASSERT_FALSE(calendar.isHidden());
    EXPECT_EQ(QDate(2026, 3, 14), calendar.selectedDate());
    EXPECT_EQ(box.y() + box.height(), calendar.y());
    EXPECT_EQ(box.x(), calendar.x());
    EXPECT_EQ(FormatDate(DateSerial(2026, 3, 14)), Fld(182).Text);
    EXPECT_EQ(QStringLiteral("Select payment time"), calendar.toolTip());
    SaveWindowPicture(QStringLiteral("detail_date_picker.png"));

    // The calendar's own click signal, as a press on a day raises it.
    emit calendar.clicked(QDate(2026, 4, 9));
    Settle();
    EXPECT_TRUE(calendar.isHidden());
    EXPECT_EQ(DateSerial(2026, 4, 9), ListsState().PickedDate);
    EXPECT_EQ(FormatDate(DateSerial(2026, 4, 9)), box.toPlainText());
    EXPECT_EQ(FormatDate(DateSerial(2026, 4, 9)), Fld(182).Text);
}

TEST_F(InputAidsWiringTest, PaymentsDisplayCurrencyIsTheListsAndNoSettingIsWritten)
{
    const qint32 second = Settings().SecondAmountCurrencyID;
    const qint32 display = Settings().DisplayCurrencyID;
    SetDisplayCurrency(44);
    EXPECT_EQ(44, ListsState().PaymentsDisplayCurrencyID);
    EXPECT_EQ(second, Settings().SecondAmountCurrencyID);
    EXPECT_EQ(display, Settings().DisplayCurrencyID);
}

}  // namespace
