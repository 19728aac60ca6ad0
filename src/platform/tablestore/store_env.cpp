/*
 * Carries out the store's file operations with POSIX calls and turns their failures into errno
 * values. ReadFile fills a ByteBuffer either from the heap or, for large files, by a mapping whose
 * descriptor the buffer then owns. Writers and locks are handed out as objects that close their
 * descriptor when destroyed. Calls interrupted by a signal are repeated in the read and write
 * loops. CurrentStoreEnv picks between the built-in environment and one installed by SetStoreEnv.
 */
#include "platform/tablestore/store_env.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AFCoreDatabase {

namespace {

// Call it right after the failing call and before close, which may overwrite errno. An errno of 0
// becomes EIO, so that a failure can't pass for success.
EnvStatus LastErrno()
{
    return errno != 0 ? errno : EIO;
}

// Owns the descriptor; writes carry their own offset, so no file position is shared between calls.
class PosixFile : public EnvFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }

    EnvStatus WriteAt(uint64_t offset, const char* data, size_t size) override
    {
        // One call per write as a rule; a partial write continues, so that
        // only a real failure (full disk, I/O error) reaches the caller.
        while (size > 0) {
            const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return LastErrno();
            }
            // Without this a write that makes no progress would loop forever; it is reported as a
            // full disk.
            if (n == 0) {
                return ENOSPC;
            }
            data += n;
            size -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return 0;
    }

    EnvStatus Truncate(uint64_t size) override
    {
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : LastErrno();
    }

    // fdatasync also flushes the metadata needed to read the data back, such as a new size, but
    // may leave out timestamps.
    EnvStatus Sync() override { return ::fdatasync(fd_) == 0 ? 0 : LastErrno(); }

private:
    int fd_;
};

// The lock lives as long as the descriptor, so the kernel also drops it when the process dies.
class PosixLock : public EnvLock {
public:
    explicit PosixLock(int fd) : fd_(fd) {}
    ~PosixLock() override
    {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }

private:
    int fd_;
};

}  // namespace

namespace {
// Times a lock is taken again because its file lost its name meanwhile.
constexpr int kLockAttempts = 64;
// 256 KiB: the size from which ReadFile maps a file, and also the length of the chunks it passes
// to the observer then.
constexpr size_t kMapFrom = size_t(256) << 10;
}

// The old contents go first. If new throws, the buffer is left empty, because the size is set only
// afterwards.
void ByteBuffer::Allocate(size_t size)
{
    Clear();
    data_ = new char[size];
    size_ = size;
}

void ByteBuffer::AdoptMapping(char* data, size_t size, int fd)
{
    Clear();
    data_ = data;
    size_ = size;
    mapped_ = size;
    fd_ = fd;
}

void ByteBuffer::Clear()
{
    // mapped_ alone tells how the memory was obtained, and munmap needs that full length even if
    // Shrink has lowered size_.
    if (mapped_ != 0) {
        ::munmap(data_, mapped_);
        ::close(fd_);
    } else {
        delete[] data_;
    }
    // Back to the empty state, so that a second Clear, such as the destructor's, releases nothing
    // twice.
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
    fd_ = -1;
}

bool ByteBuffer::CopyOut(size_t offset, size_t size, char* out) const
{
    // Comparing offset first keeps the subtraction from wrapping. With 100 bytes held, offset 90
    // and size 20 fail because 20 is more than the 10 left.
    if (offset > size_ || size > size_ - offset) {
        return false;
    }
    size_t done = 0;
    // A heap buffer skips this loop, and the memcpy below copies the whole range; for a mapping it
    // copies just what pread did not deliver.
    while (mapped_ != 0 && done < size) {
        const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // the mapping has the rest, as it has for every other reader
        }
        done += static_cast<size_t>(n);
    }
    std::memcpy(out + done, data_ + offset + done, size - done);
    return true;
}

void ByteBuffer::ReleasePages() const
{
    // Heap memory must be left alone: it has no file behind it to bring the bytes back.
    if (mapped_ != 0) {
        ::madvise(data_, mapped_, MADV_DONTNEED);
    }
}

EnvStatus PosixStoreEnv::ReadFile(const std::string& path, uint64_t maxSize, ByteBuffer& out,
                                  const ReadObserver& observer)
{
    out.Clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return LastErrno();
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const EnvStatus e = LastErrno();
        ::close(fd);
        return e;
    }
    // Opening a folder read-only succeeds, so the type has to be checked here; other special files
    // get the same EISDIR.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    // Checked before anything is allocated or mapped, so an oversized file costs no memory.
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        ::close(fd);
        return EFBIG;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    if (size >= kMapFrom) {
        // Large files are mapped: no copy, and only the pages in use come
        // into memory. The store replaces its files by renaming new ones
        // into place, never by rewriting them, so what is mapped stays as
        // read. The observer sees the bytes through a small buffer: reading
        // a mapping page by page took several times longer.
        if (observer) {
            // A file of 600 KiB normally reaches the observer as 256, 256 and 88 KiB. This happens
            // before the mapping, so the observer may have seen bytes even when the call then
            // fails.
            std::unique_ptr<char[]> chunk(new char[kMapFrom]);
            size_t done = 0;
            while (done < size) {
                const ssize_t n = ::pread(fd, chunk.get(), std::min(kMapFrom, size - done), off_t(done));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    // An error, or a file cut short meanwhile.
                    const EnvStatus e = n < 0 ? LastErrno() : EIO;
                    ::close(fd);
                    return e;
                }
                observer(chunk.get(), static_cast<size_t>(n));
                done += static_cast<size_t>(n);
            }
        }
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            const EnvStatus e = LastErrno();
            ::close(fd);
            return e;
        }
        // The descriptor now belongs to out, which needs it for CopyOut; it must not be closed
        // here.
        out.AdoptMapping(static_cast<char*>(p), size, fd);
        return 0;
    }
    // Callers get ENOMEM as a status instead of an exception. An empty file also takes this path,
    // which avoids mmap, where a length of 0 is an error.
    try {
        out.Allocate(size);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return ENOMEM;
    }
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const EnvStatus e = LastErrno();
            ::close(fd);
            return e;
        }
        if (n == 0) {
            break;  // shrank meanwhile: take what is there
        }
        done += static_cast<size_t>(n);
    }
    // Cuts the size to what was read before the observer runs, so that it never sees uninitialized
    // bytes.
    out.Shrink(done);
    ::close(fd);
    if (observer) {
        observer(out.data(), out.size());
    }
    return 0;
}

EnvStatus PosixStoreEnv::ReadAt(const std::string& path, uint64_t offset, size_t size, char* out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return LastErrno();
    }
    size_t done = 0;
    EnvStatus e = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file before size bytes counts as EIO; out may then be partly filled.
        if (n <= 0) {
            e = n < 0 ? LastErrno() : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return e;
}

EnvStatus PosixStoreEnv::Stat(const std::string& path, EnvFileStamp& stamp)
{
    stamp = {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A missing file is an answer, not an error: the call returns 0 and the stamp stays at its
        // defaults with exists false.
        return errno == ENOENT ? 0 : LastErrno();
    }
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return 0;
}

EnvStatus PosixStoreEnv::OpenForWrite(const std::string& path, CreateMode mode,
                                      std::unique_ptr<EnvFile>& file)
{
    int flags = O_WRONLY | O_CLOEXEC;
    switch (mode) {
    case CreateTruncate:
        flags |= O_CREAT | O_TRUNC;
        break;
    case CreateExclusive:
        flags |= O_CREAT | O_EXCL;
        break;
    case OpenExisting:
        break;
    }
    // The mode matters only when the file is created, and the process's umask is taken off it.
    // file is left as it was on failure.
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        return LastErrno();
    }
    file = std::make_unique<PosixFile>(fd);
    return 0;
}

EnvStatus PosixStoreEnv::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastErrno();
}

EnvStatus PosixStoreEnv::RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only these two errors mean that the call or its flag is not supported. Others, EEXIST above
    // all, are the real answer and must not lead to the fallback.
    if (errno != EINVAL && errno != ENOSYS) {
        return LastErrno();
    }
    // File systems without renameat2: a hard link is just as exclusive.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return LastErrno();
    }
    ::unlink(from.c_str());
    return 0;
}

EnvStatus StoreEnv::Link(const std::string&, const std::string&)
{
    return ENOTSUP;
}

EnvStatus PosixStoreEnv::Link(const std::string& from, const std::string& to)
{
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : LastErrno();
}

EnvStatus PosixStoreEnv::Remove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : LastErrno();
}

EnvStatus PosixStoreEnv::SyncFolder(const std::string& folder)
{
    // An empty name stands for the current folder. A folder can be opened only for reading, which
    // is enough for fsync.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return LastErrno();
    }
    const EnvStatus e = ::fsync(fd) == 0 ? 0 : LastErrno();
    ::close(fd);
    return e;
}

EnvStatus PosixStoreEnv::Lock(const std::string& path, std::unique_ptr<EnvLock>& lock)
{
    // A holder may remove the lock file before it lets go (a table that is
    // no more): a lock won on a file that no longer has the name locks
    // nothing anyone else sees, so it is taken again on the file that has.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            return LastErrno();
        }
        LockFileOpened(path);
        // LOCK_NB returns at once with EWOULDBLOCK when the lock is held, also by another open of
        // the file in this same process.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const EnvStatus e = LastErrno();
            ::close(fd);
            return e;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0) {
            const EnvStatus e = LastErrno();
            ::close(fd);
            return e;
        }
        const bool found = ::stat(path.c_str(), &named) == 0;
        // Device and inode together identify a file, so equal pairs prove that the name still
        // leads to the file just locked.
        if (found && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            lock = std::make_unique<PosixLock>(fd);
            return 0;
        }
        // A name that is gone or leads to another file means another attempt; any other stat
        // failure ends the call. errno is read before close can change it.
        const EnvStatus e = found || errno == ENOENT ? 0 : LastErrno();
        ::close(fd);
        if (e != 0) {
            return e;
        }
    }
    // The name keeps changing hands: as good as held elsewhere.
    return EWOULDBLOCK;
}

EnvStatus PosixStoreEnv::RealFolder(const std::string& folder, std::string& out)
{
    // Given a null buffer, realpath allocates the result itself, hence the free once it is copied.
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!real) {
        return LastErrno();
    }
    out = real;
    ::free(real);
    return 0;
}

uint32_t PosixStoreEnv::Random()
{
    uint32_t value = 0;
    // GRND_NONBLOCK fails rather than waits while the system's random pool is not yet ready; the
    // standard library's device then supplies the value.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) {
        return value;
    }
    std::random_device device;
    return device();
}

namespace {
PosixStoreEnv g_posixEnv;
// Not owned; null selects g_posixEnv.
StoreEnv* g_currentEnv = nullptr;
}  // namespace

StoreEnv& CurrentStoreEnv()
{
    return g_currentEnv ? *g_currentEnv : g_posixEnv;
}

void SetStoreEnv(StoreEnv* env)
{
    g_currentEnv = env;
}

}  // namespace AFCoreDatabase
