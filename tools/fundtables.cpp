// fundtables: writes the fund data tables that ship with the program, empty
// and in their layout, until the user downloads the filled ones.
//
//   fundtables <output folder>
//
// Makes KupotGemel.pdb, KupotGemelYields.pdb (sorted by fund and date) and
// KupotFI.pdb in the folder, each a file alone (no journal, no lock file).
// Any error leaves none of the three behind and exits with 1.
#include "lookups/fund_tables.h"
#include "platform/tablestore/tablestore.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

namespace db = AFCoreDatabase;

namespace {

struct FundTable {
    QString name;
    QString schema;
    QString sortKeys;
};

int Fail(const QString& message)
{
    std::fprintf(stderr, "fundtables: %s\n", qUtf8Printable(message));
    return 1;
}

void Remove(const QString& path)
{
    bool removed = false;
    db::DeleteDatabase(path, removed);
    // The store leaves its lock file beside a table it wrote; a table that
    // ships read-only has no use for it.
    QFile::remove(path + QStringLiteral(".pdb.lock"));
}

bool WriteTable(const QString& path, const FundTable& table, QString& error)
{
    Remove(path);
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    if (h <= 0) {
        error = QStringLiteral("cannot create %1.pdb (code %2)").arg(path).arg(db::LastOpenError());
        return false;
    }
    bool ok = db::CreateTable(h, table.name, table.schema);
    if (ok && !table.sortKeys.isEmpty()) {
        ok = db::SortTable(h, table.sortKeys);
    }
    const qint32 code = db::LastError(h);
    db::CloseDatabase(h);
    if (!ok) {
        error = QStringLiteral("cannot write %1.pdb (code %2)").arg(path).arg(code);
        return false;
    }
    if (!db::CheckpointDatabase(path)) {
        error = QStringLiteral("could not write %1.pdb").arg(path);
        return false;
    }
    QFile::remove(path + QStringLiteral(".pdb.lock"));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return Fail(QStringLiteral("usage: fundtables <output folder>"));
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        return Fail(QStringLiteral("cannot make the folder ") + folder);
    }
    const FundTable tables[] = {
        {kKupotGemelFileName, kKupotGemelSchema, QString()},
        {kKupotGemelYieldsFileName, kKupotGemelYieldsSchema, kKupotGemelYieldsSortKeys},
        {kKupotFIFileName, kKupotFISchema, QString()},
    };
    for (const FundTable& table : tables) {
        QString error;
        if (!WriteTable(folder + QLatin1Char('/') + table.name, table, error)) {
            for (const FundTable& written : tables) {
                Remove(folder + QLatin1Char('/') + written.name);
            }
            return Fail(error);
        }
    }
    return 0;
}
