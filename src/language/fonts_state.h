// Program state of the fonts: the four font handles, the language's default
// faces, the painters' offsets and the sizes derived from the font (column
// templates, bottom bar, detail buttons, soft keyboard), and the calls up
// into the window that the font changes dress.
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

// The soft keyboard's size, set to its defaults and grown to the font by
// SetKeyboardKeySize. Its height follows from its rows x KeyHeight when it
// is shown.
struct SoftKeyboardGeometryState {
    int KeyboardWidth = 0;
    int KeypadWidth = 0;
    int KeyWidth = 0;
    int KeyHeight = 0;
    std::array<int, 5> RowOffsets{};
};

// Calls from the fonts up into the main window, its screens and the detail
// editor. Each is reset to its placeholder by ResetFontsState; the owner
// installs its own.
struct FontSeams {
    // The character set given to the canvases of the main window that take
    // it (instructions, main, detail, popup, the charts and their titles;
    // language/widgets/canvas_fonts.h puts canvases here). Placeholder:
    // recorded in PlaceholderFontCalls().
    std::function<void(qint32 charset)> SetCanvasesCharset;
    // The font handle given to the main drawing canvas (CurrentFont).
    // Placeholder: recorded in PlaceholderFontCalls().
    std::function<void(qint32 font)> SetMainCanvasFont;
    // The detail window's text box and its two labels: font size in points
    // and height in pixels. Placeholder: recorded in PlaceholderFontCalls().
    std::function<void(int pointSize, int height)> SetDetailTextBox;
    std::function<void(int pointSize, int height)> SetDetailLabels;
    // The list screens' rows per page after a font change. Placeholder:
    // counted in PlaceholderFontCalls().
    std::function<void()> SetMaxRecInPage;
    // The main window and its status line laid out right to left.
    // Placeholder: recorded in PlaceholderFontCalls().
    std::function<void(bool rightToLeft)> ApplyFormRightToLeft;
    // The start-up stages' size check of the display font. Placeholder:
    // counted in PlaceholderFontCalls().
    std::function<void()> CheckDavidFontSize;
    // The font every text of the window is measured in, given to the
    // canvases of SetCanvasesCharset so that they draw what was measured.
    // Placeholder: the font goes into PlaceholderFontCalls().
    std::function<void(const QFont& font)> SetCanvasesFont;
};

// What the placeholders of FontSeams received.
struct PlaceholderFontCallLog {
    std::vector<qint32> canvasCharsets;
    std::vector<qint32> mainCanvasFonts;
    int detailTextBoxSize = -1;
    int detailTextBoxHeight = -1;
    int detailLabelSize = -1;
    int detailLabelHeight = -1;
    int maxRecInPageCalls = 0;
    std::vector<bool> formRightToLeft;
    int davidSizeChecks = 0;
    std::vector<QFont> canvasFonts;
};

struct FontsState {
    // Font handles of the manager (0 none): lists, detail window and main
    // canvas; the second font; the list font; texts in the language's own
    // letters.
    qint32 CurrentFont = 0;
    qint32 SecondFont = 0;
    qint32 ListFont = 0;
    qint32 ScriptFont = 0;

    // The language's default face (already the face this system has, see
    // PlatformFaceName), its size and the manager's two extra numbers.
    QString ScriptFontName;
    quint8 FontPointSize = 0;
    std::array<qint32, 2> ScriptFontParams{};
    QString ListFontDefaultName;
    quint8 ListFontDefaultSize = 0;
    std::array<qint32, 2> ListFontParams{};

    // Pixels the painters add to text positions.
    quint8 ListTextOffset = 0;
    quint8 FontRowFit = 0;
    quint8 FieldTextOffset = 0;
    quint8 EditBoxOffset = 0;

    // The letter encoding of the script font (1 code-page letters, 2
    // Unicode).
    qint32 ScriptFontHebrewType = 0;
    qint32 ScriptFontRussianType = 0;

    // Widths of "00/00/00", "00/00", "00", "0000", "00", "000", "0000",
    // "0000000", "-0000000.00", "00/00" in the main window's font.
    std::array<qint16, 10> TemplateWidths{};
    // The left and right edges of the bottom bar's eight buttons.
    std::array<qint16, 9> BottomBarBounds{};
    // The detail window's three buttons, the captions' vertical offset and
    // the top of its first page (DetailPageTable entry 0).
    qint16 DetailButtonWidth = 0;
    qint16 DetailButtonTextOffset = 0;
    qint16 DetailFirstPageTop = 0;

    SoftKeyboardGeometryState SoftKeyboardGeometry;

    FontSeams Services;
};

FontsState& Fonts();
// Handles 0, everything empty, every seam its placeholder, an empty
// placeholder log. The font manager's own handles are not touched.
void ResetFontsState();
PlaceholderFontCallLog& PlaceholderFontCalls();
