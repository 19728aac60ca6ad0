/*
 * Scrambles short texts and turns them back by stacking reversible steps. StoredForm reseeds the
 * generator and builds a header and a body, each finished by a column transposition;
 * DecodeStoredText undoes the steps in reverse order. Start position, shift, column count and
 * prefix length are drawn at random and written as a digit in front of the text they apply to. The
 * draws come from one generator in Foundation(), so adding or reordering a draw changes what a
 * fixed seed produces.
 */
#include "foundation/scrambling.h"

#include "foundation/secret_texts.h"

#include "foundation/foundation_state.h"
#include "foundation/numbers.h"
#include "foundation/scrambling_keys.h"
#include "foundation/text_routines.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr char16_t kStoredMarker = 177;
constexpr int kHeaderLength = 6;
constexpr int kStoredVersion = 1;

// A whole number from 0 to n - 1 (n >= 1), from the high bits of one draw.
int RandomBelow(int n)
{
    const std::uint64_t draw = Foundation().ScrambleRandom();
    return int((draw * std::uint64_t(n)) >> 32);
}

QString Digit(int d)
{
    return QString(QChar(char16_t(u'0' + d)));
}

// The first character read as a number; 0 when it is no digit.
int LeadingNumber(const QString& text)
{
    return SafeCByte(text.left(1));
}

QString Hex(unsigned value)
{
    return QString::number(value, 16).toUpper();
}

// The 1-based key position of a start position, wrapped into the key.
int WrapStart(int start, qsizetype keyLength)
{
    // The remainder takes the sign of start - 1, so a start of 0 gives -1 and wraps to the last
    // key character. With 23 key characters, start 95 gives 94 % 23 = 2, position 3. The key must
    // not be empty.
    const qsizetype zeroBased = (qsizetype(start) - 1) % keyLength;
    return int((zeroBased < 0 ? zeroBased + keyLength : zeroBased) + 1);
}

QString StoredForm(const QString& key, const QString& value)
{
    RandomizeScrambling();
    // Each draw in its own statement: the order of the digits is the format.
    QString digits = RandomDigits(1);
    // The format version, shifted as one unit: a shift of 3 writes "334". One random digit on each
    // side and the digit from TransposeRandom complete the six characters of kHeaderLength.
    digits += ShiftDigitsRandom(QStringLiteral("01"));
    digits += RandomDigits(1);
    const QString header = TransposeRandom(digits);
    QString body = RandomPrefix();
    body += EncodeWithStartDigit(key, value);
    // The shift also changes the start digit and the decimal digits inside the hexadecimal units,
    // so it must be undone before XorHexDecode reads them; A to F and U pass untouched.
    body = ShiftDigitsRandom(body);
    body = TransposeRandom(body);
    return QChar(kStoredMarker) + header + body;
}

}  // namespace

void RandomizeScrambling()
{
    FoundationState& state = Foundation();
    if (state.ScrambleFixedSeed) {
        state.ScrambleRandom.seed(*state.ScrambleFixedSeed);
        return;
    }
    const auto ticks = std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    std::seed_seq seed{std::uint32_t(ticks), std::uint32_t(ticks >> 32), std::random_device{}()};
    state.ScrambleRandom.seed(seed);
}

QString XorHexEncode(const QString& key, const QString& text, int start)
{
    if (key.isEmpty()) {
        return QString();
    }
    int position = WrapStart(start, key.size());
    QString out;
    for (QChar c : text) {
        // Unsigned, so characters from U+8000 on are written in the "U" form
        // the decoder reads, like every other code above 255.
        const unsigned v = unsigned(c.unicode()) ^ unsigned(key[position - 1].unicode());
        // With key character "c" (0x63), "a" (0x61) gives 2, written "02"; code 0x141 with "A"
        // (0x41) gives 0x100, written "U0100". U is no hexadecimal digit, so the decoder can tell
        // the unit lengths apart.
        if (v <= 15) {
            out += QLatin1Char('0') + Hex(v);
        } else if (v <= 255) {
            out += Hex(v);
        } else {
            out += QLatin1Char('U') + PadLeftZeros(Hex(v), 4);
        }
        position = position % int(key.size()) + 1;
    }
    return out;
}

QString XorHexDecode(const QString& key, const QString& text, int start)
{
    if (key.isEmpty()) {
        return QString();
    }
    int position = WrapStart(start, key.size());
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        QString unit;
        if (text[i] == QLatin1Char('U')) {
            unit = text.mid(i + 1, 4);
            i += 5;
        } else {
            unit = text.mid(i, 2);
            i += 2;
        }
        const unsigned code = unsigned(HexToNumber(unit)) ^ unsigned(key[position - 1].unicode());
        out += QChar(char16_t(code & 0xFFFF));
        position = position % int(key.size()) + 1;
    }
    return out;
}

QString EncodeWithStartDigit(const QString& key, const QString& text)
{
    const int s = 1 + RandomBelow(9);
    return Digit(s) + XorHexEncode(key, text, s);
}

QString EncodeWithOffsetDigit(int k, const QString& key, const QString& text)
{
    const int b = 1 + RandomBelow(9);
    // Just b is written, so a reader must know k to find the start.
    return Digit(b) + XorHexEncode(key, text, 10 * b + k);
}

QString DecodeWithStartDigit(const QString& key, const QString& text)
{
    if (text.size() <= 1 || text[0] < QLatin1Char('1') || text[0] > QLatin1Char('9')) {
        return QString();
    }
    return XorHexDecode(key, text.mid(1), text[0].unicode() - u'0');
}

std::int32_t HexToNumber(const QString& text)
{
    std::uint32_t number = 0;
    std::uint32_t weight = 1;
    // Kept from one character to the next: "G1" reads 1, then repeats it for G, giving 17, while
    // "1G" gives 16. Lower-case letters are not read as digits either.
    std::uint32_t digit = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        number += digit * weight;
        weight *= 16;
    }
    return std::int32_t(number);
}

QString PadLeftZeros(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char('0'));
}

QString RandomDigits(int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        out += Digit(RandomBelow(10));
    }
    return out;
}

QString RandomPrefix()
{
    const int c = RandomBelow(10);
    return Digit(c) + RandomDigits(c);
}

QString StripRandomPrefix(const QString& text)
{
    if (text.isEmpty()) {
        return QString();
    }
    const int c = LeadingNumber(text);
    // "3481xy" has c = 3 and gives "xy". A count that reaches past the text gives the empty text.
    return c < text.size() ? text.mid(c + 1) : QString();
}

QString ShiftDigits(int d, const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // With d from -9 to 9 the sum lies between -9 and 18, so one correction by ten is
            // enough: 7 + 5 = 12 becomes 2.
            int digit = c.unicode() - u'0' + d;
            if (digit > 9) {
                digit -= 10;
            } else if (digit < 0) {
                digit += 10;
            }
            c = QChar(char16_t(u'0' + digit));
        }
    }
    return out;
}

QString ShiftDigitsRandom(const QString& text)
{
    const int d = RandomBelow(10);
    return Digit(d) + ShiftDigits(d, text);
}

QString UnshiftDigits(const QString& text)
{
    if (text.isEmpty()) {
        return QString();
    }
    return ShiftDigits(-LeadingNumber(text), text.mid(1));
}

QString TransposeColumns(const QString& text, int k)
{
    if (k < 1) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype first = 0; first < k && first < text.size(); ++first) {
        // With k = 3, "abcdefg" gives "adg", "be" and "cf".
        for (qsizetype i = first; i < text.size(); i += k) {
            out += text[i];
        }
    }
    return out;
}

QString TransposeRandom(const QString& text)
{
    // k must fit in one digit and not exceed the text length; an empty text uses 1 because
    // RandomBelow needs n of at least 1.
    const int most = text.isEmpty() ? 1 : int(std::min<qsizetype>(text.size(), 9));
    const int k = 1 + RandomBelow(most);
    return Digit(k) + TransposeColumns(text, k);
}

QString UntransposeColumns(const QString& text)
{
    if (text.isEmpty()) {
        return QString();
    }
    const int k = LeadingNumber(text);
    if (k == 0) {
        return QString();
    }
    const QString read = text.mid(1);
    QString out(read.size(), QChar());
    qsizetype next = 0;
    for (qsizetype first = 0; first < k && first < read.size(); ++first) {
        for (qsizetype i = first; i < read.size(); i += k) {
            // Visits the positions in the order TransposeColumns read them: "adgbecf" with k = 3
            // fills 0, 3, 6, 1, 4, 2, 5 and restores "abcdefg".
            out[i] = read[next++];
        }
    }
    return out;
}

QString EncodeStoredText(const QString& value)
{
    return StoredForm(StoredTextKey(), value);
}

QString DecodeStoredText(const QString& stored)
{
    if (stored.isEmpty()) {
        return QString();
    }
    // Must come before the marker test, which would return this form unchanged as plain text.
    if (IsSecretText(stored)) {
        return DecodeSecretText(stored);
    }
    if (stored.size() == 1 || stored[0] != QChar(kStoredMarker)) {
        return stored;
    }
    const QString header = UntransposeColumns(stored.mid(1, kHeaderLength));
    const QString version = UnshiftDigits(header.mid(1, 3));
    if (CLngOrZero(version) != kStoredVersion || stored.size() < 1 + kHeaderLength + 1) {
        return QString();
    }
    const QString body = StripRandomPrefix(UnshiftDigits(UntransposeColumns(stored.mid(1 + kHeaderLength))));
    return DecodeWithStartDigit(StoredTextKey(), body);
}

QString EncodeWebParam(const QString& value)
{
    return URLEncode(StoredForm(WebParamKey(), value));
}

QString EncodeUploadField(const QString& value, std::int32_t n)
{
    // Only the last digit of n takes part: n = 27 with b = 3 starts at 37, which wraps to position
    // 3 of the 34 key characters. The generator is not reseeded here.
    return EncodeWithOffsetDigit(n % 10, UploadKey(), value);
}

QString EncodeQuestionText(const QString& value)
{
    return EncodeWithOffsetDigit(5, QuestionKey(), value);
}

QString DecodeDownloadedLine(const QString& line)
{
    if (line.isEmpty()) {
        return QString();
    }
    return DecodeWithStartDigit(DownloadKey(), line);
}
