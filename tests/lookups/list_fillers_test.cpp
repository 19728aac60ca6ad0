// The list fillers and list operations.
#include "lookups/list_fillers.h"

#include "datastore/category_tree.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/table_schemas.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "language_table_support.h"
#include "testenv.h"

#include <QDateTime>
#include <QSet>

#include <functional>

using namespace table_test;

namespace {

// Gives each interface text a value made of its own number, so that an expected row such as
// "t59=7" says both which text was used and which item data went with it.
class ListFillersTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        for (int i = 0; i < kUITextCount; ++i) {
            Language().UITexts[std::size_t(i)] = QStringLiteral("t%1").arg(i);
        }
    }

    // Tests that need tables call this first. The files are located last, once they exist.
    void MakeFolderTables()
    {
        SetTableNames();
        // Fields are set by position: 0 is the ID, 1 the type and 10 the name. A change in the
        // order of AccountsSchema has to be followed here.
        auto account = [](qint32 id, quint8 type, const char* name) {
            return QList<QPair<int, QVariant>>{{0, id}, {1, type}, {10, QString::fromUtf8(name)}};
        };
        // The IDs 5, 3, 9, 4 are in no order, so the expected rows show that lists keep the order
        // of the file.
        MakeTable(QStringLiteral("Accounts"), AccountsSchema,
                  {account(5, 2, "Bank A"), account(3, 1, "Card"), account(9, 3, "Cash"), account(4, 2, "Bank B")});
        MakeTable(QStringLiteral("UserVendors"), UserVendorsSchema,
                  {{{0, qint32(2002)}, {1, QStringLiteral("Grocer")}}, {{0, qint32(2001)}, {1, QStringLiteral("Baker")}}});
        auto item = [](qint32 id, quint8 type, const char* name) {
            return QList<QPair<int, QVariant>>{{0, id}, {1, type}, {2, QString::fromUtf8(name)}};
        };
        // One table serves several lists, told apart by the type in field 1: 1 for currencies, 2
        // for indices, 8 for banks and 9 for countries. The record with ID 0 has a fitting type
        // and must still be left out.
        MakeTable(QStringLiteral("Currencies"), CurrenciesSchema,
                  {item(1002, 1, "Gold"), item(0, 1, "Zero"), item(1001, 1, "Silver"), item(1003, 2, "My index"),
                   item(1004, 9, "Atlantis"), item(1005, 8, "My bank")});
        LocateDataFolderFiles(DataPath());
    }
};

TEST_F(ListFillersTest, FixedChoicesFromTheTextCache)
{
    // The list of years runs from one before the clock's year to five after it, so 2013 gives 2012
    // to 2018.
    SetClockForTest(QDateTime(QDate(2013, 6, 1), QTime(12, 0)));
    struct Case {
        const char* name;
        std::function<void(platform::ListControl&)> fill;
        QStringList rows;  // after the row "old=7" that was there before
    };
    // Rows read as text, item data and a star if selected. Where "old=7" is expected, the call was
    // told not to clear or never clears. A selection value that no row carries, such as 0 for the
    // bank pay types, selects nothing. For a text taken by offset, 40 and 2 give text 42.
    const QList<Case> cases = {
        {"card pay types", [](auto& l) { FillPayTypeList(l, 1, false, 8); },
         {"old=7", "t59=7", "t60=8*", "t57=5", "t58=6"}},
        {"bank pay types", [](auto& l) { FillPayTypeList(l, 2, true, 0); },
         {"t54=2", "t55=3", "t56=4", "t57=5", "t58=6"}},
        {"cash pay type", [](auto& l) { FillPayTypeList(l, 3, false, 1); }, {"old=7", "t53=1*"}},
        {"no pay types, still cleared", [](auto& l) { FillPayTypeList(l, 4, true, 0); }, {}},
        {"repeat periods", [](auto& l) { FillRepeatPeriodList(l, true, 254); },
         {"t44=1", "t50=255", "t51=254*", "t45=2", "t46=3", "t47=4", "t48=7", "t49=13"}},
        {"four choices", [](auto& l) { FillFourTextChoices(l, false); },
         {"old=7", "t62=1", "t63=2", "t64=3", "t65=4"}},
        {"screen texts", [](auto& l) { FillListFromScreenTexts(l, true, 30, 3, 2); },
         {"t30=0", "t31=1", "t32=2*"}},
        {"months", [](auto& l) { FillMonthNumbersList(l, 12, true); },
         {"1=1", "2=2", "3=3", "4=4", "5=5", "6=6", "7=7", "8=8", "9=9", "10=10", "11=11", "12=12*"}},
        {"years by the program clock", [](auto& l) { FillYearsList(l, 2014, true); },
         {"2012=2012", "2013=2013", "2014=2014*", "2015=2015", "2016=2016", "2017=2017", "2018=2018"}},
        {"one text selected", [](auto& l) { AddTextItemSelected(l, 40, 2, 9, 9); }, {"old=7", "t42=9*"}},
        {"a text at the top", [](auto& l) { InsertTextItemAtTop(l, 3, -1); }, {"t3=-1", "old=7"}},
    };
    for (const Case& c : cases) {
        platform::ListControl list;
        list.addItem(QStringLiteral("old"), 7);
        c.fill(list);
        EXPECT_EQ(ListRows(list), c.rows) << c.name;
    }
}

TEST_F(ListFillersTest, AccountsVendorsAndTheUsersItems)
{
    MakeFolderTables();
    platform::ListControl list;
    // Two accounts drop out for different reasons: the flag leaves out the card, which has type 1,
    // and the last argument leaves out account 4, Bank B. With the flag off and 0 as the ID, the
    // next call lists all four.
    FillAccountsPicker(list, true, true, 4);
    EXPECT_EQ(ListRows(list), (QStringList{"Bank A=5", "Cash=9"}));
    FillAccountsPicker(list, false, true, 0);
    EXPECT_EQ(ListRows(list), (QStringList{"Bank A=5", "Card=3", "Cash=9", "Bank B=4"}));

    FillVendorsList(list, true);
    EXPECT_EQ(ListRows(list), (QStringList{"Grocer=2002", "Baker=2001"}));

    // Of one type, above 0, never clearing.
    AddCurrencyItemsOfType(list, 1, 1001);
    EXPECT_EQ(ListRows(list), (QStringList{"Grocer=2002", "Baker=2001", "Gold=1002", "Silver=1001*"}));

    // A folder without the tables adds nothing.
    bool removed = false;
    // The list still holds the vendors and currencies from above, so finding it empty afterwards
    // shows that it is cleared even when there is no table to read.
    db::DeleteDatabase(TablePath(QStringLiteral("Accounts")), removed);
    FillAccountsPicker(list, false, true, 0);
    EXPECT_TRUE(ListRows(list).isEmpty());
}

TEST_F(ListFillersTest, LanguageSectionsWithinTheirBounds)
{
    // A text's number is its section times 1000 plus the item's number, so section 58 covers 58000
    // to 58999. The texts 57999 and 59000 lie directly outside and must not slip in. Gaps are
    // allowed: 58003 and 58004 simply give no rows.
    OpenLanguageTable(QStringLiteral("Test"), {{57999, "before"},
                                               {58000, "Default"},
                                               {58001, "Dollar"},
                                               {58002, "Euro"},
                                               {58005, "Yen"},
                                               {58999, "Last"},
                                               {59000, "after"},
                                               {61123, "Other..."}});
    platform::ListControl list;
    list.addItem(QStringLiteral("old"), 7);
    // The position counts the rows this call added.
    EXPECT_EQ(FillListFromResources(list, 58, 5, false, false, 0, 999), 3);
    // Item 5 is the fourth row added, position 3, although it stands at row 4 of the list because
    // of the old row. The result cannot be used as a list index unless the list was empty or
    // cleared.
    EXPECT_EQ(ListRows(list), (QStringList{"old=7", "Default=0", "Dollar=1", "Euro=2", "Yen=5*", "Last=999"}));

    // The last two arguments bound the item numbers, both ends included: 2 to 5 gives Euro and
    // Yen. Item 0, the one to select, is outside, hence -1.
    EXPECT_EQ(FillListFromResources(list, 58, 0, true, true, 2, 5), -1);
    EXPECT_EQ(ListRows(list), (QStringList{"Euro=2", "Yen=5"}));

    // A section without texts: nothing, -1; the section may begin past its
    // number 0.
    EXPECT_EQ(FillListFromResources(list, 60, 0, true, false, 0, 999), -1);
    EXPECT_TRUE(ListRows(list).isEmpty());
    // A range of one item gives position 0, which is a row that was found and must not be mixed up
    // with the -1 for none.
    EXPECT_EQ(FillListFromResources(list, 58, 1, true, true, 1, 1), 0);
    EXPECT_EQ(ListRows(list), (QStringList{"Dollar=1*"}));

    AddOtherItem(list);
    EXPECT_EQ(list.text(1), QStringLiteral("Other..."));
    EXPECT_EQ(list.itemData(1), OtherItemData);
}

TEST_F(ListFillersTest, FinanceItemsAndCountries)
{
    MakeFolderTables();
    OpenLanguageTable(QStringLiteral("Test"),
                      {{42000, "None"}, {42001, "Prices"}, {42003, "Index 100"}, {49000, "No country"},
                       {49001, "Israel"}, {49002, "USA"}});
    platform::ListControl list;
    FillFinanceItemsList(2, list, true, false, 3);
    // The user's own index comes first, then the texts of section 42. The following call sets the
    // flag that leaves out item 0, so "None" goes.
    EXPECT_EQ(ListRows(list), (QStringList{"My index=1003", "None=0", "Prices=1", "Index 100=3*"}));
    FillFinanceItemsList(2, list, true, true, 0);
    EXPECT_EQ(ListRows(list), (QStringList{"My index=1003", "Prices=1", "Index 100=3"}));

    list.addItem(QStringLiteral("old"), 7);
    // Takes no flag to clear, and the rows from before are gone all the same. The text 49000, item
    // 0, is not offered as a country.
    FillCountriesList(list);
    EXPECT_EQ(ListRows(list), (QStringList{"Atlantis=1004", "Israel=1", "USA=2"}));
}

TEST_F(ListFillersTest, FinanceDataSeriesByGroup)
{
    MakeFolderTables();
    // Just one series gets a language text, 43000 plus its number 11; the others show the names
    // built into the program.
    OpenLanguageTable(QStringLiteral("Test"), {{43011, "US prime"}});
    platform::ListControl list;

    // A group of sources, then those of group 0.
    FillFinanceDataList(8, 4, list, true, 2, false);
    EXPECT_EQ(ListRows(list), (QStringList{"My bank=1005", "Bank of Israel=41", "Interbank=1",
                                       "European Central Bank=2*", "Bank of Canada=3"}));

    // Interest group 1 and its follow-up 99, a language text in place of a
    // built-in name; group 4 is group 0 from its second series, then 98.
    FillFinanceDataList(3, 1, list, true, 0, false);
    EXPECT_EQ(ListRows(list).mid(0, 2), (QStringList{"US prime=11", "Federal Discount Rate=12"}));
    // The nine rows before these belong to group 1 itself. The follow-up group's item data is 99
    // with the series number behind it, 991 to 993.
    EXPECT_EQ(ListRows(list).mid(9), (QStringList{"10Year T. Constant Maturity=991", "Monthly T. Avg (1 year)=992",
                                              "Target Fed Funds Rate=993"}));
    FillFinanceDataList(3, 4, list, true, 0, false);
    // Series 1 is skipped, so rows 0 to 7 carry the data 2 to 9 and the follow-up group begins at
    // row 8.
    EXPECT_EQ(list.itemData(0), 2);
    EXPECT_EQ(list.itemData(7), 9);
    EXPECT_EQ(ListRows(list).mid(8), (QStringList{"Corvane Baz=981", "Leumi Ozma=982"}));

    // Indices: group 4 is group 0.
    FillFinanceDataList(2, 4, list, true, 0, false);
    // One index of the user's own and nine built-in series.
    EXPECT_EQ(list.count(), 1 + 9);
    EXPECT_EQ(list.itemData(1), 1);

    // Every group: each series once, the interest groups 98 and 99 too.
    struct AllGroups {
        int kind;
        QList<qint32> mustHave;
    };
    for (const AllGroups& c : {AllGroups{3, {2, 9, 11, 19, 351, 981, 982, 991, 993}},
                               AllGroups{8, {1, 2, 3, 41, 361}}, AllGroups{2, {1, 9, 11, 601}}}) {
        // Group 0 with the last flag set asks for every group. Since groups share series, as group
        // 4 does with group 0, joining them carelessly would list some twice.
        FillFinanceDataList(c.kind, 0, list, true, 0, true);
        QSet<qint32> seen;
        for (int i = 0; i < list.count(); ++i) {
            EXPECT_FALSE(seen.contains(list.itemData(i))) << c.kind << " twice: " << list.itemData(i);
            seen.insert(list.itemData(i));
        }
        for (const qint32 id : c.mustHave) {
            EXPECT_TRUE(seen.contains(id)) << c.kind << " lacks " << id;
        }
    }
}

TEST_F(ListFillersTest, SelectingFindingRemovingAndFitting)
{
    platform::ListControl list;
    // The repeats are deliberate: text "a" occurs with two different data values, and the value 1
    // under two different texts.
    for (const auto& [text, data] : QList<QPair<QString, qint32>>{
             {"a", 1}, {"b", -100}, {"a", 2}, {"c", 1}, {"d", -5}}) {
        list.addItem(text, data);
    }
    // Selects every row with this data, both "a" and "c", and does not stop at the first.
    EXPECT_TRUE(SelectListItemByData(list, 1));
    EXPECT_EQ(ListRows(list), (QStringList{"a=1*", "b=-100", "a=2", "c=1*", "d=-5"}));
    EXPECT_FALSE(SelectListItemByData(list, 3));

    int index = -1;
    EXPECT_TRUE(FindListIndexByText(list, QStringLiteral("a"), index));
    // Of two rows with the same text the later one is reported, 2 and not 0.
    EXPECT_EQ(index, 2);
    // The search respects upper and lower case, and without a match the caller's index keeps its
    // value, so the return value has to be checked.
    index = 77;
    EXPECT_FALSE(FindListIndexByText(list, QStringLiteral("A"), index));
    EXPECT_EQ(index, 77);

    // Two rows go from between the others, and the selection marks stay with their own rows
    // although those move up.
    RemoveNegativeItems(list);
    EXPECT_EQ(ListRows(list), (QStringList{"a=1*", "a=2", "c=1*"}));

    LayoutMetrics().ListTextHeight = 15;
    LayoutMetrics().ListMargin = 4;
    SetLayoutWindowSizeSource([] { return LayoutWindowSize{364, 305, 100}; });
    list.setTop(20);
    FitListHeight(list);
    // Three rows of 15 plus the margin of 4 make 49. From a top of 20 the list ends at 69, above
    // the bottom at 100, so it needs no cutting.
    EXPECT_EQ(list.height(), 3 * 15 + 4);
    list.setTop(60);  // 60 + 49 passes the drawing area's bottom at 100
    FitListHeight(list);
    // From 60 the full 49 would reach 109, so the height is cut to what is left, 100 - 60.
    EXPECT_EQ(list.height(), 40);
}

// The margin is chosen once, in SetDefaults, from the facts handed in: 4 for version 6 and 1 for
// version 2.
TEST_F(ListFillersTest, TheListMarginFollowsTheRuntimesMajorVersion)
{
    SystemFacts facts;
    facts.runtimeMajorVersion = 6;
    SetDefaults(facts);
    EXPECT_EQ(LayoutMetrics().ListMargin, 4);
    facts.runtimeMajorVersion = 2;
    SetDefaults(facts);
    EXPECT_EQ(LayoutMetrics().ListMargin, 1);
}

TEST_F(ListFillersTest, CategoryPickerSteps)
{
    SetTableNames();
    // 998 Expenses > 12 Car > 37 Fuel, 38 Repairs.
    QList<CategoryRecord> categories;
    // A father of 0 marks a root. Names are not stored here; they come from the language table at
    // 55000 plus the ID.
    for (const auto& [id, father] : QList<QPair<qint32, qint32>>{{998, 0}, {12, 998}, {37, 12}, {38, 12}}) {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        categories << c;
    }
    MakeRecordTable(QStringLiteral("Categories"), CategoriesSchema, categories);
    MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
    LocateDataFolderFiles(DataPath());
    OpenLanguageTable(QStringLiteral("Test"),
                      {{55998, "Expenses"}, {55012, "Car"}, {55037, "Fuel"}, {55038, "Repairs"}, {212004, "(all)"}});
    platform::ListControl list;
    // Opened on the children of 12, the list has the way back in row 0 and category 12 itself in
    // row 1, with its ID negated to tell it from a child. The children follow from row 2.
    ASSERT_TRUE(FillCategoriesList(false, list, 12, 12, false, true));
    ASSERT_EQ(list.text(0), QStringLiteral("<--"));
    ASSERT_EQ(list.itemData(1), -12);

    // The starting values are ones that no step should produce, so an output left alone can be
    // seen, as the level is below.
    struct State {
        qint32 clicked = 0, current = 0;
        QString name = QStringLiteral("unchanged");
        bool open = false;
        qint32 parent = -1, level = -1;
    };
    // The step changes its arguments in place. Working on a fresh State each time keeps one click
    // from affecting the next, while the list itself is shared and not refilled.
    const auto click = [&](int row, qint32 current) {
        State s;
        s.clicked = list.itemData(row);
        s.current = current;
        NavigateCategoryList(list, row, s.clicked, s.current, s.name, s.open, s.parent, s.level);
        return s;
    };
    // The row choosing the parent itself closes the picker on it.
    State s = click(1, 12);
    // The negative item data -12 comes back as the plain ID 12.
    EXPECT_EQ(s.clicked, 12);
    EXPECT_EQ(s.current, 12);
    EXPECT_EQ(s.name, QStringLiteral("Car"));
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.level, -1);  // left alone

    // Back from the children of the current category: one level up.
    s = click(0, 12);
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.level, 12);
    EXPECT_EQ(s.parent, 998);
    EXPECT_EQ(s.current, 12);
    EXPECT_EQ(s.name, QStringLiteral("Car"));
    // Back while a child is current: the level is the child's father.
    s = click(0, 37);
    // Fund for the step is the father of the current category: 37 lies under 12, so the result is
    // the same as when 12 itself was current.
    EXPECT_EQ(s.level, 12);
    EXPECT_EQ(s.parent, 998);
    EXPECT_EQ(s.current, 12);

    // A child: the picker goes down into it.
    s = click(2, 12);
    EXPECT_TRUE(s.open);
    // The ID is read from the list because which child stands in row 2 does not matter here.
    // Level, parent and current category all become that child.
    EXPECT_EQ(s.level, list.itemData(2));
    EXPECT_EQ(s.parent, list.itemData(2));
    EXPECT_EQ(s.current, list.itemData(2));
    EXPECT_EQ(s.name, list.text(2));

    // A row standing for no category.
    list.addItem(QStringLiteral("(none)"), 0);
    // Item data 0 names no category, so the name is taken from the row's text and the picker
    // closes.
    s = click(list.count() - 1, 12);
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.name, QStringLiteral("(none)"));
    EXPECT_FALSE(s.open);
}

}  // namespace
