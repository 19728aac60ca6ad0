// Delimited and fixed-width text through real files: the readers' splitting,
// the same content in every byte form and line end, every writing form read
// back, the quoting of values, and reads that end early with their message.
#include "../../tools/text_fuzz.h"

#include "export/export_state.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/foundation_state.h"
#include "table_test_support.h"
#include "testenv.h"

#include <QFile>

namespace {

using T = ImportExportFileType;

// The fuzz seeds' UTF-16 writer.
using text_fuzz::Utf16;

// Each test sets up the run in the process-wide ExportState(), lets Read() or Split() drive the
// line readers, and compares what reached the recorded import calls as texts such as "10=a 11=b".
// Read() goes through a real file and its loop, while Split() hands lines straight to the reader.
class TextLinesTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // The state is shared by the whole process, so it is reset first and the run's own values
        // are set after; in the other order the reset would undo them.
        ResetExportState();
        ResetExportSeams();
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = T::DelimitedText;
        s.TransferTableCode = ImportExportTableCode::Accounts;
        s.TransferSeparator = QStringLiteral("|");
        // Six rows whose item data are 10 to 15: the value at position 0 goes to column 10 and the
        // one at position 5 to column 15. A seventh value has no row to go to.
        for (int i = 0; i < 6; ++i) {
            mapping_.addItem(QStringLiteral("column"), 10 + i);
        }
    }

    void TearDown() override
    {
        // Read() leaves its file in the shared state, which outlives the fixture, so both pointers
        // are dropped before the base class tears down its folder. The categories are closed here
        // also for tests that never opened them or already closed them.
        ExportState().AnsiTextFile.reset();
        ExportState().UnicodeTextFile.reset();
        CloseUserCategoriesDatabase();
        DataFolderTest::TearDown();
    }

    QString FilePath() const { return TempPath() + QStringLiteral("/import.txt"); }

    // Replaces the whole file, and the QFile closes as it leaves scope, so the bytes are complete
    // before a reader opens the path. A failed assertion leaves only this helper, not the test
    // that called it.
    void WriteBytes(const QByteArray& bytes) const
    {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Reads the file by the loop of its kind; the records as the sink got
    // them, one text per record: "10=a 11=b".
    QStringList Read(bool unicode, bool* ok = nullptr)
    {
        ExportStateRecord& s = ExportState();
        // Taken at each read, so a test that sets another interface code page just before calling
        // Read() has it applied to the opening.
        const int codePage = Foundation().InterfaceCodePage;
        // The opened file is put into the state's member of its kind, because the reading loops
        // are given only the mapping and find their file there.
        std::shared_ptr<platform::TextFile> file =
            unicode ? platform::OpenUnicodeTextFile(FilePath(), platform::TextFileRead, codePage)
                    : platform::OpenAnsiTextFile(FilePath(), platform::TextFileRead, codePage);
        EXPECT_TRUE(file);
        (unicode ? s.UnicodeTextFile : s.AnsiTextFile) = file;
        RecordedImportCalls().clear();
        const bool result = unicode ? ReadUnicodeLines(mapping_) : ReadAnsiLines(mapping_);
        if (ok != nullptr) {
            *ok = result;
        }
        // The flat call list is cut back into records: a "begin" call starts a new text, and each
        // "field 10=a" call adds what follows its first six characters. It relies on a "begin"
        // coming before the first field, since last() needs an entry to append to.
        QStringList records;
        for (const QString& call : RecordedImportCalls()) {
            if (call.startsWith(QStringLiteral("begin"))) {
                records << QString();
            } else if (call.startsWith(QStringLiteral("field "))) {
                records.last() += (records.last().isEmpty() ? QString() : QStringLiteral(" ")) + call.mid(6);
            }
        }
        return records;
    }

    // The records of single lines given to the reader of the run's type.
    static QStringList Split(std::initializer_list<QString> lines)
    {
        // Being static, this cannot see mapping_: the caller must have put the mapping into the
        // state's StagingList before, and the format type decides which reader runs.
        QStringList records;
        for (const QString& line : lines) {
            // Cleared for each line, so that an empty call list afterwards means this very line
            // gave nothing.
            RecordedImportCalls().clear();
            const bool fixed = ExportState().ExportFormatType == T::FixedWidthText;
            // True is expected for an empty line as well: having no record to give is not a
            // failure that ends the read.
            EXPECT_TRUE(fixed ? ReadFixedWidthLine(line) : ReadDelimitedLine(line));
            QStringList fields;
            for (const QString& call : RecordedImportCalls()) {
                if (call.startsWith(QStringLiteral("field "))) {
                    fields << call.mid(6);
                }
            }
            records << (RecordedImportCalls().isEmpty() ? QStringLiteral("<none>") : fields.join(u' '));
        }
        return records;
    }

    // The row's position picks the value of the line and the row's item data names the column it
    // is assigned to.
    platform::ListControl mapping_;
};

TEST_F(TextLinesTest, DelimitedLinesSplitAtTheSeparatorAndKeepTheirBlanks)
{
    struct Case {
        const char* separator;
        const char* line;
        const char* record;
    };
    // A quote opens a value only as its first character, and only if a closing quote stands right
    // before a separator or the line end. In "a"b|c the second quote is followed by b, so both
    // quotes stay in the value; in "abc|d no quote closes, so the separator splits as usual.
    // Inside a quoted value two quotes give one, which is how say "hi" comes out of its doubled
    // form.
    const Case cases[] = {
        {"|", "a|b|c", "10=a 11=b 12=c"},
        {"|", "a||c", "10=a 11= 12=c"},
        {"|", "a|", "10=a 11="},
        {"|", "", "<none>"},
        {"|", " b |x", "10= b  11=x"},
        // More values than mapped fields: the extra ones go nowhere.
        {"|", "1|2|3|4|5|6|7|8", "10=1 11=2 12=3 13=4 14=5 15=6"},
        {"::", "a::b:c", "10=a 11=b:c"},
        // No separator: the whole line is one value.
        {"", "a|b", "10=a|b"},
        // Quoted values, closed before the separator or the line end.
        {"|", "\"a|b\"|c", "10=a|b 11=c"},
        {"|", "x|\"say \"\"hi\"\"\"", "10=x 11=say \"hi\""},
        {"|", "\"\"|\"\"", "10= 11="},
        {"|", "\"a\"|", "10=a 11="},
        // A quote not closed there reads as it stands.
        {"|", "\"abc|d", "10=\"abc 11=d"},
        {"|", "\"a\"b|c", "10=\"a\"b 11=c"},
        {"|", "a\"b|\"", "10=a\"b 11=\""},
        // A separator holding a quote leaves quotes alone.
        {"\"", "\"a\"b", "10= 11=a 12=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.separator) + " " + c.line);
        ExportState().TransferSeparator = QString::fromLatin1(c.separator);
        // The line reader takes its mapping from the state rather than as an argument.
        ExportState().StagingList = mapping_;
        // The counter runs on from line to line, so it starts at 0 for each case; the check below
        // then sees 1 for a line that became a record and 0 for the empty one.
        ExportState().TransferRecordCount = 0;
        EXPECT_EQ(Split({QString::fromLatin1(c.line)}), QStringList{QString::fromLatin1(c.record)});
        EXPECT_EQ(ExportState().TransferRecordCount, *c.line == '\0' ? 0 : 1);
    }
}

TEST_F(TextLinesTest, FixedWidthLinesCutByTheWidthsAndTrimmed)
{
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = T::FixedWidthText;
    s.StagingList = mapping_;
    struct Case {
        const char* widths;
        const char* line;
        const char* record;
    };
    // Widths are applied from the left and each piece is trimmed after the cut. With 4,4 the line
    // " ab  c d" is cut into " ab " and " c d", giving "ab" and "c d" with its inner blank kept.
    // With 3,2,4 and "abcd" the third column would start at offset 5, past the four characters, so
    // only two fields are assigned.
    const Case cases[] = {
        {"3,2,4", "abcdefghi", "10=abc 11=de 12=fghi"},
        // Columns past a short line are not assigned at all.
        {"3,2,4", "abcd", "10=abc 11=d"},
        {"3,2,4", "", "<none>"},
        {"4,4", " ab  c d", "10=ab 11=c d"},
        // A width not a whole number or negative counts 0: an empty value
        // that does not move on.
        {"2,x,-3,2", "abcd", "10=ab 11= 12= 13=cd"},
        {"2,,2", "abcd", "10=ab 11= 12=cd"},
        {"9", "abc", "10=abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.widths) + " " + c.line);
        // The widths are a text in the state that the reader follows for the next line, so
        // changing it between cases is enough; the mapping stays the same throughout.
        s.FixedWidthColumns = QString::fromLatin1(c.widths);
        EXPECT_EQ(Split({QString::fromLatin1(c.line)}), QStringList{QString::fromLatin1(c.record)});
    }
}

TEST_F(TextLinesTest, FixedWidthValuesAreTwentyCharactersAndKeepSurrogatePairsWhole)
{
    // One character outside the basic plane, which a QString holds as two UTF-16 units, so it
    // counts twice towards the column's width.
    const QString pair = QStringLiteral("\U0001F600");
    struct Case {
        QString value;
        QString text;
    };
    // Widths count UTF-16 units. Nineteen x and the pair make 21 units, one too many, while
    // eighteen x and the pair make exactly 20 and stay whole. A CR LF turns into one blank, not
    // two, so "a b c" takes 5 units and 15 blanks fill the rest.
    const Case cases[] = {
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("abcdefghijklmnopqrst")},
        {QStringLiteral("ab"), QStringLiteral("ab") + QString(18, QLatin1Char(' '))},
        {QString(), QString(20, QLatin1Char(' '))},
        {QStringLiteral("a\r\nb\nc"), QStringLiteral("a b c") + QString(15, QLatin1Char(' '))},
        // The pair would be cut in half at the twentieth unit: it goes, a
        // blank takes its place.
        {QString(19, QLatin1Char('x')) + pair + QStringLiteral("y"), QString(19, QLatin1Char('x')) + QLatin1Char(' ')},
        {QString(18, QLatin1Char('x')) + pair + QStringLiteral("y"), QString(18, QLatin1Char('x')) + pair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(FixedWidthValueText(c.value), c.text);
        EXPECT_EQ(FixedWidthValueText(c.value).size(), kFixedWidthExportColumn);
    }
}

TEST_F(TextLinesTest, TheSameContentReadsAlikeInEveryByteFormAndLineEnd)
{
    const QStringList latin{QStringLiteral("10=caf\u00e9 11=1"), QStringLiteral("10=x 11=\u00e0 b ")};
    const QStringList hebrew{QStringLiteral("10=\u05d0\u05d1 11=1"), QStringLiteral("10=x 11=\u05d2")};
    struct Form {
        const char* name;
        int codePage;
        std::function<QByteArray(const QString&)> bytes;
    };
    // Forms without a mark must be recognised from their bytes, even UTF-8 and UTF-16 while the
    // code page is 1252. Latin-1 bytes serve as windows-1252 because the two agree on the accented
    // letters used here.
    const Form forms[] = {
        {"utf-8", 1252, [](const QString& t) { return t.toUtf8(); }},
        {"utf-8 with mark", 1252, [](const QString& t) { return "\xEF\xBB\xBF" + t.toUtf8(); }},
        {"utf-16 le", 1252, [](const QString& t) { return Utf16(t, true, true); }},
        {"utf-16 be", 1252, [](const QString& t) { return Utf16(t, false, true); }},
        {"utf-16 le without mark", 1252, [](const QString& t) { return Utf16(t, true, false); }},
        {"windows-1252", 1252, [](const QString& t) { return t.toLatin1(); }},
        {"windows-1255", 1255,
         [](const QString& t) {
             // Windows-1255 keeps the Hebrew letters in a row from 0xE0, so U+05D2 becomes 0xE2;
             // the other characters of these lines are ASCII and keep their value. The same bytes
             // are accented letters in windows-1252, which is why this form has lines and expected
             // records of its own.
             QByteArray b;
             for (const QChar c : t) {
                 b.append(c.unicode() >= 0x05D0 ? char(c.unicode() - 0x05D0 + 0xE0) : char(c.unicode()));
             }
             return b;
         }},
    };
    for (const Form& form : forms) {
        const bool hebrewForm = form.codePage == 1255;
        const QStringList lines =
            hebrewForm ? QStringList{QStringLiteral("\u05d0\u05d1|1"), QStringLiteral("x|\u05d2")}
                       : QStringList{QStringLiteral("caf\u00e9|1"), QStringLiteral("x|\u00e0 b ")};
        Foundation().InterfaceCodePage = form.codePage;
        for (const char* end : {"\r\n", "\n", "\r"}) {
            // A last line without an end still counts, and an end after the last line does not
            // start a third one: both ways give two records and two lines read.
            for (const bool lastEnds : {true, false}) {
                for (const bool unicode : {false, true}) {
                    SCOPED_TRACE(std::string(form.name) + " end " + std::to_string(qstrlen(end)) +
                                 (lastEnds ? " ended" : " open") + (unicode ? " unicode" : " ansi"));
                    const QString separator = QString::fromLatin1(end);
                    // The line ends are joined in before the encoding, so in the UTF-16 forms they
                    // are written as whole units like the rest of the text.
                    WriteBytes(form.bytes(lines.join(separator) + (lastEnds ? separator : QString())));
                    // Read() does not reset this counter, so without the line the count would add
                    // up over the passes.
                    ExportState().LinesReadCount = 0;
                    bool ok = false;
                    EXPECT_EQ(Read(unicode, &ok), hebrewForm ? hebrew : latin);
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(ExportState().LinesReadCount, 2);
                    EXPECT_TRUE(messages_.Texts().isEmpty());
                }
            }
        }
    }
}

TEST_F(TextLinesTest, EveryWritingFormReadsBackInBothFileKinds)
{
    ExportStateRecord& s = ExportState();
    // The values hold what the delimited form must protect: the separator "|" set in SetUp(),
    // quotes at the start, inside and alone, an empty value, a line break, and blanks at both
    // ends.
    const QList<QStringList> rows{
        {QStringLiteral("plain"), QStringLiteral("a|b"), QStringLiteral("\"quoted\""), QString()},
        {QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines"), QStringLiteral("\u05d0\U0001F600"),
         QStringLiteral("|")},
        {QStringLiteral("\""), QStringLiteral("end|"), QStringLiteral(" blank "), QStringLiteral("\"|\"")},
    };
    // What reading gives back: line breaks became blanks.
    const QStringList delimited{
        QStringLiteral("10=plain 11=a|b 12=\"quoted\" 13="),
        QStringLiteral("10=say \"hi\" 11=two lines 12=\u05d0\U0001F600 13=|"),
        QStringLiteral("10=\" 11=end| 12= blank  13=\"|\""),
    };
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "unicode" : "ansi");
        // Creating starts the file afresh, so the same path serves both formats in turn. The code
        // page is 1252 for both kinds, yet the Hebrew letters and the surrogate pair must come
        // back from either, so neither kind may drop what that code page lacks.
        const auto open = [&] {
            return unicode ? platform::OpenUnicodeTextFile(FilePath(), platform::TextFileCreate, 1252)
                           : platform::OpenAnsiTextFile(FilePath(), platform::TextFileCreate, 1252);
        };
        auto file = open();
        ASSERT_TRUE(file);
        for (const QStringList& row : rows) {
            ASSERT_TRUE(WriteDelimitedRow(*file, row));
        }
        // Read() opens the same path anew, so the writer has to be closed, and its close
        // successful, before that.
        ASSERT_TRUE(file->Close());
        // Set inside the loop because the second pass starts with the fixed-width type left by the
        // first.
        s.ExportFormatType = T::DelimitedText;
        EXPECT_EQ(Read(unicode), delimited);

        file = open();
        ASSERT_TRUE(file);
        const QList<QStringList> fixedRows{{QStringLiteral("abc"), QStringLiteral("\u05d0\u05d1 c")},
                                           {QString(), QStringLiteral("x"), QStringLiteral("25 characters, cut here")}};
        for (const QStringList& row : fixedRows) {
            ASSERT_TRUE(WriteFixedWidthRow(*file, row));
        }
        ASSERT_TRUE(file->Close());
        s.ExportFormatType = T::FixedWidthText;
        // These widths must match the 20 units each value is written with. The first row has two
        // values, so its line ends at 40 where the third column would begin, and no column 12 is
        // assigned. An empty value is written as 20 blanks and reads back as an empty field.
        s.FixedWidthColumns = QStringLiteral("20,20,20");
        EXPECT_EQ(Read(unicode), (QStringList{QStringLiteral("10=abc 11=\u05d0\u05d1 c"),
                                              QStringLiteral("10= 11=x 12=25 characters, cut h")}));
    }

    // E-mail rows: the delimited form with CR LF, read back line by line.
    s.ExportFormatType = T::DelimitedText;
    s.EmailExportText.clear();
    for (const QStringList& row : rows) {
        AppendEmailRow(row);
    }
    EXPECT_TRUE(s.EmailExportText.endsWith(QStringLiteral("\r\n")));
    // One value holds a CR LF of its own, so the count equals the number of rows only because
    // breaks inside values are turned into blanks before the row is added.
    EXPECT_EQ(s.EmailExportText.count(QStringLiteral("\r\n")), rows.size());
    WriteBytes(s.EmailExportText.toUtf8());
    EXPECT_EQ(Read(true), delimited);
}

TEST_F(TextLinesTest, AnEmptyFileGivesNoRecordAndTheDebugSettingShowsEveryLine)
{
    ExportStateRecord& s = ExportState();
    // A categories import opens the user's category names for the length of the read, so the table
    // must exist and the database files be located before Read(). Its handle then shows whether
    // the closing step ran.
    table_test::MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
    SetTableNames();
    LocateDatabaseFiles(DataPath());
    s.TransferTableCode = ImportExportTableCode::Categories;
    for (const bool unicode : {false, true}) {
        WriteBytes(QByteArray());
        bool ok = false;
        EXPECT_TRUE(Read(unicode, &ok).isEmpty());
        EXPECT_TRUE(ok);
        EXPECT_TRUE(RecordedImportCalls().isEmpty());
        // The close hook ran: the categories' names are closed again.
        EXPECT_EQ(DataStore().UserCategoriesHandle, 0);
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());

    Settings().DebugText = QStringLiteral("10");
    WriteBytes("a|b\n\nc");
    EXPECT_EQ(Read(true), (QStringList{QStringLiteral("10=a 11=b"), QStringLiteral("10=c")}));
    // The blank line is shown too, though it gives no record: three messages stand against two
    // records.
    EXPECT_EQ(messages_.Texts(), (QStringList{QStringLiteral("a|b"), QString(), QStringLiteral("c")}));
    // Fixed-width lines are not shown.
    messages_.Clear();
    s.ExportFormatType = T::FixedWidthText;
    s.FixedWidthColumns = QStringLiteral("1");
    Read(false);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(TextLinesTest, AReadEndedEarlyNamesItsLineAndKeepsWhatWasCommitted)
{
    ExportStateRecord& s = ExportState();
    table_test::MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
    SetTableNames();
    LocateDatabaseFiles(DataPath());
    s.TransferTableCode = ImportExportTableCode::Categories;
    QByteArray lines;
    for (int i = 1; i <= 14; ++i) {
        lines += QByteArray::number(i) + "|x\n";
    }
    // The third line is one byte longer than the limit, with two good lines before it and one
    // after, so the test also sees that reading does not pick up again behind it.
    const QByteArray tooLong = "1\n2\n" + QByteArray(platform::kMaxLineBytes + 1, 'x') + "\n4\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        int failingCommit;  // 0: none
        bool unicode;
        const char* message;
        qsizetype records;
    };
    const Case cases[] = {
        {"commit of the twelfth line", lines, 12, true,
         "fin Unicode 5,12\nLine 12: the record could not be stored", 12},
        {"commit in the ansi loop", lines, 3, false, "fin\nLine 3: the record could not be stored", 3},
        {"too long a line", tooLong, 0, true, "fin Unicode 1,2\nLine 3: the line is longer than 1 MiB", 2},
        {"too long in the ansi loop", tooLong, 0, false, "fin\nLine 3: the line is longer than 1 MiB", 2},
        {"a lone surrogate", Utf16(QStringLiteral("a\nb\n\xD800\nc"), true, true), 0, true,
         "fin Unicode 1,2\nLine 3: the line holds bytes that are not text", 2},
        {"invalid utf-8 after a mark", "\xEF\xBB\xBF" "a\n\xFF\n", 0, true,
         "fin Unicode 1,1\nLine 2: the line holds bytes that are not text", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int commits = 0;
        // The count goes up before it is compared, so failingCommit counts from 1 and 0 matches no
        // commit. The function refers to variables of this pass only and is therefore set anew in
        // every pass.
        ExportServices().CommitImportRecord = [&commits, &c] { return ++commits != c.failingCommit; };
        WriteBytes(c.bytes);
        messages_.Clear();
        // Starts as true, so the false expected below can only come from the read itself.
        bool ok = true;
        // The records before the failure were handed on (and committed).
        EXPECT_EQ(Read(c.unicode, &ok).size(), c.records);
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages_.Texts(), QStringList{QString::fromUtf8(c.message)});
        // The close hook does not run after a failure.
        EXPECT_GT(DataStore().UserCategoriesHandle, 0);
        // The failed read left the names open. Closing them here keeps the handle check of the
        // next pass from being met by a handle of this one.
        CloseUserCategoriesDatabase();
    }
}

}  // namespace

namespace {

// The separator a delimited file's first line proposes when the one of
// Options is not in it: the most frequent candidate outside quotes.
TEST(SeparatorOfFirstLine, TheTitleLineProposesItsOwnSeparator)
{
    struct Case {
        const char* line;
        const char* given;
        const char* expected;
    };
    // Candidates are counted outside quotes only: in the third line both commas lie inside quoted
    // titles, leaving the two semicolons. A given separator found in the line wins without a
    // contest, as in the line with two semicolons and two commas. Slashes, dots and blanks are not
    // proposed, so the line with the date and amount keeps the given one.
    const Case cases[] = {
        {"Date,Description,Debit,Credit,Balance", "|", ","},
        {"Datum;Omschrijving;Bedrag", "|", ";"},
        {"\"Amount, in EUR\";\"Text, free\";Day", "|", ";"},
        {"Date\tText\tAmount", ",", "\t"},
        {"Date|Text|Amount", ",", "|"},
        // The separator of Options is kept when the line holds it.
        {"Date;Text,with,commas;Amount", ";", ";"},
        // Nothing splits the line: the given one stays.
        {"01/02/2025 shop 12.50", "|", "|"},
        {"anything", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SeparatorOfFirstLine(QString::fromLatin1(c.line), QString::fromLatin1(c.given)),
                  QString::fromLatin1(c.expected));
    }
}

}  // namespace
