// The detail window on the X server: opening it, a field that moves the
// buttons, the popup list of a field, Cancel and OK, then a deletion with
// its question, each shown as drawn.
#include "display_fixture.h"

#include "detail/detail_state.h"
#include "language/fonts_state.h"
#include "lists/lists_state.h"
#include "lists/toolbar.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

#include "datastore/settings_state.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kAccountType = 134;
constexpr int kAccountName = 128;
constexpr qint32 kCash = 3;
constexpr qint32 kDeleteCommand = 2;

class DetailTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(1000, 700);
        ChooseMenuItem(QStringLiteral("Accounts"));
        ASSERT_TRUE(Shows(QStringLiteral("accounts")));
    }

    void PressToolbarButton(int button)
    {
        ClickMainCanvas(QPoint((ToolbarButtonLeft(button) + ToolbarButtonRight(button)) / 2, ToolbarTop() + 5));
    }

    // The first button of the message panel when one is up (a tip after
    // New asks nothing that matters here).
    void AnswerPanel(const QString& step)
    {
        if (!IsAboutCanvasVisible()) {
            return;
        }
        const MessagePanelState& p = MessagePanel();
        if (p.MsgButtonCount > 0) {
            Click(Window().AboutCanvas, QPoint(p.MsgButton1Left + 25, p.MsgButtonTop + 3));
        } else {
            Click(Window().AboutCanvas, QPoint(AboutCanvasWidth() / 2, AboutCanvasHeight() / 2));
        }
        EXPECT_FALSE(IsAboutCanvasVisible()) << step.toStdString();
        EXPECT_TRUE(Shows(step));
    }

    void PressField(int index)
    {
        const DetailField& f = Fld(index);
        const DetailPage& p = Page(0);
        Click(Window().DetailedCanvas, QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
    }

    void ChooseInPopupList(qint32 itemData)
    {
        QListWidget& list = *Window().LS[0];
        ASSERT_FALSE(list.isHidden());
        int row = -1;
        for (int i = 0; i < Window().PopupList(0).count(); ++i) {
            if (Window().PopupList(0).itemData(i) == itemData) {
                row = i;
            }
        }
        ASSERT_GE(row, 0) << "no row " << itemData << " in " << ListRows(Window().PopupList(0)).join('|').toStdString();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }

    void PressDetailButton(int left)
    {
        Click(Window().DetailedCanvas,
              QPoint(left + Fonts().DetailButtonWidth / 2, DetailState().DetailButtonsTop + 4));
    }

    void OpenNewCashAccount(const QString& step)
    {
        PressToolbarButton(3);
        ASSERT_FALSE(Window().DetailedCanvas->isHidden());
        ASSERT_TRUE(Shows(step + QStringLiteral(" opened")));
        AnswerPanel(step + QStringLiteral(" tip answered"));
        PressField(kAccountType);
        ASSERT_TRUE(Shows(step + QStringLiteral(" type list")));
        ChooseInPopupList(kCash);
        ASSERT_EQ(Fld(kAccountType).Code, kCash);
        ASSERT_TRUE(Shows(step + QStringLiteral(" cash")));
    }
};

TEST_F(DetailTest, OpeningAFieldThatMovesTheButtonsCancelOkAndADeletionReachTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenNewCashAccount(QStringLiteral("first")));
    SaveServerPicture(QStringLiteral("detail_cash"));
    // A cash account has no third button: Cancel now stands where it did
    // not, and a press on it is a press on what the window shows.
    EXPECT_FALSE(DetailState().ThirdButtonShown);
    PressDetailButton(DetailState().CancelButtonLeft);
    EXPECT_TRUE(Window().DetailedCanvas->isHidden()) << "Cancel closes the window";
    EXPECT_TRUE(Shows(QStringLiteral("cancelled")));
    SaveServerPicture(QStringLiteral("detail_cancelled"));

    ASSERT_NO_FATAL_FAILURE(OpenNewCashAccount(QStringLiteral("second")));
    PressField(kAccountName);
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    ASSERT_FALSE(box.isHidden());
    QTest::keyClicks(&box, QStringLiteral("Wallet"));
    ASSERT_TRUE(Shows(QStringLiteral("name typed")));
    PressDetailButton(DetailState().OkButtonLeft);
    ASSERT_TRUE(Window().DetailedCanvas->isHidden()) << messages_.Texts().join('|').toStdString();
    EXPECT_TRUE(Shows(QStringLiteral("saved")));
    SaveServerPicture(QStringLiteral("detail_saved"));
    ASSERT_GE(ListPage().RowsPainted, 2) << "the new account is listed";

    // The account's row pressed, its menu's Delete, the question answered.
    Settings().ConfirmDelete = true;
    const int rowHeight = LayoutMetrics().RowMetrics[0];
    ClickMainCanvas(QPoint(60, LayoutMetrics().ListTop + rowHeight + rowHeight / 2));
    timers_.Advance(300);
    // A press on a row opens its menu.
    ASSERT_TRUE(Shows(QStringLiteral("row menu")));
    SaveServerPicture(QStringLiteral("row_menu"));
    ChooseInPopupList(kDeleteCommand);
    ASSERT_TRUE(Shows(QStringLiteral("delete asked")));
    SaveServerPicture(QStringLiteral("delete_asked"));
    AnswerPanel(QStringLiteral("deleted"));
    SaveServerPicture(QStringLiteral("deleted"));
    EXPECT_EQ(ListPage().RowsPainted, 1) << "only the header row is left";
}

}  // namespace
