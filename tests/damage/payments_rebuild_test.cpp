// The rebuild the start-up offers for a lost payments table, on the
// benchmarks' household as a full recalculation leaves it: whatever was lost
// (a card's table or the table of the account paying the card; damaged,
// emptied, missing or another table's file), every account's payments after
// the rebuild are what a recalculation of all accounts gives on the same
// damaged folder.
#include "program_fixture.h"

#include "household_folder.h"

#include "datastore/table_access.h"
#include "language/language_tables.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/recalculation.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/messagebox.h"
#include "shell/startup.h"
#include "wiring/layer_wiring.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace db = AFCoreDatabase;

namespace {

constexpr int kAccounts = 5;
constexpr int kPayments = 800;

// Every payments table of the folder: its payment rows as text, sorted (free
// rows left out: a table's free records are its own business). A table
// without rows counts as no table.
std::map<QString, QStringList> PaymentTables(const QString& folder)
{
    std::map<QString, QStringList> tables;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("P*.pdb")}, QDir::Files)) {
        const db::Handle h = db::OpenDatabase(folder + QLatin1Char('/') + name.chopped(4), db::ModeRead);
        QStringList rows;
        for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            if (ReadRecordInto(h, p) && !IsFreeStatus(p.PaymentInfo)) {
                rows << QStringLiteral("%1 %2 %3 %4 %5 %6/%7 %8 %9 %10 %11 %12")
                            .arg(p.PaymentTime, 0, 'f', 6)
                            .arg(p.ActionTime, 0, 'f', 6)
                            .arg(p.ActionID)
                            .arg(p.PaymentAmount, 0, 'f', 2)
                            .arg(p.PaymentInfo)
                            .arg(p.PaymentNum)
                            .arg(p.TotPaymentNum)
                            .arg(p.OrigAmount, 0, 'f', 2)
                            .arg(p.CurrencyID)
                            .arg(p.AmountFunction, p.Description, p.Reference);
            }
        }
        db::CloseDatabase(h);
        rows.sort();
        if (!rows.isEmpty()) {
            tables[name.chopped(4)] = rows;
        }
    }
    return tables;
}

// Per table, the rows one side has and the other lacks (three of each at
// most), empty when both hold the same.
QString Differences(const std::map<QString, QStringList>& got, const std::map<QString, QStringList>& wanted)
{
    QString text;
    std::set<QString> names;
    for (const auto& [name, rows] : got) {
        names.insert(name);
    }
    for (const auto& [name, rows] : wanted) {
        names.insert(name);
    }
    const auto rowsOf = [](const std::map<QString, QStringList>& tables, const QString& name) {
        const auto it = tables.find(name);
        return it != tables.end() ? it->second : QStringList();
    };
    for (const QString& name : names) {
        QStringList extra = rowsOf(got, name);
        QStringList lacking = rowsOf(wanted, name);
        for (const QString& row : rowsOf(wanted, name)) {
            if (extra.removeOne(row)) {
                lacking.removeOne(row);
            }
        }
        if (!extra.isEmpty() || !lacking.isEmpty()) {
            text += QStringLiteral("\n%1: %2 rows more (%3), %4 rows fewer (%5)")
                        .arg(name)
                        .arg(extra.size())
                        .arg(extra.mid(0, 3).join(QStringLiteral("; ")))
                        .arg(lacking.size())
                        .arg(lacking.mid(0, 3).join(QStringLiteral("; ")));
        }
    }
    return text;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    }
}

enum class Loss { Damaged, Emptied, Missing, Foreign };

struct LostTable {
    const char* what;
    bool payingAccount;  // else the card's
    Loss loss;
    bool otherIsPartner = false;  // for Foreign: the other side's table, else the cash account's
};

class PaymentsRebuildTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    // Starts the program on the folder, answering the rebuild offer.
    void StartOn(const QString& folder, bool rebuild)
    {
        Restart();
        shown_.clear();
        platform::SetMsgBoxHandler([this, rebuild](const platform::MsgBoxRequest& request) {
            shown_ << request.text;
            if (request.buttons == platform::MbYesNo) {
                return int(rebuild ? platform::IdYes : platform::IdNo);
            }
            return int(platform::IdOk);
        });
        SetRegistryValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + folder);
        ASSERT_TRUE(StartAndSettle()) << shown_.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(Window().StartupStage, 11.0f) << shown_.join(QLatin1Char('|')).toStdString();
    }

    static void RecalculateEveryAccount()
    {
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
    }

    QStringList shown_;
};

void Damage(const QString& folder, const QString& table, Loss loss, const QString& other)
{
    const QString file = folder + QLatin1Char('/') + table + QStringLiteral(".pdb");
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    QFile::remove(file);
    QFile out(file);
    switch (loss) {
    case Loss::Damaged:
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        break;
    case Loss::Emptied:
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        break;
    case Loss::Missing:
        break;
    case Loss::Foreign:
        ASSERT_TRUE(QFile::copy(folder + QLatin1Char('/') + other + QStringLiteral(".pdb"), file));
        break;
    }
}

}  // namespace

TEST_F(PaymentsRebuildTest, EveryAccountEndsAsARecalculationOfAllAccountsWhateverTableWasLost)
{
    const QString household = TempPath() + QStringLiteral("/household");
    QDir().mkpath(household);
    bool ok = false;
    bench::WriteHouseholdDataFolder(kAccounts, kPayments, household, ok, 93);
    ASSERT_TRUE(ok);
    // A card paid off from another account, and an account that is neither.
    qint32 card = 0, paying = 0, cash = 0;
    const db::Handle accounts = db::OpenDatabase(household + QStringLiteral("/Accounts"), db::ModeRead);
    for (bool on = accounts != 0 && db::MoveFirst(accounts); on; on = db::MoveNext(accounts)) {
        AccountRecord a;
        ReadRecordInto(accounts, a);
        if (a.AccountTypeID == 1 && a.Payoff != 0 && a.CreditCardBalanceAccountID != 0 && card == 0) {
            card = a.AccountID;
            paying = a.CreditCardBalanceAccountID;
        } else if (a.AccountTypeID == 3) {
            cash = a.AccountID;
        }
    }
    db::CloseDatabase(accounts);
    ASSERT_NE(card, 0);
    ASSERT_NE(cash, 0);
    // The household as a recalculation of all accounts leaves it.
    StartOn(household, false);
    RecalculateEveryAccount();
    DestroyMainWindow();
    const auto settled = PaymentTables(household);
    const QString cardTable = QStringLiteral("P%1").arg(card);
    const QString payingTable = QStringLiteral("P%1").arg(paying);
    ASSERT_TRUE(settled.count(cardTable) != 0 && settled.count(payingTable) != 0);

    const LostTable cases[] = {
        {"card, damaged", false, Loss::Damaged},
        {"card, emptied", false, Loss::Emptied},
        {"card, missing", false, Loss::Missing},
        {"card, the paying account's table in its place", false, Loss::Foreign, true},
        {"card, the cash account's table in its place", false, Loss::Foreign},
        {"paying account, the card's table in its place", true, Loss::Foreign, true},
        {"paying account, the cash account's table in its place", true, Loss::Foreign},
        {"paying account, missing", true, Loss::Missing},
    };
    int n = 0;
    for (const LostTable& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = c.payingAccount ? payingTable : cardTable;
        const QString other = c.otherIsPartner ? (c.payingAccount ? cardTable : payingTable)
                                               : QStringLiteral("P%1").arg(cash);
        const QString folder = TempPath() + QStringLiteral("/case%1").arg(++n);
        CopyFolder(household, folder);
        Damage(folder, table, c.loss, other);
        const QString reference = folder + QStringLiteral("-all");
        CopyFolder(folder, reference);

        // What a recalculation of every account makes of the damaged folder.
        StartOn(reference, false);
        RecalculateEveryAccount();
        DestroyMainWindow();
        const auto expected = PaymentTables(reference);

        StartOn(folder, true);
        EXPECT_FALSE(shown_.filter(GetResourceText(61, 479)).isEmpty()) << shown_.join(QLatin1Char('|')).toStdString();
        DestroyMainWindow();
        const auto rebuilt = PaymentTables(folder);
        const QString differences = Differences(rebuilt, expected);
        EXPECT_TRUE(differences.isEmpty()) << "rebuilt, against a recalculation of all accounts:"
                                           << differences.toStdString();
        // The cash account, whose table no case touches, is as it was.
        const QString cashTable = QStringLiteral("P%1").arg(cash);
        EXPECT_TRUE(Differences({{cashTable, rebuilt.at(cashTable)}}, {{cashTable, settled.at(cashTable)}}).isEmpty());
    }
}
