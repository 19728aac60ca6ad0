// The editor of a pressed detail field, chosen by its kind: a popup list
// filled with the field's values and laid over it, the in-place text box,
// a help panel, the colour dialog, a keypad key, a switch, a child line's
// add square, or a command button drawn in the window.
#pragma once

#include "platform/ui/list_control.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QListWidget;
class QPlainTextEdit;

void DWin_FieldClick(int index, int x, int y);
void ShowFieldTextBox(int index, int scrollOffset, int pageTop, int clickOffset, QPlainTextEdit& box);
void PlaceCaretAtClick(QPlainTextEdit& box, int x);
// Whether the category line of amount cell index has its category.
bool IsCategoryFilled(int index, int page);

QString GetBankSiteHelpText();
void PrefixHelpNote(QString& text, int index);
bool IsRightToLeftLanguage();

void FillActionGroupList(platform::ListControl& list, qint32 current);
void FillTwoChoiceList(platform::ListControl& list, bool clear);
void FillPercentList(platform::ListControl& list, bool clear, const QString& current);

// The host of an issuer's public web site (account type 1 card issuers 1
// to 4, type 2 banks 1 to 14) from the program folder's site list; the
// maker's site for any other pair or an empty entry.
QString BankSiteHost(qint32 accountType, qint32 issuer);

// The colour dialog: the colour chosen (0x00BBGGRR) from a start colour
// (below 0 none); false when it was cancelled. Tests answer it here.
using ColourDialogFunction = std::function<bool(qint32 start, qint32& chosen)>;
void SetColourDialog(ColourDialogFunction dialog);
bool AskColour(qint32 start, qint32& chosen);

// Popup list n placed at the main window's (left, top), width wide and
// fitted to its rows, read right to left when asked, shown with the focus;
// nothing when it has no rows.
void ShowPopupAt(int n, int left, int top, int width, bool rightToLeft);
// A shown popup list widened to its widest row, within the window, growing
// away from the side it reads from.
void WidenPopupToRows(QListWidget& widget);
