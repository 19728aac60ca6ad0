// Typing into the detail window's text box: the input filters, right-to-left
// typing, the copy into the field table and the fields that follow the typed
// one at once (amount mirrors, dates, line totals, person shares, the first
// payment, the last payment date, the statistics months). Child-line cells
// are written through to their rows.
#pragma once

#include <QString>

class FrmMain;
class QPlainTextEdit;

// The Change event of AFTextboxDetailed (and of AFTextBoxDetailedM, which
// copies its text into it first).
void AFTextboxDetailed_Change();
void AFTextBoxDetailedM_Change();
// Both boxes' change events (and the one-line box's click) connected.
void ConnectDetailTextBoxes(FrmMain& window);

// The box's text set by the program: no change handling runs for it.
void SetDetailBoxText(QPlainTextEdit& box, const QString& text, int caret);

void FilterSignedNumberText();
void FilterDigitsText();
void FilterDateText();
void StripNewLineText();
void TruncateDetailText(int n);

void RightToLeftTyping();
void ReverseDetailText();
bool UseHebrewInput(int index);
bool IsTextField(int index);
bool IsLoginTextIssuer();

// The first payment's amount of n payments of amount: the per-payment
// amount in whole cents toward zero, the first taking the remainder.
double FirstPaymentAmount(double amount, int n);

void FindSplitRowCells(int index, int page, int& amount, int& quantity, int& total, int& category);
void FindPersonRowCells(int& amount, int& percentage);
void LineTotalTyped();
void SplitLineTyped(double oldAmount);
void PersonAmountTyped();
void PersonPercentTyped();
