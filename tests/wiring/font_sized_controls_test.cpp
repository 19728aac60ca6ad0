// The controls the fonts size in the running program: the detail window's
// text box and the wait label take the display font's size, at the start
// and after a size is chosen in Options; and the list's progress bar drawn
// on the drawing area.
#include "program_fixture.h"

#include "option_row_presses.h"

#include "wiring/layer_wiring.h"

#include "datastore/datastore_seams.h"
#include "datastore/setting_defaults.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>

#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kSeparatorRow = 41;  // free text
constexpr int kFontSizeRow = 77;

class FontSizedControlsTest : public OptionRowPresses<StartedProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    QLabel& WaitLabel() { return *Window().findChild<QLabel*>(QStringLiteral("WaitLabel")); }

    void ChooseFontSize(const QString& points)
    {
        OpenOptionRow(kFontSizeRow);
        PressOptionValue();
        ChooseValueText(points);
        DetailServices().AFButtonDetailedOK_Click();
        Settle();
    }

    // The separator row's value open in the text box, its picture saved.
    QPlainTextEdit& OpenTextBox(const QString& picture)
    {
        OpenOptionRow(kSeparatorRow);
        PressOptionValue();
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        box.setPlainText(QStringLiteral("Mj;|"));
        SaveWindowPicture(picture);
        return box;
    }

    // The wait label as a slow command shows it, its picture saved.
    QLabel& ShowWait(const QString& picture)
    {
        DataStoreServices().ShowWaitLabel(QString());
        Settle();
        SaveWindowPicture(picture);
        return WaitLabel();
    }
};

// Until a size is picked the display font's size is the language's (12),
// while the window measures in its own smaller font: the label is sized by
// its own font, so its text fits inside the frame; a chosen size reaches
// both controls.
TEST_F(FontSizedControlsTest, TheTextBoxAndTheWaitLabelTakeTheDisplayFontsSize)
{
    ASSERT_EQ(Fonts().FontPointSize, 12);
    struct Step {
        const char* chosen;
        int points;
        const char* name;
    };
    const Step steps[] = {{nullptr, 12, "start"}, {"13", 13, "size_13"}, {"9", 9, "size_9"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.chosen != nullptr) {
            ChooseFontSize(QString::fromLatin1(s.chosen));
            ASSERT_EQ(Fonts().FontPointSize, s.points);
        }
        QLabel& label = ShowWait(QStringLiteral("wait_label_%1.png").arg(QLatin1String(s.name)));
        ASSERT_TRUE(label.isVisible());
        EXPECT_EQ(label.font().pointSize(), s.points);
        // The height the fonts gave it, not one of its own at the show.
        EXPECT_EQ(label.height(), LayoutMetrics().RowMetrics[1] + 3);
        EXPECT_LE(label.sizeHint().width(), label.width()) << label.text().toStdString();
        EXPECT_LE(label.sizeHint().height(), label.height());
        EXPECT_EQ(label.y(), 70);
        DataStoreServices().HideWaitLabel();

        QPlainTextEdit& box = OpenTextBox(QStringLiteral("text_box_%1.png").arg(QLatin1String(s.name)));
        ASSERT_TRUE(box.isVisible());
        EXPECT_EQ(box.font().pointSize(), s.points);
        // Placed over the field at the field's height, a whole line inside.
        EXPECT_EQ(box.height(), LayoutMetrics().RowMetrics[2]);
        EXPECT_LE(QFontMetrics(box.font()).height(), box.viewport()->height());
        CancelDetailedWindow();
        Settle();
    }
}

// The progress bar on a list screen: black from the left edge, the fraction
// of the list's width wide, rows 20 to 49, and nothing else painted; the
// middle steps too small to show leave the bar as it was.
TEST_F(FontSizedControlsTest, TheListProgressBarIsDrawnOnTheDrawingArea)
{
    Show(ScreenType::Actions);
    Settle();
    OVCanvas& c = *Window().MainCanvas;
    const int width = c.MyWidth();
    const int height = c.MyHeight();
    std::vector<qint32> before;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            before.push_back(c.Pixel(x, y));
        }
    }
    const int w = Shell().ListWidth;
    ASSERT_GT(w, 100);
    struct Case {
        float fraction;
        int width;  // the bar's width after the call
    };
    const Case cases[] = {
        {0.1f, qRound(w * 0.1)}, {0.3f, qRound(w * 0.3)}, {0.35f, qRound(w * 0.3)},
        {0.5f, qRound(w * 0.5)}, {0.9f, qRound(w * 0.9)}, {1.5f, w},
    };
    Money().ListProgressDrawn = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fraction);
        float fraction = k.fraction;
        DrawListProgressBar(fraction);
        int changedOutside = 0;
        int notBlackInside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const qint32 now = c.Pixel(x, y);
                if (y >= 20 && y < 50 && x < k.width) {
                    notBlackInside += now != 0 ? 1 : 0;
                } else {
                    changedOutside += now != before[std::size_t(y * width + x)] ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(notBlackInside, 0);
        EXPECT_EQ(changedOutside, 0);
        if (k.fraction == 0.5f) {
            SaveWindowPicture(QStringLiteral("list_progress_half.png"));
        }
    }
}

}  // namespace
