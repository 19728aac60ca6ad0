/*
 * Carries an edited or new record from the detail window into the tables and then redraws the list
 * and panes around it. AFButtonDetailedOK_Click validates, checks that the record can be written,
 * and runs the write phase as one abandonable command; a failed run puts window and buffer back
 * through SaveAbandoned. Around each write RunSaveStage settles lines, sums, payments and budget
 * rows, and AfterRecordChange the tables and pickers tied to the record. The stages share the
 * screen's record buffer, which holds the stored record until the fields are copied into it, so
 * their order matters.
 */
#include "detail/detail_save.h"

#include "detail/action_line_sums.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_mapping.h"
#include "detail/detail_personal_fields.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_validation.h"
#include "detail/owned_table.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "lookups/list_fillers.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/abandonable_command.h"
#include "money/account_tables.h"
#include "money/linked_amounts.h"
#include "money/money_seams.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "shell/canvas_accessors.h"
#include "shell/damage_report.h"
#include "shell/frm_main.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>

#include <optional>

namespace db = AFCoreDatabase;

namespace {

// Category 999 gets no row in the UserCategories table and never counts as renamed; from 1000 on
// both apply.
constexpr qint32 kFirstUserCategory = 1000;

// The stored action as stage 4 saw it, for the payments of stage 5.
std::optional<ActionRecord> g_storedAction;

// While this is true RunSaveStage leaves payments alone: it neither resaves, rebuilds nor frees
// them.
bool SecondSet()
{
    return Settings().SecondSetActive[0];
}

// Read afresh on each call, so the answer changes once RestoreReturnScreen has run;
// SaveRun::screenAtSave keeps the screen the save began on.
qint32 Screen()
{
    return Shell().CurrentScreenType;
}

ActionRecord& ActionBuffer()
{
    return Lookups().ScreenRecordBuffer.Action;
}

// A sort by name after the save renumbers the saved category's siblings,
// not whichever branch the last sort was told of.
void SortSiblingsOf(qint32 parent)
{
    DetailState().SortParentCategory = parent;
    DataStore().OrderRoot = parent;
    DataStore().OrderRecursive = false;
}

}  // namespace

void FreeActionPayments(const ActionRecord& action)
{
    // MarkAllTmpPaymentsAction is given only the action, so the table reaches it through the
    // module's handle. The handle is put back before t goes out of scope, or the module would go
    // on pointing at a table held here. An account table that does not open leaves nothing to
    // free.
    OwnedTable t;
    t.h = OpenPaymentsDatabase(action.AccountID, OpenModeReadWrite);
    if (t.h == 0) {
        return;
    }
    SortPaymentsDatabase(t.h);
    const db::Handle kept = Money().PaymentsTableHandle;
    Money().PaymentsTableHandle = t.h;
    MarkAllTmpPaymentsAction(action);
    Money().PaymentsTableHandle = kept;
}

void ResavePayments(const ActionRecord& before, const ActionRecord& after)
{
    OwnedTable t;
    // The table opened is that of the account before the edit, as the old schedule stands there.
    // If it does not open there is nothing to take back, and the new schedule is simply built.
    t.h = OpenPaymentsDatabase(before.AccountID, OpenModeReadWrite);
    if (t.h == 0) {
        RebuildActionPayments(after, false);
        return;
    }
    SortPaymentsDatabase(t.h);
    const db::Handle kept = Money().PaymentsTableHandle;
    Money().PaymentsTableHandle = t.h;
    ResaveActionPayments(before, after, false);
    Money().PaymentsTableHandle = kept;
}

namespace {

void SetBufferSyncZero()
{
    // Runs on the edit path only, between EditRecord and the write, so the record is stored with
    // Sync 0. Screens not listed keep their buffer as it is.
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    switch (Screen()) {
    case ScreenType::Accounts: b.Account.Sync = 0; break;
    case ScreenType::Vendors: b.Vendor.Sync = 0; break;
    case ScreenType::Actions: b.Action.Sync = 0; break;
    case ScreenType::Categories: DataStore().CategoryBuffer.Sync = 0; break;
    case ScreenType::MyFavorites: b.Currency.Sync = 0; break;
    case ScreenType::Persons: b.Person.Sync = 0; break;
    default: break;
    }
}

qint32 CategoryID()
{
    return DataStore().CategoryBuffer.CategoryID;
}

void HideDetailTextBoxes()
{
    if (FrmMain* w = MainWindow(); w && w->AFTextboxDetailed) {
        w->AFTextboxDetailed->hide();
    }
}

// The save stopped part-way and nothing of it was written (the user has
// had the store's message): the window comes back with what was typed, for
// another OK or Cancel.
void SaveAbandoned(const DetailEditorState& windowBefore, const ScreenRecordBuffers& recordBefore)
{
    // The copy taken at stage 4 belongs to the save that failed and must not reach a later one.
    g_storedAction.reset();
    DetailState() = windowBefore;
    Lookups().ScreenRecordBuffer = recordBefore;
    // A new action's lines are work copies of owner 0, also when it was
    // copied from another action: a Cancel takes those back.
    if (windowBefore.DetailMode == 2 && Screen() == ScreenType::Actions) {
        // Has to come after the buffer is restored above, which would otherwise bring the copied
        // action's ID back.
        ActionBuffer().ActionID = 0;
    }
    // Taken by reference, so that a handle can be altered in the shared array itself and not in a
    // copy.
    for (db::Handle& handle : Lookups().ScreenTableHandles) {
        ForgetClosedHandle(handle);
    }
    // The write phase switched this off before it hid the window; typing must be noticed again.
    ShellServices().SetTextChangeArmed(true);
    if (MainWindow()) {
        DrawDetailButtons();
        RefreshDetailedCanvas();
    }
}

// Whether the screen's tables open and, when editing, the record is still
// there: checked before any stage writes.
bool RecordCanBeWritten(quint8 cursor, bool editing)
{
    bool ok = false;
    DetailServices().OpenScreenTables(cursor, OpenModeRead, ok);
    const db::Handle h = Lookups().ScreenTableHandles[cursor];
    // An addition needs only an open table; an edit also needs its record found by ID. The tables
    // are closed again either way, as the write opens them anew for writing.
    if (ok && h != 0 && editing) {
        ok = db::GoToRecordID(h, DetailState().DetailRecordID);
    }
    DetailServices().CloseScreenTables();
    return ok && h != 0;
}

qint32 IndexOfRecord(db::Handle h, qint32 recordId)
{
    // Gives -1 for ID 0 and for a record that is not found, so two misses compare as equal and the
    // redraw takes them for no shift. The search moves the table's current record: callers must go
    // to their own record afterwards.
    return recordId != 0 && db::GoToRecordID(h, recordId) ? db::CurrentRecordIndex(h) : -1;
}

void RestoreReturnScreen()
{
    DetailEditorState& s = DetailState();
    // A ReturnScreen of 0 means there is nowhere to go back to, and the screen stays.
    if (ListPage().ReturnScreen != 0) {
        Shell().CurrentScreenType = ListPage().ReturnScreen;
        Shell().CurrentScreenSubType = s.DetailReturnSubMode;
    }
}

// What the write phase of one OK leaves for its redraw.
struct SaveRun {
    // Index into ScreenTableHandles and the page anchors. On the Payments screen it also tells the
    // two kinds of record apart: 0 is a payment, 1 a balance.
    quint8 cursor = 0;
    qint32 screenAtSave = 0;
    // ID of the record that began the list page before the save.
    qint32 anchor = 0;
    // The anchor's index before and after the write. A transfer measures twice and the second pass
    // overwrites the first: if the legs shift the anchor from 5 to 6 and then to 7, 6 and 7
    // remain.
    qint32 oldIndex = -1;
    qint32 newIndex = -1;
    bool rowsPainted = false;
};

// Edit path, every screen with a list of its own: the record written where
// it stands, the page anchor's index before and after.
void WriteEditedRecord(SaveRun& run)
{
    DetailEditorState& s = DetailState();
    DetailSeams& detail = DetailServices();
    bool ok = false;
    detail.OpenScreenTables(run.cursor, OpenModeReadWrite, ok);
    const db::Handle h = Lookups().ScreenTableHandles[run.cursor];
    if (ok && h != 0) {
        run.oldIndex = IndexOfRecord(h, run.anchor);
        // The index lookup has just moved the table to the anchor, so the edited record must be
        // found again before EditRecord.
        if (db::GoToRecordID(h, s.DetailRecordID) && db::EditRecord(h)) {
            SetBufferSyncZero();
            if (!WriteScreenRecord(run.cursor) || !db::UpdateRecord(h)) {
                db::CancelUpdate(h);
            }
        }
        // Measured after the update, when a changed sort key has had its effect: a record that
        // moves from below the anchor to above it takes the anchor from index 4 to 5.
        run.newIndex = IndexOfRecord(h, run.anchor);
    }
    detail.CloseScreenTables();
    // Runs with the screen's tables closed again; the stage opens the tables it needs itself.
    RunSaveStage(SaveStage::AfterEditWrite);
    AfterRecordChange(RecordChangeKind::Edited);
}

// One pass of the new path: the record written and given its ID.
void WriteNewRecord(SaveRun& run)
{
    DetailSeams& detail = DetailServices();
    const qint32 screen = Screen();
    // A transfer has no category line typed by the user, so each pass adds its own before the
    // stages handle the lines. With legs of -200 and 200 the passes add lines of -200 and 200,
    // since MakeSecondLeg turns the buffer's amount in between.
    if (screen == ScreenType::Actions && DetailState().ActionEntryKind == 2) {
        AddActionCategoryLine(kTransferCategory, ActionBuffer().Amount, 1.0f);
    }
    RunSaveStage(SaveStage::BeforeNewWrite);
    bool ok = false;
    detail.OpenScreenTables(run.cursor, OpenModeReadWrite, ok);
    const db::Handle h = Lookups().ScreenTableHandles[run.cursor];
    if (ok && h != 0) {
        // Without painted rows there is no page to keep in place, and both indices stay -1.
        if (run.rowsPainted) {
            run.oldIndex = IndexOfRecord(h, run.anchor);
        }
        // The chain stops at the first step that fails, and the cancel below then drops the
        // half-made record.
        bool written = db::AddNew(h) && WriteScreenRecord(run.cursor) && db::UpdateRecord(h);
        if (!written) {
            db::CancelUpdate(h);
        }
        if (written && screen != ScreenType::FinanceValues && screen != ScreenType::Payments) {
            // The ID is taken next to the stored record; both writes reach
            // the file in the save's one group, never the record with ID 0.
            SetScreenRecordID();
            // No search comes before this EditRecord: it counts on the table still standing at the
            // record just added.
            if (!db::EditRecord(h) || !WriteScreenRecord(run.cursor) || !db::UpdateRecord(h)) {
                db::CancelUpdate(h);
            }
        }
        if (run.rowsPainted) {
            run.newIndex = IndexOfRecord(h, run.anchor);
        }
    }
    detail.CloseScreenTables();
    // By now the buffer holds the new ID, which the stage needs to move the lines from owner 0 to
    // the action.
    RunSaveStage(SaveStage::AfterNewWrite);
    AfterRecordChange(RecordChangeKind::Added);
}

// The buffer becomes the transfer's second leg, on the target account.
void MakeSecondLeg()
{
    ActionRecord& a = ActionBuffer();
    a.AccountID = Fld(12).Code;
    a.PayTypeID = quint8(Fld(14).Code);
    a.AccountTypeID = DetailState().TransferTargetType;
    // Amount and first payment change sign together: a first leg of -200 with a first payment of
    // -50 becomes 200 and 50. Account, pay type and account type above come from the target's side
    // of the window.
    a.Amount = -a.Amount;
    a.FirstPayment = -a.FirstPayment;
    // The formula's amount has to follow the turned sign, so this comes after Amount is negated.
    // An empty formula stays empty.
    if (!a.AmountFunction.isEmpty()) {
        a.AmountFunction = ReplaceFunctionAmount(a.AmountFunction, a.Amount);
    }
}

void RedrawAfterEdit(const SaveRun& run)
{
    DetailSeams& detail = DetailServices();
    ShellSeams& up = ShellServices();
    if (Screen() == ScreenType::Payments) {
        // Screen() is already the screen returned to, so an action edited from the Payments screen
        // is also redrawn here.
        detail.ForgetKnownBalance(false);
        up.ShowAccountPayments();
    } else if (run.anchor != 0 && DetailState().DetailRecordID == run.anchor) {
        // The record at the top of the page moved: the page stays where it
        // was by position.
        bool ok = false;
        detail.OpenScreenTables(run.cursor, OpenModeRead, ok);
        const db::Handle h = Lookups().ScreenTableHandles[run.cursor];
        // If the anchor stood at index 10 and its edit moved it to 25, the record now at index 10
        // begins the page. Without this the page would follow the edited record to its new place.
        if (ok && h != 0 && run.oldIndex >= 0 && db::GoToRecordIndex(h, run.oldIndex)) {
            detail.SetPageStartID(run.cursor, db::CurrentRecordID(h));
        }
        detail.CloseScreenTables();
        up.RefreshList(1, 1);
    } else if (run.oldIndex == run.newIndex) {
        up.RefreshList(1, 1);
    } else {
        // The indices differ when the edited record crossed the anchor, say 10 before and 11
        // after; the anchor is then moved instead of the list being drawn from the same record.
        detail.MovePageAnchorBack(1);
    }
    ShowNextStepHint();
    RefreshPanesAfterChange(RecordChangeKind::Edited, run.cursor, run.screenAtSave);
}

void RedrawAfterAdd(const SaveRun& run)
{
    DetailSeams& detail = DetailServices();
    ShellSeams& up = ShellServices();
    // Comes before RestoreReturnScreen, so that the screen shown next already has its account.
    // After a transfer the buffer holds the second leg, which makes this the target account.
    if (run.screenAtSave == ScreenType::Actions && ListPage().PaymentsAccount == 0 && ListPage().ReturnScreen == 9) {
        // A new action from the Payments screen without a chosen account:
        // the screen shows the action's account.
        ListPage().PaymentsAccount = ActionBuffer().AccountID;
        ListPage().PaymentsCurrency = FindAccountCurrency(ActionBuffer().AccountID);
    }
    RestoreReturnScreen();
    if (Screen() == ScreenType::Payments) {
        detail.ForgetKnownBalance(false);
        up.ShowAccountPayments();
        up.RedrawTitleLine();
    } else if (run.rowsPainted) {
        // The anchor's index shows where the new record landed: unchanged at 7 it lies after the
        // anchor in table order, changed to 8 it lies before it. A newest-first page is drawn
        // backwards from its anchor, so it must move the anchor on in the first case and can keep
        // it in the second; an ascending list does the reverse.
        const bool newestFirst = detail.IsListDescending();
        if (run.oldIndex == run.newIndex) {
            if (newestFirst) {
                detail.AdvancePageAnchorAfterAdd();
            } else {
                up.RefreshList(1, 1);
            }
        } else if (newestFirst) {
            detail.DrawListBackward(1, 1);
        } else {
            detail.MovePageAnchorBack(1);
        }
    } else {
        up.RefreshList(0, 1);
    }
    ShowNextStepHint();
    RefreshPanesAfterChange(RecordChangeKind::Added, run.cursor, run.screenAtSave);
}

// The edited payment written straight into the payments table (an action's
// payment opened from the Actions screen).
void WritePaymentRecord(bool adding)
{
    // This path writes the payment and nothing more: no save stage and no AfterRecordChange runs
    // for it.
    bool ok = false;
    DetailServices().OpenScreenTables(0, OpenModeReadWrite, ok);
    const db::Handle h = Lookups().ScreenTableHandles[0];
    if (ok && h != 0) {
        const bool ready = adding ? db::AddNew(h)
                                  : db::GoToRecordID(h, DetailState().DetailRecordID) && db::EditRecord(h);
        // When the record could not be added or found there is no open edit to cancel.
        if (ready && (!WriteScreenRecord(0) || !db::UpdateRecord(h))) {
            db::CancelUpdate(h);
        }
    }
    DetailServices().CloseScreenTables();
}

void ShowReturnScreen()
{
    // The screen type must be back before ShowScreen, which is given no screen of its own to show.
    RestoreReturnScreen();
    ShowScreen();
}

// The screens whose edit or addition goes through their own list's table.
bool WritesThroughList(qint32 screen, quint8 cursor, bool editing)
{
    switch (screen) {
    // An edited balance is written by SaveBalanceRecord, which opens the account's table itself;
    // only a new one goes through the list.
    case ScreenType::Balances: return !editing;
    // A payment screen's balance (cursor 1) and a payment opened from the return screen 3 have
    // writers of their own.
    case ScreenType::Payments: return cursor == 0 && ListPage().ReturnScreen != 3;
    case ShellScreen::Options:
    case ShellScreen::WizardPage: return false;
    default: return true;
    }
}

}  // namespace

void SaveRefused()
{
    ErrorReport(QStringLiteral("AFButtonDetailedOK_Click"), 20, QStringLiteral("The record could not be saved."),
                QString());
}

void AFButtonDetailedOK_Click()
{
    DetailEditorState& s = DetailState();
    HidePopupLists();
    AddToNavigationLog(QStringLiteral("K"), Screen());
    // Nothing has been changed up to here, so a refusal leaves the window open as it was.
    if (!ValidateDetailRecord()) {
        return;
    }
    const bool editing = s.DetailMode == 1;
    SaveRun run;
    run.cursor = s.DetailCursor;
    run.screenAtSave = Screen();
    // The anchor has to be read before any write, or the shift it is meant to show would already
    // be in it.
    run.anchor = DetailServices().PageStartID(run.cursor);
    run.rowsPainted = ListPage().RowsPainted > 0;
    const bool throughList = WritesThroughList(run.screenAtSave, run.cursor, editing);
    if (throughList && !RecordCanBeWritten(run.cursor, editing)) {
        SaveRefused();
        return;
    }
    // Payments are written by these saves: never over a damaged or lost
    // account table (the window stays open with its values).
    const bool writesPayments = run.screenAtSave == ScreenType::Actions || run.screenAtSave == ScreenType::Payments ||
                                run.screenAtSave == ScreenType::Balances;
    // MakeAccountTablesUsable is tried only when the tables are not usable, and the save goes on
    // if it succeeds.
    if (writesPayments && !AccountTablesUsable() &&
        !MakeAccountTablesUsable()) {
        return;
    }
    if (IsDetailedCanvasVisible()) {
        DrawPressedButtonFace(DetailCanvas(), s.OkButtonLeft, s.DetailButtonsTop,
                              s.OkButtonLeft + Fonts().DetailButtonWidth,
                              s.DetailButtonsTop + LayoutMetrics().DetailLineHeight);
        RefreshDetailedCanvas();
        HideDetailTextBoxes();
    }
    // Kept because DetailFieldsToRecord puts the new date into the same buffer, and
    // SaveBalanceRecord needs the day the balance is leaving.
    const double oldBalanceDate = Lookups().ScreenRecordBuffer.Balance.Date;
    // Both are copies, not references: the command changes the originals, and SaveAbandoned needs
    // them as they were at this point.
    const DetailEditorState windowBefore = s;
    const ScreenRecordBuffers recordBefore = Lookups().ScreenRecordBuffer;
    const bool saved = RunAbandonableCommand([&] {
        // The whole save, both legs of a transfer included, reaches the
        // files together or not at all.
        PaymentsCommitGroup group(QStringLiteral("AFButtonDetailedOK_Click"));
        if (editing) {
            // Has to run before DetailFieldsToRecord: the buffer still holds the stored record,
            // against which the stage compares the fields and from which it takes the old sums
            // out.
            RunSaveStage(SaveStage::BeforeEditWrite);
            if (run.screenAtSave == ScreenType::Categories) {
                const CategoryRecord& stored = DataStore().CategoryBuffer;
                s.CategoryParentChanged = stored.CategoryFatherID != Fld(200).Code;
                // The stored name read with UserCategories opened for it: with
                // the table closed every name would count as changed.
                s.CategoryNameChanged =
                    stored.CategoryID >= kFirstUserCategory && Fld(198).Text != GetCategoryName(stored.CategoryID);
            }
        }
        // From here on the buffer holds the typed values; anything that needs the stored record
        // must have been read above.
        DetailFieldsToRecord();
        if (!editing) {
            ClearNewRecordKeys();
        }
        // Off before the window is hidden, so that text changes caused by closing it are not taken
        // for typing.
        ShellServices().SetTextChangeArmed(false);
        HideDetailWindow();

        const qint32 screen = run.screenAtSave;
        if (screen == ScreenType::Payments && run.cursor == 1) {
            // A date of 0 marks a new balance: SaveBalanceRecord then removes no earlier one.
            SaveBalanceRecord(editing ? oldBalanceDate : 0);
        } else if (screen == ScreenType::Payments && ListPage().ReturnScreen == 3) {
            WritePaymentRecord(!editing);
        } else if (screen == ShellScreen::Options) {
            DetailServices().ApplyEditedOption();
        } else if (screen == ShellScreen::WizardPage) {
        } else if (editing && screen == ScreenType::Balances) {
            SaveBalanceRecord(oldBalanceDate);
        } else if (editing) {
            WriteEditedRecord(run);
        } else {
            WriteNewRecord(run);
            // The first leg is complete, its lines and payments included, before the buffer is
            // turned into the second one.
            if (screen == ScreenType::Actions && s.ActionEntryKind == 2) {
                MakeSecondLeg();
                WriteNewRecord(run);
            }
        }
    });
    if (!saved) {
        SaveAbandoned(windowBefore, recordBefore);
        return;
    }

    const qint32 screen = run.screenAtSave;
    ShellSeams& up = ShellServices();
    if (screen == ScreenType::Payments && run.cursor == 0 && ListPage().ReturnScreen == 3) {
        // The panes come first, while Screen() is still Payments; ShowReturnScreen changes it.
        RefreshPanesAfterChange(editing ? RecordChangeKind::Edited : RecordChangeKind::Added, 0, 9);
        ShowReturnScreen();
    } else if (screen == ShellScreen::Options || screen == ShellScreen::WizardPage) {
    } else if (editing && screen == ScreenType::Balances) {
        up.RefreshList(1, 1);
        RefreshMainCanvas();
    } else if (editing && screen == ScreenType::Payments && run.cursor == 1) {
        up.ShowAccountPayments();
        RefreshMainCanvas();
    } else if (editing) {
        // Must precede RedrawAfterEdit, which chooses what to draw by the current screen.
        // RedrawAfterAdd restores the screen itself.
        RestoreReturnScreen();
        RedrawAfterEdit(run);
    } else {
        RedrawAfterAdd(run);
    }
}

void RunSaveStage(quint8 stage)
{
    DetailEditorState& s = DetailState();
    const qint32 screen = Screen();
    if (screen == ScreenType::Actions) {
        // A reference to the shared buffer: at stage 4 it is the stored action, at stage 5 the
        // edited one.
        ActionRecord& a = ActionBuffer();
        switch (stage) {
        case SaveStage::BeforeEditWrite:
            // Empty lines of every kind leave the save before it counts.
            MarkEmptyChildRows(ChildTableKind::CategoryLines, a.ActionID);
            MarkEmptyChildRows(ChildTableKind::PersonLines, a.ActionID);
            CheckStatisticsChanged();
            // Sums are moved in two halves. An action shifted from March to April is taken out of
            // March here, while its old date is in the buffer, and put into April at stage 5.
            if (s.StatisticsChanged) {
                UpdateActionChildRows(ChildChangeMode::TimingTakeOut, a, a.ActionID);
            }
            // Copied by value, because the fields overwrite the buffer before stage 5 needs the
            // old schedule.
            g_storedAction = a;
            break;
        case SaveStage::AfterEditWrite:
            // Must match what stage 4 did: only lines that were taken out may be put back, or the
            // sums would count them twice or lose them.
            UpdateActionChildRows(s.StatisticsChanged ? ChildChangeMode::TimingPutBack
                                                      : ChildChangeMode::EditedSameTiming,
                                  a, a.ActionID);
            if (!SecondSet()) {
                // The stored schedule taken back and the new one written in
                // one step (as freeing at stage 4 and rebuilding here would).
                if (g_storedAction) {
                    ResavePayments(*g_storedAction, a);
                } else {
                    RebuildActionPayments(a, false);
                }
            }
            g_storedAction.reset();
            break;
        case SaveStage::BeforeNewWrite:
            // A new action has no ID yet, so its lines are found under owner 0.
            MarkEmptyChildRows(ChildTableKind::CategoryLines, 0);
            MarkEmptyChildRows(ChildTableKind::PersonLines, 0);
            break;
        case SaveStage::AfterNewWrite:
            // The action carries its new ID while its lines still stand under 0, hence the two
            // different keys.
            UpdateActionChildRows(ChildChangeMode::Added, a, 0);
            if (!SecondSet()) {
                RebuildActionPayments(a, false, true);
            }
            break;
        case SaveStage::AfterDelete:
            // A deleted action's lines have long been stored under its own ID, unlike those of a
            // new one.
            UpdateActionChildRows(ChildChangeMode::Deleted, a, a.ActionID);
            if (!SecondSet()) {
                FreeActionPayments(a);
            }
            break;
        default: break;
        }
    } else if (screen == ScreenType::Categories) {
        if (stage == SaveStage::AfterEditWrite || stage == SaveStage::AfterNewWrite) {
            CommitBudgetRows(255);
        } else if (stage == SaveStage::AfterDelete) {
            CommitBudgetRows(kCommitDeleteAll);
        }
    }
}

void CheckStatisticsChanged()
{
    // Valid only while the buffer holds the stored action; after DetailFieldsToRecord the fields
    // would be compared with themselves.
    const ActionRecord& stored = ActionBuffer();
    const double date = SafeCDate(Fld(1).Text);
    const double end = SafeCDate(Fld(65).Text);
    // The day and the end date matter only when this is true. A move from 3 May to 20 May then
    // counts as a change; for the excluded kind it does not, while 3 May to 3 June counts for
    // both.
    const bool notSpread = stored.SpecialID != InstalmentsFromFirstPaymentDate;
    DetailState().StatisticsChanged =
        Fld(18).Code != stored.CurrencyID ||
        YearOf(date) != YearOf(stored.ActionTime) || MonthOf(date) != MonthOf(stored.ActionTime) ||
        Fld(74).Code != YearOf(stored.StatStartDate) || Fld(73).Code != MonthOf(stored.StatStartDate) ||
        Fld(79).Text != QString::number(stored.StatMonthCount) ||
        (notSpread && DayOf(date) != DayOf(stored.ActionTime)) || Fld(61).Code != stored.SpecialID ||
        (notSpread && end != stored.ActionEndTime);
}

void UpdateActionChildRows(int mode, const ActionRecord& action, qint32 owner)
{
    // Lines and sums are settled together or not at all: if Categories, the lines or the sums do
    // not open, the category lines stay untouched.
    if (OpenCategoriesDatabase(OpenModeRead)) {
        OwnedTable lines;
        if (OpenChildTable(ChildTableKind::CategoryLines, lines.h)) {
            if (OpenMSumDatabase(1)) {
                SortMsumDatabase();
                ChangeActionChild(action, owner, ChildTableKind::CategoryLines, mode, lines.h,
                                  DataStore().MonthlySumsHandle, false);
                CloseMSumDatabase();
            }
        }
        CloseCategoriesDatabase();
    }
    OwnedTable persons;
    // Independent of the block above, so person lines are settled even when the category lines
    // were not. They pass 0 for the sums table.
    if (OpenChildTable(ChildTableKind::PersonLines, persons.h)) {
        ChangeActionChild(action, owner, ChildTableKind::PersonLines, mode, persons.h, 0, false);
    }
}

namespace {

// A module handle pointed at a table the caller holds for one call, and
// put back as it was however the call ends.
class BorrowedModuleHandle {
public:
    // before_ takes the old value in the initialiser list, ahead of the body that replaces it.
    BorrowedModuleHandle(db::Handle& module, db::Handle held) : module_(module), before_(module)
    {
        module_ = held;
    }
    ~BorrowedModuleHandle() { module_ = before_; }
    // A copy would put the handle back a second time, perhaps after someone else has set it.
    BorrowedModuleHandle(const BorrowedModuleHandle&) = delete;
    BorrowedModuleHandle& operator=(const BorrowedModuleHandle&) = delete;

private:
    // Held by reference, so the module's handle must outlive this object.
    db::Handle& module_;
    db::Handle before_;
};

}  // namespace

HeldActionChildTables::HeldActionChildTables()
{
    // The chain stops at the first table that does not open and leaves the later handles at 0;
    // Update then skips the category lines altogether. The sums alone are opened for writing and
    // sorted.
    if (OpenTableByNumber(TableNumber::Categories, categories_, OpenModeRead) &&
        OpenChildTable(ChildTableKind::CategoryLines, categoryLines_) &&
        OpenPDBFile(GetMSumTableName(1), categorySums_, OpenModeReadWrite, 0)) {
        SortOpenTable(categorySums_, MSumSortKeys, QStringLiteral("SortMsumDatabase"), QStringLiteral("1"));
    }
    OpenChildTable(ChildTableKind::PersonLines, personLines_);
}

HeldActionChildTables::~HeldActionChildTables()
{
    // A partly filled object is normal here, so each handle is tested on its own.
    for (const db::Handle h : {categories_, categoryLines_, categorySums_, personLines_}) {
        if (h != 0) {
            db::CloseDatabase(h);
        }
    }
}

void HeldActionChildTables::Update(int mode, const ActionRecord& action, qint32 owner) const
{
    if (categories_ != 0 && categoryLines_ != 0 && categorySums_ != 0) {
        // The climb to each line's ancestors reads the module's Categories.
        BorrowedModuleHandle borrowed(DataStore().CategoriesHandle, categories_);
        ChangeActionChild(action, owner, ChildTableKind::CategoryLines, mode, categoryLines_, categorySums_, false);
    }
    if (personLines_ != 0) {
        ChangeActionChild(action, owner, ChildTableKind::PersonLines, mode, personLines_, 0, false);
    }
}

void CommitBudgetRows(int mode)
{
    const qint32 id = CategoryID();
    OwnedTable t;
    // A deletion takes every line anyway, so sorting out the empty ones first would be wasted.
    if (mode != kCommitDeleteAll) {
        // Empty budget lines leave before the commit, as the other kinds do.
        MarkEmptyChildRows(ChildTableKind::BudgetLines, ChildOwnerKey(id));
    }
    if (OpenChildTable(ChildTableKind::BudgetLines, t.h)) {
        // Committing addresses the lines by the same key as the marking above; deleting addresses
        // them by the category's plain ID.
        CommitChildRows(mode, t.h, mode == kCommitDeleteAll ? id : ChildOwnerKey(id), id);
    }
}

void AfterRecordChange(int kind)
{
    DetailEditorState& s = DetailState();
    DetailSeams& detail = DetailServices();
    const qint32 screen = Screen();
    FrmMain* w = MainWindow();
    if (screen == ScreenType::Vendors || screen == ScreenType::Actions || screen == ScreenType::Categories ||
        screen == ScreenType::Persons) {
        WritePersonalFieldValues(kind);
    }
    if (screen == ScreenType::Actions) {
        const LayoutMetricsState& m = LayoutMetrics();
        ShellServices().DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], true);
    }
    if (screen == ScreenType::Accounts) {
        if (w) {
            FillAccountsPicker(w->PopupList(2), false, true, 0);
        }
        const qint32 account = Lookups().ScreenRecordBuffer.Account.AccountID;
        // Only a new account needs tables of its own; an edited or deleted one is registered for
        // sync instead.
        if (kind == RecordChangeKind::Added) {
            CreateNewAccountTables(account);
        } else {
            detail.RegisterRecordForSync(kind == RecordChangeKind::Edited ? 4 : 2);
        }
    }
    if (screen == ScreenType::Categories) {
        const CategoryRecord& c = DataStore().CategoryBuffer;
        // Categories below 1000 have no row in UserCategories to write. An edit still sets the
        // branch to sort, and a new parent still has the sums checked.
        if (c.CategoryID < kFirstUserCategory) {
            if (kind == RecordChangeKind::Edited) {
                SortSiblingsOf(c.CategoryFatherID);
                if (s.CategoryParentChanged) {
                    detail.CheckSumsAfterParentChange(c.CategoryID);
                }
            }
        } else if (kind != RecordChangeKind::Deleted && OpenUserCategoriesDatabase(OpenModeReadWrite)) {
            const db::Handle h = DataStore().UserCategoriesHandle;
            bool ready = false;
            if (kind == RecordChangeKind::Edited) {
                // An edit finds its row by the category ID in field 0 and leaves field 4 as it
                // stands; a new row starts with 0 there.
                ready = db::FindFirst(h, 0, c.CategoryID) && db::EditRecord(h);
            } else {
                ready = db::AddNew(h) && db::SetField(h, 4, qint32(0));
            }
            bool written = false;
            if (ready) {
                written = db::SetField(h, 0, c.CategoryID) && db::SetField(h, 1, Fld(198).Text) &&
                          db::SetField(h, 2, Fld(202).Text) && db::SetField(h, 3, qint32(0)) &&
                          db::UpdateRecord(h);
                if (!written) {
                    db::CancelUpdate(h);
                }
            }
            // Closed before the sums check and the sort below, which follow only if the row was
            // written.
            CloseUserCategoriesDatabase();
            if (written) {
                SortSiblingsOf(c.CategoryFatherID);
                // One follow-up at most: a category that was both moved and renamed gets the sums
                // check, not the sort by name.
                if (kind == RecordChangeKind::Added) {
                    AskSortCategoriesByName();
                } else if (s.CategoryParentChanged) {
                    detail.CheckSumsAfterParentChange(c.CategoryID);
                } else if (s.CategoryNameChanged) {
                    AskSortCategoriesByName();
                }
            }
        }
        if (w) {
            // Filled after the row is written, so that the picker can show the new name.
            FillSubCategories(w->PopupList(1), 0, true, QString());
        }
    }
    if (screen == ScreenType::Payments) {
        detail.ForgetKnownBalance(true);
    }
}

void RefreshPanesAfterChange(int kind, quint8 cursor, qint32 recordScreenType)
{
    DetailSeams& detail = DetailServices();
    const qint32 screen = Screen();
    auto actionsAndTrees = [&] {
        detail.RefreshActionsGridPanes(false);
        detail.RefreshTreePanes();
    };
    if (screen != ScreenType::Payments) {
        // An edit or a deletion refreshes the grids and trees on any screen but Payments; an
        // addition does so only on Actions.
        if (kind != RecordChangeKind::Added || screen == ScreenType::Actions) {
            actionsAndTrees();
        }
    } else if (recordScreenType == ScreenType::Actions) {
        actionsAndTrees();
    } else if (cursor != 0) {
        MoneyServices().RefreshBalancePanes();
        // A balance touches nothing else; going on would refresh the balance panes a second time
        // below.
        return;
    } else {
        detail.RefreshActionsGridPanes(true);
    }
    if (screen == ScreenType::Actions) {
        MoneyServices().RefreshChartPanes();
        MoneyServices().RefreshBalancePanes();
    } else if (screen == ScreenType::Accounts || screen == ScreenType::Payments) {
        MoneyServices().RefreshBalancePanes();
    } else if (screen == ScreenType::Categories && kind != RecordChangeKind::Added) {
        MoneyServices().RefreshChartPanes();
    }
}

void SaveBalanceRecord(double oldDate)
{
    OwnedTable t;
    t.h = OpenBalancesDatabase(Fld(180).Code, OpenModeReadWrite);
    if (t.h == 0) {
        return;
    }
    // Sorted by field 0, the date, which both searches below use.
    db::SortTable(t.h, QStringLiteral("0"));
    BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
    // The edited balance moves to its new day rather than staying behind.
    if (oldDate != 0 && oldDate != b.Date && db::FindFirst(t.h, 0, oldDate)) {
        db::DeleteRecord(t.h);
    }
    // A balance already standing on the target day is overwritten, which keeps one row per day.
    const bool ready = db::FindFirst(t.h, 0, b.Date) ? db::EditRecord(t.h) : db::AddNew(t.h);
    if (ready && (!WriteRecordFrom(t.h, b) || !db::UpdateRecord(t.h))) {
        db::CancelUpdate(t.h);
    }
}

bool AddActionCategoryLine(qint32 categoryId, double amount, float quantity)
{
    OwnedTable t;
    if (!OpenChildTable(ChildTableKind::CategoryLines, t.h)) {
        return false;
    }
    ActionCategoryRecord line;
    // Marked as a work copy like the lines typed for a new action, so that the stages after it
    // treat them alike.
    line.WorkEria = WorkEria::WorkCopy;
    line.CategoryID = categoryId;
    line.Amount = amount;
    line.Quantity = quantity;
    // False is returned when the table does not open or any step of the write fails; the half-made
    // line is then cancelled.
    const bool ok = db::AddNew(t.h) && WriteRecordFrom(t.h, line) && db::UpdateRecord(t.h);
    if (!ok) {
        db::CancelUpdate(t.h);
    }
    return ok;
}

void AdvancePageAnchorAfterAdd()
{
    DetailSeams& detail = DetailServices();
    bool ok = false;
    detail.OpenScreenTables(ScreenRecordPart::Both, OpenModeRead, ok);
    const db::Handle h = Lookups().ScreenTableHandles[0];
    // If the anchor is the last record, MoveNext reaches the end and the anchor stays where it is.
    if (ok && h != 0 && db::GoToRecordID(h, detail.PageStartID(0)) && db::MoveNext(h) && !db::IsEOF(h)) {
        detail.SetPageStartID(0, db::CurrentRecordID(h));
    }
    detail.ClearCursorMarks(0);
    detail.CloseScreenTables();
    // Drawn only after the tables opened here are closed.
    detail.DrawListBackward(1, 1);
}

qint32 CountRecords(db::Handle handle)
{
    qint32 n = 0;
    // Walks the whole table, so the caller's current record is lost. An empty table gives 0.
    for (bool on = db::MoveFirst(handle); on && !db::IsEOF(handle); on = db::MoveNext(handle)) {
        ++n;
    }
    return n;
}

void ResetDetailPageScroll()
{
    DetailPage& p = Page(0);
    p.ScrollOffset = 0;
    // With a canvas 400 high and a page top of 40 the visible end is 400 - 40 - 18 = 342.
    p.VisibleBottom = qint16(p.ScrollOffset + DetailedCanvasHeight() - p.Top - 18);
    // Cut to the bottom of the last field wholly above the visible end.
    qint16 last = 0;
    for (int i = p.FirstField; i <= p.LastField && i < kDetailFieldCount; ++i) {
        const DetailField& f = DetailState().DetailFieldTable[std::size_t(i)];
        // Fields of these two kinds do not count towards the visible end.
        if (f.Kind == 254 || f.Kind == 255) {
            continue;
        }
        // The largest bottom is sought, not the last one met, so the table need not run from top
        // to bottom. With an end of 342, bottoms of 300, 330 and 350 give 330.
        if (f.Bottom <= p.VisibleBottom && f.Bottom > last) {
            last = f.Bottom;
        }
    }
    // Stays 0 when no field fits wholly.
    p.VisibleBottom = last;
    p.ScreenCounter = 0;
}
