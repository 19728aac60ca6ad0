// The display font's size chosen on the Options screen of the running
// program: texts are measured in the new size, so the rows grow with it,
// the screen is painted once at its new row height, and a restart keeps it.
#include "program_fixture.h"

#include "list_presses.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_field_editors.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "datastore/setting_defaults.h"
#include "foundation/text_measure.h"
#include "foundation/widgets/canvas.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "lists/row_selection.h"
#include "shell/frm_main.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kFontSizeRow = 77;

class FontSizeOptionTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    int PaintedRowOf(int option) const
    {
        const ListPageState& p = ListPage();
        for (int r = 0; r < p.RowsPainted && r < int(p.RowRecordIds.size()); ++r) {
            if (p.RowRecordIds[std::size_t(r)] == option) {
                return r;
            }
        }
        return -1;
    }

    // The size row opened with two quick presses, the size chosen in the
    // value's list, and OK.
    void ChooseFontSize(const QString& points)
    {
        ChooseMenuItem(QStringLiteral("Options"));
        ShowOptionsAtOption(kFontSizeRow);
        Settle();
        const int row = PaintedRowOf(kFontSizeRow);
        ASSERT_GE(row, 0);
        DoublePressListRow(timers_, row);
        Settle();
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
        const DetailField& f = Fld(174);
        const DetailPage& p = Page(0);
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
        Settle();
        QListWidget& list = *Window().LS[0];
        ASSERT_FALSE(list.isHidden());
        int chosen = -1;
        for (int i = 0; i < list.count(); ++i) {
            if (Window().PopupList(0).text(i) == points) {
                chosen = i;
            }
        }
        QStringList offered;
        for (int i = 0; i < list.count(); ++i) {
            offered << Window().PopupList(0).text(i);
        }
        ASSERT_GE(chosen, 0) << "the size list offers " << offered.join(QLatin1Char('|')).toStdString();
        list.scrollToItem(list.item(chosen));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(chosen)).center());
        Settle();
        ASSERT_EQ(Fld(174).Text, points);
        DetailServices().AFButtonDetailedOK_Click();
        Settle();
    }

    // Bands of canvas rows, top down to the list's bottom, in the header's
    // colour at either end of the list (one end is clear of the header's
    // texts in either direction): one band is one header.
    int HeaderBands()
    {
        const OVCanvas& c = *Window().MainCanvas;
        const int right = Shell().ListWidth - 2;
        const qint32 header = c.Pixel(right, LayoutMetrics().ListTop + 1);
        int bands = 0;
        bool in = false;
        for (int y = 0; y < LayoutMetrics().ListBottom; ++y) {
            const bool now = c.Pixel(1, y) == header || c.Pixel(right, y) == header;
            bands += now && !in ? 1 : 0;
            in = now;
        }
        return bands;
    }
};

// Larger, then smaller and larger again in a right-to-left window: the
// measures follow the size each time, and the screen is painted once at
// the new row height.
TEST_F(FontSizeOptionTest, TheRowsFollowTheChosenSizeAndARestartKeepsIt)
{
    struct Case {
        bool rtl;
        const char* points;
        bool grows;
        const char* picture;
    };
    const Case cases[] = {
        {false, "13", true, "options_font_13.png"},
        {true, "9", false, "options_font_9_rtl.png"},
        {true, "13", true, "options_font_13_rtl.png"},
    };
    ChooseMenuItem(QStringLiteral("Options"));
    EXPECT_EQ(HeaderBands(), 1);
    SaveWindowPicture(QStringLiteral("options_font_default.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        FoundationUi().RightToLeftLayout = c.rtl;
        const int rowBefore = LayoutMetrics().RowMetrics[0];
        const int textBefore = LayoutMetrics().ListTextHeight;

        ChooseFontSize(QString::fromLatin1(c.points));
        const int points = QByteArray(c.points).toInt();
        EXPECT_EQ(Settings().CurrentFontSize, points);
        EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::Options);
        EXPECT_EQ(qRound(FoundationUi().MainWindowFont.pointSizeF()), points);
        // What is measured is what the canvases draw.
        for (const OVCanvas* canvas : {Window().MainCanvas, Window().DetailedCanvas, Window().AboutCanvas}) {
            EXPECT_EQ(canvas->FontSize(), float(points));
            EXPECT_EQ(canvas->FontName(), FoundationUi().MainWindowFont.family());
        }
        EXPECT_EQ(LayoutMetrics().ListTextHeight, GetCurrentFontTextHeight(QStringLiteral("Ij,p'")));
        EXPECT_EQ(LayoutMetrics().ListTextHeight > textBefore, c.grows);
        EXPECT_EQ(LayoutMetrics().RowMetrics[0] > rowBefore, c.grows);
        EXPECT_EQ(LayoutMetrics().RowMetrics[0] < rowBefore, !c.grows);
        EXPECT_EQ(HeaderBands(), 1);
        EXPECT_GE(PaintedRowOf(kFontSizeRow), 0);
        SaveWindowPicture(QString::fromLatin1(c.picture));
    }

    const int rowAfter = LayoutMetrics().RowMetrics[0];
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Fonts().FontPointSize, 13);
    EXPECT_EQ(qRound(FoundationUi().MainWindowFont.pointSizeF()), 13);
    EXPECT_EQ(LayoutMetrics().RowMetrics[0], rowAfter);
}

}  // namespace
