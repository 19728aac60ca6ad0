// A new user's first hour on the X server, from empty folders: a bank, a
// card paid off from it and a wallet; a purchase in instalments on the
// card, a monthly salary, a cash expense; their payments and the balances;
// an edit, a deletion and a restart. At every step the window shows what
// the canvases drew, and every amount, balance and total is read off the
// server's picture and checked against what the folder stores.
#include "list_screens.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/detail_child_cells.h"
#include "detail/detail_state.h"
#include "foundation/dates.h"
#include "foundation/clock.h"
#include "lists/lists_state.h"
#include "lists/toolbar.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "shell/canvas_accessors.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <memory>

namespace {

namespace db = AFCoreDatabase;
using namespace list_screens;
using list_screens::Describe;

constexpr qint32 kCardType = 1;
constexpr qint32 kBankType = 2;
constexpr qint32 kCashType = 3;

constexpr qint32 kPaymentsGroup = 5;
constexpr qint32 kEveryMonth = 2;
constexpr qint32 kDeleteCommand = 2;

struct Payment {
    qint32 action = 0;
    double date = 0;
    double amount = 0;
};

// What each screen showed, as read: a screen's name, its lines' texts.
using Figures = std::map<QString, QStringList>;

std::string Describe(const Figures& figures)
{
    QString out;
    for (const auto& [screen, lines] : figures) {
        out += screen + QStringLiteral(":\n  ") + lines.join(QStringLiteral("\n  ")) + QLatin1Char('\n');
    }
    return out.toStdString();
}

class NewUserPathTest : public list_screens::ListScreensTest {
protected:
    NewUserPathTest() : ListScreensTest(QStringLiteral("newuser")) {}

    // The field's text box opened with a press, its text replaced key by
    // key as a person types it.
    void TypeKeys(int index, const QString& text)
    {
        PressField(index);
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        ASSERT_FALSE(box.isHidden()) << "no text box for field " << index;
        box.selectAll();
        for (const QChar c : text) {
            QTest::keyClick(&box, c.toLatin1());
        }
        Settle();
        ASSERT_EQ(box.toPlainText(), text);
    }

    static int LineCategoryCell()
    {
        for (int i = kFirstChildCell; i <= kLastChildCell; ++i) {
            if (Fld(i).Visible != 0 && Fld(i).Kind == 2) {
                return i;
            }
        }
        return -1;
    }
    static int LineAmountCell() { return LineCategoryCell() + 1; }

    // The action's one line: the first category under the top category
    // named, the amount typed after the sign the category puts.
    void FillLine(const QString& top, const QString& amount)
    {
        const int categoryCell = LineCategoryCell();
        ASSERT_GE(categoryCell, 0) << "no category cell";
        PressCell(categoryCell);
        const int n = OpenPopup();
        ASSERT_GE(n, 0) << "no category list";
        qint32 code = 0;
        for (int i = 0; i < Window().PopupList(n).count(); ++i) {
            if (Window().PopupList(n).text(i) == top) {
                code = Window().PopupList(n).itemData(i);
            }
        }
        ASSERT_NE(code, 0) << "no category " << top.toStdString();
        Choose(code);
        for (int level = 0; level < 3 && OpenPopup() >= 0; ++level) {
            ChooseFirst();
        }
        // The category's sign stands in the amount's box, opened for the
        // amount, the caret after it.
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        ASSERT_FALSE(box.isHidden()) << "no text box for the line's amount";
        ASSERT_EQ(DetailState().DetailFocus[0], categoryCell + 1);
        QTest::keyClicks(&box, amount);
        Settle();
    }

    // The Actions list: one line per stored action, its amount as the
    // list rounds it (whole units) and its line's category.
    void CheckActionsList(const QString& stage, Figures& seen)
    {
        ChooseMenuItem(QStringLiteral("Actions"));
        const Rows rows = ListRows(QStringLiteral("actions_") + stage);
        const std::vector<ActionRecord> stored = Actions();
        ASSERT_EQ(rows.size(), stored.size()) << Describe(rows).toStdString();
        const auto& x = ListDrawing().ColumnX;
        std::multiset<qint64> read;
        for (const auto& line : rows) {
            const std::vector<QString> amount = InColumn(line, x[1], x[2]);
            ASSERT_EQ(amount.size(), 1u) << Describe(rows).toStdString();
            const std::optional<qint64> cents = Cents(amount[0]);
            ASSERT_TRUE(cents.has_value()) << "not an amount: " << amount[0].toStdString();
            read.insert(*cents);
            seen[QStringLiteral("Actions")] << Texts(line).join(QLatin1Char('|'));
        }
        std::multiset<qint64> expected;
        for (const ActionRecord& a : stored) {
            expected.insert(Cents(double(std::llround(a.Amount))));
        }
        EXPECT_EQ(read, expected) << stage.toStdString() << "\n" << Describe(rows).toStdString();
    }

    // The account's Payments page: every payment of the month it shows,
    // and each balance line the stored payments up to it.
    void CheckPayments(const QString& stage, const AccountRecord& account, Figures& seen)
    {
        ShowPayments(account.Name);
        const Rows rows = ListRows(QStringLiteral("payments_%1_%2").arg(account.Name, stage));
        const int month = ListPage().PaymentsMonth;
        const int year = ListPage().PaymentsYear;
        const double first = DateSerial(year, month, 1);
        const double next = month == 12 ? DateSerial(year + 1, 1, 1) : DateSerial(year, month + 1, 1);
        qint64 running = 0;
        std::multiset<qint64> expected;
        for (const Payment& p : Payments(account.AccountID)) {
            if (p.date < first) {
                running += Cents(p.amount);
            } else if (p.date < next) {
                expected.insert(Cents(p.amount));
            }
        }
        const auto& x = ListDrawing().ColumnX;
        std::multiset<qint64> read;
        int balanceLines = 0;
        for (const auto& line : rows) {
            seen[QStringLiteral("Payments ") + account.Name] << Texts(line).join(QLatin1Char('|'));
            for (const QString& amount : InColumn(line, x[1], x[2])) {
                const std::optional<qint64> cents = Cents(amount);
                ASSERT_TRUE(cents.has_value() && IsWholeAmount(amount)) << "not an amount: " << amount.toStdString();
                read.insert(*cents);
                running += *cents;
            }
            for (const QString& balance : InColumn(line, x[5], x[6])) {
                ++balanceLines;
                EXPECT_TRUE(IsWholeAmount(balance)) << balance.toStdString();
                EXPECT_EQ(Cents(balance), std::optional<qint64>(running))
                    << account.Name.toStdString() << " " << stage.toStdString() << ": the balance "
                    << balance.toStdString() << " after the lines above it\n"
                    << Describe(rows).toStdString();
            }
        }
        EXPECT_EQ(read, expected) << account.Name.toStdString() << " " << stage.toStdString() << " in " << month
                                  << "/" << year << "\n"
                                  << Describe(rows).toStdString();
        // A month with payments shows the balance they come to.
        EXPECT_TRUE(expected.empty() || balanceLines >= 1)
            << "no balance line on " << account.Name.toStdString() << "'s page";
    }

    // Balances: each account at today from its stored payments.
    void CheckBalances(const QString& stage, Figures& seen)
    {
        ChooseMenuItem(QStringLiteral("Balances"));
        const Rows rows = ListRows(QStringLiteral("balances_") + stage);
        std::vector<AccountRecord> accounts = Accounts();
        ASSERT_EQ(rows.size(), accounts.size()) << Describe(rows).toStdString();
        // Listed by type and name from the first run on, a new account in
        // its place at once.
        std::sort(accounts.begin(), accounts.end(), [](const AccountRecord& a, const AccountRecord& b) {
            return std::tie(a.AccountTypeID, a.Name) < std::tie(b.AccountTypeID, b.Name);
        });
        const auto& x = ListDrawing().ColumnX;
        QStringList listed;
        QStringList expected;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::vector<QString> name = InColumn(rows[i], 0, x[1]);
            listed << (name.empty() ? QString() : name.front());
            expected << accounts[i].Name;
        }
        EXPECT_EQ(listed.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString())
            << stage.toStdString();
        const double today = TodaySerial();
        qint64 total = 0;
        for (const AccountRecord& a : accounts) {
            qint64 balance = 0;
            for (const Payment& p : Payments(a.AccountID)) {
                balance += p.date <= today ? Cents(p.amount) : 0;
            }
            total += balance;
            const int line = LineReading(rows, a.Name);
            ASSERT_GT(line, 0) << a.Name.toStdString() << " is not on Balances";
            const std::vector<QString> shown = InColumn(rows[std::size_t(line - 1)], x[1], Shell().ListWidth + 1);
            ASSERT_EQ(shown.size(), 1u) << Describe(rows).toStdString();
            EXPECT_TRUE(IsWholeAmount(shown[0])) << shown[0].toStdString();
            EXPECT_EQ(Cents(shown[0]), std::optional<qint64>(balance)) << a.Name.toStdString() << " " << stage.toStdString();
            seen[QStringLiteral("Balances")] << Texts(rows[std::size_t(line - 1)]).join(QLatin1Char('|'));
        }
        // The total on the list's last line, every account in one currency.
        const LayoutMetricsState& m = LayoutMetrics();
        const QStringList last =
            TextsWithin(Step(QStringLiteral("balances_total_") + stage), m.ListBottom - m.RowMetrics[0], m.ListBottom);
        ASSERT_FALSE(last.isEmpty()) << "no total on Balances";
        EXPECT_TRUE(IsWholeAmount(last.back())) << last.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Cents(last.back()), std::optional<qint64>(total)) << last.join(QLatin1Char('|')).toStdString();
        seen[QStringLiteral("Balances")] << last.join(QLatin1Char('|'));
    }

    // Every screen with figures read and checked; what each showed.
    Figures CheckEveryFigure(const QString& stage)
    {
        SCOPED_TRACE(stage.toStdString());
        Figures seen;
        CheckActionsList(stage, seen);
        for (const AccountRecord& a : Accounts()) {
            CheckPayments(stage, a, seen);
        }
        CheckBalances(stage, seen);
        return seen;
    }

    // The account's payments as stored, by date.
    static std::vector<Payment> Payments(qint32 account)
    {
        std::vector<Payment> out;
        for (const PaymentRecord& p : ShownPayments(account)) {
            out.push_back({p.ActionID, p.PaymentTime, p.OrigAmount});
        }
        std::stable_sort(out.begin(), out.end(), [](const Payment& a, const Payment& b) { return a.date < b.date; });
        return out;
    }

};

TEST_F(NewUserPathTest, AccountsActionsPaymentsBalancesEditDeleteAndRestart)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    Step(QStringLiteral("accounts_empty"));
    const qint32 bank = MakeAccount(kBankType, QStringLiteral("Main bank"));
    ASSERT_GT(bank, 0);
    Step(QStringLiteral("bank_made"));

    // The card, paid off from the bank on the 10th.
    PressNew();
    PressField(134);
    Choose(kCardType);
    Type(128, QStringLiteral("Visa card"));
    ScrollTo(147);
    PressField(147);
    Choose(bank);
    Type(149, QStringLiteral("10"));
    Step(QStringLiteral("card_filled"));
    PressOk();
    qint32 card = 0;
    for (const AccountRecord& a : Accounts()) {
        card = a.Name == QStringLiteral("Visa card") ? a.AccountID : card;
    }
    ASSERT_GT(card, 0);
    const qint32 cash = MakeAccount(kCashType, QStringLiteral("Wallet"));
    ASSERT_GT(cash, 0);
    const Rows accounts = ListRows(QStringLiteral("accounts_made"));
    for (const QString& name : {QStringLiteral("Main bank"), QStringLiteral("Visa card"), QStringLiteral("Wallet")}) {
        EXPECT_GT(LineReading(accounts, name), 0) << name.toStdString() << " is not listed";
    }

    // Before any payment: every account listed at 0.00, in its sorted place.
    Figures noPayments;
    CheckBalances(QStringLiteral("no_payments"), noPayments);

    ChooseMenuItem(QStringLiteral("Actions"));
    Step(QStringLiteral("actions_empty"));

    // The purchase: 1,200 on the card in 12 instalments.
    OpenNewAction();
    Step(QStringLiteral("purchase_opened"));
    TypeKeys(1, QStringLiteral("05/12/2026"));
    PressField(3);
    Choose(card);
    Type(7, QStringLiteral("12"));
    FillLine(QStringLiteral("Expenses"), QStringLiteral("1200"));
    Step(QStringLiteral("purchase_filled"));
    PressOk();
    Step(QStringLiteral("purchase_saved"));

    // The salary: 2,500 into the bank every month for a year from 25
    // November.
    PressNew();
    TypeKeys(1, QStringLiteral("25/11/2026"));
    PressField(3);
    Choose(bank);
    FillLine(QStringLiteral("Income"), QStringLiteral("2500"));
    // The income category's sign stays before the amount typed after it.
    Step(QStringLiteral("salary_line"));
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("+2500"));
    EXPECT_EQ(Fld(LineAmountCell()).Text, QStringLiteral("+2500"));
    ScrollTo(20);
    PressField(20);
    Choose(kPaymentsGroup);
    ScrollTo(61);
    PressField(61);
    Choose(kEveryMonth);
    TypeKeys(65, QStringLiteral("25/10/2027"));
    Step(QStringLiteral("salary_filled"));
    PressOk();
    Step(QStringLiteral("salary_saved"));

    // The cash expense: 45.50 from the wallet today.
    PressNew();
    PressField(3);
    Choose(cash);
    FillLine(QStringLiteral("Expenses"), QStringLiteral("45.50"));
    Step(QStringLiteral("cash_filled"));
    PressOk();
    ASSERT_EQ(Actions().size(), 3u);
    const Figures entered = CheckEveryFigure(QStringLiteral("entered"));

    // The cash expense opened from its row and its amount changed.
    ChooseMenuItem(QStringLiteral("Actions"));
    const int line = LineReading(ListRows(QStringLiteral("actions_for_edit")), QStringLiteral("-46"));
    ASSERT_GT(line, 0) << "the cash expense is not listed";
    const QPoint onRow(Shell().ListWidth / 2, ListRowTop(line) + ListRowHeight() / 2);
    ClickMainCanvas(onRow);
    timers_.Advance(100);
    ClickMainCanvas(onRow);
    Settle();
    ASSERT_TRUE(Window().DetailedCanvas->isVisible()) << "the row's double press opens no window";
    Step(QStringLiteral("expense_opened"));
    PressCell(LineAmountCell());
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    ASSERT_FALSE(box.isHidden());
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("-30.25"));
    Settle();
    Step(QStringLiteral("expense_changed"));
    PressOk();
    const Figures edited = CheckEveryFigure(QStringLiteral("edited"));
    EXPECT_NE(Describe(edited), Describe(entered));

    // The purchase deleted from its row's menu, the question answered.
    Settings().ConfirmDelete = true;
    ChooseMenuItem(QStringLiteral("Actions"));
    const int purchase = LineReading(ListRows(QStringLiteral("actions_for_delete")), QStringLiteral("-1200"));
    ASSERT_GT(purchase, 0) << "the purchase is not listed";
    ClickMainCanvas(QPoint(Shell().ListWidth / 2, ListRowTop(purchase) + ListRowHeight() / 2));
    timers_.Advance(300);
    ASSERT_GE(OpenPopup(), 0) << "no row menu";
    Step(QStringLiteral("purchase_menu"));
    Choose(kDeleteCommand);
    ASSERT_TRUE(IsAboutCanvasVisible()) << "no question before the deletion";
    Step(QStringLiteral("delete_asked"));
    QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                      QPoint(MessagePanel().MsgButton1Left + 25, MessagePanel().MsgButtonTop + 4));
    Settle();
    ASSERT_EQ(Actions().size(), 2u);
    const Figures deleted = CheckEveryFigure(QStringLiteral("deleted"));

    // Started again on the same folders, the same day: the same figures.
    const double day = TodaySerial();
    RestartShown();
    ASSERT_TRUE(Shows(QStringLiteral("restarted")));
    EXPECT_EQ(Describe(CheckEveryFigure(QStringLiteral("restarted"))), Describe(deleted));
    EXPECT_EQ(TodaySerial(), day);
}

}  // namespace
