/*
 * Plays a phone link over a local folder: the runtime gives out a connection, the connection a
 * device, the device a folder, and each holds the runtime weakly. Device and folder also carry the
 * connection's serial, which must still be in the runtime's live map when they reach the phone, or
 * the call throws. A copy request is parked in the pending map with a timer; when that fires,
 * Complete removes the entry, DoCopy moves the bytes, and events go to whatever receiver the
 * connection has at that moment. Handlers run in the middle of this work and may release the
 * connection, so receivers are looked up afresh for each event.
 */
#include "platform/devices/symbian_connect.h"

#include "platform/devices/device_paths.h"
#include "platform/ui/timer_source.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {
namespace {

// Another request's id, far from any this runtime hands out in a test.
constexpr qint32 kForeignIdOffset = 1000000;
// 1970-01-01 counted in days from 1899-12-30, the zero day of the dates in the events.
constexpr double kUnixEpochDay = 25569.0;
constexpr double kMsPerDay = 86400000.0;

// Holds the runtime strongly for the length of the caller's work, so an event handler that drops
// the last outside owner cannot destroy it in the middle of a call.
std::shared_ptr<SymbianRuntime> Lock(const std::weak_ptr<SymbianRuntime>& runtime)
{
    std::shared_ptr<SymbianRuntime> locked = runtime.lock();
    if (!locked) {
        throw SymbianError(QStringLiteral("The runtime is not running."));
    }
    return locked;
}

bool NameIn(const QString& name, const QStringList& names)
{
    return names.isEmpty() || names.contains(name, Qt::CaseInsensitive);
}

// A full phone path with its one trailing "\".
QString FolderPath(QString path)
{
    // Slashes are turned first so the loop has one kind of separator to test: "C:/system//"
    // becomes "C:\system\\", loses one and ends as "C:\system\". Doubled separators inside the
    // path stay, and an empty path becomes a lone "\".
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.endsWith(QStringLiteral("\\\\"))) {
        path.chop(1);
    }
    return path.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('\\');
}

bool StartsWithDrive(const QString& path)
{
    // The size test must come before the indexing. isLetter accepts letters of any script, so the
    // 0x80 bound narrows it to A-Z and a-z.
    return path.size() >= 2 && path[0].isLetter() && path[0].unicode() < 0x80 && path[1] == QLatin1Char(':');
}

double DayNumber(const QFileInfo& info)
{
    // The fraction is the time of day in UTC: 129600000 ms is 1.5 days, giving 25570.5, noon on
    // 1970-01-02.
    return kUnixEpochDay + double(info.lastModified().toMSecsSinceEpoch()) / kMsPerDay;
}

}  // namespace

// With these empty bodies the reference arguments keep what the caller put in them, so a receiver
// that overrides nothing cancels nothing and leaves an existing target in place.
void SymbianEvents::DeviceCopyStorageFileComplete(qint32, qint32) {}
void SymbianEvents::DeviceCopyStorageFileProgress(qint32, const QString&, const QString&, qint32, bool&) {}
void SymbianEvents::DeviceCopyStorageFileError(qint32, const QString&, qint32, bool, bool&) {}
void SymbianEvents::DeviceCopyStorageFileExistingFileFound(qint32, const QString&, double, qint64, double, qint64,
                                                           qint32&, bool&)
{
}
void SymbianEvents::DeviceConnected(const QString&) {}
void SymbianEvents::DeviceDisconnected(const QString&) {}

// --- folder ---

SymbianFolder::SymbianFolder(std::weak_ptr<SymbianRuntime> runtime, int connection, QString path, QString local)
    : runtime_(std::move(runtime)), connection_(connection), path_(std::move(path)), local_(std::move(local))
{
}

QStringList SymbianFolder::SubFolders() const
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    runtime->CheckConnection(connection_);
    // QDir lists a missing folder as empty, so the isDir test is what tells a vanished folder from
    // one without entries.
    if (runtime->faults_.failListing || !QFileInfo(local_).isDir()) {
        throw SymbianError(QStringLiteral("The folder cannot be read."));
    }
    QStringList paths;
    for (const QString& name : QDir(local_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        // A name that could not stand as one part of a phone path is not
        // offered as a folder.
        if (IsPlainDeviceName(name)) {
            paths << path_ + name + QLatin1Char('\\');
        }
    }
    return paths;
}

QStringList SymbianFolder::FileNames() const
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    runtime->CheckConnection(connection_);
    if (runtime->faults_.failListing || !QFileInfo(local_).isDir()) {
        throw SymbianError(QStringLiteral("The folder cannot be read."));
    }
    // Names are not filtered here as SubFolders does; CopyFileOut checks the one it is given.
    return QDir(local_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

qint32 SymbianFolder::CopyFileOut(const QString& fileName, const QString& desktopFolder) const
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    if (!IsPlainDeviceName(fileName)) {
        throw SymbianError(QStringLiteral("The file name is not valid."));
    }
    QString target = desktopFolder;
    // Stripping every trailing separator lets the join below add exactly one: "D:/out//" and
    // "a.txt" give "D:/out/a.txt". A folder of just "/" shrinks to nothing and still gives
    // "/a.txt".
    while (target.endsWith(QLatin1Char('/')) || target.endsWith(QLatin1Char('\\'))) {
        target.chop(1);
    }
    return runtime->Request(connection_, local_ + QLatin1Char('/') + fileName, target + QLatin1Char('/') + fileName);
}

// The last part of the desktop path becomes the name on the phone, which is why it must pass the
// name check. Whether the source exists is not tested here; DoCopy finds that out later.
qint32 SymbianFolder::CopyFileIn(const QString& desktopFile) const
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    const QString name = QFileInfo(desktopFile).fileName();
    if (!IsPlainDeviceName(name)) {
        throw SymbianError(QStringLiteral("The file name is not valid."));
    }
    return runtime->Request(connection_, desktopFile, local_ + QLatin1Char('/') + name);
}

// --- device ---

SymbianDevice::SymbianDevice(std::weak_ptr<SymbianRuntime> runtime, int connection)
    : runtime_(std::move(runtime)), connection_(connection)
{
}

QStringList SymbianDevice::Drives() const
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    runtime->CheckConnection(connection_);
    if (!runtime->DevicePresent()) {
        throw SymbianError(QStringLiteral("The device is not connected."));
    }
    QStringList drives;
    for (const QString& name : QDir(runtime->root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Other folders under the root are not drives: "c" is reported as "C:\", while "data" is
        // skipped.
        if (name.size() == 1 && name[0].isLetter() && name[0].unicode() < 0x80) {
            drives << name.toUpper() + QStringLiteral(":\\");
        }
    }
    return drives;
}

SymbianFolder SymbianDevice::Folder(const QString& path) const
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    const QString full = FolderPath(path);
    // The local path is worked out once, here, so a folder object keeps its local folder even if
    // SetRoot later changes the root.
    return SymbianFolder(runtime_, connection_, full, runtime->LocalFolder(connection_, full));
}

// --- connection object ---

SymbianConnection::SymbianConnection(std::weak_ptr<SymbianRuntime> runtime, int serial, bool present)
    : runtime_(std::move(runtime)), serial_(serial), present_(present)
{
}

SymbianConnection::~SymbianConnection()
{
    // Uses lock() and not Lock(), because the runtime may already be gone and a destructor must
    // not throw. Release drops the raw pointer in the live map, which would otherwise dangle.
    if (const std::shared_ptr<SymbianRuntime> runtime = runtime_.lock()) {
        runtime->Release(serial_);
    }
}

// Presence is compared only when this is called, so a phone that goes and comes back between two
// calls raises no event.
int SymbianConnection::DeviceCount()
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    const bool present = runtime->DevicePresent();
    if (present != present_) {
        // Stored before the handler runs, so a handler that calls DeviceCount again does not raise
        // the same change twice.
        present_ = present;
        if (events_ != nullptr) {
            if (present) {
                events_->DeviceConnected(runtime->root_);
            } else {
                events_->DeviceDisconnected(runtime->root_);
            }
        }
    }
    return present ? 1 : 0;
}

SymbianDevice SymbianConnection::Device(int position)
{
    const std::shared_ptr<SymbianRuntime> runtime = Lock(runtime_);
    if (position != 1 || !runtime->DevicePresent()) {
        throw SymbianError(QStringLiteral("There is no such device."));
    }
    return SymbianDevice(runtime_, serial_);
}

// --- runtime ---

std::shared_ptr<SymbianRuntime> SymbianRuntime::Make()
{
    // The constructor is private, which rules out make_shared. Shared ownership is required, since
    // weak_from_this and shared_from_this are used on the runtime.
    return std::shared_ptr<SymbianRuntime>(new SymbianRuntime());
}

SymbianRuntime::~SymbianRuntime()
{
    // Copies still waiting are dropped without being done and without a completion event.
    for (const auto& [id, copy] : pending_) {
        Timers().StopTimer(copy.timer);
    }
}

std::unique_ptr<SymbianConnection> SymbianRuntime::CreateConnection()
{
    if (faults_.noRuntime) {
        return nullptr;
    }
    // Serials only count up, so a device or folder left over from a released connection cannot
    // match a newer one.
    const int serial = nextConnection_++;
    // The connection starts out with the current presence, so a phone already there raises no
    // DeviceConnected on the first DeviceCount.
    std::unique_ptr<SymbianConnection> connection(new SymbianConnection(weak_from_this(), serial, DevicePresent()));
    live_[serial] = connection.get();
    return connection;
}

bool SymbianRuntime::DevicePresent() const
{
    // Looked up on disk each time, so removing the folder acts like unplugging the phone at the
    // next check.
    return !faults_.noDevice && !root_.isEmpty() && QFileInfo(root_).isDir();
}

void SymbianRuntime::CheckConnection(int connection) const
{
    if (live_.count(connection) == 0) {
        throw SymbianError(QStringLiteral("The connection object was released."));
    }
}

QString SymbianRuntime::LocalFolder(int connection, const QString& path) const
{
    CheckConnection(connection);
    if (!DevicePresent()) {
        throw SymbianError(QStringLiteral("The device is not connected."));
    }
    // A path without a drive, one that MapDevicePath cannot map and one that names no existing
    // folder all end in the same error below.
    const std::optional<QString> local =
        StartsWithDrive(path) ? MapDevicePath(root_, path, DriveRule::AsTopFolder) : std::nullopt;
    if (!local || !QFileInfo(*local).isDir()) {
        throw SymbianError(QStringLiteral("The folder is not on the device."));
    }
    return *local;
}

SymbianEvents* SymbianRuntime::EventsOf(int connection) const
{
    const auto it = live_.find(connection);
    // Null covers both a released connection and one without a receiver, so callers need a single
    // test.
    return it == live_.end() ? nullptr : it->second->Events();
}

void SymbianRuntime::Release(int connection)
{
    live_.erase(connection);
}

qint32 SymbianRuntime::Request(int connection, const QString& from, const QString& to)
{
    CheckConnection(connection);
    if (!DevicePresent()) {
        throw SymbianError(QStringLiteral("The device is not connected."));
    }
    // The counter also moves for a refused request: with failRequestAt at 2 the third request
    // throws and the fourth goes through. Requests stopped by the checks above are not counted,
    // and -1 matches none.
    if (requests_++ == faults_.failRequestAt) {
        throw SymbianError(QStringLiteral("The copy could not be started."));
    }
    const qint32 id = nextRequest_++;
    Copy copy{connection, from, to, QFileInfo(to).fileName(), 0};
    const std::weak_ptr<SymbianRuntime> weak = weak_from_this();
    // The callback captures a weak reference and the id, so a waiting copy does not keep the
    // runtime alive.
    copy.timer = Timers().StartTimer(faults_.copyMs, true, [weak, id] {
        if (const std::shared_ptr<SymbianRuntime> runtime = weak.lock()) {
            runtime->Complete(id);
        }
    });
    pending_[id] = copy;
    return id;
}

void SymbianRuntime::Complete(qint32 id)
{
    const auto it = pending_.find(id);
    if (it == pending_.end()) {
        return;
    }
    // Copied out and erased before any handler runs, so handlers that make new requests or read
    // PendingCopies see this one as finished.
    const Copy copy = it->second;
    pending_.erase(it);
    // Kept alive while the program's handlers run.
    const std::shared_ptr<SymbianRuntime> self = shared_from_this();
    if (faults_.neverComplete && NameIn(copy.fileName, faults_.neverCompleteNames)) {
        return;
    }
    if (faults_.foreignCompletion) {
        if (SymbianEvents* events = EventsOf(copy.connection)) {
            // Request 1 is preceded by a completion for 1000001 with the code for success, so a
            // receiver has to compare ids before taking a completion as its own.
            events->DeviceCopyStorageFileComplete(id + kForeignIdOffset, kSymbianCopied);
        }
    }
    const qint32 code = DoCopy(id, copy);
    // A handler above may have released the object.
    if (SymbianEvents* events = EventsOf(copy.connection)) {
        events->DeviceCopyStorageFileComplete(id, code);
    }
}

qint32 SymbianRuntime::DoCopy(qint32 id, const Copy& copy)
{
    // Raises the error event and passes the code back for the completion event, so a failure is
    // reported twice, error first. CanContinue is false, and what the handler leaves in goOn does
    // not alter the result.
    const auto fail = [&](qint32 code, const QString& description) {
        bool goOn = false;
        if (SymbianEvents* now = EventsOf(copy.connection)) {
            now->DeviceCopyStorageFileError(id, description, code, false, goOn);
        }
        return code;
    };
    // Checked again because the phone may have gone since Request accepted the copy.
    if (!DevicePresent()) {
        return fail(kSymbianNoDevice, QStringLiteral("The device is not connected."));
    }
    if (faults_.completionError != 0 && NameIn(copy.fileName, faults_.completionErrorNames)) {
        return fail(faults_.completionError, QStringLiteral("The copy failed."));
    }
    bool cancel = false;
    if (SymbianEvents* events = EventsOf(copy.connection)) {
        events->DeviceCopyStorageFileProgress(id, copy.from, copy.to, 0, cancel);
    }
    if (cancel) {
        return kSymbianCancelled;
    }
    const QFileInfo source(copy.from);
    const QFileInfo target(copy.to);
    if (target.exists()) {
        // Stays 0 when nobody answers, so a copy whose connection was released does not replace an
        // existing file.
        qint32 overwrite = 0;
        if (SymbianEvents* now = EventsOf(copy.connection)) {
            now->DeviceCopyStorageFileExistingFileFound(id, copy.fileName, DayNumber(target), target.size(),
                                                        DayNumber(source), source.size(), overwrite, cancel);
        }
        // Cancelling wins over an overwrite answer given in the same event.
        if (cancel) {
            return kSymbianCancelled;
        }
        if (overwrite != kSymbianOverwriteReplace) {
            return kSymbianTargetKept;
        }
    }
    QFile in(copy.from);
    if (!source.isFile() || !in.open(QIODevice::ReadOnly)) {
        return fail(kSymbianSourceUnreadable, QStringLiteral("The file cannot be read."));
    }
    const QByteArray bytes = in.readAll();
    // readAll returns what it got even when reading broke off, so the error state is what reveals
    // a partial read.
    if (in.error() != QFileDevice::NoError) {
        return fail(kSymbianSourceUnreadable, QStringLiteral("The file cannot be read."));
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an old target as it was.
    QSaveFile out(copy.to);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        return fail(kSymbianWriteFailed, QStringLiteral("The file cannot be written."));
    }
    if (SymbianEvents* now = EventsOf(copy.connection)) {
        // The file is already in place, so setting cancel here has no effect and the code is still
        // kSymbianCopied.
        now->DeviceCopyStorageFileProgress(id, copy.from, copy.to, 100, cancel);
    }
    return kSymbianCopied;
}

}  // namespace platform
