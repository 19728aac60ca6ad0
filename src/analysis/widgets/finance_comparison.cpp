/*
 * Keeps a list of finance series in the shared analysis state and draws them together on the
 * detail canvas. Screen commands arrive at FinanceScreenCommand, which changes the list and then
 * has the graph rebuilt from it, so the list alone decides what is seen. A drawing first finds the
 * range of the values, then the scale from that range, then paints bars and axes. The wizard
 * engine reaches the same drawing through the registered kind. The pane wizard's series choice
 * stands apart: it touches the wizard's answers, not the list.
 */
#include "analysis/widgets/finance_comparison.h"

#include "analysis/widgets/fund_yield_bars.h"
#include "analysis/widgets/series_bars.h"

#include "analysis/analysis_state.h"
#include "analysis/finance_series.h"
#include "analysis/fund_yields.h"

#include "detail/context_popup.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/lists_state.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include <QPlainTextEdit>

namespace {

constexpr int kComparisonWizardKind = 11;
constexpr int kDownloadOfferPage = 7;
constexpr qint32 kBlack = 0;
constexpr int kColourCycle = 8;

ComparisonSeriesListRecord& SeriesList()
{
    return AnalysisState().ComparisonSeriesList;
}

// The zero line is drawn only when the scale has one, while the upright axis is always drawn and
// ends 8 pixels below the baseline. Each arrowhead is two strokes running back 3 pixels from the
// tip.
void DrawAxes(OVCanvas& c, const ComparisonScale& scale)
{
    c.SetPenColor(kBlack);
    if (scale.ZeroLine) {
        const int y0 = scale.ZeroY;
        c.DrawLine(10, y0, 243, y0);
        c.DrawLine(243, y0, 240, y0 - 3);
        c.DrawLine(243, y0, 240, y0 + 3);
    }
    c.DrawLine(kGraphLeft, kGraphAxisTop, kGraphLeft, scale.Baseline + 8);
    c.DrawLine(kGraphLeft, kGraphAxisTop, kGraphLeft - 3, kGraphAxisTop + 3);
    c.DrawLine(kGraphLeft, kGraphAxisTop, kGraphLeft + 3, kGraphAxisTop + 3);
}

// No series gave a value: the texts the series panes show for a series
// without values.
void DrawNoValues(OVCanvas& c)
{
    int y = FoundationUi().EditRowHeight + 10;
    const int boxX = kGraphLeft + 7;
    const int boxWidth = c.MyWidth() - boxX - 10;
    DrawWrappedText(c, y, boxWidth, boxX, 0, false, ReverseIfRTL(GetResourceText(61, 197)), kBlack, 0);
    y += 10;
    DrawWrappedText(c, y, boxWidth, boxX, 0, false, ReverseIfRTL(GetResourceText(60, 39)), kBlack, 0);
}

void DrawSeries(OVCanvas& c, const ComparisonSeriesListRecord& list, const ComparisonRange& range,
                const ComparisonScale& scale, const std::array<QString, 5>& prefixes)
{
    for (int j = 1; j <= list.Count && j <= kComparisonSeriesMax; ++j) {
        const ComparisonSeries& s = list.Entries[std::size_t(j - 1)];
        // Colours follow the place in the list, from 1: the first series gets 1, the eighth 8, and
        // a ninth would get 1 again.
        const qint32 colour = ((j - 1) % kColourCycle) + 1;
        if (s.DataType >= kSeriesRates && s.DataType <= kSeriesGoods) {
            // The prefix of a kind stands one place below its number. The bars are drawn from the
            // table opened here, which is not passed on, so it must stay open until they are done
            // and be closed before the next series. A table that does not open leaves its series
            // out, but the later ones keep their colour and shift.
            if (OpenFinanceSeriesTable(prefixes[std::size_t(s.DataType - 1)], s.Id1, s.Id2, s.Id3)) {
                // Series stand side by side: with a SeriesShift of 4 the first starts at 21 and
                // the third at 2 * 4 + 21 = 29.
                DrawSeriesBars(scale.Minimum, scale.Maximum, float((j - 1) * scale.SeriesShift + 21),
                               float(scale.Baseline), range.FirstDate, range.LastDate, scale.YScale, colour,
                               kGraphWidth, c);
                CloseFinanceSeriesTable();
            }
        } else if (s.DataType == kSeriesFund) {
            // Fund bars get the plot height instead of the shared minimum, maximum and YScale.
            // Their values are written only when the fund is alone in the list.
            DrawFundYieldBars(s.Id1, s.Id2, list.Count == 1, kGraphWidth, scale.PlotHeight, kGraphLeft, 40, colour,
                              c);
        }
    }
}

}  // namespace

void RegisterFinanceComparisonKind()
{
    WizardKindModule kind;
    kind.Title.Section = 61;
    kind.Title.Number = 181;
    kind.Title.Reversed = true;
    kind.PageCount = 1;
    kind.CommonStart = false;
    kind.ShowPage = [](bool, bool) { DrawFinanceComparisonGraph(); };
    // One page, no page of its own for the arrows to reach.
    kind.Next = [] {};
    kind.Back = [] {};
    kind.Finish.ReturnScreen = true;
    kind.Finish.RestoreTextBox = true;
    RegisterWizardKind(kComparisonWizardKind, std::move(kind));
}

void StartFinanceComparison()
{
    // Only the count is reset; old entries stay behind it until overwritten. When the shown kind
    // cannot be compared, the list is left empty and nothing is redrawn.
    SeriesList().Count = 0;
    AddFinanceComparisonSeries();
}

void AddFinanceComparisonSeries()
{
    ComparisonSeriesListRecord& list = SeriesList();
    const int sub = Shell().CurrentScreenSubType;
    // This test also guards the indexing below: the count is the next free place in Entries, and
    // the sub-type picks the item in FinanceItemIDs.
    if (list.Count >= kComparisonSeriesMax || sub < kSeriesRates || sub > kSeriesFund) {
        return;
    }
    const ListFilters& f = ListFilterValues();
    ComparisonSeries s;
    s.DataType = quint8(sub);
    if (sub == kSeriesRates) {
        // A rate is named by two currencies and a source, the other kinds by one item id.
        s.Id1 = f.RateCurrencyIDs[0];
        s.Id2 = f.RateCurrencyIDs[1];
        s.Id3 = f.RatesSource;
    } else {
        s.Id1 = f.FinanceItemIDs[std::size_t(sub)];
        // A fund is drawn with the measure the yields comparison shows.
        if (sub == kSeriesFund) {
            s.Id2 = ComparedMeasure(AnalysisState().CompareYieldsMeasure);
        }
    }
    list.Entries[list.Count] = s;
    ++list.Count;
    DrawFinanceComparisonGraph();
}

void DrawFinanceComparisonGraph()
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->DetailedCanvas == nullptr) {
        return;
    }
    // ShowWizardFrame takes no arguments, so the kind and page are put in the wizard state before
    // it is called.
    WizardStateRecord& wz = WizardState();
    wz.Kind = kComparisonWizardKind;
    wz.PageCount = 1;
    wz.Page = 1;
    wz.ReturnScreen = ScreenType::FinanceValues;
    ShowWizardFrame();
    FixTextBoxAfterWizard();
    DetailState().DetailMode = 0;
    w->AFTextboxDetailed->setReadOnly(false);
    Shell().CurrentScreenType = ScreenType::FinanceValues;

    OVCanvas& c = *w->DetailedCanvas;
    const ComparisonSeriesListRecord& list = SeriesList();
    const ComparisonRange range = GetComparisonRange(list, w->SeriesTablePrefixes);
    if (!range.HasValues()) {
        DrawAxes(c, ComparisonScale{});
        DrawNoValues(c);
        c.Refresh();
        return;
    }
    const ComparisonScale scale = GetComparisonScale(range, DetailedCanvasHeight(), FoundationUi().EditRowHeight,
                                                     list.Count);
    // Bars go first so that the axes are painted over them and stay visible.
    DrawSeries(c, list, range, scale, w->SeriesTablePrefixes);
    DrawAxes(c, scale);
    c.Refresh();
}

void FinanceScreenCommand(qint32 command)
{
    switch (command) {
    case -1:
        StartFinanceComparison();
        break;
    case -2:
        AddFinanceComparisonSeries();
        break;
    case -3:
        RemoveGraphSeries(FindGraphSeries());
        // Drawing brings up the step dialog, so removing a series while the canvas is hidden only
        // changes the list.
        if (IsDetailedCanvasVisible()) {
            DrawFinanceComparisonGraph();
        }
        break;
    case -5:
        DrawFinanceComparisonGraph();
        break;
    default:
        break;
    }
}

void FinishFinanceSeriesChoice(qint32 dataType, qint32 id1, qint32 id2, qint32 id3)
{
    // A fund's status is not looked up, so SeriesStatus keeps whatever it held before.
    if (dataType == kSeriesFund) {
        WizardFinished(true, true);
        return;
    }
    const quint8 status = GetFinanceSeriesStatus(dataType, id1, id2, id3);
    // Stored before the branch, so the answer is there both when the wizard ends and on the
    // download page.
    ListsState().PaneWizard.SeriesStatus = status;
    if (status == kSeriesDataAndSchedule) {
        WizardFinished(true, true);
        return;
    }
    JumpToWizardPage(kDownloadOfferPage);
}

void InstallFinanceComparison()
{
    DetailServices().FinanceScreenCommand = [](qint32 command) { FinanceScreenCommand(command); };
}
