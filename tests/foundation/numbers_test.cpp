/*
 * Checks rounding, the reading and writing of number texts, the filters for number input and the
 * single-bit helpers. The decimal separator and the comma flag live in the shared foundation
 * state, so the NumbersTest cases set them through UseNumberStyle before they call a parser or
 * formatter. Refused or out-of-range text is expected to read as 0. Some tests compare two ways to
 * the same result, such as a parser reading what a formatter wrote, instead of fixed texts.
 */
#include "foundation/foundation_state.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "testenv.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

class NumbersTest : public DataFolderTest {
protected:
    static void UseNumberStyle(const char* decimalSeparator, bool systemNeedsComma)
    {
        Foundation().DecimalSeparator = QString::fromLatin1(decimalSeparator);
        Foundation().SystemNeedsComma = systemNeedsComma;
    }
};

struct Style {
    const char* separator;
    bool needsComma;
};

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double x;
        double rounded;
    };
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and rounding down would make
    // it 1, because the sum itself rounds up. 4503599627370497 is 2^52 + 1, where doubles have no
    // fraction left and adding 0.5 would move the odd number to an even neighbour.
    const Case cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
        {0.49999999999999994, 0},           {2.4999999999999996, 2},     {2.5000000000000004, 3},
        {-2.5000000000000004, -3},          {4503599627370497.0, 4503599627370497.0},
        {1e300, 1e300},                     {7, 7},     {-7.2, -7}, {-7.6, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundHalfEven(c.x), c.rounded);
    }
    // Zero and minus zero compare equal, so only the sign bit shows that no minus zero comes out;
    // it could otherwise print as "-0".
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.4)));
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.5)));
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
    // 0.125 and 0.375 are exact in binary, so these are true halves: 12.5 goes to the even 12 and
    // 37.5 to the even 38.
    EXPECT_EQ(RoundHalfEvenTo(0.125, 2), 0.12);
    EXPECT_EQ(RoundHalfEvenTo(0.375, 2), 0.38);
    EXPECT_EQ(RoundHalfEvenTo(2.5, 0), 2);
}

TEST_F(NumbersTest, SafeCDblReadsTheProgramsSeparatorNotTheLocale)
{
    struct Case {
        Style style;
        const char* text;
        double value;
    };
    // Grouping marks are skipped without counting the digits between them, so "1,5" reads as 15
    // when the dot is the separator, yet a text may not start with one: ",5" is 0. The text has to
    // be a number as a whole, so "12abc" gives 0 and not 12, and 1e400, too large for a double,
    // gives 0 and not infinity.
    const Case cases[] = {
        {{".", false}, "", 0},
        {{".", false}, "abc", 0},
        {{".", false}, "1.5", 1.5},
        {{".", false}, " -2.25 ", -2.25},
        {{".", false}, "+7", 7},
        {{".", false}, ".5", 0.5},
        {{".", false}, "5.", 5},
        {{".", false}, "1,234.5", 1234.5},
        {{".", false}, "1,5", 15},  // the comma groups thousands
        {{".", false}, ",5", 0},
        {{".", false}, "1.2.3", 0},
        {{".", false}, "1e3", 1000},
        {{".", false}, "1.5E-2", 0.015},
        {{".", false}, "1e", 0},
        {{".", false}, "1e400", 0},
        {{".", false}, ".", 0},
        {{".", false}, "-", 0},
        {{".", false}, "12abc", 0},
        {{".", false}, "1 000", 0},
        {{",", false}, "1,5", 1.5},
        {{",", false}, "1.234,5", 1234.5},
        {{",", false}, "1.5", 15},
        {{",", false}, "-0,25", -0.25},
        {{".", true}, "1.5", 1.5},  // turned into "1,5" for a comma system
        {{".", true}, "1,5", 1.5},
        {{".", true}, "1.234.5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style.separator) + (c.style.needsComma ? " needs comma: " : ": ") + c.text);
        UseNumberStyle(c.style.separator, c.style.needsComma);
        EXPECT_EQ(SafeCDbl(QString::fromLatin1(c.text)), c.value);
        EXPECT_EQ(SafeCSng(QString::fromLatin1(c.text)), float(c.value));
    }
}

TEST_F(NumbersTest, SingleOutOfRangeIsZero)
{
    // The largest float is about 3.4e38, so 1e39 fits a double but not a float, and gives 0
    // instead of infinity.
    EXPECT_EQ(SafeCSng(QStringLiteral("1e39")), 0.0f);
    EXPECT_EQ(SafeCSng(QStringLiteral("-1e39")), 0.0f);
    EXPECT_EQ(SafeCSng(QStringLiteral("3e38")), 3e38f);
    EXPECT_EQ(SafeCDbl(QStringLiteral("1e39")), 1e39);
}

TEST_F(NumbersTest, DotTextsReadWhateverTheUsersSeparator)
{
    const Style styles[] = {{".", false}, {",", false}, {".", true}};
    for (const Style& style : styles) {
        SCOPED_TRACE(style.separator);
        UseNumberStyle(style.separator, style.needsComma);
        EXPECT_EQ(SafeCDblFromDot(QStringLiteral("2.75")), 2.75);
        EXPECT_EQ(SafeCDblFromDot(QStringLiteral("-0.5")), -0.5);
        EXPECT_EQ(SafeCSngFromDot(QStringLiteral("2.75")), 2.75f);
        EXPECT_EQ(SafeCDblFromDot(QString()), 0);
        EXPECT_EQ(SafeCDblFromDot(QStringLiteral("x")), 0);
    }
}

TEST_F(NumbersTest, DotOrCommaTextsReadInPlaceAsACopyWithDotsReads)
{
    // What a text with "." or "," read before: a copy with "," made ".",
    // read as a dot text.
    const auto copied = [](const QString& text) {
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return SafeCDblFromDot(t);
    };
    // A comma and a dot both mean the decimal point here, so "1,234.5" holds two of them. The
    // malformed texts matter too: both ways of reading have to give the same answer for them.
    const QString texts[] = {
        QStringLiteral("12.5"), QStringLiteral("12,5"), QStringLiteral(" -0.25 "), QStringLiteral("+3"),
        QStringLiteral("1.5E+3"), QStringLiteral("2e-2"), QStringLiteral("1,234.5"), QStringLiteral("1.2.3"),
        QStringLiteral(".5"), QStringLiteral("5."), QStringLiteral("1e"), QStringLiteral("-"),
        QStringLiteral("1e400"), QStringLiteral("12x"), QString(), QStringLiteral("\t7\n"),
        QStringLiteral("123456789012345678901234567890123456789012345678901234567890123456789.5"),
    };
    // The usual styles, and separators no function text is written with.
    const Style styles[] = {{".", false}, {",", false}, {".", true}, {"", false}, {"'", false}, {",x", false}};
    for (const Style& style : styles) {
        UseNumberStyle(style.separator, style.needsComma);
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(style.separator) + " / " + text.toStdString());
            const double expected = copied(text);
            EXPECT_EQ(SafeCDblDotOrComma(text), expected);
            EXPECT_EQ(SafeCSngDotOrComma(text), SafeCSngFromDot(QString(text).replace(QLatin1Char(','), QLatin1Char('.'))));
        }
    }
    UseNumberStyle(".", false);
    EXPECT_EQ(SafeCDblDotOrComma(u"7,25"), 7.25);
    // A view into a longer text reads only its own characters.
    const QString term = QStringLiteral("c 1 t0 100.5 2020");
    // The view has no end mark of its own: characters 7 to 11 are "100.5", and reading on would
    // meet " 2020".
    EXPECT_EQ(SafeCDblDotOrComma(QStringView(term).mid(7, 5)), 100.5);
}

TEST_F(NumbersTest, WholeNumbersRoundHalfToEvenAndMustFit)
{
    struct Case {
        const char* text;
        int asInt;
        std::int64_t asLong;
        int asByte;
    };
    // Rounding comes before the range check. 32767.5 rounds to 32768, which is too large for the
    // 16-bit range of SafeCInt and gives 0, yet fits the 32-bit range of CLngOrZero and SafeClng;
    // -32768.5 rounds to the even -32768 and still fits. SafeCByte takes 0 to 255, and -0.5 passes
    // as 0.
    const Case cases[] = {
        {"2.5", 2, 2, 2},
        {"3.5", 4, 4, 4},
        {"-2.5", -2, -2, 0},
        {"-0.5", 0, 0, 0},
        {"255", 255, 255, 255},
        {"256", 256, 256, 0},
        {"-1", -1, -1, 0},
        {"32767", 32767, 32767, 0},
        {"32767.5", 0, 32768, 0},
        {"-32768", -32768, -32768, 0},
        {"-32768.5", -32768, -32768, 0},
        {"-32769", 0, -32769, 0},
        {"40000", 0, 40000, 0},
        {"2147483647", 0, 2147483647, 0},
        {"2147483648", 0, 0, 0},
        {"-2147483648", 0, -2147483648LL, 0},
        {"1,000", 1000, 1000, 0},
        {"", 0, 0, 0},
        {"seven", 0, 0, 0},
    };
    UseNumberStyle(".", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(SafeCInt(text), c.asInt);
        EXPECT_EQ(CLngOrZero(text), c.asLong);
        EXPECT_EQ(SafeClng(text), c.asLong);
        EXPECT_EQ(SafeCByte(text), c.asByte);
    }
    UseNumberStyle(",", false);
    EXPECT_EQ(SafeCInt(QStringLiteral("2,5")), 2);
    EXPECT_EQ(SafeCInt(QStringLiteral("3,5")), 4);
    UseNumberStyle(".", true);
    EXPECT_EQ(SafeCInt(QStringLiteral("3.5")), 4);
    // Nothing is ever shown, not even for the silent report.
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(NumbersTest, GeneralFormUpToFifteenDigits)
{
    struct Case {
        double x;
        const char* dot;
        const char* comma;
    };
    // At most 15 significant digits are written. 1e15 would need 16, so it takes the exponent
    // form, while 123456789012345 just fits. Small numbers change over between 0.0001 and 0.00001,
    // and the exponent has at least two digits.
    const Case cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1.5, "1.5", "1,5"},
        {-12.25, "-12.25", "-12,25"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E+15", "1E+15"},
        {1.5e20, "1.5E+20", "1,5E+20"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-05", "1E-05"},
        {-2.5e-7, "-2.5E-07", "-2,5E-07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dot);
        UseNumberStyle(".", false);
        EXPECT_EQ(GeneralNumberText(c.x), QString::fromLatin1(c.dot));
        UseNumberStyle(",", false);
        EXPECT_EQ(GeneralNumberText(c.x), QString::fromLatin1(c.comma));
    }
}

// Whole hundredths are written by a short road of their own: every one of
// them must read as the general fifteen-digit form does.
TEST_F(NumbersTest, HundredthsReadAsTheGeneralForm)
{
    const auto general = [](double x) {
        // Adding 0.0 turns minus zero into zero, which would otherwise be written as "-0".
        QString text = QString::number(x + 0.0, 'g', 15);
        text.replace(QLatin1Char('e'), QLatin1Char('E'));
        return text;
    };
    // The hand-picked values include the limits: 1e13 - 0.01 is 9999999999999.99, which uses up
    // all 15 digits. 2.675, 1.005 and 0.001 are no whole hundredths and have to match the general
    // form too.
    std::vector<double> xs = {0.05, 0.5, 2.675, 1.005, 1e13 - 0.01, -(1e13 - 0.01), 1e13, 123456789012.34, 1e-3};
    for (long long k = -300000; k <= 300000; ++k) {
        xs.push_back(double(k) / 100);
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 300000; ++i) {
        // The remainder is made signed before the subtraction, or values below 10^15 would wrap
        // around to huge ones. The quotients reach up to 1e13 either way, and the fixed seed
        // repeats them on each run.
        xs.push_back(double(static_cast<long long>(random() % 2000000000000000ULL) - 1000000000000000LL) / 100);
    }
    UseNumberStyle(".", false);
    for (const double x : xs) {
        ASSERT_EQ(GeneralNumberText(x), general(x)) << x;
    }
    UseNumberStyle(",", false);
    EXPECT_EQ(GeneralNumberText(-1234.05), QStringLiteral("-1234,05"));
    EXPECT_EQ(GeneralNumberText(0.1), QStringLiteral("0,1"));
}

TEST_F(NumbersTest, FormatAmountHasExactlyTwoDecimals)
{
    struct Case {
        double x;
        const char* dot;
        const char* comma;
    };
    // Rounding can carry into the whole part, as 99999999.999 becomes 100000000.00, and a small
    // negative amount such as -0.004 loses its minus along with its digits. 1e15 and 1.5e20 take
    // the exponent form, with no decimals added.
    const Case cases[] = {
        {0, "0.00", "0,00"},
        {7, "7.00", "7,00"},
        {12.5, "12.50", "12,50"},
        {-3.1, "-3.10", "-3,10"},
        {0.125, "0.12", "0,12"},  // 12.5 cents goes to the even 12
        {0.375, "0.38", "0,38"},
        {0.005, "0.00", "0,00"},
        {-0.004, "0.00", "0,00"},
        {1234.567, "1234.57", "1234,57"},
        {99999999.999, "100000000.00", "100000000,00"},
        {1e15, "1E+15", "1E+15"},
        {1.5e20, "1.5E+20", "1,5E+20"},  // never cut inside the exponent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dot);
        UseNumberStyle(".", false);
        EXPECT_EQ(FormatAmount(c.x), QString::fromLatin1(c.dot));
        UseNumberStyle(",", false);
        EXPECT_EQ(FormatAmount(c.x), QString::fromLatin1(c.comma));
    }
}

TEST_F(NumbersTest, GroupedAmountsAndNumbers)
{
    struct Case {
        double x;
        const char* amountDot;
        const char* amountComma;
        const char* numberDot;
    };
    // The amount form drops the decimals from 1000 on, and the value before rounding decides:
    // 999.999 gives "1,000.00" but 1000 gives "1,000". Negative amounts lie below 1000, so -5000
    // keeps its decimals. The number form goes by whether the value is whole: 1234 has no
    // decimals, 1234.5 has two, and so has 999.999, although it rounds to 1000.
    const Case cases[] = {
        {0, "0.00", "0,00", "0"},
        {0.5, "0.50", "0,50", "0.50"},
        {12, "12.00", "12,00", "12"},
        {999.999, "1,000.00", "1.000,00", "1,000.00"},
        {1000, "1,000", "1.000", "1,000"},
        {1234, "1,234", "1.234", "1,234"},
        {1234.5, "1,234", "1.234", "1,234.50"},  // half to even without decimals
        {1235.5, "1,236", "1.236", "1,235.50"},
        {1234567.25, "1,234,567", "1.234.567", "1,234,567.25"},
        {-5000, "-5,000.00", "-5.000,00", "-5,000"},
        {-1234.5, "-1,234.50", "-1.234,50", "-1,234.50"},
        {-0.001, "0.00", "0,00", "0.00"},
        {1e15, "1E+15", "1E+15", "1,000,000,000,000,000"},
        {0.00001, "1E-05", "1E-05", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amountDot);
        UseNumberStyle(".", false);
        EXPECT_EQ(FormatGroupedAmount(c.x), QString::fromLatin1(c.amountDot));
        EXPECT_EQ(FormatGroupedNumber(c.x), QString::fromLatin1(c.numberDot));
        UseNumberStyle(",", false);
        EXPECT_EQ(FormatGroupedAmount(c.x), QString::fromLatin1(c.amountComma));
    }
}

TEST_F(NumbersTest, RoundToStringAndReadBack)
{
    UseNumberStyle(".", false);
    EXPECT_EQ(RoundToString(2.5), QStringLiteral("2"));
    EXPECT_EQ(RoundToString(3.5), QStringLiteral("4"));
    EXPECT_EQ(RoundToString(-0.4), QStringLiteral("0"));
    EXPECT_EQ(RoundToString(-1234.5), QStringLiteral("-1234"));
    EXPECT_EQ(RoundToString(1e15), QStringLiteral("1E+15"));
    // What the formatters write, the parsers read, in every style.
    const Style styles[] = {{".", false}, {",", false}, {".", true}};
    const double values[] = {0, 0.5, -3.1, 1234.56, 1e15, 1.25e-7, 987654.321};
    for (const Style& style : styles) {
        UseNumberStyle(style.separator, style.needsComma);
        for (double v : values) {
            SCOPED_TRACE(GeneralNumberText(v).toStdString());
            EXPECT_EQ(SafeCDbl(GeneralNumberText(v)), v);
            // With needsComma a comma reads as the decimal sign, so the grouping commas that
            // FormatGroupedNumber writes cannot be read back in that style.
            if (!style.needsComma) {
                EXPECT_EQ(SafeCDbl(FormatGroupedNumber(v)), RoundHalfEvenTo(v, 2));
            }
        }
    }
}

TEST(NumberTexts, IsAllZeros)
{
    // An empty text counts as all zeros, so a caller that needs at least one digit has to check
    // for that itself.
    EXPECT_TRUE(IsAllZeros(QString()));
    EXPECT_TRUE(IsAllZeros(QStringLiteral("0")));
    EXPECT_TRUE(IsAllZeros(QStringLiteral("0000")));
    EXPECT_FALSE(IsAllZeros(QStringLiteral("010")));
    EXPECT_FALSE(IsAllZeros(QStringLiteral("0 ")));
    EXPECT_FALSE(IsAllZeros(QStringLiteral("0.0")));
}

TEST_F(NumbersTest, InputFiltersDropTheFirstOffendingCharacter)
{
    struct Case {
        const char* separator;
        const char* text;
        bool digitsOk;
        const char* digitsCleaned;
        bool numberOk;
        const char* numberCleaned;
    };
    // One call removes one character, the first that does not belong, so a text can still be
    // refused afterwards: the digits filter turns "--1" into "-1". The number filter allows a
    // minus at the front only and a single separator, so "1.5.2" loses its second dot, while a
    // lone "." is accepted.
    const Case cases[] = {
        {".", "", true, "", true, ""},
        {".", "123", true, "123", true, "123"},
        {".", "-1.5", false, "1.5", true, "-1.5"},
        {".", "1-2", false, "12", false, "12"},
        {".", "1.5.2", false, "15.2", false, "1.52"},
        {".", "1,5", false, "15", false, "15"},
        {".", "--1", false, "-1", false, "-1"},
        {".", "12a3b", false, "123b", false, "123b"},
        {".", ".", false, "", true, "."},
        {",", "1,5", false, "15", true, "1,5"},
        {",", "1.5", false, "15", false, "15"},
        {",", "-0,5,", false, "0,5,", false, "-0,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.separator) + " " + c.text);
        UseNumberStyle(c.separator, false);
        QString cleaned = QStringLiteral("untouched");
        EXPECT_EQ(ValidateDigitsText(QString::fromLatin1(c.text), cleaned), c.digitsOk);
        EXPECT_EQ(cleaned, QString::fromLatin1(c.digitsCleaned));
        cleaned = QStringLiteral("untouched");
        EXPECT_EQ(ValidateNumberText(QString::fromLatin1(c.text), cleaned), c.numberOk);
        EXPECT_EQ(cleaned, QString::fromLatin1(c.numberCleaned));
    }
}

TEST(NumberBits, SetAndTestSingleBits)
{
    std::int32_t value = 0;
    // Bits are numbered from 1, so bit 3 has the value 4.
    SetBit(3, value, true);
    EXPECT_EQ(value, 4);
    value = 7;
    SetBit(3, value, false);
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(IsBitClear(3, 4));
    EXPECT_TRUE(IsBitClear(1, 4));
    EXPECT_TRUE(IsBitClear(1, -1));  // a negative mask reads all clear
    EXPECT_TRUE(IsBitClear(31, 0x7FFFFFFF));
    EXPECT_TRUE(IsBitClear(0, 0x7FFFFFFF));
    value = 5;
    // The bit numbers 31 and 0 are ignored: setting them leaves 5 as it is, and IsBitClear above
    // reports both as clear.
    SetBit(31, value, true);
    SetBit(0, value, true);
    EXPECT_EQ(value, 5);

    // Every bit number from 1 to 30 changes its own bit and no other.
    const std::int32_t masks[] = {0, 0x2AAAAAAA, 0x15555555, 0x3FFFFFFF, 0x40000000};
    // 0x40000000 lies just above bit 30, whose value is 0x20000000, and has to survive each
    // change. The alternating masks 0x2AAAAAAA and 0x15555555 let each bit start once set and once
    // clear.
    for (std::int32_t mask : masks) {
        for (int n = 1; n <= 30; ++n) {
            SCOPED_TRACE(n);
            const std::int32_t bit = std::int32_t(1) << (n - 1);
            std::int32_t on = mask;
            SetBit(n, on, true);
            EXPECT_EQ(on, mask | bit);
            EXPECT_FALSE(IsBitClear(n, on));
            std::int32_t off = mask;
            SetBit(n, off, false);
            EXPECT_EQ(off, mask & ~bit);
            EXPECT_TRUE(IsBitClear(n, off));
            EXPECT_EQ(IsBitClear(n, mask), (mask & bit) == 0);
        }
    }
}

}  // namespace
