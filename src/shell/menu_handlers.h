// The menu bar's handlers: the screens, the filter reset, the budget scale,
// erasing all data or a finance series, and the exits.
#pragma once

// Connects the handlers to the main window's menu items (and the popup
// lists' scrolling).
void InstallMenuHandlers();

// A popup list LS(n) scrolled: on page 3 of the category-set wizard the
// second list would stand over the first one's rows, so it goes.
void PopupListScroll(int n);

void ResetListFilters();
void ScanBudgetScale();
void ShowYieldsScreen();
// The answers of the message panel's "EA" and "EAF".
void EraseAllData();
void EraseFinanceSeries();
void ClearMonthlySums();
