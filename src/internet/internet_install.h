// Puts internet sync in place: its state reset with the program's, the
// shell's internet seams filled, its working values reset with the
// settings' defaults.
#pragma once

void InstallInternetSync();
