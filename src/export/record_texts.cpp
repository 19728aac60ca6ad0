#include "export/record_texts.h"

#include "export/export_lookups.h"
#include "export/field_texts.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/numbers.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace {

namespace db = AFCoreDatabase;

// Where a held handle stood, put back when the look-up is done. The look-ups
// only read, so the record keeps its position; going back by position needs
// no identifier index, which the store drops from an idle table and a list
// page would otherwise build again over every line of the table.
class KeptPosition {
public:
    explicit KeptPosition(db::Handle h) : handle_(h), position_(h != 0 ? db::CurrentRecordIndex(h) : -1) {}
    ~KeptPosition()
    {
        if (position_ >= 0) {
            db::GoToRecordIndex(handle_, position_);
        }
    }
    KeptPosition(const KeptPosition&) = delete;
    KeptPosition& operator=(const KeptPosition&) = delete;

private:
    db::Handle handle_;
    qint32 position_;
};

// An open handle for the walk, put back where it stood afterwards; a table
// opened here is closed again.
class LinesTable {
public:
    LinesTable(db::Handle& held, bool (*open)(int, int), void (*close)())
        : held_(held), close_(close), opened_(held == 0 && open(OpenModeRead, 0)),
          kept_(opened_ ? db::Handle(0) : held)
    {
    }
    ~LinesTable()
    {
        if (opened_) {
            close_();
        }
    }
    LinesTable(const LinesTable&) = delete;
    LinesTable& operator=(const LinesTable&) = delete;

    db::Handle handle() const { return held_; }

private:
    db::Handle& held_;
    void (*close_)();
    bool opened_;
    KeptPosition kept_;
};

// Calls each counted line of the action, in the table's order.
template <typename Line, typename F>
void ForEachLine(db::Handle h, qint32 actionId, F&& each)
{
    if (h == 0 || actionId == 0) {
        return;
    }
    // A run knows where each action's lines start; elsewhere they are
    // searched for.
    const std::optional<qint32> first = ExportFirstLinePosition(h, actionId);
    const bool found = first ? *first >= 0 && db::GoToRecordIndex(h, *first) : db::FindFirst(h, 0, actionId);
    if (!found) {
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
    const KeptPosition kept(held);
    return FindCategoryFatherName(categoryId);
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

QStringList TransferOtherAccountNames(const ActionRecord& action, const QList<CategoryLineText>& lines)
{
    constexpr qint32 kTransferCategory = 27;
    QStringList names;
    // Two transfer lines of one amount are the first and second of it.
    QHash<qint64, int> seen;
    for (const CategoryLineText& line : lines) {
        qint32 other = 0;
        if (line.CategoryID == kTransferCategory) {
            const int occurrence = seen[std::llround(line.Amount * 100)]++;
            other = ExportTransferOtherAccount(action, line.Amount, occurrence);
        }
        names << (other != 0 ? ExportAccountName(other) : QString());
    }
    return names;
}

QString GetActionCategorySplitText(const ActionRecord& action)
{
    const QList<CategoryLineText> lines = GetActionCategoryLines(action.ActionID);
    const QStringList others = TransferOtherAccountNames(action, lines);
    // A transfer names its other account as the import reads one back.
    const auto text = [&](qsizetype i) {
        return others[i].isEmpty() ? lines[i].Path : QLatin1Char('[') + others[i] + QLatin1Char(']');
    };
    if (lines.size() == 1) {
        return text(0);
    }
    QStringList parts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        parts << text(i) + QLatin1Char('=') + GeneralNumberText(lines[i].Amount);
    }
    return parts.join(QLatin1Char(';'));
}

namespace {

QString WorkOutCategoryPath(qint32 categoryId)
{
    // The roots: income 999, expense 998, savings 997, 996, transfers 995.
    constexpr qint32 kFirstRoot = 995;
    constexpr qint32 kLastRoot = 999;
    QStringList path{GetCategoryName(categoryId)};
    QSet<qint32> met{categoryId};
    for (qint32 father = FindCategoryFather(categoryId);
         father != 0 && (father < kFirstRoot || father > kLastRoot) && !met.contains(father);
         father = FindCategoryFather(father)) {
        met.insert(father);
        path.prepend(GetCategoryName(father));
    }
    return path.join(QLatin1Char(':'));
}

}  // namespace

QString CategoryPathText(qint32 categoryId)
{
    QHash<qint32, QString>* paths = ExportCategoryPaths();
    if (paths == nullptr) {
        return WorkOutCategoryPath(categoryId);
    }
    auto found = paths->constFind(categoryId);
    if (found == paths->constEnd()) {
        found = paths->insert(categoryId, WorkOutCategoryPath(categoryId));
    }
    return *found;
}

QList<CategoryLineText> GetActionCategoryLines(qint32 actionId)
{
    LinesTable table(DataStore().ActionCategoriesHandle, &OpenActionCategoriesDatabase,
                     &CloseActionCategoriesDatabase);
    QList<CategoryLineText> lines;
    ForEachLine<ActionCategoryRecord>(table.handle(), actionId, [&lines](const ActionCategoryRecord& line) {
        lines.append({CategoryPathText(line.CategoryID), line.Amount, line.CategoryID});
    });
    return lines;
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
    if (keptOpen && held != 0) {
        const KeptPosition kept(held);
        return namesIn(held);
    }
    if (held != 0 || !OpenActionPersonsDatabase(OpenModeRead, 0)) {
        return QString();
    }
    const QString names = namesIn(held);
    CloseActionPersonsDatabase();
    return names;
}
