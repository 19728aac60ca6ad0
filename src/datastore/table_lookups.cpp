// Look-ups of IDs by name and of names and fields by ID.
#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/held_categories.h"
#include "datastore/record_index.h"
#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_module_support.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "foundation/rounding.h"

namespace db = AFCoreDatabase;
using table_modules_detail::Seek;
using table_modules_detail::TableUse;

namespace {

// Splits the id range: 1 to 1000 are named by the language table, 1001 and up by a record in
// UserCategories. The lower range fits the text numbering in CategoryNameIn, where each section
// takes a block of 1000.
constexpr qint32 kHighestBuiltInCategory = 1000;
// Built-in currency names of the language table.
constexpr qint32 kCurrencySection = 58;

// Serves both directions of the built-in look-up, id to name and name to id, so the two must keep
// using the same section. A ProductIndex of 5 gives section 55.
qint32 CategorySection()
{
    return 50 + DataStore().ProductIndex;
}

// The name of a category, user categories looked up in the given table.
QString CategoryNameIn(qint32 categoryId, db::Handle userCategories)
{
    if (categoryId <= 0) {
        return QString();
    }
    if (categoryId <= kHighestBuiltInCategory) {
        QString text;
        qint32 errorCode = 0;
        // Text numbers are section times 1000 plus id: section 55 and category 12 ask for text
        // 55012. Category 1000 lands on 56000, which does not clash with section 56 because id 0
        // has been turned away above.
        if (!DataStoreServices().FindLanguageText(CategorySection() * 1000 + categoryId, text,
                                                  errorCode)) {
            // A missing text is reported only under this debug setting; otherwise the caller just
            // gets an empty name.
            if (Settings().DebugText == QStringLiteral("11")) {
                ErrorReport(QStringLiteral("FindCategoryName"), 50,
                            QStringLiteral("Block 0, Error ") + QString::number(errorCode) +
                                QStringLiteral("ID=") + QString::number(categoryId),
                            ReportRequest());
            }
            return QString();
        }
        return text;
    }
    // Seek refuses handle 0, so a user category looked up while the table is closed has an empty
    // name, just like an unknown id. A hit moves the table's current record.
    if (!Seek(userCategories, 0, categoryId)) {
        return QString();
    }
    return db::GetField(userCategories, 1).toString();
}

// Seek through the run's index of the field when a RecordIndexScope lives.
bool SeekIndexed(db::Handle handle, qint32 fieldIndex, const QVariant& value)
{
    // Handle 0 is tested first, so a table that failed to open counts as "not found". On success
    // the callers read their fields straight from the handle.
    return handle != 0 && FindIndexed(handle, fieldIndex, value) == db::ErrNone;
}

// Keep flag of FindAccountByName and FindPersonID: above 1 it follows whether
// the table is open.
void ResolveKeepFlag(quint8& keep, db::Handle handleGlobal)
{
    // The resolved value is written back to the caller: 2 becomes 1 with an open table and 0 with
    // a closed one, and a second call with the same variable keeps that choice.
    if (keep > 1) {
        keep = handleGlobal != 0 ? 1 : 0;
    }
}

}  // namespace

// Opens nothing itself: ids above 1000 need UserCategories open in DataStore(). GetCategoryName is
// the variant that opens the table when needed.
QString FindCategoryName(qint32 categoryId)
{
    return CategoryNameIn(categoryId, DataStore().UserCategoriesHandle);
}

QString GetCategoryName(qint32 categoryId)
{
    // Built-in ids leave before the table is touched, which saves opening a file. Passing handle 0
    // is fine here because CategoryNameIn does not reach the table for these ids.
    if (categoryId <= kHighestBuiltInCategory) {
        return CategoryNameIn(categoryId, 0);
    }
    // A table the caller holds open is used as it is, never closed here.
    const db::Handle held = DataStore().UserCategoriesHandle;
    TableUse userCategories(TableNumber::UserCategories, held, held != 0);
    return CategoryNameIn(categoryId, userCategories.handle());
}

// Needs UserCategories held open by the caller; a closed table and an unknown id both give an
// empty text.
QString FindCategoryDescription(qint32 categoryId)
{
    const db::Handle h = DataStore().UserCategoriesHandle;
    return SeekIndexed(h, 0, categoryId) ? db::GetField(h, 2).toString() : QString();
}

QString FindCategoryFatherName(qint32 categoryId)
{
    const db::Handle h = DataStore().CategoriesHandle;
    if (!SeekIndexed(h, 0, categoryId)) {
        return QString();
    }
    // The father's id leads to a second look-up with its own condition: a father above 1000 is
    // named only while UserCategories is open as well as Categories. A father of 0 gives an empty
    // name.
    return FindCategoryName(db::GetField(h, 3).toInt());
}

bool FindCategoryID(const QString& name, qint32& categoryId, bool keepOpen)
{
    qint32 number = 0;
    // Built-in names win over a user category of the same name, and a hit here opens no table.
    // When nothing matches, categoryId keeps the value the caller gave it.
    if (DataStoreServices().FindLanguageTextNumber(CategorySection(), name, number)) {
        categoryId = number;
        return true;
    }
    TableUse userCategories(TableNumber::UserCategories, DataStore().UserCategoriesHandle, keepOpen);
    const db::Handle h = userCategories.handle();
    if (!SeekIndexed(h, 1, name)) {
        return false;
    }
    categoryId = db::GetField(h, 0).toInt();
    return true;
}

namespace {

// The handles the read scopes hold, else 0.
db::Handle g_heldAccounts = 0;
// Kept apart from the handles in DataStore(), so a scope does not replace a table that a caller
// has open there.
db::Handle g_heldCategories = 0;

}  // namespace

// Unlike FindCategoryFatherName, this ignores the Categories handle in DataStore(): it reads the
// scope's handle or opens the table for this one call. An unknown category also gives 0.
qint32 FindCategoryFather(qint32 categoryId)
{
    TableUse categories(TableNumber::Categories, g_heldCategories, g_heldCategories != 0);
    const db::Handle h = categories.handle();
    return SeekIndexed(h, 0, categoryId) ? db::GetField(h, 3).toInt() : 0;
}

namespace {

// Accounts for one look-up: the held handle while a scope lives, else the
// table opened for it.
class AccountsUse : public TableUse {
public:
    AccountsUse() : TableUse(TableNumber::Accounts, g_heldAccounts, g_heldAccounts != 0) {}
};

}  // namespace

namespace {

// A read scope's start: the table opened into the slot unless an outer scope
// holds it already; own is the handle this scope closes (0: none).
void HoldTable(int tableNumber, db::Handle& slot, db::Handle& own)
{
    // An inner scope finds the slot filled, so its own handle stays 0 and it closes nothing. If
    // opening fails the slot stays 0, and each look-up goes back to opening the table itself.
    if (slot == 0 && OpenTableByNumber(tableNumber, own, db::ModeRead)) {
        slot = own;
    }
}

void LetTableGo(db::Handle& slot, db::Handle own)
{
    // Only the scope that filled the slot empties it, so that scope must outlive the ones nested
    // in it. The slot is cleared together with the close, so no later look-up picks up a dead
    // handle.
    if (own != 0) {
        slot = 0;
        db::CloseDatabase(own);
    }
}

}  // namespace

AccountsReadScope::AccountsReadScope()
{
    HoldTable(TableNumber::Accounts, g_heldAccounts, own_);
}

AccountsReadScope::~AccountsReadScope()
{
    LetTableGo(g_heldAccounts, own_);
}

CategoriesReadScope::CategoriesReadScope()
{
    HoldTable(TableNumber::Categories, g_heldCategories, own_);
}

CategoriesReadScope::~CategoriesReadScope()
{
    LetTableGo(g_heldCategories, own_);
}

// The handle stays the property of the outermost scope: use it only while that scope lives, and do
// not close it.
db::Handle HeldAccountsHandle()
{
    return g_heldAccounts;
}

bool FindAccountByName(const QString& name, qint32& accountId, quint8& accountTypeId, quint8& keep)
{
    ResolveKeepFlag(keep, DataStore().AccountsHandle);
    // With keep 1 the table in DataStore() is used even when a scope holds another handle. With
    // keep 0 the scope's handle comes first, and the table is opened only when there is none.
    TableUse accounts(TableNumber::Accounts, keep == 1 ? DataStore().AccountsHandle : g_heldAccounts,
                      keep == 1 || g_heldAccounts != 0);
    const db::Handle h = accounts.handle();
    if (!SeekIndexed(h, 10, name)) {
        return false;
    }
    accountId = db::GetField(h, 0).toInt();
    accountTypeId = quint8(db::GetField(h, 1).toUInt());
    return true;
}

qint32 FindAccountCurrency(qint32 accountId)
{
    if (accountId == 0) {
        return 0;
    }
    const AccountsUse accounts;
    const db::Handle h = accounts.handle();
    return SeekIndexed(h, 0, accountId) ? db::GetField(h, 2).toInt() : 0;
}

qint32 RecordCurrency(qint32 currency, qint32 accountId)
{
    const qint32 resolved = ResolveHomeCurrency(currency);
    // The account is consulted only if the record's currency still resolves to the mark; its own
    // currency is then resolved in turn.
    return resolved == kHomeCurrencyMark ? ResolveHomeCurrency(FindAccountCurrency(accountId)) : resolved;
}

quint8 FindAccountType(qint32 accountId, quint8& cardFlag)
{
    const AccountsUse accounts;
    const db::Handle h = accounts.handle();
    if (!SeekIndexed(h, 0, accountId)) {
        // An unknown account leaves cardFlag untouched, so the caller should set it beforehand.
        return 0;
    }
    // Card type codes 0-64 give 0, 65-191 give 1, 192 and above 2.
    cardFlag = quint8(RoundHalfEven(db::GetField(h, 4).toUInt() / 128.0));
    return quint8(db::GetField(h, 1).toUInt());
}

quint8 FindAccountBalanceDay(qint32 accountId, quint8& accountTypeId)
{
    const AccountsUse accounts;
    const db::Handle h = accounts.handle();
    if (!SeekIndexed(h, 0, accountId)) {
        // An unknown account is passed off as type 1 with day 0, so the result alone does not tell
        // it from a real account.
        accountTypeId = 1;
        return 0;
    }
    accountTypeId = quint8(db::GetField(h, 1).toUInt());
    if (accountTypeId == 2 || accountTypeId == 3) {
        return 0;
    }
    return quint8(db::GetField(h, 5).toUInt());
}

qint32 GetAccountCardInfo(qint32 accountId, quint8& payoff, qint16& extraCredit, QString& name, db::Handle accounts)
{
    // Neither opens the table nor looks at a scope's handle; inside an AccountsReadScope the
    // caller can pass HeldAccountsHandle().
    const db::Handle h = accounts != 0 ? accounts : DataStore().AccountsHandle;
    if (!SeekIndexed(h, 0, accountId)) {
        payoff = 0;
        extraCredit = 0;
        name.clear();
        return 0;
    }
    payoff = quint8(db::GetField(h, 25).toUInt());
    extraCredit = qint16(db::GetField(h, 21).toInt());
    name = db::GetField(h, 10).toString();
    const quint8 type = quint8(db::GetField(h, 1).toUInt());
    // For types 2 and 3 only the returned number is forced to 0; payoff, extraCredit and name have
    // already been filled from the record.
    if (type == 2 || type == 3) {
        return 0;
    }
    return db::GetField(h, 3).toInt();
}

bool FindCurrencyID(const QString& name, qint32& currencyId, bool keepOpen)
{
    qint32 number = 0;
    // The same order as in FindCategoryID: built-in names first, then the table, with currencyId
    // unchanged on failure.
    if (DataStoreServices().FindLanguageTextNumber(kCurrencySection, name, number)) {
        currencyId = number;
        return true;
    }
    TableUse currencies(TableNumber::Currencies, DataStore().CurrenciesHandle, keepOpen);
    const db::Handle h = currencies.handle();
    if (!SeekIndexed(h, 2, name)) {
        return false;
    }
    currencyId = db::GetField(h, 0).toInt();
    return true;
}

bool FindPersonID(const QString& name, qint32& personId, quint8& keep)
{
    ResolveKeepFlag(keep, DataStore().PersonsHandle);
    // With keep 0 the table is opened afresh even if DataStore() has it open, so the caller's
    // current record there is not moved.
    TableUse persons(TableNumber::Persons, DataStore().PersonsHandle, keep == 1);
    const db::Handle h = persons.handle();
    if (!SeekIndexed(h, 4, name)) {
        return false;
    }
    personId = db::GetField(h, 0).toInt();
    return true;
}

QString FindPersonName(qint32 personId, bool keepOpen)
{
    TableUse persons(TableNumber::Persons, DataStore().PersonsHandle, keepOpen);
    const db::Handle h = persons.handle();
    return SeekIndexed(h, 0, personId) ? db::GetField(h, 4).toString() : QString();
}

// Vendors have no built-in names, so the table alone decides. With keepOpen set and the table
// closed, the answer is false; it is not opened as a fallback.
bool FindVendorID(const QString& name, qint32& vendorId, bool keepOpen)
{
    TableUse vendors(TableNumber::UserVendors, DataStore().UserVendorsHandle, keepOpen);
    const db::Handle h = vendors.handle();
    if (!SeekIndexed(h, 1, name)) {
        return false;
    }
    vendorId = db::GetField(h, 0).toInt();
    return true;
}

QString FindVendorName(qint32 vendorId, bool keepOpen)
{
    TableUse vendors(TableNumber::UserVendors, DataStore().UserVendorsHandle, keepOpen);
    const db::Handle h = vendors.handle();
    return SeekIndexed(h, 0, vendorId) ? db::GetField(h, 1).toString() : QString();
}
