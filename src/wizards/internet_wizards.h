// The three step dialogs that talk to the maker's site: the internet update
// of the record shown (kind 4: the connection, the registration, the record
// check, then the update ordered), the question to the online help (kind 5:
// the question, the e-mail address, the thanks) and the upload of the records
// to the site (kind 7: a note of what is sent and where, then the upload in
// parts, one on every Next).
#pragma once

#include <QString>

struct InternetWizardsStateRecord {
    // The question typed on the question page and the address on the e-mail
    // page.
    QString QuestionText;
    QString QuestionEmail;
    // The record check found the record fit for an update.
    bool RecordCheckPassed = false;
};

InternetWizardsStateRecord& InternetWizardsState();

// The wizards' own starts, after their menu starters' connection test and
// registration request: the question wizard with an empty question and the
// user's address, and the site-upload wizard on its note page.
void StartQuestionWizard();
void StartSiteUploadWizard();
// The site stored the user's number: the registration page of the internet
// update, when it is on screen, is shown again and now passes.
void SiteRegistrationStored();

// Kinds 4, 5 and 7 registered with the engine, their state reset.
void RegisterInternetWizards();
