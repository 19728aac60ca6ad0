// The recalculation of payments (all accounts or one) and the rebuild of the
// monthly sums, on real tables.
#include "schedule_test_support.h"

#include "datastore/datastore_seams.h"
#include "money/money_seams.h"

#include <QFile>

#include <algorithm>
#include <tuple>

using namespace money_test;
using namespace schedule_test;

namespace {

using Rows = std::vector<std::pair<double, double>>;

}  // namespace

TEST_F(RecalculationTest, AllAccountsAreGeneratedAgain)
{
    ActionRecord bank = Standing(kBank, 255, Day(2024, 1, 1), Day(2024, 3, 1), -20);
    ActionRecord card = Standing(kCard, 2, Day(2024, 1, 5), Day(2024, 4, 5), -100);
    Save({bank, card});
    AddBalance(kBank, Day(2024, 1, 1), 500);
    auto ids = PaymentRecordIds(kBank, bank.ActionID);
    // Makes the first payment differ from what its action would generate, in state and in amount,
    // so that a full recalculation has something to undo.
    EditPayment(kBank, ids[0], [](PaymentRecord& p) {
        p.PaymentInfo = InfoConfirmed | InfoFixed;
        p.PaymentAmount = -25;
    });
    AddPayments(kCash, {Payment(Day(2024, 1, 1), 5)});  // no action behind it
    // Taken after the edit, so the comparison below is with the edited table.
    const auto bankBefore = OpenPayments(kBank, bank.ActionID);
    const Rows billingBefore = Billing(kBank, kCard);

    Recalculate(-1);
    const auto bankAfter = OpenPayments(kBank, bank.ActionID);
    ASSERT_EQ(bankAfter.size(), bankBefore.size());
    // With all accounts recalculated a confirmed and fixed payment isn't spared: its marks are
    // cleared and the amount goes from -25 back to the action's -20.
    EXPECT_EQ(bankAfter[0].PaymentInfo, 0);  // confirmed no longer
    EXPECT_EQ(bankAfter[0].OrigAmount, -20);
    EXPECT_EQ(Billing(kBank, kCard), billingBefore);
    // Monthly from 5 January to 5 April makes four payments.
    EXPECT_EQ(OpenPayments(kCard, card.ActionID).size(), 4u);
    // No action, no payments (the table is emptied inside the recalculation's
    // commit group rather than deleted); the balances are kept.
    EXPECT_TRUE(OpenPayments(kCash).empty());
    EXPECT_TRUE(QFile::exists(DataPath() + QStringLiteral("/B12.pdb")));
    // The run must let go of the account tables it opened. One left in a slot would keep its file
    // open.
    EXPECT_EQ(Money().CacheSlotCount, 0);
    EXPECT_FALSE(PlaceholderWaitLabelShown());
}

TEST_F(RecalculationTest, OnePayingAccountKeepsTheChargesOfItsCards)
{
    ActionRecord bank = Standing(kBank, 2, Day(2024, 1, 1), Day(2024, 3, 1), -20);
    ActionRecord card = Standing(kCard, 2, Day(2024, 1, 5), Day(2024, 4, 5), -100);
    ActionRecord card2 = Standing(kCard2, 2, Day(2024, 1, 15), Day(2024, 2, 15), -30);
    Save({bank, card, card2});
    // A confirmed card payment stays the card's, and stays charged.
    auto ids = PaymentRecordIds(kCard, card.ActionID);
    EditPayment(kCard, ids[0], [](PaymentRecord& p) { p.PaymentInfo = InfoConfirmed; });
    // The billing rows are copied before the run, because the expectations below are built from
    // them.
    const Rows cardBilling = Billing(kBank, kCard);
    const Rows card2Billing = Billing(kBank, kCard2);
    const Rows cardOwn = Billing(kCard, kBank);
    ASSERT_EQ(cardBilling.size(), 4u);
    // Record counts show whether the run reuses records or appends new ones, which the payments
    // alone wouldn't reveal.
    const qint32 cardRecords = RecordCount(kCard);
    const qint32 card2Records = RecordCount(kCard2);

    // Recalculating the paying account reaches further than its own payments, since its cards'
    // charges are stored with it and have to be put back.
    Recalculate(kBank);
    EXPECT_EQ(Billing(kBank, kCard2), card2Billing);
    EXPECT_EQ(OpenPayments(kBank, bank.ActionID).size(), 3u);
    // The cards' schedules were taken back and generated again into the same
    // records; as after any take-back and regeneration, the confirmed payment
    // stands beside the new schedule's first, and both are charged.
    EXPECT_EQ(RecordCount(kCard2), card2Records);
    // The one extra record is the confirmed payment, which stays while four new ones are
    // generated: 4 + 1 = 5.
    EXPECT_EQ(RecordCount(kCard), cardRecords + 1);
    EXPECT_EQ(OpenPayments(kCard, card.ActionID).size(), 5u);
    Rows doubledFirst = cardBilling;
    // The confirmed payment and the new first one fall into the same bill, so its amount doubles
    // and the other bills stay as they were.
    doubledFirst[0].second *= 2;
    EXPECT_EQ(Billing(kBank, kCard), doubledFirst);
    Rows ownDoubled = cardOwn;
    ownDoubled[0].second *= 2;
    EXPECT_EQ(Billing(kCard, kBank), ownDoubled);
}

TEST_F(RecalculationTest, OneCardLeavesTheOtherAccountsAsTheyWere)
{
    ActionRecord bank = Standing(kBank, 2, Day(2024, 1, 1), Day(2024, 3, 1), -20);
    ActionRecord card = Standing(kCard, 2, Day(2024, 1, 5), Day(2024, 4, 5), -100);
    ActionRecord card2 = Standing(kCard2, 2, Day(2024, 1, 15), Day(2024, 2, 15), -30);
    ActionRecord cash = Standing(kCash, 255, Day(2024, 1, 15), Day(2024, 2, 15), -3);
    Save({bank, card, card2, cash});
    const Rows cardBilling = Billing(kBank, kCard);
    const auto bankOwn = OpenPayments(kBank, bank.ActionID);
    const qint32 bankRecords = RecordCount(kBank);
    const qint32 card2Records = RecordCount(kCard2);
    const qint32 cashRecords = RecordCount(kCash);

    Recalculate(kCard);
    // The card's old charges must be taken off the bank before the new ones are added. Adding
    // alone would turn a bill of 100 into 200.
    EXPECT_EQ(Billing(kBank, kCard), cardBilling);  // the totals did not grow
    // An unchanged count means the bank's billing records were used again, not left behind with
    // new ones beside them.
    EXPECT_EQ(RecordCount(kBank), bankRecords);
    EXPECT_EQ(OpenPayments(kBank, bank.ActionID).size(), bankOwn.size());
    EXPECT_EQ(RecordCount(kCard2), card2Records);
    EXPECT_EQ(RecordCount(kCash), cashRecords);
    EXPECT_EQ(OpenPayments(kCard, card.ActionID).size(), 4u);
}

TEST_F(RecalculationTest, ACardsChargesInSeveralCurrenciesComeBackAsTheyWere)
{
    ActionRecord card = Standing(kCard, 2, Day(2024, 1, 5), Day(2024, 3, 5), -100);
    ActionRecord other = Standing(kCard, 2, Day(2024, 1, 6), Day(2024, 2, 6), -40);
    // The second order charges the same card in another currency, so one bill has to hold two
    // amounts that can't be added up.
    other.CurrencyID = 2;
    Save({other, card});
    using Record = std::tuple<double, double, qint32, QString>;
    // Sorted, so that the comparison doesn't depend on the order in which a recalculation writes
    // the records. AmountFunction is included because the amount field shows only the -100 of
    // currency 1.
    auto records = [](qint32 account, qint32 other) {
        std::vector<Record> out;
        for (const PaymentRecord& p : OpenPayments(account, other)) {
            out.emplace_back(p.PaymentTime, p.OrigAmount, p.CurrencyID, p.AmountFunction);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // January and February carry charges in both currencies, so the function lists -100 and -40
    // separately. In March only the first order is left and the plain amount is enough, with an
    // empty function.
    const std::vector<Record> bank = records(kBank, kCard);
    ASSERT_EQ(bank, (std::vector<Record>{{Day(2024, 1, 12), -100, 1, QStringLiteral("c 1 -100|c 2 -40")},
                                         {Day(2024, 2, 12), -100, 1, QStringLiteral("c 1 -100|c 2 -40")},
                                         {Day(2024, 3, 12), -100, 1, QString()}}));
    const std::vector<Record> cardOwn = records(kCard, kBank);
    // The three runs follow one another on the same data: the payer, the card, then all accounts.
    // A small error in one would carry into the next and show there.
    for (const qint32 account : {kBank, kCard, qint32(-1)}) {
        SCOPED_TRACE(account);
        Recalculate(account);
        EXPECT_EQ(records(kBank, kCard), bank);
        EXPECT_EQ(records(kCard, kBank), cardOwn);
    }
}

TEST_F(RecalculationTest, ProgressShowsEachTenthOnce)
{
    std::vector<ActionRecord> actions;
    for (int i = 0; i < 25; ++i) {
        // Start and end are the same day, so an action makes exactly one payment and 25 actions
        // make 25.
        actions.push_back(Standing(kCash, 2, Day(2024, 1, 1 + i), Day(2024, 1, 1 + i), -1));
    }
    Add(TableNumber::Actions, actions);
    Recalculate(-1);
    // One record of 25 is 4 percent, and the label changes when a new tenth is reached. The third
    // record gives 12%, the fifth 20%, the eighth 32%; 4%, 8% and 16% are not shown.
    EXPECT_EQ(PlaceholderWaitLabel(),
              (QStringList{"", "12%", "20%", "32%", "40%", "52%", "60%", "72%", "80%", "92%",
                           "100%"}));
    EXPECT_EQ(OpenPayments(kCash).size(), 25u);

    // With fewer than ten records some tenths never show.
    PlaceholderWaitLabel().clear();
    // One record of four is 25 percent, so the steps jump over whole tenths and the label shows
    // the percentage reached, not the tenths skipped.
    ProgressLabel four(4);
    for (int i = 0; i < 4; ++i) {
        four.RecordDone();
    }
    EXPECT_EQ(PlaceholderWaitLabel(), (QStringList{"25%", "50%", "75%", "100%"}));
}

TEST_F(RecalculationTest, TheQuestionIsAskedThroughTheMessagePanel)
{
    AskRecalculateAllPayments();
    EXPECT_EQ(PlaceholderMessagePanel().msgAction, QStringLiteral("RAP"));
    EXPECT_EQ(PlaceholderMessagePanel().buttons, 4);
    EXPECT_FALSE(PlaceholderMessagePanel().dontAskBox);
    EXPECT_EQ(PlaceholderMessagePanel().count, 1);
}

TEST_F(RecalculationTest, MonthlySumsAreRebuiltFromTheSetInUse)
{
    Create(TableNumber::Categories, QStringLiteral("Categories"), CategoriesSchema);
    Create(TableNumber::CategoriesMSum, QStringLiteral("CategoriesMSum"), CategoriesMSumSchema);
    Create(TableNumber::PersonsMSum, QStringLiteral("PersonsMSum"), CategoriesMSumSchema);
    // A marker with number 1. As long as it can be read back, its table has not been emptied.
    const MSumRecord stale{Day(2020, 1, 1), 1, 0, QStringLiteral("c 1 5"), 1};
    Add(TableNumber::CategoriesMSum, std::vector<MSumRecord>{stale});
    Add(TableNumber::PersonsMSum, std::vector<MSumRecord>{stale});
    // These go into the second set's table, so they are summed only once that set is switched on.
    Add(TableNumber::NActions, std::vector<ActionRecord>{Base(kBank, 1, Day(2024, 1, 1), 5),
                                                         Base(kBank, 1, Day(2024, 2, 1), 6)});
    // Reads field 1 of the records through a handle of its own and closes it, so no open table
    // gets in the way of the next rebuild.
    auto rows = [](int table) {
        std::vector<qint32> ids;
        db::Handle h = 0;
        OpenPDBFile(DataStore().TableFileNames[table], h, OpenModeRead, 0);
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            ids.push_back(db::GetField(h, 1).toInt());
        }
        db::CloseDatabase(h);
        return ids;
    };

    // Without the editor's child tables nothing can be rebuilt: nothing is emptied.
    RebuildMonthlySums();
    EXPECT_EQ(rows(TableNumber::CategoriesMSum), std::vector<qint32>{1});

    QString linesName = QStringLiteral("Lines");
    ASSERT_EQ(CreatePDBFile(linesName, ActionCategoriesSchema, true), 0);
    std::vector<bool> forced;
    // Captures linesName by reference, as the next hook does with the list of flags, so those
    // locals must outlive the rebuild.
    MoneyServices().OpenChildTable = [&](int kind, db::Handle& h) {
        EXPECT_EQ(kind, 1);
        return OpenPDBFile(linesName, h, OpenModeReadWrite, 0);
    };
    // Writes one row holding the action's number instead of real sums. The table then tells which
    // actions the rebuild went through.
    MoneyServices().ChangeActionChild = [&](const ActionRecord& action, int kind, int mode,
                                            db::Handle child, db::Handle sums, bool force) {
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(mode, 5);
        EXPECT_GT(child, 0);
        forced.push_back(force);
        db::AddNew(sums);
        db::SetField(sums, 1, action.ActionID);
        db::UpdateRecord(sums);
    };
    // Makes the rebuild read NActions in place of Actions.
    Settings().SecondSetActive[0] = true;
    RebuildMonthlySums();
    std::vector<qint32> rebuilt = rows(TableNumber::CategoriesMSum);
    std::sort(rebuilt.begin(), rebuilt.end());
    EXPECT_EQ(rebuilt.size(), 2u);
    // After sorting this is the smallest number, so the check covers both rows and excludes the
    // marker 1.
    EXPECT_GT(rebuilt[0], 1000);  // the second set's actions, the stale row gone
    EXPECT_EQ(forced, (std::vector<bool>{true, true}));
    EXPECT_EQ(rows(TableNumber::PersonsMSum), std::vector<qint32>{1});  // not emptied
    EXPECT_FALSE(PlaceholderWaitLabelShown());
}

// More accounts than the open-tables cache has slots (and than 255), each
// with a standing order, and actions of no account (as an import left them
// before every action had one): the recalculation makes every account's
// payments, says nothing, and makes no table for no account.
TEST_F(RecalculationTest, ManyAccountsAndActionsWithoutOneAreRecalculatedWithoutAnError)
{
    constexpr qint32 kFirst = 1000;
    constexpr int kAccounts = 300;
    db::Handle accounts = 0;
    ASSERT_TRUE(OpenPDBFile(DataStore().TableFileNames[TableNumber::Accounts], accounts, OpenModeReadWrite, 0));
    std::vector<ActionRecord> actions;
    for (int i = 0; i < kAccounts; ++i) {
        AddRecord(accounts, Account(kFirst + i, 2, 0, 0, 0));
        // The amount differs from account to account, so a payment written to the wrong table is
        // noticed below.
        actions.push_back(Standing(kFirst + i, 255, Day(2024, 1, 1), Day(2024, 3, 1), -(i + 1)));
    }
    db::CloseDatabase(accounts);
    std::vector<ActionRecord> unplaced;
    for (int i = 0; i < kAccounts; ++i) {
        ActionRecord a = Standing(kBank, 255, Day(2024, 1, 1), Day(2024, 3, 1), -7);
        a.AccountID = 0;
        unplaced.push_back(a);
    }
    Add(TableNumber::Actions, actions);
    Add(TableNumber::Actions, unplaced);

    // Messages from setting up are dropped, so the check after the run speaks for the
    // recalculation alone.
    messages_.Clear();
    Recalculate(-1);
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(u'\n').toStdString();
    // The same schedule in every account.
    const std::size_t each = OpenPayments(kFirst, actions[0].ActionID).size();
    // Without this, no payments anywhere would satisfy the equal counts in the loop.
    ASSERT_GT(each, 0u);
    for (int i = 0; i < kAccounts; ++i) {
        const auto made = OpenPayments(kFirst + i, actions[std::size_t(i)].ActionID);
        ASSERT_EQ(made.size(), each) << "account " << kFirst + i;
        for (const PaymentRecord& p : made) {
            // Account 1000 expects -1, account 1299 expects -300. With more accounts than cache
            // slots, tables are closed and reopened during the run, and a stale slot would show
            // here as a foreign amount.
            EXPECT_EQ(p.OrigAmount, -(i + 1));
        }
    }
    // The actions with account 0 are passed over, so neither a payments nor a balances file may
    // appear under that number.
    EXPECT_FALSE(QFile::exists(DataPath() + QStringLiteral("/P0.pdb")));
    EXPECT_FALSE(QFile::exists(DataPath() + QStringLiteral("/B0.pdb")));
}
