/*
 * Sends GET and form POST requests to https addresses and gives each caller one answer with
 * status, body, charset and failure reason. A request waits in a map under an integer id, and its
 * Qt signals and timer carry that id. While the transport lives, every ending (reply, size limit,
 * time limit, unusable address) goes through Finish, which removes the entry before calling the
 * handler; destroying the transport drops waiting handlers uncalled. Around this stand helpers
 * that encode addresses, word failures, decode bodies and report the connection state. Extra
 * authorities are process-wide and read when a transport is built, so they must be set before.
 */
#include "platform/net/site_transport.h"

#include "platform/ui/timer_source.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringDecoder>

#include <cctype>
#include <map>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// Process-wide set-up of the platform layer, not program state: the tests'
// extra authorities and connection state.
QList<QSslCertificate>& ExtraAuthorities()
{
    // Built on first use, so it does not depend on the order in which static objects of other
    // source files are set up.
    static QList<QSslCertificate> authorities;
    return authorities;
}

ConnectionStateSource& InstalledConnectionSource()
{
    // Starts out empty, which makes SystemConnectionState ask Qt.
    static ConnectionStateSource source;
    return source;
}

// Finds the charset parameter whatever its position: text/html; charset="utf-8" gives utf-8
// without the quotes. The result is empty when none is named, and Text then reads the body as
// UTF-8.
QString CharsetOf(const QString& contentType)
{
    const QStringList parts = contentType.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const QString p = part.trimmed();
        if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            QString value = p.mid(8).trimmed();
            // The size test matters for a value of one lone quote, which both starts and ends with
            // a quote.
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
                value = value.mid(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

// Whether a reply of the content type can be a page or a document of the
// site: a text type, an XML type, or none named.
bool IsTextContent(const QString& contentType)
{
    // Parameters are cut off and case removed before comparing, so "Application/XHTML+XML;
    // charset=utf-8" passes through the "+xml" ending, while "application/json" does not pass.
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type.isEmpty() || type.startsWith(QLatin1String("text/")) || type == QLatin1String("application/xml") ||
           type.endsWith(QLatin1String("+xml"));
}

class NetworkSiteTransport : public SiteTransport {
public:
    // The manager is a child of the application object, which may delete it before this transport
    // goes; the QPointer then reads null, and Send and the destructor rely on that.
    explicit NetworkSiteTransport(const SiteTransportLimits& limits)
        : limits_(limits), manager_(new QNetworkAccessManager(QCoreApplication::instance()))
    {
        tls_ = QSslConfiguration::defaultConfiguration();
        // setCaCertificates replaces the whole list, so the system's authorities are fetched first
        // and the extra ones added to them.
        QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
        authorities += ExtraAuthorities();
        tls_.setCaCertificates(authorities);
        // A certificate that does not verify breaks the handshake, which FailureOf reports as
        // Security.
        tls_.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls_.setProtocol(QSsl::TlsV1_2OrLater);
        manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }

    ~NetworkSiteTransport() override
    {
        // Nothing answers once the transport is gone: the requests' own
        // connections go with their context objects before anything aborts.
        std::map<int, Pending> pending;
        // Emptying the member first means that an id looked up during the teardown is no longer
        // found.
        pending.swap(pending_);
        // After the application is gone (the program's end) the timer
        // sources may be too; their timers went with the event loop.
        const bool running = QCoreApplication::instance() != nullptr;
        for (auto& [id, p] : pending) {
            if (p.timer != 0 && running) {
                Timers().StopTimer(p.timer);
            }
            // Deleting the context cuts the signal connections and also discards a Finish still
            // queued for an unusable address. Without this, the abort below would emit finished
            // and call a handler.
            delete p.context;
            if (p.reply) {
                p.reply->abort();
            }
        }
        // Takes the replies with it, as they are the manager's children. Deleting null does
        // nothing if the application got there first.
        delete manager_.data();
    }

    void Send(const SiteRequest& request, SiteReplyHandler onReply) override
    {
        const int id = nextId_++;
        // References into a std::map survive later insertions, so p stays usable for the rest of
        // Send.
        Pending& p = pending_[id];
        p.onReply = std::move(onReply);
        p.context = new QObject;
        const QUrl& url = request.address;
        if (!manager_ || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
            p.failure = SiteFailure::BadAddress;
            // Queued so that the handler runs from the event loop and not inside Send, just as for
            // a real request.
            QMetaObject::invokeMethod(p.context, [this, id] { Finish(id); }, Qt::QueuedConnection);
            return;
        }
        QNetworkRequest r(url);
        r.setSslConfiguration(tls_);
        // A redirect to another scheme, host or port ends the request with an error instead of
        // being followed.
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        // Together with the next setting this bypasses a cache in both directions: nothing is read
        // from it and nothing is stored.
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        r.setMaximumRedirectsAllowed(5);
        QNetworkReply* reply = nullptr;
        // The presence of a body chooses POST, so a body that is present but empty still posts.
        if (request.formBody) {
            r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            reply = manager_->post(r, *request.formBody);
        } else {
            reply = manager_->get(r);
        }
        p.reply = reply;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, p.context, [this, id] {
            const auto it = pending_.find(id);
            if (it == pending_.end() || !it->second.reply) {
                return;
            }
            const QVariant length = it->second.reply->header(QNetworkRequest::ContentLengthHeader);
            // Stops on the announced length before the body is fetched. The limit itself is
            // allowed: with 1000, a length of 1000 passes and 1001 is aborted.
            if (length.isValid() && length.toLongLong() > limits_.maxReplyBytes) {
                Abort(id, SiteFailure::TooLarge);
            }
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, p.context, [this, id](qint64 received, qint64) {
            // Counts what really arrives, for replies that announce no length or a wrong one.
            if (received > limits_.maxReplyBytes) {
                Abort(id, SiteFailure::TooLarge);
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, p.context, [this, id] { Finish(id); });
        // Ours to answer when the site keeps silent.
        p.timer = Timers().StartTimer(limits_.timeoutMs, true, [this, id] {
            const auto it = pending_.find(id);
            if (it != pending_.end()) {
                // Marks the timer as already fired, so Finish does not try to stop it.
                it->second.timer = 0;
                Abort(id, SiteFailure::Timeout);
            }
        });
    }

private:
    // One request in flight. The context object is the receiver of its signals, timer is 0 when
    // none is running, and failure holds a reason decided here before Qt reports its own.
    struct Pending {
        SiteReplyHandler onReply;
        QObject* context = nullptr;
        QPointer<QNetworkReply> reply;
        int timer = 0;
        SiteFailure failure = SiteFailure::None;
    };

    void Abort(int id, SiteFailure failure)
    {
        const auto it = pending_.find(id);
        if (it == pending_.end()) {
            return;
        }
        // The first reason is kept. It has to be stored before abort(), which runs Finish before
        // it returns; by then the entry is erased and the iterator must not be used.
        if (it->second.failure == SiteFailure::None) {
            it->second.failure = failure;
        }
        if (it->second.reply) {
            // Emits finished at once, which answers.
            it->second.reply->abort();
        } else {
            Finish(id);
        }
    }

    // Used for replies that Qt marks as failed. Specific errors come first, then the status: a 404
    // gives Status, while no status at all, or a 200 that broke off midway, gives Connection.
    static SiteFailure FailureOf(QNetworkReply& reply, int status)
    {
        switch (reply.error()) {
        case QNetworkReply::SslHandshakeFailedError:
            return SiteFailure::Security;
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError:
            return SiteFailure::Redirect;
        default:
            break;
        }
        if (status >= 300 && status < 400) {
            return SiteFailure::Redirect;
        }
        if (status != 0 && status != 200) {
            return SiteFailure::Status;
        }
        return SiteFailure::Connection;
    }

    void Finish(int id)
    {
        const auto it = pending_.find(id);
        if (it == pending_.end()) {
            return;
        }
        // Moved out and erased first, so a second signal for the same id finds nothing and the
        // handler cannot be called twice.
        Pending p = std::move(it->second);
        pending_.erase(it);
        if (p.timer != 0) {
            Timers().StopTimer(p.timer);
        }
        SiteReply answer;
        answer.failure = p.failure;
        // Null for an unusable address, where no request was made; the answer then carries just
        // the failure.
        if (p.reply) {
            QNetworkReply& reply = *p.reply;
            const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
            answer.status = status.isValid() ? status.toInt() : 0;
            // A stored reason goes before the reply's own error: after a timeout Qt reports a
            // cancelled operation, which FailureOf would turn into Connection.
            if (answer.failure == SiteFailure::None) {
                if (reply.error() != QNetworkReply::NoError) {
                    answer.failure = FailureOf(reply, answer.status);
                } else if (answer.status != 200) {
                    // Reached for statuses that Qt does not treat as errors: a 304 becomes
                    // Redirect and a 204 becomes Status.
                    answer.failure = answer.status >= 300 && answer.status < 400 ? SiteFailure::Redirect
                                                                                 : SiteFailure::Status;
                } else {
                    answer.body = reply.readAll();
                    if (answer.body.size() > limits_.maxReplyBytes) {
                        answer.failure = SiteFailure::TooLarge;
                    }
                }
            }
            const QString contentType = reply.header(QNetworkRequest::ContentTypeHeader).toString();
            // The type is judged only for an otherwise good reply, so a 404 that carries an image
            // is still reported as Status.
            if (answer.failure == SiteFailure::None && !IsTextContent(contentType)) {
                answer.failure = SiteFailure::NotText;
            }
            if (answer.failure == SiteFailure::None) {
                answer.charset = CharsetOf(contentType);
            } else {
                // A failed answer keeps its status but has no body, so an oversized or non-text
                // one does not reach the handler.
                answer.body.clear();
            }
            // Finish may be running inside a signal of this very reply, so it cannot be deleted on
            // the spot; the same holds for the context.
            reply.deleteLater();
        }
        p.context->deleteLater();
        if (p.onReply) {
            // Called last, with the entry gone and the answer complete, so the handler may send
            // another request.
            p.onReply(answer);
        }
    }

    SiteTransportLimits limits_;
    QPointer<QNetworkAccessManager> manager_;
    QSslConfiguration tls_;
    std::map<int, Pending> pending_;
    int nextId_ = 1;
};

}  // namespace

// Percent-encodes what a URL cannot carry and leaves existing escapes alone: "a b%41" becomes
// "a%20b%41", and "100%" becomes "100%25".
QUrl SiteUrl(const QString& address)
{
    constexpr std::string_view kUnsafe = " \"<>\\^`{|}";
    const QByteArray bytes = address.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // char may be signed, so UTF-8 bytes such as 0xC3 could compare as negative without this.
        const auto u = quint8(c);
        if (c == '%') {
            // A "%" counts as an escape only with two hex digits after it; the length test keeps
            // the look-ahead inside the array.
            const bool escape = i + 2 < bytes.size() && std::isxdigit(quint8(bytes.at(i + 1))) &&
                                std::isxdigit(quint8(bytes.at(i + 2)));
            encoded += escape ? QByteArrayLiteral("%") : QByteArrayLiteral("%25");
        } else if (u <= 0x20 || u >= 0x7F || kUnsafe.find(c) != std::string_view::npos) {
            encoded += '%';
            // Padded to two digits, as a tab would otherwise come out as "%9" instead of "%09".
            encoded += QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        } else {
            encoded += c;
        }
    }
    // Strict mode repairs nothing, so an address that is still malformed comes back invalid and
    // Send answers it with BadAddress.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString SiteFailureText(SiteFailure failure)
{
    switch (failure) {
    case SiteFailure::None:
        return {};
    case SiteFailure::BadAddress:
        return QStringLiteral("The site address is not usable.");
    case SiteFailure::Connection:
        return QStringLiteral("The site could not be reached.");
    case SiteFailure::Security:
        return QStringLiteral("The site's identity could not be verified.");
    case SiteFailure::Redirect:
        return QStringLiteral("The site sent the request elsewhere.");
    case SiteFailure::Status:
        return QStringLiteral("The site did not answer the request.");
    case SiteFailure::TooLarge:
        return QStringLiteral("The site's answer was too large.");
    case SiteFailure::Timeout:
        return QStringLiteral("The site did not answer in time.");
    case SiteFailure::NotText:
        return QStringLiteral("The site's answer was not a page.");
    case SiteFailure::Cancelled:
        return QStringLiteral("The request was cancelled.");
    }
    // The switch has no default, which lets a compiler warn about a new enumerator without a text;
    // this return serves values outside the enumeration.
    return {};
}

QString SiteReply::Text() const
{
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        // Which charsets the decoder knows depends on how Qt was built. The three names below are
        // therefore handled by hand, and any other unknown one falls through to UTF-8.
        if (decoder.isValid()) {
            return decoder.decode(body);
        }
        const QString name = charset.toLower();
        if (name == QLatin1String("windows-1252") || name == QLatin1String("iso-8859-1") ||
            name == QLatin1String("us-ascii")) {
            return QString::fromLatin1(body);
        }
    }
    return QString::fromUtf8(body);
}

std::unique_ptr<SiteTransport> MakeNetworkSiteTransport(const SiteTransportLimits& limits)
{
    return std::make_unique<NetworkSiteTransport>(limits);
}

void SetExtraSiteAuthorities(const QList<QSslCertificate>& authorities)
{
    // Replaces the earlier list; transports already built keep the configuration they were made
    // with.
    ExtraAuthorities() = authorities;
}

// An empty result means the state is unknown, which callers must keep apart from false, meaning
// disconnected.
std::optional<bool> SystemConnectionState()
{
    // An installed source takes precedence, and Qt's backend is then not even loaded.
    if (InstalledConnectionSource()) {
        return InstalledConnectionSource()();
    }
    // Loading is tried only while no instance exists; a platform without a backend for
    // reachability gives unknown.
    if (QNetworkInformation::instance() == nullptr &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return std::nullopt;
    }
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (info == nullptr) {
        return std::nullopt;
    }
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    case QNetworkInformation::Reachability::Disconnected:
        return false;
    default:
        // As the system's own test did: a local network counts.
        return true;
    }
}

void SetConnectionStateSource(ConnectionStateSource source)
{
    // Passing an empty source brings the system's own state back.
    InstalledConnectionSource() = std::move(source);
}

}  // namespace platform
