// The site requests: the request slots, the connection test, the query
// parts every request carries, the data request of a Sync row, and the GET
// and form POST senders. The request as built here is what the site reads:
// its parts and their order never change.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct SiteRequestSlot;

namespace platform {
struct SiteReply;
class SiteTransport;
}  // namespace platform

// --- request slots ---

// Slot 1 to 5 of InternetState().
SiteRequestSlot& RequestSlot(int slot);
// The slot's Status set and shown (ShowRequestStatus).
void SetRequestSlotStatus(int slot, quint8 status);

// The first free slot for a one-shot request (a further slot while fewer
// than five are in use), 0 when none.
int AllocateRequestSlot();
// Prepares the slot for a new request: no reply, Status 1, ListFlag -1,
// no request type or codes yet.
void ResetRequestSlot(int slot);
// The status display of the slot (after every change of its Status).
void ShowRequestStatus(int slot);
// The erase-all command: no request current, no slot in use.
void ReleaseRequestSlots();

// --- the connection test ---

// The host's dotted numeric address, empty when it cannot be resolved.
QString ResolveHost(const QString& hostName);
// The host of the site's base address (empty when the setting is unusable).
QString SiteHostName();
// The system's connection state when it can tell, else whether the site's
// host was resolved (SitePostAddress not empty). An unusable site address
// counts as no connection.
bool IsInternetConnected();
// The pair every site service runs first: SitePostAddress = ResolveHost of
// the site host, then IsInternetConnected.
bool TestSiteConnection();

// --- query parts ---

QString VersionQuery();
QString GenInfo0();
QString GenInfo();
// "&" p "y=" year "&" p "m=" month "&" p "d=" day, without leading zeros.
QString DateQuery(double date, const QString& prefix);
// The data request of the slot CurrentRequestSlot.
QString BuildInfoFinanceURL();
// "?RefSite=" and the build profile, for the site's pages.
QString GetRefSiteQuery();

// --- sending ---

// Sends the request of the current slot: a GET of the address, or a form
// POST of the body. Its reply arrives later (or, with a stand-in transport,
// inside this call) as the slot's loaded page.
void NavigateSyncBrowser(const QString& address, const std::optional<QByteArray>& formBody = std::nullopt);
// The one-shot senders: the script with its query after the base address.
// False, and nothing sent, while a request is loading, when no slot is free,
// when the site address is unusable, and (POST) for an empty body.
bool SiteGetRequest(const QString& query, qint32 requestType);
bool SitePostRequest(const QString& query, qint32 requestType, const QString& body);

// The transport of this program state (the program's own is made at the
// first request).
platform::SiteTransport& SiteTransportInUse();

// A slot's page arrived (or its request failed): its text by the request's
// type is kept in the slot (site_replies.h), Status 7, the request is no
// longer current, and the finish step runs (a second later while a
// scheduler run, a finish step or a backup's copy is under way).
void OnSitePageLoaded(int slot, const platform::SiteReply& reply);
