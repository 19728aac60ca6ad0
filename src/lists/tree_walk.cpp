/*
 * Steps through a table of father-linked records in display order, and uses that walk for paging
 * and nearby lookups for depth and for opening or closing a node. The screen type picks the table,
 * its field numbers and the shared record buffer. MoveNextCategory trusts the buffer to match the
 * cursor, so ReadTreeRecord must come before each step. TreePath and TreeLevel in ListsState carry
 * the position from one step to the next, so a walk from the top clears them first. The table is
 * closed again before RefreshList draws.
 */
#include "lists/tree_walk.h"

#include "lists/draw_loop.h"
#include "lists/list_filters.h"
#include "lists/lists_state.h"
#include "lists/paging.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

// The ID is field 0 in both tables; the father and open fields differ, so each has a constant per
// table.
constexpr int kIdField = 0;
constexpr int kCategoryFatherField = 3;
constexpr int kVendorFatherField = 2;
constexpr int kCategoryOpenField = 10;
constexpr int kVendorOpenField = 3;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

// Answers from the buffer, not the table: after a cursor move it still gives the old record until
// ReadTreeRecord runs. TreeFatherID and TreeIsOpen work the same way.
qint32 TreeRecordID()
{
    if (Screen() == ScreenType::Categories) {
        return DataStore().CategoryBuffer.CategoryID;
    }
    return Screen() == ScreenType::Vendors ? Lookups().ScreenRecordBuffer.Vendor.VendorID : 0;
}

qint32 TreeFatherID()
{
    if (Screen() == ScreenType::Categories) {
        return DataStore().CategoryBuffer.CategoryFatherID;
    }
    return Screen() == ScreenType::Vendors ? Lookups().ScreenRecordBuffer.Vendor.VendorFatherID : 0;
}

bool TreeIsOpen()
{
    if (Screen() == ScreenType::Categories) {
        return DataStore().CategoryBuffer.IsOpen;
    }
    return Screen() == ScreenType::Vendors && Lookups().ScreenRecordBuffer.Vendor.IsOpen;
}

// A failure of the walk: reported without ending the program; the walk ends
// with the table past its last record.
void EndWalkWithReport(db::Handle h, const QString& where, const QString& text)
{
    ErrorReport(where, 0, text, ReportRequest());
    ListsState().TreeLevel = 0;
    ListsState().TreePath.clear();
    // Going one past the last record makes IsEOF true, which is what stops the callers' loops.
    db::MoveLast(h);
    db::MoveNext(h);
}

// One step of the count walk: the record read, counted when visible.
bool CountStep(db::Handle h, qint64& visible)
{
    if (!ReadTreeRecord(h)) {
        return false;
    }
    // A deleted or filtered record is left out of the count but still stepped through, so the walk
    // goes on to its children and siblings.
    if ((db::RecordAttributes(h) & db::AttrDeleted) == 0 && RecordPassesFilter(0, true)) {
        ++visible;
    }
    ++ListsState().RecordsVisited;
    MoveNextCategory(false);
    return true;
}

}  // namespace

bool IsTreeScreen()
{
    return Screen() == ScreenType::Categories || Screen() == ScreenType::Vendors;
}

bool OpenTreeTable(int mode)
{
    if (Screen() == ScreenType::Categories) {
        return OpenCategoriesDatabase(mode);
    }
    if (Screen() == ScreenType::Vendors) {
        return OpenUserVendorsDatabase(mode);
    }
    return false;
}

void CloseTreeTable()
{
    if (Screen() == ScreenType::Categories) {
        CloseCategoriesDatabase();
    } else if (Screen() == ScreenType::Vendors) {
        CloseUserVendorsDatabase();
    }
}

// Call it after OpenTreeTable, since the handle is taken from the shared state. A handle of 0
// means the screen has no tree.
void GetTreeTable(db::Handle& handle, int& idField, int& fatherField)
{
    idField = kIdField;
    if (Screen() == ScreenType::Categories) {
        handle = DataStore().CategoriesHandle;
        fatherField = kCategoryFatherField;
    } else if (Screen() == ScreenType::Vendors) {
        handle = DataStore().UserVendorsHandle;
        fatherField = kVendorFatherField;
    } else {
        handle = 0;
        fatherField = 0;
    }
}

int GetTreeOpenColumn()
{
    if (Screen() == ScreenType::Categories) {
        return kCategoryOpenField;
    }
    // The fallback 0 is also the ID field's number, so use the result only once OpenTreeTable has
    // succeeded, which it can't on other screens.
    return Screen() == ScreenType::Vendors ? kVendorOpenField : 0;
}

bool ReadTreeRecord(db::Handle handle)
{
    if (Screen() == ScreenType::Categories) {
        return ReadRecordInto(handle, DataStore().CategoryBuffer);
    }
    if (Screen() == ScreenType::Vendors) {
        return ReadRecordInto(handle, Lookups().ScreenRecordBuffer.Vendor);
    }
    return false;
}

// Tries the first child, then the next sibling, then the sibling of the nearest ancestor that has
// one. With roots 1 and 4, and 2 and 3 under an open 1, the steps go 1, 2, 3, 4. After a descent
// the buffer still holds the father, so the caller must read the record it lands on.
void MoveNextCategory(bool forceDescend)
{
    db::Handle h = 0;
    int idField = 0;
    int fatherField = 0;
    GetTreeTable(h, idField, fatherField);
    if (h == 0) {
        return;
    }
    ListsStateRecord& st = ListsState();
    const qint32 current = db::CurrentRecordID(h);
    const qint32 id = TreeRecordID();
    if (forceDescend || TreeIsOpen()) {
        if (db::FindFirst(h, fatherField, id)) {
            double childId = 0;
            db::GetNumberField(h, idField, childId);
            // A first child that is the node itself or already on the path would send the walk
            // round in circles. Such a node is passed as if it were closed.
            const bool loops = qint32(childId) == id || std::find(st.TreePath.begin(), st.TreePath.end(),
                                                                  qint32(childId)) != st.TreePath.end();
            if (!loops) {
                st.TreePath.push_back(id);
                if (st.TreeLevel < 255) {
                    ++st.TreeLevel;
                }
                return;
            }
        }
    }
    // The search for a child may have moved the cursor, and the sibling step has to start from the
    // node itself.
    if (!db::GoToRecordID(h, current)) {
        EndWalkWithReport(h, QStringLiteral("MoveNextCategory-1"),
                          QStringLiteral("Code ") + QString::number(db::LastError(h)));
        return;
    }
    // Each pass climbs one level; more climbs than records means the fathers
    // loop.
    qint64 climbs = qint64(db::RecordCount(h)) + 1;
    while (true) {
        // Taken before the cursor moves, because the read below overwrites the buffer.
        const qint32 father = TreeFatherID();
        db::MoveNext(h);
        if (!db::IsEOF(h)) {
            if (!ReadTreeRecord(h)) {
                EndWalkWithReport(h, QStringLiteral("MoveNextCategory-3"),
                                  QStringLiteral("code ") + QString::number(db::LastError(h)));
                return;
            }
            // The sort by father keeps siblings next to each other, so one step forward is enough
            // to find the next one or to know there is none.
            if (TreeFatherID() == father) {
                return;
            }
        }
        // The roots are used up, yet the cursor may stand on the first child of some node, so it
        // is pushed past the end explicitly.
        if (father == 0) {
            st.TreeLevel = 0;
            st.TreePath.clear();
            db::MoveLast(h);
            db::MoveNext(h);
            return;
        }
        if (--climbs < 0) {
            EndWalkWithReport(h, QStringLiteral("MoveNextCategory"), QStringLiteral("loop"));
            return;
        }
        if (st.TreeLevel > 0) {
            --st.TreeLevel;
        }
        if (!st.TreePath.empty()) {
            st.TreePath.pop_back();
        }
        // Back on the father, which the walk has already passed: the read below puts it in the
        // buffer and the next pass looks for its sibling.
        if (!db::FindFirst(h, idField, father)) {
            // A lost father: its children are not reached from a root.
            EndWalkWithReport(h, QStringLiteral("MoveNextCategory-2"),
                              QStringLiteral("Code ") + QString::number(db::LastError(h)));
            return;
        }
        if (!ReadTreeRecord(h)) {
            EndWalkWithReport(h, QStringLiteral("MoveNextCategory"), QStringLiteral("4"));
            return;
        }
    }
}

std::vector<qint32> GetTreeAncestors(qint32 recordId)
{
    std::vector<qint32> ancestors;
    if (!OpenTreeTable(OpenModeRead)) {
        return ancestors;
    }
    db::Handle h = 0;
    int idField = 0;
    int fatherField = 0;
    GetTreeTable(h, idField, fatherField);
    if (db::GoToRecordID(h, recordId)) {
        double id = 0;
        double father = 0;
        db::GetNumberField(h, idField, id);
        db::GetNumberField(h, fatherField, father);
        // Starting with the record itself means one that is its own father gets no ancestors.
        std::vector<qint32> seen{qint32(id)};
        const qint64 bound = db::RecordCount(h);
        // The search comes last because it moves the cursor, which must stay on the last record
        // found when an earlier test ends the climb.
        while (father != 0 && qint64(seen.size()) <= bound &&
               std::find(seen.begin(), seen.end(), qint32(father)) == seen.end() &&
               db::FindFirst(h, idField, qint32(father))) {
            ancestors.push_back(qint32(father));
            seen.push_back(qint32(father));
            db::GetNumberField(h, fatherField, father);
        }
        // A chain that ends in a lost father still counts the step to it.
        if (father != 0 && ancestors.size() < std::size_t(bound) &&
            std::find(seen.begin(), seen.end(), qint32(father)) == seen.end()) {
            // Record 7 whose father 9 is not in the table gives {9}, so its level is 1.
            ancestors.push_back(qint32(father));
        }
    }
    CloseTreeTable();
    std::reverse(ancestors.begin(), ancestors.end());
    return ancestors;
}

quint8 GetTreeLevel(qint32 recordId)
{
    // Capped before narrowing, as 256 would wrap to 0 in a quint8 and look like a root.
    return quint8(std::min<std::size_t>(GetTreeAncestors(recordId).size(), 255));
}

void CategorySelectedClick(int row)
{
    // The row is tested first, so a bad one returns without opening a table that would then need
    // closing.
    if (row < 0 || row >= kMaxRecInPage || !OpenTreeTable(OpenModeReadWrite)) {
        return;
    }
    db::Handle h = 0;
    int idField = 0;
    int fatherField = 0;
    GetTreeTable(h, idField, fatherField);
    const QString name = QStringLiteral("CategorySelectedClick");
    // Reads the error code before closing the table; each caller returns straight after it.
    const auto fail = [&](const char* suffix) {
        ErrorReport(name + QLatin1String(suffix), 0, QStringLiteral("Code ") + QString::number(db::LastError(h)),
                    ReportRequest());
        CloseTreeTable();
    };
    if (!db::GoToRecordID(h, ListsState().RowRecordID[std::size_t(row)])) {
        fail("-1");
        return;
    }
    const QVariant open = db::GetField(h, GetTreeOpenColumn());
    // An invalid value would convert to false and be written back as open.
    if (!open.isValid()) {
        fail("-2");
        return;
    }
    if (!db::EditRecord(h) || !db::SetField(h, GetTreeOpenColumn(), !open.toBool()) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        fail("-3");
        return;
    }
    CloseTreeTable();
    RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
}

// The walk only goes forward, so it runs twice: once to count the visible records above the
// anchor, once to stop n short of that count. With 30 above and n of 20, the second pass stops
// after 10 and the page starts at the 11th.
void MoveTreeAnchorBack(int n)
{
    if (!OpenTreeTable(OpenModeRead)) {
        return;
    }
    db::Handle h = 0;
    int idField = 0;
    int fatherField = 0;
    GetTreeTable(h, idField, fatherField);
    ListsStateRecord& st = ListsState();
    const qint32 anchor = st.PageStartID[0];
    const qint64 bound = qint64(db::RecordCount(h)) + 1;
    st.TreeLevel = 0;
    st.TreePath.clear();
    qint64 above = 0;
    db::MoveFirst(h);
    // The anchor is tested before each record is counted: an anchor on the
    // first record has nothing above it.
    for (qint64 steps = 0; steps < bound && !db::IsEOF(h) && db::CurrentRecordID(h) != anchor; ++steps) {
        if (!CountStep(h, above)) {
            break;
        }
    }
    // With n or fewer above, the page would begin at or before the first visible record, so the
    // list is drawn from the top instead.
    if (above > n) {
        const qint64 target = above - n;
        qint64 passed = 0;
        st.TreeLevel = 0;
        st.TreePath.clear();
        db::MoveFirst(h);
        for (qint64 steps = 0; steps < bound && !db::IsEOF(h) && passed < target; ++steps) {
            if (!CountStep(h, passed)) {
                break;
            }
        }
        // The walk stands on the record after the last one passed; hidden
        // records before the next visible one are skipped by the draw.
        st.PageStartID[0] = db::CurrentRecordID(h);
        st.CursorEmpty[0] = false;
        CloseTreeTable();
        EnablePrevPageButtons();
        RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
        return;
    }
    CloseTreeTable();
    DisablePrevPageButtons();
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
}
