// The benchmarks' household (the generator's own books, at a small scale
// that keeps its shape: cards, banks and cash, an account abroad, split
// purchases, cards paid off from a bank, instalments and standing orders)
// exported in every format as its Accounts and Actions and read back into a
// fresh profile: each account's actions, amounts, categories, payees and
// balance as the generator's records give them.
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
namespace db = AFCoreDatabase;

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
    }

    // The generator's books stored as the program stores them: its
    // currencies, payees and accounts in place of the profile's, each
    // action with its category lines and its schedule.
    void StoreBooks()
    {
        EmptyHousehold({TableNumber::UserVendors, TableNumber::Currencies});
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

    StoreBooks();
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
        EXPECT_EQ(bench::FirstDifference(bench::ReadHouseholdFigures(), expected, true), "")
            << imported.join(u'\n').toStdString();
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
