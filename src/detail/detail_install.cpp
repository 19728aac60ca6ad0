/*
 * Wires the detail editor into the rest of the program by filling function slots of the shell,
 * money and detail services, so that those layers can call the editor without including it.
 * InstallDetailEditor registers ResetAndInstall as a program state reset and then runs it itself.
 * As the one routine both resets the editor's state and assigns the slots, the two are renewed
 * together. Many slots hold small lambdas that forward to the detail modules and look up window,
 * focus and fields when they are called, not when they are installed.
 */
#include "detail/detail_install.h"

#include "analysis/analysis_state.h"

#include "detail/action_line_sums.h"
#include "detail/category_helpers.h"
#include "detail/context_popup.h"
#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_field_editors.h"
#include "detail/detail_input_aids.h"
#include "detail/detail_keypad.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_mapping.h"
#include "detail/detail_pages.h"
#include "detail/detail_paint.h"
#include "detail/detail_payments_bar.h"
#include "detail/detail_presses.h"
#include "detail/detail_redraw.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_soft_keyboard.h"
#include "detail/detail_state.h"
#include "detail/detail_typing.h"
#include "detail/detail_window.h"
#include "detail/options_apply.h"
#include "detail/record_deletion.h"
#include "detail/record_commands.h"

#include "money/money_seams.h"
#include "shell/frm_main.h"
#include "shell/option_rows.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPainter>

namespace {

// Gives a disc 8 pixels wide, green for happy and red otherwise. Format_RGB32 has no transparency,
// so the corners stay white on whatever ground the picture is drawn.
QImage SignPicture(bool happy)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Without a pen the ellipse is plain brush fill, so no outline takes pixels from the small
    // disc.
    p.setPen(Qt::NoPen);
    p.setBrush(happy ? QColor(0, 160, 0) : QColor(220, 0, 0));
    p.drawEllipse(0, 0, 8, 8);
    return image;
}

void ResetAndInstall()
{
    // The reset comes before the pictures, which are fields of the same state and are drawn anew
    // after it.
    ResetDetailState();
    DetailEditorState& s = DetailState();
    s.ActionSignHappy = SignPicture(true);
    s.ActionSignSad = SignPicture(false);
    MoneySeams& money = MoneyServices();
    // These two slots write straight into the field table and ask for no repaint, so showing the
    // new value is up to the caller.
    money.SetDetailFieldCode = [](int entry, qint32 code) { Fld(entry).Code = code; };
    money.SetDetailFieldText = [](int entry, const QString& text) { Fld(entry).Text = text; };
    ShellServices().ForgetActionsDetailLayout = [] {
        if (FrmMain* w = MainWindow()) {
            // Entry 3 is the built flag of the Actions screen. At 0, EnsureDetailLayout places
            // that layout again the next time it runs there. Without a main window there is no
            // flag to clear.
            w->DetailLayoutBuilt[3] = 0;
        }
    };
    ShellServices().GetDetailWindowTitle = [] { return GetDetailWindowTitle(); };
    ShellServices().PaintDetailHelp = [] { PaintDetailHelp(); };
    ShellServices().RollbackLeftoverWorkCopies = [] { RollbackLeftoverWorkCopies(); };
    ShellServices().CancelDetailedWindow = [] { CancelDetailedWindow(); };
    ShellServices().ConnectDetailInput = [](FrmMain& window) { ConnectDetailInput(window); };
    ShellServices().SetTextChangeArmed = [](bool armed) { DetailState().TextChangeArmed = armed; };
    // The focused field is read at the time of the call, so the answer follows the focus as it
    // moves.
    ShellServices().UseHebrewInput = [] { return UseHebrewInput(DetailState().DetailFocus[0]); };
    DetailServices().PressDetailField = [](int index, int x, int y) { DWin_FieldClick(index, x, y); };
    ShellServices().OpenDetailWindow = [] { OpenDetailWindow(); };
    DetailServices().FirstChargingCardAccount = [] { return FirstChargingCardAccount(); };
    // The slot's third argument is dropped; page and owner are what BuildDetailCells takes.
    DetailServices().BuildDetailCells = [](int page, qint32 owner, int) { BuildDetailCells(page, owner); };
    DetailServices().GetCurrentRecordID = &GetCurrentRecordID;
    InstallActionLineSums();
    DetailServices().AFButtonDetailedOK_Click = [] { AFButtonDetailedOK_Click(); };
    // A save asked for by the shell takes the same path as the window's OK button.
    ShellServices().SaveDetailedRecord = [] { AFButtonDetailedOK_Click(); };
    DetailServices().AdvancePageAnchorAfterAdd = [] { AdvancePageAnchorAfterAdd(); };
    DetailServices().PlaceDetailCanvas = [](int width, int height, bool keyboard) {
        PlaceDetailCanvas(width, height, keyboard);
    };
    DetailServices().DrawActionTimeline = &DrawActionTimeline;
    DetailServices().DrawPaymentsBar = &DrawPaymentsBar;
    InstallCategoryHelpers();
    // The slot gets a field index, so it is bound to DrawKeypadField, which finds mode and box
    // from the field table, and not to DrawKeypad, which wants pixels.
    DetailServices().DrawKeypad = &DrawKeypadField;
    DetailServices().KeypadInput = [](int valueType, int column, int row) { KeypadInput(valueType, column, row); };
    // The keypad's text box over its field, the caret after the field's
    // text so that keys append.
    DetailServices().ShowFieldTextBox = [](int index) {
        if (FrmMain* w = MainWindow()) {
            // DetailFocus[1] names the page whose scroll offset and top place the box. The width
            // is the field's own plus 2 pixels: a field from 10 to 110 gives 102.
            const DetailPage& page = Page(DetailState().DetailFocus[1]);
            const DetailField& f = Fld(index);
            ShowFieldTextBox(index, page.ScrollOffset, page.Top, f.Right - f.Left + 2, *w->AFTextboxDetailed);
        }
    };
    // The save asks about the edited category, which is the category buffer's.
    DetailServices().CheckSumsAfterParentChange = [](qint32) { CheckSumsAfterParentChange(); };
    DetailServices().RedrawDetailWindow = [] { RedrawDetailWindow(); };
    // The slot stands for a click in the box, not for a date chosen in the calendar, hence false.
    DetailServices().ShowFieldDatePicker = [] { ShowFieldDatePicker(false); };
    DetailServices().ShowSoftKeyboard = [](int kind) { ShowSoftKeyboard(kind); };
    DetailServices().HideSoftKeyboard = [] { HideSoftKeyboard(); };
    DetailServices().NextDetailPage = [] { NextDetailPage(); };
    DetailServices().ScrollDetailPage = [](int y) { ScrollDetailPage(y); };
    ShellServices().OpenPaymentAction = [] { OpenPaymentAction(); };
    DetailServices().GetOptionRow = [](qint32 row, OptionRowValues& values) {
        // GetOptionRow's separate outputs are gathered in one record. A setting id of 0 makes the
        // slot return false, so the caller can tell that the row has no setting.
        GetOptionRow(row, values.valueText, values.settingId, values.value, values.textGroup, values.editor);
        return values.settingId != 0;
    };
    DetailServices().ApplyEditedOption = [] { ApplyEditedOption(); };
    DetailServices().ApplyCategoryToAmount = [](int cell) { ApplyCategoryToAmount(cell); };
    DetailServices().OpenEmptySplitCell = [] { OpenEmptySplitCell(); };
    ResetDeletionState();
    // The comparison series list belongs to the analysis state, yet it is emptied here along with
    // the editor.
    AnalysisState().ComparisonSeriesList = ComparisonSeriesListRecord{};
    DetailServices().DeleteSelectedRecord = [] { DeleteSelectedRecord(); };
    ShellServices().DeleteRecord = [] { DeleteRecord(); };
    ShellServices().CancelDeleteRecord = [] { CancelDeleteRecord(); };
    InstallRecordCommands();
    InstallDetailSoftKeyboard();
    // The list screens' filters the editor reads are the shell's.
    DetailServices().RateCurrencyIDs = [] { return ListFilterValues().RateCurrencyIDs; };
    DetailServices().FavoritesKind = [] { return ListPage().MyFavoritesSubScreen; };
    // The row menu's Edit and Change open the window on the row read again.
    DetailServices().EditSelectedRecord = [] { EditSelectedRecord(); };
}

}  // namespace

void InstallDetailEditor()
{
    AddProgramStateReset(&ResetAndInstall);
    // Run directly as well, so the slots are filled when this returns and not at the next program
    // reset.
    ResetAndInstall();
}
