/*
 * Draws the rows, cells, header and picture of a list on the main window's canvas and maps
 * bottom-bar positions to buttons. The painters share one state record: PaintRow, CellTextColor
 * and the column positions have to be set before DrawCellText, which takes only the column and the
 * text. ComputeMaxRecInPage comes before DrawCanvasPicture, because the picture is placed by the
 * spare height it stores. The picture's box is then kept until a row painted over it clears it.
 */
#include "shell/list_drawing.h"

#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/settings_state.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"

#include <algorithm>

namespace {

ListDrawingState g_drawing;

constexpr int kMaxRowsPerPage = 52;
constexpr qint32 kWhite = 0xFFFFFF;

OVCanvas& Canvas()
{
    return *MainWindow()->MainCanvas;
}

// Pen and brush get the same colour, so the rectangle has no visible outline. Both stay set on the
// canvas afterwards.
void FillRect(int x, int y, int width, int height, qint32 colour)
{
    OVCanvas& c = Canvas();
    c.SetBrushStyle(0);
    c.SetBrushColor(colour);
    c.SetPenColor(colour);
    c.DrawRectangle(x, y, width, height);
}

// Index 0, negative indexes and those past the table give the fallback; entry 0 of the table is
// never returned.
qint32 ChartColor(qint32 index, qint32 fallback)
{
    const ChartColorTable& colours = Shell().ChartColors;
    return index >= 1 && index < qint32(colours.size()) ? colours[std::size_t(index)] : fallback;
}

}  // namespace

ListDrawingState& ListDrawing()
{
    return g_drawing;
}

void ResetListDrawingState()
{
    g_drawing = ListDrawingState{};
}

int ListRowHeight()
{
    return LayoutMetrics().RowMetrics[0];
}

int ListRowTop(int line)
{
    return LayoutMetrics().ListTop + line * ListRowHeight() - 1;
}

void ComputeMaxRecInPage()
{
    const LayoutMetricsState& m = LayoutMetrics();
    ListPageState& page = ListPage();
    const int height = ListRowHeight();
    // With ListTop 60, ListBottom 500, RowMetrics[3] 20 and rows of 20, the span is 422 and 21
    // rows fit. A WorkHeight of 520 then leaves 520 - 420 - 60 = 40 spare. The height test below
    // also prevents a division by zero.
    const int span = m.ListBottom - m.ListTop - m.RowMetrics[3] + 2;
    const int rows = height > 0 && span > 0 ? std::min(span / height, kMaxRowsPerPage) : 0;
    page.MaxRecInPage = rows;
    page.ListSpareHeight = Shell().WorkHeight - rows * height - m.ListTop;
}

void PaintRowBackground(int line)
{
    if (!Settings().AlternateRowColors) {
        return;
    }
    const qint32 colour = g_drawing.ListRowColors[line % 2 == 1 ? 0 : 1];
    FillRect(0, ListRowTop(line), Shell().ScreenSize.width(), ListRowHeight() - 1, colour);
}

// A column outside 0 to 7 gets no width, as left and right both stay at ListWidth. ColumnCount
// must not exceed 8, or column 7 would read past the end of ColumnX.
void DrawCellText(int column, const QString& text, bool rightAlign, qint32 font)
{
    OVCanvas& c = Canvas();
    const int listWidth = Shell().ListWidth;
    const int rowTop = g_drawing.PaintRow * ListRowHeight() + LayoutMetrics().ListTop;
    const int y = rowTop + g_drawing.TextYOffset - 1;
    int left = listWidth;
    int right = listWidth;
    if (column >= 0 && column <= 7) {
        left = std::min(g_drawing.ColumnX[std::size_t(column)], listWidth);
        right = column + 1 >= g_drawing.ColumnCount ? listWidth : g_drawing.ColumnX[std::size_t(column + 1)];
    }
    const int available = std::max(0, right - left - 3);
    // The font has to be chosen before the text is cut, since the cut measures with the font in
    // force.
    if (font > 0) {
        c.SetCurrentFont(font);
    }
    const QString shown =
        text.left(FittingLength(text, available, [&c](const QString& part) { return c.TextWidth(part); }));
    if (Settings().ColumnSeparatorLines && column > 0) {
        const int lineX = FoundationUi().RightToLeftLayout ? listWidth - left : left;
        c.SetPenColor(ChartColor(Settings().ColumnSeparatorColorIndex, 0));
        c.DrawLine(lineX, rowTop - 1, lineX, rowTop + ListRowHeight() - 1);
    }
    // The whole cell is mirrored. In a list 400 wide, a column from 0 to 150 starts at x 250;
    // right-aligned text 40 wide moves by 147 - 40 = 107 and, with the margin of 2, runs from 359
    // to 399.
    int x = FoundationUi().RightToLeftLayout ? listWidth - right : left;
    if (rightAlign) {
        x += available - c.TextWidth(shown);
    }
    x = std::min(x + 2, listWidth);
    c.SetPenColor(g_drawing.CellTextColor);
    c.DrawText(x, y, shown, true);
    if (font > 0) {
        c.SetCurrentFont(Fonts().CurrentFont);
    }
}

void InvertListRow(int line)
{
    Canvas().InvertRectangle(0, ListRowTop(line), Shell().ScreenSize.width(), ListRowHeight() - 1);
}

void DrawColumnHeaders()
{
    const qint32 screen = Shell().CurrentScreenType;
    if (screen != ShellScreen::Options && screen != ShellScreen::SystemStatus) {
        return;
    }
    FillRect(0, ListRowTop(0), Shell().ScreenSize.width(), ListRowHeight() - 1,
             ChartColor(Settings().HeaderRowColorIndex, Shell().DarkGreyColor));
    g_drawing.CellTextColor = kWhite;
    g_drawing.PaintRow = 0;
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    DrawCellText(0, GetResourceText(61, screen == ShellScreen::Options ? 50 : 51), rightToLeft);
    DrawCellText(1, GetResourceText(61, 52), rightToLeft);
}

void DrawCanvasPicture(const QImage& picture)
{
    if (picture.isNull()) {
        return;
    }
    const int listTop = LayoutMetrics().ListTop;
    const int x = (Shell().ScreenSize.width() - picture.width()) / 2;
    // The picture's bottom meets the end of the last full row. With WorkHeight 520, spare height
    // 40 and a picture 450 high, y is 30; under a ListTop of 60 the upper 30 lines are cut and 420
    // are drawn.
    const int y = Shell().WorkHeight - picture.height() - ListPage().ListSpareHeight;
    const int cut = std::max(0, listTop - y);
    Canvas().DrawImage(x, y + cut, picture.width(), picture.height() - cut, picture, 0, cut, 0);
    g_drawing.PictureBox = QRect(x, y + cut, picture.width(), picture.height() - cut);
}

void ClearPictureUnderRow(int line)
{
    // Only the vertical overlap counts. Emptying the box afterwards makes the calls for later rows
    // return at once.
    QRect& box = g_drawing.PictureBox;
    if (box.isEmpty() || ListRowTop(line) + ListRowHeight() <= box.top() || ListRowTop(line) > box.bottom()) {
        return;
    }
    FillRect(box.x(), box.y(), box.width(), box.height(), kWhite);
    box = QRect();
}

// In a list 400 wide, a name of 180 puts the value column at 185 and a name of 300 puts it at 200.
// The inner maximum keeps the upper limit from falling below 150 in a narrow list, which
// std::clamp requires.
void SetSettingsColumnPositions(int widestName)
{
    g_drawing.ColumnCount = 2;
    g_drawing.ColumnX = {};
    // A name longer than the fixed column in some languages would be cut
    // with the value column's room free beside it; the value keeps half.
    // The 5 is the cell's margins (DrawCellText keeps 3 and starts at 2).
    g_drawing.ColumnX[1] = std::clamp(widestName + 5, 150, std::max(150, Shell().ListWidth / 2));
}

int BottomBarX(int x)
{
    return FoundationUi().RightToLeftLayout ? Fonts().BottomBarBounds[8] - x : x;
}

int BottomBarButtonLeft(int button)
{
    const auto& bounds = Fonts().BottomBarBounds;
    const int b = std::clamp(button, 1, 8);
    // Mirroring swaps the two edges, so the smaller one is the left. With bounds 0 and 100 in a
    // bar of 800, button 1 runs from 700 to 800.
    return std::min(BottomBarX(bounds[std::size_t(b - 1)]), BottomBarX(bounds[std::size_t(b)]));
}

int BottomBarButtonRight(int button)
{
    const auto& bounds = Fonts().BottomBarBounds;
    const int b = std::clamp(button, 1, 8);
    return std::max(BottomBarX(bounds[std::size_t(b - 1)]), BottomBarX(bounds[std::size_t(b)]));
}

int ToolbarButtonAt(int canvasX)
{
    const int x = BottomBarX(canvasX);
    const auto& bounds = Fonts().BottomBarBounds;
    for (int button = 1; button <= 8; ++button) {
        // A shared edge belongs to the button that starts there, so no x matches two buttons.
        if (x >= bounds[std::size_t(button - 1)] && x < bounds[std::size_t(button)]) {
            return button == 4 ? 5 : button;
        }
    }
    return 0;
}

void EnablePrevPageButtons()
{
    ShellServices().SetToolbarButtonState(1, 0);
    ShellServices().SetToolbarButtonState(2, 0);
}

void DisablePrevPageButtons()
{
    ShellServices().SetToolbarButtonState(1, 2);
    ShellServices().SetToolbarButtonState(2, 2);
}
