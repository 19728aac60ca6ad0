// The action form's category lists in the running program, at the window's
// first size and at 900 pixels: every row reads whole, none is cut short
// with an ellipsis ("Savings and investm...", "Transfer between acc..."),
// and the category chosen reads whole in its cell.
#include "program_fixture.h"

#include "detail_window_presses.h"

#include "wiring/layer_wiring.h"

#include "datastore/settings_state.h"
#include "detail/detail_lifecycle.h"
#include "foundation/widgets/canvas.h"
#include "platform/widgets/list_widgets.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QStyle>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr qint32 kBankType = 2;
// The row pressed in the first list; the test then expects a second list that holds kTransferName.
constexpr qint32 kTransfersRoot = 995;
const QString kTransferName = QStringLiteral("Transfer between accounts");

// The parameter is the window width in pixels; 0 leaves the window at the size it starts with.
class PopupRowsWholeTest : public DetailPresses<ProgramTest>, public ::testing::WithParamInterface<int> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        // Resized before the form opens, so the form and its lists are laid out at the width under
        // test.
        if (GetParam() > 0) {
            Window().resize(GetParam(), 700);
            Settle();
        }
        ChooseMenuItem(QStringLiteral("Accounts"));
        ASSERT_GT(MakeAccount(kBankType, QStringLiteral("Household bank")), 0);
        // A fatal assertion inside a helper returns only from that helper; this wrapper stops
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    }

    // Every row of the open list fits its row's room, by the list's font.
    void ExpectRowsWhole()
    {
        const int n = OpenPopup();
        ASSERT_GE(n, 0) << "no list open";
        const QListWidget& list = *Window().LS[std::size_t(n)];
        const QFontMetricsF metrics(list.font());
        // Qt's styles inset item text by the focus frame margin plus one pixel on each side. With
        // a frame margin of 2, a 200 pixel viewport leaves 200 - 2 * 3 = 194 for text.
        const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
        // The viewport's width leaves out the frame and any vertical scroll bar, which the list's
        // own width would count as room.
        const int room = list.viewport()->width() - 2 * margin;
        for (int i = 0; i < list.count(); ++i) {
            // Rounded up because a text 120.2 pixels wide needs 121 whole pixels.
            EXPECT_LE(std::ceil(metrics.horizontalAdvance(list.item(i)->text())), room)
                << list.item(i)->text().toStdString() << " is cut";
        }
        EXPECT_LE(list.geometry().right(), Window().Inner->width()) << "the list runs out of the window";
    }
};

TEST_P(PopupRowsWholeTest, TheCategoryListsReadWhole)
{
    int cell = -1;
    for (int i = kFirstChildCell; i <= kLastChildCell && cell < 0; ++i) {
        // Takes the first visible cell of kind 2: once cell is set, the loop condition ends the
        // search. It stays -1 when none matches.
        cell = Fld(i).Visible != 0 && Fld(i).Kind == 2 ? i : cell;
    }
    ASSERT_GE(cell, 0);
    PressCell(cell);
    SaveWindowPicture(QStringLiteral("category_roots_%1.png").arg(GetParam()));
    {
        SCOPED_TRACE("the roots");
        ExpectRowsWhole();
    }
    Choose(kTransfersRoot);
    SaveWindowPicture(QStringLiteral("category_transfers_%1.png").arg(GetParam()));
    {
        SCOPED_TRACE("the transfers");
        ExpectRowsWhole();
    }

    // Chosen, the name stands whole in the line's category cell.
    const QListWidget& transfers = *Window().LS[std::size_t(OpenPopup())];
    const auto row = transfers.findItems(kTransferName, Qt::MatchExactly);
    ASSERT_EQ(row.size(), 1);
    std::vector<QRect> drawn;
    // Connected just before the choice, so only what is painted from then on is collected.
    QObject::connect(Window().DetailedCanvas, &OVCanvas::TextDrawn, Window().DetailedCanvas,
                     [&drawn](const QRect& box, const QString& text) {
                         // An elided name is a different string and does not match, so an empty
                         // vector means the name was never drawn whole.
                         if (text == kTransferName) {
                             drawn.push_back(box);
                         }
                     });
    Choose(row.front()->data(platform::ItemDataRole).toInt());
    SaveWindowPicture(QStringLiteral("category_transfer_chosen_%1.png").arg(GetParam()));
    ASSERT_FALSE(drawn.empty()) << "the whole name is not drawn";
    const DetailField& f = Fld(cell);
    // The last box recorded is the latest painting of the name.
    EXPECT_LE(drawn.back().right(), f.Right) << "the name runs past its cell";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopupRowsWholeTest, ::testing::Values(0, 900),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may hold only letters, digits and underscores: 900
                             // becomes Width900.
                             return info.param == 0 ? std::string("FirstSize") : "Width" + std::to_string(info.param);
                         });

}  // namespace
