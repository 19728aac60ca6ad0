// The Sync rows of the items the screens show: an account's bank or card
// lines, a rates pair, an index, interest, stock or goods series. Rows are
// registered, found, rewritten and removed for the item of the current
// screen; the commands that make a row due at once arm the scheduler.
//
// Bank logins never rest in a Sync row (Sync.pdb travels with backups and
// device transfers): an account's row carries no login text, and the login
// is read from Accounts when the scheduler sends the row.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QtGlobal>

// The registration result: no row (or it was just removed).
inline constexpr qint32 kSyncNotRegistered = -1;
// The row is due (also the state of a row just added).
inline constexpr qint32 kSyncDue = 100;

// Registration modes.
namespace SyncRegistration {
inline constexpr int Query = 0;
inline constexpr int AddWhenMissing = 1;
inline constexpr int Remove = 2;
inline constexpr int Toggle = 3;
inline constexpr int Rewrite = 4;
}  // namespace SyncRegistration

// The item of the current screen as a row's type and codes; false when the
// screen shows none. A rates pair has its larger currency ID first.
struct SyncItem {
    qint32 SyncType = 0;
    qint32 Code1 = 0;
    qint32 Code2 = 0;
    qint32 Code3 = 0;
};
bool CurrentSyncItem(SyncItem& item);

// Registers (or queries, removes, rewrites) the row of the current screen's
// item; the registration result: -1, 100 (due) or the row's last reply
// code. On the Accounts screen only removing and rewriting are served.
qint32 RegisterRecordForSync(int mode);

// Appends the account's bank login query ("&acctype=" ... "&ipass=", and a
// card read through its bank's site the bank account's under the "B" keys)
// to text, each login value scrambled for the site; nothing when the
// account or Accounts cannot be found. The values it read are wiped before
// it returns; the caller wipes the text once it is sent.
void BuildBankLoginParams(qint32 accountId, QString& text);
// Appends "&fname<n>=" and "&fdesc<n>=" with the URL-encoded name and
// description of a user's own finance item (ID above 1000) read from
// Currencies under the given handle, or under one of its own when it is 0.
void AppendFinanceItemNames(QString& text, qint32 itemId, int number, AFCoreDatabase::Handle currencies = 0);

// 1 the account (or Accounts) cannot be found, 2 it has no bank site, else 0.
int CheckAccountForSync(qint32 accountId);
// 1 the item (or Currencies) cannot be found, 2 its description is empty,
// else 0.
int CheckCurrencyForSync(qint32 currencyId);

// The internet-update step dialog's finish: the item's row switched (added,
// or removed when it had one), the sync box drawn, and the scheduler armed
// to send it within a second when online.
void StartRecordSync();
// A press on the sync box: an unregistered item starts the internet-update
// step dialog, a registered one loses its row.
void ToggleRecordSync();
// The mark of an Internet-sync list row: its Sync row due now.
void SyncListRowNow(int row);

// The query text a row carries when it is sent: an account's login read
// from Accounts now, any other row's own RequestXML.
QString RequestXmlForSending(qint32 syncType, qint32 code1, const QString& storedRequestXml);
// Rewrites every account row of the Sync table held open whose RequestXML
// still holds login text (rows of older folders) without it. True when the
// table could be walked.
bool ClearStoredLogins();
// Overwrites the text's characters before it is dropped.
void WipeText(QString& text);
