// Commands of the menus on the X server that must tell the user what they
// did or are about to do: Backup says where the copy went, Erase all data
// asks a question that names what goes, and the site commands say when no
// site is set, and where it is set, or that the site could not be reached.
#include "display_fixture.h"
#include "screen_reader.h"
#include "../internet/internet_fixture.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/registry.h"
#include "language/language_tables.h"
#include "platform/net/site_transport.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CommandMessagesTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
    }
};

TEST_F(CommandMessagesTest, BackupSaysWhereTheCopyWent)
{
    const QString target = TempPath() + QStringLiteral("/Kept copy");
    ASSERT_TRUE(QDir().mkpath(target));
    Shell().ChooseFolder = [target](const QString&, const QString&) { return target; };
    messages_.Clear();
    ChooseMenuItem(QStringLiteral("Backup"));
    ASSERT_TRUE(Shows(QStringLiteral("backed up")));
    ASSERT_EQ(messages_.Texts().size(), 1) << "the backup ended without a word";
    EXPECT_TRUE(messages_.Texts()[0].contains(QDir::toNativeSeparators(target))) << messages_.Texts()[0].toStdString();
    EXPECT_FALSE(messages_.Texts()[0].contains(QStringLiteral("Couldn't")));
    EXPECT_FALSE(QDir(target).entryList(QDir::Files).isEmpty());
}

TEST_F(CommandMessagesTest, EraseAllDataAsksAQuestionThatNamesWhatGoes)
{
    ScreenReader panel(*Window().AboutCanvas);
    ChooseMenuItem(QStringLiteral("EraseAll"));
    ASSERT_TRUE(IsAboutCanvasVisible());
    ASSERT_TRUE(Shows(QStringLiteral("erase question")));
    SaveServerPicture(QStringLiteral("erase_all_question"));
    QStringList read;
    for (const ShownText& t : panel.Read(LastShown(), Window().Inner->pos() + Window().AboutCanvas->pos())) {
        read << t.text;
    }
    const QString question = read.join(QLatin1Char(' ')).toLower();
    for (const char* word : {"account", "action", "categor", "undone"}) {
        EXPECT_TRUE(question.contains(QLatin1String(word))) << word << " not in: " << question.toStdString();
    }
    EXPECT_EQ(MessagePanel().MsgButtonCount, 2);
}

// The machine says it is online, as a desktop's network service does: only
// the program's own settings decide whether there is a site to talk to.
class SiteCommandsTest : public CommandMessagesTest {
protected:
    void SetUp() override
    {
        CommandMessagesTest::SetUp();
        platform::SetConnectionStateSource([] { return std::optional<bool>(true); });
        log_ = InstallRecordingTransport();
    }

    std::shared_ptr<RecordingTransport::Log> log_;
};

TEST_F(SiteCommandsTest, WithNoSiteSetEachSiteCommandSaysSoAndWhereItIsSet)
{
    for (const char* item : {"UpdateSite", "OnlineUpgrade", "OnLineHelp"}) {
        SCOPED_TRACE(item);
        ChooseMenuItem(QString::fromLatin1(item));
        ASSERT_TRUE(Shows(QString::fromLatin1(item)));
        SaveServerPicture(QStringLiteral("no_site_") + QString::fromLatin1(item));
        ASSERT_TRUE(IsAboutCanvasVisible()) << "the command said nothing";
        const QString said = MessagePanel().MessageText;
        EXPECT_TRUE(said.contains(QStringLiteral("SiteAddress"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(RegistryFile()))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("busy"))) << said.toStdString();
        EXPECT_TRUE(log_->sent.empty()) << "a request went out with no site";
        EXPECT_FALSE(Window().DetailedCanvas->isVisible()) << "a site wizard opened with no site";
        Click(Window().AboutCanvas, QPoint(MessagePanel().MsgButton1Left + 25, MessagePanel().MsgButtonTop + 4));
        ASSERT_FALSE(IsAboutCanvasVisible());
    }
}

TEST_F(SiteCommandsTest, AnUpgradeCheckWhoseRegistrationFailsSaysTheSiteWasNotReached)
{
    SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:9"));
    ASSERT_EQ(Settings().SiteUserID, 0);
    ChooseMenuItem(QStringLiteral("OnlineUpgrade"));
    Settle();
    // The installation registers first; the check waits for its number.
    ASSERT_EQ(log_->waiting.size(), 1u);
    EXPECT_FALSE(IsAboutCanvasVisible());
    platform::SiteReply refused;
    refused.failure = platform::SiteFailure::Connection;
    auto answer = std::move(log_->waiting.back());
    log_->waiting.pop_back();
    answer(refused);
    Settle();
    ASSERT_TRUE(Shows(QStringLiteral("upgrade not reached")));
    SaveServerPicture(QStringLiteral("upgrade_not_reached"));
    ASSERT_TRUE(IsAboutCanvasVisible()) << "the check ended without a word";
    EXPECT_TRUE(MessagePanel().MessageText.contains(GetResourceText(61, 111)))
        << MessagePanel().MessageText.toStdString();
    EXPECT_TRUE(log_->waiting.empty());
}

}  // namespace
