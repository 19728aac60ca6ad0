// A dashboard pane printed: on the recording printer, each kind of pane's
// printout at its places; through the print dialog, a cancel and a real
// PDF; a printer error that leaves nothing and says so.
#include "program_fixture.h"
#include "chart_test_support.h"
#include "tool_run.h"

#include "analysis/widgets/pane_printing.h"

#include "analysis/dashboard_records.h"
#include "analysis/fund_yield_print.h"
#include "analysis/fund_yields.h"

#include "export/export_state.h"
#include "export/print_frame.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "platform/print/print_dialog.h"
#include "platform/print/recording_printer.h"
#include "platform/widgets/flex_grid_view.h"
#include "platform/widgets/tree_nodes.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::PrinterOperation;
using platform::RecordingPrinter;
using Kind = platform::PrinterOperation::Kind;

// About sixteen lines to a page.
constexpr QSize kShortPage{4961, 2400};

// The print code finds its printer through ExportState().Printer; the fixture puts a recording one
// there and keeps a second shared pointer to it. The recording therefore stays readable after the
// print code has let go of its own, as the printer error test needs.
class PanePrintingTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        Window().MainView = 1;
    }
    void TearDown() override
    {
        // A test's handler captures that test's local variables by reference, so it has to be gone
        // before anything else could call it after the test body has ended.
        platform::SetPrintDialogHandler({});
        ExportState().Printer.reset();
        ChartProgramTest::TearDown();
    }

    // Each call replaces the printer of the call before, so Ops() starts again from an empty
    // recording. The returned pointer lets a test set a failure on the printer before printing.
    std::shared_ptr<RecordingPrinter> UsePrinter(QSize area = kShortPage)
    {
        printer_ = std::make_shared<RecordingPrinter>(area);
        ExportState().Printer = printer_;
        return printer_;
    }

    // Pane 2 of page 1 of the kind, printed on a fresh recording printer.
    void PrintKind(quint8 kind, const QString& text = QString(), qint32 p1 = 0, qint32 p2 = 0, qint32 p4 = 0)
    {
        // P3 and P5 are fixed at 0; p4 is a parameter because the fund bars take their colour
        // number from there.
        SetPaneDefinition(1, 2, kind, p1, p2, 0, p4, 0, text);
        // The printer has to stand before PrintPaneOnRun, which is called here without the print
        // dialog that would otherwise supply one.
        UsePrinter();
        PrintPaneOnRun(2);
        Settle();
    }

    // Needs an earlier UsePrinter, since printer_ is null until then. The reference belongs to the
    // current printer and must not be kept across the next UsePrinter; TextsPrinted returns
    // copies, which may be.
    const std::vector<PrinterOperation>& Ops() const { return printer_->Operations(); }
    std::vector<PrinterOperation> TextsPrinted() const
    {
        std::vector<PrinterOperation> texts;
        for (const PrinterOperation& op : Ops()) {
            if (op.kind == Kind::Text) {
                texts.push_back(op);
            }
        }
        return texts;
    }
    double Left() const { return ExportState().PrintMarginLeft; }
    // An empty recording counts as not ended, which also keeps back() from being called on an
    // empty vector.
    bool Ended() const { return !Ops().empty() && Ops().back().kind == Kind::EndDoc; }

    // Panes counts from 0, so pane 2 of the page is Panes[1].
    platform::FlexGridView& Grid() { return *Window().Panes[1].DataFlexGrid; }

    // Each cell's text names its own row and column, such as r2c1, so a printed text tells which
    // cell it came from.
    void FillGrid(int rows, int cols)
    {
        platform::FlexGrid& g = Grid().grid();
        g.setRows(rows);
        g.setCols(cols);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
            }
        }
    }

    std::shared_ptr<RecordingPrinter> printer_;
};

TEST_F(PanePrintingTest, AGridPrintsItsRowsAsLinesColumnsAThousandApartOverPages)
{
    FillGrid(60, 3);
    PrintKind(PaneKind::DataGrid);
    const std::vector<PrinterOperation> texts = TextsPrinted();
    // 60 rows of 3 cells give 180 texts, empty ones none. The loop below relies on their order,
    // row by row and left to right: row 20 starts at index 60.
    ASSERT_EQ(texts.size(), 180U);
    int pages = 1;
    // Below every real position, so the first row passes the check that each line stands lower
    // than the one before.
    double lastY = -1;
    for (int r = 0; r < 60; ++r) {
        const PrinterOperation& first = texts[std::size_t(r * 3)];
        for (int c = 0; c < 3; ++c) {
            const PrinterOperation& op = texts[std::size_t(r * 3 + c)];
            EXPECT_EQ(op.text, QStringLiteral("r%1c%2").arg(r).arg(c));
            EXPECT_DOUBLE_EQ(op.place.left(), Left() + c * 1000) << r << "," << c;
            EXPECT_DOUBLE_EQ(op.place.top(), first.place.top()) << "one line: row " << r;
            EXPECT_EQ(op.page, first.page);
        }
        // A row either continues the page, lower than the last row and above the bottom margin, or
        // opens the very next page at the top margin. A skipped page number fails here.
        if (first.page != pages) {
            EXPECT_EQ(first.page, pages + 1);
            EXPECT_DOUBLE_EQ(first.place.top(), ExportState().PrintMarginTop) << "a new page starts at the top";
            pages = first.page;
        } else {
            EXPECT_GT(first.place.top(), lastY);
            EXPECT_LT(first.place.top(), ExportState().PrintMarginBottom);
        }
        lastY = first.place.top();
    }
    // At about sixteen lines to a page 60 rows take four pages; the bound of three leaves room for
    // another line height.
    EXPECT_GE(pages, 3);
    EXPECT_TRUE(Ended());

    // Every grid kind prints its grid.
    FillGrid(2, 2);
    // A grid of 2 by 2 gives four texts, and the last one, r1c1, shows that the grid was printed
    // to its end.
    for (quint8 kind : {PaneKind::RatesGrid, PaneKind::IndexGrid, PaneKind::InterestGrid, PaneKind::StockGrid,
                        PaneKind::GoodsGrid, PaneKind::FundYieldsGrid}) {
        PrintKind(kind);
        ASSERT_EQ(TextsPrinted().size(), 4U) << int(kind);
        EXPECT_EQ(TextsPrinted()[3].text, QStringLiteral("r1c1")) << int(kind);
    }
}

TEST_F(PanePrintingTest, TheTreeIsIndentedAHundredALevel)
{
    QTreeWidget& tree = *Window().Panes[1].DataTreeView;
    platform::TreeNodes nodes(tree);
    nodes.Clear();
    ASSERT_TRUE(nodes.Add(QString(), platform::kTreeChild, QStringLiteral("a"), QStringLiteral("Home")));
    ASSERT_TRUE(nodes.Add(QStringLiteral("a"), platform::kTreeChild, QStringLiteral("b"), QStringLiteral("Rent")));
    ASSERT_TRUE(nodes.Add(QStringLiteral("b"), platform::kTreeChild, QStringLiteral("c"), QStringLiteral("Deposit")));
    ASSERT_TRUE(nodes.Add(QString(), platform::kTreeChild, QStringLiteral("d"), QStringLiteral("Car")));
    PrintKind(PaneKind::CategoryTree);
    const std::vector<PrinterOperation> texts = TextsPrinted();
    ASSERT_EQ(texts.size(), 4U);
    // The number is the distance from the left margin: Rent lies one level below Home at 100,
    // Deposit two levels at 200, and Car is top level again at 0. The order is that of the tree,
    // children before the next sibling.
    const std::pair<const char*, int> expected[] = {{"Home", 0}, {"Rent", 100}, {"Deposit", 200}, {"Car", 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].text, QString::fromLatin1(expected[i].first));
        EXPECT_DOUBLE_EQ(texts[i].place.left(), Left() + expected[i].second) << expected[i].first;
        if (i > 0) {
            EXPECT_GT(texts[i].place.top(), texts[i - 1].place.top());
        }
    }
    EXPECT_TRUE(Ended());
}

TEST_F(PanePrintingTest, AChartIsItsCanvasAtFourTimesItsSize)
{
    OVCanvas& canvas = *Window().Panes[1].GCanvas;
    canvas.resize(60, 40);
    Settle();
    for (quint8 kind : {PaneKind::BalanceChart, PaneKind::PeriodPie, PaneKind::MonthlyBars}) {
        PrintKind(kind);
        // The whole printout is one picture followed by the end of the document.
        ASSERT_EQ(Ops().size(), 2U) << int(kind);
        EXPECT_EQ(Ops()[0].kind, Kind::Picture);
        // The picture starts at the corner of the page, not at the margins, and its size follows
        // what the canvas itself reports after the resize.
        EXPECT_EQ(Ops()[0].place, QRectF(0, 0, canvas.MyWidth() * 4, canvas.MyHeight() * 4)) << int(kind);
        EXPECT_TRUE(Ended());
    }

    // A canvas without width prints nothing but still ends the document.
    canvas.resize(0, 40);
    Settle();
    PrintKind(PaneKind::BalanceChart);
    ASSERT_EQ(Ops().size(), 1U);
    EXPECT_TRUE(Ended());
}

TEST_F(PanePrintingTest, AWebPageItsAddressFundBarsTheirChartAndOtherKindsNotAvailable)
{
    PrintKind(PaneKind::WebPage, QStringLiteral("https://example.org/rates"));
    ASSERT_EQ(TextsPrinted().size(), 1U);
    EXPECT_EQ(TextsPrinted()[0].text, QStringLiteral("https://example.org/rates"));
    EXPECT_DOUBLE_EQ(TextsPrinted()[0].place.left(), Left());

    // Kinds with no printout of their own still give a complete document holding one line of text,
    // so the user does not get a blank page.
    for (quint8 kind : {PaneKind::Empty, PaneKind::PaymentsList, PaneKind::RatesGraph, PaneKind::IndexGraph,
                        PaneKind::InterestGraph, PaneKind::StockGraph, PaneKind::GoodsGraph}) {
        PrintKind(kind);
        ASSERT_EQ(TextsPrinted().size(), 1U) << int(kind);
        EXPECT_EQ(TextsPrinted()[0].text, QStringLiteral("Not Available!"));
        EXPECT_TRUE(Ended());
    }

    // The fund's bars as the fund chart printout draws them, in the pane's
    // colour.
    UsePrinter();
    // PrintFundYieldChart is called directly here, without the pane printing around it, so the
    // page has to be set up by hand first.
    SetupPrinterPage();
    PrintFundYieldChart(7, 2, true, FundChartColor(Shell().ChartColors, 3));
    const QStringList direct = printer_->Log();
    ASSERT_FALSE(direct.isEmpty()) << "the fund chart prints something to compare";
    // The same fund 7, measure 2 and colour 3 as in the direct call, now taken from the pane's P1,
    // P2 and P4.
    PrintKind(PaneKind::FundYieldBars, QString(), 7, 2, 3);
    QStringList printed = printer_->Log();
    ASSERT_FALSE(printed.isEmpty());
    // The pane's printout also ends the document, which the direct call does not, so that last log
    // entry is dropped before the two logs are compared.
    printed.removeLast();
    EXPECT_EQ(printed, direct);
}

TEST_F(PanePrintingTest, APrinterErrorLeavesNothingAndSaysSo)
{
    FillGrid(10, 2);
    SetPaneDefinition(1, 2, PaneKind::DataGrid, 0, 0, 0, 0, 0, QString());
    // The grid has 20 cells to print, so a failure after five operations falls in the middle of
    // the job.
    UsePrinter()->FailAfter(5);
    PrintPaneOnRun(2);
    Settle();
    ASSERT_FALSE(Ops().empty());
    // A failed job is abandoned, never ended: an EndDoc here would mean that a partial printout
    // had gone out.
    EXPECT_EQ(Ops().back().kind, Kind::Abandon);
    EXPECT_EQ(ExportState().Printer, nullptr);
    EXPECT_TRUE(IsAboutCanvasVisible());
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 487));
}

TEST_F(PanePrintingTest, ThroughTheDialogACancelPrintsNothingAndAPdfOpens)
{
    const QString pdf = TempPath() + QStringLiteral("/pane.pdf");
    int dialogs = 0;
    bool confirm = false;
    QString caption;
    platform::SetPrintDialogHandler([&](const platform::PrintDialogRequest& request) -> std::unique_ptr<platform::PrintTarget> {
        ++dialogs;
        caption = request.caption;
        if (!confirm) {
            // A null target is how the handler reports that the user cancelled.
            return nullptr;
        }
        return std::make_unique<platform::PdfFileTarget>(pdf);
    });
    FillGrid(3, 2);
    SetPaneDefinition(1, 2, PaneKind::DataGrid, 0, 0, 0, 0, 0, QString());
    // PrintPane asks through the dialog handler, unlike PrintPaneOnRun, which the tests above call
    // with a printer already in place.
    PrintPane(2);
    Settle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(caption, QStringLiteral("Print")) << "named for printing, not a warning";
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(ExportState().Printer, nullptr);
    EXPECT_FALSE(IsAboutCanvasVisible()) << "a cancel says nothing";

    confirm = true;
    PrintPane(2);
    Settle();
    ASSERT_TRUE(QFile::exists(pdf));
    // Reading the file back with an outside tool proves it a real PDF with text in it; the first
    // and the last cell stand for the whole grid.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("r0c0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("r2c1"))) << text.toStdString();
    // The patterns also match hidden files and names that go on after .pdf, so a temporary file
    // left beside the finished one would show up here.
    EXPECT_EQ(QDir(TempPath()).entryList({QStringLiteral("*.pdf*"), QStringLiteral(".*pdf*")},
                                         QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pane.pdf")});
}

}  // namespace
