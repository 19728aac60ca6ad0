// The options string of a remembered folder: writer, reader, summary, the
// window's parser and the flows' getters.
#include "english_texts.h"
#include "handheld_fixture.h"

#include "datastore/table_catalogue.h"
#include "handheld/sync_options.h"

namespace {

// The options travel as one string of tagged numbers. Tests with this fixture put such a string
// into the shared state or hand it to BuildOptions, and compare what the parser, the getters and
// the summary make of it. The tests under SyncOptionsText need no fixture and run without its
// set-up.
class SyncOptionsTest : public HandheldTest {
protected:
    void SetUp() override
    {
        HandheldTest::SetUp();
        // The summaries are compared word for word with English texts, so these must be loaded
        // before a test calls BuildOptions.
        handheld_test::OpenSyncEnglish();
    }
};

TEST(SyncOptionsText, GetXMLDataTakesTheFirstClosedElement)
{
    struct Case {
        const char* name;
        const char* tag;
        const char* text;
        const char* expected;
    };
    // An element counts only if its closing tag follows its opening tag; otherwise the result is
    // empty, not the rest of the text. A missing and an empty element both give an empty string,
    // so a caller cannot tell them apart.
    const Case cases[] = {
        {"present", "ETEXT", "<OPTEXT>1</OPTEXT><ETEXT>2</ETEXT>", "2"},
        {"missing element", "ETEXT", "<OPTEXT>1</OPTEXT>", ""},
        {"empty element", "OPTEXT", "<OPTEXT></OPTEXT><ETEXT>2</ETEXT>", ""},
        {"missing closing tag", "OPTEXT", "<OPTEXT>1<ETEXT>2</ETEXT>", ""},
        {"closing tag only before the opening", "OPTEXT", "</OPTEXT><OPTEXT>1", ""},
        {"first of two", "BACKUP", "<BACKUP>2</BACKUP><BACKUP>7</BACKUP>", "2"},
        {"tags are case-sensitive", "backup", "<BACKUP>2</BACKUP>", ""},
        {"no trimming", "SYNCTYPE", "<SYNCTYPE> 1 </SYNCTYPE>", " 1 "},
        {"an empty text", "SYNCTYPE", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetXMLData(QString::fromLatin1(c.tag), QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(MakeOptionTag(QStringLiteral("OPTEXT"), -1), QStringLiteral("<OPTEXT>-1</OPTEXT>"));
}

// Every combination of the dialog's four lists: each list not at its first
// choice gives exactly its element, in the table's order, and reading the
// string back gives the choices again.
TEST_F(SyncOptionsTest, EveryCombinationOfTheFourListsWritesItsElementsInOrder)
{
    int combinations = 0;
    // The bounds are the last positions of the four lists, which gives 4 * 3 * 3 * 2 = 72
    // combinations. The count checked after the loops fails if a bound is changed by mistake.
    for (qint32 syncType = 0; syncType <= 3; ++syncType) {
        for (qint32 opText = 0; opText <= 2; ++opText) {
            for (qint32 eText = 0; eText <= 2; ++eText) {
                for (qint32 backup = 0; backup <= 1; ++backup) {
                    ++combinations;
                    SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(syncType).arg(opText).arg(eText).arg(backup)
                                     .toStdString());
                    const QString s = OptionsFromChoices({syncType, opText, eText, backup});
                    QString expected;
                    if (syncType != 0) {
                        expected += QStringLiteral("<SYNCTYPE>%1</SYNCTYPE>").arg(syncType);
                    }
                    if (opText != 0) {
                        expected += QStringLiteral("<OPTEXT>%1</OPTEXT>").arg(opText);
                    }
                    if (eText != 0) {
                        expected += QStringLiteral("<ETEXT>%1</ETEXT>").arg(eText);
                    }
                    if (backup != 0) {
                        // Backup is the one list whose position is not the number written:
                        // position 1 is stored as 2, and position 0 writes nothing.
                        expected += QStringLiteral("<BACKUP>2</BACKUP>");
                    }
                    EXPECT_EQ(s, expected);
                    // ParseSelectedOptions has no arguments. It reads the string from the shared
                    // state and puts its results into the same record, so the string must be set
                    // first.
                    HandheldState().SelectedOptionsStr = s;
                    ParseSelectedOptions();
                    EXPECT_EQ(HandheldState().SelectedOptionsSyncType, syncType);
                    EXPECT_EQ(HandheldState().SelectedOptionsOpText, opText);
                    EXPECT_EQ(HandheldState().SelectedOptionsEncodeText, eText);
                    // The parser gives backup as 1 or 2, not as a list position: no element reads
                    // as 1, and a stored 2 stays 2.
                    EXPECT_EQ(HandheldState().SelectedOptionsBackup, backup == 0 ? 1 : 2);
                    // For strings made from the dialog's choices, the summary is empty exactly
                    // when the string is. This does not hold for other strings:
                    // "<SYNCTYPE>4</SYNCTYPE>" has no summary either.
                    EXPECT_EQ(BuildOptions(s).isEmpty(), s.isEmpty());
                }
            }
        }
    }
    EXPECT_EQ(combinations, 72);
    // Lists without a selection write -1; the backup list writes nothing.
    EXPECT_EQ(OptionsFromChoices({-1, -1, -1, -1}),
              QStringLiteral("<SYNCTYPE>-1</SYNCTYPE><OPTEXT>-1</OPTEXT><ETEXT>-1</ETEXT>"));
}

TEST_F(SyncOptionsTest, SummaryNamesEachOptionNotAtItsFirstChoice)
{
    struct Case {
        const char* options;
        const char* summary;
    };
    // Values without a text of their own, such as SYNCTYPE 4, OPTEXT 3, a letter in ETEXT or
    // BACKUP 1, drop out and leave no stray comma. Present parts are joined with a comma and a
    // space.
    const Case cases[] = {
        {"", ""},
        {"<SYNCTYPE>1</SYNCTYPE>", "Transfer=Second transaction set only"},
        {"<SYNCTYPE>2</SYNCTYPE>", "Transfer=All but the second transaction set"},
        {"<SYNCTYPE>3</SYNCTYPE>", "Transfer=Master data only, without transactions"},
        {"<SYNCTYPE>4</SYNCTYPE>", ""},
        {"<OPTEXT>1</OPTEXT>", "Text order=Yes"},
        {"<OPTEXT>2</OPTEXT>", "Text order=No"},
        {"<ETEXT>1</ETEXT>", "Letter form=ASCII"},
        {"<ETEXT>2</ETEXT>", "Letter form=UNICODE"},
        {"<BACKUP>2</BACKUP>", "Backup before receiving=No"},
        {"<BACKUP>1</BACKUP><ETEXT>x</ETEXT><OPTEXT>3</OPTEXT>", ""},
        {"<SYNCTYPE>2</SYNCTYPE><OPTEXT>1</OPTEXT><ETEXT>2</ETEXT><BACKUP>2</BACKUP>",
         "Transfer=All but the second transaction set, Text order=Yes, Letter form=UNICODE, "
         "Backup before receiving=No"},
        // The parts follow the option order, not the string's.
        {"<BACKUP>2</BACKUP><OPTEXT>2</OPTEXT>", "Text order=No, Backup before receiving=No"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(BuildOptions(QString::fromLatin1(c.options)), QString::fromLatin1(c.summary));
    }
    // Ties the dialog to the table above: these choices produce the very string whose summary has
    // all four parts, with backup position 1 written as 2.
    EXPECT_EQ(OptionsFromChoices({2, 1, 2, 1}),
              QStringLiteral("<SYNCTYPE>2</SYNCTYPE><OPTEXT>1</OPTEXT><ETEXT>2</ETEXT><BACKUP>2</BACKUP>"));
}

// The window's parser shows what it does not know as the first choice; the
// flows' getters take the number as written.
TEST_F(SyncOptionsTest, ParserClampsWhereTheGettersDoNot)
{
    struct Case {
        const char* options;
        qint32 syncType, opText, eText, backup;        // the getters
        qint32 pSyncType, pOpText, pEText, pBackup;    // the parser
    };
    // In the third row the getters return 4, 3, 9 and 3, while the parser falls back to 0, 0, 0
    // and 1. A missing BACKUP is 0 for the getter but 1 for the parser. Text that is not a number,
    // such as "two", reads as 0. In the last row the unclosed SYNCTYPE counts as missing, and the
    // elements after it are still found.
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0, 0, 0, 1},
        {"<SYNCTYPE>3</SYNCTYPE>", 3, 0, 0, 0, 3, 0, 0, 1},
        {"<SYNCTYPE>4</SYNCTYPE><OPTEXT>3</OPTEXT><ETEXT>9</ETEXT><BACKUP>3</BACKUP>", 4, 3, 9, 3, 0, 0, 0, 1},
        {"<SYNCTYPE>-1</SYNCTYPE><OPTEXT>-1</OPTEXT><ETEXT>-1</ETEXT>", -1, -1, -1, 0, 0, 0, 0, 1},
        {"<SYNCTYPE>two</SYNCTYPE><OPTEXT>1</OPTEXT><BACKUP>1</BACKUP>", 0, 1, 0, 1, 0, 1, 0, 1},
        {"<SYNCTYPE>1<OPTEXT>2</OPTEXT><ETEXT>1</ETEXT><BACKUP>2</BACKUP>", 0, 2, 1, 2, 0, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // A reference to the shared record, so the fields that ParseSelectedOptions fills can be
        // read through it after the call.
        HandheldStateRecord& s = HandheldState();
        s.SelectedOptionsStr = QString::fromLatin1(c.options);
        EXPECT_EQ(GetSyncTypeOption(), c.syncType);
        EXPECT_EQ(GetOpTextOption(), c.opText);
        EXPECT_EQ(GetETextOption(), c.eText);
        EXPECT_EQ(GetBackupOption(), c.backup);
        ParseSelectedOptions();
        EXPECT_EQ(s.SelectedOptionsSyncType, c.pSyncType);
        EXPECT_EQ(s.SelectedOptionsOpText, c.pOpText);
        EXPECT_EQ(s.SelectedOptionsEncodeText, c.pEText);
        EXPECT_EQ(s.SelectedOptionsBackup, c.pBackup);
    }
}

TEST(SyncOptionsText, TheFourthSyncTypeMovesTheMasterData)
{
    EXPECT_EQ(TransferSetOfSyncType(0), TransferSet::All);
    EXPECT_EQ(TransferSetOfSyncType(1), TransferSet::SecondTransactionSet);
    EXPECT_EQ(TransferSetOfSyncType(2), TransferSet::AllButSecondSet);
    EXPECT_EQ(TransferSetOfSyncType(3), TransferSet::MasterData);
    // A list without a selection writes -1. It selects no transfer set and is passed on as -1, not
    // turned into All.
    EXPECT_EQ(TransferSetOfSyncType(-1), -1);
}

TEST(SyncOptionsText, StepAndCountTextsHoldOneLowerCaseX)
{
    const std::map<qint32, QString> english = handheld_test::ShippedEnglish({61});
    for (qint32 id : {61209, 61212}) {
        SCOPED_TRACE(id);
        // Ends the test with a clear message if the text is missing; at() below would throw
        // instead.
        ASSERT_TRUE(english.count(id) == 1);
        // The count is case-sensitive, so a capital X elsewhere in the text does not matter.
        EXPECT_EQ(english.at(id).count(QLatin1Char('x')), 1);
    }
    // The one-file result is shown as it stands: its count is in its words.
    ASSERT_TRUE(english.count(61211) == 1);
    EXPECT_EQ(english.at(61211), QStringLiteral("1 file copied"));
}

}  // namespace
