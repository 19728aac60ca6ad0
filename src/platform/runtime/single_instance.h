// One running copy of the program per user.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace AFCoreDatabase {
class EnvLock;
}

namespace platform {

// One running copy per user. The first copy holds a lock (flock on a file in the user's
// configuration folder, so a copy killed with SIGKILL never blocks the next start) and
// listens on a local socket whose name is derived from that folder's path (so tests with
// their own XDG_CONFIG_HOME never meet the user's running copy).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim { First, HandedOver, Failed };
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;   // releases the lock and stops listening
    // First: this process is the running copy from now on. HandedOver: another copy runs;
    // it was asked to come to the front and acknowledged (the caller then exits 0).
    // Failed: another copy holds the lock but did not answer within timeoutMs.
    // Call it once; it blocks (no event loop needed) until it knows.
    Claim ClaimOrHandOver(int timeoutMs = 10000);

    // $XDG_CONFIG_HOME/Orvantec/Coinharbor.instance.lock (the folder of the registry file).
    static QString LockFile();
    // The local socket: in the user's runtime folder ($XDG_RUNTIME_DIR), named after the lock
    // file's folder.
    static QString ServerName();

signals:
    void ActivationRequested();   // a later start handed over to this copy (after the ack is sent)

private:
    bool Listen();
    void Answer(QLocalSocket* socket);

    std::unique_ptr<AFCoreDatabase::EnvLock> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace platform
