// The field assignment of every import target on real tables: each column's
// conversion and look-up with its fall-back, the defaults a record starts
// with, the given-flags, the sums, the marks and kinds of bank lines, dates
// from parts, and the records it refuses through ImportRecordError.
#include "export/export_state.h"
#include "export/import_fields.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/scrambling.h"
#include "import_reading.h"
#include "language_table_support.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace table_test;

namespace {

using Code = ImportExportTableCode;
using Values = std::vector<std::pair<qint32, const char*>>;

// The ids the look-ups are expected to return. All four differ, so an id taken from the wrong
// table shows as a wrong number. kHome is only a setting here and has no row in the currency
// table.
constexpr qint32 kHome = 1;
constexpr qint32 kGold = 1005;
constexpr qint32 kGrocer = 7;
constexpr qint32 kHobby = 1001;

// Sets up a small set of real tables and language texts, so that names in the imported columns are
// looked up as in an import. The tests fill a record through Record and then read the staging
// records in the export state.
class ImportFieldsTest : public ExportReaderTest {
protected:
    void SetUp() override
    {
        ExportReaderTest::SetUp();
        InstallImportFields();
        // With this setting the dates in the tests read day first: 05/03/2024 is 5 March and
        // 31/12/2027 is 31 December.
        Foundation().DateOrder = 1;
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().HomeCurrencyID = kHome;
        Settings().ExportEncoding = 1;
        // Built-in categories are in section 50 + ProductIndex (5).
        DataStore().ProductIndex = 5;
        // A key is a section times 1000 plus an entry, and the look-ups give back the entry:
        // Monthly at 202004 becomes 4, Done at 190002 becomes 2. Food sits in section 55, which is
        // 50 plus the ProductIndex of 5 set above.
        OpenLanguageTable(QStringLiteral("English"),
                          {{55005, QStringLiteral("Food")},
                           {58002, QStringLiteral("Euro")},
                           {61001, QStringLiteral("Balance")},
                           {61002, QStringLiteral("Payment")},
                           {190002, QStringLiteral("Done")},
                           {192003, QStringLiteral("Date edited")},
                           {192100, QStringLiteral("Scheduled")},
                           {202004, QStringLiteral("Monthly")},
                           {203003, QStringLiteral("Check")},
                           {204001, QStringLiteral("Credit card")}});
        // The two accounts have different types, Checking 2 and Visa 1, so a test can tell whether
        // an account found by name brought its own type along.
        AccountRecord checking;
        checking.AccountID = 3;
        checking.AccountTypeID = 2;
        checking.Name = QStringLiteral("Checking");
        AccountRecord visa;
        visa.AccountID = 4;
        visa.AccountTypeID = 1;
        visa.Name = QStringLiteral("Visa");
        MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{checking, visa});
        CurrencyRecord gold;
        gold.CurrencyID = kGold;
        gold.CurrencyType = 5;
        gold.CurrencyName = QStringLiteral("Gold");
        MakeRecordTable(QStringLiteral("Currencies"), CurrenciesSchema, QList<CurrencyRecord>{gold});
        VendorRecord grocer;
        grocer.VendorID = kGrocer;
        grocer.VendorName = QStringLiteral("Grocer");
        MakeRecordTable(QStringLiteral("UserVendors"), UserVendorsSchema, QList<VendorRecord>{grocer});
        // This row is given by field number instead of through a record type: field 0 holds the id
        // and field 1 the name.
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema,
                  {{{0, kHobby}, {1, QStringLiteral("Hobby")}}});
        // Naming the tables and locating their files comes last, after all four tables have been
        // made.
        SetTableNames();
        LocateDatabaseFiles(DataPath());
    }

    // Records are staged in the same place one after another, so a reference a test takes once,
    // such as the account or the action, shows the values of each later Record call.
    static const ImportStagingRecords& St() { return ExportState().Staging; }

    // One record of the table code: its start, then the values in order.
    static void Record(Code table, const Values& values)
    {
        // BeginImportRecord takes no argument, so the table code has to be in the state before the
        // call for the record to start with that table's defaults.
        ExportState().TransferTableCode = table;
        BeginImportRecord();
        // The values are a list of pairs and not a map, because order and repetition matter: a
        // column given twice may replace its first value, add to it or refuse the record.
        for (const auto& [column, text] : values) {
            AssignImportField(column, QString::fromUtf8(text));
        }
    }

    // The flag is kept per column number and tells that a column was given, even where its text
    // was not found or changed nothing else.
    static bool Given(qint32 column) { return St().GivenColumns.test(size_t(column)); }
    // The mark belongs to the current record: a good record after a refused one reads false again.
    static bool Refused() { return ExportState().ImportRecordError; }
};

// Builds the expected date straight from its numbers, so an expectation does not depend on the
// date order or separator in force.
double Day(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

TEST_F(ImportFieldsTest, AccountsLookUpTypeCurrencyAndCardAccountAndKeepTheNumberScrambled)
{
    // A record without values shows the defaults alone.
    Record(Code::Accounts, {});
    const AccountRecord& a = St().Account;
    EXPECT_EQ(a.AccountTypeID, 2);
    EXPECT_EQ(a.CurrencyID, kHome);
    EXPECT_EQ(a.BalanceDay, 1);
    EXPECT_EQ(a.AccountActivatedID, 1);
    EXPECT_EQ(a.InternetLastSync, NoBalanceDate);
    EXPECT_EQ(a.InternetLastTry, NoBalanceDate);
    EXPECT_EQ(a.InternetUserAsk, NoBalanceDate);
    EXPECT_EQ(a.InternetAutoSyncFreq, 60);
    EXPECT_FALSE(Refused());

    // Column 0 comes twice and the later name stays. The type, the card account and the currency
    // arrive as names and must end up as the ids 1, 3 and kGold.
    Record(Code::Accounts, {{0, "Old"}, {0, "Savings"}, {1, "Credit card"}, {2, "12-345|6"}, {3, "15"},
                            {4, "Checking"}, {5, "31/12/2027"}, {6, "Gold"}, {7, "2500.5"}, {8, "Family"}});
    EXPECT_EQ(a.Name, QStringLiteral("Savings"));
    EXPECT_EQ(a.AccountTypeID, 1);
    // The stored number must differ from the typed one and still decode to it in full, including
    // the bar.
    EXPECT_NE(a.Num, QStringLiteral("12-345|6"));
    EXPECT_EQ(DecodeStoredText(a.Num), QStringLiteral("12-345|6"));
    EXPECT_EQ(a.BalanceDay, 15);
    EXPECT_EQ(a.CreditCardBalanceAccountID, 3);
    EXPECT_EQ(a.ValidUntil, Day(2027, 12, 31));
    EXPECT_EQ(a.CurrencyID, kGold);
    EXPECT_EQ(a.CreditLimit, 2500.5);
    EXPECT_EQ(a.Description, QStringLiteral("Family"));
    for (const qint32 column : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        EXPECT_TRUE(Given(column)) << column;
    }

    // Names not found: the type stays, the card account is none, the
    // currency is the home currency.
    Record(Code::Accounts, {{1, "Spaceship"}, {4, "Nowhere"}, {6, "Doubloons"}, {9, "x"}});
    // The type is 2 and not the 1 of the record before: the new record began with its default, and
    // the unknown name left that alone.
    EXPECT_EQ(a.AccountTypeID, 2);
    EXPECT_EQ(a.CreditCardBalanceAccountID, 0);
    EXPECT_EQ(a.CurrencyID, kHome);
    EXPECT_FALSE(Given(9)) << "a column accounts do not know changes nothing";
}

TEST_F(ImportFieldsTest, VendorsPersonsAndFinanceItems)
{
    // Column 2 names the parent vendor, which is stored as its id, 7 for Grocer. A parent that is
    // not found gives 0, as the next record shows.
    Record(Code::Vendors, {{0, "Baker"}, {1, "On the corner"}, {2, "Grocer"}});
    EXPECT_EQ(St().Vendor.VendorName, QStringLiteral("Baker"));
    EXPECT_EQ(St().Vendor.VendorDescription, QStringLiteral("On the corner"));
    EXPECT_EQ(St().Vendor.VendorFatherID, kGrocer);
    Record(Code::Vendors, {{2, "Nobody"}});
    EXPECT_EQ(St().Vendor.VendorFatherID, 0);

    Record(Code::Persons, {});
    EXPECT_EQ(St().Person.PersonIcon, 1);
    Record(Code::Persons, {{0, "Dana"}, {1, "Sister"}, {2, "4"}});
    EXPECT_EQ(St().Person.PersonName, QStringLiteral("Dana"));
    EXPECT_EQ(St().Person.Remark, QStringLiteral("Sister"));
    EXPECT_EQ(St().Person.PersonIcon, 4);

    // The kind of a finance item comes from the state and not from a column, so it must be set
    // before the record starts, and it ends up as the CurrencyType.
    ExportState().ImportFinanceKind = 4;
    Record(Code::Finance, {{0, "ACME"}, {1, "Shares"}});
    EXPECT_EQ(ExportState().StagingCurrency.CurrencyType, 4);
    EXPECT_EQ(ExportState().StagingCurrency.CurrencyName, QStringLiteral("ACME"));
    EXPECT_EQ(ExportState().StagingCurrency.Description, QStringLiteral("Shares"));
}

TEST_F(ImportFieldsTest, ActionColumnsWithTheirLookUpsAndFallBacks)
{
    // Only the date is given, since an action without one is refused. The other values checked
    // here are therefore the defaults.
    Record(Code::Actions, {{11, "01/02/2024"}});
    const ActionRecord& a = St().Action;
    EXPECT_EQ(a.ActionEndTime, EmptyDate);
    EXPECT_EQ(a.SpecialID, 1);
    EXPECT_EQ(a.NumPayments, 1);
    EXPECT_EQ(a.CurrencyID, kHome);

    // One record that fills most action columns. Names turn into ids on the way: Check at 203003
    // gives 3, Monthly at 202004 gives 4, Grocer gives 7, and Visa gives account 4 together with
    // its type 1.
    Record(Code::Actions, {{0, "-42.5"},        {1, "Food"},       {2, "Dana"},         {3, "Visa"},
                           {4, "Check"},        {5, "3"},          {6, "-10"},          {7, "x"},
                           {8, "y"},            {9, "1001"},       {10, "Groceries"},   {11, "15/01/2024"},
                           {12, "Monthly"},     {13, "15/06/2024"}, {16, "2.5"},        {17, "01/02/2024"},
                           {19, "INV-1"},       {20, "R-1"},       {21, "17"},          {25, "88"},
                           {26, "Done"},        {27, "20/01/2024"}, {32, "Grocer"},     {33, "Gold"},
                           {120, "2024"},       {121, "3"},        {130, "15/01/2024"}, {131, "01/03/2024"}});
    EXPECT_EQ(a.Amount, -42.5);
    // Category and person stay as names at this stage, unlike the account, vendor and currency,
    // which are already ids.
    EXPECT_EQ(St().ActionCategoryName, QStringLiteral("Food"));
    EXPECT_EQ(St().ActionPersonName, QStringLiteral("Dana"));
    EXPECT_EQ(a.AccountID, 4);
    EXPECT_EQ(a.AccountTypeID, 1);
    EXPECT_EQ(a.PayTypeID, 3);
    EXPECT_EQ(a.NumPayments, 3);
    EXPECT_EQ(a.FirstPayment, -10);
    EXPECT_EQ(a.CheckNum, QStringLiteral("1001"));
    EXPECT_EQ(a.Description, QStringLiteral("Groceries"));
    EXPECT_EQ(a.ActionTime, Day(2024, 1, 15));
    EXPECT_EQ(a.SpecialID, 4);
    EXPECT_EQ(a.ActionEndTime, Day(2024, 6, 15));
    EXPECT_FLOAT_EQ(a.Discount, 2.5f);
    EXPECT_EQ(a.FirstPaymentDate, Day(2024, 2, 1));
    EXPECT_EQ(a.Invoice, QStringLiteral("INV-1"));
    EXPECT_EQ(a.Receipt, QStringLiteral("R-1"));
    EXPECT_FLOAT_EQ(a.VATPer, 17.0f);
    EXPECT_EQ(a.ActionID, 88);
    EXPECT_EQ(a.ActionStatusID, 2);
    EXPECT_EQ(a.StatusTime, Day(2024, 1, 20));
    EXPECT_EQ(a.ActionWhereID, kGrocer);
    EXPECT_EQ(a.CurrencyID, kGold);
    EXPECT_EQ(a.TaxYear, 2024);
    EXPECT_EQ(a.TaxMonth, 3);
    EXPECT_EQ(a.StatStartDate, Day(2024, 1, 15));
    // Crossings into a new month are counted, not full months: from 15 January to 1 March there
    // are two, into February and into March, though only about six weeks lie between.
    EXPECT_EQ(a.StatMonthCount, 2) << "month boundaries from 2024-01-15 to 2024-03-01";
    // For columns 7 and 8 only the given-flag is checked. Column 14 was not in the record, so its
    // flag must be down.
    EXPECT_TRUE(Given(7) && Given(8) && Given(131));
    EXPECT_FALSE(Given(14));
    EXPECT_FALSE(Refused());

    // Not found: the account is none, status 0, the rest keep their defaults.
    Record(Code::Actions, {{11, "15/01/2024"}, {3, "Nowhere"}, {4, "Cheque"}, {12, "Yearly"}, {26, "Open"},
                           {32, "Nobody"}, {33, "Doubloons"}, {132, "7"}});
    EXPECT_EQ(a.AccountID, 0);
    EXPECT_EQ(a.PayTypeID, 0);
    EXPECT_EQ(a.SpecialID, 1);
    EXPECT_EQ(a.ActionStatusID, 0);
    EXPECT_EQ(a.ActionWhereID, 0);
    EXPECT_EQ(a.CurrencyID, kHome);
    // Column 132 gives the month count directly, without the start and end dates of columns 130
    // and 131.
    EXPECT_EQ(a.StatMonthCount, 7);
    // An empty account column is none, its type untouched.
    Record(Code::Actions, {{3, "Visa"}, {3, ""}});
    EXPECT_EQ(a.AccountID, 0);
    EXPECT_EQ(a.AccountTypeID, 1);
}

TEST_F(ImportFieldsTest, AnActionOrBankLineWithoutAReadableDateIsRefused)
{
    // A record's values and whether it must end up refused; the name appears in the trace when a
    // case fails.
    struct Case {
        const char* what;
        Code table;
        Values values;
        bool refused;
    };
    // A repeated column behaves differently for whole dates and for parts. An unreadable text in
    // column 11 refuses the action although a good date came first, while the day part "x" is
    // mended by the "2" that follows. Three parts are needed, so a year alone is refused. A bad
    // action date in columns 54 to 56 refuses the line even though its payment date reads.
    const std::vector<Case> cases = {
        {"action without a date", Code::Actions, {{0, "5"}, {13, "01/01/2024"}}, true},
        {"action with a title for a date", Code::Actions, {{11, "Date"}}, true},
        {"action with a date", Code::Actions, {{11, "02/01/2024"}}, false},
        {"action whose second date column does not read", Code::Actions, {{11, "02/01/2024"}, {11, "x"}}, true},
        {"bank line without a date", Code::Payments, {{4, "5"}}, true},
        {"bank line with a date", Code::Payments, {{1, "02/01/2024"}}, false},
        {"bank line with date parts", Code::Payments, {{51, "2"}, {52, "1"}, {53, "2024"}}, false},
        {"bank line with parts that are no numbers", Code::Payments, {{51, "x"}, {52, "1"}, {53, "2024"}}, true},
        {"bank line with a year that is no number", Code::Payments, {{51, "2"}, {52, "1"}, {53, "Year"}}, true},
        {"bank line with a year past the calendar", Code::Payments, {{51, "2"}, {52, "1"}, {53, "10000"}}, true},
        {"bank line with a year past an Integer", Code::Payments, {{51, "2"}, {52, "1"}, {53, "99999"}}, true},
        {"bank line with a year alone", Code::Payments, {{53, "2024"}}, true},
        {"bank line whose day came again as a number", Code::Payments,
         {{51, "x"}, {51, "2"}, {52, "1"}, {53, "2024"}}, false},
        {"bank line with an action year past the calendar", Code::Payments,
         {{1, "02/01/2024"}, {54, "1"}, {55, "1"}, {56, "10000"}}, true},
        {"balance without a date is the commit's to refuse", Code::Balances, {{2, "5"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record(c.table, c.values);
        EXPECT_EQ(Refused(), c.refused);
    }
    // The other date columns keep the empty date.
    Record(Code::Actions, {{11, "02/01/2024"}, {13, "never"}, {17, ""}});
    EXPECT_EQ(St().Action.ActionEndTime, EmptyDate);
    EXPECT_EQ(St().Action.FirstPaymentDate, EmptyDate);
}

// A category's path is kept as its parts, trimmed, for the commit to find or
// make below the parent the parent column names.
TEST_F(ImportFieldsTest, CategoriesKeepTheirPathAndParentAndReadNoSignOrCurrency)
{
    // Food is a known category, yet CategoryID stays 0, because this step only keeps the path. The
    // parent in column 3 is looked up at once and gives kHobby.
    Record(Code::Categories, {{0, "Food"}, {1, "ignored for a known one"}, {3, "Hobby"}, {4, "12.5"},
                              {6, "2.5"}, {7, "300"}});
    const CategoryRecord& c = ExportState().StagingCategory;
    EXPECT_EQ(c.CategoryID, 0);
    EXPECT_EQ(St().CategoryPath, QStringLiteral("Food"));
    EXPECT_EQ(c.CategoryFatherID, kHobby);
    EXPECT_EQ(c.DefValue, 12.5);
    EXPECT_FLOAT_EQ(c.DefQ, 2.5f);
    EXPECT_EQ(c.MonthlyBudget, 300);

    // The path is split at its colons: " Garden ", " Roses " and an empty last part. The blanks
    // are trimmed and the empty part is dropped, which leaves Garden:Roses.
    Record(Code::Categories, {{0, " Garden : Roses :"}, {1, "Plants"}, {2, "+"}, {3, "Nothing"}});
    EXPECT_EQ(c.CategoryID, 0);
    EXPECT_EQ(St().CategoryPath, QStringLiteral("Garden:Roses"));
    EXPECT_EQ(St().NewCategoryDescription, QStringLiteral("Plants"));
    // The "+" in column 2 does not change the sign, and the parent that was not found leaves 0.
    EXPECT_EQ(c.CategorySign, 0);
    EXPECT_EQ(c.CategoryFatherID, 0);
    Record(Code::Categories, {{0, "Hobby"}, {5, "EUR"}});
    EXPECT_EQ(St().CategoryPath, QStringLiteral("Hobby"));
    EXPECT_EQ(c.DefCurrency, 0);
    // Column 2 was not in this record, so its flag is down. Column 5 was, and its flag is up
    // although DefCurrency stays 0.
    EXPECT_TRUE(Given(2) == false && Given(5));
}

TEST_F(ImportFieldsTest, BalancesNoteTheirAccountAndWhetherABalanceCame)
{
    // An empty record has no date and no balance. BalanceGiven is kept apart from the amount, so a
    // balance of 0 that came can be told from none at all.
    Record(Code::Balances, {});
    EXPECT_EQ(St().Balance.Date, EmptyDate);
    EXPECT_FALSE(St().BalanceGiven);
    Record(Code::Balances, {{0, "31/01/2024"}, {1, "Checking"}, {2, "1200.75"}});
    EXPECT_EQ(St().Balance.Date, Day(2024, 1, 31));
    EXPECT_EQ(St().BalanceAccountID, 3);
    EXPECT_TRUE(St().BalanceAccountFound);
    EXPECT_EQ(St().Balance.Balance, 1200.75);
    EXPECT_TRUE(St().BalanceGiven);
    // A later name that is not found takes back the earlier match: id and found-flag fall
    // together, so the balance cannot stay with the wrong account.
    Record(Code::Balances, {{1, "Checking"}, {1, "Nowhere"}});
    EXPECT_EQ(St().BalanceAccountID, 0);
    EXPECT_FALSE(St().BalanceAccountFound);
}

TEST_F(ImportFieldsTest, BankLineKindsMarksStatusAndFlags)
{
    const ExportStateRecord& s = ExportState();
    struct Case {
        const char* text;
        quint8 kind;
    };
    // Balance and Payment come from the language table, entries 1 and 2 of section 61. Combined
    // has no entry there and still gives 3. Case counts, so "balance" and "combined" give 0.
    for (const Case& c : {Case{"Balance", 1}, Case{"balance", 0}, Case{"Payment", 2}, Case{"Combined", 3},
                          Case{"combined", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.text);
        Record(Code::Payments, {{9, c.text}});
        EXPECT_EQ(s.StagingLineKind, c.kind);
        // The flag tells that the column came, so it is up for the unknown and the empty text too.
        EXPECT_TRUE(St().Line.KindGiven);
    }

    Record(Code::Payments, {});
    EXPECT_EQ(St().LineBalance.Date, EmptyDate);
    // The loop above left KindGiven up, so this also proves that a new record starts with its line
    // flags down.
    const BankLineFlags none;
    EXPECT_FALSE(none.KindGiven || St().Line.KindGiven || St().Line.AmountGiven || St().Line.BalanceGiven ||
                 St().Line.ValueGiven || St().Line.StatusGiven || St().Line.YesGiven || St().Line.NoGiven ||
                 St().Line.CurrencyGiven || St().Line.ActionDateGiven);

    // The low bits come first, the status goes above them, the marks on top.
    Record(Code::Payments, {{41, "1"}, {42, "4"}, {6, "Date edited"}, {7, "YES"}, {8, "No"}});
    // Date edited is entry 3 of section 192, and 3 times 16 is 48. With the low bits the balance
    // info comes to 51 and the payment info to 55.
    EXPECT_EQ(St().LineBalance.BalanceInfo, 3 * 16 + 1 + 2);
    EXPECT_EQ(s.StagingPayment.PaymentInfo, 3 * 16 + 4 + 2 + 1);
    EXPECT_TRUE(St().Line.StatusGiven && St().Line.YesGiven && St().Line.NoGiven);
    // Column 7 marks only on a yes and column 8 only on a no, in any case of letters, as YES and
    // No showed. The opposite words and an unknown status leave both infos at 0, while the flags
    // still say the columns came.
    Record(Code::Payments, {{6, "Unheard of"}, {7, "no"}, {8, "yes"}});
    EXPECT_EQ(St().LineBalance.BalanceInfo, 0);
    EXPECT_EQ(s.StagingPayment.PaymentInfo, 0);
    EXPECT_TRUE(St().Line.StatusGiven && St().Line.YesGiven && St().Line.NoGiven);

    // Column 1 sets the date of the payment and of the line's balance alike. The comma in
    // "1,234.5" separates thousands, since the decimal character is the dot.
    Record(Code::Payments, {{1, "05/03/2024"}, {2, "1,234.5"}, {4, "-20"}, {10, "-18"}, {11, "Gold"}, {14, "61"},
                            {198, "5"}, {199, "80"}});
    EXPECT_EQ(s.StagingPayment.PaymentTime, Day(2024, 3, 5));
    EXPECT_EQ(St().LineBalance.Date, Day(2024, 3, 5));
    EXPECT_EQ(St().LineBalance.Balance, 1234.5);
    EXPECT_EQ(s.StagingPayment.PaymentAmount, -20);
    EXPECT_EQ(s.StagingPayment.OrigAmount, -18);
    EXPECT_EQ(s.StagingPayment.CurrencyID, kGold);
    EXPECT_EQ(s.StagingPayment.ActionID, 61);
    EXPECT_EQ(St().AutoActionCategoryID, 5);
    EXPECT_EQ(St().MatchLevel, 80);
    EXPECT_TRUE(St().Line.BalanceGiven && St().Line.AmountGiven && St().Line.ValueGiven && St().Line.CurrencyGiven);
    Record(Code::Payments, {{11, "Doubloons"}, {12, "=A1*2"}, {152, "10.5"}, {154, "-3.25"}});
    // A currency that is not found leaves 0 and no flag on a bank line. Accounts and actions fall
    // back to the home currency instead.
    EXPECT_FALSE(St().Line.CurrencyGiven);
    EXPECT_EQ(s.StagingPayment.CurrencyID, 0);
    // Column 12 is kept as text and not worked out here. It raises ValueGiven, as column 10 did in
    // the record before.
    EXPECT_EQ(s.StagingPayment.AmountFunction, QStringLiteral("=A1*2"));
    EXPECT_TRUE(St().Line.ValueGiven);
    EXPECT_EQ(St().LineBalance.Balance, 10.5);
    EXPECT_EQ(s.StagingPayment.PaymentAmount, -3.25);
    EXPECT_FALSE(St().Line.BalanceGiven || St().Line.AmountGiven) << "152 and 154 set no flag";
}

TEST_F(ImportFieldsTest, BankLineAmountsDescriptionsReferencesAndDateParts)
{
    ExportStateRecord& s = ExportState();
    // Dot decimals: a comma is a grouping mark, not the decimal point.
    Foundation().DecimalSeparator = QStringLiteral(",");
    // The flag overrides the decimal separator just set: "1234.5" reads as 1234.5 although the
    // setting says comma. Once the flag is down again, "-20,25" follows the setting.
    s.ImportDotDecimals = true;
    Record(Code::Payments, {{2, "1234.5"}, {4, "-20.25"}});
    EXPECT_EQ(St().LineBalance.Balance, 1234.5);
    EXPECT_EQ(s.StagingPayment.PaymentAmount, -20.25);
    s.ImportDotDecimals = false;
    Record(Code::Payments, {{4, "-20,25"}});
    EXPECT_EQ(s.StagingPayment.PaymentAmount, -20.25);
    Foundation().DecimalSeparator = QStringLiteral(".");

    struct Description {
        const char* text;
        const char* stored;
    };
    // One line break of two characters is dropped from the start, in either order of its
    // characters. A lone line feed stays, and so does a break at the end.
    for (const Description& d : {Description{"\r\nRent", "Rent"}, Description{"\n\rRent", "Rent"},
                                 Description{"\nRent", "\nRent"}, Description{"\r\n", ""},
                                 Description{"Rent\r\n", "Rent\r\n"}}) {
        Record(Code::Payments, {{5, d.text}});
        EXPECT_EQ(s.StagingPayment.Description, QString::fromUtf8(d.stored));
    }

    // Without a token, the bars in a reference simply become slashes. With one, the token and a
    // bar go in front, and since the text's own bars are replaced, the only bar left is the one
    // after the token.
    s.SiteDocumentToken.clear();
    Record(Code::Payments, {{13, "a|b|c"}});
    EXPECT_EQ(s.StagingPayment.Reference, QStringLiteral("a/b/c"));
    s.SiteDocumentToken = QStringLiteral("20261216");
    Record(Code::Payments, {{13, "ref|7"}});
    EXPECT_EQ(s.StagingPayment.Reference, QStringLiteral("20261216|ref/7"));

    // Dates from parts roll over where dates from text would be refused. February 2024 has 29
    // days, so its day 31 is 2 March. Month 13 of 2023 is January 2024, and its day 0 is the day
    // before, 31 December 2023. The year 23 is read as 2023.
    Record(Code::Payments, {{51, "31"}, {52, "2"}, {53, "2024"}, {54, "0"}, {55, "13"}, {56, "23"}});
    EXPECT_EQ(s.StagingPayment.PaymentTime, Day(2024, 3, 2));
    EXPECT_EQ(St().LineBalance.Date, Day(2024, 3, 2));
    EXPECT_EQ(s.StagingPayment.ActionTime, Day(2023, 12, 31)) << "day 0 of month 13 of 2023";
    EXPECT_TRUE(St().Line.ActionDateGiven);
    EXPECT_FALSE(Refused());
}

TEST_F(ImportFieldsTest, SumsAddUpAndRefuseWhatPassesAByte)
{
    // Column 3 adds up instead of replacing: 5 and 6 give 11. In the next record 200 and 100 would
    // give 300, more than a byte holds, so the second number is left out and the record refused.
    Record(Code::Payments, {{1, "01/01/2024"}, {3, "5"}, {3, "6"}});
    EXPECT_EQ(St().LineBalance.BalanceInfo, 11);
    EXPECT_FALSE(Refused());
    Record(Code::Payments, {{1, "01/01/2024"}, {3, "200"}, {3, "100"}});
    EXPECT_EQ(St().LineBalance.BalanceInfo, 200) << "the sum that would pass 255 is not stored";
    EXPECT_TRUE(Refused());
    // Status 100 does not fit in the high half.
    Record(Code::Payments, {{1, "01/01/2024"}, {6, "Scheduled"}});
    // Scheduled is entry 100 of section 192. Shifted into the high half it would be 1600, far past
    // 255, so nothing is stored.
    EXPECT_TRUE(Refused());
    EXPECT_EQ(ExportState().StagingPayment.PaymentInfo, 0);

    // The id is column 0 times 1000 plus column 2, here 61000 plus 140. Of the two texts, the one
    // that comes later in the row stays.
    Record(Code::LanguageTexts, {{0, "61"}, {2, "140"}, {3, "first"}, {4, "Reading"}});
    EXPECT_EQ(St().ResourceID, 61140);
    EXPECT_EQ(St().ResourceText, QStringLiteral("Reading"));
    EXPECT_FALSE(Refused());
    // Both halves of the id are sums: 1 plus 2 gives 3000, 3 plus 4 gives 7, together 3007.
    Record(Code::LanguageTexts, {{0, "1"}, {0, "2"}, {2, "3"}, {2, "4"}});
    EXPECT_EQ(St().ResourceID, 3007);
    // Three ways to have no usable id: a part that is no number, an empty part, and a part whose
    // product with 1000, here 99999999000, passes a 32-bit integer.
    for (const Values& bad : {Values{{0, "sixty"}, {2, "140"}}, Values{{0, "61"}, {2, ""}},
                              Values{{0, "99999999"}, {2, "1"}}}) {
        Record(Code::LanguageTexts, bad);
        EXPECT_TRUE(Refused());
    }
    // Zero is a number like any other, so it does not refuse the record, unlike an empty part.
    Record(Code::LanguageTexts, {{0, "0"}, {2, "5"}});
    EXPECT_EQ(St().ResourceID, 5);
    EXPECT_FALSE(Refused());
}

TEST_F(ImportFieldsTest, FinanceValuesByDateOrParts)
{
    ExportStateRecord& s = ExportState();
    // Rates and goods fill the same Rate record, so both table codes must pass the same checks.
    for (const Code table : {Code::RatesValues, Code::GoodsValues}) {
        Record(table, {});
        EXPECT_EQ(St().Rate.Date, EmptyDate);
        Record(table, {{0, "05/03/2024"}, {13, "3.75"}});
        EXPECT_EQ(St().Rate.Date, Day(2024, 3, 5));
        EXPECT_FLOAT_EQ(St().Rate.Rate, 3.75f);
        s.ImportDotDecimals = true;
        Foundation().DecimalSeparator = QStringLiteral(",");
        // April has 30 days, so its day 31 rolls over to 1 May. The dot reads as the decimal point
        // only because of the flag, as the separator is a comma at this moment.
        Record(table, {{51, "31"}, {52, "4"}, {53, "2024"}, {15, "1.5"}});
        EXPECT_EQ(St().Rate.Date, Day(2024, 5, 1));
        EXPECT_FLOAT_EQ(St().Rate.Rate, 1.5f);
        s.ImportDotDecimals = false;
        Foundation().DecimalSeparator = QStringLiteral(".");
        Record(table, {{53, "12000"}});
        EXPECT_TRUE(Refused());
        EXPECT_FALSE(Given(16));
    }
}

TEST_F(ImportFieldsTest, AnAmountOrValueThatIsNoNumberOrPastTheLimitRefusesItsRecordAndKeepsTheField)
{
    // Each case: the record's table, a readable record, then the bad text
    // given again in the same column; the field must keep the good value.
    struct Case {
        Code table;
        qint32 column;
        const char* bad;
    };
    // The bad texts are of several kinds: no number at all, a number with something behind it,
    // infinity, and readable numbers past the limit of 10000000000000 in either direction, such as
    // -2e13. An empty rate is refused too, whereas a blank payment amount reads.
    const Case cases[] = {
        {Code::Payments, 4, "10x2"},     {Code::Payments, 4, "1e308"},   {Code::Payments, 4, "-2e13"},
        {Code::Payments, 154, "1e308"},  {Code::Payments, 2, "12,3,4x"}, {Code::Payments, 152, "inf"},
        {Code::Payments, 10, "abc"},     {Code::Actions, 0, "10x2"},     {Code::Actions, 6, "1e20"},
        {Code::Balances, 2, "1e308"},    {Code::Accounts, 7, "lots"},    {Code::Categories, 7, "1e14"},
        {Code::RatesValues, 13, "10x2"}, {Code::RatesValues, 13, ""},    {Code::GoodsValues, 11, "1e39"},
    };
    // Finds the staged value a column writes to. Columns 2 and 152 share the line's balance, 4 and
    // 154 the payment amount, and the default case serves both finance value tables.
    const auto field = [](Code table, qint32 column) -> double {
        const ImportStagingRecords& st = St();
        const ExportStateRecord& s = ExportState();
        switch (table) {
        case Code::Payments:
            return column == 2 || column == 152 ? st.LineBalance.Balance
                   : column == 10               ? s.StagingPayment.OrigAmount
                                                : s.StagingPayment.PaymentAmount;
        case Code::Actions: return column == 0 ? st.Action.Amount : st.Action.FirstPayment;
        case Code::Balances: return st.Balance.Balance;
        case Code::Accounts: return st.Account.CreditLimit;
        case Code::Categories: return s.StagingCategory.MonthlyBudget;
        default: return st.Rate.Rate;
        }
    };
    // Puts a readable date in front where the table has a date column, so that a refusal can only
    // come from the tested value. Accounts and categories need no date.
    const auto dated = [](Code table, qint32 column, const char* value) {
        switch (table) {
        case Code::Payments: return Values{{1, "01/01/2024"}, {column, value}};
        case Code::Actions: return Values{{11, "01/01/2024"}, {column, value}};
        case Code::Balances: return Values{{0, "01/01/2024"}, {column, value}};
        case Code::RatesValues:
        case Code::GoodsValues: return Values{{0, "01/01/2024"}, {column, value}};
        default: return Values{{column, value}};
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.table) << " column " << c.column << " \"" << c.bad << "\"");
        Record(c.table, dated(c.table, c.column, "102.25"));
        EXPECT_FALSE(Refused());
        // 102.25 has an exact binary form, so it compares equal even after being stored in a field
        // of single precision.
        EXPECT_DOUBLE_EQ(field(c.table, c.column), 102.25);
        Values again = dated(c.table, c.column, "102.25");
        // The bad text must follow the good one within the same record. In a record of its own it
        // would meet the default, and the test could not show that the earlier value is kept.
        again.push_back({c.column, c.bad});
        Record(c.table, again);
        EXPECT_TRUE(Refused());
        EXPECT_DOUBLE_EQ(field(c.table, c.column), 102.25) << "a refused text leaves the value as it was";
    }
    // The limit itself, zeros and a blank amount still read.
    for (const char* fine : {"10000000000000", "-10000000000000", "0", "-0.00", " "}) {
        Record(Code::Payments, {{1, "01/01/2024"}, {4, fine}});
        EXPECT_FALSE(Refused()) << fine;
    }
    // A date given that is no date refuses too; an empty one is no date given.
    Record(Code::Actions, {{11, "01/01/2024"}, {13, "31/31/31x"}});
    // The unreadable text is in column 13, not in the action's own date, which reads. Any date
    // column with such a text refuses the record.
    EXPECT_TRUE(Refused());
    Record(Code::Actions, {{11, "01/01/2024"}, {13, ""}});
    EXPECT_FALSE(Refused());
    Record(Code::RatesValues, {{0, "someday"}, {13, "1"}});
    EXPECT_TRUE(Refused());
}

// A grouping character reads as one only between groups of three digits:
// "1,5" in a file whose decimal character is the dot is a decimal comma of
// another form, and was stored as 15. Such a record is refused with its
// line; true thousands still read, under either decimal character.
TEST_F(ImportFieldsTest, AGroupingCharacterThatGroupsNoThousandsRefusesTheAmount)
{
    // A text, the decimal character it is read under and the amount it must give.
    struct Case {
        const char* decimal;
        const char* text;
        double amount;  // NaN: refused
    };
    // NaN equals no amount, not even itself, so it can stand for refusal without clashing with a
    // real value. For the same reason it has to be tested with isnan and not with a comparison.
    const double refused = std::numeric_limits<double>::quiet_NaN();
    // The groups are counted from the texts: "12,34,567" has a middle group of two digits,
    // "1,2345" a group of four, and ",500" nothing before its comma. Under the decimal comma the
    // roles swap, so "1.5" is refused and "1.234,5" is 1234.5.
    const Case cases[] = {
        {".", "1,5", refused},          {".", "12,50", refused},     {".", "-1,5", refused},
        {".", "12,34,567", refused},    {".", "1,2345", refused},    {".", ",500", refused},
        {".", "1,234", 1234},           {".", "-1,234,567.5", -1234567.5}, {".", "1.5", 1.5},
        {",", "1.5", refused},          {",", "12.50", refused},     {",", "1,5", 1.5},
        {",", "1.234,5", 1234.5},       {",", "1234", 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decimal) + " " + c.text);
        // The separator belongs to the shared settings, so it is set anew for each case and put
        // back to the dot after the loop.
        Foundation().DecimalSeparator = QString::fromLatin1(c.decimal);
        Record(Code::Payments, {{1, "01/01/2024"}, {4, c.text}});
        EXPECT_EQ(Refused(), std::isnan(c.amount));
        if (!std::isnan(c.amount)) {
            EXPECT_DOUBLE_EQ(ExportState().StagingPayment.PaymentAmount, c.amount);
        }
    }
    Foundation().DecimalSeparator = QStringLiteral(".");
}

TEST_F(ImportFieldsTest, TheRecordPipelineHandsItsErrorToTheCommit)
{
    // A delimited file of bank lines: a row whose date does not read (its
    // amount has digits, so it is no title row), a row with a date.
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = ImportExportFileType::DelimitedText;
    s.TransferTableCode = Code::Payments;
    s.TransferSeparator = QStringLiteral(";");
    // Each item stands for a field of the line, in order, and its number is the import column: the
    // first field goes to column 1, the second to column 4.
    s.StagingList.clear();
    s.StagingList.addItem(QStringLiteral("Date"), 1);
    s.StagingList.addItem(QStringLiteral("Amount"), 4);
    QList<bool> refused;
    // Stands in for the real commit and notes the error flag at the moment of the call. It holds
    // the list by reference, so lines may only be read through it while this test runs.
    ExportServices().CommitImportRecord = [&refused] {
        refused << ExportState().ImportRecordError;
        return true;
    };
    EXPECT_TRUE(ReadDelimitedLine(QStringLiteral("someday;-7")));
    EXPECT_TRUE(ReadDelimitedLine(QStringLiteral("02/01/2024;-5")));
    // The commit is called for both rows, the refused one included. The reader does not drop a bad
    // record itself but leaves that to the commit, which has to look at the flag.
    EXPECT_EQ(refused, (QList<bool>{true, false}));
    EXPECT_EQ(s.StagingPayment.PaymentAmount, -5);
}

}  // namespace
