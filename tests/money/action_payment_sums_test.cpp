// The one-pass sums of a run against the engine's sum of one action, action
// by action, over accounts of two currencies, a card and the bank it is paid
// off from, and payments of every kind a reader skips or values.
#include "money/action_payment_sums.h"
#include "schedule_test_support.h"

#include <map>
#include <set>

using namespace schedule_test;

namespace {

constexpr qint32 kForeign = 15;  // an account kept in currency 5
constexpr qint32 kNoRateCurrency = 9;

class ActionPaymentSumsTest : public ScheduleTest {
protected:
    void SetUp() override
    {
        ScheduleTest::SetUp();
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(DataStore().TableFileNames[TableNumber::Accounts], h, OpenModeReadWrite, 0));
        AccountRecord foreign = Account(kForeign, 2, 0, 0, 0);
        foreign.CurrencyID = 5;
        AddRecord(h, foreign);
        db::CloseDatabase(h);
        AddRates(RatesTableName(1, 5, 0), {{Day(2023, 1, 1), 2.0f}, {Day(2024, 3, 1), 2.5f}});
    }

    static PaymentRecord Of(qint32 actionId, const PaymentRecord& p)
    {
        PaymentRecord out = p;
        out.ActionID = actionId;
        return out;
    }

    // Every ActionID the account's table holds, and one it does not.
    static std::set<qint32> ActionIds(qint32 account)
    {
        std::set<qint32> ids{424242};
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
            ids.insert(qint32(FieldNumber(h, pfActionID)));
        }
        db::CloseDatabase(h);
        return ids;
    }
};

TEST_F(ActionPaymentSumsTest, EachActionsSumIsTheEnginesSumOfThatAction)
{
    // Schedules: a standing order with a confirmed payment, instalments, and
    // a card purchase whose payments the bank account is billed for.
    const ActionRecord standing = Standing(kBank, 2, Day(2024, 1, 5), Day(2024, 6, 5), -10);
    Rebuild(standing);
    const auto ids = PaymentRecordIds(kBank, standing.ActionID);
    ASSERT_GE(ids.size(), 3u);
    EditPayment(kBank, ids[1], [](PaymentRecord& p) { p.PaymentInfo = InfoConfirmed; });
    Rebuild(Instalments(kBank, 0, Day(2024, 2, 1), -300, -100, 3));
    Rebuild(CardInstalments(kCard, 15, Day(2024, 2, 3), -90, -30, 3));
    Rebuild(Instalments(kCard2, 0, Day(2024, 1, 20), -40, -20, 2));
    ASSERT_FALSE(Billing(kBank, kCard).empty());

    // Payments written by hand: other currencies, one without any rate (its
    // action's sum stops there), an amount function, a typed amount, a free
    // record and records marked deleted.
    AddPayments(kBank, {Of(501, Payment(Day(2024, 1, 2), 7, 5)), Of(501, Payment(Day(2024, 3, 2), 8, 1)),
                        Of(502, Payment(Day(2024, 1, 3), 4, 1)),
                        Of(502, Payment(Day(2024, 1, 4), 5, kNoRateCurrency)),
                        Of(502, Payment(Day(2024, 1, 6), 6, 1)), Of(503, PaymentOfRule(1, Day(2024, 1, 8), 5, 12)),
                        Of(503, PaymentOfRule(0, Day(2024, 1, 9), 1, 13)),
                        Of(504, PaymentOfRule(2, Day(2024, 1, 10), 1, 14)),
                        Of(504, Payment(Day(2024, 1, 11), 15, 1))});
    AddPayments(kBank, {Of(504, Payment(Day(2024, 1, 12), 100, 1)), Of(505, Payment(Day(2024, 1, 13), 100, 1))},
                true);
    AddPayments(kForeign, {Of(601, Payment(Day(2024, 1, 2), 10, 5)), Of(601, Payment(Day(2024, 4, 2), 10, 1)),
                           Of(602, Payment(Day(2024, 2, 2), 3, kNoRateCurrency)),
                           Of(603, PaymentOfRule(0, Day(2024, 2, 3), 5, 20))});

    const std::map<qint32, std::set<qint32>> accounts{{kBank, ActionIds(kBank)},
                                                      {kCard, ActionIds(kCard)},
                                                      {kCard2, ActionIds(kCard2)},
                                                      {kForeign, ActionIds(kForeign)},
                                                      {kCash, ActionIds(kCash)}};
    int unknown = 0;
    int summed = 0;
    for (const qint32 second : {1, 5, -1}) {
        Settings().SecondAmountCurrencyID = second;
        ActionPaymentSums run;
        for (const auto& [account, actionIds] : accounts) {
            for (const qint32 id : actionIds) {
                SCOPED_TRACE(testing::Message() << "second " << second << " account " << account << " action " << id);
                ActionRecord action;
                action.ActionID = id;
                action.AccountID = account;
                double total = 0;
                qint16 count = 0;
                const bool known = SumActionPayments(total, count, action, account);
                const ActionPaymentSum sum = run.Of(action);
                EXPECT_EQ(sum.Total, total);
                EXPECT_EQ(sum.Count, count);
                EXPECT_EQ(sum.Known, known);
                unknown += known ? 0 : 1;
                summed += count > 1 ? 1 : 0;
            }
        }
    }
    // The table held what it was meant to: sums that stop, sums of several rows.
    EXPECT_GE(unknown, 6);
    EXPECT_GE(summed, 12);
    CloseAccountTables();
}

TEST_F(ActionPaymentSumsTest, TheSumsCountWhatTheyAdd)
{
    Settings().SecondAmountCurrencyID = 1;
    AddPayments(kBank, {Of(7, Payment(Day(2024, 1, 2), 7, 5)), Of(7, Payment(Day(2024, 1, 3), 3, 1)),
                        Of(7, Payment(Day(2024, 1, 4), 100, 1, InfoConfirmed)),
                        Of(8, Payment(Day(2024, 1, 5), 1, 1)), Of(8, Payment(Day(2024, 1, 6), 2, kNoRateCurrency)),
                        Of(8, Payment(Day(2024, 1, 7), 4, 1))});
    ActionPaymentSums run;
    ActionRecord action;
    action.AccountID = kBank;
    action.ActionID = 7;
    // 7 in currency 5 at 2.0 to the account's 1, plus 3; the confirmed one left out.
    const ActionPaymentSum seven = run.Of(action);
    EXPECT_EQ(seven.Total, 7 / 2.0 + 3);
    EXPECT_EQ(seven.Count, 2);
    EXPECT_TRUE(seven.Known);
    // The payment without a rate ends the sum: it is counted, the one after is not.
    action.ActionID = 8;
    const ActionPaymentSum eight = run.Of(action);
    EXPECT_EQ(eight.Count, 2);
    EXPECT_FALSE(eight.Known);
    CloseAccountTables();
}

TEST_F(ActionPaymentSumsTest, ManyActionsOfOneAccountEachKeepTheirOwnSum)
{
    // Enough actions for the sums to be laid out again several times over,
    // ids spread far apart and below zero, two payments each.
    Settings().SecondAmountCurrencyID = 1;
    constexpr int kActions = 700;
    const auto idOf = [](int k) { return qint32(k * 7919 - 2000000); };
    QList<PaymentRecord> payments;
    for (int k = 0; k < kActions; ++k) {
        payments.push_back(Of(idOf(k), Payment(Day(2024, 1, 2) + k % 30, k + 1, 1)));
        payments.push_back(Of(idOf(k), Payment(Day(2024, 2, 2) + k % 30, 0.5, 1)));
    }
    AddPayments(kCash, payments);
    ActionPaymentSums run;
    ActionRecord action;
    action.AccountID = kCash;
    for (int k = 0; k < kActions; ++k) {
        SCOPED_TRACE(k);
        action.ActionID = idOf(k);
        const ActionPaymentSum sum = run.Of(action);
        EXPECT_EQ(sum.Total, k + 1.5);
        EXPECT_EQ(sum.Count, 2);
        EXPECT_TRUE(sum.Known);
    }
    // Ids between and beyond them have no payments.
    for (const qint32 id : {idOf(0) - 1, idOf(1) - 1, idOf(kActions), 0}) {
        action.ActionID = id;
        EXPECT_EQ(run.Of(action).Count, 0) << id;
    }
    EXPECT_EQ(run.AccountsRead(), 1);
    CloseAccountTables();
}

TEST_F(ActionPaymentSumsTest, KeptSumsFollowAChangedTableRateOrCurrency)
{
    Settings().SecondAmountCurrencyID = 1;
    AddPayments(kBank, {Of(7, Payment(Day(2024, 1, 2), 7, 5)), Of(7, Payment(Day(2024, 1, 3), 3, 1))});
    AddPayments(kForeign, {Of(8, Payment(Day(2024, 1, 2), 10, 5))});
    ActionRecord seven;
    seven.AccountID = kBank;
    seven.ActionID = 7;
    ActionRecord eight;
    eight.AccountID = kForeign;
    eight.ActionID = 8;
    ActionPaymentSums& kept = KeptActionPaymentSums();
    const auto matches = [](const ActionRecord& a) {
        double total = 0;
        qint16 count = 0;
        const bool known = SumActionPayments(total, count, a, a.AccountID);
        const ActionPaymentSum sum = KeptActionPaymentSums().Of(a);
        return sum.Total == total && sum.Count == count && sum.Known == known;
    };
    EXPECT_TRUE(matches(seven));
    EXPECT_TRUE(matches(eight));
    const qint32 reads = kept.AccountsRead();
    // Asked again with nothing changed: nothing is read again.
    EXPECT_TRUE(matches(seven));
    EXPECT_TRUE(matches(eight));
    EXPECT_EQ(kept.AccountsRead(), reads);

    // A payment added to one account: that account only is read again.
    AddPayments(kBank, {Of(7, Payment(Day(2024, 1, 4), 1, 1))});
    EXPECT_EQ(kept.Of(seven).Count, 3);
    EXPECT_EQ(kept.AccountsRead(), reads + 1);
    EXPECT_TRUE(matches(eight));
    EXPECT_EQ(kept.AccountsRead(), reads + 1);

    // A new rate for the foreign payment's day: both accounts convert with it.
    AddRates(RatesTableName(1, 5, 0), {{Day(2024, 1, 2), 4.0f}});
    EXPECT_EQ(kept.Of(seven).Total, 7 / 4.0 + 3 + 1);
    EXPECT_TRUE(matches(eight));

    // Another second-amount currency: every sum again in it.
    Settings().SecondAmountCurrencyID = 5;
    EXPECT_TRUE(matches(seven));
    EXPECT_TRUE(matches(eight));
    EXPECT_EQ(kept.Of(eight).Total, 10);
    CloseAccountTables();
}

}  // namespace
