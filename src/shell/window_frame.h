// The main window's frame: the drawing area's geometry, the classic view,
// the dashboard pages and the site views with their splitters, the minimum
// size, the resize handler and the relayout that follows every size change.
#pragma once

#include "shell/frm_main.h"

// Gives the lower layers what they ask of the window: its size for the
// layout metrics, the shown screen, the view, the progress bar, the popup
// canvas, the pickers and the fonts' canvases.
void InstallWindowFrame();

void SetMainCanvasSize();
void SetMainCanvasWidth(int width);
void SetMainCanvasHeight(int height);
int GetMainCanvasHeight();

void ApplyViewType(bool resize);
// The splitter grips of the view shown: the main one in every view but the
// classic, the pane grips on the dashboard pages only.
void ShowViewGrips();
void ViewEnhancedClick();

// Pointer events of a splitter grip, x in pixels relative to the grip.
void SplitterMouseDown(Splitter grip, int x);
void SplitterMouseMove(Splitter grip, int x);
void SplitterMouseUp(Splitter grip, int x);
void ShowSplitterBar(int position, int top, int bottom);
void MoveSplitterBar(int gripLeft, int pointerX);
void EndSplitterDrag(Splitter grip, int pointerX);

void ShowSiteBrowserPane();
void SetDefaultSplitterRatios();
void ComputeSplitterPositions();
void PlaceSplitterImages();
void LayoutDashboard(bool redraw);
void SetStatusLineText();
void EnsureMinimumWindowSize(bool centre);
void FrmMainResize();
// Writes "WindowsState" ("2" maximised, else "0") once the start has shown
// the window in its saved state; a minimised window records nothing. A
// window manager may tell the new state after the resize it comes with, so
// the window's state change records it too.
void RecordWindowsState();
void RelayoutMainWindow();
void ReshowCurrentScreen();
void DrawBarSeparator();
void ApplyFormRightToLeft();

// Pixels of a length in twips at the screen's density.
int TwipsToPixels(double twips);
