// The import run end to end in the running program: the wizard's answers
// put in the run state, the run started as the run page starts it, its page
// lines and the tables read back; every source type and table code; and an
// import stored whole or not at all, whatever part of it fails.
#include "exchange_fixture.h"
#include "import_sources.h"
#include "table_test_support.h"

#include "../../tools/office_fuzz.h"
#include "../export/office_tools.h"
#include "../tablestore/fault_env.h"

#include "exchange/export_run.h"
#include "exchange/import_run.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "export/transfer_targets.h"
#include "export/xml_files.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/widgets/canvas.h"
#include "internet/internet_state.h"
#include "internet/site_import.h"
#include "lists/date_selection.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "lists/lists_state.h"
#include "money/balance_cache.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "platform/office/database_file.h"
#include "platform/office/office_stages.h"
#include "platform/tablestore/group_abandon.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/store_tuning.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <csignal>
#include <unistd.h>

namespace {

using namespace exchange_test;
using storetest::FaultEnv;

// Every table of the folder as the store reads it: file name -> schema and
// records as text. A file the store answers "no such table" for (one made by
// a group that never counted) is not a table.
using Tables = std::map<QString, QString>;

Tables TablesIn(const QString& folder)
{
    Tables out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name)) {
        const db::Handle h = db::OpenDatabase(dir.filePath(name.chopped(4)), db::ModeRead);
        if (h == 0) {
            if (db::LastOpenError() == db::ErrNoFile) {
                continue;
            }
            out[name] = QStringLiteral("<does not open %1>").arg(db::LastOpenError());
            continue;
        }
        QString text = db::SchemaString(h) + QLatin1Char('\n');
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            text += db::ReadRecordText(h) + QLatin1Char('\n');
        }
        db::CloseDatabase(h);
        out[name] = text;
    }
    return out;
}

// Files of the folder that belong to no table, in name order, joined by
// ", ": a table file the store answers "no such table" for (one a group
// wrote and never counted) and a lock file beside no table file.
std::string StrayFiles(const QString& folder)
{
    QStringList stray;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name)) {
        const db::Handle h = db::OpenDatabase(dir.filePath(name.chopped(4)), db::ModeRead);
        if (h != 0) {
            db::CloseDatabase(h);
        } else if (db::LastOpenError() == db::ErrNoFile) {
            stray << name;
        }
    }
    const QString lockEnd = QStringLiteral(".pdb") + QLatin1String(db::LockSuffix);
    for (const QString& name : dir.entryList({QLatin1Char('*') + lockEnd}, QDir::Files, QDir::Name)) {
        if (!QFile::exists(dir.filePath(name.chopped(int(std::strlen(db::LockSuffix)))))) {
            stray << name;
        }
    }
    return stray.join(QStringLiteral(", ")).toStdString();
}

// The table files of the folder (with what replay reads beside them)
// copied into copy.
void CopyTableFiles(const QString& folder, const QString& copy)
{
    QDir().mkpath(copy);
    const QDir dir(folder);
    // The markers of groups over several tables decide what replay keeps.
    for (const QString& name : dir.entryList(
             {QStringLiteral("*.pdb"), QStringLiteral("*.pdb.jnl"), QStringLiteral("*.chgroup")}, QDir::Files)) {
        EXPECT_TRUE(QFile::copy(dir.filePath(name), copy + QLatin1Char('/') + name));
    }
}

// The tables as their files alone hold them: copied to a folder of their
// own (a new one each time, so nothing of memory is reused) and opened
// there, as the next start would.
Tables TablesOnDisk(const QString& folder, const QString& copy)
{
    CopyTableFiles(folder, copy);
    return TablesIn(copy);
}

// Every record of the account's payments table.
std::vector<PaymentRecord> PaymentsOf(qint32 account)
{
    std::vector<PaymentRecord> out;
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
    for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
        PaymentRecord p;
        if (ReadRecordInto(h, p)) {
            out.push_back(p);
        }
    }
    if (h != 0) {
        db::CloseDatabase(h);
    }
    return out;
}

// Bank lines of a month in the columns date, amount and description: a
// rent of -30.50 on the 2nd and a pay of 1200 on the 5th, the descriptions
// starting with the text; with the title, a title row first and a date that
// does not read between the two.
QList<QStringList> BankRows(int month, const QString& text, bool withTitle)
{
    const QString m = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    QList<QStringList> rows{{m + QStringLiteral("/02/2026"), QStringLiteral("-30.50"), text + QStringLiteral(" rent")},
                            {m + QStringLiteral("/05/2026"), QStringLiteral("1200"), text + QStringLiteral(" pay")}};
    if (withTitle) {
        rows.insert(1, {QStringLiteral("never"), QStringLiteral("-3"), text + QStringLiteral(" bad")});
        rows.prepend({QStringLiteral("Date"), QStringLiteral("Amount"), QStringLiteral("Text")});
    }
    return rows;
}

// The record count of every table.
std::map<QString, int> CountsOf(const Tables& tables)
{
    std::map<QString, int> out;
    for (const auto& [name, text] : tables) {
        out[name] = int(text.count(QLatin1Char('\n'))) - 1;
    }
    return out;
}

// A QIF file of n accounts, categories with a sub-category, and transactions
// of the first account (every third with a split).
QByteArray QifFile(int accounts, int categories, int transactions)
{
    QByteArray q = "!Option:AutoSwitch\n!Account\n";
    for (int i = 0; i < accounts; ++i) {
        q += "NImported " + QByteArray::number(i + 1) + "\nTBank\n^\n";
    }
    q += "!Clear:AutoSwitch\n!Type:Cat\n";
    for (int i = 0; i < categories; ++i) {
        q += "NGroup " + QByteArray::number(i + 1) + (i == 2 ? ":Sub" : "") + "\nE\n^\n";
    }
    q += "!Account\nNImported 1\nTBank\n^\n!Type:Bank\n";
    for (int i = 0; i < transactions; ++i) {
        q += "D3/" + QByteArray::number(1 + i) + "/26\nT-" + QByteArray::number(10 + i) + ".50\nPShop " +
             QByteArray::number(i) + "\nLGroup 1\nMmemo " + QByteArray::number(i) + "\n";
        if (i % 3 == 0) {
            q += "SGroup 1\n$-5.25\nSGroup 2\n$-" + QByteArray::number(5 + i) + ".25\n";
        }
        q += "^\n";
    }
    return q;
}

class ImportRunTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Prepare();
    }

    // What the tests set of the program, again after a restart.
    void Prepare()
    {
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ImportDatePattern = QStringLiteral("mm/dd/yyyy");
        ListPage().PaymentsAccount = kBank;
        WizardState().Kind = kImportWizardKind;
        FillAccountsList(LS(2));
        // The wizard's answer for the actions of a file that names no
        // account.
        ExportState().ImportActionsAccount = kBank;
    }

    void TearDown() override
    {
        db::SetStoreEnv(nullptr);
        platform::SetOfficeFailureHook({});
        ExchangeTest::TearDown();
    }

    QString Target(const QString& name) const { return TempPath() + QLatin1Char('/') + name; }

    // The wizard's answers: type, table code, the columns in order, and the
    // source file with its bytes.
    void Answer(T type, Code code, const std::vector<qint32>& columns, const QString& file,
                const QByteArray& bytes)
    {
        if (!bytes.isNull()) {
            MakeFile(file, bytes);
        }
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.TransferTableCode = code;
        s.ExportFilePath = Target(file);
        platform::ListControl& chosen = LS(1);
        chosen.clear();
        for (const qint32 id : columns) {
            chosen.addItem(QStringLiteral("c%1").arg(id), id);
        }
    }

    // The run as the run page starts it; the lines it wrote there, but for
    // the line naming the date order (the QIF household tests read it).
    QStringList RunIt()
    {
        messages_.Clear();
        return WithoutDateOrder(RunOnPage(TransferWizardServices().RunImport));
    }

    static QStringList WithoutDateOrder(QStringList lines)
    {
        lines.removeIf([](const QString& line) {
            return line.startsWith(GetResourceText(61, 700)) || line.startsWith(GetResourceText(61, 701)) ||
                   line.startsWith(GetResourceText(61, 702));
        });
        return lines;
    }

    static QStringList Outcome(qint32 read, qint32 stored)
    {
        return {GetResourceText(61, 73),
                GetResourceText(61, 88) + QStringLiteral(" %1 ").arg(read) + GetResourceText(61, 84) + QLatin1Char('.'),
                TransferCountMessage(stored, 83)};
    }

    static bool IsFailure(const QStringList& lines)
    {
        return !lines.isEmpty() &&
               (lines.first() == GetResourceText(61, 86) || lines.first() == QLatin1String(kImportDiskFullText));
    }

    QString Folder() const { return DataStore().DataFolder; }
    Tables InMemory() const { return TablesIn(Folder()); }
    Tables OnDisk() { return TablesOnDisk(Folder(), Target(QStringLiteral("disk%1").arg(++copies_))); }

    static QStringList AccountNames()
    {
        QStringList names;
        for (int i = 0; i < LS(2).count(); ++i) {
            names << LS(2).text(i).trimmed();
        }
        return names;
    }

    int copies_ = 0;
};

TEST_F(ImportRunTest, EveryTextSourceTypeStoresItsRecordsAndSaysSo)
{
    struct Case {
        const char* what;
        T type;
        Code code;
        std::vector<qint32> columns;
        QByteArray bytes;
        int table;
        int added;
    };
    const Case cases[] = {
        {"delimited vendors", T::DelimitedText, Code::Vendors, {0, 1}, "Grocer,fresh food\nBaker,bread\n",
         TableNumber::UserVendors, 2},
        {"fixed-width persons", T::FixedWidthText, Code::Persons, {0, 1}, "Ann       first\nBob       second\n",
         TableNumber::Persons, 2},
        {"QIF categories", T::Qif, Code::Categories, {}, "!Type:Cat\nNTravel\nE\n^\nNTravel:Trains\nE\n^\n",
         TableNumber::UserCategories, 2},
        // The column choice says description: the elements' names decide.
        {"XML vendors", T::Xml, Code::Vendors, {1},
         "<?xml version=\"1.0\"?>\n<Vendors>\n<Record>\n<Name>Cobbler</Name>\n<Description>shoes</Description>\n"
         "</Record>\n<Record>\n<Name>Tailor</Name>\n</Record>\n</Vendors>\n",
         TableNumber::UserVendors, 2},
        {"an empty file", T::DelimitedText, Code::Vendors, {0}, "", TableNumber::UserVendors, 0},
    };
    ExportState().FixedWidthColumns = QStringLiteral("10,10");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = table_test::RecordCountOf(c.table);
        Answer(c.type, c.code, c.columns, QStringLiteral("source.txt"), c.bytes);
        EXPECT_EQ(RunIt(), Outcome(c.added, c.added));
        EXPECT_EQ(table_test::RecordCountOf(c.table), before + c.added);
        EXPECT_EQ(ExportState().TransferTableCode, c.code);
        EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('\n').toStdString();
    }
    qint32 vendor = 0;
    EXPECT_TRUE(FindVendorID(QStringLiteral("Cobbler"), vendor, false));
}

TEST_F(ImportRunTest, AccountsRefillTheAccountsListAndTheScreenComesBack)
{
    // The wizard's page is what shows.
    Shell().CurrentScreenType = 20;
    Shell().CurrentScreenSubType = 3;
    Answer(T::DelimitedText, Code::Accounts, {0}, QStringLiteral("accounts.txt"), "Holiday fund\nPiggy bank\n");
    EXPECT_EQ(RunIt(), Outcome(2, 2));
    const QStringList names = AccountNames();
    EXPECT_TRUE(names.contains(QStringLiteral("Holiday fund"))) << names.join('|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Piggy bank")));
    EXPECT_EQ(Shell().CurrentScreenType, 20);
    EXPECT_EQ(Shell().CurrentScreenSubType, 3);
    EXPECT_EQ(DataStore().AccountsHandle, 0);
}

TEST_F(ImportRunTest, AQifFileOfEverythingIsReadInThreePassesAndCountsItsActions)
{
    const int actions = table_test::RecordCountOf(TableNumber::Actions);
    Answer(T::Qif, Code::QifEverything, {}, QStringLiteral("all.qif"), QifFile(2, 3, 10));
    // Every pass counts: 3 account records (the list's 2 and the block's),
    // the 3 of the category list, the 10 transactions read; stored, what the
    // tables got: 2 accounts (the block's names one that is there, unchanged),
    // "Group 1" to "Group 3" and "Sub", 10 actions; the categories the
    // transactions name are there and are not stored again.
    const QStringList lines = RunIt();
    EXPECT_EQ(lines, Outcome(16, 2 + 4 + 10)
                         << GetResourceText(61, 770) + QStringLiteral(" %1 2, %2 4, %3 10.")
                                                          .arg(GetResourceText(100, 201), GetResourceText(100, 204),
                                                               GetResourceText(100, 203)))
        << lines.join('\n').toStdString();
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::Actions), actions + 10);
    EXPECT_TRUE(AccountNames().contains(QStringLiteral("Imported 2"))) << AccountNames().join('|').toStdString();
    EXPECT_EQ(ExportState().TransferTableCode, Code::QifEverything);
}

// A QIF file of everything whose transactions are all in sections no pass
// reads said "0 records stored" after making accounts and categories; a
// split's memo was dropped; an investment account became a bank account
// without a word. The page now counts every pass and what each made, the
// split memos follow the transaction's in its description, and the account
// of a kind without a form here is named.
TEST_F(ImportRunTest, AQifFileOfEverythingCountsWhatEachPassMadeAndKeepsItsSplitMemos)
{
    const QByteArray file =
        "!Account\nNChecking\nTBank\n^\nNBroker\nTInvst\n^\n"
        "!Type:Cat\nNVeggies\nE\n^\nNSoapworks\nE\n^\n"
        "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
        "D3/1/26\nT-30.00\nPMarket\nMWeekly shop\nSVeggies\n$-20.00\nEmilk and bread\nSSoapworks\n$-10.00\nEsoap\n^\n"
        "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nD3/2/26\nNBuy\nYFund\nI10\nQ2\nT20\n^\n";
    const QStringList before = AccountNames();
    const int actions = table_test::RecordCountOf(TableNumber::Actions);
    Answer(T::Qif, Code::QifEverything, {}, QStringLiteral("every.qif"), file);
    const QStringList lines = RunIt();
    const std::string shown = lines.join('\n').toStdString();
    // Read: the accounts pass 4 account records, the categories pass the 2
    // of the list and the transaction's, the actions pass 1.
    ASSERT_GE(lines.size(), 5) << shown;
    EXPECT_EQ(lines[0], GetResourceText(61, 73));
    EXPECT_EQ(lines[3], GetResourceText(61, 770) + QStringLiteral(" ") + GetResourceText(100, 201) +
                            QStringLiteral(" 2, ") + GetResourceText(100, 204) + QStringLiteral(" 2, ") +
                            GetResourceText(100, 203) + QStringLiteral(" 1."))
        << shown;
    EXPECT_EQ(lines[4], GetResourceText(61, 771) + QStringLiteral(" Broker (Invst).")) << shown;
    EXPECT_TRUE(lines.contains(GetResourceText(61, 709) + QStringLiteral(" Invst 1."))) << shown;
    FillAccountsList(LS(2));
    EXPECT_EQ(AccountNames().size(), before.size() + 2) << AccountNames().join('|').toStdString();
    ASSERT_EQ(table_test::RecordCountOf(TableNumber::Actions), actions + 1);
    bool found = false;
    for (const ActionRecord& a : RecordsOf<ActionRecord>(TableNumber::Actions)) {
        if (a.Amount == -30) {
            found = true;
            EXPECT_EQ(a.Description, QStringLiteral("Weekly shop; milk and bread; soap"));
        }
    }
    EXPECT_TRUE(found);
}

// Imports that make accounts or fill them, from every kind of source, and
// then the program started again: no table is called lost, every imported
// account has both of its tables, and each balance is what its file's
// amounts add up to.
TEST_F(ImportRunTest, AccountsAnImportMadeOrFilledOpenWholeAtTheNextStart)
{
    ASSERT_TRUE(office_fuzz::WriteZip(Target(QStringLiteral("accounts.xlsx")),
                                      SheetOf({{QStringLiteral("Sheet savings")}})));
    ASSERT_TRUE(WriteDatabase(Target(QStringLiteral("accounts.db")), QStringLiteral("Accounts"),
                              {QStringLiteral("Name")}, {{QStringLiteral("Database savings")}}));
    ExportState().ExcelImportRange.clear();
    ExportState().AccessSourceTable = QStringLiteral("Accounts");
    ExportState().TransferTableCode = Code::Accounts;
    const QString record = GetResourceText(61, 93);
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<Accounts>\n" + XmlOpenTag(record, 1).toUtf8() + "\n" +
                           XmlElementLine(GetImportExportFieldName(0), QStringLiteral("Xml savings"), 2).toUtf8() +
                           "\n" + XmlOpenTag(QLatin1Char('/') + record, 1).toUtf8() + "\n</Accounts>\n";
    // The QIF's transactions, all in its first account: -10.50, -11.50 ...
    constexpr int kQifTransactions = 6;
    double qifSum = 0;
    for (int i = 0; i < kQifTransactions; ++i) {
        qifSum -= 10 + i + 0.5;
    }
    const std::map<QString, double> balances{
        {QStringLiteral("Imported 1"), qifSum},         {QStringLiteral("Imported 2"), 0},
        {QStringLiteral("Holiday fund"), -12.25 - 7.50}, {QStringLiteral("Piggy bank"), 40},
        {QStringLiteral("Sheet savings"), 0},          {QStringLiteral("Database savings"), 0},
        {QStringLiteral("Xml savings"), 0}};

    // The program's own lock files left beside no table (a deleted one's).
    const std::string strayAtStart = StrayFiles(Folder());
    const double yearEnd = DateSerial(2026, 12, 31);
    double bankBefore = 0;
    ASSERT_TRUE(SafeFindBalance(yearEnd, kBank, bankBefore));
    const auto import = [this](const char* what, T type, Code code, const std::vector<qint32>& columns,
                               const QString& file, const QByteArray& bytes, int stored) {
        SCOPED_TRACE(what);
        Answer(type, code, columns, file, bytes);
        EXPECT_EQ(RunIt(), Outcome(stored, stored));
    };
    // Every pass of the QIF counts: 3 account records, 3 of the category
    // list and the 6 transactions read; stored, 2 accounts, 4 categories
    // (a parent the list's path named among them) and the 6 actions.
    Answer(T::Qif, Code::QifEverything, {}, QStringLiteral("all.qif"), QifFile(2, 3, kQifTransactions));
    EXPECT_EQ(RunIt().mid(0, 3), Outcome(3 + 3 + kQifTransactions, 2 + 4 + kQifTransactions));
    import("delimited accounts", T::DelimitedText, Code::Accounts, {0}, QStringLiteral("accounts.csv"),
           "Holiday fund\nPiggy bank\n", 2);
    import("actions naming them", T::DelimitedText, Code::Actions, {11, 0, 3, 10}, QStringLiteral("actions.csv"),
           "03/02/2026,-12.25,Holiday fund,train\n03/04/2026,40,Piggy bank,gift\n"
           "03/09/2026,-7.50,Holiday fund,museum\n",
           3);
    import("sheet accounts", T::Spreadsheet, Code::Accounts, {0}, QStringLiteral("accounts.xlsx"), QByteArray(), 1);
    import("database accounts", T::DesktopDatabase, Code::Accounts, {0}, QStringLiteral("accounts.db"), QByteArray(),
           1);
    import("XML accounts", T::Xml, Code::Accounts, {0}, QStringLiteral("accounts.xml"), xml, 1);
    // Into the shown account, which had its tables: -30.50 and 1200.
    import("bank lines", T::DelimitedText, Code::Payments, {1, 4, 5}, QStringLiteral("lines.csv"),
           TextOf(BankRows(3, QStringLiteral("text"), false)), 2);

    messages_.Clear();
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Window().StartupStage, 11.0f);
    for (const QString& text : messages_.Texts()) {
        EXPECT_FALSE(text.startsWith(GetResourceText(61, 460))) << text.toStdString();
    }
    EXPECT_TRUE(NotedTableDamage().isEmpty());
    for (const auto& [name, sum] : balances) {
        SCOPED_TRACE(name.toStdString());
        qint32 id = 0;
        quint8 type = 0;
        quint8 keep = 2;
        ASSERT_TRUE(FindAccountByName(name, id, type, keep));
        for (const QString& table : {PaymentsTableFileName(id), BalancesTableFileName(id)}) {
            EXPECT_TRUE(QFile::exists(Folder() + QLatin1Char('/') + table + QStringLiteral(".pdb"))) << table.toStdString();
        }
        double balance = 0;
        EXPECT_TRUE(SafeFindBalance(yearEnd, id, balance));
        EXPECT_NEAR(balance, sum, 0.005);
    }
    double bankAfter = 0;
    EXPECT_TRUE(SafeFindBalance(yearEnd, kBank, bankAfter));
    EXPECT_NEAR(bankAfter - bankBefore, -30.50 + 1200, 0.005);
    EXPECT_EQ(StrayFiles(Folder()), strayAtStart);
}

TEST_F(ImportRunTest, ABankFilePassesOverItsTitleRowAndReadsQuotedAmounts)
{
    const auto paymentsOf = [] {
        const db::Handle h = OpenPaymentsDatabase(kBank, OpenModeRead);
        const int n = db::RecordCount(h);
        db::CloseDatabase(h);
        return n;
    };
    const int before = paymentsOf();
    Answer(T::DelimitedText, Code::Payments, {1, 4, 5}, QStringLiteral("bank.csv"),
           "Date,Amount,Description\n03/02/2026,\"-20.50\",\"Rent, March\"\n03/05/2026,\"-7.25\",Bakery\n");
    const QStringList lines = RunIt();
    // The title's date did not read either, but its line is no record: no
    // notice of dates left empty, nothing refused.
    EXPECT_EQ(lines, Outcome(2, 2) << GetResourceText(61, 772).arg(1)) << lines.join('\n').toStdString();
    EXPECT_EQ(paymentsOf(), before + 2);
}

// A first line whose every value is a column's title, in any table and any
// letter case, is the file's title row; a line with one value that is no
// title, or titles on a later line, is a record as before.
TEST_F(ImportRunTest, OnlyAFirstLineOfTitlesIsPassedOverAsTheTitleRow)
{
    struct Case {
        const char* name;
        Code code;
        std::vector<qint32> columns;
        QByteArray bytes;
        qint32 read;
        qint32 stored;
        bool titles;
    };
    const Case cases[] = {
        {"accounts", Code::Accounts, {0, 1}, "Name,Type\nSavings,Bank\n", 1, 1, true},
        {"padded", Code::Accounts, {0, 1, 6}, "\n NAME ,type,\nHoliday,Bank,\n", 1, 1, true},
        {"persons", Code::Persons, {0, 1}, "Name,Remark\nAlice,Friend\n", 1, 1, true},
        {"not all titles", Code::Persons, {0, 1}, "Name,Aunt\nCarol,Friend\n", 2, 2, false},
        {"later line", Code::Persons, {0, 1}, "Bob,Uncle\nName,Remark\n", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(T::DelimitedText, c.code, c.columns, QStringLiteral("titles.csv"), c.bytes);
        const QStringList lines = RunIt();
        QStringList expected = Outcome(c.read, c.stored);
        if (c.titles) {
            expected << GetResourceText(61, 772).arg(c.code == Code::Accounts && c.columns.size() == 3 ? 2 : 1);
        }
        EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
    }
    // Not one account is called by a title.
    FillAccountsList(LS(2));
    EXPECT_FALSE(AccountNames().contains(QStringLiteral("Name")));
    EXPECT_TRUE(AccountNames().contains(QStringLiteral("Savings")));
}

// An outside file's title line has words of its own: a first line of
// words alone (no digit) whose date does not read is passed over when the
// next line's does, and said so; when the next line's does not read either,
// when no line follows, or when it holds a digit, it is refused as before.
TEST_F(ImportRunTest, AnOutsideTitleLineIsPassedOverWhenTheLinesAfterItRead)
{
    const QString refusedLines = GetResourceText(61, 580) + QLatin1Char(' ');
    const QString noDate = GetResourceText(61, 775);
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"a bank's own words", "Posted on,Value,Details\n03/02/2026,\"-20.50\",Rent\n03/05/2026,-7.25,Bakery\n",
         Outcome(2, 2) << GetResourceText(61, 772).arg(1)},
        {"after blank lines", "\n\nPosted on,Value,Details,Check no.\n03/02/2026,-20.50,Rent,\n",
         Outcome(1, 1) << GetResourceText(61, 772).arg(3)},
        {"the next line's date unread", "Posted on,Value,Details\nsoon,-5,Rent\n03/05/2026,-7.25,Bakery\n",
         Outcome(3, 1) << refusedLines + QStringLiteral("1, 2") << GetResourceText(61, 779).arg(QStringLiteral("2"), noDate)},
        {"no line after it", "Posted on,Value,Details\n",
         Outcome(1, 0) << refusedLines + QStringLiteral("1") << GetResourceText(61, 779).arg(QStringLiteral("1"), noDate)},
        {"a digit in it", "Posted on,Value,Details no 1\n03/05/2026,-7.25,Bakery\n",
         Outcome(2, 1) << refusedLines + QStringLiteral("1") << GetResourceText(61, 779).arg(QStringLiteral("1"), noDate)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(T::DelimitedText, Code::Payments, {1, 4, 5}, QStringLiteral("outside.csv"), c.bytes);
        const QStringList lines = RunIt();
        EXPECT_EQ(lines, c.expected) << lines.join('\n').toStdString();
    }
}

// The debug option that shows each line read showed every delimited line
// twice: the read that gathers the file's dates showed them too.
TEST_F(ImportRunTest, TheDebugOptionShowsEachLineOnce)
{
    Settings().DebugText = QStringLiteral("10");
    Answer(T::DelimitedText, Code::Payments, {1, 4}, QStringLiteral("debug.csv"), "03/02/2026,-6\n03/03/2026,-7\n");
    const QStringList lines = RunIt();
    EXPECT_EQ(lines, Outcome(2, 2)) << lines.join('\n').toStdString();
    EXPECT_EQ(messages_.Texts(), (QStringList{QStringLiteral("03/02/2026,-6"), QStringLiteral("03/03/2026,-7")}));
}

// Records naming an account the profile does not have were refused with
// their lines alone; the page now says why, naming the account.
TEST_F(ImportRunTest, RefusedRecordsSayWhyOnThePage)
{
    Answer(T::DelimitedText, Code::Actions, {11, 0, 3}, QStringLiteral("unknown.csv"),
           "03/02/2026,-6,Savings abroad\n03/03/2026,-7,Savings abroad\n");
    const QStringList lines = RunIt();
    EXPECT_EQ(lines, Outcome(2, 0) << GetResourceText(61, 580) + QStringLiteral(" 1, 2")
                                   << GetResourceText(61, 779).arg(QStringLiteral("2"),
                                                                    GetResourceText(61, 773).arg(
                                                                        QStringLiteral("Savings abroad"))))
        << lines.join('\n').toStdString();
}

// A line whose date does not read is refused and named; the notice that
// dates were left empty would speak of a date no record holds.
TEST_F(ImportRunTest, ALineWhoseDateDoesNotReadIsRefusedAndNamedWithoutTheNotice)
{
    Answer(T::DelimitedText, Code::Payments, {1, 4}, QStringLiteral("dates.csv"), "someday,-5\n03/02/2026,-6\n");
    const QStringList lines = RunIt();
    EXPECT_EQ(lines, Outcome(2, 1) << GetResourceText(61, 580) + QStringLiteral(" 1")
                                   << GetResourceText(61, 779).arg(QStringLiteral("1"), GetResourceText(61, 775)))
        << lines.join('\n').toStdString();
}

// The first day the program keeps is the first an export writes, the day
// after its empty date (1 Jan 1949): a day before it is refused as such,
// whether a text gives it or a database's date field, and 1 Jan 1949 is
// neither stored nor called missing; a field that may have no date keeps
// the unset dates the exports write.
TEST_F(ImportRunTest, ADayBeforeTheFirstKeptDayIsRefusedForItAndNoDayIsCalledMissing)
{
    // The days, the amounts of the source and its own descriptions.
    const auto rows = [](const QString& text, int amount) {
        QList<QStringList> out;
        int i = 0;
        // A date field's number 0 is no day: its first day is 31 Dec 1899.
        for (const char* day : {"12/31/1899", "12/31/1948", "01/01/1949", "01/02/1949", "12/31/2026"}) {
            out.append({QString::fromLatin1(day), QString::number(-amount - i), text + QString::number(++i)});
        }
        return out;
    };
    // The same days as the numbers of a date field.
    QString sql = QStringLiteral("CREATE TABLE Lines(Day DATE, Sum REAL, Text TEXT);");
    for (const QStringList& row : rows(QStringLiteral("base "), 20)) {
        const QDate day = QDate::fromString(row[0], QStringLiteral("MM/dd/yyyy"));
        sql += QStringLiteral("INSERT INTO Lines VALUES(%1, %2, '%3');")
                   .arg(QDate(1899, 12, 30).daysTo(day))
                   .arg(row[1], row[2]);
    }
    RunTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), Target(QStringLiteral("old.db")), sql});
    ExportState().AccessSourceTable = QStringLiteral("Lines");
    const struct {
        QString file;
        T type;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("old.csv"), T::DelimitedText, QStringLiteral("text "), TextOf(rows(QStringLiteral("text "), 10))},
        {QStringLiteral("old.db"), T::DesktopDatabase, QStringLiteral("base "), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const std::vector<PaymentRecord> before = PaymentsOf(kBank);
        Answer(c.type, Code::Payments, {1, 4, 5}, c.file, c.bytes);
        const QStringList lines = RunIt();
        EXPECT_EQ(lines, Outcome(5, 2) << GetResourceText(61, 580) + QStringLiteral(" 1, 2, 3")
                                       << GetResourceText(61, 779).arg(QStringLiteral("3"), GetResourceText(61, 796)))
            << lines.join('\n').toStdString();
        QList<double> kept;
        for (const PaymentRecord& p : PaymentsOf(kBank)) {
            if (p.Description.startsWith(c.text)) {
                kept << p.PaymentTime;
            }
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, QList<double>({DateSerial(1949, 1, 2), DateSerial(2026, 12, 31)}));
        EXPECT_EQ(PaymentsOf(kBank).size(), before.size() + 2);
    }

    // A field that may have no date (an action's end date) takes back the
    // dates the text exports write for none, a date never set (30 Dec 1899)
    // and the empty date, as they were; a day between them is refused.
    Answer(T::DelimitedText, Code::Actions, {11, 0, 13, 10}, QStringLiteral("ends.csv"),
           "03/02/2026,-1,12/30/1899,end 1\n03/02/2026,-2,01/01/1949,end 2\n03/02/2026,-3,12/31/1948,end 3\n");
    const QStringList lines = RunIt();
    EXPECT_EQ(lines, Outcome(3, 2) << GetResourceText(61, 580) + QStringLiteral(" 3")
                                   << GetResourceText(61, 779).arg(QStringLiteral("1"), GetResourceText(61, 796)))
        << lines.join('\n').toStdString();
    std::map<QString, double> ends;
    for (const ActionRecord& a : RecordsOf<ActionRecord>(TableNumber::Actions)) {
        if (a.Description.startsWith(QStringLiteral("end "))) {
            ends[a.Description] = a.ActionEndTime;
        }
    }
    EXPECT_EQ(ends, (std::map<QString, double>{{QStringLiteral("end 1"), 0}, {QStringLiteral("end 2"), EmptyDate}}));
}

TEST_F(ImportRunTest, SpreadsheetsAndDatabasesAreReadByRowAndAMissingProgramIsNamed)
{
    // Column A: person names, from A1 to the first empty row.
    const QString xlsx = Target(QStringLiteral("people.xlsx"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        xlsx, office_fuzz::XlsxParts(office_fuzz::Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Dora</t></is></c></row>"
                                                        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Emil</t></is></c></row>"),
                                     {})));
    const QString ods = Target(QStringLiteral("people.ods"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        ods, office_fuzz::OdsParts(office_fuzz::OdsContent(
                 "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Fritz</text:p>"
                 "</table:table-cell></table:table-row>"))));
    ASSERT_TRUE(WriteDatabase(Target(QStringLiteral("people.db")), QStringLiteral("People"), {QStringLiteral("Name")},
                              {{QStringLiteral("Gerd")}, {QStringLiteral("Hanna")}, {QStringLiteral("Ida")}}));
    ExportState().ExcelImportRange.clear();
    ExportState().AccessSourceTable = QStringLiteral("People");
    struct Case {
        QString file;
        T type;
        int added;
    };
    const int before = table_test::RecordCountOf(TableNumber::Persons);
    int added = 0;
    for (const Case& c : {Case{QStringLiteral("people.xlsx"), T::Spreadsheet, 2},
                          Case{QStringLiteral("people.ods"), T::Spreadsheet, 1},
                          Case{QStringLiteral("people.db"), T::DesktopDatabase, 3}}) {
        SCOPED_TRACE(c.file.toStdString());
        Answer(c.type, Code::Persons, {0}, c.file, QByteArray());
        EXPECT_EQ(RunIt(), Outcome(c.added, c.added));
        added += c.added;
        EXPECT_EQ(table_test::RecordCountOf(TableNumber::Persons), before + added);
    }

    // The office library failing: the database names the program, the
    // spreadsheet does not.
    platform::SetOfficeFailureHook([](platform::OfficeKind, platform::OfficeStage stage) {
        return stage == platform::OfficeStage::Application;
    });
    Answer(T::DesktopDatabase, Code::Persons, {0}, QStringLiteral("people.db"), QByteArray());
    EXPECT_EQ(RunIt(), QStringList({GetResourceText(61, 86), OfficeAppFailureText()}));
    EXPECT_FALSE(OfficeAppFailureText().isEmpty());
    Answer(T::Spreadsheet, Code::Persons, {0}, QStringLiteral("people.xlsx"), QByteArray());
    const QStringList started = RunIt();
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], GetResourceText(61, 86));
    EXPECT_FALSE(started[1].isEmpty()) << "the library's own cause";
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::Persons), before + added);
    platform::SetOfficeFailureHook({});

    // A sheet the reader refuses: the page names the part and the limit.
    ASSERT_TRUE(office_fuzz::WriteZip(
        Target(QStringLiteral("huge.xlsx")),
        office_fuzz::XlsxParts(office_fuzz::Sheet("<row r=\"2000000\"><c r=\"A2000000\" t=\"inlineStr\"><is><t>Jo</t></is>"
                                                  "</c></row>"),
                               {})));
    Answer(T::Spreadsheet, Code::Persons, {0}, QStringLiteral("huge.xlsx"), QByteArray());
    const QStringList refused = RunIt();
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0], GetResourceText(61, 86));
    EXPECT_TRUE(refused[1].contains(QStringLiteral("xl/worksheets/")) && refused[1].contains(QStringLiteral("2000000")) &&
                refused[1].contains(QStringLiteral("beyond the largest sheet")))
        << refused[1].toStdString();
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::Persons), before + added);
}

// A bank file's title row is passed over (its row named) whatever the source,
// and its lines land in the Payments screen's account with their dates and
// amounts, whether the source is text, a sheet or a database table.
TEST_F(ImportRunTest, BankLinesOfEverySourceAreStoredInTheShownAccount)
{
    ASSERT_TRUE(office_fuzz::WriteZip(Target(QStringLiteral("bank.xlsx")), SheetOf(BankRows(4, QStringLiteral("sheet"), true))));
    ASSERT_TRUE(WriteDatabase(Target(QStringLiteral("bank.db")), QStringLiteral("Lines"),
                              {QStringLiteral("Day"), QStringLiteral("Sum"), QStringLiteral("Text")},
                              BankRows(5, QStringLiteral("database"), true)));
    ExportState().ExcelImportRange.clear();
    ExportState().AccessSourceTable = QStringLiteral("Lines");
    struct Case {
        QString file;
        T type;
        int month;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("bank.csv"), T::DelimitedText, 3, QStringLiteral("text"), TextOf(BankRows(3, QStringLiteral("text"), true))},
        {QStringLiteral("bank.xlsx"), T::Spreadsheet, 4, QStringLiteral("sheet"), QByteArray()},
        {QStringLiteral("bank.db"), T::DesktopDatabase, 5, QStringLiteral("database"), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const std::size_t cash = PaymentsOf(kCash).size();
        const std::vector<PaymentRecord> before = PaymentsOf(kBank);
        Answer(c.type, Code::Payments, {1, 4, 5}, c.file, c.bytes);
        const QStringList lines = RunIt();
        // The title line is words where the lines after it read: passed
        // over and said; the line whose date does not read is refused, and
        // why is said.
        ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(0, 4).join(u'|').toStdString(),
                  (Outcome(3, 2) << GetResourceText(61, 772).arg(1)).join(u'|').toStdString());
        EXPECT_EQ(lines[4], GetResourceText(61, 580) + QStringLiteral(" 3"));
        EXPECT_EQ(lines[5], GetResourceText(61, 779).arg(QStringLiteral("1"), GetResourceText(61, 775)));

        std::vector<PaymentRecord> added;
        for (const PaymentRecord& p : PaymentsOf(kBank)) {
            if (p.Description.startsWith(c.text + QLatin1Char(' '))) {
                added.push_back(p);
            }
        }
        EXPECT_EQ(PaymentsOf(kBank).size(), before.size() + 2);
        ASSERT_EQ(added.size(), 2u);
        std::sort(added.begin(), added.end(),
                  [](const PaymentRecord& a, const PaymentRecord& b) { return a.PaymentTime < b.PaymentTime; });
        EXPECT_EQ(added[0].PaymentTime, DateSerial(2026, c.month, 2));
        EXPECT_EQ(added[0].PaymentAmount, -30.5);
        EXPECT_EQ(added[0].Description, c.text + QStringLiteral(" rent"));
        EXPECT_EQ(added[1].PaymentTime, DateSerial(2026, c.month, 5));
        EXPECT_EQ(added[1].PaymentAmount, 1200);
        // Only the shown account takes lines.
        EXPECT_EQ(PaymentsOf(kCash).size(), cash);
    }
}

// What an import reads of the tables grows as its records do: one of four
// times the records reads at most about four times as much, whether its
// actions make their payments in an account that holds payments already
// (also when each names a new payee, category and person, their sums all
// of one month) or
// are card purchases of one day, posted to one billing record of the card
// and one of the bank among the day's payments, or its bank lines are
// matched with the payments of their days, also when every line is of one
// day.
TEST_F(ImportRunTest, AnImportOfFourTimesTheRecordsReadsAboutFourTimesAsMuch)
{
    QString bank;
    QString card;
    for (int i = 0; i < LS(2).count(); ++i) {
        if (LS(2).itemData(i) == kBank) {
            bank = LS(2).text(i).trimmed();
        } else if (LS(2).itemData(i) == kCard) {
            card = LS(2).text(i).trimmed();
        }
    }
    ASSERT_FALSE(bank.isEmpty());
    ASSERT_FALSE(card.isEmpty());
    const auto day = [](int offset) {
        const QDate d = QDate(2026, 1, 1).addDays(offset);
        return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
    };
    struct Case {
        const char* name;
        Code code;
        std::vector<qint32> columns;
        // The source's line i of a run that starts at day first.
        std::function<QString(int i, int first)> line;
        // Each run goes into an account of its own that has no payments yet
        // (a statement history's first import).
        bool newAccount = false;
    };
    const Case cases[] = {
        {"actions of an account", Code::Actions, {11, 0, 3, 5, 10},
         [&](int i, int first) {
             return day(first + i) + QStringLiteral(",-%1.25,%2,1,Buy %3").arg(10 + i % 17).arg(bank).arg(i);
         }},
        // Every row of one month names a payee, a category and a person new
        // to the folder: the month's sums gain a record per category.
        {"actions of one day naming new names", Code::Actions, {11, 0, 3, 5, 10, 32, 1, 2},
         [&](int i, int first) {
             return day(first) + QStringLiteral(",-%1.25,%2,1,Buy,Payee %3,Household:Item %3,Person %3")
                                     .arg(10 + i % 17)
                                     .arg(bank)
                                     .arg(first + i);
         }},
        {"card purchases of one day", Code::Actions, {11, 0, 3, 5, 10},
         [&](int i, int first) {
             return day(first) + QStringLiteral(",-%1.75,%2,1,Card %3").arg(3 + i % 13).arg(card).arg(i);
         }},
        {"bank lines of many days", Code::Payments, {1, 4, 5},
         [&](int i, int first) { return day(first + i / 3) + QStringLiteral(",-%1.50,Line %2").arg(5 + i % 11).arg(i); }},
        {"bank lines of one day", Code::Payments, {1, 4, 5},
         [&](int, int first) { return day(first) + QStringLiteral(",-7.00,Same line"); }},
        {"bank lines into a new account", Code::Payments, {1, 4, 5},
         [&](int i, int first) { return day(first + i / 3) + QStringLiteral(",-%1.50,Line %2").arg(5 + i % 11).arg(i); },
         true},
    };
    // What the bank's billing records toward the card hold, in cents.
    const auto billedToCard = [] {
        qint64 cents = 0;
        for (const PaymentRecord& p : PaymentsOf(kBank)) {
            cents += p.ActionID == kCard ? std::llround(p.OrigAmount * 100) : 0;
        }
        return cents;
    };
    constexpr int kRecords = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool purchases = std::string_view(c.name).starts_with("card");
        std::vector<quint64> reads;
        int first = 0;
        for (const int count : {kRecords, 4 * kRecords}) {
            QByteArray text;
            qint64 spent = 0;  // the card's purchases, in cents
            for (int i = 0; i < count; ++i) {
                text += c.line(i, first).toUtf8() + '\n';
                spent -= (3 + i % 13) * 100 + 75;
            }
            first += count;
            if (c.newAccount) {
                const qint32 fresh = kCash + count;
                ASSERT_TRUE(save_test::WriteAccounts({save_test::TestAccount(kCard, 1, kBank),
                                                      save_test::TestAccount(kBank, 2, 0),
                                                      save_test::TestAccount(kCash, 3, 0),
                                                      save_test::TestAccount(fresh, 2, 0)}));
                ListPage().PaymentsAccount = fresh;
            }
            Answer(T::DelimitedText, c.code, c.columns, QStringLiteral("scale.csv"), text);
            const qint64 billedBefore = billedToCard();
            const quint64 before = db::RecordVisitsForTest();
            const QStringList lines = RunIt();
            reads.push_back(db::RecordVisitsForTest() - before);
            ASSERT_EQ(lines.value(0), GetResourceText(61, 73)) << lines.join('\n').toStdString();
            ASSERT_EQ(ExportState().ImportStoredCount, count);
            // Every purchase reached the bank's billing record of its day.
            EXPECT_EQ(billedToCard() - billedBefore, purchases ? spent : 0);
        }
        EXPECT_LE(double(reads[1]), 5.0 * double(reads[0])) << reads[0] << " records read for " << kRecords
                                                            << ", " << reads[1] << " for " << 4 * kRecords;
        ListPage().PaymentsAccount = kBank;
    }
}

// A site reply of bank lines alike (one day, one amount) reads in step with
// its lines as a file's do: four times the lines, about four times the reads,
// not a walk over every earlier line for each.
TEST_F(ImportRunTest, ASiteReplyOfFourTimesTheEqualLinesReadsAboutFourTimesAsMuch)
{
    std::vector<quint64> reads;
    int day = 1;
    for (const int count : {100, 400}) {
        QString document = QStringLiteral("<?cb t=\"202608%1\"?>\n-Fields-:0:1,1:4,2:5,3:9\n").arg(day, 2, 10, QLatin1Char('0'));
        const QString line = FormatShortDate(DateSerial(2026, 8, day)) + QStringLiteral(",-7.00,Same line,Payment\n");
        for (int i = 0; i < count; ++i) {
            document += line;
        }
        ++day;
        SiteRequestSlot& slot = InternetState().RequestSlots[1];
        slot.RequestType = SiteRequestType::AccountLines;
        slot.Code1 = kBank;
        slot.ReplyText = document;
        const std::size_t held = PaymentsOf(kBank).size();
        const quint64 before = db::RecordVisitsForTest();
        ASSERT_TRUE(ImportSyncDataByType(T::SiteDocument, 1, false));
        reads.push_back(db::RecordVisitsForTest() - before);
        ASSERT_EQ(PaymentsOf(kBank).size(), held + std::size_t(count));
    }
    EXPECT_LE(double(reads[1]), 5.0 * double(reads[0])) << reads[0] << " records read for 100 lines, " << reads[1]
                                                        << " for 400";
}

// The balance of an account an import changed is valued when the import
// ends: the Balances page after it takes it kept, and it is the balance
// before plus the lines' amounts.
TEST_F(ImportRunTest, AnImportLeavesTheBalancesItChangedKept)
{
    ListPage().BalanceDate = DateSerial(2026, 12, 31);
    double before = 0;
    ASSERT_TRUE(SafeFindBalance(ListPage().BalanceDate, kBank, before));
    double cash = 0;
    ASSERT_TRUE(CachedFindBalance(ListPage().BalanceDate, kCash, cash));

    Answer(T::DelimitedText, Code::Payments, {1, 4, 5}, QStringLiteral("bank.csv"),
           TextOf(BankRows(3, QStringLiteral("text"), false)));
    ASSERT_EQ(RunIt().value(0), GetResourceText(61, 73));

    const qint64 hits = CachedBalanceHits();
    double after = 0;
    ASSERT_TRUE(CachedFindBalance(ListPage().BalanceDate, kBank, after));
    EXPECT_EQ(CachedBalanceHits(), hits + 1);
    EXPECT_EQ(std::llround(after * 100), std::llround(before * 100) - 3050 + 120000);
    // The account the import did not touch is kept as it was.
    double cashAfter = 0;
    ASSERT_TRUE(CachedFindBalance(ListPage().BalanceDate, kCash, cashAfter));
    EXPECT_EQ(CachedBalanceHits(), hits + 2);
    EXPECT_EQ(cashAfter, cash);
}

// Lines imported without a status column are the bank's own amounts: the
// Payments screen shows them, whatever the source, a document the site
// sent for the account included.
TEST_F(ImportRunTest, BankLinesWithoutAStatusShowTheirAmountsOnThePaymentsScreen)
{
    ASSERT_TRUE(WriteDatabase(Target(QStringLiteral("lines.db")), QStringLiteral("Lines"),
                              {QStringLiteral("Day"), QStringLiteral("Sum"), QStringLiteral("Text")},
                              BankRows(5, QStringLiteral("database"), false)));
    ASSERT_TRUE(office_fuzz::WriteZip(Target(QStringLiteral("lines.xlsx")),
                                      SheetOf(BankRows(4, QStringLiteral("sheet"), false))));
    ExportState().ExcelImportRange.clear();
    ExportState().AccessSourceTable = QStringLiteral("Lines");
    // The XML by the columns' titles, with no kind element either.
    ExportState().TransferTableCode = Code::Payments;
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Lines>\n";
    for (const QStringList& row : BankRows(6, QStringLiteral("xml"), false)) {
        xml += XmlOpenTag(GetResourceText(61, 93), 1).toUtf8() + '\n';
        for (const qint32 column : {1, 4, 5}) {
            xml += XmlElementLine(GetImportExportFieldName(column), row[column == 1 ? 0 : column == 4 ? 1 : 2], 2)
                       .toUtf8() +
                   '\n';
        }
        xml += XmlOpenTag(QLatin1Char('/') + GetResourceText(61, 93), 1).toUtf8() + '\n';
    }
    xml += "</Lines>\n";
    // The site's document gives the kind but no status; its dates are in
    // the user's own date form.
    QString document = QStringLiteral("<?cb t=\"20260701\"?>\n-Fields-:0:1,1:4,2:5,3:9\n");
    for (QStringList row : BankRows(7, QStringLiteral("site"), false)) {
        row[0] = FormatShortDate(DateSerial(2026, 7, row[0].mid(3, 2).toInt()));
        document += row.join(QLatin1Char(',')) + QStringLiteral(",Payment\n");
    }

    struct Case {
        QString text;
        int month;
        std::function<void()> import;
    };
    const auto run = [this](T type, const QString& file, const QByteArray& bytes) {
        return [=, this] {
            Answer(type, Code::Payments, {1, 4, 5}, file, bytes);
            EXPECT_EQ(RunIt().join(u'|').toStdString(), Outcome(2, 2).join(u'|').toStdString());
        };
    };
    const Case cases[] = {
        {QStringLiteral("text"), 3, run(T::DelimitedText, QStringLiteral("lines.csv"),
                                        TextOf(BankRows(3, QStringLiteral("text"), false)))},
        {QStringLiteral("sheet"), 4, run(T::Spreadsheet, QStringLiteral("lines.xlsx"), QByteArray())},
        {QStringLiteral("database"), 5, run(T::DesktopDatabase, QStringLiteral("lines.db"), QByteArray())},
        {QStringLiteral("xml"), 6, run(T::Xml, QStringLiteral("lines.xml"), xml)},
        {QStringLiteral("site"), 7,
         [&document] {
             SiteRequestSlot& slot = InternetState().RequestSlots[1];
             slot.RequestType = SiteRequestType::AccountLines;
             slot.Code1 = kBank;
             slot.ReplyText = document;
             EXPECT_TRUE(ImportSyncDataByType(T::SiteDocument, 1, false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        c.import();

        ChooseMenuItem(QStringLiteral("Payments"));
        ListPage().PaymentsAccount = kBank;
        ListFilterValues().AccountFilter = kBank;
        ShowScreen();
        // What each row of the page drew, by the row its text stands in.
        std::map<int, QStringList> rows;
        const auto connection = QObject::connect(
            Window().MainCanvas, &OVCanvas::TextDrawn, Window().MainCanvas, [&rows](const QRect& at, const QString& text) {
                rows[(at.center().y() - LayoutMetrics().ListTop) / LayoutMetrics().RowMetrics[0]] << text;
            });
        // The month of the lines chosen, as a choice in the month list goes
        // there.
        GoToDate(DateSerial(2026, c.month, 1), true);
        ShellServices().RedrawTitleLine();
        Settle();
        QObject::disconnect(connection);
        SaveWindowPicture(QStringLiteral("import_lines_%1.png").arg(c.text));
        for (const auto& [suffix, amount] : {std::pair{QStringLiteral(" rent"), -30.5}, std::pair{QStringLiteral(" pay"), 1200.0}}) {
            const QString description = c.text + suffix;
            const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                          [&](const auto& r) { return r.second.contains(description); });
            ASSERT_NE(row, rows.cend()) << description.toStdString() << " is not on the page";
            EXPECT_TRUE(row->second.contains(FormatAmount(amount)))
                << description.toStdString() << ": " << row->second.join(u'|').toStdString();
        }
    }
}

TEST_F(ImportRunTest, AnUnreadableSourceReadsNothing)
{
    Answer(T::DelimitedText, Code::Vendors, {0}, QStringLiteral("missing.txt"), QByteArray());
    const Tables before = InMemory();
    EXPECT_EQ(RunIt(), QStringList({GetResourceText(61, 86)}));
    EXPECT_EQ(InMemory(), before);
}

// A first line past the limit of a line is named with the limit, not left
// at "the file could not be read".
TEST_F(ImportRunTest, AFirstLineTooLongNamesTheLimit)
{
    Answer(T::DelimitedText, Code::Vendors, {0}, QStringLiteral("long.txt"),
           QByteArray((1 << 20) + 10, 'x') + "\nBaker\n");
    const Tables before = InMemory();
    EXPECT_EQ(RunIt(), QStringList({GetResourceText(61, 86), QStringLiteral("Line 1: the line is longer than 1 MiB")}));
    EXPECT_EQ(InMemory(), before);
}

// A lone zero byte in a UTF-8 file is named with its line, the file still
// read as UTF-8 up to it (not as UTF-16, which it would be had a zero
// stood in every other place), and nothing is stored.
TEST_F(ImportRunTest, ALoneZeroByteIsNamedWithItsLine)
{
    QByteArray text;
    for (int i = 0; i < 1000; ++i) {
        text += "B\xc3\xa4" "cker " + QByteArray::number(i) + '\n';
    }
    text += QByteArray("Ba\0ker\nCook\n", 13);
    Answer(T::DelimitedText, Code::Vendors, {0}, QStringLiteral("zero.txt"), text);
    const Tables before = InMemory();
    EXPECT_EQ(RunIt(), QStringList({GetResourceText(61, 86),
                                    QStringLiteral("Line 1001: a zero byte (NUL) stands at character 3, and no text "
                                                   "holds one"),
                                    GetResourceText(61, 581)}));
    EXPECT_EQ(InMemory(), before);
}

// A file broken in its last record stores nothing of the records before it,
// in memory and in the files, and the page names the line.
TEST_F(ImportRunTest, AFileBrokenInItsLastRecordStoresNothing)
{
    struct Case {
        const char* what;
        T type;
        Code code;
        QByteArray bytes;
        QString line;
    };
    const Case cases[] = {
        {"XML closing what was never opened", T::Xml, Code::Vendors,
         "<Vendors>\n<Record>\n<Name>One</Name>\n</Record>\n<Record>\n<Name>Two</Name>\n</Record>\n</Vendors>\n</Vendors>\n",
         QStringLiteral("Line 9:")},
        {"QIF of everything broken in its actions", T::Qif, Code::QifEverything,
         QifFile(2, 3, 4) + "!Type:Bank\nD3/9/26\nT-1\n</x>\n", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.type, c.code, {0}, QStringLiteral("broken.txt"), c.bytes);
        const Tables memory = InMemory();
        const Tables disk = OnDisk();
        const QStringList accounts = AccountNames();
        const QStringList lines = RunIt();
        if (c.line.isEmpty()) {
            // This one is whole after all: the readers pass over what they
            // do not know. Nothing to undo then.
            EXPECT_FALSE(IsFailure(lines)) << lines.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], GetResourceText(61, 86));
        EXPECT_TRUE(lines[1].startsWith(c.line)) << lines[1].toStdString();
        EXPECT_EQ(lines[2], GetResourceText(61, 581));
        EXPECT_EQ(InMemory(), memory);
        EXPECT_EQ(OnDisk(), disk);
        EXPECT_EQ(AccountNames(), accounts);
        EXPECT_EQ(ExportState().TransferTableCode, c.code);
    }
}

// A write refused for want of space, as on a full disk or quota: the page
// says the disk is full, not that the file could not be read, and nothing
// is stored; any other refused write keeps the general headline. A box, if
// one is shown, names the disk too, never a procedure error.
TEST_F(ImportRunTest, AFullDiskIsNamedAndNothingIsStored)
{
    const struct {
        int error;
        bool full;
    } cases[] = {{ENOSPC, true}, {EDQUOT, true}, {EIO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Answer(T::DelimitedText, Code::Vendors, {0, 1}, QStringLiteral("vendors.txt"),
               "Grocer,fresh food\nBaker,bread\nCobbler,shoes\n");
        const Tables memory = InMemory();
        const Tables disk = OnDisk();
        FaultEnv env;
        env.failNextWrite = c.error;
        db::SetStoreEnv(&env);
        const QStringList lines = RunIt();
        db::SetStoreEnv(nullptr);
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], c.full ? QString::fromLatin1(kImportDiskFullText) : GetResourceText(61, 86));
        EXPECT_EQ(lines[2], GetResourceText(61, 581));
        EXPECT_EQ(InMemory(), memory);
        EXPECT_EQ(OnDisk(), disk);
        for (const QString& text : messages_.Texts()) {
            EXPECT_FALSE(text.startsWith(QStringLiteral("Error in Procedure"))) << text.toStdString();
        }
    }
}

// A store call refused at any point of a QIF import of everything (accounts
// with their new tables, categories, actions with lines, payments and
// monthly sums): afterwards every table is as before the run, or the run
// ended well and holds all of it.
TEST_F(ImportRunTest, ARefusedStoreCallAnywhereLeavesTheTablesAsBeforeOrTheWholeImport)
{
    Answer(T::Qif, Code::QifEverything, {}, QStringLiteral("all.qif"), QifFile(2, 3, 6));
    FaultEnv env;
    db::SetStoreEnv(&env);

    // What the whole run gives, seen within a group then dropped.
    const auto wholeCounts = [&] {
        db::BeginCommitGroup();
        const QStringList lines = RunIt();
        EXPECT_FALSE(IsFailure(lines)) << lines.join('\n').toStdString();
        const std::map<QString, int> counts = CountsOf(InMemory());
        db::AbandonCommitGroup();
        return counts;
    };
    // The run's first read only gathers the file's dates and stores nothing
    // (a fault there is passed over); the calls after it, where the storing
    // is, are counted from its end in each run itself: how many calls the
    // survey makes varies between runs, and a fault counted from the run's
    // start could land on either side of it.
    long long storingFrom = 0;
    long long storingFault = 0;  // 1: the first call after the survey
    bool surveying = false;
    env.onCall = [&](long long call) {
        if (ExportState().DateSurveyActive) {
            surveying = true;
        } else if (surveying && storingFrom == 0) {
            storingFrom = call;
            if (storingFault > 0) {
                env.failCallNumber = call + storingFault - 1;
            }
        }
    };
    const auto newRun = [&] {
        env.calls = 0;
        surveying = false;
        storingFrom = 0;
    };

    // The calls of a whole run, to spread the faults over.
    const Tables start = InMemory();
    const std::string strayAtStart = StrayFiles(Folder());
    const std::map<QString, int> whole = wholeCounts();
    EXPECT_EQ(InMemory(), start) << "the dropped group left nothing";
    newRun();
    db::BeginCommitGroup();
    RunIt();
    const long long surveyCalls = storingFrom - 1;
    const long long storingCalls = env.calls - surveyCalls;
    db::AbandonCommitGroup();
    ASSERT_GT(surveyCalls, 0) << "the survey was not seen";
    ASSERT_GT(storingCalls, 20);

    // A few faults in the survey, and faults dense enough over the calls
    // after it to land several times in each stretch of the storing (its
    // writes come in a few stretches of about ten calls, between reads and
    // tidying whose faults are passed over).
    struct Fault {
        long long call;         // counted from the run's start, or
        long long storingCall;  // counted from the survey's end
    };
    std::vector<Fault> faults;
    for (long long n = 1; n <= surveyCalls; n += std::max<long long>(1, surveyCalls / 4)) {
        faults.push_back({n, 0});
    }
    // Dense enough that faults land in the storing stretches, which are
    // followed by the valuing of the stored accounts' balances.
    const long long step = std::max<long long>(1, storingCalls / 48);
    for (long long k = 1; k <= storingCalls + 20; k += step) {
        faults.push_back({0, k});
    }

    int failed = 0;
    // The tables before each run: those the last run left (read for its
    // checks), and what a whole run gives from there.
    Tables memory = start;
    Tables disk = OnDisk();
    std::map<QString, int> expected = whole;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(testing::Message() << (fault.call > 0 ? "survey call " : "call after the survey ")
                                        << std::max(fault.call, fault.storingCall) << " of "
                                        << (fault.call > 0 ? surveyCalls : storingCalls));
        newRun();
        env.failCallNumber = fault.call;
        storingFault = fault.storingCall;
        const QStringList lines = RunIt();
        env.failCallNumber = 0;
        storingFault = 0;
        const Tables memoryAfter = InMemory();
        const Tables diskAfter = OnDisk();
        if (IsFailure(lines)) {
            ++failed;
            ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
            EXPECT_EQ(memoryAfter, memory);
            EXPECT_EQ(diskAfter, disk);
        } else {
            EXPECT_EQ(CountsOf(memoryAfter), expected);
            EXPECT_EQ(diskAfter, memoryAfter);
            expected = wholeCounts();
        }
        // Nothing of a refused run lies in the folder: no file of a table it
        // made, no lock file of one.
        EXPECT_EQ(StrayFiles(Folder()), strayAtStart);
        memory = memoryAfter;
        disk = diskAfter;
    }
    EXPECT_GT(failed, 5) << "the faults reached the run";
}

// The machine stopping at points spread over a whole "all" run (every store
// call from there fails, then the process's tables are forgotten as a
// killed process's are): its files hold the tables as before the run or
// the whole import, never a part of it.
TEST_F(ImportRunTest, AStopAnywhereLeavesTheFilesAsBeforeOrTheWholeImport)
{
    const QByteArray file = QifFile(2, 3, 6);
    const auto answer = [&] { Answer(T::Qif, Code::QifEverything, {}, QStringLiteral("all.qif"), file); };
    answer();
    FaultEnv env;
    db::SetStoreEnv(&env);
    env.calls = 0;
    db::BeginCommitGroup();
    EXPECT_FALSE(IsFailure(RunIt()));
    const long long calls = env.calls;
    const std::map<QString, int> whole = CountsOf(InMemory());
    db::AbandonCommitGroup();
    ASSERT_GT(calls, 20);
    const Tables before = OnDisk();
    const std::string strayAtStart = StrayFiles(Folder());

    int stoppedBefore = 0;
    int stoppedWhole = 0;
    // The run's end folds every table it wrote, more calls than the import
    // itself: the stops are spread finely enough to fall before its commit.
    const long long step = std::max<long long>(1, calls / 16);
    for (long long n = step / 2; n <= calls + step; n += step) {
        SCOPED_TRACE(testing::Message() << "stop after call " << n << " of " << calls);
        env.calls = 0;
        env.crashAfter = n;
        RunIt();
        db::AbandonAllTablesForTest();
        env.crashAfter = -1;
        const Tables after = OnDisk();
        if (after == before) {
            ++stoppedBefore;
        } else {
            EXPECT_EQ(CountsOf(after), whole) << "a part of the import reached the files";
            for (const auto& [name, count] : CountsOf(after)) {
                if (whole.count(name) == 0 || whole.at(name) != count) {
                    std::cout << "differs: " << name.toStdString() << " " << count << " whole "
                              << (whole.count(name) ? whole.at(name) : -1) << " before "
                              << CountsOf(before)[name] << " existed " << before.count(name) << std::endl;
                }
            }
            for (const auto& [name, count] : whole) {
                if (after.count(name) == 0) {
                    std::cout << "only whole: " << name.toStdString() << std::endl;
                }
            }
            ++stoppedWhole;
            break;  // the next run would start from the whole import
        }
        db::SetStoreEnv(nullptr);
        Restart();
        ASSERT_TRUE(StartAndSettle());
        // The start took away whatever the stopped run had begun to make.
        EXPECT_EQ(StrayFiles(Folder()), strayAtStart);
        Prepare();
        answer();
        db::SetStoreEnv(&env);
    }
    EXPECT_GT(stoppedBefore, 3);
}

// The accounts of the profile, by identifier.
std::set<qint32> AccountIds()
{
    std::set<qint32> ids;
    db::Handle h = 0;
    if (OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            ids.insert(qint32(FieldNumber(h, 0)));
        }
        db::CloseDatabase(h);
    }
    return ids;
}

// Payments tables left under the identifiers new accounts will take (as a
// crash or a hand copy leaves them while the program runs): each account
// the import makes starts with tables of its own, the files found set
// aside, whole.
TEST_F(ImportRunTest, AnAccountTheImportMakesNeverTakesAFileLeftUnderItsIdentifier)
{
    const std::set<qint32> before = AccountIds();
    constexpr qint32 kForeignAction = 424242;
    std::vector<qint32> planted;
    for (qint32 id = 10000; id < 10040; ++id) {
        if (before.count(id) == 0) {
            table_test::MakeTable(PaymentsTableFileName(id), PaymentsSchema, {{{pfActionID, kForeignAction}}});
            planted.push_back(id);
        }
    }
    db::AbandonAllTablesForTest();
    Answer(T::Qif, Code::QifEverything, {}, QStringLiteral("all.qif"), QifFile(2, 3, 6));
    const QStringList lines = RunIt();
    ASSERT_FALSE(IsFailure(lines)) << lines.join('\n').toStdString();
    std::set<qint32> made;
    for (const qint32 id : AccountIds()) {
        if (before.count(id) == 0) {
            made.insert(id);
        }
    }
    ASSERT_EQ(made.size(), 2u);
    for (const qint32 id : made) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(std::find(planted.begin(), planted.end(), id) != planted.end()) << "a file lay under it";
        for (const PaymentRecord& p : PaymentsOf(id)) {
            EXPECT_NE(p.ActionID, kForeignAction);
        }
        EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("/set-aside/P%1.pdb").arg(id)));
    }
}

// The child of the test below: this test program run again with
// CH_IMPORT_KILL_OUT set. It notes its data folder and its tables before
// the run there, then runs a QIF import of everything and kills itself,
// as another process would, when the store makes call CH_IMPORT_KILL_AT;
// a run that ends first notes its count of calls.
class ImportRunKillChild : public ImportRunTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("CH_IMPORT_KILL_OUT")) {
            GTEST_SKIP() << "only run as a child of the import kill test";
        }
        ImportRunTest::SetUp();
    }
};

void WriteNote(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray ReadNote(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ImportRunKillChild, DISABLED_Main)
{
    const QString out = qEnvironmentVariable("CH_IMPORT_KILL_OUT");
    const long long killAt = qEnvironmentVariable("CH_IMPORT_KILL_AT").toLongLong();
    Answer(T::Qif, Code::QifEverything, {}, QStringLiteral("all.qif"), QifFile(2, 3, 6));
    CopyTableFiles(Folder(), out + QStringLiteral("/before"));
    WriteNote(out + QStringLiteral("/folder"), Folder().toUtf8());
    FaultEnv env;
    env.onCall = [killAt](long long call) {
        if (call == killAt) {
            ::kill(::getpid(), SIGKILL);
        }
    };
    // As a large import does: the group writes what it holds as pieces
    // while it goes on.
    db::SetGroupHeldLimit(qEnvironmentVariable("CH_IMPORT_HELD_LIMIT").toULongLong());
    db::SetStoreEnv(&env);
    const QStringList lines = RunIt();
    db::SetGroupHeldLimit(0);
    db::SetStoreEnv(nullptr);
    EXPECT_FALSE(IsFailure(lines)) << lines.join('\n').toStdString();
    CopyTableFiles(Folder(), out + QStringLiteral("/whole"));
    WriteNote(out + QStringLiteral("/calls"), QByteArray::number(env.calls));
    WriteNote(out + QStringLiteral("/group-end"), QByteArray::number(env.groupEndCall));
}

// The files of the folder whose names match copied into copy (made).
void CopyFiles(const QString& folder, const QString& copy, const QStringList& patterns)
{
    QDir().mkpath(copy);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files)) {
        EXPECT_TRUE(QFile::copy(dir.filePath(name), copy + QLatin1Char('/') + name));
    }
}

// The start's look at a data folder: located, swept, account tables no
// account owns set aside. The names set aside.
QStringList StartOn(const QString& folder)
{
    DataStore().DataFolder = folder;
    LocateDataFolderFiles(folder);
    const QStringList setAside = RemoveDataFolderLeftovers(folder);
    db::AbandonAllTablesForTest();
    return setAside;
}

// The import process killed at seeded random points of a QIF import of
// everything that makes accounts (each a child process on a folder of its
// own, writing what its group holds as pieces as a large import does),
// and at its last calls: afterwards the files hold every table as before
// the run or as after the whole run, never between; the next start leaves
// no marker. Neither when a person removed the group's marker before that
// start, nor when the table files copied by hand before it are put back
// after it, does a start keep a new account's table of a run that did not
// count: it sets it aside, so the account that takes the identifier next
// starts empty.
TEST(ImportRunKill, AKilledImportLeavesEveryTableAsBeforeOrAsAfterTheWholeRun)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    struct Trial {
        bool killed = false;
        Tables before;
        Tables after;
        Tables whole;
        long long calls = 0;
        long long groupEnd = 0;  // the call that ended the import's group
        std::string stray;  // before the folder was opened again
        bool markers = false;  // the kill left a group's marker
        int setAside = 0;      // tables the later starts set aside
    };
    int runs = 0;
    const auto run = [&](long long killAt) {
        Trial t;
        const QString out = root.filePath(QStringLiteral("run%1").arg(++runs));
        QDir().mkpath(out);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CH_IMPORT_KILL_OUT"), out);
        env.insert(QStringLiteral("CH_IMPORT_KILL_AT"), QString::number(killAt));
        env.insert(QStringLiteral("CH_IMPORT_HELD_LIMIT"), QStringLiteral("256"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The child's own folders stay where this test removes them.
        env.insert(QStringLiteral("TMPDIR"), out);
        child.setProcessEnvironment(env);
        child.start(QString::fromLocal8Bit(exe), {QStringLiteral("--gtest_filter=ImportRunKillChild.DISABLED_Main"),
                                                 QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(child.waitForFinished(300000)) << "the child hung";
        t.killed = child.exitStatus() == QProcess::CrashExit && child.exitCode() == SIGKILL;
        if (!t.killed) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().right(3000).toStdString()
                                           << child.readAllStandardError().right(3000).toStdString();
        }
        const QString folder = QString::fromUtf8(ReadNote(out + QStringLiteral("/folder")));
        t.before = TablesIn(out + QStringLiteral("/before"));
        t.after = TablesOnDisk(folder, out + QStringLiteral("/after"));
        t.whole = TablesIn(out + QStringLiteral("/whole"));
        t.calls = ReadNote(out + QStringLiteral("/calls")).toLongLong();
        t.groupEnd = ReadNote(out + QStringLiteral("/group-end")).toLongLong();
        t.stray = StrayFiles(folder);
        t.markers = !QDir(folder).entryList({QStringLiteral("pending-*")}, QDir::Files).isEmpty();
        // What a person may do before the next start: remove the marker
        // (the folder copied without it), or copy the table files away.
        const QString unmarked = out + QStringLiteral("/unmarked");
        CopyFiles(folder, unmarked, {QStringLiteral("*.pdb"), QStringLiteral("*.pdb.jnl")});
        const QString byHand = out + QStringLiteral("/byhand");
        CopyFiles(folder, byHand, {QStringLiteral("*.pdb")});
        // The next start's look at the folder: whatever the killed run had
        // begun to make goes, every table stays, and so does no marker.
        StartOn(folder);
        EXPECT_EQ(StrayFiles(folder), "") << "left by the kill: " << t.stray;
        EXPECT_EQ(TablesOnDisk(folder, out + QStringLiteral("/swept")), t.after);
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("pending-*")}, QDir::Files), QStringList());
        // The marker removed by hand: the new accounts' tables are set
        // aside, whole, and the tables read as before or whole.
        const QStringList asideUnmarked = StartOn(unmarked);
        t.setAside += int(asideUnmarked.size());
        EXPECT_EQ(TablesIn(unmarked), t.after) << "set aside: " << asideUnmarked.join(QStringLiteral(", ")).toStdString();
        for (const QString& name : asideUnmarked) {
            EXPECT_TRUE(QFile::exists(unmarked + QStringLiteral("/set-aside/") + name)) << name.toStdString();
        }
        // The hand copy put back over the swept folder, and a start again.
        const QDir copied(byHand);
        for (const QString& name : copied.entryList({QStringLiteral("*.pdb")}, QDir::Files)) {
            QFile::remove(folder + QLatin1Char('/') + name);
            EXPECT_TRUE(QFile::copy(copied.filePath(name), folder + QLatin1Char('/') + name));
        }
        t.setAside += int(StartOn(folder).size());
        EXPECT_EQ(TablesIn(folder), t.after) << "after the hand copy was put back";
        return t;
    };

    const Trial whole = run(-1);
    ASSERT_FALSE(whole.killed);
    ASSERT_GT(whole.calls, 20);
    ASSERT_FALSE(whole.before.empty());
    ASSERT_NE(whole.whole, whole.before) << "the whole run stored something";

    QRandomGenerator rng(20261216);
    int killedBefore = 0;
    int killedWhole = 0;
    int swept = 0;
    int marked = 0;
    int setAside = 0;
    constexpr int kRandomKills = 6;
    // Late in the group: the new accounts' tables are written, the group's
    // end not yet.
    ASSERT_GT(whole.groupEnd, 40);
    const std::vector<long long> lateKills{whole.groupEnd * 9 / 10, whole.groupEnd - 40, whole.groupEnd - 12};
    const int kKills = kRandomKills + int(lateKills.size());
    for (int i = 0; i < kKills; ++i) {
        const long long at = i < kRandomKills ? 1 + rng.bounded(quint32(whole.calls)) : lateKills[i - kRandomKills];
        SCOPED_TRACE(testing::Message() << "killed at store call " << at << " of " << whole.calls);
        const Trial t = run(at);
        EXPECT_TRUE(t.killed);
        // Every child starts from the same tables, so the whole run is the
        // same for each.
        ASSERT_EQ(t.before, whole.before);
        swept += t.stray.empty() ? 0 : 1;
        marked += t.markers ? 1 : 0;
        setAside += t.setAside;
        if (t.after == t.before) {
            ++killedBefore;
        } else {
            EXPECT_EQ(t.after, whole.whole) << "a part of the import reached the files";
            ++killedWhole;
        }
    }
    std::cout << "killed " << kKills << " times: " << killedBefore << " left the tables as before, " << killedWhole
              << " as after the whole run; in " << swept << " the next start took stray files away, " << marked
              << " left a marker, and the starts after a hand copy or a removed marker set aside " << setAside
              << " tables" << std::endl;
    EXPECT_GT(killedBefore, 0);
    EXPECT_GT(marked, 0);
    EXPECT_GT(setAside, 0) << "a kill left a new account's tables";
}

}  // namespace

namespace {

// Through the real wizard: the QIF file chosen in the chooser, "all" on the
// table page, and the run page with its counts.
TEST_F(ImportRunTest, TheWizardImportsAQifFileOfEverythingOnItsRunPage)
{
    MakeFile(QStringLiteral("household.qif"), QifFile(2, 3, 10));
    TransferAnswers().ChooserFolder = TempPath();
    const int actions = table_test::RecordCountOf(TableNumber::Actions);
    Start(kImportWizardKind);
    Run({Row(2), N(1)});
    const int row = FindListIndexOf(QStringLiteral("household.qif"));
    ASSERT_GE(row, 0);
    PressWizardListRow(Window(), 0, row);
    Settle();
    EXPECT_EQ(ExportState().ExportFormatType, T::Qif);
    Run({N(3), Row(3), N(4), Row(200), N(8)});
    // Every pass counts (as in the test of the run alone): 16 read, 16 stored.
    EXPECT_EQ(WithoutDateOrder(TransferAnswers().RunResultLines).mid(0, 3), Outcome(16, 16));
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::Actions), actions + 10);
    EXPECT_TRUE(Drew(TransferCountMessage(16, 83)));
    SaveWindowPicture(QStringLiteral("import_run_page.png"));
    // Nothing is left in the folder that no table owns (a lock file of a
    // table made and deleted on the way stood there after every import).
    EXPECT_EQ(StrayFiles(Folder()), "");
}

}  // namespace
