// An account table or a series the store refuses is never read as empty:
// the balances and linked amounts that need it are unknown, and no table is
// made anew over it.
#include "datastore/table_damage.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/linked_amounts.h"
#include "money_test_support.h"

#include <QFile>

using namespace money_test;

namespace {

class DamagedTablesTest : public MoneyTest {
protected:
    static constexpr qint32 kAccount = 4;

    void Damage(const QString& fileName)
    {
        QFile f(TablePath(fileName) + QStringLiteral(".pdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
        f.seek(0);
        f.write(bytes);
    }

    QByteArray Bytes(const QString& fileName)
    {
        QFile f(TablePath(fileName) + QStringLiteral(".pdb"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

TEST_F(DamagedTablesTest, ABalanceNeedingADamagedOrLostTableIsUnknownAndNothingIsMadeAnew)
{
    Money().AccountCurrencyID = 1;
    AddPayments(kAccount, {Payment(Day(2020, 1, 5), -40), Payment(Day(2020, 2, 5), -60)});
    AddBalance(kAccount, Day(2019, 12, 31), 1000.0);
    double balance = 0;
    ASSERT_TRUE(SafeFindBalance(Day(2020, 3, 1), kAccount, balance));
    EXPECT_EQ(balance, 900);

    for (const QString& table : {PaymentsTableFileName(kAccount), BalancesTableFileName(kAccount)}) {
        db::CheckpointDatabases(DataStore().DataFolder);
        const QByteArray whole = Bytes(table);
        Damage(table);
        const QByteArray damaged = Bytes(table);
        balance = 1;
        EXPECT_FALSE(SafeFindBalance(Day(2020, 3, 1), kAccount, balance)) << table.toStdString();
        const db::Handle payments = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        EXPECT_EQ(payments == 0, table.startsWith(QLatin1Char('P')));
        if (payments != 0) {
            db::CloseDatabase(payments);
        }
        EXPECT_EQ(Bytes(table), damaged) << table.toStdString();
        // Put back whole: readable again once the note is gone with the file.
        DeletePDBFile(table, false);
        QFile f(TablePath(table) + QStringLiteral(".pdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole);
        f.close();
        CloseAccountTables();
    }

    // A payments table lost from an account with actions is not made empty.
    CloseAccountTables();
    DeletePDBFile(PaymentsTableFileName(kAccount), false);
    NoteTableDamage(PaymentsTableFileName(kAccount), TableDamageKind::MissingInUse);
    EXPECT_EQ(OpenPaymentsDatabase(kAccount, OpenModeReadWrite), 0);
    EXPECT_FALSE(SafeFindBalance(Day(2020, 3, 1), kAccount, balance));
    EXPECT_FALSE(QFile::exists(TablePath(PaymentsTableFileName(kAccount)) + QStringLiteral(".pdb")));
}

TEST_F(DamagedTablesTest, AnAmountLinkedToADamagedSeriesIsUnknownNotUnlinked)
{
    const double date = Day(2020, 6, 1);
    AddRates(IndexSeriesName(3), {{Day(2019, 1, 1), 200.0f}, {Day(2020, 5, 1), 220.0f}});
    AddRates(InterestSeriesName(4), {{Day(2019, 1, 1), 5.0f}});
    double value = 0;
    ASSERT_FALSE(CalcAmountFunction(QStringLiteral("c 1 t0 100*lr 3 50 200"), date, 1, value));
    EXPECT_NEAR(value, 105, 1e-4);
    db::CheckpointDatabases(DataStore().DataFolder);
    CloseAccountTables();
    for (const QString& series : {IndexSeriesName(3), InterestSeriesName(4)}) {
        Damage(series);
    }
    for (const char* text : {"c 1 t0 100*lr 3 50 200", "c 1 t0 100*ld 3 100 2019 6 1", "c 1 t0 100*r 4 0 2019 1 1"}) {
        value = 7;
        EXPECT_TRUE(CalcAmountFunction(QString::fromLatin1(text), date, 1, value)) << text;
        EXPECT_EQ(value, 0) << text;
    }
    // A series that was never there still leaves the amount as it is.
    ASSERT_FALSE(CalcAmountFunction(QStringLiteral("c 1 t0 100*lr 8 50 200"), date, 1, value));
    EXPECT_EQ(value, 100);
}
