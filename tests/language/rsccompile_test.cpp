// The language-table compiler, run as the build runs it.
#include "language_test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace language_test;

namespace {

// Each test writes a tab-separated source into a temporary folder, runs the compiler on it as a
// separate process, and checks the exit code, the error output and the table left behind.
// WriteSource has to come before Compile, and WriteReference as well when the run compares with
// the English texts; Records and OutputExists then look at that run's output path. The file names
// are fixed, so within a test a later source overwrites the earlier one and a later run meets the
// earlier table. gtest builds a new fixture for each test, so nothing carries over between tests.
class RscCompileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Opening with WriteOnly empties an existing file, so a second source replaces the first. The
    // bytes go in as given, which lets the tests mix line ends and write invalid UTF-8.
    void WriteSource(const QByteArray& content)
    {
        QFile file(Path(QStringLiteral("Test.txt")));
        // A failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void WriteReference(const QByteArray& content)
    {
        QFile file(Path(QStringLiteral("English.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Runs the compiler on Test.txt, as a translation of English.txt when
    // asked; its exit code, with stderr kept.
    int Compile(bool againstReference = false)
    {
        QStringList arguments{Path(QStringLiteral("Test.txt")), Path(QStringLiteral("RscTest.pdb"))};
        if (againstReference) {
            arguments << QStringLiteral("--reference") << Path(QStringLiteral("English.txt"));
        }
        QProcess process;
        process.start(QStringLiteral(COINHARBOR_RSCCOMPILE), arguments);
        // Reports a compiler that does not start or is still running after 60 seconds.
        EXPECT_TRUE(process.waitForFinished(60000));
        errors_ = QString::fromUtf8(process.readAllStandardError());
        // A crash gives -1, which differs from both the 0 and the 1 the tests expect.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Reads the rows in the table's own order without sorting them, so comparing with a list also
    // checks the order in which the compiler stored them.
    QList<QPair<qint32, QString>> Records()
    {
        QList<QPair<qint32, QString>> records;
        const db::Handle h = db::OpenDatabase(Path(QStringLiteral("RscTest")), db::ModeRead);
        // A table that cannot be opened gives an empty list, and the caller's comparison then
        // fails.
        if (h == 0) {
            return records;
        }
        EXPECT_EQ(db::SchemaString(h), QStringLiteral("ResourceID long,Text string"));
        EXPECT_EQ(db::TableName(h), QStringLiteral("RscTest"));
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            records << qMakePair(db::GetField(h, 0).toInt(), db::GetField(h, 1).toString());
        }
        // Closed before returning, since a test may compile to the same path again.
        db::CloseDatabase(h);
        return records;
    }

    bool OutputExists() const { return QFile::exists(Path(QStringLiteral("RscTest.pdb"))); }

    QTemporaryDir dir_;
    QString errors_;
};

TEST_F(RscCompileTest, CompilesSortedTextsWithEscapes)
{
    WriteSource("# comment\n"
                "61005\tfive\r\n"
                "\n"
                "1000\tName \xd7\x90\n"
                "61004\ttwo\\nlines\\tand a tab \\\\ done\n"
                "50030\t\n");
    ASSERT_EQ(Compile(), 0) << errors_.toStdString();
    const QList<QPair<qint32, QString>> expected = {
        {1000, QStringLiteral("Name \u05d0")},
        {50030, QString()},
        {61004, QStringLiteral("two\nlines\tand a tab \\ done")},
        {61005, QStringLiteral("five")},
    };
    EXPECT_EQ(Records(), expected);

    // A second run replaces the table.
    WriteSource("7\tseven\n");
    ASSERT_EQ(Compile(), 0) << errors_.toStdString();
    EXPECT_EQ(Records(), (QList<QPair<qint32, QString>>{{7, QStringLiteral("seven")}}));
}

TEST_F(RscCompileTest, BadSourcesFailWithTheLineAndLeaveNoTable)
{
    // Each message is only a part of the expected output. 99999999999 is all digits but does not
    // fit the 32-bit ID.
    const QList<QPair<QByteArray, QString>> cases = {
        {"1\tone\n1\tagain\n", "Test.txt:2: ResourceID 1 given twice"},
        {"12a\ttext\n", "Test.txt:1: bad ResourceID \"12a\""},
        {"-5\ttext\n", "Test.txt:1: bad ResourceID \"-5\""},
        {"99999999999\ttext\n", "Test.txt:1: bad ResourceID"},
        {"5 no tab\n", "Test.txt:1: expected a ResourceID, a tab and the text"},
        {"\tno id\n", "Test.txt:1: expected a ResourceID"},
        {"5\tbad \\q escape\n", "Test.txt:1: bad escape"},
        {"5\t\xff\xfe\n", "is not valid UTF-8"},
    };
    for (const auto& [source, message] : cases) {
        // A good run first puts a table in place, so the check below shows that the failing run
        // removes an older table too.
        WriteSource("3\tgood\n");
        ASSERT_EQ(Compile(), 0);
        WriteSource(source);
        EXPECT_EQ(Compile(), 1) << source.constData();
        EXPECT_TRUE(errors_.contains(message)) << errors_.toStdString();
        EXPECT_FALSE(OutputExists()) << source.constData();
    }
}

// A translation that loses a text, or what the program reads or replaces in
// one, fails the build; the same words in another order and another script
// pass.
TEST_F(RscCompileTest, ATranslationKeepsEveryEnglishTextAndItsMarks)
{
    WriteReference("0\tData\n"
                   "43008\tJudgment $\n"
                   "50030\t\n"
                   "61334\tChoose the columns; a | starts the next column.\n"
                   "61277\tA start amount of 2 $ grows to * $ by 1.1.00.\n"
                   "61500\tFirst line\\nsecond line\n"
                   "61501\tMoved %1 of %2\n"
                   "181990\tApproved. Transaction number: \n");
    // The literals are split after \xa4 because the next letter, c, is a hex digit and would be
    // read as part of the escape.
    const QByteArray good = "0\tDaten\n"
                            "43008\t\xd0\xa1\xd1\x83\xd0\xb4\n"  // no "$" needed outside the calculators
                            "50030\t\n"
                            "61334\tSpalten w\xc3\xa4hlen; ein | beginnt die n\xc3\xa4" "chste.\n"
                            "61277\tBis 1.1.00 w\xc3\xa4" "chst 2 $ auf * $.\n"
                            "61500\tErste Zeile\\nzweite Zeile\n"
                            "61501\t%2 davon %1 verschoben\n"
                            "181990\tGenehmigt. Transaktionsnummer: \n";
    WriteSource(good);
    ASSERT_EQ(Compile(true), 0) << errors_.toStdString();
    EXPECT_EQ(Records().size(), 8);

    // Each case breaks one rule in a copy of the good translation, so the message can come only
    // from that change. "auf 2 * $", for example, adds a number to the calculator text.
    const QList<QPair<QByteArray, QString>> broken = {
        {QByteArray(good).replace("0\tDaten\n", ""), "ResourceID 0 is missing"},
        {good + "99\tExtra\n", "ResourceID 99 is not in the English table"},
        {QByteArray(good).replace("ein | beginnt", "ein beginnt"), "ResourceID 61334: the number of \"|\""},
        {QByteArray(good).replace("Zeile\\nzweite", "Zeile zweite"), "ResourceID 61500: the number of line breaks"},
        {QByteArray(good).replace("Transaktionsnummer: \n", "Transaktionsnummer:\n"),
         "ResourceID 181990: the trailing space"},
        {QByteArray(good).replace("%2 davon %1", "%2 davon"), "ResourceID 61501: the placeholders"},
        {QByteArray(good).replace("Bis 1.1.00", "Bis 1.1.2000"), "ResourceID 61277: the calculator's"},
        {QByteArray(good).replace("auf * $", "auf 2 * $"), "ResourceID 61277: the calculator's"},
        {QByteArray(good).replace("50030\t\n", "50030\tleer\n"), "ResourceID 50030: the English text is empty"},
        {QByteArray(good).replace("0\tDaten\n", "0\t\n"), "ResourceID 0: the text is empty"},
    };
    for (const auto& [source, message] : broken) {
        WriteSource(good);
        ASSERT_EQ(Compile(true), 0);
        WriteSource(source);
        EXPECT_EQ(Compile(true), 1) << source.constData();
        EXPECT_TRUE(errors_.contains(message)) << message.toStdString() << "\n" << errors_.toStdString();
        EXPECT_FALSE(OutputExists()) << source.constData();
    }
}

}  // namespace
