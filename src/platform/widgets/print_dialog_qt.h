// The print dialog as Qt's QPrintDialog: installed by the program at start
// (platform::SetPrintDialog) in place of the placeholder that cancels.
#pragma once

#include "platform/print/print_dialog.h"

class QPrinter;

namespace platform {

// A modal QPrintDialog offering the system's printers and a PDF file (A4
// unless the user picks another page). Without a QApplication nothing is
// shown and the job is cancelled.
std::unique_ptr<PrintTarget> ShowQtPrintDialog(const PrintDialogRequest& request);

// Where a printer set up by the dialog prints: its PDF file, through the
// job file of PdfFileTarget, or the system printer itself.
std::unique_ptr<PrintTarget> PrintTargetFor(std::unique_ptr<QPrinter> printer);

}  // namespace platform
