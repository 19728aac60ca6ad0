// The record commands on real tables of the started program: what each
// leaves in the actions, lines, monthly sums and payments, and that the sums
// and payments stay what a rebuild and a recalculation make of the actions.
#include "program_fixture.h"

#include "../detail/save_support.h"
#include "../tablestore/fault_env.h"
#include "fault_points.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_lifecycle.h"
#include "detail/detail_mapping.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/merge_data_set.h"
#include "detail/record_commands.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/recalculation.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/store_tuning.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

using namespace save_test;

namespace {

constexpr qint32 kCard = 11;  // paid off from kBank
constexpr qint32 kBank = 12;
constexpr qint32 kCash = 14;
constexpr std::array<qint32, 3> kAccounts = {kCard, kBank, kCash};

constexpr std::array<int, 4> kSecondSetTables = {TableNumber::NActions, TableNumber::NActionCategories,
                                                 TableNumber::NActionPersons, TableNumber::CBNActionFields};

struct LineSpec {
    qint32 category;
    double amount;
};

class RecordCommandsTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Money().PaymentHorizon = PaymentHorizonDate;
        Settings().WeeklyDayOff = 0;
        Settings().ConfirmDelete = false;
        ASSERT_TRUE(WriteCardBankAndCash(kCard, kBank, kCash));
        // 1000 > 1001 > 1002, 1000 > 1004.
        WriteCategoryTree({{1000, 0}, {1001, 1000}, {1002, 1001}, {1004, 1000}, {27, 0}});
        ClearData();
        Show(3);
    }

    static void Empty(int table)
    {
        db::Handle h = 0;
        if (OpenTableByNumber(table, h, OpenModeReadWrite)) {
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
    }

    static void ClearData()
    {
        for (int t : {TableNumber::Actions, TableNumber::ActionCategories, TableNumber::ActionPersons,
                      TableNumber::CBActionFields, TableNumber::NActions, TableNumber::NActionCategories,
                      TableNumber::NActionPersons, TableNumber::CBNActionFields, TableNumber::DelRec}) {
            Empty(t);
        }
        ClearSums();
        // The recalculation keeps bank lines: the payments go first.
        for (const qint32 id : AccountIds()) {
            if (const db::Handle h = OpenPaymentsDatabase(id, OpenModeReadWrite); h != 0) {
                db::DeleteAllRecords(h);
                db::CloseDatabase(h);
            }
        }
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
    }

    static qint32 AddRow(int table, const db::Record& row)
    {
        db::Handle h = 0;
        if (!OpenTableByNumber(table, h, OpenModeReadWrite)) {
            return 0;
        }
        db::AddNew(h);
        db::WriteRecord(h, row);
        db::UpdateRecord(h);
        const qint32 id = db::CurrentRecordID(h);
        db::CloseDatabase(h);
        return id;
    }

    static qint32 RowCount(int table)
    {
        db::Handle h = 0;
        if (!OpenTableByNumber(table, h, OpenModeRead)) {
            return -1;
        }
        const qint32 n = db::RecordCount(h);
        db::CloseDatabase(h);
        return n;
    }

    // Every record of a table as text, in its order.
    static QStringList Dump(const QString& fileName)
    {
        QStringList out;
        db::Handle h = 0;
        if (!OpenPDBFile(fileName, h, OpenModeRead, 0)) {
            return {QStringLiteral("does not open")};
        }
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            out << db::ReadRecordText(h);
        }
        db::CloseDatabase(h);
        return out;
    }
    static QStringList Dump(int table) { return Dump(DataStore().TableFileNames[std::size_t(table)]); }

    static quint8 TypeOf(qint32 account) { return account == kCard ? 1 : account == kBank ? 2 : 3; }

    static ActionRecord Single(qint32 account, double date, double amount, const QString& text)
    {
        return OneTimeAction(account, TypeOf(account), date, amount, text);
    }

    static ActionRecord Monthly(qint32 account, double start, double end, double amount, const QString& text)
    {
        return MonthlyAction(account, TypeOf(account), start, end, amount, text);
    }

    // The action stored with committed lines in a set's tables (actions,
    // category lines); its ID from CalcUID. Sums and payments are not made.
    static qint32 Store(ActionRecord a, const std::vector<LineSpec>& lines, int actionsTable = TableNumber::Actions)
    {
        const int linesTable =
            actionsTable == TableNumber::Actions ? TableNumber::ActionCategories : TableNumber::NActionCategories;
        db::Handle h = 0;
        if (!OpenTableByNumber(actionsTable, h, OpenModeReadWrite)) {
            return 0;
        }
        const qint32 id = AddNewActionRecord(h, a);
        db::CloseDatabase(h);
        qint16 order = 0;
        for (const LineSpec& l : lines) {
            AddRow(linesTable, {id, order++, qint16(0), l.category, l.amount, 1.0f, qint32(0), qint32(0), qint32(0)});
        }
        return id;
    }

    // The sums and payments made from the actions as they stand.
    static void Rebuild()
    {
        RebuildMonthlySums();
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
    }

    static std::map<qint32, std::vector<PaymentView>> AllPayments()
    {
        std::map<qint32, std::vector<PaymentView>> out;
        for (qint32 id : kAccounts) {
            out[id] = ReadPaymentViews(id);
        }
        return out;
    }

    static void ExpectSumsAsRebuilt()
    {
        const Sums now = ReadSums();
        RebuildMonthlySums();
        EXPECT_EQ(ReadSums(), now) << "the sums as a rebuild makes them";
    }

    // The sums equal a fresh rebuild and the payments a full recalculation.
    static void ExpectConsistent()
    {
        ExpectSumsAsRebuilt();
        const auto payments = AllPayments();
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
        EXPECT_EQ(AllPayments(), payments) << "the payments as a recalculation makes them";
    }

    static const ActionRecord* ByText(const std::vector<ActionRecord>& actions, const QString& text)
    {
        const auto it = std::find_if(actions.begin(), actions.end(),
                                     [&](const ActionRecord& a) { return a.Description == text; });
        return it == actions.end() ? nullptr : &*it;
    }

    static std::vector<Line> LinesOf(qint32 owner)
    {
        std::vector<Line> out;
        for (const Line& l : ReadLines(1)) {
            if (l.owner == owner) {
                out.push_back(l);
            }
        }
        return out;
    }

    static qint32 PaymentsOf(qint32 account, qint32 actionId)
    {
        const auto rows = ReadPaymentViews(account);
        return qint32(std::count_if(rows.begin(), rows.end(),
                                    [&](const PaymentView& r) { return std::get<0>(r) == actionId; }));
    }

    // A payment row of the account's table, by its record ID.
    static PaymentRecord PaymentAt(qint32 account, qint32 recordId)
    {
        PaymentRecord p;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        if (h != 0 && db::GoToRecordID(h, recordId)) {
            ReadRecordInto(h, p);
        }
        if (h != 0) {
            db::CloseDatabase(h);
        }
        return p;
    }

    // The record ID of the action's first payment in the account's table.
    static qint32 PaymentRecordOf(qint32 account, qint32 actionId)
    {
        qint32 id = 0;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        if (h != 0 && db::FindFirst(h, pfActionID, actionId)) {
            id = db::CurrentRecordID(h);
        }
        if (h != 0) {
            db::CloseDatabase(h);
        }
        return id;
    }

    // A bank line as the site's import leaves it: no action, its own status.
    void ShowPayments(qint32 account)
    {
        ListPage().PaymentsAccount = account;
        Show(9);
        ListPage().SelectedCursor = 0;
    }

    // The Actions screen shown with the action selected.
    void SelectOnActions(qint32 actionId)
    {
        Show(3);
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Actions, h, OpenModeRead));
        ASSERT_TRUE(db::FindFirst(h, 0, actionId));
        ListPage().SelectedRecordID = db::CurrentRecordID(h);
        db::CloseDatabase(h);
        ListPage().SelectedCursor = 0;
    }

    // The selected row's record read again, as the list screens do it.
    static void ReloadSelectedThroughTheList()
    {
        DetailServices().ReloadSelectedRecord = [] {
            bool ok = false;
            DetailServices().OpenScreenTables(0, OpenModeRead, ok);
            const db::Handle h = Lookups().ScreenTableHandles[0];
            const bool found = ok && h != 0 && db::GoToRecordID(h, ListPage().SelectedRecordID) && ReadScreenRecord(0);
            DetailServices().CloseScreenTables();
            return found;
        };
    }
};

TEST_F(RecordCommandsTest, MergingMovesEveryActionOfTheSecondSetWithItsLinesUnderNewIds)
{
    const qint32 kept = Store(Single(kBank, D(2026, 2, 3), -90, "kept"), {{1002, -90}});
    Rebuild();
    const qint32 a = Store(Monthly(kBank, D(2026, 1, 10), D(2026, 6, 10), -100, "rent"),
                           {{1002, -50}, {1004, -30}, {1001, -20}}, TableNumber::NActions);
    const qint32 b = Store(Single(kCash, D(2026, 3, 5), -60, "market"), {{1004, -10}, {1002, -20}, {1001, -30}},
                           TableNumber::NActions);
    AddRow(TableNumber::NActionPersons, {a, qint16(0), qint16(0), qint32(7), -100.0, qint32(0), qint32(0), qint32(0)});
    AddRow(TableNumber::CBNActionFields, {b, qint32(3), QStringLiteral("note"), qint32(0), qint32(0)});

    ASSERT_TRUE(MergeSecondDataSet());

    for (int t : kSecondSetTables) {
        EXPECT_EQ(RowCount(t), 0) << "second-set table " << t;
    }
    const auto actions = ReadActions();
    ASSERT_EQ(actions.size(), 3u);
    const ActionRecord* rent = ByText(actions, "rent");
    const ActionRecord* market = ByText(actions, "market");
    ASSERT_TRUE(rent && market);
    const std::set<qint32> ids = {kept, rent->ActionID, market->ActionID};
    EXPECT_EQ(ids.size(), 3u) << "every moved action has an ID of its own";
    EXPECT_EQ(rent->Amount, -100);
    EXPECT_EQ(rent->ActionEndTime, D(2026, 6, 10));
    EXPECT_EQ(LinesOf(rent->ActionID),
              (std::vector<Line>{{rent->ActionID, 0, 1002, -50}, {rent->ActionID, 0, 1004, -30}, {rent->ActionID, 0, 1001, -20}}));
    EXPECT_EQ(LinesOf(market->ActionID), (std::vector<Line>{{market->ActionID, 0, 1004, -10},
                                                            {market->ActionID, 0, 1002, -20},
                                                            {market->ActionID, 0, 1001, -30}}));
    EXPECT_EQ(ReadLines(1).size(), 7u);
    EXPECT_EQ(ReadLines(2), (std::vector<Line>{{rent->ActionID, 0, 7, -100}}));
    const QStringList fields = Dump(TableNumber::CBActionFields);
    ASSERT_EQ(fields.size(), 1);
    EXPECT_TRUE(fields[0].startsWith(QString::number(market->ActionID) + "\t3\tnote")) << fields[0].toStdString();
    EXPECT_EQ(PaymentsOf(kBank, rent->ActionID), 6);
    EXPECT_EQ(PaymentsOf(kCash, market->ActionID), 1);
    EXPECT_EQ(ReadSums().at({D(2026, 3, 1), 1000}), (Sum{"c 1 -160", 6})) << "rent's March and market, three lines each";
    ExpectConsistent();
}

TEST_F(RecordCommandsTest, AMergeCutShortAnywhereAndRunAgainMovesEveryActionOnce)
{
    const auto seed = [this] {
        ClearData();
        Store(Single(kBank, D(2026, 2, 3), -90, "kept"), {{1002, -90}});
        Rebuild();
        Store(Monthly(kBank, D(2026, 1, 10), D(2026, 4, 10), -100, "one"), {{1002, -60}, {1004, -40}},
              TableNumber::NActions);
        Store(Single(kCash, D(2026, 3, 5), -60, "two"), {{1004, -60}}, TableNumber::NActions);
        Store(Single(kCard, D(2026, 5, 9), -30, "three"), {{1001, -10}, {1002, -20}}, TableNumber::NActions);
    };
    seed();
    storetest::FaultEnv probe;
    db::SetStoreEnv(&probe);
    ASSERT_TRUE(MergeSecondDataSet());
    db::SetStoreEnv(nullptr);
    const long long calls = probe.calls;
    ASSERT_GT(calls, 0);

    bool cutBetweenActions = false;
    for (int step = 0; step <= 12; ++step) {
        const long long crashAfter = calls * step / 12;
        SCOPED_TRACE(testing::Message() << "stopped after " << crashAfter << " of " << calls << " calls");
        seed();
        storetest::FaultEnv faults;
        faults.crashAfter = crashAfter;
        db::SetStoreEnv(&faults);
        try {
            MergeSecondDataSet();
        } catch (const ProgramEnded&) {
        }
        db::SetStoreEnv(nullptr);
        // As a new process finds the folder.
        db::AbandonAllTablesForTest();
        CloseMoneyTables();
        const size_t movedBefore = ReadActions().size() - 1;
        cutBetweenActions = cutBetweenActions || (movedBefore > 0 && movedBefore < 3);

        ASSERT_TRUE(MergeSecondDataSet());
        const auto actions = ReadActions();
        ASSERT_EQ(actions.size(), 4u);
        for (const char* text : {"kept", "one", "two", "three"}) {
            EXPECT_EQ(std::count_if(actions.begin(), actions.end(),
                                    [&](const ActionRecord& a) { return a.Description == text; }),
                      1)
                << text;
        }
        EXPECT_EQ(RowCount(TableNumber::NActions), 0);
        EXPECT_EQ(RowCount(TableNumber::NActionCategories), 0);
        EXPECT_EQ(ReadLines(1).size(), 6u) << "no line twice, none lost";
        for (const ActionRecord& a : actions) {
            EXPECT_FALSE(LinesOf(a.ActionID).empty()) << a.Description.toStdString();
        }
        ExpectConsistent();
    }
    EXPECT_TRUE(cutBetweenActions) << "some run stopped with a part of the set moved";
}

TEST_F(RecordCommandsTest, MatchingGivesTheMarkedBankLineThePlannedPaymentsActionAndFreesThePlannedOne)
{
    struct Case {
        const char* bankText;
        const char* expectedText;
    };
    for (const Case& c : {Case{"", "rent"}, Case{"bank says so", "bank says so"}}) {
        SCOPED_TRACE(c.bankText);
        ClearData();
        const qint32 action = Store(Single(kBank, D(2026, 3, 14), -300, "rent"), {{1002, -300}});
        Rebuild();
        const qint32 planned = PaymentRecordOf(kBank, action);
        const qint32 bank = AddBankLine(kBank, D(2026, 3, 16), -300, c.bankText);
        ShowPayments(kBank);
        ListPage().SelectedRecordID = planned;
        ListPage().HeldPaymentRecord = bank;
        ListPage().HeldPaymentAccount = kBank;

        EXPECT_EQ(MatchPaymentWithBankLine(), MatchResult::Done);
        const PaymentRecord line = PaymentAt(kBank, bank);
        EXPECT_EQ(line.ActionID, action);
        EXPECT_EQ(line.ActionTime, D(2026, 3, 14));
        EXPECT_EQ(line.PaymentTime, D(2026, 3, 16)) << "the bank's date stays";
        EXPECT_EQ(line.Description, c.expectedText);
        EXPECT_EQ(PaymentAt(kBank, planned).PaymentInfo, FreePaymentInfo);
        EXPECT_EQ(PaymentsOf(kBank, action), 1) << "the bank line alone";
    }
}

TEST_F(RecordCommandsTest, AMatchThatCannotBeMadeChangesNoPayment)
{
    const qint32 action = Store(Single(kBank, D(2026, 3, 14), -300, "rent"), {{1002, -300}});
    Rebuild();
    const qint32 planned = PaymentRecordOf(kBank, action);
    const qint32 bank = AddBankLine(kBank, D(2026, 3, 16), -300, "bank");
    struct Case {
        const char* what;
        qint32 screen;
        qint32 selected;
        qint32 marked;
        qint32 expected;
    };
    const Case cases[] = {
        {"the marked payment matched with itself", 9, bank, bank, MatchResult::SamePayment},
        {"nothing marked", 9, planned, 0, MatchResult::MarkedGone},
        {"the marked payment gone", 9, planned, bank + 1000, MatchResult::MarkedGone},
        {"the selected payment gone", 9, bank + 1000, bank, MatchResult::SelectedGone},
        {"not on Payments", 3, planned, bank, MatchResult::NotOnPayments},
    };
    const QStringList before = Dump(PaymentsTableFileName(kBank));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowPayments(kBank);
        Shell().CurrentScreenType = c.screen;
        ListPage().SelectedRecordID = c.selected;
        ListPage().HeldPaymentRecord = c.marked;
        ListPage().HeldPaymentAccount = kBank;
        EXPECT_EQ(MatchPaymentWithBankLine(), c.expected);
        EXPECT_EQ(Dump(PaymentsTableFileName(kBank)), before);
    }
}

TEST_F(RecordCommandsTest, DetachingAPaymentLeavesItsActionAsItWas)
{
    const qint32 action = Store(Single(kBank, D(2026, 3, 14), -300, "rent"), {{1002, -300}});
    Rebuild();
    const QStringList actions = Dump(TableNumber::Actions);
    const qint32 payment = PaymentRecordOf(kBank, action);
    ShowPayments(kBank);
    UnlinkPaymentFromAction(payment);
    EXPECT_EQ(PaymentAt(kBank, payment).ActionID, 0);
    EXPECT_EQ(PaymentAt(kBank, payment).OrigAmount, -300);
    EXPECT_EQ(Dump(TableNumber::Actions), actions);
    EXPECT_EQ(LinesOf(action), (std::vector<Line>{{action, 0, 1002, -300}}));
}

TEST_F(RecordCommandsTest, ABankLineGetsAnActionOfItsAmountDateAndCategory)
{
    const qint32 bank = AddBankLine(kBank, D(2026, 3, 5), -250, "Supermarket");
    // A new record being entered in the window: its line is no one's yet.
    AddLine(1, {0, 1, 1001, -5});
    ShowPayments(kBank);
    ListPage().SelectedRecordID = bank;

    NewActionFromBankLine(1004);

    const auto actions = ReadActions();
    ASSERT_EQ(actions.size(), 1u);
    const ActionRecord& a = actions[0];
    EXPECT_GT(a.ActionID, 0);
    EXPECT_EQ(a.AccountID, kBank);
    EXPECT_EQ(a.Amount, -250);
    EXPECT_EQ(a.ActionTime, D(2026, 3, 5));
    EXPECT_EQ(a.ActionEndTime, D(2026, 3, 5));
    EXPECT_EQ(a.FirstPaymentDate, D(2026, 3, 5));
    EXPECT_EQ(a.Description, "Supermarket");
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{0, 1, 1001, -5}, {a.ActionID, 0, 1004, -250}}))
        << "the window's work copy untouched";
    EXPECT_EQ(PaymentAt(kBank, bank).ActionID, a.ActionID);
    EXPECT_EQ(ReadSums(), (Sums{{{D(2026, 3, 1), 1000}, {"c 1 -250", 1}}, {{D(2026, 3, 1), 1004}, {"c 1 -250", 1}}}));
    ExpectSumsAsRebuilt();
}

TEST_F(RecordCommandsTest, AnActionForABankLineNeedsAnAccount)
{
    Empty(TableNumber::Accounts);
    ListPage().PaymentsAccount = kBank;
    EXPECT_EQ(CreateAutoAction(1004, -250, 1, D(2026, 3, 5), D(2026, 3, 5), "x"), 0);
    EXPECT_TRUE(ReadActions().empty());
    EXPECT_TRUE(ReadLines(1).empty());
}

TEST_F(RecordCommandsTest, DuplicatingAVendorSavesItAgainUnderAMarkedName)
{
    ReloadSelectedThroughTheList();
    Show(2);
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::UserVendors, h, OpenModeReadWrite));
    db::DeleteAllRecords(h);
    db::CloseDatabase(h);
    VendorRecord v;
    v.VendorID = 5;
    v.VendorName = QStringLiteral("Grocer");
    v.VendorDescription = QStringLiteral("corner shop");
    ASSERT_TRUE(OpenTableByNumber(TableNumber::UserVendors, h, OpenModeReadWrite));
    db::AddNew(h);
    WriteRecordFrom(h, v);
    db::UpdateRecord(h);
    ListPage().SelectedRecordID = db::CurrentRecordID(h);
    db::CloseDatabase(h);
    ListPage().SelectedCursor = 0;

    DuplicateRecord();

    std::vector<VendorRecord> vendors;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::UserVendors, h, OpenModeRead));
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        ReadRecordInto(h, vendors.emplace_back());
    }
    db::CloseDatabase(h);
    ASSERT_EQ(vendors.size(), 2u);
    const VendorRecord& copy = vendors[0].VendorID == 5 ? vendors[1] : vendors[0];
    EXPECT_EQ(copy.VendorName, "Grocer " + GetResourceText(61, 170));
    EXPECT_EQ(copy.VendorDescription, "corner shop");
    EXPECT_NE(copy.VendorID, 5);
    EXPECT_GT(copy.VendorID, 0);
}

TEST_F(RecordCommandsTest, DuplicatingAnActionCopiesItsLinesSumsAndPayments)
{
    ReloadSelectedThroughTheList();
    const qint32 source = Store(Single(kBank, D(2026, 3, 14), -300, "rent"), {{1002, -100}, {1004, -200}});
    Rebuild();
    SelectOnActions(source);

    DuplicateRecord();

    const auto actions = ReadActions();
    ASSERT_EQ(actions.size(), 2u);
    const ActionRecord& copy = actions[0].ActionID == source ? actions[1] : actions[0];
    EXPECT_NE(copy.ActionID, source);
    EXPECT_GT(copy.ActionID, 0);
    EXPECT_EQ(copy.Amount, -300);
    EXPECT_EQ(copy.ActionTime, D(2026, 3, 14));
    EXPECT_EQ(copy.Description, "rent");
    EXPECT_EQ(LinesOf(copy.ActionID), (std::vector<Line>{{copy.ActionID, 0, 1002, -100}, {copy.ActionID, 0, 1004, -200}}));
    EXPECT_EQ(LinesOf(source), (std::vector<Line>{{source, 0, 1002, -100}, {source, 0, 1004, -200}}));
    EXPECT_EQ(PaymentsOf(kBank, copy.ActionID), 1);
    EXPECT_EQ(ReadSums().at({D(2026, 3, 1), 1000}), (Sum{"c 1 -600", 4}));
    ExpectConsistent();
}

TEST_F(RecordCommandsTest, SplittingARepeatingActionKeepsItsSumsAndPaymentsWhole)
{
    struct Case {
        const char* what;
        double date;
        bool oneTime;
        double earlierEnd;   // 0: no earlier copy
        qint32 earlierPayments;
        double restart;      // 0: the action is deleted
        qint32 restPayments;
    };
    const Case cases[] = {
        {"in the middle", D(2026, 4, 20), false, D(2026, 4, 19), 4, D(2026, 5, 20), 1},
        {"at an occurrence, with its own action", D(2026, 4, 10), true, D(2026, 4, 9), 3, D(2026, 5, 10), 2},
        {"at the last occurrence", D(2026, 6, 10), true, D(2026, 6, 9), 5, 0, 0},
        {"at the start", D(2026, 1, 10), false, 0, 0, D(2026, 2, 10), 5},
        {"after the end", D(2026, 7, 20), false, D(2026, 6, 10), 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearData();
        const qint32 id = Store(Monthly(kBank, D(2026, 1, 10), D(2026, 6, 10), -100, "rent"), {{1002, -60}, {1004, -40}});
        Rebuild();
        std::vector<qint32> deleted;
        DetailServices().DeleteRecordByID = [&](qint32 actionId) {
            deleted.push_back(actionId);
            DeleteActionByID(actionId);
        };

        ASSERT_TRUE(SplitRecurringAction(id, kBank, c.date, c.oneTime));

        const auto actions = ReadActions();
        const auto it = std::find_if(actions.begin(), actions.end(), [&](const ActionRecord& a) {
            return a.ActionID != id && a.SpecialID == 2;
        });
        if (c.earlierEnd != 0) {
            ASSERT_NE(it, actions.end());
            EXPECT_EQ(it->ActionTime, D(2026, 1, 10));
            EXPECT_EQ(it->ActionEndTime, c.earlierEnd);
            EXPECT_EQ(PaymentsOf(kBank, it->ActionID), c.earlierPayments);
            EXPECT_EQ(LinesOf(it->ActionID), (std::vector<Line>{{it->ActionID, 0, 1002, -60}, {it->ActionID, 0, 1004, -40}}));
        } else {
            EXPECT_EQ(it, actions.end());
        }
        const auto single = std::find_if(actions.begin(), actions.end(),
                                         [&](const ActionRecord& a) { return a.SpecialID == 1; });
        if (c.oneTime) {
            ASSERT_NE(single, actions.end());
            EXPECT_EQ(single->ActionTime, c.date);
            EXPECT_EQ(single->ActionEndTime, c.date);
            EXPECT_EQ(single->FirstPaymentDate, c.date);
            EXPECT_EQ(single->StatMonthCount, 1);
            EXPECT_EQ(PaymentsOf(kBank, single->ActionID), 1);
            EXPECT_EQ(LinesOf(single->ActionID).size(), 2u);
        } else {
            EXPECT_EQ(single, actions.end());
        }
        const auto self = std::find_if(actions.begin(), actions.end(),
                                       [&](const ActionRecord& a) { return a.ActionID == id; });
        if (c.restart != 0) {
            ASSERT_NE(self, actions.end());
            EXPECT_EQ(self->ActionTime, c.restart);
            EXPECT_EQ(self->ActionEndTime, D(2026, 6, 10));
            EXPECT_EQ(PaymentsOf(kBank, id), c.restPayments);
            EXPECT_TRUE(deleted.empty());
        } else {
            EXPECT_EQ(self, actions.end());
            EXPECT_EQ(deleted, std::vector<qint32>{id}) << "through the delete path";
            EXPECT_TRUE(LinesOf(id).empty());
        }
        ExpectConsistent();
        DetailServices().DeleteRecordByID = [](qint32) {};
    }
}

// The second set has IDs of its own, which the normal set may use too: an
// action of the second set with no occurrence left after the split goes
// from the second set, never an action of the normal set.
TEST_F(RecordCommandsTest, ASplitInTheSecondSetDeletesFromTheSecondSet)
{
    const qint32 normal = Store(Single(kBank, D(2026, 3, 14), -300, "normal"), {{1002, -300}});
    Rebuild();
    const qint32 second = Store(Monthly(kBank, D(2026, 1, 10), D(2026, 3, 10), -100, "second"),
                                {{1002, -60}, {1004, -40}}, TableNumber::NActions);
    ASSERT_EQ(second, normal) << "the fixture needs the same ID in both sets";
    const Sums sums = ReadSums();
    Settings().SecondSetActive = {true, true};

    ASSERT_TRUE(SplitRecurringAction(second, kBank, D(2026, 3, 10), true));

    Settings().SecondSetActive = {false, false};
    const auto normalActions = ReadActions();
    ASSERT_EQ(normalActions.size(), 1u) << "the normal set untouched";
    EXPECT_EQ(normalActions[0].Description, "normal");
    EXPECT_EQ(LinesOf(normal), (std::vector<Line>{{normal, 0, 1002, -300}}));
    const auto secondActions = ReadActions(TableNumber::NActions);
    EXPECT_EQ(secondActions.size(), 2u) << "the earlier copy and the one-time copy";
    EXPECT_NE(ByText(secondActions, "second"), nullptr);
    for (const ActionRecord& a : secondActions) {
        EXPECT_NE(a.ActionID, second) << "the split action gone from the second set";
    }
    EXPECT_EQ(ReadSums(), sums) << "the second set has no sums";
    ExpectConsistent();
}

TEST_F(RecordCommandsTest, OnlyARepeatingActionIsSplit)
{
    const qint32 id = Store(Single(kBank, D(2026, 3, 14), -300, "once"), {{1002, -300}});
    Rebuild();
    const QStringList before = Dump(TableNumber::Actions);
    EXPECT_FALSE(SplitRecurringAction(id, kBank, D(2026, 3, 20), true));
    EXPECT_FALSE(SplitRecurringAction(id + 999, kBank, D(2026, 3, 20), true));
    EXPECT_EQ(Dump(TableNumber::Actions), before);
}

TEST_F(RecordCommandsTest, NextOccurrencesFollowTheRepeat)
{
    struct Case {
        quint8 special;
        double from;
        double next;
    };
    for (const Case& c : {Case{255, D(2026, 4, 20), D(2026, 4, 27)}, Case{254, D(2026, 4, 20), D(2026, 5, 4)},
                          Case{2, D(2026, 1, 31), D(2026, 3, 3)}, Case{4, D(2026, 11, 15), D(2027, 2, 15)}}) {
        EXPECT_EQ(NextOccurrenceAfter(c.special, c.from), c.next) << int(c.special);
    }
}

TEST_F(RecordCommandsTest, ARepairKeepsEveryRecord)
{
    const qint32 id = Store(Monthly(kBank, D(2026, 1, 10), D(2026, 4, 10), -100, "rent"), {{1002, -60}, {1004, -40}});
    Store(Single(kCard, D(2026, 2, 3), -90, "shoes"), {{1004, -90}});
    AddRow(TableNumber::ActionPersons, {id, qint16(0), qint16(0), qint32(7), -100.0, qint32(0), qint32(0), qint32(0)});
    Rebuild();
    BalanceRecord b;
    b.Date = D(2026, 1, 1);
    b.Balance = 1000;
    const db::Handle bh = OpenBalancesDatabase(kBank, OpenModeReadWrite);
    ASSERT_NE(bh, 0);
    db::AddNew(bh);
    WriteRecordFrom(bh, b);
    db::UpdateRecord(bh);
    db::CloseDatabase(bh);

    struct Case {
        qint32 row;
        std::vector<QString> files;
    };
    const auto file = [](int table) { return DataStore().TableFileNames[std::size_t(table)]; };
    const Case cases[] = {
        {8, {file(TableNumber::Actions)}},
        {9, {PaymentsTableFileName(kCard), PaymentsTableFileName(kBank), PaymentsTableFileName(kCash)}},
        {10, {BalancesTableFileName(kBank)}},
        {11, {file(TableNumber::Accounts)}},
        {14, {file(TableNumber::ActionCategories)}},
        {15, {file(TableNumber::ActionPersons)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::vector<QStringList> before;
        qsizetype records = 0;
        for (const QString& f : c.files) {
            before.push_back(Dump(f));
            records += before.back().size();
        }
        EXPECT_GT(records, 0) << "something to keep";
        RepairSystemStatusRow(c.row);
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(Dump(c.files[i]), before[i]) << c.files[i].toStdString();
        }
    }
}

TEST_F(RecordCommandsTest, DeletingAPaymentsActionTakesItsLinesSumsAndPaymentsAndLogsIt)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "asked first" : "at once");
        ClearData();
        ActionRecord gone = Monthly(kBank, D(2026, 1, 10), D(2026, 4, 10), -100, "rent");
        gone.GID = 77;
        const qint32 id = Store(gone, {{1002, -60}, {1004, -40}});
        const qint32 other = Store(Single(kBank, D(2026, 2, 3), -90, "shoes"), {{1004, -90}});
        Rebuild();
        ShowPayments(kBank);
        Settings().ConfirmDelete = confirm;

        AskDeletePaymentAction(id);
        if (confirm) {
            EXPECT_EQ(MessagePanel().PendingMsgAction, "DPA");
            EXPECT_EQ(ReadActions().size(), 2u) << "nothing before the answer";
            DoMsgFirstButton();
        }

        const auto actions = ReadActions();
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].ActionID, other);
        EXPECT_TRUE(LinesOf(id).empty());
        EXPECT_EQ(PaymentsOf(kBank, id), 0);
        EXPECT_EQ(PaymentsOf(kBank, other), 1);
        const QStringList log = Dump(TableNumber::DelRec);
        ASSERT_EQ(log.size(), 1);
        DelRecEntry entry;
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::DelRec, h, OpenModeRead));
        db::MoveFirst(h);
        ReadRecordInto(h, entry);
        db::CloseDatabase(h);
        EXPECT_EQ(entry.TableID, TableNumber::Actions);
        EXPECT_EQ(entry.TUID, id);
        EXPECT_EQ(entry.TGID, 77);
        ExpectConsistent();
    }
}

TEST_F(RecordCommandsTest, AnActionAlreadyGoneIsNeitherDeletedNorLogged)
{
    ShowPayments(kBank);
    DetailState().ActionToDelete = 4242;
    EXPECT_FALSE(DeletePaymentAction());
    EXPECT_TRUE(Dump(TableNumber::DelRec).isEmpty());
}

// What a record command may change, the actions' IDs ranked
// (fault_points::RanksOfIds) and their record numbers left out.
struct Data {
    using Action = std::tuple<qint32, qint32, double, double, QString>;  // set, account, date, amount, text
    std::vector<std::pair<Action, qint32>> actions;
    std::vector<Line> lines;
    std::vector<Line> personLines;
    Sums sums;
    std::map<qint32, std::vector<PaymentView>> payments;
    bool operator==(const Data&) const = default;
};

class RecordCommandFaultTest : public RecordCommandsTest {
protected:
    static Data Read()
    {
        Data d;
        for (const int set : {TableNumber::Actions, TableNumber::NActions}) {
            for (const ActionRecord& a : ReadActions(set)) {
                d.actions.push_back({{set, a.AccountID, a.ActionTime, a.Amount, a.Description}, a.ActionID});
            }
        }
        const auto ranks = fault_points::RanksOfIds(d.actions);
        for (auto& [action, id] : d.actions) {
            id = fault_points::Ranked(ranks, id);
        }
        std::sort(d.actions.begin(), d.actions.end());
        d.lines = ReadLines(ChildTableKind::CategoryLines);
        d.personLines = ReadLines(ChildTableKind::PersonLines);
        for (std::vector<Line>* lines : {&d.lines, &d.personLines}) {
            for (Line& l : *lines) {
                l.owner = fault_points::Ranked(ranks, l.owner);
            }
            std::sort(lines->begin(), lines->end(), [](const Line& x, const Line& y) {
                return std::tie(x.owner, x.workEria, x.item, x.amount) < std::tie(y.owner, y.workEria, y.item, y.amount);
            });
        }
        d.sums = ReadSums();
        d.payments = AllPayments();
        for (auto& [account, rows] : d.payments) {
            for (PaymentView& r : rows) {
                std::get<0>(r) = fault_points::Ranked(ranks, std::get<0>(r));
            }
            std::sort(rows.begin(), rows.end());
        }
        return d;
    }

    // Which of the folder's invariants hold: sums as a rebuild makes them
    // and payments as a recalculation makes them, always or once the
    // command is done (its start lacks what it brings back); only the sums
    // where bank lines are matched (a recalculation drops them).
    enum class Invariants { Always, WhenDone, SumsOnly };

    // How a command may stop: done whole or left as before, and then with a
    // message; the merge also between two whole actions (with a message).
    enum class Stops { WholeAndTold, BetweenActions };

    // The command run with a store error at each file call.
    void CommandWithFaults(const char* name, const std::function<void()>& seed, const std::function<void()>& command,
                           Stops stops = Stops::WholeAndTold, Invariants invariants = Invariants::Always)
    {
        Data before;
        Data after;
        int asBefore = 0;
        int told = 0;
        const auto start = [&] {
            seed();
            CloseMoneyTables();
            before = Read();
            messages_.Clear();
            MessagePanel().MessageText.clear();
        };
        const auto check = [&](long long failedCall) {
            const Data now = Read();
            if (failedCall == 0) {
                after = now;
                ASSERT_NE(now, before) << "the command changed nothing";
            }
            const bool toldNow = !messages_.Texts().isEmpty() || !MessagePanel().MessageText.isEmpty();
            if (now == before) {
                ++asBefore;
                told += toldNow ? 1 : 0;
            } else if (stops == Stops::WholeAndTold) {
                EXPECT_EQ(now, after) << "the folder holds a part of the command";
            }
            // Stopped short of its end, the command says what failed.
            EXPECT_TRUE(toldNow || failedCall == 0 || now == after) << "the user was not told";
            ExpectSetWhole(TableNumber::Actions, TableNumber::ActionCategories, TableNumber::ActionPersons);
            ExpectSetWhole(TableNumber::NActions, TableNumber::NActionCategories, TableNumber::NActionPersons);
            if (invariants == Invariants::SumsOnly) {
                ExpectSumsAsRebuilt();
            } else if (invariants == Invariants::Always || now == after) {
                ExpectConsistent();
            }
        };
        const fault_points::Figures f = fault_points::RunWithFaults(start, command, check);
        std::cout << "[ faults   ] " << name << ": " << f.calls << " file calls, " << f.injected
                  << " runs with one failing, " << asBefore << " left as before (" << told << " with a message)\n";
        EXPECT_GT(told, 0) << "no fault stopped the command with a message";

        // The program goes on: the command, without faults, runs through.
        start();
        command();
        EXPECT_EQ(Read(), after);
    }

    static qint32 SeedRentAndShop()
    {
        ClearData();
        const qint32 rent = Store(Monthly(kBank, D(2026, 1, 10), D(2026, 6, 10), -100, "rent"), {{1002, -60}, {1004, -40}});
        AddRow(TableNumber::ActionPersons, {rent, qint16(0), qint16(0), qint32(7), -100.0, qint32(0), qint32(0), qint32(0)});
        Store(Single(kCard, D(2026, 3, 5), -60, "shop"), {{1004, -60}});
        Rebuild();
        return rent;
    }
};

TEST_F(RecordCommandFaultTest, DeletingAnAction)
{
    qint32 rent = 0;
    CommandWithFaults(
        "delete", [&] { rent = SeedRentAndShop(); }, [&] { DeleteActionByID(rent); });
}

TEST_F(RecordCommandFaultTest, DuplicatingAnAction)
{
    ReloadSelectedThroughTheList();
    CommandWithFaults(
        "duplicate",
        [&] {
            SelectOnActions(SeedRentAndShop());
        },
        [&] {
            DuplicateRecord();
            // A copy the store refused comes back in the window, which the
            // user cancels; one refused otherwise leaves nothing behind.
            if (Window().DetailedCanvas->isVisible()) {
                CancelDetailedWindow();
            }
        });
}

TEST_F(RecordCommandFaultTest, SplittingARepeatingAction)
{
    DetailServices().DeleteRecordByID = [](qint32 actionId) { DeleteActionByID(actionId); };
    qint32 rent = 0;
    CommandWithFaults(
        "split", [&] { rent = SeedRentAndShop(); }, [&] { SplitRecurringAction(rent, kBank, D(2026, 4, 10), true); });
}

TEST_F(RecordCommandFaultTest, MergingTheSecondSet)
{
    CommandWithFaults(
        "merge",
        [&] {
            SeedRentAndShop();
            const qint32 one = Store(Monthly(kBank, D(2026, 1, 10), D(2026, 4, 10), -100, "one"),
                                     {{1002, -60}, {1004, -40}}, TableNumber::NActions);
            AddRow(TableNumber::NActionPersons,
                   {one, qint16(0), qint16(0), qint32(7), -100.0, qint32(0), qint32(0), qint32(0)});
            Store(Single(kCash, D(2026, 3, 5), -60, "two"), {{1004, -60}}, TableNumber::NActions);
        },
        [&] { MergeSecondDataSet(); }, Stops::BetweenActions);
}

TEST_F(RecordCommandFaultTest, RecalculatingThePayments)
{
    // The start lacks a payment of the bank's, which the recalculation
    // brings back.
    const auto seed = [&] {
        SeedRentAndShop();
        const db::Handle h = OpenPaymentsDatabase(kBank, OpenModeReadWrite);
        ASSERT_NE(h, 0);
        db::MoveFirst(h);
        ASSERT_TRUE(db::DeleteRecord(h));
        db::CloseDatabase(h);
    };
    for (const qint32 target : {-1, kBank}) {
        SCOPED_TRACE(target);
        CommandWithFaults(
            target == -1 ? "recalculation of every account" : "recalculation of one account", seed,
            [&] {
                Money().RecalcAccountID = target;
                RecalculateAllPayments();
            },
            Stops::WholeAndTold, Invariants::WhenDone);
    }
}

TEST_F(RecordCommandFaultTest, MatchingABankLine)
{
    CommandWithFaults(
        "match",
        [&] {
            ClearData();
            const qint32 action = Store(Single(kBank, D(2026, 3, 14), -300, "rent"), {{1002, -300}});
            Rebuild();
            const qint32 planned = PaymentRecordOf(kBank, action);
            const qint32 bank = AddBankLine(kBank, D(2026, 3, 16), -300, "bank");
            ShowPayments(kBank);
            ListPage().SelectedRecordID = planned;
            ListPage().HeldPaymentRecord = bank;
            ListPage().HeldPaymentAccount = kBank;
        },
        // Chosen on the row menu, which tells why a match was not made.
        [] { ChoosePopupRow(PopupCode::RowMenu, 11); }, Stops::WholeAndTold, Invariants::SumsOnly);
}

TEST_F(RecordCommandFaultTest, DetachingAPayment)
{
    qint32 payment = 0;
    CommandWithFaults(
        "detach",
        [&] {
            const qint32 rent = SeedRentAndShop();
            payment = PaymentRecordOf(kBank, rent);
            ShowPayments(kBank);
        },
        [&] { UnlinkPaymentFromAction(payment); }, Stops::WholeAndTold, Invariants::SumsOnly);
}

TEST_F(RecordCommandFaultTest, AnActionForABankLine)
{
    CommandWithFaults(
        "action for a bank line",
        [&] {
            ClearData();
            Store(Single(kCard, D(2026, 3, 5), -60, "shop"), {{1004, -60}});
            Rebuild();
            const qint32 bank = AddBankLine(kBank, D(2026, 3, 5), -250, "Supermarket");
            ShowPayments(kBank);
            ListPage().SelectedRecordID = bank;
        },
        [] { NewActionFromBankLine(1004); }, Stops::WholeAndTold, Invariants::SumsOnly);
}

}  // namespace
