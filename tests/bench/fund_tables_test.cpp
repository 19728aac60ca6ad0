// The benchmarks' fund tables: readable by the program's own fund look-ups
// from a program folder, every fund with its ten years.
#include "testenv.h"

#include "fund_tables.h"

#include "datastore/datastore_state.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "platform/tablestore/tablestore.h"

#include <set>

namespace {

namespace db = AFCoreDatabase;

// Writes the benchmark's fund tables into a program folder, then opens and queries them with the
// same look-ups the program uses.
class BenchFundTablesTest : public DataFolderTest {};

TEST_F(BenchFundTablesTest, TablesOpenAsTheProgramReadsThem)
{
    const bench::FundTablesFolder tables = bench::WriteFundTables(30, ProgramPath());
    ASSERT_TRUE(tables.ok);
    EXPECT_EQ(DataStore().DataFolder, DataPath()) << "the data folder is kept";
    // The open calls below take no folder, so it reaches them through this shared state.
    DataStore().ProgramFolder = ProgramPath();
    ASSERT_TRUE(OpenKupotGemelYieldsDatabase(db::ModeRead));
    // One row for each fund and year here, against one row for each fund in the other table.
    EXPECT_EQ(db::RecordCount(Lookups().ProvidentFundsHandle), 30 * bench::kBenchFundYears);
    CloseKupotGemelYieldsDatabase();
    ASSERT_TRUE(OpenKupotGemelDatabase(db::ModeRead));
    EXPECT_EQ(db::RecordCount(Lookups().KupotGemelHandle), 30);
    CloseKupotGemelDatabase();

    const std::array<qint32, 8> spread = bench::SpreadFunds(tables, 2);
    for (const qint32 fund : spread) {
        EXPECT_FALSE(GetKupotGemelName(fund).isEmpty()) << fund;
        EXPECT_FALSE(GetKupotFIName(GetKupotGemelFIID(fund), 2).isEmpty()) << fund;
    }
    // A set drops repeats, so a fund drawn twice would bring the size below 8.
    EXPECT_EQ(std::set<qint32>(spread.begin(), spread.end()).size(), 8u) << "eight different funds";
}

}  // namespace
