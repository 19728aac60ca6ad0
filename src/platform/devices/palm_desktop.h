// The Palm's install aide and HotSync status library, standing in over the
// folder that stands for the Palm desktop: one subfolder per HotSync user,
// holding its "Backup" folder (the user's data as the last HotSync left it)
// and its install queue "Install". A HotSync counts as running while the
// marker file "HotSync.running" of the Palm folder is present.
//
// Results: 0 done; -512 the file is already in the user's queue; -1 no such
// user, no Palm folder or a file that cannot be read or queued; -2 a result
// buffer too small. A result a test sets is answered in place of the
// folder's.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform {

class PalmDesktop {
public:
    static constexpr qint32 kAlreadyQueued = -512;

    void SetRoot(const QString& root) { root_ = root; }
    const QString& Root() const { return root_; }

    // Settable results: the user count, every install, and the status call.
    std::optional<qint32> ForcedUserCount;
    std::optional<qint32> ForcedInstallResult;
    std::optional<qint32> ForcedStatusCallResult;
    QStringList Calls;

    // The number of HotSync users (the user folders, in name order).
    qint32 PltGetUserCount();
    // Writes the user's name into the buffer from its start, ended by a zero
    // character (the rest of the buffer left as it was); the result is 0, or
    // negative when the index or the size does not fit.
    qint32 PltGetUser(qint32 index, QString& buffer, qint32 size);
    // As PltGetUser, with the local folder of the named user.
    qint32 PltGetUserDirectory(const QString& user, QString& buffer, qint32 size);
    // Queues a copy of the local file for the user's next HotSync.
    qint32 PltInstallFile(const QString& user, const QString& file);
    // Takes the file of that name out of the user's queue.
    qint32 PltRemoveInstallFile(const QString& user, const QString& file);
    // The status is 0 when no HotSync runs; the result 0 when the call
    // itself worked.
    qint32 HsGetSyncStatus(qint32& status);

    // The marker file whose presence means a HotSync is running.
    QString HotSyncMarker() const;

private:
    QStringList Users() const;
    QString UserFolder(const QString& user) const;
    static qint32 FillBuffer(const QString& text, QString& buffer, qint32 size);

    QString root_;
};

// The text of a result buffer up to its first zero character.
QString TextToFirstZero(const QString& buffer);

}  // namespace platform
