// A data folder with the tables the analysis reads, written by the test.
#pragma once

#include "../money/money_test_support.h"

#include "analysis/analysis_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "table_test_support.h"

namespace analysis_test {

using namespace money_test;

class AnalysisTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        ResetAnalysisState();
        Settings().DisplayCurrencyID = 1;
        Settings().RatesSource = 0;
        Settings().ListPeriodStart = Day(2026, 1, 1);
        Settings().ListPeriodEnd = Day(2026, 12, 31);
    }
    void TearDown() override
    {
        ResetAnalysisState();
        MoneyTest::TearDown();
    }

    // The table written with the records, the catalogue located again so the
    // table modules find it.
    template <typename R>
    void Write(const QString& name, const QString& schema, const QList<R>& records)
    {
        table_test::MakeRecordTable(name, schema, records);
        SetTableNames();
        LocateDatabaseFiles(DataPath());
    }

    // A monthly-sum table (kind 1 categories, 2 persons), sorted by date and
    // ID as the program keeps it; rows marked deleted where asked.
    void WriteSums(int kind, const QList<MSumRecord>& rows, const QList<int>& deletedRows = {})
    {
        const QString name = kind == 1 ? QStringLiteral("CategoriesMSum") : QStringLiteral("PersonsMSum");
        Write(name, CategoriesMSumSchema, rows);
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(name, h, OpenModeReadWrite, 0));
        int index = 0;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h), ++index) {
            if (deletedRows.contains(index)) {
                ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
            }
        }
        ASSERT_TRUE(db::SortTable(h, MSumSortKeys));
        db::CloseDatabase(h);
    }

    static MSumRecord Sum(double date, qint32 id, const QString& function, qint32 count = 1)
    {
        return MSumRecord{date, id, 0, function, count};
    }
};

}  // namespace analysis_test
