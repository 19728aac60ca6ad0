/*
 * Checks how a table file written in an older layout is rebuilt into the current one, and how text
 * columns are converted in place. A rebuild copies the records into a second file whose name ends
 * in Tmp and then puts that file in the table's place, and a numbered hook is called at points
 * along the way so that a test can look at the folder, break something or end the process.
 * Locating the data folder afterwards is the recovery step: it drops or adopts a leftover copy.
 * The helpers work from schema strings, so expected values can be derived by field name and type
 * and not by position.
 */
#include "datastore/datastore_seams.h"
#include "datastore/table_rebuild.h"
#include "datastore/table_schemas.h"
#include "table_test_support.h"
#include "testenv.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <sys/wait.h>
#include <unistd.h>

using namespace table_test;

namespace {

using Values = QMap<QString, QVariant>;

// The fields of a schema: name and type word.
QList<QPair<QString, QString>> Fields(const QString& schema)
{
    // Splits a schema such as "AccountID long,Name string" at the commas and returns its fields in
    // column order, so the position in the list is also the field index.
    QList<QPair<QString, QString>> fields;
    for (const QString& part : schema.split(QLatin1Char(','))) {
        const QString field = part.trimmed();
        // The first word is the name and the last is the type. The type is put in lower case
        // because Typed compares with lower-case words.
        fields << qMakePair(field.section(QLatin1Char(' '), 0, 0), field.section(QLatin1Char(' '), -1).toLower());
    }
    return fields;
}

// A value of the type word's kind.
QVariant Typed(const QString& word, const QVariant& value)
{
    // Each type word maps to one C++ type, so that written and expected values have the same
    // width: long is 32 bits, integer 16, and a date is held as a double. A word that is not
    // listed falls through to text.
    if (word == "long") return QVariant::fromValue(qint32(value.toInt()));
    if (word == "integer") return QVariant::fromValue(qint16(value.toInt()));
    if (word == "byte") return QVariant::fromValue(quint8(value.toUInt()));
    if (word == "single") return QVariant::fromValue(float(value.toDouble()));
    if (word == "double" || word == "date") return QVariant::fromValue(value.toDouble());
    if (word == "boolean") return QVariant::fromValue(value.toBool());
    return QVariant::fromValue(value.toString());
}

// A distinct non-zero value for every field of the schema.
Values SampleValues(const QString& schema, int seed)
{
    // Numbers are seed * 10 + position, so field 3 of seed 1 is 13, and texts join the name and
    // the seed, as in "Name-1". With seed 3 and the 25 fields of the old Actions layout the
    // largest number is 55, which still fits a byte column.
    Values values;
    int n = 0;
    for (const auto& [name, word] : Fields(schema)) {
        ++n;
        values[name] = word == "string" ? QVariant(QStringLiteral("%1-%2").arg(name).arg(seed))
                       : word == "boolean" ? QVariant(true)
                                           : QVariant(seed * 10 + n);
    }
    return values;
}

// The zero or empty value of a field the rebuild fills with nothing.
QVariant Zero(const QString& word)
{
    // Goes through Typed so that the zero has the column's own type when it is compared with a
    // value read back.
    return Typed(word, word == "string" ? QVariant(QString()) : QVariant(0));
}

// Lets tests write and read records by field name. That is needed here because the index of a
// field may change between the old and the new layout.
class TableRebuildTest : public DataFolderTest {
protected:
    void MakeWithValues(const QString& fileName, const QString& schema, const QList<Values>& rows)
    {
        // Turns names into field indexes by walking the schema. A name in a row that the schema
        // does not have is therefore silently left out.
        const auto fields = Fields(schema);
        QList<QList<QPair<int, QVariant>>> typedRows;
        for (const Values& row : rows) {
            QList<QPair<int, QVariant>> typed;
            for (int i = 0; i < fields.size(); ++i) {
                // Fields a row does not mention are not set at all, so short rows can be written
                // against a long schema.
                if (row.contains(fields[i].first)) {
                    typed << qMakePair(i, Typed(fields[i].second, row[fields[i].first]));
                }
            }
            typedRows << typed;
        }
        MakeTable(fileName, schema, typedRows);
    }

    // Every record of the table as field name -> value.
    QList<Values> ReadAll(const QString& fileName)
    {
        QList<Values> rows;
        db::Handle h = 0;
        if (!OpenPDBFile(fileName, h, OpenModeRead, 0)) {
            // Reports the failure without an ASSERT, which cannot be used in a function that
            // returns a value. The caller gets an empty list.
            ADD_FAILURE() << "cannot open " << fileName.toStdString();
            return rows;
        }
        const qint32 count = db::FieldCount(h);
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            Values row;
            for (qint32 i = 0; i < count; ++i) {
                // Adding FieldNameFlag to the index makes GetField return the name of the column
                // and not its content.
                row[db::GetField(h, i | db::FieldNameFlag).toString()] = db::GetField(h, i);
            }
            rows << row;
        }
        db::CloseDatabase(h);
        return rows;
    }

    // Opens the table and rebuilds it with the schema.
    void Rebuild(QString& fileName, const QString& schema, int tableNumber)
    {
        // The handle goes in by reference and must come back open on the rebuilt table. A failed
        // ASSERT leaves only this helper, so callers still have to check the records themselves.
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(fileName, h, OpenModeReadWrite, 0));
        RecreatePDBFile(fileName, schema, h, tableNumber);
        ASSERT_NE(h, 0);
        // The schema is compared as text, so the order and the spelling of the fields count too.
        EXPECT_EQ(db::SchemaString(h), schema);
        db::CloseDatabase(h);
    }

    // Lists plain files only, sorted by name. A folder that carries a table file's name does not
    // appear.
    QStringList FolderFiles() const
    {
        return QDir(DataPath()).entryList(QDir::Files, QDir::Name);
    }
};

// An older layout of a table kind, and what the rebuild gives the fields it
// lacked.
struct OldLayout {
    const char* name;
    int table;
    // The name of the file on disk. It is passed apart from the table number, because a rebuild
    // takes both.
    QString fileName;
    QString oldSchema;
    QString schema;
    Values defaults;  // fields of the new layout with a set value; all others zero or empty
};

QList<OldLayout> OldLayouts()
{
    // The value "=ActionTime" is a marker that the test resolves to the record's own ActionTime,
    // not a text to be stored. Layouts with an empty default list expect zero or empty in each
    // field they lacked.
    return {
        {"Accounts of 21 fields", TableNumber::Accounts, "Accounts",
         "AccountID long,AccountTypeID byte,CurrencyID long,CreditCardBalanceAccountID long,"
         "CreditCardTypeID byte,BalanceDay byte,ValidUntil date,CreditLimit double,InternetAccessID long,"
         "Name string,Num string,InternetLastSync date,InternetLastTry date,InternetLastFailReason byte,"
         "InternetAutoSyncFreq integer,InternetCode string,InternetUserName string,InternetPassword string,"
         "Description string,Sync long,GID long",
         AccountsSchema,
         {{"ccExtraCredit", 0}, {"ccTerminalNum", ""}, {"AccountActivatedID", 1}, {"Payoff", 1}}},
        {"Actions without statistics and tax fields", TableNumber::Actions, "Actions",
         "ActionID long,ActionTime date,ActionEndTime date,ActionWhereID long,Sync long,GID long,"
         "AccountTypeID byte,AccountID long,SpecialID byte,PayTypeID byte,PayDay byte,Amount double,"
         "Discount single,VATPer single,NumPayments integer,FirstPayment double,FirstPaymentDate date,"
         "CurrencyID long,ActionStatusID byte,StatusTime date,AmountFunction string,CheckNum string,"
         "Description string,Invoice string,Receipt string",
         ActionsSchema,
         {{"StatMonthCount", 1}, {"StatStartDate", "=ActionTime"}}},
        {"Categories of 16 fields", TableNumber::Categories, "Categories",
         "CategoryID long,Order integer,CategorySign byte,CategoryFatherID long,CategoryStatus byte,"
         "CategoryFutureModelID byte,CategoryFutureValue double,TotalAmount double,"
         "TotalAmountCalcProblems boolean,TotalActions long,IsOpen boolean,DefValue double,"
         "DefCurrency long,DefQ single,Sync long,GID long",
         CategoriesSchema,
         {}},
        {"ActionCategories without sync columns", TableNumber::ActionCategories, "ActionCategories",
         "ActionID long,Order integer,WorkEria integer,CategoryID long,Amount double", ActionCategoriesSchema, {}},
        {"ActionPersons without UID", TableNumber::ActionPersons, "ActionPersons",
         "ActionID long,Order integer,WorkEria integer,PersonID long,Amount double,Sync long,GID long",
         ActionPersonsSchema, {}},
        {"CategoriesBudget without UID", TableNumber::CategoriesBudget, "CategoriesBudget",
         "CategoryID long,Order integer,WorkEria integer,DateStart date,DateEnd date,Amount double,"
         "Sync long,GID long",
         CategoriesBudgetSchema, {}},
        {"Currencies in another order", TableNumber::Currencies, "Currencies",
         "CurrencyName string,CurrencyID long,CurrencyType byte,Sync long,GID long", CurrenciesSchema, {}},
        {"Persons without icon, type and remark", TableNumber::Persons, "Persons",
         "PersonID long,TotalAmount double,TotalAmountCalcProblems boolean,TotalActions long,"
         "PersonName string,Sync long,GID long",
         PersonsSchema, {}},
        {"UserCategories without description", TableNumber::UserCategories, "UserCategories",
         "CategoryID long,CategoryName string,Sync long,GID long", UserCategoriesSchema, {}},
        {"UserVendors without tree state and description", TableNumber::UserVendors, "UserVendors",
         "VendorID long,VendorName string,VendorFatherID long,Sync long,GID long", UserVendorsSchema, {}},
        {"personal fields without sync columns", TableNumber::CBActionFields, "CBActionFields",
         "ID long,FieldID long,Value string", PersonalFieldsSchema, {}},
    };
}

TEST_F(TableRebuildTest, EveryOldLayoutKeepsItsRecords)
{
    for (const OldLayout& layout : OldLayouts()) {
        SCOPED_TRACE(layout.name);
        // Three seeds give three different records, so a mix-up between records shows as well as
        // one between fields.
        const QList<Values> old = {SampleValues(layout.oldSchema, 1), SampleValues(layout.oldSchema, 2),
                                   SampleValues(layout.oldSchema, 3)};
        MakeWithValues(layout.fileName, layout.oldSchema, old);
        QString name = layout.fileName;
        Rebuild(name, layout.schema, layout.table);
        EXPECT_EQ(name, layout.fileName);

        const QList<Values> rebuilt = ReadAll(name);
        // Has to end the test when it fails, because the loop below indexes the rebuilt rows by
        // the old count.
        ASSERT_EQ(rebuilt.size(), old.size());
        const auto oldFields = Fields(layout.oldSchema);
        for (int r = 0; r < old.size(); ++r) {
            for (const auto& [field, word] : Fields(layout.schema)) {
                QVariant expected;
                // A field counts as carried over only if both its name and its type word are in
                // the old layout. A retyped field is treated like a new one.
                const bool inOld = std::any_of(oldFields.begin(), oldFields.end(),
                                               [&](const auto& f) { return f.first == field && f.second == word; });
                if (inOld) {
                    expected = Typed(word, old[r][field]);
                } else if (layout.defaults.value(field) == QVariant("=ActionTime")) {
                    // The start date comes from the same record. ActionTime is the second field,
                    // so it is 12 in the first record and 22 in the second.
                    expected = Typed(word, old[r]["ActionTime"]);
                } else if (layout.defaults.contains(field)) {
                    expected = Typed(word, layout.defaults[field]);
                } else {
                    // What is neither carried over nor given a default has to be the typed zero,
                    // so a default missing from the list above would fail here.
                    expected = Zero(word);
                }
                EXPECT_EQ(rebuilt[r][field], expected) << "record " << r << ", field " << field.toStdString();
            }
        }
        EXPECT_FALSE(TableFileExists(DataPath(), layout.fileName + "Tmp"));
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(TableRebuildTest, FieldsMatchByNameAndTypeOnly)
{
    // D moves from the last place to the first and must still arrive as "dee", which a copy by
    // position would not manage.
    MakeWithValues("Odd", "A long,B string,C long,D string",
                   {{{"A", 1}, {"B", "bee"}, {"C", 7}, {"D", "dee"}}});
    QString name = QStringLiteral("Odd");
    Rebuild(name, "D string,Bee string,C double,A long,E byte", 0);
    const QList<Values> rows = ReadAll(name);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["A"], QVariant::fromValue(qint32(1)));
    EXPECT_EQ(rows[0]["D"], QVariant(QStringLiteral("dee")));
    EXPECT_EQ(rows[0]["Bee"], QVariant(QString()));          // renamed: not carried
    EXPECT_EQ(rows[0]["C"], QVariant::fromValue(0.0));        // retyped: not carried
    EXPECT_EQ(rows[0]["E"], QVariant::fromValue(quint8(0)));  // new without a default
}

TEST_F(TableRebuildTest, SyncDefaultsDoNotOverwriteOldValues)
{
    // Old Sync and GID values stay; the new UID column starts at 0.
    MakeWithValues("ActionPersons", "ActionID long,Sync long,GID long",
                   {{{"ActionID", 4}, {"Sync", 2}, {"GID", 77}}});
    QString name = QStringLiteral("ActionPersons");
    Rebuild(name, ActionPersonsSchema, TableNumber::ActionPersons);
    // value(0) gives an empty record if nothing was read, so the checks for 2 and 77 then fail
    // without reading past the end.
    const Values row = ReadAll(name).value(0);
    EXPECT_EQ(row["Sync"].toInt(), 2);
    EXPECT_EQ(row["GID"].toInt(), 77);
    EXPECT_EQ(row["UID"].toInt(), 0);
}

TEST_F(TableRebuildTest, OrderAttributesAndTableNameAreKept)
{
    MakeWithValues("Persons", "PersonID long,PersonName string",
                   {{{"PersonID", 3}, {"PersonName", "c"}}, {{"PersonID", 1}, {"PersonName", "a"}},
                    {{"PersonID", 2}, {"PersonName", "b"}}});
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile("Persons", h, OpenModeReadWrite, 0));
    // The records were written as c, a, b. Sorted by field 1 they are read as a, b, c, which is
    // IDs 1, 2, 3, and the rebuilt table must hold them in that order.
    ASSERT_TRUE(db::SortTable(h, "1"));  // read in name order
    ASSERT_TRUE(db::GoToRecordIndex(h, 1));
    // Marks the record at index 1, the one with ID 2. The mark does not take it out of the table:
    // the loop below still meets it and finds the attribute on the same record.
    ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
    QString name = QStringLiteral("Persons");
    // From here on h belongs to the rebuilt table. The checks use it without opening the file
    // again, so they also show what state the rebuild hands back.
    RecreatePDBFile(name, PersonsSchema, h, TableNumber::Persons);
    EXPECT_EQ(db::TableName(h), QStringLiteral("Persons"));
    QList<qint32> ids;
    QList<quint8> attributes;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        ids << db::GetField(h, 0).toInt();
        attributes << db::RecordAttributes(h);
    }
    EXPECT_EQ(ids, QList<qint32>({1, 2, 3}));
    EXPECT_EQ(attributes, QList<quint8>({0, db::AttrDeleted, 0}));
    // Open for writing.
    ASSERT_TRUE(db::AddNew(h));
    EXPECT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
}

TEST_F(TableRebuildTest, SuffixedNameIsRebuiltUnderItsOwnNameWithTheStatusLine)
{
    MakeWithValues("AccountsCB1", "AccountID long,Name string", {{{"AccountID", 5}, {"Name", "Home"}}});
    QStringList labels;
    DataStoreServices().ShowStatusLabel = [&](const QString& text) { labels << text; };
    QStringList seenAtCopy;
    // The hook receives the number of the step just reached. At step 2 the copy is already in the
    // folder, and its name comes from the suffixed file name, not from the base name of table kind
    // Accounts.
    DataStore().RebuildStepHook = [&](int step) {
        if (step == 2) {
            seenAtCopy = FolderFiles().filter(QStringLiteral(".pdb"));
        }
    };
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile("AccountsCB1", h, OpenModeReadWrite, 0));
    QString name = QStringLiteral("AccountsCB1");
    // The table number is that of the plain Accounts table, which selects the defaults, such as 1
    // for Payoff, while the file name stays AccountsCB1.
    RecreateDatabaseWithMsg(name, AccountsSchema, h, TableNumber::Accounts);
    db::CloseDatabase(h);

    EXPECT_EQ(name, QStringLiteral("AccountsCB1"));
    EXPECT_TRUE(seenAtCopy.contains(QStringLiteral("AccountsCB1Tmp.pdb")));
    // The second, empty text takes the status line away once the rebuild is done.
    EXPECT_EQ(labels, QStringList({"Updating AccountsCB1", ""}));
    const QList<Values> rows = ReadAll(name);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["Name"].toString(), QStringLiteral("Home"));
    EXPECT_EQ(rows[0]["Payoff"].toInt(), 1);
    // The pattern is tied to the end of the name, so it looks for the copy's own file and expects
    // none.
    EXPECT_EQ(FolderFiles().filter(QRegularExpression(QStringLiteral("Tmp\\.pdb$"))), QStringList());
}

// Ends the program (a real process end, nothing closed) after the given step
// of a rebuild, then starts again: locating the data folder must leave the
// table whole, in the old layout or the new one, and no copy behind.
TEST_F(TableRebuildTest, ARebuildCutShortAtAnyStepLosesNothing)
{
    const QString oldSchema = QStringLiteral("PersonID long,PersonName string,Sync long,GID long");
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        QList<Values> rows;
        for (int i = 1; i <= 40; ++i) {
            rows << Values{{"PersonID", i}, {"PersonName", QStringLiteral("person %1").arg(i)}};
        }
        // Written afresh in each round, since the round before may have left the table in the new
        // layout.
        MakeWithValues("Persons", oldSchema, rows);

        // The child gets its own copy of the memory but works on the same folder. Its open handles
        // and its hook die with it, and what it wrote to disk is what the parent finds.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            DataStore().RebuildStepHook = [step](int reached) {
                if (reached == step) {
                    // _exit ends the process at once, without running destructors or exit
                    // handlers, so no handle is closed in an orderly way. Code 0 tells the parent
                    // that the wanted step was reached.
                    _exit(0);
                }
            };
            try {
                db::Handle h = 0;
                QString name = QStringLiteral("Persons");
                if (OpenPDBFile(name, h, OpenModeReadWrite, 0)) {
                    RecreatePDBFile(name, PersonsSchema, h, TableNumber::Persons);
                }
            } catch (...) {
            }
            // Reached if the rebuild finished or threw before the hook fired. The child must not
            // return from here or let an exception out, or it would go on running the remaining
            // tests as a second process.
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Without this check a step number that is never reached would pass as a rebuild that had
        // been cut short.
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the rebuild did not reach step " << step;

        // Plays the part of the next program start. The checks after it describe the folder once
        // this call has tidied it.
        LocateDataFolderFiles(DataPath());
        EXPECT_EQ(DataStore().TableFileNames[TableNumber::Persons], QStringLiteral("Persons"));
        EXPECT_FALSE(TableFileExists(DataPath(), QStringLiteral("PersonsTmp")));
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeRead, 0));
        // The copy takes the table's place between steps 4 and 5. Ending at steps 1 to 4 leaves
        // the old layout, and ending at 5 or 6 the new one.
        EXPECT_EQ(db::SchemaString(h), step >= 5 ? PersonsSchema : oldSchema);
        db::CloseDatabase(h);
        const QList<Values> kept = ReadAll(QStringLiteral("Persons"));
        ASSERT_EQ(kept.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            // PersonName is in both layouts, so the same comparison holds on either side of the
            // switch.
            EXPECT_EQ(kept[i]["PersonName"], rows[i]["PersonName"]);
        }
    }
}

TEST_F(TableRebuildTest, AFailedRebuildEndsTheProgramWithTheOldTableWhole)
{
    const QString oldSchema = QStringLiteral("PersonID long,PersonName string");
    MakeWithValues("Persons", oldSchema, {{{"PersonID", 1}, {"PersonName", "Dana"}}});
    // Used after each of the two failures. It locates the folder first, as a new start would, and
    // then expects the old schema, the old record and no copy. Anything a test put in the way has
    // to be removed before it is called.
    auto expectOldTableWhole = [&] {
        LocateDataFolderFiles(DataPath());
        EXPECT_FALSE(TableFileExists(DataPath(), QStringLiteral("PersonsTmp")));
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeRead, 0));
        EXPECT_EQ(db::SchemaString(h), oldSchema);
        EXPECT_EQ(db::GetField(h, 1).toString(), QStringLiteral("Dana"));
        db::CloseDatabase(h);
    };

    // The copy cannot be created: a folder stands in its way.
    ASSERT_TRUE(QDir().mkpath(DataPath() + QStringLiteral("/PersonsTmp.pdb")));
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeReadWrite, 0));
    QString name = QStringLiteral("Persons");
    EXPECT_THROW(RecreatePDBFile(name, PersonsSchema, h, TableNumber::Persons), ProgramEnded);
    // The failure is reported by the procedure that creates files, before the old table was
    // touched.
    EXPECT_EQ(messages_.Texts().value(0),
              QStringLiteral("Error in Procedure CreatePDBFile: Couldn't create database PersonsTmp. ") +
                  ReportRequest());
    // After this failure the handle is still the test's to close. After the later one it is
    // already 0, because the table had been closed for the replacement.
    db::CloseDatabase(h);
    ASSERT_TRUE(QDir().rmdir(DataPath() + QStringLiteral("/PersonsTmp.pdb")));
    expectOldTableWhole();

    // The copy's journal cannot be folded into its file (it cannot even be
    // read): the copy does not replace the table.
    messages_.Clear();
    const QString journalInTheWay = DataPath() + QStringLiteral("/PersonsTmp.pdb.jnl");
    DataStore().RebuildStepHook = [&](int step) {
        // Step 4 is the last one before the copy replaces the table. A folder under the journal's
        // name stops the journal from being folded in, so the replacement must not go ahead.
        if (step == 4) {
            QFile::remove(journalInTheWay);
            ASSERT_TRUE(QDir().mkpath(journalInTheWay));
        }
    };
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Persons"), h, OpenModeReadWrite, 0));
    EXPECT_THROW(RecreatePDBFile(name, PersonsSchema, h, TableNumber::Persons), ProgramEnded);
    EXPECT_EQ(messages_.Texts().value(0),
              QStringLiteral("Error in Procedure RecreatePDBFile: Couldn't replace file Persons. ") + ReportRequest());
    EXPECT_EQ(h, 0);
    // The hook holds references to local variables and would act again on a later rebuild, so it
    // is taken out as soon as it has done its work.
    DataStore().RebuildStepHook = nullptr;
    ASSERT_TRUE(QDir().rmdir(journalInTheWay));
    expectOldTableWhole();
}

TEST_F(TableRebuildTest, AFinishedCopyWithoutItsTableTakesItsPlace)
{
    // The copy keeps its table's name, as a rebuild makes it.
    MakeWithValues("Persons", PersonsSchema, {{{"PersonID", 9}, {"PersonName", "Kept"}}});
    // Folds the journal into the table file first. The rename moves just the .pdb file, so a
    // record still in the journal would be left behind.
    ASSERT_TRUE(db::CheckpointDatabase(TablePath(QStringLiteral("Persons"))));
    ASSERT_TRUE(QFile::rename(TablePath(QStringLiteral("Persons")) + QStringLiteral(".pdb"),
                              TablePath(QStringLiteral("PersonsTmp")) + QStringLiteral(".pdb")));
    TouchFile(DataPath() + QStringLiteral("/UserVendorsTmp.pdb"), "not a table");
    // A copy holding another table never takes this one's place.
    MakeWithValues("ActionPersons", ActionPersonsSchema, {});
    // The file is sound but holds the table ActionPersons, so its name AccountsTmp alone must not
    // be enough for it to be adopted as Accounts.
    ASSERT_TRUE(db::CheckpointDatabase(TablePath(QStringLiteral("ActionPersons"))));
    ASSERT_TRUE(QFile::rename(TablePath(QStringLiteral("ActionPersons")) + QStringLiteral(".pdb"),
                              TablePath(QStringLiteral("AccountsTmp")) + QStringLiteral(".pdb")));
    LocateDataFolderFiles(DataPath());
    EXPECT_EQ(DataStore().TableFileNames[TableNumber::Persons], QStringLiteral("Persons"));
    EXPECT_EQ(ReadAll(QStringLiteral("Persons")).value(0)["PersonName"].toString(), QStringLiteral("Kept"));
    EXPECT_FALSE(TableFileExists(DataPath(), QStringLiteral("PersonsTmp")));
    // A damaged copy is left alone and never taken for the table.
    EXPECT_TRUE(TableFileExists(DataPath(), QStringLiteral("UserVendorsTmp")));
    EXPECT_TRUE(DataStore().TableFileNames[TableNumber::UserVendors].isEmpty());
    EXPECT_TRUE(TableFileExists(DataPath(), QStringLiteral("AccountsTmp")));
    EXPECT_TRUE(DataStore().TableFileNames[TableNumber::Accounts].isEmpty());
    // Another folder is only looked at.
    MakeWithValues("CurrenciesTmp", CurrenciesSchema, {});
    // This call records the files of a folder without tidying it, unlike LocateDataFolderFiles
    // above, so the copy is still there afterwards.
    LocateDatabaseFiles(DataPath());
    EXPECT_TRUE(TableFileExists(DataPath(), QStringLiteral("CurrenciesTmp")));
}

TEST_F(TableRebuildTest, ConversionsRewriteTextColumnsFromTheCurrentRecord)
{
    MakeWithValues("Persons", PersonsSchema,
                   {{{"PersonID", 1}, {"PersonName", "b"}}, {{"PersonID", 2}, {"PersonName", "c"}},
                    {{"PersonID", 3}, {"PersonName", "d"}}});
    DataStoreSeams& seams = DataStoreServices();
    seams.UnicodeToHebrew = [](const QString& t) { return t + "H"; };
    // A right-to-left letter, so that the visual reordering shows.
    seams.HebrewToUnicode = [](const QString& t) { return t + QStringLiteral("\u05d0"); };
    seams.ShapeArabic = [](const QString& t) { return t + "A"; };
    seams.UnicodeToRussian = [](const QString& t) { return t + "R"; };
    seams.RussianToUnicode = [](const QString& t) { return t + "r"; };

    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile("Persons", h, OpenModeReadWrite, 0));
    // Returns each record as "ID:name". The loop leaves the cursor past the last record, so a
    // conversion that follows has to be positioned again.
    auto names = [&] {
        QStringList out;
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            out << QStringLiteral("%1:%2").arg(db::GetField(h, 0).toInt()).arg(db::GetField(h, 4).toString());
        }
        return out;
    };
    auto run = [&](auto convert) {
        // The conversions start at the current record, so the cursor goes to the first one to have
        // them all changed.
        db::MoveFirst(h);
        convert();
        return names();
    };
    const QString alef = QStringLiteral("\u05d0");
    // Mode 1 converts from Unicode and mode 2 to it. Mode 7 below is neither and, without
    // reordering, leaves the text alone.
    EXPECT_EQ(run([&] { ConvertHebrewField(h, 4, 1, 0); }), QStringList({"1:bH", "2:cH", "3:dH"}));
    // Converted, then reordered for display: the right-to-left run first.
    EXPECT_EQ(run([&] { ConvertHebrewField(h, 4, 2, 1); }),
              QStringList({"1:" + alef + "bH", "2:" + alef + "cH", "3:" + alef + "dH"}));
    EXPECT_EQ(run([&] { ConvertHebrewField(h, 4, 7, 0); }).value(0), "1:" + alef + "bH");
    // The conversion appends "A" to the text left by the Hebrew calls, and the reordering then
    // moves the right-to-left letter behind the Latin run.
    EXPECT_EQ(run([&] { ConvertArabicField(h, 4, 1, 1); }).value(0), "1:bHA" + alef);
    EXPECT_EQ(run([&] { ConvertArabicField(h, 4, 2, 0); }).value(0), "1:bHA" + alef);
    EXPECT_EQ(run([&] { ConvertRussianField(h, 4, 1); }).value(2), "3:dHA" + alef + "R");
    EXPECT_EQ(run([&] { ConvertRussianField(h, 4, 2); }).value(2), "3:dHA" + alef + "Rr");

    // From the current record on only.
    ASSERT_TRUE(db::GoToRecordIndex(h, 2));
    ConvertRussianField(h, 4, 2);
    const QStringList converted = {"1:bHA" + alef + "Rr", "2:cHA" + alef + "Rr", "3:dHA" + alef + "Rrr"};
    EXPECT_EQ(names(), converted);

    // A number field, a negative index and the field count do nothing.
    db::MoveFirst(h);
    ConvertHebrewField(h, 0, 1, 0);
    ConvertHebrewField(h, -1, 1, 0);
    ConvertHebrewField(h, db::FieldCount(h), 1, 0);
    EXPECT_EQ(names(), converted);

    // A scrambled login (it begins with U+00B1) keeps its order: reordered,
    // it would no longer decode.
    const QString scrambled = QStringLiteral("\u00b1") + alef + QStringLiteral("b1");
    ASSERT_TRUE(db::GoToRecordIndex(h, 0));
    ASSERT_TRUE(db::EditRecord(h) && db::SetField(h, 4, scrambled) && db::UpdateRecord(h));
    db::MoveFirst(h);
    // Mode 99 converts nothing, which leaves the reordering as the one thing that could change the
    // text.
    ConvertHebrewField(h, 4, 99, 1);
    EXPECT_EQ(names().value(0), "1:" + scrambled);
    EXPECT_EQ(ConvertArabicText(scrambled, 99, 1), scrambled);
    // The same text without the leading sign does get reordered, so it is the sign that protects
    // the scrambled one.
    EXPECT_EQ(ConvertHebrewText(alef + QStringLiteral("b1"), 99, 1), QStringLiteral("b1") + alef);
    db::CloseDatabase(h);
}

TEST_F(TableRebuildTest, ARewrittenSortKeyConvertsEveryRecordOnce)
{
    MakeWithValues("Persons", PersonsSchema,
                   {{{"PersonID", 1}, {"PersonName", "b"}}, {{"PersonID", 2}, {"PersonName", "c"}},
                    {{"PersonID", 3}, {"PersonName", "d"}}});
    // The conversion turns the name order around, so each rewritten record
    // moves in a table sorted by that name.
    DataStoreServices().UnicodeToRussian = [](const QString& t) {
        // Puts the mirrored letter in front: "b" becomes "yb", "c" becomes "xc" and "d" becomes
        // "wd". The sort order is exactly reversed.
        return QString(QChar(u'z' - (t.at(0).unicode() - u'a'))) + t;
    };
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile("Persons", h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::SortTable(h, PersonsSortKeys));
    db::MoveFirst(h);
    // The first rewrite turns "b" into "yb" and moves it behind "d". A loop that just went on to
    // the next record would meet it again and make "byb" of it, or would pass over another record.
    ConvertRussianField(h, 4, 1);
    QStringList names;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        names << db::GetField(h, 4).toString();
    }
    // Each name has exactly one added letter, and the table is again in order by the new names.
    EXPECT_EQ(names, QStringList({"wd", "xc", "yb"}));
    db::CloseDatabase(h);
}

// Until a language table installs the converters, letters stay as they are.
TEST_F(TableRebuildTest, PlaceholderConvertersLeaveLettersAsTheyAre)
{
    MakeWithValues("UserVendors", UserVendorsSchema, {{{"VendorID", 1}, {"VendorName", "\u05d0\u05d1 shop"}}});
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile("UserVendors", h, OpenModeReadWrite, 0));
    // Mode 1 calls the converter, but no seam was set in this test, so both the Hebrew letters and
    // the Latin word must come back unchanged.
    ConvertHebrewField(h, 1, 1, 0);
    // The conversion moves through the records, so the cursor is put back before the field is
    // read.
    db::MoveFirst(h);
    EXPECT_EQ(db::GetField(h, 1).toString(), QStringLiteral("\u05d0\u05d1 shop"));
    db::CloseDatabase(h);
}

}  // namespace
