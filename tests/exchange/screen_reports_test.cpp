// The Actions, Payments and Finance values printouts and the yields
// comparison page on the running program, read back from the recording
// printer (titles, rows by column, page breaks, bars, labels, footnotes),
// and the yields and Payments pages through the PDF back end, rendered
// with pdftoppm.
#include "fund_table_support.h"
#include "printing_fixture.h"

#include "exchange/print_command.h"
#include "exchange/screen_reports.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yields.h"
#include "analysis/yield_texts.h"
#include "datastore/settings_state.h"
#include "export/print_frame.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/text_direction.h"
#include "lists/draw_loop.h"
#include "lists/list_texts.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/selector_popups.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/rates.h"
#include "platform/print/recording_printer.h"
#include "platform/ui/flex_grid.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/screen_switching.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace {

using namespace exchange_test;

// Runs the printouts against a recording printer and checks the operations it kept. A test stores
// its records, sets the filters and settings the report reads from shared state, picks a page with
// UsePrinter, prints, and then reads the operations back. ScreenReportsTest turns the loose text
// operations into table lines keyed by page and height, and the fixtures built on it add the data
// of one report. State such as filters, settings and the shown list page outlives a print, so it
// has to be set again before the next one. The last fixture prints the same page twice, once
// recorded and once to a PDF, and looks for the recorded places in the rendered picture.
const QColor kGrey(192, 192, 192);

// The texts printed on one line of a page, by their offset from the left
// margin.
struct Line {
    // Pages count from 1, so 0 marks a line that was not filled in.
    int page = 0;
    double y = 0;
    // The ordered map keeps the columns from left to right whatever order they were printed in, so
    // the last entry is the rightmost column.
    std::map<qint32, QString> at;
};

class ScreenReportsTest : public RecordingPrintTest {
protected:
    // The frame, page numbers, date and pictures are off so that they add nothing to the texts and
    // lines the tests count. The value 1 for the field titles repeats them on every page; the
    // Payments test also tries 2 (first page) and 0 (none).
    void SetUp() override
    {
        RecordingPrintTest::SetUp();
        SettingsState& s = Settings();
        s.PrintReportTitle = 1;
        s.PrintFieldsTitles = 1;
        s.PrintHorizonLines = true;
        s.PrintVerticalLines = true;
        s.PrintFrame = false;
        s.PrintPageNums = false;
        s.PrintDate = 0;
        s.PrintImageTop.clear();
        s.PrintBackgroundImage.clear();
    }
    void TearDown() override
    {
        // The layout direction is shared state and one test turns it round. Putting it back here
        // also covers a test that a failed assertion ends in the middle of its loop.
        FoundationUi().RightToLeftLayout = false;
        RecordingPrintTest::TearDown();
    }

    // The plain texts grouped into lines, in print order.
    std::vector<Line> Lines() const
    {
        std::vector<Line> lines;
        // Maps page and height to a position in the result. The height is compared as an exact
        // double, so texts join one line when they were printed at the very same top; two heights
        // that differ by a fraction make two lines.
        std::map<std::pair<int, double>, std::size_t> index;
        for (const PrinterOperation& op : Ops()) {
            // The page header's blank line is no line of the table.
            if (op.kind != Kind::Text || op.underline || op.text.trimmed().isEmpty()) {
                // Underlined texts are the page titles, which the tests read through UnderlinedOn
                // instead.
                continue;
            }
            const auto key = std::make_pair(op.page, op.place.top());
            auto found = index.find(key);
            if (found == index.end()) {
                found = index.emplace(key, lines.size()).first;
                lines.push_back({op.page, op.place.top(), {}});
            }
            // The offset is counted from the left margin and rounded to a whole pixel, so the
            // expected values hold for any page width. A line keeps one text per offset: a second
            // text at the same place would replace the first.
            lines[found->second].at[qint32(std::lround(op.place.left() - Left()))] = op.text;
        }
        return lines;
    }

    // A line as "offset:text" parts joined by " | " in offset order.
    static QString Joined(const Line& line)
    {
        // A titles line with texts at offsets 20 and 2000 becomes "20:Date | 2000:Exchange rate",
        // so one string comparison checks both the texts and their columns.
        QStringList parts;
        for (const auto& [offset, text] : line.at) {
            parts << QStringLiteral("%1:%2").arg(offset).arg(text);
        }
        return parts.join(QStringLiteral(" | "));
    }
    QStringList LineTexts() const
    {
        QStringList texts;
        for (const Line& line : Lines()) {
            texts << Joined(line);
        }
        return texts;
    }

    // The expected answer of ColumnLinesAt for a column line drawn once on each page: three pages
    // give 1, 2 and 3 each mapped to 1. A page without its line, or with two pieces of it, makes
    // the maps differ.
    std::map<int, int> OnePerPage() const
    {
        std::map<int, int> lines;
        for (int page = 1; page <= Pages(); ++page) {
            lines[page] = 1;
        }
        return lines;
    }

    // Appends rates to the named table and creates the table first when it cannot be opened. The
    // records may come in any date order because the table is sorted after the last one. A failed
    // assertion leaves this helper but not the test that called it.
    static void AddRates(const QString& file, const QList<QPair<double, float>>& rates)
    {
        db::Handle h = 0;
        if (!OpenPDBFile(file, h, OpenModeReadWrite, 0)) {
            CreateRatesDatabase(file);
            ASSERT_TRUE(OpenPDBFile(file, h, OpenModeReadWrite, 0));
        }
        for (const auto& [date, rate] : rates) {
            db::AddNew(h);
            WriteRecordFrom(h, RateRecord{date, rate});
            db::UpdateRecord(h);
        }
        db::SortTable(h, QStringLiteral("0"));
        db::CloseDatabase(h);
    }
};

// --- Actions ------------------------------------------------------------

class ActionsReportTest : public ScreenReportsTest {
protected:
    // Starts from an unfiltered list without a second currency, for which -1 stands. The filters
    // are shared, so a test changes just the ones it is about.
    void SetUp() override
    {
        ScreenReportsTest::SetUp();
        Settings().SecondAmountCurrencyID = -1;
        ListFilters& f = ListFilterValues();
        f.ActionsTextFilterKind = 0;
        f.ActionsFilterText.clear();
        f.ActionsFilterValue = 0;
        f.CategoryFilter = 0;
    }

    // Links an action to a category with quantity 1. The action must have been stored before,
    // since the link is made by its ActionID. The table is sorted again after each link, so links
    // may be added in any order.
    static void PutInCategory(qint32 actionId, qint32 category)
    {
        AddToTable(TableNumber::ActionCategories, [&](db::Handle h) {
            ActionCategoryRecord line;
            line.ActionID = actionId;
            line.CategoryID = category;
            line.Quantity = 1;
            db::AddNew(h);
            WriteRecordFrom(h, line);
            db::UpdateRecord(h);
            db::SortTable(h, QStringLiteral("0,1"));
        });
    }

    // The amount and description columns as the report measures them.
    qint32 DColumn() const { return qint32(RoundHalfEven(printer_->TextWidth(QStringLiteral("XX00/00/0000XX")))); }
    // Both column offsets come from the width of a sample text on the present printer, so they are
    // to be asked for after UsePrinter and while the font is the one the table was printed in. The
    // column line stands 20 pixels to the left of the text.
    qint32 AColumn() const
    {
        return DColumn() + qint32(RoundHalfEven(printer_->TextWidth(QStringLiteral("XX0000000000.00XX"))));
    }

    // A handle of 0 means closed. The check follows normal, empty-handed and failing prints alike,
    // because each way out of the report has to release the four tables.
    void ExpectTablesClosed() const
    {
        const DataStoreState& ds = DataStore();
        EXPECT_EQ(ds.ActionsHandle, 0);
        EXPECT_EQ(ds.ActionCategoriesHandle, 0);
        EXPECT_EQ(ds.CategoriesHandle, 0);
        EXPECT_EQ(ds.UserCategoriesHandle, 0);
    }
};

// Prints 36 times: nine filters, with and without a category, in both directions. The title is
// built from the category (or the word for all), the report's name and the filter's part. Right to
// left swaps the first two, "All Actions" becoming "Actions All", while the filter's part stays
// last.
TEST_F(ActionsReportTest, TheTitleNamesTheCategoryAndEachFilterKindInBothDirections)
{
    VendorRecord vendor;
    vendor.VendorID = 7001;
    vendor.VendorName = QStringLiteral("Corner shop");
    AddToTable(TableNumber::UserVendors, [&](db::Handle h) {
        db::AddNew(h);
        WriteRecordFrom(h, vendor);
        db::UpdateRecord(h);
    });
    save_test::WriteCategoryTree({{5, 0}});
    // One action that every filter below lets through, so that the title
    // prints with its row.
    ActionRecord a = Single(kBank, D(2026, 3, 1), -10, QStringLiteral("123"));
    // The same 123 stands in the description and in the three number fields, so the action passes
    // the text filters of kinds 1 to 4 whichever of these fields they read.
    a.CheckNum = a.Invoice = a.Receipt = QStringLiteral("123");
    a.ActionWhereID = 7001;
    a = Store(a);
    // The link needs the ActionID, which is taken from the record that Store gave back.
    PutInCategory(a.ActionID, 5);
    const QString category = GetCategoryName(5);
    const QString currency = GetCurrencyName(1);
    const QString vendorKind = GetResourceText(3, 32);
    // An empty name would let the title comparison pass without showing that the name was printed.
    ASSERT_FALSE(category.isEmpty());
    ASSERT_FALSE(currency.isEmpty());

    // Kinds 1 to 4 filter by the text, 5 and 6 by the value. Kind 9, like 0, is expected to add
    // nothing to the title.
    struct Case {
        qint32 kind;
        QString text;
        qint32 value;
        QString filterPart;  // empty: none
    };
    const QString t = QStringLiteral("123");
    const Case cases[] = {
        {0, QString(), 0, QString()},
        {1, t, 0, GetResourceText(3, 9) + QStringLiteral(" 123")},
        {2, t, 0, GetResourceText(3, 19) + QStringLiteral(" 123")},
        {3, t, 0, GetResourceText(3, 20) + QStringLiteral(" 123")},
        {4, t, 0, GetResourceText(3, 10) + QStringLiteral(" 123")},
        {5, QString(), 7001, vendorKind + QStringLiteral(" Corner shop")},
        {6, QString(), 1, GetResourceText(1, 6) + QLatin1Char(' ') + currency},
        // No personal field holds a value: the empty text matches.
        {8, QString(), 0, GetFilterKindName(8) + QLatin1Char(' ')},
        {9, QString(), 0, QString()},
    };
    for (const bool rightToLeft : {false, true}) {
        for (const qint32 categoryFilter : {0, 5}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(QStringLiteral("rtl %1 category %2 kind %3")
                                 .arg(rightToLeft)
                                 .arg(categoryFilter)
                                 .arg(c.kind)
                                 .toStdString());
                FoundationUi().RightToLeftLayout = rightToLeft;
                ListFilters& f = ListFilterValues();
                f.CategoryFilter = categoryFilter;
                f.ActionsTextFilterKind = c.kind;
                f.ActionsFilterText = c.text;
                f.ActionsFilterValue = c.value;
                // A new printer for each print starts an empty recording, so the title and the
                // lines below belong to this case alone.
                UsePrinter(kShortPage);
                PrintScreen(ScreenType::Actions);

                const QString first = categoryFilter == 0 ? GetResourceText(212, 0) : category;
                const QString joined = rightToLeft ? GetResourceText(200, 0) + QLatin1Char(' ') + first
                                                   : first + QLatin1Char(' ') + GetResourceText(200, 0);
                EXPECT_EQ(UnderlinedOn(1),
                          QStringList{c.filterPart.isEmpty() ? joined : joined + QLatin1Char(' ') + c.filterPart});
                // The titles line and the one action. This also shows that the filter let the
                // action through, as a title over an empty list would not be printed.
                ASSERT_EQ(Lines().size(), 2u);
                ExpectTablesClosed();
            }
        }
    }
    // The edge case as written: kind 2 and 123, left to right, no category.
    FoundationUi().RightToLeftLayout = false;
    ListFilterValues().CategoryFilter = 0;
    ListFilterValues().ActionsTextFilterKind = 2;
    ListFilterValues().ActionsFilterText = t;
    UsePrinter(kShortPage);
    PrintScreen(ScreenType::Actions);
    // The titles in the loop are expected from the same resource texts the report uses; this
    // literal checks the actual words and their order.
    EXPECT_EQ(UnderlinedOn(1), QStringList{QStringLiteral("All Actions Invoice 123")});
    // A filter nothing passes prints nothing at all.
    ListFilterValues().ActionsFilterText = QStringLiteral("124");
    UsePrinter(kShortPage);
    PrintScreen(ScreenType::Actions);
    EXPECT_TRUE(Lines().empty());
    // Lines() skips underlined texts, so an empty result would not rule out a printed title. The
    // count of operations does.
    EXPECT_EQ(Ops().size(), 1u);
}

// Covers the second currency in four states: none, the actions' own, one with a rate and one
// without. It also checks that the report gives back the screen's record and closes its tables
// after each of them.
TEST_F(ActionsReportTest, AmountsInTheSecondCurrencyOwnOrMissingAndZero)
{
    const ActionRecord rent = Store(Single(kBank, D(2026, 3, 1), -250.5, QStringLiteral("rent")));
    ActionRecord gift = Single(kBank, D(2026, 3, 5), 0, QStringLiteral("gift"));
    gift.CurrencyID = 2;
    Store(gift);
    Store(Single(kBank, D(2026, 4, 1), 100, QStringLiteral("refund")));
    // One currency 1 is 4 of currency 2 from January.
    AddRates(RatesTableName(1, 2, Settings().RatesSource), {{D(2026, 1, 1), 4.0f}});

    struct Case {
        const char* label;
        qint32 second;
        QStringList amounts;
        bool failed;
    };
    // The amount is converted first and rounded afterwards: -250.5 times 4 is exactly -1002,
    // whereas rounding first would give -250 times 4, or -1000. A zero amount prints as 0 even
    // where no rate exists, while the other amounts then print as a question mark and set the
    // failure flag.
    const Case cases[] = {
        // Whole amounts, as the screen shows them by default: the half goes
        // to the even neighbour.
        {"no second currency", -1, {QStringLiteral("-250"), QStringLiteral("0"), QStringLiteral("100")}, false},
        {"the actions' own currency", 1, {QStringLiteral("-250"), QStringLiteral("0"), QStringLiteral("100")}, false},
        {"converted", 2, {QStringLiteral("-1002"), QStringLiteral("0"), QStringLiteral("400")}, false},
        {"without a rate", 3, {QStringLiteral("?"), QStringLiteral("0"), QStringLiteral("?")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Settings().SecondAmountCurrencyID = c.second;
        // Cleared before each print so that the flag read afterwards speaks of this print and not
        // of an earlier one.
        ListsState().ConversionFailed = false;
        // A marker in the buffer that the screen and the lists share. A report that left its last
        // action there would change the record the screen is working on, and the check after the
        // print would find the marker gone.
        Lookups().ScreenRecordBuffer.Action.Description = QStringLiteral("the screen's");
        UsePrinter(kShortPage);
        PrintScreen(ScreenType::Actions);

        const qint32 d = DColumn();
        const qint32 a = AColumn();
        // The columns have to lie at three different offsets, because Lines() keeps one text per
        // offset and would otherwise lose a column.
        ASSERT_GT(d, 20);
        ASSERT_GT(a, d);
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(Joined(lines[0]), QStringLiteral("20:Date | %1:Amount | %2:%3")
                                        .arg(d)
                                        .arg(a)
                                        .arg(PrintableText(GetResourceText(3, 1))));
        const double dates[] = {D(2026, 3, 1), D(2026, 3, 5), D(2026, 4, 1)};
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(r);
            const Line& line = lines[std::size_t(r + 1)];
            ASSERT_EQ(line.at.size(), 3u);
            EXPECT_EQ(line.at.at(20), FormatShortDate(dates[r]));
            EXPECT_EQ(line.at.at(d), c.amounts[r]);
            EXPECT_TRUE(line.at.at(a).contains(r == 0 ? QStringLiteral("rent") : r == 1 ? QStringLiteral("gift")
                                                                                  : QStringLiteral("refund")));
        }
        // The description column can hold more than the typed text, so the loop looks for a part
        // of it; for the first action the whole text is compared with the one the lists build.
        EXPECT_EQ(lines[1].at.at(a), PrintableText(GetActionDescriptionText(rent)));
        EXPECT_EQ(ListsState().ConversionFailed, c.failed);
        // The screen's record is its own again and every table is closed.
        EXPECT_EQ(Lookups().ScreenRecordBuffer.Action.Description, QStringLiteral("the screen's"));
        ExpectTablesClosed();
        EXPECT_EQ(ColumnLinesAt(Left() + d - 20), OnePerPage());
        EXPECT_EQ(ColumnLinesAt(Left() + a - 20), OnePerPage());
    }
}

// A printed amount is the text the screen shows: converted at the rate as it
// was written (0.86, not the single-precision 0.8600000143), rounded to the
// cent, half to even, with the decimals the Options ask for.
TEST_F(ActionsReportTest, AConvertedAmountPrintsAsTheScreenShowsIt)
{
    // This action is in currency 1 and the three after it are in currency 2, so either choice of
    // second currency converts some amounts and leaves the others as they are.
    Store(Single(kBank, D(2026, 3, 1), -100, QStringLiteral("hotel")));
    for (const auto& [day, amount] : {std::pair{2, -12.3}, std::pair{3, 0.125}, std::pair{4, 200.0}}) {
        ActionRecord a = Single(kBank, D(2026, 3, day), amount, QStringLiteral("abroad"));
        a.CurrencyID = 2;
        Store(a);
    }
    // One of currency 1 is 0.86 of currency 2.
    AddRates(RatesTableName(1, 2, Settings().RatesSource), {{D(2026, 1, 1), 0.86f}});

    struct Case {
        const char* label;
        qint32 second;
        bool twoDecimals;
        QStringList amounts;
    };
    // The amounts stand in date order. Into currency 2 just the first is converted, -100 times
    // 0.86 giving -86. Into currency 1 the first stays and the other three are divided by 0.86.
    // The unconverted 0.125 lies halfway between two cents and goes to the even 0.12.
    const Case cases[] = {
        {"into currency 2, cents", 2, true,
         {QStringLiteral("-86.00"), QStringLiteral("-12.30"), QStringLiteral("0.12"), QStringLiteral("200.00")}},
        {"into currency 2, whole", 2, false,
         {QStringLiteral("-86"), QStringLiteral("-12"), QStringLiteral("0"), QStringLiteral("200")}},
        // -12.3 / 0.86 = -14.3023..., 0.125 / 0.86 = 0.1453..., 200 / 0.86 = 232.5581...
        {"into currency 1, cents", 1, true,
         {QStringLiteral("-100.00"), QStringLiteral("-14.30"), QStringLiteral("0.15"), QStringLiteral("232.56")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Settings().SecondAmountCurrencyID = c.second;
        Settings().TwoDecimalAmounts = c.twoDecimals;
        UsePrinter(kShortPage);
        PrintScreen(ScreenType::Actions);
        const std::vector<Line> lines = Lines();
        ASSERT_EQ(lines.size(), 5u);
        QStringList printed;
        // Starts at 1 to pass over the column titles.
        for (std::size_t r = 1; r < lines.size(); ++r) {
            printed << lines[r].at.at(DColumn());
        }
        EXPECT_EQ(printed, c.amounts);
    }
}

// Of the 45 actions 15 belong to category 9 and must be left out, which leaves 30, enough to run
// over at least one page break. Comparing the whole list in order shows an action lost or printed
// twice at the break.
TEST_F(ActionsReportTest, PageBreaksCloseBothColumnsAndEveryPassingActionPrintsOnce)
{
    save_test::WriteCategoryTree({{5, 0}, {6, 5}, {9, 0}});
    std::vector<QString> expected;
    for (int i = 0; i < 45; ++i) {
        // Padding the number to two digits makes each text 7 characters long, "item 07" for
        // instance, which the check below relies on when it takes the last 7 characters of a
        // description.
        const QString text = QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0'));
        const ActionRecord a = Store(Single(kBank, D(2026, 1, 1) + i, -1 - i, text), false);
        // Every third action is in another tree: the category filter on 5
        // takes its sub-category 6 too.
        PutInCategory(a.ActionID, i % 3 == 0 ? 9 : (i % 3 == 1 ? 5 : 6));
        if (i % 3 != 0) {
            expected.push_back(text);
        }
    }
    ListFilterValues().CategoryFilter = 5;
    PrintScreen(ScreenType::Actions);
    ASSERT_GE(Pages(), 2);
    std::vector<QString> printed;
    for (const Line& line : Lines()) {
        // The description is the rightmost column. The titles are printed again on each page, so
        // they are recognised by their own text there and dropped.
        const QString text = line.at.rbegin()->second;
        if (text != PrintableText(GetResourceText(3, 1))) {
            printed.push_back(text.right(7));
        }
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(ColumnLinesAt(Left() + DColumn() - 20), OnePerPage());
    EXPECT_EQ(ColumnLinesAt(Left() + AColumn() - 20), OnePerPage());
    ExpectTablesClosed();
}

// --- Payments -----------------------------------------------------------

class PaymentsReportTest : public ScreenReportsTest {
protected:
    // Two monthly payments over three years give 72 rows, and the stored balance falls among them,
    // so the list is long enough for several screen pages and printed pages. A failed assertion
    // here keeps the test body from running.
    void SetUp() override
    {
        ScreenReportsTest::SetUp();
        Store(Monthly(kBank, D(2024, 1, 1), D(2026, 12, 1), -100, QStringLiteral("rent")));
        Store(Monthly(kBank, D(2024, 1, 1), D(2026, 12, 1), 1000, QStringLiteral("wages")));
        const db::Handle h = OpenBalancesDatabase(kBank, OpenModeReadWrite);
        ASSERT_NE(h, 0);
        db::AddNew(h);
        WriteRecordFrom(h, BalanceRecord{D(2025, 6, 10), 12345, 0});
        db::UpdateRecord(h);
        SortBalancesDatabase(h);
        db::CloseDatabase(h);
        // The account is chosen before the screen is shown, so that the list is drawn for it.
        ListPage().PaymentsAccount = kBank;
        Show(ScreenType::Payments);
    }

    // A row as the printout lays it out: a payment's date, amount and
    // description at 20, 800 and 1800, a balance record's balance at 3000.
    static QString RowText(int row, quint8 cursor)
    {
        // A cursor other than 0 marks a balance row, which has a single text. Otherwise the date
        // comes from the shared screen record, so this gives the right text just while that row is
        // being drawn.
        if (cursor != 0) {
            return QStringLiteral("3000:") + GetPaymentBalanceText(row);
        }
        quint8 mark = 0;
        return QStringLiteral("20:%1 | 800:%2 | 1800:%3")
            .arg(FormatShortDate(Lookups().ScreenRecordBuffer.Payment.PaymentTime), GetPaymentAmountText(row),
                 PrintableText(GetPaymentDescriptionText(mark, true)));
    }

    // The rows the screen paints from its current page to the end, paging
    // on as the user does; the screen is back at the third page after.
    QStringList ScreenRowsFromPageThree()
    {
        QStringList rows;
        const auto painter = ListServices().DrawListRow;
        // Puts a recorder in front of the list's own row painter. The text is taken before the
        // painter runs, while the buffer holds this row, and the painter is still called so that
        // the paging goes on as usual.
        ListServices().DrawListRow = [&rows, painter](int row, quint8 cursor) {
            rows << RowText(row, cursor);
            painter(row, cursor);
        };
        ShowFirstPage();
        NextPageCommand();
        // Drops the rows of the first two pages; the next command draws the third, where the
        // expected list begins.
        rows.clear();
        NextPageCommand();
        // The limit of 200 pages keeps a list that does not reach its end from hanging the test.
        for (int guard = 0; !ListsState().ListAtEnd && guard < 200; ++guard) {
            NextPageCommand();
        }
        Settle();
        // The recorder refers to a local list, so the old painter has to be back before this
        // method returns.
        ListServices().DrawListRow = painter;
        ToPageThree();
        return rows;
    }

    // Pages from the start instead of relying on where the list stands. A print walks the list to
    // its end, so this has to run again before another print from the same place.
    void ToPageThree()
    {
        ShowFirstPage();
        NextPageCommand();
        NextPageCommand();
        Settle();
    }

    // The same offsets as in RowText, so a titles line can be told from a row by comparing the
    // joined text.
    QString TitlesLine() const
    {
        return QStringLiteral("20:Date | 800:Amount | 1800:%1 | 3000:%2")
            .arg(PrintableText(GetResourceText(3, 1)), PrintableText(GetResourceText(61, 1)));
    }
};

// What the screen paints is the expected result, so the test needs no row list of its own. It
// prints from the same screen page with titles on all pages, on the first page and on none, and
// the rows must be the same each time.
TEST_F(PaymentsReportTest, FromTheThirdPageEveryRowOnceInOrderWithTitlesBySetting)
{
    const QStringList expected = ScreenRowsFromPageThree();
    ASSERT_GE(expected.size(), 60);
    // Computed balance rows and the stored one among them.
    EXPECT_GE(expected.filter(QRegularExpression(QStringLiteral("^3000:"))).size(), 25);
    // Remembers the first record shown, to make sure that each round starts printing from the same
    // row after the list was paged back.
    const qint32 firstShown = ListsState().RowRecordID[std::size_t(FirstDataRow())];
    const QString title = GetAccountListName(kBank) + QLatin1Char(' ') + GetResourceText(200, 15);
    ASSERT_FALSE(GetAccountListName(kBank).isEmpty());

    for (const qint32 titles : {1, 2, 0}) {
        SCOPED_TRACE(titles);
        Settings().PrintFieldsTitles = titles;
        ToPageThree();
        ASSERT_EQ(ListsState().RowRecordID[std::size_t(FirstDataRow())], firstShown);
        UsePrinter(kShortPage);
        PrintScreen(ScreenType::Payments);
        ASSERT_GE(Pages(), 4);

        QStringList rows;
        for (const Line& line : Lines()) {
            const QString text = Joined(line);
            // With setting 1 the titles are due on each page, with 2 on the first page, and with 0
            // nowhere.
            const bool due = titles == 1 || (titles == 2 && line.page == 1);
            if (text == TitlesLine()) {
                EXPECT_TRUE(due) << "page " << line.page;
                continue;
            }
            rows << text;
        }
        // Joined into one text with a row per line, so a failure shows the rows that differ
        // instead of two lists that are merely unequal.
        EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        for (int page = 1; page <= Pages(); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(UnderlinedOn(page), QStringList{title});
            const bool due = titles == 1 || (titles == 2 && page == 1);
            const std::vector<Line> lines = Lines();
            // The loop above notices titles where none are due; this search also notices a page
            // that lacks titles it should have.
            const auto found = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
                return l.page == page && Joined(l) == TitlesLine();
            });
            EXPECT_EQ(found != lines.end(), due);
        }
        // The three columns are closed at every break and at the end.
        EXPECT_EQ(ColumnLinesAt(Left() + 780), OnePerPage());
        EXPECT_EQ(ColumnLinesAt(Left() + 1780), OnePerPage());
        EXPECT_EQ(ColumnLinesAt(Left() + 2980), OnePerPage());
        EXPECT_TRUE(ListsState().ListAtEnd);
    }
}

// Works back from the lines to the texts: each grey horizontal line must lie exactly at the lower
// edge of a balance row or of the titles. A line under an ordinary payment, or one with no text
// above it, fails.
TEST_F(PaymentsReportTest, OnlyBalanceRowsAndTheTitlesAreFollowedByARowLine)
{
    ToPageThree();
    PrintScreen(ScreenType::Payments);
    const std::vector<Line> lines = Lines();
    std::map<std::pair<int, double>, QString> lineEndingAt;
    const double height = printer_->TextHeight();
    for (const Line& line : lines) {
        // Keyed by the top of the text plus the text height, which is where a row line is drawn.
        // The keys are exact doubles, so a line even slightly off finds no entry.
        lineEndingAt[{line.page, line.y + height}] = Joined(line);
    }
    int rowLines = 0;
    for (const PrinterOperation& op : Ops()) {
        // Equal top and bottom pick the horizontal lines; the column lines are vertical and fall
        // out here.
        if (op.kind != Kind::Line || op.place.top() != op.place.bottom() || op.colour != kGrey) {
            continue;
        }
        ++rowLines;
        const auto above = lineEndingAt.find({op.page, op.place.top()});
        ASSERT_NE(above, lineEndingAt.end()) << "a line at " << op.place.top();
        EXPECT_TRUE(above->second.startsWith(QStringLiteral("3000:")) || above->second == TitlesLine())
            << above->second.toStdString();
    }
    int balanceRows = 0;
    for (const Line& line : lines) {
        balanceRows += Joined(line).startsWith(QStringLiteral("3000:")) ? 1 : 0;
    }
    // A balance row on the last line of a page gets none.
    EXPECT_GE(rowLines, balanceRows);
    EXPECT_GT(balanceRows, 20);
}

// The printer gives up after 40 operations, in the middle of the list. The recording must end with
// the document abandoned, and the limit of 45 leaves room for a few closing operations but not for
// a report that goes on to the end of the list.
TEST_F(PaymentsReportTest, APrinterThatFailsPartWayLeavesNoDocumentAndStopsTheWalk)
{
    ToPageThree();
    printer_->FailAfter(40);
    PrintScreen(ScreenType::Payments);
    EXPECT_TRUE(printer_->Failed());
    EXPECT_EQ(Ops().back().kind, Kind::Abandon);
    EXPECT_LT(Ops().size(), 45u);
    // The failed printer must not stay behind as the current one.
    EXPECT_EQ(ExportState().Printer, nullptr);
    // The screen is drawn again where the walk stopped.
    EXPECT_GT(ListPage().RowsPainted, FirstDataRow());
}

// The same failure for the report that opens its own tables. With 40 actions the printer fails at
// operation 20, while rows are still to come, so the tables must be closed on the way out of an
// unfinished walk.
TEST_F(ActionsReportTest, APrinterThatFailsPartWayClosesEveryTable)
{
    for (int i = 0; i < 40; ++i) {
        Store(Single(kBank, D(2026, 1, 1) + i, -1 - i, QStringLiteral("item")), false);
    }
    printer_->FailAfter(20);
    PrintScreen(ScreenType::Actions);
    EXPECT_TRUE(printer_->Failed());
    EXPECT_EQ(Ops().back().kind, Kind::Abandon);
    EXPECT_LT(Ops().size(), 25u);
    ExpectTablesClosed();
}

// Calls the row printer directly, once as a payment and once as a balance row, while the current
// screen is another one. The page is set up first, so that the empty recording is due to the
// screen and not to a missing page.
TEST_F(PaymentsReportTest, RowsOfAnotherScreenAreNotPrinted)
{
    Shell().CurrentScreenType = ScreenType::Accounts;
    SetupPrinterPage();
    ListServices().PrintPaymentRow(0, 0);
    ListServices().PrintPaymentRow(1, 1);
    EXPECT_TRUE(Ops().empty());
}

// --- Finance values -----------------------------------------------------

class FinanceReportTest : public ScreenReportsTest {
protected:
    // Institutions and funds are linked by the institution's number: fund 153 belongs to 10 and
    // fund 101 to 20.
    void SetUp() override
    {
        ScreenReportsTest::SetUp();
        fund_fixture::WriteInstitutions({{10, QStringLiteral("Harbor")}, {20, QStringLiteral("Beacon")}});
        fund_fixture::WriteFunds({{153, 1, 10, QStringLiteral("Harbor Gold")}, {101, 1, 20, QStringLiteral("Beacon")}});
    }
};

TEST_F(FinanceReportTest, RatesOfThePairAsTheListShowsThem)
{
    // The later rate is added first, while the printout must come in date order. Read the other
    // way round, 4 becomes 1/4 = 0.25 and 4.25 becomes 1/4.25 = 0.2352941, printed to seven
    // digits.
    AddRates(RatesTableName(1, 2, ListFilterValues().RatesSource), {{D(2026, 2, 1), 4.25f}, {D(2026, 1, 1), 4.0f}});
    struct Case {
        std::array<qint32, 2> pair;
        QStringList values;
    };
    // The pair chosen the other way round reads the inverse rate, as on
    // the screen.
    for (const Case& c : {Case{{1, 2}, {QStringLiteral("4"), QStringLiteral("4.25")}},
                          Case{{2, 1}, {QStringLiteral("0.25"), QStringLiteral("0.2352941")}}}) {
        SCOPED_TRACE(c.pair[0]);
        ListFilterValues().RateCurrencyIDs = c.pair;
        UsePrinter(kShortPage);
        PrintScreen(ScreenType::FinanceValues, 1);
        // The title names the currencies in the order they were chosen, so it turns round together
        // with the rate.
        EXPECT_EQ(UnderlinedOn(1),
                  QStringList{GetItemName(c.pair[0], 58) + QLatin1Char(' ') + GetItemName(c.pair[1], 58)});
        EXPECT_EQ(LineTexts(), (QStringList{QStringLiteral("20:Date | 2000:Exchange rate"),
                                            QStringLiteral("20:") + FormatShortDate(D(2026, 1, 1)) +
                                                QStringLiteral(" | 2000:") + c.values[0],
                                            QStringLiteral("20:") + FormatShortDate(D(2026, 2, 1)) +
                                                QStringLiteral(" | 2000:") + c.values[1]}));
        EXPECT_EQ(ColumnLinesAt(Left() + 1980), OnePerPage());
    }
}

TEST_F(FinanceReportTest, ASeriesPrintsEachRecordUnderItsName)
{
    const qint32 item = 3;
    // The choice is kept by sub-screen number, so index 2 belongs to sub-screen 2, which is
    // printed below.
    ListFilterValues().FinanceItemIDs[2] = item;
    Shell().CurrentScreenSubType = 2;
    // The last value is zero on purpose: it is a record like the others and must print as 0
    // instead of being left out or shown blank.
    AddRates(FinanceScreenTableName(2), {{D(2025, 1, 1), 101.5f}, {D(2025, 2, 1), 102.25f}, {D(2025, 3, 1), 0.0f}});
    PrintScreen(ScreenType::FinanceValues, 2);
    EXPECT_EQ(UnderlinedOn(1), QStringList{GetItemName(item, 42)});
    EXPECT_EQ(LineTexts(), (QStringList{QStringLiteral("20:Date | 2000:Index value"),
                                        QStringLiteral("20:%1 | 2000:101.5").arg(FormatShortDate(D(2025, 1, 1))),
                                        QStringLiteral("20:%1 | 2000:102.25").arg(FormatShortDate(D(2025, 2, 1))),
                                        QStringLiteral("20:%1 | 2000:0").arg(FormatShortDate(D(2025, 3, 1)))}));
}

TEST_F(FinanceReportTest, AFundsYieldsLessTheIndexChangeOfTheirYear)
{
    // The entries are fund, year and yield. Fund 101 has a yield in 2001 too, which must not turn
    // up among the rows of fund 153.
    fund_fixture::WriteYields({{153, 1998, 0.08f}, {101, 2001, 0.5f}, {153, 2001, 0.10f}, {153, 2006, 0.04f}});
    ListFilterValues().FinanceItemIDs[ProvidentFundYieldsSubScreen] = 153;
    // The change is taken from 1 plus the yield, so for 2001 the expected value is 1.1 less the
    // change, not 0.10 less it. The two checks make sure that the test has a year with a change
    // and one without; for 1998 the change is 0 and the yield prints whole, as 8%.
    const float change2001 = GetYearIndexChange(2001);
    ASSERT_NE(change2001, 0.0f);
    ASSERT_EQ(GetYearIndexChange(1998), 0.0f);
    PrintScreen(ScreenType::FinanceValues, ProvidentFundYieldsSubScreen);
    EXPECT_EQ(UnderlinedOn(1), QStringList{GetResourceText(0, 46) + QStringLiteral(" Harbor Gold")});
    EXPECT_EQ(LineTexts(), (QStringList{QStringLiteral("20:Year | 2000:Yield"), QStringLiteral("20:1998 | 2000:8%"),
                                        QStringLiteral("20:2001 | 2000:") + FormatYieldPercent(1.1f - change2001),
                                        QStringLiteral("20:2006 | 2000:4%")}));
    EXPECT_EQ(Lookups().ProvidentFundsHandle, 0);
}

// --- the dashboard's payments grid ---------------------------------------

TEST_F(PaymentsReportTest, TwoPaymentsAndABalanceRecordGiveThreeGridRows)
{
    // Selects the pane whose grid receives the rows; the checks read the grid of the same pane.
    ListsState().ListGridIndex = 1;
    platform::FlexGrid& grid = Window().Panes[1].DataFlexGrid->grid();
    grid.setCols(4);
    // The grid may already have rows, so the new ones are counted from here.
    const int before = grid.rows();
    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    p.PaymentTime = D(2026, 1, 10);
    ListServices().AddPaymentRowToGrid(0, 0);
    // The row is filled from the shared payment record, so the date has to be changed before the
    // second row is added.
    p.PaymentTime = D(2026, 1, 11);
    ListServices().AddPaymentRowToGrid(1, 0);
    ListServices().AddPaymentRowToGrid(2, 1);
    ASSERT_EQ(grid.rows(), before + 3);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(grid.textMatrix(before + r, 0), FormatShortDate(D(2026, 1, 10 + r)));
        EXPECT_EQ(grid.textMatrix(before + r, 1), GetPaymentAmountText(r));
        EXPECT_EQ(grid.textMatrix(before + r, 3), QString());
    }
    // A balance row fills its first three cells with a single space, whereas a payment row leaves
    // its balance cell empty.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid.textMatrix(before + 2, c), QStringLiteral(" "));
    }
    EXPECT_EQ(grid.textMatrix(before + 2, 3), GetPaymentBalanceText(2));
    // Another screen adds nothing.
    Shell().CurrentScreenType = ScreenType::Actions;
    ListServices().AddPaymentRowToGrid(0, 0);
    EXPECT_EQ(grid.rows(), before + 3);
}

// --- the yields comparison page -----------------------------------------

using fund_fixture::EveryYear;

// The compound factor of a yield every year 1999 to 2005, as stored.
float Compound(float yield)
{
    // Multiplied year by year in single precision, so that the rounding follows a stored factor.
    // Seven years at 10% give about 1.9487, a gain of 94.87%; seven years at -5% give about
    // 0.6983, a loss of 30.17%.
    float f = 1.0f;
    for (int year = 1999; year <= 2005; ++year) {
        f = f * (1.0f + yield);
    }
    return f;
}

class YieldsPrintTest : public ScreenReportsTest {
protected:
    // Three funds have a yield for each year of the period, one rising strongly, one mildly and
    // one falling. Fund 120 has a single year and fund 486 none at all, which bring out the marks
    // *1 and *4 in place of a percentage.
    void SetUp() override
    {
        ScreenReportsTest::SetUp();
        fund_fixture::WriteInstitutions({{10, QStringLiteral("Harbor")}, {20, QStringLiteral("Beacon")}});
        fund_fixture::WriteFunds({
            {101, 1, 20, QStringLiteral("Beacon Steady")},
            {106, 1, 10, QStringLiteral("Harbor Falling")},
            {120, 1, 10, QStringLiteral("Harbor New")},
            {153, 1, 10, QStringLiteral("Harbor Gold")},
            {486, 1, 10, QStringLiteral("Harbor Empty")},
        });
        QList<fund_fixture::Yield> yields;
        yields << EveryYear(153, 0.10f) << EveryYear(101, 0.05f) << EveryYear(106, -0.05f);
        yields << fund_fixture::Yield{120, 2003, 0.1f};
        fund_fixture::WriteYields(yields);
        ListFilterValues().YieldsCountry = kYieldsChartCountry;
        ListFilterValues().YieldsFundType = 1;
        AnalysisState().CompareYieldsMeasure = 4;
        Shell().YieldsFirstYear = 1999;
        Shell().YieldsLastYear = 2005;
        Shell().YieldsLastMonth = 12;
        Shell().YieldsPeriodText = QStringLiteral("99-05");
        Window().YieldsFundChoices.fill(0);
    }

    // A group takes three places in the choices and its fund goes in the first, so groups 0, 1 and
    // 2 use places 0, 3 and 6. The old choices are cleared first, and the bar count must match the
    // number of funds.
    void Groups(const std::vector<qint32>& funds)
    {
        Window().YieldsFundChoices.fill(0);
        for (std::size_t g = 0; g < funds.size(); ++g) {
            Window().YieldsFundChoices[g * 3] = funds[g];
        }
        AnalysisState().YieldsBarCount = quint8(funds.size());
    }

    // A printer whose page gives groups of width f for the count; its W.
    int UsePageForGroupWidth(int f, int count)
    {
        // Widens the page pixel by pixel until the printable width divided by the count rounds to
        // f. For 750 and four groups a printable width of 2998 already does, since 749.5 goes to
        // the even 750. The printer that fits stays in use, so a test can print at once.
        for (int width = 20; width < 20000; ++width) {
            UsePrinter(QSize(width, 7016));
            SetupPrinterPage();
            const int w = ExportState().PrintMarginRight - ExportState().PrintMarginLeft;
            if (RoundHalfEvenToInt(double(w) / count) == f) {
                return w;
            }
        }
        // Marks the test as failed without stopping it, and the caller gets 0 for the width.
        ADD_FAILURE() << "no page for " << f;
        return 0;
    }

    // Draws the page directly instead of going through PrintScreen. The margins have to be set up
    // first, because the drawing is laid out between them.
    void PrintPage()
    {
        SetupPrinterPage();
        PrintYieldsComparison();
    }

    std::vector<PrinterOperation> Of(Kind kind, const std::function<bool(const PrinterOperation&)>& keep = {}) const
    {
        std::vector<PrinterOperation> found;
        for (const PrinterOperation& op : Ops()) {
            // An empty filter keeps all operations of the kind. It has to be tested before the
            // call, because calling an empty std::function throws.
            if (op.kind == kind && (!keep || keep(op))) {
                found.push_back(op);
            }
        }
        return found;
    }
    std::vector<PrinterOperation> Bars() const
    {
        // Bars are known by their fill, pure blue or pure green; boxes in other colours are no
        // bars. They come in print order, which is the order of the groups.
        return Of(Kind::Box, [](const PrinterOperation& op) {
            return op.fill == QColor(0, 0, 255) || op.fill == QColor(0, 255, 0);
        });
    }
    QStringList Texts(const std::function<bool(const PrinterOperation&)>& keep = {}) const
    {
        QStringList texts;
        for (const PrinterOperation& op : Of(Kind::Text, keep)) {
            texts << op.text;
        }
        return texts;
    }
    int DarkGreyLines() const
    {
        // The number of lines in this colour tells whether the bars were given depth: it is zero
        // when they are drawn flat.
        const QColor dark = ColorToQColor(Shell().DarkGreyColor);
        return int(Of(Kind::Line, [&](const PrinterOperation& op) { return op.colour == dark; }).size());
    }
    int T() const { return RoundHalfEvenToInt(printer_->TextHeight()); }
    // The base line lies at half the page height, so bars for gains rise from it and bars for
    // losses hang from it.
    int BaseY() const { return RoundHalfEvenToInt(printer_->ScaleHeight() / 2.0); }
};

// Most widths come in pairs on both sides of a limit. Labels have two decimals from 81 pixels, one
// from 71, none from 56, lose the percent sign from 55 down and vanish from 38 down. Names need
// more than 50 pixels and the depth of the bars more than 15.
TEST_F(YieldsPrintTest, LabelsNamesAndFacesByTheGroupWidth)
{
    Groups({153, 101, 106, 120});
    const float gold = Compound(0.10f);
    struct Case {
        int f;
        QString label;  // the best group's label; empty: none
        bool names;
        bool threeD;
    };
    // Worked out in double from the single-precision factor. For two decimals, 0.94872 times 10000
    // rounds to 9487 and gives 94.87; for one decimal, times 1000 rounds to 949 and gives 94.9.
    const double gain = double(gold) - 1;
    const Case cases[] = {
        {750, GeneralNumberText(RoundHalfEven(gain * 10000) / 100) + QLatin1Char('%'), true, true},
        {81, GeneralNumberText(RoundHalfEven(gain * 10000) / 100) + QLatin1Char('%'), true, true},
        {80, GeneralNumberText(RoundHalfEven(gain * 1000) / 10) + QLatin1Char('%'), true, true},
        {71, GeneralNumberText(RoundHalfEven(gain * 1000) / 10) + QLatin1Char('%'), true, true},
        {70, QStringLiteral("95%"), true, true},
        {56, QStringLiteral("95%"), true, true},
        {55, QStringLiteral("95"), true, true},
        {51, QStringLiteral("95"), true, true},
        {50, QStringLiteral("95"), false, true},
        {39, QStringLiteral("95"), false, true},
        {38, QString(), false, true},
        {16, QString(), false, true},
        {15, QString(), false, false},
    };
    // The expected labels are computed by the formula the test assumes; these two literals make
    // sure that the formula gives the intended text.
    EXPECT_EQ(cases[0].label, QStringLiteral("94.87%"));
    EXPECT_EQ(cases[2].label, QStringLiteral("94.9%"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        const int w = UsePageForGroupWidth(c.f, 4);
        PrintPage();
        const std::vector<PrinterOperation> bars = Bars();
        ASSERT_EQ(bars.size(), 4u);
        // The inset is a tenth of the group. At 750 it is 75, so a bar with depth is 750 - 300 =
        // 450 wide. At 15 it is 1.5, which rounds to the even 2, and the flat bar is 15 - 4 = 11
        // wide.
        const int inset = RoundHalfEvenToInt(c.f / 10.0);
        for (int g = 0; g < 4; ++g) {
            const QRectF& box = bars[std::size_t(g)].place;
            EXPECT_EQ(box.left(), Left() + inset + g * c.f);
            EXPECT_EQ(box.width(), c.threeD ? c.f - 4 * inset : c.f - 2 * inset);
            // The best group blue, the others green.
            EXPECT_EQ(bars[std::size_t(g)].fill, g == 0 ? QColor(0, 0, 255) : QColor(0, 255, 0));
        }
        EXPECT_EQ(DarkGreyLines() > 0, c.threeD);
        const QStringList texts = Texts();
        // Takes labels such as "94.87%", "-30%" and "95", but not the mark "*1", a name or a
        // title.
        const QStringList numbers = texts.filter(QRegularExpression(QStringLiteral("^-?[0-9]+([.][0-9]+)?%?$")));
        if (c.label.isEmpty()) {
            EXPECT_TRUE(numbers.isEmpty()) << numbers.join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_TRUE(numbers.contains(c.label)) << numbers.join(QLatin1Char('|')).toStdString();
            // The other two funds with a yield of every year.
            EXPECT_EQ(numbers.size(), 3);
        }
        EXPECT_EQ(texts.contains(QStringLiteral("Harbor")), c.names);
        EXPECT_EQ(texts.contains(QStringLiteral("Beacon")), c.names);
        if (c.f == 750) {
            // A name that fits stays whole.
            EXPECT_TRUE(texts.contains(QStringLiteral("Harbor Gold")));
        } else if (c.names) {
            // In a narrower group the fund's name is printed without the name of its institution,
            // which has a line of its own.
            EXPECT_TRUE(texts.contains(QStringLiteral("Gold")));
            EXPECT_FALSE(texts.contains(QStringLiteral("Harbor Gold")));
        }
        // The fund without a yield of every year gets its mark instead.
        EXPECT_TRUE(texts.contains(QStringLiteral("*1")));
        EXPECT_GT(w, 0);
    }
}

TEST_F(YieldsPrintTest, TheLabelStandsOverTheBarAndTheMarkOnTheBaseLine)
{
    Groups({153, 120});
    UsePageForGroupWidth(750, 2);
    PrintPage();
    const int baseY = BaseY();
    // Two insets of 75, the part of the 750 pixel group that the front face leaves free for the
    // depth.
    const int depth = 150;
    const std::vector<PrinterOperation> bars = Bars();
    ASSERT_EQ(bars.size(), 2u);
    // A bar's box may be given with its edges in either order, so the upper edge is the smaller of
    // the two.
    const double top = std::min(bars[0].place.top(), bars[0].place.bottom());
    EXPECT_EQ(std::max(bars[0].place.top(), bars[0].place.bottom()), baseY);
    // The unknown fund's bar is flat.
    EXPECT_EQ(bars[1].place.height(), 0);
    const auto at = [this](const QString& text) {
        for (const PrinterOperation& op : Ops()) {
            if (op.kind == Kind::Text && op.text == text) {
                return op.place;
            }
        }
        // A text that was not printed gives an empty rectangle at 0, which the position checks
        // then reject.
        return QRectF();
    };
    const double label = at(QStringLiteral("94.87%")).top();
    // The label clears the bar's top by the depth of its upper face and then by two text lines.
    EXPECT_DOUBLE_EQ(label, top - depth - 2 * T());
    EXPECT_DOUBLE_EQ(at(QStringLiteral("*1")).top(), baseY - depth / 2.0 - T() / 2.0);
    // Centred on the group, 7 pixels to the left.
    const QRectF mark = at(QStringLiteral("*1"));
    // The second group runs from 750 to 1500, so its middle is at 1125. Half a pixel of tolerance
    // allows for the rounding of the text's place.
    EXPECT_NEAR(mark.left() - Left() + RoundHalfEvenToInt(mark.width()) / 2.0 + 7, 750 * 1.5, 0.5);
    // The institution one line under the base line and the floor's depth.
    const int h = RoundHalfEvenToInt((ExportState().PrintMarginRight - ExportState().PrintMarginLeft) / 10.0);
    EXPECT_DOUBLE_EQ(at(QStringLiteral("Harbor")).top(), baseY + T() + h / 2.0);
    EXPECT_DOUBLE_EQ(at(QStringLiteral("Harbor Gold")).top(), baseY + 2 * T() + h / 2.0);
}

TEST_F(YieldsPrintTest, FactorsBelowOneHangAndNoneAboveOneKeepsTheDefaultScale)
{
    Groups({106, 486});
    UsePageForGroupWidth(750, 2);
    PrintPage();
    const std::vector<PrinterOperation> bars = Bars();
    ASSERT_EQ(bars.size(), 2u);
    // The room for a bar when no fund gains, with 2.5 as the scale. On a page 7016 high it is 2385
    // pixels, so a loss of 0.3017 hangs about 719 pixels down.
    const int cap = RoundHalfEvenToInt(printer_->ScaleHeight() * 0.85 / 2.5);
    const float falling = Compound(-0.05f);
    const int barH = int(RoundHalfEven((double(falling) - 1) * cap));
    ASSERT_LT(barH, 0);
    // Hangs from the base line.
    EXPECT_EQ(std::min(bars[0].place.top(), bars[0].place.bottom()), BaseY());
    EXPECT_EQ(std::abs(bars[0].place.height()), -barH);
    const QString label = GeneralNumberText(RoundHalfEven((double(falling) - 1) * 10000) / 100) + QLatin1Char('%');
    EXPECT_TRUE(label.startsWith(QLatin1Char('-')));
    // The fund without yields has no percentage, so the label looked for can come from the falling
    // fund alone.
    EXPECT_TRUE(Texts().contains(label));
    // With no factor above 1 the first group with the largest is the best.
    EXPECT_EQ(bars[1].fill, QColor(0, 0, 255));
    EXPECT_EQ(bars[0].fill, QColor(0, 255, 0));
}

TEST_F(YieldsPrintTest, FootnotesInOrderInSizeEightOneLineApart)
{
    // The fourth group's fund first: the notes still come *1, *4.
    Groups({486, 153, 120});
    UsePageForGroupWidth(750, 3);
    // The footnotes are printed in a smaller size, and the printer must have its old size back
    // after the page.
    const double size = printer_->FontSize();
    PrintPage();
    // The size of 8 points tells the footnotes from the marks with the same "*1" and "*4" that
    // stand at the bars.
    const std::vector<PrinterOperation> notes =
        Of(Kind::Text, [](const PrinterOperation& op) { return op.points == 8; });
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].text, QStringLiteral("*1 ") + GetResourceText(61, 299) + QLatin1Char(' ') +
                                 GetResourceText(61, 300));
    EXPECT_EQ(notes[1].text, QStringLiteral("*4 ") + GetResourceText(61, 301));
    EXPECT_DOUBLE_EQ(notes[0].place.top(), printer_->ScaleHeight() * 0.7);
    // The distance between the notes is a text line in their own size, so the printer is set to
    // that size for the measurement and put back afterwards.
    printer_->SetFontSize(8);
    EXPECT_DOUBLE_EQ(notes[1].place.top() - notes[0].place.top(), printer_->TextHeight());
    printer_->SetFontSize(size);
    EXPECT_EQ(notes[0].place.left(), Left());
    EXPECT_DOUBLE_EQ(printer_->FontSize(), size);
    EXPECT_TRUE(Texts().contains(QStringLiteral("*4")));
}

TEST_F(YieldsPrintTest, TitlesInBoldWithThePeriodAndItsFallBacks)
{
    Groups({153, 101});
    // A period that ends before December shows its last month, so the title has "1999-6/2005".
    Shell().YieldsLastMonth = 6;
    UsePrinter(QSize(4961, 7016));
    PrintPage();
    const auto bold = [](const PrinterOperation& op) { return op.bold; };
    const QString measure = GetResourceText(170, 4);
    const QString compared = GetResourceText(61, 231);
    EXPECT_EQ(Texts(bold), (QStringList{GetResourceText(166, 1),
                                        measure + QStringLiteral(" 1999-6/2005 ") + compared,
                                        GetResourceText(61, 283)}));
    const std::vector<PrinterOperation> titles = Of(Kind::Text, bold);
    EXPECT_EQ(titles[0].place.top(), ExportState().PrintMarginTop);
    EXPECT_EQ(titles[1].place.top(), ExportState().PrintMarginTop + T());
    EXPECT_EQ(titles[2].place.top(), RoundHalfEvenToInt(printer_->ScaleHeight() * 0.6));
    EXPECT_EQ(titles[2].place.left(), Left());
    // The title lines centred in their boxes.
    const int w = ExportState().PrintMarginRight - ExportState().PrintMarginLeft;
    // The text's width and the space beside it are rounded one after the other, as the printed
    // place is; rounding just once could come out a pixel apart.
    EXPECT_EQ(titles[0].place.left() - Left(), RoundHalfEvenToInt((w - RoundHalfEvenToInt(titles[0].place.width())) / 2.0));

    // Narrower pages: the short period, then none; no names under bars.
    printer_->SetFontBold(true);
    const int full = RoundHalfEvenToInt(printer_->TextWidth(QStringLiteral("1999-6/2005")));
    const int shortWidth = RoundHalfEvenToInt(printer_->TextWidth(QStringLiteral("99-05")));
    printer_->SetFontBold(false);
    struct Case {
        int w;
        QString period;
    };
    // Eight groups make each one narrow, so the same pages also show the names disappearing at 50
    // pixels a group and below.
    Groups({153, 101, 106, 120, 486, 153, 101, 106});
    for (const Case& c : {Case{full + 6, QStringLiteral("99-05")}, Case{shortWidth + 6, QString()}}) {
        SCOPED_TRACE(c.w);
        // The widest page whose W is at most c.w.
        int width = 20;
        // Tries one pixel more each time and stops when the printable width would go over the
        // limit. The printer in use is then the one that was too wide, which is why it is chosen
        // again below with the last width that fitted.
        while (true) {
            UsePrinter(QSize(width + 1, 7016));
            SetupPrinterPage();
            if (ExportState().PrintMarginRight - ExportState().PrintMarginLeft > c.w) {
                break;
            }
            ++width;
        }
        UsePrinter(QSize(width, 7016));
        PrintPage();
        const int w = ExportState().PrintMarginRight - ExportState().PrintMarginLeft;
        ASSERT_LE(w, c.w);
        const QStringList lines = Texts(bold);
        ASSERT_GE(lines.size(), 1);
        // The measure does not fit beside the period on so narrow a page.
        const QString second = lines.value(1);
        EXPECT_TRUE(second == c.period || second == (c.period + QLatin1Char(' ') + compared).trimmed())
            << second.toStdString();
        // Names only under groups wider than 50.
        EXPECT_EQ(Texts().contains(QStringLiteral("Harbor")), RoundHalfEvenToInt(w / 8.0) > 50);
    }
}

// For another country the document ends without a page: the single operation is its end. With the
// right country, a fund type and a measure out of range are replaced by 1 and 4 in the shared
// state, and the page then prints with both bars.
TEST_F(YieldsPrintTest, OnlyTheBarGroupViewPrintsAndBadChoicesAreSetRight)
{
    Groups({153, 101});
    ListFilterValues().YieldsCountry = 1;
    PrintScreen(ShellScreen::YieldsComparison);
    ASSERT_EQ(Ops().size(), 1u);
    EXPECT_EQ(Ops().back().kind, Kind::EndDoc);

    ListFilterValues().YieldsCountry = kYieldsChartCountry;
    ListFilterValues().YieldsFundType = 7;
    AnalysisState().CompareYieldsMeasure = 9;
    UsePrinter(kShortPage);
    PrintScreen(ShellScreen::YieldsComparison);
    EXPECT_EQ(ListFilterValues().YieldsFundType, 1);
    EXPECT_EQ(AnalysisState().CompareYieldsMeasure, 4);
    EXPECT_TRUE(Texts().contains(GetResourceText(166, 1)));
    EXPECT_EQ(Bars().size(), 2u);
}

// --- through the PDF back end -------------------------------------------

class ReportPdfTest : public YieldsPrintTest {
protected:
    void SetUp() override
    {
        YieldsPrintTest::SetUp();
        // Lets go of the recording printer, so that the print command asks for a new one and gets
        // the PDF target from the handler below.
        ExportState().Printer.reset();
        pdf_ = TempPath() + QStringLiteral("/printed.pdf");
        platform::SetPrintDialogHandler([this](const platform::PrintDialogRequest&) {
            return std::make_unique<platform::PdfFileTarget>(pdf_);
        });
    }

    // The first page at 150 dots to the inch: a printer pixel is a quarter
    // of a picture pixel.
    QImage Render(const QString& name) const { return RenderPdfPage(pdf_, 1, 150, name); }

    // The same printout on the recording back end, A4 as the PDF.
    void RecordPrintout(qint32 screen)
    {
        // A4 at 600 dots to the inch, four times the resolution at which the PDF is rendered, so
        // the recorded places can be looked up in the picture.
        UsePrinter(QSize(4961, 7016));
        PrintScreen(screen);
        // The operations are copied before the printer is released, because the comparison takes
        // place after the second print. With no printer left, that print opens the PDF.
        recorded_ = Ops();
        ExportState().Printer.reset();
    }

    static QColor At(const QImage& page, double x, double y) { return page.pixelColor(int(x / 4), int(y / 4)); }

    // Some dark pixel inside the text's box on the picture.
    static bool Inked(const QImage& page, const QRectF& box)
    {
        for (int y = int(box.top() / 4); y <= int(box.bottom() / 4); ++y) {
            for (int x = int(box.left() / 4); x <= int(box.right() / 4); ++x) {
                // The threshold lets text count as ink but not a grey line of 192. Points outside
                // the picture are passed over, as a text's box may reach beyond its edge.
                if (page.valid(x, y) && qGray(page.pixel(x, y)) < 100) {
                    return true;
                }
            }
        }
        return false;
    }

    QString pdf_;
    std::vector<PrinterOperation> recorded_;
};

TEST_F(ReportPdfTest, TheYieldsPageOnPaperHasItsBarsFloorAndLabelsWhereTheyWereRecorded)
{
    Groups({153, 101, 106, 120});
    Show(ShellScreen::YieldsComparison);
    // Set once more after the screen has been shown, so that both prints draw four groups whatever
    // showing it did to the count.
    AnalysisState().YieldsBarCount = 4;
    RecordPrintout(ShellScreen::YieldsComparison);
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    ASSERT_TRUE(QFileInfo::exists(pdf_));
    const QImage page = Render(QStringLiteral("print_yields_page"));
    ASSERT_FALSE(page.isNull());

    int bars = 0;
    int labels = 0;
    for (const PrinterOperation& op : recorded_) {
        // Passes over unfilled boxes and flat bars, which have no middle to look at. A hanging bar
        // may have a negative height, hence the absolute value. Three bars remain, as the fourth
        // fund has no yield for most of the years.
        if (op.kind == Kind::Box && op.fill.isValid() && std::abs(op.place.height()) > 40) {
            // The middle of the front face in its fill colour.
            EXPECT_EQ(At(page, op.place.center().x(), op.place.center().y()), op.fill) << op.place.top();
            ++bars;
        } else if (op.kind == Kind::Text && !op.text.trimmed().isEmpty() && op.points != 8) {
            EXPECT_TRUE(Inked(page, op.place)) << op.text.toStdString();
            ++labels;
        }
    }
    EXPECT_EQ(bars, 3);
    EXPECT_GE(labels, 10);
    // The floor: light grey under the base line between the first two bars.
    const double baseY = 7016 / 2.0;
    const double left = RoundHalfEven(4961 * 0.075);
    EXPECT_EQ(At(page, left + 1100, baseY + 100), ColorToQColor(Shell().LightGreyColor));
    // A point in the corner, well inside the left margin of 372 pixels, shows that the page itself
    // stays white.
    EXPECT_EQ(At(page, 60, 60), QColor(Qt::white));
}

TEST_F(ReportPdfTest, APaymentsPageOnPaperHasItsRowsAndLines)
{
    // This fixture comes with funds but no payments, so the test stores its own.
    Store(Monthly(kBank, D(2025, 1, 1), D(2025, 6, 1), -100, QStringLiteral("rent")));
    ListPage().PaymentsAccount = kBank;
    Show(ScreenType::Payments);
    ShowFirstPage();
    RecordPrintout(ScreenType::Payments);
    // The first print walked the list to its end, so it is taken back to the first page; otherwise
    // the PDF would start from other rows than the recording.
    ShowFirstPage();
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    ASSERT_TRUE(QFileInfo::exists(pdf_));
    const QImage page = Render(QStringLiteral("print_payments_page"));
    ASSERT_FALSE(page.isNull());
    int texts = 0;
    int lines = 0;
    for (const PrinterOperation& op : recorded_) {
        // Just the first page of the PDF is rendered, so operations on later pages have nothing to
        // be compared with.
        if (op.page != 1) {
            continue;
        }
        if (op.kind == Kind::Text && !op.text.trimmed().isEmpty()) {
            EXPECT_TRUE(Inked(page, op.place)) << op.text.toStdString();
            ++texts;
        } else if (op.kind == Kind::Line && op.colour == kGrey) {
            // A hairline: some pixel beside its middle is not white.
            const QPointF middle = (op.place.topLeft() + op.place.bottomRight()) / 2;
            bool drawn = false;
            // A line thinner than a picture pixel may land on a neighbouring one. Steps of 4
            // printer pixels are one picture pixel, so the search covers the middle and the eight
            // pixels around it.
            for (int dy = -4; dy <= 4 && !drawn; dy += 4) {
                for (int dx = -4; dx <= 4 && !drawn; dx += 4) {
                    drawn = At(page, middle.x() + dx, middle.y() + dy) != QColor(Qt::white);
                }
            }
            EXPECT_TRUE(drawn) << middle.x() << "," << middle.y();
            ++lines;
        }
    }
    // Lower limits, so that the test cannot pass on an almost empty page where the loop had little
    // to check.
    EXPECT_GE(texts, 20);
    EXPECT_GE(lines, 8);
}

}  // namespace
