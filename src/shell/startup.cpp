/*
 * Takes the program from launch to the first wizard step, and down again at the end. StartProgram
 * sets the state, fonts and window; the first activation then runs PrepareMainWindow and StartUp,
 * which opens the data folder or asks for one. OpenDataAndStartWizard reads the settings and
 * starts wizard kind 1. Both ways of ending shown here, CloseOtherWindowsAndUnload and
 * EndOnShutdownSignal, meet in FrmMainUnload, which does its work once per start.
 */
#include "shell/startup.h"

#include "shell/button_bars.h"
#include "shell/damage_report.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/menu_handlers.h"
#include "shell/program_folder.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include "datastore/datastore_state.h"
#include "datastore/kept_values.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/setting_defaults.h"
#include "datastore/table_catalogue.h"
#include "foundation/color_values.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "foundation/site_address.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/languages.h"
#include "platform/runtime/font_manager.h"
#include "platform/tablestore/tablestore.h"

#include <QApplication>
#include <QFontDatabase>

#include <memory>

namespace db = AFCoreDatabase;

namespace {

// Owns the window. MainWindow() hands out a plain pointer to the same object, so the two must be
// set and cleared together.
std::unique_ptr<FrmMain> g_window;
// Set by the first unload and cleared by StartProgram, so a second unload does nothing.
bool g_unloaded = false;

bool QtOffersAFont()
{
    return !QFontDatabase::families().isEmpty();
}

bool (*g_fontProbe)() = QtOffersAFont;

int TwipsToPixels(int twips)
{
    // The fraction is cut off: at 15 twips per pixel, 5600 twips give 373 pixels and 6500 give
    // 433.
    return int(twips / Shell().TwipsPerPixel());
}

}  // namespace

void SetFontProbeForTest(bool (*probe)())
{
    // Null brings back the real probe, so the pointer can be called without a test.
    g_fontProbe = probe != nullptr ? probe : QtOffersAFont;
}

// The years show two digits, the month as it is: 1999, 12 and 2005 give "99-12/05".
QString FormatYieldsPeriod()
{
    const ShellState& s = Shell();
    const auto twoDigits = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    return twoDigits(s.YieldsFirstYear) + QLatin1Char('-') + QString::number(s.YieldsLastMonth) + QLatin1Char('/') +
           twoDigits(s.YieldsLastYear);
}

void RegisterComponents()
{
    for (const char* file : {"pCom.dll", "AFCore.dll", "comdlg32.ocx", "msFLXGRD.ocx"}) {
        RegisterServer(QString::fromLatin1(file), true);
    }
}

void RepairFontManager()
{
    // The probe is asked again after the registration, and only a second failure is reported.
    RegisterComponents();
    if (!g_fontProbe()) {
        ErrorReport(QStringLiteral("SetFontManager"), 100, QStringLiteral("Backup your data and reinstall Coinharbor."),
                    QStringLiteral("Please report at ") + MakerSiteAddress());
    }
}

void ObtainFontManager()
{
    // Without a single font the repair takes over, and the list of missing faces is not drawn up.
    if (!g_fontProbe()) {
        RepairFontManager();
        return;
    }
    // Said once a start: each face stands in for the missing one from now on.
    const QStringList missing = MissingFaces();
    if (!missing.isEmpty()) {
        ErrorReport(QStringLiteral("SetFontManager"), 20,
                    QStringLiteral("These fonts are missing, others are drawn in their place: ") +
                        missing.join(QStringLiteral(", ")),
                    QStringLiteral("Reinstall Coinharbor to draw every text as designed."));
    }
}

// False only when the program folder could not be prepared; nothing else has been set by then.
// True means the window is shown, while the data is opened later, from the first activation.
bool StartProgram()
{
    if (!PrepareProgramFolder()) {
        return false;
    }
    ShellState& s = Shell();
    g_unloaded = false;
    DataStore().ProductIndex = 5;
    // Stays off while the window is built and sized, so the resize handler does not work on
    // half-set geometry.
    s.ResizeEnabled = false;

    const QString folder1 = GetRegValue(QStringLiteral("Folder1"));
    // The entry counts only with the prefix "&1 " and something after it: "&1 /data" gives
    // "/data". A bare prefix, another text or an empty entry falls back to the program folder.
    DataStore().DataFolder = folder1.startsWith(QStringLiteral("&1 ")) && folder1.size() > 3
                                 ? folder1.mid(3)
                                 : DataStore().ProgramFolder;

    s.BlackColor = 0;
    s.DarkGreyColor = kDarkGreyColor;
    s.LightGreyColor = kLightGreyColor;
    s.YieldsFirstYear = 1999;
    s.YieldsLastYear = 2005;
    s.YieldsLastMonth = 12;
    s.YieldsPeriodText = FormatYieldsPeriod();

    // Has to come before the first CreateFont, so that missing faces are reported before others
    // stand in for them.
    ObtainFontManager();
    platform::FontManager& fonts = platform::FontManagerService();
    s.PlatformFont = fonts.CreateFont(PlatformFaceName(QStringLiteral("DIRide")), 12, 9, 255);
    s.HebrewFont = fonts.CreateFont(PlatformFaceName(QStringLiteral("David")), 12, 31, 255);
    Fonts().CurrentFont = s.PlatformFont;
    FoundationUi().CurrentFont = s.PlatformFont;
    // The font manager is asked which face it really holds; another name means the wanted one was
    // not there.
    s.HebrewFontPresent = fonts.GetFontName(s.HebrewFont) == PlatformFaceName(QStringLiteral("David"));

    Language().ThisVersionDate = DateSerial(2006, 12, 3);
    s.TermsVersionDate = DateSerial(2002, 10, 3);
    s.WrongPasswordCount = 0;
    DataStore().SyncTableOpen = false;

    g_window = std::make_unique<FrmMain>();
    FrmMain& w = *g_window;
    // Must come before show(), as FrmMainActivate does nothing while MainWindow() is null.
    SetMainWindow(&w);
    FoundationUi().MainWindowFont = w.font();
    InstallWindowFrame();
    InstallMenuHandlers();
    InstallButtonBars();
    ShellServices().ConnectMainCanvasInput(*w.MainCanvas);
    ShellServices().ConnectDetailInput(w);
    ShellServices().ConnectHandheldMenu(w);
    // The window as designed: the drawing area 364 x 343 under the menu bar,
    // a fixed border until the first activation.
    const int menuHeight = w.height() - w.InnerSize().height();
    // The menu height is what the window has beyond its inner area; with 20 pixels of it the
    // window is fixed at 364 x 363.
    w.setFixedSize(364, 343 + menuHeight);

    if (GetWindowsState() == 2) {
        s.ScreenSize = w.InnerSize();
    } else {
        s.ScreenSize = QSize(364, 343);
    }
    // The 38 is the header height set on the next line: 343 - 38 = 305.
    s.WorkHeight = s.ScreenSize.height() - 38;
    s.HeaderHeight = 38;
    w.show();
    return true;
}

void DestroyMainWindow()
{
    if (g_window) {
        // Closed while MainWindow() still points to it, so code run by the close event can reach
        // the window.
        g_window->close();
        g_window.reset();
    }
    SetMainWindow(nullptr);
}

void FrmMainActivate()
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->FirstActivationDone) {
        return;
    }
    // Set before the work, because messages shown during the start can activate the window again,
    // and that call must return early.
    w->FirstActivationDone = true;
    PrepareMainWindow();
    StartUp();
}

void FrmMainDeactivate() {}

void SetDefaultWindowSize()
{
    FrmMain* w = MainWindow();
    w->resize(TwipsToPixels(5600), TwipsToPixels(6500));
}

void PrepareMainWindow()
{
    FrmMain* w = MainWindow();
    w->SeriesTablePrefixes = {QStringLiteral("R"), QStringLiteral("I"), QStringLiteral("H"), QStringLiteral("S"),
                              QStringLiteral("G")};
    // From here the border is sizable.
    w->setMinimumSize(0, 0);
    // setFixedSize had set both limits, so both have to be lifted.
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) {
        // A maximized or minimized window keeps its size, so the resize handler is called by hand,
        // and it works only with this flag set.
        Shell().ResizeEnabled = true;
        FrmMainResize();
        return;
    }
    SetDefaultWindowSize();
}

void StartUp()
{
    SetDefaultKeyboardSize();
    FontsState& fonts = Fonts();
    fonts.ScriptFontName = PlatformFaceName(QStringLiteral("DIRide"));
    fonts.FontPointSize = 12;
    FoundationUi().RightToLeftLayout = false;
    FoundationUi().NegativeSignMarks.clear();
    SetMainCanvasSize();
    SetDefaults();
    FoundationUi().EditRowHeight = 27;
    // Needed before the data-folder page is shown, since ShowDataFolderPage places its box by this
    // height.
    FoundationUi().TextHeight = GetCurrentFontTextHeight(QStringLiteral("gg"));

    if (DataFolderUsable(DataStore().DataFolder)) {
        OpenDataAndStartWizard();
        return;
    }
    TellFolderNotWritable(DataStore().DataFolder);
    WizardStateRecord& wizard = WizardState();
    // Kind 25 is the data-folder page, a dialog of one page. The start stops here until Next
    // brings a usable folder.
    wizard.Kind = 25;
    wizard.PageCount = 1;
    wizard.Page = 1;
    ShellServices().ShowWizardStep(true, false);
}

// Reached from StartUp and, after the data-folder page, from StartPageFinished, so a typed folder
// passes the same checks as a remembered one.
void OpenDataAndStartWizard()
{
    // A folder lost (or taken by another program) since it was tested: the
    // data-folder page again rather than an end without a word.
    if (!DataFolderUsable(DataStore().DataFolder) || !HoldDataFolder(DataStore().DataFolder)) {
        // Holding is tried only on a usable folder, and either failure ends here before any data
        // file is located.
        TellFolderNotWritable(DataStore().DataFolder);
        WizardStateRecord& wizard = WizardState();
        wizard.Kind = 25;
        wizard.PageCount = 1;
        wizard.Page = 1;
        ShellServices().ShowWizardStep(true, false);
        return;
    }
    LocateDataFolderFiles(DataStore().DataFolder);
    // Lost settings would otherwise be made anew, and the first run asked,
    // without a word.
    if (!SettleLostSettings()) {
        // No wizard step is shown in this case, and the settings stay unread.
        return;
    }
    ReadDefaults();
    if (!DataStore().TableFileNames[std::size_t(TableNumber::Defaults)].isEmpty()) {
        ApplyInstallDefaults();
    }
    // The settings just read become the starting answers, so ReadDefaults has to run first.
    FirstRunAnswers().Currency = Settings().HomeCurrencyID;
    FirstRunAnswers().BirthYear = Settings().BirthYear;
    ShellServices().LoadPageStructure();

    ShellState& s = Shell();
    // PrepareMainWindow may have resized the window while the handler was off, so the geometry is
    // taken anew.
    s.ScreenSize = MainWindow()->InnerSize();
    s.WorkHeight = s.ScreenSize.height() - s.HeaderHeight;

    WizardStateRecord& wizard = WizardState();
    wizard.Kind = 1;
    wizard.PageCount = 8;
    wizard.Page = 1;
    wizard.CheckBox = true;
    // From here on the resize handler follows the user; the sizes above are already right.
    s.ResizeEnabled = true;
    FirstRunAnswers().CountryListTop = -1;
    FirstRunAnswers().LanguageListTop = -1;
    FirstRunAnswers().CurrencyListTop = -1;
    ShellServices().ShowWizardStep(true, false);
}

namespace {

// The program's top-level windows that are shown, other than the main one.
QList<QWidget*> OtherOpenWindows()
{
    QList<QWidget*> open;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != MainWindow() && window->isVisible()) {
            open << window;
        }
    }
    return open;
}

}  // namespace

bool CloseOtherWindowsAndUnload()
{
    for (QWidget* window : OtherOpenWindows()) {
        // The first window that refuses stops the ending: those closed before it stay closed, and
        // the data remains open.
        if (!window->close()) {
            return false;
        }
    }
    FrmMainUnload();
    return true;
}

void EndOnShutdownSignal()
{
    for (QWidget* window : OtherOpenWindows()) {
        // Hidden, not closed: hiding sends no close event, so no window can refuse or ask a
        // question.
        window->hide();
    }
    if (FrmMain* window = MainWindow()) {
        window->hide();
    }
    FrmMainUnload();
    QCoreApplication::exit(0);
}

void FrmMainUnload()
{
    if (g_unloaded) {
        return;
    }
    // Set before the steps below, so a call arriving during them returns at once.
    g_unloaded = true;
    // The order matters: tables are closed before the journals are folded, the restamp follows the
    // fold, and the folder is released last, so no other program can take it while its files are
    // still being written.
    CloseDataFolderTables();
    CloseLanguageTable();
    // Every journal folded into its table, so the files stand complete.
    db::CheckpointDatabases();
    KeptValuesFile::RestampAfterFold();
    ReleaseDataFolder();
}
