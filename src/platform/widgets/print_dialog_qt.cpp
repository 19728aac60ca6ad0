/*
 * Runs the print dialog on a QPrinter and turns the accepted printer into a print target. The
 * dialog writes the user's choices into that printer, and PrintTargetFor then reads them to choose
 * between a PDF file and the system printer. A null target means that nothing is to be printed.
 */
#include "platform/widgets/print_dialog_qt.h"

#include "platform/print/printer_model.h"

#include <QApplication>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

// A system printer's job: the pages go to the spooler as the painter ends.
class SystemPrinterTarget : public PrintTarget {
public:
    // Takes ownership: the device handed out by Device() lives only as long as this target.
    explicit SystemPrinterTarget(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

    QPagedPaintDevice* Device() override { return printer_.get(); }
    QString DeviceError() const override
    {
        return printer_->printerState() == QPrinter::Error ? QStringLiteral("The printer reported an error.")
                                                           : QString();
    }
    bool Commit() override { return printer_->printerState() != QPrinter::Error; }
    void Abort() override { printer_->abort(); }

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace

std::unique_ptr<PrintTarget> PrintTargetFor(std::unique_ptr<QPrinter> printer)
{
    if (!printer) {
        return nullptr;
    }
    // Only the file name and page layout pass on to the PDF target; the QPrinter itself is
    // dropped.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        return std::make_unique<PdfFileTarget>(printer->outputFileName(), printer->pageLayout());
    }
    // Replaces the resolution that HighResolution mode chose, and must come before a painter
    // begins on the printer.
    printer->setResolution(PrinterModel::kDotsPerInch);
    return std::make_unique<SystemPrinterTarget>(std::move(printer));
}

std::unique_ptr<PrintTarget> ShowQtPrintDialog(const PrintDialogRequest& request)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return UnshownPrintDialog(request);
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Set before the dialog opens, so that A4 is where the user starts and a page picked there
    // replaces it.
    printer->setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(printer.get());
    if (!request.caption.isEmpty()) {
        dialog.setWindowTitle(request.caption);
    }
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) {
        return nullptr;
    }
    return PrintTargetFor(std::move(printer));
}

}  // namespace platform
