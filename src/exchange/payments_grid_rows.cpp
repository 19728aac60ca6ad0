/*
 * Appends one list row to a dashboard pane's grid as a tab-separated line, taking a payment's date
 * from the shared record buffer and the other texts from the list's text functions.
 */
#include "exchange/payments_grid_rows.h"

#include "analysis/dashboard_records.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/text_direction.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"
#include "lookups/lookups_state.h"
#include "money/balances.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

void AddPaymentRowToGrid(int row, quint8 cursor)
{
    FrmMain* w = MainWindow();
    const int index = ListsState().ListGridIndex;
    // The index is zero-based and is checked here because Panes is indexed with it below.
    if (Shell().CurrentScreenType != ScreenType::Payments || w == nullptr || index < 0 || index >= kPanesPerPage) {
        return;
    }
    QString text;
    if (cursor == 0) {
        quint8 mark = 0;
        text = FormatShortDate(Lookups().ScreenRecordBuffer.Payment.PaymentTime) + QLatin1Char('\t') +
               GetPaymentAmountText(row) + QLatin1Char('\t') + PrintableText(GetPaymentDescriptionText(mark, true));
    } else {
        // Three blank cells push the balance into the fourth column, beside the date, amount and
        // description columns of the payments.
        text = QStringLiteral(" \t \t \t") + GetPaymentBalanceText(row);
    }
    w->Panes[std::size_t(index)].DataFlexGrid->grid().addItem(text);
}
