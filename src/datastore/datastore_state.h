// Program state owned by the data store.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/list_control.h"

#include <QMap>
#include <QString>

#include <array>
#include <functional>

// The number of tables in a data folder's catalogue (TableNumber 1 to 28).
inline constexpr int kTableCount = 28;

// What is wrong with a table of the data folder (table_damage.h).
enum class TableDamageKind : quint8 {
    Damaged,       // the store refuses the file: checksum, structure, unreadable
    Foreign,       // the file holds another table, or a layout this one never had
    MissingInUse,  // no file, though the folder's other tables show it was in use
};
struct TableDamage {
    QString fileName;  // as on disk, without ".pdb"
    TableDamageKind kind = TableDamageKind::Damaged;
};

struct DataStoreState {
    QString DataFolder;     // the folder of the data tables
    QString ProgramFolder;  // the per-user folder of the shipped tables

    // The catalogue, entry n for TableNumber n (entry 0 is not used): the base
    // name of each table, and the file that holds it in the data folder
    // (without ".pdb"; empty while no file of the table exists).
    std::array<QString, kTableCount + 1> TableBaseNames;
    std::array<QString, kTableCount + 1> TableFileNames;

    // Handle globals of the table modules; 0 while the table is closed.
    AFCoreDatabase::Handle CategoriesHandle = 0;
    AFCoreDatabase::Handle UserCategoriesHandle = 0;
    AFCoreDatabase::Handle AccountsHandle = 0;
    AFCoreDatabase::Handle ActionsHandle = 0;            // Actions or NActions
    AFCoreDatabase::Handle ActionCategoriesHandle = 0;   // of either transaction set
    AFCoreDatabase::Handle ActionPersonsHandle = 0;      // of either transaction set
    AFCoreDatabase::Handle CurrenciesHandle = 0;
    AFCoreDatabase::Handle PersonsHandle = 0;
    AFCoreDatabase::Handle UserVendorsHandle = 0;
    AFCoreDatabase::Handle CategoriesBudgetHandle = 0;
    AFCoreDatabase::Handle MonthlySumsHandle = 0;        // CategoriesMSum or PersonsMSum
    AFCoreDatabase::Handle MemoTableHandle = 0;          // MemoDB of the program folder
    AFCoreDatabase::Handle SyncTableHandle = 0;  // held open for the run from start-up
    AFCoreDatabase::Handle DelRecHandle = 0;     // open only inside AddDelRec
    // True while Sync is held open (the start-up verification opened it).
    bool SyncTableOpen = false;

    // Numbering categories by name: the category whose children are ordered,
    // whether every level below it is ordered too, and the hidden sorted list
    // of the main window that does the ordering.
    qint32 OrderRoot = 0;
    bool OrderRecursive = false;
    platform::ListControl ListSorted;

    // True while the Actions screen holds the transaction table open under
    // ActionsHandle (set and cleared by the shell).
    bool ActionsOpenedForScreen = false;
    // The product of this build: no table prefix, category texts in section 55.
    quint8 ProductIndex = 5;
    // The category record the Categories screen and its commands work on.
    CategoryRecord CategoryBuffer;

    // The tables of the data folder found unusable since it was located, by
    // their file name in lower case (table_damage.h).
    QMap<QString, TableDamage> DamagedTables;

    // Tests only: called after each step of a table rebuild with the step's
    // number, so a test can end the program there.
    std::function<void(int step)> RebuildStepHook;
};

DataStoreState& DataStore();
// Back to a fresh start: no data folder, the default program folder.
void ResetDataStoreState();
// $XDG_DATA_HOME/Coinharbor
QString DefaultProgramFolder();
