// The built-in values of every setting, the detection of the user's decimal
// separator, and the layout metrics that follow from the font's text height
// and the window size.
#pragma once

#include "datastore/settings_state.h"

#include <QString>

#include <functional>

// What SetDefaults asks of the system. CurrentSystemFacts reads the real
// machine; tests pass their own.
struct SystemFacts {
    // Above 2: a colour display; 2 or less: monochrome or greyscale.
    int displayColorLevel = 24;
    QString runtimeVersionText;
    int runtimeMajorVersion = 0;
    int runtimeMinorVersion = 0;
    // The system's own conversion of a text to a number: false when the text
    // does not convert.
    std::function<bool(const QString& text, double& number)> toNumber;
    // The decimal separator of the system locale.
    QString localeDecimalSeparator;
    // Today's date value: the periods of the charts start in its year.
    double today = 0;
};

// The display's colour level, the version of Qt (our runtime library), the
// system locale's number conversion and decimal separator, and today.
SystemFacts CurrentSystemFacts();

// Every setting variable to its built-in value (those the table leaves unset
// keep theirs), the decimal separator detected, the working values reset.
void SetDefaults();
void SetDefaults(const SystemFacts& facts);

// The standard VAT percentage of a country (its number in language section
// 49) as a new action's VAT text; empty for a country whose rate is not known.
QString CountryVatText(qint32 country);
// A new action's VAT text: the preset text (setting 26) when one is stored,
// otherwise the rate of the user's country.
QString NewActionVatText();

// Forgets the chosen fonts: the four font names empty, the four sizes 0.
void ClearFontChoices();

// Sets DecimalSeparator and SystemNeedsComma from the system's number
// conversion; tells the user when the system's numbers cannot be used.
void DetectDecimalSeparator(const SystemFacts& facts);

// Later subsystems give their own working values their start values here
// (the toolbar colours, the export file path, the site request state and the
// others that start afresh with the settings); SetDefaults runs every one.
using WorkingValuesReset = std::function<void()>;
void AddWorkingValuesReset(WorkingValuesReset reset);

// --- layout metrics ----------------------------------------------------------

// The main window frame installs where the size comes from; until then (and
// after ResetSettingsState) the start-up size 364 x 343, work height 305.
using LayoutWindowSizeSource = std::function<LayoutWindowSize()>;
void SetLayoutWindowSizeSource(LayoutWindowSizeSource source);
LayoutWindowSize CurrentLayoutWindowSize();

// Measures the text heights in the main window's current font, then sets
// every layout metric and the month-column widths.
void CalcLayoutMetrics();
// The same from given heights: h of "Ij,p'" and d of "129".
void CalcLayoutMetricsFor(int h, int d, const LayoutWindowSize& size);
// The bar charts' lowest y (ListBottom - 20, at most 300) and the y of their
// middle axis and scale buttons, halves to even: the one computation the
// layout, the chart painters and the chart's hit test share.
int ChartBottomFor(int listBottom);
int ChartMiddleFor(int listTop, int chartBottom);
// The two month-column widths only.
void CalcMonthColumnWidth();
void CalcMonthColumnWidthFor(const LayoutWindowSize& size);
