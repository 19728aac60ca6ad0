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
#include "foundation/dates.h"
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
