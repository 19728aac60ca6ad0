// The running program against the local test site: started with a due row,
// the start-up's scheduler run sends the data request, its reply is
// finished and the row waits for its next time; against an untrusted site,
// a closed port and a site that never answers nothing is accepted, nothing
// is shown, and the row is tried again a day later.
#include "internet_fixture.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "internet/site_requests.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

using namespace test_site;

namespace {

constexpr double kSecond = 1.0 / 86400.0;
// The program transport's own timeout.
constexpr int kTransportTimeoutMs = platform::SiteTransportLimits{}.timeoutMs;

}  // namespace

class SyncProgramTest : public ProgramTest {
protected:
    void InstallLayers() override
    {
        InstallProgramLayers();
        RecordShownStatuses();
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
    }

    // The program started once to make its data, a due row added, then
    // started again on the same folders with the site address given.
    void StartWithDueRow(const QString& siteAddress)
    {
        ASSERT_TRUE(StartAndSettle());
        const qint32 id = AddSyncRow(NowSerial() - 60 * kSecond, 102, 7);
        ASSERT_NE(id, 0);
        SetRegistryValue(QStringLiteral("SiteAddress"), siteAddress);
        Restart();
        messages_.Clear();
        ASSERT_TRUE(StartAndSettle());
    }

    // The row after the run: its last try, its outcome and next time, and
    // the scheduler's timer.
    void ExpectTriedAndArmed(int lastReturnCode)
    {
        const std::vector<SyncRecord> rows = SyncRows();
        ASSERT_EQ(rows.size(), 1u);
        const SyncRecord& row = rows[0];
        EXPECT_EQ(row.LastTry, NowSerial());
        EXPECT_EQ(row.LastReturnCode, lastReturnCode);
        EXPECT_DOUBLE_EQ(row.NextSyncTime, NowSerial() + 1);
        const int id = Window().AFTimerSync.TimerId();
        ASSERT_NE(id, 0);
        EXPECT_EQ(timers_.IntervalOf(id), 1000);
    }

    // Started against the address, the request fails: nothing accepted,
    // the slot given back, the row tried and put off a day with code 9,
    // the timer armed, nothing shown.
    void ExpectRefused(const QString& siteAddress)
    {
        StartWithDueRow(siteAddress);
        ASSERT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
        const SiteRequestSlot& slot = InternetState().RequestSlots[1];
        EXPECT_EQ(slot.Status, RequestSlotStatus::Free);
        EXPECT_NE(slot.ReplyFailure, platform::SiteFailure::None);
        EXPECT_TRUE(slot.ReplyText.isEmpty());
        const std::vector<std::pair<int, int>> shown = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 7}, {1, 8}, {1, 9}, {1, 59}};
        EXPECT_EQ(ShownStatuses(), shown);
        ExpectTriedAndArmed(59);
        ExpectNothingShown();
    }

    void ExpectNothingShown()
    {
        EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(IsAboutCanvasVisible());
    }

};

TEST_F(SyncProgramTest, TheStartSendsTheDueRowAndTheRunsGoOn)
{
    TestSite site;
    ScriptedAnswer page;
    page.body = "<?cb 0";
    site.Script(QStringLiteral("CBInfoFinance.asp"), page);
    StartWithDueRow(site.Address());

    // Stage 9 navigated; the page arrives from the event loop and is
    // imported (a document without records).
    ASSERT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
    const std::vector<std::pair<int, int>> shown = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 7}, {1, 8}, {1, 9}, {1, 50}};
    EXPECT_EQ(ShownStatuses(), shown);
    ASSERT_EQ(site.Requests().size(), 1);
    const RecordedRequest& r = site.Requests()[0];
    EXPECT_EQ(r.path, "/CBInfoFinance.asp");
    EXPECT_EQ(r.QueryValue("synctype"), "102");
    EXPECT_EQ(r.QueryValue("f1"), "7");
    EXPECT_EQ(r.QueryValue("Refsite"), "Main");
    ExpectTriedAndArmed(50);
    EXPECT_TRUE(Window().AFTimerSync.Enabled());

    // The row waits for its next day: the run a second later sends nothing.
    timers_.Advance(1000);
    Settle();
    EXPECT_EQ(site.Requests().size(), 1);
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    ExpectNothingShown();
}

TEST_F(SyncProgramTest, NothingIsAcceptedFromAnUntrustedSite)
{
    TestSite site(TestSite::Identity::OtherAuthority);
    ExpectRefused(site.Address());
    EXPECT_TRUE(site.Requests().isEmpty());
}

TEST_F(SyncProgramTest, NothingIsAcceptedFromAClosedPort)
{
    ExpectRefused(QStringLiteral("https://127.0.0.1:%1").arg(ClosedPort()));
}

TEST_F(SyncProgramTest, ASiteThatNeverAnswersTimesOut)
{
    TestSite site;
    ScriptedAnswer never;
    never.mode = ScriptedAnswer::Mode::Never;
    site.Script(QStringLiteral("CBInfoFinance.asp"), never);
    StartWithDueRow(site.Address());
    ASSERT_TRUE(WaitUntil([&] { return site.Requests().size() == 1; }));
    ShownStatuses().clear();

    // Each tick meanwhile finds the page loading.
    timers_.Advance(kTransportTimeoutMs - 1000);
    EXPECT_EQ(InternetState().CurrentRequestSlot, 1);
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Navigated);
    EXPECT_EQ(site.Requests().size(), 1);
    EXPECT_TRUE(ShownStatuses().empty());

    // The timeout ends it as a failure and the slot goes back; the row
    // waits a day, so the tick of the same instant sends nothing.
    timers_.Advance(1000);
    const std::vector<std::pair<int, int>> shown = {{1, 7}, {1, 8}, {1, 9}, {1, 59}};
    EXPECT_EQ(ShownStatuses(), shown);
    EXPECT_EQ(site.Requests().size(), 1);
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    ExpectNothingShown();
}
