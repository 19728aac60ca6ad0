#include "detail/record_commands.h"

#include "detail/action_line_sums.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_mapping.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/merge_data_set.h"
#include "detail/owned_table.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_rebuild.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "money/abandonable_command.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr int kDeleteQuestionText = 75;  // UITexts: text 210/4
constexpr int kDeleteActionTitle = 119;  // UITexts: text 255/28
constexpr quint8 kFirstRepeatCode = 2;

bool SecondSet()
{
    return Settings().SecondSetActive[0];
}

// The account a new automatic action goes to: the Payments screen's, else
// the first account; 0 when there is none.
qint32 AutoActionAccount()
{
    const qint32 preferred = ListPage().PaymentsAccount;
    quint8 flag = 0;
    if (preferred != 0 && FindAccountType(preferred, flag) != 0) {
        return preferred;
    }
    OwnedTable t;
    if (!OpenTableByNumber(TableNumber::Accounts, t.h, OpenModeRead)) {
        return 0;
    }
    for (bool on = db::MoveFirst(t.h); on; on = db::MoveNext(t.h)) {
        if ((db::RecordAttributes(t.h) & db::AttrDeleted) == 0) {
            return qint32(FieldNumber(t.h, 0));
        }
    }
    return 0;
}

// The selected payment row of the Payments screen read from its account's
// table; false when it is gone.
bool ReadSelectedPayment(PaymentRecord& payment)
{
    const ListPageState& lp = ListPage();
    if (lp.SelectedCursor != 0 || lp.PaymentsAccount == 0) {
        return false;
    }
    OwnedTable t;
    t.h = OpenPaymentsDatabase(lp.PaymentsAccount, OpenModeRead);
    return t.h != 0 && db::GoToRecordID(t.h, lp.SelectedRecordID) && ReadRecordInto(t.h, payment);
}

// The payment's action; with an occurrence date, the payment becomes that
// occurrence (number 1) of the action, so its schedule passes over it.
bool SetPaymentAction(qint32 accountId, qint32 paymentRecordId, qint32 actionId, double occurrence = 0)
{
    OwnedTable t;
    t.h = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
    if (t.h == 0 || !db::GoToRecordID(t.h, paymentRecordId) || !db::EditRecord(t.h)) {
        return false;
    }
    if (!db::SetField(t.h, pfActionID, actionId) ||
        (occurrence != 0 && (!db::SetField(t.h, pfActionTime, occurrence) || !db::SetField(t.h, pfPaymentNum, 1))) ||
        !db::UpdateRecord(t.h)) {
        db::CancelUpdate(t.h);
        return false;
    }
    return true;
}

// The action's sums, lines and payments as a deletion leaves them, with the
// save's own stage run on the Actions screen.
void RunDeleteStage(const ActionRecord& action)
{
    ShellState& sh = Shell();
    const qint32 screen = sh.CurrentScreenType;
    const quint8 mode = DetailState().DetailMode;
    ActionRecord& buffer = Lookups().ScreenRecordBuffer.Action;
    const ActionRecord kept = buffer;
    buffer = action;
    DetailState().DetailMode = 1;
    sh.CurrentScreenType = ScreenType::Actions;
    RunSaveStage(SaveStage::AfterDelete);
    sh.CurrentScreenType = screen;
    DetailState().DetailMode = mode;
    buffer = kept;
}

// The copy's committed lines counted into the monthly sums.
void AddCopyToSums(const ActionRecord& copy)
{
    if (copy.ActionID != 0) {
        UpdateActionChildRows(ChildChangeMode::TimingPutBack, copy, copy.ActionID);
    }
}

// Whether the action has a payment in the open payments table.
bool HasPayments(db::Handle payments, qint32 actionId)
{
    for (bool on = db::FindFirst(payments, pfActionID, actionId); on; on = db::MoveNext(payments)) {
        if (qint32(FieldNumber(payments, pfActionID)) == actionId &&
            !IsFreeStatus(quint8(FieldNumber(payments, pfPaymentInfo)))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The ID is taken next to the stored record; both writes reach the file in
// the caller's commit group.
qint32 AddNewActionRecord(db::Handle h, ActionRecord& action)
{
    action.ActionID = 0;
    action.CurrencyID = RecordCurrency(action.CurrencyID, action.AccountID);
    if (!db::AddNew(h) || !WriteRecordFrom(h, action) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        return 0;
    }
    action.ActionID = CalcUID(h, 0);
    if (!db::EditRecord(h) || !db::SetField(h, 0, action.ActionID) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
    }
    return action.ActionID;
}

void AskDeletePaymentAction(qint32 actionId)
{
    DetailState().ActionToDelete = actionId;
    if (Settings().ConfirmDelete) {
        MessagePanel().PendingMsgAction = QStringLiteral("DPA");
        const auto& texts = Language().UITexts;
        QString title = texts[kDeleteActionTitle];
        MyMsgGBox(texts[kDeleteQuestionText], 4, title, 1);
        return;
    }
    MessagePanel().SavedBottomBarActive = ListPage().BottomBarActive;
    DeletePaymentAction();
}

namespace {

bool DeleteActionInOneGroup(qint32 actionId)
{
    PaymentsCommitGroup group(QStringLiteral("DeleteActionByID"));
    ActionRecord action;
    {
        OwnedTable t;
        // The set in use: a split in the second set deletes there, where
        // the normal set may hold another action under the same ID.
        if (!OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), t.h,
                               OpenModeReadWrite) ||
            !db::FindFirst(t.h, 0, actionId) ||
            !ReadRecordInto(t.h, action) || !db::DeleteRecord(t.h)) {
            return false;
        }
    }
    // Logged once the record is gone, so peers never delete one that stays.
    AddDelRec(TableNumber::Actions, action.GID, action.ActionID);
    RunDeleteStage(action);
    return true;
}

}  // namespace

bool DeleteActionByID(qint32 actionId)
{
    bool deleted = false;
    if (actionId != 0) {
        RunAbandonableCommand([&] { deleted = DeleteActionInOneGroup(actionId); });
    }
    return deleted;
}

bool DeletePaymentAction()
{
    DetailEditorState& s = DetailState();
    if (Shell().CurrentScreenType != ScreenType::Payments || s.ActionToDelete == 0) {
        return false;
    }
    Settings().SecondSetActive[0] = false;
    if (!DeleteActionByID(s.ActionToDelete)) {
        return false;
    }
    s.ActionToDelete = 0;
    AfterRecordChange(RecordChangeKind::Deleted);
    DetailServices().DecreaseSelectedCount();
    ShellServices().ShowAccountPayments();
    ShellServices().RedrawTitleLine();
    ShowEmptyScreenHints();
    RefreshPanesAfterChange(RecordChangeKind::Deleted, 0, ScreenType::Actions);
    return true;
}

void CopyMatchedPaymentFields(PaymentRecord& target, const PaymentRecord& source)
{
    target.ActionID = source.ActionID;
    target.ActionTime = source.ActionTime;
    // The occurrence whole, so that a rebuilt schedule passes over it.
    target.PaymentNum = source.PaymentNum;
    if (target.Description.isEmpty()) {
        target.Description = source.Description;
    }
}

qint32 MatchPaymentWithBankLine()
{
    ListPageState& lp = ListPage();
    if (Shell().CurrentScreenType != ScreenType::Payments || lp.SelectedCursor != 0) {
        return MatchResult::NotOnPayments;
    }
    const qint32 markedAccount = lp.HeldPaymentAccount != 0 ? lp.HeldPaymentAccount : lp.PaymentsAccount;
    const bool sameTable = markedAccount == lp.PaymentsAccount;
    if (sameTable && lp.HeldPaymentRecord == lp.SelectedRecordID) {
        return MatchResult::SamePayment;
    }
    DetailSeams& detail = DetailServices();
    bool ok = false;
    detail.OpenScreenTables(0, OpenModeReadWrite, ok);
    const db::Handle h = Lookups().ScreenTableHandles[0];
    if (!ok || h == 0) {
        detail.CloseScreenTables();
        return MatchResult::TablesClosed;
    }
    PaymentRecord selected;
    if (!db::GoToRecordID(h, lp.SelectedRecordID) || !ReadRecordInto(h, selected)) {
        detail.CloseScreenTables();
        return MatchResult::SelectedGone;
    }
    OwnedTable other;
    db::Handle markedTable = h;
    if (!sameTable) {
        other.h = OpenPaymentsDatabase(markedAccount, OpenModeReadWrite);
        SortPaymentsDatabase(other.h);
        markedTable = other.h;
    }
    PaymentRecord marked;
    if (markedTable == 0 || lp.HeldPaymentRecord == 0 || !db::GoToRecordID(markedTable, lp.HeldPaymentRecord) ||
        !ReadRecordInto(markedTable, marked)) {
        other.Close();
        detail.CloseScreenTables();
        return MatchResult::MarkedGone;
    }
    const PaymentRecord markedBefore = marked;
    CopyMatchedPaymentFields(marked, selected);
    // A card's schedule is taken back and written again around the match:
    // the occurrence is then charged with the line's own amount, and the
    // line no longer on its own.
    ActionRecord action;
    const bool card = sameTable && ReadScheduledAction(selected.ActionID, action) &&
                      action.AccountID == markedAccount && action.AccountTypeID == CreditCardAccountType;
    RunAbandonableCommand([&] {
        // Both rows change together: a bank line is never freed without
        // the marked payment taking its place.
        PaymentsCommitGroup group(QStringLiteral("MatchPaymentWithBankLine"));
        if (card) {
            PostUnlinkedCardLine(markedAccount, markedBefore, -1, h);
            const db::Handle callers = Money().PaymentsTableHandle;
            Money().PaymentsTableHandle = h;
            MarkAllTmpPaymentsAction(action, BankLineTakeBack::Keep);
            Money().PaymentsTableHandle = callers;
        }
        if (db::GoToRecordID(markedTable, lp.HeldPaymentRecord) && db::EditRecord(markedTable) &&
            (!WriteRecordFrom(markedTable, marked) || !db::UpdateRecord(markedTable))) {
            db::CancelUpdate(markedTable);
        }
        if (db::GoToRecordID(h, lp.SelectedRecordID) && db::EditRecord(h) &&
            (!db::SetField(h, pfPaymentInfo, FreePaymentInfo) || !db::UpdateRecord(h))) {
            db::CancelUpdate(h);
        }
        if (card) {
            RebuildActionPayments(action, false);
        }
    });
    other.Close();
    detail.CloseScreenTables();
    detail.ForgetKnownBalance(false);
    ShellServices().ShowAccountPayments();
    return MatchResult::Done;
}

void UnlinkPaymentFromAction(qint32 paymentRecordId)
{
    // One write, yet in a group as every record command: a refused one is
    // told, and the payment stays as it was.
    RunAbandonableCommand([&] { UnlinkBankLine(ListPage().PaymentsAccount, paymentRecordId); });
}

bool AddAutoCategoryLine(qint32 categoryId, double amount, qint32 owner)
{
    OwnedTable t;
    if (!OpenChildTable(ChildTableKind::CategoryLines, t.h)) {
        return false;
    }
    ActionCategoryRecord line;
    line.ActionID = owner;
    line.WorkEria = WorkEria::WorkCopy;
    line.CategoryID = categoryId;
    line.Amount = amount;
    line.Quantity = 1.0f;
    if (!db::AddNew(t.h) || !WriteRecordFrom(t.h, line) || !db::UpdateRecord(t.h)) {
        db::CancelUpdate(t.h);
        return false;
    }
    return true;
}

namespace {

qint32 CreateAutoActionInOneGroup(qint32 categoryId, double amount, qint32 currencyId, double actionTime,
                                  double payTime, const QString& description)
{
    const qint32 account = AutoActionAccount();
    if (account == 0) {
        return 0;
    }
    // The record is built from a new action's defaults without the detail
    // window's fields, which may hold a record the user is entering.
    ActionRecord a;
    a.AccountID = account;
    a.PayDay = FindAccountBalanceDay(account, a.AccountTypeID);
    a.PayTypeID = AccountTypeToPayType(a.AccountTypeID);
    a.SpecialID = InstalmentsFromFirstPaymentDate;
    a.NumPayments = 1;
    a.ActionTime = actionTime;
    a.ActionEndTime = actionTime;
    a.FirstPaymentDate = payTime;
    // The sums of a bank line belong to its own month.
    a.StatStartDate = DateSerial(YearOf(actionTime), MonthOf(actionTime), 1);
    a.StatMonthCount = 1;
    a.Amount = amount;
    a.FirstPayment = amount;
    a.CurrencyID = currencyId;
    a.Description = description;

    PaymentsCommitGroup group(QStringLiteral("CreateAutoAction"));
    {
        OwnedTable t;
        OwnedTable lines;
        // Both tables must open before anything is written.
        if (!OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), t.h,
                               OpenModeReadWrite) ||
            !OpenChildTable(ChildTableKind::CategoryLines, lines.h)) {
            return 0;
        }
        lines.Close();
        if (AddNewActionRecord(t.h, a) == 0) {
            return 0;
        }
    }
    // The line is owned by the new action from the start, so the commit
    // below meets no other record's lines.
    if (!AddAutoCategoryLine(categoryId, amount, a.ActionID)) {
        return a.ActionID;
    }
    UpdateActionChildRows(ChildChangeMode::Added, a, a.ActionID);
    return a.ActionID;
}

}  // namespace

qint32 CreateAutoAction(qint32 categoryId, double amount, qint32 currencyId, double actionTime, double payTime,
                        const QString& description)
{
    qint32 id = 0;
    RunAbandonableCommand([&] {
        id = CreateAutoActionInOneGroup(categoryId, amount, currencyId, actionTime, payTime, description);
    });
    return id;
}

void NewActionFromBankLine(qint32 categoryId)
{
    PaymentRecord line;
    if (!ReadSelectedPayment(line)) {
        return;
    }
    const ListPageState& lp = ListPage();
    const qint32 currency = FindAccountCurrency(lp.PaymentsAccount);
    qint32 id = 0;
    const bool whole = RunAbandonableCommand([&] {
        // The action and the bank line's link to it reach the files together.
        PaymentsCommitGroup group(QStringLiteral("NewActionFromBankLine"));
        id = CreateAutoAction(categoryId, line.PaymentAmount, currency, line.PaymentTime, line.PaymentTime,
                              line.Description);
        // Linked, a card's line is charged through its action's schedule.
        if (id != 0) {
            PostUnlinkedCardLine(lp.PaymentsAccount, line, -1);
        }
        if (id != 0 && SetPaymentAction(lp.PaymentsAccount, lp.SelectedRecordID, id, line.PaymentTime)) {
            // A card's line still charges the account that pays the card.
            RebuildStoredActionPayments(id);
        }
    });
    if (!whole || id == 0) {
        return;
    }
    Lookups().ScreenRecordBuffer.Payment = line;
    Lookups().ScreenRecordBuffer.Payment.ActionID = id;
    ShellServices().ShowAccountPayments();
}

void RepairTable(int tableNumber, const QString& schema)
{
    QString name = DataStore().TableFileNames[std::size_t(tableNumber)];
    db::Handle h = 0;
    if (!OpenPDBFile(name, h, OpenModeReadWrite, 0)) {
        return;
    }
    RecreateDatabaseWithMsg(name, schema, h, tableNumber);
    if (h != 0) {
        db::CloseDatabase(h);
    }
}

void RepairPerAccountTables(const QString& prefix, const QString& schema)
{
    std::vector<qint32> accounts;
    {
        OwnedTable t;
        if (!OpenTableByNumber(TableNumber::Accounts, t.h, OpenModeRead)) {
            return;
        }
        for (bool on = db::MoveFirst(t.h); on; on = db::MoveNext(t.h)) {
            accounts.push_back(qint32(FieldNumber(t.h, 0)));
        }
    }
    // The cache would keep its handles on the files being replaced.
    CloseAccountTables();
    for (const qint32 id : accounts) {
        QString name = prefix + QString::number(id);
        db::Handle h = 0;
        if (OpenPDBFile(name, h, OpenModeReadWrite, 0)) {
            RecreateDatabaseWithMsg(name, schema, h, 0);
            if (h != 0) {
                db::CloseDatabase(h);
            }
        }
    }
}

void RepairSystemStatusRow(qint32 statusRow)
{
    switch (statusRow) {
    case 8: RepairTable(TableNumber::Actions, ActionsSchema); break;
    case 9: RepairPerAccountTables(QStringLiteral("P"), PaymentsSchema); break;
    case 10: RepairPerAccountTables(QStringLiteral("B"), BalancesSchema); break;
    case 11: RepairTable(TableNumber::Accounts, AccountsSchema); break;
    case 12: RepairTable(TableNumber::Persons, PersonsSchema); break;
    case 13:
        DeleteOrphanCategories();
        RepairTable(TableNumber::Categories, CategoriesSchema);
        break;
    case 14:
        DeleteOrphanActionCategories();
        RepairTable(TableNumber::ActionCategories, ActionCategoriesSchema);
        break;
    case 15: RepairTable(TableNumber::ActionPersons, ActionPersonsSchema); break;
    case 16: RepairTable(TableNumber::UserVendors, UserVendorsSchema); break;
    default: break;
    }
    SystemStatusClick();
}

void DuplicateRecord()
{
    if (!LoadSelectedRecordForEdit()) {
        return;
    }
    RecordToDetailFields();
    DetailEditorState& s = DetailState();
    const qint32 screen = Shell().CurrentScreenType;
    // The copy's lines are work copies of a new action (owner 0); no window
    // is open to cancel them, so a copy that is not saved takes them back:
    // the next new action would otherwise find them as its own.
    const auto takeBackLines = [] {
        RollbackChildRows(ChildTableKind::CategoryLines, 0);
        RollbackChildRows(ChildTableKind::PersonLines, 0);
    };
    const bool actions = screen == ScreenType::Actions;
    if (actions) {
        const qint32 source = Lookups().ScreenRecordBuffer.Action.ActionID;
        // Both, or the copy would be saved without some of its lines.
        if (!CopyActionCategoryRows(0, 0, source, true) || !CopyActionPersonRows(0, 0, source, true)) {
            takeBackLines();
            SaveRefused();
            return;
        }
        s.ActionEntryKind = 1;
    } else if (screen == ScreenType::Vendors) {
        Fld(226).Text += QLatin1Char(' ') + GetResourceText(61, 170);
    }
    s.DetailMode = 2;
    AFButtonDetailedOK_Click();
    if (actions && !IsDetailedCanvasVisible()) {
        takeBackLines();
    }
}

double NextOccurrenceAfter(quint8 specialId, double date)
{
    switch (specialId) {
    case EveryWeek: return date + 7;
    case EveryTwoWeeks: return date + 14;
    default: return DateSerial(YearOf(date), MonthOf(date) + specialId - 1, DayOf(date));
    }
}

namespace {

bool SplitInOneGroup(qint32 actionId, qint32 accountId, double splitDate, bool oneTime)
{
    const int actionsTable = TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet);
    const bool withPayments = !SecondSet();
    // The copies, the action's new start or its deletion, and every line,
    // sum and payment that follows them reach the files together.
    PaymentsCommitGroup group(QStringLiteral("SplitRecurringAction"));
    OwnedTable t;
    ActionRecord stored;
    if (!OpenTableByNumber(actionsTable, t.h, OpenModeReadWrite) || !db::FindFirst(t.h, 0, actionId) ||
        !ReadRecordInto(t.h, stored) || stored.SpecialID < kFirstRepeatCode) {
        return false;
    }
    OwnedTable payments;
    if (withPayments) {
        payments.h = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
        SortPaymentsDatabase(payments.h);
    }

    ActionRecord earlier;
    if (splitDate > stored.ActionTime) {
        earlier = stored;
        // A date past the end must not lengthen the series.
        earlier.ActionEndTime = std::min(splitDate - 1, stored.ActionEndTime);
        earlier.Sync = 0;
        earlier.GID = 0;
        AddNewActionRecord(t.h, earlier);
        if (payments.h != 0 && earlier.ActionID != 0) {
            MovePaymentsToAction(payments.h, actionId, earlier.ActionID, splitDate - 1);
        }
    }
    // Not after the start there is nothing earlier: the action's payments
    // stay with it and are taken back with its schedule below, none is
    // left without an action.
    ActionRecord single;
    if (oneTime) {
        single = stored;
        single.SpecialID = InstalmentsFromFirstPaymentDate;
        single.ActionTime = splitDate;
        single.FirstPaymentDate = splitDate;
        single.ActionEndTime = splitDate;
        single.StatStartDate = splitDate;
        single.StatMonthCount = 1;
        single.Sync = 0;
        single.GID = 0;
        AddNewActionRecord(t.h, single);
        if (payments.h != 0 && single.ActionID != 0) {
            MovePaymentsToAction(payments.h, actionId, single.ActionID, splitDate);
            // A date without an occurrence moved nothing: the single
            // action gets its own payment.
            if (!HasPayments(payments.h, single.ActionID)) {
                payments.Close();
                RebuildActionPayments(single, false);
            }
        }
    }
    payments.Close();

    CopyActionCategoryRows(earlier.ActionID, single.ActionID, actionId, false);
    CopyActionPersonRows(earlier.ActionID, single.ActionID, actionId, false);
    AddCopyToSums(earlier);
    AddCopyToSums(single);

    const double next = NextOccurrenceAfter(stored.SpecialID, splitDate);
    if (next > stored.ActionEndTime) {
        t.Close();
        DetailServices().DeleteRecordByID(actionId);
        return true;
    }
    // The action starts again later: its sums and payments are redone as
    // for an edit that changes its timing.
    ActionRecord after = stored;
    after.ActionTime = next;
    UpdateActionChildRows(ChildChangeMode::TimingTakeOut, stored, actionId);
    if (db::FindFirst(t.h, 0, actionId) && db::EditRecord(t.h) &&
        (!db::SetField(t.h, 1, next) || !db::UpdateRecord(t.h))) {
        db::CancelUpdate(t.h);
    }
    t.Close();
    UpdateActionChildRows(ChildChangeMode::TimingPutBack, after, actionId);
    if (withPayments) {
        ResavePayments(stored, after);
    }
    return true;
}

}  // namespace

bool SplitRecurringAction(qint32 actionId, qint32 accountId, double splitDate, bool oneTime)
{
    bool split = false;
    RunAbandonableCommand([&] { split = SplitInOneGroup(actionId, accountId, splitDate, oneTime); });
    return split;
}

void InstallRecordCommands()
{
    DetailSeams& d = DetailServices();
    d.AskDeletePaymentAction = [](qint32 actionId) { AskDeletePaymentAction(actionId); };
    d.MatchPaymentWithBankLine = [] { return MatchPaymentWithBankLine(); };
    d.UnlinkPaymentFromAction = [](qint32 id) { UnlinkPaymentFromAction(id); };
    d.NewActionFromBankLine = [](qint32 categoryId) { NewActionFromBankLine(categoryId); };
    d.RepairSystemStatusRow = [](qint32 row) { RepairSystemStatusRow(row); };
    d.DuplicateRecord = [] { DuplicateRecord(); };
    d.MergeSecondDataSet = [] { MergeSecondDataSet(); };
    // A split that leaves no occurrence deletes the action as a deletion does.
    d.DeleteRecordByID = [](qint32 actionId) { DeleteActionByID(actionId); };
    ShellSeams& up = ShellServices();
    up.DeletePaymentAction = [] { DeletePaymentAction(); };
    // The answer to opening a payment of a repeating action: the action is
    // split at the payment's occurrence, that occurrence its own action.
    up.SplitRecurringAction = [] {
        const PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
        SplitRecurringAction(p.ActionID, ListPage().PaymentsAccount, p.ActionTime, true);
    };
}
