/*
 * Numbers the children of each category by name, fills list controls with one level of the
 * category tree, and answers questions about parents and sons. The child walks share one pattern:
 * seek the first record of a parent, then move on until the father field changes. They therefore
 * need a table ordered so that a parent's children lie together. The ordering routines work on the
 * shared DataStore().CategoriesHandle and move its position, while the list filler opens and
 * closes a handle of its own.
 */
#include "datastore/category_tree.h"

#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "foundation/ui_state.h"

#include <QSet>

#include <unordered_map>
#include <utility>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kFatherField = 3;  // CategoryFatherID
constexpr qint32 kOrderField = 1;
constexpr qint32 kIdField = 0;
constexpr qint32 kVendorFatherField = 2;
constexpr qint32 kAllRowData = -9999;
// Common texts of the picker: 212/0 the "all" row, 212/4 after the parent's
// name on the row that chooses the parent itself.
constexpr qint32 kAllRowText = 212000;
constexpr qint32 kParentItselfText = 212004;

QString LanguageText(qint32 resourceId)
{
    // The error code is not passed on; the text starts out empty for a lookup that finds nothing.
    QString text;
    qint32 errorCode = 0;
    DataStoreServices().FindLanguageText(resourceId, text, errorCode);
    return text;
}

// Stands on the first child of the parent; false when it has none.
bool SeekFirstChild(db::Handle h, qint32 parentId)
{
    db::FindFirst(h, kFatherField, parentId);
    return db::LastError(h) == 0;
}

bool IsChildOf(db::Handle h, qint32 parentId)
{
    // The end is tested first, so no field is read once the walk has run past the last record.
    return !db::IsEOF(h) && db::GetField(h, kFatherField).toInt() == parentId;
}

// Numbers the direct children of parentId, then descends into each child if OrderRecursive is set.
// Parent 0 is not numbered, only descended from, so without OrderRecursive a call for 0 changes no
// record. visited is shared by the whole recursion and ends it when father links form a loop. The
// list is scratch space: each level has finished with it before the next one clears it.
void OrderChildren(platform::ListControl& sortedList, qint32 parentId, QSet<qint32>& visited)
{
    visited.insert(parentId);
    const db::Handle h = DataStore().CategoriesHandle;
    if (parentId != 0) {
        // Sorted and numbered at once: an import can give one parent tens
        // of thousands of children, too many for a walk of the list each.
        QList<platform::ListRow> children;
        for (bool found = SeekFirstChild(h, parentId); found && IsChildOf(h, parentId);
             found = db::MoveNext(h)) {
            const qint32 id = db::GetField(h, kIdField).toInt();
            children.append({DataStoreServices().ReverseIfRTL(FindCategoryName(id)), id});
        }
        sortedList.clear();
        sortedList.addItems(std::move(children));
        std::unordered_map<qint32, int> positions;
        for (int i = 0; i < sortedList.count(); ++i) {
            positions.emplace(sortedList.itemData(i), i);  // the first row of an ID
        }
        // A second pass over the same children, since a row number is known only when all names
        // are in the list. If records 7, 9 and 12 are named Rent, Books and Food, the sorted rows
        // are 9, 12, 7, and the records receive 2, 0 and 1.
        for (bool found = SeekFirstChild(h, parentId); found && IsChildOf(h, parentId);
             found = db::MoveNext(h)) {
            const auto position = positions.find(db::GetField(h, kIdField).toInt());
            db::EditRecord(h);
            db::SetField(h, kOrderField, qint16(position != positions.end() ? position->second : 0));
            db::UpdateRecord(h);
        }
    }
    if (!DataStore().OrderRecursive) {
        return;
    }
    for (bool found = SeekFirstChild(h, parentId); found && IsChildOf(h, parentId);
         found = db::MoveNext(h)) {
        const qint32 childId = db::GetField(h, kIdField).toInt();
        if (visited.contains(childId)) {
            continue;  // the chain loops: this branch is being ordered already
        }
        // The recursion moves the same handle, so the record is remembered and returned to;
        // otherwise MoveNext would continue from somewhere inside the child's branch.
        const qint32 recordId = db::CurrentRecordID(h);
        OrderChildren(sortedList, childId, visited);
        db::GoToRecordID(h, recordId);
    }
}

}  // namespace

void OrderCategoriesByName(platform::ListControl& sortedList)
{
    if (!OpenCategoriesDatabase(OpenModeReadWrite)) {
        return;
    }
    // Sorted by father and then ID, which keeps siblings together. Neither field is written while
    // ordering, so storing a new order number does not move a record during the walk.
    db::SortTable(DataStore().CategoriesHandle, QStringLiteral("3,0"));
    OpenUserCategoriesDatabase(OpenModeRead);
    sortedList.clear();
    QSet<qint32> visited;
    OrderChildren(sortedList, DataStore().OrderRoot, visited);
    CloseUserCategoriesDatabase();
    CloseCategoriesDatabase();
}

// Works on the shared categories handle as it stands: the caller must already have it open for
// writing and sorted by father. OrderRecursive applies here too.
void OrderChildCategoriesByName(platform::ListControl& sortedList, qint32 parentId)
{
    QSet<qint32> visited;
    OrderChildren(sortedList, parentId, visited);
}

int FindListPositionByData(const platform::ListControl& list, qint32 value)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemData(i) == value) {
            return i;
        }
    }
    // No match also gives 0, so the caller cannot tell it from a match in the first row.
    return 0;
}

// Returns false before touching the list when parentId has no sons, so the previous rows stay.
// Below the top level two rows come first: one leading back, with the grandparent's ID as data,
// and one for the parent itself, with its ID negated. For parent 12 under 4 the data run 4, -12,
// then the children's IDs. The "all" row is added only when parentId is not positive.
bool FillCategoriesList(bool fitAndShow, platform::ListControl& list, qint32 parentId,
                        qint32 selectedId, bool addAllRow, bool clear)
{
    if (!HaveSons(TableNumber::Categories, parentId, false, false)) {
        return false;
    }
    if (clear) {
        list.clear();
    }
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    if (parentId > 0) {
        list.addItem(rightToLeft ? QStringLiteral("-->") : QStringLiteral("<--"),
                     FindCategoryFather(parentId));
        // GetCategoryName leaves a UserCategories table the caller holds
        // open as it is.
        list.addItem(GetCategoryName(parentId) + QLatin1Char(' ') + LanguageText(kParentItselfText),
                     -parentId);
    } else if (addAllRow) {
        list.insertItem(0, LanguageText(kAllRowText), kAllRowData);
    }
    // Not cleared here, as that would remove the leading rows just added.
    FillSubCategories(list, parentId, false, QString());
    for (int i = 0; i < list.count(); ++i) {
        // Either sign matches because the parent's own row holds a negated ID: a selectedId of 12
        // finds the row with -12. The first match wins.
        if (list.itemData(i) == selectedId || list.itemData(i) == -selectedId) {
            list.setSelected(i, true);
            break;
        }
    }
    if (fitAndShow) {
        DataStoreServices().FitAndShowList(list);
    }
    return true;
}

void FillSubCategories(platform::ListControl& list, qint32 parentId, bool clear,
                       const QString& prefix)
{
    // Clearing precedes the opening, so a table that fails to open leaves an emptied list.
    if (clear) {
        list.clear();
    }
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Categories, h, OpenModeRead)) {
        return;
    }
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    for (bool found = SeekFirstChild(h, parentId); found && IsChildOf(h, parentId);
         found = db::MoveNext(h)) {
        const qint32 id = db::GetField(h, kIdField).toInt();
        const QString name = GetCategoryName(id);
        // In a right-to-left layout the prefix goes after the name, so that it still stands on the
        // side where reading begins.
        list.addItem(rightToLeft ? name + prefix : prefix + name, id);
    }
    db::CloseDatabase(h);
}

// With keptOpen the search runs on the shared handle, which the caller must have open, and moves
// it unless restorePosition is set. Without keptOpen the table is opened and closed here and
// restorePosition has no effect. Tables other than the two handled give false, as does ID -1.
bool HaveSons(int tableNumber, qint32 id, bool keptOpen, bool restorePosition)
{
    if (id == -1) {
        return false;
    }
    qint32 fatherField = 0;
    db::Handle held = 0;
    if (tableNumber == TableNumber::Categories) {
        fatherField = kFatherField;
        held = DataStore().CategoriesHandle;
    } else if (tableNumber == TableNumber::UserVendors) {
        fatherField = kVendorFatherField;
        held = DataStore().UserVendorsHandle;
    } else {
        return false;
    }
    db::Handle h = held;
    qint32 rememberedRecord = 0;
    if (!keptOpen) {
        if (!OpenTableByNumber(tableNumber, h, OpenModeRead)) {
            return false;
        }
    } else if (restorePosition) {
        rememberedRecord = db::CurrentRecordID(h);
    }
    db::FindFirst(h, fatherField, id);
    // Taken before the close or the return to the old record, since LastError is read per handle
    // and a later call could change it.
    const bool found = db::LastError(h) == 0;
    if (!keptOpen) {
        db::CloseDatabase(h);
    } else if (restorePosition && !db::GoToRecordID(h, rememberedRecord)) {
        ErrorReport(QStringLiteral("HaveSons"), 100,
                    QStringLiteral("Code ") + QString::number(db::LastError(h)), ReportRequest());
    }
    return found;
}

// Counts the links followed upwards from value until a link of 0, a missing record or a value
// already passed. The chain 12, 7, 3, 0 gives 2; the loop 5, 8, 5 gives 1. A link to a missing
// record still counts as a step. The handle is left wherever the last search put it.
void CountAncestorSteps(db::Handle handle, qint32 value, qint32 keyField, qint32 linkField,
                        quint8& steps)
{
    steps = 0;
    QSet<qint32> passed;
    for (;;) {
        passed.insert(value);
        db::FindFirst(handle, keyField, value);
        if (db::LastError(handle) != 0) {
            return;
        }
        value = db::GetField(handle, linkField).toInt();
        // Stopping at 255 keeps the quint8 counter from wrapping round to 0.
        if (value == 0 || passed.contains(value) || steps == 255) {
            return;
        }
        ++steps;
    }
}
