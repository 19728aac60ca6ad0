/*
 * Measures text in the main window's font, cuts text to a pixel width and reorders mixed
 * right-to-left text. The width and height functions end in canvas measurements of
 * FoundationUi().MainWindowFont, whatever font handle is passed. TruncateToWidth gives
 * GetTextWidth to FittingLength, which accepts other measures too.
 */
#include "foundation/text_measure.h"

#include "foundation/canvas_metrics.h"
#include "foundation/pixel_shapes.h"
#include "foundation/ui_state.h"

#include <algorithm>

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

qsizetype FittingLength(const QString& text, int width, const std::function<int(const QString&)>& measure,
                        const QString& suffix)
{
    // The cap keeps a very long text from being measured whole: for width 50 the first measure
    // covers at most 51 characters.
    qsizetype high = std::min<qsizetype>(text.size(), qsizetype(std::max(width, 0)) + 1);
    if (measure(text.left(high) + suffix) <= width) {
        return high;
    }
    // The longest that fits lies in [low, high): widths grow with the length.
    qsizetype low = 0;
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (measure(text.left(middle) + suffix) <= width) {
            low = middle;
        } else {
            high = middle;
        }
    }
    // Zero is returned without having been measured, so the suffix alone may still be wider than
    // the width.
    return low;
}

void TruncateToWidth(QString& text, int width)
{
    if (width < 0) {
        text.clear();
        return;
    }
    text.truncate(FittingLength(text, width, &GetTextWidth));
}

// Builds the result from its right end: finished runs go in front of output, Latin runs keep their
// order and other characters are reversed. With R1 and R2 as right-to-left letters, "R1R2 ab"
// becomes "ab R2R1".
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
            // A neutral character stays in the Latin run when a Latin one follows or the text
            // ends, so "1.5" is not split.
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
            // Reversing the order would leave brackets facing the wrong way, so they are swapped.
            QChar mirrored = ch;
            if (ch == QLatin1Char('(')) {
                mirrored = QLatin1Char(')');
            } else if (ch == QLatin1Char(')')) {
                mirrored = QLatin1Char('(');
            }
            rtlRun.prepend(mirrored);
        }
    }
    // At most one of the two runs is non-empty here, because starting one flushes the other.
    return rtlRun + latinRun + output;
}
