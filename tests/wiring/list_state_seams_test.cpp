// What the detail editor reads from the list screens in the running
// program: the selected row read again when a command acts on it (changed
// or gone since the list was drawn), the Payments list's display currency
// in the payment window, MyFavorites' kind, and the usage tip of the new
// button following the window it opened.
#include "program_fixture.h"

#include "list_presses.h"
#include "../lists/lists_test_support.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_layout.h"
#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "lists/row_selection.h"
#include "lists/toolbar.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

class ListStateSeamsTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    // Persons named "Person 1" to "Person n", IDs 10, 20, ...
    static void AddPersons(int n)
    {
        ASSERT_TRUE(OpenPersonsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().PersonsHandle;
        for (int id = 1; id <= n; ++id) {
            ASSERT_TRUE(db::AddNew(h));
            db::SetField(h, 0, id * 10);
            db::SetField(h, 4, QStringLiteral("Person %1").arg(id));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        ClosePersonsDatabase();
    }

    // The row menu of a painted row, opened as a single press opens it.
    void OpenRowMenu(int row)
    {
        ::OpenRowMenu(timers_, [this] { Settle(); }, row);
        ASSERT_TRUE(Window().LS[0]->isVisible());
        ASSERT_EQ(Window().PopupListCode, PopupCode::RowMenu);
    }

    // A press on the menu's row of that command.
    void ChooseCommand(qint32 command)
    {
        EXPECT_TRUE(ChooseRowMenuCommand(Window(), [this] { Settle(); }, command))
            << "the row menu has no command " << command;
    }

    // A press in the middle of bottom-bar button n.
    void PressToolbarButton(int n)
    {
        const auto& bounds = Fonts().BottomBarBounds;
        const QPoint at((bounds[std::size_t(n - 1)] + bounds[std::size_t(n)]) / 2,
                        (LayoutMetrics().ListBottom + Shell().WorkHeight) / 2);
        QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, at);
        Settle();
    }
};

// The menu's Edit reads the row again: a name changed by another path since
// the list was drawn reaches the window; a row deleted meanwhile opens none.
TEST_F(ListStateSeamsTest, EditReadsTheSelectedRowAgain)
{
    AddPersons(3);
    struct Case {
        const char* what;
        bool deleteIt;
    };
    for (const Case c : {Case{"renamed", false}, Case{"deleted", true}}) {
        SCOPED_TRACE(c.what);
        ChooseMenuItem(QStringLiteral("Persons"));
        ASSERT_FALSE(Window().DetailedCanvas->isVisible());
        const int row = 1;
        ASSERT_GT(ListPage().RowsPainted, row);
        const qint32 recordId = ListsState().RowRecordID[std::size_t(row)];
        OpenRowMenu(row);

        ASSERT_TRUE(OpenPersonsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().PersonsHandle;
        ASSERT_TRUE(db::GoToRecordID(h, recordId));
        const qint32 personId = db::GetField(h, 0).toInt();
        if (c.deleteIt) {
            ASSERT_TRUE(db::DeleteRecord(h));
        } else {
            ASSERT_TRUE(db::EditRecord(h));
            db::SetField(h, 4, QStringLiteral("Renamed elsewhere"));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        ClosePersonsDatabase();
        // What the buffer held before: the list walk's last row.
        Lookups().ScreenRecordBuffer.Person = PersonRecord{};

        ChooseCommand(1);
        if (c.deleteIt) {
            EXPECT_FALSE(Window().DetailedCanvas->isVisible());
            continue;
        }
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(Lookups().ScreenRecordBuffer.Person.PersonID, personId);
        EXPECT_EQ(Lookups().ScreenRecordBuffer.Person.PersonName, QStringLiteral("Renamed elsewhere"));
        EXPECT_EQ(DetailState().DetailRecordID, recordId);
        SaveWindowPicture(QStringLiteral("edit_row_changed_elsewhere.png"));
        ShellServices().CancelDetailedWindow();
        Settle();
    }
}

// The Accounts row command "payments" takes the account of the selected row
// even after a redraw walked the list and left its last row in the buffer.
TEST_F(ListStateSeamsTest, AccountPaymentsCommandTakesTheSelectedRowsAccount)
{
    lists_test::AddBankAccount(4, 1, QStringLiteral("First bank"));
    lists_test::AddBankAccount(5, 2, QStringLiteral("Second bank"));
    ChooseMenuItem(QStringLiteral("Accounts"));
    int row = -1;
    for (int r = 0; r < ListPage().RowsPainted; ++r) {
        db::Handle h = 0;
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeRead));
        h = DataStore().AccountsHandle;
        if (ListsState().RowRecordID[std::size_t(r)] > 0 && db::GoToRecordID(h, ListsState().RowRecordID[std::size_t(r)]) &&
            db::GetField(h, 0).toInt() == 4) {
            row = r;
        }
        CloseAccountsDatabase();
    }
    ASSERT_GE(row, 0);
    OpenRowMenu(row);
    Lookups().ScreenRecordBuffer.Account.AccountID = 5;
    Lookups().ScreenRecordBuffer.Account.CurrencyID = 2;

    ChooseCommand(15);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    EXPECT_EQ(ListPage().PaymentsAccount, 4);
    EXPECT_EQ(ListsState().PaymentsDisplayCurrencyID, 1);
}

// A payment opened from the Payments list: the amount in the display
// currency (field 186) is shown when the list shows another currency than
// the payment's, and named after it; not when they are the same.
TEST_F(ListStateSeamsTest, ThePaymentWindowShowsTheListsDisplayCurrency)
{
    constexpr qint32 kAccount = 4;
    lists_test::AddBankAccount(kAccount, 1, QStringLiteral("Bank"));
    const double monthStart = 46082;  // 2026-03-01
    lists_test::AddPayments(kAccount, 1, monthStart, {2, 5});
    struct Case {
        qint32 display;
        bool secondAmount;
    };
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.display);
        ChooseMenuItem(QStringLiteral("Payments"));
        ListPage().PaymentsAccount = kAccount;
        ListFilterValues().AccountFilter = kAccount;
        ShowScreen();
        ListsState().PaymentsDisplayCurrencyID = c.display;
        ShowScreen();
        ASSERT_EQ(ListsState().PaymentsDisplayCurrencyID, c.display);
        int row = -1;
        for (int r = 0; r < ListPage().RowsPainted && row < 0; ++r) {
            if (ListsState().RowRecordID[std::size_t(r)] > 0 && ListsState().RowCursor[std::size_t(r)] == 0) {
                row = r;
            }
        }
        ASSERT_GE(row, 0);
        DoublePressListRow(timers_, row);
        Settle();
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(Fld(186).Visible != 0, c.secondAmount);
        if (c.secondAmount) {
            EXPECT_EQ(Fld(185).Text, FitLabelWithSuffix(GetScreenText(4), GetCurrencyName(2)));
            SaveWindowPicture(QStringLiteral("payment_in_display_currency.png"));
        }
        ShellServices().CancelDetailedWindow();
        Settle();
    }
}

// A computed balance row (the balance after a day's payments) has no record:
// Edit in its row menu opens the window on the row's own date and amount.
TEST_F(ListStateSeamsTest, AComputedBalanceRowOpensWithItsDateAndAmount)
{
    constexpr qint32 kAccount = 4;
    lists_test::AddBankAccount(kAccount, 1, QStringLiteral("Bank"));
    lists_test::AddPayments(kAccount, 1, 46082, {2, 5});  // March 2026
    ChooseMenuItem(QStringLiteral("Payments"));
    ListPage().PaymentsAccount = kAccount;
    ListFilterValues().AccountFilter = kAccount;
    ShowScreen();
    const ListsStateRecord& st = ListsState();
    int row = -1;
    for (int r = 0; r < ListPage().RowsPainted && row < 0; ++r) {
        if (st.RowRecordID[std::size_t(r)] < 0 && st.RowAmount[std::size_t(r)] != 0) {
            row = r;
        }
    }
    ASSERT_GE(row, 0) << "a balance row after a day's payments";
    const double date = st.RowDate[std::size_t(row)];
    const double amount = st.RowAmount[std::size_t(row)];
    ASSERT_NE(date, 0);
    Lookups().ScreenRecordBuffer.Balance = BalanceRecord{};
    // Another account's currency left in the Accounts buffer.
    Lookups().ScreenRecordBuffer.Account.CurrencyID = 2;

    OpenRowMenu(row);
    ChooseCommand(1);
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Balance.Date, date);
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Balance.Balance, amount);
    EXPECT_EQ(DetailState().DetailRecordID, st.RowRecordID[std::size_t(row)]);
    EXPECT_EQ(Fld(183).Text, FitLabelWithSuffix(GetScreenText(2), GetCurrencyName(1))) << "the listed account's currency";
    SaveWindowPicture(QStringLiteral("computed_balance_row_opened.png"));
}

// The rates sub-screen's pair is the title line's: a rate of the pair in
// its stored order opens as stored, the mirrored pair shows its inverse.
TEST_F(ListStateSeamsTest, ARateOpensInTheOrderOfTheChosenPair)
{
    struct Case {
        std::array<qint32, 2> pair;
        const char* shown;
    };
    for (const Case& c : {Case{{3, 5}, "4"}, Case{{5, 3}, "0.25"}}) {
        SCOPED_TRACE(c.shown);
        ListFilterValues().RateCurrencyIDs = c.pair;
        Show(ScreenType::FinanceValues, 1);
        qint32 h = 0;
        if (!OpenFinanceScreenTable(1, OpenModeReadWrite, h)) {
            CreateRatesDatabase(FinanceScreenTableName(1));
            ASSERT_TRUE(OpenFinanceScreenTable(1, OpenModeReadWrite, h)) << FinanceScreenTableName(1).toStdString();
        }
        db::DeleteAllRecords(h);
        RateRecord r;
        r.Date = 46082;
        r.Rate = 4;
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, r));
        ASSERT_TRUE(db::UpdateRecord(h));
        CloseFinanceScreenTable(1, h);
        ShowScreen();
        int row = -1;
        for (int i = 0; i < ListPage().RowsPainted && row < 0; ++i) {
            if (ListsState().RowRecordID[std::size_t(i)] > 0) {
                row = i;
            }
        }
        ASSERT_GE(row, 0);
        DoublePressListRow(timers_, row);
        Settle();
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(Fld(178).Text, QString::fromLatin1(c.shown));
        ShellServices().CancelDetailedWindow();
        Settle();
    }
}

// MyFavorites' kind is the screen's: the new button's tip names it, and a
// press on the new button opens the window with its usage tip, which never
// stands over the window.
TEST_F(ListStateSeamsTest, TheFavouritesKindAndTheNewButtonsTip)
{
    for (quint8 kind : {quint8(1), quint8(3)}) {
        Show(ScreenType::MyFavorites, kind);
        ListPage().MyFavoritesSubScreen = kind;
        ShowScreen();
        const auto& bounds = Fonts().BottomBarBounds;
        EXPECT_EQ(ToolbarTipText((bounds[2] + bounds[3]) / 2), GetResourceText(100, 150 + kind));
    }

    Settings().UsageTipMask = 0;
    ChooseMenuItem(QStringLiteral("Vendors"));
    PressToolbarButton(3);
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("UT"));
    const QRect d = Window().DetailedCanvas->geometry();
    const QRect a = Window().AboutCanvas->geometry();
    EXPECT_FALSE(IsAboutCanvasVisible() && a.intersects(d))
        << "tip at " << a.x() << "," << a.y() << " over the window at " << d.x() << "," << d.y();
    SaveWindowPicture(QStringLiteral("new_vendor_usage_tip.png"));
}

}  // namespace
