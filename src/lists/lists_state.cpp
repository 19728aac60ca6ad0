/*
 * Holds the single record of list-screen state and connects the lists to the shell and the money
 * code. Installation resets the state and the seams first, then fills the function slots through
 * which those two call the lists. The lambdas carry no data of their own: each looks up the state,
 * the shell or the window when it is called, so a later reset needs no new captures. Canvas events
 * come in by the same route, as Qt connections that forward whole-pixel coordinates.
 */
#include "lists/lists_state.h"

#include "lists/canvas_mouse.h"
#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_seams.h"
#include "lists/list_texts.h"
#include "lists/paging.h"
#include "lists/payments_fixes.h"
#include "lists/payments_month.h"
#include "lists/row_selection.h"
#include "lists/title_line.h"
#include "lists/toolbar.h"
#include "lists/visible_count.h"

#include "foundation/widgets/canvas.h"
#include "lookups/lookups_state.h"
#include "datastore/table_modules.h"
#include "language/language_state.h"
#include "money/money_seams.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace {

ListsStateRecord g_state;

}  // namespace

ListsStateRecord& ListsState()
{
    return g_state;
}

void ResetListsState()
{
    // The fresh record comes with an empty RandomNumber, and calling an empty std::function
    // throws, so the source is put back before this function returns.
    g_state = ListsStateRecord();
    ForgetVisibleCounts();
    // The lambda reaches the engine through the global record instead of a copy, so each call
    // advances the engine of the record then in place.
    g_state.RandomNumber = [] { return std::uniform_real_distribution<double>(0.0, 1.0)(g_state.RandomEngine); };
}

std::array<AFCoreDatabase::Handle, 2>& CursorTable()
{
    // The record buffers read through the same handles.
    return Lookups().ScreenTableHandles;
}

void InstallListServices()
{
    // The resets come before the installing calls; run afterwards, they would wipe what has just
    // been put behind the lists' seams.
    ResetListsState();
    ResetListSeams();
    InstallExportTexts();
    ShellSeams& up = ShellServices();
    up.SetToolbarButtonState = [](int button, int state) { SetToolbarButtonState(button, state); };
    up.SetListCursorCount = [] { SetListCursorCount(); };
    up.SetPaymentsCurrency = [] { SetPaymentsCurrency(); };
    up.ResetViewState = [] { ResetViewState(); };
    up.RefreshList = [](int startMode, int output) { RefreshList(quint8(startMode), quint8(output)); };
    up.SetMaxRecInPage = [] { SetMaxRecInPage(); };
    up.DrawScreenPicture = [] { DrawScreenPicture(); };
    up.ScreenPicture = [](qint32 screenType, int& bottomMargin) {
        bottomMargin = 0;
        return LoadScreenPicture(screenType);
    };
    up.DrawToolbarFrames = [] { DrawToolbarFrames(); };
    up.DrawToolbarButtons = [] { DrawToolbarButtons(); };
    // 100 prepares the detail window's captions, which the detail editor
    // keeps itself.
    up.DrawToolbarIcon = [](int code) {
        if (code != 100) {
            DrawToolbarIcon(code, Shell().BlackColor);
        }
    };
    up.RedrawToolbar = [] { RedrawToolbar(); };
    up.ToolbarButtonClick = [](int x) { ToolbarButtonClick(x); };
    up.ShiftPeriod = [](int x) { ShiftPeriod(x); };
    up.ConnectMainCanvasInput = [](OVCanvas& canvas) {
        // The canvas is also the context object, so the connections end with it. Connecting the
        // same canvas twice would run each handler twice, as Qt cannot recognise a repeated
        // lambda. Only presses are filtered by button; moves and releases are forwarded whatever
        // the button.
        QObject::connect(&canvas, &OVCanvas::MouseDown, &canvas, [](int button, int, float x, float y) {
            if (button == 1) {
                ListCanvasMouseDown(int(x), int(y));
            }
        });
        QObject::connect(&canvas, &OVCanvas::MouseMove, &canvas,
                         [](int, int, float x, float y) { ListCanvasMouseMove(int(x), int(y)); });
        QObject::connect(&canvas, &OVCanvas::MouseUp, &canvas,
                         [](int, int, float x, float y) { ListCanvasMouseUp(int(x), int(y)); });
        QObject::connect(&canvas, &OVCanvas::DblClick, &canvas, [] { MainCanvasDblClick(); });
    };
    up.ShowPaymentsMonth = [](int mode, double date) { ShowPaymentsMonth(mode, date); };
    up.ShowAccountPayments = [] { ShowAccountPayments(); };
    up.ValidatePeriod = [](bool startChanged) { ValidatePeriod(startChanged); };
    up.FixPaymentsRow = [](int row) { FixPaymentsRow(row); };
    // The balance of the account in the record buffer, as its Balances row
    // shows it.
    up.AccountBalance = [](bool& known, double& amount) { GetAccountBalanceText(known, amount); };
    MoneySeams& money = MoneyServices();
    // The account's own currency is looked up from its ID, while the display currency is taken as
    // given; the two may differ, which is when amounts need converting.
    money.SetPaymentsListAccount = [](qint32 accountId, quint8, qint32 currency) {
        ListsState().PaymentsAccountCurrencyID = FindAccountCurrency(accountId);
        ListsState().PaymentsDisplayCurrencyID = currency;
    };
    // A schedule rebuilt under a shown Payments page: the same page again,
    // its balances looked up afresh.
    money.RefreshPaymentsScreen = [] {
        // Without a Payments screen and a main window there is no page to refresh, so the call
        // does nothing.
        if (Shell().CurrentScreenType == ScreenType::Payments && MainWindow() != nullptr) {
            ShowPaymentsMonth(1, kNoPaymentsDate);
        }
    };
    InstallTitleLineServices();
    // MyFavorites' kind is the sub-screen the shell keeps for it.
    ListServices().FavoritesKind = [] { return qint32(ListPage().MyFavoritesSubScreen); };
}
