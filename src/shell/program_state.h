// Every subsystem's state at a fresh start, with each one's calls up into
// the subsystems above it installed as far as they exist.
#pragma once

void ResetAllProgramState();
