/*
 * Serves the remote API's calls from a local folder. CeRapiInitEx decides at once whether the
 * connection stands and signals its event immediately, after a delay or not at all. Calls that
 * reach the folder pass BeginCall first, then the injected faults, and then work on an open file
 * or a search found by its handle. lastError_ holds only the latest call's error, so it has to be
 * read before the next call is made.
 */
#include "platform/devices/pocket_pc_device.h"

#include "platform/devices/device_paths.h"
#include "platform/ui/timer_source.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

PocketPcDevice::PocketPcDevice() = default;

PocketPcDevice::~PocketPcDevice()
{
    // The timer's callback uses this object, so it must not fire after the object is gone.
    StopSignalTimer();
}

void PocketPcDevice::StopSignalTimer()
{
    if (signalTimer_ != 0) {
        Timers().StopTimer(signalTimer_);
        signalTimer_ = 0;
    }
}

bool PocketPcDevice::BeginCall()
{
    // Cleared first, so an error of an earlier call is not taken for one of this call.
    lastError_ = kRapiOk;
    if (!initialised_ || !QFileInfo(root_).isDir()) {
        lastError_ = kDeviceNotConnected;
        return false;
    }
    return true;
}

bool PocketPcDevice::Fail(qint32 error)
{
    // An injected error of 0 leaves lastError_ at kRapiOk: the call fails, yet no device error is
    // reported. The constant false lets callers return the failure in one statement.
    lastError_ = error;
    return false;
}

qint32 PocketPcDevice::CeRapiInitEx(RapiInitRecord& init)
{
    lastError_ = kRapiOk;
    ++initCount_;
    // A signal still pending from an earlier start is dropped, and that start's event stays
    // unsignalled.
    StopSignalTimer();
    if (faults_.refuseConnection) {
        return kRapiFailed;
    }
    // Event numbers begin at 1, so the 0 of a fresh record names no event.
    const int event = nextEvent_++;
    init.heRapiInit = event;
    // The call itself returns kRapiOk even when the folder is missing; only this field tells the
    // caller that the connection failed.
    init.hrRapiInit = QFileInfo(root_).isDir() ? kRapiOk : kRapiFailed;
    initialised_ = init.hrRapiInit == kRapiOk;
    events_[event] = false;
    if (faults_.neverSignal) {
        return kRapiOk;
    }
    if (faults_.signalDelayMs > 0) {
        signalTimer_ = Timers().StartTimer(faults_.signalDelayMs, true, [this, event] {
            // The timer has fired, so its number is forgotten and StopSignalTimer will not stop it
            // later.
            signalTimer_ = 0;
            events_[event] = true;
        });
    } else {
        events_[event] = true;
    }
    return kRapiOk;
}

bool PocketPcDevice::IsEventSignalled(int event) const
{
    // Looked up without inserting; an unknown event counts as not signalled.
    const auto it = events_.find(event);
    return it != events_.end() && it->second;
}

qint32 PocketPcDevice::CeRapiUninit()
{
    ++uninitCount_;
    lastError_ = kRapiOk;
    // A connection still coming up is given up.
    StopSignalTimer();
    // A search already made keeps its list of names, as the device handed
    // them over; open files are closed.
    files_.clear();
    // From here BeginCall refuses, while CeFindNextFile and CeFindClose, which do not ask it,
    // still serve the searches kept.
    initialised_ = false;
    return kRapiOk;
}

qint64 PocketPcDevice::CeFindFirstFile(const QString& pattern, DeviceFindData& data)
{
    if (!BeginCall()) {
        return kInvalidDeviceHandle;
    }
    if (faults_.failFind) {
        Fail(faults_.findError);
        return kInvalidDeviceHandle;
    }
    QString normal = pattern;
    normal.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Splits the pattern at its last separator: "\Docs\*.txt" gives the folder "\Docs" and the
    // mask "*.txt". Without a separator the folder part is empty and the root itself is searched.
    const qsizetype cut = normal.lastIndexOf(QLatin1Char('\\'));
    const QString mask = normal.mid(cut + 1);
    const std::optional<QString> folder = MapDevicePath(root_, normal.left(cut < 0 ? 0 : cut));
    if (!folder || mask.isEmpty()) {
        Fail(kDeviceLinkFailed);
        return kInvalidDeviceHandle;
    }
    Search search;
    // The names are taken once, in name order and without folders, so later changes on the disk do
    // not reach a running search.
    const QStringList names = QDir(*folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (MatchesDevicePattern(name, mask)) {
            search.names << name;
        }
    }
    // Finding nothing is no device error: lastError_ stays at kRapiOk, which tells this case from
    // a broken link.
    if (search.names.isEmpty()) {
        return kInvalidDeviceHandle;
    }
    data.cFileName = search.names[0];
    // The first name goes out with this call, so the next one starts at index 1.
    search.next = 1;
    // Files and searches draw from the same counter, so a number does not stand for both.
    const qint64 handle = nextHandle_++;
    searches_[handle] = std::move(search);
    return handle;
}

bool PocketPcDevice::CeFindNextFile(qint64 search, DeviceFindData& data)
{
    lastError_ = kRapiOk;
    const auto it = searches_.find(search);
    // An unknown handle and the end of the list answer alike, without an error.
    if (it == searches_.end() || it->second.next >= it->second.names.size()) {
        return false;
    }
    data.cFileName = it->second.names[it->second.next++];
    return true;
}

bool PocketPcDevice::CeFindClose(qint64 search)
{
    lastError_ = kRapiOk;
    return searches_.erase(search) != 0;
}

qint64 PocketPcDevice::CeCreateFile(const QString& path, quint32 access, quint32 share, quint32 creation,
                                    quint32 attributes)
{
    Q_UNUSED(share);
    Q_UNUSED(attributes);
    if (!BeginCall()) {
        return kInvalidDeviceHandle;
    }
    const std::optional<QString> local = MapDevicePath(root_, path);
    if (!local) {
        Fail(kDeviceLinkFailed);
        return kInvalidDeviceHandle;
    }
    // An empty failCreateName makes every file fail; otherwise only the file of that name does, in
    // any letter case.
    if (faults_.failCreate &&
        (faults_.failCreateName.isEmpty() ||
         QFileInfo(*local).fileName().compare(faults_.failCreateName, Qt::CaseInsensitive) == 0)) {
        Fail(faults_.createError);
        return kInvalidDeviceHandle;
    }
    auto file = std::make_unique<QFile>(*local);
    QIODevice::OpenMode mode;
    // Two combinations are served: creating with write access and opening an existing file with
    // read access. Others count as a link failure.
    if (creation == kDeviceCreateAlways && (access & kDeviceGenericWrite) != 0) {
        mode = QIODevice::WriteOnly | QIODevice::Truncate;
    } else if (creation == kDeviceOpenExisting && (access & kDeviceGenericRead) != 0) {
        // A missing file answers the invalid handle with no error set, unlike a fault of the link.
        if (!QFileInfo(*local).isFile()) {
            return kInvalidDeviceHandle;
        }
        mode = QIODevice::ReadOnly;
    } else {
        Fail(kDeviceLinkFailed);
        return kInvalidDeviceHandle;
    }
    if (!file->open(mode)) {
        return kInvalidDeviceHandle;
    }
    const qint64 handle = nextHandle_++;
    // Writes are counted per opening, so failWriteAtChunk starts again from 0 with each new
    // handle.
    files_[handle] = OpenFile{std::move(file), 0};
    return handle;
}

bool PocketPcDevice::CeReadFile(qint64 file, QByteArray& buffer, quint32 toRead, quint32& read)
{
    read = 0;
    if (!BeginCall()) {
        return false;
    }
    const auto it = files_.find(file);
    if (it == files_.end()) {
        return Fail(kDeviceLinkFailed);
    }
    if (faults_.failRead) {
        return Fail(faults_.readError);
    }
    // The end of the file is a success with read at 0: ten bytes read in fours give 4, 4, 2 and
    // then 0.
    buffer = it->second.file->read(toRead);
    if (it->second.file->error() != QFileDevice::NoError) {
        return false;
    }
    read = quint32(buffer.size());
    return true;
}

int PocketPcDevice::CeWriteFile(qint64 file, const char* data, quint32 toWrite, quint32& written)
{
    written = 0;
    // Noted before the checks, so refused and failed writes appear in the list as well.
    writeSizes_ << qint64(toWrite);
    if (!BeginCall()) {
        return 0;
    }
    const auto it = files_.find(file);
    if (it == files_.end()) {
        Fail(kDeviceLinkFailed);
        return 0;
    }
    // Counted before the fault is tested, so the fault hits once: with failWriteAtChunk at 1 the
    // second write fails and a third goes through. The default of -1 matches no write.
    const int index = it->second.writes++;
    if (index == faults_.failWriteAtChunk) {
        Fail(faults_.writeError);
        return 0;
    }
    const qint64 n = it->second.file->write(data, qint64(toWrite));
    // After a short write, written stays 0 even though some bytes may have been taken.
    if (n != qint64(toWrite)) {
        return 0;
    }
    written = toWrite;
    return 1;
}

quint32 PocketPcDevice::CeGetFileSize(qint64 file, quint32* sizeHigh)
{
    if (sizeHigh != nullptr) {
        *sizeHigh = 0;
    }
    if (!BeginCall()) {
        return kInvalidDeviceFileSize;
    }
    const auto it = files_.find(file);
    if (it == files_.end()) {
        Fail(kDeviceLinkFailed);
        return kInvalidDeviceFileSize;
    }
    if (faults_.failSize) {
        Fail(faults_.sizeError);
        return kInvalidDeviceFileSize;
    }
    // The size is handed over in two halves: 0x140000000 gives 1 in sizeHigh and 0x40000000 as the
    // result.
    const qint64 size = it->second.file->size();
    if (sizeHigh != nullptr) {
        *sizeHigh = quint32(quint64(size) >> 32);
    }
    return quint32(size & 0xFFFFFFFF);
}

bool PocketPcDevice::CeCloseHandle(qint64 handle)
{
    lastError_ = kRapiOk;
    const auto it = files_.find(handle);
    if (it == files_.end()) {
        return false;
    }
    // Flushed explicitly, because destroying the QFile would close it without reporting a failed
    // write. The handle is gone afterwards in either case.
    const bool flushed = it->second.file->flush();
    files_.erase(it);
    return flushed;
}

}  // namespace platform
