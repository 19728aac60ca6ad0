/*
 * Lets the font state reach the canvases without knowing them, and tests whether two texts come
 * out identical in a font by drawing both and comparing pixels. The installed functions ask for
 * their canvases at every call, so canvases created or replaced later are still found.
 */
#include "language/widgets/canvas_fonts.h"

#include <QFont>

#include <utility>

#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "platform/runtime/font_manager.h"

void InstallCanvasFontSeams(std::function<std::vector<OVCanvas*>()> characterSetCanvases,
                            std::function<OVCanvas*()> mainCanvas)
{
    FontSeams& seams = Fonts().Services;
    // Copied, not moved, because the next function needs the same callable.
    seams.SetCanvasesCharset = [canvases = characterSetCanvases](qint32 charset) {
        for (OVCanvas* canvas : canvases()) {
            if (canvas != nullptr) {
                canvas->SetFontCharset(charset);
            }
        }
    };
    seams.SetCanvasesFont = [canvases = characterSetCanvases](const QFont& font) {
        for (OVCanvas* canvas : canvases()) {
            if (canvas != nullptr) {
                canvas->SetFontName(font.family());
                canvas->SetFontSize(float(font.pointSizeF()));
                canvas->SetFontBold(font.bold());
            }
        }
    };
    seams.SetMainCanvasFont = [main = std::move(mainCanvas)](qint32 font) {
        // A null main canvas makes the call do nothing.
        if (OVCanvas* canvas = main()) {
            canvas->SetCurrentFont(font);
        }
    };
}

// Draws over the canvas and leaves its font, colours and content changed.
bool TextsLookAlike(OVCanvas& canvas, qint32 font, const QString& text1, const QString& text2)
{
    platform::FontManager& manager = platform::FontManagerService();
    int width1 = 0;
    int height1 = 0;
    int width2 = 0;
    int height2 = 0;
    manager.MeasureText(font, text1, 0, 1, width1, height1);
    manager.MeasureText(font, text2, 0, 1, width2, height2);
    // Equal sizes let one width1 by height1 loop cover both texts.
    if (width1 != width2 || height1 != height2) {
        return false;
    }
    // The canvas draws in its surface font: it takes the handle's face.
    const QFont drawn = manager.QtFont(font);
    canvas.SetCurrentFont(font);
    canvas.SetFontName(drawn.family());
    canvas.SetFontSize(float(drawn.pointSizeF()));
    canvas.SetFontBold(drawn.bold());
    canvas.SetBrushColor(0xFFFFFF);
    canvas.SetBackColor(0xFFFFFF);
    canvas.Cls();
    canvas.SetPenColor(0);
    canvas.DrawText(0, 0, text1, true);
    // The second text starts right below the first: at height 12, row 0 is compared with row 12
    // and row 11 with row 23. The canvas must therefore hold 2 * height1 rows.
    canvas.DrawText(0, height1, text2, true);
    for (int y = 0; y < height1; ++y) {
        for (int x = 0; x < width1; ++x) {
            if (canvas.Pixel(x, y) != canvas.Pixel(x, y + height1)) {
                return false;
            }
        }
    }
    return true;
}
