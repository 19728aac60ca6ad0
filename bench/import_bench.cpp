// The household's actions as a delimited statement file read through the
// import's Unicode line loop into the record pipeline, at the household
// (10,000 lines) and at ten times it.
//
//   import_delimited/lines:<n>/cp1252:<0|1>: ReadUnicodeLines of a file of
//     ActionTime, amount, check number and description per line (written
//     outside the time) as UTF-8, or in code page 1252, the values handed to
//     a sink that only counts them.
#include "bench_files.h"
#include "household_data.h"

#include "export/export_state.h"
#include "export/text_lines.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The statement as a Unicode file (UTF-8 with a mark), or in code page 1252
// with an accented letter in every description (so it is not UTF-8).
QString WriteStatement(int count, bool codePage, const QString& folder)
{
    const QString path = folder + QStringLiteral("/statement.txt");
    auto file = platform::OpenUnicodeTextFile(path, platform::TextFileCreate, 1252);
    QByteArray latin;
    for (const AFCoreDatabase::Record& r : bench::MakeHouseholdActions(count)) {
        const QStringList values{QString::number(r[bench::fActionTime].toDouble(), 'f', 0),
                                 QString::number(r[bench::fAmount].toDouble(), 'f', 2),
                                 r[bench::fCheckNum].toString(),
                                 r[bench::fDescription].toString() + (codePage ? QStringLiteral(" \u00e9") : QString())};
        if (codePage) {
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
    qint64 values = 0;
    ExportSeams& sink = ExportServices();
    sink.ResetStagingRecord = [](ImportExportTableCode) {};
    sink.AssignImportField = [&values](qint32, const QString&) { ++values; };
    sink.CommitImportRecord = [] { return true; };
    platform::ListControl mapping;
    for (int column = 0; column < 4; ++column) {
        mapping.addItem(QString(), column);
    }
    for (auto _ : state) {
        values = 0;
        s.UnicodeTextFile = platform::OpenUnicodeTextFile(path, platform::TextFileRead, 1252);
        const auto start = Clock::now();
        const bool ok = ReadUnicodeLines(mapping);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        s.UnicodeTextFile.reset();
        if (!ok || values != qint64(count) * 4) {
            state.SkipWithError("the statement did not read whole");
            break;
        }
    }
    state.counters["lines"] = double(count);
    ResetExportSeams();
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

}  // namespace
