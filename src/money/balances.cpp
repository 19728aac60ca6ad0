#include "money/balances.h"

#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "money/linked_amounts.h"
#include "money/money_state.h"
#include "money/payment_values.h"
#include "money/rates.h"


namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kBalanceDateField = 0;
constexpr qint32 kBalanceField = 1;

// Whether the table is kept in order of its first field (payments by
// PaymentTime, balances by Date).
bool SortedByFirstField(db::Handle handle, const QString& fieldName)
{
    const QString first = db::SortKeys(handle).section(QLatin1Char(','), 0, 0).trimmed();
    return first == QLatin1String("0") || first.compare(fieldName, Qt::CaseInsensitive) == 0;
}

// The latest balance record dated on or before the date that is not marked
// deleted and reads; false when there is none.
bool LatestBalanceRecord(db::Handle handle, double date, double& balance, double& recordDate)
{
    auto usable = [&]() {
        double d = 0;
        double b = 0;
        if (!db::GetNumberField(handle, kBalanceDateField, d) ||
            !db::GetNumberField(handle, kBalanceField, b) || IsRecordMarkedDeleted(handle) || d > date) {
            return false;
        }
        balance = b;
        recordDate = d;
        return true;
    };
    if (db::RecordCount(handle) <= 0) {
        return false;
    }
    if (!SortedByFirstField(handle, QStringLiteral("Date"))) {
        // No order to search by: the latest usable record of all.
        bool found = false;
        double bestBalance = 0;
        double bestDate = 0;
        for (bool on = db::MoveFirst(handle); on; on = db::MoveNext(handle)) {
            if (usable() && (!found || recordDate >= bestDate)) {
                found = true;
                bestBalance = balance;
                bestDate = recordDate;
            }
        }
        balance = bestBalance;
        recordDate = bestDate;
        return found;
    }
    // Stand after the last record of the date (the store leaves a miss on the
    // first later record), then walk back past deleted and unreadable ones.
    if (db::FindFirst(handle, kBalanceDateField, date)) {
        while (db::MoveNext(handle) && FieldNumber(handle, kBalanceDateField) <= date) {
        }
    }
    for (bool on = db::MovePrevious(handle); on; on = db::MovePrevious(handle)) {
        if (usable()) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CurrentPaymentValue(db::Handle h, double& value)
{
    value = 0;
    // Cheapest tests first: this is what a balance costs for each payment.
    double infoNumber = 0;
    if (!db::GetNumberField(h, pfPaymentInfo, infoNumber)) {
        return true;
    }
    const auto info = quint8(infoNumber);
    if (IsFreeStatus(info) || IsRecordMarkedDeleted(h)) {
        return true;
    }
    const MoneyState& m = Money();
    if (UsesPaymentAmount(info)) {
        value = FieldNumber(h, pfPaymentAmount);
        return true;
    }
    // Most payments have no function: known without reading the text.
    if (db::TextFieldLength(h, pfAmountFunction) > 0) {
        const QString function = db::GetField(h, pfAmountFunction).toString();
        const double paymentTime = FieldNumber(h, pfPaymentTime);
        return !CalcAmountFunction(function, paymentTime, m.AccountCurrencyID, value);
    }
    const qint32 currency = ResolveHomeCurrency(qint32(FieldNumber(h, pfCurrencyID)));
    const qint32 accountCurrency = ResolveHomeCurrency(m.AccountCurrencyID);
    const double orig = FieldNumber(h, pfOrigAmount);
    if (orig == 0) {
        return true;
    }
    if (currency == accountCurrency) {
        value = orig;
        return true;
    }
    const double paymentTime = FieldNumber(h, pfPaymentTime);
    const ConversionRatesState& c = m.Conversion;
    if (c.active && c.toCurrency == currency) {
        if (!c.tableFound) {
            return false;
        }
        value = ConvertAtExactDate(paymentTime, orig);
        return true;
    }
    // The rate of the payment's day, or the one then in force when the table
    // has no record of that day.
    double rate = 0;
    if (!FindTableRate(paymentTime, RatesTableName(currency, accountCurrency, Settings().RatesSource), rate)) {
        return false;
    }
    value = ConvertAtTableRate(orig, rate, currency < accountCurrency);
    return true;
}


void FindBalance(double date, db::Handle balancesHandle, db::Handle paymentsHandle,
                 double knownBalance, double knownDate, bool keepPositions, double& balance,
                 quint8& exact, bool& ok)
{
    qint32 balancesPosition = -1;
    qint32 paymentsPosition = -1;
    if (keepPositions) {
        balancesPosition = db::CurrentRecordIndex(balancesHandle);
        paymentsPosition = db::CurrentRecordIndex(paymentsHandle);
    }

    double base = 0;
    double startDay = NoBalanceDate;
    double recordDate = 0;
    if (balancesHandle != 0 && LatestBalanceRecord(balancesHandle, date, base, recordDate)) {
        startDay = recordDate + 1;
    }
    if (knownDate <= date && knownDate >= startDay) {
        base = knownBalance;
        startDay = knownDate + 1;
    }
    if (startDay > date) {
        balance = base;
        exact = 1;
        ok = true;
    } else {
        exact = 0;
        double sum = 0;
        if (!KeptPaymentsAmount(paymentsHandle, startDay, date, sum, ok)) {
            ok = FindPaymentsAmount(paymentsHandle, startDay, date, sum);
        }
        balance = base + sum;
    }
    // A table that could not be opened leaves the balance unknown.
    if (balancesHandle == 0) {
        ok = false;
    }

    if (keepPositions) {
        if (balancesPosition >= 0) {
            db::GoToRecordIndex(balancesHandle, balancesPosition);
        }
        if (paymentsPosition >= 0) {
            db::GoToRecordIndex(paymentsHandle, paymentsPosition);
        }
    }
}

bool SafeFindBalance(double date, qint32 accountId, double& balance)
{
    return SafeFindBalanceIn(date, accountId, FindAccountCurrency(accountId), balance);
}

bool SafeFindBalanceIn(double date, qint32 accountId, qint32 currency, double& balance)
{
    // The main window's handles and account currency belong to whatever
    // operation is running; they are lent for this call and given back.
    MoneyState& m = Money();
    const db::Handle savedPayments = m.PaymentsTableHandle;
    const db::Handle savedBalances = m.BalancesTableHandle;
    const qint32 savedCurrency = m.AccountCurrencyID;
    if (currency != 0) {
        m.AccountCurrencyID = currency;
    }

    m.BalancesTableHandle = OpenBalancesDatabase(accountId, OpenModeReadWrite);
    SortBalancesDatabase(m.BalancesTableHandle);
    m.PaymentsTableHandle = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
    SortPaymentsDatabase(m.PaymentsTableHandle);
    quint8 exact = 0;
    bool ok = false;
    balance = 0;
    FindBalance(date, m.BalancesTableHandle, m.PaymentsTableHandle, 0, NoBalanceDate, false,
                balance, exact, ok);
    for (const db::Handle handle : {m.BalancesTableHandle, m.PaymentsTableHandle}) {
        if (handle != 0) {
            db::CloseDatabase(handle);
        }
    }

    m.PaymentsTableHandle = savedPayments;
    m.BalancesTableHandle = savedBalances;
    m.AccountCurrencyID = savedCurrency;
    return ok;
}

bool PaymentsInTimeOrder(db::Handle paymentsHandle)
{
    return SortedByFirstField(paymentsHandle, QStringLiteral("PaymentTime"));
}

bool FindPaymentsAmount(db::Handle paymentsHandle, double fromDate, double toDate, double& sum)
{
    sum = 0;
    if (paymentsHandle == 0) {
        return false;
    }
    // Each rate table the payments need is read once for the whole run.
    const RateTablePool rates;
    if (!SortedByFirstField(paymentsHandle, QStringLiteral("PaymentTime"))) {
        // No order to rely on: every record is looked at.
        for (bool on = db::MoveFirst(paymentsHandle); on; on = db::MoveNext(paymentsHandle)) {
            const double time = FieldNumber(paymentsHandle, pfPaymentTime);
            if (time < fromDate || time > toDate) {
                continue;
            }
            double value = 0;
            if (!CurrentPaymentValue(paymentsHandle, value)) {
                return false;
            }
            sum += value;
        }
        return true;
    }
    // In date order the range runs from the first payment dated on or after
    // fromDate to the last dated on or before toDate: both ends are found by
    // search, so the records in between need no date test.
    qint32 end = db::RecordCount(paymentsHandle);
    if (db::FindFirst(paymentsHandle, pfPaymentTime, toDate)) {
        while (db::MoveNext(paymentsHandle) && FieldNumber(paymentsHandle, pfPaymentTime) <= toDate) {
        }
    }
    if (db::CurrentRecordIndex(paymentsHandle) >= 0) {
        end = db::CurrentRecordIndex(paymentsHandle);
    }
    db::FindFirst(paymentsHandle, pfPaymentTime, fromDate);
    qint32 index = db::CurrentRecordIndex(paymentsHandle);
    if (index < 0) {
        return true;
    }
    for (; index < end; ++index, db::MoveNext(paymentsHandle)) {
        double value = 0;
        if (!CurrentPaymentValue(paymentsHandle, value)) {
            return false;
        }
        sum += value;
    }
    return true;
}

void ConvertPaymentAmount(const PaymentRecord& payment, qint32 secondCurrency, double& secondAmount,
                          double& accountAmount, bool& secondOk, bool& accountOk)
{
    MoneyState& m = Money();
    ConversionRatesState& c = m.Conversion;
    const qint32 ratesSource = Settings().RatesSource;
    secondOk = false;
    accountOk = false;
    secondAmount = 0;
    accountAmount = 0;

    if (UsesPaymentAmount(payment.PaymentInfo)) {
        accountAmount = payment.PaymentAmount;
        accountOk = true;
    } else if (!payment.AmountFunction.isEmpty()) {
        accountOk = !CalcAmountFunction(payment.AmountFunction, payment.PaymentTime,
                                        m.AccountCurrencyID, accountAmount);
    } else if (SameCurrency(payment.CurrencyID, m.AccountCurrencyID)) {
        accountAmount = payment.OrigAmount;
        accountOk = true;
    } else if (SameCurrency(payment.CurrencyID, secondCurrency) && c.active) {
        secondAmount = payment.OrigAmount;
        secondOk = true;
        if (c.tableFound) {
            // Backwards through the open conversion, from its to currency.
            double rateUsed = 0;
            double rateDate = 0;
            c.multiply = !c.multiply;
            accountAmount = ConvertAtDate(payment.PaymentTime, payment.OrigAmount, rateUsed, rateDate);
            c.multiply = !c.multiply;
            accountOk = true;
        } else {
            accountAmount = 0;
            accountOk = payment.OrigAmount == 0;
        }
    } else {
        if (ConvertCurrencyAmount(payment.PaymentTime, payment.OrigAmount, payment.CurrencyID,
                                  m.AccountCurrencyID, ratesSource, accountAmount)) {
            accountOk = true;
        } else {
            accountAmount = 0;
            accountOk = payment.OrigAmount == 0;
        }
    }

    if (!secondOk && accountOk) {
        if (!c.active) {
            secondAmount = accountAmount;
            secondOk = true;
        } else if (c.tableFound) {
            double rateUsed = 0;
            double rateDate = 0;
            secondAmount = ConvertAtDate(payment.PaymentTime, accountAmount, rateUsed, rateDate);
            secondOk = true;
        } else {
            secondAmount = 0;
            secondOk = accountAmount == 0;
        }
    }

    if (!secondOk && (payment.PaymentInfo & InfoFixed) == 0) {
        if (!payment.AmountFunction.isEmpty()) {
            secondOk = !CalcAmountFunction(payment.AmountFunction, payment.PaymentTime,
                                           secondCurrency, secondAmount);
        } else if (!SameCurrency(payment.CurrencyID, m.AccountCurrencyID) &&
                   !(c.active && SameCurrency(payment.CurrencyID, secondCurrency))) {
            double converted = 0;
            if (ConvertCurrencyAmount(payment.PaymentTime, payment.OrigAmount, payment.CurrencyID,
                                      secondCurrency, ratesSource, converted)) {
                secondAmount = converted;
                secondOk = true;
            }
        }
    }
}
