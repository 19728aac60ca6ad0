// Which tables the upload opens, and what it learns of their Sync and UID
// columns, on the running program's real data folder.
#include "internet_fixture.h"

#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "internet/upload_tables.h"

namespace {

class UploadTablesTest : public InternetProgramTest {};

TEST_F(UploadTablesTest, OpensOnlyTablesWithASyncColumn)
{
    struct Case {
        int table;
        bool opens;
        // Expected column positions; kNoSyncColumn as uid marks a table that takes part without a
        // UID column.
        qint32 sync, uid;
    };
    const Case cases[] = {
        {TableNumber::Accounts, true, 23, kNoSyncColumn},
        {TableNumber::ActionCategories, true, 6, 8},
        {TableNumber::CategoriesBudget, true, 6, 8},
        {TableNumber::DelRec, true, 2, kNoSyncColumn},
        {TableNumber::Defaults, false, 0, 0},
        {TableNumber::Sync, false, 0, 0},
        {0, false, 0, 0},
        {TableNumber::DataDef, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        UploadTable table;
        // A nonzero start value shows that a refused table resets the handle to 0 rather than
        // leaving it untouched.
        table.Handle = 77;
        ASSERT_EQ(OpenTableForUpload(c.table, OpenModeReadWrite, table), c.opens);
        if (!c.opens) {
            EXPECT_EQ(table.Handle, 0);
            continue;
        }
        EXPECT_NE(table.Handle, 0);
        EXPECT_EQ(table.SyncIndex, c.sync);
        EXPECT_EQ(table.UidIndex, c.uid);
        // The column right after Sync must exist too, because the upload helpers write the GID at
        // sync + 1.
        EXPECT_GT(AFCoreDatabase::FieldCount(table.Handle), table.SyncIndex + 1);
        // A successful open hands the handle to the caller, who has to close it.
        AFCoreDatabase::CloseDatabase(table.Handle);
    }
}

// A table that takes part but whose file is absent must fail with a handle of 0. The file name
// belongs to shared state, so it is put back at the end.
TEST_F(UploadTablesTest, AMissingFileDoesNotOpen)
{
    const QString kept = DataStore().TableFileNames[TableNumber::Persons];
    DataStore().TableFileNames[TableNumber::Persons] = QStringLiteral("NoSuchPersons");
    UploadTable table;
    EXPECT_FALSE(OpenTableForUpload(TableNumber::Persons, OpenModeRead, table));
    EXPECT_EQ(table.Handle, 0);
    DataStore().TableFileNames[TableNumber::Persons] = kept;
}

}  // namespace
