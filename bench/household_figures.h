// What each account of a household holds, by names only so that two data
// folders compare: its actions, their amounts, category lines and payees,
// its payments (its balance) and the rows a card paid off from a bank posts
// to both. Worked out from the generator's books, or read from the open
// data folder's tables.
#pragma once

#include "household_folder.h"

#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"

#include <QString>
#include <map>
#include <set>
#include <string>

namespace bench {

// Every record of the open folder's table, read into R, handed to visit in
// stored order; false when the table could not be opened.
template <typename R, typename Visit>
bool ForEachStoredRecord(int tableNumber, Visit visit)
{
    AFCoreDatabase::Handle h = 0;
    if (!OpenTableByNumber(tableNumber, h, OpenModeRead)) {
        return false;
    }
    for (bool on = AFCoreDatabase::MoveFirst(h); on && !AFCoreDatabase::IsEOF(h); on = AFCoreDatabase::MoveNext(h)) {
        R r;
        if (ReadRecordInto(h, r)) {
            visit(r);
        }
    }
    AFCoreDatabase::CloseDatabase(h);
    return true;
}

struct AccountFigures {
    int actions = 0;
    qint64 amounts = 0;                    // the actions' amounts, in cents
    // Category lines' cents by category path (CategoryPaths).
    std::map<QString, qint64> categories;
    std::map<QString, int> payees;         // actions by payee
    std::map<qint32, qint64> balance;      // its actions' payments, cents by currency
    // The card posting rows in it: amount, currency and the amounts of
    // other currencies (their days go by the card's extra credit).
    std::multiset<QString> postings;
    bool operator==(const AccountFigures&) const = default;
};
using HouseholdFigures = std::map<QString, AccountFigures>;

// A category's names from below its root down to it, after the root's ID
// and "|" ("998|Car:Fuel"; 0 for a chain that ends on no root), read from
// the open tree, each category once: a category moved onto another of the
// same name shows.
class CategoryPaths {
public:
    const QString& operator()(qint32 id);

private:
    std::map<qint32, QString> paths_;
};

// The books' figures: a schedule of a number of payments sums to its
// action's amount, a standing order to its first amount times the
// occurrences it has up to the horizon. No postings.
HouseholdFigures BooksFigures(const HouseholdBooks& books, double horizon);

// The open data folder's figures.
HouseholdFigures ReadHouseholdFigures();

// The accounts' balances left out where they are 0.
void DropZeroBalances(HouseholdFigures& figures);

// The first difference, as "account: what", or empty when they agree
// (postings compared only when withPostings).
std::string FirstDifference(const HouseholdFigures& actual, const HouseholdFigures& expected, bool withPostings);

}  // namespace bench
