// The category order flow by setting 40 and the answers to its questions,
// and the sign a category inherits, on the real program's data folder.
#include "detail_fixture.h"

#include "detail/category_helpers.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "language/language_tables.h"
#include "platform/tablestore/tablestore.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

// A built-in parent and its children.
constexpr qint32 kParent = 999;

// The tests need a parent whose children are already numbered by name in the data folder. That
// first reading serves as the expected result of a sort, so no names are compared here.
class CategoryHelpersTest : public DetailTest {
protected:
    // Maps the id of each direct child of kParent to its order number; grandchildren are left out.
    static QMap<qint32, qint16> ChildOrders()
    {
        QMap<qint32, qint16> orders;
        EXPECT_TRUE(OpenCategoriesDatabase(OpenModeRead));
        const db::Handle h = DataStore().CategoriesHandle;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            CategoryRecord c;
            ReadRecordInto(h, c);
            if (c.CategoryFatherID == kParent) {
                orders.insert(c.CategoryID, c.Order);
            }
        }
        CloseCategoriesDatabase();
        return orders;
    }

    // Every child of the parent numbered in reverse of what it had.
    static void ScrambleOrders(const QMap<qint32, qint16>& orders)
    {
        ASSERT_TRUE(OpenCategoriesDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().CategoriesHandle;
        // The highest number when the children count from 0. With three children, 0, 1, 2 become
        // 2, 1, 0.
        const auto top = qint16(orders.size() - 1);
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            const auto id = qint32(FieldNumber(h, 0));
            // The map holds only the children of kParent, so all other categories keep their
            // numbers.
            if (orders.contains(id)) {
                ASSERT_TRUE(db::EditRecord(h));
                // Field 1 holds the order, and field 0, read above, the category's id.
                ASSERT_TRUE(db::SetField(h, 1, qint16(top - orders.value(id))));
                ASSERT_TRUE(db::UpdateRecord(h));
            }
        }
        CloseCategoriesDatabase();
    }

    static void AddCategories(const QList<CategoryRecord>& rows)
    {
        ASSERT_TRUE(OpenCategoriesDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().CategoriesHandle;
        for (const CategoryRecord& c : rows) {
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, c));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        CloseCategoriesDatabase();
    }

    // Reads the setting from its table and not from memory; -1 is no mode used here, so a failed
    // read cannot pass for one.
    static qint32 StoredSetting40()
    {
        qint32 value = -1;
        ReadDefaultLng(40, value);
        return value;
    }

    // Sets the mode and limits the sort to the children of kParent without going deeper. The
    // pending question is cleared so that one left from before is not taken for the answer of this
    // call.
    void UseMode(quint8 mode)
    {
        ASSERT_TRUE(SaveDefault(40, mode));
        DataStore().OrderRoot = kParent;
        DataStore().OrderRecursive = false;
        MessagePanel().PendingMsgAction.clear();
    }
};

// Short rows get no amount, currency 0 and quantity 1, the same values that are expected for a
// category that does not exist.
CategoryRecord Category(qint32 id, qint32 father, quint8 sign, double value = 0, qint32 currency = 0,
                        float quantity = 1)
{
    CategoryRecord c;
    c.CategoryID = id;
    c.CategoryFatherID = father;
    c.CategorySign = sign;
    c.DefValue = value;
    c.DefCurrency = currency;
    c.DefQ = quantity;
    return c;
}

// None stands for a mode in which no question may appear, so no button is pressed.
enum class Answer { None, Yes, No };

struct SortCase {
    const char* name;
    quint8 mode;
    Answer answer;
    bool ticked;
    bool sorted;
    qint32 settingAfter;
};

class SortFlowCases : public CategoryHelpersTest, public ::testing::WithParamInterface<SortCase> {};

// The order is reversed, the flow is run and the question, if any, is answered; the children must
// then be numbered by name again or still reversed.
TEST_P(SortFlowCases, SettingAndAnswerDecideTheOrder)
{
    const SortCase& k = GetParam();
    const QMap<qint32, qint16> byName = ChildOrders();
    // A single child reversed would keep its number, and nothing could be told from the result.
    ASSERT_GE(byName.size(), 3);
    ScrambleOrders(byName);
    const QMap<qint32, qint16> scrambled = ChildOrders();
    // Without a difference here, a sort that did nothing would pass as well.
    ASSERT_NE(scrambled, byName);
    UseMode(k.mode);

    AskSortCategoriesByName();

    const bool asks = k.answer != Answer::None;
    EXPECT_EQ(MessagePanel().PendingMsgAction, asks ? QStringLiteral("S") : QString());
    if (asks) {
        // The tick is set after the question has come up and before the button, since the button's
        // handler is what reads it.
        MessagePanel().DontAskTicked = k.ticked;
        if (k.answer == Answer::Yes) {
            DoMsgFirstButton();
        } else {
            DoMsgSecondButton(2);
        }
    }
    EXPECT_EQ(ChildOrders(), k.sorted ? byName : scrambled);
    EXPECT_EQ(StoredSetting40(), k.settingAfter);
    // The setting in memory must follow the stored one, or a ticked answer would count only after
    // the next load.
    EXPECT_EQ(Settings().CategoryOrderMode, k.settingAfter);
}

// Mode 1 sorts, 2 leaves the order, and other values ask. A tick turns yes into 1 and no into 2;
// without it the setting stays, even at 7. The names become part of the test names, where gtest
// allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, SortFlowCases,
    ::testing::Values(SortCase{"AlwaysSortsWithoutAsking", 1, Answer::None, false, true, 1},
                      SortCase{"NeverLeavesTheOrder", 2, Answer::None, false, false, 2},
                      SortCase{"YesSorts", 0, Answer::Yes, false, true, 0},
                      SortCase{"YesTickedSortsFromNowOn", 0, Answer::Yes, true, true, 1},
                      SortCase{"NoLeavesTheOrder", 0, Answer::No, false, false, 0},
                      SortCase{"NoTickedNeverAsksAgain", 0, Answer::No, true, false, 2},
                      SortCase{"AnyOtherValueAsks", 7, Answer::Yes, false, true, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Two new children differ only in that 600 has a monthly sum. CheckSumsAfterParentChange takes the
// category from CategoryBuffer, so its id is set before each call.
TEST_F(CategoryHelpersTest, AMovedCategoryWithSumsAsksToRebuildThenToSort)
{
    // With mode 0 the sort has to ask, which makes the last step of the chain visible as a pending
    // "S".
    UseMode(0);
    AddCategories({Category(600, kParent, 0), Category(601, kParent, 0)});
    ASSERT_TRUE(OpenMSumDatabase(1));
    const db::Handle h = DataStore().MonthlySumsHandle;
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(WriteRecordFrom(h, MSumRecord{DateSerial(2021, 1, 1), 600, 0, QStringLiteral("1:10"), 1}));
    ASSERT_TRUE(db::UpdateRecord(h));
    CloseMSumDatabase();

    // Without sums the sort question comes at once.
    DataStore().CategoryBuffer.CategoryID = 601;
    CheckSumsAfterParentChange();
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("S"));
    // Answered with no, so the question is closed before the loop raises the next one.
    DoMsgSecondButton(2);

    // With sums the rebuild question comes first; either answer leads on.
    for (const bool yes : {false, true}) {
        // No comes before yes, so whatever a rebuild does to the sums cannot reach the other pass.
        SCOPED_TRACE(yes);
        DataStore().CategoryBuffer.CategoryID = 600;
        CheckSumsAfterParentChange();
        // "BS" holds both steps: the rebuild is asked first, and its answer leaves "S" for the
        // sort.
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("BS"));
        if (yes) {
            DoMsgFirstButton();
        } else {
            DoMsgSecondButton(2);
        }
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("S"));
        DoMsgSecondButton(2);
    }
}

// What is expected for an id. Sign 255 means that the walk up the parents found no answer, unlike
// 0, where it reached a root that has no sign.
struct SignCase {
    qint32 id;
    quint8 sign;
    double value;
    qint32 currency;
    float quantity;
};

// Only the sign is taken from above. For 702 the walk goes through 701, which has none, to 700
// with sign 2, while amount, currency and quantity stay 702's own 0, 0 and 1.
TEST_F(CategoryHelpersTest, SignsAreInheritedAndDefaultsAreTheCategorysOwn)
{
    // From 713 the walk goes to 710, 711 and back to 710, so it has to end by itself and not only
    // at a missing parent.
    AddCategories({Category(700, 0, 2, 80, 1, 3), Category(701, 700, 0, 12, 3, 2),
                   Category(702, 701, 0), Category(703, 700, 1, 5), Category(704, 0, 0, 9),
                   // 710 and 711 are each other's parent, 712 its own.
                   Category(710, 711, 0, 4), Category(711, 710, 0), Category(712, 712, 0, 6),
                   Category(713, 710, 0), Category(714, 4242, 0, 7)});
    const SignCase cases[] = {
        {700, 2, 80, 1, 3},   // its own sign
        {701, 2, 12, 3, 2},   // the parent's sign, its own amount
        {702, 2, 0, 0, 1},    // two levels up
        {703, 1, 5, 0, 1},    // its own sign before the parent's
        {704, 0, 9, 0, 1},    // a root without a sign
        {710, 255, 4, 0, 1},  // a loop ends the walk
        {712, 255, 6, 0, 1},  // its own parent
        {713, 255, 0, 0, 1},  // below a loop
        {714, 255, 7, 0, 1},  // a missing parent
        {777, 255, 0, 0, 1},  // missing
    };
    for (const SignCase& c : cases) {
        SCOPED_TRACE(c.id);
        // No case expects these start values, so the call must fill in all four results, even for
        // the missing 777.
        double value = -1;
        qint32 currency = -1;
        float quantity = -1;
        quint8 sign = 99;
        FindCategorySign(c.id, value, currency, quantity, sign);
        EXPECT_EQ(sign, c.sign);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(currency, c.currency);
        EXPECT_EQ(quantity, c.quantity);
        // The short form has to agree with the full one, for loops and missing parents too.
        EXPECT_EQ(GetCategorySign(c.id), c.sign);
    }
}

}  // namespace
