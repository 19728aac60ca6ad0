// Every subsystem's state at a fresh start, with each one's calls up into
// the subsystems above it installed as far as they exist.
#pragma once

void ResetAllProgramState();

// A subsystem built above the shell adds its own reset, run after every
// other by each ResetAllProgramState (added once however often asked).
void AddProgramStateReset(void (*reset)());
