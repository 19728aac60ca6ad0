#include "exchange/import_lines.h"

#include "exchange/import_commit.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/action_line_sums.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_save.h"
#include "detail/owned_table.h"
#include "detail/record_commands.h"
#include "export/export_state.h"
#include "export/import_categories.h"
#include "export/import_fields.h"
#include "export/import_group.h"
#include "export/qif_files.h"
#include "export/transfer_engine.h"
#include "foundation/abandonable_work.h"
#include "money/abandonable_command.h"
#include "money/payment_schedule.h"
#include "shell/shell_seams.h"

#include <cmath>
#include <optional>
#include <utility>

namespace db = AFCoreDatabase;

namespace {

using FileType = ImportExportFileType;

// Setting 40's answer that keeps siblings in name order.
constexpr quint8 kCategoriesByName = 1;
// The built-in categories a split without a category keeps its amount in.
constexpr qint32 kOtherIncomeCategory = 5;
constexpr qint32 kMiscellaneousCategory = 33;
// Payment status 7 (an imported line), in the high half of PaymentInfo.
constexpr quint8 kImportedLineStatus = 7 * 16;
constexpr quint8 kLowBits = 15;

// The action's columns a re-import copies onto a found action.
constexpr qint32 kAmountColumn = 0;
constexpr qint32 kAccountColumn = 3;
constexpr qint32 kDebitColumn = kImportDebitColumn;
constexpr qint32 kCreditColumn = kImportCreditColumn;
constexpr qint32 kFirstPaymentColumn = 6;
constexpr qint32 kFirstPaymentDateColumn = 17;
constexpr qint32 kActionIdColumn = 25;
constexpr qint32 kStatStartColumn = 130;
constexpr qint32 kStatEndColumn = 131;
constexpr qint32 kStatMonthsColumn = 132;
// The bank line's description and reference columns.
constexpr qint32 kDescriptionColumn = 5;
constexpr qint32 kReferenceColumn = 13;

ImportStagingRecords& Staged()
{
    return ExportState().Staging;
}

bool SecondSet()
{
    return Settings().SecondSetActive[0];
}

// What stops a record part-way: the group is dropped, the read ends.
[[noreturn]] void Abandon(const QString& cause)
{
    ExportState().TransferFailure = cause;
    throw WorkAbandoned{};
}

// The pass's ImportTablesScope, if one lives.
ImportTablesScope* g_scope = nullptr;

// The action's lines settled on the tables the pass holds, else on the
// tables opened for it.
void SettleActionLines(int mode, const ActionRecord& action, qint32 owner)
{
    if (g_scope != nullptr) {
        g_scope->Lines().Update(mode, action, owner);
    } else {
        UpdateActionChildRows(mode, action, owner);
    }
}

// The lines table of the kind the pass holds, else one opened for the
// record (closed with it); 0 when it does not open.
class LinesTable {
public:
    explicit LinesTable(int kind)
    {
        const db::Handle held = g_scope == nullptr                              ? 0
                                : kind == ChildTableKind::CategoryLines ? g_scope->Lines().CategoryLines()
                                                                        : g_scope->Lines().PersonLines();
        if (held != 0) {
            h = held;
        } else if (OpenChildTable(kind, own_.h)) {
            h = own_.h;
        }
    }
    db::Handle h = 0;

private:
    OwnedTable own_;
};

// A table of the data store's module handle, opened for this record when
// the run does not hold it, and closed again then.
class ModuleTable {
public:
    ModuleTable(db::Handle& global, bool (*open)(int), void (*close)()) : global_(global), close_(close)
    {
        if (global_ == 0) {
            opened_ = open(OpenModeReadWrite);
        }
    }
    ~ModuleTable()
    {
        if (opened_) {
            close_();
        }
    }
    ModuleTable(const ModuleTable&) = delete;
    ModuleTable& operator=(const ModuleTable&) = delete;
    bool isOpen() const { return global_ != 0; }

private:
    db::Handle& global_;
    void (*close_)();
    bool opened_ = false;
};

// The account column (a QIF file's account block alike) is the action's
// account; a file that names none takes the account the wizard was told.
// A named account that is not there is no account: 0.
qint32 AccountOfImportedAction()
{
    const ImportStagingRecords& st = Staged();
    if (st.Action.AccountID > 0) {
        return st.Action.AccountID;
    }
    return st.GivenColumns.test(kAccountColumn) ? 0 : ExportState().ImportActionsAccount;
}

// The account's pay day and type, as the detail window's save takes them;
// the account's own way of paying unless the file gave one.
void TakeAccount(ActionRecord& a, qint32 account)
{
    quint8 type = 0;
    a.AccountID = account;
    a.PayDay = g_scope != nullptr ? g_scope->AccountPayDay(account, type) : FindAccountBalanceDay(account, type);
    a.AccountTypeID = type;
    if (a.PayTypeID == 0) {
        a.PayTypeID = AccountTypeToPayType(type);
    }
}

// The staging action completed as a new action: its account, first
// payment, dates and statistics months where the import did not give them.
ActionRecord NewActionFromStaging(qint32 account)
{
    ActionRecord a = Staged().Action;
    TakeAccount(a, account);
    const bool qif = ExportState().ExportFormatType == FileType::Qif;
    if (qif || !IsImportColumnGiven(kFirstPaymentColumn)) {
        a.FirstPayment = a.Amount;
    }
    if (qif) {
        a.FirstPaymentDate = a.ActionTime;
        a.StatStartDate = a.ActionTime;
        a.StatMonthCount = 1;
    } else {
        if (!IsImportColumnGiven(kFirstPaymentDateColumn)) {
            a.FirstPaymentDate = a.ActionTime;
        }
        if (!IsImportColumnGiven(kStatStartColumn)) {
            a.StatStartDate = a.ActionTime;
        }
        if (!IsImportColumnGiven(kStatEndColumn) && !IsImportColumnGiven(kStatMonthsColumn)) {
            a.StatMonthCount = 1;
        }
    }
    return a;
}

// The action written with a new ID, then its lines (false from writeLines:
// a lines table did not open) settled, and its schedule. The action's
// record in the table.
qint32 StoreNewAction(db::Handle h, ActionRecord& a, const std::function<bool(qint32)>& writeLines)
{
    if (!db::AddNew(h) || !WriteRecordFrom(h, a) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        Abandon(QStringLiteral("the action could not be added"));
    }
    // A staged ActionID that was not found is not kept.
    a.ActionID = AssignNewRecordID(h, 0);
    if (a.ActionID == 0) {
        Abandon(QStringLiteral("the action could not be given its ID"));
    }
    const qint32 record = db::CurrentRecordID(h);
    if (!writeLines(a.ActionID)) {
        Abandon(QStringLiteral("a table of the action's lines could not be opened"));
    }
    SettleActionLines(ChildChangeMode::Added, a, a.ActionID);
    if (!SecondSet()) {
        RebuildActionPayments(a, false, true);
    }
    // Its account, a transfer leg's too, has both tables when the import ends.
    NoteImportAccount(a.AccountID);
    return record;
}

struct ImportSplit {
    QString name;
    // The account of a transfer split.
    QString transfer;
    double amount = 0;
    float quantity = 1.0f;
};

// The record's lines as its file gives them, and whether they are a split
// (else one line of the whole amount).
struct ImportedLines {
    QList<ImportSplit> lines;
    bool split = false;
};

// A QIF transaction's splits or its one "L" line; else the category column,
// as our exports write a split ("path=amount;...") or as one path. "[Account]"
// names the account of a transfer in every source, as QIF writes one.
ImportedLines ReadImportedLines(double amount)
{
    const ExportStateRecord& s = ExportState();
    const ImportStagingRecords& st = s.Staging;
    ImportedLines read;
    for (const QifSplit& q : s.QifSplits) {
        read.lines.append({q.Category, q.TransferAccount, q.Amount, q.Quantity});
    }
    read.split = !read.lines.isEmpty();
    if ((!s.QifActionCategory.isEmpty() || !s.QifActionTransfer.isEmpty()) && read.lines.isEmpty()) {
        read.lines.append({s.QifActionCategory, s.QifActionTransfer, amount, 1.0f});
    }
    if (!st.ActionCategoryName.isEmpty() && read.lines.isEmpty()) {
        const auto line = [](const QString& text, double lineAmount) {
            const QString account = QifTransferAccount(text);
            return ImportSplit{account.isEmpty() ? text : QString(), account, lineAmount, 1.0f};
        };
        for (const auto& [text, lineAmount] : ReadCategorySplitText(st.ActionCategoryName)) {
            read.lines.append(line(text, lineAmount));
        }
        read.split = !read.lines.isEmpty();
        if (read.lines.isEmpty()) {
            read.lines.append(line(st.ActionCategoryName, amount));
        }
    }
    return read;
}

// A part of the record that moves money to another account of the profile:
// that account and the amount on this side.
struct TransferPart {
    qint32 account = 0;
    double amount = 0;
};

// The record's transfers ("[Account]" of the whole or of a split) to other
// accounts of the profile. One to the action's own account, or to an
// account that is not there, stays a line of this side alone, counted.
QList<TransferPart> TwoSidedTransfers(qint32 ownAccount, const ImportedLines& read)
{
    QList<TransferPart> parts;
    for (const ImportSplit& line : read.lines) {
        if (line.transfer.isEmpty()) {
            continue;
        }
        qint32 account = 0;
        quint8 type = 0;
        quint8 keep = 2;
        if (!FindAccountByName(line.transfer, account, type, keep) || account <= 0 || account == ownAccount) {
            ++ExportState().TransfersKeptAsCategories;
        } else {
            parts.append({account, line.amount});
        }
    }
    return parts;
}

// Where the run keeps the other side it made on holder for a transfer from
// origin: by the day and the amount in cents.
QString LegKey(qint32 holder, qint32 origin, DateValue day, double amount)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(holder)
        .arg(origin)
        .arg(day, 0, 'f', 6)
        .arg(std::llround(amount * 100));
}

// The other side made earlier in the run that this side of a transfer is,
// taken so that it is matched once; nothing when there is none. A record
// that is dropped ends the run, so what is taken here is never needed back.
std::optional<ImportTransferLeg> TakeMadeLeg(qint32 holder, qint32 origin, DateValue day, double amount)
{
    QHash<QString, QList<ImportTransferLeg>>& legs = ExportState().ImportTransferLegs;
    const auto found = legs.find(LegKey(holder, origin, day, amount));
    if (found == legs.end() || found->isEmpty()) {
        return std::nullopt;
    }
    const ImportTransferLeg leg = found->takeFirst();
    if (found->isEmpty()) {
        legs.erase(found);
    }
    return leg;
}

// The transfer's other side, as the entry's second leg: on the other
// account with its pay type, type and pay day, the part's amount negated in
// one payment, everything else the first side's, one line of the transfer
// category.
void AddTransferLeg(db::Handle h, const ActionRecord& first, const TransferPart& part)
{
    ActionRecord leg = first;
    leg.ActionID = 0;
    leg.PayTypeID = 0;
    TakeAccount(leg, part.account);
    leg.Amount = -part.amount;
    leg.FirstPayment = leg.Amount;
    const qint32 record = StoreNewAction(h, leg, [&leg](qint32 id) {
        const LinesTable lines(ChildTableKind::CategoryLines);
        ActionCategoryRecord line;
        line.ActionID = id;
        line.Order = 1;
        line.WorkEria = WorkEria::WorkCopy;
        line.CategoryID = kTransferCategory;
        line.Amount = leg.Amount;
        line.Quantity = 1.0f;
        if (lines.h == 0) {
            return false;
        }
        if (!db::AddNew(lines.h) || !WriteRecordFrom(lines.h, line) || !db::UpdateRecord(lines.h)) {
            db::CancelUpdate(lines.h);
            return false;
        }
        return true;
    });
    ExportState().ImportTransferLegs[LegKey(leg.AccountID, first.AccountID, leg.ActionTime, leg.Amount)].append(
        {leg, record});
}

// A side the run made that a split of the file stands for after all: gone
// with its lines, their sums and its schedule, as a deleted action.
void DropMadeLeg(db::Handle h, const ImportTransferLeg& leg)
{
    if (!db::GoToRecordID(h, leg.RecordId) || db::GetField(h, 0).toInt() != leg.Action.ActionID ||
        !db::DeleteRecord(h)) {
        Abandon(QStringLiteral("the transfer's other side could not be replaced"));
    }
    SettleActionLines(ChildChangeMode::Deleted, leg.Action, leg.Action.ActionID);
    if (!SecondSet()) {
        FreeActionPayments(leg.Action);
    }
}

// The side made earlier that the file's own record of it stands for: it
// takes that record's texts (payee, memo, check number), as the record
// would have had stored alone, whichever account the file gives first.
void TakeOwnTexts(db::Handle h, const ImportTransferLeg& leg, const ActionRecord& own)
{
    ActionRecord stored;
    if (!db::GoToRecordID(h, leg.RecordId) || !ReadRecordInto(h, stored) || stored.ActionID != leg.Action.ActionID) {
        Abandon(QStringLiteral("the transfer's other side could not be read"));
    }
    stored.Description = own.Description;
    stored.CheckNum = own.CheckNum;
    stored.ActionWhereID = own.ActionWhereID;
    if (!db::EditRecord(h) || !WriteRecordFrom(h, stored) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        Abandon(QStringLiteral("the transfer's other side could not be changed"));
    }
}

// The actions the record adds to the table: itself and the other sides it
// makes, less those of the run it stands for (0 for a record that is a side
// made already).
qint32 AddImportedAction(db::Handle h, qint32 account)
{
    ActionRecord a = NewActionFromStaging(account);
    const ImportedLines read = ReadImportedLines(a.Amount);
    const QList<TransferPart> transfers = TwoSidedTransfers(account, read);
    const QString& payee = Staged().ActionVendorName;
    if (a.ActionWhereID == 0 && !payee.isEmpty()) {
        a.ActionWhereID = FindOrAddImportVendor(payee);
        if (a.ActionWhereID == 0) {
            Abandon(QStringLiteral("the vendor could not be added"));
        }
    }
    // A whole transaction that is the side made from the other account's
    // record is that side already.
    if (!read.split && transfers.size() == 1) {
        if (const auto made = TakeMadeLeg(account, transfers.first().account, a.ActionTime, a.Amount)) {
            TakeOwnTexts(h, *made, a);
            return 0;
        }
    }
    StoreNewAction(h, a, [&a](qint32 id) {
        return WriteImportCategoryLines(id, a.Amount) && WriteImportPersonLines(id, a.Amount);
    });
    qint32 added = 1;
    for (const TransferPart& part : transfers) {
        // A split's part that the other account's record made a side of
        // here: the split's line is that side now.
        if (read.split) {
            if (const auto made = TakeMadeLeg(account, part.account, a.ActionTime, part.amount)) {
                DropMadeLeg(h, *made);
                --added;
                continue;
            }
        }
        AddTransferLeg(h, a, part);
        ++added;
    }
    return added;
}

// Whether the change moves the months the action counts in or its payments.
bool TimingOrPaymentsChanged(const ActionRecord& before, const ActionRecord& after)
{
    return before.Amount != after.Amount || before.AccountID != after.AccountID ||
           before.PayTypeID != after.PayTypeID || before.NumPayments != after.NumPayments ||
           before.FirstPayment != after.FirstPayment || before.ActionTime != after.ActionTime ||
           before.SpecialID != after.SpecialID;
}

void UpdateFoundAction(db::Handle h)
{
    ActionRecord stored;
    if (!ReadRecordInto(h, stored)) {
        Abandon(QStringLiteral("the action could not be read"));
    }
    const ActionRecord before = stored;
    const ActionRecord& staged = Staged().Action;
    const auto given = [](qint32 column) { return IsImportColumnGiven(column); };
    if (given(kAmountColumn) || given(kDebitColumn) || given(kCreditColumn)) stored.Amount = staged.Amount;
    // An account that is not there leaves the action's own; one without an
    // account takes the one the wizard was told.
    const qint32 account = given(kAccountColumn) && staged.AccountID > 0 ? staged.AccountID
                           : stored.AccountID <= 0                       ? ExportState().ImportActionsAccount
                                                                         : stored.AccountID;
    if (account != stored.AccountID && account > 0) {
        TakeAccount(stored, account);
    }
    if (given(4)) stored.PayTypeID = staged.PayTypeID;
    if (given(5)) stored.NumPayments = staged.NumPayments;
    if (given(kFirstPaymentColumn)) stored.FirstPayment = staged.FirstPayment;
    if (given(9)) stored.CheckNum = staged.CheckNum;
    if (given(10)) stored.Description = staged.Description;
    if (given(11)) stored.ActionTime = staged.ActionTime;
    if (given(12)) stored.SpecialID = staged.SpecialID;
    if (given(19)) stored.Invoice = staged.Invoice;
    if (given(20)) stored.Receipt = staged.Receipt;
    if (!given(kFirstPaymentColumn)) {
        stored.FirstPayment = stored.Amount;
    }
    if (!db::EditRecord(h) || !WriteRecordFrom(h, stored) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        Abandon(QStringLiteral("the action could not be changed"));
    }
    NoteImportAccount(stored.AccountID);
    if (!TimingOrPaymentsChanged(before, stored)) {
        return;
    }
    // The lines stay; what they count in the months of the stored action
    // moves to those of the changed one, as an edit's save moves it.
    SettleActionLines(ChildChangeMode::TimingTakeOut, before, stored.ActionID);
    SettleActionLines(ChildChangeMode::TimingPutBack, stored, stored.ActionID);
    if (!SecondSet()) {
        ResavePayments(before, stored);
    }
}

// The category of a split's line: a transfer's is the transfer category
// (its other side is the commit's); a split without a category keeps its
// amount in other income or miscellaneous, so that the lines add up to
// the action.
qint32 SplitCategory(const ImportSplit& split)
{
    if (!split.transfer.isEmpty()) {
        return kTransferCategory;
    }
    if (split.name.isEmpty()) {
        return split.amount >= 0 ? kOtherIncomeCategory : kMiscellaneousCategory;
    }
    return FindOrAddImportCategory(split.name, split.amount);
}

// A payments table the run holds, else the one of the Payments screen's
// account opened for this record.
struct AccountTable {
    OwnedTable own;
    db::Handle h = 0;
    AccountTable(db::Handle held, db::Handle (*open)(qint32, int), void (*sort)(db::Handle))
    {
        if (held != 0) {
            h = held;
            return;
        }
        const qint32 account = ListPage().PaymentsAccount;
        if (open != nullptr && account > 0) {
            own.h = open(account, OpenModeReadWrite);
            sort(own.h);
            h = own.h;
        }
    }
};

// Step 4 of a bank line: the payment matched or added, then its automatic
// action.
void StoreLinePayment(db::Handle h, PaymentRecord p)
{
    ExportStateRecord& s = ExportState();
    const ImportStagingRecords& st = s.Staging;
    QSet<qint32>& added = s.ImportAddedPayments[db::TableKey(h)];
    PaymentRecord found;
    const qint32 account = ListPage().PaymentsAccount;
    const qint32 accountCurrency = g_scope != nullptr ? g_scope->AccountCurrency(account) : FindAccountCurrency(account);
    const bool matched =
        FindMatchingPayment(h, found, p.PaymentTime, p.PaymentAmount, s.SiteDocumentToken,
                            [&added](qint32 recordId) { return added.contains(recordId); }, accountCurrency);
    qint32 recordId = 0;
    qint32 matchedAction = 0;
    if (matched) {
        recordId = db::CurrentRecordID(h);
        matchedAction = found.ActionID;
        // A planned payment the line matched becomes the line standing for its
        // occurrence, so a rebuilt schedule keeps the bank's text and amount.
        const bool planned = matchedAction != 0 && !IsBankLineStatus(found.PaymentInfo) &&
                             IsInfoConfirmed(found.PaymentInfo) == 0 && found.AmountFunction.isEmpty() &&
                             found.CurrencyID == accountCurrency;
        const quint8 lineInfo = quint8(StatusMatchedLine * 16 + (found.PaymentInfo & InfoUserFlag));
        if (!db::EditRecord(h) ||
            (planned && !(db::SetField(h, pfPaymentInfo, lineInfo) && db::SetField(h, pfPaymentAmount, p.PaymentAmount))) ||
            (IsImportColumnGiven(kDescriptionColumn) && !db::SetField(h, pfDescription, p.Description)) ||
            (IsImportColumnGiven(kReferenceColumn) && !db::SetField(h, pfReference, p.Reference)) ||
            !db::UpdateRecord(h)) {
            db::CancelUpdate(h);
            Abandon(QStringLiteral("the matched payment could not be changed"));
        }
    } else {
        if (!db::AddNew(h) || !WriteRecordFrom(h, p) || !db::UpdateRecord(h)) {
            db::CancelUpdate(h);
            Abandon(QStringLiteral("the payment could not be added"));
        }
        recordId = db::CurrentRecordID(h);
        // Two lines of one source with the same day and amount stay two.
        added.insert(recordId);
    }
    // An unlinked line of a card is charged to the paying account on its own;
    // a line that matched was charged when it came.
    const bool newLine = !matched;
    const bool card = g_scope == nullptr || g_scope->IsCard(account);
    if (st.MatchLevel < Settings().TextMatchLimit || (matched && matchedAction != 0)) {
        if (newLine && card) {
            PostUnlinkedCardLine(account, p, +1, h);
        }
        return;
    }
    const qint32 currency = st.Line.CurrencyGiven ? p.CurrencyID : accountCurrency;
    const double actionTime = st.Line.ActionDateGiven ? p.ActionTime : p.PaymentTime;
    p.ActionID = CreateAutoAction(st.AutoActionCategoryID, p.PaymentAmount, currency, actionTime, p.PaymentTime,
                                  p.Description);
    s.StagingPayment.ActionID = p.ActionID;
    // The line stands for the action's one occurrence.
    const bool linked = p.ActionID != 0;
    if (card && linked != newLine) {
        PaymentRecord line = matched ? found : p;
        line.ActionID = 0;
        PostUnlinkedCardLine(account, line, linked ? -1 : +1, h);
    }
    if (!db::GoToRecordID(h, recordId) ||
        !(linked ? SetCurrentRecordFields(h, {{pfActionID, p.ActionID}, {pfActionTime, actionTime}, {pfPaymentNum, 1}})
                 : SetCurrentRecordFields(h, {{pfActionID, 0}}))) {
        Abandon(QStringLiteral("the payment could not be linked to its action"));
    }
    // A card's line still charges the account that pays the card.
    RebuildStoredActionPayments(p.ActionID);
}

// Runs the record's writes as one group; false when they were dropped.
bool InOneGroup(const char* procedure, const std::function<void()>& write)
{
    return RunAbandonableCommand([&] {
        PaymentsCommitGroup group{QString::fromLatin1(procedure)};
        write();
    });
}

}  // namespace

ImportTablesScope::ImportTablesScope()
{
    DataStoreState& d = DataStore();
    // Name look-ups of every record find these open and keep them so.
    struct Module {
        db::Handle* module;
        int table;
        int mode;
    };
    const Module modules[] = {{&d.UserVendorsHandle, TableNumber::UserVendors, OpenModeReadWrite},
                              {&d.UserCategoriesHandle, TableNumber::UserCategories, OpenModeReadWrite},
                              {&d.PersonsHandle, TableNumber::Persons, OpenModeReadWrite}};
    for (const auto& [module, table, mode] : modules) {
        db::Handle own = 0;
        if (*module == 0 && OpenTableByNumber(table, own, mode)) {
            *module = own;
            modules_.push_back({module, own});
        }
    }
    // Opened by every record but used through a handle of its own: held so
    // that each opening finds the table in memory.
    db::Handle actions = 0;
    if (OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), actions,
                          OpenModeRead)) {
        kept_.push_back(actions);
    }
    g_scope = this;
}

ImportTablesScope::~ImportTablesScope()
{
    g_scope = nullptr;
    for (const ModuleHandle& m : modules_) {
        // Another opening may have taken the module's place since.
        if (*m.module == m.own) {
            *m.module = 0;
        }
        db::CloseDatabase(m.own);
    }
    for (const db::Handle h : kept_) {
        db::CloseDatabase(h);
    }
}

quint8 ImportTablesScope::AccountPayDay(qint32 accountId, quint8& accountTypeId)
{
    auto found = accountPayDays_.constFind(accountId);
    if (found == accountPayDays_.cend()) {
        quint8 type = 0;
        const quint8 day = FindAccountBalanceDay(accountId, type);
        found = accountPayDays_.insert(accountId, {day, type});
    }
    accountTypeId = found->second;
    return found->first;
}

qint32 ImportTablesScope::AccountCurrency(qint32 accountId)
{
    const auto found = accountCurrencies_.constFind(accountId);
    if (found != accountCurrencies_.cend()) {
        return *found;
    }
    const qint32 currency = FindAccountCurrency(accountId);
    accountCurrencies_.insert(accountId, currency);
    return currency;
}

bool ImportTablesScope::IsCard(qint32 accountId)
{
    const auto found = cards_.constFind(accountId);
    if (found != cards_.cend()) {
        return *found;
    }
    quint8 type = 0;
    FindAccountBalanceDay(accountId, type);
    const bool card = type == CreditCardAccountType;
    cards_.insert(accountId, card);
    return card;
}

bool StoreLineBalance(db::Handle balances, const BalanceRecord& balance)
{
    db::FindFirst(balances, 0, balance.Date);
    const bool found = db::LastError(balances) == db::ErrNone;
    const bool started = found ? db::EditRecord(balances) && db::SetField(balances, 1, balance.Balance)
                               : db::AddNew(balances) && WriteRecordFrom(balances, balance);
    if (!started || !db::UpdateRecord(balances)) {
        db::CancelUpdate(balances);
        return false;
    }
    return true;
}

bool CommitImportedAction()
{
    const int number = TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet);
    OwnedTable own;
    db::Handle h = DataStore().ActionsHandle;
    if (h == 0 && OpenTableByNumber(number, own.h, OpenModeReadWrite)) {
        h = own.h;
    }
    qint32 result = db::ErrNotFound;
    if (h == 0) {
        result = db::ErrBadHandle;
    } else if (IsImportColumnGiven(kActionIdColumn) && db::RecordCount(h) > 0) {
        db::FindFirst(h, 0, Staged().Action.ActionID);
        result = db::LastError(h);
    }
    if (result != db::ErrNone && result != db::ErrNotFound) {
        RejectImportRecord();
        return true;
    }
    // A new action without an account would stand where no screen shows it.
    const qint32 account = result == db::ErrNone ? 0 : AccountOfImportedAction();
    if (result != db::ErrNone && account <= 0) {
        RejectImportLine(Staged().GivenColumns.test(kAccountColumn) && !Staged().ActionAccountName.isEmpty()
                             ? Refusal::UnknownAccount
                             : Refusal::NoAccount);
        return true;
    }
    qint32 added = 0;
    const bool whole = InOneGroup("CommitImportedAction", [&] {
        if (result == db::ErrNone) {
            UpdateFoundAction(h);
        } else {
            added = AddImportedAction(h, account);
        }
    });
    // The page counts the actions put in the table: a found one changed, the
    // sides made, never a record that was a side already.
    if (whole) {
        ExportState().ImportStoredCount += result == db::ErrNone ? 1 : added;
        ExportState().ImportMadeCount += added;
    }
    return whole;
}

bool CommitImportedBankLine()
{
    ExportStateRecord& s = ExportState();
    const ImportStagingRecords& st = s.Staging;
    PaymentRecord p = s.StagingPayment;
    quint8 kind = s.StagingLineKind;
    // Whatever the source, a line that does not say its kind is what its
    // columns give: left at 0, a database table's or an XML file's lines
    // were read and counted but never stored.
    if (kind == 0 && !st.Line.KindGiven) {
        kind = quint8(((st.Line.AmountGiven || st.Line.ValueGiven) ? 2 : 0) + (st.Line.BalanceGiven ? 1 : 0));
    }
    // A line's amount is the bank's own: without a status of its own it
    // takes the imported status from any source, or the Payments screen
    // shows its empty planned amount instead.
    if (!st.Line.StatusGiven && st.Line.AmountGiven && !st.Line.ValueGiven) {
        p.PaymentInfo = quint8(kImportedLineStatus + (p.PaymentInfo & kLowBits));
    }
    const bool balance = kind == 1 || kind == 3;
    const bool payment = kind == 2 || kind == 3;
    if (!balance && !payment) {
        return true;
    }
    AccountTable balances(balance ? s.ImportBalancesHandle : 0, balance ? &OpenBalancesDatabase : nullptr,
                          &SortBalancesDatabase);
    AccountTable payments(payment ? s.ImportPaymentsHandle : 0, payment ? &OpenPaymentsDatabase : nullptr,
                          &SortPaymentsDatabase);
    // No account to write to: the line is refused, as a record the account
    // cannot take.
    if ((balance && balances.h == 0) || (payment && payments.h == 0)) {
        RejectImportRecord();
        return true;
    }
    const bool whole = InOneGroup("CommitImportedBankLine", [&] {
        if (balance && !StoreLineBalance(balances.h, st.LineBalance)) {
            Abandon(QStringLiteral("the balance could not be stored"));
        }
        if (payment) {
            StoreLinePayment(payments.h, p);
        }
    });
    if (whole) {
        ++s.ImportStoredCount;
        NoteImportAccount(ListPage().PaymentsAccount);
    }
    return whole;
}

bool WriteImportCategoryLines(qint32 actionId, double amount)
{
    const QList<ImportSplit> splits = ReadImportedLines(amount).lines;
    if (splits.isEmpty()) {
        return true;
    }
    ModuleTable users(DataStore().UserCategoriesHandle, &OpenUserCategoriesDatabase, &CloseUserCategoriesDatabase);
    const LinesTable lines(ChildTableKind::CategoryLines);
    if (!users.isOpen() || lines.h == 0) {
        return false;
    }
    qint16 order = 0;
    for (const ImportSplit& split : splits) {
        ++order;
        ActionCategoryRecord line;
        line.ActionID = actionId;
        line.Order = order;
        line.WorkEria = WorkEria::WorkCopy;
        line.CategoryID = SplitCategory(split);
        line.Amount = split.amount;
        line.Quantity = split.quantity;
        if (line.CategoryID == 0 || !db::AddNew(lines.h) || !WriteRecordFrom(lines.h, line) ||
            !db::UpdateRecord(lines.h)) {
            db::CancelUpdate(lines.h);
            return false;
        }
    }
    return true;
}

bool WriteImportPersonLines(qint32 actionId, double amount)
{
    ImportStagingRecords& st = Staged();
    if (!st.ActionPersonName.isEmpty() && !st.PersonEntrySet) {
        st.PersonEntryName = st.ActionPersonName;
        st.PersonEntryAmount = amount;
        st.PersonEntrySet = true;
    }
    if (!st.PersonEntrySet) {
        return true;
    }
    ModuleTable persons(DataStore().PersonsHandle, &OpenPersonsDatabase, &ClosePersonsDatabase);
    const LinesTable lines(ChildTableKind::PersonLines);
    if (!persons.isOpen() || lines.h == 0) {
        return false;
    }
    ActionPersonRecord line;
    line.ActionID = actionId;
    line.Order = 1;
    line.WorkEria = WorkEria::WorkCopy;
    line.PersonID = FindOrAddImportPerson(st.PersonEntryName);
    line.Amount = st.PersonEntryAmount;
    if (line.PersonID == 0 || !db::AddNew(lines.h) || !WriteRecordFrom(lines.h, line) || !db::UpdateRecord(lines.h)) {
        db::CancelUpdate(lines.h);
        return false;
    }
    return true;
}

namespace {

// A new category of the name under the parent, at the end of its siblings
// as a new entry is (PlaceImportedCategories orders them); 0 when it cannot
// be made.
qint32 AddImportCategory(const QString& name, qint32 fatherId)
{
    const db::Handle u = DataStore().UserCategoriesHandle;
    if (u == 0 || !db::AddNew(u) || !db::SetField(u, 1, name) || !db::SetField(u, 2, QString()) ||
        !db::UpdateRecord(u)) {
        if (u != 0) {
            db::CancelUpdate(u);
        }
        return 0;
    }
    const qint32 id = AssignNewRecordID(u, 0);
    OwnedTable categories;
    if (id == 0 || !OpenTableByNumber(TableNumber::Categories, categories.h, OpenModeReadWrite)) {
        return 0;
    }
    CategoryRecord c;
    c.CategoryID = id;
    c.CategoryFatherID = fatherId;
    c.Order = kNewImportCategoryOrder;
    if (!db::AddNew(categories.h) || !WriteRecordFrom(categories.h, c) || !db::UpdateRecord(categories.h)) {
        db::CancelUpdate(categories.h);
        return 0;
    }
    ExportState().ImportCategoryParents.insert(fatherId);
    NoteImportCategory(id, fatherId, name);
    return id;
}

}  // namespace

qint32 AddImportCategories(const QStringList& parts, qint32 parent)
{
    ModuleTable users(DataStore().UserCategoriesHandle, &OpenUserCategoriesDatabase, &CloseUserCategoriesDatabase);
    for (const QString& part : parts) {
        parent = users.isOpen() ? AddImportCategory(part, parent) : 0;
        if (parent == 0) {
            break;
        }
    }
    return parent;
}

qint32 FindOrAddImportCategory(const QString& name, double amount)
{
    const qint32 root = ImportCategoryRoot(amount);
    qsizetype found = 0;
    qint32 father = 0;
    const qint32 id = FindImportCategoryPath(name, root, found, father);
    if (id != 0) {
        return id;
    }
    const QStringList parts = ImportCategoryPath(name);
    return parts.isEmpty() ? 0 : AddImportCategories(parts.mid(found), found > 0 ? father : root);
}

void PlaceImportedCategories()
{
    ExportStateRecord& s = ExportState();
    const QSet<qint32> parents = std::exchange(s.ImportCategoryParents, {});
    if (parents.isEmpty() || Settings().CategoryOrderMode != kCategoriesByName) {
        return;
    }
    // Ordered on handles of its own, as the Categories screen's sort after
    // an entry: whatever the run still holds stays as it is.
    DataStoreState& store = DataStore();
    const db::Handle categories = std::exchange(store.CategoriesHandle, 0);
    const db::Handle users = std::exchange(store.UserCategoriesHandle, 0);
    const qint32 root = store.OrderRoot;
    const bool recursive = store.OrderRecursive;
    store.OrderRecursive = false;
    for (const qint32 parent : parents) {
        store.OrderRoot = parent;
        OrderCategoriesByName(store.ListSorted);
    }
    if (OpenCategoriesDatabase(OpenModeReadWrite)) {
        db::SetTableFlag(store.CategoriesHandle, true);
        SortCategoriesDatabase();
        CloseCategoriesDatabase();
    }
    store.OrderRoot = root;
    store.OrderRecursive = recursive;
    store.CategoriesHandle = categories;
    store.UserCategoriesHandle = users;
}

qint32 FindOrAddImportVendor(const QString& name)
{
    qint32 id = 0;
    const db::Handle h = DataStore().UserVendorsHandle;
    if (FindVendorID(name, id, h != 0)) {
        return id;
    }
    VendorRecord v;
    v.VendorName = name;
    OwnedTable own;
    db::Handle w = h;
    if (w == 0 && !OpenTableByNumber(TableNumber::UserVendors, own.h, OpenModeReadWrite)) {
        return 0;
    }
    if (w == 0) {
        w = own.h;
    }
    if (!db::AddNew(w) || !WriteRecordFrom(w, v) || !db::UpdateRecord(w)) {
        db::CancelUpdate(w);
        return 0;
    }
    return AssignNewRecordID(w, 0);
}

qint32 FindOrAddImportPerson(const QString& name)
{
    qint32 id = 0;
    quint8 keep = 1;
    const db::Handle h = DataStore().PersonsHandle;
    if (h == 0) {
        return 0;
    }
    if (FindPersonID(name, id, keep)) {
        return id;
    }
    PersonRecord p;
    p.PersonName = name;
    if (!db::AddNew(h) || !WriteRecordFrom(h, p) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        return 0;
    }
    return AssignNewRecordID(h, 0);
}
