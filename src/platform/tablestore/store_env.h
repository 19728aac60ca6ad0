// The table store's only door to the file system. Every open, read, write,
// sync, rename, removal and lock goes through the current StoreEnv, so tests
// can put a failing one in its place (a refused write, a full disk, a rename
// that does not happen, a crash at a chosen call).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace AFCoreDatabase {

// Result of an environment call: 0 on success, otherwise a positive errno.
using EnvStatus = int;

// The bytes of a file as read: allocated without being cleared first (a
// table file is read whole, and clearing it would cost as much as reading),
// or the file mapped read-only (large files: a page fault for every page of
// a copy cost more than reading it).
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() { Clear(); }
    // Throws std::bad_alloc when there is no memory.
    void Allocate(size_t size);
    // Takes over a read-only mapping of size bytes of the file open as fd
    // (unmapped and closed when cleared).
    void AdoptMapping(char* data, size_t size, int fd);
    bool Mapped() const { return mapped_ != 0; }
    // size bytes from offset into out. A mapping's bytes are read from its
    // file: a walk over a whole table costs a copy that way, where touching
    // every page of the mapping for the first time cost several times more
    // on virtual machines. False when the range lies outside the buffer.
    bool CopyOut(size_t offset, size_t size, char* out) const;
    // A mapping's pages leave this process's memory; read again, they come
    // back from the file (for tables nobody has open).
    void ReleasePages() const;
    void Shrink(size_t size) { size_ = size < size_ ? size : size_; }
    void Clear();
    char* data() { return data_; }  // writable only when allocated
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;  // length of the mapping, 0 when from the heap
    int fd_ = -1;        // the mapped file
};

// An open file for writing. Every method returns 0 or an errno value.
class EnvFile {
public:
    virtual ~EnvFile() = default;
    // Writes all of data at offset in one call; a short write is an error.
    virtual EnvStatus WriteAt(uint64_t offset, const char* data, size_t size) = 0;
    virtual EnvStatus Truncate(uint64_t size) = 0;
    virtual EnvStatus Sync() = 0;
};

// A held exclusive lock; released when destroyed.
class EnvLock {
public:
    virtual ~EnvLock() = default;
};

// Identity of a file on disk, to notice a change made by another process.
struct EnvFileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;  // status change: also set when the file got its name
    bool operator==(const EnvFileStamp&) const = default;
};

class StoreEnv {
public:
    enum CreateMode {
        CreateTruncate,   // create or empty an existing file
        CreateExclusive,  // fail with EEXIST when the file is there
        OpenExisting,     // keep the contents; ENOENT when missing
    };

    virtual ~StoreEnv() = default;

    // Sees the bytes of a file in order, as ReadFile reads them.
    using ReadObserver = std::function<void(const char* data, size_t size)>;

    // Whole file into out. ENOENT when missing; EFBIG when above maxSize.
    // observer, when given, sees every byte of it once, in order.
    virtual EnvStatus ReadFile(const std::string& path, uint64_t maxSize, ByteBuffer& out,
                               const ReadObserver& observer = nullptr) = 0;
    // size bytes at offset into out; EIO when the file is shorter.
    virtual EnvStatus ReadAt(const std::string& path, uint64_t offset, size_t size, char* out) = 0;
    virtual EnvStatus Stat(const std::string& path, EnvFileStamp& stamp) = 0;
    virtual EnvStatus OpenForWrite(const std::string& path, CreateMode mode,
                                   std::unique_ptr<EnvFile>& file) = 0;
    // Replaces to when it exists.
    virtual EnvStatus Rename(const std::string& from, const std::string& to) = 0;
    // Fails with EEXIST when to exists; never replaces it.
    virtual EnvStatus RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // A second name for the file (a hard link); EEXIST when to exists. An
    // environment without links answers ENOTSUP, and callers copy instead.
    virtual EnvStatus Link(const std::string& from, const std::string& to);
    // ENOENT when the file is not there.
    virtual EnvStatus Remove(const std::string& path) = 0;
    // Makes renames and removals in the folder durable.
    virtual EnvStatus SyncFolder(const std::string& folder) = 0;
    // Exclusive, non-blocking lock on path (created when missing).
    // EWOULDBLOCK when another process holds it. The lock is on the file
    // that has the name when it is won, so a holder may remove the lock
    // file before it lets go.
    virtual EnvStatus Lock(const std::string& path, std::unique_ptr<EnvLock>& lock) = 0;
    // The absolute path of an existing folder with every link resolved.
    virtual EnvStatus RealFolder(const std::string& folder, std::string& out) = 0;
    // A fresh random value (fold nonces).
    virtual uint32_t Random() = 0;
};

// The real file system (POSIX calls).
class PosixStoreEnv : public StoreEnv {
public:
    EnvStatus ReadFile(const std::string& path, uint64_t maxSize, ByteBuffer& out,
                       const ReadObserver& observer = nullptr) override;
    EnvStatus ReadAt(const std::string& path, uint64_t offset, size_t size, char* out) override;
    EnvStatus Stat(const std::string& path, EnvFileStamp& stamp) override;
    EnvStatus OpenForWrite(const std::string& path, CreateMode mode,
                           std::unique_ptr<EnvFile>& file) override;
    EnvStatus Rename(const std::string& from, const std::string& to) override;
    EnvStatus RenameNoReplace(const std::string& from, const std::string& to) override;
    EnvStatus Link(const std::string& from, const std::string& to) override;
    EnvStatus Remove(const std::string& path) override;
    EnvStatus SyncFolder(const std::string& folder) override;
    EnvStatus Lock(const std::string& path, std::unique_ptr<EnvLock>& lock) override;
    EnvStatus RealFolder(const std::string& folder, std::string& out) override;
    uint32_t Random() override;

protected:
    // Between a lock file's opening and its lock (tests step in there).
    virtual void LockFileOpened(const std::string& /*path*/) {}
};

// The environment in use; the POSIX one unless a test set another.
StoreEnv& CurrentStoreEnv();
// nullptr restores the POSIX environment. The caller keeps ownership and
// must restore before the environment dies.
void SetStoreEnv(StoreEnv* env);

}  // namespace AFCoreDatabase
