#include "platform/ui/messagebox.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList g_shown;

// Answers No whatever buttons are asked for, so an answer of No to a box with only OK can come
// from here alone.
int AnswerNo(const platform::MsgBoxRequest& request)
{
    g_shown << request.text;
    return platform::IdNo;
}

// Each test starts without a dialog, so the order handler, dialog,
// placeholder can be followed.
class MsgBoxDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        // Setting a dialog returns the one before it, which TearDown puts back.
        saved_ = platform::SetMsgBoxDialog(nullptr);
    }
    void TearDown() override
    {
        platform::SetMsgBoxHandler({});
        platform::SetMsgBoxDialog(saved_);
    }

private:
    platform::MsgBoxDialog saved_ = nullptr;
};

TEST_F(MsgBoxDialogTest, WithoutADialogNothingIsShownAndQuestionsAreAnsweredYes)
{
    EXPECT_EQ(platform::MsgBox(QStringLiteral("a"), platform::MbOk, QString()), platform::IdOk);
    EXPECT_EQ(platform::MsgBox(QStringLiteral("b"), platform::MbOkCancel, QString()), platform::IdOk);
    EXPECT_EQ(platform::MsgBox(QStringLiteral("c"), platform::MbYesNo, QString()), platform::IdYes);
    EXPECT_EQ(platform::MsgBox(QStringLiteral("d"), platform::MbYesNoCancel, QString()), platform::IdYes);
    EXPECT_TRUE(g_shown.isEmpty());
}

TEST_F(MsgBoxDialogTest, TheInstalledDialogAnswersUnlessAHandlerDoes)
{
    EXPECT_EQ(platform::SetMsgBoxDialog(AnswerNo), nullptr);
    EXPECT_EQ(platform::MsgBox(QStringLiteral("shown"), platform::MbYesNo, QString()), platform::IdNo);
    EXPECT_EQ(g_shown, QStringList{QStringLiteral("shown")});

    platform::SetMsgBoxHandler([](const platform::MsgBoxRequest&) { return int(platform::IdCancel); });
    EXPECT_EQ(platform::MsgBox(QStringLiteral("answered"), platform::MbYesNoCancel, QString()), platform::IdCancel);
    // Still one text: the handler's answer kept the question from the dialog.
    EXPECT_EQ(g_shown.size(), 1);

    platform::SetMsgBoxHandler({});
    EXPECT_EQ(platform::MsgBox(QStringLiteral("again"), platform::MbOk, QString()), platform::IdNo);
    EXPECT_EQ(platform::SetMsgBoxDialog(nullptr), &AnswerNo);
    EXPECT_EQ(platform::MsgBox(QStringLiteral("unshown"), platform::MbOk, QString()), platform::IdOk);
    // The two are "shown" and "again"; with the dialog removed, "unshown" was not noted.
    EXPECT_EQ(g_shown.size(), 2);
}

}  // namespace
