#include "handheld/handheld_install.h"

#include "handheld/handheld_state.h"
#include "handheld/sync_window.h"
#include "handheld/transfer_start.h"

#include "shell/program_state.h"
#include "shell/shell_seams.h"

void InstallHandheld()
{
    // The transfer window's progress is the window's own from the start,
    // not only once the window was made.
    AddProgramStateReset([] {
        ResetHandheldState();
        InstallSyncWindowProgress();
    });
    ResetHandheldState();
    InstallSyncWindowProgress();
    ShellServices().ConnectHandheldMenu = [](FrmMain& window) { ConnectHandheldMenuItems(window); };
}
