// The dashboard's table panes in the real program: the set-ups and column
// widths of each kind, the actions of a category and the payment checks
// with their totals, the balances at each kind of date, an account's whole
// Payments list compared with the rows the Payments screen paints, the
// newest values of a series, and a window picture of a page of every kind.
#include "program_fixture.h"
#include "chart_test_support.h"
#include "grid_panes_test_support.h"

#include "analysis/widgets/grid_panes.h"

#include "analysis/dashboard_records.h"

#include "../../money/money_test_support.h"

#include "datastore/datastore_state.h"
#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "export/field_texts.h"
#include "foundation/clock.h"
#include "foundation/foundation_state.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_seams.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/rates.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QHeaderView>

#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;
using grid_panes_test::AddAccount;
using grid_panes_test::AddAction;
using platform::FlexGrid;
using platform::FlexGridView;

// No test here adds a rates table for this currency, so an amount in it cannot be converted to or
// from another one. The tests use it where a pane has to show "?" or leave an amount out of a
// total.
constexpr qint32 kNoRates = 977;

// Reads as many cells as the grid has columns, so a comparison with an expected list also fails
// when the number of columns is wrong.
QStringList RowOf(const FlexGrid& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.cols(); ++c) {
        cells << grid.textMatrix(row, c);
    }
    return cells;
}

// Every row under the titles.
QList<QStringList> BodyOf(const FlexGrid& grid)
{
    // Row 0 holds the titles, so reading starts at row 1. A total row, where the fill adds one, is
    // part of the result.
    QList<QStringList> rows;
    for (int r = 1; r < grid.rows(); ++r) {
        rows << RowOf(grid, r);
    }
    return rows;
}

// Gives the tests a fixed clock, predictable date texts and one common currency. The panes take
// their data from tables filled through the helpers below, and their layout and results are read
// back from the grids of the dashboard window.
class GridPanesTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        // The balance dates are worked out from this moment. The hour is not midnight, so a result
        // that keeps the time of day can be told from one that holds just the date.
        SetClockForTest(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        // The actions panes write their dates through this hook. The expected text then does not
        // depend on the machine's date format: a date value of 10.75 gives "D10", the fraction
        // being cut off.
        Shell().SystemShortDate = [](double date) { return QStringLiteral("D%1").arg(qint64(date)); };
        Window().MainView = 1;
        // With both settings on the same currency, amounts in it need no rate, while an amount in
        // kNoRates has no way into it. A test that wants amounts left in their own currencies sets
        // the first of the two to -1.
        Settings().SecondAmountCurrencyID = currency_;
        Settings().HomeCurrencyID = currency_;
        // The actions' own descriptions only.
        Settings().ActionRowDescription = 0;
    }
    void TearDown() override
    {
        // The clock and the layout direction are shared program state, so they are put back here.
        // Otherwise the date or the direction of one test would carry over into the next.
        ClearClockForTest();
        FoundationUi().RightToLeftLayout = false;
        ChartProgramTest::TearDown();
    }

    // Panes are numbered from 1 here, as in SetPaneDefinition and FillActionsGridPanes, while the
    // vector behind them starts at 0. FillPaymentsGridPane takes the index from 0, so its pane 3
    // is Grid(4).
    FlexGridView& Grid(int pane) { return *Window().Panes[std::size_t(pane - 1)].DataFlexGrid; }

    // WorkEria keeps its default, which makes this an ordinary line of the action. A line that
    // stands for a split's own part has to be added by hand with WorkEria set.
    static void AddLine(qint32 action, qint32 category)
    {
        ActionCategoryRecord line;
        line.ActionID = action;
        line.CategoryID = category;
        table_test::AddToTable(TableNumber::ActionCategories, line);
    }

    // A father of 0 puts the category at the top of its tree. Nothing checks that the father
    // exists or that the chain ends, so tests can also build trees that loop.
    static void AddCategory(qint32 id, qint32 father)
    {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        table_test::AddToTable(TableNumber::Categories, c);
    }

    // An open payment of the action in its account.
    static void AddActionPayment(qint32 account, qint32 action, double date, double amount, qint32 currency)
    {
        // The ActionID ties the payment to its action. The payment checks add up the payments
        // found through it and compare the sum with the action's amount.
        PaymentRecord p = money_test::Payment(date, amount, currency);
        p.ActionID = action;
        money_test::AddPayments(account, {p});
    }

    // Gives the whole rows of a filled actions pane, not just their description cells. The pane
    // must have been filled before: the fill writes a total row even when no action is listed, and
    // removeLast needs a row to remove.
    static QList<QStringList> Descriptions(const FlexGrid& grid)
    {
        QList<QStringList> rows = BodyOf(grid);
        rows.removeLast();  // the total
        return rows;
    }

    static QString Total() { return PrintableText(GetResourceText(3, 0)); }
};

// Sets up each kind twice in both directions on the same grid, first hidden and then shown.
// Because the grid is reused, a kind also has to replace the columns and titles that the kind
// before it left behind.
TEST_F(GridPanesTest, EachKindIsSetUpWithItsTitlesBoldAndItsDirection)
{
    struct Kind {
        const char* name;
        std::function<void(FlexGridView&)> setup;
        QStringList titles;
    };
    const auto printable = [](int s, int n) { return PrintableText(GetResourceText(s, n)); };
    const Kind kinds[] = {
        {"actions", &SetupActionsGridPane, {printable(3, 11), printable(3, 35), printable(3, 1)}},
        {"balances", &SetupBalancesGridPane, {printable(9, 0), printable(9, 2)}},
        {"payments", &SetupPaymentsGridPane, {printable(3, 11), printable(3, 35), printable(3, 1), printable(9, 2)}},
        {"rates", [](FlexGridView& v) { SetupFinanceGridPane(v, 1); }, {printable(7, 0), printable(7, 11)}},
        {"goods", [](FlexGridView& v) { SetupFinanceGridPane(v, 5); }, {printable(7, 0), printable(7, 11)}},
        {"fund", [](FlexGridView& v) { SetupFinanceGridPane(v, 6); },
         {GetResourceText(200, 27), GetResourceText(61, 227)}},
    };
    for (const bool rtl : {false, true}) {
        FoundationUi().RightToLeftLayout = rtl;
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + (rtl ? " rtl" : ""));
            FlexGridView& view = Grid(2);
            view.hide();
            view.move(50, 60);
            // The grid is given a row beforehand, so the titles have to end up in row 0 of a grid
            // that already held something.
            AddTwoCellRow(view.grid(), QStringLiteral("old"), QStringLiteral("row"));
            kind.setup(view);
            const FlexGrid& grid = view.grid();
            EXPECT_EQ(view.x(), -1000);  // hidden: moved away first
            EXPECT_TRUE(view.isHidden());
            ASSERT_EQ(grid.cols(), kind.titles.size());
            EXPECT_EQ(RowOf(grid, 0), kind.titles);
            EXPECT_FALSE(kind.titles.contains(QString()));
            EXPECT_EQ(grid.focusRect(), 0);
            EXPECT_EQ(grid.selectionMode(), FlexGrid::SelectionByRow);
            EXPECT_EQ(grid.rightToLeft(), rtl);
            EXPECT_EQ(view.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
            // The direction changes the alignment of the columns but not that of the title cells,
            // which are LeftCenter both ways. Bold is limited to row 0, so the set-up must not
            // make the whole column bold.
            for (int c = 0; c < grid.cols(); ++c) {
                EXPECT_TRUE(grid.cellFontBold(0, c)) << c;
                EXPECT_FALSE(grid.cellFontBold(1, c)) << c;
                EXPECT_EQ(grid.cellAlignment(0, c), FlexGrid::LeftCenter) << c;
                EXPECT_EQ(grid.colAlignment(c), rtl ? FlexGrid::LeftCenter : FlexGrid::General) << c;
                // The titles stand in the view's header, bold.
                EXPECT_EQ(view.model()->headerData(c, Qt::Horizontal).toString(), kind.titles[c]);
                EXPECT_TRUE(view.model()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
            }
            EXPECT_FALSE(view.horizontalHeader()->isHidden());
            // Shown grids stay where they are.
            view.show();
            view.move(50, 60);
            kind.setup(view);
            EXPECT_EQ(view.pos(), QPoint(50, 60));
            EXPECT_FALSE(view.isHidden());
            view.hide();
            // The row count and the alignments go back to plain values before the next kind. A
            // LeftCenter column seen in a later right-to-left round must then come from that
            // round's own set-up and not from the one before.
            view.grid().setRows(1);
            view.grid().setColAlignment(0, FlexGrid::General);
            for (int c = 0; c < view.grid().cols(); ++c) {
                view.grid().setColAlignment(c, FlexGrid::General);
            }
        }
    }
}

// AddThreeCellRow has to give the same row as addItem with the three texts joined by tabs,
// including when a text holds a tab itself. With four columns, "a", "part\tmore" and "c" fill the
// cells a, part, more and c. With two columns the later parts have no column of their own.
TEST_F(GridPanesTest, ARowOfCellsIsTheRowOfItsTabJoinedText)
{
    const QString tabbed = QStringLiteral("part\tmore");
    const QList<QStringList> cases = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                      {QString(), QStringLiteral("1.00"), QString()},
                                      {QStringLiteral("a"), tabbed, QStringLiteral("c")},
                                      {QStringLiteral("a"), QStringLiteral("b"), tabbed}};
    for (const int cols : {2, 3, 4}) {
        for (const QStringList& cells : cases) {
            SCOPED_TRACE(testing::Message() << cols << " " << cells.join(QLatin1Char('|')).toStdString());
            FlexGrid added;
            FlexGrid joined;
            added.setCols(cols);
            joined.setCols(cols);
            AddThreeCellRow(added, cells[0], cells[1], cells[2]);
            joined.addItem(cells.join(QLatin1Char('\t')));
            ASSERT_EQ(added.rows(), 1);
            EXPECT_EQ(RowOf(added, 0), RowOf(joined, 0));
        }
    }
}

// The flexible column gets the pane's width less the other columns and a margin, but not less than
// a minimum. Widths in the grid are twips and the view's are pixels, so the sums are made at 15
// and at 12 twips per pixel, with a wide pane and with one too narrow for its columns.
TEST_F(GridPanesTest, TheFlexibleColumnTakesWhatTheOthersLeaveAtEitherDensity)
{
    struct Case {
        double twipsPerPixel;
        int width;
    };
    for (const Case& c : {Case{15, 400}, Case{12, 400}, Case{15, 60}, Case{12, 60}}) {
        SCOPED_TRACE(testing::Message() << c.twipsPerPixel << " " << c.width);
        const double tpp = c.twipsPerPixel;
        // The value is captured by copy because the hook stays installed after this pass of the
        // loop has ended.
        Shell().TwipsPerPixel = [tpp] { return tpp; };
        FlexGridView& view = Grid(3);
        view.resize(c.width, 200);
        // A 400 pixel pane is 6000 twips wide at 15 twips per pixel and 4800 at 12. The margin is
        // 6.7 pixels: 100.5 twips, which rounds to the even 100, and 80.4, which rounds to 80.
        const int w = int(RoundHalfEven(c.width * tpp));
        const int margin = int(RoundHalfEven(tpp * 6.7));

        SetupActionsGridPane(view);
        view.grid().setColWidth(0, 900);
        view.grid().setColWidth(1, 1100);
        SetGridPaneColumnWidths(view, PaneKind::DataGrid, 3);
        // At 15 twips and 400 pixels this is 6000 - 900 - 1100 - 100 = 3900. At 60 pixels the same
        // sum is -1200, so the minimum of 30 pixels, 450 twips, is used instead.
        EXPECT_EQ(view.grid().colWidth(2), std::max(w - 900 - 1100 - margin, int(RoundHalfEven(tpp * 30))));
        EXPECT_EQ(view.grid().colWidth(0), 900);

        // In a balances pane the name in column 0 is the flexible one and the balance in column 1
        // keeps its width: 6000 - 1500 - 100 = 4400 at 15 twips and 400 pixels.
        SetupBalancesGridPane(view);
        view.grid().setColWidth(1, 1500);
        SetGridPaneColumnWidths(view, PaneKind::DataGrid, 6);
        EXPECT_EQ(view.grid().colWidth(0), std::max(w - 1500 - margin, int(RoundHalfEven(tpp * 30))));

        SetupFinanceGridPane(view, 1);
        view.grid().setCols(4);  // the payments pane asks for its four columns itself
        view.grid().setColWidth(0, 700);
        view.grid().setColWidth(1, 800);
        view.grid().setColWidth(3, 900);
        // The grid is cut back to three columns so that the next call has to bring the fourth one
        // back before it shares out the width. The fourth column then no longer has the 900 set
        // above, which is why its width is read from the view afterwards.
        view.grid().setCols(3);
        SetGridPaneColumnWidths(view, PaneKind::PaymentsList, 0);
        ASSERT_EQ(view.grid().cols(), 4);
        // The restored fourth column has the grid's own width again.
        const int fourth = view.colWidthTwips(3);
        // The payments description has a minimum of 60 pixels, twice that of the other panes: 900
        // twips at 15 per pixel and 720 at 12.
        EXPECT_EQ(view.grid().colWidth(2), std::max(w - 700 - 800 - fourth - margin, int(RoundHalfEven(tpp * 60))));

        // A column left at the grid's own width counts as the view shows it.
        SetupBalancesGridPane(view);
        // A width of -1 means that the grid's default applies, so it cannot be used in the
        // subtraction. The expected value takes the width the view really shows and turns its
        // pixels into twips.
        view.grid().setColWidth(1, -1);
        SetGridPaneColumnWidths(view, PaneKind::DataGrid, 6);
        EXPECT_EQ(view.grid().colWidth(0),
                  std::max(w - int(std::lround(view.columnWidth(1) * tpp)) - margin, int(RoundHalfEven(tpp * 30))));
        // The view has to follow the width set in the grid, converted back from twips to the
        // nearest pixel.
        EXPECT_EQ(view.columnWidth(0), int(std::lround(view.grid().colWidth(0) / tpp)));

        // Other kinds keep their widths.
        view.grid().setColWidth(0, 1234);
        SetGridPaneColumnWidths(view, PaneKind::RatesGrid, 0);
        EXPECT_EQ(view.grid().colWidth(0), 1234);
    }
}

// Action 1 hangs twice under category 998, at two depths, and must still give one row. Action 4
// has no category line, so it appears just in the pane without a category. Categories 50 and 51
// are each other's father, so a walk up the tree from action 3 has no natural end.
TEST_F(GridPanesTest, ACategoryPaneListsEachActionOfItsTreeOnceAndALoopEnds)
{
    AddCategory(998, 0);
    AddCategory(9981, 998);
    AddCategory(99811, 9981);
    AddCategory(999, 0);
    // A damaged tree: 50 and 51 each other's father.
    AddCategory(50, 51);
    AddCategory(51, 50);
    AddAction(1, DateSerial(2026, 1, 5), 10, currency_);
    AddLine(1, 99811);
    AddLine(1, 9981);  // two lines under 998: listed once
    AddAction(2, DateSerial(2026, 2, 5), 20, currency_);
    AddLine(2, 999);
    AddAction(3, DateSerial(2026, 3, 5), 30.5, currency_);
    AddLine(3, 50);
    AddAction(4, DateSerial(2026, 4, 5), 40, currency_);  // no line at all

    // In these definitions 3 after the kind makes an actions pane and 6 a balances pane. With 0
    // next, the number that follows is the category whose tree is listed, and a category of 0
    // takes the actions without a filter.
    SetPaneDefinition(1, 1, PaneKind::DataGrid, 3, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 2, PaneKind::DataGrid, 3, 0, 998, 0, 0, QString());
    SetPaneDefinition(1, 3, PaneKind::DataGrid, 3, 0, 7, 0, 0, QString());   // a category above none of the loop
    SetPaneDefinition(1, 4, PaneKind::DataGrid, 3, 0, 51, 0, 0, QString());  // inside the loop
    SetPaneDefinition(1, 5, PaneKind::DataGrid, 6, 1, 0, 0, 0, QString());   // balances: not an actions pane
    AddTwoCellRow(Grid(5).grid(), QStringLiteral("kept"), QStringLiteral("1"));
    // The second flag fills the category panes and the first one the payment checks. The range
    // runs past the panes defined here and covers the balances pane, whose row has to survive the
    // fill.
    FillActionsGridPanes(false, true, 1, 7);

    const auto row = [](double time, double amount, int id) {
        return QStringList{QStringLiteral("D%1").arg(qint64(time)), FormatAmount(amount),
                           QStringLiteral("-action %1").arg(id)};
    };
    EXPECT_EQ(Descriptions(Grid(1).grid()),
              (QList<QStringList>{row(DateSerial(2026, 1, 5), 10, 1), row(DateSerial(2026, 2, 5), 20, 2),
                                  row(DateSerial(2026, 3, 5), 30.5, 3), row(DateSerial(2026, 4, 5), 40, 4)}));
    EXPECT_EQ(Descriptions(Grid(2).grid()), (QList<QStringList>{row(DateSerial(2026, 1, 5), 10, 1)}));
    EXPECT_TRUE(Descriptions(Grid(3).grid()).isEmpty());
    EXPECT_EQ(Descriptions(Grid(4).grid()), (QList<QStringList>{row(DateSerial(2026, 3, 5), 30.5, 3)}));
    EXPECT_EQ(RowOf(Grid(5).grid(), 1), (QStringList{"kept", "1"}));

    // The total rows, their first two cells bold.
    const struct {
        int pane;
        double total;
    } totals[] = {{1, 100.5}, {2, 10}, {3, 0}, {4, 30.5}};
    // The totals are the sums of the listed amounts: 10 + 20 + 30.5 + 40 = 100.5 for the first
    // pane. Pane 3 lists nothing and still gets a total row, with 0 in it.
    for (const auto& t : totals) {
        const FlexGrid& grid = Grid(t.pane).grid();
        const int last = grid.rows() - 1;
        EXPECT_EQ(RowOf(grid, last), (QStringList{Total(), FormatAmount(t.total), QString()})) << t.pane;
        EXPECT_TRUE(grid.cellFontBold(last, 0));
        EXPECT_TRUE(grid.cellFontBold(last, 1));
        EXPECT_FALSE(grid.cellFontBold(last, 2));
        // In a pane without actions the row above the total is the title row, which is bold, so
        // the check needs at least one listed action.
        if (last > 1) {
            EXPECT_FALSE(grid.cellFontBold(last - 1, 0));
        }
        EXPECT_EQ(RowOf(grid, 0).size(), 3);
    }

    // Only the range asked for is filled again.
    AddAction(5, DateSerial(2026, 5, 5), 1, currency_);
    // Pane 1 lies outside this range, so it still shows four actions although a fifth one is now
    // in the table.
    FillActionsGridPanes(false, true, 2, 2);
    EXPECT_EQ(Descriptions(Grid(1).grid()).size(), 4);
}

// Lines are added in table order, Finish is called once after the last of them, and LinesOf is
// asked afterwards. An action's lines must come back in the order they were added, even when lines
// of other actions stood between them.
TEST(ActionCategoryIndexTest, EachActionsLinesInTableOrderWhateverItsIdsAndTheirOrder)
{
    struct Added {
        qint32 action;
        qint32 category;
    };
    struct Case {
        const char* name;
        std::vector<Added> lines;
    };
    const Case cases[] = {
        {"in action order, ids without gaps", {{1, 10}, {1, 11}, {2, 20}, {4, 40}, {4, 41}, {4, 42}}},
        {"out of order", {{4, 40}, {1, 10}, {4, 41}, {2, 20}, {1, 11}, {4, 42}}},
        {"ids far apart", {{-7, 70}, {1, 10}, {2000000000, 20}, {1, 11}, {100000, 30}, {-7, 71}}},
        {"one action", {{5, 50}}},
        {"none", {}},
    };
    // Asks for ids that have lines, for gaps between them and for both ends of the qint32 range.
    // Against a lowest id of -7 the largest one is 2147483654 away, more than a qint32 holds. The
    // smallest value is written as a subtraction because 2147483648 does not fit an int.
    const qint32 asked[] = {-8, -7, 0, 1, 2, 3, 4, 5, 6, 99999, 100000, 2000000000, 2147483647, -2147483647 - 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionCategoryIndex index;
        std::map<qint32, std::vector<qint32>> expected;
        for (const Added& a : c.lines) {
            index.AddLine(a.action, {a.category, true});
            // Appending keeps the order of arrival within an action. In the "out of order" case
            // action 4 collects 40, 41 and 42 although lines of actions 1 and 2 come in between.
            expected[a.action].push_back(a.category);
        }
        index.Finish();
        for (const qint32 id : asked) {
            std::vector<qint32> got;
            for (const ActionCategoryLine& line : index.LinesOf(id)) {
                got.push_back(line.Category);
            }
            // An id without lines must give an empty list, not the lines of a neighbouring id.
            const auto want = expected.find(id);
            EXPECT_EQ(got, want == expected.end() ? std::vector<qint32>{} : want->second) << id;
        }
    }
    // A category and the tree above it.
    ActionCategoryIndex index;
    index.AddLine(3, {99811, true});
    index.AddLine(9, {50, true});
    index.Finish();
    // The tree is filled in by hand, and CategoryCount matches its number of entries. Action 3
    // reaches 998 through 99811, 9981 and then 998. Action 9 goes from 50 to 51 and back, so a
    // search for 7 has to give up by itself.
    index.FatherOf = {{99811, 9981}, {9981, 998}, {50, 51}, {51, 50}};
    index.CategoryCount = 4;
    EXPECT_TRUE(ActionHasCategory(998, 3, index));
    EXPECT_TRUE(ActionHasCategory(99811, 3, index));
    EXPECT_FALSE(ActionHasCategory(999, 3, index));
    EXPECT_FALSE(ActionHasCategory(998, 4, index));
    // Category 0 stands for no filter, so it matches action 4 although that action has no line in
    // the index.
    EXPECT_TRUE(ActionHasCategory(0, 4, index));
    EXPECT_FALSE(ActionHasCategory(7, 9, index));  // the loop ends
}

// Five actions cover the possible results of comparing an amount with its payments. Every
// definition uses the check's number as its pane number too, so one fill runs the five checks side
// by side over the same data.
TEST_F(GridPanesTest, PaymentChecksCompareTheAmountWithItsPayments)
{
    AddAccount(31, currency_);
    AddAccount(32, kNoRates);
    struct Action {
        qint32 id;
        double amount;
        qint32 currency;
        qint32 account;
        QList<double> payments;
    };
    const Action actions[] = {
        {1, 100, currency_, 31, {60, 30}},  // more than its payments
        {2, 50, currency_, 31, {50}},       // equal
        {3, 70, currency_, 31, {80}},       // less than its payments
        {4, 10, kNoRates, 32, {10}},        // not convertible
        {5, 25, currency_, 31, {}},         // no payments at all
    };
    for (const Action& a : actions) {
        AddAction(a.id, DateSerial(2026, 1, a.id), a.amount, a.currency, a.account);
        for (const double p : a.payments) {
            AddActionPayment(a.account, a.id, DateSerial(2026, 2, a.id), p, a.currency);
        }
    }
    struct Case {
        qint32 kind;
        QList<int> listed;
    };
    // Check 1 lists the amounts that differ from their payments, check 2 those that are larger and
    // check 3 those that are smaller. Action 5 has no payments, which counts as a sum of 0, so it
    // is in the first two. Check 4 takes what cannot be converted, and 5 lists nothing.
    const Case cases[] = {{1, {1, 3, 5}}, {2, {1, 5}}, {3, {3}}, {4, {4}}, {5, {}}};
    for (const Case& c : cases) {
        // The 7 after the 3 makes this a payment check instead of a category pane, and the next
        // number then selects the check and not a category.
        SetPaneDefinition(1, c.kind, PaneKind::DataGrid, 3, 7, c.kind, 0, 0, QString());
    }
    FillActionsGridPanes(true, false, 1, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QList<int> listed;
        // With ActionRowDescription at 0 the text starts with the joining dash, as in "-action 3".
        // Cutting off that fixed beginning leaves the id.
        for (const QStringList& row : Descriptions(Grid(c.kind).grid())) {
            listed << row[2].mid(QStringLiteral("-action ").size()).toInt();
        }
        EXPECT_EQ(listed, c.listed);
    }
    // The unconvertible amount shows "?" and adds nothing.
    EXPECT_EQ(Descriptions(Grid(4).grid())[0][1], QStringLiteral("?"));
    EXPECT_EQ(Grid(4).grid().textMatrix(Grid(4).grid().rows() - 1, 1), FormatAmount(0));
    // The total adds the amounts of the listed actions, 100 + 25 = 125. The part still unpaid, 10
    // + 25 = 35, is not what the pane shows.
    EXPECT_EQ(Grid(2).grid().textMatrix(Grid(2).grid().rows() - 1, 1), FormatAmount(125));
}

// The same three actions are written under each of the four description settings. Action 1 has a
// vendor and two categories, action 2 just a category and action 3 neither, so missing parts are
// covered as well.
TEST_F(GridPanesTest, DescriptionsNameTheCategoriesAndTheVendorAsTheListsDo)
{
    VendorRecord shop;
    shop.VendorID = 41;
    shop.VendorName = QStringLiteral("Corner shop");
    table_test::AddToTable(TableNumber::UserVendors, shop);
    ActionRecord bought;
    bought.ActionID = 1;
    bought.ActionTime = DateSerial(2026, 1, 1);
    bought.Amount = 10;
    bought.CurrencyID = currency_;
    bought.ActionWhereID = 41;
    bought.Description = QStringLiteral("bread");
    table_test::AddToTable(TableNumber::Actions, bought);
    const ActionRecord plain = AddAction(2, DateSerial(2026, 1, 2), 20, currency_);
    const ActionRecord bare = AddAction(3, DateSerial(2026, 1, 3), 30, currency_);
    AddLine(1, 5);
    AddLine(1, 7);
    // A split's own part: the lists leave its category out of the text.
    ActionCategoryRecord part;
    part.ActionID = 1;
    part.WorkEria = 1;
    part.CategoryID = 9;
    table_test::AddToTable(TableNumber::ActionCategories, part);
    AddLine(2, 7);
    SetPaneDefinition(1, 1, PaneKind::DataGrid, 3, 0, 0, 0, 0, QString());
    const QString five = FindCategoryName(5);
    const QString seven = FindCategoryName(7);
    // Without these two conditions the expected texts below could not show whether both categories
    // were written, or in which order.
    ASSERT_FALSE(five.isEmpty());
    ASSERT_NE(five, seven);
    for (const qint32 kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        Settings().ActionRowDescription = kind;
        FillActionsGridPanes(false, true, 1, 1);
        const QList<QStringList> rows = Descriptions(Grid(1).grid());
        ASSERT_EQ(rows.size(), 3);
        int n = 0;
        for (const ActionRecord& a : {bought, plain, bare}) {
            // First the pane is compared with the text the lists build for the same record. The
            // first action is then also checked against a text put together here, so an error
            // shared by both would still be noticed.
            EXPECT_EQ(rows[n++][2], PrintableText(GetActionDescriptionText(a))) << a.ActionID;
        }
        // Setting 1 names the categories, 2 the vendor, 3 both and 0 neither. With 3 the row reads
        // as the two category names with a comma, "-Corner shop" and "-bread"; with 0 just
        // "-bread" is left.
        const QString categories = kind == 1 || kind == 3 ? five + QLatin1Char(',') + seven : QString();
        const QString vendor = kind == 2 || kind == 3 ? QStringLiteral("Corner shop") : QString();
        const QString named = categories.isEmpty() || vendor.isEmpty() ? categories + vendor
                                                                       : categories + QLatin1Char('-') + vendor;
        EXPECT_EQ(rows[0][2], PrintableText(named + QStringLiteral("-bread")));
    }
}

TEST_F(GridPanesTest, ATotalOfAmountsInSeveralCurrenciesIsNoFigure)
{
    // With -1 no common currency is set, so amounts are not converted. The first pane mixes two
    // currencies and gets "?" as its total. The second one lists a single action in kNoRates and
    // can add it up to 20 without a rate.
    Settings().SecondAmountCurrencyID = -1;
    AddAction(1, DateSerial(2026, 1, 1), 10, currency_);
    AddAction(2, DateSerial(2026, 1, 2), 20, kNoRates);
    AddLine(1, 5);
    AddLine(2, 6);
    AddCategory(5, 0);
    AddCategory(6, 0);
    SetPaneDefinition(1, 1, PaneKind::DataGrid, 3, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 2, PaneKind::DataGrid, 3, 0, 6, 0, 0, QString());
    FillActionsGridPanes(false, true, 1, 2);
    const FlexGrid& all = Grid(1).grid();
    // Every amount in its own currency; their sum is no number.
    EXPECT_EQ(all.textMatrix(1, 1), FormatAmount(10));
    EXPECT_EQ(all.textMatrix(2, 1), FormatAmount(20));
    EXPECT_EQ(all.textMatrix(3, 1), QStringLiteral("?"));
    const FlexGrid& one = Grid(2).grid();
    EXPECT_EQ(one.textMatrix(one.rows() - 1, 1), FormatAmount(20));
}

TEST_F(GridPanesTest, BalanceDatesOnTheTestClock)
{
    // 2026-06-15 10:00; June has 30 days.
    struct Case {
        qint32 code;
        qint32 number;
        double date;
    };
    // Code 1 is the present moment, 2 the end of this month, 3 the next time the day number comes
    // round, 4 today plus a number of days and 5 a date value given directly. For code 3, day 15
    // is today and counts, while day 10 has passed and moves to July. For code 4, 200 days from 15
    // June is 1 January. An unknown code gives 0.
    const Case cases[] = {
        {1, 0, NowSerial()},
        {2, 0, DateSerial(2026, 6, 30)},
        {3, 31, DateSerial(2026, 7, 1)},  // day 31 of June rolls over
        {3, 15, DateSerial(2026, 6, 15)},
        {3, 10, DateSerial(2026, 7, 10)},
        {4, 200, DateSerial(2027, 1, 1)},
        {4, -15, DateSerial(2026, 5, 31)},
        {5, qint32(DateSerial(2020, 3, 4)), DateSerial(2020, 3, 4)},
        {5, -800000, DateSerial(2026, 6, 15)},  // before 1900: today
        {5, 3000000, DateSerial(2026, 6, 15)},  // after 9999: today
        {9, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetBalanceDate(c.code, c.number), c.date) << c.code << " " << c.number;
    }
    // Confirms that the clock holds a time of day. If both values were equal, the first case could
    // not tell whether the time is kept.
    EXPECT_NE(NowSerial(), TodaySerial());
}

TEST_F(GridPanesTest, BalancesInTheirOwnCurrencyConvertedOrUnknown)
{
    constexpr qint32 kOther = 978;
    AddAccount(41, currency_, QStringLiteral("Bank"));
    AddAccount(42, kOther, QStringLiteral("Abroad"));
    AddAccount(43, kNoRates, QStringLiteral("No rate"));
    AddAccount(44, kNoRates, QStringLiteral("Empty"));
    // The single rate is dated before the payments and the balance dates, so it is the latest one
    // known on each date asked for here.
    money_test::AddRates(RatesTableName(currency_, kOther, Settings().RatesSource), {{DateSerial(2020, 1, 1), 4.0f}});
    const QList<std::tuple<qint32, double, double>> payments = {
        {41, DateSerial(2026, 1, 10), 1000}, {41, DateSerial(2026, 6, 20), -250.25}, {41, DateSerial(2026, 7, 2), 5},
        {42, DateSerial(2026, 2, 1), 80},    {43, DateSerial(2026, 2, 1), 7},
    };
    for (const auto& [account, date, amount] : payments) {
        money_test::AddPayments(account, {money_test::Payment(date, amount, FindAccountCurrency(account))});
    }
    // The test's own sum of each account's rows up to the date.
    const auto sum = [&](qint32 account, double date) {
        // Payments on the date itself count. Account 41 has 1000 - 250.25 = 749.75 at the end of
        // June, and 754.75 in mid-July once the payment of 2 July is in.
        double total = 0;
        for (const auto& [a, d, amount] : payments) {
            total += a == account && d <= date ? amount : 0;
        }
        return total;
    };
    double otherToHome = 0;
    // The factor is asked from the program because the stored 4.0 does not say by itself in which
    // direction it applies. It must not be 1, or a balance left unconverted would pass as well.
    ASSERT_TRUE(FindRate(DateSerial(2026, 6, 30), kOther, currency_, Settings().RatesSource, otherToHome));
    ASSERT_NE(otherToHome, 1.0f);

    FlexGridView& view = Grid(1);
    SetupBalancesGridPane(view);
    // The end of June in the home currency (0).
    qint32 currency = 0;
    // The currency goes in and comes back: 0 asks for the home currency and is replaced by its
    // real id, which the total's caption then names.
    FillBalancesGridPane(view, 2, 0, currency);
    EXPECT_EQ(currency, currency_);
    const double june = DateSerial(2026, 6, 30);
    const double abroad = sum(42, june) * double(otherToHome);
    // The rows are in the order of the account names, not of their ids. "Empty" has no rate either
    // but shows 0, since zero is the same in any currency. "No rate" shows "?" and is left out of
    // the total, which is 749.75 plus the converted 80.
    EXPECT_EQ(BodyOf(view.grid()),
              (QList<QStringList>{{"Abroad", FormatAmount(abroad)},
                                  {"Bank", FormatAmount(sum(41, june))},
                                  {"Empty", FormatAmount(0)},
                                  {"No rate", "?"},
                                  {Total() + QLatin1Char(' ') + GetCurrencyName(currency_),
                                   FormatAmount(sum(41, june) + abroad)}}));
    const int last = view.grid().rows() - 1;
    EXPECT_TRUE(view.grid().cellFontBold(last, 0));
    EXPECT_TRUE(view.grid().cellFontBold(last, 1));
    // The "?" at the right, where the balances stand.
    EXPECT_EQ(view.grid().cellAlignment(4, 1), 7);
    EXPECT_EQ(view.grid().cellAlignment(3, 1), -1);

    // Each in its own currency (-1), on today plus 30 days: one total of
    // several currencies is no figure.
    currency = -1;
    FillBalancesGridPane(view, 4, 30, currency);
    const double july = DateSerial(2026, 7, 15);
    // Without conversion the 7 of "No rate" is an ordinary number. The total still cannot be
    // given, because the accounts hold three different currencies.
    EXPECT_EQ(BodyOf(view.grid()),
              (QList<QStringList>{{"Abroad", FormatAmount(sum(42, july))},
                                  {"Bank", FormatAmount(sum(41, july))},
                                  {"Empty", FormatAmount(0)},
                                  {"No rate", FormatAmount(7)},
                                  {Total() + QLatin1Char(' ') + GetCurrencyName(-1), "?"}}));
    EXPECT_EQ(view.grid().cellAlignment(view.grid().rows() - 1, 1), 7) << "the total's \"?\"";
    EXPECT_EQ(view.grid().cellAlignment(4, 1), -1) << "a number again where a \"?\" stood";

    // Another currency: the home account has no rate into it.
    currency = kNoRates;
    FillBalancesGridPane(view, 5, qint32(DateSerial(2026, 3, 1)), currency);
    // Here the balance in kNoRates is the one that needs no conversion, and the other two non-zero
    // accounts show "?". The total is a number again, 7, made up of what could be expressed in
    // that currency.
    EXPECT_EQ(BodyOf(view.grid()),
              (QList<QStringList>{{"Abroad", "?"},
                                  {"Bank", "?"},
                                  {"Empty", FormatAmount(0)},
                                  {"No rate", FormatAmount(7)},
                                  {Total() + QLatin1Char(' ') + GetCurrencyName(kNoRates), FormatAmount(7)}}));
}

// The Payments screen's rows of the account drawn page after page as the
// screen paints them: per row its cells as the grid would hold them, the
// amount taken from the texts painted on the row.
class PaintedPaymentRows {
public:
    // Puts itself in front of the program's row drawing for as long as it exists. The replacement
    // holds a pointer to this object, so the object must outlive the painting it records. The
    // canvas is borrowed and not owned.
    explicit PaintedPaymentRows(OVCanvas* canvas) : canvas_(canvas)
    {
        original_ = ListServices().DrawListRow;
        ListServices().DrawListRow = [this](int row, quint8 cursor) {
            QStringList texts;
            // The connection lasts for one row, so the texts collected belong to that row and not
            // to the titles or to a neighbour.
            const auto c = QObject::connect(canvas_, &OVCanvas::TextDrawn, canvas_,
                                            [&texts](const QRect&, const QString& t) { texts << t; });
            original_(row, cursor);
            QObject::disconnect(c);
            // Cursor 0 is a payment and the other cursor a balance record. A payment's amount cell
            // stays empty here because it is looked up among the painted texts later. A balance
            // row has a single space in its first three cells and its text in the last.
            if (cursor == 0) {
                quint8 mark = 0;
                rows_ << QStringList{FormatShortDate(Lookups().ScreenRecordBuffer.Payment.PaymentTime), QString(),
                                     PrintableText(GetPaymentDescriptionText(mark, true)), QString()};
                painted_ << texts;
            } else {
                rows_ << QStringList{" ", " ", " ", GetPaymentBalanceText(row)};
                painted_ << texts;
            }
        };
    }
    // Puts the drawing function back. Without this the program would go on calling into an object
    // that no longer exists.
    ~PaintedPaymentRows() { ListServices().DrawListRow = original_; }

    QList<QStringList> rows_;
    QList<QStringList> painted_;

private:
    OVCanvas* canvas_;
    std::function<void(int, quint8)> original_;
};

// Filling the pane walks another account's list with the same shared state the Payments screen
// uses. The test first shows that the screen of account 62 comes through the fill unchanged, and
// then that the pane holds the rows the busy account's own screen paints over its pages.
TEST_F(GridPanesTest, ThePaymentsPaneHoldsEveryRowThePaymentsScreenPaints)
{
    constexpr qint32 kAccount = 61;
    AddAccount(kAccount, currency_, QStringLiteral("Busy"));
    AddAccount(62, currency_, QStringLiteral("Quiet"));
    QList<PaymentRecord> payments;
    // Three pages' worth of payments, one every second day. Their amounts differ, 10, 11, 12 and
    // so on, so a row that is skipped or repeated shows up in the comparison.
    for (int k = 0; k < 3 * kMaxRecInPage; ++k) {
        payments << money_test::Payment(DateSerial(2026, 1, 1) + k * 2, 10 + k, currency_);
    }
    money_test::AddPayments(kAccount, payments);
    money_test::AddBalance(kAccount, DateSerial(2026, 3, 1), 500);
    money_test::AddBalance(kAccount, DateSerial(2026, 5, 1), 900);
    money_test::AddPayments(62, {money_test::Payment(DateSerial(2026, 1, 3), 5, currency_)});

    // The Payments screen of the other account, on a later page.
    ListPage().PaymentsAccount = 62;
    ListFilterValues().AccountFilter = 62;
    Shell().CurrentScreenType = ScreenType::Payments;
    // The account and the filter have to be set before these calls, which prepare the list for the
    // chosen account. The busy account is opened below with the same sequence.
    SetListCursorCount();
    SetPaymentsCurrency();
    ResetViewState();
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    Settle();
    // These are copies and not references, so they keep the values from before the fill while the
    // program goes on changing its own.
    const ListsStateRecord lists = ListsState();
    const ListPageState page = ListPage();
    const ListFilters filters = ListFilterValues();
    const qint32 accountCurrency = Money().AccountCurrencyID;
    // The page as the screen draws it again from here without the fill.
    RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
    const QImage before = Window().MainCanvas->Surface().copy();
    // Drawing the reference picture may have moved the list's state. It is put back, so the fill
    // starts from the values that sameState compares with.
    ListsState() = lists;
    ListPage() = page;
    const auto cursors = CursorTable();

    FlexGridView& view = Grid(4);
    SetupPaymentsGridPane(view);
    // Compares field by field, so that a failure names the value the fill did not restore.
    const auto sameState = [&] {
        const ListsStateRecord& now = ListsState();
        EXPECT_EQ(now.PageStartID, lists.PageStartID);
        EXPECT_EQ(now.PageStartIndex, lists.PageStartIndex);
        EXPECT_EQ(now.NextPageID, lists.NextPageID);
        EXPECT_EQ(now.NextPageIndex, lists.NextPageIndex);
        EXPECT_EQ(now.CursorAtEnd, lists.CursorAtEnd);
        EXPECT_EQ(now.CursorAtStart, lists.CursorAtStart);
        EXPECT_EQ(now.CursorEmpty, lists.CursorEmpty);
        EXPECT_EQ(now.CursorCount, lists.CursorCount);
        EXPECT_EQ(now.ListAtEnd, lists.ListAtEnd);
        EXPECT_EQ(now.RowRecordID, lists.RowRecordID);
        EXPECT_EQ(now.RowCursor, lists.RowCursor);
        EXPECT_EQ(now.RowDate, lists.RowDate);
        EXPECT_EQ(now.RowAmount, lists.RowAmount);
        EXPECT_EQ(now.RowAmountKnown, lists.RowAmountKnown);
        EXPECT_EQ(now.KnownBalance, lists.KnownBalance);
        EXPECT_EQ(now.KnownBalanceDate, lists.KnownBalanceDate);
        EXPECT_EQ(now.RunningBalance, lists.RunningBalance);
        EXPECT_EQ(now.RunningBalanceSet, lists.RunningBalanceSet);
        EXPECT_EQ(now.RunningBalanceKnown, lists.RunningBalanceKnown);
        EXPECT_EQ(now.ShownMonth, lists.ShownMonth);
        EXPECT_EQ(now.ShownYear, lists.ShownYear);
        EXPECT_EQ(now.PageOfMonth, lists.PageOfMonth);
        EXPECT_EQ(now.PaymentsAccountCurrencyID, lists.PaymentsAccountCurrencyID);
        EXPECT_EQ(now.PaymentsAccountCurrencyCode, lists.PaymentsAccountCurrencyCode);
        EXPECT_EQ(now.PaymentsDisplayCurrencyID, lists.PaymentsDisplayCurrencyID);
        EXPECT_EQ(now.ListGridIndex, lists.ListGridIndex);
        EXPECT_EQ(CursorTable(), cursors);
        EXPECT_EQ(ListPage().PaymentsAccount, page.PaymentsAccount);
        EXPECT_EQ(ListPage().PaymentsCurrency, page.PaymentsCurrency);
        EXPECT_EQ(ListPage().RowsPainted, page.RowsPainted);
        EXPECT_EQ(ListPage().RowRecordIds, page.RowRecordIds);
        EXPECT_EQ(ListPage().AtEnd, page.AtEnd);
        EXPECT_EQ(ListPage().AtStart, page.AtStart);
        EXPECT_EQ(ListFilterValues().AccountFilter, filters.AccountFilter);
        EXPECT_EQ(Money().AccountCurrencyID, accountCurrency);
        EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    };
    // The index 3 means Grid(4), the view set up above. The account is not the one on the screen,
    // so the fill has to switch to it and back again.
    FillPaymentsGridPane(3, kAccount);
    sameState();
    // The screen shown before looks the same.
    RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
    {
        // Collects the differing pixels into one rectangle, so that a failure says where on the
        // screen the change is. Both pictures were drawn from the same page anchors, which makes
        // them comparable.
        const QImage after = Window().MainCanvas->Surface();
        QRect diff;
        for (int y = 0; y < std::min(after.height(), before.height()); ++y) {
            for (int x = 0; x < std::min(after.width(), before.width()); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    diff |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_TRUE(diff.isEmpty()) << diff.x() << "," << diff.y() << " " << diff.width() << "x" << diff.height()
                                    << " of " << after.width() << "x" << after.height() << " " << before.width();
    }
    const QList<QStringList> grid = BodyOf(view.grid());

    // The busy account on its own screen, page after page.
    QList<QStringList> expected;
    QList<QStringList> painted;
    {
        // Recording is limited to this block, so the drawing function is back in place when it
        // ends. The rows are copied out before that.
        const PaintedPaymentRows recorder(Window().MainCanvas);
        ListPage().PaymentsAccount = kAccount;
        ListFilterValues().AccountFilter = kAccount;
        ListsState().ShownMonth = 0;
        SetListCursorCount();
        SetPaymentsCurrency();
        ResetViewState();
        RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
        int pages = 1;
        // The limit of 50 pages makes a list that does not reach its end fail the test instead of
        // running on for good.
        while (!ListsState().ListAtEnd && pages < 50) {
            ReloadCurrentPage(DrawListMode::Paint);
            ++pages;
        }
        // The payments alone fill three pages, and the two balance records push the list onto a
        // fourth. Fewer pages would mean that the end was reported too early.
        EXPECT_GT(pages, 3);
        expected = recorder.rows_;
        painted = recorder.painted_;
    }
    ASSERT_EQ(grid.size(), expected.size());
    ASSERT_GE(grid.size(), 3 * kMaxRecInPage + 2);
    int balanceRows = 0;
    for (int r = 0; r < grid.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(grid[r].size(), 4);
        EXPECT_EQ(grid[r][0], expected[r][0]);
        EXPECT_EQ(grid[r][2], expected[r][2]);
        EXPECT_EQ(grid[r][3], expected[r][3]);
        // A row without a balance text is a payment, and its amount has to be among the texts
        // painted on that row. Other rows are balance records, with a single space in the amount
        // cell.
        if (expected[r][3].isEmpty()) {
            EXPECT_TRUE(painted[r].contains(grid[r][1])) << grid[r][1].toStdString();
        } else {
            ++balanceRows;
            EXPECT_EQ(grid[r][1], QStringLiteral(" "));
        }
    }
    // Without this count the comparison could pass even if neither balance record had appeared in
    // the list.
    EXPECT_GE(balanceRows, 2);

    // An account without rows shows only the titles; one whose tables do
    // not open leaves the state as it was too.
    FillPaymentsGridPane(3, 62000);
    // The rows of the fill before are gone, while the titles and the four columns of the set-up
    // remain.
    EXPECT_EQ(view.grid().rows(), 1);
    EXPECT_EQ(RowOf(view.grid(), 0).size(), 4);
}

// Account 71 has no payments of its own, so the fill ends early. The screen, grid index, account
// and filter were given distinct values beforehand, and the early way out has to restore them just
// as a complete fill does.
TEST_F(GridPanesTest, TheFailedFillOfAnotherScreenGivesEverythingBack)
{
    AddAccount(71, currency_);
    Shell().CurrentScreenType = ScreenType::Actions;
    ListsState().ListGridIndex = 2;
    ListPage().PaymentsAccount = 5;
    ListFilterValues().AccountFilter = -9999;
    const ListsStateRecord lists = ListsState();
    // An account without a payments table of its own.
    SetupPaymentsGridPane(Grid(2));
    FillPaymentsGridPane(1, 71);
    EXPECT_EQ(Grid(2).grid().rows(), 1);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_EQ(ListsState().ListGridIndex, 2);
    EXPECT_EQ(ListsState().CursorCount, lists.CursorCount);
    EXPECT_EQ(ListsState().ShownMonth, lists.ShownMonth);
    EXPECT_EQ(ListPage().PaymentsAccount, 5);
    EXPECT_EQ(ListFilterValues().AccountFilter, -9999);
    // The grid output adds nothing while another screen is current.
    ListServices().AddPaymentRowToGrid(0, 1);
    EXPECT_EQ(Grid(3).grid().rows(), 1);
}

// The values are weekly and run 1, 1.125, 1.25 and so on, steps that a float holds exactly, so
// their texts are short. Number 35 is 0, which has no inverse.
TEST_F(GridPanesTest, TheSeriesGridShowsTheNewest31)
{
    const QString file = RatesTableName(currency_, 978, 0);
    QList<QPair<double, float>> records;
    for (int k = 0; k < 40; ++k) {
        records << QPair<double, float>{DateSerial(2025, 1, 1) + k * 7, k == 35 ? 0.0f : 1.0f + k / 8.0f};
    }
    // Written out of date order: the grid sorts.
    std::reverse(records.begin(), records.end());
    money_test::AddRates(file, records);
    // Back in date order, so that records[39 - r] below is the expected content of row r, the
    // newest first. The 31 rows run from number 39 down to number 9.
    std::reverse(records.begin(), records.end());
    FlexGridView& view = Grid(5);
    view.setGeometry(0, 0, 300, 250);
    SetupFinanceGridPane(view, 1);
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        // The fill reads whichever rates table is open, so opening and closing it is the caller's
        // part.
        ASSERT_TRUE(OpenRatesDatabase(currency_, 978, 0, OpenModeReadWrite));
        FillRatesGridPane(view, invert);
        CloseRatesDatabase();
        const QList<QStringList> rows = BodyOf(view.grid());
        ASSERT_EQ(rows.size(), 31);
        for (int r = 0; r < 31; ++r) {
            const auto& [date, rate] = records[39 - r];
            QString value = SingleNumberText(rate);
            if (invert) {
                // Inverting divides 1 by the stored rate: 2.125 becomes 0.4705882. A rate of 0
                // cannot be divided by and gives "?", while the plain series shows it as a number.
                value = rate == 0 ? QStringLiteral("?") : SingleNumberText(1.0f / rate);
            }
            EXPECT_EQ(rows[r], (QStringList{FormatShortDate(date), value})) << r;
        }
    }
    // Entry 4 is record 39 - 4 = 35, the one with the rate 0. With the title row counted it is
    // grid row 5, which the alignment check below uses.
    EXPECT_EQ(BodyOf(view.grid())[4][1], QStringLiteral("?"));
    // The "?" stands at the right as the numbers do; the others keep the
    // column's own alignment.
    EXPECT_EQ(view.grid().cellAlignment(5, 1), 7);
    EXPECT_EQ(view.grid().cellAlignment(4, 1), -1);
    {
        // The value column takes its widest text, the title measured bold,
        // and the dates the rest: both inside the pane.
        QFont bold = view.font();
        bold.setBold(true);
        const int valueColumn = view.columnWidth(1);
        EXPECT_GE(valueColumn, QFontMetrics(bold).horizontalAdvance(view.grid().textMatrix(0, 1)));
        EXPECT_GE(valueColumn, view.fontMetrics().horizontalAdvance(QStringLiteral("0.1428571")));
        EXPECT_LE(view.columnWidth(0) + valueColumn, view.width());
        EXPECT_GE(view.columnWidth(0), view.fontMetrics().horizontalAdvance(view.grid().textMatrix(1, 0)));
    }
    // The separator is read when the grid is filled, so changing it here affects the next fill.
    // The newest value is 1 + 39 / 8 = 5.875. The point is put back afterwards because the setting
    // is shared.
    Foundation().DecimalSeparator = QStringLiteral(",");
    ASSERT_TRUE(OpenRatesDatabase(currency_, 978, 0, OpenModeReadWrite));
    FillRatesGridPane(view, false);
    CloseRatesDatabase();
    EXPECT_EQ(BodyOf(view.grid())[0][1], QStringLiteral("5,875"));
    Foundation().DecimalSeparator = QStringLiteral(".");

    // An empty table, and none open: only the titles.
    money_test::AddRates(RatesTableName(currency_, 979, 0), {});
    ASSERT_TRUE(OpenRatesDatabase(currency_, 979, 0, OpenModeReadWrite));
    FillRatesGridPane(view, false);
    CloseRatesDatabase();
    EXPECT_EQ(view.grid().rows(), 1);
    // No table is open at this point. The fill must cope with that and leave the titles, just as
    // it does for a table without records.
    FillRatesGridPane(view, true);
    EXPECT_EQ(view.grid().rows(), 1);

    // Set up and never filled (no table opens): the titles are whole.
    FlexGridView& unfilled = Grid(6);
    unfilled.setGeometry(0, 0, 180, 120);
    SetupFinanceGridPane(unfilled, 3);
    QFont bold = unfilled.font();
    bold.setBold(true);
    EXPECT_GE(unfilled.columnWidth(1), QFontMetrics(bold).horizontalAdvance(unfilled.grid().textMatrix(0, 1)));
    EXPECT_LE(unfilled.columnWidth(0) + unfilled.columnWidth(1), unfilled.width());
}

// In right-to-left layout the three parts of the title change places, but the pair of currencies
// keeps its own order, with the first one before the dash.
TEST_F(GridPanesTest, TheRatesTitleReadsInTheLayoutsDirection)
{
    const QString s = ReverseIfRTL(GetResourceText(0, 41));
    const QString source = GetItemName(2, 48);
    const QString c1 = GetCurrencyName(currency_);
    const QString c2 = GetCurrencyName(978);
    EXPECT_EQ(GetRatesPaneTitle(currency_, 978, 2), s + " " + source + " " + c1 + "-" + c2);
    FoundationUi().RightToLeftLayout = true;
    // The leading word is worked out again because ReverseIfRTL depends on the layout, which has
    // changed since s was made.
    EXPECT_EQ(GetRatesPaneTitle(currency_, 978, 2),
              c1 + "-" + c2 + " " + source + " " + ReverseIfRTL(GetResourceText(0, 41)));
}

}  // namespace

namespace {

// Fills seven grids side by side as a dashboard page would have them, checks that the texts fit
// their columns and saves a picture of the window.
TEST_F(GridPanesTest, APageOfEveryGridKind)
{
    AddAccount(81, currency_, QStringLiteral("Current account"));
    AddAccount(82, kNoRates, QStringLiteral("Savings abroad"));
    money_test::AddPayments(81, {money_test::Payment(DateSerial(2026, 5, 3), 1200, currency_),
                                 money_test::Payment(DateSerial(2026, 6, 1), -310.4, currency_)});
    money_test::AddBalance(81, DateSerial(2026, 5, 1), 150);
    money_test::AddPayments(82, {money_test::Payment(DateSerial(2026, 2, 1), 75, kNoRates)});
    // A balance wider than the grid's own column width.
    AddAccount(83, currency_, QStringLiteral("Card"));
    money_test::AddBalance(83, DateSerial(2026, 5, 1), -9876543210.12);
    AddAction(1, DateSerial(2026, 5, 3), 1200, currency_, 81, QStringLiteral("Salary"));
    AddAction(2, DateSerial(2026, 6, 1), -310.4, currency_, 81, QStringLiteral("Rent"));
    money_test::AddRates(RatesTableName(currency_, 978, 0), {{DateSerial(2026, 6, 1), 3.75f},
                                                             {DateSerial(2026, 6, 8), 3.8125f}});
    // The picture shows dates as the program writes them, so the short "D" texts of the fixture
    // are replaced.
    Shell().SystemShortDate = [](double date) { return FormatShortDate(date); };
    SetPaneDefinition(1, 1, PaneKind::DataGrid, 3, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 2, PaneKind::DataGrid, 3, 7, 1, 0, 0, QString());
    const QRect places[] = {{10, 60, 330, 115}, {350, 60, 340, 115}, {10, 180, 330, 115},
                            {350, 180, 340, 115}, {10, 300, 330, 115}, {350, 300, 165, 115},
                            {520, 300, 170, 115}};
    // The grids are placed and shown before they are set up, since the set-up moves a hidden grid
    // out of sight and leaves a shown one where it is.
    for (int i = 0; i < 7; ++i) {
        Grid(i + 1).setGeometry(places[i]);
        Grid(i + 1).show();
    }
    // With both flags set, one call fills the category pane 1 and the payment check in pane 2.
    FillActionsGridPanes(true, true, 1, 2);
    SetupBalancesGridPane(Grid(3));
    SetGridPaneColumnWidths(Grid(3), PaneKind::DataGrid, 6);
    qint32 currency = 0;
    FillBalancesGridPane(Grid(3), 1, 0, currency);
    SetupPaymentsGridPane(Grid(4));
    SetGridPaneColumnWidths(Grid(4), PaneKind::PaymentsList, 81);
    FillPaymentsGridPane(3, 81);
    SetupFinanceGridPane(Grid(5), 1);
    ASSERT_TRUE(OpenRatesDatabase(currency_, 978, 0, OpenModeReadWrite));
    FillRatesGridPane(Grid(5), false);
    CloseRatesDatabase();
    SetupFinanceGridPane(Grid(6), 6);
    SetupFinanceGridPane(Grid(7), 3);
    Settle();
    EXPECT_GE(Grid(4).grid().rows(), 4);  // the titles, two payments and the balance record at least
    EXPECT_EQ(Grid(5).grid().rows(), 3);
    // The payments pane's four columns, the balance last, within the pane;
    // the description has at least its minimum.
    {
        FlexGridView& view = Grid(4);
        const QRect shown = view.viewport()->rect();
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            // Asks where the title cell really lies on the screen. A column that is cut off or has
            // to be scrolled to fails here even if its width is right.
            const QRect cell = view.visualRect(view.model()->index(0, c));
            EXPECT_TRUE(shown.contains(cell)) << cell.x() << "+" << cell.width() << " of " << shown.width();
        }
        EXPECT_GE(view.columnWidth(2), 60);
        int widest = 0;
        for (int r = 1; r < view.grid().rows(); ++r) {
            widest = std::max(widest, view.fontMetrics().horizontalAdvance(view.grid().textMatrix(r, 3)));
        }
        EXPECT_GT(widest, 0);
        EXPECT_GE(view.columnWidth(3), widest);
    }
    // Every balance, the bold total's included, shown whole, and the
    // account names given the rest.
    {
        FlexGridView& view = Grid(3);
        QFont bold = view.font();
        bold.setBold(true);
        const int last = view.grid().rows() - 1;
        // Three accounts and the total make row 4 the last one. The total is measured apart from
        // the others because its text is bold and so takes more room.
        ASSERT_GE(last, 4);
        int widest = QFontMetrics(bold).horizontalAdvance(view.grid().textMatrix(last, 1));
        for (int r = 1; r < last; ++r) {
            widest = std::max(widest, view.fontMetrics().horizontalAdvance(view.grid().textMatrix(r, 1)));
        }
        // Makes sure the very long balance of the third account is really among the texts. With
        // short numbers alone, the width check below would prove little.
        EXPECT_GT(widest, 100);
        EXPECT_GE(view.columnWidth(1), widest);
        const QRect cell = view.visualRect(view.model()->index(0, 1));
        EXPECT_TRUE(view.viewport()->rect().contains(cell)) << cell.x() << "+" << cell.width();
    }
    SaveWindowPicture(QStringLiteral("dashboard_grid_panes.png"));
    for (int i = 0; i < 7; ++i) {
        Grid(i + 1).hide();
    }
}

}  // namespace
