// The posting of card payments to the paying account: billing records per
// date and account, several currencies in one form, and the take-back of a schedule with
// the record counts of every table of the pair.
#include "schedule_test_support.h"

#include <tuple>

using namespace money_test;
using namespace schedule_test;

namespace {

using Rows = std::vector<std::pair<double, double>>;

// Numbers of records in the three tables these tests post to, freed ones included: the counts stay
// the same after a take-back has left no open payment. A count that grows on a rebuild therefore
// means a freed record was not used again.
struct Counts {
    qint32 card, bank, card2;
    bool operator==(const Counts&) const = default;
};

// The braces fill the fields by position, so this order has to follow the declaration order in
// Counts.
Counts CountAll()
{
    return {ScheduleTest::RecordCount(kCard), ScheduleTest::RecordCount(kBank),
            ScheduleTest::RecordCount(kCard2)};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Counts;
// without it a failed comparison would print only raw bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c)
{
    return os << "card " << c.card << ", bank " << c.bank << ", card2 " << c.card2;
}

}  // namespace

// Follows the bills through posting, partial take-back, full take-back and rebuild. Charges of two
// schedules that fall on one bill share a record, and the card side mirrors the bank side with the
// sign turned.
TEST_F(ScheduleTest, CardPaymentsPostOneBillingRecordPerDateAndAccount)
{
    // Paid on the 10th; kCard's bank is charged two days later.
    ActionRecord a = Standing(kCard, 2, Day(2024, 1, 5), Day(2024, 3, 5), -100);
    ActionRecord b = Standing(kCard, 2, Day(2024, 1, 7), Day(2024, 2, 7), -50);
    ActionRecord c = Standing(kCard2, 2, Day(2024, 1, 5), Day(2024, 1, 5), -30);
    Rebuild(a);
    // The outer parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(Billing(kBank, kCard),
              (Rows{{Day(2024, 1, 12), -100}, {Day(2024, 2, 12), -100}, {Day(2024, 3, 12), -100}}));
    EXPECT_EQ(Billing(kCard, kBank),
              (Rows{{Day(2024, 1, 12), 100}, {Day(2024, 2, 12), 100}, {Day(2024, 3, 12), 100}}));
    Rebuild(b);
    Rebuild(c);
    // The second schedule adds to the bills already there: -100 and -50 make -150 in January and
    // February, while March, which it does not reach, stays at -100.
    EXPECT_EQ(Billing(kBank, kCard),
              (Rows{{Day(2024, 1, 12), -150}, {Day(2024, 2, 12), -150}, {Day(2024, 3, 12), -100}}));
    EXPECT_EQ(Billing(kBank, kCard2), (Rows{{Day(2024, 1, 10), -30}}));
    EXPECT_EQ(Billing(kCard2, kBank), (Rows{{Day(2024, 1, 10), 30}}));
    const Counts full = CountAll();
    // kCard holds three payments of the first schedule, two of the second and three billing
    // records; kBank holds three bills for kCard and one for kCard2; kCard2 holds one payment and
    // one billing record.
    EXPECT_EQ(full, (Counts{3 + 2 + 3, 3 + 1, 1 + 1}));

    TakeBack(b);
    EXPECT_EQ(Billing(kBank, kCard),
              (Rows{{Day(2024, 1, 12), -100}, {Day(2024, 2, 12), -100}, {Day(2024, 3, 12), -100}}));
    EXPECT_EQ(CountAll(), full);
    // The two payments freed by the take-back are used again here, so the count does not rise.
    Rebuild(b);
    EXPECT_EQ(CountAll(), full);
    EXPECT_EQ(Billing(kBank, kCard),
              (Rows{{Day(2024, 1, 12), -150}, {Day(2024, 2, 12), -150}, {Day(2024, 3, 12), -100}}));

    // Everything taken back: the billing records came to 0 and are free.
    TakeBack(a);
    TakeBack(b);
    EXPECT_TRUE(Billing(kBank, kCard).empty());
    EXPECT_TRUE(Billing(kCard, kBank).empty());
    EXPECT_TRUE(OpenPayments(kCard).empty());
    EXPECT_EQ(CountAll(), full);
    Rebuild(a);
    Rebuild(b);
    EXPECT_EQ(CountAll(), full);
    EXPECT_EQ(Billing(kCard, kBank),
              (Rows{{Day(2024, 1, 12), 150}, {Day(2024, 2, 12), 150}, {Day(2024, 3, 12), 100}}));
}

// All three charges fall on the bill of January 12. Those in currency 1 add up to -100 - 20 =
// -120, and the one in currency 2 stays apart as -50.
TEST_F(ScheduleTest, BillingInSeveralCurrenciesHasOneFormWhateverTheOrderOfItsPostings)
{
    ActionRecord a = CardInstalments(kCard, 10, Day(2024, 1, 5), -100, -100, 1);
    ActionRecord b = CardInstalments(kCard, 10, Day(2024, 1, 6), -50, -50, 1);
    b.CurrencyID = 2;
    ActionRecord c = CardInstalments(kCard, 10, Day(2024, 1, 7), -20, -20, 1);
    struct Form {
        double orig;
        qint32 currency;
        QString function;
    };
    // Checks both sides of the pair for exactly one open record. The ASSERT leaves only this
    // lambda, so the test body goes on after a failure here.
    auto expectRecords = [&](const Form& bank, const Form& card) {
        for (const auto& [account, other, form] : {std::tuple{kBank, kCard, bank}, std::tuple{kCard, kBank, card}}) {
            const auto rows = OpenPayments(account, other);
            ASSERT_EQ(rows.size(), 1u) << "account " << account;
            EXPECT_EQ(rows[0].PaymentTime, Day(2024, 1, 12));
            EXPECT_EQ(rows[0].OrigAmount, form.orig) << "account " << account;
            EXPECT_EQ(rows[0].CurrencyID, form.currency) << "account " << account;
            EXPECT_EQ(rows[0].AmountFunction, form.function) << "account " << account;
        }
    };
    // Currency 2 posted first: the sections still go in currency order,
    // and OrigAmount is the first section's.
    Rebuild(b);
    Rebuild(a);
    Rebuild(c);
    const Form both{-120, 1, QStringLiteral("c 1 -120|c 2 -50")};
    expectRecords(both, {120, 1, QStringLiteral("c 1 120|c 2 50")});
    const Counts full = CountAll();

    // One currency left: plain again, in that currency.
    TakeBack(b);
    expectRecords({-120, 1, QString()}, {120, 1, QString()});
    Rebuild(b);
    expectRecords(both, {120, 1, QStringLiteral("c 1 120|c 2 50")});
    // With the currency 1 charges gone, the record has to change its own CurrencyID to 2, not just
    // drop a section.
    TakeBack(a);
    TakeBack(c);
    expectRecords({-50, 2, QString()}, {50, 2, QString()});
    EXPECT_EQ(CountAll(), full);

    TakeBack(b);
    EXPECT_TRUE(OpenPayments(kBank, kCard).empty());
    EXPECT_TRUE(OpenPayments(kCard, kBank).empty());
    // Posted now in the order 1, 1, 2 instead of 2, 1, 1; the text must come out the same.
    Rebuild(a);
    Rebuild(c);
    Rebuild(b);
    expectRecords(both, {120, 1, QStringLiteral("c 1 120|c 2 50")});
    EXPECT_EQ(CountAll(), full);
}

// Separate sections matter because each is rounded to the cent by itself: at a rate of 4, two
// sections of 0.06 give 0.02 + 0.02 = 0.04, while a single 0.12 would give 0.03.
TEST_F(ScheduleTest, ChargesInACurrencyThePairConvertsKeepASectionEach)
{
    // The card keeps currency 1: its charges are summed; those in 2 are
    // each converted when the bill is valued, so each keeps its section.
    ActionRecord a = CardInstalments(kCard, 10, Day(2024, 1, 5), -10.01, -10.01, 1);
    ActionRecord b = CardInstalments(kCard, 10, Day(2024, 1, 6), -20.02, -20.02, 1);
    ActionRecord c = CardInstalments(kCard, 10, Day(2024, 1, 7), -5, -5, 1);
    ActionRecord d = CardInstalments(kCard, 10, Day(2024, 1, 8), -3, -3, 1);
    a.CurrencyID = b.CurrencyID = 2;
    // The card's text is passed separately because turning the signs also turns the order of the
    // sections within a currency.
    auto expectForms = [&](double orig, qint32 currency, const QString& bank, const QString& card) {
        const auto bankRows = OpenPayments(kBank, kCard);
        const auto cardRows = OpenPayments(kCard, kBank);
        ASSERT_EQ(bankRows.size(), 1u);
        ASSERT_EQ(cardRows.size(), 1u);
        EXPECT_EQ(bankRows[0].OrigAmount, orig);
        EXPECT_EQ(bankRows[0].CurrencyID, currency);
        EXPECT_EQ(bankRows[0].AmountFunction, bank);
        EXPECT_EQ(cardRows[0].OrigAmount, -orig);
        EXPECT_EQ(cardRows[0].AmountFunction, card);
    };
    // Within a currency the sections go by rising signed amount: -20.02 comes before -10.01 at the
    // bank, but 10.01 before 20.02 on the card.
    const QString bankForm = QStringLiteral("c 1 -8|c 2 -20.02|c 2 -10.01");
    const QString cardForm = QStringLiteral("c 1 8|c 2 10.01|c 2 20.02");
    // This order mixes the currencies and posts the larger charge in 2 first, so the card's text
    // cannot come from posting order alone.
    for (const ActionRecord* action : {&b, &d, &a, &c}) {
        Rebuild(*action);
    }
    expectForms(-8, 1, bankForm, cardForm);
    // Taken back, a charge takes its own section with it.
    TakeBack(a);
    expectForms(-8, 1, QStringLiteral("c 1 -8|c 2 -20.02"), QStringLiteral("c 1 8|c 2 20.02"));
    Rebuild(a);
    expectForms(-8, 1, bankForm, cardForm);

    // A bill written when a currency's charges were summed in one section
    // still comes back to nothing when they are all taken back.
    for (const auto& [account, other, text] : {std::tuple{kBank, kCard, "c 1 -8|c 2 -30.03"},
                                              std::tuple{kCard, kBank, "c 1 8|c 2 30.03"}}) {
        // Billing records are looked up by the number of the other account, where a schedule's
        // payments are looked up by ActionID.
        EditPayment(account, PaymentRecordIds(account, other).at(0),
                    [&](PaymentRecord& p) { p.AmountFunction = QString::fromLatin1(text); });
    }
    // The edited texts have no section of -10.01 or -20.02 to remove, only their sum, -30.03. Once
    // both charges are back, the bill must be plain -8 again.
    TakeBack(a);
    TakeBack(b);
    expectForms(-8, 1, QString(), QString());
    TakeBack(c);
    TakeBack(d);
    EXPECT_TRUE(OpenPayments(kBank, kCard).empty());
    EXPECT_TRUE(OpenPayments(kCard, kBank).empty());
}

// The edit touches only the card's payment, while the February bill still holds the -100 first
// posted. Reversing the edited -140 would leave 40 on that bill.
TEST_F(ScheduleTest, TakingBackAnEditedCardPaymentReversesWhatWasPosted)
{
    ActionRecord a = Standing(kCard, 2, Day(2024, 1, 5), Day(2024, 3, 5), -100);
    Rebuild(a);
    const auto ids = PaymentRecordIds(kCard, a.ActionID);
    ASSERT_EQ(ids.size(), 3u);
    EditPayment(kCard, ids[1], [](PaymentRecord& p) {
        p.PaymentTime = Day(2024, 2, 20);
        // The factor 16 puts the status above the low four bits of PaymentInfo.
        p.PaymentInfo = StatusDateAndAmountEdited * 16;
        p.PaymentAmount = -140;
        p.OrigAmount = -140;
    });
    const Counts full = CountAll();
    TakeBack(a);
    // Nothing is left posted, and no reversal landed on the edited date.
    EXPECT_TRUE(Billing(kBank, kCard).empty());
    EXPECT_TRUE(Billing(kCard, kBank).empty());
    EXPECT_EQ(CountAll(), full);
}

TEST_F(ScheduleTest, ConfirmedCardPaymentsStayPosted)
{
    ActionRecord a = Standing(kCard, 2, Day(2024, 1, 5), Day(2024, 2, 5), -100);
    Rebuild(a);
    const auto ids = PaymentRecordIds(kCard, a.ActionID);
    EditPayment(kCard, ids[0], [](PaymentRecord& p) { p.PaymentInfo = InfoConfirmed; });
    TakeBack(a);
    // Only the unconfirmed February payment is reversed; the confirmed -100 stays on the January
    // bill.
    EXPECT_EQ(Billing(kBank, kCard), (Rows{{Day(2024, 1, 12), -100}}));
    Rebuild(a);
    // The confirmed payment and the new schedule's first are both posted.
    EXPECT_EQ(Billing(kBank, kCard), (Rows{{Day(2024, 1, 12), -200}, {Day(2024, 2, 12), -100}}));
}

// postCard goes in as true and comes back false, yet the payment itself is still written to the
// card's own table.
TEST_F(ScheduleTest, CardPostingIsOffWithoutAPayingAccount)
{
    ActionRecord a = CardInstalments(99, 10, Day(2024, 1, 5), -10, -10, 1);  // not in Accounts
    a.AccountTypeID = CreditCardAccountType;
    bool postCard = true, ok = false;
    double sum = 0;
    qint32 count = 0;
    CreateTMPPayments(a, false, PaymentHorizonDate, postCard, sum, ok, count, ScheduleWrite);
    EXPECT_FALSE(postCard);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(OpenPayments(99).size(), 1u);
    EXPECT_TRUE(OpenPayments(kBank).empty());
}

TEST_F(ScheduleTest, AnAccountTableThatCannotBeOpenedIsFatal)
{
    QFile file(DataPath() + QStringLiteral("/P12.pdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a table");
    // Closing flushes the text to disk, so that Rebuild meets the spoiled table.
    file.close();
    ActionRecord a = Standing(kBank, 2, Day(2024, 1, 5), Day(2024, 2, 5), -100);
    // In the tests the fatal path surfaces as a ProgramEnded exception, which lets the message be
    // checked afterwards.
    EXPECT_THROW(Rebuild(a), ProgramEnded);
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().first().contains(QStringLiteral("Cound not update the account")));
}
