// The fonts on the canvases: the canvases put behind the fonts' seams, and
// fonts compared by what a canvas draws.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class OVCanvas;

// Fonts().Services gives the character set and the measuring font to the
// canvases the first function lists and CurrentFont to the canvas the second
// returns, each read anew at every call (a null canvas is passed over).
void InstallCanvasFontSeams(std::function<std::vector<OVCanvas*>()> characterSetCanvases,
                            std::function<OVCanvas*()> mainCanvas);

// Whether the two texts' first characters measure the same in the font and
// the canvas draws them alike, pixel for pixel (the canvas takes the font's
// face and is cleared).
bool TextsLookAlike(OVCanvas& canvas, qint32 font, const QString& text1, const QString& text2);
