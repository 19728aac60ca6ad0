// The draw loop on a flat list: its order, the page marks, the export walk,
// anchors that move or vanish, and the rows per page.
#include "lists_test_support.h"

#include "lists/draw_support.h"

#include "foundation/text_measure.h"
#include "language/language_tables.h"

using namespace lists_test;

namespace {

// Builds a Persons table whose IDs and names sort alike, so the IDs a page draws can be compared
// with plain number ranges. The tests page through it by top, next, previous or stored anchors,
// then read the shared list state, the toolbar string and the recorded drawing calls. Pages hold
// five rows unless a test sets another size, and a deleted person leaves a gap in the IDs but no
// empty row.
class FlatListTest : public ListsTest {
protected:
    // Persons 1..n named so that the name order is the ID order; the IDs in
    // deletedIds carry the deleted mark.
    void MakePersons(int n, const QList<qint32>& deletedIds = {})
    {
        QList<Row> rows;
        // Added in reverse so the table's own order is not already the list's.
        for (int id = n; id >= 1; --id) {
            // The padding to five digits keeps name order equal to ID order: P00010 sorts after
            // P00009, while an unpadded P10 would sort before P2.
            rows << Person(id, QStringLiteral("P%1").arg(id, 5, 10, QLatin1Char('0')), deletedIds.contains(id));
        }
        MakeTable(QStringLiteral("Persons"), PersonsSchema, rows);
        Show(ScreenType::Persons, 5);
        CollectKeys(PersonKey);
    }
};

TEST_F(FlatListTest, PagesInNameOrderWithPageMarksAndButtons)
{
    // Twelve persons less the two deleted leave ten visible, exactly two pages of five, so the end
    // must be noticed on a full page.
    MakePersons(12, {3, 11});
    EXPECT_EQ(Page(ListStartMode::FromTop), (QList<qint32>{1, 2, 4, 5, 6}));
    EXPECT_FALSE(ListsState().ListAtEnd);
    // The last two characters are the buttons for going down the list: 0 while more records
    // follow, 2 once the end is reached.
    EXPECT_EQ(ToolbarStates().mid(6), QStringLiteral("00"));
    EXPECT_EQ(NextPage(), (QList<qint32>{7, 8, 9, 10, 12}));
    // The page ended on the last visible record: the list has ended.
    EXPECT_TRUE(ListsState().ListAtEnd);
    EXPECT_EQ(ToolbarStates(), QStringLiteral("00000022"));
    EXPECT_EQ(ListPage().RowsPainted, 5);
    EXPECT_EQ(PreviousPage(), (QList<qint32>{1, 2, 4, 5, 6}));
    // Exactly a page above: the list from the top, buttons 1 and 2 off.
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("22"));
}

TEST_F(FlatListTest, FirstPageCommandGoesBackToTheTopFromAnyPage)
{
    MakePersons(12);
    Page(ListStartMode::FromTop);
    NextPage();
    NextPage();
    // ShowFirstPage is called directly and its rows are read from keys_, so the IDs of the earlier
    // pages must go first.
    keys_.clear();
    ShowFirstPage();
    EXPECT_EQ(keys_, Range(1, 5));
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("22"));
    EXPECT_EQ(ToolbarStates().mid(6), QStringLiteral("00"));
}

TEST_F(FlatListTest, EmptyTablesAndFiltersThatRejectAllDrawNothing)
{
    struct Case {
        const char* name;
        int persons;
        QList<qint32> deleted;
        bool hints;
        int rowsPainted;
    };
    // With hints on, the header row counts as painted even when no record is, hence 1 in the
    // second case; the other cases paint nothing.
    const Case cases[] = {
        {"empty", 0, {}, false, 0},
        {"empty with the header row", 0, {}, true, 1},
        {"every record deleted", 3, {1, 2, 3}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePersons(c.persons, c.deleted);
        Settings().ShowHints = c.hints;
        // Emptied for each case, so the search below for DrawColumnHeaders sees only the calls of
        // this page.
        RecordedListCalls().clear();
        EXPECT_TRUE(Page(ListStartMode::FromTop).isEmpty());
        EXPECT_EQ(ListPage().RowsPainted, c.rowsPainted);
        EXPECT_TRUE(ListsState().ListAtEnd);
        EXPECT_EQ(ToolbarStates().mid(6), QStringLiteral("22"));
        for (const RecordedListCall& call : RecordedListCalls()) {
            EXPECT_NE(call.what, QStringLiteral("DrawColumnHeaders"));
        }
    }
}

TEST_F(FlatListTest, HeaderRowTakesRowZeroAndIsDrawnOverAPageWithRows)
{
    MakePersons(3);
    Settings().ShowHints = true;
    ResetListSeams();
    Page(ListStartMode::FromTop);
    QStringList calls;
    for (const RecordedListCall& call : RecordedListCalls()) {
        // Other recorded calls are left out, so the comparison fixes only the order of rows and
        // header.
        if (call.what == QStringLiteral("DrawListRow") || call.what == QStringLiteral("DrawColumnHeaders")) {
            calls << call.what + QString::number(call.row);
        }
    }
    // The header belongs to row 0 but is drawn last, after the records in rows 1 to 3; it also
    // makes RowsPainted 4 for three records.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("DrawListRow1"), QStringLiteral("DrawListRow2"),
                                  QStringLiteral("DrawListRow3"), QStringLiteral("DrawColumnHeaders0")}));
    EXPECT_EQ(ListPage().RowsPainted, 4);
}

TEST_F(FlatListTest, ExportWalkGetsEveryVisibleRowOnceInOrder)
{
    MakePersons(23, {1, 7, 8, 23});
    QList<qint32> expected = Range(1, 23);
    for (qint32 gone : {1, 7, 8, 23}) {
        expected.removeAll(gone);
    }
    // Nineteen records stay visible. Sizes 2, 3 and 5 leave a short last page (19 = 3 * 5 + 4), 19
    // ends exactly on the last record, and 52 holds the whole list with room to spare.
    for (int perPage : {2, 3, 5, 19, 52}) {
        SCOPED_TRACE(perPage);
        ListPage().MaxRecInPage = perPage;
        EXPECT_EQ(ExportWalk(), expected);
    }
}

TEST_F(FlatListTest, RedrawFromAnchorsFollowsTheAnchorRecord)
{
    MakePersons(9);
    ASSERT_EQ(Page(ListStartMode::FromTop), Range(1, 5));
    // Leaves record 6 as the anchor that the following steps move or remove.
    ASSERT_EQ(NextPage(), Range(6, 9));

    // A record added before the anchor: the page still starts on it.
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::AddNew(h));
    db::SetField(h, 0, 100);
    // P00000 sorts before every other name and shifts the list by one. A page found by counting
    // five rows from the top would now start at 5, so only following the anchor gives 6.
    db::SetField(h, 4, QStringLiteral("P00000"));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    EXPECT_EQ(Page(ListStartMode::FromAnchors), Range(6, 9));

    // The anchor record deleted by a save elsewhere: the page starts at the
    // next record, without ending the program.
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::GoToRecordID(h, ListsState().PageStartID[0]));
    ASSERT_TRUE(db::DeleteRecord(h));
    db::CloseDatabase(h);
    EXPECT_NO_THROW(EXPECT_EQ(Page(ListStartMode::FromAnchors), Range(7, 9)));
    // The anchor moved there.
    EXPECT_EQ(Page(ListStartMode::FromAnchors), Range(7, 9));

    // The anchor record marked deleted (a handheld's deletion): skipped.
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeReadWrite, 0));
    // The redraw above moved the anchor to person 7, so this is the record marked here, and the
    // page then starts at 8.
    ASSERT_TRUE(db::GoToRecordID(h, ListsState().PageStartID[0]));
    // Unlike DeleteRecord above, this leaves the record in the table, so the anchor can still be
    // found but must not be shown.
    ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
    db::CloseDatabase(h);
    EXPECT_EQ(Page(ListStartMode::FromAnchors), Range(8, 9));
}

TEST_F(FlatListTest, NextPageWhoseFirstRecordWentStartsAtTheRecordAfterIt)
{
    MakePersons(8);
    ASSERT_EQ(Page(ListStartMode::FromTop), Range(1, 5));
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeReadWrite, 0));
    // After the page 1 to 5 this is person 6, the record the next page would have started on.
    ASSERT_TRUE(db::GoToRecordID(h, ListsState().NextPageID[0]));
    ASSERT_TRUE(db::DeleteRecord(h));
    db::CloseDatabase(h);
    EXPECT_NO_THROW(EXPECT_EQ(NextPage(), Range(7, 8)));
}

TEST_F(FlatListTest, RowLimitAboveAPageFillsRowFiftyTwo)
{
    MakePersons(60);
    quint8 start = ListStartMode::FromTop;
    keys_.clear();
    // The limit of 99 exceeds the slots for rows, so drawing must stop at kListRowSlots. With 60
    // persons some remain undrawn, which is why ListAtEnd stays false.
    DrawList(start, DrawListMode::WalkOnly, 99);
    EXPECT_EQ(ListPage().RowsPainted, kListRowSlots);
    EXPECT_EQ(ListsState().RowRecordID[52] != 0, true);
    EXPECT_FALSE(ListsState().ListAtEnd);
}

TEST_F(FlatListTest, PageFromItsAnchorReadsInProportionToThePage)
{
    QList<Row> rows;
    for (int id = 1; id <= 10000; ++id) {
        rows << Person(id, QStringLiteral("P%1").arg(id, 5, 10, QLatin1Char('0')));
    }
    MakeTable(QStringLiteral("Persons"), PersonsSchema, rows);
    Show(ScreenType::Persons, 10);
    CollectKeys(PersonKey);
    Page(ListStartMode::FromTop);
    // From the page 1 to 10, 500 steps lead to 5001 to 5010, so the measured page starts deep in
    // the table, where a walk from the top would read thousands of records.
    for (int i = 0; i < 500; ++i) {
        NextPage();
    }
    // Reset just before the measured call, so the paging above is not counted.
    ListsState().RecordsVisited = 0;
    EXPECT_EQ(NextPage(), Range(5011, 5020));
    // The page's rows and the record where the walk stopped.
    EXPECT_LE(ListsState().RecordsVisited, 11);
    ListsState().RecordsVisited = 0;
    PreviousPage();
    // Going back may read more than going forward: 2 * 11 + 1 = 23 records at most, still
    // independent of the depth in the list.
    EXPECT_LE(ListsState().RecordsVisited, 2 * 11 + 1);
}

TEST_F(FlatListTest, RowsPerPageFollowTheListHeight)
{
    LayoutMetricsState& m = LayoutMetrics();
    m.ListTop = 30;
    m.RowMetrics = {20, 27, 24, 4};
    struct Case {
        int listBottom;
        int rows;
    };
    // (bottom - top - line + 2) / row height, whole rows, at most 52.
    for (const Case& c : {Case{232, 10}, Case{231, 9}, Case{5000, 52}}) {
        SCOPED_TRACE(c.listBottom);
        m.ListBottom = qint16(c.listBottom);
        SetMaxRecInPage();
        EXPECT_EQ(ListPage().MaxRecInPage, c.rows);
    }
    EXPECT_EQ(CalcRowsInHeight(30), 0);
    // (71 - 30 - 4 + 2) / 20 is 1, and a page of a single row ends the program with a message
    // naming the count.
    m.ListBottom = 71;
    EXPECT_THROW(SetMaxRecInPage(), ProgramEnded);
    EXPECT_TRUE(messages_.Texts().join(QString()).contains(QStringLiteral("MaxRec=1")));
}

TEST_F(FlatListTest, MissingRateTextNamesTheCurrencyCutToWidth)
{
    const QString text = GetMissingRateText(0);
    EXPECT_TRUE(text.endsWith(QStringLiteral(". ") + GetResourceText(61, 9)));
    EXPECT_EQ(Spaces(3), QStringLiteral("   "));
    EXPECT_TRUE(Spaces(0).isEmpty());
    EXPECT_TRUE(Spaces(-2).isEmpty());
    // Far wider than 120, so the text has to be cut; the two dots count towards the width limit. A
    // text that fits, such as USD below, gets no dots.
    const QString longName(300, QLatin1Char('W'));
    const QString cut = ShortenWithDots(longName, 120);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..")));
    EXPECT_LE(GetTextWidth(cut), 120);
    EXPECT_EQ(ShortenWithDots(QStringLiteral("USD"), 120), QStringLiteral("USD"));
}

}  // namespace
