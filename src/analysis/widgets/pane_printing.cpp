/*
 * Prints one dashboard pane, choosing the routine by the kind stored in the pane's record.
 * PrintPane shows the dialog and starts the job, then hands over to PrintPaneOnRun, which draws
 * the pane and ends the job. The grid and tree routines draw on the run already open, so they do
 * nothing when PrintRunPrinter returns null.
 */
#include "analysis/widgets/pane_printing.h"

#include "analysis/dashboard_records.h"
#include "analysis/fund_yield_print.h"
#include "analysis/fund_yields.h"

#include "export/export_state.h"
#include "export/print_frame.h"
#include "language/language_tables.h"
#include "platform/print/print_dialog.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"
#include "wizards/canvas_print.h"

#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// A fixed step, whatever widths the grid has on screen: column 0 starts at 0 and column 3 at 3000.
constexpr int kGridColumnPitch = 1000;
constexpr int kTreeIndent = 100;
// The depth count stops here, as it does at the node count.
constexpr int kMostDepthSteps = 32000;

void RepaintMainWindow()
{
    if (FrmMain* w = MainWindow()) {
        RefreshMainCanvas();
        w->update();
    }
}

// The page check must come first, since it returns the y at which the text is then drawn.
void PrintLineAt(int x, const QString& text)
{
    const qint32 y = PrinterCheckNewPage(-1, -1, -1);
    PrinterTextAt(x, y, text);
}

// The caller must have checked the range: pane counts from 1 but Panes from 0, so pane 1 reads
// Panes[0].
void PrintPaneContent(FrmMain& w, int pane)
{
    const DashboardPaneRecord r = GetPaneRecord(w.MainView, pane);
    const PaneControls& controls = w.Panes[std::size_t(pane - 1)];
    platform::PrinterModel* printer = PrintRunPrinter();
    switch (r.Kind) {
    case PaneKind::DataGrid:
    case PaneKind::RatesGrid:
    case PaneKind::IndexGrid:
    case PaneKind::InterestGrid:
    case PaneKind::StockGrid:
    case PaneKind::GoodsGrid:
    case PaneKind::FundYieldsGrid:
        PrintGridPane(*controls.DataFlexGrid);
        break;
    case PaneKind::BalanceChart:
    case PaneKind::PeriodPie:
    case PaneKind::MonthlyBars:
        PrintCanvasPixels(*controls.GCanvas, controls.GCanvas->MyWidth(), controls.GCanvas->MyHeight());
        break;
    case PaneKind::WebPage:
        // No page is embedded on Linux: the pane shows its address, and that
        // is what it prints.
        SetupPrinterPage();
        PrintLineAt(0, r.Text);
        break;
    case PaneKind::FundYieldBars:
        // In the colour the pane draws its bars in.
        PrintFundYieldChart(r.P[1], r.P[2], true, FundChartColor(Shell().ChartColors, r.P[4]));
        break;
    case PaneKind::CategoryTree:
        PrintTreePane(*controls.DataTreeView);
        break;
    default:
        if (printer != nullptr) {
            printer->Print(QStringLiteral("Not Available!"));
        }
        break;
    }
}

}  // namespace

void PrintGridPane(const platform::FlexGridView& view)
{
    if (PrintRunPrinter() == nullptr) {
        return;
    }
    const platform::FlexGrid& grid = view.grid();
    SetupPrinterPage();
    for (int r = 0; r < grid.rows(); ++r) {
        // One y is taken for the whole row before its cells, so the columns share a line and a row
        // is not split between pages.
        const qint32 y = PrinterCheckNewPage(-1, -1, -1);
        for (int c = 0; c < grid.cols(); ++c) {
            PrinterTextAt(c * kGridColumnPitch, y, grid.textMatrix(r, c));
        }
    }
}

void PrintTreePane(const QTreeWidget& tree)
{
    if (PrintRunPrinter() == nullptr) {
        return;
    }
    SetupPrinterPage();
    int nodes = 0;
    // The iterator's constructor wants a non-const tree, hence the cast; both passes only read.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it) {
        ++nodes;
    }
    // A node has fewer ancestors than the tree has nodes, so the bound cuts a depth short only
    // past 32000. In a chain of three nodes the bound is 3 and the indents are 0, 100 and 200.
    const int most = std::min(nodes, kMostDepthSteps);
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p != nullptr && depth < most; p = p->parent()) {
            ++depth;
        }
        PrintLineAt(depth * kTreeIndent, (*it)->text(0));
    }
}

void PrintPane(int pane)
{
    platform::PrintDialogRequest request;
    // Named for what it does, as the menu command that opens it.
    request.caption = GetResourceText(0, 103);
    // Without a started job the function leaves here, so EndPrintJob is not reached.
    if (!StartPrintJob(platform::ShowPrintDialog(request))) {
        RepaintMainWindow();
        return;
    }
    PrintPaneOnRun(pane);
}

void PrintPaneOnRun(int pane)
{
    FrmMain* w = MainWindow();
    RepaintMainWindow();
    // Both numbers are checked before they select a record and controls; when either is out of
    // range nothing is drawn, yet the job is still ended below.
    if (w != nullptr && w->MainView >= 1 && w->MainView <= kDashboardPages && pane >= 1 && pane <= kPanesPerPage) {
        PrintPaneContent(*w, pane);
    }
    // A job the printer failed was abandoned when it failed: nothing of it
    // is left, and the user is told.
    const bool printed = EndPrintJob();
    RepaintMainWindow();
    if (!printed) {
        QString title;
        MyMsgGBox(GetResourceText(61, 487), 0, title, 0);
    }
}
