#include "lists/payments_month.h"

#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/list_filters.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"

#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "foundation/dates.h"
#include "lookups/lookups_state.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "shell/list_drawing.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <cmath>

namespace db = AFCoreDatabase;

namespace {

constexpr double kNoBalanceDate = 18264;

bool OnPayments()
{
    return Shell().CurrentScreenType == ScreenType::Payments;
}

double CursorRecordDate(quint8 cursor)
{
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    return cursor == 0 ? b.Payment.PaymentTime : b.Balance.Date;
}

bool InShownMonth(double date)
{
    const ListsStateRecord& st = ListsState();
    return MonthOf(date) == st.ShownMonth && YearOf(date) == st.ShownYear;
}

double WholeDay(double date)
{
    return std::floor(date);
}

// The cursor's record is one the list shows (read into the buffer).
bool VisibleHere(quint8 cursor)
{
    const db::Handle h = CursorTable()[cursor];
    ++ListsState().RecordsVisited;
    if (!ReadListRecord(cursor) || (db::RecordAttributes(h) & db::AttrDeleted) != 0 ||
        !RecordPassesFilter(cursor, false)) {
        return false;
    }
    return cursor == 0 || Lookups().ScreenRecordBuffer.Balance.Date > kNoPaymentsDate;
}

// Each cursor on its first visible record dated on or after start, which
// becomes the page's anchor; a cursor without one is empty.
void PlaceCursorsAtMonthStart(double start)
{
    ListsStateRecord& st = ListsState();
    for (quint8 c = 0; c < 2; ++c) {
        const db::Handle h = CursorTable()[c];
        bool found = false;
        if (h != 0 && SeekTableDate(c == 0 ? 2 : 3, start)) {
            for (; !db::IsEOF(h); db::MoveNext(h)) {
                if (VisibleHere(c)) {
                    found = true;
                    break;
                }
            }
        }
        st.CursorAtEnd[c] = !found;
        st.CursorEmpty[c] = !found;
        if (found) {
            st.PageStartID[c] = db::CurrentRecordID(h);
            st.PageStartIndex[c] = db::CurrentRecordIndex(h);
        }
    }
    st.PendingBalanceRow = false;
}

void ShowMonthOf(double date)
{
    ListsState().ShownMonth = quint8(MonthOf(date));
    ListsState().ShownYear = YearOf(date);
}

double MonthStart()
{
    return DateSerial(ListsState().ShownYear, ListsState().ShownMonth, 1);
}

using PageStart = PaymentsPageStart;

PageStart SavePageStart()
{
    const ListsStateRecord& st = ListsState();
    return {st.PageStartID,    st.PageStartIndex,    st.CursorEmpty,    st.PendingBalanceRow,
            st.PendingBalanceDate, st.RunningBalanceSet, st.RunningBalance, st.RunningBalanceKnown};
}

void RestorePageStart(const PageStart& p)
{
    ListsStateRecord& st = ListsState();
    st.PageStartID = p.id;
    st.PageStartIndex = p.index;
    st.CursorEmpty = p.empty;
    st.CursorAtEnd = p.empty;
    st.PendingBalanceRow = p.pending;
    st.PendingBalanceDate = p.pendingDate;
    st.RunningBalanceSet = p.runningSet;
    st.RunningBalance = p.running;
    st.RunningBalanceKnown = p.runningKnown;
}

// The page just walked shows a record dated on or after the date.
bool SameCarriedState(const PageStart& a, const PageStart& b)
{
    return a.pending == b.pending && a.pendingDate == b.pendingDate && a.runningSet == b.runningSet &&
           a.running == b.running && a.runningKnown == b.runningKnown;
}

bool PageHoldsRecordFrom(double date)
{
    const ListsStateRecord& st = ListsState();
    const int rows = std::min(ListPage().RowsPainted, kListRowSlots);
    for (int r = FirstDataRow(); r < rows; ++r) {
        if (st.RowRecordID[std::size_t(r)] > 0 && st.RowDate[std::size_t(r)] >= WholeDay(date)) {
            return true;
        }
    }
    return false;
}

void PublishShownMonth()
{
    ListPage().PaymentsMonth = ListsState().ShownMonth;
    ListPage().PaymentsYear = ListsState().ShownYear;
}

// The account's balance at the end of the day on the draw's own tables,
// their positions kept. The first right one found is remembered, so that
// later look-ups sum only the payments after it.
bool DrawTablesBalanceAt(double day, double& balance)
{
    ListsStateRecord& st = ListsState();
    MoneyState& m = Money();
    const qint32 savedCurrency = m.AccountCurrencyID;
    m.AccountCurrencyID = st.PaymentsAccountCurrencyID;
    quint8 exact = 0;
    bool ok = false;
    balance = 0;
    FindBalance(day, CursorTable()[1], CursorTable()[0], st.KnownBalance, st.KnownBalanceDate, true, balance, exact,
                ok);
    m.AccountCurrencyID = savedCurrency;
    if (ok && st.KnownBalanceDate == kNoBalanceDate) {
        st.KnownBalance = balance;
        st.KnownBalanceDate = WholeDay(day);
    }
    return ok;
}

// A visible stored balance of the same day listed before the balances
// cursor's record: the rows above would have carried its balance.
bool EarlierStoredBalanceOfDay(double day, double& balance)
{
    const db::Handle h = CursorTable()[1];
    const qint32 position = db::CurrentRecordIndex(h);
    if (h == 0 || position < 1) {
        return false;
    }
    bool found = false;
    for (db::GoToRecordIndex(h, position - 1); !db::IsBOF(h) && !db::IsEOF(h); db::MovePrevious(h)) {
        BalanceRecord b;
        if (!ReadRecordInto(h, b)) {
            continue;
        }
        if (WholeDay(b.Date) < day) {
            break;
        }
        if ((db::RecordAttributes(h) & db::AttrDeleted) == 0 && !IsFreeStatus(b.BalanceInfo)) {
            balance = b.Balance;
            found = true;
            break;
        }
    }
    db::GoToRecordIndex(h, position);
    return found;
}

}  // namespace

double LatestVisiblePaymentsDate(double before)
{
    double latest = kNoPaymentsDate;
    for (quint8 c = 0; c < 2; ++c) {
        const db::Handle h = CursorTable()[c];
        if (h == 0 || db::RecordCount(h) == 0) {
            continue;
        }
        // From the last record before the date backwards.
        if (!SeekTableDate(c == 0 ? 2 : 3, before) || db::IsEOF(h)) {
            db::MoveLast(h);
        } else {
            db::MovePrevious(h);
        }
        for (; !db::IsBOF(h) && !db::IsEOF(h); db::MovePrevious(h)) {
            if (VisibleHere(c) && CursorRecordDate(c) < before) {
                latest = std::max(latest, CursorRecordDate(c));
                break;
            }
        }
    }
    return latest;
}

void TakeStartMonthIfNoneShown()
{
    ListsStateRecord& st = ListsState();
    if (st.ShownMonth == 0) {
        st.ShownMonth = ListPage().PaymentsMonth;
    }
    if (st.ShownYear == 0) {
        st.ShownYear = ListPage().PaymentsYear;
    }
}

void ShowPaymentsMonth(int mode, double date)
{
    ListsStateRecord& st = ListsState();
    if (st.ShownMonth < 1 || st.ShownMonth > 12) {
        ShowMonthOf(TodaySerial());
    }
    double start = MonthStart();
    bool ok = false;
    OpenScreenTables(99, OpenModeRead, ok);
    if (mode == 3) {
        const double earlier = LatestVisiblePaymentsDate(start);
        if (earlier != kNoPaymentsDate) {
            ShowMonthOf(earlier);
            start = MonthStart();
            st.PageOfMonth = 9999;
        } else {
            // Nothing before the month: it stays on its first page.
            st.PageOfMonth = 1;
        }
        mode = 1;
    }
    PlaceCursorsAtMonthStart(start);
    if (st.CursorEmpty[0] && st.CursorEmpty[1]) {
        const double latest = LatestVisiblePaymentsDate(1e9);
        if (latest != kNoPaymentsDate) {
            ShowMonthOf(latest);
            start = MonthStart();
            st.PageOfMonth = 9999;
            mode = 1;
            PlaceCursorsAtMonthStart(start);
        }
    }
    const bool earlierRecords = LatestVisiblePaymentsDate(start) != kNoPaymentsDate;
    CloseScreenTables();

    // The month's pages walked by the draw loop itself until the page asked
    // for, the page of the date, or the month's last. The account's tables
    // stay open in the money engine's cache meanwhile, so that each page's
    // opening and closing of them costs next to nothing.
    quint8 slot = 0;
    double lastBalance = 0;
    double lastBalanceDate = 0;
    if (ListPage().PaymentsAccount > 0) {
        GetPaymentsHandle(ListPage().PaymentsAccount, OpenModeRead, slot);
        GetBalancesHandle(ListPage().PaymentsAccount, OpenModeRead, lastBalance, lastBalanceDate, slot);
    }
    int page = 1;
    if (!(mode == 1 && st.PageOfMonth == 1)) {
        for (;;) {
            const PageStart here = SavePageStart();
            quint8 startMode = ListStartMode::FromAnchors;
            DrawList(startMode, DrawListMode::WalkOnly, ListPage().MaxRecInPage);
            const bool last = st.MonthEnded || st.ListAtEnd;
            const bool found = (mode == 1 && page >= st.PageOfMonth) || (mode == 2 && PageHoldsRecordFrom(date));
            if (last || found) {
                RestorePageStart(here);
                break;
            }
            AdvanceAnchorsToNextPage();
            ++page;
        }
    }
    st.PageOfMonth = page;
    if (page > 1 || earlierRecords) {
        EnablePrevPageButtons();
    } else {
        DisablePrevPageButtons();
    }
    st.RunningBalanceSet = false;
    quint8 startMode = ListStartMode::FromAnchors;
    DrawList(startMode, DrawListMode::Paint, ListPage().MaxRecInPage);
    PublishShownMonth();
}

void DrawBalanceRow(int& row, double day, quint8 outputMode)
{
    if (row < 0 || row >= kListRowSlots) {
        return;
    }
    ListsStateRecord& st = ListsState();
    const auto r = std::size_t(row);
    st.RowRecordID[r] = -qint32(WholeDay(day));
    st.RowCursor[r] = 1;
    if (!st.RunningBalanceSet && outputMode != DrawListMode::WalkOnly) {
        // A walk that shows nothing needs no balance: the page it finds is
        // drawn again from its start.
        st.RunningBalanceKnown = DrawTablesBalanceAt(day, st.RunningBalance);
        st.RunningBalanceSet = true;
    }
    st.RowDate[r] = day;
    st.RowAmount[r] = st.RunningBalance;
    st.RowAmountKnown[r] = st.RunningBalanceSet && st.RunningBalanceKnown;
    BalanceRecord& buffer = Lookups().ScreenRecordBuffer.Balance;
    const BalanceRecord saved = buffer;
    buffer.Date = day;
    buffer.Balance = st.RunningBalance;
    buffer.BalanceInfo = 0;
    ProduceListRow(row, 1, outputMode);
    st.LastRowDate = day;
    buffer = saved;
    const ListPageState& page = ListPage();
    if (outputMode == DrawListMode::Paint && page.SelectedCount > 0 && page.SelectedCursor == 1 &&
        page.SelectedRecordID < 0 && page.SelectedRecordID == st.RowRecordID[r]) {
        ListServices().InvertListRow(row, true);
    }
    ++row;
}

void CheckBalanceRowDue(bool& listEnded, int& row, quint8 nextCursor, quint8 outputMode)
{
    if (!OnPayments() || row < 1 || row > kListRowSlots) {
        return;
    }
    ListsStateRecord& st = ListsState();
    const auto previous = std::size_t(row - 1);
    if (st.RowCursor[previous] == 1) {
        // A balance row starts the running balance again, known as it is.
        st.RunningBalanceSet = true;
        st.RunningBalance = st.RowAmount[previous];
        st.RunningBalanceKnown = st.RowAmountKnown[previous];
        return;
    }
    const bool due = listEnded || WholeDay(CursorRecordDate(nextCursor)) != WholeDay(st.LastRowDate);
    if (!due) {
        return;
    }
    const int limit = std::min(ListPage().MaxRecInPage, kListRowSlots);
    if (row < limit) {
        DrawBalanceRow(row, st.LastRowDate, outputMode);
    } else {
        st.PendingBalanceDate = st.LastRowDate;
        st.PendingBalanceRow = true;
        // The list goes on with that row: exports and printouts stop only
        // when it is out.
        listEnded = false;
    }
}

void ProducePendingBalanceRow(int& row, quint8 outputMode)
{
    ListsStateRecord& st = ListsState();
    st.PendingBalanceRow = false;
    ShowMonthOf(st.PendingBalanceDate);
    DrawBalanceRow(row, st.PendingBalanceDate, outputMode);
}

bool PaymentsMonthEndsBefore(bool listEnded, quint8 nextCursor)
{
    const ListsStateRecord& st = ListsState();
    if (st.PendingBalanceRow) {
        return !InShownMonth(st.PendingBalanceDate);
    }
    return !listEnded && !InShownMonth(CursorRecordDate(nextCursor));
}

void StartRunningBalanceAtStoredBalance(double date)
{
    ListsStateRecord& st = ListsState();
    if (st.RunningBalanceSet) {
        return;
    }
    const double day = WholeDay(date);
    st.RunningBalanceSet = true;
    if (EarlierStoredBalanceOfDay(day, st.RunningBalance)) {
        st.RunningBalanceKnown = true;
        return;
    }
    // The day before, plus the day's payments, which the list shows above
    // the day's stored balances.
    double before = 0;
    const bool beforeOk = DrawTablesBalanceAt(day - 1, before);
    const db::Handle payments = CursorTable()[0];
    const qint32 position = db::CurrentRecordIndex(payments);
    MoneyState& m = Money();
    const qint32 savedCurrency = m.AccountCurrencyID;
    m.AccountCurrencyID = st.PaymentsAccountCurrencyID;
    double sum = 0;
    const bool sumOk = FindPaymentsAmount(payments, day, day, sum);
    m.AccountCurrencyID = savedCurrency;
    if (position >= 0) {
        db::GoToRecordIndex(payments, position);
    }
    st.RunningBalance = before + sum;
    st.RunningBalanceKnown = beforeOk && sumOk;
}

void BeginPaymentsPageDraw(quint8 startMode, quint8 outputMode)
{
    if (outputMode == DrawListMode::WalkOnly) {
        return;
    }
    ListsStateRecord& st = ListsState();
    PaymentsDrawnPage& drawn = st.DrawnPaymentsPage;
    const PageStart now = SavePageStart();
    // The same page drawn again with the state its last draw left behind:
    // that state belongs to the next page, so the page starts as it did.
    // A caller that set the state itself keeps it.
    if (startMode != ListStartMode::FromTop && drawn.valid && drawn.account == ListPage().PaymentsAccount &&
        drawn.start.id == now.id && drawn.start.index == now.index && drawn.start.empty == now.empty &&
        SameCarriedState(drawn.end, now)) {
        RestorePageStart(drawn.start);
        return;
    }
    drawn.valid = true;
    drawn.account = ListPage().PaymentsAccount;
    drawn.start = now;
}

void EndPaymentsPageDraw(quint8 outputMode)
{
    if (outputMode == DrawListMode::WalkOnly) {
        return;
    }
    // The anchors as the draw settled them are the ones a redraw starts from.
    PaymentsDrawnPage& drawn = ListsState().DrawnPaymentsPage;
    const PageStart now = SavePageStart();
    drawn.start.id = now.id;
    drawn.start.index = now.index;
    drawn.start.empty = now.empty;
    drawn.end = now;
}
