// The household data folder the benchmarks open: the same for the same seed,
// its tables agreeing with one another, and in the state the opening path
// leaves a folder (the opening benchmark's repetitions rely on that).
#include "testenv.h"

#include "household_folder.h"

#include "datastore/settings_state.h"
#include "datastore/table_schemas.h"
#include "detail/action_line_sums.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "money/rates.h"
#include "money/recalculation.h"

#include <QDir>

#include <cmath>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

namespace db = AFCoreDatabase;

// Generates household data folders and checks them both as stored records and through the
// program's own code. WriteFolder writes the tables and keeps the generator's counts in
// household_; ReadAll turns a table back into typed rows, which the tests hold against one another
// and against those counts. The later tests open the folder with bench::OpenDataFolder, which sets
// up the program's shared state, and then compare the rebuilt sums, file stamps and balances with
// what was written.
constexpr int kAccounts = 7;
constexpr int kPayments = 4000;

// Returns the records in the table's own order, which the comparisons by position below rely on.
std::vector<db::Record> ReadTable(const QString& folder, const QString& name, QString* sortKeys = nullptr)
{
    std::vector<db::Record> records;
    const db::Handle h = db::OpenDatabase(folder + QLatin1Char('/') + name, db::ModeRead);
    EXPECT_NE(h, 0) << name.toStdString();
    db::Record r;
    // Ends at the last record or at the first that cannot be read, so a read failure shows as a
    // shorter list.
    for (bool on = db::MoveFirst(h); on && db::ReadRecord(h, r); on = db::MoveNext(h)) {
        records.push_back(r);
    }
    // The sort keys are asked of the open handle, so this comes before the close.
    if (sortKeys) {
        *sortKeys = db::SortKeys(h);
    }
    db::CloseDatabase(h);
    return records;
}

// R picks the FromStoreRecord overload, so the caller must name the record type that belongs to
// the table.
template <typename R>
std::vector<R> ReadAll(const QString& folder, const QString& name)
{
    std::vector<R> out;
    for (const db::Record& record : ReadTable(folder, name)) {
        R r;
        FromStoreRecord(record, r);
        out.push_back(r);
    }
    return out;
}

// Sorted by name, so that the lists of two folders can be compared directly; the names keep their
// extension.
QStringList TableFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name);
}

// Every file with its inode, size and modification time: a table written
// again (a fold renames a new file into place) shows in all three.
std::map<QString, std::string> FileStamps(const QString& folder)
{
    std::map<QString, std::string> stamps;
    // A file added or deleted between two calls shows as well, as a key that only one of the maps
    // has.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        struct stat st {};
        stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st);
        // The nanoseconds tell apart two writes within the same second.
        stamps[name] = std::to_string(st.st_ino) + ' ' + std::to_string(st.st_size) + ' ' +
                       std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
    }
    return stamps;
}

// A test may write several folders; household_ then describes the last one written.
class HouseholdFolderTest : public DataFolderTest {
protected:
    // The default seed is fixed, so each run checks the same household. A failed ASSERT in here
    // leaves this helper only, not the test that called it.
    void WriteFolder(const QString& folder, std::uint64_t seed = 20240607)
    {
        QDir().mkpath(folder);
        bool ok = false;
        household_ = bench::WriteHouseholdDataFolder(kAccounts, kPayments, folder, ok, seed);
        ASSERT_TRUE(ok);
        // The generator must not cause a message to the user either, even where it reports
        // success.
        ASSERT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('\n')).toStdString();
    }

    bench::HouseholdFolder household_;
};

TEST_F(HouseholdFolderTest, TheSameSeedWritesTheSameTablesAndAnotherSeedOtherOnes)
{
    const QString first = TempPath() + QStringLiteral("/first");
    const QString second = TempPath() + QStringLiteral("/second");
    const QString other = TempPath() + QStringLiteral("/other");
    WriteFolder(first);
    WriteFolder(second);
    WriteFolder(other, 7);

    const QStringList files = TableFiles(first);
    EXPECT_EQ(files, TableFiles(second));
    bool anyDiffers = false;
    for (const QString& file : files) {
        // Drops ".pdb": "Accounts.pdb" becomes "Accounts", the form in which ReadTable takes a
        // name.
        const QString name = file.chopped(4);
        QString keys, secondKeys;
        const std::vector<db::Record> records = ReadTable(first, name, &keys);
        EXPECT_TRUE(records == ReadTable(second, name, &secondKeys)) << name.toStdString();
        EXPECT_EQ(keys, secondKeys) << name.toStdString();
        // One differing table is enough. Once it is found, the || stops further reads of the other
        // folder.
        anyDiffers = anyDiffers || records != ReadTable(other, name);
    }
    EXPECT_TRUE(anyDiffers);
}

TEST_F(HouseholdFolderTest, EveryPaymentBelongsToAnActionOfItsAccount)
{
    WriteFolder(DataPath());
    const auto actions = ReadAll<ActionRecord>(DataPath(), QStringLiteral("Actions"));
    const auto accounts = ReadAll<AccountRecord>(DataPath(), QStringLiteral("Accounts"));
    ASSERT_EQ(int(accounts.size()), kAccounts);
    EXPECT_EQ(qint64(actions.size()), household_.actions);

    std::map<qint32, const ActionRecord*> actionById;
    for (const ActionRecord& a : actions) {
        // Points into the vector actions, which must not grow or move while the map is in use.
        actionById[a.ActionID] = &a;
    }
    std::map<qint32, int> paymentsOf;
    int orphans = 0, elsewhere = 0, described = 0;
    qint64 rows = 0;
    for (const AccountRecord& account : accounts) {
        for (const auto& p : ReadAll<PaymentRecord>(DataPath(), PaymentsTableFileName(account.AccountID))) {
            ++rows;
            const auto it = actionById.find(p.ActionID);
            if (it == actionById.end()) {
                ++orphans;
                continue;
            }
            // An orphan has left the loop body by now, so the iterator points at an action.
            elsewhere += it->second->AccountID != account.AccountID ? 1 : 0;
            described += p.Description == it->second->Description ? 1 : 0;
            ++paymentsOf[p.ActionID];
        }
    }
    EXPECT_EQ(rows, household_.ledger.paymentRows);
    EXPECT_EQ(orphans, 0);
    EXPECT_EQ(elsewhere, 0);
    // Compared with all rows, so each payment must carry its action's description word for word.
    EXPECT_EQ(described, rows);

    int withoutPayments = 0, countsDiffer = 0, orders = 0, instalments = 0;
    for (const ActionRecord& a : actions) {
        // operator[] gives 0 for an action that no payment named, which is the case counted here.
        withoutPayments += paymentsOf[a.ActionID] == 0 ? 1 : 0;
        // For these actions NumPayments is not held against the rows; they need only have at least
        // one payment.
        if (a.SpecialID == 2) {
            ++orders;
        } else {
            countsDiffer += paymentsOf[a.ActionID] != a.NumPayments ? 1 : 0;
            instalments += a.NumPayments > 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(withoutPayments, 0);
    EXPECT_EQ(countsDiffer, 0);
    // Both kinds must occur in the household, or the checks above would pass without having tested
    // them.
    EXPECT_GT(orders, 0);
    EXPECT_GT(instalments, 0);
}

TEST_F(HouseholdFolderTest, LinesSumsAndMasterDataAgreeWithTheActions)
{
    WriteFolder(DataPath());
    const QString f = DataPath();
    const auto actions = ReadAll<ActionRecord>(f, QStringLiteral("Actions"));
    std::set<qint32> categories, persons, vendors, accounts, currencies;
    for (const auto& c : ReadAll<CategoryRecord>(f, QStringLiteral("Categories"))) {
        categories.insert(c.CategoryID);
    }
    for (const auto& p : ReadAll<PersonRecord>(f, QStringLiteral("Persons"))) {
        persons.insert(p.PersonID);
    }
    for (const auto& v : ReadAll<VendorRecord>(f, QStringLiteral("UserVendors"))) {
        vendors.insert(v.VendorID);
        // The vendor's own ID is already in the set and later ones are not, so a father has to
        // stand before its children in the table.
        EXPECT_TRUE(v.VendorFatherID == 0 || vendors.count(v.VendorFatherID)) << v.VendorID;
    }
    for (const auto& c : ReadAll<CurrencyRecord>(f, QStringLiteral("Currencies"))) {
        currencies.insert(c.CurrencyID);
    }
    for (const auto& a : ReadAll<AccountRecord>(f, QStringLiteral("Accounts"))) {
        accounts.insert(a.AccountID);
        EXPECT_TRUE(currencies.count(a.CurrencyID)) << a.AccountID;
        EXPECT_TRUE(a.CreditCardBalanceAccountID == 0 || a.AccountTypeID == 1) << a.AccountID;
    }
    EXPECT_GT(categories.size(), 68u);  // the built-in tree and the household's own

    std::map<qint32, double> lineTotal;
    int unknownCategory = 0;
    const auto lines = ReadAll<ActionCategoryRecord>(f, QStringLiteral("ActionCategories"));
    EXPECT_EQ(qint64(lines.size()), household_.categoryLines);
    for (const auto& line : lines) {
        lineTotal[line.ActionID] += line.Amount;
        unknownCategory += categories.count(line.CategoryID) ? 0 : 1;
    }
    int unknownPerson = 0;
    for (const auto& line : ReadAll<ActionPersonRecord>(f, QStringLiteral("ActionPersons"))) {
        unknownPerson += persons.count(line.PersonID) ? 0 : 1;
    }
    int amountsDiffer = 0, unknownVendor = 0, unknownAccount = 0;
    for (const ActionRecord& a : actions) {
        // Half a cent absorbs the rounding of summed doubles but not a lost cent: lines of 33.33,
        // 33.33 and 33.34 match 100.00, while 99.99 differs by 0.01. An action without lines
        // counts as a total of 0.
        amountsDiffer += std::abs(lineTotal[a.ActionID] - a.Amount) > 0.005 ? 1 : 0;
        unknownVendor += vendors.count(a.ActionWhereID) ? 0 : 1;
        unknownAccount += accounts.count(a.AccountID) ? 0 : 1;
    }
    EXPECT_EQ(unknownCategory, 0);
    EXPECT_EQ(unknownPerson, 0);
    EXPECT_EQ(amountsDiffer, 0);
    EXPECT_EQ(unknownVendor, 0);
    EXPECT_EQ(unknownAccount, 0);

    for (const auto& sum : ReadAll<MSumRecord>(f, QStringLiteral("CategoriesMSum"))) {
        EXPECT_TRUE(categories.count(sum.ID)) << sum.ID;
    }
}

// The monthly sums are those the program's own rebuild writes from the
// actions and their lines: every month of an occurrence, every ancestor of
// a line's category.
TEST_F(HouseholdFolderTest, MonthlySumsAreThoseTheProgramRebuilds)
{
    WriteFolder(DataPath());
    // Read now, because the rebuild below writes this same table again.
    const auto written = ReadAll<MSumRecord>(DataPath(), QStringLiteral("CategoriesMSum"));
    std::set<qint32> ids;
    for (const MSumRecord& sum : written) {
        ids.insert(sum.ID);
    }
    // A parent category only its children's lines name is there too.
    EXPECT_TRUE(ids.count(998)) << "no sum of the spending's parent";

    bench::OpenDataFolder(DataPath());
    InstallActionLineSums();
    RebuildMonthlySums();
    // The folder is released before the table is read back from its file.
    bench::ReleaseDataFolder();
    const auto rebuilt = ReadAll<MSumRecord>(DataPath(), QStringLiteral("CategoriesMSum"));
    // Stops the test on a difference in length, which keeps rebuilt[i] in range below.
    ASSERT_EQ(written.size(), rebuilt.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].Date, rebuilt[i].Date);
        EXPECT_EQ(written[i].ID, rebuilt[i].ID);
        EXPECT_EQ(written[i].TotalActions, rebuilt[i].TotalActions);
        EXPECT_EQ(written[i].TotalAmountFunction, rebuilt[i].TotalAmountFunction);
        // One shifted row would make the following ones fail too, so the loop stops at the first.
        // An earlier failure in this test also ends it after one row.
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(HouseholdFolderTest, OpeningTheFolderChangesNothingAndEveryBalanceIsKnown)
{
    WriteFolder(DataPath());
    const auto before = FileStamps(DataPath());
    std::vector<std::string> phases;
    bench::OpenDataFolder(DataPath(), [&](const char* phase) { phases.emplace_back(phase); });
    EXPECT_EQ(FileStamps(DataPath()), before);
    // The phases must come in this order and without another between them.
    EXPECT_EQ(phases, (std::vector<std::string>{"locate", "settings", "verify", "categories"}));
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Settings().HomeCurrencyID, 1);

    // The rates are filed under the source the settings choose, so every
    // balance converts into the second-amount currency, as the Balances
    // screen shows it.
    EXPECT_EQ(Settings().RatesSource, bench::kHouseholdRateSource);
    const qint32 shown = Settings().SecondAmountCurrencyID;
    // The first day counts as one of the days: 10 days from day 100 end on day 109.
    const double lastDay = bench::kLedgerFirstDay + bench::kLedgerDays - 1;
    std::set<qint32> converted;
    for (const bench::LedgerAccount& a : household_.ledger.accounts) {
        double balance = 0;
        EXPECT_TRUE(SafeFindBalance(lastDay, a.id, balance)) << a.id;
        double rate = 0;
        EXPECT_TRUE(FindRate(lastDay, a.currency, shown, Settings().RatesSource, rate)) << a.id;
        EXPECT_GT(rate, 0) << a.id;
        // An account already in the shown currency proves nothing about conversion, so it is left
        // out.
        if (a.currency != shown) {
            converted.insert(a.currency);
        }
    }
    EXPECT_FALSE(converted.empty()) << "no balance needs a rate";
    // Finding balances and rates must not write a file either.
    EXPECT_EQ(FileStamps(DataPath()), before);
}

}  // namespace
