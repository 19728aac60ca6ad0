// What a new user meets on an empty screen: a short explanation of what to
// do first, pointing at the control to use with the moving help arrow or the
// blinking menu pointer; the next step once the first account or action
// exists; and the one-time usage tips of the message panel.
#pragma once

#include <QString>
#include <QtGlobal>

// True when the current screen got hints (the caller then draws no list).
bool ShowEmptyScreenHints();
// After a list was drawn: the next step, once.
void ShowNextStepHint();
// Stops the help arrow (erasing it) and the menu pointer; hides the
// instruction banner.
void HideHelpArrowAndInstructions();
// While the help arrow runs: stops it and repaints the list area.
void StopHelpArrow();

// While no provident-fund yield is loaded: offers to load the fund files
// from a folder the user chooses, at most once a minute (as the yields
// table's own messages), and says how the load went. True when files were
// loaded.
bool OfferFundFilesLoad();

// The box hint texts are laid out in.
int HintBoxLeft();
int HintBoxWidth();
// Draws a hint text in the hint box on the drawing area; y moves below it.
void DrawHintText(int& y, const QString& text, qint32 penColor, int bottomMargin);
// Hint texts 60/first and 60/second (none when 0 or less) at y, and a help
// arrow moving up at arrowX from startY towards limit. Returns the y below
// the text.
int ShowHintWithArrow(int first, int second, int y, int arrowX, int startY, int limit);
// Hint text 60/textNumber in a box above the bottom bar, and a help arrow
// moving down towards the bottom bar's button.
void ShowHintBox(int textNumber, int button);
void DrawNextStepHintText(int textNumber);
int MeasureHintText(const QString& text, int width);
QString TextUpToFirstDot(const QString& text);
bool HasExactlyOneAction();

// The title of usage tips.
QString GetTipTitle();
// Shows usage tip `tip` (text 71/textNumber) in the message panel unless the
// user asked not to see it again: 0 when shown, -1 when not.
int ShowUsageTip(quint8 tip, qint32 textNumber, quint8 extra);
