/*
 * Turns a left press on a dashboard pane into a start of the pane wizard with its answers loaded.
 * ConnectPaneInput hooks up the controls: title bars and graph canvases report through their
 * MouseDown signal, grids through an event filter on the viewport, and both routes end in
 * PanePress. That notes the pane being edited, reads its definition and has the fields for its
 * kind written into the shared ListsState().PaneWizard, mostly by the two Prepare functions. The
 * wizard is started last, because it works from those answers.
 */
#include "lists/pane_clicks.h"

#include "lists/list_seams.h"
#include "lists/lists_state.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/widgets/canvas.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QEvent>
#include <QMouseEvent>
#include <QAbstractItemView>

namespace {

// Control indexes run from 0 to 6 and pane numbers from 1 to 7; PanePress converts between them.
constexpr int kPaneCount = 7;

// Both Prepare functions ask this first and leave the answers untouched when it is false, which
// includes the case of no main window.
bool OnDashboardPage()
{
    const FrmMain* w = MainWindow();
    return w != nullptr && w->MainView >= 1 && w->MainView <= 3;
}

// Month numbers below this count from January 2000 (an earlier form of the
// analysis period's months); the wizard keeps year x 12 + month - 1 only.
constexpr qint32 kMonthsFrom2000Below = 12000;
// 24,000, the month number of January 2000 in the year x 12 form.
constexpr qint32 kMonthsBefore2000 = 2000 * 12;

// March 2024 gives 12 x 2024 + 3 - 1 = 24290; dividing by 12 gives back the year, and the
// remainder is the month less one.
qint32 MonthFromYear0(double date)
{
    return 12 * YearOf(date) + MonthOf(date) - 1;
}

// Accepts both stored forms: 290 becomes 24290 (March 2024), while 24290 is returned as it is.
// Zero and negative numbers also pass through unchanged.
qint32 StoredMonthFromYear0(qint32 stored)
{
    return stored > 0 && stored < kMonthsFrom2000Below ? stored + kMonthsBefore2000 : stored;
}

// The grid's viewport hands its presses to the pane, in the grid's pixels.
class GridPressFilter : public QObject {
public:
    // The grid is the filter's parent, so Qt deletes the filter together with the grid and the
    // installer need not keep the pointer.
    GridPressFilter(QAbstractItemView* grid, int index) : QObject(grid), grid_(grid), index_(index) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                // The event's point counts from the viewport's corner, which headers or a frame
                // can shift from the grid's. PanePress adds the grid's own position later, so the
                // point must be in grid coordinates first.
                const QPoint p = grid_->viewport()->mapTo(grid_, press->position().toPoint());
                PanePress(PaneControl::Grid, index_, p.x(), p.y());
            }
        }
        // The base class returns false, so the grid still handles the press itself after the
        // wizard call returns.
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* grid_;
    int index_;
};

// The caller must have checked the window and the index; the result can be null for a pane without
// that control.
QWidget* ControlOf(PaneControl control, int index)
{
    const PaneControls& pane = MainWindow()->Panes[std::size_t(index)];
    switch (control) {
    case PaneControl::Grid:
        return pane.DataFlexGrid;
    case PaneControl::Title:
        return pane.WinTitleCanvas;
    default:
        return pane.GCanvas;
    }
}

}  // namespace

void SetPanePeriodMonths(qint32 code, const DashboardPaneRecord& pane, qint32& fromMonth, qint32& toMonth)
{
    const double today = TodaySerial();
    const qint32 y = YearOf(today);
    const qint32 m = MonthOf(today);
    switch (code) {
    case 1:
        fromMonth = 12 * y;
        toMonth = 12 * y + 11;
        break;
    case 2:
        fromMonth = 12 * y - 12;
        toMonth = 12 * y - 1;
        break;
    case 3:
        fromMonth = 12 * y + m - 1;
        toMonth = fromMonth;
        break;
    case 4:
        // January needs no case of its own: with m = 1 this is 12 x y - 1, December of the year
        // before.
        fromMonth = 12 * y + m - 2;
        toMonth = fromMonth;
        break;
    case 5:
        fromMonth = StoredMonthFromYear0(pane.P[3]);
        toMonth = StoredMonthFromYear0(pane.P[4]);
        break;
    default:
        fromMonth = MonthFromYear0(Settings().AnalysisPeriodStart);
        toMonth = MonthFromYear0(Settings().AnalysisPeriodEnd);
        break;
    }
}

void PrepareGridPaneAnswers(const DashboardPaneRecord& pane, PaneWizardAnswers& answers)
{
    if (!OnDashboardPage()) {
        return;
    }
    // Set before the definition is examined, so a grid of an unrecognised kind still opens as a
    // table, with TableType left from earlier.
    answers.PaneType = 2;
    if (pane.Kind == PaneKind::DataGrid) {
        int kind = 0;
        if (pane.P[1] == 3 && pane.P[2] == 0) {
            kind = 1;
        } else if (pane.P[1] == 3 && pane.P[2] == 7) {
            kind = 2;
        } else if (pane.P[1] == 6) {
            kind = 3;
        }
        // Only a recognised table overwrites the type and currency; otherwise P4 is not read.
        if (kind != 0) {
            answers.TableType = kind;
            answers.CurrencyChoice = pane.P[4];
        }
    } else if (pane.Kind >= PaneKind::RatesGrid && pane.Kind <= PaneKind::FundYieldsGrid) {
        answers.TableType = 4;
        // Grid kinds are numbered 200 above the wizard's series kinds, so 203 gives 3, interest.
        // The two numberings must stay in step.
        answers.SeriesKind = pane.Kind - 200;
        if (pane.Kind == PaneKind::FundYieldsGrid) {
            answers.FundID = pane.P[1];
        }
    }
}

void PrepareGraphPaneAnswers(const DashboardPaneRecord& pane, PaneWizardAnswers& answers)
{
    if (!OnDashboardPage()) {
        return;
    }
    // An empty pane gets its own type and returns at once, so the chart answers stay as they were.
    if (pane.Kind == PaneKind::Empty) {
        answers.PaneType = 99;
        return;
    }
    answers.PaneType = 1;
    switch (pane.Kind) {
    case PaneKind::PeriodPie:
        answers.ChartType = 1;
        answers.Category = pane.P[1];
        answers.Period = pane.P[2];
        SetPanePeriodMonths(pane.P[2], pane, answers.FirstMonth, answers.LastMonth);
        break;
    case PaneKind::MonthlyBars:
        answers.ChartType = 2;
        answers.Category = pane.P[1];
        // A value outside one byte is not taken over, and the earlier bar style stays.
        if (pane.P[3] >= 0 && pane.P[3] <= 255) {
            answers.BarStyle = pane.P[3];
        }
        answers.Colour = pane.P[2];
        break;
    case PaneKind::BalanceChart: {
        answers.ChartType = 3;
        answers.Account = pane.P[1];
        answers.ChartStart = pane.P[2];
        const double today = TodaySerial();
        // The start is a day number, so subtraction counts days: with today at 45000, code 1 gives
        // 44955 and code 2 gives 44910. Code 3 takes the day stored in P3.
        switch (pane.P[2]) {
        case 1:
            answers.ChartStartDate = today - 45;
            break;
        case 2:
            answers.ChartStartDate = today - 90;
            break;
        case 3:
            answers.ChartStartDate = pane.P[3];
            break;
        default:
            answers.ChartStartDate = today;
            break;
        }
        break;
    }
    default:
        if (pane.Kind >= PaneKind::RatesGraph && pane.Kind <= PaneKind::FundYieldBars) {
            answers.ChartType = 4;
            // Graph kinds sit 100 above the series kinds, as the grid kinds sit 200 above them.
            answers.SeriesKind = pane.Kind - 100;
            answers.Colour = pane.P[4];
            switch (pane.Kind) {
            case PaneKind::RatesGraph:
                answers.Currency1 = pane.P[1];
                answers.Currency2 = pane.P[2];
                answers.RateSourceChoice = pane.P[3];
                break;
            case PaneKind::IndexGraph:
                answers.IndexItem = pane.P[1];
                break;
            case PaneKind::InterestGraph:
                answers.InterestItem = pane.P[1];
                break;
            case PaneKind::StockGraph:
                answers.StockItem = pane.P[1];
                break;
            case PaneKind::GoodsGraph:
                answers.GoodsItem = pane.P[1];
                break;
            // Within the range tested above, a kind not named by an earlier case is read as a fund
            // chart: P1 is the fund, P2 the measure.
            default:
                answers.FundID = pane.P[1];
                answers.FundMeasure = pane.P[2];
                break;
            }
        }
        break;
    }
}

void PanePress(PaneControl control, int index, int x, int y)
{
    FrmMain* w = MainWindow();
    // Checked before anything is written, so a refused press leaves the edited pane and the
    // answers alone.
    if (w == nullptr || index < 0 || index >= kPaneCount) {
        return;
    }
    ListsState().EditedPane = quint8(index + 1);
    // A copy of the record, so the answers are built from one unchanging definition.
    const DashboardPaneRecord pane = GetPaneRecord(w->MainView, index + 1);
    PaneWizardAnswers& answers = ListsState().PaneWizard;
    // A press on a grid or graph already tells which answers are needed. A title bar looks the
    // same on every pane, so the branches below decide by the pane's kind.
    if (control == PaneControl::Grid) {
        PrepareGridPaneAnswers(pane, answers);
    } else if (control == PaneControl::Graph) {
        PrepareGraphPaneAnswers(pane, answers);
    } else if (pane.Kind == PaneKind::DataGrid ||
               (pane.Kind >= PaneKind::RatesGrid && pane.Kind <= PaneKind::FundYieldsGrid)) {
        PrepareGridPaneAnswers(pane, answers);
    } else if (pane.Kind == PaneKind::WebPage) {
        answers.PaneType = 3;
        answers.WebAddress = pane.Text;
    } else if (pane.Kind == PaneKind::CategoryTree) {
        answers.PaneType = 4;
        answers.Period = pane.P[2];
        SetPanePeriodMonths(pane.P[2], pane, answers.FirstMonth, answers.LastMonth);
        answers.CurrencyChoice = pane.P[5];
    } else {
        // Title presses on charts and on empty panes end here.
        PrepareGraphPaneAnswers(pane, answers);
    }
    // Qt reports every control's point in pixels, so the grid's units need
    // no scaling here.
    const QWidget* widget = ControlOf(control, index);
    // Moves the point into the coordinates of the control's parent: a grid at (200, 120) pressed
    // at (15, 30) gives (215, 150). Without a control the raw point is used.
    const QPoint place = widget != nullptr ? widget->pos() + QPoint(x, y) : QPoint(x, y);
    ListServices().StartPaneWizard(place);
}

void PaneTitlePress(int index, int x, int y)
{
    PanePress(PaneControl::Title, index, x, y);
}

void PaneGraphPress(int index, int x, int y)
{
    PanePress(PaneControl::Graph, index, x, y);
}

// Call it once per window, after its panes are created: a second call would connect everything
// again and start the wizard twice per press. Controls that are null are skipped.
void ConnectPaneInput(FrmMain& window)
{
    for (int i = 0; i < kPaneCount; ++i) {
        PaneControls& pane = window.Panes[std::size_t(i)];
        if (pane.WinTitleCanvas != nullptr) {
            // The canvas is also the connection's context, so the link ends with it; the index is
            // captured by value because the loop variable is gone when a press arrives.
            QObject::connect(pane.WinTitleCanvas, &OVCanvas::MouseDown, pane.WinTitleCanvas,
                             [i](int button, int, float x, float y) {
                                 if (button == 1) {
                                     PaneTitlePress(i, int(x), int(y));
                                 }
                             });
        }
        if (pane.GCanvas != nullptr) {
            QObject::connect(pane.GCanvas, &OVCanvas::MouseDown, pane.GCanvas, [i](int button, int, float x, float y) {
                if (button == 1) {
                    PaneGraphPress(i, int(x), int(y));
                }
            });
        }
        if (pane.DataFlexGrid != nullptr) {
            // Item views receive mouse events on their viewport, so a filter on the grid itself
            // would miss these presses.
            pane.DataFlexGrid->viewport()->installEventFilter(new GridPressFilter(pane.DataFlexGrid, i));
        }
    }
}
