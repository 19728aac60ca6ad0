// The rows of the Options screen: one table of every setting the screen
// edits (its row, setting, groups, how its value is shown, the section that
// names its choices and its editor), and the providers the screen and the
// detail window read it through.
#pragma once

#include <QString>
#include <QtGlobal>

// How the detail window edits a row.
namespace OptionEditor {
inline constexpr quint8 Choice = 0;  // a list of choices or a picker
inline constexpr quint8 FreeText = 1;
inline constexpr quint8 Number = 2;
inline constexpr quint8 Date = 3;
inline constexpr quint8 TextPreset = 4;
// A secret: the box starts empty and masked, and the stored value is never
// handed out.
inline constexpr quint8 MaskedText = 5;
}  // namespace OptionEditor

inline constexpr int kOptionRowCount = 128;
inline constexpr qint32 kYesNoSection = 188;
inline constexpr qint32 kFreeEntrySection = 499;

// The value text of a row that is not shown.
QString RowNotShownText();
// What row 43 shows while a start-up password is set.
QString PasswordMaskText();

// Row 1 to 128 under the group filter of the screen (ListFilterValues()
// .OptionGroup, 0 all groups): the value text ("\r\n" when the row is not
// shown), the setting it edits, its current value, the section naming its
// choices (0 none) and its editor. A row not shown gives setting 0.
void GetOptionRow(int row, QString& valueText, qint32& setting, qint32& value, qint32& section, quint8& editor);
// Yes (188/1, value 1) or no (188/2, value 2).
QString TwoWayOptionText(bool flag, qint32& value);

// Whether the row belongs to the group (0 all groups).
bool IsOptionRowInGroup(int row, qint32 group);
// The number of rows the group shows; GetOptionsGroupRowCount for the
// screen's group.
int OptionsGroupRowCount(qint32 group);
int GetOptionsGroupRowCount();
