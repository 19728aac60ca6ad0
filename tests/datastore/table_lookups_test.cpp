/*
 * Checks the lookups that turn an account, person, category or currency identifier into a name or
 * attribute, and names back into identifiers. The fixture builds one small data folder and a
 * language table, and each test compares the answers with values worked out from those rows. The
 * tests also check which tables are left open, because the lookups share the handles and file
 * names kept in DataStore(). Clearing a file name there makes its table impossible to open by
 * name, so a lookup that still answers must have used a handle already held, or the language
 * table.
 */
#include "datastore/held_categories.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "language_table_support.h"
#include "testenv.h"

using namespace table_test;

namespace {

class TableLookupsTest : public DataFolderTest {
protected:
    // The tables are made before the folder is located, and the language table is opened last.
    // Tests that need another state change it from here.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetTableNames();
        // Most fields follow from the identifier, so a value read from the wrong row or field
        // shows up. Account 5 gets currency 50, paying account 105, 5 in field 21 and 5 % 2 = 1 in
        // field 25.
        auto account = [](qint32 id, quint8 type, quint8 cardType, quint8 balanceDay, const char* name) {
            return QList<QPair<int, QVariant>>{
                {0, id},         {1, type},          {2, qint32(id * 10)}, {3, qint32(id + 100)},
                {4, cardType},   {5, balanceDay},    {10, QString::fromUtf8(name)},
                {21, qint16(id)}, {25, quint8(id % 2)}};
        };
        // The card codes sit on both sides of the rounding points: 64 / 128 is 0.5 and gives 0, 65
        // gives 1, 191 / 128 is about 1.49 and gives 1, and 192 / 128 is 1.5 and gives 2. Accounts
        // 7 and 8 are of other types, for the answers that only type 1 has.
        MakeTable(QStringLiteral("Accounts"), AccountsSchema,
                  {account(1, 1, 0, 10, "Card zero"), account(2, 1, 64, 11, "Card 64"),
                   account(3, 1, 65, 12, "Card 65"), account(4, 1, 128, 13, "Card 128"),
                   account(5, 1, 191, 14, "Card 191"), account(6, 1, 192, 15, "Card 192"),
                   account(7, 2, 0, 16, "Bank"), account(8, 3, 0, 17, "Cash")});
        MakeTable(QStringLiteral("Persons"), PersonsSchema,
                  {{{0, qint32(11)}, {4, QStringLiteral("Dana")}}, {{0, qint32(12)}, {4, QStringLiteral("Noa")}}});
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema,
                  {{{0, qint32(1001)}, {1, QStringLiteral("Garden")}, {2, QStringLiteral("Plants and tools")}}});
        // Field 3 is the parent, which makes the chain 1001, 17, 15, 998. The rows are not in
        // identifier order, and 998 has no parent set.
        MakeTable(QStringLiteral("Categories"), CategoriesSchema,
                  {{{0, qint32(998)}}, {{0, qint32(17)}, {3, qint32(15)}}, {{0, qint32(1001)}, {3, qint32(17)}},
                   {{0, qint32(15)}, {3, qint32(998)}}});
        MakeTable(QStringLiteral("Currencies"), CurrenciesSchema,
                  {{{0, qint32(2001)}, {2, QStringLiteral("Gold coin")}}});
        LocateDataFolderFiles(DataPath());
        // A built-in category's text stands at 55000 plus its identifier, a built-in currency's at
        // 58000 plus its own: category 17 reads text 55017, and currency 2 reads 58002. Number
        // 55018 is left out on purpose for the test of a missing text.
        OpenLanguageTable(QStringLiteral("Test"), {{55015, "Bills"},
                                                   {55017, "Telephone"},
                                                   {55998, "Expenses"},
                                                   {58001, "$"},
                                                   {58002, "Euro"}});
    }
};

TEST_F(TableLookupsTest, AccountTypeAndCardFlag)
{
    struct Case {
        qint32 account;
        quint8 type;
        quint8 flag;
    };
    // Card type code / 128, halves to the even neighbour.
    const Case cases[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {6, 1, 2}, {7, 2, 0}};
    for (const Case& c : cases) {
        // Set again for each case to a value that is no valid answer, so a flag left over from the
        // case before cannot pass.
        quint8 flag = 77;
        EXPECT_EQ(FindAccountType(c.account, flag), c.type) << c.account;
        EXPECT_EQ(flag, c.flag) << c.account;
    }
    quint8 flag = 77;
    EXPECT_EQ(FindAccountType(99, flag), 0);
    EXPECT_EQ(flag, 77);  // unchanged when the account is missing
}

TEST_F(TableLookupsTest, AccountCurrencyAndBalanceDay)
{
    EXPECT_EQ(FindAccountCurrency(4), 40);
    EXPECT_EQ(FindAccountCurrency(99), 0);
    EXPECT_EQ(FindAccountCurrency(0), 0);

    quint8 type = 0;
    EXPECT_EQ(FindAccountBalanceDay(4, type), 13);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(FindAccountBalanceDay(7, type), 0);  // a bank account has no balance day
    EXPECT_EQ(type, 2);
    EXPECT_EQ(FindAccountBalanceDay(8, type), 0);
    EXPECT_EQ(type, 3);
    // A missing account gives day 0 but sets the type to 1, where FindAccountType leaves its
    // output alone. A caller therefore cannot tell a missing account from one of type 1 by the
    // type alone.
    type = 9;
    EXPECT_EQ(FindAccountBalanceDay(99, type), 0);
    EXPECT_EQ(type, 1);

    DataStore().TableFileNames[TableNumber::Accounts].clear();  // the table cannot be opened
    type = 9;
    EXPECT_EQ(FindAccountBalanceDay(4, type), 0);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(DataStore().AccountsHandle, 0);
}

// The keep flag goes both in and out. With 0 the lookup opens and closes Accounts itself, with 1
// it uses only the table already open, and a value such as 2 or 5 is replaced by 0 or 1 according
// to whether Accounts is open.
TEST_F(TableLookupsTest, AccountByNameFollowsTheKeepFlag)
{
    qint32 id = 0;
    quint8 type = 0;
    quint8 keep = 2;  // Accounts closed: becomes 0, opened and closed here
    ASSERT_TRUE(FindAccountByName(QStringLiteral("Bank"), id, type, keep));
    EXPECT_EQ(keep, 0);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(DataStore().AccountsHandle, 0);

    keep = 1;  // asks for the open table, which is closed
    EXPECT_FALSE(FindAccountByName(QStringLiteral("Bank"), id, type, keep));

    ASSERT_TRUE(OpenAccountsDatabase(OpenModeRead));
    const db::Handle held = DataStore().AccountsHandle;
    keep = 5;  // Accounts open: becomes 1, the open table is used and stays open
    ASSERT_TRUE(FindAccountByName(QStringLiteral("Cash"), id, type, keep));
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(DataStore().AccountsHandle, held);
    EXPECT_FALSE(FindAccountByName(QStringLiteral("cash"), id, type, keep));  // exact text

    // Card information comes from the open table.
    quint8 payoff = 9;
    qint16 extra = 9;
    QString name;
    // From the row of account 5: 5 + 100 = 105 is returned, 5 % 2 = 1 is the payoff and 5 the
    // extra value.
    EXPECT_EQ(GetAccountCardInfo(5, payoff, extra, name), 105);
    EXPECT_EQ(payoff, 1);
    EXPECT_EQ(extra, 5);
    EXPECT_EQ(name, QStringLiteral("Card 191"));
    // The row of account 7 does hold 107 in the paying account field, but the type decides and 0
    // is returned. Name and extra are still filled in.
    EXPECT_EQ(GetAccountCardInfo(7, payoff, extra, name), 0);  // bank: no paying account
    EXPECT_EQ(name, QStringLiteral("Bank"));
    EXPECT_EQ(extra, 7);
    // For an unknown account all three outputs are cleared, so nothing of account 7 read just
    // before remains in them.
    EXPECT_EQ(GetAccountCardInfo(99, payoff, extra, name), 0);
    EXPECT_EQ(payoff, 0);
    EXPECT_EQ(extra, 0);
    EXPECT_TRUE(name.isEmpty());
    CloseAccountsDatabase();
    // Without a handle passed in, this lookup relies on the open Accounts table and does not open
    // it itself.
    EXPECT_EQ(GetAccountCardInfo(5, payoff, extra, name), 0);  // not held open
}

TEST_F(TableLookupsTest, AccountsReadScopeAnswersFromItsHandle)
{
    qint32 id = 0;
    quint8 type = 0;
    quint8 keep = 2;
    {
        const AccountsReadScope scope;
        ASSERT_NE(HeldAccountsHandle(), 0);
        // From here the table could not be opened by name: every answer
        // comes through the scope's handle.
        const QString file = DataStore().TableFileNames[TableNumber::Accounts];
        DataStore().TableFileNames[TableNumber::Accounts].clear();
        {
            const AccountsReadScope inner;  // shares the handle, leaves it open
            EXPECT_TRUE(FindAccountByName(QStringLiteral("Card 128"), id, type, keep));
        }
        ASSERT_NE(HeldAccountsHandle(), 0);
        // The scope's handle is kept apart from DataStore().AccountsHandle, which is still 0, so
        // the flag of 2 was settled as for a closed table, and yet the lookup was answered.
        EXPECT_EQ(keep, 0);
        EXPECT_EQ(id, 4);
        EXPECT_FALSE(FindAccountByName(QStringLiteral("card 128"), id, type, keep));  // exact text
        EXPECT_EQ(FindAccountCurrency(4), 40);
        quint8 flag = 0;
        EXPECT_EQ(FindAccountType(6, flag), 1);
        EXPECT_EQ(flag, 2);
        EXPECT_EQ(FindAccountBalanceDay(5, type), 14);
        quint8 payoff = 9;
        qint16 extra = 9;
        QString name;
        // This lookup has to be given the scope's handle; the ones above find it by themselves.
        EXPECT_EQ(GetAccountCardInfo(5, payoff, extra, name, HeldAccountsHandle()), 105);
        EXPECT_EQ(name, QStringLiteral("Card 191"));
        EXPECT_EQ(DataStore().AccountsHandle, 0);
        DataStore().TableFileNames[TableNumber::Accounts] = file;
    }
    EXPECT_EQ(HeldAccountsHandle(), 0);
    // With the scope ended and the name cleared again there is no way left to reach the table, so
    // an answer here would mean that a handle or a value had outlived the scope.
    DataStore().TableFileNames[TableNumber::Accounts].clear();
    EXPECT_FALSE(FindAccountByName(QStringLiteral("Bank"), id, type, keep));
    EXPECT_EQ(FindAccountCurrency(4), 0);
}

TEST_F(TableLookupsTest, Persons)
{
    qint32 id = 0;
    quint8 keep = 3;
    ASSERT_TRUE(FindPersonID(QStringLiteral("Noa"), id, keep));
    EXPECT_EQ(id, 12);
    EXPECT_EQ(keep, 0);
    // The flag is 0 from the call before, so the table is opened and searched, and the failure
    // means that the name is not there.
    EXPECT_FALSE(FindPersonID(QStringLiteral("Nobody"), id, keep));
    EXPECT_EQ(FindPersonName(11, false), QStringLiteral("Dana"));
    EXPECT_TRUE(FindPersonName(13, false).isEmpty());
    EXPECT_TRUE(FindPersonName(11, true).isEmpty());  // keep-open, but nothing is open
    ASSERT_TRUE(OpenPersonsDatabase(OpenModeRead));
    EXPECT_EQ(FindPersonName(11, true), QStringLiteral("Dana"));
    EXPECT_NE(DataStore().PersonsHandle, 0);
    ClosePersonsDatabase();
}

TEST_F(TableLookupsTest, CategoryNames)
{
    EXPECT_EQ(FindCategoryName(17), QStringLiteral("Telephone"));
    EXPECT_TRUE(FindCategoryName(0).isEmpty());
    EXPECT_TRUE(FindCategoryName(-4).isEmpty());
    EXPECT_TRUE(FindCategoryName(1001).isEmpty());  // UserCategories closed
    EXPECT_TRUE(FindCategoryName(18).isEmpty());    // no text, never a neighbour's
    // A built-in category without a text passes silently here. The same miss is reported when
    // DebugText is set, as a later test shows.
    EXPECT_TRUE(messages_.Texts().isEmpty());

    // Unlike FindCategoryName, GetCategoryName opens UserCategories when it is closed, and closes
    // it again afterwards.
    EXPECT_EQ(GetCategoryName(1001), QStringLiteral("Garden"));
    EXPECT_EQ(DataStore().UserCategoriesHandle, 0);
    EXPECT_EQ(GetCategoryName(998), QStringLiteral("Expenses"));
    EXPECT_TRUE(GetCategoryName(1002).isEmpty());

    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    EXPECT_EQ(FindCategoryName(1001), QStringLiteral("Garden"));
    EXPECT_EQ(FindCategoryDescription(1001), QStringLiteral("Plants and tools"));
    EXPECT_TRUE(FindCategoryDescription(1002).isEmpty());
    EXPECT_EQ(GetCategoryName(1001), QStringLiteral("Garden"));
    EXPECT_NE(DataStore().UserCategoriesHandle, 0);  // a table the caller holds stays open

    ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
    EXPECT_EQ(FindCategoryFatherName(17), QStringLiteral("Bills"));
    // The parent of user category 1001 is the built-in 17, so the row comes from Categories and
    // the name from the language table.
    EXPECT_EQ(FindCategoryFatherName(1001), QStringLiteral("Telephone"));
    EXPECT_TRUE(FindCategoryFatherName(4).isEmpty());
    CloseCategoriesDatabase();
    CloseUserCategoriesDatabase();
    EXPECT_TRUE(FindCategoryDescription(1001).isEmpty());
    EXPECT_TRUE(FindCategoryFatherName(17).isEmpty());

    // FindCategoryFather opens and closes Categories itself, while the two name lookups just above
    // give an empty text once the tables are closed.
    EXPECT_EQ(FindCategoryFather(17), 15);
    EXPECT_EQ(FindCategoryFather(1001), 17);
    EXPECT_EQ(FindCategoryFather(2), 0);
    EXPECT_EQ(DataStore().CategoriesHandle, 0);
}

// While a scope holds Categories, a category's parent comes through its
// handle: the table could no longer be opened by name, and a parent changed
// through another handle is seen.
TEST_F(TableLookupsTest, CategoriesReadScopeAnswersFromItsHandle)
{
    const QString file = DataStore().TableFileNames[TableNumber::Categories];
    {
        const CategoriesReadScope scope;
        DataStore().TableFileNames[TableNumber::Categories].clear();
        {
            const CategoriesReadScope inner;  // shares the handle, leaves it open
            EXPECT_EQ(FindCategoryFather(1001), 17);
        }
        EXPECT_EQ(FindCategoryFather(17), 15);
        EXPECT_EQ(FindCategoryFather(2), 0);
        DataStore().TableFileNames[TableNumber::Categories] = file;

        // A second handle, opened by name beside the scope's own, which is why the file name had
        // to be put back first.
        ASSERT_TRUE(OpenCategoriesDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().CategoriesHandle;
        ASSERT_TRUE(db::FindFirst(h, 0, qint32(1001)));
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(db::SetField(h, 3, qint32(15)));
        ASSERT_TRUE(db::UpdateRecord(h));
        CloseCategoriesDatabase();
        // The same question gave 17 at the start of the scope. An answer of 15 shows that the row
        // is read again and that closing the second handle left the scope's handle usable.
        EXPECT_EQ(FindCategoryFather(1001), 15);
        EXPECT_EQ(DataStore().CategoriesHandle, 0);
    }
    DataStore().TableFileNames[TableNumber::Categories].clear();
    EXPECT_EQ(FindCategoryFather(17), 0);  // the scope's handle went with it
    DataStore().TableFileNames[TableNumber::Categories] = file;
}

TEST_F(TableLookupsTest, MissingBuiltInCategoryIsReportedOnlyInDiagnosticMode)
{
    Settings().DebugText = QStringLiteral("11");
    // 500 falls in the built-in range, but the language table has no text 55500. The name is empty
    // as before, and now a message comes with it.
    EXPECT_TRUE(FindCategoryName(500).isEmpty());
    ASSERT_EQ(messages_.Texts().size(), 1);  // severity 50: one message, the program goes on
    EXPECT_EQ(messages_.Texts().at(0), QStringLiteral("Error in Procedure FindCategoryName: Block 0, Error -7ID=500. ") +
                                           ReportRequest());
    messages_.Clear();
    EXPECT_EQ(FindCategoryName(17), QStringLiteral("Telephone"));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(TableLookupsTest, CategoryAndCurrencyIdsByName)
{
    qint32 id = 0;
    // The identifier is worked back from the number of the text: 55017 gives 17. Garden is no
    // built-in name and is found in UserCategories.
    ASSERT_TRUE(FindCategoryID(QStringLiteral("Telephone"), id, false));
    EXPECT_EQ(id, 17);
    ASSERT_TRUE(FindCategoryID(QStringLiteral("Garden"), id, false));
    EXPECT_EQ(id, 1001);
    EXPECT_FALSE(FindCategoryID(QStringLiteral("garden"), id, false));
    EXPECT_FALSE(FindCategoryID(QStringLiteral("Garden"), id, true));  // keep-open, closed

    // A built-in name is answered by the language table alone.
    DataStore().TableFileNames[TableNumber::UserCategories].clear();
    ASSERT_TRUE(FindCategoryID(QStringLiteral("Expenses"), id, false));
    EXPECT_EQ(id, 998);

    // Euro is text 58002 and so currency 2, while Gold coin comes from the row in Currencies with
    // its own identifier 2001.
    ASSERT_TRUE(FindCurrencyID(QStringLiteral("Euro"), id, false));
    EXPECT_EQ(id, 2);
    ASSERT_TRUE(FindCurrencyID(QStringLiteral("Gold coin"), id, false));
    EXPECT_EQ(id, 2001);
    EXPECT_FALSE(FindCurrencyID(QStringLiteral("Shell"), id, false));
    ASSERT_TRUE(OpenCurrenciesDatabase(OpenModeRead));
    ASSERT_TRUE(FindCurrencyID(QStringLiteral("Gold coin"), id, true));
    CloseCurrenciesDatabase();
}

TEST_F(TableLookupsTest, WithoutALanguageTableBuiltInNamesAreEmpty)
{
    // The reset drops the language table that SetUp opened and the located folder with it, so the
    // folder is located again. The table files are still there, which is why Garden is found while
    // the built-in names are not.
    ResetProgramState(DataPath(), ProgramPath(), TempPath() + QStringLiteral("/reg.conf"));
    LocateDataFolderFiles(DataPath());
    EXPECT_TRUE(FindCategoryName(17).isEmpty());
    qint32 id = 0;
    EXPECT_FALSE(FindCategoryID(QStringLiteral("Telephone"), id, false));
    EXPECT_TRUE(FindCategoryID(QStringLiteral("Garden"), id, false));
    EXPECT_FALSE(FindCurrencyID(QStringLiteral("Euro"), id, false));
}

}  // namespace
