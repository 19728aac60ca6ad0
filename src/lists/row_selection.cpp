/*
 * Turns presses on list rows into a selection, a row menu or the edit window. A first press stores
 * its row in ListsState and starts a timer; a second press on that row or a double click before
 * the timer ends opens the record for editing, while the timer's tick selects the row and shows
 * its menu. The selection lives in ListPage as record id, cursor, row and count, and the per-row
 * arrays of ListsState tell which record a row shows. A menu is built from the row's record and
 * the screen, measured, placed beside the press and then filled into the popup list.
 */
#include "lists/row_selection.h"

#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/error_report.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/timer_source.h"
#include "foundation/widgets/canvas.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace db = AFCoreDatabase;

namespace {

// The highest row index accepted, itself included: rows run from 0 to 51. The functions taking a
// row from outside check it against this before they index the per-row arrays.
constexpr int kLastRow = 51;
constexpr int kBalancesScreen = ScreenType::Balances;
constexpr qint32 kOptions = ShellScreen::Options;
constexpr qint32 kSystemStatus = ShellScreen::SystemStatus;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

// Zero stands for "no timer". The id is passed by reference and reset here because AFTimer1Running
// judges by it alone; a stale id would make the next press count as a second one.
void StopTimer(int& id)
{
    if (id != 0) {
        platform::Timers().StopTimer(id);
        id = 0;
    }
}

// The row's record read again from the screen's table into the buffer; false
// when the table does not open or the record is gone.
bool ReadRowRecord(int row, bool& opened)
{
    const ListsStateRecord& st = ListsState();
    const quint8 cursor = st.RowCursor[std::size_t(row)];
    const qint32 id = st.RowRecordID[std::size_t(row)];
    bool ok = false;
    OpenScreenTables(cursor, 1, ok);
    const db::Handle h = CursorTable()[cursor];
    opened = ok && h != 0;
    bool read = false;
    // Ids of 0 or below have no stored record, so they are refused without a search. The caller
    // still sees opened as true then, which lets it tell a missing record from a table that did
    // not open.
    if (opened && id > 0 && db::GoToRecordID(h, id) &&
        !IsDeletedRecord(cursor)) {
        read = ReadScreenRecord(cursor);
    }
    // Tables are closed again after the read, except on the SyncKeptOpen screen, where they stay
    // open.
    if (ok && Screen() != ShellScreen::SyncKeptOpen) {
        CloseScreenTables();
    }
    return read;
}

// The settings screens number their lines in the page state alone: the
// rows read by the other lists would name what stood there before.
qint32 LineRecordID(int row)
{
    const qint32 screen = Screen();
    if (screen == kOptions || screen == kSystemStatus) {
        const auto& ids = ListPage().RowRecordIds;
        return row >= 0 && std::size_t(row) < ids.size() ? ids[std::size_t(row)] : 0;
    }
    // Unlike the branch above, this one does not check the row, so callers must have done so.
    return ListsState().RowRecordID[std::size_t(row)];
}

// The separator row of the menu (a line of underscores, command 0) drawn as
// a line across the middle of its row: its underscores stand at the
// bottom, which reads as an empty command above a line.
class SeparatorRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The leading underscore is what marks a separator; other rows are painted as usual.
        if (!index.data().toString().startsWith(QLatin1Char('_'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int y = option.rect.center().y();
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawLine(option.rect.left() + 2, y, option.rect.right() - 2, y);
        painter->restore();
    }
};

}  // namespace

QString CommandText(qint32 command)
{
    // Command texts lie in one run from entry 91 on: command 21 reads entry 112. An entry past the
    // end of the loaded texts gives an empty string.
    const std::size_t entry = std::size_t(91 + command);
    return entry < Language().UITexts.size() ? Language().UITexts[entry] : QString();
}

bool AFTimer1Running()
{
    return ListsState().ClickTimer != 0;
}

void PressOnListRow(int row, quint8 column)
{
    ListsStateRecord& st = ListsState();
    // A second press on the same row while the timer runs is taken as a double click. The timer is
    // stopped first, so that its tick cannot select the row and open a menu over the edit window.
    if (st.ClickedRow == row && AFTimer1Running()) {
        StopTimer(st.ClickTimer);
        AddToNavigationLog(QStringLiteral("D"), Screen());
        FastEditRecord(row);
        return;
    }
    st.ClickTag = QString::number(row);
    st.ClickedRow = row;
    st.ClickedColumn = column;
    // A press on another row within the waiting time replaces the first one, whose tick then never
    // comes.
    StopTimer(st.ClickTimer);
    st.ClickTimer = platform::Timers().StartTimer(kClickWaitMs, true, [] { AFTimer1Tick(); });
}

void MainCanvasDblClick()
{
    ListsStateRecord& st = ListsState();
    // When PressOnListRow has already handled the second press, the timer is stopped and this does
    // nothing, so the edit window is not opened twice.
    if (!AFTimer1Running()) {
        return;
    }
    StopTimer(st.ClickTimer);
    AddToNavigationLog(QStringLiteral("D"), Screen());
    bool ok = false;
    const int row = st.ClickTag.toInt(&ok);
    FastEditRecord(ok ? row : 0);
}

void AFTimer1Tick()
{
    ListsStateRecord& st = ListsState();
    StopTimer(st.ClickTimer);
    if (st.ClickedRow < 0) {
        return;
    }
    const int row = st.ClickTag.toInt();
    if (row < 0 || row > kLastRow) {
        return;
    }
    ListPageState& page = ListPage();
    // Pressing the selected record again leaves the selection and its count as they are and only
    // brings the menu back. Id and cursor are compared together, because ids from different tables
    // can be equal.
    if (page.SelectedCount > 0 && LineRecordID(row) == page.SelectedRecordID &&
        st.RowCursor[std::size_t(row)] == page.SelectedCursor) {
        st.ClickedRow = -1;
        ShowRowMenu(row);
        return;
    }
    // The old marking must go before SelectListRow stores the new record, since the rows to turn
    // back are found by the old id. Counting down here and up there keeps one selection at 1
    // instead of letting it grow.
    if (page.SelectedCount > 0) {
        InvertCurrentRecordRow();
        --page.SelectedCount;
    }
    st.ClickedRow = -1;
    SelectListRow(row, true);
}

void SelectListRow(int row, bool openMenu)
{
    if (row < 0 || row > kLastRow) {
        return;
    }
    ListsStateRecord& st = ListsState();
    ListPageState& page = ListPage();
    const auto r = std::size_t(row);
    ListServices().InvertListRow(row, true);
    page.SelectedRecordID = LineRecordID(row);
    page.SelectedCursor = st.RowCursor[r];
    page.SelectedRow = row;
    st.SelectedRowDate = st.RowDate[r];
    st.SelectedRowAmount = st.RowAmount[r];
    st.SelectedAmountKnown = st.RowAmountKnown[r];
    ++page.SelectedCount;
    const qint32 screen = Screen();
    const bool report = screen == ScreenType::Categories && Shell().CurrentScreenSubType == 2;
    // The buttons change only when the count reaches 1. Categories with sub type 2 leaves both
    // alone, and Balances and Options get button 4 but not button 5.
    if (page.SelectedCount == 1 && !report) {
        if (screen != kBalancesScreen && screen != kOptions && screen != kSystemStatus &&
            screen != ScreenType::InternetSync) {
            SetToolbarButtonState(5, 0);
        }
        if (screen != kSystemStatus && screen != ScreenType::InternetSync) {
            SetToolbarButtonState(4, 0);
        }
    }
    if (openMenu) {
        ShowRowMenu(row);
    }
}

void InvertCurrentRecordRow()
{
    const ListsStateRecord& st = ListsState();
    const ListPageState& page = ListPage();
    // The loop does not stop at the first match, so a record painted on several rows is turned
    // back on all of them.
    for (int row = 0; row < page.RowsPainted && row < kListRowSlots; ++row) {
        if (LineRecordID(row) == page.SelectedRecordID &&
            st.RowCursor[std::size_t(row)] == page.SelectedCursor) {
            ListServices().InvertListRow(row, false);
        }
    }
}

void DecreaseSelectedCount()
{
    ListPageState& page = ListPage();
    // Tested before the count goes down, so button 4 changes only on the step from 1 to 0; a call
    // with nothing selected leaves it alone and the count at 0.
    if (page.SelectedCount == 1) {
        SetToolbarButtonState(4, 2);
    }
    page.SelectedCount = std::max(0, page.SelectedCount - 1);
}

QList<QPair<QString, qint32>> RowMenuItems(int row)
{
    QList<QPair<QString, qint32>> items;
    if (row < 0 || row > kLastRow) {
        return items;
    }
    const auto add = [&items](qint32 command) { items.append({CommandText(command), command}); };
    const ListsStateRecord& st = ListsState();
    const qint32 screen = Screen();
    const bool payments = screen == ScreenType::Payments;
    // On Payments the cursor tells the two kinds of row apart: 1 is a balance row, anything else a
    // payment.
    const bool balanceRow = payments && st.RowCursor[std::size_t(row)] == 1;
    const bool paymentRow = payments && !balanceRow;
    bool paymentExists = false;
    PaymentRecord payment;
    if (paymentRow) {
        bool opened = false;
        paymentExists = ReadRowRecord(row, opened);
        // Copied out of the shared buffer, but meaningful only while paymentExists is true; the
        // uses below check that first.
        payment = Lookups().ScreenRecordBuffer.Payment;
    }
    // The status sits above the low four bits, which hold flags: a PaymentInfo of 100 is status 6
    // (6 * 16) with flag 4 set.
    const int status = payment.PaymentInfo / 16;
    // 1: edit.
    if (!payments && screen != kSystemStatus) {
        add(1);
    } else if (balanceRow) {
        add(1);
    } else if (paymentRow && paymentExists) {
        // A payment with flag 4 or without an action gets 21, the others 13; 14 follows in both
        // cases.
        add((payment.PaymentInfo & 4) != 0 || payment.ActionID == 0 ? 21 : 13);
        add(14);
    }
    if (screen != kBalancesScreen && screen != kOptions && screen != kSystemStatus &&
        screen != ScreenType::InternetSync && (!payments || (paymentRow && paymentExists && payment.ActionID == 0))) {
        add(9);
    }
    if (screen == ScreenType::Actions) {
        add(23);
        if (ListServices().GetSelectedSpecialID() > 1) {
            add(10);
        }
    }
    if (balanceRow) {
        const BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
        if (b.BalanceInfo / 16 != 0 || st.RowRecordID[std::size_t(row)] > 0) {
            add(12);
        }
    } else if (paymentRow) {
        if (paymentExists) {
            // A payment marked for matching offers the match to the payments
            // it can pair with; with none marked, a bank line can be marked.
            const ListPageState& page = ListPage();
            if (page.HeldPaymentRecord != 0) {
                const int marked = page.HeldPaymentStatus;
                // The pair test is ordered, so it is asked both ways round: 3 with a marked 6
                // passes on the second try, while 6 with 1 fails both.
                if (IsMatchingStatusPair(status, marked) || IsMatchingStatusPair(marked, status)) {
                    add(11);
                }
            } else if (status == 6) {
                add(22);
            }
            if (status != 6 && status != 1) {
                add(12);
            }
        }
        if (st.RowActionState[std::size_t(row)] == 2) {
            add(27);
        }
    }
    if (screen == kOptions) {
        // Command 99 takes its text from entry 20 directly, as CommandText would look at entry
        // 190.
        items.append({Language().UITexts[20], 99});
    } else if (screen == kSystemStatus) {
        const qint32 statusRow = LineRecordID(row);
        if (statusRow >= 8 && statusRow <= 16) {
            add(16);
            if (Settings().DebugText == QStringLiteral("6") && statusRow != 10 && statusRow != 14 &&
                statusRow != 15) {
                items.append({QStringLiteral("Reverse all"), 31});
                items.append({QStringLiteral("ASCII all"), 32});
                items.append({QStringLiteral("Unicode all"), 33});
            }
        }
    }
    if (screen == ScreenType::Accounts || screen == kBalancesScreen) {
        add(15);
    }
    if (screen == ScreenType::MyFavorites) {
        const qint32 kind = ListServices().FavoritesKind();
        if (kind >= 2 && kind <= 5) {
            add(17);
        }
    }
    if (screen == ScreenType::Vendors || screen == ScreenType::Categories || screen == ScreenType::Persons) {
        add(18);
        if (Settings().DebugText == QStringLiteral("5")) {
            items.append({QStringLiteral("Reverse"), 34});
        }
    }
    if (screen == ScreenType::Categories) {
        add(19);
        add(20);
        bool opened = false;
        // The record is read again so that the choice between 30 and 29 follows its stored state;
        // a record that is gone gets neither.
        if (ReadRowRecord(row, opened)) {
            add(DataStore().CategoryBuffer.IsOpen ? 30 : 29);
        }
    }
    if (screen != kBalancesScreen && screen != kOptions && screen != kSystemStatus) {
        // The underscores and command 0 make this the separator that the delegate draws as a line
        // and FitPopupListWidth leaves out of its measuring.
        items.append({QString(21, QLatin1Char('_')), 0});
        if (paymentRow && paymentExists && (payment.PaymentInfo & 4) == 0 && payment.ActionID != 0) {
            add(28);
        }
        add(2);
    }
    return items;
}

bool IsMatchingStatusPair(int a, int b)
{
    // The order matters: a must be 1 or 6 and b one of 0, 3, 4 or 5. Status 2 pairs with nothing.
    return (a == 1 || a == 6) && (b == 0 || b == 3 || b == 4 || b == 5);
}

int FitPopupListWidth(const QList<QPair<QString, qint32>>& items)
{
    int widest = 0;
    for (const auto& [text, command] : items) {
        if (!text.startsWith(QLatin1Char('_'))) {
            widest = std::max(widest, ListServices().PopupTextWidth(text));
        }
    }
    const int fourDigits = Fonts().TemplateWidths[3];
    const int width = std::max({widest + 6, 3 * fourDigits, 80});
    // The limit of nine tenths of the list comes last and so wins over the minimum of 80: with a
    // widest text of 150 and a list of 160 the menu is 144 wide, not 156.
    return std::min(width, int(std::lround(0.9 * Shell().ListWidth)));
}

QRect PlaceRowMenu(int y, int itemCount, int width)
{
    const int listWidth = Shell().ListWidth;
    width = std::min(width, listWidth);
    // Beside the press: from it rightwards in the left half, ending at it in
    // the right half.
    const int x = ListsState().LastClickX;
    int left = 0;
    if (x < Shell().ScreenSize.width() / 2) {
        // With a list and a screen 400 wide and a menu of 300, a press at 150 would end at 450, so
        // the menu moves left to 100; a press at 250 would start it at -50, so it starts at 0.
        left = x + width > listWidth ? listWidth - width : x;
    } else {
        left = std::max(0, x - width);
    }
    const LayoutMetricsState& m = LayoutMetrics();
    // Multiplied in 64 bits and then capped at 32767, so a long menu cannot overflow the int
    // height.
    const qint64 wanted = qint64(itemCount) * m.ListTextHeight + m.ListMargin;
    int height = wanted > 32766 ? 32767 : int(wanted);
    const int canvasTop = ListServices().MainCanvasTop();
    const int bottom = Shell().WorkHeight + canvasTop;
    int top = y;
    // A menu that does not fit below the press goes above it, or to the canvas top when there is
    // no room there either, and is cut only as a last step. With the canvas from 50 to 550 and a
    // press at 400, a height of 200 gives top 200, a height of 380 gives top 50, and a height of
    // 520 gives top 50 cut to 500.
    if (top + height > bottom) {
        top = y - height > canvasTop ? y - height : canvasTop;
        if (top + height > bottom) {
            height = bottom - top;
        }
    }
    return {left, top, width, height};
}

void ShowRowMenuInList(const QList<QPair<QString, qint32>>& items, int width, int y)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || items.isEmpty()) {
        return;
    }
    platform::ListControl& rows = w->PopupList(0);
    rows.clear();
    for (const auto& [text, command] : items) {
        rows.addItem(text, command);
    }
    w->ShowPopupRows(0);
    const QRect at = PlaceRowMenu(y, int(items.size()), width);
    QListWidget& list = *w->LS[0];
    SetPopupListDirection(0);
    // Rows as high as the height was measured by, so every command shows.
    const int rowHeight = LayoutMetrics().ListTextHeight;
    // Without a measured row height the items keep their own size, as a hint of zero would hide
    // them.
    for (int i = 0; i < list.count() && rowHeight > 0; ++i) {
        list.item(i)->setSizeHint(QSize(at.width(), rowHeight));
    }
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The separator line is cut at the edge, not shortened with dots.
    list.setTextElideMode(Qt::ElideNone);
    // The delegate is set once and found again on later calls. The list does not take ownership of
    // a delegate by itself, so it is made the parent to have it deleted with the list.
    if (dynamic_cast<SeparatorRowDelegate*>(list.itemDelegate()) == nullptr) {
        list.setItemDelegate(new SeparatorRowDelegate(&list));
    }
    list.setGeometry(at);
    list.show();
    list.raise();
}

int MainCanvasTopInWindow()
{
    const FrmMain* w = MainWindow();
    return w != nullptr && w->MainCanvas != nullptr ? w->MainCanvas->y() : 0;
}

void ShowRowMenu(int row)
{
    const QList<QPair<QString, qint32>> items = RowMenuItems(row);
    if (items.isEmpty()) {
        return;
    }
    const int rowHeight = LayoutMetrics().RowMetrics[0];
    // The middle of the row in window coordinates: row 3 with rows 20 high, the canvas at 50 and
    // ListTop 30 gives 70 + 50 + 30 - 1 = 149.
    const int y = int(std::lround((row + 0.5) * rowHeight + ListServices().MainCanvasTop() +
                                  LayoutMetrics().ListTop - 1));
    ListServices().ShowRowMenuList(items, FitPopupListWidth(items), y);
    if (FrmMain* w = MainWindow()) {
        w->PopupListCode = kRowMenuCode;
    }
    RestartPopupTimer();
}

void FastEditRecord(int row)
{
    const qint32 screen = Screen();
    if (row < 0 || row > kLastRow || screen == kSystemStatus || screen == ScreenType::InternetSync) {
        return;
    }
    ListsStateRecord& st = ListsState();
    const auto r = std::size_t(row);
    // Disarmed while the record and the edit window are set up. Both ways out below arm it again,
    // and a new return added after this point must do the same.
    ShellServices().SetTextChangeArmed(false);
    st.ClickedRow = -1;
    st.DetailRecordID = LineRecordID(row);
    st.DetailCursor = st.RowCursor[r];
    st.SelectedAmountKnown = st.RowAmountKnown[r];
    ListPage().SelectedRow = row;
    // A negative id would be refused by ReadRowRecord and reported as a missing record, so this
    // case has to come before the read.
    if (screen == ScreenType::Payments && st.DetailRecordID < 0) {
        // A computed balance row: its values are those of the row.
        Lookups().ScreenRecordBuffer.Balance = BalanceRecord{st.RowDate[r], st.RowAmount[r], 0};
    } else if (screen != kOptions) {
        bool opened = false;
        if (!ReadRowRecord(row, opened)) {
            // The list no longer matches its table: say so and show the page
            // as it stands now.
            ErrorReport(QStringLiteral("FastEditRecord"), 20,
                        opened ? QStringLiteral("The record is no longer there") : QStringLiteral("Count not open file"),
                        QString());
            ShellServices().SetTextChangeArmed(true);
            RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
            return;
        }
    }
    // Set before the edit window opens, and only once the record has been read, so a failed read
    // leaves the sub type as it was.
    if (screen == ScreenType::Actions) {
        Shell().CurrentScreenSubType = 0;
        ListServices().SetActionEntryKind(1);
    }
    ListServices().OpenEditWindow();
    ShellServices().SetTextChangeArmed(true);
}
