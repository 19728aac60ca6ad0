/*
 * Takes a data folder from its opening to the main form by showing only the start pages whose
 * question is still open. StartPageNeeded decides from the settings whether a page applies;
 * ShowFirstRunPage draws it or passes on in the direction the user was moving. Choices gather in
 * the shared FirstRunAnswers record, so going back finds them again, and FirstRunFinished writes
 * them to the settings in one go. That finish asks StartPageNeeded once more, so the pages must
 * leave the settings it reads as they found them. Page 5 is the exception: an unusable stored
 * language is cleared there, which keeps the page needed until the finish. Popup list 0 and the
 * wizard's text box are shared by the pages, so a page sets up again whatever it uses of them.
 */
#include "wizards/first_run_wizard.h"

#include "wizards/wizard_controls.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/data_verification.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/startup_password.h"
#include "datastore/table_modules.h"
#include "detail/detail_password_box.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/platform_helpers.h"
#include "foundation/site_address.h"
#include "foundation/ui_state.h"
#include "language/font_checks.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lookups/list_fillers.h"
#include "lookups/screen_records.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/messagebox.h"
#include "shell/backup_restore.h"
#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/init_stages.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <initializer_list>

namespace {

// Section of the resource texts that holds the country names; a text's number there is the
// country's ID in the answers and in the tables below.
constexpr qint32 kCountrySection = 49;
// Section with the currency names. Its text 0 is a choice too, which ShowCurrencyPage adds by hand
// after the others.
constexpr qint32 kCurrencySection = 58;
// Marks a home currency not chosen yet. It cannot be 0, because 0 is a valid answer on the
// currency page.
constexpr qint32 kNoCurrency = 999;

// The countries member only refers to the array behind its braces. That array lives as long as the
// table because the rows are initialised in place at namespace level; a row assigned later from a
// braced list would be left pointing at a dead array.
struct CountryLanguage {
    std::initializer_list<qint32> countries;
    const char* language;
};

// Kept apart from the languages because the groups differ: countries 16 and 12 have different
// languages but share currency 2, while 9 and 36 share Chinese but not the currency.
struct CountryCurrency {
    std::initializer_list<qint32> countries;
    qint32 currency;
};

// The language and the main currency a country brings; any country not
// listed gets English and currency 1.
const CountryLanguage kCountryLanguages[] = {
    {{4}, "Hebrew"},
    {{8}, "Finnish"},
    {{9, 36}, "Chinese"},
    {{12}, "French"},
    {{13, 22, 44, 45, 46, 60, 83, 86, 94, 101, 102, 107, 108, 112}, "Spanish"},
    {{14}, "Italian"},
    {{16, 21}, "German"},
    {{19}, "Swedish"},
    {{23, 50}, "Portuguese"},
    {{31}, "Japanese"},
    {{33, 34, 35, 52, 53, 58, 63, 79, 81, 82, 93, 103, 111}, "Arabic"},
    {{39, 71, 72, 75, 80}, "Russian"},
    {{40}, "Polish"},
    {{49}, "Greek"},
    {{105}, "Persian"},
};

// Each country stands in one row at most, here and in the language table, so the order of the rows
// does not matter. Country 36 is not listed here and so gets currency 1.
const CountryCurrency kCountryCurrencies[] = {
    {{2}, 7},
    {{4}, 3},
    {{5, 6, 8, 11, 12, 13, 14, 16, 21, 43, 49, 50}, 2},
    {{9}, 10},
    {{15}, 5},
    {{17}, 8},
    {{25}, 6},
    {{29}, 9},
    {{31}, 4},
    {{39}, 11},
    {{105}, 12},
};

// Both names are UTF-8 bytes and must be read with fromUtf8; Latin-1 would spoil the accented,
// Greek, Cyrillic and Hebrew names and they would never match.
struct CountryName {
    const char* local;
    const char* english;
};

// Names a locale gives its country, and the list's English name for each.
const CountryName kCountryNames[] = {
    {"United States", "USA"},  {"Suid Afrika", "South Africa"}, {"Espaina", "Spain"},
    {"Espainia", "Spain"},     {"España", "Spain"},             {"Belgique", "Belgium"},
    {"België", "Belgium"},     {"Danmark", "Denmark"},          {"Deutschland", "Germany"},
    {"Suomi", "Finland"},      {"Sverige", "Sweden"},           {"Norge", "Norway"},
    {"Noreg", "Norway"},       {"Italia", "Italy"},             {"Brasil", "Brazil"},
    {"México", "Mexico"},      {"Nederland", "Netherlands"},    {"Schweiz", "Switzerland"},
    {"Suisse", "Switzerland"}, {"Ελλάδα", "Greece"},            {"Россия", "Russia"},
    {"ישראל", "Israel"},
};

FrmMain& Window()
{
    return *MainWindow();
}

// The widget behind popup list 0, for geometry and scrolling. Rows, their data and the selection
// go through PopupList(0) instead.
QListWidget& List0()
{
    return *Window().LS[0];
}

FirstRunAnswersRecord& Answers()
{
    return FirstRunAnswers();
}

// A date counts as unset in two forms, EmptyDate and plain 0. Test for this before comparing dates
// with < or >, or an unset date would be taken for a very old one.
bool DateUnset(double date)
{
    return date == EmptyDate || date == 0;
}

double ThisVersionDate()
{
    return Language().ThisVersionDate;
}

// The list's top row as it shows, and a row brought to the top.
int ListTopRow(const QListWidget& list)
{
    // A point just inside the corner falls on the topmost visible row. An empty list has no item
    // there and gives row 0.
    const QListWidgetItem* item = list.itemAt(QPoint(2, 2));
    return item != nullptr ? list.row(item) : 0;
}

// A row outside the list is ignored, so a remembered position from a longer list does no harm.
void SetListTopRow(QListWidget& list, int row)
{
    if (row >= 0 && row < list.count()) {
        // Laid out now: a layout left for later would scroll again.
        list.doItemsLayout();
        list.scrollToItem(list.item(row), QAbstractItemView::PositionAtTop);
    }
}

// The typed password leaves the page: the box, and the masked box that
// mirrors it, emptied.
void ForgetTypedPassword()
{
    // The finish and the third wrong password both come here, and the main window may be null,
    // hence the test. The text is emptied before the mask is taken off, so the password never
    // stands readable in the box.
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    w->AFTextboxDetailed->clear();
    SetDetailPasswordChar(QChar());
}

// The frame of the first page that applies.
void BeginPage()
{
    BeginWizardPage();
}

void ShowWelcomePage()
{
    BeginPage();
    WriteStartPageLine(8, QStringLiteral("Welcome to ") + GetProductName() + QStringLiteral("!"), false);
    WriteStartPageLine(23, QStringLiteral("Thank you for selecting our"), false);
    WriteStartPageLine(33, QStringLiteral("product. Orvantec will do"), false);
    WriteStartPageLine(43, QStringLiteral("everything to ensure that you"), false);
    WriteStartPageLine(53, QStringLiteral("will enjoy working with it."), false);
}

// For data whose version date is earlier than this program's. Folders without any version date get
// the welcome page instead.
void ShowUpgradePage()
{
    BeginPage();
    WriteStartPageLine(8, QStringLiteral("Welcome to Coinharbor Upgrade!"), false);
    WriteStartPageLine(23, QStringLiteral("Orvantec Thanks you for"), false);
    WriteStartPageLine(33, QStringLiteral("installing this upgrade and will do"), false);
    WriteStartPageLine(43, QStringLiteral("everything to ensure that you"), false);
    WriteStartPageLine(53, QStringLiteral("will enjoy the new product"), false);
    WriteStartPageLine(63, QStringLiteral("features."), false);
}

// For data last used with a later program version than this one. Next on this page makes a backup
// before going on, see BackUpOlderData.
void ShowOlderVersionPage()
{
    BeginPage();
    WriteStartPageLine(8, QStringLiteral("Welcome to ") + GetProductName() + QStringLiteral(" Upgrade!"), false);
    WriteStartPageLine(23, QStringLiteral("You have installed a version"), false);
    WriteStartPageLine(33, QStringLiteral("that is older than the version"), false);
    WriteStartPageLine(43, QStringLiteral("you had before. We recomand"), false);
    WriteStartPageLine(53, QStringLiteral("that you downlod the latest"), false);
    WriteStartPageLine(63, QStringLiteral("version from ") + MakerSiteAddress(), false);
}

// LS(0)'s place reaches down to the Back/Next strip: the box ends a gap
// above it, as tall as its whole lines, so no line stands cut against the
// strip; the rest scrolls.
void FitTermsBoxAboveButtons(QPlainTextEdit& box)
{
    constexpr int kGapAboveButtons = 4;
    // ButtonsTop counts from the top of the canvas while the box's y counts from its parent, so
    // the canvas top is added to compare the two.
    const int bottom = DetailedCanvasTop() + WizardState().ButtonsTop - kGapAboveButtons;
    // The first line's place as the box lays its text out (its font's
    // line spacing is not the laid-out line's height).
    const QRect first = box.cursorRect(QTextCursor(box.document()));
    // At least 1, because the height is a divisor below.
    const int line = std::max(1, first.height());
    // The height the box spends on its frame, outside the viewport where the text stands.
    const int chrome = box.height() - box.viewport()->height();
    // Whole division drops the cut line. With bottom 210, box y 60, chrome 2, first line at 4 and
    // line height 13, 144 / 13 gives 11 lines; the box becomes 4 + 143 + 2 = 149 high and ends at
    // 209. Where there is no room, one line is still kept.
    const int lines = std::max(1, (bottom - box.y() - chrome - first.top()) / line);
    box.resize(box.width(), first.top() + lines * line + chrome);
}

// The terms in the white read-only box with its scroll bar, where the
// frame put it: over LS(0)'s place, three lines down.
void ShowTermsBox()
{
    // The list is placed first, though it is not what the user sees here: its geometry is then
    // copied to the text box.
    PlaceWizardList(0, 3);
    QPlainTextEdit& box = WizardTextBox();
    // The password page uses the same box with a mask, so the mask is taken off before the terms
    // go in.
    SetDetailPasswordChar(QChar());
    box.setGeometry(List0().geometry());
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, Qt::white);
    box.setPalette(palette);
    box.setReadOnly(true);
    box.setLayoutDirection(Qt::LeftToRight);
    // The text must be in the box before it is fitted, since the line height is measured from the
    // laid-out text.
    FillTermsText();
    FitTermsBoxAboveButtons(box);
    ShowDetailedScrollBar();
    box.show();
    box.raise();
}

void ShowTermsPage()
{
    BeginPage();
    WriteStartPageLine(8, QStringLiteral("In order to start you need to"), true);
    WriteStartPageLine(18, QStringLiteral("accept the Terms and Conditions"), true);
    WriteStartPageLine(28, QStringLiteral("by pressing the next button."), true);
    ShowTermsBox();
}

// For terms accepted earlier whose version has changed since. It differs from ShowTermsPage only
// in its three lines of text.
void ShowTermsChangedPage()
{
    BeginPage();
    WriteStartPageLine(8, QStringLiteral("Please re-accept the Terms &"), true);
    WriteStartPageLine(18, QStringLiteral("Conditions (are some changes)"), true);
    WriteStartPageLine(28, QStringLiteral("by pressing the next button."), true);
    ShowTermsBox();
}

// LS(0) shown with its rows, opened at the row asked for.
void ShowList0(int topRow)
{
    Window().ShowPopupRows(0);
    // The list metrics are measured by the main start-up, after these
    // pages: the rows take the height of the list's font.
    QListWidget& list = List0();
    // Row heights are set after the rows are filled and before scrolling, because the scroll
    // position depends on them.
    const int rowHeight = QFontMetrics(list.font()).height();
    for (int row = 0; row < list.count(); ++row) {
        list.item(row)->setSizeHint(QSize(0, rowHeight));
    }
    ShowWizardList();
    SetListTopRow(List0(), topRow);
}

// The language setting is switched to English while the rows are filled and put back at the end.
// An early return between the two would leave English as the stored language, and
// StartPageNeeded(5) would then judge the wrong one.
void ShowCountryPage()
{
    FirstRunAnswersRecord& a = Answers();
    const QString systemCountry = EnglishCountryName(GetSystemCountryName());

    // The country names come from the English table, open for this page only.
    SettingsState& settings = Settings();
    const QString remembered = settings.LanguageName;
    settings.LanguageName = QStringLiteral("English");
    // Closed first so that the next open follows the changed language name instead of staying with
    // the table already open.
    CloseLanguageTable();
    const bool englishOpen = OpenRscDatabase(3);
    if (englishOpen) {
        SortRscLanguageDatabase();
    }
    // The system's country is proposed only while there is no answer, so coming back to this page
    // keeps the user's choice. A name that is missing or not found gives 0, which leaves no
    // country chosen, and Next will then ask for one.
    if (a.Country == 0) {
        a.Country = std::max<qint32>(0, systemCountry.isEmpty() ? 0 : FindSectionTextID(kCountrySection, systemCountry));
        ApplyCountryDefaults();
    }

    BeginPage();
    WriteStartPageLine(8, QStringLiteral("Please select your country:"), false);
    FillDayPlaceholderList(0);
    List0().hide();
    platform::ListControl& rows = Window().PopupList(0);
    rows.clear();
    PlaceWizardList(0, 3);

    // The names are sorted in a helper list first and then copied to the visible one. The helper
    // is shared through DataStore, so it is emptied again after use.
    platform::ListControl& sorted = DataStore().ListSorted;
    sorted.setSorted(true);
    const int selected = FillListFromResources(sorted, kCountrySection, a.Country, true, true, 1, 999);
    CopyListItems(sorted, rows, a.Country);
    sorted.clear();

    // A remembered top row wins over the selected one, so the list comes back as the user left it.
    // A negative CountryListTop means nothing is remembered yet; with no country selected the list
    // opens at the top.
    int top = 0;
    if (selected >= 0) {
        top = a.CountryListTop < 0 ? std::max(0, GetFirstSelectedIndex(rows)) : a.CountryListTop;
    }
    ShowList0(top);

    // Closed again before the name is put back, so the English table does not stay open under
    // another language's name.
    CloseLanguageTable();
    settings.LanguageName = remembered;
}

void ShowLanguagePage()
{
    FirstRunAnswersRecord& a = Answers();
    BeginPage();
    FillDayPlaceholderList(0);
    platform::ListControl& rows = Window().PopupList(0);
    rows.clear();
    List0().hide();
    PlaceWizardList(0, 3);
    FillLanguagesList(rows, true, a.Language);
    WriteStartPageLine(8, QStringLiteral("Please select a language from"), false);
    WriteStartPageLine(18, QStringLiteral("the list below. More languages"), false);
    WriteStartPageLine(28, QStringLiteral("can be found at our site."), false);
    WriteStartPageLine(38, QString(), false);
    // -1 means no remembered place: ApplyCountryDefaults sets it when another language is
    // proposed, so that the list opens at the new proposal and not where the old one stood.
    int top = a.LanguageListTop;
    if (top < 0) {
        top = std::max(0, GetFirstSelectedIndex(rows));
    }
    ShowList0(top);
}

void ShowCurrencyPage()
{
    FirstRunAnswersRecord& a = Answers();
    BeginPage();
    WriteStartPageLine(8, QStringLiteral("Please select your main"), false);
    WriteStartPageLine(18, QStringLiteral("Currency."), false);
    // English texts are used from here to RestoreLanguageResources. Both the filled rows and the
    // extra row with ID 0 are read in between, so all names are in one language.
    UseEnglishResources();
    PlaceWizardList(0, 3);
    platform::ListControl& rows = Window().PopupList(0);
    FillListFromResources(rows, kCurrencySection, a.Currency, true, true, 1, 999);
    rows.addItem(GetResourceText(kCurrencySection, 0), 0);
    // The fill cannot select this row because it is added afterwards, so an answer of 0 is
    // selected here.
    if (a.Currency == 0) {
        rows.setSelected(rows.newIndex(), true);
    }
    RestoreLanguageResources();
    ShowList0(a.CurrencyListTop >= 0 ? a.CurrencyListTop : 0);
}

void ShowPasswordPage()
{
    BeginPage();
    WizardStateRecord& wz = WizardState();
    // Set before DrawWizardArrows at the end of the page, which draws the buttons from this state.
    wz.BackShown = false;
    WriteStartPageLine(8, QStringLiteral("Please enter your password:"), false);
    PlaceWizardList(0, 3);
    QPlainTextEdit& box = WizardTextBox();
    // Emptied before it is shown, because the terms page fills the same box.
    box.clear();
    HideDetailedScrollBar();
    // One line high at the list's place. The width is kept from going below 0 on a very narrow
    // canvas.
    box.setGeometry(List0().x(), List0().y(), std::max(0, DetailedCanvasWidth() - 10), 14);
    box.setReadOnly(false);
    box.setLayoutDirection(Qt::LeftToRight);
    box.show();
    box.raise();
    SetDetailPasswordChar(QLatin1Char('*'));
    box.setFocus();
    DrawWizardArrows();
}

void ShowFirstRunPage(bool forward, bool)
{
    WizardStateRecord& wz = WizardState();
    const SettingsState& settings = Settings();
    LoadStartPictures();
    // Pages 2 and 6 have no question and fall to the default. A page that does not apply passes on
    // with the same direction, so Back skips it backwards instead of bouncing the user forward
    // again.
    switch (wz.Page) {
    case 1: {
        const double version = settings.DataVersionDate;
        if (DateUnset(version)) {
            ShowWelcomePage();
        } else if (version < ThisVersionDate()) {
            ShowUpgradePage();
        } else if (version > ThisVersionDate()) {
            ShowOlderVersionPage();
        } else {
            GoWizardPage(forward);
        }
        return;
    }
    case 3: {
        const double accepted = settings.TermsAcceptedDate;
        // Accepting the current version is enough: equal dates skip the page. This must stay the
        // same test as StartPageNeeded(3), which decides at the finish whether the acceptance is
        // saved.
        if (!DateUnset(accepted) && accepted >= Shell().TermsVersionDate) {
            GoWizardPage(forward);
        } else if (DateUnset(accepted)) {
            ShowTermsPage();
        } else {
            ShowTermsChangedPage();
        }
        return;
    }
    case 4:
        StartPageNeeded(4) ? ShowCountryPage() : GoWizardPage(forward);
        return;
    case 5:
        StartPageNeeded(5) ? ShowLanguagePage() : GoWizardPage(forward);
        return;
    case 7:
        StartPageNeeded(7) ? ShowCurrencyPage() : GoWizardPage(forward);
        return;
    case 8:
        settings.PasswordOn ? ShowPasswordPage() : GoWizardPage(forward);
        return;
    default:
        GoWizardPage(forward);
        return;
    }
}

// A page refused: its message, the buttons drawn again, the page stays.
void Refuse(const QString& text)
{
    ShowStartWizardMessage(text, platform::MbOk);
    DrawWizardArrows();
}

// Older data is backed up before this program may drop a newer one's
// fields at the start-up verification.
bool BackUpOlderData()
{
    const double version = Settings().DataVersionDate;
    // Only data with a later version date than this program's needs the copy; new folders and
    // older or equal data pass at once.
    if (DateUnset(version) || version <= ThisVersionDate()) {
        return true;
    }
    QStringList failed;
    const QString target = FreshFolder(BackupRootFolder(), GetBackupSubfolder());
    MakeDirectoryPath(target);
    if (BackupDataFolder(DataStore().DataFolder, target, failed)) {
        return true;
    }
    // A failure that names no file is reported with the data folder itself, so the message is
    // never empty. Returning False keeps the user on page 1, and Next tries again.
    TellCopyFailures(failed.isEmpty() ? QStringList{DataStore().DataFolder} : failed);
    DrawWizardArrows();
    return false;
}

void FirstRunNext()
{
    FirstRunAnswersRecord& a = Answers();
    switch (WizardState().Page) {
    case 1:
        if (BackUpOlderData()) {
            GoWizardPage(true);
        }
        return;
    case 4:
        // 0 remains when the system's country was not recognised and no row has been clicked.
        if (a.Country == 0) {
            Refuse(QStringLiteral("You must select a country."));
            return;
        }
        a.CountryListTop = ListTopRow(List0());
        GoWizardPage(true);
        return;
    case 5:
        if (a.Language.isEmpty()) {
            Refuse(QStringLiteral("You must select a language."));
            return;
        }
        // Checked again although a click checks too, because the language may be a proposal taken
        // from the country or from the old setting and never clicked. A refusal empties the
        // answer, so the next press asks for a selection.
        if (ValidateChosenLanguage(Window().PopupList(0), a.Language)) {
            GoWizardPage(true);
        } else {
            // The top row is read before the list is shown again, which keeps the rows from
            // jumping.
            ShowList0(ListTopRow(List0()));
            DrawWizardArrows();
        }
        return;
    case 7:
        // Only the not-chosen mark is refused; 0 goes through as a currency answer.
        if (a.Currency == kNoCurrency) {
            Refuse(QStringLiteral("You must select a currency."));
            return;
        }
        GoWizardPage(true);
        return;
    case 8: {
        // The result is taken before the box is emptied, as the typed text exists nowhere else
        // here.
        const bool right = CheckStartupPassword(WizardTextBox().toPlainText());
        // Nothing typed stays behind, right or wrong.
        WizardTextBox().clear();
        SetDetailPasswordChar(QLatin1Char('*'));
        if (right) {
            Shell().WrongPasswordCount = 0;
            GoWizardPage(true);
            return;
        }
        // Counted before the refusal is shown, so the third mistake gets the closing message
        // instead of the usual one.
        CountWrongPassword();
        Refuse(QStringLiteral("Wrong password!"));
        WizardTextBox().setFocus();
        return;
    }
    default:
        GoWizardPage(true);
        return;
    }
}

// The list's place is remembered before the page changes, since the next page refills the same
// list.
void FirstRunBack()
{
    FirstRunAnswersRecord& a = Answers();
    switch (WizardState().Page) {
    case 4:
        a.CountryListTop = ListTopRow(List0());
        break;
    case 5:
        a.LanguageListTop = ListTopRow(List0());
        break;
    case 7:
        a.CurrencyListTop = ListTopRow(List0());
        break;
    default:
        break;
    }
    GoWizardPage(false);
}

void FirstRunListClick(int list)
{
    if (list != 0) {
        return;
    }
    FirstRunAnswersRecord& a = Answers();
    platform::ListControl& rows = Window().PopupList(0);
    const int row = GetFirstSelectedIndex(rows);
    if (row < 0) {
        return;
    }
    switch (WizardState().Page) {
    case 4:
        a.Country = rows.itemData(row);
        // Every click on a country, even on the one already chosen, replaces language and
        // currency. A language or currency picked on a later page is lost if the user comes back
        // and clicks here.
        ApplyCountryDefaults();
        return;
    case 5:
        // Checked at the click, so an unusable language is deselected at once and not only at
        // Next.
        if (!ValidateChosenLanguage(rows, rows.text(row))) {
            ShowList0(ListTopRow(List0()));
        }
        return;
    case 7:
        a.Currency = rows.itemData(row);
        return;
    default:
        return;
    }
}

void SaveDate(qint32 defId, double date)
{
    // Stored as a whole day number; a time of day in the value is cut off, so 38084.5 is saved as
    // 38084.
    SaveDefault(defId, qint32(date));
}

void FirstRunFinished(bool, bool)
{
    ForgetTypedPassword();
    const SettingsState& settings = Settings();
    const FirstRunAnswersRecord& a = Answers();
    // Every answer is written only now, for the pages that applied.
    if (StartPageNeeded(1)) {
        const double version = settings.DataVersionDate;
        // Data from before 7 April 2004 gets the added categories. A folder without a version date
        // is new, not old, and is left out.
        if (!DateUnset(version) && version < DateSerial(2004, 4, 7)) {
            AddMissingCategories62To69();
        }
        SaveDate(30, ThisVersionDate());
        // The first-use date is written once and later upgrades leave it alone.
        if (DateUnset(settings.FirstUseDate)) {
            SaveDate(54, ThisVersionDate());
        }
    }
    if (StartPageNeeded(3)) {
        // What is saved is the date of the terms' version, not the day of acceptance, because
        // later starts compare it with the version date.
        SaveDate(29, Shell().TermsVersionDate);
    }
    if (StartPageNeeded(4)) {
        SaveDefault(50, a.Country);
    }
    if (StartPageNeeded(5)) {
        SaveDefaultStr(17, a.Language);
    }
    if (StartPageNeeded(7)) {
        SaveDefault(16, a.Currency);
    }
    // Comes last, so the main start-up begins with the answers already saved.
    InitMainForm();
}

void PlaceFirstRunControls(int)
{
    MoveWizardList(0, 3);
    // The box takes its position from the list, so the list has to be moved first.
    WizardTextBox().move(List0().pos());
}

}  // namespace

// Pure questions except for page 5, which may show a message and change both settings and answers.
// A second call for page 5 then finds the name empty and returns True at once, without repeating
// the message.
bool StartPageNeeded(int page)
{
    SettingsState& settings = Settings();
    switch (page) {
    case 1:
        return settings.DataVersionDate != ThisVersionDate();
    case 3:
        return DateUnset(settings.TermsAcceptedDate) || settings.TermsAcceptedDate < Shell().TermsVersionDate;
    case 4:
        return settings.CountryID == 0;
    case 5: {
        if (settings.LanguageName.isEmpty()) {
            return true;
        }
        const QString stored = settings.LanguageName;
        // LastOpenError tells of the latest open only, so it is read right after this check,
        // before anything else opens a table.
        const int version = CheckRscVersion(stored);
        if (version == 1 && AFCoreDatabase::LastOpenError() == AFCoreDatabase::ErrCorrupt) {
            // A shipped file spoiled since: the page alone would not say why.
            platform::MsgBox(QStringLiteral("The language file Rsc%1.pdb is damaged; choose the language again, or "
                                            "install the program again.")
                                 .arg(stored),
                             platform::MbOk, kProgramName);
        }
        // The font is tested only when the table's version is in order. The old name moves to the
        // answers so the page can still propose it.
        if (version != 0 || !LanguageFontPresent(stored)) {
            Answers().Language = stored;
            settings.LanguageName.clear();
            return true;
        }
        return false;
    }
    case 7:
        return settings.HomeCurrencyID == kNoCurrency;
    default:
        return false;
    }
}

QString GetSystemCountryName()
{
    // The source of the name is a replaceable function that may not be set; the result is then
    // empty and no country is proposed.
    const ShellState& s = Shell();
    return s.SystemCountryName ? PrintableText(s.SystemCountryName()) : QString();
}

// Compares the whole name, case included: "Deutschland" gives "Germany", while "France" is not in
// the table and comes back as it is.
QString EnglishCountryName(const QString& name)
{
    for (const CountryName& entry : kCountryNames) {
        if (name == QString::fromUtf8(entry.local)) {
            return QString::fromUtf8(entry.english);
        }
    }
    return name;
}

// Country 16 gives German and currency 2, country 31 Japanese and currency 4. Country 0 or an
// unlisted one gives English and currency 1. Both answers are always overwritten.
void ApplyCountryDefaults()
{
    FirstRunAnswersRecord& a = Answers();
    QString language = QStringLiteral("English");
    for (const CountryLanguage& row : kCountryLanguages) {
        if (std::find(row.countries.begin(), row.countries.end(), a.Country) != row.countries.end()) {
            language = QString::fromLatin1(row.language);
        }
    }
    qint32 currency = 1;
    for (const CountryCurrency& row : kCountryCurrencies) {
        if (std::find(row.countries.begin(), row.countries.end(), a.Country) != row.countries.end()) {
            currency = row.currency;
        }
    }
    // A language the page would refuse is no proposal.
    if (!LanguageTableReady(language)) {
        language = QStringLiteral("English");
    }
    if (language != a.Language) {
        a.LanguageListTop = -1;
    }
    a.Language = language;
    a.Currency = currency;
}

int ShowStartWizardMessage(const QString& text, int buttons)
{
    return platform::MsgBox(text, buttons, QString());
}

void CountWrongPassword()
{
    ShellState& s = Shell();
    s.WrongPasswordCount = quint8(s.WrongPasswordCount + 1);
    // Counts 1 and 2 let the user try again; the third mistake makes it 3 and ends the run. A
    // right password sets the count back to 0.
    if (s.WrongPasswordCount > 2) {
        ForgetTypedPassword();
        ShowStartWizardMessage(QStringLiteral("You have entered 3 times a wrong password. Program will terminate now."),
                               platform::MbOk);
        platform::EndProgramNow(1);
    }
}

void FillTermsText()
{
    WizardTextBox().setPlainText(TermsOfUseText());
}

// On success the selection is left alone. On refusal the answer and the selection are cleared
// together, so the list never shows a language that the answers do not hold.
bool ValidateChosenLanguage(platform::ListControl& list, const QString& name)
{
    if (LanguageCanBeShown(name)) {
        Answers().Language = name;
        return true;
    }
    const int selected = GetFirstSelectedIndex(list);
    if (selected >= 0) {
        list.setSelected(selected, false);
    }
    Answers().Language.clear();
    return false;
}

void LoadStartPictures()
{
    WizardsStateRecord& pictures = WizardsState();
    // Called for every page shown; a picture already loaded is kept, and one that is still null is
    // tried again.
    if (pictures.StartPicture.isNull()) {
        pictures.StartPicture = LoadProgramPicture(QStringLiteral("StartPicture.png"));
    }
    if (pictures.WelcomePicture.isNull()) {
        pictures.WelcomePicture = LoadProgramPicture(QStringLiteral("WelcomePicture.png"));
    }
}

void RegisterFirstRunWizard()
{
    WizardKindModule kind;
    // Counts pages 2 and 6 too, though they only pass on. The page numbers in the switches and in
    // StartPageNeeded depend on this numbering.
    kind.PageCount = 8;
    kind.CommonStart = false;
    kind.CloseBox = false;
    kind.ShowPage = ShowFirstRunPage;
    kind.Next = FirstRunNext;
    kind.Back = FirstRunBack;
    kind.ListClick = FirstRunListClick;
    kind.OwnFinish = FirstRunFinished;
    kind.PlaceControls = PlaceFirstRunControls;
    RegisterWizardKind(1, std::move(kind));
}
