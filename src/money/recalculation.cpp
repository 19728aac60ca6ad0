#include "money/recalculation.h"

#include "datastore/account_walk.h"
#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "language/language_tables.h"
#include "money/abandonable_command.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/card_posting.h"
#include "money/money_seams.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "platform/tablestore/group_abandon.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <cmath>
#include <set>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Message panel buttons: a Yes/No question.
constexpr int kYesNoButtons = 4;
// Child table kind of the category lines, and the change mode that adds an
// action's contributions.
constexpr int kCategoryLines = 1;
constexpr int kContributionsAdded = 5;

// The cards paid off from the account.
std::vector<qint32> CardsPaidFrom(qint32 accountId)
{
    std::vector<qint32> cards;
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return cards;
    }
    AccountRecord account;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        ReadRecordInto(h, account);
        const qint32 paying = account.CreditCardBalanceAccountID;
        if (account.AccountTypeID == CreditCardAccountType && account.Payoff != 0 && paying == accountId &&
            account.AccountID != accountId) {
            cards.push_back(account.AccountID);
        }
    }
    db::CloseDatabase(h);
    return cards;
}

// The paying account whose table holds the card's postings, 0 when the card
// is not paid off from another account.
qint32 PayingAccountOf(qint32 accountId)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return 0;
    }
    qint32 paying = 0;
    if (db::FindFirst(h, 0, accountId)) {
        AccountRecord account;
        ReadRecordInto(h, account);
        if (account.AccountTypeID == CreditCardAccountType && account.Payoff != 0 &&
            account.CreditCardBalanceAccountID != accountId) {
            paying = account.CreditCardBalanceAccountID;
        }
    }
    db::CloseDatabase(h);
    return paying;
}

// Whether the current record is a billing record of the pair toward the
// other account (read field by field: the whole record only when it is).
bool IsBillingRecordToward(db::Handle h, qint32 otherAccountId)
{
    if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
        return false;
    }
    const auto info = quint8(FieldNumber(h, pfPaymentInfo));
    return qint32(FieldNumber(h, pfActionID)) == otherAccountId && IsInfoConfirmed(info) != 0 && !IsFreeStatus(info) &&
           std::abs(FieldNumber(h, pfActionTime) - (FieldNumber(h, pfPaymentTime) + kBillingTimeOfDay)) < 1e-6;
}

// Hands each billing record of the card's table toward the other account to
// the visitor, one call per section: (date, amount, currency).
template <typename Visitor>
void ForEachBillingAmount(qint32 cardId, qint32 otherAccountId, Visitor&& visit)
{
    const db::Handle h = OpenPaymentsDatabase(cardId, OpenModeRead);
    if (h == 0) {
        return;
    }
    std::vector<PaymentRecord> billing;
    PaymentRecord p;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        if (IsBillingRecordToward(h, otherAccountId)) {
            ReadRecordInto(h, p);
            billing.push_back(p);
        }
    }
    db::CloseDatabase(h);
    BillingAmounts amounts;
    for (const PaymentRecord& b : billing) {
        ReadBillingAmounts(b.OrigAmount, b.CurrencyID, b.AmountFunction, amounts);
        for (const auto& [currency, entries] : amounts) {
            for (const qint64 cents : entries) {
                visit(b.PaymentTime, double(cents) / 100, currency);
            }
        }
    }
}

// Posts into the account's table the amounts of the card's billing records
// toward it, each with the given sign (+1 mirrors what the card holds, so
// that the account carries the card's charges; the card holds them negated).
void PostBillingInto(qint32 accountId, qint32 cardId, double sign)
{
    const db::Handle target = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
    if (target == 0) {
        return;
    }
    db::SortTable(target, PaymentsSortKeys);
    const qint32 cardCurrency = CardOwnCurrency(cardId);
    ForEachBillingAmount(cardId, accountId, [&](double date, double amount, qint32 currency) {
        AddToCardBillingPayment(target, cardId, date, sign * amount, currency, cardCurrency);
    });
    db::CloseDatabase(target);
}

}  // namespace

void ProgressLabel::RecordDone()
{
    ++done_;
    if (count_ <= 0) {
        return;
    }
    // Whole tenths, counted exactly; at most one caption per record.
    if (qint64(done_) * 10 >= qint64(tenths_ + 1) * count_) {
        DataStoreServices().ShowWaitLabel(QString::number(qint64(done_) * 100 / count_) +
                                      QLatin1Char('%'));
        ++tenths_;
    }
}

void AskRecalculateAllPayments()
{
    DataStoreServices().OpenMessagePanel(QStringLiteral("RAP"), GetResourceText(61, 152),
                                         GetResourceText(62, 1), kYesNoButtons, false);
}

namespace {

// The account's payments table emptied within the recalculation's group,
// to be filled again: should the group be abandoned, the table is as it was.
// One that does not open in the current layout is deleted instead, and made
// anew by the recalculation.
// The bank lines standing for no occurrence that the emptied tables kept:
// a card's are charged to the paying account again once every table to be
// rebuilt is empty.
using UnlinkedLines = std::vector<std::pair<qint32, PaymentRecord>>;

void EmptyPaymentsTable(qint32 accountId, UnlinkedLines& unlinked)
{
    CloseAccountCacheSlot(accountId);
    db::Handle handle = 0;
    if (OpenPDBFile(PaymentsTableFileName(accountId), handle, OpenModeReadWrite, 0) &&
        db::FieldCount(handle) == kPaymentFieldCount) {
        // A statement's lines come from the bank, not from a schedule: they
        // come through, linked or not, and the schedules pass over the
        // occurrences they stand for.
        std::vector<PaymentRecord> lines;
        for (bool on = db::MoveFirst(handle); on; on = db::MoveNext(handle)) {
            PaymentRecord p;
            if ((db::RecordAttributes(handle) & db::AttrDeleted) == 0 &&
                IsBankLineStatus(quint8(FieldNumber(handle, pfPaymentInfo))) && ReadRecordInto(handle, p)) {
                lines.push_back(p);
            }
        }
        if (db::DeleteAllRecords(handle)) {
            for (const PaymentRecord& p : lines) {
                if (p.ActionID == 0) {
                    unlinked.emplace_back(accountId, p);
                }
                if (!db::AddNew(handle) || !WriteRecordFrom(handle, p) || !db::UpdateRecord(handle)) {
                    db::CancelUpdate(handle);
                    db::CloseDatabase(handle);
                    ErrorReport(QStringLiteral("RecalculateAllPayments"), 100,
                                QStringLiteral("Cound not update the account"), ReportRequest());
                    return;
                }
            }
            db::CloseDatabase(handle);
            return;
        }
    }
    if (handle != 0) {
        db::CloseDatabase(handle);
    }
    DeletePDBFile(PaymentsTableFileName(accountId), false);
}

void RecalculateInOneGroup(qint32 target)
{
    // The tables rebuilt anew are each written once, when the cache closes
    // them or at the end, and their folder is synced once.
    PaymentsCommitGroup group(QStringLiteral("RecalculateAllPayments"));

    std::vector<qint32> cards;
    std::set<qint32> rebuilt;
    UnlinkedLines unlinked;
    if (target == -1) {
        ForEachAccount([&unlinked](qint32 account) { EmptyPaymentsTable(account, unlinked); });
    } else {
        rebuilt.insert(target);
        cards = CardsPaidFrom(target);
        rebuilt.insert(cards.begin(), cards.end());
        // The cards' schedules are taken back while the account's old table
        // still holds what they posted.
        if (!cards.empty() && OpenActionsDatabase(OpenModeRead, TransactionSetSelector::NormalSet)) {
            FreeRecordScope scope;
            const std::set<qint32> cardSet(cards.begin(), cards.end());
            ActionRecord action;
            for (bool on = db::MoveFirst(DataStore().ActionsHandle); on;
                 on = db::MoveNext(DataStore().ActionsHandle)) {
                ReadActionRecord(action);
                if (cardSet.count(action.AccountID) == 0) {
                    continue;
                }
                quint8 slot = 0;
                const db::Handle h = GetPaymentsHandle(action.AccountID, OpenModeReadWrite, slot);
                if (h == 0) {
                    continue;
                }
                db::SortTable(h, PaymentsSortKeys);
                const db::Handle callers = Money().PaymentsTableHandle;
                Money().PaymentsTableHandle = h;
                MarkAllTmpPaymentsAction(action, BankLineTakeBack::Keep);
                Money().PaymentsTableHandle = callers;
            }
            CloseActionsDatabase();
            CloseAccountTables();
        }
        // A card's own postings in the account that pays it go with its table.
        const qint32 paying = PayingAccountOf(target);
        if (paying != 0) {
            PostBillingInto(paying, target, +1);
        }
        EmptyPaymentsTable(target, unlinked);
        // What the cards still hold toward the account (their confirmed
        // payments) is the account's again.
        for (const qint32 card : cards) {
            PostBillingInto(target, card, -1);
        }
    }
    for (const auto& [account, line] : unlinked) {
        PostUnlinkedCardLine(account, line, +1);
    }

    if (OpenActionsDatabase(OpenModeRead, TransactionSetSelector::NormalSet)) {
        FreeRecordScope scope;
        const db::Handle actions = DataStore().ActionsHandle;
        ProgressLabel progress(db::RecordCount(actions));
        std::vector<ActionRecord> all;
        all.reserve(std::size_t(std::max(0, db::RecordCount(actions))));
        ActionRecord action;
        for (bool on = db::MoveFirst(actions); on; on = db::MoveNext(actions)) {
            ReadActionRecord(action);
            all.push_back(action);
        }
        CloseActionsDatabase();
        // Account by account, each account's actions in table order: the
        // cache then keeps the tables in use open instead of closing (and
        // folding) one for nearly every action once there are more accounts
        // than slots. A billing record receives postings from one card only,
        // in the same order as before, so every table ends the same.
        std::stable_sort(all.begin(), all.end(), [](const ActionRecord& a, const ActionRecord& b) {
            return a.AccountID < b.AccountID;
        });
        for (const ActionRecord& a : all) {
            if (target == -1 || rebuilt.count(a.AccountID) != 0) {
                RebuildActionPayments(a, true);
            }
            progress.RecordDone();
        }
        CloseAccountTables();
    }
}

}  // namespace

void RecalculateAllPayments()
{
    DataStoreServices().ShowWaitLabel(QString());
    const qint32 target = Money().RecalcAccountID;
    CloseAccountTables();
    // Abandoned part-way, the payments stay as they were.
    RunAbandonableCommand([target] { RecalculateInOneGroup(target); });
    DataStoreServices().HideWaitLabel();
    MoneyServices().RefreshPaymentsScreen();
    MoneyServices().RefreshBalancePanes();
}

namespace {

// The rows of a payments table that hold a payment (not free, not deleted)
// and that the filter takes, in one order whatever the table's.
using PaymentRows = std::vector<PaymentRecord>;

auto RowKey(const PaymentRecord& p)
{
    return std::apply([&p](auto... field) { return std::make_tuple(p.*field...); }, PaymentRecord::Fields());
}

PaymentRows ReadPaymentRows(db::Handle h, const std::function<bool(db::Handle)>& take)
{
    PaymentRows rows;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        PaymentRecord p;
        if ((db::RecordAttributes(h) & db::AttrDeleted) == 0 &&
            !IsFreeStatus(quint8(FieldNumber(h, pfPaymentInfo))) && take(h) && ReadRecordInto(h, p)) {
            rows.push_back(p);
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const PaymentRecord& a, const PaymentRecord& b) { return RowKey(a) < RowKey(b); });
    return rows;
}

bool SameRows(const PaymentRows& a, const PaymentRows& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PaymentRecord& x, const PaymentRecord& y) { return RowKey(x) == RowKey(y); });
}

// What the rebuild writes: whole tables, and a card's billing records in
// the table of the account that pays it.
struct RebuiltPayments {
    std::map<qint32, PaymentRows> whole;
    std::map<std::pair<qint32, qint32>, PaymentRows> billing;  // (paying account, card)
};

const auto kEveryRow = [](db::Handle) { return true; };

// Reads what the rebuild writes from the tables as they stand.
RebuiltPayments ReadRebuiltPayments(const std::vector<qint32>& accounts,
                                    const std::vector<std::pair<qint32, qint32>>& cardsPaidElsewhere)
{
    RebuiltPayments read;
    for (const qint32 account : accounts) {
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        read.whole[account] = h != 0 ? ReadPaymentRows(h, kEveryRow) : PaymentRows{};
        db::CloseDatabase(h);
    }
    for (const auto& [paying, card] : cardsPaidElsewhere) {
        const db::Handle h = OpenPaymentsDatabase(paying, OpenModeRead);
        const qint32 cardId = card;
        read.billing[{paying, card}] =
            h != 0 ? ReadPaymentRows(h, [cardId](db::Handle t) { return IsBillingRecordToward(t, cardId); })
                   : PaymentRows{};
        db::CloseDatabase(h);
    }
    return read;
}

// The cards among the accounts paid off from an account not among them:
// their charges stand in that account's table too.
std::vector<std::pair<qint32, qint32>> CardsPaidElsewhere(const std::vector<qint32>& accounts)
{
    std::vector<std::pair<qint32, qint32>> pairs;
    for (const qint32 account : accounts) {
        const qint32 paying = PayingAccountOf(account);
        if (paying != 0 && std::find(accounts.begin(), accounts.end(), paying) == accounts.end()) {
            pairs.emplace_back(paying, account);
        }
    }
    return pairs;
}

// A commit group that never reaches a file: what is computed in it is read
// and then dropped.
class DroppedGroup {
public:
    DroppedGroup() { db::BeginCommitGroup(); }
    ~DroppedGroup() { db::AbandonCommitGroup(); }
    DroppedGroup(const DroppedGroup&) = delete;
    DroppedGroup& operator=(const DroppedGroup&) = delete;
};

// The rows the filter takes out of the table replaced by the given ones.
void ReplaceRows(db::Handle h, const std::function<bool(db::Handle)>& replaced, const PaymentRows& rows)
{
    std::vector<qint32> gone;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        if (replaced(h)) {
            gone.push_back(db::CurrentRecordID(h));
        }
    }
    bool ok = true;
    for (const qint32 id : gone) {
        ok = ok && db::GoToRecordID(h, id) && db::DeleteRecord(h);
    }
    for (const PaymentRecord& p : rows) {
        ok = ok && db::AddNew(h) && WriteRecordFrom(h, p) && db::UpdateRecord(h);
    }
    if (!ok) {
        db::CancelUpdate(h);
        ErrorReport(QStringLiteral("RebuildLostPayments"), 100, QStringLiteral("Cound not update the account"),
                    ReportRequest());
    }
    db::SortTable(h, PaymentsSortKeys);
}

// Writes the rows into the tables in one commit group, and checks them
// before it ends: the tables hold what the whole recalculation gave them, or
// nothing is written (the command is abandoned).
void WriteRebuiltPayments(const std::vector<qint32>& accounts,
                          const std::vector<std::pair<qint32, qint32>>& cards, RebuiltPayments& full)
{
    PaymentsCommitGroup group(QStringLiteral("RebuildLostPayments"));
    for (const qint32 account : accounts) {
        CloseAccountCacheSlot(account);
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
        if (h == 0) {
            ErrorReport(QStringLiteral("RebuildLostPayments"), 100, QStringLiteral("Cound not update the account"),
                        ReportRequest());
            return;
        }
        ReplaceRows(h, kEveryRow, full.whole[account]);
        db::CloseDatabase(h);
    }
    for (const auto& [paying, card] : cards) {
        const db::Handle h = OpenPaymentsDatabase(paying, OpenModeReadWrite);
        if (h == 0) {
            ErrorReport(QStringLiteral("RebuildLostPayments"), 100, QStringLiteral("Cound not update the account"),
                        ReportRequest());
            return;
        }
        const qint32 cardId = card;
        ReplaceRows(h, [cardId](db::Handle t) { return IsBillingRecordToward(t, cardId); },
                    full.billing[{paying, card}]);
        db::CloseDatabase(h);
    }
    const RebuiltPayments now = ReadRebuiltPayments(accounts, cards);
    for (const auto& [account, rows] : full.whole) {
        if (!SameRows(now.whole.at(account), rows)) {
            ErrorReport(QStringLiteral("RebuildLostPayments"), 100,
                        QStringLiteral("The payments written differ from the recalculation"), ReportRequest());
            return;
        }
    }
    for (const auto& [pair, rows] : full.billing) {
        if (!SameRows(now.billing.at(pair), rows)) {
            ErrorReport(QStringLiteral("RebuildLostPayments"), 100,
                        QStringLiteral("The payments written differ from the recalculation"), ReportRequest());
            return;
        }
    }
}

}  // namespace

std::vector<qint32> AccountsRebuiltWith(const QList<qint32>& lost)
{
    std::vector<qint32> accounts(lost.begin(), lost.end());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        for (const qint32 card : CardsPaidFrom(accounts[i])) {
            if (std::find(accounts.begin(), accounts.end(), card) == accounts.end()) {
                accounts.push_back(card);
            }
        }
    }
    std::sort(accounts.begin(), accounts.end());
    return accounts;
}

bool RebuildLostPayments(const QList<qint32>& lost)
{
    const std::vector<qint32> accounts = AccountsRebuiltWith(lost);
    DataStoreServices().ShowWaitLabel(QString());
    CloseAccountTables();
    bool written = false;
    RunAbandonableCommand([&] {
        // Nothing of a lost table is read: a damaged or foreign file could
        // only bring wrong rows in.
        for (const qint32 account : lost) {
            DeletePDBFile(PaymentsTableFileName(account), false);
        }
        const std::vector<std::pair<qint32, qint32>> cards = CardsPaidElsewhere(accounts);
        // A table in an earlier layout is brought to the current one first:
        // the recalculation would delete it, and a deletion outlives the
        // dropped group.
        ForEachAccount([&lost](qint32 account) {
            if (!lost.contains(account) && QFileInfo::exists(DataStore().DataFolder + QLatin1Char('/') +
                                                             PaymentsTableFileName(account) + QStringLiteral(".pdb"))) {
                db::CloseDatabase(OpenPaymentsDatabase(account, OpenModeReadWrite));
            }
        });
        RebuiltPayments full;
        {
            DroppedGroup scratch;
            RecalculateInOneGroup(-1);
            full = ReadRebuiltPayments(accounts, cards);
            CloseAccountTables();
        }
        WriteRebuiltPayments(accounts, cards, full);
        written = true;
    });
    CloseAccountTables();
    DataStoreServices().HideWaitLabel();
    MoneyServices().RefreshPaymentsScreen();
    MoneyServices().RefreshBalancePanes();
    return written;
}

void RebuildMonthlySums()
{
    DataStoreServices().ShowWaitLabel(QString());
    if (OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet)) {
        const db::Handle actions = DataStore().ActionsHandle;
        ProgressLabel progress(db::RecordCount(actions));
        if (OpenCategoriesDatabase(OpenModeRead)) {
            db::Handle child = 0;
            if (MoneyServices().OpenChildTable(kCategoryLines, child)) {
                if (OpenMSumDatabase(1)) {
                    SortMsumDatabase();
                    const db::Handle sums = DataStore().MonthlySumsHandle;
                    // Emptied only now that it is certain to be filled again.
                    db::DeleteAllRecords(sums);
                    ActionRecord action;
                    for (bool on = db::MoveFirst(actions); on; on = db::MoveNext(actions)) {
                        ReadActionRecord(action);
                        // Forced, so that the sums follow the set in use
                        // whichever it is.
                        MoneyServices().ChangeActionChild(action, kCategoryLines,
                                                          kContributionsAdded, child, sums, true);
                        progress.RecordDone();
                    }
                    CloseMSumDatabase();
                }
                db::CloseDatabase(child);
            }
            CloseCategoriesDatabase();
        }
        CloseActionsDatabase();
    }
    DataStoreServices().HideWaitLabel();
    MoneyServices().RefreshChartPanes();
}
