// Measuring and fitting texts for the screens the program draws itself: the
// width and height of a text, a text cut to a width, and the visual order of
// a right-to-left text for places that cannot order it themselves. Drawing
// measured texts on canvases and labels is foundation/widgets/text_drawing.h.
//
// Every measure is taken in the main window's current font
// (FoundationUi().MainWindowFont), whatever font handle a caller passes, and
// rounded to whole pixels. The layout values read here (TextHeight,
// EditRowHeight, RightToLeftLayout, CenterX, CurrentFont) are in
// FoundationUi() and belong to the code that sets them.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

int GetTextWidth(const QString& text);
int GetCurrentFontTextWidth(const QString& text);
int GetCurrentFontTextHeight(const QString& text);
int GetFontTextWidth(qint32 fontHandle, const QString& text);
int GetFontTextHeight(qint32 fontHandle, const QString& text);

// Drops characters from the end until the text is no wider than width (a
// negative width empties it). No ellipsis is added.
void TruncateToWidth(QString& text, int width);

// The length of the longest beginning of text that, followed by suffix,
// measure finds no wider than width (0 when none is). The text is cut to
// width + 1 characters before anything is measured, since a character that
// shows takes a pixel at least, and the length is searched by halves: the
// time does not grow with what lies beyond the width, however long the text.
qsizetype FittingLength(const QString& text, int width, const std::function<int(const QString&)>& measure,
                        const QString& suffix = QString());

// The text with its right-to-left runs in visual order: runs come out in
// reverse order, right-to-left runs reversed with "(" and ")" mirrored, Latin
// runs (letters, digits, and the neutral ". /@" between or after them) kept
// in their own order.
QString ReverseRTLText(const QString& text);
