// Bringing a data folder to the current layout at start-up (and after the
// erase-all command): every missing table created, every table whose field
// count changed rebuilt with its records, every table sorted by its keys, the
// Sync table opened for the run, and the category table created with the
// built-in tree or upgraded.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>

// Verifies every data table but Categories and opens Sync (SyncTableOpen).
// The files must have been located first.
void VerifyAllDataFiles();
// One table: created when it has no file, rebuilt when its field count is
// not the expected one, sorted when it holds records. Decided from the
// table's description (field count, record count, sort keys): a table that
// needs none of it has no record read.
void VerifyGenSortOrderFile(int tableNumber, const QString& schema, const QString& sortKeys);
// Sorts an open table that holds records, unless its sort keys already name
// the same fields (SortTable is then not called); any failure ends the
// program.
void SecuredSort(AFCoreDatabase::Handle handle, int tableNumber, const QString& sortKeys);
// Creates Categories with the built-in tree when it is missing, upgrades an
// older layout, and sorts it. showProgress shows the notice panel while a
// new table is filled.
void VerifyGenSortOrderCategories(bool showProgress);
// Adds those of the built-in categories 62 to 69 that the Categories table
// lacks (by ID), in one commit group, after bringing a table of an older
// layout to the current one. False when the table could not be opened or
// the group was not written.
bool AddMissingCategories62To69();

// The field count VerifyGenSortOrderFile expects of a table; 0 for a table
// that is never rebuilt.
int ExpectedFieldCount(int tableNumber);

// Set one field of every record of the open table to the value.
void SetAllRecordsDouble(AFCoreDatabase::Handle handle, qint32 fieldIndex, double value);
void SetAllRecordsLong(AFCoreDatabase::Handle handle, qint32 fieldIndex, qint32 value);
void SetAllRecordsByte(AFCoreDatabase::Handle handle, qint32 fieldIndex, quint8 value);
void SetAllRecordsString(AFCoreDatabase::Handle handle, qint32 fieldIndex, const QString& value);
void SetAllRecordsSingle(AFCoreDatabase::Handle handle, qint32 fieldIndex, float value);
