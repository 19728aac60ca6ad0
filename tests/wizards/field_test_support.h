// Personal fields set up and looked for in the test's data folder: their
// definitions in DataDef and their values in a record type's table.
#pragma once

#include "table_test_support.h"

#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace field_test {

// Definitions written in one go: (number, screen type, name).
inline void DefineFields(const std::vector<std::tuple<qint32, qint32, QString>>& fields)
{
    DefTable table;
    ASSERT_TRUE(OpenDefDatabase(true, OpenModeReadWrite, kUseDataDef, table));
    AFCoreDatabase::BeginCommitGroup();
    for (const auto& [id, screen, name] : fields) {
        SaveDefaultStr(id, name, screen, table);
    }
    AFCoreDatabase::EndCommitGroup();
    CloseDefDatabase(table);
}

inline bool FieldDefined(qint32 id)
{
    DefTable table;
    EXPECT_TRUE(OpenDefDatabase(true, OpenModeRead, kUseDataDef, table));
    const bool found = AFCoreDatabase::FindFirst(table.handle, 0, QVariant(id));
    CloseDefDatabase(table);
    return found;
}

inline void AddFieldValue(int table, qint32 owner, qint32 field, const QString& value)
{
    PersonalFieldRecord r;
    r.ID = owner;
    r.FieldID = field;
    r.Value = value;
    table_test::AddToTable(table, r);
}

}  // namespace field_test
