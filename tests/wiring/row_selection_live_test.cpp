// Rows chosen with the mouse on a list of the running program: the chosen
// row shows inverted, in the complement of its own row colour, whatever was
// chosen before it and however often it is pressed again.
#include "save_fixture.h"

#include "lists/lists_state.h"
#include "lists/row_selection.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

#include <QTest>

namespace {

using namespace save_test;

class RowSelectionLiveTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // Started again on the folder, so the list shows its accounts.
        Restart();
        ASSERT_TRUE(StartAndSettle());
        ChooseMenuItem(QStringLiteral("Accounts"));
        ASSERT_GE(ListPage().RowsPainted, 4);
    }

    // One press on the row, the double-press wait let run out.
    void PressRow(int row)
    {
        QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(Shell().ListWidth / 2, ListRowTop(row + 1) + 3));
        timers_.Advance(kClickWaitMs);
        Settle();
    }

    // A point of the record's row (the header row stands above the first)
    // that no text or line covers.
    static qint32 RowColour(int row) { return MainWindow()->MainCanvas->Pixel(1, ListRowTop(row + 1) + 1); }
};

TEST_F(RowSelectionLiveTest, TheChosenRowIsTheComplementOfItsOwnColour)
{
    const std::array<qint32, 3> plain = {RowColour(0), RowColour(1), RowColour(2)};
    // The rows alternate their two colours.
    EXPECT_EQ(plain[0], plain[2]);
    EXPECT_NE(plain[0], plain[1]);
    // Some presses follow at once, others after the row menu has closed
    // itself (its popup timer).
    const std::pair<int, bool> presses[] = {{0, false}, {1, false}, {1, true}, {2, true},
                                            {0, false}, {0, false}, {2, true}, {1, false}};
    for (const auto& [row, menuClosed] : presses) {
        SCOPED_TRACE(testing::Message() << "row " << row << (menuClosed ? ", menu closed" : ""));
        PressRow(row);
        if (menuClosed) {
            timers_.Advance(11000);
            Settle();
        }
        EXPECT_EQ(ListPage().SelectedRow, row + 1);
        for (int r = 0; r < 3; ++r) {
            const qint32 expected = r == row ? (0xFFFFFF ^ plain[std::size_t(r)]) : plain[std::size_t(r)];
            EXPECT_EQ(RowColour(r), expected) << "row " << r;
        }
    }
    SaveWindowPicture(QStringLiteral("row_selection.png"));
}

}  // namespace
