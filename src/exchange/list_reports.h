// The printouts of the list screens whose rows are pairs of texts, laid out
// by the report page protocol (export/print_frame.h) on the print run's
// printer: each opens the tables it reads and closes them on every path;
// none prints without a printer. Called by the Print command after the page
// set-up.
#pragma once

#include <QString>

// Two parts of a title joined by a blank, the second first in a
// right-to-left layout.
QString JoinInReadingOrder(const QString& first, const QString& second);

// Every account, person, or favourite of the Favorites screen's kind:
// name and description, in stored order.
void PrintAccountsReport();
void PrintPersonsReport();
void PrintFavoritesReport();
// The trees as their screens list them (only below open nodes), each level
// 100 pixels further right.
void PrintVendorsReport();
// By the Categories screen's sub-mode: the descriptions, the report's
// totals or the budgets, with the analysis period in the title of the last
// two.
void PrintCategoriesReport();
// Every account's balance at the Balances screen's date ("?" when it cannot
// be computed).
void PrintBalancesReport();
// The Internet sync screen's rows under its type filter, from the Sync table
// the screen holds open (nothing when it is not open).
void PrintInternetSyncReport();
// The rows the System Status and Options screens show.
void PrintSystemStatusReport();
void PrintOptionsReport();
