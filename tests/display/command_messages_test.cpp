// Commands of the menus on the X server that must tell the user what they
// did or are about to do: Backup says where the copy went, and Erase all
// data asks a question that names what goes.
#include "display_fixture.h"
#include "screen_reader.h"

#include "datastore/datastore_state.h"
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

}  // namespace
