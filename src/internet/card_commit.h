// The two buttons of the detail window that talk to the site directly: the
// card transaction committed through the site (the card-charge fields of an
// action), and the check of an account's bank-login setup.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

struct SiteRequestSlot;

struct CardCommitStateRecord {
    // The value sent as AT; no operation of the program fills it, so a pay
    // type 7 commit stops with its message.
    QString CardCommitAT;
};
CardCommitStateRecord& CardCommitState();
// What SetDefaults resets: the AT value and the commit waiting for the
// registration.
void ResetCardCommitState();

// What the commit and the check ask of the site services that live
// elsewhere. Placeholder: the message is recorded in
// PlaceholderCardCommitCalls() only.
struct CardCommitSeams {
    std::function<void()> ShowNoConnectionMessage;
};
CardCommitSeams& CardCommitServices();
void ResetCardCommitServices();
QStringList& PlaceholderCardCommitCalls();

// The ActionID value the commit sends: the text of field 117, or "0" while
// it shows the screen's new-action text.
QString CardCommitActionValue();
// Operation 1 (value type 30) or 2 (value type 31 and the more button of
// the card-charge entry).
void CommitCreditCard(int operation);
// The card account's number, its terminal number in the out value, both
// read on a handle of their own and unscrambled; both empty when Accounts
// does not open or holds no such account.
QString ReadAccountTerminal(qint32 accountId, QString& terminal);
void CheckInternetAccessSetup();
void ReportBankLoginSetup();

// Whether a card reply in the slot answers the commit the detail window
// shows now: the window open on the Actions screen, on the action (ActionID
// value and sum) the commit was sent for. The card button commits outside
// the card-charge sub-mode too: only the save that completes an approval
// is the sub-mode's own.
bool IsCommitOfShownAction(const SiteRequestSlot& slot);
