/*
 * Turns text into pixels on a canvas or label, with positions worked out from measured widths and
 * the layout values in FoundationUi(). The three functions don't call each other and keep no state
 * of their own. DrawWrappedText hands its result back through y, so a caller can stack texts or
 * only measure one. The two canvas functions leave their last pen behind, and DrawTitleBox its
 * brush and font too, so later drawing has to set its own.
 */
#include "foundation/widgets/text_drawing.h"

#include "foundation/canvas_metrics.h"
#include "foundation/color_values.h"
#include "foundation/pixel_shapes.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"

#include <QLabel>
#include <QTextBoundaryFinder>

// Fills each line greedily: whole words first, single characters only when not even one word fits.
// It sets the pen colour but no font. On return y stands below the last line laid out, except
// where the coordinate limit ended the loop.
void DrawWrappedText(OVCanvas& canvas, int& y, int boxWidth, int boxX, int lineGap, bool underline,
                     const QString& text, qint32 penColor, int bottomMargin)
{
    if (boxWidth < 0) {
        return;
    }
    const FoundationUiState& ui = FoundationUi();
    const int textHeight = ui.TextHeight;
    // Keeps y well below 32767. With TextHeight 16 and lineGap 2 the limit is 32700 - 32 - 2 =
    // 32666.
    const int coordinateLimit = 32700 - 2 * textHeight - lineGap;
    const int bottomLimit = canvas.MyHeight() - bottomMargin;
    const int usableWidth = boxWidth - 6;
    // A box narrower than 8 pixels (8 - 6 = 2) or an empty text leaves y unmoved, so it measures
    // as no height.
    if (usableWidth < 2 || text.isEmpty()) {
        return;
    }
    const int length = int(text.size());
    int position = 0;
    while (position < length) {
        // Whole words (each with its trailing blank) while they fit.
        int lineEnd = position;
        int lineWidth = 0;
        while (lineEnd < length) {
            const int blank = int(text.indexOf(QLatin1Char(' '), lineEnd));
            // The trailing blank belongs to the word and counts in its width, so a word that would
            // fit only without its blank moves to the next line.
            const int wordEnd = blank < 0 ? length : blank + 1;
            const int wordWidth = canvas.TextWidth(text.mid(lineEnd, wordEnd - lineEnd));
            if (lineWidth + wordWidth > usableWidth) {
                break;
            }
            lineWidth += wordWidth;
            lineEnd = wordEnd;
        }
        // A word wider than the box is broken between its characters.
        if (lineEnd == position) {
            const int blank = int(text.indexOf(QLatin1Char(' '), position));
            const int wordEnd = blank < 0 ? length : blank + 1;
            // When not even the first character fits, lineEnd stays at position. The pass then
            // yields an empty line, y still grows, and the coordinate limit ends the loop.
            while (lineEnd < wordEnd) {
                const int charWidth = canvas.TextWidth(text.mid(lineEnd, 1));
                if (lineWidth + charWidth > usableWidth) {
                    break;
                }
                lineWidth += charWidth;
                ++lineEnd;
            }
            // Not before a mark that may not open a line (a closing
            // question mark of a text without blanks): it goes down with
            // the character before it.
            if (lineEnd > position && lineEnd < wordEnd) {
                QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
                breaks.setPosition(lineEnd);
                const qsizetype back = breaks.isAtBoundary() ? lineEnd : breaks.toPreviousBoundary();
                // A boundary at or before position would leave nothing on this line, so the cut
                // between characters stands then. This also covers the -1 that the finder answers
                // when there is no earlier boundary.
                if (back > position && back < lineEnd) {
                    lineEnd = int(back);
                    // The line became shorter, and both the right-to-left x and the underline
                    // depend on its exact width.
                    lineWidth = 0;
                    for (int i = position; i < lineEnd; ++i) {
                        lineWidth += canvas.TextWidth(text.mid(i, 1));
                    }
                }
            }
        }

        // The last pixel row of the line must lie above bottomLimit. With bottomLimit 90, lineGap
        // 2 and TextHeight 16, y = 72 still draws (72 + 17 = 89) and y = 73 does not.
        if (y >= 0 && y + lineGap + textHeight - 1 < bottomLimit) {
            // Right to left, the line ends 3 pixels inside the right edge: boxX 10, boxWidth 100
            // and lineWidth 40 give x = 67, ending at 107 of 110.
            const int x = ui.RightToLeftLayout ? boxX + boxWidth - lineWidth - 3 : boxX + 3;
            canvas.SetPenColor(penColor);
            canvas.DrawText(x, y + lineGap, text.mid(position, lineEnd - position), false);
            if (underline) {
                canvas.DrawHorizontalLine(y + lineGap + textHeight - 1, x, x + lineWidth);
            }
        }
        if (y >= coordinateLimit) {
            return;
        }
        // Without a line height an empty line would be tried for ever.
        if (lineEnd == position && textHeight <= 0) {
            return;
        }
        y += textHeight;
        position = lineEnd;
    }
}

// Paints from back to front: ground and inner box, outer frame, title strip, caption. Each step
// covers part of the one before, so the order matters.
void DrawTitleBox(OVCanvas& canvas, qint32 frameColor, qint32 innerColor, const QString& caption, int alignment,
                  int width, int height, int captionMargin, bool filled)
{
    const FoundationUiState& ui = FoundationUi();
    if (filled) {
        canvas.SetBrushColor(frameColor);
        canvas.SetPenColor(frameColor);
        canvas.SetBrushStyle(0);
        canvas.DrawRectangle(0, 0, width + 1, height);
        canvas.Gradient();
        canvas.SetBrushColor(innerColor);
        canvas.SetPenColor(innerColor);
        canvas.DrawRoundRectangle(4, ui.EditRowHeight, width - 6, height - ui.EditRowHeight - 4, 10);
    }
    canvas.SetPenColor(frameColor);
    canvas.SetBrushStyle(1);
    canvas.DrawRoundRectangle(0, 0, width + 1, height, 10);
    canvas.SetBrushColor(frameColor);
    canvas.SetBrushStyle(0);
    // In the filled form the ground painted above already lies behind the caption, and a strip
    // here would cover its gradient.
    if (!filled) {
        canvas.DrawRectangle(1, 1, width, ui.EditRowHeight);
    }

    // Centres the caption in the strip by whole-number division: EditRowHeight 21 and text height
    // 14 give (20 - 14) / 2 = 3. The canvas gets the same font below, so the measured and drawn
    // heights belong together.
    const int captionY = ((ui.EditRowHeight - 1) - GetFontTextHeight(ui.CurrentFont, caption)) / 2;
    canvas.SetPenColor(RGB(255, 255, 255));
    canvas.SetCurrentFont(ui.CurrentFont);
    int captionX = 0;
    if (alignment == 0) {
        captionX = captionMargin + 7;
    } else if (alignment == 1) {
        // With width 200, no margin and a caption 50 wide, x is 142 and the caption ends 8 pixels
        // before the right edge; centred, it would start at 75.
        captionX = width - captionMargin - GetTextWidth(caption) - 8;
    } else {
        captionX = RoundPixel((width - GetTextWidth(caption)) / 2.0);
    }
    canvas.DrawText(captionX, captionY, caption, false);

    canvas.SetRightToLeft(ui.RightToLeftLayout);
    // The same corner value as the outer frame, so that the window shape follows the drawn border.
    canvas.SetToRoundRectangle(10);
}

// The frame takes one pixel on each side, and margin and indent are zero, so the 4 extra pixels
// leave one free beside the text. The label keeps its height.
void ShowCenteredLabel(QLabel& label, const QString& text)
{
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(1);
    label.setMargin(0);
    label.setIndent(0);
    label.setAlignment(Qt::AlignCenter);
    // Measured in the label's own font, which the fonts may size apart from
    // the window's.
    const int width = RoundPixel(CanvasTextWidth(label.font(), text)) + 4;
    // Dividing by 2.0 keeps the half pixel of an odd width until RoundPixel. With CenterX 200 and
    // width 60, left is 170.
    const int left = RoundPixel(FoundationUi().CenterX - width / 2.0);
    label.setGeometry(left, 70, width, label.height());
    label.setText(text);
}
