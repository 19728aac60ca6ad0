/*
 * Holds the shell's one state record and the main window pointer, both reached through the
 * functions at the end. FreshState fills the replaceable function members with their Qt versions,
 * at load and again on ResetShellState. The window pointer is kept apart, so a reset leaves it as
 * it was.
 */
#include "shell/shell_state.h"

#include "shell/frm_main.h"
#include "shell/screen_switching.h"

#include "foundation/dates.h"

#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>

namespace {

ShellState FreshState()
{
    ShellState s;
    s.TwipsPerPixel = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
        // 1440 twips make an inch: at 96 dots per inch this gives 15, the same as the fallback.
        return dpi > 0 ? 1440.0 / dpi : 15.0;
    };
    s.SystemShortDate = [](double date) {
        int year = 0;
        int month = 0;
        int day = 0;
        DateParts(date, year, month, day);
        return QLocale::system().toString(QDate(year, month, day), QLocale::ShortFormat);
    };
    s.DisplayColorLevel = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->depth() : 24;
    };
    s.OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    s.SystemCountryName = [] {
        const QLocale system = QLocale::system();
        if (system.language() == QLocale::C || system.territory() == QLocale::AnyTerritory) {
            return QString();
        }
        return system.nativeTerritoryName();
    };
    s.ChooseFolder = [](const QString& caption, const QString& root) {
        // The parent is looked up at each call, so the dialog belongs to the window of that
        // moment.
        return QFileDialog::getExistingDirectory(MainWindow(), caption, root);
    };
    s.AskText = [](const QString& prompt, const QString& title, const QString& proposed) {
        return QInputDialog::getText(MainWindow(), title, prompt, QLineEdit::Normal, proposed);
    };
    return s;
}

// Built before main runs; the lambdas touch Qt's application objects only when they are called.
ShellState g_shell = FreshState();
FrmMain* g_window = nullptr;

}  // namespace

ShellState& Shell()
{
    return g_shell;
}

void ResetShellState()
{
    g_shell = FreshState();
    ResetScreenVisits();
}

FrmMain* MainWindow()
{
    return g_window;
}

void SetMainWindow(FrmMain* window)
{
    g_window = window;
}
