// Presses on the detail canvas: the close box, the bottom buttons and the
// gaps between them, the fields of the page (overlaps, inactive, invisible,
// below the visible bottom), the bottom strip, the drag when nothing is hit,
// and the wizard page's buttons and zones.
#include "detail_fixture.h"

#include "detail/detail_presses.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

enum class Outcome { Cancel, Ok, Third, Drag, Field1, Field5, Field6 };

const char* Name(Outcome o)
{
    switch (o) {
    case Outcome::Cancel: return "Cancel";
    case Outcome::Ok: return "Ok";
    case Outcome::Third: return "Third";
    case Outcome::Drag: return "Drag";
    case Outcome::Field1: return "Field1";
    case Outcome::Field5: return "Field5";
    case Outcome::Field6: return "Field6";
    }
    return "?";
}

class PressTest : public DetailTest {
protected:
    // A window 350 x 420 with its button row at 380 (OK 80-140, Cancel
    // 145-205, more 210-270) and page 0 from y 30, visible to 370 of it.
    void Lay(bool rightToLeft)
    {
        SetScreen(1);
        SetRightToLeft(rightToLeft);
        FoundationUi().EditRowHeight = 27;
        LayoutMetrics().DetailLineHeight = 20;
        Fonts().DetailButtonWidth = 60;
        DetailEditorState& s = DetailState();
        s.DetailMode = 1;
        s.DetailButtonsTop = 380;
        s.OkButtonLeft = 80;
        s.CancelButtonLeft = 145;
        s.ThirdButtonLeft = 210;
        s.ThirdButtonShown = true;
        s.DetailDragging = false;
        DetailPage& p = Page(0);
        p.Top = 30;
        p.VisibleBottom = 370;
        p.ScrollOffset = 0;
        p.FirstField = 0;
        p.LastField = 10;
        // 0 inactive, 1 and 2 overlapping, 3 invisible, all on one spot;
        // 4 reaches below the visible bottom; 5 between OK and Cancel in
        // the button row; 6 right of the buttons, above the bottom strip.
        Switch(0, 10, 10, 100, 30, false, true);
        Switch(1, 10, 10, 100, 30, true, true);
        Switch(2, 10, 10, 100, 30, true, true);
        Switch(3, 110, 10, 200, 30, true, false);
        Switch(4, 150, 300, 200, 380, true, true);
        Switch(5, 141, 355, 144, 365, true, true);
        Switch(6, 300, 360, 340, 369, true, true);
        Window().DetailedCanvas->show();
        RecordedDetailCalls().clear();
        // Only where a press lands matters here, not what saving then does.
        DetailServices().AFButtonDetailedOK_Click = [] {
            RecordedDetailCalls() << QStringLiteral("AFButtonDetailedOK_Click()");
        };
        DetailServices().NextDetailPage = [] { RecordedDetailCalls() << QStringLiteral("NextDetailPage()"); };
    }

    static void Switch(int i, int left, int top, int right, int bottom, bool active, bool visible)
    {
        DetailField& f = Fld(i);
        f = DetailField{};
        f.Left = qint16(left);
        f.Top = qint16(top);
        f.Right = qint16(right);
        f.Bottom = qint16(bottom);
        f.Kind = 55;
        f.Active = active ? kTrue16 : 0;
        f.Visible = visible ? kTrue16 : 0;
    }

    void Press(int x, int y)
    {
        QTest::mousePress(Window().DetailedCanvas, Qt::LeftButton, {}, QPoint(x, y));
    }

    Outcome Seen()
    {
        if (Window().DetailedCanvas->isHidden()) {
            return Outcome::Cancel;
        }
        const QStringList& calls = RecordedDetailCalls();
        if (calls.contains(QStringLiteral("AFButtonDetailedOK_Click()"))) {
            return Outcome::Ok;
        }
        if (calls.contains(QStringLiteral("NextDetailPage()"))) {
            return Outcome::Third;
        }
        for (auto [i, o] : {std::pair{1, Outcome::Field1}, {5, Outcome::Field5}, {6, Outcome::Field6}}) {
            if (Fld(i).Code == 1) {
                return o;
            }
        }
        return DetailState().DetailDragging ? Outcome::Drag : Outcome::Cancel;
    }
};

TEST_F(PressTest, PointsReachTheButtonTheFieldOrADrag)
{
    struct Case {
        int x;
        int y;
        bool rtl;
        Outcome expected;
    };
    const Case cases[] = {
        // The close box: 18 pixels from the right edge, above the row height.
        {332, 26, false, Outcome::Cancel},
        {331, 26, false, Outcome::Drag},
        {332, 27, false, Outcome::Drag},
        {349, 0, false, Outcome::Cancel},
        {18, 0, true, Outcome::Cancel},
        {19, 0, true, Outcome::Drag},
        {332, 0, true, Outcome::Drag},
        // The buttons, inclusive at both edges, and the gaps.
        {80, 380, false, Outcome::Ok},
        {140, 402, false, Outcome::Ok},
        {79, 380, false, Outcome::Drag},
        {145, 390, false, Outcome::Cancel},
        {205, 390, false, Outcome::Cancel},
        {210, 390, false, Outcome::Third},
        {270, 390, false, Outcome::Third},
        {140, 403, false, Outcome::Drag},
        // A gap in the button row still reaches a field there.
        {142, 390, false, Outcome::Field5},
        // Overlapping fields: the lowest active and visible index wins.
        {50, 50, false, Outcome::Field1},
        {150, 50, false, Outcome::Drag},
        // A field whose bottom passes the visible bottom cannot be pressed.
        {170, 340, false, Outcome::Drag},
        // The bottom 22 pixels belong to the buttons.
        {320, 397, false, Outcome::Field6},
        {320, 398, false, Outcome::Drag},
    };
    for (const Case& c : cases) {
        Lay(c.rtl);
        Press(c.x, c.y);
        EXPECT_STREQ(Name(c.expected), Name(Seen())) << "press at " << c.x << ", " << c.y << (c.rtl ? " rtl" : "");
        EXPECT_EQ(0, Fld(2).Code) << "the second of two overlapping fields never opens";
    }
}

TEST_F(PressTest, WithoutARecordEveryPressOnTheFieldsDrags)
{
    Lay(false);
    DetailState().DetailMode = 0;
    Press(50, 50);
    EXPECT_EQ(0, Fld(1).Code);
    EXPECT_TRUE(DetailState().DetailDragging);
}

TEST_F(PressTest, ADragMovesTheWindowWithTheMouseAndTheReleaseEndsIt)
{
    Lay(false);
    SetDetailedCanvasLeft(5);
    SetDetailedCanvasTop(40);
    Press(150, 50);
    ASSERT_TRUE(DetailState().DetailDragging);
    DragDetailWindow(160, 45);
    EXPECT_EQ(15, DetailedCanvasLeft());
    EXPECT_EQ(35, DetailedCanvasTop());
    // The anchor stays: the canvas moved under the mouse.
    DragDetailWindow(160, 45);
    EXPECT_EQ(25, DetailedCanvasLeft());
    QTest::mouseRelease(Window().DetailedCanvas, Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_FALSE(DetailState().DetailDragging);
    DragDetailWindow(200, 100);
    EXPECT_EQ(25, DetailedCanvasLeft());
}

TEST_F(PressTest, ADoubleClickRepeatsTheLastPress)
{
    Lay(false);
    Press(50, 50);
    ASSERT_EQ(1, Fld(1).Code);
    emit Window().DetailedCanvas->DblClick();
    EXPECT_EQ(0, Fld(1).Code) << "the switch pressed a second time at the same point";
    Press(320, 397);
    emit Window().DetailedCanvas->DblClick();
    EXPECT_EQ(0, Fld(6).Code);
    EXPECT_EQ(0, Fld(1).Code);
}

class WizardPressTest : public PressTest {
protected:
    void LayWizard(int kind, int page)
    {
        Lay(false);
        SetScreen(20);
        WizardStateRecord& wz = WizardState();
        wz.Kind = kind;
        wz.Page = page;
        wz.ButtonsTop = 300;
        wz.NextLeft = 250;
        wz.BackLeft = 200;
        wz.BackShown = true;
        wz.FileChooserLeft = 20;
        wz.FileChooserRight = 120;
        wz.FileChooserTop = 60;
        wz.FileChooserBottom = 80;
        wz.LayoutThumbsX = 20;
        wz.LayoutThumbsY = 40;
        ShellServices().WizardFinished = [](bool fix, bool make) {
            PlaceholderShellCalls() << QStringLiteral("WizardFinished(%1,%2)").arg(fix).arg(make);
        };
        PlaceholderShellCalls().clear();
    }

    QString Calls() const
    {
        QStringList all = PlaceholderShellCalls();
        all << RecordedDetailCalls();
        all.removeIf([](const QString& c) { return c.startsWith(QLatin1String("DrawPressed")); });
        return all.join(QLatin1Char(' '));
    }
};

TEST_F(WizardPressTest, ButtonsZonesAndTheCloseBoxOfAWizardPage)
{
    struct Case {
        int kind;
        int page;
        int x;
        int y;
        const char* expected;
    };
    const Case cases[] = {
        {5, 1, 250, 300, "WizardNext"},
        {5, 1, 285, 316, "WizardNext"},
        {5, 1, 286, 316, ""},
        {5, 1, 250, 317, ""},
        {5, 1, 235, 310, "WizardBack"},
        {3, 7, 20, 60, "FileChooserClick(20,60)"},
        {3, 6, 20, 60, ""},
        {2, 1, 120, 80, "FileChooserClick(120,80)"},
        {5, 1, 340, 5, "WizardFinished(1,1)"},
        {13, 2, 340, 5, "WizardFinished(1,0)"},
        // The first-run wizard has no close box.
        {1, 1, 340, 5, ""},
        // Dashboard layouts: row 2, column 3 of thumbnails 40 x 35 from (20, 40).
        {14, 1, 105, 78, "SetPageLayout(0,3/2/9)"},
        {14, 1, 349, 41, "SetPageLayout(0,2/1/2)"},
        {14, 1, 0, 30, "SetPageLayout(0,1/1/9)"},
    };
    for (const Case& c : cases) {
        LayWizard(c.kind, c.page);
        Press(c.x, c.y);
        const QString calls = Calls();
        if (*c.expected == 0) {
            EXPECT_TRUE(DetailState().DetailDragging) << c.kind << " at " << c.x << ", " << c.y << ": " << calls.toStdString();
        } else {
            EXPECT_TRUE(calls.contains(QLatin1String(c.expected)))
                << c.kind << " at " << c.x << ", " << c.y << ": " << calls.toStdString();
        }
    }
}

TEST_F(WizardPressTest, BackIsOnlyThereWhenShown)
{
    LayWizard(5, 2);
    WizardState().BackShown = false;
    Press(210, 305);
    EXPECT_FALSE(Calls().contains(QLatin1String("WizardBack")));
    EXPECT_TRUE(DetailState().DetailDragging);
}

}  // namespace
