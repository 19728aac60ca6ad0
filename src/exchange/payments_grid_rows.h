// The Payments list's rows into a dashboard pane's grid: the draw loop's
// grid output.
#pragma once

#include <QtGlobal>

// The row just read (cursor 0 a payment, 1 a balance record) appended to
// the grid of pane ListsState().ListGridIndex + 1; nothing on any screen
// but Payments.
void AddPaymentRowToGrid(int row, quint8 cursor);
