// The real program started in-process on fresh per-user folders, offscreen,
// with the timers and the clock in the test's hands: the fixture of every
// end-to-end test of the main window.
#pragma once

#include "testenv.h"

#include "platform/ui/timer_source.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // StartProgram, then the events until the start has run its course (the
    // last stage, a page waiting for the user, or the end of the program).
    // False when the program ended.
    bool StartAndSettle();
    // Runs pending events (and the window's zero-delay work).
    void Settle();
    // A user's action that may end the program (noted in programEnded_ and
    // exitCode_), then the events it left.
    void Act(const std::function<void()>& action);
    // The program shut down as the window's close does it, and every
    // subsystem's state fresh again, as for a new process on the same
    // folders.
    void Restart();
    FrmMain& Window() { return *MainWindow(); }

    QString ConfigHome() const { return temp_->filePath(QStringLiteral("config")); }
    QString DataHome() const { return temp_->filePath(QStringLiteral("share")); }
    QString ProgramFolder() const { return DataHome() + QStringLiteral("/Coinharbor"); }
    QString RegistryPath() const { return ConfigHome() + QStringLiteral("/Orvantec/Coinharbor.conf"); }
    QString TempPath() const { return temp_->path(); }
    // Writes a registry value before the start.
    void SetRegistryValue(const QString& name, const QString& value);

    // Opens the item's menu with a click on its title in the menu bar and
    // clicks the item in the open menu, as a user does. The window must be
    // wide enough for the menu's title to stand on the bar.
    void ChooseMenuItem(const QString& itemName);

    // The window as a picture, saved under name in the test's folder (or in
    // COINHARBOR_KEEP_PNG when set); returns the path.
    QString SaveWindowPicture(const QString& name);
    // Any window or dialog of the program, saved the same way.
    QString SaveWidgetPicture(QWidget& widget, const QString& name);
    // The panel as the notice with this text draws it, for comparing with a
    // panel a command showed.
    QImage NoticePicture(const QString& text);

    // The layers above the shell that a test program runs for real, put in
    // place after every reset of the program's state (none here).
    virtual void InstallLayers() {}

    MessageBoxRecorder messages_;
    platform::ManualTimerSource timers_;
    // The first run answered as its pages would be by a user in the USA
    // who takes what they preselect: written just before the first-run
    // wizard decides its pages, so no page shows. The first-run tests
    // clear it and answer the pages themselves.
    bool answerFirstRun_ = true;
    // With it, the home currency is left unchosen, as in data from before
    // the first run asked for it: the pages are passed by and the main
    // start-up runs at once.
    bool homeCurrencyOpen_ = false;
    QList<QUrl> openedUrls_;
    bool programEnded_ = false;
    int exitCode_ = -1;

private:
    // The screen, the system's date format and country, the browser and the
    // first run's answers as the tests give them.
    void InstallTestFacts();
    void AnswerFirstRun();

    std::unique_ptr<QTemporaryDir> temp_;
    platform::TimerSource* previousTimers_ = nullptr;
};

// The program started on fresh folders, the placeholders' log cleared.
class StartedProgramTest : public ProgramTest {
protected:
    void SetUp() override;
    // Shows the screen (and sub-screen) as a menu handler does.
    void Show(qint32 screen, quint8 sub = 0);
};
