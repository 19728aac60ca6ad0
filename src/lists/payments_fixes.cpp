/*
 * Carries a press on a row's mark through to a stored record. PaymentsRowFixClick refuses, asks
 * for confirmation or goes straight to FixPaymentsRow, which has one of the two writers store the
 * amount and then brings the row's ID, the selection and the mark up to date. Rows are looked up
 * in the per-row arrays of ListsState(), so a row number is valid only while the page that filled
 * them is shown. Each writer opens its own read-write table and closes it before returning.
 */
#include "lists/payments_fixes.h"

#include "lists/lists_state.h"
#include "lists/row_painting.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_records.h"
#include "language/language_tables.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

constexpr int kMarkSize = 6;
constexpr int kLastFixableRow = 51;

// Cursor 1 is the balances table and cursor 0 the payments table.
bool IsBalanceRow(int row)
{
    return ListsState().RowCursor[std::size_t(row)] == 1;
}

void Notice(qint32 section, qint32 number)
{
    QString title;
    MyMsgGBox(GetResourceText(section, number), 1, title, 0);
}

void RefuseFix(int row)
{
    Notice(61, IsBalanceRow(row) ? 19 : 20);
}

// The row's background colour as the row painter fills it.
qint32 RowColour(int row)
{
    const auto& colours = ListDrawing().ListRowColors;
    if (Shell().DisplayColorLevel() > 2 && Settings().ColorDisplay) {
        // Odd rows take colour 0 and even rows colour 1; without colour display each row takes
        // colour 1.
        return colours[row % 2 == 1 ? 0 : 1];
    }
    return colours[1];
}

}  // namespace

void PaymentsRowFixClick(int row)
{
    if (row < 0 || row > kLastFixableRow) {
        return;
    }
    const ListsStateRecord& st = ListsState();
    // Fixed amounts are stored in the account's currency, so a list displayed in another one is
    // refused before anything else is checked.
    if (st.PaymentsDisplayCurrencyID != st.PaymentsAccountCurrencyID) {
        Notice(61, 14);
        return;
    }
    if (!st.RowAmountKnown[std::size_t(row)]) {
        RefuseFix(row);
        return;
    }
    const bool balance = IsBalanceRow(row);
    // Balances and payments have separate confirmation settings; with the matching one off, the
    // fix is written at once.
    if (!(balance ? Settings().AskConfirmBalanceMark : Settings().AskConfirmPaymentMark)) {
        FixPaymentsRow(row);
        return;
    }
    MessagePanelState& panel = MessagePanel();
    // The action and row are recorded before the box is shown, because the answer is handled
    // outside this function and must find them.
    panel.PendingMsgAction = QStringLiteral("RS");
    panel.ConfirmRow = row;
    panel.ConfirmBalanceRow = balance;
    ListsState().PendingFixRow = row;
    QString title = GetResourceText(61, balance ? 22 : 21);
    MyMsgGBox(GetResourceText(210, 3), 4, title, 1);
}

void FixPaymentsRow(int row)
{
    if (row < 0 || row > kLastFixableRow) {
        return;
    }
    ListsStateRecord& st = ListsState();
    const auto r = std::size_t(row);
    // Kept for the selection test below, since the row's ID changes when a balance is stored. A
    // computed balance has minus its day number here, such as -45000.
    const qint32 oldId = st.RowRecordID[r];
    const bool balance = IsBalanceRow(row);
    qint32 id = oldId;
    const bool fixed = balance ? FixBalanceRecord(oldId, row, id) : FixPaymentAmount(oldId);
    if (!fixed) {
        RefuseFix(row);
        return;
    }
    ListPageState& page = ListPage();
    qint32 background = RowColour(row);
    qint32 tick = Shell().BlackColor;
    // A selected row is painted inverted, so the mark needs inverted colours too. The selection
    // also takes the new ID, or it would still name the computed row.
    if (page.SelectedCount > 0 && page.SelectedRecordID == oldId) {
        page.SelectedRecordID = id;
        page.SelectedCursor = st.RowCursor[r];
        background = 0xFFFFFF - background;
        tick = 0xFFFFFF;
    }
    st.RowRecordID[r] = id;
    if (r < page.RowRecordIds.size()) {
        page.RowRecordIds[r] = id;
    }
    if (MainWindow() == nullptr) {
        return;
    }
    // The mark stands near the right edge on balance rows and at the left on payment rows.
    const int x = balance ? Shell().ScreenSize.width() - 10 : 3;
    DrawCheckBoxFrame(row, x, kMarkSize, background);
    DrawCheckMark(row, x, kMarkSize, tick);
}

bool FixPaymentAmount(qint32 recordId)
{
    const qint32 account = ListPage().PaymentsAccount;
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
    if (h == 0) {
        return false;
    }
    SortPaymentsDatabase(h);
    bool done = false;
    PaymentRecord payment;
    if (recordId > 0 && db::GoToRecordID(h, recordId) && ReadRecordInto(h, payment)) {
        MoneyState& m = Money();
        // The shared account currency is switched for the conversion only and put back straight
        // after, whether or not it succeeded.
        const qint32 savedCurrency = m.AccountCurrencyID;
        m.AccountCurrencyID = ListsState().PaymentsAccountCurrencyID;
        double second = 0;
        double inAccount = 0;
        bool secondOk = false;
        bool accountOk = false;
        ConvertPaymentAmount(payment, m.AccountCurrencyID, second, inAccount, secondOk, accountOk);
        m.AccountCurrencyID = savedCurrency;
        // Only a known amount is fixed: an unknown one would be stored as 0.
        if (accountOk) {
            db::BeginCommitGroup();
            // The chain stops at the first refusal, and the open edit is then cancelled. The fixed
            // flag is added to the payment's other flags, which stay.
            bool written = db::EditRecord(h) && db::SetField(h, pfPaymentAmount, inAccount) &&
                           db::SetField(h, pfPaymentInfo, int(payment.PaymentInfo | InfoFixed)) &&
                           db::UpdateRecord(h);
            if (!written) {
                db::CancelUpdate(h);
            }
            // EndCommitGroup stands first so that it runs even after a failed write; the other way
            // round, the group would stay open.
            written = db::EndCommitGroup() && written;
            done = written;
        }
    }
    db::CloseDatabase(h);
    return done;
}

bool FixBalanceRecord(qint32 recordId, int row, qint32& newId)
{
    // Only a computed row carries a mark to press.
    if (recordId > 0 || row < 0 || row >= kListRowSlots) {
        return false;
    }
    const ListsStateRecord& st = ListsState();
    const qint32 account = ListPage().PaymentsAccount;
    const db::Handle h = OpenBalancesDatabase(account, OpenModeReadWrite);
    if (h == 0) {
        return false;
    }
    SortBalancesDatabase(h);
    const auto r = std::size_t(row);
    db::BeginCommitGroup();
    // Stores the day and balance held for the painted row instead of computing them again.
    bool written = db::AddNew(h) && db::SetField(h, 0, st.RowDate[r]) && db::SetField(h, 1, st.RowAmount[r]) &&
                   db::SetField(h, 2, int(InfoFixed)) && db::UpdateRecord(h);
    // Read while the table is still open on the new record; 0 counts as a failure below.
    const qint32 id = written ? db::CurrentRecordID(h) : 0;
    if (!written) {
        db::CancelUpdate(h);
    }
    written = db::EndCommitGroup() && written;
    db::CloseDatabase(h);
    if (!written || id == 0) {
        return false;
    }
    // Set only on success, so after a failure the caller still holds the row's old ID.
    newId = id;
    return true;
}
