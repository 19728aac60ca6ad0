// The import's containers read from files that claim far more than they
// hold, each made small on disk in a scratch folder outside the time, then
// opened as the import opens a spreadsheet or database (ReadSpreadsheet,
// DatabaseFile), with the time to the answer and how far the resident set
// grew past what the process held before (peak_growth_kib):
//
//   container_bomb/xlsx_rows_declared_small: a worksheet whose entry
//     declares 1,000 bytes and expands to 1.2 GiB of rows (4 MB on disk).
//   container_bomb/xlsx_cells_to_the_limit: an honest worksheet of
//     4,000,001 number cells, one past the cells held.
//   container_bomb/xlsx_long_shared_text: a shared text of 1,000,000
//     characters in 300 cells of each of 1,000 rows.
//   container_bomb/xlsx_strings_past_the_part: a shared strings part that
//     expands past 64 MiB (a zip bomb of 70 KB).
//   container_bomb/ods_row_repeated: one row of three cells repeated
//     1,000,000 times (516 bytes), read whole and its region found.
//   container_bomb/sqlite_generated_value: a table whose generated column
//     computes 50 MB a row (8 KB on disk), read to its refusal.
//
// Each reports refused (1 when the reader refused the file) besides. The
// workbooks are read again as "<name>/watched": under the import's watch,
// its progress asked at every piece the reader expands (steps: how often).
#include "bench_files.h"

#include "../tools/office_fuzz.h"
#include "child_process.h"

#include "exchange/import_read_progress.h"

#include "platform/office/database_file.h"
#include "platform/office/spreadsheet_file.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
using office_fuzz::Sheet;
using office_fuzz::XlsxParts;

// The bytes of the worksheet part, written piece by piece to a file so
// that making the bomb never holds it whole.
bool WriteRepeated(const QString& path, const QByteArray& head, const QByteArray& piece, qint64 times,
                   const QByteArray& tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size()) {
        return false;
    }
    const QByteArray block = piece.repeated(std::max<qsizetype>(1, (1 << 20) / piece.size()));
    const qint64 perBlock = block.size() / piece.size();
    for (qint64 done = 0; done < times;) {
        const qint64 n = std::min(perBlock, times - done);
        const QByteArray part = n == perBlock ? block : piece.repeated(qsizetype(n));
        if (file.write(part) != part.size()) {
            return false;
        }
        done += n;
    }
    return file.write(tail) == tail.size();
}

// A workbook whose first sheet is read from the file at sheetFile.
bool WriteBookWithSheetFile(const QString& book, const QString& sheetFile, const QByteArray& strings)
{
    platform::ZipWriter zip;
    for (const auto& [name, data] : XlsxParts({}, strings)) {
        if (name == QStringLiteral("xl/worksheets/data.xml")) {
            zip.AddFile(name, sheetFile);
        } else {
            zip.Add(name, data);
        }
    }
    QString failure;
    return zip.Write(book, failure);
}

QByteArray SheetHead();
QByteArray SheetTail();

// A workbook <name>.xlsx in the folder whose sheet repeats the row; its
// path, empty when it could not be made.
QString WriteRepeatedRows(const QString& folder, const QString& name, const QByteArray& row, qint64 times,
                          const QByteArray& strings)
{
    const QString rows = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    const QString book = folder + QLatin1Char('/') + name + QStringLiteral(".xlsx");
    const bool made = WriteRepeated(rows, SheetHead(), row, times, SheetTail()) &&
                      WriteBookWithSheetFile(book, rows, strings);
    QFile::remove(rows);
    return made ? book : QString();
}

QByteArray SheetHead()
{
    const QByteArray sheet = Sheet("|");
    return sheet.left(sheet.indexOf('|'));
}

QByteArray SheetTail()
{
    const QByteArray sheet = Sheet("|");
    return sheet.mid(sheet.indexOf('|') + 1);
}

struct Bomb {
    // Makes the file in the folder; its path, empty when it could not be made.
    std::function<QString(const QString& folder)> make;
    // Reads it, asking progress as the import does; true when it was refused.
    std::function<bool(const QString& path, const platform::OfficeReadProgress& progress)> read;
};

bool RefusedSheet(const QString& path, const platform::OfficeReadProgress& progress)
{
    platform::SheetData sheet;
    QString failure;
    if (!platform::ReadSpreadsheet(path, sheet, failure, progress)) {
        return true;
    }
    // What the import does next: the table around A1, a cell at its end.
    const platform::SheetRect region = sheet.CurrentRegion();
    benchmark::DoNotOptimize(sheet.At(region.bottom, region.right));
    return false;
}

bool RefusedDatabase(const QString& path, const platform::OfficeReadProgress&)
{
    platform::OfficeFailure failure;
    auto db = platform::DatabaseFile::OpenReadOnly(path, failure);
    QString cause;
    auto rows = db ? db->OpenRecordset(QStringLiteral("t"), cause) : nullptr;
    if (!rows) {
        return true;
    }
    for (;;) {
        QList<platform::OfficeValue> values;
        bool atEnd = false;
        if (!rows->Next(values, atEnd, cause)) {
            return true;
        }
        if (atEnd) {
            return false;
        }
    }
}

Bomb MakeBomb(int kind)
{
    switch (kind) {
    case 0:
        return {[](const QString& folder) {
                    const QByteArray row = "<row><c><v>1</v></c><c><v>2</v></c></row>";
                    const QString book = WriteRepeatedRows(folder, QStringLiteral("declared"), row,
                                                           (qint64(1200) << 20) / row.size(), {});
                    return !book.isEmpty() && office_fuzz::WriteAll(book, office_fuzz::WithDeclaredSize(
                                                                              office_fuzz::ReadAll(book),
                                                                              "xl/worksheets/data.xml", 1000))
                               ? book
                               : QString();
                },
                &RefusedSheet};
    case 1:
        return {[](const QString& folder) {
                    // Ten cells a row, 400,001 rows.
                    return WriteRepeatedRows(folder, QStringLiteral("cells"),
                                             "<row>" + QByteArray("<c><v>12.5</v></c>").repeated(10) + "</row>",
                                             400001, {});
                },
                &RefusedSheet};
    case 2:
        return {[](const QString& folder) {
                    return WriteRepeatedRows(folder, QStringLiteral("shared"),
                                             "<row>" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(300) + "</row>",
                                             1000, "<si><t>" + QByteArray(1000000, 's') + "</t></si>");
                },
                &RefusedSheet};
    case 3:
        return {[](const QString& folder) {
                    const QString book = folder + QStringLiteral("/strings.xlsx");
                    office_fuzz::Parts parts = XlsxParts(Sheet({}), {});
                    for (auto& [name, data] : parts) {
                        if (name == QStringLiteral("xl/strings.xml")) {
                            data = QByteArray((qint64(65) << 20), ' ');
                        }
                    }
                    return office_fuzz::WriteZip(book, parts) ? book : QString();
                },
                &RefusedSheet};
    case 4:
        return {[](const QString& folder) {
                    const QString book = folder + QStringLiteral("/repeated.ods");
                    const QByteArray cell = "<table:table-cell office:value-type=\"float\" office:value=\"4\" "
                                            "table:number-columns-repeated=\"3\"><text:p>4</text:p></table:table-cell>";
                    return office_fuzz::WriteZip(
                               book, office_fuzz::OdsParts(office_fuzz::OdsContent(
                                         "<table:table-row table:number-rows-repeated=\"1000000\">" + cell +
                                         "</table:table-row>")))
                               ? book
                               : QString();
                },
                &RefusedSheet};
    default:
        return {[](const QString& folder) {
                    const QString file = folder + QStringLiteral("/generated.sqlite");
                    QProcess sqlite;
                    sqlite.start(QStringLiteral("sqlite3"),
                                 {QStringLiteral("-batch"), file,
                                  QStringLiteral("CREATE TABLE t(n INTEGER, g TEXT GENERATED ALWAYS AS "
                                                 "(hex(zeroblob(25000000)))); INSERT INTO t(n) VALUES(1);")});
                    return sqlite.waitForFinished(60000) && sqlite.exitCode() == 0 ? file : QString();
                },
                &RefusedDatabase};
    }
}

// watched: read as the import reads, its progress asked at every piece
// under the run's watch (past a second it draws, on no window here, and
// lets events run every tenth of a second).
void BM_ContainerBomb(benchmark::State& state, int kind, bool watched)
{
    const QString folder = bench::NewScratchFolder();
    const Bomb bomb = MakeBomb(kind);
    const QString path = bomb.make(folder);
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be made");
        bench::RemoveFolder(folder);
        return;
    }
    bool refused = false;
    long growth = 0;
    qint64 steps = 0;
    for (auto _ : state) {
        const long before = bench::ResidentKiB();
        bench::ResetPeakRss();
        const auto start = Clock::now();
        if (watched) {
            const ImportReadWatch watch;
            steps = 0;
            refused = bomb.read(path, [&steps](const QString& part, qint64 done, qint64 declared) {
                ++steps;
                return ImportReadStep(part, done, declared);
            });
        } else {
            refused = bomb.read(path, {});
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        growth = bench::PeakRssKiB() - before;
    }
    state.counters["file_kib"] = double(QFile(path).size()) / 1024;
    state.counters["peak_growth_kib"] = double(growth);
    state.counters["refused"] = refused ? 1 : 0;
    if (watched) {
        state.counters["steps"] = double(steps);
    }
    bench::RemoveFolder(folder);
}

const bool g_registered = [] {
    const char* names[] = {"xlsx_rows_declared_small", "xlsx_cells_to_the_limit", "xlsx_long_shared_text",
                           "xlsx_strings_past_the_part", "ods_row_repeated", "sqlite_generated_value"};
    for (int kind = 0; kind < 6; ++kind) {
        // The workbooks again under the import's watch: what its progress
        // costs.
        for (const bool watched : {false, true}) {
            if (watched && kind == 5) {
                continue;
            }
            benchmark::RegisterBenchmark(
                (std::string("container_bomb/") + names[kind] + (watched ? "/watched" : "")).c_str(),
                [kind, watched](benchmark::State& s) { BM_ContainerBomb(s, kind, watched); })
                ->Iterations(1)
                ->Repetitions(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
