// Fixing a Payments row by its check-box mark: a payment keeps its present
// amount in the account's currency for good; a computed balance becomes a
// stored balance record marked as fixed. The list is not drawn again: the
// mark is ticked where it stands.
#pragma once

#include <QtGlobal>

// A press on the mark of painted row `row`.
void PaymentsRowFixClick(int row);
// The fix written and the mark repainted (also the answer Yes to "RS").
// Nothing changes when the write fails: the user is told.
void FixPaymentsRow(int row);
// The payment's amount in the account's currency stored as fixed. False
// when the table does not open, the record is gone or unreadable, its
// amount is not known or the store refuses the write.
bool FixPaymentAmount(qint32 recordId);
// A new fixed balance record of the computed row's day and balance; its ID
// in newId. False (and no record) when it cannot be written.
bool FixBalanceRecord(qint32 recordId, int row, qint32& newId);
