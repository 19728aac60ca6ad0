// The household's actions as import files read through the import's line
// loops into the record pipeline, at the household (10,000 records) and at
// ten times it.
//
//   import_delimited/lines:<n>/cp1252:<0|1>: ReadUnicodeLines of a file of
//     ActionTime, amount, check number and description per line (written
//     outside the time) as UTF-8, or in code page 1252, the values handed to
//     a sink that only counts them.
//   import_qif/records:<n>: ReadAnsiLines of the same actions as a QIF bank
//     section (date, amount, check number and memo lines and "^"), read for
//     the actions table; n is the number of transactions.
//   import_xml/records:<n>: ReadUnicodeLines of the same actions as our XML
//     export writes them, columns matched by their titles; n is the number
//     of records.
#include "bench_files.h"
#include "household_data.h"

#include "export/export_state.h"
#include "export/qif_files.h"
#include "export/text_lines.h"
#include "export/xml_files.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The four values of one household action, as the statement holds them.
QStringList ActionValues(const AFCoreDatabase::Record& r)
{
    return {QString::number(r[bench::fActionTime].toDouble(), 'f', 0),
            QString::number(r[bench::fAmount].toDouble(), 'f', 2), r[bench::fCheckNum].toString(),
            r[bench::fDescription].toString()};
}

// The statement as a Unicode file (UTF-8 with a mark), or in code page 1252
// with an accented letter in every description (so it is not UTF-8).
QString WriteStatement(int count, bool codePage, const QString& folder)
{
    const QString path = folder + QStringLiteral("/statement.txt");
    auto file = platform::OpenUnicodeTextFile(path, platform::TextFileCreate, 1252);
    QByteArray latin;
    for (const AFCoreDatabase::Record& r : bench::MakeHouseholdActions(count)) {
        QStringList values = ActionValues(r);
        if (codePage) {
            values.last() += QStringLiteral(" \u00e9");
            for (const QString& value : values) {
                latin += DelimitedValueText(value, ExportState().TransferSeparator).toLatin1() + '|';
            }
            latin.back() = '\n';
        } else {
            WriteDelimitedRow(*file, values);
        }
    }
    file->Close();
    if (codePage) {
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(latin);
    }
    return path;
}

QString WriteQifStatement(int count, const QString& folder)
{
    const QString path = folder + QStringLiteral("/statement.qif");
    auto file = platform::OpenAnsiTextFile(path, platform::TextFileCreate, 1252);
    file->WriteLine(QifHeaderLine(ImportExportTableCode::Actions));
    const QStringList tags{QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("M")};
    for (const AFCoreDatabase::Record& r : bench::MakeHouseholdActions(count)) {
        const QStringList values = ActionValues(r);
        for (qsizetype i = 0; i < values.size(); ++i) {
            file->WriteLine(QifTagLine(tags[i], values[i]));
        }
        file->WriteLine(QStringLiteral("^"));
    }
    file->Close();
    return path;
}

QString WriteXmlStatement(int count, const QString& folder, const QStringList& titles)
{
    const QString path = folder + QStringLiteral("/statement.xml");
    ExportStateRecord& s = ExportState();
    s.XmlRootName = QStringLiteral("Actions");
    s.UnicodeTextFile = platform::OpenUnicodeTextFile(path, platform::TextFileCreate, 1252);
    WriteXmlHeader();
    for (const AFCoreDatabase::Record& r : bench::MakeHouseholdActions(count)) {
        WriteXmlRecord(*s.UnicodeTextFile, s.XmlRecordName, titles, ActionValues(r));
    }
    WriteXmlFooter();
    s.UnicodeTextFile->Close();
    s.UnicodeTextFile.reset();
    return path;
}

// Reads the file through the loop of its kind once per iteration, timing
// only the read, into a sink that counts values; an error when a read
// stopped or handed over other than `expected` values.
void TimeReads(benchmark::State& state, const QString& path, bool unicode, const platform::ListControl& mapping,
               qint64 expected)
{
    ExportStateRecord& s = ExportState();
    qint64 values = 0;
    ExportSeams& sink = ExportServices();
    sink.ResetStagingRecord = [](ImportExportTableCode) {};
    sink.AssignImportField = [&values](qint32, const QString&) { ++values; };
    sink.CommitImportRecord = [] { return true; };
    for (auto _ : state) {
        values = 0;
        std::shared_ptr<platform::TextFile>& file = unicode ? s.UnicodeTextFile : s.AnsiTextFile;
        file = unicode ? platform::OpenUnicodeTextFile(path, platform::TextFileRead, 1252)
                       : platform::OpenAnsiTextFile(path, platform::TextFileRead, 1252);
        const auto start = Clock::now();
        const bool ok = unicode ? ReadUnicodeLines(mapping) : ReadAnsiLines(mapping);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        file.reset();
        if (!ok || values != expected) {
            state.SkipWithError("the statement did not read whole");
            break;
        }
    }
    ResetExportSeams();
}

// A mapping of four columns, titled by the titles.
platform::ListControl FourColumns(const QStringList& titles)
{
    platform::ListControl mapping;
    for (int column = 0; column < 4; ++column) {
        mapping.addItem(titles.value(column), column);
    }
    return mapping;
}

void BM_ImportDelimited(benchmark::State& state)
{
    const int count = int(state.range(0));
    ResetExportState();
    ResetExportSeams();
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = ImportExportFileType::DelimitedText;
    s.TransferSeparator = QStringLiteral("|");
    const QString folder = bench::NewScratchFolder();
    const bool codePage = state.range(1) != 0;
    const QString path = WriteStatement(count, codePage, folder);
    TimeReads(state, path, true, FourColumns({}), qint64(count) * 4);
    state.counters["lines"] = double(count);
    bench::RemoveFolder(folder);
}

// The household's actions as a QIF bank section read for the actions, or
// as our XML export of them.
void BM_ImportFile(benchmark::State& state, ImportExportFileType type)
{
    const int count = int(state.range(0));
    ResetExportState();
    ResetExportSeams();
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = type;
    s.TransferTableCode = ImportExportTableCode::Actions;
    s.XmlRecordName = QStringLiteral("Record");
    const QStringList titles{QStringLiteral("Action Date"), QStringLiteral("Amount"), QStringLiteral("#"),
                             QStringLiteral("Description")};
    const QString folder = bench::NewScratchFolder();
    const bool qif = type == ImportExportFileType::Qif;
    const QString path = qif ? WriteQifStatement(count, folder) : WriteXmlStatement(count, folder, titles);
    TimeReads(state, path, !qif, FourColumns(titles), qint64(count) * 4);
    state.counters["records"] = double(count);
    bench::RemoveFolder(folder);
}

BENCHMARK(BM_ImportDelimited)
    ->Name("import_delimited")
    ->ArgNames({"lines", "cp1252"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Both QIF and XML at the household and ten times it.
void ImportFileRuns(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"records"})->Arg(10000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ImportFile, qif, ImportExportFileType::Qif)->Name("import_qif")->Apply(ImportFileRuns);
BENCHMARK_CAPTURE(BM_ImportFile, xml, ImportExportFileType::Xml)->Name("import_xml")->Apply(ImportFileRuns);

}  // namespace
