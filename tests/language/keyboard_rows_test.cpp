// The soft keyboard's rows that follow the language.
#include "language/keyboard_rows.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"
#include "language/language_state.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"
#include "language_table_support.h"
#include "testenv.h"

using namespace table_test;

namespace {

using KeyboardRowsTest = DataFolderTest;

// Letters and digits are expected with 0x20 taken off their code, so 'q' (0x71) gives 'Q' (0x51)
// and '1' (0x31) gives the control character 0x11. The space, itself 0x20, has to come through
// unchanged. The Cyrillic letters here drop by the same 0x20, as U+0439 does to U+0419.
TEST_F(KeyboardRowsTest, CapitalRowsInTheInterfacesCodePage)
{
    struct Case {
        int codePage;
        QString row;
        QString capitals;
    };
    const Case cases[] = {
        {1252, QStringLiteral("qwerty 12"), QStringLiteral("QWERTY \u0011\u0012")},
        {1251, QStringLiteral("\u0439\u0446\u0443\u043a\u0435\u043d"), QStringLiteral("\u0419\u0426\u0423\u041a\u0415\u041d")},
        {1251, QStringLiteral("\u0444 \u044f"), QStringLiteral("\u0424 \u042f")},
    };
    for (const Case& c : cases) {
        // ShiftKeyboardRow is given only the row, so the code page must be in the shared state
        // before the call.
        Foundation().InterfaceCodePage = c.codePage;
        EXPECT_EQ(ShiftKeyboardRow(c.row), c.capitals) << c.row.toStdString();
    }
}

// Text 50/10 lands in row 1, 50/12 in row 3, and 50/14 and 50/15 in extra keys 1 and 2, without
// the spaces between the letters. Rows 10 to 12 hold the shifted forms of texts 50/10 to 50/12.
TEST_F(KeyboardRowsTest, RowsByLanguage)
{
    OpenLanguageTable(QStringLiteral("Arabic"), {{50010, QStringLiteral("\u0636 \u0635 \u062b")},
                                                 {50011, QStringLiteral("\u0634\u0633")},
                                                 {50012, QStringLiteral("\u0626 \u0621")},
                                                 {50013, QStringLiteral("\u0630")},
                                                 {50014, QStringLiteral("\u0627 \u0628 \u062a")},
                                                 {50015, QStringLiteral("\u0637")}});
    SetKeyboardRowsForLanguage();
    // A reference, not a copy, so the checks for the second language see the rows as the later
    // call left them.
    const auto& rows = Language().SoftKeyboardLayout;
    EXPECT_EQ(rows[1], QStringLiteral("\u0636\u0635\u062b"));
    EXPECT_EQ(rows[3], QStringLiteral("\u0626\u0621"));
    EXPECT_EQ(Language().SoftKeyboardExtraKeys[1], QStringLiteral("\u0627\u0628\u062a"));
    EXPECT_EQ(Language().SoftKeyboardExtraKeys[2], QStringLiteral("\u0637"));

    db::CloseDatabase(Language().LanguageTableHandle);
    Language().LanguageTableHandle = 0;
    OpenLanguageTable(QStringLiteral("Russian"), {{50010, QStringLiteral("\u0439\u0446\u0443\u043a\u0435\u043d\u0433\u0448\u0449\u0437\u0445")},
                                                  {50011, QStringLiteral("\u0444\u044b\u0432\u0430\u043f\u0440\u043e\u043b\u0434\u0436\u044d")},
                                                  {50012, QStringLiteral("\u044f\u0447\u0441\u043c\u0438\u0442\u044c\u0431\u044e.")}});
    Foundation().InterfaceCodePage = 1251;
    SetKeyboardRowsForLanguage();
    EXPECT_EQ(rows[10], QStringLiteral("\u0419\u0426\u0423\u041a\u0415\u041d\u0413\u0428\u0429\u0417\u0425"));
    // The last two letters give a colon and a double quote instead of Cyrillic capitals, as those
    // keys do with Shift on a US keyboard. Row 12 ends in <>? in the same way.
    EXPECT_EQ(rows[11], QStringLiteral("\u0424\u042b\u0412\u0410\u041f\u0420\u041e\u041b\u0414:\""));
    EXPECT_EQ(rows[12], QStringLiteral("\u042f\u0427\u0421\u041c\u0418\u0422\u042c<>?"));
    // The Arabic table filled this entry, so a missing text has to clear it rather than leave the
    // old keys.
    EXPECT_EQ(Language().SoftKeyboardExtraKeys[1], QString());  // no text 50/14
}

TEST_F(KeyboardRowsTest, TheRefreshReadsWhatTheConversionChanged)
{
    OpenLanguageTable(QStringLiteral("Hebrew"), {{1000, UnicodeToHebrew(QStringLiteral("\u05d0\u05dd"))},
                                                 {50010, QStringLiteral("abc")},
                                                 {200025, QStringLiteral("x")}});
    Language().RscEncodingTypes = {0, 0};
    // An item left from before, so that the count of 0 below shows the refresh emptied the picker.
    TextDirectionServices().AccountPicker().addItem(QStringLiteral("stale"), 1);
    RefreshAfterEncodingChange();
    EXPECT_EQ(Language().RscEncodingTypes[0], TextEncodingType::CodePage);
    EXPECT_EQ(Language().UITexts[25], QStringLiteral("x"));
    EXPECT_EQ(Language().SoftKeyboardLayout[1], QStringLiteral("abc"));
    EXPECT_EQ(TextDirectionServices().AccountPicker().count(), 0);
    EXPECT_FALSE(PlaceholderWaitLabelShown());
}

}  // namespace
