/*
 * Two independent text helpers: one encodes a text for a query string by a per-character choice of
 * form, the other strips one character.
 */
#include "foundation/text_routines.h"

#include "foundation/code_pages.h"
#include "foundation/foundation_state.h"

namespace {

bool IsAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

}  // namespace

QString URLEncode(const QString& text)
{
    // The whole text is converted once, and the loop looks up each code by its character's index:
    // "a b&" gives "a+b%26".
    const QList<int> codes = AnsiCodes(text, Foundation().InterfaceCodePage);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ')) {
            out += QLatin1Char('+');
        } else if (c.unicode() < 16) {
            // The zero pads a single digit: a line feed, code 10, becomes "%0A".
            out += QStringLiteral("%0") + QString::number(c.unicode(), 16).toUpper();
        } else if (IsAsciiLetterOrDigit(c)) {
            out += c;
        } else {
            out += QLatin1Char('%') + QString::number(codes[i], 16).toUpper();
        }
    }
    return out;
}

QString RemoveChar(const QString& text, const QString& character)
{
    if (character.size() != 1) {
        return text;
    }
    // The match is case-sensitive.
    QString out = text;
    out.remove(character.at(0));
    return out;
}
