/*
 * Holds the one set of font state the program shares and hands it out by reference. A fresh state
 * has every seam recording into the shared call log, so font changes can run before the window
 * installs its own calls.
 */
#include "language/fonts_state.h"

namespace {

PlaceholderFontCallLog g_log;

FontSeams Placeholders()
{
    FontSeams seams;
    seams.SetCanvasesCharset = [](qint32 charset) { g_log.canvasCharsets.push_back(charset); };
    seams.SetMainCanvasFont = [](qint32 font) { g_log.mainCanvasFonts.push_back(font); };
    seams.SetDetailTextBox = [](int size, int height) {
        g_log.detailTextBoxSize = size;
        g_log.detailTextBoxHeight = height;
    };
    seams.SetDetailLabels = [](int size, int height) {
        g_log.detailLabelSize = size;
        g_log.detailLabelHeight = height;
    };
    seams.SetMaxRecInPage = [] { ++g_log.maxRecInPageCalls; };
    seams.ApplyFormRightToLeft = [](bool on) { g_log.formRightToLeft.push_back(on); };
    seams.CheckDavidFontSize = [] { ++g_log.davidSizeChecks; };
    seams.SetCanvasesFont = [](const QFont& font) { g_log.canvasFonts.push_back(font); };
    return seams;
}

FontsState Fresh()
{
    FontsState fonts;
    fonts.Services = Placeholders();
    return fonts;
}

FontsState g_fonts = Fresh();

}  // namespace

FontsState& Fonts()
{
    return g_fonts;
}

void ResetFontsState()
{
    // Replacing the whole state also drops the calls an owner installed, so they must be installed
    // again after a reset.
    g_fonts = Fresh();
    g_log = PlaceholderFontCallLog{};
}

PlaceholderFontCallLog& PlaceholderFontCalls()
{
    return g_log;
}
