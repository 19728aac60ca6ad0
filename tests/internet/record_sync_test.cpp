// The Sync rows of the shown items on the running program and its real
// tables: the item of each screen, every registration mode with and without
// a row, the names of the user's own finance items, the bank login read
// only when a row is sent, the commands that make a row due, and the sync
// box they leave under the list.
#include "sync_items.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "foundation/clock.h"
#include "foundation/text_routines.h"
#include "internet/record_sync.h"
#include "internet/site_requests.h"
#include "internet/sync_scheduler.h"
#include "language/language_state.h"
#include "lists/currency_line.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QUrlQuery>

using namespace sync_items;

namespace {

// Serial dates count in days, so a second is 1/86400 of one; in the same way 1.0/24 below is an
// hour and 1.0/1440 a minute.
constexpr double kSecond = 1.0 / 86400.0;
constexpr qint32 kBank = 12;
constexpr qint32 kCard = 13;
constexpr qint32 kCash = 14;
constexpr qint32 kBankSite = 31;
// An account with this bank site is read through another account: its request also carries that
// account's login, under keys that start with B.
constexpr qint32 kThroughBank = 999;

// The spaces, ampersand, @ and percent sign would break a query if they went unescaped, so reading
// these texts back whole also proves the encoding.
const Login kBankLogin{QStringLiteral("12-345 678"), QStringLiteral("branch&9"), QStringLiteral("ann smith"),
                       QStringLiteral("p@ss w%rd")};
// The empty code is deliberate: its key must still be sent, with nothing behind it.
const Login kCardLogin{QStringLiteral("4580 1111"), QString(), QStringLiteral("ann"), QStringLiteral("card pass")};

struct Row {
    qint32 type, code1, code2, code3;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by the type of its argument and prints failed comparisons as numbers
// rather than raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << "(" << r.type << ", " << r.code1 << ", " << r.code2 << ", " << r.code3 << ")";
}

// Only the four key fields are kept, so a comparison ignores times and result codes but still
// checks the number of rows and their order.
std::vector<Row> RowKeys()
{
    std::vector<Row> out;
    for (const SyncRecord& r : SyncRows()) {
        out.push_back({r.SyncType, r.Code1, r.Code2, r.Code3});
    }
    return out;
}

// The query's keys and values, in their order.
QList<QPair<QString, QString>> QueryOf(const QString& address)
{
    // FullyEncoded leaves the percent escapes in place, so a value is seen as it travels and
    // SiteReadsLogin can undo the encoding itself.
    return QUrlQuery(platform::SiteUrl(address)).queryItems(QUrl::FullyEncoded);
}

QStringList KeysOf(const QList<QPair<QString, QString>>& query)
{
    QStringList keys;
    for (const auto& [key, value] : query) {
        keys << key;
    }
    return keys;
}

QString ValueOf(const QList<QPair<QString, QString>>& query, const QString& key)
{
    for (const auto& [k, value] : query) {
        if (k == key) {
            return value;
        }
    }
    return QStringLiteral("<none>");
}

// The order counts: the tests compare this list with a run of the query's keys, not with a set.
const QStringList kLoginKeys = {QStringLiteral("acctype"), QStringLiteral("acc"), QStringLiteral("iaid"),
                                QStringLiteral("ic"),      QStringLiteral("iun"), QStringLiteral("ipass")};

}  // namespace

// Each test starts with three accounts, two finance items of the user's own and no Sync rows.
// Requests do not leave the program: they collect in log_->sent, and their reply handlers wait in
// log_->waiting until a test calls them.
class RecordSyncTest : public RecordingInternetTest {
protected:

    void SetUp() override
    {
        RecordingInternetTest::SetUp();
        WriteAccount(kBank, 2, kBankSite, kBankLogin);
        // The last argument ties the card to the bank account, whose login is sent along with the
        // card's own.
        WriteAccount(kCard, 1, kThroughBank, kCardLogin, kBank);
        WriteAccount(kCash, 3, 0, {});
        WriteFinanceItem(1200, 1, QStringLiteral("Gold coin & bar"), QStringLiteral("My 1/2 ounce"));
        WriteFinanceItem(1201, 2, QStringLiteral("Own index"), QString());
        Fresh();
    }

    void TearDown() override
    {
        // The source outlives the fixture object, so an online or offline answer set by one test
        // would otherwise still hold in the next.
        platform::SetConnectionStateSource([] { return std::optional<bool>(); });
        RecordingInternetTest::TearDown();
    }

    // Puts back the state the cases share, so that a loop can run it before each case and no row,
    // answer or request carries over. It ends on the Payments screen of kBank, which is why tests
    // that choose no screen register type 9 with account 12.
    void Fresh()
    {
        ClearRows();
        ResetRequestState();
        Settings().InternetSyncMode = 1;
        MessageAnswers() = MessageAnswerValues{};
        InternetState().SyncOrderedTime = NoBalanceDate;
        // With a period of zero the timer counts as stopped even while enabled, so a period found
        // later was set by the code under test.
        Window().AFTimerSync.SetInterval(0);
        Window().AFTimerSync.SetEnabled(true);
        log_->sent.clear();
        log_->waiting.clear();
        ShowPayments(kBank);
    }

    void ShowPayments(qint32 account)
    {
        ListPage().PaymentsAccount = account;
        Show(ScreenType::Payments);
    }

    // Kind 1 is a currency pair with a rates source; the other kinds use the kind itself as the
    // index of their chosen item. The screen is set in the shell state only and not painted.
    void ShowFinance(int kind, qint32 first, qint32 second = 0, qint32 source = 0)
    {
        ListFilters& f = ListFilterValues();
        if (kind == 1) {
            f.RateCurrencyIDs = {first, second};
            f.RatesSource = source;
        } else {
            f.FinanceItemIDs[std::size_t(kind)] = first;
        }
        Shell().CurrentScreenType = ScreenType::FinanceValues;
        Shell().CurrentScreenSubType = kind;
    }

    // On this screen the account comes from the record buffer, not from PaymentsAccount, which
    // still holds the account Fresh chose.
    void ShowAccountsRecord(qint32 account)
    {
        Shell().CurrentScreenType = ScreenType::Accounts;
        Shell().CurrentScreenSubType = 0;
        Lookups().ScreenRecordBuffer.Account.AccountID = account;
    }

    // The row as the scheduler sends it: the address it built.
    QString SendDueRow()
    {
        // The count taken here shows whether this very run sent something, as earlier requests
        // stay in the log.
        const size_t before = log_->sent.size();
        platform::SetConnectionStateSource([] { return std::optional<bool>(true); });
        // A row added now is due from the next instant on.
        SetClockForTest(Now().addSecs(1));
        // The handler is called directly, so the period the timer was given plays no part here.
        AFTimerSyncTimer();
        // Exactly one request must have gone out. Leaving early also keeps back() below from being
        // called on an empty list.
        if (log_->sent.size() != before + 1) {
            ADD_FAILURE() << "nothing was sent";
            return QString();
        }
        // The page arrives: the slot is free again for the next run.
        auto handler = std::move(log_->waiting.back());
        // The handler leaves the list before it runs, so a request added during the reply cannot
        // disturb it.
        log_->waiting.pop_back();
        handler(PageReply("<?cb 0"));
        return QString::fromUtf8(log_->sent.back().address.toEncoded());
    }

    // Field 0 is the time of the next run and field 11 the result code of the last one. ASSERT
    // macros return from the function they stand in, so this one must be void, and a failure here
    // does not stop the calling test by itself.
    void SetRow(qint32 recordId, double next, quint8 code)
    {
        const AFCoreDatabase::Handle h = DataStore().SyncTableHandle;
        ASSERT_TRUE(AFCoreDatabase::GoToRecordID(h, recordId));
        ASSERT_TRUE(AFCoreDatabase::EditRecord(h));
        AFCoreDatabase::SetField(h, 0, next);
        AFCoreDatabase::SetField(h, 11, code);
        ASSERT_TRUE(AFCoreDatabase::UpdateRecord(h));
    }

    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // argument.
    bool SyncBoxTicked() { return sync_items::SyncBoxTicked(Window()); }

};

// The kind shown decides the type, 100 plus the kind: an interest rate is kind 3, so item 8 gives
// the row (103, 8, 0, 0). A pair is stored with the larger ID first, so 5 with 2 and 2 with 5 both
// give (101, 5, 2, 3) and cannot end up as two rows.
TEST_F(RecordSyncTest, EachScreenRegistersItsOwnItem)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        std::vector<Row> rows;  // after mode 1
    };
    const Case cases[] = {
        {"the Payments screen's account", [&] { ShowPayments(kBank); }, {{9, kBank, 0, 0}}},
        {"a rates pair, larger ID first", [&] { ShowFinance(1, 5, 2, 3); }, {{101, 5, 2, 3}}},
        {"the same pair the other way round", [&] { ShowFinance(1, 2, 5, 3); }, {{101, 5, 2, 3}}},
        {"an index", [&] { ShowFinance(2, 7); }, {{102, 7, 0, 0}}},
        {"an interest rate", [&] { ShowFinance(3, 8); }, {{103, 8, 0, 0}}},
        {"a stock", [&] { ShowFinance(4, 9); }, {{104, 9, 0, 0}}},
        {"a goods price", [&] { ShowFinance(5, 10); }, {{105, 10, 0, 0}}},
        {"the provident-fund yields have no item", [&] { ShowFinance(6, 11); }, {}},
        {"a finance kind with no item chosen", [&] { ShowFinance(2, 0); }, {}},
        {"the Accounts screen only removes and rewrites", [&] { ShowAccountsRecord(kBank); }, {}},
        {"the Actions screen has no item",
         [&] {
             Shell().CurrentScreenType = ScreenType::Actions;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // The screen is chosen after Fresh, which would otherwise put the Payments screen back.
        c.show();
        const qint32 added = RegisterRecordForSync(SyncRegistration::AddWhenMissing);
        // A screen that has no item to add is expected to answer "not registered" and leave the
        // table empty.
        EXPECT_EQ(added, c.rows.empty() ? kSyncNotRegistered : kSyncDue);
        EXPECT_EQ(RowKeys(), c.rows);
        // Asked again the item finds its one row.
        EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Query), added);
        EXPECT_EQ(RegisterRecordForSync(SyncRegistration::AddWhenMissing), added);
        EXPECT_EQ(RowKeys(), c.rows);
    }
}

// The result is -1 without a row, 100 for a row whose time has come, and otherwise the row's
// stored code. A row due a day from now with code 50 answers 50, while one due a second ago
// answers 100.
TEST_F(RecordSyncTest, EveryModeGivesItsResultWithAndWithoutARow)
{
    struct Case {
        const char* name;
        int mode;
        bool withRow;
        double next;  // of the row, from now
        quint8 code;
        qint32 result;
        size_t rowsAfter;
    };
    const Case cases[] = {
        {"query, no row", SyncRegistration::Query, false, 0, 0, -1, 0},
        {"query, a due row", SyncRegistration::Query, true, -kSecond, 0, 100, 1},
        {"query after a success", SyncRegistration::Query, true, 1, 50, 50, 1},
        {"query after the reply NA", SyncRegistration::Query, true, 1, 51, 51, 1},
        {"query, never answered", SyncRegistration::Query, true, 1, 0, 0, 1},
        {"add, no row", SyncRegistration::AddWhenMissing, false, 0, 0, 100, 1},
        {"add, a row after a success", SyncRegistration::AddWhenMissing, true, 1, 50, 50, 1},
        {"remove, no row", SyncRegistration::Remove, false, 0, 0, -1, 0},
        {"remove, a row", SyncRegistration::Remove, true, 1, 50, -1, 0},
        {"toggle, no row", SyncRegistration::Toggle, false, 0, 0, 100, 1},
        {"toggle, a row", SyncRegistration::Toggle, true, 1, 50, -1, 0},
        {"rewrite, no row creates none", SyncRegistration::Rewrite, false, 0, 0, -1, 0},
        {"rewrite, a failed row", SyncRegistration::Rewrite, true, 1, 53, 53, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.withRow) {
            // The row is added under the key of the screen Fresh left, type 9 and account 12; a
            // row with another key would not be found. SetRow then gives it the code.
            SetRow(AddSyncRow(NowSerial() + c.next, 9, kBank), NowSerial() + c.next, c.code);
        }
        EXPECT_EQ(RegisterRecordForSync(c.mode), c.result);
        EXPECT_EQ(SyncRows().size(), c.rowsAfter);
    }

    // Mode 3 twice on the same account: added, then removed.
    Fresh();
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Toggle), kSyncDue);
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Toggle), kSyncNotRegistered);
    EXPECT_TRUE(SyncRows().empty());

    // The Accounts screen: the row of the record's account is rewritten and
    // removed, never added.
    Fresh();
    ShowAccountsRecord(kBank);
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Toggle), kSyncNotRegistered);
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Rewrite), kSyncNotRegistered);
    EXPECT_TRUE(SyncRows().empty());
    AddSyncRow(NowSerial() - kSecond, 9, kBank);
    // Even with the row in the table a query from the Accounts screen answers "not registered",
    // whereas the rewrite below finds that row and reports it due.
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Query), kSyncNotRegistered);
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Rewrite), kSyncDue);
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::Remove), kSyncNotRegistered);
    EXPECT_TRUE(SyncRows().empty());
}

TEST_F(RecordSyncTest, ANewRowIsDueAtOnceAndArmsTheTimer)
{
    // A row two hours away is there first, so the order checked below comes from the due time and
    // not from the order of adding.
    AddSyncRow(NowSerial() + 2.0 / 24, 102, 7);
    Window().AFTimerSync.SetInterval(0);
    ASSERT_EQ(RegisterRecordForSync(SyncRegistration::AddWhenMissing), kSyncDue);
    const std::vector<SyncRecord> rows = SyncRows();
    ASSERT_EQ(rows.size(), 2u);
    // The new row sorts first: it is due now.
    EXPECT_EQ(rows[0].SyncType, 9);
    // The exact comparison relies on the test clock standing still between the registration and
    // this check.
    EXPECT_EQ(rows[0].NextSyncTime, NowSerial());
    EXPECT_EQ(rows[0].Freq, 1440);
    EXPECT_EQ(rows[0].StartingFrom, NoBalanceDate);
    EXPECT_TRUE(rows[0].RequestXML.isEmpty());
    EXPECT_TRUE(SyncTimerRuns());
    EXPECT_EQ(SyncTimerPeriod(), 1000);
}

// The names go into the row itself, unlike a bank login. Whichever side of a pair is the user's
// own currency, its name travels as fname1.
TEST_F(RecordSyncTest, TheUsersOwnFinanceItemsSendTheirNamesBuiltInOnesNothing)
{
    struct Case {
        const char* name;
        int kind;
        qint32 first, second;
        QString requestXml;
    };
    const QString gold = QStringLiteral("&fname1=") + URLEncode(QStringLiteral("Gold coin & bar")) +
                         QStringLiteral("&fdesc1=") + URLEncode(QStringLiteral("My 1/2 ounce"));
    // An empty description still leaves its key in the text, and an item that no longer exists is
    // registered without names.
    const Case cases[] = {
        {"a pair of a built-in and a user's currency", 1, 12, 1200, gold},
        {"the pair the other way round", 1, 1200, 12, gold},
        {"two built-in currencies", 1, 12, 5, QString()},
        {"a user's index without a description", 2, 1201, 0,
         QStringLiteral("&fname1=Own+index&fdesc1=")},
        {"a built-in index", 2, 1000, 0, QString()},
        {"a user's item that is gone", 2, 1300, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ShowFinance(c.kind, c.first, c.second, 0);
        ASSERT_EQ(RegisterRecordForSync(SyncRegistration::Toggle), kSyncDue);
        const std::vector<SyncRecord> rows = SyncRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].RequestXML, c.requestXml);
    }
    // The expected text above is built with URLEncode too, so this checks separately that the
    // ampersand was escaped; unescaped, it would start a new parameter in the middle of the name.
    EXPECT_TRUE(gold.contains(QStringLiteral("%26")));

    // Currencies that does not open: no names, the row still registered.
    Fresh();
    ShowFinance(1, 12, 1200, 0);
    // With its file gone the table cannot be opened, which must cost the row its names but not its
    // registration.
    ASSERT_TRUE(QFile::remove(TablePath(DataStore().TableFileNames[TableNumber::Currencies]) + ".pdb"));
    ASSERT_EQ(RegisterRecordForSync(SyncRegistration::AddWhenMissing), kSyncDue);
    EXPECT_EQ(RowKeys(), (std::vector<Row>{{101, 1200, 12, 0}}));
    EXPECT_TRUE(SyncRows()[0].RequestXML.isEmpty());
    EXPECT_EQ(CheckCurrencyForSync(1200), 1);
}

// 0 means everything needed is there, 1 that the record or its table cannot be read, and 2 that
// the record exists but lacks something: the cash account has no bank site or login, item 1201 no
// description.
TEST_F(RecordSyncTest, TheChecksOfTheUpdateDialogSayWhatIsMissing)
{
    EXPECT_EQ(CheckAccountForSync(kBank), 0);
    EXPECT_EQ(CheckAccountForSync(kCash), 2);
    EXPECT_EQ(CheckAccountForSync(77), 1);
    EXPECT_EQ(CheckCurrencyForSync(1200), 0);
    EXPECT_EQ(CheckCurrencyForSync(1201), 2);
    EXPECT_EQ(CheckCurrencyForSync(1300), 1);
    // The file goes last because the account checks above need it.
    ASSERT_TRUE(QFile::remove(TablePath(DataStore().TableFileNames[TableNumber::Accounts]) + ".pdb"));
    EXPECT_EQ(CheckAccountForSync(kBank), 1);
    // Nothing to read the login from: nothing appended, and the row of the
    // account still goes without one.
    QString text = QStringLiteral("&x=1");
    // The parameters are appended to the caller's text, so a failed read must leave what was
    // already there unchanged.
    BuildBankLoginParams(kBank, text);
    EXPECT_EQ(text, QStringLiteral("&x=1"));
    EXPECT_EQ(RegisterRecordForSync(SyncRegistration::AddWhenMissing), kSyncDue);
}

TEST_F(RecordSyncTest, TheLoginTravelsOnlyInTheRequestReadFromAccountsWhenSent)
{
    ASSERT_EQ(RegisterRecordForSync(SyncRegistration::AddWhenMissing), kSyncDue);
    ASSERT_EQ(SyncRows().size(), 1u);
    EXPECT_TRUE(SyncRows()[0].RequestXML.isEmpty()) << "no login rests in the row";

    // A known user ID gives CBUnique a value that can be checked below.
    Settings().SiteUserID = 4711;
    const auto query = QueryOf(SendDueRow());
    const QStringList keys = KeysOf(query);
    // The login follows CBUnique, in its order, before the common tail.
    const qsizetype at = keys.indexOf(QStringLiteral("CBUnique"));
    // A missing key gives -1, and the slices below would then start at the wrong place, so the
    // test stops here.
    ASSERT_GE(at, 0);
    EXPECT_EQ(keys.mid(at + 1, 6), kLoginKeys);
    EXPECT_EQ(keys.value(at + 7), QStringLiteral("BoosterVersion"));
    EXPECT_EQ(ValueOf(query, QStringLiteral("CBUnique")), QStringLiteral("4711"));
    EXPECT_EQ(ValueOf(query, QStringLiteral("acctype")), QStringLiteral("2"));
    EXPECT_EQ(ValueOf(query, QStringLiteral("iaid")), QString::number(kBankSite));
    // The four login texts are compared after the site's decoding; acctype and iaid travel as
    // plain numbers.
    EXPECT_EQ(SiteReadsLogin(ValueOf(query, QStringLiteral("acc")).toLatin1()), kBankLogin.num);
    EXPECT_EQ(SiteReadsLogin(ValueOf(query, QStringLiteral("ic")).toLatin1()), kBankLogin.code);
    EXPECT_EQ(SiteReadsLogin(ValueOf(query, QStringLiteral("iun")).toLatin1()), kBankLogin.user);
    EXPECT_EQ(SiteReadsLogin(ValueOf(query, QStringLiteral("ipass")).toLatin1()), kBankLogin.password);
    // The slot keeps no login once the address is built.
    EXPECT_TRUE(InternetState().RequestSlots[1].RequestXML.isEmpty());

    // A password changed afterwards goes in the next request.
    SetPassword(kBank, QStringLiteral("new secret"));
    // The account has the only row, so the first record is the right one. Its time is moved into
    // the past to make it due again.
    ASSERT_TRUE(AFCoreDatabase::MoveFirst(DataStore().SyncTableHandle));
    SetRow(AFCoreDatabase::CurrentRecordID(DataStore().SyncTableHandle), NowSerial() - kSecond, 50);
    const auto again = QueryOf(SendDueRow());
    EXPECT_EQ(SiteReadsLogin(ValueOf(again, QStringLiteral("ipass")).toLatin1()), QStringLiteral("new secret"));
}

TEST_F(RecordSyncTest, ACardReadThroughItsBankSendsTheBanksLoginWhileTheBankIsThere)
{
    QString text;
    BuildBankLoginParams(kCard, text);
    // The parameters are only a tail that starts with an ampersand, so an address is put in front
    // to make them a query; mid(1) then drops its own key, a.
    QList<QPair<QString, QString>> query = QueryOf(QStringLiteral("https://h/x?a=1") + text);
    QStringList keys = KeysOf(query).mid(1);
    // Twelve keys are expected: the card's six, then the same six for the bank with B in front,
    // such as Bipass.
    QStringList expected = kLoginKeys;
    for (const QString& key : kLoginKeys) {
        expected << QStringLiteral("B") + key;
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ValueOf(query, QStringLiteral("acctype")), QStringLiteral("1"));
    EXPECT_EQ(ValueOf(query, QStringLiteral("iaid")), QStringLiteral("999"));
    EXPECT_EQ(SiteReadsLogin(ValueOf(query, QStringLiteral("iun")).toLatin1()), kCardLogin.user);
    EXPECT_EQ(SiteReadsLogin(ValueOf(query, QStringLiteral("ic")).toLatin1()), QString());
    EXPECT_EQ(ValueOf(query, QStringLiteral("Bacctype")), QStringLiteral("2"));
    EXPECT_EQ(ValueOf(query, QStringLiteral("Biaid")), QString::number(kBankSite));
    EXPECT_EQ(SiteReadsLogin(ValueOf(query, QStringLiteral("Bipass")).toLatin1()), kBankLogin.password);

    // Its bank account deleted: only the card's own six.
    DeleteAccount(kBank);
    text.clear();
    BuildBankLoginParams(kCard, text);
    // The card still has 999 as its site, but without the bank's record there is no second login
    // to add.
    EXPECT_EQ(KeysOf(QueryOf(QStringLiteral("https://h/x?a=1") + text)).mid(1), kLoginKeys);
    // A deleted account gives nothing.
    text = QStringLiteral("&k=v");
    BuildBankLoginParams(kBank, text);
    EXPECT_EQ(text, QStringLiteral("&k=v"));
}

// Both rows are due only tomorrow, so the run has neither of them to send; the stored login must
// go all the same. Only the account's row is emptied, as the names in the index row belong there.
TEST_F(RecordSyncTest, AnOlderFoldersRowLosesItsLoginBeforeTheFirstRun)
{
    const QString stored = QStringLiteral("&acctype=2&acc=%B1OLDNUM&iaid=31&ic=&iun=%B1OLDUSER&ipass=%B1OLDPASS");
    AddSyncRow(NowSerial() + 1, 9, kBank, 0, stored);
    AddSyncRow(NowSerial() + 1, 102, 7, 0, QStringLiteral("&fname1=Mine&fdesc1=x"));
    const QString file = TablePath(DataStore().TableFileNames[TableNumber::Sync]) + QStringLiteral(".pdb");
    // The old password must first be found in the file, or its absence later would prove nothing.
    ASSERT_TRUE(BytesHold(TableFileBytes(file), QStringLiteral("OLDPASS")));

    AFTimerSyncTimer();
    std::vector<SyncRecord> rows = SyncRows();
    ASSERT_EQ(rows.size(), 2u);
    for (const SyncRecord& r : rows) {
        EXPECT_EQ(r.RequestXML, r.SyncType == 9 ? QString() : QStringLiteral("&fname1=Mine&fdesc1=x"));
    }
    // Neither the file nor its journal keeps any of it.
    const QByteArray bytes = TableFileBytes(file);
    for (const char* text : {"OLDNUM", "OLDUSER", "OLDPASS", "ipass", "acctype"}) {
        EXPECT_FALSE(BytesHold(bytes, QString::fromLatin1(text))) << text;
    }
    // Text that should stay is still found, so the searches above did not come up empty because
    // the file was misread.
    EXPECT_TRUE(BytesHold(bytes, QStringLiteral("fname1=Mine")));
}

// An update the user starts while online is sent whatever the sync mode says, even with a refusal
// an hour old.
TEST_F(RecordSyncTest, StartingAnUpdateOnlineSendsTheRowWithinASecondInEveryMode)
{
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        Fresh();
        Settings().InternetSyncMode = quint8(mode);
        // Mode 2 has just been refused, mode 3 waits for the sync screen.
        MessageAnswers().SyncDeclinedTime = NowSerial() - 1.0 / 24;
        platform::SetConnectionStateSource([] { return std::optional<bool>(true); });
        StartRecordSync();
        EXPECT_EQ(InternetState().SyncOrderedTime, NowSerial());
        EXPECT_TRUE(SyncTimerRuns());
        EXPECT_EQ(SyncTimerPeriod(), 1000);
        EXPECT_TRUE(SyncBoxTicked());
        // Both have to move: the clock makes the row due, and the timers start the scheduler's
        // run.
        SetClockForTest(Now().addSecs(1));
        timers_.Advance(1000);
        ASSERT_EQ(log_->sent.size(), 1u);
        EXPECT_TRUE(log_->sent[0].address.toString().contains(QStringLiteral("synctype=9&f1=12")));
        // Ordered again the item's row goes away.
        log_->waiting.back()(PageReply("<?cb 0"));
        StartRecordSync();
        EXPECT_TRUE(SyncRows().empty());
    }
}

// Offline the row is added but no order time is set; the two stored answers are changed instead,
// so that the scheduler asks again soon.
TEST_F(RecordSyncTest, StartingAnUpdateOfflineLetsTheQuestionComeAMinuteLater)
{
    platform::SetConnectionStateSource([] { return std::optional<bool>(false); });
    Settings().InternetSyncMode = 2;
    HideAboutCanvas();
    MessagePanel().PendingMsgAction.clear();
    struct Case {
        const char* name;
        double declined;  // from now
    };
    // The second case subtracts the current time because the loop adds it again, which leaves
    // NoBalanceDate.
    for (const Case& c : {Case{"a refusal an hour ago", -1.0 / 24}, Case{"no refusal", NoBalanceDate - NowSerial()}}) {
        SCOPED_TRACE(c.name);
        ClearRows();
        const double start = NowSerial();
        MessageAnswers().SyncDeclinedTime = start + c.declined;
        MessageAnswers().SyncConfirmedTime = start - 0.5 / 24;
        StartRecordSync();
        EXPECT_EQ(SyncRows().size(), 1u);
        EXPECT_TRUE(SyncBoxTicked());
        EXPECT_EQ(MessageAnswers().SyncConfirmedTime, NoBalanceDate);
        // The refusal is dated a day back less one minute, as one holds for a day. After 30
        // seconds it is 23:59:30 old and still silences the question; after 61 seconds it is past
        // 24 hours and the question comes.
        EXPECT_DOUBLE_EQ(MessageAnswers().SyncDeclinedTime, start + 1.0 / 1440 - 1);
        EXPECT_EQ(InternetState().SyncOrderedTime, NoBalanceDate);
        // The scheduler waits the minute out, then asks.
        SetClockForTest(Now().addSecs(30));
        AFTimerSyncTimer();
        EXPECT_TRUE(MessagePanel().PendingMsgAction.isEmpty());
        EXPECT_EQ(SyncTimerPeriod(), 60000);
        SetClockForTest(Now().addSecs(31));
        AFTimerSyncTimer();
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("@"));
        // The connection is still down, so the question alone must not send anything.
        EXPECT_TRUE(log_->sent.empty());
        // Fresh does not run between the two cases, so the question shown has to be cleared here
        // or the next case would find it already there.
        HideAboutCanvas();
        MessagePanel().PendingMsgAction.clear();
    }
}

TEST_F(RecordSyncTest, ThePressOnTheSyncBoxSwitchesTheRegistration)
{
    AddSyncRow(NowSerial() + 1, 9, kBank);
    // Fresh painted the screen before the row existed; it has to be painted again for the box to
    // show the tick.
    Show(ScreenType::Payments);
    EXPECT_TRUE(SyncBoxTicked());
    ToggleRecordSync();
    EXPECT_TRUE(SyncRows().empty());
    EXPECT_FALSE(SyncBoxTicked());
    // Removing a registration needs no questions, so the dialog must not have started.
    EXPECT_NE(WizardState().Kind, 4);

    // Nothing registered: the internet-update dialog starts; this copy is
    // not registered at the site, so it shows its registration page.
    ToggleRecordSync();
    // The dialog has stopped at a page, and no row may appear before it finishes.
    EXPECT_TRUE(SyncRows().empty());
    EXPECT_EQ(WizardState().Kind, 4);
    EXPECT_EQ(WizardState().PageCount, 6);
    EXPECT_EQ(WizardState().Page, 2);
    EXPECT_TRUE(WizardState().FrameShown);
}

// The list position is turned into a record through RowRecordID, so the test fills those entries
// by hand to know which row each position means.
TEST_F(RecordSyncTest, AListRowsMarkMakesItsRowDueNow)
{
    const qint32 later = AddSyncRow(NowSerial() + 1, 102, 7);
    const qint32 other = AddSyncRow(NowSerial() + 2, 103, 8);
    Show(ScreenType::InternetSync);
    ListsState().RowRecordID[0] = later;
    ListsState().RowRecordID[1] = other;
    Window().AFTimerSync.SetInterval(0);
    SyncListRowNow(0);
    std::vector<SyncRecord> rows = SyncRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SyncType, 102);
    EXPECT_EQ(rows[0].NextSyncTime, NowSerial());
    // The other row keeps its time; only the marked one moves.
    EXPECT_EQ(rows[1].NextSyncTime, NowSerial() + 2);
    EXPECT_EQ(SyncTimerPeriod(), 1000);

    // A row deleted meanwhile: nothing changes, nothing is armed.
    ASSERT_TRUE(AFCoreDatabase::GoToRecordID(DataStore().SyncTableHandle, other));
    ASSERT_TRUE(AFCoreDatabase::DeleteRecord(DataStore().SyncTableHandle));
    // The list still names the deleted record, as it would if the row went away after the screen
    // was painted.
    ListsState().RowRecordID[1] = other;
    Window().AFTimerSync.SetInterval(0);
    SyncListRowNow(1);
    rows = SyncRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].NextSyncTime, NowSerial());
    EXPECT_FALSE(SyncTimerRuns());
}
