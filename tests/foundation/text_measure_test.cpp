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
