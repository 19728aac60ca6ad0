/*
 * Turns texts into numbers and numbers into texts, using the decimal and grouping characters held
 * in the Foundation() state. On the way in, ConvertNumberText picks those characters and
 * ConvertNumberChars rewrites the text in C notation and converts it; whole types are then rounded
 * and range-checked. A failure travels back as false, and the converters turn it into 0. On the
 * way out, HundredthsText writes ordinary amounts and QString::number the rest, while
 * FormatGrouped builds the forms with thousands separators. The input filters share the separator
 * but convert nothing, and the mask functions need none of this state.
 */
#include "foundation/numbers.h"
#include "foundation/number_grouping.h"

#include "foundation/error_report.h"
#include "foundation/foundation_state.h"
#include "foundation/rounding.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

const QChar kDot = QLatin1Char('.');
const QChar kComma = QLatin1Char(',');

// QChar::isDigit would also take the digits of other scripts, and those cannot be narrowed to the
// plain characters that the conversion reads.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The separator the user sees; "." when none is set yet.
QString ShownDecimalSeparator()
{
    const QString& separator = Foundation().DecimalSeparator;
    return separator.isEmpty() ? QString(kDot) : separator;
}

QChar ShownGroupingChar()
{
    // Whichever of the two characters the decimal separator leaves free; an odd separator such as
    // ";" goes with the comma.
    return ShownDecimalSeparator() == QString(kComma) ? kDot : kComma;
}

// The number's characters in C notation into out; decimal is the decimal
// character, and with bothDecimal "." and "," both are (no grouping then),
// else grouping is accepted in the whole part after its first digit.
bool ConvertNumberChars(QStringView t, QChar decimal, QChar grouping, bool bothDecimal, double& result)
{
    const auto isDecimal = [&](QChar c) { return c == decimal || (bothDecimal && (c == kDot || c == kComma)); };
    // A linked-amount text holds thousands of numbers: no allocation for a
    // number of ordinary length.
    char small[64];
    std::string large;
    char* normal = small;
    // Each input character puts at most one character into the buffer, so a buffer of the text's
    // length cannot overflow. Up to 63 characters stay on the stack.
    if (t.size() + 1 > qsizetype(sizeof small)) {
        large.resize(std::size_t(t.size()) + 1);
        normal = large.data();
    }
    std::size_t length = 0;
    const auto put = [&](char c) { normal[length++] = c; };
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        put(char(t[i++].unicode()));
    }
    // Counts whole and decimal digits together, so ".5" and "5." both pass while a lone sign or a
    // lone separator does not.
    int digits = 0;
    // With "," as grouping, "1,234.5" becomes "1234.5". The size of the groups is not checked
    // here, so "12,34" reads as 1234; GroupedInThousands is the check for that.
    for (; i < n; ++i) {
        if (IsAsciiDigit(t[i])) {
            put(char(t[i].unicode()));
            ++digits;
        } else if (!bothDecimal && t[i] == grouping && digits > 0) {
            continue;
        } else {
            break;
        }
    }
    // Only one decimal character is taken. With bothDecimal, "1,234.5" therefore stops at the dot
    // and is refused by the test for leftover characters below.
    if (i < n && isDecimal(t[i])) {
        put('.');
        for (++i; i < n && IsAsciiDigit(t[i]); ++i) {
            put(char(t[i].unicode()));
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    // An "e" must be followed by at least one digit: "2e" and "2e+" make the whole text unusable
    // instead of reading as 2.
    if (i < n && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        put('e');
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            put(char(t[i++].unicode()));
        }
        int exponentDigits = 0;
        for (; i < n && IsAsciiDigit(t[i]); ++i) {
            put(char(t[i].unicode()));
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    // Anything left over, such as a unit or an inner blank, refuses the text; no number is read
    // from its beginning alone.
    if (i != n) {
        return false;
    }
    // Correctly rounded, as the locale's conversion; what lies out of range
    // is left to it.
    const char* first = normal;
    const char* last = first + length;
    if (*first == '+') {
        ++first;  // from_chars takes no plus sign
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars reports an out-of-range error for numbers too large or too small for a double,
    // and the locale conversion then decides whether the text still counts.
    if (error != std::errc() || end != last) {
        bool ok = false;
        value = QLocale::c().toDouble(QString::fromLatin1(normal, qsizetype(length)), &ok);
        if (!ok) {
            return false;
        }
    }
    if (!std::isfinite(value)) {
        return false;
    }
    // Adding 0.0 turns a negative zero into a plain one, so "-0" does not carry its sign into
    // later formatting.
    result = value + 0.0;
    return true;
}

// The decimal character the user's texts are read with.
QChar UserDecimalChar()
{
    // SystemNeedsComma wins over the user's separator. Of a longer separator only the first
    // character counts when reading.
    const FoundationState& state = Foundation();
    if (state.SystemNeedsComma) {
        return kComma;
    }
    return state.DecimalSeparator.isEmpty() ? kDot : state.DecimalSeparator.at(0);
}

// The program's own text-to-number conversion (what the system's locale
// conversion was): see numbers.h for what it accepts.
bool ConvertNumberText(QStringView text, double& result)
{
    const QChar decimal = UserDecimalChar();
    const QChar grouping = decimal == kComma ? kDot : kComma;
    // A system that needs the comma reads a dot as one.
    return ConvertNumberChars(text.trimmed(), decimal, grouping, Foundation().SystemNeedsComma, result);
}

// A whole number of the range [low, high], rounded half to even.
bool ConvertWholeNumber(QStringView text, double low, double high, double& result)
{
    double value = 0;
    if (!ConvertNumberText(text, value)) {
        return false;
    }
    // Rounding comes before the range test, so the limits apply to the rounded value: for 16 bits
    // "32767.4" gives 32767, while "32767.5" rounds to 32768 and is refused.
    value = RoundHalfEven(value);
    if (value < low || value > high) {
        return false;
    }
    result = value;
    return true;
}

// For the 8, 16 and 32-bit types used here a double holds both limits exactly, so the range test
// is exact and the cast cannot overflow.
template <typename T>
T WholeOrZero(QStringView text)
{
    double value = 0;
    if (!ConvertWholeNumber(text, double(std::numeric_limits<T>::min()),
                            double(std::numeric_limits<T>::max()), value)) {
        return 0;
    }
    return static_cast<T>(value);
}

float SingleOrZero(QStringView text)
{
    double value = 0;
    // Tested before the cast, because converting a double beyond the range of float is undefined
    // in C++.
    if (!ConvertNumberText(text, value) || std::fabs(value) > double(std::numeric_limits<float>::max())) {
        return 0;
    }
    return static_cast<float>(value);
}

QString DotsAsCommasWhereNeeded(const QString& text)
{
    QString t = text;
    // Without this step a dot would be taken as grouping wherever the comma is the decimal
    // character, and "1.5" would read as 15.
    if (Foundation().DecimalSeparator == QString(kComma) || Foundation().SystemNeedsComma) {
        t.replace(kDot, kComma);
    }
    return t;
}

// The digits of a non-negative whole number, grouped by thousands.
QString GroupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three:
        // for "1234567" that is before the 2 (six left) and before the 5 (three left).
        if (i > 0 && (n - i) % 3 == 0) {
            out += ShownGroupingChar();
        }
        out += digits[i];
    }
    return out;
}

// The patterns "##,##" (no decimals) and "##,##0.00" (two decimals).
QString FormatGrouped(double x, bool twoDecimals)
{
    // Two decimals are made by rounding the hundredths to a whole number and cutting its digits
    // apart. 1234.5 becomes 123450, then "1234" and "50", and so "1,234.50".
    const double scaled = RoundHalfEven(twoDecimals ? x * 100 : x);
    QString digits = QString::number(std::fabs(scaled), 'f', 0);
    QString text;
    if (twoDecimals) {
        // Padding to three digits leaves at least one for the whole part: 0.05 gives "5", then
        // "005", then "0.05".
        digits = digits.rightJustified(3, QLatin1Char('0'));
        text = GroupThousands(digits.left(digits.size() - 2)) + ShownDecimalSeparator() + digits.right(2);
    } else {
        text = GroupThousands(digits);
    }
    // The sign is taken from the rounded value, so -0.001 shows as "0.00" without a minus.
    return scaled < 0 ? QStringLiteral("-") + text : text;
}

}  // namespace

double SafeCDbl(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    double value = 0;
    return ConvertNumberText(text, value) ? value : 0;
}

float SafeCSng(const QString& text)
{
    return SingleOrZero(text);
}

double SafeCDblFromDot(const QString& text)
{
    return SafeCDbl(DotsAsCommasWhereNeeded(text));
}

float SafeCSngFromDot(const QString& text)
{
    return SafeCSng(DotsAsCommasWhereNeeded(text));
}

// Tells whether the grouping characters in the text stand at thousands. It does not check that the
// text is a number: one without any grouping character in its whole part passes as it is.
bool GroupedInThousands(const QString& text, bool fromDot)
{
    if (Foundation().SystemNeedsComma) {
        return true;  // both characters are decimal ones: nothing groups
    }
    const QString read = fromDot ? DotsAsCommasWhereNeeded(text) : text;
    const QChar decimal = UserDecimalChar();
    const QChar grouping = decimal == kComma ? kDot : kComma;
    // A view into read, which has to stay alive and unchanged until the groups are checked.
    QStringView whole = QStringView(read).trimmed();
    if (const qsizetype at = whole.indexOf(decimal); at >= 0) {
        whole = whole.left(at);
    }
    if (!whole.contains(grouping)) {
        return true;
    }
    if (!whole.isEmpty() && (whole[0] == QLatin1Char('+') || whole[0] == QLatin1Char('-'))) {
        whole = whole.mid(1);
    }
    // "1,234,567" splits into "1", "234" and "567" and passes. "12,34" fails on its two-digit last
    // group, and "1,,234" on its empty middle one.
    const QList<QStringView> groups = whole.split(grouping);
    for (qsizetype n = 0; n < groups.size(); ++n) {
        const QStringView g = groups[n];
        const bool sized = n == 0 ? g.size() >= 1 && g.size() <= 3 : g.size() == 3;
        if (!sized || !std::all_of(g.begin(), g.end(), IsAsciiDigit)) {
            return false;
        }
    }
    return true;
}

double SafeCDblDotOrComma(QStringView text)
{
    const FoundationState& state = Foundation();
    // Unless the user's decimal character is an odd one, both characters
    // read as the decimal one: the text is read where it stands.
    if (state.SystemNeedsComma || state.DecimalSeparator == QString(kComma) || UserDecimalChar() == kDot) {
        double value = 0;
        return ConvertNumberChars(text.trimmed(), kDot, kComma, true, value) ? value : 0;
    }
    QString t = text.toString();
    t.replace(kComma, kDot);
    return SafeCDblFromDot(t);
}

float SafeCSngDotOrComma(QStringView text)
{
    // The value is read as a double and narrowed only when it fits, as in SingleOrZero.
    const double value = SafeCDblDotOrComma(text);
    return std::fabs(value) > double(std::numeric_limits<float>::max()) ? 0 : static_cast<float>(value);
}

std::int16_t SafeCInt(const QString& text)
{
    return WholeOrZero<std::int16_t>(text);
}

std::int32_t CLngOrZero(QStringView text)
{
    // Empty text is answered at once with 0, the result that an unusable text gives as well.
    if (text.isEmpty()) {
        return 0;
    }
    return WholeOrZero<std::int32_t>(text);
}

std::int32_t SafeClng(const QString& text)
{
    double value = 0;
    // Repeats the test of WholeOrZero because that one hides the failure: here a text that reads
    // as 0 must be told apart from one that does not convert, and only the latter is reported.
    // Empty text counts as not converting.
    if (!ConvertWholeNumber(text, double(std::numeric_limits<std::int32_t>::min()),
                            double(std::numeric_limits<std::int32_t>::max()), value)) {
        ErrorReport(QStringLiteral("SafeClng"), 0, QStringLiteral("1"), ReportRequest());
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t SafeCByte(const QString& text)
{
    return WholeOrZero<std::uint8_t>(text);
}

namespace {

// Whole hundredths below 1e13 (most amounts) have exactly their hundredths
// as their fifteen-digit form, so they are written by hand: the general
// conversion is the larger part of a long export's cost.
bool HundredthsText(double x, QString& text)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is turned away
    // too. Below 1e13 the hundredths stay under 1e15 and fit a long long.
    if (!(std::fabs(x) < 1e13)) {
        return false;
    }
    const long long k = std::llround(x * 100);
    // Accepts x only when it is the very double that k hundredths give. The sum 0.1 + 0.2 gives k
    // = 30 but is not equal to 0.3, so it goes to the general conversion.
    if (double(k) / 100 != x) {
        return false;
    }
    const long long whole = std::llabs(k) / 100;
    const int cents = int(std::llabs(k) % 100);
    // The sign comes from k because the whole part loses it: -0.5 has k = -50 and a whole part of
    // 0.
    text = k < 0 ? QStringLiteral("-") : QString();
    text += QString::number(whole);
    // Trailing zeros are dropped as the general form does: 12.5 gives "12.5" and 12 gives "12",
    // while 12.05 keeps its inner zero.
    if (cents != 0) {
        text += ShownDecimalSeparator();
        text += QLatin1Char(char('0' + cents / 10));
        if (cents % 10 != 0) {
            text += QLatin1Char(char('0' + cents % 10));
        }
    }
    return true;
}

}  // namespace

QString GeneralNumberText(double x)
{
    QString text;
    if (HundredthsText(x, text)) {
        return text;
    }
    text = QString::number(x + 0.0, 'g', 15);
    // The exponent letter is raised before the user's separator goes in, so the separator's own
    // characters are left alone.
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    text.replace(kDot, ShownDecimalSeparator());
    return text;
}

QString FormatAmount(double x)
{
    // Rounded first, so that the steps below only pad. 12.346 becomes 12.35, while 12.5 comes back
    // as "12.5" and gets its missing zero.
    const QString text = GeneralNumberText(RoundHalfEven(x * 100) / 100);
    if (text.contains(QLatin1Char('E'))) {
        // Cutting after the separator would cut into the exponent.
        return text;
    }
    const QString separator = ShownDecimalSeparator();
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        return text + separator + QStringLiteral("00");
    }
    const qsizetype after = text.size() - at - separator.size();
    if (after == 0) {
        return text + QStringLiteral("00");
    }
    if (after == 1) {
        return text + QStringLiteral("0");
    }
    return text.left(at + separator.size() + 2);
}

QString FormatGroupedAmount(double x)
{
    const QString general = GeneralNumberText(x);
    // The general form is made only to see whether the number needs an exponent; in that case it
    // is shown as it is, ungrouped.
    if (general.contains(QLatin1Char('E'))) {
        return general;
    }
    return FormatGrouped(x, x < 1000);
}

QString FormatGroupedNumber(double x)
{
    if (x == 0) {
        return QStringLiteral("0");
    }
    // A number equal to its truncated self is whole: 1234 gives "1,234" and 1234.5 gives
    // "1,234.50".
    return FormatGrouped(x, x != std::trunc(x));
}

QString RoundToString(double x)
{
    return GeneralNumberText(RoundHalfEven(x));
}

bool IsAllZeros(const QString& text)
{
    for (QChar c : text) {
        if (c != QLatin1Char('0')) {
            return false;
        }
    }
    return true;
}

// One call removes one character at most: "1a2b" gives "12b" and false, so text with several bad
// characters needs repeated calls.
bool ValidateDigitsText(const QString& text, QString& cleaned)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) {
            cleaned = text;
            cleaned.remove(i, 1);
            return false;
        }
    }
    cleaned = text;
    return true;
}

bool ValidateNumberText(const QString& text, QString& cleaned)
{
    // ShownDecimalSeparator never returns an empty text, so its first character can be taken
    // without a test.
    const QChar separator = ShownDecimalSeparator().at(0);
    bool separatorSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        bool accepted = false;
        // A second separator is the offending one: "1.2.3" becomes "1.23". A minus counts only in
        // first place, and grouping characters and exponents are refused although the converters
        // read them.
        if (c == separator) {
            accepted = !separatorSeen;
            separatorSeen = true;
        } else if (c == QLatin1Char('-')) {
            accepted = i == 0;
        } else {
            accepted = IsAsciiDigit(c);
        }
        if (!accepted) {
            cleaned = text;
            cleaned.remove(i, 1);
            return false;
        }
    }
    cleaned = text;
    return true;
}

bool IsBitClear(int n, std::int32_t value)
{
    if (n < 1 || n > 30) {
        return true;
    }
    // Halving n - 1 times brings bit n to the lowest place: for n = 3, 5 goes to 2 and then 1,
    // which is odd, so the bit is set. A negative value leaves a remainder of 0 or -1, never 1,
    // and so reads clear.
    std::int32_t v = value;
    for (int i = 1; i < n; ++i) {
        v /= 2;
    }
    return v % 2 != 1;
}

void SetBit(int n, std::int32_t& value, bool on)
{
    if (n < 1 || n > 30) {
        return;
    }
    const std::int64_t w = std::int64_t(1) << (n - 1);
    const std::int64_t v = value;
    // Puts the bits below n and those above it together without bit n, then adds it when wanted.
    // For 13 and n = 3, w is 4: 13 % 4 is 1 and 13 / 8 * 8 is 8, giving 9 with the bit off and 13
    // with it on.
    const std::int64_t result = v % w + (v / (2 * w)) * (2 * w) + (on ? w : 0);
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
}
