// The screen record buffers and the item look-ups.
#include "lookups/screen_records.h"

#include "datastore/datastore_state.h"
#include "datastore/table_schemas.h"
#include "language/language_state.h"
#include "language_table_support.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "testenv.h"

using namespace table_test;

namespace {

// Fixture for the code that moves a record between a screen's open table and the buffer of that
// screen. The current screen type picks the buffer, and an entry of Lookups().ScreenTableHandles
// gives the table. A test therefore opens a table, sets the screen, and only then reads or writes.
class ScreenRecordsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetTableNames();
    }
    void TearDown() override
    {
        // Taken by reference so that the stored handle itself becomes 0. The tables are closed
        // before the base class takes down the data folder they lie in.
        for (db::Handle& h : Lookups().ScreenTableHandles) {
            db::CloseDatabase(h);
            h = 0;
        }
        DataFolderTest::TearDown();
    }

    // Both values are captured by copy, because the callbacks are called long after this function
    // has returned.
    void ShowScreen(qint32 type, qint32 subType = 0)
    {
        Language().CurrentScreenType = [type] { return type; };
        Language().CurrentScreenSubType = [subType] { return subType; };
    }

    // The table with the one record, open for writing as the screen's entry.
    template <typename R>
    void OpenScreenTable(int entry, const QString& name, const QString& schema, const R& record)
    {
        MakeRecordTable(name, schema, QList<R>{record});
        // A reference to the entry, so that OpenPDBFile puts the new handle straight where the
        // code under test looks for it. Closing the old table first lets one test use entry 0 for
        // one screen after another.
        db::Handle& h = Lookups().ScreenTableHandles[std::size_t(entry)];
        db::CloseDatabase(h);
        h = 0;
        ASSERT_TRUE(OpenPDBFile(name, h, OpenModeReadWrite, 0));
        // Reading and editing work on the current record, so the single record is made current
        // here.
        ASSERT_TRUE(db::MoveFirst(h));
    }

    // Writes the buffer over the current record of the entry's table and
    // gives the record read back.
    template <typename R>
    R WriteBack(int entry, quint8 part, bool& written)
    {
        const db::Handle h = Lookups().ScreenTableHandles[std::size_t(entry)];
        // The record must be in edit mode before the buffer is written into it. The edit is then
        // either committed or cancelled, so none is left pending for the next call.
        EXPECT_TRUE(db::EditRecord(h));
        written = WriteScreenRecord(part);
        if (written) {
            EXPECT_TRUE(db::UpdateRecord(h));
        } else {
            db::CancelUpdate(h);
        }
        R back;
        // Read from the table and not from the buffer, so the result shows what was really stored.
        // When the write is refused, this is the old record.
        EXPECT_TRUE(ReadRecordInto(h, back));
        return back;
    }
};

TEST_F(ScreenRecordsTest, EachScreenReadsAndWritesItsOwnRecord)
{
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    bool written = false;

    AccountRecord account;
    account.AccountID = 5;
    account.Name = QStringLiteral("Bank");
    OpenScreenTable(0, QStringLiteral("Accounts"), AccountsSchema, account);
    ShowScreen(ScreenType::Accounts);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Account.Name, QStringLiteral("Bank"));
    b.Account.Name = QStringLiteral("Savings");
    // A full round: "Bank" is read into the buffer, changed there, written, and read back from the
    // table as "Savings".
    EXPECT_EQ(WriteBack<AccountRecord>(0, 0, written).Name, QStringLiteral("Savings"));
    EXPECT_TRUE(written);
    // The Balances screen shows accounts and writes none.
    ShowScreen(ScreenType::Balances);
    b.Account.Name = QStringLiteral("not written");
    EXPECT_EQ(WriteBack<AccountRecord>(0, 0, written).Name, QStringLiteral("Savings"));
    EXPECT_FALSE(written);
    // Balances shares the account buffer, so reading replaces the unsaved "not written" with the
    // stored name.
    EXPECT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Account.Name, QStringLiteral("Savings"));

    VendorRecord vendor;
    vendor.VendorName = QStringLiteral("Grocer");
    OpenScreenTable(0, QStringLiteral("UserVendors"), UserVendorsSchema, vendor);
    ShowScreen(ScreenType::Vendors);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Vendor.VendorName, QStringLiteral("Grocer"));

    ActionRecord action;
    action.Description = QStringLiteral("Rent");
    OpenScreenTable(0, QStringLiteral("Actions"), ActionsSchema, action);
    ShowScreen(ScreenType::Actions);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Action.Description, QStringLiteral("Rent"));

    CategoryRecord category;
    category.CategoryID = 1234;
    OpenScreenTable(0, QStringLiteral("Categories"), CategoriesSchema, category);
    ShowScreen(ScreenType::Categories);
    ASSERT_TRUE(ReadScreenRecord(0));
    // The category buffer belongs to DataStore(), unlike the other buffers checked in this test,
    // which are in ScreenRecordBuffer.
    EXPECT_EQ(DataStore().CategoryBuffer.CategoryID, 1234);

    CurrencyRecord currency;
    currency.CurrencyName = QStringLiteral("Gold");
    OpenScreenTable(0, QStringLiteral("Currencies"), CurrenciesSchema, currency);
    ShowScreen(ScreenType::MyFavorites);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Currency.CurrencyName, QStringLiteral("Gold"));

    PersonRecord person;
    person.PersonName = QStringLiteral("Dana");
    OpenScreenTable(0, QStringLiteral("Persons"), PersonsSchema, person);
    ShowScreen(ScreenType::Persons);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Person.PersonName, QStringLiteral("Dana"));
    b.Person.PersonName = QStringLiteral("Noa");
    EXPECT_EQ(WriteBack<PersonRecord>(0, 0, written).PersonName, QStringLiteral("Noa"));

    // A series of the finance values, and the provident-fund yields, which
    // are read only.
    RateRecord rate;
    rate.Rate = 3.5f;
    OpenScreenTable(0, QStringLiteral("I0001"), RatesSchema, rate);
    // The finance values screen serves two record layouts, and the sub-screen decides between
    // them: 2 reads a rate, the provident-fund one reads a fund yield.
    ShowScreen(ScreenType::FinanceValues, 2);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Rate.Rate, 3.5f);
    FundYieldRecord yield;
    yield.FundID = 528;
    yield.Yield = 0.05f;
    OpenScreenTable(0, QStringLiteral("Yields"), QStringLiteral("F long,D date,Y single,S single"), yield);
    ShowScreen(ScreenType::FinanceValues, ProvidentFundYieldsSubScreen);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.FundYield.FundID, 528);
    // An exact comparison works because the column is a single and the expected value is the same
    // single-precision number.
    EXPECT_EQ(b.FundYield.Yield, 0.05f);
    b.FundYield.FundID = 1;
    // The buffer holds 1 but the table keeps 528, since the write is refused and the edit
    // cancelled.
    EXPECT_EQ(WriteBack<FundYieldRecord>(0, 0, written).FundID, 528);
    EXPECT_FALSE(written);

    SyncRecord sync;
    sync.SyncType = 9;
    OpenScreenTable(0, QStringLiteral("Sync"), SyncSchema, sync);
    ShowScreen(ScreenType::InternetSync);
    ASSERT_TRUE(ReadScreenRecord(0));
    EXPECT_EQ(b.Sync.SyncType, 9);
    // This value stays in the buffer to the end of the test, where it shows that screens without a
    // buffer have changed nothing.
    b.Sync.SyncType = 100;
    EXPECT_EQ(WriteBack<SyncRecord>(0, 0, written).SyncType, 9);
    EXPECT_FALSE(written);

    // A screen without a buffer touches nothing.
    for (const qint32 type : {0, 10, 31}) {
        ShowScreen(type);
        EXPECT_FALSE(ReadScreenRecord(0)) << type;
        EXPECT_FALSE(WriteScreenRecord(0)) << type;
    }
    EXPECT_EQ(b.Sync.SyncType, 100);
}

TEST_F(ScreenRecordsTest, PaymentsScreenPartsReadOnlyTheirRecords)
{
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    PaymentRecord payment;
    payment.PaymentAmount = 12.5;
    // On the Payments screen entry 0 is the payments table and entry 1 the balances table, so both
    // must be open for the parts to be read.
    OpenScreenTable(0, QStringLiteral("P5"), PaymentsSchema, payment);
    BalanceRecord balance;
    balance.Balance = 300;
    OpenScreenTable(1, QStringLiteral("B5"), BalancesSchema, balance);
    ShowScreen(ScreenType::Payments);

    ASSERT_TRUE(ReadScreenRecord(ScreenRecordPart::Balances));
    EXPECT_EQ(b.Balance.Balance, 300);
    EXPECT_EQ(b.Payment.PaymentAmount, 0);  // untouched
    ASSERT_TRUE(ReadScreenRecord(ScreenRecordPart::Payments));
    EXPECT_EQ(b.Payment.PaymentAmount, 12.5);
    // Both buffers are cleared, so the values checked next can only come from the read of both
    // parts.
    b.Payment = {};
    b.Balance = {};
    ASSERT_TRUE(ReadScreenRecord(ScreenRecordPart::Both));
    EXPECT_EQ(b.Payment.PaymentAmount, 12.5);
    EXPECT_EQ(b.Balance.Balance, 300);
    // On this screen 2 is not a known part, and the read is refused.
    EXPECT_FALSE(ReadScreenRecord(2));

    // Both parts: one of the two done is success.
    b.Balance.Balance = 450;
    bool written = false;
    // Only the balances table is put in edit mode, so only that half can be written. The call
    // still reports success, and 450 reaches the table.
    EXPECT_EQ(WriteBack<BalanceRecord>(1, ScreenRecordPart::Both, written).Balance, 450);
    EXPECT_TRUE(written);
    db::CloseDatabase(Lookups().ScreenTableHandles[1]);
    // Set to 0 so that TearDown does not close the same handle a second time. With the table gone,
    // reading both parts still succeeds through the payments, while the balances alone fail.
    Lookups().ScreenTableHandles[1] = 0;
    EXPECT_TRUE(ReadScreenRecord(ScreenRecordPart::Both));
    EXPECT_FALSE(ReadScreenRecord(ScreenRecordPart::Balances));
}

TEST_F(ScreenRecordsTest, NewKeysComeFromTheScreensTable)
{
    CategoryRecord category;
    category.CategoryID = 5;
    OpenScreenTable(0, QStringLiteral("Categories"), CategoriesSchema, category);
    ShowScreen(ScreenType::Categories);
    SetScreenRecordID();
    // The only stored key is 5, yet the new one lies above 1000: it is not simply the highest key
    // plus one.
    EXPECT_GT(DataStore().CategoryBuffer.CategoryID, 1000);

    PersonRecord person;
    OpenScreenTable(0, QStringLiteral("Persons"), PersonsSchema, person);
    ShowScreen(ScreenType::Persons);
    SetScreenRecordID();
    const qint32 key = Lookups().ScreenRecordBuffer.Person.PersonID;
    EXPECT_GT(key, 1000);
    // SetScreenRecordID fills the buffer and stores nothing, so asking again gives the same key.
    // The number is taken only once a record with it is saved.
    EXPECT_EQ(CalcScreenRecordUID(0), key);  // nothing took it meanwhile

    // Screens without a key of their own change nothing.
    ShowScreen(ScreenType::Payments);
    Lookups().ScreenRecordBuffer.Payment.ActionID = 7;
    SetScreenRecordID();
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Payment.ActionID, 7);
}

TEST_F(ScreenRecordsTest, ItemNamesAndCurrencyPickers)
{
    AccountRecord withCurrency;
    withCurrency.AccountID = 1;
    withCurrency.CurrencyID = 2;
    AccountRecord without;
    without.AccountID = 2;
    MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{withCurrency, without});
    // Builds a row as pairs of column number and value: the id, the type and the name.
    auto item = [](qint32 id, quint8 type, const char* name) {
        return QList<QPair<int, QVariant>>{{0, id}, {1, type}, {2, QString::fromUtf8(name)}};
    };
    // The two rows differ in type: "Gold" has type 1 and appears in the pickers below, while "My
    // index" has type 2 and does not.
    MakeTable(QStringLiteral("Currencies"), CurrenciesSchema, {item(1001, 1, "Gold"), item(1002, 2, "My index")});
    LocateDataFolderFiles(DataPath());
    // A text's number is its section times 1000 plus the item id, so currency 2 of section 58 is
    // text 58002, "Euro". The name is given twice on purpose, for ids 2 and 3.
    OpenLanguageTable(QStringLiteral("Test"), {{49001, "Israel"},
                                               {58000, "Default"},
                                               {58001, "Dollar"},
                                               {58002, "Euro"},
                                               {58003, "Euro"},
                                               {61013, "All"},
                                               {61121, "Other currency"}});

    EXPECT_EQ(GetCurrencyName(2), QStringLiteral("Euro"));
    // Id 1001 has no text in the language table; its name comes from the Currencies table.
    EXPECT_EQ(GetItemName(1001, 58), QStringLiteral("Gold"));
    EXPECT_EQ(GetItemName(1009, 58), QString());
    EXPECT_EQ(GetCountryName(1), QStringLiteral("Israel"));
    EXPECT_EQ(GetItemName(41, 48), QStringLiteral("Bank of Israel"));  // built-in English name
    // Neither a text 58077 nor any other name exists for this id, so the result is empty.
    EXPECT_EQ(GetItemName(77, 58), QString());
    // Two items carry this name and the lower id is returned. The comparison is case-sensitive,
    // and -1 means not found.
    EXPECT_EQ(FindSectionTextID(58, QStringLiteral("Euro")), 2);
    EXPECT_EQ(FindSectionTextID(58, QStringLiteral("euro")), -1);

    // A Currencies table the caller holds stays where it stood.
    db::Handle held = 0;
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Currencies"), held, OpenModeRead, 0));
    ASSERT_TRUE(db::MoveLast(held));
    EXPECT_EQ(GetItemName(1001, 58), QStringLiteral("Gold"));
    EXPECT_EQ(db::GetField(held, 0).toInt(), 1002);
    db::CloseDatabase(held);

    platform::ListControl list;
    list.addItem(QStringLiteral("old"), 7);
    // The first flag drops the "old" row. The last argument is the id to select, shown by the
    // star, and the row with id 0 comes last.
    ReadCurrencies(list, true, false, 2);
    EXPECT_EQ(ListRows(list), (QStringList{"Gold=1001", "Dollar=1", "Euro=2*", "Euro=3", "Default=0"}));
    // The second flag leaves the default row out. Nothing is selected then, because no row has the
    // id 0 that was asked for.
    ReadCurrencies(list, true, true, 0);
    EXPECT_EQ(ListRows(list), (QStringList{"Gold=1001", "Dollar=1", "Euro=2", "Euro=3"}));
    ReadCurrencies(list, true, false, 0);
    EXPECT_EQ(list.rows().last().selected, true);

    // The Payments screen of an account without a currency offers the
    // default row alone; with one, every row.
    ShowScreen(ScreenType::Payments);
    qint32 shown = 2;
    // Captured by reference, so changing shown below switches the account. Account 2 was stored
    // without a currency, account 1 with currency 2.
    Lookups().ShownPaymentsAccount = [&shown] { return shown; };
    ReadCurrencies(list, true, false, 2);
    EXPECT_EQ(ListRows(list), (QStringList{"Default=0"}));
    shown = 1;
    ReadCurrencies(list, true, false, 2);
    EXPECT_EQ(list.count(), 5);

    struct FilterCase {
        qint32 screen;
        qint32 current;
        QStringList rows;
    };
    // The filter rows use negative ids, -1 for all and -100 for other currencies, which keeps them
    // apart from real currencies. A star appears only where the current value is -1; on the
    // Accounts screen the default row stays unselected although the current value is 0.
    for (const FilterCase& c : {FilterCase{ScreenType::Actions, -1, {"All=-1*", "Other currency=-100"}},
                                FilterCase{ScreenType::Balances, 0, {"All=-1", "Other currency=-100"}},
                                FilterCase{ScreenType::Payments, 0, {"Other currency=-100"}},
                                FilterCase{ScreenType::FinanceValues, 0, {}},
                                FilterCase{ScreenType::Accounts, 0, {"Default=0"}}}) {
        ShowScreen(c.screen);
        // Emptied for each case, so the rows compared come from this one call.
        list.clear();
        AddCurrencyFilterItems(list, c.current);
        EXPECT_EQ(ListRows(list), c.rows) << c.screen;
    }
}

TEST_F(ScreenRecordsTest, InterestPeriods)
{
    Language().UITexts[23] = QStringLiteral("Overnight");
    Language().UITexts[24] = QStringLiteral("1 week");
    // The first two texts are whole rows, while this one is only the unit that follows a number.
    Language().UITexts[25] = QStringLiteral("months");
    platform::ListControl list;
    list.addItem(QStringLiteral("old"), 7);
    SetLiborPiriods(list, true);
    // Overnight and 1 week take rows 0 and 1, and 2 to 12 months take the other eleven, which
    // makes 13. From row 2 on, the row number is thus also the number of months.
    ASSERT_EQ(list.count(), 13);
    EXPECT_EQ(list.text(0), QStringLiteral("Overnight"));
    EXPECT_EQ(list.text(1), QStringLiteral("1 week"));
    EXPECT_EQ(list.text(2), QStringLiteral("2 months"));
    EXPECT_EQ(list.text(12), QStringLiteral("12 months"));
}

}  // namespace
