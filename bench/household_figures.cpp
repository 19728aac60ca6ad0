/*
 * Boils a household down to per-account figures that compare exactly, by two paths: from the
 * generator's records in memory, and from the tables of the open data folder. Both round money to
 * whole cents, file everything under the account's name and drop zero balances last. Category
 * paths come from the open category tree on both paths, so a folder has to be open even for the
 * books. FirstDifference then puts two results side by side and words the first mismatch.
 */
#include "household_figures.h"

#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "money/account_tables.h"
#include "money/payment_schedule.h"

#include <QStringList>

#include <cmath>

namespace bench {

namespace {

namespace db = AFCoreDatabase;

// Rounds to the nearest cent, where a plain cast would cut off: 0.29 * 100 is just under 29 in a
// double and would become 28.
qint64 CentsOf(double amount)
{
    return qint64(std::llround(amount * 100));
}

}  // namespace

// The path is built on the first request and kept. The reference stays good while the object
// lives, since map nodes do not move when others are added.
const QString& CategoryPaths::operator()(qint32 id)
{
    auto it = paths_.find(id);
    if (it != paths_.end()) {
        return it->second;
    }
    QStringList parts;
    qint32 at = id;
    // Stops at a root (995 to 999) or at 0; the 64 steps end a chain of fathers that runs in a
    // circle. The root is not added to the names, so asking for 998 itself gives "998|".
    for (int steps = 0; steps < 64 && at != 0 && (at < 995 || at > 999); ++steps) {
        parts.prepend(GetCategoryName(at));
        at = FindCategoryFather(at);
    }
    return paths_.emplace(id, QString::number(at) + QLatin1Char('|') + parts.join(QLatin1Char(':'))).first->second;
}

// The books must be complete in themselves: at() throws for an action whose account or payee is
// not listed, and for a category line without its action.
HouseholdFigures BooksFigures(const HouseholdBooks& books, double horizon)
{
    HouseholdFigures out;
    std::map<qint32, const AccountRecord*> accounts;
    for (const AccountRecord& a : books.accounts) {
        accounts[a.AccountID] = &a;
        // Makes an empty entry, so that an account without actions is still compared.
        out[a.Name];
    }
    std::map<qint32, QString> vendors;
    for (const VendorRecord& v : books.vendors) {
        vendors[v.VendorID] = v.VendorName;
    }
    std::map<qint32, QString> accountOf;
    for (const ActionRecord& a : books.actions) {
        const QString& name = accounts.at(a.AccountID)->Name;
        AccountFigures& f = out[name];
        accountOf[a.ActionID] = name;
        ++f.actions;
        f.amounts += CentsOf(a.Amount);
        ++f.payees[vendors.at(a.ActionWhereID)];
        // With 12 payments and an amount of 1200 this is 120000 cents; with no number of payments,
        // a first payment of 50 and three planned occurrences it is 15000.
        const qint64 scheduled = a.NumPayments > 0 ? CentsOf(a.Amount)
                                                   : CentsOf(a.FirstPayment) *
                                                         qint64(PlanActionPayments(a, horizon).size());
        f.balance[a.CurrencyID] += scheduled;
    }
    CategoryPaths pathOf;
    for (const ActionCategoryRecord& l : books.categoryLines) {
        out[accountOf.at(l.ActionID)].categories[pathOf(l.CategoryID)] += CentsOf(l.Amount);
    }
    DropZeroBalances(out);
    return out;
}

// The passes build on one another: accounts give the names, actions give each action's account,
// and the category lines and payments are then placed by both.
HouseholdFigures ReadHouseholdFigures()
{
    HouseholdFigures out;
    std::map<qint32, QString> names;
    ForEachStoredRecord<AccountRecord>(TableNumber::Accounts, [&](const AccountRecord& a) {
        names[a.AccountID] = a.Name;
        out[a.Name];
    });
    const auto nameOf = [&names](qint32 id) {
        // A record that points to no stored account is gathered under a name of its own, so it
        // shows in the comparison instead of being lost.
        const auto it = names.find(id);
        return it == names.end() ? QStringLiteral("(no account)") : it->second;
    };
    std::map<qint32, qint32> accountOf;
    ForEachStoredRecord<ActionRecord>(TableNumber::Actions, [&](const ActionRecord& a) {
        AccountFigures& f = out[nameOf(a.AccountID)];
        accountOf[a.ActionID] = a.AccountID;
        ++f.actions;
        f.amounts += CentsOf(a.Amount);
        ++f.payees[FindVendorName(a.ActionWhereID, false)];
    });
    CategoryPaths pathOf;
    ForEachStoredRecord<ActionCategoryRecord>(TableNumber::ActionCategories, [&](const ActionCategoryRecord& l) {
        const auto it = accountOf.find(l.ActionID);
        out[it == accountOf.end() ? QStringLiteral("(no action)") : nameOf(it->second)]
            .categories[pathOf(l.CategoryID)] += CentsOf(l.Amount);
    });
    for (const auto& [id, name] : names) {
        const db::Handle p = OpenPaymentsDatabase(id, OpenModeRead);
        for (bool on = p != 0 && db::MoveFirst(p); on; on = db::MoveNext(p)) {
            PaymentRecord r;
            if (!ReadRecordInto(p, r) || IsRecordMarkedDeleted(p) || r.ActionID == 0) {
                continue;
            }
            const auto action = accountOf.find(r.ActionID);
            // A payment counts towards the balance when its action belongs to the account whose
            // payments are being read; otherwise the row is kept as a posting.
            if (action != accountOf.end() && action->second == id) {
                out[name].balance[r.CurrencyID] += CentsOf(r.OrigAmount);
            } else {
                out[name].postings.insert(QStringLiteral("%1 %2 %3")
                                              .arg(r.OrigAmount, 0, 'f', 2)
                                              .arg(r.CurrencyID)
                                              .arg(r.AmountFunction));
            }
        }
        if (p != 0) {
            db::CloseDatabase(p);
        }
    }
    DropZeroBalances(out);
    return out;
}

// Payments that cancel out leave a 0 under their currency on one side where the other may have no
// entry, and the maps would then differ.
void DropZeroBalances(HouseholdFigures& figures)
{
    for (auto& [name, f] : figures) {
        std::erase_if(f.balance, [](const auto& b) { return b.second == 0; });
    }
}

std::string FirstDifference(const HouseholdFigures& actual, const HouseholdFigures& expected, bool withPostings)
{
    std::set<QString> names;
    for (const auto& [name, f] : actual) {
        names.insert(name);
    }
    for (const auto& [name, f] : expected) {
        names.insert(name);
    }
    // Each entry ends in a space, as in "1=12000 ", which is why the messages below go on with
    // "expected" directly.
    const auto text = [](const auto& m) {
        std::string out;
        for (const auto& [k, v] : m) {
            out += QVariant(k).toString().toStdString() + '=' + std::to_string(v) + ' ';
        }
        return out;
    };
    for (const QString& name : names) {
        const std::string account = name.toStdString() + ": ";
        const auto a = actual.find(name);
        const auto e = expected.find(name);
        // The name came from at least one of the two maps, so at most one of these lookups fails.
        if (a == actual.end() || e == expected.end()) {
            return account + (a == actual.end() ? "missing" : "not expected");
        }
        const AccountFigures& x = a->second;
        const AccountFigures& y = e->second;
        if (x.actions != y.actions) {
            return account + std::to_string(x.actions) + " actions, expected " + std::to_string(y.actions);
        }
        if (x.amounts != y.amounts) {
            return account + "amounts " + std::to_string(x.amounts) + ", expected " + std::to_string(y.amounts);
        }
        if (x.categories != y.categories) {
            return account + "categories " + text(x.categories) + "expected " + text(y.categories);
        }
        if (x.payees != y.payees) {
            return account + "payees " + text(x.payees) + "expected " + text(y.payees);
        }
        if (x.balance != y.balance) {
            return account + "balance " + text(x.balance) + "expected " + text(y.balance);
        }
        // The message gives counts alone; equal numbers in it mean that the rows themselves
        // differ.
        if (withPostings && x.postings != y.postings) {
            return account + std::to_string(x.postings.size()) + " postings, expected " +
                   std::to_string(y.postings.size());
        }
    }
    return {};
}

}  // namespace bench
