#include "detail/merge_data_set.h"

#include "detail/action_line_sums.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_save.h"
#include "detail/owned_table.h"
#include "detail/record_commands.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/error_report.h"
#include "money/abandonable_command.h"
#include "money/account_tables.h"
#include "money/payment_schedule.h"

#include <array>

namespace db = AFCoreDatabase;

namespace {

// Actions, then the tables whose rows carry the ActionID in field 0: the
// category lines, the person lines and the personal-field values.
constexpr std::array<int, 4> kSecondSet = {TableNumber::NActions, TableNumber::NActionCategories,
                                           TableNumber::NActionPersons, TableNumber::CBNActionFields};
constexpr std::array<int, 4> kNormalSet = {TableNumber::Actions, TableNumber::ActionCategories,
                                           TableNumber::ActionPersons, TableNumber::CBActionFields};
constexpr std::size_t kLines = 1;
constexpr std::size_t kPersons = 2;

QString SortKeysOf(std::size_t table)
{
    return table == 3 ? PersonalFieldsSortKeys : ActionLinesSortKeys;
}

// Categories and CategoriesMSum, closed however the merge ends.
struct SumsTables {
    bool categories = false;
    bool sums = false;
    SumsTables() = default;
    SumsTables(const SumsTables&) = delete;
    SumsTables& operator=(const SumsTables&) = delete;
    ~SumsTables()
    {
        if (sums) {
            CloseMSumDatabase();
        }
        if (categories) {
            CloseCategoriesDatabase();
        }
    }
};

// The rows of oldId moved from one table to the other under newId.
void MoveOwnedRows(db::Handle from, db::Handle to, qint32 oldId, qint32 newId)
{
    if (!db::FindFirst(from, 0, oldId)) {
        return;
    }
    while (!db::IsEOF(from)) {
        db::Record row;
        if (!db::ReadRecord(from, row) || row.value(0).toInt() != oldId) {
            break;
        }
        row[0] = newId;
        if (!db::AddNew(to) || !db::WriteRecord(to, row) || !db::UpdateRecord(to)) {
            db::CancelUpdate(to);
        }
        db::DeleteRecord(from);  // the next row becomes current
    }
}

// One action of the second set moved, whole, into the normal set.
void MoveOneAction(std::array<OwnedTable, 4>& second, std::array<OwnedTable, 4>& normal, db::Handle sums)
{
    ActionRecord action;
    ReadRecordInto(second[0].h, action);
    // Made before the group: a table created within it is written whole,
    // rows and all, as soon as its last writer leaves, so a crash later in
    // the group would keep its payments and lose the moved action.
    CreateAccountTables(action.AccountID);
    PaymentsCommitGroup group(QStringLiteral("MergeSecondDataSet"));
    const qint32 oldId = action.ActionID;
    if (AddNewActionRecord(normal[0].h, action) == 0) {
        return;  // left in the second set; the caller stops
    }
    db::DeleteRecord(second[0].h);
    for (std::size_t k = 1; k < kSecondSet.size(); ++k) {
        MoveOwnedRows(second[k].h, normal[k].h, oldId, action.ActionID);
    }
    RebuildActionPayments(action, false);
    // Forced: the sums of the normal set whichever set is in use.
    ChangeActionChild(action, action.ActionID, ChildTableKind::CategoryLines, ChildChangeMode::TimingPutBack,
                      normal[kLines].h, sums, true);
    ChangeActionChild(action, action.ActionID, ChildTableKind::PersonLines, ChildChangeMode::TimingPutBack,
                      normal[kPersons].h, 0, true);
}

// The merge stops here: the user is told what failed (the abandonable
// command takes it from there), and what it moved so far stays moved.
void StopMerge(const QString& text)
{
    ErrorReport(QStringLiteral("MergeSecondDataSet"), 100, text, ReportRequest());
}

QString BaseName(int tableNumber)
{
    return DataStore().TableBaseNames[std::size_t(tableNumber)];
}

void OpenSetTable(int tableNumber, std::size_t k, db::Handle& handle)
{
    if (!OpenTableByNumber(tableNumber, handle, OpenModeReadWrite)) {
        StopMerge(QStringLiteral("Unable to open ") + BaseName(tableNumber));
    }
    // The owned rows are read as runs of one owner, found by FindFirst.
    if (k > 0) {
        SortOpenTable(handle, SortKeysOf(k), QStringLiteral("MergeSecondDataSet"),
                      QStringLiteral("Unable to sort ") + BaseName(tableNumber));
    }
}

void MergeInGroups()
{
    std::array<OwnedTable, 4> second;
    std::array<OwnedTable, 4> normal;
    for (std::size_t k = 0; k < kSecondSet.size(); ++k) {
        OpenSetTable(kSecondSet[k], k, second[k].h);
        OpenSetTable(kNormalSet[k], k, normal[k].h);
    }
    {
        // Without the tree and the sums the moved lines could not be counted.
        SumsTables tables;
        tables.categories = OpenCategoriesDatabase(OpenModeRead);
        if (!tables.categories) {
            StopMerge(QStringLiteral("Unable to open ") + BaseName(TableNumber::Categories));
        }
        tables.sums = OpenMSumDatabase(1);
        if (!tables.sums) {
            StopMerge(QStringLiteral("Unable to open ") + BaseName(TableNumber::CategoriesMSum));
        }
        SortMsumDatabase();
        const db::Handle sums = DataStore().MonthlySumsHandle;
        while (db::MoveFirst(second[0].h) && !db::IsEOF(second[0].h)) {
            const qint32 before = db::RecordCount(second[0].h);
            MoveOneAction(second, normal, sums);
            // A record that does not leave would loop for ever, and the end
            // would empty the set with it still there.
            if (db::RecordCount(second[0].h) >= before) {
                StopMerge(QStringLiteral("Cound not update the account"));
            }
        }
    }
    // What no action of the second set owns goes too: the set is empty.
    {
        PaymentsCommitGroup group(QStringLiteral("MergeSecondDataSet"));
        for (OwnedTable& t : second) {
            db::DeleteAllRecords(t.h);
        }
    }
}

}  // namespace

bool MergeSecondDataSet()
{
    // Abandoned part-way, the actions moved so far stay moved, each whole;
    // running it again moves the rest.
    return RunAbandonableCommand(MergeInGroups);
}
