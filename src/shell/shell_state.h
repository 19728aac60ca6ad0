// Program state of the application shell: the values the start fixes for the
// whole run, the window geometry every painter reads, the shown screen, and
// the few platform facts tests replace (screen density, the system's short
// date, the masked prompt, the browser).
#pragma once

#include "foundation/color_values.h"

#include <QSize>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <array>
#include <functional>

class FrmMain;

// Screen types the shell itself switches to beside the list screens.
namespace ShellScreen {
inline constexpr qint32 Options = 10;
inline constexpr qint32 SystemStatus = 11;
inline constexpr qint32 SyncKeptOpen = 12;
inline constexpr qint32 YieldsComparison = 15;
inline constexpr qint32 WizardPage = 20;
inline constexpr qint32 Forecast = 31;
inline constexpr qint32 CategoriesPie = 32;
inline constexpr qint32 PersonsPie = 33;
inline constexpr qint32 CategoriesBar = 34;
inline constexpr qint32 PersonsBar = 35;
}  // namespace ShellScreen

// Twelve chart colours, numbered 1 to 12 (entry 0 unused).
using ChartColorTable = std::array<qint32, 13>;

struct ShellState {
    qint32 BlackColor = 0;
    qint32 DarkGreyColor = kDarkGreyColor;
    qint32 LightGreyColor = kLightGreyColor;

    int YieldsFirstYear = 1999;
    int YieldsLastYear = 2005;
    int YieldsLastMonth = 12;
    QString YieldsPeriodText;

    // Font handles of the runtime's font manager.
    qint32 PlatformFont = 0;
    qint32 HebrewFont = 0;
    bool HebrewFontPresent = false;

    double TermsVersionDate = 0;
    quint8 WrongPasswordCount = 0;

    // Window geometry in pixels: the drawing area (ScreenSize), the header
    // band above it and the drawing area's height.
    QSize ScreenSize{364, 343};
    int HeaderHeight = 38;
    int WorkHeight = 305;
    int ListWidth = 363;
    int ScreenBottom = 342;
    int CenterX = 182;
    // The widest row text of the command popup being filled in LS(0).
    int PopupMaxTextWidth = 0;
    // The resize handler works only while this is set.
    bool ResizeEnabled = false;

    // The screen shown.
    qint32 CurrentScreenType = 0;
    quint8 CurrentScreenSubType = 0;
    QString CurrentColumnList;
    // The user's way through the program (letter codes and numbers).
    QString NavigationLog;

    ChartColorTable ChartColors{};

    // --- platform facts that tests replace --------------------------------
    // Twips per pixel of the screen (1440 / its logical dots per inch).
    std::function<double()> TwipsPerPixel;
    // A date in the system's short date format; the date 2013-12-11 in it
    // tells the system's date order.
    std::function<QString(double date)> SystemShortDate;
    // Colour levels of the display (above 2: colours).
    std::function<int()> DisplayColorLevel;
    // Opens a page in the user's browser.
    std::function<void(const QUrl&)> OpenUrl;
    // The country name of the system's locale in its own language; "" when
    // the locale names none (the C locale).
    std::function<QString()> SystemCountryName;
    // The folder dialog, opened at root: the chosen folder, empty when the
    // user cancelled.
    std::function<QString(const QString& caption, const QString& root)> ChooseFolder;
    // The input box: the answer typed, empty when the user cancelled.
    std::function<QString(const QString& prompt, const QString& title, const QString& proposed)> AskText;
};

ShellState& Shell();
// Back to a fresh start; the platform facts back to the real ones.
void ResetShellState();

// The main window, null before StartProgram made it.
FrmMain* MainWindow();
void SetMainWindow(FrmMain* window);
