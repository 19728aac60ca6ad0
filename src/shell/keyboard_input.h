// The main window's keys: every key passes here before the control that has
// the focus. Left and right page the lists or move the chart period, page up
// and down move the Balances date or the Payments month, and the detail text
// box learns what kind of key changed it. Also the user's date order, read
// from the system's short date format.
#pragma once

#include <Qt>

class QKeyEvent;

// The key as the classic key codes count it (digits 48 to 57, letters 65 to
// 90, left 37, page up 33, left Alt 164, ...); 0 for a key with no code.
int WindowsKeyCode(const QKeyEvent& event);
// Shift 1, Ctrl 2, Alt 4.
int WindowsShiftState(Qt::KeyboardModifiers modifiers);

void FormKeyDown(int keyCode, int shift);
void DetectDateOrder();
