// The totals of the actions the Actions list's filters pass (wizard kind
// 12): their amount, their payments, the difference, the paid percentage
// and the numbers of actions and payment rows, in a two-column grid.
#pragma once

#include <QtGlobal>

inline constexpr int kActionsTotalWizard = 12;

struct ActionsTotals {
    double Amounts = 0;
    double Payments = 0;
    qint32 Count = 0;
    qint32 PaymentRows = 0;
    // False when an amount could not be converted, or when the actions are
    // in several currencies with no second-amount currency to add them in:
    // then no sum is shown as fact.
    bool Known = true;
};

// The start from the Actions screen's command list.
void ActionsTotalWizard();
// Walks the Actions table through the list's filters, then fills the
// page's grid. The tables it opens are closed again and the list filter
// setting and the screen type are back as they were on every path.
void ShowActionsTotals();
ActionsTotals SumFilteredActions();

void RegisterActionsTotalWizard();
