// The site's replies on the running program with a recording transport: the
// text a slot keeps of each kind of page, the reply codes, the one-shot
// replies (registration and its follow-ups, card results, the newest
// version, upload acknowledgements) and the re-entry of the finish step.
#include "internet_fixture.h"
#include "sync_items.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "export/export_state.h"
#include "shell/frm_main.h"
#include "foundation/clock.h"
#include "internet/record_upload.h"
#include "internet/site_replies.h"
#include "internet/site_requests.h"
#include "internet/sync_scheduler.h"
#include "language/language_tables.h"
#include "language/language_state.h"
#include "shell/backup_restore.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/site_wizard_services.h"

namespace {

namespace db = AFCoreDatabase;

// One second in days, the unit of the serial times. Rows written at NowSerial() - kSecond are just
// overdue and go out at the next scheduler run.
constexpr double kSecond = 1.0 / 86400.0;
// The spelling matters: capital tags and a CRLF between head and body. ImportResult takes a code
// from this form, while the same page in small letters is refused. %1 is the place of the body.
const QString kMinimal = QStringLiteral("<HTML><HEAD></HEAD>\r\n<BODY>%1</BODY></HTML>");

// Only the failure is set and the body stays empty, so whatever the program does with such a reply
// must come from the failure itself.
platform::SiteReply FailedReply(platform::SiteFailure failure)
{
    platform::SiteReply reply;
    reply.failure = failure;
    return reply;
}

}  // namespace

TEST(SiteReplyTexts, EachRequestTypeKeepsItsPartOfThePage)
{
    struct Case {
        qint32 type;
        QString body;
        QString kept;
    };
    // The closing tags stand in the wrong order. No body can be cut from such a page, so a bank
    // reply of this form is kept whole.
    const QString nested = QStringLiteral("<HTML><BODY>a</HTML></BODY>");
    const QString lower = QStringLiteral("<html><body>NA</body></html>");
    // Each row is one request type, the body as received and the text to be kept. For type 9,
    // "<HTML><p>x</p><BODY>\n<?cb?>\nl</BODY></HTML>" leaves "\n<?cb?>\nl": the paragraph before
    // the body is lost while line breaks stay. For type 102 the page in small letters stays whole
    // and gets "\r\nNA" added, so its plain text can be read as well.
    const Case cases[] = {
        // One-shots: the body's text.
        {1000, kMinimal.arg(QStringLiteral("123456")), QStringLiteral("123456")},
        {1000, QStringLiteral("123456"), QStringLiteral("123456")},
        {1005, QStringLiteral("<html><head><title>t</title></head><body bgcolor=white><p>Version 4.70 &amp; "
                              "more</p></body></html>"),
         QStringLiteral("Version 4.70 & more")},
        {1002, QStringLiteral("OK990TID1TAuth2"), QStringLiteral("OK990TID1TAuth2")},
        // Bank lines: an "<HTML>" page cut to its body, case-sensitive.
        {9, kMinimal.arg(QStringLiteral("NA")), QStringLiteral("NA")},
        {9, QStringLiteral("<HTML><p>x</p><BODY>\n<?cb?>\nl</BODY></HTML>"), QStringLiteral("\n<?cb?>\nl")},
        {9, lower, lower},
        {9, nested, nested},
        {9, QStringLiteral("<HTML>no end"), QStringLiteral("<HTML>no end")},
        // Finance values: a page and its text; a document as it came.
        {102, lower, lower + QStringLiteral("\r\nNA")},
        {102, QStringLiteral("<?xml version=\"1.0\"?>\n<R/>"), QStringLiteral("<?xml version=\"1.0\"?>\n<R/>")},
        {101, QStringLiteral("CO07"), QStringLiteral("CO07")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(SiteReplyText(c.type, PageReply(c.body.toUtf8())), c.kept);
    }
    // One type of each group: a failed reply leaves an empty text, whichever way the type would
    // have treated a page.
    for (const qint32 type : {9, 102, 1000, 1005}) {
        EXPECT_EQ(SiteReplyText(type, FailedReply(platform::SiteFailure::Status)), QString());
    }
}

TEST(SiteReplyTexts, ACodeCountsAtTheStartOrAsTheWholeMinimalPage)
{
    EXPECT_TRUE(ImportResult(QStringLiteral("NA"), QStringLiteral("NA")));
    // At the start of the text a code counts whatever follows it, but nothing may stand before it,
    // not even the blank of " NA" below.
    EXPECT_TRUE(ImportResult(QStringLiteral("NAxyz"), QStringLiteral("NA")));
    EXPECT_TRUE(ImportResult(kMinimal.arg(QStringLiteral("NA")), QStringLiteral("NA")));
    EXPECT_TRUE(ImportResult(kMinimal.arg(QStringLiteral("NA")) + QStringLiteral("more"), QStringLiteral("NA")));
    // Inside the page the code must fill the body exactly, so the trailing blank spoils it. Text
    // after the closing HTML tag does no harm, as the line above shows.
    EXPECT_FALSE(ImportResult(kMinimal.arg(QStringLiteral("NA ")), QStringLiteral("NA")));
    EXPECT_FALSE(ImportResult(QStringLiteral(" NA"), QStringLiteral("NA")));
    EXPECT_FALSE(ImportResult(QStringLiteral("na"), QStringLiteral("NA")));
    EXPECT_FALSE(ImportResult(QStringLiteral("<html><head></head>\r\n<body>NA</body></html>"), QStringLiteral("NA")));
}

// Fixture for replies over the recording transport. A request leaves through the real sender or a
// direct scheduler call and its handler waits in log_->waiting; AnswerLast then runs that handler,
// and the tests read the sync rows, the slots and the state the finish step left. The outward
// follow-ups are replaced by counters.
class SiteRepliesTest : public RecordingInternetTest {
protected:
    void SetUp() override
    {
        RecordingInternetTest::SetUp();
        ClearRows();
        ResetRequestState();
        Settings().InternetSyncMode = 1;
        Shell().CurrentScreenType = ScreenType::Actions;
        // With the timer off the scheduler runs only where a test calls AFTimerSyncTimer(), so
        // advancing the clock cannot send a further row unasked.
        Window().AFTimerSync.SetEnabled(false);
        log_->sent.clear();
        log_->waiting.clear();
        ShownStatuses().clear();
        versionChecks_ = 0;
        // The two follow-ups only record that they were called. A real version check would send a
        // request of its own and upset the counts of sent requests.
        InternetServices().RequestLatestVersion = [this] { ++versionChecks_; };
        DetailServices().CommitCreditCard = [this](int mode) { commits_.push_back(mode); };
    }

    // A one-shot request sent through the real sender, then answered.
    void OneShot(qint32 type, const platform::SiteReply& reply)
    {
        // Compared with the earlier count because other requests may still be waiting. The new
        // handler is then known to be the last one, which is the one AnswerLast takes. An ASSERT
        // here leaves only this helper, not the calling test.
        const size_t before = log_->waiting.size();
        ASSERT_TRUE(SiteGetRequest(QStringLiteral("X.asp?a=1"), type));
        ASSERT_EQ(log_->waiting.size(), before + 1);
        AnswerLast(reply);
    }
    void AnswerLast(const platform::SiteReply& reply)
    {
        // The handler is moved out and removed from the list before it runs. It may send a new
        // request, which adds to the same list: a reference into it could then dangle, and a later
        // pop_back would take away the new handler. At least one request must be waiting.
        auto handler = std::move(log_->waiting.back());
        log_->waiting.pop_back();
        handler(reply);
    }

    // The slot's statuses as the finish step showed them.
    std::vector<int> StatusesOf(int slot) const
    {
        // The order of showing is kept, so back() of the result is the status last shown for the
        // slot.
        std::vector<int> out;
        for (const auto& [s, status] : ShownStatuses()) {
            if (s == slot) {
                out.push_back(status);
            }
        }
        return out;
    }

    // Compares the end of the path. Callers pass the slash along, as in "/CBQuestion.asp", so that
    // a longer script name with the same ending does not match.
    static bool SentTo(const platform::SiteRequest& r, const char* script)
    {
        return r.address.path().endsWith(QLatin1String(script));
    }
    // Counts the report requests since log_->sent was last cleared. A test that loops over replies
    // has to clear the list for each of them.
    int ReportsSent() const
    {
        return int(std::count_if(log_->sent.begin(), log_->sent.end(),
                                 [](const platform::SiteRequest& r) { return SentTo(r, "/CBQuestion.asp"); }));
    }

    // The modes handed to CommitCreditCard, in the order of the calls; an empty list means that no
    // commit was asked for.
    std::vector<int> commits_;
    // The version checks the registration reply's follow-up asked for.
    int versionChecks_ = 0;
};

TEST_F(SiteRepliesTest, DataRepliesSetTheRowsCodeAndReportWhatCannotBeRead)
{
    // lastReturnCode is what the sync row must hold afterwards, reports the number of requests to
    // CBQuestion.asp that the reply causes.
    struct Case {
        QString body;
        int lastReturnCode;
        int reports;
    };
    // A two-digit number after CO is added to 50: CO07 gives 57 and CO99 gives 149. CO00, letters
    // or a single digit cannot be read as such a number and end as 59 with a report, like an
    // unknown page or an empty reply. The two texts that give 124 are recognised by their content
    // and are reported as well.
    const Case cases[] = {
        {QStringLiteral("NA"), 51, 0},
        {kMinimal.arg(QStringLiteral("NA")), 51, 0},
        {QStringLiteral("NM"), 52, 0},
        {QStringLiteral("VO"), 53, 0},
        {QStringLiteral("WU"), 70, 0},
        {kMinimal.arg(QStringLiteral("CS")), 71, 0},
        {QStringLiteral("CO07"), 57, 0},
        {kMinimal.arg(QStringLiteral("CO99")), 149, 0},
        {QStringLiteral("CO00"), 59, 1},
        {QStringLiteral("COxy"), 59, 1},
        {QStringLiteral("CO7"), 59, 1},
        {QStringLiteral("<html><body>Internal error</body></html>"), 59, 1},
        {QString(), 59, 1},
        {QStringLiteral("Error 80004005 in msxml3.dll"), 124, 1},
        {QStringLiteral("<a href=\"http://") + QLatin1String(kOperatorPageAddress) + QStringLiteral("/\">set up</a>"), 124,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // Each reply gets a fresh row and empty logs, so that neither the moved due time nor a
        // report of the case before can affect it.
        ClearRows();
        log_->sent.clear();
        log_->waiting.clear();
        AddSyncRow(NowSerial() - kSecond, 102, 7);
        // Called directly, as the timer is off. The overdue row is sent and its handler waits for
        // the answer.
        AFTimerSyncTimer();
        ASSERT_EQ(log_->waiting.size(), 1u);
        AnswerLast(PageReply(c.body.toUtf8()));
        const std::vector<SyncRecord> rows = SyncRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].LastReturnCode, c.lastReturnCode);
        // The row is due again one day later, whatever the code. The comparison allows only
        // rounding, so it relies on NowSerial() giving the same time here as while the reply was
        // handled.
        EXPECT_DOUBLE_EQ(rows[0].NextSyncTime, NowSerial() + 1);
        EXPECT_DOUBLE_EQ(rows[0].StartingFrom, NoBalanceDate) << "only a success moves the start";
        EXPECT_EQ(ReportsSent(), c.reports);
        EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Free);
        EXPECT_EQ(StatusesOf(1).back(), c.lastReturnCode) << "the finished status stays shown";
        // Emptied for the next case, whose back() could otherwise find a status left by this one.
        ShownStatuses().clear();
    }
}

TEST_F(SiteRepliesTest, AReportCarriesTheWholeReplyAfterItsHeader)
{
    AddSyncRow(NowSerial() - kSecond, 102, 7);
    AFTimerSyncTimer();
    AnswerLast(PageReply("<html><body>Proxy says no</body></html>"));
    // Checked before sent.back() is used: the report follows the data request, so it is the last
    // one sent.
    ASSERT_EQ(ReportsSent(), 1);
    const platform::SiteRequest& report = log_->sent.back();
    // Plus signs become blanks before the percent codes are decoded. The other way round, a real
    // plus sent as %2B would be turned into a blank too.
    const QString query =
        QUrl::fromPercentEncoding(report.address.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QLatin1Char(' ')).toLatin1());
    // The header part is empty for this reply, so a blank line stands between "Header:" and
    // "Body:". The page follows whole, tags included, and not as the shortened text a slot may
    // keep.
    EXPECT_TRUE(query.contains(QStringLiteral("Header:\r\n\r\nBody:\r\n<html><body>Proxy says no</body></html>")))
        << query.toStdString();
}

TEST_F(SiteRepliesTest, AFailedReplyIsCodeNineWithoutAReport)
{
    // The type 9 rows below name account 3 as their first code, so the account has to exist with
    // its bank details before the scheduler can build the request.
    sync_items::WriteAccount(3, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
    // The kind of failure makes no difference to the row: each one ends as 59, which is 50 plus
    // code 9, and is tried again a day later.
    for (const auto failure : {platform::SiteFailure::Connection, platform::SiteFailure::Security,
                               platform::SiteFailure::Status, platform::SiteFailure::Timeout,
                               platform::SiteFailure::TooLarge}) {
        ClearRows();
        log_->sent.clear();
        log_->waiting.clear();
        AddSyncRow(NowSerial() - kSecond, 9, 3);
        AFTimerSyncTimer();
        ASSERT_EQ(log_->waiting.size(), 1u);
        AnswerLast(FailedReply(failure));
        const std::vector<SyncRecord> rows = SyncRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].LastReturnCode, 59);
        EXPECT_DOUBLE_EQ(rows[0].NextSyncTime, NowSerial() + 1);
        // This is what sets a failure apart from an empty page: both leave 59 in the row, but only
        // the page that arrived and could not be read is reported.
        EXPECT_EQ(ReportsSent(), 0);
    }
}

TEST_F(SiteRepliesTest, ARowDeletedWhileItsRequestLoadedIsNotWrittenAndTheSlotIsFreed)
{
    const qint32 id = AddSyncRow(NowSerial() - kSecond, 102, 7);
    // Due in three days, so the scheduler passes it over and only the first row has a request
    // under way.
    const qint32 other = AddSyncRow(NowSerial() + 3, 102, 8);
    AFTimerSyncTimer();
    ASSERT_EQ(log_->waiting.size(), 1u);
    const db::Handle h = DataStore().SyncTableHandle;
    // The row is removed directly in the table while its request still loads, so the slot is left
    // holding the ID of a record that no longer exists.
    ASSERT_TRUE(db::GoToRecordID(h, id));
    ASSERT_TRUE(db::DeleteRecord(h));
    // An NA would write 51. If the import wrote to whichever record happened to be current, the
    // remaining row would show that number and not 0.
    AnswerLast(PageReply("NA"));
    const std::vector<SyncRecord> rows = SyncRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Code1, 8);
    EXPECT_EQ(rows[0].LastReturnCode, 0) << "the other row is not touched";
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Free);
    (void)other;
}

TEST_F(SiteRepliesTest, TheRegistrationStoresTheNumberAndRunsItsFollowUp)
{
    InternetState().PendingSiteFollowUp = SiteFollowUp::NewestVersionCheck;
    OneShot(1000, PageReply(kMinimal.arg(QStringLiteral("123456")).toUtf8()));
    EXPECT_EQ(Settings().SiteUserID, 123456);
    // Setting 51 is written: a restart reads it back.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Settings().SiteUserID, 123456);
}

TEST_F(SiteRepliesTest, RegistrationFollowUpsRunOnlyWhenTheirConditionsHold)
{
    // followUp is what waits when the reply comes, pendingAfter what is still marked once it has
    // been handled; versionChecks and commits count the calls in between.
    struct Case {
        const char* name;
        quint8 followUp;
        bool detailShown;
        qint32 screen;
        QByteArray reply;
        bool failed;
        int versionChecks;
        size_t commits;
        quint8 pendingAfter;
    };
    // There are three outcomes. A follow-up whose conditions hold runs and is cleared; a card
    // commit without the detail window or on another screen stays marked; and a reply that brings
    // no number drops the version check without running it.
    const Case cases[] = {
        {"version check", SiteFollowUp::NewestVersionCheck, false, ScreenType::Actions, "123456", false, 1, 0, 0},
        {"card commit on Actions with the detail window", SiteFollowUp::CardCommit, true, ScreenType::Actions, "77",
         false, 0, 1, 0},
        {"card commit, detail window hidden", SiteFollowUp::CardCommit, false, ScreenType::Actions, "77", false, 0, 0,
         SiteFollowUp::CardCommit},
        {"card commit on another screen", SiteFollowUp::CardCommit, true, ScreenType::Accounts, "77", false, 0, 0,
         SiteFollowUp::CardCommit},
        {"a reply that is no number", SiteFollowUp::NewestVersionCheck, false, ScreenType::Actions, "Error", false, 0,
         0, 0},
        {"a failed reply", SiteFollowUp::NewestVersionCheck, false, ScreenType::Actions, "", true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().SiteUserID = 0;
        versionChecks_ = 0;
        commits_.clear();
        Shell().CurrentScreenType = c.screen;
        Window().DetailedCanvas->setVisible(c.detailShown);
        InternetState().PendingSiteFollowUp = c.followUp;
        // The operation waiting with the commit. It must reach CommitCreditCard as its mode, hence
        // the comparison of commits_[0] with 2.
        InternetState().PendingCardOperation = 2;
        OneShot(1000, c.failed ? FailedReply(platform::SiteFailure::Connection) : PageReply(c.reply));
        EXPECT_EQ(versionChecks_, c.versionChecks);
        // The count is settled first, since the element read below exists only when a commit was
        // made.
        ASSERT_EQ(commits_.size(), c.commits);
        if (!commits_.empty()) {
            EXPECT_EQ(commits_[0], 2);
        }
        EXPECT_EQ(InternetState().PendingSiteFollowUp, c.pendingAfter);
        // The condition covers both the failed reply and "Error", because || binds tighter than
        // the conditional operator. In those cases the number stays 0; otherwise it is the reply
        // itself, such as 77.
        EXPECT_EQ(Settings().SiteUserID, c.failed || c.reply == "Error" ? 0 : c.reply.toInt());
        Window().DetailedCanvas->setVisible(false);
    }
}

TEST_F(SiteRepliesTest, AWaitingVersionCheckGoesOutWhenAnyRequestEnds)
{
    Settings().SiteUserID = 5;
    AddSyncRow(NowSerial() - kSecond, 102, 7);
    AFTimerSyncTimer();
    // Set only after the data request has gone out, as when the user chooses the item while it
    // loads. The reply is no registration, and the check runs all the same.
    InternetState().PendingSiteFollowUp = SiteFollowUp::NewestVersionCheck;
    AnswerLast(PageReply("NA"));
    EXPECT_EQ(versionChecks_, 1);
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::None);
}

TEST_F(SiteRepliesTest, CardRepliesFillTheResultFields)
{
    // The expected state of the detail fields: result is the code of field 23, transaction the
    // text added to its message, and buttonsHidden concerns fields 37 and 38.
    struct Case {
        QByteArray reply;
        qint32 result;
        QString transaction;
        QString authorisation;  // field 36 afterwards
        bool buttonsHidden;
    };
    // "OK990TID12345TAuth4433221" splits into result 990, transaction 12345 and authorisation
    // 4433221. An authorisation of only zeros is left out, and so is a missing one. Result 990
    // hides the two buttons, 991 keeps them. With 123 the authorisation is stored but no
    // transaction is shown. A reply that does not begin with OK, or is empty, gives 997.
    const Case cases[] = {
        {"OK990TID12345TAuth0000000", 990, QStringLiteral("12345"), QString(), true},
        {"OK990TID12345TAuth4433221", 990, QStringLiteral("12345"), QStringLiteral("4433221"), true},
        {"OK991TID777TAuth12", 991, QStringLiteral("777"), QStringLiteral("12"), false},
        {"OK990TID555", 990, QStringLiteral("555"), QString(), true},
        {"OK123TID9TAuth5", 123, QString(), QStringLiteral("5"), false},
        {"Declined", 997, QString(), QString(), false},
        {"", 997, QString(), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        auto& fields = DetailState().DetailFieldTable;
        // The fields outlast each reply. Field 36 above all has to be empty, because an
        // authorisation already standing there is not overwritten.
        for (const int f : {23, 36, 37, 38}) {
            fields[std::size_t(f)].Text.clear();
            fields[std::size_t(f)].Code = 0;
            fields[std::size_t(f)].Visible = kTrue16;
        }
        OneShot(1002, PageReply(c.reply));
        EXPECT_EQ(fields[23].Code, c.result);
        // The message text for the result is followed directly by the transaction number, with
        // nothing in between.
        EXPECT_EQ(fields[23].Text, GetResourceText(181, c.result) + c.transaction);
        EXPECT_EQ(fields[36].Text, c.authorisation);
        EXPECT_EQ(fields[37].Visible, c.buttonsHidden ? 0 : kTrue16);
        EXPECT_EQ(fields[38].Visible, c.buttonsHidden ? 0 : kTrue16);
    }
    // A typed authorisation is kept.
    DetailState().DetailFieldTable[36].Text = QStringLiteral("typed");
    // Same form of reply as in the cases above, but now 999 must not replace what stands in field
    // 36.
    OneShot(1002, PageReply("OK990TID1TAuth999"));
    EXPECT_EQ(DetailState().DetailFieldTable[36].Text, QStringLiteral("typed"));
}

TEST_F(SiteRepliesTest, ACardReplyDuringTheCardSaveCompletesItOrShowsTheResultButton)
{
    QStringList oks;
    Shell().CurrentScreenType = ScreenType::Actions;
    auto& fields = DetailState().DetailFieldTable;

    // Refused: the result button comes back.
    Shell().CurrentScreenSubType = 5;
    // Hidden beforehand, so that finding it visible afterwards can only be the work of the reply.
    fields[38].Visible = 0;
    OneShot(1002, PageReply("OK991TID1TAuth2"));
    EXPECT_EQ(fields[38].Visible, kTrue16);
    // The refusal does not end the card save: the screen keeps its sub-type 5.
    EXPECT_EQ(Shell().CurrentScreenSubType, 5);

    // Not during the card save: nothing more.
    Shell().CurrentScreenSubType = 2;
    fields[38].Visible = 0;
    OneShot(1002, PageReply("OK991TID1TAuth2"));
    EXPECT_EQ(fields[38].Visible, 0);
}

TEST_F(SiteRepliesTest, TheNewestVersionIsShownInTheMessagePanel)
{
    OneShot(1005, PageReply("<html><body>Version 4.70 is out.</body></html>"));
    EXPECT_EQ(MessagePanel().MessageText, QStringLiteral("Version 4.70 is out."));
    EXPECT_TRUE(IsAboutCanvasVisible());
    // Put away before the next reply, so that the following steps do not start with the old panel
    // open.
    HideAboutCanvas();

    // Hebrew: the whole text reversed, then its runs put in visual order (a
    // Latin run keeps the reversed order it now has).
    Settings().LanguageName = QStringLiteral("Hebrew");
    OneShot(1005, PageReply("Version 4"));
    EXPECT_EQ(MessagePanel().MessageText, QStringLiteral("4 noisreV"));
    Settings().LanguageName = QStringLiteral("English");
    HideAboutCanvas();

    QStringList noConnection;
    // The replacement writes to a list local to this test by reference, so it must not be called
    // after the test has ended.
    SiteWizardServices().ShowNoConnectionMessage = [&] { noConnection << QStringLiteral("shown"); };
    // Emptied first: only then does an empty text after the failed reply show that nothing was
    // written to the panel.
    MessagePanel().MessageText.clear();
    OneShot(1005, FailedReply(platform::SiteFailure::Timeout));
    EXPECT_EQ(noConnection.size(), 1);
    EXPECT_TRUE(MessagePanel().MessageText.isEmpty()) << "no empty panel";
}

// Adds a posted batch of three accounts to the reply fixture. A type 1004 reply then marks records
// of that batch, and depending on UploadResumeTable the next batch is asked for or the wizard is
// finished; both calls are replaced by counters.
class UploadReplyTest : public SiteRepliesTest {
protected:
    void SetUp() override
    {
        SiteRepliesTest::SetUp();
        for (const qint32 id : {1, 2, 3}) {
            sync_items::WriteAccount(id, 1, 0, {});
        }
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeRead));
        const db::Handle h = DataStore().AccountsHandle;
        // The batch and the reply lines name records by their database ID, so the IDs are read
        // back in table order and not taken to be the 1 to 3 passed to WriteAccount.
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            ids_.push_back(db::CurrentRecordID(h));
        }
        CloseAccountsDatabase();
        // The tests index ids_ up to 2, so the set-up stops if the table does not hold exactly
        // these three accounts.
        ASSERT_EQ(ids_.size(), 3u);
        // Stands for a batch that has just been sent. Only records listed here can be marked by an
        // acknowledgement.
        UploadState().PostedBatch = {{TableNumber::Accounts, ids_[0]}, {TableNumber::Accounts, ids_[1]},
                                     {TableNumber::Accounts, ids_[2]}};
        SiteWizardServices().SendRecordsToSite = [this] {
            ++batches_;
            return QStringList{QStringLiteral("next batch")};
        };
        // A call with both arguments true adds 1, any other 100. So 1 means finished exactly once
        // and in that way, and 0 that the wizard was left open.
        ShellServices().WizardFinished = [this](bool a, bool b) { finished_ += (a && b) ? 1 : 100; };
    }

    // Sync and GID of each account, in table order.
    std::vector<std::pair<qint32, qint32>> Marks()
    {
        std::vector<std::pair<qint32, qint32>> out;
        // An EXPECT and not an ASSERT, because the fatal form cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(OpenAccountsDatabase(OpenModeRead));
        const db::Handle h = DataStore().AccountsHandle;
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            // A new record in every turn, so that no value read from one account can carry over to
            // the next.
            AccountRecord a;
            ReadRecordInto(h, a);
            out.emplace_back(a.Sync, a.GID);
        }
        CloseAccountsDatabase();
        return out;
    }

    std::vector<qint32> ids_;
    int batches_ = 0;
    int finished_ = 0;
};

TEST_F(UploadReplyTest, EachAcknowledgedLineMarksItsRecordAndTheLastUnendedLineIsIgnored)
{
    // A line for a record outside the batch just posted marks nothing.
    UploadState().PostedBatch = {{TableNumber::Accounts, ids_[0]}, {TableNumber::Accounts, ids_[2]}};
    // Each line is table, record, number. The first marks its account with 77 and may end in CRLF;
    // the second names an account outside the batch; "not a line" and table 99 are passed over.
    // The last line has no line end and may have been cut off, so its 79 is not taken although its
    // record is in the batch.
    const QString reply = QStringLiteral("3,%1,77\r\n3,%2,78\nnot a line\n99,1,1\n3,%3,79")
                              .arg(ids_[0])
                              .arg(ids_[1])
                              .arg(ids_[2]);
    // With no table to resume from, this reply belongs to the last batch, which is why the wizard
    // is finished after it.
    InternetState().UploadResumeTable = 0;
    OneShot(1004, PageReply(reply.toUtf8()));
    // The pairs are Sync and GID in table order: the first account is marked as sent with number
    // 77, the other two stay at 0.
    const std::vector<std::pair<qint32, qint32>> marks = {{1, 77}, {0, 0}, {0, 0}};
    EXPECT_EQ(Marks(), marks);
    EXPECT_EQ(finished_, 1) << "the last batch finishes the wizard";
    EXPECT_EQ(batches_, 0);
}

TEST_F(UploadReplyTest, AnUnfinishedUploadSendsTheNextBatch)
{
    // Any table other than 0 means that records remain to be sent, so the reply leads to another
    // batch and the wizard is not finished.
    InternetState().UploadResumeTable = 4;
    // The line feed at the end is needed, since an acknowledgement without one is not counted.
    OneShot(1004, PageReply(QStringLiteral("3,%1,5\n").arg(ids_[2]).toUtf8()));
    EXPECT_EQ(Marks()[2], std::make_pair(1, 5));
    EXPECT_EQ(batches_, 1);
    EXPECT_EQ(finished_, 0);
}

TEST_F(UploadReplyTest, ExpiredAndFailedRepliesStopTheUploadAndChangeNothing)
{
    const auto none = Marks();
    for (const auto& reply : {PageReply("Expired"), FailedReply(platform::SiteFailure::Connection)}) {
        // Set anew for each reply, because handling the one before has put it back to 0.
        InternetState().UploadResumeTable = 4;
        OneShot(1004, reply);
        // The upload is stopped by clearing the table. That is not the same as a 0 found when a
        // good reply comes in: here neither a batch nor the end of the wizard may follow.
        EXPECT_EQ(InternetState().UploadResumeTable, 0);
        EXPECT_EQ(Marks(), none);
        EXPECT_EQ(batches_, 0);
        EXPECT_EQ(finished_, 0) << "the wizard stays open";
    }
}

TEST_F(SiteRepliesTest, APageArrivingInsideTheNavigationIsImportedASecondLater)
{
    AddSyncRow(NowSerial() - kSecond, 102, 7);
    // The transport now calls the handler from inside the send, so the reply is there before the
    // sender has finished setting up its request.
    log_->answerAtOnce = true;
    log_->atOnce = PageReply("NA");
    AFTimerSyncTimer();
    log_->answerAtOnce = false;
    ASSERT_EQ(log_->sent.size(), 1u);
    // The text has been stored in the slot but not imported, and the row still shows 0. The import
    // follows from a timer one second later, once the sender has returned.
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::ReplyCaptured);
    EXPECT_EQ(SyncRows()[0].LastReturnCode, 0);
    timers_.Advance(1000);
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Free);
    EXPECT_EQ(SyncRows()[0].LastReturnCode, 51);
}

TEST_F(SiteRepliesTest, AReplyDuringABackupsHoldIsImportedAfterIt)
{
    AddSyncRow(NowSerial() - kSecond, 102, 7);
    AFTimerSyncTimer();
    {
        // The hold lasts as long as this object, so the closing brace of the block ends it.
        const CopyRunningScope hold;
        AnswerLast(PageReply("VO"));
        EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::ReplyCaptured);
        // The postponed import comes up while the hold still stands and has to be put off again,
        // not dropped: the next second after the block brings it.
        timers_.Advance(1000);
        EXPECT_EQ(SyncRows()[0].LastReturnCode, 0) << "still held";
    }
    timers_.Advance(1000);
    EXPECT_EQ(SyncRows()[0].LastReturnCode, 53);
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Free);
}

TEST_F(SiteRepliesTest, AFollowUpAnsweredAtOnceWaitsForTheFinishStepThatSentIt)
{
    // The version check the registration reply sends is answered inside its
    // own sending, within the finish step: that reply waits a second.
    InternetServices().RequestLatestVersion = [] { SiteGetRequest(QStringLiteral("V.asp?x=1"), 1005); };
    InternetState().PendingSiteFollowUp = SiteFollowUp::NewestVersionCheck;
    // Sent while answers still wait, so the registration is answered in the normal way. Only the
    // version check sent during its handling gets the immediate answer.
    ASSERT_TRUE(SiteGetRequest(QStringLiteral("R.asp?x=1"), 1000));
    log_->answerAtOnce = true;
    log_->atOnce = PageReply("<html><body>Version 9</body></html>");
    AnswerLast(PageReply("4242"));
    log_->answerAtOnce = false;
    EXPECT_EQ(Settings().SiteUserID, 4242);
    ASSERT_EQ(log_->sent.size(), 2u);
    // The version text has already arrived but must not be shown while the registration's finish
    // step is still on the stack.
    EXPECT_NE(MessagePanel().MessageText, QStringLiteral("Version 9"));
    timers_.Advance(1000);
    EXPECT_EQ(MessagePanel().MessageText, QStringLiteral("Version 9"));
}

TEST_F(SiteRepliesTest, ASchedulerRunDuringAFinishStepWaits)
{
    // A row falls due while a reply is being finished: the run the finish
    // step lets happen (a follow-up's events) is postponed, not nested.
    AddSyncRow(NowSerial() - kSecond, 102, 7);
    // Two rows are due, yet one scheduler run sends only one, as the count of 1 below shows. The
    // second is what a nested run would send.
    AddSyncRow(NowSerial() - kSecond, 102, 8);
    AFTimerSyncTimer();
    ASSERT_EQ(log_->sent.size(), 1u);
    int runs = 0;
    // Stands for a follow-up that lets events run: it calls the scheduler in the middle of the
    // finish step and notes how many requests had gone out by then.
    InternetServices().RequestLatestVersion = [&] {
        AFTimerSyncTimer();
        runs = int(log_->sent.size());
    };
    Settings().SiteUserID = 1;
    InternetState().PendingSiteFollowUp = SiteFollowUp::NewestVersionCheck;
    AnswerLast(PageReply("NA"));
    EXPECT_EQ(runs, 1) << "nothing was sent from inside the finish step";
    // SetUp had switched the timer off; the postponed run needs it to come round again.
    Window().AFTimerSync.SetEnabled(true);
    timers_.Advance(1000);
    EXPECT_EQ(log_->sent.size(), 2u) << "the next due row goes a second later";
}

TEST_F(SiteRepliesTest, TheScreenThatShowsTheItemIsShownAgain)
{
    sync_items::WriteAccount(3, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
    // screen, sub and show describe what the user is looking at, type and the three codes the row
    // whose reply arrives. shownAgain tells whether the two belong together.
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        std::function<void()> show;  // the item the screen shows
        qint32 type;
        qint32 code1;
        qint32 code2;
        qint32 code3;
        QByteArray reply;
        bool shownAgain;
    };
    ListFilters& f = ListFilterValues();
    // Makes a function that puts a currency pair and a source into the filters. The numbers are
    // copied, while the filters are held by reference and so are the live ones.
    const auto pair = [&f](qint32 a, qint32 b, qint32 source) {
        return [&f, a, b, source] {
            f.RateCurrencyIDs = {a, b};
            f.RatesSource = source;
        };
    };
    const auto item = [&f](int kind, qint32 id) { return [&f, kind, id] { f.FinanceItemIDs[std::size_t(kind)] = id; }; };
    const auto account = [](qint32 id) { return [id] { ListPage().PaymentsAccount = id; }; };
    // Rates match with the pair in either order, but the source must be the same. A series matches
    // only under its own kind: item 7 stands in FinanceItemIDs[2] for sub-type 2, so the same ID
    // under kind 3 does not count. A reply that is only a code brings no new values and redraws
    // nothing, except on the sync screen, which shows the code itself.
    const Case cases[] = {
        {"rates, the pair as asked", 7, 1, pair(5, 2, 3), 101, 5, 2, 3, "<?cb?>\n", true},
        {"rates, the pair the other way round", 7, 1, pair(2, 5, 3), 101, 5, 2, 3, "<?cb?>\n", true},
        {"rates of another source", 7, 1, pair(2, 5, 4), 101, 5, 2, 3, "<?cb?>\n", false},
        {"rates, a code", 7, 1, pair(5, 2, 3), 101, 5, 2, 3, "NA", false},
        {"the item's series", 7, 2, item(2, 7), 102, 7, 0, 0, "<?cb?>\n", true},
        {"another item's series", 7, 2, item(2, 8), 102, 7, 0, 0, "<?cb?>\n", false},
        {"the item under another kind", 7, 3, item(3, 7), 102, 7, 0, 0, "<?cb?>\n", false},
        {"the account's payments", 9, 0, account(3), 9, 3, 0, 0, "<?cb?>\n", true},
        {"another account's payments", 9, 0, account(4), 9, 3, 0, 0, "<?cb?>\n", false},
        {"the sync screen", 14, 0, [] {}, 102, 7, 0, 0, "<?cb?>\n", true},
        {"the sync screen, a code", 14, 0, [] {}, 102, 7, 0, 0, "VO", true},
        {"another screen", 1, 0, [] {}, 102, 7, 0, 0, "<?cb?>\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRows();
        log_->waiting.clear();
        f.AccountFilter = 0;
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        c.show();
        const double now = NowSerial();
        AddSyncRow(now - kSecond, c.type, c.code1, c.code2);
        {
            const db::Handle h = DataStore().SyncTableHandle;
            ASSERT_TRUE(db::MoveFirst(h));
            ASSERT_TRUE(db::EditRecord(h));
            // The third code, the source in the rates cases, is not among the values passed to
            // AddSyncRow and is therefore written straight into field 4 of the row.
            ASSERT_TRUE(db::SetField(h, 4, c.code3));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        AFTimerSyncTimer();
        ASSERT_EQ(log_->waiting.size(), 1u);
        // The screen is set again and the log cleared after the scheduler run, so that only what
        // the reply does can appear in the log.
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        Shell().NavigationLog.clear();
        AnswerLast(PageReply(c.reply));
        // A redraw is logged as "I" and the screen number, such as "I14" for the sync screen; no
        // redraw leaves the log empty.
        EXPECT_EQ(Shell().NavigationLog, c.shownAgain ? QStringLiteral("I%1").arg(c.screen) : QString());
        EXPECT_EQ(Shell().CurrentScreenType, c.screen) << "the import puts the screen back";
    }
}

TEST_F(SiteRepliesTest, AnImportDuringAnOpenImportWizardLeavesItsChoicesAsTheyWere)
{
    sync_items::WriteFinanceItem(1007, 2, QStringLiteral("IDX7"), QStringLiteral("An index"));
    // A reference to the live state, so the checks at the end read what the import has left there
    // and not a copy.
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = ImportExportFileType::Qif;
    s.TransferTableCode = ImportExportTableCode::Vendors;
    s.TransferSeparator = QStringLiteral(";");
    s.XmlRecordName = QStringLiteral("Row");
    s.ExportFilePath = QStringLiteral("/tmp/chosen.qif");
    s.ImportDotDecimals = false;
    // The wizard's list of chosen fields. It is filled here because an import uses a field choice
    // of its own and has to put this one back.
    platform::ListControl& chosen = LS(1);
    chosen.clear();
    chosen.addItem(QStringLiteral("Name"), 0);
    chosen.addItem(QStringLiteral("Description"), 1);
    Shell().CurrentScreenType = 20;
    Shell().CurrentScreenSubType = 3;
    // A different item from the 1007 that is imported, so a filter left on the imported item would
    // be noticed.
    ListFilterValues().FinanceItemIDs[2] = 55;
    Settings().ReverseImportText = true;

    AddSyncRow(NowSerial() - kSecond, 102, 1007);
    AFTimerSyncTimer();
    ASSERT_EQ(log_->waiting.size(), 1u);
    Shell().CurrentScreenType = 20;
    // A complete document with one record and not just a code, so that the import really runs and
    // has cause to change the settings above.
    AnswerLast(PageReply("<?xml version=\"1.0\"?>\n<Values>\n<Record>\n<Date>14/12/2026</Date>\n"
                         "<Index-value>101.5</Index-value>\n</Record>\n</Values>\n"));
    // Code 50 stands for a successful import. Without this check the unchanged choices below could
    // simply mean that nothing had been imported.
    EXPECT_EQ(SyncRows()[0].LastReturnCode, 50);

    EXPECT_EQ(s.ExportFormatType, ImportExportFileType::Qif);
    EXPECT_EQ(s.TransferTableCode, ImportExportTableCode::Vendors);
    EXPECT_EQ(s.TransferSeparator, QStringLiteral(";"));
    EXPECT_EQ(s.XmlRecordName, QStringLiteral("Row"));
    EXPECT_EQ(s.ExportFilePath, QStringLiteral("/tmp/chosen.qif"));
    EXPECT_FALSE(s.ImportDotDecimals);
    // The count is asserted first, because the text of the second entry is read next.
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.text(1), QStringLiteral("Description"));
    EXPECT_EQ(Shell().CurrentScreenType, 20);
    EXPECT_EQ(Shell().CurrentScreenSubType, 3);
    EXPECT_EQ(ListFilterValues().FinanceItemIDs[2], 55);
    EXPECT_TRUE(Settings().ReverseImportText);
}
