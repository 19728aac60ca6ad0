// The first page of the detail window per record type: which entry holds
// which value, its label, kind, row and place; the variable upper part of
// the Actions window and its thirteen field groups; the Payments and
// Balances window.
#pragma once

#include <QString>

void BuildDetailLayout();
void EnsureDetailLayout();
void BuildActionTopLayout();
void SetAmountLineVisible(bool visible);
void PlaceCategoryField215();
void LayoutPaymentsBalances();
QString FitLabelWithSuffix(const QString& label, const QString& suffix);
void SetPaymentLabelCodes();
void ResetActionGroup();
void ShowActionFieldGroup(int group, bool repaint);
void ShowActionPaymentFields();
bool PersonsTableEmpty();
// The width fractions of a day, a year and the rest of a row (date fields).
void DateFieldFractions(double& dayPart, double& yearPart, double& rest);
