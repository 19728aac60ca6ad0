// The twelve monthly sums of one category or person over the chart period,
// in the display currency, as the monthly bar screens chart them.
#pragma once

#include <QtGlobal>

#include <functional>
#include <span>

// Adds the period's monthly sums of the item (kind 1 CategoriesMSum, 2
// PersonsMSum) to the chart slots 1 to 12, slot 1 the period's first month.
// A month whose amount cannot be evaluated becomes 0 and failed, and stays
// so for the rest of the scan. slotChanged runs after each row added, so the
// chart can grow while the table is read. Item 0, or a table that does not
// open, adds nothing. True when a conversion failed.
bool AddMonthlyBarSlots(int kind, qint32 item, double start, double end,
                        const std::function<void(int slot)>& slotChanged);

// The same scan into places 1 to values.size() (values[0] the first month's):
// a month that cannot be evaluated becomes 0 and failed, and
// conversionFailed is set. False, nothing added, for item 0 or a table that
// does not open.
bool AddMonthlySums(int kind, qint32 item, double start, double end, std::span<double> values,
                    std::span<bool> failed, bool& conversionFailed,
                    const std::function<void(int slot)>& slotChanged = {});
