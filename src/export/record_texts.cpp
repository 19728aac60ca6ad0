#include "export/record_texts.h"

#include "export/export_lookups.h"
#include "export/field_texts.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/numbers.h"

#include <QStringList>

namespace {

namespace db = AFCoreDatabase;

// An open handle for the walk, put back where it stood afterwards; a table
// opened here is closed again.
class LinesTable {
public:
    LinesTable(db::Handle& held, bool (*open)(int, int), void (*close)())
        : held_(held), close_(close)
    {
        if (held_ != 0) {
            remembered_ = db::CurrentRecordID(held_);
        } else {
            opened_ = open(OpenModeRead, 0);
        }
    }
    ~LinesTable()
    {
        if (opened_) {
            close_();
        } else if (held_ != 0 && remembered_ != 0) {
            db::GoToRecordID(held_, remembered_);
        }
    }
    LinesTable(const LinesTable&) = delete;
    LinesTable& operator=(const LinesTable&) = delete;

    db::Handle handle() const { return held_; }

private:
    db::Handle& held_;
    void (*close_)();
    bool opened_ = false;
    qint32 remembered_ = 0;
};

// Calls each counted line of the action, in the table's order.
template <typename Line, typename F>
void ForEachLine(db::Handle h, qint32 actionId, F&& each)
{
    if (h == 0 || actionId == 0) {
        return;
    }
    if (!db::FindFirst(h, 0, actionId)) {
        return;
    }
    Line line;
    for (; !db::IsEOF(h); db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            continue;
        }
        if (!ReadRecordInto(h, line) || line.ActionID != actionId) {
            break;
        }
        if (ChildRowCounts(line.WorkEria)) {
            each(line);
        }
    }
}

}  // namespace

namespace {

// The parent's name through Categories, which stays where it stood (or is
// opened for the look-up).
QString FatherName(qint32 categoryId)
{
    db::Handle& held = DataStore().CategoriesHandle;
    if (held == 0) {
        if (!OpenCategoriesDatabase(OpenModeRead)) {
            return QString();
        }
        const QString name = FindCategoryFatherName(categoryId);
        CloseCategoriesDatabase();
        return name;
    }
    const qint32 remembered = db::CurrentRecordID(held);
    const QString name = FindCategoryFatherName(categoryId);
    if (remembered != 0) {
        db::GoToRecordID(held, remembered);
    }
    return name;
}

}  // namespace

QString GetActionCategoriesText(qint32 actionId, int mode)
{
    LinesTable table(DataStore().ActionCategoriesHandle, &OpenActionCategoriesDatabase,
                     &CloseActionCategoriesDatabase);
    QString joined;
    const auto append = [&joined](const QString& part) {
        if (!joined.isEmpty()) {
            joined += QLatin1Char(',');
        }
        joined += part;
    };
    ForEachLine<ActionCategoryRecord>(table.handle(), actionId, [&](const ActionCategoryRecord& line) {
        switch (mode) {
        case 0:
            append(FindCategoryName(line.CategoryID));
            break;
        case 1:
            append(GeneralNumberText(line.Amount) + QLatin1Char('x') + SingleNumberText(line.Quantity));
            break;
        default: {
            const QString name = FatherName(line.CategoryID);
            if (!(joined + QLatin1Char(',')).contains(name + QLatin1Char(','))) {
                append(name);
            }
            break;
        }
        }
    });
    return joined;
}

QString GetActionPersonNames(qint32 actionId, bool keptOpen)
{
    db::Handle& held = DataStore().ActionPersonsHandle;
    const auto namesIn = [actionId](db::Handle h) {
        QStringList names;
        ForEachLine<ActionPersonRecord>(h, actionId, [&names](const ActionPersonRecord& line) {
            // A handle of its own: the Persons screen's cursor stays put.
            names << ExportPersonName(line.PersonID);
        });
        return names.join(QLatin1Char(','));
    };
    // An export run reads the lines through a handle it keeps for all rows.
    if (!keptOpen && held == 0) {
        if (const db::Handle run = ExportActionPersonsHandle(); run != 0) {
            return namesIn(run);
        }
    }
    bool opened = false;
    qint32 remembered = 0;
    if (keptOpen && held != 0) {
        remembered = db::CurrentRecordID(held);
    } else {
        if (held != 0 || !OpenActionPersonsDatabase(OpenModeRead, 0)) {
            return QString();
        }
        opened = true;
    }
    const QString names = namesIn(held);
    if (opened) {
        CloseActionPersonsDatabase();
    } else if (remembered != 0) {
        db::GoToRecordID(held, remembered);
    }
    return names;
}
