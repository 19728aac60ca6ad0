// The running program's hold on its data folder.
#pragma once

#include <QString>

#include <memory>

namespace AFCoreDatabase {
class EnvLock;
}

namespace platform {

// The running program's hold on its data folder: flock on the file ".coinharbor.lock" in the folder
// (released by the kernel when the process dies). The file is left in place.
// A second FolderLock of this process on a folder already held here fails too.
class FolderLock {
public:
    FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();                         // Release()
    // false when another process holds it or it cannot be made; moving to another folder releases
    // the old one only after the new one is held. The folder held already: true.
    bool Acquire(const QString& folder);
    void Release();
    QString Folder() const;  // empty when nothing is held

private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
};

// true only when another process (not this one) holds the folder's lock
bool FolderHeldByAnotherProcess(const QString& folder);

// The name of the lock file in a data folder.
QString FolderLockFileName();

}  // namespace platform
