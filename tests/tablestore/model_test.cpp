// Random work against a plain model of the table: order upkeep, identifiers,
// reopening after a clean close and after a crash, several handles.
#include "store_test_util.h"

#include "platform/tablestore/field_value.h"

#include <algorithm>
#include <random>

namespace storetest {
namespace {

// One record as the test expects it. Only key, name and amount take part in sorting; id and
// attributes travel with the record and are compared through Render.
struct ModelRecord {
    qint32 id = 0;
    int attributes = 0;
    int key = 0;
    QString name;
    double amount = 0;
};

// The expected table, with rows held in display order so that a row's index here is the record
// index the store must report. Empty keys mean no sort, and new records go to the end.
struct Model {
    std::vector<ModelRecord> rows;
    std::vector<int> keys;  // field indexes
    // The text last passed to SortTable, kept as written: after a reopening SortKeys must give
    // back "Name,Amount" and not "1,2".
    QString keysText;

    int Compare(const ModelRecord& a, const ModelRecord& b) const
    {
        // A later key is looked at only when the earlier ones tie.
        for (int k : keys) {
            int c = 0;
            if (k == 0) {
                c = a.key < b.key ? -1 : a.key > b.key;
            } else if (k == 1) {
                // Text and numbers are compared with the store's own functions, so this test
                // checks how order is kept up and not the comparison rules themselves.
                c = db::CompareText(a.name, b.name);
            } else {
                c = db::CompareNumbers(a.amount, b.amount);
            }
            if (c != 0) {
                return c;
            }
        }
        return 0;
    }
    size_t InsertPosition(const ModelRecord& r) const
    {
        if (keys.empty()) {
            return rows.size();
        }
        // Rows that compare equal are passed over, so a new record lands after its ties: with keys
        // 3, 5, 5, 8 a new 5 goes to position 3.
        size_t p = 0;
        while (p < rows.size() && Compare(rows[p], r) <= 0) {
            ++p;
        }
        return p;
    }
    QStringList Render() const
    {
        // The layout has to match what Snapshot produces, since the two lists are compared as
        // text.
        QStringList out;
        for (const ModelRecord& r : rows) {
            out << QString::number(r.id) + '|' + QString::number(r.attributes) + '|' + QString::number(r.key) + '\t' +
                       r.name + '\t' + db::ValueText(db::FieldType::Double, r.amount);
        }
        return out;
    }
};

using StoreModel = StoreTest;

TEST_F(StoreModel, RandomWorkMatchesTheModel)
{
    db::SetFoldThreshold(3000);
    const QString schema = QStringLiteral("Key long,Name string,Amount double");
    db::Handle h = Create(schema);
    db::Handle other = Open();  // a second writer on the same image
    Model m;
    qint32 lastId = 0;
    // The fixed seed repeats the same sequence on each run, so the step number in a failure is
    // enough to reach it again.
    std::mt19937 rng(777);
    const QStringList names{"a", "B", "b", "\u00e9t\u00e9", "Zed", "", "zed", "\u05e9"};
    const QStringList sorts{"0", "1", "2", "1,0", "Name,Amount", "2,1,0"};
    auto randomRecord = [&](ModelRecord& r) {
        r.key = int(rng() % 20);
        r.name = names[int(rng() % names.size())];
        // Amounts run from 0 to 4 in halves, which a double holds exactly. Such small ranges make
        // ties frequent.
        r.amount = double(int(rng() % 9)) / 2;
    };
    for (int step = 0; step < 2500; ++step) {
        SCOPED_TRACE(step);
        const db::Handle w = rng() % 3 == 0 ? other : h;
        const int dice = int(rng() % 100);
        // An empty model leads to an add whatever the dice say, so the branches below can take
        // rng() % m.rows.size() without dividing by zero.
        if (dice < 40 || m.rows.empty()) {
            ModelRecord r;
            randomRecord(r);
            ASSERT_TRUE(db::AddNew(w));
            ASSERT_TRUE(db::WriteRecord(w, {r.key, r.name, r.amount}));
            ASSERT_TRUE(db::UpdateRecord(w));
            r.id = db::CurrentRecordID(w);
            ASSERT_GT(r.id, lastId);  // rising, never reused
            lastId = r.id;
            const size_t p = m.InsertPosition(r);
            m.rows.insert(m.rows.begin() + std::ptrdiff_t(p), r);
            // After the update the cursor must stand on the new record at its sorted place, not at
            // the end.
            ASSERT_EQ(db::CurrentRecordIndex(w), int(p));
        } else if (dice < 65) {
            const size_t p = rng() % m.rows.size();
            ASSERT_TRUE(db::GoToRecordIndex(w, int(p)));
            ASSERT_EQ(db::CurrentRecordID(w), m.rows[p].id);
            // Starting from a copy keeps the id and attributes, which an edit must not change.
            ModelRecord r = m.rows[p];
            randomRecord(r);
            ASSERT_TRUE(db::EditRecord(w));
            ASSERT_TRUE(db::SetField(w, 0, r.key));
            ASSERT_TRUE(db::SetField(w, 1, r.name));
            ASSERT_TRUE(db::SetField(w, 2, r.amount));
            ASSERT_TRUE(db::UpdateRecord(w));
            // An edit that leaves the sort keys equal keeps the record where it is among its ties.
            // Otherwise the old row is erased before the new place is sought, or it would be
            // counted: turning 1 into 7 in 1, 5, 9 gives position 1, not 2.
            if (m.keys.empty() || m.Compare(m.rows[p], r) == 0) {
                m.rows[p] = r;
            } else {
                m.rows.erase(m.rows.begin() + std::ptrdiff_t(p));
                m.rows.insert(m.rows.begin() + std::ptrdiff_t(m.InsertPosition(r)), r);
            }
            ASSERT_EQ(db::CurrentRecordID(w), r.id);
        } else if (dice < 85) {
            const size_t p = rng() % m.rows.size();
            ASSERT_TRUE(db::GoToRecordIndex(w, int(p)));
            ASSERT_TRUE(db::DeleteRecord(w));
            m.rows.erase(m.rows.begin() + std::ptrdiff_t(p));
            // The cursor then stands on the record that moved up into the gap, or at the end when
            // the last one was deleted.
            if (p < m.rows.size()) {
                ASSERT_EQ(db::CurrentRecordID(w), m.rows[p].id);
            } else {
                ASSERT_TRUE(db::IsEOF(w));
            }
        } else if (dice < 90) {
            const QString keys = sorts[int(rng() % sorts.size())];
            ASSERT_TRUE(db::SortTable(w, keys));
            std::vector<int> parsed;
            for (const QString& t : keys.split(',')) {
                parsed.push_back(t == "Name" ? 1 : t == "Amount" ? 2 : t.toInt());
            }
            m.keys = parsed;
            m.keysText = keys;
            // The sort must be stable: records that tie under the new keys keep the order they had
            // under the old ones, and the store is held to the same.
            std::stable_sort(m.rows.begin(), m.rows.end(),
                             [&](const ModelRecord& a, const ModelRecord& b) { return m.Compare(a, b) < 0; });
        } else if (dice < 94) {
            const size_t p = rng() % m.rows.size();
            ASSERT_TRUE(db::GoToRecordIndex(w, int(p)));
            const int attributes = int(rng() % 256);
            ASSERT_TRUE(db::SetRecordAttributes(w, quint8(attributes)));
            m.rows[p].attributes = attributes;
        } else if (dice < 95) {
            // lastId is not reset here, so identifiers must go on rising after the table was
            // emptied.
            ASSERT_TRUE(db::DeleteAllRecords(w));
            m.rows.clear();
        } else {
            // Away and back: cleanly, or as a killed process would.
            if (dice < 98) {
                db::CloseDatabase(h);
                db::CloseDatabase(other);
            } else {
                // Both handles are gone after this, as after the closes above, so both are opened
                // anew. Work confirmed by UpdateRecord has to be there again, which the snapshot
                // below checks.
                db::AbandonAllTablesForTest();
            }
            h = Open();
            ASSERT_NE(h, 0) << db::LastOpenError();
            other = Open();
            ASSERT_NE(other, 0);
            EXPECT_EQ(db::SortKeys(h), m.keysText);
        }
        // A full comparison reads the whole table, so it runs every 50 steps and whenever the dice
        // drew a reopening.
        if (step % 50 == 0 || dice >= 95) {
            ASSERT_EQ(Snapshot(h), m.Render());
        }
    }
    db::CloseDatabase(h);
    db::CloseDatabase(other);
    const db::Handle r = Open(db::ModeRead);
    EXPECT_EQ(Snapshot(r), m.Render());
}

}  // namespace
}  // namespace storetest
