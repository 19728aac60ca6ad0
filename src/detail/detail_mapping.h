// Copying the shown record into the detail field table and back, the two
// packed texts of an action (its linked amount and its card-charge text),
// the status bytes of payments and balances, the display texts of coded
// fields and the value field of an option row.
#pragma once

#include <QString>
#include <QtGlobal>

void RecordToDetailFields();
// The key of the record in the shown screen's buffer (Accounts, Vendors,
// Actions, Categories, Persons); false on a screen without child lines.
bool GetCurrentRecordID(qint32& recordId);
void DetailFieldsToRecord();
void ClearNewRecordKeys();
// 999: every field of the current page; any other index: that field alone.
void FillFieldDisplayTexts(int index);

// The action's AmountFunction (and Amount, CurrencyID) from the linkage fields.
void BuildAmountFunction();
void ResetAmountLinkFields();
QString BuildCardChargeText();
void ParseCardChargeText(const QString& text);
void ResetActionGroupTwoFields();

void ZeroCheck(int index);
QString TextOrZero(const QString& text);
double AddMonthsToDate(double date, int months);
QString GetCodeScreenText(qint32 code);
// A common interface text by its UITexts index; empty outside 0..121.
QString UIText(int index);

void AddOptionValueField(qint32 kind, int row, int rowsFlag);
void SetAccountFilter(qint32 value);
