// Presses on a dashboard pane (its grid, title bar or graph canvas) open
// the pane wizard for that pane, its answers filled in advance from the
// pane's definition and the dialog placed at the press point.
#pragma once

#include "analysis/dashboard_records.h"

#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <array>

class FrmMain;

// The pane wizard's answers this press fills (0 or empty: not given).
struct PaneWizardAnswers {
    // 1 graph, 2 grid or list, 3 web page, 4 category tree, 99 empty pane.
    int Group = 0;
    int GraphKind = 0;
    int GridKind = 0;
    int FinanceKind = 0;
    qint32 Category = 0;
    qint32 PeriodCode = 0;
    qint32 PeriodFromMonth = 0;
    qint32 PeriodToMonth = 0;
    qint32 BarsOption = 0;
    qint32 BarsKind = 0;
    qint32 Account = 0;
    double ChartStartDate = 0;
    qint32 SeriesOption = 0;
    qint32 Currency1 = 0;
    qint32 Currency2 = 0;
    qint32 RateSource = 0;
    qint32 Item = 0;
    qint32 Fund = 0;
    qint32 FundOption = 0;
    qint32 GridParameter = 0;
    qint32 TreeParameter = 0;
    QString Url;
    // The last finance series' status (11, 12, 21 or 22) the series choice
    // found.
    quint8 SeriesStatus = 0;
};

// Which of a pane's controls was pressed.
enum class PaneControl { Grid, Title, Graph };

// A press at (x, y) in the control's own pixels on pane control index
// (0 to 6) of the page shown.
void PanePress(PaneControl control, int index, int x, int y);
void PaneTitlePress(int index, int x, int y);
void PaneGraphPress(int index, int x, int y);
void PrepareGridPaneAnswers(const DashboardPaneRecord& pane, PaneWizardAnswers& answers);
void PrepareGraphPaneAnswers(const DashboardPaneRecord& pane, PaneWizardAnswers& answers);
// The period code's first and last month, counted from year 0 for codes 1
// to 4, from January 2000 for the analysis period; code 5 takes the pane's
// P3 and P4.
void SetPanePeriodMonths(qint32 code, const DashboardPaneRecord& pane, qint32& fromMonth, qint32& toMonth);
// The panes' grids, title bars and graph canvases hand their presses on.
void ConnectPaneInput(FrmMain& window);
