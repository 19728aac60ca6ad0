/*
 * Checks how an account's payments and balances tables are created, ordered, rebuilt and deleted,
 * and how a cache of numbered slots shares their open handles among callers. The tables are files
 * in the data folder named P or B plus the account number. A handle from OpenPaymentsDatabase or
 * OpenBalancesDatabase is closed by the test that opened it, while one from GetPaymentsHandle or
 * GetBalancesHandle belongs to the cache, which closes it when the slot is reused, the table is
 * deleted or CloseAccountTables runs. The cache's state is reached through Money(), so the slot
 * numbers asserted here hold only when a test starts with an empty cache. Other tests cover the
 * info byte of a payment and the scan for payments a user has changed.
 */
#include "datastore/datastore_seams.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money_test_support.h"

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

using namespace money_test;

namespace {

// Takes the table name without its extension, so "P5" looks for P5.pdb in the folder.
bool FileExists(const QString& folder, const QString& name)
{
    return QFile::exists(folder + QStringLiteral("/") + name + QStringLiteral(".pdb"));
}

// A handle the store no longer knows.
bool IsClosed(db::Handle h)
{
    // The move is made for the error it leaves behind. On a handle that is still open it also puts
    // the cursor on the first record, so a caller can't rely on its position afterwards.
    db::MoveFirst(h);
    return db::LastError(h) == db::ErrBadHandle;
}

// Walks the table in its current order and leaves the cursor past the last record. An empty table
// gives an empty list, because the first move already fails.
QList<double> PaymentTimes(db::Handle h)
{
    QList<double> times;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        times << db::GetField(h, pfPaymentTime).toDouble();
    }
    return times;
}

using AccountTablesTest = MoneyTest;

TEST_F(AccountTablesTest, MissingTablesAreCreatedEmptyWithTheirLayouts)
{
    // Account 5 has no files yet, and opening for reading is enough to create one: the handle is
    // valid and the table has its full layout of 12 fields but no records.
    const db::Handle payments = OpenPaymentsDatabase(5, OpenModeRead);
    ASSERT_GT(payments, 0);
    EXPECT_EQ(db::FieldCount(payments), 12);
    EXPECT_EQ(db::SchemaString(payments), PaymentsSchema);
    EXPECT_EQ(db::TableName(payments), QStringLiteral("P5"));
    EXPECT_EQ(db::RecordCount(payments), 0);
    db::CloseDatabase(payments);

    const db::Handle balances = OpenBalancesDatabase(5, OpenModeReadWrite);
    ASSERT_GT(balances, 0);
    EXPECT_EQ(db::FieldCount(balances), 3);
    EXPECT_EQ(db::SchemaString(balances), QStringLiteral("Date date, Balance double, BalanceInfo byte"));
    EXPECT_EQ(db::TableName(balances), QStringLiteral("B5"));
    db::CloseDatabase(balances);

    EXPECT_TRUE(FileExists(DataPath(), QStringLiteral("P5")));
    EXPECT_TRUE(FileExists(DataPath(), QStringLiteral("B5")));
}

TEST_F(AccountTablesTest, SortingOrdersPaymentsByTimeThenActionTimeAndBalancesByDate)
{
    db::Handle h = OpenPaymentsDatabase(3, OpenModeReadWrite);
    ASSERT_GT(h, 0);
    // The second argument of Payment is read back below as pfOrigAmount, so 1, 2 and 3 tell the
    // records apart. Payments of 1 May come before the one of 2 May, and within 1 May the action
    // time of 10 April comes before 20 April, which gives 3, 2, 1, the reverse of the order of
    // adding.
    PaymentRecord late = Payment(Day(2020, 5, 2), 1);
    PaymentRecord sameDayLater = Payment(Day(2020, 5, 1), 2);
    sameDayLater.ActionTime = Day(2020, 4, 20);
    PaymentRecord sameDayEarlier = Payment(Day(2020, 5, 1), 3);
    sameDayEarlier.ActionTime = Day(2020, 4, 10);
    AddRecord(h, late);
    AddRecord(h, sameDayLater);
    AddRecord(h, sameDayEarlier);
    SortPaymentsDatabase(h);
    EXPECT_EQ(db::SortKeys(h), QStringLiteral("PaymentTime,ActionTime"));
    QList<double> amounts;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        amounts << db::GetField(h, pfOrigAmount).toDouble();
    }
    EXPECT_EQ(amounts, (QList<double>{3, 2, 1}));
    db::CloseDatabase(h);

    h = OpenBalancesDatabase(3, OpenModeReadWrite);
    // The later date is added first, so the balance of 10 stands first only if the table is
    // ordered by date.
    AddRecord(h, BalanceRecord{Day(2020, 2, 1), 20, 0});
    AddRecord(h, BalanceRecord{Day(2020, 1, 1), 10, 0});
    SortBalancesDatabase(h);
    EXPECT_EQ(db::SortKeys(h), QStringLiteral("Date"));
    ASSERT_TRUE(db::MoveFirst(h));
    EXPECT_EQ(db::GetField(h, 1).toDouble(), 10);
    db::CloseDatabase(h);
}

// However a table comes into being, it is in time order before its first
// record, so records added one by one (an import into a new account) stand
// by date and the import's match index applies from the first line.
TEST_F(AccountTablesTest, ATableIsInTimeOrderFromItsMaking)
{
    // Pairs a label for the failure trace with a way of getting a payments handle for a given
    // account.
    const std::vector<std::pair<const char*, std::function<db::Handle(qint32)>>> makings{
        {"opened for reading", [](qint32 a) { return OpenPaymentsDatabase(a, OpenModeRead); }},
        {"opened for writing", [](qint32 a) { return OpenPaymentsDatabase(a, OpenModeReadWrite); }},
        {"made with its account",
         [](qint32 a) {
             // Returns no handle, so the table it made is opened separately to look at its keys.
             CreateAccountTables(a);
             return OpenPaymentsDatabase(a, OpenModeRead);
         }},
        {"through the cache",
         [](qint32 a) {
             quint8 slot = 0;
             return GetPaymentsHandle(a, OpenModeReadWrite, slot);
         }},
    };
    qint32 account = 20;
    for (const auto& [how, make] : makings) {
        SCOPED_TRACE(how);
        // A fresh account number for each way, 21 to 24, so that no table exists before the call
        // under test makes it.
        ++account;
        const db::Handle payments = make(account);
        ASSERT_GT(payments, 0);
        EXPECT_EQ(db::RecordCount(payments), 0);
        EXPECT_TRUE(db::IsSortedBy(payments, PaymentsSortKeys));
        const db::Handle balances = OpenBalancesDatabase(account, OpenModeRead);
        EXPECT_TRUE(db::IsSortedBy(balances, BalancesSortKeys));
        db::CloseDatabase(balances);
        // FindCacheSlot answers one more than the slot count when the account isn't cached. For
        // the first three ways that is 1 > 0, so the handle belongs to this test and is closed
        // here. For the cached one the slot is 1 and the count is 1, and the handle is left to the
        // cache.
        if (FindCacheSlot(account) > Money().CacheSlotCount) {
            db::CloseDatabase(payments);
        }
    }

    // Records added one at a time to a new table stand by date whatever
    // their order of adding.
    const db::Handle h = OpenPaymentsDatabase(40, OpenModeReadWrite);
    // No sort is called here: days 9, 3, 7, 1 must read back as 1, 3, 7, 9 from the keys the table
    // got when it was made.
    for (const int day : {9, 3, 7, 1}) {
        AddRecord(h, Payment(Day(2022, 3, day), day));
    }
    EXPECT_EQ(PaymentTimes(h),
              (QList<double>{Day(2022, 3, 1), Day(2022, 3, 3), Day(2022, 3, 7), Day(2022, 3, 9)}));
    db::CloseDatabase(h);
}

// An empty table made before tables had keys from their making takes them
// when a writer asks for its order; a reader leaves the file as it is.
TEST_F(AccountTablesTest, AnEmptyTableWithoutKeysTakesThemFromItsFirstWriter)
{
    QString name = PaymentsTableFileName(41);
    // Makes the file directly with the current layout, bypassing OpenPaymentsDatabase, which would
    // have given it sort keys.
    db::CloseDatabase(CreatePDBFile(name, PaymentsSchema, false));

    // Sorting through a read-only handle must do nothing to the keys.
    db::Handle h = OpenPaymentsDatabase(41, OpenModeRead);
    SortPaymentsDatabase(h);
    EXPECT_TRUE(db::SortKeys(h).isEmpty());
    db::CloseDatabase(h);

    h = OpenPaymentsDatabase(41, OpenModeReadWrite);
    SortPaymentsDatabase(h);
    EXPECT_TRUE(db::IsSortedBy(h, PaymentsSortKeys));
    db::CloseDatabase(h);
}

TEST_F(AccountTablesTest, AnElevenFieldPaymentsTableIsRebuiltWithItsValuesKept)
{
    // The current layout without its twelfth field, Reference.
    const QString oldSchema = QStringLiteral(
        "PaymentTime date,ActionTime date,ActionID long,PaymentAmount double,PaymentInfo byte,"
        "PaymentNum integer,TotPaymentNum integer,OrigAmount double,CurrencyID long,"
        "AmountFunction string,Description string");
    QString name = QStringLiteral("P7");
    db::Handle old = CreatePDBFile(name, oldSchema, false);
    ASSERT_GT(old, 0);
    ASSERT_TRUE(db::AddNew(old));
    // The values stand in the order of the schema above, and the casts give each number the width
    // of its field. The record is started with AddNew and stored by UpdateRecord.
    ASSERT_TRUE(db::WriteRecord(old, db::Record{Day(2021, 1, 5), Day(2021, 1, 1), qint32(44), 12.5,
                                                quint8(0x42), qint16(2), qint16(6), 99.75,
                                                qint32(3), QStringLiteral("c 3 t0 99.75"),
                                                QStringLiteral("rent")}));
    ASSERT_TRUE(db::UpdateRecord(old));
    db::CloseDatabase(old);

    // Asked for reading; the rebuild writes anyway.
    const db::Handle h = OpenPaymentsDatabase(7, OpenModeRead);
    ASSERT_GT(h, 0);
    EXPECT_EQ(db::FieldCount(h), 12);
    EXPECT_EQ(db::SchemaString(h), PaymentsSchema);
    ASSERT_EQ(db::RecordCount(h), 1);
    ASSERT_TRUE(db::MoveFirst(h));
    PaymentRecord p;
    // Reads with the current record type, so a value moved to a wrong field during the rebuild
    // would show up in the checks below.
    ASSERT_TRUE(ReadRecordInto(h, p));
    EXPECT_EQ(p.PaymentTime, Day(2021, 1, 5));
    EXPECT_EQ(p.ActionID, 44);
    EXPECT_EQ(p.PaymentAmount, 12.5);
    EXPECT_EQ(p.PaymentInfo, 0x42);
    EXPECT_EQ(p.TotPaymentNum, 6);
    EXPECT_EQ(p.OrigAmount, 99.75);
    EXPECT_EQ(p.AmountFunction, QStringLiteral("c 3 t0 99.75"));
    EXPECT_EQ(p.Description, QStringLiteral("rent"));
    // The old table had nothing to put in the new field, so it comes out empty.
    EXPECT_TRUE(p.Reference.isEmpty());
    db::CloseDatabase(h);
    // No table under the temporary name P7Tmp may remain beside the rebuilt one.
    EXPECT_FALSE(FileExists(DataPath(), QStringLiteral("P7Tmp")));
}

TEST_F(AccountTablesTest, ADamagedTableIsNotReplacedByAFileOfAnotherName)
{
    // 300 bytes of 'x' are no valid table. The open must fail with handle 0, show no message, make
    // no substitute such as P9CB1 and leave the damaged file at its 300 bytes, so that its
    // contents aren't lost.
    QFile file(DataPath() + QStringLiteral("/P9.pdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300, 'x'));
    file.close();

    EXPECT_EQ(OpenPaymentsDatabase(9, OpenModeReadWrite), 0);
    EXPECT_TRUE(messages_.Texts().isEmpty());
    EXPECT_FALSE(FileExists(DataPath(), QStringLiteral("P9CB1")));
    EXPECT_EQ(QFile(DataPath() + QStringLiteral("/P9.pdb")).size(), 300);
}

TEST_F(AccountTablesTest, CreateAccountTablesMakesOnlyWhatIsMissing)
{
    // Brings P4 into being with one record while B4 is still missing. The count of 1 further down
    // shows that CreateAccountTables didn't replace the existing table.
    AddPayments(4, {Payment(Day(2020, 1, 1), 10)});
    CreateAccountTables(4);
    EXPECT_TRUE(FileExists(DataPath(), QStringLiteral("B4")));
    const db::Handle h = OpenPaymentsDatabase(4, OpenModeRead);
    EXPECT_EQ(db::RecordCount(h), 1);
    db::CloseDatabase(h);
    // Both were closed: the files can be deleted.
    DeleteAccountTables(4, true);
    EXPECT_FALSE(FileExists(DataPath(), QStringLiteral("P4")));
    EXPECT_FALSE(FileExists(DataPath(), QStringLiteral("B4")));
}

TEST_F(AccountTablesTest, DeletingTablesTheCacheHoldsOpenStillDeletesThem)
{
    // Both tables of account 8 are put in the cache first, so the deletion has to deal with open
    // handles. Passing false keeps the balances file, whereas true, as in the test above, deletes
    // it too.
    quint8 slot = 0;
    double last = 0;
    double lastDate = 0;
    ASSERT_GT(GetPaymentsHandle(8, OpenModeReadWrite, slot), 0);
    ASSERT_GT(GetBalancesHandle(8, OpenModeRead, last, lastDate, slot), 0);
    // Through the data store's call, as the erasing of all account tables
    // makes it.
    DataStoreServices().DeleteAccountTables(8, false);
    EXPECT_FALSE(FileExists(DataPath(), QStringLiteral("P8")));
    EXPECT_TRUE(FileExists(DataPath(), QStringLiteral("B8")));
    // One past the slot count means not found: the slot was given up for the whole account,
    // although its balances file remains.
    EXPECT_EQ(FindCacheSlot(8), Money().CacheSlotCount + 1);
    DataStoreServices().CreateAccountTables(8);
    EXPECT_TRUE(FileExists(DataPath(), QStringLiteral("P8")));
}

TEST(PaymentInfoTest, BitsAndStatuses)
{
    // The upper four bits of info are the status, and bits 0x04 and 0x02 mean confirmed and fixed.
    // So 0x35 has status 3 and, through 0x04, is confirmed; 19 is 0x13, status 1 with the fixed
    // bit. In these cases the payment amount is used when the fixed bit is set or the status is 4,
    // 5, 7 or 10; a date edit alone, status 3, doesn't use it.
    struct Case {
        quint8 info;
        qint32 confirmed;
        quint8 status;
        bool free;
        bool usesPaymentAmount;
    };
    const Case cases[] = {
        {0, 0, 0, false, false},     // generated
        {4, 1, 0, false, false},     // confirmed (card billing record)
        {2, 0, 0, false, true},      // fixed
        {0x30, 0, 3, false, false},  // date edited
        {0x40, 0, 4, false, true},   // amount edited
        {0x50, 0, 5, false, true},   // both edited
        {19, 0, 1, false, true},     // new from the editor: status 1, fixed
        {0x70, 0, 7, false, true},   // imported
        {160, 0, 10, true, true},    // free
        {161, 0, 10, true, true},    // status 10 with the user flag: skipped too
        {0x35, 1, 3, false, false},
    };
    for (const Case& c : cases) {
        // Cast to int because a quint8 would be streamed as a character, not as a number.
        SCOPED_TRACE(int(c.info));
        EXPECT_EQ(IsInfoConfirmed(c.info), c.confirmed);
        EXPECT_EQ(PaymentStatus(c.info), c.status);
        EXPECT_EQ(IsFreeStatus(c.info), c.free);
        EXPECT_EQ(UsesPaymentAmount(c.info), c.usesPaymentAmount);
    }
    EXPECT_EQ(FreePaymentInfo, 160);
}

using AccountCacheTest = MoneyTest;

TEST_F(AccountCacheTest, BothTablesOfAnAccountShareOneSlotInEitherOrder)
{
    quint8 slotP = 0;
    quint8 slotB = 0;
    // Starting at -1 shows that the call writes both values even when the table has no balance: 0
    // and NoBalanceDate.
    double last = -1;
    double lastDate = -1;
    const db::Handle p = GetPaymentsHandle(11, OpenModeRead, slotP);
    const db::Handle b = GetBalancesHandle(11, OpenModeRead, last, lastDate, slotB);
    EXPECT_EQ(slotP, 1);
    EXPECT_EQ(slotB, 1);
    EXPECT_NE(p, b);
    EXPECT_GT(p, 0);
    EXPECT_GT(b, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(lastDate, NoBalanceDate);
    // Slots are numbered from 1. State 3 is reached once both the payments and the balances table
    // of the account are open in the slot.
    EXPECT_EQ(Money().CacheSlots[1].state, 3);

    // The same for a second account with the balances table asked for first; the later payments
    // request must find slot 2 and not take a third.
    const db::Handle b2 = GetBalancesHandle(12, OpenModeRead, last, lastDate, slotB);
    const db::Handle p2 = GetPaymentsHandle(12, OpenModeRead, slotP);
    EXPECT_EQ(slotP, 2);
    EXPECT_EQ(slotB, 2);
    EXPECT_NE(p2, b2);
    EXPECT_EQ(Money().CacheSlots[2].state, 3);
    EXPECT_EQ(Money().CacheSlotCount, 2);

    // Handles are reused, and a balance a caller stored stays with the slot.
    Money().CacheSlots[1].lastBalance = 250;
    Money().CacheSlots[1].lastBalanceDate = Day(2020, 6, 1);
    EXPECT_EQ(GetPaymentsHandle(11, OpenModeRead, slotP), p);
    EXPECT_EQ(GetBalancesHandle(11, OpenModeRead, last, lastDate, slotB), b);
    EXPECT_EQ(last, 250);
    EXPECT_EQ(lastDate, Day(2020, 6, 1));

    // Empties the cache as a whole, so handles kept from before this call must not be used again.
    CloseAccountTables();
    EXPECT_EQ(Money().CacheSlotCount, 0);
    EXPECT_TRUE(IsClosed(p));
    EXPECT_TRUE(IsClosed(b2));
}

TEST_F(AccountCacheTest, AFullCacheReusesTheLeastRecentlyUsedSlot)
{
    quint8 slot = 0;
    // The 0 in front fills index 0, so that handles[n] is the handle of account n.
    QList<db::Handle> handles{0};
    for (qint32 account = 1; account <= 32; ++account) {
        handles << GetPaymentsHandle(account, OpenModeRead, slot);
        EXPECT_EQ(slot, account);
    }
    EXPECT_EQ(Money().CacheSlotCount, 32);

    // The 33rd account takes the slot of the account asked for longest ago.
    const db::Handle h33 = GetPaymentsHandle(33, OpenModeRead, slot);
    EXPECT_EQ(slot, 1);
    EXPECT_TRUE(IsClosed(handles[1]));
    // 33 is the count of 32 plus one, the answer for an account that isn't cached; here account 33
    // itself sits in slot 1.
    EXPECT_EQ(FindCacheSlot(1), 33);
    EXPECT_EQ(Money().CacheSlotCount, 32);

    // Account 2 is used again, so the 34th takes account 3's slot, and
    // neither the 33rd nor the slot just used.
    GetPaymentsHandle(2, OpenModeRead, slot);
    // Before account 2 was asked for again the order of use was 2, 3, and so on up to 33. After
    // it, account 3 is the oldest.
    GetPaymentsHandle(34, OpenModeRead, slot);
    EXPECT_EQ(slot, 3);
    EXPECT_TRUE(IsClosed(handles[3]));
    EXPECT_FALSE(IsClosed(h33));
    EXPECT_FALSE(IsClosed(handles[2]));
}

TEST_F(AccountCacheTest, ACardPostingKeepsBothTablesWritableWhileFortyAccountsPassThrough)
{
    // Both numbers lie outside 1 to 40, so the accounts passing through can't refresh the use of
    // these two slots.
    const qint32 card = 100;
    const qint32 bank = 200;
    quint8 slot = 0;
    // The card's table is the main window's payments table; the bank's is
    // held by the operation.
    Money().PaymentsTableHandle = GetPaymentsHandle(card, OpenModeReadWrite, slot);
    // Keeps the bank's slot from being reused for as long as this object lives. The card's slot
    // has no such hold and relies on its handle being stored in PaymentsTableHandle.
    const AccountTablesHold holdBank(bank);
    const db::Handle bankHandle = GetPaymentsHandle(bank, OpenModeReadWrite, slot);
    ASSERT_GT(Money().PaymentsTableHandle, 0);
    ASSERT_GT(bankHandle, 0);

    // 40 accounts exceed the 32 slots, so slots are reused within a round, and the second round
    // shows that the two handles survive repeated reuse. Meanwhile the count must not pass 32,
    // since there are still slots free to be taken over.
    for (int round = 0; round < 2; ++round) {
        for (qint32 account = 1; account <= 40; ++account) {
            ASSERT_GT(GetPaymentsHandle(account, OpenModeRead, slot), 0);
            ASSERT_LE(Money().CacheSlotCount, 32);
        }
        EXPECT_TRUE(WritesThrough(Money().PaymentsTableHandle, Day(2020, 1, 1 + round)));
        EXPECT_TRUE(WritesThrough(bankHandle, Day(2020, 1, 1 + round)));
    }
    // Cleared first, so that the main window's handle doesn't refer to a table the next call
    // closes.
    Money().PaymentsTableHandle = 0;
    CloseAccountTables();

    // Opened afresh after the cache was closed: one record per round, 2 in all, shows that the
    // writes reached the bank's own table.
    const db::Handle h = OpenPaymentsDatabase(bank, OpenModeRead);
    EXPECT_EQ(db::RecordCount(h), 2);
    db::CloseDatabase(h);
}

TEST_F(AccountCacheTest, WhenEverySlotIsHeldTheCacheGrowsInsteadOfClosingOne)
{
    // The holds live on the heap in a vector so that they can be released together at a chosen
    // moment, before the test ends.
    std::vector<std::unique_ptr<AccountTablesHold>> holds;
    QList<db::Handle> handles;
    quint8 slot = 0;
    for (qint32 account = 1; account <= 32; ++account) {
        holds.push_back(std::make_unique<AccountTablesHold>(account));
        handles << GetPaymentsHandle(account, OpenModeReadWrite, slot);
    }
    // All 32 slots are held, so the request gets a new slot 33, and the handles already given out
    // stay open.
    EXPECT_GT(GetPaymentsHandle(33, OpenModeRead, slot), 0);
    EXPECT_EQ(slot, 33);
    for (const db::Handle h : handles) {
        EXPECT_FALSE(IsClosed(h));
    }
    // Once released, the slots are reused again.
    holds.clear();
    // Account 1 was used longest ago and is no longer held, so slot 1 is taken. The count stays at
    // 33: the cache doesn't shrink back to 32 after the holds are gone.
    GetPaymentsHandle(34, OpenModeRead, slot);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(Money().CacheSlotCount, 33);
}

TEST_F(AccountCacheTest, AWriterGetsAWritableHandleForATableFirstOpenedForReading)
{
    quint8 slot = 0;
    const db::Handle reader = GetPaymentsHandle(21, OpenModeRead, slot);
    ASSERT_GT(reader, 0);
    // The refused write must report the read-only error and leave no record; the later reading
    // finds just the payment of 2 January.
    EXPECT_FALSE(WritesThrough(reader, Day(2020, 1, 1)));
    EXPECT_EQ(db::LastError(reader), db::ErrReadOnly);

    // The upgrade opens a second handle and doesn't alter the first. The old one remains valid for
    // callers that kept it, until CloseAccountTables closes both.
    const db::Handle writer = GetPaymentsHandle(21, OpenModeReadWrite, slot);
    ASSERT_GT(writer, 0);
    EXPECT_NE(writer, reader);
    EXPECT_TRUE(WritesThrough(writer, Day(2020, 1, 2)));
    // A reader that still holds the first handle reads on, and sees the write.
    EXPECT_FALSE(IsClosed(reader));
    EXPECT_EQ(PaymentTimes(reader), (QList<double>{Day(2020, 1, 2)}));
    // Readers and writers alike get the writable handle from now on.
    EXPECT_EQ(GetPaymentsHandle(21, OpenModeRead, slot), writer);
    EXPECT_EQ(GetPaymentsHandle(21, OpenModeReadWrite, slot), writer);

    double last = 0;
    double lastDate = 0;
    // The balances table goes through the same change from reader to writer, in the slot that
    // already holds the payments.
    const db::Handle balancesReader = GetBalancesHandle(21, OpenModeRead, last, lastDate, slot);
    const db::Handle balancesWriter = GetBalancesHandle(21, OpenModeReadWrite, last, lastDate, slot);
    EXPECT_NE(balancesReader, balancesWriter);
    EXPECT_TRUE(db::AddNew(balancesWriter));
    EXPECT_TRUE(WriteRecordFrom(balancesWriter, BalanceRecord{Day(2020, 1, 1), 5, 0}));
    EXPECT_TRUE(db::UpdateRecord(balancesWriter));

    CloseAccountTables();
    EXPECT_TRUE(IsClosed(reader));
    EXPECT_TRUE(IsClosed(balancesReader));
}

using EditedPaymentsTest = MoneyTest;

TEST_F(EditedPaymentsTest, OnlyUnconfirmedUserChangesOfTheActionCount)
{
    const qint32 account = 6;
    const qint32 action = 50;
    // Builds a payment of 10 for the given action, leaving the date and info byte as what
    // distinguishes the cases.
    auto of = [](qint32 actionId, double date, quint8 info) {
        PaymentRecord p = Payment(date, 10, 1, info);
        p.ActionID = actionId;
        return p;
    };
    ActionRecord a;
    a.ActionID = action;
    // Starts at -1 so that a count left unset can't pass for 0.
    qint16 count = -1;

    // None of these counts as an edit: a generated payment, two changed ones that are confirmed
    // (0x04), two with the free status 10, one of them with the fixed bit as well, and two changed
    // payments that belong to action 77.
    AddPayments(account, {of(action, Day(2020, 1, 1), 0), of(action, Day(2020, 2, 1), 0x04 | 0x40),
                          of(action, Day(2020, 3, 1), 0x04 | 0x02), of(action, Day(2020, 4, 1), 160),
                          of(action, Day(2020, 4, 2), 0xA2), of(77, Day(2020, 5, 1), 0x40),
                          of(77, Day(2020, 5, 2), 0x02)});
    // Deleted on a handheld: passed over.
    AddPayments(account, {of(action, Day(2020, 6, 1), 0x40)}, true);
    // The answer must be the same with either value of the cache flag.
    for (const bool useCache : {false, true}) {
        EXPECT_FALSE(ActionHasEditedPayments(useCache, a, account, count, false));
        EXPECT_EQ(count, 0);
    }

    // Three real changes: a date edit in July and fixed payments in August and September.
    AddPayments(account, {of(action, Day(2020, 7, 1), 0x30), of(action, Day(2020, 8, 1), 0x02),
                          of(action, Day(2020, 9, 1), 0x02)});
    // With the last argument false the scan goes to the end. The count of 2 covers the two fixed
    // payments; the date edit makes the result true but isn't counted.
    EXPECT_TRUE(ActionHasEditedPayments(false, a, account, count, false));
    EXPECT_EQ(count, 2);
    // With true the scan stops at the first change found, so the count tells nothing about how
    // many payments are fixed.
    EXPECT_TRUE(ActionHasEditedPayments(true, a, account, count, true));
    EXPECT_EQ(count, 0);  // the date edit comes first and ends the scan

    // Action id 0 gives false and a count of 0, even though the account has edited payments.
    a.ActionID = 0;
    EXPECT_FALSE(ActionHasEditedPayments(false, a, account, count, false));
    EXPECT_EQ(count, 0);
}

}  // namespace
