// One interface for copying a single file between the desktop and a
// handheld, whichever device is on the other side, with its result codes;
// the plain-folder and Nokia back ends. (The Pocket PC's is in pocket_pc.h.)
//
// An object lives for one transfer run: made, Initialize, any number of
// copies, Terminate. Paths are full paths with the file name; the device
// side's are written with "\" as the device writes them.
#pragma once

#include <QString>
#include <QtGlobal>

// The result of one copy: 0 copied, any other value a failure of that file.
namespace TransferResult {
inline constexpr qint32 Copied = 0;
inline constexpr qint32 SourceUnreadable = 1;  // missing, or unreadable without a device error
inline constexpr qint32 SourceEmpty = 2;       // to a Pocket PC only
inline constexpr qint32 TargetExists = 4;      // and Overwrite is false
inline constexpr qint32 WriteFailed = 5;
inline constexpr qint32 DeviceError = 6;       // no connection, or the device reported an error
inline constexpr qint32 DeviceFileNotCreated = 7;  // to a Pocket PC only
}  // namespace TransferResult

// The back end of a FileTransferKind.
namespace FileTransferKind {
inline constexpr int PocketPC = 1;
inline constexpr int Nokia = 2;
inline constexpr int Folder = 3;
}  // namespace FileTransferKind

class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    virtual qint32 CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite) = 0;
    virtual qint32 CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite) = 0;
    // Closes the connection to the device; releasing the object does not.
    virtual void Terminate() = 0;
    // Opens the connection to the device.
    virtual void Initialize() = 0;
};

// A folder on this computer or on the network. Both directions copy so that
// the target is replaced only once the whole copy is on disk: 0 copied, 1 a
// source that cannot be read, 5 a target that cannot be written (a read-only
// target among them, left as it was). Overwrite is not looked at.
class clsWin32FileTransfer : public IFileTransfer {
public:
    qint32 CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite) override;
    qint32 CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite) override;
    void Terminate() override {}
    void Initialize() override {}
};

// A Nokia phone through its transfer library (HandheldState().Nokia, over the
// phone's folder): the library's results pass through unchanged.
class clsNokiaFileTransfer : public IFileTransfer {
public:
    qint32 CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite) override;
    qint32 CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite) override;
    void Terminate() override;
    void Initialize() override;
    qint32 Handle() const { return handle_; }

private:
    // The library's connection handle, filled by its init.
    qint32 handle_ = 0;
};
