// The least form of the two step dialogs the start runs, until the wizards
// exist: the first-run wizard shows no page but the start-up password's, and
// the data-folder page asks for a folder when the data folder is unusable.
#pragma once

#include <QString>

// The current page of the start's step dialog (WizardState().Kind 1 or 25).
void StartPageStep(bool forward);
void StartPageFinished(bool fixBackForm, bool makeChanges);
// Next on the data-folder page: the typed folder is taken when it is
// usable (made with its parents when missing), else the page stays.
void DataFolderPageNext();
// The start-up password, asked until it is right; the third wrong entry
// ends the program. False when the user gave up (the program ends too).
void AskStartupPassword();
