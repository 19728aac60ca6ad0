// Every choice in a popup list of the main window: the chosen row's ItemData
// is carried out by what the list was opened for (the shell's PopupListCode:
// a detail field's index, or one of the codes below).
#pragma once

#include <QString>
#include <QtGlobal>

class FrmMain;

namespace PopupCode {
inline constexpr qint32 TitleSelector = 2000;  // + selector number
inline constexpr qint32 DisplayCurrency = 3000;
inline constexpr qint32 RateSource = 3001;
inline constexpr qint32 DataSet = 3002;
inline constexpr qint32 NewOnPayments = 4000;
inline constexpr qint32 CategorySets = 4001;
inline constexpr qint32 GoToDate = 5000;
inline constexpr qint32 NearbyMonth = 5001;
inline constexpr qint32 PeriodEndMonth = 5002;
inline constexpr qint32 MonthsOfYear = 5010;
inline constexpr qint32 RowMenu = 6000;
inline constexpr qint32 BankLineCategory = 7000;
inline constexpr qint32 ScreenCommands = 8000;
inline constexpr qint32 SoftKeyboardMenu = 10000;
}  // namespace PopupCode

// A press on the chosen row of popup list index (0 to 2).
void ListItemChosen(int index);
// The help of an Options row (its number): its own text, else a text that
// says none was written.
QString OptionHelpText(qint32 row);
// The popup lists' presses: the pressed row chosen, then ListItemChosen.
void ConnectPopupListPresses(FrmMain& window);
