// The three fund tables written into the program folder in the layouts the
// program reads: funds with their group and institution, the institutions'
// names and the yearly yields (sorted by fund and date).
#pragma once

#include "datastore/table_access.h"
#include "foundation/dates.h"
#include "lookups/fund_tables.h"
#include "platform/tablestore/tablestore.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace fund_fixture {

struct Fund {
    qint32 id = 0;
    qint32 group = 1;
    qint32 institution = 0;
    QString name;
};

struct Institution {
    qint32 id = 0;
    QString name;
};

struct Yield {
    qint32 fund = 0;
    int year = 0;
    float yield = 0;
    float deduction = -9.99f;
    int month = 12;
};

inline void WriteTable(const QString& name, const QString& schema, const QList<AFCoreDatabase::Record>& records,
                       const QString& sortKeys = QString())
{
    namespace db = AFCoreDatabase;
    // Written over the table a test or the program's start left there.
    bool removed = false;
    db::DeleteDatabase(TablePath(name, true), removed);
    const db::Handle h = db::CreateDatabase(TablePath(name, true), db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, name, schema));
    for (const db::Record& record : records) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::WriteRecord(h, record));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    if (!sortKeys.isEmpty()) {
        ASSERT_TRUE(db::SortTable(h, sortKeys));
    }
    db::CloseDatabase(h);
}

inline void WriteFunds(const QList<Fund>& funds)
{
    QList<AFCoreDatabase::Record> records;
    for (const Fund& f : funds) {
        records.append({f.id, QStringLiteral("ק") + f.name, f.group, f.institution, f.name});
    }
    WriteTable(kKupotGemelFileName, kKupotGemelSchema, records, QStringLiteral("0"));
}

inline void WriteInstitutions(const QList<Institution>& institutions)
{
    QList<AFCoreDatabase::Record> records;
    for (const Institution& i : institutions) {
        records.append({i.id, quint8(1), i.name, i.name + QStringLiteral(" (1)"), i.name});
    }
    WriteTable(kKupotFIFileName, kKupotFISchema, records, QStringLiteral("0"));
}

inline void WriteYields(const QList<Yield>& yields)
{
    QList<AFCoreDatabase::Record> records;
    for (const Yield& y : yields) {
        records.append({y.fund, DateSerial(y.year, y.month, 1), y.yield, y.deduction});
    }
    WriteTable(kKupotGemelYieldsFileName, kKupotGemelYieldsSchema, records, kKupotGemelYieldsSortKeys);
}

// The yield of every year 1999 to 2005 (the comparisons' default period).
inline QList<Yield> EveryYear(qint32 fund, float yield)
{
    QList<Yield> rows;
    for (int year = 1999; year <= 2005; ++year) {
        rows.append({fund, year, yield});
    }
    return rows;
}

}  // namespace fund_fixture
