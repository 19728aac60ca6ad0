#include "platform/runtime/folder_lock.h"

#include "platform/tablestore/store_env.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

using AFCoreDatabase::CurrentStoreEnv;
using AFCoreDatabase::EnvFileStamp;

using FileIdentity = std::pair<uint64_t, uint64_t>;  // device, inode

std::string LockPath(const QString& folder)
{
    return QFile::encodeName(QDir(folder).filePath(FolderLockFileName())).toStdString();
}

// The lock files this process holds. flock conflicts between two open files
// of one process as between processes, so a probe must know our own holds.
struct HeldHere {
    std::mutex mutex;
    std::set<FileIdentity> files;
};

HeldHere g_heldHere;

HeldHere& Held()
{
    return g_heldHere;
}

bool IdentityOf(const std::string& path, FileIdentity& id)
{
    EnvFileStamp stamp;
    if (CurrentStoreEnv().Stat(path, stamp) != 0 || !stamp.exists) {
        return false;
    }
    id = {stamp.device, stamp.inode};
    return true;
}

bool HeldByThisProcess(const FileIdentity& id)
{
    HeldHere& held = Held();
    const std::lock_guard guard(held.mutex);
    return held.files.count(id) != 0;
}

}  // namespace

struct FolderLock::Hold {
    QString folder;
    FileIdentity id;
    std::unique_ptr<AFCoreDatabase::EnvLock> lock;
};

QString FolderLockFileName()
{
    return QStringLiteral(".coinharbor.lock");
}

FolderLock::FolderLock() = default;

FolderLock::~FolderLock()
{
    Release();
}

bool FolderLock::Acquire(const QString& folder)
{
    const std::string path = LockPath(folder);
    FileIdentity id;
    if (hold_ && IdentityOf(path, id) && id == hold_->id) {
        return true;
    }
    auto next = std::make_unique<Hold>();
    next->folder = folder;
    if (CurrentStoreEnv().Lock(path, next->lock) != 0 || !IdentityOf(path, next->id)) {
        return false;
    }
    {
        HeldHere& held = Held();
        const std::lock_guard guard(held.mutex);
        held.files.insert(next->id);
    }
    Release();
    hold_ = std::move(next);
    return true;
}

void FolderLock::Release()
{
    if (!hold_) {
        return;
    }
    {
        HeldHere& held = Held();
        const std::lock_guard guard(held.mutex);
        held.files.erase(hold_->id);
    }
    hold_.reset();
}

QString FolderLock::Folder() const
{
    return hold_ ? hold_->folder : QString();
}

bool FolderHeldByAnotherProcess(const QString& folder)
{
    const std::string path = LockPath(folder);
    FileIdentity id;
    if (!IdentityOf(path, id) || HeldByThisProcess(id)) {
        return false;  // no lock file: nobody has ever held the folder
    }
    // A shared probe: it never makes another prober fail, and it makes an
    // exclusive Acquire elsewhere fail only for the instant it is held.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // drops the probe's lock
    return held;
}

}  // namespace platform
