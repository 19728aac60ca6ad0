#include "wiring/layer_wiring.h"

#include "analysis/widgets/analysis_install.h"
#include "detail/detail_input_aids.h"
#include "detail/context_popup.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_field_editors.h"
#include "detail/detail_install.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_mapping.h"
#include "detail/detail_new_command.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "internet/internet_install.h"
#include "detail/detail_state.h"
#include "handheld/handheld_install.h"
#include "handheld/sync_window.h"
#include "detail/record_deletion.h"
#include "detail/row_commands.h"
#include "exchange/exchange_install.h"
#include "export/export_state.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "detail/detail_window.h"
#include "foundation/text_measure.h"
#include "language/fonts_state.h"
#include "lists/currency_line.h"
#include "lists/payments_fixes.h"
#include "lists/payments_month.h"
#include "lists/row_painting.h"
#include "lists/toolbar.h"
#include "lists/tree_walk.h"
#include "shell/init_stages.h"
#include "shell/list_drawing.h"
#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_lookups.h"
#include "lists/list_seams.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/title_choices.h"
#include "lists/row_selection.h"
#include "lists/selector_popups.h"
#include "money/money_seams.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "textconversion/stored_texts.h"
#include "wiring/site_wizard_wiring.h"
#include "wizards/wizards_install.h"

void InstallProgramLayers()
{
    InstallDetailEditor();
    InstallListServices();
    WireDetailAndLists();
    InstallWizards();
    InstallAnalysisScreens();
    InstallInternetSync();
    InstallSiteWizardServices();
    InstallHandheld();
    // Last: it fills seams of every layer above.
    InstallExchange();
    WireProgramRoutines();
}

void WireProgramRoutines()
{
    // The list painters without the call trace their own installation
    // keeps for the lists' tests.
    ListSeams& lists = ListServices();
    lists.DrawListRow = [](int row, quint8 cursor) { DrawListRow(row, cursor); };
    lists.DrawGroupSeparator = [](int previousRow, quint8 cursor) { DrawGroupSeparator(previousRow, cursor); };
    lists.PaintRowBackground = [](int row) {
        if (MainWindow() != nullptr) {
            PaintRowBackground(row);
        }
    };
    lists.InvertListRow = [](int row, bool) {
        if (MainWindow() != nullptr) {
            InvertListRow(row);
        }
    };
    lists.DrawColumnHeaders = [] {
        if (MainWindow() != nullptr) {
            DrawListColumnHeaders();
        }
    };
    lists.DrawToolbarButtonFace = [](int button, int oldState, int state) {
        DrawToolbarButtonFace(button, oldState, state);
    };
    lists.ShowRowMenuList = [](const QList<QPair<QString, qint32>>& items, int width, int y) {
        ShowRowMenuInList(items, width, y);
    };
    lists.MainCanvasTop = [] { return MainCanvasTopInWindow(); };
    lists.PopupTextWidth = [](const QString& text) { return GetTextWidth(text); };
    lists.PaymentsRowFixClick = [](int row) { PaymentsRowFixClick(row); };
    lists.CheckBalanceRowDue = [](bool& listEnded, int& row, quint8 nextCursor, quint8 outputMode) {
        CheckBalanceRowDue(listEnded, row, nextCursor, outputMode);
    };
    ShellSeams& up = ShellServices();
    up.LoadPictures = [] { LoadPictures(); };
    up.SetColumnPositions = [] { SetColumnPositions(); };
    up.DrawTopButtonFrame = [](int, bool marked, OVCanvas& canvas, int x1, int y1, int x2, int y2) {
        DrawTopButtonFrame(marked, canvas, x1, y1, x2, y2);
    };
    up.IsCaptionReversalNeeded = [] { return IsCaptionReversalNeeded(); };
    FontSeams& fonts = Fonts().Services;
    fonts.CheckDavidFontSize = [] { CheckDavidFontSize(); };
    // The detail window's text box and the wait label (the first of the two
    // value labels; nothing shows the second) take the fonts' size.
    fonts.SetDetailTextBox = [](int pointSize, int height) {
        if (MainWindow() != nullptr) {
            SetDetailTextBoxSize(pointSize, height);
        }
    };
    fonts.SetDetailLabels = [](int pointSize, int height) { SetWaitLabelSize(pointSize, height); };
    MoneyServices().DrawListProgressRect = [](double fraction) { DrawListProgressRect(fraction); };
    DetailServices().CategorySelectedClick = [](int row) { CategorySelectedClick(row); };
    // The row menu's commands on the selected row, the accounts list's
    // texts, the bank line picker's level and the bank and card sites'
    // help.
    DetailSeams& detail = DetailServices();
    detail.AccountListText = [](qint32 accountId) { return GetAccountListName(accountId); };
    detail.CategoryPickerParent = [] { return GetCategoryOrParent(); };
    detail.BankSiteHelpText = [](qint32) { return GetBankSiteHelpText(); };
    detail.RestoreComputedPayment = [] { RestoreComputedPayment(); };
    detail.ShowSelectedFavoriteSeries = [] { ShowSelectedFavoriteSeries(); };
    detail.ReverseVendorTexts = [](qint32 row) { ReverseVendorTexts(row); };
    // The System Status row names the tables; the language table stays.
    detail.ChangeFilesEncoding = [](int changeType, qint32 statusRow, bool reverse) {
        ChangeFilesEncoding(statusRow, changeType, reverse ? 1 : 0, false);
    };
    // The transfer window's progress from the start, not only once the
    // window was made.
    InstallSyncWindowProgress();
}

void WireDetailAndLists()
{
    ListSeams& lists = ListServices();
    lists.OpenEditWindow = [] {
        // The window edits the record of the row the list opened.
        DetailEditorState& d = DetailState();
        d.DetailRecordID = ListsState().DetailRecordID;
        d.DetailCursor = ListsState().DetailCursor;
        OpenEditWindow();
    };
    lists.SetActionEntryKind = [](int kind) { DetailState().ActionEntryKind = quint8(kind); };
    lists.NewRecordFromToolbar = [] { NewRecordFromToolbar(); };
    // The recurrence names of the export's action columns.
    ExportServices().GetCodeScreenText = [](qint32 code) { return GetCodeScreenText(code); };

    DetailSeams& detail = DetailServices();
    detail.SelectedAmountKnown = [] { return ListsState().SelectedAmountKnown; };
    detail.DetailFieldList = GetDetailFieldList;
    detail.OpenScreenTables = [](quint8 cursor, int mode, bool& ok) { OpenScreenTables(cursor, mode, ok); };
    detail.CloseScreenTables = [] { CloseScreenTables(); };
    detail.PageStartID = [](quint8 cursor) { return ListsState().PageStartID[cursor & 1]; };
    detail.SetPageStartID = [](quint8 cursor, qint32 id) { ListsState().PageStartID[cursor & 1] = id; };
    detail.MovePageAnchorBack = [](int rows) { MovePageAnchorBack(rows, true); };
    detail.DrawListBackward = [](quint8 start, quint8 output) { DrawListBackward(start, output); };
    detail.IsListDescending = [] { return IsListDescending(); };
    detail.ClearCursorMarks = [](quint8 cursor) { ClearCursorMarks(cursor); };
    detail.ForgetKnownBalance = [](bool withRunningState) { ForgetKnownBalance(withRunningState); };
    // A row chosen in the lists' month lists: the month shown, the period
    // moved, or the month of the year gone to (its item data is the month).
    detail.DateListChosen = [](qint32 code, int row) {
        if (code == kPaymentsMonthListCode) {
            GoToNearbyMonth(row);
        } else if (code == kPeriodMonthListCode) {
            SetPeriodFromMonthList(row);
        } else if (FrmMain* w = MainWindow(); w != nullptr && row >= 0 && row < w->PopupList(0).count()) {
            GoToMonthOfYear(w->PopupList(0).itemData(row));
        }
    };
    // The calendar of a detail date field: shown by the lists' calendar,
    // its clicked date written into the field's text box.
    detail.ShowDatePicker = [](quint8 purpose, double date) { ShowDatePicker(purpose, date); };
    lists.ApplyFieldDatePicker = [] { ShowFieldDatePicker(true, ListsState().PickedDate); };
    detail.SetPaymentsDisplayCurrencyID = [](qint32 id) { ListsState().PaymentsDisplayCurrencyID = id; };
    // The title line's and the currency line's lists are the lists' own;
    // the account filter they set is the editor's, and MyFavorites' kind
    // is also its detail field's code.
    lists.SetAccountFilter = [](qint32 value) { SetAccountFilter(value); };
    lists.SetDisplayCurrency = [](qint32 id) { SetDisplayCurrency(id); };
    detail.TitleSelectorChosen = [](int n, int listIndex, qint32 id) {
        if (Shell().CurrentScreenType == ScreenType::MyFavorites) {
            Fld(219).Code = id + 120;
        }
        TitleSelectorChosen(n, listIndex, id);
    };
    detail.CurrencyLineChosen = [](qint32 code, int listIndex, qint32 id) { CurrencyLineChosen(code, listIndex, id); };
    detail.RedrawAfterCurrencyLine = [](qint32 code) { RedrawAfterCurrencyLine(code); };
    detail.ShowSelectedAccountPayments = [] { ShowSelectedAccountPayments(); };
    // An empty date field's months are around today.
    detail.FillMonthDateList = [](qint32 date, int fieldKind) {
        FillMonthDateList(date == 0 ? TodaySerial() : date, fieldKind);
    };
    // Button 5's screen commands and the selected row's repeat; a deleted
    // row leaves the list's selection.
    lists.ShowContextPopup = [] { ShowContextPopup(); };
    lists.GetSelectedSpecialID = [] { return GetSelectedSpecialID(); };
    detail.DecreaseSelectedCount = [] { DecreaseSelectedCount(); };
    // The selected row read again through the lists' screen tables; a
    // computed balance row is the row's own date and amount.
    detail.ReloadSelectedRecord = [] { return ReloadSelectedRecord(); };
    ShellServices().ReloadSelectedRecord = [] { ReloadSelectedRecord(); };
    detail.SelectedBalanceRow = [] {
        return std::pair<double, double>{ListsState().SelectedRowDate, ListsState().SelectedRowAmount};
    };
    // The currencies the list shows are the lists' own.
    detail.CurrencyLineCurrencyID = [] { return GetLineCurrencyID(); };
    detail.PaymentsDisplayCurrencyID = [] { return ListsState().PaymentsDisplayCurrencyID; };
    lists.RecenterTipPanel = [] { RecenterTipPanel(); };
}
