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

#include <algorithm>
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
constexpr double kEndOfDay = (23.0 * 3600 + 59 * 60 + 59) / 86400.0;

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

// Hands each billing record of the card's table toward the other account to
// the visitor, one call per currency section: (date, amount, currency).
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
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            continue;
        }
        // The whole record only for a billing record toward the account.
        const auto info = quint8(FieldNumber(h, pfPaymentInfo));
        if (qint32(FieldNumber(h, pfActionID)) == otherAccountId && IsInfoConfirmed(info) != 0 &&
            !IsFreeStatus(info) &&
            std::abs(FieldNumber(h, pfActionTime) - (FieldNumber(h, pfPaymentTime) + kEndOfDay)) < 1e-6) {
            ReadRecordInto(h, p);
            billing.push_back(p);
        }
    }
    db::CloseDatabase(h);
    BillingAmounts amounts;
    for (const PaymentRecord& b : billing) {
        ReadBillingAmounts(b.OrigAmount, b.CurrencyID, b.AmountFunction, amounts);
        for (const auto& [currency, cents] : amounts) {
            visit(b.PaymentTime, double(cents) / 100, currency);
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
    ForEachBillingAmount(cardId, accountId, [&](double date, double amount, qint32 currency) {
        AddToCardBillingPayment(target, cardId, date, sign * amount, currency);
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
