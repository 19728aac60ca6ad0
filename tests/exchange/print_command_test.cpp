// The File menu's Print on the running program: each screen's report read
// back from the recording printer (rows, offsets, titles, the page protocol
// over several pages, trees, right to left), the command's checks, cancel
// and the screens without a report, and the whole road to a PDF file
// through the menu bar (pdftotext, pdftoppm).
#include "printing_fixture.h"

#include "exchange/list_reports.h"
#include "exchange/print_command.h"

#include "datastore/sync_schedule.h"
#include "export/print_frame.h"
#include "foundation/color_values.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/text_direction.h"
#include "lists/list_texts.h"
#include "lookups/personal_fields.h"
#include "shell/option_rows.h"
#include "shell/settings_screens.h"
#include "shell/window_frame.h"
#include "platform/print/recording_printer.h"

#include <QRegularExpression>

#include <map>

namespace {

using namespace exchange_test;
using platform::RecordingPrinter;

// A pair of texts printed on one line: the first column's offset from the
// left margin and both texts.
struct Row {
    // Pages count from 1 in the recorded operations. 0 never comes from a print, so the options
    // test uses it to take the page out of the comparison.
    int page = 0;
    qint32 offset = 0;
    QString first;
    QString second;
    // Equality takes in the page and the offset as well as both texts, so a row with the right
    // words on the wrong page or at the wrong tree level fails.
    bool operator==(const Row&) const = default;
};

// Lets a failed comparison show the row in words, for example p1 @120 "Books" | "Books note",
// where gtest would otherwise dump the object's bytes.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "p" << r.page << " @" << r.offset << " \"" << r.first.toStdString() << "\" | \""
               << r.second.toStdString() << "\"";
}

// Prints a screen or a single report on the recording printer and turns the flat list of recorded
// operations back into table rows. The tests then compare these rows with what the tables hold.
// UsePrinter starts a new recording, so a test that prints several times calls it before each
// print it wants to read by itself.
class PrintCommandTest : public RecordingPrintTest {
protected:
    // A report routine alone on a fresh page set-up.
    void PrintReport(void (*report)())
    {
        SetupPrinterPage();
        report();
    }

    // The table's lines in print order: the texts of one line (one page and
    // y) at the first column's offsets (20 plus the tree's indent) and at
    // the second column's. An empty text prints nothing: its place stays
    // empty here.
    std::vector<Row> Rows(qint32 secondColumn = 2000) const
    {
        // The map holds an index into the vector and not a pointer, because push_back may move the
        // rows. The vector keeps the order of printing; the map's own order by page and height is
        // not used for the result.
        std::vector<Row> rows;
        std::map<std::pair<int, double>, std::size_t> lineAt;
        for (const PrinterOperation& op : Ops()) {
            const qint32 offset = qint32(op.place.left() - Left());
            // Accepts 20, 120, 220 and so on up to the second column: 20 is the top level and each
            // 100 more is one level deeper. A text at 50 gives a remainder of 30 and is not a
            // name. A report with its second column elsewhere must pass that offset, or its values
            // are dropped.
            const bool first = offset >= 20 && offset < secondColumn && (offset - 20) % 100 == 0;
            // Underlined texts are the report titles, which would otherwise count as a row if they
            // stood at one of the offsets. Lines, pictures and texts at other offsets are passed
            // over too.
            if (op.kind != Kind::Text || op.underline || (!first && offset != secondColumn)) {
                continue;
            }
            // The height is compared exactly, so the two texts of a line must be printed at the
            // very same y. The slightest difference would give two half-empty rows.
            const auto key = std::make_pair(op.page, op.place.top());
            auto found = lineAt.find(key);
            if (found == lineAt.end()) {
                found = lineAt.emplace(key, rows.size()).first;
                // The line starts as an empty row at offset 20, so a record whose name is empty
                // still yields a row once its second text is found. A record with both texts empty
                // leaves no row at all.
                rows.push_back({op.page, 20, QString(), QString()});
            }
            Row& row = rows[found->second];
            if (first) {
                row.offset = offset;
                row.first = op.text;
            } else {
                row.second = op.text;
            }
        }
        return rows;
    }

    // The rows less the column titles.
    std::vector<Row> DataRows(const QString& firstTitle, qint32 secondColumn = 2000) const
    {
        // Titles are recognised by their text, since they may come back on later pages. A record
        // whose first text equals the title would be dropped as well, so the test data must not
        // contain one.
        std::vector<Row> rows;
        for (const Row& r : Rows(secondColumn)) {
            if (r.first != firstTitle) {
                rows.push_back(r);
            }
        }
        return rows;
    }

    std::vector<QString> Firsts(const std::vector<Row>& rows) const
    {
        std::vector<QString> texts;
        for (const Row& r : rows) {
            texts.push_back(r.first);
        }
        return texts;
    }

    QStringList TextsOn(int page) const
    {
        // Unlike Rows, this takes the texts at whatever offset and the underlined ones too, so
        // page numbers and report titles are found here.
        QStringList texts;
        for (const PrinterOperation& op : Ops()) {
            if (op.kind == Kind::Text && op.page == page) {
                texts << op.text;
            }
        }
        return texts;
    }
    // The end must be the very last operation: a document that is abandoned, or drawn on after its
    // end, does not count as ended.
    bool Ended() const { return !Ops().empty() && Ops().back().kind == Kind::EndDoc; }

    static void ClearTable(int table)
    {
        // AddToTable serves here for the open handle it passes to the function; nothing is added.
        AddToTable(table, [](db::Handle h) { db::DeleteAllRecords(h); });
    }

    // n more accounts, "Account 101" ... with a description each (no tables
    // of their own: the list reports do not read them).
    static void AddAccounts(int n)
    {
        AddToTable(TableNumber::Accounts, [n](db::Handle h) {
            for (int i = 1; i <= n; ++i) {
                // The ids start at 101, clear of the low account ids the tests write themselves,
                // so the new records do not collide with those.
                AccountRecord a = save_test::TestAccount(100 + i, 2, 0);
                a.Description = QStringLiteral("Savings %1").arg(i);
                // AddNew comes before the fields are filled and UpdateRecord after, the same order
                // in which WriteCategory writes its records.
                db::AddNew(h);
                WriteRecordFrom(h, a);
                db::UpdateRecord(h);
            }
        });
    }

    // The accounts' names and descriptions in stored order.
    static std::vector<std::pair<QString, QString>> StoredAccounts()
    {
        // Expected rows are built from this walk and not from the order of insertion, so a test
        // does not depend on how the table sorts its records.
        std::vector<std::pair<QString, QString>> accounts;
        AddToTable(TableNumber::Accounts, [&accounts](db::Handle h) {
            AccountRecord a;
            // The loop tests for the end before the first read, so an empty table gives an empty
            // list. One record variable is reused, and its texts are copied out before the next
            // read.
            for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
                ReadRecordInto(h, a);
                accounts.emplace_back(a.Name, a.Description);
            }
        });
        return accounts;
    }
};

TEST_F(PrintCommandTest, TheAccountsReportRunsOverPagesByThePrintSettings)
{
    AddAccounts(40);
    const auto stored = StoredAccounts();
    // 40 added accounts and the 3 that the fixture already holds.
    ASSERT_EQ(stored.size(), 43u);
    struct Case {
        // 1 prints the titles on every page, 2 on the first page and 0 nowhere. Both settings get
        // the same value, so one flag per page can describe the report title and the column titles
        // together.
        qint32 titles;  // PrintReportTitle and PrintFieldsTitles alike
        const char* label;
    };
    for (const Case c : {Case{1, "every page"}, Case{2, "first page only"}, Case{0, "never"}}) {
        SCOPED_TRACE(c.label);
        Settings().PrintReportTitle = c.titles;
        Settings().PrintFieldsTitles = c.titles;
        UsePrinter(kShortPage);
        PrintScreen(ScreenType::Accounts);

        // With three pages there is a first, a middle and a last one, so a page that is broken off
        // and begun again is also checked.
        ASSERT_GE(Pages(), 3);
        EXPECT_TRUE(Ended());
        // Every account once, in stored order, name and description side by
        // side at offsets 20 and 2000.
        const std::vector<Row> rows = DataRows(QStringLiteral("Name"));
        // Stops the test before the loop would index past the end of the stored accounts.
        ASSERT_EQ(rows.size(), stored.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].offset, 20);
            EXPECT_EQ(std::make_pair(rows[i].first, rows[i].second), stored[i]);
        }
        for (int page = 1; page <= Pages(); ++page) {
            SCOPED_TRACE(page);
            // For setting 2, page 1 is due and page 2 is not; for setting 1 both are due, and for
            // 0 neither is.
            const bool due = c.titles == 1 || (c.titles == 2 && page == 1);
            EXPECT_EQ(UnderlinedOn(page), due ? QStringList{QStringLiteral("Accounts")} : QStringList());
            const std::vector<Row> all = Rows();
            const auto firstOnPage = std::find_if(all.begin(), all.end(), [page](const Row& r) { return r.page == page; });
            ASSERT_NE(firstOnPage, all.end());
            // Checks both ways: where titles are due, the page's first row must be the title row,
            // and where they are not, it must be something else, so the table goes on with its
            // data.
            EXPECT_EQ(*firstOnPage == (Row{page, 20, QStringLiteral("Name"), QStringLiteral("Description")}), due);
            // The page number is expected with each of the three settings; it does not depend on
            // the titles.
            EXPECT_TRUE(TextsOn(page).contains(QString::number(page)));
        }
        // The column closed at each page break and after the last row: one
        // grey line 20 pixels before the column on every page.
        std::map<int, int> expected;
        // The count per page matters: two pieces of line on one page would give 2, and a page
        // whose column was not closed would have no entry.
        for (int page = 1; page <= Pages(); ++page) {
            expected[page] = 1;
        }
        EXPECT_EQ(ColumnLinesAt(Left() + 1980), expected);
    }
}

TEST_F(PrintCommandTest, TheBalancesReportPrintsEachAccountsBalanceOrAQuestionMark)
{
    // An account kept in another currency whose payments have no rate into
    // it: its balance cannot be computed.
    AccountRecord foreign = save_test::TestAccount(15, 2, 0);
    // The other accounts here keep currency 1, as the check on AccountCurrencyID after the print
    // shows.
    foreign.CurrencyID = 2;
    ASSERT_TRUE(save_test::WriteAccounts({save_test::TestAccount(kCard, 1, kBank), save_test::TestAccount(kBank, 2, 0),
                                          save_test::TestAccount(kCash, 3, 0), foreign}));
    // Both payments fall on 1 December, before the balance date of the 14th, so they count:
    // account 12 stands at -250.50 and account 15 would have a balance if it could be converted.
    Store(Single(kBank, D(2026, 12, 1), -250.5, QStringLiteral("rent")));
    Store(Single(15, D(2026, 12, 1), -40, QStringLiteral("lunch")));
    ListPage().BalanceDate = D(2026, 12, 14);

    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        // Set before the printer and the expected texts are made, so that both are made under the
        // direction being tested.
        FoundationUi().RightToLeftLayout = rightToLeft;
        UsePrinter(kShortPage);
        const QString date = FormatShortDate(D(2026, 12, 14));
        std::map<QString, QString> values = {{QStringLiteral("Account 11"), FormatAmount(0)},
                                             {QStringLiteral("Account 12"), FormatAmount(-250.5)},
                                             {QStringLiteral("Account 14"), FormatAmount(0)},
                                             {QStringLiteral("Account 15"), QStringLiteral("?")}};
        std::vector<Row> expected = {{1, 20, QStringLiteral("Account"), QStringLiteral("Balance")}};
        // The order comes from the table. The lookup uses at(), so an account that was not
        // foreseen throws instead of passing as an empty balance.
        for (const auto& account : StoredAccounts()) {
            expected.push_back({1, 20, PrintableText(account.first), values.at(account.first)});
        }
        // 99 is the currency of no account here, so the value found after the print must have been
        // written by the print itself.
        Money().AccountCurrencyID = 99;
        PrintScreen(ScreenType::Balances);
        // The direction changes the order of the title's words: the date stands first from left to
        // right and last from right to left.
        EXPECT_EQ(UnderlinedOn(1), QStringList{rightToLeft ? QStringLiteral("Balances ") + date
                                                            : date + QStringLiteral(" Balances")});
        // The same offsets are expected in both directions. What the direction changes in this
        // test is the title and the place of the column line.
        EXPECT_EQ(Rows(), expected);
        // The last account's currency is the list's afterwards.
        EXPECT_EQ(Money().AccountCurrencyID, 1);
        // Right to left, the column line stands 1980 pixels left of the
        // right margin.
        const double lineX = rightToLeft ? ExportState().PrintMarginRight - 1980 : Left() + 1980;
        EXPECT_EQ(ColumnLinesAt(lineX), (std::map<int, int>{{1, 1}}));
    }
    // The last pass leaves the layout right to left, and this state does not belong to the test
    // object, so it is put back here.
    FoundationUi().RightToLeftLayout = false;
}

// Builds small trees out of ids and father ids. A father id of 0 marks a top-level node, and
// IsOpen decides whether the nodes below it are printed.
class TreeReportTest : public PrintCommandTest {
protected:
    static VendorRecord Vendor(qint32 id, qint32 father, bool open, const QString& name)
    {
        VendorRecord v;
        v.VendorID = id;
        v.VendorFatherID = father;
        v.IsOpen = open;
        v.VendorName = name;
        v.VendorDescription = name + QStringLiteral(" note");
        return v;
    }

    // A category lies in two tables: the record with its amounts in one, its name and text in the
    // other, joined by the id in field 0. Both handles must be open for writing; the caller opens
    // and closes them.
    static void WriteCategory(db::Handle categories, db::Handle names, CategoryRecord c, const QString& name)
    {
        db::AddNew(categories);
        WriteRecordFrom(categories, c);
        db::UpdateRecord(categories);
        db::AddNew(names);
        db::SetField(names, 0, c.CategoryID);
        db::SetField(names, 1, name);
        db::SetField(names, 2, name + QStringLiteral(" text"));
        db::UpdateRecord(names);
    }
};

TEST_F(TreeReportTest, VendorsAreIndentedByLevelOnlyBelowOpenNodes)
{
    // Shops holds Food and Books, Food holds Bakery, and Travel holds Trains. Shops and Food are
    // open, Travel is closed, so Trains must not be printed. Food is stored before Books, yet
    // Books is expected first: siblings come out by name.
    for (const VendorRecord& v :
         {Vendor(1001, 0, true, QStringLiteral("Shops")), Vendor(1002, 1001, true, QStringLiteral("Food")),
          Vendor(1003, 1002, false, QStringLiteral("Bakery")), Vendor(1004, 1001, false, QStringLiteral("Books")),
          Vendor(1005, 0, false, QStringLiteral("Travel")), Vendor(1006, 1005, false, QStringLiteral("Trains"))}) {
        AddRecord(TableNumber::UserVendors, v);
    }
    // Printed from another screen's state: the walk's own is put back.
    Shell().CurrentScreenType = ScreenType::Accounts;
    // If the walk began at the level left here, Shops would be indented. It must start from its
    // own level and bring back the 3 afterwards.
    ListsState().TreeLevel = 3;
    // The routine is called directly, because printing by screen would go by the Accounts screen
    // set above and not by the vendors.
    PrintReport(PrintVendorsReport);

    // Bakery lies two levels down, so its offset is 20 + 2 * 100 = 220.
    EXPECT_EQ(Rows(), (std::vector<Row>{{1, 20, QStringLiteral("Name"), QStringLiteral("Description")},
                                        {1, 20, QStringLiteral("Shops"), QStringLiteral("Shops note")},
                                        {1, 120, QStringLiteral("Books"), QStringLiteral("Books note")},
                                        {1, 120, QStringLiteral("Food"), QStringLiteral("Food note")},
                                        {1, 220, QStringLiteral("Bakery"), QStringLiteral("Bakery note")},
                                        {1, 20, QStringLiteral("Travel"), QStringLiteral("Travel note")}}));
    EXPECT_EQ(UnderlinedOn(1), QStringList{QStringLiteral("Vendors")});
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Accounts);
    EXPECT_EQ(ListsState().TreeLevel, 3);
    // A handle of 0 means closed: the report closes the table it opened.
    EXPECT_EQ(DataStore().UserVendorsHandle, 0);
}

TEST_F(TreeReportTest, CategoriesPrintBySubMode)
{
    // Categories already in the tables would add rows, so both tables are emptied before the five
    // of this test are written.
    ClearTable(TableNumber::Categories);
    ClearTable(TableNumber::UserCategories);
    db::Handle categories = 0;
    db::Handle names = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::Categories, categories, OpenModeReadWrite));
    ASSERT_TRUE(OpenTableByNumber(TableNumber::UserCategories, names, OpenModeReadWrite));
    const auto category = [](qint32 id, qint32 father, bool open, quint8 budgetType, double budget, double total,
                             bool problems) {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        // The order follows the id, 1002 giving 2 and 1003 giving 3. Rent is therefore expected
        // before Power, which an alphabetical order would turn round.
        c.Order = qint16(id - 1000);
        c.IsOpen = open;
        c.BudgetType = budgetType;
        c.TotalBudget = budget;
        c.TotalAmount = total;
        c.TotalAmountCalcProblems = problems;
        return c;
    };
    // Home sums its children's budgets; Car is closed.
    WriteCategory(categories, names, category(1001, 0, true, 2, 0, 2000.4, false), QStringLiteral("Home"));
    // Home has no budget of its own, so its printed budget is 800.6 + 120.2 = 920.8 from its two
    // children.
    WriteCategory(categories, names, category(1002, 1001, false, 1, 800.6, 1500.5, false), QStringLiteral("Rent"));
    // The problem flag turns Power's amount into a question mark in the report by categories,
    // although 499.9 is stored. Its budget of 120.2 is printed as usual.
    WriteCategory(categories, names, category(1003, 1001, false, 1, 120.2, 499.9, true), QStringLiteral("Power"));
    WriteCategory(categories, names, category(1004, 0, false, 1, 300, 321.7, false), QStringLiteral("Car"));
    // Fuel lies under the closed Car, so no sub-mode prints it, and Car's own budget of 300 stands
    // without Fuel's 50.
    WriteCategory(categories, names, category(1005, 1004, false, 1, 50, 60, false), QStringLiteral("Fuel"));
    // The test's own handles are closed before printing; the report opens the tables for itself.
    db::CloseDatabase(categories);
    db::CloseDatabase(names);
    Settings().AnalysisPeriodStart = D(2026, 1, 1);
    Settings().AnalysisPeriodEnd = D(2026, 12, 31);
    const QString period = FormatMonthYear(D(2026, 1, 1)) + QLatin1Char('-') + FormatMonthYear(D(2026, 12, 31));

    struct Case {
        // 1 is the plain list, 2 the amounts and 3 the budgets. The rows and indents are the same
        // in the three, and the title and the second column differ.
        quint8 sub;
        QString title;
        QString valueTitle;
        std::vector<QString> values;  // Home, Rent, Power, Car
    };
    const Case cases[] = {
        {1, QStringLiteral("Categories"), QStringLiteral("Description"),
         {QStringLiteral("Home text"), QStringLiteral("Rent text"), QStringLiteral("Power text"),
          QStringLiteral("Car text")}},
        {2, QStringLiteral("Report by categories ") + period, QStringLiteral("Amount"),
         {RoundToString(2000.4), RoundToString(1500.5), QStringLiteral("?"), RoundToString(321.7)}},
        {3, QStringLiteral("Budget status ") + period, QStringLiteral("Budget"),
         {RoundToString(920.8), RoundToString(800.6), RoundToString(120.2), RoundToString(300)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sub));
        UsePrinter(kShortPage);
        PrintScreen(ScreenType::Categories, c.sub);
        EXPECT_EQ(UnderlinedOn(1), QStringList{c.title});
        const std::vector<QString> names = {QStringLiteral("Home"), QStringLiteral("Rent"), QStringLiteral("Power"),
                                            QStringLiteral("Car")};
        const qint32 offsets[] = {20, 120, 120, 20};
        std::vector<Row> expected = {{1, 20, QStringLiteral("Name"), c.valueTitle}};
        for (std::size_t i = 0; i < names.size(); ++i) {
            expected.push_back({1, offsets[i], names[i], c.values[i]});
        }
        // The categories have their second column at 2500, so Rows must look there instead of at
        // 2000.
        EXPECT_EQ(Rows(2500), expected);
        EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Categories);
        EXPECT_EQ(DataStore().CategoriesHandle, 0);
        EXPECT_EQ(DataStore().UserCategoriesHandle, 0);
    }
    // The values printed are whole numbers.
    EXPECT_EQ(RoundToString(920.8), QStringLiteral("921"));
}

TEST_F(PrintCommandTest, PersonsAndFavoritesPrintTheirRecordsInStoredOrder)
{
    AddDanaAndEli();
    UsePrinter(kShortPage);
    PrintScreen(ScreenType::Persons);
    EXPECT_EQ(UnderlinedOn(1), QStringList{QStringLiteral("Persons")});
    EXPECT_EQ(DataRows(QStringLiteral("Name")),
              (std::vector<Row>{{1, 20, QStringLiteral("Dana"), QStringLiteral("Dana remark")},
                                {1, 20, QStringLiteral("Eli"), QStringLiteral("Eli remark")}}));

    // Only the Favorites screen's kind of item.
    ClearTable(TableNumber::Currencies);
    // CPI and Wages are of type 2 and Prime is of type 3. With sub-screen 2 chosen below, Prime
    // must be missing from the report.
    for (const auto& [id, type, name] : {std::tuple{5001, 2, QStringLiteral("CPI")},
                                         std::tuple{5002, 3, QStringLiteral("Prime")},
                                         std::tuple{5003, 2, QStringLiteral("Wages")}}) {
        CurrencyRecord c;
        c.CurrencyID = id;
        c.CurrencyType = quint8(type);
        c.CurrencyName = name;
        c.Description = name + QStringLiteral(" index");
        AddRecord(TableNumber::Currencies, c);
    }
    ListPage().MyFavoritesSubScreen = 2;
    UsePrinter(kShortPage);
    PrintScreen(ScreenType::MyFavorites);
    EXPECT_EQ(UnderlinedOn(1), QStringList{GetResourceText(189, 2)});
    EXPECT_EQ(DataRows(QStringLiteral("Name")),
              (std::vector<Row>{{1, 20, QStringLiteral("CPI"), QStringLiteral("CPI index")},
                                {1, 20, QStringLiteral("Wages"), QStringLiteral("Wages index")}}));
    EXPECT_EQ(DataStore().CurrenciesHandle, 0);
    EXPECT_EQ(DataStore().PersonsHandle, 0);
}

TEST_F(PrintCommandTest, TheSyncReportFollowsTheListsTypeFilter)
{
    // The report reads the table through the handle that is already held open, so the test cannot
    // start without it.
    ASSERT_TRUE(DataStore().SyncTableOpen);
    // 101 appears twice, so a filter can match more than one row, and 102 matches none of the
    // filters tried below.
    for (const qint32 type : {101, 102, 300, 101}) {
        ASSERT_TRUE(AddSyncSchedule(type, type * 10, 0, 0, QString()));
    }
    // Every row's texts as the list shows them, by type.
    std::vector<std::pair<qint32, std::pair<QString, QString>>> all;
    const db::Handle h = DataStore().SyncTableHandle;
    SyncRecord sync;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        ReadRecordInto(h, sync);
        // The expected texts come from the functions that the list itself uses, so the report is
        // compared with the screen and not with fixed words.
        all.push_back({sync.SyncType, {GetSyncItemText(sync), GetSyncStatusText(0, sync, false)}});
    }
    ASSERT_EQ(all.size(), 4u);
    db::MoveFirst(h);
    // The cursor is put on the second of four records, which is neither where a walk begins nor
    // where it ends. A report that did not restore the position would be noticed.
    db::MoveNext(h);
    const qint32 position = db::CurrentRecordID(h);

    struct Case {
        // 0 lets each row through. Otherwise the filter is the type less 100: 1 selects the two
        // rows of type 101, and 200 selects the one of type 300.
        qint32 filter;
        QString firstTitle;
    };
    for (const Case& c : {Case{0, QStringLiteral("Item")}, Case{1, GetResourceText(189, 1)},
                          Case{200, QStringLiteral("Account")}}) {
        SCOPED_TRACE(c.filter);
        ListFilterValues().SyncListFilter = c.filter;
        UsePrinter(kShortPage);
        PrintScreen(ScreenType::InternetSync);
        std::vector<Row> expected = {{1, 20, c.firstTitle, QStringLiteral("Status")}};
        for (const auto& [type, texts] : all) {
            if (c.filter == 0 || type == c.filter + 100) {
                expected.push_back({1, 20, PrintableText(texts.first), PrintableText(texts.second)});
            }
        }
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(UnderlinedOn(1), QStringList{QStringLiteral("Internet sync")});
        // The table the screen holds stays open where it stood.
        EXPECT_TRUE(DataStore().SyncTableOpen);
        EXPECT_EQ(db::CurrentRecordID(h), position);
    }

    // Without the table held open nothing is printed.
    CloseSyncDatabase();
    UsePrinter(kShortPage);
    PrintScreen(ScreenType::InternetSync);
    EXPECT_TRUE(Rows().empty());
    // The document is still begun and ended properly, just without table rows.
    EXPECT_TRUE(Ended());
}

TEST_F(PrintCommandTest, TheOptionsReportLeavesOutTheRowsTheScreenDoesNotShow)
{
    for (const qint32 group : {0, 1, 3}) {
        SCOPED_TRACE(group);
        ListFilterValues().OptionGroup = group;
        // The expected list begins with the column titles, so its size less one is the number of
        // option rows.
        std::vector<Row> expected = {{1, 20, QStringLiteral("Option"), QStringLiteral("Value")}};
        for (int row = 1; row <= kOptionRowCount; ++row) {
            QString value;
            // GetOptionRow fills these along with the text; the test needs the text alone.
            qint32 setting = 0, current = 0, section = 0;
            quint8 editor = 0;
            GetOptionRow(row, value, setting, current, section, editor);
            // A row that the group does not show is marked by this special text in place of a
            // value. The report must leave it out altogether and not print the marker.
            if (value != RowNotShownText()) {
                expected.push_back({0, 20, PrintableText(GetResourceText(10, row)), PrintableText(value)});
            }
        }
        ASSERT_EQ(int(expected.size()) - 1, OptionsGroupRowCount(group));
        // Makes sure that each group tried really hides at least one row; otherwise the test would
        // prove nothing.
        ASSERT_LT(OptionsGroupRowCount(group), kOptionRowCount);
        UsePrinter(QSize(4961, 7016));
        PrintScreen(ShellScreen::Options);
        std::vector<Row> rows = Rows();
        // Column titles on every page; the pages aside, the rows are the
        // screen's.
        std::vector<Row> printed;
        for (Row r : rows) {
            // The first title row is kept, since the list is still empty then, and its repeats on
            // later pages are dropped. The page is set to 0 because the test does not foresee
            // where the pages break.
            if (r.first != QStringLiteral("Option") || printed.empty()) {
                r.page = 0;
                printed.push_back(r);
            }
        }
        expected.front().page = 0;
        EXPECT_EQ(printed, expected);
        // Group 0 has the plain title; the other groups put their own name before it.
        EXPECT_EQ(UnderlinedOn(1), QStringList{group == 0 ? QStringLiteral("Options")
                                                           : GetResourceText(186, group) + QStringLiteral(" Options")});
    }
}

TEST_F(PrintCommandTest, TheSystemStatusReportCountsPaymentsFirst)
{
    Store(Monthly(kBank, D(2026, 1, 1), D(2026, 12, 1), -100, QStringLiteral("rent")));
    // With the stored count at zero, the report cannot show a number left over from an earlier
    // visit to the screen: it has to count for itself.
    SettingsScreens().PaymentsCount = 0;
    qint32 payments = 0;
    qint32 balances = 0;
    CountPaymentsAndBalances(payments, balances);
    // The monthly payment runs from January to December, which gives at least 12 payments, so the
    // number looked for is not zero.
    ASSERT_GE(payments, 12);

    PrintScreen(ShellScreen::SystemStatus);
    EXPECT_EQ(UnderlinedOn(1), QStringList{QStringLiteral("System status")});
    const std::vector<Row> rows = DataRows(QStringLiteral("Name"));
    ASSERT_EQ(int(rows.size()), kSystemStatusShownRows);
    std::vector<QString> captions;
    for (int row = 1; row <= kSystemStatusRowCount; ++row) {
        // Leaving out row 5 moves the later rows up by one: row 4 is at index 3, but row 6 is at
        // index 4, row 9 at 7 and row 10 at 8.
        if (row != 5) {
            captions.push_back(GetResourceText(11, row));
        }
    }
    EXPECT_EQ(Firsts(rows), captions);
    // Rows 9 and 10 (row 5 is not shown).
    EXPECT_EQ(rows[7].second, QString::number(payments));
    EXPECT_EQ(rows[8].second, QString::number(balances));
}

TEST_F(PrintCommandTest, ScreensWithoutAReportPrintNotAvailable)
{
    for (const qint32 screen : {ShellScreen::PersonsBar, ShellScreen::SyncKeptOpen, ShellScreen::WizardPage, 0}) {
        SCOPED_TRACE(screen);
        UsePrinter(kShortPage);
        PrintScreen(screen);
        // The text and the end of the document, nothing more. The check also guards the access to
        // the first operation.
        ASSERT_EQ(Ops().size(), 2u);
        EXPECT_EQ(RecordingPrinter::Describe(Ops()[0]),
                  QStringLiteral("text 1 (0,%1) \"Not Available!\"").arg(ExportState().PrintMarginTop));
        EXPECT_TRUE(Ended());
    }
}

TEST_F(PrintCommandTest, AChartScreenIsTheCanvasAtFourTimesItsSizeFromTheCorner)
{
    const QSize canvas(Shell().ScreenSize.width(), GetMainCanvasHeight());
    ASSERT_GT(canvas.width(), 0);
    ASSERT_GT(canvas.height(), 0);
    for (const qint32 screen :
         {ShellScreen::Forecast, ShellScreen::CategoriesPie, ShellScreen::PersonsPie, ShellScreen::CategoriesBar}) {
        SCOPED_TRACE(screen);
        UsePrinter(kShortPage);
        PrintScreen(screen);
        ASSERT_EQ(Ops().size(), 2u);
        // The picture keeps the canvas's own pixels and is stretched to four times the size: a
        // canvas of 1000x600 would cover 4000x2400. It starts at the corner of the page, not at
        // the margins.
        EXPECT_EQ(RecordingPrinter::Describe(Ops()[0]),
                  QStringLiteral("picture 1 (0,0) %1x%2 of %3x%4")
                      .arg(4 * canvas.width())
                      .arg(4 * canvas.height())
                      .arg(canvas.width())
                      .arg(canvas.height()));
        EXPECT_TRUE(Ended());
    }
}

TEST_F(PrintCommandTest, APrinterThatFailsLeavesNoDocument)
{
    // 43 accounts with two texts each make 86 texts, far more than the 30 operations after which
    // the printer fails, so the failure comes in the middle of the table.
    AddAccounts(40);
    printer_->FailAfter(30);
    PrintScreen(ScreenType::Accounts);
    EXPECT_TRUE(printer_->Failed());
    EXPECT_EQ(Ops().back().kind, Kind::Abandon);
    // The walk stopped with the printer.
    EXPECT_LT(Ops().size(), 40u);
    // The export state has let go of the printer, while the fixture's printer_ can still be asked
    // about the failure.
    EXPECT_EQ(ExportState().Printer, nullptr);
    EXPECT_EQ(DataStore().AccountsHandle, 0);
    EXPECT_FALSE(IsAboutCanvasVisible());
}

// The command through the menu bar with the print dialog answered.
class PrintMenuTest : public PrintCommandTest {
protected:
    void SetUp() override
    {
        PrintCommandTest::SetUp();
        // The base class has put a recording printer in place. It is removed so that the command
        // has to get its target from the print dialog. The base must run first, as it would
        // otherwise put the printer back.
        ExportState().Printer.reset();
        pdf_ = TempPath() + QStringLiteral("/printed.pdf");
    }

    // The dialog answered with the PDF file, or cancelled; counts its calls.
    void AnswerDialog(bool confirm)
    {
        platform::SetPrintDialogHandler([this, confirm](const platform::PrintDialogRequest& request) {
            // Counts confirmed and cancelled calls alike and is not reset by a second
            // AnswerDialog, so the tests compare it with a running total.
            ++dialogs_;
            caption_ = request.caption;
            // An empty pointer stands for a cancelled dialog. It is spelt out with the same type
            // as the other branch because the conditional expression needs one common type.
            return confirm ? std::make_unique<platform::PdfFileTarget>(pdf_)
                           : std::unique_ptr<platform::PdfFileTarget>();
        });
    }

    QString PageText(int page) const
    {
        // The same number as first and last page picks out one page, -layout keeps the texts of a
        // table row on one line, and the final dash sends the result to the standard output.
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), QStringLiteral("-layout"), pdf_,
                                                 QStringLiteral("-")});
    }

    QImage RenderPage(int page, int dotsPerInch, const QString& name) const
    {
        return RenderPdfPage(pdf_, page, dotsPerInch, name);
    }

    QStringList TempFiles() const
    {
        // The patterns also match names with something after the ending and names that begin with
        // a dot, so a half-written file beside the PDF would be found. Hidden files are listed
        // only with the extra flag.
        return QDir(TempPath()).entryList({QStringLiteral("*.pdf*"), QStringLiteral(".*pdf*")},
                                          QDir::Files | QDir::Hidden);
    }

    QString pdf_;
    int dialogs_ = 0;
    QString caption_;
};

TEST_F(PrintMenuTest, TheChecksShowTheirMessageAndPrintNothing)
{
    // The dialog would confirm if it were reached, so a check that let the command through would
    // show both in the count and as a file.
    AnswerDialog(true);
    struct Case {
        const char* label;
        qint32 screen;
        quint8 sub;
        std::array<qint32, 2> pair;
        qint32 item;  // the sub-screen's chosen item, or the Payments account
        QString message;  // empty: the command ends without one
    };
    // The rates need two currencies that are set and differ, sub-screens 2 to 6 each have a
    // message for a missing item, and the numbers 0 and 7 on either side of the range end the
    // command silently.
    const Case cases[] = {
        {"rates without the first currency", 7, 1, {0, 5}, 0, GetResourceText(60, 14)},
        {"rates without the second currency", 7, 1, {5, 0}, 0, GetResourceText(60, 14)},
        {"rates with one currency twice", 7, 1, {27, 27}, 0, GetResourceText(61, 27)},
        {"index", 7, 2, {}, 0, GetResourceText(60, 15)},
        {"interest", 7, 3, {}, 0, GetResourceText(60, 16)},
        {"stock", 7, 4, {}, 0, GetResourceText(60, 17)},
        {"goods", 7, 5, {}, 0, GetResourceText(60, 18)},
        {"fund yields", 7, 6, {}, 0, GetResourceText(60, 19)},
        {"no finance sub-screen", 7, 0, {}, 0, QString()},
        {"a sub-screen past the last", 7, 7, {}, 0, QString()},
        {"payments without an account", 9, 0, {}, 0, GetResourceText(60, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        ListFilterValues().RateCurrencyIDs = c.pair;
        // Clears the chosen item of the finance sub-screens together, so whichever one a case
        // selects has nothing chosen.
        ListFilterValues().FinanceItemIDs = {};
        ListPage().PaymentsAccount = 0;
        ChooseMenuItem(QStringLiteral("PrintMenu"));
        Settle();
        // The count runs over the whole loop, so a dialog opened in one case fails that case and
        // those after it.
        EXPECT_EQ(dialogs_, 0);
        EXPECT_TRUE(TempFiles().isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_FALSE(IsAboutCanvasVisible());
        } else {
            ASSERT_FALSE(c.message.isEmpty());
            ExpectMessage(c.message);
        }
    }
    EXPECT_FALSE(GetResourceText(61, 27).isEmpty());

    // With the choice made the dialog comes.
    Shell().CurrentScreenType = 7;
    Shell().CurrentScreenSubType = 1;
    ListFilterValues().RateCurrencyIDs = {1, 2};
    // Cancelling is enough here: the count shows that the check was passed, and no file is
    // written.
    AnswerDialog(false);
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    EXPECT_EQ(dialogs_, 1);
    Shell().CurrentScreenType = 9;
    ListPage().PaymentsAccount = kBank;
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    EXPECT_EQ(dialogs_, 2);
}

TEST_F(PrintMenuTest, CancelPrintsNothingAndSaysNothing)
{
    Show(ScreenType::Accounts);
    AnswerDialog(false);
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    EXPECT_EQ(dialogs_, 1);
    // The dialog is named for printing, not a warning's title.
    EXPECT_EQ(caption_, QStringLiteral("Print"));
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_TRUE(TempFiles().isEmpty());
    // The cancelled dialog gave no target, so no printer may remain set for a later print.
    EXPECT_EQ(ExportState().Printer, nullptr);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Accounts);
}

TEST_F(PrintMenuTest, TheAccountsScreenPrintsToAPdfFileOfThreePages)
{
    // Together with the fixture's 3 accounts this makes 133, enough to run over three pages.
    AddAccounts(130);
    Show(ScreenType::Accounts);
    AnswerDialog(true);
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    ASSERT_EQ(dialogs_, 1);
    ASSERT_TRUE(QFileInfo::exists(pdf_));
    // Nothing but the finished file remains; a temporary file beside it would appear in this list.
    EXPECT_EQ(TempFiles(), QStringList{QStringLiteral("printed.pdf")});
    EXPECT_FALSE(IsAboutCanvasVisible());

    const auto stored = StoredAccounts();
    // Runs on across the pages, so the first row of page 2 is compared with the account after the
    // last one of page 1. An account lost or repeated at a page break shifts the lines that
    // follow.
    std::size_t next = 0;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = PageText(page);
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            // The layout output fills the space between columns with blanks. Reducing them to one
            // lets a row be compared as name, space, description.
            line = line.simplified();
        }
        lines.removeAll(QString());
        ASSERT_GE(lines.size(), 4);
        int at = 0;
        // The date is expected on the first page alone, so that page has one more line before its
        // table than the others.
        if (page == 1) {
            EXPECT_EQ(lines[at++], FormatShortDate(TodaySerial()));
        }
        EXPECT_EQ(lines[at++], QString::number(page));
        EXPECT_EQ(lines[at++], QStringLiteral("Accounts"));
        EXPECT_EQ(lines[at++], QStringLiteral("Name Description"));
        for (; at < lines.size(); ++at, ++next) {
            ASSERT_LT(next, stored.size());
            // Trimming removes the space that would be left at the end when an account has no
            // description.
            EXPECT_EQ(lines[at], (stored[next].first + QLatin1Char(' ') + stored[next].second).trimmed());
        }
    }
    EXPECT_EQ(next, stored.size());
    EXPECT_FALSE(RenderPage(2, 100, QStringLiteral("print_accounts_page2")).isNull());
    // The loop reads three pages and would not notice a fourth. The line break in the pattern
    // keeps a number such as 30 from matching.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf_}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
}

TEST_F(PrintMenuTest, ThePrintedBalancesNameEachRowsCurrency)
{
    // Pound accounts beside a Euro account: each balance prints unconverted
    // in its account's currency, which its row names.
    constexpr qint32 kPound = 8;
    constexpr qint32 kEuro = 2;
    AccountRecord bank = save_test::TestAccount(kBank, 2, 0);
    bank.CurrencyID = kPound;
    AccountRecord cash = save_test::TestAccount(kCash, 3, 0);
    cash.CurrencyID = kPound;
    AccountRecord euro = save_test::TestAccount(15, 2, 0);
    euro.CurrencyID = kEuro;
    euro.Name = QStringLiteral("Euro savings");
    ASSERT_TRUE(save_test::WriteAccounts({bank, cash, euro}));
    ActionRecord rent = Single(kBank, D(2026, 12, 1), -250.5, QStringLiteral("rent"));
    // The payment is in the account's own currency, so its amount enters the balance as it stands.
    rent.CurrencyID = kPound;
    Store(rent);
    ActionRecord hotel = Single(15, D(2026, 12, 2), -100, QStringLiteral("hotel"));
    hotel.CurrencyID = kEuro;
    Store(hotel);
    ListPage().BalanceDate = D(2026, 12, 14);
    Show(ScreenType::Balances);
    AnswerDialog(true);
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    ASSERT_TRUE(QFileInfo::exists(pdf_));

    QStringList lines = PageText(1).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = line.simplified();
    }
    lines.removeAll(QString());
    // Account 14 has no payments and prints zero, still with its currency.
    const std::map<QString, QString> rows = {{QStringLiteral("Account 12"), QStringLiteral("-250.50 Pound")},
                                             {QStringLiteral("Account 14"), QStringLiteral("0.00 Pound")},
                                             {QStringLiteral("Euro savings"), QStringLiteral("-100.00 Euro")}};
    // The lines before the table, in the order they are read from the page: today's date, the page
    // number, the report title with the balance date, and the column titles.
    QStringList expected = {FormatShortDate(TodaySerial()), QStringLiteral("1"),
                            FormatShortDate(D(2026, 12, 14)) + QStringLiteral(" Balances"),
                            QStringLiteral("Account Balance Currency")};
    for (const auto& account : StoredAccounts()) {
        expected << account.first + QLatin1Char(' ') + rows.at(account.first);
    }
    // The lines are compared as one text, so a failure shows the whole page side by side with what
    // was expected.
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_FALSE(RenderPage(1, 100, QStringLiteral("print_balances_currency")).isNull());
}

TEST_F(PrintMenuTest, AChartScreenPrintsItsCanvasPixels)
{
    Store(Monthly(kBank, D(2026, 1, 1), D(2027, 12, 1), -700, QStringLiteral("rent")));
    Store(Monthly(kBank, D(2026, 1, 1), D(2027, 12, 1), 1000, QStringLiteral("wages")));
    ChooseMenuItem(QStringLiteral("Forecast"));
    Settle();
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::Forecast);
    SaveWindowPicture(QStringLiteral("print_forecast_screen.png"));
    AnswerDialog(true);
    ChooseMenuItem(QStringLiteral("PrintMenu"));
    Settle();
    ASSERT_TRUE(QFileInfo::exists(pdf_));

    // 150 dots to the inch: one picture pixel for each canvas pixel.
    const QImage page = RenderPage(1, 150, QStringLiteral("print_forecast_page"));
    ASSERT_FALSE(page.isNull());
    const OVCanvas& canvas = *Window().MainCanvas;
    const int width = Shell().ScreenSize.width();
    const int height = GetMainCanvasHeight();
    // The page must be at least as large as the canvas, or the probes below would read outside the
    // picture.
    ASSERT_GE(page.width(), width);
    ASSERT_GE(page.height(), height);
    // Probes where the canvas pixel and its neighbours share one colour
    // (the page's rounding may shift an edge by a pixel).
    int probed = 0;
    QSet<qint32> colours;
    // The grid starts at 1 and stops one short of the edge, so the eight neighbours of a probe lie
    // inside the canvas. The step of 3 tests about one pixel in nine.
    for (int y = 1; y < height - 1; y += 3) {
        for (int x = 1; x < width - 1; x += 3) {
            const qint32 c = canvas.Pixel(x, y);
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy) {
                for (int dx = -1; dx <= 1 && flat; ++dx) {
                    flat = canvas.Pixel(x + dx, y + dy) == c;
                }
            }
            if (!flat) {
                continue;
            }
            ++probed;
            colours.insert(c);
            const QColor printed = page.pixelColor(x, y);
            const QColor expected = ColorToQColor(c);
            // The differences of the three colour parts are added and must come to 0, so the
            // colours have to match exactly.
            ASSERT_LE(std::abs(printed.red() - expected.red()) + std::abs(printed.green() - expected.green()) +
                          std::abs(printed.blue() - expected.blue()),
                      0)
                << "at " << x << "," << y;
        }
    }
    // The grid reaches about 11 percent of the pixels and 5 percent must have been compared, so a
    // little under half of the probes have to lie on flat colour.
    EXPECT_GT(probed, width * height / 20);
    // With at least three colours compared, an empty canvas printed as an empty page cannot pass.
    EXPECT_GE(colours.size(), 3);
    // Nothing beyond the copy: the rest of the page is white.
    EXPECT_EQ(page.pixelColor(width * 2, height * 2), QColor(Qt::white));
}

}  // namespace
