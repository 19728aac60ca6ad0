// What the internet-update, question and site-upload wizards ask of the site
// services of internet sync. The wiring puts internet sync's own services in
// place; until internet sync offers the rest (the no-connection message, the
// upload of the records), those stay placeholders that record the call in
// PlaceholderSiteCalls() and report nothing sent, never success.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

struct SiteWizardSeams {
    // The site host resolved into the site's numeric address (only a sign
    // of a connection: nothing is sent to it), then the connection state.
    // Placeholder: no connection.
    std::function<bool()> TestSiteConnection;
    // The registration request with the caller's code. Placeholder: records.
    std::function<void(int code)> SendInternetReg;
    // Sends the question with the user's e-mail address; false when it was
    // not sent (another request is still current). Placeholder: false.
    std::function<bool(const QString& question)> SendPCQuestion;
    // 0 fit, 1 not found, 2 no bank site chosen / no description.
    // Placeholders: 1.
    std::function<int(qint32 accountId)> CheckAccountForSync;
    std::function<int(qint32 currencyId)> CheckCurrencyForSync;
    // Orders the internet update of the record shown. Placeholder: records.
    std::function<void()> StartRecordSync;
    // The no-connection message. Placeholder: records.
    std::function<void()> ShowNoConnectionMessage;
    // Posts the next part of the records the site does not have yet and
    // gives the page's progress and result lines. Placeholder: records and
    // gives the failure line (193/60).
    std::function<QStringList()> SendRecordsToSite;
};

SiteWizardSeams& SiteWizardServices();
// Every seam back to its placeholder; the record of calls emptied.
void ResetSiteWizardServices();
QStringList& PlaceholderSiteCalls();

// The message panel telling that a site request is still current (193/60),
// one OK button, no title.
void ShowRequestBusyMessage();
// The connection test of the wizards' pages: the wait label while the host
// is resolved, then the connection state.
bool WizardConnectionTest();
