// The menu bar's handlers: the screens, the filter reset, the budget scale,
// erasing all data or a finance series, and the exits.
#pragma once

// Connects the handlers to the main window's menu items.
void InstallMenuHandlers();

void ResetListFilters();
void ScanBudgetScale();
void ShowYieldsScreen();
// The answers of the message panel's "EA" and "EAF".
void EraseAllData();
void EraseFinanceSeries();
void ClearMonthlySums();
