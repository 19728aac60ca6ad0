#include "datastore/table_catalogue.h"

#include "datastore/table_damage.h"

#include "datastore/set_replacement.h"
#include "datastore/table_rebuild.h"
#include "foundation/error_report.h"
#include "platform/tablestore/group_abandon.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <array>

namespace {

constexpr std::array<const char*, kTableCount> kBaseNames = {
    "Defaults",         "Def",              "Accounts",        "Actions",
    "ActionCategories", "ActionPersons",    "Categories",      "CategoriesMSum",
    "Persons",          "PersonsMSum",      "Currencies",      "Holidays",
    "UserCategories",   "UserVendors",      "Finance",         "Sync",
    "CategoriesBudget", "DelRec",           "CBVendorFields",  "CBPersonFields",
    "CBAccountFields",  "CBCategoryFields", "CBActionFields",  "NActions",
    "NActionCategories", "NActionPersons",  "CBNActionFields", "DataDef",
};

constexpr std::array<SyncColumnEntry, 11> SyncColumns = {{
    {TableNumber::Accounts, 23, kNoSyncColumn},
    {TableNumber::Actions, 4, kNoSyncColumn},
    {TableNumber::ActionCategories, 6, 8},
    {TableNumber::ActionPersons, 5, 7},
    {TableNumber::Categories, 17, kNoSyncColumn},
    {TableNumber::Persons, 8, kNoSyncColumn},
    {TableNumber::Currencies, 4, kNoSyncColumn},
    {TableNumber::UserCategories, 3, kNoSyncColumn},
    {TableNumber::UserVendors, 5, kNoSyncColumn},
    {TableNumber::CategoriesBudget, 6, 8},
    {TableNumber::DelRec, 2, kNoSyncColumn},  // GID is TGID there
}};

const QString kTableExtension = QStringLiteral(".pdb");
const QString kSuffixMark = QStringLiteral("CB");

QString BaseName(int table)
{
    return GetProductTablePrefix() + QString::fromLatin1(kBaseNames[table - 1]);
}

// The first table whose base name begins the stem and is followed by nothing
// or by "CB", compared with the given letter case rule.
int TableOfStem(const QString& stem, Qt::CaseSensitivity cs)
{
    for (int table = 1; table <= kTableCount; ++table) {
        const QString base = BaseName(table);
        if (!stem.startsWith(base, cs)) {
            continue;
        }
        const QStringView rest = QStringView(stem).mid(base.size());
        if (rest.isEmpty() || rest.startsWith(kSuffixMark, cs)) {
            return table;
        }
    }
    return 0;
}

// The listing order of a folder: by name, letter case ignored, as the
// program's home file system always listed.
QStringList ListFiles(const QString& folder, const QStringList& patterns = {})
{
    if (folder.isEmpty()) {
        return {};
    }
    QDir dir(folder);
    if (!dir.exists()) {
        return {};
    }
    return dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void LocateFiles(const QString& folder)
{
    SetTableNames();
    DataStoreState& store = DataStore();
    // A file whose letter case agrees with the base name is preferred over
    // one that differs only in case.
    std::array<bool, kTableCount + 1> caseAgrees{};
    for (const QString& name : ListFiles(folder)) {
        if (!name.endsWith(kTableExtension, Qt::CaseInsensitive)) {
            continue;
        }
        const QString stem = name.left(name.size() - kTableExtension.size());
        if (const int table = TableOfStem(stem, Qt::CaseSensitive); table != 0) {
            store.TableFileNames[table] = stem;
            caseAgrees[table] = true;
        } else if (const int other = TableOfStem(stem, Qt::CaseInsensitive);
                   other != 0 && !caseAgrees[other]) {
            store.TableFileNames[other] = stem;
        }
    }
}

// The stem's table by the locating rule, letter case ignored.
int FileTable(const QString& lowerName)
{
    if (!lowerName.endsWith(kTableExtension)) {
        return 0;
    }
    return TableOfStem(lowerName.left(lowerName.size() - kTableExtension.size()),
                       Qt::CaseInsensitive);
}

bool IsSecondSetTable(int table)
{
    return table >= TableNumber::NActions && table <= TableNumber::CBNActionFields;
}

}  // namespace

void SetTableNames()
{
    DataStoreState& store = DataStore();
    for (int table = 1; table <= kTableCount; ++table) {
        store.TableBaseNames[table] = BaseName(table);
        store.TableFileNames[table].clear();
    }
}

QString GetProductTablePrefix()
{
    return QString();
}

int TableOfFileStem(const QString& stem)
{
    if (const int table = TableOfStem(stem, Qt::CaseSensitive); table != 0) {
        return table;
    }
    return TableOfStem(stem, Qt::CaseInsensitive);
}

void LocateDatabaseFiles(const QString& folder)
{
    LocateFiles(folder);
}

void LocateDataFolderFiles(const QString& folder)
{
    // What was found unusable belongs to the folder located before.
    DataStore().DamagedTables.clear();
    ForgetTablesSetAside();
    if (FolderExists(folder)) {
        RecoverInterruptedReplacement(folder);
        RecoverInterruptedRebuilds(folder);
    }
    LocateFiles(folder);
}

QStringList RemoveDataFolderLeftovers(const QString& folder)
{
    if (!FolderExists(folder)) {
        return {};
    }
    QStringList setAside = AFCoreDatabase::RemoveDeadGroupLeftovers(folder);
    if (folder != DataStore().DataFolder) {
        return setAside;
    }
    NoteTablesSetAside(setAside);
    // Account tables no account owns (a crash's, or copied in by hand) are
    // never adopted by the account that takes their identifier next.
    return setAside + SetAsideOwnerlessAccountTables();
}

bool FolderExists(const QString& path, bool /*flag*/)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

qint32 GetSyncFieldIndex(int tableNumber, qint32& uidIndex)
{
    for (const SyncColumnEntry& entry : SyncColumns) {
        if (entry.tableNumber == tableNumber) {
            uidIndex = entry.uidIndex;
            return entry.syncIndex;
        }
    }
    uidIndex = kNoSyncColumn;
    return kNoSyncColumn;
}

bool TryFileCopy(const QString& sourcePath, const QString& targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The target is replaced only once the whole copy is on disk.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly)) {
        return false;
    }
    constexpr qint64 kChunk = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return false;
        }
        if (target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}

int CopyDatabaseFiles(const QString& sourceFolder, const QString& targetFolder, int transferSet)
{
    // The files alone must hold every commit: the tables' journals are not copied.
    AFCoreDatabase::CheckpointDatabases(sourceFolder);
    int copied = 0;
    QStringList failed;
    for (const QString& name : ListFiles(sourceFolder, {QStringLiteral("*.pdb")})) {
        if (!name.endsWith(kTableExtension, Qt::CaseInsensitive) ||
            name.startsWith(QStringLiteral("rsc"), Qt::CaseInsensitive) ||
            !IsTableInSet(name, transferSet)) {
            continue;
        }
        if (TryFileCopy(sourceFolder + QLatin1Char('/') + name,
                        targetFolder + QLatin1Char('/') + name)) {
            ++copied;
        } else {
            failed << name;
        }
    }
    const QString failures = failed.join(QStringLiteral(", "));
    if (!failures.isEmpty() &&
        failures.compare(QStringLiteral("sync.pdb"), Qt::CaseInsensitive) != 0) {
        platform::MsgBox(QStringLiteral("pc-> couldn't copy ") + failures, platform::MbOk,
                         kProgramName);
    }
    return copied;
}

bool IsTableInSet(const QString& fileName, int transferSet)
{
    const QString name = fileName.toLower();
    const int table = FileTable(name);
    switch (transferSet) {
    case TransferSet::All:
        return true;
    case TransferSet::SecondTransactionSet:
        return IsSecondSetTable(table);
    case TransferSet::AllButSecondSet:
        return !IsSecondSetTable(table);
    case TransferSet::MasterData: {
        // The transactions of both sets with their personal fields and the
        // monthly sums of categories stay behind, and so do the per-account
        // payments and balances tables ("p" or "b" and the AccountID).
        static const QRegularExpression perAccount(QStringLiteral("^[pb][0-9]+\\.pdb$"));
        const bool transactional =
            table == TableNumber::Actions || table == TableNumber::ActionCategories ||
            table == TableNumber::ActionPersons || table == TableNumber::CBActionFields ||
            table == TableNumber::CategoriesMSum || IsSecondSetTable(table);
        return !transactional && !perAccount.match(name).hasMatch();
    }
    default:
        return false;
    }
}
