// Tables that cannot be used as they stand: refused, noted and never made
// anew over what they held.
#include "datastore/data_verification.h"
#include "datastore/kept_values.h"
#include "platform/tablestore/store_tuning.h"
#include "datastore/settings_store.h"
#include "datastore/table_damage.h"
#include "datastore/table_schemas.h"
#include "table_test_support.h"
#include "testenv.h"

#include <QFile>

using namespace table_test;

namespace {

class TableDamageTest : public DataFolderTest {
protected:
    void Locate()
    {
        SetTableNames();
        LocateDataFolderFiles(DataPath());
    }
    void Overwrite(const QString& fileName, const QByteArray& bytes)
    {
        QFile f(DataPath() + QLatin1Char('/') + fileName + QStringLiteral(".pdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Bytes(const QString& fileName)
    {
        QFile f(DataPath() + QLatin1Char('/') + fileName + QStringLiteral(".pdb"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

TEST_F(TableDamageTest, AFileFitsItsOwnTableAndItsSuffixedCopiesOnly)
{
    const struct {
        const char* file;
        const char* table;
        bool fits;
    } cases[] = {
        {"Actions", "Actions", true},   {"actions", "Actions", true},   {"ActionsCB1", "Actions", true},
        {"Actionscb", "Actions", true}, {"Actions", "NActions", false}, {"P2003", "P2004", false},
        {"P20031", "P2003", false},     {"ActionsTmp", "Actions", false}, {"Accounts", "ActionCategories", false},
        {"Accounts", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableNameFitsFile(QString::fromLatin1(c.file), QString::fromLatin1(c.table)), c.fits)
            << c.file << " / " << c.table;
    }
}

TEST_F(TableDamageTest, OnlyAnEarlierLayoutOfTheSameTableCountsAsOne)
{
    MakeTable(QStringLiteral("Old"), QStringLiteral("Date date,Balance double"), {});
    MakeTable(QStringLiteral("Same"), BalancesSchema, {});
    MakeTable(QStringLiteral("Other"), QStringLiteral("Date date,Amount double"), {});
    MakeTable(QStringLiteral("Retyped"), QStringLiteral("Date date,Balance long"), {});
    const struct {
        const char* file;
        bool earlier;
    } cases[] = {{"Old", true}, {"Same", false}, {"Other", false}, {"Retyped", false}};
    for (const auto& c : cases) {
        const db::Handle h = db::OpenDatabase(TablePath(QString::fromLatin1(c.file)), db::ModeRead);
        ASSERT_NE(h, 0);
        EXPECT_EQ(IsEarlierLayout(h, BalancesSchema), c.earlier) << c.file;
        db::CloseDatabase(h);
    }
    // An older Accounts layout lacking a middle field is one of its own.
    MakeTable(QStringLiteral("Accounts"),
              QStringLiteral("AccountID long,AccountTypeID byte,CurrencyID long,Name string,ccExtraCredit Integer"),
              {});
    const db::Handle h = db::OpenDatabase(TablePath(QStringLiteral("Accounts")), db::ModeRead);
    EXPECT_TRUE(IsEarlierLayout(h, AccountsSchema));
    db::CloseDatabase(h);
}

TEST_F(TableDamageTest, AFileRefusedOnceStaysRefusedUntilItIsReplaced)
{
    MakeTable(QStringLiteral("P7"), PaymentsSchema, {{{0, 40000.0}}});
    MakeTable(QStringLiteral("P8"), PaymentsSchema, {{{0, 41000.0}}});
    MakeTable(QStringLiteral("B7"), BalancesSchema, {{{0, 40000.0}}});
    // The files alone hold the tables: their journals are folded in.
    ASSERT_TRUE(db::CheckpointDatabases(DataPath()));
    Locate();
    // Another account's table in its place.
    Overwrite(QStringLiteral("P7"), Bytes(QStringLiteral("P8")));
    // A byte flipped in the body.
    QByteArray balances = Bytes(QStringLiteral("B7"));
    balances[balances.size() - 3] = char(balances[balances.size() - 3] ^ 1);
    Overwrite(QStringLiteral("B7"), balances);

    db::Handle h = 0;
    EXPECT_FALSE(OpenPDBFile(QStringLiteral("P7"), h, OpenModeRead, 0));
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(OpenPDBFile(QStringLiteral("B7"), h, OpenModeReadWrite, 0));
    ASSERT_NE(FindTableDamage(QStringLiteral("p7")), nullptr);
    EXPECT_EQ(FindTableDamage(QStringLiteral("P7"))->kind, TableDamageKind::Foreign);
    ASSERT_NE(FindTableDamage(QStringLiteral("B7")), nullptr);
    EXPECT_EQ(FindTableDamage(QStringLiteral("B7"))->kind, TableDamageKind::Damaged);
    EXPECT_TRUE(OpenPDBFile(QStringLiteral("P8"), h, OpenModeRead, 0));
    db::CloseDatabase(h);

    // Put right, the file opens again; a new folder forgets every note.
    DeletePDBFile(QStringLiteral("P7"), false);
    EXPECT_FALSE(IsTableDamaged(QStringLiteral("P7")));
    Locate();
    EXPECT_TRUE(NotedTableDamage().isEmpty());
}

TEST_F(TableDamageTest, AnotherTablesFileOrAForeignLayoutIsNeverMigrated)
{
    // ActionCategories' file as Accounts: refused by its name, not rebuilt into accounts.
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, {{{0, 1}}, {{0, 2}}});
    QFile::copy(TablePath(QStringLiteral("ActionCategories")) + QStringLiteral(".pdb"),
                TablePath(QStringLiteral("Accounts")) + QStringLiteral(".pdb"));
    Locate();
    const QByteArray before = Bytes(QStringLiteral("Accounts"));
    EXPECT_THROW(VerifyGenSortOrderFile(TableNumber::Accounts, AccountsSchema, AccountsSortKeys), ProgramEnded);
    EXPECT_TRUE(messages_.Texts().value(0).contains(QStringLiteral("Accounts"))) << messages_.Texts().value(0).toStdString();
    EXPECT_EQ(Bytes(QStringLiteral("Accounts")), before);

    // Its own name over a layout Accounts never had: refused, naming it.
    messages_.Clear();
    ForgetTableDamage(QStringLiteral("Accounts"));
    MakeTable(QStringLiteral("Accounts"), ActionCategoriesSchema, {{{0, 1}}});
    const QByteArray foreign = Bytes(QStringLiteral("Accounts"));
    EXPECT_THROW(VerifyGenSortOrderFile(TableNumber::Accounts, AccountsSchema, AccountsSortKeys), ProgramEnded);
    EXPECT_TRUE(messages_.Texts().value(0).contains(QStringLiteral("another layout"))) << messages_.Texts().value(0).toStdString();
    EXPECT_EQ(Bytes(QStringLiteral("Accounts")), foreign);
    EXPECT_FALSE(QFile::exists(TablePath(QStringLiteral("AccountsTmp")) + QStringLiteral(".pdb")));
}

TEST_F(TableDamageTest, AMissingTableIsInUseOnlyWhenTheOtherTablesShowIt)
{
    // A fresh folder: nothing is missing in use.
    Locate();
    EXPECT_TRUE(MissingCatalogueTablesInUse().isEmpty());

    // Payments hold rows while Actions and Accounts are gone.
    MakeTable(QStringLiteral("P5"), PaymentsSchema, {{{0, 40000.0}, {2, 1}}});
    Locate();
    EXPECT_EQ(MissingCatalogueTablesInUse(), (QList<int>{TableNumber::Accounts, TableNumber::Actions}));
    EXPECT_TRUE(IsTableDamaged(QStringLiteral("Actions")));

    // A folder worked with has every table a start makes: with accounts in
    // it, any one missing was lost.
    VerifyAllDataFiles();
    VerifyGenSortOrderCategories(false);
    CreateDefDatabase(kUseDef);
    CreateDefDatabase(kUseDataDef);
    MakeTable(QStringLiteral("Accounts"), AccountsSchema, {{{0, 5}}, {{0, 6}}});
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {{{0, 1}, {7, 6}}});
    DeletePDBFile(QStringLiteral("P5"), false);
    Locate();
    EXPECT_TRUE(MissingCatalogueTablesInUse().isEmpty());
    const QList<TableDamage> found = FindDamagedTables();
    QStringList names;
    for (const TableDamage& d : found) {
        names << d.fileName;
        EXPECT_EQ(d.kind, TableDamageKind::MissingInUse);
    }
    // Account 6 has an action; account 5 none.
    EXPECT_EQ(names, (QStringList{QStringLiteral("B6"), QStringLiteral("P6")}));

    for (const QString& lost : {GetDefTableName(kUseDataDef), QStringLiteral("CategoriesBudget")}) {
        DeletePDBFile(lost, false);
    }
    Locate();
    EXPECT_EQ(MissingCatalogueTablesInUse(), (QList<int>{TableNumber::CategoriesBudget, TableNumber::DataDef}));
}

TEST_F(TableDamageTest, ADamagedTableIsNeverMadeAnewBesideItself)
{
    // The settings table is made on demand: over a damaged file that would
    // have been a second, empty one under another name.
    Locate();
    const QString def = GetDefTableName(kUseDef);
    Overwrite(def, QByteArray(300, 'x'));
    DefTable table;
    EXPECT_THROW(OpenDefDatabase(true, OpenModeRead, kUseDef, table), ProgramEnded);
    EXPECT_EQ(table.handle, 0);
    EXPECT_TRUE(messages_.Texts().value(0).contains(def)) << messages_.Texts().value(0).toStdString();
    EXPECT_EQ(Bytes(def), QByteArray(300, 'x'));
    EXPECT_FALSE(QFile::exists(TablePath(def + QStringLiteral("CB1")) + QStringLiteral(".pdb")));
}

// The actions' accounts are kept in the folder with the tables' stamps, so a
// start on unchanged tables does not read every action: after an orderly end
// and a fresh start the same tables are named, and an action for another
// account, or an Actions file put back from elsewhere, is seen.
TEST_F(TableDamageTest, TheMissingAccountTablesAreNamedAlikeFromKeptValuesAndAnewAfterAChange)
{
    Locate();
    VerifyAllDataFiles();
    MakeTable(QStringLiteral("Accounts"), AccountsSchema, {{{0, 5}}, {{0, 6}}, {{0, 7}}});
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {{{0, 1}, {7, 6}}});
    const auto restart = [this] {
        db::CheckpointDatabases();
        KeptValuesFile::RestampAfterFold();
        db::AbandonAllTablesForTest();
        ForgetStartCheckValues();
        Locate();
    };
    const auto missing = [] {
        QStringList names;
        for (const TableDamage& d : FindDamagedTables()) {
            names << d.fileName;
        }
        return names;
    };
    const QStringList six{QStringLiteral("B6"), QStringLiteral("P6")};
    Locate();
    EXPECT_EQ(missing(), six);
    ASSERT_TRUE(QFile::exists(DataPath() + QStringLiteral("/Checks.kept")));
    restart();
    EXPECT_EQ(missing(), six);

    // A commit of this process.
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Actions"), h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, 0, 2));
    ASSERT_TRUE(db::SetField(h, 7, 7));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    Locate();
    const QStringList sixAndSeven{QStringLiteral("B6"), QStringLiteral("B7"), QStringLiteral("P6"),
                                  QStringLiteral("P7")};
    EXPECT_EQ(missing(), sixAndSeven);
    restart();
    EXPECT_EQ(missing(), sixAndSeven);

    // An Actions file put in the place of the one read (the fresh start
    // knows only the files).
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {{{0, 1}, {7, 5}}});
    restart();
    EXPECT_EQ(missing(), (QStringList{QStringLiteral("B5"), QStringLiteral("P5")}));
}

// The start sets aside, with its journal, every payments or balances table
// whose account Accounts does not hold (left by a crashed import, or put
// back by hand), so the next account given that identifier starts empty;
// a name taken in the set-aside folder gets a number; nothing is moved
// while Accounts cannot be read.
TEST_F(TableDamageTest, AnAccountTableBesideNoAccountIsSetAsideWithItsJournal)
{
    Locate();
    VerifyAllDataFiles();
    MakeTable(QStringLiteral("Accounts"), AccountsSchema, {{{0, 5}}, {{0, 6}}});
    const QList<QPair<int, QVariant>> payment{{0, 1}};
    for (const QString& name : {QStringLiteral("P5"), QStringLiteral("B6"), QStringLiteral("P10004"),
                                QStringLiteral("B10004"), QStringLiteral("P7")}) {
        MakeTable(name, PaymentsSchema, {payment});  // each left with its journal
    }
    const QString aside = DataPath() + QStringLiteral("/set-aside/");
    QDir().mkpath(aside);
    ASSERT_TRUE(QFile(aside + QStringLiteral("P7.pdb")).open(QIODevice::WriteOnly));  // an earlier one
    db::AbandonAllTablesForTest();
    ASSERT_TRUE(QFile::exists(TablePath(QStringLiteral("P10004")) + QStringLiteral(".pdb.jnl")));
    Locate();
    EXPECT_EQ(SetAsideOwnerlessAccountTables(),
              (QStringList{QStringLiteral("B10004.pdb"), QStringLiteral("P10004.pdb"), QStringLiteral("P7.pdb")}));
    const QDir data(DataPath());
    const QStringList left =
        data.entryList({QStringLiteral("[PB][0-9]*.pdb"), QStringLiteral("[PB][0-9]*.pdb.jnl")}, QDir::Files);
    EXPECT_EQ(left, (QStringList{QStringLiteral("B6.pdb"), QStringLiteral("B6.pdb.jnl"), QStringLiteral("P5.pdb"),
                                 QStringLiteral("P5.pdb.jnl")}));
    // A table's lock file stays beside it; one set aside leaves none behind.
    for (const QString& lock : data.entryList({QStringLiteral("*.pdb.lock")}, QDir::Files)) {
        EXPECT_TRUE(data.exists(lock.chopped(5))) << lock.toStdString() << " stands beside no table";
    }
    EXPECT_EQ(QDir(aside).entryList(QDir::Files),
              (QStringList{QStringLiteral("B10004.pdb"), QStringLiteral("B10004.pdb.jnl"), QStringLiteral("P10004.pdb"),
                           QStringLiteral("P10004.pdb.jnl"), QStringLiteral("P7-2.pdb"), QStringLiteral("P7-2.pdb.jnl"),
                           QStringLiteral("P7.pdb")}));
    // Moved whole: the table reads there as it did here.
    const db::Handle h = db::OpenDatabase(aside + QStringLiteral("P10004"), db::ModeRead);
    ASSERT_NE(h, 0) << db::LastOpenError();
    EXPECT_EQ(db::RecordCount(h), 1);
    db::CloseDatabase(h);
    EXPECT_EQ(TablesSetAside().size(), 3);

    // Without a readable Accounts no table is anybody's: none is moved.
    MakeTable(QStringLiteral("P10005"), PaymentsSchema, {payment});
    Overwrite(QStringLiteral("Accounts"), QByteArray(300, 'x'));
    db::AbandonAllTablesForTest();
    Locate();
    EXPECT_EQ(SetAsideOwnerlessAccountTables(), QStringList());
    EXPECT_TRUE(QFile::exists(TablePath(QStringLiteral("P10005")) + QStringLiteral(".pdb")));
    EXPECT_TRUE(TablesSetAside().isEmpty()) << "a folder located anew forgets what was set aside before";
}

namespace {

// What this process has read from files so far (/proc/self/io, rchar).
qint64 BytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

}  // namespace

// A kept-values file far past what its layout can hold (a sparse one: no
// disk is used) is refused before it is read: the start's checks read no
// more of the folder than without it, and find what they find without it.
TEST_F(TableDamageTest, AKeptValuesFilePastItsLayoutsBoundIsRefusedUnread)
{
    Locate();
    VerifyAllDataFiles();
    MakeTable(QStringLiteral("Accounts"), AccountsSchema, {{{0, 5}}, {{0, 6}}});
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {{{0, 1}, {7, 6}}});
    db::CheckpointDatabases();
    db::AbandonAllTablesForTest();
    ForgetStartCheckValues();
    {
        QFile kept(DataPath() + QStringLiteral("/Checks.kept"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(kept.resize(qint64(512) << 20));
    }
    const qint64 before = BytesReadSoFar();
    ASSERT_GE(before, 0);
    Locate();
    QStringList names;
    for (const TableDamage& d : FindDamagedTables()) {
        names << d.fileName;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("B6"), QStringLiteral("P6")}));
    EXPECT_LT(BytesReadSoFar() - before, qint64(16) << 20);
}
