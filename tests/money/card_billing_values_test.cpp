// A card's billing brings back exactly what its payments showed: every
// converted amount is rounded to the cent once, halves to even, and every
// balance of a random household equals, on every path, the one worked out
// here from its payments, rates and stated balances.
#include "schedule_test_support.h"

#include "money/balance_cache.h"
#include "money/balances.h"
#include "money/linked_amounts.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

using namespace money_test;
using namespace schedule_test;

namespace {

// A rate as the decimal written into the table: mantissa / 10^places.
struct DecimalRate {
    qint64 mantissa = 1;
    int places = 0;
    float Single() const { return float(double(mantissa) / std::pow(10.0, places)); }
};

qint64 TenTo(int places)
{
    qint64 p = 1;
    for (int i = 0; i < places; ++i) {
        p *= 10;
    }
    return p;
}

// n / d (d > 0) to the nearest whole number, halves to the even one.
qint64 NearestEven(qint64 n, qint64 d)
{
    const std::lldiv_t q = std::lldiv(n, d);
    const qint64 twice = 2 * std::llabs(q.rem);
    if (twice > d || (twice == d && q.quot % 2 != 0)) {
        return q.quot + (n < 0 ? -1 : 1);
    }
    return q.quot;
}

// The cents of a balance that must be whole cents; a failure when it is not.
qint64 WholeCents(double value, const std::string& what)
{
    const double cents = value * 100;
    const double whole = std::nearbyint(cents);
    EXPECT_LT(std::abs(cents - whole), 1e-6) << what << " holds a part of a cent: " << value;
    return qint64(whole);
}

class CardBillingTest : public RecalculationTest {
protected:
    void SetUp() override
    {
        RecalculationTest::SetUp();
        Settings().RatesSource = 1;
    }

    // Accounts beside the fixture's; a card is paid off from its bank.
    static void AddAccount(qint32 id, quint8 type, qint32 currency, qint32 bank = 0, qint16 daysToBilling = 0)
    {
        AccountRecord a = Account(id, type, bank, bank != 0 ? 1 : 0, daysToBilling);
        a.CurrencyID = currency;
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(DataStore().TableFileNames[TableNumber::Accounts], h, OpenModeReadWrite, 0));
        AddRecord(h, a);
        db::CloseDatabase(h);
    }

    void AddPairRates(qint32 c1, qint32 c2, const std::vector<std::pair<double, DecimalRate>>& rates)
    {
        QList<QPair<double, float>> records;
        for (const auto& [date, rate] : rates) {
            records.append({date, rate.Single()});
        }
        AddRates(RatesTableName(c1, c2, Settings().RatesSource), records);
        pairs_[{std::min(c1, c2), std::max(c1, c2)}] = rates;
    }

    // The amount (cents) in currency `from` worked out in `to` at the rate
    // in force on the day (the latest on or before it, else the earliest).
    qint64 Converted(qint64 cents, qint32 from, qint32 to, double day) const
    {
        if (from == to || cents == 0) {
            return cents;
        }
        const auto& rates = pairs_.at({std::min(from, to), std::max(from, to)});
        DecimalRate r = rates.front().second;
        for (const auto& [date, rate] : rates) {
            if (date <= day) {
                r = rate;
            }
        }
        return from < to ? NearestEven(cents * r.mantissa, TenTo(r.places))
                         : NearestEven(cents * TenTo(r.places), r.mantissa);
    }

    std::map<std::pair<qint32, qint32>, std::vector<std::pair<double, DecimalRate>>> pairs_;
};

// The two bills the money engine once got wrong: four payments of a week
// billed together in another currency, and a bill of two currencies.
TEST_F(CardBillingTest, ACardBilledAtAnUnchangedRateComesBackToZero)
{
    // One unit of currency 1 is 4 of currency 7: -1,231.98 is -307.995,
    // shown as -308.00 for each payment.
    AddAccount(21, 2, 1);
    AddAccount(22, 1, 1, 21, 3);
    AddPairRates(1, 7, {{Day(2019, 1, 1), {4, 0}}});
    ActionRecord weekly = Standing(22, EveryWeek, Day(2019, 7, 20), Day(2020, 4, 30), -1231.98);
    weekly.AccountTypeID = 1;
    weekly.CurrencyID = 7;
    weekly.PayDay = 11;
    Rebuild(weekly);

    double card = 0;
    double bank = 0;
    ASSERT_TRUE(SafeFindBalance(Day(2019, 8, 11), 22, card));
    EXPECT_EQ(WholeCents(card, "card"), -4 * 30800);
    // Every billing brings the card back to 0.00 and charges the bank what
    // the card showed: nine months without a cent of drift.
    qint64 charged = 0;
    for (int month = 0; month < 9; ++month) {
        const double billed = DateSerial(2019, 8 + month, 14);
        ASSERT_TRUE(SafeFindBalance(billed - 3, 22, card));
        charged += WholeCents(card, "card");
        ASSERT_TRUE(SafeFindBalance(billed, 22, card));
        ASSERT_TRUE(SafeFindBalance(billed, 21, bank));
        EXPECT_EQ(WholeCents(card, "card"), 0) << "billed " << month + 1;
        EXPECT_EQ(WholeCents(bank, "bank"), charged) << "billed " << month + 1;
    }
}

TEST_F(CardBillingTest, ABillOfTwoCurrenciesIsTheSumOfItsRoundedSections)
{
    // One unit of currency 1 is half of currency 7: -1,066.95 is -533.475,
    // shown as -533.48.
    AddAccount(23, 2, 7);
    AddAccount(24, 1, 7, 23, 0);
    AddPairRates(1, 7, {{Day(2030, 1, 1), {5, 1}}});
    ActionRecord inOne = Base(24, 0, Day(2033, 11, 13), -1066.95);
    inOne.AccountTypeID = 1;
    inOne.PayDay = 4;
    ActionRecord inSeven = inOne;
    inSeven.ActionID = NextActionId();
    inSeven.Amount = inSeven.FirstPayment = -1598.42;
    inSeven.CurrencyID = 7;
    inOne.CurrencyID = 1;
    const double billed = Day(2033, 12, 4);
    double bank = 0;
    double card = 0;
    Rebuild(inOne);
    ASSERT_TRUE(SafeFindBalance(billed, 23, bank));
    EXPECT_EQ(WholeCents(bank, "bank"), -53348);
    // A second currency on the billing day leaves the first charge's value.
    Rebuild(inSeven);
    EXPECT_EQ(OpenPayments(23, 24).at(0).AmountFunction, QStringLiteral("c 1 -1066.95|c 7 -1598.42"));
    ASSERT_TRUE(SafeFindBalance(billed, 23, bank));
    ASSERT_TRUE(SafeFindBalance(billed, 24, card));
    EXPECT_EQ(WholeCents(bank, "bank"), -53348 - 159842);
    EXPECT_EQ(WholeCents(card, "card"), 0);
}

// A card in currency 1 paid from a bank in currency 7, at 0.5: charges in the
// card's own currency need no conversion, so they are the bill's plain sum
// on every edit, and the bank converts that sum once (-30.02 is -15.01 where
// -10.01 and -20.01 each would give -5.00 and -10.00); a charge in 7 keeps a
// section of its own, as the card converts it.
TEST_F(CardBillingTest, ABillOfTheCardsOwnCurrencyStaysItsPlainSumOnEveryEdit)
{
    AddAccount(41, 2, 7);
    AddAccount(42, 1, 1, 41, 0);
    AddPairRates(1, 7, {{Day(2020, 1, 1), {5, 1}}});
    const double billed = Day(2024, 3, 8);
    auto charge = [&](double day, double amount, qint32 currency) {
        ActionRecord a = Base(42, 0, day, amount);
        a.AccountTypeID = 1;
        a.PayDay = 8;
        a.CurrencyID = currency;
        return a;
    };
    ActionRecord a = charge(Day(2024, 2, 12), -10.01, 1);
    ActionRecord b = charge(Day(2024, 2, 14), -20.01, 1);
    ActionRecord c = charge(Day(2024, 2, 20), -3.09, 7);
    struct Bill {
        double orig;  // the card's record; the bank's holds it negated
        qint32 currency;
        const char* card;
        const char* bank;
        qint64 bankCents;  // the bank's balance on the billing day
    };
    auto onDay = [](qint32 account, qint32 other, double day) {
        std::vector<PaymentRecord> rows = OpenPayments(account, other);
        std::erase_if(rows, [&](const PaymentRecord& p) { return p.PaymentTime != day; });
        return rows;
    };
    auto expectBill = [&](const Bill& want) {
        const auto cardRows = onDay(42, 41, billed);
        const auto bankRows = onDay(41, 42, billed);
        ASSERT_EQ(cardRows.size(), 1u);
        ASSERT_EQ(bankRows.size(), 1u);
        EXPECT_EQ(cardRows[0].OrigAmount, want.orig);
        EXPECT_EQ(cardRows[0].CurrencyID, want.currency);
        EXPECT_EQ(cardRows[0].AmountFunction, QString::fromLatin1(want.card));
        EXPECT_EQ(bankRows[0].OrigAmount, -want.orig);
        EXPECT_EQ(bankRows[0].CurrencyID, want.currency);
        EXPECT_EQ(bankRows[0].AmountFunction, QString::fromLatin1(want.bank));
        double card = 0;
        double bank = 0;
        ASSERT_TRUE(SafeFindBalance(billed, 42, card));
        ASSERT_TRUE(SafeFindBalance(billed, 41, bank));
        EXPECT_EQ(WholeCents(card, "card"), 0);
        EXPECT_EQ(WholeCents(bank, "bank"), want.bankCents);
    };
    Rebuild(a);
    Rebuild(b);
    {
        SCOPED_TRACE("two charges in the card's currency");
        expectBill({30.02, 1, "", "", -1501});
    }
    Rebuild(c);
    {
        SCOPED_TRACE("and one in the bank's");
        expectBill({30.02, 1, "c 1 30.02|c 7 3.09", "c 1 -30.02|c 7 -3.09", -1501 - 309});
    }
    // -33.11 is -16.555, -16.56 to the even cent.
    ActionRecord intoOwn = c;
    intoOwn.CurrencyID = 1;
    Resave(c, intoOwn);
    {
        SCOPED_TRACE("the third given the card's currency");
        expectBill({33.11, 1, "", "", -1656});
    }
    ActionRecord lower = a;
    lower.Amount = lower.FirstPayment = -5;
    Resave(a, lower);
    {
        SCOPED_TRACE("the first given another amount");
        expectBill({28.10, 1, "", "", -1405});
    }
    ActionRecord later = b;
    later.ActionTime = later.ActionEndTime = later.FirstPaymentDate = Day(2024, 3, 14);
    Resave(b, later);
    {
        SCOPED_TRACE("the second moved to the next bill");
        expectBill({8.09, 1, "", "", -404});
        const auto next = onDay(42, 41, Day(2024, 4, 8));
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].OrigAmount, 20.01);
        EXPECT_EQ(next[0].AmountFunction, QString());
    }
    ActionRecord back = intoOwn;
    back.CurrencyID = 7;
    Resave(intoOwn, back);
    {
        SCOPED_TRACE("the third given the bank's currency again");
        expectBill({5, 1, "c 1 5|c 7 3.09", "c 1 -5|c 7 -3.09", -250 - 309});
    }
    TakeBack(back);
    {
        SCOPED_TRACE("the third taken back");
        expectBill({5, 1, "", "", -250});
    }
}

// A seeded household: banks, cards billed the same day, later and in
// another currency than their bank's, cash; weekly, monthly, instalment
// and single actions in three currencies whose rates change; stated
// balances. Its balances are worked out here from what its payments tables
// hold (the card's own payments give its bills) and compared at every
// payment date of every account after the saves, through the lists' values,
// after a recalculation of everything and after a restart.
class HouseholdBalancesTest : public CardBillingTest, public testing::WithParamInterface<std::uint32_t> {
protected:
    struct Card {
        qint32 bank = 0;
        qint16 daysToBilling = 0;
        quint8 payDay = 1;
    };
    struct Stated {
        double date = 0;
        qint64 cents = 0;
    };

    std::map<qint32, qint32> currency_;  // account -> its currency
    std::map<qint32, Card> cards_;
    std::map<qint32, std::vector<Stated>> stated_;

    void Account(qint32 id, quint8 type, qint32 currency, qint32 bank = 0, qint16 days = 0, quint8 payDay = 1)
    {
        AddAccount(id, type, currency, bank, days);
        currency_[id] = currency;
        if (type == 1) {
            cards_[id] = {bank, days, payDay};
        }
    }

    // What each record of the account adds, by day: its action's payments
    // at their own day's rate, and for a card and its bank the card's
    // payments at the rate of their billing day, each rounded once; those
    // in the card's own currency are the card's plain sum, which a bank in
    // another currency converts once.
    std::multimap<double, qint64> Worked(qint32 account) const
    {
        std::multimap<double, qint64> out;
        const qint32 mine = currency_.at(account);
        for (const PaymentRecord& p : OpenPayments(account)) {
            if (p.ActionID >= 1000) {
                out.emplace(p.PaymentTime, Converted(std::llround(p.OrigAmount * 100), p.CurrencyID, mine, p.PaymentTime));
            }
        }
        for (const auto& [cardId, card] : cards_) {
            if (cardId != account && card.bank != account) {
                continue;
            }
            const qint32 cardCurrency = currency_.at(cardId);
            std::map<double, qint64> ownSums;
            for (const PaymentRecord& p : OpenPayments(cardId)) {
                if (p.ActionID < 1000) {
                    continue;
                }
                const double billed = p.PaymentTime + card.daysToBilling;
                const qint64 cents = std::llround(p.OrigAmount * 100);
                if (p.CurrencyID == cardCurrency) {
                    ownSums[billed] += cents;
                    continue;
                }
                const qint64 charge = Converted(cents, p.CurrencyID, mine, billed);
                out.emplace(billed, account == cardId ? -charge : charge);
            }
            for (const auto& [billed, cents] : ownSums) {
                const qint64 charge = Converted(cents, cardCurrency, mine, billed);
                out.emplace(billed, account == cardId ? -charge : charge);
            }
        }
        return out;
    }

    // The balance at the end of the day from the values by day: the latest
    // stated balance on or before it, and what follows it.
    qint64 BalanceFrom(const std::multimap<double, qint64>& values, qint32 account, double day) const
    {
        qint64 balance = 0;
        double after = -1e9;
        if (const auto it = stated_.find(account); it != stated_.end()) {
            for (const Stated& s : it->second) {
                if (s.date <= day && s.date >= after) {
                    balance = s.cents;
                    after = s.date;
                }
            }
        }
        for (const auto& [date, cents] : values) {
            if (date > after && date <= day) {
                balance += cents;
            }
        }
        return balance;
    }

    // Each record's value as the payments list takes it.
    std::multimap<double, qint64> Listed(qint32 account) const
    {
        std::multimap<double, qint64> out;
        Money().AccountCurrencyID = currency_.at(account);
        for (const PaymentRecord& p : OpenPayments(account)) {
            double second = 0;
            double value = 0;
            bool secondOk = false;
            bool valueOk = false;
            ConvertPaymentAmount(p, currency_.at(account), second, value, secondOk, valueOk);
            EXPECT_TRUE(valueOk);
            out.emplace(p.PaymentTime, WholeCents(value, "a listed payment"));
        }
        Money().AccountCurrencyID = 0;
        return out;
    }

    // Compares every account at every date of its payments; the number of
    // comparisons, with the first misses reported.
    int Compare(const char* path, const std::function<bool(double, qint32, double&)>& find) const
    {
        int compared = 0;
        int missed = 0;
        std::ostringstream misses;
        for (const auto& [account, currency] : currency_) {
            const auto worked = Worked(account);
            const auto listed = Listed(account);
            std::set<double> dates;
            for (const auto& [date, cents] : worked) {
                dates.insert(date);
            }
            for (const double date : dates) {
                const qint64 expected = BalanceFrom(worked, account, date);
                double balance = 0;
                EXPECT_TRUE(find(date, account, balance)) << path;
                const qint64 got = WholeCents(balance, path);
                const qint64 inList = BalanceFrom(listed, account, date);
                ++compared;
                if (got != expected || inList != expected) {
                    if (++missed <= 8) {
                        misses << "\n  account " << account << " on " << date << ": worked out " << expected
                               << ", balance " << got << ", list " << inList;
                    }
                }
            }
        }
        EXPECT_EQ(missed, 0) << path << ": " << missed << " of " << compared << " missed" << misses.str();
        return compared;
    }

    void MakeHousehold(std::uint32_t seed, std::vector<ActionRecord>& saved, std::vector<ActionRecord>& final)
    {
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return int(rng() % std::uint32_t(n)); };
        Account(31, 2, 1);
        Account(32, 2, 7);
        Account(33, 1, 1, 31, 0, quint8(1 + pick(28)));   // billed on its pay day
        Account(34, 1, 1, 31, 6, quint8(1 + pick(28)));   // billed later
        Account(35, 1, 7, 31, 3, quint8(1 + pick(28)));   // in another currency than its bank
        Account(36, 1, 3, 32, 2, quint8(1 + pick(28)));
        Account(37, 3, 3);
        // Rates that make half cents (4, 0.5, 2.5, 1.25) and others.
        const DecimalRate choices[] = {{4, 0}, {5, 1}, {25, 1}, {125, 2}, {37, 1}, {85, 2}, {16, 1}, {2, 0}};
        for (const auto& [c1, c2] : {std::pair{1, 3}, std::pair{1, 7}, std::pair{3, 7}}) {
            std::vector<std::pair<double, DecimalRate>> rates;
            for (double date = Day(2019, 12, 1); date < Day(2022, 1, 1); date += 20 + pick(60)) {
                rates.emplace_back(date, choices[pick(8)]);
            }
            AddPairRates(c1, c2, rates);
        }
        const qint32 accounts[] = {31, 32, 33, 34, 35, 36, 37};
        const qint32 currencies[] = {1, 3, 7};
        for (int i = 0; i < 34; ++i) {
            const qint32 account = accounts[pick(7)];
            const bool card = cards_.count(account) != 0;
            const double start = Day(2020, 1, 1) + pick(420);
            const double amount = double((card || pick(5) != 0 ? -1 : 1) * (1 + pick(250000))) / 100;
            ActionRecord a;
            switch (pick(5)) {
            case 0:
                a = Standing(account, EveryWeek, start, start + 30 + pick(200), amount);
                break;
            case 1:
                a = Standing(account, 2, start, start + 60 + pick(300), amount);
                break;
            case 2: {
                const auto count = qint16(2 + pick(6));
                a = Instalments(account, 0, start, amount, 0, count);
                a.FirstPayment = std::nearbyint(amount * 100 / count) / 100;
                break;
            }
            default:
                a = Base(account, 0, start, amount);
            }
            a.AccountTypeID = card ? 1 : (account == 37 ? 3 : 2);
            a.PayDay = card ? cards_[account].payDay : quint8(1 + pick(28));
            a.CurrencyID = pick(5) < 2 ? currency_[account] : currencies[pick(3)];
            if (a.CurrencyID != currency_[account] && pick(3) == 0) {
                // A linked amount in the action's currency, valued at each payment's day.
                a.AmountFunction = QStringLiteral("c %1 t0 %2").arg(a.CurrencyID).arg(FunctionNumberText(a.Amount));
            }
            saved.push_back(a);
            // Some are saved again with another amount or end.
            if (pick(6) == 0) {
                a.Amount = a.FirstPayment = double(-1 - pick(90000)) / 100;
                a.ActionEndTime += 14;
                a.AmountFunction.clear();
            }
            final.push_back(a);
        }
        for (const qint32 account : {31, 32, 34, 37}) {
            for (int k = 0; k < 2; ++k) {
                const double date = Day(2020, 2, 1) + pick(500);
                const qint64 cents = qint64(pick(2000000)) - 500000;
                AddBalance(account, date, double(cents) / 100);
                stated_[account].push_back({date, cents});
            }
        }
    }
};

TEST_P(HouseholdBalancesTest, EveryBalanceIsWorkedOutFromItsPaymentsOnEveryPath)
{
    Money().PaymentHorizon = Day(2022, 6, 30);
    std::vector<ActionRecord> saved;
    std::vector<ActionRecord> final;
    MakeHousehold(GetParam(), saved, final);
    Add(TableNumber::Actions, final);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        Rebuild(saved[i]);
        if (saved[i].Amount != final[i].Amount) {
            Resave(saved[i], final[i]);
        } else if (i % 5 == 0) {
            // Taken back and saved again: its bills come back whole.
            TakeBack(final[i]);
            Rebuild(final[i]);
        }
    }
    EXPECT_GT(Compare("saved", SafeFindBalance), 100);
    Compare("kept", CachedFindBalance);

    Recalculate(-1);
    Compare("recalculated", SafeFindBalance);
    Compare("kept after the recalculation", CachedFindBalance);

    ResetMoneyState();
    Compare("after a restart", CachedFindBalance);
    EXPECT_GT(FiledBalanceHits(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HouseholdBalancesTest, testing::Values(118u, 20261218u));

}  // namespace
