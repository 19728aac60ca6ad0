/*
 * Judges whether the tables of a data folder can be used, notes those that cannot, and moves
 * account tables without an account out of the way. The notes gather in the data store's
 * DamagedTables, keyed by lower-case file name; the checks add to them as they open tables or find
 * them missing. A file from elsewhere is opened by its path instead and judged by table name and
 * layout, with nothing noted here. Values gathered from whole tables pass through a kept file, so
 * unchanged tables need not be read again. The catalogue checks rely on TableFileNames, so the
 * files must be located first.
 */
#include "datastore/table_damage.h"

#include "datastore/data_verification.h"
#include "datastore/kept_values.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_schemas.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/number_columns.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Zero-based field positions handed to NumberFieldValues. They must follow the column order of the
// Actions and Accounts layouts, since nothing checks them by name.
constexpr qint32 kActionsAccountField = 7;
constexpr qint32 kActionsVendorField = 3;
constexpr qint32 kAccountsIdField = 0;

// Inserting, finding and removing a note all go through this, so "Actions" and "ACTIONS" share one
// entry.
QString Key(const QString& fileName)
{
    return fileName.toLower();
}

// The schema's fields as "name type" pairs, names in lower case, types as
// the store names them.
QStringList SchemaFields(const QString& schema)
{
    QStringList fields;
    for (const QString& part : schema.split(QLatin1Char(','))) {
        const QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // One part that is not exactly a name and a type empties the whole result, and both layout
        // checks then answer false.
        if (words.size() != 2) {
            return {};
        }
        QString type = words[1].toLower();
        // The schemas may say "integer" where the store says "int"; a part "ID Integer" becomes
        // "id int", which can then be compared with FieldOf.
        if (type == QLatin1String("integer")) {
            type = QStringLiteral("int");
        }
        fields << words[0].toLower() + QLatin1Char(' ') + type;
    }
    return fields;
}

// One field of the open table as SchemaFields writes it.
QString FieldOf(db::Handle handle, qint32 field)
{
    // The flags combined with the field number make GetField return the field's name or type name
    // instead of a value.
    return db::GetField(handle, field | db::FieldNameFlag).toString().trimmed().toLower() + QLatin1Char(' ') +
           db::GetField(handle, field | db::FieldTypeNameFlag).toString().toLower();
}

// The tables whose earlier layouts the program rebuilds into the current
// one when it opens them (the verification's, the settings, an account's).
bool RebuildsEarlierLayout(const QString& stem)
{
    QChar kind;
    if (AccountOfTableFile(stem, kind) != 0) {
        return true;
    }
    const int table = TableOfFileStem(stem);
    return table == TableNumber::Categories || table == TableNumber::Def || table == TableNumber::DataDef ||
           ExpectedFieldCount(table) != 0;
}

// Opens a table of the data folder for reading; -1 when it has no file or
// does not open, else its record count.
int RecordsIn(const QString& fileName)
{
    db::Handle h = 0;
    if (fileName.isEmpty() || !OpenPDBFile(fileName, h, OpenModeRead, 0)) {
        // LastOpenError tells of the latest open, so it is asked only when this call really tried
        // one; with an empty name it would speak of an earlier table. Only an I/O error is noted
        // here, while other failures just give -1.
        if (!fileName.isEmpty() && db::LastOpenError() == db::ErrIO) {
            NoteTableDamage(fileName, TableDamageKind::Damaged);
        }
        return -1;
    }
    const int count = db::RecordCount(h);
    db::CloseDatabase(h);
    return count;
}

// A table that was not located has an empty name and gives -1, so a test for "> 0" is false for a
// missing, an unreadable and an empty table alike.
int CatalogueRecords(int tableNumber)
{
    return RecordsIn(DataStore().TableFileNames[std::size_t(tableNumber)]);
}

// The table files of the data folder, without ".pdb".
QStringList DataFolderTables()
{
    QStringList stems;
    const QString& folder = DataStore().DataFolder;
    // QDir takes an empty path as the current directory, so without this test unrelated files
    // would be listed.
    if (folder.isEmpty()) {
        return stems;
    }
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name)) {
        stems << name.chopped(4);
    }
    return stems;
}

// Told by a first letter from the list, in either case, and a digit after it: "R12" passes, while
// "Sync" does not because its second character is a letter. The size test comes first, as stem[1]
// needs two characters.
bool IsSeriesTable(const QString& stem)
{
    return stem.size() >= 2 && QStringLiteral("rihsg").contains(stem[0].toLower()) && stem[1].isDigit();
}

// MissingCatalogueTablesInUse takes the absence of such a table, in a folder with accounts, as a
// loss. A table that a start may leave unmade therefore has to be excluded here, or healthy
// folders would be reported.
bool MadeAtEveryStart(int table)
{
    return table != TableNumber::Defaults && table != TableNumber::PersonsMSum && table != TableNumber::Holidays &&
           table != TableNumber::Finance;
}

// With needRecords false the file's presence is enough and no table is opened. With it true,
// matching tables are opened one by one until one holds a record. The kind must be upper case, as
// AccountOfTableFile gives it.
bool AnyAccountTableHolds(const QStringList& stems, QChar kind, bool needRecords)
{
    for (const QString& stem : stems) {
        QChar k;
        if (AccountOfTableFile(stem, k) != 0 && k == kind && (!needRecords || RecordsIn(stem) > 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool TableNameFitsFile(const QString& fileName, const QString& tableName)
{
    if (tableName.isEmpty() || fileName.compare(tableName, Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (!fileName.startsWith(tableName, Qt::CaseInsensitive)) {
        return false;
    }
    // The digits are optional: for a table "Actions" the files "ActionsCB" and "ActionsCB2" fit,
    // while "ActionsOld" and "ActionsCBx" do not.
    static const QRegularExpression suffix(QStringLiteral("^CB[0-9]*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return suffix.match(fileName.mid(tableName.size())).hasMatch();
}

std::optional<TableDamageKind> TableFileDamage(const QString& path)
{
    const QFileInfo file(path);
    // Only the last extension is dropped, whatever its letter case, because the store is given the
    // path without ".pdb".
    const QString stem = file.completeBaseName();
    const db::Handle h = db::OpenDatabase(file.absolutePath() + QLatin1Char('/') + stem, db::ModeRead);
    if (h == 0) {
        return TableDamageKind::Damaged;
    }
    const bool fits = TableNameFitsFile(stem, db::TableName(h));
    // A file that names its table but holds a layout the table never had
    // would pass the name and end the start-up that reads it.
    const QString schema = LayoutOfTableFile(stem);
    // Three ways to pass: no layout is known for the name, the layout matches exactly, or it is an
    // earlier one of a table the program rebuilds. The last is limited to those tables because an
    // earlier layout elsewhere would stay as it is.
    const bool laidOut = schema.isEmpty() || HoldsSchemaLayout(h, schema) ||
                         (RebuildsEarlierLayout(stem) && IsEarlierLayout(h, schema));
    db::CloseDatabase(h);
    if (!fits || !laidOut) {
        return TableDamageKind::Foreign;
    }
    return std::nullopt;
}

// Account and series tables are recognised by the form of their names before the catalogue is
// asked. Defaults, Holidays, Finance and names of no table reach the default; TableFileDamage then
// judges such a file by its table name alone.
QString LayoutOfTableFile(const QString& stem)
{
    QChar kind;
    if (AccountOfTableFile(stem, kind) != 0) {
        return kind == QLatin1Char('P') ? PaymentsSchema : BalancesSchema;
    }
    if (IsSeriesTable(stem)) {
        return RatesSchema;
    }
    switch (TableOfFileStem(stem)) {
    case TableNumber::Def:
    case TableNumber::DataDef: return SettingsSchema;
    case TableNumber::Accounts: return AccountsSchema;
    case TableNumber::Actions:
    case TableNumber::NActions: return ActionsSchema;
    case TableNumber::ActionCategories:
    case TableNumber::NActionCategories: return ActionCategoriesSchema;
    case TableNumber::ActionPersons:
    case TableNumber::NActionPersons: return ActionPersonsSchema;
    case TableNumber::Categories: return CategoriesSchema;
    case TableNumber::CategoriesMSum:
    case TableNumber::PersonsMSum: return CategoriesMSumSchema;
    case TableNumber::Persons: return PersonsSchema;
    case TableNumber::Currencies: return CurrenciesSchema;
    case TableNumber::UserCategories: return UserCategoriesSchema;
    case TableNumber::UserVendors: return UserVendorsSchema;
    case TableNumber::Sync: return SyncSchema;
    case TableNumber::CategoriesBudget: return CategoriesBudgetSchema;
    case TableNumber::DelRec: return DelRecSchema;
    case TableNumber::CBVendorFields:
    case TableNumber::CBPersonFields:
    case TableNumber::CBAccountFields:
    case TableNumber::CBCategoryFields:
    case TableNumber::CBActionFields:
    case TableNumber::CBNActionFields: return PersonalFieldsSchema;
    default: return {};
    }
}

bool HoldsSchemaLayout(db::Handle handle, const QString& schema)
{
    const QStringList fields = SchemaFields(schema);
    // The count is compared first, so the loop below reads only fields the table has, and extra
    // fields at its end cannot go unnoticed.
    if (fields.isEmpty() || db::FieldCount(handle) != fields.size()) {
        return false;
    }
    for (qint32 i = 0; i < qint32(fields.size()); ++i) {
        if (FieldOf(handle, i) != fields[i]) {
            return false;
        }
    }
    return true;
}

bool IsEarlierLayout(db::Handle handle, const QString& schema)
{
    const QStringList current = SchemaFields(schema);
    const qint32 count = db::FieldCount(handle);
    // Equal counts are refused as well, so the current layout is not taken for an earlier one.
    // With a schema of five fields, a table with one to four of them can pass, in whatever order
    // they stand.
    if (current.isEmpty() || count <= 0 || count >= current.size()) {
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        if (!current.contains(FieldOf(handle, i))) {
            return false;
        }
    }
    return true;
}

// A later note for the same file replaces the earlier kind.
void NoteTableDamage(const QString& fileName, TableDamageKind kind)
{
    DataStore().DamagedTables.insert(Key(fileName), TableDamage{fileName, kind});
}

// The pointer leads into DamagedTables itself, so it must not be kept beyond ForgetTableDamage or
// another change of the notes.
const TableDamage* FindTableDamage(const QString& fileName)
{
    const auto& tables = DataStore().DamagedTables;
    const auto it = tables.constFind(Key(fileName));
    return it == tables.constEnd() ? nullptr : &it.value();
}

bool IsTableDamaged(const QString& fileName)
{
    return FindTableDamage(fileName) != nullptr;
}

void ForgetTableDamage(const QString& fileName)
{
    DataStore().DamagedTables.remove(Key(fileName));
}

QList<TableDamage> NotedTableDamage()
{
    return DataStore().DamagedTables.values();
}

namespace {

// A count rather than a flag, so that when one of two nested OtherFolderCheck objects ends, the
// outer one still holds.
int g_otherFolderChecks = 0;

KeptValuesFile& ChecksFile()
{
    // A few values a start: the number fields' and the linked series'.
    static KeptValuesFile file(QStringLiteral("Checks.kept"), 32);
    return file;
}

}  // namespace

OtherFolderCheck::OtherFolderCheck()
{
    ++g_otherFolderChecks;
}

OtherFolderCheck::~OtherFolderCheck()
{
    --g_otherFolderChecks;
}

QByteArray StartCheckValue(const QByteArray& key, const std::function<QByteArray()>& compute)
{
    // A key need not name the folder: NumberFieldValues builds its key from the file name and
    // field alone. A value of another folder could therefore pass for one of the folder in use, so
    // it is computed afresh and not kept.
    if (g_otherFolderChecks > 0) {
        return compute();
    }
    QByteArray value;
    std::vector<std::pair<QString, quint64>> tables;
    if (ChecksFile().Take(key, value, tables)) {
        return value;
    }
    // Has to exist before compute runs, as its Generations are to cover the tables compute reads;
    // Put stores them beside the value, to tell later whether those tables have changed.
    const db::TableReads reads;
    value = compute();
    ChecksFile().Put(key, value, reads.Generations());
    return value;
}

void ForgetStartCheckValues()
{
    ChecksFile().Forget();
}

namespace {

// Gathers names over several calls until ForgetTablesSetAside clears it, while each moving
// function returns only what it moved itself.
QStringList g_setAside;

// The table file of the data folder (name without ".pdb") and its journal
// moved into the set-aside folder under a name not taken there; its lock
// file goes, as with a deleted table.
bool MoveAside(const QString& stem)
{
    const QDir data(DataStore().DataFolder);
    if (!data.mkpath(QLatin1String(kSetAsideFolder))) {
        return false;
    }
    const QDir aside(data.filePath(QLatin1String(kSetAsideFolder)));
    const QString journal = QStringLiteral(".pdb") + QLatin1String(db::JournalSuffix);
    QString target = stem;
    // A name counts as taken when either a table or a journal has it, so a moved table does not
    // land beside a journal that is not its own. With "P12" taken the next tries are "P12-2" and
    // "P12-3".
    for (int n = 2; QFileInfo::exists(aside.filePath(target + QStringLiteral(".pdb"))) ||
                    QFileInfo::exists(aside.filePath(target + journal));
         ++n) {
        target = stem + QStringLiteral("-%1").arg(n);
    }
    // Set by MoveDatabase; callers list a file as set aside only when this comes back true.
    bool moved = false;
    db::MoveDatabase(data.filePath(stem), aside.filePath(target), moved);
    return moved;
}

}  // namespace

QStringList SetAsideOwnerlessAccountTables()
{
    const DataStoreState& store = DataStore();
    const QString& accountsFile = store.TableFileNames[std::size_t(TableNumber::Accounts)];
    // Without a readable Accounts nothing tells an account's table from a stray one.
    if (store.DataFolder.isEmpty() || accountsFile.isEmpty() || IsTableDamaged(accountsFile) ||
        RecordsIn(accountsFile) < 0) {
        return {};
    }
    // NumberFieldValues also gives an empty set for a table it cannot open, which would make every
    // account table look ownerless; that is why Accounts had to prove readable above. An Accounts
    // that opens with no records does count, and then every account table is moved.
    const QSet<qint32> accounts = NumberFieldValues(accountsFile, kAccountsIdField);
    QStringList moved;
    for (const QString& stem : DataFolderTables()) {
        QChar kind;
        const qint32 account = AccountOfTableFile(stem, kind);
        // MoveAside stands last so that it runs only for an account table without an owner. A file
        // that could not be moved stays where it is and is not listed.
        if (account != 0 && !accounts.contains(account) && MoveAside(stem)) {
            moved << stem + QStringLiteral(".pdb");
        }
    }
    g_setAside += moved;
    return moved;
}

QStringList SetAsideTablesOfNewAccount(qint32 accountId)
{
    QStringList moved;
    // Account identifiers in file names are above zero, as AccountOfTableFile requires, so no
    // other value can have tables here.
    if (accountId <= 0 || DataStore().DataFolder.isEmpty()) {
        return moved;
    }
    // Two looks, not a walk of the folder: an import may make thousands.
    const QDir data(DataStore().DataFolder);
    for (const QString& prefix : {QStringLiteral("B"), QStringLiteral("P")}) {
        const QString stem = prefix + QString::number(accountId);
        if (QFileInfo::exists(data.filePath(stem + QStringLiteral(".pdb"))) && MoveAside(stem)) {
            moved << stem + QStringLiteral(".pdb");
        }
    }
    g_setAside += moved;
    return moved;
}

void NoteTablesSetAside(const QStringList& names)
{
    g_setAside += names;
}

QStringList TablesSetAside()
{
    return g_setAside;
}

void ForgetTablesSetAside()
{
    g_setAside.clear();
}

QSet<qint32> NumberFieldValues(const QString& fileName, qint32 field)
{
    if (fileName.isEmpty()) {
        return {};
    }
    // The key holds the purpose, the file and the field, so the vendor and account fields of
    // Actions are kept as separate values.
    const QByteArray kept =
        StartCheckValue(KeptBytes(QStringLiteral("NumberFieldValues"), fileName, field), [&fileName, field] {
            QList<qint32> values;
            db::Handle h = 0;
            if (!OpenPDBFile(fileName, h, OpenModeRead, 0)) {
                return KeptBytes(values);
            }
            std::vector<double> numbers;
            QSet<qint32> distinct;
            // A field number beyond the table's layout leaves the set empty instead of being read.
            if (field < db::FieldCount(h) && db::ReadNumberColumns(h, 0, -1, {field}, numbers)) {
                for (const double value : numbers) {
                    distinct.insert(qint32(value));
                }
            }
            db::CloseDatabase(h);
            values = distinct.values();
            // The order of a QSet can differ between runs; sorting gives the same bytes for the
            // same values.
            std::sort(values.begin(), values.end());
            return KeptBytes(values);
        });
    QList<qint32> values;
    // Kept bytes that cannot be read back count as no values.
    if (!ReadKeptBytes(kept, values)) {
        return {};
    }
    return QSet<qint32>(values.begin(), values.end());
}

qint32 AccountOfTableFile(const QString& fileName, QChar& kind)
{
    // Cleared first, so each return of 0 leaves a null kind and not one from an earlier file.
    kind = QChar();
    if (fileName.size() < 2) {
        return 0;
    }
    const QChar first = fileName[0].toUpper();
    if (first != QLatin1Char('P') && first != QLatin1Char('B')) {
        return 0;
    }
    bool ok = false;
    const qint32 id = fileName.mid(1).toInt(&ok);
    // The number is written back and compared so that each account has a single spelling: "P12"
    // and "b12" give 12, but "P012" also parses as 12 and is refused. "Persons" fails already as a
    // number.
    if (!ok || id <= 0 || QString::number(id) != fileName.mid(1)) {
        return 0;
    }
    kind = first;
    return id;
}

QList<int> MissingCatalogueTablesInUse()
{
    const DataStoreState& store = DataStore();
    auto missing = [&](int table) { return store.TableFileNames[std::size_t(table)].isEmpty(); };
    const QStringList stems = DataFolderTables();
    QList<int> found;
    // The evidence is asked for only when the table is missing, which spares opening other tables
    // in a complete folder. With no located file to name, the note goes under the table's base
    // name.
    auto check = [&](int table, const std::function<bool()>& inUse) {
        if (missing(table) && inUse()) {
            found << table;
            NoteTableDamage(store.TableBaseNames[std::size_t(table)], TableDamageKind::MissingInUse);
        }
    };
    // For Accounts the mere presence of an account table is proof, whereas Actions below needs a
    // payments table with records, since an account's payments table may exist and still be empty.
    check(TableNumber::Accounts, [&] {
        return CatalogueRecords(TableNumber::Actions) > 0 || AnyAccountTableHolds(stems, QLatin1Char('P'), false) ||
               AnyAccountTableHolds(stems, QLatin1Char('B'), false);
    });
    check(TableNumber::Actions, [&] {
        return CatalogueRecords(TableNumber::ActionCategories) > 0 ||
               AnyAccountTableHolds(stems, QLatin1Char('P'), true);
    });
    // The lines and their sums vouch for each other, here and in the two CategoriesMSum and
    // PersonsMSum checks below. If both of a pair are missing, neither proves the other was in
    // use.
    check(TableNumber::ActionCategories, [&] { return CatalogueRecords(TableNumber::CategoriesMSum) > 0; });
    check(TableNumber::ActionPersons, [&] { return CatalogueRecords(TableNumber::PersonsMSum) > 0; });
    check(TableNumber::Categories, [&] { return CatalogueRecords(TableNumber::ActionCategories) > 0; });
    check(TableNumber::Persons, [&] { return CatalogueRecords(TableNumber::ActionPersons) > 0; });
    check(TableNumber::CategoriesMSum, [&] { return CatalogueRecords(TableNumber::ActionCategories) > 0; });
    check(TableNumber::PersonsMSum, [&] { return CatalogueRecords(TableNumber::ActionPersons) > 0; });
    check(TableNumber::UserVendors, [&] {
        const QSet<qint32> vendors =
            NumberFieldValues(store.TableFileNames[std::size_t(TableNumber::Actions)], kActionsVendorField);
        // Vendor 0 stands for no evidence: the values {0} leave UserVendors unreported, while {0,
        // 5} show it was in use.
        return std::any_of(vendors.begin(), vendors.end(), [](qint32 v) { return v != 0; });
    });
    // Every start makes these tables (and the settings before them), so in a
    // folder that holds accounts one missing now was lost, not never made.
    if (CatalogueRecords(TableNumber::Accounts) > 0) {
        for (int table = 1; table <= kTableCount; ++table) {
            // Tables already found by the evidence above are skipped, so each appears once in the
            // result.
            if (MadeAtEveryStart(table) && missing(table) && !found.contains(table)) {
                found << table;
                NoteTableDamage(store.TableBaseNames[std::size_t(table)], TableDamageKind::MissingInUse);
            }
        }
    }
    return found;
}

bool SettingsTableLost()
{
    const DataStoreState& store = DataStore();
    const QString& located = store.TableFileNames[std::size_t(TableNumber::Def)];
    if (located.isEmpty()) {
        // Covers an Accounts that is missing, unreadable or empty: without account records the
        // absence of settings is not taken as a loss.
        if (CatalogueRecords(TableNumber::Accounts) <= 0) {
            return false;
        }
        NoteTableDamage(store.TableBaseNames[std::size_t(TableNumber::Def)], TableDamageKind::MissingInUse);
        return true;
    }
    RecordsIn(located);  // a refusal is noted as the table is opened
    // The answer comes from the notes and not from the record count, so an empty settings table is
    // not lost, and damage noted before this call counts too.
    return IsTableDamaged(located);
}

QList<TableDamage> FindDamagedTables()
{
    const DataStoreState& store = DataStore();
    const QStringList stems = DataFolderTables();
    for (const QString& stem : stems) {
        QChar kind;
        // Files whose names match no catalogue, account or series table are left unopened.
        const bool ours = TableOfFileStem(stem) != 0 || AccountOfTableFile(stem, kind) != 0 || IsSeriesTable(stem);
        if (ours && !IsTableDamaged(stem)) {
            RecordsIn(stem);  // a refusal is noted as the table is opened
        }
    }
    // An account with actions had both of its tables from its first action on.
    const QSet<qint32> accounts =
        NumberFieldValues(store.TableFileNames[std::size_t(TableNumber::Accounts)], kAccountsIdField);
    const QSet<qint32> withActions =
        NumberFieldValues(store.TableFileNames[std::size_t(TableNumber::Actions)], kActionsAccountField);
    // Names are compared in lower case, so a file "p12.pdb" counts as the table "P12".
    QSet<QString> present;
    for (const QString& stem : stems) {
        present.insert(stem.toLower());
    }
    for (const qint32 account : accounts) {
        // An account without actions may rightly lack its tables. If account 12 has actions and
        // only "P12" is present, "B12" is noted as missing.
        if (!withActions.contains(account)) {
            continue;
        }
        for (const QString& prefix : {QStringLiteral("P"), QStringLiteral("B")}) {
            const QString name = prefix + QString::number(account);
            if (!present.contains(name.toLower())) {
                NoteTableDamage(name, TableDamageKind::MissingInUse);
            }
        }
    }
    return NotedTableDamage();
}
