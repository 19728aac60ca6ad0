// The texts the list rows borrow from the export and analysis subsystems,
// and the rows' own text builders.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

struct ActionRecord;
struct SyncRecord;

// The export's field texts behind the lists' seam, with the export's state
// and seams reset.
void InstallExportTexts();

// The Balances row's account balance at the screen's date, converted into
// the second amount currency when one is set; "?" (known false) without a
// balance or a rate. The number is kept in balance (0 when unknown).
QString GetAccountBalanceText(bool& known, double& balance);

// A Payments balance row's balance in the shown currency: "?" for a
// computed balance not known, or without the pair's rate table; "0" from
// row 52 on. RowAmountKnown of the row tells whether a number was shown.
QString GetPaymentBalanceText(int row);

// A Payments payment row's amount in the shown currency, as the row shows
// it: "?" without a rate, "0" from row 52 on.
QString GetPaymentAmountText(int row);

// The Payments row's description: "n/m " for a payment of a series, the
// action's categories and vendor (or, for a confirmed payment, the accounts
// list's text of its ActionID), then the payment's Description. mark: 1 the
// payment has no action, 2 its action has no category text, else 0.
QString GetPaymentDescriptionText(quint8& mark, bool vendorLookUp);

// An action's text for the printed and dashboard lists: categories, vendor
// or both by setting 114, then its Description, joined by "-".
QString GetActionDescriptionText(const ActionRecord& action);
// The same with the names looked up by the caller: the action's categories
// joined by "," and a vendor's name (a run over many actions looks each
// name up once).
QString GetActionDescriptionText(const ActionRecord& action,
                                 const std::function<QString(qint32 actionId)>& categoriesText,
                                 const std::function<QString(qint32 vendorId)>& vendorName);

// The Internet sync list's texts of a Sync record: what it synchronises, and
// its state (a running request's status, waiting, or the last reply with
// the time overdue).
QString GetSyncItemText(const SyncRecord& sync);
QString GetSyncStatusText(int row, const SyncRecord& sync, bool remember);

// The text of the accounts list's item with the AccountID; empty when none.
QString GetAccountListName(qint32 accountId);
