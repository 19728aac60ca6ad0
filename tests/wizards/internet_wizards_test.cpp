// The internet-update, question and site-upload wizards on the running
// program, their site services answered by a scripted stand-in: the pages
// each state of the connection and the registration shows, the record check
// on the Payments and Finance screens, the long pages scrolled step by step,
// the e-mail page's checks, the upload sent on every Next; then the question
// typed through to its thanks page against the program's own site services
// and a recording transport.
#include "wizard_presses.h"

#include "../internet/internet_fixture.h"
#include "../internet/upload_support.h"

#include "wizards/internet_wizards.h"
#include "wizards/site_wizard_services.h"
#include "wizards/wizard_engine.h"

#include "datastore/settings_store.h"
#include "internet/internet_state.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/button_bars.h"
#include "shell/window_frame.h"

#include <QUrlQuery>

#include <map>

namespace {

constexpr qint32 kAccount = 12;

// The e-mail address as the settings table holds it.
QString StoredEmail()
{
    return ReadDefaultStr(78, 0);
}

// Next pressed through the upload's note, however long it scrolls.
template <typename Test>
void NextPastNote(Test& test)
{
    for (int i = 0; i < 20 && WizardState().Page == 1; ++i) {
        test.PressNext();
    }
}

// The site services as a test scripts them; every call noted.
struct ScriptedSite {
    bool online = true;
    int accountCheck = 0;
    std::map<qint32, int> currencyChecks;
    bool questionSent = true;
    QStringList uploadLines{QStringLiteral("part")};
    QStringList calls;
    QString question;
};

class InternetWizardsTest : public WizardListTest {
protected:
    void SetUp() override
    {
        WizardListTest::SetUp();
        SiteWizardSeams& s = SiteWizardServices();
        s.TestSiteConnection = [this] { return site_.online; };
        s.SendInternetReg = [this](int code) { site_.calls << QStringLiteral("SendInternetReg(%1)").arg(code); };
        s.SendPCQuestion = [this](const QString& question) {
            site_.calls << QStringLiteral("SendPCQuestion");
            site_.question = question;
            return site_.questionSent;
        };
        s.CheckAccountForSync = [this](qint32 id) {
            site_.calls << QStringLiteral("CheckAccountForSync(%1)").arg(id);
            return site_.accountCheck;
        };
        s.CheckCurrencyForSync = [this](qint32 id) {
            site_.calls << QStringLiteral("CheckCurrencyForSync(%1)").arg(id);
            const auto it = site_.currencyChecks.find(id);
            return it == site_.currencyChecks.end() ? 0 : it->second;
        };
        s.StartRecordSync = [this] { site_.calls << QStringLiteral("StartRecordSync"); };
        s.SendRecordsToSite = [this] {
            site_.calls << QStringLiteral("SendRecordsToSite");
            return site_.uploadLines;
        };
    }

    // The wizard as the sync box's press starts it, on the screen set.
    void StartUpdate(qint32 screen, quint8 sub = 0)
    {
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
        ShellServices().PrepareWizardStart();
        ShellServices().StartWizardKind(4, 6, 1);
        Settle();
    }

    static bool Showing(int kind, int page)
    {
        const WizardStateRecord& wz = WizardState();
        return Shell().CurrentScreenType == ShellScreen::WizardPage && wz.FrameShown && wz.Kind == kind &&
               wz.Page == page;
    }

    bool Ordered() const { return site_.calls.contains(QStringLiteral("StartRecordSync")); }

public:
    void PressNext() { Next(); }

protected:

    ScriptedSite site_;
};

TEST_F(InternetWizardsTest, TheInternetUpdateShowsOnlyThePagesItsStateNeeds)
{
    ListPage().PaymentsAccount = kAccount;
    const struct {
        bool online;
        qint32 user;
        int accountCheck;
        int shownPage;  // 0: nothing drawn
    } cases[] = {
        // Online, registered and fit: ordered at once, no page drawn.
        {true, 5, 0, 0},
        // The account has no bank site: the refusal on page 6.
        {true, 5, 2, 6},
        // Not found: the site services refuse it when they send.
        {true, 5, 1, 0},
        {false, 5, 0, 1},
        {false, 0, 0, 1},
        {true, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << c.online << " user " << c.user << " check " << c.accountCheck);
        site_ = ScriptedSite{};
        site_.online = c.online;
        site_.accountCheck = c.accountCheck;
        Settings().SiteUserID = c.user;
        StartUpdate(ScreenType::Payments);
        if (c.shownPage == 0) {
            EXPECT_FALSE(WizardState().FrameShown);
            EXPECT_FALSE(Window().DetailedCanvas->isVisible());
            EXPECT_EQ(WizardState().Page, 7);
            EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
            EXPECT_TRUE(Ordered());
            EXPECT_EQ(site_.calls.count(QStringLiteral("CheckAccountForSync(12)")), 1);
            continue;
        }
        ASSERT_TRUE(Showing(4, c.shownPage));
        EXPECT_FALSE(Ordered());
        EXPECT_FALSE(WizardState().BackShown);
        EXPECT_EQ(site_.calls.contains(QStringLiteral("SendInternetReg(1)")), c.shownPage == 2);
        EXPECT_EQ(WizardState().NextEnabled, c.shownPage != 2);
        switch (c.shownPage) {
        case 6:
            EXPECT_FALSE(InternetWizardsState().RecordCheckPassed);
            // Next ends it without ordering anything.
            Next();
            EXPECT_FALSE(WizardState().FrameShown);
            EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
            EXPECT_FALSE(Ordered());
            break;
        case 1:
            if (c.user == 0) {
                // Offline and not registered: Next refuses and the page stays.
                Next();
                ExpectMessage(GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 119));
                EXPECT_TRUE(Showing(4, 1));
                // Connected now: the registration page.
                site_.online = true;
                Next();
                EXPECT_TRUE(Showing(4, 2));
                EXPECT_TRUE(site_.calls.contains(QStringLiteral("SendInternetReg(1)")));
            } else {
                // Registered: Next goes on offline; the update is ordered
                // for the scheduler's next run.
                Next();
                EXPECT_FALSE(WizardState().FrameShown);
                EXPECT_TRUE(Ordered());
            }
            break;
        case 2:
            // Next past the registration page with no user yet: the check
            // passes but nothing can be ordered.
            Next();
            EXPECT_FALSE(WizardState().FrameShown);
            EXPECT_EQ(WizardState().Page, 7);
            EXPECT_FALSE(Ordered());
            break;
        default:
            break;
        }
        if (WizardState().FrameShown) {
            CloseBox();
        }
    }
}

TEST_F(InternetWizardsTest, TheRegistrationsReplyOnItsPageShowsItAgainAndGoesOn)
{
    ListPage().PaymentsAccount = kAccount;
    Settings().SiteUserID = 0;
    StartUpdate(ScreenType::Payments);
    ASSERT_TRUE(Showing(4, 2));
    // A reply that leaves the user unregistered keeps the page.
    SiteRegistrationStored();
    EXPECT_TRUE(Showing(4, 2));
    Settings().SiteUserID = 77;
    SiteRegistrationStored();
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_EQ(WizardState().Page, 7);
    EXPECT_TRUE(Ordered());
    // The registration was asked each time the page came.
    EXPECT_EQ(site_.calls.count(QStringLiteral("SendInternetReg(1)")), 2);

    // Outside the page the reply shows nothing.
    site_.calls.clear();
    StartUpdate(ScreenType::Payments);
    SiteRegistrationStored();
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_EQ(site_.calls.count(QStringLiteral("StartRecordSync")), 1);
}

TEST_F(InternetWizardsTest, TheRecordCheckOfTheFinanceScreenBySubMode)
{
    Settings().SiteUserID = 5;
    const struct {
        quint8 sub;
        qint32 first;   // the rates pair's first currency, or the chosen item
        qint32 second;  // the pair's second currency
        std::map<qint32, int> checks;
        bool refused;
        const char* calls;
    } cases[] = {
        {1, 1005, 3, {{1005, 2}}, true, "CheckCurrencyForSync(1005)"},
        {1, 3, 1006, {{1006, 2}}, true, "CheckCurrencyForSync(1006)"},
        // The second currency is checked first.
        {1, 1005, 1006, {{1005, 2}, {1006, 2}}, true, "CheckCurrencyForSync(1006)"},
        {1, 1005, 1006, {}, false, "CheckCurrencyForSync(1006),CheckCurrencyForSync(1005)"},
        {1, 1000, 2, {{1000, 2}}, false, ""},
        // A user's own index or interest series is always refused.
        {2, 1001, 0, {}, true, ""},
        {2, 1000, 0, {}, false, ""},
        {3, 1500, 0, {}, true, ""},
        {3, 12, 0, {}, false, ""},
        {4, 1200, 0, {{1200, 2}}, true, "CheckCurrencyForSync(1200)"},
        {4, 1200, 0, {{1200, 1}}, false, "CheckCurrencyForSync(1200)"},
        {4, 50, 0, {{50, 2}}, false, ""},
        // Goods are not tested.
        {5, 2000, 0, {{2000, 2}}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub-mode " << int(c.sub) << " ids " << c.first << "/" << c.second);
        site_ = ScriptedSite{};
        site_.currencyChecks = c.checks;
        ListFilters& f = ListFilterValues();
        f.RateCurrencyIDs = {0, 0};
        f.FinanceItemIDs.fill(0);
        if (c.sub == 1) {
            f.RateCurrencyIDs = {c.first, c.second};
        } else {
            f.FinanceItemIDs[c.sub] = c.first;
        }
        StartUpdate(ScreenType::FinanceValues, c.sub);
        EXPECT_EQ(site_.calls.filter(QStringLiteral("Check")).join(QLatin1Char(',')), QString::fromLatin1(c.calls));
        EXPECT_EQ(Showing(4, 6), c.refused);
        EXPECT_EQ(InternetWizardsState().RecordCheckPassed, !c.refused);
        EXPECT_EQ(Ordered(), !c.refused);
        if (c.refused) {
            EXPECT_GT(WizardState().PageTextEnd, 0);
            CloseBox();
            EXPECT_FALSE(Ordered());
            EXPECT_EQ(Shell().CurrentScreenType, ScreenType::FinanceValues);
        }
    }

    // Any other screen is not checked.
    site_ = ScriptedSite{};
    StartUpdate(ScreenType::Actions);
    EXPECT_TRUE(site_.calls.filter(QStringLiteral("Check")).isEmpty());
    EXPECT_TRUE(Ordered());
}

TEST_F(InternetWizardsTest, ARefusalIsDrawnOnTheCheckPage)
{
    Show(ScreenType::Payments);
    ListPage().PaymentsAccount = kAccount;
    Settings().SiteUserID = 5;
    site_.accountCheck = 2;
    StartUpdate(ScreenType::Payments);
    ASSERT_TRUE(Showing(4, 6));
    SaveWindowPicture(QStringLiteral("internet_update_refusal.png"));
    // Text written below the title strip, and Back drawn inactive.
    const OVCanvas& c = *Window().DetailedCanvas;
    int inked = 0;
    for (int y = FoundationUi().EditRowHeight + 4; y < WizardState().ButtonsTop - 2; ++y) {
        for (int x = 6; x < c.width() - 6; ++x) {
            inked += c.Pixel(x, y) == 0x000000 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 200);
    EXPECT_FALSE(WizardState().BackShown);
}

// A text height that leaves room for few lines, so that the pages scroll.
class LongPagesTest : public InternetWizardsTest {
protected:
    void SetUp() override
    {
        InternetWizardsTest::SetUp();
        FoundationUi().TextHeight = 45;
    }

    // Next presses that scroll the page, each one step further down; then
    // the number of steps.
    int ScrollDown(int kind, int page)
    {
        const int step = WizardScrollStep();
        EXPECT_GT(step, 0);
        int steps = 0;
        while (WizardState().PageTextEnd > step && steps < 20) {
            const int top = WizardState().PageTextTop;
            Next();
            ++steps;
            EXPECT_TRUE(Showing(kind, page));
            EXPECT_EQ(WizardState().PageTextTop, top - step);
            // Scrolled: Back is there to scroll up.
            EXPECT_TRUE(WizardState().BackShown);
        }
        return steps;
    }

    void ScrollUp(int kind, int page, int steps)
    {
        const int step = WizardScrollStep();
        for (int i = 0; i < steps; ++i) {
            const int top = WizardState().PageTextTop;
            Back();
            EXPECT_TRUE(Showing(kind, page));
            EXPECT_EQ(WizardState().PageTextTop, top + step);
        }
        EXPECT_EQ(WizardState().PageTextTop, 0);
    }
};

TEST_F(LongPagesTest, TheUploadNoteScrollsStepByStepBeforeItSendsAnything)
{
    StartSiteUploadWizard();
    Settle();
    ASSERT_TRUE(Showing(7, 1));
    EXPECT_EQ(WizardScrollStep(), 4 * 45);
    const int steps = ScrollDown(7, 1);
    EXPECT_GE(steps, 1);
    // Nothing is sent while the note is read.
    EXPECT_FALSE(site_.calls.contains(QStringLiteral("SendRecordsToSite")));
    ScrollUp(7, 1, steps);
    EXPECT_FALSE(WizardState().BackShown);
    // Back on the unscrolled first page does nothing.
    WizardBack();
    EXPECT_TRUE(Showing(7, 1));

    ScrollDown(7, 1);
    Next();
    EXPECT_TRUE(Showing(7, 4));
    EXPECT_EQ(WizardState().PageTextTop, 0);
    EXPECT_EQ(site_.calls.count(QStringLiteral("SendRecordsToSite")), 1);
}

TEST_F(LongPagesTest, TheUnregisteredOfflinePageScrollsBeforeItRefuses)
{
    // Two lines a step: the page's three lines do not fit.
    FoundationUi().TextHeight = 70;
    Settings().SiteUserID = 0;
    site_.online = false;
    StartUpdate(ScreenType::Actions);
    ASSERT_TRUE(Showing(4, 1));
    EXPECT_EQ(WizardScrollStep(), 2 * 70);
    const int steps = ScrollDown(4, 1);
    ASSERT_GE(steps, 1);
    EXPECT_FALSE(IsAboutCanvasVisible());
    Next();
    ExpectMessage(GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 119));
    EXPECT_TRUE(Showing(4, 1));
    ScrollUp(4, 1, steps);
}

// A page whose paragraphs stand apart by a few pixels, at a line height the
// step leaves a sliver of: each line must be drawn whole at some step, none
// passed over between two of them.
TEST_F(LongPagesTest, EveryLineOfAPageWithParagraphGapsIsShownAtSomeStep)
{
    Settings().SiteUserID = 0;
    site_.online = false;
    // First as a person sees it: the start's own line height.
    FoundationUi().TextHeight = GetCurrentFontTextHeight(QStringLiteral("gg"));
    StartUpdate(ScreenType::Actions);
    ASSERT_TRUE(Showing(4, 1));
    SaveWindowPicture(QStringLiteral("internet_update_offline.png"));
    const int usable = WizardState().ButtonsTop - FoundationUi().EditRowHeight - 5;
    // Two lines a step and a sliver of at most one pixel left over.
    const int textHeight = usable / 2;
    ASSERT_GT(textHeight, 5);
    FoundationUi().TextHeight = textHeight;
    WizardState().PageTextTop = 0;
    ShowWizardStep(true, false);
    ASSERT_TRUE(Showing(4, 1));

    // Each drawn line by its place on the page, whatever the step.
    std::map<int, QString> lines;
    const int firstLine = FoundationUi().EditRowHeight + 4;
    const QMetaObject::Connection watch = QObject::connect(
        Window().DetailedCanvas, &OVCanvas::TextDrawn, [&](const QRect& box, const QString& text) {
            if (box.top() >= firstLine && box.bottom() < WizardState().ButtonsTop) {
                lines[box.top() - firstLine - WizardState().PageTextTop] = text;
            }
        });
    ShowWizardStep(true, true);
    const int steps = ScrollDown(4, 1);
    QObject::disconnect(watch);
    ASSERT_GE(steps, 1);
    QString read;
    for (const auto& [place, text] : lines) {
        read += text + QLatin1Char(' ');
    }
    const QString written = GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 112);
    EXPECT_EQ(read.simplified().toStdString(), written.simplified().toStdString());
}

TEST_F(InternetWizardsTest, TheUploadSendsOnEveryNextAndEndsWithTheCloseBox)
{
    Show(ScreenType::Actions);
    StartSiteUploadWizard();
    Settle();
    ASSERT_TRUE(Showing(7, 1));
    SaveWindowPicture(QStringLiteral("site_upload_note.png"));
    EXPECT_TRUE(site_.calls.isEmpty());
    // The note's Next is the consent: pages 2 and 3 pass, page 4 sends.
    NextPastNote(*this);
    ASSERT_TRUE(Showing(7, 4));
    EXPECT_EQ(site_.calls, QStringList{QStringLiteral("SendRecordsToSite")});
    site_.uploadLines = {QStringLiteral("Sending table 3"), GetResourceText(193, 4)};
    Next();
    Next();
    EXPECT_TRUE(Showing(7, 4));
    EXPECT_EQ(site_.calls.count(QStringLiteral("SendRecordsToSite")), 3);
    SaveWindowPicture(QStringLiteral("site_upload_page4.png"));
    // Back passes pages 3 and 2 to the note, Next sends the next part.
    Back();
    EXPECT_TRUE(Showing(7, 1));
    EXPECT_EQ(site_.calls.count(QStringLiteral("SendRecordsToSite")), 3);
    NextPastNote(*this);
    EXPECT_TRUE(Showing(7, 4));
    EXPECT_EQ(site_.calls.count(QStringLiteral("SendRecordsToSite")), 4);
    CloseBox();
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_EQ(site_.calls.count(QStringLiteral("SendRecordsToSite")), 4);
}

TEST_F(InternetWizardsTest, WithoutTheUploadServiceThePageSaysNothingWasSent)
{
    ResetSiteWizardServices();
    StartSiteUploadWizard();
    Settle();
    NextPastNote(*this);
    ASSERT_TRUE(Showing(7, 4));
    EXPECT_EQ(PlaceholderSiteCalls(), QStringList{QStringLiteral("SendRecordsToSite")});
    EXPECT_GT(WizardState().PageTextEnd, 0);
}

class QuestionWizardTest : public InternetWizardsTest {
protected:
    void SetUp() override
    {
        InternetWizardsTest::SetUp();
        Show(ScreenType::Actions);
        Settings().SiteUserID = 5;
        Settings().UserEmail = QStringLiteral("old@example.org");
    }

    void StartQuestion()
    {
        StartQuestionWizard();
        Settle();
        ASSERT_TRUE(Showing(5, 1));
    }

    void TypeAddress(const QString& address)
    {
        Window().AFTextboxDetailed->clear();
        TypeIntoWizardTextBox(Window(), address);
    }

};

TEST_F(QuestionWizardTest, AnInvalidAddressIsRefusedAndLeavesTheSettingAlone)
{
    StartQuestion();
    TypeIntoWizardTextBox(Window(), QStringLiteral("Why?"));
    Next();
    ASSERT_TRUE(Showing(5, 2));
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("old@example.org"));
    for (const char* address : {"a@b.", "ab cd@ef.gh", "ab#c@ef.gh", "abc@defgh", "@abcd.ef", "ab@cd@ef.gh",
                                "ab@cd.ef,x@yz.ab", "ab@cd.ef;x@yz.ab", "ab@cd.ef\tBcc"}) {
        SCOPED_TRACE(address);
        TypeAddress(QString::fromLatin1(address));
        Next();
        ExpectMessage(GetResourceText(61, 135));
        EXPECT_TRUE(Showing(5, 2));
    }
    EXPECT_EQ(Settings().UserEmail, QStringLiteral("old@example.org"));
    EXPECT_FALSE(site_.calls.contains(QStringLiteral("SendPCQuestion")));
}

TEST_F(QuestionWizardTest, EachStateOfTheSiteKeepsOrPassesTheAddressPage)
{
    StartQuestion();
    TypeIntoWizardTextBox(Window(), QStringLiteral("How do I split an action?"));
    Next();
    ASSERT_TRUE(Showing(5, 2));

    // Not registered yet: the page stays, nothing is sent, but the new
    // address is kept.
    Settings().SiteUserID = 0;
    TypeAddress(QStringLiteral("new@example.org"));
    Next();
    EXPECT_TRUE(Showing(5, 2));
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_EQ(Settings().UserEmail, QStringLiteral("new@example.org"));
    EXPECT_EQ(StoredEmail(), QStringLiteral("new@example.org"));

    Settings().SiteUserID = 5;
    site_.online = false;
    Next();
    ExpectMessage(GetResourceText(61, 111));
    EXPECT_TRUE(Showing(5, 2));

    site_.online = true;
    site_.questionSent = false;
    Next();
    ExpectMessage(GetResourceText(193, 60));
    EXPECT_TRUE(Showing(5, 2));
    EXPECT_EQ(site_.calls.count(QStringLiteral("SendPCQuestion")), 1);

    site_.questionSent = true;
    Next();
    ASSERT_TRUE(Showing(5, 3));
    EXPECT_EQ(site_.question, QStringLiteral("How do I split an action?"));
    EXPECT_FALSE(WizardState().BackShown);
    EXPECT_FALSE(Window().AFTextboxDetailed->isVisible());
    Next();
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
}

TEST_F(QuestionWizardTest, BackKeepsTheAddressAndTheQuestion)
{
    StartQuestion();
    // Back on the question page does nothing.
    WizardBack();
    EXPECT_TRUE(Showing(5, 1));
    TypeIntoWizardTextBox(Window(), QStringLiteral("first line"));
    Next();
    TypeAddress(QStringLiteral("kept@example.org"));
    Back();
    ASSERT_TRUE(Showing(5, 1));
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("first line"));
    Next();
    ASSERT_TRUE(Showing(5, 2));
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("kept@example.org"));
    // The setting changes only with Next.
    EXPECT_EQ(Settings().UserEmail, QStringLiteral("old@example.org"));
}

TEST_F(QuestionWizardTest, TheQuestionBoxFillsThePageAndReadsFromTheRightInRightToLeft)
{
    for (const bool rtl : {false, true}) {
        FoundationUi().RightToLeftLayout = rtl;
        StartQuestion();
        const QPlainTextEdit& box = *Window().AFTextboxDetailed;
        const FoundationUiState& ui = FoundationUi();
        const QWidget& canvas = *Window().DetailedCanvas;
        EXPECT_EQ(box.pos(), canvas.pos() + QPoint(5, ui.EditRowHeight + ui.TextHeight + 4));
        EXPECT_EQ(box.width(), canvas.width() - 10);
        EXPECT_EQ(box.height(), WizardState().ButtonsTop - ui.EditRowHeight - ui.TextHeight - 8);
        EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_FALSE(box.isReadOnly());
        EXPECT_EQ(box.document()->defaultTextOption().alignment(), rtl ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(box.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        if (!rtl) {
            SaveWindowPicture(QStringLiteral("question_page1.png"));
        }
        CloseBox();
    }
}

TEST_F(QuestionWizardTest, TheTextBoxFollowsTheDialogWhenItIsDragged)
{
    StartQuestion();
    ExpectControlsFollowDrag(Window(), {Window().AFTextboxDetailed}, QPoint(-20, 15), [this] { Settle(); });
    TypeIntoWizardTextBox(Window(), QStringLiteral("q"));
    Next();
    ASSERT_TRUE(Showing(5, 2));
    ExpectControlsFollowDrag(Window(), {Window().AFTextboxDetailed}, QPoint(12, -9), [this] { Settle(); });
}

// The question typed through to its thanks page against the program's own
// site services, its request caught by a recording transport.
class SiteRoadTest : public WizardListTest {
protected:
    void InstallLayers() override
    {
        WizardListTest::InstallLayers();
        log_ = InstallRecordingTransport();
    }
    void SetUp() override
    {
        WizardListTest::SetUp();
        SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:9"));
        platform::SetConnectionStateSource([] { return std::optional<bool>(true); });
    }
    void TearDown() override
    {
        platform::SetConnectionStateSource([] { return std::optional<bool>(); });
        WizardListTest::TearDown();
    }

    std::shared_ptr<RecordingTransport::Log> log_;
};

TEST_F(SiteRoadTest, TheQuestionIsTypedThroughToTheThanksPage)
{
    Show(ScreenType::Actions);
    Settings().SiteUserID = 31;
    Settings().UserEmail.clear();
    StartQuestionWizard();
    Settle();
    TypeIntoWizardTextBox(Window(), QStringLiteral("Can I print a budget?"));
    Next();
    ASSERT_TRUE(WizardState().Page == 2);
    TypeIntoWizardTextBox(Window(), QStringLiteral("dana@example.org"));
    SaveWindowPicture(QStringLiteral("question_page2.png"));
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    ASSERT_EQ(log_->sent.size(), 1u);
    const QUrl sent = log_->sent[0].address;
    EXPECT_EQ(sent.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(sent.path().endsWith(QStringLiteral("/CBPCQuestion.asp")));
    const QUrlQuery query(sent);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("Email"), QUrl::FullyDecoded), QStringLiteral("dana@example.org"));
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("Question")).isEmpty());
    EXPECT_EQ(StoredEmail(), QStringLiteral("dana@example.org"));
    // A second question while the first is still loading: the slot is busy.
    Next();
    StartQuestionWizard();
    Settle();
    Next();
    Next();
    ExpectMessage(GetResourceText(193, 60));
    EXPECT_EQ(log_->sent.size(), 1u);
}

TEST_F(SiteRoadTest, TheViewBarSwitchesPagesAndOpensTheShownPagesLayout)
{
    FrmMain& w = Window();
    ViewEnhancedClick();
    Settle();
    ASSERT_EQ(w.MainView, 1);
    QTest::mouseClick(w.FB2Canvas, Qt::LeftButton, {}, QPoint(34 + 10, 10));
    Settle();
    EXPECT_EQ(w.MainView, 2);
    EXPECT_FALSE(WizardState().FrameShown);
    QTest::mouseClick(w.FB2Canvas, Qt::LeftButton, {}, QPoint(34 + 12, 9));
    Settle();
    EXPECT_EQ(WizardState().Kind, 14);
    EXPECT_TRUE(WizardState().FrameShown);
    // The chooser opens at the press.
    EXPECT_EQ(w.DetailedCanvas->mapToGlobal(QPoint(0, 0)), w.FB2Canvas->mapToGlobal(QPoint(34 + 12, 9)));
}

// The upload's page with the program's own upload behind it: Next past
// the note posts the records the site does not have, the page names the
// last table read and says the part was sent, and Next while that part
// still loads sends nothing more.
TEST_F(SiteRoadTest, TheUploadPagePostsTheRecordsTheSiteDoesNotHaveAndSaysSo)
{
    Settings().SiteUserID = 4711;
    upload_test::MarkEverythingSent();
    for (int i = 0; i < 3; ++i) {
        upload_test::AddRecord(TableNumber::Persons, {{0, 4100 + i}, {4, QStringLiteral("Guest %1").arg(i)}});
    }
    // The page's lines as the upload gives them to the wizard.
    QStringList lines;
    const auto upload = SiteWizardServices().SendRecordsToSite;
    SiteWizardServices().SendRecordsToSite = [&lines, upload] { return lines = upload(); };
    Show(ScreenType::Actions);
    StartSiteUploadWizard();
    Settle();
    for (int i = 0; i < 20 && WizardState().Page == 1; ++i) {
        Next();
    }
    ASSERT_EQ(WizardState().Kind, 7);
    ASSERT_EQ(WizardState().Page, 4);
    ASSERT_EQ(log_->sent.size(), 1u);
    ASSERT_TRUE(log_->sent[0].formBody.has_value());
    const std::vector<upload_test::SentItem> batch = upload_test::SiteReadsBody(*log_->sent[0].formBody);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_TRUE(batch[2].values().contains(QStringLiteral("|Guest 2|")));
    EXPECT_EQ(InternetState().UploadedRecordCount, 3);
    // The last table read (the deletions' table, after the persons) and
    // "sent".
    EXPECT_EQ(lines, (QStringList{GetResourceText(193, 10) + QStringLiteral(" 18"), GetResourceText(193, 4)}));
    EXPECT_GT(WizardState().PageTextEnd, 0);
    SaveWindowPicture(QStringLiteral("site_upload_sent.png"));

    // The part still loads: Next sends nothing more.
    Next();
    EXPECT_EQ(log_->sent.size(), 1u);
    EXPECT_EQ(WizardState().Page, 4);
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
