// The Balances screen in the real program on a folder made by hand: every
// account is listed with its balance, in the first run and after a restart,
// and the total is the sum of the rows, or unknown when one of them is.
#include "program_fixture.h"

#include "detail_window_presses.h"

#include "wiring/layer_wiring.h"

#include "lists/draw_loop.h"
#include "lists/lists_state.h"

#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "language/language_state.h"
#include "money/account_tables.h"
#include "../money/money_test_support.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace db = AFCoreDatabase;

class BalancesScreenTest : public DetailPresses<ProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    // A payment the account's schedule would have made, in the currency.
    static void AddPayment(qint32 account, double date, double amount, qint32 currency)
    {
        PaymentRecord p;
        p.PaymentTime = date;
        p.ActionTime = date;
        p.OrigAmount = amount;
        p.CurrencyID = currency;
        money_test::AddPayments(account, {p});
    }

    // An account in the currency, chosen in its window as a user does.
    qint32 MakeAccountIn(qint32 type, qint32 currency, const QString& name)
    {
        PressNew();
        PressField(134);
        Choose(type);
        PressField(132);
        Choose(currency);
        Type(128, name);
        PressOk();
        for (const AccountRecord& a : Accounts()) {
            if (a.Name == name) {
                return a.CurrencyID == currency ? a.AccountID : 0;
            }
        }
        return 0;
    }

    static qint32 CurrencyOf(qint32 account)
    {
        for (const AccountRecord& a : Accounts()) {
            if (a.AccountID == account) {
                return a.CurrencyID;
            }
        }
        return 0;
    }

    // The rows the screen painted: account name to the balance it shows.
    static std::map<QString, QString> ListedBalances()
    {
        std::map<qint32, QString> names;
        if (OpenAccountsDatabase(OpenModeRead)) {
            const db::Handle h = DataStore().AccountsHandle;
            for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
                AccountRecord a;
                ReadRecordInto(h, a);
                names[db::CurrentRecordID(h)] = a.Name;
            }
            CloseAccountsDatabase();
        }
        std::map<QString, QString> rows;
        const ListPageState& page = ListPage();
        for (int row = FirstDataRow(); row < page.RowsPainted; ++row) {
            const auto r = std::size_t(row);
            rows[names[page.RowRecordIds[r]]] =
                page.RowAmountsKnown[r] ? FormatAmount(page.RowAmounts[r]) : QStringLiteral("?");
        }
        return rows;
    }
};

TEST_F(BalancesScreenTest, EveryAccountIsListedAndTheTotalIsTheirSumInTheFirstRunAndAfterARestart)
{
    ASSERT_TRUE(StartAndSettle());
    ChooseMenuItem(QStringLiteral("Accounts"));
    const qint32 bank = MakeAccount(2, QStringLiteral("Main bank"));
    const qint32 wallet = MakeAccount(3, QStringLiteral("Wallet"));
    const qint32 savings = MakeAccount(2, QStringLiteral("Savings"));
    ASSERT_TRUE(bank != 0 && wallet != 0 && savings != 0);
    const double today = TodaySerial();
    AddPayment(bank, today - 40, 2500, CurrencyOf(bank));
    AddPayment(bank, today - 3, -300.55, CurrencyOf(bank));
    AddPayment(wallet, today - 1, -12, CurrencyOf(wallet));
    // A payment after the screen's date is not in its balance.
    AddPayment(wallet, today + 1, -1000, CurrencyOf(wallet));

    const std::map<QString, QString> expected = {{QStringLiteral("Main bank"), FormatAmount(2199.45)},
                                                 {QStringLiteral("Wallet"), FormatAmount(-12)},
                                                 {QStringLiteral("Savings"), FormatAmount(0)}};
    ChooseMenuItem(QStringLiteral("Balances"));
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Balances);
    EXPECT_EQ(ListedBalances(), expected);
    EXPECT_EQ(BalancesTotalText(), FormatAmount(2187.45));
    SaveWindowPicture(QStringLiteral("balances_first_run.png"));

    // After another screen, and after a restart, the same.
    ChooseMenuItem(QStringLiteral("Actions"));
    ChooseMenuItem(QStringLiteral("Balances"));
    EXPECT_EQ(ListedBalances(), expected);
    Restart();
    ASSERT_TRUE(StartAndSettle());
    ChooseMenuItem(QStringLiteral("Balances"));
    EXPECT_EQ(ListedBalances(), expected);
    EXPECT_EQ(BalancesTotalText(), FormatAmount(2187.45));
    SaveWindowPicture(QStringLiteral("balances_after_restart.png"));
}

TEST_F(BalancesScreenTest, AnUnknownBalanceMakesTheTotalUnknownOnTheRowsAndOffThem)
{
    ASSERT_TRUE(StartAndSettle());
    ChooseMenuItem(QStringLiteral("Accounts"));
    // Made, typed and named so that the bank comes first in any order.
    const qint32 bank = MakeAccount(2, QStringLiteral("Main bank"));
    const qint32 wallet = MakeAccount(3, QStringLiteral("Zurich wallet"));
    ASSERT_TRUE(bank != 0 && wallet != 0);
    const double today = TodaySerial();
    AddPayment(bank, today - 1, -12, CurrencyOf(bank));
    // A payment in a currency without rates to the wallet's.
    const qint32 foreign = CurrencyOf(wallet) == 7 ? 8 : 7;
    AddPayment(wallet, today - 2, 100, foreign);

    ChooseMenuItem(QStringLiteral("Balances"));
    EXPECT_EQ(ListedBalances(), (std::map<QString, QString>{{QStringLiteral("Zurich wallet"), QStringLiteral("?")},
                                                            {QStringLiteral("Main bank"), FormatAmount(-12)}}));
    EXPECT_EQ(BalancesTotalText(), QStringLiteral("?"));
    SaveWindowPicture(QStringLiteral("balances_unknown.png"));

    // The same with the unknown account off the page: one data row a page.
    ListPage().MaxRecInPage = quint8(FirstDataRow() + 1);
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    EXPECT_EQ(ListedBalances(), (std::map<QString, QString>{{QStringLiteral("Main bank"), FormatAmount(-12)}}));
    EXPECT_EQ(BalancesTotalText(), QStringLiteral("?"));
}

TEST_F(BalancesScreenTest, WithoutAHomeCurrencyBalancesInSeveralCurrenciesHaveNoTotal)
{
    homeCurrencyOpen_ = true;
    ASSERT_TRUE(StartAndSettle());
    ASSERT_FALSE(HomeCurrencyChosen());
    ChooseMenuItem(QStringLiteral("Accounts"));
    const qint32 euros = MakeAccountIn(2, 2, QStringLiteral("Euro bank"));
    const qint32 dollars = MakeAccountIn(2, 1, QStringLiteral("Dollar bank"));
    const qint32 moreEuros = MakeAccountIn(3, 2, QStringLiteral("Euro wallet"));
    ASSERT_TRUE(euros != 0 && dollars != 0 && moreEuros != 0);
    const double today = TodaySerial();
    AddPayment(euros, today - 5, 100, 2);
    AddPayment(moreEuros, today - 5, 20.5, 2);

    // The dollars are at zero: the euros alone are the total.
    ChooseMenuItem(QStringLiteral("Balances"));
    QString reason;
    EXPECT_EQ(BalancesTotalText(&reason), FormatAmount(120.5));
    EXPECT_TRUE(reason.isEmpty());

    // Dollars beside euros, each shown in its own currency: no figure adds
    // them, and the line says what is missing.
    AddPayment(dollars, today - 5, 7, 1);
    ChooseMenuItem(QStringLiteral("Actions"));
    ChooseMenuItem(QStringLiteral("Balances"));
    EXPECT_EQ(ListedBalances(), (std::map<QString, QString>{{QStringLiteral("Euro bank"), FormatAmount(100)},
                                                            {QStringLiteral("Dollar bank"), FormatAmount(7)},
                                                            {QStringLiteral("Euro wallet"), FormatAmount(20.5)}}));
    EXPECT_EQ(BalancesTotalText(&reason), QStringLiteral("?"));
    EXPECT_EQ(reason, QStringLiteral("Home currency: (none)"));
    SaveWindowPicture(QStringLiteral("balances_several_currencies.png"));
}

}  // namespace
