/*
 * Decides what an empty or nearly empty screen tells the user, and draws it. ShowScreen asks
 * ShowEmptyScreenHints first; true means a hint took the place of the list, and only after a drawn
 * list does ShowNextStepHint run. Texts are wrapped on the main canvas with a y that moves down as
 * they are drawn, while the arrow is only set up here and then driven by its timer. The checks
 * read the popup lists, the chosen items and the tables, so these must be up to date before the
 * call.
 */
#include "shell/screen_hints.h"

#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_module_support.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/pixel_shapes.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/text_drawing.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/ui/messagebox.h"

#include <QDir>

#include <algorithm>

namespace {

namespace db = AFCoreDatabase;
using table_modules_detail::TableUse;

constexpr int kArrowLength = 10;
constexpr int kArrowIntervalMs = 200;

FrmMain& Window()
{
    return *MainWindow();
}

QString HintText(int number)
{
    return GetResourceText(60, number);
}

// A negative step moves the arrow up and a positive one down, from startY towards limit. The state
// is filled before the timer is enabled, so the first tick finds it complete.
void StartHelpArrow(int x, int startY, int step, int limit)
{
    HelpArrowState& a = ButtonBars().HelpArrow;
    a.HelpArrowX = qint16(x);
    a.HelpArrowY = qint16(startY);
    a.HelpArrowStartY = qint16(startY);
    a.HelpArrowStep = qint16(step);
    a.HelpArrowLimit = qint16(limit);
    a.HelpArrowLength = kArrowLength;
    FormTimer& timer = Window().AFTimerHelpArrow;
    timer.SetInterval(kArrowIntervalMs);
    timer.SetEnabled(true);
}

// The menu pointer in place of the arrow.
void PointAtMenu(qint32 menu, qint32 item)
{
    // Callers draw their text with ShowHintWithArrow first, which starts the arrow. Calling this
    // before the text would leave both pointers running.
    Window().AFTimerHelpArrow.SetEnabled(false);
    StartMenuPointer(menu, item);
}

// The centre of title-line selector n.
int SelectorCentre(int n)
{
    // Selector n lies between edges n - 1 and n, so n selectors need n + 1 edges. With edges 0, 80
    // and 200, selector 2 has its centre at 140. A number without both edges gives 0.
    const auto& bounds = ListPage().TitleSelectorBounds;
    if (n < 1 || n >= int(bounds.size())) {
        return 0;
    }
    return RoundPixel((bounds[std::size_t(n - 1)] + bounds[std::size_t(n)]) / 2.0);
}

bool ListEmpty(int n)
{
    return Window().PopupList(n).count() == 0;
}

bool TableHasNoRecord(int tableNumber)
{
    TableUse table(tableNumber, 0, false);
    // A table that cannot be opened counts as empty here, unlike in AccountTablesEmpty.
    return table.handle() == 0 || db::RecordCount(table.handle()) == 0;
}

bool SyncTableEmpty()
{
    const DataStoreState& store = DataStore();
    // A sync table that is already open is counted through its own handle and left open.
    if (store.SyncTableOpen && store.SyncTableHandle != 0) {
        return db::RecordCount(store.SyncTableHandle) == 0;
    }
    return TableHasNoRecord(TableNumber::Sync);
}

bool AccountTablesEmpty(qint32 accountId)
{
    // A table that cannot be read is not empty: the screen says why instead.
    if (AccountTablesDamaged(accountId)) {
        return false;
    }
    bool empty = true;
    // Both tables are opened before the loop starts, so the loop has no early exit: leaving at the
    // first record would keep the second handle open. A handle of 0 is skipped, and with both at 0
    // the account counts as empty.
    for (const db::Handle h : {OpenPaymentsDatabase(accountId, db::ModeRead), OpenBalancesDatabase(accountId, db::ModeRead)}) {
        if (h != 0) {
            empty = empty && db::RecordCount(h) == 0;
            db::CloseDatabase(h);
        }
    }
    return empty;
}

bool NoTopVendor()
{
    TableUse vendors(TableNumber::UserVendors, 0, false);
    const db::Handle h = vendors.handle();
    if (h == 0) {
        return true;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        // One record with 0 in field 2 settles the answer, so the scan stops there. A table
        // without such a record gives true even when it has other vendors.
        if (db::GetField(h, 2).toInt() == 0) {
            return false;
        }
    }
    return true;
}

// The records of a finance sub-screen's table (1 to 5); a table that is
// missing counts as empty.
bool FinanceTableHasRecords(int sub)
{
    db::Handle h = 0;
    if (!OpenFinanceScreenTable(quint8(sub), db::ModeRead, h)) {
        return false;
    }
    // The count is taken before the close, since the handle is of no use afterwards.
    const bool has = db::RecordCount(h) > 0;
    CloseFinanceScreenTable(quint8(sub), h);
    return has;
}

// Works from the most basic lack to the least: no yields loaded, then nothing chosen in the title
// line, then a chosen table without records. The first one found is drawn and ends the method with
// true; false lets ShowScreen go on to the list.
bool FinanceHints(int sub)
{
    ShellSeams& up = ShellServices();
    const LayoutMetricsState& m = LayoutMetrics();
    const bool rtl = FoundationUi().RightToLeftLayout;
    // Selector numbers for the arrow. On sub-screens 1 to 3 and 6 they trade places when the
    // layout runs right to left: for sub 2 the arrow points at selector 4, or at 2 in a
    // right-to-left layout. Sub-screens 4 and 5 use selector 2 in both directions.
    int first = 2;
    int second = 4;
    if (sub >= 1 && sub <= 3) {
        first = rtl ? 4 : 2;
        second = rtl ? 2 : 4;
    } else if (sub == 6) {
        first = rtl ? 4 : 2;
        second = rtl ? 2 : 4;
    } else if (sub == 4 || sub == 5) {
        second = 2;
    }
    bool drawn = false;
    int y = 60;
    // No fund can be chosen while no yield is loaded: where they come from
    // comes first.
    if (sub == ProvidentFundYieldsSubScreen && !FundYieldsLoaded() &&
        !(OfferFundFilesLoad() && FundYieldsLoaded())) {
        DrawHintText(y, FundDataSourceText(), Shell().BlackColor, 0);
        return true;
    }
    if (sub == 1) {
        qint32 currency1 = 0;
        qint32 currency2 = 0;
        qint32 source = 0;
        up.ChosenRatesPair(currency1, currency2, source);
        // A currency of 0 means none is chosen. The first gap gets the arrow; two equal currencies
        // get a text alone, as there is no single selector to point at.
        if (currency1 == 0) {
            y = ShowHintWithArrow(14, 0, y, SelectorCentre(first), 45, 15);
            drawn = true;
        } else if (currency2 == 0) {
            y = ShowHintWithArrow(14, 0, y, SelectorCentre(second), 45, 15);
            drawn = true;
        } else if (currency1 == currency2) {
            DrawHintText(y, GetResourceText(61, 27), Shell().BlackColor, 0);
            drawn = true;
        }
    } else if (sub >= 2 && sub <= 6) {
        if (up.ChosenFinanceItem(sub) == 0) {
            // Sub-screens 2 to 6 use hint texts 15 to 19, following on from text 14 of the rates.
            y = ShowHintWithArrow(sub + 13, 0, y, SelectorCentre(second), 45, 15);
            drawn = true;
        }
    }
    if (drawn) {
        if (sub <= 5) {
            const QString text = HintText(36) + QLatin1Char(' ') + ReverseIfRTL(GetResourceText(189, sub)) +
                                 QLatin1Char(' ') + HintText(37);
            // Goes below the first text, because y was moved past it above.
            DrawHintText(y, text, Shell().BlackColor, Shell().WorkHeight - m.ListBottom);
        }
        // SetScreenButtonStates has just given button 3 state 0 on finance screens; without a
        // chosen item it has to go back to state 2.
        up.SetToolbarButtonState(3, 2);
        return true;
    }
    if (sub == ProvidentFundYieldsSubScreen) {
        return false;  // the yields are loaded: looked at above
    }
    if (sub < 1 || sub > 5) {
        return false;
    }
    if (FinanceTableHasRecords(sub)) {
        return false;
    }
    // Sub-screens 1 to 5 use hint texts 20 to 24.
    ShowHintBox(sub + 19, 3);
    return true;
}

}  // namespace

bool OfferFundFilesLoad()
{
    // Asked before anything is shown, so a screen drawn again too soon gets false without a
    // message box.
    if (!TakeYieldsMessageTurn()) {
        return false;
    }
    if (platform::MsgBox(FundDataSourceText() + QLatin1Char(' ') + GetResourceText(61, 861), platform::MbOkCancel,
                         kProgramName) != platform::IdOk) {
        return false;
    }
    const QString folder =
        Shell().ChooseFolder(GetResourceText(61, 862), QDir::homePath());
    // No folder chosen ends the offer quietly; a failed load, in contrast, shows its problem.
    if (folder.isEmpty()) {
        return false;
    }
    QStringList taken;
    QString problem;
    if (!LoadFundFiles(folder, taken, problem)) {
        platform::MsgBox(problem, platform::MbOk, kProgramName);
        return false;
    }
    platform::MsgBox(GetResourceText(61, 863).arg(taken.join(QStringLiteral(", "))), platform::MbOk,
                     kProgramName);
    return true;
}

int HintBoxWidth()
{
    // At most 400 wide, with 20 kept free on narrower screens: a width of 360 gives 340.
    return std::min(Shell().ScreenSize.width() - 20, 400);
}

int HintBoxLeft()
{
    const int workWidth = Shell().ScreenSize.width();
    // Centred only when the full 400 fits with room to spare. A screen 800 wide gives 200; one 360
    // wide gives 15, and its box of 340 then ends at 355.
    return workWidth - 20 > 400 ? RoundPixel((workWidth - 400) / 2.0) : 15;
}

void DrawHintText(int& y, const QString& text, qint32 penColor, int bottomMargin)
{
    DrawWrappedText(*Window().MainCanvas, y, HintBoxWidth(), HintBoxLeft(), 0, false, text, penColor, bottomMargin);
}

int ShowHintWithArrow(int first, int second, int y, int arrowX, int startY, int limit)
{
    QString text = HintText(first);
    if (second > 0) {
        text += QLatin1Char(' ') + HintText(second);
    }
    DrawHintText(y, text, Shell().BlackColor, 0);
    // The step of -10 makes the arrow climb, so limit has to lie above startY: 45 to 15, for
    // example. y is this method's own copy, hence the return value.
    StartHelpArrow(arrowX, startY, -10, limit);
    return y;
}

int MeasureHintText(const QString& text, int width)
{
    // Measures by drawing far above the canvas, where nothing shows, and taking how far y moved:
    // ending at -9940 means a height of 60. The wrapping is thus the same as in the real drawing.
    int y = -10000;
    DrawWrappedText(*Window().MainCanvas, y, width, 0, 0, false, text, Shell().BlackColor, 0);
    return y + 10000;
}

QString TextUpToFirstDot(const QString& text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    // The dot is kept, so "Add one. Then save." gives "Add one."; a text without a dot comes back
    // whole.
    return dot < 0 ? text : text.left(dot + 1);
}

// Finds the narrowest box, from 140 to 220 wide, whose text fits between the list's top and the
// bottom bar, then draws it and starts an arrow down to the button. A textNumber of 0 or less
// draws no text but still starts the arrow.
void ShowHintBox(int textNumber, int button)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int left = 15;
    int width = 140;
    QString text;
    if (textNumber > 0) {
        text = HintText(textNumber);
        // Text 11 is cut to its first sentence when this template width is 36 or more. The cut
        // comes before the measuring, so the box is sized for the short text.
        if (textNumber == 11 && Fonts().TemplateWidths[3] >= 36) {
            text = TextUpToFirstDot(text);
        }
    }
    int height = text.isEmpty() ? 0 : MeasureHintText(text, width);
    int top = 0;
    for (;;) {
        // The box is placed up from the bottom: with ListBottom 500, RowMetrics[3] 30 and a height
        // of 100, top is 330. If that is less than 10 below ListTop, the box grows by 10 and the
        // text is measured again, as a wider box usually needs fewer lines.
        top = m.ListBottom - (m.RowMetrics[3] + height + 40);
        if (top >= m.ListTop + 10 || width >= 220) {
            break;
        }
        width += 10;
        height = text.isEmpty() ? 0 : MeasureHintText(text, width);
    }
    // Even at 220 wide the text may be too tall; it then starts at the list's top and not over the
    // title line.
    top = std::max<int>(top, m.ListTop);
    OVCanvas& canvas = *Window().MainCanvas;
    canvas.SetCurrentFont(Fonts().CurrentFont);
    // Taken before the drawing, which moves top to below the text.
    const int arrowTop = top + 10;
    if (textNumber > 0) {
        DrawWrappedText(canvas, top, width, left, 0, false, text, Shell().BlackColor, canvas.height() - m.ListBottom);
    }
    const auto& bounds = Fonts().BottomBarBounds;
    // Button n lies between edges n - 1 and n of the bottom bar. A button outside 1 to 8 puts the
    // arrow at 0.
    const int x = button >= 1 && button <= 8
                      ? RoundPixel((bounds[std::size_t(button - 1)] + bounds[std::size_t(button)]) / 2.0)
                      : 0;
    const qint32 screen = Shell().CurrentScreenType;
    const bool aboveCurrencyLine = screen == ScreenType::Actions || screen == ScreenType::Payments ||
                                   (screen == ScreenType::FinanceValues && Shell().CurrentScreenSubType == 1);
    // On these screens the arrow stops one RowMetrics[3] higher, clear of the currency line that
    // ShowScreen draws at that height.
    const int limit = aboveCurrencyLine ? m.ListBottom - m.RowMetrics[3] : m.ListBottom;
    StartHelpArrow(x, arrowTop, 10, limit);
}

void DrawNextStepHintText(int textNumber)
{
    const LayoutMetricsState& m = LayoutMetrics();
    // With ShowHints on, the list has one more painted row, so the text starts lower: at 40
    // without it, at 62 when RowMetrics[0] is 22.
    int y = 40 + (Settings().ShowHints ? m.RowMetrics[0] : 0);
    DrawHintText(y, HintText(textNumber), Shell().BlackColor, Shell().WorkHeight - m.ListBottom);
    Window().AFTimerHelpArrow.SetEnabled(false);
}

bool HasExactlyOneAction()
{
    const DataStoreState& store = DataStore();
    TableUse actions(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet),
                     store.ActionsHandle, store.ActionsOpenedForScreen);
    const db::Handle h = actions.handle();
    if (h == 0 || !db::MoveFirst(h)) {
        return false;
    }
    // After a first record, the move to a second must fail and leave the table at its end. An
    // empty or unopened table has already returned false above.
    return !db::MoveNext(h) && db::IsEOF(h);
}

bool ShowEmptyScreenHints()
{
    const ShellState& s = Shell();
    const qint32 screen = s.CurrentScreenType;
    const int sub = s.CurrentScreenSubType;
    // These three screens stop here while list 2 has no rows, before their own checks below. The
    // Accounts case tests the same list, so the user is led there first.
    if ((screen == ScreenType::Actions || screen == ScreenType::Balances || screen == ScreenType::Payments) &&
        ListEmpty(2)) {
        ShowHintWithArrow(screen == ScreenType::Actions ? 0 : 9, 13, 30, 10, 70, 5);
        PointAtMenu(2, 3);
        return true;
    }
    switch (screen) {
    case ScreenType::InternetSync:
        if (SyncTableEmpty()) {
            ShowHintWithArrow(40, 39, 30, 10, 70, 5);
            PointAtMenu(5, -1);
            return true;
        }
        return false;
    case ScreenType::Actions:
        if (HaveActions(TransactionSetSelector::ActiveSet)) {
            return false;
        }
        // Without rows in list 1, which the Categories case also tests, the hint leads to the
        // menu; otherwise it points at button 3, and a menu pointer still blinking from an earlier
        // hint is stopped.
        if (ListEmpty(1)) {
            ShowHintWithArrow(32, 31, 30, 10, 70, 5);
            PointAtMenu(2, 4);
        } else {
            ShowHintBox(35, 3);
            StopMenuTimer();
        }
        return true;
    case ScreenType::Payments: {
        const qint32 account = ListPage().PaymentsAccount;
        if (account < 1) {
            ShowHintWithArrow(12, 0, 60, SelectorCentre(2), 45, 10);
            return true;
        }
        if (AccountTablesEmpty(account)) {
            ShowHintBox(11, 3);
            return true;
        }
        return false;
    }
    case ScreenType::Accounts:
        if (ListEmpty(2)) {
            StopMenuTimer();
            ShowHintBox(8, 3);
            return true;
        }
        return false;
    case ScreenType::MyFavorites: {
        const int type = ListPage().MyFavoritesSubScreen;
        if (!HaveCurrencyOfType(quint8(type))) {
            // Types below 6 use the text of their own number, the others start at 100: type 3
            // gives text 3, type 6 gives 100 and type 7 gives 101.
            ShowHintBox(type < 6 ? type : type + 94, 3);
            return true;
        }
        return false;
    }
    case ScreenType::Persons:
        if (TableHasNoRecord(TableNumber::Persons)) {
            ShowHintBox(10, 3);
            return true;
        }
        return false;
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
        if (!HaveActions(TransactionSetSelector::NormalSet)) {
            ClearWorkArea();
            // The bottom bar goes with the cleared work area; the flag makes the next ShowScreen
            // or InitScreenBottomBar draw it again.
            ListPage().BottomBarDrawn = false;
            ShowHintWithArrow(7, 0, 30, 10, 70, 5);
            PointAtMenu(2, 0);
            return true;
        }
        if (ShellServices().CategoryFilter() == 0) {
            ClearWorkArea();
            ListPage().BottomBarDrawn = false;
            ShowHintWithArrow(33, 0, 60, SelectorCentre(2), 45, 15);
            return true;
        }
        return false;
    case ScreenType::FinanceValues:
        return FinanceHints(sub);
    case ScreenType::Categories:
        if (ListEmpty(1)) {
            ShowHintBox(30, 3);
            return true;
        }
        return false;
    case ScreenType::Vendors:
        if (NoTopVendor()) {
            ShowHintBox(38, 3);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void ShowNextStepHint()
{
    const ShellState& s = Shell();
    const ListPageState& page = ListPage();
    switch (s.CurrentScreenType) {
    case ScreenType::Accounts:
        // Shown only in the short stage between the first account and the first action; a second
        // account ends it as well.
        if (Window().PopupList(2).count() == 1 && !HaveActions(TransactionSetSelector::ActiveSet)) {
            DrawNextStepHintText(34);
            StartMenuPointer(2, 0);
        }
        return;
    case ScreenType::Actions:
        // Reads the actions table that ShowScreen still holds open, so this has to run before
        // CloseActionsForScreen.
        if (HasExactlyOneAction()) {
            DrawNextStepHintText(41);
            StartMenuPointer(2, 1);
        }
        return;
    case ScreenType::Categories:
        // With ShowHints on, one painted row is the hint row itself, so this count means that the
        // report has no row of its own.
        if (s.CurrentScreenSubType == 2 && page.RowsPainted == (Settings().ShowHints ? 1 : 0)) {
            int y = 40;
            DrawHintText(y, GetResourceText(61, 16), s.BlackColor, 0);
        }
        return;
    default:
        return;
    }
}

void HideHelpArrowAndInstructions()
{
    FrmMain& w = Window();
    if (w.AFTimerHelpArrow.Enabled()) {
        // Stopped before the erasing, so no later tick draws the arrow again.
        w.AFTimerHelpArrow.SetEnabled(false);
        EraseHelpArrowOnScreen();
    }
    StopMenuTimer();
    w.InstructionsCanvas->hide();
}

void StopHelpArrow()
{
    // Does nothing when only the menu pointer is running, so a hint that uses it stays on the
    // screen.
    if (!Window().AFTimerHelpArrow.Enabled()) {
        return;
    }
    HideHelpArrowAndInstructions();
    const qint32 screen = Shell().CurrentScreenType;
    const int rows = ListPage().RowsPainted;
    // Keep the next-step hint written below the one row.
    const bool keep = (screen == ScreenType::Accounts || screen == ScreenType::Actions) &&
                      rows == (Settings().ShowHints ? 2 : 1);
    if (!keep) {
        ClearListArea();
    }
    ShellServices().DrawScreenPicture();
}

QString GetTipTitle()
{
    return GetResourceText(62, 6);
}

int ShowUsageTip(quint8 tip, qint32 textNumber, quint8 extra)
{
    // A set bit in the mask means that this tip is not wanted again.
    if (!IsBitClear(tip, Settings().UsageTipMask)) {
        return -1;
    }
    MessagePanelState& panel = MessagePanel();
    // The answer arrives through the panel after this method has returned. The action code marks
    // it as a tip's answer, and the two values below tell which tip it was.
    panel.PendingMsgAction = QStringLiteral("UT");
    panel.UsageTipNumber = tip;
    panel.UsageTipExtra = extra;
    QString title = GetTipTitle();
    MyMsgGBox(GetResourceText(71, textNumber), 256, title, 1);
    // A tip is about the screen it stands on and leaves with it; unanswered,
    // it comes again.
    panel.ScreenNotice = true;
    // A tip asks nothing: the bottom bar and the list keep their presses
    // (the next press on the paging arrow pages again).
    ListPage().BottomBarActive = panel.SavedBottomBarActive;
    return 0;
}
