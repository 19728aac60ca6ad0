#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "money/balance_cache.h"
#include "money/balances.h"
#include "money_test_support.h"

#include <functional>
#include <random>

using namespace money_test;

namespace {

// The cached balance against the walk it stands for, on one account with
// payments of every valuing rule, balance records and rate tables.
class BalanceCacheTest : public MoneyTest {
protected:
    static constexpr qint32 kAccount = 4;
    static constexpr qint32 kAccountCurrencyField = 2;

    void SetUp() override
    {
        MoneyTest::SetUp();
        ForgetCachedBalances();
        Money().AccountCurrencyID = 5;
        AddRates(RatesTableName(1, 5, 0), {{Day(2019, 1, 1), 2.0f}, {Day(2020, 5, 1), 2.5f}});
        AddRates(RatesTableName(5, 7, 0), {{Day(2020, 1, 1), 4.0f}});
    }

    // Payments over 2020 drawn from a fixed seed: plain, foreign, typed,
    // linked, free, one without a rate late in the year, some deleted; and
    // balance records now and then.
    void WriteRandomAccount(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> day(0, 365);
        std::uniform_int_distribution<int> kind(0, 7);
        std::uniform_real_distribution<double> amount(-500, 500);
        QList<PaymentRecord> payments;
        QList<PaymentRecord> deleted;
        for (int i = 0; i < 300; ++i) {
            const double date = Day(2020, 1, 1) + day(rng);
            const double a = std::round(amount(rng) * 100) / 100;
            switch (kind(rng)) {
            case 0:
                payments.push_back(Payment(date, a, 1));
                break;
            case 1:
                payments.push_back(Payment(date, a, 7));
                break;
            case 2:
                payments.push_back(Payment(date, 999, 7, 0x02, QString(), a));
                break;
            case 3:
                payments.push_back(Payment(date, 0, 5, 0x30, QStringLiteral("c 7 t0 %1").arg(a)));
                break;
            case 4:
                payments.push_back(Payment(date, a, 5, 160));
                break;
            case 5:
                deleted.push_back(Payment(date, a, 5));
                break;
            default:
                payments.push_back(Payment(date, a, 5));
                break;
            }
        }
        // No rate from currency 9: the balance is unknown from this day on.
        payments.push_back(Payment(Day(2020, 11, 20), 3, 9));
        AddPayments(kAccount, payments);
        AddPayments(kAccount, deleted, true);
        for (int i = 0; i < 4; ++i) {
            AddBalance(kAccount, Day(2020, 1, 1) + day(rng), std::round(amount(rng)), i == 2);
        }
    }

    struct Answer {
        bool ok = false;
        double balance = 0;
        bool operator==(const Answer& o) const { return ok == o.ok && balance == o.balance; }
    };
    static Answer Walked(double date)
    {
        Answer a;
        a.ok = SafeFindBalance(date, kAccount, a.balance);
        return a;
    }
    static Answer Cached(double date)
    {
        Answer a;
        a.ok = CachedFindBalance(date, kAccount, a.balance);
        return a;
    }
};

TEST_F(BalanceCacheTest, EqualsTheWalkToTheLastBitAtRandomDates)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        DeleteAccountTables(kAccount, true);
        WriteRandomAccount(seed);
        std::mt19937 rng(seed + 100);
        std::uniform_int_distribution<int> day(-10, 380);
        int unknown = 0;
        for (int i = 0; i < 60; ++i) {
            const double date = Day(2020, 1, 1) + day(rng);
            const Answer walked = Walked(date);
            unknown += walked.ok ? 0 : 1;
            EXPECT_EQ(Cached(date), walked) << date;
            // Asked again, the answer comes from the cache and is the same.
            const qint64 hits = CachedBalanceHits();
            EXPECT_EQ(Cached(date), walked) << date;
            EXPECT_EQ(CachedBalanceHits(), hits + 1) << date;
        }
        // The draw covers both sides of the payment without a rate.
        EXPECT_GT(unknown, 0);
        EXPECT_LT(unknown, 60);
    }
}

// Each change to a table the balance is computed from: the cached answer
// follows it at once.
TEST_F(BalanceCacheTest, FollowsEveryChangeToTheTablesItReads)
{
    AddPayments(kAccount, {Payment(Day(2020, 2, 1), 10, 5), Payment(Day(2020, 3, 1), 20, 1),
                           Payment(Day(2020, 4, 1), 30, 5)});
    const double date = Day(2020, 6, 30);
    const auto withPayments = [](auto change) {
        const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        ASSERT_GT(h, 0);
        SortPaymentsDatabase(h);
        change(h);
        db::CloseDatabase(h);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a payment added", [&] { AddPayments(kAccount, {Payment(Day(2020, 5, 1), 7, 5)}); }},
        {"a payment's amount changed",
         [&] {
             withPayments([](db::Handle h) {
                 ASSERT_TRUE(db::FindFirst(h, pfPaymentTime, Day(2020, 2, 1)));
                 ASSERT_TRUE(db::EditRecord(h));
                 ASSERT_TRUE(db::SetField(h, pfOrigAmount, 11.0));
                 ASSERT_TRUE(db::UpdateRecord(h));
             });
         }},
        {"a payment moved past the date",
         [&] {
             withPayments([](db::Handle h) {
                 ASSERT_TRUE(db::FindFirst(h, pfPaymentTime, Day(2020, 4, 1)));
                 ASSERT_TRUE(db::EditRecord(h));
                 ASSERT_TRUE(db::SetField(h, pfPaymentTime, Day(2020, 8, 1)));
                 ASSERT_TRUE(db::UpdateRecord(h));
             });
         }},
        {"a payment deleted",
         [&] {
             withPayments([](db::Handle h) {
                 ASSERT_TRUE(db::FindFirst(h, pfPaymentTime, Day(2020, 5, 1)));
                 ASSERT_TRUE(db::DeleteRecord(h));
             });
         }},
        {"a payment marked deleted",
         [&] {
             withPayments([](db::Handle h) {
                 ASSERT_TRUE(db::FindFirst(h, pfPaymentTime, Day(2020, 2, 1)));
                 ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
             });
         }},
        {"a rate the payments use added", [&] { AddRates(RatesTableName(1, 5, 0), {{Day(2020, 3, 1), 3.0f}}); }},
        {"a balance record added", [&] { AddBalance(kAccount, Day(2020, 3, 15), 100); }},
        {"a change inside a commit group",
         [&] {
             db::BeginCommitGroup();
             AddPayments(kAccount, {Payment(Day(2020, 6, 1), 1000, 5)});
             EXPECT_TRUE(db::EndCommitGroup());
         }},
        {"every payment deleted", [&] { withPayments([](db::Handle h) { ASSERT_TRUE(db::DeleteAllRecords(h)); }); }},
    };
    Answer before = Cached(date);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Cached(date), before);
        c.change();
        const Answer walked = Walked(date);
        // The change matters to the balance, so a stale answer would show.
        EXPECT_FALSE(walked == before);
        EXPECT_EQ(Cached(date), walked);
        before = walked;
    }
}

TEST_F(BalanceCacheTest, TheAccountsCurrencyAndTheRatesSourceAreHeededToo)
{
    DataStore().TableFileNames[TableNumber::Accounts] = QStringLiteral("Accounts");
    QString accountsName = QStringLiteral("Accounts");
    const db::Handle accounts = CreatePDBFile(accountsName, AccountsSchema, false);
    AccountRecord account;
    account.AccountID = kAccount;
    account.CurrencyID = 5;
    AddRecord(accounts, account);
    db::CloseDatabase(accounts);
    AddPayments(kAccount, {Payment(Day(2020, 2, 1), 10, 1), Payment(Day(2020, 3, 1), 4, 5)});
    const double date = Day(2020, 6, 30);
    EXPECT_EQ(Cached(date), (Answer{true, 24}));

    // The account now kept in currency 1: the payment in 5 needs a rate.
    QString name = accountsName;
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(name, h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::FindFirst(h, 0, kAccount));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, kAccountCurrencyField, 1));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    EXPECT_EQ(Cached(date), (Answer{true, 10 + 4 / 2.0}));
    EXPECT_EQ(Cached(date), Walked(date));

    // Another rates source has no tables: the foreign payment is unknown.
    Settings().RatesSource = 3;
    EXPECT_EQ(Cached(date), Walked(date));
    EXPECT_FALSE(Cached(date).ok);
    Settings().RatesSource = 0;
    EXPECT_TRUE(Cached(date).ok);
}

TEST_F(BalanceCacheTest, ARestartOfTheMoneyEngineForgetsEveryBalance)
{
    AddPayments(kAccount, {Payment(Day(2020, 2, 1), 10, 5)});
    Cached(Day(2020, 6, 30));
    const qint64 hits = CachedBalanceHits();
    Cached(Day(2020, 6, 30));
    EXPECT_EQ(CachedBalanceHits(), hits + 1);
    ResetMoneyState();
    Money().AccountCurrencyID = 5;
    EXPECT_EQ(CachedBalanceHits(), 0);
    EXPECT_EQ(Cached(Day(2020, 6, 30)), (Answer{true, 10}));
    EXPECT_EQ(CachedBalanceHits(), 0);
}

}  // namespace
