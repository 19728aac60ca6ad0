// Helpers for the money engine's tests: payments, balances and rate records
// written into real tables of the test's data folder.
#pragma once

#include "datastore/table_access.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "testenv.h"

#include <QList>
#include <QPair>
#include <QString>
#include <gtest/gtest.h>

namespace money_test {

namespace db = AFCoreDatabase;

// A fresh data folder per test; the engine's tables are closed before the
// folder goes.
class MoneyTest : public DataFolderTest {
protected:
    void TearDown() override
    {
        ResetMoneyState();
        DataFolderTest::TearDown();
    }
};

inline double Day(int year, int month, int day)
{
    return DateSerial(year, month, day);
}

inline PaymentRecord Payment(double date, double origAmount, qint32 currency = 1, quint8 info = 0,
                             const QString& function = QString(), double paymentAmount = 0)
{
    PaymentRecord p;
    p.PaymentTime = date;
    p.ActionTime = date;
    p.ActionID = 1;
    p.PaymentAmount = paymentAmount;
    p.PaymentInfo = info;
    p.PaymentNum = 1;
    p.TotPaymentNum = 1;
    p.OrigAmount = origAmount;
    p.CurrencyID = currency;
    p.AmountFunction = function;
    return p;
}

// A payment valued by one rule: 0 typed (PaymentAmount), 1 linked (an
// amount function), 2 free, any other plain (OrigAmount in the currency).
inline PaymentRecord PaymentOfRule(int rule, double date, qint32 currency, double amount)
{
    switch (rule) {
    case 0:
        return Payment(date, 999, currency, 0x02, QString(), amount);
    case 1:
        return Payment(date, 0, currency, 0x30, QStringLiteral("c %1 t0 %2").arg(currency).arg(amount));
    case 2:
        return Payment(date, amount, currency, 160);
    default:
        return Payment(date, amount, currency);
    }
}

// Adds the record to the open table; marks it deleted when asked.
template <typename R>
void AddRecord(db::Handle h, const R& record, bool markDeleted = false)
{
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(WriteRecordFrom(h, record));
    ASSERT_TRUE(db::UpdateRecord(h));
    if (markDeleted) {
        ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
    }
}

inline void AddPayments(qint32 accountId, const QList<PaymentRecord>& payments,
                        bool markDeleted = false)
{
    const db::Handle h = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
    ASSERT_GT(h, 0);
    for (const PaymentRecord& p : payments) {
        AddRecord(h, p, markDeleted);
    }
    SortPaymentsDatabase(h);
    db::CloseDatabase(h);
}

inline void AddBalance(qint32 accountId, double date, double balance, bool markDeleted = false)
{
    const db::Handle h = OpenBalancesDatabase(accountId, OpenModeReadWrite);
    ASSERT_GT(h, 0);
    AddRecord(h, BalanceRecord{date, balance, 0}, markDeleted);
    SortBalancesDatabase(h);
    db::CloseDatabase(h);
}

// Writes (date, rate) records into the series file, creating it when missing.
inline void AddRates(const QString& fileName, const QList<QPair<double, float>>& rates)
{
    db::Handle h = 0;
    if (!OpenPDBFile(fileName, h, OpenModeReadWrite, 0)) {
        CreateRatesDatabase(fileName);
        ASSERT_TRUE(OpenPDBFile(fileName, h, OpenModeReadWrite, 0));
    }
    for (const auto& [date, rate] : rates) {
        AddRecord(h, RateRecord{date, rate});
    }
    db::CloseDatabase(h);
}

// Writes one record through the handle and reads it back; false when the
// store refused (a closed or read-only handle).
inline bool WritesThrough(db::Handle h, double date)
{
    if (!db::AddNew(h) || !WriteRecordFrom(h, Payment(date, 1)) || !db::UpdateRecord(h)) {
        return false;
    }
    return db::GetField(h, pfPaymentTime).toDouble() == date;
}

}  // namespace money_test
