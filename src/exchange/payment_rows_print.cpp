/*
 * Prints the Payments list by running the list's own paging in print mode instead of building a
 * separate walk. PrintPaymentsReport sets the column positions in ExchangeState() and then asks
 * for one page after another; the rows arrive in PrintPaymentRow, which starts pages and places
 * the texts. The two share the row count g_rowsPrinted, by which the report notices that a page
 * brought nothing new. The columns must be set before the first refresh.
 */
#include "exchange/payment_rows_print.h"

#include "exchange/exchange_state.h"
#include "exchange/screen_reports.h"

#include "datastore/settings_state.h"
#include "export/export_state.h"
#include "export/print_frame.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace {

// Rows printed since the job started: a page that prints none ends the
// report even when the list does not say it is at its end.
qint64 g_rowsPrinted = 0;

void PrintColumnTitles(const std::array<qint32, 3>& columns)
{
    const qint32 y = PrinterCheckNewPage(-1, -1, -1);
    PrinterTextAt(20, y, GetResourceText(3, 11));
    PrinterTextAt(columns[0], y, GetResourceText(3, 35));
    PrinterTextAt(columns[1], y, PrintableText(GetResourceText(3, 1)));
    PrinterTextAt(columns[2], y, PrintableText(GetResourceText(61, 1)));
    PrintRowLine();
}

}  // namespace

void PrintPaymentRow(int row, quint8 cursor)
{
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr || Shell().CurrentScreenType != ScreenType::Payments) {
        return;
    }
    const std::array<qint32, 3>& columns = ExchangeState().PaymentsPrintColumns;
    qint32 y = PrinterCheckNewPage(columns[0], columns[1], columns[2]);
    // A position at the top margin is the sign that this row opens a page, the first page
    // included.
    if (y == ExportState().PrintMarginTop) {
        const qint32 page = p->Page();
        PrintPageHeader(GetAccountListName(ListPage().PaymentsAccount) + QLatin1Char(' ') + GetResourceText(200, 15),
                        page);
        // 1 prints the titles on every page, 2 on page 1 only, and other values leave them out.
        const qint32 titles = Settings().PrintFieldsTitles;
        if (titles == 1 || (titles == 2 && page == 1)) {
            PrintColumnTitles(columns);
        }
        // The header, and perhaps the titles, now take up the top of the page, so the row needs a
        // fresh position.
        y = PrinterCheckNewPage(-1, -1, -1);
    }
    // Counted before the two kinds of row part, so balance records keep the report going as
    // payments do.
    ++g_rowsPrinted;
    if (cursor != 0) {
        y = PrinterCheckNewPage(-1, -1, -1);
        PrinterTextAt(columns[2], y, GetPaymentBalanceText(row));
        PrintRowLine();
        return;
    }
    PrinterTextAt(20, y, FormatShortDate(Lookups().ScreenRecordBuffer.Payment.PaymentTime));
    PrinterTextAt(columns[0], y, GetPaymentAmountText(row));
    quint8 mark = 0;
    PrinterTextAt(columns[1], y, PrintableText(GetPaymentDescriptionText(mark, true)));
}

void PrintPaymentsReport()
{
    if (PrintRunPrinter() == nullptr || Shell().CurrentScreenType != ScreenType::Payments) {
        return;
    }
    ExchangeState().PaymentsPrintColumns = {800, 1800, 3000};
    SetPaymentsCurrency();
    ResetViewState();
    RefreshList(ListStartMode::FromAnchors, DrawListMode::PrintRow);
    // Starts at -1 so that a first page without rows (count 0) still gets one more try. If the
    // refresh prints 40 rows and the next page none, the count stays 40, equals before, and the
    // loop ends.
    qint64 before = -1;
    while (!ListsState().ListAtEnd && PrintRunPrinter() != nullptr && g_rowsPrinted != before) {
        before = g_rowsPrinted;
        ReloadCurrentPage(DrawListMode::PrintRow);
    }
    const std::array<qint32, 3>& columns = ExchangeState().PaymentsPrintColumns;
    EndReportTable(PrintedReport{QString(), columns, {}});
    // The anchors now stand at the last printed page: the screen shows that
    // page, so its rows and the records behind them agree again.
    if (MainWindow() != nullptr) {
        ResetViewState();
        RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
    }
}
