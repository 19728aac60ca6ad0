// The site's answer to a card charge on the running program: a new action on
// a card, its charge typed into the detail window while the Actions screen
// is in its card-charge mode, sent with More to the local test site. An
// approval completes the save through the window's own OK; a refusal leaves
// the window open with its result and saves nothing.
#include "detail_window_presses.h"
#include "save_fixture.h"

#include "test_site.h"

#include "datastore/settings_state.h"
#include "foundation/secret_texts.h"
#include "internet/internet_state.h"
#include "language/language_tables.h"
#include "platform/net/site_transport.h"
#include "shell/message_panel.h"

namespace {

using namespace save_test;
using namespace test_site;

class CardReplySaveTest : public DetailPresses<SaveTest> {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // A card of the type whose charges the site commits, its number known.
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        const db::Handle accounts = DataStore().AccountsHandle;
        AccountRecord card;
        ASSERT_TRUE(db::FindFirst(accounts, 0, kCard));
        ReadRecordInto(accounts, card);
        card.CreditCardTypeID = 128;
        card.Num = EncodeSecretText(QStringLiteral("7731-4"));
        ASSERT_TRUE(db::EditRecord(accounts) && WriteRecordFrom(accounts, card) && db::UpdateRecord(accounts));
        CloseAccountsDatabase();
        // The accounts' lists filled again as at a start.
        Restart();
        ASSERT_TRUE(StartAndSettle());
        SetRegistryValue(QStringLiteral("SiteAddress"), site_.Address());
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
        InternetState().Transport.reset();
        Settings().SiteUserID = 802;
    }
    void TearDown() override
    {
        InternetState().Transport.reset();
        SaveTest::TearDown();
    }

    // A new action on the card with one of its pay types and a line, its
    // charge typed and sent with More in the card-charge mode; the site
    // answers as scripted.
    void SendCardCharge(const QByteArray& answer)
    {
        ScriptedAnswer reply;
        reply.body = answer;
        site_.Script(QStringLiteral("CCCommit.asp"), reply);
        OpenNewAction();
        PressField(3);
        Choose(kCard);
        PressField(5);
        Choose(8);
        FillOneLine(QStringLiteral("250"));
        ScrollTo(20);
        PressField(20);
        Choose(2);
        Type(25, QStringLiteral("Dana Roe"));
        Type(29, QStringLiteral("4580111122223333"));
        PressField(31);
        ChooseFirst();
        PressField(32);
        ChooseFirst();
        Shell().CurrentScreenSubType = 5;
        PressMore();
        ASSERT_TRUE(WaitUntil([&] { return !site_.Requests().isEmpty(); }));
        ASSERT_TRUE(WaitUntil([] {
            return InternetState().CurrentRequestSlot == 0 && DetailState().DetailFieldTable[23].Code != 998;
        }));
        Settle();
    }

    TestSite site_;
};

TEST_F(CardReplySaveTest, AnApprovalSavesTheActionThroughTheWindowsOk)
{
    SendCardCharge("OK990TID31337TAuth4433221");
    EXPECT_EQ(site_.Requests()[0].QueryValue("OpCode"), "2");
    EXPECT_EQ(Fld(23).Code, 990);
    EXPECT_EQ(Fld(23).Text, GetResourceText(181, 990) + QStringLiteral("31337"));
    EXPECT_EQ(Fld(36).Text, QStringLiteral("4433221"));
    EXPECT_FALSE(Window().DetailedCanvas->isVisible()) << messages_.Texts().join('|').toStdString();
    // Saved in sub-mode 6; with the window closed the screen has the
    // sub-mode it had before the card-charge entry.
    EXPECT_EQ(Shell().CurrentScreenSubType, DetailState().CardEntryReturnSubMode);
    EXPECT_FALSE(DetailState().InCardChargeEntry);
    const std::vector<ActionRecord> actions = ReadActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].AccountID, kCard);
    EXPECT_EQ(actions[0].PayTypeID, 8);
    SaveWindowPicture(QStringLiteral("card_reply_saved.png"));
}

TEST_F(CardReplySaveTest, ARefusalKeepsTheWindowOpenWithTheResultAndSavesNothing)
{
    SendCardCharge("OK991TID40TAuth12");
    EXPECT_EQ(Fld(23).Code, 991);
    EXPECT_EQ(Shell().CurrentScreenSubType, 5);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_NE(Fld(38).Visible, 0);
    EXPECT_TRUE(ReadActions().empty());
    SaveWindowPicture(QStringLiteral("card_reply_refused.png"));
}

}  // namespace
