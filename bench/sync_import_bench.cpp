// A downloaded bank-lines document imported as the sync's reply handling
// imports it (ImportSyncDataByType), into the account of the household with
// the most payment rows, at the household and at ten times it.
//
//   sync_import_bank_lines/<scale>: a year of daily lines (about 1,000: one
//     to five a day) in a "<?cb" document with its token, its lines
//     scrambled as the site sends them; each run imports a year of its own
//     (so that every line is added, none matched), on a copy of the
//     household's folder made outside the time.
//   sync_import_equal_lines/scale:1/lines:<n>: one document of n equal lines (the
//     same day, amount, reference and text: 25,000 and 250,000, the second
//     7.6 MB, under the reply's limit), at the household.
#include "bench_files.h"
#include "household_folder.h"
#include "offscreen_window.h"
#include "painted_screen.h"

#include "datastore/sync_schedule.h"
#include "foundation/dates.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "internet/internet_state.h"
#include "internet/site_import.h"
#include "money/account_tables.h"

#include <QDate>
#include <benchmark/benchmark.h>

namespace {

QString DocumentHead(int token)
{
    return QStringLiteral("<?cb v=\"2\" t=\"%1\"?>\n-Fields-:0:1,1:4,2:13,3:5,4:9\n").arg(token);
}

// A year of lines of the account, scrambled, under the token.
QString BankLinesDocument(int year, int& lines)
{
    QString text = DocumentHead(year);
    lines = 0;
    const QDate first(year, 1, 1);
    for (int day = 0; day < first.daysInYear(); ++day) {
        const QDate date = first.addDays(day);
        const int count = 1 + (day * 7 + year) % 5;
        for (int k = 0; k < count && lines < 1000; ++k) {
            const double amount = -double((day * 31 + k * 17) % 400 + 1) - 0.25 * k;
            const double serial = DateSerial(date.year(), date.month(), date.day());
            const QString line = FormatDate(serial) + QLatin1Char(',') +
                                 QString::number(amount, 'f', 2) + QStringLiteral(",R%1-%2,Line %3,Payment").arg(day).arg(k).arg(lines);
            text += EncodeWithStartDigit(DownloadKey(), line) + QLatin1Char('\n');
            ++lines;
        }
    }
    return text;
}

// count equal lines, scrambled, under the token.
QString EqualLinesDocument(int token, int count)
{
    QString text = DocumentHead(token);
    const QString line = EncodeWithStartDigit(DownloadKey(), FormatDate(DateSerial(2041, 3, 2)) +
                                                                 QStringLiteral(",-19.99,R7,Coffee shop,Payment"));
    text.reserve(text.size() + qsizetype(count) * (line.size() + 1));
    for (int i = 0; i < count; ++i) {
        text += line + QLatin1Char('\n');
    }
    return text;
}

void RunBankLines(benchmark::State& state, bool equal)
{
    const bench::SharedHouseholdFolder& shared = bench::HouseholdDataFolderAtScale(int(state.range(0)));
    const QString copy = bench::NewScratchFolder();
    if (!shared.ok || !bench::CopyFolderFiles(shared.folder, copy)) {
        state.SkipWithError("the household's folder could not be copied");
        return;
    }
    if (!bench::OpenHouseholdInProgram(state, copy)) {
        return;
    }
    const qint32 account = bench::AccountWithMostPayments();
    SiteRequestSlot& slot = InternetState().RequestSlots[1];
    int year = 2040;
    int lines = 0;
    bool imported = true;
    bench::TimeEachRun(
        state,
        [&] {
            slot = SiteRequestSlot{};
            slot.RequestType = SiteRequestType::AccountLines;
            slot.Code1 = account;
            if (equal) {
                lines = int(state.range(1));
                slot.ReplyText = EqualLinesDocument(year++, lines);
            } else {
                slot.ReplyText = BankLinesDocument(year++, lines);
            }
        },
        [&] { imported = ImportSyncDataByType(ImportExportFileType::SiteDocument, 1, true) && imported; });
    if (!imported) {
        state.SkipWithError("a document was not imported");
    }
    const AFCoreDatabase::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
    state.counters["lines"] = double(lines);
    state.counters["account_rows_after"] = double(h != 0 ? AFCoreDatabase::RecordCount(h) : 0);
    AFCoreDatabase::CloseDatabase(h);
    bench::ReleaseDataFolder();
    bench::RemoveFolder(copy);
}

const bool g_registered = [] {
    bench::RegisterScaledBenchmark("sync_import_bank_lines", [](benchmark::State& s) { RunBankLines(s, false); });
    benchmark::RegisterBenchmark("sync_import_equal_lines", [](benchmark::State& s) { RunBankLines(s, true); })
        ->ArgNames({"scale", "lines"})
        ->Args({1, 25000})
        ->Args({1, 250000})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
