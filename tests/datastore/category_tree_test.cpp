// The built-in category tree, its numbering by name and the picker lists.
#include "datastore/category_tree.h"
#include "datastore/datastore_seams.h"
#include "datastore/default_categories.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "testenv.h"
#include "verification_test_support.h"

#include <QCollator>
#include <QMap>

#include <algorithm>
#include <numeric>

using namespace table_test;

namespace {

class CategoryTreeTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        OpenLanguageTable(QStringLiteral("English"), CategoryTexts());
    }

    QMap<qint32, CategoryRecord> Categories()
    {
        QMap<qint32, CategoryRecord> categories;
        db::Handle h = 0;
        if (!OpenPDBFile(QStringLiteral("Categories"), h, OpenModeRead, 0)) {
            return categories;
        }
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            CategoryRecord category;
            ReadRecordInto(h, category);
            categories.insert(category.CategoryID, category);
        }
        db::CloseDatabase(h);
        return categories;
    }

    static QString Name(qint32 id) { return CategoryTexts().at(55000 + id); }


    // A Categories table of these (ID, father) records, sorted as start-up
    // leaves it, located.
    void MakeCategories(const QList<QPair<qint32, qint32>>& records)
    {
        QList<CategoryRecord> rows;
        for (const auto& [id, father] : records) {
            CategoryRecord category;
            category.CategoryID = id;
            category.CategoryFatherID = father;
            rows << category;
        }
        MakeRecordTable(QStringLiteral("Categories"), CategoriesSchema, rows);
        SetTableNames();
        LocateDataFolderFiles(DataPath());
    }
};

// The parent of every built-in category, from the tree as the household sees it.
const QMap<qint32, QList<qint32>>& BuiltInChildren()
{
    static const QMap<qint32, QList<qint32>> children = {
        {0, {999, 998, 997, 996, 995}},
        {999, {3, 4, 5, 29}},
        {998, {7, 8, 9, 10, 12, 13, 14, 15, 16, 18, 19, 20, 21, 26, 28, 30, 31, 32, 33, 69}},
        {997, {56, 57, 58, 59, 60, 61}},
        {995, {25, 27}},
        {7, {34, 35, 36, 51, 52, 53, 54, 55}},
        {12, {37, 38, 39, 62, 63}},
        {15, {6, 17, 46, 47, 48, 49}},
        {17, {50}},
        {28, {40, 41, 42, 43, 44, 45, 64, 65, 66, 67, 68}},
    };
    return children;
}

}  // namespace

TEST_F(CategoryTreeTest, ANewTableHoldsTheBuiltInTreeNumberedByName)
{
    VerifyDataFolder();
    const QMap<qint32, CategoryRecord> categories = Categories();
    ASSERT_EQ(categories.size(), 68);
    for (qint32 absent : {11, 22, 23, 24, 70, 500, 994, 1000}) {
        EXPECT_FALSE(categories.contains(absent)) << absent;
    }

    int listed = 0;
    for (auto it = BuiltInChildren().begin(); it != BuiltInChildren().end(); ++it) {
        const qint32 parent = it.key();
        QList<qint32> byName = it.value();
        // One collation for every branch: letter case ignored.
        std::stable_sort(byName.begin(), byName.end(), [](qint32 a, qint32 b) {
            return Name(a).compare(Name(b), Qt::CaseInsensitive) < 0;
        });
        for (int i = 0; i < it.value().size(); ++i) {
            const qint32 id = it.value()[i];
            ++listed;
            ASSERT_TRUE(categories.contains(id)) << id;
            const CategoryRecord& c = categories[id];
            EXPECT_EQ(c.CategoryFatherID, parent) << id;
            EXPECT_EQ(DefaultCategoryFather(id), parent) << id;
            // Roots keep Order 1 to 5 (999 first); the others count from 0 by name.
            const int expectedOrder = parent == 0 ? 1000 - id : int(byName.indexOf(id));
            EXPECT_EQ(c.Order, expectedOrder) << id;
            EXPECT_EQ(c.CategorySign, id == 999 ? 1 : id == 998 ? 2 : id >= 995 ? 255 : 0) << id;
            EXPECT_EQ(c.DefQ, 1.0f);
            EXPECT_EQ(c.BudgetType, 1);
            EXPECT_EQ(c.Sync, 0);
            EXPECT_EQ(c.GID, 0);
            EXPECT_FALSE(c.IsOpen);
        }
    }
    EXPECT_EQ(listed, 68);
    // 998's twenty children hold the Orders 0 to 19.
    QList<int> orders;
    for (qint32 id : BuiltInChildren()[998]) {
        orders << categories[id].Order;
    }
    std::sort(orders.begin(), orders.end());
    QList<int> zeroToNineteen(20);
    std::iota(zeroToNineteen.begin(), zeroToNineteen.end(), 0);
    EXPECT_EQ(orders, zeroToNineteen);
}

TEST_F(CategoryTreeTest, TheOrderFollowsTheNamesOfTheCurrentLanguage)
{
    // Names whose order differs from the English one, in mixed case.
    std::map<qint32, QString> texts = CategoryTexts();
    texts[55034] = QStringLiteral("zebra");
    texts[55035] = QStringLiteral("Apple");
    texts[55036] = QStringLiteral("banana");
    for (qint32 id : {51, 52, 53, 54, 55}) {
        texts[55000 + id] = QStringLiteral("Mid %1").arg(id);
    }
    db::CloseDatabase(Language().LanguageTableHandle);
    Language().LanguageTableHandle = 0;
    OpenLanguageTable(QStringLiteral("English"), texts);
    VerifyDataFolder();
    const QMap<qint32, CategoryRecord> categories = Categories();
    EXPECT_EQ(categories[35].Order, 0);  // Apple
    EXPECT_EQ(categories[36].Order, 1);  // banana
    EXPECT_EQ(categories[51].Order, 2);  // Mid 51
    EXPECT_EQ(categories[55].Order, 6);
    EXPECT_EQ(categories[34].Order, 7);  // zebra
}

// A parent's children are numbered by name with about n log n comparisons
// of their names: ten times the children costs some ten to twenty times the
// comparisons, not a walk of the sorted list for each child (a hundred
// times), as an import of tens of thousands of new categories under one
// parent needs.
TEST_F(CategoryTreeTest, NumberingTenTimesTheChildrenComparesAboutTenTimesTheNames)
{
    std::vector<quint64> compared;
    for (const int count : {80, 800}) {
        SCOPED_TRACE(count);
        std::map<qint32, QString> texts = CategoryTexts();
        QList<QPair<qint32, qint32>> records{{998, 0}};
        // IDs in one order, names in another: the name of child i ranks
        // (i * 37) % count (37 is prime, so each rank comes once).
        const auto rank = [count](int i) { return (i * 37) % count; };
        for (int i = 0; i < count; ++i) {
            texts[55000 + 100 + i] = QStringLiteral("item %1").arg(rank(i), 4, 10, QLatin1Char('0'));
            records.append({100 + i, 998});
        }
        db::CloseDatabase(Language().LanguageTableHandle);
        Language().LanguageTableHandle = 0;
        OpenLanguageTable(QStringLiteral("English"), texts);
        MakeCategories(records);
        DataStore().OrderRoot = 998;
        DataStore().OrderRecursive = false;
        const quint64 before = platform::ListControl::ComparisonsForTest();
        OrderCategoriesByName(DataStore().ListSorted);
        compared.push_back(platform::ListControl::ComparisonsForTest() - before);

        const QMap<qint32, CategoryRecord> categories = Categories();
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(categories.value(100 + i).Order, rank(i)) << i;
        }
    }
    EXPECT_LE(compared[1], 25 * compared[0]) << compared[0] << " comparisons for 80 children, " << compared[1]
                                             << " for 800";
}

TEST_F(CategoryTreeTest, PickerRowsForAParentWithTheCommandRows)
{
    VerifyDataFolder();
    CloseSyncDatabase();
    platform::ListControl list;
    list.addItem(QStringLiteral("old row"), 5);

    ASSERT_TRUE(FillCategoriesList(false, list, 12, 12, false, true));
    QStringList expected = {QStringLiteral("<--=998"),
                            Name(12) + QStringLiteral(" (general)=-12*")};
    // 37, 38, 39, 62 and 63 in their Order (by name).
    QList<qint32> children = BuiltInChildren()[12];
    std::sort(children.begin(), children.end(), [](qint32 a, qint32 b) {
        return Name(a).compare(Name(b), Qt::CaseInsensitive) < 0;
    });
    for (qint32 id : children) {
        expected << Name(id) + QLatin1Char('=') + QString::number(id);
    }
    EXPECT_EQ(ListRows(list), expected);

    // A child chosen: its own row is selected; right to left the back row
    // points the other way.
    FoundationUi().RightToLeftLayout = true;
    ASSERT_TRUE(FillCategoriesList(false, list, 12, 38, false, true));
    EXPECT_EQ(list.text(0), QStringLiteral("-->"));
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.isSelected(i), list.itemData(i) == 38) << i;
    }
}

TEST_F(CategoryTreeTest, PickerRowsForTheRootsAndForAParentWithoutChildren)
{
    VerifyDataFolder();
    CloseSyncDatabase();
    platform::ListControl list;
    ASSERT_TRUE(FillCategoriesList(false, list, 0, 998, true, true));
    EXPECT_EQ(ListRows(list), (QStringList{QStringLiteral("All=-9999"), Name(999) + QStringLiteral("=999"),
                                       Name(998) + QStringLiteral("=998*"),
                                       Name(997) + QStringLiteral("=997"),
                                       Name(996) + QStringLiteral("=996"),
                                       Name(995) + QStringLiteral("=995")}));

    ASSERT_TRUE(FillCategoriesList(false, list, 0, 0, false, true));
    EXPECT_EQ(list.count(), 5);  // no "all" row
    EXPECT_EQ(list.text(0), Name(999));

    // 996 has no children: False, and the list is left as it was.
    const QStringList before = ListRows(list);
    EXPECT_FALSE(FillCategoriesList(false, list, 996, 0, true, true));
    EXPECT_EQ(ListRows(list), before);

    // 17 has one child; without clearing, rows are added to what is there.
    platform::ListControl picker;
    picker.addItem(QStringLiteral("kept"), 1);
    int fitted = 0;
    DataStoreServices().FitAndShowList = [&](platform::ListControl& l) { fitted = l.count(); };
    ASSERT_TRUE(FillCategoriesList(true, picker, 17, 0, false, false));
    EXPECT_EQ(ListRows(picker), (QStringList{QStringLiteral("kept=1"), QStringLiteral("<--=15"),
                                         Name(17) + QStringLiteral(" (general)=-17"),
                                         Name(50) + QStringLiteral("=50")}));
    EXPECT_EQ(fitted, 4);
}

TEST_F(CategoryTreeTest, SubCategoriesTakeThePrefixOnTheSideOfTheLayout)
{
    VerifyDataFolder();
    CloseSyncDatabase();
    platform::ListControl list;
    FillSubCategories(list, 995, true, QStringLiteral("- "));
    EXPECT_EQ(ListRows(list), (QStringList{QStringLiteral("- ") + Name(25) + QStringLiteral("=25"),
                                       QStringLiteral("- ") + Name(27) + QStringLiteral("=27")}));
    FoundationUi().RightToLeftLayout = true;
    FillSubCategories(list, 995, true, QStringLiteral(" -"));
    EXPECT_EQ(list.text(0), Name(25) + QStringLiteral(" -"));

    // Without a Categories table the list is only cleared.
    DataStore().TableFileNames[TableNumber::Categories].clear();
    FillSubCategories(list, 995, true, QString());
    EXPECT_EQ(list.count(), 0);
}

TEST_F(CategoryTreeTest, FindListPositionByDataFindsTheFirstRowOrZero)
{
    platform::ListControl list;
    list.addItem(QStringLiteral("a"), 4);
    list.addItem(QStringLiteral("b"), 7);
    list.addItem(QStringLiteral("c"), 7);
    EXPECT_EQ(FindListPositionByData(list, 7), 1);
    EXPECT_EQ(FindListPositionByData(list, 4), 0);
    EXPECT_EQ(FindListPositionByData(list, 99), 0);
}

TEST_F(CategoryTreeTest, HaveSonsLooksForChildrenAndKeepsAHeldTablePosition)
{
    MakeCategories({{998, 0}, {12, 998}, {37, 12}});
    EXPECT_TRUE(HaveSons(TableNumber::Categories, 12, false, false));
    EXPECT_FALSE(HaveSons(TableNumber::Categories, 37, false, false));
    EXPECT_FALSE(HaveSons(TableNumber::Categories, -1, false, false));
    EXPECT_FALSE(HaveSons(TableNumber::Accounts, 12, false, false));

    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    const db::Handle h = DataStore().CategoriesHandle;
    ASSERT_TRUE(db::FindFirst(h, 0, 37));
    EXPECT_TRUE(HaveSons(TableNumber::Categories, 998, true, true));
    EXPECT_EQ(db::GetField(h, 0).toInt(), 37);
    CloseCategoriesDatabase();
}

TEST_F(CategoryTreeTest, AParentChainThatLoopsStopsTheOrderingAndTheAncestorCount)
{
    // 500 and 501 are each other's parent; 502 is its own; 503 hangs below
    // the loop; a second record with ID 998 names 998 as its parent.
    MakeCategories({{998, 0}, {10, 998}, {9, 998}, {500, 501}, {501, 500}, {502, 502}, {503, 500},
                    {998, 998}});
    DataStore().OrderRecursive = true;
    for (qint32 root : {0, 500, 502, 998}) {
        SCOPED_TRACE(root);
        DataStore().OrderRoot = root;
        OrderCategoriesByName(DataStore().ListSorted);  // returns
    }

    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    const db::Handle h = DataStore().CategoriesHandle;
    struct Case {
        qint32 start;
        int steps;
    };
    // A root 0, a child 1, a missing parent 1; a loop counts each record once.
    for (const Case& c : {Case{998, 0}, Case{10, 1}, Case{500, 1}, Case{503, 2}, Case{502, 0},
                          Case{777, 0}}) {
        quint8 steps = 99;
        CountAncestorSteps(h, c.start, 0, 3, steps);
        EXPECT_EQ(steps, c.steps) << c.start;
    }
    CloseCategoriesDatabase();

    MakeCategories({{998, 0}, {10, 4242}});
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    quint8 steps = 0;
    CountAncestorSteps(DataStore().CategoriesHandle, 10, 0, 3, steps);
    EXPECT_EQ(steps, 1);  // the parent's record is missing
    CloseCategoriesDatabase();
}
