// Scratch folders for the benchmarks: all under one temporary folder (in
// $TMPDIR or /tmp) that is removed when the program ends.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bench {

// A new, empty folder under the run's temporary folder.
QString NewScratchFolder();

// Copies every file of the folder `from` into `to` (created when missing).
bool CopyFolderFiles(const QString& from, const QString& to);

void RemoveFolder(const QString& folder);

// The size of one file; 0 when it is not there.
qint64 FileBytes(const QString& path);

// The sizes of every file in the folder except `exclude`.
qint64 OtherFilesBytes(const QString& folder, const QString& exclude);

}  // namespace bench
