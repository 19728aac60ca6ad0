// The detail window's input aids besides typing: the calendar of a date
// field, the program's drawn keyboard, and the currency the shown screen's
// amounts are given in.
#pragma once

#include <QString>
#include <QtGlobal>

class FrmMain;

// The calendar's prompt for the pressed field on the shown screen; a
// field with a prompt is a date field.
void GetDatePickerPrompt(QString& prompt, bool& hasPrompt);
// A click in the text box of a date field (picked false) shows the
// calendar next to the box and writes the box's date, today when it has
// none; a date clicked in the calendar (picked true) is written instead.
void ShowFieldDatePicker(bool picked, double pickedDate = 0);
// The text box's click connected to the calendar.
void ConnectDetailDatePicker(FrmMain& window);

// The drawn keyboard next to the text box (kind as the keyboards count
// it), and put away.
void ShowSoftKeyboard(int kind);
void HideSoftKeyboard();

// The currency chosen in the currency line, kept as the shown screen
// keeps it: settings on the amount screens, the rate source on the rates
// sub-screen, the Payments list's own currency there.
void SetDisplayCurrency(qint32 id);
