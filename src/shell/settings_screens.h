// The Options and System Status screens: the settings and the program's
// facts as two-column lists on the main canvas, paged with the bottom bar.
#pragma once

#include "foundation/error_report.h"

#include <QString>
#include <QtGlobal>


struct SettingsScreensState {
    // The payment and balance records of all accounts, counted when System
    // Status opens (its rows 9 and 10).
    qint32 PaymentsCount = 0;
    qint32 BalancesCount = 0;
    // The last page painted left a further row for the next page.
    bool MoreRows = false;
};

SettingsScreensState& SettingsScreens();
void ResetSettingsScreensState();

inline constexpr int kSystemStatusRowCount = 19;
inline constexpr int kSystemStatusShownRows = 18;

// Tools > Options and Tools > System Status.
void OptionsClick();
void SystemStatusClick();
// Paints the page ListPage().SettingsPage of the screen shown; the flag asks
// only for the final empty step of a relayout.
void DrawSettingsScreen(bool relayout);
// Options again after a row was saved, on the page that holds the row.
void ShowOptionsAtOption(int row);
// The two alternating row colours of every list.
void SetListColors();
// Row 1 to 19 ("\r\n" for row 5, which is not shown).
void GetSystemStatusRow(int row, QString& valueText);

// The bottom bar's paging on either screen: button 1 the first page, 2 the
// previous, 7 the next, 8 the last; the page is painted again.
void SettingsPageCommand(int button);
// The last page of the screen shown at the current rows per page.
int SettingsLastPage();
// A click on the bottom bar at x while a settings screen is shown: the
// button under x pages when it is normal and the bar is active. False on
// other screens.
bool SettingsToolbarClick(int x);
