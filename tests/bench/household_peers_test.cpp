// The household as the benchmarks' peers read it: a journal whose balance of
// every account, on any day, is the program's own to the cent, and the
// actions as CSV under a title row.
#include "testenv.h"

#include "household_figures.h"
#include "household_folder.h"
#include "household_peers.h"

#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "money/account_tables.h"
#include "money/balances.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

namespace db = AFCoreDatabase;

// One posting to a household account, as the journal's text says it.
struct Posting {
    double day = 0;
    bool assigned = false;  // "= amount": the balance from then on
    double amount = 0;
    QString unit;
};

// The journal read line by line, apart from the writer: each transaction's
// first posting, by account, in the journal's order.
struct Journal {
    std::map<QString, std::vector<Posting>> postings;
    int transactions = 0;
    int places = 0;  // amounts written with more than two decimals

    double BalanceAt(const QString& account, double day) const
    {
        double balance = 0;
        for (const Posting& p : postings.at(account)) {
            if (p.day <= day) {
                balance = p.assigned ? p.amount : balance + p.amount;
            }
        }
        return balance;
    }
};

Journal ReadJournal(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression head(QStringLiteral("^(\\d{4})/(\\d\\d)/(\\d\\d) "));
    static const QRegularExpression posting(QStringLiteral("^    (\\S.*?)  (= )?(-?\\d+\\.(\\d+)) (\\w+)$"));
    Journal j;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto date = head.match(lines[i]);
        if (!date.hasMatch()) {
            continue;
        }
        const auto p = posting.match(lines[i + 1]);
        EXPECT_TRUE(p.hasMatch()) << lines[i + 1].toStdString();
        const QDate d(date.captured(1).toInt(), date.captured(2).toInt(), date.captured(3).toInt());
        j.postings[p.captured(1)].push_back({double(QDate(1899, 12, 30).daysTo(d)), !p.captured(2).isEmpty(),
                                             p.captured(3).toDouble(), p.captured(5)});
        j.places += p.captured(4).size() > 2 ? 1 : 0;
        ++j.transactions;
    }
    return j;
}

class HouseholdPeersTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        bool ok = false;
        household_ = bench::WriteHouseholdDataFolder(7, 4000, DataPath(), ok);
        ASSERT_TRUE(ok);
        bench::OpenDataFolder(DataPath());
        peers_ = TempPath() + QStringLiteral("/peers");
        QDir().mkpath(peers_);
        files_ = bench::WritePeerFiles(peers_);
        ASSERT_TRUE(files_.error.isEmpty()) << files_.error.toStdString();
    }
    void TearDown() override
    {
        bench::ReleaseDataFolder();
        DataFolderTest::TearDown();
    }

    bench::HouseholdFolder household_;
    QString peers_;
    bench::PeerFiles files_;
};

TEST_F(HouseholdPeersTest, EveryAccountsJournalBalanceIsTheProgramsToTheCentOnEveryStatedDayAndTheLast)
{
    const Journal journal = ReadJournal(peers_ + QStringLiteral("/household.journal"));
    EXPECT_EQ(journal.transactions, files_.transactions);
    ASSERT_EQ(files_.accounts.size(), household_.ledger.accounts.size());
    const double lastDay = bench::kLedgerFirstDay + bench::kLedgerDays - 1;
    int stated = 0;
    std::set<QString> units;
    for (const bench::LedgerAccount& a : household_.ledger.accounts) {
        SCOPED_TRACE(a.id);
        const bench::PeerAccount& peer = files_.accounts.at(a.id);
        ASSERT_TRUE(journal.postings.count(peer.name));
        // The days a stated balance starts from, the day before each (its
        // payments then still count) and the last.
        std::set<double> days{lastDay, bench::kLedgerFirstDay + 400.0};
        for (const Posting& p : journal.postings.at(peer.name)) {
            EXPECT_EQ(p.unit, peer.commodity);
            if (p.assigned) {
                days.insert({p.day, p.day - 1});
                ++stated;
            }
        }
        for (const double day : days) {
            double balance = 0;
            ASSERT_TRUE(SafeFindBalance(day, a.id, balance)) << day;
            EXPECT_NEAR(journal.BalanceAt(peer.name, day), balance, 0.005) << "day " << day;
        }
        double balance = 0;
        SafeFindBalance(lastDay, a.id, balance);
        EXPECT_NEAR(peer.balance, balance, 0.005);
        units.insert(peer.commodity);
    }
    // The cases that matter are in the household: stated balances, linked
    // amounts and an account in a currency of its own; every amount, a
    // linked one's too, is written in whole cents.
    int linked = 0;
    ASSERT_TRUE(bench::ForEachStoredRecord<ActionRecord>(
        TableNumber::Actions, [&](const ActionRecord& action) { linked += action.AmountFunction.isEmpty() ? 0 : 1; }));
    EXPECT_GT(stated, 0);
    EXPECT_GT(linked, 0);
    EXPECT_EQ(journal.places, 0);
    EXPECT_GT(units.size(), 1u);
}

TEST_F(HouseholdPeersTest, TheActionsCsvHoldsEveryActionWithItsAccountUnderATitleRow)
{
    QFile file(peers_ + QStringLiteral("/actions.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("date,amount,account,payments,description"));
    EXPECT_EQ(lines.size() - 1, household_.actions);
    EXPECT_EQ(files_.actions, household_.actions);

    std::map<QString, qint64> centsByAccount;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char(','));
        ASSERT_GE(cells.size(), 5) << lines[i].toStdString();
        centsByAccount[cells[2]] += std::llround(cells[1].toDouble() * 100);
    }
    std::map<QString, qint64> expected;
    std::map<qint32, QString> names;
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead));
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        AccountRecord a;
        ASSERT_TRUE(ReadRecordInto(h, a));
        names[a.AccountID] = a.Name;
    }
    db::CloseDatabase(h);
    ASSERT_TRUE(OpenTableByNumber(TableNumber::Actions, h, OpenModeRead));
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        ActionRecord a;
        ASSERT_TRUE(ReadRecordInto(h, a));
        expected[names.at(a.AccountID)] += std::llround(a.Amount * 100);
    }
    db::CloseDatabase(h);
    EXPECT_EQ(centsByAccount, expected);
}

}  // namespace
