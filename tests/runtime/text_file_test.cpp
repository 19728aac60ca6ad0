// The runtime library's text files: the byte forms they are written in and
// read from, lines by every line end, the rest of a file without one, and a
// read ended by a line too long, bytes that do not decode or a device that
// stops reading.
#include "platform/runtime/text_file.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::TextByteForm;
using platform::TextFile;
using platform::TextFileFailure;

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // The marker tells a missing file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The buffer is handed over unopened, so opening it is left to ForReading. The code page matters
// for bytes that are not recognised as a Unicode form.
std::unique_ptr<TextFile> Reader(const QByteArray& bytes, int codePage = 1252)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    return TextFile::ForReading(std::move(buffer), codePage);
}

// Every line by the loop the readers use: ReadLine until it stops moving,
// then the rest. The failure when the read ended early.
QStringList Lines(TextFile& file, TextFileFailure* failure = nullptr)
{
    QStringList lines;
    bool last = false;
    // An empty file does not enter the loop and gives no lines, not one empty line.
    while (!last && file.Position() < file.Size()) {
        const qint64 before = file.Position();
        QString line;
        bool ok = file.ReadLine(line);
        // Success without movement means that a last line without an end is left. For "a\nrest"
        // the position goes from 0 to 2 and then stays at 2, and ReadRest fetches "rest". Without
        // this step the loop would not end.
        if (ok && file.Position() == before) {
            ok = file.ReadRest(line);
            last = true;
        }
        // The line that failed is not added, so the list holds what was read before the failure.
        if (!ok) {
            break;
        }
        lines << line;
    }
    if (failure != nullptr) {
        *failure = file.LastFailure();
    }
    return lines;
}

QByteArray Utf16(const QString& text, bool little)
{
    QByteArray bytes;
    for (const QChar c : text) {
        // Split by value and not by memory layout, so the result is the same on any machine:
        // U+05D0 becomes D0 05 in little-endian order and 05 D0 in big-endian.
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes.append(little ? lo : hi).append(little ? hi : lo);
    }
    return bytes;
}

TEST(TextFile, WritesUtf8WithAMarkForUnicodeAndWithoutForAnsiEndingLinesWithLf)
{
    QTemporaryDir dir;
    const QString unicodePath = dir.filePath(QStringLiteral("u.txt"));
    const QString ansiPath = dir.filePath(QStringLiteral("a.txt"));
    for (const bool unicode : {true, false}) {
        const QString path = unicode ? unicodePath : ansiPath;
        auto file = unicode ? platform::OpenUnicodeTextFile(path, platform::TextFileCreate, 1252)
                            : platform::OpenAnsiTextFile(path, platform::TextFileCreate, 1252);
        ASSERT_TRUE(file);
        // Write adds no line end, so this text and the next WriteLine share one line.
        EXPECT_TRUE(file->Write(QStringLiteral("caf\u00e9|")));
        EXPECT_TRUE(file->WriteLine(QStringLiteral("\u05d0")));
        EXPECT_TRUE(file->WriteLine(QString()));
        EXPECT_TRUE(file->Close());
    }
    // C3 A9 and D7 90 are the two characters in UTF-8. The first LF ends the shared line, the
    // second the empty one. The ANSI file holds the same bytes although code page 1252 was passed;
    // the mark is the one difference.
    const QByteArray body("caf\xC3\xA9|\xD7\x90\n\n");
    EXPECT_EQ(FileBytes(unicodePath), QByteArray("\xEF\xBB\xBF") + body);
    EXPECT_EQ(FileBytes(ansiPath), body);

    // Either kind reads what either writes.
    for (const QString& path : {unicodePath, ansiPath}) {
        auto file = platform::OpenAnsiTextFile(path, platform::TextFileRead, 1252);
        ASSERT_TRUE(file);
        // The mark must not turn up in the first line's text. The closing LF adds no third line.
        EXPECT_EQ(Lines(*file), (QStringList{QStringLiteral("caf\u00e9|\u05d0"), QString()}));
    }
    // Creating empties the file; a mode of neither kind or a missing file
    // opens nothing.
    auto again = platform::OpenUnicodeTextFile(unicodePath, platform::TextFileCreate, 1252);
    ASSERT_TRUE(again);
    again->Close();
    // The mark is there although nothing was written after opening.
    EXPECT_EQ(FileBytes(unicodePath), QByteArray("\xEF\xBB\xBF"));
    EXPECT_FALSE(platform::OpenAnsiTextFile(ansiPath, 2, 1252));
    EXPECT_FALSE(platform::OpenAnsiTextFile(dir.filePath(QStringLiteral("none.txt")), platform::TextFileRead, 1252));
    EXPECT_FALSE(platform::OpenAnsiTextFile(dir.filePath(QStringLiteral("no/such/x.txt")),
                                            platform::TextFileCreate, 1252));
}

TEST(TextFile, RecognisesEveryByteFormAndReadsTheSameLines)
{
    const QString text = QStringLiteral("caf\u00e9\n\u05d0b");
    const QStringList expected{QStringLiteral("caf\u00e9"), QStringLiteral("\u05d0b")};
    struct Case {
        const char* name;
        QByteArray bytes;
        int codePage;
        TextByteForm form;
        QStringList lines;
    };
    const QStringList latin{QStringLiteral("caf\u00e9"), QStringLiteral("na\u00efve")};
    const QStringList hebrew{QStringLiteral("\u05d0\u05d1"), QStringLiteral("x")};
    // The UTF-16 texts without a mark contain ASCII, whose high byte is zero: 'a' is 61 00 in
    // little-endian order and 00 61 in big-endian. In the last two cases E9 before 0A and E0
    // before E1 are not valid UTF-8, so the code page applies; in 1255, E0 E1 are the letters
    // U+05D0 and U+05D1.
    const Case cases[] = {
        {"utf-8", text.toUtf8(), 1252, TextByteForm::Utf8, expected},
        {"utf-8 with mark", "\xEF\xBB\xBF" + text.toUtf8(), 1252, TextByteForm::Utf8WithMark, expected},
        {"utf-16 le", "\xFF\xFE" + Utf16(text, true), 1252, TextByteForm::Utf16LE, expected},
        {"utf-16 be", "\xFE\xFF" + Utf16(text, false), 1252, TextByteForm::Utf16BE, expected},
        {"utf-16 le without mark", Utf16(QStringLiteral("ab\nc\u05d0"), true), 1252, TextByteForm::Utf16LE,
         {QStringLiteral("ab"), QStringLiteral("c\u05d0")}},
        {"utf-16 be without mark", Utf16(QStringLiteral("ab\nc"), false), 1252, TextByteForm::Utf16BE,
         {QStringLiteral("ab"), QStringLiteral("c")}},
        {"windows-1252", QByteArray("caf\xE9\nna\xEFve"), 1252, TextByteForm::CodePage, latin},
        {"windows-1255", QByteArray("\xE0\xE1\nx"), 1255, TextByteForm::CodePage, hebrew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = Reader(c.bytes, c.codePage);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Form(), c.form);
        // The size counts the file's bytes, a mark included, not its characters.
        EXPECT_EQ(file->Size(), c.bytes.size());
        EXPECT_EQ(Lines(*file), c.lines);
    }
}

TEST(TextFile, EveryLineEndEndsALineAndALastLineWithoutOneIsTheRest)
{
    struct Case {
        const char* bytes;
        QStringList lines;
    };
    // CR LF is one end, but LF CR is two: in "a\n\rb" the LF ends "a" and the CR ends an empty
    // line. An end at the very end of the file opens no further line.
    const Case cases[] = {
        {"a\r\nb\r\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\nb\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\rb\r", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\r\n\r\nb", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a\n\rb", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"last", {QStringLiteral("last")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto file = Reader(QByteArray(c.bytes));
        ASSERT_TRUE(file);
        EXPECT_EQ(Lines(*file), c.lines);
        // Nothing may be left over, whichever way the last line ended.
        EXPECT_EQ(file->Position(), file->Size());
    }
    // A line without end stays where it is for ReadLine: the rest reads it.
    auto file = Reader(QByteArray("a\nrest"));
    QString line;
    ASSERT_TRUE(file->ReadLine(line));
    // Positions count bytes: 'a' and its LF make 2.
    EXPECT_EQ(file->Position(), 2);
    ASSERT_TRUE(file->ReadLine(line));
    // Success, an empty line and an unchanged position together are the sign by which the Lines
    // helper turns to ReadRest.
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(file->Position(), 2);
    ASSERT_TRUE(file->ReadRest(line));
    EXPECT_EQ(line, QStringLiteral("rest"));
}

TEST(TextFile, ACrLfAcrossTheReadBlockIsOneLineEnd)
{
    // The CR is the last byte of the first block the file reads.
    QByteArray bytes(64 * 1024 - 1, 'x');
    // The 65535 'x' fill offsets 0 to 65534, the CR sits at 65535 and the LF at 65536, the first
    // byte of the next block.
    bytes += "\r\nnext";
    auto file = Reader(bytes);
    ASSERT_TRUE(file);
    const QStringList lines = Lines(*file);
    // If the CR ended the line alone, the LF would add an empty one and the count would be 3. An
    // ASSERT, because the entries are indexed next.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 64 * 1024 - 1);
    EXPECT_EQ(lines[1], QStringLiteral("next"));
}

TEST(TextFile, ACodePageDecoderThatFailedOnceDecodesTheNextTextAgain)
{
    platform::TextDecoder decoder(TextByteForm::CodePage, 1255);
    QString text;
    EXPECT_TRUE(decoder.Decode("\xE0", text));
    EXPECT_EQ(text, QStringLiteral("\u05d0"));
    // Code page 1255 has no character for FF. The same decoder object is used before and after, so
    // an error kept inside it would spoil the next text.
    EXPECT_FALSE(decoder.Decode("\xFF", text));
    EXPECT_TRUE(decoder.Decode("\xE1", text));
    EXPECT_EQ(text, QStringLiteral("\u05d1"));
}

// A device that hands out its bytes up to a point and then refuses.
class FailingDevice : public QBuffer {
public:
    // The buffer holds all the bytes, so the device reports its full size although part of it
    // cannot be read.
    FailingDevice(const QByteArray& bytes, qint64 failAt) : failAt_(failAt) { setData(bytes); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // A read starting below the point is cut short and succeeds: with the point at 70000, one
        // from 60000 gets at most 10000 bytes. One starting at 70000 or later gets the error.
        if (pos() >= failAt_) {
            return -1;
        }
        return QBuffer::readData(data, qMin(maxSize, failAt_ - pos()));
    }

private:
    qint64 failAt_;
};

TEST(TextFile, HostileContentEndsTheReadWithItsCause)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype linesBefore;
        TextFileFailure failure;
    };
    // One byte over the limit, the smallest length that has to be refused.
    const QByteArray longLine(platform::kMaxLineBytes + 1, 'x');
    // Each case opens with a good line, so a count of 1 shows that it was delivered and the bad
    // one was not. C3 before '(' is broken UTF-8, and the mark rules out falling back to the code
    // page. The lone surrogate is D800 followed by LF; its length of 4 is given because the bytes
    // contain zeros. The added "y" is half a UTF-16 unit.
    const Case cases[] = {
        {"line longer than the limit", "ok\n" + longLine + "\n", 1, TextFileFailure::LineTooLong},
        {"last line longer than the limit", "ok\n" + longLine, 1, TextFileFailure::LineTooLong},
        {"invalid utf-8 after a mark", "\xEF\xBB\xBFok\n\xC3(\n", 1, TextFileFailure::Undecodable},
        {"lone surrogate", "\xFF\xFE" + Utf16(QStringLiteral("ok\n"), true) + QByteArray("\x00\xD8\x0A\x00", 4), 1,
         TextFileFailure::Undecodable},
        {"odd utf-16 length", "\xFF\xFE" + Utf16(QStringLiteral("ok\nx"), true) + "y", 1,
         TextFileFailure::Undecodable},
        {"byte the code page leaves undefined", "ok\n\xFF\n", 1, TextFileFailure::Undecodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1255 and not the default 1252, in which FF is a valid character.
        auto file = Reader(c.bytes, 1255);
        ASSERT_TRUE(file);
        TextFileFailure failure = TextFileFailure::None;
        EXPECT_EQ(Lines(*file, &failure).size(), c.linesBefore);
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(platform::TextFileFailureText(failure).isEmpty());
    }
    // A line of exactly the limit is read.
    auto file = Reader(QByteArray(platform::kMaxLineBytes, 'y') + "\nz");
    // The line end does not count towards the limit, so this line passes and "z" follows as the
    // second.
    EXPECT_EQ(Lines(*file).size(), 2);

    // A file that stops being readable past its first block.
    QByteArray many;
    // 20000 lines of 5 bytes make 100000 bytes, so the failure at 70000 lies well inside; at most
    // 14000 whole lines come before it.
    for (int i = 0; i < 20000; ++i) {
        many += "line\n";
    }
    auto failing = TextFile::ForReading(std::make_unique<FailingDevice>(many, 70000), 1252);
    ASSERT_TRUE(failing);
    TextFileFailure failure = TextFileFailure::None;
    const QStringList read = Lines(*failing, &failure);
    EXPECT_EQ(failure, TextFileFailure::Unreadable);
    // How many lines arrive depends on the size of the reads, so the test asks just for some and
    // not all.
    EXPECT_GT(read.size(), 0);
    EXPECT_LT(read.size(), 20000);
}

}  // namespace
