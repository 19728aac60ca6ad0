// The commit of the two import targets that write several tables: actions
// with their category and person lines, and bank or card lines, which write
// an account's balances and payments and may make an action for a line.
//
// An imported action is kept as the detail editor keeps a saved one: a new
// action gets its lines (committed through the editor's settling, so the
// monthly sums count them) and, when it has an account, its payment
// schedule; a found action whose amount, dates, account or recurrence
// change has its sums and schedule redone as an edit redoes them. Each
// record is written in one commit group: a table that does not open or a
// refused write leaves none of it.
#pragma once

#include "datastore/table_modules.h"
#include "datastore/record_index.h"
#include "detail/detail_save.h"
#include "export/payment_match_index.h"
#include "money/account_tables.h"
#include "money/card_posting.h"
#include "money/held_payments_tables.h"
#include "platform/tablestore/tablestore.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// The tables the commit of actions and bank lines writes or looks names up
// in, held open while one lives (a pass of those records): each record then
// uses them as they are rather than opening and closing its own, which reads
// and locks a table again every time. A table that does not open here is
// opened by each record as it would be without the scope. One at a time.
// While it lives, the free payment records of each account and the payments
// its lines match are found through indexes kept for the pass, so a record
// costs the same however many the tables hold.
class ImportTablesScope {
public:
    ImportTablesScope();
    ~ImportTablesScope();
    ImportTablesScope(const ImportTablesScope&) = delete;
    ImportTablesScope& operator=(const ImportTablesScope&) = delete;

    const HeldActionChildTables& Lines() const { return lines_; }
    // FindAccountCurrency, read once per account while the scope lives (the
    // pass writes no account).
    qint32 AccountCurrency(qint32 accountId);
    // FindAccountBalanceDay alike: the account's pay day and its type.
    quint8 AccountPayDay(qint32 accountId, quint8& accountTypeId);
    // Whether the account is a credit card, read once per account likewise:
    // only a card's lines are charged to another account.
    bool IsCard(qint32 accountId);

private:
    struct ModuleHandle {
        AFCoreDatabase::Handle* module;
        AFCoreDatabase::Handle own;
    };
    HeldActionChildTables lines_;
    // Every record's account look-ups (its name, currency, card) on one
    // handle.
    AccountsReadScope accounts_;
    // Every record's look-ups by name or ID (payees, persons, accounts,
    // currencies) found without a search.
    RecordIndexScope indexes_;
    std::vector<ModuleHandle> modules_;
    std::vector<AFCoreDatabase::Handle> kept_;
    QHash<qint32, qint32> accountCurrencies_;
    QHash<qint32, std::pair<quint8, quint8>> accountPayDays_;
    QHash<qint32, bool> cards_;
    FreeRecordScope freeRecords_;
    PaymentMatchScope paymentMatches_;
    // Each account's payments table, written by every action's schedule.
    HeldPaymentsTablesScope paymentsTables_;
};

// Table code 203 and 209; false when the record could not be stored whole
// (the read ends, TransferFailure says why).
bool CommitImportedAction();
bool CommitImportedBankLine();

// The lines of a newly added action, written as its work copies (the
// caller settles them). False when a table they need does not open.
bool WriteImportCategoryLines(qint32 actionId, double amount);
bool WriteImportPersonLines(qint32 actionId, double amount);
// The category of the name or "Parent:Child" path, found without letter
// case below the root the amount tells (import_categories.h), else made with
// the parts that are missing: the first under that root (Income above 0,
// else Expenses), each further part under the one before. 0 when it cannot
// be made.
qint32 FindOrAddImportCategory(const QString& name, double amount);
// A new category's Order: after its siblings, as the detail editor gives one.
inline constexpr qint16 kNewImportCategoryOrder = 999;
// New categories of the parts, the first under the parent and each further
// one under the one before; the last one's ID, 0 when one cannot be made.
qint32 AddImportCategories(const QStringList& parts, qint32 parent);
// The categories the run made placed among their siblings as Options'
// category order places an entry's: by name when it says so, else after
// them. Called after each pass, inside the run's group.
void PlaceImportedCategories();
// The vendor of the name in the open UserVendors table, else a new one; 0
// when it cannot be added.
qint32 FindOrAddImportVendor(const QString& name);
// The person of the name in the open Persons table, else a new one; 0 when
// Persons is not open or the person cannot be added.
qint32 FindOrAddImportPerson(const QString& name);

// The balance of the day replaced (its BalanceInfo kept), or added whole
// when the day has none. False when the store refused it.
bool StoreLineBalance(AFCoreDatabase::Handle balances, const BalanceRecord& balance);
