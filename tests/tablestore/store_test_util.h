// Shared scaffolding of the table store's tests: a temporary folder per test,
// small tables, whole-table snapshots, and re-running this test program as a
// child process.
#pragma once

#include "platform/tablestore/store_tuning.h"
#include "platform/tablestore/tablestore.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storetest {

namespace db = AFCoreDatabase;

// A schema with one field of every type.
inline const QString kAllTypes = QStringLiteral(
    "L long,I integer,B byte,S single,D double,T date,Txt string,F boolean");
// The transaction table's schema (29 fields).
inline const QString kActions = QStringLiteral(
    "ActionID long,ActionTime date,ActionEndTime date,ActionWhereID long,Sync long,GID long,"
    "AccountTypeID byte,AccountID long,SpecialID byte,PayTypeID byte,PayDay byte,StatStartDate date,"
    "StatMonthCount integer,Amount double,Discount single,VATPer single,TaxYear integer,TaxMonth byte,"
    "NumPayments integer,FirstPayment double,FirstPaymentDate date,CurrencyID long,ActionStatusID byte,"
    "StatusTime date,AmountFunction string,CheckNum string,Description string,Invoice string,Receipt string");
// Small two-field table used by most tests: a key and a text.
inline const QString kPair = QStringLiteral("Key long,Name string");

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Full path without extension of a table in this test's folder.
    QString Path(const QString& name = QStringLiteral("T")) const;
    QString PdbFile(const QString& name = QStringLiteral("T")) const { return Path(name) + ".pdb"; }
    QString JournalFile(const QString& name = QStringLiteral("T")) const { return PdbFile(name) + ".jnl"; }

    // A new table, open for writing.
    db::Handle Create(const QString& schema, const QString& name = QStringLiteral("T"));
    db::Handle Open(int mode = db::ModeReadWrite, const QString& name = QStringLiteral("T"));
    // Adds a record from values (converted by the store); returns its id.
    qint32 Add(db::Handle h, const QList<QVariant>& values);

    QTemporaryDir dir_;
};

// Every record in order, as "id|field|field..." lines (attributes too).
QStringList Snapshot(db::Handle h);
// The field values in order, one text per record ("a|b|c").
QStringList Rows(db::Handle h);
// One field of every record, in order.
QList<QVariant> Column(db::Handle h, int field);

// A journal entry as the store writes it, for crafting journals; payload
// without the operation byte.
std::string JournalEntryBytes(int op, const std::string& payload);
std::string LittleEndian32(quint32 v);

QByteArray ReadBytes(const QString& file);
// Sets the checksum of a table file's bytes after a test changed them on
// purpose (the store refuses a file whose checksum does not match).
void Reseal(QByteArray& file);
void WriteBytes(const QString& file, const QByteArray& bytes);

// A commit group over a folder holding table "A" (kPair, one record
// {1, "a"}): it adds to A, makes table "P" with three records and closes it
// before the group ends, adds to A again and ends. False when a call failed
// (as every call does once the machine stopped).
bool ChangeAndMakeInAGroup(const QString& folder);
// Its tables' rows (Rows) before and after it.
inline const QStringList kGroupABefore = {QStringLiteral("1|a")};
inline const QStringList kGroupAAfter = {QStringLiteral("1|a"), QStringLiteral("2|in"), QStringLiteral("3|in")};
inline const QStringList kGroupPAfter = {QStringLiteral("1|p"), QStringLiteral("2|p"), QStringLiteral("3|p")};

// Runs this test program again as a child in the given mode (see
// store_child.cpp), with extra environment variables. outFd, when not
// negative, becomes the child's descriptor 3. Returns the child's pid.
pid_t SpawnChild(const QString& mode, const QStringList& env, int outFd = -1);
// Waits for the child; its exit code, or 128 + signal.
int WaitChild(pid_t pid);

}  // namespace storetest
