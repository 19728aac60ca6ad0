/*
 * Stores settings in the Def and DataDef tables and the registry, and keeps the variables in
 * Settings() in step with them. The save functions meet in SaveSetting, which hands registry-held
 * settings to the registry and sets the variable of the others before writing their table record.
 * ReadDefaults loads in the other direction; a table setting without a record keeps its present
 * value, so the built-in values must be set first, as ResetSettings and DeleteDefaultsRange do. A
 * DefTable carries the open handle between the functions, and whoever opens it closes it.
 */
#include "datastore/settings_store.h"

#include "datastore/datastore_state.h"
#include "datastore/setting_catalogue.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/startup_password.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_rebuild.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/registry.h"

#include <QMap>

namespace db = AFCoreDatabase;

namespace {

// These positions fit Def and DataDef only. The installation defaults file has its text in field 1
// and its number in field 2.
constexpr int kFieldDefId = 0;
constexpr int kFieldDefLng = 1;
constexpr int kFieldDefStr = 2;

constexpr qint32 kFirstFieldList = 141;
constexpr qint32 kLastFieldList = 145;
constexpr qint32 kFirstPersonalField = 10000;
constexpr qint32 kLastPersonalField = 10999;
constexpr qint32 kFirstSeparator = 1000;
constexpr qint32 kLastSeparator = 1999;

// The first-run answers that ResetSettings keeps.
constexpr qint32 kKeptOnReset[] = {16, 17, 29, 30, 50, 51};

bool InRange(qint32 id, qint32 first, qint32 last)
{
    return id >= first && id <= last;
}

// Whatever is not a DataDef setting falls to Def. Registry-held settings do not get this far,
// because SaveSetting handles them first.
int TableOf(qint32 defId)
{
    return SettingStoreOf(defId) == SettingStore::DataDef ? kUseDataDef : kUseDef;
}

bool IsDeleted(db::Handle h)
{
    return (db::RecordAttributes(h) & db::AttrDeleted) != 0;
}

// Adds or updates the setting's record; the text is written only when given.
bool WriteSettingRecord(db::Handle h, qint32 defId, qint32 value, const QString* text)
{
    // A found record that is marked deleted is not taken as unchanged, even when its values match;
    // it goes on to the edit below.
    if (db::FindFirst(h, kFieldDefId, QVariant(defId))) {
        // A value saved again unchanged is not written: every start saves
        // some settings as they stand.
        if (!IsDeleted(h) && db::GetField(h, kFieldDefLng).toInt() == value &&
            (!text || db::GetField(h, kFieldDefStr).toString() == *text)) {
            return true;
        }
        if (!db::EditRecord(h)) {
            return false;
        }
    } else {
        if (!db::AddNew(h)) {
            return false;
        }
        db::SetField(h, kFieldDefId, QVariant(defId));
        // A new record starts with an empty text, so a save that gives only a number still leaves
        // the text field defined.
        db::SetField(h, kFieldDefStr, QVariant(QString()));
    }
    db::SetField(h, kFieldDefLng, QVariant(value));
    if (text) {
        db::SetField(h, kFieldDefStr, QVariant(*text));
    }
    return db::UpdateRecord(h);
}

// Registry-held settings never go to a table: the registry value is written
// and the variable follows it.
bool SaveRegistrySetting(const SettingEntry& entry, qint32 defId, qint32 value, const QString* text)
{
    const QString number = QString::number(value);
    switch (entry.kind) {
    case SettingKind::ListSeparator:
        // The registry is written before ApplyDefault runs. ReadDefaults calls ApplyDefault with 0
        // for these same kinds, so the stored number has to be current by then.
        SetRegValue(SeparatorRegValueName(defId), number);
        ApplyDefault(defId, value, QString());
        return true;
    case SettingKind::Registry:
        SetRegValue(QString::fromLatin1(entry.registryValue), number);
        ApplyDefault(defId, value, QString());
        return true;
    case SettingKind::Boolean:
        *SettingVariable<bool>(entry.target) = LngToBool(value);
        // The number is stored as given, but ReadRegFlag accepts only 1 (true) and 2 (false). A
        // stored 0 would leave the flag untouched at the next load.
        SetRegValue(QString::fromLatin1(entry.registryValue), number);
        return true;
    case SettingKind::Long:
        *SettingVariable<qint32>(entry.target) = value;
        SetRegValue(QString::fromLatin1(entry.registryValue), number);
        return true;
    case SettingKind::Text:
        // A picture path is a text: only SaveDefaultStr can set it.
        if (!text) {
            return false;
        }
        *SettingVariable<QString>(entry.target) = *text;
        SetRegValue(QString::fromLatin1(entry.registryValue), *text);
        return true;
    default:
        return false;
    }
}

// Null means either a DefID that the catalogue does not hold or one kept in a table; SaveSetting
// treats both as table settings.
const SettingEntry* RegistryEntry(qint32 defId)
{
    const SettingEntry* entry = FindSetting(defId);
    return entry && entry->store == SettingStore::Registry ? entry : nullptr;
}

// A null text means that only the number is saved: the stored text stays as it is, while
// ApplyDefault receives an empty one. For a table setting the variable changes before the record
// is written, so after a false result the program already uses a value that was not stored.
bool SaveSetting(qint32 defId, qint32 value, const QString* text, const DefTable* openTable)
{
    if (const SettingEntry* entry = RegistryEntry(defId)) {
        return SaveRegistrySetting(*entry, defId, value, text);
    }
    ApplyDefault(defId, value, text ? *text : QString());
    // The caller's table is used without asking TableOf, so the caller must pass the right one. It
    // stays open afterwards.
    if (openTable) {
        return WriteSettingRecord(openTable->handle, defId, value, text);
    }
    // A folder whose settings table went missing gets a new one rather than
    // the end of the program.
    DefTable table;
    OpenDefDatabase(true, OpenModeReadWrite, TableOf(defId), table);
    SortDefDatabase(table);
    const bool written = WriteSettingRecord(table.handle, defId, value, text);
    CloseDefDatabase(table);
    return written;
}

// A settings table of another field count is rebuilt with the settings
// schema, its records kept; the cursor then stands on the first record.
void EnsureSettingsLayout(DefTable& table, int tableNumber)
{
    if (db::FieldCount(table.handle) != kSettingsFieldCount) {
        // The rebuild reads and writes through the handle it is given.
        const int useDataDef = table.useDataDef;
        CloseDefDatabase(table);
        // ReadDefaults opens its tables for reading only, so the table is opened again for writing
        // before the rebuild. It was open a moment ago, so none is created if it is missing.
        OpenDefDatabase(false, OpenModeReadWrite, useDataDef, table);
        QString name = GetDefTableName(useDataDef);
        RecreatePDBFile(name, SettingsSchema, table.handle, tableNumber);
    }
    db::MoveFirst(table.handle);
}

struct SettingRow {
    qint32 defId = 0;
    qint32 value = 0;
    QString text;
};

SettingRow ReadRow(db::Handle h)
{
    return SettingRow{db::GetField(h, kFieldDefId).toInt(), db::GetField(h, kFieldDefLng).toInt(),
                      db::GetField(h, kFieldDefStr).toString()};
}

// An older folder kept the detail-field lists and personal-field definitions
// in Def: they move to DataDef, each one removed from Def only once it is
// written there.
void MoveDataSettings(const QMap<qint32, QString>& fieldLists, bool personalFields)
{
    // Both tables are opened here, so ReadDefaults closes Def before it calls this. A record whose
    // save fails stays in Def, and the next ReadDefaults tries to move it again.
    DefTable dataDef;
    OpenDefDatabase(true, OpenModeReadWrite, kUseDataDef, dataDef);
    QMap<qint32, bool> moved;
    for (auto it = fieldLists.cbegin(); it != fieldLists.cend(); ++it) {
        // An empty list has nothing to carry over and counts as moved, so its record is still
        // removed from Def.
        moved[it.key()] = it.value().isEmpty() || SaveDefaultStr(it.key(), it.value(), 0, dataDef);
    }

    DefTable def;
    OpenDefDatabase(true, OpenModeReadWrite, kUseDef, def);
    for (qint32 id = kFirstFieldList; id <= kLastFieldList; ++id) {
        // An id that was not collected counts as moved, and DeleteDefault then finds nothing to
        // do. If 141 failed to save and 142 was empty, 141 stays in Def and 142 is deleted.
        if (moved.value(id, true)) {
            DeleteDefault(id, def);
        }
    }
    if (personalFields) {
        db::MoveFirst(def.handle);
        while (!db::IsEOF(def.handle)) {
            const SettingRow row = ReadRow(def.handle);
            // The order of the tests matters: the save comes last, so only a live record in the
            // personal-field range is written to DataDef, and only a written one is deleted.
            if (InRange(row.defId, kFirstPersonalField, kLastPersonalField) && !IsDeleted(def.handle) &&
                SaveDefaultStr(row.defId, row.text, row.value, dataDef)) {
                db::DeleteRecord(def.handle);  // the next record becomes current
            } else {
                db::MoveNext(def.handle);
            }
        }
    }
    CloseDefDatabase(def);
    CloseDefDatabase(dataDef);
}

void ReadPrintSettings()
{
    for (const SettingEntry& entry : SettingCatalogue()) {
        if (entry.store != SettingStore::Registry || !entry.registryValue || entry.applied) {
            continue;
        }
        const QString name = QString::fromLatin1(entry.registryValue);
        // Kinds without a case here are left to ReadDefaults, which passes the separators and the
        // entries of kind Registry to ApplyDefault itself.
        switch (entry.kind) {
        case SettingKind::Boolean:
            ReadRegFlag(name, *SettingVariable<bool>(entry.target));
            break;
        case SettingKind::Long: {
            // Only a positive number replaces the variable, so a value that reads as 0 leaves the
            // built-in choice in force.
            const qint32 number = CLngOrZero(GetRegValue(name));
            if (number > 0) {
                *SettingVariable<qint32>(entry.target) = number;
            }
            break;
        }
        case SettingKind::Text:
            *SettingVariable<QString>(entry.target) = GetRegValue(name);
            break;
        default:
            break;
        }
    }
}

}  // namespace

QString GetDefTableName(int useDataDef)
{
    return GetProductTablePrefix() + (useDataDef == kUseDataDef ? QStringLiteral("DataDef") : QStringLiteral("Def"));
}

void CreateDefDatabase(int useDataDef)
{
    QString name = GetDefTableName(useDataDef);
    CreatePDBFile(name, SettingsSchema, true);
}

// The second attempt passes false for createIfMissing, so a table is created at most once and the
// recursion ends. A failure that remains is reported once, by the inner call.
bool OpenDefDatabase(bool createIfMissing, int mode, int useDataDef, DefTable& table)
{
    table.useDataDef = useDataDef;
    const QString name = GetDefTableName(useDataDef);
    if (OpenPDBFile(name, table.handle, mode, 0)) {
        return true;
    }
    if (createIfMissing) {
        CreateDefDatabase(useDataDef);
        return OpenDefDatabase(false, mode, useDataDef, table);
    }
    ErrorReport(QStringLiteral("OpenDefDatabase"), 100,
                QStringLiteral("Could not open database - ") + TablePath(name) + QStringLiteral(".pdb"),
                ReportRequest());
    return false;
}

void CloseDefDatabase(DefTable& table)
{
    if (table.handle != 0) {
        db::CloseDatabase(table.handle);
    }
    // A handle of 0 stands for a closed table, so closing the same DefTable twice does nothing the
    // second time.
    table.handle = 0;
}

void SortDefDatabase(const DefTable& table)
{
    if (db::RecordCount(table.handle) > 0) {
        db::SortTable(table.handle, QStringLiteral("0"));
    }
}

bool SaveDefault(qint32 defId, qint32 value)
{
    return SaveSetting(defId, value, nullptr, nullptr);
}

bool SaveDefault(qint32 defId, qint32 value, const DefTable& openTable)
{
    return SaveSetting(defId, value, nullptr, &openTable);
}

bool SaveDefaultStr(qint32 defId, const QString& text, qint32 value)
{
    return SaveSetting(defId, value, &text, nullptr);
}

bool SaveDefaultStr(qint32 defId, const QString& text, qint32 value, const DefTable& openTable)
{
    return SaveSetting(defId, value, &text, &openTable);
}

// An empty text writes nothing at all, so a record stored earlier keeps its old text; this cannot
// be used to clear a setting.
void SaveDefaultStrIfSet(qint32 defId, const QString& text, const DefTable& openTable)
{
    if (!text.isEmpty()) {
        SaveDefaultStr(defId, text, 0, openTable);
    }
}

// Only the record goes. The variable keeps its value until the settings are loaded again.
void DeleteDefault(qint32 defId, const DefTable& openTable)
{
    if (db::FindFirst(openTable.handle, kFieldDefId, QVariant(defId))) {
        db::DeleteRecord(openTable.handle);
    }
}

// The text goes to the caller without touching the variable. An empty result can mean a missing
// record as well as an empty text.
QString ReadDefaultStr(qint32 defId, int useDataDef)
{
    DefTable table;
    OpenDefDatabase(true, OpenModeRead, useDataDef, table);
    QString text;
    if (db::FindFirst(table.handle, kFieldDefId, QVariant(defId))) {
        text = db::GetField(table.handle, kFieldDefStr).toString();
    }
    CloseDefDatabase(table);
    return text;
}

// Looks in Def alone, so a number held in DataDef or the registry is not found. The caller's value
// is left unchanged when the result is false.
bool ReadDefaultLng(qint32 defId, qint32& value)
{
    DefTable table;
    OpenDefDatabase(true, OpenModeRead, kUseDef, table);
    const bool found = db::FindFirst(table.handle, kFieldDefId, QVariant(defId));
    if (found) {
        value = db::GetField(table.handle, kFieldDefLng).toInt();
    }
    CloseDefDatabase(table);
    return found;
}

void ReadDefaults()
{
    // Def: every setting but the separators, which live in the registry.
    DefTable def;
    OpenDefDatabase(true, OpenModeRead, kUseDef, def);
    EnsureSettingsLayout(def, TableNumber::Def);
    QMap<qint32, QString> fieldLists;
    bool personalFields = false;
    for (; !db::IsEOF(def.handle); db::MoveNext(def.handle)) {
        if (IsDeleted(def.handle)) {
            continue;
        }
        const SettingRow row = ReadRow(def.handle);
        // A separator record in Def is passed over; the loop over lists and columns further down
        // applies the separators.
        if (InRange(row.defId, kFirstSeparator, kLastSeparator)) {
            continue;
        }
        ApplyDefault(row.defId, row.value, row.text);
        if (InRange(row.defId, kFirstFieldList, kLastFieldList)) {
            fieldLists[row.defId] = row.text;
        }
        personalFields = personalFields || InRange(row.defId, kFirstPersonalField, kLastPersonalField);
    }
    CloseDefDatabase(def);

    // Def is closed by now, so it can be opened again for writing. The move comes before DataDef
    // is read, so the loop below already sees the moved records.
    if (!fieldLists.isEmpty() || personalFields) {
        MoveDataSettings(fieldLists, personalFields);
    }

    DefTable dataDef;
    OpenDefDatabase(true, OpenModeRead, kUseDataDef, dataDef);
    EnsureSettingsLayout(dataDef, TableNumber::DataDef);
    for (; !db::IsEOF(dataDef.handle); db::MoveNext(dataDef.handle)) {
        if (!IsDeleted(dataDef.handle)) {
            const SettingRow row = ReadRow(dataDef.handle);
            ApplyDefault(row.defId, row.value, row.text);
        }
    }
    CloseDefDatabase(dataDef);

    for (qint32 list = 1; list <= 16; ++list) {
        for (qint32 column = 1; column <= 3; ++column) {
            // The ids run from 1021 (list 1, column 1: 1000 + 20 + 1) to 1323 (list 16, column 3:
            // 1000 + 320 + 3). The 0 is no stored position, since these live in the registry.
            ApplyDefault(kFirstSeparator + list * 20 + column, 0, QString());
        }
    }
    // The encoding and text order live in the registry whether or not Def
    // holds a record for them.
    for (const SettingEntry& entry : SettingCatalogue()) {
        if (entry.kind == SettingKind::Registry) {
            ApplyDefault(entry.firstDefId, 0, QString());
        }
    }
    ReadPrintSettings();

    // An old scrambled (or plain) start-up password is replaced by its hash.
    UpgradeStoredStartupPassword();
}

// Only Def is emptied. DataDef and the registry are untouched, so ReadDefaults brings their values
// back over the built-in ones, together with the kept Def records.
void ResetSettings()
{
    DefTable def;
    OpenDefDatabase(true, OpenModeReadWrite, kUseDef, def);
    db::MoveFirst(def.handle);
    while (!db::IsEOF(def.handle)) {
        const qint32 id = db::GetField(def.handle, kFieldDefId).toInt();
        if (std::find(std::begin(kKeptOnReset), std::end(kKeptOnReset), id) != std::end(kKeptOnReset)) {
            db::MoveNext(def.handle);
        } else if (!db::DeleteRecord(def.handle)) {
            // A successful delete makes the next record current, so the cursor is moved by hand
            // only for a kept record or a failed delete; without this step a failure would repeat
            // forever.
            db::MoveNext(def.handle);
        }
    }
    CloseDefDatabase(def);
    SetDefaults();
    ReadDefaults();
}

// Both ends of the range are included. The result tells only whether the table could be opened,
// not whether each delete succeeded, and the reload takes place even when it could not.
bool DeleteDefaultsRange(qint32 firstId, qint32 lastId, bool reload, int useDataDef)
{
    DefTable table;
    const bool opened = OpenDefDatabase(true, OpenModeReadWrite, useDataDef, table);
    if (opened) {
        db::MoveFirst(table.handle);
        while (!db::IsEOF(table.handle)) {
            const qint32 id = db::GetField(table.handle, kFieldDefId).toInt();
            // With the range 146 to 165 and rows 145, 146, 200, the cursor steps over 145, the
            // delete of 146 makes 200 current, and 200 is stepped over.
            if (!InRange(id, firstId, lastId) || !db::DeleteRecord(table.handle)) {
                db::MoveNext(table.handle);
            }
        }
        CloseDefDatabase(table);
    }
    if (reload) {
        SetDefaults();
        ReadDefaults();
    }
    return opened;
}

// When the id is not found, both InstallDefault variables keep what an earlier call left there, so
// they may be used only after a true result.
bool ReadInstallDefault(qint32 defId, AFCoreDatabase::Handle defaultsTable)
{
    if (!db::FindFirst(defaultsTable, 0, QVariant(defId))) {
        return false;
    }
    Settings().InstallDefaultText = db::GetField(defaultsTable, 1).toString();
    Settings().InstallDefaultValue = db::GetField(defaultsTable, 2).toInt();
    return true;
}

void ApplyInstallDefaults()
{
    // A reference, so that clearing it at the end empties the entry in DataStore() itself; the
    // copy below keeps the name usable until then.
    QString& located = DataStore().TableFileNames[TableNumber::Defaults];
    const QString name = located;
    db::Handle defaults = 0;
    if (!OpenPDBFile(name, defaults, OpenModeRead, 0)) {
        return;
    }
    // The file comes from the installer: only its own layout is taken.
    const bool usable = db::FieldCount(defaults) >= 3 &&
                        db::GetField(defaults, 0 | db::FieldTypeNameFlag).toString() == QLatin1String("Long") &&
                        db::GetField(defaults, 1 | db::FieldTypeNameFlag).toString() == QLatin1String("String") &&
                        db::GetField(defaults, 2 | db::FieldTypeNameFlag).toString() == QLatin1String("Long");
    if (!usable) {
        db::CloseDatabase(defaults);
        ErrorReport(QStringLiteral("ApplyInstallDefaults"), 20,
                    QStringLiteral("The installation defaults file ") + TablePath(name) +
                        QStringLiteral(".pdb has an unknown layout and was not used."),
                    QString());
        // The unusable file and its located name both stay, so a later call reports it again.
        return;
    }
    // A reference to the live settings, not a copy: each ReadInstallDefault below changes the
    // values that the following save reads through it.
    const SettingsState& s = Settings();
    if (ReadInstallDefault(17, defaults)) {
        SaveDefaultStr(17, s.InstallDefaultText);
    }
    if (ReadInstallDefault(16, defaults)) {
        SaveDefault(16, s.InstallDefaultValue);
    }
    // The file's own data version: a 0 would make the first-run wizard treat
    // the folder as one from an old version.
    if (ReadInstallDefault(30, defaults)) {
        SaveDefault(30, s.InstallDefaultValue);
    }
    // The file is closed before it is deleted, and with its name cleared as well the installer's
    // values are taken over only once.
    db::CloseDatabase(defaults);
    DeletePDBFile(name, false);
    located.clear();
}

// The flag changes only for 1 or 2. Any other number, such as 0 or 3, returns false and leaves the
// caller's value standing, which is how ReadPrintSettings keeps the built-in choice.
bool ReadRegFlag(const QString& valueName, bool& flag)
{
    const qint32 number = CLngOrZero(GetRegValue(valueName));
    if (number == 1) {
        flag = true;
        return true;
    }
    if (number == 2) {
        flag = false;
        return true;
    }
    return false;
}
