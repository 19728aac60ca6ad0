/*
 * Maps a device number to the folder that stands for it. The short name from DeviceFolderName
 * feeds both the registry value name and the default path, so the two stay in step. Nothing is
 * cached: the registry is read on each call.
 */
#include "handheld/device_folders.h"

#include "handheld/handheld_state.h"

#include "datastore/datastore_state.h"
#include "foundation/registry.h"

namespace {

QString DeviceFolderName(quint8 device)
{
    switch (device) {
    case SyncDevice::P800:
        return QStringLiteral("P800");
    case SyncDevice::PocketPC:
        return QStringLiteral("PocketPC");
    case SyncDevice::Palm:
        return QStringLiteral("Palm");
    case SyncDevice::Nokia:
        return QStringLiteral("Nokia");
    // The Laptop and unknown numbers get an empty name, which both public functions pass on as an
    // empty answer.
    default:
        return QString();
    }
}

}  // namespace

QString DeviceFolderValueName(quint8 device)
{
    const QString name = DeviceFolderName(device);
    return name.isEmpty() ? QString() : QStringLiteral("DeviceFolder") + name;
}

QString DeviceFolder(quint8 device)
{
    const QString valueName = DeviceFolderValueName(device);
    if (valueName.isEmpty()) {
        return QString();
    }
    const QString value = GetRegValue(valueName);
    if (!value.isEmpty()) {
        return value;
    }
    return DataStore().ProgramFolder + QStringLiteral("/Devices/") + DeviceFolderName(device);
}

platform::PalmDesktop& PalmOfDevice()
{
    platform::PalmDesktop& palm = *HandheldState().Palm;
    // The root is set on every call, so a changed registry value takes effect the next time the
    // Palm is asked for.
    palm.SetRoot(DeviceFolder(SyncDevice::Palm));
    return palm;
}
