/*
 * Runs an HTTPS server on the loopback address inside the test's own event loop, with certificates
 * issued in memory through OpenSSL. Bytes gather in a buffer per socket until a request is whole;
 * it is then recorded, matched to a script by the last part of its path, and answered, held or
 * left alone as that script says. Nothing is received or sent unless the event loop runs, so a
 * test waits with WaitUntil and sets a script before the request it answers is read.
 */
#include "test_site.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace test_site {
namespace {

// Holds one certificate in both forms. The raw pointers are owned and go through Free; a copy of
// the struct shares them, so they may be freed through one copy only. The Qt objects stay valid
// after that.
struct Issued {
    QSslCertificate certificate;
    QSslKey key;
    X509* x509 = nullptr;
    EVP_PKEY* pkey = nullptr;
};

EVP_PKEY* NewKey()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (key == nullptr) {
        throw std::runtime_error("key generation failed");
    }
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    // The context names the two certificates from which OpenSSL works out "hash" and
    // "keyid:always". The subject's public key must therefore be set before the first extension,
    // and an issuer needs its own key identifier before it signs others.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) {
        throw std::runtime_error("bad extension");
    }
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

QByteArray Pem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the byte array has to copy it before
    // BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray Pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

// A certificate for the common name: an authority when altNames is empty,
// else a server certificate for the names. Signed by the issuer (itself
// when none). Valid from notBeforeDays to notAfterDays around now.
Issued Issue(const char* commonName, const char* altNames, const Issued* issuer, long notBeforeDays,
             long notAfterDays)
{
    static long serial = 1;
    Issued out;
    out.pkey = NewKey();
    out.x509 = X509_new();
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(out.x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.x509), serial++);
    // Days become seconds from now: -1 gives -86400, a start one day ago, and 3650 an end about
    // ten years ahead.
    X509_gmtime_adj(X509_getm_notBefore(out.x509), notBeforeDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(out.x509), notAfterDays * 86400);
    X509_set_pubkey(out.x509, out.pkey);
    X509_NAME* name = X509_get_subject_name(out.x509);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Coinharbor tests"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509* issuerCert = issuer != nullptr ? issuer->x509 : out.x509;
    X509_set_issuer_name(out.x509, X509_get_subject_name(issuerCert));
    if (altNames == nullptr) {
        AddExtension(out.x509, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(out.x509, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(out.x509, issuerCert, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(out.x509, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(out.x509, issuerCert, NID_ext_key_usage, "serverAuth");
        AddExtension(out.x509, issuerCert, NID_subject_alt_name, altNames);
        AddExtension(out.x509, issuerCert, NID_authority_key_identifier, "keyid:always");
    }
    EVP_PKEY* signer = issuer != nullptr ? issuer->pkey : out.pkey;
    // Signing comes last, since the signature covers the fields and extensions set above;
    // X509_sign returns the signature's size, or 0 on failure.
    if (X509_sign(out.x509, signer, EVP_sha256()) == 0) {
        throw std::runtime_error("signing failed");
    }
    out.certificate = QSslCertificate(Pem(out.x509));
    out.key = QSslKey(Pem(out.pkey), QSsl::Ec);
    return out;
}

void Free(Issued& issued)
{
    X509_free(issued.x509);
    EVP_PKEY_free(issued.pkey);
    issued.x509 = nullptr;
    issued.pkey = nullptr;
}

Certificates MakeCertificates()
{
    Issued authority = Issue("Coinharbor test authority", nullptr, nullptr, -1, 3650);
    Issued stranger = Issue("Stranger authority", nullptr, nullptr, -1, 3650);
    Issued server = Issue("127.0.0.1", "IP:127.0.0.1,DNS:localhost", &authority, -1, 3650);
    Issued strangerServer = Issue("127.0.0.1", "IP:127.0.0.1,DNS:localhost", &stranger, -1, 3650);
    Issued otherHost = Issue("other.example", "DNS:other.example", &authority, -1, 3650);
    // Names and authority match those of the good server certificate; the dates, from 30 days ago
    // to yesterday, are what a client must object to.
    Issued expired = Issue("127.0.0.1", "IP:127.0.0.1,DNS:localhost", &authority, -30, -1);
    Certificates c;
    c.authority = authority.certificate;
    c.server = server.certificate;
    c.serverKey = server.key;
    c.strangerServer = strangerServer.certificate;
    c.strangerKey = strangerServer.key;
    c.otherHost = otherHost.certificate;
    c.otherHostKey = otherHost.key;
    c.expired = expired.certificate;
    c.expiredKey = expired.key;
    // The result holds only Qt objects parsed from PEM, so the raw pairs can go, but not before
    // the last certificate is signed with an authority's key.
    for (Issued* issued : {&authority, &stranger, &server, &strangerServer, &otherHost, &expired}) {
        Free(*issued);
    }
    return c;
}

QList<QPair<QByteArray, QByteArray>> SplitQuery(const QByteArray& rawQuery)
{
    QList<QPair<QByteArray, QByteArray>> pairs;
    if (rawQuery.isEmpty()) {
        return pairs;
    }
    for (const QByteArray& part : rawQuery.split('&')) {
        const qsizetype eq = part.indexOf('=');
        // "a=1&b&c=x=y" gives (a, 1), (b, empty) and (c, x=y): the first "=" divides, and a part
        // without one is a key with an empty value.
        pairs.append(eq < 0 ? qMakePair(part, QByteArray()) : qMakePair(part.left(eq), part.mid(eq + 1)));
    }
    return pairs;
}

QByteArray ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}  // namespace

const Certificates& TestCertificates()
{
    // Made on the first call and kept to the end of the process, so a site and its client agree on
    // the authority.
    static const Certificates certificates = MakeCertificates();
    return certificates;
}

bool WaitUntil(const std::function<bool()>& condition, int boundMs)
{
    // A condition that already holds returns without running the event loop. It is asked again
    // every 2 ms, so it should be cheap and free of side effects.
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    bound.start(boundMs);
    loop.exec();
    // Asked once more, because the loop ends the same way for success and for the bound; a
    // condition met at the last moment still counts.
    return condition();
}

quint16 ClosedPort()
{
    QTcpServer server;
    // Port 0 lets the system choose a free one; a returned 0 means that listening failed.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QByteArray RecordedRequest::Header(const QByteArray& name) const
{
    // Header names match in any case and the first match wins; a missing header and an empty one
    // both give an empty value.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QByteArray RecordedRequest::QueryValue(const QByteArray& key) const
{
    // Keys compare exactly and still percent-encoded, so the caller gives the key as it was sent.
    // Of repeated keys the first one's value is returned.
    for (const auto& [k, v] : query) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

QList<QByteArray> RecordedRequest::QueryKeys() const
{
    QList<QByteArray> keys;
    for (const auto& pair : query) {
        keys.append(pair.first);
    }
    return keys;
}

TestSite::TestSite(Identity identity) : server_(std::make_unique<QSslServer>())
{
    const Certificates& c = TestCertificates();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    switch (identity) {
    case Identity::Trusted:
        tls.setLocalCertificate(c.server);
        tls.setPrivateKey(c.serverKey);
        break;
    case Identity::OtherAuthority:
        tls.setLocalCertificate(c.strangerServer);
        tls.setPrivateKey(c.strangerKey);
        break;
    case Identity::OtherHost:
        tls.setLocalCertificate(c.otherHost);
        tls.setPrivateKey(c.otherHostKey);
        break;
    case Identity::Expired:
        tls.setLocalCertificate(c.expired);
        tls.setPrivateKey(c.expiredKey);
        break;
    }
    server_->setSslConfiguration(tls);
    QObject::connect(server_.get(), &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket* socket) {
        // Counted before the refusal, so handshakes that the site breaks off are included.
        ++handshakes_;
        if (refuseHandshakes_) {
            socket->abort();
        }
    });
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* next = server_->nextPendingConnection()) {
            auto* socket = static_cast<QSslSocket*>(next);
            socket->setParent(this);
            QObject::connect(socket, &QIODevice::readyRead, this, [this, socket] { OnReadable(socket); });
            QObject::connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
                buffers_.erase(socket);
                // Drops the socket's held replies too, or Release would write to a deleted socket.
                // Going backwards keeps the indexes still to be visited unchanged by a removal.
                for (qsizetype i = held_.size() - 1; i >= 0; --i) {
                    if (held_[i].first == socket) {
                        held_.removeAt(i);
                    }
                }
                socket->deleteLater();
            });
            // Data that came before readyRead was connected raises no new signal by itself, so it
            // is read here.
            if (socket->bytesAvailable() > 0) {
                OnReadable(socket);
            }
        }
    });
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("the test site cannot listen");
    }
}

TestSite::~TestSite()
{
    server_->close();
}

quint16 TestSite::Port() const
{
    return server_->serverPort();
}

QString TestSite::Address() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(Port());
}

void TestSite::Script(const QString& scriptName, const ScriptedAnswer& answer)
{
    scripts_[scriptName] = answer;
}

void TestSite::Release()
{
    // Works on a copy: Send closes the socket, and the disconnected handler removes entries from
    // held_, which must not happen to the list being walked.
    const auto held = held_;
    held_.clear();
    for (const auto& [socket, answer] : held) {
        ScriptedAnswer now = answer;
        now.mode = ScriptedAnswer::Mode::Reply;
        Send(socket, now);
    }
}

void TestSite::OnReadable(QSslSocket* socket)
{
    // TCP keeps no request boundaries, so the bytes of earlier reads wait here; the first read of
    // a socket creates its empty buffer.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    while (true) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        RecordedRequest request;
        // "GET /a/b?x=1 HTTP/1.1" gives method "GET", path "/a/b" and raw query "x=1"; parts
        // missing from the line come out empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype mark = target.indexOf('?');
        request.path = mark < 0 ? target : target.left(mark);
        request.rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
        request.query = SplitQuery(request.rawQuery);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray key = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({key, value});
            if (key.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                length = value.toLongLong();
            }
        }
        // With the head ending at 100 and a body of 20, 124 bytes are needed. Until then the
        // buffer stays untouched and the head is parsed anew at the next read.
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        // Recorded before the answer is chosen, so requests that are held, ignored or cut off
        // appear in Requests() as well.
        requests_.append(request);
        Answer(socket, request);
    }
}

void TestSite::Answer(QSslSocket* socket, const RecordedRequest& request)
{
    const QByteArray path = request.path;
    // "/shop/check" gives "check"; without a slash, -1 + 1 makes it the whole path.
    const QString script = QString::fromLatin1(path.mid(path.lastIndexOf('/') + 1));
    const auto it = scripts_.find(script);
    const ScriptedAnswer answer = it != scripts_.end() ? it->second : ScriptedAnswer{};
    switch (answer.mode) {
    case ScriptedAnswer::Mode::Hold:
        held_.append({socket, answer});
        return;
    case ScriptedAnswer::Mode::Never:
        return;
    case ScriptedAnswer::Mode::CloseBefore:
        socket->disconnectFromHost();
        return;
    default:
        Send(socket, answer);
    }
}

void TestSite::Send(QSslSocket* socket, const ScriptedAnswer& answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + ReasonOf(answer.status) + "\r\n";
    bool typed = false;
    for (const auto& [key, value] : answer.headers) {
        head += key + ": " + value + "\r\n";
        typed = typed || key.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!typed) {
        head += "Content-Type: text/html; charset=utf-8\r\n";
    }
    if (!answer.withoutLength) {
        // The length is that of the full body even for CloseMidway: a body of 10 bytes is
        // announced as 10 and 5 are sent, which lets the client notice the cut.
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (answer.mode == ScriptedAnswer::Mode::CloseMidway) {
        socket->write(head + answer.body.left(answer.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + answer.body);
    // Qt closes the connection only after the pending bytes are written, so the reply is not lost;
    // with withoutLength this close is what ends the body.
    socket->disconnectFromHost();
}

}  // namespace test_site
