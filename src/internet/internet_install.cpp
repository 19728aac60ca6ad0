/*
 * Fills the service tables of the shell, lists, detail window and export with functions of
 * internet sync, so those parts reach it through their seams. InstallInternetSync registers
 * ResetAndInstall with the program's state reset and also runs it at once. Each run clears the
 * internet state before putting the functions in, and adds the resets that go with the settings'
 * defaults.
 */
#include "internet/internet_install.h"

#include "internet/card_commit.h"
#include "internet/internet_state.h"
#include "internet/record_upload.h"
#include "internet/record_sync.h"
#include "internet/request_status.h"
#include "internet/site_menu.h"
#include "internet/site_replies.h"
#include "internet/site_requests.h"
#include "internet/site_senders.h"
#include "internet/sync_scheduler.h"

#include "datastore/setting_defaults.h"
#include "detail/detail_seams.h"
#include "export/export_state.h"
#include "lists/list_seams.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"

namespace {

void ResetAndInstall()
{
    // Has to come first: it puts placeholders into InternetServices(), which would undo the two
    // functions assigned further down.
    ResetInternetState();
    ShellSeams& up = ShellServices();
    up.SchedulerRun = [] { AFTimerSyncTimer(); };
    up.FinishRun = [] { FinishCapturedReplies(); };
    up.ReleaseRequestSlots = [] { ReleaseRequestSlots(); };
    up.GetRefSiteQuery = [] { return GetRefSiteQuery(); };
    ListSeams& lists = ListServices();
    lists.QuerySyncState = [] { return RegisterRecordForSync(SyncRegistration::Query); };
    lists.SyncIndicatorClick = [] { ToggleRecordSync(); };
    lists.SyncListRowNow = [](int row) { SyncListRowNow(row); };
    // The result is dropped here, whereas QuerySyncState above hands it back to its caller.
    DetailServices().RegisterRecordForSync = [](int mode) { RegisterRecordForSync(mode); };
    // The e-mail export's rows go out through the site.
    ExportServices().SendExportEmail = [] { return SendExportEmail(); };
    // Narrower than ResetInternetState: the transport, the last serial and a pending follow-up are
    // kept.
    AddWorkingValuesReset([] { ResetRequestState(); });

    // The record upload and the detail window's card and login buttons.
    ResetUploadState();
    ResetUploadPage();
    ResetCardCommitState();
    // Replaces whatever the card services held, so a function put there earlier must be put in
    // again after each run.
    ResetCardCommitServices();
    DetailServices().CheckInternetAccessSetup = [] { CheckInternetAccessSetup(); };
    DetailServices().CommitCreditCard = [](int operation) { CommitCreditCard(operation); };
    // Needed beside ResetRequestState, which leaves a commit waiting for the registration in
    // place.
    AddWorkingValuesReset([] { ResetCardCommitState(); });
    // The site menu and the status display of the requests.
    up.OnlineUpgradeClick = [] { OnlineUpgradeClick(); };
    up.OnLineHelpClick = [] { OnLineHelpClick(); };
    up.UpdateSiteClick = [] { UpdateSiteClick(); };
    up.InternetSyncClick = [] { InternetSyncClick(); };
    InternetSeams& internet = InternetServices();
    internet.ShowRequestStatus = [](int slot) { DisplayRequestStatus(slot); };
    internet.RequestLatestVersion = [] { RequestLatestVersion(); };
    lists.GetRequestStatusText = [](qint32 code, qint32 count) { return GetRequestStatusText(code, count); };
    lists.RequestSlotStatusText = [](const SyncRecord& sync, int row, bool remember, QString& text) {
        return RequestSlotStatusText(sync, row, remember, text);
    };
    lists.MarkRequestSlotsListed = [] { MarkRequestSlotsListed(); };
    DetailServices().ShowNotEditableMessage = [] { ShowNotEditableMessage(); };
}

}  // namespace

void InstallInternetSync()
{
    // Registering covers later resets; the direct call below puts the functions in place before
    // the first one.
    AddProgramStateReset(&ResetAndInstall);
    ResetAndInstall();
}
