// A household brought in through the import wizard on the X server, each
// file into a fresh profile with presses and keys: another program's QIF
// (an account list, bank, cash and card sections, a paycheck split with a
// transfer, categories under parents, month-first dates with apostrophe
// years) and a bank's CSV statement (a title line, quoted amounts with
// thousands separators, separate Debit and Credit columns). Every page of
// the wizard reaches the window; then Actions, Payments and Balances are
// read off the server's picture, and each account's action count,
// payments and balance are checked against sums this file works out from
// the files themselves.
#include "list_screens.h"

#include "wizard_presses.h"
#include "csv_values.h"

#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "exchange/export_run.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "export/export_state.h"
#include "foundation/dates.h"
#include "lists/date_selection.h"
#include "lists/lists_state.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"
#include "lists/title_line.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

using namespace list_screens;

constexpr qint32 kCardType = 1;
constexpr qint32 kBankType = 2;
constexpr qint32 kCashType = 3;

// One movement of an account as the file states it.
struct Movement {
    QDate date;
    qint64 cents = 0;
};

// What a file holds, read here: per account its kind and its movements.
struct Household {
    std::map<QString, qint32> type;
    std::map<QString, std::vector<Movement>> movements;
};

qint64 CentsOf(QString text)
{
    text.remove(QLatin1Char(',')).remove(QLatin1Char('"'));
    return text.isEmpty() ? 0 : std::llround(text.toDouble() * 100);
}

// Another program's QIF as a person reads it: the account list's kinds,
// each "!Type:" section's records in the account its block names, a month-
// first date ("M/D'YY", blanks padding, the apostrophe for this century)
// and a "T" amount per record.
Household ReadQif(const QByteArray& bytes)
{
    static const std::map<QString, qint32> kinds{
        {QStringLiteral("Bank"), kBankType}, {QStringLiteral("Cash"), kCashType}, {QStringLiteral("CCard"), kCardType}};
    Household h;
    QString section;
    QString name;
    QString account;
    Movement m;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.startsWith(QLatin1Char('!'))) {
            section = line.startsWith(QLatin1String("!Type:")) ? line.mid(6) : line;
            account = name;
        } else if (section == QLatin1String("!Account") && line.startsWith(QLatin1Char('N'))) {
            name = line.mid(1);
        } else if (section == QLatin1String("!Account") && line.startsWith(QLatin1Char('T'))) {
            h.type[name] = kinds.at(line.mid(1));
        } else if (!kinds.count(section)) {
            continue;
        } else if (line.startsWith(QLatin1Char('D'))) {
            const QStringList parts = line.mid(1).remove(QLatin1Char(' ')).split(QRegularExpression(QStringLiteral("[/']")));
            m.date = QDate(2000 + parts[2].toInt(), parts[0].toInt(), parts[1].toInt());
        } else if (line.startsWith(QLatin1Char('T'))) {
            m.cents = CentsOf(line.mid(1));
        } else if (line == QLatin1String("^")) {
            h.movements[account].push_back(m);
            m = {};
        }
    }
    return h;
}

const QByteArray kQif = R"(!Option:AutoSwitch
!Account
NHarbor Checking
TBank
DEveryday account
^
NPocket Cash
TCash
^
NBlue Visa
TCCard
L3,000.00
^
!Clear:AutoSwitch
!Type:Cat
NWages
DPay from work
I
^
NTax
E
^
NTax:Federal
DIncome tax withheld
E
^
NHousing
E
^
NHousing:Rent
E
^
NHousing:Power
E
^
NDining
E
^
!Account
NHarbor Checking
TBank
^
!Type:Bank
D 9/ 1'26
T2,450.00
PNorthwind Ltd
MSeptember pay
SWages
$3,000.00
STax:Federal
$-350.00
EWithheld
S[Pocket Cash]
$-200.00
ECash for the month
^
D 9/ 3'26
N2001
T-1,200.00
PHarbor Estates
LHousing:Rent
^
D 9/17'26
T-86.40
PCity Power
LHousing:Power
^
D10/ 1'26
T2,650.00
PNorthwind Ltd
LWages
^
D10/ 3'26
N2002
T-1,200.00
PHarbor Estates
LHousing:Rent
^
D10/20'26
T-312.75
PBlue Visa Services
L[Blue Visa]
^
D11/ 2'26
T2,650.00
PNorthwind Ltd
LWages
^
D11/16'26
T-91.05
PCity Power
MOctober reading
LHousing:Power
^
!Account
NPocket Cash
TCash
^
!Type:Cash
D 9/ 1'26
T200.00
L[Harbor Checking]
^
D 9/13'26
T-18.25
PCorner Cafe
LDining
^
D10/25'26
T-42.00
PFarmers Market
LDining
^
!Account
NBlue Visa
TCCard
^
!Type:CCard
D 9/21'26
T-145.30
PHotel Lumen
MTwo nights
^
D 9/28'26
T-167.45
PBistro Nine
LDining
^
D10/20'26
T312.75
L[Harbor Checking]
^
D11/14'26
T-59.99
PBook Nook
MGift for Sam
^
)";

// A bank's statement of the account it was asked for: a title line, the
// description holding a comma, amounts quoted with thousands separators,
// money out under Debit and in under Credit, and the bank's own balance
// (passed over); month-first dates, days past 12.
const QByteArray kCsv = "Date,Description,Debit,Credit,Balance\r\n"
                        "09/02/2026,\"Grocery Store, Main St\",\"1,234.56\",,\"8,765.44\"\r\n"
                        "09/15/2026,Payroll Northwind,,\"2,500.00\",\"11,265.44\"\r\n"
                        "09/28/2026,Rent September,950.00,,\"10,315.44\"\r\n"
                        "10/05/2026,Refund Book Nook,,12.34,\"10,327.78\"\r\n"
                        "10/31/2026,Coffee Corner,3.50,,\"10,324.28\"\r\n"
                        "11/13/2026,ATM Withdrawal,\"1,000.00\",,\"9,324.28\"\r\n";

// The statement as a person reads it: each line Credit less Debit on its
// month-first day.
std::vector<Movement> ReadStatement(const QByteArray& csv)
{
    std::vector<Movement> out;
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1)) {
        const QStringList values = CsvValues(line);
        const QStringList mdy = values[0].split(u'/');
        out.push_back({QDate(mdy[2].toInt(), mdy[0].toInt(), mdy[1].toInt()), CentsOf(values[3]) - CentsOf(values[2])});
    }
    return out;
}

// The day a movement is paid: a card's charges on the first of the next
// month (the file names no billing day, so the card is billed on the 1st),
// anything else on its own day.
QDate PaidOn(const Movement& m, qint32 type)
{
    return type == kCardType ? QDate(m.date.year(), m.date.month(), 1).addMonths(1) : m.date;
}

QString ListDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yy"));
}

// What a page says: its texts as one run of words, however they wrapped.
QString Said(const QStringList& texts)
{
    return texts.join(u' ').simplified();
}

class ImportWizardWindowTest : public ListScreensTest {
protected:
    // Pictures named after the test.
    ImportWizardWindowTest()
        : ListScreensTest(QStringLiteral("import_") +
                          QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(12))
    {
    }

    void SetUp() override
    {
        ListScreensTest::SetUp();
        wizardReader_ = std::make_unique<ScreenReader>(*Window().DetailedCanvas);
    }

    void TearDown() override
    {
        wizardReader_.reset();
        ListScreensTest::TearDown();
    }

    static int Page() { return WizardState().Page; }

    // The wizard's page shown on the server, kept as a picture; the texts
    // its canvas shows, read off the server's picture.
    QStringList ShowsPage(const QString& name)
    {
        const ::testing::AssertionResult shown = Shows(name);
        if (!shown) {
            ADD_FAILURE() << shown.message();
            return {};
        }
        KeepPicture(LastShown(), QStringLiteral("%1_page_%2_%3").arg(PictureStem()).arg(Page(), 2, 10, QLatin1Char('0')).arg(name));
        QWidget& canvas = *Window().DetailedCanvas;
        const QPoint origin = canvas.mapTo(&Window(), static_cast<QFrame&>(canvas).contentsRect().topLeft());
        QStringList lines;
        for (const ShownText& t : wizardReader_->Read(LastShown(), origin)) {
            lines << t.text;
        }
        return lines;
    }

    // A press on the row of LS(n) that carries the item data.
    void PressRow(int n, qint32 id)
    {
        QListWidget& list = *Window().LS[std::size_t(n)];
        for (int row = 0; row < list.count(); ++row) {
            if (list.item(row)->data(Qt::UserRole).toInt() == id) {
                PressWizardListRow(Window(), n, row);
                Settle();
                return;
            }
        }
        FAIL() << "LS(" << n << ") has no row " << id;
    }

    // Next pressed: the page expected comes, no message over it; the texts
    // it shows.
    QStringList NextTo(int page, const QString& name)
    {
        Click(Window().DetailedCanvas, WizardNextPoint());
        Settle();
        EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
        EXPECT_EQ(Page(), page) << name.toStdString();
        return ShowsPage(name);
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = TempPath() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The import wizard from the Tools menu, the file's name typed into
    // its box, the type page reached.
    void ReachTypePage(const QString& path)
    {
        // Started from Actions, as a new user is on it: the wizard's end
        // shows what the import did to it.
        ChooseMenuItem(QStringLiteral("Actions"));
        ChooseMenuItem(QStringLiteral("Import"));
        ASSERT_EQ(WizardState().Kind, kImportWizardKind);
        ShowsPage(QStringLiteral("start"));
        PressRow(0, 2);
        NextTo(1, QStringLiteral("file"));
        Window().AFTextboxDetailed->selectAll();
        TypeIntoWizardTextBox(Window(), path);
        Settle();
        ShowsPage(QStringLiteral("file_typed"));
        NextTo(3, QStringLiteral("type"));
    }

    // Then the file's type chosen and the table page reached.
    void StartImportOf(const QString& path, qint32 fileType)
    {
        ReachTypePage(path);
        PressRow(0, fileType);
        NextTo(4, QStringLiteral("table"));
    }

    // Not kept as a template: the wizard closes, and the screen behind it
    // shows the import without another press.
    void FinishWizard()
    {
        NextTo(9, QStringLiteral("keep"));
        PressRow(0, 2);
        Click(Window().DetailedCanvas, WizardNextPoint());
        Settle();
        ASSERT_FALSE(Window().DetailedCanvas->isVisible());
        ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
        // The accounts the import gave a new profile end its hint to make
        // one first; the actions it brought stand in its place.
        const auto squeezed = [](QString t) { return t.remove(u' '); };
        QString shown;
        for (const ShownText& t : Step(QStringLiteral("wizard_closed"))) {
            shown += t.text;
        }
        EXPECT_FALSE(squeezed(shown).contains(squeezed(GetResourceText(60, 0)).left(24))) << shown.toStdString();
        EXPECT_GT(ListPage().RowsPainted, 0) << shown.toStdString();
    }

    // Every line the Actions list shows: the day and the amount in whole
    // units of each movement of the file.
    void CheckActions(const Household& file)
    {
        ChooseMenuItem(QStringLiteral("Actions"));
        const Rows rows = ListRows(QStringLiteral("actions"));
        const auto& x = ListDrawing().ColumnX;
        std::multiset<std::pair<QString, QString>> read;
        for (const auto& line : rows) {
            // The date's cell reaches 3 pixels past its column, a blank
            // column apart from the repeat mark.
            const std::vector<QString> day = InColumn(line, 0, x[1] + 3);
            const std::vector<QString> amount = InColumn(line, x[1], x[2]);
            ASSERT_EQ(day.size(), 1u) << Describe(rows).toStdString();
            ASSERT_EQ(amount.size(), 1u) << Describe(rows).toStdString();
            read.insert({day[0], amount[0]});
        }
        std::multiset<std::pair<QString, QString>> expected;
        for (const auto& [account, movements] : file.movements) {
            for (const Movement& m : movements) {
                expected.insert({ListDate(m.date), QString::number(std::llround(double(m.cents) / 100))});
            }
        }
        EXPECT_EQ(read, expected) << Describe(rows).toStdString();
    }

    // The month's page of the account's Payments chosen from the title
    // line's month list.
    void ShowPaymentsMonth(const QDate& month)
    {
        const int offset = (month.year() * 12 + month.month()) - (ListPage().PaymentsYear * 12 + ListPage().PaymentsMonth);
        if (offset == 0) {
            return;
        }
        ASSERT_LE(std::abs(offset), 6) << "a month past the month list";
        const auto& b = TitleLine().TitleItemBounds;
        ClickMainCanvas(QPoint((b[5] + b[6]) / 2, 5));
        Settle();
        ASSERT_GE(OpenPopup(), 0) << "no month list";
        Choose(offset);
        ASSERT_EQ(ListPage().PaymentsMonth, month.month());
        ASSERT_EQ(ListPage().PaymentsYear, month.year());
    }

    // The account's Payments, month by month: each movement of the file as
    // one payment line on the day it is paid, and each balance line the
    // file's movements up to it. The payment lines read, counted.
    int CheckPayments(const QString& account, qint32 type, const std::vector<Movement>& movements)
    {
        SCOPED_TRACE(account.toStdString());
        std::map<QDate, std::multiset<std::pair<QString, qint64>>> byMonth;
        for (const Movement& m : movements) {
            const QDate paid = PaidOn(m, type);
            byMonth[QDate(paid.year(), paid.month(), 1)].insert({ListDate(paid), m.cents});
        }
        ShowPayments(account);
        const auto& x = ListDrawing().ColumnX;
        qint64 running = 0;
        int lines = 0;
        for (const auto& [month, expected] : byMonth) {
            ShowPaymentsMonth(month);
            if (HasFatalFailure()) {
                return lines;
            }
            const Rows rows = ListRows(QStringLiteral("payments_%1_%2").arg(account, month.toString(QStringLiteral("yyyy_MM"))));
            std::multiset<std::pair<QString, qint64>> read;
            int balanceLines = 0;
            // A day is written on its first payment line only.
            QString day;
            for (const auto& line : rows) {
                const std::vector<QString> dayShown = InColumn(line, 0, x[1]);
                day = dayShown.size() == 1 ? dayShown[0] : day;
                for (const QString& amount : InColumn(line, x[1], x[2])) {
                    const std::optional<qint64> cents = Cents(amount);
                    if (!cents || !IsWholeAmount(amount) || day.isEmpty()) {
                        ADD_FAILURE() << "not a payment line: " << Describe({line}).toStdString();
                        continue;
                    }
                    read.insert({day, *cents});
                    running += *cents;
                    ++lines;
                }
                for (const QString& balance : InColumn(line, x[5], x[6])) {
                    ++balanceLines;
                    EXPECT_TRUE(IsWholeAmount(balance)) << balance.toStdString();
                    EXPECT_EQ(Cents(balance), std::optional<qint64>(running))
                        << "the balance " << balance.toStdString() << " after the lines above it\n"
                        << Describe(rows).toStdString();
                }
            }
            EXPECT_EQ(read, expected) << month.toString().toStdString() << "\n" << Describe(rows).toStdString();
            EXPECT_GE(balanceLines, 1) << "no balance line in " << month.toString().toStdString();
        }
        return lines;
    }

    // Every account of the file on Payments (each of its actions one
    // payment) and on Balances, in the order of their kinds and names,
    // each at the sum of its movements, and their total.
    void CheckAccounts(const Household& file)
    {
        for (const auto& [account, movements] : file.movements) {
            EXPECT_EQ(CheckPayments(account, file.type.at(account), movements), int(movements.size()))
                << account.toStdString() << ": one payment line per action";
        }
        ChooseMenuItem(QStringLiteral("Balances"));
        const Rows rows = ListRows(QStringLiteral("balances"));
        std::vector<std::tuple<qint32, QString, qint64>> expected;
        qint64 total = 0;
        for (const auto& [account, movements] : file.movements) {
            qint64 sum = 0;
            for (const Movement& m : movements) {
                sum += m.cents;
            }
            total += sum;
            expected.emplace_back(file.type.at(account), account, sum);
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(rows.size(), expected.size()) << Describe(rows).toStdString();
        const auto& x = ListDrawing().ColumnX;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& [type, account, sum] = expected[i];
            // The name as far as its column shows it.
            const std::vector<QString> name = InColumn(rows[i], 0, x[1]);
            ASSERT_EQ(name.size(), 1u) << Describe(rows).toStdString();
            EXPECT_TRUE(name[0].size() >= 8 && account.startsWith(name[0]))
                << name[0].toStdString() << " where " << account.toStdString() << " belongs";
            const std::vector<QString> shown = InColumn(rows[i], x[1], Shell().ListWidth + 1);
            ASSERT_EQ(shown.size(), 1u) << Describe(rows).toStdString();
            EXPECT_TRUE(IsWholeAmount(shown[0])) << shown[0].toStdString();
            EXPECT_EQ(Cents(shown[0]), std::optional<qint64>(sum)) << account.toStdString();
        }
        const LayoutMetricsState& m = LayoutMetrics();
        const QStringList last = TextsWithin(Step(QStringLiteral("balances_total")), m.ListBottom - m.RowMetrics[0], m.ListBottom);
        ASSERT_FALSE(last.isEmpty()) << "no total on Balances";
        EXPECT_EQ(Cents(last.back()), std::optional<qint64>(total)) << last.join(u'|').toStdString();
    }

    std::unique_ptr<ScreenReader> wizardReader_;
};

TEST_F(ImportWizardWindowTest, AnotherProgramsQifArrivesInItsAccountsOnEveryScreen)
{
    const Household file = ReadQif(kQif);
    ASSERT_EQ(file.movements.size(), 3u);
    int count = 0;
    for (const auto& [account, movements] : file.movements) {
        count += int(movements.size());
    }
    StartImportOf(WriteFile(QStringLiteral("household.qif"), kQif), 3);
    // Everything the file holds: its accounts, categories and actions.
    PressRow(0, 200);
    // The page says what was stored and how the dates were read.
    const QString run = Said(NextTo(8, QStringLiteral("run")));
    // Each table's new records: the file's accounts and its transactions.
    const QString blank = QStringLiteral(" ");
    EXPECT_TRUE(run.contains(GetResourceText(100, qint32(ImportExportTableCode::Accounts)) + blank +
                             QString::number(file.movements.size()) + QLatin1Char(',')))
        << run.toStdString();
    EXPECT_TRUE(run.contains(GetResourceText(100, qint32(ImportExportTableCode::Actions)) + blank +
                             QString::number(count) + QLatin1Char('.')))
        << run.toStdString();
    EXPECT_TRUE(run.contains(GetResourceText(61, 701).simplified())) << run.toStdString();
    FinishWizard();

    CheckActions(file);
    CheckAccounts(file);
}

TEST_F(ImportWizardWindowTest, ABanksStatementWithDebitAndCreditColumnsArrivesInTheAccountAsked)
{
    constexpr qint32 kDateColumn = 11;
    constexpr qint32 kDescriptionColumn = 10;
    constexpr qint32 kDebitColumn = 70;
    constexpr qint32 kCreditColumn = 71;
    constexpr qint32 kSkipColumn = 255;
    const QString account = QStringLiteral("Harbor Checking");
    Household file;
    file.type[account] = kBankType;
    file.movements[account] = ReadStatement(kCsv);

    ChooseMenuItem(QStringLiteral("Accounts"));
    const qint32 bank = MakeAccount(kBankType, account);
    ASSERT_GT(bank, 0);
    Step(QStringLiteral("account_made"));

    StartImportOf(WriteFile(QStringLiteral("statement.csv"), kCsv), 1);
    PressRow(0, 203);
    NextTo(7, QStringLiteral("fields"));
    for (const qint32 column : {kDateColumn, kDescriptionColumn, kDebitColumn, kCreditColumn, kSkipColumn}) {
        PressRow(0, column);
    }
    ShowsPage(QStringLiteral("fields_chosen"));
    // The file names no account: asked once.
    NextTo(kImportActionsAccountPage, QStringLiteral("account"));
    PressRow(2, bank);
    ShowsPage(QStringLiteral("account_chosen"));
    // The title line is passed over and said so, every other line stored;
    // the separator was taken from the title line, the dates read
    // month-first, and no date said to be left empty.
    const QString run = Said(NextTo(8, QStringLiteral("run")));
    EXPECT_TRUE(run.contains(TransferCountMessage(qint32(file.movements[account].size()), 83))) << run.toStdString();
    EXPECT_TRUE(run.contains(GetResourceText(61, 772).arg(1))) << run.toStdString();
    EXPECT_FALSE(run.contains(GetResourceText(61, 580))) << run.toStdString();
    EXPECT_TRUE(run.contains(GetResourceText(61, 726).arg(QStringLiteral("\",\""), QStringLiteral("\"|\"")).simplified()))
        << run.toStdString();
    EXPECT_TRUE(run.contains(GetResourceText(61, 701).simplified())) << run.toStdString();
    EXPECT_FALSE(run.contains(GetResourceText(61, 260).left(20))) << run.toStdString();
    FinishWizard();

    CheckActions(file);
    CheckAccounts(file);
}

// A new profile has no account, and the bank's file names none: the
// account page makes one. Made up to its currency page and cancelled, it
// leaves no account; made again, with a Back on its pages, it is stored
// with the import and holds the file's lines. A second statement then goes
// into it from the account page's list.
TEST_F(ImportWizardWindowTest, AnAccountMadeOnTheAccountPageTakesABanksFileIntoANewProfile)
{
    constexpr qint32 kDateColumn = 11;
    constexpr qint32 kDescriptionColumn = 10;
    constexpr qint32 kAmountColumn = 0;
    const QString account = QStringLiteral("US Checking");
    const QByteArray september = "Date,Description,Amount\r\n"
                                 "09/02/2026,Paycheck,2500.00\r\n"
                                 "09/05/2026,Rent,-950.00\r\n"
                                 "09/21/2026,Grocer,-61.25\r\n";
    const QByteArray october = "Date,Description,Amount\r\n"
                               "10/02/2026,Paycheck,2500.00\r\n"
                               "10/05/2026,Rent,-950.00\r\n";
    const auto movementsOf = [](const QByteArray& csv) {
        std::vector<Movement> out;
        for (const QString& line : QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1)) {
            const QStringList values = CsvValues(line);
            const QStringList mdy = values[0].split(u'/');
            out.push_back({QDate(mdy[2].toInt(), mdy[0].toInt(), mdy[1].toInt()), CentsOf(values[2])});
        }
        return out;
    };
    const auto toAccountPage = [&](const QString& path) {
        StartImportOf(path, 1);
        PressRow(0, 203);
        NextTo(7, QStringLiteral("fields"));
        for (const qint32 column : {kDateColumn, kDescriptionColumn, kAmountColumn}) {
            PressRow(0, column);
        }
        return NextTo(kImportActionsAccountPage, QStringLiteral("account"));
    };
    const auto accountMade = [&] {
        qint32 id = 0;
        quint8 type = 0;
        quint8 keep = 0;
        return FindAccountByName(account, id, type, keep) ? id : 0;
    };
    const QString first = WriteFile(QStringLiteral("september.csv"), september);

    // Made up to the currency page, then the close box: nothing stays.
    toAccountPage(first);
    ASSERT_EQ(Window().LS[2]->count(), 1) << "a new profile has no account, only the row that makes one";
    PressRow(2, kNewAccountRowId);
    NextTo(24, QStringLiteral("new_name"));
    TypeIntoWizardTextBox(Window(), account);
    Settle();
    NextTo(25, QStringLiteral("new_type"));
    NextTo(26, QStringLiteral("new_currency"));
    Click(Window().DetailedCanvas, WizardCloseBoxPoint(Window()));
    Settle();
    ASSERT_FALSE(Window().DetailedCanvas->isVisible());
    QString behind;
    for (const ShownText& t : Step(QStringLiteral("cancelled"))) {
        behind += t.text;
    }
    EXPECT_EQ(accountMade(), 0);
    // Still no account: Actions still asks for one first.
    EXPECT_TRUE(behind.remove(u' ').contains(GetResourceText(60, 0).remove(u' ').left(24))) << behind.toStdString();

    // Again, with a Back from the type page to the name.
    toAccountPage(first);
    PressRow(2, kNewAccountRowId);
    NextTo(24, QStringLiteral("new_name_again"));
    TypeIntoWizardTextBox(Window(), account);
    Settle();
    NextTo(25, QStringLiteral("new_type_again"));
    Click(Window().DetailedCanvas, WizardBackPoint());
    Settle();
    ASSERT_EQ(Page(), 24);
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), account);
    ShowsPage(QStringLiteral("new_name_back"));
    NextTo(25, QStringLiteral("new_type_on"));
    NextTo(26, QStringLiteral("new_currency_on"));
    const QString run = Said(NextTo(8, QStringLiteral("run")));
    EXPECT_TRUE(run.contains(TransferCountMessage(3, 83))) << run.toStdString();
    EXPECT_TRUE(run.contains(GetResourceText(61, 772).arg(1))) << run.toStdString();
    const qint32 id = accountMade();
    ASSERT_GT(id, 0);
    // Back shows the account made, chosen; the close box ends the wizard.
    Click(Window().DetailedCanvas, WizardBackPoint());
    Settle();
    ASSERT_EQ(Page(), kImportActionsAccountPage);
    ShowsPage(QStringLiteral("account_made"));
    const QList<QListWidgetItem*> chosen = Window().LS[2]->selectedItems();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0]->text().trimmed(), account);
    Click(Window().DetailedCanvas, WizardCloseBoxPoint(Window()));
    Settle();
    ASSERT_FALSE(Window().DetailedCanvas->isVisible());

    // A second statement from the list.
    toAccountPage(WriteFile(QStringLiteral("october.csv"), october));
    PressRow(2, id);
    const QString second = Said(NextTo(8, QStringLiteral("second_run")));
    EXPECT_TRUE(second.contains(TransferCountMessage(2, 83))) << second.toStdString();
    // Its last line reached with Ctrl+End; Next then goes on.
    const int top = WizardState().PageTextTop;
    QTest::keyClick(Window().DetailedCanvas, Qt::Key_End, Qt::ControlModifier);
    Settle();
    ShowsPage(QStringLiteral("second_run_end"));
    EXPECT_LT(WizardState().PageTextTop, top) << "the result fits the page: Ctrl+End had nothing to show";
    FinishWizard();
    EXPECT_EQ(accountMade(), id);

    Household file;
    file.type[account] = kBankType;
    file.movements[account] = movementsOf(september);
    for (const Movement& m : movementsOf(october)) {
        file.movements[account].push_back(m);
    }
    CheckActions(file);
    CheckAccounts(file);
}

// A picture given a QIF name: chosen as a QIF or any other text type, the
// wizard says the file is no text file before it reads a line of it.
TEST_F(ImportWizardWindowTest, AFileThatIsNoTextIsRefusedAsAQifOrTextFileOnTheTypePage)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 200));
    const QString path = TempPath() + QStringLiteral("/statement.qif");
    ASSERT_TRUE(picture.save(path, "PNG"));
    ReachTypePage(path);
    for (const qint32 type : {3, 1}) {
        SCOPED_TRACE(type);
        PressRow(0, type);
        Click(Window().DetailedCanvas, WizardNextPoint());
        Settle();
        ASSERT_TRUE(IsAboutCanvasVisible()) << "page " << Page() << " came with no word";
        EXPECT_EQ(Page(), 3);
        ASSERT_TRUE(Shows(QStringLiteral("not text %1").arg(type)));
        KeepPicture(LastShown(), QStringLiteral("import_not_text_%1").arg(type));
        const QString said = MessagePanel().MessageText;
        EXPECT_TRUE(said.contains(QStringLiteral("statement.qif"))) << said.toStdString();
        EXPECT_TRUE(said.contains(GetResourceText(160, type))) << said.toStdString();
        Click(Window().AboutCanvas, QPoint(MessagePanel().MsgButton1Left + 25, MessagePanel().MsgButtonTop + 4));
        ASSERT_FALSE(IsAboutCanvasVisible());
    }
}

}  // namespace
