#include "wiring/site_wizard_wiring.h"

#include "internet/card_commit.h"
#include "internet/internet_state.h"
#include "internet/record_upload.h"
#include "internet/record_sync.h"
#include "internet/site_menu.h"
#include "internet/site_requests.h"
#include "internet/site_senders.h"
#include "shell/canvas_accessors.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/site_wizard_services.h"
#include "wizards/transfer_state.h"
#include "wizards/wizard_layout.h"

namespace {

constexpr int kSiteUploadWizard = 7;
constexpr int kUploadPage = 4;

// The upload writes its progress only while its page is shown: a chain of
// batches may go on after the wizard was closed.
bool UploadPageShown()
{
    const WizardStateRecord& wz = WizardState();
    return MainWindow() != nullptr && wz.FrameShown && wz.Kind == kSiteUploadWizard && wz.Page == kUploadPage;
}

void FillUploadPage()
{
    UploadPageSeams& page = UploadPage();
    // A page line is written 4 dots below its position.
    page.ClearLine = [](int y) {
        if (UploadPageShown()) {
            ClearWizardLine(y + 4);
        }
    };
    page.WriteLine = [](int y, const QString& text) {
        if (UploadPageShown()) {
            WriteWizardText(y, text);
        }
    };
    page.Refresh = [] {
        if (UploadPageShown()) {
            RefreshDetailedCanvas();
        }
    };
}

void FillSiteWizardServices()
{
    SiteWizardSeams& site = SiteWizardServices();
    site.TestSiteConnection = [] { return TestSiteConnection(); };
    site.SendInternetReg = [](int code) { SendInternetReg(code); };
    site.SendPCQuestion = [](const QString& question) {
        InternetState().PCQuestionText = question;
        return SendPCQuestion();
    };
    site.CheckAccountForSync = [](qint32 accountId) { return CheckAccountForSync(accountId); };
    site.CheckCurrencyForSync = [](qint32 currencyId) { return CheckCurrencyForSync(currencyId); };
    site.StartRecordSync = [] { StartRecordSync(); };
    // One no-connection message for the site dialogs, the card commit and
    // the e-mail export.
    site.ShowNoConnectionMessage = [] { ShowNoConnectionMessage(); };
    // The e-mail export's connection test is the site dialogs' own: the
    // site's host resolved, then the system's network state.
    TransferWizardSeams& transfer = TransferWizardServices();
    transfer.ResolveSiteHost = [] { InternetState().SitePostAddress = ResolveHost(SiteHostName()); };
    transfer.IsInternetConnected = [] { return IsInternetConnected(); };
    transfer.ShowNoConnectionMessage = [] { ShowNoConnectionMessage(); };
    CardCommitServices().ShowNoConnectionMessage = [] { ShowNoConnectionMessage(); };
    site.SendRecordsToSite = [] { return SendRecordsToSite(); };
    FillUploadPage();
}

}  // namespace

void InstallSiteWizardServices()
{
    AddProgramStateReset(&FillSiteWizardServices);
    FillSiteWizardServices();
}
