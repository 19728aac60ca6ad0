// Presses on the detail canvas: the title bar's close box, the bottom
// buttons, the Back and Next of a wizard page drawn on the same canvas, a
// field of the current page, or, when nothing is hit, a drag of the window.
#pragma once

#include <QtGlobal>

#include <array>

class FrmMain;

// The page layouts the chooser (wizard kind 14) offers, by line and column,
// as (rows, lower-row panes, top-row panes).
inline constexpr std::array<std::array<std::array<quint8, 3>, 4>, 2> kOfferedPageLayouts{{
    {{{1, 1, 9}, {2, 1, 9}, {1, 2, 9}, {2, 1, 2}}},
    {{{2, 2, 9}, {3, 1, 9}, {3, 2, 9}, {2, 2, 3}}},
}};

// (x, y), in canvas pixels, lies in the title bar's close box.
bool InCloseBox(int x, int y);
// A press at (x, y) in canvas pixels.
void AFWidgetDetailed_MouseDown(int x, int y);
// The canvas's mouse events: the press remembered for a double click, the
// drag on every move, the drag ended by the release.
void DetailedCanvasMouseDown(int x, int y);
void DetailedCanvasDblClick();
void DetailedCanvasMouseMove(int x, int y);
void DetailedCanvasMouseUpDrag();
void DragDetailWindow(int x, int y);
// The first field of first..last of the current page under (x, y) opens
// its editor; no field starts a drag.
void DetailHitTest(int x, int y, int first, int last);
// Wizard kind 14: a thumbnail of the dashboard page layouts chosen.
void ChooseDashboardPageLayout(int x, int y);

// The text boxes, the popup lists and the date picker hidden.
void CloseDetailEditors();
void HideDetailTextBoxes();
// Every visible popup list but the one numbered keep hidden.
void HideOtherPopupLists(int keep);

// The detail canvas's and the popup lists' events connected to the editor.
void ConnectDetailInput(FrmMain& window);
