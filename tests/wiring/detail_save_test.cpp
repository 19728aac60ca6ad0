// OK in the detail window with the list screens joined: the record written,
// its lines, monthly sums and payments brought along in one piece, the list
// drawn again.
#include "save_fixture.h"

#include "detail/detail_lifecycle.h"
#include "detail/record_commands.h"
#include "foundation/disk_full.h"

#include "lists/paging.h"
#include "money/account_tables_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace save_test;

namespace {

// Works on three stores at once: the action record, its lines in child table 1, and the sums and
// payments derived from them. The lines -800 and -400 add up to the action's -1200, so the record,
// the lines and the top sum can be checked against each other.
TEST_F(SaveTest, ANewCardPurchaseWithTwoLinesGetsItsIdLinesSumsAndPayments)
{
    const double date = D(2026, 3, 14);
    OpenNew(Purchase(kCard, date, -1200, 12), {{1002, -800}, {1004, -400}});
    AFButtonDetailedOK_Click();

    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    const qint32 id = actions[0].ActionID;
    // The new record gets its ID during the save, so the later checks take it from the table
    // instead of assuming a number.
    EXPECT_GT(id, 0);
    EXPECT_EQ(actions[0].Amount, -1200);
    EXPECT_EQ(actions[0].AccountTypeID, 1);
    // The second value of a line is its state: 0 is committed. A 1 left here would mean that a
    // work copy from the window was not settled by the save.
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{id, 0, 1002, -800}, {id, 0, 1004, -400}}));
    const double mar = D(2026, 3, 1);
    // Sums are keyed by the first day of the month and a category. A line counts in its own
    // category and in those above it: 1001 takes only the -800 of 1002, while 1000 takes -800 and
    // -400, giving -1200 from 2 lines.
    EXPECT_EQ(ReadSums(), (Sums{{{mar, 1000}, {"c 1 -1200", 2}},
                                {{mar, 1001}, {"c 1 -800", 1}},
                                {{mar, 1002}, {"c 1 -800", 1}},
                                {{mar, 1004}, {"c 1 -400", 1}}}));
    EXPECT_EQ(PaymentsOf(kCard, id), 12);
    // In the paying account's table the records made for a card carry the card's account ID where
    // an ordinary payment carries an action ID, hence kCard as the second argument.
    EXPECT_GT(PaymentsOf(kBank, kCard), 0) << "the card's charges reach the paying account";
    ExpectConsistent();
}

TEST_F(SaveTest, TheCachedBankHandleStillWritesAndHoldsItsTableAfterCardSaves)
{
    OpenNew(Purchase(kCard, D(2026, 3, 14), -1200, 12), {{1002, -1200}});
    AFButtonDetailedOK_Click();
    const qint32 id = Actions().at(0).ActionID;
    OpenEdit(id);
    // The total and the single payment are separate fields and must be set to agree: 12 payments
    // of -200 make -2400.
    Fld(17).Text = "-2400";
    Fld(9).Text = "-200";
    AFButtonDetailedOK_Click();
    ASSERT_EQ(Actions().at(0).Amount, -2400);

    quint8 slot = 0;
    // This asks for the bank's table after two card saves, which also write to that table. The
    // handle handed out must still accept a new record, so the test adds one instead of only
    // checking that the handle is not zero.
    const db::Handle bank = GetPaymentsHandle(kBank, OpenModeReadWrite, slot);
    ASSERT_NE(bank, 0);
    ASSERT_TRUE(db::AddNew(bank));
    db::SetField(bank, pfPaymentTime, D(2026, 9, 1));
    db::SetField(bank, pfPaymentInfo, QVariant::fromValue(FreePaymentInfo));
    EXPECT_TRUE(db::UpdateRecord(bank)) << "error " << db::LastError(bank);
    // Nobody else may write the table while the cache holds it for writing.
    db::PosixStoreEnv files;
    std::unique_ptr<db::EnvLock> lock;
    const QString table = DataStore().DataFolder + QLatin1Char('/') + PaymentsTableFileName(kBank) +
                          QStringLiteral(".pdb") + QLatin1String(db::LockSuffix);
    // A second store environment tries to take the lock file beside the table. EWOULDBLOCK shows
    // that the lock is still held; a successful lock would mean that the cache had let go of a
    // table it still has open for writing.
    EXPECT_EQ(files.Lock(table.toStdString(), lock), EWOULDBLOCK);
}

// Amount and lines are independent here: the action goes to -600 while its lines stay at -100 and
// -200. The sums come from the lines, so they must not move, whereas the payments follow the
// amount.
TEST_F(SaveTest, EditingTheAmountKeepsTheCommittedLinesSumsAndMovesThePayments)
{
    OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 3), {{1002, -100}, {1004, -200}});
    AFButtonDetailedOK_Click();
    const qint32 id = Actions().at(0).ActionID;
    const Sums before = ReadSums();

    OpenEdit(id);
    Fld(17).Text = "-600";
    // Three payments of -200 make the new total of -600; the first payment is checked for this
    // value below.
    Fld(9).Text = "-200";
    AFButtonDetailedOK_Click();
    EXPECT_FALSE(DetailState().StatisticsChanged);
    EXPECT_EQ(Actions().at(0).Amount, -600);
    EXPECT_EQ(ReadSums(), before) << "the lines were not changed";
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{id, 0, 1002, -100}, {id, 0, 1004, -200}}));
    const auto bank = Payments(kBank);
    ASSERT_EQ(bank.size(), 3u);
    EXPECT_EQ(std::get<3>(bank[0]), -200);
    ExpectConsistent();
}

TEST_F(SaveTest, MovingAnActionToAnotherMonthMovesItsSums)
{
    OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 1), {{1002, -100}, {1004, -200}});
    AFButtonDetailedOK_Click();
    const qint32 id = Actions().at(0).ActionID;

    OpenEdit(id);
    Fld(1).Text = FormatDate(D(2026, 5, 2));
    Fld(67).Text = FormatDate(D(2026, 5, 2));
    // Field 73 takes the month that belongs to the date, 5 for May, and is set together with the
    // two date fields, as in the other tests that move an action.
    Fld(73).Code = 5;
    // And one line changed as the window writes it: the committed line
    // hidden, its work copy holding the new amount.
    db::Handle h = 0;
    ASSERT_TRUE(OpenChildTable(1, h));
    // The search is by category alone. That is enough because this action is the only one in the
    // table, so the line found is its -200 line.
    ASSERT_TRUE(db::FindFirst(h, 3, 1004));
    db::EditRecord(h);
    db::SetField(h, 2, WorkEria::Hidden);
    db::UpdateRecord(h);
    db::CloseDatabase(h);
    // State 1 marks the work copy. On OK the hidden line must go and this one must become state 0,
    // which leaves one line for 1004 holding -250.
    AddLine(1, {id, 1, 1004, -250});
    AFButtonDetailedOK_Click();

    EXPECT_TRUE(DetailState().StatisticsChanged);
    const double mar = D(2026, 3, 1), may = D(2026, 5, 1);
    // The old month must lose the old amounts and the new month gain the new ones: -100 and -250
    // give -350 in May, still from 2 lines.
    EXPECT_EQ(ReadSums(), (Sums{{{may, 1000}, {"c 1 -350", 2}},
                                {{may, 1001}, {"c 1 -100", 1}},
                                {{may, 1002}, {"c 1 -100", 1}},
                                {{may, 1004}, {"c 1 -250", 1}}}));
    EXPECT_EQ(ReadSums(true).count({mar, 1000}), 1u) << "March's records stay, at zero";
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{id, 0, 1002, -100}, {id, 0, 1004, -250}}));
    ExpectConsistent();
}

TEST_F(SaveTest, ANewTransferIsTwoActionsWithTransferLinesAndPaymentsOnBoth)
{
    ActionRecord a = Purchase(kBank, D(2026, 4, 6), 100, 1);
    // A transfer is opened without lines; the save itself has to write one line for each of the
    // two actions.
    OpenNew(a, {}, 2);
    Fld(12).Code = kCash;
    Fld(14).Code = 1;
    // The target's account type is set by hand next to its account code, and the second action is
    // expected to carry it as AccountTypeID 3.
    DetailState().TransferTargetType = 3;
    AFButtonDetailedOK_Click();

    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 2u);
    // The order of the two records in the table is not part of the rule, so the legs are told
    // apart by their account.
    const ActionRecord& first = actions[0].AccountID == kBank ? actions[0] : actions[1];
    const ActionRecord& second = actions[0].AccountID == kBank ? actions[1] : actions[0];
    EXPECT_EQ(first.Amount, 100);
    EXPECT_EQ(second.AccountID, kCash);
    EXPECT_EQ(second.Amount, -100);
    EXPECT_EQ(second.AccountTypeID, 3);
    EXPECT_NE(first.ActionID, second.ActionID);
    EXPECT_GT(second.ActionID, 0);
    auto lines = ReadLines(1);
    // Sorting by falling amount puts the +100 leg first, which makes the comparison independent of
    // the order in which the lines were written.
    std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.amount > y.amount; });
    EXPECT_EQ(lines, (std::vector<Line>{{first.ActionID, 0, 27, 100}, {second.ActionID, 0, 27, -100}}));
    EXPECT_EQ(PaymentsOf(kBank, first.ActionID), 1);
    EXPECT_EQ(PaymentsOf(kCash, second.ActionID), 1);
    // Both lines fall in category 27 and cancel out: 100 and -100 give 0. The record is still
    // listed because it counts 2 lines, unlike a month whose lines have all moved away.
    EXPECT_EQ(ReadSums(), (Sums{{{D(2026, 4, 1), 27}, {"c 1 0", 2}}}));
    ExpectConsistent();
}

// A card in currency 1, billed on the 26th and paid from a bank in currency
// 2, with two charges on one billing date, one in each currency: every edit
// of the charge in currency 2 leaves the billing records as a recalculation
// writes them, one currency plain, several as one section each.
TEST_F(SaveTest, ACardsBillingRecordFollowsEveryEditOfAChargeInAnotherCurrency)
{
    ChangeAccount(kBank, [](AccountRecord& a) { a.CurrencyID = 2; });
    ChangeAccount(kCard, [](AccountRecord& a) { a.BalanceDay = 26; });
    const double billing = D(2015, 3, 26);
    // What one edit should leave on the billing day. The function text is empty when one currency
    // remains; with several it has one section per currency, and the amount then holds only the
    // card's own currency.
    struct Billing {
        double amount;  // as the card's record holds it
        qint32 currency;
        const char* function;
        const char* bankFunction;  // the bank's record of the card: negated
    };
    struct Case {
        const char* name;
        std::function<void(qint32 id)> edit;  // of the charge in currency 2
        std::optional<Billing> after;         // the card's record on the 26th
    };
    const Case cases[] = {
        {"moved out of the month", [this](qint32 id) {
             OpenEdit(id);
             Fld(1).Text = FormatDate(D(2015, 4, 3));
             Fld(67).Text = Fld(1).Text;
             Fld(73).Code = 4;
             AFButtonDetailedOK_Click();
         }, Billing{1187.15, 1, "", ""}},
        {"given the card's currency", [this](qint32 id) {
             OpenEdit(id);
             Fld(18).Code = 1;
             AFButtonDetailedOK_Click();
         }, Billing{1190.24, 1, "", ""}},
        {"given another amount", [this](qint32 id) {
             OpenEdit(id);
             Fld(17).Text = "-5";
             Fld(9).Text = "-5";
             AFButtonDetailedOK_Click();
         }, Billing{1187.15, 1, "c 1 1187.15|c 2 5", "c 1 -1187.15|c 2 -5"}},
        {"deleted", [](qint32 id) { EXPECT_TRUE(DeleteActionByID(id)); }, Billing{1187.15, 1, "", ""}},
    };
    // The records of the card pair on the 26th of March.
    auto onBillingDay = [&](qint32 account, qint32 other) {
        std::vector<PaymentRow> out = PaymentsOfAction(account, other);
        // The card also has billing records on other days once a charge is moved, so the rows are
        // narrowed down to the one date under test.
        std::erase_if(out, [&](const PaymentRow& r) { return std::get<1>(r) != billing; });
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolder();
        ActionRecord small = Purchase(kCard, D(2015, 3, 2), -3.09, 1);
        small.CurrencyID = 2;
        OpenNew(small, {{1002, -3.09}});
        AFButtonDetailedOK_Click();
        OpenNew(Purchase(kCard, D(2015, 3, 9), -1187.15, 1), {{1004, -1187.15}});
        AFButtonDetailedOK_Click();
        ASSERT_EQ(Actions().size(), 2u);
        // The edits must hit the charge in currency 2, which is looked up by its currency because
        // the table's order is not assumed.
        const qint32 id = Actions().at(0).CurrencyID == 2 ? Actions().at(0).ActionID : Actions().at(1).ActionID;
        // Sections in currency order, whichever charge came first.
        const PaymentRow both{kBank, billing, billing + (23.0 * 3600 + 59 * 60 + 59) / 86400, 1187.15, 4, 1,
                              "c 1 1187.15|c 2 3.09"};
        ASSERT_EQ(onBillingDay(kCard, kBank), std::vector<PaymentRow>{both});

        c.edit(id);
        ASSERT_FALSE(Window().DetailedCanvas->isVisible()) << "the edit was refused";
        std::vector<PaymentRow> expected;
        if (c.after) {
            // Starting from the record before the edit means that the dates and the remaining
            // fields are required to stay as they were.
            PaymentRow row = both;
            std::get<3>(row) = c.after->amount;
            std::get<5>(row) = c.after->currency;
            std::get<6>(row) = c.after->function;
            expected.push_back(row);
        }
        EXPECT_EQ(onBillingDay(kCard, kBank), expected);
        // The bank's record of the card holds the same, negated.
        for (PaymentRow& row : expected) {
            std::get<0>(row) = kCard;
            std::get<3>(row) = -std::get<3>(row);
            // Reading c.after here is valid because expected holds a row only if c.after has a
            // value. The currency stays 1 in the bank's record too, although the bank account
            // itself is in currency 2.
            std::get<6>(row) = c.after->bankFunction;
        }
        EXPECT_EQ(onBillingDay(kBank, kCard), expected);
        ExpectConsistent();
    }
}

// With the second set active the save still writes the action and commits its lines, but the
// monthly sums and the payment tables must stay empty.
TEST_F(SaveTest, TheSecondSetSettlesLinesWithoutSumsOrPayments)
{
    Settings().SecondSetActive[0] = true;
    ClearLineTables();
    OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 1), {{1002, -300}});
    AFButtonDetailedOK_Click();
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(ReadLines(1), (std::vector<Line>{{actions[0].ActionID, 0, 1002, -300}}));
    EXPECT_TRUE(ReadSums().empty());
    EXPECT_TRUE(Payments(kBank).empty());
}

TEST_F(SaveTest, AnEditOfARecordThatIsGoneWritesNothingAndKeepsTheWindow)
{
    OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 1), {{1002, -300}});
    AFButtonDetailedOK_Click();
    OpenEdit(Actions().at(0).ActionID);
    ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet));
    // The record is removed behind the open window, so OK finds nothing to update. Its lines, sums
    // and payments are left in place on purpose, to show that the refused save does not touch them
    // either.
    db::DeleteAllRecords(DataStore().ActionsHandle);
    CloseActionsDatabase();
    // Taken after the deletion, so the comparison below covers only what OK itself does.
    const Folder before = Picture();
    messages_.Clear();
    Fld(17).Text = "-500";
    AFButtonDetailedOK_Click();
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(messages_.Texts().size(), 1);
    const Folder after = Picture();
    EXPECT_TRUE(after.actions.empty());
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_EQ(after.sums, before.sums);
    EXPECT_EQ(after.payments, before.payments);
}

TEST_F(SaveTest, ARefusedWriteAtTheEndLeavesTheFolderAsBeforeAndTheWindowOpen)
{
    OpenNew(Purchase(kCard, D(2026, 3, 14), -1200, 12), {{1002, -800}, {1004, -400}});
    AFButtonDetailedOK_Click();
    const qint32 id = Actions().at(0).ActionID;
    const Folder before = Picture();
    // Used for the open tables and again after they are dropped. The index 0 is enough for the
    // record because the folder holds a single action at this point.
    const auto expectAsBefore = [&] {
        const Folder now = Picture();
        EXPECT_EQ(now.actions.size(), before.actions.size()) << "no lone transfer leg";
        EXPECT_EQ(now.actions.at(0).ActionTime, before.actions.at(0).ActionTime);
        EXPECT_EQ(now.lines, before.lines) << "no work copy, no transfer line";
        EXPECT_EQ(now.sums, before.sums);
        EXPECT_EQ(now.payments, before.payments);
    };

    // An edit that moves everything, and then a new transfer: each refused
    // at the first write of its group.
    storetest::FaultEnv faults;
    // Both rounds compare with the same picture, so the second one also relies on the first having
    // left nothing behind.
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "a new transfer" : "an edit");
        // The faulty environment is in place before the window opens, but the fault is armed only
        // just before OK, so that it hits the save and not the opening of the window.
        db::SetStoreEnv(&faults);
        if (transfer) {
            OpenNew(Purchase(kBank, D(2026, 4, 6), 100, 1), {}, 2);
            Fld(12).Code = kCash;
            DetailState().TransferTargetType = 3;
        } else {
            OpenEdit(id);
            Fld(1).Text = FormatDate(D(2026, 6, 3));
            Fld(67).Text = FormatDate(D(2026, 6, 3));
            Fld(73).Code = 6;
        }
        const QString typedDate = Fld(1).Text;
        messages_.Clear();
        faults.failNextWrite = ENOSPC;
        AFButtonDetailedOK_Click();
        // The environment sets the fault back to 0 when it strikes. A value still standing would
        // mean that OK wrote nothing through it and the checks below proved nothing.
        EXPECT_EQ(faults.failNextWrite, 0) << "the fault was met";
        // The default environment comes back before the ASSERT, which may leave the test early;
        // the store would otherwise keep a pointer to a local object that is gone.
        db::SetStoreEnv(nullptr);
        ASSERT_EQ(messages_.Texts().size(), 1);
        // Refused for want of space: the box says so, not a procedure error.
        EXPECT_EQ(messages_.Texts()[0], DiskFullText()) << messages_.Texts()[0].toStdString();
        EXPECT_TRUE(Window().DetailedCanvas->isVisible()) << "the window is back with what was typed";
        EXPECT_EQ(Fld(1).Text, typedDate);
        // The window is still open with its edit, so it is cancelled before the comparison; the
        // lines must then hold no work copy.
        CancelDetailedWindow();
        expectAsBefore();
        // The files hold the same.
        CloseAccountTables();
        db::AbandonAllTablesForTest();
        CloseMoneyTables();
        expectAsBefore();
    }
}

}  // namespace

namespace {

TEST_F(SaveTest, TheSavedActionShowsInTheListDrawnAgain)
{
    // Amounts shown in the actions' own currency: no rate is asked for.
    Settings().DisplayCurrencyID = 1;
    Settings().SecondAmountCurrencyID = -1;
    Show(3);
    ASSERT_EQ(ListPage().RowsPainted, 0) << "an empty list paints no row";
    const int header = 1;  // the header row comes with the first record
    OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 1), {{1002, -100}, {1004, -200}});
    Fld(47).Text = "Groceries";
    AFButtonDetailedOK_Click();
    Settle();
    ASSERT_EQ(ListPage().RowsPainted, header + 1);
    ASSERT_TRUE(OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet));
    // Row 0 is the header, so the first action sits at index 1, the value of header. Its record ID
    // leads back to the table, which shows that the row stands for the action just saved.
    ASSERT_TRUE(db::GoToRecordID(DataStore().ActionsHandle, ListsState().RowRecordID[header]));
    EXPECT_EQ(db::GetField(DataStore().ActionsHandle, 26).toString(), "Groceries");
    CloseActionsDatabase();
    SaveWindowPicture(QStringLiteral("list_after_save.png"));

    // A second one on a page with a row: the list is drawn again with both.
    OpenNew(Purchase(kBank, D(2026, 3, 20), -50, 1), {{1004, -50}});
    Fld(47).Text = "Bakery";
    AFButtonDetailedOK_Click();
    Settle();
    EXPECT_EQ(ListPage().RowsPainted, header + 2);
    SaveWindowPicture(QStringLiteral("list_after_second_save.png"));
}

}  // namespace

namespace {

// Page anchors after an addition: the page shown stays where it was, with
// the new action on it when it sorts into the page.
class SaveAnchorTest : public SaveTest {
protected:
    // Returns the record IDs in the order shown on the page. With no rows painted the loop does
    // not run and the result is empty.
    static std::vector<qint32> PaintedIds()
    {
        std::vector<qint32> ids;
        for (int row = 1; row < ListPage().RowsPainted; ++row) {  // row 0: the header
            ids.push_back(ListsState().RowRecordID[std::size_t(row)]);
        }
        return ids;
    }

    // Dates are read from the table for each painted ID, so they keep the page's order. An ID
    // without a record is left out, which makes the list shorter and shows up in the size check.
    static std::vector<double> PaintedDates()
    {
        std::vector<double> dates;
        if (OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet)) {
            for (qint32 id : PaintedIds()) {
                if (db::GoToRecordID(DataStore().ActionsHandle, id)) {
                    dates.push_back(db::GetField(DataStore().ActionsHandle, 1).toDouble());
                }
            }
            CloseActionsDatabase();
        }
        return dates;
    }

    // Returns void because a gtest ASSERT needs that. The window must have closed, or the save was
    // refused and the page would be compared without a new action.
    void Add(double date)
    {
        OpenNew(Purchase(kBank, date, -5, 1), {{1004, -5}});
        AFButtonDetailedOK_Click();
        Settle();
        ASSERT_FALSE(Window().DetailedCanvas->isVisible());
    }
};

// Saves 60 actions two days apart, so a free day lies between neighbours for the new one. The
// cases run on the same list, each starting with the additions of those before it.
TEST_F(SaveAnchorTest, AnAdditionKeepsThePageAndShowsTheNewActionOnIt)
{
    Settings().DisplayCurrencyID = 1;
    Settings().SecondAmountCurrencyID = -1;
    for (int day = 1; day <= 60; ++day) {
        Add(D(2026, 1, 1) + day * 2);
    }
    struct Case {
        quint8 order;
        const char* what;
        int afterRow;      // the new date is one day past this row's (oldest first) or before it (newest first)
        bool newOnTop;     // the page then starts with the new action
    };
    const Case cases[] = {
        {1, "oldest first, inside the page", 2, false},
        {1, "oldest first, just before the page", -1, true},
        {2, "newest first, inside the page", 2, false},
        {2, "newest first, just before the page", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().ActionsMonthMode = c.order;
        Show(3, 2);
        ShowFirstPage();
        // The second page is used so that there are actions before it; on the first page nothing
        // would show whether the page had moved.
        NextPageCommand();
        const std::vector<double> before = PaintedDates();
        // Row 2 needs a row after it, or an action placed behind it could fall off the end of the
        // page.
        ASSERT_GE(before.size(), 4u);
        const double step = c.order == 1 ? 1 : -1;
        // Oldest first, a row dated d gives d + 1, ahead of the next at d + 2. Before the page it
        // is one day earlier than the first row, which still sorts after the previous page's last.
        // Newest first, both signs turn round.
        const double date = c.afterRow >= 0 ? before[std::size_t(c.afterRow)] + step : before[0] - step;
        Add(date);
        const std::vector<double> after = PaintedDates();
        // The new action takes a row and pushes the last one off, so the number of rows stays the
        // same.
        ASSERT_EQ(after.size(), before.size()) << "a full page still";
        EXPECT_NE(std::find(after.begin(), after.end(), date), after.end()) << "the new action is on the page";
        EXPECT_EQ(after.front(), c.newOnTop ? date : before.front());
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end(),
                                   [&](double x, double y) { return c.order == 1 ? x < y : x > y; }));
    }
}

}  // namespace
