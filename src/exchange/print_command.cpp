/*
 * Takes the Print command from its checks to the finished job. PrintMenuClick stops if the shown
 * screen lacks a needed choice or the dialog is cancelled; otherwise PrintShownScreen sets up the
 * page, picks the printout by screen type and ends the job. The printouts get no printer passed to
 * them by the dispatch: the run's printer is shared through PrintRunPrinter, so the dialog has to
 * come first.
 */
#include "exchange/print_command.h"

#include "exchange/list_reports.h"
#include "exchange/screen_reports.h"
#include "exchange/step_checks.h"

#include "export/print_frame.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"
#include "wizards/canvas_print.h"

namespace {

// Returns false so that a check can be written as "condition || Refuse(text)": the message appears
// only when the condition fails, and the whole expression is then false.
bool Refuse(const QString& text)
{
    QString title;
    MyMsgGBox(text, 0, title, 0);
    return false;
}

// The message of a finance sub-screen 2 to 5 without its item.
QString NoItemText(quint8 subMode)
{
    switch (subMode) {
    case 2:
        return GetResourceText(60, 15);
    case 3:
        return GetResourceText(60, 16);
    case 4:
        return GetResourceText(60, 17);
    // Serves sub-screen 5, as the caller passes only 2 to 5.
    default:
        return GetResourceText(60, 18);
    }
}

bool CheckFinanceChoice(quint8 subMode)
{
    const ListFilters& chosen = ListFilterValues();
    if (subMode == ProvidentFundYieldsSubScreen) {
        return chosen.FinanceItemIDs[ProvidentFundYieldsSubScreen] != 0 || Refuse(GetResourceText(60, 19));
    }
    // A rate needs two different currencies. The pair 3 and 0 is refused with text (60, 14); 3 and
    // 3 passes the zero test and is refused with text (61, 27).
    if (subMode == 1) {
        const auto& pair = chosen.RateCurrencyIDs;
        if (pair[0] == 0 || pair[1] == 0) {
            return Refuse(GetResourceText(60, 14));
        }
        return pair[0] != pair[1] || Refuse(GetResourceText(61, 27));
    }
    if (subMode >= 2 && subMode <= 5) {
        return chosen.FinanceItemIDs[subMode] != 0 || Refuse(NoItemText(subMode));
    }
    // No finance series at all: nothing to print and nothing to say.
    return false;
}

void RefreshMainWindow()
{
    if (FrmMain* window = MainWindow()) {
        RefreshMainCanvas();
        window->update();
    }
}

void PrintScreenByType(qint32 screen)
{
    // Codes of ScreenType and ShellScreen share this one switch, so the values listed here must
    // all differ.
    switch (screen) {
    case ScreenType::Accounts:
        PrintAccountsReport();
        break;
    case ScreenType::Vendors:
        PrintVendorsReport();
        break;
    case ScreenType::Actions:
        PrintActionsReport();
        break;
    case ScreenType::Categories:
        PrintCategoriesReport();
        break;
    case ScreenType::MyFavorites:
        PrintFavoritesReport();
        break;
    case ScreenType::Balances:
        PrintBalancesReport();
        break;
    case ScreenType::FinanceValues:
        PrintFinanceValuesReport();
        break;
    case ScreenType::Persons:
        PrintPersonsReport();
        break;
    case ScreenType::Payments:
        PrintPaymentsReport();
        break;
    case ShellScreen::Options:
        PrintOptionsReport();
        break;
    case ShellScreen::SystemStatus:
        PrintSystemStatusReport();
        break;
    case ScreenType::InternetSync:
        PrintInternetSyncReport();
        break;
    case ShellScreen::YieldsComparison:
        PrintYieldsComparison();
        break;
    case ShellScreen::Forecast:
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar:
        // These screens have no rows to lay out, so the pixels of the main canvas are printed.
        if (FrmMain* window = MainWindow()) {
            PrintCanvasPixels(*window->MainCanvas, Shell().ScreenSize.width(), GetMainCanvasHeight());
        }
        break;
    default:
        PrintNotAvailable();
        break;
    }
}

}  // namespace

void PrintNotAvailable()
{
    if (platform::PrinterModel* printer = PrintRunPrinter()) {
        printer->Print(QStringLiteral("Not Available!"));
    }
}

bool CheckScreenPrintable()
{
    switch (Shell().CurrentScreenType) {
    case ScreenType::FinanceValues:
        return CheckFinanceChoice(Shell().CurrentScreenSubType);
    case ScreenType::Payments:
        return ListPage().PaymentsAccount != 0 || Refuse(GetResourceText(60, 12));
    // Screens without a printout pass as well; they get their notice later, from the default case
    // of PrintScreenByType.
    default:
        return true;
    }
}

void PrintShownScreen()
{
    // Without a printer only the set-up and the printout are skipped; ending the job and
    // refreshing the window still follow.
    if (PrintRunPrinter() != nullptr) {
        SetupPrinterPage();
        PrintScreenByType(Shell().CurrentScreenType);
    }
    // A job the printer failed was abandoned when it failed: ending it
    // leaves nothing behind, and nothing is said, as for a cancel.
    EndPrintJob();
    RefreshMainWindow();
}

void PrintMenuClick()
{
    if (!CheckScreenPrintable()) {
        return;
    }
    if (!ShowPrinterDialog()) {
        // PrintShownScreen, which otherwise refreshes the window, is not reached after a cancel.
        RefreshMainWindow();
        return;
    }
    PrintShownScreen();
}
