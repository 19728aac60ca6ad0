// The column texts of the finance items, Balances, Payments (payment and
// balance rows), the balances-per-account report, the finance values and
// the fund yields; the export period filter; dates written without a
// separator.
#include "export/export_state.h"
#include "export/field_texts.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "language_table_support.h"
#include "lookups/lookups_state.h"
#include "testenv.h"

using namespace table_test;

namespace {

// Each test fills the shared screen record buffer, the settings and, where a text comes from a
// screen, the export seams, and then asks for single columns. That state is global, so it is reset
// before each test and nothing may rest on what another test left.
class ExportColumnsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ResetExportState();
        ResetExportSeams();
        // The status words stand at 192000 plus the status: a payment with status 2 shows the text
        // of 192002, "From the bank", and status 0 that of 192000.
        OpenLanguageTable(QStringLiteral("English"),
                          {{61001, QStringLiteral("Balance")},
                           {61002, QStringLiteral("Payment")},
                           {192000, QStringLiteral("Computed")},
                           {192001, QStringLiteral("Entered by you")},
                           {192002, QStringLiteral("From the bank")}});
    }

    void TearDown() override
    {
        // The closes run after each test, also where none of these tables was opened, and before
        // the base class ends the data folder the tables lie in.
        CloseActionsDatabase();
        CloseActionCategoriesDatabase();
        CloseActionPersonsDatabase();
        CloseUserCategoriesDatabase();
        DataFolderTest::TearDown();
    }

    // Starts from empty strings, so a column that writes nothing and one that clears its text look
    // the same here. A test that must tell them apart calls ExportFieldText itself with a text
    // already in place.
    static QString Text(qint32 table, qint32 column, quint8 cursor = 0, int row = 0, QString* tag = nullptr)
    {
        QString text;
        QString t;
        ExportFieldText(table, column, cursor, row, text, t);
        if (tag != nullptr) {
            *tag = t;
        }
        return text;
    }

    struct Case {
        qint32 column;
        const char* text;
    };

    // Asks for row 3 rather than the default 0, so that a seam which records its row shows whether
    // the number was passed on. The tag must stay empty for each column listed, and a failure does
    // not stop the remaining cases.
    static void Expect(qint32 table, quint8 cursor, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << table << " cursor " << int(cursor) << " column " << c.column);
            QString tag;
            EXPECT_EQ(Text(table, c.column, cursor, 3, &tag), QString::fromUtf8(c.text));
            EXPECT_EQ(tag, QString());
        }
    }
};

TEST_F(ExportColumnsTest, FinanceItemsAndTheBalancesRowTakeTheScreensTexts)
{
    CurrencyRecord& c = Lookups().ScreenRecordBuffer.Currency;
    c.CurrencyID = 1004;
    c.CurrencyName = QStringLiteral("Gold");
    c.Description = QStringLiteral("Coins");
    Expect(205, 0, {{0, "Gold"}, {1, "Coins"}, {2, ""}, {4, "1004"}});
    // Column 2 is empty even where a text stood.
    QString text = QStringLiteral("kept");
    QString tag;
    ExportFieldText(205, 2, 0, 0, text, tag);
    EXPECT_EQ(text, QString());

    ExportSeams& lists = ExportServices();
    // Asked before the seam is set: an amount that cannot be had is written as a question mark and
    // not as an empty text or zero.
    EXPECT_EQ(Text(206, 2), QStringLiteral("?"));  // nothing to compute it with
    lists.BalanceDate = [] { return DateSerial(2016, 4, 9); };
    lists.GetAccountBalanceText = [] { return QStringLiteral("1,250.00"); };
    Lookups().ScreenRecordBuffer.Account.Name = QStringLiteral("Checking");
    Settings().ExportDatePattern = QStringLiteral("dd.mm.yyyy");
    // The date comes from the BalanceDate seam and follows the export pattern; with a separator at
    // each marker, day and month lose their leading zeros, hence 9.4.2016.
    Expect(206, 0, {{0, "9.4.2016"}, {1, "Checking"}, {2, "1,250.00"}, {3, ""}});
}

// Both cursors of the Payments screen: the payment, with its action's
// category, person and vendor through the open tables, and the balance row.
TEST_F(ExportColumnsTest, PaymentsColumnsByCursor)
{
    // Each inner pair is a field's index and its value. Action 6 stands first and points to vendor
    // 1, action 7 follows with vendor 2, so a look-up that stayed on the first record would give
    // "Bakery" instead of "Grocer".
    MakeTable(QStringLiteral("Actions"), ActionsSchema, {{{0, 6}, {3, 1}}, {{0, 7}, {3, 2}}});
    MakeTable(QStringLiteral("UserVendors"), UserVendorsSchema,
              {{{0, 1}, {1, QStringLiteral("Bakery")}, {2, 0}}, {{0, 2}, {1, QStringLiteral("Grocer")}, {2, 0}}});
    MakeTable(QStringLiteral("Categories"), CategoriesSchema, {{{0, 1001}}});
    MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {{{0, 1001}, {1, QStringLiteral("Food")}}});
    MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema,
              {{{0, 7}, {1, 0}, {3, 1001}, {4, 30.0}, {5, 1.0f}}});
    MakeTable(QStringLiteral("ActionPersons"), ActionPersonsSchema, {{{0, 7}, {1, 0}, {3, 1}}});
    MakeTable(QStringLiteral("Persons"), PersonsSchema, {{{0, 1}, {4, QStringLiteral("Ann")}}});
    // The tables must be written before their files are located, and located before they are
    // opened.
    SetTableNames();
    LocateDatabaseFiles(DataPath());
    ASSERT_TRUE(OpenActionsDatabase(OpenModeRead, 0));
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeRead));
    const AFCoreDatabase::Handle actions = DataStore().ActionsHandle;
    // Leaves the walk on action 6 while the payment belongs to action 7, so the vendor look-up has
    // to move this very handle and its return can be seen.
    ASSERT_TRUE(AFCoreDatabase::MoveFirst(actions));
    const qint32 walked = AFCoreDatabase::CurrentRecordID(actions);

    // No valid row is -1, so a seam that was not called cannot pass for one called with the right
    // row.
    int amountRow = -1;
    int balanceRow = -1;
    ExportSeams& lists = ExportServices();
    lists.ImportExportAccountName = [] { return QStringLiteral("Visa"); };
    lists.GetPaymentAmountText = [&amountRow](int row) {
        amountRow = row;
        return QStringLiteral("-42.50");
    };
    lists.GetPaymentBalanceText = [&balanceRow](int row) {
        balanceRow = row;
        return QStringLiteral("?");
    };

    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    p.PaymentTime = DateSerial(2016, 4, 9);
    p.ActionID = 7;
    // The status lies in the upper four bits and the flags below it: 2 * 16 + 2 + 1 = 35. Column 6
    // takes its words from the status, columns 7 and 8 show the two flags.
    p.PaymentInfo = 2 * 16 + 2 + 1;  // status 2, bits 0 and 1
    // Differs on purpose from the seam's -42.50: column 4 takes the screen's amount, column 10
    // this stored one.
    p.OrigAmount = -40;
    p.AmountFunction = QStringLiteral("c 5 t0 -40");
    p.Description = QStringLiteral("Weekly shop");
    // Column 13 shows what follows the first "|" and keeps later ones, so "T12|ABC|D" becomes
    // "ABC|D".
    p.Reference = QStringLiteral("T12|ABC|D");
    Settings().ExportDatePattern = QStringLiteral("yyyy-mm-dd");
    Expect(209, 0, {{0, "Visa"},     {1, "2016-4-9"}, {2, "0"},          {3, "0"},
                    {4, "-42.50"},   {5, "Weekly shop"}, {6, "From the bank"}, {7, "1"},
                    {8, "1"},        {9, "Payment"},  {10, "-40"},       {12, "c 5 t0 -40"},
                    {13, "ABC|D"},   {14, "7"},       {15, ""},          {19, ""},
                    {20, "Food"},    {21, "Ann"},     {22, "Grocer"}});
    EXPECT_EQ(amountRow, 3);
    // The look-up puts the walked Actions table back.
    EXPECT_EQ(AFCoreDatabase::CurrentRecordID(actions), walked);
    // A Reference without "|" stands whole; an action not in the table has
    // no vendor; a confirmed payment names nothing of an action.
    p.Reference = QStringLiteral("T12");
    p.ActionID = 8;
    p.PaymentInfo = 0;
    Expect(209, 0, {{13, "T12"}, {22, ""}, {7, "0"}, {8, "0"}, {6, "Computed"}});
    p.ActionID = 7;
    // Bit 2 alone marks the payment as confirmed. Action 7 does exist with category, person and
    // vendor, so the empty columns come from this bit and not from a failed look-up.
    p.PaymentInfo = 4;
    Expect(209, 0, {{20, ""}, {21, ""}, {22, ""}});
    p.PaymentInfo = 0;
    p.ActionID = 0;
    Expect(209, 0, {{20, ""}, {21, ""}, {22, ""}});

    BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
    b.Date = DateSerial(2016, 5, 1);
    // Does not appear in the export: column 2 takes the seam's text, here "?".
    b.Balance = 99;
    b.BalanceInfo = 1 * 16 + 1;  // status 1, bit 0
    Expect(209, 1, {{0, "Visa"}, {1, "2016-5-1"}, {2, "?"},  {3, "1"},  {4, "0"},  {5, ""},
                    {6, "Entered by you"},        {7, "0"},  {8, "0"},  {9, "Balance"},
                    {10, ""},    {13, ""},        {14, ""},  {22, ""}});
    EXPECT_EQ(balanceRow, 3);
    // Columns 7 and 8 of a balance both show bit 1.
    b.BalanceInfo = 2;
    // With bit 0 clear and bit 1 set, column 3 goes to "0" while 7 and 8 go to "1", the reverse of
    // the row before.
    Expect(209, 1, {{3, "0"}, {7, "1"}, {8, "1"}});
    // A cursor the screen does not have gives only the account's name.
    Expect(209, 2, {{0, "Visa"}, {1, ""}, {4, ""}});
}

// Filtered texts are reversed and their code-page letters made Unicode only
// while an export writes (ExportRowActive 2); dates, numbers and the
// unfiltered texts never.
TEST_F(ExportColumnsTest, FilteredTextsFollowTheSettingsOnlyWhileExporting)
{
    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    // 0xE0 is the byte of the letter alef in the Hebrew Windows code page, held here as an
    // unconverted character. Converted and reversed, "ab" plus this letter becomes alef, "b", "a".
    p.Description = QStringLiteral("ab") + QChar(0xE0);
    p.AmountFunction = QStringLiteral("c 5");
    p.Reference = QStringLiteral("xy");
    p.OrigAmount = 12.5;
    Settings().ReverseExportText = true;
    Settings().LanguageName = QStringLiteral("Hebrew");
    Settings().ExportDatePattern = QStringLiteral("dd/mm/yy");
    p.PaymentTime = DateSerial(2016, 4, 9);
    const QString hebrew = QString(QChar(0x05D0));
    struct FilterCase {
        quint8 active;
        qint32 encoding;
        QString description;
    };
    // Encoding 0 turns the letter into its Unicode form, encoding 1 leaves it as it is; both
    // reverse the text. With ExportRowActive 1 or 0 the text stays whole although the reversing
    // setting is on.
    const FilterCase cases[] = {
        {2, 0, hebrew + QStringLiteral("ba")},
        {2, 1, QString(QChar(0xE0)) + QStringLiteral("ba")},
        {1, 0, QStringLiteral("ab") + QChar(0xE0)},
        {0, 0, QStringLiteral("ab") + QChar(0xE0)},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.active) << " encoding " << c.encoding);
        ExportState().ExportRowActive = c.active;
        Settings().ExportEncoding = c.encoding;
        EXPECT_EQ(Text(209, 5), c.description);
        EXPECT_EQ(Text(209, 1), QStringLiteral("9/4/16"));
        EXPECT_EQ(Text(209, 10), QStringLiteral("12.5"));
        EXPECT_EQ(Text(209, 12), QStringLiteral("c 5"));
        // Palindromes would hide a wrong reversal; "xy" would show it as "yx".
        EXPECT_EQ(Text(209, 13), QStringLiteral("xy"));
    }
}

TEST_F(ExportColumnsTest, BalancesPerAccountReadTheReportRow)
{
    ExportStateRecord::BalanceRow& r = ExportState().BalanceExportRow;
    r.Date = DateSerial(2016, 1, 2);
    r.AccountName = QStringLiteral("Checking");
    r.ConvertedBalance = QStringLiteral("370");
    r.DisplayCurrencyName = QStringLiteral("USD");
    r.Balance = QStringLiteral("100");
    r.AccountCurrencyName = QStringLiteral("GBP");
    r.Rate = QStringLiteral("3.7");
    r.RateDate = QStringLiteral("-");
    r.Exact = true;
    // Case holds a bare pointer, so this named string keeps the expected text alive while Expect
    // compares it. The export pattern is not set in this test, and the date then takes the short
    // form.
    const std::string date = FormatShortDate(r.Date).toStdString();
    Expect(240, 0, {{0, date.c_str()}, {1, "Checking"}, {2, "370"}, {3, "USD"}, {4, "100"},
                    {5, "GBP"},        {6, "3.7"},      {7, "-"},   {8, "Entered by you"}, {9, ""}});
    // The flag chooses between the same words the statuses use: exact gives "Entered by you",
    // otherwise "Computed".
    r.Exact = false;
    Expect(240, 0, {{8, "Computed"}});
}

TEST_F(ExportColumnsTest, FinanceValuesAndFundYields)
{
    RateRecord& rate = Lookups().ScreenRecordBuffer.Rate;
    rate.Date = DateSerial(2016, 4, 9);
    rate.Rate = 3.785f;
    Settings().ExportDatePattern = QStringLiteral("mm/dd/yyyy");
    Foundation().DecimalSeparator = QStringLiteral(",");
    // The five tables share one record and one rule: the date in column 0, the same rate in 11, 13
    // and 15 with the user's decimal comma, and nothing in 1 and 16.
    for (const qint32 code : {251, 252, 253, 254, 255}) {
        Expect(code, 0, {{0, "4/9/2016"}, {11, "3,785"}, {13, "3,785"}, {15, "3,785"}, {1, ""}, {16, ""}});
    }

    // 2010 lies outside the index's years (no change); 2003 inside, a year
    // the index fell by about 1.89 %.
    FundYieldRecord& y = Lookups().ScreenRecordBuffer.FundYield;
    y.FundID = 5;
    y.Yield = 5.2f;
    y.SecondRate = 1.5f;
    y.YieldDate = DateSerial(2010, 12, 1);
    // Column 3 is column 2 less the second rate: 5.2 - 1.5 = 3.7 here, and 5.218861 - 1.5 =
    // 3.718861 for 2003.
    Expect(256, 0, {{0, "2010"}, {1, "5,2"}, {2, "5,2"}, {3, "3,7"}, {4, ""}});
    // In the Single's own digits, never a double's (5.21886098384857).
    y.YieldDate = DateSerial(2003, 12, 1);
    Expect(256, 0, {{0, "2003"}, {1, "5,2"}, {2, "5,218861"}, {3, "3,718861"}});
}

TEST_F(ExportColumnsTest, ThePeriodFilterTestsTheDateOfTheTableBothEndsIncluded)
{
    Settings().ExportPeriodStart = DateSerial(2016, 1, 1);
    Settings().ExportPeriodEnd = DateSerial(2016, 12, 31);
    // A reference to the shared buffer, so the assignment in the loop clears the buffer itself and
    // not a copy.
    ScreenRecordBuffers& r = Lookups().ScreenRecordBuffer;
    const double before = DateSerial(2015, 12, 31);
    const double first = DateSerial(2016, 1, 1);
    const double last = DateSerial(2016, 12, 31);
    const double after = DateSerial(2017, 1, 1);
    struct FilterCase {
        qint32 code;
        quint8 cursor;
        double date;
        bool exported;
    };
    // Tables 203, 209 and the rate tables are held to the period. The others listed pass whatever
    // the day, and so does 209 with a cursor that is neither payment nor balance.
    const FilterCase cases[] = {
        {203, 0, before, false}, {203, 0, first, true},  {203, 0, last, true},  {203, 0, after, false},
        {209, 0, first, true},   {209, 0, after, false}, {209, 1, last, true},  {209, 1, before, false},
        {209, 2, after, true},   {251, 0, last, true},   {255, 0, after, false}, {253, 0, before, false},
        {201, 0, after, true},   {204, 0, before, true}, {256, 0, after, true}, {206, 0, after, true},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " cursor " << int(c.cursor) << " day " << c.date);
        // Only the tested table's record holds the date.
        r = ScreenRecordBuffers{};
        // For 209 the cursor decides which record carries the date: the balance for 1, the payment
        // for the rest.
        switch (c.code) {
        case 203: r.Action.ActionTime = c.date; break;
        case 209: (c.cursor == 1 ? r.Balance.Date : r.Payment.PaymentTime) = c.date; break;
        default: r.Rate.Date = c.date; break;
        }
        // The filter is handed just the cursor and learns the table from this state, so it must be
        // set before each call.
        ExportState().TransferTableCode = ImportExportTableCode(c.code);
        EXPECT_EQ(ExportRowFilter(c.cursor), c.exported);
    }
}

TEST_F(ExportColumnsTest, DatesWithoutSeparatorsKeepTwoDigits)
{
    // A day or month marker that touches another marker keeps two digits, since 201649 could not
    // be read back. In "mmyy/dd" the month touches the year and gives 04, while the day stands
    // alone behind the slash and gives 9.
    const struct {
        double day;
        const char* pattern;
        const char* text;
    } cases[] = {
        {DateSerial(2016, 4, 9), "yyyymmdd", "20160409"},
        {DateSerial(2016, 4, 9), "ddmmyy", "090416"},
        {DateSerial(2016, 11, 23), "yyyymmdd", "20161123"},
        // A separator on both sides: as the user's pattern says.
        {DateSerial(2016, 4, 9), "yyyy-mm-dd", "2016-4-9"},
        // Only the marker that touches another is padded.
        {DateSerial(2016, 4, 9), "mmyy/dd", "0416/9"},
        {DateSerial(2016, 4, 9), "dd.mm.yyyy", "9.4.2016"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        Settings().ExportDatePattern = QString::fromLatin1(c.pattern);
        EXPECT_EQ(ExportDateText(c.day), QString::fromLatin1(c.text));
    }
}

}  // namespace
