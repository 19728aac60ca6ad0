// The first-run wizard: which pages a folder needs, what its finish writes,
// the country and language answers, the upgrade of older data, and the
// program started on fresh folders and driven through the pages by presses
// and typing.
#include "wizard_presses.h"

#include "../language/fake_font_manager.h"

#include "wizards/first_run_wizard.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/site_address.h"
#include "language/font_checks.h"
#include "language/fonts.h"
#include "language/language_state.h"
#include "language/languages.h"
#include "platform/tablestore/tablestore.h"
#include "platform/widgets/list_widgets.h"
#include "shell/program_folder.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

#include <QScopeGuard>

#include <limits>
#include <set>

namespace db = AFCoreDatabase;

namespace {

// The same day as the text 20061203 that the tests write into a language table meant to be
// current; 20000101 stands for one that is too old.
constexpr double kThisVersion = 39054;   // 2006-12-03
constexpr double kTermsVersion = 37532;  // 2002-10-03

QString TablePathIn(const QString& folder, const QString& name)
{
    // The table store is given names without an extension, while the tests that touch a file
    // directly spell out the .pdb.
    return folder + QLatin1Char('/') + name;
}

// A language table file of the program folder with its version text.
void WriteLanguageTable(const QString& folder, const QString& language, const QString& version)
{
    const QString path = TablePathIn(folder, QStringLiteral("Rsc") + language);
    bool removed = false;
    // A table left by the program folder or by an earlier call is dropped first. Whether there was
    // one does not matter, so the result in removed is not looked at.
    db::DeleteDatabase(path, removed);
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, QStringLiteral("Rsc") + language, QStringLiteral("ResourceID long,Text string")));
    // One row is all the tests need: resource 50100 holds the table's version text, which decides
    // whether the table counts as current or old.
    ASSERT_TRUE(db::AddNew(h) && db::SetField(h, 0, 50100) && db::SetField(h, 1, version) && db::UpdateRecord(h));
    db::CloseDatabase(h);
}

// Installed faces for the font checks: only those named, drawn by a font
// manager that knows only them (and a fallback).
std::set<QString>& InstalledFaces()
{
    // Kept in a function static because the face check is installed as a plain function,
    // FaceInstalled, which can carry no data of its own and must find the set here.
    static std::set<QString> faces;
    return faces;
}

bool FaceInstalled(const QString& face)
{
    return InstalledFaces().count(face) != 0;
}

// For as long as an object lives, the font checks see only the faces it was given. The constructor
// replaces the whole set, so nothing remains from the object before it, and the destructor takes
// the check out again. Two living at once would share the one set.
class FontsForTest {
public:
    explicit FontsForTest(std::set<QString> installed)
    {
        InstalledFaces() = std::move(installed);
        // The fallback is known to the font manager but not put into InstalledFaces, so text can
        // be drawn with it while FaceInstalled still answers false for its name.
        fonts_.faces.push_back({.name = QStringLiteral("Fallback")});
        for (const QString& face : InstalledFaces()) {
            fonts_.faces.push_back({.name = face});
        }
        SetFaceCheckForTest(FaceInstalled);
    }
    // The check is removed in the destructor's body, which runs before the member fonts_ is
    // destroyed.
    ~FontsForTest() { SetFaceCheckForTest(nullptr); }

private:
    language_test::FakeFontManager fonts_;
};

// The program folder filled as at a start, the dates the start sets, and
// every setting fresh: a folder before the wizard decides its pages.
class FirstRunRulesTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(PrepareProgramFolder());
        Language().ThisVersionDate = kThisVersion;
        Shell().TermsVersionDate = kTermsVersion;
    }
    // Every question answered, no password.
    static void AnswerAll()
    {
        // The starting point for the table tests: with these values no page is needed, so a page
        // that turns up after one change is due to that change. The tests call it again before
        // each case.
        SettingsState& s = Settings();
        s.DataVersionDate = kThisVersion;
        s.TermsAcceptedDate = kTermsVersion;
        s.CountryID = 1;
        s.LanguageName = QStringLiteral("English");
        s.HomeCurrencyID = 1;
        s.PasswordOn = false;
    }
    // Collects the pages still needed, in page order. Asking can change things: StartPageNeeded(5)
    // may clear the stored language and show a message, so the settings should be set afresh
    // before another round.
    static QList<int> Needed()
    {
        QList<int> pages;
        for (int page = 1; page <= 8; ++page) {
            if (StartPageNeeded(page)) {
                pages << page;
            }
        }
        return pages;
    }
};

}  // namespace

TEST_F(FirstRunRulesTest, EachPageIsNeededOnlyWhileItsQuestionIsOpen)
{
    // The two dates follow different rules. The data version must be equal, so both 39053 and
    // 39055 need page 1; the accepted terms must only be no older, so 37531 needs page 3 and 37533
    // does not. For the currency 999 means not chosen, while 0 is a valid choice.
    const struct {
        const char* name;
        std::function<void(SettingsState&)> change;
        QList<int> needed;
    } cases[] = {
        {"all answered", [](SettingsState&) {}, {}},
        {"password set", [](SettingsState& s) { s.PasswordOn = true; }, {}},
        {"nothing answered",
         [](SettingsState& s) {
             s.DataVersionDate = EmptyDate;
             s.TermsAcceptedDate = EmptyDate;
             s.CountryID = 0;
             s.LanguageName.clear();
             s.HomeCurrencyID = 999;
         },
         {1, 3, 4, 5, 7}},
        {"version a day older", [](SettingsState& s) { s.DataVersionDate = kThisVersion - 1; }, {1}},
        {"version a day newer", [](SettingsState& s) { s.DataVersionDate = kThisVersion + 1; }, {1}},
        {"terms a day older", [](SettingsState& s) { s.TermsAcceptedDate = kTermsVersion - 1; }, {3}},
        {"terms a day newer", [](SettingsState& s) { s.TermsAcceptedDate = kTermsVersion + 1; }, {}},
        {"terms unset", [](SettingsState& s) { s.TermsAcceptedDate = EmptyDate; }, {3}},
        {"no country", [](SettingsState& s) { s.CountryID = 0; }, {4}},
        {"no language", [](SettingsState& s) { s.LanguageName.clear(); }, {5}},
        {"no currency", [](SettingsState& s) { s.HomeCurrencyID = 999; }, {7}},
        {"currency 0 chosen", [](SettingsState& s) { s.HomeCurrencyID = 0; }, {}},
    };
    for (const auto& c : cases) {
        AnswerAll();
        c.change(Settings());
        EXPECT_EQ(Needed(), c.needed) << c.name;
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// A stored language the program cannot show sends the user to the language
// page again, with it preselected.
TEST_F(FirstRunRulesTest, AStoredLanguageThatCannotBeShownIsAskedAgain)
{
    const QString folder = DataStore().ProgramFolder;
    bool removed = false;
    // One language for each way to fail: French loses its table, Russian gets an old one, Greek
    // gets bytes that are no table, and Hebrew has a current table so that only its font can be at
    // fault.
    db::DeleteDatabase(TablePathIn(folder, QStringLiteral("RscFrench")), removed);
    WriteLanguageTable(folder, QStringLiteral("Russian"), QStringLiteral("20000101"));
    WriteLanguageTable(folder, QStringLiteral("Hebrew"), QStringLiteral("20061203"));
    const QString hebrewFont = CheckFontMsg(QStringLiteral("Hebrew"), QStringLiteral("HebFont.asp"));
    {
        // The braces end the QFile's life before the cases run, so the bytes are written out and
        // the file is closed by the time the program tries to open it as a table.
        QFile damaged(folder + QStringLiteral("/RscGreek.pdb"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(4096, '\x5a'));
    }
    const struct {
        QString language;
        std::set<QString> faces;
        bool asked;
        QStringList messages;
    } cases[] = {
        {QStringLiteral("English"), {}, false, {}},
        {QStringLiteral("French"), {}, true, {}},                       // no table
        {QStringLiteral("Russian"), {}, true, {}},                      // an old table
        // A damaged table is named: the page alone once said nothing.
        {QStringLiteral("Greek"), {}, true,
         {QStringLiteral("The language file RscGreek.pdb is damaged; choose the language again, or install the "
                         "program again.")}},
        {QStringLiteral("Hebrew"), {}, true, {hebrewFont}},             // no Hebrew face
        {QStringLiteral("Hebrew"), {QStringLiteral("David CLM")}, false, {}},
        {QStringLiteral("Hebrew"), {QStringLiteral("Liberation Sans")}, false, {}},
    };
    for (const auto& c : cases) {
        FontsForTest fonts(c.faces);
        AnswerAll();
        // Cleared for each case, because an asked language is left here and would otherwise be
        // found by a later case that expects none.
        FirstRunAnswers().Language.clear();
        messages_.Clear();
        Settings().LanguageName = c.language;
        EXPECT_EQ(StartPageNeeded(5), c.asked) << c.language.toStdString();
        EXPECT_EQ(messages_.Texts(), c.messages) << c.language.toStdString();
        // A refused language moves from the settings to the answers. For French the setting ends
        // empty, which keeps page 5 needed, and the answer holds French, which the page can
        // preselect. An accepted language stays in the settings and the answers remain empty.
        EXPECT_EQ(Settings().LanguageName, c.asked ? QString() : c.language);
        EXPECT_EQ(FirstRunAnswers().Language, c.asked ? c.language : QString());
        // Decided once: the answer stays and no message comes again.
        messages_.Clear();
        // In the asked cases the stored name is empty by now, and an empty name needs the page
        // without any message; this is why a second call does not repeat the first one's text.
        EXPECT_EQ(StartPageNeeded(5), c.asked);
        EXPECT_TRUE(messages_.Texts().isEmpty());
    }
}

// The translation matches whole names with exact letter case, so Deutschland becomes Germany while
// deutschland passes through as it came. Several local spellings may lead to one country, as
// Suisse and Schweiz do.
TEST_F(FirstRunRulesTest, LocaleCountryNamesBecomeTheListsEnglishNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"United States", "USA"}, {"Suid Afrika", "South Africa"}, {"Espaina", "Spain"},
        {"Espainia", "Spain"},    {"España", "Spain"},             {"Belgique", "Belgium"},
        {"België", "Belgium"},    {"Danmark", "Denmark"},          {"Deutschland", "Germany"},
        {"Suomi", "Finland"},     {"Sverige", "Sweden"},           {"Norge", "Norway"},
        {"Noreg", "Norway"},      {"Italia", "Italy"},             {"Brasil", "Brazil"},
        {"México", "Mexico"},     {"Nederland", "Netherlands"},    {"Schweiz", "Switzerland"},
        {"Suisse", "Switzerland"}, {"Ελλάδα", "Greece"},           {"Россия", "Russia"},
        {"ישראל", "Israel"},
        // Unknown names and other letter cases pass unchanged.
        {"France", "France"},     {"deutschland", "deutschland"},  {"", ""},
    };
    for (const auto& [local, english] : cases) {
        EXPECT_EQ(EnglishCountryName(QString::fromUtf8(local)), QString::fromUtf8(english)) << local;
    }
    // GetSystemCountryName hands on what the system says, untranslated. Turning it into the list's
    // name is the separate step of EnglishCountryName.
    Shell().SystemCountryName = [] { return QStringLiteral("Deutschland"); };
    EXPECT_EQ(GetSystemCountryName(), QStringLiteral("Deutschland"));
    Shell().SystemCountryName = [] { return QString(); };
    EXPECT_EQ(GetSystemCountryName(), QString());
}

// Checks the defaults for every country number from 0 to 120, then what happens when the default
// language cannot be used, then when the language list forgets where it was scrolled.
TEST_F(FirstRunRulesTest, ACountryBringsItsLanguageAndCurrency)
{
    // The expectations are written by language and by currency, which reads best, and turned round
    // into maps by country for the loop below.
    std::map<qint32, QString> language;
    const std::pair<std::vector<qint32>, const char*> languages[] = {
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
    for (const auto& [countries, name] : languages) {
        for (const qint32 country : countries) {
            language[country] = QString::fromLatin1(name);
        }
    }
    std::map<qint32, qint32> currency;
    const std::pair<std::vector<qint32>, qint32> currencies[] = {
        {{2}, 7}, {{4}, 3}, {{5, 6, 8, 11, 12, 13, 14, 16, 21, 43, 49, 50}, 2}, {{9}, 10}, {{15}, 5}, {{17}, 8},
        {{25}, 6}, {{29}, 9}, {{31}, 4}, {{39}, 11}, {{105}, 12},
    };
    for (const auto& [countries, number] : currencies) {
        for (const qint32 country : countries) {
            currency[country] = number;
        }
    }
    // Each country's language with its table in place.
    const QString folder = DataStore().ProgramFolder;
    // Without a current table a language is replaced by English, which would hide a wrong mapping;
    // so each default language gets its table first.
    for (const auto& [countries, name] : languages) {
        WriteLanguageTable(folder, QString::fromLatin1(name), QStringLiteral("20061203"));
    }
    FirstRunAnswersRecord& a = FirstRunAnswers();
    // Runs past 112, the highest number listed, and includes 0 for no country. A number in neither
    // map must give English and currency 1. Country 17 is in the currency map only and gives
    // English with 8; country 21 is in both and gives German with 2.
    for (qint32 country = 0; country <= 120; ++country) {
        a.Country = country;
        ApplyCountryDefaults();
        const auto l = language.find(country);
        EXPECT_EQ(a.Language, l == language.end() ? QStringLiteral("English") : l->second) << country;
        const auto c = currency.find(country);
        EXPECT_EQ(a.Currency, c == currency.end() ? 1 : c->second) << country;
    }
    // A language the page would refuse is not proposed: English instead.
    for (const auto& [version, why] : {std::pair{QStringLiteral("20000101"), "an old table"},
                                       std::pair{QString(), "no table"}}) {
        const QString path = TablePathIn(folder, QStringLiteral("RscFrench"));
        bool removed = false;
        db::DeleteDatabase(path, removed);
        // An empty version means that no table is written after the deletion, which makes the
        // missing table case.
        if (!version.isEmpty()) {
            WriteLanguageTable(folder, QStringLiteral("French"), version);
        }
        a.Country = 12;
        ApplyCountryDefaults();
        EXPECT_EQ(a.Language, QStringLiteral("English")) << why;
        // Only the language falls back. The currency is still the one of country 12, because it
        // does not depend on a language table.
        EXPECT_EQ(a.Currency, 2) << why;
    }
    // The language list opens at its selected row again only when the
    // language changed.
    a.Country = 16;
    ApplyCountryDefaults();
    // Countries 16 and 21 both bring German, so the remembered top row 7 survives the change.
    // Country 12 would bring French, but the loop above left it without a table, so English is
    // proposed; that differs from German and the top row goes back to -1.
    a.LanguageListTop = 7;
    a.Country = 21;
    ApplyCountryDefaults();
    EXPECT_EQ(a.LanguageListTop, 7);
    a.Country = 12;
    ApplyCountryDefaults();
    EXPECT_EQ(a.LanguageListTop, -1);
}

// Tries all twenty languages with current, missing and old tables, each with and without the
// script faces, 120 combinations in all. A language passes only if its table is current and, for
// the scripts listed, a face is there.
TEST_F(FirstRunRulesTest, AChosenLanguageIsCheckedForItsTableAndFont)
{
    const QString folder = DataStore().ProgramFolder;
    const QStringList& names = LanguageNames();
    ASSERT_EQ(names.size(), 20);
    // The languages whose script needs a face of its own, and those faces.
    const QStringList ownScript = {QStringLiteral("Hebrew"),  QStringLiteral("Arabic"),     QStringLiteral("Persian"),
                                   QStringLiteral("Chinese"), QStringLiteral("ChineseSim"), QStringLiteral("Japanese"),
                                   QStringLiteral("Korean")};
    const std::set<QString> scriptFaces = {QStringLiteral("David CLM"),        QStringLiteral("DejaVu Sans"),
                                           QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK SC"),
                                           QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK KR")};
    for (const char* tables : {"present", "missing", "old"}) {
        for (const QString& name : names) {
            // English needs no table, so none is deleted or written for it, and it is expected to
            // pass in all three table states.
            if (name == QStringLiteral("English")) {
                continue;
            }
            const QString path = TablePathIn(folder, QStringLiteral("Rsc") + name);
            bool removed = false;
            db::DeleteDatabase(path, removed);
            if (QByteArray(tables) != "missing") {
                WriteLanguageTable(folder, name,
                                   QByteArray(tables) == "old" ? QStringLiteral("20000101") : QStringLiteral("20061203"));
            }
        }
        for (const bool fontsThere : {true, false}) {
            FontsForTest fonts(fontsThere ? scriptFaces : std::set<QString>{});
            for (const QString& name : names) {
                messages_.Clear();
                platform::ListControl list;
                // The rows come in the order of LanguageNames, which is why an index into names
                // also serves as the row to select and to check.
                FillLanguagesList(list, true, QString());
                list.setSelected(int(names.indexOf(name)), true);
                // A marker that is neither a language nor empty, so the check below can tell that
                // the call really wrote the answer: the name when accepted, an empty text when
                // refused.
                FirstRunAnswers().Language = QStringLiteral("before");
                const bool tableOk = name == QStringLiteral("English") || QByteArray(tables) == "present";
                // With current tables but no faces, Hebrew is refused and German accepted. With an
                // old table and no face Hebrew has two faults, and still only one message is
                // expected.
                const bool expected = tableOk && (fontsThere || !ownScript.contains(name));
                const std::string what = name.toStdString() + " tables " + tables + (fontsThere ? " fonts" : " no fonts");
                EXPECT_EQ(ValidateChosenLanguage(list, name), expected) << what;
                EXPECT_EQ(FirstRunAnswers().Language, expected ? name : QString()) << what;
                // A refused language also loses its selection in the list, so the page does not go
                // on showing a choice that was not taken.
                EXPECT_EQ(list.isSelected(int(names.indexOf(name))), expected) << what;
                // Every refusal said why, once.
                EXPECT_EQ(messages_.Texts().size(), expected ? 0 : 1) << what;
            }
        }
    }
}

// The article before the language's name is an for Arabic and a for Hebrew, so it has to be worked
// out from the name and cannot be fixed text in the message.
TEST_F(FirstRunRulesTest, TheMissingFontMessageTakesItsArticleFromTheName)
{
    const QString site = MakerSiteAddress();
    EXPECT_EQ(CheckFontMsg(QStringLiteral("Arabic"), QStringLiteral("ArFont.asp")),
              QStringLiteral("The Arabic font was not found. To download an Arabic font please refer to ") + site +
                  QStringLiteral("/ArFont.asp"));
    EXPECT_EQ(CheckFontMsg(QStringLiteral("Hebrew"), QStringLiteral("HebFont.asp")),
              QStringLiteral("The Hebrew font was not found. To download a Hebrew font please refer to ") + site +
                  QStringLiteral("/HebFont.asp"));
    EXPECT_TRUE(CheckArabicFont() && CheckJapaneseFont() && CheckChineseFont());
}

namespace {

// The program started on fresh folders with no answer given: each test
// answers the pages it reaches by presses and typing.
class FirstRunTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Tells the fixture to leave the first-run questions open. Tests that need a finished
        // folder set it to true for one start and then back to false.
        answerFirstRun_ = false;
        keep_ = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    }

    void Next()
    {
        Act([this] { PressWizardNext(Window()); });
    }
    void Back()
    {
        PressWizardBack(Window());
        Settle();
    }
    QListWidget& List() { return *Window().LS[0]; }
    // Gives -1 when no row has exactly this text; with several alike it takes the first one found.
    int RowOf(const QString& text)
    {
        const auto found = List().findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : List().row(found.front());
    }
    // Empty both when nothing is selected and when more than one row is, so comparing it with a
    // name also checks that the selection is single.
    QString SelectedText()
    {
        const auto selected = List().selectedItems();
        return selected.size() == 1 ? selected.front()->text() : QString();
    }
    // The list scrolled until the row shows, and pressed.
    void PressRow(const QString& text)
    {
        const int row = RowOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        List().scrollToItem(List().item(row));
        PressWizardListRow(Window(), 0, row);
        Settle();
    }
    // The row on top is found by asking for the item at a point just inside the list's corner, so
    // it tells what the user sees and not what the program remembers.
    int TopRow() { return List().row(List().itemAt(QPoint(2, 2))); }
    // Reads from the data folder's files, so DataFolder must be set and its files located first. A
    // setting that cannot be read gives -1, which none of the values expected here equals.
    qint32 Stored(qint32 defId)
    {
        qint32 value = -1;
        return ReadDefaultLng(defId, value) ? value : -1;
    }
    void Picture(const QString& name)
    {
        const QString path = SaveWindowPicture(name);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    // The wizard's state and the screen must agree: its kind is the first-run one, the page
    // matches, the frame is drawn and the wizard screen is the current one.
    bool OnPage(int page)
    {
        const WizardStateRecord& wz = WizardState();
        return wz.Kind == 1 && wz.Page == page && wz.FrameShown && Shell().CurrentScreenType == 20;
    }

    // A setting written into the folder between two runs.
    void StoreBeforeStart(qint32 defId, qint32 value)
    {
        // The folder has to be located by hand, since no start has done it at this point. The
        // second Restart comes after the write, so the next start finds the value by reading the
        // folder.
        Restart();
        DataStore().DataFolder = ProgramFolder();
        LocateDataFolderFiles(ProgramFolder());
        ASSERT_TRUE(SaveDefault(defId, value));
        Restart();
    }

    QString keep_;
};

}  // namespace

TEST_F(FirstRunTest, AFirstStartAsksEveryQuestionAndWritesTheAnswers)
{
    // Set before the start, as the country page takes its preselection from it. The one name
    // carries through three pages: Deutschland selects Germany, Germany proposes German, and the
    // currency page opens at Euro.
    Shell().SystemCountryName = [] { return QStringLiteral("Deutschland"); };
    ASSERT_TRUE(StartAndSettle());

    // The welcome page: only the start menu, the start picture, no window
    // boxes, no close box, Back grey.
    ASSERT_TRUE(OnPage(1));
    EXPECT_FALSE(WizardState().BackShown);
    EXPECT_TRUE(Window().MenuAction(QStringLiteral("StartFile"))->isVisible());
    for (const char* menu : {"File", "View", "Data", "Tools", "Analyst", "Finance", "Help"}) {
        EXPECT_FALSE(Window().MenuAction(QString::fromLatin1(menu))->isVisible()) << menu;
    }
    EXPECT_TRUE(Window().ImageStartWizard->isVisible());
    EXPECT_EQ(Window().ImageStartWizard->pos(), QPoint(0, 0));
    EXPECT_FALSE(Window().ImageStartWizard->pixmap().isNull());
    EXPECT_FALSE(Window().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(Window().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The startup stage stays at 0 for as long as the wizard waits for answers and is 11 once the
    // program is fully up; the tests use the two values to tell whether the finish went through.
    EXPECT_EQ(Window().StartupStage, 0.0f);
    // The close box's corner of the strip is no button here.
    PressWizardCloseBox(Window());
    Settle();
    EXPECT_TRUE(OnPage(1));
    Picture(QStringLiteral("first-run-1-welcome.png"));

    Next();
    // Next leads only to pages that are needed, so page 2 is passed over here, as page 6 is
    // between language and currency.
    ASSERT_TRUE(OnPage(3));
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_TRUE(box.toPlainText().startsWith(QStringLiteral("TERMS AND CONDITIONS")));
    EXPECT_TRUE(box.toPlainText().endsWith(MakerSiteAddress()));
    Picture(QStringLiteral("first-run-3-terms.png"));

    Next();
    ASSERT_TRUE(OnPage(4));
    EXPECT_TRUE(List().isVisible());
    EXPECT_EQ(SelectedText(), QStringLiteral("Germany"));
    QStringList countries;
    for (int row = 0; row < List().count(); ++row) {
        countries << List().item(row)->text();
    }
    // The expected order is the list's own texts sorted without regard to letter case, so the
    // check goes on working when countries are added.
    QStringList sorted = countries;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(countries, sorted);
    Picture(QStringLiteral("first-run-4-country.png"));

    Next();
    ASSERT_TRUE(OnPage(5));
    EXPECT_EQ(List().count(), 20);
    // The German table ships, so the country's language is proposed.
    EXPECT_EQ(SelectedText(), QStringLiteral("German"));
    Picture(QStringLiteral("first-run-5-language.png"));
    // It is taken (the wizard's own pages stay in the language it started
    // in).
    Next();
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(OnPage(7));
    EXPECT_EQ(SelectedText(), QStringLiteral("Euro"));
    EXPECT_EQ(List().item(List().count() - 1)->text(), QStringLiteral("Main currency"));
    Picture(QStringLiteral("first-run-7-currency.png"));

    Next();
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(Shell().CurrentScreenType, 3);
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    // The menus and the window's boxes are back.
    EXPECT_FALSE(Window().MenuAction(QStringLiteral("StartFile"))->isVisible());
    EXPECT_TRUE(Window().MenuAction(QStringLiteral("File"))->isVisible());
    EXPECT_TRUE(Window().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(Window().ImageStartWizard->isVisible());

    // The window goes first and the program state after it, so that the values checked below can
    // come only from the files the finish wrote.
    DestroyMainWindow();
    Restart();
    // Read back from the folder as a new start finds them.
    DataStore().DataFolder = ProgramFolder();
    LocateDataFolderFiles(ProgramFolder());
    // Settings 30 and 54 both get the program's version date, and 29 gets the date of the terms.
    // Setting 30 is the one that later decides whether page 1 is needed.
    EXPECT_EQ(Stored(30), qint32(kThisVersion));
    EXPECT_EQ(Stored(54), qint32(kThisVersion));
    EXPECT_EQ(Stored(29), qint32(kTermsVersion));
    EXPECT_EQ(Stored(50), 21);  // Germany
    EXPECT_EQ(ReadDefaultStr(17, kUseDef), QStringLiteral("German"));
    EXPECT_EQ(Stored(16), 2);  // Euro

    // A second start shows no page.
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(Shell().CurrentScreenType, 3);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// No system country is given here, so the country page opens without a selection and Next must
// refuse until a row is pressed.
TEST_F(FirstRunTest, WithoutASystemCountryTheUserMustChooseOne)
{
    ASSERT_TRUE(StartAndSettle());
    Next();
    Next();
    ASSERT_TRUE(OnPage(4));
    EXPECT_EQ(SelectedText(), QString());
    // With nothing preselected there is no row to scroll to, so the list has to stand at its
    // beginning.
    EXPECT_EQ(TopRow(), 0);
    Next();
    EXPECT_TRUE(OnPage(4));
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("You must select a country.")});
    messages_.Clear();
    PressRow(QStringLiteral("USA"));
    Next();
    ASSERT_TRUE(OnPage(5));
    EXPECT_EQ(SelectedText(), QStringLiteral("English"));
    Next();
    ASSERT_TRUE(OnPage(7));
    EXPECT_EQ(SelectedText(), QStringLiteral("$"));
    Next();
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Settings().CountryID, 1);
    EXPECT_EQ(Settings().HomeCurrencyID, 1);
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
}

// A row reached by typed letters or by the arrow keys is the answer, as a
// pressed one is: the next page proposes what goes with it, and the rows
// shown at the finish are the ones stored.
TEST_F(FirstRunTest, ARowReachedByKeysIsTheAnswerStored)
{
    // The letters make one search however slowly they arrive.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    // The interval belongs to the whole application, so it must be put back even when an ASSERT
    // ends the test early; the guard does that on every way out.
    const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
    // Reads the number stored with the selected row, which is what ends up in the settings, and
    // not its text. It is -1 unless exactly one row is selected.
    const auto selectedData = [this] {
        const auto selected = List().selectedItems();
        return selected.size() == 1 ? selected.front()->data(platform::ItemDataRole).toInt() : -1;
    };

    ASSERT_TRUE(StartAndSettle());
    Next();
    Next();
    ASSERT_TRUE(OnPage(4));
    // A press on the first row gives the list its focus; typing goes on.
    PressRow(List().item(0)->text());
    QTest::keyClicks(&List(), QStringLiteral("United K"));
    Settle();
    EXPECT_EQ(SelectedText(), QStringLiteral("United Kingdom"));
    const qint32 country = selectedData();
    Next();
    ASSERT_TRUE(OnPage(5));
    EXPECT_EQ(SelectedText(), QStringLiteral("English"));

    QTest::keyClick(&List(), Qt::Key_Up);
    Settle();
    // The language is noted from the list and not named here, so the test holds for whichever row
    // stands above English, as long as that language can be used.
    const QString language = SelectedText();
    EXPECT_NE(language, QStringLiteral("English"));
    Next();
    ASSERT_TRUE(OnPage(7)) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    // The currency follows the country and not the language: country 17 brings currency 8 although
    // the language was moved off English in between.
    EXPECT_EQ(selectedData(), 8);  // the pound

    QTest::keyClick(&List(), Qt::Key_Down);
    Settle();
    const qint32 currency = selectedData();
    EXPECT_NE(currency, 8);
    Next();
    ASSERT_EQ(Window().StartupStage, 11.0f);

    EXPECT_EQ(country, 17);
    // The values noted while the pages were shown are compared with the stored ones, so an answer
    // that followed only mouse presses would show up here as the old row.
    EXPECT_EQ(Settings().CountryID, country);
    EXPECT_EQ(Settings().LanguageName, language);
    EXPECT_EQ(Settings().HomeCurrencyID, currency);
}

TEST_F(FirstRunTest, BackKeepsWhereEachListWasScrolled)
{
    ASSERT_TRUE(StartAndSettle());
    Next();
    Next();
    ASSERT_TRUE(OnPage(4));
    PressRow(QStringLiteral("USA"));
    // Scrolls without touching the selection. The top row is then read back, since the list may
    // not be able to bring row 30 right to the top.
    List().scrollToItem(List().item(30), QAbstractItemView::PositionAtTop);
    const int countryTop = TopRow();
    // A top row of 0 would make the later comparison pass even if the position had been lost.
    ASSERT_GT(countryTop, 0);
    Next();
    ASSERT_TRUE(OnPage(5));
    List().scrollToItem(List().item(6), QAbstractItemView::PositionAtTop);
    const int languageTop = TopRow();
    Back();
    ASSERT_TRUE(OnPage(4));
    EXPECT_EQ(TopRow(), countryTop);
    EXPECT_EQ(SelectedText(), QStringLiteral("USA"));
    Next();
    ASSERT_TRUE(OnPage(5));
    // The position outlasts going back although Next was not pressed on the language page. Passing
    // the country page again with USA proposes the same language, and only a changed one resets
    // the list's top row.
    EXPECT_EQ(TopRow(), languageTop);
    Next();
    ASSERT_TRUE(OnPage(7));
    List().scrollToItem(List().item(3), QAbstractItemView::PositionAtTop);
    const int currencyTop = TopRow();
    Back();
    ASSERT_TRUE(OnPage(5));
    Next();
    ASSERT_TRUE(OnPage(7));
    EXPECT_EQ(TopRow(), currencyTop);
    // Back to the first page, then forward again.
    Back();
    Back();
    Back();
    Back();
    ASSERT_TRUE(OnPage(1));
    EXPECT_FALSE(WizardState().BackShown);
    Next();
    EXPECT_TRUE(OnPage(3));
}

// The user has already passed the terms page when leaving. The next start must still begin at page
// 1 with no country and no accepted terms, which shows that answers are held back until the
// finish.
TEST_F(FirstRunTest, ExitOnTheStartMenuEndsWithNothingWritten)
{
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(OnPage(1));
    Next();
    Next();
    ASSERT_TRUE(OnPage(4));
    Act([this] { ChooseMenuItem(QStringLiteral("FileExit")); });
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_TRUE(OnPage(1)) << "nothing was answered";
    EXPECT_EQ(Settings().CountryID, 0);
    EXPECT_EQ(Settings().TermsAcceptedDate, EmptyDate);
}

namespace {

// Categories of the folder in use, by ID, how often each.
std::map<qint32, int> CategoryIds(const QString& folder)
{
    std::map<qint32, int> ids;
    const db::Handle h = db::OpenDatabase(folder + QStringLiteral("/Categories"), db::ModeRead);
    if (h == 0) {
        return ids;
    }
    for (bool at = db::MoveFirst(h); at; at = db::MoveNext(h)) {
        ++ids[db::GetField(h, 0).toInt()];
    }
    db::CloseDatabase(h);
    return ids;
}

}  // namespace

TEST_F(FirstRunTest, AnUpgradeAddsOnlyTheMissingDefaultCategories)
{
    // The first start answers the questions itself and so leaves a complete folder. Its 68
    // categories are the reference from which each case takes some away.
    answerFirstRun_ = true;
    ASSERT_TRUE(StartAndSettle());
    DestroyMainWindow();
    answerFirstRun_ = false;
    const QString folder = ProgramFolder();
    const std::map<qint32, int> whole = CategoryIds(folder);
    ASSERT_EQ(whole.size(), 68u);

    // The categories taken away all lie between 62 and 69. With none removed the upgrade must add
    // nothing; with all eight removed it starts from 60 and must come back to 68.
    const struct {
        const char* name;
        std::set<qint32> removed;
        bool olderLayout;
    } cases[] = {
        {"all there", {}, false},
        {"some missing", {62, 65, 69}, false},
        {"none there", {62, 63, 64, 65, 66, 67, 68, 69}, false},
        {"an older layout, some missing", {63, 64}, true},
    };
    for (const auto& c : cases) {
        // The folder as an older program leaves it.
        std::vector<qint32> kept;
        for (const auto& [id, count] : whole) {
            if (c.removed.count(id) == 0) {
                kept.push_back(id);
            }
        }
        bool removed = false;
        db::DeleteDatabase(folder + QStringLiteral("/Categories"), removed);
        // Takes the parts 0 to 10 of the schema between its commas, so the older table has only
        // the first eleven columns.
        const QString schema = c.olderLayout ? CategoriesSchema.section(QLatin1Char(','), 0, 10) : CategoriesSchema;
        const db::Handle h = db::CreateDatabase(folder + QStringLiteral("/Categories"), db::TypeDATA, db::CreatorSave);
        ASSERT_GT(h, 0);
        ASSERT_TRUE(db::CreateTable(h, QStringLiteral("Categories"), schema));
        for (const qint32 id : kept) {
            // Only the ID is filled in, as the IDs are all that is compared afterwards.
            ASSERT_TRUE(db::AddNew(h) && db::SetField(h, 0, id) && db::UpdateRecord(h));
        }
        db::CloseDatabase(h);
        // A data version of 2004 is older than the program's, so the start stops at page 1. The
        // other answers are in the folder already, so the single Next below runs the upgrade and
        // finishes the start.
        StoreBeforeStart(30, qint32(DateSerial(2004, 1, 1)));
        messages_.Clear();
        ASSERT_TRUE(StartAndSettle()) << c.name;
        ASSERT_TRUE(OnPage(1)) << c.name;
        if (std::string(c.name) == "all there") {
            Picture(QStringLiteral("first-run-1-upgrade.png"));
        }
        Next();
        EXPECT_FALSE(programEnded_) << c.name;
        EXPECT_EQ(Window().StartupStage, 11.0f) << c.name;
        EXPECT_EQ(Settings().DataVersionDate, kThisVersion) << c.name;
        // The window is closed before the categories are read back directly from the folder.
        DestroyMainWindow();
        const std::map<qint32, int> after = CategoryIds(folder);
        EXPECT_EQ(after.size(), 68u) << c.name;
        for (const auto& [id, count] : after) {
            // The size alone would miss an existing category being added again in place of a
            // missing one; each ID must occur exactly once.
            EXPECT_EQ(count, 1) << c.name << " category " << id;
        }
        Restart();
    }
}

// Data dated 2010 is newer than the program, so Next on page 1 must make a backup before it takes
// the folder over. If the backup fails, the page stays and the start goes no further.
TEST_F(FirstRunTest, NewerDataIsBackedUpBeforeThisOlderProgramGoesOn)
{
    answerFirstRun_ = true;
    ASSERT_TRUE(StartAndSettle());
    DestroyMainWindow();
    answerFirstRun_ = false;
    const double newer = DateSerial(2010, 5, 1);
    StoreBeforeStart(30, qint32(newer));

    // No backup can be made while a file stands where the Backup folder goes.
    const QString backupRoot = ProgramFolder() + QStringLiteral("/Backup");
    QFile(backupRoot).open(QIODevice::WriteOnly);
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(OnPage(1));
    Picture(QStringLiteral("first-run-1-older-version.png"));
    Next();
    EXPECT_TRUE(OnPage(1));
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].startsWith(QStringLiteral("Couldn't copy")));
    EXPECT_EQ(Window().StartupStage, 0.0f);

    // With the file out of the way the same Next is pressed again, which shows that a failed
    // backup can simply be retried from the page.
    QFile::remove(backupRoot);
    messages_.Clear();
    Next();
    EXPECT_EQ(Window().StartupStage, 11.0f);
    // The stored version goes down from 2010 to the program's own date, so page 1 will not be
    // asked for again by this program.
    EXPECT_EQ(Settings().DataVersionDate, kThisVersion);
    bool backedUp = false;
    // Looks through all folders below Backup, so the test does not depend on how the backup's own
    // folder is named.
    QDirIterator it(backupRoot, {QStringLiteral("Def.pdb")}, QDir::Files, QDirIterator::Subdirectories);
    backedUp = it.hasNext();
    EXPECT_TRUE(backedUp);
}

TEST_F(FirstRunTest, TheTermsChangedPageAsksAnOlderAcceptanceAgain)
{
    answerFirstRun_ = true;
    ASSERT_TRUE(StartAndSettle());
    DestroyMainWindow();
    answerFirstRun_ = false;
    // One day older than the terms, 37531 against 37532, is the nearest date that must be refused.
    // The data version is left current, so the start opens page 3 directly and one Next finishes
    // it.
    StoreBeforeStart(29, qint32(kTermsVersion - 1));
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(OnPage(3));
    Picture(QStringLiteral("first-run-3-terms-changed.png"));
    Next();
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(Settings().TermsAcceptedDate, kTermsVersion);
}
