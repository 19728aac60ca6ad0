// XML files: what the export writes is well formed and reads back to the
// same values whatever the titles and texts hold; files of other programs
// (attributes, empty elements, entities, comments, document types, values on
// the next line, deep nesting, stray end tags) read through the import's
// line loops into a recording sink.
#include "import_reading.h"

#include "export/xml_files.h"

#include <QXmlStreamReader>

namespace {

using T = ImportExportFileType;
using C = ImportExportTableCode;

// Exports go through the writing forms into a file, and imports run through the line loops; both
// work on the one record behind ExportState(). A test therefore maps its titles before it reads,
// and resets the counters before it checks a record count. What was read comes back as one string
// per record, with fields written as "index=value", so a "Dana" and "1" row becomes "0=Dana 1=1".
class XmlFilesTest : public ImportReadingTest {
protected:
    void SetUp() override
    {
        ImportReadingTest::SetUp();
        // Reading takes the record element's name from this state. It is set again for each test
        // because the round trip test puts other names here.
        ExportState().XmlRecordName = QStringLiteral("Record");
    }

    void MapTitles(const QStringList& titles)
    {
        // A test may map several times, and titles left from an earlier call would still match
        // elements. The position in the list becomes the field number in the expected strings:
        // with {"Name", "Note"} a Note of x reads as "1=x".
        mapping_.clear();
        for (qsizetype i = 0; i < titles.size(); ++i) {
            mapping_.addItem(titles[i], qint32(i));
        }
    }

    QStringList ReadXmlText(const QByteArray& text, bool* ok = nullptr)
    {
        return Read(WriteFile(text, QStringLiteral("import.xml")), T::Xml, C::Accounts, ok);
    }

    // An export of the rows through the writing forms: its bytes.
    QByteArray Export(const QString& root, const QString& recordName, const QStringList& titles,
                      const QList<QStringList>& rows)
    {
        // The root name travels through the state while the record name is a parameter. Exporting
        // therefore leaves XmlRecordName as it was, and a test using another record name has to
        // set it before reading back.
        ExportStateRecord& s = ExportState();
        s.XmlRootName = root;
        const QString path = TempPath() + QStringLiteral("/export.xml");
        s.UnicodeTextFile = platform::OpenUnicodeTextFile(path, platform::TextFileCreate, 1252);
        EXPECT_TRUE(WriteXmlHeader());
        for (const QStringList& row : rows) {
            EXPECT_TRUE(WriteXmlRecord(*s.UnicodeTextFile, recordName, titles, row));
        }
        EXPECT_TRUE(WriteXmlFooter());
        // The writer is destroyed before the file is opened again, since anything it still held
        // back would be missing from the bytes returned.
        s.UnicodeTextFile.reset();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The error of a strict XML reader, empty for a well-formed document.
    static QString StrictError(const QByteArray& bytes)
    {
        QXmlStreamReader reader(bytes);
        // atEnd() also turns true on an error, so a malformed document ends the loop too. A
        // document that stops with elements open is reported as an error as well.
        while (!reader.atEnd()) {
            reader.readNext();
        }
        return reader.hasError() ? reader.errorString() : QString();
    }
};

TEST_F(XmlFilesTest, AnExportWritesTheDeclarationCommentRootAndIndentedRecords)
{
    // The line break inside the second value has to come out as character references. Written raw
    // it would split the value over two lines, and an XML reader would turn CR LF into a single
    // LF.
    const QByteArray bytes = Export(QStringLiteral("Account List"), QStringLiteral("Record"),
                                    {QStringLiteral("Account Name"), QStringLiteral("#")},
                                    {{QStringLiteral("Fish & <Chips>"), QStringLiteral("1\r\n2")}});
    EXPECT_EQ(bytes,
              "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
              "<!-- Created by Coinharbor version 4.60 -->\n"
              "<Account-List>\n"
              "    <Record>\n"
              "        <Account-Name>Fish &amp; &lt;Chips&gt;</Account-Name>\n"
              "        <_>1&#13;&#10;2</_>\n"
              "    </Record>\n"
              "</Account-List>\n");
    EXPECT_EQ(StrictError(bytes), QString());
    EXPECT_EQ(XmlOpenTag(QStringLiteral("Person Name"), 1), QStringLiteral("    <Person-Name>"));
    // A leading slash asks for the end tag and is not treated as part of the name. The number is
    // the depth, at four blanks a level, so 2 gives eight.
    EXPECT_EQ(XmlOpenTag(QStringLiteral("/Person Name"), 2), QStringLiteral("        </Person-Name>"));
}

TEST_F(XmlFilesTest, ElementNamesAreMadeValid)
{
    struct Case {
        const char16_t* title;
        const char16_t* name;
    };
    // A blank becomes a dash, and other characters a name cannot hold become an underscore. A
    // character valid only later in a name is kept behind an added underscore, so "2nd Date" gives
    // "_2nd-Date", whereas "#" is replaced and gives just "_". A surrogate pair counts as one
    // character and gives one underscore.
    const Case cases[] = {
        {u"Name", u"Name"},
        {u"Account Name", u"Account-Name"},
        {u"#", u"_"},
        {u"", u"_"},
        {u"2nd Date", u"_2nd-Date"},
        {u"-x", u"_-x"},
        {u".x", u"_.x"},
        {u"a:b/c&d", u"a_b_c_d"},
        {u"Amount (USD)", u"Amount-_USD_"},
        {u"\u05e9\u05dd \u05d7\u05e9\u05d1\u05d5\u05df", u"\u05e9\u05dd-\u05d7\u05e9\u05d1\u05d5\u05df"},
        {u"caf\u00e9\u00b7x", u"caf\u00e9\u00b7x"},
        {u"\u00b7x", u"_\u00b7x"},
        {u"a\tb", u"a_b"},
        {u"\u2000a", u"_a"},
        {u"\U0001F600x", u"_x"},
        {u"a\u2122\u0301\u00bd", u"a_\u0301_"},
        {u"\u0301a", u"_\u0301a"},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf16(c.title);
        const QString name = XmlElementName(title);
        EXPECT_EQ(name, QString::fromUtf16(c.name)) << title.toStdString();
        EXPECT_EQ(XmlElementName(name), name) << "valid names stay";
        EXPECT_EQ(StrictError(QStringLiteral("<%1/>").arg(name).toUtf8()), QString()) << name.toStdString();
    }
    // A lone surrogate half is no character a name can hold.
    EXPECT_EQ(XmlElementName(QString(QChar(0xD800)) + QStringLiteral("a")), QStringLiteral("_a"));
    // Each blank is replaced by itself: runs are not merged and the ends are not trimmed.
    EXPECT_EQ(DashForBlank(QStringLiteral(" a  b ")), QStringLiteral("-a--b-"));
}

TEST_F(XmlFilesTest, EveryExportFormReadsBackToTheSameValues)
{
    struct Case {
        QString root;
        QString recordName;
        QStringList titles;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"Accounts", "Record", {"Name", "Credit Limit", "Description"},
         {{"Checking", "5000", "Every day"}, {"Visa", "", "a < b & c > d"}}},
        {"Persons", "Record", {"Person Name", "#"}, {{"Dana", "1"}, {"Lee", "2"}}},
        // A record name with a blank, titles that cannot begin a name.
        {"Finance Values", "Data Row", {"2nd", "-", "Value (%)"}, {{"x", "y", "3.5"}}},
        {"Categories", "Record", {"\u05e9\u05dd", "Notes"},
         {{"\u05d0\u05d1", "line one\nline two\r\nthree\rfour"}, {"\U0001F600", "&amp; &#65; ]]> \"'"}}},
        // Texts with what XML cannot carry: control characters and a lone
        // surrogate half are written as the replacement character.
        {"Vendors", "Record", {"Name"}, {{QStringLiteral("a\u0001b") + QChar(0xDC00)}}},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Export(c.root, c.recordName, c.titles, c.rows);
        EXPECT_EQ(StrictError(bytes), QString()) << c.root.toStdString();
        // The state gets the plain name, such as "Data Row", although a tag cannot contain that
        // blank. Reading has to match the two for the records to be found.
        ExportState().XmlRecordName = c.recordName;
        MapTitles(c.titles);
        ResetImportCounters();
        QStringList expected;
        for (const QStringList& row : c.rows) {
            QStringList fields;
            for (qsizetype i = 0; i < row.size(); ++i) {
                QString value = row[i];
                // Only these two characters are expected to change. The mixed line breaks in
                // "two\r\nthree\rfour" must return exactly as they were.
                value.replace(QChar(1), QChar(0xFFFD)).replace(QChar(0xDC00), QChar(0xFFFD));
                // The value goes in last, so a percent sign with a digit inside it is not taken
                // for a placeholder.
                fields << QStringLiteral("%1=%2").arg(i).arg(value);
            }
            expected << fields.join(u' ');
        }
        EXPECT_EQ(Read(WriteFile(bytes), T::Xml, C::Accounts), expected) << c.root.toStdString();
        EXPECT_EQ(ExportState().TransferRecordCount, c.rows.size());
        EXPECT_EQ(ExportState().XmlElementDepth, 0);
    }
}

TEST_F(XmlFilesTest, FilesOfOtherProgramsReadWithAttributesEmptyElementsAndEntities)
{
    MapTitles({"Name", "Account Number", "Notes", "Bank"});
    ResetImportCounters();
    // References that name no permitted character, and the unknown &bank;, stay as written. The
    // empty Notes element still delivers a value, "2=". The last record delivers no values, yet it
    // is committed and counted, which makes four.
    EXPECT_EQ(Read(Fixture(QStringLiteral("others.xml")), T::Xml, C::Accounts),
              (QStringList{"0=Fish & Chips 1=<12> AB &#0; &#xD800; 2= 3=&bank;",
                           // The value of an element closed on a later line
                           // is what stands before its end tag there.
                           "0=Savings \"' 2=lines", "0=Third 2=a > b", ""}));
    EXPECT_EQ(ExportState().TransferRecordCount, 4);
    EXPECT_EQ(ExportState().XmlElementDepth, 0);

    struct Case {
        const char* text;
        const char* decoded;
    };
    // Text is decoded once and whatever does not resolve is left untouched. A bare ampersand does
    // not swallow the reference after it, so "&&amp;" gives "&&". The long zero-padded reference
    // stays as text even though its number is 65.
    const Case cases[] = {
        {"plain", "plain"},       {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#x10FFFF;&#65;", "\U0010FFFF" "A"}, {"&#x110000;", "&#x110000;"},
        {"&#xFFFE;&#1;&#9;", "&#xFFFE;&#1;\t"}, {"&#;&#x;&#x1G;&amp", "&#;&#x;&#x1G;&amp"},
        {"& amp;&&amp;", "& amp;&&"},        {"&#0000000000000065;", "&#0000000000000065;"},
        {"&#99999999999;", "&#99999999999;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlDecodedText(QString::fromUtf8(c.text)), QString::fromUtf8(c.decoded)) << c.text;
    }
}

TEST_F(XmlFilesTest, ElevenNestedElementsAndStrayEndTags)
{
    MapTitles({"Name"});
    EXPECT_EQ(Read(Fixture(QStringLiteral("nested.xml")), T::Xml, C::Accounts),
              (QStringList{"0=before", "0=after"}));
    EXPECT_EQ(ExportState().XmlElementDepth, 0);

    // The eleventh is counted but not held; its end tag only lowers the depth.
    ExportState().XmlElementDepth = 0;
    ASSERT_TRUE(ReadXmlLine(QStringLiteral("<a1><a2><a3><a4><a5><a6><a7><a8><a9><a10><a11>")));
    EXPECT_EQ(ExportState().XmlElementDepth, 11);
    EXPECT_EQ(ExportState().XmlElementStack[9], QStringLiteral("a10"));
    // At depth 11 no name is held to compare with, so even "</other>" is accepted as the end of
    // a11.
    ASSERT_TRUE(ReadXmlLine(QStringLiteral("</other>")));
    EXPECT_EQ(ExportState().XmlElementDepth, 10);
    // A stray end tag inside leaves the depth.
    ASSERT_TRUE(ReadXmlLine(QStringLiteral("</a9>")));
    EXPECT_EQ(ExportState().XmlElementDepth, 10);
    // The blank before ">" is ignored, so this matches a10 and the depth goes from 10 to 9.
    ASSERT_TRUE(ReadXmlLine(QStringLiteral("</a10 >")));
    EXPECT_EQ(ExportState().XmlElementDepth, 9);
}

TEST_F(XmlFilesTest, CommentsDeclarationsAndValuesOnTheNextLine)
{
    MapTitles({"Name", "Note"});
    // The value begins on the line after its start tag. The line break is dropped, but the two
    // leading blanks belong to the value and are kept.
    EXPECT_EQ(ReadXmlText("<?xml version=\"1.0\"?>\n<!-- one line -->\n<R>\n<Record>\n<Name>\n"
                          "  Dana</Name><Note>x</Note>\n</Record>\n</R>\n"),
              QStringList{"0=  Dana 1=x"});
    // A comment over several lines is scanned after its first line: its
    // elements are read, a ">" alone ends nothing.
    EXPECT_EQ(ReadXmlText("<R><!-- a\n<Record><Name>in</Name></Record> >\n-->\n</R>\n"), QStringList{"0=in"});
}

TEST_F(XmlFilesTest, AnEndTagWithNothingOpenEndsTheRead)
{
    MapTitles({"Name"});
    bool ok = true;
    // The first line closes its own root, so the depth is back at zero when the second line brings
    // another end tag. The read stops there and b is never reached, while the record already
    // committed stays.
    EXPECT_EQ(ReadXmlText("<R><Record><Name>a</Name></Record></R>\n</R>\n<R><Record><Name>b</Name></Record></R>\n", &ok),
              QStringList{"0=a"});
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages_.Texts(), QStringList{"fin Unicode 5,2\nLine 2: a closing tag with no element open"});
}

TEST_F(XmlFilesTest, ARecordLeftOpenAtTheEndIsCommittedWhenItHasValues)
{
    MapTitles({"Name"});
    ResetImportCounters();
    // The second Record and the root are never closed; the end of the file commits the record
    // because it holds a value.
    EXPECT_EQ(ReadXmlText("<R>\n<Record><Name>a</Name></Record>\n<Record>\n<Name>b</Name>"),
              (QStringList{"0=a", "0=b"}));
    EXPECT_EQ(ExportState().TransferRecordCount, 2);
    // Begun and given nothing, or values outside a record: nothing more.
    EXPECT_EQ(ReadXmlText("<R>\n<Record><Name>a</Name></Record>\n<Record>\n"), QStringList{"0=a"});
    // b stands directly under the root, so there is no open record to commit it with.
    EXPECT_EQ(ReadXmlText("<R>\n<Record><Name>a</Name></Record>\n<Name>b</Name>\n"), QStringList{"0=a"});
}

TEST_F(XmlFilesTest, ADeepFileLeavesNothingOpenForTheNextRead)
{
    MapTitles({"Name"});
    QByteArray deep;
    // Twelve goes past the ten names that are held, and none of them is closed. The read still
    // succeeds and leaves the depth at 12.
    for (int i = 0; i < 12; ++i) {
        deep += "<x>";
    }
    bool ok = false;
    ReadXmlText(deep, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ExportState().XmlElementDepth, 12);
    // Nothing is reset by the test in between, so the read itself must start from depth zero.
    // Carried over, the 12 would put this root and its record beyond the held names.
    EXPECT_EQ(ReadXmlText("<R><Record><Name>a</Name></Record></R>"), QStringList{"0=a"});
}

}  // namespace
