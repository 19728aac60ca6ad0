// The Categories and Vendors trees walked as the lists show them, opened and
// closed, paged, and on data that loops or lost a father.
#include "lists_test_support.h"

#include "lists/tree_walk.h"

#include "datastore/table_modules.h"

using namespace lists_test;

namespace {

class TreeWalkTest : public ListsTest {
protected:
    void MakeCategories(const QList<Row>& rows, int perPage = 20)
    {
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
        MakeTable(QStringLiteral("Categories"), CategoriesSchema, rows, QStringLiteral("3,1"));
        Show(ScreenType::Categories, perPage, 1);
        CollectKeys(CategoryKey);
    }

    // The tree of most tests (order gives the place among siblings):
    //   1 (open): 11 (open): 111, 112; 12 (closed): 121
    //   2 (closed): 21
    //   3 (open): 31 (open): 311 (open): 3111
    QList<Row> Sample(bool rootsOpen = true)
    {
        return {Category(1, 0, rootsOpen, 1),   Category(2, 0, false, 2),    Category(3, 0, rootsOpen, 3),
                Category(11, 1, true, 1),       Category(12, 1, false, 2),   Category(111, 11, false, 1),
                Category(112, 11, false, 2),    Category(121, 12, false, 1), Category(21, 2, false, 1),
                Category(31, 3, true, 1),       Category(311, 31, true, 1),  Category(3111, 311, false, 1)};
    }

    // The levels of the rows of the last page, by the painter's view of them.
    void CollectLevels()
    {
        const auto collect = [this](int, quint8) {
            keys_ << CategoryKey();
            levels_ << ListsState().TreeLevel;
        };
        ListServices().DrawListRow = collect;
        ListServices().WriteExportRow = collect;
    }

    QList<int> levels_;
};

TEST_F(TreeWalkTest, WalksOpenNodesInPreOrderAndEveryNodeWhenExporting)
{
    MakeCategories(Sample());
    CollectLevels();
    EXPECT_EQ(Page(ListStartMode::FromTop), (QList<qint32>{1, 11, 111, 112, 12, 2, 3, 31, 311, 3111}));
    EXPECT_EQ(levels_, (QList<int>{0, 1, 2, 2, 1, 0, 0, 1, 2, 3}));
    // The deep branch's last child is the table's end: level 0 again.
    EXPECT_TRUE(ListsState().ListAtEnd);
    EXPECT_EQ(ListsState().TreeLevel, 0);
    EXPECT_EQ(ExportWalk(), (QList<qint32>{1, 11, 111, 112, 12, 121, 2, 21, 3, 31, 311, 3111}));
}

TEST_F(TreeWalkTest, DeepClimbGoesOnWithTheNextRoot)
{
    MakeCategories({Category(1, 0, true, 1), Category(2, 0, false, 2), Category(11, 1, true, 1),
                    Category(111, 11, true, 1), Category(1111, 111, false, 1)});
    CollectLevels();
    EXPECT_EQ(Page(ListStartMode::FromTop), (QList<qint32>{1, 11, 111, 1111, 2}));
    EXPECT_EQ(levels_, (QList<int>{0, 1, 2, 3, 0}));
}

TEST_F(TreeWalkTest, OpenNodeWithoutChildrenActsAsClosedAndHiddenRecordsAreWalkedThrough)
{
    // 12 is open without children; 11 is deleted but its children still hang
    // under it in the table.
    MakeCategories({Category(1, 0, true, 1), Category(2, 0, false, 2), Category(11, 1, true, 1, true),
                    Category(12, 1, true, 2), Category(111, 11, false, 1)});
    EXPECT_EQ(Page(ListStartMode::FromTop), (QList<qint32>{1, 111, 12, 2}));
}

TEST_F(TreeWalkTest, LoopingAndOrphanedDataNeitherHangNorEnd)
{
    struct Case {
        const char* name;
        QList<Row> rows;
        QList<qint32> shown;
    };
    const Case cases[] = {
        // 5 and 6 are each other's father: no root reaches them.
        {"loop without a root", {Category(1, 0, true, 1), Category(5, 6, true), Category(6, 5, true)}, {1}},
        // 7's father does not exist.
        {"lost father", {Category(1, 0, false, 1), Category(7, 99, true), Category(8, 7)}, {1}},
        // Two records with ID 1: the child names its own ID as father.
        {"node its own child", {Category(1, 0, true, 1), Category(1, 1, true, 1), Category(2, 0, false, 2)}, {1, 2}},
        // Repeated IDs that make a ring below a root: 1 -> 2 -> (another) 1.
        {"ring through a repeated ID", {Category(1, 0, true, 1), Category(2, 1, true, 1), Category(1, 2, true, 1)},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCategories(c.rows, 52);
        QList<qint32> shown;
        EXPECT_NO_THROW(shown = ExportWalk());
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(ListsState().ListAtEnd);
        EXPECT_NO_THROW(Page(ListStartMode::FromTop));
        EXPECT_NO_THROW(GetTreeLevel(ListsState().RowRecordID[0]));
    }
}

TEST_F(TreeWalkTest, LevelsCountAncestorsAndStayInBounds)
{
    QList<Row> rows{Category(1, 0, true, 1)};
    // A chain 300 deep under root 1.
    for (qint32 id = 2; id <= 301; ++id) {
        rows << Category(id, id - 1, true, 1);
    }
    MakeCategories(rows, 52);
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Categories"), h, OpenModeRead, 0));
    std::map<qint32, qint32> recordOf;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        recordOf[db::GetField(h, 0).toInt()] = db::CurrentRecordID(h);
    }
    db::CloseDatabase(h);
    EXPECT_EQ(GetTreeLevel(recordOf[1]), 0);
    EXPECT_EQ(GetTreeLevel(recordOf[2]), 1);
    EXPECT_EQ(GetTreeLevel(recordOf[101]), 100);
    EXPECT_EQ(GetTreeLevel(recordOf[301]), 255);
    EXPECT_EQ(GetTreeLevel(999999), 0);
    CollectLevels();
    EXPECT_EQ(ExportWalk().size(), 301);
    EXPECT_EQ(levels_.last(), 255);
}

TEST_F(TreeWalkTest, ToggleOnTheSecondPageKeepsItsFirstRow)
{
    MakeCategories(Sample(), 4);
    ASSERT_EQ(Page(ListStartMode::FromTop), (QList<qint32>{1, 11, 111, 112}));
    ASSERT_EQ(NextPage(), (QList<qint32>{12, 2, 3, 31}));
    // Row 1 of the page shows 2 (closed): open it.
    keys_.clear();
    CategorySelectedClick(1);
    EXPECT_EQ(keys_, (QList<qint32>{12, 2, 21, 3}));
    // And close it again; the flag is in the table.
    keys_.clear();
    CategorySelectedClick(1);
    EXPECT_EQ(keys_, (QList<qint32>{12, 2, 3, 31}));
    // Rows outside the page's arrays change nothing; nor does a row whose
    // record went meanwhile (no redraw, no end of the program).
    keys_.clear();
    CategorySelectedClick(-1);
    CategorySelectedClick(52);
    ListsState().RowRecordID[2] = 999999;
    EXPECT_NO_THROW(CategorySelectedClick(2));
    EXPECT_TRUE(keys_.isEmpty());
    EXPECT_EQ(DataStore().CategoriesHandle, 0);
}

TEST_F(TreeWalkTest, PreviousPageCountsVisibleRowsBackInTreeOrder)
{
    MakeCategories(Sample(), 3);
    const QList<QList<qint32>> pages = PagesForward();
    ASSERT_EQ(pages, (QList<QList<qint32>>{{1, 11, 111}, {112, 12, 2}, {3, 31, 311}, {3111}}));
    EXPECT_EQ(PreviousPage(), pages[2]);
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("00"));
    EXPECT_EQ(PreviousPage(), pages[1]);
    EXPECT_EQ(PreviousPage(), pages[0]);
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("22"));
    // An anchor on the first record: nothing above, the list from the top.
    EXPECT_EQ(PreviousPage(), pages[0]);
    EXPECT_EQ(LastPage(), pages[3]);
}

}  // namespace
