#include "export/site_documents.h"

#include "export/import_group.h"

#include "export/export_state.h"
#include "export/qif_files.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"
#include "export/xml_files.h"

#include "foundation/scrambling.h"
#include "language/language_tables.h"

#include <algorithm>
#include <exception>

namespace {

using T = ImportExportFileType;

const QLatin1StringView kDocumentHead("<?cb");
const QLatin1StringView kMapHead("-Fields-:");
const QLatin1StringView kTokenMarker("t=\"");

// Texts up to this length are read without the label; up to the next
// without its percentages.
constexpr qsizetype kLabelFrom = 1000;
constexpr qsizetype kStepsFrom = 5000;

// One line of the text at a time, as the document is read: up to the next
// LF, a CR at its end dropped, lines after the second unscrambled when asked.
class LineWalk {
public:
    LineWalk(const QString& text, bool scrambled) : text_(text), scrambled_(scrambled) {}

    bool Next(QString& line)
    {
        if (at_ >= text_.size()) {
            return false;
        }
        const qsizetype lf = text_.indexOf(QLatin1Char('\n'), at_);
        const qsizetype end = lf < 0 ? text_.size() : lf;
        line = text_.mid(at_, end - at_);
        charsRead_ += line.size();
        at_ = lf < 0 ? text_.size() : lf + 1;
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        ++number_;
        if (scrambled_ && number_ >= 3) {
            line = DecodeDownloadedLine(line);
        }
        return true;
    }

    qsizetype CharsRead() const { return charsRead_; }

private:
    const QString& text_;
    bool scrambled_;
    qsizetype at_ = 0;
    qsizetype charsRead_ = 0;
    qint32 number_ = 0;
};

// Whether the document's first record line comes after a map that names
// something; a document without records needs none.
bool RecordsHaveMap(const QString& text, bool scrambled)
{
    LineWalk walk(text, scrambled);
    QString map;
    QString line;
    while (walk.Next(line)) {
        if (line.startsWith(kMapHead)) {
            map = line.mid(kMapHead.size());
        } else if (!line.isEmpty() && !line.startsWith(kDocumentHead)) {
            return !map.isEmpty();
        }
    }
    return true;
}

QString DocumentToken(const QString& line)
{
    const qsizetype marker = line.indexOf(kTokenMarker, kDocumentHead.size());
    if (marker < 0) {
        return {};
    }
    const qsizetype start = marker + kTokenMarker.size();
    const qsizetype quote = line.indexOf(QLatin1Char('"'), start);
    return quote < 0 ? QString() : line.mid(start, quote - start);
}

// One line to the reader of the run's file type; false when it failed.
bool HandDocumentLine(const QString& line)
{
    ExportStateRecord& s = ExportState();
    switch (s.ExportFormatType) {
    case T::DelimitedText:
    case T::SiteDocument:
        if (line.startsWith(kMapHead)) {
            SetSiteFieldMap(line.mid(kMapHead.size()));
            return true;
        }
        if (line.startsWith(kDocumentHead)) {
            s.SiteDocumentToken = DocumentToken(line);
            return true;
        }
        return ReadDelimitedLine(line);
    case T::Qif: return ReadQifLine(line);
    case T::Xml: return ReadXmlLine(line);
    case T::FixedWidthText: return ReadFixedWidthLine(line);
    default: return true;
    }
}

// The number of values a record line must hold for the map: the highest
// position it names, plus one.
qsizetype MapWidth(const QString& map)
{
    qsizetype width = 0;
    for (const QString& pair : map.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int position = pair.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
        if (ok && position >= 0) {
            width = std::max(width, qsizetype(position) + 1);
        }
    }
    return width;
}

// Whether the text ends inside a record: a reply broken off on its way is
// no document. A file's unclosed last record is the import's to commit; a
// site reply has no such record.
bool EndsInsideRecord(const QString& text, const QString& lastLine)
{
    const ExportStateRecord& s = ExportState();
    switch (s.ExportFormatType) {
    case T::Xml:
        return s.XmlRecordOpen;
    case T::SiteDocument:
        return !text.endsWith(QLatin1Char('\n')) && !lastLine.isEmpty() && !lastLine.startsWith(kMapHead) &&
               !lastLine.startsWith(kDocumentHead) &&
               lastLine.split(s.TransferSeparator).size() < MapWidth(s.SiteFieldMap);
    default:
        return false;
    }
}

bool FinishDocument()
{
    switch (ExportState().ExportFormatType) {
    case T::Qif: return FinishQifRead();
    default: return true;
    }
}

void Progress(SiteProgressStage stage, const QString& caption = QString())
{
    ExportServices().SiteDocumentProgress(stage, caption);
}

bool Failed(const QString& cause)
{
    QString& failure = ExportState().TransferFailure;
    if (failure.isEmpty()) {
        failure = cause;
    }
    return false;
}

bool ReadLines(const QString& text, bool scrambled)
{
    ExportStateRecord& s = ExportState();
    const qsizetype n = text.size();
    LineWalk walk(text, scrambled);
    // Whole tenths, so that no rounding skips or repeats a step.
    qint64 nextTenth = 1;
    QString line;
    while (walk.Next(line)) {
        ++s.LinesReadCount;
        s.TransferFailure.clear();
        if (!HandDocumentLine(line)) {
            return Failed(QStringLiteral("the record could not be stored"));
        }
        const qint64 read = walk.CharsRead();
        if (n > kStepsFrom && read * 10 >= nextTenth * n) {
            const QString caption = QString::number(read * 100 / n) + QLatin1Char('%');
            Progress(nextTenth == 1 ? SiteProgressStage::FirstStep : SiteProgressStage::Step, caption);
            ++nextTenth;
        }
    }
    s.TransferFailure.clear();
    if (EndsInsideRecord(text, line)) {
        return Failed(QStringLiteral("the document breaks off inside a record"));
    }
    if (!FinishDocument()) {
        return Failed(QStringLiteral("the record could not be stored"));
    }
    return true;
}

}  // namespace

bool ReadCbDocument(const QString& text, bool scrambled)
{
    ExportStateRecord& s = ExportState();
    s.SiteDocumentToken.clear();
    s.TransferFailure.clear();
    if (s.ExportFormatType == T::SiteDocument) {
        // A map left by an earlier document would put the values in the
        // wrong columns.
        SetSiteFieldMap(QString());
        if (!RecordsHaveMap(text, scrambled)) {
            return Failed(QStringLiteral("the document has records but no field map"));
        }
    }
    const bool label = text.size() > kLabelFrom;
    if (label) {
        Progress(SiteProgressStage::Show, GetResourceText(200, 12) + QLatin1Char(' ') + GetResourceText(61, 140));
    }
    bool ok = false;
    try {
        ok = ReadLines(text, scrambled);
    } catch (const std::exception&) {
        // Whatever a reader or a commit raises ends this document only.
        ok = Failed(QStringLiteral("the document could not be read"));
    }
    if (label) {
        Progress(SiteProgressStage::Restore);
    }
    return ok;
}

namespace {

// One document as one import: stored whole or not at all.
bool ImportDocumentWhole(const QString& text, bool scrambled)
{
    ExportState().ImportDotDecimals = true;
    QString failure;
    return RunImportGroup(
        [&] {
            BeginTableImport();
            const bool ok = ReadCbDocument(text, scrambled);
            EndTableImport();
            return ok;
        },
        failure);
}

}  // namespace

bool ImportSiteDocument(const QString& text, bool scrambled)
{
    return ImportDocumentWhole(text, scrambled);
}

bool ImportSiteXML(const QString& text, const platform::ListControl& list)
{
    ExportState().StagingList = list;
    return ImportDocumentWhole(text, false);
}
