// The File menu's Print: the shown screen on a printer the print dialog
// chooses. The list screens print their reports (list_reports.h,
// screen_reports.h), the forecast and the charts a copy of the canvas,
// every other screen "Not Available!".
#pragma once

// The whole command: the checks of the Finance values and Payments screens
// (a message and nothing printed), the print dialog (cancel: nothing printed
// and nothing said), then PrintShownScreen.
void PrintMenuClick();

// False, with the message shown when there is one, when the screen lacks
// the choice its printout needs.
bool CheckScreenPrintable();

// On the open print run: the page set-up, the shown screen's printout, the
// document ended (a job the printer failed leaves nothing), the main window
// refreshed.
void PrintShownScreen();

// The printout of a screen that has none: "Not Available!" at the current
// position.
void PrintNotAvailable();
