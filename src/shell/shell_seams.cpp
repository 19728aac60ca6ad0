/*
 * Keeps the table of replaceable functions through which the shell reaches other subsystems,
 * together with the state records they share. ResetShellSeams fills the table with placeholders
 * and blanks the records; before that the slots are empty, and calling an empty std::function
 * throws. Owners then assign their own functions through ShellServices(), so a later reset takes
 * those out again. Many placeholders only append a line to the call log, while some do a small
 * piece of real work on the shared state or the main window.
 */
#include "shell/shell_seams.h"

#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/settings_screens.h"
#include "shell/shell_state.h"
#include "shell/init_stages.h"

#include "datastore/settings_store.h"
#include "foundation/widgets/canvas.h"
#include "language/languages.h"

namespace {

ShellSeams g_seams;
ListPageState g_listPage;
ListFilters g_filters;
WizardStateRecord g_wizard;
FirstRunAnswersRecord g_answers;
QStringList g_calls;

// A placeholder that only says it was called.
std::function<void()> Logged(const char* name)
{
    // Only the pointer is captured, not the text, so the name must outlive the function; the
    // string literals passed here do.
    return [name] { g_calls << QString::fromLatin1(name); };
}

// Builds a placeholder that logs its name with its arguments as numbers: 2 and 0 passed to
// RefreshList become "RefreshList(2,0)". A bool is written as 1 or 0, also where the slot takes a
// bool and the template names int. Slots with text or object parameters need a lambda of their
// own.
template <typename... Args>
std::function<void(Args...)> LoggedWith(const char* name)
{
    return [name](Args... args) {
        QStringList parts;
        (parts << ... << QString::number(args));
        g_calls << QString::fromLatin1(name) + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    };
}

// A button of a top bar as a tab: cut upper corners, a bottom edge only
// when it is not the marked one.
void DrawTabFrame(OVCanvas& canvas, bool marked, int x1, int y1, int x2, int y2)
{
    canvas.SetPenColor(marked ? 0 : 0x808080);
    // The outline starts at the bottom left and runs clockwise, with each upper corner cut by 3
    // pixels. For x1 = 10, y1 = 0 and x2 = 50 the left edge stops at (10,3), the cut leads to
    // (13,0), the top runs to (47,0) and the second cut ends at (50,3).
    canvas.DrawLine(x1, y2, x1, y1 + 3);
    canvas.DrawLine(x1, y1 + 3, x1 + 3, y1);
    canvas.DrawLine(x1 + 3, y1, x2 - 3, y1);
    canvas.DrawLine(x2 - 3, y1, x2, y1 + 3);
    canvas.DrawLine(x2, y1 + 3, x2, y2 + 1);
    if (!marked) {
        canvas.DrawLine(x1, y2, x2, y2);
    }
}

// Gives every slot of ShellSeams something callable. A slot added to the struct needs its line
// here too, or calling it before its owner has installed a function throws.
ShellSeams Placeholders()
{
    ShellSeams s;
    s.DrawToolbarFrames = Logged("DrawToolbarFrames");
    s.DrawToolbarButtons = Logged("DrawToolbarButtons");
    s.DrawToolbarIcon = LoggedWith<int>("DrawToolbarIcon");
    // Keeps the state instead of logging it, because SettingsToolbarClick reads it back to decide
    // whether a button may page. Numbers outside 1 to 8 are ignored, which also keeps the write
    // inside the nine entries.
    s.SetToolbarButtonState = [](int button, int state) {
        if (button >= 1 && button <= 8) {
            g_listPage.ToolbarButtonStates[std::size_t(button)] = quint8(state);
        }
    };
    s.SetColumnPositions = Logged("SetColumnPositions");
    s.SetListCursorCount = Logged("SetListCursorCount");
    s.DrawScreenPicture = Logged("DrawScreenPicture");
    s.ScreenPicture = [](qint32, int& bottomMargin) {
        // The margin is an output, so it is set even though there is no picture; the caller's
        // variable would otherwise keep its old value.
        bottomMargin = 0;
        return QImage();
    };
    s.DrawTopButtonFrame = [](int, bool marked, OVCanvas& canvas, int x1, int y1, int x2, int y2) {
        DrawTabFrame(canvas, marked, x1, y1, x2, y2);
    };
    s.RedrawToolbar = Logged("RedrawToolbar");
    s.RedrawTitleLine = Logged("RedrawTitleLine");
    s.DrawCurrencyLine = [](int y, bool withSync) {
        g_calls << QStringLiteral("DrawCurrencyLine(%1,%2)").arg(y).arg(withSync ? 1 : 0);
    };
    s.ForgetCurrencyLine = Logged("ForgetCurrencyLine");
    s.SetPaymentsCurrency = Logged("SetPaymentsCurrency");
    s.ResetViewState = Logged("ResetViewState");
    s.ShowAccountPayments = Logged("ShowAccountPayments");
    s.RefreshList = LoggedWith<int, int>("RefreshList");
    s.ShowPaymentsMonth = [](int mode, double date) {
        // The date is written without decimals, so 45292.0 is logged as 45292.
        g_calls << QStringLiteral("ShowPaymentsMonth(%1,%2)").arg(mode).arg(date, 0, 'f', 0);
    };
    // The settings screens' paging is the shell's own; other screens only
    // log.
    s.ToolbarButtonClick = [](int x) {
        // A click taken by a settings screen leaves no entry in the log, even when it hit no
        // button.
        if (!SettingsToolbarClick(x)) {
            g_calls << QStringLiteral("ToolbarButtonClick(%1)").arg(x);
        }
    };
    s.ShiftPeriod = LoggedWith<int>("ShiftPeriod");
    s.ConnectMainCanvasInput = [](OVCanvas&) { g_calls << QStringLiteral("ConnectMainCanvasInput"); };
    s.SetMaxRecInPage = [] {
        // The page size is really computed here, since the settings screens' paging depends on it.
        ComputeMaxRecInPage();
        g_calls << QStringLiteral("SetMaxRecInPage");
    };
    s.ValidatePeriod = LoggedWith<int>("ValidatePeriod");
    s.ChosenRatesPair = [](qint32& currency1, qint32& currency2, qint32& rateSource) {
        currency1 = 0;
        currency2 = 0;
        rateSource = 0;
    };
    s.ChosenFinanceItem = [](int) { return qint32(0); };
    s.CategoryFilter = [] { return qint32(0); };
    s.AccountBalance = [](bool& known, double& amount) {
        // Tells the caller that the amount of 0 below is not a real balance.
        known = false;
        amount = 0;
    };

    s.CancelDetailedWindow = [] {
        g_calls << QStringLiteral("CancelDetailedWindow");
        // The call is logged even when there is no main window yet; only the hiding needs one.
        if (FrmMain* w = MainWindow()) {
            w->DetailedCanvas->hide();
        }
    };
    s.LoadPictures = Logged("LoadPictures");
    s.UseHebrewInput = [] { return false; };
    s.ForgetActionsDetailLayout = Logged("ForgetActionsDetailLayout");
    s.SetTextChangeArmed = LoggedWith<int>("SetTextChangeArmed");
    s.IsCaptionReversalNeeded = [] { return false; };
    s.DeleteRecord = Logged("DeleteRecord");
    s.CancelDeleteRecord = Logged("CancelDeleteRecord");
    s.DeletePaymentAction = Logged("DeletePaymentAction");
    s.FixPaymentsRow = LoggedWith<int>("FixPaymentsRow");
    s.ResortCategoriesByName = [](bool boxTicked) {
        g_calls << QStringLiteral("ResortCategoriesByName");
        if (boxTicked) {
            SaveDefault(40, 1);
        }
    };
    s.NeverSortCategories = [](bool boxTicked) {
        g_calls << QStringLiteral("NeverSortCategories");
        if (boxTicked) {
            SaveDefault(40, 2);
        }
    };
    s.SaveDetailedRecord = Logged("SaveDetailedRecord");
    s.SplitRecurringAction = Logged("SplitRecurringAction");
    s.GetDetailWindowTitle = [] { return QString(); };
    s.PaintDetailHelp = Logged("PaintDetailHelp");
    s.OpenDetailWindow = Logged("OpenDetailWindow");
    s.ReloadSelectedRecord = Logged("ReloadSelectedRecord");
    s.OpenPaymentAction = Logged("OpenPaymentAction");
    s.ConnectDetailInput = [](FrmMain&) { g_calls << QStringLiteral("ConnectDetailInput"); };
    s.ConnectHandheldMenu = [](FrmMain&) { g_calls << QStringLiteral("ConnectHandheldMenu"); };

    // Without the wizards the first run asks nothing: straight to the main
    // start-up.
    s.ShowWizardStep = [](bool forward, bool keepScroll) {
        g_calls << QStringLiteral("ShowWizardStep(%1,%2)").arg(int(forward)).arg(int(keepScroll));
        // Other kinds of wizard are only logged. For kind 1 the main start-up runs inside this
        // call, so it is over before the caller of ShowWizardStep goes on.
        if (WizardState().Kind == 1) {
            InitMainForm();
        }
    };
    s.WizardFinished = LoggedWith<bool, bool>("WizardFinished");
    s.StartPageLayoutWizard = LoggedWith<int, int>("StartPageLayoutWizard");
    s.WizardNext = Logged("WizardNext");
    s.WizardBack = Logged("WizardBack");
    s.PlaceWizardControls = Logged("PlaceWizardControls");
    s.WizardListClick = LoggedWith<int>("WizardListClick");
    s.FileChooserClick = LoggedWith<int, int>("FileChooserClick");
    s.ImportClick = Logged("ImportClick");
    s.ExportClick = Logged("ExportClick");
    s.PrintMenuClick = Logged("PrintMenuClick");
    s.PrepareWizardStart = Logged("PrepareWizardStart");
    s.StartWizardKind = LoggedWith<int, int, int>("StartWizardKind");
    s.StartDetailFieldsWizard = Logged("StartDetailFieldsWizard");
    s.StartCategorySetsWizard = Logged("StartCategorySetsWizard");
    s.StartListColumnsWizard = Logged("StartListColumnsWizard");
    s.StartActionPaymentsWizard = Logged("StartActionPaymentsWizard");
    s.ActionsTotalWizard = Logged("ActionsTotalWizard");
    s.JumpToChosenDate = LoggedWith<int>("JumpToChosenDate");
    s.ValidateChosenLanguage = [](platform::ListControl&, const QString& language) {
        return CheckChosenLanguage(language);
    };
    s.DrawWizardStepArrows = Logged("DrawWizardStepArrows");
    s.RunTemplateExport = Logged("RunTemplateExport");
    s.DeleteCategorySet = Logged("DeleteCategorySet");
    s.RollbackLeftoverWorkCopies = Logged("RollbackLeftoverWorkCopies");
    s.GetWizardTitle = [] { return QString(); };

    s.LoadPageStructure = Logged("LoadPageStructure");
    s.PageLayout = [](int) { return std::array<quint8, 3>{3, 2, 9}; };
    s.HideAllPanes = [] {
        // May run before the main window exists, and then does nothing. Unlike its neighbours, it
        // writes no log entry.
        if (FrmMain* w = MainWindow()) {
            w->HidePaneControls();
        }
    };
    s.ClearDashboardPanes = [] {
        g_calls << QStringLiteral("ClearDashboardPanes");
        // Goes through the installed table, not the local one being filled, so an owner's
        // HideAllPanes is used once it has been installed.
        ShellServices().HideAllPanes();
    };
    s.ArrangePagePanes = LoggedWith<int, int>("ArrangePagePanes");
    s.ArrangePanes = LoggedWith<int, int, int, int>("ArrangePanes");
    s.SetupDashboardPanes = Logged("SetupDashboardPanes");
    s.RefreshGridPanes = Logged("RefreshGridPanes");
    s.NavigateWebPanes = Logged("NavigateWebPanes");
    s.DrawYieldsComparison = Logged("DrawYieldsComparison");
    s.ShowChartScreen = LoggedWith<qint32>("ShowChartScreen");
    s.ShowPersonsBar = Logged("ShowPersonsBar");
    s.DrawForecast = Logged("DrawForecast");
    s.DrawCategoriesReport = [](double periodStart, double periodEnd) {
        g_calls << QStringLiteral("DrawCategoriesReport(%1,%2)").arg(periodStart, 0, 'f', 0).arg(periodEnd, 0, 'f', 0);
    };

    s.SchedulerRun = Logged("SchedulerRun");
    s.FinishRun = Logged("FinishRun");
    s.ReleaseRequestSlots = Logged("ReleaseRequestSlots");
    s.GetRefSiteQuery = [] { return QString(); };
    s.OnlineUpgradeClick = Logged("OnlineUpgradeClick");
    s.OnLineHelpClick = Logged("OnLineHelpClick");
    s.UpdateSiteClick = Logged("UpdateSiteClick");
    s.InternetSyncClick = Logged("InternetSyncClick");
    s.StartQuestionWizard = Logged("StartQuestionWizard");
    s.StartSiteUploadWizard = Logged("StartSiteUploadWizard");
    s.WriteWizardStatusLine = [](const QString& text) {
        g_calls << QStringLiteral("WriteWizardStatusLine(%1)").arg(text);
    };

    return s;
}

}  // namespace

// Hands out the table itself, so an assignment to a slot takes effect for the next call through
// it. The reference stays valid across a reset, which assigns into the same object.
ShellSeams& ShellServices()
{
    return g_seams;
}

// Must not be called from within a slot's function, because the assignment destroys the function
// that is still running. Owners have to install theirs after this call, not before.
void ResetShellSeams()
{
    g_seams = Placeholders();
    // Empties the row lists as well, so references to their entries do not survive. MaxRecInPage
    // returns to 0, which makes the settings screens compute it again.
    g_listPage = ListPageState{};
    // The blank state is not all zeros: AccountFilter goes back to -9999, every account.
    g_filters = ListFilters{};
    // Kind returns to 0, so the ShowWizardStep placeholder does not enter the main start-up until
    // Kind is set to 1 again.
    g_wizard = WizardStateRecord{};
    g_answers = FirstRunAnswersRecord{};
    g_calls.clear();
}

// One record shared by the list code: DrawSettingsScreen writes the painted rows and the page
// here, and SettingsToolbarClick reads the bar's state from it.
ListPageState& ListPage()
{
    return g_listPage;
}

ListFilters& ListFilterValues()
{
    return g_filters;
}

WizardStateRecord& WizardState()
{
    return g_wizard;
}

FirstRunAnswersRecord& FirstRunAnswers()
{
    return g_answers;
}

// Can be changed by the caller, so a test may clear it between two steps and look only at the
// calls that follow.
QStringList& PlaceholderShellCalls()
{
    return g_calls;
}
