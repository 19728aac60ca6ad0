// The export run on the household's data folder, at the household and at ten
// times it, as the export wizard's run page starts it (RunExport), the file
// written to a scratch folder:
//
//   export_actions/type:<t>: every Actions column the wizard offers, to
//     delimited text (1), QIF (3), XML (6), a spreadsheet (2) and a
//     database (5); the export period holds every action.
//   export_actions_missing_rates: every action to delimited text, the second
//     amount in a currency whose rate tables are not there.
//   export_payments: the Payments of the busiest account (the most payment
//     rows) with their balance rows, every column, to delimited text.
//   export_forecast: the balances of every account day by day over one year
//     (report 242, both row kinds and the total), to delimited text.
//
//   round_trip/type:<t>/scale:<n>: the household (at 1x, and delimited text
//     also at 10x) exported as its Accounts and Actions in each format (QIF:
//     the Actions, which carry their accounts) and imported into the same
//     folder emptied of its accounts, actions, lines and payees, as a fresh
//     profile; an error when any account's action count, amounts, categories,
//     payees or balance differ from the generator's books (a standing order's
//     balance: its first amount times its occurrences; QIF, which holds no
//     schedule or currency: each action's amount once, in the home currency).
//     Reports the export and import times, the import's milliseconds per 1,000
//     actions and the payment rows it made.
//
// Each reports its rows, the milliseconds per 1,000 rows and the most memory
// the run took beyond what the process held before it (peak_growth_MB; of it
// anonymous memory, without the pages of mapped table files, in
// peak_anon_growth_MB). The
// program folder holds the shipped English table, so the field page offers
// every column and the count sentence is checked in English.
#include "bench_files.h"
#include "child_process.h"
#include "household_figures.h"
#include "household_folder.h"
#include "offscreen_window.h"

#include "exchange/export_run.h"
#include "exchange/transfer_pages.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "detail/detail_mapping.h"
#include "export/export_state.h"
#include "foundation/dates.h"
#include "language/language_tables.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "lookups/list_fillers.h"
#include "platform/runtime/shipped_files.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>
#include <thread>

namespace {

using T = ImportExportFileType;

// The shipped English table in a program folder of the bench's own, open as
// the program has it: the wizard's field page lists a column only when its
// title text is there, and the rows' texts read it as they do in use.
bool OpenShippedEnglish(benchmark::State& state)
{
    static const QString folder = bench::NewScratchFolder();
    QString failed;
    if (!platform::InstallShippedFiles(platform::ShippedFilesFolder(), folder, &failed)) {
        state.SkipWithError(("the shipped files could not be copied: " + failed).toStdString().c_str());
        return false;
    }
    DataStore().ProgramFolder = folder;
    Settings().LanguageName = QStringLiteral("English");
    if (!OpenRscDatabase(OpenModeRead)) {
        state.SkipWithError("the English table does not open");
        return false;
    }
    return true;
}

bool Prepare(benchmark::State& state)
{
    if (!bench::OpenHouseholdInProgram(state) || !OpenShippedEnglish(state)) {
        return false;
    }
    Shell().CurrentScreenSubType = 2;
    Settings().ExportPeriodStart = 0;
    Settings().ExportPeriodEnd = 200000;
    Settings().TextFieldSeparator = QStringLiteral(",");
    Settings().ActionsMonthMode = 1;
    ListPage().MaxRecInPage = 16;
    return true;
}

// The run's answers: the type, the table, every column the wizard offers.
void Answer(T type, qint32 code, const QString& path)
{
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = type;
    s.TransferTableCode = ImportExportTableCode(code);
    s.ExportFilePath = path;
    s.XmlRootName = QStringLiteral("Export");
    platform::ListControl& chosen = LS(1);
    chosen.clear();
    FillTableFields(chosen);
}

// The resident set, whole and its anonymous part alone (without the pages
// of mapped files, such as the tables' own files), in KiB.
struct Resident {
    long all = 0;
    long anonymous = 0;
};

Resident ResidentNow()
{
    return {bench::ResidentKiB(), bench::AnonymousResidentKiB()};
}

// The most the resident size grows while it lives, looked at every few
// milliseconds from a thread of its own. Memory an earlier run freed goes
// back first, so that a run reusing it still shows what it takes.
class PeakGrowth {
public:
    PeakGrowth() : base_((malloc_trim(0), ResidentNow())), peak_(base_.all), peakAnonymous_(base_.anonymous)
    {
        watcher_ = std::thread([this] {
            while (!done_) {
                Look();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~PeakGrowth() { Stop(); }
    // The whole growth, and that of anonymous memory alone, in MB.
    std::pair<double, double> StopMB()
    {
        Stop();
        Look();
        return {double(peak_ - base_.all) / 1024.0, double(peakAnonymous_ - base_.anonymous) / 1024.0};
    }

private:
    void Look()
    {
        const Resident now = ResidentNow();
        peak_ = std::max(peak_.load(), now.all);
        peakAnonymous_ = std::max(peakAnonymous_.load(), now.anonymous);
    }
    void Stop()
    {
        done_ = true;
        if (watcher_.joinable()) {
            watcher_.join();
        }
    }
    Resident base_;
    std::atomic<long> peak_;
    std::atomic<long> peakAnonymous_;
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

// The runs timed; the rows of the last one reported.
void TimeRuns(benchmark::State& state)
{
    qint32 rows = 0;
    for (auto _ : state) {
        PeakGrowth memory;
        TransferAnswers().RunResultLines.clear();
        TransferAnswers().RunPageLine = 0;
        QElapsedTimer timer;
        timer.start();
        TransferWizardServices().RunExport();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        rows = ExportState().TransferRecordCount;
        if (TransferAnswers().RunResultLines.value(1) != TransferCountMessage(rows, 82)) {
            state.SkipWithError("the export failed");
            return;
        }
        // Each run writes a new file rather than replacing the last one: at
        // ten times the household an XML file takes half a gigabyte.
        QFile::remove(ExportState().ExportFilePath);
        state.counters["ms_per_1000_rows"] = rows > 0 ? seconds * 1e6 / rows : 0;
        const auto [growth, anonymous] = memory.StopMB();
        state.counters["peak_growth_MB"] = growth;
        state.counters["peak_anon_growth_MB"] = anonymous;
    }
    state.counters["rows"] = rows;
    state.counters["columns"] = ExportState().StagingList.count();
}

QString ScratchFile(const QString& name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

void BM_ExportActions(benchmark::State& state, T type, const char* name)
{
    if (!Prepare(state)) {
        return;
    }
    Answer(type, 203, ScratchFile(QString::fromLatin1(name)));
    TimeRuns(state);
}

// Every action to delimited text with the second amount in a currency
// whose rate tables are not there (a rate source with none): each row's
// conversion misses.
void BM_ExportActionsMissingRates(benchmark::State& state)
{
    if (!Prepare(state)) {
        return;
    }
    const qint32 source = Settings().RatesSource;
    const qint32 second = Settings().SecondAmountCurrencyID;
    Settings().RatesSource = 97;
    Settings().SecondAmountCurrencyID = 2;
    Answer(T::DelimitedText, 203, ScratchFile(QStringLiteral("actions-no-rates.txt")));
    TimeRuns(state);
    Settings().RatesSource = source;
    Settings().SecondAmountCurrencyID = second;
}

void BM_ExportPayments(benchmark::State& state)
{
    if (!Prepare(state)) {
        return;
    }
    const qint32 account = bench::AccountWithMostPayments();
    SetAccountFilter(account);
    Answer(T::DelimitedText, 209, ScratchFile(QStringLiteral("payments.txt")));
    TimeRuns(state);
    state.counters["account"] = account;
}

void BM_ExportForecast(benchmark::State& state)
{
    if (!Prepare(state)) {
        return;
    }
    Settings().ListPeriodStart = DateSerial(2026, 1, 1);
    Settings().ListPeriodEnd = DateSerial(2026, 12, 31);
    Answer(T::DelimitedText, 242, ScratchFile(QStringLiteral("forecast.txt")));
    platform::ListControl& kinds = LS(1);
    kinds.clear();
    kinds.addItem(QStringLiteral("converted"), 2);
    kinds.addItem(QStringLiteral("own"), 4);
    kinds.addItem(QStringLiteral("total"), 5);
    TimeRuns(state);
}

// The household's books at the scale as the generator made its folder (the
// payments dropped as they are made), and their figures in the open folder.
const bench::HouseholdFigures& BooksFiguresAtScale(int scale)
{
    static std::map<int, bench::HouseholdFigures> figures;
    auto it = figures.find(scale);
    if (it == figures.end()) {
        bench::HouseholdLedger ledger = bench::MakeHouseholdLedger(20, 300000 * scale, 20240607,
                                                                   [](const bench::LedgerAccount&) { return true; });
        bench::Rng rng = bench::HouseholdBooksRng();
        const bench::HouseholdBooks books = bench::MakeHouseholdBooks(ledger, rng);
        it = figures
                 .emplace(scale, bench::BooksFigures(books, Money().PaymentHorizon != 0 ? Money().PaymentHorizon
                                                                                       : PaymentHorizonDate))
                 .first;
    }
    return it->second;
}

void EmptyTables(std::initializer_list<int> tables)
{
    for (const int table : tables) {
        AFCoreDatabase::Handle h = 0;
        if (OpenTableByNumber(table, h, OpenModeReadWrite)) {
            AFCoreDatabase::DeleteAllRecords(h);
            AFCoreDatabase::CloseDatabase(h);
        }
    }
}

// One table exported or imported as the wizard's pages leave it: its
// columns titled as the field page titles them.
void Transfer(bool importing, T type, ImportExportTableCode code, const std::vector<qint32>& columns,
              const QString& path)
{
    WizardState().Kind = importing ? kImportWizardKind : kExportWizardKind;
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = type;
    s.TransferTableCode = code;
    s.ExportFilePath = path;
    s.XmlRootName = code == ImportExportTableCode::Accounts ? QStringLiteral("Accounts") : QStringLiteral("Actions");
    s.AccessSourceTable = s.XmlRootName;
    s.ExcelImportRange.clear();
    s.ImportActionsAccount = 0;
    LS(1).clear();
    for (const qint32 id : columns) {
        LS(1).addItem(TransferWizardServices().GetImportExportFieldName(id), id);
    }
    TransferAnswers().RunResultLines.clear();
    TransferAnswers().RunPageLine = 0;
    importing ? TransferWizardServices().RunImport() : TransferWizardServices().RunExport();
}

void BM_RoundTrip(benchmark::State& state, T type, const char* extension)
{
    const bool qif = type == T::Qif;
    const std::vector<qint32> accountColumns{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<qint32> actionColumns{11, 0, 3, 5, 6, 12, 13, 17, 33, 10, 1, 32, 9};
    double exportSeconds = 0;
    double importSeconds = 0;
    int actions = 0;
    qint64 payments = 0;
    for (auto _ : state) {
        const QString copy = bench::OpenHouseholdCopy(state);
        if (copy.isEmpty() || !OpenShippedEnglish(state)) {
            return;
        }
        Settings().ExportPeriodStart = 0;
        Settings().ExportPeriodEnd = 200000;
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ExportDatePattern = QStringLiteral("dd/mm/yyyy");
        Settings().ImportDatePattern = QStringLiteral("dd/mm/yyyy");
        Settings().ActionsMonthMode = 0;
        ListFilterValues().AccountFilter = 0;
        bench::HouseholdFigures expected = BooksFiguresAtScale(int(state.range(0)));
        if (qif) {
            for (auto& [name, account] : expected) {
                account.balance = {{Settings().HomeCurrencyID, account.amounts}};
            }
            bench::DropZeroBalances(expected);
        }
        const QString accounts = copy + QStringLiteral("/accounts.") + QLatin1String(extension);
        const QString file = copy + QStringLiteral("/actions.") + QLatin1String(extension);

        QElapsedTimer timer;
        timer.start();
        if (!qif) {
            Transfer(false, type, ImportExportTableCode::Accounts, accountColumns, accounts);
        }
        Transfer(false, type, ImportExportTableCode::Actions, actionColumns, file);
        exportSeconds = double(timer.nsecsElapsed()) / 1e9;
        if (!QFile::exists(file)) {
            state.SkipWithError("the export wrote no file");
            return;
        }

        // A fresh profile: no account, action, line or payee.
        std::vector<qint32> ids;
        const platform::ListControl& list = MainWindow()->PopupList(2);
        for (int i = 0; i < list.count(); ++i) {
            if (list.itemData(i) > 0) {
                ids.push_back(list.itemData(i));
            }
        }
        for (const qint32 id : ids) {
            DeleteAccountTables(id, true);
        }
        EmptyTables({TableNumber::Accounts, TableNumber::Actions, TableNumber::ActionCategories,
                     TableNumber::ActionPersons, TableNumber::UserVendors});
        FillAccountsList(MainWindow()->PopupList(2));

        timer.restart();
        if (qif) {
            Transfer(true, type, ImportExportTableCode::QifEverything, {}, file);
        } else {
            Transfer(true, type, ImportExportTableCode::Accounts, accountColumns, accounts);
            FillAccountsList(MainWindow()->PopupList(2));
            Transfer(true, type, ImportExportTableCode::Actions, actionColumns, file);
        }
        importSeconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(exportSeconds + importSeconds);
        const QStringList result = TransferAnswers().RunResultLines;

        const bench::HouseholdFigures after = bench::ReadHouseholdFigures();
        const std::string difference = bench::FirstDifference(after, expected, false);
        if (!difference.empty()) {
            state.SkipWithError(("the household did not read back: " + difference + " / " +
                                 result.join(u' ').toStdString())
                                    .c_str());
            return;
        }
        actions = 0;
        for (const auto& [name, account] : after) {
            actions += account.actions;
        }
        // The payment rows the import made: a standing order or a schedule
        // makes one an occurrence, a card's posting one a billing day.
        payments = 0;
        FillAccountsList(MainWindow()->PopupList(2));
        const platform::ListControl& made = MainWindow()->PopupList(2);
        for (int i = 0; i < made.count(); ++i) {
            const qint32 id = made.itemData(i);
            const AFCoreDatabase::Handle h = id > 0 ? OpenPaymentsDatabase(id, OpenModeRead) : 0;
            if (h != 0) {
                payments += AFCoreDatabase::RecordCount(h);
                AFCoreDatabase::CloseDatabase(h);
            }
        }
        bench::ReleaseDataFolder();
        bench::RemoveFolder(copy);
    }
    state.counters["actions"] = actions;
    state.counters["payments"] = double(payments);
    state.counters["export_ms"] = exportSeconds * 1000;
    state.counters["import_ms"] = importSeconds * 1000;
    state.counters["import_ms_per_1000"] = actions > 0 ? importSeconds * 1e6 / actions : 0;
}

const bool g_registered = [] {
    const struct {
        T type;
        const char* name;
    } types[] = {{T::DelimitedText, "actions.txt"},
                 {T::Qif, "actions.qif"},
                 {T::Xml, "actions.xml"},
                 {T::Spreadsheet, "actions.xlsx"},
                 {T::DesktopDatabase, "actions.sqlite"}};
    for (const auto& t : types) {
        bench::RegisterScaledBenchmark("export_actions/type:" + std::to_string(int(t.type)),
                                       [t](benchmark::State& s) { BM_ExportActions(s, t.type, t.name); });
    }
    for (const auto& t : types) {
        const char* extension = std::strchr(t.name, '.') + 1;
        auto* b = benchmark::RegisterBenchmark(
            ("round_trip/type:" + std::to_string(int(t.type))).c_str(),
            [t, extension](benchmark::State& s) { BM_RoundTrip(s, t.type, extension); });
        b->ArgNames({"scale"})->Arg(1);
        // Text alone at ten times: the import's cost per action at scale.
        if (t.type == T::DelimitedText) {
            b->Arg(10);
        }
        b->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    bench::RegisterScaledBenchmark("export_actions_missing_rates", &BM_ExportActionsMissingRates);
    bench::RegisterScaledBenchmark("export_payments", &BM_ExportPayments);
    bench::RegisterScaledBenchmark("export_forecast", &BM_ExportForecast);
    return true;
}();

}  // namespace
