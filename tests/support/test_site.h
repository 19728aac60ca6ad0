// A local stand-in for the maker's site: HTTPS (HTTP/1.1) on 127.0.0.1 at a
// free port, its certificates made at test time. Each script name is
// answered as the test scripted it; every request is recorded whole.
// Nothing here leaves the machine, and nothing sleeps: WaitUntil runs the
// event loop until a condition holds, within a bound.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSslServer;
class QSslSocket;
class QTcpSocket;

namespace test_site {

// The certificates of the tests, made once per test program.
struct Certificates {
    QSslCertificate authority;       // the authority the tests trust
    QSslCertificate server;          // by it, for 127.0.0.1 and localhost
    QSslKey serverKey;
    QSslCertificate strangerServer;  // for 127.0.0.1, by a second authority
    QSslKey strangerKey;
    QSslCertificate otherHost;       // by the trusted authority, for another host name
    QSslKey otherHostKey;
    QSslCertificate expired;         // by the trusted authority, for 127.0.0.1, out of date
    QSslKey expiredKey;
};
const Certificates& TestCertificates();

// Runs the event loop until the condition holds or the bound (in
// milliseconds of real time) has passed; the condition's last answer. The
// bound is far above what a TLS exchange takes with the machine loaded by
// other builds and test runs: a wait that succeeds ends as soon as it can.
bool WaitUntil(const std::function<bool()>& condition, int boundMs = 120000);

// A port that was bound on 127.0.0.1 and closed again: connections to it
// are refused.
quint16 ClosedPort();

struct RecordedRequest {
    QByteArray method;
    QByteArray path;      // without the query
    QByteArray rawQuery;  // as received, without the "?"
    // The query's keys and values in the order sent, as received (still
    // percent-encoded).
    QList<QPair<QByteArray, QByteArray>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray Header(const QByteArray& name) const;
    QByteArray QueryValue(const QByteArray& key) const;
    QList<QByteArray> QueryKeys() const;
};

struct ScriptedAnswer {
    enum class Mode {
        Reply,        // status, headers and body at once
        Hold,         // the reply waits for Release()
        Never,        // no reply ever
        CloseBefore,  // the connection closed before any reply
        CloseMidway,  // headers and half the body, then closed
    };
    Mode mode = Mode::Reply;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body = QByteArrayLiteral("OK");
    // No Content-Length: the body ends with the connection.
    bool withoutLength = false;
};

class TestSite : public QObject {
public:
    enum class Identity { Trusted, OtherAuthority, OtherHost, Expired };
    explicit TestSite(Identity identity = Identity::Trusted);
    ~TestSite() override;

    quint16 Port() const;
    // "https://127.0.0.1:<port>", no slash at the end.
    QString Address() const;

    // The answer to requests of the script (the last part of the path);
    // unscripted scripts get 200 "OK".
    void Script(const QString& scriptName, const ScriptedAnswer& answer);
    // Every handshake is broken off by the site.
    void RefuseHandshakes(bool refuse) { refuseHandshakes_ = refuse; }
    // Sends the held replies.
    void Release();

    const QList<RecordedRequest>& Requests() const { return requests_; }
    int HandshakesStarted() const { return handshakes_; }
    int HeldCount() const { return int(held_.size()); }

private:
    struct Connection;
    void OnReadable(QSslSocket* socket);
    void Answer(QSslSocket* socket, const RecordedRequest& request);
    static void Send(QSslSocket* socket, const ScriptedAnswer& answer);

    std::unique_ptr<QSslServer> server_;
    std::map<QString, ScriptedAnswer> scripts_;
    std::map<QSslSocket*, QByteArray> buffers_;
    QList<QPair<QSslSocket*, ScriptedAnswer>> held_;
    QList<RecordedRequest> requests_;
    bool refuseHandshakes_ = false;
    int handshakes_ = 0;
};

}  // namespace test_site
