// The one-time usage tips on the X server: the tip a new record opens says
// how to finish it and stands beside the window, not on its fields; the
// paging tip leaves the next press on the bar to the bar.
#include "list_screens.h"

#include "language/language_tables.h"
#include "lists/toolbar.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace list_screens;

class UsageTipsTest : public ListScreensTest {
protected:
    UsageTipsTest() : ListScreensTest(QStringLiteral("tips")) {}

    // A press where the window shows point: it reaches whatever control
    // stands on top there, as the X server hands it on.
    QWidget* PressAt(QPoint point)
    {
        QWidget* top = Window().childAt(point);
        if (top != nullptr) {
            QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(&Window(), point));
            Settle();
        }
        return top;
    }

    QPoint InWindow(const QWidget& control, QPoint at) { return control.mapTo(&Window(), at); }

    bool TipShown(int tip) { return IsAboutCanvasVisible() && MessagePanel().PendingMsgAction == QLatin1String("UT") && MessagePanel().UsageTipNumber == tip; }
};

TEST_F(UsageTipsTest, TheNewRecordTipSaysHowToFinishItAndLeavesTheFieldsFree)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    PressNew();
    ASSERT_TRUE(TipShown(7));
    ASSERT_TRUE(Shows(QStringLiteral("new_account_tip")));
    KeepPicture(LastShown(), QStringLiteral("tips_new_account"));
    // Not the getting-started text: that one asks for the accounts being
    // added.
    EXPECT_NE(MessagePanel().MessageText, GetResourceText(71, 1));
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(71, 13));

    const QRect form = Window().DetailedCanvas->geometry();
    const QRect tip = Window().AboutCanvas->geometry();
    EXPECT_FALSE(form.intersects(tip)) << "tip at " << tip.x() << "," << tip.y() << " " << tip.width() << "x"
                                       << tip.height() << " over the window at " << form.x() << "," << form.y() << " "
                                       << form.width() << "x" << form.height();
    // Every field stands free: a press on it reaches the window (or the
    // field's open box), not the tip.
    const DetailPage& page = Page(0);
    for (int i = page.FirstField; i <= page.LastField; ++i) {
        const DetailField& f = Fld(i);
        if (f.Visible == 0 || f.Active == 0 || f.Bottom > page.VisibleBottom) {
            continue;
        }
        const QPoint at = InWindow(*Window().DetailedCanvas,
                                   QPoint((f.Left + f.Right) / 2, page.Top + (f.Top + f.Bottom) / 2 - page.ScrollOffset));
        EXPECT_NE(Window().childAt(at), Window().AboutCanvas) << "field " << i << " under the tip";
    }
    // The middle of the window is the window's too.
    EXPECT_EQ(Window().childAt(InWindow(*Window().DetailedCanvas, Window().DetailedCanvas->rect().center())),
              Window().DetailedCanvas);
}

TEST_F(UsageTipsTest, ThePagingTipLeavesTheNextPressToTheBar)
{
    ChooseMenuItem(QStringLiteral("Categories"));
    ResizeWindow(1000, 420);
    ASSERT_TRUE(Shows(QStringLiteral("categories")));
    // Expenses and Income opened (their marks at the rows' left end): the
    // list runs over two pages.
    for (int line : {2, 1}) {
        ClickMainCanvas(QPoint(4, ListRowTop(line) + ListRowHeight() / 2));
        Settle();
    }
    const auto firstLine = [this](const QString& step) {
        const Rows rows = ListRows(step);
        return rows.empty() ? QString() : Texts(rows.front()).join(u'|');
    };
    const QString page1 = firstLine(QStringLiteral("categories_page_1"));
    const auto arrow = [this](int button) {
        return InWindow(*Window().MainCanvas,
                        QPoint((ToolbarButtonLeft(button) + ToolbarButtonRight(button)) / 2, ToolbarTop() + 5));
    };

    PressAt(arrow(7));
    ASSERT_TRUE(TipShown(5));
    const QString page2 = firstLine(QStringLiteral("categories_page_2_tip"));
    ASSERT_NE(page2, page1);

    // The next press on the bar pages back; the tip stays until it is
    // answered.
    PressAt(arrow(2));
    EXPECT_EQ(firstLine(QStringLiteral("categories_page_1_again")), page1)
        << "the press on the bar's arrow was taken by the tip";
    EXPECT_TRUE(TipShown(5));
}

}  // namespace
