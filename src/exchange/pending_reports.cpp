// Placeholders of the printouts not built yet (screen_reports.h).
#include "exchange/screen_reports.h"

#include "exchange/print_command.h"

void PrintActionsReport()
{
    PrintNotAvailable();
}

void PrintPaymentsReport()
{
    PrintNotAvailable();
}

void PrintFinanceValuesReport()
{
    PrintNotAvailable();
}

void PrintYieldsComparison()
{
    PrintNotAvailable();
}
