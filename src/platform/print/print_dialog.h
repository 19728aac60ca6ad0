// The print dialog, one function that tests can answer: it offers the
// system's printers and a PDF file and hands back where the job goes, or
// nothing when the user cancels. The dialog itself is Qt Print Support,
// which links Qt Widgets: the program installs it at start
// (platform/widgets/print_dialog_qt.h); until then the placeholder cancels.
#pragma once

#include "platform/print/painted_printer.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

struct PrintDialogRequest {
    QString caption;
};

// The chosen target: the handler's answer when one is installed, else the
// installed dialog's. Null: cancelled.
std::unique_ptr<PrintTarget> ShowPrintDialog(const PrintDialogRequest& request);

using PrintDialogHandler = std::function<std::unique_ptr<PrintTarget>(const PrintDialogRequest&)>;
// Installs a handler that answers every print dialog (tests); an empty one
// restores the dialog. Returns the handler it replaces.
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler);

using PrintDialog = std::unique_ptr<PrintTarget> (*)(const PrintDialogRequest&);
// A null dialog restores the placeholder. Returns the dialog it replaces.
PrintDialog SetPrintDialog(PrintDialog dialog);
// The placeholder: shows nothing and cancels.
std::unique_ptr<PrintTarget> UnshownPrintDialog(const PrintDialogRequest& request);

}  // namespace platform
