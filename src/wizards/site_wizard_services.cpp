/*
 * Holds one set of replaceable functions through which the wizards reach the site services.
 * ResetSiteWizardServices fills it with placeholders that log their call and report failure where
 * they return a result; real services are then assigned through the reference SiteWizardServices
 * gives. The functions are empty before the first reset, so it has to run before any is called.
 */
#include "wizards/site_wizard_services.h"

#include "language/language_tables.h"
#include "shell/message_panel.h"

namespace {

SiteWizardSeams g_seams;
QStringList g_calls;

SiteWizardSeams Placeholders()
{
    SiteWizardSeams s;
    s.TestSiteConnection = [] {
        g_calls << QStringLiteral("TestSiteConnection");
        return false;
    };
    s.SendInternetReg = [](int code) { g_calls << QStringLiteral("SendInternetReg(%1)").arg(code); };
    s.SendPCQuestion = [](const QString&) {
        g_calls << QStringLiteral("SendPCQuestion");
        return false;
    };
    s.CheckAccountForSync = [](qint32 id) {
        g_calls << QStringLiteral("CheckAccountForSync(%1)").arg(id);
        return 1;
    };
    s.CheckCurrencyForSync = [](qint32 id) {
        g_calls << QStringLiteral("CheckCurrencyForSync(%1)").arg(id);
        return 1;
    };
    s.StartRecordSync = [] { g_calls << QStringLiteral("StartRecordSync"); };
    s.ShowNoConnectionMessage = [] { g_calls << QStringLiteral("ShowNoConnectionMessage"); };
    s.SendRecordsToSite = [] {
        g_calls << QStringLiteral("SendRecordsToSite");
        return QStringList{GetResourceText(193, 60)};
    };
    return s;
}

}  // namespace

SiteWizardSeams& SiteWizardServices()
{
    return g_seams;
}

void ResetSiteWizardServices()
{
    // Replaces the whole set, so services installed earlier are lost and must be assigned again.
    g_seams = Placeholders();
    g_calls.clear();
}

QStringList& PlaceholderSiteCalls()
{
    return g_calls;
}

void ShowRequestBusyMessage()
{
    QString title;
    MyMsgGBox(GetResourceText(193, 60), 1, title, 0);
}

bool WizardConnectionTest()
{
    ShowWaitLabel(QString());
    const bool connected = g_seams.TestSiteConnection();
    // The label stays up for as long as the test blocks and is gone before the caller draws its
    // result.
    HideWaitLabel();
    return connected;
}
