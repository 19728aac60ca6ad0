// The id lists of the chooser wizards and the user's own fields: the rows
// an id gives, ids taken out of lists, free field numbers, the stored
// lists, and a deleted field leaving nothing of itself behind.
#include "wizard_presses.h"

#include "field_test_support.h"

#include "wizards/field_lists.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "language/language_tables.h"
#include "lists/list_lookups.h"
#include "lookups/personal_fields.h"
#include "platform/tablestore/tablestore.h"
#include "shell/screen_switching.h"

#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Covers the "\|"-separated id lists from the bare string up to what the program stores. The first
// two tests feed literal lists to the removal functions; the fixture tests run against the
// program's own lists, settings and tables. Several of the functions under test take few or no
// arguments and work on shared state such as the return screen, the edited list and the chosen
// field, so a test fills that state before the call. The deletion test comes last and joins the
// parts: stored lists, field values and free numbers.
TEST(FieldIdLists, RemovingFromTheEditedListTakesTheFirstWholeElementOnly)
{
    // The separator goes with the element, so no empty element is left: "1002\|10005\|1003"
    // becomes "1002\|1003". Of two equal ids only the earlier one goes, which lets a list hold
    // several breaks (-1) and lose them one at a time.
    const struct {
        const char* list;
        qint32 id;
        const char* after;
    } cases[] = {
        {"10005", 10005, ""},
        {"1002|10005|1003", 10005, "1002|1003"},
        {"10005|1002", 10005, "1002"},
        {"1002|10005", 10005, "1002"},
        {"5|7|5", 5, "7|5"},           // repeated: the first goes
        {"3001|-1|3010|-1", -1, "3001|3010|-1"},
        {"100|10|1000", 10, "100|1000"},  // a prefix of another id is not that id
        {"100|1000", 10, "100|1000"},
        {"", 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " - " << c.id);
        QString list = QString::fromLatin1(c.list);
        RemoveIdFromEditedList(list, c.id);
        EXPECT_EQ(list, QString::fromLatin1(c.after));
    }
}

TEST(FieldIdLists, RemovingFromAnIdListTakesEveryElementThatReadsAsTheId)
{
    // Here repeated ids all go at once: "3001\|-1\|10005\|-1" without -1 is "3001\|10005", where
    // the edited list would have kept the later break. The return value tells whether anything was
    // taken out, and an id that is only part of another number does not count.
    const struct {
        const char* list;
        qint32 id;
        const char* after;
        bool removed;
    } cases[] = {
        {"10005", 10005, "", true},
        {"1002|10005|1003", 10005, "1002|1003", true},
        {"10005|1002", 10005, "1002", true},
        {"1002|10005", 10005, "1002", true},
        {"10005|3001|10005", 10005, "3001", true},
        {"3001|-1|10005|-1", -1, "3001|10005", true},
        {"100|10|1000", 10, "100|1000", true},
        {"100|1000", 10, "100|1000", false},
        {"|10005|3001", 10005, "|3001", true},  // a leading "|" stays
        {"", 10005, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " - " << c.id);
        // The flag is shared and the removal only has to raise it, so it is lowered for every
        // case. Otherwise the "100\|1000" case, which expects false, would still see the true left
        // by the case before it.
        FieldWizardState().ListRedrawNeeded = false;
        QString list = QString::fromLatin1(c.list);
        EXPECT_EQ(RemoveIdFromIdList(list, c.id), c.removed);
        EXPECT_EQ(list, QString::fromLatin1(c.after));
        EXPECT_EQ(FieldWizardState().ListRedrawNeeded, c.removed);
    }
}

class FieldListTest : public WizardProgramTest {
protected:
    void SetUp() override
    {
        WizardProgramTest::SetUp();
        Show(3);
    }

    static platform::ListControl& LS(int n) { return MainWindow()->PopupList(n); }

    // Text and id are read together in list order, so one comparison checks the rows, their order
    // and their number.
    static std::vector<std::pair<QString, qint32>> Rows(int n)
    {
        std::vector<std::pair<QString, qint32>> rows;
        for (int i = 0; i < LS(n).count(); ++i) {
            rows.emplace_back(LS(n).text(i), LS(n).itemData(i));
        }
        return rows;
    }
};

TEST_F(FieldListTest, EachIdClassGivesItsRowOrNone)
{
    // 10003 is defined and 10004 is not, so the two cases differ only in whether a definition
    // exists.
    field_test::DefineFields({{10003, 2, QStringLiteral("Warranty")}});
    const QString month = GetResourceText(200, 25);
    // An id does not always lead to the text table its digits suggest: 3001 reads entry 1 of table
    // 3, but 3033, 3034 and 4019 take theirs from tables 1, 4 and 104. The ids 3152 to 3154 join a
    // text and the month text with a slash.
    const struct {
        qint32 id;
        QString text;  // empty: no row
    } cases[] = {
        {-1, QStringLiteral("|")},
        {5, GetResourceText(165, 5)},
        {10003, QStringLiteral("Warranty")},
        {10004, QString()},  // a deleted field
        {3001, GetResourceText(3, 1)},
        {3033, GetResourceText(1, 6)},
        {3034, GetResourceText(4, 3)},
        {4019, GetResourceText(104, 1)},
        {3152, GetResourceText(3, 35) + QLatin1Char('/') + month},
        {3153, GetResourceText(104, 1) + QLatin1Char('/') + month},
        {3154, GetResourceText(3, 151) + QLatin1Char('/') + month},
        {8999, QString()},  // a ResourceID without a text
        {0, QString()},
        {-5, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        LS(0).clear();
        // The width is shared by all cases. Starting from 0 shows both that an added row is
        // measured and that an id without a row leaves the width alone.
        Shell().PopupMaxTextWidth = 0;
        AddFieldListItem(0, -1, c.id);
        if (c.text.isEmpty()) {
            EXPECT_EQ(LS(0).count(), 0);
            EXPECT_EQ(Shell().PopupMaxTextWidth, 0);
            continue;
        }
        // The expected text comes from the language tables as well, so a missing entry could match
        // itself and go unnoticed. The joined texts pass this check because they hold a single
        // slash.
        ASSERT_FALSE(c.text.contains(QStringLiteral("//"))) << "a text of the table is missing";
        EXPECT_EQ(Rows(0), (std::vector<std::pair<QString, qint32>>{{c.text, c.id}}));
        EXPECT_GT(Shell().PopupMaxTextWidth, 0);
    }
}

TEST_F(FieldListTest, AChosenIdTakesOnlyTheFirstAvailableRowOfItsText)
{
    const QString vendor = GetResourceText(3, 32);
    LS(0).clear();
    LS(1).clear();
    // Rows 3032 and 1 carry the same text, and the 3032 row stands first. Choosing 3032 must take
    // that row alone and leave the later one.
    LS(0).addItem(vendor, 3032);
    LS(0).addItem(QStringLiteral("|"), -1);
    LS(0).addItem(vendor, 1);  // a detail field that happens to read the same
    // Of the four ids only 3032 and -1 give a row; 0 and 8999 are passed over without an empty row
    // in the chosen list.
    FieldWizardState().EditedColumnList = QStringLiteral("3032|-1|0|8999");
    FillFieldListItems(1, 0);
    EXPECT_EQ(Rows(1), (std::vector<std::pair<QString, qint32>>{{vendor, 3032}, {QStringLiteral("|"), -1}}));
    EXPECT_EQ(Rows(0), (std::vector<std::pair<QString, qint32>>{{QStringLiteral("|"), -1}, {vendor, 1}}))
        << "a chosen break leaves the available one";
}

TEST_F(FieldListTest, FreeNumbersFillGapsAndAFullRangeCreatesNothing)
{
    qint32 id = 0;
    bool found = false;
    FindFreePersonalFieldID(id, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(id, 10000) << "a fresh data set starts at 10000";

    // The numbers are shared by all screens: 10001 belongs to screen type 3, yet it is taken for
    // the others too. With 10000, 10001 and 10003 in use, the lowest gap is 10002.
    field_test::DefineFields({{10000, 2, QStringLiteral("a")}, {10001, 3, QStringLiteral("b")}, {10003, 2, QStringLiteral("c")}});
    FindFreePersonalFieldID(id, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(id, 10002);

    // CreatePersonalField is given only the name, so the screen and the list that receives the new
    // id are set up here.
    WizardState().ReturnScreen = 2;
    FieldWizardState().EditedColumnList = QStringLiteral("1");
    ASSERT_TRUE(CreatePersonalField(QStringLiteral(" Colour ")));
    EXPECT_EQ(ReadDefaultStr(10002, kUseDataDef), QStringLiteral(" Colour ")) << "the name as typed";
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("1|10002")) << "chosen at once";

    std::vector<std::tuple<qint32, qint32, QString>> all;
    // All 1000 numbers from 10000 to 10999 are taken, so no gap is left. The search must then
    // report failure and not run on to 11000, and the edited list must stay as it was.
    for (qint32 n = 10000; n <= 10999; ++n) {
        all.emplace_back(n, 2, QStringLiteral("f"));
    }
    field_test::DefineFields(all);
    FindFreePersonalFieldID(id, found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(CreatePersonalField(QStringLiteral("one too many")));
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("1|10002"));
    EXPECT_FALSE(field_test::FieldDefined(11000));
}

TEST_F(FieldListTest, StoredListsAreTheSettingsThemselves)
{
    // Screen 4 has three column lists, told apart by the sub number; the other screens use 0.
    // Screens 2 and 8 share one array of settings, at index 1 and 2.
    const struct {
        qint32 screen;
        quint8 sub;
        QString* variable;
        qint32 defId;
    } columns[] = {
        {1, 0, &Settings().AccountsColumns, 205},
        {2, 0, &Settings().VendorsAndPersonsColumns[1], 202},
        {3, 0, &Settings().ActionsColumns, 204},
        {4, 1, &Settings().CategoriesColumns, 206},
        {4, 2, &Settings().CategoryReportColumns, 207},
        {4, 3, &Settings().BudgetStatusColumns, 208},
        {8, 0, &Settings().VendorsAndPersonsColumns[2], 203},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(testing::Message() << c.screen << "/" << int(c.sub));
        // The text starts with the list's own number, for instance "205\|-1\|10001", so a list
        // saved under the wrong setting would not compare equal.
        const QString text = QStringLiteral("%1|-1|10001").arg(c.defId);
        SaveListColumnList(c.screen, c.sub, text);
        EXPECT_EQ(*c.variable, text);
        EXPECT_EQ(GetListColumnList(c.screen, c.sub), text);
        EXPECT_EQ(ReadDefaultStr(c.defId, kUseDef), text);
    }
    SaveListColumnList(6, 0, QStringLiteral("1"));
    EXPECT_EQ(GetListColumnList(6, 0), QString()) << "no list for another screen";

    // The detail field lists are read back from kUseDataDef, where the personal field definitions
    // are kept too, while the column lists are read from kUseDef.
    const struct {
        qint32 screen;
        QString* variable;
        qint32 defId;
    } fields[] = {
        {1, &Settings().AccountsFields, 145},  {2, &Settings().VendorsFields, 142},
        {3, &Settings().ActionsFields, 141},   {4, &Settings().CategoriesFields, 143},
        {8, &Settings().PersonsFields, 144},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.screen);
        // Saving finds the list through the return screen, but reading takes the screen as an
        // argument. Both must lead to the same setting.
        WizardState().ReturnScreen = f.screen;
        const QString text = QStringLiteral("1|%1").arg(10000 + f.screen);
        SaveDetailFieldList(text);
        EXPECT_EQ(*f.variable, text);
        EXPECT_EQ(GetDetailFieldList(f.screen), text);
        EXPECT_EQ(ReadDefaultStr(f.defId, kUseDataDef), text);
    }
}

// A field of the return screen deleted: its definition, its values in
// every table of its record type and its id in every list.
TEST_F(FieldListTest, ADeletedFieldLeavesNothingAndItsNumberStartsEmpty)
{
    // Field 10000 belongs to another screen type but gets a value in the category table below,
    // next to one of 10001 for the same owner. Deletion must therefore go by field number and not
    // by owner.
    field_test::DefineFields({{10000, 2, QStringLiteral("vendor's")}, {10001, 4, QStringLiteral("Shelf")}});
    for (qint32 owner : {1001, 1002}) {
        field_test::AddFieldValue(TableNumber::CBCategoryFields, owner, 10001, QStringLiteral("v%1").arg(owner));
    }
    field_test::AddFieldValue(TableNumber::CBCategoryFields, 1001, 10000, QStringLiteral("v1001"));
    // The three column lists hold the id once, twice and behind a break. "10001\|3035\|10001" must
    // shrink to "3035", and "3035\|-1\|10001" must keep its break.
    SaveListColumnList(4, 1, QStringLiteral("4001|10001"));
    SaveListColumnList(4, 2, QStringLiteral("10001|3035|10001"));
    SaveListColumnList(4, 3, QStringLiteral("3035|-1|10001"));
    WizardState().ReturnScreen = 4;
    SaveDetailFieldList(QStringLiteral("30|10001|31"));

    // DeletePersonalField has no parameters: the field comes from ChosenFieldID and the screen
    // from the return screen set above.
    FieldWizardState().ChosenFieldID = 10001;
    FieldWizardState().ListRedrawNeeded = false;
    DeletePersonalField();

    EXPECT_FALSE(field_test::FieldDefined(10001));
    EXPECT_TRUE(field_test::FieldDefined(10000));
    EXPECT_EQ(Settings().CategoriesColumns, QStringLiteral("4001"));
    EXPECT_EQ(Settings().CategoryReportColumns, QStringLiteral("3035"));
    EXPECT_EQ(Settings().BudgetStatusColumns, QStringLiteral("3035|-1"));
    EXPECT_EQ(ReadDefaultStr(207, kUseDef), QStringLiteral("3035"));
    EXPECT_EQ(Settings().CategoriesFields, QStringLiteral("30|31"));
    EXPECT_EQ(ReadDefaultStr(143, kUseDataDef), QStringLiteral("30|31"));
    EXPECT_TRUE(FieldWizardState().ListRedrawNeeded);
    // Both owners are checked, since a removal that stopped at the first matching row would leave
    // the second value behind.
    for (qint32 owner : {1001, 1002}) {
        EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBCategoryFields, owner, 10001, false), QString());
    }
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBCategoryFields, 1001, 10000, false), QStringLiteral("v1001"))
        << "another field's value stays";

    // With the list emptied, the new id is all it can hold. 10000 is still defined, so 10001 is
    // the lowest free number.
    FieldWizardState().EditedColumnList.clear();
    ASSERT_TRUE(CreatePersonalField(QStringLiteral("Aisle")));
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("10001")) << "the number is taken again";
    // Numbers are used again, so a value left behind by the old field would turn up under the new
    // one.
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBCategoryFields, 1001, 10001, false), QString());
}

}  // namespace
