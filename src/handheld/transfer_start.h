// The start of a handheld transfer: the File menu's receive and send, the
// quick start with the remembered device, page 2 of the sync window (the
// remembered folders, or the Palm's HotSync users), page 3's preparation,
// the Pocket PC connection with its animation and program folder, and the
// small text and file helpers the flows share.
#pragma once

#include "handheld/file_transfer.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class FrmMain;

// The default program folders on the devices.
inline const QString kPhoneDefaultFolder = QStringLiteral("C:\\system\\APPS\\Coinharbor\\");
inline const QString kPocketPcDefaultFolder = QStringLiteral("\\Program Files\\Orvantec\\Coinharbor");
QString DefaultDeviceFolder(quint8 device);

void GetFromPDA_Click();
void WriteToPDA_Click();
// Connects the File menu's receive and send items.
void ConnectHandheldMenuItems(FrmMain& window);
void StartKnownDeviceTransfer();
void SelectionOfPDADirectory(quint8 device, quint8 direction);
void SelectionOfPalmUser();
void PrepareTransferPage();
// Page 3 with the connection animation, then a new Pocket PC transfer object
// initialised (whether it connected: IsRAPIConnected()).
void ConnectPDA(std::unique_ptr<IFileTransfer>& transfer);
bool FindRemotePath(QString& path);
bool ChangeRemotePath(const QString& currentPath);

// Text 61/209 made printable with its "x" replaced by the step.
QString StepX(int step);
// Every lower-case "x" of the text replaced by the number.
QString TextX(const QString& text, qint32 n);
// Deletes the files matching the pattern (a folder, "/" or "\", and a name
// with "*" and "?"); every error is ignored.
void SafeKill(const QString& pattern);
// The back end of a FileTransferKind; another kind: a message and nothing.
std::unique_ptr<IFileTransfer> NewFileTransfer(int kind);

// The six transfer flows that Next on page 2 starts (transfer_flows.h puts
// them here; tests may record the calls instead).
struct HandheldFlowSeams {
    std::function<void(quint8 device, const QString& folder)> ToNetwork;
    std::function<void(quint8 device, const QString& folder)> FromNetwork;
    std::function<void()> ToMyWindowsMobile;
    std::function<void()> FromMyWindowsMobile;
    std::function<void()> ToMyPalm;
    std::function<void()> FromMyPalm;
};
HandheldFlowSeams& HandheldFlows();
