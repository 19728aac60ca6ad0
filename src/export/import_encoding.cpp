/*
 * Judges from a file's first bytes how it is encoded and whether it is text at all. Both checks
 * draw their sample through ReadSample, which leaves telling the Unicode forms apart to
 * platform::DetectTextByteForm. A file reported as being in a code page has its high bytes counted
 * by Survey, and Fits weighs those counts for one code page at a time. In the Unicode forms the
 * sample is decoded instead and its replacement characters are counted.
 */
#include "export/import_encoding.h"

#include "platform/runtime/text_file.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

constexpr int kWestern = 1252;
constexpr int kHebrew = 1255;
constexpr int kArabic = 1256;
constexpr int kCyrillic = 1251;

// The file's byte form, its mark's length and its first bytes from the start.
bool ReadSample(const QString& path, qint64 bytes, platform::TextByteForm& form, qint64& mark, QByteArray& sample)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !platform::DetectTextByteForm(file, form, mark)) {
        return false;
    }
    sample = file.read(bytes);
    return true;
}

bool IsAsciiLetter(quint8 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What the bytes above 127 look like.
struct HighBytes {
    // Bytes 0x80 to 0xBF count here but in neither half, so lowHalf and highHalf together may be
    // less than this.
    qint64 all = 0;
    // Beside an ASCII letter: accented letters inside Latin words.
    qint64 inLatinWords = 0;
    // 0xC0-0xDF and 0xE0-0xFF.
    qint64 lowHalf = 0;
    qint64 highHalf = 0;
    // Bytes a Hebrew text never holds: the undefined 0xD9-0xDF, 0xFB, 0xFC,
    // 0xFF.
    qint64 notHebrew = 0;
};

HighBytes Survey(QByteArrayView bytes)
{
    HighBytes h;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = quint8(bytes[i]);
        if (c < 0x80) {
            continue;
        }
        ++h.all;
        const bool before = i > 0 && IsAsciiLetter(quint8(bytes[i - 1]));
        const bool after = i + 1 < bytes.size() && IsAsciiLetter(quint8(bytes[i + 1]));
        // In a Western "für" the middle byte touches ASCII letters and counts once; inside a
        // Hebrew or Cyrillic word the neighbours are high bytes too.
        if (before || after) {
            ++h.inLatinWords;
        }
        if (c >= 0xC0 && c <= 0xDF) {
            ++h.lowHalf;
        } else if (c >= 0xE0) {
            ++h.highHalf;
        }
        if ((c >= 0xD9 && c <= 0xDF) || c == 0xFB || c == 0xFC || c == 0xFF) {
            ++h.notHebrew;
        }
    }
    return h;
}

// Western needs more than half of the high bytes beside ASCII letters and the others at most half,
// so it never fits together with them. Hebrew and Cyrillic can both fit: 100 high bytes, all from
// 0xE0 up and none in notHebrew, pass both tests.
bool Fits(int codePage, const HighBytes& h)
{
    const qint64 letters = h.lowHalf + h.highHalf;
    switch (codePage) {
    case kWestern: return h.inLatinWords * 2 > h.all;
    case kHebrew: return h.notHebrew == 0 && h.highHalf * 10 >= h.all * 9 && h.inLatinWords * 2 <= h.all;
    // Arabic letters lie mostly below 0xE0, Cyrillic text mostly above
    // (its small letters).
    case kArabic: return letters > 0 && h.lowHalf * 2 > letters && h.inLatinWords * 2 <= h.all;
    case kCyrillic: return letters > 0 && h.lowHalf * 2 <= letters && h.inLatinWords * 2 <= h.all;
    default: return false;
    }
}

QString CodePageName(int codePage)
{
    return QStringLiteral("Windows-%1").arg(codePage);
}

}  // namespace

int GuessLegacyCodePage(QByteArrayView bytes, int interfaceCodePage)
{
    const HighBytes h = Survey(bytes);
    // Without the test for zero, plain ASCII would pass as Hebrew, whose conditions all hold when
    // every count is 0. The interface's code page is tried first and so wins when several fit.
    if (h.all == 0 || Fits(interfaceCodePage, h)) {
        return interfaceCodePage;
    }
    // The order matters: Hebrew stands before Cyrillic, so a sample that fits both is taken as
    // Hebrew.
    for (const int codePage : {kWestern, kHebrew, kArabic, kCyrillic}) {
        if (Fits(codePage, h)) {
            return codePage;
        }
    }
    return interfaceCodePage;
}

ImportEncodingGuess GuessImportEncoding(const QString& path, int interfaceCodePage)
{
    ImportEncodingGuess guess;
    platform::TextByteForm form = platform::TextByteForm::Utf8;
    qint64 mark = 0;
    QByteArray sample;
    if (!ReadSample(path, kEncodingSampleBytes, form, mark, sample)) {
        return guess;
    }
    guess.Read = true;
    guess.HasNonAscii = mark > 0 || form == platform::TextByteForm::Utf16LE || form == platform::TextByteForm::Utf16BE ||
                        std::any_of(sample.begin(), sample.end(), [](char c) { return quint8(c) >= 0x80; });
    switch (form) {
    case platform::TextByteForm::Utf8: guess.Name = QStringLiteral("UTF-8"); break;
    case platform::TextByteForm::Utf8WithMark: guess.Name = QStringLiteral("UTF-8 (byte-order mark)"); break;
    case platform::TextByteForm::Utf16LE: guess.Name = QStringLiteral("UTF-16 LE"); break;
    case platform::TextByteForm::Utf16BE: guess.Name = QStringLiteral("UTF-16 BE"); break;
    case platform::TextByteForm::CodePage:
        guess.CodePage = GuessLegacyCodePage(sample, interfaceCodePage);
        guess.Name = CodePageName(guess.CodePage);
        return guess;
    }
    // A cut at the sample's end may split a character: decode whole lines.
    QByteArrayView whole = QByteArrayView(sample).sliced(qMin<qint64>(mark, sample.size()));
    if (sample.size() == kEncodingSampleBytes) {
        const qsizetype end = whole.lastIndexOf('\n');
        const bool utf16 = form == platform::TextByteForm::Utf16LE || form == platform::TextByteForm::Utf16BE;
        // In UTF-16 the line feed byte may be the second of its unit: found at 101, the cut moves
        // back to 100, between two units. With no line break nothing is decoded.
        whole = whole.first(end <= 0 ? 0 : utf16 ? end - (end % 2) : end);
    }
    QString text;
    platform::TextDecoder decoder(form, interfaceCodePage);
    if (decoder.Decode(whole, text)) {
        guess.Replacements = qint32(text.count(QChar::ReplacementCharacter));
    }
    return guess;
}

bool LooksLikeText(const QString& path)
{
    constexpr qint64 kSampleBytes = 4096;
    platform::TextByteForm form = platform::TextByteForm::Utf8;
    qint64 mark = 0;
    QByteArray sample;
    if (!ReadSample(path, kSampleBytes, form, mark, sample)) {
        return false;
    }
    const bool littleEndian = form == platform::TextByteForm::Utf16LE;
    // UTF-16 is tested by whole units, since the zero byte in each of its ASCII characters would
    // otherwise refuse the file.
    const qsizetype width = littleEndian || form == platform::TextByteForm::Utf16BE ? 2 : 1;
    qsizetype units = 0;
    qsizetype controls = 0;
    for (qsizetype i = 0; i + width <= sample.size(); i += width) {
        const quint8 first = quint8(sample[i]);
        const quint16 unit = width == 1 ? first
                             : littleEndian ? quint16(first | (quint8(sample[i + 1]) << 8))
                                            : quint16((first << 8) | quint8(sample[i + 1]));
        if (unit == 0) {
            return false;
        }
        ++units;
        if (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r' && unit != '\f' && unit != 0x1A) {
            ++controls;
        }
    }
    // At most one unit in 50 may be a control character: 4096 single bytes allow 81. An empty
    // sample passes.
    return controls * 50 <= units;
}
