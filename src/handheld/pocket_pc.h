// The Pocket PC back end: the program-wide remote-API connection, the copy
// of one file in either direction with its TransferResult, whole files in
// and out of byte buffers, and the transfer class that forwards to them.
// "Disconnect" below closes the connection: every further copy of the run
// answers 6 until the next Initialize.
#pragma once

#include "handheld/file_transfer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// How long the connection may take to come up.
inline constexpr int kRapiConnectWaitMs = 10000;

// Opens the connection to the device folder (false, changing nothing, when
// one is open already); on any failure the remote API is shut again.
bool ConnectRAPI();
// Closes an open connection; always true.
bool DisconnectRAPI();
bool IsRAPIConnected();

// The desktop file Source to the device path dest: 0 to 7.
qint32 CopyFileToCE(const QString& Source, const QString& dest, const bool& Overwrite);
// The device file Source to the desktop path dest: 0, 1, 4, 5 or 6.
qint32 CopyFileFromCE(const QString& Source, const QString& dest, const bool& Overwrite);

// The device write of a file of this length goes in chunks of length / 20,
// halves to even; the whole length when that is 0.
qint64 DeviceChunkSize(qint64 length);

// The whole file into the buffer; its length, 0 when it is empty or cannot
// be read.
qint64 ReadFileToBytes(const QString& path, QByteArray& buffer);
// The buffer as the whole content of the file, replacing it only once all of
// it is on disk; false on any error.
bool WriteBytesToFile(const QString& path, const QByteArray& buffer);

class clsPPCFileTransfer : public IFileTransfer {
public:
    qint32 CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite) override;
    qint32 CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite) override;
    void Terminate() override;
    void Initialize() override;
};
