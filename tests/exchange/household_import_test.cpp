// A household's own files brought in through the import wizard as a person
// does it: a bank's CSV statement (title line, commas, quoted amounts with
// thousands separators, Debit and Credit columns, day-first dates, no
// account column, so the wizard asks for the account), and a workbook with
// real date cells. The stored actions, their payments and category lines,
// and the Payments and Balances screens are checked against sums worked
// out from the files here, apart from the code under test.
#include "exchange_fixture.h"
#include "csv_values.h"

#include "../../tools/office_fuzz.h"
#include "../tablestore/fault_env.h"

#include "exchange/export_run.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/detail_save.h"
#include "foundation/numbers.h"
#include "foundation/picture_files.h"
#include "foundation/widgets/canvas.h"
#include "language/list_helpers.h"
#include "lists/date_selection.h"
#include "lists/lists_state.h"
#include "money/account_tables.h"
#include "platform/tablestore/store_env.h"
#include "shell/damage_report.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <map>

namespace {

using namespace exchange_test;

constexpr qint32 kDateColumn = 11;
constexpr qint32 kDescriptionColumn = 10;
constexpr qint32 kCategoryColumn = 1;
constexpr qint32 kAmountColumn = 0;
constexpr qint32 kAccountColumn = 3;
constexpr qint32 kDebitColumn = 70;
constexpr qint32 kCreditColumn = 71;
constexpr qint32 kSkipColumn = 255;

// Days since 30 December 1899, by the calendar alone.
double Serial(int year, int month, int day)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

double Money(QString text)
{
    return text.remove(u',').isEmpty() ? 0 : text.toDouble();
}

struct StatementLine {
    double date = 0;
    QString description;
    QString category;
    double amount = 0;
};

class HouseholdImportTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // As a new user's Options stand: the separator is not the bank's.
        Settings().TextFieldSeparator = QStringLiteral("|");
        Settings().ImportDatePattern = QStringLiteral("dd/mm/yyyy");
        TransferAnswers().ChooserFolder = TempPath();
    }

    // The statement's lines as the bank means them: Credit less Debit.
    static std::vector<StatementLine> LinesOf(const QByteArray& csv)
    {
        std::vector<StatementLine> lines;
        const QStringList rows = QString::fromUtf8(csv).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& row : rows.mid(1)) {
            const QStringList v = CsvValues(row.trimmed());
            const QStringList dmy = v[0].split(u'/');
            lines.push_back({Serial(dmy[2].toInt(), dmy[1].toInt(), dmy[0].toInt()), v[1], v[2],
                             Money(v[4]) - Money(v[3])});
        }
        return lines;
    }

    static std::vector<ActionRecord> ActionsOf(qint32 account)
    {
        std::vector<ActionRecord> out;
        for (const ActionRecord& a : RecordsOf<ActionRecord>(TableNumber::Actions)) {
            if (a.AccountID == account) {
                out.push_back(a);
            }
        }
        return out;
    }

    static std::vector<PaymentRecord> PaymentsOfAction(qint32 account, qint32 actionId)
    {
        std::vector<PaymentRecord> out;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            if (ReadRecordInto(h, p) && p.ActionID == actionId && !IsRecordMarkedDeleted(h)) {
                out.push_back(p);
            }
        }
        if (h != 0) {
            db::CloseDatabase(h);
        }
        return out;
    }

    // A new profile's: no account, nor one in the accounts list.
    static void RemoveEveryAccount()
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Accounts, h, OpenModeReadWrite));
        db::DeleteAllRecords(h);
        db::CloseDatabase(h);
        FillAccountsList(LS(2));
    }

    static AccountRecord AccountOf(qint32 id)
    {
        for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
            if (a.AccountID == id) {
                return a;
            }
        }
        return {};
    }

    // The texts each painted row of the main canvas drew while the month
    // was shown, by row.
    std::map<int, QStringList> PaintedMonth(double firstDay)
    {
        std::map<int, QStringList> rows;
        const auto connection = QObject::connect(
            Window().MainCanvas, &OVCanvas::TextDrawn, Window().MainCanvas, [&rows](const QRect& at, const QString& text) {
                rows[(at.center().y() - LayoutMetrics().ListTop) / LayoutMetrics().RowMetrics[0]] << text;
            });
        GoToDate(firstDay, true);
        ShellServices().RedrawTitleLine();
        Settle();
        QObject::disconnect(connection);
        return rows;
    }

    // The balance the Balances screen painted for the account.
    double PaintedBalance(qint32 account)
    {
        ChooseMenuItem(QStringLiteral("Balances"));
        Settle();
        const ListPageState& page = ListPage();
        std::map<qint32, qint32> accountOfRecord;
        if (OpenAccountsDatabase(OpenModeRead)) {
            const db::Handle h = DataStore().AccountsHandle;
            for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
                AccountRecord a;
                ReadRecordInto(h, a);
                accountOfRecord[db::CurrentRecordID(h)] = a.AccountID;
            }
            CloseAccountsDatabase();
        }
        for (int row = 0; row < page.RowsPainted; ++row) {
            const auto r = std::size_t(row);
            if (accountOfRecord[page.RowRecordIds[r]] == account && page.RowAmountsKnown[r]) {
                return page.RowAmounts[r];
            }
        }
        ADD_FAILURE() << "no painted balance for account " << account;
        return 0;
    }
};

// The statement of a bank that writes no account: the title line names the
// columns, amounts are quoted with thousands separators, a description holds
// a comma, days run past 12.
QByteArray BankStatement(const QString& food, const QString& pay)
{
    return QStringLiteral("Date,Description,Category,Debit,Credit,Balance\r\n"
                          "03/02/2025,\"Grocery Store, Main St\",%1,\"1,234.56\",,\"8,765.44\"\r\n"
                          "14/02/2025,Salary,%2,,\"2,500.00\",\"11,265.44\"\r\n"
                          "27/02/2025,Rent,%1,\"950.00\",,\"10,315.44\"\r\n"
                          "05/03/2025,Refund,%2,,\"12.34\",\"10,327.78\"\r\n"
                          "31/03/2025,Coffee,%1,\"3.50\",,\"10,324.28\"\r\n")
        .arg(food, pay)
        .toUtf8();
}

TEST_F(HouseholdImportTest, ABankStatementWithDebitAndCreditColumnsLandsInTheAskedAccountWithItsSigns)
{
    const QString food = BuiltInCategoryName(0);
    const QString pay = BuiltInCategoryName(1);
    ASSERT_FALSE(food.isEmpty() || pay.isEmpty());
    const QByteArray csv = BankStatement(food, pay);
    const QString path = MakeFile(QStringLiteral("statement.csv"), csv);
    const std::vector<StatementLine> lines = LinesOf(csv);
    double total = 0;
    std::map<QString, double> byCategory;
    for (const StatementLine& l : lines) {
        total += l.amount;
        byCategory[l.category] += l.amount;
    }
    const double balanceBefore = PaintedBalance(kBank);
    ChooseMenuItem(QStringLiteral("Actions"));
    Settle();

    Start(kImportWizardKind);
    Run(ImportOf(path, 1));
    Run({Row(203), N(7)});
    // The field page offers both columns of the statement for the amount.
    const Ids offered = IdsOf(0);
    ASSERT_NE(std::find(offered.begin(), offered.end(), kDebitColumn), offered.end());
    ASSERT_NE(std::find(offered.begin(), offered.end(), kCreditColumn), offered.end());
    Run({Row(kDateColumn), Row(kDescriptionColumn), Row(kCategoryColumn), Row(kDebitColumn), Row(kCreditColumn),
         Row(kSkipColumn)});
    // No account column: the account is asked once, and Next wants one.
    Run({N(kImportActionsAccountPage)});
    EXPECT_TRUE(Drew(GetResourceText(61, 722)));
    ExportState().ImportActionsAccount = 0;
    Next();
    EXPECT_EQ(Page(), kImportActionsAccountPage);
    ASSERT_TRUE(IsAboutCanvasVisible());
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 723));
    const MessagePanelState& panel = MessagePanel();
    QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                      QPoint(panel.MsgButton1Left + 25, panel.MsgButtonTop + panel.MsgButtonHeight / 2));
    Settle();
    ASSERT_FALSE(IsAboutCanvasVisible());
    Run({Account(kBank), N(8)});
    SaveWindowPicture(QStringLiteral("household_statement_run.png"));

    const QStringList result = TransferAnswers().RunResultLines;
    ASSERT_GE(result.size(), 3) << result.join(u'\n').toStdString();
    EXPECT_EQ(result[2], TransferCountMessage(qint32(lines.size()), 83)) << result.join(u'\n').toStdString();
    // The separator of the title line was taken, and the result says so;
    // the bank's title line is passed over and said so, nothing refused.
    EXPECT_TRUE(result.contains(GetResourceText(61, 726).arg(QStringLiteral("\",\""), QStringLiteral("\"|\""))))
        << result.join(u'\n').toStdString();
    EXPECT_TRUE(result.contains(GetResourceText(61, 772).arg(1))) << result.join(u'\n').toStdString();
    EXPECT_FALSE(result.join(u'\n').contains(GetResourceText(61, 580))) << result.join(u'\n').toStdString();
    // The title line's "Date" is no date, but its line was passed over, not
    // stored with its date left empty.
    EXPECT_FALSE(result.contains(GetResourceText(61, 260))) << result.join(u'\n').toStdString();
    Finish();

    // Every action in the asked account, of its type, each of the
    // statement's amounts with its sign, on its day.
    const AccountRecord bank = AccountOf(kBank);
    const std::vector<ActionRecord> actions = ActionsOf(kBank);
    ASSERT_EQ(actions.size(), lines.size());
    EXPECT_TRUE(ActionsOf(0).empty()) << "no action without an account";
    double stored = 0;
    std::map<QString, double> storedByCategory;
    const std::vector<ActionCategoryRecord> categoryLines = RecordsOf<ActionCategoryRecord>(TableNumber::ActionCategories);
    for (const StatementLine& l : lines) {
        SCOPED_TRACE(l.description.toStdString());
        const auto a = std::find_if(actions.begin(), actions.end(),
                                    [&](const ActionRecord& r) { return r.Description == l.description; });
        ASSERT_NE(a, actions.end());
        EXPECT_EQ(a->Amount, l.amount);
        EXPECT_EQ(a->ActionTime, l.date);
        EXPECT_EQ(a->AccountTypeID, bank.AccountTypeID);
        stored += a->Amount;
        // Its payments, made at once, add up to it.
        double paid = 0;
        for (const PaymentRecord& p : PaymentsOfAction(kBank, a->ActionID)) {
            paid += p.OrigAmount;
        }
        EXPECT_NEAR(paid, l.amount, 0.005);
        for (const ActionCategoryRecord& c : categoryLines) {
            if (c.ActionID == a->ActionID) {
                storedByCategory[FindCategoryName(c.CategoryID)] += c.Amount;
            }
        }
    }
    EXPECT_NEAR(stored, total, 0.005);
    ASSERT_EQ(storedByCategory.size(), byCategory.size());
    for (const auto& [name, sum] : byCategory) {
        EXPECT_NEAR(storedByCategory[name], sum, 0.005) << name.toStdString();
    }

    // The Payments screen paints the statement's lines in their months.
    ChooseMenuItem(QStringLiteral("Payments"));
    ListPage().PaymentsAccount = kBank;
    ListFilterValues().AccountFilter = kBank;
    ShowScreen();
    for (const auto& [month, which] : {std::pair{2, 0}, std::pair{3, 3}}) {
        const std::map<int, QStringList> rows = PaintedMonth(Serial(2025, month, 1));
        SaveWindowPicture(QStringLiteral("household_statement_payments_%1.png").arg(month));
        for (std::size_t i = std::size_t(which); i < lines.size() && QDate(1899, 12, 30).addDays(qint64(lines[i].date)).month() == month; ++i) {
            // The row's text holds the category before the description.
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const auto& r) {
                return std::any_of(r.second.cbegin(), r.second.cend(),
                                   [&](const QString& t) { return t.endsWith(lines[i].description); });
            });
            ASSERT_NE(row, rows.cend()) << lines[i].description.toStdString() << " is not on the page";
            EXPECT_TRUE(row->second.contains(FormatAmount(lines[i].amount)))
                << lines[i].description.toStdString() << ": " << row->second.join(u'|').toStdString();
        }
    }
    // The Balances screen's balance moved by the statement's sum.
    EXPECT_NEAR(PaintedBalance(kBank) - balanceBefore, total, 0.005);
    SaveWindowPicture(QStringLiteral("household_statement_balances.png"));
}

// A QIF file whose account blocks name a bank account and a card the
// profile does not have, imported through the wizard: the run makes both,
// and their actions have their pay days and payments at once (the bank's
// on the day, the card's charge on its billing day), so the Payments and
// Balances screens show the import without a recalculation.
TEST_F(HouseholdImportTest, AccountsAQifFileBringsHaveTheirPaymentsAndBalancesAtOnce)
{
    const QByteArray qif = "!Account\r\nNHoliday Savings\r\nTBank\r\n^\r\n!Type:Bank\r\n"
                           "D02/03'25\r\nT500.00\r\nPEmployer\r\nMFirst deposit\r\n^\r\n"
                           "D02/20'25\r\nT-1,120.50\r\nPSun Travel\r\nMFerry tickets\r\n^\r\n"
                           "D03/05'25\r\nT-30.25\r\nPCity Museum\r\nMMuseum entry\r\n^\r\n"
                           "!Account\r\nNHoliday Card\r\nTCCard\r\n^\r\n!Type:CCard\r\n"
                           "D02/22'25\r\nT-64.80\r\nPHarbour Inn\r\nMDinner\r\n^\r\n";
    struct Expected {
        const char* account;
        StatementLine line;
    };
    const Expected expected[] = {
        {"Holiday Savings", {Serial(2025, 2, 3), QStringLiteral("First deposit"), {}, 500.00}},
        {"Holiday Savings", {Serial(2025, 2, 20), QStringLiteral("Ferry tickets"), {}, -1120.50}},
        {"Holiday Savings", {Serial(2025, 3, 5), QStringLiteral("Museum entry"), {}, -30.25}},
        {"Holiday Card", {Serial(2025, 2, 22), QStringLiteral("Dinner"), {}, -64.80}},
    };
    const QString path = MakeFile(QStringLiteral("holiday.qif"), qif);

    // The file names its accounts: none is asked.
    Start(kImportWizardKind);
    Run(ImportOf(path, 3));
    Run({Row(200), N(8)});
    const QStringList result = TransferAnswers().RunResultLines;
    ASSERT_GE(result.size(), 3) << result.join(u'\n').toStdString();
    // Its two accounts made in the accounts pass, its four transactions in
    // the actions pass.
    EXPECT_EQ(result[2], TransferCountMessage(2 + 4, 83)) << result.join(u'\n').toStdString();
    Finish();

    std::map<QString, AccountRecord> accounts;
    for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
        accounts[a.Name] = a;
    }
    std::map<qint32, double> balances;
    for (const Expected& e : expected) {
        const StatementLine& l = e.line;
        SCOPED_TRACE(l.description.toStdString());
        const AccountRecord& account = accounts[QString::fromLatin1(e.account)];
        ASSERT_GT(account.AccountID, 0);
        const std::vector<ActionRecord> actions = ActionsOf(account.AccountID);
        const auto a = std::find_if(actions.begin(), actions.end(),
                                    [&](const ActionRecord& r) { return r.Description == l.description; });
        ASSERT_NE(a, actions.end());
        EXPECT_EQ(a->ActionTime, l.date);
        EXPECT_EQ(a->Amount, l.amount);
        const std::vector<PaymentRecord> paid = PaymentsOfAction(account.AccountID, a->ActionID);
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].OrigAmount, l.amount);
        const QDate day = QDate(1899, 12, 30).addDays(qint64(paid[0].PaymentTime));
        if (account.AccountTypeID == CreditCardAccountType) {
            // Charged on the card's billing day of a later month.
            ASSERT_NE(account.BalanceDay, 0);
            EXPECT_EQ(a->PayDay, account.BalanceDay);
            EXPECT_EQ(day.day(), account.BalanceDay);
            EXPECT_GT(paid[0].PaymentTime, l.date);
        } else {
            EXPECT_EQ(paid[0].PaymentTime, l.date);
        }
        balances[account.AccountID] += l.amount;
    }

    const qint32 savings = accounts[QStringLiteral("Holiday Savings")].AccountID;
    ChooseMenuItem(QStringLiteral("Payments"));
    ListPage().PaymentsAccount = savings;
    ListFilterValues().AccountFilter = savings;
    ShowScreen();
    for (const Expected& e : expected) {
        const StatementLine& l = e.line;
        if (accounts[QString::fromLatin1(e.account)].AccountID != savings) {
            continue;
        }
        const std::map<int, QStringList> rows =
            PaintedMonth(Serial(2025, QDate(1899, 12, 30).addDays(qint64(l.date)).month(), 1));
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const auto& r) {
            return std::any_of(r.second.cbegin(), r.second.cend(),
                               [&](const QString& t) { return t.endsWith(l.description); });
        });
        ASSERT_NE(row, rows.cend()) << l.description.toStdString() << " is not on the page";
        EXPECT_TRUE(row->second.contains(FormatAmount(l.amount))) << row->second.join(u'|').toStdString();
    }
    SaveWindowPicture(QStringLiteral("household_new_account_payments.png"));
    for (const auto& [account, sum] : balances) {
        EXPECT_NEAR(PaintedBalance(account), sum, 0.005) << account;
    }
    SaveWindowPicture(QStringLiteral("household_new_account_balances.png"));
}

// A card's workbook of real date cells (1 to 27 February 2025) with an
// account column: the dates are the cells' days whatever the date form of
// Options, no account is asked, and each charge takes the card's pay day.
TEST_F(HouseholdImportTest, AWorkbooksDateCellsAreTheirDaysAndItsAccountColumnPlacesTheActions)
{
    const AccountRecord card = AccountOf(kCard);
    ASSERT_FALSE(card.Name.isEmpty());
    ASSERT_NE(card.BalanceDay, 0);
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Day</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>What</t></is></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>Sum</t></is></c>"
                      "<c r=\"D1\" t=\"inlineStr\"><is><t>Account</t></is></c></row>";
    std::map<QString, std::pair<double, double>> expected;
    for (int day = 1; day <= 27; ++day) {
        const QByteArray n = QByteArray::number(day + 1);
        const QString what = QStringLiteral("Market %1").arg(day);
        const double amount = -(day * 1.25);
        // Style 2 is a date format: the cell is a date.
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"2\"><v>" +
                QByteArray::number(Serial(2025, 2, day)) + "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>" +
                what.toUtf8() + "</t></is></c><c r=\"C" + n + "\"><v>" + QByteArray::number(amount) +
                "</v></c><c r=\"D" + n + "\" t=\"inlineStr\"><is><t>" + card.Name.toUtf8() + "</t></is></c></row>";
        expected[what] = {Serial(2025, 2, day), amount};
    }
    const QString path = TempPath() + QStringLiteral("/market.xlsx");
    ASSERT_TRUE(office_fuzz::WriteZip(path, office_fuzz::XlsxParts(office_fuzz::Sheet(rows), {})));
    ExportState().ExcelImportRange.clear();

    Start(kImportWizardKind);
    Run(ImportOf(path, 2));
    Run({Row(203), N(7), Row(kDateColumn), Row(kDescriptionColumn), Row(kAmountColumn), Row(kAccountColumn), N(16),
         N(8)});
    const QStringList result = TransferAnswers().RunResultLines;
    ASSERT_GE(result.size(), 3);
    EXPECT_EQ(result[2], TransferCountMessage(27, 83)) << result.join(u'\n').toStdString();
    Finish();

    const std::vector<ActionRecord> actions = ActionsOf(kCard);
    ASSERT_EQ(actions.size(), expected.size());
    for (const ActionRecord& a : actions) {
        SCOPED_TRACE(a.Description.toStdString());
        ASSERT_EQ(expected.count(a.Description), 1u);
        EXPECT_EQ(a.ActionTime, expected[a.Description].first);
        EXPECT_EQ(a.Amount, expected[a.Description].second);
        EXPECT_EQ(a.PayDay, card.BalanceDay);
        const std::vector<PaymentRecord> paid = PaymentsOfAction(kCard, a.ActionID);
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0].OrigAmount, a.Amount);
        // Charged on the card's pay day of the following month.
        EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(paid[0].PaymentTime)).day(), card.BalanceDay);
    }
}

// A delimited file whose lines never hold the separator stores nothing and
// says which separator was missing and where it is set; the refused lines
// are named as far as the page has room, the rest counted, and why they
// were refused is said.
TEST_F(HouseholdImportTest, AFileWithoutTheSeparatorSaysSoAndNamesEveryRefusedLine)
{
    QByteArray text;
    for (int i = 1; i <= 41; ++i) {
        text += "shop " + QByteArray::number(i) + " on 01/02/2025 for 12.50\n";
    }
    const QString path = MakeFile(QStringLiteral("odd.txt"), text);
    Start(kImportWizardKind);
    Run(ImportOf(path, 1));
    Run({Row(203), N(7), Row(kDescriptionColumn), Row(kDateColumn), Row(kAmountColumn), N(kImportActionsAccountPage),
         Account(kBank), N(8)});
    const QStringList result = TransferAnswers().RunResultLines;
    SaveWindowPicture(QStringLiteral("household_no_separator.png"));
    EXPECT_EQ(result.value(2), TransferCountMessage(0, 83));
    EXPECT_TRUE(result.contains(GetResourceText(61, 725).arg(QStringLiteral("\"|\""))))
        << result.join(u'\n').toStdString();
    QStringList numbers;
    for (int i = 1; i <= 20; ++i) {
        numbers << QString::number(i);
    }
    EXPECT_TRUE(result.contains(GetResourceText(61, 580) + QLatin1Char(' ') + numbers.join(QStringLiteral(", ")) +
                                QLatin1Char(' ') + GetResourceText(61, 727).arg(21)))
        << result.join(u'\n').toStdString();
    EXPECT_TRUE(result.contains(GetResourceText(61, 779).arg(QStringLiteral("41"), GetResourceText(61, 775))))
        << result.join(u'\n').toStdString();
    Finish();
}

// A statement naming, line by line, an account the profile has and one it
// lacks: the page counts what was stored, names the refused lines and says
// why, naming the missing account, and the known account's line is in it.
TEST_F(HouseholdImportTest, TheRunPageNamesTheAccountItsRefusedLinesAsked)
{
    const AccountRecord bank = AccountOf(kBank);
    ASSERT_FALSE(bank.Name.isEmpty());
    const QString unknown = QStringLiteral("Savings abroad");
    const QStringList lines{QStringLiteral("03/02/2025|Train|-42.50|") + bank.Name,
                            QStringLiteral("04/02/2025|Hotel|-120.00|") + unknown,
                            QStringLiteral("05/02/2025|Museum|-7.50|") + unknown,
                            QStringLiteral("06/02/2025|Lunch|-11.25|") + bank.Name};
    const QString path = MakeFile(QStringLiteral("trip.txt"), lines.join(QStringLiteral("\r\n")).toUtf8());
    QStringList refused;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith(unknown)) {
            refused << QString::number(i + 1);
        }
    }
    const std::size_t before = ActionsOf(kBank).size();

    Start(kImportWizardKind);
    Run(ImportOf(path, 1));
    Run({Row(203), N(7), Row(kDateColumn), Row(kDescriptionColumn), Row(kAmountColumn), Row(kAccountColumn), N(8)});
    SaveWindowPicture(QStringLiteral("household_refused_unknown_account.png"));
    const QStringList result = TransferAnswers().RunResultLines;
    const std::string shown = result.join(u'\n').toStdString();
    EXPECT_EQ(result.value(2), TransferCountMessage(2, 83)) << shown;
    EXPECT_TRUE(result.contains(GetResourceText(61, 580) + QLatin1Char(' ') + refused.join(QStringLiteral(", "))))
        << shown;
    EXPECT_TRUE(result.contains(
        GetResourceText(61, 779).arg(QString::number(refused.size()), GetResourceText(61, 773).arg(unknown))))
        << shown;
    Finish();
    const std::vector<ActionRecord> actions = ActionsOf(kBank);
    ASSERT_EQ(actions.size(), before + 2);
    double sum = 0;
    for (const ActionRecord& a : actions) {
        if (a.Description == QStringLiteral("Train") || a.Description == QStringLiteral("Lunch")) {
            sum += a.Amount;
        }
    }
    EXPECT_DOUBLE_EQ(sum, -42.50 - 11.25);
}

// A result longer than the run page: every refused record's reason is on it
// (each unknown account named), and the wheel, Page Down and Page Up,
// Ctrl+End and Ctrl+Home scroll it by the page's bands, down to its last
// line and no further, and back to its top.
TEST_F(HouseholdImportTest, ALongResultScrollsToItsLastLineByWheelAndKeys)
{
    QStringList lines;
    QStringList unknown;
    for (int i = 1; i <= 24; ++i) {
        unknown << QStringLiteral("Abroad account %1").arg(i);
        lines << QStringLiteral("%1/02/2025|Trip %2|-1.00|").arg(i, 2, 10, QLatin1Char('0')).arg(i) + unknown.back();
    }
    const QString path = MakeFile(QStringLiteral("abroad.txt"), lines.join(QStringLiteral("\r\n")).toUtf8());
    Start(kImportWizardKind);
    Run(ImportOf(path, 1));
    Run({Row(203), N(7), Row(kDateColumn), Row(kDescriptionColumn), Row(kAmountColumn), Row(kAccountColumn), N(8)});
    const QStringList result = TransferAnswers().RunResultLines;
    for (const QString& name : unknown) {
        EXPECT_TRUE(result.contains(GetResourceText(61, 779).arg(QStringLiteral("1"), GetResourceText(61, 773).arg(name))))
            << name.toStdString();
    }
    WizardStateRecord& wz = WizardState();
    const int band = WizardScrollStep();
    ASSERT_GT(band, 0);
    ASSERT_GT(wz.PageTextEnd, 2 * band) << "the result fits the page";
    const auto squeezed = [](QString t) { return t.remove(QLatin1Char(' ')); };
    const auto shown = [&] {
        const QString text = squeezed(drawn_.join(QString()));
        drawn_.clear();
        return text;
    };
    EXPECT_FALSE(shown().contains(squeezed(result.last()))) << "the last line stood on the page at once";
    const auto wheel = [&](int delta) {
        const QPointF at(20, 60);
        QWheelEvent event(at, Window().DetailedCanvas->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Window().DetailedCanvas, &event);
        Settle();
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window().DetailedCanvas, k, modifiers);
        Settle();
    };
    wheel(-120);
    EXPECT_EQ(wz.PageTextTop, -band);
    wheel(120);
    EXPECT_EQ(wz.PageTextTop, 0);
    // A touchpad's small turns make a notch together.
    wheel(-60);
    EXPECT_EQ(wz.PageTextTop, 0);
    wheel(-60);
    EXPECT_EQ(wz.PageTextTop, -band);
    key(Qt::Key_PageUp);
    EXPECT_EQ(wz.PageTextTop, 0);
    key(Qt::Key_PageDown);
    EXPECT_EQ(wz.PageTextTop, -band);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(wz.PageTextTop, 0);

    // From the top band, band by band to the end: every line of the result
    // drawn on the way, the last one at the end, and nothing further.
    QString walked = shown();
    int steps = 0;
    for (int top = -1; top != wz.PageTextTop && steps < 100; ++steps) {
        top = wz.PageTextTop;
        key(Qt::Key_PageDown);
        walked += shown();
    }
    for (const QString& line : result) {
        EXPECT_TRUE(walked.contains(squeezed(line))) << line.toStdString();
    }
    const int end = wz.PageTextTop;
    EXPECT_LT(end, -band);
    wheel(-120);
    EXPECT_EQ(wz.PageTextTop, end);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(wz.PageTextTop, 0);
    shown();
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(wz.PageTextTop, end);
    EXPECT_TRUE(shown().contains(squeezed(result.last())));
    SaveWindowPicture(QStringLiteral("household_long_result_end.png"));
    // Back scrolls up first, as before.
    Back();
    EXPECT_EQ(Page(), 8);
    EXPECT_EQ(wz.PageTextTop, end + band);
    Finish();
}

// A new profile has no account at all: the account made on the account page
// is stored with the import and takes its records. An import refused by the
// store leaves no account and no table of one behind; Back, the pages again
// with their answers, and a second run store it once. Back from the run page
// and a third run go into the same account, making no other.
TEST_F(HouseholdImportTest, AnAccountMadeOnTheAccountPageOfANewProfileIsStoredWithTheImport)
{
    RemoveEveryAccount();
    ASSERT_EQ(LS(2).count(), 0);
    const QString folder = DataStore().DataFolder;
    const auto tableFiles = [&] { return QDir(folder).entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name); };
    const QStringList filesBefore = tableFiles();
    const QString path = MakeFile(QStringLiteral("checking.csv"),
                                  "03/02/2025|Paycheck|1500.00\r\n03/05/2025|Rent|-950.00\r\n03/09/2025|Grocer|-61.25\r\n");
    const double sum = 1500.00 - 950.00 - 61.25;
    const QString name = QStringLiteral("US Checking");
    constexpr qint32 kBankType = 2;
    const auto madeAccounts = [&] {
        std::vector<AccountRecord> made;
        for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
            if (a.Name == name) {
                made.push_back(a);
            }
        }
        return made;
    };
    const auto said = [] { return TransferAnswers().RunResultLines.join(u'\n').toStdString(); };

    Start(kImportWizardKind);
    Run(ImportOf(path, 1));
    Run({Row(203), N(7), Row(kDateColumn), Row(kDescriptionColumn), Row(kAmountColumn),
         N(kImportActionsAccountPage)});
    ASSERT_EQ(IdsOf(2), Ids{kNewAccountRowId});
    // The type and currency the pages offer are kept.
    Run({Account(kNewAccountRowId), N(24), Type(name), N(25), N(26)});
    const qint32 currency = TransferAnswers().NewAccountCurrency;
    ASSERT_GT(currency, 0);
    {
        storetest::FaultEnv env;
        env.failNextWrite = EIO;
        const struct EnvInForce {
            explicit EnvInForce(storetest::FaultEnv& e) { db::SetStoreEnv(&e); }
            ~EnvInForce() { db::SetStoreEnv(nullptr); }
        } inForce(env);
        Run({N(8)});
    }
    EXPECT_EQ(TransferAnswers().RunResultLines.value(0), GetResourceText(61, 86)) << said();
    EXPECT_EQ(TransferAnswers().RunResultLines.value(2), GetResourceText(61, 581)) << said();
    EXPECT_TRUE(madeAccounts().empty());
    EXPECT_EQ(tableFiles(), filesBefore);
    EXPECT_TRUE(RecordsOf<ActionRecord>(TableNumber::Actions).empty());

    // Back to the account page, which still asks for the account to make;
    // its pages hold what was answered.
    Run({B(kImportActionsAccountPage)});
    EXPECT_EQ(SelectedIds(2), Ids{kNewAccountRowId});
    Run({N(24)});
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), name);
    Run({N(25), N(26), N(8)});
    EXPECT_EQ(TransferAnswers().RunResultLines.value(2), TransferCountMessage(3, 83)) << said();
    for (const QString& text : messages_.Texts()) {
        EXPECT_FALSE(text.startsWith(QStringLiteral("Error in Procedure"))) << text.toStdString();
    }
    std::vector<AccountRecord> made = madeAccounts();
    ASSERT_EQ(made.size(), 1u);
    const qint32 id = made[0].AccountID;
    EXPECT_GT(id, 0);
    EXPECT_EQ(made[0].AccountTypeID, kBankType);
    EXPECT_EQ(made[0].CurrencyID, currency);
    EXPECT_TRUE(ListHasItemData(LS(2), id));
    EXPECT_EQ(ExportState().ImportActionsAccount, id);
    const auto check = [&](int runs) {
        double total = 0;
        int count = 0;
        for (const ActionRecord& a : RecordsOf<ActionRecord>(TableNumber::Actions)) {
            EXPECT_EQ(a.AccountID, id) << a.Description.toStdString();
            total += a.Amount;
            ++count;
            const std::vector<PaymentRecord> paid = PaymentsOfAction(id, a.ActionID);
            ASSERT_EQ(paid.size(), 1u) << a.Description.toStdString();
            EXPECT_EQ(paid[0].OrigAmount, a.Amount);
        }
        EXPECT_EQ(count, 3 * runs);
        EXPECT_NEAR(total, sum * runs, 1e-9);
    };
    check(1);
    const db::Handle balances = OpenBalancesDatabase(id, OpenModeRead);
    EXPECT_NE(balances, 0);
    if (balances != 0) {
        db::CloseDatabase(balances);
    }

    // A second run from the account page goes into the account made.
    Run({B(kImportActionsAccountPage)});
    EXPECT_EQ(SelectedIds(2), Ids{id});
    Run({N(8)});
    EXPECT_EQ(TransferAnswers().RunResultLines.value(2), TransferCountMessage(3, 83)) << said();
    EXPECT_EQ(madeAccounts().size(), 1u);
    check(2);
    Finish();
    EXPECT_FALSE(ListHasItemData(LS(2), kNewAccountRowId));
}

// A new profile opens on Actions with the hint to make an account first.
// An import that makes the account and brings its actions, left as a person
// leaves the wizard, puts the Actions list back in the hint's place.
TEST_F(HouseholdImportTest, TheActionsHintOfANewProfileGivesWayToTheImportedActions)
{
    RemoveEveryAccount();
    ASSERT_EQ(LS(2).count(), 0);
    QString painted;
    QObject::connect(Window().MainCanvas, &OVCanvas::TextDrawn, Window().MainCanvas,
                     [&painted](const QRect&, const QString& text) { painted += text; });
    const auto squeezed = [](QString t) { return t.remove(u' '); };
    const QString hint = squeezed(GetResourceText(60, 0)).left(24);
    ChooseMenuItem(QStringLiteral("Actions"));
    Settle();
    ASSERT_TRUE(squeezed(painted).contains(hint)) << painted.toStdString();

    const QString path =
        MakeFile(QStringLiteral("first.csv"), "03/02/2025|Paycheck|1500.00\r\n03/05/2025|Rent|-950.00\r\n");
    const auto toNewAccount = [&] {
        StartFromMenu(kImportWizardKind);
        Run(ImportOf(path, 1));
        Run({Row(203), N(7), Row(kDateColumn), Row(kDescriptionColumn), Row(kAmountColumn),
             N(kImportActionsAccountPage)});
        Run({Account(kNewAccountRowId), N(24), Type(QStringLiteral("US Checking")), N(25), N(26)});
    };
    // Left before its run: the row that makes an account is no account.
    toNewAccount();
    painted.clear();
    Finish();
    EXPECT_EQ(LS(2).count(), 0);
    EXPECT_TRUE(squeezed(painted).contains(hint)) << painted.toStdString();

    toNewAccount();
    Run({N(8)});
    ASSERT_EQ(RecordsOf<ActionRecord>(TableNumber::Actions).size(), 2u)
        << TransferAnswers().RunResultLines.join(u'\n').toStdString();
    painted.clear();
    Finish();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_FALSE(squeezed(painted).contains(hint)) << painted.toStdString();
    EXPECT_TRUE(painted.contains(QStringLiteral("Paycheck"))) << painted.toStdString();
    EXPECT_TRUE(painted.contains(QStringLiteral("Rent"))) << painted.toStdString();
}

// An import whose account the profile lacks was a dead end: the account
// page now makes one (name, type, currency) as the Accounts screen would,
// both of its tables included, and the import goes on into it. The next
// start finds the account, its actions and payments as they were, and opens
// clean: no message, no damage, no table to make or calculate again, and
// the account's tables not written to.
TEST_F(HouseholdImportTest, AnAccountMadeOnTheAccountPageTakesTheImport)
{
    const QString path =
        MakeFile(QStringLiteral("holiday.csv"), "03/02/2025,Train,-42.50\r\n03/03/2025,Hotel,-120.00\r\n");
    Start(kImportWizardKind);
    Run(ImportOf(path, 1));
    Run({Row(203), N(7), Row(kDateColumn), Row(kDescriptionColumn), Row(kAmountColumn),
         N(kImportActionsAccountPage)});
    ASSERT_FALSE(IdsOf(2).empty());
    EXPECT_EQ(IdsOf(2).back(), kNewAccountRowId);
    SaveWindowPicture(QStringLiteral("household_account_page_new_account.png"));
    // A name is asked first, and one the profile has is refused.
    Run({Account(kNewAccountRowId), N(24)});
    TypeText(QString());
    Next();
    EXPECT_EQ(Page(), 24);
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 785));
    const MessagePanelState& panel = MessagePanel();
    QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                      QPoint(panel.MsgButton1Left + 25, panel.MsgButtonTop + panel.MsgButtonHeight / 2));
    Settle();
    // Cash, and a currency other than the one the page offers first, so
    // that what is stored can only be the answers.
    constexpr quint8 kCashType = 3;
    Run({Type(QStringLiteral("Holiday fund")), N(25), Row(kCashType), N(26)});
    const qint32 offered = TransferAnswers().NewAccountCurrency;
    qint32 currency = 0;
    for (const qint32 row : IdsOf(0)) {
        if (row > 0 && row != offered) {
            currency = row;
            break;
        }
    }
    ASSERT_NE(currency, 0);
    Run({Row(currency), N(8)});
    const QStringList result = TransferAnswers().RunResultLines;
    EXPECT_EQ(result.value(2), TransferCountMessage(2, 83)) << result.join(u'\n').toStdString();

    qint32 id = 0;
    quint8 type = 0;
    quint8 keep = 0;
    ASSERT_TRUE(FindAccountByName(QStringLiteral("Holiday fund"), id, type, keep));
    EXPECT_TRUE(ListHasItemData(LS(2), id));
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<AccountRecord> made;
        for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
            if (a.AccountID == id) {
                made.push_back(a);
            }
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].Name, QStringLiteral("Holiday fund"));
        EXPECT_EQ(made[0].AccountTypeID, kCashType);
        EXPECT_EQ(made[0].CurrencyID, currency);
        EXPECT_EQ(made[0].AccountActivatedID, 1);
        EXPECT_EQ(made[0].BalanceDay, 1);
        // Both of its tables, as a new account of the Accounts screen has
        // them, the two actions in it and a payment of each.
        const db::Handle balances = OpenBalancesDatabase(id, OpenModeRead);
        EXPECT_NE(balances, 0);
        if (balances != 0) {
            db::CloseDatabase(balances);
        }
        double sum = 0;
        int count = 0;
        for (const ActionRecord& a : ActionsOf(id)) {
            sum += a.Amount;
            ++count;
            const std::vector<PaymentRecord> paid = PaymentsOfAction(id, a.ActionID);
            ASSERT_EQ(paid.size(), 1u);
            EXPECT_EQ(paid[0].OrigAmount, a.Amount);
        }
        EXPECT_EQ(count, 2);
        EXPECT_DOUBLE_EQ(sum, -162.50);
    };
    check("imported");
    Finish();

    const QString folder = DataStore().DataFolder;
    const auto tableBytes = [&] {
        QStringList bytes;
        for (const QString& table : {PaymentsTableFileName(id), BalancesTableFileName(id)}) {
            QFile file(folder + QLatin1Char('/') + table + QStringLiteral(".pdb"));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << table.toStdString();
            bytes << QString::fromLatin1(file.readAll().toHex());
        }
        return bytes;
    };
    messages_.Clear();
    Restart();
    const QStringList written = tableBytes();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Window().StartupStage, 11.0f);
    // The test's program folder has no pictures: each run reports the first
    // one missing, and nothing else is said.
    QStringList said = messages_.Texts();
    said.removeAll(PictureProblemText(QStringLiteral("StartPicture.png"), PictureProblem::Missing));
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_TRUE(MessagePanel().MessageText.isEmpty()) << MessagePanel().MessageText.toStdString();
    EXPECT_TRUE(NotedTableDamage().isEmpty());
    EXPECT_TRUE(MissingTablesInUse(folder).isEmpty()) << MissingTablesInUse(folder).join(u' ').toStdString();
    EXPECT_TRUE(AccountsWithUnusablePayments().isEmpty());
    EXPECT_EQ(tableBytes(), written);
    check("after a restart");
}

}  // namespace
