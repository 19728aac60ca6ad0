// The change of the interface language while the program runs, end to end:
// English to Hebrew and back on the started program, the window's direction,
// its menus, its keyboard rows and texts, the category sort question that
// follows, the detail layouts forgotten, and a language whose table is
// missing.
#include "program_fixture.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/language_change.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "language_table_support.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kHebrewHello = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");  // the fixture's text 1/0

}  // namespace

class LanguageChangeTest : public StartedProgramTest {
protected:
    // The categories' order asked for at every change (setting 40 neither
    // by name nor by hand), so that the question shows.
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Settings().CategoryOrderMode = 0;
    }

    // What the Options screen does with a new language: stores it and
    // switches the window over.
    void ChangeLanguage(const QString& language)
    {
        Settings().LanguageName = language;
        PlaceholderShellCalls().clear();
        ApplyLanguageChange();
    }

    // The caption of a menu of the menu bar or of a menu's item.
    QString Caption(const char* name)
    {
        const QString key = QString::fromLatin1(name);
        QAction* action = Window().MenuAction(key) ? Window().MenuAction(key) : Window().MenuItem(key);
        return action ? action->text() : QStringLiteral("<none>");
    }

    // The window's direction as the user sees it: the frame, the status
    // line, the drawing canvas and the fund chooser.
    void ExpectDirection(bool rightToLeft)
    {
        const Qt::LayoutDirection d = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_EQ(FoundationUi().RightToLeftLayout, rightToLeft);
        EXPECT_EQ(Window().layoutDirection(), d);
        EXPECT_EQ(Window().Text1->layoutDirection(), d);
        EXPECT_EQ(Window().MainCanvas->RightToLeft(), rightToLeft);
        EXPECT_EQ(Window().CorvaneCombo->layoutDirection(), d);
    }

    // The category sort question stands open with its two buttons and its
    // don't-ask box, for the whole category tree.
    void ExpectSortQuestion()
    {
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("S"));
        EXPECT_TRUE(IsAboutCanvasVisible());
        EXPECT_EQ(MessagePanel().MsgButtonCount, 2);
        EXPECT_TRUE(MessagePanel().DontAskShown);
        EXPECT_EQ(MessagePanel().DontAskKind, 1);
        EXPECT_EQ(DataStore().OrderRoot, 0);
        EXPECT_TRUE(DataStore().OrderRecursive);
    }
};

TEST_F(LanguageChangeTest, EnglishToHebrewAndBack)
{
    table_test::CopyFixtureLanguage(QStringLiteral("Hebrew"));
    ExpectDirection(false);
    ASSERT_EQ(Caption("Data"), QStringLiteral("&Data"));
    Window().DetailLayoutBuilt.fill(1);
    DataStore().OrderRoot = 12;
    DataStore().OrderRecursive = false;
    const qint32 englishFont = FoundationUi().CurrentFont;
    const int topCategories = Window().PopupList(1).count();
    ASSERT_GT(topCategories, 0);
    Window().PopupList(1).addItem(QStringLiteral("stale row"));

    ChangeLanguage(QStringLiteral("Hebrew"));

    ASSERT_NE(Language().LanguageTableHandle, 0);
    EXPECT_EQ(GetResourceText(1, 0), kHebrewHello);
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(u'|').toStdString();
    ExpectDirection(true);
    // Menus, keyboard rows and the question from the new table at once.
    EXPECT_EQ(Caption("Data"), QStringLiteral("&\u05e7\u05d5\u05d1\u05e5 0"));
    EXPECT_EQ(Caption("Actions"), QStringLiteral("&\u05e2\u05e8\u05d9\u05db\u05d4 1"));
    EXPECT_EQ(Language().SoftKeyboardLayout[1], GetResourceText(50, 10));
    EXPECT_FALSE(Language().SoftKeyboardLayout[1].isEmpty());
    // The categories list refilled from the top, the detail window in the
    // language's list font.
    EXPECT_EQ(Window().PopupList(1).count(), topCategories);
    EXPECT_NE(Window().PopupList(1).text(topCategories - 1), QStringLiteral("stale row"));
    EXPECT_NE(FoundationUi().CurrentFont, englishFont);
    EXPECT_EQ(Window().DetailedCanvas->CurrentFont(), FoundationUi().CurrentFont);
    ExpectSortQuestion();
    for (std::size_t type = 0; type < Window().DetailLayoutBuilt.size(); ++type) {
        EXPECT_EQ(Window().DetailLayoutBuilt[type], 0) << "screen type " << type;
    }
    // The calls into the list screens and the dashboard, in their order:
    // the currency line forgotten first, the panes arranged last.
    const QStringList& calls = PlaceholderShellCalls();
    const QStringList expected{QStringLiteral("ForgetCurrencyLine"), QStringLiteral("RedrawToolbar"),
                               QStringLiteral("RedrawTitleLine"),    QStringLiteral("SetupDashboardPanes"),
                               QStringLiteral("RefreshGridPanes"),   QStringLiteral("ArrangePagePanes")};
    int at = -1;
    for (const QString& name : expected) {
        int found = -1;
        for (int i = at + 1; i < calls.size(); ++i) {
            if (calls[i].startsWith(name)) {
                found = i;
                break;
            }
        }
        EXPECT_GT(found, at) << name.toStdString() << " in " << calls.join(u',').toStdString();
        at = std::max(at, found);
    }

    // The screen drawn again by the caller under the open question, kept as
    // a picture to look at.
    ShowScreen();
    Settle();
    EXPECT_TRUE(IsAboutCanvasVisible());
    EXPECT_FALSE(QImage(SaveWindowPicture(QStringLiteral("language_change_hebrew.png"))).isNull());

    // The first button answers the sort question.
    const MessagePanelState& p = MessagePanel();
    QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                      QPoint(p.MsgButton1Left + 25, p.MsgButtonTop + p.MsgButtonHeight / 2));
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("ResortCategoriesByName")))
        << PlaceholderShellCalls().join(u',').toStdString();
    EXPECT_FALSE(IsAboutCanvasVisible());

    // Back to English: everything left to right again and asked again.
    Window().DetailLayoutBuilt[3] = 1;
    ChangeLanguage(QStringLiteral("English"));
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
    EXPECT_NE(GetResourceText(1, 0), kHebrewHello);
    ExpectDirection(false);
    EXPECT_EQ(Caption("Data"), QStringLiteral("&Data"));
    EXPECT_EQ(Caption("Actions"), QStringLiteral("&Actions"));
    ExpectSortQuestion();
    EXPECT_EQ(Window().DetailLayoutBuilt[3], 0);
}

// A language whose table is missing: its message, English in its place, and
// the rest of the change still runs (left to right again after Hebrew).
TEST_F(LanguageChangeTest, AMissingTableFallsBackToEnglishAndStillAsks)
{
    table_test::CopyFixtureLanguage(QStringLiteral("Hebrew"));
    ChangeLanguage(QStringLiteral("Hebrew"));
    ExpectDirection(true);
    CloseMessagePanel();
    MessagePanel().PendingMsgAction.clear();
    QFile::remove(TablePath(QStringLiteral("RscArabic"), true) + QStringLiteral(".pdb"));
    messages_.Clear();

    ChangeLanguage(QStringLiteral("Arabic"));

    EXPECT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join(u'|').toStdString();
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
    ASSERT_NE(Language().LanguageTableHandle, 0);
    EXPECT_NE(GetResourceText(1, 0), kHebrewHello);
    ExpectDirection(false);
    EXPECT_EQ(Caption("Data"), QStringLiteral("&Data"));
    ExpectSortQuestion();
}
