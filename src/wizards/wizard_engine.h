// The wizard engine: one step dialog at a time on the detail canvas, its
// state in the shell's WizardState(). The common start, the showing of a
// page around the kind's own page code, the moves and jumps between pages,
// Next, Back and list clicks handed to the running kind, the finish, the
// scrolling of long pages and the checks several kinds share.
#pragma once

#include <QString>
#include <QtGlobal>

void PrepareWizardStart();
// The running kind set with its page count and page, and that page shown.
void StartWizardKind(int kind, int pageCount, int page);
void ShowWizardStep(bool forward, bool keepScroll);
void GoWizardPage(bool forward);
// To page n; pages that do not apply there are passed forward.
void JumpToWizardPage(int page);
void WizardNext();
void WizardBack();
void WizardListClick(int list);
void WizardFinished(bool fixBackForm, bool makeChanges);

// The running kind's first page: 0 in the import and export wizards.
int WizardFirstPage();
// A page's own start: the frame drawn when it is not shown yet.
void BeginWizardPage();

// The height of the whole text lines that fit in the page (0 without a
// text height).
int WizardScrollStep();
void ScrollWizardPage(bool down);
// A place on a long page moved down to the next whole line: the page
// scrolls by whole lines, and a line standing between two of them (after a
// gap of a few pixels) would be drawn at neither step.
int OnWholeLine(int place);
// Next and Back on a long page: true when they scrolled it instead.
bool ScrollWizardPageOnNext();
bool ScrollWizardPageOnBack();
// The wheel and the paging keys on the shown page, when the running kind
// says it is long (WizardKindModule::LongPage): moved by steps whole bands,
// down for positive steps, at most to its last band or its top; true when
// it moved.
bool ScrollLongWizardPage(int steps);
// The wheel over the step dialog (a band for each notch, a touchpad's small
// turns gathered) and, while a wizard page shows, Page Up, Page Down,
// Ctrl+Home and Ctrl+End in the main window scroll a long page; an event
// that moved it goes no further. Installed once for the application.
void InstallLongPageInput();

void ShowNoSelectionMessage();
// The item data of LS(0)'s chosen row; without one, the no-selection
// message and false.
bool ChosenWizardRow(qint32& data);
// A name page: the prompt, then the text box on the line after it holding
// the name, with the focus.
void ShowWizardNamePage(const QString& prompt, const QString& name);
// The text box's text; a blank one is refused with language text 61/n.
bool TypedWizardName(int messageNumber, QString& name);
bool ContainsAnyChar(const QString& text, const QString& chars);
bool IsValidEmailAddress(const QString& text);
void RestoreListsAfterWizard();
