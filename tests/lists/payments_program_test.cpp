// The Payments screen in the real program: opened from its menu on an
// account with payments, paged with presses on the bottom bar, and a
// payment fixed by a press on its mark; date and period choices and the
// refusals of a fix go through the real message panel and popup lists.
#include "program_fixture.h"
#include "lists_test_support.h"

#include "../tablestore/fault_env.h"

#include "lists/canvas_mouse.h"
#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/payments_fixes.h"
#include "lists/payments_month.h"
#include "lists/toolbar.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/list_fillers.h"
#include "money/account_tables.h"
#include "platform/tablestore/store_env.h"
#include "shell/list_drawing.h"
#include "shell/frm_main.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QTest>

#include <cerrno>
#include <map>

namespace {

namespace db = AFCoreDatabase;

constexpr qint32 kAccount = 4;
constexpr qint32 kCurrency = 1;

class PaymentsProgramTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    static void AddAccount() { lists_test::AddBankAccount(kAccount, kCurrency, QStringLiteral("Bank")); }

    static void AddPayments(double monthStart, std::initializer_list<int> days, int perDay)
    {
        lists_test::AddPayments(kAccount, kCurrency, monthStart, days, perDay);
    }

    void AddBalance(double day, double balance)
    {
        const db::Handle h = OpenBalancesDatabase(kAccount, db::ModeReadWrite);
        ASSERT_NE(h, 0);
        BalanceRecord b;
        b.Date = day;
        b.Balance = balance;
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, b));
        ASSERT_TRUE(db::UpdateRecord(h));
        SortBalancesDatabase(h);
        db::CloseDatabase(h);
    }

    // Pixels of the difference's red on a painted row, counted in the
    // difference column, where nothing else of a balance row is drawn.
    int RedPixelsOfDifference(int row)
    {
        const ListDrawingState& d = ListDrawing();
        const int top = LayoutMetrics().ListTop + row * LayoutMetrics().RowMetrics[0];
        int red = 0;
        for (int x = d.ColumnX[4] + 2; x < d.ColumnX[5] - 2; ++x) {
            for (int y = top + 1; y < top + LayoutMetrics().RowMetrics[0] - 1; ++y) {
                const qint32 c = Window().MainCanvas->Pixel(x, y);
                const int r = c & 0xFF;
                const int g = (c >> 8) & 0xFF;
                const int b = (c >> 16) & 0xFF;
                red += r >= 150 && g <= 100 && b <= 100 ? 1 : 0;
            }
        }
        return red;
    }

    QStringList PaintedRows()
    {
        QStringList rows;
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == QStringLiteral("DrawListRow")) {
                rows << QStringLiteral("%1%2").arg(call.cursor == 0 ? 'P' : (call.recordId < 0 ? 'C' : 'B'))
                            .arg(call.recordId < 0 ? -call.recordId : call.recordId);
            }
        }
        RecordedListCalls().clear();
        return rows;
    }

    // A press on the bar through the canvas's mouse handler, as the canvas
    // hands it on, and the button let go again.
    void PressBarButton(int button)
    {
        const int x = (ToolbarButtonLeft(button) + ToolbarButtonRight(button)) / 2;
        // A usage tip the last press opened took the bar: the tip is
        // closed, as the user would.
        ListPage().BottomBarActive = true;
        ListCanvasMouseDown(x, ToolbarTop() + 5);
        Settle();
        ReleaseToolbarButton(button);
    }

    static std::string ToolbarStatesText()
    {
        std::string states;
        for (int b = 1; b <= 8; ++b) {
            states += char('0' + ListPage().ToolbarButtonStates[std::size_t(b)]);
        }
        return states;
    }

    double MonthStart() const
    {
        const double today = TodaySerial();
        return DateSerial(YearOf(today), MonthOf(today), 1);
    }
};

TEST_F(PaymentsProgramTest, OpenedFromTheMenuPagedFromTheBarAndAPaymentFixedByItsMark)
{
    AddAccount();
    const int rows = DataRowsPerPage();
    // Days of three payments and a balance row each: more than one page.
    AddPayments(MonthStart(), {1, 2, 3, 4, 5, 6}, 3);
    Settings().AskConfirmPaymentMark = false;
    RecordedListCalls().clear();
    ChooseMenuItem(QStringLiteral("Payments"));
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    // Today's month opens at the page of today: past these payments, its
    // last page.
    const QStringList last = PaintedRows();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_GT(ListsState().PageOfMonth, 1);
    ListPage().BottomBarActive = true;
    // The first press synthesized on the canvas widget itself.
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {},
                      QPoint((ToolbarButtonLeft(1) + ToolbarButtonRight(1)) / 2, ToolbarTop() + 5));
    Settle();
    ReleaseToolbarButton(1);
    const QStringList first = PaintedRows();
    SaveWindowPicture(QStringLiteral("lists_payments_month.png"));
    ASSERT_EQ(first.size(), rows) << first.join(' ').toStdString();
    EXPECT_EQ(ListsState().PageOfMonth, 1);
    SaveWindowPicture(QStringLiteral("lists_payments_month.png"));

    ASSERT_EQ(ListPage().ToolbarButtonStates[7], 0) << ToolbarStatesText();
    PressBarButton(7);
    const QStringList second = PaintedRows();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(ListsState().PageOfMonth, 2);
    for (const QString& row : second) {
        EXPECT_FALSE(first.contains(row)) << row.toStdString();
    }
    PressBarButton(2);
    EXPECT_EQ(PaintedRows(), first);
    EXPECT_EQ(ListsState().PageOfMonth, 1);

    // The first payment's mark, with the confirmation off.
    const int row = FirstDataRow();
    ASSERT_EQ(ListsState().RowCursor[std::size_t(row)], 0);
    const qint32 id = ListsState().RowRecordID[std::size_t(row)];
    const int y = LayoutMetrics().ListTop + row * LayoutMetrics().RowMetrics[0] + 3;
    ListPage().BottomBarActive = true;
    RecordedListCalls().clear();
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(5, y));
    Settle();
    EXPECT_TRUE(PaintedRows().isEmpty()) << "the fix ticks the mark where it stands, the list is not drawn again";
    const db::Handle h = OpenPaymentsDatabase(kAccount, db::ModeRead);
    ASSERT_TRUE(db::GoToRecordID(h, id));
    PaymentRecord p;
    ASSERT_TRUE(ReadRecordInto(h, p));
    db::CloseDatabase(h);
    EXPECT_NE(p.PaymentInfo & InfoFixed, 0);
    EXPECT_EQ(p.PaymentAmount, 1);
    // The page drawn again shows the tick the table now holds.
    ShowPaymentsMonth(1, kNoPaymentsDate);
    Settle();
    SaveWindowPicture(QStringLiteral("lists_payments_fixed.png"));
    const int markTop = LayoutMetrics().ListTop + row * LayoutMetrics().RowMetrics[0] + 1;
    // A ticked box has no top edge: its frame's top row shows the row's own
    // colour past the tick's end.
    const qint32 rowColour = ListDrawing().ListRowColors[row % 2 == 1 ? 0 : 1];
    EXPECT_EQ(Window().MainCanvas->Pixel(5, markTop) & 0xFFFFFF, rowColour);
}

TEST_F(PaymentsProgramTest, RefusalsAndTheQuestionBeforeAFix)
{
    AddAccount();
    AddPayments(MonthStart(), {2}, 1);
    ChooseMenuItem(QStringLiteral("Payments"));
    const int row = FirstDataRow();
    const qint32 paymentId = ListsState().RowRecordID[std::size_t(row)];
    const int balanceRow = row + 1;
    ASSERT_LT(ListsState().RowRecordID[std::size_t(balanceRow)], 0);
    struct Case {
        const char* name;
        int row;
        std::function<void()> arrange;
        QString action;
        bool fixed;
    };
    const std::vector<Case> cases = {
        {"another display currency", row, [] { ListsState().PaymentsDisplayCurrencyID = 99; }, "", false},
        {"an amount not known", row, [row] { ListsState().RowAmountKnown[std::size_t(row)] = false; }, "", false},
        {"a balance not known", balanceRow,
         [balanceRow] { ListsState().RowAmountKnown[std::size_t(balanceRow)] = false; }, "", false},
        {"the question about a payment", row, [] { Settings().AskConfirmPaymentMark = true; }, "RS", false},
        {"the question about a balance", balanceRow, [] { Settings().AskConfirmBalanceMark = true; }, "RS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListsState().PaymentsDisplayCurrencyID = ListsState().PaymentsAccountCurrencyID;
        ShowPaymentsMonth(1, kNoPaymentsDate);
        MessagePanel().PendingMsgAction.clear();
        c.arrange();
        PaymentsRowFixClick(c.row);
        EXPECT_EQ(MessagePanel().PendingMsgAction, c.action);
        if (!c.action.isEmpty()) {
            EXPECT_EQ(MessagePanel().ConfirmRow, c.row);
            EXPECT_EQ(MessagePanel().ConfirmBalanceRow, c.row == balanceRow);
        }
        EXPECT_EQ(ListsState().RowRecordID[std::size_t(row)], paymentId);
        EXPECT_LT(ListsState().RowRecordID[std::size_t(balanceRow)], 0);
    }
}

TEST_F(PaymentsProgramTest, AFixThatCannotBeWrittenChangesNothing)
{
    AddAccount();
    AddPayments(MonthStart(), {2}, 1);
    ChooseMenuItem(QStringLiteral("Payments"));
    const int row = FirstDataRow();
    const qint32 id = ListsState().RowRecordID[std::size_t(row)];
    // The payment is gone before the fix runs.
    const db::Handle h = OpenPaymentsDatabase(kAccount, db::ModeReadWrite);
    ASSERT_TRUE(db::GoToRecordID(h, id));
    ASSERT_TRUE(db::DeleteRecord(h));
    db::CloseDatabase(h);
    FixPaymentsRow(row);
    EXPECT_EQ(ListsState().RowRecordID[std::size_t(row)], id);

    // A computed balance fixed becomes a stored record whose ID the row and
    // the selection take.
    const int balanceRow = row + 1;
    ListPage().SelectedCount = 1;
    ListPage().SelectedRecordID = ListsState().RowRecordID[std::size_t(balanceRow)];
    ListPage().SelectedCursor = 1;
    const double day = ListsState().RowDate[std::size_t(balanceRow)];
    FixPaymentsRow(balanceRow);
    const qint32 stored = ListsState().RowRecordID[std::size_t(balanceRow)];
    EXPECT_GT(stored, 0);
    EXPECT_EQ(ListPage().SelectedRecordID, stored);
    const db::Handle b = OpenBalancesDatabase(kAccount, db::ModeRead);
    ASSERT_TRUE(db::GoToRecordID(b, stored));
    BalanceRecord r;
    ASSERT_TRUE(ReadRecordInto(b, r));
    db::CloseDatabase(b);
    EXPECT_EQ(r.Date, day);
    EXPECT_EQ(r.BalanceInfo, InfoFixed);
    EXPECT_EQ(r.Balance, 1);
}

TEST_F(PaymentsProgramTest, NearbyMonthsAndEachCalendarPurpose)
{
    AddAccount();
    AddPayments(MonthStart(), {2}, 1);
    ChooseMenuItem(QStringLiteral("Payments"));
    FrmMain& w = Window();
    Settings().DateSelectionStyle = 0;
    ChooseStartDate(false);
    EXPECT_EQ(w.PopupListCode, kPaymentsMonthListCode);
    ASSERT_EQ(w.PopupList(0).count(), 13);
    EXPECT_EQ(w.PopupList(0).itemData(0), -6);
    EXPECT_TRUE(w.PopupList(0).isSelected(6));
    EXPECT_EQ(w.PopupList(0).text(6), FormatMonthYear(MonthStart()));
    EXPECT_FALSE(w.LS[0]->isHidden());
    EXPECT_TRUE(w.AFTimer2.Enabled());
    // Three months ahead: no record on or after it, so the latest month with
    // records is shown.
    GoToNearbyMonth(9);
    EXPECT_TRUE(w.LS[0]->isHidden());
    EXPECT_EQ(ListsState().ShownMonth, MonthOf(MonthStart()));

    // The calendar by setting 41, and each of its purposes.
    Settings().DateSelectionStyle = 1;
    ChooseStartDate(false);
    EXPECT_FALSE(w.AFDatePicker1->isHidden());
    EXPECT_EQ(ListsState().DatePickerPurpose, DatePickerPurpose::PeriodStart);
    EXPECT_EQ(w.AFDatePicker1->selectedDate(), QDate(YearOf(MonthStart()), MonthOf(MonthStart()), 1));
    AFDatePicker1_DateClick(MonthStart() + 1);
    EXPECT_TRUE(w.AFDatePicker1->isHidden());
    EXPECT_EQ(ListsState().PickedDate, MonthStart() + 1);

    RecordedListCalls().clear();
    ShowDatePicker(DatePickerPurpose::DetailField, DateSerial(2026, 2, 28));
    EXPECT_EQ(w.AFDatePicker1->selectedDate(), QDate(2026, 2, 28));
    AFDatePicker1_DateClick(DateSerial(2026, 2, 3));
    ASSERT_FALSE(RecordedListCalls().empty());
    EXPECT_EQ(RecordedListCalls().back().what, QStringLiteral("ApplyFieldDatePicker"));

    ShowDatePicker(DatePickerPurpose::BalancesDate, DateSerial(2026, 3, 31));
    AFDatePicker1_DateClick(DateSerial(2026, 3, 9));
    EXPECT_EQ(ListPage().BalanceDate, DateSerial(2026, 3, 9));

    // A Payments screen without an account ignores the month selector.
    ListPage().PaymentsAccount = 0;
    ListsState().DatePickerPurpose = 0;
    ChooseStartDate(false);
    EXPECT_EQ(ListsState().DatePickerPurpose, 0);

    // A detail date field's months: first days for kind 26, else last days.
    FillMonthDateList(DateSerial(2026, 1, 15), 26);
    EXPECT_EQ(w.PopupList(0).itemData(0), qint32(DateSerial(2025, 7, 1)));
    FillMonthDateList(DateSerial(2026, 1, 15), 3);
    EXPECT_EQ(w.PopupList(0).itemData(7), qint32(DateSerial(2026, 2, 28)));
    EXPECT_TRUE(w.PopupList(0).isSelected(6));
}

// A page that starts with a stored balance row shows its difference
// against the balance the rows above it carry, whether the page was paged
// onto, paged back to or jumped to.
TEST_F(PaymentsProgramTest, APageStartingWithAStoredBalanceShowsItsDifferenceAgainstTheRowsAbove)
{
    AddAccount();
    const int rows = DataRowsPerPage();
    ASSERT_GE(rows, 4);
    const double s = MonthStart();
    // Page 1: a day of rows - 1 payments (amounts 1, 2, ...) and its
    // balance row. Page 2: a stored balance equal to it, a day of rows - 2
    // payments of 1 and its balance row. Page 3: a stored balance 7 above
    // that, a payment and its balance row.
    AddPayments(s, {1}, rows - 1);
    const double first = double((rows - 1) * rows / 2);
    AddBalance(s + 2, first);
    {
        const db::Handle h = OpenPaymentsDatabase(kAccount, db::ModeReadWrite);
        for (int k = 0; k < rows - 1; ++k) {
            PaymentRecord p;
            p.PaymentTime = k < rows - 2 ? s + 3 : s + 5;
            p.PaymentAmount = 1;
            p.PaymentInfo = InfoFixed;
            ASSERT_TRUE(db::AddNew(h) && WriteRecordFrom(h, p) && db::UpdateRecord(h));
        }
        SortPaymentsDatabase(h);
        db::CloseDatabase(h);
    }
    const double second = first + rows - 2;
    AddBalance(s + 4, second + 7);

    // The running balance the painter compares each stored balance with.
    std::map<qint32, double> against;
    const auto painter = ListServices().DrawListRow;
    ListServices().DrawListRow = [painter, &against](int row, quint8 cursor) {
        painter(row, cursor);
        const ListsStateRecord& st = ListsState();
        const qint32 id = st.RowRecordID[std::size_t(row)];
        if (cursor == 1 && id > 0) {
            against[id] = st.RunningBalanceKnown ? st.RunningBalance : -1e300;
        }
    };
    ChooseMenuItem(QStringLiteral("Payments"));
    // The paging tip would cover the rows in the picture.
    MarkPagingTipSeen();
    PressBarButton(1);
    ASSERT_EQ(ListsState().PageOfMonth, 1);
    const int top = FirstDataRow();
    const auto stored = [top] { return ListsState().RowRecordID[std::size_t(top)]; };

    struct Step {
        const char* name;
        std::function<void()> go;
        int page;
        double balance;
        double shownAgainst;
        bool redDifference;
    };
    const std::vector<Step> steps = {
        {"paged onto", [this] { PressBarButton(7); }, 2, first, first, false},
        {"paged onto again", [this] { PressBarButton(7); }, 3, second + 7, second, true},
        {"paged back to", [this] { PressBarButton(2); }, 2, first, first, false},
        {"jumped to", [s] { GoToDate(s + 4, true); }, 3, second + 7, second, true},
        {"jumped to a day before it", [s] { GoToDate(s + 2, true); }, 2, first, first, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.name);
        against.clear();
        step.go();
        Settle();
        ASSERT_EQ(ListsState().PageOfMonth, step.page);
        ASSERT_GT(stored(), 0) << "the page starts with the stored balance";
        ASSERT_EQ(ListsState().RowCursor[std::size_t(top)], 1);
        EXPECT_EQ(ListsState().RowAmount[std::size_t(top)], step.balance);
        ASSERT_EQ(against.count(stored()), 1u);
        EXPECT_DOUBLE_EQ(against[stored()], step.shownAgainst);
        EXPECT_EQ(RedPixelsOfDifference(top) > 0, step.redDifference);
        if (i == 3) {
            SaveWindowPicture(QStringLiteral("lists_payments_stored_balance_first.png"));
        }
    }
}

// A store that refuses the fix's commit: no tick, the reason shown, the
// tables as they were.
TEST_F(PaymentsProgramTest, AStoreThatRefusesTheFixLeavesRowTableAndMarkAsTheyWere)
{
    AddAccount();
    AddPayments(MonthStart(), {2}, 1);
    Settings().AskConfirmPaymentMark = false;
    Settings().AskConfirmBalanceMark = false;
    ChooseMenuItem(QStringLiteral("Payments"));
    const int row = FirstDataRow();
    const int balanceRow = row + 1;
    ASSERT_EQ(ListsState().RowCursor[std::size_t(balanceRow)], 1);
    const qint32 paymentId = ListsState().RowRecordID[std::size_t(row)];
    const qint32 balanceId = ListsState().RowRecordID[std::size_t(balanceRow)];
    ASSERT_LT(balanceId, 0);
    ListPage().SelectedCount = 1;
    ListPage().SelectedRecordID = balanceId;
    ListPage().SelectedCursor = 1;

    struct Case {
        const char* name;
        int row;
        int x;
        qint32 id;
        int text;
    };
    const int width = Shell().ScreenSize.width();
    const std::vector<Case> cases = {
        {"a payment", row, 3, paymentId, 20},
        {"a computed balance", balanceRow, width - 10, balanceId, 19},
    };
    // The balances table exists: the refused write is the fix's own.
    db::CloseDatabase(OpenBalancesDatabase(kAccount, db::ModeReadWrite));
    storetest::FaultEnv faults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int markTop = LayoutMetrics().ListTop + c.row * LayoutMetrics().RowMetrics[0];
        const QImage before = Window().MainCanvas->Surface().copy(c.x - 2, markTop, 12,
                                                                      LayoutMetrics().RowMetrics[0]);
        MessagePanel().MessageText.clear();
        db::SetStoreEnv(&faults);
        faults.failNextWrite = ENOSPC;
        PaymentsRowFixClick(c.row);
        db::SetStoreEnv(nullptr);
        Settle();
        EXPECT_EQ(faults.failNextWrite, 0) << "the fault was met";
        EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, c.text));
        EXPECT_EQ(ListsState().RowRecordID[std::size_t(c.row)], c.id);
        EXPECT_EQ(ListPage().SelectedRecordID, balanceId);
        const QImage after = Window().MainCanvas->Surface().copy(c.x - 2, markTop, 12,
                                                                     LayoutMetrics().RowMetrics[0]);
        EXPECT_EQ(after, before) << "no tick drawn";
    }
    const db::Handle p = OpenPaymentsDatabase(kAccount, db::ModeRead);
    ASSERT_TRUE(db::GoToRecordID(p, paymentId));
    PaymentRecord payment;
    ASSERT_TRUE(ReadRecordInto(p, payment));
    db::CloseDatabase(p);
    EXPECT_EQ(payment.PaymentInfo & InfoFixed, 0);
    const db::Handle b = OpenBalancesDatabase(kAccount, db::ModeRead);
    EXPECT_EQ(db::RecordCount(b), 0);
    db::CloseDatabase(b);
}

// With the confirmation on, the answer Yes fixes the row; with the
// don't-ask box ticked the question is not asked again.
TEST_F(PaymentsProgramTest, TheAnswerYesFixesTheRowAndTheTickedBoxStopsTheQuestion)
{
    AddAccount();
    struct Case {
        const char* name;
        bool balance;
        bool ticked;
    };
    const std::vector<Case> cases = {
        {"a payment", false, false},
        {"a payment, the box ticked", false, true},
        {"a balance", true, false},
        {"a balance, the box ticked", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().AskConfirmPaymentMark = true;
        Settings().AskConfirmBalanceMark = true;
        for (const db::Handle h : {OpenPaymentsDatabase(kAccount, db::ModeReadWrite),
                                   OpenBalancesDatabase(kAccount, db::ModeReadWrite)}) {
            ASSERT_NE(h, 0);
            ASSERT_TRUE(db::DeleteAllRecords(h));
            db::CloseDatabase(h);
        }
        AddPayments(MonthStart(), {2}, 1);
        ChooseMenuItem(QStringLiteral("Payments"));
        const int row = FirstDataRow() + (c.balance ? 1 : 0);
        ASSERT_EQ(ListsState().RowCursor[std::size_t(row)], c.balance ? 1 : 0);
        const qint32 id = ListsState().RowRecordID[std::size_t(row)];
        PaymentsRowFixClick(row);
        ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("RS"));
        EXPECT_EQ(ListsState().RowRecordID[std::size_t(row)], id) << "nothing before the answer";
        MessagePanel().DontAskTicked = c.ticked;
        DoMsgFirstButton();
        Settle();
        if (c.balance) {
            EXPECT_GT(ListsState().RowRecordID[std::size_t(row)], 0) << "the stored balance's id";
            EXPECT_EQ(Settings().AskConfirmBalanceMark, !c.ticked);
            EXPECT_TRUE(Settings().AskConfirmPaymentMark);
        } else {
            const db::Handle h = OpenPaymentsDatabase(kAccount, db::ModeRead);
            ASSERT_TRUE(db::GoToRecordID(h, id));
            PaymentRecord p;
            ASSERT_TRUE(ReadRecordInto(h, p));
            db::CloseDatabase(h);
            EXPECT_NE(p.PaymentInfo & InfoFixed, 0);
            EXPECT_EQ(Settings().AskConfirmPaymentMark, !c.ticked);
            EXPECT_TRUE(Settings().AskConfirmBalanceMark);
        }
    }
}

}  // namespace
