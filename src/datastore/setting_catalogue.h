// The setting catalogue: every DefID, the program variable it is applied to,
// how its stored value is converted, and which store keeps it. ApplyDefault
// reads this table; nothing else maps DefIDs to variables.
#pragma once

#include "datastore/settings_state.h"

#include <QString>

#include <cstdint>
#include <span>
#include <variant>

// How ApplyDefault takes a setting's value.
enum class SettingKind {
    Long,         // DefLNG copied
    Integer,      // DefLNG as a signed 16-bit value
    Byte,         // DefLNG as an unsigned 8-bit value
    Boolean,      // True exactly when DefLNG is 1
    Date,         // DefLNG as a whole-day date serial
    Text,         // DefSTR copied
    DoubleText,   // DefSTR through SafeCDbl
    SingleText,   // DefSTR through SafeCSng
    Registry,     // the record is ignored; the named registry value through CLngOrZero
    LongAndText,  // DefLNG into the first variable, DefSTR into the second (font code and coverage)
    ListSeparator,  // registry "RegSep" & DefID into ListSeparatorX(list, column)
};

// Where a setting is kept.
enum class SettingStore {
    Def,       // the settings table of the data folder
    DataDef,   // the data set's settings table
    Registry,  // a value of the registry store
};

// A program variable, reached through the state struct.
using SettingTarget =
    std::variant<std::monostate, qint32& (*)(SettingsState&), qint16& (*)(SettingsState&),
                 quint8& (*)(SettingsState&), bool& (*)(SettingsState&), double& (*)(SettingsState&),
                 float& (*)(SettingsState&), QString& (*)(SettingsState&)>;

struct SettingEntry {
    qint32 firstDefId;
    qint32 lastDefId;  // the same as firstDefId unless the entry covers a range
    SettingKind kind;
    SettingStore store;
    const char* variable;  // the variable's name, for tests and diagnostics
    SettingTarget target;
    SettingTarget secondTarget;  // LongAndText: the text; DefID 221: its second flag
    const char* registryValue = nullptr;  // Registry kind and the print settings
    // False for settings that ApplyDefault leaves alone: the templates and
    // personal-field definitions (read by their users) and the print settings
    // (kept in the registry by the settings store).
    bool applied = true;
    // Values outside [acceptMin, acceptMax] leave the variable as it was.
    qint32 acceptMin = INT32_MIN;
    qint32 acceptMax = INT32_MAX;
};

// The variable a target reaches, or nullptr when the target holds no variable
// of that type.
template <typename T>
T* SettingVariable(const SettingTarget& target)
{
    const auto* accessor = std::get_if<T& (*)(SettingsState&)>(&target);
    return accessor ? &(*accessor)(Settings()) : nullptr;
}

// The whole catalogue, sorted by DefID, ranges not overlapping.
std::span<const SettingEntry> SettingCatalogue();
// The entry that covers the DefID, or nullptr when the DefID is not catalogued.
const SettingEntry* FindSetting(qint32 defId);
// Where a DefID is kept; DefIDs outside the catalogue are kept in Def.
SettingStore SettingStoreOf(qint32 defId);

// Applies one setting record to its program variable. DefIDs outside the
// catalogue, and the ones that are not applied, change nothing.
void ApplyDefault(qint32 defId, qint32 value, const QString& text);

// True exactly when the value is 1.
bool LngToBool(qint32 value);

// The registry value that holds a list column separator position.
QString SeparatorRegValueName(qint32 defId);
