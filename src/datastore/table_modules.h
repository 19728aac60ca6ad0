// The table modules: opening, closing, reading and sorting each data table
// through its handle global (DataStore()), and the look-ups the rest of the
// program makes in them. A module opens its table in the mode it needs, works
// and closes it; look-ups that may run while a caller holds the table open
// take a keep-open argument and then neither open nor close it.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/list_control.h"

#include <QString>

// TransactionSet selector of the transaction tables' open procedures.
namespace TransactionSetSelector {
inline constexpr int SecondSet = 1;
inline constexpr int NormalSet = 2;
inline constexpr int ActiveSet = 0;  // any other value: the set SecondSetActive names
}  // namespace TransactionSetSelector

// --- open and close ---------------------------------------------------------
bool OpenCategoriesDatabase(int mode);
void CloseCategoriesDatabase();
bool OpenUserCategoriesDatabase(int mode);
void CloseUserCategoriesDatabase();
bool OpenAccountsDatabase(int mode);
void CloseAccountsDatabase();
bool OpenActionsDatabase(int mode, int transactionSet);
void CloseActionsDatabase();
bool OpenActionCategoriesDatabase(int mode, int transactionSet);
void CloseActionCategoriesDatabase();
bool OpenActionPersonsDatabase(int mode, int transactionSet);
void CloseActionPersonsDatabase();
bool OpenCurrenciesDatabase(int mode);
void CloseCurrenciesDatabase();
bool OpenPersonsDatabase(int mode);
void ClosePersonsDatabase();
bool OpenUserVendorsDatabase(int mode);
void CloseUserVendorsDatabase();
bool OpenCategoriesBudgetDatabase(int mode);
void CloseCategoriesBudgetDatabase();
// kind 1 CategoriesMSum, 2 PersonsMSum; always for reading and writing.
bool OpenMSumDatabase(int kind);
void CloseMSumDatabase();
// The located file name of CategoriesMSum (1) or PersonsMSum (2); empty for
// any other kind.
QString GetMSumTableName(int kind);

// The TableNumber of a transaction table kind (Actions, ActionCategories,
// ActionPersons, CBActionFields) in the set the selector chooses.
int TransactionTableNumber(int normalSetTable, int transactionSet);
// Opens the located file of a table under a handle of the caller's own.
bool OpenTableByNumber(int tableNumber, AFCoreDatabase::Handle& handle, int mode);

// --- read the current record --------------------------------------------------
bool ReadCategoryRecord(CategoryRecord& record);
bool ReadAccountRecord(AccountRecord& record);
bool ReadActionRecord(ActionRecord& record);
bool ReadVendorRecord(VendorRecord& record);

// --- sort the open table by its keys ------------------------------------------
// Positions on the first record and sorts a table that has one. A refusal
// ends the program with the procedure's report (text fatalText), or is
// ignored when fatalText is empty.
void SortOpenTable(AFCoreDatabase::Handle handle, const QString& keys, const QString& procedure,
                   const QString& fatalText);
void SortCategoriesDatabase();
void SortActionCategoriesDatabase();
void SortActionPersonsDatabase();
void SortMsumDatabase();
void SortCategoriesBudgetDatabase();
void SortPersonsDatabase();
void SortActionsDatabase();
void SortUserCategoriesDatabase();
// The keys whoever sorts the vendor tree uses.
QString GetUserVendorsSortKeys();

// --- look-ups -------------------------------------------------------------------
QString FindCategoryName(qint32 categoryId);
QString GetCategoryName(qint32 categoryId);
QString FindCategoryDescription(qint32 categoryId);
QString FindCategoryFatherName(qint32 categoryId);
bool FindCategoryID(const QString& name, qint32& categoryId, bool keepOpen);
qint32 FindCategoryFather(qint32 categoryId);
// keep: 0 opens and closes Accounts, 1 uses the open table; above 1 first
// becomes 1 when Accounts is open, else 0.
bool FindAccountByName(const QString& name, qint32& accountId, quint8& accountTypeId, quint8& keep);
qint32 FindAccountCurrency(qint32 accountId);
quint8 FindAccountType(qint32 accountId, quint8& cardFlag);
quint8 FindAccountBalanceDay(qint32 accountId, quint8& accountTypeId);
// Read from the open Accounts table, or from the one given.
qint32 GetAccountCardInfo(qint32 accountId, quint8& payoff, qint16& extraCredit, QString& name,
                          AFCoreDatabase::Handle accounts = 0);

// While one lives, the look-ups of an account by name (keep 0), of its
// currency, type and balance day read a handle of Accounts it holds instead
// of opening the table each time: for a run of many records (an import's
// pass) that writes no account. Scopes inside it share its handle.
class AccountsReadScope {
public:
    AccountsReadScope();
    ~AccountsReadScope();
    AccountsReadScope(const AccountsReadScope&) = delete;
    AccountsReadScope& operator=(const AccountsReadScope&) = delete;

private:
    AFCoreDatabase::Handle own_ = 0;
};
// The handle an AccountsReadScope holds; 0 when none lives.
AFCoreDatabase::Handle HeldAccountsHandle();
bool FindCurrencyID(const QString& name, qint32& currencyId, bool keepOpen);
bool FindPersonID(const QString& name, qint32& personId, quint8& keep);
QString FindPersonName(qint32 personId, bool keepOpen);
bool FindVendorID(const QString& name, qint32& vendorId, bool keepOpen);
QString FindVendorName(qint32 vendorId, bool keepOpen);

// --- other operations -------------------------------------------------------------
quint8 AccountTypeToPayType(quint8 accountTypeId);
void FillAccountsList(platform::ListControl& list);
void FillPersonsList(platform::ListControl& list, bool clearFirst);
bool HaveActions(int transactionSet);
bool HaveCurrencyOfType(quint8 currencyType);
qint32 AddVendor(const QString& vendorName);
void DeleteOrphanActionCategories();
void DeleteOrphanCategories();
void DeleteUserCategoryRecords();
void CreateAllAccountTables();
void DeleteAllAccountTables(bool alsoBalances);

// --- the memo table of the program folder ---------------------------------------
bool OpenMemoDatabase();
QString GetMemoText();
QString GetMemoFirstLine(int length);

QString GetProductName();

// --- category-set items -----------------------------------------------------------
QString MakeCategorySetItem(qint32 categoryId, qint32 flags);
qint32 MakeCategorySetFlags(qint32 firstOption, qint32 secondOption);
void SaveCategorySetPair(int n);
