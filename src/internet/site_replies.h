// The site's replies: the text a slot keeps of its page, what a data reply
// says (a code or a document, imported), the finish step that records each
// outcome in its Sync row and refreshes the screen that shows the item, and
// the replies of the one-shot requests (registration, card transaction,
// record upload, newest version).
//
// Replies are outside input: a document is imported whole or not at all
// (site_import.h), a reply code is taken only in its exact forms, and a
// request whose page never came (network error, refused certificate, a
// status other than 200, timeout, over the size cap) counts as a failed data
// request, with nothing reported to the site.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {
struct SiteReply;
}

// The result of a data request.
namespace SiteReplyCode {
inline constexpr quint8 Document = 0;  // imported; also every one-shot reply
inline constexpr quint8 NotAvailable = 1;    // "NA"
inline constexpr quint8 NotMember = 2;       // "NM"
inline constexpr quint8 VersionOld = 3;      // "VO"
inline constexpr quint8 Unknown = 9;         // any other reply, and a failed one
inline constexpr quint8 WrongUser = 20;      // "WU"
inline constexpr quint8 CardService = 21;    // "CS"
inline constexpr quint8 OperatorPage = 74;   // "msxml3.dll" or the operator's page
}  // namespace SiteReplyCode

// The mobile operator's configuration page that stands in front of the site
// on some phone connections: a reply naming it is code 74.
inline constexpr char kOperatorPageAddress[] = "wap.operator-config.example";

// What a slot keeps of its page: for the one-shot types (1000 to 1005) the
// text of the page's body; for bank lines (9) the body, cut to the text
// inside <BODY> of an "<HTML>" page (case-sensitive); for the finance types
// an HTML page and its body's text after CR LF, any other body as it came.
// A failed reply is the empty text.
QString SiteReplyText(qint32 requestType, const platform::SiteReply& reply);
// The text of an HTML page's body (tags removed, the common entities
// decoded); a text that is no HTML page as it is.
QString PageBodyText(const QString& page);

// Whether the reply is the two-letter code: it begins with it, or it is the
// minimal page "<HTML><HEAD></HEAD>" CR LF "<BODY>" code "</BODY></HTML>".
bool ImportResult(const QString& reply, const QString& code);

// The slot's reply interpreted by its request type (registration stored,
// card result shown, data classified and a document imported); its
// SiteReplyCode.
quint8 ImportSyncData(int slot);

// The site's answer to a batch of the record upload applied: each line
// "table,record identifier,GID" marks the record sent; "Expired" stops the
// upload. Then the next batch, or the wizard finishes.
void ApplyUploadReply(const QString& reply);

// The text in a message box, only while the DebugText setting is "9".
void DebugMessage(const QString& text);

// Step 4 of the finish step: every slot whose reply was captured, handled.
void FinishCapturedReplies();
