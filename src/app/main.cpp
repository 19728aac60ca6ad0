/*
 * Brings the program up, runs its event loop and takes it down again. The dialog hooks are set
 * first, then the single-instance claim decides whether this process goes on at all. Only the
 * first copy resets the state, installs the layers and starts the program.
 */
#include "platform/runtime/shutdown_signals.h"
#include "platform/runtime/single_instance.h"
#include "shell/frm_main.h"
#include "shell/program_state.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "wiring/layer_wiring.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/print_dialog_qt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvantec"));
    QApplication::setApplicationName(QStringLiteral("Coinharbor"));
    platform::SetMsgBoxDialog(platform::ShowMessageDialog);
    platform::SetPrintDialog(platform::ShowQtPrintDialog);

    // One running copy per user: a later start brings the first to the front.
    platform::SingleInstance instance;
    switch (instance.ClaimOrHandOver()) {
    case platform::SingleInstance::Claim::HandedOver:
        return 0;
    case platform::SingleInstance::Claim::Failed:
        return 1;
    case platform::SingleInstance::Claim::First:
        break;
    }
    QObject::connect(&instance, &platform::SingleInstance::ActivationRequested, [] {
        // MainWindow() can be null, and a request arriving then does nothing.
        if (FrmMain* window = MainWindow()) {
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
    });
    // A signal or the session's end shuts down in order, whatever is open.
    platform::InstallShutdownSignals(EndOnShutdownSignal);
    QObject::connect(&app, &QApplication::aboutToQuit, [] { FrmMainUnload(); });

    // Reset comes before the layers are installed, so it cannot undo what they put in place.
    ResetAllProgramState();
    InstallProgramLayers();
    if (!StartProgram()) {
        return 1;
    }
    const int result = QApplication::exec();
    // By now aboutToQuit has run FrmMainUnload, so the window is unloaded before it is destroyed.
    DestroyMainWindow();
    platform::UninstallShutdownSignals();
    return result;
}
