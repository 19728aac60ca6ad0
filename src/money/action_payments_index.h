// Where an action's payments stand in its account's payments table. The
// table is kept in PaymentTime order, so an action's payments are found only
// by walking it; a list that sums each shown action's payments would walk
// the whole table once per row. The records of each ActionID are kept per
// payments table and follow the table's record changes (the store's change
// log), so a change costs a look at the records it touched.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <vector>

// The positions (in table order) of the records whose ActionID is the
// action's, in the open payments table: every record a walk from the first
// to the last would meet, deleted and free ones too. False for no table.
bool ActionPaymentPositions(AFCoreDatabase::Handle payments, qint32 actionId, std::vector<qint32>& positions);
// Forgets every kept index.
void ForgetActionPaymentIndexes();
