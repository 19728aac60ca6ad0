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

// The pane wizard's answers: one record for the whole run of the program,
// never cleared. A press loads the fields its pane names; every other field
// keeps what an earlier run left, and the wizard's pages preselect them.
struct PaneWizardAnswers {
    // 1 change one setting, 2 choose the pane's kind, 3 print the pane.
    qint32 EditChoice = 0;
    // 1 chart, 2 table, 3 web page, 4 category tree, 99 empty pane.
    qint32 PaneType = 0;
    // 1 period pie, 2 monthly bars, 3 balance chart, 4 finance series.
    qint32 ChartType = 0;
    // 1 actions of a category, 2 payment check list, 3 accounts and
    // balances, 4 finance series, 5 and 6 category tree (report mode 0 or
    // 1), 7 payments of an account.
    qint32 TableType = 0;
    QString WebAddress;
    qint32 PaymentsCheck = 0;
    qint32 BalanceDateMode = 0;
    qint32 BalanceDateNumber = 0;
    // Stored positive.
    qint32 Category = 0;
    QString CategoryName;
    // 1 exchange rates, 2 index, 3 interest, 4 stock, 5 goods, 6 provident
    // fund.
    qint32 SeriesKind = 0;
    // Preselected in the currency, stock and goods lists; nothing writes it.
    qint32 SeriesPreselect = 0;
    qint32 Currency1 = 0;
    qint32 Currency2 = 0;
    qint32 IndexItem = 0;
    qint32 InterestItem = 0;
    qint32 StockItem = 0;
    qint32 GoodsItem = 0;
    qint32 FundID = 0;
    qint32 FundMeasure = 0;
    qint32 RateSourceChoice = 0;
    qint32 CurrencyChoice = 0;
    qint32 Period = 0;
    // Month numbers, year x 12 + month - 1.
    qint32 FirstMonth = 0;
    qint32 LastMonth = 0;
    qint32 ChartStart = 0;
    double ChartStartDate = 0;
    // -9999: every account.
    qint32 Account = 0;
    // The last finance series' status (11, 12, 21 or 22).
    quint8 SeriesStatus = 0;
    // The download offer's answer: 1 yes, 2 no.
    qint32 ScheduleDownload = 0;
    // 1 colour, 2 bar style, 3 rate source, 4 display currency, 5 yield
    // measure, 6 period, 9 chart start, 10 fund, 12 web address.
    qint32 Setting = 0;
    qint32 Colour = 0;
    // 1 flat, 2 three-dimensional.
    qint32 BarStyle = 0;
};

// Which of a pane's controls was pressed.
enum class PaneControl { Grid, Title, Graph };

// A press at (x, y) in the control's own pixels on pane control index
// (0 to 6) of the page shown: the answers its pane names loaded into
// ListsState().PaneWizard, then the pane wizard started at the point.
void PanePress(PaneControl control, int index, int x, int y);
void PaneTitlePress(int index, int x, int y);
void PaneGraphPress(int index, int x, int y);
void PrepareGridPaneAnswers(const DashboardPaneRecord& pane, PaneWizardAnswers& answers);
void PrepareGraphPaneAnswers(const DashboardPaneRecord& pane, PaneWizardAnswers& answers);
// The period code's first and last month, year x 12 + month - 1; code 5
// takes the pane's P3 and P4 (a number below 12,000 there counts from
// January 2000 and is turned into the same form); any other code the
// analysis period.
void SetPanePeriodMonths(qint32 code, const DashboardPaneRecord& pane, qint32& fromMonth, qint32& toMonth);
// The panes' grids, title bars and graph canvases hand their presses on.
void ConnectPaneInput(FrmMain& window);
