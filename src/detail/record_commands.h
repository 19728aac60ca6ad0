// The commands of the row menu and the Payments screen that change records
// outside the detail window: the action of a payment deleted, a marked
// payment matched with a bank line, a payment detached from its action, an
// action made for a bank line, damaged tables rebuilt, a record duplicated,
// a repeating action split at a date. Each keeps what the save keeps: an
// action's lines, monthly sums and payments change together, in one commit
// group, and every new action takes its ID from CalcUID.
#pragma once

#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QtGlobal>

// MatchPaymentWithBankLine's answers.
namespace MatchResult {
inline constexpr qint32 Done = 0;
inline constexpr qint32 NotOnPayments = 1;
inline constexpr qint32 TablesClosed = 2;
inline constexpr qint32 SelectedGone = 3;
inline constexpr qint32 MarkedGone = 4;
// The marked payment is the selected one: matching it with itself would
// free the bank line and lose it.
inline constexpr qint32 SamePayment = 5;
}  // namespace MatchResult

// The Payments row menu's delete of the payment's action: the question
// (when deletions are confirmed) or the delete at once.
void AskDeletePaymentAction(qint32 actionId);
// Deletes ActionToDelete from the normal set with its lines, sums and
// payments, then draws the Payments screen again. False when it is gone.
bool DeletePaymentAction();
// The action and everything that hangs on it deleted from the set in use,
// logged in DelRec once it is gone; false when the action is not there.
bool DeleteActionByID(qint32 actionId);

qint32 MatchPaymentWithBankLine();
// The marked payment takes the selected one's action and occurrence (its
// ActionTime and PaymentNum), and its description when it has none.
void CopyMatchedPaymentFields(PaymentRecord& target, const PaymentRecord& source);
void UnlinkPaymentFromAction(qint32 paymentRecordId);

// A new action of the category for the selected bank line, which then
// carries the action's ID.
void NewActionFromBankLine(qint32 categoryId);
// A new action of the amount, dated and paid on the dates, on the Payments
// screen's account (else the first account), with one category line. Its ID,
// or 0 when no account exists or a table does not open. The detail window and
// the lines of a record open in it are left alone; no payments are made.
qint32 CreateAutoAction(qint32 categoryId, double amount, qint32 currencyId, double actionTime,
                        double payTime, const QString& description);
// The work copy of a category line of owner, Quantity 1.
bool AddAutoCategoryLine(qint32 categoryId, double amount, qint32 owner);

// The table rebuilt with its schema, every record kept.
void RepairTable(int tableNumber, const QString& schema);
// Every account's payments ("P") or balances ("B") table rebuilt.
void RepairPerAccountTables(const QString& prefix, const QString& schema);
// The repair of a System Status row (8 to 16), then the screen drawn again.
void RepairSystemStatusRow(qint32 statusRow);

// The selected record saved again as a new record: an action with copies of
// its lines, a vendor under its name and text 61/170.
void DuplicateRecord();

// Splits the repeating action at the date: the occurrences before it go to a
// copy that ends the day before, with oneTime the date itself to a single
// action, and the action goes on at its next occurrence after the date (or
// is deleted when that is past its end). False when the action cannot be
// read or does not repeat.
bool SplitRecurringAction(qint32 actionId, qint32 accountId, double splitDate, bool oneTime);
// The first occurrence of a repeating action after the date.
double NextOccurrenceAfter(quint8 specialId, double date);

// Adds the action to the open transaction table and gives it its ID from
// CalcUID (0 when the record could not be added).
qint32 AddNewActionRecord(AFCoreDatabase::Handle handle, ActionRecord& action);

// The commands installed in the detail editor's and the shell's seams.
void InstallRecordCommands();
