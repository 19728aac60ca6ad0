/*
 * Brings the program folder up to date with the shipped files. InstallShippedFiles walks the
 * source folder in name order, compares modification times and, for a file that is missing or
 * older, has WriteCopy fill a temporary file that is then renamed into place. Writing, renaming
 * and removing go through CurrentStoreEnv, while the shipped bytes are read with QFile. The order
 * matters: data and time are synced before the rename, and a table's journal is gone before the
 * new table appears.
 */
#include "platform/runtime/shipped_files.h"

#include "platform/tablestore/store_env.h"
#include "platform/tablestore/tablestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

using AFCoreDatabase::CurrentStoreEnv;
using AFCoreDatabase::EnvFile;
using AFCoreDatabase::EnvFileStamp;
using AFCoreDatabase::StoreEnv;

constexpr qint64 kCopyChunk = 1 << 20;

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Both parts of the ending must match: X.pdb.jnl is left out, but X.jnl counts as an ordinary file
// and is copied.
bool IsStoreSideFile(const QString& name)
{
    const QString table = QStringLiteral(".pdb");
    return name.endsWith(table + QLatin1String(AFCoreDatabase::JournalSuffix)) ||
           name.endsWith(table + QLatin1String(AFCoreDatabase::LockSuffix));
}

// Which side failed, so that the caller can name the shipped file or the program folder.
enum class CopyFailure { None, Source, Folder };

// Writes the shipped file into temp, synced, with the shipped file's
// modification time.
CopyFailure WriteCopy(const QString& source, const EnvFileStamp& sourceStamp, const QString& temp)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return CopyFailure::Source;
    }
    StoreEnv& env = CurrentStoreEnv();
    std::unique_ptr<EnvFile> out;
    if (env.OpenForWrite(Native(temp), StoreEnv::CreateTruncate, out) != 0) {
        return CopyFailure::Folder;
    }
    uint64_t offset = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        // atEnd was false, so nothing read means an error or a file that shrank meanwhile. An
        // empty shipped file skips the loop and gives an empty copy.
        if (chunk.isEmpty()) {
            return CopyFailure::Source;
        }
        if (out->WriteAt(offset, chunk.constData(), size_t(chunk.size())) != 0) {
            return CopyFailure::Folder;
        }
        offset += uint64_t(chunk.size());
    }
    // Set after the last write, which would move the time again, and before Sync. The access time
    // is left alone. 1700000000250000000 ns splits into 1700000000 s and 250000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(sourceStamp.modifiedNs / 1000000000),
                                long(sourceStamp.modifiedNs % 1000000000)}};
    if (::utimensat(AT_FDCWD, Native(temp).c_str(), times, 0) != 0 || out->Sync() != 0) {
        return CopyFailure::Folder;
    }
    return CopyFailure::None;
}

}  // namespace

QString ShippedFilesFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("COINHARBOR_BUILT_DATA_DIR");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
}

bool InstallShippedFiles(const QString& from, const QString& programFolder, QString* failedPath)
{
    const auto fail = [failedPath](const QString& path) {
        if (failedPath != nullptr) {
            *failedPath = path;
        }
        return false;
    };
    const QDir source(from);
    if (!source.exists()) {
        return fail(from);
    }
    if (!QDir().mkpath(programFolder)) {
        return fail(programFolder);
    }
    const QDir target(programFolder);
    StoreEnv& env = CurrentStoreEnv();
    const QStringList names = source.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString shipped = source.filePath(name);
        const QString installed = target.filePath(name);
        if (IsStoreSideFile(name) || !QFileInfo(shipped).isFile()) {
            continue;
        }
        EnvFileStamp shippedStamp;
        EnvFileStamp installedStamp;
        if (env.Stat(Native(shipped), shippedStamp) != 0 || !shippedStamp.exists) {
            return fail(shipped);
        }
        if (env.Stat(Native(installed), installedStamp) != 0) {
            return fail(installed);
        }
        // Equal counts as up to date: a copy carries the shipped file's own time, so a second run
        // copies nothing.
        if (installedStamp.exists && installedStamp.modifiedNs >= shippedStamp.modifiedNs) {
            continue;
        }
        // In the target folder itself, so the rename stays within one file system.
        const QString temp = target.filePath(QLatin1Char('.') + name + QStringLiteral(".installing"));
        switch (WriteCopy(shipped, shippedStamp, temp)) {
        case CopyFailure::None:
            break;
        case CopyFailure::Source:
            env.Remove(Native(temp));
            return fail(shipped);
        case CopyFailure::Folder:
            env.Remove(Native(temp));
            return fail(programFolder);
        }
        if (name.endsWith(QStringLiteral(".pdb"))) {
            // The journal of the old table would be replayed onto the new one.
            const QString journal = installed + QLatin1String(AFCoreDatabase::JournalSuffix);
            const AFCoreDatabase::EnvStatus e = env.Remove(Native(journal));
            if (e != 0 && e != ENOENT) {
                env.Remove(Native(temp));
                return fail(journal);
            }
            // Makes the removal durable before the rename; otherwise a power loss could leave the
            // new table beside the old journal.
            if (e == 0 && env.SyncFolder(Native(programFolder)) != 0) {
                env.Remove(Native(temp));
                return fail(programFolder);
            }
        }
        if (env.Rename(Native(temp), Native(installed)) != 0) {
            env.Remove(Native(temp));
            return fail(installed);
        }
    }
    if (env.SyncFolder(Native(programFolder)) != 0) {
        return fail(programFolder);
    }
    return true;
}

}  // namespace platform
