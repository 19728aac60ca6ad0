// The program's own exports read back: a small household's Accounts and
// Actions tables exported as delimited text, XML, a workbook and a SQLite
// database, the household's tables then emptied as in a fresh profile, and
// the files imported again: the same accounts, actions, amounts, dates,
// categories and balances, every action in its account with its payments.
#include "round_trip_support.h"

#include "../export/office_tools.h"

#include "exchange/export_run.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "money/account_tables.h"

#include <QFile>

#include <initializer_list>
#include <map>
#include <set>
#include <tuple>

namespace {

using namespace exchange_test;

// An action as the household's screens show it: account name, day,
// description, amount, its category lines' names and amounts.
using ActionView = std::tuple<QString, double, QString, qint64, QString>;

// What the household holds, by account name: its kind, currency, actions
// and the sum of its payments (its balance).
struct Household {
    std::map<QString, std::pair<qint32, qint32>> accounts;
    std::multiset<ActionView> actions;
    std::map<QString, qint64> balances;
    int unplaced = 0;
};

qint64 Cents(double amount)
{
    return qint64(std::llround(amount * 100));
}

Household Read()
{
    Household h;
    std::map<qint32, QString> names;
    for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
        names[a.AccountID] = a.Name;
        h.accounts[a.Name] = {a.AccountTypeID, a.CurrencyID};
    }
    std::map<qint32, QString> lines;
    for (const ActionCategoryRecord& c : RecordsOf<ActionCategoryRecord>(TableNumber::ActionCategories)) {
        lines[c.ActionID] += FindCategoryName(c.CategoryID) + QLatin1Char('=') + QString::number(Cents(c.Amount)) + u';';
    }
    for (const ActionRecord& a : RecordsOf<ActionRecord>(TableNumber::Actions)) {
        if (a.AccountID <= 0) {
            ++h.unplaced;
            continue;
        }
        h.actions.insert({names[a.AccountID], a.ActionTime, a.Description, Cents(a.Amount), lines[a.ActionID]});
    }
    for (const auto& [id, name] : names) {
        qint64 sum = 0;
        const db::Handle p = OpenPaymentsDatabase(id, OpenModeRead);
        for (bool on = p != 0 && db::MoveFirst(p); on; on = db::MoveNext(p)) {
            PaymentRecord r;
            if (ReadRecordInto(p, r) && !IsRecordMarkedDeleted(p) && r.ActionID != 0) {
                sum += Cents(r.OrigAmount);
            }
        }
        if (p != 0) {
            db::CloseDatabase(p);
        }
        h.balances[name] = sum;
    }
    return h;
}

class RoundTripTest : public RoundTripFixture {
protected:
    // A bank and a cash account's year: pay, rent, shopping with a comma in
    // its text, each with its category line.
    void MakeHousehold()
    {
        qint32 pay = 0;
        qint32 home = 0;
        ASSERT_TRUE(FindCategoryID(BuiltInCategoryName(0), pay, false));
        ASSERT_TRUE(FindCategoryID(BuiltInCategoryName(1), home, false));
        struct Entry {
            qint32 account;
            double day;
            double amount;
            const char* text;
            qint32 category;
        };
        const Entry entries[] = {
            {kBank, D(2025, 1, 25), 2500.00, "Salary", pay},       {kBank, D(2025, 2, 1), -950.00, "Rent", home},
            {kBank, D(2025, 2, 25), 2500.00, "Salary", pay},       {kCash, D(2025, 2, 14), -23.45, "Flowers, market", home},
            {kCash, D(2025, 3, 3), -4.10, "Coffee", home},         {kBank, D(2025, 3, 31), 12.34, "Interest", pay},
        };
        for (const Entry& e : entries) {
            const ActionRecord a = Store(Single(e.account, e.day, e.amount, QString::fromLatin1(e.text)));
            ActionCategoryRecord line;
            line.ActionID = a.ActionID;
            line.Order = 1;
            line.CategoryID = e.category;
            line.Amount = e.amount;
            line.Quantity = 1;
            AddRecord(TableNumber::ActionCategories, line);
        }
    }

    struct FormatCase {
        T type;
        const char* extension;
    };
    void ReadsBackTheSameHousehold(std::initializer_list<FormatCase> formats);
};

void RoundTripTest::ReadsBackTheSameHousehold(std::initializer_list<FormatCase> formats)
{
    MakeHousehold();
    const Household before = Read();
    ASSERT_EQ(before.actions.size(), 6u);
    const std::vector<qint32> accountColumns{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<qint32> actionColumns{11, 10, 0, 3, 1};
    for (const FormatCase& c : formats) {
        SCOPED_TRACE(c.extension);
        const QString accounts = QStringLiteral("accounts.") + QLatin1String(c.extension);
        const QString actions = QStringLiteral("actions.") + QLatin1String(c.extension);
        QFile::remove(Target(accounts));
        QFile::remove(Target(actions));
        const QStringList exportedAccounts = Transfer(false, c.type, Code::Accounts, accountColumns, accounts);
        const QStringList exportedActions = Transfer(false, c.type, Code::Actions, actionColumns, actions);
        ASSERT_TRUE(QFile::exists(Target(accounts))) << exportedAccounts.join(u'\n').toStdString();
        ASSERT_TRUE(QFile::exists(Target(actions))) << exportedActions.join(u'\n').toStdString();

        EmptyHousehold();
        ASSERT_TRUE(Read().actions.empty());
        const QStringList importedAccounts = Transfer(true, c.type, Code::Accounts, accountColumns, accounts);
        FillAccountsList(LS(2));
        const QStringList importedActions = Transfer(true, c.type, Code::Actions, actionColumns, actions);

        const Household after = Read();
        EXPECT_EQ(after.unplaced, 0);
        EXPECT_EQ(after.accounts, before.accounts) << importedAccounts.join(u'\n').toStdString();
        EXPECT_EQ(after.actions, before.actions) << importedActions.join(u'\n').toStdString();
        EXPECT_EQ(after.balances, before.balances);
    }
}

TEST_F(RoundTripTest, TextAndXmlReadBackTheSameHousehold)
{
    ReadsBackTheSameHousehold({{T::DelimitedText, "txt"}, {T::Xml, "xml"}});
}

TEST_F(RoundTripTest, OfficeFormatsReadBackTheSameHousehold)
{
    ReadsBackTheSameHousehold({{T::Spreadsheet, "xlsx"}, {T::DesktopDatabase, "sqlite"}});
}

// A split purchase exported as text, XML, a workbook or a database wrote
// its categories' names alone ("Groceries,Household goods"), which name no
// category: the import stored the action with no line at all. Its lines now
// go with their amounts and come back whole; an action of one line keeps the
// plain name.
TEST_F(RoundTripTest, ASplitPurchaseReadsBackWithItsLines)
{
    MakeHousehold();
    qint32 food = 0;
    qint32 home = 0;
    ASSERT_TRUE(FindCategoryID(BuiltInCategoryName(2), food, false));
    ASSERT_TRUE(FindCategoryID(BuiltInCategoryName(3), home, false));
    const ActionRecord split = Store(Single(kBank, D(2025, 4, 2), -42.50, QStringLiteral("Market and shop")));
    for (const auto& [order, category, amount] : {std::tuple{1, food, -30.0}, std::tuple{2, home, -12.5}}) {
        ActionCategoryRecord line;
        line.ActionID = split.ActionID;
        line.Order = qint16(order);
        line.CategoryID = category;
        line.Amount = amount;
        line.Quantity = 1;
        AddRecord(TableNumber::ActionCategories, line);
    }
    const Household before = Read();
    const std::vector<qint32> accountColumns{0, 1, 6};
    const std::vector<qint32> actionColumns{11, 10, 0, 3, 1};
    for (const auto& [type, extension] : {std::pair{T::DelimitedText, "txt"}, std::pair{T::Xml, "xml"},
                                          std::pair{T::Spreadsheet, "xlsx"}, std::pair{T::DesktopDatabase, "sqlite"}}) {
        SCOPED_TRACE(extension);
        const QString accounts = QStringLiteral("split-accounts.") + QLatin1String(extension);
        const QString actions = QStringLiteral("split-actions.") + QLatin1String(extension);
        QFile::remove(Target(accounts));
        QFile::remove(Target(actions));
        Transfer(false, type, Code::Accounts, accountColumns, accounts);
        Transfer(false, type, Code::Actions, actionColumns, actions);
        if (type == T::DelimitedText) {
            QFile file(Target(actions));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // Each line's category (its parent first) and amount; one line
            // is the name alone.
            EXPECT_TRUE(text.contains(FindCategoryName(food) + QStringLiteral("=-30;"))) << text.toStdString();
            EXPECT_TRUE(text.contains(FindCategoryName(home) + QStringLiteral("=-12.5\n"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(",Rent,-950,")) && text.count(u'=') == 2) << text.toStdString();
        }
        EmptyHousehold();
        Transfer(true, type, Code::Accounts, accountColumns, accounts);
        FillAccountsList(LS(2));
        const QStringList imported = Transfer(true, type, Code::Actions, actionColumns, actions);
        EXPECT_EQ(Read().actions, before.actions) << imported.join(u'\n').toStdString();
    }
}

// A card listed before the bank account that pays it was imported paid off
// from no account (the bank was not there yet), so its charges never
// reached the bank. The card is given its paying account at the end of the
// pass, and a named paying account turns the payoff on.
TEST_F(RoundTripTest, ACardListedBeforeItsPayingBankIsPaidOffFromIt)
{
    // The account kinds as the type column names them.
    const QString cardType = GetResourceText(204, 1);
    const QString bankType = GetResourceText(204, 2);
    MakeFile(QStringLiteral("cards.txt"),
             (QStringLiteral("Family card,%1,Family bank\nFamily bank,%2,\nStore card,%1,Family bank\n")
                  .arg(cardType, bankType))
                 .toUtf8());
    EmptyHousehold();
    const QStringList imported = Transfer(true, T::DelimitedText, Code::Accounts, {0, 1, 4}, QStringLiteral("cards.txt"));
    std::map<QString, AccountRecord> byName;
    for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
        byName[a.Name] = a;
    }
    ASSERT_EQ(byName.size(), 3u) << imported.join(u'\n').toStdString();
    const qint32 bank = byName[QStringLiteral("Family bank")].AccountID;
    ASSERT_NE(bank, 0);
    for (const char* card : {"Family card", "Store card"}) {
        SCOPED_TRACE(card);
        const AccountRecord& a = byName[QString::fromLatin1(card)];
        EXPECT_EQ(a.AccountTypeID, 1);
        EXPECT_EQ(a.CreditCardBalanceAccountID, bank);
        EXPECT_EQ(a.Payoff, 1);
    }
    EXPECT_EQ(byName[QStringLiteral("Family bank")].Payoff, 0);
}

// A card's "valid until" was written in the system's short date form whatever
// the export's date form, so a file whose other dates follow that form
// could not be read in one date order and nothing of it was stored.
TEST_F(RoundTripTest, ACardsValidUntilFollowsTheExportsDateForm)
{
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::Accounts, h, OpenModeReadWrite));
    ASSERT_TRUE(db::FindFirst(h, 0, kCard));
    db::EditRecord(h);
    db::SetField(h, 6, D(2027, 3, 1));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    Settings().ExportDatePattern = QStringLiteral("yyyy-mm-dd");
    Settings().ImportDatePattern = QStringLiteral("yyyy-mm-dd");
    const Household before = Read();
    const std::vector<qint32> columns{0, 1, 5, 6};
    Transfer(false, T::DelimitedText, Code::Accounts, columns, QStringLiteral("valid.txt"));
    QFile file(Target(QStringLiteral("valid.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(",2027-3-1,")) << text.toStdString();

    EmptyHousehold();
    const QStringList imported = Transfer(true, T::DelimitedText, Code::Accounts, columns, QStringLiteral("valid.txt"));
    EXPECT_EQ(Read().accounts, before.accounts) << imported.join(u'\n').toStdString();
    for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
        EXPECT_EQ(a.ValidUntil, a.AccountTypeID == 1 ? D(2027, 3, 1) : 0) << a.Name.toStdString();
    }
}

// The program's own export written with a title row read back: the row of
// titles became an account called "Name" beside the real ones. In every
// form that writes titles it is passed over and named on the run page.
TEST_F(RoundTripTest, TheTitleRowOfTheOwnExportIsPassedOverInEveryTitledForm)
{
    MakeHousehold();
    const Household before = Read();
    ASSERT_EQ(before.accounts.size(), 3u);
    Settings().ExportWithTitles = 1;
    const std::vector<qint32> columns{0, 1, 6};
    const FormatCase cases[] = {{T::DelimitedText, "txt"}, {T::FixedWidthText, "fix"}, {T::Spreadsheet, "xlsx"}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString file = QStringLiteral("titled.") + QLatin1String(c.extension);
        QFile::remove(Target(file));
        ExportState().FixedWidthColumns = QStringLiteral("20,20,20");
        Transfer(false, c.type, Code::Accounts, columns, file);
        EmptyHousehold();
        ExportState().FixedWidthColumns = QStringLiteral("20,20,20");
        const QStringList result = Transfer(true, c.type, Code::Accounts, columns, file);
        const std::string shown = result.join(u'\n').toStdString();
        EXPECT_EQ(Read().accounts, before.accounts) << shown;
        EXPECT_EQ(result.value(1), GetResourceText(61, 88) + QStringLiteral(" 3 ") + GetResourceText(61, 84) +
                                       QLatin1Char('.'))
            << shown;
        EXPECT_EQ(result.value(2), TransferCountMessage(3, 83)) << shown;
        EXPECT_TRUE(result.contains(GetResourceText(61, 772).arg(1))) << shown;
    }
}

// An account's "valid until" never set (0) was written as a date cell and a
// date field of 1899, which the import refuses: every account row was lost.
// Unset, the cell is left empty and the field NULL, and an empty date field
// reads as no date without the notice of a misread one.
TEST_F(RoundTripTest, AnUnsetDateLeavesItsCellEmptyAndReadsBackAsNoDate)
{
    MakeHousehold();
    const Household before = Read();
    ASSERT_EQ(before.accounts.size(), 3u);
    for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
        ASSERT_EQ(a.ValidUntil, 0) << a.Name.toStdString();
    }
    // Name, type, valid until, currency; no title row, whose text is no date.
    Settings().ExportWithTitles = 0;
    const std::vector<qint32> columns{0, 1, 5, 6};
    const QString python = QStringLiteral(
        "import sys,zipfile,xml.etree.ElementTree as E\n"
        "z=zipfile.ZipFile(sys.argv[1]);n='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "print(sum(1 for c in E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(n+'c') "
        "if c.get('r')[0]=='C'))\n");
    struct Case {
        T type;
        const char* file;
        QStringList tool;  // counts the date values written
    };
    const Case cases[] = {
        {T::Spreadsheet, "unset.xlsx", {QStringLiteral("python3"), QStringLiteral("-c"), python}},
        {T::DesktopDatabase, "unset.sqlite",
         {QStringLiteral("sqlite3"), QStringLiteral("-batch"), QString(),
          QStringLiteral("SELECT count(Valid_until) || '/' || count(*) FROM Accounts")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        QFile::remove(Target(file));
        Transfer(false, c.type, Code::Accounts, columns, file);
        QStringList arguments = c.tool.mid(1);
        if (c.type == T::Spreadsheet) {
            arguments << Target(file);
        } else {
            arguments[1] = Target(file);
        }
        EXPECT_EQ(RunTool(c.tool[0], arguments), c.type == T::Spreadsheet ? QStringLiteral("0") : QStringLiteral("0/3"));

        EmptyHousehold();
        const QStringList result = Transfer(true, c.type, Code::Accounts, columns, file);
        EXPECT_EQ(Read().accounts, before.accounts) << result.join(u'\n').toStdString();
        // Every row stored, no date misread.
        EXPECT_EQ(result.value(2), TransferCountMessage(3, 83)) << result.join(u'\n').toStdString();
        EXPECT_FALSE(result.contains(GetResourceText(61, 260))) << result.join(u'\n').toStdString();
    }
}

}  // namespace

namespace {

// An export that writes no record (every action outside the period) still
// makes its database table, so the file reads back as an empty table
// rather than "no such table".
TEST_F(RoundTripTest, ADatabaseOfNoRecordHoldsItsTableAndReadsBackEmpty)
{
    MakeHousehold();
    Settings().ExportPeriodStart = D(2030, 1, 1);
    Settings().ExportPeriodEnd = D(2030, 12, 31);
    const std::vector<qint32> columns{11, 10, 0, 3};
    const QString file = QStringLiteral("none.sqlite");
    const QStringList exported = Transfer(false, T::DesktopDatabase, Code::Actions, columns, file);
    EXPECT_EQ(exported.value(1), TransferCountMessage(0, 82)) << exported.join(u'\n').toStdString();
    EXPECT_EQ(RunTool(QStringLiteral("sqlite3"),
                      {QStringLiteral("-batch"), Target(file),
                       QStringLiteral("SELECT (SELECT count(*) FROM pragma_table_info('Actions')) || '/' || count(*) "
                                      "FROM Actions")}),
              QStringLiteral("4/0"));

    const QStringList imported = Transfer(true, T::DesktopDatabase, Code::Actions, columns, file);
    EXPECT_EQ(imported.value(0), GetResourceText(61, 73)) << imported.join(u'\n').toStdString();
    EXPECT_EQ(imported.value(2), TransferCountMessage(0, 83)) << imported.join(u'\n').toStdString();
    EXPECT_EQ(Read().actions.size(), 6u);
}

}  // namespace
