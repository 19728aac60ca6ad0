// Choosing a list row with the mouse: a press waits 250 ms (AFTimer1) for a
// second press or a double click, which open the record; else the row is
// selected and its menu of commands opens (closed by the shell's popup timer,
// popup_rows.h). The wait is a one-shot timer on the program's timer source.
#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QtGlobal>

inline constexpr int kClickWaitMs = 250;
inline constexpr qint32 kRowMenuCode = 6000;

// A left press on painted row `row`, column the 1-based column under it.
void PressOnListRow(int row, quint8 column);
void MainCanvasDblClick();
void AFTimer1Tick();
bool AFTimer1Running();

void SelectListRow(int row, bool openMenu);
// Takes the highlight off every painted row showing the selected record.
void InvertCurrentRecordRow();
void DecreaseSelectedCount();

// A row menu command's text (the common text 255/command).
QString CommandText(qint32 command);
// The row menu's entries (text, command) for the row, in their order.
QList<QPair<QString, qint32>> RowMenuItems(int row);
void ShowRowMenu(int row);
// The popup's width for its texts (separators not measured).
int FitPopupListWidth(const QList<QPair<QString, qint32>>& items);
// Where the row menu of `height` pixels opens for a row whose middle is y
// (window coordinates): its top.
// Where the row menu of itemCount items and the given width opens for the
// row whose middle is y (window pixels): beside the last press, downwards
// unless it would pass the bottom.
QRect PlaceRowMenu(int y, int itemCount, int width);
bool IsMatchingStatusPair(int a, int b);
// LS(0) filled with the row menu and shown at its place; hidden again.
void ShowRowMenuInList(const QList<QPair<QString, qint32>>& items, int width, int y);
// The top of MainCanvas in the window's pixels (0 without a window).
int MainCanvasTopInWindow();
void FastEditRecord(int row);
