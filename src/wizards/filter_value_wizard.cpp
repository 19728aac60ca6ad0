/*
 * Handles a press in the popup of dates and filters and runs a one-page wizard that asks for a
 * filter value. The item data of the pressed row decides the path: the popup is refilled with
 * years or months, the list jumps to a date, or the wizard starts with a filter kind. Depending on
 * the kind, the page shows a list or a text box. The filter is written only in the finish step,
 * which reads the value from that control, so the control must keep its content until then.
 */
#include "wizards/filter_value_wizard.h"

#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/table_modules.h"
#include "detail/list_item_chosen.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/selector_popups.h"
#include "lookups/list_fillers.h"
#include "lookups/screen_records.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace {

constexpr int kFilterValueWizard = 6;
constexpr int kFilterButton = 6;

constexpr qint32 kYearsRow = -1;
constexpr qint32 kMonthsRow = -2;
constexpr qint32 kTodayRow = -3;
constexpr int kFirstYear = 1950;
constexpr int kLastYear = 2050;

// The field a field row chose: the filter takes it only when the wizard is
// finished with Next, so that a closed wizard leaves the filter whole.
qint32 g_chosenField = 0;

bool IsListKind(int kind)
{
    // These kinds pick a row from LS(0); the others take typed text. Showing, Next, finishing and
    // placing all ask here, so that they agree on the control.
    return kind == 5 || kind == 6 || kind == 7 || kind == 9;
}

// The filter kinds' rows: -91 to -97 and -99 (kind 8 is a field's row).
bool IsFilterKindRow(qint32 id)
{
    return (id <= -91 && id >= -97) || id == -99;
}

void StartFilterValueWizard(int subKind, qint32 field)
{
    ShellServices().PrepareWizardStart();
    // Set before the start, as the page title is made from the kind and this field. It is 0 except
    // for kind 8.
    g_chosenField = field;
    WizardState().SubKind = subKind;
    StartWizardKind(kFilterValueWizard, 1, 1);
}

// LS(0) refilled with the numbers, kept open above its bar button.
void RefillPopup(int first, int last)
{
    FrmMain& w = *MainWindow();
    platform::ListControl& list = LS(0);
    list.clear();
    for (int n = first; n <= last; ++n) {
        AddListItem(list, QString::number(n), n);
    }
    PlacePopupListAboveBar();
    const QListWidget& widget = *w.LS[0];
    ShowPopupListAt(widget.x(), widget.width(), 0);
    RestartPopupTimer();
}

void HidePopupAfterJump()
{
    MainWindow()->LS[0]->hide();
    SetToolbarButtonState(kFilterButton, 0);
    if (Shell().CurrentScreenType == ScreenType::Payments) {
        ShellServices().RedrawTitleLine();
    }
}

void FillValueList(int kind)
{
    platform::ListControl& list = LS(0);
    list.clear();
    switch (kind) {
    case 5:
        AddListItem(list, GetResourceText(61, 7), 0);
        FillVendorsList(list, false);
        // The first row, with item data 0, is selected so that Next works at once. For kind 9 this
        // method adds such a row too but leaves it unselected.
        list.setSelected(0, true);
        break;
    case 6:
        ReadCurrencies(list, true, true, 0);
        break;
    case 7:
        FillListFromResources(list, 167, 0, true, false, 0, 999);
        break;
    case 9:
        AddListItem(list, GetResourceText(61, 7), 0);
        FillPersonsList(list, false);
        break;
    default:
        break;
    }
}

void ShowFilterValuePage()
{
    WizardStateRecord& wz = WizardState();
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, ReverseIfRTL(GetFilterKindName(wz.SubKind, g_chosenField)));
    // Kept in the wizard state so that the text box can be placed below the title again later.
    wz.TextBoxLine = y;
    if (IsListKind(wz.SubKind)) {
        PlaceWizardList(0, 1);
        FillValueList(wz.SubKind);
        MainWindow()->ShowPopupRows(0);
        ShowWizardList();
        return;
    }
    ShowWizardTextBox();
    PlaceWizardTextBoxAtLine();
    MainWindow()->AFTextboxDetailed->setFocus();
}

void FilterValueNext()
{
    // Only a list needs a choice; a text kind passes even with an empty box.
    if (IsListKind(WizardState().SubKind) && FindFirstSelectedRow(LS(0)) < 0) {
        ShowNoSelectionMessage();
        return;
    }
    GoWizardPage(true);
}

void FilterValueFinish()
{
    const WizardStateRecord& wz = WizardState();
    // True only once Next has stepped past the single page, as 2 > 1. A wizard closed on page 1
    // leaves the filter unchanged, but the toolbar button is reset in both cases.
    if (wz.Page > wz.PageCount) {
        ListFilters& f = ListFilterValues();
        f.ActionsTextFilterKind = wz.SubKind;
        if (IsListKind(wz.SubKind)) {
            const int row = FindFirstSelectedRow(LS(0));
            f.ActionsFilterValue = row >= 0 ? LS(0).itemData(row) : 0;
        } else {
            f.ActionsFilterText = MainWindow()->AFTextboxDetailed->toPlainText();
            if (wz.SubKind == 8) {
                f.FilterColumnID = g_chosenField;
            }
        }
        RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    }
    SetToolbarButtonState(kFilterButton, 0);
}

}  // namespace

int FirstOfferedYear()
{
    // Together with LastOfferedYear this gives six rows: in 2024 they run from 2022 to 2027.
    return Today().year() - 2;
}

int LastOfferedYear()
{
    return Today().year() + 3;
}

void JumpToChosenDate(int listIndex)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || listIndex < 0 || listIndex > 2) {
        return;
    }
    const platform::ListControl& list = w->PopupList(listIndex);
    const int row = FindFirstSelectedRow(list);
    if (row < 0) {
        return;
    }
    const qint32 id = list.itemData(row);
    // Stopped while the press is handled. The paths that leave the popup open, through RefillPopup
    // or the last line, start it again.
    StopPopupTimer();
    // The commands first: a field row is any other positive ItemData.
    if (id == kYearsRow) {
        RefillPopup(FirstOfferedYear(), LastOfferedYear());
        return;
    }
    if (id == kMonthsRow) {
        RefillPopup(1, 12);
        // Month rows carry 1 to 12, which this method would take for field numbers, so the popup
        // gets a code of its own.
        w->PopupListCode = PopupCode::MonthsOfYear;
        return;
    }
    if (id == kTodayRow) {
        GoToToday();
        HidePopupAfterJump();
        return;
    }
    // Years are positive too, so they are tested before the field rows. A field row therefore must
    // not carry a number from 1950 to 2050.
    if (id >= kFirstYear && id <= kLastYear) {
        GoToChosenYear(id);
        HidePopupAfterJump();
        return;
    }
    if (IsFilterKindRow(id)) {
        // Turns the row into its kind: -91 gives 1, -97 gives 7 and -99 gives 9.
        const int kind = -id - 90;
        StartFilterValueWizard(kind, 0);
        // A list kind shows its values in this same LS(0), so only the text kinds hide it.
        if (!IsListKind(kind)) {
            w->LS[0]->hide();
        }
        return;
    }
    if (id > 0) {
        StartFilterValueWizard(8, id);
        w->LS[0]->hide();
        return;
    }
    // A row the popup never offers: left open as it was.
    RestartPopupTimer();
}

void RegisterFilterValueWizard()
{
    g_chosenField = 0;
    WizardKindModule kind;
    kind.Title.Section = 255;
    kind.Title.Number = 3;
    kind.PageCount = 1;
    kind.ShowPage = [](bool, bool) { ShowFilterValuePage(); };
    kind.Next = [] { FilterValueNext(); };
    kind.Finish.ReturnScreen = true;
    kind.OwnFinish = [](bool, bool) { FilterValueFinish(); };
    kind.PlaceControls = [](int) {
        if (IsListKind(WizardState().SubKind)) {
            PlaceWizardList(0, 1);
        } else {
            PlaceWizardTextBoxAtLine();
        }
    };
    RegisterWizardKind(kFilterValueWizard, std::move(kind));
}
