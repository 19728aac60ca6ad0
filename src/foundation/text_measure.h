// Measuring and fitting texts for the screens the program draws itself: the
// width and height of a text, a text cut to a width, a text word-wrapped
// into a box (which also tells how tall it is), the framed title box of
// panels and dialogs, a centred status label, and the visual order of a
// right-to-left text for places that cannot order it themselves.
//
// Every measure is taken in the main window's current font
// (FoundationUi().MainWindowFont), whatever font handle a caller passes, and
// rounded to whole pixels. The layout values read here (TextHeight,
// EditRowHeight, RightToLeftLayout, CenterX, CurrentFont) are in
// FoundationUi() and belong to the code that sets them.
#pragma once

#include <QString>
#include <QtGlobal>

class OVCanvas;
class QLabel;

int GetTextWidth(const QString& text);
int GetCurrentFontTextWidth(const QString& text);
int GetCurrentFontTextHeight(const QString& text);
int GetFontTextWidth(qint32 fontHandle, const QString& text);
int GetFontTextHeight(qint32 fontHandle, const QString& text);

// Drops characters from the end until the text is no wider than width (a
// negative width empties it). No ellipsis is added.
void TruncateToWidth(QString& text, int width);

// Lays the text out in lines of the box (x boxX, width boxWidth, 3 pixels of
// margin on each side), advancing y by TextHeight per line, and draws the
// lines that fall between y = 0 and the canvas's height less bottomMargin,
// each lineGap pixels below its y (underlined when asked), in penColor.
// Lines outside are laid out but not drawn, so starting at y = -10000 and
// reading how far y moved measures the text's height.
void DrawWrappedText(OVCanvas& canvas, int& y, int boxWidth, int boxX, int lineGap, bool underline,
                     const QString& text, qint32 penColor, int bottomMargin);

// The frame of a panel or dialog page: a rounded box with a title strip of
// EditRowHeight and the caption in white (alignment 0 left, 1 right, other
// centred). Filled: a gradient ground with an inner rounded box in
// innerColor. The canvas takes the rounded window shape.
void DrawTitleBox(OVCanvas& canvas, qint32 frameColor, qint32 innerColor, const QString& caption, int alignment,
                  int width, int height, int captionMargin, bool filled);

// A one-line status text in the label: single-line frame, top 70, centred on
// CenterX, as wide as the text plus 4. The caller shows the label.
void ShowCenteredLabel(QLabel& label, const QString& text);

// The text with its right-to-left runs in visual order: runs come out in
// reverse order, right-to-left runs reversed with "(" and ")" mirrored, Latin
// runs (letters, digits, and the neutral ". /@" between or after them) kept
// in their own order.
QString ReverseRTLText(const QString& text);
