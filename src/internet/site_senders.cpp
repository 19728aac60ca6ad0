/*
 * Builds and sends the registration, the user's questions and the export text. Each query joins a
 * script name, VersionQuery, its own fields and the general parts. SendInternetReg, SendPCQuestion
 * and SendExportEmail go through SiteGetRequest or SitePostRequest, so they take a slot and send
 * nothing while another request is current. SendQuestion hands its request straight to the
 * transport, takes no slot and cuts its text so that the address fits kLongestSiteAddress.
 */
#include "internet/site_senders.h"

#include "internet/internet_state.h"
#include "internet/site_requests.h"

#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "export/export_state.h"
#include "foundation/scrambling.h"
#include "foundation/site_address.h"
#include "foundation/text_measure.h"
#include "foundation/text_routines.h"
#include "language/language_state.h"
#include "language/text_encoding.h"
#include "lookups/personal_fields.h"
#include "platform/net/site_transport.h"
#include "platform/runtime/system_info.h"
#include "shell/shell_state.h"

#include <vector>

namespace {

QString CBUnique()
{
    return QStringLiteral("&CBUnique=") + QString::number(Settings().SiteUserID);
}

// The question's address with the text as its question value.
QString QuestionAddress(const QString& base, const QString& text, const QString& tail)
{
    return base + QStringLiteral("&Question=") + URLEncode(text) + tail;
}

qsizetype SentLength(const QString& address)
{
    // Measured on the encoded address, because percent-encoding makes it longer than the text: one
    // escaped byte takes three characters.
    return platform::SiteUrl(address).toEncoded().size();
}

// The longest start of the text, cut between whole characters, whose
// address fits.
QString FittingReport(const QString& base, const QString& text, const QString& tail)
{
    if (SentLength(QuestionAddress(base, text, tail)) <= kLongestSiteAddress) {
        return text;
    }
    // Cut points: every character boundary (never inside a surrogate pair).
    std::vector<qsizetype> cuts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())) {
            cuts.push_back(i + 1);
        }
    }
    // Binary search over the cut points. For a letter followed by a surrogate pair the cuts are 0,
    // 1 and 3; if only the letter fits, mid 1 raises low to 1, mid 2 lowers high to 1, and the
    // letter alone is returned. When not even one character fits, the result is empty.
    std::size_t low = 0;
    std::size_t high = cuts.size() - 1;
    while (low < high) {
        // Rounded up: with low 0 and high 1, rounding down would test 0 again and never end.
        const std::size_t mid = (low + high + 1) / 2;
        if (SentLength(QuestionAddress(base, text.left(cuts[mid]), tail)) <= kLongestSiteAddress) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return text.left(cuts[low]);
}

}  // namespace

void SendInternetReg(int code)
{
    // SiteGetRequest makes the same test; here it comes first to spare the counting below.
    if (InternetState().CurrentRequestSlot != 0) {
        return;
    }
    const QString query = QStringLiteral("InternetReg.asp") + VersionQuery() + GenInfo0() + QStringLiteral("&FW=") +
                          QString::number(code) + QStringLiteral("&PRF=") +
                          QString::number(Settings().RegistrationProfile) + QStringLiteral("&UT=") +
                          Shell().NavigationLog + QStringLiteral("&DV=") + platform::PlatformVersionText() +
                          QStringLiteral("&NumActions=") + CountActions() + QStringLiteral("&NumPersons=") +
                          CountPersons() + QStringLiteral("&NumAccounts=") + CountAccounts() +
                          QStringLiteral("&NumCategories=") + CountCategories() + GenInfo();
    SiteGetRequest(query, SiteRequestType::Registration);
}

void SendQuestion(const QString& text)
{
    const QString site = SiteBaseAddress();
    if (site.isEmpty()) {
        return;
    }
    const QString base = site + QStringLiteral("/CBQuestion.asp") + VersionQuery();
    // Only the question is shortened to fit, so the fields after it arrive whole.
    const QString tail = QStringLiteral("&Email=") + URLEncode(Settings().UserEmail) + GenInfo0() + GenInfo() +
                         CBUnique();
    platform::SiteRequest request;
    request.address = platform::SiteUrl(QuestionAddress(base, FittingReport(base, text, tail), tail));
    // Its page is not read.
    SiteTransportInUse().Send(request, [](const platform::SiteReply&) {});
}

bool SendPCQuestion()
{
    if (InternetState().CurrentRequestSlot != 0) {
        return false;
    }
    QString question = InternetState().PCQuestionText;
    if (Settings().LanguageName == QLatin1String("Hebrew")) {
        // Reversing comes before the code page conversion, so ReverseRTLText works on the text as
        // it was stored.
        if (Language().EffectiveReverseTextMode != 1) {
            question = ReverseRTLText(question);
        }
        if (RscHebrewType() == TextEncodingType::CodePage) {
            question = HebrewToUnicode(question);
        }
    }
    const QString query = QStringLiteral("CBPCQuestion.asp") + VersionQuery() + QStringLiteral("&Question=") +
                          URLEncode(EncodeQuestionText(question)) + QStringLiteral("&Email=") +
                          URLEncode(Settings().UserEmail) + GenInfo0() + GenInfo() + CBUnique();
    return SiteGetRequest(query, SiteRequestType::Question);
}

bool SendExportEmail()
{
    if (InternetState().CurrentRequestSlot != 0) {
        return false;
    }
    const QString query = QStringLiteral("CBExportEmail.asp") + VersionQuery() + QStringLiteral("&Email=") +
                          URLEncode(Settings().UserEmail) + QStringLiteral("&ExportEmail=") +
                          URLEncode(Settings().VendorsAndPersonsColumns[0]) + GenInfo0() + GenInfo() + CBUnique();
    // The text travels in the form body, so its length does not add to the address. The field name
    // keeps the body from being empty, so an empty export text still passes the check in
    // SitePostRequest.
    const QString body = QStringLiteral("Question=") + URLEncode(ExportState().EmailExportText);
    return SitePostRequest(query, SiteRequestType::Question, body);
}
