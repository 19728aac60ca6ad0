// List rows painted on the real program's MainCanvas: the user columns'
// joins, each screen's cells in both reading directions, the marks, the
// lines between groups, and whole pages of the Actions, Payments and
// Categories screens written to pictures.
#include "program_fixture.h"

#include "lists_test_support.h"

#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"
#include "lists/draw_loop.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

#include <QImage>

#include <map>

namespace {

namespace db = AFCoreDatabase;
using lists_test::Row;

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kRed = 255;

class RowPaintingTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Settings().ShowHints = false;
        Settings().AlternateRowColors = false;
        Settings().ColumnSeparatorLines = false;
        FoundationUi().RightToLeftLayout = false;
    }

    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    OVCanvas& Canvas() { return *Window().MainCanvas; }

    qint32 At(int x, int y) { return Canvas().Pixel(x, y) & 0xFFFFFF; }

    int RowTop(int row) const { return row * ListRowHeight() + LayoutMetrics().ListTop; }

    // The canvas's picture of one list row.
    QImage RowPicture(int row)
    {
        return Canvas().Surface().copy(0, RowTop(row) - 1, Shell().ScreenSize.width(), ListRowHeight() - 1);
    }

    // The leftmost and rightmost x in [from, to) of row that are not white,
    // -1 both when there are none.
    std::pair<int, int> InkSpan(int row, int from, int to, qint32 colour = -1)
    {
        int first = -1;
        int last = -1;
        for (int x = std::max(from, 0); x < to && x < Shell().ScreenSize.width(); ++x) {
            for (int y = RowTop(row); y < RowTop(row) + ListRowHeight() - 2; ++y) {
                const qint32 p = At(x, y);
                if (colour >= 0 ? p == colour : p != kWhite) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }

    void WriteTable(const QString& name, const QString& schema, const QList<Row>& rows, const QString& sortKeys)
    {
        lists_test::WriteTableAt(TablePath(name), DataStore().DataFolder, name, schema, rows, sortKeys);
    }

    void ClearRows() { ClearListArea(); }
};

TEST_F(RowPaintingTest, UserColumnsJoinTheirNonEmptyTextsWithADash)
{
    const std::map<qint32, QString> fields{{1, QStringLiteral("Ann")}, {2, QString()}, {5, QStringLiteral("Lee")},
                                           {3, QStringLiteral("Bo")}};
    ListServices().ExportFieldText = [&fields](qint32 table, qint32 field) {
        EXPECT_EQ(table, 208);
        const auto it = fields.find(field);
        return it == fields.end() ? QString() : it->second;
    };
    Shell().CurrentScreenType = ScreenType::Persons;
    Shell().CurrentColumnList = QStringLiteral("8001|8002|8005|-1|8003");
    SetColumnPositions();
    ASSERT_EQ(ListDrawing().ColumnCount, 3);
    Lookups().ScreenRecordBuffer.Person.PersonName = QStringLiteral("Person one");
    ClearRows();
    DrawListRow(1, 0);
    const QImage painted = RowPicture(1);

    const auto direct = [this](const QString& joined) {
        ClearRows();
        ListDrawing().PaintRow = 1;
        ListDrawing().CellTextColor = Shell().BlackColor;
        DrawCellText(0, QStringLiteral("Person one"), false);
        DrawCellText(1, joined, false);
        DrawCellText(2, QStringLiteral("Bo"), false);
        return RowPicture(1);
    };
    EXPECT_EQ(painted, direct(QStringLiteral("Ann-Lee")));
    // The empty field adds no second dash.
    EXPECT_NE(painted, direct(QStringLiteral("Ann--Lee")));
}

TEST_F(RowPaintingTest, ActionsRowPutsDateAndAmountInTheirColumnsBothWays)
{
    Shell().CurrentScreenType = ScreenType::Actions;
    Shell().CurrentColumnList.clear();
    Settings().ListFilterOn = false;
    SetColumnPositions();
    const int w = Shell().ListWidth;
    const int dateEnd = ListDrawing().ColumnX[1];
    const int amountEnd = ListDrawing().ColumnX[2];
    ASSERT_GT(dateEnd, 20);
    ASSERT_GT(amountEnd, dateEnd + 20);
    ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    a.ActionTime = TodaySerial();
    ListsState().ActionShownAmount = 7;
    ListsState().ActionShownAmountKnown = true;
    const int plusY = 2 * ListRowHeight() + LayoutMetrics().ListTop - 8;
    struct Case {
        bool rightToLeft;
        // The spans the date and amount may take; the amount's ink stands
        // at the column's edge away from the date (mirrored right to left).
        int dateFrom, dateTo, amountFrom, amountTo, plusX;
    };
    const Case cases[] = {
        {false, 0, dateEnd, dateEnd, amountEnd, 0},
        {true, w - dateEnd, w, w - amountEnd, w - dateEnd, Shell().ScreenSize.width() - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightToLeft);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        a.SpecialID = 0;
        ClearRows();
        QRect dateBox;
        const auto noted = QObject::connect(&Canvas(), &OVCanvas::TextDrawn, &Canvas(),
                                            [&dateBox, &a](const QRect& r, const QString& t) {
                                                if (t == FormatShortDate(a.ActionTime)) {
                                                    dateBox = r;
                                                }
                                            });
        DrawListRow(1, 0);
        QObject::disconnect(noted);
        // The date's own box, not only its ink (a glyph's bearing differs
        // between faces), keeps a blank column from the repeat mark.
        ASSERT_FALSE(dateBox.isNull());
        if (c.rightToLeft) {
            EXPECT_LE(dateBox.right(), c.plusX - 2) << "the date's box touches the repeat mark";
        } else {
            EXPECT_GE(dateBox.left(), c.plusX + 4) << "the date's box touches the repeat mark";
        }
        const auto [dateFirst, dateLast] = InkSpan(1, c.dateFrom, c.dateTo);
        ASSERT_GE(dateFirst, 0);
        EXPECT_GE(dateFirst, c.dateFrom);
        EXPECT_LT(dateLast, c.dateTo);
        // The whole date: none of its characters cut.
        EXPECT_GE(dateLast - dateFirst + 3, Canvas().TextWidth(FormatShortDate(a.ActionTime)));
        // The date leaves the repeat mark's place free, and a blank column
        // on the mark's inner side so that the two do not touch.
        const int gapFrom = c.rightToLeft ? c.plusX - 1 : c.plusX;
        EXPECT_EQ(InkSpan(1, gapFrom, gapFrom + 4).first, -1) << "the date touches the repeat mark";
        const auto [amountFirst, amountLast] = InkSpan(1, c.amountFrom, c.amountTo);
        ASSERT_GE(amountFirst, 0);
        // "7" pushed to the column's far end, 3 pixels of room kept.
        EXPECT_LT(amountFirst, amountLast);
        if (c.rightToLeft) {
            EXPECT_LE(amountFirst, c.amountFrom + 6);
            EXPECT_LT(amountLast, c.amountFrom + 20);
        } else {
            EXPECT_GE(amountLast, c.amountTo - 6);
            EXPECT_GT(amountFirst, c.amountTo - 20);
        }
        // Nothing else in the rest of the row.
        const int restFrom = c.rightToLeft ? 0 : amountEnd;
        const int restTo = c.rightToLeft ? w - amountEnd : w - 4;
        EXPECT_EQ(InkSpan(1, restFrom + 1, restTo).first, -1);
        // A recurring action's plus sign.
        a.SpecialID = 2;
        ClearRows();
        DrawListRow(1, 0);
        EXPECT_EQ(At(c.plusX + 1, plusY + 2), Shell().BlackColor);
        EXPECT_EQ(At(c.plusX + 2, plusY), Shell().BlackColor);
    }
}

TEST_F(RowPaintingTest, ListAmountsAreWholeNumbersHalvesToTheEvenNeighbourOrTwoDecimals)
{
    Foundation().DecimalSeparator = QStringLiteral(".");
    struct Case {
        double amount;
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {-45.5, 1, "-46"}, {-44.5, 1, "-44"}, {44.5, 1, "44"}, {2500, 1, "2500"},
        {-0.4, 1, "0"},    {-45.5, 2, "-45.50"}, {0.125, 2, "0.12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(FormatAmountText(c.amount, true, c.mode), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(FormatAmountText(12, false, 1), QStringLiteral("?"));
}

TEST_F(RowPaintingTest, GroupLinesAreSolidDottedOrAbsent)
{
    const double today = TodaySerial();
    const int w = Shell().ListWidth;
    struct Case {
        const char* name;
        qint32 screen;
        quint8 cursor;
        double lastDate;
        double nextDate;
        const char* line;  // "none", "solid" or "dotted"
    };
    const Case cases[] = {
        {"actions, same day", ScreenType::Actions, 0, 40000, 40000, "none"},
        {"actions, next day", ScreenType::Actions, 0, 40000, 40001, "solid"},
        {"payments, today after yesterday", ScreenType::Payments, 0, today - 1, today, "dotted"},
        {"payments, balance after a coming day", ScreenType::Payments, 1, today + 1, today + 2, "solid"},
        {"payments, same day", ScreenType::Payments, 1, today + 1, today + 1, "none"},
        {"persons", ScreenType::Persons, 0, 1, 2, "none"},
    };
    const int y = 3 * ListRowHeight() + LayoutMetrics().ListTop - 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        ListsState().LastRowDate = c.lastDate;
        Lookups().ScreenRecordBuffer.Action.ActionTime = c.nextDate;
        Lookups().ScreenRecordBuffer.Payment.PaymentTime = c.nextDate;
        Lookups().ScreenRecordBuffer.Balance.Date = c.nextDate;
        ClearRows();
        DrawGroupSeparator(2, c.cursor);
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(At(0, y) == Shell().BlackColor, line != QStringLiteral("none"));
        EXPECT_EQ(At(w / 2 + 1, y) == Shell().BlackColor, line == QStringLiteral("solid"));
        EXPECT_EQ(At(w / 2 + 3, y) == Shell().BlackColor, line == QStringLiteral("solid"));
        if (line == QStringLiteral("dotted")) {
            EXPECT_EQ(At(5, y), Shell().BlackColor);
            EXPECT_EQ(At(3, y), kWhite);
        }
    }
    // Accounts start a group at a new account type.
    Shell().CurrentScreenType = ScreenType::Accounts;
    ListsState().LastRowAccountType = 1;
    Lookups().ScreenRecordBuffer.Account.AccountTypeID = 2;
    ClearRows();
    DrawGroupSeparator(2, 0);
    EXPECT_EQ(At(w / 2, y), Shell().BlackColor);
}

TEST_F(RowPaintingTest, PaymentsPageShowsDatesOnceMarksPastColourAndBalanceDifference)
{
    const double today = TodaySerial();
    Shell().CurrentScreenType = ScreenType::Payments;
    Settings().PaymentsDateColumnMode = 0;
    Settings().PastPaymentsColorIndex = 3;
    const qint32 pastColour = Shell().ChartColors[3];
    ASSERT_NE(pastColour, Shell().BlackColor);
    SetColumnPositions();
    ListsStateRecord& st = ListsState();
    st.PaymentsDisplayCurrencyID = 0;
    ClearRows();
    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    const auto payment = [&](int row, double date, quint8 info, const QString& text) {
        p = PaymentRecord{};
        p.PaymentTime = date;
        p.PaymentInfo = info;
        p.PaymentAmount = 10 * (row + 1);
        p.OrigAmount = p.PaymentAmount;
        p.Description = text;
        p.ActionID = 1;
        st.RowRecordID[std::size_t(row)] = row + 1;
        DrawListRow(row, 0);
        st.LastRowDate = date;
    };
    payment(0, today - 2, 0, QStringLiteral("Rent"));
    payment(1, today, 0, QStringLiteral("Power"));
    payment(2, today, 2, QStringLiteral("Water"));
    // A stored balance 5 above the running balance.
    st.RunningBalanceSet = true;
    st.RunningBalanceKnown = true;
    st.RunningBalance = 100;
    BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
    b = BalanceRecord{today + 1, 105, 16};
    st.RowRecordID[3] = 9;
    DrawListRow(3, 1);
    SaveWindowPicture(QStringLiteral("lists_payments_page.png"));

    const int dateEnd = ListDrawing().ColumnX[1];
    // The date on the first row of each day only.
    EXPECT_GE(InkSpan(0, 11, dateEnd).first, 0);
    EXPECT_GE(InkSpan(1, 11, dateEnd).first, 0);
    EXPECT_EQ(InkSpan(2, 11, dateEnd).first, -1);
    // A past row is painted in the past colour, a coming one in black.
    EXPECT_GE(InkSpan(0, dateEnd, Shell().ListWidth - 12, pastColour).first, 0);
    EXPECT_EQ(InkSpan(1, dateEnd, Shell().ListWidth - 12, pastColour).first, -1);
    // Marks at x 3: none for the past row, a box today, a tick when confirmed.
    EXPECT_EQ(InkSpan(0, 0, 11).first, -1);
    const int top = RowTop(1) + 1;
    EXPECT_EQ(At(3, top), Shell().BlackColor);
    EXPECT_EQ(At(9, top + 6), Shell().BlackColor);
    EXPECT_NE(RowPicture(2).copy(0, 0, 11, ListRowHeight() - 1), RowPicture(1).copy(0, 0, 11, ListRowHeight() - 1));
    // The stored balance's difference in red, in column 4.
    const int c4 = ListDrawing().ColumnX[4];
    const int c5 = ListDrawing().ColumnX[5];
    EXPECT_GE(InkSpan(3, c4, c5, kRed).first, 0);
    // A stored balance equal to the running one shows no difference.
    st.RunningBalance = 105;
    ClearRows();
    DrawListRow(3, 1);
    EXPECT_EQ(InkSpan(3, c4, c5, kRed).first, -1);
    EXPECT_GE(InkSpan(3, c5, Shell().ListWidth - 12).first, 0);
}

// A stored balance's mark and its amount keep blank pixels between them,
// the mark at the row's far end and the amount beside it, both ways.
TEST_F(RowPaintingTest, ABalanceRowKeepsItsAmountClearOfItsMarkBothWays)
{
    Shell().CurrentScreenType = ScreenType::Payments;
    ListsStateRecord& st = ListsState();
    st.PaymentsDisplayCurrencyID = 0;
    const int w = Shell().ScreenSize.width();
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        FoundationUi().RightToLeftLayout = rtl;
        SetColumnPositions();
        ClearRows();
        st.RunningBalanceSet = true;
        st.RunningBalanceKnown = true;
        st.RunningBalance = 1234567.89;
        BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
        b = BalanceRecord{TodaySerial() + 1, 1234567.89, 16};
        st.RowRecordID[0] = 9;
        DrawListRow(0, 1);
        // The mark's 7 columns, 10 from the row's far end.
        const int markLeft = rtl ? Shell().ListWidth - (w - 10) - 6 : w - 10;
        const int markRight = markLeft + 6;
        ASSERT_GE(InkSpan(0, markLeft, markRight + 1).first, 0) << "no mark";
        if (rtl) {
            const auto [first, last] = InkSpan(0, markRight + 1, w / 2);
            ASSERT_GE(first, 0) << "no amount";
            EXPECT_GE(first - markRight, 3);
        } else {
            const auto [first, last] = InkSpan(0, w / 2, markLeft);
            ASSERT_GE(last, 0) << "no amount";
            EXPECT_GE(markLeft - last, 3);
        }
    }
}

TEST_F(RowPaintingTest, ActionsAndCategoriesPagesArePaintedFromTheirTables)
{
    const double today = TodaySerial();
    // Amounts in their own currency: no rate needed.
    Settings().SecondAmountCurrencyID = -1;
    ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, 0));
    const db::Handle h = DataStore().ActionsHandle;
    for (int id = 1; id <= 6; ++id) {
        lists_test::ActionFields a{id, today - (id + 1) / 2, 0, 0, QStringLiteral("Action %1").arg(id)};
        Row row = lists_test::Action(a);
        row.fields << QPair<int, QVariant>{13, 100.0 * id};
        if (id == 2) {
            row.fields << QPair<int, QVariant>{8, 2};  // a standing order: the repeat mark
        }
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
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    SaveWindowPicture(QStringLiteral("lists_actions_page.png"));
    const int rows = ListPage().RowsPainted;
    ASSERT_GE(rows, 6);
    const int dateEnd = ListDrawing().ColumnX[1];
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GE(InkSpan(row, 0, dateEnd).first, 0);
    }
    // Two actions a day: a line under every second row.
    const auto lineUnder = [this](int row) {
        return At(Shell().ListWidth / 2, (row + 1) * ListRowHeight() + LayoutMetrics().ListTop - 2) ==
               Shell().BlackColor;
    };
    EXPECT_FALSE(lineUnder(0));
    EXPECT_TRUE(lineUnder(1));
    EXPECT_FALSE(lineUnder(2));
    EXPECT_TRUE(lineUnder(3));

    Show(ScreenType::Categories, 1);
    Settle();
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    SaveWindowPicture(QStringLiteral("lists_categories_page.png"));
    ASSERT_GE(ListPage().RowsPainted, 1);
    // Names start indented by the tree level; an open node with children
    // carries its box at x 3.
    EXPECT_GE(InkSpan(0, 11, Shell().ListWidth).first, 11);
}

}  // namespace

namespace {

TEST_F(RowPaintingTest, HeaderRowNamesItsColumnsInWhiteOnTheHeaderColourBothWays)
{
    Shell().CurrentScreenType = ScreenType::Payments;
    Settings().HeaderRowColorIndex = 5;
    const qint32 ground = Shell().ChartColors[5];
    ASSERT_NE(ground, kWhite);
    SetColumnPositions();
    const int w = Shell().ListWidth;
    const int c1 = ListDrawing().ColumnX[1];
    const int c2 = ListDrawing().ColumnX[2];
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        FoundationUi().RightToLeftLayout = rightToLeft;
        ClearRows();
        DrawListColumnHeaders();
        // The whole row in the header colour, the names in white.
        EXPECT_EQ(At(w - 2, RowTop(0) + ListRowHeight() - 3), ground);
        const auto mirrored = [&](int from, int to) {
            return rightToLeft ? InkSpan(0, w - to, w - from, kWhite) : InkSpan(0, from, to, kWhite);
        };
        // Date, amount and description headers each in their own column.
        EXPECT_GE(mirrored(0, c1).first, 0);
        EXPECT_GE(mirrored(c1, c2).first, 0);
        EXPECT_GE(mirrored(c2, w).first, 0);
        EXPECT_EQ(HeaderTips()[0], 82);
        EXPECT_EQ(HeaderTips()[1], 84);
        EXPECT_EQ(HeaderTips()[2], 11);
        // The column set back after the first header, drawn from 0.
        EXPECT_EQ(ListDrawing().ColumnX[0], 11);
    }
}

}  // namespace
