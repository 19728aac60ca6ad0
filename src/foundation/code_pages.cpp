/*
 * Converts between UTF-16 text and single-byte codes, using Qt's decoder for both directions: the
 * encoding side inverts a table of decoded bytes.
 */
#include "foundation/code_pages.h"

#include <QHash>
#include <QStringDecoder>

namespace {

constexpr int kNoCode = 63;

// Unicode unit -> byte of the code page, from decoding every byte once.
QHash<char16_t, int> ReverseTable(int codePage)
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.append(char(b));
    }
    QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData(),
                           QStringConverter::Flag::Stateless);
    QString units = decoder.isValid() ? decoder.decode(bytes) : QString();
    // The table needs exactly one unit per byte. A missing decoder gives an empty text and so
    // takes this way too.
    if (units.size() != 256) {
        units = QString::fromLatin1(bytes);
    }
    QHash<char16_t, int> table;
    for (int b = 0; b < 256; ++b) {
        const char16_t unit = units[b].unicode();
        // Where two bytes decode to the same unit, the lower one is kept.
        if (unit != QChar::ReplacementCharacter && !table.contains(unit)) {
            table.insert(unit, b);
        }
    }
    return table;
}

}  // namespace

QList<int> AnsiCodes(const QString& text, int codePage)
{
    // Built anew on each call, so one call with a long text is cheaper than many with short ones.
    const QHash<char16_t, int> table = ReverseTable(codePage);
    QList<int> codes;
    codes.reserve(text.size());
    for (QChar c : text) {
        codes.append(table.value(c.unicode(), kNoCode));
    }
    return codes;
}

QString FromAnsiCodes(const QList<int>& codes, int codePage)
{
    QByteArray bytes;
    bytes.reserve(codes.size());
    for (const int c : codes) {
        // Only the low byte counts: 321 becomes 65, "A".
        bytes.append(char(c & 0xFF));
    }
    QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData(),
                           QStringConverter::Flag::Stateless);
    const QString text = decoder.isValid() ? decoder.decode(bytes) : QString();
    return text.size() == codes.size() ? text : QString::fromLatin1(bytes);
}
