// Devices stand as folders: a device path, written with "\" as the device
// writes it, names a file below the folder that stands for the device.
#pragma once

#include <QString>

#include <optional>

namespace platform {

// How a drive part ("C:") of a device path is taken.
enum class DriveRule {
    Refused,       // a drive part is an error of the device
    AsTopFolder,   // the drive is the top folder below the root ("C:" -> "C")
};

// The local path of a device path below root, or nothing when the path would
// leave the root: a ".." part, a path the desktop writes ("/..." or
// "\\server\..."), a drive part refused by the rule, or a control character.
// "\" and "/" both separate parts; a leading "\" is the device's own root.
std::optional<QString> MapDevicePath(const QString& root, const QString& devicePath,
                                     DriveRule drives = DriveRule::Refused);

// Whether a name a device lists can stand as one file name in a desktop
// folder: no separator, no "..", no drive colon, no control character, not
// empty.
bool IsPlainDeviceName(const QString& name);

// Whether the name matches the pattern's "*" and "?" (letter case ignored,
// as the devices compare names).
bool MatchesDevicePattern(const QString& name, const QString& pattern);

}  // namespace platform
