// The detail text box the wizards' pages type into, and the one-button
// message they answer a wrong entry with. Kept apart from the engine's
// header so that the pages that only need these rebuild little.
#pragma once

class QPlainTextEdit;
class QString;

QPlainTextEdit& WizardTextBox();
// The text in the program's message panel with one OK button and no title.
void ShowWizardMessage(const QString& text);
