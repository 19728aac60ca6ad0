/*
 * Draws the pages and handles the input of two wizards, one splitting a repeating action at a
 * date, the other opening, adding or deleting payments of an action, and registers both with the
 * wizard engine. The engine calls in through lambdas: a page is drawn by its current number, then
 * Next reads the text box or the selected row and moves on. Both wizards keep their answers in one
 * shared state record, so what an earlier page stores is what a later one acts on. A chosen
 * payment is remembered by record number and read again before it is opened, because the table can
 * change after the list was filled.
 */
#include "wizards/payments_wizards.h"

#include "wizards/wizard_controls.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/table_access.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_seams.h"
#include "detail/record_commands.h"
#include "detail/record_deletion.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lookups/list_fillers.h"
#include "lookups/lookups_state.h"
#include "money/abandonable_command.h"
#include "money/money_seams.h"
#include "money/payment_schedule.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace db = AFCoreDatabase;

namespace {

constexpr int kSplitDateWizard = 9;
constexpr int kPaymentsWizard = 10;
constexpr qint32 kWizardListCode = 9000;
// Row data of a list row that stands for no payment. Payment rows carry their record number
// instead, which PaymentsNext stores as ChosenPaymentPos.
constexpr qint32 kTotalRow = -1;
// Compared with the data of the selected row on page 3, not with its position in the list.
constexpr qint32 kDeleteYes = 1;
// Our own message: the payment chosen is no longer the one listed.
constexpr int kPaymentsChangedText = 549;

PaymentsWizardsStateRecord g_state;

// LS(0) below three text lines, its rows shown.
void ShowPageList()
{
    PlaceWizardList(0, 3);
    MainWindow()->ShowPopupRows(0);
    ShowWizardList();
}

// --- split date -----------------------------------------------------------

void ShowSplitDatePage()
{
    PaymentsWizardsStateRecord& st = g_state;
    WizardStateRecord& wz = WizardState();
    BeginWizardPage();
    int y = 0;
    // Showing page 1 starts over: the action is copied afresh from the screen's record buffer and
    // SplitDone is cleared, so the next page 2 runs a split again.
    if (wz.Page == 1) {
        st.Action = Lookups().ScreenRecordBuffer.Action;
        st.SplitDone = false;
        WriteWizardText(y, ReverseIfRTL(GetResourceText(3, 11)));
        wz.TextBoxLine = y;
        ShowWizardTextBox();
        PlaceWizardTextBoxAtLine();
        WizardTextBox().setPlainText(FormatDate(TodaySerial()));
        FrmMain& w = *MainWindow();
        w.PopupListCode = kWizardListCode;
        FillPaymentDatesList(LS(0), true, st.Action.AccountID, st.Action.ActionID);
        ShowPageList();
        WizardTextBox().setFocus();
        return;
    }
    // Going back would show page 1, which clears SplitDone and would let the same action be split
    // a second time.
    wz.BackShown = false;
    DrawWizardArrows();
    // This text stands while the split runs. It is then cleared and y set back to 0, so that the
    // outcome takes its place.
    WriteWizardText(y, ReverseIfRTL(GetResourceText(200, 12)));
    // Once: the page shown again only tells how it ended.
    if (!st.SplitDone) {
        // Set before the call, so that a redraw of the page while the split is running does not
        // start another one.
        st.SplitDone = true;
        st.SplitSucceeded = SplitRecurringAction(st.Action.ActionID, st.Action.AccountID, st.SplitDate, false);
    }
    ClearWizardPage();
    y = 0;
    WriteWizardText(y, GetResourceText(61, st.SplitSucceeded ? 174 : 175));
}

// A complete date in the user's order that is a real calendar date.
bool ReadSplitDate(const QString& text, double& date)
{
    // The cleaned text is not used further; the conversion reads the text as typed, and only once
    // the validation has passed.
    QString cleaned;
    return ValidateDateText(text, cleaned) && ConvertDateText(text, date);
}

void SplitDateNext()
{
    // A date that cannot be read leaves the page and SplitDate as they were, so page 2 is reached
    // from here only with a date that ReadSplitDate accepted.
    if (WizardState().Page == 1) {
        double date = 0;
        if (!ReadSplitDate(WizardTextBox().toPlainText(), date)) {
            ShowWizardMessage(GetResourceText(3, 40));
            return;
        }
        g_state.SplitDate = date;
    }
    GoWizardPage(true);
}

void SplitDateListClick(int list)
{
    if (list != 0 || WizardState().Page != 1) {
        return;
    }
    const int row = FindFirstSelectedRow(LS(0));
    if (row >= 0) {
        // The rows hold dates written by FormatDate, the same form the box starts with, so a
        // clicked row goes through ReadSplitDate like the proposed date.
        WizardTextBox().setPlainText(LS(0).text(row));
        WizardTextBox().moveCursor(QTextCursor::End);
    }
}

// --- payments -------------------------------------------------------------

void ShowPaymentsPage()
{
    PaymentsWizardsStateRecord& st = g_state;
    BeginWizardPage();
    int y = 0;
    platform::ListControl& list = LS(0);
    switch (WizardState().Page) {
    case 1:
        WriteWizardText(y, GetResourceText(61, 180));
        MainWindow()->PopupListCode = kWizardListCode;
        // The Payments screen shows the action's account from here on.
        ListPage().PaymentsAccount = st.Action.AccountID;
        list.clear();
        // The row for a new payment goes in before the payments, because PaymentsNext recognises
        // it by being row 0.
        AddListItem(list, GetResourceText(100, 109), 1);
        FillActionPaymentsList(st.Action.ActionID, list, false);
        break;
    case 2:
        WriteWizardText(y, ReverseIfRTL(GetResourceText(61, 10)));
        list.clear();
        AddListItem(list, GetResourceText(255, 14), 1);
        AddListItem(list, GetResourceText(255, 2), 2);
        // Row 0 opens the payment and row 1 leads to deletion, so pressing Next without choosing
        // never heads for the deletion.
        list.setSelected(0, true);
        break;
    default:
        WriteWizardText(y, GetResourceText(210, 3));
        FillListFromResources(list, 188, 2, true, false, 1, 999);
        break;
    }
    ShowPageList();
}

// The payment of the record as the list showed it, read again; false when
// the record no longer holds one of the action's open payments.
bool ReadChosenPayment(qint32 recordId, PaymentRecord& payment)
{
    const db::Handle h = OpenPaymentsDatabase(g_state.Action.AccountID, OpenModeRead);
    if (h == 0) {
        return false;
    }
    // The tests run left to right, so the fields are looked at only after the record was found, is
    // not marked deleted and was read. The record may already be copied into payment when a later
    // test fails; callers use it only on true.
    const bool ok = db::GoToRecordID(h, recordId) && (db::RecordAttributes(h) & db::AttrDeleted) == 0 &&
                    ReadRecordInto(h, payment) && payment.ActionID == g_state.Action.ActionID &&
                    !IsFreeStatus(payment.PaymentInfo);
    db::CloseDatabase(h);
    return ok;
}

// The Payments screen under the detail window, which goes back to Actions.
void LeaveForPayments()
{
    // The wizard is finished while Actions is still the current screen, which is the condition its
    // OwnFinish tests before redrawing. The screen type changes only afterwards.
    WizardFinished(false, true);
    ListPage().ReturnScreen = ScreenType::Actions;
    Shell().CurrentScreenType = ScreenType::Payments;
}

void TellPaymentsChanged()
{
    // Page 1 fills its list anew, so the user chooses again from the payments as they are now.
    ShowWizardMessage(GetResourceText(61, kPaymentsChangedText));
    JumpToWizardPage(1);
}

void PaymentsNext()
{
    PaymentsWizardsStateRecord& st = g_state;
    const platform::ListControl& list = LS(0);
    const int row = FindFirstSelectedRow(list);
    switch (WizardState().Page) {
    case 1: {
        // Row 0 is exempt from the total test, since it is the row for a new payment.
        if (row < 0 || (row > 0 && list.itemData(row) == kTotalRow)) {
            ShowWizardMessage(GetResourceText(61, 76));
            return;
        }
        if (row == 0) {
            // The switch to Payments comes first, so that the new record window belongs to that
            // screen. The action's number then goes into the buffer to tie the new payment to this
            // action.
            LeaveForPayments();
            OpenNewRecordWindow();
            Lookups().ScreenRecordBuffer.Payment.ActionID = st.Action.ActionID;
            return;
        }
        st.ChosenPaymentPos = list.itemData(row);
        // The row's date as listed, so that a record reused since is seen.
        PaymentRecord p;
        // The comma makes the whole date count, not just its beginning. If record 17 was listed as
        // "12.03.2024, ..." and now holds a payment of 19.03.2024, the row no longer matches and
        // the user is sent back to page 1.
        if (!ReadChosenPayment(st.ChosenPaymentPos, p) ||
            !list.text(row).startsWith(FormatDate(p.PaymentTime) + QLatin1Char(','))) {
            TellPaymentsChanged();
            return;
        }
        // Kept only after both checks; WizardPaymentsDelPayment later passes it on as the payment
        // expected in that record.
        st.ChosenPayment = p;
        GoWizardPage(true);
        return;
    }
    case 2:
        if (row < 0) {
            ShowNoSelectionMessage();
        } else if (row == 0) {
            PaymentRecord p;
            // Time may have passed since page 1, so the record is tested again. The copy in p
            // serves only this test, as the window is opened by record number.
            if (!ReadChosenPayment(st.ChosenPaymentPos, p)) {
                TellPaymentsChanged();
                return;
            }
            LeaveForPayments();
            ListPage().SelectedCursor = 0;
            ListPage().SelectedRecordID = st.ChosenPaymentPos;
            ReloadSelectedRecord();
            OpenDetailWindow();
        } else {
            GoWizardPage(true);
        }
        return;
    default:
        if (row >= 0 && list.itemData(row) == kDeleteYes) {
            if (WizardPaymentsDelPayment()) {
                JumpToWizardPage(1);
            } else {
                TellPaymentsChanged();
            }
        } else {
            JumpToWizardPage(3);
        }
        return;
    }
}

}  // namespace

PaymentsWizardsStateRecord& PaymentsWizardsState()
{
    return g_state;
}

void FillPaymentDatesList(platform::ListControl& list, bool clearFirst, qint32 accountId, qint32 actionId)
{
    // Cleared before the table is opened, so that a table that does not open leaves an empty list
    // and not the dates of another action.
    if (clearFirst) {
        list.clear();
    }
    const db::Handle h = OpenPaymentsDatabase(accountId, OpenModeRead);
    if (h == 0) {
        return;
    }
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        PaymentRecord p;
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !ReadRecordInto(h, p) || p.ActionID != actionId ||
            IsFreeStatus(p.PaymentInfo)) {
            continue;
        }
        // The row data is 0 throughout, as only the text is used here. Two payments on one day
        // give two equal rows.
        list.addItem(FormatDate(p.PaymentTime), 0);
    }
    db::CloseDatabase(h);
}

bool WizardPaymentsDelPayment()
{
    PaymentsWizardsStateRecord& st = g_state;
    bool deleted = false;
    // The lambda writes to a local by reference, and the result stays false if the command ends
    // before the deletion has returned.
    RunAbandonableCommand([&] { deleted = DeleteListedPayment(st.Action, st.ChosenPaymentPos, st.ChosenPayment); });
    // Set whatever the outcome, so OwnFinish redraws the Actions screen after a failed attempt
    // too.
    st.PaymentsChanged = true;
    DetailServices().RefreshActionsGridPanes(true);
    MoneyServices().RefreshBalancePanes();
    return deleted;
}

void StartActionPaymentsWizard()
{
    ShellServices().PrepareWizardStart();
    // Copied before the wizard starts, because page 1 already lists the payments of this action.
    g_state.Action = Lookups().ScreenRecordBuffer.Action;
    g_state.PaymentsChanged = false;
    StartWizardKind(kPaymentsWizard, 3, 1);
}

void RegisterPaymentsWizards()
{
    g_state = PaymentsWizardsStateRecord{};

    WizardKindModule split;
    split.Title.Section = 255;
    split.Title.Number = 10;
    split.PageCount = 2;
    split.ShowPage = [](bool, bool) { ShowSplitDatePage(); };
    split.Next = [] { SplitDateNext(); };
    split.ListClick = [](int list) { SplitDateListClick(list); };
    split.Finish.RestoreTextBox = true;
    split.Finish.Reshow = true;
    split.PlaceControls = [](int page) {
        // Page 2 of the split shows only text, so there is no box or list to place.
        if (page == 1) {
            PlaceWizardTextBoxAtLine();
            PlaceWizardList(0, 3);
        }
    };
    RegisterWizardKind(kSplitDateWizard, std::move(split));

    WizardKindModule payments;
    payments.Title.Section = 255;
    payments.Title.Number = 23;
    payments.PageCount = 3;
    payments.ShowPage = [](bool, bool) { ShowPaymentsPage(); };
    payments.Next = [] { PaymentsNext(); };
    payments.Finish.RestoreTextBox = true;
    payments.Finish.TitleLineClicksOn = true;
    payments.OwnFinish = [](bool, bool) {
        // After LeaveForPayments the current screen is Payments, and the redraw of the Actions
        // list is skipped.
        if (g_state.PaymentsChanged && Shell().CurrentScreenType == ScreenType::Actions) {
            ShowScreen();
        }
    };
    payments.PlaceControls = [](int) { PlaceWizardList(0, 3); };
    RegisterWizardKind(kPaymentsWizard, std::move(payments));
}
