// Handheld transfer's state: the values of the sync window that the copies
// and flows share, the remote API's connection, the device back ends, and
// the calls up into the window that shows a transfer's progress.
#pragma once

#include "platform/devices/nokia_library.h"
#include "platform/devices/palm_desktop.h"
#include "platform/devices/pocket_pc_device.h"
#include "platform/devices/symbian_connect.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// The device of a transfer (the sync window's SelectedDevice).
namespace SyncDevice {
inline constexpr quint8 P800 = 0;
inline constexpr quint8 PocketPC = 1;
inline constexpr quint8 Palm = 2;
inline constexpr quint8 Laptop = 3;
inline constexpr quint8 Nokia = 4;
}  // namespace SyncDevice

// The direction of a transfer (the sync window's SyncType).
namespace SyncDirection {
inline constexpr quint8 Send = 1;
inline constexpr quint8 Receive = 2;
}  // namespace SyncDirection

// The sync window's transfer page, and the places of the transfer dot on
// its way (0 beside the device to 4 beside the computer).
inline constexpr quint8 kTransferPage = 3;
inline constexpr int kTransferDotSteps = 5;

struct HandheldStateRecord {
    // --- the sync window's values ---
    quint8 page = 0;  // 1 device, 2 folder or user, 3 transfer; 0 before the window first opens
    quint8 SelectedDevice = SyncDevice::P800;
    quint8 SyncType = 0;
    QString SelectedOptionsStr;
    qint32 SelectedOptionsSyncType = 0;
    qint32 SelectedOptionsOpText = 0;
    qint32 SelectedOptionsEncodeText = 0;
    qint32 SelectedOptionsBackup = 0;
    bool AskToCancel = false;
    // The folder box of page 2: the folder of the transfer, as typed or chosen.
    QString SelectedDir;
    bool InReadLoop = false;
    // The Palm's values.
    QString PalmUser;
    QString PalmDirectory;
    bool AlreadySync = false;
    qint16 PalmAnimationLoc = 0;
    // The phone link's state and its copy bookkeeping.
    quint8 IsSymbianInstalled = 0;
    qint32 WriteToP800RequestID = 0;
    qint32 WriteToP800Result = 0;
    qint32 WriteToP800TargetNumOfFiles = 0;
    qint32 WriteTpP800NumOfFiles = 0;
    qint32 WriteToP800RscRequestID = 0;

    // --- the remote API ---
    // True while this program holds an open connection to the Pocket PC.
    bool IsRAPIConnected = false;
    // The device back ends of this program state (their folders are handed
    // to them when a connection starts).
    std::unique_ptr<platform::PocketPcDevice> PocketPc = std::make_unique<platform::PocketPcDevice>();
    std::unique_ptr<platform::NokiaLibrary> Nokia = std::make_unique<platform::NokiaLibrary>();
    // The Palm's install aide and HotSync status (PalmOfDevice() hands it its
    // folder).
    std::unique_ptr<platform::PalmDesktop> Palm = std::make_unique<platform::PalmDesktop>();
    // The phone link's runtime (its folder is handed to it whenever a
    // connection object is made), the window's own connection object, which
    // alone receives events, and the target folder of the send in progress.
    std::shared_ptr<platform::SymbianRuntime> Symbian = platform::SymbianRuntime::Make();
    std::unique_ptr<platform::SymbianConnection> m_SymbianConnect;
    std::optional<platform::SymbianFolder> m_SymbianDirectory;
};

HandheldStateRecord& HandheldState();
void ResetHandheldState();
// Whether a copy loop stops before its next file: Cancel was pressed, or the
// window has left its transfer page.
bool TransferStopped();

// How the copies show their progress on the sync window's transfer page.
// The window installs its own; the placeholders record each call in
// PlaceholderProgressCalls() and run pending events when asked to.
struct HandheldProgressSeams {
    // Works out where the transfer dot travels (between the device and the
    // computer pictures).
    std::function<void()> PrepareTransferDot;
    // The progress line (the file being copied).
    std::function<void(const QString& text)> ShowProgressLine;
    // Places the dot at step 0 (the device) to 4 (the computer) and shows it.
    std::function<void(int step)> MoveTransferDot;
    std::function<void()> HideTransferDot;
    std::function<void()> RepaintWindow;
    // Lets pending events run (the window's Cancel and Back among them).
    std::function<void()> RunPendingEvents;
    // SelectedDir changed outside the folder box (the phone folder browser).
    std::function<void()> ShowSelectedDir;
};
HandheldProgressSeams& HandheldProgress();
QStringList& PlaceholderProgressCalls();
