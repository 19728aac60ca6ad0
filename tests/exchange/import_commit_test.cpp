// Imported records stored by the running program: files read through the
// import's line loops (delimited text, QIF) and downloaded documents, each
// record committed into the save tests' folder (a card paid off from a bank
// account, a cash account, a small category tree) and read back.
#include "../wiring/save_fixture.h"

#include "exchange/import_commit.h"

#include "detail/record_commands.h"

#include "export/export_state.h"
#include "export/site_documents.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"
#include "foundation/foundation_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "money/balances.h"
#include "money/rates.h"
#include "money/recalculation.h"
#include "platform/runtime/text_file.h"
#include "shell/shell_state.h"

#include <QFile>
#include <QRandomGenerator>

#include <map>
#include <set>
#include <tuple>
#include <type_traits>

namespace {

using namespace save_test;
using Code = ImportExportTableCode;
using Type = ImportExportFileType;
using Columns = std::vector<qint32>;

// A row of the user categories table as the tests compare it. The id is the same number that
// CategoryRecord carries as CategoryID, so a test joins the two tables by it: name and description
// come from here, default value, parent and order from the Categories row.
struct UserCategory {
    qint32 id = 0;
    QString name;
    QString description;
};

// Reads the columns by position (0 the id, 1 the name, 2 the description), so a changed column
// order in the table must be followed here. A table that does not open gives an empty list and no
// test failure, which is why callers assert the size before they take an element.
std::vector<UserCategory> UserCategories()
{
    std::vector<UserCategory> out;
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::UserCategories, h, OpenModeRead)) {
        return out;
    }
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        out.push_back({db::GetField(h, 0).toInt(), db::GetField(h, 1).toString(), db::GetField(h, 2).toString()});
    }
    db::CloseDatabase(h);
    return out;
}

// The records of an account's table (the handle closed after), free
// payments left out.
template <typename R>
std::vector<R> AccountRows(db::Handle h)
{
    std::vector<R> out;
    // A handle of 0, from a table that did not open, skips the loop and the close below, so the
    // caller gets an empty list and its size assertion reports the trouble.
    for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
        R r;
        ReadRecordInto(h, r);
        // The status test is compiled for payment records alone; the same template also reads
        // balances and rates. Free rows have to go here because the tests compare the number of
        // rows with the number of payments they expect.
        if constexpr (std::is_same_v<R, PaymentRecord>) {
            if (IsFreeStatus(r.PaymentInfo)) {
                continue;
            }
        }
        out.push_back(r);
    }
    if (h != 0) {
        db::CloseDatabase(h);
    }
    return out;
}

// Opens a handle of its own for reading and gives back copies. A test can therefore call it while
// the run's tables are still open, and must call it again to see what a later import or
// recalculation wrote.
std::vector<PaymentRecord> PaymentRecords(qint32 account)
{
    return AccountRows<PaymentRecord>(OpenPaymentsDatabase(account, OpenModeRead));
}

// The stored balances in the order the table gives them; the balances test relies on that being
// date order when it takes element 0 as 1 March and element 1 as 3 March.
std::vector<BalanceRecord> Balances(qint32 account)
{
    return AccountRows<BalanceRecord>(OpenBalancesDatabase(account, OpenModeRead));
}

// The first built-in category (a name of the language table) without a
// Categories row in the fixture.
qint32 BuiltInCategory(qint32 after = 0)
{
    // IDs up to 998 are tried, and the transfer category is passed over because the tests want an
    // ordinary one. A test that needs two different categories passes the first as the argument:
    // with 5 given, the search begins at 6. 0 means none was found.
    for (qint32 id = after + 1; id < 999; ++id) {
        if (id != kTransferCategory && !FindCategoryName(id).isEmpty()) {
            return id;
        }
    }
    return 0;
}

// Drives the import's read loop on top of the save tests' folder. Import writes rows to a
// temporary file, runs the loop and returns its result; Rejected and Stored then tell how that one
// run went. Imports of payments work on the account tables that OpenRunTables opened, while
// imports of accounts, actions or balances find their account through the row or the wizard's
// answer and need no open tables.
class ImportCommitTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        Settings().TextFieldSeparator = QStringLiteral("|");
        // The threshold for automatic actions. The tests give column 199 values around it: 39
        // leaves a bank line without an action, 40 and 90 make one. The random test repeats the
        // number 40 in its model, so a change here has to be made there too.
        Settings().TextMatchLimit = 40;
        // The payments import takes its account from the page state and not from the rows. The
        // random test sets this to 0 to have lines refused.
        ListPage().PaymentsAccount = kBank;
        // The wizard's answer for the actions of a file that names no
        // account.
        ExportState().ImportActionsAccount = kBank;
    }

    void TearDown() override
    {
        // The run's handles live in the shared export state, so a test that stopped at a failed
        // assertion would leave them open for the next one. They are closed before the base class
        // takes its own set-up down.
        CloseRunTables();
        SaveTest::TearDown();
    }

    // The lines read as the import run reads a file of the type: the
    // columns as the wizard's mapping, the counters from zero. The read's
    // own result (false when it ended early).
    bool Import(Code table, const Columns& columns, const QStringList& lines, Type type = Type::DelimitedText)
    {
        // The settings the wizard would leave behind are written straight into the export state,
        // because the read loop takes its format, table and separator from there.
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.TransferTableCode = table;
        s.TransferSeparator = QStringLiteral("|");
        // A site document imported earlier in the same test may have left its token. Lines of a
        // file are to be matched as lines without one, so it is cleared.
        s.SiteDocumentToken.clear();
        s.ImportDotDecimals = false;
        // Each import counts from zero, so Rejected and Stored describe the last call alone. In
        // the balances test two refusals in one import and one in the next are read as 2 and then
        // 1, not 3.
        ResetImportCounters();
        platform::ListControl list;
        for (const qint32 column : columns) {
            // One item for each field of a row, in field order, with the column's number as both
            // text and data. {0, 7, 8} with "Account 12|5000|main" puts the name into column 0,
            // 5000 into column 7 and the text into column 8. The item's text also becomes the
            // element name when an XML file is read.
            list.addItem(QString::number(column), column);
        }
        const QString path = TempPath() + QStringLiteral("/import.txt");
        QFile file(path);
        // Several imports in one test use the same path. Truncating keeps the end of a longer
        // earlier file from being read as rows of a shorter later one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // Closing flushes what QFile still buffers, so the reader opened next sees the whole file.
        file.close();
        s.AnsiTextFile = platform::OpenAnsiTextFile(path, platform::TextFileRead, Foundation().InterfaceCodePage);
        const bool ok = ReadAnsiLines(list);
        // The reader is released once the result is kept, so the next import can write the same
        // path again.
        s.AnsiTextFile.reset();
        return ok;
    }

    // The bank's payments and balances held open as the run holds them.
    void OpenRunTables(qint32 account = kBank)
    {
        // Closes the pair of an earlier call first, so a test may switch from one account to
        // another without leaving handles open. The page's account is then set to the same one
        // whose tables are opened.
        CloseRunTables();
        ListPage().PaymentsAccount = account;
        const db::Handle p = OpenPaymentsDatabase(account, OpenModeReadWrite);
        const db::Handle b = OpenBalancesDatabase(account, OpenModeReadWrite);
        // Both tables are sorted before they are handed to the import, so the run begins with them
        // in order, whatever order the test's own inserts left.
        SortPaymentsDatabase(p);
        SortBalancesDatabase(b);
        SetImportAccountTables(p, b);
    }

    // Sets each handle to 0 after closing it, which makes a second call do nothing. That matters
    // because tests call it themselves and both OpenRunTables and TearDown call it again. It
    // leaves the page's account as it was.
    static void CloseRunTables()
    {
        ExportStateRecord& s = ExportState();
        for (db::Handle* h : {&s.ImportPaymentsHandle, &s.ImportBalancesHandle}) {
            if (*h != 0) {
                db::CloseDatabase(*h);
                *h = 0;
            }
        }
    }

    // Dates in the rows go through the program's own formatting, so no test fixes a date layout in
    // its text.
    static QString Date(int year, int month, int day) { return FormatDate(D(year, month, day)); }

    // The action's planned payment of the month matched with a new bank line
    // by the Payments screen's row command; the line's record ID.
    qint32 MatchedLine(qint32 account, qint32 actionId, int month, double date, double amount)
    {
        // Walks the table itself instead of using PaymentRecords, because the match needs the
        // planned payment's record ID, which the copied records do not carry. If several payments
        // of the action fall in the month, the last one read is taken.
        qint32 planned = 0;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            // The month is that of the payment date, not of the action's date; free rows are
            // passed over since this loop does not filter them as AccountRows does.
            if (p.ActionID == actionId && MonthOf(p.PaymentTime) == month && !IsFreeStatus(p.PaymentInfo)) {
                planned = db::CurrentRecordID(h);
            }
        }
        db::CloseDatabase(h);
        EXPECT_NE(planned, 0);
        // The bank's line is added as a row of its own, so until the match there are two payments:
        // the planned one and this one. The match leaves the line in the table, and its record ID
        // stays valid for the caller.
        const qint32 line = AddBankLine(account, date, amount, QStringLiteral("by the bank"));
        ListPage().PaymentsAccount = account;
        Show(9);
        // The row command reads its two payments from the page state: the selected row is the
        // planned payment and the held one is the bank's line. Both must be set, with the right
        // account, before the command is called. Swapping them would ask for the match the other
        // way round.
        ListPage().SelectedCursor = 0;
        ListPage().SelectedRecordID = planned;
        ListPage().HeldPaymentRecord = line;
        ListPage().HeldPaymentAccount = account;
        EXPECT_EQ(MatchPaymentWithBankLine(), MatchResult::Done);
        Show(3);
        return line;
    }

    // Finds a payment by record ID rather than by date or amount. Tests use it to show that the
    // very same row survived an import and to see what it is linked to now. An ID that is not in
    // the table is reported as a failure.
    static PaymentRecord PaymentAt(qint32 account, qint32 recordId)
    {
        PaymentRecord p;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        EXPECT_TRUE(db::GoToRecordID(h, recordId));
        ReadRecordInto(h, p);
        db::CloseDatabase(h);
        return p;
    }

    // The action as it is stored now, for tests that compare a schedule after a re-import. When
    // the action is gone a failure is noted and an empty record returned, so the test goes on to
    // its other checks.
    static ActionRecord StoredAction(qint32 actionId)
    {
        for (const ActionRecord& a : Actions()) {
            if (a.ActionID == actionId) {
                return a;
            }
        }
        ADD_FAILURE() << "no action " << actionId;
        return {};
    }

    // The bank carries every card action's whole schedule, each occurrence
    // a card line stands for with the line's own amount, and every card line
    // that stands for none with its own amount; nothing else for the card.
    static void ExpectCardChargesPosted()
    {
        // The amounts of linked card lines, in cents, by the occurrence each stands for. The
        // action's ID alone would not do: a monthly order has many action dates, and instalments
        // share one action date and differ in their number.
        std::map<std::tuple<qint32, double, qint16>, qint64> linked;
        qint64 charged = 0;
        for (const PaymentRecord& p : PaymentRecords(kCard)) {
            if (IsBankLineStatus(p.PaymentInfo)) {
                // Sums are kept in whole cents so the final comparison is exact; adding doubles
                // such as -35.50 and -12.25 over many rows could leave a tiny difference.
                const qint64 cents = std::llround(p.PaymentAmount * 100);
                if (p.ActionID == 0) {
                    charged += cents;
                } else {
                    linked[{p.ActionID, p.ActionTime, p.PaymentNum}] = cents;
                }
            }
        }
        for (const ActionRecord& a : Actions()) {
            if (a.AccountID == kCard) {
                // The schedule is planned afresh and not read from the card's table, so a payment
                // lost from the table would still be expected at the bank. Example: a gym charge
                // of -100 for six months, February matched by a line of -100, plus loose lines of
                // -35.50 and -12.25, gives -60000 - 4775 = -64775 cents.
                for (const PlannedPayment& p : PlanActionPayments(a, Money().PaymentHorizon)) {
                    const auto line = linked.find({a.ActionID, p.actionTime, p.paymentNum});
                    // A linked line replaces its planned amount. If the gym is raised to -110 and
                    // February's line stays at -100, the schedule gives five times -110 and once
                    // -100, that is -650, not -660.
                    charged += line != linked.end() ? line->second : p.cents;
                }
            }
        }
        qint64 billed = 0;
        for (const PaymentRecord& p : PaymentRecords(kBank)) {
            // On the bank's side the charges for the card carry the card's account number in
            // ActionID, so this picks them out from the bank's own payments.
            if (p.ActionID == kCard) {
                billed += std::llround(p.OrigAmount * 100);
            }
        }
        EXPECT_EQ(billed, charged);
    }

    // A rates table holding the rate, shown as the Finance values screen's
    // first series (its handle the screen's table); 0 when it does not open.
    static db::Handle ShownRates(const RateRecord& rate)
    {
        // Gives the finance values tests a table with one known rate. The handle is both returned
        // and put in the screen's first slot, where the import finds the table to write to; a test
        // must empty the slot before it closes the handle.
        const QString name = QStringLiteral("Rtest");
        CreateRatesDatabase(name);
        db::Handle h = 0;
        // Each step runs only if the one before succeeded: the new row is begun, filled and then
        // stored. A failure anywhere gives 0, which the tests assert against before importing.
        if (!OpenPDBFile(name, h, OpenModeReadWrite, 0) || !db::AddNew(h) || !WriteRecordFrom(h, rate) ||
            !db::UpdateRecord(h)) {
            return 0;
        }
        Shell().CurrentScreenType = ScreenType::FinanceValues;
        Shell().CurrentScreenSubType = 1;
        CursorTable()[0] = h;
        return h;
    }

    // Rows refused since the counters were last reset, which Import does at its start.
    static qint32 Rejected() { return ExportState().RejectedRecordCount; }
    // Counts rows that were taken, not records that were added: in the accounts test three rows
    // are stored although they touch two accounts, since two rows have the same name.
    static qint32 Stored() { return ExportState().ImportStoredCount; }
};

// Four rows meet the three ways a row can go: one names a stored account, two name the same new
// one, and one has no name. So one is refused and three are stored, while the table grows by a
// single record.
TEST_F(ImportCommitTest, AnExistingAccountChangesOnlyInTheGivenColumnsAndANewOneGetsAFreshId)
{
    ASSERT_TRUE(Import(Code::Accounts, {0, 7, 8},
                       {"Account 12|5000|main", "Fresh|100|first", "Fresh|200|second", "|300|no name"}));
    EXPECT_EQ(Rejected(), 1);
    EXPECT_EQ(Stored(), 3);
    // Four accounts are the fixture's three and the new one; a fifth would mean the second "Fresh"
    // row was added again instead of found.
    const auto accounts = ReadRecords<AccountRecord>(TableNumber::Accounts);
    ASSERT_EQ(accounts.size(), 4u);
    // Four different IDs, none of them 0, show that the new account got a number that no stored
    // account has.
    std::set<qint32> ids;
    for (const AccountRecord& a : accounts) {
        ids.insert(a.AccountID);
        if (a.Name == QStringLiteral("Account 12")) {
            EXPECT_EQ(a.AccountID, kBank);
            EXPECT_EQ(a.CreditLimit, 5000);
            EXPECT_EQ(a.Description, QStringLiteral("main"));
            // Not given: as stored.
            EXPECT_EQ(a.BalanceDay, 10);
            EXPECT_EQ(a.AccountTypeID, 2);
        } else if (a.Name == QStringLiteral("Fresh")) {
            EXPECT_EQ(a.CreditLimit, 200) << "the second row updates what the first added";
            EXPECT_EQ(a.Description, QStringLiteral("second"));
            // The file gives neither column, so these are a new account's defaults. The stored
            // account above keeps its balance day of 10, which shows the defaults are not written
            // over an existing record.
            EXPECT_EQ(a.AccountTypeID, 2);
            EXPECT_EQ(a.BalanceDay, 1);
        }
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(0), 0u);
}

// Vendors, persons and finance items: the same name twice is one record,
// the second row's values in it.
TEST_F(ImportCommitTest, TheSameNameTwiceAddsOneRecordThatTheSecondRowUpdates)
{
    // One kind of list record: the import's table code and a function that reads the stored names
    // with their texts. The three record types have different field names, so each case brings its
    // own reader and the loop below can treat them alike.
    struct Case {
        Code code;
        int table;
        std::function<std::vector<std::pair<QString, QString>>()> read;
    };
    const std::vector<Case> cases = {
        {Code::Vendors, TableNumber::UserVendors,
         [] {
             std::vector<std::pair<QString, QString>> out;
             for (const VendorRecord& v : ReadRecords<VendorRecord>(TableNumber::UserVendors)) {
                 out.emplace_back(v.VendorName, v.VendorDescription);
             }
             return out;
         }},
        {Code::Persons, TableNumber::Persons,
         [] {
             std::vector<std::pair<QString, QString>> out;
             for (const PersonRecord& p : ReadRecords<PersonRecord>(TableNumber::Persons)) {
                 out.emplace_back(p.PersonName, p.Remark);
             }
             return out;
         }},
        {Code::Finance, TableNumber::Currencies,
         [] {
             std::vector<std::pair<QString, QString>> out;
             for (const CurrencyRecord& c : ReadRecords<CurrencyRecord>(TableNumber::Currencies)) {
                 // The reader keeps to the rows called Shop, so the other records of this table do
                 // not enter the comparison.
                 if (c.CurrencyName == QStringLiteral("Shop")) {
                     out.emplace_back(c.CurrencyName, c.Description);
                 }
             }
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        const auto before = c.read();
        ASSERT_TRUE(Import(c.code, {0, 1}, {"Shop|first", "Shop|second"}));
        EXPECT_EQ(Rejected(), 0);
        const auto after = c.read();
        // The two checks belong together. Adding both rows would raise the size by two; finding
        // the record but not updating it would leave the text "first".
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(std::count(after.begin(), after.end(), std::make_pair(QStringLiteral("Shop"), QStringLiteral("second"))), 1);
    }
    const auto vendors = ReadRecords<VendorRecord>(TableNumber::UserVendors);
    ASSERT_FALSE(vendors.empty());
    EXPECT_NE(vendors.back().VendorID, 0);
}

// A category's name may be in three states: built in without a Categories row, new to the program,
// or already with a row. The four lines go through them in turn, and the last one has no name at
// all. The built-in name comes twice on purpose: the first line makes its row with 12.5 and the
// third finds that row and sets 7.
TEST_F(ImportCommitTest, CategoriesAreFoundKnownByNameWithoutARowOrNew)
{
    const qint32 builtIn = BuiltInCategory();
    ASSERT_NE(builtIn, 0);
    const QString name = FindCategoryName(builtIn);
    // Taken before the import, because the built-in category must not appear among the user's own:
    // two named categories are imported and this table grows by one.
    const size_t usersBefore = UserCategories().size();
    ASSERT_TRUE(Import(Code::Categories, {0, 1, 4},
                       {name + "|ignored|12.5", "Garden|flowers|3", name + "|again|7", "||1"}));
    EXPECT_EQ(Rejected(), 1) << "neither a known nor a new name";
    const auto categories = ReadRecords<CategoryRecord>(TableNumber::Categories);
    const auto builtInRows = std::count_if(categories.begin(), categories.end(),
                                           [&](const CategoryRecord& c) { return c.CategoryID == builtIn; });
    EXPECT_EQ(builtInRows, 1) << "the built-in ID's row added once, then found";
    const auto users = UserCategories();
    ASSERT_EQ(users.size(), usersBefore + 1);
    const UserCategory& garden = users.back();
    EXPECT_EQ(garden.name, QStringLiteral("Garden"));
    EXPECT_EQ(garden.description, QStringLiteral("flowers"));
    // User categories are numbered from 1000, apart from the built-in ones that BuiltInCategory
    // looks for below 999.
    EXPECT_GE(garden.id, 1000);
    for (const CategoryRecord& c : categories) {
        if (c.CategoryID == builtIn) {
            EXPECT_EQ(c.DefValue, 7) << "a found category takes the given default value";
        }
        if (c.CategoryID == garden.id) {
            EXPECT_EQ(c.DefValue, 3);
            // Below Expenses, after its siblings as a new entry is.
            EXPECT_EQ(c.CategoryFatherID, 998);
            EXPECT_EQ(c.Order, 999);
        }
    }
    // The new category needs a row in both tables, and exactly one here: the user table holds its
    // name, this one its place in the tree and its default value.
    EXPECT_EQ(std::count_if(categories.begin(), categories.end(),
                            [&](const CategoryRecord& c) { return c.CategoryID == garden.id; }),
              1);
}

// The refusals are an account name that does not exist, an empty date, and a file without a
// balance column. The two good rows show the rest: one replaces a stored date and the other adds a
// new one.
TEST_F(ImportCommitTest, BalancesAreRefusedThreeWaysAndAReplacedOneKeepsItsInfo)
{
    {
        // A balance of 50 with an info value of 5 is stored first and the table closed, so the
        // import below opens it anew. The info value appears in no column, which is what lets the
        // test see that replacing the balance leaves it alone.
        const db::Handle h = OpenBalancesDatabase(kBank, OpenModeReadWrite);
        ASSERT_NE(h, 0);
        db::AddNew(h);
        WriteRecordFrom(h, BalanceRecord{D(2026, 3, 1), 50, 5});
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }
    ASSERT_TRUE(Import(Code::Balances, {0, 1, 2},
                       {Date(2026, 3, 1) + "|Account 12|75", Date(2026, 3, 2) + "|Nobody|10", "|Account 12|20",
                        Date(2026, 3, 3) + "|Account 12|30"}));
    EXPECT_EQ(Rejected(), 2);
    // Without column 2 there is no value to store, so the row is refused although its date and
    // account are good. Storing 0 instead would give 4 March a balance nobody stated.
    ASSERT_TRUE(Import(Code::Balances, {0, 1}, {Date(2026, 3, 4) + "|Account 12"}));
    EXPECT_EQ(Rejected(), 1) << "no balance given";
    const auto balances = Balances(kBank);
    // Two rows: 1 March, changed from 50 to 75, and 3 March. A third would mean a replaced date
    // was added a second time or a refused row was written.
    ASSERT_EQ(balances.size(), 2u);
    EXPECT_EQ(balances[0].Date, D(2026, 3, 1));
    EXPECT_EQ(balances[0].Balance, 75);
    EXPECT_EQ(balances[0].BalanceInfo, 5);
    EXPECT_EQ(balances[1].Date, D(2026, 3, 3));
    EXPECT_EQ(balances[1].Balance, 30);
}

// The values go into the table shown on the screen, so the test only needs ShownRates and no
// account. Column 0 is the date and column 11 the value: the dateless row is refused, 5 January
// changes from 1.25 to 1.5 and 6 January is added.
TEST_F(ImportCommitTest, FinanceValuesWithoutADateAreRefusedAndAnExistingDateIsReplaced)
{
    const db::Handle h = ShownRates(RateRecord{D(2026, 1, 5), 1.25f});
    ASSERT_NE(h, 0);
    // The result is kept and asserted later. Asserting here could leave the test with the handle
    // still in the screen's slot.
    const bool ok = Import(Code::RatesValues, {0, 11},
                           {"|2.5", Date(2026, 1, 5) + "|1.5", Date(2026, 1, 6) + "|1.75"});
    // The slot is emptied before AccountRows closes the handle, so the screen's state does not
    // keep a handle to a closed table.
    CursorTable()[0] = 0;
    const auto rates = AccountRows<RateRecord>(h);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Rejected(), 1);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].Rate, 1.5f);
    EXPECT_EQ(rates[1].Date, D(2026, 1, 6));
    EXPECT_EQ(rates[1].Rate, 1.75f);
}

// An index value that is no number, or one past the largest an import
// takes, is refused with its line named and leaves the value stored for its
// date; from an XML file as from text.
TEST_F(ImportCommitTest, AnIndexValueThatIsNoNumberNeverReplacesTheStoredOne)
{
    const db::Handle h = ShownRates(RateRecord{D(2026, 1, 7), 102.25f});
    ASSERT_NE(h, 0);
    // Tells the XML reader which element holds one record; the elements inside it are matched with
    // the columns by their titles.
    ExportState().XmlRecordName = QStringLiteral("Record");
    // The columns' titles are their numbers: elements "_0" and "_11".
    const bool xml = Import(Code::RatesValues, {0, 11},
                            {"<?xml version=\"1.0\"?>", "<Rates>",
                             "<Record><_0>" + Date(2026, 1, 7) + "</_0><_11>10x2</_11></Record>",
                             "<Record><_0>" + Date(2026, 1, 8) + "</_0><_11>3.5</_11></Record>", "</Rates>"},
                            Type::Xml);
    EXPECT_TRUE(xml);
    EXPECT_EQ(Rejected(), 1);
    EXPECT_EQ(ExportState().RejectedLineNumbers, QStringLiteral("3"));
    // 1e308 is a valid number for a double but far beyond what a float holds, and the second row
    // has no value at all. Both name the date that already has a rate, so writing either would be
    // seen at once. Their line numbers start again from 1 because the counters were reset.
    const bool text = Import(Code::RatesValues, {0, 11}, {Date(2026, 1, 7) + "|1e308", Date(2026, 1, 7) + "|"});
    EXPECT_TRUE(text);
    EXPECT_EQ(Rejected(), 2);
    EXPECT_EQ(ExportState().RejectedLineNumbers, QStringLiteral("1,2"));
    CursorTable()[0] = 0;
    const auto rates = AccountRows<RateRecord>(h);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].Date, D(2026, 1, 7));
    EXPECT_EQ(rates[0].Rate, 102.25f) << "the stored value stays";
    EXPECT_EQ(rates[1].Rate, 3.5f);
}

TEST_F(ImportCommitTest, LanguageTextsAreStoredAndRefusedLinesNotedUpToTwenty)
{
    // Kept to prove that the imported text really differs from the one in memory; otherwise the
    // comparison at the end could hold without anything having been read again.
    const QString before = Language().UITexts[1];
    // Lines 3 and 7 carry a section that is not a number.
    ASSERT_TRUE(Import(Code::LanguageTexts, {0, 2, 3},
                       {"200|1|Changed", "61|9999|Added", "x|1|bad", "200|2|ok", "200|3|ok", "200|4|ok", "y|1|bad"}));
    EXPECT_EQ(ExportState().RejectedLineNumbers, QStringLiteral("3,7"));
    EXPECT_EQ(Rejected(), 2);
    // Section 61 had to take a text under a new number, while section 200 number 1 replaces an
    // existing one. The columns are the section, the number and the text, in that order.
    EXPECT_EQ(GetResourceText(61, 9999), QStringLiteral("Added"));
    EXPECT_EQ(GetResourceText(200, 1), QStringLiteral("Changed"));
    EXPECT_NE(before, QStringLiteral("Changed"));
    EXPECT_EQ(Language().UITexts[1], QStringLiteral("Changed")) << "the texts in memory read again";

    // Every refused line is named up to the first twenty, what the run page
    // has room for; the others are counted.
    ASSERT_TRUE(Import(Code::LanguageTexts, {0, 2, 3}, QStringList(12, QStringLiteral("z|1|bad"))));
    EXPECT_EQ(Rejected(), 12);
    // The list begins again at 1 and does not continue the "3,7" of the import before it. Twelve
    // numbers fit, so none is counted as left out.
    EXPECT_EQ(ExportState().RejectedLineNumbers, QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"));
    EXPECT_EQ(ExportState().RejectedLinesNotListed, 0);
    ASSERT_TRUE(Import(Code::LanguageTexts, {0, 2, 3}, QStringList(23, QStringLiteral("z|1|bad"))));
    EXPECT_EQ(Rejected(), 23);
    EXPECT_TRUE(ExportState().RejectedLineNumbers.endsWith(QStringLiteral(",19,20")));
    // 23 refused lines less the 20 that are named leave 3. The total in Rejected still counts all
    // 23, so a reader of the page can tell how many are not listed.
    EXPECT_EQ(ExportState().RejectedLinesNotListed, 3);
}

// Refused actions said nothing of why: every reason is said in words, an
// unknown account by the name the file gives it, with how many records
// each reason refused.
TEST_F(ImportCommitTest, EveryRefusedActionSaysWhyAndNamesTheUnknownAccount)
{
    // No account answered in the wizard, as a template that lost it.
    ExportState().ImportActionsAccount = 0;
    // Line by line: 1 and 3 name Nowhere, 2 has an empty account, 4 has a date that cannot be
    // read, 5 is good and 6 names Elsewhere. With the wizard's account at 0, nothing can stand in
    // for the empty cell.
    ASSERT_TRUE(Import(Code::Actions, {11, 0, 3, 10},
                       {Date(2026, 3, 1) + "|-5|Nowhere|one", Date(2026, 3, 2) + "|-6||two",
                        Date(2026, 3, 3) + "|-7|Nowhere|three", "someday|-8|Account 12|four",
                        Date(2026, 3, 5) + "|-9|Account 12|stored", Date(2026, 3, 6) + "|-1|Elsewhere|six"}));
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Rejected(), 5);
    EXPECT_EQ(ExportState().RejectedLineNumbers, QStringLiteral("1,2,3,4,6"));
    // The reasons stand in the order in which they first occurred, and the account's name is part
    // of the reason: Nowhere and Elsewhere are two entries, while the second Nowhere only raises
    // the first entry's count to 2.
    const QStringList reasons{GetResourceText(61, 773).arg(QStringLiteral("Nowhere")), GetResourceText(61, 774),
                              GetResourceText(61, 775), GetResourceText(61, 773).arg(QStringLiteral("Elsewhere"))};
    EXPECT_EQ(ExportState().RefusalReasons, reasons);
    EXPECT_EQ(ExportState().RefusalCounts, (QList<qint32>{2, 1, 1, 1}));
    for (const QString& reason : reasons) {
        // A percent sign left in the text would mean the placeholder for the account's name was
        // not filled.
        EXPECT_FALSE(reason.contains(QLatin1Char('%'))) << reason.toStdString();
    }
}

// Two rows without any record of theirs in the tables yet: the first has a known category and a
// person, the second a category nobody has and no person. From them the test follows what one
// action leaves behind: defaults in its own record, a category line, perhaps a person line, a
// payment, and the monthly sums.
TEST_F(ImportCommitTest, ANewActionGetsItsDefaultsLinesScheduleAndSums)
{
    const qint32 category = BuiltInCategory();
    const QString name = FindCategoryName(category);
    ASSERT_TRUE(Import(Code::Actions, {11, 0, 3, 1, 2, 10},
                       {Date(2026, 3, 15) + "|-120|Account 12|" + name + "|Dana|groceries",
                        Date(2026, 3, 16) + "|-30|Account 12|No such category||fuel"}));
    EXPECT_EQ(Rejected(), 0);
    EXPECT_EQ(Stored(), 2);
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 2u);
    // The order in which the table returns the two actions is not relied on; the amount tells them
    // apart.
    const ActionRecord& a = actions[0].Amount == -120 ? actions[0] : actions[1];
    EXPECT_NE(a.ActionID, 0);
    EXPECT_EQ(a.FirstPayment, -120);
    EXPECT_EQ(a.FirstPaymentDate, D(2026, 3, 15));
    EXPECT_EQ(a.StatStartDate, D(2026, 3, 15));
    EXPECT_EQ(a.StatMonthCount, 1);
    EXPECT_EQ(a.AccountID, kBank);
    const ActionRecord& b = actions[0].Amount == -120 ? actions[1] : actions[0];
    auto lines = ReadLines(ChildTableKind::CategoryLines);
    ASSERT_EQ(lines.size(), 2u) << "a category name that is not found is made";
    // Puts the first action's line in front whatever order the table gave: the comparison is true
    // when x belongs to it and y does not.
    std::sort(lines.begin(), lines.end(), [&](const Line& x, const Line& y) {
        return (x.owner == a.ActionID) > (y.owner == a.ActionID);
    });
    EXPECT_EQ(lines[0], (Line{a.ActionID, 0, category, -120}));
    EXPECT_EQ(lines[1].owner, b.ActionID);
    EXPECT_EQ(lines[1].amount, -30);
    EXPECT_EQ(GetCategoryName(lines[1].item), QStringLiteral("No such category"));
    const auto tree = ReadRecords<CategoryRecord>(TableNumber::Categories);
    // The category's row is looked up by the ID on the action's line. This ties the two together:
    // the line must point to the category that was made, and not merely to one of the same name.
    const auto made = std::find_if(tree.begin(), tree.end(),
                                   [&](const CategoryRecord& c) { return c.CategoryID == lines[1].item; });
    ASSERT_NE(made, tree.end());
    EXPECT_EQ(made->CategoryFatherID, 998) << "below Expenses, as its amount is spent";
    const auto persons = ReadRecords<PersonRecord>(TableNumber::Persons);
    const auto dana = std::find_if(persons.begin(), persons.end(),
                                   [](const PersonRecord& p) { return p.PersonName == QStringLiteral("Dana"); });
    ASSERT_NE(dana, persons.end());
    const auto personLines = ReadLines(ChildTableKind::PersonLines);
    // One person line for two actions: an empty person cell makes no line and no nameless person.
    ASSERT_EQ(personLines.size(), 1u);
    EXPECT_EQ(personLines[0], (Line{a.ActionID, 0, dana->PersonID, -120}));
    EXPECT_EQ(PaymentsOf(kBank, a.ActionID), 1) << "its first payment";
    ExpectConsistent();
}

// An action takes the account its column names, else (a file without an
// account column) the one the wizard asked, with that account's pay day and
// way of paying. A line whose account cell names no account, or is empty,
// and an action with no account at all, are refused with their lines named.
TEST_F(ImportCommitTest, EveryNewActionHasItsAccountAndItsPayDay)
{
    ExportState().ImportActionsAccount = kCard;
    ASSERT_TRUE(Import(Code::Actions, {11, 0, 3, 10},
                       {Date(2026, 3, 15) + "|-120|Account 12|in the column", Date(2026, 3, 16) + "|-30||empty",
                        Date(2026, 3, 17) + "|-5|No such account|nowhere"}));
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Rejected(), 2);
    EXPECT_EQ(ExportState().RejectedLineNumbers, QStringLiteral("2,3"));
    // Without column 3 the wizard's account applies. The same kind of row is then imported with
    // that account at 0 and refused, since nothing is left to take an account from.
    ASSERT_TRUE(Import(Code::Actions, {11, 0, 10}, {Date(2026, 3, 18) + "|-7|asked"}));
    EXPECT_EQ(Stored(), 1);
    ExportState().ImportActionsAccount = 0;
    ASSERT_TRUE(Import(Code::Actions, {11, 0, 10}, {Date(2026, 3, 19) + "|-9|nobody asked"}));
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(ExportState().RejectedLineNumbers, QStringLiteral("1"));

    // Keyed by description, as the IDs are given out by the import. Two entries after five rows in
    // three imports confirm that none of the refused ones left an action.
    std::map<QString, ActionRecord> byText;
    for (const ActionRecord& a : Actions()) {
        byText[a.Description] = a;
    }
    ASSERT_EQ(byText.size(), 2u);
    EXPECT_EQ(byText[QStringLiteral("in the column")].AccountID, kBank);
    const ActionRecord& asked = byText[QStringLiteral("asked")];
    EXPECT_EQ(asked.AccountID, kCard);
    EXPECT_EQ(asked.AccountTypeID, 1);
    EXPECT_EQ(asked.PayDay, 10) << "the card's pay day";
    // The way of paying follows from the account's type, 1 for the card, and is not a fixed
    // default.
    EXPECT_EQ(asked.PayTypeID, AccountTypeToPayType(1));
    EXPECT_EQ(PaymentsOf(kCard, asked.ActionID), 1);
}

// Column 25 holds the ActionID and decides between changing and adding. The second import gives a
// new date, amount and category for the stored ID; the columns it does not have, such as the check
// number, must keep their values.
TEST_F(ImportCommitTest, AReimportedActionChangesOnlyItsGivenColumnsAndKeepsItsLines)
{
    const qint32 category = BuiltInCategory();
    ASSERT_TRUE(Import(Code::Actions, {11, 0, 3, 1, 10, 9},
                       {Date(2026, 3, 15) + "|-120|Account 12|" + FindCategoryName(category) + "|groceries|77"}));
    ASSERT_EQ(Actions().size(), 1u);
    const ActionRecord first = Actions()[0];
    // The stored lines are kept for comparison. The second import does carry a category,
    // "Something else", and an amount of -200, yet the lines must remain exactly these: a
    // re-import does not rewrite how the action was split.
    const auto linesBefore = ReadLines(ChildTableKind::CategoryLines);
    ASSERT_EQ(linesBefore.size(), 1u);

    const QString id = QString::number(first.ActionID);
    ASSERT_TRUE(Import(Code::Actions, {25, 11, 0, 1}, {id + "|" + Date(2026, 4, 2) + "|-200|Something else"}));
    EXPECT_EQ(Rejected(), 0);
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    const ActionRecord& a = actions[0];
    EXPECT_EQ(a.ActionID, first.ActionID);
    EXPECT_EQ(a.Amount, -200);
    EXPECT_EQ(a.FirstPayment, -200) << "no first-payment column: it follows the amount";
    EXPECT_EQ(a.ActionTime, D(2026, 4, 2));
    EXPECT_EQ(a.Description, QStringLiteral("groceries"));
    EXPECT_EQ(a.CheckNum, QStringLiteral("77"));
    // The statistics start stays in March although the action moves to 2 April, because the start
    // has no column in the file.
    EXPECT_EQ(a.StatStartDate, first.StatStartDate);
    EXPECT_EQ(ReadLines(ChildTableKind::CategoryLines), linesBefore);
    ExpectConsistent();

    // An ActionID that is not there adds a new action under an ID of its own.
    ASSERT_TRUE(Import(Code::Actions, {25, 11, 0}, {"987654|" + Date(2026, 5, 1) + "|-5"}));
    const auto after = Actions();
    ASSERT_EQ(after.size(), 2u);
    for (const ActionRecord& b : after) {
        EXPECT_NE(b.ActionID, 987654);
    }
}

TEST_F(ImportCommitTest, QifSplitsMakeOrderedLinesAndCreateCategoriesBySign)
{
    // A category of the user's own is found whatever the letter case the
    // file writes it in; new ones keep the file's.
    ASSERT_TRUE(Import(Code::Categories, {0}, {"food"}));
    ASSERT_EQ(UserCategories().size(), 1u);
    const qint32 known = UserCategories()[0].id;
    // One QIF record: D is the date, T the total, each S a split's category with $ as its amount,
    // and ^ ends the record. The splits -60, -40 and 30 add up to the total of -70. The text ends
    // in a blank line after the ^, which must not count as a record or a refusal.
    const QString text = QStringLiteral("!Type:Bank\nD%1\nT-70\nSFood\n$-60\nSBrand new\n$-40\nSWindfall\n$30\n^\n")
                             .arg(Date(2026, 2, 3));
    // No columns are given because a QIF line says by its first letter what it holds.
    ASSERT_TRUE(Import(Code::Actions, {}, text.split(QLatin1Char('\n')), Type::Qif));
    EXPECT_EQ(Rejected(), 0);
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    const qint32 id = actions[0].ActionID;
    EXPECT_EQ(actions[0].FirstPayment, -70);
    EXPECT_EQ(actions[0].StatMonthCount, 1);
    const auto users = UserCategories();
    std::map<QString, qint32> made;
    for (const UserCategory& u : users) {
        made[u.name] = u.id;
    }
    // The user's "food" and the two new names. A fourth entry would mean "Food" was taken for a
    // category of its own.
    ASSERT_EQ(users.size(), 3u);
    ASSERT_TRUE(made.count(QStringLiteral("Brand new")));
    ASSERT_TRUE(made.count(QStringLiteral("Windfall")));
    auto lines = ReadRecords<ActionCategoryRecord>(TableNumber::ActionCategories);
    // Sorted by the stored order, so the comparison below shows that the lines are numbered 1, 2
    // and 3 as the splits stand in the file, wherever the table keeps them.
    std::sort(lines.begin(), lines.end(),
              [](const ActionCategoryRecord& x, const ActionCategoryRecord& y) { return x.Order < y.Order; });
    const auto view = [](const ActionCategoryRecord& l) {
        return std::make_tuple(l.ActionID, l.Order, l.WorkEria, l.CategoryID, l.Amount, l.Quantity);
    };
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(view(lines[0]), std::make_tuple(id, qint16(1), qint16(0), known, -60.0, 1.0f));
    EXPECT_EQ(view(lines[1]), std::make_tuple(id, qint16(2), qint16(0), made[QStringLiteral("Brand new")], -40.0, 1.0f));
    EXPECT_EQ(view(lines[2]), std::make_tuple(id, qint16(3), qint16(0), made[QStringLiteral("Windfall")], 30.0, 1.0f));
    std::map<qint32, qint32> fathers;
    for (const CategoryRecord& c : ReadRecords<CategoryRecord>(TableNumber::Categories)) {
        fathers[c.CategoryID] = c.CategoryFatherID;
    }
    // The sign of the split decides the parent, not the sign of the whole action: the record is an
    // expense of -70, yet its split of 30 goes below 999 while the one of -40 goes below 998.
    EXPECT_EQ(fathers[made[QStringLiteral("Brand new")]], 998);
    EXPECT_EQ(fathers[made[QStringLiteral("Windfall")]], 999);
}

// A lines table that cannot be opened is not the fault of one row, so the read itself ends with
// false instead of counting a refusal and going on.
TEST_F(ImportCommitTest, AnActionWhoseLinesTableDoesNotOpenIsNotStoredAndEndsTheRead)
{
    const qint32 category = BuiltInCategory();
    DeletePDBFile(DataStore().TableFileNames[TableNumber::ActionCategories], false);
    EXPECT_FALSE(Import(Code::Actions, {11, 0, 3, 1},
                        {Date(2026, 3, 15) + "|-120|Account 12|" + FindCategoryName(category)}));
    EXPECT_TRUE(Actions().empty());
    // Neither the action nor its payment may be left, since an action without its category line
    // would not agree with the monthly sums.
    EXPECT_TRUE(PaymentRecords(kBank).empty());
    EXPECT_EQ(Stored(), 0);
}

// What a bank line writes depends on the columns it has. Column 2 gives a balance, column 4 a
// payment, both together give one of each. Adding column 10 leaves the payment but changes its
// status value from 112 to 0. A line with a date and a text alone writes nothing and is still not
// refused.
TEST_F(ImportCommitTest, BankLinesOfEachKindWriteBalancesPaymentsAndStatus)
{
    // Pairs a set of columns and one row with the number of balances and payments expected after
    // it, and with the status value of the payment where there is one.
    struct Case {
        Columns columns;
        QString line;
        size_t balances;
        size_t payments;
        int info;
    };
    const QString day = Date(2026, 3, 10);
    const std::vector<Case> cases = {
        {{1, 2}, day + "|500", 1, 0, 0},
        {{1, 4}, day + "|-20", 0, 1, 112},
        {{1, 2, 4}, day + "|480|-20", 1, 1, 112},
        {{1, 4, 10}, day + "|-20|-20", 0, 1, 0},
        {{1, 5}, day + "|nothing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EmptyFolder();
        // The stored balances are removed too, so the counts below are those of this one line and
        // not of an earlier case.
        if (const db::Handle h = OpenBalancesDatabase(kBank, OpenModeReadWrite); h != 0) {
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
        OpenRunTables();
        ASSERT_TRUE(Import(Code::Payments, c.columns, {c.line}));
        // The run's handles are closed before the tables are read back through handles of the
        // test's own.
        CloseRunTables();
        EXPECT_EQ(Rejected(), 0);
        EXPECT_EQ(Balances(kBank).size(), c.balances);
        const auto payments = PaymentRecords(kBank);
        ASSERT_EQ(payments.size(), c.payments);
        if (!payments.empty()) {
            EXPECT_EQ(payments[0].PaymentInfo, c.info);
            EXPECT_EQ(payments[0].PaymentAmount, -20);
        }
    }
}

TEST_F(ImportCommitTest, TokensKeepLinesOfOneDocumentApartAndMatchThoseOfEarlierOnes)
{
    OpenRunTables();
    const QString day = Date(2026, 3, 10);
    const auto document = [&](const QString& token, const QStringList& lines) {
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = Type::SiteDocument;
        s.TransferTableCode = Code::Payments;
        s.TransferSeparator = QStringLiteral(",");
        // The heading carries the document's token and then pairs of field position and column:
        // field 0 is column 1, field 1 column 4, field 2 column 13 and so on. The fields are
        // separated by commas here, unlike the files of the other tests.
        return QStringLiteral("<?cb t=\"%1\"?>\n-Fields-:0:1,1:4,2:13,3:5,4:9\n").arg(token) + lines.join(u'\n') + u'\n';
    };
    // ImportSiteDocument is called directly and not through Import, so the test resets the
    // counters itself.
    ResetImportCounters();
    // The two lines agree in date and amount and differ in reference and text. Matching the second
    // with the first would lose a real payment, so lines that carry the same token are kept apart.
    ASSERT_TRUE(ImportSiteDocument(document("T1", {day + ",-20.5,a,first,Payment", day + ",-20.5,b,second,Payment"}), false));
    ASSERT_EQ(PaymentRecords(kBank).size(), 2u) << "one document's two equal lines are two payments";
    ResetImportCounters();
    ASSERT_TRUE(ImportSiteDocument(document("T2", {day + ",-20.5,c,later,Payment"}), false));
    auto payments = PaymentRecords(kBank);
    ASSERT_EQ(payments.size(), 2u) << "a later document's line matches a stored one";
    QStringList references;
    for (const PaymentRecord& p : payments) {
        references << p.Reference + QLatin1Char(' ') + p.Description;
    }
    references.sort();
    // The stored reference is the token, a bar and the line's own reference. The line of T2 took
    // over the payment "a" of T1 with its reference and text, and "b" is untouched, so one line
    // matched one payment and not both.
    EXPECT_EQ(references, (QStringList{"T1|b second", "T2|c later"}));

    // A file has no token: its own repeated line stays two payments, yet a
    // line matches a payment of an earlier run or of a schedule.
    EmptyFolder();
    CloseRunTables();
    const ActionRecord order = MonthlyAction(kBank, 2, D(2026, 1, 10), D(2026, 12, 10), -300, QStringLiteral("rent"));
    OpenNew(order, {{1002, -300}});
    AFButtonDetailedOK_Click();
    ASSERT_EQ(Actions().size(), 1u);
    const qint32 orderId = Actions()[0].ActionID;
    // The number of payments the order made, as the base for the count after the import: two
    // coffees are added and the landlord's line takes the place of the rent, so it grows by two
    // and not by three.
    const size_t scheduled = PaymentRecords(kBank).size();
    OpenRunTables();
    ASSERT_TRUE(Import(Code::Payments, {1, 4, 5},
                       {day + "|-7|coffee", day + "|-7|coffee", Date(2026, 3, 10) + "|-300|landlord"}));
    payments = PaymentRecords(kBank);
    EXPECT_EQ(payments.size(), scheduled + 2);
    // The schedule's payment keeps its amount in OrigAmount.
    const auto rent = std::find_if(payments.begin(), payments.end(), [&](const PaymentRecord& p) {
        return p.PaymentTime == D(2026, 3, 10) && p.ActionID == orderId;
    });
    ASSERT_NE(rent, payments.end());
    EXPECT_EQ(rent->Description, QStringLiteral("landlord"));
    // The matched payment is the bank's line now, standing for its
    // occurrence: a recalculation keeps its text and amount.
    EXPECT_EQ(PaymentStatus(rent->PaymentInfo), StatusMatchedLine);
    EXPECT_EQ(rent->PaymentAmount, -300);
    // Copied before the list is read again below, because assigning to payments ends the life of
    // the record that rent points to.
    const double occurrence = rent->ActionTime;
    CloseRunTables();
    // -1 asks for a recalculation over the accounts as a whole; a test that wants one account puts
    // its number here.
    Money().RecalcAccountID = -1;
    RecalculateAllPayments();
    payments = PaymentRecords(kBank);
    EXPECT_EQ(std::count_if(payments.begin(), payments.end(),
                            [&](const PaymentRecord& p) {
                                return p.ActionID == orderId && p.ActionTime == occurrence &&
                                       p.Description == QStringLiteral("landlord") && p.PaymentAmount == -300;
                            }),
              1)
        << "the occurrence counts once, as the bank wrote it";
    EXPECT_EQ(payments.size(), scheduled + 2);
}

// Column 198 proposes a category and column 199 says how sure the proposal is. With the limit of
// 40 from SetUp, 39 makes no action, 40 and 90 make one each. The last line also has 90 but
// matches the rent, which belongs to an action already, so the total is three actions: the order
// and two automatic ones.
TEST_F(ImportCommitTest, TheAutomaticActionComesFromTheThresholdUnlessTheMatchHasOne)
{
    const qint32 category = BuiltInCategory();
    const ActionRecord order = MonthlyAction(kBank, 2, D(2026, 1, 10), D(2026, 12, 10), -300, QStringLiteral("rent"));
    OpenNew(order, {{1002, -300}});
    AFButtonDetailedOK_Click();
    ASSERT_EQ(Actions().size(), 1u);
    const qint32 orderId = Actions()[0].ActionID;
    OpenRunTables();
    const QString c = QString::number(category);
    ASSERT_TRUE(Import(Code::Payments, {1, 4, 5, 198, 199},
                       {Date(2026, 3, 1) + "|-11|below|" + c + "|39", Date(2026, 3, 2) + "|-12|at|" + c + "|40",
                        Date(2026, 3, 3) + "|-13|above|" + c + "|90", Date(2026, 3, 10) + "|-300|matched|" + c + "|90"}));
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 3u);
    // The amounts differ from line to line, so they serve as keys; the date window keeps the
    // order's payments of other months, which share one amount, from overwriting March's.
    std::map<double, PaymentRecord> byAmount;
    for (const PaymentRecord& p : PaymentRecords(kBank)) {
        if (p.PaymentTime <= D(2026, 3, 10) && p.PaymentTime >= D(2026, 3, 1)) {
            byAmount[p.PaymentAmount] = p;
        }
    }
    EXPECT_EQ(byAmount[-11].ActionID, 0);
    const auto rent = std::find_if(byAmount.begin(), byAmount.end(), [&](const auto& entry) {
        return entry.second.ActionID == orderId && entry.second.PaymentTime == D(2026, 3, 10);
    });
    ASSERT_NE(rent, byAmount.end());
    EXPECT_EQ(rent->second.Description, QStringLiteral("matched")) << "the schedule's payment matched";
    for (const double amount : {-12.0, -13.0}) {
        SCOPED_TRACE(amount);
        const PaymentRecord& line = byAmount[amount];
        ASSERT_NE(line.ActionID, 0);
        // The action's one occurrence has number 1 and the line's own date. The line carries both,
        // which lets a recalculation recognise it as that occurrence and write no second payment.
        EXPECT_EQ(line.PaymentNum, 1);
        EXPECT_EQ(line.ActionTime, line.PaymentTime);
        const auto action = std::find_if(actions.begin(), actions.end(),
                                         [&](const ActionRecord& a) { return a.ActionID == line.ActionID; });
        ASSERT_NE(action, actions.end());
        EXPECT_EQ(action->Amount, amount);
        EXPECT_EQ(action->AccountID, kBank);
        EXPECT_EQ(action->ActionTime, line.PaymentTime);
        EXPECT_EQ(PaymentsOf(kBank, line.ActionID), 1) << "the line is its only payment";
    }
    const auto lines = ReadLines(ChildTableKind::CategoryLines);
    // Two category lines, one for each automatic action. The matched line adds none: its order
    // keeps the category it was entered with.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.item == category; }), 2);
}

// A bank line matched with March's occurrence of a monthly order and an
// imported line with its automatic action: each action changed (a
// re-import of its amount, as an edit saves it), then deleted. The lines
// stay; while linked they stand for their occurrence, which gets no second
// payment; deleted, the action leaves them unlinked.
TEST_F(ImportCommitTest, BankLinesOutliveTheChangeAndTheDeletionOfTheirAction)
{
    // The account and the payment type its order is entered with. The bank and the card both go
    // through the whole sequence, because a card's payments also have to be charged to the bank.
    struct Case {
        qint32 account;
        quint8 type;
    };
    const qint32 category = BuiltInCategory();
    for (const Case& c : {Case{kBank, 2}, Case{kCard, 1}}) {
        SCOPED_TRACE(c.account);
        EmptyFolder();
        OpenNew(MonthlyAction(c.account, c.type, D(2026, 1, 10), D(2026, 12, 10), -300, QStringLiteral("rent")),
                {{1002, -300}});
        AFButtonDetailedOK_Click();
        ASSERT_EQ(Actions().size(), 1u);
        const ActionRecord order = Actions()[0];
        const double march = D(2026, 3, 10);
        // The line is dated the 12th and the occurrence the 10th. They are kept apart so that the
        // checks can tell the line's own date from the date of the occurrence it stands for.
        MatchedLine(c.account, order.ActionID, 3, D(2026, 3, 12), -300);
        OpenRunTables(c.account);
        ASSERT_TRUE(Import(Code::Payments, {1, 4, 5, 198, 199},
                           {Date(2026, 4, 20) + "|-45|shop|" + QString::number(category) + "|90"}));
        CloseRunTables();
        // The automatic action is found through its line, the one payment of -45, as its ID is
        // given out during the import.
        qint32 automatic = 0;
        for (const PaymentRecord& p : PaymentRecords(c.account)) {
            if (p.PaymentAmount == -45) {
                automatic = p.ActionID;
            }
        }
        ASSERT_NE(automatic, 0);
        // The automatic action's one occurrence is its line; a card's line
        // still charges the bank.
        ExpectConsistent();
        ExpectCardChargesPosted();
        // Finds a bank line by amount among payments with a matched or imported status. The status
        // test matters for -300: the order's planned payments have the same amount.
        const auto lineOf = [&](double amount) {
            for (const PaymentRecord& p : PaymentRecords(c.account)) {
                if (p.PaymentAmount == amount && PaymentStatus(p.PaymentInfo) >= StatusMatchedLine) {
                    return p;
                }
            }
            return PaymentRecord{};
        };
        // Counts by the occurrence's date and not by the payment's, so the bank line of 12 March
        // and a planned payment of 10 March would both be counted for 10 March. Two would mean the
        // month is paid twice.
        const auto occurrences = [&](qint32 action, double occurrence) {
            int n = 0;
            for (const PaymentRecord& p : PaymentRecords(c.account)) {
                n += p.ActionID == action && p.ActionTime == occurrence ? 1 : 0;
            }
            return n;
        };

        // The amounts changed as a re-import changes them.
        ASSERT_TRUE(Import(Code::Actions, {25, 11, 0},
                           {QString::number(order.ActionID) + "|" + FormatDate(order.ActionTime) + "|-350",
                            QString::number(automatic) + "|" + Date(2026, 4, 20) + "|-50"}));
        EXPECT_EQ(Rejected(), 0);
        // The lines are still found under -300 and -45 although the actions are now at -350 and
        // -50: a bank line says what was really paid, so a change of the plan does not touch it.
        EXPECT_EQ(lineOf(-300).ActionID, order.ActionID) << "still linked";
        EXPECT_EQ(lineOf(-45).ActionID, automatic);
        EXPECT_EQ(occurrences(order.ActionID, march), 1) << "the matched occurrence counts once";
        EXPECT_EQ(PaymentsOf(c.account, automatic), 1) << "the line is the automatic action's one payment";
        for (const PaymentRecord& p : PaymentRecords(c.account)) {
            if (p.ActionID == order.ActionID && p.ActionTime != march) {
                EXPECT_EQ(p.OrigAmount, -350) << "the other occurrences follow";
            }
        }
        // A card's lines charge the bank as the changed schedules have it.
        ExpectCardChargesPosted();
        ExpectConsistent();

        ASSERT_TRUE(DeleteActionByID(order.ActionID));
        ASSERT_TRUE(DeleteActionByID(automatic));
        // Deleting the action sets the line's link to 0 and takes the planned payments away. The
        // line's text and amount remain, since the bank's movement did happen.
        EXPECT_EQ(lineOf(-300).ActionID, 0) << "unlinked and kept";
        EXPECT_EQ(lineOf(-45).ActionID, 0);
        EXPECT_EQ(lineOf(-300).Description, QStringLiteral("by the bank"));
        ExpectCardChargesPosted();
        ExpectConsistent();
        if (c.account == kCard) {
            // The card's own table holds its billing records toward the bank.
            EXPECT_EQ(PaymentRecords(kBank).size(), 2u) << "the bank holds the two lines' charges alone";
        } else {
            EXPECT_EQ(PaymentRecords(c.account).size(), 2u) << "only the two lines";
        }
    }
}

// A card statement imported into a card paid off from the bank, which
// already has a monthly charge: one line matches the charge's planned
// payment, two stand for nothing. The bank's and the card's balances are
// checked against sums worked out by hand after the import, a full
// recalculation, an edit of the charge, the unlinking of the matched line and
// a last full recalculation.
TEST_F(ImportCommitTest, ACardStatementChargesTheBankAsEnteredPaymentsThroughEditUnlinkAndRecalculation)
{
    EmptyFolder();
    // The card's pay day is the 10th, its charges billed to the bank that day.
    OpenNew(MonthlyAction(kCard, 1, D(2026, 1, 3), D(2026, 6, 3), -100, QStringLiteral("gym")), {{1002, -100}});
    AFButtonDetailedOK_Click();
    ASSERT_EQ(Actions().size(), 1u);
    const ActionRecord gym = Actions()[0];
    // The expected balances of both accounts at the end of one day.
    struct Expected {
        double date;
        double bank;
        double card;
    };
    // Compares each date on both accounts, since a charge that moved from the card to the wrong
    // billing day would show in one of them at least. An ASSERT in this lambda leaves the lambda
    // only; the test itself goes on to the next step.
    const auto expectBalances = [](const char* step, const std::vector<Expected>& rows) {
        SCOPED_TRACE(step);
        for (const Expected& e : rows) {
            double bank = 0, card = 0;
            ASSERT_TRUE(SafeFindBalance(e.date, kBank, bank));
            ASSERT_TRUE(SafeFindBalance(e.date, kCard, card));
            EXPECT_NEAR(bank, e.bank, 1e-9) << FormatDate(e.date).toStdString();
            EXPECT_NEAR(card, e.card, 1e-9) << FormatDate(e.date).toStdString();
        }
    };
    // Found by its text, because the link, the status and the planned amount around it change from
    // step to step while the bank's text must not.
    const auto matchedLine = []() {
        for (const PaymentRecord& p : PaymentRecords(kCard)) {
            if (p.Description == QStringLiteral("GYM CLUB FEB")) {
                return p;
            }
        }
        ADD_FAILURE() << "the matched line is gone";
        return PaymentRecord{};
    };

    OpenRunTables(kCard);
    ASSERT_TRUE(Import(Code::Payments, {1, 4, 5},
                       {Date(2026, 2, 10) + "|-100|GYM CLUB FEB", Date(2026, 2, 14) + "|-35.50|BOOKSHOP",
                        Date(2026, 3, 5) + "|-12.25|CAFE"}));
    CloseRunTables();
    EXPECT_EQ(Rejected(), 0);
    EXPECT_EQ(matchedLine().ActionID, gym.ActionID);
    EXPECT_EQ(PaymentStatus(matchedLine().PaymentInfo), StatusMatchedLine);
    // By hand: the gym's 100 on each 10th; the bookshop (14 Feb) and the cafe
    // (5 Mar) billed on 10 Mar; the card is even after each billing day.
    const std::vector<Expected> imported = {
        {D(2026, 2, 9), -100, 0},        {D(2026, 2, 10), -200, 0},        {D(2026, 2, 14), -200, -35.50},
        {D(2026, 3, 9), -200, -47.75},   {D(2026, 3, 10), -347.75, 0},     {D(2026, 6, 30), -647.75, 0},
    };
    // In numbers: 100 in January and 100 in February make -200; on 10 March another 100 and the
    // two loose lines, 35.50 + 12.25 = 47.75, make -347.75; three more months end at -647.75.
    // Between 14 February and 9 March the loose lines weigh on the card, not on the bank.
    expectBalances("imported", imported);
    ExpectCardChargesPosted();

    Money().RecalcAccountID = -1;
    RecalculateAllPayments();
    EXPECT_EQ(matchedLine().PaymentAmount, -100) << "the bank's own text and amount stay";
    EXPECT_EQ(matchedLine().ActionID, gym.ActionID);
    // The same table as after the import: the import must leave the balances that a full
    // recalculation arrives at.
    expectBalances("recalculated", imported);

    // The charge becomes 110 a month; the matched February line stays at 100.
    ASSERT_TRUE(Import(Code::Actions, {25, 11, 0}, {QString::number(gym.ActionID) + "|" + FormatDate(gym.ActionTime) + "|-110"}));
    EXPECT_EQ(Rejected(), 0);
    const std::vector<Expected> edited = {
        {D(2026, 1, 10), -110, 0},       {D(2026, 2, 10), -210, 0},        {D(2026, 3, 9), -210, -47.75},
        {D(2026, 3, 10), -367.75, 0},    {D(2026, 6, 30), -697.75, 0},
    };
    // January is 110 and February keeps the line's 100, so -210; March adds 110 + 47.75 and gives
    // -367.75; three more months of 110 end at -697.75. The end would be -707.75 if the matched
    // line had been raised as well.
    expectBalances("edited", edited);
    ExpectCardChargesPosted();
    ExpectConsistent();

    // Unlinked, February gets its planned 110 at once, and the line still
    // charges its own 100 on the same billing day.
    qint32 lineId = 0;
    {
        // A loop over the table, as the record ID is needed and the copied records do not have it.
        // The handle is closed again before the unlinking changes the table.
        const db::Handle h = OpenPaymentsDatabase(kCard, OpenModeRead);
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            if (db::GetField(h, pfDescription).toString() == QStringLiteral("GYM CLUB FEB")) {
                lineId = db::CurrentRecordID(h);
            }
        }
        db::CloseDatabase(h);
    }
    ASSERT_NE(lineId, 0);
    // The unlinking is given a record ID only, which means something within one account's table,
    // so the page must stand on the card.
    ListPage().PaymentsAccount = kCard;
    UnlinkPaymentFromAction(lineId);
    EXPECT_EQ(matchedLine().ActionID, 0);
    EXPECT_EQ(PaymentsOf(kCard, gym.ActionID), 6) << "the February occurrence has its payment again";
    const std::vector<Expected> unlinked = {
        {D(2026, 2, 9), -110, 0},        {D(2026, 2, 10), -320, 0},        {D(2026, 3, 9), -320, -47.75},
        {D(2026, 3, 10), -477.75, 0},    {D(2026, 6, 30), -807.75, 0},
    };
    // February is now charged twice, 110 as planned and 100 for the loose line: -110 - 210 = -320.
    // March adds 157.75 for -477.75, and three months of 110 end at -807.75.
    expectBalances("unlinked", unlinked);
    ExpectCardChargesPosted();

    Money().RecalcAccountID = -1;
    RecalculateAllPayments();
    expectBalances("recalculated again", unlinked);
    EXPECT_EQ(matchedLine().PaymentAmount, -100);
    // Recalculating the card alone, or the bank alone, ends the same.
    for (const qint32 account : {kCard, kBank}) {
        // Card payments are written into the bank's table as charges, so recalculating one account
        // touches what the other shows. Doing each alone, in this order, must neither drop the
        // charges nor write them twice.
        Money().RecalcAccountID = account;
        RecalculateAllPayments();
        expectBalances(account == kCard ? "the card recalculated" : "the bank recalculated", unlinked);
    }
}

// A re-import that moves the date of an action with a linked bank line:
// the line stands for the changed schedule's occurrence paid on its date
// with its amount, or is unlinked when there is none; either way each
// occurrence counts once and the tables are those of a recalculation.
TEST_F(ImportCommitTest, ADateMovedByAReimportRelinksOrUnlinksTheActionsBankLines)
{
    // The three kinds differ in what an occurrence is: each month of an order has its own action
    // date, instalments share one date and are told apart by number, and an automatic action has a
    // single occurrence made from the line.
    enum class Kind { Monthly, Instalments, Automatic };
    struct Case {
        const char* name;
        Kind kind;
        qint32 account;
        double lineDate;
        double lineAmount;
        double newDate;
        double newAmount;  // 0: not given
        double linkedTo;   // the occurrence the line stands for after, 0 unlinked
        qint16 number;
    };
    // The line of 12 March was matched with a payment of that month. An order moved to 12 January
    // pays on 12 March, so it links there; moved to the 20th it has nothing on that day. Three
    // instalments from 12 February pay on 12 March as number 2; from 12 December they end on 12
    // February, so the line is unlinked. The right day with -350 against the line's -300 is no
    // match either.
    const std::vector<Case> cases = {
        {"moved by whole months: its occurrence stays", Kind::Monthly, kBank, D(2026, 3, 12), -300, D(2026, 2, 10), 0,
         D(2026, 3, 10), 1},
        {"moved onto the line's day", Kind::Monthly, kBank, D(2026, 3, 12), -300, D(2026, 1, 12), 0, D(2026, 3, 12), 1},
        {"moved away from the line's day", Kind::Monthly, kBank, D(2026, 3, 12), -300, D(2026, 1, 20), 0, 0, 0},
        {"onto the line's day with another amount", Kind::Monthly, kBank, D(2026, 3, 12), -300, D(2026, 1, 12), -350, 0,
         0},
        {"instalments moved so another pays on its day", Kind::Instalments, kBank, D(2026, 3, 12), -100, D(2026, 2, 12),
         0, D(2026, 2, 12), 2},
        {"instalments moved past its day", Kind::Instalments, kBank, D(2026, 3, 12), -100, D(2025, 12, 12), 0, 0, 0},
        {"an automatic action's line, a bank's", Kind::Automatic, kBank, D(2026, 4, 20), -45, D(2026, 4, 18), 0,
         D(2026, 4, 18), 1},
        {"an automatic action's line, a card's", Kind::Automatic, kCard, D(2026, 4, 20), -45, D(2026, 4, 2), 0,
         D(2026, 4, 2), 1},
    };
    const qint32 category = BuiltInCategory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolder();
        qint32 actionId = 0;
        qint32 line = 0;
        // An automatic action cannot be entered by hand, so this kind begins with an imported line
        // whose level of 90 is above the limit. The line and its action are then found by the
        // status of an imported line.
        if (c.kind == Kind::Automatic) {
            OpenRunTables(c.account);
            ASSERT_TRUE(Import(Code::Payments, {1, 4, 5, 198, 199},
                               {FormatDate(c.lineDate) + "|" + QString::number(c.lineAmount) + "|shop|" +
                                QString::number(category) + "|90"}));
            CloseRunTables();
            // The card's table holds its billing record toward the bank too.
            const db::Handle h = OpenPaymentsDatabase(c.account, OpenModeRead);
            for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
                PaymentRecord p;
                ReadRecordInto(h, p);
                if (PaymentStatus(p.PaymentInfo) == StatusImportedLine) {
                    line = db::CurrentRecordID(h);
                    actionId = p.ActionID;
                }
            }
            db::CloseDatabase(h);
            ASSERT_NE(actionId, 0);
        } else {
            // The other two kinds are entered through the action form and then matched by the row
            // command, as a user would do it. The action of -300 is either paid each month or
            // split into three payments of -100.
            const ActionRecord a =
                c.kind == Kind::Monthly
                    ? MonthlyAction(c.account, 2, D(2026, 1, 10), D(2026, 12, 10), -300, QStringLiteral("rent"))
                    : Purchase(c.account, D(2026, 1, 12), -300, 3);
            OpenNew(a, {{1002, -300}});
            AFButtonDetailedOK_Click();
            ASSERT_EQ(Actions().size(), 1u);
            actionId = Actions()[0].ActionID;
            line = MatchedLine(c.account, actionId, 3, c.lineDate, c.lineAmount);
        }
        ASSERT_NE(line, 0);
        ASSERT_EQ(PaymentAt(c.account, line).ActionID, actionId);

        // Instalments keep their first payment: without its column it would
        // follow the amount.
        Columns columns{25, 11};
        // The row and the column list must grow together, as fields are assigned by position. The
        // case with another amount ends up with columns 25, 11, 0 and a row of ID, date and -350;
        // instalments have 25, 11, 6 and end in -100.
        QString row = QString::number(actionId) + "|" + FormatDate(c.newDate);
        if (c.newAmount != 0) {
            columns.push_back(0);
            row += "|" + QString::number(c.newAmount);
        }
        if (c.kind == Kind::Instalments) {
            columns.push_back(6);
            row += "|-100";
        }
        ASSERT_TRUE(Import(Code::Actions, columns, {row}));
        EXPECT_EQ(Rejected(), 0);
        const ActionRecord after = StoredAction(actionId);
        ASSERT_EQ(after.ActionTime, c.newDate);
        // Read by record ID, so a line that was deleted and written anew would not pass for the
        // old one.
        const PaymentRecord kept = PaymentAt(c.account, line);
        EXPECT_EQ(kept.PaymentTime, c.lineDate) << "the line itself is as the bank wrote it";
        EXPECT_EQ(kept.PaymentAmount, c.lineAmount);
        if (c.linkedTo != 0) {
            EXPECT_EQ(kept.ActionID, actionId);
            // The occurrence's date comes from the changed schedule while the payment date above
            // stays the bank's: in the first case 10 March against 12 March.
            EXPECT_EQ(kept.ActionTime, c.linkedTo);
            EXPECT_EQ(kept.PaymentNum, c.number);
        } else {
            EXPECT_EQ(kept.ActionID, 0) << "unlinked";
        }
        // Linked, the line is one of the schedule's payments; unlinked, the
        // schedule writes all of its own.
        EXPECT_EQ(PaymentsOf(c.account, actionId), qint32(PlanActionPayments(after, Money().PaymentHorizon).size()));
        ExpectCardChargesPosted();
        ExpectConsistent();
    }
}

// Random rows of vendors and persons against a model of the tables: the
// same records, IDs unique, nothing written for a refused row.
TEST_F(ImportCommitTest, SeededRandomImportsKeepTheModelsRecords)
{
    // Fixed seeds make the same rows each time, so a failure can be repeated from the seed in its
    // trace.
    for (const quint32 seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        for (const Code code : {Code::Vendors, Code::Persons}) {
            const int table = code == Code::Vendors ? TableNumber::UserVendors : TableNumber::Persons;
            std::map<QString, QString> model;
            // Reads the table into the same shape as the model, name to text, and checks on the
            // way that no ID comes twice.
            const auto read = [&] {
                std::map<QString, QString> out;
                std::set<qint32> ids;
                if (code == Code::Vendors) {
                    for (const VendorRecord& v : ReadRecords<VendorRecord>(table)) {
                        out[v.VendorName] = v.VendorDescription;
                        EXPECT_TRUE(ids.insert(v.VendorID).second) << v.VendorID;
                    }
                } else {
                    for (const PersonRecord& p : ReadRecords<PersonRecord>(table)) {
                        out[p.PersonName] = p.Remark;
                        EXPECT_TRUE(ids.insert(p.PersonID).second) << p.PersonID;
                    }
                }
                return out;
            };
            // The model begins with what the fixture has stored, so those records must come
            // through the imports unchanged as well.
            model = read();
            // Several imports on one table: from the second on, a name may meet a record that an
            // earlier import stored, and within one import it may meet one that an earlier row
            // added.
            for (int run = 0; run < 4; ++run) {
                QStringList lines;
                qint32 refused = 0;
                for (int i = 0; i < 15; ++i) {
                    // Eight values for fifteen rows, so names repeat often. 0 stands for an empty
                    // name, which the import must refuse; 1 to 7 give real ones.
                    const int n = int(random.bounded(8));
                    const QString name = n == 0 ? QString() : QStringLiteral("name %1").arg(n);
                    const QString text = QStringLiteral("text %1").arg(random.bounded(1000));
                    lines << name + QLatin1Char('|') + text;
                    if (name.isEmpty()) {
                        ++refused;
                    } else {
                        // A later row with the same name replaces the text, in the model as in the
                        // table, so the last one in the file wins.
                        model[name] = text;
                    }
                }
                ASSERT_TRUE(Import(code, {0, 1}, lines));
                EXPECT_EQ(Rejected(), refused);
                EXPECT_EQ(Stored(), 15 - refused);
                EXPECT_EQ(read(), model);
            }
        }
    }
}

// Random batches of new actions with category and person lines, keyed
// updates and bank and card lines (some matching a schedule's payment, some
// with an automatic action, some refused for want of an account) against a
// model of what each must leave: the actions, their lines, the lines of
// each statement and the monthly sums; after each batch the payments equal
// a recalculation's and the sums a rebuild's.
TEST_F(ImportCommitTest, SeededRandomActionsAndBankLinesKeepTheModelsTables)
{
    // What the test expects an action's record to hold; its ID is the key in the model's map.
    struct ModelAction {
        double date = 0;
        double amount = 0;
        qint32 account = 0;
        QString description;
    };
    // An imported line as the bank or card account should hold it. The ordering exists so that
    // stored and expected lines can be sorted and compared as lists, and it covers the same four
    // fields as the equality does.
    struct ModelLine {
        double date = 0;
        double amount = 0;
        QString description;
        qint32 action = 0;  // the automatic action it stands for, 0 none
        bool operator==(const ModelLine&) const = default;
        bool operator<(const ModelLine& o) const
        {
            return std::tie(date, amount, description, action) < std::tie(o.date, o.amount, o.description, o.action);
        }
    };
    const qint32 first = BuiltInCategory();
    // Starting after the first gives a different category, so the sums of the two can be checked
    // apart.
    const qint32 second = BuiltInCategory(first);
    const std::vector<std::pair<QString, qint32>> categories = {
        {FindCategoryName(first), first}, {FindCategoryName(second), second}, {QStringLiteral("No such category"), 0}};
    // The category the name no category has yet makes: one of the name,
    // below Income or Expenses, whatever the sign of the later lines.
    const auto madeCategory = [] {
        // Several rows and batches use the same unknown name, and the first of them makes the
        // category. Finding it twice means a later row did not recognise it.
        qint32 id = 0;
        for (const CategoryRecord& c : ReadRecords<CategoryRecord>(TableNumber::Categories)) {
            if (GetCategoryName(c.CategoryID) == QStringLiteral("No such category")) {
                EXPECT_EQ(id, 0) << "one category of the name";
                EXPECT_TRUE(c.CategoryFatherID == 998 || c.CategoryFatherID == 999) << c.CategoryFatherID;
                id = c.CategoryID;
            }
        }
        EXPECT_NE(id, 0);
        return id;
    };
    const QStringList persons = {QString(), QStringLiteral("Dana"), QStringLiteral("Lior")};
    using LineKey = std::tuple<qint32, qint32, double>;  // owner, item, amount
    // The line's position within its action is left out and the rest sorted, so neither the
    // table's order nor the model's insertion order matters.
    const auto sortedLines = [](int kind) {
        std::vector<LineKey> out;
        for (const Line& l : ReadLines(kind)) {
            out.emplace_back(l.owner, l.item, l.amount);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Person IDs are given out by the import, so the model keeps names and turns them into IDs at
    // the moment of the check. 0 is returned for a name that has no record.
    const auto personId = [](const QString& name) {
        qint32 id = 0;
        for (const PersonRecord& p : ReadRecords<PersonRecord>(TableNumber::Persons)) {
            if (p.PersonName == name) {
                EXPECT_EQ(id, 0) << "one person of a name";
                id = p.PersonID;
            }
        }
        return id;
    };
    // The sums of the category over every month, in cents.
    const auto summed = [](qint32 category) {
        // A stored total is a text of parts separated by bars, and each part ends in an amount
        // after its last space. The amounts are added in cents over the keys of this category.
        qint64 cents = 0;
        for (const auto& [key, sum] : ReadSums()) {
            if (key.second == category) {
                for (const QString& part : sum.total.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                    cents += std::llround(part.section(QLatin1Char(' '), -1).toDouble() * 100);
                }
            }
        }
        return cents;
    };

    for (const quint32 seed : {3u, 11u, 29u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        // Each seed begins with empty tables and sums; otherwise actions of the seed before would
        // appear as ones the model does not know.
        EmptyFolder();
        ClearSums();
        // A standing order on the bank and one on the card: lines match
        // their payments (whose cents no other action has).
        std::map<qint32, qint32> orders;
        for (const auto& [account, type, amount] :
             {std::tuple{kBank, quint8(2), -300.25}, std::tuple{kCard, quint8(1), -80.25}}) {
            // The amounts end in .25, the random actions are whole numbers and the loose lines end
            // in .37. A bank line can therefore match a payment only where the test copied its
            // amount on purpose.
            OpenNew(MonthlyAction(account, type, D(2026, 1, 10), D(2026, 12, 10), amount, QStringLiteral("order")),
                    {{1002, amount}});
            AFButtonDetailedOK_Click();
            for (const ActionRecord& a : Actions()) {
                if (a.AccountID == account) {
                    orders[account] = a.ActionID;
                }
            }
        }
        std::map<qint32, ModelAction> model;
        for (const ActionRecord& a : Actions()) {
            model[a.ActionID] = {a.ActionTime, a.Amount, a.AccountID, a.Description};
        }
        // Starts with the lines of the two orders, which belong to the table but to none of the
        // batches below.
        std::vector<LineKey> categoryLines = sortedLines(ChildTableKind::CategoryLines);
        std::vector<std::tuple<qint32, QString, double>> personLines;  // owner, name, amount
        std::map<qint32, std::vector<ModelLine>> statements;
        // A month once matched holds a bank line and no planned payment, so it is remembered and
        // not chosen again.
        std::map<qint32, std::set<int>> matchedMonths;  // of each order
        std::set<std::pair<double, double>> usedLines;
        std::map<qint32, qint64> categoryCents;

        // Finds the actions the batch added by their descriptions.
        const auto adopt = [&](const std::map<QString, ModelAction>& added) {
            std::map<QString, qint32> ids;
            for (const ActionRecord& a : Actions()) {
                // An action whose ID the model does not have must be one this batch added. It is
                // recognised by its description, which holds the batch and the row number and so
                // is unique, and a second action of that description is reported.
                if (model.count(a.ActionID) == 0) {
                    EXPECT_TRUE(added.count(a.Description) != 0) << a.Description.toStdString();
                    EXPECT_TRUE(ids.emplace(a.Description, a.ActionID).second) << "one action a row";
                    model[a.ActionID] = added.count(a.Description) != 0 ? added.at(a.Description) : ModelAction{};
                }
            }
            EXPECT_EQ(ids.size(), added.size());
            return ids;
        };
        // Compares the tables with the model after each step of a batch: actions, category and
        // person lines, imported lines of both accounts, and the sums of two categories. The run's
        // tables must be closed by then. The last two checks need no model, as they compare the
        // stored payments with a fresh calculation.
        const auto check = [&] {
            std::set<qint32> ids;
            for (const ActionRecord& a : Actions()) {
                EXPECT_TRUE(ids.insert(a.ActionID).second) << "IDs unique: " << a.ActionID;
                ASSERT_TRUE(model.count(a.ActionID)) << a.ActionID;
                const ModelAction& m = model.at(a.ActionID);
                EXPECT_EQ(std::make_tuple(a.ActionTime, a.Amount, a.AccountID, a.Description),
                          std::make_tuple(m.date, m.amount, m.account, m.description));
            }
            EXPECT_EQ(ids.size(), model.size());
            std::sort(categoryLines.begin(), categoryLines.end());
            EXPECT_EQ(sortedLines(ChildTableKind::CategoryLines), categoryLines);
            std::vector<LineKey> expectedPersons;
            for (const auto& [owner, name, amount] : personLines) {
                expectedPersons.emplace_back(owner, personId(name), amount);
            }
            std::sort(expectedPersons.begin(), expectedPersons.end());
            EXPECT_EQ(sortedLines(ChildTableKind::PersonLines), expectedPersons);
            for (const qint32 account : {kBank, kCard}) {
                std::vector<ModelLine> stored;
                for (const PaymentRecord& p : PaymentRecords(account)) {
                    // Matched lines are left out here; they replace an order's planned payment and
                    // are compared by month and text in the step that imports them.
                    if (PaymentStatus(p.PaymentInfo) == StatusImportedLine) {
                        stored.push_back({p.PaymentTime, p.PaymentAmount, p.Description, p.ActionID});
                    }
                }
                std::sort(stored.begin(), stored.end());
                auto expected = statements[account];
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(stored, expected) << "account " << account;
            }
            for (const qint32 category : {first, second}) {
                EXPECT_EQ(summed(category), categoryCents[category]) << "category " << category;
            }
            ExpectCardChargesPosted();
            ExpectConsistent();
        };

        for (int batch = 0; batch < 3; ++batch) {
            SCOPED_TRACE(batch);
            // New actions with their lines.
            {
                QStringList rows;
                std::map<QString, ModelAction> added;
                std::map<QString, std::pair<qint32, QString>> linesOf;  // category, person
                const int n = 3 + int(random.bounded(3));
                for (int i = 0; i < n; ++i) {
                    ModelAction a;
                    // Days stop at 28 so that each drawn date exists in February too, and months
                    // at June.
                    a.date = D(2026, 1 + int(random.bounded(6)), 1 + int(random.bounded(28)));
                    // About one in five is an income. With it the unknown category may be made
                    // below either parent, which is why the check accepts both.
                    a.amount = random.bounded(5) == 0 ? double(1 + random.bounded(900)) : -double(1 + random.bounded(500));
                    a.account = random.bounded(2) == 0 ? kBank : kCash;
                    a.description = QStringLiteral("a%1-%2").arg(batch).arg(i);
                    const auto& [categoryName, category] = categories[random.bounded(int(categories.size()))];
                    const QString& person = persons[random.bounded(int(persons.size()))];
                    rows << FormatDate(a.date) + "|" + QString::number(a.amount) + "|Account " +
                                QString::number(a.account) + "|" + categoryName + "|" + person + "|" + a.description;
                    added[a.description] = a;
                    linesOf[a.description] = {category, person};
                }
                ASSERT_TRUE(Import(Code::Actions, {11, 0, 3, 1, 2, 10}, rows));
                EXPECT_EQ(Rejected(), 0);
                EXPECT_EQ(Stored(), n);
                for (const auto& [name, id] : adopt(added)) {
                    const auto& [category, person] = linesOf.at(name);
                    const double amount = added.at(name).amount;
                    // A category ID of 0 stands for the name that no category has. Its real ID can
                    // be asked for only now, after the import made it; the other two are known in
                    // advance and their sums are followed in cents.
                    if (category != 0) {
                        categoryLines.emplace_back(id, category, amount);
                        categoryCents[category] += std::llround(amount * 100);
                    } else {
                        categoryLines.emplace_back(id, madeCategory(), amount);
                    }
                    if (!person.isEmpty()) {
                        personLines.emplace_back(id, person, amount);
                    }
                }
                check();
            }
            // Keyed updates of imported actions (dates and amounts; the
            // lines stay), and an ID that is not there, which adds.
            {
                std::vector<qint32> imported;
                for (const auto& [id, a] : model) {
                    // The two orders are left out, because the lines matched with them depend on
                    // their dates and amounts. The list is not empty, since the step before it
                    // added at least three actions.
                    if (id != orders[kBank] && id != orders[kCard]) {
                        imported.push_back(id);
                    }
                }
                QStringList rows;
                std::map<QString, ModelAction> added;
                const int n = 2 + int(random.bounded(2));
                for (int i = 0; i < n; ++i) {
                    // Only the last row may carry an ID that does not exist, in about half of the
                    // batches. The IDs from 900000 on are far above those the import gives out
                    // here.
                    const bool unknown = i == n - 1 && random.bounded(2) == 0;
                    const qint32 id = unknown ? 900000 + batch : imported[random.bounded(int(imported.size()))];
                    // A reference to the model's entry, so two rows for the same action in one
                    // file apply one after the other and the later one stays, as in the import.
                    ModelAction& a = unknown ? added[QStringLiteral("k%1-%2").arg(batch).arg(i)] : model[id];
                    const double before = a.date;
                    a.date = D(2026, 1 + int(random.bounded(6)), 1 + int(random.bounded(28)));
                    // An automatic action moved to another day with a whole
                    // amount has no occurrence its line could stand for.
                    for (auto& statement : statements) {
                        for (ModelLine& line : statement.second) {
                            // The amount is a whole number from here on and the line's ends in
                            // .37, so after a move no occurrence can match it. The automatic
                            // action stays; only the line's link is dropped in the model.
                            if (!unknown && line.action == id && a.date != before) {
                                line.action = 0;
                            }
                        }
                    }
                    a.amount = -double(1 + random.bounded(500));
                    a.description = QStringLiteral("k%1-%2").arg(batch).arg(i);
                    // A new one, without an account column, takes the
                    // account the wizard asked.
                    if (unknown) {
                        a.account = kBank;
                    }
                    rows << QString::number(id) + "|" + FormatDate(a.date) + "|" + QString::number(a.amount) + "|" +
                                a.description;
                }
                ASSERT_TRUE(Import(Code::Actions, {25, 11, 0, 10}, rows));
                EXPECT_EQ(Rejected(), 0);
                EXPECT_EQ(Stored(), n);
                adopt(added);
                check();
            }
            // Bank or card lines, or lines refused for want of an account.
            {
                const qint32 account = random.bounded(2) == 0 ? kBank : kCard;
                // In the second batch, about half the time, no account is chosen and no tables are
                // open, so the same kind of rows must be refused as a whole and leave no trace.
                const bool refused = batch == 1 && random.bounded(2) == 0;
                if (refused) {
                    CloseRunTables();
                    ListPage().PaymentsAccount = 0;
                } else {
                    OpenRunTables(account);
                }
                std::vector<PaymentRecord> planned;
                for (const PaymentRecord& p : PaymentRecords(account)) {
                    // Planned payments that are still free to be matched: they belong to the
                    // account's order, have no status and lie in a month that no earlier line has
                    // taken.
                    if (p.ActionID == orders[account] && p.PaymentInfo == 0 && MonthOf(p.PaymentTime) <= 6 &&
                        matchedMonths[account].count(MonthOf(p.PaymentTime)) == 0) {
                        planned.push_back(p);
                    }
                }
                QStringList rows;
                std::map<QString, ModelAction> added;
                std::vector<ModelLine> lines;
                std::map<int, QString> matchedNow;
                const int n = 3 + int(random.bounded(3));
                for (int i = 0; i < n; ++i) {
                    ModelLine line;
                    line.description = QStringLiteral("l%1-%2").arg(batch).arg(i);
                    const bool match = !planned.empty() && random.bounded(3) == 0;
                    if (match) {
                        const PaymentRecord p = planned.back();
                        // Taken off the list so that two lines of one file do not aim at the same
                        // payment; the second would otherwise be stored as a line of its own.
                        planned.pop_back();
                        line.date = p.PaymentTime;
                        line.amount = p.OrigAmount;
                    } else {
                        // Drawn again until the pair of date and amount is new for this seed.
                        // Equal lines of two imports would be taken for the same payment, and the
                        // model would expect one too many.
                        do {
                            line.date = D(2026, 1 + int(random.bounded(6)), 1 + int(random.bounded(28)));
                            // Cents no action has: a line matches no other.
                            line.amount = -double(1 + random.bounded(300)) - 0.37;
                        } while (!usedLines.insert({line.date, line.amount}).second);
                    }
                    // 0 to 99, so about six in ten lines reach the limit of 40 and get an
                    // automatic action. A matched line may have a high level too, but it keeps the
                    // order's action and adds none to the model.
                    const int level = int(random.bounded(100));
                    rows << FormatDate(line.date) + "|" + QString::number(line.amount) + "|" + line.description + "|" +
                                QString::number(first) + "|" + QString::number(level);
                    // The row stays in the file and is counted as refused, while the model takes
                    // nothing from it.
                    if (refused) {
                        continue;
                    }
                    if (match) {
                        matchedMonths[account].insert(MonthOf(line.date));
                        matchedNow[MonthOf(line.date)] = line.description;
                        continue;
                    }
                    lines.push_back(line);
                    if (level >= 40) {
                        added[line.description] = {line.date, line.amount, account, line.description};
                    }
                }
                ASSERT_TRUE(Import(Code::Payments, {1, 4, 5, 198, 199}, rows));
                CloseRunTables();
                EXPECT_EQ(Rejected(), refused ? n : 0);
                EXPECT_EQ(Stored(), refused ? 0 : n);
                // A matched payment becomes the line, with the line's text.
                std::map<int, QString> texts;
                for (const PaymentRecord& p : PaymentRecords(account)) {
                    // The batch's number in the text singles out the lines matched just now; those
                    // of earlier batches are still in the table with the same status.
                    if (p.ActionID == orders[account] && PaymentStatus(p.PaymentInfo) == StatusMatchedLine &&
                        p.Description.startsWith(QStringLiteral("l%1-").arg(batch))) {
                        texts[MonthOf(p.PaymentTime)] = p.Description;
                    }
                }
                EXPECT_EQ(texts, matchedNow);
                const auto ids = adopt(added);
                // The IDs of the automatic actions are known only after the import, so the link,
                // the category line and the cents are added to the model here. Lines below the
                // limit keep 0.
                for (ModelLine& line : lines) {
                    if (ids.count(line.description) != 0) {
                        line.action = ids.at(line.description);
                        categoryLines.emplace_back(line.action, first, line.amount);
                        categoryCents[first] += std::llround(line.amount * 100);
                    }
                }
                statements[account].insert(statements[account].end(), lines.begin(), lines.end());
                check();
            }
        }
    }
}

}  // namespace
