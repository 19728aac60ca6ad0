// The period totals of categories and persons: what the report by
// categories, the budget status, the pies and the category tree show, kept
// in the records' total columns.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <functional>

// Subjects of the totals.
inline constexpr int kCategoryTotals = 1;
inline constexpr int kPersonTotals = 2;

// The record table of a subject and its total columns (zero-based fields).
struct TotalsTable {
    AFCoreDatabase::Handle handle = 0;
    int amountColumn = 0;
    int problemsColumn = 0;
    int countColumn = 0;
    int monthlySumKind = 0;
};

// Opens Categories (subject 1) or Persons (2) in the mode through its table
// module; False for another subject or when the table does not open. The
// caller closes it with CloseTotalsTable.
bool OpenTotalsTable(int subject, int mode, TotalsTable& table);
void CloseTotalsTable(int subject);

// The undeleted monthly sums (kind 1 CategoriesMSum, 2 PersonsMSum) dated
// in the period, in date order, while each returns True; the rate tables
// they need stay open for the run. Nothing when the table does not open.
void ForEachMonthlySum(int kind, double start, double end, const std::function<bool(const MSumRecord&)>& each);

// Recomputes the totals of every record of the subject for the period from
// the monthly sums, in DisplayCurrencyID: amount, problems flag and count,
// and for categories the period budget (budget rows, the rest of the months
// at the monthly budget). Every record is written once, in one commit group.
// False when the totals table does not open: the totals stay as they were.
bool CalcPeriodTotalsData(double start, double end, int subject);
