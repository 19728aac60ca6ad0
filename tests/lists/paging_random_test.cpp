// Paging checked against the list itself on random tables: random deleted
// records, filters, both orders and every page size.
#include "lists_test_support.h"

#include <random>

using namespace lists_test;

namespace {

// Checks paging against a list worked out in memory. MakeRandomActions writes the tables and
// returns the IDs that the filters should leave, and the test then sets the same filters on the
// screen and compares the pages, the export walk and the steps back with that list. The filters
// and the page size must be set before the first page is drawn, because each page command goes on
// from where the last one stopped.
class RandomPagingTest : public ListsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the tables below are written into its data folder.
        ListsTest::SetUp();
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
        // 10 has the child 11, which has the child 12; 20 stands alone.
        MakeTable(QStringLiteral("Categories"), CategoriesSchema,
                  {Category(10, 0), Category(11, 10), Category(12, 11), Category(20, 0)}, QStringLiteral("3,1"));
    }

    // Actions with random times (some shared), vendors 1 to 3, one category
    // line each and deleted marks; the list the filters should show, oldest
    // first.
    QList<qint32> MakeRandomActions(std::mt19937& random, int n, qint32 vendorFilter, qint32 categoryFilter)
    {
        struct Made {
            qint32 id;
            double time;
            qint32 vendor;
            qint32 category;
            bool deleted;
        };
        static constexpr qint32 kCategories[] = {10, 11, 12, 20};
        std::vector<Made> made;
        QList<Row> rows;
        QList<Row> lines;
        for (int id = 1; id <= n; ++id) {
            // Times come from n / 2 + 1 values, so from three actions on some must be equal: ten
            // actions share six times. About one in seven is deleted. Braces evaluate from left to
            // right, which keeps the sequence of random draws fixed.
            const Made m{id, 40000.0 + double(random() % (n / 2 + 1)), qint32(random() % 3 + 1),
                         kCategories[random() % 4], random() % 7 == 0};
            made.push_back(m);
            rows << Action({m.id, m.time, m.vendor, 0, {}, {}, m.deleted});
            lines << Line(m.id, m.category);
        }
        MakeTable(QStringLiteral("Actions"), ActionsSchema, rows, QStringLiteral("1"));
        MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, lines, QStringLiteral("0,1"));
        const auto inCategory = [categoryFilter](qint32 category) {
            // A category filter also takes in the categories below it, so 10 shows 10, 11 and 12,
            // while 0 filters nothing.
            switch (categoryFilter) {
            case 0:
                return true;
            case 10:
                return category == 10 || category == 11 || category == 12;
            case 11:
                return category == 11 || category == 12;
            default:
                return category == categoryFilter;
            }
        };
        // The store's sort is stable: equal times keep the order of addition.
        std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.time < b.time; });
        QList<qint32> visible;
        for (const Made& m : made) {
            if (!m.deleted && (vendorFilter == 0 || m.vendor == vendorFilter) && inCategory(m.category)) {
                visible << m.id;
            }
        }
        return visible;
    }
};

TEST_F(RandomPagingTest, NextThenPreviousReturnsThePageAndTheLastPageAgreesWithPagingForward)
{
    // A fixed seed gives the same rounds on each run, so a failing round can be repeated.
    std::mt19937 random(20261214);
    for (int round = 0; round < 32; ++round) {
        const int n = int(random() % 90) + 1;
        // Rounds 0 and 1 of each four may filter by vendor and rounds 2 and 3 by category, never
        // both. As odd rounds run newest first, each kind of filter meets both orders.
        const qint32 vendor = round % 4 >= 2 ? 0 : qint32(random() % 4);
        static constexpr qint32 kFilters[] = {0, 10, 11, 20};
        const qint32 category = round % 4 >= 2 ? kFilters[random() % 4] : 0;
        // Whole-number division spreads the sizes from 2 to 52: round 1 gives 3, round 20 gives 2
        // + 32 = 34 and round 31 gives 52.
        const int perPage = 2 + round * 50 / 31;
        const bool newestFirst = round % 2 == 1;
        const bool hints = round % 3 == 0;
        // Each arg call fills the lowest marker still left, so the category, marked %7, has to be
        // passed last.
        SCOPED_TRACE(QStringLiteral("round %1: %2 actions, vendor %3, category %7, %4 rows, %5, hints %6")
                         .arg(round).arg(n).arg(vendor).arg(perPage)
                         .arg(newestFirst ? QStringLiteral("newest first") : QStringLiteral("oldest first"))
                         .arg(hints).arg(category).toStdString());
        QList<qint32> visible = MakeRandomActions(random, n, vendor, category);
        if (newestFirst) {
            // Reversing the sorted list also reverses actions of equal time, and the screen has to
            // match that.
            std::reverse(visible.begin(), visible.end());
        }
        Show(ScreenType::Actions, std::min(perPage, 52));
        Settings().ShowHints = hints;
        Settings().ActionsMonthMode = newestFirst ? 2 : 1;
        ListFilterValues().ActionsTextFilterKind = vendor == 0 ? 0 : 5;
        ListFilterValues().ActionsFilterValue = vendor;
        ListFilterValues().CategoryFilter = category;
        CollectKeys(ActionKey);

        const QList<QList<qint32>> pages = PagesForward();
        QList<qint32> joined;
        for (const QList<qint32>& page : pages) {
            EXPECT_LE(page.size(), DataRowsPerPage());
            joined << page;
        }
        // Equality here means that no row is lost or shown twice where one page meets the next.
        EXPECT_EQ(joined, visible);
        EXPECT_EQ(ExportWalk(), visible);

        // Forward again, checking each step back.
        Page(ListStartMode::FromTop);
        for (int p = 1; p < pages.size(); ++p) {
            ASSERT_EQ(NextPage(), pages[p]);
            EXPECT_EQ(PreviousPage(), pages[p - 1]);
            // Going forward again puts the list back on page p, where the next turn starts.
            ASSERT_EQ(NextPage(), pages[p]);
        }
        if (!visible.isEmpty()) {
            EXPECT_EQ(LastPage(), pages.last());
        }
    }
}

}  // namespace
