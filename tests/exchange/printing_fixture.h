// The printouts read back from the recording printer in a started program:
// the printer put in place as the print run's, the shown screen printed as
// the command does after the print dialog, the operations it recorded, and
// a PDF page rendered to a picture with pdftoppm.
#pragma once

#include "exchange_fixture.h"
#include "tool_run.h"

#include "exchange/print_command.h"

#include "datastore/table_access.h"
#include "export/export_state.h"
#include "export/print_frame.h"
#include "platform/print/recording_printer.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QImage>

#include <functional>

#include <map>
#include <memory>
#include <vector>

namespace exchange_test {

using platform::PrinterOperation;
using Kind = PrinterOperation::Kind;

class RecordingPrintTest : public ExchangeTest {
protected:
    using Operation = platform::PrinterOperation;

    void SetUp() override
    {
        ExchangeTest::SetUp();
        UsePrinter(kShortPage);
    }
    void TearDown() override
    {
        ExportState().Printer.reset();
        ExchangeTest::TearDown();
    }

    // A page about 16 rows high, as wide as A4: three pages need no more
    // than about forty rows.
    static constexpr QSize kShortPage{4961, 2400};

    void UsePrinter(QSize area)
    {
        printer_ = std::make_shared<platform::RecordingPrinter>(area);
        ExportState().Printer = printer_;
    }

    // The shown screen printed as the command does after the print dialog.
    void PrintScreen(qint32 screen, quint8 sub = 0)
    {
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
        PrintShownScreen();
        Settle();
    }

    const std::vector<Operation>& Ops() const { return printer_->Operations(); }
    double Left() const { return ExportState().PrintMarginLeft; }
    int Pages() const { return Ops().empty() ? 0 : Ops().back().page; }

    QStringList UnderlinedOn(int page) const
    {
        QStringList texts;
        for (const Operation& op : Ops()) {
            if (op.kind == Operation::Kind::Text && op.page == page && op.underline) {
                texts << op.text;
            }
        }
        return texts;
    }

    // The grey vertical lines at x, per page.
    std::map<int, int> ColumnLinesAt(double x) const
    {
        std::map<int, int> lines;
        for (const Operation& op : Ops()) {
            if (op.kind == Operation::Kind::Line && op.place.left() == x && op.place.right() == x &&
                op.colour == QColor(192, 192, 192)) {
                ++lines[op.page];
            }
        }
        return lines;
    }

    // The table opened for writing while write runs.
    static void AddToTable(int table, const std::function<void(AFCoreDatabase::Handle)>& write)
    {
        AFCoreDatabase::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(table, h, OpenModeReadWrite));
        write(h);
        AFCoreDatabase::CloseDatabase(h);
    }

    // A page of the PDF as a picture at the density, without smoothing;
    // kept where COINHARBOR_KEEP_PNG says.
    QImage RenderPdfPage(const QString& pdf, int page, int dotsPerInch, const QString& name) const
    {
        const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
        const QString folder = keep.isEmpty() ? TempPath() : keep;
        QDir().mkpath(folder);
        const QString stem = folder + QLatin1Char('/') + name;
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                 QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-aa"), QStringLiteral("no"),
                 QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem});
        return QImage(stem + QStringLiteral(".png"));
    }

    std::shared_ptr<platform::RecordingPrinter> printer_;
};

}  // namespace exchange_test
