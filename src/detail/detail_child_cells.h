// The cells of the child pages (1 category lines, 2 person lines, 3 budget
// lines, 4 personal fields), rebuilt from their tables into entries 244 to 282 on every paint,
// scroll and change; only the lines in the page's visible rows get cells.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

inline constexpr int kFirstChildCell = 244;
inline constexpr int kLastChildCell = 282;

void BuildDetailCells(int page, qint32 owner);

// The cells of the current row of the open child table placed at row; the
// running index ends on the line's command square, row moves past the line.
void AddCategoryLineCells(int& index, double& row, AFCoreDatabase::Handle handle, qint32 rowId);
void AddPersonLineCells(int& index, double& row, AFCoreDatabase::Handle handle, qint32 rowId);
void AddBudgetLineCells(int& index, double& row, AFCoreDatabase::Handle handle, qint32 rowId);

// Rows the current row takes: 0 when hidden, 2 for a category line with a
// quantity other than 1 or the expanded one, else 1.
int LineRowCount(int kind, AFCoreDatabase::Handle handle);

// The person's share of the action amount (field 17) as a whole percentage.
void SetPersonSharePercent(int amountCell, int percentCell);
