// Seeded mutations of valid import files, run through both line loops of
// the import: shared by the bounded fuzz test and the textfuzz tool, which
// runs longer under a time budget. No crash, no hang, and every read that
// ends early ends with one message that names a line.
#pragma once

#include "export/export_state.h"
#include "export/text_lines.h"
#include "platform/runtime/text_file.h"
#include "platform/ui/messagebox.h"

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace text_fuzz {

inline QByteArray Utf16(const QString& text, bool little, bool mark)
{
    QByteArray bytes = mark ? QByteArray(little ? "\xFF\xFE" : "\xFE\xFF") : QByteArray();
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes.append(little ? lo : hi).append(little ? hi : lo);
    }
    return bytes;
}

// Valid files in every byte form and line end the readers accept.
inline QList<QByteArray> SeedFiles()
{
    const QString text = QStringLiteral(
        "Checking|caf\u00e9|12.5|\"a|b\"\r\nVisa|\u05d0\u05d1|-3|\"say \"\"hi\"\"\"\r\n\r\nlast|x|"
        "\U0001F600|");
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString cr = text;
    cr.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return {text.toUtf8(),
            "\xEF\xBB\xBF" + lf.toUtf8(),
            Utf16(cr, true, true),
            Utf16(text, false, true),
            Utf16(lf, true, false),
            QByteArray("abcdefghij\r\nab\xE9 d\r\n\xE0\xE1\xE2 kl\r\n")};
}

// One to four changes: bytes flipped, the file cut, a line lengthened (at
// times past the line limit), invalid UTF-8 or a lone UTF-16 half put in.
inline QByteArray Mutate(QByteArray bytes, QRandomGenerator& random)
{
    const int changes = 1 + int(random.bounded(4));
    for (int i = 0; i < changes; ++i) {
        const qsizetype at = bytes.isEmpty() ? 0 : qsizetype(random.bounded(quint32(bytes.size())));
        switch (random.bounded(6)) {
        case 0:
            if (!bytes.isEmpty()) {
                bytes[at] = char(bytes[at] ^ char(1 << random.bounded(8)));
            }
            break;
        case 1:
            bytes.truncate(at);
            break;
        case 2: {
            const bool pastLimit = random.bounded(8) == 0;
            const qsizetype length =
                pastLimit ? qsizetype(platform::kMaxLineBytes) + 1 + qsizetype(random.bounded(64))
                          : qsizetype(random.bounded(3000));
            bytes.insert(at, QByteArray(length, random.bounded(2) == 0 ? 'x' : '\0'));
            break;
        }
        case 3: {
            static const QByteArray invalid[] = {QByteArray("\xC3"), QByteArray("\xED\xA0\x80"),
                                                 QByteArray("\xF8\x88"), QByteArray("\xC0\xAF")};
            bytes.insert(at, invalid[random.bounded(4)]);
            break;
        }
        case 4:
            bytes.insert(at, random.bounded(2) == 0 ? QByteArray("\x00\xD8", 2) : QByteArray("\x00\xDC", 2));
            break;
        default:
            bytes.insert(at, QByteArray(1, char(random.bounded(256))));
            break;
        }
    }
    return bytes;
}

// One read of the bytes through the ANSI or the Unicode loop, as the file
// type of ExportState() (set by the caller), message boxes answered; the
// empty text when it behaved, else what went wrong.
inline QString ReadOnce(const QByteArray& bytes, bool unicode, const platform::ListControl& mapping, int codePage)
{
    QStringList messages;
    const platform::MsgBoxHandler previous =
        platform::SetMsgBoxHandler([&messages](const platform::MsgBoxRequest& r) {
            messages << r.text;
            return int(platform::IdOk);
        });
    static const QRegularExpression failure(QStringLiteral("^fin( Unicode [15],\\d+)?\\nLine \\d+: .+$"));
    ExportStateRecord& s = ExportState();
    s.LinesReadCount = 0;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    std::shared_ptr<platform::TextFile> file = platform::TextFile::ForReading(std::move(buffer), codePage);
    QString problem;
    if (!file) {
        problem = QStringLiteral("the file did not open");
    } else {
        (unicode ? s.UnicodeTextFile : s.AnsiTextFile) = file;
        RecordedImportCalls().clear();
        const bool ok = unicode ? ReadUnicodeLines(mapping) : ReadAnsiLines(mapping);
        (unicode ? s.UnicodeTextFile : s.AnsiTextFile).reset();
        RecordedImportCalls().clear();
        if (s.LinesReadCount > bytes.size() + 1) {
            problem = QStringLiteral("%1 lines from %2 bytes").arg(s.LinesReadCount).arg(bytes.size());
        } else if (ok && !messages.isEmpty()) {
            problem = QStringLiteral("a message after a whole read: ") + messages.first();
        } else if (!ok && (messages.size() != 1 || !failure.match(messages.first()).hasMatch())) {
            problem = QStringLiteral("a failed read without one message naming a line: ") + messages.join(u'|');
        }
    }
    platform::SetMsgBoxHandler(previous);
    return problem;
}

// Runs the bytes through both loops, as delimited and as fixed-width text;
// the empty text when every run behaved, else what went wrong.
inline QString RunOne(const QByteArray& bytes)
{
    platform::ListControl mapping;
    for (int i = 0; i < 6; ++i) {
        mapping.addItem(QString::number(i), 10 + i);
    }
    for (const bool unicode : {false, true}) {
        for (const ImportExportFileType type :
             {ImportExportFileType::DelimitedText, ImportExportFileType::FixedWidthText}) {
            ExportStateRecord& s = ExportState();
            s.ExportFormatType = type;
            s.TransferSeparator = QStringLiteral("|");
            s.FixedWidthColumns = QStringLiteral("3,2,x,-1,40");
            const QString problem = ReadOnce(bytes, unicode, mapping, 1255);
            if (!problem.isEmpty()) {
                return problem;
            }
        }
    }
    return QString();
}

// A fuzz tool's run: cases made by next(random) and checked by run (the
// empty text when the case behaved) for a time budget. Prints the cases run,
// or the first case that misbehaved, whose bytes go to failureFile. The
// tool's exit code: 0 no failure, 1 a failure.
template <typename Next, typename Run>
int FuzzForBudget(qint64 seconds, quint32 seed, Next next, Run run, const QString& failureFile)
{
    QRandomGenerator random(seed);
    QElapsedTimer timer;
    timer.start();
    qint64 cases = 0;
    while (timer.elapsed() < seconds * 1000) {
        const QByteArray bytes = next(random);
        const QString problem = run(bytes);
        ++cases;
        if (!problem.isEmpty()) {
            QFile out(failureFile);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(bytes);
            }
            std::printf("case %lld (seed %u): %s\n", cases, seed, qPrintable(problem));
            return 1;
        }
    }
    std::printf("%lld cases in %lld s, seed %u: no failure\n", cases, seconds, seed);
    return 0;
}

}  // namespace text_fuzz
