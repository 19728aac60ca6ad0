// The first-run wizard (kind 1): between opening the data folder and the
// main start-up it asks only the questions still open for the folder -
// welcome or upgrade, the terms, the country, the interface language, the
// main currency - and the start-up password when one is set. Its finish
// writes the answers of the pages that applied, then runs the main start-up.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {
class ListControl;
}

// The kind registered with the engine.
void RegisterFirstRunWizard();

// Whether page n (1 to 8) asks its question for this folder. Page 5 with a
// stored language that cannot be shown moves it into the answer and clears
// it (the font check has told why). Page 8 is decided on its own: False.
bool StartPageNeeded(int page);

// The system locale's country name, printable; "" when there is none.
QString GetSystemCountryName();
// The English name the country list uses for a locale's own name; other
// names unchanged.
QString EnglishCountryName(const QString& name);
// Language and currency of the answers from the chosen country.
void ApplyCountryDefaults();
// A plain message box without a title.
int ShowStartWizardMessage(const QString& text, int buttons);
// One more wrong password in this run; the third ends the program.
void CountWrongPassword();
// The terms of use into the detail text box.
void FillTermsText();
// The agreement the terms pages show, ending with the maker's address.
QString TermsOfUseText();

// A chosen interface language checked (its table, its version, its font):
// the answer's language becomes it, or on refusal "" with the list's
// selected row deselected. True when accepted.
bool ValidateChosenLanguage(platform::ListControl& list, const QString& name);

// The start and welcome pictures read from the program folder, once.
void LoadStartPictures();
