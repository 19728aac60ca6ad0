// Payment schedules on real tables: every recurrence with its dates and
// amounts, the card posting and its take-back, and the reuse of free records.
#include "schedule_test_support.h"

#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "foundation/dates.h"
#include "foundation/disk_full.h"
#include "money/money_seams.h"
#include "money/payment_schedule.h"
#include "platform/tablestore/store_tuning.h"
#include "../tablestore/fault_env.h"

#include <QFile>

#include <random>
#include <tuple>

using namespace money_test;
using namespace schedule_test;

namespace {

// The tests save actions with Rebuild, read the payment records back with OpenPayments and compare
// dates, amounts and record counts. The table of cases feeds one loop that writes each schedule
// and then runs CreateTMPPayments in its sum mode over the same action, so that both ways have to
// agree. Later tests follow a record through its life: TakeBack frees it, the next Rebuild fills
// it again, and the record count shows whether one was appended instead. Two tests save through
// ResaveActionPayments, with the open handle placed in Money().PaymentsTableHandle. Actions of one
// test share the account tables, so records are found again by ActionID.
struct RecurrenceCase {
    const char* name;
    ActionRecord action;
    // Goes into Settings().WeeklyDayOff before the case runs. The rows use 0 for no day off, 1 for
    // Sunday and 7 for Saturday.
    quint8 dayOff;
    std::vector<std::pair<double, double>> expected;  // (PaymentTime, OrigAmount)
};

// In these rows recurrence 2 steps one month, 4 three months, 13 twelve months, 254 two weeks and
// 255 one week. Month steps count from the start day, and a day the month lacks runs over into the
// next month by as many days as are missing.
std::vector<RecurrenceCase> RecurrenceCases()
{
    std::vector<RecurrenceCase> cases;
    auto add = [&](const char* name, ActionRecord a, std::vector<std::pair<double, double>> e,
                   quint8 dayOff = 0) { cases.push_back({name, a, dayOff, std::move(e)}); };

    // 99.999 is 9999.9 cents and rounds to 10000, so 100 is stored. The given first date, 5 March,
    // takes the place of the action's own 3 January.
    add("single payment on its FirstPaymentDate, rounded to cents",
        Instalments(kBank, 1, Day(2024, 1, 3), 99.999, 99.999, 1, Day(2024, 3, 5)),
        {{Day(2024, 3, 5), 100}});
    // The first payment takes 100 and the other three share 900. 31 February 2024 lies two days
    // past the 29th and becomes 2 March; the next is 31 March again because each date is counted
    // from 31 January, not from the date before it.
    add("instalments from ActionTime roll over the end of February",
        Instalments(kBank, 0, Day(2024, 1, 31), 1000, 100, 4),
        {{Day(2024, 1, 31), 100}, {Day(2024, 3, 2), 300}, {Day(2024, 3, 31), 300},
         {Day(2024, 5, 1), 300}});
    // After the first 10, 25 cents are left for two payments. 12.5 cents round half to even to 12,
    // and the last payment takes 25 - 12 = 13, so the sum stays 10.25.
    add("the last instalment takes the remainder",
        Instalments(kBank, 1, Day(2023, 1, 2), 10.25, 10, 3, Day(2023, 1, 15)),
        {{Day(2023, 1, 15), 10}, {Day(2023, 2, 15), 0.12}, {Day(2023, 3, 15), 0.13}});
    {
        ActionRecord a = Instalments(kBank, 1, Day(2023, 1, 2), 100, 100, 1, Day(2023, 1, 2));
        // The discount is a percentage added to the amount: 100 * (100 + 10) / 100 = 110. A
        // negative one lowers it, as the next case shows.
        a.Discount = 10;
        add("discount 10 turns 100 into 110", a, {{Day(2023, 1, 2), 110}});
        a.Discount = -2.5f;
        add("discount -2.5 turns 100 into 97.5", a, {{Day(2023, 1, 2), 97.5}});
    }
    {
        ActionRecord a = Standing(kBank, 2, Day(2023, 1, 6), Day(2023, 4, 6), 50);
        a.Discount = 10;
        add("the discount applies to every payment", a,
            {{Day(2023, 1, 6), 55}, {Day(2023, 2, 6), 55}, {Day(2023, 3, 6), 55},
             {Day(2023, 4, 6), 55}});
    }
    // Pay day 10 has passed by the 20th, so the first charge falls on 10 May and the second
    // instalment one month later.
    add("card: a pay day before the action's day is next month's",
        CardInstalments(kCard, 10, Day(2024, 4, 20), 200, 100, 2),
        {{Day(2024, 5, 10), 100}, {Day(2024, 6, 10), 100}});
    add("card: a pay day after the action's day is this month's",
        CardInstalments(kCard, 25, Day(2024, 4, 20), 200, 100, 2),
        {{Day(2024, 4, 25), 100}, {Day(2024, 5, 25), 100}});
    // 31 April runs over to 1 May, yet it still counts as April's payment. The second one is
    // therefore May's, on 31 May, and two payments fall in the same calendar month.
    add("card: pay day 31 of a 30-day month is the 1st of the next",
        CardInstalments(kCard, 31, Day(2024, 4, 20), 200, 100, 2),
        {{Day(2024, 5, 1), 100}, {Day(2024, 5, 31), 100}});
    {
        // 2023 has 28 days in February, so its 31st becomes 3 March. June's 31st would be 1 July,
        // past the end date of 30 June, and is left out.
        ActionRecord a = Standing(kBank, 2, Day(2023, 1, 31), Day(2023, 6, 30), 40);
        a.FirstPaymentDate = Day(2023, 1, 10);  // plays no part in a standing order
        add("monthly from 31 January keeps its day", a,
            {{Day(2023, 1, 31), 40}, {Day(2023, 3, 3), 40}, {Day(2023, 3, 31), 40},
             {Day(2023, 5, 1), 40}, {Day(2023, 5, 31), 40}});
    }
    // The end date is compared with the date after it has run over: February's payment would fall
    // on 2 March, one day past the end, so only January's remains.
    add("monthly from 31 January in a leap year",
        Standing(kBank, 2, Day(2024, 1, 31), Day(2024, 3, 1), 40),
        {{Day(2024, 1, 31), 40}});
    add("monthly from 31 January in a leap year, to March",
        Standing(kBank, 2, Day(2024, 1, 31), Day(2024, 3, 31), 40),
        {{Day(2024, 1, 31), 40}, {Day(2024, 3, 2), 40}, {Day(2024, 3, 31), 40}});
    // In 2025 February has no 29th and its payment moves to 1 March. March then has a payment of
    // its own on the 29th, so the month holds two.
    add("monthly from 29 February",
        Standing(kBank, 2, Day(2024, 2, 29), Day(2025, 3, 31), 7),
        {{Day(2024, 2, 29), 7}, {Day(2024, 3, 29), 7}, {Day(2024, 4, 29), 7},
         {Day(2024, 5, 29), 7}, {Day(2024, 6, 29), 7}, {Day(2024, 7, 29), 7},
         {Day(2024, 8, 29), 7}, {Day(2024, 9, 29), 7}, {Day(2024, 10, 29), 7},
         {Day(2024, 11, 29), 7}, {Day(2024, 12, 29), 7}, {Day(2025, 1, 29), 7},
         {Day(2025, 3, 1), 7}, {Day(2025, 3, 29), 7}});
    // The years without a 29 February give 1 March, and 2028 returns to the 29th because the start
    // day is kept and not the moved one.
    add("yearly from 29 February",
        Standing(kBank, 13, Day(2024, 2, 29), Day(2028, 3, 1), 7),
        {{Day(2024, 2, 29), 7}, {Day(2025, 3, 1), 7}, {Day(2026, 3, 1), 7},
         {Day(2027, 3, 1), 7}, {Day(2028, 2, 29), 7}});
    // Three months after 30 November is 30 February, one day past the leap year's 29th, hence 1
    // March. The step after it lands on 30 May, again by the start day.
    add("every three months from 30 November",
        Standing(kBank, 4, Day(2023, 11, 30), Day(2024, 6, 1), 9),
        {{Day(2023, 11, 30), 9}, {Day(2024, 3, 1), 9}, {Day(2024, 5, 30), 9}});
    add("two-weekly", Standing(kBank, 254, Day(2024, 2, 22), Day(2024, 3, 31), 3),
        {{Day(2024, 2, 22), 3}, {Day(2024, 3, 7), 3}, {Day(2024, 3, 21), 3}});
    add("weekly", Standing(kBank, 255, Day(2024, 2, 26), Day(2024, 3, 18), 3),
        {{Day(2024, 2, 26), 3}, {Day(2024, 3, 4), 3}, {Day(2024, 3, 11), 3},
         {Day(2024, 3, 18), 3}});
    {
        // The occurrences fall on 1, 8, 15, 22 and 29 March. The first three are charged on 15
        // March, the 15th itself included, and the last two on 15 April, although the order ends
        // on 29 March.
        ActionRecord a = Standing(kCard, 255, Day(2024, 3, 1), Day(2024, 3, 29), 5);
        a.PayDay = 15;
        add("weekly on a card: each billing period on one date", a,
            {{Day(2024, 3, 15), 5}, {Day(2024, 3, 15), 5}, {Day(2024, 3, 15), 5},
             {Day(2024, 4, 15), 5}, {Day(2024, 4, 15), 5}});
    }
    // 2 and 9 March 2024 are Saturdays. The move comes after the end date is tested, so 10 March
    // is kept although the order ends on the 9th, and the next week is counted from the unmoved 2
    // March.
    add("day off Saturday moves to Sunday, once",
        Standing(kBank, 255, Day(2024, 3, 2), Day(2024, 3, 9), 1),
        {{Day(2024, 3, 3), 1}, {Day(2024, 3, 10), 1}}, 7);
    add("day off Sunday moves to Monday",
        Standing(kBank, 255, Day(2024, 3, 3), Day(2024, 3, 10), 1),
        {{Day(2024, 3, 4), 1}, {Day(2024, 3, 11), 1}}, 1);
    // The end date of 2045 lies beyond the horizon, which cuts the order off. 31 December 2039 is
    // still generated, 7 January 2040 is not.
    add("a weekly order stops at the horizon, which it reaches",
        Standing(kBank, 255, Day(2039, 12, 3), Day(2045, 1, 1), 2),
        {{Day(2039, 12, 3), 2}, {Day(2039, 12, 10), 2}, {Day(2039, 12, 17), 2},
         {Day(2039, 12, 24), 2}, {Day(2039, 12, 31), 2}});
    // November's 31st runs over to 1 December, so December gets two payments before the horizon
    // ends the order.
    add("a monthly order stops at the horizon",
        Standing(kBank, 2, Day(2039, 10, 31), Day(2041, 1, 1), 2),
        {{Day(2039, 10, 31), 2}, {Day(2039, 12, 1), 2}, {Day(2039, 12, 31), 2}});
    // The start date is tested against the end as well: an order is not given a first payment for
    // free, and an empty result is no failure of the sum mode.
    add("an order that ends before it starts generates nothing",
        Standing(kBank, 2, Day(2024, 5, 1), Day(2024, 4, 1), 2), {});
    add("instalments without payments generate nothing",
        Instalments(kBank, 0, Day(2024, 5, 1), 100, 10, 0), {});
    return cases;
}

}  // namespace

TEST_F(ScheduleTest, EveryRecurrenceGivesItsDatesAndAmounts)
{
    for (const RecurrenceCase& c : RecurrenceCases()) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since a day off left from the case before would move the dates
        // of this one.
        Settings().WeeklyDayOff = c.dayOff;
        ActionRecord action = c.action;
        // The cases write into the same account tables, and a fresh id keeps the payments of
        // earlier cases out of what is read back.
        action.ActionID = NextActionId();
        Rebuild(action);
        std::vector<std::pair<double, double>> got;
        for (const PaymentRecord& p : OpenPayments(action.AccountID, action.ActionID)) {
            got.emplace_back(p.PaymentTime, p.OrigAmount);
            EXPECT_EQ(p.PaymentInfo, 0);
            EXPECT_EQ(p.CurrencyID, action.CurrencyID);
            EXPECT_EQ(p.Description, action.Description);
        }
        EXPECT_EQ(got, c.expected);
        // The sum mode counts and sums what was written.
        bool postCard = false, ok = false;
        // Sum and count start at -1 and ok at false, so a call that leaves them untouched cannot
        // pass, even for the cases whose expected sum and count are zero.
        double sum = -1;
        qint32 count = -1;
        CreateTMPPayments(action, false, PaymentHorizonDate, postCard, sum, ok, count, ScheduleSum);
        EXPECT_TRUE(ok);
        EXPECT_EQ(count, qint32(c.expected.size()));
        double total = 0;
        for (const auto& e : c.expected) {
            total += e.second;
        }
        // Binary doubles such as 0.12 and 0.13 may add up with a tiny difference, so the sum is
        // compared with a tolerance, while the single amounts above are compared exactly.
        EXPECT_NEAR(sum, total, 1e-9);
    }
}

TEST_F(ScheduleTest, PaymentsCarryTheirNumberOccurrenceAndLinkedAmount)
{
    // Instalments belong to one action: each record repeats its full ActionTime, noon included,
    // and is numbered 1 to 3 of 3. The linked amount is shared out too, so the function's 300
    // becomes 100 in each record.
    ActionRecord a = Instalments(kBank, 0, Day(2024, 1, 10) + 0.5, 300, 100, 3);
    a.AmountFunction = QStringLiteral("c 2 t0 300");
    a.CurrencyID = 2;
    Rebuild(a);
    const auto payments = OpenPayments(kBank, a.ActionID);
    ASSERT_EQ(payments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(payments[i].PaymentNum, i + 1);
        EXPECT_EQ(payments[i].TotPaymentNum, 3);
        EXPECT_EQ(payments[i].ActionTime, a.ActionTime);
        EXPECT_EQ(payments[i].AmountFunction, QStringLiteral("c 2 t0 100"));
    }

    // A standing order repeats the action itself, so each record has the ActionTime of its own
    // occurrence (1, 8 and 15 January) and the number 1. PaymentTime drops the time of day.
    ActionRecord weekly = Standing(kBank, 255, Day(2024, 1, 1) + 0.25, Day(2024, 1, 20), 1);
    Rebuild(weekly);
    const auto w = OpenPayments(kBank, weekly.ActionID);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[2].ActionTime, Day(2024, 1, 15) + 0.25);  // its time of day stays
    EXPECT_EQ(w[2].PaymentTime, Day(2024, 1, 15));
    EXPECT_EQ(w[2].PaymentNum, 1);
}

TEST_F(ScheduleTest, InstalmentsSumExactlyToTheirAmount)
{
    // A fixed seed draws the same 3000 actions on each run, so a failure can be repeated.
    std::mt19937_64 rng(20261214);
    for (int i = 0; i < 3000; ++i) {
        ActionRecord a;
        a.ActionTime = Day(2020, 1, 1);
        a.AccountID = kBank;
        a.AccountTypeID = 2;
        a.SpecialID = 0;
        // Totals run from -20000.00 to 79999.99. With first payments of up to 999.99, the
        // remainder after the first is often negative or smaller than the first itself.
        const qint64 totalCents = qint64(rng() % 10000000) - 2000000;
        a.Amount = double(totalCents) / 100;
        a.FirstPayment = double(qint64(rng() % 100000)) / 100;
        a.NumPayments = qint16(1 + rng() % 240);
        // A single payment is the whole amount, so the first payment has to equal it.
        if (a.NumPayments == 1) {
            a.FirstPayment = a.Amount;
        }
        if (i % 3 == 0) {
            // Every third action gets a discount from -5 to 5 percent in quarter steps, which a
            // float holds exactly.
            a.Discount = float(int(rng() % 41) - 20) / 4;
        }
        SCOPED_TRACE(testing::Message() << a.Amount << " first " << a.FirstPayment << " in "
                                        << a.NumPayments << " discount " << a.Discount);
        const auto plan = PlanActionPayments(a, PaymentHorizonDate);
        ASSERT_EQ(plan.size(), std::size_t(a.NumPayments));
        qint64 sum = 0;
        for (const PlannedPayment& p : plan) {
            sum += p.cents;
        }
        // Amount times (100 + discount) is already in cents: 100 with a discount of 10 gives
        // 11000. The planned cents are whole numbers, so their sum has to match without any
        // tolerance.
        EXPECT_EQ(sum, qint64(RoundHalfEven(a.Amount * (100 + double(a.Discount)))));
        // With two payments the second is also the last and takes the remainder, so the plain
        // quotient can be checked from three payments on.
        if (a.NumPayments > 2 && a.Discount == 0) {
            // The others are the quotient rounded half to even.
            const double rest = (a.Amount - a.FirstPayment) / (a.NumPayments - 1);
            EXPECT_EQ(plan[1].cents, qint64(RoundHalfEven(rest * 100)));
        }
    }
    // Written, the records sum the same.
    ActionRecord a = Instalments(kBank, 0, Day(2024, 1, 1), 100, 10, 8);
    Rebuild(a);
    qint64 total = 0;
    for (const PaymentRecord& p : OpenPayments(kBank, a.ActionID)) {
        total += qint64(RoundHalfEven(p.OrigAmount * 100));
    }
    EXPECT_EQ(total, 10000);
    EXPECT_EQ(OpenPayments(kBank, a.ActionID)[1].OrigAmount, 12.86);
    EXPECT_EQ(OpenPayments(kBank, a.ActionID).back().OrigAmount, 12.84);
}

TEST_F(ScheduleTest, SumModeWritesNothing)
{
    ActionRecord a = Standing(kBank, 255, Day(2020, 1, 1), Day(2045, 1, 1), 12.5);
    bool postCard = true, ok = false;
    double sum = 0;
    qint32 count = 0;
    CreateTMPPayments(a, false, PaymentHorizonDate, postCard, sum, ok, count, ScheduleSum);
    // Has to be checked before Rebuild, which writes the payments to the account's table.
    EXPECT_FALSE(QFile::exists(DataPath() + QStringLiteral("/P12.pdb")));
    Rebuild(a);
    const auto written = OpenPayments(kBank, a.ActionID);
    EXPECT_EQ(count, qint32(written.size()));
    EXPECT_GT(count, 1000);
    // 12.5 is exact in binary, so even this long sum has to match to the last bit. The weeks from
    // 1 January 2020 to 28 December 2039 give 1044 payments.
    EXPECT_EQ(sum, 12.5 * count);
    EXPECT_EQ(written.back().PaymentTime, Day(2039, 12, 28));  // the last Wednesday
}

TEST_F(ScheduleTest, SumModeFailsWhenAPaymentCannotBeConverted)
{
    Settings().SecondAmountCurrencyID = 7;  // no rates between 1 and 7
    ActionRecord a = Standing(kBank, 2, Day(2024, 1, 1), Day(2024, 6, 1), 10);
    // ok starts as true and sum as 1, so the call itself has to turn them to false and 0.
    bool postCard = false, ok = true;
    double sum = 1;
    qint32 count = 0;
    CreateTMPPayments(a, false, PaymentHorizonDate, postCard, sum, ok, count, ScheduleSum);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(count, 6);  // the rest are still counted
}

TEST_F(ScheduleTest, TakeBackAndRegenerationReuseEveryRecord)
{
    // Both orders end beyond the horizon and so keep their number of payments when only the amount
    // changes. That is why the record count can be expected to stay the same.
    ActionRecord a = Standing(kBank, 255, Day(2024, 1, 1), Day(2045, 1, 1), 3);
    ActionRecord b = Standing(kBank, 2, Day(2023, 6, 15), Day(2045, 1, 1), 30);
    Rebuild(a);
    Rebuild(b);
    const qint32 before = RecordCount(kBank);
    EXPECT_EQ(before, qint32(OpenPayments(kBank, a.ActionID).size() +
                             OpenPayments(kBank, b.ActionID).size()));
    for (int round = 0; round < 2; ++round) {
        TakeBack(a);
        EXPECT_TRUE(OpenPayments(kBank, a.ActionID).empty());
        // Taking back marks records as free and removes none, so the count stays while the action
        // has no open payments left.
        EXPECT_EQ(RecordCount(kBank), before);
        a.Amount += 1;
        Rebuild(a);
        EXPECT_EQ(RecordCount(kBank), before);
        EXPECT_EQ(OpenPayments(kBank, a.ActionID).front().OrigAmount, a.Amount);
    }
    // Without a scope the free records are found one by one, the same way.
    TakeBack(b);
    {
        ASSERT_EQ(Money().FreeScopeDepth, 0);
        const db::Handle h = OpenPaymentsDatabase(kBank, OpenModeReadWrite);
        GetFreePaymentRecord(h);
        EXPECT_EQ(db::GetField(h, pfPaymentInfo).toUInt(), FreePaymentInfo);
        // The record found is given back unused. Had it been taken, Rebuild(b) would be one free
        // record short and would append a new one.
        db::CancelUpdate(h);
        db::CloseDatabase(h);
    }
    Rebuild(b);
    EXPECT_EQ(RecordCount(kBank), before);
}

TEST_F(ScheduleTest, TakeBackKeepsConfirmedPaymentsAndFreesEditedOnes)
{
    ActionRecord a = Standing(kBank, 2, Day(2024, 1, 5), Day(2024, 5, 5), 10);
    Rebuild(a);
    auto ids = PaymentRecordIds(kBank, a.ActionID);
    ASSERT_EQ(ids.size(), 5u);
    EditPayment(kBank, ids[0], [](PaymentRecord& p) { p.PaymentInfo = InfoConfirmed; });
    EditPayment(kBank, ids[1], [](PaymentRecord& p) {
        // The status sits above the low four bits of PaymentInfo, hence the factor 16.
        p.PaymentInfo = StatusAmountEdited * 16;
        p.PaymentAmount = 12;
    });
    TakeBack(a);
    const auto left = OpenPayments(kBank, a.ActionID);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].PaymentTime, Day(2024, 1, 5));
    EXPECT_EQ(left[0].PaymentInfo, InfoConfirmed);
    // Four records are free and five are needed, so one is appended: 5 + 1 = 6 records. All are
    // open, the confirmed one and the five new ones, and 5 January now appears twice.
    Rebuild(a);
    // The confirmed payment stands beside the new schedule.
    EXPECT_EQ(OpenPayments(kBank, a.ActionID).size(), 6u);
    EXPECT_EQ(RecordCount(kBank), 6);
}

TEST_F(ScheduleTest, ADeletedMarkedFreeRecordIsNotReused)
{
    // The record is marked free and deleted at once. The deleted mark decides, so Rebuild appends
    // a second record, and the count of 2 includes the marked one.
    AddPayments(kBank, {Payment(Day(2024, 1, 1), 0, 1, FreePaymentInfo)}, true);
    ActionRecord a = Standing(kBank, 2, Day(2024, 1, 5), Day(2024, 1, 5), 10);
    Rebuild(a);
    EXPECT_EQ(RecordCount(kBank), 2);
    EXPECT_EQ(OpenPayments(kBank, a.ActionID).size(), 1u);
}

TEST_F(ScheduleTest, PaymentsAreSplitToANewActionUpToADate)
{
    ActionRecord a = Standing(kBank, 2, Day(2024, 1, 5), Day(2024, 6, 5), 10);
    Rebuild(a);
    auto ids = PaymentRecordIds(kBank, a.ActionID);
    EditPayment(kBank, ids[1], [](PaymentRecord& p) { p.PaymentInfo = InfoConfirmed; });
    const db::Handle h = OpenPaymentsDatabase(kBank, OpenModeReadWrite);
    SortPaymentsDatabase(h);
    // The date limit is inclusive: 5 January and 5 March move. The confirmed 5 February stays with
    // the old action although it lies before the limit.
    MovePaymentsToAction(h, a.ActionID, 777, Day(2024, 3, 5));
    db::CloseDatabase(h);
    std::vector<double> moved;
    for (const PaymentRecord& p : OpenPayments(kBank, 777)) {
        moved.push_back(p.PaymentTime);
    }
    EXPECT_EQ(moved, (std::vector<double>{Day(2024, 1, 5), Day(2024, 3, 5)}));
    EXPECT_EQ(OpenPayments(kBank, a.ActionID).size(), 4u);  // the confirmed one and the later
}

TEST_F(ScheduleTest, NextPayDayAndSameDayDates)
{
    struct Case {
        quint8 payDay;
        double from;
        double expected;
    };
    // The result lies after the given date, so a pay day asked for on that very day gives the next
    // month's. A day February lacks gives 1 March, whether one or more days are missing; month
    // steps of a schedule would give 2 March for 31 January 2024.
    for (const Case& c : {Case{15, Day(2024, 1, 15), Day(2024, 2, 15)},
                          Case{31, Day(2024, 1, 31), Day(2024, 3, 1)},  // February has none
                          Case{30, Day(2023, 1, 30), Day(2023, 3, 1)},
                          Case{1, Day(2024, 1, 1), Day(2024, 2, 1)}}) {
        double result = -1;
        NextPayDayDate(c.payDay, c.from, result);
        EXPECT_EQ(result, c.expected) << int(c.payDay);
    }
    double result = 0;
    // The day 31 comes from the first date and the search starts at the second. February has no
    // 31st and is passed over, not moved to March's first days, so the result is 31 March.
    NextSameDayDate(Day(2020, 5, 31), Day(2024, 2, 1), Day(2025, 1, 1), result);
    EXPECT_EQ(result, Day(2024, 3, 31));
    // One day less on the limit shuts out 31 March, and NoBalanceDate reports that there is no
    // such date.
    NextSameDayDate(Day(2020, 5, 31), Day(2024, 2, 1), Day(2024, 3, 30), result);
    EXPECT_EQ(result, NoBalanceDate);
}

TEST_F(ScheduleTest, SumOfAnActionsOpenPayments)
{
    ActionRecord a = Standing(kBank, 2, Day(2024, 1, 5), Day(2024, 4, 5), 10);
    Rebuild(a);
    auto ids = PaymentRecordIds(kBank, a.ActionID);
    EditPayment(kBank, ids[0], [](PaymentRecord& p) { p.PaymentInfo = InfoConfirmed; });
    double total = 0;
    qint16 count = 0;
    // The confirmed payment is left out, which leaves February to April: three payments of 10.
    EXPECT_TRUE(SumActionPayments(total, count, a, kBank));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 30);
    CloseAccountTables();
}

TEST_F(ScheduleTest, ASaveTheDiskRefusesIsFatalAndLeavesTheTableAsBefore)
{
    storetest::FaultEnv faults;
    db::SetStoreEnv(&faults);
    const ActionRecord before = Standing(kBank, 255, Day(2024, 1, 1), Day(2024, 9, 1), -10);
    Rebuild(before);
    auto rows = [] {
        std::vector<std::pair<double, double>> out;
        for (const PaymentRecord& p : OpenPayments(kBank)) {
            out.emplace_back(p.PaymentTime, p.OrigAmount);
        }
        return out;
    };
    const auto saved = rows();
    // 1 January to 26 August 2024 in weekly steps makes 35 payments; the next would be 2
    // September, past the end.
    ASSERT_EQ(saved.size(), 35u);
    ActionRecord after = before;
    after.Amount = -12;
    const db::Handle h = OpenPaymentsDatabase(kBank, OpenModeReadWrite);
    SortPaymentsDatabase(h);
    Money().PaymentsTableHandle = h;
    faults.failNextWrite = ENOSPC;  // the save's one write to the table
    EXPECT_THROW(ResaveActionPayments(before, after, false), ProgramEnded);
    Money().PaymentsTableHandle = 0;
    // Back at 0, which shows that the failure was used up by a write and the save did not fail for
    // some other reason.
    EXPECT_EQ(faults.failNextWrite, 0);
    ASSERT_FALSE(messages_.Texts().isEmpty());
    // The disk refused it for want of space: that is what the user is told.
    EXPECT_EQ(messages_.Texts().first(), DiskFullText());
    EXPECT_EQ(rows(), saved);
    db::CloseDatabase(h);
    // The store must let go of faults before it goes out of scope at the end of the test. Dropping
    // the open tables afterwards makes the last rows() read the file again, where the check above
    // could still be answered from memory.
    db::SetStoreEnv(nullptr);
    db::AbandonAllTablesForTest();  // what the file holds
    EXPECT_EQ(rows(), saved);
}

TEST_F(ScheduleTest, ASaveInOneStepLeavesTheTablesAsTakeBackAndRegeneration)
{
    // Two data sets, one saved in two steps and one in one, must agree.
    struct Result {
        std::vector<std::tuple<double, double, qint32, quint8>> rows;
        qint32 card, bank;
    };
    auto run = [&](bool oneStep) {
        ActionRecord before = Standing(kCard, 255, Day(2024, 1, 1), Day(2024, 9, 1), -10);
        ActionRecord other = Standing(kCard, 2, Day(2024, 1, 3), Day(2024, 6, 3), -7);
        Rebuild(before);
        Rebuild(other);
        ActionRecord after = before;
        after.Amount = -12;
        // The old order has 35 payments and the new one 18, up to 29 April, so 17 records must end
        // up free and not open in both ways of saving.
        after.ActionEndTime = Day(2024, 5, 1);  // fewer payments: some are left over
        const db::Handle h = OpenPaymentsDatabase(kCard, OpenModeReadWrite);
        SortPaymentsDatabase(h);
        Money().PaymentsTableHandle = h;
        if (oneStep) {
            ResaveActionPayments(before, after, false);
        } else {
            MarkAllTmpPaymentsAction(before);
            Rebuild(after);
        }
        // Cleared before the handle is closed, so that no later call works with a closed handle.
        Money().PaymentsTableHandle = 0;
        db::CloseDatabase(h);
        Result r;
        for (qint32 account : {kCard, kBank}) {
            for (const PaymentRecord& p : OpenPayments(account)) {
                // Each run makes its own actions, whose ids may differ between the runs. Mapping
                // them to 1 and 2 makes the rows comparable.
                const qint32 id = p.ActionID == before.ActionID ? 1 : (p.ActionID == other.ActionID ? 2 : p.ActionID);
                r.rows.emplace_back(p.PaymentTime, p.OrigAmount, id, p.PaymentInfo);
            }
        }
        r.card = RecordCount(kCard);
        r.bank = RecordCount(kBank);
        // Removes the run's tables, so the second run starts from empty accounts and its record
        // counts can be compared with the first.
        DeleteAccountTables(kCard, true);
        DeleteAccountTables(kBank, true);
        return r;
    };
    const Result twoSteps = run(false);
    const Result oneStep = run(true);
    EXPECT_EQ(oneStep.rows, twoSteps.rows);
    EXPECT_EQ(oneStep.card, twoSteps.card);
    EXPECT_EQ(oneStep.bank, twoSteps.bank);
    // The scope for free records has to be closed again after a save, and its pool emptied, or
    // later saves would draw on a stale list.
    EXPECT_EQ(Money().FreeScopeDepth, 0);
    EXPECT_TRUE(Money().FreePools.empty());
}

TEST_F(ScheduleTest, AnActionsPaymentsAreListedWithATotal)
{
    QString name = QStringLiteral("Actions");
    // The list is given an action id alone, so the action must be found in the Actions table,
    // under the name registered here.
    DataStore().TableFileNames[TableNumber::Actions] = name;
    ASSERT_EQ(CreatePDBFile(name, ActionsSchema, true), 0);
    ActionRecord a = Standing(kBank, 2, Day(2024, 1, 5), Day(2024, 3, 5), -10.5);
    ActionRecord single = Base(kBank, 1, Day(2024, 1, 9), -3);
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(name, h, OpenModeReadWrite, 0));
        AddRecord(h, a);
        AddRecord(h, single);
        db::CloseDatabase(h);
    }
    Rebuild(a);
    Rebuild(single);
    auto ids = PaymentRecordIds(kBank, a.ActionID);
    EditPayment(kBank, ids[0], [](PaymentRecord& p) { p.PaymentInfo = InfoConfirmed; });

    platform::ListControl list;
    list.addItem(QStringLiteral("old"));
    FillActionPaymentsList(a.ActionID, list, true);
    // The old row is gone. Two payments remain open after the first was confirmed, and the third
    // row is their total.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.text(0), FormatDate(Day(2024, 2, 5)) + QStringLiteral(",-10.50"));
    EXPECT_EQ(list.itemData(0), ids[1]);
    // The total row is no payment and carries -1 where the others carry their record id.
    EXPECT_EQ(list.itemData(2), -1);
    EXPECT_TRUE(list.text(2).endsWith(QStringLiteral(" 2 -  -21.00")));  // no language table open
    EXPECT_EQ(PlaceholderPaymentsList().accountId, kBank);
    EXPECT_EQ(PlaceholderPaymentsList().currency, 1);

    FillActionPaymentsList(single.ActionID, list, true);
    EXPECT_EQ(list.count(), 1);  // one row, no total
    FillActionPaymentsList(4242, list, false);
    // An id without an action adds no row, and the one from the call before stays.
    EXPECT_EQ(list.count(), 1);
}

TEST_F(ScheduleTest, TheListProgressBarSkipsSmallStepsInTheMiddle)
{
    for (float f : {0.05f, 0.2f, 0.25f, 0.31f, 0.35f, 0.9f, 1.4f}) {
        float fraction = f;
        DrawListProgressBar(fraction);
    }
    // 0.25 and 0.35 are left out, being about 0.05 or less past the value drawn before them. 1.4
    // is drawn as 1.0, the upper bound.
    EXPECT_EQ(PlaceholderProgressBar(), (std::vector<double>{0.05f, 0.2f, 0.31f, 0.9f, 1.0f}));
}
