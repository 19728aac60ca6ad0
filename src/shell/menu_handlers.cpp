#include "shell/menu_handlers.h"

#include "shell/shell_seams.h"

// Until the handlers are built, each says it was called.
void InstallMenuHandlers() {}

void ResetListFilters()
{
    ShellServices().ResetListFilters();
}

void ScanBudgetScale()
{
    PlaceholderShellCalls() << QStringLiteral("ScanBudgetScale");
}

void ShowYieldsScreen()
{
    PlaceholderShellCalls() << QStringLiteral("ShowYieldsScreen");
}

void EraseAllData()
{
    PlaceholderShellCalls() << QStringLiteral("EraseAllData");
}

void EraseFinanceSeries()
{
    PlaceholderShellCalls() << QStringLiteral("EraseFinanceSeries");
}

void ClearMonthlySums()
{
    PlaceholderShellCalls() << QStringLiteral("ClearMonthlySums");
}
