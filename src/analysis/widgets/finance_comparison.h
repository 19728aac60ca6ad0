// The finance series comparison: up to four series of the Finance values
// screen (rates, index, interest, stock, goods values and provident-fund
// yields) collected through the screen's commands and drawn together in the
// step dialog on the detail canvas; and the end of the pane wizard's series
// choice.
#pragma once

#include <QtGlobal>

// The list emptied, then the shown series added.
void StartFinanceComparison();
// The shown series added (nothing when the list holds four) and the graph
// drawn.
void AddFinanceComparisonSeries();
// The whole graph anew in the step-dialog frame, the Finance values screen
// staying the current screen.
void DrawFinanceComparisonGraph();
// The screen's commands: -1 start, -2 add, -3 remove the shown series (the
// graph redrawn when it is shown), -5 show the graph.
void FinanceScreenCommand(qint32 command);

// The pane wizard's series chosen: a provident fund ends the wizard; other
// kinds keep their status in the wizard's answers and end it when the
// series has data and a schedule, else go on to the download offer (page 7).
void FinishFinanceSeriesChoice(qint32 dataType, qint32 id1, qint32 id2, qint32 id3);

// The graph as a step-dialog kind of the wizard engine.
void RegisterFinanceComparisonKind();
// The editor's command seam set.
void InstallFinanceComparison();
