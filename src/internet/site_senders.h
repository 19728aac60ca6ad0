// The requests that tell the maker's site something rather than fetch data:
// the registration of the installation, the user's question, the report of
// a reply the program could not read, and the e-mail export. Each keeps the
// site's script, its query keys and their order; values are URL-encoded
// exactly where the site expects them to be.
#pragma once

#include <QString>
#include <QtGlobal>

// The longest address the site's pages were ever sent: a longer report is
// cut so that its address fits.
inline constexpr int kLongestSiteAddress = 2083;

// Registers the installation (request type 1000) with the caller's code;
// nothing while a request is loading or no slot is free.
void SendInternetReg(int code);
// Sends a question or report at once, outside the request slots, over the
// site's HTTPS address; its page is not read. A report too long for the
// address is cut at a whole character.
void SendQuestion(const QString& text);
// Sends the question of the online-help question dialog
// (InternetState().PCQuestionText), scrambled; False while a request is
// loading or when nothing could be sent.
bool SendPCQuestion();
// Posts the e-mail export's rows for mailing to the export address; False
// while a request is loading or when nothing could be sent.
bool SendExportEmail();
