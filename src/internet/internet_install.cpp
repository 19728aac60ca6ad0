#include "internet/internet_install.h"

#include "internet/internet_state.h"
#include "internet/record_sync.h"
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
    DetailServices().RegisterRecordForSync = [](int mode) { RegisterRecordForSync(mode); };
    // The e-mail export's rows go out through the site.
    ExportServices().SendExportEmail = [] { return SendExportEmail(); };
    AddWorkingValuesReset([] { ResetRequestState(); });
}

}  // namespace

void InstallInternetSync()
{
    AddProgramStateReset(&ResetAndInstall);
    ResetAndInstall();
}
