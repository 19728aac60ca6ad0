#include "handheld/handheld_install.h"

#include "handheld/handheld_state.h"

#include "shell/program_state.h"

void InstallHandheld()
{
    AddProgramStateReset(&ResetHandheldState);
    ResetHandheldState();
}
