// Showing one screen at a time: ShowScreen tears down what belongs to the
// previous screen and sets up the bars, columns, title and currency lines of
// the one named by CurrentScreenType and CurrentScreenSubType, then shows
// its hints or its list.
#pragma once

#include <QString>
#include <QtGlobal>

void ShowScreen();
// The screen visit shown: ShowScreen starts a new one when it shows another
// screen than the one before; its redraws of the same screen (a resize, an
// option applied, the screen's own menu item) and the Actions detail modes
// stay in the visit. Notices meant once per visit compare it.
qint64 ScreenVisit();
void ResetScreenVisits();
void AddToNavigationLog(const QString& code, qint32 number);
void InitScreenBottomBar();
void SelectScreenColumnList(qint32 screenType, quint8 subMode);
// The in-memory column list of a list screen (the Categories screen has one
// per sub-mode) and, when defId is given, its setting in Def; null for a
// screen type without one.
QString* ScreenColumnListSetting(qint32 screenType, quint8 subMode, qint32* defId = nullptr);
void CloseDetailWindow();
void HidePopupList();
bool HidePopupLists();
void HideDatePicker();
void OpenActionsForScreen(quint8 unused = 0);
void CloseActionsForScreen();
void SetScreenButtonStates();
void DisableListButtonsWithoutAccount();
bool IsChartScreen();
// The table of a finance sub-screen: 1 the chosen pair's exchange rates, 2
// to 5 the chosen item's series. False when it does not open (nothing is
// left open); else CloseFinanceScreenTable closes it.
bool OpenFinanceScreenTable(quint8 subMode, int mode, qint32& handle);
// The name of that table; empty for a sub-screen without one.
QString FinanceScreenTableName(quint8 subMode);
void CloseFinanceScreenTable(quint8 subMode, qint32 handle);
