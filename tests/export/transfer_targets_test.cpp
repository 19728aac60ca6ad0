// The targets of the import and export through real files: text files and
// their encoding, spreadsheets, word-processor documents and databases
// written and read back by our readers and by independent ones (unzip,
// xmllint, sqlite3), hostile documents, and a failure at every stage.
#include "../../tools/office_fuzz.h"
#include "office_tools.h"

#include "export/export_state.h"
#include "export/print_frame.h"
#include "export/transfer_targets.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/ui_state.h"
#include "language_table_support.h"
#include "platform/office/office_stages.h"
#include "platform/office/office_values.h"
#include "platform/office/spreadsheet_file.h"
#include "platform/print/painted_printer.h"
#include "platform/runtime/text_file.h"
#include "testenv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <functional>
#include <limits>

#include <sqlite3.h>

namespace {

using T = ImportExportFileType;
using platform::OfficeKind;
using platform::OfficeStage;

constexpr quint8 kImport = 2;
constexpr quint8 kExport = 3;

class TransferTargetsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ResetExportState();
        ResetExportSeams();
        for (int i = 0; i < 8; ++i) {
            mapping_.addItem(QString::number(i), 10 + i);
        }
    }

    void TearDown() override
    {
        platform::SetOfficeFailureHook({});
        ResetExportState();
        DataFolderTest::TearDown();
    }

    QString Path(const QString& name) const { return TempPath() + u'/' + name; }

    // The files of the temporary folder, so a test sees a stray temporary file.
    QStringList Files() const { return QDir(TempPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // The records the pipeline received, one text per record: "10=a 11=b".
    static QStringList Records()
    {
        QStringList records;
        for (const QString& call : RecordedImportCalls()) {
            if (call.startsWith(QStringLiteral("begin"))) {
                records << QString();
            } else if (call.startsWith(QStringLiteral("field ")) && !records.isEmpty()) {
                records.last() += (records.last().isEmpty() ? QString() : QStringLiteral(" ")) + call.mid(6);
            }
        }
        return records;
    }

    // Opens the source at path and reads it whole into the pipeline.
    // An export to a new workbook, open to its sheet.
    bool OpenSheetExport(const QString& book)
    {
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = T::Spreadsheet;
        s.ExportFilePath = book;
        quint8 stage = 0;
        const bool opened = OpenExportTarget(stage);
        EXPECT_TRUE(opened) << s.TransferFailure.toStdString();
        EXPECT_EQ(stage, 3);
        return opened;
    }

    QStringList Import(T type, const QString& path, bool* ok = nullptr)
    {
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.ExportFilePath = path;
        RecordedImportCalls().clear();
        quint8 stage = 0;
        bool result = OpenImportSource(1, kImport, stage);
        EXPECT_TRUE(result) << s.TransferFailure.toStdString();
        if (result) {
            result = type == T::Spreadsheet ? ReadExcelRange(mapping_) : ReadAccessTable(mapping_);
        }
        CloseTransferTarget(1, kImport);
        if (ok != nullptr) {
            *ok = result;
        }
        return Records();
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(office_fuzz::WriteAll(path, bytes));
    }

    // A workbook of these parts at path: its opening for the import fails,
    // naming the cause, and leaves no sheet open.
    static void ExpectRefusedOnOpening(const QString& path, const office_fuzz::Parts& parts, const QString& cause)
    {
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = T::Spreadsheet;
        s.ExportFilePath = path;
        ASSERT_TRUE(office_fuzz::WriteZip(path, parts));
        quint8 stage = 0;
        EXPECT_FALSE(OpenImportSource(1, kImport, stage));
        EXPECT_TRUE(s.TransferFailure.contains(cause)) << s.TransferFailure.left(300).toStdString();
        EXPECT_FALSE(s.ExcelSourceSheet);
        CloseTransferTarget(1, kImport);
    }

    platform::ListControl mapping_;
};

TEST_F(TransferTargetsTest, TypedRangesAreTwoCellReferences)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"", true},         {"A1", false},        {"A1:C20", true},  {"A1:C", false},
                 {"1A:C2", false},   {"AB10:ZZ99", true},  {"ab12:c3", true}, {"$A$1:B2", false},
                 {"A1:B2:C3", false}, {"A1 :B2", false},   {":", false},      {"A:B", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidExcelRange(QString::fromLatin1(c.text)), c.valid);
    }
    EXPECT_TRUE(IsCellReference(QStringLiteral("ab12")));
    EXPECT_FALSE(IsCellReference(QStringLiteral("A")));
    EXPECT_FALSE(IsCellReference(QStringLiteral("12")));
    EXPECT_FALSE(IsCellReference(QStringLiteral("A1x")));
    EXPECT_FALSE(IsCellReference(QString()));
}

TEST_F(TransferTargetsTest, DatabaseNamesAreCleanedAndScreened)
{
    const struct {
        const char* title;
        const char* name;
    } cases[] = {{"It's \"mine\"", "Its_mine"}, {"a b-c", "a_b_c"}, {"#", "ID"},        {"##", "##"},
                 {"Date", "DateField"},          {"VALUES", "VALUESField"}, {"join", "joinField"},
                 {"Dates", "Dates"},            {"x;)--", "x;)__"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ScreenSqlKeyword(CleanAccessName(QString::fromUtf8(c.title))), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(QuoteSqlText(QStringLiteral("it's 'x'")), QStringLiteral("it''s ''x''"));
}

TEST_F(TransferTargetsTest, TheOfficeFailureLineNamesTheProgramOfTheType)
{
    table_test::OpenLanguageTable(QStringLiteral("English"),
                      {{61405, QStringLiteral("Access did not start (Access).")},
                       {61406, QStringLiteral("Install Access.")}});
    const struct {
        T type;
        const char* line;
    } cases[] = {{T::DesktopDatabase, "Access did not start (Access). Install Access."},
                 {T::Spreadsheet, "Excel did not start (Excel). Install Excel."},
                 {T::WordDocument, "Word did not start (Word). Install Word."},
                 {T::DelimitedText, ""},
                 {T::Printer, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        ExportState().ExportFormatType = c.type;
        EXPECT_EQ(OfficeAppFailureText(), QString::fromLatin1(c.line));
    }
}

TEST_F(TransferTargetsTest, EncodingIsDetectedByMarkThenByTheMarkerOfTheType)
{
    Settings().TextFieldSeparator = QStringLiteral(";");
    const struct {
        const char* name;
        QByteArray bytes;
        T type;
        const char* separator;
        quint8 encoding;
    } cases[] = {
        {"delimited", "a b\nc;d\n", T::DelimitedText, ";", 1},
        {"separator on a last line without an end", "ab\ncd\nx;y", T::DelimitedText, ";", 1},
        {"no separator anywhere", "ab\ncd\n", T::DelimitedText, ";", 2},
        {"upper-case separator", "aXb\nAXB\n", T::DelimitedText, "X", 2},
        {"lower-case letter separator", "AXB\n", T::DelimitedText, "x", 1},
        {"qif in upper case", "!Type:Bank\nD1/2/24\n", T::Qif, ";", 1},
        {"xml", "<?XML version=\"1.0\"?>\n<a/>", T::Xml, ";", 1},
        {"fixed width", "abc def\n", T::FixedWidthText, ";", 1},
        {"any other type, a line", "\n\nx\n", T::Spreadsheet, ";", 1},
        {"any other type, empty lines", "\n\n", T::Spreadsheet, ";", 2},
        {"empty file", "", T::DelimitedText, ";", 2},
        {"utf-8 with a mark", "\xEF\xBB\xBF" "a;b\n", T::DelimitedText, ";", 2},
        {"utf-16 with a mark", QByteArray("\xFF\xFE" "a\0;\0b\0\n\0", 10), T::DelimitedText, ";", 2},
        {"utf-16 without a mark", QByteArray("a\0;\0b\0\n\0", 8), T::DelimitedText, ";", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().TextFieldSeparator = QString::fromLatin1(c.separator);
        WriteFile(Path(QStringLiteral("in.txt")), c.bytes);
        EXPECT_EQ(DetectImportEncoding(Path(QStringLiteral("in.txt")), qint32(c.type)), c.encoding);
    }
    EXPECT_EQ(DetectImportEncoding(Path(QStringLiteral("missing.txt")), 1), 0);
}

// A QIF export in ANSI and then a delimited one: each close releases the file
// its own opening made, and each file replaces its target whole.
TEST_F(TransferTargetsTest, EachTextExportClosesItsOwnFileAndReplacesTheTarget)
{
    ExportStateRecord& s = ExportState();
    const QString qif = Path(QStringLiteral("out.qif"));
    const QString txt = Path(QStringLiteral("out.txt"));
    WriteFile(txt, "old text\n");
    Settings().QifExportEncoding = 1;
    s.ExportFormatType = T::Qif;
    s.ExportFilePath = qif;
    quint8 stage = 9;
    ASSERT_TRUE(OpenExportTarget(stage));
    EXPECT_EQ(stage, 9);
    ASSERT_TRUE(s.AnsiTextFile);
    EXPECT_FALSE(s.UnicodeTextFile);
    ASSERT_TRUE(s.AnsiTextFile->WriteLine(QStringLiteral("!Type:Bank")));
    EXPECT_FALSE(QFile::exists(qif));  // written beside it until the close
    ASSERT_TRUE(CloseTransferTarget(Settings().QifExportEncoding, kExport));
    EXPECT_FALSE(s.AnsiTextFile);
    EXPECT_EQ(office_fuzz::ReadAll(qif), QByteArray("!Type:Bank\n"));

    s.ExportFormatType = T::DelimitedText;
    s.ExportFilePath = txt;
    ASSERT_TRUE(OpenExportTarget(stage));
    ASSERT_TRUE(s.UnicodeTextFile);
    EXPECT_FALSE(s.AnsiTextFile);
    ASSERT_TRUE(s.UnicodeTextFile->WriteLine(QStringLiteral("a;b")));
    EXPECT_EQ(office_fuzz::ReadAll(txt), QByteArray("old text\n"));
    ASSERT_TRUE(CloseTransferTarget(Settings().QifExportEncoding, kExport));
    EXPECT_FALSE(s.UnicodeTextFile);
    EXPECT_EQ(office_fuzz::ReadAll(txt), QByteArray("\xEF\xBB\xBF" "a;b\n"));
    EXPECT_EQ(Files(), QStringList({QStringLiteral("out.qif"), QStringLiteral("out.txt")}));

    // An import closes the file of its own encoding.
    s.ExportFilePath = txt;
    ASSERT_TRUE(OpenImportSource(2, kImport, stage));
    ASSERT_TRUE(s.UnicodeTextFile);
    CloseTransferTarget(2, kImport);
    EXPECT_FALSE(s.UnicodeTextFile);
}

// Cells of an exported workbook: plain numbers in the export's form become
// number cells, every other text (leading zeros, trailing zeros, grouping)
// a text cell; read back, each gives the text it was written from. Rows go
// to the file as they are written (the memory held stays the same whatever
// the rows), so a row before the last one written is refused.
TEST_F(TransferTargetsTest, SpreadsheetExportKeepsTextsAndNumbersApart)
{
    ExportStateRecord& s = ExportState();
    const QString book = Path(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(OpenSheetExport(book));
    const QStringList titles = {QStringLiteral("Check"), QStringLiteral("Sum"), QStringLiteral("Note"),
                                QStringLiteral("Rate"), QStringLiteral("Big"), QStringLiteral("Neg")};
    const QStringList values = {QStringLiteral("0012"), QStringLiteral("12.5"), QStringLiteral("it's; \"x\""),
                                QStringLiteral("1.50"), QStringLiteral("1E+15"), QStringLiteral("-3")};
    for (int c = 0; c < titles.size(); ++c) {
        ASSERT_TRUE(SetExcelCell(1, c + 1, titles[c]));
    }
    for (int c = 0; c < values.size(); ++c) {
        ASSERT_TRUE(SetExcelCell(2, c + 1, values[c]));
    }
    EXPECT_FALSE(SetExcelCell(1, 7, QStringLiteral("late")));
    EXPECT_FALSE(SetExcelCell(platform::kMaxSheetRows + 1, 1, QStringLiteral("x")));
    ASSERT_TRUE(CloseTransferTarget(0, kExport)) << s.TransferFailure.toStdString();
    EXPECT_FALSE(s.ExcelWorkbook);

    // By unzip and xmllint: which cells are numbers.
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString count = QStringLiteral("count(//*[local-name()='c'][not(@t)])");
    EXPECT_EQ(XPath(book, sheet, count), QStringLiteral("3"));
    EXPECT_EQ(XPath(book, sheet, QStringLiteral("string(//*[local-name()='c'][@r='B2']/*[local-name()='v'])")),
              QStringLiteral("12.5"));
    EXPECT_EQ(XPath(book, sheet, QStringLiteral("string(//*[local-name()='c'][@r='A2']/@t)")),
              QStringLiteral("inlineStr"));

    EXPECT_EQ(Import(T::Spreadsheet, book),
              QStringList({QStringLiteral("10=Check 11=Sum 12=Note 13=Rate 14=Big 15=Neg"),
                           QStringLiteral("10=0012 11=12.5 12=it's; \"x\" 13=1.50 14=1E+15 15=-3")}));
}

// The sheet's XML is our own: markup and control characters in a text,
// a text's own _xHHHH_, spaces at its ends, numbers of any size, a sheet's
// extent; what the sheet cannot hold is refused rather than written. The
// texts read back as they were written.
TEST_F(TransferTargetsTest, SpreadsheetExportWritesAWellFormedSheet)
{
    ExportStateRecord& s = ExportState();
    const QString book = Path(QStringLiteral("odd.xlsx"));
    ASSERT_TRUE(OpenSheetExport(book));
    platform::SpreadsheetWriter& sheet = *s.ExcelWorkbook;
    ASSERT_TRUE(sheet.WriteText(2, 2, QStringLiteral(" <a & b>\x01 ")));
    ASSERT_TRUE(sheet.WriteNumber(2, 3, 1e20));
    ASSERT_TRUE(sheet.WriteNumber(2, 4, 1e-7));
    ASSERT_TRUE(sheet.WriteNumber(2, 5, 0.1));
    ASSERT_TRUE(sheet.WriteText(2, 6, QStringLiteral("_x0041_ _x00_ _X0041_")));
    EXPECT_FALSE(sheet.WriteNumber(2, 5, 1)) << "a cell written twice";
    EXPECT_FALSE(sheet.WriteText(2, 4, QStringLiteral("left"))) << "a cell left of the last";
    EXPECT_FALSE(sheet.WriteNumber(3, 1, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(sheet.WriteDate(3, 1, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(sheet.WriteText(3, 1, QString(32768, u'x')));
    ASSERT_TRUE(sheet.WriteText(3, 1, QString(32767, u'\u05d0')));
    ASSERT_TRUE(sheet.WriteDate(4, 28, 45000));
    ASSERT_TRUE(CloseTransferTarget(0, kExport)) << s.TransferFailure.toStdString();

    RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), book});
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    const auto cell = [&](const char* reference, const char* child) {
        return XPath(book, part,
                     QStringLiteral("string(//*[local-name()='c'][@r='%1']//*[local-name()='%2'])")
                         .arg(QLatin1String(reference), QLatin1String(child)));
    };
    EXPECT_EQ(XPath(book, part, QStringLiteral("string(//*[local-name()='dimension']/@ref)")),
              QStringLiteral("A2:AB4"));
    EXPECT_EQ(XPath(book, part, QStringLiteral("string(//*[local-name()='c'][@r='B2']//*[local-name()='t']/@xml:space)")),
              QStringLiteral("preserve"));
    // xmllint trims what it prints: the spaces are read by Python's reader.
    EXPECT_EQ(cell("B2", "t"), QStringLiteral("<a & b>_x0001_"));
    EXPECT_EQ(cell("F2", "t"), QStringLiteral("_x005F_x0041_ _x00_ _X0041_"));
    const QString script = QStringLiteral(
        "import sys,zipfile,xml.etree.ElementTree as E\n"
        "n='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "c=[c for c in E.fromstring(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])).iter(n+'c') if c.get('r')=='B2']\n"
        "print(repr(c[0].find(n+'is').find(n+'t').text))\n");
    EXPECT_EQ(RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, book, part}),
              QStringLiteral("' <a & b>_x0001_ '"));
    EXPECT_EQ(cell("C2", "v").toDouble(), 1e20);
    EXPECT_EQ(cell("D2", "v").toDouble(), 1e-7);
    EXPECT_EQ(cell("E2", "v"), QStringLiteral("0.1"));
    EXPECT_EQ(cell("A3", "t").size(), 32767);
    EXPECT_EQ(cell("AB4", "v"), QStringLiteral("45000"));

    s.ExcelImportRange = QStringLiteral("B2:B2");
    EXPECT_EQ(Import(T::Spreadsheet, book), QStringList({QStringLiteral("10=<a & b>\x01")}));
    s.ExcelImportRange = QStringLiteral("F2:F2");
    EXPECT_EQ(Import(T::Spreadsheet, book), QStringList({QStringLiteral("10=_x0041_ _x00_ _X0041_")}));
}

TEST_F(TransferTargetsTest, WordExportHoldsOneTableWithBoldTitles)
{
    ExportStateRecord& s = ExportState();
    const QString doc = Path(QStringLiteral("out.docx"));
    s.ExportFormatType = T::WordDocument;
    s.ExportFilePath = doc;
    quint8 stage = 0;
    ASSERT_TRUE(OpenExportTarget(stage));
    EXPECT_EQ(stage, 2);
    s.WordTable = s.WordDocument->AddTable(1, 3);
    for (int c = 1; c <= 3; ++c) {
        s.WordTable->SetCellText(1, c, QStringLiteral("Title %1").arg(c));
    }
    s.WordTable->SetRowBold(1, true);
    for (int r = 2; r <= 3; ++r) {
        s.WordTable->AddRow();
        s.WordTable->SetCellText(r, 1, QStringLiteral("<a & b>\x01 %1").arg(r));
    }
    ASSERT_TRUE(CloseTransferTarget(0, kExport)) << s.TransferFailure.toStdString();
    EXPECT_FALSE(s.WordDocument);
    EXPECT_FALSE(s.WordTable);

    RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), doc});
    const QString part = QStringLiteral("word/document.xml");
    const auto w = [](const char* path) { return QString::fromLatin1(path).replace(u'W', QStringLiteral("*[local-name()='")).replace(u'!', QStringLiteral("']")); };
    EXPECT_EQ(XPath(doc, part, QStringLiteral("count(") + w("//Wtbl!") + u')'), QStringLiteral("1"));
    EXPECT_EQ(XPath(doc, part, QStringLiteral("count(") + w("//Wtr!") + u')'), QStringLiteral("3"));
    EXPECT_EQ(XPath(doc, part, QStringLiteral("count(") + w("//Wtr![1]//Wr![WrPr!/Wb!]") + u')'), QStringLiteral("3"));
    EXPECT_EQ(XPath(doc, part, QStringLiteral("count(") + w("//Wtr![position()>1]//Wb!") + u')'), QStringLiteral("0"));
    EXPECT_EQ(XPath(doc, part, QStringLiteral("string(") + w("//Wtr![3]/Wtc![1]") + u')'), QStringLiteral("<a & b>  3"));
}

// Titles with quotes, blanks, dashes, SQL words and twins become distinct
// quoted fields; values with quotes and semicolons are bound, never part of
// the statement.
TEST_F(TransferTargetsTest, DatabaseExportReadsBackBySqliteAndByOurReader)
{
    ExportStateRecord& s = ExportState();
    const QString file = Path(QStringLiteral("out.sqlite"));
    s.ExportFormatType = T::DesktopDatabase;
    s.ExportFilePath = file;
    s.XmlRootName = QStringLiteral("My-Table's");
    quint8 stage = 0;
    ASSERT_TRUE(OpenExportTarget(stage)) << s.TransferFailure.toStdString();
    EXPECT_EQ(stage, 3);
    QStringList titles = {QStringLiteral("Name"), QStringLiteral("name"),     QStringLiteral("It's \"x\""),
                          QStringLiteral("a b-c"), QStringLiteral("Date"),    QStringLiteral("Name"),
                          QStringLiteral("#"),     QStringLiteral("x\");--")};
    for (int i = titles.size(); i < 30; ++i) {
        titles << QStringLiteral("c%1").arg(i);
    }
    ASSERT_TRUE(CreateAccessTable(titles)) << s.TransferFailure.toStdString();
    EXPECT_EQ(s.AccessFieldSlots[1], QStringLiteral("name1"));
    QStringList row = {QStringLiteral("it's'); DROP TABLE x;--"), QStringLiteral("a;b"), QStringLiteral("\"q\"")};
    for (int i = row.size(); i < 30; ++i) {
        row << QString::number(i);
    }
    ASSERT_TRUE(WriteAccessRecord(row));
    ASSERT_TRUE(WriteAccessRecord({QStringLiteral("0012")}));
    ASSERT_TRUE(CloseTransferTarget(0, kExport)) << s.TransferFailure.toStdString();
    EXPECT_FALSE(s.AccessDatabase);
    EXPECT_FALSE(s.AccessApp);

    const QString sqlite = QStringLiteral("sqlite3");
    EXPECT_EQ(RunTool(sqlite, {QStringLiteral("-batch"), file, QStringLiteral("SELECT name FROM sqlite_master")}),
              QStringLiteral("My_Tables"));
    const QString fields = RunTool(sqlite, {QStringLiteral("-batch"), file,
                                        QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info('My_Tables')")});
    EXPECT_EQ(fields.split(u'|').size(), 25);
    EXPECT_TRUE(fields.startsWith(QStringLiteral("Name|name1|Its_x|a_b_c|DateField|Name2|ID|x);__|c8|")))
        << fields.toStdString();
    EXPECT_EQ(RunTool(sqlite, {QStringLiteral("-batch"), file,
                           QStringLiteral("SELECT Name, name1, Its_x, c24, c8 IS NULL FROM My_Tables")}),
              QStringLiteral("it's'); DROP TABLE x;--|a;b|\"q\"|24|0\n0012||||0"));

    s.AccessSourceTable = QStringLiteral("My_Tables");
    const QStringList records = Import(T::DesktopDatabase, file);
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("10=it's'); DROP TABLE x;-- 11=a;b 12=\"q\" 13=3")));
    EXPECT_TRUE(records[1].startsWith(QStringLiteral("10=0012 11= 12=")));
}

// Our own fixtures, one .xlsx and one .ods of the same rows: shared, inline
// and phonetic strings, dates by format and by type, booleans, errors,
// padded texts; the region around A1 ends at the gap row and the gap column,
// and the first sheet in workbook order is read.
TEST_F(TransferTargetsTest, WorkbooksReadWithTheirValueKinds)
{
    const QString date = FormatShortDate(45321);
    const QString noonDate = FormatShortDate(45322.5);
    const QStringList region = {
        QStringLiteral("10=Name 11=Kind 12=Sum 13=On 14=Ok 15=Bad"),
        QStringLiteral("10=caf\u00e9 11=0012 12=12.5 13=%1 14=True 15=").arg(date),
        QStringLiteral("10=padded 11=%1 12=-3 13=Name 14= 15=").arg(noonDate),
    };
    const QString xlsx = Path(QStringLiteral("fixture.xlsx"));
    const QString ods = Path(QStringLiteral("fixture.ods"));
    ASSERT_TRUE(office_fuzz::WriteZip(xlsx, office_fuzz::XlsxParts(office_fuzz::SeedSheet(), office_fuzz::SeedStrings())));
    ASSERT_TRUE(office_fuzz::WriteZip(ods, office_fuzz::OdsParts(office_fuzz::OdsContent(office_fuzz::SeedOdsRows()))));
    for (const QString& book : {xlsx, ods}) {
        SCOPED_TRACE(book.toStdString());
        ExportState().ExcelImportRange.clear();
        EXPECT_EQ(Import(T::Spreadsheet, book), region);
        // A typed range reaches past the data with empty values; the gap
        // row and column are read like any other.
        ExportState().ExcelImportRange = QStringLiteral("h1:G6");
        EXPECT_EQ(Import(T::Spreadsheet, book),
                  QStringList({QStringLiteral("10= 11=5"), QStringLiteral("10= 11="), QStringLiteral("10= 11="),
                               QStringLiteral("10= 11="), QStringLiteral("10= 11="), QStringLiteral("10= 11=")}));
        ExportState().ExcelImportRange = QStringLiteral("A4:A5");
        EXPECT_EQ(Import(T::Spreadsheet, book), QStringList({QStringLiteral("10="), QStringLiteral("10=7")}));
        EXPECT_EQ(ExportState().TransferRecordCount, 2 + 6 + 3);
        ExportState().TransferRecordCount = 0;
    }
}

TEST_F(TransferTargetsTest, ASheetOfThe1904SystemAndAnEmptySheet)
{
    const QString book = Path(QStringLiteral("dates.xlsx"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        book, office_fuzz::XlsxParts(office_fuzz::Sheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43859</v></c></row>"),
                                     {}, true)));
    EXPECT_EQ(Import(T::Spreadsheet, book), QStringList({QStringLiteral("10=%1").arg(FormatShortDate(45321))}));
    ASSERT_TRUE(office_fuzz::WriteZip(book, office_fuzz::XlsxParts(office_fuzz::Sheet({}), {})));
    // A1 alone: one empty record, as the region of an empty cell is that cell.
    EXPECT_EQ(Import(T::Spreadsheet, book), QStringList({QStringLiteral("10=")}));
}

// Another program's escapes in shared and inline strings: _xHHHH_ is the
// character, and _x005F_ the underscore of a text's own _xHHHH_.
TEST_F(TransferTargetsTest, EscapedCharactersOfAWorkbookReadAsTheCharacters)
{
    const QString book = Path(QStringLiteral("escapes.xlsx"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        book, office_fuzz::XlsxParts(
                  office_fuzz::Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                                     "<c r=\"C1\" t=\"inlineStr\"><is><t>Tab_x0009_here</t></is></c></row>"),
                  "<si><t>Line one_x000D__x000A_Line two</t></si><si><t>_x005F_x0041_ and _x41_</t></si>")));
    EXPECT_EQ(Import(T::Spreadsheet, book),
              QStringList({QStringLiteral("10=Line one\r\nLine two 11=_x0041_ and _x41_ 12=Tab\there")}));
}

// The worksheet is read as it expands, never held whole: one larger than
// any part read whole (as a large household's export of every column is)
// is read to its last row.
TEST_F(TransferTargetsTest, AWorksheetLargerThanAPartHeldWholeIsRead)
{
    const QString book = Path(QStringLiteral("large.xlsx"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        book, office_fuzz::XlsxParts(
                  office_fuzz::Sheet("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>" +
                                     (QByteArray("<pad/>") + QByteArray(1018, ' '))
                                         .repeated(platform::kMaxZipEntryBytes / 1024 + 1) +
                                     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>last</t></is></c></row>"),
                  {})));
    EXPECT_EQ(Import(T::Spreadsheet, book), QStringList({QStringLiteral("10=7"), QStringLiteral("10=last")}));
}

// A read reports every piece of every part as it expands, each part's count
// growing to the part's size; a false answer ends the read there, naming the
// part, and nothing more is read or asked. The import's source stopped so
// holds no sheet.
TEST_F(TransferTargetsTest, AReadReportsEachPartAsItExpandsAndStopsWhenAsked)
{
    const QByteArray padding = (QByteArray("<pad/>") + QByteArray(1018, ' ')).repeated(256);
    const QByteArray odsCell = "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"%\">"
                               "<text:p>%</text:p></table:table-cell></table:table-row>";
    struct Case {
        const char* file;
        office_fuzz::Parts parts;
        QString part;
    };
    const Case cases[] = {
        {"padded.xlsx",
         office_fuzz::XlsxParts(office_fuzz::Sheet("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>" + padding +
                                                   "<row r=\"2\"><c r=\"A2\"><v>8</v></c></row>"),
                                {}),
         QStringLiteral("xl/worksheets/data.xml")},
        {"padded.ods",
         office_fuzz::OdsParts(office_fuzz::OdsContent(QByteArray(odsCell).replace('%', "7") + padding +
                                                       QByteArray(odsCell).replace('%', "8"))),
         QStringLiteral("content.xml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString book = Path(QString::fromLatin1(c.file));
        ASSERT_TRUE(office_fuzz::WriteZip(book, c.parts));
        QHash<QString, qint64> sizes;
        for (const auto& [name, data] : c.parts) {
            sizes[name] = data.size();
        }

        QHash<QString, QList<qint64>> steps;
        platform::SheetData sheet;
        QString failure;
        ASSERT_TRUE(platform::ReadSpreadsheet(book, sheet, failure, [&](const QString& part, qint64 done, qint64 declared) {
            steps[part] << done;
            EXPECT_EQ(declared, sizes.value(part, -1)) << part.toStdString();
            return true;
        })) << failure.toStdString();
        EXPECT_EQ(sheet.At(1, 1).number, 7);
        EXPECT_EQ(sheet.At(2, 1).number, 8);
        const QList<qint64> read = steps.value(c.part);
        ASSERT_GT(read.size(), 10);
        EXPECT_TRUE(std::adjacent_find(read.begin(), read.end(), std::greater_equal<qint64>()) == read.end());
        EXPECT_EQ(read.last(), sizes[c.part]);

        int seen = 0;
        int afterStop = 0;
        EXPECT_FALSE(platform::ReadSpreadsheet(book, sheet, failure, [&](const QString& part, qint64, qint64) {
            if (seen >= 3) {
                ++afterStop;
            }
            return part != c.part || ++seen < 3;
        }));
        EXPECT_EQ(seen, 3);
        EXPECT_EQ(afterStop, 0);
        EXPECT_TRUE(failure.contains(c.part) && failure.contains(QStringLiteral("stopped"))) << failure.toStdString();
    }

    ExportStateRecord& s = ExportState();
    ExportServices().ImportReadProgress = [](const QString&, qint64, qint64) { return false; };
    s.ExportFormatType = T::Spreadsheet;
    s.ExportFilePath = Path(QStringLiteral("padded.xlsx"));
    quint8 stage = 0;
    EXPECT_FALSE(OpenImportSource(1, kImport, stage));
    EXPECT_FALSE(s.ExcelSourceSheet);
    EXPECT_TRUE(s.TransferFailure.contains(QStringLiteral("stopped"))) << s.TransferFailure.toStdString();
    CloseTransferTarget(1, kImport);
}

TEST_F(TransferTargetsTest, ARelativePathLiesInTheProgramFolderAndOldWorkbooksAreRefused)
{
    ASSERT_TRUE(office_fuzz::WriteZip(QDir(ProgramPath()).filePath(QStringLiteral("data.xlsx")),
                                      office_fuzz::XlsxParts(office_fuzz::SeedSheet(), office_fuzz::SeedStrings())));
    ExportState().ExcelImportRange = QStringLiteral("A5:A5");
    EXPECT_EQ(Import(T::Spreadsheet, QStringLiteral("data.xlsx")), QStringList({QStringLiteral("10=7")}));

    // The old binary kind, even named .xlsx, and a text named .xlsx.
    WriteFile(Path(QStringLiteral("old.xlsx")), QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0'));
    WriteFile(Path(QStringLiteral("text.xlsx")), "Name;Sum\n");
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = T::Spreadsheet;
    quint8 stage = 0;
    s.ExportFilePath = Path(QStringLiteral("old.xlsx"));
    EXPECT_FALSE(OpenImportSource(1, kImport, stage));
    EXPECT_TRUE(s.TransferFailure.contains(QStringLiteral("(.xls)"))) << s.TransferFailure.toStdString();
    s.ExportFilePath = Path(QStringLiteral("text.xlsx"));
    EXPECT_FALSE(OpenImportSource(1, kImport, stage));
    EXPECT_TRUE(s.TransferFailure.contains(QStringLiteral("not a spreadsheet"))) << s.TransferFailure.toStdString();
    CloseTransferTarget(1, kImport);
}

// Each damage ends the opening with a cause that names the part (or the
// range); nothing is read.
TEST_F(TransferTargetsTest, HostileWorkbooksFailWithTheirCause)
{
    using office_fuzz::Sheet;
    using office_fuzz::XlsxParts;
    const struct {
        const char* name;
        office_fuzz::Parts parts;
        const char* cause;
    } cases[] = {
        {"a reference beyond the last row", XlsxParts(Sheet("<row><c r=\"A1048577\"><v>1</v></c></row>"), {}),
         "\"A1048577\" lies beyond the largest sheet"},
        {"a reference beyond column XFD", XlsxParts(Sheet("<row><c r=\"XFE1\"><v>1</v></c></row>"), {}),
         "\"XFE1\" lies beyond"},
        {"a row number of many digits", XlsxParts(Sheet("<row r=\"99999999999999999999\"/>"), {}), "row number"},
        {"a shared string that does not exist",
         XlsxParts(Sheet("<row><c r=\"A1\" t=\"s\"><v>4000000000</v></c></row>"), "<si><t>a</t></si>"),
         "shared string 4000000000 does not exist"},
        {"a number that is none", XlsxParts(Sheet("<row><c r=\"A1\"><v>inf</v></c></row>"), {}), "is not a number"},
        {"nesting past the limit",
         XlsxParts(Sheet(QByteArray("<x>").repeated(100) + QByteArray("</x>").repeated(100)), {}),
         "nested too deep"},
        {"a document type", XlsxParts(Sheet({}).replace("?>", "?><!DOCTYPE a [<!ENTITY b \"c\">]>"), {}),
         "document type declaration"},
        {"a part cut short", XlsxParts(Sheet("<row><c r=\"A1\"><v>1</v></c></row>").left(120), {}), "is damaged"},
        {"a text past the longest read",
         XlsxParts(Sheet("<row><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                         QByteArray(platform::kMaxCellTextLength + 1, 'a') + "</t></is></c></row>"),
                   {}),
         "longer than"},
        {"no workbook part", {{QStringLiteral("xl/other.xml"), "<a/>"}}, "not a spreadsheet document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefusedOnOpening(Path(QStringLiteral("bad.xlsx")), c.parts, QString::fromLatin1(c.cause));
    }
    ExportStateRecord& s = ExportState();
    // A zip bomb: a part that expands past the limit, in pieces the XML
    // reader may hold.
    office_fuzz::Parts bomb =
        XlsxParts(Sheet({}), (QByteArray("<a/>") + QByteArray(1020, ' ')).repeated(platform::kMaxZipEntryBytes / 1024 + 1));
    ASSERT_TRUE(office_fuzz::WriteZip(s.ExportFilePath, bomb));
    EXPECT_LT(QFileInfo(s.ExportFilePath).size(), 1 << 20);
    quint8 stage = 0;
    EXPECT_FALSE(OpenImportSource(1, kImport, stage));
    EXPECT_TRUE(s.TransferFailure.contains(QStringLiteral("xl/strings.xml expands beyond"))) << s.TransferFailure.toStdString();

    // A typed range beyond the largest sheet ends the read with a message.
    ASSERT_TRUE(office_fuzz::WriteZip(s.ExportFilePath, XlsxParts(office_fuzz::SeedSheet(), office_fuzz::SeedStrings())));
    s.ExcelImportRange = QStringLiteral("A1:A1048577");
    bool ok = true;
    EXPECT_EQ(Import(T::Spreadsheet, s.ExportFilePath, &ok), QStringList());
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].contains(QStringLiteral("A1:A1048577 lies beyond the largest sheet")));
}

// Sheets a few KB long that claim millions of cells or characters: each is
// refused by the bound it breaks, with the bound named, as the reading
// reaches it; nothing is read.
TEST_F(TransferTargetsTest, SheetBombsAreRefusedAtTheBoundTheyBreak)
{
    using office_fuzz::Sheet;
    using office_fuzz::XlsxParts;
    using office_fuzz::OdsContent;
    const QByteArray longText = QByteArray("<text:s text:c=\"1000\"/>");
    const QByteArray shared = "<si><t>" + QByteArray(100000, 'w') + "</t></si>";
    QByteArray sharedCells;
    for (int r = 1; r <= 3000; ++r) {
        sharedCells += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"s\"><v>0</v></c></row>";
    }
    const QByteArray megaText = "<si><t>" + QByteArray(platform::kMaxCellTextLength, 'm') + "</t></si>";
    const struct {
        const char* name;
        QString file;
        office_fuzz::Parts parts;
        QString cause;
    } cases[] = {
        {"a 1000-character text in every cell of 200 full rows", QStringLiteral("long.ods"),
         office_fuzz::OdsParts(OdsContent(
             "<table:table-row table:number-rows-repeated=\"200\"><table:table-cell office:value-type=\"string\" "
             "table:number-columns-repeated=\"16384\"><text:p>" + longText + "</text:p></table:table-cell>"
             "</table:table-row>")),
         QStringLiteral("content.xml: the cells' texts add up to more than %1 characters")
             .arg(platform::kMaxSheetTextLength)},
        {"a shared text of 100,000 characters in 3,000 cells", QStringLiteral("shared.xlsx"),
         XlsxParts(Sheet(sharedCells), shared),
         QStringLiteral("xl/worksheets/data.xml: the cells' texts add up to more than")},
        {"shared texts of more characters than are held", QStringLiteral("strings.xlsx"),
         XlsxParts(Sheet({}), megaText.repeated(int(platform::kMaxHeldSheetText / platform::kMaxCellTextLength) + 1)),
         QStringLiteral("xl/strings.xml holds texts of more than %1 characters together")
             .arg(platform::kMaxHeldSheetText)},
        {"a shared text past the longest cell", QStringLiteral("one.xlsx"),
         XlsxParts(Sheet({}), "<si><t>" + QByteArray(platform::kMaxCellTextLength + 1, 'o') + "</t></si>"),
         QStringLiteral("longer than %1 characters").arg(platform::kMaxCellTextLength)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefusedOnOpening(Path(c.file), c.parts, c.cause);
        EXPECT_LT(QFileInfo(Path(c.file)).size(), 256 << 10);
    }
    ExportStateRecord& s = ExportState();

    // A sheet whose entry declares 1,000 bytes and holds 4 MB: refused at
    // the 1,000th byte, though the whole is within the part's limit.
    const QString book = Path(QStringLiteral("declared.xlsx"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        book, XlsxParts(Sheet("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>" + QByteArray(4 << 20, ' ')), {})));
    WriteFile(book, office_fuzz::WithDeclaredSize(office_fuzz::ReadAll(book), "xl/worksheets/data.xml", 1000));
    s.ExportFilePath = book;
    quint8 stage = 0;
    EXPECT_FALSE(OpenImportSource(1, kImport, stage));
    EXPECT_TRUE(s.TransferFailure.contains(
        QStringLiteral("the part xl/worksheets/data.xml expands beyond the 1000 bytes it declares")))
        << s.TransferFailure.toStdString();
    CloseTransferTarget(1, kImport);
}

// The XML reader holds a piece of a part (a text between elements, a tag,
// a comment) whole before it hands it on: a piece past the bound is refused
// as it streams in, in a part read as it expands or one held whole, while
// a cell's longest text, every character written as a reference, is read.
TEST_F(TransferTargetsTest, APieceOfXmlPastItsBoundIsRefusedBeforeTheReaderHoldsIt)
{
    using office_fuzz::Sheet;
    using office_fuzz::XlsxParts;
    const qsizetype past = qsizetype(platform::kMaxXmlPieceBytes) + 1;
    const QByteArray cell = "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>";
    const auto withStyles = [&](const QByteArray& styles) {
        office_fuzz::Parts parts = XlsxParts(Sheet(cell), {});
        for (auto& [name, data] : parts) {
            if (name == QStringLiteral("xl/styles.xml")) {
                data = styles;
            }
        }
        return parts;
    };
    const struct {
        const char* name;
        office_fuzz::Parts parts;
        const char* part;
    } cases[] = {
        {"blanks between shared strings", XlsxParts(Sheet(cell), "<si><t>a</t></si>" + QByteArray(past, ' ')),
         "xl/strings.xml"},
        {"a comment in the sheet", XlsxParts(Sheet(cell + "<!--" + QByteArray(past, 'c') + "-->"), {}),
         "xl/worksheets/data.xml"},
        {"a CDATA text of markup", XlsxParts(Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[" +
                                                   QByteArray("<a>").repeated(past / 3 + 1) + "]]></t></is></c></row>"),
                                             {}),
         "xl/worksheets/data.xml"},
        {"an attribute of a held part", withStyles("<styleSheet a=\"" + QByteArray(past, '>') + "\"/>"),
         "xl/styles.xml"},
        {"an instruction", XlsxParts(Sheet(cell + "<?pi " + QByteArray(past, '?') + " ?>"), {}),
         "xl/worksheets/data.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefusedOnOpening(Path(QStringLiteral("piece.xlsx")), c.parts,
                               QStringLiteral("%1 is damaged: a text or tag runs past %2 bytes")
                                   .arg(QLatin1String(c.part))
                                   .arg(platform::kMaxXmlPieceBytes));
    }

    // At the bound: the longest text, each character written in eight bytes.
    const QByteArray reference = "&#x4E00;";
    ASSERT_EQ(reference.size() * platform::kMaxCellTextLength, platform::kMaxXmlPieceBytes);
    const QString book = Path(QStringLiteral("longest.xlsx"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        book, XlsxParts(Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                              reference.repeated(platform::kMaxCellTextLength) + "</t></is></c></row>"),
                        {})));
    platform::SheetData sheet;
    QString failure;
    ASSERT_TRUE(platform::ReadSpreadsheet(book, sheet, failure)) << failure.toStdString();
    EXPECT_EQ(sheet.At(1, 1).text, QString(qsizetype(platform::kMaxCellTextLength), QChar(0x4E00)));
}

// Repeated rows and cells of an .ods are held once and found by index: a
// row repeated 5,000 times, then two rows of their own, reads as 5,002
// records with the table's region reaching through the repeats; a sheet of
// more rows than the import takes unasked is read only when the user says
// so.
TEST_F(TransferTargetsTest, RepeatedRowsAreReadThroughAndManyRowsAreAskedFor)
{
    const QByteArray cell = "<table:table-cell office:value-type=\"float\" office:value=\"4\" "
                            "table:number-columns-repeated=\"2\"><text:p>4</text:p></table:table-cell>";
    const QByteArray text = "<table:table-cell office:value-type=\"string\"><text:p>end</text:p></table:table-cell>";
    const QString book = Path(QStringLiteral("repeated.ods"));
    ASSERT_TRUE(office_fuzz::WriteZip(
        book, office_fuzz::OdsParts(office_fuzz::OdsContent(
                  "<table:table-row table:number-rows-repeated=\"5000\">" + cell + "</table:table-row>"
                  "<table:table-row><table:table-cell/>" + text + "</table:table-row>"
                  "<table:table-row>" + text + "<table:table-cell/>" + text + "</table:table-row>"))));
    const QStringList records = Import(T::Spreadsheet, book);
    ASSERT_EQ(records.size(), 5002);
    EXPECT_EQ(records.first(), QStringLiteral("10=4 11=4 12="));
    EXPECT_EQ(records[4999], QStringLiteral("10=4 11=4 12="));
    EXPECT_EQ(records[5000], QStringLiteral("10= 11=end 12="));
    EXPECT_EQ(records[5001], QStringLiteral("10=end 11= 12=end"));

    // 516 bytes on disk, a million rows: asked, and nothing read at a no.
    ASSERT_TRUE(office_fuzz::WriteZip(
        book, office_fuzz::OdsParts(office_fuzz::OdsContent("<table:table-row table:number-rows-repeated=\"1000000\">" +
                                                            cell + "</table:table-row>"))));
    messages_.QueueAnswer(platform::IdNo);
    bool ok = true;
    EXPECT_EQ(Import(T::Spreadsheet, book, &ok), QStringList());
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].contains(QStringLiteral("1000000 rows"))) << messages_.Texts()[0].toStdString();
    EXPECT_EQ(ExportState().TransferFailure, QStringLiteral("The spreadsheet's 1000000 rows were not imported."));
}

TEST_F(TransferTargetsTest, OnlyUserTablesAreListed)
{
    const QString file = Path(QStringLiteral("tables.sqlite"));
    RunTool(QStringLiteral("sqlite3"),
        {QStringLiteral("-batch"), file,
         QStringLiteral("CREATE TABLE Accounts(a); CREATE TABLE MSysObjects(a); CREATE TABLE USysRibbons(a);"
                        "CREATE TABLE msysdata(a); CREATE TABLE Seq(id INTEGER PRIMARY KEY AUTOINCREMENT, v);"
                        "INSERT INTO Seq(v) VALUES(2.5); INSERT INTO Seq(v) VALUES(NULL);"
                        "CREATE VIEW Shown AS SELECT 1; CREATE INDEX i ON Accounts(a);")});
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = T::DesktopDatabase;
    s.ExportFilePath = file;
    platform::ListControl list;
    list.addItem(QStringLiteral("left over"));
    qint32 count = -1;
    ASSERT_TRUE(ListAccessTables(list, count)) << s.TransferFailure.toStdString();
    EXPECT_EQ(ListRows(list), QStringList({QStringLiteral("Accounts=0"), QStringLiteral("msysdata=0"),
                                           QStringLiteral("Seq=0")}));
    EXPECT_EQ(count, 3);
    // The listing released what it opened.
    EXPECT_FALSE(s.AccessDatabase);
    EXPECT_FALSE(s.AccessApp);

    // Numbers in the program's form, NULL as empty.
    s.AccessSourceTable = QStringLiteral("Seq");
    EXPECT_EQ(Import(T::DesktopDatabase, file), QStringList({QStringLiteral("10=1 11=2.5"), QStringLiteral("10=2 11=")}));

    // A table that does not open: the message, nothing read.
    s.AccessSourceTable = QStringLiteral("Nope\"; DROP TABLE Accounts;--");
    bool ok = true;
    EXPECT_EQ(Import(T::DesktopDatabase, file, &ok), QStringList());
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages_.Texts(), QStringList({QStringLiteral("Couldn't open table Nope\"; DROP TABLE Accounts;--")}));
    EXPECT_FALSE(s.AccessRecordset);
    ASSERT_TRUE(ListAccessTables(list, count));
    EXPECT_EQ(count, 3);

    // A file that is no database, and one cut short.
    WriteFile(file, "SQLite format 3\0 but nothing else");
    EXPECT_FALSE(ListAccessTables(list, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(s.TransferFailure.isEmpty());
    EXPECT_FALSE(s.AccessApp);
}

// Files of a few KB whose values are huge only when read: a generated
// column computing 50 MB, columns that add up past a row's bound or past
// the library's memory, and a stored value past the bound. Each is refused
// with its bound before the value is held; the rows before it were read.
TEST_F(TransferTargetsTest, DatabaseValuesPastTheirBoundsAreRefusedBeforeTheyAreHeld)
{
    const auto generated = [](int columns, qint64 bytes) {
        QString sql = QStringLiteral("CREATE TABLE t(n INTEGER");
        for (int i = 0; i < columns; ++i) {
            sql += QStringLiteral(", g%1 TEXT GENERATED ALWAYS AS (CASE WHEN n > 1 THEN hex(zeroblob(%2)) END)")
                       .arg(i)
                       .arg(bytes / 2);
        }
        return sql + QStringLiteral("); INSERT INTO t(n) VALUES(1); INSERT INTO t(n) VALUES(2);");
    };
    const struct {
        const char* name;
        QString sql;
        QString cause;
    } cases[] = {
        {"a generated value of 50 MB", generated(1, 50000000),
         QStringLiteral("a value is longer than %1 bytes").arg(platform::kMaxDatabaseValueBytes)},
        {"six generated values of 3 MB", generated(6, 3000000),
         QStringLiteral("a row's values are longer than %1 MiB together").arg(platform::kMaxDatabaseRowBytes >> 20)},
        {"twenty generated values of 4 MB", generated(20, platform::kMaxDatabaseValueBytes - 2),
         QStringLiteral("a row needs more than %1 MiB to be read").arg(platform::kMaxDatabaseMemory >> 20)},
        // SQLite's own printf() gives NULL, unasked, for these, after
        // writing out every repeat asked (a file may ask for a billion).
        {"a printf() of a character repeated 5 million times",
         QStringLiteral("CREATE TABLE t(n INTEGER, g TEXT GENERATED ALWAYS AS "
                        "(CASE WHEN n > 1 THEN printf('%.*c', 5000000, 'x') END));"
                        "INSERT INTO t(n) VALUES(1); INSERT INTO t(n) VALUES(2);"),
         QStringLiteral("a value is longer than %1 bytes").arg(platform::kMaxDatabaseValueBytes)},
        {"a printf() padded to 5 million",
         QStringLiteral("CREATE TABLE t(n INTEGER, g TEXT GENERATED ALWAYS AS "
                        "(CASE WHEN n > 1 THEN printf('%5000000s', 'x') END));"
                        "INSERT INTO t(n) VALUES(1); INSERT INTO t(n) VALUES(2);"),
         QStringLiteral("a value is longer than %1 bytes").arg(platform::kMaxDatabaseValueBytes)},
        {"a format() of two texts of 3 MB",
         QStringLiteral("CREATE TABLE t(n INTEGER, g TEXT GENERATED ALWAYS AS "
                        "(CASE WHEN n > 1 THEN format('%s%s', hex(zeroblob(1500000)), hex(zeroblob(1500000))) END));"
                        "INSERT INTO t(n) VALUES(1); INSERT INTO t(n) VALUES(2);"),
         QStringLiteral("a value is longer than %1 bytes").arg(platform::kMaxDatabaseValueBytes)},
        {"a stored value one byte past the bound",
         QStringLiteral("CREATE TABLE t(n INTEGER, v TEXT); INSERT INTO t VALUES(1, NULL);"
                        "INSERT INTO t VALUES(2, substr(hex(zeroblob(%1)), 2));")
             .arg(platform::kMaxDatabaseValueBytes / 2 + 1),
         QStringLiteral("a value is longer than %1 bytes").arg(platform::kMaxDatabaseValueBytes)},
    };
    ExportState().AccessSourceTable = QStringLiteral("t");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path(QStringLiteral("huge.sqlite"));
        QFile::remove(file);
        RunTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, c.sql});
        messages_.Clear();
        bool ok = true;
        const QStringList records = Import(T::DesktopDatabase, file, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(records.value(0).startsWith(QStringLiteral("10=1 "))) << records.value(0).left(80).toStdString();
        ASSERT_EQ(messages_.Texts().size(), 1);
        EXPECT_TRUE(messages_.Texts()[0].contains(c.cause)) << messages_.Texts()[0].left(200).toStdString();
    }
    // The library's memory bound goes with the file.
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0);
}

// Values a file gives as text: printf() and format() within the bound are
// SQLite's own; a blob of UTF-8 bytes is its text. Bytes that are no text
// (a blob of other bytes, a text not in UTF-8, a zero inside) refuse the
// read at their row, naming the column, unless the import takes no value
// of that column.
TEST_F(TransferTargetsTest, ADatabaseValueIsReadAsTextOrNamedAsNoText)
{
    const struct {
        const char* name;
        QString sql;
        QStringList records;
        QString cause;
    } cases[] = {
        {"formats within the bound",
         QStringLiteral("CREATE TABLE t(n INTEGER, f TEXT GENERATED ALWAYS AS (printf('%05d-%s-%.3c', n, 'ab', 'z')),"
                        " g TEXT GENERATED ALWAYS AS (format('%q|%5.1f', 'it''s', n / 2.0)));"
                        "INSERT INTO t(n) VALUES(1); INSERT INTO t(n) VALUES(22);"),
         {QStringLiteral("10=1 11=00001-ab-zzz 12=it''s|  0.5"), QStringLiteral("10=22 11=00022-ab-zzz 12=it''s| 11.0")},
         QString()},
        {"a blob of UTF-8 text, and any blob past the columns taken",
         QStringLiteral("CREATE TABLE t(n INTEGER, b BLOB, c2, c3, c4, c5, c6, c7, past BLOB);"
                        "INSERT INTO t VALUES(1, CAST('Gr' || char(252) || 'n' AS BLOB), 0, 0, 0, 0, 0, 0, x'00ff');"),
         {QStringLiteral("10=1 11=Gr\u00fcn 12=0 13=0 14=0 15=0 16=0 17=0")},
         QString()},
        {"a blob of other bytes", QStringLiteral("CREATE TABLE t(n INTEGER, b BLOB); INSERT INTO t VALUES(1, 'a');"
                                                 "INSERT INTO t VALUES(2, x'41ff42');"),
         {QStringLiteral("10=1 11=a")}, QStringLiteral("at row 2: the value of b is not text")},
        {"a text not in UTF-8", QStringLiteral("CREATE TABLE t(n INTEGER, s TEXT); INSERT INTO t VALUES(1, 'a');"
                                               "INSERT INTO t VALUES(2, CAST(x'4361666509' || x'e9' AS TEXT));"),
         {QStringLiteral("10=1 11=a")}, QStringLiteral("at row 2: the value of s is not text")},
        {"a text holding a zero", QStringLiteral("CREATE TABLE t(n INTEGER, s TEXT); INSERT INTO t VALUES(1, 'a');"
                                                 "INSERT INTO t VALUES(2, 'a' || char(0) || 'b');"),
         {QStringLiteral("10=1 11=a")}, QStringLiteral("at row 2: the value of s is not text")},
    };
    ExportState().AccessSourceTable = QStringLiteral("t");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path(QStringLiteral("values.sqlite"));
        QFile::remove(file);
        RunTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, c.sql});
        messages_.Clear();
        bool ok = false;
        const QStringList records = Import(T::DesktopDatabase, file, &ok);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(ok, c.cause.isEmpty());
        if (!c.cause.isEmpty()) {
            ASSERT_EQ(messages_.Texts().size(), 1);
            EXPECT_TRUE(messages_.Texts()[0].contains(c.cause)) << messages_.Texts()[0].toStdString();
        }
    }
}

// A failure at each stage of opening each kind: False, the stage it got to,
// a cause, and the old target untouched with no file left beside it.
TEST_F(TransferTargetsTest, AFailureAtEveryOpeningStageLeavesTheOldTarget)
{
    const QString book = Path(QStringLiteral("in.xlsx"));
    const QString base = Path(QStringLiteral("in.sqlite"));
    ASSERT_TRUE(office_fuzz::WriteZip(book, office_fuzz::XlsxParts(office_fuzz::SeedSheet(), office_fuzz::SeedStrings())));
    ASSERT_TRUE(office_fuzz::WriteSeedDatabase(base));
    const struct {
        T type;
        OfficeKind kind;
        OfficeStage failing;
        bool exporting;
        quint8 stage;  // 7: left as the caller set it
    } cases[] = {
        {T::Spreadsheet, OfficeKind::Spreadsheet, OfficeStage::Application, true, 1},
        {T::Spreadsheet, OfficeKind::Spreadsheet, OfficeStage::Document, true, 2},
        {T::Spreadsheet, OfficeKind::Spreadsheet, OfficeStage::Sheet, true, 3},
        {T::WordDocument, OfficeKind::WordProcessor, OfficeStage::Application, true, 1},
        {T::WordDocument, OfficeKind::WordProcessor, OfficeStage::Document, true, 2},
        {T::DesktopDatabase, OfficeKind::Database, OfficeStage::Application, true, 1},
        {T::DesktopDatabase, OfficeKind::Database, OfficeStage::Document, true, 2},
        {T::DesktopDatabase, OfficeKind::Database, OfficeStage::Sheet, true, 3},
        {T::Spreadsheet, OfficeKind::Spreadsheet, OfficeStage::Application, false, 7},
        {T::Spreadsheet, OfficeKind::Spreadsheet, OfficeStage::Document, false, 7},
        {T::Spreadsheet, OfficeKind::Spreadsheet, OfficeStage::Sheet, false, 7},
        {T::DesktopDatabase, OfficeKind::Database, OfficeStage::Application, false, 1},
        {T::DesktopDatabase, OfficeKind::Database, OfficeStage::Document, false, 2},
        {T::DesktopDatabase, OfficeKind::Database, OfficeStage::Sheet, false, 3},
    };
    ExportStateRecord& s = ExportState();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " stage " << int(c.failing) << " export " << c.exporting);
        const QString target = c.type == T::DesktopDatabase ? base : book;
        const QByteArray before = office_fuzz::ReadAll(target);
        platform::SetOfficeFailureHook(
            [&c](OfficeKind kind, OfficeStage stage) { return kind == c.kind && stage == c.failing; });
        s.ExportFormatType = c.type;
        s.ExportFilePath = target;
        s.TransferFailure.clear();
        quint8 stage = 7;
        EXPECT_FALSE(c.exporting ? OpenExportTarget(stage) : OpenImportSource(1, kImport, stage));
        EXPECT_EQ(stage, c.stage);
        EXPECT_FALSE(s.TransferFailure.isEmpty());
        platform::SetOfficeFailureHook({});
        CloseTransferTarget(1, c.exporting ? kExport : kImport);
        EXPECT_FALSE(s.OfficeApp || s.AccessApp || s.ExcelWorkbook || s.AccessDatabase || s.WordDocument ||
                     s.ExcelSourceSheet);
        EXPECT_EQ(office_fuzz::ReadAll(target), before);
        EXPECT_EQ(Files(), QStringList({QStringLiteral("in.sqlite"), QStringLiteral("in.xlsx")}));
    }
}

// A failed save or replacement at the close: False with the cause, the old
// file as it was, no new file beside it.
TEST_F(TransferTargetsTest, AFailedCloseLeavesTheOldFileIntact)
{
    ExportStateRecord& s = ExportState();
    const struct {
        T type;
        OfficeKind kind;
        const char* name;
    } cases[] = {{T::Spreadsheet, OfficeKind::Spreadsheet, "out.xlsx"},
                 {T::WordDocument, OfficeKind::WordProcessor, "out.docx"},
                 {T::DesktopDatabase, OfficeKind::Database, "out.sqlite"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = Path(QString::fromLatin1(c.name));
        WriteFile(target, "the old document");
        s.ExportFormatType = c.type;
        s.ExportFilePath = target;
        quint8 stage = 0;
        ASSERT_TRUE(OpenExportTarget(stage));
        if (c.type == T::Spreadsheet) {
            ASSERT_TRUE(SetExcelCell(1, 1, QStringLiteral("new")));
        } else if (c.type == T::DesktopDatabase) {
            ASSERT_TRUE(CreateAccessTable({QStringLiteral("a")}));
            ASSERT_TRUE(WriteAccessRecord({QStringLiteral("new")}));
        }
        platform::SetOfficeFailureHook(
            [&c](OfficeKind kind, OfficeStage stage) { return kind == c.kind && stage == OfficeStage::Save; });
        EXPECT_FALSE(CloseTransferTarget(0, kExport));
        platform::SetOfficeFailureHook({});
        EXPECT_FALSE(s.TransferFailure.isEmpty());
        EXPECT_EQ(office_fuzz::ReadAll(target), QByteArray("the old document"));
        EXPECT_EQ(Files(), QStringList({QString::fromLatin1(c.name)}));
        QFile::remove(target);
    }
    // A folder that does not exist: the opening fails and makes nothing.
    s.ExportFormatType = T::DelimitedText;
    s.ExportFilePath = Path(QStringLiteral("no/such/out.txt"));
    quint8 stage = 0;
    EXPECT_FALSE(OpenExportTarget(stage));
    EXPECT_FALSE(s.UnicodeTextFile);
}

// The printer takes the reading order at the opening and ends its document
// at the close; without a print job the opening fails.
TEST_F(TransferTargetsTest, ThePrinterTakesTheReadingOrderAndEndsItsDocument)
{
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = T::Printer;
    quint8 stage = 5;
    EXPECT_FALSE(OpenExportTarget(stage));
    EXPECT_FALSE(s.TransferFailure.isEmpty());
    const QString pdf = Path(QStringLiteral("out.pdf"));
    for (const bool rightToLeft : {true, false}) {
        SCOPED_TRACE(rightToLeft);
        ASSERT_TRUE(StartPrintJob(std::make_unique<platform::PdfFileTarget>(pdf)));
        FoundationUi().RightToLeftLayout = rightToLeft;
        ASSERT_TRUE(OpenExportTarget(stage));
        EXPECT_EQ(stage, 5);
        EXPECT_EQ(s.Printer->RightToLeft(), rightToLeft);
        PrinterTextAt(0, 0, QStringLiteral("row"));
        EXPECT_TRUE(CloseTransferTarget(0, kExport));
        EXPECT_FALSE(s.Printer);
        EXPECT_TRUE(office_fuzz::ReadAll(pdf).startsWith("%PDF"));
    }
    FoundationUi().RightToLeftLayout = false;
}

}  // namespace

namespace {

// A database's and a workbook's dates reach a date field as days, never as
// texts to read again: a DATE or TIMESTAMP column's Julian day, Unix
// seconds and ISO text, a plain number in a date field, a date cell; a text
// column's ISO text and a number that stands for no day stay texts.
TEST_F(TransferTargetsTest, DatesOfDatabasesAndWorkbooksReachTheFieldsAsDays)
{
    const double first = double(QDate(1899, 12, 30).daysTo(QDate(2025, 2, 1)));
    const QString file = Path(QStringLiteral("dates.sqlite"));
    RunTool(QStringLiteral("sqlite3"),
            {QStringLiteral("-batch"), file,
             QStringLiteral("CREATE TABLE Lines(d DATE, t TIMESTAMP, n, x TEXT);"
                            "INSERT INTO Lines VALUES(2460707.5, 1738368000, 45689, '2025-02-01');"
                            "INSERT INTO Lines VALUES('2025-02-01 10:30:00', 1738368000000, 0.5, 'x');")});
    // What a date field would take of each value as the pipeline hands it on.
    QStringList days;
    ExportServices().AssignImportField = [&days](qint32 column, const QString& text) {
        double day = 0;
        days << QStringLiteral("%1=%2").arg(column).arg(OfficeValueDay(day) ? QString::number(day) : text);
    };
    ExportState().AccessSourceTable = QStringLiteral("Lines");
    Import(T::DesktopDatabase, file);
    const QString d = QString::number(first);
    EXPECT_EQ(days, QStringList({QStringLiteral("10=") + d, QStringLiteral("11=") + d, QStringLiteral("12=") + d,
                                 QStringLiteral("13=2025-02-01"), QStringLiteral("10=") + d, QStringLiteral("11=") + d,
                                 QStringLiteral("12=0.5"), QStringLiteral("13=x")}));

    // A workbook's date cell (style 2 is a date format) and a number cell.
    days.clear();
    const QByteArray n = QByteArray::number(first);
    ASSERT_TRUE(office_fuzz::WriteZip(
        Path(QStringLiteral("dates.xlsx")),
        office_fuzz::XlsxParts(office_fuzz::Sheet("<row r=\"1\"><c r=\"A1\" s=\"2\"><v>" + n + "</v></c><c r=\"B1\"><v>" +
                                                  n + "</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>2025-02-01</t></is></c></row>"),
                               {})));
    ExportState().ExcelImportRange.clear();
    Import(T::Spreadsheet, Path(QStringLiteral("dates.xlsx")));
    EXPECT_EQ(days, QStringList({QStringLiteral("10=") + d, QStringLiteral("11=") + d, QStringLiteral("12=2025-02-01")}));
    // The kind goes with the value: a text read after it is a text again.
    double day = 0;
    EXPECT_FALSE(OfficeValueDay(day));
}

TEST(DateSerialOfNumber, JulianDaysUnixTimesAndDaysAreTheirDayOthersNone)
{
    const double first = double(QDate(1899, 12, 30).daysTo(QDate(2025, 2, 1)));
    struct Case {
        double number;
        bool read;
        double serial;
    };
    const Case cases[] = {
        {2460707.5, true, first},       {1738368000, true, first},       {1738368000000.0, true, first},
        {first, true, first},           {first + 0.75, true, first + 0.75}, {0.5, false, 0},
        {-3, false, 0},                 {3e14, false, 0},                {3000000, false, 0},
        // Past the last day: never a Julian day of the year 3387.
        {2958466, false, 0},            {2958465, true, 2958465},        {2816786.5, true, 401768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        double serial = 0;
        EXPECT_EQ(platform::DateSerialOfNumber(c.number, serial), c.read);
        if (c.read) {
            EXPECT_DOUBLE_EQ(serial, c.serial);
        }
    }
}

}  // namespace
