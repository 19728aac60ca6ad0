// OK on the Options screen: an option stored by the kind of its row, a font
// size that changes the row height (the screen rebuilt at the font's row),
// the text encoding kept in the registry, the reset, the language, the
// start-up password stored only as its hash, and the way back to the screen
// the option was opened from.
#include "detail_fixture.h"

#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/options_apply.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/startup_password.h"
#include "datastore/table_access.h"
#include "foundation/dates.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class OptionsApplyTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        OptionsClick();
        Settle();
        ListPage().ReturnScreen = 0;
    }

    // The option row as the detail window holds it after the user's edit.
    static void Edit(int row, qint32 setting, qint32 code, const QString& text)
    {
        MainWindow()->EditedOptionID = setting;
        Fld(173).Code = row + 300;
        Fld(174).Code = code;
        Fld(174).Text = text;
    }

    static qint32 Stored(qint32 setting)
    {
        qint32 value = 0;
        return ReadDefaultLng(setting, value) ? value : -12345;
    }

    static bool RowShown(int row)
    {
        const ListPageState& p = ListPage();
        const auto end = p.RowRecordIds.begin() + std::min<std::size_t>(p.RowsPainted, p.RowRecordIds.size());
        return std::find(p.RowRecordIds.begin(), end, row) != end;
    }
};

TEST_F(OptionsApplyTest, AValueIsStoredAsItsRowKindAsks)
{
    const double date = DateSerial(2026, 3, 15);
    struct Case {
        const char* name;
        int row;
        qint32 setting;
        qint32 code;
        QString text;
        qint32 expected;
    };
    const Case cases[] = {
        {"a number typed", 6, 14, 0, QStringLiteral("7"), 7},
        {"an unreadable number becomes 0", 6, 14, 3, QStringLiteral("x"), 0},
        {"a date typed", 100, 131, 0, FormatDate(date), qint32(date)},
        {"a choice from its list", 24, 36, 2, QStringLiteral("ignored"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(c.row, c.setting, c.code, c.text);
        ApplyEditedOption();
        EXPECT_EQ(c.expected, Stored(c.setting));
        EXPECT_EQ(ShellScreen::Options, Shell().CurrentScreenType);
    }
}

TEST_F(OptionsApplyTest, ThroughOkTheOptionIsAppliedAndTheScreenItCameFromShown)
{
    // Opened from the Accounts screen's command list: OK goes back there.
    Show(1);
    Shell().CurrentScreenType = ShellScreen::Options;
    ListPage().ReturnScreen = 1;
    DetailState().DetailReturnSubMode = 0;
    DetailState().DetailMode = 1;
    Edit(6, 14, 0, QStringLiteral("9"));
    AFButtonDetailedOK_Click();
    Settle();
    EXPECT_EQ(9, Stored(14));
    EXPECT_EQ(1, Shell().CurrentScreenType);
    EXPECT_FALSE(RecordedDetailCalls().contains(QStringLiteral("ApplyEditedOption()")));
}

TEST_F(OptionsApplyTest, ALargerFontRebuildsTheScreenAtTheFontsRow)
{
    const int before = LayoutMetrics().RowMetrics[0];
    ListPage().SettingsPage = 0;
    DrawSettingsScreen(true);
    ASSERT_FALSE(RowShown(77)) << "the size row is further down";
    Edit(77, 102, 0, QStringLiteral("22"));
    ApplyEditedOption();
    EXPECT_EQ(22, Stored(102));
    EXPECT_EQ(22, Fonts().FontPointSize);
    EXPECT_GT(LayoutMetrics().RowMetrics[0], before);
    EXPECT_TRUE(RowShown(77)) << "shown at the font's row";
    EXPECT_GT(ListPage().SettingsPage, 0);
    SaveWindowPicture(QStringLiteral("options_larger_font.png"));

    // The same size again keeps the height: the page stays where it is.
    const int page = ListPage().SettingsPage;
    Edit(77, 102, 0, QStringLiteral("22"));
    ApplyEditedOption();
    EXPECT_EQ(page, ListPage().SettingsPage);
}

TEST_F(OptionsApplyTest, TheTextEncodingAndTextOrderGoToTheRegistryNotTheSettingsTable)
{
    Edit(84, 110, 2, QStringLiteral("Unicode"));
    ApplyEditedOption();
    EXPECT_EQ(QStringLiteral("2"), GetRegValue(QStringLiteral("RegEncoding")));
    EXPECT_EQ(2, Settings().TextEncoding);
    EXPECT_EQ(-12345, Stored(110));

    Edit(96, 127, 1, QString());
    ApplyEditedOption();
    EXPECT_EQ(QStringLiteral("1"), GetRegValue(QStringLiteral("RegReverseText")));
    EXPECT_EQ(1, Settings().ReverseTextSetting);
    EXPECT_EQ(-12345, Stored(127));
}

TEST_F(OptionsApplyTest, ResetRunsOnlyForTheValueOne)
{
    Edit(6, 14, 0, QStringLiteral("7"));
    ApplyEditedOption();
    ASSERT_EQ(7, Stored(14));
    Edit(89, 118, 2, QString());
    ApplyEditedOption();
    EXPECT_EQ(7, Stored(14)) << "any other value only stores it";
    EXPECT_EQ(2, Stored(118));

    Edit(89, 118, 1, QString());
    ApplyEditedOption();
    EXPECT_NE(7, Stored(14)) << "the settings went back to their built-in values";
    EXPECT_EQ(ShellScreen::Options, Shell().CurrentScreenType);
}

TEST_F(OptionsApplyTest, TheStartupPasswordIsStoredOnlyAsItsHash)
{
    const QString typed = QStringLiteral("s3cret-pass");
    Window().AFTextboxDetailed->setPlainText(typed);
    Edit(43, 62, 0, typed);
    ApplyEditedOption();
    const QString stored = ReadDefaultStr(62, 0);
    EXPECT_TRUE(IsStartupPasswordHash(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(typed));
    EXPECT_FALSE(Settings().StartupPassword.contains(typed));
    EXPECT_TRUE(CheckStartupPassword(typed));
    EXPECT_FALSE(CheckStartupPassword(QStringLiteral("other")));
    EXPECT_TRUE(Fld(174).Text.isEmpty()) << "the typed text is not kept";
    EXPECT_TRUE(Window().AFTextboxDetailed->toPlainText().isEmpty());

    // An empty text removes it.
    Edit(43, 62, 0, QString());
    ApplyEditedOption();
    EXPECT_TRUE(Settings().StartupPassword.isEmpty());
}

TEST_F(OptionsApplyTest, ALanguageChangeStoresTheNameAndSwitchesTheWindow)
{
    const QString target = TablePath(QStringLiteral("RscHebrew"), true) + QStringLiteral(".pdb");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(COINHARBOR_FIXTURE_DIR "/RscHebrew.pdb"), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(QStringLiteral("English"), Settings().LanguageName);
    ASSERT_FALSE(FoundationUi().RightToLeftLayout);
    SaveDefaultStr(101, QStringLiteral("Some Font"));
    DetailState().RememberedScreenType = 3;
    // The categories' order asked for at every change (setting 40 neither
    // by name nor by hand), so that the question shows.
    ASSERT_TRUE(SaveDefault(40, 0));

    Edit(9, 17, 0, QStringLiteral("Hebrew"));
    ApplyEditedOption();
    EXPECT_EQ(QStringLiteral("Hebrew"), ReadDefaultStr(17, 0));
    EXPECT_EQ(QStringLiteral("Hebrew"), Settings().LanguageName);
    EXPECT_NE(QStringLiteral("Some Font"), ReadDefaultStr(101, 0)) << "the old script's font choice is gone";
    EXPECT_TRUE(FoundationUi().RightToLeftLayout) << "the window took the new language";
    EXPECT_EQ(QStringLiteral("S"), MessagePanel().PendingMsgAction) << "the names changed: the sort question";
    EXPECT_EQ(-1, DetailState().RememberedScreenType) << "the detail window is sized again";

    // The language in use again keeps the font choices, and with no new
    // names there is nothing to ask about.
    SaveDefaultStr(101, QStringLiteral("Some Font"));
    MessagePanel().PendingMsgAction.clear();
    Edit(9, 17, 0, QStringLiteral("Hebrew"));
    ApplyEditedOption();
    EXPECT_EQ(QStringLiteral("Some Font"), ReadDefaultStr(101, 0));
    EXPECT_EQ(QStringLiteral("Hebrew"), ReadDefaultStr(17, 0));
    EXPECT_NE(QStringLiteral("S"), MessagePanel().PendingMsgAction);
}

}  // namespace
