// A category's values at a date: its month sums from the open monthly-sums
// table, and its budget or total by the category's BudgetType, for the
// budget bars, the report by categories and the export.
#pragma once

#include <QString>
#include <QtGlobal>

// The month sum of an ID at the date (exact date) from the open monthly-sums
// table in the display currency: "0" when the table is closed or has no such
// record, "?" when the sum cannot be converted.
QString GetMonthSumText(double date, qint32 id);

// The value of the category in DataStore().CategoryBuffer (Categories open):
// kind 1 the whole budget or total, other kinds the month's. 0 once depth
// passes the table's record count (a chain that refers to itself). The table
// and the buffer are back on the starting record afterwards.
double CalcCategoryFutureValue(int kind, double date, int depth);

// The planned value of the category in DataStore().CategoryBuffer for the
// month of the date (CalcCategoryFutureValue kind 2): "?" when the budget
// table or the Categories table is not open.
QString GetMonthBudgetText(double date);
