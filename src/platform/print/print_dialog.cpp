/*
 * Routes a print request to a handler when one is installed, else to a dialog function; both slots
 * are process-wide, and their setters return the previous value so that a caller can put it back.
 */
#include "platform/print/print_dialog.h"

namespace platform {

namespace {

PrintDialogHandler g_handler;
PrintDialog g_dialog = UnshownPrintDialog;

}  // namespace

std::unique_ptr<PrintTarget> UnshownPrintDialog(const PrintDialogRequest& /*request*/)
{
    return nullptr;
}

std::unique_ptr<PrintTarget> ShowPrintDialog(const PrintDialogRequest& request)
{
    if (g_handler) {
        return g_handler(request);
    }
    return g_dialog(request);
}

PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler)
{
    PrintDialogHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

PrintDialog SetPrintDialog(PrintDialog dialog)
{
    const PrintDialog previous = g_dialog;
    // Keeps g_dialog non-null, as ShowPrintDialog calls it without a check.
    g_dialog = dialog != nullptr ? dialog : UnshownPrintDialog;
    return previous;
}

}  // namespace platform
