// Desktop databases: SQLite files. An export makes a new file with one table
// of TEXT columns filled through one prepared INSERT; an import opens a file
// read-only and defensively and reads its tables by a plain SELECT.
#pragma once

#include "platform/office/office_stages.h"
#include "platform/office/office_values.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

struct SqliteConnection;

// An open table's rows, in stored order.
class DatabaseRecordset {
public:
    ~DatabaseRecordset();
    DatabaseRecordset(const DatabaseRecordset&) = delete;
    DatabaseRecordset& operator=(const DatabaseRecordset&) = delete;

    int FieldCount() const { return fields_; }
    // The name of a field (from 0) as the table gives it.
    QString FieldName(int field) const;
    // The bytes of the values read so far, a number counting 8.
    qint64 BytesRead() const { return bytesRead_; }
    // The next row's values (NULL as Empty, bytes that are no UTF-8 text as
    // NotText); atEnd when none is left. False with the cause when the file
    // is damaged, has too many rows or a value past its bound (a printf() of
    // the file's own past it too, refused before it is written).
    bool Next(QList<OfficeValue>& values, bool& atEnd, QString& failure);

private:
    friend class DatabaseFile;
    DatabaseRecordset(std::shared_ptr<SqliteConnection> connection, sqlite3_stmt* statement);
    std::shared_ptr<SqliteConnection> connection_;
    sqlite3_stmt* statement_;
    int fields_ = 0;
    qint64 rows_ = 0;
    qint64 bytesRead_ = 0;
};

class DatabaseFile {
public:
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    // A new database at path, its writes held in one transaction until
    // Commit (stage Document).
    static std::unique_ptr<DatabaseFile> Create(const QString& path, OfficeFailure& failure);
    // An existing database, read-only, its schema not trusted (stage
    // Document); a file that is not a database fails here.
    static std::unique_ptr<DatabaseFile> OpenReadOnly(const QString& path, OfficeFailure& failure);

    // The table, each field of the declared type ("INTEGER", "REAL",
    // "TEXT"; TEXT where none is given), and the INSERT its rows go through.
    // Names are always quoted identifiers.
    bool CreateTable(const QString& name, const QStringList& fields, QString& failure);
    bool CreateTable(const QString& name, const QStringList& fields, const QStringList& types, QString& failure);
    // One row; values beyond the fields are dropped, missing ones are empty.
    bool InsertRow(const QStringList& values, QString& failure);
    // The same with typed values: a null QVariant is NULL, a whole number an
    // INTEGER, a double a REAL, anything else its text.
    bool InsertValues(const QVariantList& values, QString& failure);
    // Ends the transaction and closes the file (stage Save).
    bool Commit(OfficeFailure& failure);

    // The tables in the order they were made, SQLite's own left out.
    bool ListTables(QStringList& names, QString& failure);
    // The rows of a table; nullptr with the cause when it does not open.
    std::unique_ptr<DatabaseRecordset> OpenRecordset(const QString& table, QString& failure);

    static QString QuoteIdentifier(const QString& name);

private:
    explicit DatabaseFile(std::shared_ptr<SqliteConnection> connection) : connection_(std::move(connection)) {}
    QString LastError() const;

    std::shared_ptr<SqliteConnection> connection_;
    sqlite3_stmt* insert_ = nullptr;
    int insertFields_ = 0;
};

}  // namespace platform
