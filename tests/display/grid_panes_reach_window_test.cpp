// The dashboard's table panes on the X server, in right-to-left layout: a
// page holding an actions pane, a payment check, the balances, an account's
// payments and two series grids is shown as the grids draw it, and the
// payments pane's balance column lies inside the pane.
#include "display_fixture.h"

#include "../analysis/widgets/grid_panes_test_support.h"
#include "../money/money_test_support.h"

#include "analysis/dashboard_records.h"
#include "analysis/widgets/grid_panes.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "foundation/dates.h"
#include "foundation/ui_state.h"
#include "money/rates.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <gtest/gtest.h>

namespace {

using grid_panes_test::AddAccount;
using grid_panes_test::AddAction;
using platform::FlexGridView;

// Builds one page of seven table panes straight on the window's own grids and checks it in
// mirrored layout. SetUp brings the settings to a single currency, the test fills the grids and
// reads their geometry, and TearDown undoes what would outlast the test: shown grids and the
// global layout flag.
class GridPanesDisplayTest : public DisplayTest {
protected:
    // The base fixture goes first, as the resize and the settings below work on what it started.
    // If the assertion fails, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        currency_ = Settings().DisplayCurrencyID;
        Settings().HomeCurrencyID = currency_;
        Settings().SecondAmountCurrencyID = currency_;
        Settings().ActionRowDescription = 0;
        Window().MainView = 1;
    }
    // Runs after a fatal assertion too, so it hides all seven grids however far the test got, and
    // before the base class takes its turn.
    void TearDown() override
    {
        for (int pane = 1; pane <= 7; ++pane) {
            Grid(pane).hide();
        }
        FoundationUi().RightToLeftLayout = false;
        DisplayTest::TearDown();
    }

    // Panes are numbered from 1 here and stored from 0: Grid(4) is Panes[3]. The number must be at
    // least 1, or the index wraps round.
    FlexGridView& Grid(int pane) { return *Window().Panes[std::size_t(pane - 1)].DataFlexGrid; }

    qint32 currency_ = 0;
};

TEST_F(GridPanesDisplayTest, APageOfEveryGridKindRightToLeftReachesTheWindow)
{
    constexpr qint32 kCurrent = 81;
    constexpr qint32 kAbroad = 82;
    // The only rates table added below pairs currency_ with 978, so this currency gets none from
    // the test.
    constexpr qint32 kNoRates = 977;
    AddAccount(kCurrent, currency_, QStringLiteral("Current account"));
    AddAccount(kAbroad, kNoRates, QStringLiteral("Savings abroad"));
    QList<PaymentRecord> payments;
    for (int k = 0; k < 12; ++k) {
        // Twelve payments nine days apart, from 3 January to 12 April 2026. Every third one is
        // 12500.75, the others fall from -311.4 at k = 1 to -321.4 at k = 11, so the amounts
        // differ in sign and width.
        payments << money_test::Payment(DateSerial(2026, 1, 3) + 9 * k, k % 3 == 0 ? 12500.75 : -310.4 - k, currency_);
    }
    money_test::AddPayments(kCurrent, payments);
    money_test::AddBalance(kCurrent, DateSerial(2026, 2, 1), 104150.25);
    money_test::AddPayments(kAbroad, {money_test::Payment(DateSerial(2026, 2, 1), 75, kNoRates)});
    AddAction(1, DateSerial(2026, 1, 3), 12500.75, currency_, kCurrent, QStringLiteral("Salary"));
    AddAction(2, DateSerial(2026, 1, 12), -310.4, currency_, kCurrent, QStringLiteral("Rent"));
    money_test::AddRates(RatesTableName(currency_, 978, 0),
                         {{DateSerial(2026, 1, 1), 3.75f}, {DateSerial(2026, 1, 8), 3.8125f}});
    SetPaneDefinition(1, 1, PaneKind::DataGrid, 3, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 2, PaneKind::DataGrid, 3, 7, 1, 0, 0, QString());
    // Set before the grids are set up and filled, so those calls run with the mirrored layout
    // already in force.
    FoundationUi().RightToLeftLayout = true;

    // The panes as a page of two columns places them, under the title line.
    const QRect places[] = {{10, 60, 330, 120}, {350, 60, 330, 120}, {10, 190, 330, 120}, {350, 190, 330, 160},
                            {10, 320, 330, 120}, {350, 360, 160, 120}, {520, 360, 160, 120}};
    for (int pane = 1; pane <= 7; ++pane) {
        Grid(pane).setGeometry(places[pane - 1]);
        Grid(pane).show();
    }
    FillActionsGridPanes(true, true, 1, 2);
    SetupBalancesGridPane(Grid(3));
    SetGridPaneColumnWidths(Grid(3), PaneKind::DataGrid, 6);
    qint32 currency = 0;
    FillBalancesGridPane(Grid(3), 1, 0, currency);
    SetupPaymentsGridPane(Grid(4));
    SetGridPaneColumnWidths(Grid(4), PaneKind::PaymentsList, 0);
    // Takes the pane's index from 0: 3 is the grid set up just above as Grid(4).
    FillPaymentsGridPane(3, kCurrent);
    SetupFinanceGridPane(Grid(5), 1);
    // The rates grid is filled between this open and the close below.
    ASSERT_TRUE(OpenRatesDatabase(currency_, 978, 0, OpenModeReadWrite));
    FillRatesGridPane(Grid(5), false);
    CloseRatesDatabase();
    SetupFinanceGridPane(Grid(6), 6);
    SetupFinanceGridPane(Grid(7), 3);

    EXPECT_TRUE(Shows(QStringLiteral("grid panes right to left")));
    SaveServerPicture(QStringLiteral("grid_panes_right_to_left"));

    for (int pane = 1; pane <= 7; ++pane) {
        SCOPED_TRACE(pane);
        EXPECT_EQ(Grid(pane).layoutDirection(), Qt::RightToLeft);
    }
    // Every column of the payments pane, the balance included, lies inside
    // the pane's viewport: the balance stands at the left end.
    FlexGridView& view = Grid(4);
    // More rows than the twelve payments shows that the fill worked, before row 0 is measured.
    ASSERT_GE(view.grid().rows(), 14);
    const QRect shown = view.viewport()->rect();
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const QRect cell = view.visualRect(view.model()->index(0, c));
        // Both rectangles are in viewport coordinates. A cell with a null rectangle fails as well,
        // because QRect::contains is false for one.
        EXPECT_TRUE(shown.contains(cell)) << cell.x() << "+" << cell.width() << " of " << shown.width();
    }
    // Column 3 left of column 0 proves the order is mirrored, which lying inside the viewport
    // alone would not.
    EXPECT_LT(view.visualRect(view.model()->index(0, 3)).x(), view.visualRect(view.model()->index(0, 0)).x());
}

}  // namespace
