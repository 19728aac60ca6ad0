// The printer end to end on a real PDF file: the print dialog's answer, the
// job file renamed into place, the text of every page (pdftotext) and the
// lines of page 1 where the recording printer put them (pdftoppm).
#include "testenv.h"
#include "tool_run.h"

#include "datastore/setting_defaults.h"
#include "export/export_state.h"
#include "export/print_frame.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/ui_state.h"
#include "platform/print/print_dialog.h"
#include "platform/print/recording_printer.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using platform::PrinterOperation;

// Each test runs a whole job: StartJob puts a printer for pdf_ into ExportState().Printer, the
// report functions draw on the printer that stands there, and EndPrintJob finishes the file. The
// job has a folder of its own, so FolderFiles() shows exactly what it left behind.
class PdfPrintTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetDefaults();
        // With the clock fixed, the date printed in the report and the one a test computes later
        // cannot fall on two sides of midnight.
        SetClockForTest(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        folder_ = TempPath() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(folder_));
        pdf_ = folder_ + QStringLiteral("/report.pdf");
    }
    void TearDown() override
    {
        ClearClockForTest();
        DataFolderTest::TearDown();
    }

    // The dialog answered with the PDF file, or cancelled.
    bool StartJob(bool answer)
    {
        const QString path = pdf_;
        platform::SetPrintDialogHandler([path, answer](const platform::PrintDialogRequest&) {
            // A null target is how the dialog reports a cancel; StartPrintJob then returns false
            // and leaves ExportState().Printer null.
            return answer ? std::make_unique<platform::PdfFileTarget>(path) : nullptr;
        });
        return StartPrintJob(platform::ShowPrintDialog({}));
    }

    static PrintedReport Report()
    {
        // The second column stands 2500 pixels from the left margin and the two -1 entries are
        // unused places. On an A4 page 4961 pixels wide the margin is 372, so Balance is printed
        // at 2872 and its column line, 20 pixels before, at 2852.
        return PrintedReport{QStringLiteral("Accounts"), {2500, -1, -1},
                             {QStringLiteral("Name"), QStringLiteral("Balance")}};
    }
    // Enough rows for three A4 pages.
    static void PrintRows()
    {
        // This computes the margins from the current printer and moves to the top one, so it comes
        // before the first row, once for each new printer.
        SetupPrinterPage();
        for (int i = 1; i <= 130; ++i) {
            PrintReportRow(Report(), {QStringLiteral("Row %1").arg(i), QStringLiteral("%1.50").arg(i)});
        }
        EndReportTable(Report());
    }

    // Hidden files count too, so that a job file left behind under a dotted name would also be
    // seen.
    QStringList FolderFiles() const { return QDir(folder_).entryList(QDir::Files | QDir::Hidden); }

    // Page 1 as a picture at 100 dots to the inch (one sixth of the
    // printer's pixels), without smoothing, so thin lines keep their
    // colour; kept where COINHARBOR_KEEP_PNG says.
    QImage RenderPageOne(const QString& name)
    {
        const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
        const QString folder = keep.isEmpty() ? TempPath() : keep;
        QDir().mkpath(folder);
        const QString stem = folder + QLatin1Char('/') + name;
        // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly
        // stem.png, which the return line loads; under another name the image would be null.
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("100"),
                                         QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
                                         QStringLiteral("no"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                         pdf_, stem});
        return QImage(stem + QStringLiteral(".png"));
    }
    // The colour within a pixel of the printer's spot (rounding of the scale).
    static bool Near(const QImage& page, double x, double y, QRgb colour)
    {
        // One pixel here is six of the printer's, so a thin line may land one pixel beside the
        // computed spot. For x = 2852 the division gives 475.3, cut to 475, and columns 474 to 476
        // are searched; one pixel of the exact colour is enough.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint at(int(x / 6) + dx, int(y / 6) + dy);
                if (page.valid(at) && (page.pixel(at) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    return true;
                }
            }
        }
        return false;
    }

    QString folder_;
    QString pdf_;
};

// The report is printed twice: into the PDF, and on a recording printer of the same size whose
// operations say which rows and lines belong where. The comparison rests on both printers
// measuring text alike; otherwise the pages would break at different rows.
TEST_F(PdfPrintTest, AThreePageReportReachesThePdf)
{
    ASSERT_TRUE(StartJob(true));
    // A4 (210 x 297 mm) at 600 pixels to the inch, as the device rounds it.
    const QSize area(ExportState().Printer->ScaleWidth(), ExportState().Printer->ScaleHeight());
    EXPECT_NEAR(area.width(), 210 / 25.4 * 600, 4);
    EXPECT_NEAR(area.height(), 297 / 25.4 * 600, 4);
    PrintRows();
    ASSERT_EQ(ExportState().Printer->Page(), 3);
    ASSERT_TRUE(EndPrintJob());
    // Only the finished file: the job file was renamed into place.
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("report.pdf")});

    // The same report on the recording printer tells where things are.
    auto recorder = std::make_shared<platform::RecordingPrinter>(area);
    ExportState().Printer = recorder;
    PrintRows();
    // Indexed by page number. Entry 0 stays 0, so the rows of page 1 start at 0 + 1 by the same
    // formula as on the later pages.
    int lastRowOnPage[4] = {0, 0, 0, 0};
    for (const PrinterOperation& op : recorder->Operations()) {
        if (op.kind == PrinterOperation::Kind::Text && op.text.startsWith(QStringLiteral("Row "))) {
            lastRowOnPage[op.page] = op.text.mid(4).toInt();
        }
    }
    ASSERT_GT(lastRowOnPage[1], 0);
    ASSERT_GT(lastRowOnPage[2], lastRowOnPage[1]);
    ASSERT_EQ(lastRowOnPage[3], 130);

    const QString date = FormatShortDate(TodaySerial());
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), QStringLiteral("-layout"), pdf_,
                                              QStringLiteral("-")});
        QStringList lines;
        // The -layout option pads the columns with spaces; dropping blank lines and simplifying
        // the others turns a padded row into plain text such as Row 7 7.50.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) {
                lines << line.simplified();
            }
        }
        QStringList expected;
        if (page == 1) {
            expected << date;
        }
        expected << QString::number(page) << QStringLiteral("Accounts") << QStringLiteral("Name Balance");
        for (int row = lastRowOnPage[page - 1] + 1; row <= lastRowOnPage[page]; ++row) {
            expected << QStringLiteral("Row %1 %1.50").arg(row);
        }
        EXPECT_EQ(lines, expected);
    }

    const QImage page = RenderPageOne(QStringLiteral("printed_report_page1"));
    ASSERT_FALSE(page.isNull());
    const auto near = [&](double x, double y, QRgb colour) { return Near(page, x, y, colour); };
    const QRgb grey = qRgb(192, 192, 192);
    const QRgb black = qRgb(0, 0, 0);
    // Counted so that the test cannot pass by finding no line or box to look at.
    int probes = 0;
    for (const PrinterOperation& op : recorder->Operations()) {
        if (op.page != 1) {
            continue;
        }
        const QRectF& r = op.place;
        if (op.kind == PrinterOperation::Kind::Line) {
            const QPointF middle = (r.topLeft() + r.bottomRight()) / 2;
            EXPECT_TRUE(near(middle.x(), middle.y(), grey)) << middle.x() << "," << middle.y();
            ++probes;
        } else if (op.kind == PrinterOperation::Kind::Box) {
            // The middle of each side of the frame.
            EXPECT_TRUE(near(r.left(), r.center().y(), black));
            EXPECT_TRUE(near(r.right(), r.center().y(), black));
            EXPECT_TRUE(near(r.center().x(), r.bottom(), black));
            EXPECT_TRUE(near(r.center().x() + 600, r.top(), black));
            ++probes;
        }
    }
    EXPECT_GT(probes, 10);
    // Outside the table the page is white.
    EXPECT_EQ(page.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PdfPrintTest, RightToLeftColumnLinesAreMirroredOnThePage)
{
    FoundationUi().RightToLeftLayout = true;
    ASSERT_TRUE(StartJob(true));
    const PrintedReport report{QString::fromUtf8("\u05d7\u05e9\u05d1\u05d5\u05e0\u05d5\u05ea 2026"),
                               {2000, -1, -1},
                               {QString::fromUtf8("\u05e9\u05dd"), QString::fromUtf8("\u05d9\u05ea\u05e8\u05d4")}};
    SetupPrinterPage();
    for (int i = 1; i <= 8; ++i) {
        PrintReportRow(report, {QStringLiteral("Row %1").arg(i), QStringLiteral("%1.50").arg(i)});
    }
    EndReportTable(report);
    const qint32 left = ExportState().PrintMarginLeft;
    const qint32 right = ExportState().PrintMarginRight;
    // The titles and eight rows make nine lines of text, so half way down is the middle of the
    // fifth, clear of the grey row lines that could be mistaken for the column line. Taken before
    // EndPrintJob, while the printer is still in the state.
    const double middle = (ExportState().PrintTableTop + ExportState().Printer->CurrentY()) / 2;
    ASSERT_TRUE(EndPrintJob());

    const QImage page = RenderPageOne(QStringLiteral("printed_report_page1_rtl"));
    ASSERT_FALSE(page.isNull());
    const QRgb grey = qRgb(192, 192, 192);
    // The line stands 2000 - 20 = 1980 pixels from the right margin instead of the left: with
    // margins 372 and 4589 that is at 2609 and not at 2352.
    EXPECT_TRUE(Near(page, right - 1980, middle, grey));
    EXPECT_FALSE(Near(page, left + 1980, middle, grey));
}

TEST_F(PdfPrintTest, ACancelledDialogOrAFailedJobLeavesNoFile)
{
    EXPECT_FALSE(StartJob(false));
    EXPECT_EQ(ExportState().Printer, nullptr);
    EXPECT_TRUE(FolderFiles().isEmpty());

    // The file fails once the first page goes out to it, at the first
    // page break.
    platform::SetPrintWriteFault([](qint64 written) { return written > 2000; });
    ASSERT_TRUE(StartJob(true));
    SetupPrinterPage();
    const std::shared_ptr<platform::PrinterModel> printer = ExportState().Printer;
    for (int i = 1; i <= 10; ++i) {
        PrintReportRow(Report(), {QStringLiteral("Row %1").arg(i), QStringLiteral("x")});
    }
    EXPECT_FALSE(printer->Failed());
    // PrintRows sets up the page again and starts over at the top of page 1; its 130 rows force
    // the page break at which the write fails. The rows after that must do no harm, and Page()
    // stays 1.
    PrintRows();
    EXPECT_TRUE(printer->Failed());
    EXPECT_TRUE(printer->Closed());
    EXPECT_EQ(printer->Page(), 1);
    EXPECT_FALSE(EndPrintJob());
    EXPECT_TRUE(FolderFiles().isEmpty());

    // A fault only at the end of the document.
    platform::SetPrintWriteFault({});
    ASSERT_TRUE(StartJob(true));
    PrintRows();
    // Set only after the last row, so that the page breaks pass and the fault is first met in
    // EndPrintJob.
    platform::SetPrintWriteFault([](qint64) { return true; });
    EXPECT_FALSE(EndPrintJob());
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(PdfPrintTest, APathThatCannotBeWrittenStartsNoJob)
{
    // The folder named missing is not created, so no file can be opened there and the job already
    // fails in StartPrintJob. StartJob reads pdf_ when called, so the path is changed first.
    pdf_ = folder_ + QStringLiteral("/missing/report.pdf");
    EXPECT_FALSE(StartJob(true));
    EXPECT_EQ(ExportState().Printer, nullptr);
    EXPECT_TRUE(FolderFiles().isEmpty());
}

}  // namespace
