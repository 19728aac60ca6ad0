// Where settings are kept, and how they are loaded, saved, deleted and reset.
//
// Three stores: the table Def of the data folder (nearly every setting), the
// table DataDef beside it (the settings of the data set: the detail-field
// lists 141..145 and the personal-field definitions 10000..10999), and the
// registry store (110, 127, the print settings 500..513 and the list column
// separators 1000..1999). The setting catalogue says which DefID lives where.
// Every setting read or written passes through ApplyDefault, so the program
// variables and the stores never disagree.
#pragma once

#include "datastore/table_schemas.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

// Fields of a settings record (SettingsSchema): one record per setting, sorted by DefID.
constexpr int kSettingsFieldCount = 3;

// useDataDef values.
constexpr int kUseDef = 0;
constexpr int kUseDataDef = 1;

// One open settings table. Def and DataDef each have their own; whoever opens
// one passes it to the procedures that work on it.
struct DefTable {
    AFCoreDatabase::Handle handle = 0;
    int useDataDef = kUseDef;
};

// The table prefix of this product followed by "DataDef" (1) or "Def".
QString GetDefTableName(int useDataDef);
// Creates the table file with the settings schema and leaves it closed.
void CreateDefDatabase(int useDataDef);
// True when open. A table that still cannot be opened (after one creation when
// allowed) is a fatal error.
bool OpenDefDatabase(bool createIfMissing, int mode, int useDataDef, DefTable& table);
void CloseDefDatabase(DefTable& table);
// Sorts by DefID when the table holds a record; a failed sort is ignored.
void SortDefDatabase(const DefTable& table);

// Stores a numeric setting (its record's DefLNG) and applies it. The first
// form opens the setting's table and closes it again; the second writes into
// a table the caller holds open. True when the value was committed.
bool SaveDefault(qint32 defId, qint32 value);
bool SaveDefault(qint32 defId, qint32 value, const DefTable& openTable);
// Stores a text setting (DefSTR, with DefLNG = value) and applies it.
bool SaveDefaultStr(qint32 defId, const QString& text, qint32 value = 0);
bool SaveDefaultStr(qint32 defId, const QString& text, qint32 value, const DefTable& openTable);
// SaveDefaultStr into the open table when the text is not empty.
void SaveDefaultStrIfSet(qint32 defId, const QString& text, const DefTable& openTable);
// Removes the setting's record from the open table when it is there.
void DeleteDefault(qint32 defId, const DefTable& openTable);

// DefSTR of the record, "" when missing.
QString ReadDefaultStr(qint32 defId, int useDataDef);
// True with the record's DefLNG when Def holds the setting.
bool ReadDefaultLng(qint32 defId, qint32& value);

// Loads every setting from both tables and the registry into the program
// variables; rebuilds a settings table of an older layout and moves the
// data-set settings that an older folder kept in Def over to DataDef.
void ReadDefaults();
// All settings back to their built-in values, except the first-run answers
// (home currency, language, accepted terms, data version, country, site user).
void ResetSettings();
// Removes every record firstId <= DefID <= lastId; with reload, SetDefaults
// and ReadDefaults follow. False when the table could not be opened.
bool DeleteDefaultsRange(qint32 firstId, qint32 lastId, bool reload, int useDataDef);

// The installation defaults file of the data folder (records: DefID long,
// text string, number long), as located at start-up.
//
// True when the open Defaults file holds the DefID; its text and number are
// left in Settings().InstallDefaultText and InstallDefaultValue.
bool ReadInstallDefault(qint32 defId, AFCoreDatabase::Handle defaultsTable);
// Takes the file's language, home currency and data version into the
// settings and deletes the file. Nothing happens when the data folder held no
// such file when its tables were located.
void ApplyInstallDefaults();

// Reads a registry value as a flag: "1" sets True, "2" False (both return
// True); anything else leaves the flag and returns False.
bool ReadRegFlag(const QString& valueName, bool& flag);
