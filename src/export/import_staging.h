// The staging records the import's field assignment writes into, one per
// target with its companions and the flags that tell the commit which
// columns a record gave. They live in ExportState() for the whole program;
// BeginImportRecord resets the one of the run's table code. The bank line,
// category and Finance item records the QIF reader writes to as well stay
// beside them in ExportState() (StagingPayment, StagingLineKind,
// StagingCategory, StagingCurrency).
#pragma once

#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "money/rates.h"

#include <QString>
#include <QtGlobal>

#include <bitset>

// Column ids the assignment knows are all below this.
inline constexpr int kImportColumnLimit = 256;
// A statement's separate Debit and Credit columns (actions and bank lines):
// the amount is the credit less the debit, whatever sign the bank wrote.
inline constexpr int kImportDebitColumn = 70;
inline constexpr int kImportCreditColumn = 71;

// Day and month of a date given in parts; the year column builds the date,
// which reads only when both parts were given as numbers.
struct ImportDateParts {
    qint32 Day = 0;
    qint32 Month = 0;
    bool DayRead = false;
    bool MonthRead = false;
};

// The flags of a bank or card line.
struct BankLineFlags {
    bool KindGiven = false;
    bool AmountGiven = false;
    bool BalanceGiven = false;
    // OrigAmount or AmountFunction.
    bool ValueGiven = false;
    bool StatusGiven = false;
    bool YesGiven = false;
    bool NoGiven = false;
    bool CurrencyGiven = false;
    bool ActionDateGiven = false;
};

struct ImportStagingRecords {
    // The columns the record gave, by column id (every table code).
    std::bitset<kImportColumnLimit> GivenColumns;
    // A field that must not be stored (a bad number of a language text, a
    // status or sum past a byte, a date past the calendar), and a record that
    // lacks the date it cannot do without (actions, bank lines). Either sets
    // ImportRecordError.
    bool FieldError = false;
    bool DateMissing = false;
    // A date given that lies on or before the empty date: no export could
    // write it back, so the record is refused for it.
    bool DateTooEarly = false;

    // 201, with the account it is paid off from as the file names it.
    AccountRecord Account;
    QString AccountPaidFromName;
    // 202
    VendorRecord Vendor;
    // 203, with the names of its category and person lines and its person
    // entry (the QIF reader's splits and category are in ExportState()).
    ActionRecord Action;
    QString ActionCategoryName;
    QString ActionPersonName;
    // The account as the file names it, kept to say which one is unknown.
    QString ActionAccountName;
    // The vendor (payee) as the file names it.
    QString ActionVendorName;
    QString PersonEntryName;
    double PersonEntryAmount = 0;
    bool PersonEntrySet = false;
    // 204: the category's path and the description of a new one.
    QString CategoryPath;
    QString NewCategoryDescription;
    // 206, with its account.
    BalanceRecord Balance;
    qint32 BalanceAccountID = 0;
    bool BalanceAccountFound = false;
    bool BalanceGiven = false;
    // 208
    PersonRecord Person;
    // 209: the balance of the line, the parts of its two dates, the category
    // and match level of its automatic action, its flags.
    BalanceRecord LineBalance;
    ImportDateParts PaymentDateParts;
    ImportDateParts ActionDateParts;
    qint32 AutoActionCategoryID = 0;
    quint8 MatchLevel = 0;
    BankLineFlags Line;
    // 212
    qint32 ResourceID = 0;
    QString ResourceText;
    // 251 to 255
    RateRecord Rate;
    ImportDateParts RateDateParts;
};
