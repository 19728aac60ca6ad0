#include "platform/runtime/single_instance.h"

#include "platform/tablestore/store_env.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// One line each way: a later start asks, the running copy acknowledges.
constexpr char kActivate[] = "activate\n";
constexpr char kAcknowledge[] = "ack\n";
// A client that sends more than this without ending its line is not ours.
constexpr qint64 kLongestRequest = 64;
// Between attempts while the holder of the lock is not listening yet.
constexpr int kRetryPauseMs = 20;

QString ConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvantec");
}

int Remaining(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Connects to the running copy and asks it to come to the front. True once it
// acknowledged; false when nobody listens, the copy hung up or no answer came
// in time.
bool AskRunningCopy(const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::ServerName());
    if (!socket.waitForConnected(Remaining(deadline))) {
        return false;
    }
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(Remaining(deadline))) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))) {
            return false;
        }
    }
    return socket.readLine() == kAcknowledge;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    // Stop listening before the lock goes, so a later start that finds the
    // lock free never finds our socket.
    if (server_ != nullptr) {
        server_->close();
    }
    lock_.reset();
}

QString SingleInstance::LockFile()
{
    return ConfigFolder() + QStringLiteral("/Coinharbor.instance.lock");
}

QString SingleInstance::ServerName()
{
    const QFileInfo folder(ConfigFolder());
    const QString path = folder.exists() ? folder.canonicalFilePath() : folder.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    // In the user's runtime folder, not the temporary one: it is private, it
    // is the same whatever TMPDIR a start was given, and a socket left by a
    // killed copy goes with the session.
    const QString name = QStringLiteral("coinharbor-") + QString::fromLatin1(hash.toHex().left(24));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

SingleInstance::Claim SingleInstance::ClaimOrHandOver(int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    const std::string lockPath = QFile::encodeName(LockFile()).toStdString();
    QDir().mkpath(ConfigFolder());
    for (;;) {
        const AFCoreDatabase::EnvStatus e = AFCoreDatabase::CurrentStoreEnv().Lock(lockPath, lock_);
        if (e == 0) {
            if (!Listen()) {
                qWarning("Coinharbor: later starts cannot reach this copy (%s)",
                         qPrintable(server_->errorString()));
            }
            return Claim::First;
        }
        if (e != EWOULDBLOCK) {
            // No lock can be made (an unwritable configuration folder): run
            // unguarded rather than not at all.
            qWarning("Coinharbor: no single-copy lock at %s (errno %d)", lockPath.c_str(), e);
            return Claim::First;
        }
        if (AskRunningCopy(deadline)) {
            return Claim::HandedOver;
        }
        if (deadline.hasExpired()) {
            return Claim::Failed;
        }
        // The holder has not started listening yet, or is on its way out.
        QThread::msleep(std::min(kRetryPauseMs, Remaining(deadline)));
    }
}

bool SingleInstance::Listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
            Answer(socket);
        }
    });
    // A socket left by a copy that was killed; ours now that we hold the lock.
    QLocalServer::removeServer(ServerName());
    return server_->listen(ServerName());
}

void SingleInstance::Answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestRequest) {
            socket->abort();
        }
        return;
    }
    if (socket->readLine(kLongestRequest) != kActivate) {
        socket->abort();
        return;
    }
    socket->write(kAcknowledge);
    socket->flush();
    socket->disconnectFromServer();
    emit ActivationRequested();
}

}  // namespace platform
