// The catalogue of a data folder's 28 tables: their numbers and base names,
// which file holds each table, which columns carry a table's sync state, and
// the copying of table files between folders.
#pragma once

#include "datastore/datastore_state.h"

#include <QString>
#include <QStringList>

// TableNumber: the tables of the catalogue, 1-based.
namespace TableNumber {
inline constexpr int Defaults = 1;
inline constexpr int Def = 2;
inline constexpr int Accounts = 3;
inline constexpr int Actions = 4;
inline constexpr int ActionCategories = 5;
inline constexpr int ActionPersons = 6;
inline constexpr int Categories = 7;
inline constexpr int CategoriesMSum = 8;
inline constexpr int Persons = 9;
inline constexpr int PersonsMSum = 10;
inline constexpr int Currencies = 11;
inline constexpr int Holidays = 12;
inline constexpr int UserCategories = 13;
inline constexpr int UserVendors = 14;
inline constexpr int Finance = 15;
inline constexpr int Sync = 16;
inline constexpr int CategoriesBudget = 17;
inline constexpr int DelRec = 18;
inline constexpr int CBVendorFields = 19;
inline constexpr int CBPersonFields = 20;
inline constexpr int CBAccountFields = 21;
inline constexpr int CBCategoryFields = 22;
inline constexpr int CBActionFields = 23;
inline constexpr int NActions = 24;
inline constexpr int NActionCategories = 25;
inline constexpr int NActionPersons = 26;
inline constexpr int CBNActionFields = 27;
inline constexpr int DataDef = 28;
}  // namespace TableNumber

// GetSyncFieldIndex's answer for a table without such a column.
inline constexpr qint32 kNoSyncColumn = 999;

// One row of SyncColumns: the Sync column of a table (GID is the next field)
// and its UID column.
struct SyncColumnEntry {
    int tableNumber;
    qint32 syncIndex;
    qint32 uidIndex;
};

// TransferSet values of IsTableInSet and CopyDatabaseFiles.
namespace TransferSet {
inline constexpr int All = 0;
inline constexpr int SecondTransactionSet = 1;  // tables 24 to 27
inline constexpr int AllButSecondSet = 2;
inline constexpr int MasterData = 4;
}  // namespace TransferSet

// Fills TableBaseNames and empties every entry of TableFileNames.
void SetTableNames();
// The table prefix of this product: empty.
QString GetProductTablePrefix();

// Fills TableFileNames from the ".pdb" files of the folder. A file belongs to
// the first table whose base name begins its name and is followed by nothing
// or by "CB"; when several files belong to one table, the one listed last
// wins. Names are matched whatever their letter case, a file whose case
// agrees taking precedence.
void LocateDatabaseFiles(const QString& folder);
// The same for the data folder at start-up; a table rebuild that a crash cut
// short is finished or undone first (RecoverInterruptedRebuilds).
void LocateDataFolderFiles(const QString& folder);
// Removes what a process that died within a commit group left in the folder
// (a table file that never counted, a lock file without its table, the
// group's marker once settled), and in the data folder sets aside the
// account tables no account owns (SetAsideOwnerlessAccountTables: their
// names are returned). Only
// once the folder is opened for use: a start refused at its password
// leaves the folder as it found it.
QStringList RemoveDataFolderLeftovers(const QString& folder);

// The table a file name (without ".pdb") belongs to by the rule above, 0 for
// none.
int TableOfFileStem(const QString& stem);

// True when the path can be opened as a folder; never fails.
bool FolderExists(const QString& path, bool flag = true);

// The Sync column of the table and, through uidIndex, its UID column;
// kNoSyncColumn for none.
qint32 GetSyncFieldIndex(int tableNumber, qint32& uidIndex);

// Copies one file, replacing the target; false on any error.
bool TryFileCopy(const QString& sourcePath, const QString& targetPath);
// Copies the table files of the source folder that belong to the transfer set
// (never a language table) into the target folder; returns how many were
// copied. Failures are shown once at the end.
int CopyDatabaseFiles(const QString& sourceFolder, const QString& targetFolder, int transferSet);
// True when the file (name with extension) belongs to the transfer set.
bool IsTableInSet(const QString& fileName, int transferSet);
