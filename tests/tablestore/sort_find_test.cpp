// Sort order, its upkeep on every write, and FindFirst.
#include "store_test_util.h"

#include "platform/tablestore/field_value.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace storetest {
namespace {

using StoreSort = StoreTest;

const QString kCategories = QStringLiteral("CategoryID long,Order integer,Name string,CategoryFatherID long");

TEST_F(StoreSort, SortIsStableByIndexesOrNames)
{
    const db::Handle h = Create(kCategories);
    // ID, Order, Name, Father
    const QList<QList<QVariant>> rows = {
        {1, 2, "b", 0}, {2, 1, "a", 5}, {3, 1, "c", 0}, {4, 2, "d", 5}, {5, 1, "e", 0}, {6, 2, "f", 0},
    };
    QList<qint32> ids;
    for (const auto& r : rows) {
        ids << Add(h, r);
    }
    EXPECT_EQ(db::SortKeys(h), QString());
    ASSERT_TRUE(db::SortTable(h, "3,1"));
    EXPECT_EQ(db::LastError(h), db::ErrNone);
    EXPECT_EQ(db::SortKeys(h), "3,1");
    // Father, then Order; equal keys keep their earlier order (3 before 5).
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{3, 5, 1, 6, 2, 4}));

    // By a name; stable against the order just made.
    ASSERT_TRUE(db::SortTable(h, "CategoryFatherID"));
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{3, 5, 1, 6, 2, 4}));
    ASSERT_TRUE(db::SortTable(h, "Order"));
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{3, 5, 2, 1, 6, 4}));

    // Identifiers stay with their records.
    for (int i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(db::GoToRecordID(h, ids[i]));
        EXPECT_EQ(db::GetField(h, 0).toInt(), rows[i][0].toInt());
    }

    EXPECT_FALSE(db::SortTable(h, "9"));
    EXPECT_EQ(db::LastError(h), db::ErrBadSchema);
    EXPECT_FALSE(db::SortTable(h, "NoSuchField"));
    EXPECT_FALSE(db::SortTable(h, ""));
    EXPECT_EQ(db::SortKeys(h), "Order");  // a refused sort changes nothing

    db::CloseDatabase(h);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(db::SortKeys(r), "Order");
    EXPECT_EQ(Column(r, 0), (QList<QVariant>{3, 5, 2, 1, 6, 4}));
    // Sorting a read-only table by the keys it has is a success.
    EXPECT_TRUE(db::SortTable(r, "Order"));
}

// Whether a table is kept in an order is decided by the fields the keys
// name, not by how the text names them.
TEST_F(StoreSort, IsSortedByComparesTheFieldsTheKeysName)
{
    const db::Handle h = Create(kCategories);
    Add(h, {1, 2, "b", 0});
    EXPECT_FALSE(db::IsSortedBy(h, "0"));  // never sorted
    ASSERT_TRUE(db::SortTable(h, "CategoryFatherID,Order"));
    struct Case {
        const char* keys;
        bool sorted;
    };
    const Case cases[] = {
        {"CategoryFatherID,Order", true}, {"3,1", true}, {" 3 , Order ", true},
        {"categoryfatherid,ORDER", true}, {"3", false}, {"3,1,0", false},
        {"1,3", false}, {"Order,CategoryFatherID", false}, {"3,9", false},
        {"", false}, {"NoSuchField", false},
    };
    db::GetField(h, 9);  // a failed call: the query leaves its code as it was
    ASSERT_EQ(db::LastError(h), db::ErrBadField);
    for (const Case& c : cases) {
        EXPECT_EQ(db::IsSortedBy(h, c.keys), c.sorted) << c.keys;
        EXPECT_EQ(db::LastError(h), db::ErrBadField) << c.keys;
    }
    // From the file, on a handle that may only read.
    db::CloseDatabase(h);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_TRUE(db::IsSortedBy(r, "3,1"));
    EXPECT_FALSE(db::IsSortedBy(r, "1,3"));
    db::CloseDatabase(r);
    EXPECT_FALSE(db::IsSortedBy(r, "3,1"));  // closed
}

TEST_F(StoreSort, WritesKeepTheOrder)
{
    const db::Handle h = Create(kCategories);
    ASSERT_TRUE(db::SortTable(h, "3,1"));
    Add(h, {1, 1, "x", 10});
    Add(h, {2, 1, "x", 20});
    Add(h, {3, 1, "x", 0});
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{3, 1, 2}));

    // A new record with equal keys goes after the records it equals, and
    // stays current where it landed.
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::WriteRecord(h, {4, 1, "y", 10}));
    ASSERT_TRUE(db::UpdateRecord(h));
    EXPECT_EQ(db::CurrentRecordIndex(h), 2);
    EXPECT_EQ(db::GetField(h, 0).toInt(), 4);
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{3, 1, 4, 2}));

    // A changed key moves the record; it stays current.
    ASSERT_TRUE(db::FindFirst(h, 0, 3));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 3, 15));
    ASSERT_TRUE(db::UpdateRecord(h));
    EXPECT_EQ(db::GetField(h, 0).toInt(), 3);
    EXPECT_EQ(db::CurrentRecordIndex(h), 2);
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{1, 4, 3, 2}));

    // A change outside the keys leaves the record where it is, even among
    // equal neighbours.
    ASSERT_TRUE(db::FindFirst(h, 0, 1));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 2, "renamed"));
    ASSERT_TRUE(db::UpdateRecord(h));
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{1, 4, 3, 2}));

    // The same holds after reopening (the keys are in the file).
    db::CloseDatabase(h);
    const db::Handle again = Open();
    Add(again, {5, 0, "z", 12});
    EXPECT_EQ(Column(again, 0), (QList<QVariant>{1, 4, 5, 3, 2}));
}

TEST_F(StoreSort, TextsSortByTheFixedCollation)
{
    const db::Handle h = Create(kPair);
    const QStringList names{"banana", "Apple", "apple", "Banana", "cherry", "\u00c9clair", "\u00e9clair", "",
                            "B", "a", "\u05d0", "Zulu"};
    for (int i = 0; i < names.size(); ++i) {
        Add(h, {i, names[i]});
    }
    ASSERT_TRUE(db::SortTable(h, "1"));
    QStringList sorted;
    for (const QVariant& v : Column(h, 1)) {
        sorted << v.toString();
    }
    // Letter case folded first, then code units break ties (upper before lower).
    const QStringList expected{"", "a", "Apple", "apple", "B", "Banana", "banana", "cherry", "Zulu",
                               "\u00c9clair", "\u00e9clair", "\u05d0"};
    EXPECT_EQ(sorted, expected);
    // The order is total: only identical texts compare equal.
    EXPECT_NE(db::CompareText(u"Apple", u"apple"), 0);
    EXPECT_EQ(db::CompareText(u"apple", u"apple"), 0);
    EXPECT_LT(db::CompareText(u"apple", u"Apples"), 0);
}

TEST_F(StoreSort, NumbersSortByValueAcrossTypes)
{
    const db::Handle h = Create(QStringLiteral("I integer,D double,F boolean"));
    const QList<QList<QVariant>> rows = {{5, 2.5, false}, {-3, -1e10, true}, {100, 0.0, false}, {0, 1e-9, true}};
    for (const auto& r : rows) {
        Add(h, r);
    }
    ASSERT_TRUE(db::SortTable(h, "0"));
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{qint16(-3), qint16(0), qint16(5), qint16(100)}));
    ASSERT_TRUE(db::SortTable(h, "1"));
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{qint16(-3), qint16(100), qint16(0), qint16(5)}));
    // True is -1, so it sorts first; stable within.
    ASSERT_TRUE(db::SortTable(h, "2"));
    EXPECT_EQ(Column(h, 0), (QList<QVariant>{qint16(-3), qint16(0), qint16(100), qint16(5)}));
}

// Every byte of the numbers matters to the order, and so do the values
// that compare unlike their bits: -0 equals 0, every NaN equals every other
// and comes last.
TEST_F(StoreSort, NumbersSortStablyWhateverTheirBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<double> specials{0.0, -0.0, inf, -inf, nan, -nan, 1e-300, -1e-300, 45000.5, 45000.25};
    const db::Handle h = Create(QStringLiteral("Tag long,D double"));
    std::mt19937 random(7);
    std::vector<std::pair<double, qint32>> model;
    for (qint32 tag = 1; tag <= 3000; ++tag) {
        const double d = tag % 3 == 0 ? specials[qsizetype(random() % specials.size())]
                                      : std::ldexp(double(random() % 2001) - 1000.0, int(random() % 80) - 40);
        Add(h, {tag, d});
        model.emplace_back(d, tag);
    }
    std::stable_sort(model.begin(), model.end(),
                     [](const auto& a, const auto& b) { return db::CompareNumbers(a.first, b.first) < 0; });
    QList<QVariant> expected;
    for (const auto& m : model) {
        expected << m.second;
    }
    ASSERT_TRUE(db::SortTable(h, "D"));
    EXPECT_EQ(Column(h, 0), expected);
    db::CloseDatabase(h);
    // Read back from the file, where the records stay in the order they were written.
    const db::Handle r = Open(db::ModeReadWrite);
    ASSERT_TRUE(db::SortTable(r, "Tag"));
    ASSERT_TRUE(db::SortTable(r, "D"));
    EXPECT_EQ(Column(r, 0), expected);
}

// A large file is mapped, and a sort reads its keys from the file through a
// small buffer: the order must be the one reading each record gives, with
// records larger than the buffer, keys that differ in every byte or in a
// few (days), a table no longer in file order, and a record that does not
// match its schema, which reads as zeros.
TEST_F(StoreSort, NumberSortsOfAMappedFileMatchTheModel)
{
    struct Row {
        qint32 tag;
        double d;
        double day;
    };
    std::vector<Row> model;
    const db::Handle h = Create(QStringLiteral("Tag long,D double,Day date,Txt string"));
    std::mt19937 random(11);
    db::BeginCommitGroup();
    for (qint32 tag = 1; tag <= 6000; ++tag) {
        const Row row{tag, std::ldexp(double(random() % 2001) - 1000.0, int(random() % 80) - 40),
                      40000.0 + double(random() % 4000)};
        const int length = tag % 1000 == 0 ? 40000 : 20 + int(random() % 40);
        Add(h, {row.tag, row.d, row.day, QString(length, QChar(u'a' + tag % 26))});
        model.push_back(row);
    }
    ASSERT_TRUE(db::EndCommitGroup());
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases());
    db::AbandonAllTablesForTest();

    QByteArray b = ReadBytes(PdbFile());
    ASSERT_GT(b.size(), 256 * 1024);  // mapped
    // The 101st record's text length no longer matches its size.
    const quint32 damaged = qFromBigEndian<quint32>(b.constData() + 78 + 8 * 100);
    qToLittleEndian<quint32>(1, b.data() + damaged + 20);
    Reseal(b);
    WriteBytes(PdbFile(), b);
    model[100] = {0, 0.0, 0.0};

    auto sortModel = [&](double Row::*key) {
        std::stable_sort(model.begin(), model.end(),
                         [key](const Row& x, const Row& y) { return db::CompareNumbers(x.*key, y.*key) < 0; });
        QList<QVariant> tags;
        for (const Row& row : model) {
            tags << row.tag;
        }
        return tags;
    };
    const db::Handle r = Open();
    ASSERT_NE(r, 0) << db::LastOpenError();
    ASSERT_TRUE(db::SortTable(r, "D"));
    EXPECT_EQ(Column(r, 0), sortModel(&Row::d));
    ASSERT_TRUE(db::SortTable(r, "Day"));
    EXPECT_EQ(Column(r, 0), sortModel(&Row::day));
}

TEST_F(StoreSort, FindFirstOnTheLeadingKey)
{
    const db::Handle h = Create(QStringLiteral("When date,ID long,Name string"));
    ASSERT_TRUE(db::SortTable(h, "0,1"));
    for (const auto& r : QList<QList<QVariant>>{{30.0, 1, "c"}, {10.0, 2, "a"}, {20.0, 3, "b"}, {20.0, 4, "b2"},
                                               {20.0, 2, "b1"}}) {
        Add(h, r);
    }
    // The first of several equal keys; a Long finds a Date.
    ASSERT_TRUE(db::FindFirst(h, 0, qint32(20)));
    EXPECT_EQ(db::LastError(h), db::ErrNone);
    EXPECT_EQ(db::GetField(h, 2).toString(), "b1");
    EXPECT_EQ(db::CurrentRecordIndex(h), 1);

    // A miss stands on the first greater record.
    EXPECT_FALSE(db::FindFirst(h, 0, 15));
    EXPECT_EQ(db::LastError(h), db::ErrNotFound);
    EXPECT_EQ(db::GetField(h, 2).toString(), "b1");
    EXPECT_FALSE(db::FindFirst(h, 0, 20.5));
    EXPECT_EQ(db::GetField(h, 2).toString(), "c");
    EXPECT_FALSE(db::FindFirst(h, 0, 5));
    EXPECT_EQ(db::CurrentRecordIndex(h), 0);
    // Past every key: EOF.
    EXPECT_FALSE(db::FindFirst(h, 0, 31));
    EXPECT_EQ(db::LastError(h), db::ErrNotFound);
    EXPECT_TRUE(db::IsEOF(h));
    // A value that is no number at all.
    ASSERT_TRUE(db::MoveFirst(h));
    EXPECT_FALSE(db::FindFirst(h, 0, "soon"));
    EXPECT_EQ(db::LastError(h), db::ErrBadField);
    EXPECT_EQ(db::CurrentRecordIndex(h), 0);
    EXPECT_FALSE(db::FindFirst(h, 7, 1));
    EXPECT_EQ(db::LastError(h), db::ErrBadField);
}

TEST_F(StoreSort, FindFirstOnOtherFieldsScansInSortOrder)
{
    const db::Handle h = Create(QStringLiteral("When date,ID long,Name string"));
    ASSERT_TRUE(db::SortTable(h, "0"));
    for (const auto& r :
         QList<QList<QVariant>>{{3.0, 7, "Abc"}, {1.0, 7, "abc"}, {2.0, 8, "abc"}, {4.0, 9, "x"}}) {
        Add(h, r);
    }
    ASSERT_TRUE(db::FindFirst(h, 1, 7));
    EXPECT_EQ(db::GetField(h, 0).toDouble(), 1.0);  // the first in sort order
    // Texts compare exactly.
    ASSERT_TRUE(db::FindFirst(h, 2, "Abc"));
    EXPECT_EQ(db::GetField(h, 0).toDouble(), 3.0);
    ASSERT_TRUE(db::FindFirst(h, 2, "abc"));
    EXPECT_EQ(db::GetField(h, 0).toDouble(), 1.0);
    // A miss on any other field stands past the end.
    EXPECT_FALSE(db::FindFirst(h, 2, "ABC"));
    EXPECT_EQ(db::LastError(h), db::ErrNotFound);
    EXPECT_TRUE(db::IsEOF(h));
    EXPECT_FALSE(db::FindFirst(h, 1, 8.5));
    EXPECT_TRUE(db::IsEOF(h));
    // Numbers as texts and texts as numbers.
    ASSERT_TRUE(db::FindFirst(h, 1, "9"));
    EXPECT_EQ(db::GetField(h, 2).toString(), "x");
}

// A search on a field that is not the leading key may tell a miss from the
// field's least and greatest value: after every kind of write, on either
// of two handles, after DeleteAllRecords and after the table was read again
// from its file (mapped), it finds what a walk in sort order finds.
TEST_F(StoreSort, FindFirstOnOtherFieldsAgreesWithAWalkThroughEveryWrite)
{
    db::Handle a = Create(QStringLiteral("Key long,V double,Txt string"));
    ASSERT_TRUE(db::SortTable(a, "0"));
    db::Handle b = Open();
    ASSERT_NE(b, 0);
    std::mt19937 random(5);
    const QString filler(60, QLatin1Char('f'));  // the file read back is mapped
    db::BeginCommitGroup();
    for (int i = 0; i < 3000; ++i) {
        Add(a, {int(random() % 500), double(int(random() % 200) - 100), filler});
    }
    ASSERT_TRUE(db::EndCommitGroup());

    // Values below, inside and above the ones stored, and those written.
    std::set<double> asked = {-1e9, -101, -100, -0.0, 0.5, 99, 100, 1e9};
    auto check = [&](const char* step) {
        const QList<QVariant> values = Column(a, 1);
        for (const double v : asked) {
            const auto it = std::find_if(values.begin(), values.end(),
                                         [&](const QVariant& x) { return x.toDouble() == v; });
            const db::Handle h = random() % 2 ? a : b;
            const bool found = db::FindFirst(h, 1, v);
            ASSERT_EQ(found, it != values.end()) << step << " value " << v;
            if (found) {
                EXPECT_EQ(db::CurrentRecordIndex(h), qint32(it - values.begin())) << step << " value " << v;
            } else {
                EXPECT_EQ(db::LastError(h), db::ErrNotFound);
                EXPECT_TRUE(db::IsEOF(h)) << step << " value " << v;
            }
        }
    };
    check("first search");
    for (int step = 0; step < 400; ++step) {
        const db::Handle h = random() % 2 ? a : b;
        const double v = double(int(random() % 4001) - 2000) / (random() % 3 + 1);
        asked.insert(v);
        const int kind = int(random() % 20);
        if (kind < 8 || db::RecordCount(h) == 0) {
            Add(h, {int(random() % 500), v, QStringLiteral("n")});
        } else if (kind < 15) {
            ASSERT_TRUE(db::GoToRecordIndex(h, qint32(random() % quint32(db::RecordCount(h)))));
            ASSERT_TRUE(db::EditRecord(h));
            ASSERT_TRUE(db::SetField(h, 1, v));
            if (kind == 14) {
                ASSERT_TRUE(db::SetField(h, 0, int(random() % 500)));  // the record moves too
            }
            ASSERT_TRUE(db::UpdateRecord(h));
        } else if (kind < 19) {
            ASSERT_TRUE(db::GoToRecordIndex(h, qint32(random() % quint32(db::RecordCount(h)))));
            ASSERT_TRUE(db::DeleteRecord(h));
        } else if (step % 3 == 0) {
            ASSERT_TRUE(db::DeleteAllRecords(h));
        } else {
            // Read again from the file alone.
            db::CloseDatabase(a);
            db::CloseDatabase(b);
            ASSERT_TRUE(db::CheckpointDatabases());
            db::AbandonAllTablesForTest();
            a = Open();
            b = Open();
            ASSERT_NE(a, 0);
            ASSERT_NE(b, 0);
        }
        check(kind < 8 ? "add" : kind < 15 ? "edit" : kind < 19 ? "delete" : "delete all or read again");
    }
}

TEST_F(StoreSort, FindFirstOnATextKeyAndOnAnUnsortedTable)
{
    const db::Handle h = Create(kPair);
    for (const char* n : {"delta", "Alpha", "charlie", "bravo", "alpha"}) {
        Add(h, {1, QString::fromLatin1(n)});
    }
    // Without keys: a scan in the order of addition.
    ASSERT_TRUE(db::FindFirst(h, 1, "alpha"));
    EXPECT_EQ(db::CurrentRecordIndex(h), 4);
    ASSERT_TRUE(db::SortTable(h, "Name"));
    ASSERT_TRUE(db::FindFirst(h, 1, "alpha"));
    EXPECT_EQ(db::GetField(h, 1).toString(), "alpha");
    ASSERT_TRUE(db::FindFirst(h, 1, "Alpha"));
    EXPECT_EQ(db::GetField(h, 1).toString(), "Alpha");
    EXPECT_FALSE(db::FindFirst(h, 1, "ALPHA"));
    // "ALPHA" sorts before "Alpha": the miss stands on it.
    EXPECT_EQ(db::GetField(h, 1).toString(), "Alpha");
    EXPECT_FALSE(db::FindFirst(h, 1, "c"));
    EXPECT_EQ(db::GetField(h, 1).toString(), "charlie");
}

TEST_F(StoreSort, LargeTableStaysSortedThroughRandomWrites)
{
    const db::Handle h = Create(QStringLiteral("K long,V string"));
    ASSERT_TRUE(db::SortTable(h, "0"));
    std::multiset<int> model;
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 16);
    };
    for (int i = 0; i < 3000; ++i) {
        const int k = next() % 500;
        Add(h, {k, "v"});
        model.insert(k);
        if (i % 3 == 0) {
            const int gone = next() % 500;
            if (db::FindFirst(h, 0, gone)) {
                ASSERT_TRUE(db::DeleteRecord(h));
                model.erase(model.find(gone));
            }
        }
        if (i % 5 == 0) {
            const int from = next() % 500;
            const int to = next() % 500;
            if (db::FindFirst(h, 0, from)) {
                ASSERT_TRUE(db::EditRecord(h));
                ASSERT_TRUE(db::SetField(h, 0, to));
                ASSERT_TRUE(db::UpdateRecord(h));
                ASSERT_EQ(db::GetField(h, 0).toInt(), to);
                model.erase(model.find(from));
                model.insert(to);
            }
        }
    }
    QList<QVariant> expected;
    for (int k : model) {
        expected << k;
    }
    EXPECT_EQ(Column(h, 0), expected);
    for (int k = 0; k < 500; k += 7) {
        const bool there = model.count(k) > 0;
        EXPECT_EQ(db::FindFirst(h, 0, k), there);
        if (!there) {
            const auto above = model.upper_bound(k);
            if (above == model.end()) {
                EXPECT_TRUE(db::IsEOF(h));
            } else {
                EXPECT_EQ(db::GetField(h, 0).toInt(), *above);
            }
        } else {
            EXPECT_EQ(db::CurrentRecordIndex(h), int(std::distance(model.begin(), model.lower_bound(k))));
        }
    }
}

TEST_F(StoreSort, WritesLandAfterEqualKeysWhereverTheCursorStands)
{
    // The writer's cursor is where the search for a new place starts; the
    // place must not depend on it. Few keys, so most writes meet equals.
    const db::Handle h = Create(QStringLiteral("K long,Seq long"));
    ASSERT_TRUE(db::SortTable(h, "K"));
    std::vector<std::pair<int, int>> model;  // (key, sequence), in table order
    quint32 seed = 777;
    auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(below));
    };
    auto place = [&](int key, int seq) {
        const auto at = std::upper_bound(model.begin(), model.end(), key,
                                         [](int k, const std::pair<int, int>& r) { return k < r.first; });
        model.insert(at, {key, seq});
    };
    for (int seq = 1; seq <= 2000; ++seq) {
        if (!model.empty()) {
            ASSERT_TRUE(db::GoToRecordIndex(h, next(int(model.size()))));
        }
        if (seq % 7 == 0 && !model.empty()) {
            // A changed key moves the record behind its new equals.
            const int index = db::CurrentRecordIndex(h);
            const int key = next(40);
            ASSERT_TRUE(db::EditRecord(h));
            ASSERT_TRUE(db::SetField(h, 0, key));
            ASSERT_TRUE(db::UpdateRecord(h));
            // An unchanged key keeps its place.
            if (model[size_t(index)].first != key) {
                const int moved = model[size_t(index)].second;
                model.erase(model.begin() + index);
                place(key, moved);
            }
            continue;
        }
        const int key = next(40);
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, key));
        ASSERT_TRUE(db::SetField(h, 1, seq));
        ASSERT_TRUE(db::UpdateRecord(h));
        place(key, seq);
    }
    QStringList expected;
    for (const auto& [key, seq] : model) {
        expected << QStringLiteral("%1|%2").arg(key).arg(seq);
    }
    EXPECT_EQ(Rows(h), expected);
}

}  // namespace
}  // namespace storetest
