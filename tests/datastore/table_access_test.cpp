/*
 * Checks how table files are opened, created and deleted, and how a record gets a free UID. The
 * tests work on real files in the fixture's folders and look at the returned handle, the name
 * passed back by reference and the texts collected in messages_. Expected failures of an open must
 * leave messages_ empty, while fatal ones throw ProgramEnded, which FatalMessage catches before
 * handing back the first text. CreatePDBFile may change the name it is given, so later steps go on
 * with the changed name.
 */
#include "datastore/table_access.h"
#include "foundation/error_report.h"
#include "testenv.h"

#include <QFile>

namespace db = AFCoreDatabase;

namespace {

// The order of the columns fixes the field indexes; UID is field 0, the one AddKeyed fills and
// CalcUID is asked about.
const QString kSchema = QStringLiteral("UID long,TableID long,Sync long,TGID long,TUID long");

class TableAccessTest : public DataFolderTest {
protected:
    // Takes the name without its extension, as CreatePDBFile hands it back.
    bool FileExists(const QString& name) const { return QFile::exists(DataPath() + "/" + name + ".pdb"); }

    // Adds a record whose key field holds key; returns its record identifier.
    qint32 AddKeyed(db::Handle h, qint32 key)
    {
        EXPECT_TRUE(db::AddNew(h));
        EXPECT_TRUE(db::SetField(h, 0, key));
        EXPECT_TRUE(db::UpdateRecord(h));
        // Relies on the new record staying current after UpdateRecord, also in a sorted table.
        return db::CurrentRecordID(h);
    }

    // Runs a call that must end the program and returns the error message.
    template <typename Fn>
    QString FatalMessage(Fn fn)
    {
        // Texts of earlier calls would otherwise be returned as the first one. If nothing was
        // reported, value(0) gives an empty string and the caller's comparison fails.
        messages_.Clear();
        EXPECT_THROW(fn(), ProgramEnded);
        return messages_.Texts().value(0);
    }
};

TEST_F(TableAccessTest, OpenOfUnlocatedOrMissingTableFailsQuietly)
{
    // Starts at 77 so that the 0 checked below must come from the failed call.
    db::Handle h = 77;
    EXPECT_FALSE(OpenPDBFile(QString(), h, OpenModeRead, 0));
    EXPECT_EQ(h, 0);
    h = 77;
    EXPECT_FALSE(OpenPDBFile(QStringLiteral("Accounts"), h, OpenModeReadWrite, 0));
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(TableAccessTest, CreateThenOpenFromDataAndProgramFolders)
{
    QString name = QStringLiteral("DelRec");
    const db::Handle created = CreatePDBFile(name, kSchema, false);
    ASSERT_GT(created, 0);
    EXPECT_EQ(name, QStringLiteral("DelRec"));
    EXPECT_EQ(db::TableName(created), QStringLiteral("DelRec"));
    EXPECT_EQ(db::SchemaString(created), kSchema);
    AddKeyed(created, 5);
    db::CloseDatabase(created);

    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(name, h, OpenModeRead, 0));
    EXPECT_EQ(db::RecordCount(h), 1);
    db::CloseDatabase(h);

    // The same name in the program folder is another file, not there.
    EXPECT_FALSE(OpenPDBFile(name, h, OpenModeRead, 1));
    // Copied after both handles are closed, because a table held open for writing may keep commits
    // outside its file.
    ASSERT_TRUE(QFile::copy(DataPath() + "/DelRec.pdb", ProgramPath() + "/DelRec.pdb"));
    EXPECT_TRUE(OpenPDBFile(name, h, OpenModeRead, 1));
    db::CloseDatabase(h);
}

TEST_F(TableAccessTest, CreateFallsBackToNumberedSuffixes)
{
    QString first = QStringLiteral("Persons");
    ASSERT_EQ(CreatePDBFile(first, kSchema, true), 0);  // closed after creation
    EXPECT_EQ(first, QStringLiteral("Persons"));

    QString second = QStringLiteral("Persons");
    const db::Handle h = CreatePDBFile(second, kSchema, false);
    ASSERT_GT(h, 0);
    EXPECT_EQ(second, QStringLiteral("PersonsCB1"));
    EXPECT_EQ(db::TableName(h), QStringLiteral("Persons"));  // the table keeps the plain name
    db::CloseDatabase(h);

    // With true as the last argument the result is 0 even on success, so the changed name is what
    // tells where the table went.
    QString third = QStringLiteral("Persons");
    CreatePDBFile(third, kSchema, true);
    EXPECT_EQ(third, QStringLiteral("PersonsCB2"));
    EXPECT_TRUE(FileExists(QStringLiteral("PersonsCB2")));
}

TEST_F(TableAccessTest, CreateEndsTheProgramWhenEverySuffixIsTaken)
{
    // Ten rounds use up every name: the first takes Sync, the next nine take SyncCB1 to SyncCB9.
    // The name is set anew each time because the call may have changed it.
    for (int n = 0; n <= 9; ++n) {
        QString name = QStringLiteral("Sync");
        CreatePDBFile(name, kSchema, true);
    }
    EXPECT_TRUE(FileExists(QStringLiteral("SyncCB9")));
    QString name = QStringLiteral("Sync");
    EXPECT_EQ(FatalMessage([&] { CreatePDBFile(name, kSchema, true); }),
              QStringLiteral("Error in Procedure CreatePDBFile: Couldn't create database Sync. ") + ReportRequest());
    // Counts the texts of the last call alone, since FatalMessage cleared the list before it.
    EXPECT_EQ(messages_.Texts().size(), 2);
}

// A name may have 1 to 32 characters: 32 passes, while 33 and 0 end the program.
TEST_F(TableAccessTest, NameLengthRule)
{
    QString exact(32, QLatin1Char('a'));
    CreatePDBFile(exact, kSchema, true);
    EXPECT_TRUE(FileExists(exact));

    QString tooLong(33, QLatin1Char('b'));
    EXPECT_EQ(FatalMessage([&] { CreatePDBFile(tooLong, kSchema, true); }),
              QStringLiteral("Error in Procedure CreatePDBFile: Invalid database name ") + tooLong + ". " +
                  ReportRequest());
    EXPECT_FALSE(FileExists(tooLong));

    QString empty;
    EXPECT_EQ(FatalMessage([&] { CreatePDBFile(empty, kSchema, true); }),
              QStringLiteral("Error in Procedure CreatePDBFile: Invalid database name . ") + ReportRequest());
}

TEST_F(TableAccessTest, RefusedTableIsFatalWithTheStoreCode)
{
    QString name = QStringLiteral("Broken");
    const QString message = FatalMessage([&] { CreatePDBFile(name, QStringLiteral("no type here,"), false); });
    // Only the start is compared, which pins down a negative code but not its digits.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error in Procedure CreatePDBFile: Couldn't create table Broken. Code -")))
        << message.toStdString();
}

TEST_F(TableAccessTest, DeleteReportsOnlyWhenAsked)
{
    // A missing file is already gone: no report either way.
    DeletePDBFile(QStringLiteral("Nothing"), false);
    DeletePDBFile(QStringLiteral("Nothing"), true);
    EXPECT_TRUE(messages_.Texts().isEmpty());

    // A file this program holds open cannot go.
    QString name = QStringLiteral("Held");
    const db::Handle h = CreatePDBFile(name, kSchema, false);
    ASSERT_GT(h, 0);
    DeletePDBFile(name, false);
    EXPECT_TRUE(messages_.Texts().isEmpty());
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(FatalMessage([&] { DeletePDBFile(name, true); }),
              QStringLiteral("Error in Procedure DeletePDBFile: Couldn't delete file Held. ") + ReportRequest());
    db::CloseDatabase(h);

    messages_.Clear();
    // The same call that was fatal above now succeeds, so the open handle was what stood in the
    // way.
    DeletePDBFile(name, true);
    EXPECT_TRUE(messages_.Texts().isEmpty());
    EXPECT_FALSE(FileExists(name));
}

// The candidate is the identifier plus 10000 as long as that fits 32 bits: 2147473647 just reaches
// 2147483647. One more would overflow, and counting starts again at 1, so the highest identifier,
// 10000 past the last that fits, gives 10000.
TEST(FirstUidCandidate, StaysInTheLongRange)
{
    EXPECT_EQ(FirstUidCandidate(5), 10005);
    EXPECT_EQ(FirstUidCandidate(2147473647), 2147483647);
    EXPECT_EQ(FirstUidCandidate(2147473648), 1);
    EXPECT_EQ(FirstUidCandidate(2147483647), 10000);
}

TEST_F(TableAccessTest, CalcUidTakesAFreeValueAndKeepsThePosition)
{
    QString name = QStringLiteral("DelRec");
    const db::Handle h = CreatePDBFile(name, kSchema, false);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::SortTable(h, QStringLiteral("UID")));
    const qint32 a = AddKeyed(h, 1);
    const qint32 b = AddKeyed(h, 2);

    // Free: the record identifier plus 10000.
    ASSERT_TRUE(db::GoToRecordID(h, a));
    EXPECT_EQ(CalcUID(h, 0), a + 10000);
    EXPECT_EQ(db::CurrentRecordID(h), a);

    // Taken: the next candidate is one no record holds.
    AddKeyed(h, b + 10000);
    ASSERT_TRUE(db::GoToRecordID(h, b));
    const qint32 uid = CalcUID(h, 0);
    EXPECT_NE(uid, b + 10000);
    EXPECT_GT(uid, 1000);
    EXPECT_EQ(db::CurrentRecordID(h), b);
    // Searched last, since a search may move the position checked just before.
    EXPECT_FALSE(db::FindFirst(h, 0, uid));
    db::CloseDatabase(h);
}

}  // namespace
