#include "money/card_posting.h"

#include "datastore/home_currency.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "foundation/rounding.h"
#include "money/account_tables.h"
#include "money/linked_amounts.h"
#include "money/money_state.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <cmath>

namespace db = AFCoreDatabase;

namespace {

bool IsReusableFree(db::Handle handle)
{
    return quint8(FieldNumber(handle, pfPaymentInfo)) == FreePaymentInfo &&
           (db::RecordAttributes(handle) & db::AttrDeleted) == 0;
}

FreeRecordPool* PoolOf(db::Handle handle)
{
    if (Money().FreeScopeDepth == 0) {
        return nullptr;
    }
    // Schedules ask once per payment, mostly for the same table, so the
    // name is looked up once per handle (the store does not hand out a
    // closed handle's number again until 2^31 handles later).
    MoneyState& m = Money();
    if (m.LastPool == nullptr || m.LastPoolHandle != handle) {
        m.LastPool = &m.FreePools[db::TableName(handle)];
        m.LastPoolHandle = handle;
    }
    return m.LastPool;
}

// Every free record of the table, in table order.
void FillPool(db::Handle handle, FreeRecordPool& pool)
{
    pool.recordIds.clear();
    for (bool on = db::MoveFirst(handle); on; on = db::MoveNext(handle)) {
        if (IsReusableFree(handle)) {
            pool.recordIds.push_back(db::CurrentRecordID(handle));
        }
    }
    pool.complete = true;
}

bool EditFromPool(db::Handle handle, FreeRecordPool& pool)
{
    while (!pool.recordIds.empty()) {
        const qint32 id = pool.recordIds.front();
        pool.recordIds.pop_front();
        // Another record may have taken it since it was noted.
        if (db::GoToRecordID(handle, id) && IsReusableFree(handle)) {
            return db::EditRecord(handle);
        }
    }
    return false;
}

qint64 CentsOf(double amount)
{
    return qint64(RoundHalfEven(amount * 100));
}

// Adds one posting: summed into the one entry of the card's own currency,
// else kept as an entry of its own, cancelling an earlier posting it
// reverses. A currency whose entries come to 0 is dropped whole (a record
// written before postings were kept apart sums them in one entry).
void AddBillingPosting(BillingAmounts& amounts, qint32 currency, qint64 cents, bool summed)
{
    if (cents == 0) {
        return;
    }
    std::vector<qint64>& entries = amounts[currency];
    qint64 total = cents;
    for (const qint64 e : entries) {
        total += e;
    }
    if (total == 0) {
        amounts.erase(currency);
        return;
    }
    if (summed) {
        entries.assign(1, total);
        return;
    }
    if (const auto reversed = std::find(entries.begin(), entries.end(), -cents); reversed != entries.end()) {
        entries.erase(reversed);
    } else {
        entries.insert(std::upper_bound(entries.begin(), entries.end(), cents), cents);
    }
}

// The billing record's fields written from its amounts (see
// AddToCardBillingPayment); True when nothing is left and the record was
// made free.
bool WriteBillingAmounts(db::Handle handle, const BillingAmounts& amounts)
{
    double orig = 0;
    qint32 currency = 0;
    int sections = 0;
    QString function;
    for (const auto& [id, entries] : amounts) {
        for (const qint64 cents : entries) {
            if (sections++ == 0) {
                orig = double(cents) / 100;
                currency = id;
            } else {
                function += QLatin1Char('|');
            }
            function += CurrencySectionText(id, double(cents) / 100);
        }
    }
    if (sections == 0) {
        db::SetField(handle, pfOrigAmount, 0.0);
        db::SetField(handle, pfAmountFunction, QString());
        db::SetField(handle, pfPaymentInfo, QVariant::fromValue(FreePaymentInfo));
        return true;
    }
    // One amount needs no text.
    db::SetField(handle, pfOrigAmount, orig);
    db::SetField(handle, pfCurrencyID, currency);
    db::SetField(handle, pfAmountFunction, sections > 1 ? function : QString());
    return false;
}

void Commit(db::Handle handle)
{
    if (!db::UpdateRecord(handle)) {
        ErrorReport(QStringLiteral("AddToCardBillingPayment"), 100,
                    QStringLiteral("Cound not update the account"), ReportRequest());
    }
}

}  // namespace

FreeRecordScope::FreeRecordScope()
{
    ++Money().FreeScopeDepth;
}

FreeRecordScope::~FreeRecordScope()
{
    if (--Money().FreeScopeDepth == 0) {
        Money().FreePools.clear();
        Money().LastPool = nullptr;
        Money().LastPoolHandle = 0;
    }
}

void NoteFreedPaymentRecord(db::Handle handle)
{
    if (FreeRecordPool* pool = PoolOf(handle)) {
        pool->recordIds.push_back(db::CurrentRecordID(handle));
    }
}

bool HoldTakenBackRecord(db::Handle handle)
{
    if (!Money().HoldTakenBackRecords) {
        return false;
    }
    FreeRecordPool* pool = PoolOf(handle);
    if (pool == nullptr) {
        return false;
    }
    pool->releasedIds.push_back(db::CurrentRecordID(handle));
    pool->releasedHandle = handle;
    return true;
}

void FreeHeldRecords()
{
    for (auto& [name, pool] : Money().FreePools) {
        while (!pool.releasedIds.empty()) {
            const qint32 id = pool.releasedIds.front();
            pool.releasedIds.pop_front();
            const db::Handle h = pool.releasedHandle;
            if (!db::GoToRecordID(h, id)) {
                continue;
            }
            db::EditRecord(h);
            db::SetField(h, pfPaymentInfo, QVariant::fromValue(FreePaymentInfo));
            if (!db::UpdateRecord(h)) {
                ErrorReport(QStringLiteral("MarkAllTmpPaymentsAction"), 100,
                            QStringLiteral("Cound not update the account"), ReportRequest());
                return;
            }
            pool.recordIds.push_back(id);
        }
    }
}

void GetFreePaymentRecord(db::Handle handle)
{
    if (Money().ReuseFreePayments) {
        if (FreeRecordPool* pool = PoolOf(handle)) {
            // A payment the save took back is overwritten by the new one.
            while (!pool->releasedIds.empty()) {
                const qint32 id = pool->releasedIds.front();
                pool->releasedIds.pop_front();
                if (db::GoToRecordID(handle, id)) {
                    db::EditRecord(handle);
                    return;
                }
            }
            if (EditFromPool(handle, *pool)) {
                return;
            }
            if (!pool->complete) {
                FillPool(handle, *pool);
                if (EditFromPool(handle, *pool)) {
                    return;
                }
            }
        } else if (db::FindFirst(handle, pfPaymentInfo, QVariant::fromValue(FreePaymentInfo))) {
            // A free record a handheld marked deleted stays as it is: reusing
            // it would hide the new payment.
            do {
                if (IsReusableFree(handle)) {
                    db::EditRecord(handle);
                    return;
                }
            } while (db::MoveNext(handle));
        }
    }
    db::AddNew(handle);
}

bool ReadBillingAmounts(double origAmount, qint32 currency, const QString& function,
                        BillingAmounts& amounts)
{
    amounts.clear();
    if (function.isEmpty()) {
        if (const qint64 cents = CentsOf(origAmount); cents != 0) {
            amounts[currency].push_back(cents);
        }
        return true;
    }
    for (const QStringView section : QStringView(function).split(QLatin1Char('|'))) {
        const QList<QStringView> parts = section.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool isNumber = false;
        const qint32 id = parts.size() == 3 ? parts.at(1).toInt(&isNumber) : 0;
        if (!isNumber || parts.at(0) != QLatin1String("c")) {
            amounts.clear();
            return false;
        }
        if (const qint64 cents = CentsOf(FunctionNumberValue(parts.at(2))); cents != 0) {
            std::vector<qint64>& entries = amounts[id];
            entries.insert(std::upper_bound(entries.begin(), entries.end(), cents), cents);
        }
    }
    return true;
}

qint32 CardOwnCurrency(qint32 cardId)
{
    return ResolveHomeCurrency(FindAccountCurrency(cardId));
}

namespace {

// Whether the current record, of the billing day, is the billing record
// toward billingId: one of its own kind (made by AddToCardBillingPayment,
// at the day's end), not a payment whose action number happens to equal
// the account's.
bool IsBillingRecordOf(db::Handle handle, qint32 billingId, double dayEnd)
{
    const auto info = quint8(FieldNumber(handle, pfPaymentInfo));
    return !IsFreeStatus(info) && IsInfoConfirmed(info) != 0 && qint32(FieldNumber(handle, pfActionID)) == billingId &&
           std::abs(FieldNumber(handle, pfActionTime) - dayEnd) < 1e-6 &&
           (db::RecordAttributes(handle) & db::AttrDeleted) == 0;
}

// Stands on the billing record toward billingId of billingDate; false when
// there is none. In a table kept by PaymentTime and ActionTime the billing
// records end their day, so the search goes back from the day's end over
// them alone: a busy day's payments are not read.
bool GoToBillingRecord(db::Handle handle, qint32 billingId, double billingDate)
{
    const double dayEnd = billingDate + kBillingTimeOfDay;
    if (db::IsSortedBy(handle, PaymentsSortKeys)) {
        db::FindFirst(handle, pfPaymentTime, std::nextafter(billingDate, HUGE_VAL));
        while (db::MovePrevious(handle) && FieldNumber(handle, pfPaymentTime) == billingDate &&
               FieldNumber(handle, pfActionTime) > dayEnd - 1e-6) {
            if (IsBillingRecordOf(handle, billingId, dayEnd)) {
                return true;
            }
        }
        return false;
    }
    if (db::FindFirst(handle, pfPaymentTime, billingDate)) {
        do {
            if (FieldNumber(handle, pfPaymentTime) > billingDate) {
                break;
            }
            if (IsBillingRecordOf(handle, billingId, dayEnd)) {
                return true;
            }
        } while (db::MoveNext(handle));
    }
    return false;
}

}  // namespace

void AddToCardBillingPayment(db::Handle handle, qint32 billingId, double billingDate, double amount,
                             qint32 currency, qint32 cardCurrency)
{
    const bool summed = ResolveHomeCurrency(currency) == cardCurrency;
    if (GoToBillingRecord(handle, billingId, billingDate)) {
        db::EditRecord(handle);
        const QString function = db::GetField(handle, pfAmountFunction).toString();
        BillingAmounts amounts;
        bool freed = false;
        if (ReadBillingAmounts(FieldNumber(handle, pfOrigAmount),
                               qint32(FieldNumber(handle, pfCurrencyID)), function, amounts)) {
            AddBillingPosting(amounts, currency, CentsOf(amount), summed);
            freed = WriteBillingAmounts(handle, amounts);
        } else {
            // Not a text this program writes: added to as it stands.
            QString added = function;
            AddAmountToFunction(added, amount, currency);
            db::SetField(handle, pfAmountFunction, added);
        }
        Commit(handle);
        if (freed) {
            NoteFreedPaymentRecord(handle);
        }
        return;
    }
    // Nothing posted: no record, as when postings come back to 0.
    if (CentsOf(amount) == 0) {
        return;
    }

    PaymentRecord billing;
    billing.PaymentTime = billingDate;
    billing.ActionTime = billingDate + kBillingTimeOfDay;
    billing.ActionID = billingId;
    billing.PaymentInfo = InfoConfirmed;
    billing.PaymentNum = 1;
    billing.TotPaymentNum = 1;
    billing.OrigAmount = double(CentsOf(amount)) / 100;
    billing.CurrencyID = currency;
    GetFreePaymentRecord(handle);
    WriteRecordFrom(handle, billing);
    Commit(handle);
}

CardPostingInfo ReadCardPostingInfo(qint32 cardAccountId, const QString& procedure)
{
    CardPostingInfo info;
    QString name;
    if (const db::Handle held = HeldAccountsHandle(); held != 0) {
        info.balanceAccountId = GetAccountCardInfo(cardAccountId, info.payoff, info.extraCredit, name, held);
        info.cardCurrency = CardOwnCurrency(cardAccountId);
        return info;
    }
    if (!OpenAccountsDatabase(OpenModeRead)) {
        ErrorReport(procedure, 100, QStringLiteral("Cound not open accounts"), ReportRequest());
        return info;
    }
    info.balanceAccountId =
        GetAccountCardInfo(cardAccountId, info.payoff, info.extraCredit, name);
    CloseAccountsDatabase();
    info.cardCurrency = CardOwnCurrency(cardAccountId);
    return info;
}
