// The card commit from the running program's detail window, used with the
// mouse: a new action on a card, the card-charge group chosen and its
// values typed, the card button pressed; the local test site receives the
// commit with the typed card, and the window shows the commit under way.
#include "detail_window_presses.h"
#include "save_fixture.h"

#include "../internet/sync_items.h"
#include "test_site.h"

#include "datastore/settings_state.h"
#include "foundation/secret_texts.h"
#include "internet/card_commit.h"
#include "internet/internet_state.h"
#include "language/language_tables.h"
#include "platform/net/site_transport.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "wizards/site_wizard_services.h"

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

    // A new action on the card with its card-charge values typed.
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
        ASSERT_NE(Fld(37).Visible, 0);
        Type(25, QStringLiteral("Ann Lee"));
        Type(29, kCardNumber);
        PressField(31);
        ChooseFirst();
        PressField(32);
        ChooseFirst();
        Type(34, kCvv);
    }

    std::unique_ptr<TestSite> site_;
};

TEST_F(CardCommitProgramTest, TheCardButtonSendsTheTypedCardToTheSite)
{
    EnterCardCharge();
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
    EXPECT_EQ(r.QueryValue("ActionID"), "0");
    EXPECT_EQ(r.QueryValue("Month"), Fld(31).Text.toLatin1());
    EXPECT_EQ(r.QueryValue("Year"), Fld(32).Text.toLatin1());
    EXPECT_EQ(r.QueryValue("Sum"), Fld(17).Text.toLatin1());
    EXPECT_FALSE(r.rawQuery.contains(kCardNumber.toLatin1()));
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('|').toStdString();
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

}  // namespace
