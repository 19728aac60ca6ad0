// The list controls shown in Qt's list widget and combo box, and the user's
// selection taken back into their rows.
#pragma once

#include "platform/ui/list_control.h"

class QComboBox;
class QListWidget;

namespace platform {

// The role under which the adaptors keep a row's ItemData in Qt items.
inline constexpr int ItemDataRole = 0x0100;  // Qt::UserRole

// Shows the rows in the widget (replacing what it held), with their ItemData
// and selected flags.
void ShowInListWidget(const ListControl& list, QListWidget& widget);
// Takes the widget's selection into the rows' selected flags.
void TakeSelectionFromListWidget(const QListWidget& widget, ListControl& list);
// Shows the rows in the combo box; its current row is the first selected one
// (none when nothing is selected).
void ShowInComboBox(const ListControl& list, QComboBox& combo);
// Makes the combo box's current row the only selected row.
void TakeSelectionFromComboBox(const QComboBox& combo, ListControl& list);

}  // namespace platform
