// Measured texts drawn on the canvases and labels: a text word-wrapped into
// a box (which also tells how tall it is), the framed title box of panels and
// dialogs, and a centred status label. They measure as text_measure.h does,
// in the main window's font, with the layout values of FoundationUi().
#pragma once

#include <QString>
#include <QtGlobal>

class OVCanvas;
class QLabel;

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
// CenterX, as wide as the text in the label's font plus 4. The caller
// shows the label.
void ShowCenteredLabel(QLabel& label, const QString& text);
