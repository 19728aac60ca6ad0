// Tables of the data folder that cannot be used as they stand: files the
// store refuses, files holding another table (or a layout the table never
// had), and tables missing although the folder's other tables show they were
// in use. Such a table is never read as empty and never made anew on a guess:
// OpenPDBFile refuses it, and the start-up names it to the user.
#pragma once

#include "datastore/datastore_state.h"
#include "platform/tablestore/group_abandon.h"
#include "platform/tablestore/tablestore.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Whether a file (name without ".pdb") may hold the table of that name: the
// same name whatever its letter case, or the name followed by "CB" and a
// number (the files CreatePDBFile makes when the plain name is taken). A
// file without a table yet (empty name) fits any file.
bool TableNameFitsFile(const QString& fileName, const QString& tableName);

// Whether a table file from elsewhere (a received set, a backup being
// restored; a path ending in ".pdb" in any letter case) may stand in a data
// folder under its name: the store opens it, read only, its header names the
// table its file name says, and it holds that table's layout (or an earlier
// one the program rebuilds). Damaged when the store refuses it, Foreign when
// it holds another table or layout; nothing when it may.
std::optional<TableDamageKind> TableFileDamage(const QString& path);

// The layout the program makes the table of a data folder file (name
// without ".pdb") with; empty for the tables it never makes itself.
QString LayoutOfTableFile(const QString& stem);

// Whether the open table holds exactly the schema's fields, in its order, by
// name (whatever the letter case) and type.
bool HoldsSchemaLayout(AFCoreDatabase::Handle handle, const QString& schema);

// Whether the open table's layout is an earlier layout of the schema: fewer
// fields, each of them a field of the schema by name and type. Only such a
// table is rebuilt into the current layout; any other is foreign.
bool IsEarlierLayout(AFCoreDatabase::Handle handle, const QString& schema);

void NoteTableDamage(const QString& fileName, TableDamageKind kind);
// The damage noted for the file of the data folder, or null.
const TableDamage* FindTableDamage(const QString& fileName);
bool IsTableDamaged(const QString& fileName);
// The file was deleted or made anew: whatever was noted no longer holds.
void ForgetTableDamage(const QString& fileName);
// Every table noted, in file-name order.
QList<TableDamage> NotedTableDamage();

// The tables of the catalogue that the start-up verification would make anew
// although the folder's other tables show they were in use (Actions while a
// payments table holds rows, Accounts while account tables exist...), and in
// a folder that holds accounts every table each start makes (the settings
// tables too: a name the catalogue located empty was missing then, though
// the settings were made anew since). Each one is noted as missing. Call
// after the files were located.
QList<int> MissingCatalogueTablesInUse();

// Whether the located folder's settings table (Def) cannot be used: a file
// the store refuses or that holds another table, or no file in a folder
// whose Accounts holds records (every start makes it). Noted as such. Call
// after the files were located, before the settings are read.
bool SettingsTableLost();

// Opens every table of the data folder that the verification does not open
// (the accounts' payments and balances tables, rate and series tables, the
// catalogue tables left alone there), noting each one the store refuses or
// that holds another table, and notes the account tables missing for an
// account that has actions. Returns every table noted so far.
QList<TableDamage> FindDamagedTables();

// The folder of the data folder that tables belonging to nothing are moved
// into (never deleted), each under its own name, or with "-2", "-3"... when
// taken.
inline constexpr const char* kSetAsideFolder = AFCoreDatabase::SetAsideFolder;

// Moves every payments or balances table of the data folder whose account is
// not in Accounts into kSetAsideFolder, with its journal, and returns the
// file names moved: such a file is left by a crash (its group's accounts
// never counted) or copied in by hand, and a new account given that
// identifier would otherwise take its records. Nothing is moved while
// Accounts cannot be read. Call after the files were located.
QStringList SetAsideOwnerlessAccountTables();
// The same for one account just made: a payments or balances file already
// under its identifier is no table of its (a crash's, or copied in by hand
// while the program ran) and is set aside, so its tables are made new.
QStringList SetAsideTablesOfNewAccount(qint32 accountId);
// Every table SetAsideOwnerlessAccountTables moved since the data folder
// was located (LocateDataFolderFiles forgets them), and the journals the
// start kept there as it set a table back (NoteTablesSetAside), for the
// start to name.
QStringList TablesSetAside();
void NoteTablesSetAside(const QStringList& names);
void ForgetTablesSetAside();

// The values of one number field over the records of a table of the data
// folder, read without decoding the records; none when it does not open or
// has no such number field. Kept as StartCheckValue keeps its values.
QSet<qint32> NumberFieldValues(const QString& fileName, qint32 field);

// A value the start's checks work out from whole tables (compute reads them),
// kept in the data folder's "Checks.kept" (kept_values.h) with the stamps of
// the tables it read, so that a start on tables unchanged since takes it
// without reading their records. key names the value and its tables.
QByteArray StartCheckValue(const QByteArray& key, const std::function<QByteArray()>& compute);
// Lets go of what was read of "Checks.kept" (a fresh start reads it again).
void ForgetStartCheckValues();

// While one exists, StartCheckValue neither takes nor keeps values: the
// checks look at a folder that is not the one in use (a restore's copy).
class OtherFolderCheck {
public:
    OtherFolderCheck();
    ~OtherFolderCheck();
    OtherFolderCheck(const OtherFolderCheck&) = delete;
    OtherFolderCheck& operator=(const OtherFolderCheck&) = delete;
};

// The account whose payments ("P") or balances ("B") table the file is, else 0.
qint32 AccountOfTableFile(const QString& fileName, QChar& kind);
