// The personal-field tables: the values of the fields users add to accounts,
// vendors, actions, categories and persons, one table per record kind, of
// which one at a time is open (Lookups().PersonalFieldsHandle). Beside them
// the record counts of the data tables that System Status shows and the site
// registration sends.
#pragma once

#include <QString>

// The TableNumber of the personal-field table of a screen type (1 Accounts,
// 2 Vendors, 3 Actions, 4 Categories, 8 Persons), the Actions table by the
// TransactionSetSelector; 0 for a screen type without personal fields.
int GetPersonalFieldsTableIndex(qint32 screenType, quint8 transactionSet);

// Opens the table of the shown screen (Language().CurrentScreenType); false
// when that screen has none or its file does not open.
bool OpenPersonalFieldsDatabase(int mode, quint8 transactionSet);
// Opens that table of the data folder into PersonalFieldsHandle, closing the
// personal-field table open before.
bool OpenPersonalFieldsTable(int mode, int tableNumber);
void ClosePersonalFieldsDatabase();
// Sorts the open table by (ID, FieldID) when it holds records; a refused sort
// ends the program.
void SortPersonalFieldsDatabase();

// The value of one field of one record, "" when it has none. Unless keepOpen
// the table is opened for writing (to sort it) and closed again; with
// keepOpen the table already in PersonalFieldsHandle is read as it stands.
QString GetPersonalFieldValue(int tableNumber, qint32 recordId, qint32 fieldId, bool keepOpen);

// The records of every account's payments tables and of its balances tables
// (a missing one is created empty); both 0 when Accounts does not open.
void CountPaymentsAndBalances(qint32& payments, qint32& balances);

// Record counts as decimal text, "0" when the table does not open. The
// transaction tables are those of the set in use.
QString CountActions();
QString CountActionCategories();
QString CountActionPersons();
QString CountAccounts();
QString CountPersons();
QString CountCategories();
QString CountVendors();
