// The step dialog on the detail canvas: its frame, title, buttons and page
// area, the page's texts, and the places of the controls laid over it (the
// lists LS(0) to LS(2), the detail text box, the wizard grid). Coordinates
// are canvas pixels; the controls' are the canvas's place in the window
// plus an offset.
#pragma once

#include <QString>
#include <QtGlobal>

// The page area's colour, and the text box's outside wizards.
inline constexpr qint32 WizardPageColor = 0xC0E0FF;

// The dialog's width by the window's logical dots per inch (260, 290 or
// 350) and its height (EditRowHeight + 216).
int WizardDialogWidth();
int WizardDialogHeight();

void ShowWizardFrame();
QString GetWizardTitle();
void SetWizardPageMetrics();
void DrawWizardArrows();
void ClearWizardPage();
void DrawStartPicture();
void HideWizardControls();
void ClearWizardLine(int y);

// A paragraph from line position lineY (moved below it); lines above the
// page or reaching the button row are counted but not drawn.
void WriteWizardText(int& lineY, const QString& text);
void WriteStartPageLine(double line, const QString& text, bool singleLine);

int GetWizardListGap();
void PlaceWizardList(int n, int lines);
void MoveWizardList(int n, int lines);
void ShowWizardList();
void SetLsWidth(int minWidth);
void RePlaceChooserLists();

void ShowWizardTextBox();
void ShowWizardTextBoxAt(int lineY);
void PlaceWizardTextBox();
void PlaceWizardTextBoxOneLineDown();
void PlaceWizardTextBoxAtLine();
void PlaceWizardTextBoxAtLineTop();
void FixTextBoxAfterWizard();

void SetupWizardGrid(int columns);
void PlaceWizardGrid(int lines);

// The current page's controls placed again after the dialog was dragged.
void PlaceWizardControls();
