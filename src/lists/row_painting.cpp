/*
 * Paints the table lists of the main window: column headers, record rows, the lines between groups
 * and the small marks beside them. DrawListRow picks the painter by the current screen type and
 * takes its data from the shared record buffers, so the record must be loaded before the row is
 * drawn. Texts go through DrawCellText, which works with the column starts, paint row and text
 * colour in ListDrawing(), so SetColumnPositions has to run before rows or headers. Date changes
 * between rows are judged against LastRowDate, which is only read here. Marks and filled
 * rectangles are mirrored here for right-to-left layouts.
 */
#include "lists/row_painting.h"

#include "lists/draw_support.h"
#include "lists/list_seams.h"
#include "lists/list_texts.h"
#include "lists/payments_month.h"
#include "lists/lists_state.h"
#include "lists/toolbar.h"

#include "analysis/yield_texts.h"
#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/sync_schedule.h"
#include "export/category_values.h"
#include "export/field_texts.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/personal_fields.h"
#include "money/balances.h"
#include "shell/button_bars.h"
#include "shell/shell_seams.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// One tip number for each of the eight column slots, 0 for no tip. Each header draw past the two
// special screens clears it before filling it again.
std::array<qint32, 8> g_headerTips{};

// Colour numbers hold red in the lowest byte and blue in the highest, so 255 is red and 0xFF0000
// is blue.
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kRed = 255;
constexpr qint32 kBlue = 0xFF0000;
constexpr qint32 kGreen = 0x00FF00;
constexpr int kMarkSize = 6;
constexpr int kMarkGap = 3;
// The report by categories and the budget status paint as this screen.
constexpr qint32 kCategoryReportScreen = 16;

// TemplateWidths: "00/00/00", "00/00", "00", ..., "0000000" at 7,
// "-0000000.00" at 8.
int ShortDateWidth() { return Fonts().TemplateWidths[0]; }
int DayMonthWidth() { return Fonts().TemplateWidths[1]; }
int TwoDigitsWidth() { return Fonts().TemplateWidths[2]; }
int SevenDigitsWidth() { return Fonts().TemplateWidths[7]; }
int AmountTextWidth() { return Fonts().TemplateWidths[8]; }

OVCanvas& Canvas()
{
    return *MainWindow()->MainCanvas;
}

bool RightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

// Numbers and dates stand at the end of their column away from the reading
// start, as the whole row is mirrored: else, right to left, an amount ends
// where the date beside it begins.
bool NumbersRightAligned()
{
    return !RightToLeft();
}

int ScreenWidth()
{
    return Shell().ScreenSize.width();
}

int RowTop(int row)
{
    return row * ListRowHeight() + LayoutMetrics().ListTop;
}

// Slot 0 of the table is never handed out: an index of 0, a negative one or one past the end gives
// the fallback, so a colour setting can mean "none chosen".
qint32 ChartColor(qint32 index, qint32 fallback)
{
    const ChartColorTable& colours = Shell().ChartColors;
    return index >= 1 && index < qint32(colours.size()) ? colours[std::size_t(index)] : fallback;
}

// Right to left, the mark's far edge becomes its left edge, hence the size in the sum: with a list
// 300 wide, x 3 and size 6 the mark starts at 291 and ends at 297, again 3 from the border.
int MarkX(int x, int size)
{
    return RightToLeft() ? Shell().ListWidth - x - size : x;
}

// The canvas x of a rectangle laid out left to right.
void FillMirrored(int x, int y, int width, int height, qint32 colour)
{
    // Empty parts are normal here: DrawBudgetBar asks for a width of 0 when a category has no
    // budget, and an outline would still leave a coloured line.
    if (width <= 0 || height <= 0) {
        return;
    }
    OVCanvas& c = Canvas();
    c.SetBrushStyle(0);
    c.SetBrushColor(colour);
    // The pen takes the fill colour too, so that the rectangle has no border of the colour used
    // last.
    c.SetPenColor(colour);
    c.DrawRectangle(RightToLeft() ? ScreenWidth() - x - width : x, y, width, height);
}

// A small "+" beside a row: 3 pixels across from x, 4 down at x + 1.
void DrawPlusSign(int row, int x)
{
    // The bar of the plus stands 8 pixels above the row's lower edge: with rows 16 high and the
    // list top at 40, row 2 gives 3 * 16 + 40 - 8 = 80. Here x is a canvas position and is not
    // mirrored; DrawActionsRow picks the side itself.
    const int y = (row + 1) * ListRowHeight() + LayoutMetrics().ListTop - 8;
    OVCanvas& c = Canvas();
    c.SetPenColor(Shell().BlackColor);
    c.DrawLine(x, y, x + 3, y);
    c.DrawLine(x + 1, y - 1, x + 1, y + 3);
}

// Both ends of the range belong to it: ids 4004, 4005 and 4006 all give tip 104. The first
// matching entry wins, and an id without an entry gets tip 0.
struct TipOfId {
    qint32 from;
    qint32 to;
    qint32 tip;
};

constexpr TipOfId kHeaderTips[] = {
    {1001, 1001, 52},  {1002, 1002, 53},   {1003, 1003, 56},  {1004, 1004, 57},  {1007, 1007, 54},
    {1008, 1008, 55},  {1018, 1018, 68},   {2001, 2001, 151}, {2002, 2002, 152}, {3001, 3001, 11},
    {3002, 3002, 16},  {3003, 3003, 4},    {3004, 3004, 5},   {3005, 3005, 6},   {3006, 3006, 7},
    {3008, 3008, 171}, {3009, 3009, 25},   {3011, 3011, 3},   {3012, 3012, 19},  {3013, 3013, 20},
    {3014, 3014, 21},  {3016, 3016, 22},   {3019, 3019, 26},  {3020, 3020, 28},  {3021, 3021, 27},
    {3035, 3035, 169}, {4001, 4001, 102},  {4002, 4002, 103}, {4003, 4003, 101}, {4004, 4006, 104},
    {4007, 4007, 105}, {4008, 4008, 182},  {4012, 4012, 100}, {8001, 8001, 71},
};

// Two separate ranges count as personal fields; ids between them, such as 3011, are fields of the
// table itself and DrawUserColumns exports them by number.
bool IsPersonalFieldId(qint32 id)
{
    return (id >= 1 && id <= 99) || (id >= 10000 && id <= 32767);
}

// A row outside the slots gives 0, which DrawBalanceRow reads as a computed row without a stored
// record.
qint32 ScreenRecordID(int row)
{
    return row >= 0 && row < kListRowSlots ? ListsState().RowRecordID[std::size_t(row)] : 0;
}

// The cell's own x for one cell only (the tree indent, a header from 0).
class ColumnStartFor {
public:
    // Overwrites the start of one column and puts the old value back when the scope ends, also on
    // an early return. The column is not checked against the array, and copying is forbidden
    // because a copy would restore the value a second time.
    ColumnStartFor(int column, int x) : column_(std::size_t(column)), saved_(ListDrawing().ColumnX[column_])
    {
        ListDrawing().ColumnX[column_] = x;
    }
    ~ColumnStartFor() { ListDrawing().ColumnX[column_] = saved_; }
    ColumnStartFor(const ColumnStartFor&) = delete;
    ColumnStartFor& operator=(const ColumnStartFor&) = delete;

private:
    std::size_t column_;
    int saved_;
};

// SetColumnPositions chooses the width of the date column from the same setting, so a new mode
// needs a change in both places.
QString PaymentsDateText(double date)
{
    switch (Settings().PaymentsDateColumnMode) {
    case 1:
        return QString::number(DayOf(date));
    case 2:
        return FormatDayMonth(date);
    default:
        return FormatShortDate(date);
    }
}


// Each tree level moves the row 10 pixels in: at level 0 the box is at 3 and the name at 11, at
// level 2 they are at 23 and 31. Nodes without sons get no box but the same indent, so names of
// one level line up. Column 0 stays moved on return; DrawListRow restores it after the row.
void DrawTreeNodeMark(int row, int tableKind, qint32 id, bool isOpen)
{
    const int level = ListsState().TreeLevel;
    const AFCoreDatabase::Handle held =
        tableKind == TableNumber::Categories ? DataStore().CategoriesHandle : DataStore().UserVendorsHandle;
    if (HaveSons(tableKind, id, held != 0, true)) {
        // A closed node gets the vertical stroke as well, making a plus; an open one shows only
        // the minus.
        DrawTreeBox(row, level * 10 + 3, kMarkSize, Shell().BlackColor, !isOpen);
    }
    ListDrawing().ColumnX[0] = level * 10 + 11;
}

void DrawActionsRow(int row, quint8 cursor)
{
    const ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    const ListsStateRecord& st = ListsState();
    const bool rtl = RightToLeft();
    {
        // The column is only a date's width plus 4 and the repeat mark takes
        // its first 3 pixels (its last 3 right to left): the cell's bounds
        // are moved so that the whole date stands between mark and amount,
        // a blank column apart from the mark.
        ColumnStartFor dateFrom(0, rtl ? 3 : 2);
        ColumnStartFor dateTo(1, ListDrawing().ColumnX[1] + (rtl ? 2 : 3));
        DrawCellText(0, FormatShortDate(a.ActionTime), rtl, Fonts().ListFont);
    }
    // The block above has ended, so column 1 is back at its own start before the amount is drawn
    // into it.
    DrawCellText(1, ShownAmountText(st.ActionShownAmount, st.ActionShownAmountKnown),
                 NumbersRightAligned(), Fonts().ListFont);
    // With the filter on, the payments total takes column 2 and the user's columns begin at 3.
    // SetColumnPositions and the header draw make the same choice, and all three must agree or
    // texts land under the wrong header.
    if (Settings().ListFilterOn) {
        DrawCellText(2, ShownAmountText(st.ActionPaymentsTotal, st.ActionPaymentsTotalKnown),
                     NumbersRightAligned(), Fonts().ListFont);
        DrawUserColumns(3, row, cursor, rtl, 0, false);
    } else {
        DrawUserColumns(2, row, cursor, rtl, 0, false);
    }
    if (a.SpecialID >= 2) {
        // Right to left at the row's very end, a blank column from the date.
        DrawPlusSign(row, rtl ? ScreenWidth() - 3 : 0);
    }
}

// Subtype 1 is the plain tree; the others are painted as reports by switching the screen type for
// the length of the user columns. That type also decides the table code DrawUserColumns exports
// from, 200 + 16 = 216 here, so it must be set back before returning.
void DrawCategoriesRow(int row, quint8 cursor)
{
    const CategoryRecord& c = DataStore().CategoryBuffer;
    const quint8 sub = Shell().CurrentScreenSubType;
    DrawTreeNodeMark(row, TableNumber::Categories, c.CategoryID, c.IsOpen);
    DrawCellText(0, FindCategoryName(c.CategoryID), RightToLeft());
    // Cleared for every row, as only DrawBudgetBar sets it; otherwise a row without a bar would
    // keep the budget of the row before.
    ListsState().RowBudgetSet = false;
    if (sub == 1) {
        if (!Settings().CategoriesColumns.isEmpty()) {
            DrawUserColumns(1, row, cursor, RightToLeft(), 0, false);
        }
        return;
    }
    // The report and the budget status take their own column set; the
    // report's plan value is the row's own.
    Shell().CurrentScreenType = kCategoryReportScreen;
    ClearCategoryPlanCache();
    // The bar is painted before the columns because it fills the whole width behind them; the
    // budget line comes after, when the places of the texts are known.
    const int budgetLine = sub == 3 ? DrawBudgetBar() : 0;
    std::vector<QRect> figures;
    // Collects the box of each text the columns draw, for DrawBudgetLine to leave free. The lambda
    // holds a reference to the local vector, so it must be disconnected before this method
    // returns.
    const auto noted = QObject::connect(&Canvas(), &OVCanvas::TextDrawn, &Canvas(),
                                        [&figures](const QRect& box, const QString&) { figures.push_back(box); });
    DrawUserColumns(1, row, cursor, sub == 2 || RightToLeft(), 0, false);
    QObject::disconnect(noted);
    if (sub == 3) {
        DrawBudgetLine(budgetLine, figures);
    }
    Shell().CurrentScreenType = ScreenType::Categories;
}

void DrawFinanceValueRow()
{
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    const qint32 listFont = Fonts().ListFont;
    const bool rtl = RightToLeft();
    if (Shell().CurrentScreenSubType == ProvidentFundYieldsSubScreen) {
        const qint16 year = qint16(YearOf(b.FundYield.YieldDate));
        DrawCellText(0, QString::number(year), rtl, listFont);
        // The index change is taken as a factor around 1: a yield of 0.05 in a year with a change
        // of 1.03 gives 0.05 + 1 - 1.03 = 0.02.
        DrawCellText(1, FormatYieldPercent(b.FundYield.Yield + 1 - GetYearIndexChange(year)), rtl, listFont);
        return;
    }
    DrawCellText(0, FormatShortDate(b.Rate.Date), rtl, listFont);
    DrawCellText(1, SingleNumberText(float(ShownFinanceValue(b.Rate.Rate))), rtl, listFont);
}

// The box is 9 pixels wide at the reading start of the row, beside column 0, which
// SetColumnPositions starts at 13 on this screen.
void DrawSyncRow(int row)
{
    const SyncRecord& sync = Lookups().ScreenRecordBuffer.Sync;
    const int y0 = (row + 1) * ListRowHeight() + LayoutMetrics().ListTop - 8;
    const int w = Shell().ListWidth;
    if (RightToLeft()) {
        DrawRoundedBox(w - 9, y0 - 3, w, y0 + 4);
    } else {
        DrawRoundedBox(1, y0 - 3, 10, y0 + 4);
    }
    DrawCellText(0, GetSyncItemText(sync), RightToLeft());
    DrawCellText(1, GetSyncStatusText(row, sync, true), RightToLeft());
}

void DrawPaymentRow(int row)
{
    const PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    ListsStateRecord& st = ListsState();
    const double today = TodaySerial();
    // A payment dated today still counts as current; only earlier days take the colour for past
    // payments.
    const bool current = p.PaymentTime >= today;
    ListDrawing().CellTextColor =
        current ? Shell().BlackColor : ChartColor(Settings().PastPaymentsColorIndex, Shell().BlackColor);
    // Bit 2 of PaymentInfo gives the check mark. Without it a current payment shows an empty box,
    // and a past one shows nothing.
    if ((p.PaymentInfo & 2) != 0) {
        DrawCheckMark(row, 3, kMarkSize, Shell().BlackColor);
    } else if (current) {
        DrawCheckBoxFrame(row, 3, kMarkSize, Shell().BlackColor);
    }
    // The date is written once for a run of payments on one day. Row 0 writes it regardless, so
    // that a page beginning in the middle of a day still names the day.
    if (row == 0 || p.PaymentTime != st.LastRowDate) {
        DrawCellText(0, PaymentsDateText(p.PaymentTime), NumbersRightAligned(), Fonts().ListFont);
    }
    DrawCellText(1, GetPaymentAmountText(row), NumbersRightAligned(), Fonts().ListFont);
    quint8 mark = 0;
    DrawCellText(2, GetPaymentDescriptionText(mark, true), RightToLeft(), Fonts().CurrentFont);
    // The mark is kept per row as well as painted; rows beyond the slots are still painted but not
    // remembered.
    if (row >= 0 && row < kListRowSlots) {
        st.RowActionState[std::size_t(row)] = mark;
    }
    DrawRowInfoMark(mark, row, ScreenWidth() - 10);
}

// Paints the balance in the buffer, whether stored or computed; the three-argument DrawBalanceRow
// of payments_month.h is another function. A record id of 1 or more for the row means stored.
// Stored rows show a triangle, computed ones an empty box from today on and nothing before, and
// bit 2 of BalanceInfo puts a check mark in place of either.
void DrawBalanceRow(int row)
{
    const BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
    ListsStateRecord& st = ListsState();
    const double today = TodaySerial();
    const bool current = b.Date >= today;
    const int markX = ScreenWidth() - 10;
    const bool stored = ScreenRecordID(row) >= 1;
    ListDrawing().CellTextColor =
        current ? Shell().BlackColor : ChartColor(Settings().PastPaymentsColorIndex, Shell().BlackColor);
    if ((b.BalanceInfo & 2) != 0) {
        DrawCheckMark(row, markX, kMarkSize, Shell().BlackColor);
    } else if (!stored) {
        if (current) {
            DrawCheckBoxFrame(row, markX, kMarkSize, Shell().BlackColor);
        }
    } else {
        DrawTriangleMark(row, markX, kMarkSize, Shell().BlackColor);
    }
    if (row == 0 || b.Date != st.LastRowDate) {
        DrawCellText(0, PaymentsDateText(b.Date), NumbersRightAligned(), Fonts().ListFont);
    }
    {
        // The mark stands one pixel into the balance's column: the balance
        // ends short of it, else its last digit runs into the mark.
        ColumnStartFor clearOfMark(6, ListDrawing().ColumnX[6] - kMarkGap);
        DrawCellText(5, GetPaymentBalanceText(row), NumbersRightAligned(), Fonts().ListFont);
    }
    if ((b.BalanceInfo & 1) != 0) {
        DrawPlusSign(row, 156);
    }
    // Must come before the comparison below: on a page that opens with this row there may be no
    // running balance yet to compare with.
    if (stored) {
        StartRunningBalanceAtStoredBalance(b.Date);
    }
    // The red figure is the stored balance less the running one: 1200 stored against 1150 carried
    // shows a difference of 50. Nothing is shown when they are equal or the running balance is
    // unknown.
    if (stored && st.RunningBalanceKnown && b.Balance != st.RunningBalance) {
        const qint32 colour = ListDrawing().CellTextColor;
        ListDrawing().CellTextColor = kRed;
        DrawCellText(4, QLatin1Char('(') + FormatAmount(b.Balance - st.RunningBalance) + QLatin1Char(')'),
                     NumbersRightAligned());
        ListDrawing().CellTextColor = colour;
    }
}

}  // namespace

std::array<qint32, 8>& HeaderTips()
{
    return g_headerTips;
}

QString ShownAmountText(double amount, bool known)
{
    return FormatAmountText(amount, known, Settings().TwoDecimalAmounts ? 2 : 1);
}

// Mode 0 gives up to 15 significant digits, enough to drop binary noise such as
// 0.30000000000000004, which becomes 0.3. Mode 1 gives whole numbers and any other mode the usual
// amount format. An unknown amount is "?" in each mode, so it can't be mistaken for zero.
QString FormatAmountText(double amount, bool known, int mode)
{
    if (!known) {
        return QStringLiteral("?");
    }
    switch (mode) {
    case 0:
        return QString::number(amount, 'g', 15);
    case 1:
        return QString::number(qint64(RoundHalfEven(amount)));
    default:
        return FormatAmount(amount);
    }
}

// Each -1 in the column list starts one more column. The count stops where a column would pass the
// last of eight: from a first column of 2 at most 5 breaks count, and from 7 none do.
quint8 CountColumnBreaks(quint8 firstColumn)
{
    quint8 n = 0;
    for (const QString& piece : Shell().CurrentColumnList.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (piece.trimmed() == QStringLiteral("-1")) {
            if (firstColumn + n + 1 >= 8) {
                break;
            }
            ++n;
        }
    }
    return n;
}

// Works in three steps that build on each other: fixed starts for the screen, then the user's
// columns spread over the room after the last fixed one, then the separators saved in the
// settings, which override both.
void SetColumnPositions()
{
    ListDrawingState& d = ListDrawing();
    const int w = Shell().ListWidth;
    const qint32 screen = Shell().CurrentScreenType;
    // Clears every start before storing the new ones, so nothing stays from the screen shown
    // before. Starts beyond the count are stored too, since the start of the next column also
    // bounds a cell.
    const auto set = [&d](int count, std::initializer_list<int> xs) {
        d.ColumnX = {};
        d.ColumnCount = count;
        std::size_t i = 0;
        for (int x : xs) {
            d.ColumnX[i++] = x;
        }
    };
    switch (screen) {
    case ScreenType::Actions: {
        // With a date 50 wide and seven digits 45 wide, column 1 starts at 54 and column 2 at 103;
        // the filter's extra column pushes the user's columns to 148.
        const int second = ShortDateWidth() + SevenDigitsWidth() + 8;
        if (Settings().ListFilterOn) {
            set(4, {0, ShortDateWidth() + 4, second, ShortDateWidth() + 2 * SevenDigitsWidth() + 8});
        } else {
            set(3, {0, ShortDateWidth() + 4, second});
        }
        break;
    }
    case ScreenType::Categories:
        if (Shell().CurrentScreenSubType == 1) {
            set(Settings().CategoriesColumns.isEmpty() ? 1 : 2, {11, 130});
        } else {
            // The reports' names take three fifths of the list, the amounts
            // keep 130 at least: a long name was cut at 130 with the
            // amounts' room empty beside it.
            set(2, {11, std::max(130, std::min(w * 3 / 5, w - 130)), w});
        }
        break;
    case ScreenType::Balances:
        set(2, {0, 100});
        break;
    case ScreenType::FinanceValues:
        set(2, {0, ShortDateWidth() + 4});
        break;
    case ScreenType::Payments: {
        const qint32 mode = Settings().PaymentsDateColumnMode;
        const int dateWidth = mode == 1 ? TwoDigitsWidth() : (mode == 2 ? DayMonthWidth() : ShortDateWidth());
        // One set of starts serves two kinds of row: payments use columns 0 to 2, balance rows 0
        // and then 4 to 6 for difference, balance and mark. In a list 300 wide with amounts 60
        // wide, columns 4 and 5 start at 170 and 230. The cap on c lets both fit when the list is
        // narrow.
        int c = std::max(AmountTextWidth(), 50);
        c = std::min(c, int(std::lround((w - 10) / 2.0)));
        const int x1 = dateWidth + 16;
        // At least 49 wide, and as wide as the longest amount in the list
        // font where the list has room: a cut amount reads as another
        // figure.
        const int amountWidth = std::max(49, std::min(AmountTextWidth() + 4, w - x1));
        set(7, {11, x1, x1 + amountWidth, w, 2 * c + 10 < w ? w - 2 * c - 10 : 0, w >= c + 10 ? w - c - 10 : 0,
                ScreenWidth() - 9});
        break;
    }
    // Returns at once, so these two screens keep the starts already set and get neither user
    // columns nor saved separators.
    case 12:
    case 13:
        return;
    case ScreenType::InternetSync:
        set(2, {13, 150});
        break;
    default:
        set(2, {0, 150});
        break;
    }
    // The room from the last fixed column to the screen edge is shared equally: with that column
    // at 130, a screen 330 wide and one break, the new column starts at 130 + 200 / 2 = 230.
    if (HasUserColumns()) {
        const int first = d.ColumnCount;
        const quint8 n = CountColumnBreaks(quint8(first));
        const int x0 = first > 0 ? d.ColumnX[std::size_t(first - 1)] : 0;
        const double room = ScreenWidth() - x0;
        for (int k = 1; k <= n && first - 1 + k < int(d.ColumnX.size()); ++k) {
            d.ColumnX[std::size_t(first - 1 + k)] = x0 + int(std::lround(room / (n + 1) * k));
        }
        d.ColumnCount = first + n;
    }
    const qint32 set16 = GetColumnSetIndex();
    // The saved separators are kept for sets 1 to 16; any other index has none, and the computed
    // starts stand.
    if (set16 < 1 || set16 > 16) {
        return;
    }
    // On Payments only columns 1 and 2 can be moved, as the starts from 3 on bound the description
    // and lay out the balance rows.
    const int separators = screen == ScreenType::Payments ? 2 : 3;
    for (int i = 1; i <= separators; ++i) {
        const int saved = Settings().ListSeparatorX[std::size_t(set16)][std::size_t(i)];
        // A saved value of 0 keeps the computed start. Others are held inside the list and not
        // left of the column before: 80 saved for column 2 becomes 120 when column 1 is at 120.
        // The loop must run upwards, since each column is held against the already adjusted one.
        if (saved > 0) {
            int x = std::min(saved, w);
            if (i > 1) {
                x = std::max(x, d.ColumnX[std::size_t(i - 1)]);
            }
            d.ColumnX[std::size_t(i)] = x;
        }
    }
}

// Besides returning the name, this records the header tip of the column. When several ids share a
// column, the last one decides the tip, even if it has none.
QString GetColumnName(quint8 column, qint32 id)
{
    if (column <= 7) {
        qint32 tip = 0;
        for (const TipOfId& t : kHeaderTips) {
            if (id >= t.from && id <= t.to) {
                tip = t.tip;
                break;
            }
        }
        g_headerTips[column] = tip;
    }
    return ColumnIdText(id);
}

QString ColumnIdText(qint32 id)
{
    // These ids have texts of their own and must be caught first, as the general rules below would
    // look them up elsewhere. Of the rest, ids from 10000 are read as personal fields, 1 to 999
    // come from text section 165, and all others are searched by their full id.
    switch (id) {
    case 3033:
        return GetResourceText(1, 6);
    case 3034:
        return GetResourceText(4, 3);
    case 3152:
        return GetTextWithSlash(3, 35);
    case 3153:
        return GetTextWithSlash(104, 1);
    case 3154:
        return GetTextWithSlash(3, 151);
    case 4019:
        return GetResourceText(104, 1);
    default:
        break;
    }
    if (id >= 10000) {
        return ReadDefaultStr(id, 1);
    }
    if (id <= 0 || id >= 1000) {
        return FindResourceText(id);
    }
    return GetResourceText(165, id);
}

// Walks the column list once, joining the texts of neighbouring ids with "-" and moving to the
// next column at each -1: "5|7|-1|9" gives "A-B" in the first column and "C" in the next. Headers
// and rows share this walk, so their columns stay in step.
void DrawUserColumns(quint8 firstColumn, int row, quint8 cursor, bool rightAlign, qint32 font, bool header)
{
    Q_UNUSED(cursor);
    quint8 column = firstColumn;
    QString collected;
    const qint32 screen = Shell().CurrentScreenType;
    const qint32 tableCode = screen == ScreenType::FinanceValues ? 250 + Shell().CurrentScreenSubType : 200 + screen;
    for (const QString& piece : Shell().CurrentColumnList.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = piece.trimmed().toInt(&ok);
        if (!ok) {
            continue;
        }
        if (id == -1) {
            DrawCellText(column, collected, rightAlign, font);
            ++column;
            collected.clear();
            continue;
        }
        QString text;
        if (header) {
            text = GetColumnName(column, id);
        } else if (IsPersonalFieldId(id)) {
            // While the personal fields are not open the text stays empty, and the field drops out
            // of the cell.
            if (ListsState().PersonalFieldsOpen) {
                text = GetPersonalFieldValue(screen, ScreenRecordID(row), id, true);
            }
        } else {
            // The thousands of an id are dropped to get the field number within the table: 3011
            // asks for field 11.
            text = ListServices().ExportFieldText(tableCode, id % 1000);
        }
        // Empty texts are skipped before joining, so that a blank field leaves no stray dash.
        if (!text.isEmpty()) {
            if (!collected.isEmpty()) {
                collected += QLatin1Char('-');
            }
            collected += text;
        }
    }
    // The last column has no -1 after it and is drawn here, even when nothing was collected.
    DrawCellText(column, collected, rightAlign, font);
}

void DrawListColumnHeaders()
{
    const qint32 screen = Shell().CurrentScreenType;
    if (screen == 10 || screen == 11) {
        DrawColumnHeaders();
        return;
    }
    ListDrawingState& d = ListDrawing();
    const int height = ListRowHeight();
    FillMirrored(0, LayoutMetrics().ListTop - 1, ScreenWidth(), height - 1,
                 ChartColor(Settings().HeaderRowColorIndex, Shell().DarkGreyColor));
    // Text colour and paint row are shared with the rows, so both are set before the first header
    // cell is drawn.
    d.CellTextColor = kWhite;
    d.PaintRow = 0;
    g_headerTips = {};
    const bool rtl = RightToLeft();
    const auto cell = [rtl](int column, qint32 section, qint32 number, qint32 tip) {
        DrawCellText(column, GetResourceText(section, number), rtl);
        g_headerTips[std::size_t(column)] = tip;
    };
    // For screens whose first column is indented or holds marks: the header text starts at the
    // edge while the rows keep their own start.
    const auto fromZero = [&](qint32 section, qint32 number, qint32 tip) {
        ColumnStartFor start(0, 0);
        cell(0, section, number, tip);
    };
    const auto userColumns = [rtl](quint8 first) { DrawUserColumns(first, 0, 0, rtl, Fonts().CurrentFont, true); };
    switch (screen) {
    case ScreenType::Accounts:
        cell(0, 1, 0, 50);
        userColumns(1);
        break;
    case ScreenType::Vendors:
        fromZero(2, 0, 150);
        userColumns(1);
        break;
    case ScreenType::Actions:
        cell(0, 3, 11, 3);
        DrawSortArrow();
        cell(1, 3, 35, 15);
        if (Settings().ListFilterOn) {
            cell(2, 3, 150, 11);
            userColumns(3);
        } else {
            userColumns(2);
        }
        break;
    case ScreenType::Categories:
        fromZero(4, 0, 100);
        userColumns(1);
        break;
    case ScreenType::MyFavorites:
        cell(0, 5, 0, 120 + ListServices().FavoritesKind());
        cell(1, 5, 1, 113);
        break;
    case ScreenType::Balances:
        cell(0, 3, 3, 168);
        cell(1, 9, 2, 88);
        break;
    case ScreenType::FinanceValues: {
        const qint32 sub = Shell().CurrentScreenSubType;
        if (sub == ProvidentFundYieldsSubScreen) {
            cell(0, 200, 27, 146);
        } else {
            cell(0, 7, 0, 140 + sub);
        }
        DrawSortArrow();
        cell(1, 7, 10 + sub, 130 + sub);
        break;
    }
    case ScreenType::Persons:
        cell(0, 8, 0, 70);
        userColumns(1);
        break;
    case ScreenType::Payments:
        fromZero(9, 1, 82);
        cell(1, 9, 4, 84);
        cell(2, 3, 1, 11);
        break;
    default:
        break;
    }
}

// Expects the record in its buffer and the columns set. The cursor matters for the choice of
// painter only on Payments, where 1 means the row comes from the balances and anything else from
// the payments. Colour and paint row are set anew for each row, so a painter may leave its own
// colour behind.
void DrawListRow(int row, quint8 cursor)
{
    if (MainWindow() == nullptr) {
        return;
    }
    ListDrawingState& d = ListDrawing();
    d.PaintRow = row;
    d.CellTextColor = Shell().BlackColor;
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    const bool rtl = RightToLeft();
    const qint32 listFont = Fonts().ListFont;
    // The tree indent moves column 0 for this row only.
    ColumnStartFor keepFirst(0, d.ColumnX[0]);
    switch (Shell().CurrentScreenType) {
    case ScreenType::Accounts:
        DrawCellText(0, b.Account.Name, rtl);
        DrawUserColumns(1, row, cursor, rtl, 0, false);
        break;
    case ScreenType::Vendors:
        DrawTreeNodeMark(row, TableNumber::UserVendors, b.Vendor.VendorID, b.Vendor.IsOpen);
        DrawCellText(0, b.Vendor.VendorName, rtl);
        DrawUserColumns(1, row, cursor, rtl, 0, false);
        break;
    case ScreenType::Actions:
        DrawActionsRow(row, cursor);
        break;
    case ScreenType::Categories:
        DrawCategoriesRow(row, cursor);
        break;
    case ScreenType::MyFavorites:
        DrawCellText(0, b.Currency.CurrencyName, rtl);
        DrawCellText(1, b.Currency.Description, rtl);
        break;
    case ScreenType::Balances: {
        double balance = 0;
        bool known = false;
        const QString text = GetAccountBalanceText(known, balance);
        DrawCellText(0, b.Account.Name, rtl);
        DrawCellText(1, text, NumbersRightAligned(), listFont);
        ListsStateRecord& st = ListsState();
        if (row >= 0 && row < kListRowSlots) {
            // The balance is kept as a number, whatever the text's separators.
            st.RowAmount[std::size_t(row)] = balance;
            st.RowAmountKnown[std::size_t(row)] = known;
        }
        if (!known) {
            // Either the rate into the shown currency or one of the
            // account's own payments lacked a rate.
            const qint32 shown = Settings().SecondAmountCurrencyID;
            NoteMissingRate(shown < 0 ? b.Account.CurrencyID : shown);
        }
        break;
    }
    case ScreenType::FinanceValues:
        DrawFinanceValueRow();
        break;
    case ScreenType::InternetSync:
        DrawSyncRow(row);
        break;
    case ScreenType::Persons:
        DrawCellText(0, b.Person.PersonName, rtl);
        DrawUserColumns(1, row, cursor, rtl, 0, false);
        break;
    case ScreenType::Payments:
        if (cursor == 1) {
            DrawBalanceRow(row);
        } else {
            DrawPaymentRow(row);
        }
        break;
    default:
        // No other screen lists rows of a table: the settings screens
        // paint their own, the charts have none.
        break;
    }
}

// Called with the next record already in the buffer while LastRowDate and LastRowAccountType still
// describe the row above; moved after their update, it would find no change and draw nothing. The
// line runs 2 pixels above the lower edge of previousRow, and only where account type or date
// changes.
void DrawGroupSeparator(int previousRow, quint8 cursor)
{
    if (MainWindow() == nullptr) {
        return;
    }
    const ListsStateRecord& st = ListsState();
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    const int y = (previousRow + 1) * ListRowHeight() + LayoutMetrics().ListTop - 2;
    const int w = Shell().ListWidth;
    bool solid = true;
    switch (Shell().CurrentScreenType) {
    case ScreenType::Accounts:
        if (b.Account.AccountTypeID == st.LastRowAccountType) {
            return;
        }
        break;
    case ScreenType::Actions:
        if (b.Action.ActionTime == st.LastRowDate) {
            return;
        }
        break;
    case ScreenType::Payments: {
        const double next = cursor == 1 ? b.Balance.Date : b.Payment.PaymentTime;
        if (next == st.LastRowDate) {
            return;
        }
        // The day just ended decides the style: solid from today on, dotted for days gone by.
        solid = st.LastRowDate >= TodaySerial();
        break;
    }
    default:
        return;
    }
    if (solid) {
        OVCanvas& c = Canvas();
        c.SetPenColor(Shell().BlackColor);
        c.DrawLine(0, y, w, y);
    } else {
        DrawDottedLine(0, w, y);
    }
}

void DrawDottedLine(int xFrom, int xLimit, int y)
{
    OVCanvas& c = Canvas();
    c.SetPenColor(Shell().BlackColor);
    // One pixel in five, with the limit included when a step lands on it: from 0 to 12 it sets 0,
    // 5 and 10.
    for (int x = xFrom; x <= xLimit; x += 5) {
        c.SetPixel(x, y, Shell().BlackColor);
    }
}

// Two strokes: at size 6 from 3 down at the left edge to the bottom 2 pixels in, then up to the
// top right corner. Only the position is mirrored right to left; the tick keeps its shape.
void DrawCheckMark(int row, int x, int size, qint32 colour)
{
    OVCanvas& c = Canvas();
    const int left = MarkX(x, size);
    const int top = RowTop(row) + 1;
    c.SetPenColor(colour);
    c.SetPenWidth(1);
    c.DrawLine(left, top + size / 2, left + size / 3, top + size);
    c.DrawLine(left + size / 3, top + size, left + size, top);
}

void DrawTriangleMark(int row, int x, int size, qint32 colour)
{
    OVCanvas& c = Canvas();
    const int left = MarkX(x, size);
    const int top = RowTop(row) + 1;
    c.SetPenColor(colour);
    c.SetBrushStyle(0);
    c.SetBrushColor(colour);
    c.DrawTriangle(left, top, left + size, top, left + size / 2, top + size);
}

// Drawn as four lines and not as a rectangle, so the brush doesn't paint over what lies inside the
// box.
void DrawCheckBoxFrame(int row, int x, int size, qint32 colour)
{
    OVCanvas& c = Canvas();
    const int left = MarkX(x, size);
    const int top = RowTop(row) + 1;
    c.SetPenColor(colour);
    c.DrawLine(left, top, left + size, top);
    c.DrawLine(left + size, top, left + size, top + size);
    c.DrawLine(left + size, top + size, left, top + size);
    c.DrawLine(left, top + size, left, top);
}

// The strokes stay 2 pixels off the frame: at size 6 the minus runs from 2 to 4 at height 3, and
// the vertical stroke does the same downwards.
void DrawTreeBox(int row, int x, int size, qint32 colour, bool withVertical)
{
    DrawCheckBoxFrame(row, x, size, colour);
    OVCanvas& c = Canvas();
    const int left = MarkX(x, size);
    const int top = RowTop(row) + 1;
    const int middle = size / 2;
    c.SetPenColor(colour);
    c.DrawLine(left + 2, top + middle, left + size - 2, top + middle);
    if (withVertical) {
        c.DrawLine(left + middle, top + 2, left + middle, top + size - 2);
    }
}

// Code 1 paints a blue corner and 2 a red one; any other code, such as the 0 a payment row starts
// with, paints nothing.
void DrawRowInfoMark(int code, int row, int x)
{
    if (code != 1 && code != 2) {
        return;
    }
    const qint32 colour = code == 1 ? kBlue : kRed;
    OVCanvas& c = Canvas();
    const int left = RightToLeft() ? Shell().ListWidth - x - kMarkSize : x;
    const int top = RowTop(row) + 1;
    c.SetPenColor(colour);
    c.SetBrushStyle(0);
    c.SetBrushColor(colour);
    c.DrawTriangle(left, top, left + kMarkSize, top, left + kMarkSize, top + kMarkSize);
}

// Mirrors a single point; a mark with a width needs MarkX, which also takes off its size.
int MirrorX(int x)
{
    return RightToLeft() ? Shell().ListWidth - x : x;
}

// Paints the bar behind the row and returns the canvas x of the budget's end for DrawBudgetLine.
// With column 1 at 130, a width of 334 and a scale maximum of 1000, one unit is 0.2 pixels: a
// budget of 500 ends at 230 and a total of 700 at 270, so 230 to 270 shows the excess. Right to
// left the returned x is 334 - 230 - 1 = 103.
int DrawBudgetBar()
{
    ListsStateRecord& st = ListsState();
    const int x0 = ListDrawing().ColumnX[1];
    // The colour level is a callback that may be unset, so it is tested before the call; without
    // it the bar is grey.
    const bool colour = Settings().ColorDisplay && Shell().DisplayColorLevel && Shell().DisplayColorLevel() > 2;
    const qint32 within = colour ? kGreen : Shell().LightGreyColor;
    const qint32 over = colour ? kRed : Shell().DarkGreyColor;
    const double budget = CalcCategoryFutureValue(1, TodaySerial(), 0);
    st.RowBudget = budget;
    st.RowBudgetSet = true;
    // Lengths are compared without sign, so that expenses and income both grow away from the
    // column start.
    const double b = std::fabs(budget);
    const double a = std::fabs(DataStore().CategoryBuffer.TotalAmount);
    const int width = ScreenWidth();
    const double scaleMax = MainWindow()->BudgetScaleMax;
    // Without a scale (no category has a budget or a total) nothing has width.
    const double scale = scaleMax > 0 ? (width - x0 - 4) / scaleMax : 0;
    const int y = RowTop(ListDrawing().PaintRow) - 1;
    const int height = ListRowHeight() - 1;
    const int budgetEnd = x0 + int(std::lround(b * scale));
    const int amountEnd = x0 + int(std::lround(a * scale));
    if (a > b) {
        FillMirrored(x0, y, budgetEnd - x0, height, within);
        FillMirrored(budgetEnd, y, amountEnd - budgetEnd, height, over);
    } else {
        FillMirrored(x0, y, amountEnd - x0, height, within);
    }
    // The rest of the row is painted white, so the whole strip behind the figures is covered on
    // each draw.
    FillMirrored(amountEnd, y, width - amountEnd, height, kWhite);
    return RightToLeft() ? width - budgetEnd - 1 : budgetEnd;
}

// Draws the budget line from top to bottom of the row, broken wherever it would run through a
// figure. With a row from 100 to 118 and a text box from 104 to 113, it draws 100 to 104 and 114
// to 118.
void DrawBudgetLine(int x, const std::vector<QRect>& figures)
{
    const int top = RowTop(ListDrawing().PaintRow) - 1;
    const int bottom = top + ListRowHeight() - 1;
    std::vector<std::pair<int, int>> crossed;
    for (const QRect& figure : figures) {
        if (figure.left() <= x && x <= figure.right()) {
            // The bottom of a QRect is its last pixel row, so the line may go on one below it.
            crossed.push_back({figure.top(), figure.bottom() + 1});
        }
    }
    // Sorted by top, the gaps can be passed in one sweep downwards; overlapping boxes merge
    // because the start only ever moves down.
    std::sort(crossed.begin(), crossed.end());
    OVCanvas& c = Canvas();
    c.SetPenColor(ListDrawing().CellTextColor);
    int from = top;
    for (const auto& [gapTop, gapBottom] : crossed) {
        if (gapTop > from) {
            c.DrawLine(x, from, x, std::min(gapTop, bottom));
        }
        from = std::max(from, gapBottom);
    }
    if (from < bottom) {
        c.DrawLine(x, from, x, bottom);
    }
}

// Only these two screens have an order to show; others return before touching the canvas. The
// arrow stands 10 pixels before column 1, so the columns must be set first.
void DrawSortArrow()
{
    const qint32 screen = Shell().CurrentScreenType;
    quint8 order = 0;
    if (screen == ScreenType::Actions) {
        order = Settings().ActionsMonthMode;
    } else if (screen == ScreenType::FinanceValues) {
        order = Settings().FinanceMonthMode;
    } else {
        return;
    }
    Canvas().SetPenColor(ListDrawing().CellTextColor);
    DrawArrow(MirrorX(ListDrawing().ColumnX[1] - 10), LayoutMetrics().ListTop, 7, IsOrderSettingOne(order));
}

bool IsOrderSettingOne(qint32 value)
{
    return value == 1;
}

// Only subtype 1 turns rates round: when the first of the chosen pair is not below the second, a
// stored 4 is shown as 0.25. A stored 0 stays 0, which avoids dividing by it.
double ShownFinanceValue(double stored)
{
    if (Shell().CurrentScreenSubType != 1) {
        return stored;
    }
    qint32 first = 0;
    qint32 second = 0;
    qint32 source = 0;
    ShellServices().ChosenRatesPair(first, second, source);
    if (first >= second) {
        return stored == 0 ? 0 : 1 / stored;
    }
    return stored;
}
