/*
 * Carries out the phone's transfer calls as file copies between the desktop and the root folder.
 * AFNokiaRapiInit hands out a connection number, which a copy has to present. Both copy calls run
 * through Transfer, which logs the call, maps the device side below the root and leaves the
 * copying to Copy.
 */
#include "platform/devices/nokia_library.h"

#include "platform/devices/device_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {
namespace {

constexpr qint32 kCopied = 0;
constexpr qint32 kSourceUnreadable = 1;
constexpr qint32 kTargetExists = 4;
constexpr qint32 kTargetUnwritable = 5;
constexpr qint32 kNoConnection = 6;

}  // namespace

QString NokiaLibrary::Decode(const QByteArray& path) const
{
    return decode_ ? decode_(path) : QString::fromUtf8(path);
}

qint32 NokiaLibrary::AFNokiaRapiInit(qint32& handle)
{
    // Logged before the handle is overwritten, so the log keeps the value the caller passed in.
    calls_ << Call{QStringLiteral("AFNokiaRapiInit"), handle, {}, {}, 0};
    if (!QFileInfo(root_).isDir()) {
        handle = 0;
        return kNoConnection;
    }
    // Numbers are not reused: after a second start gives 2, a copy with handle 1 answers 6.
    connection_ = nextConnection_++;
    handle = connection_;
    return kCopied;
}

qint32 NokiaLibrary::AFNokiaRapiUninit(qint32& handle)
{
    calls_ << Call{QStringLiteral("AFNokiaRapiUninit"), handle, {}, {}, 0};
    // An outdated handle does not end the current connection, though the caller's handle is zeroed
    // and the answer is 0 either way.
    if (handle != 0 && handle == connection_) {
        connection_ = 0;
    }
    handle = 0;
    return kCopied;
}

qint32 NokiaLibrary::AFNokiaRapiGetFileFromDevice(qint32 handle, const QByteArray& source, const QByteArray& dest,
                                                  qint32 overwrite)
{
    return Transfer(QStringLiteral("AFNokiaRapiGetFileFromDevice"), handle, source, dest, overwrite, true);
}

qint32 NokiaLibrary::AFNokiaRapiSendFileToDevice(qint32 handle, const QByteArray& source, const QByteArray& dest,
                                                 qint32 overwrite)
{
    return Transfer(QStringLiteral("AFNokiaRapiSendFileToDevice"), handle, source, dest, overwrite, false);
}

qint32 NokiaLibrary::Transfer(const QString& callName, qint32 handle, const QByteArray& source,
                              const QByteArray& dest, qint32 overwrite, bool fromDevice)
{
    calls_ << Call{callName, handle, source, dest, overwrite};
    // Answered after logging but before the checks, so it holds even without a connection.
    if (ForcedResult) {
        return *ForcedResult;
    }
    // Only the device's side is held below the root; the desktop path is used as decoded.
    const std::optional<QString> onDevice = MapDevicePath(root_, Decode(fromDevice ? source : dest));
    if (handle == 0 || handle != connection_ || !QFileInfo(root_).isDir() || !onDevice) {
        return kNoConnection;
    }
    const QString onDesktop = Decode(fromDevice ? dest : source);
    return fromDevice ? Copy(*onDevice, onDesktop, overwrite) : Copy(onDesktop, *onDevice, overwrite);
}

qint32 NokiaLibrary::Copy(const QString& from, const QString& to, qint32 overwrite) const
{
    QFile source(from);
    // Tested before the target, so a missing source answers 1 even when the target exists too.
    if (!source.open(QIODevice::ReadOnly)) {
        return kSourceUnreadable;
    }
    if (overwrite == 0 && QFileInfo::exists(to)) {
        return kTargetExists;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        return kSourceUnreadable;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing target as
    // it was.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        return kTargetUnwritable;
    }
    return kCopied;
}

}  // namespace platform
