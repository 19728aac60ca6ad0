// The benchmarks' household (the generator's own books, at a small scale
// that keeps its shape: cards, banks and cash, an account abroad, split
// purchases, cards paid off from a bank, instalments and standing orders)
// exported in every format as its Accounts and Actions and read back into a
// fresh profile: each account's actions, amounts, categories, payees and
// balance as the generator's records give them.
#include "round_trip_support.h"

#include "household_folder.h"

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

qint64 Cents(double amount)
{
    return qint64(std::llround(amount * 100));
}

// What one account holds, by names only, so that two profiles compare.
struct AccountFigures {
    int actions = 0;
    qint64 amounts = 0;                       // the actions' amounts
    std::map<QString, qint64> categories;     // category lines' amounts by category
    std::map<QString, int> payees;            // actions by payee
    std::map<qint32, qint64> balance;         // its actions' payments by currency
    // The rows a card paid off from a bank posts to both: amount and the
    // amounts of other currencies, compared profile with profile (the days
    // go by the card's days of extra credit, which no column carries).
    std::multiset<QString> postings;
    bool operator==(const AccountFigures&) const = default;
};
using Figures = std::map<QString, AccountFigures>;

std::string Text(const std::map<QString, qint64>& m)
{
    std::string out;
    for (const auto& [k, v] : m) {
        out += k.toStdString() + '=' + std::to_string(v) + ' ';
    }
    return out;
}

// Every account's figures, one by one, so that a difference names its
// account and what differs.
void ExpectSameFigures(const Figures& actual, const Figures& expected, const QStringList& runLines = {},
                       const Figures* compared = nullptr)
{
    const std::string run = runLines.join(u'\n').toStdString();
    std::set<QString> names;
    for (const auto& [name, f] : actual) {
        names.insert(name);
    }
    for (const auto& [name, f] : expected) {
        names.insert(name);
    }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(actual.count(name) && expected.count(name)) << run;
        const AccountFigures& a = actual.at(name);
        const AccountFigures& e = expected.at(name);
        EXPECT_EQ(a.actions, e.actions) << run;
        EXPECT_EQ(a.amounts, e.amounts);
        EXPECT_EQ(Text(a.categories), Text(e.categories));
        EXPECT_TRUE(a.payees == e.payees) << a.payees.size() << " payees, expected " << e.payees.size();
        EXPECT_EQ(a.balance, e.balance);
        if (compared != nullptr) {
            EXPECT_TRUE(a.postings == compared->at(name).postings)
                << a.postings.size() << " postings, " << compared->at(name).postings.size() << " before";
        }
    }
}

template <typename R>
std::map<qint32, R> ById(const std::vector<R>& records, qint32 R::*id)
{
    std::map<qint32, R> out;
    for (const R& r : records) {
        out.emplace(r.*id, r);
    }
    return out;
}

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

    // Each account's figures from the generator's records alone. A schedule
    // sums to its action's amount; a standing order's to its first amount
    // times its occurrences (counted in the profile the books were stored
    // in).
    Figures Expected(const std::map<qint32, int>& occurrences) const
    {
        Figures out;
        const auto accounts = ById(books_.accounts, &AccountRecord::AccountID);
        const auto vendors = ById(books_.vendors, &VendorRecord::VendorID);
        std::map<qint32, qint32> accountOf;
        for (const ActionRecord& a : books_.actions) {
            const AccountRecord& account = accounts.at(a.AccountID);
            AccountFigures& f = out[account.Name];
            accountOf[a.ActionID] = a.AccountID;
            ++f.actions;
            f.amounts += Cents(a.Amount);
            ++f.payees[vendors.at(a.ActionWhereID).VendorName];
            const qint64 scheduled =
                a.NumPayments > 0 ? Cents(a.Amount) : Cents(a.FirstPayment) * occurrences.at(a.ActionID);
            f.balance[a.CurrencyID] += scheduled;
        }
        for (const ActionCategoryRecord& l : books_.categoryLines) {
            out[accounts.at(accountOf.at(l.ActionID)).Name].categories[FindCategoryName(l.CategoryID)] +=
                Cents(l.Amount);
        }
        return out;
    }

    // The same figures read from the profile's tables.
    static Figures Read(std::map<qint32, int>* occurrences = nullptr)
    {
        Figures out;
        std::map<qint32, QString> names;
        for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
            names[a.AccountID] = a.Name;
            out[a.Name];
        }
        std::map<qint32, qint32> accountOf;
        for (const ActionRecord& a : RecordsOf<ActionRecord>(TableNumber::Actions)) {
            AccountFigures& f = out[names.count(a.AccountID) ? names[a.AccountID] : QStringLiteral("(none)")];
            accountOf[a.ActionID] = a.AccountID;
            ++f.actions;
            f.amounts += Cents(a.Amount);
            ++f.payees[FindVendorName(a.ActionWhereID, false)];
        }
        for (const ActionCategoryRecord& l : RecordsOf<ActionCategoryRecord>(TableNumber::ActionCategories)) {
            out[names[accountOf[l.ActionID]]].categories[FindCategoryName(l.CategoryID)] += Cents(l.Amount);
        }
        for (const auto& [id, name] : names) {
            const db::Handle p = OpenPaymentsDatabase(id, OpenModeRead);
            for (bool on = p != 0 && db::MoveFirst(p); on; on = db::MoveNext(p)) {
                PaymentRecord r;
                if (!ReadRecordInto(p, r) || IsRecordMarkedDeleted(p) || r.ActionID == 0) {
                    continue;
                }
                if (accountOf.count(r.ActionID) && accountOf[r.ActionID] == id) {
                    out[name].balance[r.CurrencyID] += Cents(r.OrigAmount);
                    if (occurrences != nullptr) {
                        ++(*occurrences)[r.ActionID];
                    }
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
        for (auto& [name, f] : out) {
            std::erase_if(f.balance, [](const auto& b) { return b.second == 0; });
        }
        return out;
    }

    static Figures WithoutZeros(Figures f)
    {
        for (auto& [name, a] : f) {
            std::erase_if(a.balance, [](const auto& b) { return b.second == 0; });
        }
        return f;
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
    std::map<qint32, int> occurrences;
    const Figures stored = Read(&occurrences);
    const Figures expected = WithoutZeros(Expected(occurrences));
    ExpectSameFigures(stored, expected);
    // Cards paid off from a bank post their payments there.
    ASSERT_GE(std::count_if(stored.begin(), stored.end(), [](const auto& a) { return !a.second.postings.empty(); }), 2);
    ASSERT_FALSE(HasFailure());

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
        if (qif) {
            // A QIF file holds no schedule, currency or paying account: each
            // action is one payment of its amount, in the home currency, in
            // an account paid off from none.
            Figures once = expected;
            Figures none = stored;
            for (auto& [name, account] : once) {
                account.balance = {{Settings().HomeCurrencyID, account.amounts}};
                none[name].postings.clear();
            }
            ExpectSameFigures(Read(), WithoutZeros(once), imported, &none);
        } else {
            ExpectSameFigures(Read(), expected, imported, &stored);
        }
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
