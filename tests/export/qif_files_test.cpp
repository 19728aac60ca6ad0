// QIF files: the header and tag lines of an export, and our own fixtures of
// the files this program and others write, read through the import's line
// loops into a recording sink, to the exact values handed to each column,
// split, memo and parent.
#include "import_reading.h"

#include "export/qif_files.h"

#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"

namespace {

using T = ImportExportFileType;
using C = ImportExportTableCode;

class QifFilesTest : public ImportReadingTest {
protected:
    void SetUp() override
    {
        ImportReadingTest::SetUp();
        Foundation().DecimalSeparator = QStringLiteral(".");
        Foundation().SystemNeedsComma = false;
    }

    QStringList ReadQif(const QString& fixture, C table, bool* ok = nullptr)
    {
        return Read(Fixture(fixture), T::Qif, table, ok);
    }

    QStringList ReadQifText(const QByteArray& text, C table, bool* ok = nullptr)
    {
        return Read(WriteFile(text, QStringLiteral("import.qif")), T::Qif, table, ok);
    }
};

TEST_F(QifFilesTest, ABankSectionReadsAsActionsCategoriesVendorsAndBankLines)
{
    struct Case {
        C table;
        QStringList records;
    };
    const Case cases[] = {
        {C::Actions,
         {"11=03/15/2024 0=-42.50 32=Green Grocer 9=101 10=Weekly shop L=Food",
          "11=03/16/2024 0=-120.00 32=Hardware Store L=Home S=Home:Repairs:-100 S=Garden:-20"}},
        // Every category a transaction names is a record of its own, a
        // child with its parent's path.
        {C::Categories, {"0=Food", "0=Home", "0=Home", "0=Home:Repairs", "0=Garden"}},
        {C::Vendors, {"0=Green Grocer", "0=Hardware Store"}},
        {C::Payments,
         {"1=03/15/2024 4=-42.50 13=101 memo=Weekly shop kind=2 info=112",
          "1=03/16/2024 4=-120.00 memo=Home:Repairs,Garden kind=2 info=112"}},
        {C::Accounts, {}},
    };
    for (const Case& c : cases) {
        ResetImportCounters();
        EXPECT_EQ(ReadQif(QStringLiteral("bank.qif"), c.table), c.records) << qint32(c.table);
        // Both record ends count, whatever the target.
        EXPECT_EQ(ExportState().TransferRecordCount, 2) << qint32(c.table);
    }
    // A split's amount line makes its quantity 1.
    ReadQif(QStringLiteral("bank.qif"), C::Actions);
    ASSERT_EQ(ExportState().QifSplits.size(), 0);  // the record after the last "^"
    ReadQifText("!Type:Bank\nSFood\n$-3\nSHome\n", C::Actions);
    ASSERT_EQ(ExportState().QifSplits.size(), 2);
    EXPECT_EQ(ExportState().QifSplits[0].Quantity, 1.0f);
    EXPECT_EQ(ExportState().QifSplits[1].Quantity, 0.0f);
}

TEST_F(QifFilesTest, ACategorySectionGivesParentsAndIncomeAndExpenseRoots)
{
    // "Parent:Child" goes on whole: the field assignment finds the child
    // under its parent.
    EXPECT_EQ(ReadQif(QStringLiteral("categories.qif"), C::Categories),
              (QStringList{"0=Food:Groceries 1=Weekly food parent=998", "0=Food 7=250.00 parent=998",
                           "0=Salary parent=999", "0=Bonus:Work parent=999", "0=Gift"}));
    // Tags in any case, values as written.
    EXPECT_EQ(ReadQifText("!type:cat\nnSalary Payments\n^\n", C::Categories), QStringList{"0=Salary Payments"});
}

TEST_F(QifFilesTest, SectionsNotReadAreSkippedWholeButTheirRecordEndsCount)
{
    ResetImportCounters();
    EXPECT_EQ(ReadQif(QStringLiteral("investments.qif"), C::Actions), QStringList{"11=1/4/24 0=10"});
    EXPECT_EQ(ExportState().TransferRecordCount, 3);

    // Case and trailing blanks of section lines, the account list and the
    // account before its transactions, memorized, class and price sections.
    EXPECT_EQ(ReadQif(QStringLiteral("sections.qif"), C::Accounts),
              (QStringList{"0=Checking 8=Everyday account", "0=Visa 7=5000", "0=Checking"}));
    // Each transaction carries the account of the block before its section.
    EXPECT_EQ(ReadQif(QStringLiteral("sections.qif"), C::Actions),
              (QStringList{"11=2/1/24 0=-5.00 32=Kiosk 3=Checking", "11=2/2/24 0=-7.25 32=Cafe 3=Checking"}));

    struct Case {
        const char* name;
        qint32 code;
    };
    const Case names[] = {{"account", 201}, {"Bank", 203}, {" CASH  ", 203}, {"CCard", 203}, {"cat", 204},
                          {"invst", 0},     {"Security", 0}, {"memorized", 0}, {"Oth A", 203}, {"oth l", 203}, {"", 0}};
    for (const Case& c : names) {
        EXPECT_EQ(QifSectionCode(QString::fromLatin1(c.name)), c.code) << c.name;
    }
}

TEST_F(QifFilesTest, SectionMatchTellsWhichSectionsHoldRecordsOfTheTarget)
{
    struct Case {
        qint32 section;
        C target;
        quint8 match;
    };
    const Case cases[] = {
        {0, C::Actions, kQifSectionNotRead},          {-1, C::Actions, kQifSectionNotRead},
        {201, C::Accounts, kQifSectionRecords},       {204, C::Categories, kQifSectionRecords},
        {203, C::Actions, kQifSectionRecords},        {203, C::Vendors, kQifSectionRecords},
        {203, C::Payments, kQifSectionRecords},       {203, C::Categories, kQifSectionCategories},
        {201, C::Actions, kQifSectionNotRead},        {204, C::Actions, kQifSectionNotRead},
        {203, C::Accounts, kQifSectionNotRead},
    };
    for (const Case& c : cases) {
        ExportState().QifSection = c.section;
        ExportState().TransferTableCode = c.target;
        EXPECT_EQ(QifSectionMatch(), c.match) << c.section << " " << qint32(c.target);
    }
}

TEST_F(QifFilesTest, RecordEndsOfSeveralCaretsCloseRecordsButACaretWithBlanksDoesNot)
{
    ResetImportCounters();
    EXPECT_EQ(ReadQif(QStringLiteral("carets.qif"), C::Categories),
              (QStringList{"0=Rent parent=998", "0=Utilities 1=Power and water parent=998"}));
    EXPECT_EQ(ExportState().TransferRecordCount, 2);
}

TEST_F(QifFilesTest, DatesAmountsSplitsAndCategoryTextsAsOtherProgramsWriteThem)
{
    EXPECT_EQ(ReadQif(QStringLiteral("dates.qif"), C::Actions),
              (QStringList{"11=1/15/24 0=-1", "11=8/1/97 0=-2", "11=12/31/1999 0=-3", "11=31/12/99 0=-4",
                           "11=3/4/5 0=-5"}));
    EXPECT_EQ(ReadQif(QStringLiteral("dates.qif"), C::Payments).first(), "1=1/15/24 4=-1 kind=2 info=112");

    EXPECT_EQ(ReadQif(QStringLiteral("amounts.qif"), C::Actions),
              (QStringList{"11=1/1/24 0=2345", "11=1/2/24 0=-1234.56", "11=1/3/24 0=1234567.89",
                           "11=1/4/24 0=12.50", "11=1/5/24 0=-3000 S=Rent:-2500.5 S=Food:-499.5"}));
    // The amount goes on in the user's decimal form.
    Foundation().DecimalSeparator = QStringLiteral(",");
    EXPECT_EQ(ReadQif(QStringLiteral("amounts.qif"), C::Actions)[1], "11=1/2/24 0=-1234,56");
    Foundation().DecimalSeparator = QStringLiteral(".");

    // The transaction's own lines after its splits; percentage lines of
    // splits passed over. The splits' memos follow the action's text (this
    // sink keeps no text, so the last assignment holds them alone; the
    // import's whole text is the import run's test) and join a bank line's
    // memo as the split categories do.
    const QStringList splitActions = ReadQif(QStringLiteral("splits.qif"), C::Actions);
    EXPECT_EQ(splitActions, QStringList{"11=4/1/24 0=-60.00 32=Corner Shop 10=Saturday errands 10=Bread and milk; Paint "
                                        "S=Food:-15 S=Home:-45"})
        << splitActions.join('|').toStdString();
    const QStringList splitLines = ReadQif(QStringLiteral("splits.qif"), C::Payments);
    EXPECT_EQ(splitLines,
              QStringList{"1=4/1/24 4=-60.00 memo=Food,Bread and milk,Home,Paint,Saturday errands kind=2 info=112"})
        << splitLines.join('|').toStdString();

    // A transfer names its account, no category; a child keeps its parent;
    // classes go.
    EXPECT_EQ(ReadQif(QStringLiteral("category_texts.qif"), C::Actions),
              (QStringList{"11=5/1/24 0=-200.00 T=Savings", "11=5/2/24 0=-30.00 L=Auto:Fuel",
                           "11=5/3/24 0=-80.00 L=Food S=Food:Groceries:-50 S=:-30 T=Checking"}));
    EXPECT_EQ(ReadQif(QStringLiteral("category_texts.qif"), C::Categories),
              (QStringList{"0=Auto", "0=Auto:Fuel", "0=Food", "0=Food", "0=Food:Groceries"}));

    struct Case {
        const char* value;
        const char* amount;
        const char* date;
        const char* category;
    };
    const Case cases[] = {
        {"", "", "", ""},
        // A lone comma before the last one or two digits is a decimal comma.
        {"12,5", "12.5", "12,5", "12,5"},
        {"-45,90", "-45.9", "-45,90", "-45,90"},
        {"1,234", "1,234", "1,234", "1,234"},
        {"x,1.2", "x,1.2", "x,1.2", "x,1.2"},
        {"1'2 3", "1'2 3", "1/23", "1'2 3"},
        {"[a:b]/c", "[a:b]/c", "[a:b]/c", ""},
        {" [x] ", " [x] ", "[x]", ""},
        {"a:b:c/d:e", "a:b:c/d:e", "a:b:c/d:e", "a:b:c"},
        {"1e400,0.5", "1e400,0.5", "1e400,0.5", "1e400,0.5"},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromLatin1(c.value);
        EXPECT_EQ(QifAmountText(value), QString::fromLatin1(c.amount)) << c.value;
        EXPECT_EQ(QifDateText(value), QString::fromLatin1(c.date)) << c.value;
        EXPECT_EQ(QifCategoryName(value), QString::fromLatin1(c.category)) << c.value;
    }
}

// A bank's download writes years since 1900 and text after the date: the
// date is read alone and the text kept as the record's text, a bank line's
// memo before its own.
TEST_F(QifFilesTest, TextAfterADateIsKeptAsTheRecordsText)
{
    const QByteArray web = "!Type:Bank\nD03/25/099 POSTED\nT-12.50\nMcard\n^\nD01/02/100\nT5.00\n^\n";
    EXPECT_EQ(ReadQifText(web, C::Actions),
              (QStringList{"11=03/25/099 0=-12.50 10=POSTED,card", "11=01/02/100 0=5.00"}));
    EXPECT_EQ(ReadQifText(web, C::Payments),
              (QStringList{"1=03/25/099 4=-12.50 memo=POSTED,card kind=2 info=112",
                           "1=01/02/100 4=5.00 kind=2 info=112"}));
    const struct {
        const char* value;
        const char* date;
        const char* rest;
    } cases[] = {
        {"03/25/099 POSTED", "03/25/099", "POSTED"},
        {"1/15'24  paid", "1/15/24", "paid"},
        {"8/ 1/97", "8/1/97", ""},
        // No date before the text: the value as it was.
        {"1e400,0.5", "1e400,0.5", ""},
        {"12 apples", "12apples", ""},
    };
    for (const auto& c : cases) {
        QString rest;
        EXPECT_EQ(QifDateText(QString::fromLatin1(c.value), &rest), QString::fromLatin1(c.date)) << c.value;
        EXPECT_EQ(rest, QString::fromLatin1(c.rest)) << c.value;
    }
}

TEST_F(QifFilesTest, Windows1252AndUtf8FilesWithEitherLineEndReadAlike)
{
    const QStringList expected{QStringLiteral("11=6/1/24 0=-4.50 32=Caf\u00e9 cr\u00e8me 10=Cr\u00e8me br\u00fbl\u00e9e \u20ac")};
    Foundation().InterfaceCodePage = 1252;
    EXPECT_EQ(ReadQif(QStringLiteral("cp1252.qif"), C::Actions), expected);
    EXPECT_EQ(ReadQif(QStringLiteral("utf8.qif"), C::Actions), expected);
}

TEST_F(QifFilesTest, AllThreePassesOfAnImportOfEverything)
{
    const QString path = Fixture(QStringLiteral("everything.qif"));
    ResetImportCounters();
    EXPECT_EQ(Read(path, T::Qif, C::Accounts), (QStringList{"0=Checking", "0=Savings", "0=Checking"}));
    EXPECT_EQ(Read(path, T::Qif, C::Categories),
              (QStringList{"0=Food parent=998", "0=Salary parent=999", "0=Salary", "0=Food"}));
    EXPECT_EQ(Read(path, T::Qif, C::Actions), (QStringList{"11=8/1/24 0=1500 32=Employer 3=Checking L=Salary",
                                                           "11=8/2/24 0=-25.00 32=Market 3=Checking L=Food"}));
    EXPECT_EQ(ExportState().TransferRecordCount, 3 * 7);
}

TEST_F(QifFilesTest, TheLastRecordWithoutItsEndIsCommittedAsIfClosed)
{
    ResetImportCounters();
    EXPECT_EQ(ReadQif(QStringLiteral("no_final_caret.qif"), C::Actions),
              (QStringList{"11=7/1/24 0=-1.00", "11=7/2/24 0=-2.00 10=Last one"}));
    EXPECT_EQ(ExportState().TransferRecordCount, 2);
    EXPECT_EQ(ReadQif(QStringLiteral("no_final_caret.qif"), C::Payments).last(),
              "1=7/2/24 4=-2.00 memo=Last one kind=2 info=112");
    // A record begun but given nothing is no record.
    EXPECT_EQ(ReadQif(QStringLiteral("no_final_caret.qif"), C::Vendors), QStringList{""});
    EXPECT_EQ(ReadQifText("!Type:Bank\nD1/1/24\n^\n\n", C::Actions), QStringList{"11=1/1/24"});
}

TEST_F(QifFilesTest, SplitsBeyondTheTwentiethAreDroppedWithTheirAmounts)
{
    QByteArray text = "!Type:Bank\nT-253\n";
    for (int i = 1; i <= 22; ++i) {
        text += "Scat" + QByteArray::number(i) + "\n$-" + QByteArray::number(i) + "\n";
    }
    text += "^\n";
    const QStringList records = ReadQifText(text, C::Actions);
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].endsWith(" S=cat20:-20")) << records[0].toStdString();
    EXPECT_EQ(records[0].count(QStringLiteral(" S=")), 20);
}

TEST_F(QifFilesTest, AnAmountWithoutASplitOrAFailedCommitEndsTheRead)
{
    bool ok = true;
    EXPECT_EQ(ReadQifText("!Type:Bank\nD1/1/24\n$-5\nT-5\n^\n", C::Actions, &ok), QStringList{});
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages_.Texts(), QStringList{"fin\nLine 3: a split amount with no split before it"});

    messages_.Clear();
    commitResult_ = false;
    ReadQifText("!Type:Bank\nT-1\n^\nT-2\n^\n", C::Actions, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(records_.size(), 1);
    EXPECT_EQ(messages_.Texts(), QStringList{"fin\nLine 3: the record could not be stored"});
    // The commit at the end of a read fails the same way.
    messages_.Clear();
    ReadQifText("!Type:Bank\nT-1", C::Actions, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages_.Texts(), QStringList{"fin\nLine 2: the record could not be stored"});
}

TEST_F(QifFilesTest, AReadStartsWithNoSectionWhateverTheLastOneLeft)
{
    EXPECT_EQ(ReadQifText("!Type:Bank\nT-1\n^\n", C::Actions), QStringList{"0=-1"});
    EXPECT_EQ(ExportState().QifSection, 203);
    // Tag lines before any section line belong to none.
    EXPECT_EQ(ReadQifText("T-2\n^\n", C::Actions), QStringList{});
}

TEST_F(QifFilesTest, MemosAreJoinedByCommasAndBlankOnesPassedOver)
{
    AppendImportMemo(QStringLiteral("  "));
    EXPECT_EQ(ExportState().StagingPayment.Description, QString());
    AppendImportMemo(QStringLiteral("a"));
    AppendImportMemo(QString());
    AppendImportMemo(QStringLiteral(" b"));
    EXPECT_EQ(ExportState().StagingPayment.Description, QStringLiteral("a, b"));
}

TEST_F(QifFilesTest, ExportsWriteTheHeaderOfTheTableAndTagLinesEndedByACaret)
{
    struct Case {
        C table;
        quint8 encoding;
        QStringList tags;
        QStringList values;
        QByteArray file;
    };
    const Case cases[] = {
        {C::Accounts, 1, {"N", "", "L", "D"}, {"Checking", "Bank", "5000", "Every\r\nday"},
         "!Type:Account\nNChecking\nBank\nL5000\nDEvery day\n^\n"},
        {C::Vendors, 1, {""}, {"Green Grocer"}, "\nGreen Grocer\n^\n"},
        {C::Persons, 2, {"N", "D"}, {"Caf\u00e9", "Owner"}, "\xEF\xBB\xBF!Type:Class\nNCaf\xC3\xA9\nDOwner\n^\n"},
        {C::Categories, 1, {"N"}, {"Food"}, "!Type:Cat\nNFood\n^\n"},
    };
    for (const Case& c : cases) {
        ExportStateRecord& s = ExportState();
        s.TransferTableCode = c.table;
        Settings().QifExportEncoding = c.encoding;
        const QString path = TempPath() + QStringLiteral("/export.qif");
        const int codePage = Foundation().InterfaceCodePage;
        (c.encoding == 2 ? s.UnicodeTextFile : s.AnsiTextFile) =
            c.encoding == 2 ? platform::OpenUnicodeTextFile(path, platform::TextFileCreate, codePage)
                            : platform::OpenAnsiTextFile(path, platform::TextFileCreate, codePage);
        ASSERT_TRUE(WriteQifHeader());
        for (qsizetype i = 0; i < c.values.size(); ++i) {
            ASSERT_TRUE(WriteQifLine(QifTagLine(c.tags[i], c.values[i])));
        }
        ASSERT_TRUE(WriteQifLine(QStringLiteral("^")));
        s.AnsiTextFile.reset();
        s.UnicodeTextFile.reset();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.file) << qint32(c.table);
    }
    // Without an open file nothing is written.
    EXPECT_FALSE(WriteQifHeader());
}

}  // namespace
