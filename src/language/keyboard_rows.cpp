/*
 * Builds the soft keyboard's native rows from the open language table and reads the cached texts
 * again after a re-encoding. Rows are replaced, not merged: with no table open each lookup gives
 * an empty text, and so an empty row.
 */
#include "language/keyboard_rows.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "foundation/code_pages.h"
#include "foundation/foundation_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"

namespace {

QString WithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

}  // namespace

QString ShiftKeyboardRow(const QString& row)
{
    const int codePage = Foundation().InterfaceCodePage;
    QList<int> codes = AnsiCodes(row, codePage);
    for (int& c : codes) {
        if (c > 32) {
            // In code page 1251 the small Cyrillic а is 224 and becomes 192, its capital; a blank,
            // 32, stays as it is.
            c -= 32;
        }
    }
    return FromAnsiCodes(codes, codePage);
}

void SetKeyboardRowsForLanguage()
{
    LanguageState& l = Language();
    auto& rows = l.SoftKeyboardLayout;
    for (int i = 1; i <= 3; ++i) {
        rows[std::size_t(i)] = GetResourceText(50, 9 + i);
    }
    const QString& language = Settings().LanguageName;
    if (language == QLatin1String("Persian") || language == QLatin1String("Arabic")) {
        for (int i = 1; i <= 3; ++i) {
            rows[std::size_t(i)] = WithoutBlanks(rows[std::size_t(i)]);
        }
        l.SoftKeyboardExtraKeys = {GetResourceText(50, 13), WithoutBlanks(GetResourceText(50, 14)),
                                   GetResourceText(50, 15)};
    } else if (language == QLatin1String("Russian")) {
        l.SoftKeyboardExtraKeys[1] = FindResourceText(50014);
        rows[10] = ShiftKeyboardRow(rows[1]);
        // Subtracting 32 suits letters only: a semicolon, 59, would become the control code 27.
        // Only nine shifted characters are kept, and the punctuation is added as fixed text.
        rows[11] = ShiftKeyboardRow(rows[2]).left(9) + QStringLiteral(":\"");
        rows[12] = ShiftKeyboardRow(rows[3]).left(7) + QStringLiteral("<>?");
    }
}

void RefreshAfterEncodingChange()
{
    DataStoreSeams& seams = DataStoreServices();
    seams.ShowStatusLabel(QString());
    seams.ShowWaitLabel(QString());
    // This and the keyboard rows read the open table, so it must already hold the converted texts.
    LoadCommonTexts();
    SetKeyboardRowsForLanguage();
    RefillCategoryAndAccountPickers();
    Language().RscEncodingTypes[1] = RscTextType();
    Language().RscEncodingTypes[0] = RscHebrewType();
    seams.HideWaitLabel();
}
