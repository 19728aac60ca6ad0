// Puts handheld transfer in place: its state reset with the program's.
#pragma once

void InstallHandheld();
