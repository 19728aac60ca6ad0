// Painting the detail field table on DetailedCanvas: every kind of entry,
// erasing to the window's background, the child pages inside their areas,
// the bottom buttons, the notices, and the field-help text.
#pragma once

#include <QString>
#include <QtGlobal>

class OVCanvas;

OVCanvas& DetailCanvas();

void PaintDetailFields(quint8 mode, int first, int last);
// Whether captions drawn on the canvases are turned round for display: by
// the language's direction and the order of its texts in force.
bool IsCaptionReversalNeeded();
void PaintDetailField(int index);
// The first page's labels and their tips written into the help panel.
void PaintDetailHelp();
void EraseDetailField(int index, bool withLabel);
void RefreshDetailField(int index);
void EraseDetailRect(int left, int top, int right, int bottom);
void SetDetailBackBrush();
void EraseChildPage(quint8 page);
void DrawDottedUnderline(int x1, int x2, int y);
void DrawWhiteBox(int left, int top, int right, int bottom);
void DrawChildPageScrollBar();
void DrawScrollBar(int x, int top, int height, int thumbOffset);

// The value of a coded field with its drop-down triangle.
void DrawCodedFieldValue(int index, int top, int bottom, const QString& text, qint32 colour);
void DrawDetailDropDownArrow(int x, int y, qint32 colour);

void DrawDetailButton(int index, int top, int bottom, qint32 penColour);
void DrawPersonPicture(int index, int y);

void PlaceDetailButtons();
bool HasThirdDetailButton();
void DrawDetailButtons();

void DrawDetailNotice(const QString& text);
void ShowPersonalFieldsNotice();
void ShowNoPersonsNotice();
void DrawMoreFieldsNotice();
void DrawPersonalFieldsNoteTop();

// A colour of the palette by its index 1 to 12 (black outside).
qint32 PaletteColour(qint32 index);
