// Puts the analysis screens behind the shell's and the lists' seams, and
// their state reset into every reset of the program's state.
#pragma once

void InstallAnalysisScreens();
