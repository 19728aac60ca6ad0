// What a wizard page shows of an action's payments, and the list's progress
// bar.
#include "money/payment_schedule.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "language/language_tables.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "money/money_seams.h"
#include "money/money_state.h"
#include "money/rates.h"

namespace db = AFCoreDatabase;

// Adds a row for each open payment of the action by walking its account's payments table, then a
// total row. An action that is missing, unreadable or has no account adds nothing, though
// clearFirst has already emptied the list.
void FillActionPaymentsList(qint32 actionId, platform::ListControl& list, bool clearFirst)
{
    if (clearFirst) {
        list.clear();
    }
    if (!OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet)) {
        return;
    }
    const db::Handle actions = DataStore().ActionsHandle;
    ActionRecord action;
    if (!db::FindFirst(actions, 0, actionId) || !ReadActionRecord(action) || action.AccountID == 0) {
        CloseActionsDatabase();
        return;
    }
    const db::Handle h = OpenPaymentsDatabase(action.AccountID, OpenModeRead);
    if (h != 0 && db::FindFirst(h, pfActionID, actionId)) {
        const qint32 second = Settings().SecondAmountCurrencyID;
        // These come before the walk because ConvertPaymentAmount reads the account currency and
        // the open conversion from the shared money state.
        MoneyServices().SetPaymentsListAccount(action.AccountID, 0, second);
        Money().AccountCurrencyID = FindAccountCurrency(action.AccountID);
        OpenConversionRates(Money().AccountCurrencyID, second);
        int rows = 0;
        double total = 0;
        // The walk starts at the first match and runs to the table's end: in time order, other
        // actions' payments can lie between this one's.
        for (bool on = true; on; on = db::MoveNext(h)) {
            // The whole record only for the action's own payments.
            const auto info = quint8(FieldNumber(h, pfPaymentInfo));
            if (qint32(FieldNumber(h, pfActionID)) != actionId || IsFreeStatus(info) ||
                IsInfoConfirmed(info) != 0 || (db::RecordAttributes(h) & db::AttrDeleted) != 0) {
                continue;
            }
            PaymentRecord p;
            ReadRecordInto(h, p);
            double secondAmount = 0, accountAmount = 0;
            bool secondOk = false, accountOk = false;
            ConvertPaymentAmount(p, second, secondAmount, accountAmount, secondOk, accountOk);
            const QString amount = secondOk ? FormatAmount(secondAmount) : QStringLiteral("?");
            list.addItem(FormatDate(p.PaymentTime) + QLatin1Char(',') + amount,
                         db::CurrentRecordID(h));
            // A payment that can't be valued shows "?" and adds nothing, yet still counts as a
            // row: 10, ? and 5 give 3 rows and a total of 15.
            total += secondOk ? secondAmount : 0;
            ++rows;
        }
        // The -1 sets the total apart from payment rows, which carry their record ID.
        if (rows > 1) {
            list.addItem(GetResourceText(3, 5) + QLatin1Char(' ') + QString::number(rows) +
                             QStringLiteral(" - ") + GetResourceText(3, 31) + QLatin1Char(' ') +
                             FormatAmount(total),
                         -1);
        }
        CloseConversionRates();
    }
    db::CloseDatabase(h);
    CloseActionsDatabase();
}

void DrawListProgressBar(float& fraction)
{
    if (fraction > 1) {
        fraction = 1;
    }
    float& drawn = Money().ListProgressDrawn;
    // Between the ends, a redraw needs an advance of more than 0.1: after 0.30, 0.38 is skipped
    // and 0.42 drawn. Falling back is skipped too, so a new run resets the bar with a fraction of
    // 0.15 or less.
    if (fraction > 0.15f && fraction < 0.85f && fraction <= drawn + 0.1f) {
        return;
    }
    MoneyServices().DrawListProgressRect(fraction);
    // Stored only after a draw, so skipped small steps add up.
    drawn = fraction;
}
