// The language-table compiler, run as the build runs it.
#include "language_test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace language_test;

namespace {

class RscCompileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    void WriteSource(const QByteArray& content)
    {
        QFile file(Path(QStringLiteral("Test.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Runs the compiler on Test.txt; its exit code, with stderr kept.
    int Compile()
    {
        QProcess process;
        process.start(QStringLiteral(COINHARBOR_RSCCOMPILE),
                      {Path(QStringLiteral("Test.txt")), Path(QStringLiteral("RscTest.pdb"))});
        EXPECT_TRUE(process.waitForFinished(60000));
        errors_ = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QList<QPair<qint32, QString>> Records()
    {
        QList<QPair<qint32, QString>> records;
        const db::Handle h = db::OpenDatabase(Path(QStringLiteral("RscTest")), db::ModeRead);
        if (h == 0) {
            return records;
        }
        EXPECT_EQ(db::SchemaString(h), QStringLiteral("ResourceID long,Text string"));
        EXPECT_EQ(db::TableName(h), QStringLiteral("RscTest"));
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            records << qMakePair(db::GetField(h, 0).toInt(), db::GetField(h, 1).toString());
        }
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
        WriteSource("3\tgood\n");
        ASSERT_EQ(Compile(), 0);
        WriteSource(source);
        EXPECT_EQ(Compile(), 1) << source.constData();
        EXPECT_TRUE(errors_.contains(message)) << errors_.toStdString();
        EXPECT_FALSE(OutputExists()) << source.constData();
    }
}

}  // namespace
