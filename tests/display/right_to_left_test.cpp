// A right-to-left language (the Hebrew test table) on the X server: the
// Actions list keeps a gap between its columns, the drop-down menus run
// right to left, and choosing the language on Options changes no other
// option.
#include "display_fixture.h"
#include "screen_reader.h"

#include "options_presses.h"
#include "../support/language_table_support.h"

#include "datastore/settings_state.h"
#include "foundation/ui_state.h"
#include "shell/language_change.h"
#include "lists/lists_state.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kBankType = 2;
constexpr qint32 kLanguageRow = 9;
constexpr int kLanguageField = 174;

class RightToLeftTest : public OptionsPresses<DisplayTest> {
protected:
    void SetUp() override
    {
        OptionsPresses<DisplayTest>::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        table_test::CopyFixtureLanguage(QStringLiteral("Hebrew"));
    }
};

TEST_F(RightToLeftTest, TheActionsListKeepsAGapBetweenColumnsAndTheMenusOpenMirrored)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(kBankType, QStringLiteral("Bank")), 0);
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    FillOneLine(QStringLiteral("300"));
    PressOk();

    Settings().LanguageName = QStringLiteral("Hebrew");
    ApplyLanguageChange();
    ASSERT_TRUE(FoundationUi().RightToLeftLayout);
    ScreenReader reader(*Window().MainCanvas);
    ChooseMenuItem(QStringLiteral("Actions"));
    ASSERT_TRUE(Shows(QStringLiteral("actions in Hebrew")));
    SaveServerPicture(QStringLiteral("actions_rtl"));

    // The action's line: its texts apart from one another.
    const std::vector<ShownText> shown = reader.Read(LastShown(), Window().Inner->pos() + Window().MainCanvas->pos());
    std::vector<ShownText> line;
    for (const ShownText& t : shown) {
        if (t.text.contains(QStringLiteral("300"))) {
            for (const ShownText& u : shown) {
                if (u.box.top() == t.box.top()) {
                    line.push_back(u);
                }
            }
            break;
        }
    }
    ASSERT_GE(line.size(), 2u) << "the action's line was not read";
    std::sort(line.begin(), line.end(), [](const ShownText& a, const ShownText& b) { return a.box.left() < b.box.left(); });
    for (std::size_t i = 1; i < line.size(); ++i) {
        EXPECT_GE(line[i].box.left() - line[i - 1].box.right(), 4)
            << "'" << line[i - 1].text.toStdString() << "' runs into '" << line[i].text.toStdString() << "'";
    }

    // Every drop-down menu runs right to left (its popup place and marks).
    for (const auto& [name, menu] : Window().Menus) {
        EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft) << name.toStdString();
    }
    QMenu* data = Window().Menus.at(QStringLiteral("Data"));
    QMenuBar* bar = Window().menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(data->menuAction()).center());
    Settle();
    ASSERT_TRUE(data->isVisible());
    EXPECT_TRUE(data->isRightToLeft());
    const QRect box(data->mapToGlobal(QPoint(0, 0)), data->size());
    KeepPicture(data->screen()->grabWindow(0, box.x(), box.y(), box.width(), box.height()).toImage(),
                QStringLiteral("data_menu_rtl"));
    data->close();
    Settle();
}

TEST_F(RightToLeftTest, ChoosingTheLanguageOnOptionsLeavesTheSoftKeyboardOption)
{
    const qint32 keyboard = Settings().KeyboardMode;
    ASSERT_NE(keyboard, 0);
    ChooseMenuItem(QStringLiteral("Options"));
    ASSERT_NO_FATAL_FAILURE(EditOptionRow(kLanguageRow));
    Fld(kLanguageField).Text = QStringLiteral("Hebrew");
    PressOk();
    ASSERT_EQ(Settings().LanguageName, QStringLiteral("Hebrew")) << messages_.Texts().join('|').toStdString();
    ASSERT_TRUE(Shows(QStringLiteral("options in Hebrew")));
    SaveServerPicture(QStringLiteral("options_rtl"));
    EXPECT_EQ(Settings().KeyboardMode, keyboard);

    // Kept at the next start too.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    EXPECT_EQ(Settings().KeyboardMode, keyboard);
}

}  // namespace
