// The drives of the runtime library's file system: on Linux the roots of the
// mounted file systems, "/" first, then the other real, ready mounts by path
// (no pseudo file systems such as proc, sysfs or tmpfs).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// The roots as the system has them mounted now.
QStringList MountedDriveRoots();

// Where the walk takes its roots from; an empty source goes back to
// MountedDriveRoots. Tests inject their own list.
void SetDriveRootsSource(std::function<QStringList()> source);

// AFCoreFileSystem.FirstDrive, NextDrive and EndDrives: the first root (the
// list taken afresh), the ones after it, an empty name at the end; EndDrives
// forgets the walk.
QString FirstDrive();
QString NextDrive();
void EndDrives();

}  // namespace platform
