// The shell's calls into the subsystems above it and into its own later
// parts: the list screens, the record detail editor, the wizards, the
// analysis screens and dashboard, internet sync, the button bars and hints,
// the menu handlers. Each is reset to its placeholder by ResetShellSeams;
// its owner installs its own. A placeholder does the least that is asked of
// it and writes its name into PlaceholderShellCalls(), so tests see the
// order of the calls.
#pragma once

#include "platform/ui/list_control.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

class OVCanvas;
class FrmMain;

// The list screens' paging and selection state that the shell reads and
// resets. The list screens own it.
struct ListPageState {
    int SelectedRow = -1;
    int SelectedCount = 0;
    // The selected row's record ID and list cursor.
    qint32 SelectedRecordID = 0;
    quint8 SelectedCursor = 0;
    // The row after the page's last, counted from row 0: the column
    // header row, when hints are shown, is row 0.
    int RowsPainted = 0;
    // Per painted row: its record ID, its amount and whether that is known.
    std::vector<qint32> RowRecordIds;
    std::vector<double> RowAmounts;
    std::vector<bool> RowAmountsKnown;
    // Page marks of the first cursor.
    bool AtEnd = false;
    bool AtStart = false;
    // The x bounds of the title line's selectors: selector n lies between
    // bounds n - 1 and n. The title line fills them.
    std::array<qint16, 8> TitleSelectorBounds{};
    // The Payments screen: the chosen account (0 none), its currency (0 not
    // known yet) and the shown month.
    qint32 PaymentsAccount = 0;
    qint32 PaymentsCurrency = 0;
    // The payment row the Payments screen's row menu holds (0 none).
    qint32 HeldPaymentRecord = 0;
    quint8 HeldPaymentStatus = 0;
    qint32 HeldPaymentAccount = 0;
    quint8 PaymentsMonth = 0;
    int PaymentsYear = 0;
    qint32 LastShownPaymentsAccount = 0;
    // The screen to return to after the detail window (0 none).
    qint32 ReturnScreen = 0;
    bool BottomBarDrawn = false;
    bool BottomBarActive = false;
    // The states of the bottom bar's buttons 1 to 8 (entry 0 unused):
    // 0 normal, 1 pressed, 2 disabled.
    std::array<quint8, 9> ToolbarButtonStates{};
    // Press flags of the popup canvas and of the detail window.
    bool PanelPressed = false;
    bool DetailPressed = false;
    quint8 MyFavoritesSubScreen = 1;
    // The Options and System Status screens: their first row and the page
    // shown (0 the first).
    int SettingsFirstRow = 0;
    int SettingsPage = 0;
    // Rows per page of the list screens and the space left under the last
    // full row (SetMaxRecInPage).
    int MaxRecInPage = 0;
    int ListSpareHeight = 0;
    // The date of the Balances screen.
    double BalanceDate = 0;
};

// The filters of the list screens, which their title-line selectors show and
// change; the list screens own them. The Payments account and the Balances
// date are kept in ListPageState.
struct ListFilters {
    // An AccountID, -1 to -3 an account type, -9999 every account.
    qint32 AccountFilter = -9999;
    qint32 CategoryFilter = 0;
    qint32 SyncListFilter = 0;
    // The country of each finance sub-screen's item list (1 to 6; entry 0 unused).
    std::array<qint32, 7> FinanceCountry{};
    qint32 YieldsCountry = 0;
    qint32 YieldsFundType = 1;
    qint32 RatesSource = 0;
    qint32 OptionGroup = 0;
    // The text-filter kind of the Actions list (0 none), the text its kinds
    // 1 to 4 and 8 compare, the value of its kinds 5, 6, 7 and 9, and the
    // personal field of kind 8.
    qint32 ActionsTextFilterKind = 0;
    QString ActionsFilterText;
    qint32 ActionsFilterValue = 0;
    qint32 FilterColumnID = 0;
    // The finance screen's two currencies of the rates sub-screen, and the
    // item chosen on each sub-screen 2 to 6 (entries 0 and 1 unused).
    std::array<qint32, 2> RateCurrencyIDs{};
    std::array<qint32, 7> FinanceItemIDs{};
    // The person whose monthly bars the person bar chart shows (0 all).
    qint32 PersonFilter = 0;
};

// The step dialog's state; the wizards own it.
struct WizardStateRecord {
    int Kind = 0;
    int PageCount = 0;
    int Page = 0;
    bool FrameShown = false;
    bool CheckBox = false;
    // The page's geometry the detail window's press dispatch reads: the
    // Back/Next row top, the Next and Back left edges (both 35 wide), the
    // file chooser header and the origin of the layout thumbnails.
    int ButtonsTop = -1000;
    int NextLeft = -1000;
    int BackLeft = -1000;
    bool BackShown = false;
    int FileChooserLeft = 0;
    int FileChooserRight = -1;
    int FileChooserTop = 0;
    int FileChooserBottom = -1;
    int LayoutThumbsX = 0;
    int LayoutThumbsY = 0;
    // A variant of the kind its starter chose (the filter value's kind).
    int SubKind = 0;
    // The screen shown when the first of a chain of wizards started.
    qint32 ReturnScreen = 0;
    // Next drawn active; a press on Next reaches the wizard either way.
    bool NextEnabled = false;
    // Line positions from the top of the page area: where a long page's
    // text starts (negative while scrolled), just below its last line, and
    // the page's text box.
    int PageTextTop = 0;
    int PageTextEnd = 0;
    int TextBoxLine = 0;
    // The next frame stands at this point of the window, not centred.
    bool AnchorPending = false;
    int AnchorTop = 0;
    int AnchorLeft = 0;
    // The pane wizard's first page: 1 for an existing pane, 2 for a new one.
    int PaneWizardFirstPage = 0;
};

// The first-run wizard's answers; the wizards own them.
struct FirstRunAnswersRecord {
    // The chosen country (its number in language section 49, 0 none) and
    // interface language ("" none).
    qint32 Country = 0;
    QString Language;
    qint32 Currency = 0;
    qint32 BirthYear = 0;
    int CountryListTop = -1;
    int LanguageListTop = -1;
    int CurrencyListTop = -1;
};

struct ShellSeams {
    // --- list screens ---
    std::function<void()> DrawToolbarFrames;
    std::function<void()> DrawToolbarButtons;
    std::function<void(int code)> DrawToolbarIcon;
    // Placeholder: the state is kept in ListPageState.
    std::function<void(int button, int state)> SetToolbarButtonState;
    std::function<void()> SetColumnPositions;
    std::function<void()> SetListCursorCount;
    std::function<void()> DrawScreenPicture;
    // The picture of a screen (empty when it has none) and the margin under
    // it. Placeholder: no picture.
    std::function<QImage(qint32 screenType, int& bottomMargin)> ScreenPicture;
    // The frame of a button of a top bar, marked or not. Placeholder: a tab
    // with cut corners, open at the bottom when marked.
    std::function<void(int index, bool marked, OVCanvas& canvas, int x1, int y1, int x2, int y2)> DrawTopButtonFrame;
    // The bottom bar drawn again whole (frames, buttons, strip) after a
    // font or language change.
    std::function<void()> RedrawToolbar;
    std::function<void()> RedrawTitleLine;
    std::function<void(int y, bool withSync)> DrawCurrencyLine;
    // The currency line counts as not drawn (its next drawing is whole).
    std::function<void()> ForgetCurrencyLine;
    std::function<void()> SetPaymentsCurrency;
    std::function<void()> ResetViewState;
    std::function<void()> ShowAccountPayments;
    std::function<void(int startMode, int output)> RefreshList;
    std::function<void(int mode, double date)> ShowPaymentsMonth;
    std::function<void(int x)> ToolbarButtonClick;
    std::function<void(int x)> ShiftPeriod;
    // The main canvas's presses, moves and releases handed to the list
    // screens; called once, when the main window is made.
    std::function<void(OVCanvas& canvas)> ConnectMainCanvasInput;
    std::function<void()> SetMaxRecInPage;
    std::function<void(bool startChanged)> ValidatePeriod;
    // The finance screen's chosen exchange-rate pair and rate source, and
    // the item chosen on sub-screens 2 to 5. Placeholders: none (0).
    std::function<void(qint32& currency1, qint32& currency2, qint32& rateSource)> ChosenRatesPair;
    std::function<qint32(int subMode)> ChosenFinanceItem;
    // The category filter of the chart screens (0 none). Placeholder: none.
    std::function<qint32()> CategoryFilter;
    // The balance of the account in the Accounts record buffer at the
    // balance date, in the display currency, as a number. Placeholder:
    // unknown.
    std::function<void(bool& known, double& amount)> AccountBalance;

    // --- record detail editor ---
    std::function<void()> CancelDetailedWindow;
    std::function<void()> LoadPictures;
    // True when text typed into the current detail field runs right to left.
    std::function<bool()> UseHebrewInput;
    // The Actions detail layout is built again at its next opening.
    std::function<void()> ForgetActionsDetailLayout;
    // The detail text box's change handling on or off.
    std::function<void(bool armed)> SetTextChangeArmed;
    // Whether the panel's button captions are reversed for display.
    // Placeholder: no.
    std::function<bool()> IsCaptionReversalNeeded;
    // The answers of the message panel that belong to the record editor,
    // the list screens and the category tree. Placeholders only log; those
    // of the category sort store setting 40 when the box was ticked (1
    // always by name, 2 never).
    std::function<void()> DeleteRecord;
    std::function<void()> CancelDeleteRecord;
    std::function<void()> DeletePaymentAction;
    std::function<void(int row)> FixPaymentsRow;
    std::function<void(bool boxTicked)> ResortCategoriesByName;
    std::function<void(bool boxTicked)> NeverSortCategories;
    // The detail window's OK, saving the record.
    std::function<void()> SaveDetailedRecord;
    // Splits the repeating action of the selected payment at its date.
    std::function<void()> SplitRecurringAction;
    std::function<void()> OpenDetailWindow;
    // The detail window's title, and its current page written as help text
    // into the help panel. Placeholders: empty; only logs.
    std::function<QString()> GetDetailWindowTitle;
    std::function<void()> PaintDetailHelp;
    std::function<void()> ReloadSelectedRecord;
    std::function<void()> OpenPaymentAction;
    // The detail canvas's and the popup lists' presses handed to the detail
    // editor; called once, when the main window is made.
    std::function<void(FrmMain& window)> ConnectDetailInput;
    // The handheld transfer's File menu items connected; called once, when
    // the main window is made.
    std::function<void(FrmMain& window)> ConnectHandheldMenu;

    // --- wizards ---
    // The current page shown; keepScroll keeps a long page's scroll.
    std::function<void(bool forward, bool keepScroll)> ShowWizardStep;
    std::function<void(bool fixBackForm, bool makeChanges)> WizardFinished;
    // The step dialog's arrows drawn again after a panel closed over it.
    std::function<void()> DrawWizardStepArrows;
    // A template's export run after its overwrite question was answered
    // yes (the export dialog's template page).
    std::function<void()> RunTemplateExport;
    std::function<void()> DeleteCategorySet;
    // What a detail window cut short left in the child tables, undone when
    // a data folder is opened.
    std::function<void()> RollbackLeftoverWorkCopies;
    // The step dialog's title. Placeholder: empty.
    std::function<QString()> GetWizardTitle;
    // The page-layout wizard of a dashboard page, started at a click of the
    // view bar.
    std::function<void(int x, int y)> StartPageLayoutWizard;
    // The step dialog's Next and Back, its controls placed again after the
    // window moved, a popup-list choice on its page, a press on its file
    // chooser header, the common start, and the wizards started from the
    // lists and the detail window. Placeholders record the call only.
    std::function<void()> WizardNext;
    std::function<void()> WizardBack;
    std::function<void()> PlaceWizardControls;
    std::function<void(int listIndex)> WizardListClick;
    std::function<void(int x, int y)> FileChooserClick;
    // The Tools menu's Import and Export: the two transfer wizards.
    std::function<void()> ImportClick;
    std::function<void()> ExportClick;
    // The File menu's Print: the shown screen on the printer. Placeholder
    // records the call only.
    std::function<void()> PrintMenuClick;
    std::function<void()> PrepareWizardStart;
    std::function<void(int kind, int pages, int page)> StartWizardKind;
    std::function<void()> StartDetailFieldsWizard;
    std::function<void()> StartCategorySetsWizard;
    std::function<void()> StartListColumnsWizard;
    std::function<void()> StartActionPaymentsWizard;
    std::function<void()> ActionsTotalWizard;
    std::function<void(int listIndex)> JumpToChosenDate;
    // Whether a language chosen in a list can be shown (a language the
    // program knows, its table present and current, its font there); a
    // refusal shows its reason and deselects the list's selected row.
    // Placeholder: the table check without the font check.
    std::function<bool(platform::ListControl& list, const QString& language)> ValidateChosenLanguage;

    // --- analysis and dashboard ---
    std::function<void()> LoadPageStructure;
    // Three layout codes of a dashboard page (1 to 3). Placeholder: 3/2/9.
    std::function<std::array<quint8, 3>(int page)> PageLayout;
    std::function<void()> HideAllPanes;
    // Blanks the panes shown (a data folder reopened under the detail
    // window). Placeholder: HideAllPanes.
    std::function<void()> ClearDashboardPanes;
    std::function<void(int page, bool redraw)> ArrangePagePanes;
    std::function<void(int page, int firstPane, int lastPane, bool redraw)> ArrangePanes;
    std::function<void()> SetupDashboardPanes;
    std::function<void()> RefreshGridPanes;
    std::function<void()> NavigateWebPanes;
    std::function<void()> DrawYieldsComparison;
    // The menu handler of a chart screen (31 to 34) draws it again.
    std::function<void(qint32 screenType)> ShowChartScreen;
    // Screen 35 shown again; the forecast (31) drawn again under its title.
    std::function<void()> ShowPersonsBar;
    std::function<void()> DrawForecast;
    // Computes and paints on the main canvas the report by categories (or the
    // budget status) for the period.
    std::function<void(double periodStart, double periodEnd)> DrawCategoriesReport;

    // --- internet sync ---
    std::function<void()> SchedulerRun;
    std::function<void()> FinishRun;
    // Lets go of every request slot (none in use).
    std::function<void()> ReleaseRequestSlots;
    // The query that names this build to the site's pages. Placeholder: none.
    std::function<QString()> GetRefSiteQuery;
    // The site menu items: Help's OnlineUpgrade and OnLineHelp, Tools'
    // UpdateSite and InternetSync. Placeholders record the call only.
    std::function<void()> OnlineUpgradeClick;
    std::function<void()> OnLineHelpClick;
    std::function<void()> UpdateSiteClick;
    std::function<void()> InternetSyncClick;
    // The question and site-upload step dialogs on their first page, and a
    // request's status written on the top line of the upload page.
    // Placeholders record the call only.
    std::function<void()> StartQuestionWizard;
    std::function<void()> StartSiteUploadWizard;
    std::function<void(const QString& text)> WriteWizardStatusLine;
};

ShellSeams& ShellServices();
void ResetShellSeams();

// The placeholders' own state: the list screens' page state, the wizard's
// state and answers, and the names of the placeholder calls in order.
ListPageState& ListPage();
ListFilters& ListFilterValues();
WizardStateRecord& WizardState();
FirstRunAnswersRecord& FirstRunAnswers();
QStringList& PlaceholderShellCalls();
