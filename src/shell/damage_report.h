// What the start-up tells the user about tables of the data folder that
// cannot be used as they stand (datastore/table_damage.h), and the one repair
// it can offer: payments calculated again from the actions, after a checked
// backup of the folder as it is.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

// Before the settings are read: a settings table (Def.pdb) that is damaged,
// another table's file, or missing in a folder that holds accounts is named,
// and the user restores a backup (its copy becomes the data folder, whose
// start runs), starts with new settings (a damaged file kept beside as
// "<name>.damaged", never read) or ends the program, the folder left as it
// is. Asked again after a restore that did not happen. False when a restored
// folder's start took over from this one.
bool SettleLostSettings();

// Names the account tables the start set aside (no account owns them) in a
// message of their own; then finds the damaged, foreign and missing tables
// of the located data folder and names them all in one message, with what
// each means for the user.
// A table the program cannot work without that is damaged or foreign ends
// the program after the message; one missing although in use is made anew
// only when the user says so (else the program ends). False when the
// program is to end.
bool ReportDamagedTables();

// The tables the start-up would name as missing in the folder (any folder,
// not only the data folder): those its other tables show were in use. File
// names with ".pdb", in name order.
QStringList MissingTablesInUse(const QString& folder);

// The series files a linked amount's text names (index "I...", interest
// "H..."): a term "lr", "ld" or "r", blanks and a number, at the start of the
// text or after a "*" or "|", blanks before it allowed.
QSet<QString> LinkedSeriesNames(const QString& amountFunction);

// The accounts whose payments table is damaged or missing, in account order.
QList<qint32> AccountsWithUnusablePayments();

// Offers to calculate those accounts' payments again. On Yes: a checked
// backup of the folder as it is (the damaged files copied as they are), then
// the recalculation of each account; nothing is rebuilt when the backup
// fails. The backup goes to a fresh dated folder under the backups' root.
void OfferPaymentsRebuild();

// Whether every account's payments and balances table can be written: a
// save that writes payments is refused while one cannot (it would fail
// part-way, or write over what the damaged file held).
bool AccountTablesUsable();
// The refusal of such a save: the offer to calculate the payments again
// when a payments table is at fault, else a message naming the tables. True
// when the tables can be written afterwards.
bool MakeAccountTablesUsable();

// The reason the account's balance is unknown when one of its tables is
// damaged or missing, else empty: the Payments screen shows it.
QString AccountTablesProblem(qint32 accountId);
