/*
 * Makes a complete data folder for an invented household and keeps finished folders for reuse. The
 * ledger's actions are turned into accounts, category and person lines, vendors and the other
 * tables; these are written, the category tree and monthly sums follow, and the folder is then
 * opened once the way the program opens it. The steps work through the process-wide DataStore()
 * state, so only one folder is current at a time and the state is reset before and after. Random
 * choices are drawn from one Rng handed down by reference, so the order of the calls is part of
 * the result.
 */
#include "household_folder.h"

#include "bench_files.h"
#include "household_data.h"

#include "datastore/data_verification.h"
#include "money/account_tables.h"
#include "datastore/datastore_state.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "detail/action_line_sums.h"
#include "detail/detail_child_lines.h"
#include "foundation/dates.h"
#include "money/linked_amounts.h"
#include "money/money_state.h"
#include "platform/tablestore/tablestore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <type_traits>
#include <utility>

namespace bench {

namespace {

namespace db = AFCoreDatabase;

// The last day inside the ledger, hence the - 1: ten days from day 100 end on day 109.
constexpr double kLastDay = kLedgerFirstDay + kLedgerDays - 1;

// UserCategories has no record structure in the program yet.
struct UserCategoryRecord {
    qint32 CategoryID = 0;
    QString CategoryName;
    QString CategoryDescription;
    qint32 Sync = 0;
    qint32 GID = 0;

    static constexpr auto Fields()
    {
        using R = UserCategoryRecord;
        return std::make_tuple(&R::CategoryID, &R::CategoryName, &R::CategoryDescription, &R::Sync, &R::GID);
    }
};

// Personal fields the household defined (DataDef), by what they belong to.
constexpr qint32 kProjectField = 10001;   // actions
// The field numbers tie two tables together: WriteSettings stores the field's title under the
// number, WritePersonalFields files the values under it.
constexpr qint32 kBranchField = 10002;    // accounts
constexpr qint32 kBirthdayField = 10003;  // persons
constexpr qint32 kPhoneField = 10004;     // vendors

struct Person {
    const char* name;
    quint8 type;  // 1 adult, 2 child, 3 other
    const char* birthday;
};
constexpr Person kPersons[] = {
    {"Noa", 1, "1984-03-12"},   {"Daniel", 1, "1982-11-02"}, {"Yael", 2, "2012-06-25"},
    {"Itai", 2, "2016-01-30"},  {"Grandma Ruth", 3, "1951-08-17"},
};
// A person's ID is this plus the index in kPersons, 1001 to 1005. MakePersons, MakeActionLines and
// WritePersonalFields each work it out that way, so the list and this base have to stay in step.
constexpr qint32 kFirstPersonId = 1001;

// Categories of the household's own under built-in fathers (21 children, 44
// restaurants, 18 holidays and travel, 13 groceries, 41 sport).
struct OwnCategory {
    const char* name;
    qint32 father;
};
constexpr OwnCategory kOwnCategories[] = {
    {"After-school clubs", 21}, {"Coffee", 44}, {"Summer trip", 18}, {"Organic food", 13},
    {"Swimming", 41}, {"School trips", 21},
};
// The same scheme for kOwnCategories, 1001 to 1006; WriteCategories uses the ID in both the
// Categories and the UserCategories table.
constexpr qint32 kFirstOwnCategoryId = 1001;

// A second category for split purchases: groceries with household goods,
// the children, the home.
constexpr qint32 kSplitCategories[] = {69, 21, 12, 28};

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One record for each ledger account, in the ledger's order, since a card looks at the account
// after it to find its bank.
std::vector<AccountRecord> MakeAccounts(const HouseholdLedger& ledger, Rng& rng)
{
    static const char* const kCardNames[] = {"Gold card", "Everyday card", "Travel card", "Fuel card"};
    static const char* const kBankNames[] = {"Current account", "Joint account", "Savings account",
                                             "Salary account", "Foreign currency account"};
    static const char* const kCashNames[] = {"Wallet", "Petty cash", "Travel cash", "Children's box"};
    std::vector<AccountRecord> out;
    // Indexed by the account type itself, 1 to 3, so slot 0 stays unused.
    std::array<int, 4> ofType{};
    qint32 internetId = 0;
    for (std::size_t i = 0; i < ledger.accounts.size(); ++i) {
        const LedgerAccount& l = ledger.accounts[i];
        const int n = ofType[l.type]++;
        AccountRecord a;
        a.AccountID = l.id;
        a.AccountTypeID = l.type;
        a.CurrencyID = l.currency;
        a.AccountActivatedID = 1;
        a.BalanceDay = l.payDay;
        // Names have to differ, because the household figures are filed by name. The first
        // accounts of a type take the plain names; after that the list starts over with a number
        // added, so the fifth card (n is 4) is "Gold card 5".
        auto name = [&](const auto& names) {
            const QString base = Text(names[std::size_t(n) % std::size(names)]);
            return n < int(std::size(names)) ? base : base + QStringLiteral(" %1").arg(n + 1);
        };
        if (l.type == 1) {
            a.Name = name(kCardNames);
            a.Num = QStringLiteral("****%1").arg(1000 + rng.Below(9000));
            // Paid off from the bank account beside it.
            const bool bankNext = i + 1 < ledger.accounts.size() && ledger.accounts[i + 1].type == 2;
            // A card followed by another card or a cash account, or the last in the ledger, is
            // left without a paying account.
            a.CreditCardBalanceAccountID = bankNext ? ledger.accounts[i + 1].id : 0;
            a.Payoff = bankNext ? 1 : 0;
            a.ValidUntil = DateSerial(2026 + rng.Below(4), 1 + rng.Below(12), 1);
            // In steps of 5000 from 15000 to 40000.
            a.CreditLimit = 5000.0 * (3 + rng.Below(6));
            a.ccExtraCredit = qint16(rng.Below(4));
        } else if (l.type == 2) {
            a.Name = name(kBankNames);
            a.Num = QStringLiteral("%1-%2-%3").arg(10 + rng.Below(20)).arg(600 + rng.Below(200)).arg(100000 + rng.Below(900000));
        } else {
            a.Name = name(kCashNames);
        }
        // Cash has no site to fetch from. Its InternetAccessID stays 0, which is what MakeSyncRows
        // goes by when it leaves an account out.
        if (l.type != 3) {
            a.InternetAccessID = ++internetId;
            a.InternetLastSync = kLastDay;
            a.InternetLastTry = kLastDay;
            a.InternetAutoSyncFreq = 1440;
            a.InternetUserName = QStringLiteral("household");
        }
        a.Sync = rng.Chance(0.5) ? 1 : 0;
        // Only a synced record carries a GID. The other tables made here keep the same rule, each
        // with its own offset.
        a.GID = a.Sync ? 700000 + a.AccountID : 0;
        out.push_back(a);
    }
    return out;
}

std::vector<CurrencyRecord> MakeCurrencies()
{
    // Currency 1 is the home currency; the ledger's rates run between all four.
    const std::array<std::pair<const char*, const char*>, 4> names = {{
        {"ILS", "Israeli new shekel"}, {"USD", "US dollar"}, {"EUR", "Euro"}, {"GBP", "Pound sterling"},
    }};
    std::vector<CurrencyRecord> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        CurrencyRecord c;
        // The IDs follow the order of the names, 1 to 4, and the home currency has to stay first:
        // WriteSettings and MakeSyncRows take it to be 1.
        c.CurrencyID = qint32(i + 1);
        c.CurrencyName = Text(names[i].first);
        c.Description = Text(names[i].second);
        out.push_back(c);
    }
    return out;
}

std::vector<PersonRecord> MakePersons()
{
    std::vector<PersonRecord> out;
    for (std::size_t i = 0; i < std::size(kPersons); ++i) {
        PersonRecord p;
        p.PersonID = kFirstPersonId + qint32(i);
        p.PersonName = Text(kPersons[i].name);
        p.PersonType = kPersons[i].type;
        p.PersonIcon = quint8(i + 1);
        out.push_back(p);
    }
    return out;
}

// The payees under their groups (group n is vendor 2101 + n).
std::vector<VendorRecord> MakeVendors()
{
    std::vector<VendorRecord> out;
    const auto groups = HouseholdVendorGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        VendorRecord v;
        v.VendorID = 2101 + qint32(g);
        v.VendorName = Text(groups[g]);
        v.IsOpen = true;
        out.push_back(v);
    }
    const auto payees = HouseholdPayees();
    for (std::size_t p = 0; p < payees.size(); ++p) {
        VendorRecord v;
        v.VendorID = PayeeVendorId(int(p));
        v.VendorName = Text(payees[p].name);
        // The payee's group counts from 0, as g does above, so both must start from the same 2101.
        v.VendorFatherID = 2101 + payees[p].group;
        out.push_back(v);
    }
    return out;
}

// The lines of one action stand next to each other in both lists, in the order of the actions.
// SumLines depends on that grouping.
struct ActionLines {
    std::vector<ActionCategoryRecord> categories;
    std::vector<ActionPersonRecord> persons;
};

// Each action in its payee's category, some split over a second category;
// a fifth of them for one person of the household.
ActionLines MakeActionLines(const std::vector<ActionRecord>& actions, Rng& rng)
{
    ActionLines out;
    // One counter serves both kinds of lines, so no UID occurs twice across the two tables.
    qint32 uid = 10001;
    const auto payees = HouseholdPayees();
    for (const ActionRecord& a : actions) {
        // Turns the vendor ID back into an index into the payees. This needs the payees' vendor
        // IDs to run without gaps and the action to name one of them, as nothing checks the index.
        const HouseholdPayee& payee = payees[std::size_t(a.ActionWhereID - PayeeVendorId(0))];
        ActionCategoryRecord line;
        line.ActionID = a.ActionID;
        line.Order = 1;
        line.CategoryID = payee.categoryId;
        line.Amount = a.Amount;
        line.Quantity = 1;
        line.Sync = a.Sync;
        line.GID = a.GID ? a.GID + 3000000 : 0;
        line.UID = uid++;
        if (payee.kind == PayeeKind::Everyday && rng.Chance(0.15)) {
            // The second category gets between 20 and 70 percent. The first keeps what remains
            // instead of being rounded by itself, so the two add up to the action: 100 with a
            // share of 45 leaves 55.
            const double share = Cents(a.Amount * (0.2 + 0.5 * rng.Unit()));
            line.Amount = a.Amount - share;
            // The list takes a copy; the same variable is then changed into the second line and
            // added by the push shared with unsplit actions.
            out.categories.push_back(line);
            line.Order = 2;
            line.CategoryID = kSplitCategories[rng.Below(std::size(kSplitCategories))];
            line.Amount = share;
            line.GID = line.GID ? line.GID + 1000000 : 0;
            line.UID = uid++;
        }
        out.categories.push_back(line);
        if (rng.Chance(0.2)) {
            ActionPersonRecord person;
            person.ActionID = a.ActionID;
            person.Order = 1;
            person.PersonID = kFirstPersonId + qint32(rng.Below(std::size(kPersons)));
            person.Amount = a.Amount;
            person.Sync = a.Sync;
            person.GID = a.GID ? a.GID + 6000000 : 0;
            person.UID = uid++;
            out.persons.push_back(person);
        }
    }
    return out;
}

// Monthly sums of lines by (month, ID) as the program's save writes them
// (ChangeActionChild): a line's amount (times its quantity on a category
// line) shared over the months of the action's occurrences
// (SpreadActionMonths), counted for its category and every ancestor
// (CategoryChain, on the open Categories table), summed per action before
// it is added to a month's total in the action's currency.
class MonthlySums {
public:
    explicit MonthlySums(int kind) : kind_(kind) {}

    // The lines of one action, in their table's order.
    template <typename Line>
    void AddAction(const ActionRecord& a, const Line* first, const Line* last)
    {
        // Sum and count by (month, ID) for this one action; they reach the totals after the last
        // line.
        std::map<std::pair<double, qint32>, std::pair<double, qint32>> pending;
        std::vector<LineSpreadMonth> spread;
        for (const Line* line = first; line != last; ++line) {
            const qint32 item = ItemOf(*line);
            double amount = line->Amount;
            // Resolved at compile time, so the code for person lines never refers to a quantity.
            if constexpr (std::is_same_v<Line, ActionCategoryRecord>) {
                amount *= line->Quantity;
            }
            // Such a line adds nothing to the number of actions either.
            if (amount == 0 || item == 0) {
                continue;
            }
            // The months depend on the action alone, so they are worked out at its first line that
            // counts and shared by the rest.
            if (spread.empty()) {
                spread = SpreadActionMonths(a);
            }
            const std::vector<qint32>& chain = Chain(item);
            for (const LineSpreadMonth& s : spread) {
                for (const qint32 id : chain) {
                    auto& [sum, count] = pending[{s.month, id}];
                    sum += amount * s.share;
                    // Counts lines, not actions. Two lines of 55 and 45 under one father, spread
                    // evenly over two months, give the father 50 and a count of 2 in each month.
                    ++count;
                }
            }
        }
        for (const auto& [key, p] : pending) {
            MSumRecord& sum = sums_[{qint32(key.first), key.second}];
            // One call for each month and ID of the action, with the lines already added up.
            // Actions in different currencies can meet in the same record, so the amount goes in
            // together with its currency.
            AddAmountToFunction(sum.TotalAmountFunction, p.first, a.CurrencyID);
            sum.TotalActions += p.second;
        }
    }

    // The month and ID live in the map's key alone until here. The map's order gives the records
    // by month, then by ID.
    std::vector<MSumRecord> Records() const
    {
        std::vector<MSumRecord> out;
        out.reserve(sums_.size());
        for (const auto& [key, sum] : sums_) {
            MSumRecord r = sum;
            r.Date = key.first;
            r.ID = key.second;
            out.push_back(r);
        }
        return out;
    }

private:
    static qint32 ItemOf(const ActionCategoryRecord& line) { return line.CategoryID; }
    static qint32 ItemOf(const ActionPersonRecord& line) { return line.PersonID; }

    // Chains are kept per item for the life of the object, so the category tree must not change
    // while sums are being made. The reference stays good when later items are added, as map nodes
    // do not move.
    const std::vector<qint32>& Chain(qint32 item)
    {
        auto it = chains_.find(item);
        if (it == chains_.end()) {
            // Without an open Categories table the bound is 0.
            const qint32 bound = DataStore().CategoriesHandle != 0 ? db::RecordCount(DataStore().CategoriesHandle) : 0;
            it = chains_.emplace(item, CategoryChain(item, kind_, bound)).first;
        }
        return it->second;
    }

    int kind_;
    std::map<qint32, std::vector<qint32>> chains_;
    std::map<std::pair<qint32, qint32>, MSumRecord> sums_;
};

// Each action's lines handed to the sums with their action, the actions in
// the order of their table (by ActionTime, as written), as the program's
// rebuild walks them: the order a total's currencies first appear in.
template <typename Line>
std::vector<MSumRecord> SumLines(const std::vector<ActionRecord>& actions, const std::vector<Line>& lines, int kind)
{
    // Holds the first index and the one past the last: lines of actions 7, 7, 9 give 7 the range 0
    // to 2 and 9 the range 2 to 3. If the lines were not grouped, a range would take in lines of
    // other actions.
    std::map<qint32, std::pair<std::size_t, std::size_t>> linesOf;  // lines are grouped by action
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto [it, added] = linesOf.try_emplace(lines[i].ActionID, i, i);
        it->second.second = i + 1;
    }
    std::vector<const ActionRecord*> inTableOrder;
    inTableOrder.reserve(actions.size());
    for (const ActionRecord& a : actions) {
        inTableOrder.push_back(&a);
    }
    // Sorts pointers and leaves the caller's records where they are. Being stable, it keeps
    // actions of the same time in the order they came in.
    std::stable_sort(inTableOrder.begin(), inTableOrder.end(),
                     [](const ActionRecord* x, const ActionRecord* y) { return x->ActionTime < y->ActionTime; });
    MonthlySums sums(kind);
    for (const ActionRecord* a : inTableOrder) {
        // Actions without lines of this kind are passed over, which is common for person lines:
        // most actions have none.
        if (const auto it = linesOf.find(a->ActionID); it != linesOf.end()) {
            sums.AddAction(*a, lines.data() + it->second.first, lines.data() + it->second.second);
        }
    }
    return sums.Records();
}

// Twelve categories over ten years make 120 records, with UIDs from 10001 to 10120.
std::vector<CategoryBudgetRecord> MakeBudgets(Rng& rng)
{
    // Monthly budgets of the categories the household watches, set each year.
    constexpr std::pair<qint32, double> watched[] = {
        {13, 3200}, {44, 900}, {34, 1100}, {8, 600}, {14, 400}, {10, 500},
        {6, 450},   {48, 250}, {21, 2800}, {18, 1500}, {62, 700}, {69, 500},
    };
    std::vector<CategoryBudgetRecord> out;
    qint32 uid = 10001;
    for (int year = 2015; year <= 2024; ++year) {
        for (const auto& [category, amount] : watched) {
            CategoryBudgetRecord b;
            b.CategoryID = category;
            b.Order = 1;
            b.DateStart = DateSerial(year, 1, 1);
            b.DateEnd = DateSerial(year, 12, 31);
            // Moves each year's amount between 90 and 120 percent of the base, so 3200 becomes
            // something from 2880 to 3840.
            b.Amount = Cents(amount * (0.9 + 0.3 * rng.Unit()));
            b.UID = uid++;
            out.push_back(b);
        }
    }
    return out;
}

std::vector<SyncRecord> MakeSyncRows(const std::vector<AccountRecord>& accounts)
{
    std::vector<SyncRecord> out;
    // Times are days with a fraction, and 6.0 / 24 is six in the morning. The last run is put on
    // the ledger's last day and the next one exactly a day later, so no request is overdue as of
    // the end of the ledger.
    auto row = [](qint32 type, qint32 code1, qint32 code2) {
        SyncRecord r;
        r.NextSyncTime = kLastDay + 1 + 6.0 / 24;
        r.SyncType = type;
        r.Code1 = code1;
        r.Code2 = code2;
        r.Freq = SyncDefaultFrequency;
        r.HourPrefered = 6;
        r.StartingFrom = kLedgerFirstDay;
        r.LastSyncOK = kLastDay + 6.0 / 24;
        r.LastTry = r.LastSyncOK;
        return r;
    };
    for (const AccountRecord& a : accounts) {
        if (a.InternetAccessID != 0) {
            out.push_back(row(SiteRequestType::AccountLines, a.AccountID, 0));
        }
    }
    // From the home currency 1 to each of the other three, by the IDs MakeCurrencies gives them.
    for (qint32 currency = 2; currency <= 4; ++currency) {
        out.push_back(row(SiteRequestType::FinanceBase + 1, 1, currency));  // exchange rates
    }
    out.push_back(row(SiteRequestType::FinanceBase + 2, 1, 0));  // the index
    return out;
}

// Deletions passed on to the site: about one for every fifty actions.
std::vector<DelRecEntry> MakeDeletions(qint64 actions, Rng& rng)
{
    constexpr qint32 tables[] = {TableNumber::Actions, TableNumber::ActionCategories,
                                 TableNumber::ActionPersons};
    std::vector<DelRecEntry> out;
    // Whole division: 120 actions give two deletions and fewer than 50 give none, in which case
    // Below is not called with 0 either.
    for (qint64 i = 0; i < actions / 50; ++i) {
        DelRecEntry d;
        d.UID = 10001 + qint32(i);
        d.TableID = tables[rng.Below(std::size(tables))];
        d.Sync = 1;
        d.TGID = 900000 + qint32(i);
        d.TUID = 1001 + qint32(rng.Below(std::uint32_t(actions)));
        out.push_back(d);
    }
    return out;
}

// Adds the household's categories to the built-in tree and writes their names to a table of their
// own. The Categories table is open just between the two helpers' calls, and the monthly sums open
// it again for themselves.
bool WriteCategories(Rng& rng)
{
    // The built-in tree as the program makes it for a new folder; then the
    // household's own categories beside it.
    VerifyGenSortOrderCategories(false);
    std::vector<UserCategoryRecord> userCategories;
    if (!OpenCategoriesDatabase(OpenModeReadWrite)) {
        return false;
    }
    const db::Handle h = DataStore().CategoriesHandle;
    bool ok = true;
    for (std::size_t i = 0; ok && i < std::size(kOwnCategories); ++i) {
        CategoryRecord c;
        c.CategoryID = kFirstOwnCategoryId + qint32(i);
        c.Order = qint16(100 + i);
        c.CategoryFatherID = kOwnCategories[i].father;
        c.DefQ = 1;
        c.BudgetType = 1;
        c.Sync = rng.Chance(0.5) ? 1 : 0;
        c.GID = c.Sync ? 800000 + c.CategoryID : 0;
        // Adding a row takes all three steps in this order, and && stops at the first that fails;
        // the loop then ends through ok.
        ok = db::AddNew(h) && WriteRecordFrom(h, c) && db::UpdateRecord(h);
        // The name is stored in this second record, while the first holds the place in the tree.
        // The shared CategoryID joins them, and Sync and GID are copied so that the two agree.
        UserCategoryRecord u;
        u.CategoryID = c.CategoryID;
        u.CategoryName = Text(kOwnCategories[i].name);
        u.Sync = c.Sync;
        u.GID = c.GID;
        userCategories.push_back(u);
    }
    // The rows were appended at the end, so the table is put in order before it is closed. Both
    // calls run after a failed row as well, so the table is not left open.
    SortCategoriesDatabase();
    CloseCategoriesDatabase();
    return ok && WriteRecordTable(DataStore().TableBaseNames[TableNumber::UserCategories],
                                  UserCategoriesSchema, UserCategoriesSortKeys, userCategories);
}

// The monthly sums of both kinds of lines, written once the category tree
// is in place: a category line counts for every ancestor of its category.
bool WriteMonthlySums(const std::vector<ActionRecord>& actions, const ActionLines& lines)
{
    if (!OpenCategoriesDatabase(OpenModeRead)) {
        return false;
    }
    // Has to run while Categories is open, since Chain takes its record count from that handle.
    // The person sums below are worked out after it is closed.
    const std::vector<MSumRecord> categorySums = SumLines(actions, lines.categories, ChildTableKind::CategoryLines);
    CloseCategoriesDatabase();
    const auto& names = DataStore().TableBaseNames;
    return WriteRecordTable(names[TableNumber::CategoriesMSum], CategoriesMSumSchema, MSumSortKeys, categorySums) &&
           WriteRecordTable(names[TableNumber::PersonsMSum], CategoriesMSumSchema, MSumSortKeys,
                            SumLines(actions, lines.persons, ChildTableKind::PersonLines));
}

bool WriteSettings(const std::vector<AccountRecord>& accounts)
{
    // Stays 0 when the household has no bank account, and is then saved like that.
    qint32 firstBank = 0;
    for (const AccountRecord& a : accounts) {
        if (a.AccountTypeID == 2 && firstBank == 0) {
            firstBank = a.AccountID;
        }
    }
    DefTable def;
    if (!OpenDefDatabase(true, OpenModeReadWrite, kUseDef, def)) {
        return false;
    }
    // The first failed save skips the ones after it, but sorting and closing below still take
    // place.
    bool ok = SaveDefault(1, 1, def)              // new records in the home currency
              && SaveDefault(2, firstBank, def)   // the account new records start in
              && SaveDefault(9, 1, def)           // confirm deletions
              && SaveDefault(16, 1, def)          // home currency
              && SaveDefaultStr(17, QStringLiteral("English"), 0, def)
              && SaveDefault(29, kLedgerFirstDay, def)  // terms accepted
              && SaveDefault(30, 39054, def)        // data last used by this version (2006-12-03)
              && SaveDefault(31, 2, def)          // second amounts in dollars
              && SaveDefault(32, 1, def)
              && SaveDefault(50, 1, def)          // country: USA
              && SaveDefault(54, kLedgerFirstDay, def)  // first use
              && SaveDefault(59, kHouseholdRateSource, def);  // where the rates are filed
    SortDefDatabase(def);
    CloseDefDatabase(def);

    DefTable dataDef;
    if (!OpenDefDatabase(true, OpenModeReadWrite, kUseDataDef, dataDef)) {
        return false;
    }
    // Starts from the earlier result, so a failure among the settings also skips the field titles
    // and is what the caller gets back.
    ok = ok && SaveDefaultStr(kProjectField, QStringLiteral("Project"), 0, dataDef) &&
         SaveDefaultStr(kBranchField, QStringLiteral("Branch"), 0, dataDef) &&
         SaveDefaultStr(kBirthdayField, QStringLiteral("Birthday"), 0, dataDef) &&
         SaveDefaultStr(kPhoneField, QStringLiteral("Phone"), 0, dataDef);
    SortDefDatabase(dataDef);
    CloseDefDatabase(dataDef);
    return ok;
}

// Fills the four field tables, for actions, accounts, persons and vendors. They share one schema
// and one set of sort keys; what differs is whose ID stands first in a record.
bool WritePersonalFields(const std::vector<ActionRecord>& actions, const std::vector<AccountRecord>& accounts,
                         Rng& rng)
{
    static const char* const kProjects[] = {"Renovation", "Wedding", "Summer trip", "New car", "Bar mitzvah"};
    std::vector<PersonalFieldRecord> actionFields, accountFields, personFields, vendorFields;
    for (const ActionRecord& a : actions) {
        // About three actions in a hundred belong to a project.
        if (rng.Chance(0.03)) {
            actionFields.push_back({a.ActionID, kProjectField, Text(kProjects[rng.Below(std::size(kProjects))]), 0, 0});
        }
    }
    for (const AccountRecord& a : accounts) {
        if (a.AccountTypeID == 2) {
            accountFields.push_back({a.AccountID, kBranchField, QString::number(600 + rng.Below(200)), 0, 0});
        }
    }
    for (std::size_t i = 0; i < std::size(kPersons); ++i) {
        personFields.push_back({kFirstPersonId + qint32(i), kBirthdayField, Text(kPersons[i].birthday), 0, 0});
    }
    // Every third payee gets a phone number: 0, 3, 6 and so on.
    for (std::size_t p = 0; p < HouseholdPayees().size(); p += 3) {
        vendorFields.push_back(
            {PayeeVendorId(int(p)), kPhoneField, QStringLiteral("03-%1").arg(5000000 + rng.Below(4000000)), 0, 0});
    }
    const auto& names = DataStore().TableBaseNames;
    return WriteRecordTable(names[TableNumber::CBActionFields], PersonalFieldsSchema, PersonalFieldsSortKeys,
                            actionFields) &&
           WriteRecordTable(names[TableNumber::CBAccountFields], PersonalFieldsSchema, PersonalFieldsSortKeys,
                            accountFields) &&
           WriteRecordTable(names[TableNumber::CBPersonFields], PersonalFieldsSchema, PersonalFieldsSortKeys,
                            personFields) &&
           WriteRecordTable(names[TableNumber::CBVendorFields], PersonalFieldsSchema, PersonalFieldsSortKeys,
                            vendorFields);
}

// Clears the data store, settings and money state together. The folder and the table names have to
// be set again afterwards, which the functions below do before they touch a table.
void ResetProgramState()
{
    ResetDataStoreState();
    ResetSettingsState();
    ResetMoneyState();
}

}  // namespace

// Goes through the opening in a fixed order: names before files are located, settings before the
// tables are verified, the category tree last. The folder stays open on return, until
// ReleaseDataFolder or the next reset. phaseDone hears of each phase as it ends, so a caller can
// time them one by one.
void OpenDataFolder(const QString& folder, const std::function<void(const char* phase)>& phaseDone)
{
    auto done = [&](const char* phase) {
        // An empty function is allowed and means that nobody listens.
        if (phaseDone) {
            phaseDone(phase);
        }
    };
    ResetProgramState();
    DataStore().DataFolder = folder;
    SetTableNames();
    LocateDataFolderFiles(folder);
    done("locate");
    ApplyInstallDefaults();
    SetDefaults();
    ReadDefaults();
    done("settings");
    VerifyAllDataFiles();
    done("verify");
    VerifyGenSortOrderCategories(true);
    done("categories");
}

void ReleaseDataFolder()
{
    ResetProgramState();
}

// The ledger gets the seed as it is; this changes it, so the books start from a different one.
// Different seeds stay different. With the same ledger, seed and this Rng, a caller can make the
// folder's books again in memory.
Rng HouseholdBooksRng(std::uint64_t seed)
{
    return Rng(seed ^ 0x9E3779B97F4A7C15ull);
}

// Moves the actions out of the ledger instead of copying them. The ledger keeps its accounts but
// has no actions afterwards, so a second call on it would give books without any.
HouseholdBooks MakeHouseholdBooks(HouseholdLedger& ledger, Rng& rng)
{
    HouseholdBooks books;
    for (LedgerAccount& a : ledger.accounts) {
        books.actions.insert(books.actions.end(), std::make_move_iterator(a.actions.begin()),
                             std::make_move_iterator(a.actions.end()));
        a.actions = {};
    }
    // Accounts draw from the Rng before the lines do; changing places would change both.
    books.accounts = MakeAccounts(ledger, rng);
    ActionLines lines = MakeActionLines(books.actions, rng);
    books.categoryLines = std::move(lines.categories);
    books.personLines = std::move(lines.persons);
    books.currencies = MakeCurrencies();
    books.vendors = MakeVendors();
    return books;
}

// Leaves a closed folder with all its tables in place. ok passes through WriteHouseholdLedger
// first and can only turn false after that; the counts in the result are filled in even when a
// later table fails.
HouseholdFolder WriteHouseholdDataFolder(int accountCount, int totalPayments, const QString& folder,
                                         bool& ok, std::uint64_t seed)
{
    HouseholdFolder out;
    ResetProgramState();
    DataStore().DataFolder = folder;
    SetTableNames();
    LocateDataFolderFiles(folder);

    out.ledger = WriteHouseholdLedger(accountCount, totalPayments, folder, ok, seed);
    Rng rng = HouseholdBooksRng(seed);
    HouseholdBooks books = MakeHouseholdBooks(out.ledger, rng);
    const std::vector<AccountRecord>& accounts = books.accounts;
    const std::vector<ActionRecord>& actions = books.actions;
    // Takes the lines out of the books, while accounts and actions above still refer to them;
    // books therefore has to live to the end of the function.
    ActionLines lines{std::move(books.categoryLines), std::move(books.personLines)};
    out.actions = qint64(actions.size());
    out.categoryLines = qint64(lines.categories.size());
    out.personLines = qint64(lines.persons.size());
    const auto& names = DataStore().TableBaseNames;
    using namespace TableNumber;
    // Written from left to right until one fails. The order also fixes the random numbers:
    // budgets, deletions and personal fields draw in turn, and the categories after them, so
    // moving a table changes the contents of those behind it.
    ok = ok && WriteRecordTable(names[Accounts], AccountsSchema, AccountsSortKeys, accounts) &&
         WriteRecordTable(names[Currencies], CurrenciesSchema, CurrenciesSortKeys, books.currencies) &&
         WriteRecordTable(names[Persons], PersonsSchema, PersonsSortKeys, MakePersons()) &&
         WriteRecordTable(names[UserVendors], UserVendorsSchema, UserVendorsSortKeys, books.vendors) &&
         WriteRecordTable(names[Actions], ActionsSchema, ActionsSortKeys, actions) &&
         WriteRecordTable(names[ActionCategories], ActionCategoriesSchema, ActionLinesSortKeys,
                          lines.categories) &&
         WriteRecordTable(names[ActionPersons], ActionPersonsSchema, ActionLinesSortKeys, lines.persons) &&
         WriteRecordTable(names[CategoriesBudget], CategoriesBudgetSchema, CategoriesBudgetSortKeys,
                          MakeBudgets(rng)) &&
         WriteRecordTable(names[Sync], SyncSchema, SyncSortKeys, MakeSyncRows(accounts)) &&
         WriteRecordTable(names[DelRec], DelRecSchema, DelRecSortKeys, MakeDeletions(out.actions, rng)) &&
         WritePersonalFields(actions, accounts, rng) && WriteSettings(accounts);
    if (ok) {
        // The files were first located before these tables were written, so this is done again
        // before the category steps open any.
        LocateDataFolderFiles(folder);
        ok = WriteCategories(rng) && WriteMonthlySums(actions, lines);
    }
    if (ok) {
        // The tables nobody wrote (the second transaction set, the category
        // fields) come from the opening path itself, as in a new folder, and
        // every table is left as the opening path leaves it.
        OpenDataFolder(folder);
        // As the program's orderly end leaves it: every table whole in its file.
        ok = AFCoreDatabase::CheckpointDatabases(folder);
    }
    // Reached on failure too, so the next folder starts from a clean state.
    ResetProgramState();
    return out;
}

// Builds the folder for a scale on first use and hands out the same one for the rest of the run,
// so callers should leave its files as they are. Scale 2 means 600000 payments in the same 20
// accounts. A folder that failed is kept as well, with ok false, and is not tried again.
const SharedHouseholdFolder& HouseholdDataFolderAtScale(int scale)
{
    constexpr int kAccounts = 20;
    constexpr int kPaymentsPerScale = 300000;
    static std::map<int, SharedHouseholdFolder> folders;
    auto it = folders.find(scale);
    if (it == folders.end()) {
        SharedHouseholdFolder f;
        f.folder = NewScratchFolder();
        f.household = WriteHouseholdDataFolder(kAccounts, kPaymentsPerScale * scale, f.folder, f.ok);
        // The peers' files are made only when a folder is named for them. Writing them needs the
        // household's folder open, and it is released again whether or not that succeeds.
        if (const QString peers = PeerFolderAtScale(scale); f.ok && !peers.isEmpty()) {
            OpenDataFolder(f.folder);
            f.peers = WritePeerFiles(peers);
            ReleaseDataFolder();
            if (!f.peers.error.isEmpty()) {
                qWarning("the peers' files: %s", qPrintable(f.peers.error));
                f.ok = false;
            }
        }
        it = folders.emplace(scale, std::move(f)).first;
    }
    return it->second;
}

namespace {

// The descriptions of the actions around the middle of the folder's
// Actions table, or of its last (the table is in date order), made
// kLongTextLength characters long, words repeated.
bool LengthenDescriptions(const QString& folder, LongTextPlace place)
{
    namespace db = AFCoreDatabase;
    // Works on the table directly, without the full opening path, so just the names and file
    // locations are set up.
    ResetProgramState();
    DataStore().DataFolder = folder;
    SetTableNames();
    LocateDataFolderFiles(folder);
    const QStringList fields = ActionsSchema.split(QLatin1Char(','));
    // Finds the column's number by its place in the schema text. The space after the name keeps
    // out longer names that begin the same way. If there is none, the result equals the number of
    // fields, and ok below turns false.
    const qsizetype description = std::find_if(fields.cbegin(), fields.cend(), [](const QString& f) {
                                      return f.trimmed().startsWith(QLatin1String("Description "));
                                  }) - fields.cbegin();
    const QString path =
        TablePath(DataStore().TableFileNames[std::size_t(TransactionTableNumber(TableNumber::Actions, 0))]);
    const db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
    bool ok = h != 0 && description < fields.size();
    QString text;
    // Adds "word0 word1 ..." until the text is long enough, then cuts it to the exact length,
    // possibly within a word. All the changed actions get this same text.
    for (int i = 0; text.size() < kLongTextLength; ++i) {
        text += QStringLiteral("word%1 ").arg(i);
    }
    text.truncate(kLongTextLength);
    if (ok) {
        db::BeginCommitGroup();
        const int count = db::RecordCount(h);
        // If kLongTextActions were 100, a table of 1000 would be changed from record 900 for the
        // newest and from 450 for the middle. A smaller table starts at 0.
        const int first =
            std::max(0, place == LongTextPlace::Newest ? count - kLongTextActions : count / 2 - kLongTextActions / 2);
        // Running past the last record ends the loop without touching ok, so a table with fewer
        // actions than asked for is no failure.
        for (int i = first; ok && i < first + kLongTextActions && db::GoToRecordIndex(h, i); ++i) {
            ok = db::EditRecord(h) && db::SetField(h, qint32(description), text) && db::UpdateRecord(h);
        }
        // EndCommitGroup stands first so that the group is closed even after a failed edit.
        ok = db::EndCommitGroup() && ok;
    }
    if (h != 0) {
        db::CloseDatabase(h);
    }
    ok = ok && AFCoreDatabase::CheckpointDatabases(folder);
    ResetProgramState();
    return ok;
}

}  // namespace

// Works on a copy, so the plain folder of that scale keeps its short texts. One copy is kept for
// each scale and place, failed ones included.
const SharedHouseholdFolder& HouseholdFolderWithLongTexts(int scale, LongTextPlace place)
{
    static std::map<std::pair<int, LongTextPlace>, SharedHouseholdFolder> folders;
    const std::pair key{scale, place};
    auto it = folders.find(key);
    if (it == folders.end()) {
        const SharedHouseholdFolder& plain = HouseholdDataFolderAtScale(scale);
        SharedHouseholdFolder f;
        f.folder = NewScratchFolder();
        // The counts and the ledger still hold, as only descriptions change. The peers' files are
        // not taken over.
        f.household = plain.household;
        f.ok = plain.ok && CopyFolderFiles(plain.folder, f.folder) && LengthenDescriptions(f.folder, place);
        it = folders.emplace(key, std::move(f)).first;
    }
    return it->second;
}

// Gives the account's payments two real writes and leaves the amounts as they were. The record in
// the middle is used: index 2 of 5.
void TouchAccountPayments(qint32 account)
{
    namespace db = AFCoreDatabase;
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
    if (h == 0) {
        return;
    }
    if (db::GoToRecordIndex(h, db::RecordCount(h) / 2)) {
        const double amount = db::GetField(h, pfOrigAmount).toDouble();
        // The changed amount comes first, so that both updates differ from what is stored and the
        // second puts the old value back.
        for (const double value : {amount + 1, amount}) {
            db::EditRecord(h);
            db::SetField(h, pfOrigAmount, value);
            db::UpdateRecord(h);
        }
    }
    db::CloseDatabase(h);
}

}  // namespace bench
