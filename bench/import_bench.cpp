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
//     the actions table; n is the number of transactions (10,000, 100,000,
//     400,000: five lines each).
//   Each of the three also reports how far the resident set grew past what
//   the process held before the read (peak_growth_kib).
//   import_xml/records:<n>: ReadUnicodeLines of the same actions as our XML
//     export writes them, columns matched by their titles; n is the number
//     of records.
#include "bench_files.h"
#include "child_process.h"
#include "household_data.h"
#include "household_folder.h"
#include "offscreen_window.h"

#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"

#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "money/account_tables.h"
#include "money/balance_cache.h"
#include "money/money_state.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "export/export_state.h"
#include "export/qif_files.h"
#include "export/text_lines.h"
#include "export/xml_files.h"
#include "foundation/dates.h"
#include "money/action_payments_index.h"

#include <QDate>
#include <QFile>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>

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
    long before = 0;
    long peak = 0;
    ExportSeams& sink = ExportServices();
    sink.ResetStagingRecord = [](ImportExportTableCode) {};
    sink.AssignImportField = [&values](qint32, const QString&) { ++values; };
    sink.CommitImportRecord = [] { return true; };
    for (auto _ : state) {
        values = 0;
        std::shared_ptr<platform::TextFile>& file = unicode ? s.UnicodeTextFile : s.AnsiTextFile;
        file = unicode ? platform::OpenUnicodeTextFile(path, platform::TextFileRead, 1252)
                       : platform::OpenAnsiTextFile(path, platform::TextFileRead, 1252);
        before = bench::ResidentKiB();
        bench::ResetPeakRss();
        const auto start = Clock::now();
        const bool ok = unicode ? ReadUnicodeLines(mapping) : ReadAnsiLines(mapping);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        peak = bench::PeakRssKiB();
        file.reset();
        if (!ok || values != expected) {
            state.SkipWithError("the statement did not read whole");
            break;
        }
    }
    // What the read itself holds beyond the process's memory before it.
    state.counters["peak_growth_kib"] = double(std::max(peak - before, 0L));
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

void QifReadRuns(benchmark::internal::Benchmark* b)
{
    ImportFileRuns(b);
    b->Arg(400000);
}

BENCHMARK_CAPTURE(BM_ImportFile, qif, ImportExportFileType::Qif)->Name("import_qif")->Apply(QifReadRuns);
BENCHMARK_CAPTURE(BM_ImportFile, xml, ImportExportFileType::Xml)->Name("import_xml")->Apply(ImportFileRuns);

}  // namespace

// The whole import run as the wizard's run page starts it (RunImport), into
// a fresh copy of the household's data folder each time (the copy and the
// opening untimed), at the household and ten times it:
//
//   import_run_qif_actions: the household's books as QIF (MakeHouseholdQif
//     with its accounts), 10,000 transactions in the "!Account" sections of
//     its accounts, as actions: each into the account its section names,
//     with its category lines, payments and monthly sums, and the group's
//     one durable end.
//   import_run_qif_all: the same file as "all": its accounts (found),
//     categories and actions in three passes.
//   import_run_qif_lines/lines:<n>: the household's books as QIF of at
//     least n lines (25,000, 100,000, 400,000), as actions; besides the time, the resident set
//     before the run and its peak during it (the high-water mark started
//     again at the run), in KiB.
//   import_run_actions_accounts: every action of the household at the
//     scale, as its Actions table holds them (date, amount, account name,
//     number of payments, description), as delimited text: each makes its
//     payments in its account, whose table already holds the household's
//     rows; it also reports the resident set before the run and its peak
//     during it, in KiB, and what the action payments index holds at the
//     run's end (payment_index_kib). The peers read the same rows, under a
//     title row, as the scale's actions.csv (household_peers.h).
//   import_run_bank_lines: 10,000 delimited bank lines (date, amount,
//     description), ten a day, into the account with the most payment rows.
//   import_run_bank_lines_one_day/lines:<n>: n such lines (20,000 or
//     200,000), all on one day.
//   import_run_qif_categories: a QIF category list of 2,000 new categories
//     at the household, 20,000 at ten times it (MakeQifCategoryList), read
//     as "all".
//   import_run_split_action: one delimited action whose category field
//     splits it over 4,000 new categories (40,000 at ten times the
//     household), as our exports write a split (MakeSplitActionLine).
//   These two also report the categories added, the resident set before the
//   run and its peak during it, in KiB.
//   import_run_qif_distinct_names: the household's books as QIF (as
//     import_run_qif_actions) of 10,000 transactions at the household,
//     100,000 at ten times it, every one naming a payee and a sub-category
//     of its own (MakeHouseholdQif, QifNames::Distinct), read as "all".
//   import_run_actions_distinct_names: every action of the household as
//     import_run_actions_accounts writes them, each row also naming a payee,
//     a category path and a person of its own.
//   Both take a second argument, rows: 0 for the counts above, else that
//     many rows into the household (2,000 and 20,000), to set n beside 10n
//     quickly.
//   import_run_qif_splits/splits:<n>: one QIF transaction split over n
//     parts (1,000, 10,000, 100,000) with a memo each, read as "all"
//     (MakeQifSplitTransaction).
//   import_run_qif_accounts_made/accounts:<n>: a QIF file whose account
//     list makes n new accounts (200, 2,000, 20,000) and holds 2n
//     transactions in their sections (MakeQifAccounts, MakeHouseholdQif),
//     read as "all".
//   import_run_qif_memo_lines/lines:<n>: one QIF transaction whose memo
//     runs over n lines (10,000, 100,000, 1,000,000), read as actions
//     (MakeQifLongMemo).
//   These last five report the resident set as the two before, and the
//   milliseconds per 1,000 of their n (splits, accounts or lines) for the
//   last three.
//   Each also reports balances_after_ms: every account's balance at the
//     Balances page's date valued right after the import, as the page's
//     first paint values them (they were valued before the import).
//   import_run_statement_new_account: the statement history of the account
//     with the most payment rows (each payment of it as a delimited bank
//     line: date, amount, description), into a new account that has no
//     payments yet. With COINHARBOR_PEER_FOLDER set, the same lines go to
//     the scale's peer folder (household_peers.h) as statement.csv with a
//     title row, and statement.csv.rules, for the peers (`ledger convert
//     statement.csv`, `hledger -f statement.csv print`).
//
// Each reports the records stored and the milliseconds per 1,000 records.
// The first three run five times each for their median; the last two as
// often as --benchmark_repetitions says (before the index one run took
// minutes to hours at ten times the household).
namespace {

namespace db = AFCoreDatabase;

enum class RunSource {
    QifActions,
    QifAll,
    QifLines,
    ActionsWithAccounts,
    BankLines,
    BankLinesOneDay,
    QifCategories,
    SplitAction,
    StatementNewAccount,
    QifDistinctNames,
    ActionsDistinctNames,
    QifSplits,
    QifAccountsMade,
    QifMemoLines,
};

bool IsQif(RunSource kind)
{
    return kind == RunSource::QifActions || kind == RunSource::QifAll || kind == RunSource::QifLines ||
           kind == RunSource::QifCategories || kind == RunSource::QifDistinctNames || kind == RunSource::QifSplits ||
           kind == RunSource::QifAccountsMade || kind == RunSource::QifMemoLines;
}

// The runs whose file the household's books do not make: one of a kind
// that grows with the benchmark's second argument.
bool IsShapedQif(RunSource kind)
{
    return kind == RunSource::QifSplits || kind == RunSource::QifAccountsMade || kind == RunSource::QifMemoLines;
}

// The runs that add categories, counted from the table.
bool AddsCategories(RunSource kind)
{
    return kind == RunSource::QifCategories || kind == RunSource::SplitAction;
}

qint32 TableCount(int tableNumber)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(tableNumber, h, OpenModeRead)) {
        return -1;
    }
    const qint32 count = db::RecordCount(h);
    db::CloseDatabase(h);
    return count;
}

qint32 CategoryCount()
{
    return TableCount(TableNumber::Categories);
}

// The open household's accounts as its QIF books name them.
std::vector<bench::QifAccount> HouseholdQifAccounts()
{
    std::vector<bench::QifAccount> out;
    if (!OpenAccountsDatabase(OpenModeRead)) {
        return out;
    }
    const db::Handle h = DataStore().AccountsHandle;
    for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        AccountRecord a;
        if (ReadRecordInto(h, a)) {
            out.push_back({a.Name, a.AccountTypeID});
        }
    }
    CloseAccountsDatabase();
    return out;
}

// The household's QIF books of count transactions, or of at least `lines`
// lines when that is given (count then the transactions written); the
// lines written.
qint64 WriteHouseholdQif(const QString& path, int& count, qint64 lines,
                         bench::QifNames names = bench::QifNames::Household)
{
    const std::vector<bench::QifAccount> accounts = HouseholdQifAccounts();
    QByteArray text = bench::MakeHouseholdQif(count, accounts, 20261216, names);
    for (int tries = 0; lines > 0 && text.count('\n') < lines && tries < 4; ++tries) {
        count = int(double(count) * 1.05 * double(lines) / double(std::max<qsizetype>(text.count('\n'), 1))) + 1;
        text = bench::MakeHouseholdQif(count, accounts, 20261216, names);
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return text.count('\n');
}

// Each action of the open folder that reads handed to the visit, until it
// says stop; false when the table does not open.
bool VisitActions(const std::function<bool(const ActionRecord&)>& visit)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Actions, h, OpenModeRead)) {
        return false;
    }
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        ActionRecord a;
        if (ReadRecordInto(h, a) && !visit(a)) {
            break;
        }
    }
    db::CloseDatabase(h);
    return true;
}

// Actions of the open folder stored without an account.
int ActionsWithoutAccount()
{
    int count = 0;
    const bool read = VisitActions([&count](const ActionRecord& a) {
        count += a.AccountID == 0 ? 1 : 0;
        return true;
    });
    return read ? count : -1;
}

QString BankLinesFile(int count, int perDay, const QString& folder)
{
    bench::Rng rng(20261217);
    QByteArray text;
    const QDate first(2025, 1, 1);
    for (int i = 0; i < count; ++i) {
        const QDate day = first.addDays(i / perDay);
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

// Each payment of the account as a bank line (date, amount, description);
// the count written. With a peer folder, the same lines under a title row
// and the rules that read them there too.
int StatementFile(qint32 account, const QString& path, const QString& peerFolder)
{
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
    QByteArray text;
    int count = 0;
    for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
        PaymentRecord p;
        if (!ReadRecordInto(h, p) || p.PaymentAmount == 0) {
            continue;
        }
        int y = 0, m = 0, d = 0;
        DateParts(p.PaymentTime, y, m, d);
        QString description = p.Description;
        description.remove(QLatin1Char(',')).remove(QLatin1Char('"'));
        if (description.isEmpty()) {
            description = QStringLiteral("Line %1").arg(count);
        }
        text += QByteArray::number(m) + '/' + QByteArray::number(d) + '/' + QByteArray::number(y) + ',' +
                QByteArray::number(p.PaymentAmount, 'f', 2) + ',' + description.toUtf8() + '\n';
        ++count;
    }
    if (h != 0) {
        db::CloseDatabase(h);
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    if (!peerFolder.isEmpty()) {
        QFile csv(peerFolder + QStringLiteral("/statement.csv"));
        csv.open(QIODevice::WriteOnly);
        csv.write("date,amount,payee\n" + text);
        QFile rules(peerFolder + QStringLiteral("/statement.csv.rules"));
        rules.open(QIODevice::WriteOnly);
        rules.write("skip 1\nfields date, amount, description\ndate-format %-m/%-d/%Y\n"
                    "account1 Assets:Statement\naccount2 Expenses:Unknown\n");
    }
    return count;
}

// A new account of the open household, of the type and currency of the
// model, with no payments table yet; its ID, 0 when it could not be stored.
qint32 AddNewAccount(qint32 model)
{
    if (!OpenAccountsDatabase(OpenModeReadWrite)) {
        return 0;
    }
    const db::Handle h = DataStore().AccountsHandle;
    AccountRecord copy;
    qint32 highest = 0;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        AccountRecord a;
        if (ReadRecordInto(h, a)) {
            highest = std::max(highest, a.AccountID);
            if (a.AccountID == model) {
                copy = a;
            }
        }
    }
    copy.AccountID = highest + 1;
    copy.Name = QStringLiteral("Statement");
    const bool stored = db::AddNew(h) && WriteRecordFrom(h, copy) && db::UpdateRecord(h);
    CloseAccountsDatabase();
    return stored ? copy.AccountID : 0;
}

// Every account's balance at the Balances page's date, as the page values
// them (the shown account too when it is not in the accounts list yet).
void ValueEveryBalance(bool shownAccount)
{
    const platform::ListControl& accounts = MainWindow()->PopupList(2);
    double balance = 0;
    for (int i = 0; i < accounts.count(); ++i) {
        CachedFindBalance(ListPage().BalanceDate, accounts.itemData(i), balance);
    }
    if (shownAccount) {
        CachedFindBalance(ListPage().BalanceDate, ListPage().PaymentsAccount, balance);
    }
}

void BM_ImportRun(benchmark::State& state, RunSource kind)
{
    const QString files = bench::NewScratchFolder();
    const bool bank =
        kind == RunSource::BankLines || kind == RunSource::BankLinesOneDay || kind == RunSource::StatementNewAccount;
    QString source = files + QStringLiteral("/household.qif");
    const bool everything = kind == RunSource::QifAll || kind == RunSource::QifCategories ||
                            kind == RunSource::QifDistinctNames || kind == RunSource::QifSplits ||
                            kind == RunSource::QifAccountsMade;
    const ImportExportTableCode code = bank         ? ImportExportTableCode::Payments
                                       : everything ? ImportExportTableCode::QifEverything
                                                    : ImportExportTableCode::Actions;
    std::vector<qint32> columns{1, 4, 5};
    if (kind == RunSource::ActionsWithAccounts) {
        columns = {11, 0, 3, 5, 10};
    } else if (kind == RunSource::ActionsDistinctNames) {
        columns = {11, 0, 3, 5, 10, 32, 1, 2};
    } else if (kind == RunSource::SplitAction) {
        columns = {11, 0, 3, 5, 10, 1};
    }
    qint32 categoriesAdded = 0;
    qint32 stored = 0;
    qint64 qifLines = 0;
    long residentBefore = 0;
    long peak = 0;
    long indexHeld = 0;
    qint32 accountsAdded = 0;
    for (auto _ : state) {
        const QString copy = bench::OpenHouseholdCopy(state);
        if (copy.isEmpty()) {
            return;
        }
        // As the program's start leaves them: schedules run to the horizon
        // and take the free records of their tables.
        Money().PaymentHorizon = DateSerial(2039, 12, 31);
        Money().ReuseFreePayments = true;
        // The Balances page's date as the start sets it (its day: the
        // household's last); with none the import keeps no balances.
        ListPage().BalanceDate = DateSerial(2024, 12, 31);
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ImportDatePattern = QStringLiteral("mm/dd/yyyy");
        WizardState().Kind = kImportWizardKind;
        ExportStateRecord& s = ExportState();
        int expected = 10000;
        if (kind == RunSource::QifCategories) {
            expected = 2000 * int(state.range(0));
            QFile file(source);
            file.open(QIODevice::WriteOnly);
            file.write(bench::MakeQifCategoryList(expected));
        } else if (kind == RunSource::SplitAction) {
            expected = 4000 * int(state.range(0));
            const platform::ListControl& accounts = MainWindow()->PopupList(2);
            source = files + QStringLiteral("/splits.csv");
            QFile file(source);
            file.open(QIODevice::WriteOnly);
            file.write(bench::MakeSplitActionLine(expected, accounts.count() > 0 ? accounts.text(0) : QString()));
        } else if (kind == RunSource::QifDistinctNames) {
            expected = state.range(1) > 0 ? int(state.range(1)) : 10000 * int(state.range(0));
            qifLines = WriteHouseholdQif(source, expected, 0, bench::QifNames::Distinct);
        } else if (IsShapedQif(kind)) {
            const int n = int(state.range(1));
            const platform::ListControl& accounts = MainWindow()->PopupList(2);
            const QString account = accounts.count() > 0 ? accounts.text(0) : QString();
            const QByteArray text = kind == RunSource::QifSplits      ? bench::MakeQifSplitTransaction(n, account)
                                    : kind == RunSource::QifMemoLines ? bench::MakeQifLongMemo(n, account)
                                                                      : bench::MakeHouseholdQif(2 * n, bench::MakeQifAccounts(n));
            expected = kind == RunSource::QifAccountsMade ? 2 * n : 1;
            qifLines = text.count('\n');
            QFile file(source);
            file.open(QIODevice::WriteOnly);
            file.write(text);
        } else if (IsQif(kind)) {
            const int withoutAccount = ActionsWithoutAccount();
            qifLines = WriteHouseholdQif(source, expected, kind == RunSource::QifLines ? state.range(1) : 0);
            if (withoutAccount != 0) {
                state.SkipWithError("the household holds actions without an account");
                return;
            }
        }
        if (kind == RunSource::StatementNewAccount) {
            const qint32 busiest = bench::AccountWithMostPayments();
            source = files + QStringLiteral("/statement.csv");
            expected = StatementFile(busiest, source, bench::PeerFolderAtScale(int(state.range(0))));
            ListPage().PaymentsAccount = AddNewAccount(busiest);
            if (ListPage().PaymentsAccount == 0 || expected == 0) {
                state.SkipWithError("the new account or its statement could not be made");
                return;
            }
        } else if (bank) {
            ListPage().PaymentsAccount = bench::AccountWithMostPayments();
            expected = kind == RunSource::BankLines ? 10000 : int(state.range(1));
            source = BankLinesFile(expected, kind == RunSource::BankLines ? 10 : expected, files);
        } else if (kind == RunSource::ActionsWithAccounts || kind == RunSource::ActionsDistinctNames) {
            source = files + QStringLiteral("/actions.csv");
            const bool distinct = kind == RunSource::ActionsDistinctNames;
            expected = bench::WriteActionsWithAccounts(source, false, distinct, distinct ? int(state.range(1)) : 0);
            if (expected <= 0) {
                state.SkipWithError("the household's actions could not be read with their accounts");
                return;
            }
        }
        s.ExportFormatType = IsQif(kind) ? ImportExportFileType::Qif : ImportExportFileType::DelimitedText;
        s.TransferTableCode = code;
        s.ExportFilePath = source;
        LS(1).clear();
        for (const qint32 column : columns) {
            LS(1).addItem(QString(), column);
        }
        TransferAnswers().RunResultLines.clear();
        TransferAnswers().RunPageLine = 0;
        const qint32 categoriesBefore = CategoryCount();
        const qint32 accountsBefore = TableCount(TableNumber::Accounts);
        // The Balances page as the user saw it before the import.
        ValueEveryBalance(kind == RunSource::StatementNewAccount);
        residentBefore = bench::ResidentKiB();
        bench::ResetPeakRss();
        const auto start = Clock::now();
        TransferWizardServices().RunImport();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        peak = bench::PeakRssKiB();
        if (kind == RunSource::ActionsWithAccounts) {
            // What the action payments index still holds once the run has
            // ended: the resident set given back when it is forgotten.
            malloc_trim(0);
            const long withIndex = bench::ResidentKiB();
            ForgetActionPaymentIndexes();
            malloc_trim(0);
            indexHeld = withIndex - bench::ResidentKiB();
        }
        stored = ExportState().ImportStoredCount;
        categoriesAdded = CategoryCount() - categoriesBefore;
        accountsAdded = TableCount(TableNumber::Accounts) - accountsBefore;
        // A split's categories are its parents' too: a hundred parts each.
        const qint32 categoriesExpected = kind == RunSource::SplitAction ? expected + expected / 100 : expected;
        if (AddsCategories(kind) ? categoriesAdded < categoriesExpected
                                 : TransferAnswers().RunResultLines.value(0) != GetResourceText(61, 73) ||
                                       stored < expected ||
                                       (kind == RunSource::QifAccountsMade && accountsAdded != state.range(1))) {
            state.SkipWithError("the import did not store the file");
            return;
        }
        // Every transaction went into an account its section names.
        if (IsQif(kind) && ActionsWithoutAccount() != 0) {
            state.SkipWithError("the import stored actions without an account");
            return;
        }
        // The shaped files' records are their splits, accounts or memo lines.
        const double records = IsShapedQif(kind) ? double(state.range(1)) : double(std::max(stored, categoriesAdded));
        state.counters["ms_per_1000_records"] = seconds * 1e6 / records;
        // Actions chosen right after the import, and once more: whatever
        // the import left to the next screen (a fold, a table read again)
        // is the difference.
        Shell().CurrentScreenType = ScreenType::Actions;
        Shell().CurrentScreenSubType = 0;
        for (const char* counter : {"actions_screen_after_ms", "actions_screen_again_ms"}) {
            const auto chosen = Clock::now();
            ShowScreen();
            state.counters[counter] = std::chrono::duration<double, std::milli>(Clock::now() - chosen).count();
        }
        // What the Balances page's first paint after the import values.
        const auto valued = Clock::now();
        ValueEveryBalance(kind == RunSource::StatementNewAccount);
        state.counters["balances_after_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - valued).count();
        bench::ReleaseDataFolder();
        bench::RemoveFolder(copy);
    }
    state.counters["stored"] = stored;
    if (AddsCategories(kind)) {
        state.counters["categories_added"] = categoriesAdded;
    }
    if (kind == RunSource::QifAccountsMade) {
        state.counters["accounts_added"] = accountsAdded;
    }
    if (kind == RunSource::QifLines || AddsCategories(kind) || kind == RunSource::QifDistinctNames ||
        IsShapedQif(kind)) {
        state.counters["qif_lines"] = double(qifLines);
    }
    if (kind == RunSource::QifLines || kind == RunSource::ActionsWithAccounts || AddsCategories(kind) ||
        kind == RunSource::ActionsDistinctNames || kind == RunSource::QifDistinctNames || IsShapedQif(kind)) {
        state.counters["rss_before_kib"] = double(residentBefore);
        state.counters["peak_rss_kib"] = double(peak);
    }
    if (kind == RunSource::ActionsWithAccounts) {
        state.counters["payment_index_kib"] = double(indexHeld);
    }
    bench::RemoveFolder(files);
}

void ImportRunRuns(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scale"})->Arg(1)->Arg(10)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ImportRun, qif_actions, RunSource::QifActions)
    ->Name("import_run_qif_actions")
    ->Apply(ImportRunRuns);
BENCHMARK_CAPTURE(BM_ImportRun, qif_all, RunSource::QifAll)->Name("import_run_qif_all")->Apply(ImportRunRuns);
BENCHMARK_CAPTURE(BM_ImportRun, qif_lines, RunSource::QifLines)
    ->Name("import_run_qif_lines")
    ->ArgNames({"scale", "lines"})
    ->Args({1, 25000})
    ->Args({1, 100000})
    ->Args({1, 400000})
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportRun, bank_lines, RunSource::BankLines)->Name("import_run_bank_lines")->Apply(ImportRunRuns);
BENCHMARK_CAPTURE(BM_ImportRun, statement_new_account, RunSource::StatementNewAccount)
    ->Name("import_run_statement_new_account")
    ->Apply(ImportRunRuns);
// Once at the household and at ten times it.
void ImportRunOnce(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scale"})->Arg(1)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ImportRun, actions_accounts, RunSource::ActionsWithAccounts)
    ->Name("import_run_actions_accounts")
    ->Apply(ImportRunOnce);
BENCHMARK_CAPTURE(BM_ImportRun, qif_categories, RunSource::QifCategories)
    ->Name("import_run_qif_categories")
    ->Apply(ImportRunOnce);
BENCHMARK_CAPTURE(BM_ImportRun, split_action, RunSource::SplitAction)
    ->Name("import_run_split_action")
    ->Apply(ImportRunOnce);
// Once at the household and at ten times it with every row of the scale
// (rows 0), then 2,000 and 20,000 rows into the household, to set a count
// beside ten times it quickly.
void DistinctNamesRuns(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scale", "rows"})
        ->Args({1, 0})
        ->Args({10, 0})
        ->Args({1, 2000})
        ->Args({1, 20000})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ImportRun, qif_distinct_names, RunSource::QifDistinctNames)
    ->Name("import_run_qif_distinct_names")
    ->Apply(DistinctNamesRuns);
BENCHMARK_CAPTURE(BM_ImportRun, actions_distinct_names, RunSource::ActionsDistinctNames)
    ->Name("import_run_actions_distinct_names")
    ->Apply(DistinctNamesRuns);

// A file of one shape at the household, n = 1x, 10x and 100x its smallest.
void ShapedQifRuns(benchmark::internal::Benchmark* b, const char* what, int smallest)
{
    b->ArgNames({"scale", what})
        ->Args({1, smallest})
        ->Args({1, smallest * 10})
        ->Args({1, smallest * 100})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ImportRun, qif_splits, RunSource::QifSplits)
    ->Name("import_run_qif_splits")
    ->Apply([](benchmark::internal::Benchmark* b) { ShapedQifRuns(b, "splits", 1000); });
BENCHMARK_CAPTURE(BM_ImportRun, qif_accounts_made, RunSource::QifAccountsMade)
    ->Name("import_run_qif_accounts_made")
    ->Apply([](benchmark::internal::Benchmark* b) { ShapedQifRuns(b, "accounts", 200); });
BENCHMARK_CAPTURE(BM_ImportRun, qif_memo_lines, RunSource::QifMemoLines)
    ->Name("import_run_qif_memo_lines")
    ->Apply([](benchmark::internal::Benchmark* b) { ShapedQifRuns(b, "lines", 10000); });
BENCHMARK_CAPTURE(BM_ImportRun, bank_lines_one_day, RunSource::BankLinesOneDay)
    ->Name("import_run_bank_lines_one_day")
    ->ArgNames({"scale", "lines"})
    ->ArgsProduct({{1, 10}, {20000, 200000}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
