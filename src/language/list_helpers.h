// The list operations that the language and font lists share.
#pragma once

#include "platform/ui/list_control.h"

#include <QString>

// Adds the text as a row and selects that row when it equals currentText
// exactly.
void AddListItemSelected(platform::ListControl& list, const QString& text,
                         const QString& currentText);
// True when a row's ItemData equals the value.
bool ListHasItemData(const platform::ListControl& list, qint32 value);
// The index of the first selected row; 0 when none is selected.
int GetFirstSelectedIndex(const platform::ListControl& list);
// The same, -1 when none is selected.
int FindFirstSelectedRow(const platform::ListControl& list);
