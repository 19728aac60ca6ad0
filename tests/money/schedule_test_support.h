// A data folder with a bank account and two cards it pays off, and helpers
// to build actions, generate and take back their schedules, recalculate
// them and read the payments tables back.
#pragma once

#include "money_test_support.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "money/account_tables_cache.h"
#include "money/payment_schedule.h"
#include "money/recalculation.h"

#include <functional>
#include <vector>

namespace schedule_test {

using namespace money_test;

// These account numbers double as ActionIDs in the billing records that Billing reads, so they
// must stay apart from the action ids, which start at 1001.
inline constexpr qint32 kCard = 11;   // paid off from kBank, two days after its payments
inline constexpr qint32 kBank = 12;
inline constexpr qint32 kCard2 = 13;  // paid off from kBank on the payment day
inline constexpr qint32 kCash = 14;

// Being inline, this is one counter for all the sources that include the header. No SetUp resets
// it, so ids go on growing from test to test and a test must not expect a particular number.
inline qint32 g_nextActionId = 1001;
inline qint32 NextActionId()
{
    return g_nextActionId++;
}

// Builds an action of a single payment: the first payment is the whole amount and the three dates
// are the same. Each call uses up an id, so a changed version of an action has to be a copy of the
// record, not a second call with the same arguments.
inline ActionRecord Base(qint32 account, quint8 special, double actionTime, double amount)
{
    ActionRecord a;
    a.ActionID = NextActionId();
    a.AccountID = account;
    // The type follows from the account number: 1 for the two cards, 3 for cash and 2 for any
    // other number. It has to agree with the types SetUp writes into Accounts.
    a.AccountTypeID = account == kCard || account == kCard2 ? 1 : (account == kCash ? 3 : 2);
    a.SpecialID = special;
    a.ActionTime = actionTime;
    a.ActionEndTime = actionTime;
    a.FirstPaymentDate = actionTime;
    a.Amount = amount;
    a.FirstPayment = amount;
    a.NumPayments = 1;
    a.CurrencyID = 1;
    a.Description = QStringLiteral("action %1").arg(a.ActionID);
    return a;
}
// Amount, first payment and count are stored as given; nothing here checks that they fit together.
inline ActionRecord Instalments(qint32 account, quint8 special, double actionTime, double amount,
                         double first, qint16 count, double firstPaymentDate = 0)
{
    ActionRecord a = Base(account, special, actionTime, amount);
    a.FirstPayment = first;
    a.NumPayments = count;
    // Zero stands for "not given", and the first payment then falls on the action's own time.
    a.FirstPaymentDate = firstPaymentDate != 0 ? firstPaymentDate : actionTime;
    return a;
}
// Leaves the first payment date out, so the record carries the action time there and the day of
// the month only in PayDay.
inline ActionRecord CardInstalments(qint32 account, quint8 payDay, double actionTime, double amount,
                             double first, qint16 count)
{
    ActionRecord a = Instalments(account, 0, actionTime, amount, first, count);
    a.PayDay = payDay;
    return a;
}
// The span lies in ActionEndTime alone: NumPayments stays 1 and FirstPayment stays the amount, as
// Base set them. PayDay is 10, the same day as the BalanceDay of the accounts.
inline ActionRecord Standing(qint32 account, quint8 special, double actionTime, double endTime,
                      double amount)
{
    ActionRecord a = Base(account, special, actionTime, amount);
    a.ActionEndTime = endTime;
    a.PayDay = 10;
    return a;
}


// Gives each test a new Accounts table and static helpers that open a payments table, do one thing
// and close it again. A test therefore holds no table open between two calls, and each read sees
// what the last call left in the table.
class ScheduleTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        Money().PaymentHorizon = PaymentHorizonDate;
        Money().ReuseFreePayments = true;
        Settings().SecondAmountCurrencyID = 1;
        Settings().WeeklyDayOff = 0;
        QString name = QStringLiteral("Accounts");
        DataStore().TableFileNames[TableNumber::Accounts] = name;
        // With false as the last argument the new table stays open and its handle is returned, so
        // the accounts can be added at once.
        const db::Handle h = CreatePDBFile(name, AccountsSchema, false);
        ASSERT_GT(h, 0);
        // The last two arguments are Payoff and ccExtraCredit. Both cards have Payoff 1 and differ
        // only in the days: 2 for kCard, 0 for kCard2.
        AddRecord(h, Account(kCard, 1, kBank, 1, 2));
        AddRecord(h, Account(kBank, 2, 0, 0, 0));
        AddRecord(h, Account(kCard2, 1, kBank, 1, 0));
        AddRecord(h, Account(kCash, 3, 0, 0, 0));
        db::CloseDatabase(h);
    }

public:
    static AccountRecord Account(qint32 id, quint8 type, qint32 balanceAccount, quint8 payoff,
                                 qint16 extraCredit)
    {
        AccountRecord a;
        a.AccountID = id;
        a.AccountTypeID = type;
        a.CurrencyID = 1;
        a.CreditCardBalanceAccountID = balanceAccount;
        a.Payoff = payoff;
        a.ccExtraCredit = extraCredit;
        a.BalanceDay = 10;
        a.Name = QStringLiteral("Account %1").arg(id);
        return a;
    }

    // Sets no PaymentsTableHandle, unlike TakeBack and Resave, which work under an open table.
    static void Rebuild(const ActionRecord& action) { RebuildActionPayments(action, false); }

    // Runs as the editor does: the account's table open for writing under
    // PaymentsTableHandle.
    static void UnderPaymentsHandle(qint32 account, const std::function<void()>& run)
    {
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
        // A failed assertion leaves only this helper: the callback is not run, and the calling
        // test goes on with the failure recorded.
        ASSERT_GT(h, 0);
        SortPaymentsDatabase(h);
        Money().PaymentsTableHandle = h;
        run();
        // Cleared before the table is closed, so that the shared state does not name a closed
        // handle.
        Money().PaymentsTableHandle = 0;
        db::CloseDatabase(h);
    }

    static void TakeBack(const ActionRecord& action)
    {
        UnderPaymentsHandle(action.AccountID, [&] { MarkAllTmpPaymentsAction(action); });
    }

    // The save of an edited action: its take-back and its new schedule.
    static void Resave(const ActionRecord& before, const ActionRecord& after)
    {
        // The handle is that of the account the action had before the edit, even when the edited
        // action names another account.
        UnderPaymentsHandle(before.AccountID, [&] { ResaveActionPayments(before, after, false); });
    }

    // Every record of the table that readers see (not free, not marked
    // deleted), in table order; of one ActionID when given.
    static std::vector<PaymentRecord> OpenPayments(qint32 account, qint32 actionId = 0)
    {
        std::vector<PaymentRecord> out;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        // A table that does not open reads as one without payments. RecordCount tells the two
        // apart, since it gives -1 for the first.
        if (h == 0) {
            return out;
        }
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            // The attributes are those of the current record, so they are asked for before the
            // loop moves on.
            if (IsFreeStatus(p.PaymentInfo) || (db::RecordAttributes(h) & db::AttrDeleted) != 0) {
                continue;
            }
            if (actionId == 0 || p.ActionID == actionId) {
                out.push_back(p);
            }
        }
        db::CloseDatabase(h);
        return out;
    }

    // The billing records toward the other account: (PaymentTime, OrigAmount).
    static std::vector<std::pair<double, double>> Billing(qint32 account, qint32 other)
    {
        // Billing records carry the other account's number as their ActionID, which is why
        // OpenPayments can pick them out by it.
        std::vector<std::pair<double, double>> out;
        for (const PaymentRecord& p : OpenPayments(account, other)) {
            EXPECT_EQ(p.PaymentInfo, InfoConfirmed);
            // Times are in days, so 23:59:59 is 86399 / 86400, about 0.99999. The tolerance of
            // 1e-8 days is just under a millisecond, enough for rounding but not for a second's
            // difference.
            EXPECT_NEAR(p.ActionTime - p.PaymentTime, (23 * 3600 + 59 * 60 + 59) / 86400.0, 1e-8);
            out.emplace_back(p.PaymentTime, p.OrigAmount);
        }
        return out;
    }

    // Takes the table's own count, without the filter of OpenPayments, so the two may differ.
    // Gives -1 when the table does not open.
    static qint32 RecordCount(qint32 account)
    {
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        const qint32 n = h != 0 ? db::RecordCount(h) : -1;
        db::CloseDatabase(h);
        return n;
    }

    // Skips free records but, unlike OpenPayments, does not look at the deleted mark. The ids can
    // be handed to EditPayment.
    static std::vector<qint32> PaymentRecordIds(qint32 account, qint32 actionId)
    {
        std::vector<qint32> ids;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            if (p.ActionID == actionId && !IsFreeStatus(p.PaymentInfo)) {
                ids.push_back(db::CurrentRecordID(h));
            }
        }
        db::CloseDatabase(h);
        return ids;
    }

    static void EditPayment(qint32 account, qint32 recordId,
                            const std::function<void(PaymentRecord&)>& change)
    {
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
        ASSERT_TRUE(db::GoToRecordID(h, recordId));
        PaymentRecord p;
        // The whole record is read first because the whole record is written back: fields that the
        // callback leaves alone keep their values.
        ReadRecordInto(h, p);
        change(p);
        // The record is put into editing before it is written, and UpdateRecord then completes the
        // change.
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(WriteRecordFrom(h, p));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }
};

// The schedule folder with Actions (and NActions) tables, so that the
// recalculation finds the actions saved through it.
class RecalculationTest : public ScheduleTest {
protected:
    void SetUp() override
    {
        ScheduleTest::SetUp();
        Create(TableNumber::Actions, QStringLiteral("Actions"), ActionsSchema);
        Create(TableNumber::NActions, QStringLiteral("NActions"), ActionsSchema);
    }

    void Create(int table, const QString& base, const QString& schema)
    {
        // The name is kept in TableFileNames because Add later opens the table through it, so
        // Create has to come before Add for the same table.
        QString name = base;
        DataStore().TableFileNames[table] = name;
        const db::Handle h = CreatePDBFile(name, schema, true);
        ASSERT_EQ(h, 0);  // created and closed
    }

    template <typename R>
    void Add(int table, const std::vector<R>& records)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(DataStore().TableFileNames[table], h, OpenModeReadWrite, 0));
        for (const R& r : records) {
            AddRecord(h, r);
        }
        db::CloseDatabase(h);
    }

    // The actions written into Actions and their schedules generated.
    void Save(const std::vector<ActionRecord>& actions)
    {
        // All the actions are in the table before the first schedule is generated, so each Rebuild
        // runs with the complete set in place.
        Add(TableNumber::Actions, actions);
        for (const ActionRecord& a : actions) {
            Rebuild(a);
        }
    }

    static void Recalculate(qint32 account)
    {
        // RecalculateAllPayments takes no argument; the account reaches it through this field,
        // which keeps its value after the call.
        Money().RecalcAccountID = account;
        RecalculateAllPayments();
    }
};


}  // namespace schedule_test
