// The running program with a card, a bank and a cash account (the test
// clock stands on 14 December 2026): actions stored as the editor stores
// them, their payments written by the schedule, and the presses of the
// bottom bar, the popup lists and the step dialog.
#pragma once

#include "wizard_presses.h"

#include "../detail/save_support.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "detail/record_commands.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "lists/row_selection.h"
#include "lists/toolbar.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"

#include <QDateTime>
#include <QListWidget>

#include <utility>
#include <vector>

namespace action_wizards {

namespace db = AFCoreDatabase;
using save_test::D;

constexpr qint32 kCard = 11;  // paid off from kBank
constexpr qint32 kBank = 12;
constexpr qint32 kCash = 14;

using Rows = WizardRows;

class ActionWizardTest : public WizardListTest {
protected:
    void SetUp() override
    {
        WizardListTest::SetUp();
        Money().PaymentHorizon = PaymentHorizonDate;
        Settings().WeeklyDayOff = 0;
        ASSERT_TRUE(save_test::WriteCardBankAndCash(kCard, kBank, kCash));
        FillAccountsList(LS(2));
        for (int t : {TableNumber::Actions, TableNumber::ActionCategories, TableNumber::ActionPersons,
                      TableNumber::UserVendors, TableNumber::Persons}) {
            db::Handle h = 0;
            if (OpenTableByNumber(t, h, OpenModeReadWrite)) {
                db::DeleteAllRecords(h);
                db::CloseDatabase(h);
            }
        }
    }

    static quint8 TypeOf(qint32 account) { return account == kCard ? 1 : account == kBank ? 2 : 3; }

    // A card's actions are billed on the 10th.
    static ActionRecord Single(qint32 account, double date, double amount, const QString& text)
    {
        ActionRecord a = save_test::OneTimeAction(account, TypeOf(account), date, amount, text);
        a.PayDay = 10;
        return a;
    }

    static ActionRecord Monthly(qint32 account, double start, double end, double amount, const QString& text)
    {
        ActionRecord a = save_test::MonthlyAction(account, TypeOf(account), start, end, amount, text);
        a.PayDay = 10;
        return a;
    }

    // The action stored with its ID; its payments written when asked.
    static ActionRecord Store(ActionRecord a, bool payments = true)
    {
        db::Handle h = 0;
        EXPECT_TRUE(OpenTableByNumber(TableNumber::Actions, h, OpenModeReadWrite));
        a.ActionID = AddNewActionRecord(h, a);
        db::CloseDatabase(h);
        if (payments) {
            RebuildActionPayments(a, false);
        }
        return a;
    }

    static void AddRecord(int table, const auto& record)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(table, h, OpenModeReadWrite));
        db::AddNew(h);
        WriteRecordFrom(h, record);
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }

    // The action times of the rows the Actions page shows, in order.
    static std::vector<double> ShownDates()
    {
        std::vector<double> dates;
        for (int row = FirstDataRow(); row < ListPage().RowsPainted; ++row) {
            dates.push_back(ListsState().RowDate[std::size_t(row)]);
        }
        return dates;
    }

    // Bottom-bar button n pressed: its list opens above it.
    void PressBottomButton(int n)
    {
        ListPage().BottomBarActive = true;
        QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {},
                          QPoint((ToolbarButtonLeft(n) + ToolbarButtonRight(n)) / 2, ToolbarTop() + 5));
        Settle();
    }

    // The list row pressed once and the double-press wait over: it is
    // selected and its row menu opens.
    void OpenRowMenu(int row)
    {
        PressOnListRow(row, 1);
        timers_.Advance(kClickWaitMs);
        Settle();
    }

    bool ListShown(int n) { return Window().LS[std::size_t(n)]->isVisible(); }
    bool TextBoxShown() { return Window().AFTextboxDetailed->isVisible(); }
    QString TextBoxText() { return Window().AFTextboxDetailed->toPlainText(); }
};

}  // namespace action_wizards
