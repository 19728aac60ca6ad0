// The runtime library's text files over QFile: written as UTF-8 (a Unicode
// file with a byte-order mark, an ANSI file without one, the system code page
// being UTF-8) with LF line ends; read line by line in any byte form the
// decoder below recognises. Read files are hostile input: a line is at most
// kMaxLineBytes, and a file that stops being readable or holds bytes that do
// not decode ends the read with a failure the caller sees.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace platform {

// The byte forms a text file may come in.
enum class TextByteForm {
    Utf8,          // no byte-order mark, valid UTF-8
    Utf8WithMark,  // EF BB BF
    Utf16LE,       // FF FE, or no mark with zero bytes at odd offsets
    Utf16BE,       // FE FF, or no mark with zero bytes at even offsets
    CodePage,      // not valid UTF-8: the interface's Windows code page
};

// The longest line a reader accepts, in file bytes.
inline constexpr qint64 kMaxLineBytes = qint64(1) << 20;

// What ended a read or a write.
enum class TextFileFailure {
    None,
    Unreadable,   // the file refused a read
    LineTooLong,  // a line longer than kMaxLineBytes
    Undecodable,  // bytes that the file's byte form cannot decode
    Unwritable,   // the file refused a write
};

// The byte form of the device's content read from its start, and the length
// of its byte-order mark. Without a mark: UTF-16 when zero bytes fill an
// eighth of one side's alternate places of the first block (a lone zero
// does not), else UTF-8 when the whole content is
// valid UTF-8, else the code page. False when the device refused a read. The
// device is left at its start.
bool DetectTextByteForm(QIODevice& device, TextByteForm& form, qint64& markLength);

// Decodes the bytes of one line (or a whole text) of that form; false when
// they do not decode (an odd UTF-16 length, a lone surrogate, invalid UTF-8,
// a byte the code page leaves undefined). codePage is used by CodePage only.
class TextDecoder {
public:
    TextDecoder(TextByteForm form, int codePage);
    bool Decode(QByteArrayView bytes, QString& text);

private:
    TextByteForm form_;
    QByteArray codecName_;
    bool latin1_ = false;
};

// An open text file (AFCoreTextFile). Positions and sizes are in bytes.
class TextFile {
public:
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Reading over any device (tests pass their own); nullptr when the device
    // does not open for reading or its byte form cannot be read.
    static std::unique_ptr<TextFile> ForReading(std::unique_ptr<QIODevice> device, int codePage);

    // --- reading ---
    // The next line without its line end (CR LF, LF or a lone CR). When no
    // line end follows, line is empty and Position does not move: the rest is
    // ReadRest's. False on failure (LastFailure).
    bool ReadLine(QString& line);
    // Everything from Position to the end.
    bool ReadRest(QString& rest);
    qint64 Position() const { return position_; }
    qint64 Size() const { return size_; }
    TextByteForm Form() const { return form_; }

    // --- writing ---
    // The text, without and with a line end; false when refused.
    bool Write(const QString& text);
    bool WriteLine(const QString& text);
    // Writes what is buffered and closes; false when a write was refused.
    bool Close();

    TextFileFailure LastFailure() const { return failure_; }

private:
    friend std::unique_ptr<TextFile> OpenTextFile(const QString&, int, int, bool);
    TextFile(std::unique_ptr<QIODevice> device, TextByteForm form, int codePage);

    bool Fail(TextFileFailure failure);
    // Reads one more block into the buffer; false at the end or on failure.
    bool Fill(bool& atEnd);
    bool UnitAt(qsizetype index, char16_t& unit) const;

    std::unique_ptr<QIODevice> device_;
    TextByteForm form_;
    TextDecoder decoder_;
    int unitSize_ = 1;
    QByteArray buffer_;       // unread bytes from position_ on, from index_
    qsizetype index_ = 0;
    qint64 position_ = 0;
    qint64 size_ = 0;
    TextFileFailure failure_ = TextFileFailure::None;
};

// Open modes of the runtime library.
inline constexpr int TextFileCreate = 0;
inline constexpr int TextFileRead = 1;

// AFCoreFileSystem.OpenAnsiTextFile and OpenUnicodeTextFile: mode 0 creates
// (or empties) the file for writing, 1 opens it for reading, where both read
// every byte form and codePage is the one a file that is not UTF-8 is read
// in. nullptr when the file cannot be opened or the mode is neither.
std::unique_ptr<TextFile> OpenAnsiTextFile(const QString& path, int mode, int codePage);
std::unique_ptr<TextFile> OpenUnicodeTextFile(const QString& path, int mode, int codePage);

// The words a failure is reported in.
QString TextFileFailureText(TextFileFailure failure);

}  // namespace platform
