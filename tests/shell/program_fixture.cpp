/*
 * Runs the program inside the test process on temporary folders, with a fixed clock and
 * hand-driven timers, and plays the user's part with clicks and ready answers. Set-up resets the
 * program's state and then puts the test's hooks into it; the start passes through the wizard
 * hook, which writes the first run's answers. An end of the program arrives as a ProgramEnded
 * exception, which the start, the actions and the event loop turn into programEnded_ and
 * exitCode_. Tear-down puts the timer source and clock back.
 */
#include "program_fixture.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/registry.h"
#include "language/language_state.h"
#include "shell/init_stages.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QDir>
#include <QPixmap>

void ProgramTest::SetUp()
{
    temp_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(temp_->isValid());
    qputenv("XDG_CONFIG_HOME", ConfigHome().toUtf8());
    qputenv("XDG_DATA_HOME", DataHome().toUtf8());
    qputenv("COINHARBOR_BUILT_DATA_DIR", QByteArray(COINHARBOR_BUILT_DATA_DIR));
    ResetProgramState(QString(), ProgramFolder(), RegistryPath());
    InstallLayers();
    previousTimers_ = platform::SetTimerSource(&timers_);
    // Set after the reset, which would forget a fixed clock.
    SetClockForTest(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));

    InstallTestFacts();
}

// These hooks live in the state that a reset renews, so they are installed after each reset, in
// SetUp and in Restart.
void ProgramTest::InstallTestFacts()
{
    ShellState& s = Shell();
    s.TwipsPerPixel = [] { return 15.0; };
    // Day first: 2013-12-11 is "11/12/2013".
    s.SystemShortDate = [](double date) {
        int year = 0;
        int month = 0;
        int day = 0;
        DateParts(date, year, month, day);
        return QDate(year, month, day).toString(QStringLiteral("dd/MM/yyyy"));
    };
    s.DisplayColorLevel = [] { return 24; };
    s.OpenUrl = [this](const QUrl& url) { openedUrls_ << url; };
    // No folder dialog ever opens in a test: unanswered, it is cancelled.
    s.ChooseFolder = [](const QString&, const QString&) { return QString(); };
    s.AskText = [](const QString&, const QString&, const QString&) { return QString(); };
    s.SystemCountryName = [] { return QString(); };
    ShellSeams& up = ShellServices();
    // The capture copies the present handler before the assignment replaces it, so the new one can
    // still pass calls on to the real pages.
    up.ShowWizardStep = [this, pages = up.ShowWizardStep](bool forward, bool keepScroll) {
        const WizardStateRecord& wz = WizardState();
        if (answerFirstRun_ && wz.Kind == 1 && wz.Page == 1 && !wz.FrameShown) {
            AnswerFirstRun();
            if (homeCurrencyOpen_) {
                // The main start-up is called directly and the pages are skipped, since they would
                // otherwise ask for the currency left open.
                InitMainForm();
                return;
            }
        }
        pages(forward, keepScroll);
    };
}

// Writes just the answers still missing, so values a test stored beforehand, or those kept over a
// restart, stay as they are.
void ProgramTest::AnswerFirstRun()
{
    const SettingsState& s = Settings();
    const double thisVersion = Language().ThisVersionDate;
    const auto unset = [](double date) { return date == EmptyDate || date == 0; };
    if (s.DataVersionDate != thisVersion) {
        SaveDefault(30, qint32(thisVersion));
        if (unset(s.FirstUseDate)) {
            SaveDefault(54, qint32(thisVersion));
        }
    }
    // Terms accepted before the current terms' date count as not accepted.
    if (unset(s.TermsAcceptedDate) || s.TermsAcceptedDate < Shell().TermsVersionDate) {
        SaveDefault(29, qint32(Shell().TermsVersionDate));
    }
    if (s.CountryID == 0) {
        SaveDefault(50, 1);  // USA
    }
    if (s.LanguageName.isEmpty()) {
        SaveDefaultStr(17, QStringLiteral("English"));
    }
    if (s.HomeCurrencyID == 999 && !homeCurrencyOpen_) {
        SaveDefault(16, 1);  // $
    }
}

void ProgramTest::Restart()
{
    // The reset forgets the test's clock; a restart keeps the day it was.
    const auto clock = Foundation().FixedNow;
    // The window goes while the state it works on still exists. The temporary folders stay, so the
    // next start finds the saved data; starting is left to the caller.
    DestroyMainWindow();
    ResetProgramState(QString(), ProgramFolder(), RegistryPath());
    Foundation().FixedNow = clock;
    InstallLayers();
    InstallTestFacts();
}

void ProgramTest::TearDown()
{
    try {
        // Closing may itself end the program; the exception is swallowed so that the timers, clock
        // and folders below are still dealt with.
        DestroyMainWindow();
    } catch (const ProgramEnded&) {
    }
    platform::SetTimerSource(previousTimers_);
    ClearClockForTest();
    temp_.reset();
}

void ProgramTest::SetRegistryValue(const QString& name, const QString& value)
{
    SetRegValue(name, value);
}

void ProgramTest::Settle()
{
    try {
        // Handling one event may post others, so several rounds are run; five is a fixed bound,
        // not a wait until the queue is empty.
        for (int round = 0; round < 5; ++round) {
            QApplication::processEvents();
            QApplication::sendPostedEvents();
        }
    } catch (const ProgramEnded& ended) {
        programEnded_ = true;
        exitCode_ = ended.exitCode;
    }
}

void ProgramTest::Act(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ProgramEnded& ended) {
        programEnded_ = true;
        exitCode_ = ended.exitCode;
    }
    // Runs even when the action ended the program; a second end met here replaces the exit code.
    Settle();
}

bool ProgramTest::StartAndSettle()
{
    try {
        if (!StartProgram()) {
            return false;
        }
    } catch (const ProgramEnded& ended) {
        programEnded_ = true;
        exitCode_ = ended.exitCode;
        return false;
    }
    Settle();
    // The start can succeed and the program still end in the events that follow, which Settle
    // notes without throwing.
    return !programEnded_;
}

QString ProgramTest::SaveWindowPicture(const QString& name)
{
    return SaveWidgetPicture(Window(), name);
}

QString ProgramTest::SaveWidgetPicture(QWidget& widget, const QString& name)
{
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    // Pictures in the temporary folder vanish at tear-down; the environment variable names a
    // folder where they stay.
    const QString folder = keep.isEmpty() ? TempPath() : keep;
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // Qt picks the image format from the suffix in the name.
    widget.grab().save(path);
    return path;
}

void StartedProgramTest::SetUp()
{
    ProgramTest::SetUp();
    ASSERT_TRUE(StartAndSettle());
    // The start's own calls are dropped, so a test finds only those it caused.
    PlaceholderShellCalls().clear();
}

void StartedProgramTest::Show(qint32 screen, quint8 sub)
{
    Shell().CurrentScreenType = screen;
    Shell().CurrentScreenSubType = sub;
    // Takes the screen from the two fields above, so they must be set first.
    ShowScreen();
}

void ProgramTest::ChooseMenuItem(const QString& itemName)
{
    QAction* item = Window().MenuItem(itemName);
    ASSERT_NE(item, nullptr) << itemName.toStdString();
    QMenu* menu = nullptr;
    for (const auto& [name, m] : Window().Menus) {
        if (m->actions().contains(item)) {
            menu = m;
        }
    }
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = Window().menuBar();
    // In the menu bar's coordinates, and invalid when the title has no place on the bar.
    const QRect title = bar->actionGeometry(menu->menuAction());
    ASSERT_TRUE(title.isValid()) << "menu not on the bar: " << itemName.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
    Settle();
    ASSERT_TRUE(menu->isVisible()) << "menu did not open for " << itemName.toStdString();
    // The item's place is in the menu's own coordinates and is clicked once the menu is open.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    Settle();
}

QImage ProgramTest::NoticePicture(const QString& text)
{
    QString title;
    MyMsgGBox(text, 0, title, 0);
    // A deep copy taken while the panel is open, so closing it cannot change the picture returned.
    const QImage picture = Window().AboutCanvas->Surface().copy();
    CloseMessagePanel();
    return picture;
}
