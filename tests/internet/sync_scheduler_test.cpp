// The scheduler on the running program, the manual timer and the test
// clock: one run for each situation, with the interval it arms and the
// timer's state afterwards; the "@" question answered on the real message
// panel; a failed connection test; a page arriving inside the navigation;
// a tick during a backup's hold.
#include "internet_fixture.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/clock.h"
#include "foundation/ui_state.h"
#include "internet/site_requests.h"
#include "internet/sync_scheduler.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "shell/backup_restore.h"
#include "shell/canvas_accessors.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QTest>

namespace {

// Serial times count in days, so one second is 1/86400; now + 90 * kSecond is a minute and a half
// ahead, while now + 3 is three days ahead.
constexpr double kSecond = 1.0 / 86400.0;

}  // namespace

// Tests set up rows and settings, then either call AFTimerSyncTimer directly for one run or let
// timers_.Advance fire the timer that the previous run armed. The requests are held in log_ until
// a test answers them.
class SchedulerTest : public RecordingInternetTest {
protected:
    void SetUp() override
    {
        // The base comes first because Fresh clears tables and the log_ that the base fixture
        // provides.
        RecordingInternetTest::SetUp();
        Fresh();
    }

    // Every case starts from an empty schedule, mode 1, the Actions screen,
    // no request, and the timer enabled with its count stopped.
    void Fresh()
    {
        ClearRows();
        ResetRequestState();
        Settings().InternetSyncMode = 1;
        Shell().CurrentScreenType = ScreenType::Actions;
        MessageAnswers() = MessageAnswerValues{};
        // NoBalanceDate stands for "no order given", so mode 5 starts out waiting rather than
        // sending.
        InternetState().SyncOrderedTime = NoBalanceDate;
        Window().FinishBusy = false;
        HideAboutCanvas();
        MessagePanel().PendingMsgAction.clear();
        // An interval of 0 keeps the count stopped even though the timer is enabled, which is why
        // the tests check Enabled() and SyncTimerRuns() separately.
        Window().AFTimerSync.SetInterval(0);
        Window().AFTimerSync.SetEnabled(true);
        // Both lists are emptied so that the size of sent counts one situation's requests and
        // waiting[0] is its first unanswered one.
        log_->sent.clear();
        log_->waiting.clear();
        log_->answerAtOnce = false;
    }

    // The tests compare this exactly with stored times, which works because the test clock stands
    // still until a test sets it; advancing timers_ does not move it.
    static double Now() { return NowSerial(); }

    // The buttons are areas of the one AboutCanvas, so a click is aimed by position: 25 pixels in
    // from the button's left edge and at half its height. Any number other than 1 takes the second
    // button.
    void ClickPanelButton(int button)
    {
        const MessagePanelState& p = MessagePanel();
        const int x = (button == 1 ? p.MsgButton1Left : p.MsgButton2Left) + 25;
        QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {}, QPoint(x, p.MsgButtonTop + p.MsgButtonHeight / 2));
        Settle();
    }

};

// Each case runs the scheduler once from a fresh state. A stopped count on an enabled timer (runs
// false, enabled true) is a different outcome from a disabled timer, which is expected for an
// empty table alone.
TEST_F(SchedulerTest, EachRunArmsTheTimerAsItsSituationSays)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        size_t sent;
        bool runs;    // the timer's count runs afterwards
        int period;   // its period when it runs
        bool enabled;
        bool removesRow = false;
    };
    // Taken once, before the table, so that a row's due time and the run share the same moment.
    // The lambdas hold it by reference and run later in the loop, while it is still alive.
    const double now = Now();
    // Periods are in milliseconds: a row 90 seconds ahead arms 90000, while one three days ahead
    // is capped at 86400000, a single day. After a send the timer comes back in 1000 to look for
    // further due rows.
    const Case cases[] = {
        {"an empty table disables the timer", [] {}, 0, false, 0, false},
        {"the first row due in 90 seconds", [&] { AddSyncRow(now + 90 * kSecond, 101, 1, 2); }, 0, true, 90000, true},
        {"the first row due in three days", [&] { AddSyncRow(now + 3, 102, 7); }, 0, true, 86400000, true},
        {"a due row is sent", [&] { AddSyncRow(now - kSecond, 102, 7); }, 1, true, 1000, true},
        {"an unknown mode sends as mode 1",
         [&] {
             Settings().InternetSyncMode = 9;
             AddSyncRow(now - kSecond, 102, 7);
         },
         1, true, 1000, true},
        {"mode 5 without an order waits ten minutes",
         [&] {
             Settings().InternetSyncMode = 5;
             AddSyncRow(now - kSecond, 102, 7);
         },
         0, true, 600000, true},
        {"mode 5 right after an order sends",
         [&] {
             Settings().InternetSyncMode = 5;
             // Five minutes ago is recent enough for mode 5 to send; with the NoBalanceDate left
             // by Fresh the same row waits 600000 ms instead.
             InternetState().SyncOrderedTime = now - 5 * 60 * kSecond;
             AddSyncRow(now - kSecond, 102, 7);
         },
         1, true, 1000, true},
        {"mode 3 on another screen stops the count",
         [&] {
             // Fresh leaves the Actions screen current, so mode 3 neither sends nor arms an
             // interval here.
             Settings().InternetSyncMode = 3;
             AddSyncRow(now - kSecond, 102, 7);
         },
         0, false, 0, true},
        {"mode 3 on the Internet-sync screen sends",
         [&] {
             Settings().InternetSyncMode = 3;
             // The screen is the one difference from the case before, and it turns the stopped
             // count into a send.
             Shell().CurrentScreenType = ScreenType::InternetSync;
             AddSyncRow(now - kSecond, 102, 7);
         },
         1, true, 1000, true},
        {"mode 4 elsewhere asks as mode 2",
         [&] {
             Settings().InternetSyncMode = 4;
             AddSyncRow(now - kSecond, 102, 7);
         },
         0, false, 0, true},
        {"mode 2 within a day of a no waits a minute",
         [&] {
             Settings().InternetSyncMode = 2;
             // Two hours ago. The literal must be a double: 2 / 24 in integers is 0 and would put
             // the no at this very moment.
             MessageAnswers().SyncDeclinedTime = now - 2.0 / 24;
             AddSyncRow(now - kSecond, 102, 7);
         },
         0, true, 60000, true},
        {"mode 2 while another message shows waits a second",
         [&] {
             Settings().InternetSyncMode = 2;
             // The notice occupies the message panel, so the question cannot be put yet and the
             // run tries again after a second.
             ShowNoticePanel(QStringLiteral("Busy"), QStringLiteral("Title"));
             AddSyncRow(now - kSecond, 102, 7);
         },
         0, true, 1000, true},
        {"mode 2 within the hour of a yes sends",
         [&] {
             Settings().InternetSyncMode = 2;
             MessageAnswers().SyncConfirmedTime = now - 0.5 / 24;
             AddSyncRow(now - kSecond, 102, 7);
         },
         1, true, 1000, true},
        {"a page loading waits a second",
         [&] {
             AddSyncRow(now - kSecond, 102, 7);
             // A current slot other than 0 means that a page is loading, and only one loads at a
             // time.
             InternetState().CurrentRequestSlot = AllocateRequestSlot();
         },
         0, true, 1000, true},
        {"a finish step under way waits a second",
         [&] {
             AddSyncRow(now - kSecond, 102, 7);
             Window().FinishBusy = true;
         },
         0, true, 1000, true},
        {"five busy slots leave the row due",
         [&] {
             AddSyncRow(now - kSecond, 102, 7);
             // Slots are numbered from 1, so the loop runs to kRequestSlotCount inclusive and
             // leaves none free.
             for (int n = 1; n <= kRequestSlotCount; ++n) {
                 ResetRequestSlot(AllocateRequestSlot());
                 // The type is set after the reset, which would otherwise wipe it.
                 InternetState().RequestSlots[std::size_t(n)].RequestType = SiteRequestType::Question;
             }
         },
         0, true, 1000, true},
        {"a row whose request is still importing is passed over",
         [&] {
             // This row is due earlier than the other and would go first, were its request not
             // still in a slot.
             AddSyncRow(now - 2 * kSecond, 101, 1, 2);
             AddSyncRow(now - kSecond, 102, 7);
             const int slot = AllocateRequestSlot();
             ResetRequestSlot(slot);
             SiteRequestSlot& s = InternetState().RequestSlots[std::size_t(slot)];
             s.Status = RequestSlotStatus::Importing;
             // Type and codes repeat the first row's 101, 1, 2; that match is what makes the run
             // skip it and send the 102 row, giving one request.
             s.RequestType = 101;
             s.Code1 = 1;
             s.Code2 = 2;
         },
         1, true, 1000, true},
        {"a row of a deleted account is removed", [&] { AddSyncRow(now - kSecond, SiteRequestType::AccountLines, 999); },
         0, true, 1000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh has to precede prepare, which lays the case's mode, screen and rows over the
        // defaults.
        Fresh();
        c.prepare();
        const size_t rowsBefore = SyncRows().size();
        AFTimerSyncTimer();
        // The busy flag must be down after each way out of a run, or later ticks would find the
        // scheduler occupied.
        EXPECT_FALSE(Window().SchedulerBusy);
        EXPECT_EQ(log_->sent.size(), c.sent);
        EXPECT_EQ(Window().AFTimerSync.Enabled(), c.enabled);
        EXPECT_EQ(SyncTimerRuns(), c.runs);
        // The period is compared only while the count runs; for a stopped timer the table's 0 is a
        // filler.
        if (c.runs) {
            EXPECT_EQ(SyncTimerPeriod(), c.period);
        }
        EXPECT_EQ(SyncRows().size(), rowsBefore - (c.removesRow ? 1 : 0));
    }
}

TEST_F(SchedulerTest, ASentRowFillsItsSlotAndGetsItsLastTry)
{
    const double now = Now();
    AddSyncRow(now + 2, 101, 3, 4);
    // Added second but due first: the run must choose by due time, and SyncRows() below lists this
    // row as rows[0].
    const qint32 id = AddSyncRow(now - kSecond, 101, 1, 2, QStringLiteral("&own=1"), DateSerial(2025, 1, 2));
    Shell().CurrentScreenType = ScreenType::InternetSync;
    Settings().ShowHints = false;
    // Puts the due row's record on the list of the Internet-sync screen, so the run's status steps
    // happen with the row on display.
    ListsState().RowRecordID[0] = id;
    ShownStatuses().clear();
    AFTimerSyncTimer();

    ASSERT_EQ(log_->sent.size(), 1u);
    const InternetStateRecord& st = InternetState();
    EXPECT_EQ(st.CurrentRequestSlot, 1);
    const SiteRequestSlot& slot = st.RequestSlots[1];
    // The request went out but log_ holds back the answer, so the slot stops at Navigated.
    EXPECT_EQ(slot.Status, RequestSlotStatus::Navigated);
    EXPECT_EQ(slot.RequestType, 101);
    EXPECT_EQ(slot.Code1, 1);
    EXPECT_EQ(slot.Code2, 2);
    EXPECT_EQ(slot.RequestXML, QStringLiteral("&own=1"));
    EXPECT_EQ(slot.StartingFrom, DateSerial(2025, 1, 2));
    // Despite its name the field holds the row's record identifier, not its place in the table.
    EXPECT_EQ(slot.SyncRowPosition, id);
    EXPECT_EQ(slot.ListFlag, 0);
    EXPECT_EQ(st.SitePostAddress, QStringLiteral("127.0.0.1"));
    const std::vector<std::pair<int, int>> shown = {{1, 1}, {1, 2}, {1, 3}, {1, 4}};
    EXPECT_EQ(ShownStatuses(), shown);
    const std::vector<SyncRecord> rows = SyncRows();
    ASSERT_EQ(rows.size(), 2u);
    // Sending stamps the time of the try but leaves the due time alone; that moves only when an
    // answer arrives. The row that was not due keeps a LastTry of 0.
    EXPECT_EQ(rows[0].LastTry, now);
    EXPECT_EQ(rows[0].NextSyncTime, now - kSecond);
    EXPECT_EQ(rows[1].LastTry, 0);
    EXPECT_TRUE(log_->sent[0].address.toString().contains(QLatin1String("CBInfoFinance.asp?vy=2006")));
    EXPECT_FALSE(log_->sent[0].formBody.has_value());
}

TEST_F(SchedulerTest, TwoDueRowsGoOneAfterTheOther)
{
    const double now = Now();
    const qint32 first = AddSyncRow(now - 2 * kSecond, 101, 1, 2);
    AddSyncRow(now - kSecond, 102, 7);
    AFTimerSyncTimer();
    ASSERT_EQ(log_->sent.size(), 1u);
    EXPECT_EQ(InternetState().RequestSlots[1].SyncRowPosition, first);
    EXPECT_EQ(SyncTimerPeriod(), 1000);

    // The next tick finds the page loading.
    timers_.Advance(1000);
    EXPECT_EQ(log_->sent.size(), 1u);
    EXPECT_EQ(SyncTimerPeriod(), 1000);

    // The site's answer arrives: the row waits a day now.
    log_->waiting[0](PageReply("NA"));
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Free);
    const AFCoreDatabase::Handle h = DataStore().SyncTableHandle;
    ASSERT_TRUE(AFCoreDatabase::GoToRecordID(h, first));
    // Column 0 is the next sync time; a whole 1 added to the serial time is one day.
    EXPECT_DOUBLE_EQ(AFCoreDatabase::GetField(h, 0).toDouble(), now + 1);

    // The tick armed during the loading is still pending, and with the slot free it now sends the
    // second row.
    timers_.Advance(1000);
    ASSERT_EQ(log_->sent.size(), 2u);
    EXPECT_TRUE(log_->sent[1].address.toString().contains(QLatin1String("synctype=102&f1=7")));
}

TEST_F(SchedulerTest, TheQuestionIsAnsweredOnTheMessagePanel)
{
    Settings().InternetSyncMode = 2;
    AddSyncRow(Now() - kSecond, 102, 7);
    AFTimerSyncTimer();
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("@"));
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 153));
    // Guards the comparison above, which would also hold if both texts were empty.
    EXPECT_FALSE(MessagePanel().MessageText.isEmpty());
    EXPECT_TRUE(IsAboutCanvasVisible());
    EXPECT_TRUE(Window().AFTimerSync.Enabled());
    // With the count stopped no further tick can put the question again while it is open.
    EXPECT_FALSE(SyncTimerRuns());

    // Yes: sent at once.
    ClickPanelButton(1);
    EXPECT_EQ(MessageAnswers().SyncConfirmedTime, Now());
    EXPECT_EQ(log_->sent.size(), 1u);
    EXPECT_EQ(SyncTimerPeriod(), 1000);
}

TEST_F(SchedulerTest, ANoHoldsForADayAndSurvivesARestart)
{
    Settings().InternetSyncMode = 2;
    // Settings() holds the running program's copy only, so the mode is stored as well for the
    // restart further down.
    SaveDefault(97, 2);
    AddSyncRow(Now() - kSecond, 102, 7);
    AFTimerSyncTimer();
    ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("@"));
    ClickPanelButton(2);
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_FALSE(SyncTimerRuns());
    // The row is still due, but the recent no turns the run into a one-minute wait without a
    // question.
    AFTimerSyncTimer();
    EXPECT_EQ(SyncTimerPeriod(), 60000);
    EXPECT_TRUE(log_->sent.empty());

    // Restarted the same day: the start-up's run keeps quiet too.
    Restart();
    // Starting the program runs the scheduler itself. The 60000 checked below shows that the no
    // was read back from storage, since a forgotten one would bring the question.
    ASSERT_TRUE(StartAndSettle());
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_NE(MessagePanel().PendingMsgAction, QStringLiteral("@"));
    EXPECT_EQ(SyncTimerPeriod(), 60000);

    // The next day it asks again.
    SetClockForTest(QDateTime(QDate(2026, 12, 15), QTime(11, 0)));
    AFTimerSyncTimer();
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("@"));
}

TEST_F(SchedulerTest, AFailedConnectionTestGivesTheSlotBackAndTriesAgainInAMinute)
{
    const double now = Now();
    AddSyncRow(now - kSecond, 102, 7);
    // A definite false fails the connection test before anything is sent.
    platform::SetConnectionStateSource([] { return std::optional<bool>(false); });
    AFTimerSyncTimer();
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Free);
    EXPECT_EQ(SyncTimerPeriod(), 60000);
    std::vector<SyncRecord> rows = SyncRows();
    ASSERT_EQ(rows.size(), 1u);
    // The failed try is still stamped, but the due time stays in the past, so the row is picked
    // again at the next run.
    EXPECT_EQ(rows[0].LastTry, now);
    EXPECT_EQ(rows[0].NextSyncTime, now - kSecond);

    // Online again: the next run sends.
    platform::SetConnectionStateSource([] { return std::optional<bool>(true); });
    timers_.Advance(60000);
    EXPECT_EQ(log_->sent.size(), 1u);
    // Puts back an empty answer, neither online nor offline, so the replaced source does not reach
    // later tests.
    platform::SetConnectionStateSource([] { return std::optional<bool>(); });
}

TEST_F(SchedulerTest, APageArrivingInsideTheNavigationIsFinishedASecondLater)
{
    AddSyncRow(Now() - kSecond, 102, 7);
    // The reply is delivered during the send itself, before the scheduler's run has returned.
    log_->answerAtOnce = true;
    log_->atOnce = PageReply("<?cb 0");
    AFTimerSyncTimer();
    ASSERT_EQ(log_->sent.size(), 1u);
    // A reference, so the checks after the timers advance see the slot's new status.
    const SiteRequestSlot& slot = InternetState().RequestSlots[1];
    // The reply was captured inside the call: the navigated status never
    // came, and the finish step waited for the run to end.
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    EXPECT_EQ(slot.Status, RequestSlotStatus::ReplyCaptured);
    EXPECT_EQ(slot.ReplyText, QStringLiteral("<?cb 0"));
    EXPECT_TRUE(Window().AFTimerSyncFinish.Enabled());
    EXPECT_EQ(SyncTimerPeriod(), 1000);
    // The finish step alone, a second later, gives the slot back.
    Window().AFTimerSync.SetEnabled(false);
    timers_.Advance(1000);
    EXPECT_EQ(slot.Status, RequestSlotStatus::Free);
    EXPECT_EQ(log_->sent.size(), 1u);
}

TEST_F(SchedulerTest, ATickDuringABackupsHoldComesBackASecondLater)
{
    AddSyncRow(Now() + 90 * kSecond, 102, 7);
    AFTimerSyncTimer();
    ASSERT_EQ(SyncTimerPeriod(), 90000);
    // Advancing the timers leaves the clock alone, so it is set by hand to one second past the
    // row's due time.
    SetClockForTest(QDateTime(QDate(2026, 12, 14), QTime(10, 1, 31)));
    BackupRestore().CopyRunning = true;
    timers_.Advance(90000);
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_EQ(SyncTimerPeriod(), 1000);
    BackupRestore().CopyRunning = false;
    // The hold is over, and the one-second tick sends the row that the earlier tick had to leave.
    timers_.Advance(1000);
    EXPECT_EQ(log_->sent.size(), 1u);
}

// The interval is rounded to whole seconds and kept between 1000 and 86400000 ms: 1.6 seconds
// gives 2000, 0.4 seconds would round to 0 and is raised to 1000, and 400 days are cut to one.
TEST_F(SchedulerTest, NextIntervalsRoundToSecondsAndStopAtADay)
{
    const double now = Now();
    const struct {
        double at;
        qint32 expected;
    } cases[] = {
        {now - 1, 1000},          {now, 1000},
        {now + 0.4 * kSecond, 1000}, {now + 1.6 * kSecond, 2000},
        {now + 86399 * kSecond, 86399000}, {now + 1, 86400000},
        {now + 400, 86400000},
    };
    for (const auto& c : cases) {
        // A failure prints the offset from now in seconds.
        EXPECT_EQ(NextSyncInterval(c.at), c.expected) << (c.at - now) * 86400;
    }
}

// The slots are released through the shell's services while a request is still unanswered; both
// the current slot and the count in use must return to 0.
TEST_F(SchedulerTest, EraseAllLetsGoOfTheSlots)
{
    AddSyncRow(Now() - kSecond, 102, 7);
    AFTimerSyncTimer();
    ASSERT_EQ(InternetState().RequestSlotsInUse, 1);
    ShellServices().ReleaseRequestSlots();
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    EXPECT_EQ(InternetState().RequestSlotsInUse, 0);
}
