// Deleting the selected record with the list screens joined: the warning
// and the question, the deletion log, what goes along with an action, the
// page kept on a neighbour of the deleted row, and the refusals.
#include "program_fixture.h"

#include "../detail/save_support.h"
#include "../tablestore/fault_env.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_seams.h"
#include "detail/list_item_chosen.h"
#include "detail/record_deletion.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lookups/list_fillers.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/row_selection.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/recalculation.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/store_tuning.h"
#include "shell/frm_main.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace save_test;

namespace {

// The two IDs also give the GIDs that Account() builds, 711 and 712, and each account has a
// payments table of its own, which PaymentsOf opens by this ID.
constexpr qint32 kCard = 11;  // paid off from kBank
constexpr qint32 kBank = 12;

// Fixture for the deletion tests. SetUp empties the tables involved and lays down two accounts and
// a small category tree; the helpers below write and read the tables directly through store
// handles, so a check on stored data does not depend on what a screen shows.
class DeletionTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    // ConfirmDelete starts as false, so DeleteSelectedRecord deletes at once unless a test
    // switches the question on. Actions, persons and vendors start empty; a test puts in what it
    // needs, often through WriteActions.
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Money().PaymentHorizon = PaymentHorizonDate;
        Settings().WeeklyDayOff = 0;
        Settings().ConfirmDelete = false;
        Settings().DisplayCurrencyID = 1;
        Settings().SecondAmountCurrencyID = -1;
        // DelRec is emptied with the others because the tests compare the whole deletion log, and
        // an entry left over would make those comparisons fail.
        for (int table : {TableNumber::Accounts, TableNumber::Actions, TableNumber::Persons, TableNumber::UserVendors,
                          TableNumber::UserCategories, TableNumber::DelRec}) {
            Clear(table);
        }
        Put(TableNumber::Accounts, Account(kCard, 1, kBank));
        Put(TableNumber::Accounts, Account(kBank, 2, 0));
        for (qint32 id : {kCard, kBank}) {
            DataStoreServices().CreateAccountTables(id);
        }
        // The accounts picker the Actions screen checks before its list.
        FillAccountsPicker(Window().PopupList(2), false, true, 0);
        // The pairs are category and parent, with 0 for the top level: 1001 and 1004 stand under
        // 1000, and 1002 under 1001. So 1002 and 1004 are leaves, while 1000 and 1001 have
        // children.
        WriteCategoryTree({{1000, 0}, {1001, 1000}, {1002, 1001}, {1004, 1000}});
        ClearLineTables();
        ClearSums();
    }

    // The fatal assertion leaves this helper alone, not the test that called it; the number of the
    // table is printed to show which one could not be opened.
    static void Clear(int table)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(table, h, db::ModeReadWrite)) << table;
        db::DeleteAllRecords(h);
        db::CloseDatabase(h);
    }

    // Adds one record and does not look for an existing one with the same key, so callers must
    // choose IDs that are not in use yet. The fields are written between AddNew and UpdateRecord,
    // which stores the new record.
    template <typename R>
    static void Put(int table, const R& record)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(table, h, db::ModeReadWrite)) << table;
        db::AddNew(h);
        WriteRecordFrom(h, record);
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }

    // Reads the table from first to last and keeps that order, which Log() passes on to its
    // callers. A table that cannot be opened gives an empty vector, the same as a table without
    // records.
    template <typename R>
    static std::vector<R> All(int table)
    {
        std::vector<R> out;
        db::Handle h = 0;
        if (!OpenTableByNumber(table, h, db::ModeRead)) {
            return out;
        }
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            // Declared inside the loop so that each record starts from its defaults and takes
            // nothing over from the one read before it.
            R r;
            ReadRecordInto(h, r);
            out.push_back(r);
        }
        db::CloseDatabase(h);
        return out;
    }

    // Returns one field of the records, picked by a pointer to member, in ascending order, so that
    // expectations do not depend on how the table is ordered. Duplicates are kept and would show
    // up as a difference.
    template <typename R, typename Key>
    static std::vector<qint32> Keys(int table, Key R::*key)
    {
        std::vector<qint32> out;
        for (const R& r : All<R>(table)) {
            out.push_back(qint32(r.*key));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The record ID (position key) of the record whose field 0 is key.
    static qint32 RecordIdOf(int table, qint32 key)
    {
        db::Handle h = 0;
        if (!OpenTableByNumber(table, h, db::ModeRead)) {
            return 0;
        }
        // A result of 0 stands for "no such record", and the tests use it as the sign that a
        // deletion took place. An ID needed after the deletion must therefore be fetched before
        // it.
        const qint32 id = db::FindFirst(h, 0, key) ? db::CurrentRecordID(h) : 0;
        db::CloseDatabase(h);
        return id;
    }

    // Sets the selection state directly, without a press on the list. No table is named here, so a
    // test first shows the screen whose records the ID belongs to.
    static void Select(qint32 recordId, quint8 cursor = 0)
    {
        ListPageState& lp = ListPage();
        lp.SelectedRecordID = recordId;
        lp.SelectedCursor = cursor;
        lp.SelectedCount = 1;
    }

    // Gives the deletion log as table, GID and record key, unsorted. Deleting action 1 is expected
    // to give one entry with GID 501 and key 1.
    static std::vector<std::tuple<qint32, qint32, qint32>> Log()
    {
        std::vector<std::tuple<qint32, qint32, qint32>> out;
        for (const DelRecEntry& e : All<DelRecEntry>(TableNumber::DelRec)) {
            out.emplace_back(e.TableID, e.TGID, e.TUID);
        }
        return out;
    }

    // The GID is set apart from the ID, so a log entry that mixed up the two would be noticed:
    // account 12 has GID 712.
    static AccountRecord Account(qint32 id, quint8 type, qint32 payer)
    {
        AccountRecord a = TestAccount(id, type, payer);
        a.GID = 700 + id;
        return a;
    }

    // Builds an action whose statistics fall into one month, so that its lines count towards the
    // sums of that month. Account type 1 goes with kCard and type 2 with any other account,
    // matching the records SetUp writes.
    static ActionRecord Action(qint32 id, qint32 account, double date, double amount, qint16 instalments)
    {
        ActionRecord a;
        a.ActionID = id;
        a.AccountID = account;
        a.AccountTypeID = account == kCard ? 1 : 2;
        a.ActionTime = date;
        a.ActionEndTime = date;
        a.FirstPaymentDate = date;
        // Just the month is taken from the date and the year is fixed, so callers must pass dates
        // in 2026.
        a.StatStartDate = D(2026, int(DateMonth(date)), 1);
        a.StatMonthCount = 1;
        a.Amount = amount;
        // The instalment is rounded to two decimals: -1200 in 12 gives -100, and -90 in 3 gives
        // -30.
        a.FirstPayment = std::round(amount / instalments * 100) / 100;
        a.NumPayments = instalments;
        a.CurrencyID = 1;
        a.GID = 500 + id;
        a.Description = QStringLiteral("Action %1").arg(id, 2, 10, QLatin1Char('0'));
        return a;
    }

    static int DateMonth(double date)
    {
        int y = 0, m = 0, d = 0;
        DateParts(date, y, m, d);
        return m;
    }

    // The number in the name is padded to three digits, so names sort as text in the order of the
    // IDs: "Person 009" comes before "Person 010".
    static PersonRecord Person(qint32 id)
    {
        PersonRecord p;
        p.PersonID = id;
        p.PersonName = QStringLiteral("Person %1").arg(id, 3, 10, QLatin1Char('0'));
        p.GID = 900 + id;
        return p;
    }

    // Lists an account's payments as action ID, time and original amount. Sorting makes two lists
    // comparable even when a recalculation has stored the same payments in another order.
    static std::vector<std::tuple<qint32, double, double>> PaymentsOf(qint32 account)
    {
        std::vector<std::tuple<qint32, double, double>> out;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        if (h == 0) {
            return out;
        }
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            // Records with a free status are left out, so a payment whose record was merely marked
            // as free and one whose record was removed give the same result.
            if (!IsFreeStatus(p.PaymentInfo)) {
                out.emplace_back(p.ActionID, p.PaymentTime, p.OrigAmount);
            }
        }
        db::CloseDatabase(h);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Sums and payments as they stand, then compared with a rebuild and a
    // full recalculation.
    static void ExpectSumsAndPaymentsAsRebuilt()
    {
        // The three snapshots must be taken before the rebuild and the recalculation. Read
        // afterwards, they would compare the rebuilt data with itself and miss a deletion that
        // left wrong sums or payments behind.
        const Sums sums = ReadSums();
        const auto card = PaymentsOf(kCard);
        const auto bank = PaymentsOf(kBank);
        RebuildMonthlySums();
        EXPECT_EQ(ReadSums(), sums) << "the sums as a rebuild makes them";
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
        EXPECT_EQ(PaymentsOf(kCard), card);
        EXPECT_EQ(PaymentsOf(kBank), bank);
    }

    // Two card purchases and a bank action with their lines; sums and
    // payments made as the program makes them.
    void WriteActions()
    {
        Put(TableNumber::Actions, Action(1, kCard, D(2026, 3, 14), -1200, 12));
        Put(TableNumber::Actions, Action(2, kCard, D(2026, 4, 2), -90, 3));
        Put(TableNumber::Actions, Action(3, kBank, D(2026, 3, 20), -50, 1));
        // The lines of action 1 add up to its amount, -800 and -400 making -1200. Category 1004 is
        // shared by the three actions, so its March sum holds -400 from action 1 and -50 from
        // action 3, while 1002 is used by action 1 alone.
        AddLine(1, {1, 0, 1002, -800});
        AddLine(1, {1, 0, 1004, -400});
        AddLine(1, {2, 0, 1004, -90});
        AddLine(1, {3, 0, 1004, -50});
        // Kind 2 holds the person lines. Person 41 is just an ID here; a test that needs the
        // person's record adds it with Put.
        AddLine(2, {1, 0, 41, -300});
        // Sums and payments come last because they are worked out from the actions and lines
        // stored above.
        RebuildMonthlySums();
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
    }

    // Counts an account's payments that belong to one action, whose ID is the first element of the
    // tuple.
    static qint32 CountOf(const std::vector<std::tuple<qint32, double, double>>& rows, qint32 actionId)
    {
        return qint32(std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return std::get<0>(r) == actionId; }));
    }

    static int FirstRow() { return 1; }  // the header row comes first
};

TEST_F(DeletionTest, AnActionGoesWithItsLinesSumsAndPaymentsAndIsLoggedOnce)
{
    WriteActions();
    ASSERT_EQ(CountOf(PaymentsOf(kCard), 1), 12);
    Settings().ActionsMonthMode = 1;
    Show(3, 2);
    // RowsPainted counts the header row as well, so three actions make 4.
    ASSERT_EQ(ListPage().RowsPainted, FirstRow() + 3);
    Select(RecordIdOf(TableNumber::Actions, 1));
    DeleteSelectedRecord();

    EXPECT_EQ((Keys<ActionRecord>(TableNumber::Actions, &ActionRecord::ActionID)), (std::vector<qint32>{2, 3}));
    // Lines are found by action, not by category: those of actions 2 and 3 stay although they
    // share category 1004 with the deleted action.
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{2, 0, 1004, -90}, {3, 0, 1004, -50}}));
    EXPECT_TRUE(ReadLines(2).empty()) << "its person line too";
    EXPECT_EQ(CountOf(PaymentsOf(kCard), 1), 0);
    EXPECT_EQ(CountOf(PaymentsOf(kCard), 2), 3);
    const double mar = D(2026, 3, 1);
    // Before the deletion March had -450 on 1004; taking away the -400 of action 1 leaves the -50
    // of action 3 and a count of one. Category 1002 had nothing but action 1 in March, so its
    // entry has to disappear and not stay behind as zero.
    EXPECT_EQ(ReadSums().at({mar, 1004}), (Sum{QStringLiteral("c 1 -50"), 1}));
    EXPECT_EQ(ReadSums().count({mar, 1002}), 0u);
    ExpectSumsAndPaymentsAsRebuilt();
    EXPECT_EQ(Log(), (std::vector<std::tuple<qint32, qint32, qint32>>{{TableNumber::Actions, 501, 1}}));
    for (int row = FirstRow(); row < ListPage().RowsPainted; ++row) {
        EXPECT_NE(ListsState().RowRecordID[std::size_t(row)], RecordIdOf(TableNumber::Actions, 1));
    }
}

TEST_F(DeletionTest, ADeletionTheDiskRefusesLeavesTheActionItsLinesSumsPaymentsAndLogAsBefore)
{
    WriteActions();
    Settings().ActionsMonthMode = 1;
    Show(3, 2);
    // The state to compare with is read before the fault is armed, so that it shows the tables as
    // they were before the attempt.
    const auto actions = Keys<ActionRecord>(TableNumber::Actions, &ActionRecord::ActionID);
    const auto lines = ReadLines(1);
    const Sums sums = ReadSums();
    const auto card = PaymentsOf(kCard);
    Select(RecordIdOf(TableNumber::Actions, 1));

    storetest::FaultEnv faults;
    db::SetStoreEnv(&faults);
    // Armed after the screen has been drawn and the snapshots taken, so the write that fails
    // belongs to the deletion. The value goes back to 0 once the fault has struck, which the check
    // after the call uses to make sure that a write was really attempted.
    faults.failNextWrite = ENOSPC;
    messages_.Clear();
    DeleteSelectedRecord();
    EXPECT_EQ(faults.failNextWrite, 0) << "the fault was met";
    // The normal store environment returns before the checks, and the pointer to the local object
    // is gone from the store before that object is destroyed.
    db::SetStoreEnv(nullptr);
    EXPECT_EQ(messages_.Texts().size(), 1) << "the user is told, and the program goes on";
    // Run twice: first on the tables as the program holds them open, then after they have been
    // dropped and closed, so that the second pass reads what is in the files.
    const auto expectAsBefore = [&] {
        EXPECT_EQ(Keys<ActionRecord>(TableNumber::Actions, &ActionRecord::ActionID), actions);
        EXPECT_EQ(ReadLines(1), lines);
        EXPECT_EQ(ReadSums(), sums);
        EXPECT_EQ(PaymentsOf(kCard), card);
        EXPECT_TRUE(Log().empty()) << "no peer is told of a deletion that did not happen";
    };
    expectAsBefore();
    // The files hold the same.
    db::AbandonAllTablesForTest();
    CloseMoneyTables();
    expectAsBefore();
}

TEST_F(DeletionTest, TheQuestionCarriesTheWarningOfARecordInUse)
{
    WriteActions();
    Put(TableNumber::Persons, Person(41));
    Put(TableNumber::Persons, Person(42));
    VendorRecord shop;
    shop.VendorID = 61;
    shop.VendorName = QStringLiteral("Shop");
    Put(TableNumber::UserVendors, shop);
    shop.VendorID = 62;
    shop.VendorName = QStringLiteral("Market");
    Put(TableNumber::UserVendors, shop);
    // Action 3 was bought at vendor 61.
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Actions, h, db::ModeReadWrite));
        ASSERT_TRUE(db::FindFirst(h, 0, 3));
        db::EditRecord(h);
        // Field number 3 takes the vendor; the 3 in the search above is a different thing, the
        // action's ID in field 0.
        db::SetField(h, 3, 61);
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }
    // Category 1005 is added without a line, to have an unused one to delete. 1004 has no
    // children, so it gets a warning for being in use and not the refusal a parent category gets.
    WriteCategoryTree({{1000, 0}, {1001, 1000}, {1002, 1001}, {1004, 1000}, {1005, 0}});
    Settings().ConfirmDelete = true;
    const QString question = GetResourceText(210, 4);
    struct Case {
        const char* name;
        qint32 screen;
        int table;
        qint32 key;
        QString warning;
    };
    // An empty warning means that the bare question is expected. The other cases expect the
    // warning, a space and then the question. The records in use are in use through the lines and
    // actions written above.
    const Case cases[] = {
        {"an account with actions", 1, TableNumber::Accounts, kBank, GetResourceText(1, 27)},
        {"a vendor of an action", 2, TableNumber::UserVendors, 61, GetResourceText(2, 21)},
        {"an unused vendor", 2, TableNumber::UserVendors, 62, QString()},
        {"a category of a line", 4, TableNumber::Categories, 1004, GetResourceText(4, 25)},
        {"an unused category", 4, TableNumber::Categories, 1005, QString()},
        {"a person of a line", 8, TableNumber::Persons, 41, GetResourceText(8, 21)},
        {"an unused person", 8, TableNumber::Persons, 42, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.screen);
        const qint32 recordId = RecordIdOf(c.table, c.key);
        ASSERT_NE(recordId, 0);
        Select(recordId);
        // Deleting the account leaves a second question pending, about its actions. Clearing it
        // here drops that question unanswered, which is why actions 1, 2 and 3 are still there
        // after the loop and vendor 61 is still in use when its turn comes.
        MessagePanel().PendingMsgAction.clear();
        DeleteSelectedRecord();
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("D"));
        EXPECT_EQ(MessagePanel().MessageText, c.warning.isEmpty() ? question : c.warning + QLatin1Char(' ') + question);
        EXPECT_EQ(RecordIdOf(c.table, c.key), recordId) << "nothing deleted before the answer";

        // The first button answers yes. Until then the record must still stand under the same
        // record ID.
        DoMsgFirstButton();
        EXPECT_EQ(RecordIdOf(c.table, c.key), 0) << "yes deletes it";
    }
    // The account's actions were asked about after it had gone; yes takes
    // them too.
    EXPECT_EQ(Keys<ActionRecord>(TableNumber::Actions, &ActionRecord::ActionID), (std::vector<qint32>{1, 2, 3}));
    // One entry for each of the seven cases, whether or not a warning was shown.
    EXPECT_EQ(Log().size(), 7u);
}

TEST_F(DeletionTest, AnAccountWithActionsAsksAboutThemOnceItIsGone)
{
    WriteActions();
    Show(1);
    // Two rounds on two accounts, since the first is gone by the second round: kBank without the
    // question, then kCard with it. In both, the question about the actions follows once the
    // account itself has been deleted.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        Settings().ConfirmDelete = confirm;
        const qint32 account = confirm ? kCard : kBank;
        Select(RecordIdOf(TableNumber::Accounts, account));
        DeleteSelectedRecord();
        if (confirm) {
            ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("D"));
            DoMsgFirstButton();
        }
        EXPECT_EQ(RecordIdOf(TableNumber::Accounts, account), 0);
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("DA"));
        EXPECT_EQ(MessagePanel().MessageText, GetResourceText(1, 28));
        EXPECT_EQ(MessagePanel().DeletedAccountID, account);
        // Looked at before the second question is answered, so the last entry is still the
        // account's own. The first round expects GID 712 and key 12.
        EXPECT_EQ(Log().back(), std::make_tuple(qint32(TableNumber::Accounts), 700 + account, account));
        DoMsgFirstButton();
        // The first round takes action 3 with kBank, the second takes actions 1 and 2 with kCard.
        for (const ActionRecord& a : All<ActionRecord>(TableNumber::Actions)) {
            EXPECT_NE(a.AccountID, account);
        }
    }
    // An account without actions is deleted without the second question.
    Put(TableNumber::Accounts, Account(30, 3, 0));
    Settings().ConfirmDelete = false;
    // Cleared so that the final check sees just what this deletion sets, not what the rounds above
    // left.
    MessagePanel().PendingMsgAction.clear();
    Select(RecordIdOf(TableNumber::Accounts, 30));
    DeleteSelectedRecord();
    EXPECT_EQ(RecordIdOf(TableNumber::Accounts, 30), 0);
    EXPECT_TRUE(MessagePanel().PendingMsgAction.isEmpty());
}

TEST_F(DeletionTest, WithoutConfirmationNothingIsAskedAndNoWarningShown)
{
    WriteActions();
    Put(TableNumber::Persons, Person(41));
    Show(8);
    // Person 41 is on a line of action 1 and would get a warning if the question were on. Both
    // texts are cleared first so that the checks below show whether this deletion wrote either of
    // them.
    MessagePanel().PendingMsgAction.clear();
    MessagePanel().MessageText.clear();
    Select(RecordIdOf(TableNumber::Persons, 41));
    DeleteSelectedRecord();
    EXPECT_EQ(RecordIdOf(TableNumber::Persons, 41), 0);
    EXPECT_TRUE(MessagePanel().PendingMsgAction.isEmpty());
    EXPECT_TRUE(MessagePanel().MessageText.isEmpty());
    EXPECT_EQ(Log(), (std::vector<std::tuple<qint32, qint32, qint32>>{{TableNumber::Persons, 941, 41}}));
}

TEST_F(DeletionTest, ARecordGoneBeforeTheAnswerChangesNothing)
{
    for (qint32 id = 1; id <= 3; ++id) {
        Put(TableNumber::Persons, Person(id));
    }
    Show(8);
    Settings().ConfirmDelete = true;
    Select(RecordIdOf(TableNumber::Persons, 2));
    DeleteSelectedRecord();
    ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("D"));
    // Another window takes it meanwhile.
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Persons, h, db::ModeReadWrite));
        ASSERT_TRUE(db::FindFirst(h, 0, 2));
        // Deleting straight in the store makes no log entry, so an empty log at the end shows that
        // the answer added none either.
        db::DeleteRecord(h);
        db::CloseDatabase(h);
    }
    const qint32 anchor = ListsState().PageStartID[0];
    // Tried twice, by a direct call and by the answer to the pending question. Both have to find
    // the record gone and leave the log, the other persons and the start of the page alone.
    EXPECT_FALSE(DeleteRecord());
    DoMsgFirstButton();
    EXPECT_EQ(Keys<PersonRecord>(TableNumber::Persons, &PersonRecord::PersonID), (std::vector<qint32>{1, 3}));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(ListsState().PageStartID[0], anchor);
    EXPECT_FALSE(programEnded_);
}

TEST_F(DeletionTest, DeletingARecordAlreadyGoneShowsAMessageAndDrawsTheListAgain)
{
    for (qint32 id = 1; id <= 3; ++id) {
        Put(TableNumber::Persons, Person(id));
    }
    Show(8);
    ASSERT_EQ(ListPage().RowsPainted, FirstRow() + 3);
    // Fetched while the record exists, because a search by key would give 0 afterwards. The list
    // on the screen still shows the row at the moment of deletion.
    const qint32 gone = RecordIdOf(TableNumber::Persons, 2);
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Persons, h, db::ModeReadWrite));
        ASSERT_TRUE(db::GoToRecordID(h, gone));
        db::DeleteRecord(h);
        db::CloseDatabase(h);
    }
    Settings().ConfirmDelete = true;
    MessagePanel().PendingMsgAction.clear();
    Select(gone);
    DeleteSelectedRecord();
    EXPECT_FALSE(programEnded_);
    // The message takes the place of the question although confirmation is on, as there is nothing
    // left to ask about.
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 430));
    EXPECT_NE(MessagePanel().PendingMsgAction, QStringLiteral("D"));
    EXPECT_EQ(ListPage().RowsPainted, FirstRow() + 2) << "the list drawn again without it";
}

TEST_F(DeletionTest, AParentCategoryOrVendorIsRefusedAndAUserCategoryTakesItsName)
{
    // Gives both categories a name record of their own, with the category ID in field 0, to follow
    // what happens to the name when the category goes.
    for (qint32 id : {1000, 1001}) {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::UserCategories, h, db::ModeReadWrite));
        db::AddNew(h);
        db::WriteRecord(h, {id, QStringLiteral("Name %1").arg(id), QString(), qint32(0), qint32(0)});
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }
    WriteCategoryTree({{1000, 0}, {1001, 1000}});
    VendorRecord v;
    v.VendorID = 61;
    v.VendorName = QStringLiteral("Chain");
    Put(TableNumber::UserVendors, v);
    v.VendorID = 62;
    v.VendorName = QStringLiteral("Branch");
    // Makes 62 a branch of 61; the remaining fields carry over from the vendor above.
    v.VendorFatherID = 61;
    Put(TableNumber::UserVendors, v);

    struct Case {
        const char* name;
        qint32 screen;
        int table;
        qint32 key;
        QString refusal;
    };
    const Case cases[] = {
        {"a category with a sub-category", 4, TableNumber::Categories, 1000, GetResourceText(4, 27)},
        {"a vendor with a branch", 2, TableNumber::UserVendors, 61, GetResourceText(2, 22)},
    };
    // The refusal must come with and without confirmation. The order matters: the last round
    // leaves ConfirmDelete false, so the deletions after the loop happen without a question.
    for (bool confirm : {true, false}) {
        Settings().ConfirmDelete = confirm;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (confirm ? ", asked" : ", not asked"));
            Show(c.screen);
            const qint32 recordId = RecordIdOf(c.table, c.key);
            Select(recordId);
            MessagePanel().PendingMsgAction.clear();
            DeleteSelectedRecord();
            EXPECT_EQ(MessagePanel().MessageText, c.refusal);
            EXPECT_NE(MessagePanel().PendingMsgAction, QStringLiteral("D"));
            EXPECT_EQ(RecordIdOf(c.table, c.key), recordId);
            // DeleteRecord makes the check itself, so a parent is protected even when the step
            // that asks is skipped.
            EXPECT_FALSE(DeleteRecord()) << "refused when called without the question too";
            EXPECT_EQ(RecordIdOf(c.table, c.key), recordId);
        }
    }
    EXPECT_TRUE(Log().empty());

    // The leaf goes, and its name with it; the parent's name stays.
    Show(4);
    Select(RecordIdOf(TableNumber::Categories, 1001));
    DeleteSelectedRecord();
    EXPECT_EQ(RecordIdOf(TableNumber::Categories, 1001), 0);
    EXPECT_EQ(RecordIdOf(TableNumber::UserCategories, 1001), 0);
    EXPECT_NE(RecordIdOf(TableNumber::UserCategories, 1000), 0);
    // Now the parent has no child left.
    Select(RecordIdOf(TableNumber::Categories, 1000));
    DeleteSelectedRecord();
    EXPECT_EQ(RecordIdOf(TableNumber::Categories, 1000), 0);
    // Two categories were deleted; the name records that went with them have no log entries of
    // their own.
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(DeletionTest, APaymentRowIsDeletedWithoutALogEntry)
{
    WriteActions();
    // Chosen before the screen is shown, since the Payments screen lists the payments of one
    // account.
    ListPage().PaymentsAccount = kBank;
    Show(9);
    const db::Handle h = OpenPaymentsDatabase(kBank, OpenModeRead);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(db::MoveFirst(h));
    const qint32 payment = db::CurrentRecordID(h);
    db::CloseDatabase(h);
    const size_t before = PaymentsOf(kBank).size();
    Select(payment, 0);
    // Calls DeleteRecord directly, which reports success with true. The payment goes, but its
    // action stays and nothing is logged.
    EXPECT_TRUE(DeleteRecord());
    EXPECT_EQ(PaymentsOf(kBank).size(), before - 1);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Keys<ActionRecord>(TableNumber::Actions, &ActionRecord::ActionID), (std::vector<qint32>{1, 2, 3}));
}

TEST_F(DeletionTest, DeletingTheOnlyPersonShowsTheEmptyScreenHints)
{
    Put(TableNumber::Persons, Person(5));
    Show(8);
    ASSERT_EQ(ListPage().RowsPainted, FirstRow() + 1);
    // The arrow must be off while there is a person in the list, or its being on after the
    // deletion would prove nothing.
    ASSERT_FALSE(Window().AFTimerHelpArrow.Enabled());
    Select(ListsState().RowRecordID[std::size_t(FirstRow())]);
    ListPage().SelectedCount = 1;
    DeleteSelectedRecord();
    EXPECT_TRUE(All<PersonRecord>(TableNumber::Persons).empty());
    EXPECT_TRUE(Window().AFTimerHelpArrow.Enabled()) << "the hint's arrow points at New";
    EXPECT_EQ(ListPage().SelectedCount, 0);
}

// The page's first row deleted: the page starts at the row that followed
// it, or at the one before when it was the table's last.
class AnchorTest : public DeletionTest {
protected:
    // The record IDs of the data rows in the order shown, without the header. The tests use them
    // to tell which record a page should start with next.
    static std::vector<qint32> PaintedIds()
    {
        std::vector<qint32> ids;
        for (int row = FirstRow(); row < ListPage().RowsPainted; ++row) {
            ids.push_back(ListsState().RowRecordID[std::size_t(row)]);
        }
        return ids;
    }

    // Deletes the first row of the page shown; the page then starts at
    // expected.
    static void DeleteFirstRowExpecting(qint32 expected)
    {
        // The start of a page is kept as a record ID, so deleting that record would leave the page
        // pointing at nothing. The checks cover both the stored start and the row painted first,
        // as one could be right without the other.
        const qint32 first = ListsState().PageStartID[0];
        ASSERT_EQ(PaintedIds().front(), first) << "the anchor is the page's first row";
        Select(first);
        DeleteSelectedRecord();
        EXPECT_EQ(ListsState().PageStartID[0], expected);
        ASSERT_FALSE(PaintedIds().empty());
        EXPECT_EQ(PaintedIds().front(), expected);
    }
};

TEST_F(AnchorTest, PersonsInTheMiddleAndAtTheEndOfTheTable)
{
    // Enough records to fill more than one page, which the assertion below confirms.
    for (qint32 id = 1; id <= 60; ++id) {
        Put(TableNumber::Persons, Person(id));
    }
    Show(8);
    const std::vector<qint32> firstPage = PaintedIds();
    ASSERT_LT(firstPage.size(), 60u) << "more than a page";
    NextPageCommand();
    const std::vector<qint32> page = PaintedIds();
    ASSERT_GE(page.size(), 2u);
    // Deletes the first row of the second page, page[0], so the page has to start at page[1]. The
    // next deletion takes page[2], lower on the page, and must not move the start.
    DeleteFirstRowExpecting(page[1]);

    // A row that is not the anchor: the page stays where it is.
    Select(page[2]);
    DeleteSelectedRecord();
    EXPECT_EQ(ListsState().PageStartID[0], page[1]);
    EXPECT_EQ(PaintedIds().front(), page[1]);

    // The table's last record at the top of its page.
    LastPageCommand();
    const std::vector<qint32> last = PaintedIds();
    ASSERT_GE(last.size(), 2u);
    // Sets the start by hand to the last record of the table and draws the list again, so that a
    // single row is shown. With no record after it, the page has to fall back to the one before,
    // the second to last of the earlier page.
    ListsState().PageStartID[0] = last.back();
    ShellServices().RefreshList(1, 1);
    ASSERT_EQ(PaintedIds(), std::vector<qint32>{last.back()});
    DeleteFirstRowExpecting(last[last.size() - 2]);
}

TEST_F(AnchorTest, ActionsInEitherOrderMoveToTheNextRowShown)
{
    for (qint32 id = 1; id <= 60; ++id) {
        // One action a day from 2 January to 2 March 2026, so the order by date is clear and the
        // dates stay within the year that Action() expects.
        Put(TableNumber::Actions, Action(id, kBank, D(2026, 1, 1) + id, -id, 1));
    }
    Money().RecalcAccountID = -1;
    RecalculateAllPayments();
    // In both orders the new start is the next row shown: a later action when the oldest come
    // first, an earlier one when the newest do. The second round works on the 59 actions left by
    // the first.
    for (quint8 order : {quint8(1), quint8(2)}) {
        SCOPED_TRACE(order == 2 ? "newest first" : "oldest first");
        Settings().ActionsMonthMode = order;
        Show(3, 2);
        NextPageCommand();
        const std::vector<qint32> page = PaintedIds();
        ASSERT_GE(page.size(), 2u);
        DeleteFirstRowExpecting(page[1]);
    }
    ExpectSumsAndPaymentsAsRebuilt();
}

TEST_F(AnchorTest, CategoriesStartAgainFromTheTop)
{
    std::vector<std::pair<qint32, qint32>> tree;
    // The categories are top-level ones without children, so none is refused as a parent.
    for (qint32 id = 1000; id < 1060; ++id) {
        tree.emplace_back(id, 0);
    }
    WriteCategoryTree(tree);
    Show(4);
    const std::vector<qint32> top = PaintedIds();
    NextPageCommand();
    const std::vector<qint32> page = PaintedIds();
    ASSERT_FALSE(page.empty());
    // Makes sure that the second page starts elsewhere; otherwise the return to the top could not
    // be told from staying in place.
    ASSERT_NE(page.front(), top.front());
    Select(page.front());
    DeleteSelectedRecord();
    EXPECT_EQ(RecordIdOf(TableNumber::Categories, page.front()), 0);
    EXPECT_EQ(PaintedIds().front(), top.front()) << "the screen shown again from its start";
}

// The program as the user drives it: a press on an Actions row opens its
// menu, Delete is chosen there, the question is answered and the list is
// drawn again without the row.
TEST_F(DeletionTest, DeleteFromTheRowMenuOfTheStartedProgram)
{
    WriteActions();
    Settings().ConfirmDelete = true;
    Settings().ActionsMonthMode = 1;  // every action, oldest first
    Show(3, 2);
    // The second data row, with a neighbour above and below. The record is read from the table and
    // not assumed from the order.
    const int row = FirstRow() + 1;
    ASSERT_GT(ListPage().RowsPainted, row);
    const qint32 recordId = ListsState().RowRecordID[std::size_t(row)];
    ActionRecord target;
    {
        // Read before the deletion because the log check at the end needs the GID and the key of a
        // record that will be gone by then.
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Actions, h, db::ModeRead));
        ASSERT_TRUE(db::GoToRecordID(h, recordId));
        ReadRecordInto(h, target);
        db::CloseDatabase(h);
    }

    PressOnListRow(row, 1);
    // The menu waits for the click delay to run out, so the test's timers are moved forward by
    // that much.
    timers_.Advance(kClickWaitMs);
    QListWidget& menu = *Window().LS[0];
    ASSERT_TRUE(menu.isVisible());
    ASSERT_EQ(Window().PopupListCode, PopupCode::RowMenu);
    int deleteRow = -1;
    for (int i = 0; i < Window().PopupList(0).count(); ++i) {
        // Found by the command code stored with the item, not by its text, so the wording of the
        // menu does not matter. Should the code be missing, deleteRow stays -1 and the assertion
        // below stops the test.
        if (Window().PopupList(0).itemData(i) == 2) {
            deleteRow = i;
        }
    }
    ASSERT_GE(deleteRow, 0) << "the row menu offers Delete";
    SaveWindowPicture(QStringLiteral("row_menu_delete.png"));
    // A real click on the middle of the item, sent to the viewport because visualItemRect gives
    // viewport coordinates.
    QTest::mouseClick(menu.viewport(), Qt::LeftButton, {}, menu.visualItemRect(menu.item(deleteRow)).center());
    Settle();
    ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("D"));
    SaveWindowPicture(QStringLiteral("delete_question.png"));
    DoMsgFirstButton();
    Settle();

    EXPECT_EQ(RecordIdOf(TableNumber::Actions, target.ActionID), 0);
    for (int r = FirstRow(); r < ListPage().RowsPainted; ++r) {
        EXPECT_NE(ListsState().RowRecordID[std::size_t(r)], recordId);
    }
    EXPECT_EQ(ListPage().RowsPainted, FirstRow() + 2);
    EXPECT_EQ(Log(), (std::vector<std::tuple<qint32, qint32, qint32>>{{TableNumber::Actions, target.GID,
                                                                        target.ActionID}}));
    ExpectSumsAndPaymentsAsRebuilt();
    SaveWindowPicture(QStringLiteral("actions_after_delete.png"));

    // Button 5 of the bottom bar: the screen's commands.
    const auto& bounds = Fonts().BottomBarBounds;
    // The bounds count from 0, so button 5 lies between entries 4 and 5. The click goes to the
    // middle of that span, and halfway between the bottom of the list and the bottom of the work
    // area.
    const QPoint button5((bounds[4] + bounds[5]) / 2, (LayoutMetrics().ListBottom + Shell().WorkHeight) / 2);
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, button5);
    Settle();
    EXPECT_TRUE(menu.isVisible());
    // The same list widget serves both menus, so its being visible is not enough; the code tells
    // that it now holds the screen's commands and not the row menu.
    EXPECT_EQ(Window().PopupListCode, PopupCode::ScreenCommands);
    SaveWindowPicture(QStringLiteral("context_popup_started.png"));
}

}  // namespace
