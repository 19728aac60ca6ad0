// Every account's own two tables: its payments ("P" & AccountID), the
// schedule generated from its actions, and its balances ("B" & AccountID),
// the balances the user stated or fixed for particular days.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

// One payment, the fields of the payments layout in order.
struct PaymentRecord {
    DateValue PaymentTime = 0;  // the day the payment falls on
    DateValue ActionTime = 0;   // the occurrence that produced it
    qint32 ActionID = 0;        // for a card billing record: the other account
    double PaymentAmount = 0;   // fixed or typed amount in the account's currency
    quint8 PaymentInfo = 0;     // flags and status
    qint16 PaymentNum = 0;
    qint16 TotPaymentNum = 0;
    double OrigAmount = 0;  // in CurrencyID
    qint32 CurrencyID = 0;
    QString AmountFunction;  // linked-amount text; empty for a plain amount
    QString Description;
    QString Reference;

    static constexpr auto Fields()
    {
        using R = PaymentRecord;
        return std::make_tuple(&R::PaymentTime, &R::ActionTime, &R::ActionID, &R::PaymentAmount,
                               &R::PaymentInfo, &R::PaymentNum, &R::TotPaymentNum, &R::OrigAmount,
                               &R::CurrencyID, &R::AmountFunction, &R::Description,
                               &R::Reference);
    }
};

// The balance of the account at the end of a day.
struct BalanceRecord {
    DateValue Date = 0;
    double Balance = 0;
    quint8 BalanceInfo = 0;

    static constexpr auto Fields()
    {
        using R = BalanceRecord;
        return std::make_tuple(&R::Date, &R::Balance, &R::BalanceInfo);
    }
};

// Field positions of the payments layout.
enum PaymentField : qint32 {
    pfPaymentTime = 0,
    pfActionTime = 1,
    pfActionID = 2,
    pfPaymentAmount = 3,
    pfPaymentInfo = 4,
    pfPaymentNum = 5,
    pfTotPaymentNum = 6,
    pfOrigAmount = 7,
    pfCurrencyID = 8,
    pfAmountFunction = 9,
    pfDescription = 10,
    pfReference = 11,
};
inline constexpr qint32 kPaymentFieldCount = 12;
inline constexpr qint32 kBalanceFieldCount = 3;

// PaymentInfo and BalanceInfo bits.
inline constexpr quint8 InfoUserFlag = 0x01;
inline constexpr quint8 InfoFixed = 0x02;
inline constexpr quint8 InfoConfirmed = 0x04;
// PaymentStatus values (the byte divided by 16).
inline constexpr quint8 StatusGenerated = 0;
inline constexpr quint8 StatusDateEdited = 3;
inline constexpr quint8 StatusAmountEdited = 4;
inline constexpr quint8 StatusDateAndAmountEdited = 5;
inline constexpr quint8 StatusFree = 10;
// A bank statement's line: matched with a planned payment (6) or imported
// (7). Linked to an action it stands for one occurrence of it.
inline constexpr quint8 StatusMatchedLine = 6;
inline constexpr quint8 StatusImportedLine = 7;
// The whole byte of a free record, ready for reuse.
inline constexpr quint8 FreePaymentInfo = 160;

inline const QString PaymentsSortKeys = QStringLiteral("PaymentTime,ActionTime");
inline const QString BalancesSortKeys = QStringLiteral("Date");

inline constexpr quint8 PaymentStatus(quint8 info)
{
    return quint8(info / 16);
}
// Readers skip every record of status 10 (free), whatever its low bits.
inline constexpr bool IsFreeStatus(quint8 info)
{
    return PaymentStatus(info) == StatusFree;
}
inline constexpr bool IsBankLineStatus(quint8 info)
{
    return PaymentStatus(info) == StatusMatchedLine || PaymentStatus(info) == StatusImportedLine;
}
// The amount was fixed or typed by the user: PaymentAmount is the value.
inline constexpr bool UsesPaymentAmount(quint8 info)
{
    const quint8 status = PaymentStatus(info);
    return (info & InfoFixed) != 0 || (status != StatusGenerated && status != StatusDateEdited);
}
// Whether a table open mode lets the handle write (the bit of value 2).
bool IsWritingMode(int mode);
// 1 when the confirmed bit is set, else 0.
qint32 IsInfoConfirmed(quint8 info);
// The current record carries the deleted mark of a handheld device.
bool IsRecordMarkedDeleted(AFCoreDatabase::Handle handle);

QString PaymentsTableFileName(qint32 accountId);
QString BalancesTableFileName(qint32 accountId);
// Whether the account's payments or balances table was found damaged,
// foreign or lost: its rows and balance are unknown, not empty.
bool AccountTablesDamaged(qint32 accountId);

// The account's table, created empty when missing and rebuilt in the current
// layout (records kept) when its field count differs; 0 when it cannot be
// opened. The caller owns the handle.
AFCoreDatabase::Handle OpenPaymentsDatabase(qint32 accountId, int mode);
AFCoreDatabase::Handle OpenBalancesDatabase(qint32 accountId, int mode);
// Sorted by PaymentTime, ActionTime (balances by Date) when the table has a
// record; a refused sort is not reported.
void SortPaymentsDatabase(AFCoreDatabase::Handle handle);
void SortBalancesDatabase(AFCoreDatabase::Handle handle);
// Creates whichever of the two tables is missing, and closes both.
void CreateAccountTables(qint32 accountId);
// The tables of an account just made: a file already under its identifier
// (left by a crash or copied in by hand) is set aside first and never
// taken for its table (SetAsideTablesOfNewAccount), then both are made.
void CreateNewAccountTables(qint32 accountId);
// Deletes "P" & AccountID, and "B" & AccountID when alsoBalances, without a
// report when a file cannot be deleted. The account's tables are first taken
// out of the cache, which would otherwise keep them from being deleted.
void DeleteAccountTables(qint32 accountId, bool alsoBalances);

// The payments tables one operation writes reach their files together at
// its end, one write per table (a crash keeps a table's part whole or drops
// it). A write the disk refuses is fatal, as any failed commit of these
// tables, reported for procedure. Nested groups end with the outermost.
class PaymentsCommitGroup {
public:
    explicit PaymentsCommitGroup(const QString& procedure);
    ~PaymentsCommitGroup() noexcept(false);
    PaymentsCommitGroup(const PaymentsCommitGroup&) = delete;
    PaymentsCommitGroup& operator=(const PaymentsCommitGroup&) = delete;

private:
    QString procedure_;
};

// Whether the action has payments the user changed and did not confirm:
// fixed ones (counted) or ones whose date or amount was edited.
bool ActionHasEditedPayments(bool useCache, const ActionRecord& action, qint32 accountId,
                             qint16& count, bool stopAtFirst);
