/*
 * Opens, places and closes the detail window over the shared state of shell, list page and window.
 * An edit runs from EditSelectedRecord, which loads the selected row into the screen's buffer,
 * through OpenEditWindow to OpenDetailWindow; a new record goes through OpenNewRecordWindow, which
 * stops when CheckNewRecordAllowed refuses. Both openers set up the page, fill the fields, settle
 * visibility and then paint, and that order matters because each step reads what the one before it
 * left. CancelDetailedWindow undoes the child lines and goes back to the screen the window was
 * called from.
 */
#include "detail/detail_lifecycle.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_defaults.h"
#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_payment_count.h"
#include "detail/detail_personal_fields.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_visibility.h"
#include "detail/detail_window.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/button_bars.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>

namespace {

constexpr qint32 kBalancesScreen = 6;
constexpr qint32 kBackgroundOption = 65;
constexpr qint32 kKeyboardBackgroundOption = 73;

}  // namespace

// Runs while CurrentScreenType still names the window's own screen, since the toolbar tests below
// depend on it; CancelDetailedWindow therefore calls it before it switches to the return screen.
void HideDetailWindow()
{
    DetailState().ThirdButtonShown = false;
    LeaveCardChargeEntry();
    FrmMain* w = MainWindow();
    const QString& pending = MessagePanel().PendingMsgAction;
    // A usage tip over the window is about it and goes with it.
    if (w && (pending == QLatin1String("NKB") || pending == QLatin1String("KB") || pending == QLatin1String("UT"))) {
        w->AboutCanvas->hide();
    }
    const ShellState& s = Shell();
    const bool categoryReport = s.CurrentScreenType == 4 && s.CurrentScreenSubType == 2;
    if (!categoryReport && s.CurrentScreenType != ShellScreen::Options && s.CurrentScreenType != kBalancesScreen) {
        ShellServices().SetToolbarButtonState(3, 0);
    }
    if (ListPage().SelectedCount == 1) {
        ShellServices().SetToolbarButtonState(4, 0);
    }
    DetailServices().HideSoftKeyboard();
    if (w) {
        w->DetailedCanvas->hide();
    }
    // Set outside the window check, so the bottom bar comes back even when there is no main
    // window.
    ListPage().BottomBarActive = true;
}

// Hides first, then rolls back, then switches screens. The roll-back picks its tables by
// CurrentScreenType, so with the return screen already set it would take the wrong branch and
// leave the child lines as they were.
void CancelDetailedWindow()
{
    ShellState& s = Shell();
    AddToNavigationLog(QStringLiteral("C"), s.CurrentScreenType);
    ShellServices().SetTextChangeArmed(false);
    if (FrmMain* w = MainWindow()) {
        w->AFTextboxDetailed->hide();
    }
    HidePopupLists();
    HideDatePicker();
    HideDetailWindow();
    WizardState().FrameShown = false;

    // The owner is the record's own ID, 0 while a new one was entered.
    if (s.CurrentScreenType == 3) {
        const qint32 action = Lookups().ScreenRecordBuffer.Action.ActionID;
        RollbackChildRows(ChildTableKind::CategoryLines, action);
        RollbackChildRows(ChildTableKind::PersonLines, action);
    } else if (s.CurrentScreenType == 4) {
        RollbackChildRows(ChildTableKind::BudgetLines, DataStore().CategoryBuffer.CategoryID);
    } else if (s.CurrentScreenType == ShellScreen::Options) {
        // Without a main window the option is 0, which matches neither background, so nothing is
        // reloaded.
        const qint32 option = MainWindow() ? MainWindow()->EditedOptionID : 0;
        // The settings are read again before the picture is loaded, so the loader works from the
        // re-read values and not from those held while the option was being edited.
        if (option == kBackgroundOption) {
            ReadDefaults();
            LoadDetailWindowBackground();
        } else if (option == kKeyboardBackgroundOption) {
            ReadDefaults();
            LoadKeyboardBackground();
        }
    }

    const DetailEditorState& d = DetailState();
    if (ListPage().ReturnScreen != 0) {
        s.CurrentScreenType = ListPage().ReturnScreen;
        s.CurrentScreenSubType = d.DetailReturnSubMode;
    }
    // From here on the screen type is that of the screen returned to. On accounts a single account
    // redraws the list, two or more need nothing, and none falls through to the hints; actions
    // redraw only when there is exactly one.
    const int accounts = MainWindow() ? MainWindow()->PopupList(2).count() : 0;
    if (s.CurrentScreenType == 1 && accounts >= 1) {
        if (accounts == 1) {
            ShowScreen();
        }
    } else if (s.CurrentScreenType == 3 && HasExactlyOneAction()) {
        ShowScreen();
    } else {
        ShowEmptyScreenHints();
    }
}

namespace {

// The screens whose window loads and empties its record's personal fields.
bool HasPersonalFields(qint32 screen)
{
    return screen == 2 || screen == 3 || screen == 4 || screen == 8;
}

// Puts the focus back on page 0 with no button chosen. FillFieldDisplayTexts(999) takes its page
// from DetailFocus[1], so this must run before the texts are filled, or the fields of another page
// would be worked on.
void LayOutWindow()
{
    DetailEditorState& d = DetailState();
    d.DetailFocus[1] = 0;
    d.DetailFocusButton = -1;
    Page(1).ScrollOffset = 0;
    SetDetailFieldRange();
}

// Built-in categories (IDs 1 to 999) have no editable description.
void AdjustDetailAfterFill()
{
    if (Shell().CurrentScreenType == 3) {
        ApplyNumberOfPayments(false);
    } else if (Shell().CurrentScreenType == 4) {
        const qint32 id = DataStore().CategoryBuffer.CategoryID;
        if (id < 1 || id > 999) {
            ShowField(202, false);
        } else {
            HideField(202, false);
        }
    }
}

}  // namespace

// Expects the record to be in the screen's buffer already; LoadSelectedRecordForEdit puts it
// there. DetailMode 1 marks an existing record, 2 a new one.
void OpenDetailWindow()
{
    ShellState& s = Shell();
    DetailEditorState& d = DetailState();
    HideHelpArrowAndInstructions();
    d.DetailMode = 1;
    d.CardCommitKey = 0;
    d.InCardChargeEntry = false;
    if (s.CurrentScreenType == 3) {
        d.ActionEntryKind = 1;
    }
    SetDetailWindowSize();
    LayOutWindow();
    EnsureDetailLayout();
    InitDetailPage0();
    SetPaymentLabelCodes();
    DrawDetailFrame(GetDetailWindowTitle());
    RecordToDetailFields();
    // The options row arrives with its display text ready from OptionRowToFields; deriving it
    // again from the code could replace it.
    if (s.CurrentScreenType != ShellScreen::Options) {
        FillFieldDisplayTexts(999);
    }
    DWin_SetFieldsVisibility(kAllFieldsChanged, false);
    AdjustDetailAfterFill();
    PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
    if (s.CurrentScreenType == 3) {
        DrawActionSign();
    }
    PlaceDetailButtons();
    DrawCloseBox(DetailCanvas(), DetailCanvas().MyWidth());
    DrawDetailButtons();
    d.DetailFocus[0] = 0;
    if (HasPersonalFields(s.CurrentScreenType)) {
        LoadPersonalFieldValues();
    }
}

// Returns 0 both when the table can't be opened and when no row fits. A row fits with type 1 in
// column 1 and at least 128 in column 4, the same limit by which AccountToFields sets
// CardKindFlag.
qint32 FirstChargingCardAccount()
{
    if (!OpenAccountsDatabase(OpenModeRead)) {
        return 0;
    }
    const AFCoreDatabase::Handle h = DataStore().AccountsHandle;
    qint32 found = 0;
    while (!AFCoreDatabase::IsEOF(h)) {
        // Declared inside the loop so that each row starts from 0 and takes nothing over from the
        // row before.
        double type = 0;
        double cardType = 0;
        AFCoreDatabase::GetNumberField(h, 1, type);
        AFCoreDatabase::GetNumberField(h, 4, cardType);
        if (int(type) == 1 && int(cardType) >= 128) {
            double id = 0;
            AFCoreDatabase::GetNumberField(h, 0, id);
            found = qint32(id);
            // Leaves only the loop, so the table is closed on the way out in this case too.
            break;
        }
        AFCoreDatabase::MoveNext(h);
    }
    CloseAccountsDatabase();
    return found;
}

// The codes have a meaning per screen: 1 is a missing category on actions but a missing account on
// balances. Without a main window both counts are 0, which reads as nothing there.
int CheckNewRecordAllowed(bool show)
{
    const ShellState& s = Shell();
    FrmMain* w = MainWindow();
    const int categories = w ? w->PopupList(1).count() : 0;
    const int accounts = w ? w->PopupList(2).count() : 0;
    int code = 0;
    QString message;
    switch (s.CurrentScreenType) {
    case 3:
        if (categories == 0) {
            code = 1;
            message = GetScreenText(43);
        } else if (accounts == 0) {
            code = 2;
            // Categories are checked before accounts, so with both lists empty the user is told
            // about the categories first.
            message = GetScreenText(44);
        } else if (s.CurrentScreenSubType > 1 && DetailServices().FirstChargingCardAccount() == 0) {
            code = 10;
            message = GetScreenText(66) + QLatin1Char(' ') + GetResourceText(60, 13);
        }
        break;
    case kBalancesScreen:
        if (accounts == 0) {
            code = 1;
            message = GetResourceText(9, 21);
        }
        break;
    case 9:
        if (accounts == 0) {
            code = 2;
            message = GetScreenText(21);
        } else if (ListPage().PaymentsAccount == 0) {
            code = 3;
            message = GetScreenText(24);
        }
        break;
    default: break;
    }
    if (code != 0 && show) {
        // The code and message are settled before this call, because cancelling can change
        // CurrentScreenType, on which the choice above rests.
        CancelDetailedWindow();
        QString title;
        MyMsgGBox(message, 1, title, 0);
    }
    return code;
}

void ClickDetailField(int index, int page)
{
    DetailState().DetailFocus[1] = qint16(page);
    const DetailField& f = Fld(index);
    // The press lands two pixels inside the field's corner, clear of its edge. Field tops count
    // from the top of the page, so the page's own top is added.
    DetailServices().PressDetailField(index, f.Left + 2, f.Top + Page(0).Top + 2);
}

// Text changes stay disarmed while defaults are filled in and the first field is pressed, and are
// armed again near the end, so this filling isn't taken for typing.
void OpenNewRecordWindow()
{
    ShellState& s = Shell();
    DetailEditorState& d = DetailState();
    StopHelpArrow();
    ShellServices().SetTextChangeArmed(false);
    d.DetailMode = 2;
    d.CardCommitKey = 0;
    d.InCardChargeEntry = false;
    HidePopupList();
    SetDetailWindowSize();
    EnsureDetailLayout();
    // Asked before anything is drawn. On a refusal the window has already been cancelled and the
    // message shown, so there is nothing left to do here.
    if (CheckNewRecordAllowed(true) != 0) {
        return;
    }
    StopMenuTimer();
    DrawDetailFrame(GetDetailWindowTitle());
    LayOutWindow();
    InitDetailPage0();
    SetPaymentLabelCodes();
    DWin_SetDefaltsNewRecord();
    FillFieldDisplayTexts(999);
    DWin_SetFieldsVisibility(kAllFieldsChanged, false);
    AdjustDetailAfterFill();
    PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
    if (s.CurrentScreenType == 3 && d.ActionEntryKind == 1) {
        DrawActionSign();
    }
    PlaceDetailButtons();
    DrawCloseBox(DetailCanvas(), DetailCanvas().MyWidth());
    if (FrmMain* w = MainWindow()) {
        // A new record's window ends at the bottom of the list area.
        w->DetailedCanvas->move(w->DetailedCanvas->x(),
                                LayoutMetrics().ListBottom + w->MainCanvas->y() - w->DetailedCanvas->height());
    }
    DrawDetailButtons();

    const qint32 screen = s.CurrentScreenType;
    if (screen == 3 && d.ActionEntryKind == 1 && s.CurrentScreenSubType == 0) {
        // The category of the first line, whatever setting 38 says.
        const int x = FoundationUi().RightToLeftLayout ? Fld(15).Right - 50 : 50;
        // Six and a half rows below the edit row is the middle of the seventh row: with an edit
        // row of 40 and rows of 30, y is 40 + 195 = 235.
        const int y = int(RoundHalfEven(FoundationUi().EditRowHeight + 6.5 * DetailRowHeight()));
        // Index -1 names no field; the press is given by its position alone.
        DetailServices().PressDetailField(-1, x, y);
    } else if (!Settings().ShowKeyboardForText) {
        // The field to start in for each screen; 0 means that no field is pressed, as on balances
        // and options.
        int first = 0;
        switch (screen) {
        case 1: first = 128; break;
        case 2: first = 226; break;
        case 4: first = 198; break;
        case 5: first = 220; break;
        case 7: first = 176; break;
        case 8: first = 235; break;
        case 9: first = 184; break;
        case 3: first = d.ActionEntryKind == 2 && s.CurrentScreenSubType == 0 ? 1 : 0; break;
        default: break;
        }
        if (first != 0) {
            ClickDetailField(first, 0);
        }
    }
    ShellServices().SetTextChangeArmed(true);
    if (HasPersonalFields(screen)) {
        ClearPersonalFieldValues();
    }
}

// An action ID of 0 returns before any table is opened. A missing row also gives false, and so do
// the values 0 and 1 in column 8; only larger ones count as repeating.
bool IsRecurringPaymentAction()
{
    const qint32 action = Lookups().ScreenRecordBuffer.Payment.ActionID;
    AFCoreDatabase::Handle h = 0;
    // A handle of its own: the list may hold the screen's one.
    if (action == 0 ||
        !OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), h,
                           OpenModeRead)) {
        return false;
    }
    bool repeats = false;
    if (AFCoreDatabase::FindFirst(h, 0, action) && AFCoreDatabase::LastError(h) == 0) {
        double special = 0;
        AFCoreDatabase::GetNumberField(h, 8, special);
        repeats = special > 1;
    }
    AFCoreDatabase::CloseDatabase(h);
    return repeats;
}

void OpenEditWindow()
{
    // DetailCursor 0 means that the row is a payment and not a balance, so it must be set by
    // LoadSelectedRecordForEdit before this test.
    if (DetailState().DetailCursor == 0 && Shell().CurrentScreenType == 9 && IsRecurringPaymentAction()) {
        // Set before the message is shown, so that the answer can be matched to this question; the
        // window itself stays closed for now.
        MessagePanel().PendingMsgAction = QStringLiteral("SA");
        QString title;
        MyMsgGBox(GetResourceText(61, 169), 4, title, 0);
        return;
    }
    OpenDetailWindow();
}

void PlaceDetailCanvas(int width, int height, bool keyboard)
{
    FrmMain* w = MainWindow();
    if (!w) {
        return;
    }
    const ShellState& s = Shell();
    const int screenHeight = s.ScreenSize.height();
    // No keyboard of its own stands under the window on this platform.
    const int keyboardHeight = 0;
    const auto half = [](double v) { return int(RoundHalfEven(v / 2)); };
    // Centred unless the button bar is shown and the window fits below the header. With a screen
    // of 800 and a header of 80, a window of 600 starts at 80, while one of 750 doesn't fit in 720
    // and starts at 25.
    int top = half(screenHeight - height);
    if (Settings().ShowButtonBar) {
        if (screenHeight - s.HeaderHeight >= height) {
            top = s.HeaderHeight;
        }
    } else if (keyboard) {
        top = half(screenHeight - keyboardHeight - height);
    }
    w->DetailedCanvas->setGeometry(half(s.ScreenSize.width() - width), top, width, height);
}

bool LoadSelectedRecordForEdit()
{
    ShellState& s = Shell();
    const ListPageState& p = ListPage();
    bool ok = false;
    if (s.CurrentScreenType == 9 && p.SelectedRecordID < 0) {
        // A computed balance row has no record: it is its date and amount.
        BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
        const auto [date, amount] = DetailServices().SelectedBalanceRow();
        b.Date = date;
        b.Balance = amount;
        // Status 0 makes PaymentsToFields ask the list row whether its amount is known.
        b.BalanceInfo = 0;
        ok = true;
    } else if (s.CurrentScreenType == ShellScreen::Options) {
        ok = true;
    } else {
        ok = DetailServices().ReloadSelectedRecord();
    }
    DetailEditorState& d = DetailState();
    // Taken over even when the read failed, so callers must go by the returned value and not by
    // these two.
    d.DetailRecordID = p.SelectedRecordID;
    d.DetailCursor = p.SelectedCursor;
    if (s.CurrentScreenType == 3) {
        s.CurrentScreenSubType = 0;
    }
    return ok;
}

void EditSelectedRecord()
{
    ShellServices().SetTextChangeArmed(false);
    HidePopupList();
    if (LoadSelectedRecordForEdit()) {
        OpenEditWindow();
    }
    // Armed again on both paths, also when the record could not be read.
    ShellServices().SetTextChangeArmed(true);
}
