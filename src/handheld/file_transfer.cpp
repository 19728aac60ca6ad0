/*
 * Carries out single-file copies for the folder and Nokia back ends. The folder one goes through
 * CopyFolderFile in both directions and needs no connection. The Nokia one turns paths into 8-bit
 * text and hands them to the library in HandheldState() with the handle from Initialize, so
 * Initialize must come before any copy and Terminate after the last.
 */
#include "handheld/file_transfer.h"

#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"

#include "datastore/table_catalogue.h"
#include "foundation/code_pages.h"
#include "platform/runtime/system_info.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kUtf8CodePage = 65001;

qint32 CopyFolderFile(const QString& source, const QString& target)
{
    QFile in(source);
    // Opened only to learn whether the source can be read, so that a bad source is told apart from
    // a target that cannot be written.
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        return TransferResult::SourceUnreadable;
    }
    in.close();
    // A read-only target stays as it is, whoever runs the program.
    const QFileInfo existing(target);
    // A folder standing at the target path is refused as well. A target that does not exist yet
    // goes straight on to the copy.
    if (existing.exists() && (!existing.isFile() || (existing.permissions() & QFileDevice::WriteOwner) == 0)) {
        return TransferResult::WriteFailed;
    }
    return TryFileCopy(source, target) ? TransferResult::Copied : TransferResult::WriteFailed;
}

// A path as 8-bit text in the system's code page, as the library takes it.
QByteArray AnsiPath(const QString& path)
{
    const int codePage = platform::SystemAnsiCodePage();
    if (codePage == kUtf8CodePage) {
        return path.toUtf8();
    }
    QByteArray bytes;
    // Code pages other than UTF-8 go through the program's own tables, one byte appended for each
    // code.
    for (const int code : AnsiCodes(path, codePage)) {
        bytes.append(char(code));
    }
    return bytes;
}

QString FromAnsiPath(const QByteArray& bytes)
{
    const int codePage = platform::SystemAnsiCodePage();
    if (codePage == kUtf8CodePage) {
        return QString::fromUtf8(bytes);
    }
    QList<int> codes;
    for (const char c : bytes) {
        // Through quint8 because char may be signed: byte 0xE0 must arrive as 224, not -32.
        codes.append(quint8(c));
    }
    return FromAnsiCodes(codes, codePage);
}

qint32 LibraryFlag(bool value)
{
    // True becomes -1, a value with all bits set, rather than 1.
    return value ? -1 : 0;
}

}  // namespace

qint32 clsWin32FileTransfer::CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite)
{
    Q_UNUSED(Overwrite);
    return CopyFolderFile(Source, dest);
}

qint32 clsWin32FileTransfer::CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite)
{
    Q_UNUSED(Overwrite);
    return CopyFolderFile(Source, dest);
}

void clsNokiaFileTransfer::Initialize()
{
    platform::NokiaLibrary& library = *HandheldState().Nokia;
    // The folder is looked up at each start, and root and decoder are both in place before the
    // init call that fills handle_.
    library.SetRoot(DeviceFolder(SyncDevice::Nokia));
    // FromAnsiPath undoes AnsiPath with the same code page, so the library reads back the paths
    // that the copies send.
    library.SetPathDecoder(&FromAnsiPath);
    library.AFNokiaRapiInit(handle_);
}

void clsNokiaFileTransfer::Terminate()
{
    HandheldState().Nokia->AFNokiaRapiUninit(handle_);
}

qint32 clsNokiaFileTransfer::CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite)
{
    return HandheldState().Nokia->AFNokiaRapiGetFileFromDevice(handle_, AnsiPath(Source), AnsiPath(dest),
                                                               LibraryFlag(Overwrite));
}

qint32 clsNokiaFileTransfer::CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite)
{
    return HandheldState().Nokia->AFNokiaRapiSendFileToDevice(handle_, AnsiPath(Source), AnsiPath(dest),
                                                              LibraryFlag(Overwrite));
}
