// The phone vendor's link runtime, standing in over the folder that stands
// for the phone (a missing folder: no phone connected). The runtime hands
// out connection objects; through one, the program sees the phone's drives
// (the one-letter subfolders of the phone folder: "C:\" is "C"), lists a
// folder's subfolders (full paths ending in "\") and files (names), and asks
// for copies in either direction. A copy request answers its id at once;
// the copy itself happens later, on the timer seam, and its completion comes
// as an event with the id and a completion code.
//
// Only the connection object that made a request receives its events, and
// only while it lives and has a receiver: a released object's copies still
// run, unheard. A runtime error (a released object, a folder that is not on
// the phone, a fault a test injects) is thrown as SymbianError, as the
// runtime's calls raise theirs.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <memory>
#include <stdexcept>

namespace platform {

// Completion codes of a copy.
inline constexpr qint32 kSymbianCopied = 0;
inline constexpr qint32 kSymbianSourceUnreadable = 1;
inline constexpr qint32 kSymbianTargetKept = 2;      // an existing target not replaced
inline constexpr qint32 kSymbianWriteFailed = 3;
inline constexpr qint32 kSymbianNoDevice = 4;        // the phone went away
inline constexpr qint32 kSymbianCancelled = 5;       // a progress event asked to cancel
// The answer to an existing target that replaces it.
inline constexpr qint32 kSymbianOverwriteReplace = 3;
// How long a copy takes on the timer seam unless a test says otherwise.
inline constexpr int kSymbianCopyMs = 40;

class SymbianError : public std::runtime_error {
public:
    explicit SymbianError(const QString& description) : std::runtime_error(description.toStdString()) {}
};

// The events of a connection object; the defaults do nothing.
class SymbianEvents {
public:
    virtual ~SymbianEvents() = default;
    virtual void DeviceCopyStorageFileComplete(qint32 RequestID, qint32 CompletionCode);
    virtual void DeviceCopyStorageFileProgress(qint32 RequestID, const QString& Froms, const QString& Tos,
                                               qint32 PercentComplete, bool& cancel);
    virtual void DeviceCopyStorageFileError(qint32 RequestID, const QString& ErrorDescription, qint32 ErrorCode,
                                            bool CanContinue, bool& Continue);
    // OverwriteFile comes as 0; kSymbianOverwriteReplace replaces the target.
    // Dates are day numbers since 1899-12-30.
    virtual void DeviceCopyStorageFileExistingFileFound(qint32 RequestID, const QString& FileName,
                                                        double TargetFileDateTime, qint64 TargetFileSyzeBytes,
                                                        double SourceFileDateTime, qint64 SourceFileSizeBytes,
                                                        qint32& OverwriteFile, bool& cancel);
    virtual void DeviceConnected(const QString& Device);
    virtual void DeviceDisconnected(const QString& DeviceId);
};

// Faults a test injects. Names are compared without letter case.
struct SymbianFaults {
    bool noRuntime = false;           // creating a connection object fails
    bool noDevice = false;            // the device list is empty with the folder there
    bool neverComplete = false;       // the copy never happens and its completion never comes
    QStringList neverCompleteNames;   //   only for these files (empty: all)
    qint32 completionError = 0;       // when not 0, the copy is not done and completes with it
    QStringList completionErrorNames; //   only for these files (empty: all)
    bool foreignCompletion = false;   // each completion is preceded by one for another id
    int failRequestAt = -1;           // the n-th copy request (0 first) raises a runtime error
    bool failListing = false;         // listing a folder's subfolders or files raises one
    int copyMs = kSymbianCopyMs;      // how long a copy takes
};

class SymbianRuntime;
class SymbianDevice;

// A folder of the phone, by its full path (always ending in "\").
class SymbianFolder {
public:
    QString Path() const { return path_; }
    // The subfolders' full paths and the files' names, sorted by name.
    QStringList SubFolders() const;
    QStringList FileNames() const;
    // Asks for the phone file name (of this folder) to be copied into the
    // desktop folder; answers the request id.
    qint32 CopyFileOut(const QString& fileName, const QString& desktopFolder) const;
    // Asks for the desktop file (a full path) to be copied into this folder;
    // answers the request id.
    qint32 CopyFileIn(const QString& desktopFile) const;

private:
    friend class SymbianDevice;
    SymbianFolder(std::weak_ptr<SymbianRuntime> runtime, int connection, QString path, QString local);
    SymbianRuntime& Runtime() const;
    std::weak_ptr<SymbianRuntime> runtime_;
    int connection_ = 0;
    QString path_;
    QString local_;
};

class SymbianDevice {
public:
    // The drives' root folders ("C:\", "D:\"), sorted.
    QStringList Drives() const;
    // The folder object of a full phone path ("C:\system\APPS\"); a runtime
    // error when the phone has no such folder.
    SymbianFolder Folder(const QString& path) const;

private:
    friend class SymbianConnection;
    SymbianDevice(std::weak_ptr<SymbianRuntime> runtime, int connection);
    std::weak_ptr<SymbianRuntime> runtime_;
    int connection_ = 0;
};

class SymbianConnection {
public:
    ~SymbianConnection();
    SymbianConnection(const SymbianConnection&) = delete;
    SymbianConnection& operator=(const SymbianConnection&) = delete;

    // Where this object's events go (nullptr: nowhere).
    void SetEvents(SymbianEvents* events) { events_ = events; }
    SymbianEvents* Events() const { return events_; }
    // The connected devices: 1 while the phone is there, else 0. A change
    // since this object last looked raises DeviceConnected or
    // DeviceDisconnected.
    int DeviceCount();
    // The device at a 1-based position; a runtime error when there is none.
    SymbianDevice Device(int position);

private:
    friend class SymbianRuntime;
    SymbianConnection(std::weak_ptr<SymbianRuntime> runtime, int serial, bool present);
    std::weak_ptr<SymbianRuntime> runtime_;
    int serial_ = 0;
    bool present_ = false;
    SymbianEvents* events_ = nullptr;
};

class SymbianRuntime : public std::enable_shared_from_this<SymbianRuntime> {
public:
    static std::shared_ptr<SymbianRuntime> Make();
    ~SymbianRuntime();
    SymbianRuntime(const SymbianRuntime&) = delete;
    SymbianRuntime& operator=(const SymbianRuntime&) = delete;

    // The folder standing for the phone, read at every call.
    void SetRoot(const QString& root) { root_ = root; }
    QString Root() const { return root_; }
    SymbianFaults& Faults() { return faults_; }

    // A new connection object; nullptr when the runtime is not there.
    std::unique_ptr<SymbianConnection> CreateConnection();

    // What a test reads back: connection objects alive, copies not yet done,
    // requests ever made.
    int LiveConnections() const { return int(live_.size()); }
    int PendingCopies() const { return int(pending_.size()); }
    int RequestCount() const { return requests_; }

private:
    friend class SymbianConnection;
    friend class SymbianDevice;
    friend class SymbianFolder;
    struct Copy {
        int connection = 0;
        QString from;   // local paths
        QString to;
        QString fileName;
        int timer = 0;
    };
    SymbianRuntime() = default;

    bool DevicePresent() const;
    // The local folder of a full phone path; a runtime error when the phone
    // has none there.
    QString LocalFolder(int connection, const QString& path) const;
    void CheckConnection(int connection) const;
    qint32 Request(int connection, const QString& from, const QString& to);
    void Complete(qint32 id);
    qint32 DoCopy(qint32 id, const Copy& copy);
    SymbianEvents* EventsOf(int connection) const;
    void Release(int connection);

    QString root_;
    SymbianFaults faults_;
    std::map<int, SymbianConnection*> live_;
    std::map<qint32, Copy> pending_;
    int nextConnection_ = 1;
    qint32 nextRequest_ = 1;
    int requests_ = 0;
};

}  // namespace platform
