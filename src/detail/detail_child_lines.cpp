/*
 * Stores edits to a record's category, person and budget lines so that they can be kept or dropped
 * later. Column 2 of a line, taken modulo 4, is its state: the first edit hides the committed row
 * and adds a work copy, and later edits change that copy in place. CommitChildRows makes the
 * copies committed and deletes the hidden rows, while RollbackChildRows deletes the copies and
 * shows the hidden rows again. Walks over one owner stop at the first foreign row, so they depend
 * on the sorting done by OpenChildTable. Adding or deleting a line ends with the page rebuilt from
 * the table.
 */
#include "detail/detail_child_lines.h"

#include "detail/detail_fields.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"
#include "detail/owned_table.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/personal_fields.h"
#include "platform/tablestore/group_abandon.h"
#include "platform/tablestore/number_columns.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"

#include <QRect>

#include <algorithm>
#include <exception>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr int kWorkEriaColumn = 2;
constexpr int kItemColumn = 3;  // CategoryID or PersonID

// Ends a commit group however the call ends; left by an exception, without
// writing any of it.
class CommitGroup {
public:
    // The number of exceptions already in flight is kept, so the destructor can tell one raised
    // inside the group from one that was under way before it began.
    CommitGroup() : exceptionsAtStart_(std::uncaught_exceptions()) { db::BeginCommitGroup(); }
    // Not copyable, as a second object would end the same group again.
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;
    ~CommitGroup()
    {
        if (!open_) {
            return;
        }
        if (std::uncaught_exceptions() > exceptionsAtStart_) {
            db::AbandonCommitGroup();
        } else {
            db::EndCommitGroup();
        }
    }
    bool End()
    {
        // Cleared first so that the destructor does not end the group a second time. Call End
        // where the result matters, because the destructor has no way to report a failed write.
        open_ = false;
        return db::EndCommitGroup();
    }

private:
    int exceptionsAtStart_ = 0;
    bool open_ = true;
};

int Mod4(double value)
{
    const int v = int(value);
    // In C++ the remainder keeps the sign of the value, so 4 is added before the second modulo: -3
    // gives -3, then 1.
    return ((v % 4) + 4) % 4;
}

double NumberAt(db::Handle h, int column)
{
    double v = 0;
    db::GetNumberField(h, column, v);
    return v;
}

// The flag tells an unreadable owner apart from owner 0, which is a valid key (see ChildOwnerKey).
qint32 OwnerAt(db::Handle h, bool& ok)
{
    double v = 0;
    ok = db::GetNumberField(h, 0, v);
    return qint32(v);
}

// Sync and GID columns, and the UID column, of kinds 1 to 3.
int SyncColumn(int kind)
{
    // A person line has one value column fewer than the other two kinds, so its columns from here
    // on sit one lower: 5, 6 and 7 against 6, 7 and 8.
    return kind == ChildTableKind::PersonLines ? 5 : 6;
}

int UidColumn(int kind)
{
    return kind == ChildTableKind::PersonLines ? 7 : 8;
}

bool IsLineKind(int kind)
{
    return kind >= ChildTableKind::CategoryLines && kind <= ChildTableKind::BudgetLines;
}

// The owner given to a new work copy comes from the loaded record's buffer, not from the row it
// replaces, so it is also known when that row is gone.
qint32 BufferOwner(int kind)
{
    if (kind == ChildTableKind::BudgetLines) {
        return DataStore().CategoryBuffer.CategoryID;
    }
    return Lookups().ScreenRecordBuffer.Action.ActionID;
}

void ReportWriteChange(const QString& text)
{
    ErrorReport(QStringLiteral("WriteChangeToDB"), 100, text, ReportRequest());
}

bool SetCellValue(db::Handle h, int column, int valueSource, const DetailField& cell)
{
    // The type name of the column decides the conversion. Source 1 stores the cell's text, any
    // other source its Code, as for a chosen category, person or month. A type that does not go
    // with the source is passed over and still returns true, so true does not prove that something
    // was written.
    const QString type = db::GetField(h, column | db::FieldTypeNameFlag).toString();
    if (valueSource == 1) {
        if (type == QLatin1String("String")) {
            return db::SetField(h, column, cell.Text);
        }
        if (type == QLatin1String("Double")) {
            return db::SetField(h, column, SafeCDbl(cell.Text));
        }
        if (type == QLatin1String("Single")) {
            return db::SetField(h, column, SafeCSng(cell.Text));
        }
        return true;
    }
    if (type == QLatin1String("Long")) {
        return db::SetField(h, column, cell.Code);
    }
    if (type == QLatin1String("Date")) {
        return db::SetField(h, column, double(cell.Code));
    }
    return true;
}

// Whether an empty line of the kind is at the cursor: no category or person,
// or a budget line with neither date nor amount.
bool IsEmptyLine(int kind, db::Handle h)
{
    if (kind == ChildTableKind::BudgetLines) {
        // A missing date can be stored as EmptyDate or as a value of 0 or less, and both are
        // accepted.
        auto noDate = [](double d) { return d <= 0 || d == EmptyDate; };
        return noDate(NumberAt(h, 3)) && noDate(NumberAt(h, 4)) && NumberAt(h, 5) == 0;
    }
    // The amount is not looked at: a line with 50 typed in but no category or person still counts
    // as empty.
    return qint32(NumberAt(h, kItemColumn)) == 0;
}

// The cells of the current child page rebuilt for the owner, the scroll
// offset kept inside the content, and the page repainted.
void RebuildCurrentChildPage(qint32 owner)
{
    const int page = DetailState().DetailFocus[1];
    if (page < 1 || page >= kDetailPageCount) {
        return;  // page 0 is laid out once, not rebuilt from a table
    }
    DetailServices().BuildDetailCells(page, owner, 0);
    DetailPage& p = Page(page);
    const int rowHeight = DetailRowHeight();
    // After a deletion the offset can lie at the end of the content. With rows of 20 and 4 rows
    // left, an offset of 80 is not below 80, so it goes back to 60 and the cells are built again
    // for that position.
    if (rowHeight > 0 && p.ScrollOffset > 0 && p.ScrollOffset >= p.ContentRows * rowHeight) {
        p.ScrollOffset = qint16(p.ScrollOffset - rowHeight);
        DetailServices().BuildDetailCells(page, owner, 0);
    }
    EraseChildPage(quint8(page));
    PaintDetailFields(0, Page(page).FirstField, Page(page).LastField);
    DrawChildPageScrollBar();
}

void ShowLineMessage(qint32 number)
{
    QString title;
    // Comes after the message is set, because the position is worked out from the size the canvas
    // has at the time of the call.
    MyMsgGBox(GetResourceText(3, number), 0, title, 0);
    CenterAboutCanvas();
}

// The rows of the owner that count for a reader, read whole, in their order.
std::vector<db::Record> CountingRowsOf(db::Handle h, qint32 owner)
{
    std::vector<db::Record> rows;
    if (!db::FindFirst(h, 0, owner)) {
        return rows;
    }
    while (!db::IsEOF(h)) {
        db::Record r;
        // The rows are sorted by owner, so the first row of another owner ends the list.
        if (!db::ReadRecord(h, r) || r.value(0).toInt() != owner) {
            break;
        }
        if (ChildRowCounts(r.value(kWorkEriaColumn).toInt())) {
            rows.push_back(r);
        }
        db::MoveNext(h);
    }
    return rows;
}

// Copies the counting lines of one action to one or two others. With firstId 12 and secondId 13
// each source line is written twice, once for each. With workCopy set, firstId 0 is a real target,
// the key under which the lines of an unsaved action stand. The result is false when the table
// cannot be opened or the group is not stored.
bool CopyActionRows(int normalSetTable, qint32 firstId, qint32 secondId, qint32 sourceId, bool workCopy)
{
    OwnedTable t;
    if (!OpenTableByNumber(TransactionTableNumber(normalSetTable, TransactionSetSelector::ActiveSet), t.h,
                           OpenModeReadWrite)) {
        return false;
    }
    SortOpenTable(t.h, ActionLinesSortKeys, QStringLiteral("CopyActionRows"), QString());
    // Read first: a copy of the source's own ID would otherwise be met again.
    const std::vector<db::Record> rows = CountingRowsOf(t.h, sourceId);
    CommitGroup group;
    for (const db::Record& source : rows) {
        // By position: with both IDs 0 (one work copy) the second is no copy.
        for (const bool first : {true, false}) {
            const qint32 id = first ? firstId : secondId;
            const bool wanted = first ? (firstId != 0 || workCopy) : secondId != 0;
            if (!wanted) {
                continue;
            }
            // Apart from the owner and the state, the columns keep the source's values, Order and
            // UID among them.
            db::Record copy = source;
            copy[0] = id;
            copy[kWorkEriaColumn] = qint16(workCopy ? WorkEria::WorkCopy : WorkEria::Committed);
            db::AddNew(t.h);
            db::WriteRecord(t.h, copy);
            db::UpdateRecord(t.h);
        }
    }
    return group.End();
}

// Every row of one table: work copies deleted, hidden rows shown again.
void RollbackWholeTable(int tableNumber)
{
    // A table without a file name is left alone rather than opened.
    if (DataStore().TableFileNames[std::size_t(tableNumber)].isEmpty()) {
        return;
    }
    OwnedTable t;
    if (!OpenTableByNumber(tableNumber, t.h, OpenModeReadWrite)) {
        return;
    }
    // Looked for in a few calls first: most starts find nothing to roll
    // back, and a walk of field reads over every line costs more than the
    // rest of the start.
    const auto anyMarked = [&t] {
        // Reads 16384 marks at a time until a block comes back short: 40000 rows take three reads,
        // the last with 7232 marks.
        constexpr qint32 kStep = 1 << 14;
        std::vector<double> marks;
        for (qint32 from = 0;; from += kStep) {
            if (!db::ReadNumberColumns(t.h, from, kStep, {kWorkEriaColumn}, marks)) {
                return true;  // not told: the walk decides
            }
            if (std::any_of(marks.begin(), marks.end(), [](double w) {
                    return Mod4(w) == WorkEria::WorkCopy || Mod4(w) == WorkEria::Hidden;
                })) {
                return true;
            }
            if (marks.size() < std::size_t(kStep)) {
                return false;
            }
        }
    };
    if (!anyMarked()) {
        return;
    }
    CommitGroup group;
    db::MoveFirst(t.h);
    while (!db::IsEOF(t.h)) {
        double w = 0;
        // A row whose state cannot be read is stepped over unchanged; without the move the loop
        // would stay on it.
        if (!db::GetNumberField(t.h, kWorkEriaColumn, w)) {
            db::MoveNext(t.h);
            continue;
        }
        switch (Mod4(w)) {
        // No move after a deletion, here and in the other walks: the cursor then stands on the
        // following row, and a further move would skip it.
        case WorkEria::WorkCopy: db::DeleteRecord(t.h); break;
        case WorkEria::Hidden:
            db::EditRecord(t.h);
            db::SetField(t.h, kWorkEriaColumn, WorkEria::Committed);
            db::UpdateRecord(t.h);
            db::MoveNext(t.h);
            break;
        default: db::MoveNext(t.h); break;
        }
    }
    group.End();
}

}  // namespace

// Opens the table of a child page for reading and writing and sorts it, so that FindFirst on
// column 0 reaches an owner's first line and the rest follow. On success the caller has to close
// the handle.
bool OpenChildTable(int kind, db::Handle& handle)
{
    handle = 0;
    int table = 0;
    QString keys = ActionLinesSortKeys;
    switch (kind) {
    case ChildTableKind::CategoryLines:
        table = TransactionTableNumber(TableNumber::ActionCategories, TransactionSetSelector::ActiveSet);
        break;
    case ChildTableKind::PersonLines:
        table = TransactionTableNumber(TableNumber::ActionPersons, TransactionSetSelector::ActiveSet);
        break;
    case ChildTableKind::BudgetLines:
        table = TableNumber::CategoriesBudget;
        keys = CategoriesBudgetSortKeys;
        break;
    case ChildTableKind::PersonalFields:
        // The table depends on the screen being shown, and a result of 0 is handled below as a
        // failure to open.
        table = GetPersonalFieldsTableIndex(Shell().CurrentScreenType, TransactionSetSelector::ActiveSet);
        keys = PersonalFieldsSortKeys;
        break;
    default: return false;
    }
    if (table == 0 || !OpenTableByNumber(table, handle, OpenModeReadWrite)) {
        // Reset so that a caller holding the handle in an OwnedTable is left with 0 after a
        // failure.
        handle = 0;
        return false;
    }
    SortOpenTable(handle, keys, QStringLiteral("OpenChildTable"), QString());
    return true;
}

// In DetailMode 2 the lines stand under owner 0 instead of the record's own identifier.
// CommitChildRows moves them to their final owner when it is given both keys.
qint32 ChildOwnerKey(qint32 recordId)
{
    return DetailState().DetailMode == 2 ? 0 : recordId;
}

// Stores the changed cell in the line it is linked to. A work copy is changed in place, a
// committed row is hidden and replaced by a work copy, and when the linked row no longer exists a
// new work copy is added. Afterwards the cells of the line are linked to the row that now holds
// it.
void WriteChangeToDB(int valueSource, int index)
{
    const DetailField* found = DetailFieldAt(index, "WriteChangeToDB");
    if (!found) {
        return;
    }
    // Taken by value: the relinking at the end changes the LinkID of this very field, and the
    // comparison there needs the old one for the remaining cells.
    const DetailField cell = *found;
    const int kind = cell.ChildKind;
    const int column = cell.Column;
    if (!IsLineKind(kind)) {
        return;
    }
    OwnedTable t;
    if (!OpenChildTable(kind, t.h) || column >= db::FieldCount(t.h)) {
        return;
    }
    qint32 source = 0;
    bool inPlace = false;
    if (db::GoToRecordID(t.h, cell.LinkID)) {
        double w = 0;
        if (!db::GetNumberField(t.h, kWorkEriaColumn, w)) {
            ReportWriteChange(QStringLiteral("Err3=") + QString::number(db::LastError(t.h)));
            return;
        }
        switch (Mod4(w)) {
        case WorkEria::WorkCopy: inPlace = true; break;
        case WorkEria::Committed: source = cell.LinkID; break;
        // A hidden row should have no cell on the page, so a link to one is reported and nothing
        // is written.
        default: ReportWriteChange(QStringLiteral("WorkEria=") + QString::number(qint32(w))); return;
        }
    }

    qint32 target = cell.LinkID;
    qint32 failure = 0;
    QString failureText;
    {
        // The hidden original and its copy land together or not at all.
        CommitGroup group;
        if (inPlace) {
            db::EditRecord(t.h);
            SetCellValue(t.h, column, valueSource, cell);
            db::UpdateRecord(t.h);
        } else {
            db::Record copy;
            if (source != 0) {
                // Read before the row is marked hidden, so the copy holds the line as it was.
                db::ReadRecord(t.h, copy);
                db::EditRecord(t.h);
                db::SetField(t.h, kWorkEriaColumn, WorkEria::Hidden);
                if (!db::UpdateRecord(t.h)) {
                    failure = db::LastError(t.h);
                    failureText = QStringLiteral("Err2=");
                    db::CancelUpdate(t.h);
                }
            }
            if (failure == 0) {
                // The copy is made whole in one write: it keeps the UID of the
                // row it replaces.
                db::AddNew(t.h);
                // The record stays empty when the linked row was gone. The new row then has only
                // the owner, the state, the cleared sync columns and the changed cell.
                if (!copy.isEmpty()) {
                    db::WriteRecord(t.h, copy);
                }
                const int sync = SyncColumn(kind);
                db::SetField(t.h, 0, BufferOwner(kind));
                db::SetField(t.h, sync, 0);
                db::SetField(t.h, sync + 1, 0);
                db::SetField(t.h, kWorkEriaColumn, WorkEria::WorkCopy);
                // Written after the copied columns, which would otherwise put the old value back.
                SetCellValue(t.h, column, valueSource, cell);
                if (db::UpdateRecord(t.h)) {
                    // The identifier is known only once the new row is stored.
                    target = db::CurrentRecordID(t.h);
                } else {
                    failure = db::LastError(t.h);
                    failureText = QStringLiteral("Err4=");
                    db::CancelUpdate(t.h);
                }
            }
        }
        // A failed end of the group is reported as an I/O error, unless an earlier step has
        // already recorded its own cause.
        if (!group.End() && failure == 0) {
            failure = db::ErrIO;
            failureText = QStringLiteral("Err4=");
        }
    }
    if (failure != 0) {
        ReportWriteChange(failureText + QString::number(failure));
        return;
    }
    // The whole line follows the new row, also when its old row was gone.
    if (target != cell.LinkID) {
        // If the line's row was 57 and its copy is 91, the cells linked to 57 now point to 91. The
        // next edit of any of them then finds a work copy and changes it in place instead of
        // adding another.
        const DetailPage& page = Page(DetailState().DetailFocus[1]);
        for (int i = page.FirstField; i <= page.LastField; ++i) {
            if (DetailField* f = DetailFieldAt(i, "WriteChangeToDB"); f && f->LinkID == cell.LinkID) {
                f->LinkID = target;
            }
        }
    }
}

// Overwrites the whole target row with the source row, so owner, Order and state come along with
// the values. The source is read into memory first because the handle has a single cursor.
bool CopyRecordColumns(db::Handle handle, qint32 fromRowId, qint32 toRowId)
{
    db::Record row;
    if (!db::GoToRecordID(handle, fromRowId) || !db::ReadRecord(handle, row)) {
        return false;
    }
    if (!db::GoToRecordID(handle, toRowId) || !db::EditRecord(handle) || !db::WriteRecord(handle, row)) {
        return false;
    }
    if (!db::UpdateRecord(handle)) {
        db::CancelUpdate(handle);
        return false;
    }
    return true;
}

// Makes the pending state of one owner's lines final: work copies become committed, hidden rows
// are deleted and committed rows stay as they are. The handle belongs to the caller and stays
// open.
void CommitChildRows(int mode, db::Handle handle, qint32 ownerKey, qint32 owner)
{
    if (!db::FindFirst(handle, 0, ownerKey)) {
        return;
    }
    CommitGroup group;
    while (!db::IsEOF(handle)) {
        bool ok = false;
        const qint32 rowOwner = OwnerAt(handle, ok);
        if (!ok) {
            db::MoveNext(handle);
            continue;
        }
        if (rowOwner != ownerKey) {
            break;
        }
        // When everything is to be deleted, each row is treated as hidden whatever state it is in.
        const int w = mode == kCommitDeleteAll ? WorkEria::Hidden : Mod4(NumberAt(handle, kWorkEriaColumn));
        if (w == WorkEria::WorkCopy) {
            // A new owner makes the row change its place in the sorted table, so its index is
            // kept. When key 0 becomes owner 40 at index 3, the row moves back and index 3 holds
            // the next line; a plain move would continue from the row's new place.
            const qint32 at = db::CurrentRecordIndex(handle);
            db::EditRecord(handle);
            if (ownerKey != owner) {
                db::SetField(handle, 0, owner);
            }
            db::SetField(handle, kWorkEriaColumn, WorkEria::Committed);
            db::UpdateRecord(handle);
            if (ownerKey == owner) {
                db::MoveNext(handle);
            } else if (!db::GoToRecordIndex(handle, at)) {
                break;  // the moved row was the table's last
            }
        } else if (w == WorkEria::Hidden) {
            db::DeleteRecord(handle);
        } else {
            db::MoveNext(handle);
        }
    }
    group.End();
}

// The reverse of CommitChildRows for one owner: work copies go and hidden originals are committed
// again, which restores the values from before the edits.
void RollbackChildRows(int kind, qint32 ownerKey)
{
    OwnedTable t;
    if (!IsLineKind(kind) || !OpenChildTable(kind, t.h) || !db::FindFirst(t.h, 0, ownerKey)) {
        return;
    }
    CommitGroup group;
    while (!db::IsEOF(t.h)) {
        bool ok = false;
        // OwnerAt has to stand on the left, as it sets ok before the right side reads it.
        if (OwnerAt(t.h, ok) != ownerKey || !ok) {
            break;
        }
        switch (Mod4(NumberAt(t.h, kWorkEriaColumn))) {
        case WorkEria::WorkCopy: db::DeleteRecord(t.h); break;
        case WorkEria::Hidden:
            db::EditRecord(t.h);
            db::SetField(t.h, kWorkEriaColumn, WorkEria::Committed);
            db::UpdateRecord(t.h);
            db::MoveNext(t.h);
            break;
        default: db::MoveNext(t.h); break;
        }
    }
    group.End();
}

// Takes out lines left unfilled. A committed one is only hidden, so CommitChildRows deletes it and
// RollbackChildRows can still bring it back.
void MarkEmptyChildRows(int kind, qint32 ownerKey)
{
    OwnedTable t;
    if (!IsLineKind(kind) || !OpenChildTable(kind, t.h) || !db::FindFirst(t.h, 0, ownerKey)) {
        return;
    }
    CommitGroup group;
    while (!db::IsEOF(t.h)) {
        bool ok = false;
        if (OwnerAt(t.h, ok) != ownerKey || !ok) {
            break;
        }
        const int w = Mod4(NumberAt(t.h, kWorkEriaColumn));
        if (w == WorkEria::Hidden || !IsEmptyLine(kind, t.h)) {
            db::MoveNext(t.h);
        } else if (w == WorkEria::WorkCopy) {
            // Hidden, a work copy would turn committed on a later Cancel.
            db::DeleteRecord(t.h);
        } else {
            db::EditRecord(t.h);
            db::SetField(t.h, kWorkEriaColumn, WorkEria::Hidden);
            db::UpdateRecord(t.h);
            db::MoveNext(t.h);
        }
    }
    group.End();
}

// Stops at the first line that is not hidden and has a category. A line with an amount but
// category 0 does not count.
bool HasCategoryLine(qint32 ownerKey)
{
    OwnedTable t;
    if (!OpenChildTable(ChildTableKind::CategoryLines, t.h) || !db::FindFirst(t.h, 0, ownerKey)) {
        return false;
    }
    while (!db::IsEOF(t.h)) {
        db::Record row;
        if (!db::ReadRecord(t.h, row) || row.value(0).toInt() != ownerKey) {
            return false;
        }
        if (Mod4(row.value(kWorkEriaColumn).toInt()) != WorkEria::Hidden && row.value(kItemColumn).toInt() != 0) {
            return true;
        }
        db::MoveNext(t.h);
    }
    return false;
}

// Deletes a work copy outright but only hides a committed row, so that a rollback can return it.
// An action has to keep one category line, so deleting the last one shown is refused with a
// message.
void DeleteChildRow(int kind, qint32 rowId)
{
    qint32 recordId = 0;
    if (!DetailServices().GetCurrentRecordID(recordId)) {
        return;
    }
    const qint32 owner = ChildOwnerKey(recordId);
    double oldTotal = 0;
    {
        OwnedTable t;
        if (!IsLineKind(kind) || !OpenChildTable(kind, t.h)) {
            return;
        }
        if (kind == ChildTableKind::CategoryLines) {
            int shown = 0;
            if (db::FindFirst(t.h, 0, owner)) {
                // Two shown lines are enough to allow the deletion, so counting stops there.
                while (!db::IsEOF(t.h) && shown < 2) {
                    bool ok = false;
                    if (OwnerAt(t.h, ok) != owner || !ok) {
                        break;
                    }
                    if (Mod4(NumberAt(t.h, kWorkEriaColumn)) != WorkEria::Hidden) {
                        ++shown;
                    }
                    db::MoveNext(t.h);
                }
            }
            if (shown < 2) {
                db::CloseDatabase(t.h);
                // Set to 0 because the table has just been closed by hand, ahead of the message,
                // and the OwnedTable must not close it again.
                t.h = 0;
                ShowLineMessage(52);
                return;
            }
        }
        if (!db::GoToRecordID(t.h, rowId)) {
            return;
        }
        if (kind == ChildTableKind::CategoryLines) {
            // Read while the row is still there: an amount of 10 with a quantity of 3 takes 30 off
            // the action's amount below.
            oldTotal = NumberAt(t.h, 4) * NumberAt(t.h, 5);
        }
        if (Mod4(NumberAt(t.h, kWorkEriaColumn)) == WorkEria::WorkCopy) {
            db::DeleteRecord(t.h);
        } else {
            db::EditRecord(t.h);
            db::SetField(t.h, kWorkEriaColumn, WorkEria::Hidden);
            db::UpdateRecord(t.h);
        }
    }
    if (kind == ChildTableKind::CategoryLines) {
        UpdateActionAmount(oldTotal, 0);
    }
    RebuildCurrentChildPage(recordId);
}

// Adds an empty work copy right after the clicked line. The clicked line has to have its category
// or person first; budget lines are exempt. The inner block closes the table before the page is
// rebuilt from it.
void AddChildRow(int kind, qint32 clickedRowId)
{
    qint32 recordId = 0;
    {
        OwnedTable t;
        if (!IsLineKind(kind) || !OpenChildTable(kind, t.h) || !DetailServices().GetCurrentRecordID(recordId) ||
            !db::GoToRecordID(t.h, clickedRowId)) {
            return;
        }
        const qint32 owner = ChildOwnerKey(recordId);
        if (kind != ChildTableKind::BudgetLines && qint32(NumberAt(t.h, kItemColumn)) == 0) {
            db::CloseDatabase(t.h);
            t.h = 0;
            ShowLineMessage(kind == ChildTableKind::CategoryLines ? 53 : 54);
            return;
        }
        const qint16 order = qint16(NumberAt(t.h, 1));
        // The lines after the clicked one move down by one Order; their
        // record identifiers survive the re-sorting each change causes.
        std::vector<qint32> later;
        if (db::FindFirst(t.h, 0, owner)) {
            while (!db::IsEOF(t.h)) {
                bool ok = false;
                if (OwnerAt(t.h, ok) != owner || !ok) {
                    break;
                }
                if (NumberAt(t.h, 1) > order) {
                    later.push_back(db::CurrentRecordID(t.h));
                }
                db::MoveNext(t.h);
            }
        }
        CommitGroup group;
        // From the last line back to the first, so that no two lines share an Order on the way.
        // With Orders 1, 2 and 3 and a click on 1, 3 becomes 4, then 2 becomes 3, and the new line
        // takes 2.
        for (auto it = later.rbegin(); it != later.rend(); ++it) {
            if (db::GoToRecordID(t.h, *it)) {
                db::EditRecord(t.h);
                db::SetField(t.h, 1, qint16(NumberAt(t.h, 1) + 1));
                db::UpdateRecord(t.h);
            }
        }
        db::AddNew(t.h);
        db::SetField(t.h, 0, owner);
        db::SetField(t.h, 1, qint16(order + 1));
        db::SetField(t.h, kWorkEriaColumn, WorkEria::WorkCopy);
        SetNewChildRowDefaults(kind, t.h);
        db::UpdateRecord(t.h);
        group.End();
    }
    // No line stays expanded after an addition, since -1 stands for none.
    DetailState().ExpandedLineID = -1;
    RebuildCurrentChildPage(recordId);
}

void ToggleCategoryRowDetails()
{
    DetailEditorState& s = DetailState();
    const qint32 link = Fld(s.DetailFocus[0]).LinkID;
    // Pressing on the line that is already expanded closes it; on another line the expansion moves
    // there, so at most one line is expanded.
    s.ExpandedLineID = link == s.ExpandedLineID ? -1 : link;
    DetailServices().BuildDetailCells(1, Lookups().ScreenRecordBuffer.Action.ActionID, 0);
    const qint16 current = s.DetailFocus[1];
    // Page 1 is made current while it is erased and painted, and the former page is put back at
    // the end.
    s.DetailFocus[1] = 1;
    EraseChildPage(1);
    PaintDetailFields(0, Page(1).FirstField, Page(1).LastField);
    DrawChildPageScrollBar();
    s.DetailFocus[1] = current;
}

// Fills the value and sync columns of a row being added. Owner, Order and state are left to the
// caller, which also has to call AddNew before and UpdateRecord after.
void SetNewChildRowDefaults(int kind, db::Handle handle)
{
    switch (kind) {
    case ChildTableKind::CategoryLines:
        db::SetField(handle, 3, 0);
        db::SetField(handle, 4, 0.0);
        // With a quantity of 1 the product equals the amount, and the new line takes a single row.
        db::SetField(handle, 5, 1.0f);
        break;
    case ChildTableKind::PersonLines: db::SetField(handle, 4, 0.0); break;
    case ChildTableKind::BudgetLines:
        db::SetField(handle, 3, EmptyDate);
        db::SetField(handle, 4, EmptyDate);
        db::SetField(handle, 5, 0.0);
        break;
    // Personal fields have none of the columns set below, so they leave here.
    default: return;
    }
    const int sync = SyncColumn(kind);
    db::SetField(handle, sync, 0);
    db::SetField(handle, sync + 1, 0);
    db::SetField(handle, UidColumn(kind), 0);
}

bool CopyActionCategoryRows(qint32 firstId, qint32 secondId, qint32 sourceId, bool workCopy)
{
    return CopyActionRows(TableNumber::ActionCategories, firstId, secondId, sourceId, workCopy);
}

bool CopyActionPersonRows(qint32 firstId, qint32 secondId, qint32 sourceId, bool workCopy)
{
    return CopyActionRows(TableNumber::ActionPersons, firstId, secondId, sourceId, workCopy);
}

void RollbackLeftoverWorkCopies()
{
    // The tables are named outright instead of going through the active set, so leftovers are
    // cleared whichever set is in use.
    for (const int table : {TableNumber::ActionCategories, TableNumber::ActionPersons, TableNumber::NActionCategories,
                            TableNumber::NActionPersons, TableNumber::CategoriesBudget}) {
        RollbackWholeTable(table);
    }
}

// Carries a change of one line into the action's amount without adding up the lines again: a total
// of 100 with 30 replaced by 0 becomes 70. The texts of the fields are the source, so field 17
// must hold the current total when this is called.
void UpdateActionAmount(double oldAmount, double newAmount)
{
    DetailEditorState& s = DetailState();
    const double a = SafeCDbl(Fld(17).Text);
    const double b = a + newAmount - oldAmount;
    Fld(17).Text = GeneralNumberText(b);
    Fld(87).Text = Fld(17).Text;
    const qint16 page = s.DetailFocus[1];
    // The amount and payment fields are redrawn with page 0 as the current page, and the caller's
    // page is put back below.
    s.DetailFocus[1] = 0;
    RefreshDetailField(17);
    const int payments = int(SafeCDbl(Fld(7).Text));
    if (Fld(17).Text != QLatin1String("-") && payments != 0) {
        // The amount of one payment follows the new total: 70 over 2 payments gives 35. With a
        // count of 0 the field keeps its text, which also avoids the division.
        Fld(9).Text = FormatAmount(b / payments);
        RefreshDetailField(9);
    }
    s.DetailFocus[1] = page;
    // The sign is redrawn only when it flips, and 0 counts as positive: from 30 to 0 nothing is
    // drawn, from 0 to -5 it is.
    if ((a >= 0) != (b >= 0)) {
        DrawActionSign();
    }
}

void CenterAboutCanvas()
{
    FrmMain* w = MainWindow();
    if (!w || !w->DetailedCanvas->isVisible()) {
        return;
    }
    const OVCanvas& d = *w->DetailedCanvas;
    OVCanvas& a = *w->AboutCanvas;
    // Half the difference in size is added to the window's corner: a window at x 200, 600 wide,
    // puts a panel of 400 at 300. A larger panel sticks out equally on both sides.
    a.move((d.width() - a.width()) / 2 + d.x(), (d.height() - a.height()) / 2 + d.y());
}

void RecenterTipPanel()
{
    if (MessagePanel().PendingMsgAction != QLatin1String("UT")) {
        return;
    }
    FrmMain* w = MainWindow();
    if (!w || !w->DetailedCanvas->isVisible()) {
        return;
    }
    // Beside the window where there is room: over it the tip would stand on
    // the fields the user is about to press.
    constexpr int kGap = 6;
    // The right and bottom of a QRect are its last pixels, one less than position plus size, hence
    // the + 1 in the sums below.
    const QRect d = w->DetailedCanvas->geometry();
    OVCanvas& a = *w->AboutCanvas;
    const QSize size = a.size();
    const QRect area = w->Inner->rect();
    // Centred on the window but kept inside the area. The inner maximum keeps the upper limit from
    // falling below the lower one, which std::clamp does not allow, when the panel is taller than
    // the area.
    const int besideTop = std::clamp(d.center().y() - size.height() / 2, area.top(),
                                     std::max(area.top(), area.bottom() + 1 - size.height()));
    const int aboveLeft = std::clamp(d.center().x() - size.width() / 2, area.left(),
                                     std::max(area.left(), area.right() + 1 - size.width()));
    const QPoint right(d.right() + 1 + kGap, besideTop);
    const QPoint left(d.left() - kGap - size.width(), besideTop);
    const QPoint below(aboveLeft, d.bottom() + 1 + kGap);
    const QPoint above(aboveLeft, d.top() - kGap - size.height());
    const bool rtl = FoundationUi().RightToLeftLayout;
    // The first place that lies wholly inside the area wins. The side tried first follows the
    // reading direction, and below and above come only when neither side has room.
    for (const QPoint& place : {rtl ? left : right, rtl ? right : left, below, above}) {
        if (area.contains(QRect(place, size))) {
            a.move(place);
            return;
        }
    }
    // No room beside the window: the tip waits for a later window rather
    // than stand on the fields (its bit stays clear, so it comes again).
    CloseMessagePanel();
}
