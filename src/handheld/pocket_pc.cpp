/*
 * Copies single files between the desktop and a Pocket PC through a RAPI session. ConnectRAPI must
 * have succeeded before either copy, and the shared IsRAPIConnected flag records it. Many failures
 * close the session on the way out through DisconnectWith, so a caller has to connect again before
 * the next file; a source that cannot be opened at the start leaves it open. File contents pass
 * through memory whole, and clsPPCFileTransfer only forwards to the free functions.
 */
#include "handheld/pocket_pc.h"

#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"

#include "foundation/rounding.h"
#include "platform/ui/timer_source.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

platform::PocketPcDevice& Device()
{
    // The device object must be set in the handheld state before anything here is called; it is
    // used without a check.
    return *HandheldState().PocketPc;
}

bool FailConnect()
{
    // Called directly, since DisconnectRAPI does nothing while the connected flag is still false.
    Device().CeRapiUninit();
    return false;
}

// The result of a failed device call: 6 with a device error, else the other
// code. The error is read before the connection is closed.
qint32 DeviceErrorOr(qint32 otherwise)
{
    return Device().CeRapiGetError() != 0 ? TransferResult::DeviceError : otherwise;
}

qint32 DisconnectWith(qint32 result)
{
    // The result must be worked out before this call. In DisconnectWith(DeviceErrorOr(...)) the
    // argument is evaluated first, so the device error is read while the session is still open.
    DisconnectRAPI();
    return result;
}

}  // namespace

bool ConnectRAPI()
{
    HandheldStateRecord& st = HandheldState();
    if (st.IsRAPIConnected) {
        // False here means that no new session was made, not that there is none; IsRAPIConnected
        // tells the two apart.
        return false;
    }
    platform::PocketPcDevice& device = Device();
    device.SetRoot(DeviceFolder(SyncDevice::PocketPC));
    platform::RapiInitRecord init;
    init.cbSize = 12;
    if (device.CeRapiInitEx(init) != platform::kRapiOk || init.hrRapiInit != platform::kRapiOk) {
        return FailConnect();
    }
    // CeRapiInitEx returns before the connection stands; the device signals this event when the
    // attempt has ended.
    const int event = init.heRapiInit;
    if (!platform::Timers().WaitFor(kRapiConnectWaitMs, [&device, event] { return device.IsEventSignalled(event); })) {
        return FailConnect();
    }
    // The event also comes when the attempt failed, so the result in the record is checked a
    // second time.
    if (init.hrRapiInit != platform::kRapiOk) {
        return FailConnect();
    }
    st.IsRAPIConnected = true;
    return true;
}

bool DisconnectRAPI()
{
    HandheldStateRecord& st = HandheldState();
    // Makes a second call harmless, for instance Terminate after a failed copy has already closed
    // the session.
    if (st.IsRAPIConnected) {
        Device().CeRapiUninit();
        st.IsRAPIConnected = false;
    }
    return true;
}

bool IsRAPIConnected()
{
    return HandheldState().IsRAPIConnected;
}

qint64 DeviceChunkSize(qint64 length)
{
    // About a twentieth of the file: 1000 bytes give 50. For 10 bytes, 0.5 rounds to the even 0,
    // and the whole length is used instead, as a chunk of 0 would keep the write loop from ever
    // advancing.
    const qint64 chunk = qint64(RoundHalfEven(double(length) / 20.0));
    return chunk == 0 ? length : chunk;
}

qint32 CopyFileToCE(const QString& Source, const QString& dest, const bool& Overwrite)
{
    if (!IsRAPIConnected()) {
        return TransferResult::DeviceError;
    }
    platform::PocketPcDevice& device = Device();
    if (!Overwrite) {
        platform::DeviceFindData found;
        // Searching for the target tests whether it exists without opening it. When nothing is
        // found, the error code separates a free name from a failed call.
        const qint64 search = device.CeFindFirstFile(dest, found);
        if (search != platform::kInvalidDeviceHandle) {
            device.CeFindClose(search);
            return DisconnectWith(TransferResult::TargetExists);
        }
        if (device.CeRapiGetError() != 0) {
            return DisconnectWith(TransferResult::DeviceError);
        }
    }
    // Checked before the device file is created, because creating it would already have emptied an
    // existing target.
    if (!QFileInfo(Source).isFile()) {
        return TransferResult::SourceUnreadable;
    }
    const qint64 file = device.CeCreateFile(dest, platform::kDeviceGenericWrite, platform::kDeviceShareRead,
                                            platform::kDeviceCreateAlways, platform::kDeviceNormalAttributes);
    if (file == platform::kInvalidDeviceHandle) {
        return DisconnectWith(DeviceErrorOr(TransferResult::DeviceFileNotCreated));
    }
    QByteArray bytes;
    const qint64 length = ReadFileToBytes(Source, bytes);
    if (length == 0) {
        return DisconnectWith(TransferResult::SourceEmpty);
    }
    qint64 chunk = DeviceChunkSize(length);
    qint64 offset = 0;
    while (offset < length) {
        quint32 written = 0;
        if (device.CeWriteFile(file, bytes.constData() + offset, quint32(chunk), written) != 1) {
            return DisconnectWith(DeviceErrorOr(TransferResult::WriteFailed));
        }
        offset += chunk;
        // Shortens the last write to what is left. For 1010 bytes the chunk is 50; after 20 writes
        // the offset is 1000 and the chunk becomes 10, and after the next write nothing remains.
        if (length - offset < chunk) {
            chunk = length - offset;
        }
    }
    device.CeCloseHandle(file);
    return TransferResult::Copied;
}

qint32 CopyFileFromCE(const QString& Source, const QString& dest, const bool& Overwrite)
{
    if (!IsRAPIConnected()) {
        return TransferResult::DeviceError;
    }
    if (!Overwrite && QFileInfo::exists(dest)) {
        return DisconnectWith(TransferResult::TargetExists);
    }
    platform::PocketPcDevice& device = Device();
    const qint64 file = device.CeCreateFile(Source, platform::kDeviceGenericRead, platform::kDeviceShareRead,
                                            platform::kDeviceOpenExisting, platform::kDeviceNormalAttributes);
    if (file == platform::kInvalidDeviceHandle) {
        // Without a device error the link itself works and only this file could not be opened, so
        // the session is kept for the next one.
        if (device.CeRapiGetError() == 0) {
            return TransferResult::SourceUnreadable;
        }
        return DisconnectWith(TransferResult::DeviceError);
    }
    quint32 sizeHigh = 0;
    const quint32 size = device.CeGetFileSize(file, &sizeHigh);
    if (size == platform::kInvalidDeviceFileSize) {
        return DisconnectWith(DeviceErrorOr(TransferResult::SourceUnreadable));
    }
    QByteArray buffer;
    quint32 read = 0;
    // A short read would pass a cut file off as the whole one.
    if (!device.CeReadFile(file, buffer, size, read) || read != size) {
        return DisconnectWith(DeviceErrorOr(TransferResult::SourceUnreadable));
    }
    // The desktop file is touched only after the whole file has been read, so a failed read leaves
    // an older copy as it was.
    if (!WriteBytesToFile(dest, buffer)) {
        return DisconnectWith(TransferResult::WriteFailed);
    }
    device.CeCloseHandle(file);
    return TransferResult::Copied;
}

qint64 ReadFileToBytes(const QString& path, QByteArray& buffer)
{
    // Emptied first so that a failure never leaves old contents behind. The answer 0 stands for an
    // unreadable file as well as an empty one.
    buffer.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so the file's error state is asked; a partly read
    // file is dropped.
    if (file.error() != QFileDevice::NoError) {
        return 0;
    }
    buffer = std::move(bytes);
    return buffer.size();
}

bool WriteBytesToFile(const QString& path, const QByteArray& buffer)
{
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write keeps the previous file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(buffer) != buffer.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

qint32 clsPPCFileTransfer::CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite)
{
    return CopyFileFromCE(Source, dest, Overwrite);
}

qint32 clsPPCFileTransfer::CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite)
{
    return CopyFileToCE(Source, dest, Overwrite);
}

void clsPPCFileTransfer::Initialize()
{
    // The result is dropped here; after a failed connect the copies answer DeviceError because the
    // flag is still false.
    ConnectRAPI();
}

void clsPPCFileTransfer::Terminate()
{
    DisconnectRAPI();
}
