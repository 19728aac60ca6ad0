/*
 * Answers the install aide's calls from the folders below the root. The user list is read from the
 * disk again for each call, so an index holds only as long as the folders stay the same. Calls
 * that name a user find the folder through UserFolder, and text results go out through FillBuffer.
 * Installing and removing change the user's queue folder, nothing else.
 */
#include "platform/devices/palm_desktop.h"

#include "platform/devices/device_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

QStringList PalmDesktop::Users() const
{
    if (root_.isEmpty()) {
        return {};
    }
    QStringList users;
    for (const QString& name : QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (IsPlainDeviceName(name)) {
            users << name;
        }
    }
    return users;
}

QString PalmDesktop::UserFolder(const QString& user) const
{
    // The name must equal a listed folder, letter case included. An empty result stands for no
    // such user.
    if (!IsPlainDeviceName(user) || !Users().contains(user)) {
        return QString();
    }
    return root_ + QLatin1Char('/') + user;
}

qint32 PalmDesktop::FillBuffer(const QString& text, QString& buffer, qint32 size)
{
    // Room for the text and its ending zero.
    if (size <= text.size() || buffer.size() < size) {
        return -2;
    }
    // The caller sizes the buffer beforehand and its length stays the same: "Ann" replaces the
    // first four characters, the zero among them, so a size of 3 answers -2 and a size of 4 fits.
    buffer.replace(0, text.size() + 1, text + QChar(0));
    return 0;
}

qint32 PalmDesktop::PltGetUserCount()
{
    Calls << QStringLiteral("PltGetUserCount");
    // Changes the count alone; PltGetUser still goes by the folders and answers -1 past their end.
    if (ForcedUserCount) {
        return *ForcedUserCount;
    }
    return static_cast<qint32>(Users().size());
}

qint32 PalmDesktop::PltGetUser(qint32 index, QString& buffer, qint32 size)
{
    Calls << QStringLiteral("PltGetUser %1").arg(index);
    const QStringList users = Users();
    if (index < 0 || index >= users.size()) {
        return -1;
    }
    return FillBuffer(users.at(index), buffer, size);
}

qint32 PalmDesktop::PltGetUserDirectory(const QString& user, QString& buffer, qint32 size)
{
    Calls << QStringLiteral("PltGetUserDirectory ") + user;
    const QString folder = UserFolder(user);
    return folder.isEmpty() ? -1 : FillBuffer(folder, buffer, size);
}

qint32 PalmDesktop::PltInstallFile(const QString& user, const QString& file)
{
    Calls << QStringLiteral("PltInstallFile ") + user + QLatin1Char(' ') + QFileInfo(file).fileName();
    if (ForcedInstallResult) {
        return *ForcedInstallResult;
    }
    const QString folder = UserFolder(user);
    if (folder.isEmpty() || !QFileInfo(file).isFile()) {
        return -1;
    }
    const QString queue = folder + QStringLiteral("/Install");
    const QString target = queue + QLatin1Char('/') + QFileInfo(file).fileName();
    // Asked before copying, because QFile::copy does not overwrite and its failure would answer -1
    // instead of the code for a queued file.
    if (QFileInfo::exists(target)) {
        return kAlreadyQueued;
    }
    // mkpath also succeeds when the folder is there already, so the first install creates the
    // queue and later ones reuse it.
    if (!QDir().mkpath(queue) || !QFile::copy(file, target)) {
        return -1;
    }
    return 0;
}

qint32 PalmDesktop::PltRemoveInstallFile(const QString& user, const QString& file)
{
    Calls << QStringLiteral("PltRemoveInstallFile ") + user + QLatin1Char(' ') + QFileInfo(file).fileName();
    const QString folder = UserFolder(user);
    // Only the name part counts: "/tmp/a.prc" removes "a.prc" from the queue, whether or not the
    // local file still exists.
    const QString name = QFileInfo(file).fileName();
    if (folder.isEmpty() || !IsPlainDeviceName(name)) {
        return -1;
    }
    return QFile::remove(folder + QStringLiteral("/Install/") + name) ? 0 : -1;
}

qint32 PalmDesktop::HsGetSyncStatus(qint32& status)
{
    // A forced 0 does not end the call; the status then still comes from the marker. When the call
    // fails, the caller's status is left unchanged.
    if (ForcedStatusCallResult && *ForcedStatusCallResult != 0) {
        return *ForcedStatusCallResult;
    }
    if (root_.isEmpty() || !QFileInfo(root_).isDir()) {
        return -1;
    }
    status = QFileInfo::exists(HotSyncMarker()) ? 1 : 0;
    return 0;
}

QString PalmDesktop::HotSyncMarker() const
{
    return root_ + QStringLiteral("/HotSync.running");
}

QString TextToFirstZero(const QString& buffer)
{
    // Without a zero the whole buffer is the text.
    const qsizetype zero = buffer.indexOf(QChar(0));
    return zero < 0 ? buffer : buffer.left(zero);
}

}  // namespace platform
