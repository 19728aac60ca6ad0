// Puts handheld transfer in place: its state reset with the program's, and
// the File menu's receive and send items connected when the main window is
// made.
#pragma once

void InstallHandheld();
