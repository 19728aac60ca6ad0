// The wizards put into the shell's and the detail editor's seams, and the
// kinds of the start registered; after every reset of the program state.
#pragma once

void InstallWizards();
