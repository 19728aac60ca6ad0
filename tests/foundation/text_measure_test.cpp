// Measuring and fitting texts in the main window's font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testenv.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"

namespace {

class TextMeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFoundationUiState();
        FoundationUiState& ui = FoundationUi();
        ui.MainWindowFont = QFont(PinnedFontFamily());
        ui.MainWindowFont.setPointSizeF(11.25);  // the canvases' surface font size
    }
};

TEST_F(TextMeasureTest, EveryMeasureIsTakenInTheMainWindowFont)
{
    const QString text = QStringLiteral("Balance at a date");
    const int width = GetTextWidth(text);
    EXPECT_GT(width, 0);
    EXPECT_EQ(GetTextWidth(QString()), 0);
    EXPECT_EQ(GetFontTextWidth(12345, text), width);
    EXPECT_EQ(GetCurrentFontTextWidth(text), width);

    const int height = GetCurrentFontTextHeight(QStringLiteral("x"));
    EXPECT_GT(height, 0);
    EXPECT_EQ(GetFontTextHeight(7, QStringLiteral("x")), height);
    EXPECT_EQ(GetFontTextHeight(7, QStringLiteral("one\r\ntwo")), 2 * height);

    // Whatever the main window's font is at the moment.
    FoundationUi().MainWindowFont.setBold(true);
    EXPECT_GT(GetTextWidth(text), width);
    EXPECT_EQ(GetFontTextWidth(0, text), GetTextWidth(text));
}

TEST_F(TextMeasureTest, TruncateToWidthDropsTrailingCharacters)
{
    struct Case {
        QString text;
        int width;
        QString expected;
    };
    const QString hello = QStringLiteral("Hello");
    const std::vector<Case> cases = {
        {QStringLiteral("Hello world"), -1, QString()},
        {QStringLiteral("Hello world"), 0, QString()},
        {QStringLiteral("Hello world"), GetTextWidth(hello), hello},
        {QStringLiteral("Hello world"), GetTextWidth(QStringLiteral("Hello world")), QStringLiteral("Hello world")},
        {QString(), 10, QString()},
        {QString(), -1, QString()},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        TruncateToWidth(text, c.width);
        EXPECT_EQ(text, c.expected) << c.text.toStdString() << " to " << c.width;
    }

    // In general: the longest prefix that fits, no mark added.
    QString text = QStringLiteral("Monthly payments of the credit card");
    TruncateToWidth(text, 100);
    EXPECT_LE(GetTextWidth(text), 100);
    EXPECT_TRUE(QStringLiteral("Monthly payments of the credit card").startsWith(text));
    EXPECT_GT(GetTextWidth(QStringLiteral("Monthly payments of the credit card").left(text.size() + 1)), 100);
}

// A list cell of a 10,000-character description was cut one character at a
// time, each time measuring all that was left: seconds for one row. The cut
// gives what that loop gave, and measures no more for a longer text.
TEST(FittingLength, GivesTheLongestFittingBeginningMeasuringOnlyWhatCanFit)
{
    // Widths of our own: "i" 2 pixels, "W" 9, a blank 3, anything else 6.
    qint64 measured = 0;
    const auto measure = [&measured](const QString& text) {
        measured += text.size();
        int width = 0;
        for (const QChar c : text) {
            width += c == QLatin1Char('i') ? 2 : c == QLatin1Char('W') ? 9 : c == QLatin1Char(' ') ? 3 : 6;
        }
        return width;
    };
    // The loop the lists used: drop the last character until it fits (slow
    // on long texts, so the cases compared stay short).
    const auto chopped = [&measure](QString text, int width, const QString& suffix) {
        while (!text.isEmpty() && measure(text + suffix) > width) {
            text.chop(1);
        }
        return text.size();
    };
    const QString words = QStringLiteral("Wide iiii Wages in Wien ");
    QString longText;
    while (longText.size() < 10000) {
        longText += words;
    }
    struct Case {
        QString text;
        int width;
        QString suffix;
    };
    const std::vector<Case> cases = {
        {words, 0, {}},         {words, -4, {}},          {words, 5, {}},         {words, 9, {}},
        {words, 10, {}},        {words, 64, {}},          {words, 1000, {}},      {QString(), 10, {}},
        {words, 64, QStringLiteral("..")}, {words, 11, QStringLiteral("..")}, {longText.left(1500), 300, {}},
        {longText.left(1500), 301, QStringLiteral("..")}, {QStringLiteral("iiiiiiiiii"), 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.size() << " to " << c.width << " " << c.suffix.toStdString());
        const qsizetype expected = chopped(c.text, c.width, c.suffix);
        EXPECT_EQ(FittingLength(c.text, c.width, measure, c.suffix), expected);
    }
    // The work is that of the part that can fit, whatever follows it.
    measured = 0;
    FittingLength(longText, 300, measure);
    const qint64 tenThousand = measured;
    measured = 0;
    FittingLength(longText.repeated(10), 300, measure);
    EXPECT_EQ(measured, tenThousand);
    EXPECT_LT(tenThousand, 301 * 12);
}

TEST(ReverseRTLText, RunsComeOutInVisualOrder)
{
    struct Case {
        QString text;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("abc 123"), QStringLiteral("abc 123")},
        {QString(), QString()},
        {QStringLiteral("אבג"), QStringLiteral("גבא")},
        {QStringLiteral("א(ב"), QStringLiteral("ב)א")},
        {QStringLiteral("שלום abc"), QStringLiteral("abc םולש")},
        {QStringLiteral("ab cd"), QStringLiteral("ab cd")},
        {QStringLiteral("ab  cd"), QStringLiteral("cd  ab")},
        {QStringLiteral("ab."), QStringLiteral("ab.")},
        {QStringLiteral("12/05/2006"), QStringLiteral("12/05/2006")},
        {QStringLiteral("user@mail.com"), QStringLiteral("user@mail.com")},
        {QStringLiteral("abc (x)"), QStringLiteral("(x) abc")},
        {QStringLiteral("סך 150.5 ש\"ח"), QStringLiteral("ח\"ש 150.5 ךס")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReverseRTLText(c.text), c.expected) << c.text.toStdString();
    }
}

}  // namespace
