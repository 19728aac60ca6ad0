// Fields of the detail window that depend on others: the account type's
// card, bank and login fields, an action's recurrence, linkage, conversion,
// transfer target, account and field group, a category's budget form.
#pragma once

#include <QtGlobal>

// The changed field for "every rule", at the opening.
inline constexpr int kAllFieldsChanged = 999;

// Applies the rules of the shown screen type for the changed field (999
// all). With repaint the fields shown or hidden are drawn or erased at once;
// without (the opening) only their states are set.
void DWin_SetFieldsVisibility(int changed, bool repaint);
// The Actions screen's card-charge entry followed to the window: entered
// when a new action shows the card-charge group of a card that charges
// cards, left when it no longer does or the window closes.
void FollowCardChargeEntry();
void LeaveCardChargeEntry();

// The three login fields of an account placed on rows 18 to 20 with the
// Accounts screen texts l1 to l3 (l2 0: no second field).
void AddBankLoginFields(int label1, int label2, int label3);

// Whether the bank site asks for a login code as its second field.
bool UsesLoginCodeField(int site);
