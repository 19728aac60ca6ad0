// Small look-ups the list screens and the detail editor share: a popup
// list's text by item data and its row by text, the account filter's title
// text, a screen's detail field list, and two measures of the detail window.
#pragma once

#include "platform/ui/list_control.h"

#include <QString>
#include <QtGlobal>

// The text of the first row of LS(n) with the item data; empty for none and
// for a negative n.
QString GetListItemTextById(int n, qint32 id);
QString GetListItemTextById(const platform::ListControl& list, qint32 id);
// The first row whose text equals the text exactly; -1 for none.
int FindListBoxText(const platform::ListControl& list, const QString& text);
QString AccountGroupText(int n, qint32 filter);
QString GetDetailFieldList(qint32 screenType);
// The in-memory detail field list of a record's screen type and, when defId
// is given, its setting in DataDef; null for a screen type without one.
QString* DetailFieldListSetting(qint32 screenType, qint32* defId = nullptr);
bool IsNonZero(double number);
int DetailLineY(int line, int extra);
int LimitDetailWidth(int narrow, int wide);
