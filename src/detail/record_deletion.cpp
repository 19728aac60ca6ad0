/*
 * Runs a list record's deletion in two steps that a message box may separate. DeleteSelectedRecord
 * looks up uses and sub-items read-only, then either posts the question under the pending action
 * "D" or calls DeleteRecord at once. DeleteRecord relies on nothing from that first look: it finds
 * the row again, tests the refusal again and works inside one abandonable command, touching the
 * list and the panes only after that succeeds. The steps share g_deletion, the page's selected
 * cursor and record ID, and the record buffers from which key and GID are taken.
 */
#include "detail/record_deletion.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/owned_table.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/abandonable_command.h"
#include "money/account_tables.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QVariant>

namespace db = AFCoreDatabase;

namespace {

// Outlives a single call because an account's actions are looked up before the question and asked
// about after the deletion.
DeletionState g_deletion;

constexpr qint32 kFirstUserCategory = 1000;
constexpr qint32 kQuestionButtons = 4;
constexpr qint32 kNoticeButtons = 1;

// Action fields that name what an action uses.
constexpr int kActionVendorField = 3;
constexpr int kActionAccountField = 7;
constexpr int kActionCurrencyField = 21;
constexpr int kActionSpecialField = 8;
// The item field of category and person lines, and the parent field of a
// category and of a vendor.
constexpr int kLineItemField = 3;
// The same number as kLineItemField, but counted in the category table rather than in a line
// table.
constexpr int kCategoryFatherField = 3;
constexpr int kVendorFatherField = 2;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

// Closes what it opened however the call ends (a fatal report throws in
// tests).
struct ScreenTables {
    db::Handle h = 0;
    bool ok = false;
    // ok needs both a reported success and a non-zero handle, so callers test ok alone before
    // using h. The destructor closes the tables even when ok is false.
    ScreenTables(quint8 cursor, int mode)
    {
        DetailServices().OpenScreenTables(cursor, mode, ok);
        h = Lookups().ScreenTableHandles[cursor];
        ok = ok && h != 0;
    }
    ~ScreenTables() { DetailServices().CloseScreenTables(); }
    // A copy would close the screen tables a second time, perhaps while the other owner still used
    // them.
    ScreenTables(const ScreenTables&) = delete;
    ScreenTables& operator=(const ScreenTables&) = delete;
};

void Notice(const QString& text)
{
    QString title = GetMsgTitle();
    MyMsgGBox(text, kNoticeButtons, title, 0);
}

// Whether an action of the data set in use names key in field.
bool ActionsUse(int field, qint32 key)
{
    // A set that cannot be opened counts as no use, so the deletion goes on without a warning.
    if (!OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet)) {
        return false;
    }
    const bool found = db::FindFirst(DataStore().ActionsHandle, field, key);
    CloseActionsDatabase();
    return found;
}

// Searches the item field of the child table of that kind. A table that did not open is not
// searched and counts as unused.
bool LinesUse(int kind, qint32 key)
{
    OwnedTable lines;
    return OpenChildTable(kind, lines.h) && db::FindFirst(lines.h, kLineItemField, key);
}

// The warning of a record still in use ("" none); on Accounts also whether
// the account's actions are to be asked about afterwards.
QString UseWarning(qint32 screen, qint32 key)
{
    DeletionState& d = g_deletion;
    switch (screen) {
    case ScreenType::Accounts:
        // Written whether or not an action is found, so both fields describe the account looked up
        // last.
        d.DeletedAccountHasActions = ActionsUse(kActionAccountField, key);
        d.DeletedAccountID = key;
        return d.DeletedAccountHasActions ? GetResourceText(1, 27) : QString();
    case ScreenType::Vendors:
        return ActionsUse(kActionVendorField, key) ? GetResourceText(2, 21) : QString();
    case ScreenType::Categories:
        return LinesUse(ChildTableKind::CategoryLines, key) ? GetResourceText(4, 25) : QString();
    case ScreenType::MyFavorites:
        // Only kind 1 is looked up in the actions' currency field; for another kind the actions
        // database is not even opened.
        return DetailServices().FavoritesKind() == 1 && ActionsUse(kActionCurrencyField, key) ? GetResourceText(5, 22)
                                                                                                : QString();
    case ScreenType::Persons:
        return LinesUse(ChildTableKind::PersonLines, key) ? GetResourceText(8, 21) : QString();
    default:
        return QString();
    }
}

// Must name the same screens as the cases of UseWarning: one left out here would lose its warning,
// and in DeleteSelectedRecord its early sub-item check too.
bool LooksUpUses(qint32 screen)
{
    return screen == ScreenType::Accounts || screen == ScreenType::Vendors || screen == ScreenType::Categories ||
           screen == ScreenType::MyFavorites || screen == ScreenType::Persons;
}

// A category or vendor that is some item's parent would leave its children
// without one: refused with a message (the text, else "").
QString SubItemsRefusal(qint32 screen, db::Handle table, qint32 key)
{
    // One child is enough: with key 12, a single row whose father field holds 12 refuses the
    // deletion. The search moves the table's position, so a caller that needs the selected row
    // afterwards must go to it again.
    if (screen == ScreenType::Categories && db::FindFirst(table, kCategoryFatherField, key)) {
        return GetResourceText(4, 27);
    }
    if (screen == ScreenType::Vendors && db::FindFirst(table, kVendorFatherField, key)) {
        return GetResourceText(2, 22);
    }
    return QString();
}

// The deletion log's key and GID of the record in the screen's buffer.
std::pair<qint32, qint32> KeyAndGid(qint32 screen)
{
    // Holds good only after ReadScreenRecord has filled the buffers for this screen. Categories
    // are taken from the datastore's own buffer, the others from the lookups' buffer.
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    switch (screen) {
    case ScreenType::Accounts: return {b.Account.AccountID, b.Account.GID};
    case ScreenType::Vendors: return {b.Vendor.VendorID, b.Vendor.GID};
    case ScreenType::Actions: return {b.Action.ActionID, b.Action.GID};
    case ScreenType::Categories: return {DataStore().CategoryBuffer.CategoryID, DataStore().CategoryBuffer.GID};
    case ScreenType::MyFavorites: return {b.Currency.CurrencyID, b.Currency.GID};
    case ScreenType::Persons: return {b.Person.PersonID, b.Person.GID};
    default: return {0, 0};
    }
}

// The page anchor moved off the record about to go; false when the list
// has lost it (it is drawn from its start then).
bool KeepAnchorOnNeighbour(db::Handle h, quint8 cursor, qint32 recordId)
{
    DetailSeams& detail = DetailServices();
    // Only the row that starts the page matters; deleting another one leaves the anchor as it is.
    if (detail.PageStartID(cursor) != recordId) {
        return true;
    }
    const qint32 screen = Screen();
    if (screen == ScreenType::Categories) {
        // The tree's first row may be any level: the screen starts again.
        return false;
    }
    qint32 neighbour = 0;
    // The row that follows on screen takes the anchor. In a descending Actions list that is the
    // previous row of the table; when there is none, the other side is not tried and the result is
    // false.
    if (screen == ScreenType::Actions && detail.IsListDescending()) {
        if (db::MovePrevious(h) && !db::IsBOF(h)) {
            neighbour = db::CurrentRecordID(h);
        }
    } else if (db::MoveNext(h) && !db::IsEOF(h)) {
        neighbour = db::CurrentRecordID(h);
    } else if (db::GoToRecordID(h, recordId) && db::MovePrevious(h) && !db::IsBOF(h)) {
        // Reached when the doomed row is the last: MoveNext has left it, so it is found again by
        // ID before stepping back. With rows 39 and 40 and the anchor on 40, the anchor becomes
        // 39.
        neighbour = db::CurrentRecordID(h);
    }
    // The search has moved the handle, and the caller deletes whatever row is current. Without
    // this step the neighbour would be deleted instead.
    db::GoToRecordID(h, recordId);
    if (neighbour == 0) {
        return false;
    }
    detail.SetPageStartID(cursor, neighbour);
    return true;
}

// A user category's name lives in its own record.
void DeleteUserCategoryName(qint32 categoryId)
{
    // ID 999 returns before the table is opened; 1000 is the first to be looked up.
    if (categoryId < kFirstUserCategory || !OpenUserCategoriesDatabase(OpenModeReadWrite)) {
        return;
    }
    const db::Handle h = DataStore().UserCategoriesHandle;
    if (db::FindFirst(h, 0, categoryId)) {
        db::DeleteRecord(h);
    }
    CloseUserCategoriesDatabase();
}

void RedrawAfterDelete(bool anchorValid)
{
    ShellSeams& up = ShellServices();
    const qint32 screen = Screen();
    if (screen == ScreenType::Categories && !anchorValid) {
        ShowScreen();
        return;
    }
    if (screen == ScreenType::Payments) {
        up.ShowAccountPayments();
        up.RedrawTitleLine();
    } else {
        // Without a valid anchor the first argument is 0, which draws the list from its start.
        up.RefreshList(anchorValid ? 1 : 0, 1);
    }
    ShowEmptyScreenHints();
}

void AskAboutAccountActions()
{
    DeletionState& d = g_deletion;
    if (Screen() != ScreenType::Accounts || !d.DeletedAccountHasActions) {
        return;
    }
    // Cleared before the box is shown, so one deletion leads to one question at most.
    d.DeletedAccountHasActions = false;
    MessagePanel().DeletedAccountID = d.DeletedAccountID;
    MessagePanel().PendingMsgAction = QStringLiteral("DA");
    QString title = GetMsgTitle();
    MyMsgGBox(GetResourceText(1, 28), kQuestionButtons, title, 0);
}

}  // namespace

DeletionState& Deletion()
{
    return g_deletion;
}

void ResetDeletionState()
{
    g_deletion = DeletionState{};
}

// Vendors are logged as UserVendors and favourites as Currencies. For a screen that gives 0,
// DeleteRecord writes no log entry.
qint32 DeletionLogTable(qint32 screen)
{
    switch (screen) {
    case ScreenType::Accounts: return TableNumber::Accounts;
    case ScreenType::Vendors: return TableNumber::UserVendors;
    case ScreenType::Actions: return TableNumber::Actions;
    case ScreenType::Categories: return TableNumber::Categories;
    case ScreenType::MyFavorites: return TableNumber::Currencies;
    case ScreenType::Persons: return TableNumber::Persons;
    default: return 0;
    }
}

bool FindID(db::Handle table, int field, QVariant& value)
{
    // A table of 0 is treated like a missing record; in both cases value stays as the caller had
    // it.
    if (table == 0 || !db::GoToRecordID(table, ListPage().SelectedRecordID)) {
        // Gone since the list was drawn: the list is drawn again by the
        // caller once its tables are closed.
        Notice(GetResourceText(61, 430));
        return false;
    }
    value = db::GetField(table, field);
    return true;
}

void DeleteSelectedRecord()
{
    HidePopupLists();
    HidePopupList();
    const qint32 screen = Screen();
    // A finding left from an earlier account must not raise the follow-up question after this
    // deletion.
    g_deletion.DeletedAccountHasActions = false;
    QString warning;
    if (LooksUpUses(screen)) {
        qint32 key = 0;
        QString refusal;
        bool gone = false;
        {
            // The enclosing braces close these tables before the redraw, the refusal message and
            // the tables UseWarning opens.
            ScreenTables t(ListPage().SelectedCursor, OpenModeRead);
            if (t.ok) {
                QVariant value;
                gone = !FindID(t.h, 0, value);
                key = value.toInt();
                if (!gone) {
                    refusal = SubItemsRefusal(screen, t.h, key);
                }
            }
        }
        if (gone) {
            ShellServices().RefreshList(1, 1);
            return;
        }
        if (!refusal.isEmpty()) {
            Notice(refusal);
            return;
        }
        // The key is still 0 when the tables did not open. The use lookup is skipped then, but the
        // question still follows, and DeleteRecord tests the tables itself.
        if (key != 0) {
            warning = UseWarning(screen, key);
        }
    }
    if (Settings().ConfirmDelete) {
        // The box carries warning and question as one text, joined by a blank.
        MessagePanel().PendingMsgAction = QStringLiteral("D");
        const QString question = GetResourceText(210, 4);
        QString title = GetResourceText(61, 24);
        MyMsgGBox(warning.isEmpty() ? question : warning + QStringLiteral(" ") + question, kQuestionButtons, title,
                  0);
        return;
    }
    // With the question turned off the warning is not shown, yet UseWarning has already noted an
    // account's actions for the question after the deletion.
    MessagePanel().SavedBottomBarActive = ListPage().BottomBarActive;
    DeleteRecord();
}

void CancelDeleteRecord()
{
    ShellServices().SetToolbarButtonState(5, 0);
}

bool DeleteRecord()
{
    const ListPageState& lp = ListPage();
    const quint8 cursor = lp.SelectedCursor;
    const qint32 recordId = lp.SelectedRecordID;
    if (cursor > 1) {
        return false;
    }
    const qint32 screen = Screen();
    const qint32 logTable = DeletionLogTable(screen);
    {
        ScreenTables t(cursor, OpenModeRead);
        if (!t.ok || !db::GoToRecordID(t.h, recordId)) {
            return false;
        }
        ReadScreenRecord(cursor);
        // Asked here too: a sub-item may have come since the question, and
        // other callers delete without one.
        if (const QString refusal = SubItemsRefusal(screen, t.h, KeyAndGid(screen).first); !refusal.isEmpty()) {
            Notice(refusal);
            return false;
        }
    }
    // Copied by value, so the log entry and the category name keep this key and GID although the
    // buffer is read again below.
    const auto [key, gid] = KeyAndGid(screen);
    bool anchorValid = true;
    bool deleted = false;
    const bool whole = RunAbandonableCommand([&] {
        // The record, its lines, sums, payments and log entry reach the
        // files together or not at all.
        PaymentsCommitGroup group(QStringLiteral("DeleteRecord"));
        RunSaveStage(SaveStage::BeforeDelete);
        {
            // The first handle is closed by now, so the row must be found again. This scope ends
            // before the log entry and the later save stages run.
            ScreenTables t(cursor, OpenModeReadWrite);
            if (!t.ok || !db::GoToRecordID(t.h, recordId)) {
                // Leaves deleted false, so the method reports failure even when the command itself
                // completes.
                return;
            }
            ReadScreenRecord(cursor);
            anchorValid = KeepAnchorOnNeighbour(t.h, cursor, recordId);
            deleted = db::DeleteRecord(t.h);
        }
        if (!deleted) {
            return;
        }
        // Logged only once the record is gone, so peers never delete one
        // that is still here.
        if (logTable != 0) {
            AddDelRec(logTable, gid, key);
        }
        if (screen == ScreenType::Categories) {
            DeleteUserCategoryName(key);
        }
        DetailState().DetailMode = 1;
        RunSaveStage(SaveStage::AfterDelete);
        AfterRecordChange(RecordChangeKind::Deleted);
    });
    if (!whole || !deleted) {
        return false;
    }
    // Screen work waits for the finished command: an abandoned deletion must not lower the count
    // or move the list. The question about an account's actions comes after the redraw.
    DetailServices().DecreaseSelectedCount();
    RedrawAfterDelete(anchorValid);
    AskAboutAccountActions();
    RefreshPanesAfterChange(RecordChangeKind::Deleted, cursor, 0);
    return true;
}

qint32 GetSelectedSpecialID()
{
    const ListPageState& lp = ListPage();
    if (lp.SelectedCursor > 1) {
        return 0;
    }
    ScreenTables t(lp.SelectedCursor, OpenModeRead);
    if (!t.ok || !db::GoToRecordID(t.h, lp.SelectedRecordID)) {
        return 0;
    }
    // Reads field 8 of whatever table the cursor has open without checking the screen, so the
    // result has meaning only where that table holds actions.
    return db::GetField(t.h, kActionSpecialField).toInt();
}

bool ReloadSelectedRecord()
{
    const ListPageState& lp = ListPage();
    if (lp.SelectedCursor > 1) {
        return false;
    }
    ScreenTables t(lp.SelectedCursor, OpenModeRead);
    // The order matters: the record is read from the current row, so the buffer is filled only
    // after the move succeeded.
    return t.ok && db::GoToRecordID(t.h, lp.SelectedRecordID) && ReadScreenRecord(lp.SelectedCursor);
}
