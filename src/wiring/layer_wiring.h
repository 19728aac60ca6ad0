// The one place where the list screens and the detail editor meet: neither
// library links the other, so each reaches the other through its own seams,
// filled here once both are installed.
#pragma once

// Installs the detail editor and the list screens into the shell's seams and
// joins their seams to each other; after every reset of the program state.
void InstallProgramLayers();
void WireDetailAndLists();
// The routines of the running program put into the seams whose own
// installation leaves a recording stand-in (for its layer's tests).
void WireProgramRoutines();
