/*
 * Makes, fills and reads SQLite database files through the C library. An export runs Create,
 * CreateTable, InsertRow or InsertValues for its rows, then Commit, and rows go through the one
 * prepared INSERT that CreateTable leaves behind. An import runs OpenReadOnly, ListTables and
 * OpenRecordset, then Next until it reports the end. The file object and its recordsets share one
 * SqliteConnection, so the handle stays open until the last of them is gone, unless Commit has
 * closed it. On the import side, limits on value size, memory and rows turn an oversized file into
 * an error text.
 */
#include "platform/office/database_file.h"

#include <QDate>
#include <QFile>

#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace platform {

// printf() and format() of a file's own expressions, run on a connection of
// our own that holds nothing of the file: one call per argument count.
struct FormatCalls {
    sqlite3* db = nullptr;
    // Indexed by argument count and filled on first use; a slot is null until then. The highest
    // count with a slot is 127.
    std::array<sqlite3_stmt*, 128> calls{};
    ~FormatCalls()
    {
        // Unused slots are null, and finalizing null does nothing.
        for (sqlite3_stmt* call : calls) {
            sqlite3_finalize(call);
        }
        sqlite3_close_v2(db);
    }
};

// Owns the handle and what has to outlive it. Held by shared_ptr, so the last DatabaseFile or
// DatabaseRecordset to go runs the destructor.
struct SqliteConnection {
    sqlite3* db = nullptr;
    // Closed after the file's connection, whose calls of them end with it.
    std::unique_ptr<FormatCalls> formats;
    // The library's memory bound before a file from outside was opened;
    // negative when this connection set none.
    sqlite3_int64 heapLimitBefore = -1;
    ~SqliteConnection()
    {
        // Statements still open are finalized with the handle.
        sqlite3_close_v2(db);
        // The functions registered on db hold a raw pointer to this object, so it may go only
        // after the close above.
        formats.reset();
        // The heap limit belongs to the whole process, not to the connection. Zero counts as a
        // value to restore, since it means that no limit was set.
        if (heapLimitBefore >= 0) {
            sqlite3_hard_heap_limit64(heapLimitBefore);
        }
    }
};

namespace {

// SQLite gives a null handle when it could not allocate one, hence the fixed text. Otherwise this
// is the message of the latest call on db, so read it before making another.
QString ErrorOf(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Runs sql to its end and drops its rows. failure is written only when false is returned.
bool Exec(sqlite3* db, const char* sql, QString& failure)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure = ErrorOf(db);
        return false;
    }
    return true;
}

// A column declared as a date or time.
bool IsDateColumn(sqlite3_stmt* statement, int column)
{
    // Null when the column was declared without a type; such a column is not taken as a date.
    const char* declared = sqlite3_column_decltype(statement, column);
    if (declared == nullptr) {
        return false;
    }
    // A match anywhere in the type is enough, so "datetime" and "TIMESTAMP" both count.
    const QByteArray type = QByteArray(declared).toUpper();
    return type.contains("DATE") || type.contains("TIME");
}

// An ISO date ("2025-02-27", a time after it allowed) as days since 30
// December 1899.
bool IsoDateSerial(const QString& text, double& serial)
{
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    // The character after the date has to be a separator: "2025-02-27 14:30" passes, "2025-02-271"
    // does not.
    if (!date.isValid() || (text.size() > 10 && text[10] != u' ' && text[10] != u'T')) {
        return false;
    }
    // Whole days only, as any time part is dropped: 2025-02-27 gives 45715 and 1900-01-01 gives 2.
    // serial is left alone when the text is refused.
    serial = double(QDate(1899, 12, 30).daysTo(date));
    return true;
}

// The longest text printf() can make of these arguments: the format, and
// for each conversion its width, the repeats of %c, the digits a precision
// asks for and twice a text (%q doubles its quotes). Only an upper bound:
// an output within it is never cut short by the value bound.
qint64 FormatOutputBound(int argc, sqlite3_value** argv)
{
    // Caps each width and precision at 2^40, so that n * 10 and the sums below stay far inside 64
    // bits.
    constexpr qint64 kCap = qint64(1) << 40;
    // The text is asked for before its byte count, so that the count is that of the UTF-8 form.
    const auto* format = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = format != nullptr ? sqlite3_value_bytes(argv[0]) : 0;
    int next = 1;
    // Takes the arguments in order, as printf() does: a starred width, a starred precision, then
    // the value. Past the last one it gives null.
    const auto argument = [&]() -> sqlite3_value* { return next < argc ? argv[next++] : nullptr; };
    const auto count = [&](sqlite3_value* value) -> qint64 {
        const sqlite3_int64 n = value != nullptr ? sqlite3_value_int64(value) : 0;
        // A negative width counts by its size, so -50 gives 50. The range is tested first because
        // llabs() of the smallest 64-bit number would overflow.
        return n < -kCap || n > kCap ? kCap : std::llabs(n);
    };
    // Reads a decimal number and moves i past it; 0 when there is no digit.
    const auto digits = [&](int& i) {
        qint64 n = 0;
        for (; i < length && format[i] >= '0' && format[i] <= '9'; ++i) {
            n = std::min(kCap, n * 10 + (format[i] - '0'));
        }
        return n;
    };
    // Starting from the whole format covers its literal text; the conversion marks counted along
    // with it only raise the bound.
    qint64 bound = length;
    // Stops as soon as the bound is passed, since the caller asks only that. The result is then a
    // partial sum.
    for (int i = 0; i < length && bound <= kMaxDatabaseValueBytes; ++i) {
        // The second test steps onto the character after the "%", so "%%" is skipped as a pair and
        // its second half does not start a conversion.
        if (format[i] != '%' || ++i >= length || format[i] == '%') {
            continue;
        }
        // strchr() also finds the terminating zero, so without the '\0' test a zero byte within
        // the format would pass for a flag.
        while (i < length && format[i] != '\0' && std::strchr("-+ #!0,", format[i]) != nullptr) {
            ++i;
        }
        const qint64 width = i < length && format[i] == '*' ? count(argument()) : digits(i);
        // count() takes an argument but leaves i on the star, which is stepped over here.
        i += i < length && format[i] == '*' ? 1 : 0;
        qint64 precision = 0;
        if (i < length && format[i] == '.') {
            ++i;
            precision = i < length && format[i] == '*' ? count(argument()) : digits(i);
            i += i < length && format[i] == '*' ? 1 : 0;
        }
        while (i < length && format[i] == 'l') {
            ++i;
        }
        if (i >= length) {
            break;
        }
        qint64 value = 0;
        sqlite3_value* given = argument();
        switch (format[i]) {
        case 's':
        case 'z':
        case 'q':
        case 'Q':
        // Room for every byte doubled and a pair of quotes around it: a text of 10 bytes counts
        // 22. A precision can only shorten a text, so it is not added.
        case 'w': value = given != nullptr ? 2 * qint64(sqlite3_value_bytes(given)) + 2 : 6; break;
        // The precision is the repeat count and a UTF-8 character takes up to 4 bytes: "%.1000c"
        // counts 4000.
        case 'c': value = 4 * std::max<qint64>(precision, 1); break;
        default: value = 2 * precision + 400; break;
        }
        // Width and value are added although padding only fills the difference, which errs on the
        // high side. "%-50s" with a text of 10 bytes gives 5 + 50 + 22 = 77.
        bound += width + value;
    }
    return bound;
}

// The file's printf() and format(). SQLite's own gives NULL, unasked, for
// an output past the value bound, after writing out every repeat a width or
// precision asks for; here such a call is refused as a value past the bound
// before anything is written, and any other is SQLite's own, run apart.
void BoundedFormat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* formats = static_cast<FormatCalls*>(sqlite3_user_data(context));
    // argc is the index into calls, so it has to stay below the array's size.
    if (argc >= int(formats->calls.size())) {
        sqlite3_result_error(context, "printf() has too many arguments", -1);
        return;
    }
    // The bound reads argv[0], so a call without arguments has to skip it.
    if (argc > 0 && FormatOutputBound(argc, argv) > kMaxDatabaseValueBytes) {
        sqlite3_result_error_toobig(context);
        return;
    }
    // A reference to the slot, so the statement prepared below is kept for later calls with the
    // same count. A failed prepare leaves it null and the next call tries again.
    sqlite3_stmt*& call = formats->calls[size_t(argc)];
    if (call == nullptr) {
        QByteArray sql = "SELECT printf(";
        for (int i = 1; i <= argc; ++i) {
            // Three arguments give "SELECT printf(?1,?2,?3)".
            sql += (i > 1 ? ",?" : "?") + QByteArray::number(i);
        }
        sql += ')';
        if (sqlite3_prepare_v2(formats->db, sql.constData(), int(sql.size()), &call, nullptr) != SQLITE_OK) {
            sqlite3_result_error(context, sqlite3_errmsg(formats->db), -1);
            return;
        }
    }
    for (int i = 0; i < argc; ++i) {
        sqlite3_bind_value(call, i + 1, argv[i]);
    }
    const int rc = sqlite3_step(call);
    if (rc == SQLITE_ROW) {
        // SQLite copies the value into the result, so the statement can be reset afterwards.
        sqlite3_result_value(context, sqlite3_column_value(call, 0));
    } else {
        sqlite3_result_error_code(context, rc);
    }
    // A statement that has been stepped takes no new bindings until it is reset; clearing them
    // also lets go of this call's values.
    sqlite3_reset(call);
    sqlite3_clear_bindings(call);
}

// printf() and format() of the connection's expressions bounded.
bool BoundFormats(SqliteConnection& connection, QString& failure)
{
    // Made before the functions are registered, because its address is their user data; it must
    // not be replaced while db is open.
    connection.formats = std::make_unique<FormatCalls>();
    FormatCalls& formats = *connection.formats;
    if (sqlite3_open_v2(":memory:", &formats.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        failure = ErrorOf(formats.db);
        return false;
    }
    sqlite3_limit(formats.db, SQLITE_LIMIT_LENGTH, kMaxDatabaseValueBytes);
    for (const char* name : {"printf", "format"}) {
        // The -1 accepts any argument count and so replaces the built-in functions. INNOCUOUS lets
        // them still run from the file's schema once OpenReadOnly has switched trust in it off,
        // and DETERMINISTIC lets indexes and generated columns use them.
        if (sqlite3_create_function_v2(connection.db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       &formats, &BoundedFormat, nullptr, nullptr, nullptr) != SQLITE_OK) {
            failure = ErrorOf(connection.db);
            return false;
        }
    }
    return true;
}

// Turns one column of the current row into an OfficeValue, going by the type the value is stored
// with; the declared type only decides whether a number or text becomes a date.
OfficeValue ValueOf(sqlite3_stmt* statement, int column)
{
    OfficeValue v;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        v.kind = OfficeValue::Kind::Number;
        // Integers pass through a double too, so beyond 2^53 they are rounded to the nearest one.
        v.number = sqlite3_column_double(statement, column);
        // A date column's number is the date it stands for.
        if (IsDateColumn(statement, column) && DateSerialOfNumber(v.number, v.number)) {
            v.kind = OfficeValue::Kind::Date;
        }
        break;
    default: {
        // Text first, then bytes, so the length belongs to the UTF-8 form. The pointer lasts only
        // until the statement moves on, and toString() copies from it.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const QUtf8StringView bytes(text, sqlite3_column_bytes(statement, column));
        // A blob of other bytes than UTF-8 text, or a text that is not UTF-8
        // (or holds a zero), gives no text: said, never read as something
        // else.
        if (!bytes.isValidUtf8() || std::find(bytes.begin(), bytes.end(), '\0') != bytes.end()) {
            v.kind = OfficeValue::Kind::NotText;
            break;
        }
        v.kind = OfficeValue::Kind::Text;
        v.text = bytes.toString();
        // A text that is no ISO date stays Text. One that is becomes Date, with its serial in
        // number and the original still in text.
        if (IsDateColumn(statement, column) && IsoDateSerial(v.text, v.number)) {
            v.kind = OfficeValue::Kind::Date;
        }
        break;
    }
    }
    return v;
}

}  // namespace

// Doubling the inner quotes keeps a name from ending its own identifier: a"b becomes "a""b".
QString DatabaseFile::QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Takes ownership of statement. The shared connection keeps the handle open even when the
// DatabaseFile goes first.
DatabaseRecordset::DatabaseRecordset(std::shared_ptr<SqliteConnection> connection, sqlite3_stmt* statement)
    : connection_(std::move(connection)), statement_(statement), fields_(sqlite3_column_count(statement))
{
}

DatabaseRecordset::~DatabaseRecordset()
{
    // Runs before connection_ is released, so the handle still exists here.
    sqlite3_finalize(statement_);
}

QString DatabaseRecordset::FieldName(int field) const
{
    const char* name = sqlite3_column_name(statement_, field);
    // With no name available the position counted from 1 stands in, so field 0 is "1".
    return name != nullptr ? QString::fromUtf8(name) : QString::number(field + 1);
}

// The end of the table returns true with atEnd set and values empty, so test atEnd before using
// the row. On false, values is empty as well.
bool DatabaseRecordset::Next(QList<OfficeValue>& values, bool& atEnd, QString& failure)
{
    values.clear();
    atEnd = false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_DONE) {
        atEnd = true;
        return true;
    }
    if (rc == SQLITE_TOOBIG) {
        failure = QStringLiteral("a value is longer than %1 bytes").arg(kMaxDatabaseValueBytes);
        return false;
    }
    if (rc == SQLITE_NOMEM) {
        failure = QStringLiteral("a row needs more than %1 MiB to be read").arg(kMaxDatabaseMemory >> 20);
        return false;
    }
    if (rc != SQLITE_ROW) {
        failure = ErrorOf(connection_->db);
        return false;
    }
    // Counts the row just fetched: row number kMaxDatabaseRows is still accepted, the one after it
    // fails.
    if (++rows_ > kMaxDatabaseRows) {
        failure = QStringLiteral("the table has more rows than can be read");
        return false;
    }
    // The row's size is known before any of it is copied.
    qint64 bytes = 0;
    for (int i = 0; i < fields_; ++i) {
        const int type = sqlite3_column_type(statement_, i);
        // NULL counts 8 like a number, so an integer, a NULL and a text of 5 bytes make 21.
        bytes += type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_column_bytes(statement_, i) : 8;
    }
    if (bytes > kMaxDatabaseRowBytes) {
        failure = QStringLiteral("a row's values are longer than %1 MiB together").arg(kMaxDatabaseRowBytes >> 20);
        return false;
    }
    bytesRead_ += bytes;
    for (int i = 0; i < fields_; ++i) {
        values.append(ValueOf(statement_, i));
    }
    return true;
}

DatabaseFile::~DatabaseFile()
{
    // When Commit was not reached, closing the connection with its transaction still open rolls
    // the table and rows back.
    sqlite3_finalize(insert_);
}

std::unique_ptr<DatabaseFile> DatabaseFile::Create(const QString& path, OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Database, OfficeStage::Document, failure)) {
        return nullptr;
    }
    // Made before opening because SQLite can hand out a handle even when opening fails; every
    // early return then closes it.
    auto connection = std::make_shared<SqliteConnection>();
    // NOFOLLOW refuses a path that is a symbolic link.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &connection->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    QString cause;
    // One transaction spans all writes up to Commit; without it each INSERT would be committed by
    // itself. cause stays empty when the open itself failed, which selects the handle's message
    // below.
    if (rc != SQLITE_OK || !Exec(connection->db, "BEGIN", cause)) {
        failure = {OfficeStage::Document, cause.isEmpty() ? ErrorOf(connection->db) : cause};
        return nullptr;
    }
    return std::unique_ptr<DatabaseFile>(new DatabaseFile(std::move(connection)));
}

std::unique_ptr<DatabaseFile> DatabaseFile::OpenReadOnly(const QString& path, OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Database, OfficeStage::Document, failure)) {
        return nullptr;
    }
    auto connection = std::make_shared<SqliteConnection>();
    // Success here says little about the content, since SQLite does not read the file until the
    // first statement.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &connection->db,
                                   SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        failure = {OfficeStage::Document, ErrorOf(connection->db)};
        return nullptr;
    }
    sqlite3* db = connection->db;
    // Whatever the file claims or computes, no value grows past the bound
    // and the library's memory stays within its own (one file is read at a
    // time; the bound before is back when the file closes).
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxDatabaseValueBytes);
    // A negative argument only asks for the current limit and changes nothing.
    connection->heapLimitBefore = sqlite3_hard_heap_limit64(-1);
    if (connection->heapLimitBefore == 0 || connection->heapLimitBefore > kMaxDatabaseMemory) {
        sqlite3_hard_heap_limit64(kMaxDatabaseMemory);
    } else {
        // A limit already as tight stays in force, and -1 tells the destructor that there is
        // nothing to restore.
        connection->heapLimitBefore = -1;
    }
    // A file from outside: its schema may hold functions and views meant to
    // run on opening, so nothing in it is trusted or loaded.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // With views off, selecting from one fails, which fits ListTables naming tables only.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    QString cause;
    // Has to come before the first statement on the file, so that no expression of its schema
    // meets the built-in printf().
    if (!BoundFormats(*connection, cause)) {
        failure = {OfficeStage::Document, cause};
        return nullptr;
    }
    // The schema is read here, so a file that is no database fails now.
    if (!Exec(db, "SELECT count(*) FROM sqlite_master", cause)) {
        failure = {OfficeStage::Document, cause};
        return nullptr;
    }
    return std::unique_ptr<DatabaseFile>(new DatabaseFile(std::move(connection)));
}

QString DatabaseFile::LastError() const
{
    return ErrorOf(connection_->db);
}

bool DatabaseFile::CreateTable(const QString& name, const QStringList& fields, QString& failure)
{
    return CreateTable(name, fields, {}, failure);
}

bool DatabaseFile::CreateTable(const QString& name, const QStringList& fields, const QStringList& types,
                               QString& failure)
{
    if (fields.isEmpty()) {
        failure = QStringLiteral("a table needs at least one field");
        return false;
    }
    static const QStringList kTypes = {QStringLiteral("INTEGER"), QStringLiteral("REAL"), QStringLiteral("TEXT")};
    QStringList columns;
    QStringList names;
    QStringList marks;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        // The type goes into the SQL unquoted, so only these exact spellings get through. A
        // missing entry, or "integer" in lower case, becomes TEXT.
        const QString type = kTypes.contains(types.value(i)) ? types.value(i) : QStringLiteral("TEXT");
        columns << QuoteIdentifier(field) + u' ' + type;
        names << QuoteIdentifier(field);
        marks << QStringLiteral("?");
    }
    // Table t with fields a and b and the single type INTEGER gives CREATE TABLE "t"("a"
    // INTEGER,"b" TEXT).
    const QByteArray create =
        (QStringLiteral("CREATE TABLE ") + QuoteIdentifier(name) + u'(' + columns.join(u',') + u')').toUtf8();
    if (!Exec(connection_->db, create.constData(), failure)) {
        return false;
    }
    const QByteArray insert = (QStringLiteral("INSERT INTO ") + QuoteIdentifier(name) + u'(' + names.join(u',') +
                               QStringLiteral(") VALUES(") + marks.join(u',') + u')')
                                  .toUtf8();
    // A further table replaces the INSERT, so rows go to the table made last. Should the prepare
    // below fail, insert_ stays null and InsertValues refuses rows.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    // Can be prepared only now, since the table it names has to exist.
    if (sqlite3_prepare_v2(connection_->db, insert.constData(), int(insert.size()), &insert_, nullptr) != SQLITE_OK) {
        failure = LastError();
        return false;
    }
    insertFields_ = int(fields.size());
    return true;
}

bool DatabaseFile::InsertRow(const QStringList& values, QString& failure)
{
    QVariantList texts;
    texts.reserve(values.size());
    for (const QString& value : values) {
        // Even a null QString becomes a string variant, so this path stores empty text and not
        // NULL.
        texts << value;
    }
    return InsertValues(texts, failure);
}

bool DatabaseFile::InsertValues(const QVariantList& values, QString& failure)
{
    if (!insert_) {
        failure = QStringLiteral("the table has not been made");
        return false;
    }
    // The last step left the statement finished, and SQLite refuses to bind to it before a reset.
    sqlite3_reset(insert_);
    for (int i = 0; i < insertFields_; ++i) {
        // Every mark is bound for every row, because a reset keeps old bindings and a short row
        // would otherwise repeat values of the one before.
        const QVariant value = i < values.size() ? values[i] : QVariant(QString());
        switch (value.typeId()) {
        case QMetaType::UnknownType: sqlite3_bind_null(insert_, i + 1); break;
        case QMetaType::LongLong:
        case QMetaType::Int: sqlite3_bind_int64(insert_, i + 1, value.toLongLong()); break;
        case QMetaType::Double: sqlite3_bind_double(insert_, i + 1, value.toDouble()); break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            // TRANSIENT makes SQLite take its own copy, which it needs because text is gone before
            // the step below.
            sqlite3_bind_text(insert_, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        // Read before the reset, while the message is still that of the failed step. The
        // transaction stays open with the earlier rows in it.
        failure = LastError();
        sqlite3_reset(insert_);
        return false;
    }
    return true;
}

bool DatabaseFile::Commit(OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Database, OfficeStage::Save, failure)) {
        return false;
    }
    // sqlite3_close() below refuses while a statement is open, so the INSERT has to go first.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    QString cause;
    if (!Exec(connection_->db, "COMMIT", cause)) {
        failure = {OfficeStage::Save, cause};
        return false;
    }
    // Unlike the destructor's sqlite3_close_v2(), this reports a handle still in use, such as by
    // an open recordset, as a failed save.
    if (sqlite3_close(connection_->db) != SQLITE_OK) {
        failure = {OfficeStage::Save, LastError()};
        return false;
    }
    // Keeps the destructor from closing the handle twice. From here on the object has no database
    // to work with.
    connection_->db = nullptr;
    return true;
}

bool DatabaseFile::ListTables(QStringList& names, QString& failure)
{
    names.clear();
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid";
    if (sqlite3_prepare_v2(connection_->db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        failure = LastError();
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const QString name = QString::fromUtf8(text, sqlite3_column_bytes(statement, 0));
        // The prefix is reserved for SQLite's own tables, such as sqlite_sequence.
        if (!name.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive)) {
            names << name;
        }
    }
    // rc keeps the loop's last result, so the statement is released on both ways out.
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        failure = LastError();
        return false;
    }
    return true;
}

std::unique_ptr<DatabaseRecordset> DatabaseFile::OpenRecordset(const QString& table, QString& failure)
{
    const QByteArray sql = (QStringLiteral("SELECT * FROM ") + QuoteIdentifier(table)).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection_->db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        failure = LastError();
        sqlite3_finalize(statement);
        return nullptr;
    }
    // The recordset takes over the statement and a share of the connection, so it can be read
    // after this object is gone.
    return std::unique_ptr<DatabaseRecordset>(new DatabaseRecordset(connection_, statement));
}

}  // namespace platform
