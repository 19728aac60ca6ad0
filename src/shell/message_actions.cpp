/*
 * Runs what the user answered in the message panel. The asker leaves a short code in
 * PendingMsgAction, the panel's hit test calls DoMsgFirstButton or DoMsgSecondButton, and these
 * end the panel first and then compare the code to choose the work. Ending the panel hides it but
 * keeps the code and the tick of the don't-ask box, so both can still be read afterwards. Most of
 * the work goes out through ShellServices; deleting an account's actions and storing the changed
 * settings are done here.
 */
#include "shell/message_actions.h"

#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/menu_handlers.h"
#include "shell/message_panel.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "language/language_tables.h"
#include "language/menu_captions.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/recalculation.h"

#include <cmath>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

MessageAnswerValues g_answers;

constexpr qint32 kOff = 2;  // the program's value for a yes/no setting that is off
constexpr int kPagingTip = 5;
constexpr int kActionsAccountField = 7;
constexpr int kPaymentsScreen = 9;
constexpr int kExportDialogKind = 3;
constexpr int kExportFilePage = 7;
constexpr int kTemplateRunPage = 22;
constexpr quint8 kAlwaysByName = 1;
constexpr quint8 kNeverByName = 2;
constexpr quint8 kYesNoButtons = 4;
constexpr quint8 kDontAskBox = 1;

// Compares the code as it stands at the call. The handlers test it in one else-if chain, so a
// branch that leaves a new code for a follow-up question cannot set off a second branch in the
// same press.
bool Is(const char* code)
{
    return MessagePanel().PendingMsgAction == QLatin1String(code);
}

bool BoxTicked()
{
    return MessagePanel().DontAskTicked;
}

// Must run before the delete it belongs to, while the box's state is still that of the answered
// question. The setting is changed both in memory and in the store (setting 9), where off is
// written as 2 and not as 0.
void StopConfirmingDeletes()
{
    if (BoxTicked()) {
        Settings().ConfirmDelete = false;
        SaveDefault(9, kOff);
    }
}

bool OnPaymentsScreen()
{
    return Shell().CurrentScreenType == kPaymentsScreen;
}

// The tip's bit set in the usage-tip mask, which is saved.
void MarkTipSeen(int tip)
{
    std::int32_t mask = Settings().UsageTipMask;
    SetBit(tip, mask, true);
    SaveDefault(92, mask);
}

// Removes the lines of the action from a table sorted by ActionID (field 0).
void DeleteActionLines(db::Handle h, qint32 actionId)
{
    // Handle 0 stands for a table that is not open. Equal ActionIDs lie together because of the
    // sort, so the loop can stop at the first other ID; it relies on a deletion leaving the cursor
    // on the following record and therefore never moves on itself.
    if (h == 0 || !db::FindFirst(h, 0, actionId)) {
        return;
    }
    while (db::GetField(h, 0).toInt() == actionId) {
        if (!db::DeleteRecord(h) || db::IsEOF(h)) {
            return;
        }
    }
}

}  // namespace

MessageAnswerValues& MessageAnswers()
{
    return g_answers;
}

void ResetMessageAnswers()
{
    g_answers = MessageAnswerValues{};
}

void AskSortCategoriesByName()
{
    const quint8 mode = Settings().CategoryOrderMode;
    if (mode == kAlwaysByName) {
        // The argument stands where the first button passes the box's tick: nothing was asked
        // here, so there is no tick to hand on.
        ShellServices().ResortCategoriesByName(false);
    } else if (mode != kNeverByName) {
        // The code has to be set before MyMsgGBox, which reads it while it draws the box. With
        // Yes/No buttons the code is kept; with button kinds 0 and 1 it would be cleared.
        MessagePanel().PendingMsgAction = QStringLiteral("S");
        QString title;
        MyMsgGBox(GetResourceText(210, 7), kYesNoButtons, title, kDontAskBox);
    }
}

void DoMsgFirstButton()
{
    MessagePanelState& panel = MessagePanel();
    DrawPressedButtonFace(*MainWindow()->AboutCanvas, panel.MsgButton1Left, panel.MsgButtonTop,
                          panel.MsgButton1Left + panel.MsgButtonWidth, panel.MsgButtonTop + panel.MsgButtonHeight);
    // Ended before the action runs: "BS" goes on to ask "S", and ending the panel afterwards would
    // hide that new question.
    EndMessagePanel();
    ShellSeams& up = ShellServices();

    if (Is("D")) {
        StopConfirmingDeletes();
        up.DeleteRecord();
    } else if (Is("DPA")) {
        StopConfirmingDeletes();
        up.DeletePaymentAction();
    } else if (Is("EA")) {
        EraseAllData();
    } else if (Is("EAF")) {
        EraseFinanceSeries();
    } else if (Is("RS")) {
        if (BoxTicked()) {
            // One question serves two kinds of row, so the row's kind decides which setting the
            // ticked box turns off: 11 for a balance row, 10 for a payment row.
            if (panel.ConfirmBalanceRow) {
                Settings().AskConfirmBalanceMark = false;
                SaveDefault(11, kOff);
            } else {
                Settings().AskConfirmPaymentMark = false;
                SaveDefault(10, kOff);
            }
        }
        up.FixPaymentsRow(panel.ConfirmRow);
    } else if (Is("S")) {
        up.ResortCategoriesByName(BoxTicked());
    } else if (Is("BS")) {
        RebuildMonthlySums();
        AskSortCategoriesByName();
    } else if (Is("RP")) {
        up.SaveDetailedRecord();
    } else if (Is("RAP")) {
        RecalculateAllPayments();
    } else if (Is("@")) {
        g_answers.SyncConfirmedTime = NowSerial();
        RefreshMainCanvas();
        up.SchedulerRun();
    } else if (Is("UT")) {
        // MyMsgGBox opens this question with the box already ticked, so the tip counts as seen
        // unless the user takes the tick away.
        if (BoxTicked()) {
            MarkTipSeen(panel.UsageTipNumber);
        }
    } else if (Is("SA")) {
        // The answer counts only while the payments screen is still the current one; otherwise the
        // action is neither split nor opened.
        if (OnPaymentsScreen()) {
            up.SplitRecurringAction();
            up.OpenDetailWindow();
        }
    } else if (Is("SA2")) {
        if (OnPaymentsScreen()) {
            up.SplitRecurringAction();
            // The split comes first and the selected record is then read again, so the payment
            // action is opened from what the split left.
            up.ReloadSelectedRecord();
            up.OpenPaymentAction();
        }
    } else if (Is("FE")) {
        WizardStateRecord& wizard = WizardState();
        if (Shell().CurrentScreenType == ShellScreen::WizardPage && wizard.Kind == kExportDialogKind &&
            wizard.Page == kExportFilePage) {
            // One page on, to the run (page 7 is far from the last).
            ++wizard.Page;
            up.ShowWizardStep(true, false);
        } else if (Shell().CurrentScreenType == ShellScreen::WizardPage && wizard.Kind == kExportDialogKind &&
                   wizard.Page == kTemplateRunPage) {
            up.RunTemplateExport();
        }
    } else if (Is("DA")) {
        bool ok = false;
        DeleteActionsOfAccount(panel.DeletedAccountID, ok);
        RebuildMonthlySums();
    } else if (Is("DFA")) {
        up.DeleteCategorySet();
    }
}

// For most codes the button and the close box both mean no. Only "SA" and "SA2" tell them apart:
// the button opens the record without splitting it, the close box leaves everything as it was. A
// code without a branch here just closes the panel.
void DoMsgSecondButton(quint8 code)
{
    EndMessagePanel();
    ShellSeams& up = ShellServices();

    if (Is("D")) {
        up.CancelDeleteRecord();
    } else if (Is("S")) {
        up.NeverSortCategories(BoxTicked());
    } else if (Is("BS")) {
        AskSortCategoriesByName();
    } else if (Is("@")) {
        const double now = NowSerial();
        // The whole day it is: a no at noon is still today's no.
        SaveDefault(98, qint32(std::floor(now)));
        // The time of day is kept only in memory: a no at 45000.75 is saved as 45000 but held here
        // as 45000.75.
        g_answers.SyncDeclinedTime = now;
    } else if (Is("SA")) {
        if (code == 2 && OnPaymentsScreen()) {
            up.OpenDetailWindow();
        }
    } else if (Is("SA2")) {
        if (code == 2 && OnPaymentsScreen()) {
            up.OpenPaymentAction();
        }
    } else if (Is("FE")) {
        // Not overwritten: the file page stays, ready for another name (the
        // panel's end draws the step arrows again).
        if (Shell().CurrentScreenType == ShellScreen::WizardPage) {
            WizardState().NextEnabled = true;
        }
    } else if (Is("ML")) {
        // Switches setting 67 between 1 and 2; a value other than 1 becomes 1. The captions are
        // set again after the save, and an open options screen is run again too.
        SaveDefault(67, Settings().MenuHebrewEncoding == 1 ? 2 : 1);
        SetMenuCaptions();
        if (Shell().CurrentScreenType == ShellScreen::Options) {
            OptionsClick();
        }
    }
}

void DeleteActionsOfAccount(qint32 accountId, bool& ok)
{
    ok = false;
    // No account named: nothing to delete (AccountID 0 is no account).
    if (accountId == 0 || !OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet)) {
        return;
    }
    DataStoreState& store = DataStore();
    const db::Handle actions = store.ActionsHandle;

    // The schedules go first, while the actions can still be read: taking
    // one back frees its payments and reverses what a card posted to the
    // account that pays it.
    std::vector<ActionRecord> owned;
    // The records are copied out first, so the schedules are taken back from copies and not from
    // under the moving cursor.
    for (bool on = db::MoveFirst(actions); on; on = db::MoveNext(actions)) {
        ActionRecord action;
        if (ReadActionRecord(action) && action.AccountID == accountId) {
            owned.push_back(action);
        }
    }
    if (!owned.empty()) {
        const db::Handle payments = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
        if (payments != 0) {
            SortPaymentsDatabase(payments);
            // MarkAllTmpPaymentsAction is given no table, so the account's payments are lent to it
            // through the shared handle. The former handle is put back before the table is closed,
            // or the shared one would point to a closed table.
            const db::Handle previous = Money().PaymentsTableHandle;
            Money().PaymentsTableHandle = payments;
            for (const ActionRecord& action : owned) {
                MarkAllTmpPaymentsAction(action);
            }
            Money().PaymentsTableHandle = previous;
            db::CloseDatabase(payments);
        }
    }

    // Both line tables must be sorted before the loop below, since DeleteActionLines counts on the
    // order by ActionID.
    OpenActionCategoriesDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet);
    SortActionCategoriesDatabase();
    OpenActionPersonsDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet);
    SortActionPersonsDatabase();

    // The search only finds where to start. From there the loop walks to the end and skips other
    // accounts, so the account's actions need not lie together.
    bool on = db::FindFirst(actions, kActionsAccountField, accountId);
    while (on && !db::IsEOF(actions)) {
        ActionRecord action;
        ReadActionRecord(action);
        if (action.AccountID != accountId) {
            on = db::MoveNext(actions);
            continue;
        }
        if (!db::DeleteRecord(actions)) {
            break;
        }
        // Logged only after the record is really gone; the GID and ActionID come from the copy
        // read before the deletion.
        AddDelRec(TableNumber::Actions, action.GID, action.ActionID);
        DeleteActionLines(store.ActionCategoriesHandle, action.ActionID);
        DeleteActionLines(store.ActionPersonsHandle, action.ActionID);
        on = !db::IsEOF(actions);
    }

    CloseActionsDatabase();
    CloseActionCategoriesDatabase();
    CloseActionPersonsDatabase();
    // The account's own tables go last, after the schedules were taken back with the help of its
    // payments table.
    DeleteAccountTables(accountId, true);
    ok = true;
}

void MarkPagingTipSeen()
{
    // Tested first, so that paging with the keys does not save the setting again once the tip is
    // marked.
    if (IsBitClear(kPagingTip, Settings().UsageTipMask)) {
        MarkTipSeen(kPagingTip);
    }
}
