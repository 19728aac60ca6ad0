// The dashboard page-layout chooser (wizard kind 14): eight thumbnails of
// page layouts in two lines of four; a click on one lays the page shown out
// that way at once (the click itself is handled with the detail window's
// presses), Next or the close box closes it.
#pragma once

inline constexpr int kPageLayoutWizard = 14;

// Opens the chooser for the dashboard page shown, its dialog at the point
// (x, y) of the view bar that was clicked.
void StartPageLayoutChooser(int x, int y);

// One thumbnail at offset pixels right of the thumbnails' left edge and at
// top: a 30 x 30 square split by the layout's codes, on a white square when
// it is the layout of the page shown. Nothing outside a dashboard page.
void DrawLayoutThumbnail(int offset, int top, int rows, int lowerPanes, int topPanes);

void RegisterPageLayoutChooser();
