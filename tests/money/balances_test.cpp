/*
 * Checks how an account's balance on a date is worked out from its balance records and payments,
 * and how a single payment is converted to the account's currency and a second one. Most tests add
 * records out of date order, then let a helper open and sort both tables, ask for the balance and
 * close them again, so records added between two questions are seen. The rest drive the payment
 * sum, the self-contained search and the payment conversion directly. The account currency and the
 * open conversion rates are shared money state, so tests set them first and close the conversion
 * when done.
 */
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "money/balances.h"
#include "money_test_support.h"

#include <QFile>

using namespace money_test;

namespace {

// Works on one account whose sums are in currency 5. A test adds records with the inherited
// helpers and then asks At for the balance.
class BalanceTest : public MoneyTest {
protected:
    // The payments file looked for in the SafeFindBalance test, P3.pdb, carries this number;
    // change both together.
    static constexpr qint32 kAccount = 3;

    void SetUp() override
    {
        MoneyTest::SetUp();
        // Payments in currency 5 therefore count as they stand, while others need a rate table
        // between their currency and 5.
        Money().AccountCurrencyID = 5;
    }

    // The balance at the date on freshly opened, sorted tables.
    struct Result {
        // Balance and exact start at values that no test expects, so an output that FindBalance
        // leaves unset makes a comparison fail.
        double balance = -1;
        quint8 exact = 9;
        bool ok = false;
    };
    // The default knownDate, NoBalanceDate, means that no known balance is offered, so the sum
    // starts from a balance record or from nothing.
    Result At(double date, double knownBalance = 0, double knownDate = NoBalanceDate)
    {
        const db::Handle b = OpenBalancesDatabase(kAccount, OpenModeReadWrite);
        const db::Handle p = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        SortBalancesDatabase(b);
        SortPaymentsDatabase(p);
        Result r;
        // The false asks for no restoring of positions, as both handles are closed straight after.
        FindBalance(date, b, p, knownBalance, knownDate, false, r.balance, r.exact, r.ok);
        db::CloseDatabase(b);
        db::CloseDatabase(p);
        return r;
    }

    // Rates: one unit of currency 1 is 2 of currency 5; one of 5 is 4 of 7
    // until June 2020, then 8.
    void AddRateTables()
    {
        // A table serves both directions of its pair: 3 of currency 1 is 3 x 2 = 6 of 5, while 8
        // of currency 7 is divided by the rate, 8 / 4 = 2 of 5.
        AddRates(RatesTableName(1, 5, 0), {{Day(2019, 1, 1), 2.0f}});
        AddRates(RatesTableName(5, 7, 0), {{Day(2020, 6, 1), 8.0f}, {Day(2020, 1, 1), 4.0f}});
    }
};

// No records at all is a valid balance, not a failure. It is not exact, because no balance record
// falls on the day.
TEST_F(BalanceTest, AnAccountWithNothingHasZero)
{
    const Result r = At(Day(2020, 1, 1));
    EXPECT_EQ(r.balance, 0);
    EXPECT_EQ(r.exact, 0);
    EXPECT_TRUE(r.ok);
}

// A balance record stands for the end of its day, so only payments of later days are added to it.
TEST_F(BalanceTest, BalanceRecordsAndThePaymentsAfterThem)
{
    AddBalance(kAccount, Day(2020, 3, 10), 500);
    AddPayments(kAccount, {Payment(Day(2020, 3, 10), -100, 5), Payment(Day(2020, 3, 12), -100, 5),
                           Payment(Day(2020, 3, 1), 50, 5), Payment(Day(2020, 3, 12), -1, 5)});
    struct Case {
        double date;
        double balance;
        quint8 exact;
    };
    // On the 9th only the 50 of March 1st counts. From the 10th that 50 and the same day's -100
    // are already inside the 500, and on the 12th both payments of that day are added: 500 - 100 -
    // 1 = 399. A time within the day, as in the + 0.5 row, changes nothing.
    const Case cases[] = {
        {Day(2020, 3, 9), 50, 0},     // before the record: from nothing
        {Day(2020, 3, 10), 500, 1},   // the record's own day: its payments are in it
        {Day(2020, 3, 10) + 0.5, 500, 1},
        {Day(2020, 3, 11), 500, 0},   // the day after
        {Day(2020, 3, 12), 399, 0},
        {Day(2030, 1, 1), 399, 0},
    };
    for (const Case& c : cases) {
        const Result r = At(c.date);
        EXPECT_EQ(r.balance, c.balance) << c.date;
        EXPECT_EQ(r.exact, c.exact) << c.date;
        EXPECT_TRUE(r.ok) << c.date;
    }
}

TEST_F(BalanceTest, ABalanceRecordMarkedDeletedIsPassedOver)
{
    AddBalance(kAccount, Day(2020, 3, 10), 500);
    AddBalance(kAccount, Day(2020, 3, 20), 900, true);
    AddPayments(kAccount, {Payment(Day(2020, 3, 12), -100, 5)});
    // The deleted 900 is skipped, so the sum starts from the older record: 500 - 100 = 400.
    EXPECT_EQ(At(Day(2020, 3, 25)).balance, 400);
    EXPECT_EQ(At(Day(2020, 3, 20)).exact, 0);

    // A usable record of the same day as a deleted one still counts.
    AddBalance(kAccount, Day(2020, 3, 20), 700);
    // The record of 700 now starts the sum, and the -100 of the 12th lies before it and is left
    // out.
    const Result r = At(Day(2020, 3, 20));
    EXPECT_EQ(r.balance, 700);
    EXPECT_EQ(r.exact, 1);
}

TEST_F(BalanceTest, AKnownBalanceShortensTheSum)
{
    // Without a usable known balance the sums below start from this record.
    AddBalance(kAccount, Day(2020, 3, 10), 500);
    AddPayments(kAccount, {Payment(Day(2020, 4, 1), -7, 5), Payment(Day(2020, 4, 2), -10, 5),
                           Payment(Day(2020, 4, 15), -20, 5), Payment(Day(2020, 4, 16), -40, 5)});
    // From the known 300 of April 1st: only the payments of April 2nd to 15th.
    EXPECT_EQ(At(Day(2020, 4, 15), 300, Day(2020, 4, 1)).balance, 270);
    // Asking for the known date itself gives the known balance back as exact, just as a balance
    // record's own day does; the -7 of that day is already in the 300.
    const Result sameDay = At(Day(2020, 4, 1), 300, Day(2020, 4, 1));
    EXPECT_EQ(sameDay.balance, 300);
    EXPECT_EQ(sameDay.exact, 1);
    // A known date after the asked date, or older than the balance record, is
    // ignored.
    EXPECT_EQ(At(Day(2020, 4, 15), 300, Day(2020, 5, 1)).balance, 463);
    // In both ignored cases the sum runs from the balance record: 500 - 7 - 10 - 20 = 463, with
    // the -40 of the 16th after the asked date.
    EXPECT_EQ(At(Day(2020, 4, 15), 300, Day(2020, 3, 1)).balance, 463);
}

TEST_F(BalanceTest, EachKindOfPaymentIsValuedByTheAmountRule)
{
    AddRateTables();
    const double day = Day(2020, 3, 15);
    // The last argument, where given, is the amount already in the account's currency, and the 999
    // beside it must not be used: one wrong pick would add 999 / 4 = 249.75. The linked row takes
    // 10 from its text instead, 10 / 4 = 2.5. Currency 9 has no rate table, yet an amount of zero
    // still succeeds.
    AddPayments(kAccount, {
                              Payment(day, 100, 5),                             // plain
                              Payment(day, 999, 7, 0x40, "c 7 t0 999", 30),     // amount typed
                              Payment(day, 999, 7, 0x02, QString(), 20),        // fixed
                              Payment(day, 999, 7, 19, QString(), 1),           // new from the editor
                              Payment(day, 999, 7, 0x70, QString(), 4),         // imported
                              Payment(day, 999, 7, 0x30, "c 7 t0 10"),          // date edited: linked
                              Payment(day, 8, 7),                               // 8 / 4
                              Payment(day, 3, 1),                               // 3 x 2
                              Payment(day, 0, 9),                               // nothing, no rate needed
                              Payment(day, 1000, 5, 160),                       // free
                              Payment(day, 1000, 5, 161),                       // free with the user flag
                          });
    AddPayments(kAccount, {Payment(day, 1000, 5)}, true);  // deleted on a handheld
    const Result r = At(day);
    EXPECT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.balance, 100 + 30 + 20 + 1 + 4 + 2.5 + 2 + 6);

    // A day without a rate record takes the rate then in force.
    AddPayments(kAccount, {Payment(Day(2020, 7, 1), 16, 7)});
    // The new payment is worth 16 / 8 = 2 at the June rate, while the March payments keep the rate
    // of their own day, 4.
    EXPECT_DOUBLE_EQ(At(Day(2020, 7, 1)).balance, r.balance + 2);
}

// No rate tables are added here, so the payment in currency 9 cannot be valued. Only a sum that
// reaches it fails.
TEST_F(BalanceTest, AnUnknownRateMakesTheBalanceNotOk)
{
    AddBalance(kAccount, Day(2020, 1, 1), 10);
    AddPayments(kAccount, {Payment(Day(2020, 2, 1), 5, 5), Payment(Day(2020, 3, 1), 5, 9),
                           Payment(Day(2020, 4, 1), 5, 5)});
    EXPECT_TRUE(At(Day(2020, 2, 15)).ok);
    EXPECT_FALSE(At(Day(2020, 3, 15)).ok);
    // The balance record's own day needs no payment.
    EXPECT_TRUE(At(Day(2020, 1, 1)).ok);

    const db::Handle p = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
    SortPaymentsDatabase(p);
    double sum = -1;
    EXPECT_FALSE(FindPaymentsAmount(p, Day(2020, 1, 1), Day(2020, 12, 31), sum));
    EXPECT_EQ(sum, 5);  // what was added before the stop
    // Starting a day after the payment in currency 9 avoids it. The result is 5 and not 10, so
    // each call starts its sum afresh rather than adding to what the variable held.
    EXPECT_TRUE(FindPaymentsAmount(p, Day(2020, 3, 2), Day(2020, 12, 31), sum));
    EXPECT_EQ(sum, 5);
    db::CloseDatabase(p);

    // A linked amount without its rate stops the sum too.
    AddPayments(kAccount, {Payment(Day(2020, 5, 1), 0, 5, 0, "c 9 t0 3")});
    const db::Handle again = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
    SortPaymentsDatabase(again);
    // The payment's own amount is 0 in currency 5, which would need no rate; it is the linked 3 in
    // currency 9 that fails.
    EXPECT_FALSE(FindPaymentsAmount(again, Day(2020, 4, 2), Day(2020, 5, 1), sum));
    EXPECT_TRUE(FindPaymentsAmount(again, Day(2020, 4, 1), Day(2020, 4, 30), sum));
    db::CloseDatabase(again);
    EXPECT_FALSE(SafeFindBalance(Day(2020, 5, 1), kAccount, sum));
    // The date lies before both payments that cannot be valued, so the balance is 10 + 5 = 15.
    EXPECT_TRUE(SafeFindBalance(Day(2020, 2, 1), kAccount, sum));
    EXPECT_EQ(sum, 15);
}

TEST_F(BalanceTest, PaymentsInTheDisplayCurrencyUseTheOpenConversion)
{
    AddRateTables();
    AddPayments(kAccount, {Payment(Day(2020, 3, 15), 40, 7), Payment(Day(2020, 3, 16), 4, 8)});
    // The conversion stays open for the calls that follow until it is closed; here 40 of currency
    // 7 becomes 40 / 4 = 10.
    OpenConversionRates(5, 7);
    double sum = 0;
    const db::Handle p = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
    SortPaymentsDatabase(p);
    EXPECT_TRUE(FindPaymentsAmount(p, Day(2020, 3, 15), Day(2020, 3, 15), sum));
    EXPECT_EQ(sum, 10);
    // A display currency without a table cannot value its payments.
    OpenConversionRates(5, 8);
    EXPECT_FALSE(FindPaymentsAmount(p, Day(2020, 3, 16), Day(2020, 3, 16), sum));
    CloseConversionRates();
    db::CloseDatabase(p);
}

TEST_F(BalanceTest, KeepPositionsPutsBothTablesBack)
{
    AddBalance(kAccount, Day(2020, 1, 1), 10);
    AddBalance(kAccount, Day(2020, 2, 1), 20);
    AddPayments(kAccount, {Payment(Day(2020, 1, 5), 1, 5), Payment(Day(2020, 2, 5), 1, 5),
                           Payment(Day(2020, 3, 5), 1, 5)});
    const db::Handle b = OpenBalancesDatabase(kAccount, OpenModeReadWrite);
    const db::Handle p = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
    SortBalancesDatabase(b);
    SortPaymentsDatabase(p);
    // The positions are set after sorting, since sorting may change which record an index means.
    ASSERT_TRUE(db::GoToRecordIndex(p, 1));
    ASSERT_TRUE(db::MoveFirst(b));
    double balance = 0;
    quint8 exact = 0;
    bool ok = false;
    // With true the search must still read both tables, 20 + 1 + 1 = 22, and then return each to
    // the record it stood on.
    FindBalance(Day(2020, 12, 1), b, p, 0, NoBalanceDate, true, balance, exact, ok);
    EXPECT_EQ(balance, 22);
    EXPECT_EQ(db::CurrentRecordIndex(p), 1);
    EXPECT_EQ(db::CurrentRecordIndex(b), 0);
    db::CloseDatabase(b);
    db::CloseDatabase(p);
}

TEST_F(BalanceTest, AnUnsortedPaymentsTableIsStillSummedOverTheRange)
{
    // Made without sort keys, as tables were before they had them from
    // their making.
    QString name = PaymentsTableFileName(kAccount);
    const db::Handle p = CreatePDBFile(name, PaymentsSchema, false);
    // The wanted March payment comes last, behind one too late and one too early, so a scan that
    // stopped at the first date past the range would miss it. The amounts 1, 10 and 100 show in
    // the sum which records were taken.
    for (const auto& [day, amount] :
         QList<QPair<double, double>>{{Day(2020, 5, 1), 1}, {Day(2020, 1, 1), 10}, {Day(2020, 3, 1), 100}}) {
        AddRecord(p, Payment(day, amount, 5));
    }
    // Guards the premise: with sort keys present the test would no longer cover an unsorted table.
    ASSERT_TRUE(db::SortKeys(p).isEmpty());
    double sum = 0;
    EXPECT_TRUE(FindPaymentsAmount(p, Day(2020, 2, 1), Day(2020, 4, 1), sum));
    EXPECT_EQ(sum, 100);
    db::CloseDatabase(p);
}

TEST_F(BalanceTest, SafeFindBalanceSumsInTheAccountsCurrencyAndLendsTheHandlesBack)
{
    DataStore().TableFileNames[TableNumber::Accounts] = QStringLiteral("Accounts");
    QString accountsName = QStringLiteral("Accounts");
    const db::Handle accounts = CreatePDBFile(accountsName, AccountsSchema, false);
    AccountRecord account;
    account.AccountID = kAccount;
    // The account's own currency differs from the shared one set below. Summing in currency 5 by
    // mistake would give 10 + 10 + 4 = 24 instead of 17.
    account.CurrencyID = 1;
    AddRecord(accounts, account);
    db::CloseDatabase(accounts);
    AddRateTables();
    AddBalance(kAccount, Day(2020, 1, 1), 10);
    AddPayments(kAccount, {Payment(Day(2020, 2, 1), 5, 1), Payment(Day(2020, 2, 2), 4, 5)});

    Money().AccountCurrencyID = 5;  // left from another account
    // A made-up number that only has to come back unchanged; it is set to 0 again before the
    // tables are deleted.
    Money().PaymentsTableHandle = 12345;
    double balance = 0;
    EXPECT_TRUE(SafeFindBalance(Day(2020, 3, 1), kAccount, balance));
    EXPECT_EQ(balance, 10 + 5 + 4 / 2.0);
    EXPECT_EQ(Money().AccountCurrencyID, 5);
    EXPECT_EQ(Money().PaymentsTableHandle, 12345);
    Money().PaymentsTableHandle = 0;
    // Both tables were closed again: they can be deleted.
    DeleteAccountTables(kAccount, true);
    EXPECT_FALSE(QFile::exists(DataPath() + QStringLiteral("/P3.pdb")));
}

// Converts single payment records without any payments table, using the rates and the open
// conversion alone.
class ConvertPaymentTest : public BalanceTest {
protected:
    struct Converted {
        double second = -1;
        double account = -1;
        bool secondOk = false;
        bool accountOk = false;
    };
    static Converted Convert(const PaymentRecord& p, qint32 second)
    {
        Converted c;
        ConvertPaymentAmount(p, second, c.second, c.account, c.secondOk, c.accountOk);
        return c;
    }
};

TEST_F(ConvertPaymentTest, IntoTheAccountsCurrencyAndASecondOne)
{
    AddRateTables();
    const double day = Day(2020, 3, 15);
    OpenConversionRates(5, 7);
    struct Case {
        PaymentRecord payment;
        double account;
        bool accountOk;
        double second;
        bool secondOk;
    };
    // The second amount follows from the account's one at 4 to 1: 3 of currency 1 is 6 of 5 and so
    // 24 of 7. The payment in 7 is divided instead, and the rows after it would show a direction
    // left reversed: 30 would give 7.5 and not 120. Without a rate both amounts are 0 and not ok,
    // unless the payment itself is 0.
    const Case cases[] = {
        {Payment(day, 10, 5), 10, true, 40, true},
        {Payment(day, 40, 7), 10, true, 40, true},  // in the second currency: backwards
        {Payment(day, 999, 7, 0x40, QString(), 30), 30, true, 120, true},
        {Payment(day, 3, 1), 6, true, 24, true},
        {Payment(day, 0, 5, 0, "c 7 t0 40"), 10, true, 40, true},
        {Payment(day, 5, 9), 0, false, 0, false},
        {Payment(day, 0, 9), 0, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payment.OrigAmount);
        const Converted r = Convert(c.payment, 7);
        EXPECT_DOUBLE_EQ(r.account, c.account);
        EXPECT_EQ(r.accountOk, c.accountOk);
        EXPECT_DOUBLE_EQ(r.second, c.second);
        EXPECT_EQ(r.secondOk, c.secondOk);
    }
    EXPECT_TRUE(Money().Conversion.multiply);  // restored after the backward conversion
    CloseConversionRates();

    // No conversion open: the second amount is the account's.
    const Converted plain = Convert(Payment(day, 10, 5), 7);
    // The same payment gave 40 while the conversion was open, so passing the second currency's
    // number does not by itself bring in a rate.
    EXPECT_EQ(plain.second, 10);
    EXPECT_TRUE(plain.secondOk);

    // A second currency without a table.
    OpenConversionRates(5, 8);
    Converted r = Convert(Payment(day, 10, 5), 8);
    EXPECT_TRUE(r.accountOk);
    EXPECT_FALSE(r.secondOk);
    // Zero needs no rate, so the missing table does not matter.
    r = Convert(Payment(day, 0, 5), 8);
    EXPECT_TRUE(r.secondOk);
    // A linked amount in that currency is still worth its own amount there.
    r = Convert(Payment(day, 0, 5, 0, "c 8 t0 7"), 8);
    // The two results are independent: 7 of currency 8 needs no rate to be shown in 8, but cannot
    // be brought into the account's currency 5.
    EXPECT_FALSE(r.accountOk);
    EXPECT_TRUE(r.secondOk);
    EXPECT_EQ(r.second, 7);
    CloseConversionRates();
}

}  // namespace
