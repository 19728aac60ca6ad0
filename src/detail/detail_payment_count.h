// An action's number of payments: a single payment has just a date, several
// show the number and the last payment's date.
#pragma once

#include <QString>

// Fields 9, 67 and 69 by the number of payments (field 7).
void ApplyNumberOfPayments(bool repaint);
// The date of the last payment: the first payment date (field 67) moved on
// by the number of payments (field 7) less one months.
QString LastPaymentDateText();
