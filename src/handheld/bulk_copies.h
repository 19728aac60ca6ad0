// The table files of a folder moved through any transfer back end, with the
// sync window's transfer page showing the progress. Between files pending
// events run; a copy stops before its next file when AskToCancel is set or
// the window has left its transfer page (3). A copy in progress is never
// interrupted.
#pragma once

#include "handheld/file_transfer.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The device files matching pattern (a device path with "*" and "?" in its
// last part) copied from deviceFolder into desktopFolder through ft. A file
// goes when its name passes the name test (no language, fund, rate or series
// file; or the extraName, lower case; or a "CB" file) and belongs to the
// transfer set. Answers the number of files copied (only those whose copy
// answered 0), -1 without a transfer object; the names whose copy failed go
// to failedNames when given. A listed name that could leave the desktop
// folder (a separator, "..", a drive colon, a control character) is skipped
// and not counted.
qint16 CopyFilesFromCE(const QString& pattern, const QString& deviceFolder, const QString& desktopFolder,
                       IFileTransfer* ft, const QString& extraName, qint32 transferSet,
                       QStringList* failedNames = nullptr);

// The sync window's send loop: the desktop files matching Files (a folder and
// a mask such as "*.pdb") in FilePath copied to the device folder Destination
// through FT, leaving out language ("rsc"), "sync" and settings ("def") files
// and those outside the transfer set SyncType. Answers the number copied, -1
// without a transfer object. InReadLoop is set while it runs.
qint16 CopyFilesToCE(const QString& Files, const QString& FilePath, const QString& Destination, IFileTransfer* FT,
                     qint32 SyncType);
