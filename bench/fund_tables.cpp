/*
 * Builds three linked record tables, institutions, funds and yearly yields, in memory from one
 * seeded generator and writes them to a folder. FundTablesAtScale keeps each scale's result for
 * the process, and SpreadFunds picks ids by arithmetic alone, relying on the order in which
 * WriteFundTables deals out ids and groups.
 */
#include "fund_tables.h"

#include "bench_files.h"
#include "household_data.h"
#include "household_folder.h"

#include "datastore/datastore_state.h"
#include "foundation/dates.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"

#include <map>
#include <vector>

namespace bench {

namespace {

constexpr int kInstitutions = 40;
// Shared by the writer, which deals groups in turn, and SpreadFunds, which inverts that; both must
// use the same count.
constexpr int kFundTypes = 3;

struct FundRow {
    qint32 FundID = 0;
    QString HebrewName;
    qint32 GroupID = 0;
    qint32 InstitutionID = 0;
    QString Name;

    static constexpr auto Fields()
    {
        using R = FundRow;
        return std::make_tuple(&R::FundID, &R::HebrewName, &R::GroupID, &R::InstitutionID, &R::Name);
    }
};

struct InstitutionRow {
    qint32 InstitutionID = 0;
    quint8 InstitutionType = 1;
    QString Name;
    QString Name1;
    QString Name2;

    static constexpr auto Fields()
    {
        using R = InstitutionRow;
        return std::make_tuple(&R::InstitutionID, &R::InstitutionType, &R::Name, &R::Name1, &R::Name2);
    }
};

const char* const kWords[] = {"Harbor", "Beacon", "Summit", "Meadow", "Cedar", "Anchor", "Crest", "Valley"};

}  // namespace

FundTablesFolder WriteFundTables(int funds, const QString& folder, std::uint64_t seed)
{
    FundTablesFolder out;
    out.folder = folder;
    // Every random value comes from this one sequence, so adding, dropping or moving a draw
    // changes all the data after it.
    Rng rng(seed);
    std::vector<InstitutionRow> institutions;
    for (int i = 1; i <= kInstitutions; ++i) {
        const QString name = QString::fromLatin1(kWords[i % 8]) + QStringLiteral(" Provident %1").arg(i);
        institutions.push_back({i, quint8(1 + i % 3), name, name, name});
    }
    std::vector<FundRow> fundRows;
    std::vector<FundYieldRecord> yields;
    for (int n = 0; n < funds; ++n) {
        const qint32 id = kBenchFirstFundID + n;
        const QString name = QString::fromLatin1(kWords[rng.Below(8)]) + QLatin1Char(' ') +
                             QString::fromLatin1(kWords[rng.Below(8)]) + QStringLiteral("-Fund %1").arg(id);
        // Groups cycle by position: ids 100, 101, 102, 103 get 1, 2, 3, 1. The institution id
        // starts at 1, matching the rows above.
        fundRows.push_back({id, name, 1 + n % kFundTypes, 1 + qint32(rng.Below(kInstitutions)), name});
        for (int year = kBenchFirstFundYear; year < kBenchFirstFundYear + kBenchFundYears; ++year) {
            const float yield = float(rng.Unit() * 0.25 - 0.05);
            // When the chance hits, the second draw is skipped, so years use differing numbers of
            // draws.
            const float deduction = rng.Chance(0.2) ? -9.99f : float(rng.Unit() * 0.02);
            yields.push_back({id, DateSerial(year, 12, 31), yield, deduction});
        }
    }
    // The tables are made as data-folder tables of the folder.
    const QString dataFolder = DataStore().DataFolder;
    DataStore().DataFolder = folder;
    // The first failed write stops the rest and leaves ok false, yet the data folder is still put
    // back below.
    out.ok = WriteRecordTable(kKupotGemelFileName, kKupotGemelSchema, QStringLiteral("0"), fundRows) &&
             WriteRecordTable(kKupotFIFileName, kKupotFISchema, QStringLiteral("0"), institutions) &&
             WriteRecordTable(kKupotGemelYieldsFileName, kKupotGemelYieldsSchema, kKupotGemelYieldsSortKeys, yields);
    DataStore().DataFolder = dataFolder;
    out.funds = funds;
    out.yields = int(yields.size());
    return out;
}

const FundTablesFolder& FundTablesAtScale(int scale)
{
    // Map nodes stay put, so a returned reference holds when another scale is added.
    static std::map<int, FundTablesFolder> folders;
    auto it = folders.find(scale);
    if (it == folders.end()) {
        it = folders.emplace(scale, WriteFundTables(kBenchFundsPerScale * scale, NewScratchFolder())).first;
    }
    return it->second;
}

std::array<qint32, 8> SpreadFunds(const FundTablesFolder& tables, qint32 fundType)
{
    std::array<qint32, 8> ids{};
    const int perType = tables.funds / kFundTypes;
    for (int slot = 0; slot < 8; ++slot) {
        // With 900 funds, slot 1 of type 2 gives 1 * 300 / 8 = 37, then 37 * 3 + 1 = 112, so id
        // 212. Types run from 1 to 3; under 24 funds, ids repeat.
        const int index = (slot * perType / 8) * kFundTypes + (fundType - 1);
        ids[std::size_t(slot)] = kBenchFirstFundID + index;
    }
    return ids;
}

}  // namespace bench
