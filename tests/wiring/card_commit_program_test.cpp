// The card commit from the running program's detail window, used with the
// mouse: a new action on a card, the card-charge group chosen and its
// values typed, the card button pressed; the local test site receives the
// commit with the typed card, and the window shows the commit under way.
// Then the whole chain through the site's real replies: the registration
// that goes first, an approval that saves, a decline, a reply that comes
// when the window has moved on, and the requests that never get a page.
#include "detail_window_presses.h"
#include "list_presses.h"
#include "save_fixture.h"

#include "../internet/sync_items.h"
#include "test_site.h"

#include "datastore/settings_state.h"
#include "foundation/scrambling.h"
#include "foundation/secret_texts.h"
#include "internet/card_commit.h"
#include "internet/internet_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "lists/row_selection.h"
#include "shell/screen_switching.h"
#include "platform/net/site_transport.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"
#include "wizards/site_wizard_services.h"

#include <QImage>

namespace {

using namespace save_test;
using namespace test_site;

const QString kCardNumber = QStringLiteral("4580222233334444");
const QString kCvv = QStringLiteral("6190");
const QString kAccountNum = QStringLiteral("5512-9");

class CardCommitProgramTest : public DetailPresses<SaveTest> {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // A card of the kind whose charges the site commits.
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().AccountsHandle;
        ASSERT_TRUE(db::FindFirst(h, 0, kCard));
        ASSERT_TRUE(db::EditRecord(h));
        ASSERT_TRUE(db::SetField(h, 4, 128));
        ASSERT_TRUE(db::SetField(h, 11, EncodeSecretText(kAccountNum)));
        ASSERT_TRUE(db::UpdateRecord(h));
        CloseAccountsDatabase();
        site_ = std::make_unique<TestSite>();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
        Restart();
        ASSERT_TRUE(StartAndSettle());
        // Read when the program's transport is made, at its first request.
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
        InternetState().Transport.reset();
        Settings().SiteUserID = 4711;
    }
    void TearDown() override
    {
        // A held reply goes with its transport.
        InternetState().Transport.reset();
        site_.reset();
        SaveTest::TearDown();
    }

    // A new action on the card with its card-charge values typed: the
    // card-charge group puts the Actions screen in its card-charge entry,
    // where More sends the charge and the card button is hidden.
    void EnterCardCharge()
    {
        OpenNewAction();
        PressField(3);
        Choose(kCard);
        // A card's own pay type (7) waits for a value the program never
        // has: another of the card's pay types.
        PressField(5);
        Choose(8);
        ScrollTo(20);
        PressField(20);
        Choose(2);
        ASSERT_EQ(Shell().CurrentScreenSubType, 5);
        ASSERT_EQ(Fld(37).Visible, 0);
        TypeCardValues();
    }

    // A stored action of the card opened from the Actions list, its
    // card-charge values typed: outside the entry, the card button shows.
    void EnterStoredCardCharge()
    {
        OpenNewAction();
        PressField(3);
        Choose(kCard);
        PressField(5);
        Choose(8);
        FillOneLine(QStringLiteral("120"));
        PressOk();
        ASSERT_EQ(Actions().size(), 1u);
        ASSERT_FALSE(Window().DetailedCanvas->isVisible());
        // Opened as a double press on its row opens it.
        Shell().CurrentScreenType = ScreenType::Actions;
        ShowScreen();
        Settle();
        int row = 0;
        while (row < kListRowSlots && ListsState().RowRecordID[std::size_t(row)] <= 0) {
            ++row;
        }
        ASSERT_LT(row, kListRowSlots) << "the stored action has no row";
        FastEditRecord(row);
        Settle();
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
        ASSERT_EQ(DetailState().DetailMode, 1);
        ScrollTo(20);
        PressField(20);
        Choose(2);
        ASSERT_NE(Shell().CurrentScreenSubType, 5);
        ASSERT_NE(Fld(37).Visible, 0);
        TypeCardValues();
    }

    void TypeCardValues()
    {
        Type(25, QStringLiteral("Ann Lee"));
        Type(29, kCardNumber);
        PressField(31);
        ChooseFirst();
        PressField(32);
        ChooseFirst();
        Type(34, kCvv);
    }

    // The typed charge in the Actions screen's card-charge entry (sub-mode
    // 5): the card button hidden, and the second card button too while no
    // operation has a result. The window is at its first screenful: More
    // shows the card's fields and sends the charge.
    void EnterCardChargeEntry()
    {
        EnterCardCharge();
        // Back to the first screenful, with More while it sends nothing.
        Shell().CurrentScreenSubType = 2;
        PressMore();
        Shell().CurrentScreenSubType = 5;
        ASSERT_EQ(Fld(37).Visible, 0);
        ASSERT_EQ(Fld(38).Visible, 0);
        ASSERT_EQ(Fld(23).Code, 999);
    }

    void PressCancel()
    {
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(DetailState().CancelButtonLeft + Fonts().DetailButtonWidth / 2,
                                 DetailState().DetailButtonsTop + 4));
        Settle();
        ASSERT_FALSE(Window().DetailedCanvas->isVisible());
    }

    static ScriptedAnswer Answer(const QByteArray& body)
    {
        ScriptedAnswer a;
        a.body = body;
        return a;
    }
    static ScriptedAnswer Held(const QByteArray& body = QByteArrayLiteral("OK"))
    {
        ScriptedAnswer a = Answer(body);
        a.mode = ScriptedAnswer::Mode::Hold;
        return a;
    }

    // The requests of the script that reached the site, in order.
    QList<RecordedRequest> RequestsOf(const QByteArray& path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : site_->Requests()) {
            if (r.path == path) {
                out.append(r);
            }
        }
        return out;
    }

    // The field's box as the window shows it now.
    QImage FieldPicture(int index)
    {
        const DetailField& f = Fld(index);
        const DetailPage& p = Page(0);
        return Window().DetailedCanvas->Grab(f.Left, p.Top + f.Top - p.ScrollOffset, f.Right - f.Left,
                                             f.Bottom - f.Top);
    }
    // How many of the picture's pixels are darker than its lightest.
    static int InkIn(const QImage& picture)
    {
        int lightest = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                lightest = std::max(lightest, qGray(picture.pixel(x, y)));
            }
        }
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ink += qGray(picture.pixel(x, y)) < lightest - 96 ? 1 : 0;
            }
        }
        return ink;
    }

    // The card button pressed on the typed charge by a copy not registered
    // yet: the registration goes first, and the site holds its answer, the
    // number 123456 (and then the commit's).
    void PressCardButtonUnregistered()
    {
        Settings().SiteUserID = 0;
        site_->Script(QStringLiteral("InternetReg.asp"), Held("123456"));
        site_->Script(QStringLiteral("CCCommit.asp"), Held());
        EnterCardCharge();
        PressMore();
        ASSERT_TRUE(WaitUntil([&] { return site_->HeldCount() == 1; }));
    }

    // The card commit's reply has come and been handled.
    static bool CommitAnswered()
    {
        bool seen = false;
        for (const SiteRequestSlot& slot : InternetState().RequestSlots) {
            if (slot.RequestType == SiteRequestType::CardCommit) {
                seen = true;
                if (slot.Status != RequestSlotStatus::Free || slot.RequestSerial != 0) {
                    return false;
                }
            }
        }
        return seen;
    }

    std::unique_ptr<TestSite> site_;
};

TEST_F(CardCommitProgramTest, TheCardButtonSendsTheTypedCardToTheSite)
{
    ASSERT_NO_FATAL_FAILURE(EnterStoredCardCharge());
    ASSERT_NE(Fld(31).Code, 0);
    ASSERT_NE(Fld(32).Code, 0);
    ScrollTo(37);
    PressField(37);
    EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
    EXPECT_TRUE(PlaceholderSiteCalls().isEmpty()) << PlaceholderSiteCalls().join(' ').toStdString();
    EXPECT_EQ(Fld(23).Code, 998);
    EXPECT_EQ(Fld(23).Text, GetResourceText(181, 998));
    SaveWindowPicture(QStringLiteral("card_commit_sent.png"));
    ASSERT_TRUE(WaitUntil([&] { return !site_->Requests().isEmpty(); }));
    const RecordedRequest r = site_->Requests()[0];
    EXPECT_EQ(r.path, "/CCCommit.asp");
    EXPECT_EQ(sync_items::SiteReadsLogin(r.QueryValue("Num")), kCardNumber);
    EXPECT_EQ(sync_items::SiteReadsLogin(r.QueryValue("CVV")), kCvv);
    EXPECT_EQ(r.QueryValue("Name"), "Ann+Lee");
    EXPECT_EQ(r.QueryValue("OpCode"), "1");
    EXPECT_EQ(r.QueryValue("ActionID"), Fld(117).Text.toLatin1());
    EXPECT_NE(r.QueryValue("ActionID"), "0");
    EXPECT_EQ(r.QueryValue("Month"), Fld(31).Text.toLatin1());
    EXPECT_EQ(r.QueryValue("Year"), Fld(32).Text.toLatin1());
    EXPECT_EQ(r.QueryValue("Sum"), Fld(17).Text.toLatin1());
    EXPECT_FALSE(r.rawQuery.contains(kCardNumber.toLatin1()));
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('|').toStdString();
}

// The card-charge group of a new action on a card that charges cards is
// the Actions screen's card-charge entry: another group leaves it, the
// window's closing too, and a stored action's charge is no entry.
TEST_F(CardCommitProgramTest, TheCardChargeGroupOfANewActionIsTheCardChargeEntry)
{
    const quint8 before = Shell().CurrentScreenSubType;
    ASSERT_NO_FATAL_FAILURE(EnterCardCharge());
    EXPECT_EQ(Fld(38).Visible, 0) << "no operation yet";
    ScrollTo(20);
    PressField(20);
    Choose(1);
    EXPECT_EQ(Shell().CurrentScreenSubType, before);
    ScrollTo(20);
    PressField(20);
    Choose(2);
    EXPECT_EQ(Shell().CurrentScreenSubType, 5);
    EXPECT_EQ(Fld(37).Visible, 0);
    PressCancel();
    EXPECT_EQ(Shell().CurrentScreenSubType, before);
    EXPECT_FALSE(DetailState().InCardChargeEntry);
}

TEST_F(CardCommitProgramTest, TheCardChargeEntrySendsWithMoreAndItsReplyBelongsToThatWindowOnly)
{
    EnterCardCharge();
    // The site holds its answer, so the commit stays under way while the
    // window is looked at.
    ScriptedAnswer held;
    held.mode = ScriptedAnswer::Mode::Hold;
    site_->Script(QStringLiteral("CCCommit.asp"), held);
    // The Actions screen's card-charge entry: More sends the charge.
    Shell().CurrentScreenSubType = 5;
    PressMore();
    ASSERT_TRUE(WaitUntil([&] { return !site_->Requests().isEmpty(); }));
    const RecordedRequest r = site_->Requests()[0];
    EXPECT_EQ(r.QueryValue("OpCode"), "2");
    EXPECT_EQ(sync_items::SiteReadsLogin(r.QueryValue("Account")), kAccountNum);
    EXPECT_EQ(Fld(23).Code, 998);
    const SiteRequestSlot& slot = InternetState().RequestSlots[1];
    EXPECT_TRUE(IsCommitOfShownAction(slot));
    // The window cancelled: a reply now belongs to no action shown.
    QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                      QPoint(DetailState().CancelButtonLeft + Fonts().DetailButtonWidth / 2,
                             DetailState().DetailButtonsTop + 4));
    Settle();
    ASSERT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_FALSE(IsCommitOfShownAction(slot));
}

// An unregistered copy registers first; the site's number comes back and
// the commit follows with it, while the window still shows the charge.
TEST_F(CardCommitProgramTest, AnUnregisteredCopyCommitsAfterTheRegistrationReplyWhileTheWindowIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(PressCardButtonUnregistered());
    ASSERT_EQ(RequestsOf("/InternetReg.asp").size(), 1);
    EXPECT_EQ(RequestsOf("/InternetReg.asp")[0].QueryValue("FW"), "22");
    EXPECT_EQ(Fld(23).Code, 998);
    EXPECT_EQ(Fld(23).Text, GetResourceText(193, 1));

    site_->Release();
    ASSERT_TRUE(WaitUntil([&] { return RequestsOf("/CCCommit.asp").size() == 1; }));
    EXPECT_EQ(Settings().SiteUserID, 123456);
    const RecordedRequest r = RequestsOf("/CCCommit.asp")[0];
    EXPECT_EQ(r.QueryValue("CBUnique"), "123456");
    EXPECT_EQ(r.QueryValue("OpCode"), "2");
    EXPECT_EQ(sync_items::SiteReadsLogin(r.QueryValue("Num")), kCardNumber);
    EXPECT_EQ(Fld(23).Code, 998);
    EXPECT_EQ(Fld(23).Text, GetResourceText(181, 998));
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::None);
}

TEST_F(CardCommitProgramTest, ARegistrationReplyAfterTheWindowWasClosedSendsNoCommit)
{
    ASSERT_NO_FATAL_FAILURE(PressCardButtonUnregistered());
    PressCancel();

    site_->Release();
    ASSERT_TRUE(WaitUntil([] { return Settings().SiteUserID == 123456; }));
    // The finish step that stored the number is over: a commit it sent
    // would be the request under way now.
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    EXPECT_TRUE(RequestsOf("/CCCommit.asp").isEmpty());
    EXPECT_TRUE(Actions().empty());
}

TEST_F(CardCommitProgramTest, AnApprovalInTheCardChargeEntrySavesTheActionWithoutTheUsersOk)
{
    site_->Script(QStringLiteral("CCCommit.asp"), Answer("OK990TID4711TAuth4433221"));
    // The card-charge group of a new action on the card enters the entry.
    ASSERT_NO_FATAL_FAILURE(EnterCardChargeEntry());
    const quint8 listSubMode = DetailState().CardEntryReturnSubMode;
    ASSERT_NE(listSubMode, 5);
    // The save that completes the approval wants a category line.
    FillOneLine(QStringLiteral("120"));
    ASSERT_EQ(Shell().CurrentScreenSubType, 5);
    PressMore();
    ASSERT_TRUE(WaitUntil([&] { return !Actions().empty(); }))
        << messages_.Texts().join('|').toStdString() << MessagePanel().MessageText.toStdString();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    // Saved (in sub-mode 6) without the user's OK; the window closed, the
    // screen is back at the sub-mode it had before the entry.
    EXPECT_EQ(Shell().CurrentScreenSubType, listSubMode);
    const std::vector<ActionRecord> actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].AccountID, kCard);
    // The card-charge text keeps the site's authorisation and the approval;
    // the card number only encrypted, the CVV not at all.
    const QStringList charge = actions[0].CheckNum.split(QLatin1Char(','));
    ASSERT_EQ(charge.size(), 10) << actions[0].CheckNum.toStdString();
    EXPECT_EQ(charge[7], QStringLiteral("4433221"));
    EXPECT_EQ(charge[8], QStringLiteral("990"));
    EXPECT_EQ(DecodeStoredText(charge[2]), kCardNumber);
    EXPECT_TRUE(charge[6].isEmpty());
    EXPECT_FALSE(actions[0].CheckNum.contains(kCardNumber));
    EXPECT_FALSE(actions[0].CheckNum.contains(kCvv));
    SaveWindowPicture(QStringLiteral("card_commit_approved.png"));
}

// A reply that is no approval: the result in field 23, and the second card
// button (field 38) shown and drawn; nothing saved, the entry goes on.
TEST_F(CardCommitProgramTest, AReplyThatIsNoApprovalShowsTheSecondCardButton)
{
    struct Case {
        const char* reply;
        qint32 result;
        QString status;
        QString authorisation;
    };
    const Case cases[] = {
        {"OK004", 4, GetResourceText(181, 4), QString()},
        {"OK991TID777TAuth12", 991, GetResourceText(181, 991) + QStringLiteral("777"), QStringLiteral("12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        site_->Script(QStringLiteral("CCCommit.asp"), Held(c.reply));
        ASSERT_NO_FATAL_FAILURE(EnterCardChargeEntry());
        PressMore();
        ASSERT_TRUE(WaitUntil([&] { return site_->HeldCount() == 1; }));
        const int blank = InkIn(FieldPicture(38));
        site_->Release();
        ASSERT_TRUE(WaitUntil([] { return Fld(23).Code != 998; }));
        EXPECT_EQ(Fld(23).Code, c.result);
        EXPECT_EQ(Fld(23).Text, c.status);
        EXPECT_EQ(Fld(36).Text, c.authorisation);
        EXPECT_NE(Fld(38).Visible, 0);
        EXPECT_EQ(Fld(38).Text, GetScreenText(106));
        EXPECT_GT(InkIn(FieldPicture(38)), blank + 20) << "the button's text is drawn";
        EXPECT_TRUE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(Shell().CurrentScreenSubType, 5);
        EXPECT_TRUE(Actions().empty());
        SaveWindowPicture(QStringLiteral("card_commit_not_approved_%1.png").arg(c.result));
        PressCancel();
    }
}

// The commit's reply comes after the user left its window: the approval
// saves nothing, and the action the window shows now keeps its own state.
TEST_F(CardCommitProgramTest, AReplyAfterTheWindowMovedOnChangesNothing)
{
    // A charge saved before, never sent to the site: typed in the entry,
    // then another group chosen, which leaves it.
    EnterCardCharge();
    ScrollTo(20);
    PressField(20);
    Choose(1);
    ASSERT_NE(Shell().CurrentScreenSubType, 5);
    PressMore();
    FillOneLine(QStringLiteral("80"));
    PressOk();
    const std::vector<ActionRecord> before = Actions();
    ASSERT_EQ(before.size(), 1u);
    const qint32 saved = before[0].ActionID;

    struct Case {
        const char* name;
        std::function<void()> moveOn;
        bool windowShown;
    };
    const Case cases[] = {
        // The screen kept in the card-charge entry, where an approval saves.
        {"the window cancelled", [] { Shell().CurrentScreenSubType = 5; }, false},
        {"another action opened in the card-charge entry",
         [&] {
             OpenEdit(saved);
             Shell().CurrentScreenSubType = 5;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site_->Script(QStringLiteral("CCCommit.asp"), Held("OK990TID4711TAuth4433221"));
        ASSERT_NO_FATAL_FAILURE(EnterCardChargeEntry());
        FillOneLine(QStringLiteral("120"));
        PressMore();
        ASSERT_TRUE(WaitUntil([&] { return site_->HeldCount() == 1; }));
        PressCancel();
        c.moveOn();
        const QString shownStatus = Fld(23).Text;
        const QString shownAuthorisation = Fld(36).Text;

        site_->Release();
        ASSERT_TRUE(WaitUntil(CommitAnswered));
        Settle();
        EXPECT_EQ(Window().DetailedCanvas->isVisible(), c.windowShown);
        EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
        const std::vector<ActionRecord> after = Actions();
        ASSERT_EQ(after.size(), 1u) << "the charge the user cancelled is not saved";
        EXPECT_EQ(after[0].CheckNum, before[0].CheckNum);
        if (c.windowShown) {
            EXPECT_EQ(Fld(117).Text, QString::number(saved));
            EXPECT_EQ(Fld(23).Code, 999);
            EXPECT_EQ(Fld(23).Text, shownStatus);
            EXPECT_EQ(Fld(36).Text, shownAuthorisation);
            EXPECT_EQ(Shell().CurrentScreenSubType, 5);
            PressCancel();
        }
    }
}

// The card button, outside the card-charge entry: the site's answer stands
// in the window, and the user saves with OK.
TEST_F(CardCommitProgramTest, TheCardButtonsApprovalStandsInTheWindowUntilOkSavesIt)
{
    site_->Script(QStringLiteral("CCCommit.asp"), Answer("OK990TID4711TAuth4433221"));
    ASSERT_NO_FATAL_FAILURE(EnterStoredCardCharge());
    const quint8 subMode = Shell().CurrentScreenSubType;
    ASSERT_NE(subMode, 5);
    ScrollTo(37);
    ASSERT_GT(InkIn(FieldPicture(37)), 20);
    ASSERT_GT(InkIn(FieldPicture(38)), 20);
    PressField(37);
    ASSERT_TRUE(WaitUntil([] { return Fld(23).Code != 998; }));
    EXPECT_EQ(Fld(23).Code, 990);
    EXPECT_EQ(Fld(23).Text, GetResourceText(181, 990) + QStringLiteral("4711"));
    EXPECT_EQ(Fld(36).Text, QStringLiteral("4433221"));
    EXPECT_EQ(Fld(37).Visible, 0);
    EXPECT_EQ(Fld(38).Visible, 0);
    EXPECT_EQ(InkIn(FieldPicture(37)), 0) << "the hidden card buttons are no longer drawn";
    EXPECT_EQ(InkIn(FieldPicture(38)), 0);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenSubType, subMode);
    EXPECT_FALSE(Actions()[0].CheckNum.contains(QStringLiteral("990"))) << "nothing saved before OK";
    SaveWindowPicture(QStringLiteral("card_commit_button_approved.png"));

    PressOk();
    const std::vector<ActionRecord> actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    const QStringList charge = actions[0].CheckNum.split(QLatin1Char(','));
    ASSERT_EQ(charge.size(), 10);
    EXPECT_EQ(charge[7], QStringLiteral("4433221"));
    EXPECT_EQ(charge[8], QStringLiteral("990"));
}

// No page comes back: a site whose certificate the program refuses, and a
// site that never answers (its wait ends on the test's timers). The window
// says the operation did not go through and offers the second card button;
// nothing is saved and no message box stands in the way.
TEST_F(CardCommitProgramTest, ACommitWithoutAPageShowsThatItDidNotGoThrough)
{
    TestSite stranger(TestSite::Identity::OtherAuthority);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"a refused certificate",
         [&] { SetRegistryValue(QStringLiteral("SiteAddress"), stranger.Address()); },
         [&] {
             ASSERT_TRUE(WaitUntil(CommitAnswered));
             EXPECT_GE(stranger.HandshakesStarted(), 1);
             EXPECT_TRUE(stranger.Requests().isEmpty());
         }},
        {"a site that never answers",
         [&] {
             SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
             ScriptedAnswer never;
             never.mode = ScriptedAnswer::Mode::Never;
             site_->Script(QStringLiteral("CCCommit.asp"), never);
         },
         [&] {
             ASSERT_TRUE(WaitUntil([&] { return RequestsOf("/CCCommit.asp").size() == 1; }));
             timers_.Advance(platform::SiteTransportLimits{}.timeoutMs - 1000);
             Settle();
             ASSERT_EQ(Fld(23).Code, 998) << "still waiting a second before the limit";
             timers_.Advance(1000);
             ASSERT_TRUE(WaitUntil(CommitAnswered));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ASSERT_NO_FATAL_FAILURE(EnterCardChargeEntry());
        FillOneLine(QStringLiteral("120"));
        PressMore();
        EXPECT_EQ(Fld(23).Code, 998);
        ASSERT_NO_FATAL_FAILURE(c.wait());
        Settle();
        EXPECT_EQ(Fld(23).Code, 997);
        EXPECT_EQ(Fld(23).Text, GetResourceText(181, 997));
        EXPECT_GT(InkIn(FieldPicture(23)), 20);
        EXPECT_NE(Fld(38).Visible, 0);
        EXPECT_GT(InkIn(FieldPicture(38)), 20);
        EXPECT_TRUE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(Shell().CurrentScreenSubType, 5);
        EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
        EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('|').toStdString();
        EXPECT_TRUE(Actions().empty());
        SaveWindowPicture(QStringLiteral("card_commit_no_page_%1.png").arg(&c - cases));
        PressCancel();
    }
}

// The newest-version check and a card commit, both waiting for one
// registration, in either order: neither pushes the other aside. The
// commit goes out after the registration reply (with its number), the
// check once the commit's reply has come, and nothing asks "busy".
TEST_F(CardCommitProgramTest, AVersionCheckAndACardCommitWaitingForOneRegistrationBothRun)
{
    for (const bool checkFirst : {true, false}) {
        SCOPED_TRACE(checkFirst ? "the check first" : "the commit first");
        site_ = std::make_unique<TestSite>();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
        InternetState().Transport.reset();
        InternetState().PendingSiteFollowUp = SiteFollowUp::None;
        InternetState().VersionCheckBesideCommit = false;
        if (checkFirst) {
            Settings().SiteUserID = 0;
            site_->Script(QStringLiteral("InternetReg.asp"), Held("123456"));
            site_->Script(QStringLiteral("CCCommit.asp"), Held());
            EnterCardCharge();
            ChooseMenuItem(QStringLiteral("OnlineUpgrade"));
            Settle();
            ASSERT_TRUE(WaitUntil([&] { return site_->HeldCount() == 1; }));
            PressMore();
        } else {
            ASSERT_NO_FATAL_FAILURE(PressCardButtonUnregistered());
            ChooseMenuItem(QStringLiteral("OnlineUpgrade"));
            Settle();
        }
        EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
        EXPECT_EQ(RequestsOf("/InternetReg.asp").size(), 1);

        site_->Release();
        ASSERT_TRUE(WaitUntil([&] { return RequestsOf("/CCCommit.asp").size() == 1 && site_->HeldCount() == 1; }))
            << "status: " << Fld(23).Text.toStdString();
        EXPECT_EQ(RequestsOf("/CCCommit.asp")[0].QueryValue("CBUnique"), "123456");
        EXPECT_EQ(Fld(23).Code, 998);
        // The check waits while the commit is under way ...
        EXPECT_TRUE(RequestsOf("/LastVersion.asp").isEmpty());
        site_->Release();
        // ... and goes out after its reply.
        ASSERT_TRUE(WaitUntil([&] { return RequestsOf("/LastVersion.asp").size() == 1; }));
        EXPECT_EQ(RequestsOf("/InternetReg.asp").size(), 1);
        EXPECT_EQ(RequestsOf("/CCCommit.asp").size(), 1);
        // The check's own reply handled.
        ASSERT_TRUE(WaitUntil([] { return InternetState().CurrentRequestSlot == 0; }));
        Settle();
        if (IsAboutCanvasVisible()) {
            CloseMessagePanel();
        }
        if (Window().DetailedCanvas->isVisible()) {
            PressCancel();
        }
        InternetState().Transport.reset();
    }
}

// Two new actions of one sum are both sent as ActionID "0": the reply of
// the first window's commit is not the second window's, although the
// second shows the same card, number and sum.
TEST_F(CardCommitProgramTest, TheFirstNewActionsReplyIsNotAnotherNewActionsOfTheSameSum)
{
    site_->Script(QStringLiteral("CCCommit.asp"), Held("OK990TID4711TAuth4433221"));
    ASSERT_NO_FATAL_FAILURE(EnterCardChargeEntry());
    FillOneLine(QStringLiteral("120"));
    PressMore();
    ASSERT_TRUE(WaitUntil([&] { return site_->HeldCount() == 1; }));
    EXPECT_EQ(RequestsOf("/CCCommit.asp")[0].QueryValue("ActionID"), "0");
    const SiteRequestSlot sent = InternetState().RequestSlots[1];
    ASSERT_EQ(sent.RequestType, SiteRequestType::CardCommit);
    EXPECT_TRUE(IsCommitOfShownAction(sent));
    PressCancel();

    // A second new action, typed alike.
    ASSERT_NO_FATAL_FAILURE(EnterCardChargeEntry());
    FillOneLine(QStringLiteral("120"));
    ASSERT_EQ(CardCommitActionValue(), sent.CardActionValue);
    ASSERT_EQ(Fld(17).Text, sent.CardSum);
    EXPECT_FALSE(IsCommitOfShownAction(sent));
    // The first charge's approval comes: the second window is left as it is.
    site_->Release();
    ASSERT_TRUE(WaitUntil([&] { return CommitAnswered(); }));
    Settle();
    EXPECT_EQ(Fld(23).Code, 999);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_TRUE(Actions().empty());
    PressCancel();
}

}  // namespace
