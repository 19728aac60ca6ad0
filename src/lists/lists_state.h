// The list screens' own state: where each list cursor stands, the page
// anchors, the rows of the page just produced and the filters' working
// values. The selection, the rows painted, the page marks of cursor 0 and
// the title-line filters the shell reads stay in the shell's ListPage() and
// ListFilterValues(); the draw loop keeps those in step after every draw.
#pragma once

#include "lists/pane_clicks.h"
#include "platform/tablestore/tablestore.h"

#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <random>
#include <vector>

class ActionPaymentSums;

// The output of one run of the draw loop.
namespace DrawListMode {
inline constexpr quint8 WalkOnly = 0;
inline constexpr quint8 Paint = 1;
inline constexpr quint8 ExportRow = 2;
inline constexpr quint8 PrintRow = 3;
inline constexpr quint8 GridRow = 4;
}  // namespace DrawListMode

// Where the loop starts: the first visible record, the page anchors, or
// anchors the caller has set with the tables already open.
namespace ListStartMode {
inline constexpr quint8 FromTop = 0;
inline constexpr quint8 FromAnchors = 1;
inline constexpr quint8 CallerAnchors = 2;
}  // namespace ListStartMode

// The per-row arrays hold one row more than a page can show: the previous
// page walks MaxRecInPage + 1 rows, and MaxRecInPage may be 52.
inline constexpr int kListRowSlots = 53;
inline constexpr int kMaxRecInPage = 52;

// Where a Payments page starts: its anchors and what the draw carries into
// its first row (the pending balance row and the running balance).
struct PaymentsPageStart {
    std::array<qint32, 2> id{};
    std::array<qint32, 2> index{};
    std::array<bool, 2> empty{};
    bool pending = false;
    double pendingDate = 0;
    bool runningSet = false;
    double running = 0;
    bool runningKnown = true;
};

// The last Payments page drawn for output: how it started and what it left.
struct PaymentsDrawnPage {
    bool valid = false;
    qint32 account = 0;
    PaymentsPageStart start;
    PaymentsPageStart end;
};

struct ListsStateRecord {
    // --- cursors (0, and 1 for the balances table on Payments) ---
    quint8 FirstCursor = 0;
    quint8 CursorCount = 1;
    std::array<qint32, 2> PageStartID{};
    std::array<qint32, 2> PageStartIndex{};
    std::array<qint32, 2> NextPageID{};
    // The position where each walk stopped, for a next-page anchor whose
    // record is gone before that page is drawn.
    std::array<qint32, 2> NextPageIndex{};
    std::array<bool, 2> CursorAtEnd{};
    std::array<bool, 2> CursorAtStart{};
    std::array<bool, 2> CursorEmpty{};
    double PageStartActionTime = 0;
    double NextPageActionTime = 0;

    // True when the last draw reached the end of every cursor.
    bool ListAtEnd = false;

    // --- the rows of the page ---
    std::array<qint32, kListRowSlots> RowRecordID{};
    std::array<quint8, kListRowSlots> RowCursor{};
    std::array<double, kListRowSlots> RowDate{};
    std::array<double, kListRowSlots> RowAmount{};
    std::array<bool, kListRowSlots> RowAmountKnown{};
    quint8 TreeLevel = 0;
    // The IDs of the current tree record's ancestors, root first: a descent
    // into one of them (imported data whose IDs repeat) is refused.
    std::vector<qint32> TreePath;
    bool ConversionFailed = false;
    // The currency the draw's first unconverted amount was wanted in: the
    // notice names it when the screen shows each amount in its own currency.
    qint32 MissingRateCurrencyID = 0;
    // The account whose unusable tables the Payments screen last told of, so
    // that its pages are not each interrupted by the same message.
    qint32 TablesProblemToldAccount = 0;
    // The screen visit (ScreenVisit) and Payments account the missing-rate
    // notice was last shown for: once per visit, not at every redraw or page.
    qint64 MissingRateNoticeVisit = -1;
    qint32 MissingRateNoticeAccount = 0;
    double LastRowDate = 0;
    quint8 LastRowAccountType = 1;

    // --- Payments month view (the month view itself is drawn elsewhere) ---
    quint8 ShownMonth = 0;
    int ShownYear = 0;
    int PageOfMonth = 1;
    bool MonthEnded = false;
    bool PendingBalanceRow = false;
    double PendingBalanceDate = 0;
    double KnownBalance = 0;
    double KnownBalanceDate = 18264;
    double RunningBalance = 0;
    bool RunningBalanceSet = false;
    bool RunningBalanceKnown = true;
    qint32 PaymentsAccountCurrencyID = 0;
    QString PaymentsAccountCurrencyCode;
    qint32 PaymentsDisplayCurrencyID = 0;
    PaymentsDrawnPage DrawnPaymentsPage;

    // --- per run of the loop ---
    bool ActionsShowPersons = false;
    bool CategoryFilterHasChildren = false;
    // The filter category's descendants, found once per run.
    QSet<qint32> FilterCategories;
    bool PersonalFieldsOpen = false;

    // --- the amounts of the Actions record being tested ---
    double ActionShownAmount = 0;
    bool ActionShownAmountKnown = false;
    double ActionPaymentsTotal = 0;
    bool ActionPaymentsTotalKnown = false;
    // The payment rows ActionPaymentsTotal adds up.
    qint32 ActionPaymentsCount = 0;
    // Given by a walk over the whole Actions table for its run: each
    // account's payments are then summed in one pass instead of action by
    // action. Nothing: each action's own payments are looked up.
    ActionPaymentSums* RunPaymentSums = nullptr;
    double ActionScheduleTotal = 0;
    bool ActionScheduleTotalKnown = false;

    // --- row selection and click timing ---
    // The row of the pending click (-1 none), its column, and the row as the
    // click timer's text tag.
    int ClickedRow = -1;
    quint8 ClickedColumn = 0;
    QString ClickTag;
    // The click wait, one-shot on the program's timer source (0 not running).
    int ClickTimer = 0;
    double SelectedRowDate = 0;
    double SelectedRowAmount = 0;
    bool SelectedAmountKnown = false;
    // The row opened for editing.
    qint32 DetailRecordID = 0;
    quint8 DetailCursor = 0;
    // --- the canvas's mouse ---
    // The separator being dragged in the header row (1 to 8, 0 none), the
    // list's bottom edge being dragged and where that began; the last
    // move's point (moves to the same point are ignored) and the last
    // press's x below the title line (popups open beside it).
    quint8 SeparatorDrag = 0;
    bool ListBottomDrag = false;
    int DragStartY = 0;
    int LastMoveX = -1;
    int LastMoveY = -1;
    int LastClickX = 0;
    // --- the bars ---
    // The frames of the top bars' buttons: 1 tabs, 2 corners of 16, 3
    // corners of 2, any other none. No option sets it.
    qint32 ButtonBarStyle = 1;
    // Payments: per row, 1 the payment has no action, 2 its action has no
    // category text.
    std::array<quint8, kListRowSlots> RowActionState{};

    // Records the list walks stood on since the last reset: how the cost of
    // a page is seen without a clock.
    qint64 RecordsVisited = 0;
    // Actions records read whole by the filters.
    qint64 RecordsRead = 0;
    // The random tip's source of numbers in [0, 1); tests put their own.
    std::function<double()> RandomNumber;
    std::mt19937 RandomEngine{std::random_device{}()};
    // The budget-status row just painted: its category's budget (signed).
    double RowBudget = 0;
    bool RowBudgetSet = false;
    // --- date selection ---
    // The last date clicked in the calendar and what it was opened for; the
    // month list's end of the period (3 the start, 5 the end).
    double PickedDate = 0;
    quint8 DatePickerPurpose = 0;
    quint8 MonthListTag = 0;
    // --- Payments-row fixes: the row whose fix waits for the answer ---
    int PendingFixRow = -1;

    // The dashboard pane being edited (1 to 7, 0 none).
    quint8 EditedPane = 0;
    // The pane (number - 1) whose grid the draw loop's grid rows go to.
    int ListGridIndex = 0;
    // The answers of the pane wizard's run, which its pages preselect.
    PaneWizardAnswers PaneWizard;
};

ListsStateRecord& ListsState();
// Back to a fresh start (tables the lists hold are not touched).
void ResetListsState();

// The table handles of the list cursors while a walk runs.
std::array<AFCoreDatabase::Handle, 2>& CursorTable();
// The lists' calls to the shell and the painters installed (InstallListServices),
// their own state reset. Called wherever the program's state is reset.
void InstallListServices();
