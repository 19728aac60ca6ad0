// The personal fields of page 4: their positions in the field list, the
// values loaded and saved among other records' rows, and their cells.
#include "detail_fixture.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_personal_fields.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_store.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Positions count from 1, so 0 can mean that the ID is not in the list.
TEST(FieldListPosition, FindsWholeEntriesAndEmptiesThemInPlace)
{
    // The last column is the list after the call. Removing an entry clears its text but keeps the
    // separators, so later entries hold their positions: taking 10002 out of "10001|10002|10003"
    // leaves "10001||10003", and 10003 is still third.
    const struct {
        const char* list;
        qint32 id;
        bool remove;
        int position;
        const char* after;
    } cases[] = {
        {"10001|10002", 10001, false, 1, "10001|10002"},
        {"10001|10002", 10002, true, 2, "10001|"},
        {"10001|10002|10003", 10001, true, 1, "|10002|10003"},
        {"10001|10002|10003", 10002, true, 2, "10001||10003"},
        {"110001|10002", 10001, true, 0, "110001|10002"},  // part of an entry is not the entry
        {"10001|10002", 1000, false, 0, "10001|10002"},
        {"5", 5, true, 1, ""},
        {"", 5, true, 0, ""},
        {"|10002", 10002, false, 2, "|10002"},  // an emptied entry keeps its place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        SCOPED_TRACE(c.id);
        // The function edits the string it is given, so each case works on its own copy. The
        // comparison below also proves that a plain search, or a removal that finds nothing,
        // leaves the list alone.
        QString list = QString::fromLatin1(c.list);
        EXPECT_EQ(FindFieldListPosition(list, c.id, c.remove), c.position);
        EXPECT_EQ(list, QString::fromLatin1(c.after));
    }
}

class PersonalFieldsTest : public DetailTest {
protected:
    static constexpr qint32 kOwner = 7;

    void SetUp() override
    {
        DetailTest::SetUp();
        SetScreen(3);
        Lookups().ScreenRecordBuffer.Action.ActionID = kOwner;
        // The list is read from fieldList_ at each call, so a test can change it between two calls
        // without installing the service again. Screens other than 3 get an empty list.
        DetailServices().DetailFieldList = [this](qint32 screen) {
            return screen == 3 ? fieldList_ : QString();
        };
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(ChildTableKind::PersonalFields, h));
        // The tests compare whole tables and row counts, so each starts with no rows.
        db::DeleteAllRecords(h);
        db::CloseDatabase(h);
    }

    void Add(qint32 owner, qint32 field, const char* value)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(ChildTableKind::PersonalFields, h));
        db::AddNew(h);
        // Sync 3 and GID 4 mark a row as stored by the test; a row that the save adds is expected
        // to carry 0 in both.
        db::WriteRecord(h, {owner, field, QString::fromLatin1(value), qint32(3), qint32(4)});
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }

    // (owner, field) -> (record ID, value, Sync, GID)
    std::map<std::pair<qint32, qint32>, std::tuple<qint32, QString, qint32, qint32>> Rows()
    {
        std::map<std::pair<qint32, qint32>, std::tuple<qint32, QString, qint32, qint32>> rows;
        db::Handle h = 0;
        EXPECT_TRUE(OpenChildTable(ChildTableKind::PersonalFields, h));
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            db::Record r;
            db::ReadRecord(h, r);
            const auto key = std::pair{r.value(0).toInt(), r.value(1).toInt()};
            // Checked before the assignment below, which would silently overwrite a duplicate and
            // hide it.
            EXPECT_EQ(rows.count(key), 0u) << "one row per record and field";
            // The record ID is kept so that a row edited in place can be told from one deleted and
            // added again.
            rows[key] = {db::CurrentRecordID(h), r.value(2).toString(), r.value(3).toInt(), r.value(4).toInt()};
        }
        db::CloseDatabase(h);
        return rows;
    }

    QString fieldList_;
};

TEST_F(PersonalFieldsTest, SavingUpdatesStoredRowsInPlaceAndAddsTheMissingOnes)
{
    fieldList_ = QStringLiteral("10001|10002");
    // Owners on both sides of 7 hold the same field, so a save that matched by field alone would
    // change a wrong row.
    for (qint32 o : {5, 9}) {
        Add(o, 10001, "other");
    }
    Add(kOwner, 10002, "old");
    Add(kOwner, 10050, "not listed");
    const auto before = Rows();

    auto& values = DetailState().PersonalFieldValues;
    // The index is the list position less one: values[0] belongs to 10001 and values[1] to 10002.
    // The third value has no list entry and must not produce a row.
    values[0] = QStringLiteral("red");
    values[1] = QStringLiteral("blue");
    values[2] = QStringLiteral("no field here");
    SavePersonalFieldValues();

    auto after = Rows();
    // Four rows were stored and only 10001 of owner 7 was missing, so five are expected.
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto updated = after.at({kOwner, 10002});
    EXPECT_EQ(std::get<0>(updated), std::get<0>(before.at({kOwner, 10002}))) << "edited in place";
    EXPECT_EQ(std::get<1>(updated), QStringLiteral("blue"));
    const auto added = after.at({kOwner, 10001});
    EXPECT_EQ(std::get<1>(added), QStringLiteral("red"));
    EXPECT_EQ(std::get<2>(added), 0);
    EXPECT_EQ(std::get<3>(added), 0);
    // With the two saved rows taken out, the rest must match the first snapshot in record ID,
    // value, Sync and GID.
    after.erase({kOwner, 10001});
    after.erase({kOwner, 10002});
    auto untouched = before;
    untouched.erase({kOwner, 10002});
    EXPECT_EQ(after, untouched) << "other records and unlisted fields stay as they were";

    // A second save adds nothing more; an empty value is written as empty.
    values[0].clear();
    SavePersonalFieldValues();
    EXPECT_EQ(Rows().size(), before.size() + 1);
    // The row must still exist, since at() throws for a missing key: clearing a value does not
    // delete its row.
    EXPECT_EQ(std::get<1>(Rows().at({kOwner, 10001})), QString());
}

TEST_F(PersonalFieldsTest, LoadingFillsTheValuesByListPosition)
{
    Add(5, 10002, "other record");
    // Rows are stored in a different order from the list used below, so values placed in table
    // order would fail.
    Add(kOwner, 10002, "second");
    Add(kOwner, 10003, "not listed");
    Add(kOwner, 10001, "first");
    auto& values = DetailState().PersonalFieldValues;

    fieldList_ = QString();
    values[4] = QStringLiteral("kept");
    LoadPersonalFieldValues();
    EXPECT_EQ(values[4], QStringLiteral("kept")) << "no field list: nothing happens";

    // 10002 fills slot 0 and 10001 slot 2, while 10004 has no stored row and leaves slot 1 empty.
    // Slot 4 lies past the three entries and is cleared too.
    fieldList_ = QStringLiteral("10002|10004|10001");
    LoadPersonalFieldValues();
    EXPECT_EQ(values[0], QStringLiteral("second"));
    EXPECT_EQ(values[1], QString());
    EXPECT_EQ(values[2], QStringLiteral("first"));
    EXPECT_EQ(values[4], QString()) << "the former record's values are cleared";
}

TEST_F(PersonalFieldsTest, PageFourGetsALabelAndATextBoxPerListedField)
{
    ASSERT_TRUE(SaveDefaultStr(10001, QStringLiteral("Warranty")));
    Page(4).Top = 40;
    Page(4).Bottom = 40 + 8 * 27;
    auto& values = DetailState().PersonalFieldValues;
    values[0] = QStringLiteral("two years");
    values[1] = QStringLiteral("shop");

    fieldList_ = QStringLiteral("10001|0|5|2000");
    // Each placed field takes two consecutive indexes, label then box, from 244 on: three fields
    // end at 244 + 2 * 3 - 1 = 249.
    BuildDetailCells(4, kOwner);
    EXPECT_EQ(DetailState().PersonalFieldCount, 3) << "an ID of 0 places nothing";
    EXPECT_EQ(Page(4).FirstField, 244);
    EXPECT_EQ(Page(4).LastField, 249);
    const struct {
        int label;
        QString labelText;
        QString value;
        int row;
    } cells[] = {
        {244, QStringLiteral("Warranty"), QStringLiteral("two years"), 0},
        {246, GetResourceText(165, 5), QStringLiteral("shop"), 1},
        {248, QString(), QString(), 2},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.label);
        const DetailField& box = Fld(c.label + 1);
        EXPECT_EQ(box.Kind, 100);
        EXPECT_EQ(box.ValueType, 7);
        EXPECT_EQ(box.Text, c.value);
        EXPECT_EQ(box.ChildKind, 0) << "saved with the record, not as a line";
        // Rows are 27 pixels apart, so the third box lies 54 below the first.
        EXPECT_EQ(box.Top, Fld(244 + 1).Top + c.row * 27);
        EXPECT_EQ(Fld(c.label).Text, c.labelText);
        // A field without a label text, here 2000, hides its label but still gets its box and row.
        EXPECT_EQ(Fld(c.label).Visible != 0, !c.labelText.isEmpty());
    }

    QStringList sixteen;
    for (int i = 1; i <= 16; ++i) {
        sixteen << QString::number(10000 + i);
    }
    // The list holds 10001 to 10016, one more than the page takes. Fifteen pairs use 30 indexes,
    // so the last is 273.
    fieldList_ = sixteen.join(QLatin1Char('|'));
    BuildDetailCells(4, kOwner);
    EXPECT_EQ(DetailState().PersonalFieldCount, 15);
    EXPECT_EQ(Page(4).LastField, 243 + 30) << "a sixteenth field adds nothing";
    EXPECT_EQ(Page(4).ContentRows, 15);
}

}  // namespace
