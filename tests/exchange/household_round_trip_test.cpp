// The benchmarks' household (the generator's own books, at a small scale
// that keeps its shape: cards, banks and cash, an account abroad, split
// purchases, cards paid off from a bank, instalments and standing orders)
// exported in every format as its Accounts and Actions and read back into a
// fresh profile: each account's actions, amounts, categories, payees and
// balance as the generator's records give them. The household keeps
// categories of its own, paths whose leaves share their names with built-in
// categories elsewhere in the tree; a fresh profile has none of them, so the
// import makes them again, the same tree.
#include "round_trip_support.h"

#include "household_figures.h"

#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using namespace exchange_test;

class HouseholdRoundTripTest : public RoundTripFixture {
protected:
    static constexpr std::uint64_t kSeed = 91;

    void SetUp() override
    {
        RoundTripFixture::SetUp();
        // The household's ten years, and schedules to its horizon.
        Settings().ExportPeriodStart = save_test::D(2014, 1, 1);
        Settings().ExportPeriodEnd = save_test::D(2026, 12, 31);
        ledger_ = bench::MakeHouseholdLedger(7, 1200, kSeed);
        bench::Rng rng = bench::HouseholdBooksRng(kSeed);
        books_ = bench::MakeHouseholdBooks(ledger_, rng);
        // Lines of a built-in category go in turn to it and to the own
        // categories that take from it.
        std::map<qint32, std::vector<qint32>> turns;
        for (const OwnCategory& c : kOwnCategories) {
            if (c.takesFrom != 0) {
                turns[c.takesFrom].push_back(c.id);
            }
        }
        std::map<qint32, std::size_t> next;
        for (ActionCategoryRecord& l : books_.categoryLines) {
            const auto it = turns.find(l.CategoryID);
            if (it != turns.end()) {
                const std::size_t turn = next[l.CategoryID]++ % (it->second.size() + 1);
                l.CategoryID = turn == 0 ? l.CategoryID : it->second[turn - 1];
            }
        }
    }

    // The household's own categories: Transport:Fuel beside the built-in
    // Car:Fuel, Food:Groceries beside the built-in Groceries and a third
    // level below it.
    struct OwnCategory {
        qint32 id;
        qint32 father;
        const char* name;
        qint32 takesFrom;
    };
    static constexpr OwnCategory kOwnCategories[] = {
        {5001, kExpenses, "Transport", 0}, {5002, 5001, "Fuel", kFuel},
        {5003, kExpenses, "Food", 0},      {5004, 5003, "Groceries", kGroceries},
        {5005, 5004, "Organic", kGroceries},
    };

    // The profile's own categories taken out, as a new profile has none.
    static void RemoveOwnCategories()
    {
        EmptyTable(TableNumber::UserCategories);
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Categories, h, OpenModeReadWrite));
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h);) {
            on = db::GetField(h, 0).toInt() >= kFirstOwnCategory ? db::DeleteRecord(h) : db::MoveNext(h);
        }
        db::CloseDatabase(h);
    }

    static void AddOwnCategories()
    {
        db::Handle users = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::UserCategories, users, OpenModeReadWrite));
        for (const OwnCategory& c : kOwnCategories) {
            CategoryRecord record;
            record.CategoryID = c.id;
            record.CategoryFatherID = c.father;
            AddRecord(TableNumber::Categories, record);
            ASSERT_TRUE(db::AddNew(users) && db::SetField(users, 0, c.id) &&
                        db::SetField(users, 1, QString::fromLatin1(c.name)) && db::SetField(users, 2, QString()) &&
                        db::UpdateRecord(users));
        }
        db::CloseDatabase(users);
    }

    // Every own category's path below its root, after the root's ID.
    static std::multiset<QString> OwnCategoryPaths()
    {
        bench::CategoryPaths pathOf;
        std::multiset<QString> paths;
        for (const CategoryRecord& c : RecordsOf<CategoryRecord>(TableNumber::Categories)) {
            if (c.CategoryID >= kFirstOwnCategory) {
                paths.insert(pathOf(c.CategoryID));
            }
        }
        return paths;
    }

    // The generator's books stored as the program stores them: its
    // currencies, payees and accounts in place of the profile's, each
    // action with its category lines and its schedule.
    void StoreBooks()
    {
        EmptyHousehold({TableNumber::UserVendors, TableNumber::Currencies});
        RemoveOwnCategories();
        AddOwnCategories();
        for (const CurrencyRecord& c : books_.currencies) {
            AddRecord(TableNumber::Currencies, c);
        }
        for (const VendorRecord& v : books_.vendors) {
            AddRecord(TableNumber::UserVendors, v);
        }
        for (const AccountRecord& a : books_.accounts) {
            AddRecord(TableNumber::Accounts, a);
            CreateAccountTables(a.AccountID);
        }
        for (const ActionCategoryRecord& l : books_.categoryLines) {
            AddRecord(TableNumber::ActionCategories, l);
        }
        for (const ActionRecord& a : books_.actions) {
            AddRecord(TableNumber::Actions, a);
            RebuildActionPayments(a, false);
        }
        FillAccountsList(LS(2));
    }

    struct Format {
        T type;
        const char* extension;
    };
    void ReadsBackWhole(std::initializer_list<Format> formats);

    bench::HouseholdLedger ledger_;
    bench::HouseholdBooks books_;
};

void HouseholdRoundTripTest::ReadsBackWhole(std::initializer_list<Format> formats)
{
    // The small household keeps the benchmark household's shape.
    std::set<quint8> kinds;
    std::set<qint32> currencies;
    int paidOff = 0;
    for (const AccountRecord& a : books_.accounts) {
        kinds.insert(a.AccountTypeID);
        currencies.insert(a.CurrencyID);
        paidOff += a.Payoff != 0 ? 1 : 0;
    }
    std::map<qint32, int> linesOf;
    for (const ActionCategoryRecord& l : books_.categoryLines) {
        ++linesOf[l.ActionID];
    }
    int standing = 0, instalments = 0, splits = 0;
    for (const ActionRecord& a : books_.actions) {
        standing += a.NumPayments == 0 ? 1 : 0;
        instalments += a.NumPayments > 1 ? 1 : 0;
        splits += linesOf[a.ActionID] > 1 ? 1 : 0;
    }
    ASSERT_EQ(kinds, (std::set<quint8>{1, 2, 3}));
    ASSERT_GE(currencies.size(), 2u);
    ASSERT_GE(paidOff, 1);
    ASSERT_GE(standing, 3);
    ASSERT_GE(instalments, 3);
    ASSERT_GE(splits, 3);
    // Every own category that takes lines has some, also in splits.
    std::map<qint32, int> ownLines;
    int ownInSplits = 0;
    for (const ActionCategoryRecord& l : books_.categoryLines) {
        if (l.CategoryID >= kFirstOwnCategory) {
            ++ownLines[l.CategoryID];
            ownInSplits += linesOf[l.ActionID] > 1 ? 1 : 0;
        }
    }
    ASSERT_EQ(ownLines.size(), 3u);
    for (const auto& [id, count] : ownLines) {
        ASSERT_GE(count, 3) << id;
    }
    ASSERT_GE(ownInSplits, 1);

    StoreBooks();
    const std::multiset<QString> ownPaths = OwnCategoryPaths();
    ASSERT_EQ(ownPaths, (std::multiset<QString>{QStringLiteral("998|Food"), QStringLiteral("998|Food:Groceries"),
                                                QStringLiteral("998|Food:Groceries:Organic"),
                                                QStringLiteral("998|Transport"), QStringLiteral("998|Transport:Fuel")}));
    const double horizon = Money().PaymentHorizon != 0 ? Money().PaymentHorizon : PaymentHorizonDate;
    const bench::HouseholdFigures stored = bench::ReadHouseholdFigures();
    ASSERT_EQ(bench::FirstDifference(stored, bench::BooksFigures(books_, horizon), false), "");
    // Cards paid off from a bank post their payments there.
    ASSERT_GE(std::count_if(stored.begin(), stored.end(), [](const auto& a) { return !a.second.postings.empty(); }), 2);

    const std::vector<qint32> accountColumns{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Date, amount, account, payments, first amount, repeats, end date,
    // first pay date, currency, description, categories, payee, check no.
    const std::vector<qint32> actionColumns{11, 0, 3, 5, 6, 12, 13, 17, 33, 10, 1, 32, 9};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.extension);
        StoreBooks();
        const QString accounts = QStringLiteral("accounts.") + QLatin1String(f.extension);
        const QString actions = QStringLiteral("actions.") + QLatin1String(f.extension);
        QFile::remove(Target(accounts));
        QFile::remove(Target(actions));
        const bool qif = f.type == T::Qif;
        if (!qif) {
            Transfer(false, f.type, Code::Accounts, accountColumns, accounts);
        }
        const QStringList exported = Transfer(false, f.type, Code::Actions, actionColumns, actions);
        ASSERT_TRUE(QFile::exists(Target(actions))) << exported.join(u'\n').toStdString();

        EmptyHousehold({TableNumber::UserVendors});
        RemoveOwnCategories();
        ASSERT_TRUE(RecordsOf<ActionRecord>(TableNumber::Actions).empty());
        QStringList imported;
        if (qif) {
            imported = Transfer(true, f.type, Code::QifEverything, {}, actions);
        } else {
            imported += Transfer(true, f.type, Code::Accounts, accountColumns, accounts);
            FillAccountsList(LS(2));
            imported += Transfer(true, f.type, Code::Actions, actionColumns, actions);
        }
        bench::HouseholdFigures expected = stored;
        if (qif) {
            // A QIF file holds no schedule, currency or paying account: each
            // action is one payment of its amount, in the home currency, in
            // an account paid off from none.
            for (auto& [name, account] : expected) {
                account.balance = {{Settings().HomeCurrencyID, account.amounts}};
                account.postings.clear();
            }
            bench::DropZeroBalances(expected);
        }
        // Each account's category lines by path (the figures' own), and the
        // own categories made again as the same tree, each path once.
        EXPECT_EQ(bench::FirstDifference(bench::ReadHouseholdFigures(), expected, true), "")
            << imported.join(u'\n').toStdString();
        EXPECT_EQ(OwnCategoryPaths(), ownPaths);
    }
}

TEST_F(HouseholdRoundTripTest, TextAndXmlReadBackTheHouseholdWhole)
{
    ReadsBackWhole({{T::DelimitedText, "txt"}, {T::Xml, "xml"}});
}

TEST_F(HouseholdRoundTripTest, OfficeFormatsReadBackTheHouseholdWhole)
{
    ReadsBackWhole({{T::Spreadsheet, "xlsx"}, {T::DesktopDatabase, "sqlite"}});
}

TEST_F(HouseholdRoundTripTest, QifReadsBackWhatItCarries)
{
    ReadsBackWhole({{T::Qif, "qif"}});
}

}  // namespace
