// The site's menu items chosen on the running program's menu bar: offline
// each service says so and does nothing more; an unregistered installation
// registers first with the service's code (the version request waits for
// the registration's reply); a registered one goes straight to its service;
// while another request loads the version check waits and the dialogs still
// open; the Internet-sync item shows its list and runs the scheduler unless
// the sync mode waits for an order.
#include "internet_fixture.h"

#include "internet/internet_state.h"
#include "internet/site_menu.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/platform_helpers.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QUrlQuery>

using namespace test_site;

namespace {

// One second in the day-based unit of the serial times: 1 / 86400 of a day. A row written at
// NowSerial() - 60 * kSecond has been due for one minute.
constexpr double kSecond = 1.0 / 86400.0;

// Takes what follows the last slash of the address path, so "/InternetReg.asp" gives
// "InternetReg.asp" whatever folder the site address names in front of it.
QString Script(const platform::SiteRequest& request)
{
    return request.address.path().section(QLatin1Char('/'), -1);
}

QString QueryValue(const platform::SiteRequest& request, const QString& key)
{
    return QUrlQuery(request.address).queryItemValue(key);
}

// Builds the expected message from the program's own resource texts, so the comparison does not
// depend on the wording. The three parts are joined by single spaces, and a change of spacing in
// the message breaks the tests that use it.
QString NoConnectionText()
{
    return GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 112) + QLatin1Char(' ') +
           GetResourceText(61, 119);
}

// All four conditions have to hold. The kind and page alone would not prove that the wizard is on
// the screen, so its frame and the current screen type are looked at too.
bool WizardShowing(int kind, int page)
{
    const WizardStateRecord& wz = WizardState();
    return Shell().CurrentScreenType == ShellScreen::WizardPage && wz.FrameShown && wz.Kind == kind && wz.Page == page;
}

// What the registration reply does once it is handled: the waiting version
// check runs (unless the reply's own handling ran it already).
void RunWaitingVersionCheck()
{
    InternetStateRecord& st = InternetState();
    // The mark is taken off before the request is made. A check that has to wait once more can
    // then mark itself again, which clearing it afterwards would wipe out.
    if (st.PendingSiteFollowUp == SiteFollowUp::NewestVersionCheck) {
        st.PendingSiteFollowUp = SiteFollowUp::None;
        InternetServices().RequestLatestVersion();
    }
}

}  // namespace

// Fixture for menu choices over the recording transport. A test sets the registration number and
// the request slots, picks an item by its object name, then reads log_->sent, the slots, the
// wizard state and the navigation log to see how far the choice went.
class SiteMenuTest : public RecordingInternetTest {
protected:
    void SetUp() override
    {
        RecordingInternetTest::SetUp();
        // Every menu title on the bar.
        Window().resize(700, Window().height());
        Settle();
        Settings().UserEmail = QStringLiteral("dana@example.org");
        ShowActions();
        // Cleared last, after ShowActions, so that the log a test compares begins with its own
        // menu choice and not with the screen change made here.
        Shell().NavigationLog.clear();
    }
    void TearDown() override
    {
        // The look-up installed by GoOffline captures this fixture, so it must not stay in place
        // once the fixture is gone. An empty optional means the source gives no answer about the
        // connection, which differs from the explicit false used for offline.
        platform::SetConnectionStateSource([] { return std::optional<bool>(); });
        SetHostLookup(LocalHostLookup);
        RecordingInternetTest::TearDown();
    }

    // Sum over host look-ups: 1 for each made with the wait label visible, 100 for each made
    // without it. A value of 1 therefore means exactly one look-up with the label up; 0 means
    // none, 2 two of them and 101 one of each sort.
    int labelDuringLookup_ = 0;

    void ShowActions()
    {
        Shell().CurrentScreenType = ScreenType::Actions;
        ShowScreen();
        Settle();
    }

    // The result of findChild is dereferenced unchecked, so the main window must own a label with
    // this object name; renaming it there breaks the tests here.
    static QLabel& WaitLabel() { return *MainWindow()->findChild<QLabel*>(QStringLiteral("WaitLabel")); }

    // Offline; every host look-up notes whether the wait label shows.
    void GoOffline()
    {
        // An explicit false says there is no connection. The look-up put in below only counts and
        // then hands the host on to the usual test look-up, so its answer is the same as in the
        // other tests.
        platform::SetConnectionStateSource([] { return std::optional<bool>(false); });
        SetHostLookup([this](const QString& host) {
            labelDuringLookup_ += WaitLabel().isVisible() ? 1 : 100;
            return LocalHostLookup(host);
        });
    }

    // Checks the panel and then closes it. Left open, it would satisfy the visibility check of the
    // next case in a loop even if that case showed nothing.
    void ExpectPanel(const QString& text)
    {
        EXPECT_TRUE(IsAboutCanvasVisible());
        EXPECT_EQ(MessagePanel().MessageText, text);
        CloseMessagePanel();
        Settle();
    }
};

TEST_F(SiteMenuTest, OfflineEachSiteServiceSaysSoAndDoesNothingMore)
{
    GoOffline();
    // The navigation column is what the log must hold after the choice. The two items that open a
    // dialog leave "H3" there even offline, while the version check leaves no entry.
    const struct {
        const char* item;
        const char* navigation;
    } cases[] = {
        {"OnlineUpgrade", ""},
        {"OnLineHelp", "H3"},
        {"UpdateSite", "H3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Without a number the service would first have to register. That nothing is sent all the
        // same shows that the connection is tested before the registration.
        Settings().SiteUserID = 0;
        Shell().NavigationLog.clear();
        ChooseMenuItem(QString::fromLatin1(c.item));
        ExpectPanel(NoConnectionText());
        EXPECT_TRUE(log_->sent.empty());
        EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
        EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::None);
        EXPECT_FALSE(WizardState().FrameShown);
        EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
        EXPECT_EQ(Shell().NavigationLog, QString::fromLatin1(c.navigation));
        // The wait label stood while the host was looked up, and went.
        EXPECT_EQ(labelDuringLookup_, 1);
        EXPECT_TRUE(WaitLabel().isHidden());
        // Back to zero, as the look-up of the next case would otherwise bring the sum to 2 and
        // fail the comparison with 1.
        labelDuringLookup_ = 0;
    }
}

TEST_F(SiteMenuTest, UnregisteredTheServicesRegisterFirstWithTheirOwnCode)
{
    // The code column is the value the registration request must carry in FW, by which the site
    // can tell the services apart. Kind 0 marks the item that opens no wizard and leaves a pending
    // follow-up instead.
    const struct {
        const char* item;
        const char* code;
        int wizardKind;  // 0: none
    } cases[] = {
        {"OnlineUpgrade", "30", 0},
        {"OnLineHelp", "40", 5},
        {"UpdateSite", "50", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The registration of the previous case is not answered, so its slot still counts as
        // loading. Without this reset the next item would find the site busy and send no
        // registration.
        ResetRequestState();
        InternetState().PendingSiteFollowUp = SiteFollowUp::None;
        log_->sent.clear();
        log_->waiting.clear();
        Settings().SiteUserID = 0;
        ShowActions();
        ChooseMenuItem(QString::fromLatin1(c.item));
        EXPECT_FALSE(IsAboutCanvasVisible());
        ASSERT_EQ(log_->sent.size(), 1u);
        EXPECT_EQ(Script(log_->sent[0]), QStringLiteral("InternetReg.asp"));
        EXPECT_EQ(QueryValue(log_->sent[0], QStringLiteral("FW")), QString::fromLatin1(c.code));
        const int slot = InternetState().CurrentRequestSlot;
        // Slots are numbered from 1 and 0 stands for no loading request, so the test stops here
        // before it would index element 0.
        ASSERT_NE(slot, 0);
        EXPECT_EQ(InternetState().RequestSlots[std::size_t(slot)].RequestType, SiteRequestType::Registration);
        if (c.wizardKind != 0) {
            EXPECT_TRUE(WizardShowing(c.wizardKind, 1));
            EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::None);
            // Closes the dialog so that the next case starts its menu choice without a wizard
            // open.
            ShellServices().WizardFinished(true, false);
            Settle();
        } else {
            // The version request waits for the registration's reply.
            EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::NewestVersionCheck);
        }
    }
}

TEST_F(SiteMenuTest, RegisteredTheVersionCheckIsSentAtOnce)
{
    // Any number other than 0 counts as registered, so the item skips InternetReg.asp and the
    // first request sent is already the version check.
    Settings().SiteUserID = 4711;
    ChooseMenuItem(QStringLiteral("OnlineUpgrade"));
    ASSERT_EQ(log_->sent.size(), 1u);
    const platform::SiteRequest& sent = log_->sent[0];
    EXPECT_EQ(Script(sent), QStringLiteral("LastVersion.asp"));
    // No form body: everything the site is told travels in the query of the address, whose keys
    // are examined next.
    EXPECT_FALSE(sent.formBody.has_value());
    // Our version, then the installation's facts: the site compares.
    const QStringList keys = [&] {
        QStringList k;
        for (const auto& [key, value] : QUrlQuery(sent.address).queryItems()) {
            k << key;
        }
        return k;
    }();
    // Stops the test on a short list, since keys.last() further down may not be called on an empty
    // one.
    ASSERT_GE(keys.size(), 4);
    // The first four keys are held to their exact order, DeviceTypeID only to being there and User
    // to being last. Facts can be added between them without changing this test.
    EXPECT_EQ(keys.mid(0, 4), (QStringList{QStringLiteral("vy"), QStringLiteral("vm"), QStringLiteral("vd"),
                                           QStringLiteral("vstr")}));
    EXPECT_TRUE(keys.contains(QStringLiteral("DeviceTypeID")));
    EXPECT_EQ(keys.last(), QStringLiteral("User"));
    const int slot = InternetState().CurrentRequestSlot;
    ASSERT_NE(slot, 0);
    EXPECT_EQ(InternetState().RequestSlots[std::size_t(slot)].RequestType, SiteRequestType::VersionCheck);
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::None);
    EXPECT_FALSE(IsAboutCanvasVisible());
}

TEST_F(SiteMenuTest, BusyTheVersionCheckWaitsOrSaysTheSiteIsBusy)
{
    Settings().SiteUserID = 4711;
    // A request loading: the check only marks itself as the follow-up.
    InternetState().CurrentRequestSlot = 1;
    // The loading request is set up by hand: the current slot, the count in use and the status of
    // slot 1 belong together and are changed as a set. No reply will ever come for it.
    InternetState().RequestSlotsInUse = 1;
    InternetState().RequestSlots[1].Status = RequestSlotStatus::Navigated;
    ChooseMenuItem(QStringLiteral("OnlineUpgrade"));
    EXPECT_TRUE(log_->sent.empty());
    // The choice is kept as the follow-up, so it is neither lost nor reported as an error.
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::NewestVersionCheck);
    EXPECT_FALSE(IsAboutCanvasVisible());

    // Every slot taken, none loading: the request cannot be queued.
    InternetState().CurrentRequestSlot = 0;
    // With no current slot the check does not wait but tries to take a free slot. The full count
    // and the busy statuses leave it none, which is the case that brings up the message.
    InternetState().RequestSlotsInUse = kRequestSlotCount;
    // Runs from 1 up to and including kRequestSlotCount because the slots are numbered from 1;
    // element 0 of the array is left alone.
    for (int n = 1; n <= kRequestSlotCount; ++n) {
        InternetState().RequestSlots[std::size_t(n)].Status = RequestSlotStatus::Importing;
    }
    ChooseMenuItem(QStringLiteral("OnlineUpgrade"));
    EXPECT_TRUE(log_->sent.empty());
    ExpectPanel(GetResourceText(193, 60));
}

TEST_F(SiteMenuTest, BusyTheDialogsOpenWithoutARegistration)
{
    // Number 0 would normally call for a registration. With slot 1 loading it is left out rather
    // than queued, and the dialog opens nonetheless.
    Settings().SiteUserID = 0;
    InternetState().CurrentRequestSlot = 1;
    InternetState().RequestSlotsInUse = 1;
    InternetState().RequestSlots[1].Status = RequestSlotStatus::Navigated;
    for (const auto& [item, kind] : {std::pair{"OnLineHelp", 5}, std::pair{"UpdateSite", 7}}) {
        SCOPED_TRACE(item);
        // Goes back to Actions before each choice, as the dialog of the previous turn had switched
        // to the wizard screen.
        ShowActions();
        ChooseMenuItem(QString::fromLatin1(item));
        EXPECT_TRUE(log_->sent.empty());
        EXPECT_TRUE(WizardShowing(kind, 1));
        EXPECT_FALSE(IsAboutCanvasVisible());
        ShellServices().WizardFinished(true, false);
        Settle();
    }
}

TEST_F(SiteMenuTest, TheQuestionDialogStartsEmptyWithTheUsersAddress)
{
    Settings().SiteUserID = 4711;
    // Text is planted in the box first. Without it an empty box afterwards would not show that
    // opening the dialog clears it.
    MainWindow()->AFTextboxDetailed->setPlainText(QStringLiteral("left over"));
    ChooseMenuItem(QStringLiteral("OnLineHelp"));
    ASSERT_TRUE(WizardShowing(5, 1));
    EXPECT_EQ(WizardState().PageCount, 3);
    EXPECT_TRUE(MainWindow()->AFTextboxDetailed->toPlainText().isEmpty());
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("H3"));
    // The picture is only saved for looking at; no expectation depends on it.
    SaveWindowPicture(QStringLiteral("site_menu_question.png"));
}

TEST_F(SiteMenuTest, TheInternetSyncItemShowsTheListAndRunsTheScheduler)
{
    Settings().SiteUserID = 4711;
    ClearRows();
    // One row, due a minute ago, serves all the cases. The first three send nothing and so leave
    // it due, which is why the case that does send it stands last.
    AddSyncRow(NowSerial() - 60 * kSecond, 102, 7);
    // Mode 5 is the one that waits for an order; mode 1 sends when due. The offline and busy cases
    // use mode 1 as well, so that only the named obstacle can hold the request back.
    const struct {
        const char* name;
        quint8 mode;
        bool offline;
        bool busy;
        bool sent;
    } cases[] = {
        {"waiting for an order", 5, false, false, false},
        {"offline", 1, true, false, false},
        {"another request loading", 1, false, true, false},
        {"sending when due", 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the slot that the busy case marks by hand; otherwise the sending case after it
        // would find a request still loading.
        ResetRequestState();
        log_->sent.clear();
        Settings().InternetSyncMode = c.mode;
        if (c.offline) {
            GoOffline();
        } else {
            // Undoes the offline source of an earlier case, since the setting outlasts the turn of
            // the loop that made it.
            platform::SetConnectionStateSource([] { return std::optional<bool>(); });
        }
        if (c.busy) {
            InternetState().CurrentRequestSlot = 1;
            InternetState().RequestSlotsInUse = 1;
            InternetState().RequestSlots[1].Status = RequestSlotStatus::Navigated;
        }
        ShowActions();
        ChooseMenuItem(QStringLiteral("InternetSync"));
        EXPECT_EQ(Shell().CurrentScreenType, ScreenType::InternetSync);
        EXPECT_FALSE(IsAboutCanvasVisible());
        if (!c.sent) {
            EXPECT_TRUE(log_->sent.empty());
            continue;
        }
        ASSERT_EQ(log_->sent.size(), 1u);
        EXPECT_EQ(Script(log_->sent[0]), QStringLiteral("CBInfoFinance.asp"));
        EXPECT_EQ(QueryValue(log_->sent[0], QStringLiteral("synctype")), QStringLiteral("102"));
        // The list's first row (under the hint line when hints show) shows
        // the request.
        EXPECT_EQ(InternetState().RequestSlots[1].ListFlag, Settings().ShowHints ? 1 : 0);
    }
}

// The registration and the version check against the local test site, the
// transport the program's own.
class SiteMenuAtTheSiteTest : public TestSiteProgramTest {
protected:
    void SetUp() override
    {
        TestSiteProgramTest::SetUp();
        // Widened as in SiteMenuTest, so that the menu titles fit on the bar and can be chosen.
        Window().resize(700, Window().height());
        Settle();
    }

    // The paths in the order the site received them, with their leading slash: "/InternetReg.asp",
    // unlike the bare name that Script() returns.
    QStringList Scripts() const
    {
        QStringList names;
        for (const RecordedRequest& r : site_->Requests()) {
            names << QString::fromLatin1(r.path);
        }
        return names;
    }
};

TEST_F(SiteMenuAtTheSiteTest, TheVersionRequestFollowsTheRegistrationsReply)
{
    Settings().SiteUserID = 0;
    ScriptedAnswer held;
    // The site keeps this answer back until Release(). That opens a span in which the registration
    // is surely still loading and the waiting of the version check can be observed.
    held.mode = ScriptedAnswer::Mode::Hold;
    held.body = "4711";
    site_->Script(QStringLiteral("InternetReg.asp"), held);
    ScriptedAnswer version;
    version.body = "You have the newest version.";
    site_->Script(QStringLiteral("LastVersion.asp"), version);

    ChooseMenuItem(QStringLiteral("OnlineUpgrade"));
    // Waits for the held answer and not for a fixed time, because the request travels through the
    // real transport and its arrival cannot be timed.
    ASSERT_TRUE(WaitUntil([&] { return site_->HeldCount() == 1; }));
    EXPECT_EQ(Scripts(), QStringList{QStringLiteral("/InternetReg.asp")});
    EXPECT_EQ(site_->Requests()[0].QueryValue("FW"), "30");
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::NewestVersionCheck);

    // Nothing more goes while the registration loads.
    timers_.Advance(1000);
    // Lets whatever fell due in that second run its course, so that a request sent too early would
    // show up in the count of 1 below.
    Settle();
    EXPECT_EQ(site_->Requests().size(), 1);

    site_->Release();
    // Slot 0 means that the registration no longer loads. Only then may the follow-up go, as the
    // check would otherwise just mark itself as waiting again.
    ASSERT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
    // Does nothing if the reply's handling has already sent the check, so either way exactly two
    // requests reach the site.
    RunWaitingVersionCheck();
    ASSERT_TRUE(WaitUntil([&] { return site_->Requests().size() == 2; }));
    EXPECT_EQ(Scripts(), (QStringList{QStringLiteral("/InternetReg.asp"), QStringLiteral("/LastVersion.asp")}));
    EXPECT_EQ(site_->Requests()[1].QueryKeys().mid(0, 4), (QList<QByteArray>{"vy", "vm", "vd", "vstr"}));
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::None);
}
