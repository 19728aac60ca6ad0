// The detail editor wired into the program: its state reset with every
// other subsystem's (ResetAllProgramState) and its functions behind the
// seams of the layers below.
#pragma once

void InstallDetailEditor();
