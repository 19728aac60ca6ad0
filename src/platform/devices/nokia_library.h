// The Nokia phone's transfer library, standing in over the folder that
// stands for the phone (a missing folder: no phone connected). Paths come as
// 8-bit text in the system's code page, decoded by the function the program
// hands in; the overwrite flag is -1 (true) or 0. A result a test sets is
// answered by every copy in place of the folder's.
//
// Results of a copy: 0 copied; 1 the source is missing or unreadable; 4 the
// target exists and the flag is 0; 5 the target cannot be written; 6 no
// connection, or a device path that would leave the folder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace platform {

class NokiaLibrary {
public:
    using PathDecoder = std::function<QString(const QByteArray&)>;

    // One call as the library received it.
    struct Call {
        QString name;
        qint32 handle = 0;
        QByteArray source;
        QByteArray dest;
        qint32 overwrite = 0;
    };

    void SetRoot(const QString& root) { root_ = root; }
    void SetPathDecoder(PathDecoder decode) { decode_ = std::move(decode); }
    // Every copy answers this result (and copies nothing) while it is set.
    std::optional<qint32> ForcedResult;
    const QList<Call>& Calls() const { return calls_; }

    // Fills the handle with the connection's (0 when no phone is there).
    qint32 AFNokiaRapiInit(qint32& handle);
    qint32 AFNokiaRapiUninit(qint32& handle);
    qint32 AFNokiaRapiGetFileFromDevice(qint32 handle, const QByteArray& source, const QByteArray& dest,
                                        qint32 overwrite);
    qint32 AFNokiaRapiSendFileToDevice(qint32 handle, const QByteArray& source, const QByteArray& dest,
                                       qint32 overwrite);

private:
    qint32 Transfer(const QString& callName, qint32 handle, const QByteArray& source, const QByteArray& dest,
                    qint32 overwrite, bool fromDevice);
    qint32 Copy(const QString& from, const QString& to, qint32 overwrite) const;
    QString Decode(const QByteArray& path) const;

    QString root_;
    PathDecoder decode_;
    qint32 connection_ = 0;
    qint32 nextConnection_ = 1;
    QList<Call> calls_;
};

}  // namespace platform
