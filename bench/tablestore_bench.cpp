// The table store against SQLite on the same work, in the same run.
//
// Both keep the same promise: a record is committed when its call returns (a
// killed process loses none of it; a power loss may cost the last few).
// SQLite therefore runs with a WAL journal, synchronous=NORMAL and one
// transaction per record, on a table with the same columns and an index on
// ActionTime, through prepared statements. Both sides take and give records
// as the program holds them (a list of typed QVariants).
//
// Steps, on N records (household scale and ten times that):
//   add       N records added one commit each (the table sorted by ActionTime)
//   read      open the file and read every record in ActionTime order
//   find      N look-ups of existing ActionTime values in random order
//   findread  the same, reading the record found
//   sort      bring a table that is in Description order into ActionTime
//             order, durably: SortTable("1") against CREATE INDEX on
//             ActionTime over a table whose rows are in Description order
//             (each side's way to a lasting ActionTime order)
//   update    N/10 records changed in place (Amount), one commit each
//   open1     open the file and read one record (found by ActionTime), each
//             time from a fresh copy of the file: the store reads the whole
//             table at its open, and an image it kept of the same file
//             would make the open free
//   cycle     100 times: open for writing, change one record, close; the
//             way the program's procedures save (not one of the five steps
//             of the comparison, but what a user waits for on every save)
// Each repetition runs on a fresh copy of a prepared file; preparing, copying
// and (where stated) closing are outside the measured time. Counters:
//   close_ms             closing the file after the step (fold / checkpoint)
//   with_close_ms        the step and the closing together
//   main_B, journal_B    sizes after adding, before closing: the table file,
//                        and everything beside it (store journal; SQLite
//                        -wal and -shm)
//   closed_B             all files after closing
#include "bench_files.h"
#include "household_data.h"

#include "platform/tablestore/tablestore.h"

#include <QByteArray>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace db = AFCoreDatabase;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, which never runs backwards when the system time is set. The result is in
// seconds because SetIterationTime takes seconds, so the benchmarks can hand it over unchanged.
double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The closing times go through here, as the counters are named and shown in milliseconds while the
// step times stay in seconds.
double Millis(Clock::time_point from)
{
    return Seconds(from) * 1000.0;
}

// Serves twice: as the file name without its extension (StorePath) and as the table name given to
// CreateTable. BM_StoreAdd appends ".pdb" itself where it measures the file.
const QString kStoreName = QStringLiteral("Actions");
const QString kSqliteName = QStringLiteral("actions.sqlite");
// Both engines' benchmarks reach Shuffled with the same count and seed, through FindKeys and
// UpdateTargets, so that they can be given the same keys and the same records in the same order.
// Separate seeds keep the look-up order apart from the choice of records to change.
constexpr std::uint64_t kSeedFind = 11;
constexpr std::uint64_t kSeedUpdate = 12;
// The cycle benchmarks index their targets with 0 to kCycles - 1 and check no bound, so
// UpdateCount(n) must be at least this: n of 1,000 or more. The registered sizes give 1,000 and
// 10,000 targets.
constexpr int kCycles = 100;  // open, save one record, close

// Integer division: 10,000 records give 1,000 updates, 100,000 give 10,000, and fewer than 10 give
// none.
int UpdateCount(int records)
{
    return records / 10;
}

// --- the data ----------------------------------------------------------------

const std::vector<db::Record>& Actions(int count)
{
    // Built once per count and kept for the whole process, so both engines work on the very same
    // records. A std::map does not move its elements on insertion, so a reference returned for one
    // count stays valid when another count is made later.
    static std::map<int, std::vector<db::Record>> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        it = cache.emplace(count, bench::MakeHouseholdActions(count)).first;
    }
    return it->second;
}

// ActionTime values of existing records, in random order.
std::vector<double> FindKeys(int count)
{
    const std::vector<db::Record>& data = Actions(count);
    // The keys are taken from the data itself, so each look-up has a match; that is why StoreFind
    // and SqliteFind treat a miss as a failure and not as a result.
    const std::vector<int> order = bench::Shuffled(count, kSeedFind);
    std::vector<double> keys;
    keys.reserve(order.size());
    for (int i : order) {
        keys.push_back(data[std::size_t(i)][bench::fActionTime].toDouble());
    }
    return keys;
}

// The records to change: positions in the order of addition.
std::vector<int> UpdateTargets(int count)
{
    // The whole range is shuffled and then cut to its first tenth, which gives distinct positions
    // scattered over the table. The two engines turn a position p into a row in different ways:
    // the store through ActionID 1001 + p (StoreRecordIds), SQLite through rowid p + 1.
    std::vector<int> order = bench::Shuffled(count, kSeedUpdate);
    order.resize(std::size_t(UpdateCount(count)));
    return order;
}

// Computed from the cached records and not from the file, so a repetition on a fresh copy writes
// the same values again: an Amount of -42.5 becomes -41.5. Both engines call it inside the
// measured loop, so its cost falls on both alike.
double NewAmount(int count, int position)
{
    return Actions(count)[std::size_t(position)][bench::fAmount].toDouble() + 1.0;
}

// The identity order 0, 1, ... count - 1. It is the insertion order of the sorted SQLite table and
// the starting point that DescriptionOrder sorts.
std::vector<int> AdditionOrder(int count)
{
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[std::size_t(i)] = i;
    }
    return order;
}

// Positions in Description order (stable over the order of addition).
std::vector<int> DescriptionOrder(int count)
{
    const std::vector<db::Record>& data = Actions(count);
    // Starting from the identity is what makes the stable sort leave records with the same
    // description in their order of addition.
    std::vector<int> order = AdditionOrder(count);
    // Case-folded, then by code unit: the store's own text order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString x = data[std::size_t(a)][bench::fDescription].toString();
        const QString y = data[std::size_t(b)][bench::fDescription].toString();
        // Only texts that are equal without regard to case fall through to the plain comparison.
        // "Rent" and "rent" fold to the same text, and then "Rent" goes first because the code of
        // R is below that of r. The order thus stays strict, as stable_sort requires.
        const int folded = x.compare(y, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : x < y;
    });
    return order;
}

// --- prepared files ------------------------------------------------------------

enum class Prepared { Sorted, ByDescription };

// Folders that hold a closed table, by engine, state and record count.
std::map<std::tuple<int, Prepared, int>, QString>& PreparedFolders()
{
    // One map for both engines and for the whole run: a table prepared by one benchmark is found
    // by the later ones. The values are folders, so StorePath or SqlitePath must still be applied
    // to them.
    static std::map<std::tuple<int, Prepared, int>, QString> folders;
    return folders;
}

// A plain enum, so that its values convert to the int engine in the keys of PreparedFolders and in
// the argument of KeepAsPrepared.
enum Engine { kStore = 0, kSqlite = 1 };

QString StorePath(const QString& folder)
{
    // The path has no extension, which is the form the calls to CreateDatabase and OpenDatabase
    // here use. The file on disk is this path with ".pdb" after it.
    return folder + QLatin1Char('/') + kStoreName;
}

QString SqlitePath(const QString& folder)
{
    return folder + QLatin1Char('/') + kSqliteName;
}

// --- table store --------------------------------------------------------------

// Creates the table sorted by ActionTime and adds every record, one commit
// each. Returns the open handle (0 and a message on failure).
db::Handle StoreAdd(const QString& folder, int count, std::string& error)
{
    const std::vector<db::Record>& data = Actions(count);
    // From here on the function owns the handle until it returns it, so each later failure closes
    // it. The error number is read before the close, while the handle can still be asked for it.
    const db::Handle h = db::CreateDatabase(StorePath(folder), db::TypeDATA, db::CreatorSave);
    if (h == 0) {
        error = "CreateDatabase failed: " + std::to_string(db::LastOpenError());
        return 0;
    }
    // The sort keys are set while the table is still empty, so the records are added to a table
    // already kept in ActionTime order. This matches SqliteAdd, which creates its index before the
    // first insert and so pays for the order with each row.
    if (!db::CreateTable(h, kStoreName, ActionsSchema) ||
        !db::SortTable(h, ActionsSortKeys)) {
        error = "CreateTable/SortTable failed: " + std::to_string(db::LastError(h));
        db::CloseDatabase(h);
        return 0;
    }
    for (const db::Record& r : data) {
        // The three calls belong together in this order: a new record is begun, filled and then
        // committed by UpdateRecord. The first one that fails stops the rest.
        if (!db::AddNew(h) || !db::WriteRecord(h, r) || !db::UpdateRecord(h)) {
            error = "adding a record failed: " + std::to_string(db::LastError(h));
            db::CloseDatabase(h);
            return 0;
        }
    }
    // The table is returned open on purpose: BM_StoreAdd measures the file sizes before closing
    // and times the close by itself. The caller must close it.
    return h;
}

QString StorePrepared(Prepared state, int count, std::string& error)
{
    // This reference stays good across the recursive call below, which adds its own entry to the
    // same map.
    auto& folders = PreparedFolders();
    const auto key = std::make_tuple(int(kStore), state, count);
    // A hit may also be a folder that BM_StoreAdd left through KeepAsPrepared, in which case no
    // record is added a second time. Callers share the folder, so those that write work on a copy
    // of it.
    if (auto it = folders.find(key); it != folders.end()) {
        return it->second;
    }
    const QString folder = bench::NewScratchFolder();
    if (state == Prepared::Sorted) {
        const db::Handle h = StoreAdd(folder, count, error);
        if (h == 0) {
            return {};
        }
        db::CloseDatabase(h);
    } else {
        // The Description state is derived from the sorted table by copying and re-sorting it,
        // which spares one commit per record. The recursion goes one level deep, since the Sorted
        // case does not call back.
        const QString sorted = StorePrepared(Prepared::Sorted, count, error);
        // When the sorted table could not be made, its own message is already in error, so the
        // note is appended and does not replace it.
        if (sorted.isEmpty() || !bench::CopyFolderFiles(sorted, folder)) {
            error += " (copying the sorted table)";
            return {};
        }
        const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeReadWrite);
        // Sort keys are passed as text, hence the field's number turned into a string, in the same
        // form as ActionsSortKeys.
        if (h == 0 || !db::SortTable(h, QString::number(bench::fDescription))) {
            error = "sorting by Description failed";
            db::CloseDatabase(h);
            return {};
        }
        db::CloseDatabase(h);
    }
    // As the program's orderly end leaves a table (SQLite's close likewise
    // leaves its database whole): every commit in the file, no journal.
    if (!db::CheckpointDatabases(folder)) {
        error = "writing the prepared table into its file failed";
        return {};
    }
    // Entered only after every step has succeeded. A failed preparation is therefore not
    // remembered, and the next benchmark that needs this table tries again in a new folder.
    folders[key] = folder;
    return folder;
}

// --- SQLite -------------------------------------------------------------------

enum class Column { Long, Integer, Byte, Single, Double, Text, Boolean };

// kind decides how a value is bound and read back, while sqlType is used only in the CREATE TABLE
// text. Several kinds share one SQL type, so the kind is what restores the exact width of a value.
struct SqliteColumn {
    QString name;
    Column kind;
    const char* sqlType;
};

// The list is parsed from the store's own schema text, so both tables have the same columns in the
// same order. The position in this list is also the field's index in a db::Record; BindAndStep and
// ReadRow rely on that.
const std::vector<SqliteColumn>& SqliteColumns()
{
    static const std::vector<SqliteColumn> columns = [] {
        std::vector<SqliteColumn> out;
        // Each part holds a name and a type word: a part reading "Amount double" would become the
        // name Amount, the kind Double and the SQL type REAL. Skipping empty parts makes repeated
        // spaces harmless.
        for (const QString& part : ActionsSchema.split(QLatin1Char(','))) {
            const QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString type = words.value(1);
            // Text is the starting assumption, so a part whose type word is absent or not listed
            // below stays a text column. value(1) gives an empty string for a missing word where
            // an index would be out of range.
            SqliteColumn c{words.value(0), Column::Text, "TEXT"};
            if (type == QLatin1String("long")) {
                c = {c.name, Column::Long, "INTEGER"};
            } else if (type == QLatin1String("integer")) {
                c = {c.name, Column::Integer, "INTEGER"};
            } else if (type == QLatin1String("byte")) {
                c = {c.name, Column::Byte, "INTEGER"};
            } else if (type == QLatin1String("boolean")) {
                c = {c.name, Column::Boolean, "INTEGER"};
            } else if (type == QLatin1String("single")) {
                c = {c.name, Column::Single, "REAL"};
            } else if (type == QLatin1String("double") || type == QLatin1String("date")) {
                // Dates are held as plain doubles, the same form the program's records use. The
                // look-ups compare ActionTime for equality, so the value must come back bit for
                // bit, which an 8-byte REAL does.
                c = {c.name, Column::Double, "REAL"};
            }
            out.push_back(c);
        }
        return out;
    }();
    return columns;
}

// sqlite3_close_v2 accepts a connection that still has statements, but then puts the real closing
// off until the last of them is finalized. Where the close is timed, the statement must therefore
// be gone first.
struct SqliteCloser {
    void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
// Statements are declared after their connection in the functions below, so going out of scope
// finalizes them first and closes the connection afterwards.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

bool Exec(sqlite3* d, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(d, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite may leave the message null, hence the fallback. The text is copied before
        // sqlite3_free releases it, because SQLite allocated it and the caller has to give it
        // back.
        error = std::string(sql) + ": " + (message ? message : "?");
        sqlite3_free(message);
        return false;
    }
    return true;
}

SqliteDb SqliteOpen(const QString& folder, std::string& error)
{
    sqlite3* raw = nullptr;
    const QByteArray path = SqlitePath(folder).toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The raw handle is adopted before the result is checked: a failed open usually still yields a
    // handle, and it has to be closed as well. The message below comes from the code alone and
    // needs no handle.
    SqliteDb d(raw);
    if (rc != SQLITE_OK) {
        error = std::string("sqlite3_open_v2: ") + sqlite3_errstr(rc);
        return nullptr;
    }
    // The WAL mode is recorded in the database file, but synchronous belongs to the connection and
    // falls back to its default at each open, so it has to be set here each time. In the read,
    // open1 and cycle steps this cost is part of the measured time.
    if (!Exec(d.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error)) {
        return nullptr;
    }
    return d;
}

// The statement depends on the connection it was made from, which must outlive its use. On failure
// an empty pointer is returned and error names the SQL with SQLite's message.
Statement Prepare(sqlite3* d, const std::string& sql, std::string& error)
{
    sqlite3_stmt* s = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and run many times. The
    // length passed leaves out the terminating zero, which the parser does not need.
    if (sqlite3_prepare_v3(d, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        error = sql + ": " + sqlite3_errmsg(d);
        return nullptr;
    }
    return Statement(s);
}

// withIndex is false only for the table in Description order: its missing index is exactly what
// BM_SqliteSort creates and times.
bool SqliteCreateTable(sqlite3* d, bool withIndex, std::string& error)
{
    std::string sql = "CREATE TABLE Actions(";
    bool first = true;
    for (const SqliteColumn& c : SqliteColumns()) {
        if (!first) {
            sql += ',';
        }
        // Names go into the SQL unquoted, so a schema name has to be a valid SQL identifier.
        sql += c.name.toStdString();
        sql += ' ';
        sql += c.sqlType;
        first = false;
    }
    sql += ")";
    if (!Exec(d, sql.c_str(), error)) {
        return false;
    }
    // Without the index the function succeeds as soon as the table exists. The index has the same
    // name as the one BM_SqliteSort creates, so a table prepared with it would make that step
    // fail.
    return !withIndex || Exec(d, "CREATE INDEX ActionsByTime ON Actions(ActionTime)", error);
}

// One placeholder per column and no column names, so the values must be bound in the order of the
// schema. Three columns would give "INSERT INTO Actions VALUES(?,?,?)".
std::string InsertSql()
{
    std::string sql = "INSERT INTO Actions VALUES(";
    for (std::size_t i = 0; i < SqliteColumns().size(); ++i) {
        sql += i ? ",?" : "?";
    }
    return sql + ")";
}

// Binds a record and runs the statement; text must outlive the step.
bool BindAndStep(sqlite3_stmt* s, const db::Record& r, std::vector<QByteArray>& text)
{
    const auto& columns = SqliteColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // SQLite counts parameters from 1, records count fields from 0.
        const int p = int(i) + 1;
        switch (columns[i].kind) {
        case Column::Long:
        case Column::Integer:
        case Column::Byte:
        case Column::Boolean:
            sqlite3_bind_int(s, p, r[qsizetype(i)].toInt());
            break;
        case Column::Single:
        case Column::Double:
            sqlite3_bind_double(s, p, r[qsizetype(i)].toDouble());
            break;
        case Column::Text:
            // SQLITE_STATIC makes SQLite use these bytes without copying them, so they must live
            // until after the step; a temporary would be gone by then. The caller gives a vector
            // with one slot per column, as no resizing is done here, and reuses it for the next
            // record.
            text[i] = r[qsizetype(i)].toString().toUtf8();
            sqlite3_bind_text(s, p, text[i].constData(), int(text[i].size()), SQLITE_STATIC);
            break;
        }
    }
    // The result is kept before the reset, which makes the statement ready for the next record.
    // The old bindings survive a reset, but the loop above replaces each of them the next time.
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
}

// A row as the program holds a record: the same value types as the store's.
void ReadRow(sqlite3_stmt* s, int firstColumn, db::Record& r)
{
    // The opposite of BindAndStep, driven by the same column list. The record passed in can be
    // reused from row to row, since it is sized here and each field is overwritten.
    const auto& columns = SqliteColumns();
    r.resize(qsizetype(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int c = firstColumn + int(i);
        switch (columns[i].kind) {
        case Column::Long:
            // SQLite has a single integer type, so the casts bring back the width that the record
            // field has: 32 bits here, 16 and 8 below.
            r[qsizetype(i)] = qint32(sqlite3_column_int(s, c));
            break;
        case Column::Integer:
            r[qsizetype(i)] = qint16(sqlite3_column_int(s, c));
            break;
        case Column::Byte:
            r[qsizetype(i)] = quint8(sqlite3_column_int(s, c));
            break;
        case Column::Boolean:
            r[qsizetype(i)] = sqlite3_column_int(s, c) != 0;
            break;
        case Column::Single:
            // Widening a float to a REAL and narrowing it again gives the same float, so nothing
            // is lost in storage.
            r[qsizetype(i)] = float(sqlite3_column_double(s, c));
            break;
        case Column::Double:
            r[qsizetype(i)] = sqlite3_column_double(s, c);
            break;
        case Column::Text:
            // The pointer from SQLite is valid only until the statement moves on; fromUtf8 makes
            // the record's own copy, and this conversion is part of the measured reading.
            r[qsizetype(i)] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                sqlite3_column_bytes(s, c));
            break;
        }
    }
}

// Creates the table with its ActionTime index and adds every record, one
// transaction each.
SqliteDb SqliteAdd(const QString& folder, int count, std::string& error)
{
    // No BEGIN is issued, so SQLite commits after each INSERT by itself, which matches the store's
    // commit per record. Early returns close the connection through its owner.
    SqliteDb d = SqliteOpen(folder, error);
    if (!d || !SqliteCreateTable(d.get(), true, error)) {
        return nullptr;
    }
    Statement insert = Prepare(d.get(), InsertSql(), error);
    if (!insert) {
        return nullptr;
    }
    std::vector<QByteArray> text(SqliteColumns().size());
    for (const db::Record& r : Actions(count)) {
        if (!BindAndStep(insert.get(), r, text)) {
            error = std::string("INSERT: ") + sqlite3_errmsg(d.get());
            return nullptr;
        }
    }
    // Returned open, like the store's handle, so that the sizes can be taken before the close and
    // the close timed separately. The insert statement is finalized as the function ends, so
    // nothing holds the connection back later.
    return d;
}

QString SqlitePrepared(Prepared state, int count, std::string& error)
{
    auto& folders = PreparedFolders();
    const auto key = std::make_tuple(int(kSqlite), state, count);
    // As with the store, the folder may come from the add benchmark, which leaves a table in the
    // same state: rows in order of addition, with the index.
    if (auto it = folders.find(key); it != folders.end()) {
        return it->second;
    }
    const QString folder = bench::NewScratchFolder();
    // Rows go in in the order of addition (rowid = position + 1), or in
    // Description order without the ActionTime index.
    const bool sorted = state == Prepared::Sorted;
    {
        // The inner block ends the connection before the folder is entered in the map. Closing the
        // last connection folds the WAL into the database file, so the folders copied later hold a
        // complete database.
        SqliteDb d = SqliteOpen(folder, error);
        // All rows go in under one transaction. Preparation is not timed, so the commit per record
        // that SqliteAdd needs would only slow it down.
        if (!d || !SqliteCreateTable(d.get(), sorted, error) || !Exec(d.get(), "BEGIN", error)) {
            return {};
        }
        Statement insert = Prepare(d.get(), InsertSql(), error);
        if (!insert) {
            return {};
        }
        std::vector<QByteArray> text(SqliteColumns().size());
        const std::vector<db::Record>& data = Actions(count);
        // The physical order of the rows is what differs between the two states. Inserting in
        // order of addition is also what BM_SqliteUpdate and BM_SqliteCycle count on when they use
        // position + 1 as the rowid.
        const std::vector<int> order = sorted ? AdditionOrder(count) : DescriptionOrder(count);
        for (int i : order) {
            if (!BindAndStep(insert.get(), data[std::size_t(i)], text)) {
                error = std::string("INSERT: ") + sqlite3_errmsg(d.get());
                return {};
            }
        }
        insert.reset();
        if (!Exec(d.get(), "COMMIT", error)) {
            return {};
        }
    }
    folders[key] = folder;
    return folder;
}

// --- the benchmarks -------------------------------------------------------------

int Records(const benchmark::State& state)
{
    return int(state.range(0));
}

// SkipWithError marks the run as failed but does not leave the function or the loop, so callers
// follow it with a return or a break.
void Fail(benchmark::State& state, const std::string& error)
{
    state.SkipWithError(error.c_str());
}

// Adopts the first finished file of a count as the prepared sorted table, so
// the later steps need not add everything again.
void KeepAsPrepared(int engine, int count, const QString& folder)
{
    auto& folders = PreparedFolders();
    const auto key = std::make_tuple(engine, Prepared::Sorted, count);
    // Only one folder per engine and count is kept and later ones are deleted, so repetitions do
    // not pile up on disk. The table must be closed before this call, since its files may be
    // removed here.
    if (folders.count(key)) {
        bench::RemoveFolder(folder);
    } else {
        folders[key] = folder;
    }
}

// The step comes in seconds and the close in milliseconds: a step of 1.5 s with a close of 20 ms
// gives with_close_ms = 1520.
void SetCloseCounters(benchmark::State& state, double stepSeconds, double closeMs)
{
    state.counters["close_ms"] = closeMs;
    state.counters["with_close_ms"] = stepSeconds * 1000.0 + closeMs;
}

void SetAddCounters(benchmark::State& state, double mainBytes, double journalBytes, double closedBytes)
{
    state.counters["main_B"] = mainBytes;
    state.counters["journal_B"] = journalBytes;
    state.counters["closed_B"] = closedBytes;
}

void BM_StoreAdd(benchmark::State& state)
{
    const int n = Records(state);
    // Called only to fill the cache. Without it the first repetition would spend its measured time
    // making the records as well.
    Actions(n);
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        std::string error;
        const auto start = Clock::now();
        const db::Handle h = StoreAdd(folder, n, error);
        if (h == 0) {
            Fail(state, error);
            break;
        }
        const double stepSeconds = Seconds(start);
        state.SetIterationTime(stepSeconds);
        const QString file = StorePath(folder) + QStringLiteral(".pdb");
        // Both sizes are taken while the table is open, because closing may move the journal's
        // content into the table file.
        const double mainBytes = double(bench::FileBytes(file));
        const double journalBytes = double(bench::OtherFilesBytes(folder, kStoreName + QStringLiteral(".pdb")));
        const auto closeStart = Clock::now();
        db::CloseDatabase(h);
        const double closeMs = Millis(closeStart);
        const double closed = double(bench::OtherFilesBytes(folder, QString()));
        SetCloseCounters(state, stepSeconds, closeMs);
        SetAddCounters(state, mainBytes, journalBytes, closed);
        // Last on purpose: the folder may be deleted by this call, so the sizes have to be read
        // and the handle closed beforehand.
        KeepAsPrepared(kStore, n, folder);
    }
}

void BM_SqliteAdd(benchmark::State& state)
{
    const int n = Records(state);
    // Fills the cache before the clock starts, also when the SQLite benchmark is run without the
    // store's.
    Actions(n);
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        std::string error;
        const auto start = Clock::now();
        SqliteDb d = SqliteAdd(folder, n, error);
        if (!d) {
            Fail(state, error);
            break;
        }
        const double stepSeconds = Seconds(start);
        state.SetIterationTime(stepSeconds);
        const double mainBytes = double(bench::FileBytes(SqlitePath(folder)));
        const double journalBytes = double(bench::OtherFilesBytes(folder, kSqliteName));
        const auto closeStart = Clock::now();
        // This closes the only connection, so SQLite writes the WAL back into the database here
        // and close_ms shows that cost. The main and journal sizes above had to be read before it.
        d.reset();
        const double closeMs = Millis(closeStart);
        const double closed = double(bench::OtherFilesBytes(folder, QString()));
        SetCloseCounters(state, stepSeconds, closeMs);
        SetAddCounters(state, mainBytes, journalBytes, closed);
        KeepAsPrepared(kSqlite, n, folder);
    }
}

void BM_StoreRead(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    // Prepared outside the loop and the clock, since the first call may have to build the whole
    // table. Reading leaves the table unchanged, so the repetitions need no copy.
    const QString folder = StorePrepared(Prepared::Sorted, n, error);
    if (folder.isEmpty()) {
        Fail(state, error);
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeRead);
        int rows = 0;
        double sum = 0;
        db::Record r;
        // A failed move or an unreadable record ends the loop without a message of its own; the
        // comparison of rows with n after the clock has stopped is what reports it.
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            if (!db::ReadRecord(h, r)) {
                break;
            }
            sum += r[bench::fAmount].toDouble();
            ++rows;
        }
        db::CloseDatabase(h);
        state.SetIterationTime(Seconds(start));
        // The sum is of no interest, but using it keeps the compiler from dropping the reading of
        // the field as dead code.
        benchmark::DoNotOptimize(sum);
        if (rows != n) {
            Fail(state, "read " + std::to_string(rows) + " records, expected " + std::to_string(n));
            break;
        }
    }
}

void BM_SqliteRead(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString folder = SqlitePrepared(Prepared::Sorted, n, error);
    if (folder.isEmpty()) {
        Fail(state, error);
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        int rows = 0;
        double sum = 0;
        {
            // The block makes the statement and the connection end before the time is taken,
            // because the store's measured time includes its close too.
            SqliteDb d = SqliteOpen(folder, error);
            Statement s = d ? Prepare(d.get(), "SELECT * FROM Actions ORDER BY ActionTime", error) : nullptr;
            if (!s) {
                Fail(state, error);
                // This break leaves the benchmark loop; no time is set for the run, which Fail has
                // already marked as skipped.
                break;
            }
            db::Record r;
            // Both the end of the rows and an error end this loop, and only the row count below
            // tells them apart.
            while (sqlite3_step(s.get()) == SQLITE_ROW) {
                ReadRow(s.get(), 0, r);
                sum += r[bench::fAmount].toDouble();
                ++rows;
            }
        }
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(sum);
        if (rows != n) {
            Fail(state, "read " + std::to_string(rows) + " rows, expected " + std::to_string(n));
            break;
        }
    }
}

// One existing ActionTime, the same on both sides.
double OneKey(int count)
{
    // Taken from the middle of the order of addition, so position 5,000 of 10,000.
    return Actions(count)[std::size_t(count / 2)][bench::fActionTime].toDouble();
}

void BM_StoreOpenOne(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = StorePrepared(Prepared::Sorted, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    const double key = OneKey(n);
    for (auto _ : state) {
        // Copying and, further down, removing the folder lie outside the clock; only open, find,
        // read and close are measured.
        const QString folder = bench::NewScratchFolder();
        bench::CopyFolderFiles(prepared, folder);
        db::Record r;
        const auto start = Clock::now();
        const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeRead);
        // The && chain reads the record only after the earlier calls have succeeded. r is filled
        // before the close, so it can be checked once the clock has stopped.
        const bool found = h != 0 && db::FindFirst(h, bench::fActionTime, QVariant(key)) && db::ReadRecord(h, r);
        db::CloseDatabase(h);
        state.SetIterationTime(Seconds(start));
        bench::RemoveFolder(folder);
        // The value read is compared exactly with the key, which works because doubles are stored
        // unchanged. Testing found first keeps the check from indexing an empty record.
        if (!found || r[bench::fActionTime].toDouble() != key) {
            Fail(state, "the record was not found");
            break;
        }
    }
}

void BM_SqliteOpenOne(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = SqlitePrepared(Prepared::Sorted, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    const double key = OneKey(n);
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        bench::CopyFolderFiles(prepared, folder);
        db::Record r;
        bool found = false;
        const auto start = Clock::now();
        {
            SqliteDb d = SqliteOpen(folder, error);
            Statement s =
                d ? Prepare(d.get(), "SELECT * FROM Actions WHERE ActionTime=? LIMIT 1", error) : nullptr;
            if (s) {
                sqlite3_bind_double(s.get(), 1, key);
                found = sqlite3_step(s.get()) == SQLITE_ROW;
                if (found) {
                    ReadRow(s.get(), 0, r);
                }
            }
        }
        state.SetIterationTime(Seconds(start));
        bench::RemoveFolder(folder);
        if (!found || r[bench::fActionTime].toDouble() != key) {
            // An empty error means that the statement ran but gave no row; otherwise the message
            // from the open or the prepare is shown.
            Fail(state, error.empty() ? "the row was not found" : error);
            break;
        }
    }
}

void StoreFind(benchmark::State& state, bool read)
{
    const int n = Records(state);
    std::string error;
    const QString folder = StorePrepared(Prepared::Sorted, n, error);
    if (folder.isEmpty()) {
        Fail(state, error);
        return;
    }
    const std::vector<double> keys = FindKeys(n);
    for (auto _ : state) {
        // Opened before the clock starts and closed after it stops: this step measures look-ups
        // only, while the cost of opening is shown by open1.
        const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeRead);
        if (h == 0) {
            Fail(state, "OpenDatabase failed: " + std::to_string(db::LastOpenError()));
            break;
        }
        int misses = 0;
        double sum = 0;
        db::Record r;
        const auto start = Clock::now();
        for (double key : keys) {
            // A miss is counted and the loop goes on, so the failure can say how many of the keys
            // were not found.
            if (!db::FindFirst(h, bench::fActionTime, QVariant(key))) {
                ++misses;
            } else if (read) {
                db::ReadRecord(h, r);
                sum += r[bench::fAmount].toDouble();
            } else {
                // Without reading, the record's identifier stands as proof of the find. It
                // corresponds to SQLite's "SELECT rowid" in SqliteFind.
                sum += db::CurrentRecordID(h);
            }
        }
        state.SetIterationTime(Seconds(start));
        db::CloseDatabase(h);
        benchmark::DoNotOptimize(sum);
        if (misses != 0) {
            Fail(state, std::to_string(misses) + " existing keys not found");
            break;
        }
    }
}

void SqliteFind(benchmark::State& state, bool read)
{
    const int n = Records(state);
    std::string error;
    const QString folder = SqlitePrepared(Prepared::Sorted, n, error);
    if (folder.isEmpty()) {
        Fail(state, error);
        return;
    }
    const std::vector<double> keys = FindKeys(n);
    // An index entry already holds the rowid, so the second query can be answered from the index
    // alone, while SELECT * also has to fetch the row. LIMIT 1 makes SQLite stop at the first
    // match, as FindFirst does.
    const char* sql = read ? "SELECT * FROM Actions WHERE ActionTime=? LIMIT 1"
                           : "SELECT rowid FROM Actions WHERE ActionTime=? LIMIT 1";
    for (auto _ : state) {
        SqliteDb d = SqliteOpen(folder, error);
        Statement s = d ? Prepare(d.get(), sql, error) : nullptr;
        if (!s) {
            Fail(state, error);
            break;
        }
        int misses = 0;
        double sum = 0;
        db::Record r;
        const auto start = Clock::now();
        for (double key : keys) {
            sqlite3_bind_double(s.get(), 1, key);
            if (sqlite3_step(s.get()) != SQLITE_ROW) {
                ++misses;
            } else if (read) {
                ReadRow(s.get(), 0, r);
                sum += r[bench::fAmount].toDouble();
            } else {
                sum += double(sqlite3_column_int64(s.get(), 0));
            }
            // The reset has to come before the next turn: SQLite refuses to bind to a statement
            // that has been stepped and not reset. It is done after a miss as well.
            sqlite3_reset(s.get());
        }
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(sum);
        if (misses != 0) {
            Fail(state, std::to_string(misses) + " existing keys not found");
            break;
        }
    }
}

void BM_StoreFind(benchmark::State& state)
{
    StoreFind(state, false);
}
void BM_SqliteFind(benchmark::State& state)
{
    SqliteFind(state, false);
}
void BM_StoreFindRead(benchmark::State& state)
{
    StoreFind(state, true);
}
void BM_SqliteFindRead(benchmark::State& state)
{
    SqliteFind(state, true);
}

void BM_StoreSort(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = StorePrepared(Prepared::ByDescription, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        // Each repetition needs a copy still in Description order, because the sort changes the
        // file for good and a second run on it would find the work done.
        bench::CopyFolderFiles(prepared, folder);
        const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeReadWrite);
        if (h == 0) {
            Fail(state, "OpenDatabase failed: " + std::to_string(db::LastOpenError()));
            break;
        }
        const auto start = Clock::now();
        // The result is looked at only after the close and the removal, so a failed run leaves no
        // open table or folder behind.
        const bool ok = db::SortTable(h, ActionsSortKeys);
        const double stepSeconds = Seconds(start);
        state.SetIterationTime(stepSeconds);
        const auto closeStart = Clock::now();
        db::CloseDatabase(h);
        SetCloseCounters(state, stepSeconds, Millis(closeStart));
        bench::RemoveFolder(folder);
        if (!ok) {
            Fail(state, "SortTable failed");
            break;
        }
    }
}

void BM_SqliteSort(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = SqlitePrepared(Prepared::ByDescription, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        bench::CopyFolderFiles(prepared, folder);
        SqliteDb d = SqliteOpen(folder, error);
        if (!d) {
            Fail(state, error);
            break;
        }
        const auto start = Clock::now();
        // Works only on the table prepared without this index; a second index of the same name
        // would be an error.
        const bool ok = Exec(d.get(), "CREATE INDEX ActionsByTime ON Actions(ActionTime)", error);
        const double stepSeconds = Seconds(start);
        state.SetIterationTime(stepSeconds);
        const auto closeStart = Clock::now();
        d.reset();
        SetCloseCounters(state, stepSeconds, Millis(closeStart));
        bench::RemoveFolder(folder);
        if (!ok) {
            Fail(state, error);
            break;
        }
    }
}

// ActionID is 1001 + the position of addition; the store hands out its own
// record identifiers, read back here.
std::vector<qint32> StoreRecordIds(const QString& folder, const std::vector<int>& positions)
{
    // The table is scanned once to link each ActionID to its record identifier, which is cheaper
    // than one search per position.
    std::unordered_map<qint32, qint32> idOfAction;
    const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeRead);
    for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        idOfAction[db::GetField(h, bench::fActionID).toInt()] = db::CurrentRecordID(h);
    }
    db::CloseDatabase(h);
    std::vector<qint32> ids;
    for (int p : positions) {
        // The result keeps the order of positions, so ids[i] belongs to targets[i], which the
        // update and cycle loops rely on. An ActionID that is not in the table would give 0 here.
        ids.push_back(idOfAction[1001 + p]);
    }
    return ids;
}

void BM_StoreUpdate(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = StorePrepared(Prepared::Sorted, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    const std::vector<int> targets = UpdateTargets(n);
    // The identifiers are read from the prepared table and then used on its copies, so copying
    // must leave them unchanged. Doing it once outside the loop keeps the scan out of the measured
    // time.
    const std::vector<qint32> ids = StoreRecordIds(prepared, targets);
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        bench::CopyFolderFiles(prepared, folder);
        const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeReadWrite);
        if (h == 0) {
            Fail(state, "OpenDatabase failed: " + std::to_string(db::LastOpenError()));
            break;
        }
        bool ok = true;
        const auto start = Clock::now();
        for (std::size_t i = 0; i < targets.size() && ok; ++i) {
            // The record is found, opened for editing, changed and committed, in that order. The
            // first failure sets ok to false and ends the loop, so lastError below belongs to the
            // call that failed.
            ok = db::GoToRecordID(h, ids[i]) && db::EditRecord(h) &&
                 db::SetField(h, bench::fAmount, NewAmount(n, targets[i])) && db::UpdateRecord(h);
        }
        const double stepSeconds = Seconds(start);
        state.SetIterationTime(stepSeconds);
        // Read before the close, after which the handle can no longer be asked.
        const qint32 lastError = db::LastError(h);
        const auto closeStart = Clock::now();
        db::CloseDatabase(h);
        SetCloseCounters(state, stepSeconds, Millis(closeStart));
        bench::RemoveFolder(folder);
        if (!ok) {
            Fail(state, "updating a record failed: " + std::to_string(lastError));
            break;
        }
    }
}

void BM_SqliteUpdate(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = SqlitePrepared(Prepared::Sorted, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    const std::vector<int> targets = UpdateTargets(n);
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        bench::CopyFolderFiles(prepared, folder);
        SqliteDb d = SqliteOpen(folder, error);
        Statement s = d ? Prepare(d.get(), "UPDATE Actions SET Amount=? WHERE rowid=?", error) : nullptr;
        if (!s) {
            Fail(state, error);
            break;
        }
        bool ok = true;
        const auto start = Clock::now();
        for (std::size_t i = 0; i < targets.size() && ok; ++i) {
            sqlite3_bind_double(s.get(), 1, NewAmount(n, targets[i]));
            // SQLite numbers the rows of a new table from 1 in the order of insertion, so position
            // 0 is rowid 1. This holds only for the table filled in order of addition.
            sqlite3_bind_int64(s.get(), 2, targets[i] + 1);
            // An UPDATE that matches no row still ends with SQLITE_DONE, so the number of changed
            // rows is checked as well; it shows a wrong rowid.
            ok = sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_changes(d.get()) == 1;
            sqlite3_reset(s.get());
        }
        const double stepSeconds = Seconds(start);
        state.SetIterationTime(stepSeconds);
        // Copied into a string while the connection is open, because SQLite's message goes away
        // with it.
        const std::string lastError = sqlite3_errmsg(d.get());
        // Finalized before the timed close. With the statement still alive, sqlite3_close_v2 would
        // only mark the connection, and the checkpoint would fall outside close_ms.
        s.reset();
        const auto closeStart = Clock::now();
        d.reset();
        SetCloseCounters(state, stepSeconds, Millis(closeStart));
        bench::RemoveFolder(folder);
        if (!ok) {
            Fail(state, "UPDATE failed: " + lastError);
            break;
        }
    }
}

// How a procedure of the program saves: open the table for writing, change
// one record, close it; then the next save.
void BM_StoreCycle(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = StorePrepared(Prepared::Sorted, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    const std::vector<int> targets = UpdateTargets(n);
    const std::vector<qint32> ids = StoreRecordIds(prepared, targets);
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        bench::CopyFolderFiles(prepared, folder);
        bool ok = true;
        const auto start = Clock::now();
        for (int i = 0; i < kCycles && ok; ++i) {
            // Opening and closing are inside the loop and the clock, unlike in BM_StoreUpdate,
            // since their cost on each save is what this step is about. Each turn changes another
            // record.
            const db::Handle h = db::OpenDatabase(StorePath(folder), db::ModeReadWrite);
            ok = h != 0 && db::GoToRecordID(h, ids[std::size_t(i)]) && db::EditRecord(h) &&
                 db::SetField(h, bench::fAmount, NewAmount(n, targets[std::size_t(i)])) && db::UpdateRecord(h);
            // Reached in a failed turn too, before the loop condition sees ok and stops.
            db::CloseDatabase(h);
        }
        state.SetIterationTime(Seconds(start));
        bench::RemoveFolder(folder);
        if (!ok) {
            Fail(state, "a save cycle failed");
            break;
        }
    }
}

void BM_SqliteCycle(benchmark::State& state)
{
    const int n = Records(state);
    std::string error;
    const QString prepared = SqlitePrepared(Prepared::Sorted, n, error);
    if (prepared.isEmpty()) {
        Fail(state, error);
        return;
    }
    const std::vector<int> targets = UpdateTargets(n);
    for (auto _ : state) {
        const QString folder = bench::NewScratchFolder();
        bench::CopyFolderFiles(prepared, folder);
        bool ok = true;
        const auto start = Clock::now();
        for (int i = 0; i < kCycles && ok; ++i) {
            SqliteDb d = SqliteOpen(folder, error);
            Statement s = d ? Prepare(d.get(), "UPDATE Actions SET Amount=? WHERE rowid=?", error) : nullptr;
            ok = s != nullptr;
            if (ok) {
                sqlite3_bind_double(s.get(), 1, NewAmount(n, targets[std::size_t(i)]));
                sqlite3_bind_int64(s.get(), 2, targets[std::size_t(i)] + 1);
                ok = sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_changes(d.get()) == 1;
                if (!ok) {
                    // Fetched while the connection is still open. When the open or the prepare
                    // failed instead, error already holds their message.
                    error = sqlite3_errmsg(d.get());
                }
            }
        }
        state.SetIterationTime(Seconds(start));
        bench::RemoveFolder(folder);
        if (!ok) {
            Fail(state, "a save cycle failed: " + error);
            break;
        }
    }
}

// The lambda keeps the label as a bare pointer, so it must outlive the run, as string literals do.
// With manual time only what SetIterationTime receives is reported, so a benchmark that completes
// a step must call it.
void Register(const char* name, void (*fn)(benchmark::State&), const char* label)
{
    // One iteration is one whole step; repetitions give the spread.
    benchmark::RegisterBenchmark(name, [fn, label](benchmark::State& s) {
        s.SetLabel(label);
        fn(s);
    })
        ->Arg(10000)
        ->Arg(100000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Registration happens while the program's static objects are set up, before main runs the
// benchmarks. The add steps come first so that the later ones can reuse the tables they leave
// through KeepAsPrepared; if they are filtered out, StorePrepared and SqlitePrepared build the
// tables themselves.
const bool kRegistered = [] {
    Register("add/store", BM_StoreAdd, "add N, one commit each");
    Register("add/sqlite", BM_SqliteAdd, "add N, one commit each");
    Register("read/store", BM_StoreRead, "open, read all N in order");
    Register("read/sqlite", BM_SqliteRead, "open, read all N in order");
    Register("open1/store", BM_StoreOpenOne, "fresh open, find + read one");
    Register("open1/sqlite", BM_SqliteOpenOne, "fresh open, find + read one");
    Register("find/store", BM_StoreFind, "N finds on ActionTime");
    Register("find/sqlite", BM_SqliteFind, "N finds on ActionTime");
    Register("findread/store", BM_StoreFindRead, "N finds + read record");
    Register("findread/sqlite", BM_SqliteFindRead, "N finds + read record");
    Register("sort/store", BM_StoreSort, "sort N by ActionTime");
    Register("sort/sqlite", BM_SqliteSort, "sort N by ActionTime");
    Register("update/store", BM_StoreUpdate, "update N/10 in place");
    Register("update/sqlite", BM_SqliteUpdate, "update N/10 in place");
    Register("cycle/store", BM_StoreCycle, "100x open, save one, close");
    Register("cycle/sqlite", BM_SqliteCycle, "100x open, save one, close");
    return true;
}();

}  // namespace
