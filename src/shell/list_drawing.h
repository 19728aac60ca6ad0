// The list painters the settings screens draw with: rows, cells, the header
// row, the row colours, the picture under the list and the bottom bar's
// page buttons. Kept small and free of screen knowledge beyond the two
// settings screens, so the list screens can take them over whole.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <array>

struct ListDrawingState {
    // The alternating row colours: [0] odd rows, [1] even rows.
    std::array<qint32, 2> ListRowColors{0xFFFFFF, 0xFFFFFF};
    // Left x of each column; the last column ends at ListWidth.
    std::array<int, 8> ColumnX{};
    int ColumnCount = 0;
    // The line DrawCellText writes on, and the colour of its texts.
    int PaintRow = 0;
    qint32 CellTextColor = 0;
    // Added to the y of every cell text (1 under a Hebrew interface).
    int TextYOffset = 0;
    // Where the screen's picture was drawn under the list (empty: none).
    QRect PictureBox;
};

ListDrawingState& ListDrawing();
void ResetListDrawingState();

// The rectangle of list line n: x 0, y ListTop + n x row height - 1, the
// drawing area's width, row height - 1 high.
int ListRowHeight();
int ListRowTop(int line);

// The rows per page of the list screens from the list area and row height
// (at most 52, 0 when nothing fits), and the space left under the last row;
// both kept in ListPage().
void ComputeMaxRecInPage();

void PaintRowBackground(int line);
void DrawCellText(int column, const QString& text, bool rightAlign, qint32 font = 0);
void InvertListRow(int line);
// The header row (line 0) of the Options or System Status list.
void DrawColumnHeaders();
// The picture centred at the bottom of the list area; its top is cut at
// ListTop when it is taller than the room.
void DrawCanvasPicture(const QImage& picture);
// Before a list row is painted: a picture drawn where the row goes is
// cleared whole, so that no part of it shows beside or between the rows.
void ClearPictureUnderRow(int line);
// Options and System Status: a name column and a value column from x 150,
// or further right to hold the widest name, up to half the list.
void SetSettingsColumnPositions(int widestName = 0);

// The bottom bar runs from the right in a right-to-left layout, as the list
// above it: the canvas x of a bar x laid out left to right, and back (the
// mirror is its own inverse).
int BottomBarX(int x);
// The canvas x of button n's left and right edges (1 to 8), mirrored right
// to left.
int BottomBarButtonLeft(int button);
int BottomBarButtonRight(int button);
// The bottom-bar button (1 to 8) under the canvas x by the bar's bounds;
// the area of button 4 counts as button 5; 0 outside the bar.
int ToolbarButtonAt(int x);
void EnablePrevPageButtons();
void DisablePrevPageButtons();
