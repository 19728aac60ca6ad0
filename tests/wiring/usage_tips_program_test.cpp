// The one-time usage tips in the running program at the window's first size
// (373 x 433), every tip still to be seen: a tip never stands on a field of
// the detail window nor takes a press meant for it, and it goes with the
// window it is about.
#include "program_fixture.h"

#include "detail_window_presses.h"

#include "wiring/layer_wiring.h"

#include "datastore/settings_state.h"
#include "detail/detail_lifecycle.h"
#include "lists/lists_state.h"
#include "lists/toolbar.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

#include <QListWidget>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kNewRecordTip = 7;
constexpr int kPanelsTip = 6;
constexpr int kPagingTip = 5;
constexpr int kNextPageButton = 7;

class UsageTipsProgramTest : public DetailPresses<ProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        ASSERT_EQ(Window().size(), QSize(373, 433)) << "not the first size";
        Settings().UsageTipMask = 0;
    }

    bool TipShown(int tip) const
    {
        return IsAboutCanvasVisible() && MessagePanel().PendingMsgAction == QLatin1String("UT") &&
               MessagePanel().UsageTipNumber == tip;
    }

    // A press where the window shows point reaches whatever control stands
    // on top there, as the display hands it on.
    void PressAt(QPoint point)
    {
        QWidget* top = Window().childAt(point);
        ASSERT_NE(top, nullptr);
        QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(&Window(), point));
        Settle();
    }

    // The middle of a field of the first page, in the window.
    QPoint FieldPoint(int index)
    {
        const DetailField& f = Fld(index);
        const DetailPage& page = Page(0);
        return Window().DetailedCanvas->mapTo(
            &Window(), QPoint((f.Left + f.Right) / 2, page.Top + (f.Top + f.Bottom) / 2 - page.ScrollOffset));
    }

    // Every field of the first page in view has the form on top of it.
    void ExpectFieldsFree()
    {
        const DetailPage& page = Page(0);
        int free = 0;
        for (int i = page.FirstField; i <= page.LastField; ++i) {
            const DetailField& f = Fld(i);
            if (f.Visible == 0 || f.Active == 0 || f.Top < page.ScrollOffset || f.Bottom > page.VisibleBottom) {
                continue;
            }
            const QWidget* on = Window().childAt(FieldPoint(i));
            EXPECT_NE(on, Window().AboutCanvas) << "field " << i << " under the tip";
            free += on != Window().AboutCanvas ? 1 : 0;
        }
        EXPECT_GT(free, 3);
    }
};

TEST_F(UsageTipsProgramTest, TheNewRecordTipLeavesTheAccountFormsFieldsFree)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    PressNew();
    SaveWindowPicture(QStringLiteral("new_account_first_size.png"));
    ASSERT_NO_FATAL_FAILURE(ExpectFieldsFree());
    // Currency, type, active, account number and credit limit take their
    // first press.
    for (int field : {132, 134, 130}) {
        SCOPED_TRACE(field);
        PressAt(FieldPoint(field));
        EXPECT_GE(OpenPopup(), 0) << "the press did not open the field's list";
        for (auto* list : Window().LS) {
            list->hide();
        }
        Settle();
    }
    for (int field : {136, 140}) {
        SCOPED_TRACE(field);
        ASSERT_NO_FATAL_FAILURE(ScrollTo(field));
        PressAt(FieldPoint(field));
        EXPECT_EQ(DetailState().EditFieldIndex, field) << "the press did not open the field's box";
    }
    EXPECT_FALSE(TipShown(kNewRecordTip) && Window().AboutCanvas->geometry().intersects(Window().DetailedCanvas->geometry()));
}

TEST_F(UsageTipsProgramTest, ThePanelsTipTakesNoPressMeantForTheActionForm)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(2, QStringLiteral("Household bank")), 0);
    Settings().UsageTipMask = 0;
    ChooseMenuItem(QStringLiteral("Actions"));
    PressNew();
    ASSERT_NO_FATAL_FAILURE(ScrollTo(7));
    PressField(7);
    QTest::keyClicks(Window().AFTextboxDetailed, QStringLiteral("3"));
    Settle();
    SaveWindowPicture(QStringLiteral("action_payments_typed_first_size.png"));
    ASSERT_NO_FATAL_FAILURE(ExpectFieldsFree());
    // The first press on the form is the form's: the date opens its box.
    PressAt(FieldPoint(1));
    EXPECT_EQ(DetailState().EditFieldIndex, 1) << "the first press was taken";

    // A tip that did show goes with the window it is about.
    if (TipShown(kPanelsTip)) {
        CancelDetailedWindow();
        Settle();
        EXPECT_FALSE(IsAboutCanvasVisible());
    }
}

// The paging tip is about the list it pages and leaves with it.
TEST_F(UsageTipsProgramTest, ThePagingTipLeavesWithItsList)
{
    ChooseMenuItem(QStringLiteral("Persons"));
    for (int i = 1; i <= 20; ++i) {
        PressNew();
        Type(235, QStringLiteral("Person %1").arg(i, 2, 10, QLatin1Char('0')));
        PressOk();
    }
    Settings().UsageTipMask = 0;
    ASSERT_EQ(ListPage().ToolbarButtonStates[kNextPageButton], 0) << "the list fits one page";
    ToolbarButtonClick((ToolbarButtonLeft(kNextPageButton) + ToolbarButtonRight(kNextPageButton)) / 2);
    Settle();
    ASSERT_TRUE(TipShown(kPagingTip));
    SaveWindowPicture(QStringLiteral("paging_tip.png"));
    for (const char* screen : {"Actions", "ReportByCategories"}) {
        SCOPED_TRACE(screen);
        ChooseMenuItem(QString::fromLatin1(screen));
        Settle();
        SaveWindowPicture(QStringLiteral("paging_tip_left_for_%1.png").arg(QString::fromLatin1(screen)));
        EXPECT_FALSE(IsAboutCanvasVisible()) << "the tip stands over another screen";
        ChooseMenuItem(QStringLiteral("Persons"));
        ToolbarButtonClick((ToolbarButtonLeft(kNextPageButton) + ToolbarButtonRight(kNextPageButton)) / 2);
        Settle();
        ASSERT_TRUE(TipShown(kPagingTip)) << "an unanswered tip comes again";
    }
}

}  // namespace
