// Record structures of the data tables: the fields of each table's schema
// (table_schemas.h) in schema order, with the C++ type of each type word
// (long qint32, integer qint16, byte quint8, single float, double and date
// double, string QString, boolean bool). Each structure lists its fields once
// (Fields()); that list is the whole conversion to and from a store record.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QVariant>

#include <tuple>
#include <type_traits>

using DateValue = double;  // days since 1899-12-30, the time of day as fraction

struct CategoryRecord {
    qint32 CategoryID = 0;
    qint16 Order = 0;
    quint8 CategorySign = 0;
    qint32 CategoryFatherID = 0;
    quint8 CategoryStatus = 0;
    quint8 CategoryFutureModelID = 0;
    double CategoryFutureValue = 0;
    double TotalAmount = 0;
    bool TotalAmountCalcProblems = false;
    qint32 TotalActions = 0;
    bool IsOpen = false;
    double DefValue = 0;
    qint32 DefCurrency = 0;
    float DefQ = 0;
    double MonthlyBudget = 0;
    double TotalBudget = 0;
    quint8 BudgetType = 0;
    qint32 Sync = 0;
    qint32 GID = 0;

    static constexpr auto Fields()
    {
        using R = CategoryRecord;
        return std::make_tuple(&R::CategoryID, &R::Order, &R::CategorySign, &R::CategoryFatherID,
                               &R::CategoryStatus, &R::CategoryFutureModelID,
                               &R::CategoryFutureValue, &R::TotalAmount,
                               &R::TotalAmountCalcProblems, &R::TotalActions, &R::IsOpen,
                               &R::DefValue, &R::DefCurrency, &R::DefQ, &R::MonthlyBudget,
                               &R::TotalBudget, &R::BudgetType, &R::Sync, &R::GID);
    }
};

struct AccountRecord {
    qint32 AccountID = 0;
    quint8 AccountTypeID = 0;
    qint32 CurrencyID = 0;
    qint32 CreditCardBalanceAccountID = 0;
    quint8 CreditCardTypeID = 0;
    quint8 BalanceDay = 0;
    DateValue ValidUntil = 0;
    double CreditLimit = 0;
    qint32 InternetAccessID = 0;
    quint8 AccountActivatedID = 0;
    QString Name;
    QString Num;
    DateValue InternetLastSync = 0;
    DateValue InternetLastTry = 0;
    DateValue InternetUserAsk = 0;
    quint8 InternetLastFailReason = 0;
    qint16 InternetAutoSyncFreq = 0;
    QString InternetCode;
    QString InternetUserName;
    QString InternetPassword;
    QString Description;
    qint16 ccExtraCredit = 0;
    QString ccTerminalNum;
    qint32 Sync = 0;
    qint32 GID = 0;
    quint8 Payoff = 0;

    static constexpr auto Fields()
    {
        using R = AccountRecord;
        return std::make_tuple(
            &R::AccountID, &R::AccountTypeID, &R::CurrencyID, &R::CreditCardBalanceAccountID,
            &R::CreditCardTypeID, &R::BalanceDay, &R::ValidUntil, &R::CreditLimit,
            &R::InternetAccessID, &R::AccountActivatedID, &R::Name, &R::Num, &R::InternetLastSync,
            &R::InternetLastTry, &R::InternetUserAsk, &R::InternetLastFailReason,
            &R::InternetAutoSyncFreq, &R::InternetCode, &R::InternetUserName,
            &R::InternetPassword, &R::Description, &R::ccExtraCredit, &R::ccTerminalNum, &R::Sync,
            &R::GID, &R::Payoff);
    }
};

struct ActionRecord {
    qint32 ActionID = 0;
    DateValue ActionTime = 0;
    DateValue ActionEndTime = 0;
    qint32 ActionWhereID = 0;
    qint32 Sync = 0;
    qint32 GID = 0;
    quint8 AccountTypeID = 0;
    qint32 AccountID = 0;
    quint8 SpecialID = 0;
    quint8 PayTypeID = 0;
    quint8 PayDay = 0;
    DateValue StatStartDate = 0;
    qint16 StatMonthCount = 0;
    double Amount = 0;
    float Discount = 0;
    float VATPer = 0;
    qint16 TaxYear = 0;
    quint8 TaxMonth = 0;
    qint16 NumPayments = 0;
    double FirstPayment = 0;
    DateValue FirstPaymentDate = 0;
    qint32 CurrencyID = 0;
    quint8 ActionStatusID = 0;
    DateValue StatusTime = 0;
    QString AmountFunction;
    QString CheckNum;
    QString Description;
    QString Invoice;
    QString Receipt;

    static constexpr auto Fields()
    {
        using R = ActionRecord;
        return std::make_tuple(
            &R::ActionID, &R::ActionTime, &R::ActionEndTime, &R::ActionWhereID, &R::Sync, &R::GID,
            &R::AccountTypeID, &R::AccountID, &R::SpecialID, &R::PayTypeID, &R::PayDay,
            &R::StatStartDate, &R::StatMonthCount, &R::Amount, &R::Discount, &R::VATPer,
            &R::TaxYear, &R::TaxMonth, &R::NumPayments, &R::FirstPayment, &R::FirstPaymentDate,
            &R::CurrencyID, &R::ActionStatusID, &R::StatusTime, &R::AmountFunction, &R::CheckNum,
            &R::Description, &R::Invoice, &R::Receipt);
    }
};

struct ActionCategoryRecord {
    qint32 ActionID = 0;
    qint16 Order = 0;
    qint16 WorkEria = 0;
    qint32 CategoryID = 0;
    double Amount = 0;
    float Quantity = 0;
    qint32 Sync = 0;
    qint32 GID = 0;
    qint32 UID = 0;

    static constexpr auto Fields()
    {
        using R = ActionCategoryRecord;
        return std::make_tuple(&R::ActionID, &R::Order, &R::WorkEria, &R::CategoryID, &R::Amount,
                               &R::Quantity, &R::Sync, &R::GID, &R::UID);
    }
};

// Whether a row of a child table (category, person or budget lines) counts
// for a reader outside the detail editor: a work copy of an edit still open
// (WorkEria 1) does not, a committed row that edit hides (2) still does.
inline bool ChildRowCounts(qint32 workEria)
{
    return ((workEria % 4) + 4) % 4 != 1;
}

struct ActionPersonRecord {
    qint32 ActionID = 0;
    qint16 Order = 0;
    qint16 WorkEria = 0;
    qint32 PersonID = 0;
    double Amount = 0;
    qint32 Sync = 0;
    qint32 GID = 0;
    qint32 UID = 0;

    static constexpr auto Fields()
    {
        using R = ActionPersonRecord;
        return std::make_tuple(&R::ActionID, &R::Order, &R::WorkEria, &R::PersonID, &R::Amount,
                               &R::Sync, &R::GID, &R::UID);
    }
};

struct CurrencyRecord {
    qint32 CurrencyID = 0;
    quint8 CurrencyType = 0;
    QString CurrencyName;
    QString Description;
    qint32 Sync = 0;
    qint32 GID = 0;

    static constexpr auto Fields()
    {
        using R = CurrencyRecord;
        return std::make_tuple(&R::CurrencyID, &R::CurrencyType, &R::CurrencyName,
                               &R::Description, &R::Sync, &R::GID);
    }
};

struct PersonRecord {
    qint32 PersonID = 0;
    double TotalAmount = 0;
    bool TotalAmountCalcProblems = false;
    qint32 TotalActions = 0;
    QString PersonName;
    quint8 PersonIcon = 0;
    quint8 PersonType = 0;
    QString Remark;
    qint32 Sync = 0;
    qint32 GID = 0;

    static constexpr auto Fields()
    {
        using R = PersonRecord;
        return std::make_tuple(&R::PersonID, &R::TotalAmount, &R::TotalAmountCalcProblems,
                               &R::TotalActions, &R::PersonName, &R::PersonIcon, &R::PersonType,
                               &R::Remark, &R::Sync, &R::GID);
    }
};

// A record of UserVendors.
struct VendorRecord {
    qint32 VendorID = 0;
    QString VendorName;
    qint32 VendorFatherID = 0;
    bool IsOpen = false;
    QString VendorDescription;
    qint32 Sync = 0;
    qint32 GID = 0;

    static constexpr auto Fields()
    {
        using R = VendorRecord;
        return std::make_tuple(&R::VendorID, &R::VendorName, &R::VendorFatherID, &R::IsOpen,
                               &R::VendorDescription, &R::Sync, &R::GID);
    }
};

struct CategoryBudgetRecord {
    qint32 CategoryID = 0;
    qint16 Order = 0;
    qint16 WorkEria = 0;
    DateValue DateStart = 0;
    DateValue DateEnd = 0;
    double Amount = 0;
    qint32 Sync = 0;
    qint32 GID = 0;
    qint32 UID = 0;

    static constexpr auto Fields()
    {
        using R = CategoryBudgetRecord;
        return std::make_tuple(&R::CategoryID, &R::Order, &R::WorkEria, &R::DateStart,
                               &R::DateEnd, &R::Amount, &R::Sync, &R::GID, &R::UID);
    }
};

// A record of CategoriesMSum or PersonsMSum.
struct MSumRecord {
    DateValue Date = 0;
    qint32 ID = 0;
    qint32 ID2 = 0;
    QString TotalAmountFunction;
    qint32 TotalActions = 0;

    static constexpr auto Fields()
    {
        using R = MSumRecord;
        return std::make_tuple(&R::Date, &R::ID, &R::ID2, &R::TotalAmountFunction,
                               &R::TotalActions);
    }
};

// A record of a personal-field table: one value of a user-defined field
// (FieldID, the field's DefID 10000..10999) of the record whose key is ID.
struct PersonalFieldRecord {
    qint32 ID = 0;
    qint32 FieldID = 0;
    QString Value;
    qint32 Sync = 0;
    qint32 GID = 0;

    static constexpr auto Fields()
    {
        using R = PersonalFieldRecord;
        return std::make_tuple(&R::ID, &R::FieldID, &R::Value, &R::Sync, &R::GID);
    }
};

// One number of the current record (AFCoreDatabase::GetNumberField), for
// walks that test a few fields of many records; 0 when it cannot be read, as
// GetField(...).toDouble() gives.
inline double FieldNumber(AFCoreDatabase::Handle handle, qint32 fieldIndex)
{
    double value = 0;
    AFCoreDatabase::GetNumberField(handle, fieldIndex, value);
    return value;
}

// --- conversion, one way for every structure ---------------------------------

template <typename R>
constexpr int RecordFieldCount()
{
    return int(std::tuple_size_v<decltype(R::Fields())>);
}

// The whole structure as a store record, fields in schema order.
template <typename R>
AFCoreDatabase::Record ToStoreRecord(const R& source)
{
    AFCoreDatabase::Record record;
    record.reserve(RecordFieldCount<R>());
    std::apply([&](auto... member) { (record.append(QVariant::fromValue(source.*member)), ...); },
               R::Fields());
    return record;
}

// Fills the structure from a store record; fields the record lacks become
// zero or empty.
template <typename R>
void FromStoreRecord(const AFCoreDatabase::Record& record, R& target)
{
    int index = 0;
    std::apply(
        [&](auto... member) {
            auto take = [&](auto m) {
                using T = std::remove_cvref_t<decltype(target.*m)>;
                target.*m = index < record.size() ? record.at(index).template value<T>() : T{};
                ++index;
            };
            (take(member), ...);
        },
        R::Fields());
}

// Reads the current record of an open table into the structure.
template <typename R>
bool ReadRecordInto(AFCoreDatabase::Handle handle, R& target)
{
    AFCoreDatabase::Record record;
    if (!AFCoreDatabase::ReadRecord(handle, record)) {
        return false;
    }
    FromStoreRecord(record, target);
    return true;
}

// Writes the whole structure into the record being added or edited.
template <typename R>
bool WriteRecordFrom(AFCoreDatabase::Handle handle, const R& source)
{
    // One list per structure, refilled in place: each value keeps its type,
    // so setValue overwrites it without making a QVariant anew. (The store
    // shares the list only until the record is written.)
    static thread_local AFCoreDatabase::Record record = ToStoreRecord(R{});
    QVariant* field = record.data();
    std::apply([&](auto... member) { ((field++)->setValue(source.*member), ...); }, R::Fields());
    return AFCoreDatabase::WriteRecord(handle, record);
}
