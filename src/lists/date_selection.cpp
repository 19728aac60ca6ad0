/*
 * Ties the list screens to dates: a click on a title date opens a thirteen-month popup or a
 * calendar, and the choice then moves a period or repositions the list. The click and the choice
 * are separate calls, joined through DatePickerPurpose, MonthListTag and PickedDate in the lists
 * state, so these are set before the popup or handler that reads them. Period choices pass through
 * ValidatePeriod before the redraw. Position choices go through GoToDate or GoToDateDescending,
 * which seek in open tables, keep the record found as the page anchor, close the tables and let
 * the draw loop reopen them from that anchor.
 */
#include "lists/date_selection.h"
#include "lists/canvas_mouse.h"

#include "lists/draw_loop.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/payments_month.h"
#include "lists/title_line.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/text_measure.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QCalendarWidget>
#include <QListWidget>

#include <algorithm>
#include <cmath>

namespace db = AFCoreDatabase;

namespace {

constexpr int kActionTimeField = 1;
// Must equal the number of rows FillThirteenMonths adds (-6 to 6), because the popup's height is
// worked out from it.
constexpr int kNearbyMonths = 13;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

bool OnPayments()
{
    return Screen() == ScreenType::Payments;
}

double FirstOfMonth(double date)
{
    return DateSerial(YearOf(date), MonthOf(date), 1);
}

double LastOfMonth(double date)
{
    // Day 0 of the next month is the last day of this one, and DateSerial carries month 13 into
    // the next year: any day of December 2023 gives DateSerial(2023, 13, 0), 31 December 2023.
    return DateSerial(YearOf(date), MonthOf(date) + 1, 0);
}

int MonthTextWidth()
{
    return GetTextWidth(QStringLiteral("00/00"));
}

int PopupListMargin()
{
    return Shell().DisplayColorLevel() > 2 ? 4 : 1;
}

// The title line's bound n (the left of item n + 1); 0 when not laid out.
int TitleBound(int n)
{
    const auto& bounds = ListPage().TitleSelectorBounds;
    return n >= 0 && n < int(bounds.size()) ? bounds[std::size_t(n)] : 0;
}

void HideMonthList()
{
    if (FrmMain* w = MainWindow()) {
        w->LS[0]->hide();
    }
}

void SetPopupCode(qint32 code)
{
    if (FrmMain* w = MainWindow()) {
        w->PopupListCode = code;
    }
}

// Row i stands for the month i - 6 away from the date, so row 6 is the date's own month; the
// handlers that receive a row index subtract the same 6. For March 2024 row 0 is September 2023
// and row 12 is September 2024. Without a window the clearing and the selection are skipped, but
// add is still called.
void FillThirteenMonths(double date, const std::function<void(double first, int k)>& add)
{
    if (FrmMain* w = MainWindow()) {
        w->PopupList(0).clear();
    }
    for (int k = -6; k <= 6; ++k) {
        add(DateSerial(YearOf(date), MonthOf(date) + k, 1), k);
    }
    if (FrmMain* w = MainWindow()) {
        w->PopupList(0).clearSelection();
        w->PopupList(0).setSelected(6, true);
    }
}

// The period the current screen shows: the twelve months of the charts or
// the analysis period.
double& PeriodStart()
{
    return IsTwelveMonthPeriodScreen() ? Settings().ListPeriodStart : Settings().AnalysisPeriodStart;
}

// Returned by reference, like PeriodStart, so an assignment changes the setting in memory;
// ValidatePeriod does the saving. Which setting it is depends on the screen at the moment of the
// call.
double& PeriodEnd()
{
    return IsTwelveMonthPeriodScreen() ? Settings().ListPeriodEnd : Settings().AnalysisPeriodEnd;
}

// The table must already be open, since this just picks its handle. The actions table is searched
// on its time field and the others on field 0; kind 3 is the second cursor, which holds the
// balances on the Payments screen.
db::Handle SeekHandle(int kind, int& field)
{
    field = 0;
    switch (kind) {
    case 1:
        field = kActionTimeField;
        return DataStore().ActionsHandle;
    case 3:
        return CursorTable()[1];
    default:
        return CursorTable()[0];
    }
}

}  // namespace

bool IsTwelveMonthPeriodScreen()
{
    const qint32 screen = Screen();
    return screen == 31 || screen == 34 || screen == 35;
}

// Called twice for a calendar choice: first with false to open the calendar at the current date,
// then with true from AFDatePicker1_DateClick to apply PickedDate. On Payments the date is the
// shown month, not a period, and nothing happens without an account.
void ChooseStartDate(bool applyPicked)
{
    ListsStateRecord& st = ListsState();
    double current = 0;
    if (OnPayments()) {
        if (ListPage().PaymentsAccount < 1) {
            return;
        }
        current = DateSerial(st.ShownYear, st.ShownMonth, 1);
    } else {
        current = PeriodStart();
    }
    if (applyPicked) {
        if (OnPayments()) {
            GoToDate(st.PickedDate, true);
            ShellServices().RedrawTitleLine();
        } else {
            PeriodStart() = st.PickedDate;
            ValidatePeriod(true);
            RedrawCurrentView();
        }
        return;
    }
    if (Settings().DateSelectionStyle != 1) {
        HideMonthList();
        // SetPeriodFromMonthList reads this tag to know which end of the period was chosen: 3 is
        // the start, and ChooseEndDate sets 5.
        st.MonthListTag = 3;
        // TitleBound(n) is the left of item n + 1, so the slot less one gives the left edge of the
        // clicked item itself.
        ShowNearbyMonthsList(TitleBound(PeriodSlot(6) - 1), current);
        SetPopupCode(OnPayments() ? kPaymentsMonthListCode : kPeriodMonthListCode);
    } else {
        ShowDatePicker(DatePickerPurpose::PeriodStart, current);
    }
}

// Mirrors ChooseStartDate without the Payments case. Passing false to ValidatePeriod keeps the
// picked end and moves the start to suit it.
void ChooseEndDate(bool applyPicked)
{
    ListsStateRecord& st = ListsState();
    if (applyPicked) {
        PeriodEnd() = st.PickedDate;
        ValidatePeriod(false);
        RedrawCurrentView();
        return;
    }
    const double current = PeriodEnd();
    if (Settings().DateSelectionStyle != 1) {
        HideMonthList();
        st.MonthListTag = 5;
        ShowNearbyMonthsList(TitleBound(PeriodSlot(8) - 1), current);
        SetPopupCode(kPeriodMonthListCode);
    } else {
        ShowDatePicker(DatePickerPurpose::PeriodEnd, current);
    }
}

void ShowDatePicker(quint8 purpose, double date)
{
    // Stored before the window test because AFDatePicker1_DateClick chooses its action by it.
    ListsState().DatePickerPurpose = purpose;
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    QCalendarWidget* calendar = w->AFDatePicker1;
    // The same calendar widget is shown again and again, so a property on it records that the
    // signal is connected. A second connection would run the click handler twice for one click.
    if (!calendar->property("coinharborClicks").toBool()) {
        calendar->setProperty("coinharborClicks", true);
        QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [](QDate d) {
            AFDatePicker1_DateClick(DateSerial(d.year(), d.month(), d.day()));
        });
    }
    // The date is set whole at once, so a day the shown month lacks cannot
    // be turned away.
    w->AFDatePicker1->setSelectedDate(QDate(YearOf(date), MonthOf(date), DayOf(date)));
    // A date of the title line: the calendar opens under the date clicked,
    // inside the window (the editor places its own beside its box).
    int item = 0;
    switch (purpose) {
    case DatePickerPurpose::BalancesDate: item = 3; break;
    case DatePickerPurpose::PeriodStart: item = 6; break;
    case DatePickerPurpose::PeriodEnd: item = 8; break;
    default: break;
    }
    if (item != 0) {
        // Sized before it is placed, as the room to its right depends on its width. In a window
        // 320 wide a calendar of 200 leaves room 120, so one wanted at 150 opens at 120.
        calendar->resize(calendar->sizeHint());
        // Not below 0 even when the calendar is wider than the window: std::clamp needs its lower
        // bound to be no greater than the upper.
        const int room = std::max(0, Shell().ScreenSize.width() - calendar->width());
        calendar->move(std::clamp(TitleBound(PeriodSlot(item) - 1) - 1, 0, room), Shell().HeaderHeight - 1);
    }
    w->AFDatePicker1->show();
    w->AFDatePicker1->raise();
}

void AFDatePicker1_DateClick(double date)
{
    ListsStateRecord& st = ListsState();
    // Set before the switch, since ChooseStartDate and ChooseEndDate take the date from here and
    // not as an argument.
    st.PickedDate = date;
    if (MainWindow() != nullptr) {
        HideDatePicker();
    }
    switch (st.DatePickerPurpose) {
    case DatePickerPurpose::DetailField:
        ListServices().ApplyFieldDatePicker();
        break;
    case DatePickerPurpose::PeriodEnd:
        ChooseEndDate(true);
        break;
    case DatePickerPurpose::PeriodStart:
        ChooseStartDate(true);
        break;
    case DatePickerPurpose::BalancesDate:
        ListPage().BalanceDate = date;
        if (MainWindow() != nullptr) {
            ShowScreen();
        }
        break;
    default:
        break;
    }
}

void FillNearbyMonthsList(double date)
{
    FillThirteenMonths(date, [](double first, int k) { AddPopupItem(FormatMonthYear(first), k); });
}

void ShowNearbyMonthsList(int x, double date)
{
    FillNearbyMonthsList(date);
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    const int header = Shell().HeaderHeight;
    const int wanted = LayoutMetrics().ListTextHeight * kNearbyMonths + PopupListMargin();
    // The list is cut to the space below the header and made wider when its rows do not all fit.
    // With text height 15 and margin 4 it wants 199; a window 220 high with a header of 40 leaves
    // 180, so the width gains 12 instead of 3.
    const int height = std::min(wanted, Shell().ScreenSize.height() - header);
    const int width = MonthTextWidth() + (height < wanted ? 12 : 3);
    platform::ListControl& rows = w->PopupList(0);
    rows.setTop(header - 1);
    rows.setHeight(height);
    w->LS[0]->setLayoutDirection(Qt::LeftToRight);
    w->ShowPopupRows(0);
    w->LS[0]->setGeometry(x - 1, header - 1, width, height);
    w->LS[0]->show();
    w->LS[0]->raise();
    RestartPopupTimer();
}

void GoToNearbyMonth(int selectedIndex)
{
    const ListsStateRecord& st = ListsState();
    HideMonthList();
    // The offset counts from the month still shown, which GoToDate then replaces. With 11/2023
    // shown, row 9 gives DateSerial(2023, 14, 1), the first of February 2024.
    GoToDate(DateSerial(st.ShownYear, st.ShownMonth + (selectedIndex - 6), 1), true);
    ShellServices().RedrawTitleLine();
}

void SetPeriodFromMonthList(int selectedIndex)
{
    const bool start = ListsState().MonthListTag == 3;
    const bool chart = IsTwelveMonthPeriodScreen();
    const int k = selectedIndex - 6;
    // A reference to the live setting. The row's offset is relative to its old value, so year,
    // month and day are read before the new date is assigned.
    double& date = start ? PeriodStart() : PeriodEnd();
    const int year = YearOf(date);
    const int month = MonthOf(date);
    double changed = 0;
    if (start) {
        // The same day k months away, kept inside that month: the 31st of
        // January a month on is the last of February, not a day of March.
        const double last = DateSerial(year, month + k + 1, 0);
        changed = std::min(DateSerial(year, month + k, DayOf(date)), last);
    } else {
        // An end falls on the last day of its month whatever day it had: 30 April 2024 moved by -2
        // gives DateSerial(2024, 3, 0), 29 February.
        changed = DateSerial(year, month + k + 1, 0);
    }
    // The same numbers ValidatePeriod saves under: 5 and 6 for the twelve-month period, 7 and 8
    // for the analysis period.
    const qint32 setting = chart ? (start ? 5 : 6) : (start ? 7 : 8);
    SaveDefault(setting, qint32(std::lround(changed)));
    date = changed;
    ValidatePeriod(start);
    ShellServices().RedrawTitleLine();
    HideMonthList();
    RedrawCurrentView();
}

namespace {

// The Balances screen shown at balanceDate; a list shown newest first at
// the last record before end, any other at start.
void GoToPeriod(double balanceDate, double start, double end)
{
    if (Screen() == ScreenType::Balances) {
        ListPage().BalanceDate = balanceDate;
        if (MainWindow() != nullptr) {
            ShowScreen();
        }
    } else if (IsListDescending()) {
        // The end is exclusive, the first day after the period, because the descending jump steps
        // back one record from it.
        GoToDateDescending(end);
    } else {
        GoToDate(start, true);
    }
}

}  // namespace

void GoToChosenYear(int year)
{
    const double balanceDate = ListPage().BalanceDate;
    // For 2023 with a balance date of 17 May 2024, Balances goes to 1 May 2023, an ascending list
    // to 1 January 2023, and a descending one gets 1 January 2024 so that it opens on the last
    // record of 2023.
    GoToPeriod(DateSerial(year, MonthOf(balanceDate), 1), DateSerial(year, 1, 1), DateSerial(year + 1, 1, 1));
}

void GoToToday()
{
    const double today = TodaySerial();
    // Tomorrow is the exclusive end, so a list shown newest first still includes today's records.
    GoToPeriod(today, today, today + 1);
}

void GoToMonthOfYear(int month)
{
    StopPopupTimer();
    TakeStartMonthIfNoneShown();
    const int year = ListsState().ShownYear;
    // Balances keeps the year of its own date, while the other screens use the shown year. For
    // December the end is month 13, which DateSerial carries to 1 January of the next year.
    GoToPeriod(DateSerial(YearOf(ListPage().BalanceDate), month, 1), DateSerial(year, month, 1),
               DateSerial(year, month + 1, 1));
    HideMonthList();
    if (OnPayments()) {
        ShellServices().RedrawTitleLine();
    }
}

// startChanged names the end that is kept; the other end gives way. The flag acts on both periods
// whichever one was edited, but a twelve-month period that already covers twelve whole months
// comes out unchanged.
void ValidatePeriod(bool startChanged)
{
    SettingsState& s = Settings();
    if (s.ListPeriodStart > s.ListPeriodEnd) {
        if (startChanged) {
            s.ListPeriodEnd = s.ListPeriodStart;
        } else {
            s.ListPeriodStart = s.ListPeriodEnd;
        }
    }
    if (startChanged) {
        // Day 0 of the month twelve ahead closes the year: a start of 1 March 2024 gives
        // DateSerial(2024, 15, 0), 28 February 2025. The other branch goes back 11 months, from 31
        // December 2024 to 1 January 2024.
        s.ListPeriodEnd = DateSerial(YearOf(s.ListPeriodStart), MonthOf(s.ListPeriodStart) + 12, 0);
    } else {
        s.ListPeriodStart = DateSerial(YearOf(s.ListPeriodEnd), MonthOf(s.ListPeriodEnd) - 11, 1);
    }
    if (DayOf(s.AnalysisPeriodStart) != 1) {
        s.AnalysisPeriodStart = FirstOfMonth(s.AnalysisPeriodStart);
    }
    // A date is the last of its month exactly when the following day is a first, which avoids
    // knowing the month's length.
    if (DayOf(s.AnalysisPeriodEnd + 1) != 1) {
        s.AnalysisPeriodEnd = LastOfMonth(s.AnalysisPeriodEnd);
    }
    if (s.AnalysisPeriodStart > s.AnalysisPeriodEnd) {
        if (startChanged) {
            s.AnalysisPeriodEnd = s.AnalysisPeriodStart;
        } else {
            s.AnalysisPeriodStart = s.AnalysisPeriodEnd;
        }
    }
    // Opened here rather than by the settings' own opener, which treats a
    // table that will not open as fatal: the periods then live in memory.
    DefTable table;
    table.useDataDef = kUseDef;
    if (!OpenPDBFile(GetDefTableName(kUseDef), table.handle, OpenModeReadWrite, 0) || table.handle == 0) {
        return;
    }
    SortDefDatabase(table);
    // The order is fixed by the loop below, which saves value i under setting 5 + i.
    const double values[] = {s.ListPeriodStart, s.ListPeriodEnd, s.AnalysisPeriodStart, s.AnalysisPeriodEnd};
    for (int i = 0; i < 4; ++i) {
        SaveDefault(5 + i, qint32(std::lround(values[i])), table);
    }
    CloseDefDatabase(table);
}

// True means just that the table was open. When no record is late enough the cursor ends past the
// last one, so callers test IsEOF themselves.
bool SeekTableDate(int kind, double date)
{
    int field = 0;
    const db::Handle h = SeekHandle(kind, field);
    if (h == 0) {
        return false;
    }
    if (db::FindFirst(h, field, date)) {
        return true;
    }
    // A miss leaves the cursor on the first later record; deleted records
    // and unreadable dates are passed over.
    for (; !db::IsEOF(h); db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            continue;
        }
        bool ok = false;
        const double value = db::GetField(h, field).toDouble(&ok);
        if (ok && value >= date) {
            break;
        }
    }
    return true;
}

void GoToDate(double date, bool redraw)
{
    ListsStateRecord& st = ListsState();
    if (OnPayments()) {
        // Payments shows a whole month rather than a page from an anchor, so the month is set
        // first and the redraw flag plays no part.
        st.ShownMonth = quint8(MonthOf(date));
        st.ShownYear = YearOf(date);
        ShowPaymentsMonth(2, date);
        SetToolbarButtonState(6, 0);
        return;
    }
    if (Screen() == ScreenType::Balances) {
        // The Balances screen lists accounts: its date is the screen's.
        ListPage().BalanceDate = date;
        if (redraw && MainWindow() != nullptr) {
            ShowScreen();
        }
        return;
    }
    const int kind = Screen() == ScreenType::Actions ? 1 : (Screen() == ScreenType::FinanceValues ? 4 : 0);
    if (kind == 0) {
        return;
    }
    bool ok = false;
    OpenScreenTables(99, OpenModeRead, ok);
    const db::Handle h = CursorTable()[0];
    // Tells a table without records from one whose records are all earlier than the date; both
    // leave the cursor at the end, but the second has a last page to show.
    bool someRecords = false;
    if (ok && h != 0) {
        SeekTableDate(kind, date);
        someRecords = db::RecordCount(h) > 0;
        st.CursorAtEnd[0] = db::IsEOF(h);
        st.CursorEmpty[0] = st.CursorAtEnd[0];
        if (!st.CursorAtEnd[0]) {
            // The handle is closed before the list is drawn, so the position is kept as record ID
            // and index, with the action time as well for the transaction list.
            st.PageStartID[0] = db::CurrentRecordID(h);
            st.PageStartIndex[0] = db::CurrentRecordIndex(h);
            if (kind == 1) {
                db::GetNumberField(h, kActionTimeField, st.PageStartActionTime);
            }
        }
    } else {
        st.CursorAtEnd[0] = true;
        st.CursorEmpty[0] = true;
    }
    CloseScreenTables();
    SetToolbarButtonState(6, 0);
    EnablePrevPageButtons();
    if (st.CursorAtEnd[0] && someRecords) {
        // Past the last record: the last page.
        ShowLastPage(redraw);
        return;
    }
    if (redraw) {
        RefreshList(st.CursorEmpty[0] ? ListStartMode::FromTop : ListStartMode::FromAnchors, DrawListMode::Paint);
    }
}

// Seeks the first record on or after the date, then moves the anchor one record back, so the page
// opens on the newest record before the date and runs to older ones.
void GoToDateDescending(double date)
{
    ListsStateRecord& st = ListsState();
    const int kind = Screen() == ScreenType::Actions ? 1 : (Screen() == ScreenType::FinanceValues ? 4 : 0);
    if (kind == 0) {
        return;
    }
    bool ok = false;
    OpenScreenTables(99, OpenModeRead, ok);
    const db::Handle h = CursorTable()[0];
    bool found = false;
    if (ok && h != 0) {
        SeekTableDate(kind, date);
        found = !db::IsEOF(h);
        if (found) {
            st.PageStartID[0] = db::CurrentRecordID(h);
            st.PageStartIndex[0] = db::CurrentRecordIndex(h);
            if (kind == 1) {
                db::GetNumberField(h, kActionTimeField, st.PageStartActionTime);
            }
        }
    }
    CloseScreenTables();
    st.CursorEmpty[0] = !found;
    st.CursorAtEnd[0] = !found;
    SetToolbarButtonState(6, 0);
    quint8 mode = ListStartMode::FromAnchors;
    if (found) {
        // The anchor becomes the last record before the date.
        MovePageAnchorBack(1, false);
    } else {
        // Every record is older than the date: the newest first.
        mode = ListStartMode::FromTop;
        st.CursorAtStart[0] = false;
    }
    // The flag was set to !found above, so with a record found it can be true here only if a call
    // since then has set it.
    if (st.CursorAtEnd[0] || !found) {
        DisablePrevPageButtons();
    } else {
        EnablePrevPageButtons();
    }
    DrawListBackward(mode, DrawListMode::Paint);
}

void ShowAccountPayments()
{
    ListsStateRecord& st = ListsState();
    ListPageState& page = ListPage();
    // A shown month of 0 means none has been set yet, so even the same account then starts at
    // today's month.
    if (page.PaymentsAccount == page.LastShownPaymentsAccount && st.ShownMonth >= 1) {
        ShowPaymentsMonth(1, kNoPaymentsDate);
        return;
    }
    const double today = TodaySerial();
    st.ShownYear = YearOf(today);
    st.ShownMonth = quint8(MonthOf(today));
    page.LastShownPaymentsAccount = page.PaymentsAccount;
    ShowPaymentsMonth(2, today);
}

void FillMonthDateList(double date, int fieldKind)
{
    FillThirteenMonths(date, [fieldKind](double first, int) {
        // The item data is the day number itself, not an offset as in FillNearbyMonthsList. For 10
        // February 2024 the middle row holds 1 February for kind 26 and 29 February for other
        // kinds.
        const double day = fieldKind == 26 ? first : LastOfMonth(first);
        AddPopupItem(FormatMonthYear(day), qint32(std::lround(day)));
    });
}
