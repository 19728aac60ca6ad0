#include "shell/init_stages.h"

#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/damage_report.h"
#include "shell/frm_main.h"
#include "shell/keyboard_input.h"
#include "shell/language_change.h"
#include "shell/menu_handlers.h"
#include "shell/message_actions.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"
#include "shell/window_services.h"

#include "datastore/category_tree.h"
#include "datastore/data_verification.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/platform_helpers.h"
#include "foundation/widgets/window_helpers.h"
#include "foundation/registry.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/keyboard_rows.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "language/menu_captions.h"
#include "language/widgets/soft_keyboard.h"
#include "language/text_direction.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "textconversion/stored_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

// Set on the window once the start has placed it on the screen.
constexpr char kPlacedOnScreen[] = "placedOnScreen";

// The funds compared on the yields comparison, three fund types for each of
// eight bar groups.
constexpr std::array<qint32, 24> kStartFundChoices = {153, 154, 155, 101, 386, 237, 253, 396,
                                                      239, 106, 399, 241, 256, 356, 248, 444,
                                                      456, 152, 326, 579, 242, 486, 182, 246};

void Stage(float number)
{
    MainWindow()->StartupStage = number;
}

}  // namespace

void CreateKeyboardObject() {}

void SetDefaultRateSource()
{
    if (Settings().RatesSource == 0) {
        QString name;
        Settings().RatesSource = GetRateSourceName(name, 0);
    }
}

void CheckDavidFontSize()
{
    const QString& name = Settings().CurrentFontName;
    // The saved name is the face this system has.
    if (name.isEmpty() || name == PlatformFaceName(QStringLiteral("David"))) {
        return;
    }
    const int h = GetCurrentFontTextHeight(QStringLiteral("s"));
    const int d = int(LayoutMetrics().RowMetrics[1]) - h;
    Fonts().FontRowFit = d >= 5 ? quint8(-1) : (d < 2 ? 1 : 0);
}

void InitMainForm()
{
    FrmMain& w = *MainWindow();
    ShellState& s = Shell();
    ShellSeams& up = ShellServices();

    Stage(1);
    // A file an import made and then died with is no table: it goes before
    // any stage looks for tables.
    RemoveDataFolderLeftovers(DataStore().DataFolder);
    w.YieldsFundChoices = kStartFundChoices;
    SetLanguageDefaults();

    Stage(2);
    // Closes a table a first run left open, so a second run opens it afresh.
    OpenLanguageOrEnglish();
    SetDefaultRateSource();

    Stage(3);
    CreateKeyboardObject();
    SoftKeyboard().KeyboardLetterMode =
        Settings().LanguageName == QLatin1String("English") ? KeyboardLetters::SmallLatin : KeyboardLetters::Native;

    Stage(4);
    Money().ReuseFreePayments = true;
    WizardState().FrameShown = false;
    DetectDateOrder();
    ListPage().BottomBarDrawn = false;

    Stage(4.1f);
    SetLanguageFonts();
    SelectDisplayFonts();

    Stage(4.2f);
    bool changed = false;
    CheckEncodingChange(false, changed);
    auto& rows = Language().SoftKeyboardLayout;
    rows[0] = QStringLiteral(" 1234567890-");

    Stage(4.21f);
    SetKeyboardRowsForLanguage();

    Stage(4.22f);
    rows[4] = QStringLiteral("qwertyuiop");
    rows[5] = QStringLiteral("asdfghjkl;'");
    rows[6] = QStringLiteral("zxcvbnm,./");
    rows[7] = rows[4].toUpper();
    rows[8] = QStringLiteral("ASDFGHJKL:\"");
    rows[9] = QStringLiteral("ZXCVBNM<>?");

    Stage(4.23f);
    SetReverseTextMode(false);

    Stage(4.24f);
    LoadCommonTexts();

    Stage(4.3f);
    ChangeFont();

    Stage(4.4f);
    SetDefaultSplitterRatios();
    if (w.MainView != 0) {
        ComputeSplitterPositions();
    }
    w.CorvaneCombo->setLayoutDirection(FoundationUi().RightToLeftLayout ? Qt::RightToLeft : Qt::LeftToRight);
    SetMainCanvasHeight(s.WorkHeight);
    w.MainCanvas->show();
    w.ImageStartWizard->hide();
    w.ImageStartWizard->update();
    w.update();
    for (const char* menu : {"File", "View", "Data", "Tools", "Analyst", "Finance", "Help"}) {
        w.MenuAction(QString::fromLatin1(menu))->setVisible(true);
    }
    w.MenuAction(QStringLiteral("StartFile"))->setVisible(false);
    // The minimise and maximise boxes the first-run frame took away come
    // back with the main window's menus.
    SetWindowStyle(&w, 0, 0x30001);
    DrawProgressBar(20, QStringLiteral("Verifying files.."));

    Stage(4.5f);
    // Damaged, foreign and lost tables are named before anything is made or
    // migrated in their place.
    ReportDamagedTables();
    VerifyAllDataFiles();
    up.RollbackLeftoverWorkCopies();

    Stage(4.6f);
    VerifyGenSortOrderCategories(true);
    ApplyMainCurrencyDefaults();
    for (int n = 0; n < 3; ++n) {
        FillDayPlaceholderList(n);
    }

    Stage(5);
    up.ForgetCurrencyLine();
    ListPage().MyFavoritesSubScreen = 1;
    Money().Conversion.tableFound = false;
    Money().PaymentHorizon = DateSerial(2039, 12, 31);
    DrawProgressBar(80, QStringLiteral("Loading Local Settings.."));
    up.DrawToolbarIcon(100);

    Stage(6);
    w.MainView = 0;
    SetMenuCaptions();
    ResetListFilters();
    up.SetTextChangeArmed(false);
    InitChartColors();
    ListPage().LastShownPaymentsAccount = 0;
    const double today = TodaySerial();
    ListPage().PaymentsMonth = quint8(MonthOf(today));
    ListPage().PaymentsYear = YearOf(today);
    QPalette orange = w.AFTextboxDetailed->palette();
    orange.setColor(QPalette::Base, QColor(0xFF, 0xE0, 0xC0));
    w.AFTextboxDetailed->setPalette(orange);
    HideDetailedScrollBar();
    w.AFTextboxDetailed->setReadOnly(false);

    Stage(7);
    FillSubCategories(w.PopupList(1), 0, true, QString());
    FillAccountsList(w.PopupList(2));
    ResetDetailLayoutCache();
    DrawProgressBar(120, QStringLiteral("Reading Actions.."));

    Stage(8.1f);
    ClearMainCanvas();

    Stage(8.2f);
    up.LoadPictures();
    if (Settings().ShowButtonBar) {
        DrawButtonBar();
    }
    SetMainCanvasDirection();
    if (GetWindowsState() == 2) {
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
    } else {
        w.setWindowState(w.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    }

    if (Settings().StartScreen == 2) {
        Stage(8.4f);
        s.CurrentScreenType = ScreenType::Payments;
    } else if (Settings().StartScreen == 5) {
        Stage(8.6f);
        s.CurrentScreenType = ShellScreen::YieldsComparison;
    } else {
        Stage(8.6f);
        s.CurrentScreenType = ScreenType::Actions;
    }

    Stage(8.8f);
    const int view = SafeCByte(GetRegValue(QStringLiteral("ViewType")));
    // No view exists above 7: the classic view.
    w.MainView = view <= 7 ? quint8(view) : 0;
    // Centred at the first start only: a later start (another data folder,
    // a restore) leaves the window where the user has it.
    EnsureMinimumWindowSize(!w.property(kPlacedOnScreen).toBool());
    w.setProperty(kPlacedOnScreen, true);
    ApplyViewType(true);

    Stage(8.81f);
    RefreshMainCanvas();

    Stage(9);
    w.SchedulerBusy = false;
    w.FinishBusy = false;
    // A no to the scheduler's question holds across a restart for its day.
    MessageAnswers().SyncDeclinedTime = std::max(MessageAnswers().SyncDeclinedTime, Settings().SyncDeclinedTime);
    if (DataStore().SyncTableOpen) {
        up.SchedulerRun();
        w.AFTimerSync.SetEnabled(true);
    }
    w.InputReady = true;
    OfferPaymentsRebuild();

    Stage(11);
}
