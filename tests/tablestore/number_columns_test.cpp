// Numeric fields of a run of records read in one call: the same numbers a
// walk with GetNumberField reads, in sort order, with the attributes.
#include "store_test_util.h"

#include "platform/tablestore/number_columns.h"
#include "platform/tablestore/store_tuning.h"

#include <QFile>

namespace storetest {
namespace {

using NumberColumns = StoreTest;

TEST_F(NumberColumns, GiveWhatAWalkReadsForEveryRange)
{
    const db::Handle h = Create(kAllTypes);
    for (int i = 0; i < 40; ++i) {
        Add(h, {(i * 7) % 40, -i, i % 256, i / 4.0f, i * 1.25, 40000.5 + i, "t", i % 3 == 0});
    }
    ASSERT_TRUE(db::SortTable(h, "L"));
    ASSERT_TRUE(db::GoToRecordIndex(h, 5));
    ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
    const std::vector<qint32> fields = {0, 1, 2, 3, 4, 5, 7};
    struct Range {
        qint32 from;
        qint32 count;
        qint32 first;  // the records expected
        qint32 end;
    };
    const Range ranges[] = {{0, -1, 0, 40}, {3, 10, 3, 13}, {35, 10, 35, 40}, {40, 5, 40, 40}, {-4, 2, 0, 2},
                            {7, 0, 7, 7}};
    // The cursor and a pending edit are left alone.
    ASSERT_TRUE(db::GoToRecordIndex(h, 9));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 4, 1e9));
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.from << " " << r.count);
        std::vector<double> values;
        std::vector<quint8> attributes;
        ASSERT_TRUE(db::ReadNumberColumns(h, r.from, r.count, fields, values, &attributes));
        ASSERT_EQ(values.size(), std::size_t(r.end - r.first) * fields.size());
        ASSERT_EQ(attributes.size(), std::size_t(r.end - r.first));
        const db::Handle walk = Open(db::ModeRead);
        for (qint32 i = r.first; i < r.end; ++i) {
            ASSERT_TRUE(db::GoToRecordIndex(walk, i));
            for (std::size_t j = 0; j < fields.size(); ++j) {
                double expected = 0;
                ASSERT_TRUE(db::GetNumberField(walk, fields[j], expected));
                EXPECT_EQ(values[std::size_t(i - r.first) * fields.size() + j], expected) << i << " " << j;
            }
            EXPECT_EQ(attributes[std::size_t(i - r.first)], db::RecordAttributes(walk)) << i;
        }
        db::CloseDatabase(walk);
    }
    EXPECT_EQ(db::CurrentRecordIndex(h), 9);
    double pending = 0;
    ASSERT_TRUE(db::GetNumberField(h, 4, pending));
    EXPECT_EQ(pending, 1e9);
    db::CloseDatabase(h);
}

// The process's resident set in KiB (VmRSS), 0 when unread.
long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (QByteArray line; !(line = status.readLine()).isEmpty();) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// A walk over a large table in steps lets the pages of the file it read go
// after each step, so that it holds a step's worth whatever the table's size;
// what is read again comes back the same from the file.
TEST_F(NumberColumns, AWalkLetsGoTheFilesPagesItRead)
{
    // About 8 MB of records, folded into the table's file, which the next
    // opening reads in place.
    const QString name(2000, QLatin1Char('n'));
    {
        const db::Handle h = Create(kPair);
        db::BeginCommitGroup();
        for (int i = 0; i < 2000; ++i) {
            Add(h, {i, name});
        }
        ASSERT_TRUE(db::EndCommitGroup());
        db::SetFoldThreshold(1);
        db::CloseDatabase(h);
    }
    db::AbandonAllTablesForTest();
    const db::Handle h = Open(db::ModeRead);
    ASSERT_NE(h, 0);
    const long opened = ResidentKiB();
    std::vector<double> keys;
    ASSERT_TRUE(db::ReadNumberColumns(h, 0, -1, {0}, keys));
    const long walked = ResidentKiB();
    db::ReleaseReadPages(h);
    const long released = ResidentKiB();
    ASSERT_GT(opened, 0);
    EXPECT_GE(walked - opened, 4096) << "the walk did not read the file in place";
    EXPECT_GE(walked - released, 4096);

    std::vector<double> again;
    ASSERT_TRUE(db::ReadNumberColumns(h, 0, -1, {0}, again));
    ASSERT_EQ(again.size(), std::size_t(2000));
    EXPECT_EQ(again, keys);
    EXPECT_EQ(again.back(), 1999);
    ASSERT_TRUE(db::GoToRecordIndex(h, 1999));
    EXPECT_EQ(db::GetField(h, 1).toString(), name);
    db::CloseDatabase(h);
}

TEST_F(NumberColumns, ATextFieldOrAFieldOutOfRangeIsRefused)
{
    const db::Handle h = Create(kAllTypes);
    Add(h, {1, 2, 3, 4.0f, 5.0, 6.0, "t", true});
    std::vector<double> values{1};
    for (const qint32 field : {6, 8, -1}) {
        EXPECT_FALSE(db::ReadNumberColumns(h, 0, -1, {0, field}, values));
        EXPECT_EQ(db::LastError(h), db::ErrBadField);
        EXPECT_TRUE(values.empty());
    }
    EXPECT_FALSE(db::ReadNumberColumns(h + 100, 0, -1, {0}, values));
    db::CloseDatabase(h);
}

}  // namespace
}  // namespace storetest
