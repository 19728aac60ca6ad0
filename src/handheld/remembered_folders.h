// The folders remembered for each device in the registry store: four slots
// per device, the most recent in slot 1, each with the options string of its
// folder ("RegSavedDir" and "RegSavedOptions" + device digit + slot digit).
#pragma once

#include <QString>
#include <QtGlobal>

inline constexpr int kRememberedSlots = 4;

QString SavedDirValueName(quint8 device, int slot);
QString SavedOptionsValueName(quint8 device, int slot);

// Remembers the sync window's folder (SelectedDir) with its options
// (SelectedOptionsStr) for the chosen device: a known folder (compared
// exactly) only gets its options rewritten when they differ; a new one goes
// to slot 1, the entries before the first empty slot (or all four, the
// oldest dropped) moving one slot down. A Palm user with empty options is
// not added.
void StoreSyncDirectoryToReg(bool isPalm);

// The options dialog's keeping of new options for a folder that is already
// remembered: writes only that slot's options and only when they changed.
// True when something was written.
bool StoreRememberedFolderOptions();

// The options of the last slot of the device whose folder equals the folder
// exactly; empty when none does.
QString RememberedOptionsOf(quint8 device, const QString& folder);
