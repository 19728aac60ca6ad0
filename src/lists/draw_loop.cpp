/*
 * Produces one page of the current list screen, forwards or backwards, and hands its rows to the
 * painter, the export, the printer or a grid, or to nothing when the list is just walked. DrawList
 * and DrawListBackward open the screen's tables into CursorTable, place the cursors by the stored
 * start, skip records the list hides and merge the cursors into rows. What must outlive the tables
 * (page anchors, end flags, next-page marks and row values) is kept in the lists state, and
 * PublishPage copies part of it for the shell. OpenScreenTables and CloseScreenTables both choose
 * by the current screen, so the screen must not change between them.
 */
#include "lists/draw_loop.h"
#include "lists/row_painting.h"

#include "lists/draw_support.h"
#include "lists/list_filters.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/payments_month.h"
#include "lists/tree_walk.h"

#include "datastore/datastore_state.h"
#include "datastore/home_currency.h"
#include "datastore/table_access.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "shell/canvas_accessors.h"
#include "shell/damage_report.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_services.h"

#include <algorithm>
#include <optional>

namespace db = AFCoreDatabase;

namespace {

constexpr quint8 kDeletedMark = db::AttrDeleted;
constexpr int kActionTimeField = 1;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

bool IsPaymentsScreen()
{
    return Screen() == ScreenType::Payments;
}

// Leaves a tree walk whose data loops: the table stands past its end.
void EndWalk(db::Handle h)
{
    // Moving on from the last record is what makes IsEOF true, and that ends the loop in
    // FindVisibleForward.
    db::MoveLast(h);
    db::MoveNext(h);
}

// One step of a cursor in display order.
void StepForward(quint8 cursor, quint8 outputMode, qint64& treeSteps)
{
    const db::Handle h = CursorTable()[cursor];
    if (IsTreeScreen()) {
        // A pre-order walk meets every record at most once; more steps than
        // records means the father fields loop.
        if (--treeSteps < 0) {
            ErrorReport(QStringLiteral("DrawList"), 0, QStringLiteral("tree loops"), QString());
            EndWalk(h);
            return;
        }
        MoveNextCategory(outputMode == DrawListMode::ExportRow);
    } else {
        db::MoveNext(h);
    }
}

// The cursor moved on until it stands on a record the list shows; False at
// the end of its table.
bool FindVisibleForward(quint8 cursor, quint8 outputMode, qint64& treeSteps)
{
    const db::Handle h = CursorTable()[cursor];
    while (!db::IsEOF(h)) {
        ++ListsState().RecordsVisited;
        // Tree screens read every record: the walk steps from the buffer.
        const bool read = ReadListRecord(cursor);
        // A record that cannot be read is passed over just like a deleted or filtered one, so one
        // bad record does not end the list.
        if (read && (db::RecordAttributes(h) & kDeletedMark) == 0 && RecordPassesFilter(cursor, false)) {
            return true;
        }
        StepForward(cursor, outputMode, treeSteps);
    }
    return false;
}

// The mirror of FindVisibleForward, towards the start of the table. It needs no step budget
// because it moves by MovePrevious and not along father fields.
bool FindVisibleBackward(quint8 cursor)
{
    const db::Handle h = CursorTable()[cursor];
    while (!db::IsBOF(h)) {
        ++ListsState().RecordsVisited;
        const bool read = ReadListRecord(cursor);
        if (read && (db::RecordAttributes(h) & kDeletedMark) == 0 && RecordPassesFilter(cursor, false)) {
            return true;
        }
        db::MovePrevious(h);
    }
    return false;
}

// Needs the table open, as it counts its records. Three records give a budget of 4: StepForward
// accepts four steps and reports a loop on the fifth. Lists that are not trees get 0, which
// StepForward does not look at for them.
qint64 TreeStepBudget()
{
    const db::Handle h = CursorTable()[0];
    return IsTreeScreen() && h != 0 ? qint64(db::RecordCount(h)) + 1 : 0;
}

}  // namespace

// Sends one row to the output the mode asks for. WalkOnly has no case here, so the draw loops
// still move the cursors and store row values for it but nothing is output.
void ProduceListRow(int row, quint8 cursor, quint8 outputMode)
{
    ListSeams& out = ListServices();
    switch (outputMode) {
    case DrawListMode::Paint:
        // The order matters when painting: the picture is cleared under the row, then the
        // background is laid, and the text goes on top.
        ClearPictureUnderRow(row);
        if (Shell().DisplayColorLevel() > 2 && Settings().ColorDisplay) {
            out.PaintRowBackground(row);
        }
        out.DrawListRow(row, cursor);
        break;
    case DrawListMode::ExportRow:
        out.WriteExportRow(row, cursor);
        break;
    case DrawListMode::PrintRow:
        out.PrintPaymentRow(row, cursor);
        break;
    case DrawListMode::GridRow:
        out.AddPaymentRowToGrid(row, cursor);
        break;
    default:
        break;
    }
}

namespace {

void HighlightIfSelected(int row, quint8 cursor)
{
    const ListPageState& page = ListPage();
    // The cursor is compared as well as the ID, because a record ID is unique within one table and
    // Payments lists rows from two. RowRecordID must already be stored for the row, and the row
    // drawn, before it is inverted.
    if (page.SelectedCount > 0 && page.SelectedCursor == cursor && page.SelectedRecordID > 0 &&
        ListsState().RowRecordID[std::size_t(row)] == page.SelectedRecordID) {
        ListServices().InvertListRow(row, true);
    }
}

// The shell reads the rows painted, the records and amounts of the rows and
// the page marks of cursor 0.
void PublishPage(int rows)
{
    ListsStateRecord& st = ListsState();
    ListPageState& page = ListPage();
    page.RowsPainted = rows;
    // Keeps the copy within the fixed row slots. rows counts from the top of the page, so with
    // hints shown it includes row 0, the header line, and the published indexes stay equal to the
    // screen rows.
    const int n = std::clamp(rows, 0, kListRowSlots);
    page.RowRecordIds.assign(st.RowRecordID.begin(), st.RowRecordID.begin() + n);
    page.RowAmounts.assign(st.RowAmount.begin(), st.RowAmount.begin() + n);
    page.RowAmountsKnown.assign(st.RowAmountKnown.begin(), st.RowAmountKnown.begin() + n);
    page.AtEnd = st.CursorAtEnd[0];
    page.AtStart = st.CursorAtStart[0];
}

// The Balances screen's total of every account on the list's last line.
void DrawBalancesTotal()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    const LayoutMetricsState& m = LayoutMetrics();
    ShellServices().DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], true);
    RefreshMainCanvas();
    QString reason;
    QString text = BalancesTotalText(&reason);
    // The reason beside the "?" where the line has room for it next to the
    // currency legend.
    if (!reason.isEmpty() && GetTextWidth(reason + QStringLiteral("  ") + text) <= Shell().ListWidth / 2) {
        text = FoundationUi().RightToLeftLayout == 1 ? text + QStringLiteral("  ") + reason
                                                     : reason + QStringLiteral("  ") + text;
    }
    const int rowHeight = m.RowMetrics[0];
    if (FoundationUi().RightToLeftLayout == 1) {
        w->MainCanvas->DrawText(1, m.ListBottom - rowHeight + 2, text, true);
    } else {
        w->MainCanvas->DrawText(Shell().ListWidth - 1 - GetTextWidth(text), m.ListBottom - rowHeight + 1, text, true);
    }
}

// The Payments screen of an account whose payments or balances table cannot
// be used says why its rows and balance are missing, once per account.
void TellAccountTablesProblem(quint8 outputMode)
{
    ListsStateRecord& st = ListsState();
    const qint32 account = ListPage().PaymentsAccount;
    if (Screen() != ScreenType::Payments || outputMode == DrawListMode::WalkOnly || MainWindow() == nullptr ||
        account <= 0 || st.TablesProblemToldAccount == account) {
        return;
    }
    const QString problem = AccountTablesProblem(account);
    if (!problem.isEmpty()) {
        // Recorded before the box is shown, so a draw that happens while the message is up finds
        // the account already told and does not ask again.
        st.TablesProblemToldAccount = account;
        QString title;
        MyMsgGBox(problem, 1, title, 0);
    }
}

// Called at the very end of both draw loops, once the tables are closed and the page is published,
// because it may bring up messages. It relies on ConversionFailed, which both loops clear at their
// start, to describe this page alone.
void AfterDraw(quint8 outputMode)
{
    // A dashboard grid's fill tells nothing: the dashboard reports a
    // missing rate once for the page.
    if (outputMode == DrawListMode::GridRow) {
        return;
    }
    TellAccountTablesProblem(outputMode);
    ListsStateRecord& st = ListsState();
    if (st.ConversionFailed && outputMode != DrawListMode::WalkOnly && MainWindow() != nullptr) {
        const bool quiet = (Screen() == ScreenType::Actions && Shell().CurrentScreenSubType == 3) ||
                           (IsAboutCanvasVisible() && MessagePanel().PendingMsgAction == QStringLiteral("P1"));
        // Outside Payments the account is 0, which makes the notice once per screen visit; on
        // Payments another account in the same visit is told again. Just the last account is
        // remembered, so going from one account to a second and back repeats it.
        const qint32 account = Screen() == ScreenType::Payments ? ListPage().PaymentsAccount : 0;
        const bool shownThisVisit =
            st.MissingRateNoticeVisit == ScreenVisit() && st.MissingRateNoticeAccount == account;
        // A notice held back as quiet is not marked as shown, so a later draw in the same visit
        // can still bring it up.
        if (!quiet && !shownThisVisit) {
            st.MissingRateNoticeVisit = ScreenVisit();
            st.MissingRateNoticeAccount = account;
            ShowMissingRateMessage(MissingRateCurrency());
        }
    } else if (!st.ConversionFailed && outputMode == DrawListMode::Paint) {
        // The amounts are whole now (another currency, a rate added): the
        // notice of a missing rate no longer tells the truth.
        EndScreenNotice();
    }
}

}  // namespace

QString BalancesTotalText(QString* reason)
{
    // One unknown balance leaves the total unknown: a sum without it would
    // show as fact a figure that is not.
    bool known = false;
    bool severalCurrencies = false;
    const double total = SumAccountBalances(known, &severalCurrencies);
    // The caller may pass null when it has no use for the reason. Otherwise the text is emptied
    // first and filled just for accounts in several currencies with no home currency chosen, so a
    // "?" can come with an empty reason.
    if (reason != nullptr) {
        reason->clear();
        if (severalCurrencies && !HomeCurrencyChosen()) {
            *reason = GetResourceText(10, 8) + QStringLiteral(": ") + GetResourceText(61, 7);
        }
    }
    return known ? FormatAmount(total) : QStringLiteral("?");
}

int FirstDataRow()
{
    // Row 0 carries the column headers when hints are shown, which pushes the records down to row
    // 1.
    return Settings().ShowHints ? 1 : 0;
}

int DataRowsPerPage()
{
    // With room for 12 lines and hints shown a page holds 11 records. The floor of 1 keeps paging
    // by this count from standing still in a tiny window.
    return std::max(1, int(ListPage().MaxRecInPage) - FirstDataRow());
}

// Just the transactions and finance values can run newest first, and only in month mode 2. Trees
// and Payments therefore go through DrawList, which is why DrawListBackward has no handling for
// either.
bool IsListDescending()
{
    if (Screen() == ScreenType::Actions) {
        return Settings().ActionsMonthMode == 2;
    }
    if (Screen() == ScreenType::FinanceValues) {
        return Settings().FinanceMonthMode == 2;
    }
    return false;
}

// Picks the direction and passes startMode on by reference, so a caller that pages further can see
// the mode the draw loop left in it.
void RefreshListReporting(quint8& startMode, quint8 outputMode)
{
    if (IsListDescending()) {
        DrawListBackward(startMode, outputMode);
    } else {
        DrawList(startMode, outputMode, ListPage().MaxRecInPage);
    }
}

void RefreshList(quint8 startMode, quint8 outputMode)
{
    // A local copy, as the draw loops take the mode by reference and callers here pass constants.
    quint8 mode = startMode;
    RefreshListReporting(mode, outputMode);
}

// Fills CursorTable for the current screen. part matters on Payments alone: 0 opens the payments,
// 1 the balances and 99 both. Several screens open for reading and writing whatever mode is asked,
// since they sort the table straight after opening it.
void OpenScreenTables(quint8 part, int mode, bool& ok)
{
    auto& handles = CursorTable();
    DataStoreState& ds = DataStore();
    ok = false;
    switch (Screen()) {
    case ScreenType::Accounts:
    case ScreenType::Balances:
        ok = OpenAccountsDatabase(mode);
        handles[0] = ds.AccountsHandle;
        break;
    case ScreenType::Vendors:
        ok = OpenUserVendorsDatabase(mode);
        handles[0] = ds.UserVendorsHandle;
        break;
    case ScreenType::Actions:
        // A transaction table held open for the screen is reused as it stands, and
        // CloseScreenTables leaves it open by the same flag.
        if (ds.ActionsOpenedForScreen && ds.ActionsHandle != 0) {
            ok = true;
        } else {
            ok = OpenActionsDatabase(mode, 0);
            // Sorted just when opened for writing; the draw loops ask for reading and take the
            // order as they find it.
            if (ok && mode == OpenModeReadWrite) {
                SortActionsDatabase();
            }
        }
        handles[0] = ds.ActionsHandle;
        break;
    case ScreenType::Categories:
        ok = OpenCategoriesDatabase(mode);
        handles[0] = ds.CategoriesHandle;
        break;
    case ScreenType::MyFavorites:
        ok = OpenCurrenciesDatabase(mode);
        handles[0] = ds.CurrenciesHandle;
        break;
    case ScreenType::Persons:
        ok = OpenPersonsDatabase(OpenModeReadWrite);
        if (ok) {
            SortPersonsDatabase();
        }
        handles[0] = ds.PersonsHandle;
        break;
    case ScreenType::FinanceValues: {
        const quint8 sub = Shell().CurrentScreenSubType;
        db::Handle h = 0;
        if (sub == ProvidentFundYieldsSubScreen) {
            ok = OpenKupotGemelYieldsDatabase(OpenModeReadWrite);
            if (ok) {
                SortKupotGemelYieldsDatabase();
            }
            h = Lookups().ProvidentFundsHandle;
        } else if (MainWindow() != nullptr) {
            ok = OpenFinanceScreenTable(sub, OpenModeReadWrite, h);
            // The table is created and the opening tried once more. A sub-screen without a table
            // name is left as failed.
            if (!ok && !FinanceScreenTableName(sub).isEmpty()) {
                // The list of an item without values starts its table.
                CreateRatesDatabase(FinanceScreenTableName(sub));
                ok = OpenFinanceScreenTable(sub, OpenModeReadWrite, h);
            }
            if (ok && sub == 1) {
                SortRatesDatabase();
            }
        }
        handles[0] = ok ? h : 0;
        break;
    }
    case ScreenType::Payments: {
        const qint32 account = ListPage().PaymentsAccount;
        if (part == 0 || part == 99) {
            handles[0] = OpenPaymentsDatabase(account, mode);
            SortPaymentsDatabase(handles[0]);
        }
        if (part == 1 || part == 99) {
            handles[1] = OpenBalancesDatabase(account, mode);
            SortBalancesDatabase(handles[1]);
        }
        // Reported as opened even when one table is missing, so the other can still be listed. A
        // handle of 0 marks the missing one, and the draw loops pass over such a cursor.
        ok = true;
        break;
    }
    case ScreenType::InternetSync:
        // Opened once and then kept, which is why CloseScreenTables has no case for this screen.
        if (!(ds.SyncTableOpen && ds.SyncTableHandle != 0)) {
            ok = OpenSyncDatabase(OpenModeReadWrite);
            ds.SyncTableOpen = ok;
        } else {
            ok = true;
        }
        handles[0] = ds.SyncTableHandle;
        break;
    default:
        handles[0] = 0;
        return;
    }
    // The cases above copy the stored handle without looking at the result, so a failed opening is
    // turned into handle 0 here, the value the draw loops test for.
    if (!ok) {
        handles[0] = 0;
    }
}

// Must run with the same screen and sub-screen as the opening, as it works out again from them
// which tables to close.
void CloseScreenTables()
{
    auto& handles = CursorTable();
    DataStoreState& ds = DataStore();
    switch (Screen()) {
    case ScreenType::Accounts:
    case ScreenType::Balances:
        CloseAccountsDatabase();
        break;
    case ScreenType::Vendors:
        CloseUserVendorsDatabase();
        break;
    case ScreenType::Actions:
        // A table opened for the whole screen belongs to the screen and outlives the single page.
        if (!ds.ActionsOpenedForScreen) {
            CloseActionsDatabase();
        }
        break;
    case ScreenType::Categories:
        CloseCategoriesDatabase();
        break;
    case ScreenType::MyFavorites:
        CloseCurrenciesDatabase();
        break;
    case ScreenType::Persons:
        ClosePersonsDatabase();
        break;
    case ScreenType::FinanceValues: {
        const quint8 sub = Shell().CurrentScreenSubType;
        if (sub == ProvidentFundYieldsSubScreen) {
            CloseKupotGemelYieldsDatabase();
        } else if (handles[0] != 0) {
            CloseFinanceScreenTable(sub, handles[0]);
        }
        break;
    }
    case ScreenType::Payments:
        for (db::Handle h : handles) {
            if (h != 0) {
                db::CloseDatabase(h);
            }
        }
        break;
    default:
        // The Sync table stays open for the run.
        break;
    }
}

bool ReadListRecord(quint8 cursor)
{
    // Transactions are not read at this point, so for them just the deleted mark and the filter
    // decide whether a row is shown.
    if (Screen() == ScreenType::Actions) {
        return true;
    }
    return ReadScreenRecord(cursor);
}

bool IsDeletedRecord(quint8 cursor)
{
    const db::Handle h = CursorTable()[cursor];
    return (db::RecordAttributes(h) & kDeletedMark) != 0;
}


namespace {

// The cursor's first visible record becomes its page anchor.
void MarkPageStart(int cursor, db::Handle h)
{
    ListsStateRecord& st = ListsState();
    st.CursorEmpty[std::size_t(cursor)] = false;
    st.PageStartID[std::size_t(cursor)] = db::CurrentRecordID(h);
    st.PageStartIndex[std::size_t(cursor)] = db::CurrentRecordIndex(h);
    if (Screen() == ScreenType::Actions) {
        db::GetNumberField(h, kActionTimeField, st.PageStartActionTime);
    }
}

// True when the mark is set for every cursor from first to last.
bool EveryCursorMarked(const std::array<bool, 2>& marks, int first, int last)
{
    // An empty range counts as marked, so a screen with no cursors ends its list at once.
    for (int c = first; c <= last; ++c) {
        if (!marks[std::size_t(c)]) {
            return false;
        }
    }
    return true;
}

// A painted page starts on a cleared list area with its columns set.
void PreparePaintedPage(quint8 outputMode)
{
    if (outputMode == DrawListMode::Paint && MainWindow() != nullptr) {
        SetColumnPositions();
        ClearListArea();
        DrawScreenPicture();
    }
}

}  // namespace

// Draws one page forward. Each cursor is first brought to a visible record; then ChooseNextCursor
// picks whose record comes next until the row limit, the end of the tables or, on Payments, the
// end of the month. The tables are closed on the way out even when the caller opened them.
void DrawList(quint8& startMode, quint8 outputMode, int rowLimit)
{
    // The row colours follow the colour settings on every list, not only
    // once Options has been shown.
    SetListColors();
    // The rate tables the rows convert with are read once for the page, and
    // let go before the screen's table, which is closed last so the store
    // keeps it ready for the next page.
    std::optional<RateTablePool> rates(std::in_place);
    ListsStateRecord& st = ListsState();
    // Rows index fixed arrays, so the limit cannot exceed their size. It counts screen lines and
    // not records: a limit of 10 with hints shown leaves rows 1 to 9, nine records.
    const int limit = std::clamp(rowLimit, 0, kListRowSlots);
    const bool tree = IsTreeScreen();
    const bool payments = IsPaymentsScreen();
    // Payments are valued in the shown account's currency for the run.
    const qint32 savedAccountCurrency = Money().AccountCurrencyID;
    // Money is shared state that the row drawing reads, so the old currency is saved above and put
    // back once the rows are done.
    if (payments) {
        Money().AccountCurrencyID = st.PaymentsAccountCurrencyID;
    }
    if (tree) {
        // The anchor stores just a record ID, so the path of its ancestors is rebuilt to let the
        // walk climb back out of the branch. From the top there are no ancestors. The level is a
        // quint8 and is held at 255 for deeper paths.
        st.TreePath = startMode != ListStartMode::FromTop ? GetTreeAncestors(st.PageStartID[0]) : std::vector<qint32>();
        st.TreeLevel = quint8(std::min<std::size_t>(st.TreePath.size(), 255));
    }
    st.ConversionFailed = false;
    // With CallerAnchors the tables are already open and are not opened again. The mode turns into
    // FromAnchors for the caller, whose next draw then opens them in the usual way.
    if (startMode == ListStartMode::CallerAnchors) {
        startMode = ListStartMode::FromAnchors;
    } else {
        bool ok = false;
        OpenScreenTables(99, OpenModeRead, ok);
    }
    const int first = st.FirstCursor;
    const int last = st.FirstCursor + st.CursorCount - 1;
    if (payments) {
        BeginPaymentsPageDraw(startMode, outputMode);
    }
    MovingToTheFirstRecord(startMode);
    bool auxOk = false;
    OpenListAuxTables(outputMode, auxOk);
    // Taken after the tables are open, because it is worked out from the record count.
    qint64 treeSteps = TreeStepBudget();

    bool anyVisible = false;
    for (int c = first; c <= last; ++c) {
        const db::Handle h = CursorTable()[std::size_t(c)];
        // The handle is tested before IsEOF uses it, and the search comes last because it moves
        // the cursor. A cursor with nothing to show is marked both at its end and empty, so it
        // takes no part in this page.
        if (st.CursorAtEnd[std::size_t(c)] || h == 0 || db::IsEOF(h) ||
            !FindVisibleForward(quint8(c), outputMode, treeSteps)) {
            st.CursorAtEnd[std::size_t(c)] = true;
            st.CursorEmpty[std::size_t(c)] = true;
            continue;
        }
        MarkPageStart(c, h);
        anyVisible = true;
    }
    PreparePaintedPage(outputMode);
    const auto allAtEnd = [&] { return EveryCursorMarked(st.CursorAtEnd, first, last); };
    int row = FirstDataRow();
    const int firstRow = row;
    bool ended = !anyVisible || allAtEnd();
    quint8 cursor = ChooseNextCursor();
    // A month's end seen on Payments must not end another screen's list.
    st.MonthEnded = false;
    if (payments) {
        // The balance row the last page had no room for opens this one; the
        // month may end right after it.
        if (st.PendingBalanceRow && row < limit) {
            ProducePendingBalanceRow(row, outputMode);
            st.MonthEnded = PaymentsMonthEndsBefore(ended, cursor);
        }
    }
    while (row < limit && !ended && !st.MonthEnded) {
        const db::Handle h = CursorTable()[cursor];
        // The record's ID and cursor go into the row's slot before the row is produced;
        // HighlightIfSelected reads the ID from there afterwards.
        st.RowRecordID[std::size_t(row)] = db::CurrentRecordID(h);
        st.RowCursor[std::size_t(row)] = cursor;
        if (row == firstRow) {
            SetShownMonthFromRecord(cursor);
        } else if (outputMode == DrawListMode::Paint) {
            // Drawn before StoreRowGroupKey replaces the key, while the stored one still belongs
            // to the row above. The first row has no row above it on this page and gets no
            // separator.
            ListServices().DrawGroupSeparator(row - 1, cursor);
        }
        StoreRowGroupKey();
        ProduceListRow(row, cursor, outputMode);
        StoreRowValues(cursor, row);
        if (outputMode == DrawListMode::Paint) {
            HighlightIfSelected(row, cursor);
        }
        ++row;
        // The cursor is moved on to the next visible record right after its row. So ended is known
        // as soon as the last record is drawn, and a page that is exactly full does not promise
        // another one.
        StepForward(cursor, outputMode, treeSteps);
        if (!FindVisibleForward(cursor, outputMode, treeSteps)) {
            st.CursorAtEnd[cursor] = true;
        }
        ended = allAtEnd();
        cursor = ChooseNextCursor();
        if (payments) {
            // Runs on the look-ahead state: the row just drawn is finished and cursor already
            // names the record that would follow, which is what decides whether a balance row or
            // the month's end comes in between.
            ListServices().CheckBalanceRowDue(ended, row, cursor, outputMode);
            if (PaymentsMonthEndsBefore(ended, cursor)) {
                st.MonthEnded = true;
                break;
            }
        }
    }
    // The month shown is taken from the first row really drawn. An empty page leaves the month as
    // it was, since its slot holds no date of this page.
    if (payments && row > firstRow) {
        st.ShownMonth = quint8(MonthOf(st.RowDate[std::size_t(firstRow)]));
        st.ShownYear = YearOf(st.RowDate[std::size_t(firstRow)]);
    }
    if (payments) {
        EndPaymentsPageDraw(outputMode);
    }
    CloseListAuxTables(outputMode);
    rates.reset();
    Money().AccountCurrencyID = savedAccountCurrency;
    st.ListAtEnd = ended;
    if (outputMode == DrawListMode::Paint) {
        // A balance row still waiting counts as more to show, even though the tables themselves
        // have ended.
        const int state = ended && !st.PendingBalanceRow ? 2 : 0;
        SetToolbarButtonState(7, state);
        SetToolbarButtonState(8, state);
    }
    // After the loop a cursor that is not at its end stands on the first record that did not fit.
    // With five visible records and three rows, records 1 to 3 are drawn and record 4 becomes the
    // next page's start. This has to be read before the tables are closed.
    for (int c = first; c <= last; ++c) {
        const db::Handle h = CursorTable()[std::size_t(c)];
        if (!st.CursorAtEnd[std::size_t(c)] && h != 0) {
            st.NextPageID[std::size_t(c)] = db::CurrentRecordID(h);
            st.NextPageIndex[std::size_t(c)] = db::CurrentRecordIndex(h);
            if (Screen() == ScreenType::Actions) {
                db::GetNumberField(h, kActionTimeField, st.NextPageActionTime);
            }
        }
    }
    CloseScreenTables();
    PublishPage(row);
    if (outputMode == DrawListMode::Paint) {
        // With hints shown the rows start at 1, so more than 1 means at least one record stands
        // below the headers.
        if (Settings().ShowHints && row > 1) {
            ListServices().DrawColumnHeaders();
        }
        // The tip is drawn from about the fifth row height down, so it is considered just while at
        // most four lines are taken.
        if (payments && row >= 1 && row <= 4 &&
            (!Settings().ShowButtonBar || Shell().ScreenSize.height() >= 190)) {
            ShowRandomTip();
        }
        if (Screen() == ScreenType::Balances) {
            DrawBalancesTotal();
        }
    }
    AfterDraw(outputMode);
}

// The newest-first twin of DrawList: it walks towards the start of the table, so CursorAtStart
// does the work CursorAtEnd does there. It opens the tables itself in every start mode and takes
// its row limit from the page state instead of an argument.
void DrawListBackward(quint8& startMode, quint8 outputMode)
{
    SetListColors();
    std::optional<RateTablePool> rates(std::in_place);
    ListsStateRecord& st = ListsState();
    st.ConversionFailed = false;
    bool ok = false;
    OpenScreenTables(99, OpenModeRead, ok);
    const int first = st.FirstCursor;
    const int last = st.FirstCursor + st.CursorCount - 1;
    MovingToTheLastRecord(startMode);
    bool auxOk = false;
    OpenListAuxTables(outputMode, auxOk);
    bool anyVisible = false;
    for (int c = first; c <= last; ++c) {
        const db::Handle h = CursorTable()[std::size_t(c)];
        // The same tests as in DrawList with the other end of the table: a missing table, a cursor
        // already at the start or no visible record further back leaves this cursor out of the
        // page.
        if (st.CursorAtStart[std::size_t(c)] || h == 0 || db::IsBOF(h) || !FindVisibleBackward(quint8(c))) {
            st.CursorAtStart[std::size_t(c)] = true;
            st.CursorEmpty[std::size_t(c)] = true;
            continue;
        }
        MarkPageStart(c, h);
        anyVisible = true;
    }
    PreparePaintedPage(outputMode);
    const auto allAtStart = [&] { return EveryCursorMarked(st.CursorAtStart, first, last); };
    const int limit = std::min<int>(ListPage().MaxRecInPage, kListRowSlots);
    int row = FirstDataRow();
    const int firstRow = row;
    bool ended = !anyVisible || allAtStart();
    quint8 cursor = ChoosePreviousCursor();
    while (row < limit && !ended) {
        const db::Handle h = CursorTable()[cursor];
        st.RowRecordID[std::size_t(row)] = db::CurrentRecordID(h);
        st.RowCursor[std::size_t(row)] = cursor;
        if (row != firstRow && outputMode == DrawListMode::Paint) {
            ListServices().DrawGroupSeparator(row - 1, cursor);
        }
        StoreRowGroupKey();
        ProduceListRow(row, cursor, outputMode);
        StoreRowValues(cursor, row);
        if (outputMode == DrawListMode::Paint) {
            HighlightIfSelected(row, cursor);
        }
        ++row;
        db::MovePrevious(h);
        // Looks ahead to the next older visible record, so after the last row the cursor stands on
        // the record the next page begins with.
        if (!FindVisibleBackward(cursor)) {
            st.CursorAtStart[cursor] = true;
        }
        ended = allAtStart();
        cursor = ChoosePreviousCursor();
    }
    CloseListAuxTables(outputMode);
    rates.reset();
    // The end of the list as the user sees it, which here is the first record of the table. Paging
    // can read this flag without knowing the direction.
    st.ListAtEnd = ended;
    if (outputMode == DrawListMode::Paint) {
        SetToolbarButtonState(7, ended ? 2 : 0);
        SetToolbarButtonState(8, ended ? 2 : 0);
    }
    for (int c = first; c <= last; ++c) {
        const db::Handle h = CursorTable()[std::size_t(c)];
        if (!st.CursorAtStart[std::size_t(c)] && h != 0) {
            st.NextPageID[std::size_t(c)] = db::CurrentRecordID(h);
            st.NextPageIndex[std::size_t(c)] = db::CurrentRecordIndex(h);
            if (Screen() == ScreenType::Actions) {
                db::GetNumberField(h, kActionTimeField, st.NextPageActionTime);
            }
        }
    }
    CloseScreenTables();
    PublishPage(row);
    if (outputMode == DrawListMode::Paint && Settings().ShowHints && row > 1) {
        ListServices().DrawColumnHeaders();
    }
    AfterDraw(outputMode);
}

quint8 CalcRowsInHeight(int y)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int rowHeight = m.RowMetrics[0];
    // Counts whole rows between the list's top and y. With ListTop 40, RowMetrics[3] 20, rows of
    // 16 and y 200, h is 142 and the answer 8; the remaining 14 pixels are not a row. A y above
    // the list or a row height not yet set gives 0, and the result is held at 255 to fit a quint8.
    const int h = y - m.ListTop - m.RowMetrics[3] + 2;
    if (h <= 0 || rowHeight <= 0) {
        return 0;
    }
    return quint8(std::min(h / rowHeight, 255));
}

void SetMaxRecInPage()
{
    // The count and the spare height are the shell's, which its own screens
    // page by too; a window too small for two rows is fatal.
    ComputeMaxRecInPage();
    const int rows = ListPage().MaxRecInPage;
    if (rows < 2) {
        ErrorReport(QStringLiteral("SetMaxRecInPage"), 100, QStringLiteral("MaxRec=") + QString::number(rows),
                    ReportRequest());
    }
}

QString GetMissingRateText(qint32 currencyId)
{
    // Amounts shown each in its own currency (-1) are named as the currency
    // line names them.
    QString name = currencyId < 0 ? GetResourceText(61, 13) : GetCurrencyName(currencyId);
    // The reversal comes before the shortening, so ShortenWithDots works on the name in the order
    // it will have in the message.
    if (FoundationUi().RightToLeftLayout == 1 && Language().EffectiveReverseTextMode != 1) {
        std::reverse(name.begin(), name.end());
    }
    name = ShortenWithDots(name, 120);
    return GetResourceText(61, 8) + QLatin1Char(' ') + name + QStringLiteral(". ") + GetResourceText(61, 9);
}

void ShowMissingRateMessage(qint32 currencyId)
{
    ShowScreenNotice(GetMissingRateText(currencyId));
}

QString Spaces(int n)
{
    // A count of zero or below gives an empty string, so callers may pass a difference that turns
    // out negative.
    return n < 1 ? QString() : QString(n, QLatin1Char(' '));
}

// Called on the freshly cleared list before any row is painted; ProduceListRow then clears the
// picture under each row it paints.
void DrawScreenPicture()
{
    if (!Settings().ShowScreenPictures) {
        return;
    }
    int margin = 0;
    const QImage picture = ShellServices().ScreenPicture(Screen(), margin);
    DrawCanvasPicture(picture);
}

void ShowRandomTip()
{
    ListsStateRecord& st = ListsState();
    // Without a generator the draw counts as 1.0 and no tip appears. With numbers spread evenly
    // from 0 to 1, a draw below 0.05 comes about once in twenty pages.
    const double draw = st.RandomNumber ? st.RandomNumber() : 1.0;
    FrmMain* w = MainWindow();
    if (draw >= 0.05 || w == nullptr) {
        return;
    }
    const int rowHeight = LayoutMetrics().RowMetrics[0];
    // Five rows down, but at least 70 pixels: rows of 12 start the tip at 70 and rows of 16 at 80.
    int y = rowHeight < 14 ? 70 : 5 * rowHeight;
    const int width = Shell().ScreenSize.width() - 20;
    DrawWrappedText(*w->MainCanvas, y, width, 10, rowHeight, false, GetResourceText(75, 0), Shell().BlackColor, 0);
    DrawWrappedText(*w->MainCanvas, y, width, 10, rowHeight, false,
                    GetResourceText(75, 1) + QLatin1Char(' ') + GetResourceText(75, 100), Shell().BlackColor, 0);
}
