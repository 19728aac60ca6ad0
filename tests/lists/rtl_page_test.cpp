// A whole Actions page painted left to right and right to left on the real
// program's MainCanvas: every column's text moves to the mirrored column at
// the same width, the header row with it, and the bottom bar stays as it is.
#include "program_fixture.h"

#include "lists_test_support.h"

#include "lists/draw_loop.h"
#include "lists/lists_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

#include <QImage>

#include <array>

namespace {

namespace db = AFCoreDatabase;
using lists_test::Row;

constexpr qint32 kWhite = 0xFFFFFF;

class RightToLeftPageTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    OVCanvas& Canvas() { return *Window().MainCanvas; }

    int RowTop(int row) const { return row * ListRowHeight() + LayoutMetrics().ListTop; }

    // The first and last x in [from, to) of the row whose pixel is not the
    // background (or is the colour given); -1 both when there is none.
    std::pair<int, int> InkSpan(const QImage& page, int row, int from, int to, qint32 background,
                                qint32 colour = -1) const
    {
        int first = -1;
        int last = -1;
        for (int x = std::max(from, 0); x < to && x < page.width(); ++x) {
            for (int y = RowTop(row); y < RowTop(row) + ListRowHeight() - 2; ++y) {
                const QRgb rgb = page.pixel(x, y);
                const qint32 p = qint32(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
                if (colour >= 0 ? p == colour : p != background) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
};

TEST_F(RightToLeftPageTest, AnActionsPageIsMirroredColumnByColumn)
{
    const double today = TodaySerial();
    Settings().SecondAmountCurrencyID = -1;
    Settings().ShowHints = true;
    Settings().AlternateRowColors = false;
    ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, 0));
    const db::Handle h = DataStore().ActionsHandle;
    for (int id = 1; id <= 6; ++id) {
        lists_test::ActionFields a{id, today - (id + 1) / 2, 0, 0, QStringLiteral("Action number %1").arg(id)};
        Row row = lists_test::Action(a);
        row.fields << QPair<int, QVariant>{13, 1000.0 * id + 0.25};
        ASSERT_TRUE(db::AddNew(h));
        for (const auto& [field, value] : row.fields) {
            ASSERT_TRUE(db::SetField(h, field, value));
        }
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    SortActionsDatabase();
    CloseActionsDatabase();
    Show(ScreenType::Actions);
    Settle();

    std::array<QImage, 2> pages;
    for (const bool rightToLeft : {false, true}) {
        FoundationUi().RightToLeftLayout = rightToLeft;
        RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
        pages[rightToLeft ? 1 : 0] = Canvas().Surface().copy();
        SaveWindowPicture(rightToLeft ? QStringLiteral("lists_actions_page_rtl.png")
                                      : QStringLiteral("lists_actions_page_ltr.png"));
    }
    const int w = Shell().ListWidth;
    const ListDrawingState& d = ListDrawing();
    ASSERT_GE(d.ColumnCount, 3);
    ASSERT_GE(ListPage().RowsPainted, 7);
    const qint32 header = Shell().ChartColors[std::size_t(Settings().HeaderRowColorIndex)];

    int inkedCells = 0;
    for (int row = 0; row <= 6; ++row) {
        // The header's names are white on the header colour.
        const qint32 background = row == 0 ? header : kWhite;
        const qint32 ink = row == 0 ? kWhite : -1;
        for (int c = 0; c < d.ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << c);
            if (row == 0 && c == 0) {
                // The sort arrow beside the date's name is placed at a
                // mirrored x, not drawn as a mirrored glyph.
                continue;
            }
            // Inside the column, its separator lines left out.
            const int from = d.ColumnX[std::size_t(c)] + 1;
            const int to = (c + 1 < d.ColumnCount ? d.ColumnX[std::size_t(c + 1)] : w) - 1;
            const auto [l0, l1] = InkSpan(pages[0], row, from, to, background, ink);
            const auto [r0, r1] = InkSpan(pages[1], row, w - to, w - from, background, ink);
            EXPECT_EQ(l0 >= 0, r0 >= 0);
            if (l0 < 0 || r0 < 0) {
                continue;
            }
            ++inkedCells;
            // The same text, as wide, in the mirrored column.
            EXPECT_NEAR(r1 - r0, l1 - l0, 1);
        }
    }
    // Dates and amounts of six rows and the header's names at least.
    EXPECT_GE(inkedCells, 6 * 2 + 2);
    // The first row's date stands at the right end of the mirrored page.
    EXPECT_GE(InkSpan(pages[1], 1, w - d.ColumnX[1], w, kWhite).first, w - d.ColumnX[1]);

    // The bottom bar does not turn: its buttons keep their order and faces.
    const int barTop = LayoutMetrics().ListBottom;
    const QRect bar(0, barTop, Shell().ScreenSize.width(), pages[0].height() - barTop);
    EXPECT_EQ(pages[0].copy(bar), pages[1].copy(bar));
}

}  // namespace
