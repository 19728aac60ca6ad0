/*
 * Shows option rows or status facts as a two-column list on the main canvas and pages through
 * them. The helpers read CurrentScreenType to choose the row source, so the entry functions set it
 * before they paint. DrawSettingsScreen walks the row numbers in order, drops those whose text is
 * RowNotShownText(), and notes in ListPage() which row each painted line holds. Paging changes
 * SettingsPage and paints again. The paint leaves behind MoreRows and the button states, which
 * steer the next click and the search for a given option.
 */
#include "shell/settings_screens.h"

#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/option_rows.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lookups/personal_fields.h"
#include "money/money_state.h"
#include "platform/runtime/system_info.h"


#include <algorithm>

namespace {

SettingsScreensState g_state;


bool OnOptions()
{
    return Shell().CurrentScreenType == ShellScreen::Options;
}

// The rows a page holds: the list's rows less the header row.
int DataRowsPerPage()
{
    ListPageState& page = ListPage();
    // Zero or less means the page size has not been worked out yet, as after a reset of the list
    // state, so it is computed on first need.
    if (page.MaxRecInPage <= 0) {
        ComputeMaxRecInPage();
    }
    // With hints on, 11 lines give 10 data rows. The lower bound of 1 matters because
    // SettingsLastPage divides by this result.
    return std::max(1, page.MaxRecInPage - (Settings().ShowHints ? 1 : 0));
}

// Counts shown rows, not row numbers. The System Status constant must equal the number of rows
// GetSystemStatusRow fills, or the last page comes out wrong: 19 rows less row 5 make 18.
int ShownRowCount()
{
    return OnOptions() ? GetOptionsGroupRowCount() : kSystemStatusShownRows;
}

// The painting loop compares this text with RowNotShownText() to skip a row. The other values
// GetOptionRow hands back are not needed for painting and are dropped.
QString ScreenRowText(int row)
{
    QString text;
    if (OnOptions()) {
        qint32 setting = 0;
        qint32 value = 0;
        qint32 section = 0;
        quint8 editor = 0;
        GetOptionRow(row, text, setting, value, section, editor);
    } else {
        GetSystemStatusRow(row, text);
    }
    return text;
}

// An empty date (no version yet, no terms accepted) shows as nothing: the
// serial that stands for it is not a day anything happened.
QString StatusDateText(double date)
{
    if (date <= EmptyDate) {
        return QString();
    }
    return Shell().SystemShortDate(date);
}

}  // namespace

SettingsScreensState& SettingsScreens()
{
    return g_state;
}

void ResetSettingsScreensState()
{
    g_state = SettingsScreensState{};
}

void SetListColors()
{
    const ShellState& s = Shell();
    const SettingsState& settings = Settings();
    auto& colours = ListDrawing().ListRowColors;
    const auto chart = [&s](qint32 index, qint32 fallback) {
        // Entries 1 to 12 of ChartColors can be chosen; another index keeps the row colour already
        // set.
        return index >= 1 && index <= 12 ? s.ChartColors[std::size_t(index)] : fallback;
    };
    if (settings.ColorDisplay) {
        colours[0] = chart(settings.ListRowColorIndex1, colours[0]);
        colours[1] = chart(settings.ListRowColorIndex2, colours[1]);
    } else {
        colours[0] = s.LightGreyColor;
    }
}

void GetSystemStatusRow(int row, QString& valueText)
{
    // Set first, so a row without a case below, such as row 5, counts as not shown.
    valueText = RowNotShownText();
    const SettingsState& s = Settings();
    switch (row) {
    case 1:
        valueText = QString::fromLatin1(kProgramVersionText);
        break;
    case 2:
        valueText = StatusDateText(s.DataVersionDate);
        break;
    case 3:
        valueText = StatusDateText(s.TermsAcceptedDate);
        break;
    case 4:
        valueText = QString::fromLatin1(qVersion());
        break;
    case 6:
        valueText = platform::DeviceSerialNumber();
        break;
    case 7:
        valueText = GetWindowsUserName();
        break;
    case 8:
        valueText = CountActions();
        break;
    case 9:
        // Read from the numbers SystemStatusClick stored, so paging does not count the payments
        // and balances again.
        valueText = QString::number(g_state.PaymentsCount);
        break;
    case 10:
        valueText = QString::number(g_state.BalancesCount);
        break;
    case 11:
        valueText = CountAccounts();
        break;
    case 12:
        valueText = CountPersons();
        break;
    case 13:
        valueText = CountCategories();
        break;
    case 14:
        valueText = CountActionCategories();
        break;
    case 15:
        valueText = CountActionPersons();
        break;
    case 16:
        valueText = CountVendors();
        break;
    case 17:
    case 18:
        valueText = FormatDate(PaymentHorizonDate);
        break;
    case 19:
        valueText = QString::number(platform::HardwareNumber());
        break;
    default:
        break;
    }
}

namespace {

// The widest row name of the screen in the list's font, the rows not shown
// too: the columns stand still while paging, and no value is worked out
// twice (System Status counts records for some).
int WidestRowName()
{
    const qint32 screen = Shell().CurrentScreenType;
    const OVCanvas& canvas = *MainWindow()->MainCanvas;
    const int lastRow = screen == ShellScreen::Options ? kOptionRowCount : kSystemStatusRowCount;
    int widest = 0;
    for (int row = 1; row <= lastRow; ++row) {
        widest = std::max(widest, canvas.TextWidth(GetResourceText(screen, row)));
    }
    return widest;
}

}  // namespace

void DrawSettingsScreen(bool)
{
    FrmMain& w = *MainWindow();
    ShellSeams& up = ShellServices();
    ListPageState& page = ListPage();
    ListDrawingState& drawing = ListDrawing();
    const LayoutMetricsState& m = LayoutMetrics();
    const qint32 screen = Shell().CurrentScreenType;

    HideDatePicker();
    HidePopupLists();
    HideHelpArrowAndInstructions();
    CloseDetailWindow();

    // The font is set before WidestRowName measures with it; otherwise the column positions would
    // fit another font.
    w.MainCanvas->SetCurrentFont(Fonts().CurrentFont);
    up.RedrawTitleLine();
    SetSettingsColumnPositions(WidestRowName());
    ClearListArea();
    if (screen == ShellScreen::Options && Settings().ShowScreenPictures) {
        int margin = 0;
        DrawCanvasPicture(up.ScreenPicture(screen, margin));
    }
    up.DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], false);

    const int perPage = DataRowsPerPage();
    const int hints = Settings().ShowHints ? 1 : 0;
    if (hints != 0) {
        DrawColumnHeaders();
    }
    SetListColors();
    page.BottomBarActive = true;

    // A page past the end (the group shrank, the rows grew taller) shows the
    // last one rather than an empty list.
    page.SettingsPage = std::clamp(page.SettingsPage, 0, SettingsLastPage());

    const int selectedLine = page.SelectedCount > 0 ? page.SelectedRow : -1;
    const qint32 selectedRow =
        selectedLine >= 0 && selectedLine < int(page.RowRecordIds.size()) ? page.RowRecordIds[std::size_t(selectedLine)] : 0;
    // The list of IDs is not cut when a page is shorter, so entries from RowsPainted on can be
    // left over from an earlier paint.
    if (page.RowRecordIds.size() < std::size_t(hints + perPage)) {
        page.RowRecordIds.resize(std::size_t(hints + perPage), 0);
        page.RowAmounts.resize(std::size_t(hints + perPage), 0);
    }
    if (hints != 0) {
        page.RowRecordIds[0] = 0;
    }
    const bool colour = Shell().DisplayColorLevel() > 2 && Settings().ColorDisplay;
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    const int lastRow = screen == ShellScreen::Options ? kOptionRowCount : kSystemStatusRowCount;
    // Counts shown rows to pass over, not row numbers. On System Status with 10 rows per page,
    // page 1 passes over 10 shown rows and starts at row 12, because row 5 is not counted.
    const int first = page.SettingsPage * perPage;
    int shown = 0;
    int painted = 0;
    bool more = false;
    for (int row = 1; row <= lastRow; ++row) {
        const QString value = ScreenRowText(row);
        if (value == RowNotShownText()) {
            continue;
        }
        ++shown;
        if (shown <= first) {
            continue;
        }
        // One shown row beyond the page is enough to know that a next page exists; stopping here
        // spares working out the values after it.
        if (shown > first + perPage) {
            more = true;
            break;
        }
        const int line = hints + painted;
        if (colour) {
            PaintRowBackground(line);
        }
        drawing.PaintRow = line;
        drawing.CellTextColor = Shell().BlackColor;
        page.RowRecordIds[std::size_t(line)] = row;
        page.RowAmounts[std::size_t(line)] = 0;
        DrawCellText(0, GetResourceText(screen, row), rightToLeft);
        DrawCellText(1, value, rightToLeft);
        if (line == selectedLine && row == selectedRow) {
            InvertListRow(line);
        }
        ++painted;
    }
    page.RowsPainted = hints + painted;
    g_state.MoreRows = more;
    // Next and last are normal (0) or disabled (2) together; SettingsToolbarClick lets only state
    // 0 page.
    up.SetToolbarButtonState(7, more ? 0 : 2);
    up.SetToolbarButtonState(8, more ? 0 : 2);
    if (page.SettingsPage > 0) {
        EnablePrevPageButtons();
    } else {
        DisablePrevPageButtons();
    }
    RefreshMainCanvas();
}

// Pages count from 0. With 18 rows, 10 per page give 17 / 10 = 1, and 18 per page give 17 / 18 =
// 0. An empty list gives 0 as well.
int SettingsLastPage()
{
    return std::max(0, (ShownRowCount() - 1) / DataRowsPerPage());
}

void SettingsPageCommand(int button)
{
    ListPageState& page = ListPage();
    switch (button) {
    case 1:
        page.SettingsPage = 0;
        break;
    case 2:
        page.SettingsPage = std::max(0, page.SettingsPage - 1);
        break;
    case 7:
        page.SettingsPage = std::min(page.SettingsPage + 1, SettingsLastPage());
        break;
    case 8:
        page.SettingsPage = SettingsLastPage();
        break;
    default:
        // Buttons other than the four paging ones leave the page as it is, without a repaint.
        return;
    }
    DrawSettingsScreen(false);
}

// True means the click was dealt with here, even if nothing paged, so the caller does not treat it
// as a click on another screen's bar.
bool SettingsToolbarClick(int x)
{
    const qint32 screen = Shell().CurrentScreenType;
    if (screen != ShellScreen::Options && screen != ShellScreen::SystemStatus) {
        return false;
    }
    const ListPageState& page = ListPage();
    const int button = ToolbarButtonAt(x);
    // Button 0 is ruled out before the state is looked up, since entry 0 of the states belongs to
    // no button.
    if (!page.BottomBarActive || button == 0 || page.ToolbarButtonStates[std::size_t(button)] != 0) {
        return true;
    }
    SettingsPageCommand(button);
    return true;
}

void OptionsClick()
{
    Shell().CurrentScreenType = ShellScreen::Options;
    DrawButtonBar();
    InitScreenBottomBar();
    ListPage().SettingsPage = 0;
    DrawSettingsScreen(true);
}

void SystemStatusClick()
{
    Shell().CurrentScreenType = ShellScreen::SystemStatus;
    DrawButtonBar();
    InitScreenBottomBar();
    ListPage().SettingsPage = 0;
    // Counted before the paint, because rows 9 and 10 only show the stored numbers.
    CountPaymentsAndBalances(g_state.PaymentsCount, g_state.BalancesCount);
    DrawSettingsScreen(true);
}

// Finds the page by painting forward from the first one. Row numbers rise down the list, so the
// first page whose last row is not below the wanted one holds it. If pages end at rows 12 and 30,
// row 20 stops on the second. A row that is not shown stops at the next higher row's page, or on
// the last page.
void ShowOptionsAtOption(int row)
{
    Shell().CurrentScreenType = ShellScreen::Options;
    InitScreenBottomBar();
    ShowWaitLabel(QString());
    ListPageState& page = ListPage();
    page.SettingsPage = 0;
    DrawSettingsScreen(false);
    // Looked up anew after each paint; 0 when no line was painted or only the header line was.
    const auto lastLineRow = [&page] {
        return page.RowsPainted > 0 ? page.RowRecordIds[std::size_t(page.RowsPainted - 1)] : 0;
    };
    // MoreRows turns false on the last page, which ends the loop for a row number beyond the list.
    while (g_state.MoreRows && lastLineRow() < row) {
        ++page.SettingsPage;
        DrawSettingsScreen(false);
    }
    HideWaitLabel();
}
