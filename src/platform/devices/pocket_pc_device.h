// The Pocket PC's remote API, standing in over the folder that stands for
// the device: the calls the program makes, with their result values. A
// missing folder is a device that is not connected. Tests inject faults and
// read back the size of every write.
//
// CeRapiGetError reports failures of the device link (a fault, the folder
// gone, a path that would leave the folder, a call without a connection);
// a file that simply is not there is no such error.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <memory>

namespace platform {

// Result values of the calls.
inline constexpr qint32 kRapiOk = 0;
inline constexpr qint32 kRapiFailed = qint32(0x80004005);
inline constexpr qint64 kInvalidDeviceHandle = -1;
inline constexpr quint32 kInvalidDeviceFileSize = 0xFFFFFFFFu;
// CeCreateFile's arguments, by the values the remote API defines.
inline constexpr quint32 kDeviceGenericRead = 0x80000000u;
inline constexpr quint32 kDeviceGenericWrite = 0x40000000u;
inline constexpr quint32 kDeviceShareRead = 1;
inline constexpr quint32 kDeviceCreateAlways = 2;
inline constexpr quint32 kDeviceOpenExisting = 3;
inline constexpr quint32 kDeviceNormalAttributes = 0x80;
// Link errors CeRapiGetError reports.
inline constexpr qint32 kDeviceNotConnected = qint32(0x80070015);  // the device is not ready
inline constexpr qint32 kDeviceLinkFailed = qint32(0x8007001F);    // a fault of the link

// The initialisation record: its size, the event the API signals when the
// connection stands, and the connection's result.
struct RapiInitRecord {
    quint32 cbSize = 12;
    int heRapiInit = 0;
    qint32 hrRapiInit = 0;
};

// One entry of a device search; the program reads only the name.
struct DeviceFindData {
    QString cFileName;
};

// Faults a test injects. An error of 0 means the call fails without a
// device error.
struct PocketPcFaults {
    bool refuseConnection = false;  // CeRapiInitEx answers kRapiFailed
    bool neverSignal = false;       // the initialisation event never comes
    int signalDelayMs = 0;          // the event comes this long after the call (timer seam)
    bool failCreate = false;        // CeCreateFile fails (only for failCreateName when set)
    QString failCreateName;
    qint32 createError = 0;
    int failWriteAtChunk = -1;      // the n-th CeWriteFile of a file (0 first) fails
    qint32 writeError = 0;
    bool failSize = false;
    qint32 sizeError = 0;
    bool failRead = false;
    qint32 readError = 0;
    bool failFind = false;          // CeFindFirstFile finds nothing, with findError
    qint32 findError = 0;
};

class PocketPcDevice {
public:
    PocketPcDevice();
    ~PocketPcDevice();
    PocketPcDevice(const PocketPcDevice&) = delete;
    PocketPcDevice& operator=(const PocketPcDevice&) = delete;

    // The folder standing for the device, read when a connection starts.
    void SetRoot(const QString& root) { root_ = root; }
    QString Root() const { return root_; }
    PocketPcFaults& Faults() { return faults_; }
    // The size of every CeWriteFile, in order, since the last clear.
    const QList<qint64>& WriteSizes() const { return writeSizes_; }
    void ClearWriteSizes() { writeSizes_.clear(); }
    bool IsInitialised() const { return initialised_; }
    int OpenHandleCount() const { return int(files_.size() + searches_.size()); }
    int InitCount() const { return initCount_; }
    int UninitCount() const { return uninitCount_; }

    // Starts the connection; the record's event is signalled when it stands
    // (hrRapiInit then tells whether it does: not when the folder is missing).
    qint32 CeRapiInitEx(RapiInitRecord& init);
    bool IsEventSignalled(int event) const;
    // Ends the connection and closes every file left open.
    qint32 CeRapiUninit();
    qint32 CeRapiGetError() const { return lastError_; }

    qint64 CeFindFirstFile(const QString& pattern, DeviceFindData& data);
    bool CeFindNextFile(qint64 search, DeviceFindData& data);
    bool CeFindClose(qint64 search);

    qint64 CeCreateFile(const QString& path, quint32 access, quint32 share, quint32 creation,
                        quint32 attributes);
    bool CeReadFile(qint64 file, QByteArray& buffer, quint32 toRead, quint32& read);
    // Answers 1 when every byte was written, 0 otherwise.
    int CeWriteFile(qint64 file, const char* data, quint32 toWrite, quint32& written);
    quint32 CeGetFileSize(qint64 file, quint32* sizeHigh);
    bool CeCloseHandle(qint64 handle);

private:
    struct OpenFile {
        std::unique_ptr<QFile> file;
        int writes = 0;
    };
    struct Search {
        QStringList names;
        qsizetype next = 0;
    };
    // Clears the last error and answers whether a call may reach the device.
    bool BeginCall();
    bool Fail(qint32 error);
    void StopSignalTimer();

    QString root_;
    PocketPcFaults faults_;
    bool initialised_ = false;
    int nextEvent_ = 1;
    std::map<int, bool> events_;
    qint64 nextHandle_ = 1;
    std::map<qint64, OpenFile> files_;
    std::map<qint64, Search> searches_;
    qint32 lastError_ = 0;
    QList<qint64> writeSizes_;
    int initCount_ = 0;
    int uninitCount_ = 0;
    int signalTimer_ = 0;
};

}  // namespace platform
