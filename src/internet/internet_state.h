// Internet sync's state: the five request slots, the request loading now,
// the last ordered update and the site's numeric address, with the
// transport that carries the requests.
#pragma once

#include "foundation/dates.h"
#include "platform/net/site_transport.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A request slot's Status.
namespace RequestSlotStatus {
inline constexpr quint8 Free = 0;
inline constexpr quint8 Allocated = 1;
inline constexpr quint8 ConnectionTested = 2;
inline constexpr quint8 AddressBuilt = 3;
inline constexpr quint8 Navigated = 4;
inline constexpr quint8 ReplyCaptured = 7;
inline constexpr quint8 Importing = 8;
inline constexpr quint8 Imported = 9;
// Finished without error; 50 + a reply code when the site answered one.
inline constexpr quint8 Finished = 50;
}  // namespace RequestSlotStatus

// PendingSiteFollowUp values.
namespace SiteFollowUp {
inline constexpr quint8 None = 0;
inline constexpr quint8 CardCommit = 1;
inline constexpr quint8 NewestVersionCheck = 2;
}  // namespace SiteFollowUp

// One request in flight.
struct SiteRequestSlot {
    qint32 RequestType = 0;  // a SiteRequestType
    qint32 Code1 = 0;
    qint32 Code2 = 0;
    qint32 Code3 = 0;
    QString RequestXML;
    quint8 Status = RequestSlotStatus::Free;
    // The Internet-sync list row that shows the request, -1 none.
    qint16 ListFlag = -1;
    // The record identifier of the Sync row the request came from.
    qint32 SyncRowPosition = 0;
    double StartingFrom = 0;
    // The page text captured when the reply arrived.
    QString ReplyText;
    // Ours: why no page arrived (None when one did).
    platform::SiteFailure ReplyFailure = platform::SiteFailure::None;
    // Ours: the request the transport carries for this slot, so that a reply
    // answers only the request that asked for it.
    quint64 RequestSerial = 0;
    // Ours, of a card commit (1002): the ActionID value and the sum text it
    // was sent for, so that its reply completes only that action.
    QString CardActionValue;
    QString CardSum;
    // The key of the commit, the one the sending window keeps.
    quint64 CardCommitKey = 0;
};

inline constexpr int kRequestSlotCount = 5;

struct InternetStateRecord {
    // Slots 1 to 5; [0] is not used.
    std::array<SiteRequestSlot, kRequestSlotCount + 1> RequestSlots;
    // The highest slot number handed out so far.
    int RequestSlotsInUse = 0;
    // The slot whose page is loading, 0 when none.
    int CurrentRequestSlot = 0;
    // When the user last ordered an update while online.
    double SyncOrderedTime = NoBalanceDate;
    // The site host's numeric address as ResolveHost last found it.
    QString SitePostAddress;
    quint64 LastRequestSerial = 0;
    quint64 LastCardCommitKey = 0;
    // The question typed in the online-help question dialog, which
    // SendPCQuestion sends.
    QString PCQuestionText;
    // The site operation to run when the registration reply arrives.
    quint8 PendingSiteFollowUp = SiteFollowUp::None;
    // The card operation that waits for that registration.
    quint8 PendingCardOperation = 0;
    // A version check asked for while a card commit waits for the
    // registration: the one follow-up holds the commit, and the check goes
    // out once no request is under way.
    bool VersionCheckBesideCommit = false;
    // The record upload's position between batches: the table the next batch
    // starts in, 0 when the next batch starts a new upload.
    int UploadResumeTable = 0;
    qint32 UploadedRecordCount = 0;
    // The transport of this program state, made at the first request; tests
    // put their own in place.
    std::unique_ptr<platform::SiteTransport> Transport;
};

InternetStateRecord& InternetState();
void ResetInternetState();
// The slots, the request counters and SitePostAddress as at start (what the
// settings' defaults reset).
void ResetRequestState();

// The status display of the site services and the newest-version check,
// which InstallInternetSync puts in (placeholders: nothing shown, nothing
// sent); tests may wrap them.
struct InternetSeams {
    // Shows language text 193/status of the slot where its request is shown.
    std::function<void(int slot)> ShowRequestStatus;
    // The newest-version check the site menu sends, which the registration
    // reply runs as its follow-up.
    std::function<void()> RequestLatestVersion;
};
InternetSeams& InternetServices();
