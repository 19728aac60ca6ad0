/*
 * Sends the due rows of the Sync table to the site, one row per run, driven by a timer tick that
 * first applies the user's sync mode. The walk relies on the rows coming in order of next run
 * time, so the first row not yet due ends it. CurrentRequestSlot is nonzero while a request is
 * loading and keeps a second one from starting. The tick sets the timer's interval to 0, and the
 * paths that want another run set a new wait through ArmSyncTimer.
 */
#include "internet/sync_scheduler.h"

#include "internet/internet_state.h"
#include "internet/record_sync.h"
#include "internet/site_requests.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"

#include <cmath>

namespace db = AFCoreDatabase;

namespace {

// Serial times count days, so a minute is 1/1440 of one; the constants ending in Ms are timer
// milliseconds instead.
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kHour = 1.0 / 24.0;
constexpr qint32 kDayMs = 86400000;

// What the scheduler waits when its run cannot go on.
constexpr qint32 kRetryMs = 1000;
// Wait between looks while the user's refusal still holds.
constexpr qint32 kDeclinedMs = 60000;
// Wait after a walk that passed more rows than the table had at its start.
constexpr qint32 kMovedRowsMs = 300000;
// Wait in ordered mode while no recent order stands.
constexpr qint32 kOrderOnlyMs = 600000;
// After a failed connection test: the row stays due, so the next run would
// otherwise come at once and again.
constexpr qint32 kNoConnectionMs = 60000;

// Sync mode values (setting 97).
constexpr int kModeAlways = 1;
// Asks before sending unless a confirmation of the last hour stands.
constexpr int kModeAsk = 2;
constexpr int kModeOnScreen = 3;
// Turned into kModeOnScreen or kModeAsk at each tick, so the gates below never meet it.
constexpr int kModeScreenOrAsk = 4;
constexpr int kModeOrdered = 5;

// The list row of screen 14 that shows the Sync row, -1 when none: only its
// first data row is looked at.
qint16 ListRowShowing(qint32 recordId)
{
    if (Shell().CurrentScreenType != ScreenType::InternetSync || recordId == 0) {
        return -1;
    }
    // With ShowHints on, the first data row has index 1 instead of 0.
    const int row = Settings().ShowHints ? 1 : 0;
    return ListsState().RowRecordID[std::size_t(row)] == recordId ? qint16(row) : qint16(-1);
}

void SetLastTry(db::Handle h, qint32 recordId)
{
    // The row is found again by its record ID, so this does not depend on where the cursor stands;
    // a failed write cancels the edit it began.
    if (db::GoToRecordID(h, recordId) && db::EditRecord(h)) {
        if (!db::SetField(h, 10, NowSerial()) || !db::UpdateRecord(h)) {
            db::CancelUpdate(h);
        }
    }
}

// Steps 7 to 10 of a run, with SchedulerBusy set.
void WalkSyncRows(FrmMain& w, bool gatesApply, int mode)
{
    InternetStateRecord& st = InternetState();
    // The earlier request's page has not finished, so look again in a second.
    if (st.CurrentRequestSlot != 0) {
        ArmSyncTimer(kRetryMs);
        return;
    }
    const db::Handle h = DataStore().SyncTableHandle;
    // ArmSyncTimer does not switch a disabled timer on, so scheduling stops here until something
    // else enables it.
    if (h == 0) {
        w.AFTimerSync.SetEnabled(false);
        return;
    }
    // Rows of older folders carried an account's login: it never goes out
    // from there (nor rests there) again.
    ClearStoredLogins();
    db::MoveFirst(h);
    // Counted before the walk as a bound on it, since rows that move under the cursor could keep
    // it from reaching the end. With 3 rows, four passes may handle a row and the fifth stops.
    const qint32 rowCount = db::RecordCount(h);
    qint32 visited = 0;
    while (true) {
        // The end is reached only when the table is empty or each row passed was already in
        // flight.
        if (db::IsEOF(h)) {
            w.AFTimerSync.SetEnabled(false);
            return;
        }
        if (visited > rowCount) {
            ArmSyncTimer(kMovedRowsMs);
            return;
        }
        ++visited;
        const double now = NowSerial();
        double nextTime = 0;
        if (!db::GetNumberField(h, 0, nextTime) || !(nextTime < now)) {
            ArmSyncTimer(NextSyncInterval(nextTime));
            return;
        }
        // The question waits until a due row is found, so it never comes without work to do.
        // Confirmed at 10:00, a run at 10:59 goes on and one at 11:01 asks again.
        if (gatesApply && mode == kModeAsk && MessageAnswers().SyncConfirmedTime + kHour < now) {
            MessagePanel().PendingMsgAction = QStringLiteral("@");
            QString title = GetMsgTitle();
            MyMsgGBox(GetResourceText(61, 153), 4, title, 0);
            return;
        }
        SyncRecord row;
        ReadRecordInto(h, row);
        const qint32 recordId = db::CurrentRecordID(h);

        int freeSlot = 0;
        bool inFlight = false;
        // One pass looks both for a free slot, where the last one found is taken, and for a slot
        // already carrying this row. Code3 takes no part in that match.
        for (int n = 1; n <= st.RequestSlotsInUse; ++n) {
            const SiteRequestSlot& s = RequestSlot(n);
            if (s.Status == RequestSlotStatus::Free) {
                freeSlot = n;
            } else if (s.RequestType == row.SyncType && s.Code1 == row.Code1 && s.Code2 == row.Code2) {
                inFlight = true;
            }
        }
        // The row is still due while its request runs; skipping it lets the next due row use this
        // run.
        if (inFlight) {
            db::MoveNext(h);
            continue;
        }
        if (SyncRowAccountMissing(row.SyncType, row.Code1, row.Code2, row.Code3)) {
            db::DeleteRecord(h);
            ArmSyncTimer(NextSyncInterval(row.NextSyncTime));
            return;
        }
        // No slot in use is free, so the count grows by one, up to kRequestSlotCount.
        if (freeSlot == 0 && st.RequestSlotsInUse < kRequestSlotCount) {
            freeSlot = ++st.RequestSlotsInUse;
        }
        if (freeSlot == 0) {
            ArmSyncTimer(NextSyncInterval(row.NextSyncTime));
            return;
        }

        // From here on a request counts as loading, so a path that sends nothing must set this
        // back to 0.
        st.CurrentRequestSlot = freeSlot;
        ResetRequestSlot(freeSlot);
        ShowRequestStatus(freeSlot);
        SiteRequestSlot& slot = RequestSlot(freeSlot);
        slot.RequestType = row.SyncType;
        slot.Code1 = row.Code1;
        slot.Code2 = row.Code2;
        slot.Code3 = row.Code3;
        slot.StartingFrom = row.StartingFrom;
        // Holds the record ID, not a position in the table.
        slot.SyncRowPosition = recordId;
        const bool carriesLogin = row.SyncType == SiteRequestType::AccountLines;
        if (!carriesLogin) {
            slot.RequestXML = row.RequestXML;
        }

        qint32 interval = NextSyncInterval(row.NextSyncTime);
        if (TestSiteConnection()) {
            slot.Status = RequestSlotStatus::ConnectionTested;
            slot.ListFlag = ListRowShowing(recordId);
            ShowRequestStatus(freeSlot);
            // An account's login is read now and kept only until the address
            // holds it.
            if (carriesLogin) {
                slot.RequestXML = RequestXmlForSending(row.SyncType, row.Code1, row.RequestXML);
            }
            // Takes no arguments, so the slot has to be filled, login included, before this call.
            QString address = BuildInfoFinanceURL();
            if (carriesLogin) {
                WipeText(slot.RequestXML);
            }
            // Zero here means the request was cleared while the address was built, and then
            // nothing is navigated.
            if (st.CurrentRequestSlot != 0) {
                SetRequestSlotStatus(freeSlot, RequestSlotStatus::AddressBuilt);
                NavigateSyncBrowser(address);
            }
            // The address of an account's row contains the login, so it is wiped whether or not it
            // was sent.
            WipeText(address);
            // The page may have loaded inside the call and cleared it.
            if (st.CurrentRequestSlot != 0) {
                SetRequestSlotStatus(freeSlot, RequestSlotStatus::Navigated);
            }
        } else {
            // Nothing was sent: the slot goes back at once, or every later
            // run would wait for a page that never loads.
            st.CurrentRequestSlot = 0;
            SetRequestSlotStatus(freeSlot, RequestSlotStatus::Free);
            interval = kNoConnectionMs;
        }
        // The try is stamped for a failed connection as well as for a sent request.
        SetLastTry(h, recordId);
        ArmSyncTimer(interval);
        return;
    }
}

}  // namespace

// Converts the remaining days to whole seconds, then milliseconds: half a day gives 43200 seconds,
// so 43200000. A time 0.3 seconds ahead rounds to 0 and waits a second instead, so the result is
// never 0. The cap of a day also keeps the product within qint32.
qint32 NextSyncInterval(double nextSyncTime)
{
    const double now = NowSerial();
    if (nextSyncTime < now) {
        return kRetryMs;
    }
    if (nextSyncTime >= now + 1) {
        return kDayMs;
    }
    const double seconds = std::round((nextSyncTime - now) * 86400.0);
    if (seconds <= 0) {
        return kRetryMs;
    }
    return seconds <= 86400 ? qint32(seconds) * 1000 : kDayMs;
}

// Looks for code1 in field 0 of each account. When the table cannot be opened the answer must be
// False, because the caller deletes the row on True.
bool SyncRowAccountMissing(qint32 syncType, qint32 code1, qint32, qint32)
{
    if (syncType != SiteRequestType::AccountLines) {
        return false;
    }
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return false;
    }
    bool found = false;
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        double id = 0;
        if (db::GetNumberField(h, 0, id) && qint32(id) == code1) {
            found = true;
            break;
        }
    }
    db::CloseDatabase(h);
    return !found;
}

void ArmSyncTimer(qint32 milliseconds)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    TimerX& timer = w->AFTimerSync;
    if (timer.Enabled()) {
        timer.SetEnabled(false);
        timer.SetInterval(milliseconds);
        timer.SetEnabled(true);
    } else {
        timer.SetInterval(milliseconds);
    }
}

void AFTimerSyncTimer()
{
    FrmMain* window = MainWindow();
    if (window == nullptr) {
        return;
    }
    FrmMain& w = *window;
    w.AFTimerSync.SetInterval(0);
    // A call from inside a run returns at once, since two walks must not share the table's cursor
    // and the slots.
    if (w.SchedulerBusy) {
        return;
    }
    if (w.FinishBusy) {
        ArmSyncTimer(kRetryMs);
        return;
    }
    int mode = Settings().InternetSyncMode;
    // A setting outside 2 to 5 counts as kModeAlways, which passes each gate below.
    if (mode < kModeAsk || mode > kModeOrdered) {
        mode = kModeAlways;
    }
    const bool onSyncScreen = Shell().CurrentScreenType == ScreenType::InternetSync;
    if (mode == kModeScreenOrAsk) {
        mode = onSyncScreen ? kModeOnScreen : kModeAsk;
    }
    const double now = NowSerial();
    // An order lifts the gates for ten minutes, including the question in WalkSyncRows: ordered at
    // 12:00, they are back after 12:10.
    const bool gatesApply = InternetState().SyncOrderedTime < now - 10 * kMinute;
    if (gatesApply) {
        const MessageAnswerValues& answers = MessageAnswers();
        if (mode == kModeOrdered) {
            ArmSyncTimer(kOrderOnlyMs);
            return;
        }
        if (mode == kModeOnScreen && !onSyncScreen) {
            return;
        }
        if (mode == kModeAsk) {
            // A refusal holds for one day, which is 1 in serial time.
            if (answers.SyncDeclinedTime + 1 > now) {
                ArmSyncTimer(kDeclinedMs);
                return;
            }
            // The walk may ask its question now, so hold off while the about canvas is visible.
            if (answers.SyncConfirmedTime + kHour < now && IsAboutCanvasVisible()) {
                ArmSyncTimer(kRetryMs);
                return;
            }
        }
    }
    w.SchedulerBusy = true;
    // Clears the flag on every way out of the walk; left set, it would turn away all later runs.
    struct Done {
        FrmMain& w;
        ~Done() { w.SchedulerBusy = false; }
    } done{w};
    WalkSyncRows(w, gatesApply, mode);
}
