// The export's row writer into every target on a small fixture, each file
// read back by the import's readers and by independent tools (unzip,
// xmllint, sqlite3); the report layouts with their title rows and totals;
// the printer's slots; a refused write in each target.
#include "import_reading.h"
#include "office_tools.h"

#include "export/print_frame.h"
#include "export/qif_files.h"
#include "export/row_writer.h"
#include "export/xml_files.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "language_table_support.h"
#include "lookups/lookups_state.h"
#include "platform/office/spreadsheet_file.h"
#include "platform/print/recording_printer.h"

#include <QBuffer>

using namespace table_test;

namespace {

using T = ImportExportFileType;
using Code = ImportExportTableCode;
// The second argument End and the refused-write test give CloseTransferTarget. ReadOffice passes 2
// there and to OpenImportSource when it reads a file back.
constexpr quint8 kExport = 3;

struct Person {
    qint32 id;
    const char* name;
    const char* remark;
};

// The values are picked for what they do to a writer: a comma inside a remark, an apostrophe that
// would break unbound SQL text, a remark starting with a double quote, and an empty remark.
// personRecords_ spells out the same three people in the same order, so a change here needs one
// there and in the literal bytes the tests expect.
const Person kPeople[] = {{4, "Ann", "Daughter, 1st"}, {5, "O'Brien", "\"Uncle\" Bo"}, {6, "Cy", ""}};

// Fixture for one round trip: Begin opens a target with its columns, WriteExportRow takes its
// values from the shared screen record buffer, End checks for failure and closes the target, and
// only then is the file read back. Begin may be called again within a test, since it refills the
// column lists and resets the counters.
class RowWriterTest : public ImportReadingTest {
protected:
    void SetUp() override
    {
        ImportReadingTest::SetUp();
        // The distribution test expects "Total" and "Food-Difference" although the columns it
        // passes hold neither text, so these entries and that test must change together.
        OpenLanguageTable(QStringLiteral("English"),
                          {{61093, QStringLiteral("Record")},
                           {3031, QStringLiteral("Total")},
                           {3011, QStringLiteral("Date")},
                           {4012, QStringLiteral("Budget of")},
                           {3151, QStringLiteral("Difference")},
                           {204001, QStringLiteral("Bank account")}});
        // The element around one XML record. The /Persons/Record paths given to xmllint depend on
        // it, and a test that calls ResetExportState has to set it again.
        ExportState().XmlRecordName = QStringLiteral("Record");
    }

    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so what a test left set or open is undone
        // here. The three closes run after tests that opened no table too, and so must work with
        // nothing open.
        platform::SetOfficeFailureHook({});
        CloseAccountsDatabase();
        CloseCategoriesDatabase();
        CloseMSumDatabase();
        ResetExportState();
        ImportReadingTest::TearDown();
    }

    QString Path(const QString& name) const { return TempPath() + u'/' + name; }

    // The run's target opened with its columns (title, id), as the export
    // run opens it; the head of a QIF or XML file written.
    void Begin(T type, Code code, const QList<QPair<QString, qint32>>& columns, const QString& file = QString())
    {
        // The order matters: type, table code, path and columns are in place before
        // OpenExportTarget runs, and the head of an XML or QIF file goes out before the first row.
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.TransferTableCode = code;
        // Email and printer runs pass no file name and leave the path empty. Otherwise a path from
        // an earlier Begin in the same test would stay in the state.
        s.ExportFilePath = file.isEmpty() ? QString() : Path(file);
        // Begin puts the separator back to a comma, so a test that wants another one sets it after
        // this call, as the email tests do.
        s.TransferSeparator = QStringLiteral(",");
        // This name also becomes the table of a database target: the rates and the forecast tests
        // query a table called Persons although they export other records.
        s.XmlRootName = QStringLiteral("Persons");
        // Both lists are only added to below, so without clearing them a second Begin would put
        // its columns behind the old ones. The writer works from StagingList; mapping_ holds the
        // same ids in the same order and tells the import readers which field a file column
        // belongs to.
        s.StagingList.clear();
        mapping_.clear();
        for (const auto& [title, id] : columns) {
            s.StagingList.addItem(title, id);
            mapping_.addItem(title, id);
        }
        ResetImportCounters();
        quint8 stage = 0;
        // An ASSERT in a helper leaves only the helper, not the test that called it. After a
        // failure here the test goes on with a target that is not open, so the first message is
        // the one to look at.
        ASSERT_TRUE(OpenExportTarget(stage)) << s.TransferFailure.toStdString();
        if (type == T::Xml) {
            ASSERT_TRUE(WriteXmlHeader());
        } else if (type == T::Qif) {
            ASSERT_TRUE(WriteQifHeader());
        }
    }

    static void WritePeople()
    {
        int row = 0;
        for (const Person& p : kPeople) {
            // WriteExportRow gets no record as an argument; it reads this shared buffer. Only
            // these three fields are set, so others keep what an earlier step left in them.
            PersonRecord& r = Lookups().ScreenRecordBuffer.Person;
            r.PersonID = p.id;
            r.PersonName = QString::fromUtf8(p.name);
            r.Remark = QString::fromUtf8(p.remark);
            WriteExportRow(row++, 0);
        }
    }

    void End(quint8 encoding = 2)
    {
        ExportStateRecord& s = ExportState();
        // The footer closes the root element and so has to be written while the file is still
        // open.
        if (s.ExportFormatType == T::Xml) {
            ASSERT_TRUE(WriteXmlFooter());
        }
        // WriteExportRow is called without looking at a result, so a write that failed in an
        // earlier row shows up here. The check stands before the close so that the message names
        // the cause of the write and not something from closing.
        ASSERT_FALSE(s.ExportWriteFailed) << s.TransferFailure.toStdString();
        ASSERT_TRUE(CloseTransferTarget(encoding, kExport)) << s.TransferFailure.toStdString();
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. If the file
        // does not open, the failure is recorded and the result is empty. The bytes include the
        // three-byte UTF-8 mark where there is one, which callers cut off with mid(3).
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // Imports the workbook or database through the exchange's own reader.
    QStringList ReadOffice(T type, const QString& path)
    {
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.ExportFilePath = path;
        // The sink adds to this list, so clearing it leaves just the records of this read to
        // compare.
        records_.clear();
        quint8 stage = 0;
        EXPECT_TRUE(OpenImportSource(1, 2, stage)) << s.TransferFailure.toStdString();
        // The reader assigns columns by mapping_, which still holds what the last Begin put there.
        // Read a file before the next Begin, or refill mapping_ first, as the distribution test
        // does.
        const bool ok = type == T::Spreadsheet ? ReadExcelRange(mapping_) : ReadAccessTable(mapping_);
        EXPECT_TRUE(ok);
        CloseTransferTarget(1, 2);
        return records_;
    }

    // The number is the field id, not the position: 0 is the name, 1 the remark and 4 the ID, so
    // ID is the third column of a file but shows up as "4=" in the records read back.
    const QList<QPair<QString, qint32>> personColumns_ = {
        {QStringLiteral("Person Name"), 0}, {QStringLiteral("Remark"), 1}, {QStringLiteral("ID"), 4}};
    // The sink's form of a record is "id=value" joined by blanks. In the last one "1= " is the
    // empty remark: an empty cell is still handed on and not left out.
    const QStringList personRecords_ = {QStringLiteral("0=Ann 1=Daughter, 1st 4=4"),
                                        QStringLiteral("0=O'Brien 1=\"Uncle\" Bo 4=5"), QStringLiteral("0=Cy 1= 4=6")};
};

TEST_F(RowWriterTest, DelimitedAndFixedWidthLinesReadBack)
{
    Begin(T::DelimitedText, Code::Persons, personColumns_, QStringLiteral("people.txt"));
    WritePeople();
    EXPECT_EQ(ExportState().TransferRecordCount, 3);
    End();
    // A value holding the separator or starting with a quote is quoted; no
    // title line, no separator at a line's end.
    EXPECT_EQ(Bytes(Path(QStringLiteral("people.txt"))),
              QByteArray("\xEF\xBB\xBF" "Ann,\"Daughter, 1st\",4\nO'Brien,\"\"\"Uncle\"\" Bo\",5\nCy,,6\n"));
    ExportState().TransferSeparator = QStringLiteral(",");
    EXPECT_EQ(Read(Path(QStringLiteral("people.txt")), T::DelimitedText, Code::Persons), personRecords_);

    // The columns are 20 characters wide. "ab" is filled up with 18 blanks, the 25 characters of
    // the remark are cut after "twenty-fiv", and the ID "4" gets 19 blanks, which makes a line of
    // 60 characters before its end.
    Begin(T::FixedWidthText, Code::Persons, personColumns_, QStringLiteral("fixed.txt"));
    PersonRecord& r = Lookups().ScreenRecordBuffer.Person;
    r.PersonID = 4;
    r.PersonName = QStringLiteral("ab");
    r.Remark = QStringLiteral("a text of twenty-five ch.");
    WriteExportRow(0, 0);
    End();
    const QByteArray fixed = Bytes(Path(QStringLiteral("fixed.txt"))).mid(3);
    EXPECT_EQ(fixed, QByteArray("ab                  a text of twenty-fiv4                   \n"));
    EXPECT_EQ(FixedWidth20(QStringLiteral("a text of twenty-five ch.")), QStringLiteral("a text of twenty-fiv"));
    // The reader is told the widths, since the file itself does not hold them. Reading back drops
    // the padding, so "ab" returns without its blanks, but what was cut off the remark is gone.
    ExportState().FixedWidthColumns = QStringLiteral("20,20,20");
    EXPECT_EQ(Read(Path(QStringLiteral("fixed.txt")), T::FixedWidthText, Code::Persons),
              QStringList{QStringLiteral("0=ab 1=a text of twenty-fiv 4=4")});
}

TEST_F(RowWriterTest, QifTagsAndXmlElementsReadBack)
{
    AccountRecord& a = Lookups().ScreenRecordBuffer.Account;
    a.AccountID = 3;
    // Type 1 is written as the line "TCCard" and has to come back as 1. It reaches the staging
    // account and not the sink, which is why the record read below shows no value for column 1.
    a.AccountTypeID = 1;
    a.Name = QStringLiteral("Checking");
    a.CreditLimit = 500;
    // A line end inside a value would start a new tag line in a QIF file, so it is written as a
    // blank. The text therefore reads back as "Main account" and not as it was stored.
    a.Description = QStringLiteral("Main\naccount");
    // Set before Begin, because Begin opens the file and writes its header. End(1) below passes
    // the same encoding, and the expected bytes start without a UTF-8 mark.
    Settings().QifExportEncoding = 1;
    // The tag letters come from the ids and not from the titles: 0, 1, 7 and 8 give N, T, L and D,
    // and "Notes" is written as D.
    Begin(T::Qif, Code::Accounts,
          {{QStringLiteral("Name"), 0}, {QStringLiteral("Type"), 1}, {QStringLiteral("Limit"), 7},
           {QStringLiteral("Notes"), 8}},
          QStringLiteral("accounts.qif"));
    WriteExportRow(0, 0);
    End(1);
    EXPECT_EQ(Bytes(Path(QStringLiteral("accounts.qif"))),
              QByteArray("!Type:Account\nNChecking\nTCCard\nL500\nDMain account\n^\n"));
    const QStringList qif = Read(Path(QStringLiteral("accounts.qif")), T::Qif, Code::Accounts);
    // Values as written; the kind goes to the staging account's type.
    EXPECT_EQ(qif, QStringList{QStringLiteral("0=Checking 7=500 8=Main account")}) << qif.join(u'/').toStdString();
    EXPECT_EQ(ExportState().Staging.Account.AccountTypeID, 1);

    Begin(T::Xml, Code::Persons, personColumns_, QStringLiteral("people.xml"));
    WritePeople();
    End();
    const QString xml = Path(QStringLiteral("people.xml"));
    // An element name cannot hold a blank, so the title "Person Name" becomes Person-Name. The
    // test looks for one whole record with its indentation, since that layout is part of what is
    // checked.
    const QString text = QString::fromUtf8(Bytes(xml).mid(3));
    EXPECT_TRUE(text.contains(QStringLiteral("\n    <Record>\n        <Person-Name>Ann</Person-Name>\n"
                                             "        <Remark>Daughter, 1st</Remark>\n        <ID>4</ID>\n"
                                             "    </Record>\n")))
        << text.toStdString();
    // The element name comes from the title of column 0 in the list Begin filled, so this call
    // only works while those columns are still set. The value's "<" must be escaped or the file
    // would not parse.
    EXPECT_EQ(XmlFieldLine(QStringLiteral("a<b"), 0, 2), QStringLiteral("        <Person-Name>a&lt;b</Person-Name>"));
    // XPath counts from 1, so Record[2] is O'Brien's record.
    EXPECT_EQ(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"),
                                              QStringLiteral("string(/Persons/Record[2]/Remark)"), xml}),
              QStringLiteral("\"Uncle\" Bo"));
    EXPECT_EQ(Read(xml, T::Xml, Code::Persons), personRecords_);
}

TEST_F(RowWriterTest, OfficeTargetsHoldTheRowsAndTheirTitles)
{
    // Spreadsheet of a list table without titles: the first record in row 1.
    Settings().ExportWithTitles = 0;
    Begin(T::Spreadsheet, Code::Persons, personColumns_, QStringLiteral("people.xlsx"));
    WritePeople();
    End();
    const QString book = Path(QStringLiteral("people.xlsx"));
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // The elements of the sheet lie in a namespace, and a plain name in XPath would match none of
    // them; local-name() compares the name alone. Three rows means that no title row was written.
    EXPECT_EQ(XPath(book, sheet, QStringLiteral("count(//*[local-name()='row'])")), QStringLiteral("3"));
    // C1 is the third column of the first row. Without titles that is Ann's ID, 4.
    EXPECT_EQ(XPath(book, sheet, QStringLiteral("string(//*[local-name()='c'][@r='C1']/*[local-name()='v'])")),
              QStringLiteral("4"));
    EXPECT_EQ(ReadOffice(T::Spreadsheet, book), personRecords_);

    // Document with titles: a bold title row, the n-th record in row n + 1.
    Settings().ExportWithTitles = 1;
    Begin(T::WordDocument, Code::Persons, personColumns_, QStringLiteral("people.docx"));
    WritePeople();
    EXPECT_EQ(ExportState().TransferRecordCount, 3);
    End();
    const QString doc = Path(QStringLiteral("people.docx"));
    const QString part = QStringLiteral("word/document.xml");
    const auto w = [](const char* path) {
        return QString::fromLatin1(path)
            .replace(u'W', QStringLiteral("*[local-name()='"))
            .replace(u'!', QStringLiteral("']"));
    };
    // Four rows are the title row and three people. The three bold marks in row 1 are one for each
    // column, and the rows after it must have none.
    EXPECT_EQ(XPath(doc, part, QStringLiteral("count(") + w("//Wtr!") + u')'), QStringLiteral("4"));
    EXPECT_EQ(XPath(doc, part, QStringLiteral("count(") + w("//Wtr![1]//Wb!") + u')'), QStringLiteral("3"));
    EXPECT_EQ(XPath(doc, part, QStringLiteral("count(") + w("//Wtr![position()>1]//Wb!") + u')'), QStringLiteral("0"));
    EXPECT_EQ(XPath(doc, part, QStringLiteral("string(") + w("//Wtr![1]/Wtc![1]") + u')'), QStringLiteral("Person Name"));
    // The title takes row 1, so the second person stands in row 3.
    EXPECT_EQ(XPath(doc, part, QStringLiteral("string(") + w("//Wtr![3]/Wtc![1]") + u')'), QStringLiteral("O'Brien"));

    // Database: the titles cleaned and made unique, at most 25 fields, the
    // values bound (quotes intact).
    QList<QPair<QString, qint32>> columns = {{QStringLiteral("Total"), 0},
                                             {QStringLiteral("\"Total\""), 1},
                                             {QStringLiteral("Date"), 4},
                                             {QStringLiteral("Person name-x"), 0}};
    // Fills the list up to 30 columns, named c4 to c29 and all showing the ID. The four named
    // columns and c4 to c24 make the 25 fields that are kept; c25 to c29 are dropped.
    for (int i = columns.size(); i < 30; ++i) {
        columns << qMakePair(QStringLiteral("c%1").arg(i), 4);
    }
    Begin(T::DesktopDatabase, Code::Persons, columns, QStringLiteral("people.sqlite"));
    WritePeople();
    End();
    const QString file = Path(QStringLiteral("people.sqlite"));
    const QString sqlite = QStringLiteral("sqlite3");
    const QString fields = RunTool(sqlite, {QStringLiteral("-batch"), file,
                                        QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info('Persons')")});
    EXPECT_EQ(fields.split(u'|').size(), 25);
    // The quotes are removed from the second title, which makes it a duplicate, so it becomes
    // Total1. "Date" turns into DateField, and the blank and the hyphen in "Person name-x" turn
    // into underscores.
    EXPECT_TRUE(fields.startsWith(QStringLiteral("Total|Total1|DateField|Person_name_x|c4|"))) << fields.toStdString();
    // DateField gets its name from the title alone; its column id is 4, so it holds the person's
    // ID and 5 selects O'Brien. c24 is the last field within the limit, and its value shows that
    // the row was filled to the end.
    EXPECT_EQ(RunTool(sqlite, {QStringLiteral("-batch"), file,
                           QStringLiteral("SELECT Total, Total1, DateField, c24 FROM Persons WHERE DateField = '5'")}),
              QStringLiteral("O'Brien|\"Uncle\" Bo|5|5"));
    ExportState().AccessSourceTable = QStringLiteral("Persons");
    const QStringList rows = ReadOffice(T::DesktopDatabase, file);
    ASSERT_EQ(rows.size(), 3);
    // The fourth column has id 0 like the first, so the name turns up a second time after the ID.
    // Only the start is compared, since the columns after it repeat the ID.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("0=O'Brien 1=\"Uncle\" Bo 4=5 0=O'Brien"))) << rows[1].toStdString();
}

// "Export with titles": a title row first in every format that has rows of
// text (delimited, fixed width, worksheet, document), none without it; the
// records are the same and counted the same either way.
TEST_F(RowWriterTest, TheTitleRowFollowsTheOptionInEveryRowFormat)
{
    struct Case {
        T type;
        const char* file;
    };
    const Case cases[] = {{T::DelimitedText, "t.txt"}, {T::FixedWidthText, "t.fix"}, {T::Spreadsheet, "t.xlsx"},
                          {T::WordDocument, "t.docx"}};
    for (const Case& c : cases) {
        for (const quint8 titles : {quint8(0), quint8(1)}) {
            SCOPED_TRACE(testing::Message() << c.file << " titles " << int(titles));
            Settings().ExportWithTitles = titles;
            Begin(c.type, Code::Persons, personColumns_, QString::fromLatin1(c.file));
            WritePeople();
            // Counted before End, with the title row already written in the runs that have one.
            EXPECT_EQ(ExportState().TransferRecordCount, 3) << "the title row is no record";
            End();
            const QString path = Path(QString::fromLatin1(c.file));
            // The first cell of each row, read by an independent reader.
            QStringList firsts;
            if (c.type == T::Spreadsheet) {
                // A cell can hold its text inline, as an index into the shared strings, or as a
                // plain value. The script handles the three forms, so the test does not depend on
                // which one the writer uses.
                const QString script = QStringLiteral(
                    "import sys,zipfile,xml.etree.ElementTree as E\n"
                    "z=zipfile.ZipFile(sys.argv[1]);n='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
                    "s=[t.text for t in E.fromstring(z.read('xl/sharedStrings.xml')).iter(n+'t')] "
                    "if 'xl/sharedStrings.xml' in z.namelist() else []\n"
                    "for r in E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(n+'row'):\n"
                    " c=r.find(n+'c');t=c.get('t')\n"
                    " print(''.join(x.text or '' for x in c.iter(n+'t')) if t=='inlineStr' else "
                    "s[int(c.find(n+'v').text)] if t=='s' else c.find(n+'v').text)\n");
                firsts = RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}).split(u'\n');
            } else if (c.type == T::WordDocument) {
                // The pattern "<w:tr[ >]" keeps longer element names such as w:trPr from being
                // taken for a row. The dot does not match a line end, so a row has to stand on one
                // line of the document's XML to be found.
                firsts = RunTool(QStringLiteral("python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sys,zipfile,re\n"
                                                 "x=zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
                                                 "for r in re.findall(r'<w:tr[ >].*?</w:tr>',x):\n"
                                                 " print(''.join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>',"
                                                 "re.search(r'<w:tc>.*?</w:tc>',r).group(0))))\n"),
                                  path})
                             .split(u'\n');
            } else {
                // Python would keep the UTF-8 mark as part of the first cell, and "Ann" would not
                // compare equal, so the three bytes are cut off.
                const QByteArray bytes = Bytes(path).mid(3);
                const QString script = c.type == T::DelimitedText
                                           ? QStringLiteral("import csv,sys\nfor r in csv.reader(sys.stdin): print(r[0])")
                                           : QStringLiteral("import sys\nfor l in sys.stdin: print(l[:20].rstrip())");
                firsts = RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script}, bytes).split(u'\n');
            }
            QStringList expected{QStringLiteral("Ann"), QStringLiteral("O'Brien"), QStringLiteral("Cy")};
            if (titles == 1) {
                expected.prepend(QStringLiteral("Person Name"));
            }
            EXPECT_EQ(firsts, expected);
        }
    }
}

// Values keep their kind where the target can hold one: a worksheet's date
// cells and number cells, a database's typed fields with ISO dates, XML's
// ISO dates; each read by an independent reader and compared with the
// stored rates.
TEST_F(RowWriterTest, DatesAndNumbersKeepTheirKindInWorkbooksDatabasesAndXml)
{
    Settings().ExportWithTitles = 1;
    // Rows dated outside the export period are skipped, so the period must take in the three dates
    // below.
    Settings().ExportPeriodStart = DateSerial(2000, 1, 1);
    Settings().ExportPeriodEnd = DateSerial(2030, 12, 31);
    Settings().ExportDatePattern = QStringLiteral("dd.mm.yyyy");
    struct Rate {
        double date;
        float rate;
    };
    // The rates have exact binary values, so they print as 3.75, 102.25 and 7 without stray digits
    // from the step from float to double. The leap day is among the dates because a wrong day
    // count would show there.
    const Rate rates[] = {{DateSerial(2024, 1, 31), 3.75f}, {DateSerial(2024, 2, 29), 102.25f}, {DateSerial(2024, 12, 1), 7.0f}};
    const QList<QPair<QString, qint32>> columns = {{QStringLiteral("Date"), 0}, {QStringLiteral("Rate"), 13}};
    const auto writeRates = [&rates] {
        int row = 0;
        for (const Rate& r : rates) {
            Lookups().ScreenRecordBuffer.Rate.Date = r.date;
            Lookups().ScreenRecordBuffer.Rate.Rate = r.rate;
            WriteExportRow(row++, 0);
        }
    };
    const QStringList expected = {QStringLiteral("2024-01-31|3.75"), QStringLiteral("2024-02-29|102.25"),
                                  QStringLiteral("2024-12-01|7")};

    Begin(T::Spreadsheet, Code::RatesValues, columns, QStringLiteral("rates.xlsx"));
    writeRates();
    End();
    // Cells below the titles: the date a number styled with the short-date
    // format (14), the rate a plain number.
    const QString script = QStringLiteral(
        "import sys,zipfile,datetime,xml.etree.ElementTree as E\n"
        "z=zipfile.ZipFile(sys.argv[1]);n='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "xf=[int(x.get('numFmtId','0')) for x in E.fromstring(z.read('xl/styles.xml')).find(n+'cellXfs')]\n"
        "for r in list(E.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(n+'row'))[1:]:\n"
        " d,v=r.findall(n+'c')\n"
        " assert d.get('t') is None and v.get('t') is None and xf[int(d.get('s'))]==14\n"
        " day=datetime.date(1899,12,30)+datetime.timedelta(days=float(d.find(n+'v').text))\n"
        " print(day.isoformat()+'|'+format(float(v.find(n+'v').text),'g'))\n");
    // The script skips the title row and counts days from 30 December 1899, so the number 45322
    // prints as 2024-01-31. If one of its asserts fails, the missing lines make the comparison
    // fail.
    EXPECT_EQ(RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, Path(QStringLiteral("rates.xlsx"))})
                  .split(u'\n'),
              expected);

    Begin(T::DesktopDatabase, Code::RatesValues, columns, QStringLiteral("rates.sqlite"));
    writeRates();
    End();
    const QString db = Path(QStringLiteral("rates.sqlite"));
    // Begin names the table Persons whatever is exported. The field types show that the rate is
    // declared as a number and the date as text.
    EXPECT_EQ(RunTool(QStringLiteral("sqlite3"),
                      {QStringLiteral("-batch"), db,
                       QStringLiteral("SELECT group_concat(name || ' ' || type, ',') FROM pragma_table_info('Persons')")}),
              QStringLiteral("DateField TEXT,Rate REAL"));
    // ISO dates sort as text in the order of time, so ORDER BY gives the rows in the order they
    // were written. SQLite prints a whole REAL as 7.0, which is why the shared expected list is
    // not used here.
    EXPECT_EQ(RunTool(QStringLiteral("sqlite3"),
                      {QStringLiteral("-batch"), db,
                       QStringLiteral("SELECT DateField || '|' || Rate, typeof(Rate) FROM Persons ORDER BY DateField")})
                  .split(u'\n'),
              (QStringList{QStringLiteral("2024-01-31|3.75|real"), QStringLiteral("2024-02-29|102.25|real"),
                           QStringLiteral("2024-12-01|7.0|real")}));

    Begin(T::Xml, Code::RatesValues, columns, QStringLiteral("rates.xml"));
    writeRates();
    End();
    const QString xml = Path(QStringLiteral("rates.xml"));
    QStringList read;
    for (int i = 1; i <= 3; ++i) {
        // One arg() call replaces both %1 marks, so date and rate come from the same record.
        read << RunTool(QStringLiteral("xmllint"),
                        {QStringLiteral("--xpath"),
                         QStringLiteral("concat(/Persons/Record[%1]/Date, '|', /Persons/Record[%1]/Rate)").arg(i), xml});
    }
    EXPECT_EQ(read, expected);
    // The text targets keep the user's date pattern.
    Begin(T::DelimitedText, Code::RatesValues, columns, QStringLiteral("rates.txt"));
    writeRates();
    End();
    EXPECT_TRUE(QString::fromUtf8(Bytes(Path(QStringLiteral("rates.txt")))).contains(QStringLiteral("29.2.2024,102.25")));
}

// The printer's columns stand in slots of 500 pixels from the left margin,
// two slots for every Vendors column and for a person's name and remark.
TEST_F(RowWriterTest, PrinterSlotsByTableCode)
{
    // The offsets add up the widths of the columns before. For Persons {0, 1, 2} name and remark
    // take 1000 each, so the icon starts at 2000; in {4, 2, 0} the ID and the icon take 500 each
    // and the name starts at 1000.
    const struct {
        Code code;
        QList<qint32> ids;
        QList<double> offsets;
    } cases[] = {
        {Code::Vendors, {0, 1, 4}, {0, 1000, 2000}},
        {Code::Persons, {0, 1, 2}, {0, 1000, 2000}},
        {Code::Persons, {4, 2, 0}, {0, 500, 1000}},
        {Code::Accounts, {0, 3, 9}, {0, 500, 1000}},
    };
    ScreenRecordBuffers& r = Lookups().ScreenRecordBuffer;
    r.Vendor.VendorName = QStringLiteral("Grocer");
    r.Vendor.VendorDescription = QStringLiteral("Corner shop");
    r.Vendor.VendorID = 1001;
    r.Person = PersonRecord{};
    r.Person.PersonName = QStringLiteral("Ann");
    r.Person.Remark = QStringLiteral("Daughter");
    r.Person.PersonIcon = 3;
    r.Person.PersonID = 4;
    r.Account.Name = QStringLiteral("Checking");
    r.Account.BalanceDay = 15;
    r.Account.AccountID = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        auto printer = std::make_shared<platform::RecordingPrinter>();
        // The printer is put into the state before Begin, which opens the target on it. The test
        // keeps its own pointer to look at the recorded operations.
        ExportState().Printer = printer;
        QList<QPair<QString, qint32>> columns;
        for (const qint32 id : c.ids) {
            columns << qMakePair(QStringLiteral("c"), id);
        }
        Begin(T::Printer, c.code, columns);
        ExportState().TransferRecordCount = 0;
        WriteExportRow(0, 0);
        WriteExportRow(1, 0);
        const ExportStateRecord& s = ExportState();
        // Only text operations carry a cell's place, so others are passed over. Two rows of three
        // columns give six places: entry i + 3 is the cell below entry i, with the same x and a
        // greater y.
        QList<QPointF> places;
        for (const platform::PrinterOperation& op : printer->Operations()) {
            if (op.kind == platform::PrinterOperation::Kind::Text) {
                places << op.place.topLeft();
            }
        }
        ASSERT_EQ(places.size(), 6);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(places[i].x(), s.PrintMarginLeft + c.offsets[i]);
            EXPECT_DOUBLE_EQ(places[i].y(), s.PrintMarginTop);
            EXPECT_DOUBLE_EQ(places[i + 3].x(), places[i].x());
            EXPECT_GT(places[i + 3].y(), places[i].y());
        }
        // The page set-up prints no header.
        EXPECT_EQ(printer->Operations().front().kind, platform::PrinterOperation::Kind::Text);
        ExportState().Printer.reset();
    }
}

TEST_F(RowWriterTest, EmailRowsAndAHebrewInterface)
{
    Begin(T::Email, Code::Persons, personColumns_);
    // Set after Begin, which puts a comma there. With a semicolon as separator the comma in Ann's
    // remark needs no quotes, while the remark that starts with a quote is still quoted and its
    // own quotes doubled.
    ExportState().TransferSeparator = QStringLiteral(";");
    WritePeople();
    EXPECT_EQ(ExportState().EmailExportText,
              QStringLiteral("Ann;Daughter, 1st;4\r\nO'Brien;\"\"\"Uncle\"\" Bo\";5\r\nCy;;6\r\n"));

    // Code-page letters become Unicode before any target gets them, even an
    // unfiltered column and whatever the export encoding says.
    Settings().LanguageName = QStringLiteral("Hebrew");
    Settings().ExportEncoding = 1;
    Begin(T::Email, Code::Payments, {{QStringLiteral("Reference"), 13}, {QStringLiteral("Memo"), 5}});
    // Rows are added to the end of this text, so the rows written above are removed to leave the
    // Hebrew one alone.
    ExportState().EmailExportText.clear();
    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    // 0xE0, 0xE1 and 0xE2 are alef, bet and gimel in the Windows Hebrew code page. They must come
    // out as U+05D0, U+05D1 and U+05D2 and not as the Latin letters with the same numbers.
    p.Reference = QString(QChar(0xE0)) + QChar(0xE1);
    p.Description = QString(QChar(0xE2));
    // The payment's date is not set in this test, so the period is made wide enough to let the row
    // through.
    Settings().ExportPeriodStart = 0;
    Settings().ExportPeriodEnd = 100000;
    WriteExportRow(0, 0);
    EXPECT_EQ(ExportState().EmailExportText,
              QString(QChar(0x05D0)) + QChar(0x05D1) + u',' + QChar(0x05D2) + QStringLiteral("\r\n"));
}

// A row outside the export period writes and counts nothing; a column
// without a rule gives an empty cell.
TEST_F(RowWriterTest, RowsOutsideThePeriodAreSkipped)
{
    Settings().ExportPeriodStart = DateSerial(2016, 1, 1);
    Settings().ExportPeriodEnd = DateSerial(2016, 1, 31);
    Begin(T::Email, Code::Actions, {{QStringLiteral("Sum"), 0}, {QStringLiteral("None"), 99}});
    ExportState().TransferSeparator = QStringLiteral("|");
    ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    // Both ends of the period belong to it: the 1st and the 31st are written. Day 32 lies past the
    // end, and its amount of 30 must neither appear nor be counted.
    for (const auto& [day, amount] : {qMakePair(1, 10.0), qMakePair(31, 20.0), qMakePair(32, 30.0)}) {
        a.ActionTime = DateSerial(2016, 1, day);
        a.Amount = amount;
        WriteExportRow(0, 0);
    }
    // The column with id 99 still takes its place in the row, so the separator after the amount is
    // written and nothing follows it.
    EXPECT_EQ(ExportState().EmailExportText, QStringLiteral("10|\r\n20|\r\n"));
    EXPECT_EQ(ExportState().TransferRecordCount, 2);
    EXPECT_EQ(ExportState().ExportRowActive, 2);
}

// The category distribution into a worksheet: the title row of months and
// the total (counted), each month's sum, "?" making the total unknown.
TEST_F(RowWriterTest, DistributionRowsWithTheirTitleRowAndTotals)
{
    // One category with sums for February and March only. January has no record and must come out
    // as 0, not as unknown.
    MakeTable(QStringLiteral("Categories"), CategoriesSchema, {{{0, 1001}}});
    MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {{{0, 1001}, {1, QStringLiteral("Food")}}});
    MakeTable(QStringLiteral("CategoriesMSum"), CategoriesMSumSchema,
              {{{0, DateSerial(2016, 2, 1)}, {1, 1001}, {3, QStringLiteral("c 0 t0 120.5")}},
               {{0, DateSerial(2016, 3, 1)}, {1, 1001}, {3, QStringLiteral("c 0 t0 30")}}});
    SetTableNames();
    LocateDatabaseFiles(DataPath());
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    ASSERT_TRUE(OpenMSumDatabase(1));
    SortMsumDatabase();
    Settings().DisplayCurrencyID = 0;
    // The writer takes the category of the row from this buffer, and this id links it to the name
    // "Food" and to the sums above.
    DataStore().CategoryBuffer.CategoryID = 1001;

    ExportStateRecord& s = ExportState();
    // The period decides the columns: the name, January to March and the total make five, although
    // Begin is given only two. These fields are therefore set before Begin.
    s.DistributionExportState.PeriodStart = DateSerial(2016, 1, 1);
    s.DistributionExportState.PeriodEnd = DateSerial(2016, 3, 31);
    s.DistributionExportState.TotalColumn = true;
    Begin(T::Spreadsheet, Code::CategoryDistribution, {{QStringLiteral("Sums"), 1}, {QStringLiteral("Diff"), 3}},
          QStringLiteral("distribution.xlsx"));
    EXPECT_EQ(ExportColumnCount(), 5);
    // The row kinds match the ids of the two columns above: 1 writes the sums and 3 the
    // difference. The kind has to be set before the row is written.
    for (const quint8 kind : {1, 3}) {
        s.DistributionExportState.RowKind = kind;
        WriteExportRow(0, 0);
    }
    // The title row counts as a written row.
    EXPECT_EQ(s.TransferRecordCount, 3);
    End();
    // Begin left the ids 1 and 3 in the mapping, but the sheet has five columns. They are numbered
    // from 0 here so that the whole row reaches the sink, the title row included.
    mapping_.clear();
    for (int i = 0; i < 5; ++i) {
        mapping_.addItem(QString(), i);
    }
    // The budget table is not open: the difference cannot be computed.
    EXPECT_EQ(ReadOffice(T::Spreadsheet, Path(QStringLiteral("distribution.xlsx"))),
              QStringList({QStringLiteral("0= 1=1/2016 2=2/2016 3=3/2016 4=Total"),
                           QStringLiteral("0=Food 1=0 2=120.5 3=30 4=150.5"),
                           QStringLiteral("0=Food-Difference 1=? 2=? 3=? 4=?")}));

    // In a document the months are written in words, the first title cell
    // stays empty and the title row does not count.
    Settings().ExportWithTitles = 1;
    Begin(T::WordDocument, Code::CategoryDistribution, {{QStringLiteral("Sums"), 1}}, QStringLiteral("distribution.docx"));
    s.DistributionExportState.RowKind = 1;
    WriteExportRow(0, 0);
    EXPECT_EQ(s.TransferRecordCount, 1);
    // ASSERT, because the lines below use the table. They read it before End, while the document
    // is still open; rows and cells count from 1, so the months stand in cells 2 to 4 and the
    // total in cell 5.
    ASSERT_TRUE(s.WordTable);
    EXPECT_EQ(s.WordTable->CellText(1, 1), QString());
    EXPECT_EQ(s.WordTable->CellText(1, 2), FormatMonthYear(DateSerial(2016, 1, 1)));
    EXPECT_EQ(s.WordTable->CellText(1, 4), FormatMonthYear(DateSerial(2016, 3, 1)));
    EXPECT_EQ(s.WordTable->CellText(1, 5), QStringLiteral("Total"));
    EXPECT_TRUE(s.WordTable->RowBold(1));
    EXPECT_EQ(s.WordTable->CellText(2, 1), QStringLiteral("Food"));
    EXPECT_EQ(s.WordTable->CellText(2, 5), QStringLiteral("150.5"));
    End();
    // In the saved file the second row is Food and its third cell is February, after the name and
    // January.
    const QString doc = Path(QStringLiteral("distribution.docx"));
    EXPECT_EQ(XPath(doc, QStringLiteral("word/document.xml"),
                    QStringLiteral("string((//*[local-name()='tr'])[2]/*[local-name()='tc'][3])")),
              QStringLiteral("120.5"));
}

// The forecast by e-mail: the day, one balance per account in the table's
// order, the total; an account without a balance makes the total "?".
TEST_F(RowWriterTest, ForecastRowsWalkTheAccounts)
{
    QList<AccountRecord> accounts;
    for (const qint32 id : {1, 2, 3, 4}) {
        AccountRecord a;
        a.AccountID = id;
        a.Name = QStringLiteral("A%1").arg(id);
        accounts << a;
    }
    MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, accounts);
    SetTableNames();
    LocateDatabaseFiles(DataPath());
    ASSERT_TRUE(OpenAccountsDatabase(OpenModeRead));
    QString unknownFor;
    // Stands in for the forecast's own calculation: account A1 has 10, A2 has 20 and so on, 100
    // together. unknownFor is captured by reference, so a change between two rows takes effect in
    // the next one.
    ExportServices().GetForecastBalanceText = [&unknownFor](const AccountRecord& a) {
        return a.Name == unknownFor ? QStringLiteral("?") : QString::number(a.AccountID * 10);
    };
    ExportStateRecord& s = ExportState();
    s.ForecastExportState.AccountCount = 4;
    s.ForecastExportState.TotalColumn = true;
    s.ForecastExportState.Day = DateSerial(2016, 4, 9);
    Begin(T::Email, Code::Forecast, {{QStringLiteral("Converted"), 2}, {QStringLiteral("Total"), 5}});
    s.TransferSeparator = QStringLiteral(";");
    const QString day = FormatShortDate(s.ForecastExportState.Day);
    // The empty string matches no account, so the first row has all four balances and the total
    // 100. In the second row A3 is unknown and the total becomes "?" and not 70.
    for (const char* unknown : {"", "A3"}) {
        unknownFor = QString::fromLatin1(unknown);
        // Writing a row walks the accounts from where the table stands, so it has to be put on the
        // first one before each row.
        AFCoreDatabase::MoveFirst(DataStore().AccountsHandle);
        WriteExportRow(0, 0);
    }
    EXPECT_EQ(s.EmailExportText, day + QStringLiteral(";10;20;30;40;100\r\n") + day + QStringLiteral(";10;20;?;40;?\r\n"));

    // The database's fields name the accounts; the table is back on its
    // first account for the row.
    Begin(T::DesktopDatabase, Code::Forecast, {{QStringLiteral("Converted"), 2}}, QStringLiteral("forecast.sqlite"));
    AFCoreDatabase::MoveFirst(DataStore().AccountsHandle);
    unknownFor.clear();
    WriteExportRow(0, 0);
    End();
    const QString file = Path(QStringLiteral("forecast.sqlite"));
    // The columns passed to Begin do not name the accounts. The four fields between the date and
    // the total come from the account table and its order.
    EXPECT_EQ(RunTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file,
                                              QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info('Persons')")}),
              QStringLiteral("DateField|A1|A2|A3|A4|Total"));
    EXPECT_EQ(RunTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, QStringLiteral("SELECT A1, A4, Total FROM Persons")}),
              QStringLiteral("10|40|100"));
}

// A refused write ends the writer at once: the run is failed and nothing
// more is written or counted.
TEST_F(RowWriterTest, ARefusedWriteStopsTheWriter)
{
    // A text file that takes no writes.
    const auto closedFile = [] {
        // A text file opened for reading refuses a write, so putting it in place of the open one
        // makes the next row fail without a full disk or a locked file.
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData("x\n");
        return std::shared_ptr<platform::TextFile>(platform::TextFile::ForReading(std::move(buffer), 1252));
    };
    // The target is broken only after one row has gone through, so the failure belongs to the
    // writing and not to the opening. A worksheet is made to refuse by moving the record count to
    // its row limit, a document or database by taking the object away, and a printer by letting
    // its next operation fail.
    const struct {
        T type;
        std::function<void()> breakTarget;
    } cases[] = {
        {T::DelimitedText, [&] { ExportState().UnicodeTextFile = closedFile(); }},
        {T::FixedWidthText, [&] { ExportState().UnicodeTextFile = closedFile(); }},
        {T::Xml, [&] { ExportState().UnicodeTextFile = closedFile(); }},
        {T::Qif, [&] { ExportState().AnsiTextFile = closedFile(); }},
        {T::Spreadsheet, [] { ExportState().TransferRecordCount = platform::kMaxSheetRows; }},
        {T::WordDocument, [] { ExportState().WordTable.reset(); }},
        {T::DesktopDatabase, [] { ExportState().AccessDatabase.reset(); }},
        {T::Printer, [] { static_cast<platform::RecordingPrinter&>(*ExportState().Printer).FailAfter(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Clears the failure flag and the cause left by the case before, which would otherwise
        // stop this case at its first row.
        ResetExportState();
        ExportState().XmlRecordName = QStringLiteral("Record");
        PersonRecord& p = Lookups().ScreenRecordBuffer.Person;
        p.PersonName = QStringLiteral("Ann");
        p.Remark = QStringLiteral("Daughter");
        if (c.type == T::Printer) {
            ExportState().Printer = std::make_shared<platform::RecordingPrinter>();
        }
        // Encoding 1 makes the QIF export use AnsiTextFile, which is the file its case replaces.
        // With 2 the wrong file would be swapped and the write would succeed.
        Settings().QifExportEncoding = 1;
        Begin(c.type, Code::Persons, personColumns_, c.type == T::Printer ? QString() : QStringLiteral("out"));
        WriteExportRow(0, 0);  // the first row makes the table, the page
        ASSERT_FALSE(ExportState().ExportWriteFailed) << ExportState().TransferFailure.toStdString();
        ASSERT_EQ(ExportState().TransferRecordCount, 1);
        c.breakTarget();
        // Taken after the break, since the worksheet case changes the count itself. The refused
        // row must leave it at this value.
        const qint32 written = ExportState().TransferRecordCount;
        WriteExportRow(1, 0);
        ExportStateRecord& s = ExportState();
        EXPECT_TRUE(s.ExportWriteFailed);
        EXPECT_FALSE(s.TransferFailure.isEmpty());
        EXPECT_EQ(s.TransferRecordCount, written);
        // Nothing more goes into it, even once it would take the row again.
        const QString cause = s.TransferFailure;
        s.TransferRecordCount = written;
        WriteExportRow(2, 0);
        EXPECT_EQ(s.TransferRecordCount, written);
        // The first cause stays in place; a later row must not overwrite the message the user is
        // to see.
        EXPECT_EQ(s.TransferFailure, cause);
        if (c.type != T::Printer) {
            // The result is not checked, because the target was deliberately broken or taken away.
            // The call only releases what is left before the next case opens the same file name.
            CloseTransferTarget(2, kExport);
        }
        s.Printer.reset();
    }
}

}  // namespace
