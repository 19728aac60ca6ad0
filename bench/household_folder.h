// The household's whole data folder: every table the program's opening path
// opens, written through the program's own table code. The ledger
// (household_ledger.h) gives the accounts, their payments and balances, the
// rates and the actions; around them come the action lines, the monthly
// sums, the master data (accounts, currencies, persons, vendors, the
// household's own categories beside the built-in tree), budgets, the sync
// schedule and deletion log, personal fields and settings. Seeded and
// deterministic.
#pragma once

#include "household_data.h"
#include "household_ledger.h"
#include "household_peers.h"

#include "datastore/table_access.h"
#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace bench {

struct HouseholdFolder {
    HouseholdLedger ledger;  // the accounts without their rows
    qint64 actions = 0;
    qint64 categoryLines = 0;
    qint64 personLines = 0;
};

// The household's books around its ledger: its accounts, currencies and
// payees (vendors under their groups), the ledger's actions taken out of its
// accounts, their category lines (some split over two categories) and
// person lines. The draws continue rng (the folder's own stream).
struct HouseholdBooks {
    std::vector<AccountRecord> accounts;
    std::vector<CurrencyRecord> currencies;
    std::vector<VendorRecord> vendors;
    std::vector<ActionRecord> actions;
    std::vector<ActionCategoryRecord> categoryLines;
    std::vector<ActionPersonRecord> personLines;
};
HouseholdBooks MakeHouseholdBooks(HouseholdLedger& ledger, Rng& rng);
// The stream the folder's books draw from, for the seed.
Rng HouseholdBooksRng(std::uint64_t seed = 20240607);

// Writes the household of accountCount accounts and about totalPayments
// payment rows into the data folder, an empty one, and leaves it as the
// program's opening path leaves it (so opening it again changes nothing).
// The program state it used is reset afterwards. ok is False when a table
// could not be written.
HouseholdFolder WriteHouseholdDataFolder(int accountCount, int totalPayments, const QString& folder,
                                         bool& ok, std::uint64_t seed = 20240607);

// The benchmarks' household as a data folder: 20 accounts and 300,000
// payment rows times the scale (1 or 10), written once per process into a
// scratch folder that every benchmark reading it shares. With
// COINHARBOR_PEER_FOLDER set, the same household goes to the peers' folder
// of the scale too (household_peers.h).
struct SharedHouseholdFolder {
    QString folder;
    HouseholdFolder household;
    bool ok = false;
    PeerFiles peers;  // no accounts when none were written
};
const SharedHouseholdFolder& HouseholdDataFolderAtScale(int scale);

// The same household with long texts: a copy of the scale's folder whose
// kLongTextActions actions around the middle of the Actions table (the
// actions the lists' middle page shows), or its newest ones (those the
// Actions list shows first, newest first, as a start on Actions does), have
// descriptions of kLongTextLength characters, as a file imported whole can
// give them. Written once per process, scale and place.
inline constexpr int kLongTextLength = 10000;
inline constexpr int kLongTextActions = 200;
enum class LongTextPlace { Middle, Newest };
const SharedHouseholdFolder& HouseholdFolderWithLongTexts(int scale, LongTextPlace place = LongTextPlace::Middle);

// The program's opening path as it stands (there is no main window yet):
// every subsystem's state fresh, the data folder set, its files located
// ("locate"), the installation defaults and settings read ("settings"),
// every data table verified ("verify") and the category table ("categories").
// phaseDone is called after each of those phases with its name.
void OpenDataFolder(const QString& folder, const std::function<void(const char* phase)>& phaseDone = {});
// Closes every table OpenDataFolder and the work after it left open (the
// Sync table stays open for writing, as the program keeps it), so that
// another process can open the folder as the program does.
void ReleaseDataFolder();

// One payment of the account changed and changed back (the middle row of
// its payments table): two commits to that table and to no other, as a
// saved action makes.
void TouchAccountPayments(qint32 account);

// A new table of the data folder holding the records, sorted by its keys when
// it holds any, written as one commit group.
template <typename R>
bool WriteRecordTable(QString name, const QString& schema, const QString& sortKeys,
                      const std::vector<R>& records)
{
    namespace db = AFCoreDatabase;
    db::BeginCommitGroup();
    const db::Handle h = CreatePDBFile(name, schema, false);
    bool ok = h != 0;
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        ok = db::AddNew(h) && WriteRecordFrom(h, records[i]) && db::UpdateRecord(h);
    }
    if (ok && !records.empty()) {
        ok = db::SortTable(h, sortKeys);
    }
    if (h != 0) {
        db::CloseDatabase(h);
    }
    return db::EndCommitGroup() && ok;
}

}  // namespace bench
