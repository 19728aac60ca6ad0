// A file-system environment that fails on demand, over the real one.
#pragma once

#include "platform/tablestore/store_env.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace storetest {

class FaultEnv : public AFCoreDatabase::StoreEnv {
public:
    using Status = AFCoreDatabase::EnvStatus;

    // Calls allowed before everything fails, as if the machine stopped
    // there; -1: no limit. The call that crosses the limit, when it is a
    // write, first writes a part of its bytes (a torn write).
    long long crashAfter = -1;
    // One-shot faults: the next call of that kind fails with this errno.
    int failNextWrite = 0;
    int failNextRename = 0;
    int failNextSync = 0;
    int failNextTruncate = 0;
    int failNextOpen = 0;
    // The failing write first writes this many of its bytes (-1: none).
    long long partialBytes = -1;
    // When set, failNextWrite waits for a write to a file whose path ends so.
    std::string failWritePath;
    // The folder sync of this number (counting folderSyncs) fails; 0: none.
    long long failFolderSyncNumber = 0;
    // The call of this number (counting calls, 1 the first) fails, whatever
    // it is: a lock as held by another process, a write as on a full disk,
    // anything else with EIO; 0: none.
    long long failCallNumber = 0;
    // When set, every Stat of a path that holds this text fails with EIO.
    std::string failStatPath;

    // Told the number of every call as it is counted (a test may end its
    // process at one).
    std::function<void(long long)> onCall;

    long long calls = 0;
    // The call that removed a group's marker last (where its group ended);
    // 0 before any.
    long long groupEndCall = 0;
    long long writes = 0;
    long long renames = 0;
    long long folderSyncs = 0;
    long long fileSyncs = 0;

    Status ReadFile(const std::string& path, uint64_t maxSize, AFCoreDatabase::ByteBuffer& out,
                    const ReadObserver& observer = nullptr) override
    {
        if (Dead() || Hit()) {
            return EIO;
        }
        return real_.ReadFile(path, maxSize, out, observer);
    }
    Status ReadAt(const std::string& path, uint64_t offset, size_t size, char* out) override
    {
        if (Dead() || Hit()) {
            return EIO;
        }
        return real_.ReadAt(path, offset, size, out);
    }
    Status Stat(const std::string& path, AFCoreDatabase::EnvFileStamp& stamp) override
    {
        if (Dead() || Hit() || (!failStatPath.empty() && path.find(failStatPath) != std::string::npos)) {
            return EIO;
        }
        return real_.Stat(path, stamp);
    }
    Status OpenForWrite(const std::string& path, CreateMode mode,
                        std::unique_ptr<AFCoreDatabase::EnvFile>& file) override
    {
        if (Dead() || Hit()) {
            return EIO;
        }
        if (int e = Take(failNextOpen)) {
            return e;
        }
        std::unique_ptr<AFCoreDatabase::EnvFile> inner;
        const Status e = real_.OpenForWrite(path, mode, inner);
        if (e == 0) {
            file = std::make_unique<File>(*this, std::move(inner), path);
        }
        return e;
    }
    Status Rename(const std::string& from, const std::string& to) override
    {
        if (Dead() || Hit()) {
            return EIO;
        }
        ++renames;
        if (int e = Take(failNextRename)) {
            return e;
        }
        return real_.Rename(from, to);
    }
    Status RenameNoReplace(const std::string& from, const std::string& to) override
    {
        if (Dead() || Hit()) {
            return EIO;
        }
        if (int e = Take(failNextRename)) {
            return e;
        }
        return real_.RenameNoReplace(from, to);
    }
    Status Remove(const std::string& path) override
    {
        if (Dead() || Hit()) {
            return EIO;
        }
        static constexpr std::string_view kMarkerEnd = ".chgroup";
        if (path.size() >= kMarkerEnd.size() && path.compare(path.size() - kMarkerEnd.size(), kMarkerEnd.size(), kMarkerEnd) == 0) {
            groupEndCall = calls;
        }
        return real_.Remove(path);
    }
    Status SyncFolder(const std::string& folder) override
    {
        if (Dead() || Hit()) {
            return EIO;
        }
        ++folderSyncs;
        if (int e = Take(failNextSync)) {
            return e;
        }
        if (failFolderSyncNumber > 0 && folderSyncs == failFolderSyncNumber) {
            return EIO;
        }
        return real_.SyncFolder(folder);
    }
    Status Lock(const std::string& path, std::unique_ptr<AFCoreDatabase::EnvLock>& lock) override
    {
        if (Dead()) {
            return EIO;
        }
        if (Hit()) {
            return EWOULDBLOCK;
        }
        return real_.Lock(path, lock);
    }
    Status RealFolder(const std::string& folder, std::string& out) override
    {
        return real_.RealFolder(folder, out);
    }
    uint32_t Random() override { return real_.Random(); }

private:
    class File : public AFCoreDatabase::EnvFile {
    public:
        File(FaultEnv& env, std::unique_ptr<AFCoreDatabase::EnvFile> inner, std::string path)
            : env_(env), inner_(std::move(inner)), path_(std::move(path))
        {
        }
        Status WriteAt(uint64_t offset, const char* data, size_t size) override
        {
            ++env_.writes;
            const bool crossing = env_.crashAfter >= 0 && env_.calls == env_.crashAfter;
            if (env_.Dead()) {
                if (crossing) {
                    inner_->WriteAt(offset, data, size / 2);  // torn
                }
                return EIO;
            }
            if (env_.Hit()) {
                return ENOSPC;
            }
            const std::string& only = env_.failWritePath;
            const bool aimed = only.empty() ||
                               (path_.size() >= only.size() && path_.compare(path_.size() - only.size(), only.size(), only) == 0);
            if (int e = aimed ? env_.Take(env_.failNextWrite) : 0) {
                if (env_.partialBytes >= 0) {
                    inner_->WriteAt(offset, data, std::min<size_t>(size, size_t(env_.partialBytes)));
                }
                return e;
            }
            return inner_->WriteAt(offset, data, size);
        }
        Status Truncate(uint64_t size) override
        {
            if (env_.Dead() || env_.Hit()) {
                return EIO;
            }
            if (int e = env_.Take(env_.failNextTruncate)) {
                return e;
            }
            return inner_->Truncate(size);
        }
        Status Sync() override
        {
            if (env_.Dead() || env_.Hit()) {
                return EIO;
            }
            ++env_.fileSyncs;
            if (int e = env_.Take(env_.failNextSync)) {
                return e;
            }
            return inner_->Sync();
        }

    private:
        FaultEnv& env_;
        std::unique_ptr<AFCoreDatabase::EnvFile> inner_;
        std::string path_;
    };

    // Counts the call; true when the machine has stopped.
    bool Dead()
    {
        ++calls;
        if (onCall) {
            onCall(calls);
        }
        return crashAfter >= 0 && calls > crashAfter;
    }
    // The call just counted is the one to fail.
    bool Hit() const { return failCallNumber > 0 && calls == failCallNumber; }
    static int Take(int& fault)
    {
        const int e = fault;
        fault = 0;
        return e;
    }

    AFCoreDatabase::PosixStoreEnv real_;
};

}  // namespace storetest
