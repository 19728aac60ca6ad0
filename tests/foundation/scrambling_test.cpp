/*
 * Checks the reversible scrambling of texts, first step by step and then as the complete stored,
 * web, upload, question and download forms. A stored text is a marker, a six-digit header and a
 * body; the body is XORed with a key into hex, then given a start digit, a random prefix, a digit
 * shift and a column transposition, and decoding undoes these in reverse order. The random choices
 * come from the generator in Foundation(), which the tests seed to get repeatable results. Keys
 * are read through the registry, so a changed setting affects later calls.
 */
#include "foundation/foundation_state.h"
#include "foundation/registry.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "testenv.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Code 177 is 0xB1, which is why the web form of the same marker is the text "%B1".
const QChar kMarker(177);

// One text in each of the scripts users write in, and characters from U+8000
// on (Chinese, Korean, a character outside the basic plane).
const QString kScriptTexts[] = {
    QStringLiteral("Crème brûlée, 12 €"),
    QStringLiteral("שלום עולם 42"),
    QStringLiteral("مرحبا بالعالم"),
    QStringLiteral("Привет, мир!"),
    QStringLiteral("你好世界 密码"),
    QStringLiteral("Καλημέρα κόσμε"),
    QStringLiteral("日本語のパスワード"),
    QStringLiteral("한국어 🙂"),
};

QStringList ValuesToScramble()
{
    // The values sit at the edges of the encoding: 0xFF is the last code written as two hex digits
    // and 0x100 the first to need the longer form, codes from 0x8000 would turn negative in a
    // signed 16-bit number, and 300 letters run past the end of the keys. The last value begins
    // with the marker itself and must still come back whole.
    QStringList values = {QString(),
                          QStringLiteral("a"),
                          QStringLiteral("password 123"),
                          QStringLiteral(" leading and trailing "),
                          QString(QChar(0)) + QChar(1) + QChar(0x7F) + QChar(0xFF) + QChar(0x100),
                          QString(QChar(0x8000)) + QChar(0xFFFF) + QChar(0xFFFE),
                          QString(300, QLatin1Char('z')),
                          QString(kMarker) + QStringLiteral("looks stored")};
    for (const QString& text : kScriptTexts) {
        values << text;
    }
    return values;
}

class ScramblingTest : public DataFolderTest {
protected:
    // Both fields are set because the encoders use them differently. EncodeStoredText and
    // EncodeWebParam start again from ScrambleFixedSeed on every call, as the matching first
    // digits of the exact outputs below show, while the single steps go on drawing from
    // ScrambleRandom.
    static void FixSeed(std::uint32_t seed)
    {
        Foundation().ScrambleFixedSeed = seed;
        Foundation().ScrambleRandom.seed(seed);
    }
};

TEST(ScramblingSteps, TransposeColumns)
{
    // Written in rows of three, abc / def / g, and read down the columns, the text becomes adg,
    // be, cf. The inverse takes the step from the leading digit; with 7 characters in 3 columns it
    // has to give the first column three and the others two.
    EXPECT_EQ(TransposeColumns(QStringLiteral("abcdefg"), 3), QStringLiteral("adgbecf"));
    EXPECT_EQ(UntransposeColumns(QStringLiteral("3adgbecf")), QStringLiteral("abcdefg"));
    // Nine columns hold the three characters in one row, so reading by column changes nothing.
    EXPECT_EQ(TransposeColumns(QStringLiteral("abc"), 9), QStringLiteral("abc"));
    EXPECT_EQ(UntransposeColumns(QString()), QString());
    EXPECT_EQ(UntransposeColumns(QStringLiteral("0abc")), QString());
    EXPECT_EQ(UntransposeColumns(QStringLiteral("xabc")), QString());
    EXPECT_EQ(UntransposeColumns(QStringLiteral("3")), QString());
    const QString alphabet = QStringLiteral("abcdefghijkl");
    // Lengths 0 to 12 with steps 1 to 9 cover full and partly filled last rows as well as steps
    // greater than the length.
    for (int length = 0; length <= alphabet.size(); ++length) {
        for (int k = 1; k <= 9; ++k) {
            const QString text = alphabet.left(length);
            EXPECT_EQ(UntransposeColumns(QString::number(k) + TransposeColumns(text, k)), text) << length << k;
        }
    }
}

TEST(ScramblingSteps, ShiftDigits)
{
    // Digits move round modulo 10 and other characters stay: 7, 8 and 9 become 0, 1 and 2. A
    // negative shift takes them back.
    EXPECT_EQ(ShiftDigits(3, QStringLiteral("0789xy")), QStringLiteral("3012xy"));
    EXPECT_EQ(ShiftDigits(-3, QStringLiteral("3012xy")), QStringLiteral("0789xy"));
    EXPECT_EQ(ShiftDigits(9, QStringLiteral("0123456789")), QStringLiteral("9012345678"));
    EXPECT_EQ(ShiftDigits(-9, QStringLiteral("0123456789")), QStringLiteral("1234567890"));
    // The leading 3 is the shift and is consumed: 0, 1 and 2 become 7, 8 and 9. A leading
    // character that is no digit counts as shift 0 but is still removed, so "x12" gives "12".
    EXPECT_EQ(UnshiftDigits(QStringLiteral("3012xy")), QStringLiteral("789xy"));
    EXPECT_EQ(UnshiftDigits(QStringLiteral("x12")), QStringLiteral("12"));
    EXPECT_EQ(UnshiftDigits(QString()), QString());
}

// The first digit tells how many further characters to drop. "242word" loses the 2 and then "42";
// "2123" keeps just its 3. A count beyond the end, as in "9123", gives an empty text instead of an
// error.
TEST(ScramblingSteps, StripRandomPrefix)
{
    struct Case {
        const char* text;
        const char* stripped;
    };
    const Case cases[] = {{"242word", "word"}, {"0word", "word"}, {"", ""},     {"9123", ""},
                          {"3123", ""},        {"2123", "3"},     {"x1", "1"}, {"0", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(StripRandomPrefix(QString::fromLatin1(c.text)), QString::fromLatin1(c.stripped)) << c.text;
    }
}

// Characters other than 0-9 and A-F raise no error but give a misleading number: "a1" is 17, not
// 161, so encoded text has to keep its upper case. Eight digits fill all 32 bits, which makes
// "FFFFFFFF" -1.
TEST(ScramblingSteps, HexNumbers)
{
    struct Case {
        const char* text;
        std::int32_t number;
    };
    const Case cases[] = {{"", 0},      {"0", 0},    {"F", 15},   {"FF", 255},       {"0A", 10},
                          {"FFFF", 65535}, {"1G", 16}, {"G1", 17}, {"a1", 17},       {"7FFFFFFF", 0x7FFFFFFF},
                          {"FFFFFFFF", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(HexToNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    }
    EXPECT_EQ(PadLeftZeros(QStringLiteral("1F"), 4), QStringLiteral("001F"));
    // Padding never cuts: a text longer than the width is returned whole.
    EXPECT_EQ(PadLeftZeros(QStringLiteral("12345"), 4), QStringLiteral("12345"));
}

TEST(ScramblingSteps, XorHexEncodeWritesEachCodeByItsSize)
{
    const QString key = QStringLiteral("AB");  // codes 0x41, 0x42
    struct Case {
        QString text;
        int start;
        const char* encoded;
    };
    // The start is a position in the key counted from 1. "AAA" from 2 meets B, A, B: 0x41 ^ 0x42
    // is 03 and 0x41 ^ 0x41 is 00, hence "030003". Start 4 falls on B again, and 7 on A. A code up
    // to 0xFF takes two digits; a larger one takes U and four digits, and since U is no hex digit
    // the decoder can tell the two forms apart.
    const Case cases[] = {
        {QStringLiteral("A"), 1, "00"},
        {QStringLiteral("L"), 1, "0D"},
        {QStringLiteral("a"), 1, "20"},
        {QStringLiteral("AAA"), 2, "030003"},
        {QStringLiteral("AAA"), 4, "030003"},  // wraps around the key
        {QStringLiteral("AAA"), 7, "000300"},
        {QString(QChar(0xE9)), 1, "A8"},
        {QString(QChar(0x5E9)), 1, "U05A8"},
        {QString(QChar(0x4E2D)), 2, "U4E6F"},
        // From U+8000 on as well: nothing is dropped.
        {QString(QChar(0x8A9E)), 1, "U8ADF"},
        {QString(QChar(0xFFFF)), 1, "UFFBE"},
        {QString(), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(XorHexEncode(key, c.text, c.start), QString::fromLatin1(c.encoded));
        EXPECT_EQ(XorHexDecode(key, QString::fromLatin1(c.encoded), c.start), c.text);
    }
    // An empty key offers no position to start from, so the result is empty.
    EXPECT_EQ(XorHexEncode(QString(), QStringLiteral("x"), 1), QString());
}

TEST(ScramblingSteps, XorHexRoundTripsEveryStart)
{
    const QString key = QStringLiteral("harbor coin tide ledger");
    for (const QString& text : ValuesToScramble()) {
        // The key has 23 characters, so the starts run from 1 to 49 and go round it more than
        // twice.
        for (int start = 1; start <= 2 * key.size() + 3; ++start) {
            const QString encoded = XorHexEncode(key, text, start);
            ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-FU]*$")).match(encoded).hasMatch());
            ASSERT_EQ(XorHexDecode(key, encoded, start), text) << start;
        }
    }
}

// The leading digit is the start position and must be 1 to 9. "2030003" decodes "030003" from
// position 2; a 0, a letter or a missing body gives an empty text.
TEST(ScramblingSteps, DecodeWithStartDigitNeedsADigitAndABody)
{
    const QString key = QStringLiteral("AB");
    EXPECT_EQ(DecodeWithStartDigit(key, QString()), QString());
    EXPECT_EQ(DecodeWithStartDigit(key, QStringLiteral("5")), QString());
    EXPECT_EQ(DecodeWithStartDigit(key, QStringLiteral("0030003")), QString());
    EXPECT_EQ(DecodeWithStartDigit(key, QStringLiteral("x030003")), QString());
    EXPECT_EQ(DecodeWithStartDigit(key, QStringLiteral("2030003")), QStringLiteral("AAA"));
}

TEST(ScramblingKeys, DefaultsHaveTheirFixedLengths)
{
    // Keys and lengths are paired by index, so the two arrays must stay in the same order.
    const QString keys[] = {StoredTextKey(), DownloadKey(), UploadKey(), QuestionKey(), WebParamKey()};
    const int lengths[] = {23, 26, 34, 18, 25};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(keys[i].size(), lengths[i]) << i;
        for (QChar c : keys[i]) {
            // With key characters below 0x80, the XOR cannot change the high byte of a code, so a
            // character keeps its short or long form whichever key character it meets.
            EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() <= 0x7E) << i;
        }
    }
    EXPECT_EQ(StoredTextKey().split(QLatin1Char(' ')).size(), 4);
}

TEST_F(ScramblingTest, KeysAreSettings)
{
    const QString defaultKey = StoredTextKey();
    // The fixed seed gives both encodings the same random choices, so the difference between them
    // can come just from the key.
    FixSeed(5);
    const QString underDefault = EncodeStoredText(QStringLiteral("secret"));

    SetRegValue(QStringLiteral("StoredTextKey"), QStringLiteral("other four words keyxyz"));
    ASSERT_EQ(StoredTextKey(), QStringLiteral("other four words keyxyz"));
    const QString underSetting = EncodeStoredText(QStringLiteral("secret"));
    EXPECT_NE(underSetting, underDefault);
    EXPECT_EQ(DecodeStoredText(underSetting), QStringLiteral("secret"));
    // Texts stored under the former key no longer decode once the setting changes.
    EXPECT_NE(DecodeStoredText(underDefault), QStringLiteral("secret"));

    // A value of another length, or not printable ASCII, is not a key.
    const QString unusable[] = {QStringLiteral("short"), QString(23, QChar(0x5D0)), QString(22, QLatin1Char('k')) + QChar(9)};
    // The three values fail on length, on non-ASCII characters and on a tab at the end of an
    // otherwise fitting text. Each falls back to the default key instead of being cut or padded.
    for (const QString& value : unusable) {
        SetRegValue(QStringLiteral("StoredTextKey"), value);
        EXPECT_EQ(StoredTextKey(), defaultKey);
    }
    SetRegValue(QStringLiteral("QuestionKey"), QString(18, QLatin1Char('q')));
    EXPECT_EQ(QuestionKey(), QString(18, QLatin1Char('q')));
    SetRegValue(QStringLiteral("DownloadKey"), QString(26, QLatin1Char('d')));
    EXPECT_EQ(DownloadKey(), QString(26, QLatin1Char('d')));
    SetRegValue(QStringLiteral("UploadKey"), QString(34, QLatin1Char('u')));
    EXPECT_EQ(UploadKey(), QString(34, QLatin1Char('u')));
    SetRegValue(QStringLiteral("WebParamKey"), QString(25, QLatin1Char('w')));
    EXPECT_EQ(WebParamKey(), QString(25, QLatin1Char('w')));
}

// The expected texts were derived with an independent implementation of the
// same steps fed with the same generator (32-bit Mersenne Twister, a draw
// below n taken as the high part of draw x n).
TEST_F(ScramblingTest, SeededOutputsAreExact)
{
    FixSeed(1234);
    // Decoding by hand: the header 514456 has step 5, which leaves 14456; after the first digit,
    // shift 4 turns 45 into the version 01. The body 2289...6267 has step 2 and then shift 2,
    // giving 467778300A0A1C45004955. The prefix count 4 drops 6777, the start digit is 8, and the
    // remaining 16 hex digits are the eight characters.
    EXPECT_EQ(EncodeStoredText(QStringLiteral("Secret 1")),
              QString(kMarker) + QStringLiteral("514456228902AAC721769952236267"));
    EXPECT_EQ(EncodeWebParam(QStringLiteral("Secret 1")), QStringLiteral("%B1514456228906615B8D969945365282"));
    FixSeed(7);
    EXPECT_EQ(EncodeStoredText(QStringLiteral("שלום")),
              QString(kMarker) + QStringLiteral("20272335280UB5A099U45E0UA445B0UB5F"));
    EXPECT_EQ(EncodeStoredText(QStringLiteral("日本語")),
              QString(kMarker) + QStringLiteral("20272335280U93699U41EA44122UF"));
    // These two encoders draw from the running generator, so it is seeded directly and their order
    // matters: swapping the calls would give each the other's draws.
    Foundation().ScrambleRandom.seed(99);
    EXPECT_EQ(EncodeUploadField(QStringLiteral("Row"), 13), QStringLiteral("7252A46"));
    EXPECT_EQ(EncodeQuestionText(QStringLiteral("Why?")), QStringLiteral("76F4E1B74"));
}

TEST_F(ScramblingTest, StoredTextsRoundTripInEveryScript)
{
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        FixSeed(seed);
        for (const QString& value : ValuesToScramble()) {
            const QString stored = EncodeStoredText(value);
            // Stopping here on a short result keeps the index and the header check below within
            // the text.
            ASSERT_GE(stored.size(), 10);
            EXPECT_EQ(stored[0], kMarker);
            // The header: six digits.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(stored.mid(1, 6)).hasMatch());
            ASSERT_EQ(DecodeStoredText(stored), value) << seed << " " << value.toStdString();
        }
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// FixSeed is not called here, so repeated encodings of one value are expected to differ. One
// repeat among the five is tolerated, as random choices can coincide.
TEST_F(ScramblingTest, ClockSeededOutputsDifferButDecodeAlike)
{
    const QString value = QStringLiteral("Привет");
    QStringList outputs;
    for (int i = 0; i < 5; ++i) {
        outputs << EncodeStoredText(value);
        EXPECT_EQ(DecodeStoredText(outputs.last()), value);
    }
    outputs.removeDuplicates();
    EXPECT_GE(outputs.size(), 4);
}

TEST_F(ScramblingTest, UnscrambledAndMalformedStoredTexts)
{
    // Values stored before they were scrambled pass through.
    EXPECT_EQ(DecodeStoredText(QString()), QString());
    EXPECT_EQ(DecodeStoredText(QStringLiteral("plain")), QStringLiteral("plain"));
    // The marker alone counts as an unscrambled value and comes back unchanged. With anything
    // after it, a text has to be well formed or it decodes to nothing.
    EXPECT_EQ(DecodeStoredText(QString(kMarker)), QString(kMarker));

    // A stored text built by hand, step by step: marker, header (step 1,
    // a digit, shift 0, "01", a digit), body (step 1, shift 0, no prefix,
    // start digit 1 and the encoded value).
    const QString body = QStringLiteral("1") + QStringLiteral("0") + QStringLiteral("0") + QStringLiteral("1") +
                         XorHexEncode(StoredTextKey(), QStringLiteral("hi"), 1);
    EXPECT_EQ(DecodeStoredText(QString(kMarker) + QStringLiteral("150017") + body), QStringLiteral("hi"));

    const QString malformed[] = {
        QString(kMarker) + QStringLiteral("1234"),               // shorter than its header
        QString(kMarker) + QStringLiteral("150017"),             // no body
        QString(kMarker) + QStringLiteral("150027") + body,      // version 2
        QString(kMarker) + QStringLiteral("050017") + body,      // header step 0
        QString(kMarker) + QStringLiteral("150017") + QStringLiteral("0") + body.mid(1),  // body step 0
        QString(kMarker) + QStringLiteral("150017") + QStringLiteral("1000") + body.mid(4),  // start digit 0
        QString(kMarker) + QStringLiteral("150017") + QStringLiteral("1"),  // empty after the step digit
        QString(kMarker) + QStringLiteral("x50017") + body,
    };
    // A damaged text gives an empty result, not the raw text, so a caller cannot tell it from a
    // stored empty value by the result alone.
    for (const QString& text : malformed) {
        EXPECT_EQ(DecodeStoredText(text), QString()) << text.toStdString();
    }
}

TEST_F(ScramblingTest, WebParamsAreStoredFormsOfTheirOwnKeyInQueryForm)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        FixSeed(seed);
        for (const QString& value : ValuesToScramble()) {
            const QString sent = EncodeWebParam(value);
            ASSERT_TRUE(sent.startsWith(QLatin1String("%B1")));
            // After the marker there are just hex digits and U, so the rest needs no escaping in a
            // query.
            ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-FU]*$")).match(sent.mid(3)).hasMatch()) << sent.toStdString();
            // What the site does: the same steps as for a stored text, under
            // the web key.
            const QString header = UntransposeColumns(sent.mid(3, 6));
            EXPECT_EQ(UnshiftDigits(header.mid(1, 3)), QStringLiteral("01"));
            // The steps must run in this order, since each uncovers the leading digit that the
            // next one reads: column step, digit shift, prefix count and start digit.
            const QString bodyText = StripRandomPrefix(UnshiftDigits(UntransposeColumns(sent.mid(9))));
            EXPECT_EQ(DecodeWithStartDigit(WebParamKey(), bodyText), value);
        }
    }
}

TEST_F(ScramblingTest, UploadQuestionAndDownloadFormsRoundTrip)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        Foundation().ScrambleRandom.seed(seed);
        for (const QString& value : ValuesToScramble()) {
            // Just the last digit of n counts, so 0 and 100 lead to the same start for the same b.
            for (std::int32_t n : {0, 1, 9, 13, 100, 12345}) {
                const QString sent = EncodeUploadField(value, n);
                ASSERT_FALSE(sent.isEmpty());
                const int b = sent[0].unicode() - u'0';
                ASSERT_TRUE(b >= 1 && b <= 9);
                // The text carries b but not n, so the receiver must know n to find the start. For
                // the exact output "7252A46" with n = 13, the start is 73, which is position 5 of
                // the 34-character key after two rounds.
                EXPECT_EQ(XorHexDecode(UploadKey(), sent.mid(1), 10 * b + n % 10), value);
            }
            const QString question = EncodeQuestionText(value);
            const int b = question[0].unicode() - u'0';
            ASSERT_TRUE(b >= 1 && b <= 9);
            // A question text has no number to go with it; a fixed 5 takes its place in the start.
            EXPECT_EQ(XorHexDecode(QuestionKey(), question.mid(1), 10 * b + 5), value);

            // A line the site scrambled with the download key.
            const QString line = EncodeWithStartDigit(DownloadKey(), value);
            EXPECT_EQ(DecodeDownloadedLine(line), value);
            EXPECT_EQ(DecodeWithStartDigit(UploadKey(), EncodeWithStartDigit(UploadKey(), value)), value);
            EXPECT_EQ(UnshiftDigits(ShiftDigitsRandom(value)), value);
            EXPECT_EQ(UntransposeColumns(TransposeRandom(value)), value.isEmpty() ? QString() : value);
            EXPECT_EQ(StripRandomPrefix(RandomPrefix() + value), value);
        }
    }
    EXPECT_EQ(DecodeDownloadedLine(QString()), QString());
}

TEST_F(ScramblingTest, RandomDigitsFollowTheSeed)
{
    Foundation().ScrambleRandom.seed(42);
    const QString first = RandomDigits(40);
    Foundation().ScrambleRandom.seed(42);
    EXPECT_EQ(RandomDigits(40), first);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{40}$")).match(first).hasMatch());
    // The steps draw in range over many draws.
    QSet<QChar> seen;
    for (int i = 0; i < 500; ++i) {
        const QString prefix = RandomPrefix();
        // The prefix describes itself: a first digit of 3 means three more characters, which is
        // what StripRandomPrefix relies on.
        EXPECT_EQ(prefix.size(), 1 + (prefix[0].unicode() - u'0'));
        const QString transposed = TransposeRandom(QStringLiteral("abc"));
        const int k = transposed[0].unicode() - u'0';
        // For "abc" the step stays within the text's length, so it is at most 3 although the
        // format would allow 9.
        EXPECT_TRUE(k >= 1 && k <= 3);
        // Encoding an empty text leaves just the start digit, so its first character is the draw
        // itself. Over 500 rounds, missing one of nine digits is practically impossible.
        seen.insert(EncodeWithStartDigit(QStringLiteral("k"), QString())[0]);
    }
    EXPECT_EQ(seen.size(), 9);  // start digits 1 to 9, never 0
    EXPECT_FALSE(seen.contains(QLatin1Char('0')));
}

}  // namespace
