// The site transport: what stands in for the hidden browser that loaded the
// maker's site pages. One request at a time goes out as a GET (the address
// alone) or a form POST, and its reply comes back later, exactly once, as a
// reply event: the page (status 200, body and charset) or a failure of ours.
//
// Safety rules of the program's transport (NetworkSiteTransport):
// - HTTPS only, certificate and host-name checks on, TLS errors never
//   ignored; redirects only to the same origin.
// - A status other than 200, a reply over the size cap, a reply whose
//   content type is no text, a network error and no reply within the
//   timeout all end the request as a failed reply.
// - No address, body or reply text is logged or put in a message: the
//   address of a site request may carry a login. A failure is one of our
//   kinds, with a text of ours (never Qt's error string, which holds the
//   whole address).
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

enum class SiteFailure {
    None,
    BadAddress,    // not an https address with a host: nothing was sent
    Connection,    // refused, unreachable, closed before a complete reply
    Security,      // the certificate or the handshake was refused
    Redirect,      // a redirect to another origin or scheme
    Status,        // a status other than 200
    TooLarge,      // over the reply size cap
    NotText,       // a content type that is no text (a picture, a program): no page
    Timeout,       // no complete reply within the timeout
    Cancelled,     // the transport was dropped while the request ran
};

// A fixed text of ours for the failure; never holds an address.
QString SiteFailureText(SiteFailure failure);

// An address as the program builds it, as a URL: its "%" escapes kept (a "%"
// that starts none becomes "%25"), blanks, controls, characters an address
// may not hold and letters beyond ASCII escaped (UTF-8). Invalid when the
// result is no URL.
QUrl SiteUrl(const QString& address);

struct SiteRequest {
    QUrl address;
    // A form POST ("application/x-www-form-urlencoded") when set; a GET when
    // not.
    std::optional<QByteArray> formBody;
};

struct SiteReply {
    SiteFailure failure = SiteFailure::None;
    int status = 0;     // the HTTP status when one arrived
    QByteArray body;    // empty on a failure
    QString charset;    // from the reply's Content-Type, empty when none

    bool Ok() const { return failure == SiteFailure::None; }
    // The body as text by its charset (UTF-8 when none or unknown).
    QString Text() const;
};

using SiteReplyHandler = std::function<void(const SiteReply& reply)>;

class SiteTransport {
public:
    virtual ~SiteTransport() = default;
    // Sends the request; onReply runs exactly once, with the page or the
    // failure. A stand-in may answer inside this call, as the browser could;
    // the program's transport always answers later, from the event loop.
    virtual void Send(const SiteRequest& request, SiteReplyHandler onReply) = 0;
};

struct SiteTransportLimits {
    qint64 maxReplyBytes = 8 * 1024 * 1024;
    int timeoutMs = 60000;  // on platform::Timers(), so tests move it by hand
};

// The program's transport over QNetworkAccessManager. One TLS configuration
// for all its requests: the system's authorities and those of
// SetExtraSiteAuthorities as they stood when it was made. (Qt's connection
// cache does not tell apart two requests to one host and port that differ
// only in their TLS configuration, so there is never a second one.)
std::unique_ptr<SiteTransport> MakeNetworkSiteTransport(const SiteTransportLimits& limits = {});

// Authorities trusted beside the system's by transports made afterwards; the
// tests' seam for their local site. Empty in the program.
void SetExtraSiteAuthorities(const QList<QSslCertificate>& authorities);

// Whether the machine is online: the system's network information when a
// backend answers, else nothing (the caller decides). Tests install their
// own source; an empty function goes back to the system's.
using ConnectionStateSource = std::function<std::optional<bool>()>;
std::optional<bool> SystemConnectionState();
void SetConnectionStateSource(ConnectionStateSource source);

}  // namespace platform
