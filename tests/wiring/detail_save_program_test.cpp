// The program started on an empty data folder and used as a person would:
// presses on the bottom bar and the detail window, choices in its popups and
// typing in its text box make a bank account, a card paid off from it and a
// purchase in instalments on the card. Started again on that folder, the
// card and the bank hold what the schedule gives, and the purchase opens
// with its line.
#include "program_fixture.h"

#include "detail_window_presses.h"

#include "wiring/layer_wiring.h"

#include "detail/category_helpers.h"
#include "detail/detail_child_cells.h"
#include "detail/detail_layout.h"
#include "detail/detail_state.h"
#include "detail/options_apply.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "lists/toolbar.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/recalculation.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

namespace db = AFCoreDatabase;

struct Payment {
    qint32 action = 0;
    double date = 0;
    double amount = 0;
    bool operator==(const Payment&) const = default;
    bool operator<(const Payment& o) const
    {
        return std::tie(action, date, amount) < std::tie(o.action, o.date, o.amount);
    }
};

void PrintTo(const Payment& p, std::ostream* os)
{
    *os << "{" << p.action << " " << p.date << " " << p.amount << "}";
}

class SaveProgramTest : public DetailPresses<ProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    static std::vector<Payment> Payments(qint32 account)
    {
        std::vector<Payment> out;
        for (const PaymentRecord& p : ShownPayments(account)) {
            out.push_back({p.ActionID, p.PaymentTime, p.OrigAmount});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SaveProgramTest, AnEmptyFolderGetsABankACardAndAPurchaseInInstalmentsByHand)
{
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(Accounts().empty());
    ASSERT_TRUE(Actions().empty());

    // The bank account.
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(2, QStringLiteral("Household bank")), 0);
    ASSERT_EQ(Accounts().size(), 1u);
    const qint32 bank = Accounts()[0].AccountID;

    // The card, paid off from the bank on its billing day.
    PressNew();
    PressField(134);
    Choose(1);
    Type(128, QStringLiteral("Visa"));
    // The paying account and the billing day stand on the window's next
    // screenful, which its More button shows.
    ScrollTo(147);
    SaveWindowPicture(QStringLiteral("save_program_card_more.png"));
    PressField(147);
    Choose(bank);
    Type(149, QStringLiteral("10"));
    ASSERT_EQ(Fld(147).Code, bank);
    SaveWindowPicture(QStringLiteral("save_program_card.png"));
    PressOk();
    ASSERT_EQ(Accounts().size(), 2u);
    const AccountRecord card = Accounts()[0].AccountID == bank ? Accounts()[1] : Accounts()[0];
    EXPECT_EQ(card.AccountTypeID, 1);
    EXPECT_EQ(card.CreditCardBalanceAccountID, bank);

    // The purchase: on the card, 1,200 in 12 instalments, one line.
    ChooseMenuItem(QStringLiteral("Actions"));
    PressNew();
    PressField(3);
    Choose(card.AccountID);
    Type(7, QStringLiteral("12"));
    // Its one line (a single line's amount is the action's).
    const QString category = FillOneLine(QStringLiteral("1200"));
    SaveWindowPicture(QStringLiteral("save_program_purchase.png"));
    PressOk();
    SaveWindowPicture(QStringLiteral("save_program_list.png"));

    Restart();
    ASSERT_TRUE(StartAndSettle());
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    const ActionRecord& purchase = actions[0];
    EXPECT_EQ(purchase.AccountID, card.AccountID);
    EXPECT_EQ(purchase.NumPayments, 12);
    EXPECT_EQ(std::abs(purchase.Amount), 1200);

    // The card holds the schedule's payments.
    std::vector<Payment> planned;
    double total = 0;
    for (const PlannedPayment& p : PlanActionPayments(purchase, Money().PaymentHorizon)) {
        planned.push_back({purchase.ActionID, p.paymentTime, double(p.cents) / 100});
        total += double(p.cents) / 100;
    }
    ASSERT_EQ(planned.size(), 12u);
    // Each instalment charged to the card and cleared from it on its
    // billing, when the bank pays it.
    std::vector<Payment> charged = planned;
    for (const Payment& p : planned) {
        charged.push_back({p.action, p.date, -p.amount});
    }
    std::sort(charged.begin(), charged.end());
    const auto cardRows = Payments(card.AccountID);
    EXPECT_EQ(cardRows, charged);
    EXPECT_DOUBLE_EQ(total, purchase.Amount);
    // The bank holds the card's billing: the same money, on billing days.
    double billed = 0;
    const auto bankRows = Payments(bank);
    ASSERT_FALSE(bankRows.empty());
    for (const Payment& p : bankRows) {
        EXPECT_EQ(p.action, card.AccountID);
        billed += p.amount;
    }
    EXPECT_NEAR(billed, purchase.Amount, 0.005);
    // And a full recalculation writes nothing else.
    Money().RecalcAccountID = -1;
    RecalculateAllPayments();
    EXPECT_EQ(Payments(bank), bankRows);
    EXPECT_EQ(Payments(card.AccountID), cardRows);

    // The purchase opened from its row shows its line.
    ChooseMenuItem(QStringLiteral("Actions"));
    ASSERT_GE(ListPage().RowsPainted, 2);
    int row = -1;
    for (int i = 0; i < int(ListsState().RowRecordID.size()); ++i) {
        if (ListsState().RowRecordID[std::size_t(i)] > 0 && row < 0) {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    const QPoint onRow(Shell().ListWidth / 2, ListRowTop(row) + 3);
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, onRow);
    timers_.Advance(100);
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, onRow);
    Settle();
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Action.ActionID, purchase.ActionID);
    bool lineShown = false;
    for (int i = kFirstChildCell; i <= kLastChildCell; ++i) {
        lineShown = lineShown || (Fld(i).Text == category && Fld(i).Code > 0);
    }
    EXPECT_TRUE(lineShown) << "the purchase's line in " << category.toStdString();
    SaveWindowPicture(QStringLiteral("save_program_reopened.png"));
}

// New on Actions with no account to record on: the window does not open
// and the notice says why, in words.
TEST_F(SaveProgramTest, NewActionWithoutAnAccountSaysWhy)
{
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(Accounts().empty());
    ChooseMenuItem(QStringLiteral("Actions"));
    PressNewButton(Window());
    Settle();
    ReleaseToolbarButton(3);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    ASSERT_TRUE(Window().AboutCanvas->isVisible()) << "no notice";
    const QString text = GetResourceText(3, 44);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(MessagePanel().MessageText, text);
    const QImage shown = Window().AboutCanvas->Surface().copy();
    SaveWindowPicture(QStringLiteral("new_action_without_account.png"));
    CloseMessagePanel();
    // The same panel without its text looks otherwise.
    QString title;
    MyMsgGBox(QString(), 1, title, 0);
    EXPECT_NE(shown, Window().AboutCanvas->Surface());
    CloseMessagePanel();
}

// A date typed one key at a time, as a person types it, in each date order
// the system's short date can give: each separator typed last stays, the
// caret after it, and the action keeps the date.
TEST_F(SaveProgramTest, ADateTypedKeyByKeyIsKeptInEveryDateOrder)
{
    const struct {
        const char* systemDate;  // how the system writes 11 December 2013
        const char* typed;       // 15 March 2023 in that order
    } cases[] = {
        {"11/12/2013", "15/03/2023"},
        {"12/11/2013", "03/15/2023"},
        {"2013-12-11", "2023-03-15"},
        {"11.12.2013", "15.03.2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemDate);
        const QString systemDate = QString::fromLatin1(c.systemDate);
        Shell().SystemShortDate = [systemDate](double) { return systemDate; };
        ASSERT_TRUE(StartAndSettle());
        if (Accounts().empty()) {
            ChooseMenuItem(QStringLiteral("Accounts"));
            ASSERT_GT(MakeAccount(2, QStringLiteral("Household bank")), 0);
        }
        ChooseMenuItem(QStringLiteral("Actions"));
        PressNew();
        PressField(1);
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        ASSERT_FALSE(box.isHidden()) << "no text box for the action date";
        box.selectAll();
        const QString typed = QString::fromLatin1(c.typed);
        for (int n = 0; n < typed.size(); ++n) {
            QTest::keyClick(&box, typed[n].toLatin1());
            Settle();
            ASSERT_EQ(box.toPlainText(), typed.left(n + 1)) << "after key " << n + 1;
            ASSERT_EQ(box.textCursor().position(), n + 1) << "after key " << n + 1;
        }
        EXPECT_EQ(Fld(1).Text, typed);
        // The action's one line, so that it can be saved.
        FillOneLine(QStringLiteral("20"));
        SaveWindowPicture(QStringLiteral("date_typed.png"));
        PressOk();

        const auto actions = Actions();
        ASSERT_FALSE(actions.empty());
        for (const ActionRecord& a : actions) {
            EXPECT_EQ(a.ActionTime, DateSerial(2023, 3, 15)) << a.ActionID;
        }
        // The next order on a fresh start of the same folders.
        Restart();
    }
}

// An expense category leaves "-" in the line's amount with the caret after
// it. A person clicks into the cell's empty part first (the caret goes in
// front of the "-") and types: the amount keeps its minus unless the person
// typed a sign of their own, and the action is stored as the cell shows it.
TEST_F(SaveProgramTest, ATypedAmountKeepsTheCategorysSignWhereverTheCaretWas)
{
    const struct {
        const char* typed;
        const char* shown;
        double stored;
    } cases[] = {
        {"7", "-7", -7},
        {"301", "-301", -301},
        {"+25", "+25", 25},  // a sign typed on purpose holds
    };
    ASSERT_TRUE(StartAndSettle());
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(2, QStringLiteral("Household bank")), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ChooseMenuItem(QStringLiteral("Actions"));
        PressNew();
        int categoryCell = -1;
        for (int i = kFirstChildCell; i <= kLastChildCell && categoryCell < 0; ++i) {
            if (Fld(i).Visible != 0 && Fld(i).Kind == 2) {
                categoryCell = i;
            }
        }
        ASSERT_GE(categoryCell, 0);
        PressCell(categoryCell);
        const int rows = OpenPopup();
        ASSERT_GE(rows, 0);
        const platform::ListControl& list = Window().PopupList(rows);
        qint32 expense = 0;
        for (int i = 0; i < list.count() && expense == 0; ++i) {
            if (list.itemData(i) > 0 && GetCategorySign(list.itemData(i)) == kSignMinus) {
                expense = list.itemData(i);
            }
        }
        ASSERT_NE(expense, 0) << "no expense category in the list";
        Choose(expense);
        for (int level = 0; level < 3 && OpenPopup() >= 0; ++level) {
            ChooseFirst();
        }
        const int amountCell = categoryCell + 1;
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        ASSERT_FALSE(box.isHidden()) << "the amount cell did not open";
        ASSERT_EQ(Fld(amountCell).Text, QStringLiteral("-")) << "not an expense category";
        ASSERT_EQ(box.textCursor().position(), 1);

        // The click lands on whatever stands at the cell's left part.
        const DetailField& cell = Fld(amountCell);
        const QPoint onCanvas(cell.Left + 4, Page(1).Top + cell.Top - Page(1).ScrollOffset + 4);
        QWidget& top = *Window().DetailedCanvas->window();
        const QPoint inTop = Window().DetailedCanvas->mapTo(&top, onCanvas);
        QWidget* under = top.childAt(inTop);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&top, inTop));
        Settle();
        ASSERT_EQ(box.textCursor().position(), 0) << "the click left the caret after the sign";
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        Settle();
        EXPECT_EQ(box.toPlainText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(Fld(amountCell).Text, QString::fromLatin1(c.shown));
        SaveWindowPicture(QStringLiteral("amount_typed_before_sign.png"));
        PressOk();
    }
    std::vector<double> stored;
    for (const ActionRecord& a : Actions()) {
        stored.push_back(a.Amount);
    }
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<double>{-301, -7, 25}));
}

// A new user has no home currency yet (the first start does not ask for one
// here): what they book must still show, and must not depend on the choice
// they make later.
class NewUserAmountsTest : public SaveProgramTest {
protected:
    static constexpr qint32 kEuro = 2;

    // A bank account in Euro, chosen in its currency list, and a cash account
    // after it; the bank's ID.
    qint32 MakeAccounts()
    {
        ChooseMenuItem(QStringLiteral("Accounts"));
        PressNew();
        EXPECT_NE(Fld(132).Code, kHomeCurrencyMark) << "a new account starts in a currency of its own";
        PressField(134);
        Choose(2);
        Type(128, QStringLiteral("Main bank"));
        PressField(132);
        Choose(kEuro);
        PressOk();
        PressNew();
        EXPECT_EQ(Fld(132).Code, kEuro) << "the next account starts in the currency of the first";
        PressField(134);
        Choose(3);
        Type(128, QStringLiteral("Wallet"));
        PressOk();
        const auto accounts = Accounts();
        EXPECT_EQ(accounts.size(), 2u);
        for (const AccountRecord& a : accounts) {
            EXPECT_EQ(a.CurrencyID, kEuro) << a.Name.toStdString();
        }
        const auto bank = std::find_if(accounts.begin(), accounts.end(),
                                       [](const AccountRecord& a) { return a.AccountTypeID == 2; });
        return bank == accounts.end() ? 0 : bank->AccountID;
    }

    // Actions booked on the bank through the detail window, each amount
    // typed in its one line.
    void BookOnBank(qint32 bank, const QStringList& amounts)
    {
        ChooseMenuItem(QStringLiteral("Actions"));
        for (const QString& amount : amounts) {
            PressNew();
            PressField(3);
            Choose(bank);
            EXPECT_EQ(Fld(18).Code, kEuro) << "a new action takes its account's currency";
            FillOneLine(amount);
            PressOk();
        }
    }

    template <typename Record>
    static void StoreEveryCurrencyAs999(db::Handle h)
    {
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            Record r;
            ReadRecordInto(h, r);
            r.CurrencyID = kHomeCurrencyMark;
            db::EditRecord(h);
            WriteRecordFrom(h, r);
            db::UpdateRecord(h);
        }
    }

    // The currency an earlier version stored: the actions and their payments
    // in 999 while the accounts are in Euro.
    static void StoreAsEarlierVersion(qint32 bank)
    {
        ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet));
        StoreEveryCurrencyAs999<ActionRecord>(DataStore().ActionsHandle);
        CloseActionsDatabase();
        const db::Handle payments = OpenPaymentsDatabase(bank, OpenModeReadWrite);
        ASSERT_NE(payments, 0);
        StoreEveryCurrencyAs999<PaymentRecord>(payments);
        db::CloseDatabase(payments);
        for (const ActionRecord& a : Actions()) {
            ASSERT_EQ(a.CurrencyID, kHomeCurrencyMark);
        }
    }

    void ShowPayments(qint32 account)
    {
        ListPage().PaymentsAccount = account;
        Shell().CurrentScreenType = ScreenType::Payments;
        Shell().CurrentScreenSubType = 0;
        ShowScreen();
        Settle();
    }

    // Every payment row of the page has its amount.
    static bool PaymentsKnown()
    {
        const ListsStateRecord& st = ListsState();
        bool any = false;
        for (int row = 0; row < ListPage().RowsPainted && row < int(st.RowRecordID.size()); ++row) {
            if (st.RowRecordID[std::size_t(row)] > 0 && st.RowCursor[std::size_t(row)] == 0) {
                any = true;
                if (!st.RowAmountKnown[std::size_t(row)]) {
                    return false;
                }
            }
        }
        return any;
    }

    // The missing-rate notice is up; answered with its OK.
    bool NoticeShown()
    {
        const bool shown =
            IsAboutCanvasVisible() && MessagePanel().MessageText.startsWith(GetResourceText(61, 8));
        if (shown) {
            const MessagePanelState& p = MessagePanel();
            QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                              QPoint(p.MsgButton1Left + 25, p.MsgButtonTop + p.MsgButtonHeight / 2));
            Settle();
            EXPECT_FALSE(IsAboutCanvasVisible());
        }
        return shown;
    }

    // Every amount of the Actions list converted (none is "?").
    void ExpectActionsShown(const char* when)
    {
        SCOPED_TRACE(when);
        ChooseMenuItem(QStringLiteral("Actions"));
        EXPECT_GE(ListPage().RowsPainted, 3);
        EXPECT_FALSE(ListsState().ConversionFailed);
        EXPECT_FALSE(NoticeShown());
    }
};

TEST_F(NewUserAmountsTest, WithoutAHomeCurrencyWhatIsBookedTakesItsAccountsCurrencyAndShows)
{
    homeCurrencyOpen_ = true;
    ASSERT_TRUE(StartAndSettle());
    ASSERT_FALSE(HomeCurrencyChosen());
    const qint32 bank = MakeAccounts();
    ASSERT_GT(bank, 0);
    BookOnBank(bank, {QStringLiteral("2500"), QStringLiteral("-300"), QStringLiteral("-45.50")});
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 3u);
    for (const ActionRecord& a : actions) {
        EXPECT_EQ(a.CurrencyID, kEuro) << a.Amount;
    }
    ExpectActionsShown("after booking");
    ShowPayments(bank);
    EXPECT_TRUE(PaymentsKnown());
    EXPECT_FALSE(NoticeShown());
    SaveWindowPicture(QStringLiteral("new_user_payments.png"));

    Restart();
    ASSERT_TRUE(StartAndSettle());
    ExpectActionsShown("after a restart");
    SaveWindowPicture(QStringLiteral("new_user_actions_restarted.png"));
    ShowPayments(bank);
    EXPECT_TRUE(PaymentsKnown());
}

// Shown each in its own currency, the amounts still need a rate into their
// account's currency: the notice names that currency, not the picker's row.
TEST_F(NewUserAmountsTest, InTheirOwnCurrencyTheNoticeNamesTheCurrencyARateIsMissingFor)
{
    homeCurrencyOpen_ = true;
    ASSERT_TRUE(StartAndSettle());
    const qint32 bank = MakeAccounts();
    ASSERT_GT(bank, 0);
    BookOnBank(bank, {QStringLiteral("2500")});
    StoreAsEarlierVersion(bank);
    for (const bool payments : {true, false}) {
        SCOPED_TRACE(payments ? "Payments" : "Balances");
        ChooseMenuItem(QStringLiteral("Accounts"));
        if (payments) {
            ListsState().PaymentsDisplayCurrencyID = -1;
            ShowPayments(bank);
            EXPECT_EQ(ListsState().PaymentsDisplayCurrencyID, -1);
        } else {
            Settings().SecondAmountCurrencyID = -1;
            ChooseMenuItem(QStringLiteral("Balances"));
        }
        ASSERT_TRUE(IsAboutCanvasVisible());
        const QString text = MessagePanel().MessageText;
        EXPECT_EQ(text.toStdString(), GetMissingRateText(kEuro).toStdString());
        EXPECT_FALSE(text.contains(GetResourceText(61, 13))) << text.toStdString();
        SaveWindowPicture(payments ? QStringLiteral("own_currency_missing_rate_payments.png")
                                   : QStringLiteral("own_currency_missing_rate_balances.png"));
        EXPECT_TRUE(NoticeShown());
    }
}

TEST_F(NewUserAmountsTest, AmountsStoredIn999ShowOnceAHomeCurrencyIsChosenAndTheNoticeComesOncePerVisit)
{
    homeCurrencyOpen_ = true;
    ASSERT_TRUE(StartAndSettle());
    const qint32 bank = MakeAccounts();
    ASSERT_GT(bank, 0);
    BookOnBank(bank, {QStringLiteral("2500"), QStringLiteral("-300"), QStringLiteral("-45.50")});
    StoreAsEarlierVersion(bank);

    // No home currency: in a Euro account a payment in "the home currency"
    // has no known value, and the notice says in which currency it is wanted.
    ShowPayments(bank);
    EXPECT_FALSE(PaymentsKnown());
    ASSERT_TRUE(IsAboutCanvasVisible());
    EXPECT_EQ(MessagePanel().MessageText, GetMissingRateText(kEuro));
    EXPECT_TRUE(MessagePanel().MessageText.contains(GetResourceText(61, 8) + QStringLiteral(" Euro. ")))
        << MessagePanel().MessageText.toStdString();
    SaveWindowPicture(QStringLiteral("new_user_missing_rate.png"));
    EXPECT_TRUE(NoticeShown());
    // Redraws, a resize and the screen shown again belong to the same visit.
    ShellServices().RefreshList(1, 1);
    Settle();
    EXPECT_FALSE(NoticeShown()) << "a redraw";
    Window().resize(Window().width() + 40, Window().height() + 30);
    Settle();
    EXPECT_FALSE(NoticeShown()) << "a resize";
    ShowScreen();
    Settle();
    EXPECT_FALSE(NoticeShown()) << "the same screen shown again";
    // Another screen and back: a new visit.
    ChooseMenuItem(QStringLiteral("Actions"));
    ShowPayments(bank);
    EXPECT_TRUE(NoticeShown()) << "a new visit";

    // Home currency Euro, chosen on the Options screen: no restart needed.
    ChooseMenuItem(QStringLiteral("Options"));
    Settle();
    Window().EditedOptionID = 16;
    Fld(173).Code = 308;
    Fld(174).Code = kEuro;
    Fld(174).Text = GetCurrencyName(kEuro);
    ApplyEditedOption();
    Settle();
    ASSERT_TRUE(HomeCurrencyChosen());
    ShowPayments(bank);
    EXPECT_TRUE(PaymentsKnown());
    EXPECT_FALSE(NoticeShown());
    ExpectActionsShown("after the home currency was chosen");

    Restart();
    ASSERT_TRUE(StartAndSettle());
    ExpectActionsShown("after a restart");
    ShowPayments(bank);
    EXPECT_TRUE(PaymentsKnown());
    EXPECT_FALSE(NoticeShown());
}

}  // namespace
