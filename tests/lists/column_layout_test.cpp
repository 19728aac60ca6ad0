// The column layout of each screen: fixed columns, user columns sharing the
// width left, the saved separators clamped, and the header names and tips.
#include "lists_test_support.h"

#include "lists/row_painting.h"

#include "language/fonts_state.h"
#include "shell/list_drawing.h"

using namespace lists_test;

namespace {

class ColumnLayoutTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        // "00/00/00", "00/00", "00", ..., "0000000", "-0000000.00".
        Fonts().TemplateWidths = {40, 28, 12, 0, 0, 0, 0, 50, 70, 0};
    }
};

TEST_F(ColumnLayoutTest, EachScreenLaysOutItsFixedAndUserColumns)
{
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        int listWidth;
        QString columns;
        bool secondAmount;
        qint32 dateMode;
        QString categoriesColumns;
        int count;
        std::vector<int> x;
    };
    const QString eightBreaks = QStringLiteral("8001|-1|8002|8003|-1|1|-1|2|-1|3|-1|4|-1|5|-1|6|-1|7");
    const Case cases[] = {
        // One break: the user column at 98 and the one after it halfway to
        // the screen's edge, (364 - 98) / 2 on.
        {"actions", ScreenType::Actions, 0, 363, QStringLiteral("3011|-1|3004"), false, 0, {}, 4, {0, 44, 98, 231}},
        {"actions with the second amount", ScreenType::Actions, 0, 363, {}, true, 0, {}, 4, {0, 44, 98, 148}},
        {"categories without columns", ScreenType::Categories, 1, 363, {}, false, 0, {}, 1, {11}},
        {"categories with columns", ScreenType::Categories, 1, 363, {}, false, 0, QStringLiteral("4007"), 2, {11, 130}},
        // The report's names take 3/5 of the list (217 of 363, 600 of 1000),
        // never less than 130, and leave the amounts 130.
        {"category report", ScreenType::Categories, 2, 363, {}, false, 0, {}, 2, {11, 217, 363}},
        {"wide category report", ScreenType::Categories, 2, 1000, {}, false, 0, {}, 2, {11, 600, 1000}},
        {"narrow category report", ScreenType::Categories, 2, 200, {}, false, 0, {}, 2, {11, 130, 200}},
        {"category report beside the panes", ScreenType::Categories, 3, 290, {}, false, 0, {}, 2, {11, 160, 290}},
        {"balances", ScreenType::Balances, 0, 363, {}, false, 0, {}, 2, {0, 100}},
        {"finance values", ScreenType::FinanceValues, 1, 363, {}, false, 0, {}, 2, {0, 44}},
        // The amount column as wide as the longest amount (70) and 4.
        {"payments", ScreenType::Payments, 0, 363, {}, false, 0, {}, 7, {11, 56, 130, 363, 213, 283, 355}},
        // Narrow: the amount column ends at the list's edge, the balance
        // width is held to (W - 10) / 2 = 45, and the balance column that
        // no longer fits starts at 0.
        {"narrow payments", ScreenType::Payments, 0, 100, {}, false, 1, {}, 7, {11, 28, 100, 100, 0, 45, 92}},
        {"payments by day and month", ScreenType::Payments, 0, 363, {}, false, 2, {}, 7,
         {11, 44, 118, 363, 213, 283, 355}},
        {"internet sync", ScreenType::InternetSync, 0, 363, {}, false, 0, {}, 2, {13, 150}},
        // Eight breaks from column 2: only those up to column 7 count.
        {"persons, breaks past column 7 dropped", ScreenType::Persons, 0, 363, eightBreaks, false, 0, {}, 7,
         {0, 150, 186, 221, 257, 293, 328}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        Shell().ListWidth = c.listWidth;
        Shell().ScreenSize = QSize(c.listWidth + 1, 343);
        Shell().CurrentColumnList = c.columns;
        Settings().ListFilterOn = c.secondAmount;
        Settings().PaymentsDateColumnMode = c.dateMode;
        Settings().CategoriesColumns = c.categoriesColumns;
        SetColumnPositions();
        EXPECT_EQ(ListDrawing().ColumnCount, c.count);
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_EQ(ListDrawing().ColumnX[i], c.x[i]) << "column " << i;
        }
    }
}

TEST_F(ColumnLayoutTest, SavedSeparatorsAreClampedToTheListAndToTheColumnBefore)
{
    Shell().ListWidth = 363;
    Shell().ScreenSize = QSize(364, 343);
    Shell().CurrentColumnList = QStringLiteral("8001|-1|8002|-1|8003");
    struct Case {
        const char* name;
        qint32 screen;
        std::array<qint16, 4> saved;
        std::vector<int> x;
    };
    const Case cases[] = {
        {"unset keeps the layout", ScreenType::Persons, {0, 0, 0, 0}, {0, 150, 221, 293}},
        {"each taken", ScreenType::Persons, {0, 120, 200, 300}, {0, 120, 200, 300}},
        {"past the list and before the previous", ScreenType::Persons, {0, 500, 120, -4}, {0, 363, 363, 293}},
        // Payments keep their third separator.
        {"payments take two", ScreenType::Payments, {0, 30, 20, 250}, {11, 30, 30, 363}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        Settings().ListSeparatorX[std::size_t(c.screen)] = c.saved;
        SetColumnPositions();
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_EQ(ListDrawing().ColumnX[i], c.x[i]) << "column " << i;
        }
        Settings().ListSeparatorX[std::size_t(c.screen)] = {};
    }
}

TEST_F(ColumnLayoutTest, ColumnNamesSetTheHeaderTipOfTheirColumn)
{
    struct Case {
        quint8 column;
        qint32 id;
        qint32 tip;
    };
    const Case cases[] = {
        {1, 1001, 52}, {2, 3011, 3}, {3, 4005, 104}, {4, 4006, 104}, {5, 8001, 71}, {6, 3099, 0}, {7, 2002, 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HeaderTips()[c.column] = -1;
        GetColumnName(c.column, c.id);
        EXPECT_EQ(HeaderTips()[c.column], c.tip);
    }
    // Column 8 and beyond have no tip to set.
    const std::array<qint32, 8> before = HeaderTips();
    GetColumnName(8, 1001);
    EXPECT_EQ(HeaderTips(), before);
}

}  // namespace
