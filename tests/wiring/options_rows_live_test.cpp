// Options rows edited in the running program as a person edits them: a
// language whose table is not there is refused with its message and the
// language in use stays, at once and after a restart; a date is typed into
// a date row key by key and stored.
#include "program_fixture.h"

#include "option_row_presses.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "language/fonts_state.h"
#include "foundation/dates.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "platform/tablestore/tablestore.h"
#include "shell/message_panel.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kLanguageRow = 9;
constexpr qint32 kLanguageSetting = 17;
constexpr int kPeriodStartRow = 100;
constexpr qint32 kPeriodStartSetting = 131;

class OptionsRowsLiveTest : public OptionRowPresses<StartedProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void PressOk()
    {
        DetailServices().AFButtonDetailedOK_Click();
        Settle();
    }
};

TEST_F(OptionsRowsLiveTest, ALanguageWithoutItsTableIsRefusedAndTheLanguageInUseStays)
{
    ASSERT_EQ(Settings().LanguageName, QStringLiteral("English"));
    // Every language ships its table: this one is taken away.
    bool removed = false;
    AFCoreDatabase::DeleteDatabase(DataStore().ProgramFolder + QStringLiteral("/RscHebrew"), removed);
    ASSERT_TRUE(removed);
    OpenOptionRow(kLanguageRow);
    PressOptionValue();
    messages_.Clear();
    ChooseValueText(QStringLiteral("Hebrew"));
    // Its message, naming the missing table; the row keeps the language in
    // use and the list is closed.
    ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join('|').toStdString();
    EXPECT_TRUE(messages_.Texts()[0].contains(QStringLiteral("RscHebrew"))) << messages_.Texts()[0].toStdString();
    EXPECT_EQ(Fld(174).Text, QStringLiteral("English"));
    EXPECT_TRUE(Window().LS[0]->isHidden());

    // OK with the row as it is: nothing switched, no question asked.
    MessagePanel().PendingMsgAction.clear();
    PressOk();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_NE(MessagePanel().PendingMsgAction, QStringLiteral("S"));
    EXPECT_EQ(messages_.Texts().size(), 1);
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
    EXPECT_EQ(ReadDefaultStr(kLanguageSetting, 0), QStringLiteral("English"));

    // The next start opens in English without a word about Hebrew.
    Restart();
    messages_.Clear();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('|').toStdString();
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
}

class SortAnswerTest : public OptionsRowsLiveTest {
protected:
    // The language chosen on its Options row, OK pressed as a person does.
    void TakeLanguage(const QString& language)
    {
        OpenOptionRow(kLanguageRow);
        PressOptionValue();
        ChooseValueText(language);
        const DetailEditorState& s = DetailState();
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(s.OkButtonLeft + Fonts().DetailButtonWidth / 2, s.DetailButtonsTop + 4));
        Settle();
        ASSERT_EQ(Settings().LanguageName, language);
    }

    bool SortQuestionOpen() const
    {
        return IsAboutCanvasVisible() && MessagePanel().PendingMsgAction == QLatin1String("S");
    }
};

// The sort question at a change of language, answered with "don't ask me
// again" ticked: the answer is stored and the next changes keep to it
// without asking. Left unticked, the next change asks again.
TEST_F(SortAnswerTest, TheAnswerGivenWithTheBoxTickedHoldsAtTheNextChanges)
{
    const struct {
        const char* name;
        bool yes;
        bool ticked;
        qint32 stored;       // setting 40 afterwards
        bool asksAgain;
    } cases[] = {
        {"yes, ticked", true, true, 1, false},
        {"no, ticked", false, true, 2, false},
        {"no, unticked", false, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked at every change, as setting 40 leaves it to the question.
        ASSERT_TRUE(SaveDefault(40, 0));
        Settings().CategoryOrderMode = 0;
        ASSERT_NO_FATAL_FAILURE(TakeLanguage(QStringLiteral("German")));
        ASSERT_TRUE(SortQuestionOpen());
        const MessagePanelState& panel = MessagePanel();
        ASSERT_TRUE(panel.DontAskShown);
        ASSERT_FALSE(panel.DontAskTicked);
        if (c.ticked) {
            // The box stands left of its text, above the buttons.
            QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                              QPoint(6, panel.MsgButtonTop - LayoutMetrics().RowMetrics[0] / 2));
            Settle();
            ASSERT_TRUE(panel.DontAskTicked);
        }
        const int left = c.yes ? panel.MsgButton1Left : panel.MsgButton2Left;
        QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {}, QPoint(left + 25, panel.MsgButtonTop + 4));
        Settle();
        ASSERT_FALSE(IsAboutCanvasVisible());
        qint32 stored = 0;
        ReadDefaultLng(40, stored);
        EXPECT_EQ(stored, c.stored);

        for (const char* language : {"English", "German", "English"}) {
            SCOPED_TRACE(language);
            ASSERT_NO_FATAL_FAILURE(TakeLanguage(QString::fromLatin1(language)));
            EXPECT_EQ(SortQuestionOpen(), c.asksAgain);
            if (c.asksAgain) {
                EXPECT_FALSE(MessagePanel().DontAskTicked);
                QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                                  QPoint(MessagePanel().MsgButton2Left + 25, MessagePanel().MsgButtonTop + 4));
                Settle();
            }
            ReadDefaultLng(40, stored);
            EXPECT_EQ(stored, c.stored);
        }
    }
}

// Setting 40's default keeps the categories in name order: a change of
// language sorts them by the new names without asking.
TEST_F(SortAnswerTest, ByDefaultAChangeAsksNothing)
{
    ASSERT_EQ(Settings().CategoryOrderMode, 1);
    ASSERT_NO_FATAL_FAILURE(TakeLanguage(QStringLiteral("German")));
    EXPECT_FALSE(SortQuestionOpen());
}

TEST_F(OptionsRowsLiveTest, ADateRowTakesADateTypedKeyByKey)
{
    OpenOptionRow(kPeriodStartRow);
    PressOptionValue();
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    ASSERT_FALSE(box.isHidden()) << "no text box for the date";
    box.selectAll();
    const QString typed = QStringLiteral("15/03/2023");
    for (int n = 0; n < typed.size(); ++n) {
        QTest::keyClick(&box, typed[n].toLatin1());
        Settle();
        ASSERT_EQ(box.toPlainText(), typed.left(n + 1)) << "after key " << n + 1;
        ASSERT_EQ(box.textCursor().position(), n + 1) << "after key " << n + 1;
    }
    PressOk();
    qint32 stored = 0;
    ASSERT_TRUE(ReadDefaultLng(kPeriodStartSetting, stored));
    EXPECT_EQ(stored, qint32(DateSerial(2023, 3, 15)));
}

}  // namespace
