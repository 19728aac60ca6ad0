/*
 * Holds the table that ties each row of the Options screen to a setting, its groups, the way its
 * value is shown and its editor, and turns a row number into what the screen displays.
 * GetOptionRow first asks IsOptionRowInGroup whether the row passes the screen's group filter,
 * then reads the setting through SettingNumber or SettingText and formats it as the entry's Shown
 * kind demands. The row counts use the same group test, so count and visible rows agree. Nothing
 * is cached: each call reads the current settings, fonts and filter again, and no setting is
 * changed here.
 */
#include "shell/option_rows.h"

#include "shell/shell_seams.h"

#include "datastore/setting_catalogue.h"
#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lookups/screen_records.h"
#include "platform/runtime/font_manager.h"

#include <cmath>

namespace {

// How a row's value becomes its text.
enum class Shown : quint8 {
    YesNo,         // TwoWayOptionText of the flag
    Choice,        // text section/value
    // The stored value as a whole number, with no unit after it.
    Number,
    Percent,       // the number and "%"
    Text,          // the setting's text as it is
    Date,
    ItemName,      // a built-in or user item of the section
    CountryOrNone, // a country, or the none text for 0
    FontName,      // the face of the setting's font
    // The live font's size in whole points, or the stored number when no size can be had from the
    // font.
    FontSize,
    AlwaysNo,      // the no text whatever is stored
    StartScreen,   // a menu caption, reversed for right-to-left
    FixedChoice,   // always text section/1
    // A fixed mask when a password is set, empty text when none is.
    Password,
};

// One bit per group, so a row can belong to several: G(2) | G(5) is 4 + 32 = 36. The result has 16
// bits, so a group number must stay within 0 to 15.
constexpr quint16 G(int group)
{
    return quint16(1u << group);
}

// One line of the table. The setting number is separate from the row number and does not follow
// its order: row 3 edits setting 9, while row 1 edits setting 10.
struct OptionRowEntry {
    quint8 row;
    qint16 setting;
    quint16 groups;
    Shown shown;
    // The text or item section handed to the caller with the value. Some kinds take their text
    // from elsewhere and ignore it, such as AlwaysNo and CountryOrNone.
    qint16 section;
    quint8 editor;
};

using E = quint8;
constexpr E kChoice = OptionEditor::Choice;
constexpr E kFree = OptionEditor::FreeText;
constexpr E kNumber = OptionEditor::Number;
constexpr E kDate = OptionEditor::Date;

// Every row of the screen; rows missing here are never shown.
constexpr OptionRowEntry kOptionRows[] = {
    {1, 10, G(4), Shown::YesNo, kYesNoSection, kChoice},
    {2, 11, G(4), Shown::YesNo, kYesNoSection, kChoice},
    {3, 9, G(4), Shown::YesNo, kYesNoSection, kChoice},
    {4, 12, G(3), Shown::Choice, 512, kChoice},
    {5, 13, G(3), Shown::Choice, 513, kChoice},
    {6, 14, G(3), Shown::Number, 0, kNumber},
    {7, 15, G(3), Shown::FixedChoice, 515, kChoice},
    {8, 16, G(1), Shown::ItemName, 58, kChoice},
    {9, 17, G(1), Shown::Text, kFreeEntrySection, kChoice},
    {10, 22, G(1), Shown::Choice, 522, kChoice},
    {11, 33, G(1), Shown::Choice, 533, kChoice},
    {12, 18, G(1), Shown::Choice, 518, kChoice},
    {13, 19, G(1), Shown::CountryOrNone, 49, kChoice},
    {14, 25, G(2), Shown::YesNo, kYesNoSection, kChoice},
    {15, 24, G(2), Shown::YesNo, kYesNoSection, kChoice},
    {16, 23, G(2), Shown::Choice, 187, kChoice},
    {17, 42, G(2), Shown::Choice, 187, kChoice},
    {18, 43, G(2), Shown::YesNo, kYesNoSection, kChoice},
    {19, 44, G(2), Shown::Choice, 187, kChoice},
    {20, 45, G(2), Shown::YesNo, kYesNoSection, kChoice},
    {21, 46, G(2), Shown::Choice, 187, kChoice},
    {22, 34, G(2), Shown::Choice, 187, kChoice},
    {23, 35, G(2), Shown::Choice, 187, kChoice},
    {24, 36, G(2), Shown::Choice, 187, kChoice},
    {25, 47, G(2), Shown::YesNo, kYesNoSection, kChoice},
    {26, 26, G(1), Shown::Text, 0, OptionEditor::TextPreset},
    {27, 27, G(9), Shown::Choice, 527, kChoice},
    {28, 37, G(5), Shown::Choice, 537, kChoice},
    {29, 38, G(5), Shown::YesNo, kYesNoSection, kChoice},
    {30, 48, G(2) | G(5), Shown::Choice, 187, kChoice},
    {31, 49, G(2) | G(5), Shown::Choice, 187, kChoice},
    {32, 39, G(6), Shown::YesNo, kYesNoSection, kChoice},
    {33, 40, G(4), Shown::Choice, 540, kChoice},
    {34, 41, G(3), Shown::Choice, 541, kChoice},
    {36, 50, G(1), Shown::ItemName, 49, kChoice},
    {37, 59, G(1), Shown::ItemName, 48, kChoice},
    {38, 56, G(1), Shown::YesNo, kYesNoSection, kChoice},
    {39, 57, G(1), Shown::YesNo, kYesNoSection, kChoice},
    {40, 58, G(1), Shown::YesNo, kYesNoSection, kChoice},
    {41, 60, G(8), Shown::Text, 0, kFree},
    {42, 61, G(3), Shown::Choice, 184, kChoice},
    {43, 62, G(6), Shown::Password, 0, OptionEditor::MaskedText},
    {44, 63, G(2), Shown::Choice, 183, kChoice},
    {45, 64, G(2), Shown::Number, 0, kNumber},
    {46, 65, G(2), Shown::Text, 0, kChoice},
    {47, 66, G(2), Shown::Choice, 187, kChoice},
    {48, 67, G(1), Shown::Choice, 567, kChoice},
    {49, 68, G(3), Shown::YesNo, kYesNoSection, kChoice},
    {50, 69, G(2), Shown::Choice, 187, kChoice},
    {51, 70, G(2), Shown::Choice, 182, kChoice},
    {52, 71, G(2), Shown::Choice, 187, kChoice},
    {53, 72, G(2) | G(5), Shown::Choice, 183, kChoice},
    {54, 73, G(2) | G(5), Shown::Text, 0, kChoice},
    {58, 77, G(3), Shown::Choice, 184, kChoice},
    {59, 79, G(1), Shown::Choice, 567, kChoice},
    {60, 80, G(3), Shown::AlwaysNo, kYesNoSection, kChoice},
    {61, 81, G(2), Shown::Choice, 187, kChoice},
    {62, 82, G(2), Shown::Choice, 187, kChoice},
    {63, 86, G(7), Shown::Choice, 540, kChoice},
    {64, 84, G(7), Shown::Choice, 522, kChoice},
    {65, 85, G(7), Shown::Text, 0, kFree},
    {66, 87, G(7), Shown::YesNo, kYesNoSection, kChoice},
    {67, 88, G(7), Shown::YesNo, kYesNoSection, kChoice},
    {68, 89, G(7), Shown::YesNo, kYesNoSection, kChoice},
    {69, 91, G(8), Shown::Choice, 162, kChoice},
    {70, 93, G(3), Shown::YesNo, kYesNoSection, kChoice},
    {71, 94, G(5), Shown::YesNo, kYesNoSection, kChoice},
    {72, 95, G(4), Shown::YesNo, kYesNoSection, kChoice},
    {73, 96, G(3), Shown::AlwaysNo, kFreeEntrySection, kChoice},
    {74, 97, G(3), Shown::Choice, 597, kChoice},
    {75, 100, G(5), Shown::YesNo, kYesNoSection, kChoice},
    {76, 101, G(2), Shown::FontName, 0, kChoice},
    {77, 102, G(2), Shown::FontSize, 0, kChoice},
    {78, 104, G(2), Shown::FontName, 0, kChoice},
    {79, 105, G(2), Shown::FontSize, 0, kChoice},
    {80, 107, G(2), Shown::FontName, 0, kChoice},
    {81, 108, G(2), Shown::FontSize, 0, kChoice},
    {82, 111, G(2), Shown::FontName, 0, kChoice},
    {83, 112, G(2), Shown::FontSize, 0, kChoice},
    {84, 110, G(1), Shown::Choice, 567, kChoice},
    {85, 114, G(3), Shown::Choice, 614, kChoice},
    {86, 115, G(2), Shown::Choice, 187, kChoice},
    {87, 116, G(3), Shown::Choice, 614, kChoice},
    {88, 117, G(3), Shown::Choice, 617, kChoice},
    {89, 118, G(3), Shown::AlwaysNo, kYesNoSection, kChoice},
    {90, 119, G(3), Shown::StartScreen, 0, kChoice},
    {91, 120, G(3), Shown::Text, 0, kFree},
    {92, 122, G(3), Shown::Text, 0, kFree},
    {93, 121, G(3), Shown::Percent, 0, kNumber},
    {94, 125, G(3), Shown::Choice, kYesNoSection, kChoice},
    {95, 126, G(2), Shown::Choice, 626, kChoice},
    {96, 127, G(1), Shown::Choice, 177, kChoice},
    {97, 128, G(3), Shown::YesNo, kYesNoSection, kChoice},
    {98, 129, G(8), Shown::Text, 0, kFree},
    {99, 130, G(8), Shown::Text, 0, kFree},
    {100, 131, G(8), Shown::Date, 0, kDate},
    {101, 132, G(8), Shown::Date, 0, kDate},
    {102, 200, G(7), Shown::Text, 0, kFree},
    {104, 500, G(10), Shown::YesNo, kYesNoSection, kChoice},
    {105, 501, G(10), Shown::YesNo, kYesNoSection, kChoice},
    {106, 502, G(10), Shown::YesNo, kYesNoSection, kChoice},
    {107, 503, G(10), Shown::Choice, 159, kChoice},
    {108, 504, G(10), Shown::Choice, 159, kChoice},
    {109, 505, G(10), Shown::YesNo, kYesNoSection, kChoice},
    {110, 506, G(10), Shown::Choice, 159, kChoice},
    {111, 507, G(10), Shown::Choice, 164, kChoice},
    {112, 508, G(10), Shown::Text, 0, kFree},
    {113, 509, G(10), Shown::Choice, 164, kChoice},
    {114, 510, G(10), Shown::Text, 0, kFree},
    {115, 511, G(10), Shown::Choice, 164, kChoice},
    {116, 512, G(10), Shown::Text, 0, kFree},
    {117, 513, G(10), Shown::Choice, 158, kChoice},
    {123, 220, G(6), Shown::YesNo, kYesNoSection, kChoice},
    {126, 225, G(5), Shown::Number, 0, kNumber},
    {127, 226, G(5), Shown::Choice, 726, kChoice},
    {128, 227, G(5), Shown::Number, 0, kNumber},
};

// Looks the row up by its number rather than its place in the table, since the numbers have gaps
// (35, 55 to 57 and 103, for example). Gives nullptr for a number that has no entry.
const OptionRowEntry* FindRow(int row)
{
    for (const OptionRowEntry& entry : kOptionRows) {
        if (entry.row == row) {
            return &entry;
        }
    }
    return nullptr;
}

// The setting's variable as a number: flags 1 or 0, dates as whole days.
qint32 SettingNumber(qint32 defId)
{
    // Tries each numeric type in turn until one matches the variable behind the setting. An
    // unknown setting, or one held as text, ends as 0, which callers cannot tell from a stored 0.
    const SettingEntry* entry = FindSetting(defId);
    if (entry == nullptr) {
        return 0;
    }
    if (const qint32* v = SettingVariable<qint32>(entry->target)) {
        return *v;
    }
    if (const qint16* v = SettingVariable<qint16>(entry->target)) {
        return *v;
    }
    if (const quint8* v = SettingVariable<quint8>(entry->target)) {
        return *v;
    }
    if (const bool* v = SettingVariable<bool>(entry->target)) {
        return *v ? 1 : 0;
    }
    if (const double* v = SettingVariable<double>(entry->target)) {
        // Rounds down, so a date with a time part keeps its own day: 45000.75 gives 45000.
        // Rounding to nearest would move afternoons to the next day.
        return qint32(std::floor(*v));
    }
    if (const float* v = SettingVariable<float>(entry->target)) {
        // Unlike the doubles above, a float goes to the nearest whole number: 9.6 gives 10.
        return qint32(std::lround(*v));
    }
    return 0;
}

// Empty text stands for an unknown setting and for one that is not held as text, as well as for a
// text that is really empty.
QString SettingText(qint32 defId)
{
    const SettingEntry* entry = FindSetting(defId);
    const QString* text = entry != nullptr ? SettingVariable<QString>(entry->target) : nullptr;
    return text != nullptr ? *text : QString();
}

// The font handle a font row shows.
qint32 RowFont(qint32 setting)
{
    // The name row and the size row of one font are two settings sharing a handle, hence the
    // paired cases. Settings 111 and 112 reach the default, and so would a new font setting
    // without a case of its own.
    const FontsState& f = Fonts();
    switch (setting) {
    case 101:
    case 102:
        return f.CurrentFont;
    case 104:
    case 105:
        return f.SecondFont;
    case 107:
    case 108:
        return f.ListFont;
    default:
        return f.ScriptFont;
    }
}

}  // namespace

// Differs from an empty string on purpose of meaning: a row that is shown can have empty text,
// such as a date of 0, so callers need another value to recognise a hidden row.
QString RowNotShownText()
{
    return QStringLiteral("\r\n");
}

QString PasswordMaskText()
{
    return QStringLiteral("********");
}

// The number is both the value handed back and the text number within the section. It is not the
// stored flag: false comes back as 2, not 0.
QString TwoWayOptionText(bool flag, qint32& value)
{
    value = flag ? 1 : 2;
    return GetResourceText(kYesNoSection, value);
}

bool IsOptionRowInGroup(int row, qint32 group)
{
    const OptionRowEntry* entry = FindRow(row);
    // The range check must come before G, because shifting by a negative or too large count is
    // undefined. A row without an entry is refused here too, even for group 0.
    if (entry == nullptr || group < 0 || group > 10) {
        return false;
    }
    // Row 30 has mask 36: for group 5 the test is 36 & 32, so it belongs, and for group 3 it is 36
    // & 8 = 0, so it does not.
    return group == 0 || (entry->groups & G(group)) != 0;
}

// A row in two groups counts in both, so the counts of the single groups add up to more than the
// count for group 0. A group outside 0 to 10 gives 0.
int OptionsGroupRowCount(qint32 group)
{
    int count = 0;
    for (const OptionRowEntry& entry : kOptionRows) {
        count += IsOptionRowInGroup(entry.row, group) ? 1 : 0;
    }
    return count;
}

int GetOptionsGroupRowCount()
{
    return OptionsGroupRowCount(ListFilterValues().OptionGroup);
}

void GetOptionRow(int row, QString& valueText, qint32& setting, qint32& value, qint32& section, quint8& editor)
{
    // Every output gets its hidden-row value first, so the early return leaves nothing stale.
    // Kinds that set no value below, such as Text, FontName and Password, also rely on the 0 set
    // here.
    valueText = RowNotShownText();
    setting = 0;
    value = 0;
    section = 0;
    editor = OptionEditor::Choice;
    if (!IsOptionRowInGroup(row, ListFilterValues().OptionGroup)) {
        return;
    }
    // FindRow cannot give nullptr at this point, as the group test above has already found the
    // row.
    const OptionRowEntry& entry = *FindRow(row);
    setting = entry.setting;
    section = entry.section;
    editor = entry.editor;
    switch (entry.shown) {
    case Shown::YesNo:
        // Any number other than 0 counts as yes, and value receives 1 or 2 instead of the stored
        // number. A stored 0 gives value 2 and text 188/2.
        valueText = TwoWayOptionText(SettingNumber(setting) != 0, value);
        break;
    case Shown::Choice:
        // The stored number is itself the text number. Row 94 also uses the yes/no section this
        // way, so its number is passed on unchanged, without the flag conversion of YesNo.
        value = SettingNumber(setting);
        valueText = GetResourceText(section, value);
        break;
    case Shown::Number:
        value = SettingNumber(setting);
        valueText = QString::number(value);
        break;
    case Shown::Percent:
        value = SettingNumber(setting);
        valueText = QString::number(value) + QLatin1Char('%');
        break;
    case Shown::Text:
        valueText = SettingText(setting);
        break;
    case Shown::Date:
        value = SettingNumber(setting);
        // Day 0 means that no date is set and shows as empty text.
        valueText = value != 0 ? FormatDate(value) : QString();
        break;
    case Shown::ItemName:
        value = SettingNumber(setting);
        valueText = GetItemName(value, section);
        break;
    case Shown::CountryOrNone:
        value = SettingNumber(setting);
        valueText = value != 0 ? GetCountryName(value) : GetResourceText(61, 7);
        break;
    case Shown::FontName: {
        const qint32 font = RowFont(setting);
        // With no font handle the face name stored in the setting is shown instead.
        valueText = font != 0 ? platform::FontManagerService().GetFontName(font) : SettingText(setting);
        break;
    }
    case Shown::FontSize: {
        const qint32 font = RowFont(setting);
        double points = 0;
        if (font != 0 && platform::FontManagerService().GetFontSize(font, points)) {
            // Sizes are shown in whole points, halves rounded up: 10.5 gives 11. The stored number
            // serves when there is no handle or the font manager reports no size.
            value = qint32(std::lround(points));
        } else {
            value = SettingNumber(setting);
        }
        valueText = QString::number(value);
        break;
    }
    case Shown::AlwaysNo:
        // Row 60 returns -2 where the other rows of this kind return 2, though the text is the
        // same. The caller can therefore tell that row by its value, so keep the two apart.
        value = row == 60 ? -2 : 2;
        valueText = GetResourceText(kYesNoSection, 2);
        break;
    case Shown::StartScreen:
        value = SettingNumber(setting);
        // The menu captions are in section 0, which is also the section returned for this row.
        valueText = ReverseIfRTL(GetResourceText(0, value));
        break;
    case Shown::FixedChoice:
        // The stored setting is not read: value and text are 1 whatever it holds.
        value = 1;
        valueText = GetResourceText(section, 1);
        break;
    case Shown::Password:
        // Neither the stored hash nor its length leaves the settings: a set
        // password shows as the same mask whatever it is.
        valueText = Settings().StartupPassword.isEmpty() ? QString() : PasswordMaskText();
        break;
    }
}
