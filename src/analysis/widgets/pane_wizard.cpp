/*
 * Steers the wizard that edits one dashboard pane: it takes the answer of the page shown, keeps it
 * in the shared answers record, picks the next page and finally writes the pane's record.
 * RegisterPaneWizard gives the wizard engine its callbacks. Next runs through RunNext to ListNext
 * or TextNext, depending on the page's form, and Back retraces the jumps. On finishing, OwnFinish
 * chooses by EditChoice between building a whole new record and changing one setting.
 * StartPaneWizard has to run first, since it sets the first page and EditChoice that the rest
 * depends on.
 */
#include "analysis/widgets/pane_wizard.h"

#include "analysis/widgets/dashboard_panes.h"
#include "analysis/widgets/finance_comparison.h"
#include "analysis/widgets/grid_panes.h"
#include "analysis/widgets/pane_arrangement.h"
#include "analysis/widgets/pane_printing.h"
#include "analysis/widgets/pane_wizard_pages.h"

#include "analysis/dashboard_records.h"
#include "analysis/finance_series.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_catalogue.h"
#include "detail/detail_seams.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/title_line.h"
#include "lookups/list_fillers.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

namespace Page = PaneWizardPage;

// Compared with CurrentScreenType after a request was added, so that the screen is drawn again if
// that list is the one open.
constexpr qint32 kSyncListScreen = 14;
// Our own message: 61/293 is the deposit-period calculator's result text.
constexpr int kDayOfMonthText = 566;

PaneWizardAnswers& Answers()
{
    // A reference into the shared state, not a copy: what one page stores here is what later
    // pages, the page drawing and the final write read.
    return ListsState().PaneWizard;
}

void Finish()
{
    // Both flags are true because OwnFinish writes the pane only when it gets both.
    WizardFinished(true, true);
}

void GoTo(int page)
{
    JumpToWizardPage(page);
}

void Forward()
{
    GoWizardPage(true);
}

void ShowMessage(qint32 section, qint32 number)
{
    QString title;
    MyMsgGBox(GetResourceText(section, number), 1, title, 0);
}

QString TypedText()
{
    return MainWindow()->AFTextboxDetailed->toPlainText();
}

// A web address the pane may open: the user's browser opens http and
// https only.
bool TakeWebAddress()
{
    const QString typed = TypedText().trimmed();
    // The trimmed text is both checked and stored. On a refusal the earlier address stays in the
    // answers and the wizard is not finished, so the user can correct the text.
    if (typed.isEmpty() || !IsOpenableWebAddress(typed)) {
        ShowMessage(61, 188);
        return false;
    }
    Answers().WebAddress = typed;
    Finish();
    return true;
}

bool OnDashboardPage(const FrmMain* w)
{
    return w != nullptr && w->MainView >= 1 && w->MainView <= kDashboardPages;
}

// The answer that holds the series a finance pane shows, by its kind.
qint32& SeriesItem(PaneWizardAnswers& a)
{
    // Returns a reference, so ListNext stores through it and Wizard13Finished reads through it.
    // For kind 1 this is just the first currency of the pair; Currency2 is handled apart. Kind 6,
    // and a number outside 1 to 5 in general, ends at FundID.
    switch (a.SeriesKind) {
    case 1:
        return a.Currency1;
    case 2:
        return a.IndexItem;
    case 3:
        return a.InterestItem;
    case 4:
        return a.StockItem;
    case 5:
        return a.GoodsItem;
    default:
        return a.FundID;
    }
}

// The page of each setting page 20 offers; 0 for none.
int SettingPage(qint32 setting)
{
    // The first number is the row value FillSettingsRows gives and the Setting that
    // ApplyPaneSetting switches on, so a new setting needs an entry in all three places. The
    // numbers have gaps: 7, for example, gives page 0.
    static constexpr std::array<std::pair<qint32, int>, 9> kPages{{
        {1, Page::Colour},
        {2, Page::BarStyle},
        {3, Page::RateSource},
        {4, Page::Currency},
        {5, Page::FundMeasure},
        {6, Page::Period},
        {9, Page::ChartStart},
        {10, Page::Fund},
        {12, Page::WebAddress},
    }};
    for (const auto& [value, page] : kPages) {
        if (value == setting) {
            return page;
        }
    }
    return 0;
}

// The answer a finishing list page of the setting branch sets.
qint32 PaneWizardAnswers::*SettingAnswer(int page)
{
    // Gives a pointer to a member, so that one assignment in ListNext serves seven pages. A page
    // added to that group without a case here would overwrite FundID.
    switch (page) {
    case Page::Colour:
        return &PaneWizardAnswers::Colour;
    case Page::BarStyle:
        return &PaneWizardAnswers::BarStyle;
    case Page::RateSource:
        return &PaneWizardAnswers::RateSourceChoice;
    case Page::Currency:
        return &PaneWizardAnswers::CurrencyChoice;
    case Page::FundMeasure:
        return &PaneWizardAnswers::FundMeasure;
    case Page::LastMonth:
        return &PaneWizardAnswers::LastMonth;
    default:
        return &PaneWizardAnswers::FundID;
    }
}

void ListNext(int page, qint32 value)
{
    PaneWizardAnswers& a = Answers();
    switch (page) {
    case Page::Choice:
        a.EditChoice = value;
        if (value == 1) {
            GoTo(Page::Settings);
        } else if (value == 2) {
            Forward();
        } else if (value == 3) {
            // EditChoice is 3 by now, so OwnFinish leaves the pane's record alone. The wizard is
            // finished and the canvas refreshed before the pane is printed.
            Finish();
            RefreshMainCanvas();
            MainWindow()->update();
            PrintPane(ListsState().EditedPane);
        }
        break;
    case Page::PaneType:
        a.PaneType = value;
        // Type 99 has no branch in Wizard13Finished and so ends in its last one, which stores the
        // kind Empty: this row clears the pane.
        if (value == 99) {
            Finish();
        } else {
            Forward();
        }
        break;
    case Page::Kind:
        if (a.PaneType == 1) {
            a.ChartType = value;
            Forward();
        } else {
            a.TableType = value;
            // Tables 5 and 6 are the category trees, which need no further answer.
            if (value == 5 || value == 6) {
                Finish();
            } else {
                Forward();
            }
        }
        break;
    case Page::Detail:
        if (IsCategoryPickerPane(a)) {
            // The row's number is stored without its sign, so a row with -12 gives category 12.
            a.Category = std::abs(value);
            Finish();
        } else if (IsSeriesPane(a)) {
            a.SeriesKind = value;
            Forward();
        } else if (a.PaneType == 2 && a.TableType == 2) {
            a.PaymentsCheck = value;
            Finish();
        } else if (a.PaneType == 2 && a.TableType == 3) {
            a.BalanceDateMode = value;
            // Modes 1 and 2 need neither a number nor a date. The others go on to the text box of
            // the next page, as AsksBalanceDate has it for modes 3 to 5.
            if (value == 1 || value == 2) {
                Finish();
            } else {
                Forward();
            }
        } else {
            // The account of a balance chart or of a payments list.
            a.Account = value;
            Finish();
        }
        break;
    case Page::Series:
        SeriesItem(a) = value;
        // An exchange rate needs two currencies, so kind 1 goes on to the second one; the other
        // kinds are complete with this single item.
        if (a.SeriesKind == 1) {
            Forward();
        } else {
            FinishFinanceSeriesChoice(a.SeriesKind, value, 0, 0);
        }
        break;
    case Page::SecondCurrency:
        a.Currency2 = value;
        // The status is the pair's at rate source 1, whatever source the
        // new pane gets.
        FinishFinanceSeriesChoice(1, a.Currency1, a.Currency2, 1);
        break;
    case Page::DownloadOffer:
        a.ScheduleDownload = value;
        Finish();
        break;
    case Page::Settings:
        // For a fund grid the settings page lists the funds themselves, so the value is a fund and
        // not a setting number. This test must come before Setting is stored.
        if (IsFundGridPane(a)) {
            a.FundID = value;
            Finish();
            break;
        }
        a.Setting = value;
        if (const int next = SettingPage(value); next != 0) {
            GoTo(next);
        } else {
            // The setting has no page of its own, so the same page is shown again.
            ShowWizardStep(true, false);
        }
        break;
    case Page::Colour:
    case Page::BarStyle:
    case Page::RateSource:
    case Page::Currency:
    case Page::FundMeasure:
    case Page::LastMonth:
    case Page::Fund:
        a.*SettingAnswer(page) = value;
        Finish();
        break;
    case Page::Period:
        a.Period = value;
        // The row's position decides here, not its value: rows count from 0, so the sixth row
        // leads on to the months. Changing the order of the list's rows would change which one
        // does.
        if (FindFirstSelectedRow(LS(0)) == 5) {
            GoTo(Page::FirstMonth);
        } else {
            // FirstMonth and LastMonth keep their earlier values here, and ApplyPaneSetting writes
            // them along with the period.
            Finish();
        }
        break;
    case Page::FirstMonth:
        a.FirstMonth = value;
        Forward();
        break;
    case Page::ChartStart:
        a.ChartStart = value;
        // Again the position counts: the fourth row is the one that asks for a date of its own.
        if (FindFirstSelectedRow(LS(0)) == 3) {
            GoTo(Page::StartDate);
        } else {
            Finish();
        }
        break;
    default:
        break;
    }
}

void TextNext(int page)
{
    PaneWizardAnswers& a = Answers();
    // Page Kind has a text box only for a web pane, so both pages take the same address and finish
    // the same way.
    if (page == Page::Kind || page == Page::WebAddress) {
        TakeWebAddress();
        return;
    }
    const QString typed = TypedText();
    if (page == Page::StartDate) {
        // Checked before the conversion, so text that is no date leaves the earlier start date
        // untouched.
        if (!IsValidDate(typed)) {
            ShowMessage(9, 22);
            return;
        }
        a.ChartStartDate = SafeCDate(typed);
        Finish();
        return;
    }
    // Page 5 of a balances grid.
    if (a.BalanceDateMode == 5) {
        const double date = SafeCDate(typed);
        if (date == EmptyDate) {
            ShowMessage(9, 22);
            return;
        }
        // The conversion cuts any fraction of the day: 45000.75 is stored as 45000.
        a.BalanceDateNumber = qint32(date);
        Finish();
        return;
    }
    a.BalanceDateNumber = SafeClng(typed);
    // Mode 3 takes a day of the month, and 28 is the last day that every month has. An entry of 31
    // brings the message and keeps the page open. Mode 4 takes its number without this range.
    if (a.BalanceDateMode == 3 && (a.BalanceDateNumber < 1 || a.BalanceDateNumber > 28)) {
        ShowMessage(61, kDayOfMonthText);
        return;
    }
    Finish();
}

// The category picker: a row chooses a category and lists its own
// sub-categories, the back row the level above; the list keeps its height.
void CategoryPickerClick(platform::ListControl& list, int row)
{
    PaneWizardAnswers& a = Answers();
    qint32 clicked = list.itemData(row);
    bool staysOpen = false;
    qint32 parent = 0;
    qint32 level = 0;
    // The call reports through its reference arguments: whether the list goes on to another level
    // and, if so, which parent and level to list. When staysOpen remains false the rows are left
    // as they are.
    NavigateCategoryList(list, row, clicked, a.Category, a.CategoryName, staysOpen, parent, level);
    if (!staysOpen) {
        return;
    }
    FrmMain& w = *MainWindow();
    QListWidget& widget = *w.LS[0];
    const int height = widget.height();
    if (FillCategoriesList(false, list, parent, level, false, true)) {
        w.ShowPopupRows(0);
        widget.resize(widget.width(), height);
    }
}

// The other row: the series of every country.
void OtherSeriesClick(platform::ListControl& list)
{
    const qint32 kind = Answers().SeriesKind;
    list.clear();
    // Kinds 2 to 4 are passed on as they are, any other as 0. The last argument is true here and
    // false in ShowSeriesItemList; that is what widens the list beyond the user's own country.
    FillFinanceDataList(kind >= 2 && kind <= 4 ? kind : 0, Settings().CountryID, list, false, 0, true);
    // No row stays selected after the refill, so the choice has to be made among the new rows.
    list.clearSelection();
    MainWindow()->ShowPopupRows(0);
}

platform::FlexGridView* PaneGrid(const FrmMain& w, int pane)
{
    return w.Panes[std::size_t(pane - 1)].DataFlexGrid;
}

void EmptyGrid(platform::FlexGridView* grid)
{
    if (grid != nullptr) {
        // One row remains; the data rows below it go.
        grid->grid().setRows(1);
    }
}

void HideEditedPaneControls(const FrmMain& w, int pane)
{
    const PaneControls& c = w.Panes[std::size_t(pane - 1)];
    // The pane may have shown any of the four controls before, so all are hidden; the ArrangePanes
    // call that follows in Wizard13Finished sets the pane up for its new kind.
    c.WebBrowser->hide();
    c.GCanvas->hide();
    c.DataFlexGrid->hide();
    c.DataTreeView->hide();
}

void StorePane(int page, int pane, const DashboardPaneRecord& r)
{
    // Writes the kind, P[1] to P[5] and the text together. Callers therefore start from
    // GetPaneRecord and change their copy, or the fields they don't set would be lost.
    SetPaneDefinition(page, pane, r.Kind, r.P[1], r.P[2], r.P[3], r.P[4], r.P[5], r.Text);
}

// The anchor moved so the whole dialog stands inside the window: opened at
// a press near the right or bottom edge, its buttons would be out of reach.
// In a right-to-left layout the dialog ends at the anchor.
QPoint KeepDialogInWindow(QPoint place)
{
    const FrmMain* w = MainWindow();
    const QWidget* area = w != nullptr ? w->DetailedCanvas->parentWidget() : nullptr;
    if (area == nullptr) {
        return place;
    }
    const int width = WizardDialogWidth();
    const int height = WizardDialogHeight();
    int left = place.x();
    if (FoundationUi().RightToLeftLayout) {
        // Here the anchor is the dialog's right edge. With a dialog 400 wide in a window of 1000
        // it is held between 400 and 1000, so a press at 100 moves to 400.
        left = std::clamp(left, width, std::max(width, area->width()));
    } else {
        // With the same sizes the left edge is held between 0 and 600, so a press at 900 moves to
        // 600. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp requires, when the window is narrower than the dialog.
        left = std::clamp(left, 0, std::max(0, area->width() - width));
    }
    const int top = std::clamp(place.y(), 0, std::max(0, area->height() - height));
    return {left, top};
}

void OwnFinish(bool fixBackForm, bool makeChanges)
{
    if (!fixBackForm || !makeChanges) {
        return;
    }
    // Choice 3, printing, matches neither branch, so the pane's record stays as it was.
    const qint32 choice = Answers().EditChoice;
    if (choice == 2) {
        Wizard13Finished();
    } else if (choice == 1) {
        ApplyPaneSetting();
    }
}

void RunNext()
{
    const int page = WizardState().Page;
    // The same page number can be a list or a text box depending on earlier answers, so the form
    // is worked out anew at each press. On a page that is just a frame, Next does nothing; on a
    // list it does nothing without a chosen row.
    switch (PaneWizardPageFormOf(page, Answers())) {
    case PaneWizardPageForm::List: {
        qint32 value = 0;
        if (ChosenWizardRow(value)) {
            ListNext(page, value);
        }
        break;
    }
    case PaneWizardPageForm::TextBox:
        TextNext(page);
        break;
    default:
        break;
    }
}

}  // namespace

void StartPaneWizard()
{
    RedrawTitleLine();
    PrepareWizardStart();
    WizardStateRecord& wz = WizardState();
    // These fields are set after the common preparation, so that the wizard's own values are the
    // ones that stand.
    wz.Kind = kPaneWizard;
    wz.PageCount = kPaneWizardPageCount;
    const FrmMain* w = MainWindow();
    const int page = w != nullptr ? w->MainView : 0;
    const int first = GetPaneRecord(page, ListsState().EditedPane).Kind != PaneKind::Empty ? 1 : 2;
    wz.PaneWizardFirstPage = first;
    // The first page's number doubles as the choice. An empty pane skips page 1, where the choice
    // is made, and the 2 set here is what later sends OwnFinish to Wizard13Finished.
    Answers().EditChoice = first;
    wz.Page = first;
}

void StartPaneWizardAt(QPoint place)
{
    StartPaneWizard();
    WizardStateRecord& wz = WizardState();
    const QPoint anchor = KeepDialogInWindow(place);
    // The anchor is stored before the first page is shown, so that the page can come up at the
    // adjusted place.
    wz.AnchorPending = true;
    wz.AnchorTop = anchor.y();
    wz.AnchorLeft = anchor.x();
    ShowWizardStep(true, false);
}

void PaneWizardNext()
{
    RunNext();
}

void PaneWizardBack()
{
    const WizardStateRecord& wz = WizardState();
    const int page = wz.Page;
    if (page == Page::DownloadOffer) {
        // Currency pairs came to the offer by way of the second currency, the other series
        // straight from the series page.
        GoTo(Answers().SeriesKind == 1 ? Page::SecondCurrency : Page::Series);
    } else if (page == Page::Settings) {
        GoTo(Page::Choice);
    } else if ((page >= Page::Colour && page <= Page::Period) || page == Page::ChartStart || page == Page::Fund ||
               page == Page::WebAddress) {
        // These pages are reached by a jump from the settings page, so Back jumps there too
        // instead of to the page numbered one lower. The range test relies on Colour to Period
        // being numbered in a row.
        GoTo(Page::Settings);
    } else if (page == Page::FirstMonth) {
        GoTo(Page::Period);
    } else if (page == Page::LastMonth) {
        GoTo(Page::FirstMonth);
    } else if (page == Page::StartDate) {
        GoTo(Page::ChartStart);
    } else if (page == Page::PaneType && wz.PaneWizardFirstPage == 2) {
        // A new pane begins with the choice of its type.
    } else if (page >= Page::PaneType && page <= Page::SecondCurrency) {
        // The main branch runs in page order, so one step back is right. Page PaneType lies in
        // this range as well, which is why the case of a new pane is tested first.
        GoWizardPage(false);
    }
}

void Wizard13_Click(int listIndex)
{
    if (listIndex != 0) {
        return;
    }
    platform::ListControl& list = LS(0);
    const int row = FindFirstSelectedRow(list);
    if (row < 0) {
        return;
    }
    const PaneWizardAnswers& a = Answers();
    const int page = WizardState().Page;
    // A click acts at once only in these two lists. Elsewhere it merely selects, and the answer is
    // taken at Next.
    if (page == Page::Detail && IsCategoryPickerPane(a)) {
        CategoryPickerClick(list, row);
    } else if (page == Page::Series && IsSeriesPane(a) && list.itemData(row) == OtherItemData) {
        OtherSeriesClick(list);
    }
}

void Wizard13Finished()
{
    FrmMain* w = MainWindow();
    const int pane = ListsState().EditedPane;
    if (!OnDashboardPage(w) || pane < 1 || pane > kPanesPerPage) {
        return;
    }
    const int page = w->MainView;
    PaneWizardAnswers& a = Answers();
    // Starts from the present record, so a parameter that the chosen branch doesn't set keeps its
    // value.
    DashboardPaneRecord r = GetPaneRecord(page, pane);
    platform::FlexGridView* grid = PaneGrid(*w, pane);
    // The work the kind needs once its record is stored.
    std::function<void()> then;
    // A series pane whose series kind is outside 1 to 6 fits no branch below and ends as Empty.
    const bool seriesKind = a.SeriesKind >= 1 && a.SeriesKind <= 6;
    if (a.PaneType == 1 && a.ChartType == 1) {
        r.Kind = PaneKind::PeriodPie;
        r.P[1] = a.Category;
        // For a pie P[2] is the period, so a new one starts with period 0.
        r.P[2] = 0;
    } else if (a.PaneType == 1 && a.ChartType == 2) {
        r.Kind = PaneKind::MonthlyBars;
        r.P[1] = a.Category;
        // For monthly bars P[2] is the colour, so new bars start with colour 1.
        r.P[2] = 1;
    } else if (a.PaneType == 1 && a.ChartType == 3) {
        r.Kind = PaneKind::BalanceChart;
        r.P[1] = a.Account;
        r.P[2] = 0;
    } else if (IsSeriesPane(a) && seriesKind) {
        const bool graph = a.PaneType == 1;
        // Graphs are numbered from 100 and grids from 200: series 4 becomes 104 as a graph and 204
        // as a grid. SetupDashboardPanes takes the 200 off again.
        r.Kind = quint8((graph ? 100 : 200) + a.SeriesKind);
        r.P[1] = SeriesItem(a);
        if (a.SeriesKind == 1) {
            r.P[2] = a.Currency2;
            r.P[3] = Settings().RatesSource;
        }
        const qint32 kind = a.SeriesKind;
        const qint32 p1 = r.P[1];
        const qint32 p2 = r.P[2];
        const qint32 p3 = r.P[3];
        then = [graph, grid, kind, p1, p2, p3] {
            if (!graph && grid != nullptr) {
                SetupFinanceGridPane(*grid, kind);
                EmptyGrid(grid);
            }
            // Runs for graphs and grids alike; the function itself decides whether a request is
            // due.
            SchedulePaneSeriesDownload(kind, p1, p2, p3);
        };
    } else if (a.PaneType == 2 && a.TableType == 1) {
        r.Kind = PaneKind::DataGrid;
        r.P[1] = 3;
        r.P[2] = 0;
        r.P[3] = a.Category;
        r.P[4] = 0;
        then = [pane] { FillActionsGridPanes(false, true, pane, pane); };
    } else if (a.PaneType == 2 && a.TableType == 2) {
        r.Kind = PaneKind::DataGrid;
        r.P[1] = 3;
        r.P[2] = 7;
        r.P[3] = a.PaymentsCheck;
        then = [pane] { FillActionsGridPanes(true, true, pane, pane); };
    } else if (a.PaneType == 2 && a.TableType == 3) {
        r.Kind = PaneKind::DataGrid;
        r.P[1] = 6;
        r.P[2] = a.BalanceDateMode;
        r.P[3] = a.BalanceDateNumber;
        then = [grid] {
            if (grid != nullptr) {
                SetupBalancesGridPane(*grid);
                EmptyGrid(grid);
            }
        };
    } else if (a.PaneType == 2 && (a.TableType == 5 || a.TableType == 6)) {
        r.Kind = PaneKind::CategoryTree;
        // Table 5 is stored as 0 and table 6 as 1.
        r.P[1] = a.TableType - 5;
    } else if (a.PaneType == 2 && a.TableType == 7) {
        r.Kind = PaneKind::PaymentsList;
        r.P[1] = a.Account;
        then = [grid] {
            if (grid != nullptr) {
                SetupPaymentsGridPane(*grid);
            }
        };
    } else if (a.PaneType == 3) {
        r.Kind = PaneKind::WebPage;
        r.Text = a.WebAddress;
    } else {
        // Reached by type 99 and by any combination of answers that no branch above takes.
        r.Kind = PaneKind::Empty;
    }
    // The order matters: the record is stored first because the work in then and the arrangement
    // go by the pane's number, and the old controls are hidden before the pane is arranged. Saving
    // comes last.
    StorePane(page, pane, r);
    if (then) {
        then();
    }
    HideEditedPaneControls(*w, pane);
    ArrangePanes(page, pane, pane, true);
    SavePaneToRegistry();
}

void ApplyPaneSetting()
{
    FrmMain* w = MainWindow();
    const int pane = ListsState().EditedPane;
    if (!OnDashboardPage(w) || pane < 1 || pane > kPanesPerPage) {
        return;
    }
    const int page = w->MainView;
    const PaneWizardAnswers& a = Answers();
    DashboardPaneRecord r = GetPaneRecord(page, pane);
    bool changed = true;
    if (IsFundGridPane(a)) {
        // The settings page offered funds here, so Setting has no bearing and the fund goes
        // straight into P[1].
        r.P[1] = a.FundID;
    } else {
        const bool seriesGraph = r.Kind >= PaneKind::RatesGraph && r.Kind <= PaneKind::FundYieldBars;
        switch (a.Setting) {
        case 1:
            // The colour's place depends on the kind: P[2] for monthly bars, P[4] for series
            // graphs, where P[2] and P[3] can hold the second currency and the rate source.
            if (r.Kind == PaneKind::MonthlyBars) {
                r.P[2] = a.Colour;
            } else if (seriesGraph) {
                r.P[4] = a.Colour;
            } else {
                changed = false;
            }
            break;
        case 2:
            if (r.Kind == PaneKind::MonthlyBars) {
                r.P[3] = a.BarStyle;
            } else {
                changed = false;
            }
            break;
        case 3:
            // The same field in which Wizard13Finished puts the rate source from the settings for
            // a new currency pane.
            r.P[3] = a.RateSourceChoice;
            break;
        case 4:
            // Grids keep the currency in P[4]; trees keep it in P[5], since their P[2] to P[4]
            // hold the period and its two months.
            if (r.Kind == PaneKind::DataGrid) {
                r.P[4] = a.CurrencyChoice;
            } else if (r.Kind == PaneKind::CategoryTree) {
                r.P[5] = a.CurrencyChoice;
            } else {
                changed = false;
            }
            break;
        case 5:
            r.P[2] = a.FundMeasure;
            break;
        case 6:
            r.P[2] = a.Period;
            r.P[3] = a.FirstMonth;
            r.P[4] = a.LastMonth;
            break;
        case 9:
            r.P[2] = a.ChartStart;
            // Stored as a whole day number; a fraction of the day is cut off.
            r.P[3] = qint32(a.ChartStartDate);
            break;
        case 10:
            r.P[1] = a.FundID;
            break;
        case 12:
            r.Text = a.WebAddress;
            break;
        default:
            changed = false;
            break;
        }
    }
    // Without a field to change, the pane is neither stored, arranged nor saved.
    if (!changed) {
        return;
    }
    StorePane(page, pane, r);
    ArrangePanes(page, pane, pane, true);
    SavePaneToRegistry();
}

void SchedulePaneSeriesDownload(qint32 seriesKind, qint32 p1, qint32 p2, qint32 p3)
{
    PaneWizardAnswers& a = Answers();
    // Answer 1 is the yes row of the offer. Fund series, kind 6, make no request.
    if (a.ScheduleDownload != 1 || seriesKind < 1 || seriesKind > 5) {
        return;
    }
    // Looked up again with the pane's real parameters, because the status behind the offer was
    // taken at rate source 1 for a currency pair.
    const quint8 status = GetFinanceSeriesStatus(seriesKind, p1, p2, p3);
    a.SeriesStatus = status;
    // With any other status nothing is added, which keeps a second request for the same series
    // from being made.
    if (status != kSeriesDataOnly && status != kSeriesNeither) {
        return;
    }
    AddSyncSchedule(SiteRequestType::FinanceBase + seriesKind, p1, p2, p3, QString());
    if (Shell().CurrentScreenType == kSyncListScreen) {
        ShowScreen();
    }
    if (DataStore().SyncTableOpen) {
        ShellServices().SchedulerRun();
    }
}

void RegisterPaneWizard()
{
    WizardKindModule kind;
    kind.PageCount = kPaneWizardPageCount;
    kind.FirstPage = 1;
    // The engine's two flags are not used: a page is drawn the same way whatever they say.
    kind.ShowPage = [](bool, bool) { ShowPaneWizardPage(); };
    kind.Next = [] { PaneWizardNext(); };
    kind.Back = [] { PaneWizardBack(); };
    kind.ListClick = [](int list) { Wizard13_Click(list); };
    kind.Finish.ReturnScreen = true;
    kind.Finish.RestoreTextBox = true;
    kind.Finish.TitleLineClicksOn = true;
    kind.OwnFinish = [](bool fixBackForm, bool makeChanges) { OwnFinish(fixBackForm, makeChanges); };
    kind.PlaceControls = [](int page) { PlacePaneWizardControls(page); };
    RegisterWizardKind(kPaneWizard, std::move(kind));
}

void InstallPaneWizard()
{
    ListServices().StartPaneWizard = [](QPoint place) { StartPaneWizardAt(place); };
    // Reads the answer at the time of the call, so the detail editor sees the current pane type
    // and not the one at installation.
    DetailServices().PaneWizardChoice = [] { return int(Answers().PaneType); };
}
