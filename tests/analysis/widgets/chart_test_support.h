// Tables the chart screens' tests write into the started program's data
// folder.
#pragma once

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "table_test_support.h"

#include <gtest/gtest.h>

namespace chart_test {

namespace db = AFCoreDatabase;

// Rows added to the monthly-sum table of the kind (made when missing), which
// is sorted by date and ID again.
inline void AddSums(int kind, const QList<MSumRecord>& rows)
{
    if (!OpenMSumDatabase(kind)) {
        QString name = kind == 1 ? QStringLiteral("CategoriesMSum") : QStringLiteral("PersonsMSum");
        CreatePDBFile(name, CategoriesMSumSchema, true);
        SetTableNames();
        LocateDatabaseFiles(DataStore().DataFolder);
        ASSERT_TRUE(OpenMSumDatabase(kind));
    }
    const db::Handle h = DataStore().MonthlySumsHandle;
    for (const MSumRecord& r : rows) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, r));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    ASSERT_TRUE(db::SortTable(h, MSumSortKeys));
    CloseMSumDatabase();
}

// A user category's name.
inline void AddCategoryName(qint32 id, const QString& name)
{
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::UserCategories, h, OpenModeReadWrite));
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::WriteRecord(h, {id, name, QString(), qint32(0), qint32(0)}));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
}

}  // namespace chart_test
