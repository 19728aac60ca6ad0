#include "foundation/text_measure.h"

#include <QLabel>

#include "foundation/canvas.h"
#include "foundation/color_values.h"
#include "foundation/pixel_shapes.h"
#include "foundation/ui_state.h"

namespace {

int MainWindowTextHeight(const QString& text)
{
    return RoundPixel(CanvasTextHeight(FoundationUi().MainWindowFont, text));
}

bool IsLatin(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsNeutral(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == u'.' || c == u' ' || c == u'/' || c == u'@';
}

}  // namespace

int GetTextWidth(const QString& text)
{
    return RoundPixel(CanvasTextWidth(FoundationUi().MainWindowFont, text));
}

int GetFontTextWidth(qint32 /*fontHandle*/, const QString& text)
{
    return GetTextWidth(text);
}

int GetFontTextHeight(qint32 /*fontHandle*/, const QString& text)
{
    return MainWindowTextHeight(text);
}

// The list font is what callers mean; it takes no part in the measure.
int GetCurrentFontTextWidth(const QString& text)
{
    return GetFontTextWidth(0, text);
}

int GetCurrentFontTextHeight(const QString& text)
{
    return GetFontTextHeight(0, text);
}

void TruncateToWidth(QString& text, int width)
{
    if (width < 0) {
        text.clear();
        return;
    }
    while (!text.isEmpty() && GetTextWidth(text) > width) {
        text.chop(1);
    }
}

void DrawWrappedText(OVCanvas& canvas, int& y, int boxWidth, int boxX, int lineGap, bool underline,
                     const QString& text, qint32 penColor, int bottomMargin)
{
    if (boxWidth < 0) {
        return;
    }
    const FoundationUiState& ui = FoundationUi();
    const int textHeight = ui.TextHeight;
    const int coordinateLimit = 32700 - 2 * textHeight - lineGap;
    const int bottomLimit = canvas.MyHeight() - bottomMargin;
    const int usableWidth = boxWidth - 6;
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
            while (lineEnd < wordEnd) {
                const int charWidth = canvas.TextWidth(text.mid(lineEnd, 1));
                if (lineWidth + charWidth > usableWidth) {
                    break;
                }
                lineWidth += charWidth;
                ++lineEnd;
            }
        }

        if (y >= 0 && y + lineGap + textHeight - 1 < bottomLimit) {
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
    if (!filled) {
        canvas.DrawRectangle(1, 1, width, ui.EditRowHeight);
    }

    const int captionY = ((ui.EditRowHeight - 1) - MainWindowTextHeight(caption)) / 2;
    canvas.SetPenColor(RGB(255, 255, 255));
    canvas.SetCurrentFont(ui.CurrentFont);
    int captionX = 0;
    if (alignment == 0) {
        captionX = captionMargin + 7;
    } else if (alignment == 1) {
        captionX = width - captionMargin - GetTextWidth(caption) - 8;
    } else {
        captionX = RoundPixel((width - GetTextWidth(caption)) / 2.0);
    }
    canvas.DrawText(captionX, captionY, caption, false);

    canvas.SetRightToLeft(ui.RightToLeftLayout);
    canvas.SetToRoundRectangle(10);
}

void ShowCenteredLabel(QLabel& label, const QString& text)
{
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(1);
    label.setMargin(0);
    label.setIndent(0);
    label.setAlignment(Qt::AlignCenter);
    const int width = GetTextWidth(text) + 4;
    const int left = RoundPixel(FoundationUi().CenterX - width / 2.0);
    label.setGeometry(left, 70, width, label.height());
    label.setText(text);
}

QString ReverseRTLText(const QString& text)
{
    QString output;
    QString latinRun;
    QString rtlRun;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar ch = text.at(i);
        if (IsLatin(ch)) {
            if (!rtlRun.isEmpty()) {
                output.prepend(rtlRun);
                rtlRun.clear();
            }
            latinRun.append(ch);
        } else if (IsNeutral(ch) && !latinRun.isEmpty()) {
            if (i == length - 1 || IsLatin(text.at(i + 1))) {
                latinRun.append(ch);
            } else {
                output.prepend(latinRun);
                latinRun.clear();
                rtlRun.prepend(ch);
            }
        } else if (IsNeutral(ch)) {
            rtlRun.prepend(ch);
        } else {
            if (!latinRun.isEmpty()) {
                output.prepend(latinRun);
                latinRun.clear();
            }
            QChar mirrored = ch;
            if (ch == QLatin1Char('(')) {
                mirrored = QLatin1Char(')');
            } else if (ch == QLatin1Char(')')) {
                mirrored = QLatin1Char('(');
            }
            rtlRun.prepend(mirrored);
        }
    }
    return rtlRun + latinRun + output;
}
