// The two step dialogs on the action selected in the Actions list: the
// split-date wizard (kind 9: a date, then the repeating action split there)
// and the action-payments wizard (kind 10: the action's payments, one
// opened for editing, a new one added or one deleted).
#pragma once

#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "platform/ui/list_control.h"

#include <QtGlobal>

struct PaymentsWizardsStateRecord {
    // The action both wizards work on, from the screen's record buffer.
    ActionRecord Action;
    // The record of the payment chosen on the payments page, and the
    // payment as it was listed there.
    qint32 ChosenPaymentPos = 0;
    PaymentRecord ChosenPayment;
    // A payment was deleted since the payments wizard started.
    bool PaymentsChanged = false;
    // The split date taken on the date page, and whether the split ran and
    // how it ended.
    double SplitDate = 0;
    bool SplitDone = false;
    bool SplitSucceeded = false;
};

PaymentsWizardsStateRecord& PaymentsWizardsState();

// Row menu entry 23: the payments wizard on the action in the record buffer.
void StartActionPaymentsWizard();
// The dates of the action's payments (free records left out), as the
// program writes dates, in table order; the list cleared first when asked.
void FillPaymentDatesList(platform::ListControl& list, bool clearFirst, qint32 accountId, qint32 actionId);
// Deletes the chosen payment when its record still holds it; the dashboard's
// action and balance panes refreshed either way. False when nothing was
// deleted.
bool WizardPaymentsDelPayment();

// Kinds 9 and 10 registered with the engine, their state reset.
void RegisterPaymentsWizards();
