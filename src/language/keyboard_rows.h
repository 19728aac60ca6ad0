// The soft keyboard's letter rows that follow the language: the native rows
// from the language table, and for Russian their capital forms.
#pragma once

#include <QString>

// The capital form of a row: each character above 32 in the interface's
// code page moves 32 codes down (small Cyrillic and Latin letters become
// capitals).
QString ShiftKeyboardRow(const QString& row);
// SoftKeyboardLayout[1..3] (and for Russian [10..12]) and
// SoftKeyboardExtraKeys from the language table.
void SetKeyboardRowsForLanguage();
// After the stored texts were converted: the status line cleared, the
// common texts, keyboard rows and pickers read again, the table's letter
// forms noted.
void RefreshAfterEncodingChange();
