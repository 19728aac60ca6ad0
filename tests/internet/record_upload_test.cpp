// The record upload on the running program's data folder: each record's
// item by its field types read back through the store, the batches as the
// site receives and unscrambles them (limits, skipped lines, UIDs drawn,
// deletions), the position the next batch starts from, and a chain of
// batches until every record is at the site.
#include "internet_fixture.h"
#include "upload_support.h"
#include "table_test_support.h"

#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "internet/internet_state.h"
#include "internet/record_upload.h"
#include "internet/site_requests.h"
#include "internet/upload_tables.h"
#include "language/language_tables.h"
#include "shell/message_actions.h"
#include "shell/shell_seams.h"

#include <QUrlQuery>

#include <map>
#include <set>

namespace {

namespace db = AFCoreDatabase;
using namespace upload_test;

// Opens its own read handle for each call and closes it again, so no position or handle carries
// over between checks. A table that does not open or a record that is not found gives an invalid
// QVariant, which toInt() turns into 0.
QVariant FieldOf(int table, qint32 recordId, int field)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(table, h, OpenModeRead)) {
        return {};
    }
    QVariant v;
    if (db::GoToRecordID(h, recordId)) {
        v = db::GetField(h, field);
    }
    db::CloseDatabase(h);
    return v;
}

// The values part an item of the record must carry, read with the
// upload's own reader.
QString ValuesOf(int table, qint32 recordId)
{
    // The two placeholder texts differ, so a failed comparison tells an unopened table from an
    // absent record. The handle is closed on both paths once the table is open.
    UploadTable open;
    if (!OpenTableForUpload(table, OpenModeRead, open)) {
        return QStringLiteral("<no table>");
    }
    QString text = QStringLiteral("<no record>");
    if (db::GoToRecordID(open.Handle, recordId)) {
        // RecordToUploadText takes only the handle and goes by the types in
        // UploadState().UploadFieldTypes, so they must be loaded for this table first. The call
        // overwrites whatever types the last upload left there.
        LoadUploadFieldTypes(open.Handle, table);
        text = RecordToUploadText(open.Handle);
    }
    db::CloseDatabase(open.Handle);
    return text;
}

// Fixture for uploads whose posts are recorded in log_. Each test starts at a fixed time, with
// nothing left to send and no resume position, so a batch holds just what the test itself adds.
class RecordUploadTest : public RecordingInternetTest {
protected:
    void SetUp() override
    {
        RecordingInternetTest::SetUp();
        Settings().SiteUserID = 4711;
        SetClockForTest(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        // The data folder already has records of its own. Unless they are marked as sent they
        // would join the batches and upset the exact counts, orders and item numbers expected
        // below.
        MarkEverythingSent();
        InternetState().UploadResumeTable = 0;
    }
    void TearDown() override
    {
        ClearClockForTest();
        RecordingInternetTest::TearDown();
    }

    // The last post's items; the slot freed as if its reply had been read.
    std::vector<SentItem> LastBatch()
    {
        EXPECT_FALSE(log_->sent.empty());
        // EXPECT_FALSE records the failure but does not stop, so the empty case has to return
        // before back() is called. An ASSERT cannot be used here because it needs a function
        // returning void.
        if (log_->sent.empty()) {
            return {};
        }
        const platform::SiteRequest& r = log_->sent.back();
        EXPECT_TRUE(r.formBody.has_value());
        return SiteReadsBody(r.formBody.value_or(QByteArray()));
    }
};

TEST_F(RecordUploadTest, EachFieldTypeIsWrittenAsTheSiteReadsIt)
{
    // One field for each type the upload writes, in the order of the expected type codes. The
    // second row leaves fields 5 to 7 unset, to show what the number types give without a value.
    table_test::MakeTable(QStringLiteral("UploadTypes"),
                          QStringLiteral("D date,S single,X double,T string,B boolean,L long,I integer,Y byte"),
                          {{{0, DateSerial(2004, 3, 5)},
                            {1, 2.5},
                            {2, -1234.125},
                            {3, QStringLiteral("a|b|c x")},
                            {4, true},
                            {5, -70000},
                            {6, -12},
                            {7, 200}},
                           {{0, DateSerial(2026, 12, 31) + 0.75}, {1, 0.1}, {2, 1e20}, {3, QString()}, {4, false}}});
    struct Case {
        QString separator;
        bool needsComma;
    };
    // Both separators must lead to the same text: the site gets a decimal point even when the
    // system writes 2.5 as "2,5".
    for (const Case& c : {Case{QStringLiteral("."), false}, Case{QStringLiteral(","), true}}) {
        SCOPED_TRACE(c.separator.toStdString());
        Foundation().DecimalSeparator = c.separator;
        Foundation().SystemNeedsComma = c.needsComma;
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(QStringLiteral("UploadTypes"), h, OpenModeRead, 0));
        LoadUploadFieldTypes(h, 99);
        EXPECT_EQ(UploadState().UploadFieldTypes,
                  (std::vector<quint8>{7, 4, 5, 1, 8, 2, 3, 6}));
        ASSERT_TRUE(db::MoveFirst(h));
        // The bar ends each field, so bars inside a string are dropped: "a\|b\|c x" goes as "abc
        // x". The last field has its closing bar too.
        EXPECT_EQ(RecordToUploadText(h), QStringLiteral("3/5/2004|2.5|-1234.125|abc x|T|-70000|-12|200|"));
        ASSERT_TRUE(db::MoveNext(h));
        // The 0.75 of a day added to the date does not show in the text. The empty string leaves
        // two bars side by side, and the unset numbers are written as 0.
        EXPECT_EQ(RecordToUploadText(h), QStringLiteral("12/31/2026|0.1|1E+20||F|0|0|0|"));
        // A type the upload does not name gives nothing, not even its "|".
        UploadState().UploadFieldTypes[1] = UploadFieldType::None;
        // Index 1 is the single field, so 0.1 disappears and the date is followed directly by
        // 1E+20. The next pass of the loop loads the types afresh, which undoes the change.
        EXPECT_EQ(RecordToUploadText(h), QStringLiteral("12/31/2026|1E+20||F|0|0|0|"));
        db::CloseDatabase(h);
    }
    Foundation().DecimalSeparator = QStringLiteral(".");
    Foundation().SystemNeedsComma = false;
    EXPECT_EQ(UploadTypeCode(QStringLiteral("Currency")), UploadFieldType::None);
    // The type names are matched by case: "string" is not taken for "String".
    EXPECT_EQ(UploadTypeCode(QStringLiteral("string")), UploadFieldType::None);
}

TEST_F(RecordUploadTest, ABatchSendsOnlyUnsentOwnedRecordsWithTheirValues)
{
    // Six records are added and three may go. Of the others, sentPerson has its sent mark (field
    // 8) set, while budgetOfNone and orphanLine have 0 in field 0, so they belong to nothing.
    const qint32 person = AddRecord(TableNumber::Persons, {{0, 501}, {4, QStringLiteral("Ann|Lee")}, {9, 0}});
    const qint32 sentPerson = AddRecord(TableNumber::Persons, {{0, 502}, {8, 1}, {9, 77}});
    const qint32 budgetOfNone = AddRecord(TableNumber::CategoriesBudget, {{0, 0}, {5, 10.5}, {8, 33}});
    const qint32 budget = AddRecord(TableNumber::CategoriesBudget, {{0, 1000}, {5, 10.5}, {8, 34}});
    const qint32 orphanLine = AddRecord(TableNumber::ActionPersons, {{0, 0}, {3, 501}});
    const qint32 line = AddRecord(TableNumber::ActionPersons, {{0, 40}, {3, 501}, {4, -20.0}});
    // The UID must be 0 beforehand, otherwise the later check for a nonzero one would not prove
    // that the upload drew it.
    ASSERT_EQ(FieldOf(TableNumber::ActionPersons, line, 7).toInt(), 0);

    const QStringList lines = SendRecordsToSite();
    // The last line tells the outcome: text 4 once a batch is posted, text 60 in the tests below
    // where nothing could be posted.
    EXPECT_EQ(lines, (QStringList{GetResourceText(193, 10) + QStringLiteral(" 18"), GetResourceText(193, 4)}));
    ASSERT_EQ(log_->sent.size(), 1u);
    const platform::SiteRequest& r = log_->sent[0];
    EXPECT_TRUE(r.address.path().endsWith(QStringLiteral("/SiteSend.asp")));
    const QUrlQuery q(r.address);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("CBUnique")), QStringLiteral("4711"));
    EXPECT_FALSE(q.queryItemValue(QStringLiteral("vstr")).isEmpty());
    EXPECT_TRUE(q.hasQueryItem(QStringLiteral("DeviceTypeID")));
    EXPECT_EQ(InternetState().RequestSlots[1].RequestType, SiteRequestType::Upload);

    // The action's person line got a UID, kept in the table, before it went.
    const qint32 uid = FieldOf(TableNumber::ActionPersons, line, 7).toInt();
    EXPECT_NE(uid, 0);
    const std::vector<SentItem> batch = LastBatch();
    std::vector<std::pair<int, qint32>> sent;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const SentItem& s = batch[i];
        // Items are numbered from 1 without gaps, so skipped records use up no number.
        EXPECT_EQ(s.n, int(i) + 1);
        sent.emplace_back(s.table(), s.record());
        // The table is read after the post, so this also shows that the stored record agrees with
        // what was sent, the new UID included.
        EXPECT_EQ(s.values(), ValuesOf(s.table(), s.record())) << s.item.toStdString();
    }
    // The order is that in which the upload goes through the tables, not the order in which the
    // records were added: the person was added first but comes second.
    EXPECT_EQ(sent, (std::vector<std::pair<int, qint32>>{
                        {TableNumber::ActionPersons, line}, {TableNumber::Persons, person}, {TableNumber::CategoriesBudget, budget}}));
    EXPECT_TRUE(batch[0].values().endsWith(QStringLiteral("|0|0|%1|").arg(uid)));
    EXPECT_TRUE(batch[1].values().contains(QStringLiteral("|AnnLee|")));
    EXPECT_EQ(batch[1].gid(), QStringLiteral("0"));
    EXPECT_EQ(InternetState().UploadResumeTable, 0);
    EXPECT_EQ(InternetState().UploadedRecordCount, 3);
    // Only the pairs posted may be marked by the reply.
    EXPECT_EQ(UploadState().PostedBatch, sent);
    EXPECT_TRUE(InPostedBatch(TableNumber::Persons, person));
    EXPECT_FALSE(InPostedBatch(TableNumber::Persons, sentPerson));
    EXPECT_FALSE(InPostedBatch(TableNumber::CategoriesBudget, budgetOfNone));
    EXPECT_FALSE(InPostedBatch(TableNumber::ActionPersons, orphanLine));
    // A posted record is known by table and record number together, so the person's number under
    // another table must not match.
    EXPECT_FALSE(InPostedBatch(TableNumber::Accounts, person));
}

TEST_F(RecordUploadTest, DeletionsGoWithTheGidOfTheRecordTheyRemoved)
{
    const qint32 account = 14;
    ActionRecord a;
    a.ActionID = 71;
    a.AccountID = account;
    a.GID = 5551;
    a.Sync = 1;
    // The action is stored with a GID, so that deleting it through the account has one to hand on.
    // The second deletion is entered directly, with its GID 6662 before its key 502.
    table_test::AddToTable(TableNumber::Actions, a);
    bool ok = false;
    DeleteActionsOfAccount(account, ok);
    ASSERT_TRUE(ok);
    AddDelRec(TableNumber::Persons, 6662, 502);

    SendRecordsToSite();
    std::map<qint32, qint32> gidByKey;
    for (const SentItem& s : LastBatch()) {
        ASSERT_EQ(s.table(), TableNumber::DelRec) << s.item.toStdString();
        const QStringList v = s.values().split(QLatin1Char('|'));
        // Values 3 and 4 are read next, so there must be at least five parts. Value 3 holds the
        // GID, which the item must repeat, and value 4 the key of the deleted record.
        ASSERT_GE(v.size(), 5);
        EXPECT_EQ(s.gid(), v[3]);
        gidByKey[v[4].toInt()] = s.gid().toInt();
    }
    EXPECT_EQ(gidByKey, (std::map<qint32, qint32>{{71, 5551}, {502, 6662}}));
}

TEST_F(RecordUploadTest, TheHundredthRecordEndsTheBatchAndTheNextStartsInThatTable)
{
    std::set<qint32> persons;
    // 130 persons and one vendor make 131 records: 100 in the first batch, then the 30 persons
    // left over and the vendor in the second.
    for (int i = 0; i < 130; ++i) {
        persons.insert(AddRecord(TableNumber::Persons, {{0, 600 + i}, {4, QStringLiteral("P%1").arg(i)}}));
    }
    const qint32 vendor = AddRecord(TableNumber::UserVendors, {{0, 900}, {1, QStringLiteral("Shop")}});
    SendRecordsToSite();
    const std::vector<SentItem> first = LastBatch();
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first.back().n, 100);
    EXPECT_EQ(InternetState().UploadResumeTable, TableNumber::Persons);
    EXPECT_EQ(InternetState().UploadedRecordCount, 100);

    // The resume position names a table, not a record. The first hundred persons must be marked
    // before the next batch, or they would still count as unsent when the same table is read
    // again.
    StandInReplyMarksBatch(first);
    SendRecordsToSite();
    const std::vector<SentItem> second = LastBatch();
    ASSERT_EQ(second.size(), 31u);
    EXPECT_EQ(second.front().table(), TableNumber::Persons);
    EXPECT_EQ(second.front().n, 1);
    EXPECT_EQ(second.back().table(), TableNumber::UserVendors);
    EXPECT_EQ(second.back().record(), vendor);
    EXPECT_EQ(InternetState().UploadResumeTable, 0);
    // The count runs on over the batches of one chain, 100 + 31, while the item numbers start
    // again at 1.
    EXPECT_EQ(InternetState().UploadedRecordCount, 131);
    std::set<qint32> sentPersons;
    for (const std::vector<SentItem>* batch : {&first, &second}) {
        for (const SentItem& s : *batch) {
            if (s.table() == TableNumber::Persons) {
                EXPECT_TRUE(sentPersons.insert(s.record()).second) << "sent twice: " << s.record();
            }
        }
    }
    EXPECT_EQ(sentPersons, persons);
}

TEST_F(RecordUploadTest, TheRecordThatPassesTheLengthLimitStaysInItsBatch)
{
    const QString longName(4000, QLatin1Char('x'));
    std::vector<qint32> ids;
    // A name of 4000 letters takes 8000 characters in hex, so one item stays under the limit and
    // two exceed it. The third person is left over, which keeps the resume position in this table.
    for (int i = 0; i < 3; ++i) {
        ids.push_back(AddRecord(TableNumber::Persons, {{0, 700 + i}, {4, longName}}));
    }
    AddRecord(TableNumber::Currencies, {{0, 2001}, {2, QStringLiteral("Gold")}});
    SendRecordsToSite();
    const std::vector<SentItem> batch = LastBatch();
    // Each item is hex, two characters a letter: the second passes 10000.
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1].record(), ids[1]);
    EXPECT_EQ(batch[1].values(), ValuesOf(TableNumber::Persons, ids[1]));
    // The limit is a point at which to stop, not a maximum size: the item that passes it is sent
    // whole, so the body may be longer than kUploadBodyLimit.
    EXPECT_GT(log_->sent.back().formBody->size(), kUploadBodyLimit);
    EXPECT_EQ(InternetState().UploadResumeTable, TableNumber::Persons);
}

TEST_F(RecordUploadTest, APostNotSentLeavesThePositionWhereTheBatchBegan)
{
    for (int i = 0; i < 105; ++i) {
        AddRecord(TableNumber::Persons, {{0, 800 + i}});
    }
    AddRecord(TableNumber::UserVendors, {{0, 901}});
    SendRecordsToSite();
    ASSERT_EQ(InternetState().UploadResumeTable, TableNumber::Persons);
    StandInReplyMarksBatch(LastBatch());

    // Another request is loading: the next post cannot go.
    InternetState().CurrentRequestSlot = 3;
    InternetState().RequestSlots[3].RequestType = SiteRequestType::CardCommit;
    // The whole list is compared here: with another request loading, the refusal is the only line.
    EXPECT_EQ(SendRecordsToSite(), QStringList{GetResourceText(193, 60)});
    EXPECT_EQ(log_->sent.size(), 1u);
    InternetState().CurrentRequestSlot = 0;

    // No free slot: the batch is built but not posted.
    InternetState().RequestSlotsInUse = kRequestSlotCount;
    // Slots are numbered from 1, so the loop runs up to and including kRequestSlotCount.
    for (int n = 1; n <= kRequestSlotCount; ++n) {
        InternetState().RequestSlots[std::size_t(n)].Status = RequestSlotStatus::Navigated;
    }
    EXPECT_EQ(SendRecordsToSite().last(), GetResourceText(193, 60));
    EXPECT_EQ(log_->sent.size(), 1u);
    // With no post there is no reply to come, so no pairs may stay behind for a later reply to
    // mark. The position and the count also keep their values from the first batch.
    EXPECT_TRUE(UploadState().PostedBatch.empty());
    EXPECT_EQ(InternetState().UploadResumeTable, TableNumber::Persons);
    EXPECT_EQ(InternetState().UploadedRecordCount, 100);

    ReleaseRequestSlots();
    SendRecordsToSite();
    const std::vector<SentItem> batch = LastBatch();
    // Of the 105 persons 5 remain, and with the vendor that makes 6. The total goes from 100 to
    // 106, so the batch that was built but not posted was not counted.
    ASSERT_EQ(batch.size(), 6u);
    EXPECT_EQ(batch.front().table(), TableNumber::Persons);
    EXPECT_EQ(batch.back().table(), TableNumber::UserVendors);
    EXPECT_EQ(InternetState().UploadedRecordCount, 106);
}

TEST_F(RecordUploadTest, AnUploadAlreadyLoadingIsLeftAloneAndNothingUnsentPostsNothing)
{
    InternetState().CurrentRequestSlot = 2;
    InternetState().RequestSlots[2].RequestType = SiteRequestType::Upload;
    // An upload already loading gives no lines at all, unlike another kind of request, which gives
    // text 60.
    EXPECT_TRUE(SendRecordsToSite().isEmpty());
    InternetState().CurrentRequestSlot = 0;

    EXPECT_EQ(SendRecordsToSite().last(), GetResourceText(193, 60));
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_EQ(InternetState().UploadResumeTable, 0);
    EXPECT_EQ(InternetState().UploadedRecordCount, 0);
}

TEST_F(RecordUploadTest, ProgressIsWrittenAtMostEveryFewSecondsOfTheClock)
{
    QStringList written;
    UploadPage().WriteLine = [&written](int y, const QString& text) {
        if (y == 30) {
            written << text;
        }
    };
    const QDateTime start(QDate(2026, 4, 1), QTime(9, 0));
    const auto batchAt = [&](int seconds, int records) {
        SetClockForTest(start.addSecs(seconds));
        for (int i = 0; i < records; ++i) {
            // The keys must not collide between calls: seconds 0, 2 and 3 give keys from 950, 970
            // and 980, and no call adds more than ten records.
            AddRecord(TableNumber::Persons, {{0, 950 + seconds * 10 + i}});
        }
        SendRecordsToSite();
        StandInReplyMarksBatch(LastBatch());
        // Each call is to begin a new upload from the first table, whatever position the last one
        // left.
        InternetState().UploadResumeTable = 0;
    };
    const QString one = QStringLiteral("1 ") + GetResourceText(61, 84);
    // The clock stands still while a batch is read: only its first count.
    batchAt(0, 10);
    EXPECT_EQ(written, QStringList{one});
    // 0.00003 day is 2.592 seconds.
    batchAt(2, 3);
    EXPECT_EQ(written, QStringList{one});
    batchAt(3, 3);
    // The wait runs from the last line written, at second 0, not from the batch at second 2: 3
    // seconds exceed 2.592, although only one second has passed since that batch.
    EXPECT_EQ(written, (QStringList{one, one}));
}

}  // namespace

namespace {

// Fixture for whole chains: the posts go to a test site that gives scripted answers, so the
// replies are read and the next batches sent by the program itself.
class RecordUploadSiteTest : public TestSiteProgramTest {
protected:
    void SetUp() override
    {
        TestSiteProgramTest::SetUp();
        Settings().SiteUserID = 4711;
        MarkEverythingSent();
        InternetState().UploadResumeTable = 0;
    }
};

// The whole chain: each reply marks the records of the batch just posted
// and sends the next batch. The site answers every batch with the marks of
// every record, so each reply also names records outside its batch.
TEST_F(RecordUploadSiteTest, BatchesGoOneAtATimeUntilEveryRecordIsAtTheSite)
{
    std::set<qint32> persons;
    QByteArray marks;
    for (int i = 0; i < 230; ++i) {
        const qint32 id = AddRecord(TableNumber::Persons, {{0, 3000 + i}, {4, QStringLiteral("Person %1").arg(i)}});
        persons.insert(id);
        // One line of the reply marks one record: table, record number, GID. Record 5, for
        // example, is given GID 9005, which is looked up in field 9 at the end.
        marks += QByteArray::number(TableNumber::Persons) + ',' + QByteArray::number(id) + ',' +
                 QByteArray::number(9000 + id) + "\r\n";
    }
    test_site::ScriptedAnswer answer;
    answer.body = marks;
    site_->Script(QStringLiteral("SiteSend.asp"), answer);
    EXPECT_EQ(SendRecordsToSite().last(), GetResourceText(193, 4));
    // While the batch loads, asking again sends nothing.
    EXPECT_TRUE(SendRecordsToSite().isEmpty());
    // All three conditions are needed: between two batches no request may be loading for a moment,
    // and the position is 0 only once the last batch has gone. 230 records make batches of 100,
    // 100 and 30.
    ASSERT_TRUE(test_site::WaitUntil([&] {
        return site_->Requests().size() >= 3 && InternetState().CurrentRequestSlot == 0 &&
               InternetState().UploadResumeTable == 0;
    }));
    const auto posts = site_->Requests().size();
    EXPECT_EQ(posts, 3);
    std::set<qint32> received;
    for (const test_site::RecordedRequest& r : site_->Requests()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/SiteSend.asp");
        EXPECT_EQ(r.QueryValue("CBUnique"), "4711");
        for (const SentItem& s : SiteReadsBody(r.body)) {
            ASSERT_EQ(s.table(), TableNumber::Persons);
            EXPECT_TRUE(received.insert(s.record()).second) << "sent twice: " << s.record();
        }
    }
    EXPECT_EQ(received, persons);
    for (const qint32 id : persons) {
        EXPECT_EQ(FieldOf(TableNumber::Persons, id, 9).toInt(), 9000 + id) << id;
    }
    // Everything is at the site: nothing more is posted.
    EXPECT_EQ(SendRecordsToSite().last(), GetResourceText(193, 60));
    EXPECT_EQ(site_->Requests().size(), posts);
}

// A site that answers every batch without marking any of its records: the
// batch is not sent again, the chain ends after one post with every record
// still unsent, and the wizard is not finished as if it had worked.
TEST_F(RecordUploadSiteTest, ASiteThatKeepsNothingEndsTheChainAfterOneBatch)
{
    std::set<qint32> persons;
    // 150 records are more than one batch holds, so a position is left after the first post and
    // the chain would have a reason to go on.
    for (int i = 0; i < 150; ++i) {
        persons.insert(AddRecord(TableNumber::Persons, {{0, 3000 + i}, {4, QStringLiteral("Person %1").arg(i)}}));
    }
    int finished = 0;
    ShellServices().WizardFinished = [&finished](bool, bool) { ++finished; };
    test_site::ScriptedAnswer answer;
    answer.body = "OK\r\n";
    site_->Script(QStringLiteral("SiteSend.asp"), answer);
    EXPECT_EQ(SendRecordsToSite().last(), GetResourceText(193, 4));
    // The wait below ends when the position is 0, so it must be nonzero here for that to show that
    // the reply ended the chain.
    ASSERT_NE(InternetState().UploadResumeTable, 0);
    ASSERT_TRUE(test_site::WaitUntil([&] {
        return !site_->Requests().isEmpty() && InternetState().CurrentRequestSlot == 0 &&
               InternetState().UploadResumeTable == 0;
    }));
    EXPECT_EQ(site_->Requests().size(), 1);
    EXPECT_EQ(finished, 0);
    for (const qint32 id : persons) {
        EXPECT_EQ(FieldOf(TableNumber::Persons, id, 8).toInt(), 0) << id;
    }
}

}  // namespace
