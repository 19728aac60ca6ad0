#include "wiring/site_wizard_wiring.h"

#include "internet/internet_state.h"
#include "internet/record_sync.h"
#include "internet/site_menu.h"
#include "internet/site_requests.h"
#include "internet/site_senders.h"
#include "shell/program_state.h"
#include "wizards/site_wizard_services.h"
#include "wizards/transfer_state.h"

namespace {

// The upload of the records is not offered by internet sync yet: it keeps
// its placeholder.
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
    // One no-connection message for the site dialogs and the e-mail export.
    site.ShowNoConnectionMessage = [] { ShowNoConnectionMessage(); };
    TransferWizardServices().ShowNoConnectionMessage = [] { ShowNoConnectionMessage(); };
}

}  // namespace

void InstallSiteWizardServices()
{
    AddProgramStateReset(&FillSiteWizardServices);
    FillSiteWizardServices();
}
