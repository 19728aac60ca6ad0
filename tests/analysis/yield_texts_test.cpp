// Yield factors as percentage texts.
#include "analysis/yield_texts.h"

#include "foundation/foundation_state.h"

#include <gtest/gtest.h>

namespace {

// Checks FormatYieldPercent on yield factors: the text is the factor less one, in percent, rounded
// to two decimals with trailing zeros dropped, so 1.2 gives 20%.
TEST(YieldTextsTest, HundredthsOfAPercentInTheUsersDecimalForm)
{
    struct Case {
        float factor;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {1.0535f, ".", "5.35%"},
        {1.0535f, ",", "5,35%"},
        {1.0f, ".", "0%"},
        {1.2f, ".", "20%"},
        {0.9f, ".", "-10%"},
        {0.98766f, ".", "-1.23%"},
        {1.123456f, ".", "12.35%"},
        {2.5f, ".", "150%"},
        {1123.45f, ".", "112245%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Foundation().DecimalSeparator = QString::fromLatin1(c.separator);
        EXPECT_EQ(FormatYieldPercent(c.factor), QString::fromLatin1(c.text));
    }
    // The separator is shared state that outlives this test, so the point is put back for whatever
    // runs next.
    Foundation().DecimalSeparator = QStringLiteral(".");
}

}  // namespace
