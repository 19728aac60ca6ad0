// The main-window stages that turn an opened data folder into a working
// window: language table, fonts and keyboard, the verification of every
// table, the screens' start values, the window state, the view and the
// first screen, and the sync scheduler.
#pragma once

// The stages in order; each writes its number to StartupStage first.
void InitMainForm();
// No outside keyboard component exists: the program's own keyboard is used.
void CreateKeyboardObject();
// Source 0 stands for the country's default source: the setting takes it.
void SetDefaultRateSource();
// FontRowFit from the display font's height against the edit row height.
void CheckDavidFontSize();
