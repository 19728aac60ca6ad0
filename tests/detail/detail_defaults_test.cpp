// New-record defaults of every screen type, the purge of ownerless child
// rows, the lines a category set adds to a new action, and the set items.
#include "detail_fixture.h"

#include "detail/detail_defaults.h"
#include "detail/detail_layout.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "money/rates.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"

#include <map>
#include <utility>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

// Runs DWin_SetDefaltsNewRecord on the screen types and checks the field values, table rows and
// messages it leaves behind. A test picks a screen with SetScreen, then prepares settings, popup
// list 2 and table rows, calls the defaults and reads the fields back through F. The settings,
// field table and datastore are shared state, so this setup has to be complete before the call.
// Separate tests feed the category-set parser and AddCategorySetLines directly, since a new action
// builds its lines from that text.
DetailField& F(int i)
{
    return DetailState().DetailFieldTable[std::size_t(i)];
}

class DetailDefaultsTest : public DetailTest {
protected:
    // Puts the account into both the accounts table and popup list 2, with its ID as item data.
    // Tests clear the list first, so the first AddAccount call supplies the first row, which is
    // the fallback account. A failing ASSERT leaves just this helper; the calling test goes on.
    void AddAccount(qint32 id, quint8 type, quint8 cardType, const QString& name)
    {
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        AccountRecord a;
        a.AccountID = id;
        a.AccountTypeID = type;
        a.CreditCardTypeID = cardType;
        a.Name = name;
        const db::Handle h = DataStore().AccountsHandle;
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, a));
        ASSERT_TRUE(db::UpdateRecord(h));
        CloseAccountsDatabase();
        Window().PopupList(2).addItem(name, id);
    }

    // The handle is taken by reference because open runs first and the value that counts is the
    // one after it; a copy made at the call would hold the earlier value.
    template <typename R>
    void AddRow(bool (*open)(int, int), db::Handle& handle, void (*close)(), const R& row)
    {
        ASSERT_TRUE(open(OpenModeReadWrite, TransactionSetSelector::ActiveSet));
        ASSERT_TRUE(db::AddNew(handle));
        ASSERT_TRUE(WriteRecordFrom(handle, row));
        ASSERT_TRUE(db::UpdateRecord(handle));
        close();
    }

    // Returns the action lines in table order, saved and unsaved alike. The open is checked with
    // EXPECT because ASSERT needs a function that returns void.
    QList<ActionCategoryRecord> ActionLines()
    {
        QList<ActionCategoryRecord> rows;
        EXPECT_TRUE(OpenActionCategoriesDatabase(OpenModeRead, TransactionSetSelector::ActiveSet));
        const db::Handle h = DataStore().ActionCategoriesHandle;
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            ActionCategoryRecord r;
            ReadRecordInto(h, r);
            rows << r;
        }
        CloseActionCategoriesDatabase();
        return rows;
    }
};

TEST(CategorySetItems, ParsesBothFormsAndStopsWhereTheItemEnds)
{
    struct ItemCase {
        const char* text;
        // Counted from 1 and pointing at the item's "C": in "C12,3|C40,1|" the first item fills
        // six characters, so the second starts at 7. Zero and negative starts read nothing.
        int start;
        qint32 id;
        qint32 number;
        quint8 option1;
        quint8 option2;
    };
    // The last number holds two flags: 1 turns option1 to 1, 2 turns option2 to 1, and an unset
    // flag gives 2. So 3 gives 1 and 1, 2 gives 2 and 1, and the unreadable "x" gives 2 and 2. A
    // middle number, when there is one, goes to number.
    const ItemCase cases[] = {
        {"C999,1,1|", 1, 999, 1, 1, 2},
        // The item's own flags, never those of the next item.
        {"C12,3|C40,1|", 1, 12, 0, 1, 1},
        {"C12,3|C40,1|", 7, 40, 0, 1, 2},
        {"C5,2|", 1, 5, 0, 2, 1},
        {"C5,x|", 1, 5, 0, 2, 2},
        {"Cab,1|", 1, 0, 0, 1, 2},
        // No "|": the id is read, the options stay at their defaults.
        {"C7,3", 1, 7, 0, 2, 2},
        // No ",": nothing is read.
        {"C7|", 1, 0, 0, 2, 2},
        {"C999,1,1|", 0, 0, 0, 2, 2},
        {"C999,1,1|", -3, 0, 0, 2, 2},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.start);
        // No case expects -1 for an ID or 0 for an option, so a parser that returned without
        // writing its outputs would be noticed, even for the starts that read nothing.
        qint32 id = -1;
        qint32 number = -1;
        quint8 o1 = 0;
        quint8 o2 = 0;
        ParseCategorySetItem(QString::fromLatin1(c.text), c.start, id, number, o1, o2);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(o1, c.option1);
        EXPECT_EQ(o2, c.option2);
    }
}

TEST_F(DetailDefaultsTest, FilterItemsAreFoundByTheirFirstOccurrence)
{
    // The two items differ in number and flags, so the result tells which one was read: 4 with
    // options 1 and 1 comes from the first, while the second would give 5 with 2 and 1.
    Settings().CategoryFilterText = QStringLiteral("C123,4,3|C12,5,2|");
    qint32 number = 0;
    quint8 o1 = 0;
    quint8 o2 = 0;
    // "C12" first occurs at the start of "C123".
    FindCategoryFilterItem(12, number, o1, o2);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(o1, 1);
    EXPECT_EQ(o2, 1);
    // An ID that is not in the text must reset the outputs, which still hold 4 and 1 from the
    // search before.
    FindCategoryFilterItem(77, number, o1, o2);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(o1, 2);

    qint32 id = 0;
    quint8 option = 0;
    // Entry numbers start at 2 for the first item here, so 3 is the second, and 4 lies past the
    // end and gives an empty text and ID 0.
    EXPECT_FALSE(GetCategoryFilterEntry(id, 2, option).isEmpty());
    EXPECT_EQ(id, 123);
    EXPECT_EQ(option, 2);
    GetCategoryFilterEntry(id, 3, option);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(option, 2);
    EXPECT_TRUE(GetCategoryFilterEntry(id, 4, option).isEmpty());
    EXPECT_EQ(id, 0);
}

TEST_F(DetailDefaultsTest, SmallScreenTypes)
{
    const QString today = FormatDate(TodaySerial());
    SetScreen(2);
    // A planted 9 makes the later 0 a value the defaults wrote, not one the field happened to
    // have.
    F(230).Code = 9;
    DWin_SetDefaltsNewRecord();
    EXPECT_EQ(F(230).Code, 0);

    SetScreen(5);
    F(220).Text = QStringLiteral("old");
    DWin_SetDefaltsNewRecord();
    EXPECT_TRUE(F(220).Text.isEmpty());

    SetScreen(7);
    DWin_SetDefaltsNewRecord();
    EXPECT_EQ(F(176).Text, today);
    EXPECT_TRUE(F(178).Text.isEmpty());

    SetScreen(8);
    DWin_SetDefaltsNewRecord();
    EXPECT_EQ(F(239).Text, QStringLiteral("1"));

    // Balances have no defaults.
    SetScreen(6);
    F(182).Text = QStringLiteral("kept");
    DWin_SetDefaltsNewRecord();
    EXPECT_EQ(F(182).Text, QStringLiteral("kept"));
}

TEST_F(DetailDefaultsTest, AccountsStartAsABankAccountOfThePresetCurrency)
{
    SetScreen(1);
    // Currency and country get different numbers so that a mix-up would show: field 132 must take
    // the 5 and field 161 the 4.
    Settings().NewRecordCurrencyID = 5;
    Settings().CountryID = 4;
    F(128).Text = QStringLiteral("left over");
    DWin_SetDefaltsNewRecord();
    EXPECT_TRUE(F(128).Text.isEmpty());
    EXPECT_EQ(F(134).Code, 2);
    EXPECT_EQ(F(147).Code, -1);
    EXPECT_EQ(F(132).Code, 5);
    EXPECT_EQ(F(161).Code, 4);
    EXPECT_EQ(F(153).Code, 12);  // the test clock stands in December 2026
    EXPECT_EQ(F(154).Code, 2026);
    EXPECT_EQ(F(171).Text, QStringLiteral("60"));
}

TEST_F(DetailDefaultsTest, APaymentStartsOnTheListedAccount)
{
    SetScreen(9);
    Window().PopupList(2).clear();
    Window().PopupList(2).addItem(QStringLiteral("Wallet"), 21);
    Window().PopupList(2).addItem(QStringLiteral("Bank"), 22);
    ListPage().PaymentsCurrency = 4;
    struct Case {
        qint32 listed;
        qint32 account;
        const char* text;
    };
    // Account 22 is in the list and is taken as it is. Neither 0 nor -1 matches a row, so both
    // fall back to the first one, Wallet with ID 21.
    for (const Case& c : {Case{22, 22, "Bank"}, Case{0, 21, "Wallet"}, Case{-1, 21, "Wallet"}}) {
        SCOPED_TRACE(c.listed);
        ListPage().PaymentsAccount = c.listed;
        DWin_SetDefaltsNewRecord();
        EXPECT_EQ(F(180).Code, c.account);
        EXPECT_EQ(F(180).Text, QString::fromLatin1(c.text));
    }
    const PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    EXPECT_EQ(p.PaymentInfo, 19);
    EXPECT_EQ(p.CurrencyID, 4);
    EXPECT_EQ(p.ActionID, 0);
    EXPECT_EQ(F(182).Text, FormatDate(TodaySerial()));
    EXPECT_EQ(F(188).Text, GetResourceText(192, 1));
    EXPECT_EQ(F(194).Code, 1);
    EXPECT_EQ(F(196).Code, 1);
    EXPECT_TRUE(F(184).Text.isEmpty());
}

TEST_F(DetailDefaultsTest, ACardChargeStartsOnAChargingCard)
{
    SetScreen(3, 2);
    Window().PopupList(2).clear();
    AddAccount(22, 2, 0, QStringLiteral("Bank"));
    AddAccount(23, 1, 200, QStringLiteral("Charging card"));
    // The default account is a valid one on purpose: the charge screen must pass over 22 and take
    // the 23 that FirstChargingCardAccount returns.
    Settings().DefaultAccountID = 22;
    DetailServices().FirstChargingCardAccount = [] { return qint32(23); };
    DWin_SetDefaltsNewRecord();
    EXPECT_EQ(F(3).Code, 23);
    EXPECT_EQ(DetailState().AccountTypeByte, 1);
    EXPECT_EQ(F(5).Code, 7);  // a credit card pays by pay type 7
}

TEST_F(DetailDefaultsTest, CategoriesPurgeOwnerlessBudgetLines)
{
    SetScreen(4);
    CategoryBudgetRecord orphan;
    orphan.CategoryID = 0;
    CategoryBudgetRecord owned;
    owned.CategoryID = 17;
    // The budget table's open function is called with the mode alone, so a lambda without captures
    // adapts it to the pointer type AddRow expects and drops the set selector.
    AddRow<CategoryBudgetRecord>(
        [](int mode, int) { return OpenCategoriesBudgetDatabase(mode); }, DataStore().CategoriesBudgetHandle,
        &CloseCategoriesBudgetDatabase, orphan);
    AddRow<CategoryBudgetRecord>(
        [](int mode, int) { return OpenCategoriesBudgetDatabase(mode); }, DataStore().CategoriesBudgetHandle,
        &CloseCategoriesBudgetDatabase, owned);
    DWin_SetDefaltsNewRecord();
    ASSERT_TRUE(OpenCategoriesBudgetDatabase(OpenModeRead));
    // Two lines went in and one is left: CategoryID 0 marks a line without an owner, while the
    // line of category 17 stays.
    EXPECT_EQ(db::RecordCount(DataStore().CategoriesBudgetHandle), 1);
    CloseCategoriesBudgetDatabase();
    EXPECT_EQ(F(200).Code, -1);
    EXPECT_EQ(F(213).Code, 1);
    EXPECT_EQ(F(215).Text, QStringLiteral("0"));
    EXPECT_EQ(F(210).Text, QStringLiteral("1"));
    EXPECT_EQ(F(215).Kind, 100);
}

TEST_F(DetailDefaultsTest, AnActionWithoutAccountsIsAFatalReport)
{
    SetScreen(3);
    Window().PopupList(2).clear();
    // The end of the program arrives here as an exception, so the test can go on and read the
    // message reported before it.
    EXPECT_THROW(DWin_SetDefaltsNewRecord(), ProgramEnded);
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().join(QLatin1Char('\n')).contains(QStringLiteral("No accounts in mem")));
}

TEST_F(DetailDefaultsTest, AnActionTakesTheDefaultAccountOrFallsBackToTheFirst)
{
    SetScreen(3);
    Window().PopupList(2).clear();
    AddAccount(21, 3, 0, QStringLiteral("Wallet"));
    AddAccount(22, 2, 0, QStringLiteral("Bank"));
    Settings().NewRecordCurrencyID = 2;

    Settings().DefaultAccountID = 22;
    DWin_SetDefaltsNewRecord();
    EXPECT_EQ(F(3).Code, 22);
    EXPECT_EQ(F(12).Code, 22);
    EXPECT_EQ(F(5).Code, 2);  // a bank account pays by pay type 2
    EXPECT_EQ(F(14).Code, 2);
    EXPECT_EQ(F(18).Code, 2);
    EXPECT_EQ(F(7).Text, QStringLiteral("1"));
    EXPECT_EQ(F(1).Text, FormatDate(TodaySerial()));
    EXPECT_EQ(F(23).Code, 999);
    EXPECT_EQ(F(98).Text, QStringLiteral("100"));

    // A default account that no longer exists: the first of the list.
    Settings().DefaultAccountID = 99;
    // The fields still hold account 22 and pay type 2 from the first run, so this run also shows
    // that old values are replaced.
    DWin_SetDefaltsNewRecord();
    EXPECT_EQ(F(3).Code, 21);
    EXPECT_EQ(F(5).Code, 1);  // cash
}

TEST_F(DetailDefaultsTest, ACategorySetAddsOneLinePerItemAfterThePurge)
{
    SetScreen(3, 1);
    Window().PopupList(2).clear();
    AddAccount(21, 2, 0, QStringLiteral("Bank"));
    // A line an unsaved new action left, and one of a saved action.
    ActionCategoryRecord left;
    // ActionID 0 marks the lines of an action not saved yet. The set's own lines carry 0 as well,
    // so the purge has to run before they are added or it would take them too.
    left.ActionID = 0;
    left.CategoryID = 5;
    ActionCategoryRecord kept;
    kept.ActionID = 70;
    kept.CategoryID = 6;
    AddRow(&OpenActionCategoriesDatabase, DataStore().ActionCategoriesHandle, &CloseActionCategoriesDatabase, left);
    AddRow(&OpenActionCategoriesDatabase, DataStore().ActionCategoriesHandle, &CloseActionCategoriesDatabase, kept);

    // Category 1 of the built-in table; 888 is no category; 0 is skipped.
    DetailState().ChosenCategorySet = QStringLiteral("C1,2|C888,1|C0,1|");
    DWin_SetDefaltsNewRecord();
    const QList<ActionCategoryRecord> lines = ActionLines();
    // The saved line of action 70 plus the new lines for 1 and 888. Category 5 went with the purge
    // and C0 added nothing.
    ASSERT_EQ(lines.size(), 3);
    QList<qint32> newIds;
    for (const ActionCategoryRecord& r : lines) {
        if (r.ActionID == 0) {
            newIds << r.CategoryID;
            // With no category record to supply defaults, the line is still added, with amount 0
            // and quantity 1.
            if (r.CategoryID == 888) {
                EXPECT_EQ(r.Order, 1);
                EXPECT_DOUBLE_EQ(r.Amount, 0);
                EXPECT_FLOAT_EQ(r.Quantity, 1);
            }
        } else {
            EXPECT_EQ(r.ActionID, 70);
        }
    }
    std::sort(newIds.begin(), newIds.end());
    EXPECT_EQ(newIds, QList<qint32>({1, 888}));
}

TEST_F(DetailDefaultsTest, ACategorySetsDefaultAmountIsConvertedAsAPaymentOfItIs)
{
    // Currency 3 into the new record's currency 1 at 0.5 (one unit of 1 is
    // 2 of 3): 1.15 is 0.575, 0.58 to the even cent as any payment of 1.15
    // would be valued; 0.05 is exactly 0.025, 0.02.
    const QString rates = RatesTableName(1, 3, Settings().RatesSource);
    CreateRatesDatabase(rates);
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(rates, h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::AddNew(h));
    // The table's single rate is ten days old, so the halved amounts also show that an earlier
    // rate serves when today has none.
    ASSERT_TRUE(WriteRecordFrom(h, RateRecord{TodaySerial() - 10, 2.0F}));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    Settings().NewRecordCurrencyID = 1;
    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeReadWrite));
    for (const auto& [id, value] : {std::pair{7001, 1.15}, std::pair{7002, 0.05}}) {
        CategoryRecord c;
        c.CategoryID = id;
        c.DefValue = value;
        c.DefCurrency = 3;
        c.DefQ = 1;
        ASSERT_TRUE(db::AddNew(DataStore().CategoriesHandle));
        ASSERT_TRUE(WriteRecordFrom(DataStore().CategoriesHandle, c));
        ASSERT_TRUE(db::UpdateRecord(DataStore().CategoriesHandle));
    }
    CloseCategoriesDatabase();

    AddCategorySetLines(QStringLiteral("C7001,1|C7002,1|"));
    std::map<qint32, double> amounts;
    for (const ActionCategoryRecord& r : ActionLines()) {
        amounts[r.CategoryID] = r.Amount;
    }
    // The map makes row order irrelevant, and an extra category would fail the comparison. The
    // doubles are compared exactly, so the amounts must already be rounded to cents. The 0.05 case
    // tells the rounding rules apart: 0.025 rounded half up would be 0.03, not 0.02.
    EXPECT_EQ(amounts, (std::map<qint32, double>{{7001, 0.58}, {7002, 0.02}}));
}

}  // namespace
