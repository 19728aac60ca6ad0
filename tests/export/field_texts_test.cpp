// The column texts of the list tables read from the screen's record buffer
// and the look-ups each column makes, the export's date form, the month sums
// and the category values by budget type.
#include "export/category_values.h"
#include "export/export_lookups.h"
#include "export/export_state.h"
#include "export/field_texts.h"
#include "export/record_texts.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/numbers.h"
#include "language_table_support.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "testenv.h"

#include <set>

using namespace table_test;

namespace {

// The tests write small tables into the data folder, place the cursors and buffers as a screen
// would hold them, and read single columns through ExportFieldText. Many also compare a cursor's
// record before and after, since the export walks the same handles its look-ups use.
class FieldTextsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ResetExportState();
        ResetExportSeams();
        // Most of these numbers are a base plus the code in the record: recurrence 4 is found at
        // 202004, payment type 3 at 203003, account type 2 at 204002.
        OpenLanguageTable(QStringLiteral("English"),
                          {{200021, QStringLiteral("None")},
                           {200022, QStringLiteral("Prime")},
                           {203003, QStringLiteral("Check")},
                           {204002, QStringLiteral("Credit card")},
                           {206002, QStringLiteral("Fixed date")},
                           {206003, QStringLiteral("Fixed rate")},
                           {202004, QStringLiteral("Monthly")},
                           {43002, QStringLiteral("Libor")}});
    }

    void TearDown() override
    {
        // Covers the tables of all tests in this class, whichever the finished one had opened,
        // before the base class ends the data folder.
        CloseAccountsDatabase();
        CloseUserVendorsDatabase();
        CloseCategoriesDatabase();
        CloseUserCategoriesDatabase();
        CloseActionCategoriesDatabase();
        CloseActionPersonsDatabase();
        CloseMSumDatabase();
        CloseActionsDatabase();
        CloseAccountTables();
        DataFolderTest::TearDown();
    }

    // To be called once the tables are written and before they are opened; a test that adds a
    // table afterwards has to call it again.
    void Located()
    {
        SetTableNames();
        LocateDatabaseFiles(DataPath());
    }

    // Cursor and row are fixed at 0, as the columns read here come from the record buffers. Text
    // and tag start empty, so what a column leaves untouched comes back empty.
    static QString Text(qint32 table, qint32 column, QString* tag = nullptr)
    {
        QString text;
        QString t;
        ExportFieldText(table, column, 0, 0, text, t);
        if (tag != nullptr) {
            *tag = t;
        }
        return text;
    }

    struct Case {
        qint32 column;
        const char* text;
        // The second output of ExportFieldText. Many columns have none, and their cases expect it
        // empty rather than leaving it out.
        const char* tag;
    };

    static void Expect(qint32 table, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.column);
            QString tag;
            EXPECT_EQ(Text(table, c.column, &tag), QString::fromUtf8(c.text));
            EXPECT_EQ(tag, QString::fromUtf8(c.tag));
        }
    }

    // Categories (user ones from 1001) with their names.
    void MakeCategories(const QList<CategoryRecord>& categories, const QStringList& names)
    {
        MakeRecordTable(QStringLiteral("Categories"), CategoriesSchema, categories);
        QList<QList<QPair<int, QVariant>>> rows;
        for (int i = 0; i < categories.size(); ++i) {
            // QStringList::value gives an empty string past the end, so a caller may pass fewer
            // names than categories, or none at all.
            rows << QList<QPair<int, QVariant>>{{0, categories[i].CategoryID}, {1, names.value(i)}};
        }
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, rows);
        Located();
    }

    // What monthly stands for depends on the budget type: an amount for type 1, a percentage for
    // type 3, the ID of another category for types 4 to 6.
    static CategoryRecord Category(qint32 id, qint32 father, quint8 budgetType, double monthly, double total,
                                   double totalAmount = 0)
    {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        c.BudgetType = budgetType;
        c.MonthlyBudget = monthly;
        c.TotalBudget = total;
        c.TotalAmount = totalAmount;
        return c;
    }

    // Categories open and sorted as the Categories screen holds it, its
    // cursor and buffer on the category.
    void StandOnCategory(qint32 id)
    {
        // A handle of 0 means the table is not open yet; later calls in the same test keep the
        // open, sorted table and just move its cursor.
        if (DataStore().CategoriesHandle == 0) {
            ASSERT_TRUE(OpenCategoriesDatabase(OpenModeReadWrite));
            SortCategoriesDatabase();
        }
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with the old position.
        ASSERT_TRUE(db::FindFirst(DataStore().CategoriesHandle, 0, id));
        // Moving the cursor does not fill the buffer that the columns read, so the record is read
        // explicitly. This also discards changes a test made to the buffer.
        ASSERT_TRUE(ReadCategoryRecord(DataStore().CategoryBuffer));
    }
};

TEST_F(FieldTextsTest, AccountColumnsAndTheCardsBankAccountLookUp)
{
    AccountRecord bank;
    bank.AccountID = 1;
    bank.Name = QStringLiteral("Checking");
    AccountRecord card;
    card.AccountID = 2;
    card.AccountTypeID = 2;
    card.Name = QStringLiteral("Visa");
    // Points to another record of the same Accounts table, so column 4 has to move the cursor of
    // the walk to find the name "Checking".
    card.CreditCardBalanceAccountID = 1;
    card.BalanceDay = 15;
    card.CreditLimit = 2500.5;
    card.Description = QStringLiteral("Family card");
    MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{bank, card});
    Located();
    ASSERT_TRUE(OpenAccountsDatabase(OpenModeRead));
    const db::Handle h = DataStore().AccountsHandle;
    ASSERT_TRUE(db::FindFirst(h, 0, 2));
    const qint32 walked = db::CurrentRecordID(h);
    Lookups().ScreenRecordBuffer.Account = card;
    // Set before the columns are read: the limit 2500.5 must come out as "2500,5".
    Foundation().DecimalSeparator = QStringLiteral(",");
    Expect(201, {{0, "Visa", "N"},
                 {1, "Credit card", ""},
                 {3, "15", ""},
                 {4, "Checking", ""},
                 {7, "2500,5", "L"},
                 {8, "Family card", "D"},
                 {9, "2", ""}});
    // The walk goes on from the card, not from the account looked up.
    EXPECT_EQ(db::CurrentRecordID(h), walked);
    // No bank account: empty; a column without a rule leaves the text.
    Lookups().ScreenRecordBuffer.Account.CreditCardBalanceAccountID = 0;
    EXPECT_EQ(Text(201, 4), QString());
    QString text = QStringLiteral("kept");
    QString tag = QStringLiteral("T");
    // Both strings are preset, because only then can an untouched text and tag be told from
    // cleared ones.
    ExportFieldText(201, 10, 0, 0, text, tag);
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(tag, QStringLiteral("T"));
}

TEST_F(FieldTextsTest, VendorParentPersonAndCategoryColumns)
{
    // Field 2 holds the parent's ID: vendor 2 lies under vendor 1, so its column 2 reads "Shops".
    // A parent of 0 means there is none and gives an empty text.
    MakeTable(QStringLiteral("UserVendors"), UserVendorsSchema,
              {{{0, 1}, {1, QStringLiteral("Shops")}, {2, 0}}, {{0, 2}, {1, QStringLiteral("Grocer")}, {2, 1}}});
    Located();
    ASSERT_TRUE(OpenUserVendorsDatabase(OpenModeRead));
    VendorRecord& v = Lookups().ScreenRecordBuffer.Vendor;
    v = VendorRecord{2, QStringLiteral("Grocer"), 1, false, QStringLiteral("Corner shop"), 0, 0};
    Expect(202, {{0, "Grocer", ""}, {1, "Corner shop", ""}, {2, "Shops", ""}, {4, "2", ""}});
    v.VendorFatherID = 0;
    EXPECT_EQ(Text(202, 2), QString());

    PersonRecord& p = Lookups().ScreenRecordBuffer.Person;
    p.PersonID = 4;
    p.PersonName = QStringLiteral("Ann");
    p.Remark = QStringLiteral("Daughter");
    p.PersonIcon = 3;
    Expect(208, {{0, "Ann", "N"}, {1, "Daughter", "D"}, {2, "3", ""}, {4, "4", ""}, {3, "", ""}});

    CategoryRecord food = Category(1001, 1005, 1, 250, 3000);
    food.CategorySign = 1;
    food.DefValue = 12.5;
    // As a double this float is about 1.10000002; column 6 must show "1.1", the float's own
    // digits.
    food.DefQ = 1.1f;
    MakeCategories({food, Category(1005, 0, 0, 0, 0)}, {QStringLiteral("Food"), QStringLiteral("Home")});
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    StandOnCategory(1001);
    const qint32 walked = db::CurrentRecordID(DataStore().CategoriesHandle);
    Expect(204, {{0, "Food", "N"},
                 {2, "1", ""},
                 {3, "Home", ""},
                 {4, "12.5", ""},
                 {6, "1.1", ""},
                 {7, "250", ""},
                 {8, "1", ""},
                 {9, "1001", ""}});
    // The parent's name in column 3 belongs to record 1005, yet the walk has to go on from 1001.
    EXPECT_EQ(db::CurrentRecordID(DataStore().CategoriesHandle), walked);
    // A built-in category has no description of its own.
    DataStore().CategoryBuffer.CategoryID = 12;
    EXPECT_EQ(Text(204, 1), QString());
}

TEST_F(FieldTextsTest, ActionColumnsWalkItsLinesAndReadItsLinkage)
{
    MakeCategories({Category(1001, 1005, 0, 0, 0), Category(1002, 1005, 0, 0, 0), Category(1003, 0, 0, 0, 0),
                    Category(1005, 0, 0, 0, 0)},
                   {QStringLiteral("Food"), QStringLiteral("Fuel"), QStringLiteral("Rent"), QStringLiteral("Home")});
    // Action 7's lines: two committed, one work copy of an open edit;
    // action 8's line after them.
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema,
              {{{0, 7}, {1, 0}, {3, 1001}, {4, 30.0}, {5, 1.5f}},
               {{0, 7}, {1, 1}, {3, 1002}, {4, 20.0}, {5, 2.0f}},
               {{0, 7}, {1, 2}, {2, 1}, {3, 1003}, {4, 5.0}, {5, 1.0f}},
               {{0, 8}, {1, 0}, {3, 1003}, {4, 9.0}, {5, 1.0f}}});
    MakeTable(QStringLiteral("ActionPersons"), ActionPersonsSchema,
              {{{0, 7}, {1, 0}, {3, 1}}, {{0, 7}, {1, 1}, {3, 2}}});
    MakeTable(QStringLiteral("Persons"), PersonsSchema,
              {{{0, 1}, {4, QStringLiteral("Ann")}}, {{0, 2}, {4, QStringLiteral("Bo")}}});
    Located();
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    ASSERT_TRUE(OpenActionCategoriesDatabase(OpenModeRead, 0));
    // The walk stands on action 8's line, so reading action 7's lines has to leave it and come
    // back.
    ASSERT_TRUE(db::MoveLast(DataStore().ActionCategoriesHandle));
    const qint32 lineWalked = db::CurrentRecordID(DataStore().ActionCategoriesHandle);

    ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    a = ActionRecord{};
    a.ActionID = 7;
    a.Amount = -42.5;
    a.CheckNum = QStringLiteral("1234");
    a.ActionTime = DateSerial(2016, 3, 5);
    a.StatStartDate = DateSerial(2016, 11, 20);
    // The starting month counts as the first of the three: November, December, January. Column 131
    // shows the last month's first day, 1/1/2017, and not the twentieth.
    a.StatMonthCount = 3;
    a.SpecialID = 4;
    a.PayTypeID = 3;
    Settings().ExportDatePattern = QStringLiteral("dd/mm/yyyy");
    // Lists are joined by a comma without a space. Column 34 names the parent the lines share
    // once, and column 160 pairs each amount with its quantity, 30 with 1.5 and 20 with 2.
    Expect(203, {{0, "-42.5", "T"},
                 {1, "Food,Fuel", "L"},
                 {2, "Ann,Bo", ""},
                 {4, "Check", ""},
                 {7, "", ""},
                 {8, "", ""},
                 {9, "1234", "N"},
                 {11, "5/3/2016", "D"},
                 {12, "Monthly", ""},
                 {14, "None", ""},
                 {15, "", ""},
                 {24, "", ""},
                 {25, "7", ""},
                 {34, "Home", ""},
                 {130, "20/11/2016", ""},
                 // Three months from November: January's first day.
                 {131, "1/1/2017", ""},
                 {160, "30x1.5,20x2", ""}});
    EXPECT_EQ(db::CurrentRecordID(DataStore().ActionCategoriesHandle), lineWalked);
    // Persons read through a held ActionPersons handle leave it where it
    // stood, here on the first line.
    ASSERT_TRUE(OpenActionPersonsDatabase(OpenModeRead, 0));
    ASSERT_TRUE(db::MoveFirst(DataStore().ActionPersonsHandle));
    const qint32 personWalked = db::CurrentRecordID(DataStore().ActionPersonsHandle);
    // Action 8 has no persons and action 7 has two, so the handle's place is checked after a
    // search that found nothing as well as after one that did.
    a.ActionID = 8;
    EXPECT_EQ(Text(203, 2), QString());
    a.ActionID = 7;
    EXPECT_EQ(Text(203, 2), QStringLiteral("Ann,Bo"));
    EXPECT_EQ(db::CurrentRecordID(DataStore().ActionPersonsHandle), personWalked);
    CloseActionPersonsDatabase();
    // The detail editor names the recurrence when it is installed.
    ExportServices().GetCodeScreenText = [](qint32 code) { return QStringLiteral("code %1").arg(code); };
    EXPECT_EQ(Text(203, 12), QStringLiteral("code 4"));

    // Linkages: a fixed rate with an interest series, and a chosen date.
    a.AmountFunction = QStringLiteral("cr 7 t0 100 3.25*r 2 4.5 2016 3 5");
    EXPECT_EQ(Text(203, 8), QStringLiteral("3.25"));
    EXPECT_EQ(Text(203, 24), QStringLiteral("Fixed rate"));
    EXPECT_EQ(Text(203, 14), QStringLiteral("Libor"));
    EXPECT_EQ(Text(203, 15), QStringLiteral("4.5"));
    // The same layout with a date, 2020 5 1, in place of the rate, and with series 1, shown as
    // "Prime". For column 8 the test asks just that some text is there.
    a.AmountFunction = QStringLiteral("ct 7 t0 100 2020 5 1*r 1 2 2016 3 5");
    EXPECT_EQ(Text(203, 24), QStringLiteral("Fixed date"));
    EXPECT_FALSE(Text(203, 8).isEmpty());
    EXPECT_EQ(Text(203, 14), QStringLiteral("Prime"));
    // A plain currency term: no linkage text, no interest series.
    a.AmountFunction = QStringLiteral("c 7 t0 100");
    // Both columns showed a text for the functions before; with no linkage, column 8 is empty
    // again and column 14 falls back to "None".
    EXPECT_EQ(Text(203, 8), QString());
    EXPECT_EQ(Text(203, 14), QStringLiteral("None"));
    // An action without lines or persons.
    a.ActionID = 9;
    EXPECT_EQ(Text(203, 1), QString());
    EXPECT_EQ(Text(203, 2), QString());
}

TEST_F(FieldTextsTest, ExportDatesFollowThePatternWithoutLeadingZeros)
{
    const double day = DateSerial(2016, 4, 9);
    struct DateCase {
        const char* pattern;
        QString text;
    };
    // An empty pattern gives the short date. A marker that occurs twice is replaced both times,
    // and capitals are no markers, so "DD" stands as written.
    const DateCase cases[] = {
        {"", FormatShortDate(day)},
        {"yyyy-mm-dd", QStringLiteral("2016-4-9")},
        {"yy.mm.dd", QStringLiteral("16.4.9")},
        {"dd/mm/yy dd", QStringLiteral("9/4/16 9")},
        {"DD-mm", QStringLiteral("DD-4")},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        Settings().ExportDatePattern = QString::fromLatin1(c.pattern);
        EXPECT_EQ(ExportDateText(day), c.text);
    }
}

// A float's own seven digits, whether it is whole hundredths (the short
// road) or not.
TEST_F(FieldTextsTest, FloatsAreWrittenWithTheirOwnSevenDigits)
{
    // The slow but plain way to the expected text: print seven significant digits, read them back
    // as a double and write that in the general form.
    const auto sevenDigits = [](float value) {
        return GeneralNumberText(QString::number(double(value), 'g', 7).toDouble());
    };
    // Runs from -10000 to 10000 in steps of 0.07. Dividing in double before narrowing gives the
    // float nearest to each hundredth. ASSERT stops at the first mismatch instead of reporting
    // hundreds of thousands.
    for (long long k = -1000000; k <= 1000000; k += 7) {
        const float value = float(double(k) / 100);
        ASSERT_EQ(SingleNumberText(value), sevenDigits(value)) << k;
    }
    // Adds what the loop does not reach: a negative zero, values near the small and large ends of
    // the range, and fractions finer than a hundredth.
    const float others[] = {1.1f, 0.333333f, 12345.67f, 1e-6f, 9999.99f, -0.0f, 3.4e38f, 0.125f};
    for (const float value : others) {
        EXPECT_EQ(SingleNumberText(value), sevenDigits(value)) << value;
    }
    // Fixed texts, so that the two ways of writing a float cannot pass merely by agreeing with
    // each other.
    EXPECT_EQ(SingleNumberText(1.1f), QStringLiteral("1.1"));
    EXPECT_EQ(SingleNumberText(-17.5f), QStringLiteral("-17.5"));
}

// A column text is a number (a workbook's number cell) only in the very
// form the export writes that number, in the user's decimal separator.
TEST_F(FieldTextsTest, AColumnTextIsANumberOnlyInTheFormTheExportWritesIt)
{
    // A text counts as a number when writing that number would give the same text again. "0012"
    // and "1.50" would come back as 12 and 1.5, so as number cells they would lose digits the user
    // sees; "1e+15" fails because the export writes a capital E.
    const struct {
        const char* separator;
        const char16_t* text;
        bool number;
        double value;
    } cases[] = {
        {".", u"12.5", true, 12.5},
        {".", u"-3", true, -3},
        {".", u"1E+15", true, 1e15},
        {".", u"0.07", true, 0.07},
        {".", u"123456.789012345", true, 123456.789012345},
        {",", u"2500,5", true, 2500.5},
        {",", u"2500.5", false, 0},
        {".", u"2500,5", false, 0},
        {".", u"0012", false, 0},
        {".", u"1.50", false, 0},
        {".", u"+3", false, 0},
        {".", u"-0", false, 0},
        {".", u"-", false, 0},
        {".", u" 12", false, 0},
        {".", u"12 ", false, 0},
        {".", u"1,234.5", false, 0},
        {".", u"1e+15", false, 0},
        {".", u"inf", false, 0},
        {".", u"\u0661\u0662", false, 0},  // digits of another script
        {".", u"12\u00a0", false, 0},
        {".", u"", false, 0},
        {".", u"1111111111222222222233333333334444444444", false, 0},
    };
    for (const auto& c : cases) {
        Foundation().DecimalSeparator = QString::fromLatin1(c.separator);
        const QString text = QString::fromUtf16(c.text);
        double value = -1;
        EXPECT_EQ(ExportedNumber(text, value), c.number) << text.toStdString();
        // For a text that is no number the output value is not checked, so callers should look at
        // the result first.
        if (c.number) {
            EXPECT_EQ(value, c.value) << text.toStdString();
        }
    }
}

TEST_F(FieldTextsTest, MonthSumsByExactDateAndID)
{
    const double march = DateSerial(2016, 3, 1);
    // A missing table counts as no sum, hence "0"; the question mark is kept for a sum that exists
    // but cannot be converted.
    EXPECT_EQ(GetMonthSumText(march, 1001), QStringLiteral("0"));  // no table open
    // Field 3 holds an amount function rather than a number. With display currency 0, "c 0 t0
    // 120.5" needs no rate and gives 120.5, while the sum in currency 5 needs one.
    MakeTable(QStringLiteral("CategoriesMSum"), CategoriesMSumSchema,
              {{{0, march}, {1, 1001}, {3, QStringLiteral("c 0 t0 120.5")}},
               {{0, march}, {1, 1002}, {3, QStringLiteral("c 5 t0 80")}},
               {{0, DateSerial(2016, 4, 1)}, {1, 1003}, {3, QStringLiteral("c 0 t0 7")}}});
    Located();
    ASSERT_TRUE(OpenMSumDatabase(1));
    SortMsumDatabase();
    Settings().DisplayCurrencyID = 0;
    struct SumCase {
        double date;
        qint32 id;
        const char* text;
    };
    // Date and ID must both match exactly: the second of March does not find the sum kept under
    // the first, and 1003 finds nothing in March.
    const SumCase cases[] = {
        {march, 1001, "120.5"},
        {march, 1002, "?"},  // no rate from currency 5
        {march, 1003, "0"},  // its sum is a month later
        {DateSerial(2016, 4, 1), 1003, "7"},
        {DateSerial(2016, 3, 2), 1001, "0"},
        {DateSerial(2017, 1, 1), 1001, "0"},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetMonthSumText(c.date, c.id), QString::fromLatin1(c.text));
    }
    // A deleted sum is passed over.
    const db::Handle h = DataStore().MonthlySumsHandle;
    ASSERT_TRUE(db::FindFirst(h, 0, march));
    // The record stays in the table and just carries the mark, so the look-up has to test the
    // attribute and not rely on the record being gone.
    ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
    EXPECT_EQ(GetMonthSumText(march, 1001), QStringLiteral("0"));
}

TEST_F(FieldTextsTest, CategoryValuesByBudgetTypeKeepTheWalkWhereItWas)
{
    const double march = DateSerial(2016, 3, 1);
    // In types 4 to 6 the fourth argument is a category's ID, not money: 1004 refers to 1002, 1005
    // to 1004, 1006 to 1001. Type 9 has no rule, and its budgets of 10 must not leak into the
    // result.
    MakeCategories({Category(1001, 0, 2, 0, 0, 900),      // sum of its children
                    Category(1002, 1001, 1, 100, 1200),   // its own budget
                    Category(1009, 1001, 1, 30, 300),
                    Category(1003, 1002, 3, 50, 0),       // half its parent's
                    Category(1004, 0, 4, 1002, 0, 640),   // 1002's month sum
                    Category(1005, 0, 5, 1004, 0),        // 1004's total
                    Category(1006, 0, 6, 1001, 0),        // 1001's value
                    Category(1007, 0, 6, 1007, 0),        // refers to itself
                    Category(1008, 0, 9, 10, 10)},
                   {});
    MakeTable(QStringLiteral("CategoriesMSum"), CategoriesMSumSchema,
              {{{0, march}, {1, 1002}, {3, QStringLiteral("c 0 t0 75")}}});
    // Needed a second time, because the month sums were written after MakeCategories had located
    // the files.
    Located();
    ASSERT_TRUE(OpenMSumDatabase(1));
    SortMsumDatabase();
    struct ValueCase {
        qint32 id;
        int kind;
        double value;
    };
    // Kind 1 is the total, kind 2 the month. 1001 adds its direct children 1002 and 1009: 1200 +
    // 300 = 1500 and 100 + 30 = 130; 1003, a grandchild, is not added. 1003 takes 50 percent of
    // its parent, 600 and 50. 1007 refers to itself and must end with 0 instead of recursing
    // forever.
    const ValueCase cases[] = {
        {1001, 1, 1500}, {1001, 2, 130}, {1002, 1, 1200}, {1002, 2, 100}, {1003, 1, 600},
        {1003, 2, 50},   {1004, 1, 640}, {1004, 2, 75},   {1005, 1, 640}, {1005, 2, 0},
        {1006, 1, 1500}, {1006, 2, 130}, {1007, 1, 0},    {1008, 1, 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << c.kind);
        StandOnCategory(c.id);
        const qint32 walked = db::CurrentRecordID(DataStore().CategoriesHandle);
        EXPECT_DOUBLE_EQ(CalcCategoryFutureValue(c.kind, march, 0), c.value);
        // Working out a value visits other categories through the same handle and buffer, so both
        // must be back on the starting category, or the export would go on from the wrong row.
        EXPECT_EQ(db::CurrentRecordID(DataStore().CategoriesHandle), walked);
        EXPECT_EQ(DataStore().CategoryBuffer.CategoryID, c.id);
    }
}

TEST_F(FieldTextsTest, ReportColumnsRoundAndMarkAMissingRate)
{
    // The budget of 0.0004 is there for rounding: it has to appear as "0" in column 19, not as a
    // tiny fraction.
    MakeCategories({Category(1001, 0, 1, 0.0004, 0.0004, 1200), Category(1002, 0, 1, 0, 600, 1000)},
                   {QStringLiteral("Food"), QStringLiteral("Fuel")});
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    Settings().AnalysisPeriodStart = DateSerial(2016, 1, 1);
    Settings().AnalysisPeriodEnd = DateSerial(2016, 12, 31);
    // Both end months count, January to December making 12. Column 152 divides by this: 1200 / 12
    // = 100.
    EXPECT_EQ(AnalysisPeriodMonths(), 12);
    StandOnCategory(1001);
    // The plan is remembered from one column to the next, so it must be cleared whenever the walk
    // moves to another category; otherwise the new row would show the old row's plan.
    ClearCategoryPlanCache();
    Expect(216, {{8, "1", ""}, {12, "Food", ""}, {19, "0", ""}, {35, "1200", ""}, {152, "100", ""}});
    EXPECT_FALSE(ExportState().RateMissing);

    StandOnCategory(1002);
    ClearCategoryPlanCache();
    // The plan is 600 against 1000 spent: 400 over in column 151, 600 / 12 = 50 a month in 153,
    // and 400 / 12 = 33.3, rounded to 33, in 154.
    Expect(216, {{19, "600", ""}, {151, "400", ""}, {153, "50", ""}, {154, "33", ""}});
    // The plan is kept for the row: a changed budget shows on the next row.
    DataStore().CategoryBuffer.TotalBudget = 0;
    EXPECT_EQ(Text(216, 19), QStringLiteral("600"));
    ClearCategoryPlanCache();
    EXPECT_EQ(Text(216, 19), QStringLiteral("0"));

    // The flag sits in the record itself. Reading the column turns it into "?" and also raises
    // RateMissing for the whole export, which the rows before had left false.
    DataStore().CategoryBuffer.TotalAmountCalcProblems = true;
    EXPECT_EQ(Text(216, 35), QStringLiteral("?"));
    EXPECT_TRUE(ExportState().RateMissing);
    // A period that ends before it starts counts one month.
    Settings().AnalysisPeriodEnd = DateSerial(2015, 6, 1);
    EXPECT_EQ(AnalysisPeriodMonths(), 1);
}

}  // namespace

// An export run answers the rows' look-ups by ID from what it read once: the
// same texts as the tables give, the first record of an ID answering for it,
// and nothing of it left for a later run.
TEST_F(FieldTextsTest, AnExportRunsLookUpsAnswerAsTheTablesDo)
{
    // Two vendors share ID 5. The expected "Grocer" is the first of them, so what the run
    // remembers must not let a later record overwrite an earlier one.
    MakeTable(QStringLiteral("UserVendors"), UserVendorsSchema,
              {{{0, 5}, {1, QStringLiteral("Grocer")}},
               {{0, 6}, {1, QStringLiteral("Garage")}},
               {{0, 5}, {1, QStringLiteral("Grocer again")}}});
    MakeTable(QStringLiteral("Persons"), PersonsSchema,
              {{{0, 1}, {4, QStringLiteral("Ann")}}, {{0, 2}, {4, QStringLiteral("Bo")}}});
    // Action 7 lists person 2 before person 1, so "Bo,Ann" shows that the order of the lines
    // counts and not that of the Persons table.
    MakeTable(QStringLiteral("ActionPersons"), ActionPersonsSchema,
              {{{0, 7}, {1, 0}, {3, 2}}, {{0, 7}, {1, 1}, {3, 1}}, {{0, 8}, {1, 0}, {3, 2}}});
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {{{0, 8}, {3, 6}}, {{0, 7}, {3, 5}}});
    // Lines not kept in action order: a search and the run's memory both
    // start at an action's first line and stop where its run of lines ends.
    MakeCategories({Category(1001, 0, 0, 0, 0), Category(1002, 0, 0, 0, 0), Category(1003, 0, 0, 0, 0)},
                   {QStringLiteral("Food"), QStringLiteral("Fuel"), QStringLiteral("Rent")});
    // Action 8's lines stand at both ends with action 7's between them, so reading stops after the
    // first and gives "Fuel" without "Rent".
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema,
              {{{0, 8}, {1, 0}, {3, 1002}},
               {{0, 7}, {1, 0}, {3, 1001}},
               {{0, 7}, {1, 1}, {3, 1002}},
               {{0, 8}, {1, 1}, {3, 1003}}});
    AccountRecord checking;
    checking.AccountID = 1;
    checking.Name = QStringLiteral("Checking");
    MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{checking});
    Located();
    // Action 7's payments: two fixed ones count; an unfixed, a confirmed
    // and a free one do not, nor action 8's.
    const db::Handle payments = OpenPaymentsDatabase(1, OpenModeReadWrite);
    ASSERT_NE(payments, 0);
    // Written as records 0 to 5. For action 7 the first and the last count, which gives the "2"
    // expected in column 18; action 8 has one.
    for (const auto& [action, info] : std::vector<std::pair<qint32, quint8>>{
             {7, InfoFixed}, {8, InfoFixed}, {7, 0}, {7, InfoFixed | InfoConfirmed},
             {7, quint8(InfoFixed | (StatusFree << 4))}, {7, InfoFixed}}) {
        PaymentRecord p;
        p.ActionID = action;
        p.PaymentInfo = info;
        ASSERT_TRUE(db::AddNew(payments));
        ASSERT_TRUE(WriteRecordFrom(payments, p));
        ASSERT_TRUE(db::UpdateRecord(payments));
    }
    // Action 9's: more than a run reads of a table at one step, the fixed
    // ones on either side of the steps' edges (positions 1023 and 1024, 2047
    // and 2048) and last.
    const std::set<int> fixedAt = {1023, 1024, 2047, 2048, 2105};
    // Puts the 2100 writes that follow into one commit group, which must be ended before the
    // records are checked.
    db::BeginCommitGroup();
    // Starts at 6 because six payments are already there, so the loop variable equals the record's
    // index in the table.
    for (int position = 6; position <= 2105; ++position) {
        PaymentRecord p;
        p.ActionID = 9;
        p.PaymentInfo = fixedAt.contains(position) ? InfoFixed : 0;
        ASSERT_TRUE(db::AddNew(payments));
        ASSERT_TRUE(WriteRecordFrom(payments, p));
        ASSERT_TRUE(db::UpdateRecord(payments));
    }
    ASSERT_TRUE(db::EndCommitGroup());
    // Makes sure the fixed payments really lie at the intended positions; if they had shifted, the
    // step edges would go untested while the count of 5 still came out right.
    for (const int position : fixedAt) {
        ASSERT_TRUE(db::GoToRecordIndex(payments, position));
        ASSERT_EQ(FieldNumber(payments, pfPaymentInfo), InfoFixed) << position;
    }
    db::CloseDatabase(payments);
    // The Payments export holds Actions open; the Actions export does not.
    // Both hold the category names.
    ASSERT_TRUE(OpenActionsDatabase(OpenModeRead, 0));
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));

    ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    struct Row {
        qint32 action;
        qint32 table;
        qint32 column;
        const char* text;
    };
    // Table 203 reads the action's buffer and 209 the payment's, and several rows ask both for the
    // same thing. The expected texts are spelled out, so a mistake made equally inside and outside
    // a run is still caught.
    const std::vector<Row> rows = {{7, 203, 2, "Bo,Ann"}, {7, 203, 3, "Checking"}, {7, 203, 18, "2"},
                                   {7, 203, 32, "Grocer"}, {8, 203, 18, "1"},      {8, 203, 32, "Garage"},
                                   {9, 203, 32, ""},       {9, 203, 18, "5"},      {7, 209, 21, "Bo,Ann"},
                                   {7, 209, 22, "Grocer"}, {8, 209, 22, "Garage"}, {9, 209, 22, ""},
                                   {7, 203, 1, "Food,Fuel"}, {8, 203, 1, "Fuel"},   {9, 203, 1, ""},
                                   {7, 209, 20, "Food,Fuel"}, {8, 209, 20, "Fuel"}};
    // Fills both buffers afresh for each row, whichever table it reads, so nothing of the row
    // before remains.
    const auto textOf = [&](const Row& r) {
        a = ActionRecord{};
        a.ActionID = r.action;
        a.AccountID = 1;
        // Vendor 4 does not exist, which is why action 9 has an empty vendor in table 203. In
        // table 209 it is empty because Actions holds no action 9.
        a.ActionWhereID = r.action == 7 ? 5 : r.action == 8 ? 6 : 4;
        p = PaymentRecord{};
        p.ActionID = r.action;
        return Text(r.table, r.column);
    };
    QStringList outside;
    for (const Row& r : rows) {
        outside << textOf(r);
    }
    QStringList inside;
    {
        // The run lasts as long as this object: the look-ups answer from memory up to the closing
        // brace, and the check after it expects them inactive again.
        const ExportLookupScope run;
        ASSERT_TRUE(ExportLookupsActive());
        for (const Row& r : rows) {
            inside << textOf(r);
        }
    }
    EXPECT_FALSE(ExportLookupsActive());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("action %1 table %2 column %3")
                         .arg(rows[i].action)
                         .arg(rows[i].table)
                         .arg(rows[i].column)
                         .toStdString());
        EXPECT_EQ(outside.value(qsizetype(i)), QString::fromUtf8(rows[i].text));
        EXPECT_EQ(inside.value(qsizetype(i)), QString::fromUtf8(rows[i].text));
    }

    // Lines kept in their actions' order (action 8's two lines now side by
    // side) are searched in a run as outside one: the same texts.
    db::Handle lines = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::ActionCategories, lines, OpenModeReadWrite));
    ASSERT_TRUE(db::SortTable(lines, ActionLinesSortKeys));
    db::CloseDatabase(lines);
    for (const Row& r : rows) {
        // Sorting changes just the order of the category lines, so the rows that do not read them
        // are left out.
        if (r.column != 1 && !(r.table == 209 && r.column == 20)) {
            continue;
        }
        // Has to be read before the scope below is created, or both texts would come from a run
        // and the comparison would say nothing.
        const QString sortedOutside = textOf(r);
        const ExportLookupScope run;
        EXPECT_EQ(textOf(r), sortedOutside) << r.action << " " << r.column;
        // Action 8's two lines now form one run, so "Rent" joins "Fuel"; the other actions keep
        // the texts they had.
        EXPECT_EQ(sortedOutside, r.action == 8 ? QStringLiteral("Fuel,Rent") : QString::fromUtf8(r.text));
    }

    // A vendor renamed after a run read it: the next run reads it anew.
    {
        const ExportLookupScope run;
        EXPECT_EQ(ExportVendorName(6), QStringLiteral("Garage"));
    }
    // The change goes through a handle of its own, outside any run, and the record is updated and
    // the table closed before the next run begins.
    db::Handle vendors = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::UserVendors, vendors, OpenModeReadWrite));
    ASSERT_TRUE(db::FindFirst(vendors, 0, 6));
    ASSERT_TRUE(db::EditRecord(vendors));
    ASSERT_TRUE(db::SetField(vendors, 1, QStringLiteral("Body shop")));
    ASSERT_TRUE(db::UpdateRecord(vendors));
    db::CloseDatabase(vendors);
    // A second scope must start with an empty memory. Had the first one's vendor names survived,
    // ID 6 would still read "Garage".
    const ExportLookupScope next;
    EXPECT_EQ(ExportVendorName(6), QStringLiteral("Body shop"));
}
