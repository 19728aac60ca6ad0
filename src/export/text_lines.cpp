/*
 * Moves records between lines of text and the import and export pipeline. On import, one loop
 * takes lines from the open file and hands each to the reader of the run's file type; the
 * delimited and fixed-width readers here cut it into values, pass them on by position and commit
 * the record. On export, the values of a row are flattened to one line, quoted or padded, and
 * written to the file or added to the e-mail text. Both directions share the quoting rule, and the
 * file type, separator, counters and failure cause all live in ExportState().
 */
#include "export/text_lines.h"

#include "export/export_state.h"
#include "export/qif_files.h"
#include "export/transfer_engine.h"
#include "export/xml_files.h"

#include "datastore/settings_state.h"
#include "foundation/error_report.h"
#include "platform/ui/messagebox.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>

namespace {

constexpr QChar kQuote = QLatin1Char('"');

// Stages of "fin Unicode": reading the next line, handling the line read.
constexpr int kStageReading = 1;
constexpr int kStageHandling = 5;
// The bytes read between two asks of the progress.
constexpr qint64 kProgressStepBytes = 16 * 1024;

bool ReadFailed(bool unicode, int stage, qint32 linesRead, const QString& cause)
{
    const QString head = unicode ? QStringLiteral("fin Unicode %1,%2").arg(stage).arg(linesRead)
                                 : QStringLiteral("fin");
    const qint32 line = stage == kStageReading ? linesRead + 1 : linesRead;
    const QString where = QStringLiteral("Line %1: %2").arg(line).arg(cause);
    // A read that only gathers the file's dates leaves the message to the
    // read that stores.
    if (!ExportState().DateSurveyActive) {
        platform::MsgBox(head + QLatin1Char('\n') + where, platform::MbOk, kProgramName);
    }
    // The run names the line on its page too.
    ExportState().TransferFailure = where;
    return false;
}

// The line to the reader of the run's file type; false when it failed.
bool HandleLine(const QString& line)
{
    switch (ExportState().ExportFormatType) {
    case ImportExportFileType::DelimitedText:
    case ImportExportFileType::SiteDocument:
        return ReadDelimitedLine(line);
    case ImportExportFileType::FixedWidthText:
        return ReadFixedWidthLine(line);
    case ImportExportFileType::Qif:
        return ReadQifLine(line);
    case ImportExportFileType::Xml:
        return ReadXmlLine(line);
    default:
        return true;
    }
}

// After the last line: the record a QIF or XML file left open.
bool FinishRead()
{
    switch (ExportState().ExportFormatType) {
    case ImportExportFileType::Qif:
        return FinishQifRead();
    case ImportExportFileType::Xml:
        return FinishXmlRead();
    default:
        return true;
    }
}

// Why the reader stopped, when it said so.
QString HandlingFailure()
{
    const QString& cause = ExportState().TransferFailure;
    return cause.isEmpty() ? QStringLiteral("the record could not be stored") : cause;
}

bool ReadLines(const std::shared_ptr<platform::TextFile>& file, const platform::ListControl& list,
               bool unicode)
{
    ExportStateRecord& s = ExportState();
    s.StagingList = list;
    BeginTableImport();
    qint32 linesRead = 0;
    if (!file) {
        return ReadFailed(unicode, kStageReading, linesRead,
                          platform::TextFileFailureText(platform::TextFileFailure::Unreadable));
    }
    bool last = false;
    // The lines are stored as they are read: the read's progress, asked
    // once per step of bytes, is the store's.
    const platform::OfficeReadProgress& progress = ExportServices().ImportReadProgress;
    const QString name = QFileInfo(s.ExportFilePath).fileName();
    qint64 nextStep = 0;
    while (!last && file->Position() < file->Size()) {
        const qint64 before = file->Position();
        // The first ask comes at byte 0 and sets the next step to 16384; after that the first line
        // starting at or past the step asks again. A run without a progress function is never
        // asked. A cancel leaves its cause in TransferFailure but shows no message box.
        if (progress && before >= nextStep) {
            nextStep = before + kProgressStepBytes;
            if (!progress(name, before, file->Size())) {
                s.TransferFailure = QStringLiteral("The read of %1 was cancelled.").arg(name);
                return false;
            }
        }
        QString line;
        bool ok = file->ReadLine(line);
        // A successful read that did not move the position would repeat forever. The remainder of
        // the file is then taken as one final line, and the flag ends the loop whatever the
        // position says afterwards.
        if (ok && file->Position() == before) {
            ok = file->ReadRest(line);
            last = true;
        }
        if (!ok) {
            return ReadFailed(unicode, kStageReading, linesRead,
                              platform::TextFileFailureText(file->LastFailure()));
        }
        ++linesRead;
        // Counted before the line is handled, since ImportRecordLine takes a text record's line
        // number from this counter during the commit.
        ++s.LinesReadCount;
        // Cleared for each line so that HandlingFailure cannot give an earlier line's cause for
        // this one.
        s.TransferFailure.clear();
        // A zero byte is in no text: named, never read as a character.
        if (const qsizetype zero = line.indexOf(QChar(0)); zero >= 0) {
            return ReadFailed(unicode, kStageHandling, linesRead,
                              QStringLiteral("a zero byte (NUL) stands at character %1, and no text holds one")
                                  .arg(zero + 1));
        }
        if (!HandleLine(line)) {
            return ReadFailed(unicode, kStageHandling, linesRead, HandlingFailure());
        }
    }
    // An open last record is committed only here, so its failure is reported under the number of
    // the last line read.
    if (!FinishRead()) {
        return ReadFailed(unicode, kStageHandling, linesRead, HandlingFailure());
    }
    // Must follow the last commit: it refuses a first record still held as a possible title line
    // and closes the categories database if this import opened it.
    EndTableImport();
    return true;
}

// A quoted value at the start of rest: its text, and whether the line ends
// after it (else rest becomes the text after its separator). False when rest
// does not begin with one.
bool TakeQuotedValue(QString& rest, const QString& separator, QString& value, bool& lineEnds)
{
    // Nothing is written to rest, value or lineEnds before the closing quote is accepted, so after
    // a false result the caller can split the untouched rest at the plain separator. With a comma
    // as separator, "a""b",c gives the value a"b and leaves c in rest.
    if (!rest.startsWith(kQuote)) {
        return false;
    }
    QString inner;
    qsizetype from = 1;
    for (;;) {
        const qsizetype quote = rest.indexOf(kQuote, from);
        if (quote < 0) {
            return false;
        }
        inner += QStringView(rest).sliced(from, quote - from);
        // Two quotes in a row stand for one quote inside the value; the search resumes behind
        // both.
        if (quote + 1 < rest.size() && rest[quote + 1] == kQuote) {
            inner += kQuote;
            from = quote + 2;
            continue;
        }
        const qsizetype after = quote + 1;
        if (after == rest.size()) {
            lineEnds = true;
        } else if (QStringView(rest).sliced(after).startsWith(separator)) {
            lineEnds = false;
            rest = rest.mid(after + separator.size());
        } else {
            // Text between the closing quote and the separator means the quotes belong to the
            // value itself, as in "Big" shop, which is then read with its quotes.
            return false;
        }
        value = inner;
        return true;
    }
}

// Quotes work only where the separator holds none.
bool QuotingApplies(const QString& separator)
{
    return !separator.isEmpty() && !separator.contains(kQuote);
}

// A part that is no positive number keeps its place as width 0, so later columns do not shift:
// "5,x,3" gives 5, 0, 3.
QList<qint32> FixedWidths(const QString& columns)
{
    QList<qint32> widths;
    for (const QString& part : columns.split(QLatin1Char(','))) {
        bool ok = false;
        const qint32 width = part.trimmed().toInt(&ok);
        widths << (ok && width > 0 ? width : 0);
    }
    return widths;
}

QString TrimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' ')) {
        ++start;
    }
    while (end > start && text[end - 1] == QLatin1Char(' ')) {
        --end;
    }
    return text.mid(start, end - start);
}

QString JoinedRow(const QStringList& values, const QString& separator)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QString& value : values) {
        texts << DelimitedValueText(value, separator);
    }
    return texts.join(separator);
}

}  // namespace

bool ReadAnsiLines(const platform::ListControl& list)
{
    return ReadLines(ExportState().AnsiTextFile, list, false);
}

bool ReadUnicodeLines(const platform::ListControl& list)
{
    return ReadLines(ExportState().UnicodeTextFile, list, true);
}

// Each pass takes one value off the front of rest until no separator is left. A separator at the
// end of the line therefore yields one more, empty value: "a," assigns a at position 0 and an
// empty text at position 1.
bool ReadDelimitedLine(const QString& line)
{
    ShowDebugLine(line);
    if (line.isEmpty()) {
        return true;
    }
    ExportStateRecord& s = ExportState();
    const QString separator = s.TransferSeparator;
    // Raised before any value is passed on, because ImportFieldValue collects the texts of a
    // possible title row only while this count is 1.
    ++s.TransferRecordCount;
    BeginImportRecord();
    qint32 position = -1;
    QString rest = line;
    for (;;) {
        QString value;
        bool lineEnds = false;
        if (QuotingApplies(separator) && TakeQuotedValue(rest, separator, value, lineEnds)) {
            ImportFieldValue(++position, value);
            if (lineEnds) {
                break;
            }
            continue;
        }
        const qsizetype at = separator.isEmpty() ? -1 : rest.indexOf(separator);
        if (at < 0) {
            ImportFieldValue(++position, rest);
            break;
        }
        ImportFieldValue(++position, rest.left(at));
        rest = rest.mid(at + separator.size());
    }
    // The position is that of the last value, so only lines that gave at least two values count as
    // split.
    if (position >= 1) {
        ++s.ImportLinesSplit;
    }
    return CommitRowRecord();
}

bool ReadFixedWidthLine(const QString& line)
{
    if (line.isEmpty()) {
        return true;
    }
    ExportStateRecord& s = ExportState();
    ++s.TransferRecordCount;
    BeginImportRecord();
    qsizetype start = 0;
    qint32 position = -1;
    // With widths 4,3 the line "AB  CDE" gives AB and CDE. A width of 0 assigns an empty value and
    // still uses up a position. Text beyond the last width is not read.
    for (const qint32 width : FixedWidths(s.FixedWidthColumns)) {
        if (start >= line.size()) {
            break;
        }
        const QString value = TrimBlanks(line.mid(start, width));
        start += width;
        ImportFieldValue(++position, value);
    }
    return CommitRowRecord();
}

QString ImportFileAsciiText(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray bytes = limit < 0 ? file.readAll() : file.read(limit);
    // The decoder takes the byte order from the mark itself, so one decoder serves both orders.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16(bytes);
    }
    return QString::fromLatin1(bytes);
}

QString SeparatorOfFirstLine(const QString& line, const QString& given)
{
    if (given.isEmpty() || line.contains(given)) {
        return given;
    }
    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')};
    int counts[std::size(candidates)] = {};
    bool quoted = false;
    // A doubled quote switches the state twice and so leaves it as it was. For Name;"a,b,c";Sum
    // only the two semicolons are counted.
    for (const QChar c : line) {
        if (c == kQuote) {
            quoted = !quoted;
            continue;
        }
        for (std::size_t i = 0; !quoted && i < std::size(candidates); ++i) {
            counts[i] += c == candidates[i] ? 1 : 0;
        }
    }
    // The first of equal counts is chosen, so a tie goes to the earlier candidate: comma, then
    // semicolon, tab and "|".
    const auto most = std::max_element(std::begin(counts), std::end(counts));
    return *most > 0 ? QString(candidates[std::distance(std::begin(counts), most)]) : given;
}

void ShowDebugLine(const QString& line)
{
    // The read that only gathers the file's dates is not shown: each line
    // once.
    if (Settings().DebugText == QLatin1String("10") && !ExportState().DateSurveyActive) {
        platform::MsgBox(line, platform::MbOk, kProgramName);
    }
}

QString OneLineText(QString value)
{
    // Nearly every value is one line already: one look, no replacing.
    if (std::none_of(value.cbegin(), value.cend(),
                     [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); })) {
        return value;
    }
    // The pair goes first; replaced singly, CR and LF would leave two blanks for one line break.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString DelimitedValueText(const QString& value, const QString& separator)
{
    QString text = OneLineText(value);
    // The counterpart of TakeQuotedValue. A quote further inside the value needs no quoting,
    // because the reader looks for one only at a value's start: 5" pipe goes out unchanged, while
    // a,b becomes "a,b" with a comma as separator.
    if (QuotingApplies(separator) && (text.startsWith(kQuote) || text.contains(separator))) {
        text.replace(kQuote, QStringLiteral("\"\""));
        text = kQuote + text + kQuote;
    }
    return text;
}

QString FixedWidthValueText(const QString& value)
{
    QString text = OneLineText(value);
    if (text.size() > kFixedWidthExportColumn) {
        // Character 20 exists here because the text is longer than 20. When a pair lies across the
        // cut at 19 and 20, the text is cut to 19 and the padding below supplies the last blank.
        const bool splitsPair = text[kFixedWidthExportColumn - 1].isHighSurrogate() &&
                                text[kFixedWidthExportColumn].isLowSurrogate();
        text.truncate(splitsPair ? kFixedWidthExportColumn - 1 : kFixedWidthExportColumn);
    }
    return text.leftJustified(kFixedWidthExportColumn, QLatin1Char(' '));
}

bool WriteDelimitedRow(platform::TextFile& file, const QStringList& values)
{
    // The row goes out whole: one write, not two a value.
    return file.WriteLine(JoinedRow(values, ExportState().TransferSeparator));
}

// Values follow each other without a separator, as each already fills its 20 characters; the empty
// WriteLine only ends the row. A refused write stops the row where it stands.
bool WriteFixedWidthRow(platform::TextFile& file, const QStringList& values)
{
    for (const QString& value : values) {
        if (!file.Write(FixedWidthValueText(value))) {
            return false;
        }
    }
    return file.WriteLine(QString());
}

// Rows accumulate across calls until ResetImportCounters clears the text.
void AppendEmailRow(const QStringList& values)
{
    ExportStateRecord& s = ExportState();
    s.EmailExportText += JoinedRow(values, s.TransferSeparator) + QStringLiteral("\r\n");
}
