// What the list cells say: user columns read through the export's column
// rules, the budget bars, the header's order arrow, the finance value and
// Internet sync rows, and the text builders of balances, payments and sync.
#include "program_fixture.h"

#include "lists_test_support.h"

#include "lists/list_seams.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/menu_handlers.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QImage>

namespace {

namespace db = AFCoreDatabase;
using lists_test::Row;

constexpr qint32 kWhite = 0xFFFFFF;
// The red part is the lowest byte of these colour numbers, so pure red is 255 and not 0xFF0000.
constexpr qint32 kRed = 255;
constexpr qint32 kGreen = 0x00FF00;

// Paints single rows on the main canvas from the shared record buffers and checks them in two
// ways: by reading pixels, or by comparing the painted row with the same cells drawn by hand
// through DrawCellText. The comparison needs no stored pictures and holds for whatever fonts are
// in use.
class CellContentsTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    // Alternating colours and column lines would add pixels that the rows drawn by hand do not
    // have, and the picture comparisons would fail for reasons the tests are not about.
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Settings().ShowHints = false;
        Settings().AlternateRowColors = false;
        Settings().ColumnSeparatorLines = false;
        FoundationUi().RightToLeftLayout = false;
    }

    // Closes the tables some of the tests open and gives back the real clock, both before the base
    // class ends the program.
    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        CloseCategoriesDatabase();
        CloseUserCategoriesDatabase();
        CloseActionCategoriesDatabase();
        ClearClockForTest();
        StartedProgramTest::TearDown();
    }

    OVCanvas& Canvas() { return *Window().MainCanvas; }
    // Keeps only the three colour bytes, so a pixel's top byte cannot make equal colours differ.
    qint32 At(int x, int y) { return Canvas().Pixel(x, y) & 0xFFFFFF; }
    int RowTop(int row) const { return row * ListRowHeight() + LayoutMetrics().ListTop; }
    int Width() const { return Shell().ScreenSize.width(); }

    // The strip begins one pixel above the row's top and is one pixel lower than a row. With
    // ListTop 50 and a height of 20, row 1 covers y 69 to 87. Both pictures of a comparison must
    // come from here to match.
    QImage RowPicture(int row)
    {
        return Canvas().Surface().copy(0, RowTop(row) - 1, Width(), ListRowHeight() - 1);
    }

    // The row painted by hand with these cells (column, text, right-aligned,
    // font), for comparing with what the painter drew.
    struct Cell {
        // The number of the column in the current layout, counted from 0; it is not one of the
        // field ids of the column list.
        int column;
        QString text;
        bool right;
        qint32 font;
    };
    // Clears the list area before drawing, so the painter's own picture has to be taken first. The
    // cells go to the columns in ListDrawing().ColumnX, which means the layout must already be set
    // for the screen.
    QImage Direct(int row, const QList<Cell>& cells)
    {
        ClearListArea();
        ListDrawing().PaintRow = row;
        // Painting a row may leave another text colour behind, so black is set again for the row
        // drawn by hand.
        ListDrawing().CellTextColor = Shell().BlackColor;
        for (const Cell& c : cells) {
            DrawCellText(c.column, c.text, c.right, c.font);
        }
        return RowPicture(row);
    }

    // Writes a whole table into the data folder of the running program; it has to be done before
    // the table is opened.
    void WriteTable(const QString& name, const QString& schema, const QList<Row>& rows, const QString& sortKeys)
    {
        lists_test::WriteTableAt(TablePath(name), DataStore().DataFolder, name, schema, rows, sortKeys);
    }
};

// Fills the shared record buffers, gives the screen a user column list and compares the painted
// row with the expected cells. The first column is fixed, the name or the date, and on the actions
// list so is the amount after it; the user columns follow.
TEST_F(CellContentsTest, UserColumnsShowTheRecordsStandardFields)
{
    struct Case {
        const char* name;
        qint32 screen;
        // Field ids joined by bars, with -1 starting a new column; fields within one column are
        // joined by a dash. So 8001|8002|-1|8004 gives the remark and the icon as Daughter-3, and
        // then the person's id, 4, in the next column.
        QString columns;
        QList<Cell> cells;
    };
    // A reference into the buffer that the row painter reads, so the remark emptied near the end
    // of the test reaches the painter without a further step.
    PersonRecord& person = Lookups().ScreenRecordBuffer.Person;
    person = PersonRecord{};
    person.PersonID = 4;
    person.PersonName = QStringLiteral("Ann");
    person.Remark = QStringLiteral("Daughter");
    person.PersonIcon = 3;
    ActionRecord& action = Lookups().ScreenRecordBuffer.Action;
    action = ActionRecord{};
    action.ActionID = 31;
    action.ActionTime = DateSerial(2016, 3, 5);
    action.CheckNum = QStringLiteral("1234");
    action.Description = QStringLiteral("Groceries");
    // The amount is not taken from the action record: the painter uses this number, and only with
    // the flag beside it set.
    ListsState().ActionShownAmount = 12;
    ListsState().ActionShownAmountKnown = true;
    Settings().ListFilterOn = false;
    Settings().TwoDecimalAmounts = false;
    const qint32 lf = Fonts().ListFont;
    const Case cases[] = {
        // Two fields in one column, the third after the break.
        {"persons", ScreenType::Persons, QStringLiteral("8001|8002|-1|8004"),
         {{0, QStringLiteral("Ann"), false, 0}, {1, QStringLiteral("Daughter-3"), false, 0},
          {2, QStringLiteral("4"), false, 0}}},
        // A field without a rule adds nothing, not even a dash.
        {"persons, a field without a rule", ScreenType::Persons, QStringLiteral("8001|8003|8002|-1|8000"),
         {{0, QStringLiteral("Ann"), false, 0}, {1, QStringLiteral("Daughter-3"), false, 0},
          {2, QStringLiteral("Ann"), false, 0}}},
        {"actions", ScreenType::Actions, QStringLiteral("3009|3010|-1|3025"),
         {{1, QStringLiteral("12"), true, lf},
          {2, QStringLiteral("1234-Groceries"), false, 0},
          {3, QStringLiteral("31"), false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentColumnList = c.columns;
        // Must follow the screen type and the column list, as both decide how many columns there
        // are and where they begin.
        SetColumnPositions();
        ClearListArea();
        DrawListRow(1, 0);
        const QImage painted = RowPicture(1);
        QList<Cell> cells = c.cells;
        if (c.screen == ScreenType::Actions) {
            // The date in its own cell bounds, as the painter moves them.
            const auto saved = ListDrawing().ColumnX;
            // The date gets bounds of its own: it starts at 2, and its right limit, the start of
            // column 1, moves 3 to the right. The other cells use the normal layout, so the
            // columns are put back before they are drawn.
            ListDrawing().ColumnX[0] = 2;
            ListDrawing().ColumnX[1] += 3;
            // Called for its clearing and drawing; the returned picture is not wanted yet. The
            // remaining cells are added below without clearing again, and only then is the whole
            // row compared.
            Direct(1, {{0, FormatShortDate(action.ActionTime), false, lf}});
            ListDrawing().ColumnX = saved;
            ListDrawing().PaintRow = 1;
            for (const Cell& cell : cells) {
                DrawCellText(cell.column, cell.text, cell.right, cell.font);
            }
            EXPECT_EQ(painted, RowPicture(1));
        } else {
            EXPECT_EQ(painted, Direct(1, cells));
        }
    }
    // The empty remark: no leading dash.
    person.Remark.clear();
    Shell().CurrentScreenType = ScreenType::Persons;
    // Both fields share one column here. With the remark empty, only the id may appear, as 4 and
    // not -4.
    Shell().CurrentColumnList = QStringLiteral("8001|8004");
    SetColumnPositions();
    ClearListArea();
    DrawListRow(1, 0);
    const QImage painted = RowPicture(1);
    EXPECT_EQ(painted, Direct(1, {{0, QStringLiteral("Ann"), false, 0}, {1, QStringLiteral("4"), false, 0}}));
}

// Draws the bar of one category for several budgets and amounts and probes the colour on both
// sides of the points where the bar changes or ends.
TEST_F(CellContentsTest, BudgetBarsShowBudgetAndAmountToScaleBothWays)
{
    // Only there so that a record can be read; its budget is replaced by the figures of each case.
    WriteTable(QStringLiteral("Categories"), CategoriesSchema,
               {Row{{{0, 1001}, {3, 0}, {15, 100.0}, {16, 1}}}}, CategoriesSortKeys);
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    // The record is read from the table's current position, so the table must stand on a row
    // before the loop.
    ASSERT_TRUE(db::MoveFirst(DataStore().CategoriesHandle));
    Shell().CurrentScreenType = ScreenType::Categories;
    Shell().CurrentScreenSubType = 3;
    Shell().CurrentColumnList.clear();
    // Fixes the colour depth at 24, so the colours do not depend on the display the tests run on.
    Shell().DisplayColorLevel = [] { return 24; };
    SetColumnPositions();
    const int x0 = ListDrawing().ColumnX[1];
    const int w = Width();
    // A bar as long as the scale's maximum ends 4 pixels before the right edge. With room 400 and
    // a maximum of 200, a budget of 50 ends 100 pixels after x0 and an amount of 100 ends 200
    // pixels after it.
    const double room = w - x0 - 4;
    struct Case {
        const char* name;
        double budget;
        double amount;
        double scaleMax;
        bool colour;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"under budget", 100, 50, 200, true, false},
        {"over budget", 50, 100, 200, true, false},
        {"over budget, grey", 50, 100, 200, false, false},
        {"over budget, right to left", 50, 100, 200, true, true},
        {"no scale", 100, 50, 0, true, false},
    };
    const int row = 2;
    const int y = RowTop(row) + ListRowHeight() / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        Settings().ColorDisplay = c.colour;
        Window().BudgetScaleMax = c.scaleMax;
        CategoryRecord& category = DataStore().CategoryBuffer;
        // Read anew for each case, so nothing of the figures set for the case before remains in
        // the buffer.
        ASSERT_TRUE(ReadCategoryRecord(category));
        category.TotalBudget = c.budget;
        category.TotalAmount = -c.amount;  // a sign does not change the bar
        ClearListArea();
        ListDrawing().PaintRow = row;
        ListDrawing().CellTextColor = Shell().BlackColor;
        // The bar is an argument of the line's call and so is painted first. The budget's line
        // then lies on top of it; the other way round the bar would cover the line.
        DrawBudgetLine(DrawBudgetBar(), {});
        EXPECT_TRUE(ListsState().RowBudgetSet);
        EXPECT_DOUBLE_EQ(ListsState().RowBudget, c.budget);
        // Without colour the two parts of the bar still differ, as light grey within the budget
        // and dark grey beyond it.
        const qint32 within = c.colour ? kGreen : Shell().LightGreyColor;
        const qint32 over = c.colour ? kRed : Shell().DarkGreyColor;
        // A maximum of 0 means there is no scale; the test here avoids the division and leads to
        // the case where no bar is expected.
        const double scale = c.scaleMax > 0 ? room / c.scaleMax : 0;
        const int budgetEnd = x0 + int(std::lround(c.budget * scale));
        const int amountEnd = x0 + int(std::lround(c.amount * scale));
        // Lets all the probes be written left to right: in a mirrored layout x becomes w - x - 1,
        // so 0 is read at the last pixel.
        const auto at = [&](int x) { return At(c.rightToLeft ? w - x - 1 : x, y); };
        if (scale == 0) {
            EXPECT_EQ(at(x0 + 5), kWhite);
            continue;
        }
        EXPECT_EQ(at(x0 + 2), within);
        // The first part of the bar ends at the smaller of the two values, so this probe just
        // before it has the within colour whether or not the budget is exceeded.
        EXPECT_EQ(at(std::min(budgetEnd, amountEnd) - 2), within);
        if (c.amount > c.budget) {
            EXPECT_EQ(at(budgetEnd + 2), over);
            EXPECT_EQ(at(amountEnd - 2), over);
        }
        // The bar ends with the amount, not with the budget. An amount of 50 under a budget of 100
        // leaves the stretch between them white, up to the budget's line.
        EXPECT_EQ(at(amountEnd + 2), kWhite);
        EXPECT_EQ(at(w - 3), kWhite);
        // The budget's line across the row.
        EXPECT_EQ(at(budgetEnd), Shell().BlackColor);
        // Read at the row's top pixel as well, to show that the line is higher than the middle
        // probed above.
        EXPECT_EQ(At(c.rightToLeft ? w - budgetEnd - 1 : budgetEnd, RowTop(row)), Shell().BlackColor);
    }
}

TEST_F(CellContentsTest, BudgetStatusPageIsPaintedWithItsBars)
{
    // A root within its budget, a child over it, a child spending far past
    // a small budget whose line falls on the figure's minus.
    WriteTable(QStringLiteral("Categories"), CategoriesSchema,
               {Row{{{0, 1001}, {1, 0}, {3, 0}, {7, 300.0}, {10, true}, {15, 400.0}, {16, 1}}},
                Row{{{0, 1002}, {1, 0}, {3, 1001}, {7, 250.0}, {15, 100.0}, {16, 1}}},
                Row{{{0, 1003}, {1, 1}, {3, 1001}, {7, -80.0}, {15, 7.0}, {16, 1}}}},
               CategoriesSortKeys);
    // The names are kept apart from the figures and are matched by the category id in field 0 of
    // both tables.
    WriteTable(QStringLiteral("UserCategories"), UserCategoriesSchema,
               {Row{{{0, 1001}, {1, QStringLiteral("Home")}}}, Row{{{0, 1002}, {1, QStringLiteral("Repairs")}}},
                Row{{{0, 1003}, {1, QStringLiteral("Garden")}}}},
               UserCategoriesSortKeys);
    Shell().DisplayColorLevel = [] { return 24; };
    Settings().ColorDisplay = true;
    // What choosing the budget status from the menu does first.
    ScanBudgetScale();
    Show(ScreenType::Categories, 3);
    Settle();
    // Stays null until the figure -80 is drawn, which is checked before the box is used.
    QRect minusEighty;
    // Connected only after the page has settled, so the box belongs to the repaint whose pixels
    // are read below. The canvas reports the box of each text it draws.
    const auto noted = QObject::connect(&Canvas(), &OVCanvas::TextDrawn, &Canvas(),
                                        [&minusEighty](const QRect& box, const QString& text) {
                                            if (text == QStringLiteral("-80")) {
                                                minusEighty = box;
                                            }
                                        });
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    // The slot writes to a local variable by reference, so it must be disconnected before that
    // variable goes out of scope.
    QObject::disconnect(noted);
    SaveWindowPicture(QStringLiteral("lists_budget_status_page.png"));
    ASSERT_EQ(ListPage().RowsPainted, 3);
    // The largest amount sets the scale, here the root's 300. Its budget of 400 does not widen it.
    ASSERT_DOUBLE_EQ(Window().BudgetScaleMax, 300);
    const int x0 = ListDrawing().ColumnX[1];
    const double scale = (Width() - x0 - 4) / 300.0;
    // Turns an amount into a pixel: x0 plus the value times the scale. The probes are 3 pixels
    // below the row's top.
    const auto at = [&](int row, double value) { return At(x0 + int(std::lround(value * scale)), RowTop(row) + 3); };
    // Probes right of each bar's own text.
    EXPECT_EQ(at(0, 60), kGreen);
    EXPECT_EQ(at(0, 290), kGreen);
    EXPECT_EQ(at(1, 90), kGreen);
    // The child has spent 250 of a budget of 100, so the colour changes between the probes at 90
    // and 110, and the bar is over before 260.
    EXPECT_EQ(at(1, 110), kRed);
    EXPECT_EQ(at(1, 240), kRed);
    EXPECT_EQ(at(1, 260), kWhite);
    // Nearly all of the amount is over its budget.
    EXPECT_EQ(at(2, 70), kRed);
    // The amount is -80 and the bar is drawn by its size, so it ends at 80 and the probe at 90 is
    // white.
    EXPECT_EQ(at(2, 90), kWhite);
    // The budget's line stands where no figure is, and stays out of the
    // figure it would cross: "-80" does not read as "+80".
    EXPECT_EQ(At(x0 + int(std::lround(100 * scale)), RowTop(1) + 3), Shell().BlackColor);
    const int line = x0 + int(std::lround(7 * scale));
    ASSERT_FALSE(minusEighty.isNull());
    // The check below means something only if the line at 7 really falls within the figure's box;
    // another font or width could move it out.
    ASSERT_TRUE(minusEighty.left() <= line && line <= minusEighty.right()) << "the fixture's line misses the figure";
    // A black pixel in the line's column counts as part of a character only if it has a black
    // neighbour to the left or right. A black pixel standing alone would be the budget's line, one
    // pixel wide.
    for (int y = minusEighty.top(); y <= minusEighty.bottom(); ++y) {
        const qint32 p = At(line, y);
        EXPECT_TRUE(p != Shell().BlackColor || At(line - 1, y) == Shell().BlackColor ||
                    At(line + 1, y) == Shell().BlackColor)
            << "the budget's line crosses the figure at y " << y;
    }
}

// Order 1 draws the arrow pointing down and order 2 pointing up, in both reading directions; only
// its place is mirrored, not its meaning.
TEST_F(CellContentsTest, HeaderArrowPointsByTheOrderSettingBothWays)
{
    // The arrow is white, so the header needs a ground that is not; the assertion below makes sure
    // that colour 5 still differs.
    Settings().HeaderRowColorIndex = 5;
    const qint32 ground = Shell().ChartColors[5];
    ASSERT_NE(ground, kWhite);
    const int top = LayoutMetrics().ListTop;
    struct Case {
        qint32 screen;
        quint8 order;
        bool rightToLeft;
        bool down;
    };
    const Case cases[] = {
        {ScreenType::Actions, 1, false, true},
        {ScreenType::Actions, 2, false, false},
        {ScreenType::Actions, 1, true, true},
        {ScreenType::FinanceValues, 2, true, false},
        {ScreenType::FinanceValues, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " order " << int(c.order) << " rtl " << c.rightToLeft);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = 1;
        Shell().CurrentColumnList.clear();
        // Both screens' settings get the order, so the table needs no column telling which of them
        // a screen looks at.
        Settings().ActionsMonthMode = c.order;
        Settings().FinanceMonthMode = c.order;
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        SetColumnPositions();
        ClearListArea();
        DrawListColumnHeaders();
        // The arrow's middle stands 10 pixels before the first separator, and right to left it is
        // at the same distance from the list's other end.
        const int x0 = ListDrawing().ColumnX[1] - 10;
        const int x = c.rightToLeft ? Shell().ListWidth - x0 : x0;
        // The shaft, and the head's wings at the end the arrow points to.
        EXPECT_EQ(At(x, top + 4), kWhite);
        // The head spreads 2 pixels to either side of the shaft. Pointing down it is widest at top
        // + 5, pointing up at top + 2, and at the tail's end the same offset must show the
        // header's ground.
        const int headY = c.down ? top + 5 : top + 2;
        const int tailY = c.down ? top + 2 : top + 5;
        EXPECT_EQ(At(x - 2, headY), kWhite);
        EXPECT_EQ(At(x + 2, headY), kWhite);
        EXPECT_EQ(At(x - 2, tailY), ground);
    }
}

// The same list shows two kinds of record: a fund's yield as a year with a percentage, and a rate
// as a date with a number that may have to be turned round.
TEST_F(CellContentsTest, FinanceValueRowsShowYieldsAndRates)
{
    Shell().CurrentScreenType = ScreenType::FinanceValues;
    Shell().CurrentColumnList.clear();
    SetColumnPositions();
    const qint32 lf = Fonts().ListFont;
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    b.FundYield.YieldDate = DateSerial(2010, 12, 1);
    // A yield is kept as a fraction, so 0.0535 is shown as 5.35%, and only the year 2010 of its
    // date appears.
    b.FundYield.Yield = 0.0535f;
    Shell().CurrentScreenSubType = ProvidentFundYieldsSubScreen;
    ClearListArea();
    DrawListRow(0, 0);
    const QImage yieldRow = RowPicture(0);
    EXPECT_EQ(yieldRow, Direct(0, {{0, QStringLiteral("2010"), false, lf}, {1, QStringLiteral("5.35%"), false, lf}}));

    b.Rate.Date = DateSerial(2016, 2, 1);
    b.Rate.Rate = 4.0f;
    struct Case {
        quint8 sub;
        qint32 first;
        qint32 second;
        const char* text;
    };
    // The stored rate is 4. Asked for the pair 2 to 1 the row shows 1 / 4 = 0.25, for 1 to 2 it
    // shows 4, and on sub screen 2 the pair has no influence.
    const Case cases[] = {
        {1, 2, 1, "0.25"},  // the pair the other way round
        {1, 1, 2, "4"},
        {2, 5, 1, "4"},     // not a rate: as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shell().CurrentScreenSubType = c.sub;
        // The case is captured by value, because this function stays installed in the shell's
        // services after the loop variable it came from is gone.
        ShellServices().ChosenRatesPair = [c](qint32& first, qint32& second, qint32& source) {
            first = c.first;
            second = c.second;
            source = 0;
        };
        ClearListArea();
        DrawListRow(0, 0);
        // Taken before the call of Direct, which clears the area and would destroy what the
        // painter drew.
        const QImage painted = RowPicture(0);
        EXPECT_EQ(painted, Direct(0, {{0, FormatShortDate(b.Rate.Date), false, lf},
                                      {1, QString::fromLatin1(c.text), false, lf}}));
    }
}

// Builds the description from the payment's number, the categories of its action and its own text,
// and reports through the mark what is missing: 1 for no action, 2 for an action without
// categories, 0 for neither.
TEST_F(CellContentsTest, PaymentDescriptionsAndTheirMarks)
{
    WriteTable(QStringLiteral("UserCategories"), UserCategoriesSchema,
               {Row{{{0, 1001}, {1, QStringLiteral("Food")}}}, Row{{{0, 1002}, {1, QStringLiteral("Fuel")}}}},
               UserCategoriesSortKeys);
    // Action 7 has two lines, pointing to categories 1001 and 1002, which is where Food,Fuel comes
    // from. Action 8 is left out on purpose and so has no categories.
    WriteTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema,
               {Row{{{0, 7}, {1, 0}, {3, 1001}}}, Row{{{0, 7}, {1, 1}, {3, 1002}}}}, ActionLinesSortKeys);
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    ASSERT_TRUE(OpenActionCategoriesDatabase(OpenModeRead, 0));
    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    struct Case {
        const char* name;
        qint32 actionId;
        quint8 info;
        qint16 num;
        qint16 total;
        const char* description;
        const char* text;
        quint8 mark;
    };
    // Number 2 of 12 gives the prefix 2/12, while 1 of 1 gives none. An empty part adds neither
    // text nor a space.
    const Case cases[] = {
        {"categories and description", 7, 0, 2, 12, "Weekly", "2/12 Food,Fuel Weekly", 0},
        {"one of one: no prefix", 7, 0, 1, 1, "", "Food,Fuel", 0},
        {"no action", 0, 0, 0, 0, "Bank fee", "Bank fee", 1},
        {"action without categories", 8, 0, 0, 0, "Gift", "Gift", 2},
        // Confirmed: the accounts list's text of its ActionID (none here).
        {"confirmed", 7, 4, 0, 0, "Matched", "Matched", 0},
    };
    Settings().PaymentRowDescription = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p = PaymentRecord{};
        p.ActionID = c.actionId;
        p.PaymentInfo = c.info;
        p.PaymentNum = c.num;
        p.TotPaymentNum = c.total;
        p.Description = QString::fromLatin1(c.description);
        // Starts at a value no case expects, so a call that leaves the mark untouched fails.
        quint8 mark = 9;
        EXPECT_EQ(GetPaymentDescriptionText(mark, true), QString::fromLatin1(c.text));
        EXPECT_EQ(mark, c.mark);
    }
    // Painted: the row remembers its mark, a red triangle at the right.
    Shell().CurrentScreenType = ScreenType::Payments;
    SetColumnPositions();
    p = PaymentRecord{};
    p.PaymentTime = TodaySerial() + 3;
    // Action 8 has no category lines, so the painted row must carry mark 2, as the text builder
    // gave for it above.
    p.ActionID = 8;
    ClearListArea();
    DrawListRow(2, 0);
    EXPECT_EQ(ListsState().RowActionState[2], 2);
    EXPECT_EQ(At(Width() - 10 + 5, RowTop(2) + 2), kRed);
}

// Paints an account's balance in the chosen currency and checks the number kept for the row beside
// the text, since a failed conversion must not leave an old amount there.
TEST_F(CellContentsTest, BalancesRowsConvertAndKeepTheirNumber)
{
    const double today = TodaySerial();
    // The only balance is ten days old, so the row for today has to carry the latest earlier
    // balance forward. The table belongs to account 77, the id given to the record below.
    WriteTable(BalancesTableFileName(77), BalancesSchema, {Row{{{0, today - 10}, {1, 250.0}, {2, 16}}}}, QString());
    Shell().CurrentScreenType = ScreenType::Balances;
    ListPage().BalanceDate = today;
    SetColumnPositions();
    AccountRecord& a = Lookups().ScreenRecordBuffer.Account;
    a = AccountRecord{};
    a.AccountID = 77;
    a.CurrencyID = 1;
    a.Name = QStringLiteral("Savings");
    struct Case {
        const char* name;
        qint32 shownCurrency;
        QString text;
        double kept;
        bool failed;
    };
    // -1 leaves the amount in the account's own currency and 1 is that same currency, so neither
    // needs a rate. For 5 there is none: the cell shows a question mark, the kept number is 0 and
    // the failure flag goes up.
    const Case cases[] = {
        {"own currency", -1, FormatAmount(250), 250, false},
        {"same currency", 1, FormatAmount(250), 250, false},
        {"no rate to the shown currency", 5, QStringLiteral("?"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().SecondAmountCurrencyID = c.shownCurrency;
        // 55 is no expected result, so both the 250 and the 0 must have been written by the
        // painter.
        ListsState().RowAmount[1] = 55;
        ListsState().ConversionFailed = false;
        ClearListArea();
        DrawListRow(1, 0);
        EXPECT_EQ(ListsState().RowAmount[1], c.kept);
        EXPECT_EQ(ListsState().ConversionFailed, c.failed);
        const QImage painted = RowPicture(1);
        EXPECT_EQ(painted, Direct(1, {{0, QStringLiteral("Savings"), false, 0}, {1, c.text, true, Fonts().ListFont}}));
    }
}

// A balance is shown only if it is stored or the running balance is known, and if a conversion
// that is switched on has its rate table; otherwise the text is a question mark and the amount
// counts as unknown.
TEST_F(CellContentsTest, PaymentsBalanceTextsByStatusAndConversion)
{
    BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
    ConversionRatesState& conversion = Money().Conversion;
    struct Case {
        const char* name;
        int row;
        quint8 info;
        bool runningKnown;
        bool active;
        bool tableFound;
        QString text;
        bool known;
    };
    // The information value 16 marks a stored balance, which needs no running balance; with 0 the
    // figure is computed and does need it. From row 52 on the text is 0, even for a stored
    // balance.
    const Case cases[] = {
        {"stored, no conversion", 3, 16, false, false, false, FormatAmount(120.5), true},
        {"computed, running balance known", 3, 0, true, false, false, FormatAmount(120.5), true},
        {"computed, running balance unknown", 3, 0, false, false, false, QStringLiteral("?"), false},
        {"conversion without its rate table", 3, 16, true, true, false, QStringLiteral("?"), false},
        {"row 52 and on", 52, 16, true, false, false, QStringLiteral("0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b = BalanceRecord{TodaySerial(), 120.5, c.info};
        ListsState().RunningBalanceKnown = c.runningKnown;
        conversion.active = c.active;
        conversion.tableFound = c.tableFound;
        // Set to the opposite of what is expected, so the check below passes only if the call
        // wrote the flag. The index is held to the last slot for the case with the large row
        // number.
        ListsState().RowAmountKnown[std::size_t(std::min(c.row, kListRowSlots - 1))] = !c.known;
        EXPECT_EQ(GetPaymentBalanceText(c.row), c.text);
        if (c.row < kListRowSlots - 1) {
            EXPECT_EQ(ListsState().RowAmountKnown[std::size_t(c.row)], c.known);
        }
    }
    // The conversion state is shared by the whole program; it is put back so that a conversion
    // without rates does not reach other tests.
    conversion = ConversionRatesState{};
}

// A request that is not running tells whether it waits or how late it is; a running one gives its
// own status. The painted row is then checked against the same texts.
TEST_F(CellContentsTest, SyncRowsTellWaitingOverdueOrRunning)
{
    // A fixed clock keeps now the same for the table and for the text builder; with the real one a
    // minute could pass in between and change the lateness shown.
    SetClockForTest(QDateTime(QDate(2016, 5, 10), QTime(12, 0)));
    const double now = NowSerial();
    SyncRecord sync;
    sync.SyncType = 101;
    sync.Code1 = 1;
    sync.Code2 = 2;
    const QString waiting = GetResourceText(193, 100);
    const QString before = GetResourceText(193, 102);
    const QString after = GetResourceText(193, 113);
    ASSERT_FALSE(waiting.isEmpty());
    struct Case {
        const char* name;
        double next;
        bool rightToLeft;
        QString text;
    };
    // A request due at this very moment still counts as waiting. 65 / 1440 of a day is 65 minutes,
    // shown as 1:05. Two days and 7 minutes give 48:07, as the hours do not start again after 24,
    // and right to left the parts stand in reverse order.
    const Case cases[] = {
        {"not due", now + 0.5, false, waiting},
        {"due now", now, false, waiting},
        {"65 minutes late", now - 65.0 / 1440, false, QStringLiteral(". ") + before + QStringLiteral(" 1:05") + after},
        {"two days late, right to left", now - 2 - 7.0 / 1440, true,
         after + QStringLiteral("48:07 ") + before + QStringLiteral(" .")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        sync.NextSyncTime = c.next;
        EXPECT_EQ(GetSyncStatusText(3, sync, true), c.text);
    }
    // A running request tells its own status, and learns the row.
    int rememberedRow = -1;
    // Returning false means that no request is running for the record, and the ordinary text is
    // used. The function stays in place for the painted rows below, which therefore show Sending.
    ListServices().RequestSlotStatusText = [&](const SyncRecord& s, int row, bool remember, QString& text) {
        if (s.SyncType != 101 || !remember) {
            return false;
        }
        rememberedRow = row;
        text = QStringLiteral("Sending");
        return true;
    };
    // The record still has the overdue time of the last case, so this also shows that a running
    // request's status goes before the lateness.
    EXPECT_EQ(GetSyncStatusText(3, sync, true), QStringLiteral("Sending"));
    EXPECT_EQ(rememberedRow, 3);

    // The row: its box at the left, the item and the status in their columns.
    FoundationUi().RightToLeftLayout = false;
    Shell().CurrentScreenType = ScreenType::InternetSync;
    SetColumnPositions();
    Lookups().ScreenRecordBuffer.Sync = sync;
    ClearListArea();
    DrawListRow(1, 0);
    // Eight pixels above the lower end of row 1: two row heights below ListTop, less 8. The box is
    // probed 3 pixels above that.
    const int y0 = 2 * ListRowHeight() + LayoutMetrics().ListTop - 8;
    EXPECT_NE(At(5, y0 - 3), kWhite);
    // The first 13 pixels hold the box, which the row drawn by hand does not have, so both
    // pictures are compared without them.
    const QImage painted = RowPicture(1).copy(13, 0, Width() - 13, ListRowHeight() - 1);
    const QImage direct =
        Direct(1, {{0, GetSyncItemText(sync), false, 0}, {1, QStringLiteral("Sending"), false, 0}})
            .copy(13, 0, Width() - 13, ListRowHeight() - 1);
    EXPECT_EQ(painted, direct);
    // Right to left the box stands at the list's right end.
    FoundationUi().RightToLeftLayout = true;
    ClearListArea();
    DrawListRow(1, 0);
    // Both ends are read, since a box drawn at the right while the old one also stayed at the left
    // would pass a check of the right end alone.
    EXPECT_EQ(At(5, y0 - 3), kWhite);
    EXPECT_NE(At(Shell().ListWidth - 5, y0 - 3), kWhite);
}

}  // namespace
