// The export run end to end in the running program: the wizard's answers
// put in the run state, the run started as the run page starts it, and the
// file it left read back; the report exporters on small data folders; the
// failures of the target, each leaving the old file as it was.
#include "exchange_fixture.h"
#include "fund_table_support.h"

#include "../money/money_test_support.h"

#include "../export/office_tools.h"

#include "exchange/export_run.h"
#include "exchange/report_exports.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_modules.h"
#include "export/field_texts.h"
#include "export/transfer_targets.h"
#include "foundation/dates.h"
#include "language/text_direction.h"
#include "lists/list_seams.h"
#include "lists/list_texts.h"
#include "lookups/fund_tables.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "platform/office/office_stages.h"
#include "platform/runtime/text_file.h"
#include "shell/screen_switching.h"
#include "shell/shell_state.h"

#include <QBuffer>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace exchange_test;

constexpr qint32 kDescription = 10;
constexpr qint32 kActionDate = 11;

class ExportRunTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Settings().ExportPeriodStart = D(2026, 1, 1);
        Settings().ExportPeriodEnd = D(2026, 12, 31);
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ActionsMonthMode = 0;
        // The rows alone: the title row has tests of its own.
        Settings().ExportWithTitles = 0;
    }

    void TearDown() override
    {
        platform::SetOfficeFailureHook({});
        ExchangeTest::TearDown();
    }

    QString Target(const QString& name) const { return TempPath() + QLatin1Char('/') + name; }

    // The wizard's answers: type, table code, the columns in order, the file.
    void Answer(T type, qint32 code, const std::vector<qint32>& columns, const QString& file = {})
    {
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.TransferTableCode = ImportExportTableCode(code);
        s.ExportFilePath = file.isEmpty() ? QString() : Target(file);
        s.XmlRootName = QStringLiteral("Export");
        // The field page's chosen list.
        platform::ListControl& chosen = LS(1);
        chosen.clear();
        for (const qint32 id : columns) {
            chosen.addItem(QStringLiteral("c%1").arg(id), id);
        }
    }

    // The run as the run page starts it; the lines it wrote there.
    QStringList RunIt() { return RunOnPage(TransferWizardServices().RunExport); }

    // A list table's outcome names what it wrote and what the filters left
    // out; a report's only what it wrote.
    static QStringList Succeeded(qint32 count, qint32 leftOut = 0)
    {
        return {GetResourceText(61, 72), TransferCountMessage(count, 82), TransferCountMessage(leftOut, 743)};
    }
    static QStringList ReportSucceeded(qint32 count) { return {GetResourceText(61, 72), TransferCountMessage(count, 82)}; }

    // The text lines of an exported file, its byte-order mark left out.
    static QStringList FileLines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no file " << path.toStdString();
            return {};
        }
        QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
        }
        return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // One cash action a day from the first date, described "A01", "A02"...
    static void StoreDailyActions(double first, int count)
    {
        for (int i = 0; i < count; ++i) {
            Store(Single(kCash, first + i, 10 + i, QStringLiteral("A%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        }
    }

    // The first field of every line.
    static QStringList FirstFields(const QStringList& lines)
    {
        QStringList out;
        for (const QString& line : lines) {
            out << line.section(QLatin1Char(','), 0, 0);
        }
        return out;
    }

    static void AddBalance(qint32 account, double date, double balance)
    {
        const AFCoreDatabase::Handle h = OpenBalancesDatabase(account, OpenModeReadWrite);
        ASSERT_NE(h, 0);
        BalanceRecord b;
        b.Date = date;
        b.Balance = balance;
        AFCoreDatabase::AddNew(h);
        WriteRecordFrom(h, b);
        AFCoreDatabase::UpdateRecord(h);
        SortBalancesDatabase(h);
        AFCoreDatabase::CloseDatabase(h);
    }

    // A payment of the account; a fixed one counts its amount, an unfixed
    // one in another currency needs a rate.
    static void AddPayment(qint32 account, double date, double amount, qint32 currency = 1, bool fixed = true)
    {
        const AFCoreDatabase::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
        ASSERT_NE(h, 0);
        PaymentRecord p;
        p.PaymentTime = date;
        p.ActionTime = date;
        p.PaymentAmount = amount;
        p.OrigAmount = amount;
        p.CurrencyID = currency;
        p.PaymentInfo = fixed ? InfoFixed : 0;
        AFCoreDatabase::AddNew(h);
        WriteRecordFrom(h, p);
        AFCoreDatabase::UpdateRecord(h);
        SortPaymentsDatabase(h);
        AFCoreDatabase::CloseDatabase(h);
    }

    static void EmptyAccountTables(qint32 account)
    {
        for (const AFCoreDatabase::Handle h :
             {OpenPaymentsDatabase(account, OpenModeReadWrite), OpenBalancesDatabase(account, OpenModeReadWrite)}) {
            ASSERT_NE(h, 0);
            AFCoreDatabase::DeleteAllRecords(h);
            AFCoreDatabase::CloseDatabase(h);
        }
    }
};

TEST_F(ExportRunTest, OnlyTheActionsOfTheExportPeriodAreWrittenAndCounted)
{
    Store(Single(kCash, D(2025, 12, 31), 1, QStringLiteral("before")));
    Store(Single(kCash, D(2026, 1, 1), 2, QStringLiteral("first")));
    Store(Single(kCash, D(2026, 6, 15), 3, QStringLiteral("middle")));
    Store(Single(kCash, D(2026, 12, 31), 4, QStringLiteral("last")));
    Store(Single(kCash, D(2027, 1, 1), 5, QStringLiteral("after")));
    Answer(T::DelimitedText, 203, {kDescription, kActionDate}, QStringLiteral("actions.txt"));
    EXPECT_EQ(RunIt(), Succeeded(3, 2));
    const QStringList lines = FileLines(Target(QStringLiteral("actions.txt")));
    EXPECT_EQ(FirstFields(lines), (QStringList{QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("last")}))
        << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.value(1).section(u',', 1), FormatShortDate(D(2026, 6, 15)));
}

// The run pages with the longest page the list has, whatever the screen
// shows: more actions than that give two pages.
TEST_F(ExportRunTest, AListLongerThanAPageIsWrittenWholeInTheScreensOrder)
{
    const int count = kMaxRecInPage + 7;
    StoreDailyActions(D(2026, 3, 1), count);
    QStringList ascending;
    for (int i = 1; i <= count; ++i) {
        ascending << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (const quint8 mode : {quint8(0), quint8(2)}) {
        SCOPED_TRACE(int(mode));
        Settings().ActionsMonthMode = mode;
        ListPage().MaxRecInPage = 10;
        Answer(T::DelimitedText, 203, {kDescription}, QStringLiteral("long.txt"));
        EXPECT_EQ(RunIt(), Succeeded(count));
        EXPECT_EQ(FileLines(Target(QStringLiteral("long.txt"))), mode == 2 ? descending : ascending);
        // The screen keeps its own page.
        EXPECT_EQ(ListPage().MaxRecInPage, 10);
    }
}

TEST_F(ExportRunTest, EveryFileTypeHoldsTheRowsReadBack)
{
    StoreDailyActions(D(2026, 2, 1), 3);
    const std::vector<qint32> columns = {kDescription, 0};
    {
        Answer(T::FixedWidthText, 203, columns, QStringLiteral("a.fix"));
        EXPECT_EQ(RunIt(), Succeeded(3));
        const QStringList lines = FileLines(Target(QStringLiteral("a.fix")));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0].left(20).trimmed(), QStringLiteral("A01"));
    }
    {
        Settings().QifExportEncoding = 2;
        Answer(T::Qif, 203, {kActionDate, 0, kDescription}, QStringLiteral("a.qif"));
        EXPECT_EQ(RunIt(), Succeeded(3));
        const QStringList lines = FileLines(Target(QStringLiteral("a.qif")));
        // The account's block first, then its type and its three cash
        // actions, dates year first, the description as the memo.
        EXPECT_EQ(lines.value(0), QStringLiteral("!Account")) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("!Type:Cash"))) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.count(QStringLiteral("!Account")), 1) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.count(QStringLiteral("^")), 1 + 3);
        EXPECT_TRUE(lines.contains(QStringLiteral("T10")));
        EXPECT_TRUE(lines.contains(QStringLiteral("D2026-02-01")));
        EXPECT_TRUE(lines.contains(QStringLiteral("MA01")));
    }
    {
        Answer(T::Xml, 203, columns, QStringLiteral("a.xml"));
        EXPECT_EQ(RunIt(), Succeeded(3));
        const QString xml = Target(QStringLiteral("a.xml"));
        EXPECT_EQ(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"),
                                                  QStringLiteral("string(/Export/Record[3]/c10)"), xml}),
                  QStringLiteral("A03"));
    }
    {
        Answer(T::Spreadsheet, 203, columns, QStringLiteral("a.xlsx"));
        EXPECT_EQ(RunIt(), Succeeded(3));
        const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
        const QString book = Target(QStringLiteral("a.xlsx"));
        EXPECT_EQ(XPath(book, sheet, QStringLiteral("count(//*[local-name()='row'])")), QStringLiteral("3"));
        EXPECT_EQ(XPath(book, sheet, QStringLiteral("string(//*[local-name()='c'][@r='B2']/*[local-name()='v'])")),
                  QStringLiteral("11"));
    }
    {
        Answer(T::WordDocument, 203, columns, QStringLiteral("a.docx"));
        EXPECT_EQ(RunIt(), Succeeded(3));
        EXPECT_EQ(XPath(Target(QStringLiteral("a.docx")), QStringLiteral("word/document.xml"),
                        QStringLiteral("count(//*[local-name()='tr'])")),
                  QStringLiteral("4"));
    }
    {
        Answer(T::DesktopDatabase, 203, columns, QStringLiteral("a.sqlite"));
        EXPECT_EQ(RunIt(), Succeeded(3));
        EXPECT_EQ(RunTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), Target(QStringLiteral("a.sqlite")),
                                                  QStringLiteral("SELECT group_concat(c10, '|') FROM Export")}),
                  QStringLiteral("A01|A02|A03"));
    }
    {
        // The e-mail export: no file, the rows handed to the site, the
        // address kept as setting 201.
        QString sentText;
        ExportServices().SendExportEmail = [&sentText] {
            sentText = ExportState().EmailExportText;
            return true;
        };
        Settings().VendorsAndPersonsColumns[0] = QStringLiteral("me@example.org");
        Answer(T::Email, 203, columns);
        EXPECT_EQ(RunIt(), Succeeded(3));
        EXPECT_EQ(sentText.count(QStringLiteral("A0")), 3) << sentText.toStdString();
        Settings().VendorsAndPersonsColumns[0].clear();
        EXPECT_EQ(ReadDefaultStr(201, kUseDef), QStringLiteral("me@example.org"));
    }
}

TEST_F(ExportRunTest, AnEmptyXmlExportHoldsTheRootAlone)
{
    Answer(T::Xml, 203, {kDescription}, QStringLiteral("empty.xml"));
    EXPECT_EQ(RunIt(), Succeeded(0));
    const QStringList lines = FileLines(Target(QStringLiteral("empty.xml")));
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\"?>"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("<!--")));
    EXPECT_EQ(lines[2], QStringLiteral("<Export>"));
    EXPECT_EQ(lines[3], QStringLiteral("</Export>"));
}

TEST_F(ExportRunTest, TheCountSentenceFollowsTheLanguagesOrder)
{
    const QString records = GetResourceText(61, 84);
    const QString exported = GetResourceText(61, 82);
    ASSERT_FALSE(records.isEmpty());
    ASSERT_FALSE(exported.isEmpty());
    EXPECT_EQ(TransferCountMessage(12, 82), QStringLiteral("12 ") + records + u' ' + exported + u'.');
    Settings().LanguageName = QStringLiteral("Hebrew");
    // The number in the interface's reading order.
    EXPECT_EQ(TransferCountMessage(12, 82), exported + u' ' + ReverseIfRTL(QStringLiteral("12")) + u' ' + records + u'.');
}

// One record is one record, and a count of one says so in the words the
// language table has for it.
TEST_F(ExportRunTest, ACountOfOneUsesTheLanguagesWordForOneOrMore)
{
    EXPECT_EQ(TransferCountMessage(1, 83), QStringLiteral("1 record(s) stored."));
    EXPECT_EQ(TransferCountMessage(1, 82), QStringLiteral("1 record(s) exported."));
}

// A Persons export to QIF wrote an empty record for each person: the
// persons go out as the file's class list, name and description.
TEST_F(ExportRunTest, PersonsGoToAQifFileAsItsClassList)
{
    AddDanaAndEli();
    Settings().QifExportEncoding = 2;
    Answer(T::Qif, 208, {0, 1}, QStringLiteral("persons.qif"));
    const QStringList result = RunIt();
    EXPECT_EQ(result, Succeeded(2)) << result.join(u'\n').toStdString();
    const QStringList lines = FileLines(Target(QStringLiteral("persons.qif")));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("!Type:Class"), QStringLiteral("NDana"), QStringLiteral("DDana remark"),
                                  QStringLiteral("^"), QStringLiteral("NEli"), QStringLiteral("DEli remark"),
                                  QStringLiteral("^")}))
        << lines.join(u'|').toStdString();
}

TEST_F(ExportRunTest, PaymentsOfTheChosenAccountAreWrittenWithTheirBalancesAndTheScreenComesBack)
{
    Show(ScreenType::Actions, 2);
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    Store(Single(kCash, D(2026, 4, 3), 7, QStringLiteral("one")));
    Store(Single(kCash, D(2026, 4, 20), 5, QStringLiteral("two")));
    Store(Single(kBank, D(2026, 4, 3), 9, QStringLiteral("other account")));
    SetAccountFilter(kCash);
    ListsState().PaymentsDisplayCurrencyID = 2;
    // The run page's frame is up, as when the wizard runs the export.
    WizardState().FrameShown = true;
    Answer(T::DelimitedText, 209, {4, 2}, QStringLiteral("payments.txt"));
    const QStringList result = RunIt();
    const QStringList lines = FileLines(Target(QStringLiteral("payments.txt")));
    // The two payments, each followed by the balance of its day.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(result, Succeeded(4));
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_EQ(Shell().CurrentScreenSubType, 2);
    EXPECT_EQ(ListPage().PaymentsAccount, kCash);
    EXPECT_EQ(ListFilterValues().AccountFilter, kCash);
    EXPECT_EQ(ListsState().PaymentsDisplayCurrencyID, 1) << "the account's own currency";

    // Each row says in a column of its own whether it is a payment or a
    // balance, so that a reader sums the payments alone: 7 + 5, as stored.
    const QString sum = RunTool(QStringLiteral("python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import csv,sys\n"
                                                "rows=list(csv.reader(sys.stdin.read().lstrip('\\ufeff').splitlines()))\n"
                                                "print(len(rows[0]),sum(float(r[0]) for r in rows if r[2]==sys.argv[1]),"
                                                "sum(1 for r in rows if r[2]==sys.argv[2]))"),
                                 GetResourceText(61, 2), GetResourceText(61, 1)},
                                lines.join(u'\n').toUtf8());
    EXPECT_EQ(sum, QStringLiteral("3 12.0 2"));
    // A QIF file holds the payments alone.
    Settings().QifExportEncoding = 2;
    Answer(T::Qif, 209, {1, 4}, QStringLiteral("payments.qif"));
    EXPECT_EQ(RunIt(), Succeeded(2));
    EXPECT_EQ(FileLines(Target(QStringLiteral("payments.qif"))).count(QStringLiteral("^")), 2);
}

TEST_F(ExportRunTest, BalancesPerAccountRunFromTheLaterFirstToTheEarlierLastDate)
{
    EmptyAccountTables(kBank);
    for (int day = 1; day <= 10; ++day) {
        AddBalance(kBank, D(2016, 1, day), 100 * day);
    }
    AddPayment(kBank, D(2016, 1, 1), 1);
    AddPayment(kBank, D(2039, 12, 31), 1);
    ListFilterValues().AccountFilter = kBank;
    // Date, account, converted, its currency, balance, rate, rate date, exact.
    Answer(T::DelimitedText, 240, {0, 1, 2, 4, 6, 7, 8}, QStringLiteral("b.txt"));
    EXPECT_EQ(RunIt(), ReportSucceeded(10));
    const QStringList lines = FileLines(Target(QStringLiteral("b.txt")));
    ASSERT_EQ(lines.size(), 10);
    const QStringList first = lines[0].split(u',');
    EXPECT_EQ(first, (QStringList{FormatShortDate(D(2016, 1, 1)), GetAccountListName(kBank), QStringLiteral("100"),
                                  QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("-"),
                                  GetResourceText(192, 1)}));
    EXPECT_EQ(lines[9].section(u',', 0, 0), FormatShortDate(D(2016, 1, 10)));

    // Every account: the card and cash have no records and add nothing.
    EmptyAccountTables(kCard);
    EmptyAccountTables(kCash);
    ListFilterValues().AccountFilter = -999;
    EXPECT_EQ(RunIt(), ReportSucceeded(10));
    EXPECT_EQ(FileLines(Target(QStringLiteral("b.txt"))).size(), 10);
    EXPECT_EQ(ListFilterValues().AccountFilter, LS(2).itemData(LS(2).count() - 1));
}

TEST_F(ExportRunTest, TheDistributionListsEveryCategoryOfTheTreeWithATotalColumn)
{
    // 3 with a closed child 4 (child 5 below it), 6 alone.
    save_test::WriteCategoryTree({{3, 0}, {4, 3}, {5, 4}, {6, 0}});
    ASSERT_TRUE(OpenMSumDatabase(1));
    AFCoreDatabase::DeleteAllRecords(DataStore().MonthlySumsHandle);
    for (const auto& [id, month, amount] : std::vector<std::tuple<qint32, int, const char*>>{
             {3, 1, "c 1 10"}, {3, 2, "c 1 20"}, {5, 3, "c 1 5"}}) {
        MSumRecord m;
        m.Date = D(2026, month, 1);
        m.ID = id;
        m.TotalAmountFunction = QString::fromLatin1(amount);
        AFCoreDatabase::AddNew(DataStore().MonthlySumsHandle);
        WriteRecordFrom(DataStore().MonthlySumsHandle, m);
        AFCoreDatabase::UpdateRecord(DataStore().MonthlySumsHandle);
    }
    CloseMSumDatabase();
    Settings().AnalysisPeriodStart = D(2026, 1, 1);
    Settings().AnalysisPeriodEnd = D(2026, 3, 31);
    Answer(T::Spreadsheet, 241, {1, 5}, QStringLiteral("d.xlsx"));
    // The title row is counted with the four category rows.
    EXPECT_EQ(RunIt(), ReportSucceeded(5));
    const QString book = Target(QStringLiteral("d.xlsx"));
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // A text cell holds the index of its shared string.
    const auto cell = [&](const char* ref) {
        const QString c = QStringLiteral("//*[local-name()='c'][@r='%1']").arg(QLatin1String(ref));
        const QString value = XPath(book, sheet, QStringLiteral("string(") + c + QStringLiteral(")"));
        if (XPath(book, sheet, QStringLiteral("string(") + c + QStringLiteral("/@t)")) != QLatin1String("s")) {
            return value;
        }
        return XPath(book, QStringLiteral("xl/sharedStrings.xml"),
                     QStringLiteral("string((//*[local-name()='si'])[%1])").arg(value.toInt() + 1));
    };
    EXPECT_EQ(XPath(book, sheet, QStringLiteral("count(//*[local-name()='row'])")), QStringLiteral("5"));
    // Tree order through the closed node: 3, 4, 5, 6.
    for (const auto& [ref, id] : std::vector<std::pair<const char*, qint32>>{{"A2", 3}, {"A3", 4}, {"A4", 5}, {"A5", 6}}) {
        ASSERT_FALSE(GetCategoryName(id).isEmpty());
        EXPECT_EQ(cell(ref), GetCategoryName(id)) << ref;
    }
    EXPECT_EQ(cell("B2"), QStringLiteral("10"));
    EXPECT_EQ(cell("E2"), QStringLiteral("30"));
    EXPECT_EQ(cell("D4"), QStringLiteral("5"));
    EXPECT_EQ(cell("E5"), QStringLiteral("0"));
    EXPECT_EQ(DataStore().CategoriesBudgetHandle, 0);
    EXPECT_EQ(DataStore().CategoriesHandle, 0);
}

TEST_F(ExportRunTest, TheForecastGivesARowPerDayAndKindWithUnknownBalancesAsQuestionMarks)
{
    for (const qint32 account : {kCard, kBank, kCash}) {
        EmptyAccountTables(account);
    }
    AddBalance(kBank, D(2026, 5, 1), 50);
    AddPayment(kBank, D(2026, 5, 2), 5);
    AddBalance(kCash, D(2026, 4, 1), 7);
    Settings().ListPeriodStart = D(2026, 5, 1);
    Settings().ListPeriodEnd = D(2026, 5, 3);
    Answer(T::DelimitedText, 242, {2, 4, 5}, QStringLiteral("f.txt"));
    EXPECT_EQ(RunIt(), ReportSucceeded(6));
    QStringList lines = FileLines(Target(QStringLiteral("f.txt")));
    ASSERT_EQ(lines.size(), 6);
    // Day, card, bank, cash, total: the display currency is the accounts'.
    EXPECT_EQ(lines[0], FormatShortDate(D(2026, 5, 1)) + QStringLiteral(",0,50,7,57"));
    EXPECT_EQ(lines[3], FormatShortDate(D(2026, 5, 2)) + QStringLiteral(",0,55,7,62"));
    EXPECT_EQ(lines[5], FormatShortDate(D(2026, 5, 3)) + QStringLiteral(",0,55,7,62"));
    EXPECT_EQ(Money().CacheSlotCount, 0) << "the cache is emptied at the end";

    // A payment in a currency without rates: the bank's balance is unknown
    // from that day, and so is the total.
    AddPayment(kBank, D(2026, 5, 3), 4, 2, false);
    EXPECT_EQ(RunIt(), ReportSucceeded(6));
    lines = FileLines(Target(QStringLiteral("f.txt")));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[3], FormatShortDate(D(2026, 5, 2)) + QStringLiteral(",0,55,7,62"));
    EXPECT_EQ(lines[4], FormatShortDate(D(2026, 5, 3)) + QStringLiteral(",0,?,7,?"));
    EXPECT_EQ(lines[5], FormatShortDate(D(2026, 5, 3)) + QStringLiteral(",0,?,7,?"));
}

TEST_F(ExportRunTest, EveryListTableCodeIsWrittenThroughItsScreen)
{
    Store(Single(kCash, D(2026, 2, 1), 3, QStringLiteral("x")));
    // The report by categories lists the categories with a total: 3 and 5,
    // not 4.
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeReadWrite));
    const AFCoreDatabase::Handle categories = DataStore().CategoriesHandle;
    AFCoreDatabase::DeleteAllRecords(categories);
    for (const auto& [id, father, total] : std::vector<std::tuple<qint32, qint32, double>>{{3, 0, 12}, {4, 3, 0}, {5, 4, 7}}) {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        c.CategorySign = 1;
        c.IsOpen = true;
        c.TotalAmount = total;
        AFCoreDatabase::AddNew(categories);
        WriteRecordFrom(categories, c);
        AFCoreDatabase::UpdateRecord(categories);
    }
    CloseCategoriesDatabase();
    // The first column of each table (one with a text): its rows are counted
    // and written.
    for (const qint32 code : {201, 202, 203, 204, 206, 208, 216}) {
        SCOPED_TRACE(code);
        // The report by categories: the category's name.
        Answer(T::DelimitedText, code, {code == 216 ? 12 : 0}, QStringLiteral("t.txt"));
        const QStringList result = RunIt();
        const qint32 count = ExportState().TransferRecordCount;
        EXPECT_EQ(result, Succeeded(count));
        EXPECT_EQ(FileLines(Target(QStringLiteral("t.txt"))).size(), count);
        if (code == 216) {
            EXPECT_EQ(count, 2);
        } else if (code != 202 && code != 208) {
            EXPECT_GT(count, 0);
        }
    }
}

// Each finance values table through its sub-screen: the rates of the export
// period in date order, the table named by the screen's pair or item.
TEST_F(ExportRunTest, EachFinanceValuesTableIsWrittenThroughItsSubScreen)
{
    Settings().FinanceMonthMode = 0;
    ListFilterValues().RateCurrencyIDs = {1, 2};
    Show(ScreenType::Actions, 0);
    // The run page's frame is up, as when the wizard runs the export.
    WizardState().FrameShown = true;
    const QString first = FormatShortDate(D(2026, 1, 1));
    const QString second = FormatShortDate(D(2026, 3, 1));
    for (quint8 sub = 1; sub <= 5; ++sub) {
        SCOPED_TRACE(int(sub));
        ListFilterValues().FinanceItemIDs[sub] = 3;
        const float base = 10.0f * sub;
        // A rate on each side of the period as well.
        money_test::AddRates(FinanceScreenTableName(sub), {{D(2025, 12, 31), base - 1},
                                                           {D(2026, 1, 1), base + 0.5f},
                                                           {D(2026, 3, 1), base + 1.25f},
                                                           {D(2027, 1, 1), base + 2}});
        Answer(T::DelimitedText, 250 + sub, {0, 10 + sub}, QStringLiteral("rates.txt"));
        // The two outside the period are named as left out.
        EXPECT_EQ(RunIt(), Succeeded(2, 2));
        EXPECT_EQ(FileLines(Target(QStringLiteral("rates.txt"))),
                  (QStringList{first + QStringLiteral(",%1.5").arg(10 * sub),
                               second + QStringLiteral(",%1.25").arg(10 * sub + 1)}));
        EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
        EXPECT_EQ(Shell().CurrentScreenSubType, 0);
    }
}

// A fund's yields: the fund chosen on the wizard's fund page, every year it
// has whatever the export period, less the index change of the year, newest
// first as the screen shows them.
TEST_F(ExportRunTest, TheChosenFundsYieldsAreWrittenEveryYear)
{
    fund_fixture::WriteInstitutions({{10, QStringLiteral("Harbor")}, {20, QStringLiteral("Beacon")}});
    fund_fixture::WriteFunds({{153, 1, 10, QStringLiteral("Harbor Gold")}, {101, 1, 20, QStringLiteral("Beacon")}});
    fund_fixture::WriteYields({{153, 1998, 0.08f, 0.01f},
                               {101, 2001, 0.5f},
                               {153, 2001, 0.10f, 0.02f},
                               {153, 2006, 0.04f, 0.0f}});
    const float change2001 = GetYearIndexChange(2001);
    ASSERT_NE(change2001, 0.0f);
    ASSERT_EQ(GetYearIndexChange(1998), 0.0f);
    ListFilterValues().FinanceItemIDs[ProvidentFundYieldsSubScreen] = 101;
    ExportState().YieldsFund = 153;
    Settings().FinanceMonthMode = 2;
    Answer(T::DelimitedText, 256, {0, 1, 2, 3}, QStringLiteral("yields.txt"));
    EXPECT_EQ(RunIt(), Succeeded(3));
    const auto row = [](int year, float yield, float second, float change) {
        return QStringList{QString::number(year), SingleNumberText(yield), SingleNumberText(yield - change),
                           SingleNumberText(yield - second - change)}
            .join(QLatin1Char(','));
    };
    EXPECT_EQ(FileLines(Target(QStringLiteral("yields.txt"))),
              (QStringList{row(2006, 0.04f, 0, 0), row(2001, 0.10f, 0.02f, change2001), row(1998, 0.08f, 0.01f, 0)}));
    // The fund stays the screen's, as the run left it.
    EXPECT_EQ(ListFilterValues().FinanceItemIDs[ProvidentFundYieldsSubScreen], 153);
}

// The failures of the target: 61/85 (with the office line when the office
// program cannot start), no new file, an old one as it was.
TEST_F(ExportRunTest, AFailedTargetLeavesTheOldFileAndSaysSo)
{
    StoreDailyActions(D(2026, 2, 1), 3);
    const QString failed = GetResourceText(61, 85);
    struct Case {
        const char* name;
        T type;
        platform::OfficeStage stage;
        bool officeLine;
    };
    const Case offices[] = {
        {"xlsx", T::Spreadsheet, platform::OfficeStage::Application, true},
        {"docx", T::WordDocument, platform::OfficeStage::Document, false},
        {"sqlite", T::DesktopDatabase, platform::OfficeStage::Save, false},
        {"xlsx", T::Spreadsheet, platform::OfficeStage::Save, false},
    };
    for (const Case& c : offices) {
        SCOPED_TRACE(int(c.type) * 10 + int(c.stage));
        const QString name = QStringLiteral("old.") + QLatin1String(c.name);
        const QString old = MakeFile(name, "old");
        const QStringList files = QDir(TempPath()).entryList(QDir::Files | QDir::Hidden);
        platform::SetOfficeFailureHook([&c](platform::OfficeKind, platform::OfficeStage stage) { return stage == c.stage; });
        Answer(c.type, 203, {kDescription}, name);
        const QStringList lines = RunIt();
        platform::SetOfficeFailureHook({});
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0], failed);
        EXPECT_EQ(lines.contains(OfficeAppFailureText()), c.officeLine) << lines.join(u'|').toStdString();
        EXPECT_FALSE(lines.contains(Succeeded(0)[0]));
        EXPECT_EQ(FileLines(old), QStringList{QStringLiteral("old")});
        EXPECT_EQ(QDir(TempPath()).entryList(QDir::Files | QDir::Hidden), files) << "nothing left beside it";
    }

    // A write the file refuses half-way (the target taken from under the
    // writer after the first row).
    const QString old = MakeFile(QStringLiteral("old.txt"), "old");
    ListSeams& lists = ListServices();
    const auto writer = lists.WriteExportRow;
    lists.WriteExportRow = [writer](int row, quint8 cursor) {
        writer(row, cursor);
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData("x\n");
        ExportState().UnicodeTextFile =
            std::shared_ptr<platform::TextFile>(platform::TextFile::ForReading(std::move(buffer), 1252));
    };
    Answer(T::DelimitedText, 203, {kDescription}, QStringLiteral("old.txt"));
    QStringList lines = RunIt();
    lists.WriteExportRow = writer;
    EXPECT_EQ(lines.value(0), failed);
    EXPECT_EQ(FileLines(old), QStringList{QStringLiteral("old")});

    // A full disk: no file may grow past a few bytes while the run writes.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    lines = RunIt();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(lines.value(0), failed);
    EXPECT_EQ(FileLines(old), QStringList{QStringLiteral("old")});
}

TEST_F(ExportRunTest, AnEmailThatWasNotSentIsNotReportedAsDone)
{
    StoreDailyActions(D(2026, 2, 1), 2);
    // The placeholder the program has until the internet layer installs
    // its sender.
    const ExportSeams installed = ExportServices();
    ResetExportSeams();
    const auto placeholder = ExportServices().SendExportEmail;
    ExportServices() = installed;
    ExportServices().SendExportEmail = placeholder;
    Answer(T::Email, 203, {kDescription});
    EXPECT_EQ(RunIt(), QStringList{GetResourceText(61, 565)});
    EXPECT_EQ(ExportState().TransferRecordCount, 2);
}

// The export wizard as a person goes through it: Actions, delimited text,
// the amount, a file of a folder picked in the chooser that exists already,
// "yes" to replacing it, and the outcome on the run page.
// The Actions list filtered to the groceries: the export wizard names the
// filter on a page of its own before it writes anything, and the outcome
// counts what it wrote and what it left out; chosen, every action is
// written and the list keeps its filter. Each file read by Python's csv
// reader and compared with the stored actions.
TEST_F(ExportRunTest, AnExportUnderTheListsFilterNamesItBeforeWritingAndCountsWhatItLeftOut)
{
    const QStringList stored = {QStringLiteral("salary"), QStringLiteral("groceries"), QStringLiteral("salary"),
                                QStringLiteral("groceries"), QStringLiteral("groceries")};
    for (int i = 0; i < stored.size(); ++i) {
        Store(Single(kCash, D(2026, 3, 1) + i, stored[i] == QStringLiteral("salary") ? 2500 : -40 - i, stored[i]));
    }
    ListFilters& filter = ListFilterValues();
    filter.ActionsTextFilterKind = 4;
    filter.ActionsFilterText = QStringLiteral("groceries");
    Settings().ExportWithTitles = 0;
    QString path;
    // The description and the amount of each written row, by csv.
    const auto rows = [&path] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return RunTool(QStringLiteral("python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import csv,sys\nfor r in csv.reader(sys.stdin.read().lstrip('\\ufeff').splitlines()): "
                                       "print(r[0]+'='+r[1])")},
                       file.readAll())
            .split(u'\n', Qt::SkipEmptyParts);
    };
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all records" : "the filter's records");
        path = Target(all ? QStringLiteral("all.csv") : QStringLiteral("filtered.csv"));
        StartFromMenu(kExportWizardKind);
        // Description and amount, in that order.
        Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(kDescription), Row(0), N(7), Type(path)});
        drawn_.clear();
        Next();
        ASSERT_EQ(Page(), 12) << "the filter is named before anything is written";
        EXPECT_TRUE(Drew(GetResourceText(61, 740) + QStringLiteral(" \"groceries\"")));
        EXPECT_EQ(IdsOf(0), (Ids{1, 2}));
        if (!all) {
            SaveWindowPicture(QStringLiteral("export_filter_page.png"));
        }
        EXPECT_FALSE(QFile::exists(path)) << "nothing written yet";
        Run({Row(all ? 2 : 1), N(8)});
        const QStringList written = rows();
        QStringList expected;
        for (int i = 0; i < stored.size(); ++i) {
            if (all || stored[i] == QStringLiteral("groceries")) {
                expected << stored[i] + u'=' + QString::number(stored[i] == QStringLiteral("salary") ? 2500 : -40 - i);
            }
        }
        EXPECT_EQ(written, expected);
        EXPECT_EQ(TransferAnswers().RunResultLines, all ? Succeeded(5, 0) : Succeeded(3, 2));
        EXPECT_EQ(filter.ActionsTextFilterKind, 4) << "the list keeps its filter";
        EXPECT_EQ(filter.ActionsFilterText, QStringLiteral("groceries"));
        if (!all) {
            SaveWindowPicture(QStringLiteral("export_filter_outcome.png"));
        }
        Finish();
    }
    // Without a filter the run page runs at once.
    filter.ActionsTextFilterKind = 0;
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7), Type(Target(QStringLiteral("unfiltered.csv")))});
    Next();
    EXPECT_EQ(Page(), 8);
    EXPECT_EQ(TransferAnswers().RunResultLines, Succeeded(5, 0));
}

// Each wizard's file box starts from that wizard's own last file, whatever
// was typed since on another page or in the other wizard.
TEST_F(ExportRunTest, EachWizardsFileBoxStartsFromItsOwnLastFile)
{
    StoreDailyActions(D(2026, 2, 1), 2);
    const QString exported = Target(QStringLiteral("exported.txt"));
    const QString imported = MakeFile(QStringLiteral("bank.csv"));
    const auto box = [this] { return Window().AFTextboxDetailed->toPlainText(); };

    StartFromMenu(kImportWizardKind);
    Run({Row(2), N(1)});
    EXPECT_EQ(box(), QString()) << "nothing imported yet";
    Run({Type(imported), N(3)});
    Finish();

    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7)});
    EXPECT_NE(box(), imported) << "not the import's file";
    Run({Type(exported), N(8)});
    ASSERT_TRUE(QFile::exists(exported));
    Finish();

    // Another page's text lands in the path the runs read; the boxes keep
    // their own.
    ExportState().ExportFilePath = QStringLiteral("Checking");
    StartFromMenu(kImportWizardKind);
    Run({Row(2), N(1)});
    EXPECT_EQ(box(), imported);
    Finish();
    ExportState().ExportFilePath = QStringLiteral(",");
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7)});
    EXPECT_EQ(box(), exported);
    Finish();
}

TEST_F(ExportRunTest, TheWizardWritesTheChosenFileAfterTheReplaceQuestion)
{
    StoreDailyActions(D(2026, 2, 1), 3);
    ASSERT_TRUE(QDir(TempPath()).mkpath(QStringLiteral("out")));
    const QString existing = TempPath() + QStringLiteral("/out/mine.txt");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    TransferAnswers().ChooserFolder = TempPath();
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7)});
    for (const QString& text : {QStringLiteral("<out>"), QStringLiteral("mine.txt")}) {
        const int row = FindListIndexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        PressWizardListRow(Window(), 0, row);
        Settle();
    }
    ASSERT_EQ(Window().AFTextboxDetailed->toPlainText(), existing);
    Next();
    ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("FE"));
    PressMessageButton(1);
    EXPECT_EQ(Page(), 8);
    EXPECT_EQ(TransferAnswers().RunResultLines, Succeeded(3));
    EXPECT_TRUE(Drew(TransferCountMessage(3, 82)));
    EXPECT_EQ(ExportState().ExportFilePath, existing);
    EXPECT_EQ(FileLines(existing), (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
    SaveWindowPicture(QStringLiteral("export_run_outcome.png"));
}

}  // namespace
