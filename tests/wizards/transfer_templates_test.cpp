// Import and export templates in the running program: both texts built from
// wizard states and read back, the splitting and the load results, their
// records in Def (gaps, a full range, listing, rename, duplicate, delete),
// and the template pages of the export and import wizards driven by presses.
#include "transfer_flow_support.h"
#include "wizard_presses.h"

#include "wizards/transfer_state.h"
#include "wizards/transfer_templates.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "export/export_state.h"
#include "detail/detail_seams.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"

#include <QFile>
#include <QFontMetrics>

#include <functional>
#include <vector>

namespace {

// What a template keeps, as the wizard state and screen selection hold it.
struct TransferSnapshot {
    // Table and type are held as plain numbers: Snapshot casts them from the export state's enums
    // and Put casts them back, so a case can also use a code that has no name here, such as 0.
    qint32 table = 0;
    qint32 type = 0;
    QString path;
    QString widths;
    QString range;
    qint32 account = 0;
    // The account the import's account page answered for the actions.
    qint32 actionsAccount = 0;
    // Payments (table 209) keep their account in two places. The text stores it once, after the
    // table code, and a load sets both this field and the account filter, so the payments case
    // fills both with 1005.
    qint32 paymentsAccount = 0;
    qint32 financeKind = 0;
    std::array<qint32, 2> rates{};
    // Which slot is used depends on the table: the cases put table 253's item in slot 3 and table
    // 256's fund in slot 6.
    std::array<qint32, 7> items{};
    qint32 country = 0;
    qint32 group = 0;
    qint32 fund = 0;
    // The item data of the chosen list LS(1) in row order. Order and repeats both count, as in 3,
    // 255, 255, 7 where the skip column stands twice.
    std::vector<qint32> columns;

    // The defaulted comparison takes in each member, so a field added here must also be added to
    // Snapshot and Put, or the round trip compares a value that was never read or set.
    bool operator==(const TransferSnapshot&) const = default;
};

// Gathers into one value what is spread over the export state, the list filters, the list page,
// the transfer answers and LS(1). Row texts are left out, because a load may title the columns
// differently from Put.
TransferSnapshot Snapshot()
{
    const ExportStateRecord& ex = ExportState();
    TransferSnapshot s;
    s.table = qint32(ex.TransferTableCode);
    s.type = qint32(ex.ExportFormatType);
    s.path = ex.ExportFilePath;
    s.widths = ex.FixedWidthColumns;
    s.range = ex.ExcelImportRange;
    s.account = ListFilterValues().AccountFilter;
    s.actionsAccount = ex.ImportActionsAccount;
    s.paymentsAccount = ListPage().PaymentsAccount;
    s.financeKind = ListPage().MyFavoritesSubScreen;
    s.rates = ListFilterValues().RateCurrencyIDs;
    s.items = ListFilterValues().FinanceItemIDs;
    s.country = TransferAnswers().YieldsCountry;
    s.group = TransferAnswers().YieldsFundGroup;
    s.fund = ex.YieldsFund;
    for (int row = 0; row < LS(1).count(); ++row) {
        s.columns.push_back(LS(1).itemData(row));
    }
    return s;
}

// The inverse of Snapshot: it writes each field, zeros and empty texts included, so putting a
// default snapshot wipes what an earlier case left behind.
void Put(const TransferSnapshot& s)
{
    ExportStateRecord& ex = ExportState();
    ex.TransferTableCode = ImportExportTableCode(s.table);
    ex.ExportFormatType = ImportExportFileType(s.type);
    ex.ExportFilePath = s.path;
    ex.FixedWidthColumns = s.widths;
    ex.ExcelImportRange = s.range;
    ListFilterValues().AccountFilter = s.account;
    ex.ImportActionsAccount = s.actionsAccount;
    ListPage().PaymentsAccount = s.paymentsAccount;
    // The kind is stored in one byte, so a case must keep it within 0 to 255 to get the same
    // number back from Snapshot.
    ListPage().MyFavoritesSubScreen = quint8(s.financeKind);
    ListFilterValues().RateCurrencyIDs = s.rates;
    ListFilterValues().FinanceItemIDs = s.items;
    TransferAnswers().YieldsCountry = s.country;
    TransferAnswers().YieldsFundGroup = s.group;
    ex.YieldsFund = s.fund;
    LS(1).clear();
    for (qint32 id : s.columns) {
        LS(1).addItem(QStringLiteral("-"), id);
    }
}

// Everything a load may set, back to nothing.
void ClearTransferState()
{
    Put(TransferSnapshot{});
    // The memo number and the marker are not part of the snapshot, so Put does not reach them and
    // they are reset here.
    TransferAnswers().MemoSourceNumber = 0;
    TransferAnswers().TemplateMarker.clear();
}

class TransferTemplateTest : public WizardListTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: NoteExportRuns wraps whatever run functions are installed
        // at that moment and calls them from inside its own, so a function installed later would
        // replace the recording one.
        WizardListTest::SetUp();
        transfer_flow::NoteExportRuns();
    }

    // The kind's Def range is the running wizard's.
    static void Running(int kind) { WizardState().Kind = kind; }

    // Writes the text under the given number as it is, with no search for a free number and no
    // check for bars, so tests can lay down gaps, nameless records and broken texts. A failed
    // assertion here ends this helper, not the test that called it.
    static void StoreTemplate(qint32 id, const QString& text) { ASSERT_TRUE(SaveDefaultStr(id, text)); }

    // Opens the wizard directly on a page. The pages before it are not passed, so whatever they
    // would have set, such as the chosen template or the transfer's target, must be put in place
    // before the call.
    void StartAt(int kind, int page)
    {
        PrepareWizardStart();
        StartWizardKind(kind, 11, page);
        Settle();
    }

    // Takes the row's position, not its item data, so the number to pass depends on the order the
    // page lists its rows in.
    void PressRow(int row)
    {
        PressWizardListRow(Window(), 0, row);
        Settle();
    }

    // The box may already hold a text, as the rename page offers the old name; it is emptied first
    // so that the new text replaces it.
    void Type(const QString& text)
    {
        Window().AFTextboxDetailed->clear();
        TypeIntoWizardTextBox(Window(), text);
    }

    // Gives the first selected row of LS(0), or -1 when the list is empty or has no selection.
    static int SelectedRow()
    {
        for (int i = 0; i < LS(0).count(); ++i) {
            if (LS(0).isSelected(i)) {
                return i;
            }
        }
        return -1;
    }
};

// The state comes in by value, so one base state can serve several cases with different columns
// and stay unchanged itself.
TransferSnapshot Columns(TransferSnapshot s, std::vector<qint32> columns)
{
    s.columns = std::move(columns);
    return s;
}

TransferSnapshot Target(qint32 table, qint32 type, const QString& path, std::vector<qint32> columns)
{
    TransferSnapshot s;
    s.table = table;
    s.type = type;
    s.path = path;
    s.columns = std::move(columns);
    return s;
}

// Each case goes round once: state to text, state wiped, text back to state. Checking the text
// against a literal as well pins the stored format, which a round trip alone would not notice
// changing on both sides.
TEST_F(TransferTemplateTest, BothTextsAreBuiltFromTheStateAndReadBackToIt)
{
    struct Case {
        const char* what;
        int kind;
        qint32 startChoice;
        TransferSnapshot state;
        QString text;
    };
    TransferSnapshot pay;
    pay.table = 209;
    pay.type = 1;
    pay.path = QStringLiteral("C:\\Data\\pay.txt");
    pay.account = 1005;
    pay.paymentsAccount = 1005;
    TransferSnapshot rates;
    rates.table = 251;
    rates.type = 2;
    rates.path = QStringLiteral("C:\\Data\\Rates.xls");
    rates.rates = {1, 1001};
    TransferSnapshot finance;
    finance.table = 205;
    finance.type = 6;
    finance.path = QStringLiteral("/home/u/finance.xml");
    finance.financeKind = 3;
    TransferSnapshot stock;
    stock.table = 253;
    stock.type = 4;
    stock.path = QStringLiteral("/home/u/stock.docx");
    stock.items[3] = 77;
    TransferSnapshot yields;
    yields.table = 256;
    yields.type = 5;
    yields.path = QStringLiteral("/home/u/yields.sqlite");
    yields.country = 4;
    yields.group = 2;
    yields.fund = 512;
    // On screen the fund stands both as the run's fund and as item 6, while the text holds it
    // once, after country and group: 256|4|2|512.
    yields.items[6] = 512;
    TransferSnapshot printer;
    printer.table = 203;
    printer.type = 7;
    TransferSnapshot mail;
    mail.table = 240;
    mail.type = 8;
    mail.path = QStringLiteral("/home/u/last.txt");
    TransferSnapshot fixed;
    fixed.table = 203;
    fixed.type = 9;
    fixed.path = QStringLiteral("/home/u/bank.txt");
    fixed.widths = QStringLiteral("10,8,30");
    // A file naming no account: the account page's answer is kept too.
    fixed.actionsAccount = 1004;
    TransferSnapshot sheet;
    sheet.table = 201;
    sheet.type = 2;
    sheet.path = QStringLiteral("/home/u/a.xlsx");
    sheet.range = QStringLiteral("A2:F40");
    // Copied before its range is emptied, so the two sheets differ in that field alone:
    // "X|A2:F40|0|" against "X||0|".
    TransferSnapshot wholeSheet = sheet;
    wholeSheet.range.clear();
    TransferSnapshot qif;
    qif.table = 200;
    qif.type = 3;
    qif.path = QStringLiteral("/home/u/all.qif");
    TransferSnapshot named = qif;
    named.table = 203;
    named.actionsAccount = 1006;

    // An import text reads version, name, source, path, file type, table, the table's own
    // selection, columns, X, then widths or cell range and the actions account. An export text
    // puts table and selection before the W, then file type, path, columns and X. So
    // 251|1|1001|W|2 is table 251 with currencies 1 and 1001, written as type 2. The printer has
    // no path piece at all: W|7|3|1|X.
    const std::vector<Case> cases = {
        {"the import example", 2, 2, Columns(pay, {1, 255, 3}),
         QStringLiteral("1|April|2|C:\\Data\\pay.txt|1|209|1005|1|255|3|X||0|")},
        {"the export example", 3, 0, Columns(rates, {1, 2}),
         QStringLiteral("1|Rates|251|1|1001|W|2|C:\\Data\\Rates.xls|1|2|X|")},
        {"finance kind", 3, 0, Columns(finance, {4}), QStringLiteral("1|K|205|3|W|6|/home/u/finance.xml|4|X|")},
        {"finance item", 3, 0, Columns(stock, {2, 2}), QStringLiteral("1|S|253|77|W|4|/home/u/stock.docx|2|2|X|")},
        {"yields", 3, 0, Columns(yields, {1}), QStringLiteral("1|Y|256|4|2|512|W|5|/home/u/yields.sqlite|1|X|")},
        {"printer", 3, 0, Columns(printer, {3, 1}), QStringLiteral("1|P|203|W|7|3|1|X|")},
        {"e-mail", 3, 0, Columns(mail, {}), QStringLiteral("1|M|240|W|8|/home/u/last.txt|X|")},
        {"fixed width", 2, 2, Columns(fixed, {3, 255, 255, 7}),
         QStringLiteral("1|F|2|/home/u/bank.txt|9|203|3|255|255|7|X|10,8,30|1004|")},
        {"cell range", 2, 2, Columns(sheet, {1, 2}), QStringLiteral("1|R|2|/home/u/a.xlsx|2|201|1|2|X|A2:F40|0|")},
        {"empty cell range", 2, 2, Columns(wholeSheet, {1}), QStringLiteral("1|E|2|/home/u/a.xlsx|2|201|1|X||0|")},
        // The second new-import row takes the same pages: kept as a file's.
        {"start choice 3", 2, 3, Columns(qif, {}), QStringLiteral("1|Q|2|/home/u/all.qif|3|200|X||0|")},
        {"actions account", 2, 2, Columns(named, {}), QStringLiteral("1|A|2|/home/u/all.qif|3|203|X||1006|")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Running(c.kind);
        Settings().ImportStartChoice = c.startChoice;
        Put(c.state);
        // The name is taken from the expected text, so each case states it once.
        // NamesAreReadAndReplacedByTheirBars tests this reading by itself.
        const QString name = GetTemplateName(c.text);
        TransferAnswers().NewTemplateName = name;
        const QString text = c.kind == 2 ? BuildImportTemplateText() : BuildExportTemplateText();
        EXPECT_EQ(text, c.text);

        // Wiped between building and loading; otherwise the comparison below would pass on the
        // values Put left, even if the load set nothing.
        ClearTransferState();
        const quint8 result = c.kind == 2 ? ApplyImportTemplateText(text) : ApplyExportTemplateText(text);
        EXPECT_EQ(result, kTemplateRuns);
        TransferSnapshot expected = c.state;
        if (c.kind == 3 && c.state.table == 256) {
            // The fund comes back as the run's fund; the screen's item is the run's to set.
            expected.items[6] = 0;
        }
        EXPECT_EQ(Snapshot(), expected);
    }
}

// A bar ends a piece rather than separating two, so a closing bar adds no empty piece: "||" gives
// two empty pieces, not three, and "1|a|" gives the same as "1|a". Empty pieces in the middle are
// kept, since the fields are found by position.
TEST_F(TransferTemplateTest, TextsSplitAtEveryBar)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {QString(), {}},
        {QStringLiteral("1|a|"), {QStringLiteral("1"), QStringLiteral("a")}},
        {QStringLiteral("1|a"), {QStringLiteral("1"), QStringLiteral("a")}},
        {QStringLiteral("1||b|"), {QStringLiteral("1"), QString(), QStringLiteral("b")}},
        {QStringLiteral("||"), {QString(), QString()}},
    };
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(SplitTemplateText(text), pieces) << text.toStdString();
    }
}

// A load sets the fields first and gives its verdict afterwards, so even a refused or newer text
// leaves its table and columns in the state. Callers must therefore go by the result, not by
// whether the state changed.
TEST_F(TransferTemplateTest, LoadsApplyTheirPiecesThenDecide)
{
    struct Case {
        const char* what;
        int kind;
        QString text;
        quint8 result;
        qint32 table;  // after the load; -1 when nothing may be applied
        std::vector<qint32> columns;
    };
    // The version piece decides between empty and newer: 0 or a text that is no number counts as
    // empty, 2 as newer. Pieces that should be numbers but are not become 0, so the columns
    // "six|2" load as 0 and 2. Columns end at the X or at the end of the text, which is why a
    // missing last bar does no harm.
    const std::vector<Case> cases = {
        {"empty import", 2, QString(), kTemplateEmpty, -1, {}},
        {"empty export", 3, QString(), kTemplateEmpty, -1, {}},
        {"import version 0", 2, QStringLiteral("0|a|2|/f|1|203|4|X|"), kTemplateEmpty, 203, {4}},
        {"import version 2", 2, QStringLiteral("2|a|2|/f|1|203|4|X|"), kTemplateNewer, 203, {4}},
        {"import version not a number", 2, QStringLiteral("v|a|2|/f|1|203|X|"), kTemplateEmpty, 203, {}},
        {"a memo import", 2, QStringLiteral("1|a|1|8|3|1|203|5|X|"), kTemplateRefused, 203, {5}},
        {"source 3", 2, QStringLiteral("1|a|3|4|5|X|"), kTemplateEmpty, -1, {}},
        {"no source", 2, QStringLiteral("1|a|"), kTemplateEmpty, -1, {}},
        {"empty pieces read as 0", 2, QStringLiteral("1|a|2||1|203||X|"), kTemplateRuns, 203, {0}},
        {"export version 0", 3, QStringLiteral("0|a|203|W|1|/f|X|"), kTemplateEmpty, 203, {}},
        {"export version 2", 3, QStringLiteral("2|a|203|W|1|/f|6|X|"), kTemplateNewer, 203, {6}},
        {"marked P", 3, QStringLiteral("1|a|203|P|1|/f|6|X|"), kTemplateRefused, 203, {6}},
        {"no final bar", 3, QStringLiteral("1|a|203|W|1|/f|6|X"), kTemplateRuns, 203, {6}},
        {"last column without its bar", 3, QStringLiteral("1|a|203|W|1|/f|6"), kTemplateRuns, 203, {6}},
        {"a column not a number", 3, QStringLiteral("1|a|203|W|1|/f|six|2|X|"), kTemplateRuns, 203, {0, 2}},
        {"nothing read after X", 3, QStringLiteral("1|a|203|W|1|/f|6|X|7|"), kTemplateRuns, 203, {6}},
        {"table code not a number", 3, QStringLiteral("1|a|abc|W|1|/f|6|X|"), kTemplateRuns, 0, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTransferState();
        // Table 999 and the row with 42 are marks that no case's text contains. With -1 both must
        // survive the load; otherwise both must have been replaced, the kept row included.
        ExportState().TransferTableCode = ImportExportTableCode(999);
        LS(1).addItem(QStringLiteral("kept"), 42);
        const quint8 result = c.kind == 2 ? ApplyImportTemplateText(c.text) : ApplyExportTemplateText(c.text);
        EXPECT_EQ(result, c.result);
        if (c.table < 0) {
            EXPECT_EQ(qint32(ExportState().TransferTableCode), 999);
            EXPECT_EQ(Snapshot().columns, std::vector<qint32>{42});
        } else {
            EXPECT_EQ(qint32(ExportState().TransferTableCode), c.table);
            EXPECT_EQ(Snapshot().columns, c.columns);
        }
    }
    // The memo's fields were applied before it was refused.
    ApplyImportTemplateText(QStringLiteral("1|a|1|8|3|1|203|5|X|"));
    // After the name the text reads 1|8|3: source 1, then memo number 8, then record 3.
    EXPECT_EQ(TransferAnswers().MemoSourceNumber, 8);
    EXPECT_EQ(TransferAnswers().ChosenMemoRecord, 3);
}

TEST_F(TransferTemplateTest, WordAndAccessExportsTitleTheirColumns)
{
    // A fixed answer for the column names, so the titles can be foretold: id 3 becomes "col 3".
    TransferWizardServices().GetImportExportFieldName = [](qint32 id) { return QStringLiteral("col %1").arg(id); };
    for (int type : {1, 2, 4, 5, 6, 7}) {
        SCOPED_TRACE(type);
        // The path brings its own bar, so the printer's text has no path piece rather than an
        // empty one: W|7|3|4|X against W|4|/f|3|4|X. An empty piece would be read as a column 0
        // and make three rows.
        const QString path = type == 7 ? QString() : QStringLiteral("/f|");
        ApplyExportTemplateText(QStringLiteral("1|a|202|W|%1|%2%3|4|X|").arg(type).arg(path).arg(3));
        ASSERT_EQ(LS(1).count(), 2);
        // For the other types tried here the rows carry a dash, while the ids are loaded for all
        // of them.
        const bool titled = type == 4 || type == 5;
        EXPECT_EQ(LS(1).text(0), titled ? QStringLiteral("col 3") : QStringLiteral("-"));
        EXPECT_EQ(LS(1).itemData(1), 4);
    }
    // The table's name titles the export.
    EXPECT_EQ(ExportState().ExportTitle, GetResourceText(100, 202));
    ApplyExportTemplateText(QStringLiteral("1|a|256|4|1|9|W|1|/f|X|"));
    EXPECT_EQ(ExportState().ExportTitle, GetResourceText(0, 46));
    EXPECT_EQ(ExportState().YieldsFund, 9);
    // The report tables are titled by their own names too.
    for (const qint32 code : {240, 241, 242}) {
        SCOPED_TRACE(code);
        ApplyExportTemplateText(QStringLiteral("1|a|%1|W|1|/f|X|").arg(code));
        // Two missing texts would also be equal, so the title is first shown to hold something.
        EXPECT_FALSE(ExportState().ExportTitle.isEmpty());
        EXPECT_EQ(ExportState().ExportTitle, GetResourceText(100, code));
    }
}

// A name counts once a bar closes it: "1|April" has none, and replacing there gives an empty text
// instead of a broken record. A replacement changes the second piece alone and keeps empty pieces,
// so the positions of the later fields do not shift.
TEST_F(TransferTemplateTest, NamesAreReadAndReplacedByTheirBars)
{
    const std::vector<std::pair<QString, QString>> names = {
        {QString(), QString()},
        {QStringLiteral("1"), QString()},
        {QStringLiteral("1|April"), QString()},
        {QStringLiteral("1||2|X|"), QString()},
        {QStringLiteral("1|April|2|X|"), QStringLiteral("April")},
    };
    for (const auto& [text, name] : names) {
        EXPECT_EQ(GetTemplateName(text), name) << text.toStdString();
    }
    EXPECT_EQ(ReplaceTemplateName(QStringLiteral("1|April|2|/a b||9|X|5,5|"), QStringLiteral("May")),
              QStringLiteral("1|May|2|/a b||9|X|5,5|"));
    EXPECT_EQ(ReplaceTemplateName(QStringLiteral("1||2|"), QStringLiteral("May")), QStringLiteral("1|May|2|"));
    EXPECT_EQ(ReplaceTemplateName(QStringLiteral("1|April"), QStringLiteral("May")), QString());
}

TEST_F(TransferTemplateTest, RecordsTakeTheLowestFreeNumberOfTheirRange)
{
    Running(2);
    // With 250 and 252 taken, the gap at 251 is filled before 253 is used.
    StoreTemplate(250, QStringLiteral("1|a|2|/f|1|203|X|"));
    StoreTemplate(252, QStringLiteral("1|c|2|/f|1|203|X|"));
    EXPECT_EQ(SaveTemplateRecord(QStringLiteral("1|b|2|/f|1|203|X|")), kTemplateSaved);
    EXPECT_EQ(ReadDefaultStr(251, kUseDef), QStringLiteral("1|b|2|/f|1|203|X|"));

    // Together with 250 to 252 this fills all twenty numbers of the import range, 250 to 269.
    for (qint32 id = 253; id <= 269; ++id) {
        StoreTemplate(id, QStringLiteral("1|t%1|2|/f|1|203|X|").arg(id));
    }
    EXPECT_EQ(SaveTemplateRecord(QStringLiteral("1|full|2|/f|1|203|X|")), kTemplateRangeFull);
    // A full range must neither run over into 270, the first export number, nor replace its own
    // last record.
    EXPECT_EQ(ReadDefaultStr(270, kUseDef), QString());
    EXPECT_EQ(ReadDefaultStr(269, kUseDef), QStringLiteral("1|t269|2|/f|1|203|X|"));

    // The export range is its own.
    Running(3);
    EXPECT_EQ(SaveTemplateRecord(QStringLiteral("1|e|203|W|7|X|")), kTemplateSaved);
    EXPECT_EQ(ReadDefaultStr(270, kUseDef), QStringLiteral("1|e|203|W|7|X|"));
}

// The texts have no way to escape a bar, so a path or width list holding one would shift each
// later piece on reading. The save checks the fields it would write and stores nothing when one of
// them holds a bar.
TEST_F(TransferTemplateTest, SavesRefuseFieldsHoldingABar)
{
    Running(3);
    Put(Target(203, 1, QStringLiteral("/tmp/a|b.txt"), {1}));
    TransferAnswers().NewTemplateName = QStringLiteral("bar");
    EXPECT_EQ(SaveExportTemplate(), kTemplateFieldHoldsBar);
    EXPECT_EQ(ReadDefaultStr(270, kUseDef), QString());
    // The printer keeps no path, so its bar does not matter.
    ExportState().ExportFormatType = ImportExportFileType::Printer;
    EXPECT_EQ(SaveExportTemplate(), kTemplateSaved);

    // The template name set for the export half is still in place, which is why the import record
    // below is called "bar" as well.
    Running(2);
    Settings().ImportStartChoice = 2;
    Put(Target(203, 9, QStringLiteral("/tmp/b.txt"), {1}));
    ExportState().FixedWidthColumns = QStringLiteral("5|5");
    EXPECT_EQ(SaveImportTemplate(), kTemplateFieldHoldsBar);
    ExportState().FixedWidthColumns = QStringLiteral("5,5");
    EXPECT_EQ(SaveImportTemplate(), kTemplateSaved);
    EXPECT_EQ(ReadDefaultStr(250, kUseDef), QStringLiteral("1|bar|2|/tmp/b.txt|9|203|1|X|5,5|0|"));
}

TEST_F(TransferTemplateTest, ListingSkipsNamelessRecordsAndSelectsTheLastChosen)
{
    StoreTemplate(271, QStringLiteral("1|Beta|203|W|7|X|"));
    StoreTemplate(272, QStringLiteral("1||203|W|7|X|"));
    StoreTemplate(274, QStringLiteral("1|Alpha|203|W|7|X|"));
    StoreTemplate(250, QStringLiteral("1|Import|2|/f|1|203|X|"));
    Settings().ChosenExportTemplate = 274;
    StartAt(3, 20);
    // Rows come in the order of their numbers, not of their names: Beta at 271 stands before Alpha
    // at 274. The empty 273, the nameless 272 and the import's 250 are passed over.
    EXPECT_EQ(RowsOf(0), (WizardRows{{QStringLiteral("Beta"), 271}, {QStringLiteral("Alpha"), 274}}));
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_TRUE(Window().LS[0]->isVisible());
    EXPECT_EQ(ListTemplates(false), 2);

    // The last chosen is gone: the first row.
    Settings().ChosenExportTemplate = 272;
    ListTemplates(true);
    EXPECT_EQ(SelectedRow(), 0);
}

// Goes through the actions in one run of the wizard. Each action returns to the list on page 20,
// so a template has to be pressed again before the next one.
TEST_F(TransferTemplateTest, ActionsRenameDuplicateAndDeleteTheChosenTemplate)
{
    const QString text = QStringLiteral("1|Rates|251|1|1001|W|2|/home/u/Rates.xls|1|2|X|");
    StoreTemplate(270, text);
    StoreTemplate(271, QStringLiteral("1|Other|203|W|7|X|"));
    StartAt(3, 20);
    PressRow(0);
    Next();
    ASSERT_EQ(WizardState().Page, 21);
    EXPECT_EQ(Settings().ChosenExportTemplate, 270);
    qint32 stored = 0;
    // The choice is also written to Def under 303, not just held in the settings in memory.
    ASSERT_TRUE(ReadDefaultLng(303, stored));
    EXPECT_EQ(stored, 270);
    std::vector<qint32> actions;
    for (int i = 0; i < LS(0).count(); ++i) {
        actions.push_back(LS(0).itemData(i));
    }
    // These are item ids, while PressRow counts positions: row 1 is rename (4), row 2 duplicate
    // (9) and row 3 delete (2).
    EXPECT_EQ(actions, (std::vector<qint32>{1, 4, 9, 2}));
    EXPECT_EQ(LS(0).text(2), Language().UITexts[100]);
    EXPECT_EQ(LS(0).text(3), Language().UITexts[93]);
    EXPECT_EQ(SelectedRow(), 0);
    SaveWindowPicture(QStringLiteral("export_template_actions.png"));

    // Rename: the box offers the name; every other field stays.
    PressRow(1);
    Next();
    ASSERT_EQ(WizardState().Page, 23);
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("Rates"));
    Type(QStringLiteral("Rates 2026"));
    Next();
    ASSERT_EQ(WizardState().Page, 20);
    EXPECT_EQ(ReadDefaultStr(270, kUseDef), QStringLiteral("1|Rates 2026|251|1|1001|W|2|/home/u/Rates.xls|1|2|X|"));
    // Typing a name leaves the transfer's path alone.
    EXPECT_FALSE(RecordedDetailCalls().join(QLatin1Char(' ')).contains(QStringLiteral("SetExportFilePath")));

    // Duplicate: the same text in the next free number.
    PressRow(0);
    Next();
    PressRow(2);
    Next();
    ASSERT_EQ(WizardState().Page, 20);
    // 270 and 271 are taken, so the copy lands in 272, with the same name as its source.
    EXPECT_EQ(ReadDefaultStr(272, kUseDef), ReadDefaultStr(270, kUseDef));
    EXPECT_EQ(ListTemplates(false), 3);

    // Delete, without a question.
    PressRow(0);
    Next();
    PressRow(3);
    Next();
    ASSERT_EQ(WizardState().Page, 20);
    // The record's number is left empty and the others keep theirs, so the list still holds 271
    // and 272.
    EXPECT_EQ(ReadDefaultStr(270, kUseDef), QString());
    EXPECT_EQ(RowsOf(0).size(), 2u);
    EXPECT_FALSE(IsAboutCanvasVisible());

    // Back from the rename page goes to the actions, from the list to the start.
    PressRow(0);
    Next();
    PressRow(1);
    Next();
    Back();
    EXPECT_EQ(WizardState().Page, 21);
}

TEST_F(TransferTemplateTest, ADuplicateInAFullRangeIsReported)
{
    for (qint32 id = 250; id <= 269; ++id) {
        StoreTemplate(id, QStringLiteral("1|t%1|2|/f|1|203|X|").arg(id));
    }
    // Page 21 acts on the chosen template. Starting there skips the list page that would have set
    // it, so it is set by hand.
    Settings().ChosenImportTemplate = 250;
    StartAt(2, 21);
    PressRow(2);
    Next();
    EXPECT_EQ(WizardState().Page, 20);
    ExpectMessage(GetResourceText(61, 344) + QLatin1Char(' ') + GetResourceText(61, 345));
    EXPECT_EQ(ReadDefaultStr(270, kUseDef), QString());
}

TEST_F(TransferTemplateTest, TheNamePageRefusesEmptyAndBarredNamesThenSaves)
{
    // Stands for a finished export: the name page saves whatever transfer the state holds at that
    // time.
    Put(Target(203, 1, QStringLiteral("/home/u/actions.txt"), {3001, 3002}));
    StartAt(3, 10);
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.width(), DetailedCanvasWidth() - 9);
    EXPECT_EQ(box.x(), DetailedCanvasLeft() + 4);
    EXPECT_EQ(box.y(), DetailedCanvasTop() + FoundationUi().EditRowHeight + 2 * FoundationUi().TextHeight + 4);

    Next();
    ExpectMessage(GetResourceText(61, 343));
    EXPECT_EQ(WizardState().Page, 10);
    // Blanks alone count as no name and get the same message as an empty box.
    Type(QStringLiteral("   "));
    Next();
    ExpectMessage(GetResourceText(61, 343));
    Type(QStringLiteral("a|b"));
    Next();
    ExpectMessage(GetResourceText(61, 346));
    EXPECT_EQ(WizardState().Page, 10);

    // An Enter keeps the name on one line.
    Type(QStringLiteral("Monthly actions"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Monthly actions"));
    // The whole typed line shows in the box.
    const int lineHeight = box.fontMetrics().lineSpacing();
    // The document keeps its margin both above and below the line, hence twice.
    EXPECT_GE(box.viewport()->height(), lineHeight + 2 * int(box.document()->documentMargin()));
    SaveWindowPicture(QStringLiteral("export_template_name.png"));
    Next();
    ASSERT_EQ(WizardState().Page, 11);
    EXPECT_EQ(TransferAnswers().NewTemplateName, QStringLiteral("Monthly actions"));
    EXPECT_EQ(TransferAnswers().TemplateSaveResult, kTemplateSaved);
    EXPECT_EQ(ReadDefaultStr(270, kUseDef), QStringLiteral("1|Monthly actions|203|W|1|/home/u/actions.txt|3001|3002|X|"));
    Next();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

TEST_F(TransferTemplateTest, TemplatePagesStandMirroredRightToLeft)
{
    FoundationUi().RightToLeftLayout = true;
    StartAt(3, 10);
    Type(QStringLiteral("Monthly actions"));
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    EXPECT_EQ(box.layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(box.document()->defaultTextOption().alignment() & Qt::AlignRight);
    SaveWindowPicture(QStringLiteral("export_template_name_rtl.png"));
    // 270 is still free here, because the name typed above was never confirmed with Next.
    StoreTemplate(270, QStringLiteral("1|Rates|251|1|1001|W|2|/home/u/Rates.xls|1|2|X|"));
    Settings().ChosenExportTemplate = 270;
    StartAt(3, 21);
    EXPECT_EQ(Window().LS[0]->layoutDirection(), Qt::RightToLeft);
    SaveWindowPicture(QStringLiteral("export_template_actions_rtl.png"));
}

TEST_F(TransferTemplateTest, ASavedPageTellsWhyNothingWasKept)
{
    // Fills the export range, 270 to 289. The name page still moves on to page 11 after a failed
    // save, and the kept result tells that page what to say.
    for (qint32 id = 270; id <= 289; ++id) {
        StoreTemplate(id, QStringLiteral("1|t%1|203|W|7|X|").arg(id));
    }
    Put(Target(203, 7, QString(), {1}));
    StartAt(3, 10);
    Type(QStringLiteral("One more"));
    Next();
    ASSERT_EQ(WizardState().Page, 11);
    EXPECT_EQ(TransferAnswers().TemplateSaveResult, kTemplateRangeFull);
    EXPECT_EQ(ReadDefaultStr(290, kUseDef), QString());
}

TEST_F(TransferTemplateTest, ARunOverAnExistingFileAsksFirst)
{
    const QString target = TempPath() + QStringLiteral("/actions.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    StoreTemplate(270, QStringLiteral("1|Actions|203|W|1|%1|3001|X|").arg(target));
    Settings().ChosenExportTemplate = 270;

    // No: nothing runs and the file stays as it was.
    StartAt(3, 22);
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("FE"));
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 173) + QLatin1Char('\n') + target);
    EXPECT_TRUE(RecordedTransferCalls().isEmpty());
    // Button 2 answers No and button 1 Yes.
    PressMessageButton(2);
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_TRUE(RecordedTransferCalls().isEmpty());
    EXPECT_EQ(WizardState().Page, 22);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    file.close();
    Next();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_TRUE(RecordedTransferCalls().isEmpty());

    // Yes: the export runs, once.
    StartAt(3, 22);
    PressMessageButton(1);
    EXPECT_EQ(RecordedTransferCalls(), QStringList{QStringLiteral("RunExport")});
    EXPECT_EQ(WizardState().Page, 22);
    EXPECT_EQ(ExportState().ExportFilePath, target);

    // A new target runs at once.
    RecordedTransferCalls().clear();
    // Stored under the same number, so the chosen template stays 270 and just its target changes
    // to a file that does not exist yet.
    StoreTemplate(270, QStringLiteral("1|Actions|203|W|1|%1/new.txt|3001|X|").arg(TempPath()));
    StartAt(3, 22);
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_EQ(RecordedTransferCalls(), QStringList{QStringLiteral("RunExport")});
}

TEST_F(TransferTemplateTest, ATemplateThatCannotRunSaysWhy)
{
    // In order: a memo source and a P mark are refused, a missing record counts as empty, and
    // version 2 is newer than this program reads. In each case nothing is run and no message panel
    // opens over the page.
    const std::vector<std::tuple<int, QString, int>> cases = {
        {2, QStringLiteral("1|Memo|1|8|3|1|203|X|"), 353},
        {3, QStringLiteral("1|Marked|203|P|1|/f|X|"), 353},
        {3, QString(), 355},
        {2, QStringLiteral("2|Newer|2|/f|1|203|X|"), 356},
    };
    for (const auto& [kind, text, message] : cases) {
        SCOPED_TRACE(message);
        const qint32 id = kind == 2 ? 250 : 270;
        if (text.isEmpty()) {
            // The case before stored a template at 270, so it has to be removed for this one to
            // find nothing.
            DeleteDefaultsRange(id, id, false, kUseDef);
        } else {
            StoreTemplate(id, text);
        }
        (kind == 2 ? Settings().ChosenImportTemplate : Settings().ChosenExportTemplate) = id;
        RecordedTransferCalls().clear();
        StartAt(kind, 22);
        EXPECT_TRUE(RecordedTransferCalls().isEmpty());
        EXPECT_FALSE(IsAboutCanvasVisible());
    }
    // An import that can run runs.
    StoreTemplate(250, QStringLiteral("1|File|2|/f|1|203|1|X|"));
    // The last case above left 250 as the chosen import template, so storing a sound text there is
    // enough.
    StartAt(2, 22);
    EXPECT_EQ(RecordedTransferCalls(), QStringList{QStringLiteral("RunImport")});
}

}  // namespace
