// A started program with both layers on a small folder for the tests of
// saving: a card paid off from a bank account, a cash account, a three-level
// category tree, no actions; and what the folder holds read back.
#pragma once

#include "program_fixture.h"

#include "../detail/save_support.h"
#include "../tablestore/fault_env.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_mapping.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "lists/lists_state.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/recalculation.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/store_tuning.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace save_test {

constexpr qint32 kCard = 11;  // paid off from kBank
constexpr qint32 kBank = 12;
constexpr qint32 kCash = 14;

// A payment as readers see it.
using PaymentRow = PaymentView;

struct Folder {
    std::vector<ActionRecord> actions;
    std::vector<Line> lines;
    Sums sums;
    std::map<qint32, std::vector<PaymentRow>> payments;
};

class SaveTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Money().PaymentHorizon = PaymentHorizonDate;
        Settings().WeeklyDayOff = 0;
        ASSERT_TRUE(WriteCardBankAndCash(kCard, kBank, kCash));
        // 1000 > 1001 > 1002, 1000 > 1004; 27 the transfers'.
        WriteCategoryTree({{1000, 0}, {1001, 1000}, {1002, 1001}, {1004, 1000}, {27, 0}});
        ClearLineTables();
        ClearSums();
        ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet));
        db::DeleteAllRecords(DataStore().ActionsHandle);
        CloseActionsDatabase();
        Show(3);
    }

    static ActionRecord Purchase(qint32 account, double date, double amount, qint16 instalments)
    {
        ActionRecord a;
        a.AccountID = account;
        a.ActionTime = date;
        a.ActionEndTime = date;
        a.FirstPaymentDate = date;
        a.StatStartDate = FirstOfMonthOf(date);
        a.StatMonthCount = 1;
        a.Amount = amount;
        a.FirstPayment = RoundedShare(amount, instalments);
        a.NumPayments = instalments;
        a.CurrencyID = 1;
        return a;
    }

    static double FirstOfMonthOf(double date)
    {
        int y = 0, m = 0, d = 0;
        DateParts(date, y, m, d);
        return DateSerial(y, m, 1);
    }

    static double RoundedShare(double amount, int count) { return std::round(amount / count * 100) / 100; }

    // The detail window as a new action's opening leaves it, its lines
    // written as work copies.
    void OpenNew(const ActionRecord& a, const std::vector<std::pair<qint32, double>>& lines, quint8 entryKind = 1)
    {
        DetailEditorState& s = DetailState();
        s.DetailMode = 2;
        s.DetailCursor = 0;
        s.ActionEntryKind = entryKind;
        ListPage().ReturnScreen = 0;
        Lookups().ScreenRecordBuffer.Action = a;
        Lookups().ScreenRecordBuffer.Action.ActionID = 0;
        RecordToDetailFields();
        for (const auto& [category, amount] : lines) {
            AddLine(1, {0, 1, category, amount});
        }
        Window().DetailedCanvas->show();
    }

    // The stored action opened for editing.
    void OpenEdit(qint32 actionId)
    {
        ASSERT_TRUE(OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet));
        const db::Handle h = DataStore().ActionsHandle;
        ASSERT_TRUE(db::FindFirst(h, 0, actionId));
        DetailState().DetailRecordID = db::CurrentRecordID(h);
        ReadRecordInto(h, Lookups().ScreenRecordBuffer.Action);
        CloseActionsDatabase();
        DetailState().DetailMode = 1;
        DetailState().DetailCursor = 0;
        DetailState().ActionEntryKind = 1;
        RecordToDetailFields();
        Window().DetailedCanvas->show();
    }

    // The stored card purchase (made with lines 1002 and 1004) opened and
    // edited into another month and amount, one line changed as the window
    // writes it: the committed line hidden, its work copy beside it.
    void OpenEditMovingEverything(qint32 actionId)
    {
        OpenEdit(actionId);
        Fld(1).Text = FormatDate(D(2026, 5, 2));
        Fld(67).Text = FormatDate(D(2026, 5, 2));
        Fld(73).Code = 5;
        Fld(17).Text = "-1500";
        Fld(9).Text = "-125";
        db::Handle h = 0;
        if (OpenChildTable(ChildTableKind::CategoryLines, h)) {
            if (db::FindFirst(h, 3, 1004) && db::EditRecord(h)) {
                db::SetField(h, 2, WorkEria::Hidden);
                db::UpdateRecord(h);
            }
            db::CloseDatabase(h);
        }
        AddLine(ChildTableKind::CategoryLines, {actionId, WorkEria::WorkCopy, 1004, -700});
    }

    static std::vector<ActionRecord> Actions()
    {
        std::vector<ActionRecord> out;
        if (!OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet)) {
            return out;
        }
        const db::Handle h = DataStore().ActionsHandle;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            ActionRecord a;
            ReadRecordInto(h, a);
            out.push_back(a);
        }
        CloseActionsDatabase();
        return out;
    }

    static std::vector<PaymentRow> Payments(qint32 account) { return ReadPaymentViews(account); }

    // The stored account changed by the edit.
    template <typename Edit>
    static void ChangeAccount(qint32 id, Edit&& edit)
    {
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().AccountsHandle;
        ASSERT_TRUE(db::FindFirst(h, 0, id));
        AccountRecord a;
        ReadRecordInto(h, a);
        edit(a);
        db::EditRecord(h);
        WriteRecordFrom(h, a);
        EXPECT_TRUE(db::UpdateRecord(h));
        CloseAccountsDatabase();
    }

    // The payments of the account that belong to the action (or, for a
    // billing record, to the other account of the card pair).
    static std::vector<PaymentRow> PaymentsOfAction(qint32 account, qint32 actionId)
    {
        std::vector<PaymentRow> out;
        for (const PaymentRow& r : Payments(account)) {
            if (std::get<0>(r) == actionId) {
                out.push_back(r);
            }
        }
        return out;
    }

    static Folder Picture()
    {
        Folder f;
        f.actions = Actions();
        f.lines = ReadLines(1);
        f.sums = ReadSums();
        for (qint32 id : AccountIds()) {
            f.payments[id] = Payments(id);
        }
        return f;
    }

    // The sums with the currencies whose part came back to zero left out
    // (a rebuild never writes them; the value is the same), each amount to
    // a millionth: a spread over three months adds thirds, whose last
    // binary digits depend on the order they were added in, so a part that
    // came back to zero may hold a trace of them.
    static Sums WithoutZeroParts(Sums sums)
    {
        for (auto& [key, sum] : sums) {
            QStringList parts;
            for (const QString& part : sum.total.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                const double amount = std::round(part.section(QLatin1Char(' '), -1).toDouble() * 1e6) / 1e6;
                if (amount != 0) {
                    parts.append(part.section(QLatin1Char(' '), 0, -2) + QLatin1Char(' ') +
                                 QString::number(amount, 'f', 6));
                }
            }
            parts.sort();
            sum.total = parts.join(QLatin1Char('|'));
        }
        return sums;
    }

    // The sums equal a fresh rebuild and the payments a full recalculation.
    static void ExpectConsistent()
    {
        const Folder now = Picture();
        RebuildMonthlySums();
        EXPECT_EQ(WithoutZeroParts(ReadSums()), WithoutZeroParts(now.sums)) << "the sums as a rebuild makes them";
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
        for (qint32 id : AccountIds()) {
            EXPECT_EQ(Payments(id), now.payments.at(id)) << "account " << id;
        }
    }

    // Every action, line, sum and payment gone, in both data sets: every
    // case starts alike.
    static void EmptyFolder()
    {
        ClearLineTables();
        ClearSums();
        if (OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet)) {
            db::DeleteAllRecords(DataStore().ActionsHandle);
            CloseActionsDatabase();
        }
        for (int table : {TableNumber::NActions, TableNumber::NActionCategories, TableNumber::NActionPersons,
                          TableNumber::CBNActionFields}) {
            db::Handle h = 0;
            if (OpenTableByNumber(table, h, OpenModeReadWrite)) {
                db::DeleteAllRecords(h);
                db::CloseDatabase(h);
            }
        }
        for (qint32 id : AccountIds()) {
            if (const db::Handle h = OpenPaymentsDatabase(id, OpenModeReadWrite); h != 0) {
                db::DeleteAllRecords(h);
                db::CloseDatabase(h);
            }
        }
    }

    static qint32 PaymentsOf(qint32 account, qint32 actionId)
    {
        const auto rows = Payments(account);
        return qint32(std::count_if(rows.begin(), rows.end(),
                                    [&](const PaymentRow& r) { return std::get<0>(r) == actionId; }));
    }
};

}  // namespace save_test
