// Schemas, field descriptors and the conversion of values into fields.
#include "store_test_util.h"

#include "platform/tablestore/field_value.h"
#include "platform/tablestore/schema.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace storetest {
namespace {

using StoreSchema = StoreTest;

// Parse has to drop the blanks and tabs around a name or a type word and keep the letter case of
// the names. For "  A   long  ,\tB date " that leaves exactly A and B. Names and their order are
// what is compared here; which type a word stands for is looked at through GetField in
// FieldNamesAndTypeNamesThroughGetField.
TEST(SchemaParse, AcceptsTheProgramsSchemaStrings)
{
    struct Case {
        QString text;
        QStringList names;
    };
    const Case cases[] = {
        {QStringLiteral("ResourceID long,Text string"), {"ResourceID", "Text"}},
        // A blank after the comma, as the balances and categories schemas have.
        {QStringLiteral("Date date, Balance double, BalanceInfo byte"), {"Date", "Balance", "BalanceInfo"}},
        {QStringLiteral("MonthlyBudget double,TotalBudget double, BudgetType byte,Sync long"),
         {"MonthlyBudget", "TotalBudget", "BudgetType", "Sync"}},
        // Type words in any letter case.
        {QStringLiteral("ccExtraCredit Integer,ccTerminalNum String,X BOOLEAN,Y Single"),
         {"ccExtraCredit", "ccTerminalNum", "X", "Y"}},
        {QStringLiteral("  A   long  ,\tB date "), {"A", "B"}},
    };
    for (const Case& c : cases) {
        db::Schema s;
        // An assertion rather than an expectation, because the loop below reads the fields of s,
        // which mean something only after a successful parse. The first text that is refused
        // therefore ends the test, and the cases after it are not tried.
        ASSERT_TRUE(db::Schema::Parse(c.text, s)) << c.text.toStdString();
        QStringList names;
        for (int i = 0; i < s.FieldCount(); ++i) {
            names << s.Field(i).name;
        }
        EXPECT_EQ(names, c.names) << c.text.toStdString();
    }
    db::Schema actions;
    ASSERT_TRUE(db::Schema::Parse(kActions, actions));
    // The count is written out and not derived, so a field added to or taken from kActions has to
    // be followed here by hand.
    EXPECT_EQ(actions.FieldCount(), 29);
}

TEST(SchemaParse, RefusesWhatDoesNotParse)
{
    // The ways to fail, in order: no field at all, a lone comma, a comma with nothing after it, a
    // name without a type, a third word in a field, an unknown type word, an empty field between
    // two commas, and a type word without a name.
    for (const char* text : {"", ",", "A long,", "A", "A long B", "A lung", "A long,,B long", "long"}) {
        db::Schema s;
        EXPECT_FALSE(db::Schema::Parse(QString::fromLatin1(text), s)) << text;
    }
}

// Keys come out as field indexes counted from 0, in the order given, which is the order of their
// weight in a sort. Names and indexes may be mixed: " CategoryFatherID , 1" gives {2, 1}. The same
// vector serves all the calls, so the test also shows that a parse replaces the old keys: after
// {2, 0}, "UID" gives {0} and not {2, 0, 0}.
TEST(SchemaParse, SortKeysByIndexOrName)
{
    db::Schema s;
    ASSERT_TRUE(db::Schema::Parse(QStringLiteral("UID long,TableID long,CategoryFatherID long"), s));
    std::vector<int> keys;
    EXPECT_TRUE(db::ParseSortKeys(s, QStringLiteral("2,0"), keys));
    EXPECT_EQ(keys, (std::vector<int>{2, 0}));
    EXPECT_TRUE(db::ParseSortKeys(s, QStringLiteral("UID"), keys));
    EXPECT_EQ(keys, (std::vector<int>{0}));
    EXPECT_TRUE(db::ParseSortKeys(s, QStringLiteral(" CategoryFatherID , 1"), keys));
    EXPECT_EQ(keys, (std::vector<int>{2, 1}));
    // With three fields the last index is 2, so "3" is the first one out of range. An empty key is
    // refused wherever it stands, as the whole text, after the last comma or between two. What
    // keys holds after a refusal is not checked, so callers should not count on it.
    for (const char* bad : {"", "3", "-1", "Nope", "0,", "0,,1"}) {
        EXPECT_FALSE(db::ParseSortKeys(s, QString::fromLatin1(bad), keys)) << bad;
    }
}

TEST_F(StoreSchema, FieldNamesAndTypeNamesThroughGetField)
{
    const db::Handle h = Create(QStringLiteral("A long,B integer,C byte,D single,E double,F date,G string,H boolean"));
    EXPECT_EQ(db::FieldCount(h), 8);
    // GetField reports fixed spellings and not the words of the schema: "integer" comes back as
    // "Int" and "long" as "Long". Code that compares type names depends on exactly these.
    const QStringList types{"Long", "Int", "Byte", "Single", "Double", "Date", "String", "Boolean"};
    const QStringList names{"A", "B", "C", "D", "E", "F", "G", "H"};
    // The descriptor is asked for by or-ing a flag into the field index, so one argument carries
    // both. No record has been added, which shows that names and types can be read without a
    // current record and without leaving an error.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(db::GetField(h, i | db::FieldTypeNameFlag).toString(), types[i]);
        // The plain number has to give the type name just as the named flag does, for callers that
        // pass it directly.
        EXPECT_EQ(db::GetField(h, i | 0x20000000).toString(), types[i]);
        EXPECT_EQ(db::GetField(h, i | db::FieldNameFlag).toString(), names[i]);
        EXPECT_EQ(db::LastError(h), db::ErrNone);
    }
    // The index is range-checked under a flag too: 8 is one past the last of the eight fields, so
    // the answer is an invalid QVariant with ErrBadField.
    EXPECT_FALSE(db::GetField(h, 8 | db::FieldNameFlag).isValid());
    EXPECT_EQ(db::LastError(h), db::ErrBadField);
    // The schema text is kept exactly as given.
    EXPECT_EQ(db::SchemaString(h), QStringLiteral("A long,B integer,C byte,D single,E double,F date,G string,H boolean"));
    EXPECT_EQ(db::TableName(h), QStringLiteral("T"));
}

TEST_F(StoreSchema, CreateTableRefusesABadSchemaAndASecondTable)
{
    // CreateDatabase alone makes a file that has no table yet, the state the first half of the
    // test needs. The refused schema must leave it in that state, or the valid CreateTable further
    // down would fail with ErrExists.
    const db::Handle h = db::CreateDatabase(Path(), db::TypeDATA, db::CreatorSave);
    ASSERT_NE(h, 0);
    EXPECT_FALSE(db::CreateTable(h, "T", "A lung"));
    EXPECT_EQ(db::LastError(h), db::ErrBadSchema);
    // A file without a table: nothing can be added yet.
    EXPECT_FALSE(db::AddNew(h));
    EXPECT_TRUE(db::IsEOF(h));
    EXPECT_TRUE(db::CreateTable(h, "T", "A long"));
    EXPECT_FALSE(db::CreateTable(h, "T", "B long"));
    EXPECT_EQ(db::LastError(h), db::ErrExists);
    // The refused second CreateTable must not have touched the first table's schema, so the field
    // is still A and not B.
    EXPECT_EQ(db::SchemaString(h), "A long");
}

TEST_F(StoreSchema, ValuesComeBackWithTheFieldsTypes)
{
    const db::Handle h = Create(kAllTypes);
    Add(h, {qint32(-7), qint16(-300), quint8(200), 1.5f, 2.25, 39000.5, QStringLiteral("x"), true});
    db::CloseDatabase(h);
    const db::Handle r = Open(db::ModeRead);
    ASSERT_NE(r, 0);
    db::Record rec;
    // No move comes before this read: a freshly opened handle already stands on the first record.
    ASSERT_TRUE(db::ReadRecord(r, rec));
    ASSERT_EQ(rec.size(), 8);
    EXPECT_EQ(rec[0].metaType().id(), QMetaType::Int);
    EXPECT_EQ(rec[1].metaType().id(), QMetaType::Short);
    EXPECT_EQ(rec[2].metaType().id(), QMetaType::UChar);
    EXPECT_EQ(rec[3].metaType().id(), QMetaType::Float);
    EXPECT_EQ(rec[4].metaType().id(), QMetaType::Double);
    // A Date field is handed out as a plain double, a count of days whose fraction is the time of
    // day, and not as a QDate or QDateTime. Callers that tell dates by the type of the QVariant
    // would miss it.
    EXPECT_EQ(rec[5].metaType().id(), QMetaType::Double);
    EXPECT_EQ(rec[6].metaType().id(), QMetaType::QString);
    EXPECT_EQ(rec[7].metaType().id(), QMetaType::Bool);
    EXPECT_EQ(rec[0].value<qint32>(), -7);
    EXPECT_EQ(rec[1].value<qint16>(), -300);
    EXPECT_EQ(rec[2].value<quint8>(), 200);
    EXPECT_EQ(rec[3].value<float>(), 1.5f);
    EXPECT_EQ(rec[4].toDouble(), 2.25);
    EXPECT_EQ(rec[5].toDouble(), 39000.5);
    EXPECT_EQ(rec[6].toString(), "x");
    EXPECT_EQ(rec[7].toBool(), true);
    EXPECT_EQ(db::ReadRecordText(r), QStringLiteral("-7\t-300\t200\t1.5\t2.25\t39000.5\tx\tTrue"));
}

// A walk reads record after record into one Record; what was taken from it
// before, or a copy of all of it, keeps the values it had.
TEST_F(StoreSchema, ReadingIntoARecordAgainLeavesWhatWasTakenFromItAlone)
{
    // The lengths matter. The second record's text is shorter than the first one's and the third's
    // is longer than both, so a ReadRecord that writes into the strings already in rec is tried
    // with a text that shrinks and with one that grows.
    const db::Handle h = Create(QStringLiteral("N long,A string,B string,D double"));
    Add(h, {1, QStringLiteral("a long first text"), QStringLiteral("second"), 1.5});
    Add(h, {2, QStringLiteral("ab"), QString(), -2.0});
    Add(h, {3, QStringLiteral("a text longer than any before it"), QStringLiteral("x"), 3.0});
    db::CloseDatabase(h);
    const db::Handle r = Open(db::ModeRead);
    ASSERT_TRUE(db::MoveFirst(r));
    db::Record rec;
    ASSERT_TRUE(db::ReadRecord(r, rec));
    // Three ways of keeping a value: a QString, a QVariant and the whole Record. Qt shares the
    // data behind such copies until one side is changed, so a ReadRecord that overwrote it in
    // place without detaching would change these three as well.
    const QString keptText = rec[1].toString();
    const QVariant keptValue = rec[2];
    const db::Record keptRecord = rec;
    rec[3] = QStringLiteral("not a number");  // a caller's own value of another type

    ASSERT_TRUE(db::MoveNext(r));
    ASSERT_TRUE(db::ReadRecord(r, rec));
    // The null QString that was stored is compared with an empty one. Qt holds the two equal, so
    // this does not tell whether the store keeps them apart.
    EXPECT_EQ(rec, (db::Record{2, QStringLiteral("ab"), QString(""), -2.0}));
    EXPECT_EQ(rec[3].metaType().id(), QMetaType::Double);
    EXPECT_EQ(keptText, "a long first text");
    EXPECT_EQ(keptValue.toString(), "second");
    EXPECT_EQ(keptRecord, (db::Record{1, QStringLiteral("a long first text"), QStringLiteral("second"), 1.5}));

    ASSERT_TRUE(db::MoveNext(r));
    ASSERT_TRUE(db::ReadRecord(r, rec));
    EXPECT_EQ(rec, (db::Record{3, QStringLiteral("a text longer than any before it"), QStringLiteral("x"), 3.0}));
}

TEST_F(StoreSchema, ExtremeValuesAndTextsSurviveTheFile)
{
    const db::Handle h = Create(kAllTypes);
    // Right-to-left letters, a character outside the basic plane, which takes two UTF-16 units,
    // and an e followed by a combining accent. The last must come back as two characters, so the
    // store may not normalise text.
    const QString unicode = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0416 \U0001F600 e\u0301");
    // 70000 characters are more than a 16-bit length can count (65535), so a length cut to 16 bits
    // would show here.
    const QString longText(70000, QChar(u'\u20ac'));
    // For a float, numeric_limits::min() is the smallest positive normal number and not the most
    // negative one, which is why the first row uses -max(). The third row has 0.1f and 0.1, which
    // binary cannot hold exactly, so any detour through rounded text could show.
    const QList<QVariant> rows[] = {
        {std::numeric_limits<qint32>::min(), qint16(-32768), quint8(0), -std::numeric_limits<float>::max(),
         -1e308, -657434.0, QString(), false},
        {std::numeric_limits<qint32>::max(), qint16(32767), quint8(255), std::numeric_limits<float>::min(),
         std::numeric_limits<double>::denorm_min(), 2958465.99999, unicode, true},
        {0, 0, 0, 0.1f, 0.1, 0.0, longText, false},
    };
    for (const auto& row : rows) {
        Add(h, row);
    }
    db::CloseDatabase(h);
    db::Schema schema;
    ASSERT_TRUE(db::Schema::Parse(kAllTypes, schema));
    const db::Handle r = Open(db::ModeRead);
    ASSERT_NE(r, 0);
    int i = 0;
    db::Record rec;
    for (bool ok = db::MoveFirst(r); ok; ok = db::MoveNext(r), ++i) {
        ASSERT_TRUE(db::ReadRecord(r, rec));
        for (int f = 0; f < 8; ++f) {
            QVariant expected;
            // The expected value is what ConvertValue makes of the input, so this test judges the
            // trip through the file and not the conversion. The conversion rules are held to
            // written-out results in SetFieldConvertsOrRefuses.
            ASSERT_TRUE(db::ConvertValue(schema.Field(f).type, rows[i][f], expected));
            EXPECT_EQ(rec[f], expected) << "row " << i << " field " << f;
        }
    }
    // The step of the loop counts a record even when the MoveNext beside it fails, so i ends as
    // the number of records read. Without this check a walk that stopped early would pass with
    // rows unread.
    EXPECT_EQ(i, 3);
}

// SetField converts what it is given into the field's type.
TEST_F(StoreSchema, SetFieldConvertsOrRefuses)
{
    struct Case {
        int field;  // of kAllTypes
        QVariant in;
        QVariant out;  // invalid: refused with ErrBadField
    };
    // Day 0 of a Date field. Two days later is therefore 2.0, and noon on the day after it is 1.5.
    const QDate epoch(1899, 12, 30);
    // Fractions are rounded before the range is checked: 255.4 becomes 255 and fits a Byte, while
    // 256 does not. True becomes -1 in a Long but a Boolean turned into text gives a word. Values
    // out of range are refused and not clipped or wrapped: 3e9 is over the Long's 2147483647, and
    // 40000 over the Integer's 32767.
    const Case cases[] = {
        {0, QVariant(qint64(5)), QVariant::fromValue<qint32>(5)},
        {0, QVariant(2.5), QVariant::fromValue<qint32>(2)},   // half to even
        {0, QVariant(3.5), QVariant::fromValue<qint32>(4)},
        {0, QVariant(-2.5), QVariant::fromValue<qint32>(-2)},
        {0, QVariant(QStringLiteral(" 42 ")), QVariant::fromValue<qint32>(42)},
        {0, QVariant(QStringLiteral("4.6")), QVariant::fromValue<qint32>(5)},
        {0, QVariant(true), QVariant::fromValue<qint32>(-1)},
        {0, QVariant(QStringLiteral("abc")), QVariant()},
        {0, QVariant(3e9), QVariant()},
        {0, QVariant(std::nan("")), QVariant()},
        {0, QVariant(), QVariant()},
        {1, QVariant(40000), QVariant()},
        {1, QVariant(-32768), QVariant::fromValue<qint16>(-32768)},
        {2, QVariant(256), QVariant()},
        {2, QVariant(-1), QVariant()},
        {2, QVariant(255.4), QVariant::fromValue<quint8>(255)},
        {3, QVariant(1e300), QVariant()},
        {3, QVariant(7), QVariant::fromValue<float>(7.0f)},
        {4, QVariant(qint32(123456)), QVariant::fromValue<double>(123456.0)},
        {4, QVariant(QStringLiteral("1e3")), QVariant::fromValue<double>(1000.0)},
        {4, QVariant(QStringLiteral("1,5")), QVariant()},  // never the locale's comma
        {5, QVariant(qint32(39000)), QVariant::fromValue<double>(39000.0)},  // a Long into a Date
        {5, QVariant(epoch.addDays(2)), QVariant::fromValue<double>(2.0)},
        {5, QVariant(QDateTime(epoch.addDays(1), QTime(12, 0))), QVariant::fromValue<double>(1.5)},
        {6, QVariant(12), QVariant(QStringLiteral("12"))},
        {6, QVariant(0.5), QVariant(QStringLiteral("0.5"))},
        {6, QVariant(false), QVariant(QStringLiteral("False"))},
        {7, QVariant(0), QVariant(false)},
        {7, QVariant(-1), QVariant(true)},
        {7, QVariant(QStringLiteral("true")), QVariant(true)},
        {7, QVariant(QStringLiteral("maybe")), QVariant()},
    };
    const db::Handle h = Create(kAllTypes);
    for (const Case& c : cases) {
        ASSERT_TRUE(db::AddNew(h));
        const bool ok = db::SetField(h, c.field, c.in);
        if (!c.out.isValid()) {
            EXPECT_FALSE(ok) << "field " << c.field << " in " << c.in.toString().toStdString();
            EXPECT_EQ(db::LastError(h), db::ErrBadField);
        } else {
            EXPECT_TRUE(ok) << "field " << c.field << " in " << c.in.toString().toStdString();
            const QVariant got = db::GetField(h, c.field);  // the pending value
            // The type is compared on its own because QVariant's == takes numbers of different
            // types as equal when their values are: a qint64 5 left unconverted would pass the
            // next line.
            EXPECT_EQ(got.metaType(), c.out.metaType()) << "field " << c.field;
            EXPECT_EQ(got, c.out) << "field " << c.field << " in " << c.in.toString().toStdString();
        }
        // Dropping the pending record lets the next case start from a fresh one, whether this
        // value was taken or refused, and nothing is ever committed to the table.
        db::CancelUpdate(h);
    }
}

TEST_F(StoreSchema, AnEditKeepsEveryFieldItDoesNotSet)
{
    // The added field puts a second text behind the first, so a change in the length of one has
    // another text of varying length that must survive it.
    const db::Handle h = Create(kAllTypes + QStringLiteral(",Second string"));
    const QList<QVariant> full{-7, 300, 200, 1.5f, 2.25, 45000.5, QStringLiteral("text \u00e9"), true,
                               QStringLiteral("second")};
    Add(h, full);
    // Each field changed alone: the others come through the edit, the
    // write and the file as they were.
    const QList<QVariant> changed{8, -2, 9, -0.5f, 1e10, 1.0, QStringLiteral(""), false,
                                  QStringLiteral("a longer second text")};
    // The changes pile up. In round f the fields up to f hold their new values and the later ones
    // still the first: after round 1 the record begins 8, -2, 200. Each round thus also checks
    // that earlier edits were really stored.
    QList<QVariant> expected = full;
    for (int f = 0; f < changed.size(); ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(db::MoveFirst(h));
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(db::SetField(h, f, changed[f]));
        expected[f] = changed[f];
        for (int g = 0; g < expected.size(); ++g) {
            EXPECT_EQ(db::GetField(h, g), expected[g]) << "pending field " << g;
        }
        db::Record pending;
        // While an edit is open, ReadRecord gives the record as it would be stored, with the
        // pending values in place, just as GetField does field by field.
        ASSERT_TRUE(db::ReadRecord(h, pending));
        EXPECT_EQ(pending, expected);
        ASSERT_TRUE(db::UpdateRecord(h));
        db::Record stored;
        // UpdateRecord leaves the handle on the record it wrote, so this reads the committed
        // values without a move.
        ASSERT_TRUE(db::ReadRecord(h, stored));
        EXPECT_EQ(stored, expected);
    }
    db::CloseDatabase(h);
    const db::Handle r = Open(db::ModeRead);
    db::Record onDisk;
    ASSERT_TRUE(db::ReadRecord(r, onDisk));
    EXPECT_EQ(onDisk, expected);
}

TEST_F(StoreSchema, AddNewStartsFromZeroAndWriteRecordIsAllOrNothing)
{
    const db::Handle h = Create(kAllTypes);
    ASSERT_TRUE(db::AddNew(h));
    // Nothing was set, so the new record is stored as it began: zeros, an empty text and False.
    ASSERT_TRUE(db::UpdateRecord(h));
    EXPECT_EQ(db::ReadRecordText(h), QStringLiteral("0\t0\t0\t0\t0\t0\t\tFalse"));

    ASSERT_TRUE(db::EditRecord(h));
    // One value that does not fit spoils the whole record.
    EXPECT_FALSE(db::WriteRecord(h, {1, 2, 3, 4, 5, 6, "seven", "maybe"}));
    EXPECT_EQ(db::LastError(h), db::ErrBadField);
    EXPECT_FALSE(db::WriteRecord(h, {1, 2, 3}));
    EXPECT_EQ(db::LastError(h), db::ErrBadField);
    // The first value of the refused record, 1, would have fitted, yet the field still reads 0:
    // nothing is taken over until all the values convert and their number is right. The edit stays
    // open after a refusal, so the WriteRecord below needs no new EditRecord.
    EXPECT_EQ(db::GetField(h, 0).toInt(), 0);
    ASSERT_TRUE(db::WriteRecord(h, {1, 2, 3, 4, 5, 6, "seven", true}));
    ASSERT_TRUE(db::UpdateRecord(h));
    EXPECT_EQ(db::ReadRecordText(h), QStringLiteral("1\t2\t3\t4\t5\t6\tseven\tTrue"));
    // The edit replaced the record in place; a second record would mean that it had been added
    // instead.
    EXPECT_EQ(db::RecordCount(h), 1);
}

TEST_F(StoreSchema, WritesWithoutAnEditAndOnReadOnlyHandlesAreRefused)
{
    const db::Handle h = Create(kPair);
    EXPECT_FALSE(db::SetField(h, 0, 1));
    EXPECT_EQ(db::LastError(h), db::ErrNotEditing);
    EXPECT_FALSE(db::WriteRecord(h, {1, "a"}));
    EXPECT_EQ(db::LastError(h), db::ErrNotEditing);
    EXPECT_FALSE(db::UpdateRecord(h));
    EXPECT_EQ(db::LastError(h), db::ErrNotEditing);
    EXPECT_FALSE(db::EditRecord(h));  // nothing current
    EXPECT_EQ(db::LastError(h), db::ErrNoRecord);
    Add(h, {1, "a"});
    ASSERT_TRUE(db::AddNew(h));
    EXPECT_FALSE(db::SetField(h, 2, 1));
    EXPECT_EQ(db::LastError(h), db::ErrBadField);
    db::CancelUpdate(h);
    // CancelUpdate has ended the edit, so there is nothing left to store.
    EXPECT_FALSE(db::UpdateRecord(h));
    db::CloseDatabase(h);

    const db::Handle r = Open(db::ModeRead);
    ASSERT_NE(r, 0);
    // The plus turns each lambda into a plain function pointer. Lambdas have a type of their own
    // each, and a braced list in a range-for needs one common type, so without the plus this would
    // not compile. A call added here must return bool like the others.
    for (auto write : {+[](db::Handle x) { return db::AddNew(x); }, +[](db::Handle x) { return db::EditRecord(x); },
                       +[](db::Handle x) { return db::DeleteRecord(x); },
                       +[](db::Handle x) { return db::DeleteAllRecords(x); },
                       +[](db::Handle x) { return db::SetRecordAttributes(x, 0x80); },
                       +[](db::Handle x) { return db::SetTableFlag(x, true); },
                       +[](db::Handle x) { return db::SortTable(x, "1"); }}) {
        EXPECT_FALSE(write(r));
        EXPECT_EQ(db::LastError(r), db::ErrReadOnly);
    }
    // The refused deletions must not have taken the record out of the table in memory either.
    EXPECT_EQ(db::RecordCount(r), 1);
}

// The number of a field, read without a QVariant: exactly what is stored,
// whichever way the record is held (a new record's pending values, the
// committed record, an edit that has not set the field).
TEST_F(StoreSchema, GetNumberFieldGivesEveryTypeExactly)
{
    struct Case {
        int field;  // of kAllTypes
        QVariant stored;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float floatNan = std::numeric_limits<float>::quiet_NaN();
    // The hexadecimal numbers are exact: 0.1f widened to double is 0x1.99999ap-4, which is not the
    // double 0.1. True reads as -1.0, as it does when converted into a Long. Field 6 has no case
    // because a text has no number; its refusal is in the next test.
    const Case cases[] = {
        {0, QVariant::fromValue<qint32>(std::numeric_limits<qint32>::min()), -2147483648.0},
        {0, QVariant::fromValue<qint32>(std::numeric_limits<qint32>::max()), 2147483647.0},
        {1, QVariant::fromValue<qint16>(-32768), -32768.0},
        {1, QVariant::fromValue<qint16>(32767), 32767.0},
        {2, QVariant::fromValue<quint8>(255), 255.0},
        {2, QVariant::fromValue<quint8>(160), 160.0},
        {3, QVariant::fromValue<float>(0.1f), 0x1.99999ap-4},
        {3, QVariant::fromValue<float>(std::numeric_limits<float>::max()), 0x1.fffffep+127},
        {3, QVariant::fromValue<float>(std::numeric_limits<float>::denorm_min()), 0x1p-149},
        {3, QVariant::fromValue<float>(-0.0f), -0.0},
        {3, QVariant::fromValue<float>(floatNan), double(floatNan)},
        {4, QVariant::fromValue<double>(std::numeric_limits<double>::denorm_min()), 0x1p-1074},
        {4, QVariant::fromValue<double>(-1e308), -1e308},
        {4, QVariant::fromValue<double>(-0.0), -0.0},
        {4, QVariant::fromValue<double>(nan), nan},
        {4, QVariant::fromValue<double>(1234567.01), 1234567.01},
        {5, QVariant::fromValue<double>(39000.75), 39000.75},  // 18:00
        {5, QVariant::fromValue<double>(45000.0 + 1.0 / 86400), 45000.0 + 1.0 / 86400},
        {5, QVariant::fromValue<double>(2958465.99998843), 2958465.99998843},
        {5, QVariant::fromValue<double>(-657434.0), -657434.0},
        {7, QVariant(true), -1.0},
        {7, QVariant(false), 0.0},
    };
    // Bit for bit: -0.0 is not 0.0, a NaN is its own NaN.
    auto same = [](double a, double b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    const db::Handle h = Create(kAllTypes);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " value " << c.stored.toString().toStdString());
        // None of the expected values is 42, so a call that reports success without writing its
        // result is noticed. It is set again before each of the later reads for the same reason.
        double value = 42;
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, c.field, c.stored));
        EXPECT_TRUE(db::GetNumberField(h, c.field, value));
        EXPECT_EQ(db::LastError(h), db::ErrNone);
        EXPECT_PRED2(same, value, c.expected) << "pending";
        ASSERT_TRUE(db::UpdateRecord(h));

        value = 42;
        EXPECT_TRUE(db::GetNumberField(h, c.field, value));
        EXPECT_PRED2(same, value, c.expected) << "committed";

        ASSERT_TRUE(db::EditRecord(h));
        value = 42;
        EXPECT_TRUE(db::GetNumberField(h, c.field, value));
        EXPECT_PRED2(same, value, c.expected) << "edit, field not set";
        db::CancelUpdate(h);
    }
}

TEST_F(StoreSchema, GetNumberFieldRefusesTextsBadIndexesAndNoRecord)
{
    const db::Handle h = Create(kAllTypes);
    Add(h, {1, 2, 3, 4.0f, 5.0, 6.0, QStringLiteral("7"), true});
    struct Case {
        qint32 field;
        qint32 error;
    };
    const Case onRecord[] = {
        {6, db::ErrBadField},  // the text, even one that reads as a number
        {-1, db::ErrBadField},
        {8, db::ErrBadField},
        {std::numeric_limits<qint32>::max(), db::ErrBadField},
        {0 | db::FieldNameFlag, db::ErrBadField},
        {2 | db::FieldTypeNameFlag, db::ErrBadField},
    };
    // Past the end the field is still checked first, as GetField does.
    const Case pastTheEnd[] = {
        {0, db::ErrNoRecord},
        {7, db::ErrNoRecord},
        {6, db::ErrBadField},
        {8, db::ErrBadField},
    };
    auto check = [&](const Case& c) {
        SCOPED_TRACE(testing::Message() << "field " << c.field);
        double value = 42;
        // A call that leaves another code first, so the code seen is this call's.
        db::GetNumberField(h, c.error == db::ErrBadField ? 0 : 8, value);
        // Makes sure that the call above left a different code. For an expected ErrBadField it
        // read field 0, which gives ErrNone on the record and ErrNoRecord past the end; for an
        // expected ErrNoRecord it asked for field 8, which gives ErrBadField.
        ASSERT_NE(db::LastError(h), c.error);
        value = 42;
        EXPECT_FALSE(db::GetNumberField(h, c.field, value));
        EXPECT_EQ(db::LastError(h), c.error);
        // A refused read overwrites the caller's variable with 0 and does not leave the 42, so a
        // caller that ignores the result gets no value from an earlier read.
        EXPECT_EQ(value, 0.0);
    };
    for (const Case& c : onRecord) {
        check(c);
    }
    // The table has one record and the handle stands on it, so this move fails and leaves the
    // handle past the end, where the next cases need it.
    ASSERT_FALSE(db::MoveNext(h));
    for (const Case& c : pastTheEnd) {
        check(c);
    }
    double value = 0;

    // A pending new record is read even with no record current.
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, 2, quint8(200)));
    EXPECT_TRUE(db::GetNumberField(h, 2, value));
    EXPECT_EQ(value, 200.0);
    EXPECT_TRUE(db::GetNumberField(h, 0, value));
    EXPECT_EQ(value, 0.0);  // not set: the fresh record's zero
    EXPECT_EQ(db::LastError(h), db::ErrNone);
    // With the pending record gone the handle is past the end again, so the same field that just
    // gave 200 now has no record to come from.
    db::CancelUpdate(h);
    EXPECT_FALSE(db::GetNumberField(h, 2, value));
    EXPECT_EQ(db::LastError(h), db::ErrNoRecord);

    // A pending edit of a field is read, the other fields as stored.
    ASSERT_TRUE(db::MoveFirst(h));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 4, QStringLiteral("-2.5")));
    ASSERT_TRUE(db::SetField(h, 7, false));
    // Indexed by field. The 0 at index 6 only fills the place of the text field, which the loop
    // leaves out. The text "-2.5" was converted when it was set, so it reads back as a number.
    const double expected[] = {1, 2, 3, 4, -2.5, 6, 0, 0};
    for (int f : {0, 1, 2, 3, 4, 5, 7}) {
        EXPECT_TRUE(db::GetNumberField(h, f, value)) << f;
        EXPECT_EQ(value, expected[f]) << f;
    }

    // An empty table and a closed handle.
    const db::Handle empty = Create(kAllTypes, QStringLiteral("Empty"));
    EXPECT_FALSE(db::GetNumberField(empty, 0, value));
    EXPECT_EQ(db::LastError(empty), db::ErrNoRecord);
    db::CloseDatabase(empty);
    value = 42;
    // A closed handle is refused like an unknown one, and the result is zeroed here as well.
    // LastError can still be asked about it.
    EXPECT_FALSE(db::GetNumberField(empty, 0, value));
    EXPECT_EQ(db::LastError(empty), db::ErrBadHandle);
    EXPECT_EQ(value, 0.0);
}

TEST_F(StoreSchema, BadHandlesFailQuietly)
{
    EXPECT_FALSE(db::MoveFirst(12345));
    // An unknown handle counts as being at the end, so a loop that runs until IsEOF stops at once
    // when its table did not open.
    EXPECT_TRUE(db::IsEOF(12345));
    EXPECT_EQ(db::LastError(12345), db::ErrBadHandle);
    EXPECT_EQ(db::RecordCount(0), 0);
    EXPECT_FALSE(db::GetField(0, 0).isValid());
    // 0 is what a failed open returns, so closing it has to be harmless: cleanup code may close a
    // handle without asking whether the open succeeded.
    db::CloseDatabase(0);
    // A handle that was just in use, once closed, is as unknown.
    const db::Handle h = Create(kPair);
    Add(h, {1, "one"});
    // This read makes h the handle used last before it is closed. If a lookup were remembered
    // between calls, the reads after the close would show whether closing forgets it.
    EXPECT_EQ(db::GetField(h, 0).toInt(), 1);
    db::CloseDatabase(h);
    EXPECT_FALSE(db::GetField(h, 0).isValid());
    EXPECT_EQ(db::LastError(h), db::ErrBadHandle);
    EXPECT_EQ(db::RecordCount(h), 0);
}

}  // namespace
}  // namespace storetest
