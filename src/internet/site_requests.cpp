/*
 * Builds the site's query strings and carries a request from its address to its captured reply.
 * SendOneShot checks the address, takes a slot, makes it current and calls NavigateSyncBrowser,
 * which stamps the slot with a serial number and hands the request to the transport. The reply
 * comes back through OnSitePageLoaded, which stores its text in the slot, clears
 * CurrentRequestSlot and starts the finish step. The shared state lives in InternetState, where a
 * CurrentRequestSlot other than 0 keeps the one-shot senders from starting another request.
 */
#include "internet/site_requests.h"

#include "internet/internet_state.h"
#include "internet/site_replies.h"

#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/platform_helpers.h"
#include "foundation/site_address.h"
#include "foundation/text_routines.h"
#include "language/language_state.h"
#include "language/languages.h"
#include "lookups/screen_records.h"
#include "platform/net/site_transport.h"
#include "platform/runtime/system_info.h"
#include "shell/frm_main.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QUrl>

namespace {

// The build profile the site knows this build by.
constexpr char kBuildProfile[] = "Main";

SiteRequestSlot& Slot(int slot)
{
    return RequestSlot(slot);
}

bool IsSlotNumber(int slot)
{
    return slot >= 1 && slot <= kRequestSlotCount;
}

QString Number(qint64 value)
{
    return QString::number(value);
}

// The base address with the script and query after it; empty when the site
// address is unusable.
QString SiteAddressOf(const QString& query)
{
    const QString base = SiteBaseAddress();
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + query;
}

// Steps shared by both senders: nothing while a request loads, a slot, the
// slot made ready for the type. 0 when nothing may be sent.
int TakeOneShotSlot(qint32 requestType)
{
    InternetStateRecord& st = InternetState();
    if (st.CurrentRequestSlot != 0) {
        return 0;
    }
    const int slot = AllocateRequestSlot();
    if (slot == 0) {
        return 0;
    }
    ResetRequestSlot(slot);
    // Set after ResetRequestSlot, which puts the type back to 0.
    Slot(slot).RequestType = requestType;
    return slot;
}

// Both senders after their own checks: the address, a slot made ready for
// the type and made current, the request sent.
bool SendOneShot(const QString& query, qint32 requestType, const std::optional<QByteArray>& formBody)
{
    // The address is checked before a slot is taken, so an unusable site address leaves no slot
    // allocated.
    const QString address = SiteAddressOf(query);
    if (address.isEmpty()) {
        return false;
    }
    const int slot = TakeOneShotSlot(requestType);
    if (slot == 0) {
        return false;
    }
    // Has to be set before NavigateSyncBrowser, which finds its slot here. When a transport
    // answers inside that call, OnSitePageLoaded sets it back to 0; assigning it afterwards would
    // undo that and block the next request.
    InternetState().CurrentRequestSlot = slot;
    NavigateSyncBrowser(address, formBody);
    return true;
}

}  // namespace

// --- request slots ---

SiteRequestSlot& RequestSlot(int slot)
{
    return InternetState().RequestSlots[std::size_t(slot)];
}

void SetRequestSlotStatus(int slot, quint8 status)
{
    RequestSlot(slot).Status = status;
    ShowRequestStatus(slot);
}

// Searches the slots in use for a free one and otherwise opens the next: with 2 in use and neither
// free, it returns 3 and RequestSlotsInUse becomes 3. A free slot found by the search is not
// marked as taken; ResetRequestSlot does that, so call it straight after.
int AllocateRequestSlot()
{
    InternetStateRecord& st = InternetState();
    for (int n = 1; n <= st.RequestSlotsInUse; ++n) {
        if (Slot(n).Status == RequestSlotStatus::Free) {
            return n;
        }
    }
    if (st.RequestSlotsInUse < kRequestSlotCount) {
        return ++st.RequestSlotsInUse;
    }
    return 0;
}

void ResetRequestSlot(int slot)
{
    if (!IsSlotNumber(slot)) {
        return;
    }
    SiteRequestSlot& s = Slot(slot);
    s.ReplyText.clear();
    s.ReplyFailure = platform::SiteFailure::None;
    s.Status = RequestSlotStatus::Allocated;
    s.ListFlag = -1;
    // The new request's item is not known yet: the status shown now must
    // not land on the item the slot served last.
    s.RequestType = 0;
    s.Code1 = 0;
    s.Code2 = 0;
    s.Code3 = 0;
    s.CardActionValue.clear();
    s.CardSum.clear();
    s.CardCommitKey = 0;
}

void ShowRequestStatus(int slot)
{
    if (InternetServices().ShowRequestStatus) {
        InternetServices().ShowRequestStatus(slot);
    }
}

void ReleaseRequestSlots()
{
    InternetStateRecord& st = InternetState();
    st.CurrentRequestSlot = 0;
    // Statuses and texts stay as they are. With the count at 0 the search in AllocateRequestSlot
    // covers no slot, so the next request gets slot 1 whatever its old Status.
    st.RequestSlotsInUse = 0;
    // A reply still under way answers no later request of these slots.
    for (SiteRequestSlot& s : st.RequestSlots) {
        s.RequestSerial = 0;
    }
}

// --- the connection test ---

QString ResolveHost(const QString& hostName)
{
    return GetIPFromHostName(hostName);
}

QString SiteHostName()
{
    const QString base = SiteBaseAddress();
    return base.isEmpty() ? QString() : QUrl(base).host();
}

bool IsInternetConnected()
{
    if (SiteBaseAddress().isEmpty()) {
        return false;
    }
    // The condition tests whether the system gave an answer at all; a known false is returned as
    // false and does not fall through to the address test.
    if (const std::optional<bool> state = platform::SystemConnectionState()) {
        return *state;
    }
    return !InternetState().SitePostAddress.isEmpty();
}

bool TestSiteConnection()
{
    InternetState().SitePostAddress = ResolveHost(SiteHostName());
    return IsInternetConnected();
}

// --- query parts ---

QString VersionQuery()
{
    // Opens the query with the question mark, so it goes straight after the script name; GenInfo0,
    // GenInfo and DateQuery start with an ampersand. A version date of 5 March 2024 gives
    // ?vy=2024&vm=3&vd=5 before the version text.
    const double date = Language().ThisVersionDate;
    return QStringLiteral("?vy=") + Number(YearOf(date)) + QStringLiteral("&vm=") + Number(MonthOf(date)) +
           QStringLiteral("&vd=") + Number(DayOf(date)) + QStringLiteral("&vstr=") +
           URLEncode(QString::fromLatin1(kProgramVersionText));
}

QString GenInfo0()
{
    const SettingsState& s = Settings();
    const QString language = s.LanguageName;
    // Before a language is chosen the English table is the one open.
    const bool english = language.isEmpty() || language == QLatin1String("English");
    QString country;
    QString currency;
    if (english) {
        country = GetCountryName(s.CountryID);
        currency = GetCurrencyName(s.HomeCurrencyID);
    } else {
        // The site wants the English names; the user's table comes back
        // whatever the look-ups do.
        AFCoreDatabase::Handle probe = 0;
        // Opened only to learn whether the English table can be used. On failure nothing has been
        // switched yet, so the early return needs no restore, and the query goes out without this
        // whole part.
        if (!OpenPDBFile(QStringLiteral("RscEnglish"), probe, OpenModeRead, 1)) {
            ErrorReport(QStringLiteral("GenInfo0"), 100, QStringLiteral("Open file RscEnglish"), ReportRequest());
            return {};
        }
        AFCoreDatabase::CloseDatabase(probe);
        UseEnglishResources();
        // The destructor runs at the end of this block, so both look-ups read the English table
        // and the trimming below runs with the user's table back.
        struct Restore {
            ~Restore() { RestoreLanguageResources(); }
        } restore;
        country = GetCountryName(s.CountryID);
        currency = GetCurrencyName(s.HomeCurrencyID);
    }
    // Both names go into the query without URLEncode, so their spaces are dropped: United States
    // becomes UnitedStates.
    country.remove(QLatin1Char(' '));
    currency.remove(QLatin1Char(' '));
    if (currency == QLatin1String("$")) {
        currency = QStringLiteral("Dollar");
    }
    return QStringLiteral("&BoosterVersion=") + s.RuntimeVersionText + QStringLiteral("&CountryID=") +
           Number(s.CountryID) + QStringLiteral("&Country=") + country + QStringLiteral("&Language=") + language +
           QStringLiteral("&Currency=") + currency + QStringLiteral("&Refsite=") + QLatin1String(kBuildProfile);
}

QString GenInfo()
{
    return QStringLiteral("&DeviceTypeID=6&HF=") + Number(platform::HardwareNumber()) + QStringLiteral("&SN=") +
           platform::DeviceSerialNumber() + QStringLiteral("&User=") + URLEncode(GetWindowsUserName());
}

QString DateQuery(double date, const QString& prefix)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DateParts(date, year, month, day);
    return QLatin1Char('&') + prefix + QStringLiteral("y=") + Number(year) + QLatin1Char('&') + prefix +
           QStringLiteral("m=") + Number(month) + QLatin1Char('&') + prefix + QStringLiteral("d=") + Number(day);
}

// Reads the request from the current slot, so CurrentRequestSlot and the slot's type, codes,
// StartingFrom and RequestXML have to be set first. RequestXML is inserted as it stands, with
// neither separator nor encoding added. The result is empty when no slot is current or the site
// address is unusable.
QString BuildInfoFinanceURL()
{
    const int current = InternetState().CurrentRequestSlot;
    if (!IsSlotNumber(current)) {
        return {};
    }
    const SiteRequestSlot& s = Slot(current);
    const QString query = QStringLiteral("CBInfoFinance.asp") + VersionQuery() + QStringLiteral("&synctype=") +
                          Number(s.RequestType) + QStringLiteral("&f1=") + Number(s.Code1) +
                          QStringLiteral("&f2=") + Number(s.Code2) + QStringLiteral("&f3=") + Number(s.Code3) +
                          DateQuery(s.StartingFrom, QStringLiteral("sf")) + QStringLiteral("&CBUnique=") +
                          Number(Settings().SiteUserID) + s.RequestXML + GenInfo0() + GenInfo();
    return SiteAddressOf(query);
}

QString GetRefSiteQuery()
{
    return QStringLiteral("?RefSite=") + QLatin1String(kBuildProfile);
}

// --- sending ---

platform::SiteTransport& SiteTransportInUse()
{
    InternetStateRecord& st = InternetState();
    if (!st.Transport) {
        st.Transport = platform::MakeNetworkSiteTransport();
    }
    return *st.Transport;
}

void NavigateSyncBrowser(const QString& address, const std::optional<QByteArray>& formBody)
{
    InternetStateRecord& st = InternetState();
    const int slot = st.CurrentRequestSlot;
    if (!IsSlotNumber(slot)) {
        return;
    }
    const quint64 serial = ++st.LastRequestSerial;
    // Stored before Send, because a reply may arrive inside that call and would be dropped if its
    // serial were not yet in the slot.
    Slot(slot).RequestSerial = serial;
    platform::SiteRequest request;
    request.address = platform::SiteUrl(address);
    request.formBody = formBody;
    SiteTransportInUse().Send(request, [slot, serial](const platform::SiteReply& reply) {
        // Only the request that asked answers: the slot may have been
        // released and taken again since.
        if (Slot(slot).RequestSerial != serial) {
            return;
        }
        // Cleared before the page is handled: a second callback for this request is then ignored,
        // and a new request that the finish step may start in this slot keeps its own serial.
        Slot(slot).RequestSerial = 0;
        OnSitePageLoaded(slot, reply);
    });
}

bool SiteGetRequest(const QString& query, qint32 requestType)
{
    return SendOneShot(query, requestType, std::nullopt);
}

bool SitePostRequest(const QString& query, qint32 requestType, const QString& body)
{
    if (body.isEmpty()) {
        return false;
    }
    // The body is URL-encoded text: one byte per character.
    return SendOneShot(query, requestType, body.toLatin1());
}

void OnSitePageLoaded(int slot, const platform::SiteReply& reply)
{
    if (!IsSlotNumber(slot)) {
        return;
    }
    InternetStateRecord& st = InternetState();
    SiteRequestSlot& s = Slot(slot);
    s.ReplyText = SiteReplyText(s.RequestType, reply);
    s.ReplyFailure = reply.failure;
    s.Status = RequestSlotStatus::ReplyCaptured;
    ShowRequestStatus(slot);
    // Cleared before the finish step, because the one-shot senders refuse to start while a request
    // is current. The test leaves another slot's request current.
    if (st.CurrentRequestSlot == slot) {
        st.CurrentRequestSlot = 0;
    }
    if (FrmMain* w = MainWindow()) {
        w->RunSyncFinishStep();
    } else {
        ShellServices().FinishRun();
    }
}
