// The bottom bar under the list: eight buttons drawn on MainCanvas, their
// frames, faces in three states and icons, and a press turned into the
// button's command.
#pragma once

#include <QString>
#include <QtGlobal>

class OVCanvas;

// The x span of button n (1 to 8) by the bar's bounds.
int ToolbarButtonLeft(int button);
int ToolbarButtonRight(int button);
// The bar's top (the list's bottom) and its bottom row.
int ToolbarTop();
int ToolbarBottom();

void DrawRoundedBox(int left, int top, int right, int bottom);
void FillButtonFace(int left, int top, int right, int bottom, qint32 colour);
// The same on another canvas (the step dialog's buttons).
void DrawRoundedBox(OVCanvas& canvas, int left, int top, int right, int bottom);
void FillButtonFace(OVCanvas& canvas, int left, int top, int right, int bottom, qint32 colour);
// The frame of a top bar's button from (left, top) to (right, bottom) by
// the bar style: the tab of the marked button is open at the bottom.
void DrawTopButtonFrame(bool marked, OVCanvas& canvas, int left, int top, int right, int bottom);
void DrawToolbarFrames();
void DrawToolbarButtons();
// Button n's icon in the colour; 255 every button.
void DrawToolbarIcon(int button, qint32 colour);
void RedrawToolbar();
// The face of a button whose state went from oldState to state.
void DrawToolbarButtonFace(int button, int oldState, int state);

void PressToolbarButton(int button);
void ReleaseToolbarButton(int button);
// A press on the bar at x.
void ToolbarButtonClick(int x);
// The bar's tooltips: the text for the pointer at x on the shown screen
// (empty: no tip), the balloon shown over its button or removed.
QString ToolbarTipText(int x);
void ShowToolbarTip(int x);
void DisplayButtonsToolTip(int button, const QString& text);
