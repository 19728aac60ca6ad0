#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"
#include "money/linked_amounts.h"
#include "money/money_seams.h"
#include "money_test_support.h"

#include <cmath>

using namespace money_test;

namespace {

class LinkedAmountTest : public MoneyTest {
protected:
    // The value and error flag of the text at the date in the currency.
    static std::pair<double, bool> Eval(const QString& text, double date, qint32 currency)
    {
        double value = -1;
        const bool error = CalcAmountFunction(text, date, currency, value);
        return {value, error};
    }
};

TEST(AmountScannerTest, TermsAndTheirArguments)
{
    // The scanner's parts are views into these texts.
    const QString text = QStringLiteral("ct 7 t41 100 2020 5 1*lr 3 50 200");
    const QString sevenArguments = QStringLiteral("cd 1 t0 5 2020 1 2 extra more");
    const QString codeOnly = QStringLiteral("c");
    AmountFunctionScanner s;
    s.rest = text;
    SplitFirstTerm(s);
    EXPECT_EQ(s.term, QStringLiteral("ct 7 t41 100 2020 5 1"));
    EXPECT_TRUE(s.moreTerms);
    EXPECT_EQ(s.rest, QStringLiteral("lr 3 50 200"));
    SplitTermArguments(s);
    EXPECT_EQ(s.code, QStringLiteral("ct"));
    EXPECT_EQ(s.argCount, 6);
    EXPECT_EQ(s.args[3], QStringLiteral("100"));
    EXPECT_EQ(s.args[6], QStringLiteral("1"));
    SplitFirstTerm(s);
    EXPECT_FALSE(s.moreTerms);
    EXPECT_TRUE(s.rest.isEmpty());

    // Seven arguments are read as six, the sixth ending at its first blank.
    s.term = sevenArguments;
    SplitTermArguments(s);
    EXPECT_EQ(s.argCount, 6);
    EXPECT_EQ(s.args[6], QStringLiteral("2"));

    s.term = codeOnly;
    SplitTermArguments(s);
    EXPECT_EQ(s.code, QStringLiteral("c"));
    EXPECT_EQ(s.argCount, 0);
}

TEST_F(LinkedAmountTest, CurrencyTerms)
{
    const double date = Day(2020, 6, 1);
    // No table needed in the text's own currency, nor for an amount of 0.
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100"), date, 1), std::make_pair(100.0, false));
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 0"), date, 7), std::make_pair(0.0, false));
    EXPECT_EQ(Eval(QStringLiteral("c 1 100"), date, 1), std::make_pair(100.0, false));
    // Without the pair's table the value is 0 and an error.
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100"), date, 7), std::make_pair(0.0, true));
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100|c 7 t0 50"), date, 7), std::make_pair(0.0, true));
    // A fixed rate needs no table.
    EXPECT_EQ(Eval(QStringLiteral("cr 7 t0 100 3.2"), date, 1).second, false);
    EXPECT_NEAR(Eval(QStringLiteral("cr 7 t0 100 3.2"), date, 1).first, 320, 1e-4);

    AddRates(RatesTableName(1, 7, 0), {{Day(2019, 1, 1), 3.5f}});
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100"), date, 7), std::make_pair(350.0, false));
    // Source 0 stands for the source of every conversion.
    Settings().RatesSource = 5;
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100"), date, 7), std::make_pair(0.0, true));
    AddRates(RatesTableName(1, 7, 5), {{Day(2019, 1, 1), 4.0f}});
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100|c 7 t0 50"), date, 1), std::make_pair(112.5, false));
    EXPECT_EQ(Eval(QStringLiteral("c 1 100"), date, 7), std::make_pair(400.0, false));
    // Each section is rounded to the cent once, halves to even, and the
    // sections' values are summed: 0.06 / 4 is 0.015, shown 0.02 twice.
    EXPECT_EQ(Eval(QStringLiteral("c 7 t0 -1231.98"), date, 1), std::make_pair(-308.0, false));
    EXPECT_EQ(Eval(QStringLiteral("c 7 t0 0.06|c 7 t0 0.06"), date, 1), std::make_pair(0.04, false));
    EXPECT_EQ(Eval(QStringLiteral("c 7 t0 0.02|c 1 t0 0.01"), date, 1), std::make_pair(0.01, false));
    // A named source other than the setting.
    AddRates(RatesTableName(1, 7, 41), {{Day(2019, 1, 1), 2.0f}, {Day(2020, 5, 1), 3.0f}});
    EXPECT_EQ(Eval(QStringLiteral("c 1 t41 100"), date, 7).first, 300);
    // cd and ct convert at their own date, not the evaluation date.
    EXPECT_EQ(Eval(QStringLiteral("cd 1 t41 100 2020 1 15"), date, 7).first, 200);
    EXPECT_EQ(Eval(QStringLiteral("ct 1 t41 100 2020 5 1"), Day(2019, 1, 1), 7).first, 300);
    // An unknown code is ignored.
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100*zz 9 9"), date, 1).first, 100);
}

TEST_F(LinkedAmountTest, IndexAndCurrencyLinkage)
{
    const double date = Day(2020, 6, 1);
    // No index table: the amount is unchanged.
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100*lr 3 50 200"), date, 1).first, 100);
    AddRates(IndexSeriesName(3), {{Day(2019, 1, 1), 200.0f}, {Day(2020, 5, 1), 220.0f}});
    EXPECT_NEAR(Eval(QStringLiteral("c 1 t0 100*lr 3 50 200"), date, 1).first, 105, 1e-4);
    EXPECT_NEAR(Eval(QStringLiteral("c 1 t0 100*ld 3 100 2019 6 1"), date, 1).first, 110, 1e-4);
    // A base value of 0 leaves the amount alone.
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100*lr 3 50 0"), date, 1).first, 100);

    // Tied to the rate between the section's currency and another one: the
    // rate of 1 in 7 fell from 4 to 3.2 (the currency 1 lost a fifth), so an
    // amount in 1 tied fully grows by a quarter.
    AddRates(RatesTableName(1, 7, 0), {{Day(2019, 1, 1), 4.0f}, {Day(2020, 5, 1), 3.2f}});
    EXPECT_NEAR(Eval(QStringLiteral("c 1 t0 100*clr 7 100 t0 4"), date, 1).first, 125, 1e-3);
    EXPECT_NEAR(Eval(QStringLiteral("c 1 t0 100*cld 7 100 t0 2019 6 1"), date, 1).first, 125, 1e-3);
    // The other way round the factor multiplies: from 7 the rate is the pair's.
    EXPECT_NEAR(Eval(QStringLiteral("c 7 t0 100*clr 1 50 t0 4"), date, 7).first, 90, 1e-3);
    // Without "t" the base follows the percentage directly.
    EXPECT_NEAR(Eval(QStringLiteral("c 7 t0 100*clr 1 50 4"), date, 7).first, 90, 1e-3);
    // No table for the linked pair: factor 1.
    EXPECT_EQ(Eval(QStringLiteral("c 1 t0 100*clr 9 100 t0 4"), date, 1).first, 100);
}

TEST_F(LinkedAmountTest, EveryTermKindWithoutItsTable)
{
    // Conversions that need a missing exchange rate are errors; linkages to a
    // missing series leave the amount as it is.
    struct Case {
        const char* text;
        double value;
        bool error;
    };
    const Case cases[] = {
        {"c 1 t0 100", 0, true},
        {"cd 1 t0 100 2020 1 1", 0, true},
        {"ct 1 t0 100 2020 1 1", 0, true},
        {"cr 1 t0 100 2", 200, false},
        {"c 7 t0 100*lr 3 50 200", 100, false},
        {"c 7 t0 100*ld 3 50 2019 1 1", 100, false},
        {"c 7 t0 100*clr 1 50 t0 4", 100, false},
        {"c 7 t0 100*cld 1 50 t0 2019 1 1", 100, false},
        {"c 7 t0 100*r 5 0 2019 1 1", 100, false},
        {"c 7 t0 100|c 1 t0 5*lr 3 50 200", 0, true},
    };
    for (const Case& c : cases) {
        const auto [value, error] = Eval(QString::fromLatin1(c.text), Day(2020, 6, 1), 7);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_NEAR(value, c.value, 1e-4) << c.text;
    }
}

TEST_F(LinkedAmountTest, InterestTerms)
{
    const QString text = QStringLiteral("c 1 t0 1000*r 1 12 2020 1 1");
    const auto [value, error] = Eval(text, Day(2021, 1, 1), 1);
    EXPECT_FALSE(error);
    // Grown by the interest and rounded to the cent once.
    EXPECT_EQ(value, std::nearbyint(100000 * std::pow(1.12, 366.0 / 365.0)) / 100);
    EXPECT_EQ(Eval(text, Day(2019, 12, 31), 1).first, 1000);

    // A series above 1 adds its own growth; series 1 has none.
    AddRates(InterestSeriesName(2), {{Day(2019, 1, 1), 10.0f}});
    AddRates(InterestSeriesName(1), {{Day(2019, 1, 1), 50.0f}});
    EXPECT_NEAR(Eval(QStringLiteral("c 1 t0 1000*r 2 0 2020 1 1"), Day(2020, 12, 31), 1).first, 1100,
                1e-3);
    EXPECT_NEAR(Eval(QStringLiteral("c 1 t0 1000*r 1 0 2020 1 1"), Day(2020, 12, 31), 1).first, 1000,
                1e-3);
    // No interest series: the fixed percentage only.
    EXPECT_NEAR(Eval(QStringLiteral("c 1 t0 1000*r 9 10 2020 1 1"), Day(2020, 12, 31), 1).first,
                1100, 1e-3);
}

TEST_F(LinkedAmountTest, NumbersAreWrittenWithADotAndReadWithEither)
{
    Foundation().DecimalSeparator = QStringLiteral(",");
    EXPECT_EQ(FunctionNumberText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(FunctionNumberText(-0.25), QStringLiteral("-0.25"));
    EXPECT_EQ(FunctionNumberText(1e15), QStringLiteral("1E+15"));
    for (const QString& text : {QStringLiteral("12.5"), QStringLiteral("12,5")}) {
        EXPECT_EQ(FunctionNumberValue(text), 12.5) << text.toStdString();
        EXPECT_EQ(Eval(QStringLiteral("c 1 t0 ") + text, Day(2020, 1, 1), 1).first, 12.5);
    }
    Foundation().DecimalSeparator = QStringLiteral(".");
    Foundation().SystemNeedsComma = true;
    EXPECT_EQ(FunctionNumberValue(QStringLiteral("12.5")), 12.5);
    Foundation().SystemNeedsComma = false;
    EXPECT_EQ(FunctionNumberValue(QStringLiteral("12,5")), 12.5);
    EXPECT_EQ(FunctionNumberValue(QStringLiteral("x")), 0);
    EXPECT_EQ(FunctionNumberValue(QString()), 0);
}

TEST_F(LinkedAmountTest, AddingToAMultiCurrencyTotal)
{
    Foundation().DecimalSeparator = QStringLiteral(",");  // not used by the texts
    QString total;
    AddAmountToFunction(total, 10, 5);
    EXPECT_EQ(total, QStringLiteral("c 5 10"));
    AddAmountToFunction(total, 2.5, 5);
    EXPECT_EQ(total, QStringLiteral("c 5 12.5"));
    AddAmountToFunction(total, 4, 6);
    EXPECT_EQ(total, QStringLiteral("c 5 12.5|c 6 4"));
    AddAmountToFunction(total, 1, 15);
    AddAmountToFunction(total, -2, 6);
    AddAmountToFunction(total, 3, 15);
    EXPECT_EQ(total, QStringLiteral("c 5 12.5|c 6 2|c 15 4"));
    // A total written by a machine with a comma reads the same.
    QString old = QStringLiteral("c 5 12,5");
    AddAmountToFunction(old, 0.25, 5);
    EXPECT_EQ(old, QStringLiteral("c 5 12.75"));
}

TEST_F(LinkedAmountTest, ReplacingTheAmount)
{
    EXPECT_EQ(ReplaceFunctionAmount(QStringLiteral("ct 7 t41 100 2020 5 1*lr 3 50 200"), 80),
              QStringLiteral("ct 7 t41 80 2020 5 1*lr 3 50 200"));
    EXPECT_EQ(ReplaceFunctionAmount(QStringLiteral("c 7 100"), 12.25), QStringLiteral("c 7 12.25"));
    EXPECT_EQ(ReplaceFunctionAmount(QStringLiteral("cr 7 t0 100 3.2*r 2 5 2020 1 1"), -3),
              QStringLiteral("cr 7 t0 -3 3.2*r 2 5 2020 1 1"));
    EXPECT_EQ(ReplaceFunctionAmount(QString(), 5), QString());
    // A first term of another kind is written again unchanged.
    EXPECT_EQ(ReplaceFunctionAmount(QStringLiteral("lr 3 50 200"), 5), QStringLiteral("lr 3 50 200"));
    EXPECT_EQ(ReplaceFunctionAmount(QStringLiteral("zz"), 5), QStringLiteral("zz "));
    // Only the first section's amount changes.
    EXPECT_EQ(ReplaceFunctionAmount(QStringLiteral("c 1 t0 100|c 7 t0 50"), 20),
              QStringLiteral("c 1 t0 20|c 7 t0 50"));
}

TEST_F(LinkedAmountTest, BuiltTextsReadBackIntoTheSameFields)
{
    Settings().CountryID = 4;
    Settings().RatesSource = 2;
    Foundation().DecimalSeparator = QStringLiteral(",");
    Foundation().DateOrder = 1;
    AmountFunctionParts p;
    p.linkageKind = 2;
    p.currency = 7;
    p.rateSource = 41;
    p.amount = 1250.5;
    p.rateDate = Day(2020, 5, 1);
    p.indexBaseKind = 2;
    p.index = 3;
    p.indexPercent = 50;
    p.indexBaseValue = 200.25;
    p.currencyBaseKind = 1;
    p.linkedCurrency = 1;
    p.currencyPercent = 100;
    p.linkedRateSource = 0;
    p.currencyBaseDate = Day(2019, 12, 31);
    p.interest = true;
    p.interestSeries = 2;
    p.interestPercent = 3.5;
    p.interestStartDate = Day(2020, 1, 2);
    const QString text = BuildAmountFunction(p);
    EXPECT_EQ(text, QStringLiteral("ct 7 t41 1250.5 2020 5 1*lr 3 50 200.25*cld 1 100 t0 2019 12 31"
                                   "*r 2 3.5 2020 1 2"));

    ParseAmountFunction(text);
    const auto& f = PlaceholderDetailFields();
    EXPECT_EQ(f.at(112).Code, 2);
    EXPECT_EQ(f.at(18).Code, 7);
    EXPECT_EQ(f.at(115).Code, 41);
    EXPECT_EQ(f.at(115).Text, QStringLiteral("Bank of Israel"));
    EXPECT_EQ(f.at(17).Text, QStringLiteral("1250,5"));  // in the user's own form
    EXPECT_EQ(f.at(113).Text, QStringLiteral("1/5/2020"));
    EXPECT_EQ(f.at(96).Code, 3);
    EXPECT_EQ(f.at(98).Text, QStringLiteral("50"));
    EXPECT_EQ(f.at(100).Code, 2);
    EXPECT_EQ(f.at(101).Text, QStringLiteral("200,25"));
    EXPECT_EQ(f.at(103).Code, 1);
    EXPECT_EQ(f.at(105).Text, QStringLiteral("100"));
    EXPECT_EQ(f.at(107).Code, 0);
    EXPECT_EQ(f.at(107).Text, QStringLiteral("Bank of Israel"));  // 0: the country's default
    EXPECT_EQ(f.at(109).Code, 1);
    EXPECT_EQ(f.at(92).Code, 2);
    EXPECT_EQ(f.at(94).Text, QStringLiteral("3,5"));
}

TEST_F(LinkedAmountTest, ParsingFillsOnlyTheLinkagesTheTextHas)
{
    Foundation().DateOrder = 1;
    Foundation().DateSeparator = QStringLiteral("/");
    Settings().RatesSource = 3;
    PlaceholderDetailFields()[96].Code = 99;  // an index linkage from before
    ParseAmountFunction(QStringLiteral("cr 7 100 3.2*clr 1 40 5"));
    const auto& f = PlaceholderDetailFields();
    EXPECT_EQ(f.at(112).Code, 3);
    EXPECT_EQ(f.at(115).Code, 0);
    EXPECT_EQ(f.at(113).Text, QStringLiteral("3.2"));
    EXPECT_EQ(f.at(107).Code, 3);  // no "t": the rate-source setting
    EXPECT_EQ(f.at(107).Text, QStringLiteral("Bank of Canada"));
    EXPECT_EQ(f.at(109).Code, 2);
    EXPECT_EQ(f.at(110).Text, QStringLiteral("5"));
    EXPECT_EQ(f.at(96).Code, 99);
    EXPECT_EQ(f.count(92), 0u);

    ParseAmountFunction(QStringLiteral("ct 7 t0 100 2020 5 1*ld 3 50 2019 2 3"));
    EXPECT_EQ(f.at(113).Text, QStringLiteral("1/5/2020"));
    EXPECT_EQ(f.at(101).Text, QStringLiteral("3/2/2019"));
    EXPECT_EQ(f.at(100).Code, 1);

    // The detail editor's own fields, once it installs them.
    QList<int> codes;
    MoneyServices().SetDetailFieldCode = [&](int entry, qint32) { codes << entry; };
    MoneyServices().SetDetailFieldText = [](int, const QString&) {};
    ParseAmountFunction(QStringLiteral("r 2 5 2020 1 1"));
    EXPECT_EQ(codes, (QList<int>{92}));
}

}  // namespace
