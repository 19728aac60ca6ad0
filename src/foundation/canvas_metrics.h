// Font metrics at the canvases' resolution (96 dots per inch, logical
// pixels), so that what the program measures is what a canvas draws. They
// need no window: the engine measures with them too.
#pragma once

#include <QFont>
#include <QString>

// 96 dots per inch: 11.25 points are 15 pixels, on every screen.
inline constexpr int kCanvasDotsPerMeter = 3780;

// A text of several lines is as high as its lines and as wide as its widest
// (lines end at CR LF, CR or LF).
double CanvasTextWidth(const QFont& font, const QString& text);
double CanvasTextHeight(const QFont& font, const QString& text);
