// Screen 15, the provident funds' yields compared side by side on the main
// canvas: the frame, title, hint, link line and chart of 2 to 8 bar slots
// with names and footnotes; the press on a slot that lists the funds of the
// type, the fund chosen from that list; the tip of the pointer over the
// chart; and the instruction banner that cycles three tips every second.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The comparison's period as "first-last" (a whole last year) or
// "first-month/last".
QString YieldsPeriodLongText();
// The title's measure line for a drawing width, texts measured by
// textWidth: the measure and the period, the short period or none where
// the longer does not fit, and the word for compared where it fits.
QString YieldsTitleText(qint32 measure, int width, const std::function<int(const QString&)>& textWidth);
// The footnote of mark *n (1 to 4) under the chart; empty for other n.
QString YieldsFootnoteText(int n);

// Paints the whole screen from the comparison state (the funds' factors are
// read afresh from the yields table) and starts the banner's timer.
void DrawYieldsComparison();

// A press at (x, y) of the chart: the slot under x is selected and the funds
// of the shown type listed in LS(0), the slot's fund selected.
void YieldsChartClick(int x, int y);
// The fund with this ID put into the selected slot of the shown type.
void YieldsFundChosen(qint32 fundId);
// The pointer over the chart: the pick tip over a bar, the institution's name
// over the label band, else no tip.
void ShowYieldsChartTip(int x, int y);

// The banner's tick (AFTimerInstructions).
void YieldsInstructionsTick();
// The banner painters.
void PrepareYieldsTip(const QString& text);
void ShowFundTypeTip();
void ShowFundPickTip();
void ShowCalculatorTip();
void HideYieldsTip();

// Puts the screen behind the shell's, the lists' and the editor's seams.
void InstallYieldsComparison();
