#include "export/import_categories.h"

#include "export/export_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"

#include <QHash>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kIdField = 0;
constexpr qint32 kFatherField = 3;
constexpr qint32 kNameField = 1;
constexpr qint32 kHighestBuiltIn = 1000;

QString Key(qint32 fatherId, const QString& name)
{
    return QString::number(fatherId) + QLatin1Char('\n') + name.trimmed().toCaseFolded();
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
        if (name.trimmed().isEmpty()) {
            continue;
        }
        s.ImportCategoryIds.insert(Key(father, name), id);
        const QString any = Key(-1, name);
        if (!s.ImportCategoryIds.contains(any)) {
            s.ImportCategoryIds.insert(any, id);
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

qint32 FindImportCategoryPath(const QString& path, qsizetype& found, qint32& fatherId)
{
    const QStringList parts = ImportCategoryPath(path);
    found = 0;
    fatherId = 0;
    qint32 id = 0;
    for (const QString& part : parts) {
        id = FindImportCategory(part, found == 0 ? -1 : fatherId);
        if (id == 0) {
            return 0;
        }
        fatherId = id;
        ++found;
    }
    return id;
}

void ForgetImportCategories()
{
    ExportState().ImportCategoriesRead = false;
    ExportState().ImportCategoryIds.clear();
}
