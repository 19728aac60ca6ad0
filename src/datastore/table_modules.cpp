/*
 * Opens, closes, reads and sorts data tables through the handles kept in DataStore(), and carries
 * out small jobs that open a table for themselves. A table number picks a file name, OpenInto
 * opens that file, and the handle lands in a shared global or in a variable of the caller. The
 * read and sort functions work on the global handle, so the matching open call has to come first.
 * Transaction tables come in two sets, and the set is settled when the table is opened. The end of
 * the file deals with the memo text and with category sets in the settings.
 */
#include "datastore/table_modules.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_module_support.h"
#include "datastore/table_schemas.h"
#include "foundation/error_report.h"

namespace db = AFCoreDatabase;
using table_modules_detail::Seek;
using table_modules_detail::TableUse;

namespace {

// Memo table of the program folder: opened shared for reading and writing.
constexpr int kMemoOpenMode = db::ModeReadWrite | db::ModeShared;  // 32771
const QString kMemoFileName = QStringLiteral("MemoDB");

// Uses the number as an index without testing it. The callers here pass TableNumber constants,
// except OpenTableByNumber, which checks the range first.
bool OpenInto(int tableNumber, db::Handle& handleGlobal, int mode)
{
    return OpenPDBFile(DataStore().TableFileNames[tableNumber], handleGlobal, mode, 0);
}

void CloseHandle(db::Handle& handleGlobal)
{
    db::CloseDatabase(handleGlobal);
    // Zero is what the look-ups and their keep flags take to mean "closed"; a leftover value would
    // send them to a table that is gone.
    handleGlobal = 0;
}

// Being non-empty, this text also decides that a refused sort is reported: SortOpenTable ignores a
// refusal when it is given an empty text.
const QString kSortRefused = QStringLiteral("1");

}  // namespace

void SortOpenTable(db::Handle handle, const QString& keys, const QString& procedure,
                   const QString& fatalText)
{
    // A table without records is at its end right after MoveFirst. It returns here and never
    // reaches SortTable, so an empty table cannot be reported as a refusal.
    db::MoveFirst(handle);
    if (db::IsEOF(handle)) {
        return;
    }
    if (!db::SortTable(handle, keys) && !fatalText.isEmpty()) {
        ErrorReport(procedure, 100, fatalText, ReportRequest());
    }
}

// --- open and close -------------------------------------------------------------

int TransactionTableNumber(int normalSetTable, int transactionSet)
{
    // An explicit selector wins over the setting. With Actions, selector 1 gives NActions and
    // selector 2 gives Actions; selector 0, or any other value, gives NActions only if
    // SecondSetActive[0] is set.
    bool second = false;
    if (transactionSet == TransactionSetSelector::SecondSet) {
        second = true;
    } else if (transactionSet != TransactionSetSelector::NormalSet) {
        second = Settings().SecondSetActive[0];
    }
    if (!second) {
        return normalSetTable;
    }
    switch (normalSetTable) {
    case TableNumber::Actions:
        return TableNumber::NActions;
    case TableNumber::ActionCategories:
        return TableNumber::NActionCategories;
    case TableNumber::ActionPersons:
        return TableNumber::NActionPersons;
    case TableNumber::CBActionFields:
        return TableNumber::CBNActionFields;
    // A table without a counterpart in the second set keeps its number, so passing one in is
    // harmless.
    default:
        return normalSetTable;
    }
}

bool OpenTableByNumber(int tableNumber, db::Handle& handle, int mode)
{
    if (tableNumber < 1 || tableNumber > kTableCount) {
        // Table numbers start at 1. The handle is cleared as well, so a caller that tests the
        // handle instead of the result also sees a closed table.
        handle = 0;
        return false;
    }
    return OpenInto(tableNumber, handle, mode);
}

bool OpenCategoriesDatabase(int mode)
{
    return OpenInto(TableNumber::Categories, DataStore().CategoriesHandle, mode);
}

void CloseCategoriesDatabase()
{
    CloseHandle(DataStore().CategoriesHandle);
}

bool OpenUserCategoriesDatabase(int mode)
{
    return OpenInto(TableNumber::UserCategories, DataStore().UserCategoriesHandle, mode);
}

void CloseUserCategoriesDatabase()
{
    CloseHandle(DataStore().UserCategoriesHandle);
}

bool OpenAccountsDatabase(int mode)
{
    return OpenInto(TableNumber::Accounts, DataStore().AccountsHandle, mode);
}

void CloseAccountsDatabase()
{
    CloseHandle(DataStore().AccountsHandle);
}

bool OpenActionsDatabase(int mode, int transactionSet)
{
    // Both sets share ActionsHandle. Once the table is open, ReadActionRecord and
    // SortActionsDatabase work on whichever set was chosen here, and a later change of the setting
    // has no effect until the table is opened again.
    return OpenInto(TransactionTableNumber(TableNumber::Actions, transactionSet),
                    DataStore().ActionsHandle, mode);
}

void CloseActionsDatabase()
{
    CloseHandle(DataStore().ActionsHandle);
}

bool OpenActionCategoriesDatabase(int mode, int transactionSet)
{
    return OpenInto(TransactionTableNumber(TableNumber::ActionCategories, transactionSet),
                    DataStore().ActionCategoriesHandle, mode);
}

void CloseActionCategoriesDatabase()
{
    CloseHandle(DataStore().ActionCategoriesHandle);
}

bool OpenActionPersonsDatabase(int mode, int transactionSet)
{
    // Choose the same selector as for the Actions table when the two are used together, since each
    // open call settles its set separately.
    return OpenInto(TransactionTableNumber(TableNumber::ActionPersons, transactionSet),
                    DataStore().ActionPersonsHandle, mode);
}

void CloseActionPersonsDatabase()
{
    CloseHandle(DataStore().ActionPersonsHandle);
}

bool OpenCurrenciesDatabase(int mode)
{
    return OpenInto(TableNumber::Currencies, DataStore().CurrenciesHandle, mode);
}

void CloseCurrenciesDatabase()
{
    CloseHandle(DataStore().CurrenciesHandle);
}

bool OpenPersonsDatabase(int mode)
{
    return OpenInto(TableNumber::Persons, DataStore().PersonsHandle, mode);
}

void ClosePersonsDatabase()
{
    CloseHandle(DataStore().PersonsHandle);
}

bool OpenUserVendorsDatabase(int mode)
{
    return OpenInto(TableNumber::UserVendors, DataStore().UserVendorsHandle, mode);
}

void CloseUserVendorsDatabase()
{
    CloseHandle(DataStore().UserVendorsHandle);
}

bool OpenCategoriesBudgetDatabase(int mode)
{
    return OpenInto(TableNumber::CategoriesBudget, DataStore().CategoriesBudgetHandle, mode);
}

void CloseCategoriesBudgetDatabase()
{
    CloseHandle(DataStore().CategoriesBudgetHandle);
}

QString GetMSumTableName(int kind)
{
    switch (kind) {
    case 1:
        return DataStore().TableFileNames[TableNumber::CategoriesMSum];
    case 2:
        return DataStore().TableFileNames[TableNumber::PersonsMSum];
    // An unknown kind gives an empty file name, which OpenMSumDatabase hands on as it is.
    default:
        return QString();
    }
}

bool OpenMSumDatabase(int kind)
{
    // The two monthly sum tables share one handle, so only one of them can be reached through it
    // at a time; close one before opening the other.
    return OpenPDBFile(GetMSumTableName(kind), DataStore().MonthlySumsHandle, OpenModeReadWrite, 0);
}

void CloseMSumDatabase()
{
    CloseHandle(DataStore().MonthlySumsHandle);
}

// --- read ---------------------------------------------------------------------------

bool ReadCategoryRecord(CategoryRecord& record)
{
    return ReadRecordInto(DataStore().CategoriesHandle, record);
}

bool ReadAccountRecord(AccountRecord& record)
{
    return ReadRecordInto(DataStore().AccountsHandle, record);
}

// Reads the record the handle stands on; positioning it is the caller's part.
bool ReadActionRecord(ActionRecord& record)
{
    return ReadRecordInto(DataStore().ActionsHandle, record);
}

bool ReadVendorRecord(VendorRecord& record)
{
    return ReadRecordInto(DataStore().UserVendorsHandle, record);
}

// --- sort ---------------------------------------------------------------------------

void SortCategoriesDatabase()
{
    SortOpenTable(DataStore().CategoriesHandle, CategoriesSortKeys,
                  QStringLiteral("SortCategoriesDatabase"), kSortRefused);
}

void SortActionCategoriesDatabase()
{
    SortOpenTable(DataStore().ActionCategoriesHandle, ActionLinesSortKeys,
                  QStringLiteral("SortActionCategoriesDatabase"), kSortRefused);
}

void SortActionPersonsDatabase()
{
    // Uses the same keys as the ActionCategories sort, so the lines of both tables end up ordered
    // by the same rule.
    SortOpenTable(DataStore().ActionPersonsHandle, ActionLinesSortKeys,
                  QStringLiteral("SortActionPersonsDatabase"), kSortRefused);
}

void SortMsumDatabase()
{
    SortOpenTable(DataStore().MonthlySumsHandle, MSumSortKeys, QStringLiteral("SortMsumDatabase"),
                  kSortRefused);
}

void SortCategoriesBudgetDatabase()
{
    SortOpenTable(DataStore().CategoriesBudgetHandle, CategoriesBudgetSortKeys,
                  QStringLiteral("SortCategoriesBudgetDatabase"), kSortRefused);
}

void SortPersonsDatabase()
{
    SortOpenTable(DataStore().PersonsHandle, PersonsSortKeys, QStringLiteral("SortPersonsDatabase"),
                  QStringLiteral("Unable to sort"));
}

void SortActionsDatabase()
{
    // The empty text means a refused sort goes by silently, so code after this call gets no sign
    // that the order was not established.
    SortOpenTable(DataStore().ActionsHandle, ActionsSortKeys, QStringLiteral("SortActionsDatabase"),
                  QString());
}

void SortUserCategoriesDatabase()
{
    SortOpenTable(DataStore().UserCategoriesHandle, UserCategoriesSortKeys,
                  QStringLiteral("SortUserCategoriesDatabase"), QString());
}

QString GetUserVendorsSortKeys()
{
    return UserVendorsSortKeys;
}

// --- other operations -----------------------------------------------------------------

quint8 AccountTypeToPayType(quint8 accountTypeId)
{
    // Any type other than 2 and 3 becomes 7, including 0, which FindAccountType returns for an
    // unknown account.
    switch (accountTypeId) {
    case 3:  // cash
        return 1;
    case 2:  // bank
        return 2;
    default:
        return 7;
    }
}

void FillAccountsList(platform::ListControl& list)
{
    // The list is cleared before the table is opened, so a failed open leaves it empty rather than
    // showing old accounts.
    list.clear();
    // A handle of its own keeps this walk from moving the current record of a table that a caller
    // has open in AccountsHandle.
    TableUse accounts(TableNumber::Accounts, 0, false);
    const db::Handle h = accounts.handle();
    if (h == 0) {
        return;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        list.addItem(db::GetField(h, 10).toString(), db::GetField(h, 0).toInt());
    }
}

void FillPersonsList(platform::ListControl& list, bool clearFirst)
{
    // Without clearFirst the persons are appended, which lets a caller put entries of its own at
    // the top.
    if (clearFirst) {
        list.clear();
    }
    TableUse persons(TableNumber::Persons, 0, false);
    const db::Handle h = persons.handle();
    if (h == 0) {
        return;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        // The id travels with the entry, so a selection can be traced back to its person even if
        // two share a name.
        list.addItem(db::GetField(h, 4).toString(), db::GetField(h, 0).toInt());
    }
}

bool HaveActions(int transactionSet)
{
    const DataStoreState& store = DataStore();
    // A table already opened for the screen is used as it stands: transactionSet is ignored, and
    // its current record moves to the first one. A caller that needs its position must save it
    // beforehand.
    if (store.ActionsOpenedForScreen) {
        db::MoveFirst(store.ActionsHandle);
        return !db::IsEOF(store.ActionsHandle);
    }
    TableUse actions(TransactionTableNumber(TableNumber::Actions, transactionSet), 0, false);
    if (actions.handle() == 0) {
        return false;
    }
    db::MoveFirst(actions.handle());
    return !db::IsEOF(actions.handle());
}

bool HaveCurrencyOfType(quint8 currencyType)
{
    TableUse currencies(TableNumber::Currencies, 0, false);
    const db::Handle h = currencies.handle();
    if (h == 0) {
        return false;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        // Stops at the first match. A table that cannot be opened gives the same false as one
        // without such a currency.
        if (db::GetField(h, 1).toUInt() == currencyType) {
            return true;
        }
    }
    return false;
}

// Returns the new vendor's id, or 0 if the table could not be opened. The name is not looked up
// first, so a caller that wants one record per name asks FindVendorID before calling this.
qint32 AddVendor(const QString& vendorName)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::UserVendors, h, OpenModeReadWrite)) {
        return 0;
    }
    VendorRecord vendor;
    vendor.VendorName = vendorName;
    db::AddNew(h);
    WriteRecordFrom(h, vendor);
    db::UpdateRecord(h);
    // The record is stored before CalcUID runs, and the id goes into field 0 in a second edit. The
    // steps depend on the new record still being the current one when EditRecord is called.
    const qint32 vendorId = CalcUID(h, 0);
    db::EditRecord(h);
    db::SetField(h, 0, vendorId);
    db::UpdateRecord(h);
    db::CloseDatabase(h);
    return vendorId;
}

// --- memo table ---------------------------------------------------------------------

bool OpenMemoDatabase()
{
    DataStore().MemoTableHandle = db::OpenDatabase(TablePath(kMemoFileName, true), kMemoOpenMode);
    return DataStore().MemoTableHandle != 0;
}

QString GetMemoText()
{
    return db::ReadRecordText(DataStore().MemoTableHandle);
}

QString GetMemoFirstLine(int length)
{
    // QString::left returns the whole text for a negative length, so that case has to be caught
    // here.
    if (length < 0) {
        return QString();
    }
    const QString text = GetMemoText();
    const qsizetype lineFeed = text.indexOf(QChar(10));
    // Cuts at the line feed or at length, whichever comes first. With "Rent", a line feed and
    // "May", a length of 10 gives "Rent" and a length of 3 gives "Ren". A line feed exactly at
    // length needs no special case, as left(length) already stops before it.
    if (lineFeed >= 0 && lineFeed < length) {
        return text.left(lineFeed);
    }
    return text.left(length);
}

QString GetProductName()
{
    // Only index 5 has a name; callers must be ready for an empty text with any other product.
    return DataStore().ProductIndex == 5 ? QStringLiteral("Coinharbor") : QString();
}

// --- category-set items ---------------------------------------------------------------

QString MakeCategorySetItem(qint32 categoryId, qint32 flags)
{
    // Category 12 with flags 3 gives "C12,3|". The closing bar belongs to the item, so items can
    // be joined by plain appending.
    return QStringLiteral("C%1,%2|").arg(categoryId).arg(flags);
}

qint32 MakeCategorySetFlags(qint32 firstOption, qint32 secondOption)
{
    // Packs two options into bits 1 and 2: both on give 3, only the second gives 2. An option
    // counts as on only when it is exactly 1.
    return (firstOption == 1 ? 1 : 0) + (secondOption == 1 ? 2 : 0);
}

void SaveCategorySetPair(int n)
{
    // The upper limit is 19 because entry n + 1 is read too, which makes 20 the last entry
    // touched.
    if (n <= 0 || n >= 20) {
        return;
    }
    // Entry n names a set, entry n + 1 holds its definition.
    const auto& sets = Settings().CategorySets;
    // An entry's settings number is its index plus 145, so n = 3 saves entries 3 and 4 under 148
    // and 149. Both halves are written together to keep a name with its definition.
    SaveDefaultStr(n + 145, sets[n]);
    SaveDefaultStr(n + 146, sets[n + 1]);
}
