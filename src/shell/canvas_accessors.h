// One small operation per property of the main window's three canvases and
// the detail text box's scroll bar, so no other code reaches those controls
// for their place, size, visibility or repainting; and the clearing of the
// drawing area.
#pragma once

void ClearAboutCanvas();
void SetAboutCanvasTop(double y);
void SetAboutCanvasLeft(double x);
int AboutCanvasHeight();
int AboutCanvasWidth();
int AboutCanvasLeft();
int AboutCanvasTop();
void ShowAboutCanvas();
void HideAboutCanvas();
bool IsAboutCanvasVisible();
// The popup canvas's place and size; a width or height of 0 or less is 0.
void PlacePopupCanvas(int left, int top, int width, int height);

bool IsDetailedCanvasVisible();
void SetDetailedCanvasTop(double y);
void SetDetailedCanvasLeft(double x);
int DetailedCanvasTop();
int DetailedCanvasLeft();
int DetailedCanvasWidth();
int DetailedCanvasHeight();
void RefreshDetailedCanvas();

void RefreshMainCanvas();
void SetMainCanvasDirection();
void ShowDetailedScrollBar();
void HideDetailedScrollBar();
// The detail text box's font size in points (its face kept) and its
// height; opening a field places and sizes it again.
void SetDetailTextBoxSize(int pointSize, int height);

// The drawing area painted white: the whole canvas, the list area down to
// the currency line, or the work area down to the canvas's bottom.
void ResetMainCanvasPens();
void ClearMainCanvas();
void ClearListArea();
void ClearWorkArea();
