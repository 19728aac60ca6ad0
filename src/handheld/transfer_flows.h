// The six transfer flows that Next on the sync window's page 2 starts: the
// data set sent to a folder or phone, a Pocket PC or a Palm's install queue,
// and received from them. Sends stage a copy of the data folder's tables
// under the program folder, convert its texts there and hand it over; they
// never touch the data folder. A receive is all or nothing: the set is
// gathered and converted in a staging folder, checked, the data folder
// backed up, and the set put in place at once (ReplaceTableFiles); any
// failure on the way leaves the data folder as it was.
#pragma once

#include "handheld/file_transfer.h"
#include "handheld/transfer_encoding.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

void ToNetwork(quint8 device, const QString& path);
void FromNetwork(quint8 device, const QString& path);
void ToMyWindowsMobile();
void FromMyWindowsMobile();
void ToMyPalm();
void FromMyPalm();

// Keeps the data folder's tables in "Backup/Temp" under the program folder
// (BACKUP 2: nothing). False, with the failures shown, when the backup
// failed.
bool BackupDataBeforeImport();
// The account list refilled and the current screen drawn again.
void RefreshScreenAfterImport();

// The staging folders (paths with "/").
QString SendStagingFolder(quint8 device);
QString ReceiveStagingFolder(quint8 device);
QString ImportBackupFolder();

// The desktop folder a send to or receive from the Laptop or the Nokia uses:
// an absolute path of an existing folder, or a phone path ("C:\...") below
// the Nokia's folder. False (nothing found) for any other text.
bool DesktopFolderOfTarget(quint8 device, const QString& path, QString& folder);

// Takes the received files of staging (file names) into the data folder:
// every one must open as a table; converted in staging by the decision's
// arguments, backed up, put in place at once, verified, the settings read
// again. False, the data folder unchanged, when any step failed.
bool TakeReceivedSet(const QString& staging, const QStringList& received, const EncodingDecision& decision);

// The folder back end of a receive from a folder (tests put a failing one
// in its place).
struct HandheldFlowBackEnds {
    std::function<std::unique_ptr<IFileTransfer>()> MakeFolderTransfer;
};
HandheldFlowBackEnds& FlowBackEnds();

// Puts the six flows behind HandheldFlows().
void InstallTransferFlows();
