// The layout of every data table: the schema string its file is created with
// and the keys it is sorted by. Field indexes everywhere are zero-based
// positions in these strings; the strings are stored exactly as written.
#pragma once

#include <QString>

// SetTableDefaults addresses StatStartDate, StatMonthCount, TaxYear and TaxMonth as fields 11, 12,
// 16 and 17, and ActionRecord lists the same 29 fields in this order. A field added in the middle
// shifts those numbers, so all three places must change together.
inline const QString ActionsSchema = QStringLiteral(
    "ActionID long,ActionTime date,ActionEndTime date,ActionWhereID long,Sync long,GID long,"
    "AccountTypeID byte,AccountID long,SpecialID byte,PayTypeID byte,PayDay byte,"
    "StatStartDate date,StatMonthCount integer,Amount double,Discount single,VATPer single,"
    "TaxYear integer,TaxMonth byte,NumPayments integer,FirstPayment double,"
    "FirstPaymentDate date,CurrencyID long,ActionStatusID byte,StatusTime date,"
    "AmountFunction string,CheckNum string,Description string,Invoice string,Receipt string");
// Several rows share one ActionID and are ranked by Order. WorkEria is judged by its remainder
// modulo 4 in ChildRowCounts: 1, 5 and -3 all give 1 and mark a work copy that readers skip.
inline const QString ActionCategoriesSchema = QStringLiteral(
    "ActionID long,Order integer,WorkEria integer,CategoryID long,Amount double,"
    "Quantity single,Sync long,GID long,UID long");
// Has no Quantity, so Sync, GID and UID are fields 5, 6 and 7 here, against 6, 7 and 8 for the
// category lines.
inline const QString ActionPersonsSchema = QStringLiteral(
    "ActionID long,Order integer,WorkEria integer,PersonID long,Amount double,Sync long,"
    "GID long,UID long");
// Payoff follows Sync and GID, so that pair is not at the end of the record as it is in most
// tables. The capitals in Integer and String belong to the stored text and should stay.
inline const QString AccountsSchema = QStringLiteral(
    "AccountID long,AccountTypeID byte,CurrencyID long,CreditCardBalanceAccountID long,"
    "CreditCardTypeID byte,BalanceDay byte,ValidUntil date,CreditLimit double,"
    "InternetAccessID long,AccountActivatedID byte,Name string,Num string,"
    "InternetLastSync date,InternetLastTry date,InternetUserAsk date,"
    "InternetLastFailReason byte,InternetAutoSyncFreq integer,InternetCode string,"
    "InternetUserName string,InternetPassword string,Description string,"
    "ccExtraCredit Integer,ccTerminalNum String,Sync long,GID long,Payoff byte");
// The blank before "BudgetType" is part of the stored layout.
inline const QString CategoriesSchema = QStringLiteral(
    "CategoryID long,Order integer,CategorySign byte,CategoryFatherID long,"
    "CategoryStatus byte,CategoryFutureModelID byte,CategoryFutureValue double,"
    "TotalAmount double,TotalAmountCalcProblems boolean,TotalActions long,IsOpen boolean,"
    "DefValue double,DefCurrency long,DefQ single,MonthlyBudget double,TotalBudget double,"
    " BudgetType byte,Sync long,GID long");
// Holds only the texts of a category; its amounts, order and parent are in CategoriesSchema, under
// the same CategoryID.
inline const QString UserCategoriesSchema = QStringLiteral(
    "CategoryID long,CategoryName string,CategoryDescription string,Sync long,GID long");
// VendorFatherID refers to another vendor, which makes the table a tree; the sort keys below group
// it by parent.
inline const QString UserVendorsSchema = QStringLiteral(
    "VendorID long,VendorName string,VendorFatherID long,IsOpen boolean,"
    "VendorDescription string,Sync long,GID long");
inline const QString PersonsSchema = QStringLiteral(
    "PersonID long,TotalAmount double,TotalAmountCalcProblems boolean,TotalActions long,"
    "PersonName string,PersonIcon byte,PersonType byte,Remark string,Sync long,GID long");
inline const QString CurrenciesSchema = QStringLiteral(
    "CurrencyID long,CurrencyType byte,CurrencyName string,Description string,Sync long,"
    "GID long");
// Uses Order and WorkEria as the action lines do, with CategoryID as the owner of the rows.
inline const QString CategoriesBudgetSchema = QStringLiteral(
    "CategoryID long,Order integer,WorkEria integer,DateStart date,DateEnd date,"
    "Amount double,Sync long,GID long,UID long");
// Also the layout of PersonsMSum.
inline const QString CategoriesMSumSchema =
    QStringLiteral("Date date,ID long,ID2 long,TotalAmountFunction string,TotalActions long");
// The spelling HourPrefered is part of the stored layout, and a rebuild matches fields by name: a
// corrected spelling would lose the column's old values.
inline const QString SyncSchema = QStringLiteral(
    "NextSyncTime date,SyncType long,Code1 long,Code2 long,Code3 long,Freq long,"
    "HourPrefered Integer,RequestXML string,StartingFrom date,LastSyncOK date,LastTry date,"
    "LastReturnCode byte");
inline const QString DelRecSchema =
    QStringLiteral("UID long,TableID long,Sync long,TGID long,TUID long");
// The six personal-field tables.
inline const QString PersonalFieldsSchema =
    QStringLiteral("ID long,FieldID long,Value string,Sync long,GID long");
// Def and DataDef.
inline const QString SettingsSchema = QStringLiteral("DefID long,DefLNG long,DefSTR string");
inline const QString LanguageTableSchema = QStringLiteral("ResourceID long,Text string");
// The per-account tables ("P" and "B" followed by the AccountID); the blanks
// after the commas of the balances layout are part of it.
inline const QString PaymentsSchema = QStringLiteral(
    "PaymentTime date,ActionTime date,ActionID long,PaymentAmount double,PaymentInfo byte,"
    "PaymentNum integer,TotPaymentNum integer,OrigAmount double,CurrencyID long,"
    "AmountFunction string,Description string,Reference string");
inline const QString BalancesSchema = QStringLiteral("Date date, Balance double, BalanceInfo byte");
inline const QString RatesSchema = QStringLiteral("Date date,Rate single");

// Sort keys: zero-based field indexes or field names, comma-separated.
inline const QString ActionsSortKeys = QStringLiteral("1");
// Field 0 is ActionID and field 1 Order in both line layouts, so the lines of one action stand
// together in their own order.
inline const QString ActionLinesSortKeys = QStringLiteral("0,1");  // category and person lines
// VendorFatherID, then VendorName: the vendors under one parent are neighbours, sorted by name.
inline const QString UserVendorsSortKeys = QStringLiteral("2,1");
// Date, then ID.
inline const QString MSumSortKeys = QStringLiteral("0,1");
inline const QString UserCategoriesSortKeys = QStringLiteral("0");
// AccountTypeID, then Name. Converting the names can therefore move accounts within their type.
inline const QString AccountsSortKeys = QStringLiteral("1,10");
// PersonName, a text. Rewriting it moves the record, which is why the conversions walk by
// identifier.
inline const QString PersonsSortKeys = QStringLiteral("4");
// Sorts by Description; CurrencyName is field 2.
inline const QString CurrenciesSortKeys = QStringLiteral("3");
// Given by name; the same field as index 0.
inline const QString DelRecSortKeys = QStringLiteral("UID");
// NextSyncTime, then SyncType, so the earliest entry comes first.
inline const QString SyncSortKeys = QStringLiteral("0,1");
inline const QString CategoriesBudgetSortKeys = QStringLiteral("0,1");
// ID, then FieldID: the personal values of one record are neighbours.
inline const QString PersonalFieldsSortKeys = QStringLiteral("0,1");
// CategoryFatherID, then Order, which keeps the children of one category together in their set
// order.
inline const QString CategoriesSortKeys = QStringLiteral("3,1");
inline const QString LanguageTableSortKeys = QStringLiteral("ResourceID");
