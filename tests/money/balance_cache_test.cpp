#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/kept_values.h"
#include "money/balance_cache.h"
#include "money/balance_file.h"
#include "money/payment_values.h"
#include "platform/tablestore/content_stamp.h"
#include "platform/tablestore/group_abandon.h"
#include "money/balances.h"
#include "money_test_support.h"

#include <QFile>

#include <functional>
#include <map>
#include <random>
#include <string>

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

// Several accounts in different currencies, each answer compared with a
// full walk after every one of a random run of changes to payments,
// balance records, rates, the accounts' currencies and the rates source.
class BalanceCacheRunTest : public BalanceCacheTest {
protected:
    static constexpr qint32 kAccounts[] = {1, 2, 3, 4};
    static constexpr qint32 kCurrencies[] = {1, 5, 7};

    void WriteAccounts()
    {
        DataStore().TableFileNames[TableNumber::Accounts] = QStringLiteral("Accounts");
        QString name = QStringLiteral("Accounts");
        const db::Handle h = CreatePDBFile(name, AccountsSchema, false);
        for (const qint32 id : kAccounts) {
            AccountRecord a;
            a.AccountID = id;
            a.CurrencyID = kCurrencies[id % 3];
            AddRecord(h, a);
        }
        db::CloseDatabase(h);
    }

    // The open table's record at a random place, when it has one.
    static bool OnRandomRecord(db::Handle h, std::mt19937& rng)
    {
        const int count = db::RecordCount(h);
        return count > 0 && db::GoToRecordIndex(h, std::uniform_int_distribution<int>(0, count - 1)(rng));
    }

    static PaymentRecord RandomPayment(std::mt19937& rng)
    {
        const double date = Day(2020, 1, 1) + std::uniform_int_distribution<int>(0, 365)(rng);
        const double a = std::round(std::uniform_real_distribution<double>(-500, 500)(rng) * 100) / 100;
        const qint32 currency = kCurrencies[std::uniform_int_distribution<int>(0, 2)(rng)];
        return PaymentOfRule(std::uniform_int_distribution<int>(0, 4)(rng), date, currency, a);
    }

    // One change, drawn; its name.
    std::string RandomChange(std::mt19937& rng)
    {
        const qint32 account = kAccounts[std::uniform_int_distribution<int>(0, 3)(rng)];
        const auto editPayments = [&](const std::function<void(db::Handle)>& edit) {
            const db::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
            ASSERT_GT(h, 0);
            if (OnRandomRecord(h, rng)) {
                edit(h);
            }
            db::CloseDatabase(h);
        };
        const QString rates[] = {RatesTableName(1, 5, 0), RatesTableName(5, 7, 0), RatesTableName(1, 7, 0)};
        const QString& rateTable = rates[std::uniform_int_distribution<int>(0, 2)(rng)];
        const double rateDate = Day(2020, 1, 1) + std::uniform_int_distribution<int>(-30, 365)(rng);
        const float rate = float(std::uniform_int_distribution<int>(5, 40)(rng)) / 10;
        switch (std::uniform_int_distribution<int>(0, 11)(rng)) {
        case 0:
        case 1:
            AddPayments(account, {RandomPayment(rng)});
            return "payment added";
        case 2:
            editPayments([&](db::Handle h) {
                ASSERT_TRUE(db::EditRecord(h));
                ASSERT_TRUE(db::SetField(h, pfOrigAmount, std::uniform_int_distribution<int>(-900, 900)(rng) / 4.0));
                ASSERT_TRUE(db::UpdateRecord(h));
            });
            return "amount changed";
        case 3:
            editPayments([&](db::Handle h) {
                ASSERT_TRUE(db::EditRecord(h));
                ASSERT_TRUE(db::SetField(h, pfPaymentTime, Day(2020, 1, 1) + std::uniform_int_distribution<int>(0, 365)(rng)));
                ASSERT_TRUE(db::UpdateRecord(h));
            });
            return "date changed";
        case 4:
            editPayments([&](db::Handle h) {
                ASSERT_TRUE(db::EditRecord(h));
                ASSERT_TRUE(db::SetField(h, pfCurrencyID, kCurrencies[std::uniform_int_distribution<int>(0, 2)(rng)]));
                ASSERT_TRUE(db::UpdateRecord(h));
            });
            return "currency changed";
        case 5:
            editPayments([](db::Handle h) { ASSERT_TRUE(db::DeleteRecord(h)); });
            return "payment deleted";
        case 6:
            editPayments([](db::Handle h) { ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted)); });
            return "payment marked deleted";
        case 7:
            AddBalance(account, Day(2020, 1, 1) + std::uniform_int_distribution<int>(0, 365)(rng),
                       std::uniform_int_distribution<int>(-1000, 1000)(rng));
            return "balance record added";
        case 8:
            AddRates(rateTable, {{rateDate, rate}});
            return "rate added";
        case 9: {
            db::Handle h = 0;
            if (OpenPDBFile(rateTable, h, OpenModeReadWrite, 0)) {
                if (OnRandomRecord(h, rng)) {
                    db::EditRecord(h);
                    db::SetField(h, 1, rate);
                    db::UpdateRecord(h);
                }
                db::CloseDatabase(h);
            }
            return "rate changed";
        }
        case 10: {
            DeletePDBFile(rateTable, false);
            return "rate table deleted";
        }
        default: {
            QString name = QStringLiteral("Accounts");
            db::Handle h = 0;
            if (OpenPDBFile(name, h, OpenModeReadWrite, 0)) {
                db::FindFirst(h, 0, account);
                db::EditRecord(h);
                db::SetField(h, kAccountCurrencyField, kCurrencies[std::uniform_int_distribution<int>(0, 2)(rng)]);
                db::UpdateRecord(h);
                db::CloseDatabase(h);
            }
            return "account's currency changed";
        }
        }
    }

    static Answer Walked(qint32 account, double date)
    {
        Answer a;
        a.ok = SafeFindBalance(date, account, a.balance);
        return a;
    }
    static Answer Cached(qint32 account, double date)
    {
        Answer a;
        a.ok = CachedFindBalance(date, account, a.balance);
        return a;
    }

    // A random run of changes; after each, every account's answer at a few
    // dates against a full walk. forget: the memory let go before each
    // look-up, as at a new start, so that each answer is a filed one or
    // computed anew. Returns how many answers came from the file.
    qint64 RunChanges(bool forget)
    {
        WriteAccounts();
        std::mt19937 rng(7);
        for (const qint32 account : kAccounts) {
            QList<PaymentRecord> payments;
            for (int i = 0; i < 40; ++i) {
                payments.push_back(RandomPayment(rng));
            }
            AddPayments(account, payments);
        }
        const double dates[] = {Day(2020, 3, 31), Day(2020, 8, 15), Day(2021, 1, 1)};
        int changed = 0;
        int unknown = 0;
        qint64 filed = 0;
        const auto ask = [&](qint32 account, double date) {
            if (forget) {
                filed += FiledBalanceHits();
                ForgetCachedBalances();
            }
            return Cached(account, date);
        };
        for (int step = 0; step < 80; ++step) {
            // Every answer kept before the change.
            std::map<std::pair<qint32, double>, Answer> before;
            for (const qint32 account : kAccounts) {
                for (const double date : dates) {
                    before[{account, date}] = ask(account, date);
                }
            }
            const std::string change = RandomChange(rng);
            // Now and then the rates source moves, and back.
            if (step % 20 == 19) {
                Settings().RatesSource = Settings().RatesSource == 0 ? 2 : 0;
            }
            for (const qint32 account : kAccounts) {
                for (const double date : dates) {
                    const Answer walked = Walked(account, date);
                    const Answer answer = ask(account, date);
                    EXPECT_EQ(answer, walked)
                        << "step " << step << ", " << change << ", account " << account << ", date " << date;
                    if (!(answer == walked)) {
                        return filed;
                    }
                    changed += before[{account, date}] == walked ? 0 : 1;
                    unknown += walked.ok ? 0 : 1;
                }
            }
        }
        // The run moved the answers often, and reached unknown ones as well.
        EXPECT_GT(changed, 40);
        EXPECT_GT(unknown, 0);
        return filed + FiledBalanceHits();
    }
};

TEST_F(BalanceCacheRunTest, EveryAccountEqualsTheWalkAfterEachOfARandomRunOfChanges)
{
    RunChanges(false);
}

// Most answers before a change are taken from the file written after the
// change before it; the others, whose tables changed, are computed again.
TEST_F(BalanceCacheRunTest, FiledBalancesEqualTheWalkAfterEachOfARandomRunOfChanges)
{
    EXPECT_GT(RunChanges(true), 500);
}

TEST_F(BalanceCacheRunTest, AChangeToOneAccountsPaymentsLeavesTheOthersKept)
{
    WriteAccounts();
    for (const qint32 account : kAccounts) {
        AddPayments(account, {Payment(Day(2020, 2, 1), 10 * account, kCurrencies[account % 3])});
    }
    const double date = Day(2020, 6, 30);
    for (const qint32 account : kAccounts) {
        Cached(account, date);
    }
    // A table nobody's balance reads, and one account's payments.
    AddRates(QStringLiteral("I0001"), {{Day(2020, 1, 1), 100.0f}});
    AddPayments(2, {Payment(Day(2020, 3, 1), 5, kCurrencies[2 % 3])});
    const qint64 hits = CachedBalanceHits();
    for (const qint32 account : kAccounts) {
        EXPECT_EQ(Cached(account, date), Walked(account, date)) << account;
    }
    EXPECT_EQ(CachedBalanceHits(), hits + 3);
    EXPECT_EQ(Cached(2, date), (Answer{true, 25}));
}

// The balances filed on disk: taken back after the memory was let go while
// their tables are as they were, and computed again, never taken, once a
// table or the file itself is not.
class FiledBalanceTest : public BalanceCacheTest {
protected:

    void SetUp() override
    {
        BalanceCacheTest::SetUp();
        // Enough payments that the journal of a few changes stays beside
        // the file instead of being folded into it.
        QList<PaymentRecord> payments;
        for (int i = 0; i < 200; ++i) {
            payments.push_back(Payment(Day(2020, 1, 1) + i % 120, 1 + i % 7, i % 3 == 0 ? 1 : 5));
        }
        AddPayments(kAccount, payments);
        // The balances table exists: a computation within a commit group
        // would otherwise create it there, and a table not yet written has
        // no stamp.
        AddBalance(kAccount, Day(2019, 6, 1), 0);
        // Every table sorted as the balances read them and in its file, as
        // a later start finds them.
        Walked(Date());
        ForgetCachedBalances();
        ASSERT_TRUE(db::CheckpointDatabases());
    }
    QString FilePath() const { return DataPath() + QLatin1Char('/') + BalanceFileName(); }
    static QString PaymentsPath() { return TablePath(PaymentsTableFileName(kAccount)); }
    // Asked after the memory was let go, as at a new start.
    static double Date() { return Day(2020, 5, 30); }
    static Answer Fresh()
    {
        ForgetCachedBalances();
        return Cached(Date());
    }
    static void SetFirstAmount(double amount)
    {
        const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        ASSERT_GT(h, 0);
        SortPaymentsDatabase(h);
        ASSERT_TRUE(db::MoveFirst(h));
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(db::SetField(h, pfOrigAmount, amount));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }
    static db::ContentStamp PaymentsStamp()
    {
        db::ContentStamp stamp;
        const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeRead);
        EXPECT_TRUE(db::TableContentStamp(h, stamp));
        db::CloseDatabase(h);
        return stamp;
    }
    // The payments table's files copied to or from the side, as a backup
    // or another copy of the folder would put them.
    static void CopyTable(const QString& from, const QString& to)
    {
        for (const QString& end : {QStringLiteral(".pdb"), QStringLiteral(".pdb.jnl")}) {
            QFile::remove(to + end);
            if (QFile::exists(from + end)) {
                ASSERT_TRUE(QFile::copy(from + end, to + end));
            }
        }
    }
};

TEST_F(FiledBalanceTest, AFiledBalanceIsTakenWithoutValuingAPayment)
{
    const Answer walked = Walked(Date());
    EXPECT_EQ(Fresh(), walked);
    EXPECT_EQ(FiledBalanceHits(), 0);
    EXPECT_TRUE(QFile::exists(FilePath()));
    EXPECT_EQ(Fresh(), walked);
    EXPECT_EQ(FiledBalanceHits(), 1);
    EXPECT_EQ(PaymentsValuedForKeeping(), 0);
    // An unknown balance is filed as unknown.
    AddPayments(kAccount, {Payment(Day(2020, 2, 2), 3, 9)});
    EXPECT_FALSE(Fresh().ok);
    EXPECT_EQ(Fresh(), Walked(Date()));
    EXPECT_EQ(FiledBalanceHits(), 1);
}

// The payments table put back as it was before a change, and then changed
// another way by a record of the same size: its journal is as long as the
// one the filed balance was computed from, and only the chain of its
// entries tells the two apart.
TEST_F(FiledBalanceTest, AFiledBalanceFromAnotherHistoryOfTheTableIsNotTaken)
{
    const QString aside = TempPath() + QStringLiteral("/aside");
    SetFirstAmount(10);
    CopyTable(PaymentsPath(), aside);
    SetFirstAmount(11);
    const Answer filed = Fresh();
    EXPECT_EQ(filed, Walked(Date()));
    const db::ContentStamp filedStamp = PaymentsStamp();
    CopyTable(aside, PaymentsPath());
    SetFirstAmount(12);
    const db::ContentStamp now = PaymentsStamp();
    ASSERT_EQ(now.generation, filedStamp.generation);
    ASSERT_EQ(now.nonce, filedStamp.nonce);
    ASSERT_EQ(now.journalLength, filedStamp.journalLength);
    EXPECT_NE(now.journalChain, filedStamp.journalChain);
    const Answer walked = Walked(Date());
    ASSERT_FALSE(walked == filed);
    EXPECT_EQ(Fresh(), walked);
    EXPECT_EQ(FiledBalanceHits(), 0);
}

// The fold at the program's end gives the tables new stamps and the same
// content: the balances filed before it are stamped again, unless a table
// changed after they were filed.
TEST_F(FiledBalanceTest, TheFoldAtTheEndRestampsWhatStillHolds)
{
    SetFirstAmount(10);
    const Answer before = Fresh();
    SetFirstAmount(13);
    ASSERT_TRUE(db::CheckpointDatabases());
    KeptValuesFile::RestampAfterFold();
    const Answer walked = Walked(Date());
    ASSERT_FALSE(walked == before);
    EXPECT_EQ(Fresh(), walked);
    EXPECT_EQ(FiledBalanceHits(), 0);

    SetFirstAmount(14);
    const Answer filed = Fresh();
    const db::ContentStamp unfolded = PaymentsStamp();
    ASSERT_TRUE(db::CheckpointDatabases());
    ASSERT_NE(PaymentsStamp(), unfolded);
    KeptValuesFile::RestampAfterFold();
    EXPECT_EQ(Fresh(), filed);
    EXPECT_EQ(FiledBalanceHits(), 1);
    EXPECT_EQ(filed, Walked(Date()));
}

// A file left by an older state: its tables have changed since.
TEST_F(FiledBalanceTest, AFileFromAnOlderStateIsNotTaken)
{
    const Answer old = Fresh();
    ASSERT_TRUE(QFile::copy(FilePath(), FilePath() + QStringLiteral(".old")));
    AddPayments(kAccount, {Payment(Day(2020, 4, 4), 100, 5)});
    EXPECT_EQ(Fresh(), Walked(Date()));
    QFile::remove(FilePath());
    ASSERT_TRUE(QFile::rename(FilePath() + QStringLiteral(".old"), FilePath()));
    const Answer walked = Walked(Date());
    ASSERT_FALSE(walked == old);
    EXPECT_EQ(Fresh(), walked);
    EXPECT_EQ(FiledBalanceHits(), 0);
}

// A balance computed while a commit group holds a change of its table is
// not filed: the group may yet be dropped, and the files do not tell it.
TEST_F(FiledBalanceTest, ABalanceComputedWithinACommitGroupIsNotFiled)
{
    db::BeginCommitGroup();
    AddPayments(kAccount, {Payment(Day(2020, 4, 4), 100, 5)});
    const Answer inGroup = Fresh();
    db::AbandonCommitGroup();
    const Answer walked = Walked(Date());
    ASSERT_FALSE(walked == inGroup);
    EXPECT_EQ(Fresh(), walked);
    EXPECT_EQ(FiledBalanceHits(), 0);
}

// A damaged or torn file, or one a crash left half written, is ignored
// whole and written anew.
TEST_F(FiledBalanceTest, ADamagedFileIsIgnoredAndWrittenAnew)
{
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"torn in the middle", [](QByteArray& b) { b.truncate(b.size() / 2); }},
        {"one byte changed", [](QByteArray& b) { b[b.size() / 3] = char(b[b.size() / 3] ^ 0x10); }},
        {"empty", [](QByteArray& b) { b.clear(); }},
    };
    const Answer walked = Walked(Date());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fresh(), walked);
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        c.damage(bytes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(Fresh(), walked);
        EXPECT_EQ(FiledBalanceHits(), 0);
        // Written anew with that computation.
        EXPECT_EQ(Fresh(), walked);
        EXPECT_EQ(FiledBalanceHits(), 1);
    }
    // A crash while the next file was being written leaves its part beside
    // the file, which stays as it was.
    QFile part(FilePath() + QStringLiteral(".tmp"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("CHBK");
    part.close();
    EXPECT_EQ(Fresh(), walked);
    EXPECT_EQ(FiledBalanceHits(), 1);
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
