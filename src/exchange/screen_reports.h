// The printouts of the Actions, Payments and Finance values screens and of
// the yields comparison, on the print run's printer after the page set-up.
// Each opens what it reads and closes it on every path; none prints without
// a printer or on another screen.
#pragma once

// The actions that pass the screen's filters: date, amount in the second
// amount currency, description; the title names the category and the text
// filter.
void PrintActionsReport();
// The Payments list from the page the screen shows to its end
// (payment_rows_print.cpp).
void PrintPaymentsReport();
// The rates or series values of the chosen pair or item, or the chosen
// fund's yields less the year's index change.
void PrintFinanceValuesReport();
// The comparison's chart drawn anew on one page
// (yields_comparison_print.cpp).
void PrintYieldsComparison();
