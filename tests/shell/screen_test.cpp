// Switching screens: what ShowScreen tears down and sets up, the navigation
// log, the popup lists, the bottom bar's buttons and the column lists.
#include "program_fixture.h"

#include "bars_test_support.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "money/account_tables.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QListWidget>

// Checks screen switching by planting state in ListPage, Shell, Settings or the window, calling
// Show or one of the shell's free functions, and comparing the state left behind. What the shell
// draws is judged through PlaceholderShellCalls, a running list of call names that is emptied
// where earlier calls would disturb the comparison. Button states sit in ToolbarButtonStates under
// 1 to 8, where 0 means on and 2 disabled; Buttons() packs them into a string so that a whole bar
// can be compared at once. The last two tests skip Show and call the popup and button functions
// directly.
class ScreenTest : public StartedProgramTest {
protected:
    // Button b lands at position b - 1, so left(6) covers buttons 1 to 6, mid(5, 3) buttons 6 to 8
    // and right(2) buttons 7 and 8.
    QString Buttons() const
    {
        QString states;
        for (int b = 1; b <= 8; ++b) {
            states += QString::number(ListPage().ToolbarButtonStates[std::size_t(b)]);
        }
        return states;
    }
};

TEST_F(ScreenTest, AListScreenIsSetUpAndDrawnFromItsBeginning)
{
    // Actions to list, so that no hint stands in for the list.
    bars_test::AddAccount(1, QStringLiteral("Bank"));
    bars_test::AddAction(1, 1);
    bars_test::AddAction(2, 1);
    PlaceholderShellCalls().clear();
    // Row 4 and AtEnd differ from the values expected after Show, so a switch that left them alone
    // would fail.
    ListPage().SelectedRow = 4;
    ListPage().AtEnd = true;
    Show(3);
    const QStringList calls = PlaceholderShellCalls();
    EXPECT_TRUE(Shell().NavigationLog.endsWith(QStringLiteral("I3")));
    EXPECT_EQ(ListPage().SelectedRow, -1);
    EXPECT_FALSE(ListPage().AtEnd);
    EXPECT_TRUE(ListPage().BottomBarActive);
    // Buttons: first and previous page and 4 disabled, new record and filter on.
    EXPECT_EQ(Buttons().left(6), QStringLiteral("220200"));
    EXPECT_EQ(Shell().CurrentColumnList, Settings().ActionsColumns);
    // indexOf gives -1 for a call that was not made; 0 or more proves the call, and a smaller
    // position an earlier one.
    const auto at = [&calls](const QString& call) { return calls.indexOf(call); };
    EXPECT_GE(at(QStringLiteral("SetColumnPositions")), 0);
    EXPECT_LT(at(QStringLiteral("RedrawTitleLine")), at(QStringLiteral("RefreshList(0,1)")));
    EXPECT_GE(at(QStringLiteral("ResetViewState")), 0);
    // The Actions table is held only while the screen is built.
    EXPECT_FALSE(DataStore().ActionsOpenedForScreen);
}

TEST_F(ScreenTest, ScreensWithoutAListStopEarly)
{
    // Hints on an empty screen (no account yet): no list, the rows buttons
    // off, the selection kept.
    ListPage().SelectedRow = 2;
    Show(1);
    EXPECT_FALSE(PlaceholderShellCalls().contains(QStringLiteral("RefreshList(0,1)")));
    EXPECT_EQ(Buttons().mid(5, 3), QStringLiteral("222"));
    EXPECT_EQ(ListPage().SelectedRow, 2);

    // Payments without an account draws no list (its hint says to choose one).
    bars_test::AddAccount(5, QStringLiteral("Bank"));
    PlaceholderShellCalls().clear();
    // An account exists now but none is chosen, so the hint reached here is the one about
    // choosing, not the empty program's.
    ListPage().PaymentsAccount = -1;
    Show(9);
    EXPECT_FALSE(PlaceholderShellCalls().contains(QStringLiteral("ShowAccountPayments")));
    EXPECT_EQ(Buttons().right(2), QStringLiteral("22"));

    // A finance sub-screen whose table does not open shows no list.
    PlaceholderShellCalls().clear();
    Show(7, 2);
    EXPECT_FALSE(PlaceholderShellCalls().contains(QStringLiteral("RefreshList(0,1)")));
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("RedrawTitleLine")));

    // Payments with an account shows its payments.
    const AFCoreDatabase::Handle payments = OpenPaymentsDatabase(5, AFCoreDatabase::ModeReadWrite);
    ASSERT_NE(payments, 0);
    // A blank record is enough, since only the calls are compared; it is stored and the handle
    // closed before the screen is shown.
    ASSERT_TRUE(AFCoreDatabase::AddNew(payments));
    ASSERT_TRUE(AFCoreDatabase::UpdateRecord(payments));
    AFCoreDatabase::CloseDatabase(payments);
    PlaceholderShellCalls().clear();
    ListPage().PaymentsAccount = 5;
    Show(9);
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("ShowAccountPayments")));
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("SetPaymentsCurrency")));
}

TEST_F(ScreenTest, TheDatePickerStaysOnlyForTheCategoryReports)
{
    const struct {
        quint8 sub;
        bool stays;
    } cases[] = {{1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        Window().AFDatePicker1->show();
        Show(4, c.sub);
        // The cast keeps the quint8 from being printed as a character.
        EXPECT_EQ(Window().AFDatePicker1->isVisible(), c.stays) << int(c.sub);
    }
    Window().AFDatePicker1->show();
    Show(6);
    EXPECT_FALSE(Window().AFDatePicker1->isVisible());
}

TEST_F(ScreenTest, TheNavigationLogStopsGrowingAtTwoHundredCharacters)
{
    Shell().NavigationLog = QString(199, QLatin1Char('x'));
    // The limit is tested before the text is added: 199 is below 200, so I14 still goes in whole
    // and makes 202; at 202 the next entry is dropped.
    AddToNavigationLog(QStringLiteral("I"), 14);
    EXPECT_EQ(Shell().NavigationLog.size(), 202);
    AddToNavigationLog(QStringLiteral("I"), 3);
    EXPECT_EQ(Shell().NavigationLog.size(), 202);
}

TEST_F(ScreenTest, PopupListsAreHiddenByWhatOpenedThem)
{
    FrmMain& w = Window();
    // button is the one whose state goes back from 1 to 0 with the list; 0 stands for none, as
    // with 6000 and 5001, which close without touching a button. 3000 must stay open.
    const struct {
        qint32 code;
        int button;
        bool hiddenByHidePopupList;
    } cases[] = {{4000, 3, true}, {5000, 6, true}, {5010, 6, true}, {8000, 5, true},
                 {6000, 0, true}, {5001, 0, true}, {3000, 0, false}};
    for (const auto& c : cases) {
        ListPage().ToolbarButtonStates.fill(1);
        w.PopupListCode = c.code;
        w.LS[0]->show();
        HidePopupList();
        EXPECT_EQ(w.LS[0]->isHidden(), c.hiddenByHidePopupList) << c.code;
        for (int b = 1; b <= 8; ++b) {
            EXPECT_EQ(ListPage().ToolbarButtonStates[std::size_t(b)], b == c.button ? 0 : 1) << c.code;
        }
    }
    // HidePopupLists closes whatever shows and drops the command rows.
    w.PopupList(1).clear();
    w.PopupList(1).addItem(QStringLiteral("Food"), 7);
    w.PopupList(1).addItem(QStringLiteral("More.."), -2);
    w.ShowPopupRows(1);
    // LS[0] still shows from the 3000 case, so both lists are open for the call below.
    w.LS[1]->show();
    EXPECT_TRUE(HidePopupLists());
    EXPECT_TRUE(w.LS[0]->isHidden());
    EXPECT_TRUE(w.LS[1]->isHidden());
    EXPECT_EQ(w.PopupList(1).count(), 1);
    EXPECT_FALSE(HidePopupLists());

    // The fund chooser belongs to the yields comparison.
    for (const qint32 screen : {15, 3}) {
        Shell().CurrentScreenType = screen;
        w.CorvaneCombo->show();
        HidePopupLists();
        EXPECT_EQ(w.CorvaneCombo->isVisible(), screen == 15);
    }
}

TEST_F(ScreenTest, ButtonStatesAndColumnListsFollowTheScreen)
{
    // Each setting gets its own letter, so the text found in CurrentColumnList tells which one was
    // taken.
    Settings().AccountsColumns = QStringLiteral("a");
    Settings().VendorsAndPersonsColumns = {QString(), QStringLiteral("v"), QStringLiteral("p")};
    Settings().CategoriesColumns = QStringLiteral("c");
    Settings().CategoryReportColumns = QStringLiteral("r");
    Settings().BudgetStatusColumns = QStringLiteral("b");
    const struct {
        qint32 screen;
        quint8 sub;
        qint32 account;
        int button3, button6;
        QString columns;
    } cases[] = {
        {1, 0, 0, 0, 2, QStringLiteral("a")}, {2, 0, 0, 0, 2, QStringLiteral("v")}, {4, 1, 0, 0, 2, QStringLiteral("c")},
        {4, 2, 0, 2, 2, QStringLiteral("r")}, {4, 3, 0, 0, 2, QStringLiteral("b")}, {6, 0, 0, 2, 0, QString()},
        {8, 0, 0, 0, 2, QStringLiteral("p")}, {9, 0, 0, 0, 2, QString()},           {9, 0, 4, 0, 0, QString()},
        {10, 0, 0, 2, 2, QString()},          {11, 0, 0, 2, 2, QString()},          {12, 0, 0, 0, 0, QString()},
        {14, 0, 0, 2, 2, QString()},          {7, 1, 0, 0, 0, QString()},
    };
    for (const auto& c : cases) {
        // State is set by hand because SetScreenButtonStates takes no arguments and goes by what
        // it finds there.
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        ListPage().PaymentsAccount = c.account;
        SetScreenButtonStates();
        SelectScreenColumnList(c.screen, c.sub);
        EXPECT_EQ(ListPage().ToolbarButtonStates[3], c.button3) << c.screen << "/" << int(c.sub);
        EXPECT_EQ(ListPage().ToolbarButtonStates[6], c.button6) << c.screen << "/" << int(c.sub);
        // Screens without columns must empty the list: screen 6 comes right after 4/3, which left
        // b in it.
        EXPECT_EQ(Shell().CurrentColumnList, c.columns) << c.screen << "/" << int(c.sub);
    }
}
