/*
 * Checks opening, looking up and listing of the three fund tables in the program folder, and the
 * plain functions that sort fund IDs and years into fixed groups. The fixture writes small tables,
 * holds the program clock at a chosen moment and collects the messages shown, and the tests
 * compare those messages whole. The open functions leave their handles in the state behind
 * Lookups(), where 0 means that nothing is open. Trying to delete a table afterwards shows whether
 * an open, a refusal or a look-up left its file held. The grouping tests at the end need neither
 * folder nor clock.
 */
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "foundation/clock.h"
#include "foundation/registry.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/list_control.h"
#include "fund_table_support.h"
#include "testenv.h"

#include <QDateTime>
#include <QFile>

namespace {

namespace db = AFCoreDatabase;

// The site that the messages name as long as the registry holds no SiteAddress. The test of
// missing yields sets that value and expects the messages to follow it.
const QString kSite = QStringLiteral("https://www.orvantec.example");

// One refusal shows two messages, in this order, so a test that expects two refusals compares with
// the list added to itself, which makes four texts.
QStringList VersionMessage(const QString& fileName)
{
    return {QStringLiteral("The file ") + fileName + QStringLiteral(" is from another version."),
            QStringLiteral("You can download the lase version from ") + kSite +
                QStringLiteral("/csr/Finance.asp")};
}

const QString kYieldsMissing = QStringLiteral(
    "KupotGemelYields.pdb not found. You can download it from "
    "https://www.orvantec.example/csr/Finance.asp");

// Deletes the table of the program folder and says whether the deletion was
// refused because this process still has it open.
bool HeldOpenOrDeleted(const QString& name)
{
    // The call changes the folder as well as asking about it: a table that nobody holds is gone
    // afterwards. Loops over cases use this to clear the way for the next table.
    bool removed = false;
    db::DeleteDatabase(TablePath(name, true), removed);
    // A file that was not there also ends without a deletion, but with another error than
    // ErrInUse, so the result is false for it too. The error is looked at just when the deletion
    // failed.
    return !removed && db::LastOpenError() == db::ErrInUse;
}

// A test starts with none of the three tables in the program folder and writes those it needs, so
// the tests of missing files simply write nothing.
class FundTablesTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        // The fixed start time is what lets the tests of the one-minute message limit count exact
        // seconds. They rely on time passing through AdvanceClock alone.
        DataFolderTest::SetUp();
        SetClockForTest(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    }
    // For a table of cases: state, clock and messages as a new test finds them.
    void StartAfresh()
    {
        // Without this reset the time of the last message of one case could silence the first
        // message of the next, and the texts gathered so far would spoil the comparison of whole
        // lists.
        ResetProgramState(DataPath(), ProgramPath(), TempPath() + QStringLiteral("/registry.conf"));
        SetClockForTest(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        messages_.Clear();
    }
    void TearDown() override
    {
        // The test clock belongs to the program and not to the fixture object, so it has to be
        // taken away here or it would stay set after the test.
        ClearClockForTest();
        DataFolderTest::TearDown();
    }

    // A table file in the program folder, the records in the order given.
    static void WriteTable(const QString& name, const QString& schema,
                           const QList<db::Record>& records, const QString& sortKeys = QString())
    {
        fund_fixture::WriteTable(name, schema, records, sortKeys);
    }

    // The IDs are out of order on purpose (103, 101, 102), so that a list in file order can be
    // told from a sorted one. Group 1 holds 103 and 101, group 2 holds 102; funds 101 and 102
    // belong to institution 10, fund 103 to 20. Other tests count on these numbers.
    static void WriteFunds()
    {
        WriteTable(kKupotGemelFileName, kKupotGemelSchema,
                   {{qint32(103), QStringLiteral("קרן ג"), qint32(1), qint32(20), QStringLiteral("Fund C")},
                    {qint32(101), QStringLiteral("קרן א"), qint32(1), qint32(10), QStringLiteral("Fund A")},
                    {qint32(102), QStringLiteral("קרן ב"), qint32(2), qint32(10), QStringLiteral("Fund B")}});
    }
    // The three names of an institution differ, so the text that a look-up returns tells which
    // field it was read from. The type is given as quint8 because the layout has a byte there; a
    // long in its place is one of the refused layouts.
    static void WriteInstitutions()
    {
        WriteTable(kKupotFIFileName, kKupotFISchema,
                   {{qint32(10), quint8(1), QStringLiteral("Harbor"), QStringLiteral("Harbor Ltd"),
                     QStringLiteral("Harbor Provident")},
                    {qint32(20), quint8(2), QStringLiteral("Beacon"), QStringLiteral("Beacon Ltd"),
                     QStringLiteral("Beacon Provident")}});
    }
    // Sorted by field names: the order is what counts, not how it is written.
    static void WriteYields(const QString& sortKeys = QStringLiteral("FundID,YieldDate"))
    {
        // The two records lie in a different order under each key: by fund first, 101 leads; by
        // date first, 102 leads, since 45000 comes before 45001. Looking at the first record is
        // therefore enough to see which order the table is in.
        WriteTable(kKupotGemelYieldsFileName, kKupotGemelYieldsSchema,
                   {{qint32(102), 45000.0, 0.05f, 0.01f}, {qint32(101), 45001.0, 0.04f, 0.01f}},
                   sortKeys);
    }

    // Steps add up because each starts from the clock as last set: 59 and then 2 make 61 seconds.
    // A negative number sets the clock back.
    static void AdvanceClock(int seconds)
    {
        SetClockForTest(Now().addSecs(seconds));
    }
};

// Covers the whole life of the three handles: opened, replaced by a second open, closed and back
// to 0, with no message on the way.
TEST_F(FundTablesTest, FilesOfTheirLayoutOpenUnderTheHandleGlobals)
{
    WriteFunds();
    WriteInstitutions();
    WriteYields();

    EXPECT_TRUE(OpenKupotGemelDatabase(db::ModeRead));
    EXPECT_TRUE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    EXPECT_TRUE(OpenKupotFIDatabase(db::ModeReadWrite));
    // Kept aside because the second open below overwrites the global; the old number is needed to
    // ask what became of the first table.
    const db::Handle funds = Lookups().KupotGemelHandle;
    EXPECT_EQ(db::RecordCount(funds), 3);
    EXPECT_EQ(db::RecordCount(Lookups().ProvidentFundsHandle), 2);
    EXPECT_EQ(db::RecordCount(Lookups().KupotFIHandle), 2);
    // The table a read open finds already in order needs no sort.
    SortKupotGemelYieldsDatabase();

    // Opening again replaces the open table rather than leaking it.
    EXPECT_TRUE(OpenKupotGemelDatabase(db::ModeRead));
    // The old handle must be dead and its number not given to the new table, otherwise this query
    // would succeed on the reopened file.
    EXPECT_EQ(db::LastError(funds), db::ErrBadHandle);

    CloseKupotGemelDatabase();
    CloseKupotGemelYieldsDatabase();
    CloseKupotFIDatabase();
    EXPECT_EQ(Lookups().KupotGemelHandle, 0);
    EXPECT_EQ(Lookups().ProvidentFundsHandle, 0);
    EXPECT_EQ(Lookups().KupotFIHandle, 0);
    // A handle that was lost on the way, such as the one replaced by the second open, would still
    // hold its file and make the deletion fail with ErrInUse.
    for (const QString& name : {kKupotGemelFileName, kKupotGemelYieldsFileName, kKupotFIFileName}) {
        EXPECT_FALSE(HeldOpenOrDeleted(name)) << name.toStdString();
    }
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('|').toStdString();
}

// The check covers the number of fields and their types, for readers and writers alike. Unlike the
// yields table, these two have no limit on how often they tell, so two opens in the same second
// give two full refusals.
TEST_F(FundTablesTest, FundsAndInstitutionsOfAnotherLayoutAreRefusedWithAMessageEveryTime)
{
    // The handle is a pointer to a member and not a reference, so it is applied to whatever
    // Lookups() returns after StartAfresh has renewed the state.
    struct Case {
        const char* what;
        QString name;
        QString schema;
        bool (*open)(int);
        db::Handle LookupsState::*handle;
    };
    // The layouts depart from the right one in a single field each: one missing, one added, or one
    // of another type. A check that compared just the count or just the first fields would let
    // some of them through.
    const Case cases[] = {
        {"funds, a field short", kKupotGemelFileName,
         QStringLiteral("FundID long,HebrewName string,GroupID long,InstitutionID long"),
         OpenKupotGemelDatabase, &LookupsState::KupotGemelHandle},
        {"funds, a field more", kKupotGemelFileName, kKupotGemelSchema + QStringLiteral(",Extra long"),
         OpenKupotGemelDatabase, &LookupsState::KupotGemelHandle},
        {"funds, group as integer", kKupotGemelFileName,
         QStringLiteral("FundID long,HebrewName string,GroupID integer,InstitutionID long,Name string"),
         OpenKupotGemelDatabase, &LookupsState::KupotGemelHandle},
        {"funds, name as long", kKupotGemelFileName,
         QStringLiteral("FundID long,HebrewName string,GroupID long,InstitutionID long,Name long"),
         OpenKupotGemelDatabase, &LookupsState::KupotGemelHandle},
        {"institutions, a field short", kKupotFIFileName,
         QStringLiteral("InstitutionID long,InstitutionType byte,Name string,Name1 string"),
         OpenKupotFIDatabase, &LookupsState::KupotFIHandle},
        {"institutions, type as long", kKupotFIFileName,
         QStringLiteral("InstitutionID long,InstitutionType long,Name string,Name1 string,Name2 string"),
         OpenKupotFIDatabase, &LookupsState::KupotFIHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        ASSERT_FALSE(HeldOpenOrDeleted(c.name));
        // No records are needed, since the refusal rests on the layout alone.
        WriteTable(c.name, c.schema, {});

        EXPECT_FALSE(c.open(db::ModeRead));
        EXPECT_FALSE(c.open(db::ModeReadWrite));
        EXPECT_EQ(Lookups().*c.handle, 0);
        // The layout can be read only once the file is open, so a refusal has to close it again.
        // This also removes the table before the next case.
        EXPECT_FALSE(HeldOpenOrDeleted(c.name));
        const QStringList once = VersionMessage(c.name + QStringLiteral(".pdb"));
        EXPECT_EQ(messages_.Texts(), once + once);
    }
}

TEST_F(FundTablesTest, ALookUpInAFileOfAnotherLayoutReadsNothing)
{
    // A name field that is a number: reading it would give the number's text.
    WriteTable(kKupotGemelFileName,
               QStringLiteral("FundID long,HebrewName long,GroupID long,InstitutionID long,Name long"),
               {{qint32(101), qint32(7), qint32(1), qint32(10), qint32(8)}});
    EXPECT_EQ(GetKupotGemelName(101), QString());
    // The institution field of this record has the right type and holds 10, yet the answer is 0:
    // one wrong field makes the whole file unreadable for look-ups, not just the names.
    EXPECT_EQ(GetKupotGemelFIID(101), 0);
    platform::ListControl list;
    FillKupotGemelCombo(list, true, 0);
    EXPECT_EQ(list.count(), 0);
    const QStringList once = VersionMessage(QStringLiteral("KupotGemel.pdb"));
    // The two look-ups and the filling of the list each open the file on their own, so there are
    // three refusals and six texts.
    EXPECT_EQ(messages_.Texts(), once + once + once);
    EXPECT_FALSE(HeldOpenOrDeleted(kKupotGemelFileName));
}

// For these two tables a missing file is an ordinary state: opens return false, look-ups give 0 or
// an empty text, and nobody is told. A file that is there but cannot be read is reported with the
// same message as one of another layout.
TEST_F(FundTablesTest, MissingFundsAndInstitutionsAreSilentAndADamagedOneIsTold)
{
    EXPECT_FALSE(OpenKupotGemelDatabase(db::ModeRead));
    EXPECT_FALSE(OpenKupotFIDatabase(db::ModeRead));
    EXPECT_EQ(GetKupotGemelFIID(101), 0);
    EXPECT_EQ(GetKupotGemelName(101), QString());
    EXPECT_EQ(GetKupotFIName(10, 0), QString());
    EXPECT_TRUE(messages_.Texts().isEmpty());

    QFile damaged(ProgramPath() + QStringLiteral("/KupotFI.pdb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(200, 'x'));
    // QFile buffers what is written, so closing puts the 200 bytes on disk before the open below
    // reads them.
    damaged.close();
    EXPECT_FALSE(OpenKupotFIDatabase(db::ModeRead));
    EXPECT_EQ(messages_.Texts(), VersionMessage(QStringLiteral("KupotFI.pdb")));
}

TEST_F(FundTablesTest, YieldsOfAnotherLayoutOrOrderAreRefusedAtMostOnceAMinute)
{
    struct Case {
        const char* what;
        QString schema;
        QString sortKeys;
    };
    // The first three cases have the right sort key and a wrong layout, the last three the right
    // layout and a wrong key. Key positions 0 and 1 are the fund and the date. Sorted by fund
    // alone, the two records lie just as they would under the full key, 101 before 102, and the
    // table is refused all the same: the key kept with the table decides, not the order the
    // records happen to have.
    const Case cases[] = {
        {"a field short", QStringLiteral("FundID long,YieldDate date,Yield single"), QStringLiteral("0,1")},
        {"yield as double", QStringLiteral("FundID long,YieldDate date,Yield double,SecondRate single"),
         QStringLiteral("0,1")},
        {"date as long", QStringLiteral("FundID long,YieldDate long,Yield single,SecondRate single"),
         QStringLiteral("0,1")},
        {"never sorted", kKupotGemelYieldsSchema, QString()},
        {"sorted by date first", kKupotGemelYieldsSchema, QStringLiteral("1,0")},
        {"sorted by fund only", kKupotGemelYieldsSchema, QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        ASSERT_FALSE(HeldOpenOrDeleted(kKupotGemelYieldsFileName));
        // With records, so that a sort key is kept.
        QList<db::Record> records;
        // These values fit the right layout only, so the tables of another layout stay empty.
        if (c.schema == kKupotGemelYieldsSchema) {
            records = {{qint32(102), 45000.0, 0.05f, 0.01f}, {qint32(101), 45001.0, 0.04f, 0.01f}};
        }
        WriteTable(kKupotGemelYieldsFileName, c.schema, records, c.sortKeys);
        const QStringList once = VersionMessage(QStringLiteral("KupotGemelYields.pdb"));

        // Writers too: the order is refused, not mended.
        EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeReadWrite));
        EXPECT_EQ(Lookups().ProvidentFundsHandle, 0);
        EXPECT_EQ(messages_.Texts(), once);
        // The message came at second 0. The try at 59 is silent and the one at 61 tells again,
        // which also shows that a silent refusal does not start the minute anew; otherwise the
        // last try would come just 2 seconds into it.
        AdvanceClock(59);
        EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeRead));
        EXPECT_EQ(messages_.Texts(), once);
        AdvanceClock(2);
        EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeRead));
        EXPECT_EQ(messages_.Texts(), once + once);
        EXPECT_FALSE(HeldOpenOrDeleted(kKupotGemelYieldsFileName));
    }
}

TEST_F(FundTablesTest, MissingYieldsAreToldAtMostOnceAMinute)
{
    // The address ends in a slash, while the expected text has a single one before the path, so
    // the program must drop the slash at the end before it joins the two.
    SetRegValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:8443/"));
    const QString missing = QStringLiteral(
        "KupotGemelYields.pdb not found. You can download it from https://127.0.0.1:8443/csr/Finance.asp");

    EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    // A missing file gives one text, where a file of another layout gives two.
    EXPECT_EQ(messages_.Texts(), QStringList{missing});
    EXPECT_EQ(messages_.Captions(), QStringList{QStringLiteral("Coinharbor")});
    AdvanceClock(30);
    EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    EXPECT_EQ(messages_.Texts().size(), 1);
    AdvanceClock(31);  // 61 s after the message
    EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    EXPECT_EQ(messages_.Texts(), (QStringList{missing, missing}));

    // Both messages share one minute: a file of another layout right after is
    // refused silently.
    WriteTable(kKupotGemelYieldsFileName, QStringLiteral("FundID long"), {});
    // This is 71 seconds after the first message but 10 after the second, and the second is the
    // one that counts.
    AdvanceClock(10);
    EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    EXPECT_EQ(messages_.Texts().size(), 2);

    // A clock set back an hour does not keep the message away for an hour.
    messages_.Clear();
    // The file of the other layout has to go, or the next open would be refused for its layout and
    // not for being missing. That it can be deleted shows that the refused open let go of it.
    bool removed = false;
    db::DeleteDatabase(TablePath(kKupotGemelYieldsFileName, true), removed);
    ASSERT_TRUE(removed);
    // The clock now stands 3590 seconds before the last message. A plain test for less than 60
    // seconds passed would hold for such a negative difference and keep silent for about an hour.
    AdvanceClock(-3600);
    EXPECT_FALSE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    EXPECT_EQ(messages_.Texts(), QStringList{missing});
}

TEST_F(FundTablesTest, SortingTheYieldsTableRestoresItsOrderOrEndsTheProgram)
{
    WriteYields();
    ASSERT_TRUE(OpenKupotGemelYieldsDatabase(db::ModeReadWrite));
    const db::Handle h = Lookups().ProvidentFundsHandle;
    // Puts the record of 45000, fund 102, first, so the sort that follows has something to
    // restore. The check for fund 101 on the first record would fail if it did nothing.
    ASSERT_TRUE(db::SortTable(h, QStringLiteral("1,0")));
    SortKupotGemelYieldsDatabase();
    EXPECT_TRUE(db::IsSortedBy(h, kKupotGemelYieldsSortKeys));
    ASSERT_TRUE(db::MoveFirst(h));
    EXPECT_EQ(db::GetField(h, 0).toInt(), 101);
    EXPECT_TRUE(messages_.Texts().isEmpty());
    CloseKupotGemelYieldsDatabase();

    // A reader whose table another handle has put in another order: the store
    // refuses to sort it.
    ASSERT_TRUE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    // The order of steps matters: the reader must be open before the writer changes the order,
    // because a table in another order is refused at opening and the sort would never be reached.
    const db::Handle writer =
        db::OpenDatabase(TablePath(kKupotGemelYieldsFileName, true), db::ModeReadWrite);
    ASSERT_GT(writer, 0);
    ASSERT_TRUE(db::SortTable(writer, QStringLiteral("1,0")));
    // In the tests the end of the program arrives as the exception ProgramEnded, so the test can
    // go on and look at the messages left behind.
    EXPECT_THROW(SortKupotGemelYieldsDatabase(), ProgramEnded);
    db::CloseDatabase(writer);
    ASSERT_EQ(messages_.Texts().size(), 2);
    EXPECT_EQ(messages_.Texts().at(0),
              QStringLiteral("Error in Procedure SortKupotGemelYieldsDatabase: 1. Please report at ") + kSite);

    // Nothing open: refused as well.
    CloseKupotGemelYieldsDatabase();
    messages_.Clear();
    // With no table open the sort has nothing to work on. It ends the program, too, instead of
    // returning quietly, so callers must have the yields table open first.
    EXPECT_THROW(SortKupotGemelYieldsDatabase(), ProgramEnded);
    EXPECT_EQ(messages_.Texts().size(), 2);
}

TEST_F(FundTablesTest, LookUpsFindTheFirstRecordOfTheIdAndGiveNothingForOthers)
{
    WriteFunds();
    WriteInstitutions();
    // A second record of fund 101 further on is never read.
    {
        // Written through a handle of its own and closed before the look-ups, so that they open
        // the file themselves and find the added record in it.
        const db::Handle h = db::OpenDatabase(TablePath(kKupotGemelFileName, true), db::ModeReadWrite);
        ASSERT_GT(h, 0);
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::WriteRecord(h, {qint32(101), QStringLiteral("שני"), qint32(3), qint32(99),
                                        QStringLiteral("Second")}));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }

    // The added record of fund 101 names institution 99, so 10 proves that the search stopped at
    // the first match.
    EXPECT_EQ(GetKupotGemelFIID(101), 10);
    EXPECT_EQ(GetKupotGemelFIID(103), 20);
    EXPECT_EQ(GetKupotGemelFIID(104), 0);
    EXPECT_EQ(GetKupotGemelName(102), QStringLiteral("Fund B"));
    EXPECT_EQ(GetKupotGemelName(101), QStringLiteral("Fund A"));
    EXPECT_EQ(GetKupotGemelName(0), QString());
    // Just the language name Hebrew selects the HebrewName field; any other, here Arabic, falls
    // back to Name.
    Settings().LanguageName = QStringLiteral("Hebrew");
    EXPECT_EQ(GetKupotGemelName(102), QStringLiteral("קרן ב"));
    Settings().LanguageName = QStringLiteral("Arabic");
    EXPECT_EQ(GetKupotGemelName(102), QStringLiteral("Fund B"));

    // Variants 0, 1 and 2 pick the fields Name, Name1 and Name2. Numbers beyond these fall back to
    // Name, up to the largest value a quint8 can hold.
    const QList<QPair<quint8, QString>> variants{{0, "Beacon"},
                                                  {1, "Beacon Ltd"},
                                                  {2, "Beacon Provident"},
                                                  {3, "Beacon"},
                                                  {255, "Beacon"}};
    for (const auto& [variant, name] : variants) {
        // The cast makes a failure print a number; a quint8 would be written to the stream as a
        // character.
        EXPECT_EQ(GetKupotFIName(20, variant), name) << int(variant);
    }
    EXPECT_EQ(GetKupotFIName(30, 1), QString());
    EXPECT_EQ(GetKupotFIName(-1, 0), QString());

    for (const QString& name : {kKupotGemelFileName, kKupotFIFileName}) {
        EXPECT_FALSE(HeldOpenOrDeleted(name)) << name.toStdString();
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// Look-ups may run while a caller is in the middle of a table. They must neither replace its
// handle nor move its current record nor take away its right to write.
TEST_F(FundTablesTest, LookUpsLeaveTheTablesTheCallerHoldsAsTheyWere)
{
    WriteFunds();
    WriteInstitutions();
    ASSERT_TRUE(OpenKupotGemelDatabase(db::ModeRead));
    ASSERT_TRUE(OpenKupotFIDatabase(db::ModeReadWrite));
    const db::Handle funds = Lookups().KupotGemelHandle;
    const db::Handle institutions = Lookups().KupotFIHandle;
    // An open table stands on its first record, fund 103, so one step leads to 101 at index 1,
    // counted from 0.
    ASSERT_TRUE(db::MoveNext(funds));  // on fund 101
    ASSERT_TRUE(db::MoveLast(institutions));  // on institution 20

    EXPECT_EQ(GetKupotGemelName(103), QStringLiteral("Fund C"));
    EXPECT_EQ(GetKupotGemelFIID(102), 10);
    EXPECT_EQ(GetKupotGemelName(999), QString());
    EXPECT_EQ(GetKupotFIName(10, 0), QStringLiteral("Harbor"));
    platform::ListControl list;
    FillKupotGemelCombo(list, true, 0);
    EXPECT_EQ(list.count(), 3);

    // Opening through the open functions replaces a table already open, as the first test shows,
    // so a look-up that just called them would leave the caller with a dead handle.
    EXPECT_EQ(Lookups().KupotGemelHandle, funds);
    EXPECT_EQ(Lookups().KupotFIHandle, institutions);
    EXPECT_EQ(db::GetField(funds, 0).toInt(), 101);
    EXPECT_EQ(db::CurrentRecordIndex(funds), 1);
    EXPECT_EQ(db::GetField(institutions, 0).toInt(), 20);
    // The writer can still write.
    ASSERT_TRUE(db::EditRecord(institutions));
    ASSERT_TRUE(db::SetField(institutions, 2, QStringLiteral("Beacon 2")));
    EXPECT_TRUE(db::UpdateRecord(institutions));
    // The look-up sees the changed name while the writer still holds the table open.
    EXPECT_EQ(GetKupotFIName(20, 0), QStringLiteral("Beacon 2"));
}

TEST_F(FundTablesTest, FillKupotGemelComboListsTheFundsOfAGroup)
{
    WriteFunds();
    // Turns the list into pairs of text and item data, so that one comparison covers order, texts
    // and IDs.
    auto rows = [](const platform::ListControl& list) {
        QList<QPair<QString, qint32>> result;
        for (const platform::ListRow& row : list.rows()) {
            result.append({row.text, row.itemData});
        }
        return result;
    };
    using Rows = QList<QPair<QString, qint32>>;

    platform::ListControl list;
    list.addItem(QStringLiteral("kept"), -1);
    // Group 0 stands for all groups. The funds come in file order after the row already there,
    // because the list is not to be cleared.
    FillKupotGemelCombo(list, false, 0);
    EXPECT_EQ(rows(list),
              (Rows{{"kept", -1}, {"Fund C", 103}, {"Fund A", 101}, {"Fund B", 102}}));
    FillKupotGemelCombo(list, true, 1);
    EXPECT_EQ(rows(list), (Rows{{"Fund C", 103}, {"Fund A", 101}}));
    // No fund is in group 7; the empty list shows that clearing does not depend on finding any.
    FillKupotGemelCombo(list, true, 7);
    EXPECT_EQ(list.count(), 0);

    Settings().LanguageName = QStringLiteral("Hebrew");
    FillKupotGemelCombo(list, true, 2);
    EXPECT_EQ(rows(list), (Rows{{QStringLiteral("קרן ב"), 102}}));

    // Cleared even when there is no file to fill from.
    bool removed = false;
    db::DeleteDatabase(TablePath(kKupotGemelFileName, true), removed);
    ASSERT_TRUE(removed);
    FillKupotGemelCombo(list, true, 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST(FundGroupingsTest, CategoriesAtTheEndsOfEveryRange)
{
    // Pairs of a fund ID and its category, where 0 means none. Ranges are pinned from both sides:
    // 764 is still in category 1 and 765 in none. Neighbours may belong to different categories,
    // as 121 to 6, 122 to 4, 123 to none and 124 to 2, so widening a range by one shows up here. A
    // negative ID must not be taken for its positive twin: 820 is in 1, -820 in none.
    const QList<QPair<qint32, int>> cases{
        // 1
        {761, 1}, {764, 1}, {153, 1}, {155, 1}, {820, 1},
        // 2
        {435, 2}, {124, 2}, {128, 2}, {239, 2}, {253, 2}, {264, 2},
        // 3
        {399, 3}, {787, 3}, {807, 3},
        // 4
        {536, 4}, {106, 4}, {263, 4}, {202, 4}, {216, 4}, {270, 4}, {113, 4}, {204, 4}, {205, 4},
        {539, 4}, {241, 4}, {103, 4}, {396, 4}, {450, 4}, {260, 4}, {122, 4}, {119, 4}, {207, 4},
        {208, 4}, {425, 4}, {426, 4}, {530, 4}, {534, 4}, {648, 4}, {610, 4}, {612, 4}, {872, 4},
        {641, 4}, {609, 4}, {611, 4}, {832, 4}, {845, 4},
        // 5
        {104, 5}, {101, 5}, {237, 5}, {942, 5}, {952, 5}, {982, 5}, {989, 5},
        // 6
        {223, 6}, {133, 6}, {563, 6}, {735, 6}, {786, 6}, {923, 6}, {256, 6}, {356, 6}, {387, 6},
        {407, 6}, {111, 6}, {527, 6}, {529, 6}, {105, 6}, {250, 6}, {251, 6}, {248, 6}, {120, 6},
        {121, 6},
        // 7
        {409, 7}, {268, 7}, {230, 7}, {440, 7}, {258, 7}, {398, 7},
        // 8
        {858, 8}, {870, 8}, {974, 8}, {975, 8},
        // 9 to 11
        {386, 9}, {754, 10}, {757, 10}, {747, 11}, {749, 11},
        // Just outside the ranges, and IDs in no row.
        {760, 0}, {765, 0}, {152, 0}, {156, 0}, {123, 0}, {129, 0}, {808, 0}, {831, 0}, {846, 0},
        {857, 0}, {871, 0}, {941, 0}, {953, 0}, {981, 0}, {990, 0}, {753, 0}, {758, 0}, {746, 0},
        {750, 0}, {535, 0}, {528, 0}, {1000, 0}, {0, 0}, {-820, 0}};
    for (const auto& [id, category] : cases) {
        EXPECT_EQ(GetKupotGemelCategory(id), category) << id;
    }
}

TEST(FundGroupingsTest, GroupsAtTheEndsOfTheirRanges)
{
    // The groups are separate from the categories above: fund 120 is in group 1 here and in
    // category 6 there. No ID of the table is in two groups.
    struct Case {
        qint32 id;
        bool group1, group2, group3;
    };
    const Case cases[] = {
        {528, true, false, false}, {539, true, false, false}, {120, true, false, false},
        {527, false, false, false}, {540, false, false, false}, {119, false, false, false},
        {121, false, false, false},
        {308, false, true, false}, {482, false, true, false}, {484, false, true, false},
        {485, false, true, false}, {507, false, true, false}, {307, false, false, false},
        {309, false, false, false}, {483, false, false, false}, {486, false, false, false},
        {506, false, false, false}, {508, false, false, false},
        {284, false, false, true}, {614, false, false, true}, {616, false, false, true},
        {641, false, false, true}, {682, false, false, true}, {683, false, false, true},
        {684, false, false, true}, {735, false, false, true}, {820, false, false, true},
        {870, false, false, true}, {283, false, false, false}, {613, false, false, false},
        {617, false, false, false}, {640, false, false, false}, {642, false, false, false},
        {681, false, false, false}, {685, false, false, false}, {869, false, false, false},
        {871, false, false, false}, {0, false, false, false},
    };
    for (const Case& c : cases) {
        // All three functions are asked about each ID, so a range that spreads into another
        // group's IDs fails as well.
        EXPECT_EQ(IsKupotGroup1(c.id), c.group1) << c.id;
        EXPECT_EQ(IsKupotGroup2(c.id), c.group2) << c.id;
        EXPECT_EQ(IsKupotGroup3(c.id), c.group3) << c.id;
    }
}

TEST(FundGroupingsTest, YearIndexChange)
{
    EXPECT_EQ(GetYearIndexChange(2000), 0.0f);  // equal index values
    // The yearly change is the quotient of two index values less 1, a fraction and not a
    // percentage: 93.80896 / 92.56515 - 1 is about 0.0134.
    EXPECT_NEAR(GetYearIndexChange(1999), 0.013437, 1e-6);
    // Worked out in double precision, only the result in single.
    EXPECT_EQ(GetYearIndexChange(1999), float(93.80896 / 92.56515 - 1.0));
    EXPECT_EQ(GetYearIndexChange(2005), float(103.0 / 100.6 - 1.0));
    EXPECT_LT(GetYearIndexChange(2003), 0.0f);
    EXPECT_NEAR(GetYearIndexChange(2003), 99.4 / 101.31086 - 1, 1e-7);
    // The years next to 1999 and 2005 and the extreme values give 0. A caller cannot tell this
    // from a year without change, such as 2000.
    for (const qint16 year : {qint16(1998), qint16(2006), qint16(0), qint16(-1), qint16(32767)}) {
        EXPECT_EQ(GetYearIndexChange(year), 0.0f) << year;
    }
}

TEST_F(FundTablesTest, TheShippedTablesOpenEmptyInTheirLayout)
{
    // The folder comes from the build as a macro, which has to be a string literal for
    // QStringLiteral to take it.
    const QString built = QStringLiteral(COINHARBOR_BUILT_DATA_DIR);
    for (const QString& name : {kKupotGemelFileName, kKupotGemelYieldsFileName, kKupotFIFileName}) {
        const QString file = QStringLiteral("/") + name + QStringLiteral(".pdb");
        // The file alone holds the table.
        EXPECT_FALSE(QFile::exists(built + file + QStringLiteral(".jnl"))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(built + file + QStringLiteral(".lock"))) << name.toStdString();
        // Opening works on a copy, so the built files stay as they are. QFile::copy does not
        // overwrite, so the program folder must not hold a table of that name yet.
        ASSERT_TRUE(QFile::copy(built + file, ProgramPath() + file)) << (built + file).toStdString();
    }

    ASSERT_TRUE(OpenKupotGemelDatabase(db::ModeRead));
    ASSERT_TRUE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    ASSERT_TRUE(OpenKupotFIDatabase(db::ModeRead));
    EXPECT_EQ(db::SchemaString(Lookups().KupotGemelHandle), kKupotGemelSchema);
    EXPECT_EQ(db::SchemaString(Lookups().ProvidentFundsHandle), kKupotGemelYieldsSchema);
    EXPECT_EQ(db::SchemaString(Lookups().KupotFIHandle), kKupotFISchema);
    for (const db::Handle h :
         {Lookups().KupotGemelHandle, Lookups().ProvidentFundsHandle, Lookups().KupotFIHandle}) {
        EXPECT_EQ(db::RecordCount(h), 0);
    }
    // The yields table is open for reading, and a reader of a table in another order would end the
    // program here, so the empty table must already carry its sort key.
    SortKupotGemelYieldsDatabase();
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('|').toStdString();
}

}  // namespace
