// The P800/P900 phone through the phone vendor's link runtime: the sync
// window's own connection object and its events, and the three copies the
// transfer flows make. Everything runs on the user-interface thread; the
// runtime's events arrive while pending events run (the waits below run
// them, on the timer seam).
//
// A copy waits up to kPhoneCopyWaitMs for each file's completion and counts
// only the files whose copy completed with code 0: a completion that never
// comes is given up, a late one is not counted. A runtime error ends a copy
// with what it counted so far, never an exception out of it. Phone file
// names that could leave the desktop folder (a separator, "..", a colon, a
// control character) are skipped.
#pragma once

#include "platform/devices/symbian_connect.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

// How long a copy waits for one file's completion.
inline constexpr int kPhoneCopyWaitMs = 3000;

// Every "x" (the lower-case letter only) of the text replaced by s.
QString TextXstr(const QString& text, const QString& s);

// A connection object of its own for one call, on the phone's folder;
// nullptr when the runtime is not there.
std::unique_ptr<platform::SymbianConnection> NewSymbianConnection();

// Run on every activation of the sync window: a new connection object for
// the window (the previous one released, its events stopped) and
// IsSymbianInstalled 1; on failure 2 when it was 0 or 2, else 3.
void StartMSymbian();
// Releases the window's connection object; IsSymbianInstalled 4.
void StopMSymbian();

// The desktop folder's table files of the transfer set sent into the phone
// folder through the window's connection object, the progress line counting
// the completions on the transfer page. Answers the number of files whose
// copy completed with code 0 (counted only on the transfer page of a send
// to the P800/P900), 0 without a device.
qint16 CopyFilesToP800(const QString& desktopFolder, const QString& phoneFolder, qint32 transferSet);

// The phone file fileName of phoneFolder fetched into desktopFolder, waiting
// for its completion; requestId gets the request's id. Answers 1 when the
// copy completed with code 0, else 0 (no device, no such file, a failure).
qint32 CopyFileFromP800(const QString& phoneFolder, const QString& fileName, const QString& desktopFolder,
                        qint32& requestId);

// The phone folder's table files of the transfer set (ending in ".pdb", not
// language files) fetched into desktopFolder, waiting for each completion,
// while the phone stays connected. Answers the number that completed with
// code 0; the names of the others go to failedNames when given.
qint32 CopyFilesFromP800(const QString& phoneFolder, const QString& desktopFolder, qint32 transferSet,
                         QStringList* failedNames = nullptr);

// The runtime notice of the messages that say the link cannot be used.
QString SymbianRuntimeNotice();
