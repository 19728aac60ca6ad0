// The columns under a point, the column list's tests, the shared look-ups,
// and the merge of the Payments screen's two cursors.
#include "lists_test_support.h"

#include "lists/draw_support.h"
#include "lists/list_filters.h"
#include "lists/list_lookups.h"

#include "foundation/ui_state.h"
#include "shell/list_drawing.h"
#include "money/account_tables.h"

using namespace lists_test;

namespace {

using ListSupportTest = ListsTest;

// The result is the index of the first column start greater than x, or ColumnCount when none is.
// With starts 0, 100 and 200, x = 99 gives 1, x = 100 already gives 2, and x = 250 lies beyond the
// last start and gives 3.
TEST_F(ListSupportTest, ColumnAtXGivesTheFirstColumnStartingAfterThePointBothWays)
{
    ListDrawingState& st = ListDrawing();
    // Only the first ColumnCount entries are columns; the zeros after them are unused slots.
    st.ColumnX = {0, 100, 200, 0, 0, 0, 0, 0};
    st.ColumnCount = 3;
    Shell().ListWidth = 300;
    struct Case {
        int rightToLeft;
        int x;
        int column;
    };
    // In the mirrored cases the distance from the right edge decides: x = 201 is 300 - 201 = 99
    // and gives column 1, while x = 50 is 250 and gives column 3.
    const Case cases[] = {
        {0, 50, 1},   {0, 99, 1},  {0, 100, 2}, {0, 150, 2}, {0, 250, 3}, {0, 0, 1},
        // Mirrored: column c starts at ListWidth - ColumnX[c] from the right.
        {1, 250, 1}, {1, 201, 1}, {1, 150, 2}, {1, 50, 3},   {1, 300, 1},
    };
    for (const Case& c : cases) {
        // Joins both inputs in one number for the failure message: 1201 is the mirrored layout at
        // x = 201.
        SCOPED_TRACE(c.rightToLeft * 1000 + c.x);
        FoundationUi().RightToLeftLayout = quint8(c.rightToLeft);
        EXPECT_EQ(ColumnAtX(c.x), c.column);
    }
}

TEST_F(ListSupportTest, ColumnListReadsEachIdAsANumber)
{
    struct Case {
        QString list;
        bool persons;
        bool personalFields;
    };
    // The second list holds the digits 3002 inside 30020, which a plain text search would wrongly
    // accept. For personal fields, 12 counts, while 0, -1, 100, 3001, 3002 and 9999 do not.
    const Case cases[] = {
        {QStringLiteral("3001|-1|3002"), true, false},
        {QStringLiteral("3001|x|30020"), false, true},
        {QStringLiteral("12|-1"), false, true},
        {QStringLiteral("100|9999|0"), false, false},
        {QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        Shell().CurrentColumnList = c.list;
        EXPECT_EQ(ColumnListContains(3002), c.persons);
        EXPECT_EQ(ColumnListNeedsPersonalFields(), c.personalFields);
    }
}

TEST_F(ListSupportTest, LookupsByItemDataAndText)
{
    platform::ListControl list;
    EXPECT_TRUE(GetListItemTextById(list, 5).isEmpty());
    list.addItem(QStringLiteral("Cash"), 5);
    list.addItem(QStringLiteral("Bank"), 7);
    // The same text under a second ID: a search by text must return the first position, 0, while a
    // search by ID tells the two apart.
    list.addItem(QStringLiteral("Cash"), 9);
    EXPECT_EQ(GetListItemTextById(list, 7), QStringLiteral("Bank"));
    EXPECT_TRUE(GetListItemTextById(list, 8).isEmpty());
    // A control number of -1 stands for no list and gives an empty text, just as an unknown ID
    // does.
    EXPECT_TRUE(GetListItemTextById(-1, 7).isEmpty());
    EXPECT_EQ(FindListBoxText(list, QStringLiteral("Cash")), 0);
    // The text comparison is case sensitive.
    EXPECT_EQ(FindListBoxText(list, QStringLiteral("cash")), -1);
    // The negative codes -3 to -1 name fixed groups and need no list, so they work without a main
    // window.
    EXPECT_EQ(AccountGroupText(0, -3), QStringLiteral("cash"));
    EXPECT_EQ(AccountGroupText(0, -2), QStringLiteral("bank"));
    EXPECT_EQ(AccountGroupText(0, -1), QStringLiteral("credit"));
    // Without a main window there is no list to look an account up in.
    EXPECT_TRUE(AccountGroupText(0, 0).isEmpty());
    Settings().ActionsFields = QStringLiteral("1|2");
    EXPECT_EQ(GetDetailFieldList(ScreenType::Actions), QStringLiteral("1|2"));
    EXPECT_TRUE(GetDetailFieldList(ScreenType::Payments).isEmpty());
    // The sign does not matter: a negative amount counts as non-zero too.
    EXPECT_TRUE(IsNonZero(-0.5));
    EXPECT_FALSE(IsNonZero(0));
    LayoutMetrics().RowMetrics = {16, 27, 24, 4};
    LayoutMetrics().DetailLineHeight = 24;
    FoundationUi().EditRowHeight = 27;
    // 54 + 27 + 24 + 5 = 110: two edit rows down, the fixed part above them, and the offset of 5
    // passed in.
    EXPECT_EQ(DetailLineY(2, 5), 2 * 27 + 27 + 24 + 5);
    Shell().ScreenSize = QSize(300, 343);
    // A limit of -1 falls back to the screen width of 300, while a limit of 250 is used as it is.
    EXPECT_EQ(LimitDetailWidth(190, -1), 300);
    EXPECT_EQ(LimitDetailWidth(190, 250), 250);
}

TEST_F(ListSupportTest, OtherScreensFilterByTheirOwnChoice)
{
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        quint8 cursor;
        // Fills the shared buffers and filter settings that RecordPassesFilter reads; it takes no
        // record as an argument.
        std::function<void()> set;
        bool passes;
    };
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    // The status of a payment or balance is in the upper four bits of its info byte: 160 and 161
    // are both 10 * 16 plus flags and so free, 4 is status 0, and 18 is status 1 with flag bits 2.
    // On Payments, cursor 0 tests the payment buffer and cursor 1 the balance buffer. For
    // categories, sub type 2 is the report, which drops a zero total unless its computation had
    // problems.
    const Case cases[] = {
        {"favourites of the shown kind", ScreenType::MyFavorites, 0, 0,
         [&] { b.Currency.CurrencyType = 3; ListPage().MyFavoritesSubScreen = 3; }, true},
        {"favourites of another kind", ScreenType::MyFavorites, 0, 0,
         [&] { b.Currency.CurrencyType = 2; ListPage().MyFavoritesSubScreen = 3; }, false},
        {"free payment", ScreenType::Payments, 0, 0, [&] { b.Payment.PaymentInfo = 160; }, false},
        {"status 10 with flags is free too", ScreenType::Payments, 0, 0, [&] { b.Payment.PaymentInfo = 161; }, false},
        {"confirmed payment", ScreenType::Payments, 0, 0, [&] { b.Payment.PaymentInfo = 4; }, true},
        {"free balance", ScreenType::Payments, 0, 1, [&] { b.Balance.BalanceInfo = 160; }, false},
        {"balance of status 1", ScreenType::Payments, 0, 1, [&] { b.Balance.BalanceInfo = 18; }, true},
        {"sync row of the kind", ScreenType::InternetSync, 0, 0,
         [&] { ListFilterValues().SyncListFilter = 2; b.Sync.SyncType = 102; }, true},
        {"sync row of another kind", ScreenType::InternetSync, 0, 0,
         [&] { ListFilterValues().SyncListFilter = 2; b.Sync.SyncType = 9; }, false},
        {"every sync row", ScreenType::InternetSync, 0, 0,
         [&] { ListFilterValues().SyncListFilter = 0; b.Sync.SyncType = 9; }, true},
        {"report leaves out a category without a total", ScreenType::Categories, 2, 0,
         [&] { DataStore().CategoryBuffer.TotalAmount = 0; DataStore().CategoryBuffer.TotalAmountCalcProblems = false; },
         false},
        {"report keeps a total that could not be computed", ScreenType::Categories, 2, 0,
         [&] { DataStore().CategoryBuffer.TotalAmount = 0; DataStore().CategoryBuffer.TotalAmountCalcProblems = true; },
         true},
        {"the category list keeps it", ScreenType::Categories, 1, 0,
         [&] { DataStore().CategoryBuffer.TotalAmount = 0; DataStore().CategoryBuffer.TotalAmountCalcProblems = false; },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        // The buffers keep their values from case to case, so each case sets every value its
        // result depends on.
        c.set();
        EXPECT_EQ(RecordPassesFilter(c.cursor, true), c.passes);
    }
}

TEST_F(ListSupportTest, RecordTestsOfTheEmptyScreenHints)
{
    struct Case {
        const char* name;
        QList<Row> vendors;
        qint32 recordOf;  // the row whose record ID HasOtherRecord is given
        bool records;
        bool topLevel;
        bool other;
    };
    // Field 0 is the vendor's ID and field 2 its father, where 0 means a root. A single child
    // vendor therefore counts as a record but not as a top-level vendor.
    const Case cases[] = {
        {"empty", {}, -1, false, false, false},
        {"one child vendor", {{{{0, 5}, {2, 9}}}}, 0, true, false, false},
        {"one root, asked about another record", {{{{0, 5}, {2, 0}}}}, -1, true, true, true},
        {"two records", {{{{0, 5}, {2, 0}}}, {{{0, 6}, {2, 5}}}}, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sorted by father first, so roots, with father 0, come before all children. In the last
        // case the current record is the root 5, and vendor 6 is the other one.
        MakeTable(QStringLiteral("UserVendors"), UserVendorsSchema, c.vendors, QStringLiteral("2,1"));
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(QStringLiteral("UserVendors"), h, OpenModeRead, 0));
        db::MoveFirst(h);
        // 123456 plays a record ID the table does not hold, so a single record already counts as
        // another. It also spares the empty table a question about its current record.
        const qint32 recordId = c.recordOf >= 0 ? db::CurrentRecordID(h) : 123456;
        EXPECT_EQ(HasRecords(h), c.records);
        EXPECT_EQ(HasTopLevelVendor(h), c.topLevel);
        EXPECT_EQ(HasOtherRecord(h, recordId), c.other);
        db::CloseDatabase(h);
    }
}

TEST_F(ListSupportTest, EachScreenWalksItsOwnTableInItsOrderThroughItsFilter)
{
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    struct Case {
        const char* name;
        qint32 screen;
        QString table;
        QString schema;
        QString sortKeys;
        QList<Row> rows;
        std::function<void()> choose;
        // Reads the ID from the buffer that this screen's walk fills, as each screen has a record
        // type of its own.
        std::function<qint32()> key;
        QList<qint32> shown;
    };
    // In the accounts case type 1 (ID 2) comes first, then Bank A (3) before Bank B (1) within
    // type 2. In the vendors case Amy (2) is closed and hides Cy (5), while Zed (1) is open and is
    // followed at once by its children Al (4) and Bob (3), giving 2, 1, 4, 3.
    const Case cases[] = {
        // By type, then name; the deleted one never shows.
        {"accounts", ScreenType::Accounts, QStringLiteral("Accounts"), AccountsSchema, AccountsSortKeys,
         {{{{0, 1}, {1, 2}, {10, QStringLiteral("Bank B")}}},
          {{{0, 2}, {1, 1}, {10, QStringLiteral("Card")}}},
          {{{0, 3}, {1, 2}, {10, QStringLiteral("Bank A")}}},
          {{{0, 4}, {1, 3}, {10, QStringLiteral("Cash")}}, true}},
         [] {}, [&b] { return b.Account.AccountID; }, {2, 3, 1}},
        {"balances", ScreenType::Balances, QStringLiteral("Accounts"), AccountsSchema, AccountsSortKeys,
         {{{{0, 1}, {1, 2}, {10, QStringLiteral("Bank")}}}, {{{0, 2}, {1, 1}, {10, QStringLiteral("Card")}}}},
         [] {}, [&b] { return b.Account.AccountID; }, {2, 1}},
        // Only the items of the chosen kind.
        {"favourites", ScreenType::MyFavorites, QStringLiteral("Currencies"), CurrenciesSchema, CurrenciesSortKeys,
         {{{{0, 1001}, {1, 3}, {3, QStringLiteral("b")}}},
          {{{0, 1002}, {1, 2}, {3, QStringLiteral("a")}}},
          {{{0, 1003}, {1, 3}, {3, QStringLiteral("a")}}}},
         [] { ListPage().MyFavoritesSubScreen = 3; }, [&b] { return b.Currency.CurrencyID; }, {1003, 1001}},
        // A tree by father, then name: the closed node hides its child.
        {"vendors", ScreenType::Vendors, QStringLiteral("UserVendors"), UserVendorsSchema, UserVendorsSortKeys,
         {{{{0, 1}, {1, QStringLiteral("Zed")}, {2, 0}, {3, true}}},
          {{{0, 2}, {1, QStringLiteral("Amy")}, {2, 0}, {3, false}}},
          {{{0, 3}, {1, QStringLiteral("Bob")}, {2, 1}}},
          {{{0, 4}, {1, QStringLiteral("Al")}, {2, 1}}},
          {{{0, 5}, {1, QStringLiteral("Cy")}, {2, 2}}}},
         [] {}, [&b] { return b.Vendor.VendorID; }, {2, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTable(c.table, c.schema, c.rows, c.sortKeys);
        Show(c.screen, 10);
        c.choose();
        keys_.clear();
        // The row and cursor arguments are ignored: the record must already be in the shared
        // buffer when the row is drawn, and the key is taken from there.
        const auto collect = [this, &c](int, quint8) { keys_ << c.key(); };
        // Set again for every case, because the callback refers to that case's own key function.
        ListServices().DrawListRow = collect;
        Page(ListStartMode::FromTop);
        EXPECT_EQ(keys_, c.shown);
    }
}

// Prepares the Payments screen for account 4, whose rows come from two tables walked together:
// cursor 0 for payments and cursor 1 for balances. The category tables exist but stay empty, so
// only what a test writes through Write can appear.
class PaymentsMergeTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
        MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, {}, QStringLiteral("0,1"));
        // Must be the account number whose payments and balances databases the test fills.
        ListPage().PaymentsAccount = 4;
    }

    // Takes over the open handle and closes it after the last record, so the caller must not use
    // it again. It serves payments and balances alike, and returns void because ASSERT_TRUE leaves
    // the function with a bare return.
    template <typename R>
    void Write(db::Handle h, const QList<R>& records)
    {
        for (const R& r : records) {
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, r));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        db::CloseDatabase(h);
    }
};

TEST_F(PaymentsMergeTest, PaymentComesBeforeTheBalanceOfItsDayAndFreeRecordsNeverShow)
{
    PaymentRecord p;
    QList<PaymentRecord> payments;
    // Two payments share day 5, but the second has info 160, status 10, and is free, so only one
    // P:5 may appear.
    for (const auto& [day, info] : {std::pair{2.0, 0}, {5.0, 0}, {5.0, 160}, {7.0, 0}}) {
        p.PaymentTime = 46023 + day;  // January 2026
        p.PaymentInfo = quint8(info);
        p.PaymentAmount = day;
        payments << p;
    }
    Write(OpenPaymentsDatabase(4, OpenModeReadWrite), payments);
    QList<BalanceRecord> balances;
    // The stored balance of day 5 must take the place of a computed one, and the free balance of
    // day 6 must not show. Day 1 has a balance but no payment and still gets its row.
    for (const auto& [day, info] : {std::pair{1.0, 0}, {5.0, 0}, {6.0, 160}}) {
        BalanceRecord b;
        b.Date = 46023 + day;
        b.BalanceInfo = quint8(info);
        balances << b;
    }
    Write(OpenBalancesDatabase(4, OpenModeReadWrite), balances);
    Show(ScreenType::Payments, 20);
    QStringList rows;
    // The cursor tells which buffer holds the current row; the other buffer may still hold an
    // earlier record. Subtracting 46023 turns the date back into the small day number used above.
    const auto collect = [&rows](int, quint8 cursor) {
        const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
        const double date = cursor == 0 ? b.Payment.PaymentTime : b.Balance.Date;
        rows << QStringLiteral("%1:%2").arg(cursor == 0 ? QLatin1Char('P') : QLatin1Char('B')).arg(date - 46023);
    };
    // The export mode used below hands its rows to WriteExportRow, so the collector is installed
    // there and not in DrawListRow.
    ListServices().WriteExportRow = collect;
    RefreshList(ListStartMode::FromTop, DrawListMode::ExportRow);
    // A computed balance row (cursor 1) follows a day's last payment unless
    // a stored balance of that day does.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("B:1"), QStringLiteral("P:2"), QStringLiteral("B:2"),
                                 QStringLiteral("P:5"), QStringLiteral("B:5"), QStringLiteral("P:7"),
                                 QStringLiteral("B:7")}));
    EXPECT_TRUE(ListsState().ListAtEnd);
    EXPECT_EQ(ListsState().ShownMonth, 1);
    EXPECT_EQ(ListsState().ShownYear, 2026);
    // Going back the balance of a day comes first.
    bool empty = true;
    // The flag starts as true, so the false expected after the call proves that the function set
    // it on finding payments.
    FindLastPaymentsMonth(empty);
    EXPECT_FALSE(empty);
    EXPECT_EQ(ListsState().PageOfMonth, 9999);
}

}  // namespace
