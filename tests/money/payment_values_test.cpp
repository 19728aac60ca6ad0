// The kept payment values against the walk over the payments table
// (FindPaymentsAmount), to the last bit, after random runs of changes.
#include "datastore/settings_state.h"
#include "money/balances.h"
#include "money/payment_values.h"
#include "money_test_support.h"
#include "platform/tablestore/group_abandon.h"

#include <functional>
#include <random>
#include <string>

using namespace money_test;

namespace {

// Two ways of summing an account's payments over a range of dates are compared:
// KeptPaymentsAmount, which answers from values it has kept, and FindPaymentsAmount, which walks
// the table. The random test changes payments, rates, currencies or commit groups one step at a
// time and compares both after each step, so a kept value that missed a change shows at once. The
// second test counts how many payments are valued again, which shows that keeping them saves work.
// Payments are written through the account's tables, while the account and home currencies are
// shared state that both sums depend on.
class PaymentValuesTest : public MoneyTest {
protected:
    static constexpr qint32 kAccount = 4;
    static constexpr qint32 kCurrencies[] = {1, 5, 7};

    void SetUp() override
    {
        MoneyTest::SetUp();
        // The second test expects exact totals of valued payments, so nothing kept by an earlier
        // test may remain.
        ForgetKeptPaymentValues();
        Money().AccountCurrencyID = 5;
        // The rate changes on 1 May 2020, inside the range of random days, so payments in one
        // currency are valued by two different rates.
        AddRates(RatesTableName(1, 5, 0), {{Day(2019, 1, 1), 2.0f}, {Day(2020, 5, 1), 2.5f}});
        AddRates(RatesTableName(5, 7, 0), {{Day(2020, 1, 1), 4.0f}});
    }

    static double RandomDay(std::mt19937& rng)
    {
        // Few days, so that days hold several payments.
        return Day(2020, 1, 1) + 3 * std::uniform_int_distribution<int>(0, 60)(rng);
    }

    // Every valuing rule: plain, foreign (with and without a rate), typed,
    // linked, free, in the home currency mark.
    static PaymentRecord RandomPayment(std::mt19937& rng)
    {
        const double date = RandomDay(rng);
        const double a = std::round(std::uniform_real_distribution<double>(-500, 500)(rng) * 100) / 100;
        const qint32 currency = kCurrencies[std::uniform_int_distribution<int>(0, 2)(rng)];
        // Rules 0 to 2 are the typed, linked and free payments of PaymentOfRule, 3 and 4 are
        // handled here, and 5 to 7 all give a plain one.
        const int rule = std::uniform_int_distribution<int>(0, 7)(rng);
        if (rule == 3) {
            return Payment(date, a, 999);
        }
        if (rule == 4) {
            // No rate from currency 9: unknown from its day on.
            return std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? Payment(date, a, 9) : Payment(date, a, 5);
        }
        return PaymentOfRule(rule, date, currency, a);
    }

    static bool OnRandomRecord(db::Handle h, std::mt19937& rng)
    {
        const int count = db::RecordCount(h);
        // The count is tested first because a distribution from 0 to -1 is not allowed; an empty
        // table gives false and the change is skipped.
        return count > 0 && db::GoToRecordIndex(h, std::uniform_int_distribution<int>(0, count - 1)(rng));
    }

    // One change drawn at random; its name.
    std::string RandomChange(std::mt19937& rng)
    {
        // ASSERT macros need a function that returns void, so the table work sits in lambdas. A
        // failure leaves just the lambda, and the test's own HasFailure check ends the run.
        const auto edit = [&](const std::function<void(db::Handle)>& change) {
            const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
            ASSERT_GT(h, 0);
            if (OnRandomRecord(h, rng)) {
                change(h);
            }
            db::CloseDatabase(h);
        };
        const auto setField = [&](qint32 field, const QVariant& value) {
            edit([&](db::Handle h) {
                ASSERT_TRUE(db::EditRecord(h));
                ASSERT_TRUE(db::SetField(h, field, value));
                ASSERT_TRUE(db::UpdateRecord(h));
            });
        };
        switch (std::uniform_int_distribution<int>(0, 12)(rng)) {
        case 0:
        case 1:
            AddPayments(kAccount, {RandomPayment(rng), RandomPayment(rng)});
            return "payments added";
        case 2:
        case 3:
            // Quarter steps from -225 to 225, which a double holds exactly.
            setField(pfOrigAmount, std::uniform_int_distribution<int>(-900, 900)(rng) / 4.0);
            return "amount changed";
        case 4:
            setField(pfPaymentTime, RandomDay(rng));
            return "date changed";
        case 5:
            setField(pfCurrencyID, kCurrencies[std::uniform_int_distribution<int>(0, 2)(rng)]);
            return "currency changed";
        case 6:
            edit([](db::Handle h) { ASSERT_TRUE(db::DeleteRecord(h)); });
            return "payment deleted";
        case 7:
            edit([](db::Handle h) { ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted)); });
            return "payment marked deleted";
        case 8:
            AddRates(RatesTableName(1, 5, 0), {{RandomDay(rng), float(std::uniform_int_distribution<int>(5, 40)(rng)) / 10}});
            return "rate added";
        case 9:
            // Both changes reach the store as one commit, so the kept values have to take in an
            // added payment and a changed amount together.
            db::BeginCommitGroup();
            AddPayments(kAccount, {RandomPayment(rng)});
            setField(pfOrigAmount, 12.5);
            EXPECT_TRUE(db::EndCommitGroup());
            return "changes in a commit group";
        case 10:
            db::BeginCommitGroup();
            AddPayments(kAccount, {RandomPayment(rng)});
            setField(pfPaymentTime, RandomDay(rng));
            // Neither change may survive. Values kept from inside the group would now differ from
            // the walk over the restored table.
            db::AbandonCommitGroup();
            return "a commit group abandoned";
        case 11:
            // No table changes here or in the home currency case, so the kept values cannot rely
            // on commits alone to notice that they are out of date.
            Money().AccountCurrencyID = kCurrencies[std::uniform_int_distribution<int>(0, 2)(rng)];
            return "account currency";
        default:
            Settings().HomeCurrencyID = kCurrencies[std::uniform_int_distribution<int>(0, 2)(rng)];
            return "home currency";
        }
    }

    // The kept sum and the walk's over random ranges of the account's days
    // (one day, empty, around every day); false at the first difference.
    static void ExpectKeptEqualsWalk(std::mt19937& rng, int& unknown)
    {
        const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        ASSERT_GT(h, 0);
        SortPaymentsDatabase(h);
        for (int i = 0; i < 6; ++i) {
            // Payment days lie three days apart, so going back one day starts the range on a day
            // without payments.
            double from = RandomDay(rng) - std::uniform_int_distribution<int>(0, 1)(rng);
            // The first range is a single day. The others may end up to three days before they
            // start, which makes them empty, or reach 200 days on, past the last random day.
            double to = i == 0 ? from : from + std::uniform_int_distribution<int>(-3, 200)(rng);
            if (i == 1) {
                from = NoBalanceDate;
            }
            double walked = 0;
            const bool walkedOk = FindPaymentsAmount(h, from, to, walked);
            double kept = 0;
            bool keptOk = false;
            ASSERT_TRUE(KeptPaymentsAmount(h, from, to, kept, keptOk));
            EXPECT_EQ(keptOk, walkedOk) << from << ".." << to;
            // Exactly: the same additions in the same order.
            EXPECT_EQ(kept, walked) << from << ".." << to;
            unknown += walkedOk ? 0 : 1;
        }
        db::CloseDatabase(h);
    }
};

TEST_F(PaymentValuesTest, EqualToTheWalkAfterEveryRandomChange)
{
    for (const unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        // Each seed starts from an empty account and without kept values, so the payments of the
        // seed before play no part.
        DeleteAccountTables(kAccount, true);
        ForgetKeptPaymentValues();
        Money().AccountCurrencyID = 5;
        std::mt19937 rng(seed);
        QList<PaymentRecord> payments;
        for (int i = 0; i < 200; ++i) {
            payments.push_back(RandomPayment(rng));
        }
        AddPayments(kAccount, payments);
        int unknown = 0;
        int checks = 0;
        for (int step = 0; step < 80; ++step) {
            const std::string change = RandomChange(rng);
            SCOPED_TRACE(std::to_string(step) + ": " + change);
            ExpectKeptEqualsWalk(rng, unknown);
            // Has to match the number of ranges ExpectKeptEqualsWalk tries, or the comparison with
            // unknown at the end loses its meaning.
            checks += 6;
            // Stops at the first difference, whose trace names the seed, the step and the change
            // that caused it.
            if (HasFailure()) {
                return;
            }
        }
        // The draws cover known and unknown sums both.
        EXPECT_GT(unknown, 0);
        EXPECT_LT(unknown, checks);
    }
}

// A commit to one payment values again only the payments of the days it
// touched; a change to a rate the payments use values them all again.
TEST_F(PaymentValuesTest, AChangeRevaluesOnlyTheDaysItTouched)
{
    QList<PaymentRecord> payments;
    for (int day = 0; day < 50; ++day) {
        for (int i = 0; i < 4; ++i) {
            // Half the payments are in the account's currency 5 and half in currency 1, which need
            // a rate. The rate added later can therefore change the sum.
            payments.push_back(Payment(Day(2020, 1, 1) + day, 10 + i, i % 2 == 0 ? 5 : 1));
        }
    }
    AddPayments(kAccount, payments);
    const double from = Day(2020, 1, 1);
    const double to = Day(2020, 12, 31);
    const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
    ASSERT_GT(h, 0);
    SortPaymentsDatabase(h);
    // Asks for the kept sum and checks it against the walk each time. The walk does not add to the
    // count of valued payments, or the unchanged 208 below could not hold.
    const auto kept = [&] {
        double sum = 0;
        bool ok = false;
        EXPECT_TRUE(KeptPaymentsAmount(h, from, to, sum, ok));
        double walked = 0;
        EXPECT_TRUE(FindPaymentsAmount(h, from, to, walked));
        EXPECT_TRUE(ok);
        EXPECT_EQ(sum, walked);
        return sum;
    };
    kept();
    EXPECT_EQ(PaymentsValuedForKeeping(), 200);

    // Moved from the 3rd day to the 11th: those two days again, 8 payments.
    ASSERT_TRUE(db::FindFirst(h, pfPaymentTime, Day(2020, 1, 3)));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, pfPaymentTime, Day(2020, 1, 11)));
    ASSERT_TRUE(db::SetField(h, pfOrigAmount, 1000.0));
    ASSERT_TRUE(db::UpdateRecord(h));
    const double afterMove = kept();
    // The count runs on from the first 200. 3 January has three payments left and 11 January now
    // has five, so 200 + 8 = 208.
    EXPECT_EQ(PaymentsValuedForKeeping(), 208);
    // Asked again with nothing changed: nothing valued.
    EXPECT_EQ(kept(), afterMove);
    EXPECT_EQ(PaymentsValuedForKeeping(), 208);

    AddRates(RatesTableName(1, 5, 0), {{Day(2020, 1, 20), 3.0f}});
    EXPECT_NE(kept(), afterMove);
    // The new rate applies from 20 January, yet all 200 payments are valued again, the earlier
    // days and those in currency 5 included: 208 + 200 = 408.
    EXPECT_EQ(PaymentsValuedForKeeping(), 408);
    db::CloseDatabase(h);
}

}  // namespace
