/*
 * Lists the mounted roots and walks them through process-wide state: a source, a copy of its list
 * and a cursor. FirstDrive fills the copy and NextDrive reads on from it, so mounts that change
 * during a walk do not show. There is one walk at a time: another FirstDrive starts it over for
 * all callers.
 */
#include "platform/runtime/drives.h"

#include <QStorageInfo>

#include <algorithm>

namespace platform {

namespace {

std::function<QStringList()> g_source;
QStringList g_walk;
qsizetype g_next = 0;

bool IsPseudoFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> pseudo = {
        "proc",     "sysfs",     "devtmpfs", "devpts",  "tmpfs",      "ramfs",      "cgroup",
        "cgroup2",  "securityfs", "pstore",  "debugfs", "tracefs",    "configfs",   "fusectl",
        "mqueue",   "hugetlbfs", "bpf",      "autofs",  "binfmt_misc", "efivarfs",  "nsfs",
        "rpc_pipefs", "selinuxfs", "squashfs", "fuse.portal", "fuse.gvfsd-fuse"};
    return pseudo.contains(type);
}

}  // namespace

QStringList MountedDriveRoots()
{
    QStringList roots{QStringLiteral("/")};
    QStringList others;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The root "/" already heads the list, and a path mounted more than once is listed once.
        if (volume.isValid() && volume.isReady() && root != QLatin1String("/") &&
            !IsPseudoFileSystem(volume.fileSystemType()) && !others.contains(root)) {
            others << root;
        }
    }
    // Only the others are sorted, then put after "/".
    std::sort(others.begin(), others.end());
    return roots + others;
}

void SetDriveRootsSource(std::function<QStringList()> source)
{
    g_source = std::move(source);
}

QString FirstDrive()
{
    g_walk = g_source ? g_source() : MountedDriveRoots();
    g_next = 0;
    return NextDrive();
}

QString NextDrive()
{
    // Before FirstDrive and after EndDrives the list is empty, so this gives an empty name.
    return g_next < g_walk.size() ? g_walk[g_next++] : QString();
}

void EndDrives()
{
    g_walk.clear();
    g_next = 0;
}

}  // namespace platform
