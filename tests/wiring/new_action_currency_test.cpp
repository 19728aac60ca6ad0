// A new action in the running program on a Euro bank account while the
// preset currency is the dollar: the form says which currency its amount
// is in, the action is taken in the account's currency unless the user
// chooses another, and the VAT field starts at the country's rate.
#include "program_fixture.h"

#include "detail_window_presses.h"

#include "wiring/layer_wiring.h"

#include "datastore/settings_state.h"
#include "detail/detail_lifecycle.h"
#include "foundation/widgets/canvas.h"
#include "lookups/screen_records.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint32 kDollar = 1;
constexpr qint32 kEuro = 2;
constexpr qint32 kBankType = 2;
constexpr qint32 kCashType = 3;
constexpr qint32 kUnitedKingdom = 17;
constexpr qint32 kGermany = 21;

class NewActionCurrencyTest : public DetailPresses<ProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        ASSERT_EQ(Settings().NewRecordCurrencyID, kDollar);
        bank_ = MakeAccount(kBankType, QStringLiteral("Euro bank"), kEuro);
        cash_ = MakeAccount(kCashType, QStringLiteral("Wallet"), kDollar);
        ASSERT_GT(bank_, 0);
        ASSERT_GT(cash_, 0);
        QObject::connect(Window().DetailedCanvas, &OVCanvas::TextDrawn, Window().DetailedCanvas,
                         [this](const QRect&, const QString& text) { drawn_ << text; });
    }

    qint32 MakeAccount(qint32 type, const QString& name, qint32 currency)
    {
        ChooseMenuItem(QStringLiteral("Accounts"));
        PressNew();
        PressField(134);
        Choose(type);
        Type(128, name);
        PressField(132);
        Choose(currency);
        PressOk();
        const auto accounts = Accounts();
        const auto made = std::find_if(accounts.begin(), accounts.end(),
                                       [&](const AccountRecord& a) { return a.Name == name; });
        return made == accounts.end() ? 0 : made->AccountID;
    }

    // The Actions screen's New, on the account chosen.
    void NewActionOn(qint32 account)
    {
        ChooseMenuItem(QStringLiteral("Actions"));
        drawn_.clear();
        PressNew();
        PressField(3);
        Choose(account);
    }

    qint32 bank_ = 0;
    qint32 cash_ = 0;
    QStringList drawn_;
};

TEST_F(NewActionCurrencyTest, AnActionOnAEuroAccountIsInEurosAndTheFormSaysSo)
{
    NewActionOn(bank_);
    EXPECT_EQ(Fld(18).Code, kEuro);
    // The line's currency cell names it, and the window drew it.
    EXPECT_NE(Fld(245).Visible, 0) << "no currency on the form";
    EXPECT_EQ(Fld(245).Text, GetCurrencyName(kEuro));
    EXPECT_TRUE(drawn_.contains(GetCurrencyName(kEuro))) << drawn_.join(u'|').toStdString();
    SaveWindowPicture(QStringLiteral("new_action_euro.png"));
    FillOneLine(QStringLiteral("116.28"));
    PressOk();

    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].CurrencyID, kEuro);
    EXPECT_DOUBLE_EQ(std::abs(actions[0].Amount), 116.28);
    // Charged as typed, in the account's currency.
    const auto payments = ShownPayments(bank_);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].CurrencyID, kEuro);
    EXPECT_DOUBLE_EQ(std::abs(payments[0].OrigAmount), 116.28);
}

TEST_F(NewActionCurrencyTest, TheCurrencyFollowsTheAccountUntilTheUserChoosesOne)
{
    NewActionOn(cash_);
    EXPECT_EQ(Fld(18).Code, kDollar);
    PressField(3);
    Choose(bank_);
    EXPECT_EQ(Fld(18).Code, kEuro);
    EXPECT_EQ(Fld(88).Code, kEuro);

    // Chosen on the form, the currency stays when the account changes.
    PressCell(245);
    Choose(kDollar);
    ASSERT_EQ(Fld(18).Code, kDollar);
    PressField(3);
    Choose(cash_);
    PressField(3);
    Choose(bank_);
    EXPECT_EQ(Fld(18).Code, kDollar);
}

// The currency chosen on one action is no choice on the next: the next one's
// line follows its account, and shows what OK then stores.
TEST_F(NewActionCurrencyTest, TheNextActionsLineFollowsItsAccountAndShowsWhatIsStored)
{
    NewActionOn(bank_);
    PressCell(245);
    Choose(kEuro);
    FillOneLine(QStringLiteral("-10"));
    PressOk();

    ChooseMenuItem(QStringLiteral("Actions"));
    PressNew();
    ASSERT_EQ(Fld(3).Code, bank_);
    EXPECT_EQ(Fld(245).Text, GetCurrencyName(kEuro));
    drawn_.clear();
    PressField(3);
    Choose(cash_);
    EXPECT_EQ(Fld(245).Text, GetCurrencyName(kDollar));
    EXPECT_TRUE(drawn_.contains(GetCurrencyName(kDollar))) << drawn_.join(u'|').toStdString();
    FillOneLine(QStringLiteral("5"));
    const QString shownAtOk = Fld(245).Text;
    SaveWindowPicture(QStringLiteral("next_action_wallet.png"));
    PressOk();

    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 2u);
    const auto wallet = std::find_if(actions.begin(), actions.end(),
                                     [this](const ActionRecord& a) { return a.AccountID == cash_; });
    ASSERT_NE(wallet, actions.end());
    EXPECT_EQ(GetCurrencyName(wallet->CurrencyID), shownAtOk);
    EXPECT_EQ(wallet->CurrencyID, kDollar);

    // Back on the Euro account, a new action starts in euros again.
    ChooseMenuItem(QStringLiteral("Actions"));
    PressNew();
    PressField(3);
    Choose(bank_);
    EXPECT_EQ(Fld(18).Code, kEuro);
    EXPECT_EQ(Fld(245).Text, GetCurrencyName(kEuro));
}

TEST_F(NewActionCurrencyTest, TheVatFieldStartsAtTheCountrysRateOrEmpty)
{
    struct Case {
        qint32 country;
        const char* vat;
    };
    for (const Case& c : {Case{kUnitedKingdom, "20"}, Case{kGermany, ""}}) {
        SCOPED_TRACE(c.country);
        Settings().CountryID = c.country;
        NewActionOn(bank_);
        EXPECT_EQ(Fld(53).Text, QString::fromLatin1(c.vat));
        CancelDetailedWindow();
        Settle();
    }
}

}  // namespace
