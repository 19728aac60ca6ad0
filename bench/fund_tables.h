// The provident-fund tables of a program folder for the benchmarks: about 900
// funds of three types under 40 institutions, each with a yield record for
// every year from 1996 to 2005, times the scale. Seeded and deterministic.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace bench {

inline constexpr int kBenchFundsPerScale = 900;
inline constexpr int kBenchFundYears = 10;
inline constexpr int kBenchFirstFundYear = 1996;
inline constexpr qint32 kBenchFirstFundID = 100;

struct FundTablesFolder {
    QString folder;
    int funds = 0;
    int yields = 0;
    bool ok = false;
};

// Writes KupotGemel, KupotFI and KupotGemelYields into the folder (which
// becomes a program folder) in the layouts the program reads. The data
// folder in use is kept.
FundTablesFolder WriteFundTables(int funds, const QString& folder, std::uint64_t seed = 20240915);

// The benchmarks' fund tables at the scale (1 or 10), written once per
// process into a scratch folder beside the household's.
const FundTablesFolder& FundTablesAtScale(int scale);

// Eight funds of the type spread over the table, for the comparison's slots.
std::array<qint32, 8> SpreadFunds(const FundTablesFolder& tables, qint32 fundType);

}  // namespace bench
