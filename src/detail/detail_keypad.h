// The keypad drawn in a field of a wizard page: decimal numbers with sign
// (mode 1), whole numbers (2), month numbers (3) and years (4). Its keys
// feed the text box over field 245.
#pragma once

#include <QString>

// What a key does to the text with the caret at caret (both changed in
// place); year is this year, in full.
void ApplyKeypadKey(int mode, int column, int row, int year, QString& text, int& caret);
// A press on the key at (column, row) of the keypad in the given mode.
void KeypadInput(int mode, int column, int row);
// The keypad's keys in the box.
void DrawKeypad(int mode, int left, int top, int right, int bottom);
// The keypad of field index, in its mode (the field's ValueType), where the
// current page shows it.
void DrawKeypadField(int index);
