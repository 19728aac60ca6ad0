// Small helpers for tests that build tables in the test's data folder.
#pragma once

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/error_report.h"
#include "platform/tablestore/tablestore.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace table_test {

namespace db = AFCoreDatabase;

// A current account (3001) added to the Accounts table at the path (without
// ".pdb"), every commit then in its file: the folder holds accounts.
inline void AddCurrentAccount(const QString& accountsPath)
{
    const db::Handle h = db::OpenDatabase(accountsPath, db::ModeReadWrite);
    ASSERT_NE(h, 0) << accountsPath.toStdString();
    AccountRecord account;
    account.AccountID = 3001;
    account.AccountTypeID = 2;
    account.CurrencyID = 1;
    account.Name = QStringLiteral("Current account");
    ASSERT_TRUE(db::AddNew(h) && WriteRecordFrom(h, account) && db::UpdateRecord(h));
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabase(accountsPath));
}

// Creates the file (in the data folder) with the schema and the rows, each a
// list of (field index, value) pairs; closes it.
inline void MakeTable(const QString& fileName, const QString& schema,
                      const QList<QList<QPair<int, QVariant>>>& rows)
{
    bool removed = false;
    db::DeleteDatabase(TablePath(fileName), removed);
    const db::Handle h = db::CreateDatabase(TablePath(fileName), db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0) << fileName.toStdString();
    ASSERT_TRUE(db::CreateTable(h, fileName, schema)) << fileName.toStdString();
    for (const auto& row : rows) {
        ASSERT_TRUE(db::AddNew(h));
        for (const auto& [field, value] : row) {
            ASSERT_TRUE(db::SetField(h, field, value)) << fileName.toStdString() << " field " << field;
        }
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    db::CloseDatabase(h);
}

// Creates the file with whole records of a record structure.
template <typename R>
void MakeRecordTable(const QString& fileName, const QString& schema, const QList<R>& records)
{
    bool removed = false;
    db::DeleteDatabase(TablePath(fileName), removed);
    const db::Handle h = db::CreateDatabase(TablePath(fileName), db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, fileName, schema));
    for (const R& record : records) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, record));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    db::CloseDatabase(h);
}

// Adds the record to the catalogue's table of that number, opened for writing.
template <typename R>
void AddToTable(int tableNumber, const R& record)
{
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(tableNumber, h, OpenModeReadWrite)) << tableNumber;
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(WriteRecordFrom(h, record));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
}

// Every value of one field, in table order.
inline QList<QVariant> Column(const QString& fileName, int field)
{
    QList<QVariant> values;
    db::Handle h = 0;
    if (!OpenPDBFile(fileName, h, OpenModeRead, 0)) {
        return values;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        values << db::GetField(h, field);
    }
    db::CloseDatabase(h);
    return values;
}

inline bool TableFileExists(const QString& folder, const QString& fileName)
{
    return QFile::exists(folder + QLatin1Char('/') + fileName + QStringLiteral(".pdb"));
}

// An empty file with the name, for tests of listing and copying.
inline void TouchFile(const QString& path, const QByteArray& content = QByteArray("x"))
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// The record count of the catalogue's table of that number; -1 when it does
// not open.
inline int RecordCountOf(int tableNumber)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(tableNumber, h, OpenModeRead)) {
        return -1;
    }
    const int n = db::RecordCount(h);
    db::CloseDatabase(h);
    return n;
}

}  // namespace table_test

