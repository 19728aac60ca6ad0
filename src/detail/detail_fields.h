// Placing entries of the detail field table: value boxes with their labels
// on rows, boxes at given pixels, areas between rows, child-line squares and
// lines; the state changes of entries and the first page's range.
#pragma once

#include <QString>
#include <QtGlobal>

// Layout quantities of the detail window, in pixels.
int DetailRowHeight();  // RH
int DetailBoxHeight();  // BH
int DetailHalfGap();    // G
int DetailCanvasW();    // W
int DetailUsableW();    // U = W - 20
bool DetailRightToLeft();

void AddDetailField(quint8 labelCode, qint32 kind, int index, double row, double x, double width,
                    const QString& labelText, quint8 rtl);
void AddFieldAt(qint32 kind, int index, int left, int top, int right, int bottom, const QString& text, quint8 rtl);
void AddFieldOnRows(qint32 kind, int index, int left, double firstRow, int right, double lastRow, const QString& text,
                    quint8 rtl);
void AddFieldBetweenRows(qint32 kind, int index, double firstRow, double lastRow, double x, double width,
                         const QString& text, quint8 rtl);
void AddCellSquare(qint32 kind, int index, double row, int left);
void AddSeparatorLine(int index, double row);
void AddShortLine(int index, double row);

void SetFieldState(int index, bool active, bool visible, bool withLabel, bool repaint);
void ShowField(int index, bool repaint);
void HideField(int index, bool repaint);
void SetFieldRangeVisible(int first, int last, bool visible);
void SetDetailFieldRange();
void InitDetailPage0();

// An area's Bottom grown by the given pixels (the layouts' "Bottom + n").
void GrowFieldBottom(int index, int pixels);
