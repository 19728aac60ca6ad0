/*
 * Checks the percent-encoding of texts for web addresses and the removal of one character from a
 * text. The encoder takes its code page from the shared Foundation() state, so the encoding tests
 * set InterfaceCodePage before each call. The removal test sets no state and needs no fixture.
 */
#include "foundation/foundation_state.h"
#include "foundation/text_routines.h"
#include "testenv.h"

namespace {

class TextRoutinesTest : public DataFolderTest {};

TEST_F(TextRoutinesTest, UrlEncodeKeepsOnlyAsciiLettersAndDigits)
{
    struct Case {
        QString text;
        const char* encoded;
    };
    const Case cases[] = {
        {QString(), ""},
        {QStringLiteral(" "), "+"},
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("\n"), "%0A"},
        {QString(QChar(1)), "%01"},
        {QString(QChar(0)), "%00"},
        {QString(QChar(16)), "%10"},
        {QStringLiteral("@"), "%40"},
        {QStringLiteral("AZaz09"), "AZaz09"},
        {QStringLiteral("-._~*"), "%2D%2E%5F%7E%2A"},
        {QStringLiteral("a=1&b=%"), "a%3D1%26b%3D%25"},
        {QString(QChar(177)) + QStringLiteral("12"), "%B112"},
        {QString(QChar(127)), "%7F"},
    };
    // These cases must come out alike whatever the page is. Character 177 is the one beyond ASCII:
    // all four pages hold it at byte B1, so with the plain "12" behind it the result is "%B112".
    for (int codePage : {1252, 1255, 1251, 1256}) {
        Foundation().InterfaceCodePage = codePage;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << codePage << " " << c.encoded);
            EXPECT_EQ(URLEncode(c.text), QString::fromLatin1(c.encoded));
        }
    }
}

TEST_F(TextRoutinesTest, UrlEncodeWritesTheInterfaceCodePage)
{
    struct Case {
        int codePage;
        QString text;
        const char* encoded;
    };
    // A lacking character gives one "?" for each QChar, not for each visible sign: the emoji is a
    // surrogate pair of two QChars and gives "%3F%3F", the Chinese character is one and gives
    // "%3F".
    const Case cases[] = {
        {1255, QStringLiteral("שלום"), "%F9%EC%E5%ED"},
        {1255, QStringLiteral("₪"), "%A4"},
        {1251, QStringLiteral("Жук"), "%C6%F3%EA"},
        {1251, QStringLiteral("ё"), "%B8"},
        {1256, QStringLiteral("مرحبا"), "%E3%D1%CD%C8%C7"},
        {1256, QStringLiteral("پ"), "%81"},  // Persian
        {1252, QStringLiteral("é€"), "%E9%80"},
        // Characters the code page lacks go as "?", as the system sends them.
        {1252, QStringLiteral("ש"), "%3F"},
        {1255, QStringLiteral("Ж"), "%3F"},
        {1252, QStringLiteral("中"), "%3F"},
        {1252, QStringLiteral("🙂"), "%3F%3F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        Foundation().InterfaceCodePage = c.codePage;
        EXPECT_EQ(URLEncode(c.text), QString::fromLatin1(c.encoded));
    }
}

TEST(TextRoutines, RemoveChar)
{
    struct Case {
        const char* text;
        const char* character;
        const char* result;
    };
    // The match is case-sensitive, so "aAa" without "a" leaves "A". A second argument that is
    // empty or longer than one character removes nothing: "abc" without "ab" stays "abc".
    const Case cases[] = {
        {"a,b,,c", ",", "abc"}, {"abc", "x", "abc"}, {"abc", "ab", "abc"},
        {"abc", "", "abc"},     {"aAa", "a", "A"},   {"", "a", ""},
        {"   ", " ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RemoveChar(QString::fromLatin1(c.text), QString::fromLatin1(c.character)),
                  QString::fromLatin1(c.result));
    }
    // Hebrew points are characters of their own.
    EXPECT_EQ(RemoveChar(QStringLiteral("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD"), QStringLiteral("\u05B8")),
              QStringLiteral("\u05E9\u05C1\u05DC\u05D5\u05B9\u05DD"));
}

}  // namespace
