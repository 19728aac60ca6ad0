/*
 * Registers the state reset and also runs it once, so the progress calls are filled before any
 * copy can use them.
 */
#include "handheld/handheld_install.h"

#include "handheld/handheld_state.h"
#include "handheld/transfer_start.h"

#include "shell/program_state.h"
#include "shell/shell_seams.h"

void InstallHandheld()
{
    AddProgramStateReset(&ResetHandheldState);
    ResetHandheldState();
    ShellServices().ConnectHandheldMenu = [](FrmMain& window) { ConnectHandheldMenuItems(window); };
}
