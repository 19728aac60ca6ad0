// An action's category and person lines settled when the action is saved,
// deleted or rebuilt, together with the monthly sums (CategoriesMSum) of
// each line's category and its ancestors in every month the action counts.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

#include <vector>

// What the save did to the action, and so what each line state adds to or
// takes from the sums.
namespace ChildChangeMode {
inline constexpr int Added = 1;
inline constexpr int EditedSameTiming = 2;
inline constexpr int Deleted = 3;
inline constexpr int TimingTakeOut = 4;  // run with the stored action
inline constexpr int TimingPutBack = 5;  // run with the new action; the rebuild
}  // namespace ChildChangeMode

// The first day of each month an occurrence of the action falls in, with
// the share of a line's amount it gets there, one entry per occurrence in
// date order. Every occurrence is counted from the first date, as the
// payment schedule counts its payments, so the sums and the payments agree.
struct LineSpreadMonth {
    double month = 0;
    double share = 0;  // the factor on the line amount
};
std::vector<LineSpreadMonth> SpreadActionMonths(const ActionRecord& action);

// The ids a line of the kind counts for: its item, then (category lines,
// Categories open) the category's ancestors up to bound of them, stopping at
// a root, a category that is not there, or a chain that comes round.
std::vector<qint32> CategoryChain(qint32 item, int kind, qint32 bound);

// While one exists, CategoryChain looks fathers up in a map of the open
// Categories table, read once and again only when the table changed,
// rather than searching the table for every step of every climb. They nest.
class CategoryFathersScope {
public:
    CategoryFathersScope();
    ~CategoryFathersScope();
    CategoryFathersScope(const CategoryFathersScope&) = delete;
    CategoryFathersScope& operator=(const CategoryFathersScope&) = delete;
};

// Walks the lines of owner in the open, sorted lines table of kind (1
// category, 2 person lines) and settles them for the action by mode: work
// copies become committed lines of action.ActionID, lines marked for removal
// are deleted. With a sums table (category lines only) each line's
// contribution is added to or taken from the month records of its category
// and every ancestor (Categories must be open for reading). With forced
// false the sums are left alone while the second data set is in use. A sums
// record that cannot be written is fatal.
void ChangeActionChild(const ActionRecord& action, qint32 owner, int kind, int mode,
                       AFCoreDatabase::Handle lines, AFCoreDatabase::Handle sums, bool forced);

// The money engine's rebuild of the monthly sums through the editor's lines.
void InstallActionLineSums();
