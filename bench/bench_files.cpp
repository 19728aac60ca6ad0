/*
 * Hands out numbered folders below one temporary folder, and copies, measures and deletes files
 * for the benchmarks. The temporary folder is made at the first request, and a run that cannot
 * make it ends there with exit code 2. Copying and measuring take a folder's own files, hidden
 * ones included, and do not go into subfolders.
 */
#include "bench_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/coinharbor-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench: cannot create a temporary folder in %s\n",
                     qPrintable(QDir::tempPath()));
        std::exit(2);
    }
    return dir;
}

}  // namespace

QString NewScratchFolder()
{
    static int counter = 0;
    const QString path = Scratch().filePath(QStringLiteral("w%1").arg(++counter));
    QDir().mkpath(path);
    return path;
}

// Stops at the first file that fails and leaves those already copied in place; a source without
// files gives true.
bool CopyFolderFiles(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        const QString target = to + QLatin1Char('/') + f.fileName();
        // QFile::copy does not overwrite, so a file of the same name has to go first.
        QFile::remove(target);
        if (!QFile::copy(f.filePath(), target)) {
            return false;
        }
    }
    return true;
}

void RemoveFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
}

qint64 FileBytes(const QString& path)
{
    const QFileInfo f(path);
    return f.exists() ? f.size() : 0;
}

qint64 OtherFilesBytes(const QString& folder, const QString& exclude)
{
    qint64 total = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        if (f.fileName() != exclude) {
            total += f.size();
        }
    }
    return total;
}

}  // namespace bench
