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
#include "household_folder.h"
#include "offscreen_window.h"

#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"

#include "datastore/settings_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "money/account_tables.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "export/export_state.h"
#include "export/qif_files.h"
#include "export/text_lines.h"
#include "export/xml_files.h"

#include <QDate>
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

// The whole import run as the wizard's run page starts it (RunImport), into
// a fresh copy of the household's data folder each time (the copy and the
// opening untimed), at the household and ten times it:
//
//   import_run_qif_actions: the household's QIF statement of 10,000
//     transactions (MakeHouseholdQif) as actions: their category lines,
//     payments and monthly sums, and the group's one durable end.
//   import_run_qif_all: the same file as "all": its accounts, categories
//     and actions in three passes.
//   import_run_bank_lines: 10,000 delimited bank lines (date, amount,
//     description) into the account with the most payment rows.
//
// Each reports the records stored and the milliseconds per 1,000 records.
namespace {

namespace db = AFCoreDatabase;

QString BankLinesFile(int count, const QString& folder)
{
    bench::Rng rng(20261217);
    QByteArray text;
    const QDate first(2025, 1, 1);
    for (int i = 0; i < count; ++i) {
        const QDate day = first.addDays(i / 10);
        text += QByteArray::number(day.month()) + '/' + QByteArray::number(day.day()) + '/' +
                QByteArray::number(day.year()) + ',' + QByteArray::number(-bench::Cents(1 + 200 * rng.Unit()), 'f', 2) +
                ",Line " + QByteArray::number(i) + '\n';
    }
    const QString path = folder + QStringLiteral("/bank.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

void BM_ImportRun(benchmark::State& state, ImportExportTableCode code)
{
    const QString files = bench::NewScratchFolder();
    const bool bank = code == ImportExportTableCode::Payments;
    QString source = files + QStringLiteral("/household.qif");
    if (!bank) {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(bench::MakeHouseholdQif(10000));
    }
    qint32 stored = 0;
    for (auto _ : state) {
        bench::ReleaseDataFolder();
        const QString copy = bench::NewScratchFolder();
        if (!bench::CopyFolderFiles(bench::HouseholdDataFolderAtScale(int(state.range(0))).folder, copy) ||
            !bench::OpenHouseholdInProgram(state, copy)) {
            state.SkipWithError("the household could not be opened");
            return;
        }
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ImportDatePattern = QStringLiteral("mm/dd/yyyy");
        WizardState().Kind = kImportWizardKind;
        ExportStateRecord& s = ExportState();
        if (bank) {
            ListPage().PaymentsAccount = bench::AccountWithMostPayments();
            source = BankLinesFile(10000, files);
        }
        s.ExportFormatType = bank ? ImportExportFileType::DelimitedText : ImportExportFileType::Qif;
        s.TransferTableCode = code;
        s.ExportFilePath = source;
        LS(1).clear();
        for (const qint32 column : {1, 4, 5}) {
            LS(1).addItem(QString(), column);
        }
        TransferAnswers().RunResultLines.clear();
        TransferAnswers().RunPageLine = 0;
        const auto start = Clock::now();
        TransferWizardServices().RunImport();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        stored = ExportState().ImportStoredCount;
        if (TransferAnswers().RunResultLines.value(0) != GetResourceText(61, 73) || stored < 9000) {
            state.SkipWithError("the import did not store the file");
            return;
        }
        state.counters["ms_per_1000_records"] = seconds * 1e6 / stored;
        bench::ReleaseDataFolder();
        bench::RemoveFolder(copy);
    }
    state.counters["stored"] = stored;
    bench::RemoveFolder(files);
}

void ImportRunRuns(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scale"})->Arg(1)->Arg(10)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ImportRun, qif_actions, ImportExportTableCode::Actions)
    ->Name("import_run_qif_actions")
    ->Apply(ImportRunRuns);
BENCHMARK_CAPTURE(BM_ImportRun, qif_all, ImportExportTableCode::QifEverything)
    ->Name("import_run_qif_all")
    ->Apply(ImportRunRuns);
BENCHMARK_CAPTURE(BM_ImportRun, bank_lines, ImportExportTableCode::Payments)
    ->Name("import_run_bank_lines")
    ->Apply(ImportRunRuns);

}  // namespace
