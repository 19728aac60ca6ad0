// The computer's own settings: string values under the program's one key,
// kept in the settings file ($XDG_CONFIG_HOME/Orvantec/Coinharbor.conf).
#pragma once

#include <QString>

// Empty when the value (or the whole store) is missing.
QString GetRegValue(const QString& valueName);
void SetRegValue(const QString& valueName, const QString& value);
void DeleteRegValue(const QString& valueName);
// 2 when "WindowsState" is exactly "2", else 0.
int GetWindowsState();
// Components need no registration on Linux: succeeds and loads nothing.
bool RegisterServer(const QString& componentFile, bool doRegister);

// Where the values live; tests point it at a file of their own. An empty path
// restores the per-user settings file.
void SetRegistryFile(const QString& path);
QString RegistryFile();
