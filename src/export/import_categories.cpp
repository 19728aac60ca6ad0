#include "export/import_categories.h"

#include "export/export_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"

#include <QHash>

#include <utility>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kIdField = 0;
constexpr qint32 kFatherField = 3;
constexpr qint32 kNameField = 1;
constexpr qint32 kHighestBuiltIn = 1000;
constexpr qint32 kIncomeRoot = 999;
constexpr qint32 kExpenseRoot = 998;
// The roots of the tree besides: savings 997, 996, transfers 995.
constexpr qint32 kFirstRoot = 995;

bool IsRoot(qint32 id)
{
    return id >= kFirstRoot && id <= kIncomeRoot;
}

QString Key(qint32 fatherId, const QString& name)
{
    return QString::number(fatherId) + QLatin1Char('\n') + name.trimmed().toCaseFolded();
}

// The first of a name in the table's order answers, under its parent as
// under any; one added later is later in that order.
void Remember(qint32 id, qint32 father, const QString& name)
{
    QHash<QString, qint32>& ids = ExportState().ImportCategoryIds;
    for (const QString& key : {Key(father, name), Key(-1, name)}) {
        if (!ids.contains(key)) {
            ids.insert(key, id);
        }
    }
}

// Every category by (parent, name) and by (-1, name), read in one pass.
const QHash<QString, qint32>& Known()
{
    ExportStateRecord& s = ExportState();
    if (s.ImportCategoriesRead) {
        return s.ImportCategoryIds;
    }
    s.ImportCategoryIds.clear();
    s.ImportCategoriesRead = true;
    ++s.ImportCategoryReadings;
    QHash<qint32, QString> userNames;
    db::Handle u = 0;
    if (OpenTableByNumber(TableNumber::UserCategories, u, db::ModeRead)) {
        for (bool more = db::MoveFirst(u); more && !db::IsEOF(u); more = db::MoveNext(u)) {
            const qint32 id = db::GetField(u, kIdField).toInt();
            if (!userNames.contains(id)) {
                userNames.insert(id, db::GetField(u, kNameField).toString());
            }
        }
        db::CloseDatabase(u);
    }
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Categories, h, db::ModeRead)) {
        return s.ImportCategoryIds;
    }
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        const qint32 id = db::GetField(h, kIdField).toInt();
        const qint32 father = db::GetField(h, kFatherField).toInt();
        const QString name = id <= kHighestBuiltIn ? GetCategoryName(id) : userNames.value(id);
        if (!name.trimmed().isEmpty()) {
            Remember(id, father, name);
        }
    }
    db::CloseDatabase(h);
    return s.ImportCategoryIds;
}

}  // namespace

QStringList ImportCategoryPath(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char(':'))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) {
            parts << trimmed;
        }
    }
    return parts;
}

qint32 FindImportCategory(const QString& name, qint32 fatherId)
{
    const qint32 id = Known().value(Key(fatherId, name), 0);
    if (id != 0 || fatherId != -1) {
        return id;
    }
    // A name without its row in the tree (a built-in text, a user name
    // whose row is missing) is still found as written.
    qint32 found = 0;
    return FindCategoryID(name.trimmed(), found, DataStore().UserCategoriesHandle != 0) ? found : 0;
}

namespace {

// A path's first part: under the root, then under the other of Income and
// Expenses (an expense category a refund names is still that category),
// then under the other roots.
qint32 FindFirstPart(const QString& name, qint32 root)
{
    if (!IsRoot(root)) {
        return FindImportCategory(name, root);
    }
    for (const qint32 under : {root, kIncomeRoot, kExpenseRoot, 997, 996, 995}) {
        if (const qint32 id = FindImportCategory(name, under); id != 0) {
            return id;
        }
    }
    return 0;
}

// Income or Expenses when the name is that root's, in the interface's
// language or in English (files written elsewhere keep the English names);
// else 0.
qint32 RootNamed(const QString& name)
{
    for (const auto& [id, english] : {std::pair{kIncomeRoot, "Income"}, std::pair{kExpenseRoot, "Expenses"}}) {
        if (name.compare(QLatin1String(english), Qt::CaseInsensitive) == 0 ||
            name.compare(GetCategoryName(id).trimmed(), Qt::CaseInsensitive) == 0) {
            return id;
        }
    }
    return 0;
}

}  // namespace

qint32 FindImportCategoryPath(const QString& path, qint32 root, qsizetype& found, qint32& fatherId)
{
    const QStringList parts = ImportCategoryPath(path);
    found = 0;
    fatherId = 0;
    if (parts.isEmpty()) {
        return 0;
    }
    qsizetype first = 0;
    qint32 id = 0;
    // "Income:Salary" starts at the root it names: the root stands as the
    // path's found first part, so a caller adds the rest below it.
    if (const qint32 named = RootNamed(parts.first()); named != 0) {
        found = 1;
        fatherId = named;
        if (parts.size() == 1) {
            return named;
        }
        first = 1;
        id = FindImportCategory(parts[1], named);
        // A name alone below the root is found wherever it stands, as a
        // bare name is.
        if (id == 0 && parts.size() == 2) {
            id = FindImportCategory(parts[1], -1);
        }
    } else {
        id = FindFirstPart(parts.first(), root);
        if (id == 0 && parts.size() == 1 && IsRoot(root)) {
            id = FindImportCategory(parts.first(), -1);
        }
    }
    for (qsizetype i = first; id != 0; ++i) {
        fatherId = id;
        ++found;
        if (i + 1 == parts.size()) {
            return id;
        }
        id = FindImportCategory(parts[i + 1], fatherId);
    }
    return 0;
}

bool IsImportCategoryRoot(qint32 id)
{
    return IsRoot(id);
}

qint32 ImportCategoryRoot(double amount)
{
    return amount > 0 ? kIncomeRoot : kExpenseRoot;
}

void NoteImportCategory(qint32 id, qint32 fatherId, const QString& name)
{
    // Not read yet: the reading will find it in the table.
    if (ExportState().ImportCategoriesRead && id != 0 && !name.trimmed().isEmpty()) {
        Remember(id, fatherId, name);
    }
}

void ForgetImportCategories()
{
    ExportState().ImportCategoriesRead = false;
    ExportState().ImportCategoryIds.clear();
}
