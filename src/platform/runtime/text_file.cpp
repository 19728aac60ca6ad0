/*
 * Reads text files of unknown encoding line by line and writes new ones as UTF-8. For reading,
 * DetectTextByteForm settles the byte form once from the content; TextFile then collects blocks in
 * a buffer, looks for line ends in the raw bytes and hands each line to TextDecoder, which rejects
 * malformed text instead of patching it. The buffer, the index of its first unread byte and the
 * position in the file move together, and only after a line has decoded. A failure is remembered,
 * and reads after it fail too.
 */
#include "platform/runtime/text_file.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace platform {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;
// Compact the read buffer once this much of it has been consumed.
constexpr qsizetype kCompactBytes = 256 * 1024;

const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);

// Checks UTF-8 as the standard defines it (no overlong forms, no surrogates,
// nothing above U+10FFFF), block by block.
class Utf8Validator {
public:
    // Keeps its state between calls, so a character may be split over two blocks: E2 82 at the end
    // of one and AC at the start of the next is valid. True only means nothing wrong so far;
    // Complete must be asked after the last block.
    bool Feed(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            const quint8 b = quint8(c);
            if (pending_ == 0) {
                if (b < 0x80) {
                    continue;
                }
                // C0 and C1 are missing here because they could only begin overlong forms; they
                // fall through to the refusal below, as does a continuation byte with no lead.
                if (b >= 0xC2 && b <= 0xDF) {
                    Expect(1, 0x80, 0xBF);
                } else if (b >= 0xE0 && b <= 0xEF) {
                    // The second byte's range carries the rule: E0 needs A0 or more, else the form
                    // is overlong, and ED stops at 9F, so ED A0 80, which would be the surrogate
                    // U+D800, is refused.
                    Expect(2, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
                } else if (b >= 0xF0 && b <= 0xF4) {
                    // F0 needs 90 or more against overlong forms; F4 stops at 8F because F4 8F BF
                    // BF is U+10FFFF.
                    Expect(3, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
                } else {
                    return false;
                }
                continue;
            }
            if (b < low_ || b > high_) {
                return false;
            }
            // The narrowed range holds for the second byte only; later ones take the full 80 to
            // BF.
            low_ = 0x80;
            high_ = 0xBF;
            --pending_;
        }
        return true;
    }
    // No sequence left open at the end.
    bool Complete() const { return pending_ == 0; }

private:
    void Expect(int count, quint8 low, quint8 high)
    {
        pending_ = count;
        low_ = low;
        high_ = high;
    }

    int pending_ = 0;
    quint8 low_ = 0x80;
    quint8 high_ = 0xBF;
};

// A short read succeeds with fewer bytes, and at the end of the device with none.
bool ReadAt(QIODevice& device, qint64 offset, qint64 length, QByteArray& bytes)
{
    if (!device.seek(offset)) {
        return false;
    }
    bytes.resize(qsizetype(length));
    const qint64 n = device.read(bytes.data(), length);
    if (n < 0) {
        return false;
    }
    bytes.resize(qsizetype(n));
    return true;
}

}  // namespace

// Needs a device that can seek. On success it is back at 0, so skipping the mark is up to the
// caller. Marks are tried first, then the zero count, then UTF-8; what fits none of them is
// code-page text.
bool DetectTextByteForm(QIODevice& device, TextByteForm& form, qint64& markLength)
{
    QByteArray head;
    if (!ReadAt(device, 0, kBlockBytes, head)) {
        return false;
    }
    markLength = 0;
    if (head.startsWith(kUtf8Mark)) {
        form = TextByteForm::Utf8WithMark;
        markLength = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        form = TextByteForm::Utf16LE;
        markLength = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        form = TextByteForm::Utf16BE;
        markLength = 2;
    }
    if (markLength != 0) {
        return device.seek(0);
    }
    // UTF-16 of Latin letters, digits and line ends holds a zero in every
    // other place: a markless file is UTF-16 when zeros fill an eighth of
    // one side's places. A stray zero elsewhere is a byte no text holds,
    // which the reader of the lines names; it never turns the file's
    // reading into another one.
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head.at(i) == '\0') {
            ++((i % 2) == 0 ? evenZeros : oddZeros);
        }
    }
    const qsizetype places = (head.size() + 1) / 2;
    // A full first block has 32768 places a side, so 4096 zeros on one side suffice. The second
    // test is for the empty file, where 0 * 8 >= 0 holds; it goes on to become Utf8.
    if (std::max(evenZeros, oddZeros) * 8 >= places && std::max(evenZeros, oddZeros) > 0) {
        // Latin text in little-endian order has its zeros at odd offsets: "A" is 41 00.
        form = oddZeros >= evenZeros ? TextByteForm::Utf16LE : TextByteForm::Utf16BE;
        return device.seek(0);
    }
    Utf8Validator validator;
    bool valid = validator.Feed(head);
    qint64 offset = head.size();
    QByteArray block;
    // A short first block was the whole file. Otherwise the check runs on to the end, since one
    // bad byte far into the file still makes it code-page text.
    while (valid && head.size() == kBlockBytes) {
        if (!ReadAt(device, offset, kBlockBytes, block)) {
            return false;
        }
        if (block.isEmpty()) {
            break;
        }
        valid = validator.Feed(block);
        offset += block.size();
        if (block.size() < kBlockBytes) {
            break;
        }
    }
    form = valid && validator.Complete() ? TextByteForm::Utf8 : TextByteForm::CodePage;
    return device.seek(0);
}

// --- TextDecoder -------------------------------------------------------------

TextDecoder::TextDecoder(TextByteForm form, int codePage)
    : form_(form)
{
    if (form == TextByteForm::CodePage) {
        // By name, as foundation/code_pages.h decodes code-page bytes.
        codecName_ = QStringLiteral("windows-%1").arg(codePage).toLatin1();
        // A code page Qt has no converter for is read as Latin-1, where no byte can fail.
        latin1_ = !QStringDecoder(codecName_.constData()).isValid();
    }
}

// Takes a complete text, not a fragment: a character cut off at the end is an error. After false,
// text may hold a partial result, which the callers in TextFile clear.
bool TextDecoder::Decode(QByteArrayView bytes, QString& text)
{
    switch (form_) {
    case TextByteForm::Utf8:
    case TextByteForm::Utf8WithMark: {
        // Checked first because fromUtf8 replaces bad bytes with U+FFFD rather than reporting
        // them.
        Utf8Validator validator;
        if (!validator.Feed(bytes) || !validator.Complete()) {
            return false;
        }
        text = QString::fromUtf8(bytes);
        return true;
    }
    case TextByteForm::Utf16LE:
    case TextByteForm::Utf16BE: {
        if (bytes.size() % 2 != 0) {
            return false;
        }
        const bool little = form_ == TextByteForm::Utf16LE;
        text.resize(bytes.size() / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const quint8 first = quint8(bytes[2 * i]);
            const quint8 second = quint8(bytes[2 * i + 1]);
            text[i] = QChar(char16_t(little ? (second << 8) | first : (first << 8) | second));
        }
        // Each high surrogate must be followed directly by a low one: D83D DE00 passes and is
        // stepped over as a pair, while either half alone fails.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate()) {
                if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) {
                    return false;
                }
                ++i;
            } else if (text[i].isLowSurrogate()) {
                return false;
            }
        }
        return true;
    }
    case TextByteForm::CodePage:
        // Every Windows code page holds ASCII as it is.
        if (latin1_ || std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; })) {
            text = QString::fromLatin1(bytes);
            return true;
        }
        {
            // A decoder of its own per text: a reused one keeps no reliable
            // error mark from one text to the next.
            QStringDecoder decoder(codecName_.constData(), QStringConverter::Flag::Stateless);
            text = decoder.decode(bytes);
            return !decoder.hasError();
        }
    }
    return false;
}

// --- TextFile ----------------------------------------------------------------

TextFile::TextFile(std::unique_ptr<QIODevice> device, TextByteForm form, int codePage)
    : device_(std::move(device)),
      form_(form),
      decoder_(form, codePage),
      unitSize_(form == TextByteForm::Utf16LE || form == TextByteForm::Utf16BE ? 2 : 1)
{
}

// The result of Close is lost here; a writer that must know whether its last bytes went out calls
// Close itself.
TextFile::~TextFile()
{
    Close();
}

// Takes the device over and opens it if need be. Null when it cannot be opened, read or rewound,
// and the device is then destroyed.
std::unique_ptr<TextFile> TextFile::ForReading(std::unique_ptr<QIODevice> device, int codePage)
{
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly)) || !device->isReadable()) {
        return nullptr;
    }
    TextByteForm form = TextByteForm::Utf8;
    qint64 markLength = 0;
    if (!DetectTextByteForm(*device, form, markLength) || !device->seek(markLength)) {
        return nullptr;
    }
    const qint64 size = device->size();
    std::unique_ptr<TextFile> file(new TextFile(std::move(device), form, codePage));
    // Positions count bytes of the file, mark included, so reading a marked UTF-8 file starts at
    // 3.
    file->position_ = markLength;
    file->size_ = size;
    return file;
}

bool TextFile::Fail(TextFileFailure failure)
{
    failure_ = failure;
    return false;
}

// Three outcomes: true when bytes were added, false with atEnd set at the end of the file, false
// without it when the read failed. Bytes are only appended, so offsets the caller holds stay
// valid.
bool TextFile::Fill(bool& atEnd)
{
    atEnd = false;
    const qsizetype old = buffer_.size();
    buffer_.resize(old + qsizetype(kBlockBytes));
    const qint64 n = device_->read(buffer_.data() + old, kBlockBytes);
    buffer_.resize(old + qsizetype(qMax<qint64>(n, 0)));
    if (n < 0) {
        return Fail(TextFileFailure::Unreadable);
    }
    atEnd = n == 0;
    return n > 0;
}

// Line ends are sought in whole units because a UTF-16 character may contain the byte 0A, as
// U+010A does. In UTF-8 single bytes will do, since the bytes of longer characters are all 80 or
// above.
bool TextFile::UnitAt(qsizetype index, char16_t& unit) const
{
    if (index + unitSize_ > buffer_.size()) {
        return false;
    }
    const quint8 first = quint8(buffer_.at(index));
    if (unitSize_ == 1) {
        unit = first;
    } else {
        const quint8 second = quint8(buffer_.at(index + 1));
        unit = form_ == TextByteForm::Utf16LE ? char16_t((second << 8) | first)
                                               : char16_t((first << 8) | second);
    }
    return true;
}

// Takes LF, CR and CR LF as line ends and leaves them out of the line. When no line end follows,
// it returns true with an empty line and an unmoved position, which tells this case from a blank
// line, whose line end is counted.
bool TextFile::ReadLine(QString& line)
{
    line.clear();
    if (failure_ != TextFileFailure::None || !device_ || !device_->isReadable()) {
        return Fail(failure_ == TextFileFailure::None ? TextFileFailure::Unreadable : failure_);
    }
    // Waiting for a large consumed part saves shifting the buffer for each line. It must come
    // before scan is set, as it changes the offsets.
    if (index_ >= kCompactBytes) {
        buffer_.remove(0, index_);
        index_ = 0;
    }
    qsizetype scan = index_;
    for (;;) {
        char16_t unit = 0;
        while (UnitAt(scan, unit)) {
            if (unit == u'\n' || unit == u'\r') {
                qsizetype endLength = unitSize_;
                if (unit == u'\r') {
                    char16_t next = 0;
                    // A CR at the end of the buffer may be half of a CR LF. Ending the line
                    // without looking further would turn the LF into an extra blank line. At the
                    // end of the file the CR stands alone.
                    if (!UnitAt(scan + unitSize_, next)) {
                        bool atEnd = false;
                        if (Fill(atEnd)) {
                            continue;  // look at this CR again with what follows it
                        }
                        if (!atEnd) {
                            return false;
                        }
                    } else if (next == u'\n') {
                        endLength += unitSize_;
                    }
                }
                if (!decoder_.Decode(QByteArrayView(buffer_).sliced(index_, scan - index_), line)) {
                    line.clear();
                    return Fail(TextFileFailure::Undecodable);
                }
                // For "ab" with CR LF at index 0, scan is 2 and endLength 2, so both values
                // advance by 4.
                position_ += scan + endLength - index_;
                index_ = scan + endLength;
                return true;
            }
            scan += unitSize_;
            // Keeps a file without line ends from filling memory; a line of exactly the limit
            // still passes.
            if (scan - index_ > kMaxLineBytes) {
                return Fail(TextFileFailure::LineTooLong);
            }
        }
        bool atEnd = false;
        if (!Fill(atEnd)) {
            // No line end to the end of the file: the rest is ReadRest's.
            return atEnd;
        }
    }
}

// Decodes what is left as one text, any line ends included, under the same limit as a line. With
// nothing left it succeeds with an empty text.
bool TextFile::ReadRest(QString& rest)
{
    rest.clear();
    if (failure_ != TextFileFailure::None || !device_ || !device_->isReadable()) {
        return Fail(failure_ == TextFileFailure::None ? TextFileFailure::Unreadable : failure_);
    }
    bool atEnd = false;
    while (!atEnd) {
        if (buffer_.size() - index_ > kMaxLineBytes) {
            return Fail(TextFileFailure::LineTooLong);
        }
        // Fill also returns false at the end of the file, so only false without atEnd is a
        // failure.
        if (!Fill(atEnd) && !atEnd) {
            return false;
        }
    }
    if (buffer_.size() - index_ > kMaxLineBytes) {
        return Fail(TextFileFailure::LineTooLong);
    }
    if (!decoder_.Decode(QByteArrayView(buffer_).sliced(index_), rest)) {
        rest.clear();
        return Fail(TextFileFailure::Undecodable);
    }
    position_ += buffer_.size() - index_;
    buffer_.clear();
    index_ = 0;
    return true;
}

// Writes UTF-8 whatever form_ says, which fits because OpenTextFile creates only the two UTF-8
// forms.
bool TextFile::Write(const QString& text)
{
    if (failure_ != TextFileFailure::None || !device_ || !device_->isWritable()) {
        return Fail(TextFileFailure::Unwritable);
    }
    const QByteArray bytes = text.toUtf8();
    if (device_->write(bytes) != bytes.size()) {
        return Fail(TextFileFailure::Unwritable);
    }
    // Counts encoded bytes, not characters: "é" adds 2.
    position_ += bytes.size();
    size_ = qMax(size_, position_);
    return true;
}

bool TextFile::WriteLine(const QString& text)
{
    return Write(text + QLatin1Char('\n'));
}

// May be called again: once the device is closed, it just repeats the verdict.
bool TextFile::Close()
{
    if (!device_ || !device_->isOpen()) {
        return failure_ == TextFileFailure::None;
    }
    if (device_->isWritable()) {
        auto* file = qobject_cast<QFile*>(device_.get());
        // QFile buffers writes, so a full disk may show only here. An earlier failure is kept.
        if (file != nullptr && !file->flush() && failure_ == TextFileFailure::None) {
            failure_ = TextFileFailure::Unwritable;
        }
    }
    device_->close();
    return failure_ == TextFileFailure::None;
}

// The unicode flag matters only when creating; a file opened for reading is judged by its content.
std::unique_ptr<TextFile> OpenTextFile(const QString& path, int mode, int codePage, bool unicode)
{
    auto file = std::make_unique<QFile>(path);
    if (mode == TextFileRead) {
        return TextFile::ForReading(std::move(file), codePage);
    }
    // The mode is tested before open, so an unknown mode never truncates an existing file.
    if (mode != TextFileCreate || !file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return nullptr;
    }
    const TextByteForm form = unicode ? TextByteForm::Utf8WithMark : TextByteForm::Utf8;
    std::unique_ptr<TextFile> text(new TextFile(std::move(file), form, codePage));
    // U+FEFF encodes to EF BB BF, the mark detection looks for.
    if (unicode && !text->Write(QString(QChar(0xFEFF)))) {
        return nullptr;
    }
    return text;
}

std::unique_ptr<TextFile> OpenAnsiTextFile(const QString& path, int mode, int codePage)
{
    return OpenTextFile(path, mode, codePage, false);
}

std::unique_ptr<TextFile> OpenUnicodeTextFile(const QString& path, int mode, int codePage)
{
    return OpenTextFile(path, mode, codePage, true);
}

QString TextFileFailureText(TextFileFailure failure)
{
    switch (failure) {
    case TextFileFailure::None:
        return QString();
    case TextFileFailure::Unreadable:
        return QStringLiteral("the file could not be read");
    case TextFileFailure::LineTooLong:
        return QStringLiteral("the line is longer than 1 MiB");
    case TextFileFailure::Undecodable:
        return QStringLiteral("the line holds bytes that are not text");
    case TextFileFailure::Unwritable:
        return QStringLiteral("the file could not be written");
    }
    return QString();
}

}  // namespace platform
