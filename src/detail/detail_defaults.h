// The values of a new record of the shown screen type, the purges of child
// rows an unsaved new record left behind, and the category-set texts: the
// lines a set adds to a new action and the parsing of its items.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QtGlobal>

void DWin_SetDefaltsNewRecord();
// A new account as the Accounts screen's new record saves it untouched but
// for its name, type and currency (a currency of 0: the one the screen
// would preset); its identifier is the table's to give.
AccountRecord NewAccountRecord(const QString& name, quint8 type, qint32 currency);
// A new action's currency on the account: the account's own, or while it
// has none the preset currency.
qint32 NewActionCurrency(qint32 account);

void PurgeOwnerlessRows(AFCoreDatabase::Handle handle, qint32 column);
void PurgeOwnerlessActionCategories();
void PurgeOwnerlessActionPersons();
void PurgeOwnerlessBudgetLines();
void AddCategorySetLines(const QString& setText);

// start: the 1-based position of the item's "C" (0 or less: the defaults).
void ParseCategorySetItem(const QString& text, int start, qint32& id, qint32& number, quint8& option1,
                          quint8& option2);
void FindCategoryFilterItem(qint32 id, qint32& number, quint8& option1, quint8& option2);
QString GetCategoryFilterEntry(qint32& id, int count, quint8& option);
