// The request schedule and the deletion log.
#include "datastore/sync_schedule.h"
#include "datastore/data_verification.h"
#include "datastore/table_schemas.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "table_test_support.h"
#include "testenv.h"
#include "../tablestore/fault_env.h"
#include "platform/tablestore/store_env.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

using namespace table_test;

namespace {

// Runs on the data folder of the base fixture with the clock stopped at 10:30 on 3 December 2006,
// so that a time taken by the code under test can be compared exactly with one taken by the test.
class SyncScheduleTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetClockForTest(QDateTime(QDate(2006, 12, 3), QTime(10, 30)));
        SetTableNames();
    }
    void TearDown() override
    {
        // The fixed time does not belong to the fixture object, so it has to be lifted here or it
        // would carry over into the next test.
        ClearClockForTest();
        DataFolderTest::TearDown();
    }

    // Sync with the rows given as (NextSyncTime, SyncType), held open as
    // start-up leaves it.
    void HoldSyncOpen(const QList<QPair<double, qint32>>& rows)
    {
        // Each field is given as (field index, value); only fields 0 and 1 of a row are filled
        // here.
        QList<QList<QPair<int, QVariant>>> records;
        for (const auto& [next, type] : rows) {
            records.append(QList<QPair<int, QVariant>>{{0, next}, {1, type}});
        }
        MakeTable(QStringLiteral("Sync"), SyncSchema, records);
        // SetTableNames in SetUp leaves every file name empty, and OpenSyncDatabase takes no name,
        // so the file has to be entered here before the open.
        DataStore().TableFileNames[TableNumber::Sync] = QStringLiteral("Sync");
        ASSERT_TRUE(OpenSyncDatabase(OpenModeReadWrite));
        DataStore().SyncTableOpen = true;
    }

    // Reads through the shared Sync handle, in the table's present sort order, and leaves that
    // handle at the end of the table. The table must be held open.
    QList<SyncRecord> SyncRows()
    {
        QList<SyncRecord> rows;
        const db::Handle h = DataStore().SyncTableHandle;
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            SyncRecord row;
            ReadRecordInto(h, row);
            rows << row;
        }
        return rows;
    }

    // Uses a handle of its own, so DataStore().DelRecHandle stays as AddDelRec left it. An empty
    // list can mean no records or a file that did not open.
    QList<DelRecEntry> DelRecRows()
    {
        QList<DelRecEntry> rows;
        db::Handle h = 0;
        if (!OpenPDBFile(QStringLiteral("DelRec"), h, OpenModeRead, 0)) {
            return rows;
        }
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            DelRecEntry row;
            ReadRecordInto(h, row);
            rows << row;
        }
        db::CloseDatabase(h);
        return rows;
    }
};

}  // namespace

// The rows go in as types 101, 9, 102 with times now + 2, now - 1 and now + 1. Sorted by time they
// read 9, 102, 101, and the new row, due now, belongs between 9 and 102.
TEST_F(SyncScheduleTest, ANewRequestRowIsDueNowAndSortsBeforeFutureRows)
{
    const double now = NowSerial();
    HoldSyncOpen({{now + 2, 101}, {now - 1, 9}, {now + 1, 102}});

    ASSERT_TRUE(AddSyncSchedule(SiteRequestType::FinanceBase + 3, 11, 12, 13,
                                QStringLiteral("<login/>")));

    const QList<SyncRecord> rows = SyncRows();
    ASSERT_EQ(rows.size(), 4);
    // The table was sorted first; the new row takes its place by its keys.
    EXPECT_EQ(rows[0].SyncType, 9);
    const SyncRecord& added = rows[1];
    // Exact equality of doubles holds only because the clock stands still between the two
    // readings.
    EXPECT_EQ(added.NextSyncTime, now);
    // Passed in as FinanceBase + 3, so the base is 100.
    EXPECT_EQ(added.SyncType, 103);
    EXPECT_EQ(added.Code1, 11);
    EXPECT_EQ(added.Code2, 12);
    EXPECT_EQ(added.Code3, 13);
    EXPECT_EQ(added.RequestXML, QStringLiteral("<login/>"));
    EXPECT_EQ(added.Freq, 1440);
    EXPECT_EQ(added.HourPrefered, 0);
    EXPECT_EQ(added.StartingFrom, DateSerial(1950, 1, 1));
    EXPECT_NE(added.StartingFrom, EmptyDate);
    EXPECT_EQ(added.LastSyncOK, 0.0);
    EXPECT_EQ(added.LastTry, 0.0);
    EXPECT_EQ(added.LastReturnCode, 0);
    EXPECT_EQ(rows[2].SyncType, 102);
    EXPECT_EQ(rows[3].SyncType, 101);
    EXPECT_EQ(db::SortKeys(DataStore().SyncTableHandle), SyncSortKeys);
}

TEST_F(SyncScheduleTest, NoRowIsAddedWithoutTheTableHeldForWriting)
{
    EXPECT_FALSE(AddSyncSchedule(9, 1, 0, 0, QString()));  // never opened

    MakeTable(QStringLiteral("Sync"), SyncSchema, {});
    DataStore().TableFileNames[TableNumber::Sync] = QStringLiteral("Sync");
    // The second refusal: the handle is valid this time, but opened for reading only. The count is
    // taken through the same handle and shows that no blank row was left behind.
    ASSERT_TRUE(OpenSyncDatabase(OpenModeRead));
    EXPECT_FALSE(AddSyncSchedule(9, 1, 0, 0, QString()));
    EXPECT_EQ(db::RecordCount(DataStore().SyncTableHandle), 0);
    CloseSyncDatabase();
    EXPECT_EQ(DataStore().SyncTableHandle, 0);
    EXPECT_FALSE(DataStore().SyncTableOpen);
}

// AddDelRec must give each row a UID that no other row holds, even when the value it would try
// first is taken.
TEST_F(SyncScheduleTest, TwoDeletionsGetTwoRowsWithTheirOwnUIDs)
{
    // Rows that already hold the first UID candidates of the next records,
    // so the search has to look further.
    MakeTable(QStringLiteral("DelRec"), DelRecSchema, {{}, {}, {}});
    DataStore().TableFileNames[TableNumber::DelRec] = QStringLiteral("DelRec");
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("DelRec"), h, OpenModeReadWrite, 0));
    // The highest identifier is needed before any UID is written, because the candidates are built
    // from the identifiers that follow it. With records 1 to 3, the rows get the candidates of 4,
    // 5 and 6: 10004, 10005 and 10006.
    qint32 lastRecordId = 0;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        lastRecordId = std::max(lastRecordId, db::CurrentRecordID(h));
    }
    qint32 step = 1;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(db::SetField(h, 0, FirstUidCandidate(lastRecordId + step++)));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    // AddDelRec opens the table itself, so the test lets go of it first.
    db::CloseDatabase(h);

    ASSERT_TRUE(AddDelRec(TableNumber::Categories, 4711, 1005));
    ASSERT_TRUE(AddDelRec(TableNumber::Accounts, 815, 12));

    const QList<DelRecEntry> rows = DelRecRows();
    ASSERT_EQ(rows.size(), 5);
    // Five different values in five rows rule out a clash among the new rows as well as with the
    // three old ones.
    QSet<qint32> uids;
    for (const DelRecEntry& row : rows) {
        EXPECT_NE(row.UID, 0);
        uids.insert(row.UID);
    }
    EXPECT_EQ(uids.size(), 5);
    // Found by table number, not by position, so the test does not depend on the order of the
    // rows. Categories is stored as 7 and Accounts as 3.
    const auto category = std::find_if(rows.begin(), rows.end(),
                                       [](const DelRecEntry& r) { return r.TableID == 7; });
    ASSERT_NE(category, rows.end());
    EXPECT_EQ(category->TGID, 4711);
    EXPECT_EQ(category->TUID, 1005);
    EXPECT_EQ(category->Sync, 0);
    const auto account = std::find_if(rows.begin(), rows.end(),
                                      [](const DelRecEntry& r) { return r.TableID == 3; });
    ASSERT_NE(account, rows.end());
    EXPECT_EQ(account->TGID, 815);
    EXPECT_EQ(account->TUID, 12);
    EXPECT_EQ(DataStore().DelRecHandle, 0);  // closed again
}

TEST_F(SyncScheduleTest, AddDelRecReportsAWriteTheDiskRefused)
{
    MakeTable(QStringLiteral("DelRec"), DelRecSchema, {});
    // The file exists by now, but its entry in TableFileNames is still empty, and that alone makes
    // the call fail.
    EXPECT_FALSE(AddDelRec(TableNumber::Actions, 1, 2));  // not located: nothing to open
    DataStore().TableFileNames[TableNumber::DelRec] = QStringLiteral("DelRec");

    storetest::FaultEnv faults;
    faults.failNextWrite = ENOSPC;  // the disk refuses the row's commit
    db::SetStoreEnv(&faults);
    const bool logged = AddDelRec(TableNumber::Actions, 1, 2);
    // Put back before any check runs, since faults is a local object and DelRecRows must read
    // through the normal environment. The result is kept in logged for that reason.
    db::SetStoreEnv(nullptr);
    EXPECT_FALSE(logged);
    EXPECT_EQ(faults.failNextWrite, 0);  // the fault was met
    EXPECT_TRUE(DelRecRows().isEmpty());
    EXPECT_EQ(DataStore().DelRecHandle, 0);
    // The same call succeeds once the fault is used up. A count of 1, not 2, shows that the
    // refused row did not turn up later.
    EXPECT_TRUE(AddDelRec(TableNumber::Actions, 1, 2));
    EXPECT_EQ(DelRecRows().size(), 1);
}
