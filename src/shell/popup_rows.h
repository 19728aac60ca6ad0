// Filling and placing the popup lists LS(0) to LS(2): every popup of the
// program adds its rows through these, so the widest command text is known
// when the list is sized.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {
class ListControl;
}

// Each adds one row at the end and gives it the item data id.
void AddPopupItem(const QString& text, qint32 id, bool flag = false);
void AddSecondListItem(const QString& text, qint32 id);
void AddListItem(platform::ListControl& list, const QString& text, qint32 id);
// These also widen PopupMaxTextWidth to the row's text.
void AddPopupTextItem(qint32 section, qint32 number, qint32 id);
void AddPopupCommandItem(const QString& text, qint32 id);
void AddMenuCommandItem(qint32 id);
// LS(n) emptied, then the single row "dd", selected: a list reset before
// it is filled.
void FillDayPlaceholderList(int n);

// Widens the list to the widest command text + 12 and keeps it inside the
// list area.
void FitPopupWidth(int& left, int& width);
// LS(0)'s height for its rows (at most 240) with its bottom on the bottom bar.
void PlacePopupListAboveBar();
// LS(n) reads right to left when the layout does.
void SetPopupListDirection(int n = 0);
bool GetRightToLeftFlag();
// Shows LS(n) with its rows at left and width, at the top and height it was
// placed at; a list without rows is never shown (false).
bool ShowPopupListAt(int left, int width, int n = 0);

inline constexpr int kPopupOpenMs = 10000;

// AFTimer2: a popup list left open closes 10 seconds after it was opened;
// the tick hides LS(0) and releases the bottom-bar button that opened it.
void RestartPopupTimer();
void StopPopupTimer();
bool AFTimer2Running();
void AFTimer2Tick();
