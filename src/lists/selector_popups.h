// The popup lists of the list screens' selectors: the title line's items
// (code 2000 + item), the currency line's display currency, rate source and
// data set (3000 to 3002) and the bottom bar's filter list (5000). Each
// filler sets the popup code before it fills, fills, selects the current
// value and places the list; the choice itself is carried out by the
// popup-selection dispatcher.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {
class ListControl;
}

void ShowFilterPopup(int n);
// LS(listNumber) placed over selector n and shown; hidden when it has no
// rows.
void PlaceOverSelector(int listNumber, int n);
void ShowDisplayCurrencyList(int group);
void ShowDataSetList();
void BuildFilterPopup();
// The screen's help tip (the shell's GetScreenHelpKeys) pointing at item n.
void ShowScreenHelpTip(int n);
// The name of a filter kind of the Actions list; kind 8 names the field
// (the current filter's, or fieldId).
QString GetFilterKindName(int kind);
QString GetFilterKindName(int kind, qint32 fieldId);
qint32 GetCategoryOrParent();
void FitPopupListHeight(platform::ListControl& list);
void FillYieldsGroupList();
