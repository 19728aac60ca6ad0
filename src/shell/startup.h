// The road from a program without a window to an open data folder, and the
// orderly end: StartProgram makes and shows the main window, its first
// activation prepares the window and runs StartUp, which tests the data
// folder; OpenDataAndStartWizard reads the folder's settings and starts the
// first-run wizard, whose finish runs the main-window stages.
#pragma once

#include <QString>

// The program's entry after the application object exists. False when the
// start could not go on (a program folder that cannot be filled); the
// message has been shown.
bool StartProgram();
// Tests: the main window closed (shut down in order) and destroyed.
void DestroyMainWindow();

QString FormatYieldsPeriod();
// The font probe: Qt offers a font family. Repaired once by registering
// the components again; a second failure is fatal.
void ObtainFontManager();
void RepairFontManager();
void RegisterComponents();
// Tests replace the probe.
void SetFontProbeForTest(bool (*probe)());

void FrmMainActivate();
void FrmMainDeactivate();
void PrepareMainWindow();
void SetDefaultWindowSize();
void StartUp();
void OpenDataAndStartWizard();
// The orderly end: every table the run holds is closed and folded, the data
// folder let go. Runs once; later calls do nothing.
void FrmMainUnload();
// The main window closed by the user: every other open window of the
// program is closed first (a window that keeps unsaved work asks and may
// refuse: false, and the program goes on), then FrmMainUnload. With no
// window left the event loop ends, so no window outlives the program.
bool CloseOtherWindowsAndUnload();
// The system's request to end (SIGTERM, SIGINT, SIGHUP), at any moment:
// every window taken down without asking, FrmMainUnload, and every running
// event loop ended.
void EndOnShutdownSignal();
