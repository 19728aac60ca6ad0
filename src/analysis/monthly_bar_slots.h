// The twelve monthly sums of one category or person over the chart period,
// in the display currency, as the monthly bar screens chart them.
#pragma once

#include <QtGlobal>

#include <functional>

// Adds the period's monthly sums of the item (kind 1 CategoriesMSum, 2
// PersonsMSum) to the chart slots 1 to 12, slot 1 the period's first month.
// A month whose amount cannot be evaluated becomes 0 and failed, and stays
// so for the rest of the scan. slotChanged runs after each row added, so the
// chart can grow while the table is read. Item 0, or a table that does not
// open, adds nothing. True when a conversion failed.
bool AddMonthlyBarSlots(int kind, qint32 item, double start, double end,
                        const std::function<void(int slot)>& slotChanged);
