// Records into the detail fields and back: every screen type, the packed
// texts of an action, the status bytes of payments and balances.
#include "detail_fixture.h"

#include "detail/detail_fields.h"
#include "detail/detail_mapping.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"
#include "foundation/scrambling.h"
#include "foundation/secret_texts.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/linked_amounts.h"
#include "shell/shell_seams.h"
#include "table_test_support.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace table_test;

// Gives a reference into the shared field table, so one call both sets up a field before saving
// and checks it after opening. The index is the field's own number, the same one the mapping uses.
DetailField& F(int i)
{
    return DetailState().DetailFieldTable[std::size_t(i)];
}

// The mapping reads and writes these shared buffers, not copies. A reference taken from here, such
// as the account buffer in the first test, therefore sees what DetailFieldsToRecord stores later.
ScreenRecordBuffers& B()
{
    return Lookups().ScreenRecordBuffer;
}

// Closes the screen table handles that a test opened. A failed ASSERT returns from the test body
// early, before its own CloseDatabase, and without this the open table would stay in the shared
// state for the next test.
class DetailMappingTest : public DetailTest {
protected:
    void TearDown() override
    {
        // By reference, so that the zero lands in the shared list and no later code finds a handle
        // that is already closed.
        for (db::Handle& h : Lookups().ScreenTableHandles) {
            db::CloseDatabase(h);
            h = 0;
        }
        DetailTest::TearDown();
    }
};

// A credit card account with a non-default value in each column set here, so a column lost on the
// way through the fields shows up as a difference. The number and the login values are put in the
// EncodeStoredText form, so checks on them have to decode first.
AccountRecord SampleAccount()
{
    AccountRecord a;
    a.AccountID = 12;
    a.Name = QStringLiteral("Visa Gold");
    a.CurrencyID = 3;
    a.Num = EncodeStoredText(QStringLiteral("4580-1234"));
    a.AccountTypeID = 1;
    a.AccountActivatedID = 2;
    a.ccTerminalNum = QStringLiteral("T-77");
    a.CreditLimit = 1500.5;
    a.Description = QStringLiteral("family card");
    a.Payoff = 2;
    a.BalanceDay = 10;
    a.ccExtraCredit = 300;
    a.CreditCardBalanceAccountID = 7;
    // The screen keeps only month and year, in fields 153 and 154. Saving rebuilds the date as the
    // last day of that month, so a sample date in the middle of a month would not come back equal.
    a.ValidUntil = DateSerial(2028, 2, 29);
    a.CreditCardTypeID = 201;
    a.InternetAccessID = 31;
    a.InternetCode = EncodeStoredText(QStringLiteral("bank-code"));
    a.InternetUserName = EncodeStoredText(QStringLiteral("user-x"));
    a.InternetPassword = EncodeStoredText(QStringLiteral("s3cret!"));
    a.InternetAutoSyncFreq = 90;
    a.InternetLastSync = 40000;
    a.Sync = 5;
    a.GID = 6;
    return a;
}

// Goes the whole way: table, buffer, fields, emptied buffer, fields again, table. It ends by
// searching the raw bytes of the file for the login values.
TEST_F(DetailMappingTest, AccountsOpenAndSaveBackThroughItsTable)
{
    SetScreen(1);
    const AccountRecord original = SampleAccount();
    MakeRecordTable(QStringLiteral("Accounts"), AccountsSchema, QList<AccountRecord>{original});
    // A reference to slot 0 of the shared handles. ReadScreenRecord(0) and WriteScreenRecord(0)
    // work through that slot, so the table has to be opened into it and not into a local handle.
    db::Handle& h = Lookups().ScreenTableHandles[0];
    ASSERT_TRUE(OpenPDBFile(QStringLiteral("Accounts"), h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::MoveFirst(h));
    // Fills the account buffer from the current record; RecordToDetailFields takes its values from
    // there, so this must come first.
    ASSERT_TRUE(ReadScreenRecord(0));

    RecordToDetailFields();
    EXPECT_EQ(F(128).Text, QStringLiteral("Visa Gold"));
    EXPECT_EQ(F(136).Text, QStringLiteral("4580-1234"));
    EXPECT_EQ(F(140).Text, QStringLiteral("1500.5"));
    EXPECT_EQ(F(149).Text, QStringLiteral("10"));
    EXPECT_EQ(F(153).Code, 2);
    EXPECT_EQ(F(154).Code, 2028);
    // 201 = flag 128 + 4 x 16 + 9.
    EXPECT_EQ(DetailState().CardKindFlag, 1);
    EXPECT_EQ(F(156).Code, 4);
    EXPECT_EQ(F(158).Code, 9);
    EXPECT_EQ(F(161).Code, 4);
    EXPECT_EQ(F(169).Text, QStringLiteral("s3cret!"));

    // Every mapped column comes back from the fields alone.
    AccountRecord& buffer = B().Account;
    // Emptying the buffer makes the check strict: a column that DetailFieldsToRecord does not
    // write comes back as its default and not as a leftover of the original. The four columns set
    // after this are the ones the mapping does not fill.
    buffer = AccountRecord{};
    buffer.AccountID = original.AccountID;
    buffer.InternetLastSync = original.InternetLastSync;
    buffer.Sync = original.Sync;
    buffer.GID = original.GID;
    DetailFieldsToRecord();
    // The write has to stand between EditRecord and UpdateRecord, which open the current record
    // for change and store it.
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(WriteScreenRecord(0));
    ASSERT_TRUE(db::UpdateRecord(h));
    // Read into a separate record, because the buffer still holds the values just written and
    // would prove nothing about the table.
    AccountRecord back;
    ASSERT_TRUE(ReadRecordInto(h, back));
    // Closed before the file is read as raw bytes further down. The zero tells TearDown that this
    // slot is done.
    db::CloseDatabase(h);
    h = 0;

    EXPECT_EQ(back.Name, original.Name);
    EXPECT_EQ(back.CurrencyID, original.CurrencyID);
    EXPECT_EQ(DecodeStoredText(back.Num), QStringLiteral("4580-1234"));
    EXPECT_EQ(back.AccountTypeID, original.AccountTypeID);
    EXPECT_EQ(back.AccountActivatedID, original.AccountActivatedID);
    EXPECT_EQ(back.ccTerminalNum, original.ccTerminalNum);
    EXPECT_DOUBLE_EQ(back.CreditLimit, original.CreditLimit);
    EXPECT_EQ(back.Description, original.Description);
    EXPECT_EQ(back.Payoff, original.Payoff);
    EXPECT_EQ(back.BalanceDay, original.BalanceDay);
    EXPECT_EQ(back.ccExtraCredit, original.ccExtraCredit);
    EXPECT_EQ(back.CreditCardBalanceAccountID, original.CreditCardBalanceAccountID);
    // The last day of February of that (leap) year.
    EXPECT_DOUBLE_EQ(back.ValidUntil, DateSerial(2028, 2, 29));
    EXPECT_EQ(back.CreditCardTypeID, 201);
    EXPECT_EQ(back.InternetAccessID, 31);
    EXPECT_EQ(back.InternetAutoSyncFreq, 90);
    // Old scrambled values were read; they are written back encrypted under
    // the user's key, the account number in its scrambled form.
    for (const QString* stored : {&back.InternetCode, &back.InternetUserName, &back.InternetPassword}) {
        EXPECT_TRUE(IsSecretText(*stored));
    }
    EXPECT_FALSE(IsSecretText(back.Num));
    EXPECT_EQ(DecodeStoredText(back.InternetCode), QStringLiteral("bank-code"));
    EXPECT_EQ(DecodeStoredText(back.InternetUserName), QStringLiteral("user-x"));
    EXPECT_EQ(DecodeStoredText(back.InternetPassword), QStringLiteral("s3cret!"));
    // Untouched by the mapping.
    EXPECT_DOUBLE_EQ(back.InternetLastSync, 40000);
    EXPECT_EQ(back.Sync, 5);

    // The login values are not in the table file as typed.
    QFile file(TablePath(QStringLiteral("Accounts")) + QStringLiteral(".pdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Searches for the plain text in 8-bit form and then as UTF-16 with the low byte first, where
    // a zero byte follows each character: "s3" becomes 's', 0, '3', 0. A search for the 8-bit form
    // alone would miss text stored as two-byte characters.
    for (const char* secret : {"s3cret!", "user-x", "bank-code"}) {
        EXPECT_FALSE(bytes.contains(QByteArray(secret))) << secret;
        EXPECT_FALSE(bytes.contains(QString::fromLatin1(secret).toUtf8())) << secret;
        QByteArray utf16;
        for (const char* c = secret; *c; ++c) {
            utf16.append(*c);
            utf16.append('\0');
        }
        EXPECT_FALSE(bytes.contains(utf16)) << secret;
    }
}

// Follows one encrypted value through its life: encrypted, opened, altered, and finally left
// without its key. Failure to open shows as an empty text, so a caller cannot tell a damaged value
// from one that was empty.
TEST_F(DetailMappingTest, SecretsOpenOnlyUnderTheUsersOwnKey)
{
    const QString stored = EncodeSecretText(QStringLiteral("pin 1234"));
    ASSERT_TRUE(IsSecretText(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("1234")));
    // A comma inside the stored form would cut the value in two wherever it is packed into a
    // comma-separated text, such as the card charge text.
    EXPECT_FALSE(stored.contains(QLatin1Char(',')));
    EXPECT_EQ(DecodeStoredText(stored), QStringLiteral("pin 1234"));
    // Two encryptions of one value differ (a fresh nonce each time).
    EXPECT_NE(EncodeSecretText(QStringLiteral("pin 1234")), stored);

    // The key lives in the user's configuration, not in the data folder,
    // and only its owner may read it.
    QFileInfo key(SecretKeyFile());
    ASSERT_TRUE(key.exists());
    EXPECT_TRUE(key.absoluteFilePath().startsWith(ConfigHome()));
    EXPECT_FALSE(key.absoluteFilePath().startsWith(DataStore().DataFolder));
    // Masks out the four group and other bits and expects none of them set. The owner's own bits
    // are not compared.
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A changed character or another key opens nothing.
    QString tampered = stored;
    // Takes the third character from the end. Writing A, or B where an A already stands, makes
    // sure that the text really changes.
    const int last = tampered.size() - 3;
    tampered[last] = tampered[last] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_TRUE(DecodeStoredText(tampered).isEmpty());
    // Without the key file the untouched value no longer opens either. This comes after the checks
    // that need the first key, since nothing stored under it can be read from here on.
    ASSERT_TRUE(QFile::remove(SecretKeyFile()));
    EXPECT_TRUE(DecodeStoredText(stored).isEmpty());
    // Values of the older form still read.
    EXPECT_EQ(DecodeStoredText(EncodeStoredText(QStringLiteral("old"))), QStringLiteral("old"));
}

// Declared ahead because the table round trip below uses it before its definition further down.
ActionRecord SampleAction();

// The record of the screen through its table: written, read into the
// buffer, into the fields, the buffer emptied but for what the mapping
// leaves alone, back from the fields, written and read again.
class TableRoundTripTest : public DetailMappingTest {
protected:
    // The buffer argument must be the member of B() that belongs to the screen, since
    // ReadScreenRecord fills that one and WriteScreenRecord stores it. The keep callback runs
    // after the buffer is emptied and before the fields are saved, so it can restore columns and
    // also set fields that the save will read. The checks are EXPECTs because a gtest ASSERT
    // cannot be used in a function that returns a value.
    template <typename R>
    R RoundTrip(qint32 screen, const QString& table, const QString& schema, const R& original,
                const std::function<void(R& buffer, const R& original)>& keep, R& buffer)
    {
        SetScreen(screen);
        MakeRecordTable(table, schema, QList<R>{original});
        db::Handle& h = Lookups().ScreenTableHandles[0];
        // Several trips in one test share slot 0, and OpenPDBFile overwrites the handle. Whatever
        // the slot still holds is closed first so that it is not lost while open.
        db::CloseDatabase(h);
        h = 0;
        EXPECT_TRUE(OpenPDBFile(table, h, OpenModeReadWrite, 0));
        EXPECT_TRUE(db::MoveFirst(h));
        EXPECT_TRUE(ReadScreenRecord(0));
        RecordToDetailFields();
        buffer = R{};
        keep(buffer, original);
        DetailFieldsToRecord();
        EXPECT_TRUE(db::EditRecord(h));
        EXPECT_TRUE(WriteScreenRecord(0));
        EXPECT_TRUE(db::UpdateRecord(h));
        R back;
        EXPECT_TRUE(ReadRecordInto(h, back));
        db::CloseDatabase(h);
        h = 0;
        return back;
    }
};

// Compares whole records through ToStoreRecord, so a column need not be named here to be checked.
// The keep callbacks thereby list the columns the mapping leaves alone; a new column that is not
// on the screen has to be added to them.
TEST_F(TableRoundTripTest, VendorsPersonsFavoritesAndActions)
{
    const VendorRecord vendor{4, QStringLiteral("Grocer"), 2, true, QStringLiteral("corner"), 8, 9};
    const VendorRecord v = RoundTrip<VendorRecord>(
        2, QStringLiteral("UserVendors"), UserVendorsSchema, vendor,
        [](VendorRecord& b, const VendorRecord& o) {
            // Name, parent and description are left out on purpose: they must come from the
            // fields. The flag and the two counters are not on the screen and would otherwise stay
            // at their defaults.
            b.VendorID = o.VendorID;
            b.IsOpen = o.IsOpen;
            b.Sync = o.Sync;
            b.GID = o.GID;
        },
        B().Vendor);
    EXPECT_EQ(ToStoreRecord(v), ToStoreRecord(vendor));

    PersonRecord person;
    person.PersonID = 3;
    person.PersonName = QStringLiteral("Dana");
    person.PersonIcon = 7;
    person.Remark = QStringLiteral("daughter");
    person.TotalAmount = 12;
    const PersonRecord p = RoundTrip<PersonRecord>(
        8, QStringLiteral("Persons"), PersonsSchema, person,
        [](PersonRecord& b, const PersonRecord& o) {
            b.PersonID = o.PersonID;
            b.TotalAmount = o.TotalAmount;
        },
        B().Person);
    EXPECT_EQ(ToStoreRecord(p), ToStoreRecord(person));

    CurrencyRecord currency{1001, 2, QStringLiteral("Gold"), QStringLiteral("grams"), 0, 0};
    // No field holds the type of a currency. Saving asks this service for it, and the answer 2 has
    // to agree with the 2 in the record above for the comparison to hold.
    DetailServices().FavoritesKind = [] { return quint8(2); };
    const CurrencyRecord c = RoundTrip<CurrencyRecord>(
        5, QStringLiteral("Currencies"), CurrenciesSchema, currency,
        [](CurrencyRecord& b, const CurrencyRecord& o) { b.CurrencyID = o.CurrencyID; }, B().Currency);
    EXPECT_EQ(ToStoreRecord(c), ToStoreRecord(currency));

    // An action: everything but its ID, Sync, GID, status and status time
    // comes back from the fields; PayTypeID is the visibility rules' and
    // AccountTypeID and PayDay are looked up again, so they are kept here.
    ActionRecord action = SampleAction();
    // Set to values other than the defaults, so that the comparison notices if the save overwrites
    // what the callback kept.
    action.ActionStatusID = 2;
    action.StatusTime = DateSerial(2026, 5, 4);
    action.PayTypeID = 2;
    const ActionRecord a = RoundTrip<ActionRecord>(
        3, QStringLiteral("Actions"), ActionsSchema, action,
        [](ActionRecord& b, const ActionRecord& o) {
            b.ActionID = o.ActionID;
            b.Sync = o.Sync;
            b.GID = o.GID;
            b.ActionStatusID = o.ActionStatusID;
            b.StatusTime = o.StatusTime;
            // The save takes PayTypeID from field 5 and not from the buffer. Putting it in the
            // buffer here would have no effect, so it goes into the field, after opening and
            // before saving.
            F(5).Code = o.PayTypeID;
        },
        B().Action);
    // Starts from the original and changes only the columns that are known to come back different,
    // which leaves the others under strict comparison.
    ActionRecord expected = action;
    expected.Discount = 0.123f;  // kept to three decimals
    expected.AccountTypeID = 1;  // account 12 is not in the folder
    expected.PayDay = 0;
    EXPECT_EQ(ToStoreRecord(a), ToStoreRecord(expected));
}

// The byte is built as flag x 128 + middle x 16 + low, with three bits for the middle part and
// four for the low one. Values too large for their part must be cut off and not spill into the
// neighbour.
TEST_F(DetailMappingTest, CardTypeByteKeepsEachPartToItsBits)
{
    SetScreen(1);
    struct CardCase {
        quint8 flag;
        qint32 middle;
        qint32 low;
        quint8 stored;
    };
    // The last two rows overflow. Middle 9 keeps 1 and low 17 keeps 1, which gives 16 + 1 = 17.
    // Middle 8 and low 16 both keep 0, and flag 3 counts as a single set flag, which leaves 128.
    const CardCase cases[] = {{1, 4, 9, 201}, {0, 0, 0, 0}, {1, 7, 15, 255}, {0, 9, 17, 17}, {3, 8, 16, 128}};
    for (const CardCase& c : cases) {
        DetailState().CardKindFlag = c.flag;
        F(156).Code = c.middle;
        F(158).Code = c.low;
        DetailFieldsToRecord();
        EXPECT_EQ(B().Account.CreditCardTypeID, c.stored) << int(c.flag) << " " << c.middle << " " << c.low;
    }
}

// Works on the buffers in memory without any table. Each part fills a buffer, opens it, empties it
// and saves, so the values checked can only have travelled through the fields.
TEST_F(DetailMappingTest, SmallRecordTypesGoBothWays)
{
    SetScreen(2);
    B().Vendor = VendorRecord{4, QStringLiteral("Grocer"), 2, true, QStringLiteral("corner shop"), 1, 2};
    RecordToDetailFields();
    B().Vendor = VendorRecord{};
    DetailFieldsToRecord();
    EXPECT_EQ(B().Vendor.VendorName, QStringLiteral("Grocer"));
    EXPECT_EQ(B().Vendor.VendorDescription, QStringLiteral("corner shop"));
    EXPECT_EQ(B().Vendor.VendorFatherID, 2);

    SetScreen(5);
    B().Currency.CurrencyName = QStringLiteral("Gold");
    B().Currency.Description = QStringLiteral("grams");
    RecordToDetailFields();
    B().Currency = CurrencyRecord{};
    // Set only after the record was opened, which shows that the type is asked for at the time of
    // saving.
    DetailServices().FavoritesKind = [] { return quint8(3); };
    DetailFieldsToRecord();
    EXPECT_EQ(B().Currency.CurrencyName, QStringLiteral("Gold"));
    EXPECT_EQ(B().Currency.Description, QStringLiteral("grams"));
    EXPECT_EQ(B().Currency.CurrencyType, 3);

    SetScreen(8);
    B().Person.PersonName = QStringLiteral("Dana");
    B().Person.Remark = QStringLiteral("daughter");
    B().Person.PersonIcon = 4;
    RecordToDetailFields();
    // The icon number travels as text in this field and is turned back into a number on saving.
    EXPECT_EQ(F(239).Text, QStringLiteral("4"));
    B().Person = PersonRecord{};
    DetailFieldsToRecord();
    EXPECT_EQ(B().Person.PersonName, QStringLiteral("Dana"));
    EXPECT_EQ(B().Person.Remark, QStringLiteral("daughter"));
    EXPECT_EQ(B().Person.PersonIcon, 4);

    SetScreen(4);
    // The category is the exception among the record types here: its buffer belongs to the data
    // store and not to the screen record buffers.
    CategoryRecord& c = DataStore().CategoryBuffer;
    c = CategoryRecord{};
    c.CategoryID = 12;
    c.CategorySign = 1;
    c.CategoryFatherID = 3;
    c.DefValue = 12.25;
    c.DefCurrency = 2;
    c.DefQ = 1.5f;
    c.BudgetType = 5;
    c.MonthlyBudget = 77;
    RecordToDetailFields();
    EXPECT_EQ(F(215).Code, 77);
    c = CategoryRecord{};
    DetailFieldsToRecord();
    EXPECT_EQ(c.CategorySign, 1);
    EXPECT_EQ(c.CategoryFatherID, 3);
    EXPECT_DOUBLE_EQ(c.DefValue, 12.25);
    EXPECT_EQ(c.DefCurrency, 2);
    EXPECT_FLOAT_EQ(c.DefQ, 1.5f);
    EXPECT_EQ(c.BudgetType, 5);
    EXPECT_DOUBLE_EQ(c.MonthlyBudget, 77);
    // A parent of -1 is stored as 0; budget type 2 stores no amount.
    F(200).Code = -1;
    // Continues from the fields of the save above, changing three of them. The 50 typed in field
    // 215 must not reach the record under this budget type.
    F(213).Code = 2;
    F(215).Text = QStringLiteral("50");
    DetailFieldsToRecord();
    EXPECT_EQ(c.CategoryFatherID, 0);
    EXPECT_DOUBLE_EQ(c.MonthlyBudget, 0);
}

// The direction is decided by comparing the two currency IDs, which come from a service and not
// from the rate record. For the pair 5, 2 a stored 4 opens as 1 / 4 = 0.25, and a typed 0.5 is
// stored as 1 / 0.5 = 2.
TEST_F(DetailMappingTest, RatesAreShownAndStoredInvertedWhenThePairIsReversed)
{
    SetScreen(7, 1);
    struct RateCase {
        std::array<qint32, 2> pair;
        float stored;
        const char* shown;
        const char* typed;
        float saved;
    };
    const RateCase cases[] = {
        {{2, 5}, 4.0f, "4", "2", 2.0f},       // lower first: as stored
        {{5, 2}, 4.0f, "0.25", "0.5", 2.0f},  // higher first: 1 / rate both ways
        {{5, 5}, 4.0f, "0.25", "4", 4.0f},    // equal: shown inverted, typed kept
        {{5, 2}, 0.0f, "0", "0", 0.0f},       // no rate: 0, never a division
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.shown);
        // Captures the case by value, because the service object outlives this turn of the loop.
        DetailServices().RateCurrencyIDs = [c] { return c.pair; };
        B().Rate = RateRecord{DateSerial(2026, 3, 1), c.stored};
        RecordToDetailFields();
        EXPECT_EQ(F(178).Text, QString::fromLatin1(c.shown));
        F(178).Text = QString::fromLatin1(c.typed);
        DetailFieldsToRecord();
        EXPECT_FLOAT_EQ(B().Rate.Rate, c.saved);
        // The buffer is not emptied between opening and saving here, so this checks that saving a
        // rate leaves its date intact.
        EXPECT_DOUBLE_EQ(B().Rate.Date, DateSerial(2026, 3, 1));
    }
}

// Amounts are negative and the dates differ from one another, so a lost sign or two swapped dates
// are noticed. Tests that need another kind of action change single columns of the returned copy.
ActionRecord SampleAction()
{
    ActionRecord a;
    a.ActionID = 44;
    a.ActionTime = DateSerial(2026, 5, 3);
    a.ActionEndTime = DateSerial(2027, 5, 3);
    a.ActionWhereID = 8;
    a.AccountID = 12;
    // Not 1, so that CheckNum opens as plain text in field 49. With type 1 it would be taken apart
    // as a card charge text.
    a.AccountTypeID = 2;
    a.SpecialID = 1;
    a.StatStartDate = DateSerial(2026, 5, 1);
    a.StatMonthCount = 3;
    a.Amount = -120.5;
    // One decimal more than the field shows. It opens as 0.123, and that shorter value is what a
    // save stores.
    a.Discount = 0.1234f;
    a.VATPer = 17;
    a.TaxYear = 2026;
    a.TaxMonth = 5;
    a.NumPayments = 3;
    a.FirstPayment = -40.5;
    a.FirstPaymentDate = DateSerial(2026, 6, 1);
    a.CurrencyID = 2;
    // The leading zeros show that the number is handled as text throughout; a conversion to a
    // number would return 123.
    a.CheckNum = QStringLiteral("000123");
    a.Description = QStringLiteral("Groceries");
    a.Invoice = QStringLiteral("INV-9");
    a.Receipt = QStringLiteral("R-1");
    return a;
}

// Opens and saves in memory an action whose amount has no link at all. Such an amount must stay a
// plain number, with AmountFunction left empty.
TEST_F(DetailMappingTest, AnActionWithAPlainAmountSavesBackUnchanged)
{
    SetScreen(3);
    const ActionRecord original = SampleAction();
    B().Action = original;
    RecordToDetailFields();
    EXPECT_EQ(F(17).Text, QStringLiteral("-120.5"));
    EXPECT_EQ(F(18).Code, 2);
    // Field 87 repeats the amount of field 17, and both have to be filled on opening.
    EXPECT_EQ(F(87).Text, F(17).Text);
    EXPECT_EQ(F(49).Text, QStringLiteral("000123"));
    EXPECT_EQ(F(90).Text, QStringLiteral("0.123"));
    EXPECT_EQ(F(76).Code, 7);  // May plus 3 - 1 months
    EXPECT_EQ(F(77).Code, 2026);

    B().Action = ActionRecord{};
    B().Action.ActionID = original.ActionID;
    DetailFieldsToRecord();
    const ActionRecord& a = B().Action;
    EXPECT_TRUE(a.AmountFunction.isEmpty());
    EXPECT_DOUBLE_EQ(a.Amount, original.Amount);
    EXPECT_EQ(a.CurrencyID, original.CurrencyID);
    EXPECT_EQ(a.NumPayments, 3);
    EXPECT_DOUBLE_EQ(a.FirstPayment, -40.5);
    EXPECT_EQ(a.ActionWhereID, 8);
    EXPECT_EQ(a.AccountID, 12);
    EXPECT_DOUBLE_EQ(a.ActionTime, original.ActionTime);
    EXPECT_DOUBLE_EQ(a.ActionEndTime, original.ActionEndTime);
    EXPECT_EQ(a.SpecialID, 1);
    EXPECT_EQ(a.CheckNum, QStringLiteral("000123"));
    EXPECT_DOUBLE_EQ(a.FirstPaymentDate, original.FirstPaymentDate);
    EXPECT_FLOAT_EQ(a.Discount, 0.123f);
    EXPECT_EQ(a.Invoice, original.Invoice);
    EXPECT_EQ(a.Receipt, original.Receipt);
    EXPECT_FLOAT_EQ(a.VATPer, 17);
    EXPECT_EQ(a.TaxYear, 2026);
    EXPECT_EQ(a.TaxMonth, 5);
    EXPECT_EQ(a.Description, original.Description);
    EXPECT_DOUBLE_EQ(a.StatStartDate, original.StatStartDate);
    EXPECT_EQ(a.StatMonthCount, 3);
}

// Opening corrects the count in the buffer itself, before any save. The last month is start +
// count - 1, so May with a count of 0 gives 5 + 0 - 1 = 4, which is April.
TEST_F(DetailMappingTest, ANegativeStatisticsCountOpensAsZero)
{
    SetScreen(3);
    ActionRecord a = SampleAction();
    a.StatMonthCount = -4;
    B().Action = a;
    RecordToDetailFields();
    EXPECT_EQ(B().Action.StatMonthCount, 0);
    EXPECT_EQ(F(79).Text, QStringLiteral("0"));
    // The month before the start month.
    EXPECT_EQ(F(76).Code, 4);
    EXPECT_EQ(F(77).Code, 2026);
}

// Each case sets a few link fields and compares the packed text built from them. The text starts
// with the amount term, made of a kind, the currency, a source after t and the amount; further
// terms are joined to it with *. The text is then parsed into cleared fields and built again, and
// both texts must be identical, so a change of the format has to be made in BuildAmountFunction
// and ParseAmountFunction together.
TEST_F(DetailMappingTest, LinkedAmountTextOfEachTermAndReadByTheEngine)
{
    SetScreen(3);
    struct TermCase {
        const char* name;
        std::function<void()> set;
        const char* text;
    };
    auto base = [] {
        // The cases share one field table. Without the reset a link set by one case would add its
        // term to the text of the next.
        ResetAmountLinkFields();
        F(1).Text = FormatDate(DateSerial(2026, 5, 3));
        F(17).Text = QStringLiteral("100");
        F(18).Code = 2;
    };
    // Field 112 selects the amount term: 1 gives cd with the date of the action, 2 gives ct with
    // the date typed in field 113, and 3 gives cr with the rate typed there. Field 96 adds an
    // index term, where code 2 in field 100 switches from ld with a base date to lr with a base
    // value. Field 103 adds the currency term and field 92 the interest term. Dates are written as
    // year, month and day without leading zeros.
    const TermCase cases[] = {
        {"nothing linked", [] {}, ""},
        {"source alone", [] { F(115).Code = 1; }, "c 2 t1 100"},
        {"action date", [] { F(112).Code = 1; }, "cd 2 t0 100 2026 5 3"},
        {"fixed date",
         [] {
             F(112).Code = 2;
             F(113).Text = FormatDate(DateSerial(2025, 12, 31));
         },
         "ct 2 t0 100 2025 12 31"},
        {"fixed rate",
         [] {
             F(112).Code = 3;
             F(113).Text = QStringLiteral("3.5");
         },
         "cr 2 t0 100 3.5"},
        {"index by base date",
         [] {
             F(96).Code = 4;
             F(98).Text = QStringLiteral("50");
             F(101).Text = FormatDate(DateSerial(2026, 1, 15));
         },
         "c 2 t0 100*ld 4 50 2026 1 15"},
        {"index by base value",
         [] {
             F(96).Code = 4;
             F(100).Code = 2;
             F(101).Text = QStringLiteral("104.2");
         },
         "c 2 t0 100*lr 4 100 104.2"},
        {"currency link",
         [] {
             F(103).Code = 3;
             F(107).Code = 2;
             F(109).Code = 2;
             F(110).Text = QStringLiteral("3.9");
         },
         "c 2 t0 100*clr 3 100 t2 3.9"},
        {"interest",
         [] {
             F(92).Code = 2;
             // An empty field 94 is written as 0, so the term keeps its number of values and can
             // be parsed by position. The date that follows is the action's own, from field 1.
             F(94).Text.clear();
         },
         "c 2 t0 100*r 2 0 2026 5 3"},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.name);
        base();
        c.set();
        BuildAmountFunction();
        EXPECT_EQ(B().Action.AmountFunction, QString::fromLatin1(c.text));
        // Amount keeps the typed number in all cases; the links appear only in AmountFunction.
        EXPECT_DOUBLE_EQ(B().Action.Amount, 100);
        // With no link there is no text to parse, so the second half does not apply.
        if (B().Action.AmountFunction.isEmpty()) {
            continue;
        }
        // The engine reads back what the editor wrote.
        const QString written = B().Action.AmountFunction;
        base();
        // Clears the amount that base() has just filled in, so the 100 of the rebuilt text must
        // come from parsing.
        F(17).Text.clear();
        ParseAmountFunction(written);
        BuildAmountFunction();
        EXPECT_EQ(B().Action.AmountFunction, written);
    }
}

// The text holds ten values told apart only by their position, so commas typed by the user have to
// go: "Dana, Levi" is packed as "Dana Levi" and "A,9" as "A9".
TEST_F(DetailMappingTest, CardChargeTextKeepsItsOrderWithoutCvvOrStrayCommas)
{
    SetScreen(3);
    ResetActionGroupTwoFields();
    F(25).Text = QStringLiteral("Dana, Levi");
    F(27).Text = QStringLiteral("12345");
    F(29).Text = QStringLiteral("4580123412341234");
    F(31).Text = QStringLiteral("7");
    F(32).Text = QStringLiteral("2029");
    F(33).Code = 2;
    F(34).Text = QStringLiteral("321");
    F(36).Text = QStringLiteral("A,9");
    F(23).Code = 998;
    // The reference has no field on the screen. It is kept in the detail state between opening and
    // saving and becomes the tenth value.
    DetailState().CardChargeReference = QStringLiteral("REF1");
    const QString text = BuildCardChargeText();
    const QStringList values = text.split(QLatin1Char(','));
    // An ASSERT, because the checks below index the list up to 9 and must not run on a shorter
    // one.
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values[0], QStringLiteral("Dana Levi"));
    // The card number is not packed as typed, yet parsing the text returns it in full.
    EXPECT_NE(values[2], QStringLiteral("4580123412341234"));
    EXPECT_EQ(values[5], QStringLiteral("2"));
    // The seventh value is the place of field 34. It stays in the text as an empty value so that
    // those after it keep their positions, although 321 was typed.
    EXPECT_TRUE(values[6].isEmpty());
    EXPECT_EQ(values[7], QStringLiteral("A9"));
    EXPECT_EQ(values[9], QStringLiteral("REF1"));

    ResetActionGroupTwoFields();
    ParseCardChargeText(text);
    EXPECT_EQ(F(29).Text, QStringLiteral("4580123412341234"));
    EXPECT_EQ(F(31).Code, 7);
    EXPECT_EQ(F(32).Code, 2029);
    EXPECT_EQ(F(33).Code, 2);
    EXPECT_TRUE(F(34).Text.isEmpty());
    EXPECT_EQ(F(23).Code, 998);
    EXPECT_EQ(DetailState().CardChargeReference, QStringLiteral("REF1"));
}

// Missing values fall back to defaults: 1 for field 33, 999 for field 23 and an empty reference. A
// sixth value of 7 or 0 is not accepted and also becomes 1, while 2 is kept. Values after the
// tenth are ignored, so "extra,more" changes nothing.
TEST_F(DetailMappingTest, CardChargeTextsWithMissingOrExtraValues)
{
    struct ParseCase {
        const char* text;
        const char* holder;
        const char* id;
        qint32 cvvStatus;
        qint32 status;
        const char* reference;
    };
    const ParseCase cases[] = {
        {"", "", "", 1, 999, ""},
        {"A,B", "A", "B", 1, 999, ""},
        {"A,B,,1,2,7", "A", "B", 1, 999, ""},
        {"A,B,,1,2,0", "A", "B", 1, 999, ""},
        {"A,B,,1,2,2,,x,998,R,extra,more", "A", "B", 2, 998, "R"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        ResetActionGroupTwoFields();
        ParseCardChargeText(QString::fromLatin1(c.text));
        EXPECT_EQ(F(25).Text, QString::fromLatin1(c.holder));
        EXPECT_EQ(F(27).Text, QString::fromLatin1(c.id));
        EXPECT_EQ(F(33).Code, c.cvvStatus);
        EXPECT_EQ(F(23).Code, c.status);
        EXPECT_EQ(DetailState().CardChargeReference, QString::fromLatin1(c.reference));
    }
}

// CheckNum has two uses. On opening an action of account type 1 it is split at the commas, so
// "Dana,77" fills fields 25 and 27 and leaves field 49 empty. On saving, the card flag decides
// where the text is taken from.
TEST_F(DetailMappingTest, ACardActionUsesTheChargeTextOnlyForAChargingCard)
{
    SetScreen(3);
    ActionRecord a = SampleAction();
    a.AccountTypeID = 1;
    a.CheckNum = QStringLiteral("Dana,77");
    B().Action = a;
    RecordToDetailFields();
    EXPECT_TRUE(F(49).Text.isEmpty());
    EXPECT_EQ(F(25).Text, QStringLiteral("Dana"));
    EXPECT_EQ(F(27).Text, QStringLiteral("77"));

    // A credit-card action of an account without the flag: CheckNum from 49.
    DetailState().CardKindFlag = 0;
    F(49).Text = QStringLiteral("check 5");
    DetailFieldsToRecord();
    EXPECT_EQ(B().Action.CheckNum, QStringLiteral("check 5"));
}

// The status sits above the low four bits of the info byte, so it is stored as status x 16. From
// status 0 an edited date gives 3, an edited amount 4 and both give 5. A status of 3 or 4 moves to
// 5 when the other part is edited, and 1 is left as it is.
TEST_F(DetailMappingTest, PaymentStatusAfterDateAndAmountEdits)
{
    SetScreen(9);
    DetailState().DetailCursor = 0;
    struct StatusCase {
        quint8 status;
        bool dateEdited;
        bool amountTyped;
        quint8 expected;
    };
    const StatusCase cases[] = {
        {0, false, false, 0}, {0, true, false, 3}, {0, false, true, 4}, {0, true, true, 5},
        {4, true, false, 5},  {3, false, true, 5}, {1, true, true, 1},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.status) << c.dateEdited << c.amountTyped);
        PaymentRecord& p = B().Payment;
        p = PaymentRecord{};
        // An edited date is found by comparing field 182 with this value in the buffer, so it has
        // to be set before the save. April 11 against April 10 counts as an edit.
        p.PaymentTime = DateSerial(2026, 4, 10);
        // Confirmed bit kept; box 194 ticked; 196 clear sets bit 0.
        p.PaymentInfo = quint8(c.status * 16 + 4);
        F(182).Text = FormatDate(c.dateEdited ? DateSerial(2026, 4, 11) : p.PaymentTime);
        // Code 1 marks the amount as typed by the user. The text is stored as the amount either
        // way; only the status depends on the code.
        F(184).Code = c.amountTyped ? 1 : 0;
        F(184).Text = QStringLiteral("-12.5");
        F(194).Code = 1;
        F(196).Code = 0;
        DetailFieldsToRecord();
        // For status 4 with an edited date the byte goes in as 4 x 16 + 4 = 68 and comes out as 5
        // x 16 + 4 + 2 + 1 = 87.
        EXPECT_EQ(p.PaymentInfo, c.expected * 16 + 4 + 2 + 1);
        EXPECT_DOUBLE_EQ(p.PaymentAmount, -12.5);
    }

    // A balance: only an unset status becomes 2.
    DetailState().DetailCursor = 1;
    BalanceRecord& b = B().Balance;
    b = BalanceRecord{DateSerial(2026, 4, 1), 10, 0};
    F(182).Text = FormatDate(b.Date);
    F(184).Code = 1;
    F(184).Text = QStringLiteral("250");
    F(194).Code = 0;
    DetailFieldsToRecord();
    EXPECT_EQ(b.BalanceInfo, 2 * 16);
    EXPECT_DOUBLE_EQ(b.Balance, 250);
    // The amount still counts as typed, but status 3 must survive it. With field 194 ticked the
    // byte becomes 48 + 2 = 50.
    b.BalanceInfo = 3 * 16;
    F(194).Code = 1;
    DetailFieldsToRecord();
    EXPECT_EQ(b.BalanceInfo, 3 * 16 + 2);
}

// Opening looks up the stored balance of the account for the date chosen on the list page. The
// date selects the record, so the same account is opened twice with only the date changed.
TEST_F(DetailMappingTest, BalancesOpenWithTheBalanceAtTheDate)
{
    SetScreen(6);
    // The account name shown in field 180 is found through this list by the account ID, 21.
    Window().PopupList(2).addItem(QStringLiteral("Bank"), 21);
    B().Account = AccountRecord{};
    B().Account.AccountID = 21;
    B().Account.CurrencyID = 2;
    Settings().SecondAmountCurrencyID = -1;
    const double day = DateSerial(2026, 3, 10);
    {
        const db::Handle h = OpenBalancesDatabase(21, 3);
        ASSERT_NE(h, 0);
        // A deleted record of the day, then a stored balance of the next day.
        for (const BalanceRecord& r : {BalanceRecord{day, 999, 16}, BalanceRecord{day + 1, 500, 16 + 2}}) {
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, r));
            ASSERT_TRUE(db::UpdateRecord(h));
            // The attribute is set on the record just stored. If the lookup did not skip deleted
            // records, the first opening would show a typed amount and a status of 1 instead of 0.
            if (r.Balance == 999) {
                ASSERT_TRUE(db::SetRecordAttributes(h, 0x80));
            }
        }
        // Closed before the mapping runs, since the lookup has to find the records in the table by
        // itself.
        db::CloseDatabase(h);
    }
    // The day of the deleted record: no record found, status 0.
    ListPage().BalanceDate = day;
    RecordToDetailFields();
    EXPECT_EQ(F(180).Code, 21);
    EXPECT_EQ(F(180).Text, QStringLiteral("Bank"));
    EXPECT_EQ(F(188).Text, GetResourceText(192, 0));
    EXPECT_EQ(F(194).Code, 0);
    EXPECT_EQ(F(184).Code, 0);
    // No second currency chosen: its amount is unknown.
    EXPECT_EQ(F(186).Text, QStringLiteral("?"));

    // The next day: the stored balance with its status and box.
    ListPage().BalanceDate = day + 1;
    RecordToDetailFields();
    EXPECT_EQ(F(184).Text, FormatAmount(500));
    EXPECT_EQ(F(188).Text, GetResourceText(192, 1));
    EXPECT_EQ(F(194).Code, 1);
    EXPECT_DOUBLE_EQ(B().Balance.Balance, 500);
}

// Covers the three sources of a row on screen 9: a payment with its own amount, a scheduled
// payment that needs conversion, and a stored balance. An amount that cannot be determined opens
// as a question mark and not as 0.
TEST_F(DetailMappingTest, PaymentsOpenWithStatusTextsAndUnknownAmounts)
{
    SetScreen(9);
    DetailState().DetailCursor = 0;
    ListPage().PaymentsAccount = 21;
    PaymentRecord& p = B().Payment;
    p = PaymentRecord{};
    p.PaymentTime = DateSerial(2026, 4, 2);
    p.PaymentAmount = -30;
    p.Description = QStringLiteral("gas");
    p.Reference = QStringLiteral("r-1");
    // Status 1 (entered by the user) uses its own amount; bit 1 ticks 194,
    // bit 0 set clears 196.
    p.PaymentInfo = 16 + 2 + 1;
    RecordToDetailFields();
    EXPECT_EQ(F(182).Text, FormatDate(p.PaymentTime));
    EXPECT_EQ(F(184).Text, FormatAmount(-30));
    EXPECT_EQ(F(188).Text, GetResourceText(192, 1));
    EXPECT_EQ(F(190).Text, QStringLiteral("gas"));
    EXPECT_EQ(F(192).Text, QStringLiteral("r-1"));
    EXPECT_EQ(F(194).Code, 1);
    EXPECT_EQ(F(196).Code, 0);

    // A scheduled payment in a currency that cannot be converted.
    p.PaymentInfo = 0;
    p.CurrencyID = 77;
    p.OrigAmount = 10;
    RecordToDetailFields();
    // Status 0 has a text of its own for payments, number 100, and another for balances, 101.
    // Other statuses use their own number.
    EXPECT_EQ(F(188).Text, GetResourceText(192, 100));
    EXPECT_EQ(F(184).Text, QStringLiteral("?"));
    EXPECT_EQ(F(196).Code, 1);

    // A balance row: stored (the row's record ID) with status 0.
    DetailState().DetailCursor = 1;
    B().Balance = BalanceRecord{DateSerial(2026, 4, 1), 80, 0};
    // The selected row is an index into this list, so row 1 stands for record 5. An ID other than
    // 0 marks the balance as stored.
    ListPage().RowRecordIds = {0, 5};
    ListPage().SelectedRow = 1;
    RecordToDetailFields();
    EXPECT_EQ(F(188).Text, GetResourceText(192, 101));
    EXPECT_EQ(F(184).Text, QStringLiteral("?"));
    // The same row is opened again with only this answer changed, which shows that the question
    // mark depends on the service and not on the record.
    DetailServices().SelectedAmountKnown = [] { return true; };
    RecordToDetailFields();
    EXPECT_EQ(F(184).Text, FormatAmount(80));
}

// Prepares a copied or new record for being added: counters and status are reset and some columns
// receive starting values, depending on the screen.
TEST_F(DetailMappingTest, NewRecordKeysByScreenType)
{
    SetScreen(3);
    B().Action = SampleAction();
    B().Action.FirstPayment = 0;
    B().Action.Sync = 9;
    B().Action.ActionStatusID = 4;
    ClearNewRecordKeys();
    // A first payment of 0 is replaced by the full amount of the action, here -120.5.
    EXPECT_DOUBLE_EQ(B().Action.FirstPayment, -120.5);
    EXPECT_EQ(B().Action.ActionStatusID, 0);
    EXPECT_EQ(B().Action.Sync, 0);

    SetScreen(1);
    B().Account = SampleAccount();
    ClearNewRecordKeys();
    EXPECT_DOUBLE_EQ(B().Account.InternetLastSync, 18264);
    EXPECT_EQ(B().Account.GID, 0);

    SetScreen(4);
    ClearNewRecordKeys();
    EXPECT_EQ(DataStore().CategoryBuffer.Order, 999);

    SetScreen(9);
    ClearNewRecordKeys();
    // 18 is 1 x 16 + 2 in the layout of the info byte: status 1 with the box of field 194 ticked.
    EXPECT_EQ(B().Balance.BalanceInfo, 18);
}

// The kind of a field selects the source of its text and the code selects the entry within it. For
// some kinds the screen matters too: category -1 shows a text on screen 4 and nothing on screen 3.
TEST_F(DetailMappingTest, DisplayTextsOfTheCodedKinds)
{
    const auto& ui = Language().UITexts;
    struct TextCase {
        const char* name;
        qint32 screen;
        int index;
        int kind;
        qint32 code;
        qint32 valueType;
        QString expected;
    };
    // Most list kinds add the code to a base position, as pay type 2 does with 52 + 2. Recurrence
    // does not: code 7 leads to entry 43 + 5 and code 255 to 43 + 7. Kind 14 takes its text group
    // from the value type, which is why that row carries 201.
    const TextCase cases[] = {
        {"no linked currency", 3, 103, 1, 0, 0, GetResourceText(61, 7)},
        {"category none on Categories", 4, 200, 2, -1, 0, GetResourceText(61, 7)},
        {"category zero on Categories", 4, 200, 2, 0, 0, GetResourceText(61, 7)},
        {"category none elsewhere", 3, 44, 2, -1, 0, QString()},
        {"vendor none on Vendors", 2, 230, 15, 0, 0, GetResourceText(61, 7)},
        {"vendor none elsewhere", 3, 43, 15, 0, 0, GetResourceText(61, 10)},
        {"kind 16", 5, 224, 16, 3, 0, GetResourceText(61, 7)},
        {"default rate source", 3, 115, 17, 0, 0, GetResourceText(61, 120)},
        {"day none", 1, 153, 18, 0, 0, ui[25]},
        {"day", 1, 153, 18, 7, 0, QStringLiteral("7")},
        {"year none", 1, 154, 19, 0, 0, ui[27]},
        {"year", 1, 154, 19, 2027, 0, QStringLiteral("2027")},
        {"pay type", 3, 5, 6, 2, 0, ui[52 + 2]},
        {"kind 9", 3, 112, 9, 1, 0, ui[66 + 1]},
        {"account type", 1, 134, 11, 2, 0, ui[61 + 2]},
        {"group", 3, 20, 23, 3, 0, ui[29 + 3]},
        {"interest none", 3, 92, 8, 0, 0, ui[21]},
        {"interest one", 3, 92, 8, 1, 0, ui[22]},
        {"index none", 3, 96, 10, 0, 0, ui[23]},
        {"section text", 1, 130, 14, 1, 201, GetResourceText(201, 1)},
        {"country", 1, 161, 24, 4, 0, GetResourceText(49, 4)},
        {"recurrence 7", 3, 61, 7, 7, 0, ui[43 + 5]},
        {"recurrence 255", 3, 61, 7, 255, 0, ui[43 + 7]},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screen);
        // With the flag set, account type 1 would be shown under another entry, so it is cleared
        // for the table cases.
        DetailState().CardKindFlag = 0;
        // Set after SetScreen, so that the case's own values are the ones in the field when the
        // text is filled in.
        F(c.index).Kind = quint8(c.kind);
        F(c.index).Code = c.code;
        F(c.index).ValueType = c.valueType;
        F(c.index).Active = -1;
        // A leftover text proves that the field is really rewritten, above all in the case that
        // expects an empty text.
        F(c.index).Text = QStringLiteral("stale");
        FillFieldDisplayTexts(c.index);
        EXPECT_EQ(F(c.index).Text, c.expected);
    }
    // A card that charges cards itself shows type 1 as the fourth type.
    SetScreen(1);
    DetailState().CardKindFlag = 1;
    F(134).Code = 1;
    FillFieldDisplayTexts(134);
    // Entry 65 is 61 + 4, although the code of the field is still 1. Only the text differs; the
    // stored type does not change.
    EXPECT_EQ(F(134).Text, ui[65]);
    // Inactive fields and uncoded kinds keep their texts.
    F(134).Active = 0;
    F(134).Text = QStringLiteral("kept");
    FillFieldDisplayTexts(134);
    EXPECT_EQ(F(134).Text, QStringLiteral("kept"));
    F(128).Kind = 100;
    F(128).Active = -1;
    F(128).Text = QStringLiteral("typed");
    FillFieldDisplayTexts(128);
    EXPECT_EQ(F(128).Text, QStringLiteral("typed"));
}

// One field, 174, serves all options, so opening a row has to give it the kind, the value type and
// the position that suit the setting. The setting ID decides, unless the row names a text group,
// in which case the choices come from that group.
TEST_F(DetailMappingTest, AnOptionRowOpensWithTheFieldOfItsSetting)
{
    SetScreen(10);
    SetDetailFieldRange();
    // Row 1 leads to record 7, and the service below checks that it is asked for that ID and not
    // for the row index.
    ListPage().RowRecordIds = {4, 7};
    ListPage().SelectedRow = 1;
    struct OptionCase {
        qint32 settingId;
        qint32 textGroup;
        int kind;
        int valueType;
        int top;
    };
    const OptionCase cases[] = {
        {65, 0, 22, -5, 32},    // a picture name: two rows
        {101, 0, 28, -5, 32},
        {16, 0, 1, -5, 5},
        {59, 0, 17, -5, 5},
        {200, 0, 100, -5, 5},   // no choices: a text box
        {201, 180, 14, 180, 5}, // choices of a text group
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.settingId);
        DetailServices().GetOptionRow = [c](qint32 row, OptionRowValues& v) {
            EXPECT_EQ(row, 7);
            v.valueText = QStringLiteral("value");
            v.settingId = c.settingId;
            v.value = 3;
            v.textGroup = c.textGroup;
            return true;
        };
        // A marker put back before each case. It shows that the value type is replaced only when
        // the option has a text group, and is left alone otherwise.
        F(174).ValueType = -5;
        RecordToDetailFields();
        EXPECT_EQ(F(174).Kind, c.kind);
        EXPECT_EQ(F(174).ValueType, c.valueType);
        EXPECT_EQ(BoxOf(174).top, c.top);
        EXPECT_EQ(F(174).Code, 3);
        EXPECT_EQ(F(174).Text, QStringLiteral("value"));
        EXPECT_EQ(F(173).Code, 307);
        // The setting ID is also left with the main window, so it is known there which option is
        // being edited.
        EXPECT_EQ(Window().EditedOptionID, c.settingId);
    }
}

// The month is moved first and a day that does not exist then runs over into the next month:
// January 31 plus 3 months is April 31, which becomes May 1 and is not cut back to April 30. Going
// back 3 months from March crosses into December of the year before.
TEST_F(DetailMappingTest, AddingMonthsNormalisesByTheCalendar)
{
    EXPECT_DOUBLE_EQ(AddMonthsToDate(DateSerial(2026, 12, 15), 1), DateSerial(2027, 1, 15));
    EXPECT_DOUBLE_EQ(AddMonthsToDate(DateSerial(2026, 1, 31), 3), DateSerial(2026, 5, 1));
    EXPECT_DOUBLE_EQ(AddMonthsToDate(DateSerial(2026, 3, 10), -3), DateSerial(2025, 12, 10));
}

}  // namespace
