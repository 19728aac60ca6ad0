// The printouts of the Actions, Payments and Finance values screens and of
// the yields comparison, on the print run's printer after the page set-up.
//
// Placeholders until they are built (pending_reports.cpp): each prints the
// line "Not Available!".
#pragma once

void PrintActionsReport();
void PrintPaymentsReport();
void PrintFinanceValuesReport();
void PrintYieldsComparison();
