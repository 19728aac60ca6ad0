#include "internet/site_menu.h"

#include "internet/internet_state.h"
#include "internet/site_requests.h"
#include "internet/site_senders.h"
#include "internet/sync_scheduler.h"

#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "foundation/registry.h"
#include "foundation/site_address.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/title_line.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/site_wizard_services.h"

#include <QDir>

namespace {

// The sync mode that sends only after the user ordered an update.
constexpr quint8 kSyncOnOrderOnly = 5;
// No usable site address in the settings, and where it is set.
constexpr int kNoSiteSetText = 790;

void ShowOkMessage(const QString& text, QString title)
{
    MyMsgGBox(text, 1, title, 0);
}

// The connection test every site service starts with, and the first
// registration; false (after the message) when the site cannot be reached.
bool ReachSite(int registrationCode)
{
    if (!SiteAddressSet()) {
        ShowOkMessage(GetResourceText(61, kNoSiteSetText).arg(QDir::toNativeSeparators(RegistryFile())), QString());
        return false;
    }
    ShowWaitLabel(QString());
    const bool connected = TestSiteConnection();
    HideWaitLabel();
    if (!connected) {
        ShowNoConnectionMessage();
        return false;
    }
    if (Settings().SiteUserID == 0) {
        SendInternetReg(registrationCode);
    }
    return true;
}

}  // namespace

void OnlineUpgradeClick()
{
    if (ReachSite(kUpgradeRegistrationCode)) {
        RequestLatestVersion();
    }
}

void OnLineHelpClick()
{
    AddToNavigationLog(QStringLiteral("H"), 3);
    if (ReachSite(kHelpRegistrationCode)) {
        ShellServices().StartQuestionWizard();
    }
}

void UpdateSiteClick()
{
    AddToNavigationLog(QStringLiteral("H"), 3);
    RefreshTitleLineIfPopup();
    if (ReachSite(kUploadRegistrationCode)) {
        ShellServices().StartSiteUploadWizard();
    }
}

void InternetSyncClick()
{
    Shell().CurrentScreenType = ScreenType::InternetSync;
    ShowScreen();
    if (Settings().InternetSyncMode != kSyncOnOrderOnly) {
        RefreshMainCanvas();
        AFTimerSyncTimer();
    }
}

void RequestLatestVersion()
{
    InternetStateRecord& st = InternetState();
    if (st.CurrentRequestSlot != 0) {
        if (st.PendingSiteFollowUp == SiteFollowUp::CardCommit && Settings().SiteUserID == 0) {
            // A card commit waits for the registration under way: taking
            // its place would leave it unsent, its status "preparing" for
            // ever. The check waits beside it.
            st.VersionCheckBesideCommit = true;
            return;
        }
        st.PendingSiteFollowUp = SiteFollowUp::NewestVersionCheck;
        return;
    }
    if (st.PendingSiteFollowUp == SiteFollowUp::NewestVersionCheck) {
        st.PendingSiteFollowUp = SiteFollowUp::None;
    }
    // The site compares the versions: it gets ours in the query and answers
    // with the text to show.
    const QString query = QStringLiteral("LastVersion.asp") + VersionQuery() + GenInfo0() + GenInfo();
    if (!SiteGetRequest(query, SiteRequestType::VersionCheck)) {
        ShowRequestBusyMessage();
    }
}

void ShowNoConnectionMessage()
{
    ShowOkMessage(GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 112) + QLatin1Char(' ') +
                      GetResourceText(61, 119),
                  QString());
}

void ShowNotEditableMessage()
{
    ShowOkMessage(GetResourceText(61, 17), GetMsgTitle());
}
