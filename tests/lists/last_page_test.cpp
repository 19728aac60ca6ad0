// The last page against paging forward while the tables change under it:
// the count the jump keeps must never outlive a change, and a jump asked
// again on unchanged tables reads only the page.
#include "lists/visible_count.h"
#include "lists_test_support.h"

#include <random>

using namespace lists_test;

namespace {

class LastPageTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
        // 10 has the child 11, which has the child 12; 20 stands alone.
        MakeTable(QStringLiteral("Categories"), CategoriesSchema,
                  {Category(10, 0), Category(11, 10), Category(12, 11), Category(20, 0)}, QStringLiteral("3,1"));
    }

    static constexpr qint32 kCategories[] = {10, 11, 12, 20};

    void MakeActions(std::mt19937& random, int n)
    {
        QList<Row> rows;
        QList<Row> lines;
        for (int id = 1; id <= n; ++id) {
            rows << Action({id, 40000.0 + double(random() % (n / 2 + 1)), qint32(random() % 3 + 1), 0, {}, {},
                            random() % 9 == 0});
            lines << Line(id, kCategories[random() % 4]);
            // Some actions have a second line.
            if (random() % 5 == 0) {
                lines << Line(id, kCategories[random() % 4]);
            }
        }
        MakeTable(QStringLiteral("Actions"), ActionsSchema, rows, QStringLiteral("1"));
        MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, lines, QStringLiteral("0,1"));
        nextId_ = n + 1;
    }

    // One change drawn at random, through a handle of its own as any other
    // part of the program writes.
    std::string ChangeSomething(std::mt19937& random)
    {
        const bool onLines = random() % 3 == 0;
        const db::Handle h =
            db::OpenDatabase(TablePath(onLines ? QStringLiteral("ActionCategories") : QStringLiteral("Actions")),
                             db::ModeReadWrite);
        EXPECT_GT(h, 0);
        const qint32 count = db::RecordCount(h);
        EXPECT_TRUE(db::GoToRecordIndex(h, qint32(random() % quint32(count))));
        std::string what;
        if (onLines) {
            // A line moved to another category.
            EXPECT_TRUE(db::EditRecord(h));
            EXPECT_TRUE(db::SetField(h, 3, kCategories[random() % 4]));
            EXPECT_TRUE(db::UpdateRecord(h));
            what = "a line's category changed";
        } else {
            switch (random() % 4) {
            case 0:
                EXPECT_TRUE(db::SetRecordAttributes(h, db::RecordAttributes(h) ^ db::AttrDeleted));
                what = "a deleted mark set or cleared";
                break;
            case 1:
                EXPECT_TRUE(db::DeleteRecord(h));
                what = "an action deleted";
                break;
            case 2: {
                const qint32 id = nextId_++;
                EXPECT_TRUE(db::AddNew(h));
                EXPECT_TRUE(db::SetField(h, 0, id));
                EXPECT_TRUE(db::SetField(h, 1, 40000.0 + double(random() % 60)));
                EXPECT_TRUE(db::UpdateRecord(h));
                db::CloseDatabase(h);
                const db::Handle lines = db::OpenDatabase(TablePath(QStringLiteral("ActionCategories")),
                                                          db::ModeReadWrite);
                EXPECT_TRUE(db::AddNew(lines));
                EXPECT_TRUE(db::SetField(lines, 0, id));
                EXPECT_TRUE(db::SetField(lines, 3, kCategories[random() % 4]));
                EXPECT_TRUE(db::UpdateRecord(lines));
                db::CloseDatabase(lines);
                return "an action added with its line";
            }
            default:
                EXPECT_TRUE(db::EditRecord(h));
                EXPECT_TRUE(db::SetField(h, 1, 40000.0 + double(random() % 60)));
                EXPECT_TRUE(db::UpdateRecord(h));
                what = "an action's time changed";
                break;
            }
        }
        db::CloseDatabase(h);
        return what;
    }

    // The actions not marked deleted: what a count walks.
    static qint64 LiveActions()
    {
        const db::Handle h = db::OpenDatabase(TablePath(QStringLiteral("Actions")), db::ModeRead);
        qint64 live = 0;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            live += (db::RecordAttributes(h) & db::AttrDeleted) == 0 ? 1 : 0;
        }
        db::CloseDatabase(h);
        return live;
    }

    // Random changes, after each the last page against paging forward, and
    // asked again. forget: the memory let go before each jump, as at a new
    // start: the second jump takes the count filed by the first.
    void RunChanges(bool forget)
    {
        std::mt19937 random(1215);
        struct Case {
            qint32 category;
            qint32 vendor;
            bool newestFirst;
            int perPage;
        };
        const Case cases[] = {{0, 0, false, 7}, {10, 0, false, 6}, {11, 0, true, 5}, {20, 0, false, 9},
                              {0, 0, true, 8},  {10, 2, false, 4}, {20, 1, true, 3}};
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("category %1, vendor %2, %3, %4 rows")
                             .arg(c.category).arg(c.vendor)
                             .arg(c.newestFirst ? QStringLiteral("newest first") : QStringLiteral("oldest first"))
                             .arg(c.perPage).toStdString());
            MakeActions(random, 120);
            Show(ScreenType::Actions, c.perPage);
            Settings().ActionsMonthMode = c.newestFirst ? 2 : 1;
            ListFilterValues().ActionsTextFilterKind = c.vendor == 0 ? 0 : 5;
            ListFilterValues().ActionsFilterValue = c.vendor;
            ListFilterValues().CategoryFilter = c.category;
            CollectKeys(ActionKey);
            std::string change = "none yet";
            bool counted = false;
            for (int step = 0; step < 12; ++step) {
                SCOPED_TRACE("after " + change);
                const QList<QList<qint32>> pages = PagesForward();
                if (pages.size() < 2) {
                    change = ChangeSomething(random);
                    continue;
                }
                ListsState().RecordsVisited = 0;
                if (forget) {
                    ForgetVisibleCounts();
                }
                EXPECT_EQ(LastPage(), pages.last());
                const qint64 first = ListsState().RecordsVisited;
                ListsState().RecordsVisited = 0;
                if (forget) {
                    ForgetVisibleCounts();
                }
                EXPECT_EQ(LastPage(), pages.last());
                if (c.vendor == 0) {
                    // The count is kept: the second jump only walks back over
                    // the page, never over every action, as a count would.
                    EXPECT_LE(ListsState().RecordsVisited, first);
                    EXPECT_LT(ListsState().RecordsVisited, LiveActions());
                    // After a change to one record the kept count follows it
                    // without a walk too.
                    if (counted && !forget) {
                        EXPECT_LT(first, LiveActions());
                    }
                    counted = true;
                }
                change = ChangeSomething(random);
            }
        }
    }

    qint32 nextId_ = 1;
};

TEST_F(LastPageTest, FollowsEveryChangeAndAskedAgainReadsOnlyThePage)
{
    RunChanges(false);
}

// The count filed on disk: never taken once a table changed, and taken
// without a walk while none did.
TEST_F(LastPageTest, AFiledCountIsTakenOnlyWhileItsTablesAreAsTheyWere)
{
    RunChanges(true);
}

// A count kept for one filter is not the count of another.
TEST_F(LastPageTest, AnotherCategoryFilterIsCountedAgain)
{
    QList<Row> rows;
    QList<Row> lines;
    // Actions 1 to 13 in category 20, 14 to 16 in 12 (under 10).
    for (qint32 id = 1; id <= 16; ++id) {
        rows << Action({id, 40000.0 + id});
        lines << Line(id, id <= 13 ? 20 : 12);
    }
    MakeTable(QStringLiteral("Actions"), ActionsSchema, rows, QStringLiteral("1"));
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, lines, QStringLiteral("0,1"));
    Show(ScreenType::Actions, 5);
    CollectKeys(ActionKey);
    const struct {
        qint32 category;
        QList<qint32> last;
    } cases[] = {{20, {11, 12, 13}}, {10, {14, 15, 16}}, {0, {16}}, {11, {14, 15, 16}}, {20, {11, 12, 13}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        ListFilterValues().CategoryFilter = c.category;
        Page(ListStartMode::FromTop);
        EXPECT_EQ(LastPage(), c.last);
    }
}

// Identifiers too far apart for one bit each are kept as a list: the same
// last page, also after lines move out of the filter and into it.
TEST_F(LastPageTest, FarApartIdentifiersGiveTheSameLastPage)
{
    QList<Row> rows;
    QList<Row> lines;
    for (qint32 n = 1; n <= 16; ++n) {
        rows << Action({n * 100000000, 40000.0 + n});
        lines << Line(n * 100000000, n % 3 == 0 ? 20 : 12);
    }
    MakeTable(QStringLiteral("Actions"), ActionsSchema, rows, QStringLiteral("1"));
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, lines, QStringLiteral("0,1"));
    Show(ScreenType::Actions, 4);
    CollectKeys(ActionKey);
    ListFilterValues().CategoryFilter = 10;
    // Action 1 leaves the filter, then action 3 joins it.
    const std::pair<int, qint32> moves[] = {{0, 20}, {2, 12}};
    for (int step = 0; step <= 2; ++step) {
        SCOPED_TRACE(step);
        const QList<QList<qint32>> pages = PagesForward();
        ASSERT_GE(pages.size(), 2);
        EXPECT_EQ(LastPage(), pages.last());
        if (step == 2) {
            break;
        }
        const db::Handle h = db::OpenDatabase(TablePath(QStringLiteral("ActionCategories")), db::ModeReadWrite);
        ASSERT_GT(h, 0);
        ASSERT_TRUE(db::GoToRecordIndex(h, moves[step].first));
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(db::SetField(h, 3, moves[step].second));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }
}

}  // namespace
