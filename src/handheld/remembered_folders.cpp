/*
 * Looks up and rewrites numbered pairs of registry values, a folder and its options, for one
 * device at a time. The two name functions build the keys that the other functions go through. The
 * store functions take folder, options and device from the shared handheld state, so those must be
 * set before the call.
 */
#include "handheld/remembered_folders.h"

#include "handheld/handheld_state.h"

#include "foundation/registry.h"

QString SavedDirValueName(quint8 device, int slot)
{
    return QStringLiteral("RegSavedDir%1%2").arg(device).arg(slot);
}

QString SavedOptionsValueName(quint8 device, int slot)
{
    return QStringLiteral("RegSavedOptions%1%2").arg(device).arg(slot);
}

void StoreSyncDirectoryToReg(bool isPalm)
{
    const HandheldStateRecord& s = HandheldState();
    const quint8 device = s.SelectedDevice;
    int firstEmpty = 0;
    for (int slot = 1; slot <= kRememberedSlots; ++slot) {
        const QString folder = GetRegValue(SavedDirValueName(device, slot));
        if (folder == s.SelectedDir) {
            if (GetRegValue(SavedOptionsValueName(device, slot)) != s.SelectedOptionsStr) {
                SetRegValue(SavedOptionsValueName(device, slot), s.SelectedOptionsStr);
            }
            return;
        }
        // Keeps the lowest empty slot; 0 means that all slots are taken.
        if (folder.isEmpty() && firstEmpty == 0) {
            firstEmpty = slot;
        }
    }
    if (isPalm && s.SelectedOptionsStr.isEmpty()) {
        return;
    }
    // With slots 1 and 2 filled, last is 3: slot 2 is copied to 3, then 1 to 2. Going downward
    // copies each entry before it is overwritten; with all four filled, slot 4 is overwritten
    // first.
    const int last = firstEmpty == 0 ? kRememberedSlots : firstEmpty;
    for (int slot = last - 1; slot >= 1; --slot) {
        SetRegValue(SavedDirValueName(device, slot + 1), GetRegValue(SavedDirValueName(device, slot)));
        SetRegValue(SavedOptionsValueName(device, slot + 1), GetRegValue(SavedOptionsValueName(device, slot)));
    }
    SetRegValue(SavedDirValueName(device, 1), s.SelectedDir);
    SetRegValue(SavedOptionsValueName(device, 1), s.SelectedOptionsStr);
}

bool StoreRememberedFolderOptions()
{
    const HandheldStateRecord& s = HandheldState();
    for (int slot = 1; slot <= kRememberedSlots; ++slot) {
        if (GetRegValue(SavedDirValueName(s.SelectedDevice, slot)) != s.SelectedDir) {
            continue;
        }
        if (GetRegValue(SavedOptionsValueName(s.SelectedDevice, slot)) == s.SelectedOptionsStr) {
            return false;
        }
        SetRegValue(SavedOptionsValueName(s.SelectedDevice, slot), s.SelectedOptionsStr);
        return true;
    }
    return false;
}

QString RememberedOptionsOf(quint8 device, const QString& folder)
{
    QString options;
    for (int slot = 1; slot <= kRememberedSlots; ++slot) {
        const QString saved = GetRegValue(SavedDirValueName(device, slot));
        if (!saved.isEmpty() && saved == folder) {
            // No early exit, so a later slot wins when the folder is stored twice.
            options = GetRegValue(SavedOptionsValueName(device, slot));
        }
    }
    return options;
}
