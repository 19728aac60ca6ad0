// The first-run wizard's terms page on the X server at the window's default
// size: the terms box ends above the Back/Next strip with a gap, shows its
// lines whole, and scrolls to the terms' last line.
#include "display_fixture.h"

#include "wizard_presses.h"

#include "foundation/site_address.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// The least room between the box and the strip below it.
constexpr int kGapAboveButtons = 3;

class FirstRunTermsTest : public DisplayTest {
protected:
    void BeforeStart() override { answerFirstRun_ = false; }
};

TEST_F(FirstRunTermsTest, TheTermsEndAboveTheButtonStripAndScroll)
{
    ASSERT_EQ(WizardState().Kind, 1);
    Act([this] { PressWizardNext(Window()); });
    ASSERT_EQ(WizardState().Page, 3);
    ASSERT_TRUE(Shows(QStringLiteral("terms page")));
    SaveServerPicture(QStringLiteral("first_run_terms"));

    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    ASSERT_TRUE(box.isVisible());
    const int stripTop = Window().DetailedCanvas->y() + WizardState().ButtonsTop;
    EXPECT_LE(box.geometry().bottom() + 1, stripTop - kGapAboveButtons)
        << "the box ends at " << box.geometry().bottom() + 1 << ", the strip begins at " << stripTop;

    // No line stands cut at the box's foot: the last line it shows ends
    // inside the text area.
    const int viewBottom = box.viewport()->height();
    const QRect lastLine = box.cursorRect(box.cursorForPosition(QPoint(4, viewBottom - 1)));
    const int lastLineBottom = lastLine.bottom() + 1;
    EXPECT_LE(lastLineBottom, viewBottom) << "a line is cut at the box's foot";

    // The rest is reached by scrolling, to the terms' end.
    QScrollBar& bar = *box.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "the terms fit without scrolling";
    Act([&bar] { bar.setValue(bar.maximum()); });
    ASSERT_TRUE(Shows(QStringLiteral("terms scrolled to their end")));
    SaveServerPicture(QStringLiteral("first_run_terms_end"));
    EXPECT_TRUE(box.cursorForPosition(QPoint(4, viewBottom - 2)).block().text().contains(MakerSiteAddress()));
}

}  // namespace
