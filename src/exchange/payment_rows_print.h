// The Payments list on the printer: the draw loop's printer output, one row
// at a time under the report page protocol (export/print_frame.h), at the
// columns of ExchangeState().PaymentsPrintColumns.
#pragma once

#include <QtGlobal>

// The row just read (cursor 0 a payment, 1 a balance record), with the page
// header and the column titles before the first row of a page; nothing on
// any screen but Payments or without a printer.
void PrintPaymentRow(int row, quint8 cursor);
