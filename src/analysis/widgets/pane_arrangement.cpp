/*
 * Lays out, titles and fills the panes of a dashboard page. ArrangePanes walks a range of pane
 * numbers: a pane the page's layout lacks is hidden, another has its record and rectangle read,
 * its title strip drawn, its one content control placed and then its content drawn. Charts are
 * painted on each pass, while the tree, the web page and several grids are refilled only on a
 * refresh. The shared state keeps the loaded title pictures and an optional probe that is told of
 * each operation before it runs.
 */
#include "analysis/widgets/pane_arrangement.h"

#include "analysis/widgets/category_tree_pane.h"
#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/dashboard_panes.h"
#include "analysis/widgets/fund_yield_bars.h"
#include "analysis/widgets/grid_panes.h"
#include "analysis/widgets/series_bars.h"

#include "analysis/dashboard_records.h"
#include "analysis/finance_series.h"
#include "analysis/fund_yields.h"
#include "analysis/yield_texts.h"

#include "datastore/table_modules.h"
#include "detail/category_helpers.h"
#include "export/export_lookups.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/list_texts.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "platform/tablestore/tablestore.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/button_bars.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QLabel>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

namespace {

namespace db = AFCoreDatabase;

constexpr int kTitleHeight = 20;
constexpr int kPictureWidth = 21;
// Two pixels clear of the picture's 21.
constexpr int kTitleTextInset = 23;
// The fund pane's measure name stands this far above the bottom; its bars
// keep a gap to the texts around them.
constexpr int kFundMeasureNameRise = 22;
// The web pane remembers the address it was sent to, for its refresh.
constexpr const char* kAddressProperty = "paneAddress";

PaneArrangementRecord g_state;

int Rnd(double v)
{
    return int(RoundHalfEven(v));
}

qint32 Black()
{
    return Shell().BlackColor;
}

// The category filter that the period pie reads, put back on every way out.
class CategoryFilterScope {
public:
    // The old filter is saved in the initializer list, before the body overwrites it.
    explicit CategoryFilterScope(qint32 category) : saved_(ListFilterValues().CategoryFilter)
    {
        ListFilterValues().CategoryFilter = category;
    }
    ~CategoryFilterScope() { ListFilterValues().CategoryFilter = saved_; }
    // A copy would put the saved filter back a second time, possibly over a newer value.
    CategoryFilterScope(const CategoryFilterScope&) = delete;
    CategoryFilterScope& operator=(const CategoryFilterScope&) = delete;

private:
    qint32 saved_;
};

QString SignPicture(qint32 category)
{
    // Only sign 2 gives the sad face; any other sign, an unknown one included, gives the happy
    // one.
    return GetCategorySign(category) == 2 ? QStringLiteral("ImgSad.png") : QStringLiteral("ImgHappy.png");
}

// The picture of a fund's group of managers; groups 0 and 9 and any unknown
// group the plain one.
QString FundGroupPicture(qint32 fundId)
{
    switch (GetKupotGemelCategory(fundId)) {
    case 1:
        return QStringLiteral("ImgCorvane.png");
    case 2:
        return QStringLiteral("ImgDiscount.png");
    case 3:
        return QStringLiteral("ImgMizrahi.png");
    case 4:
        return QStringLiteral("ImgPoalim.png");
    case 5:
        return QStringLiteral("ImgLeumi.png");
    case 6:
        return QStringLiteral("ImgFibi.png");
    case 7:
        return QStringLiteral("ImgOtzar.png");
    case 8:
        return QStringLiteral("ImgMigdal.png");
    case 10:
        return QStringLiteral("ImgAltShuler.png");
    case 11:
        return QStringLiteral("ImgApex.png");
    default:
        return QStringLiteral("ImgHappy.png");
    }
}

QString DataGridTitleText(const DashboardPaneRecord& r, QString& picture)
{
    const qint32 p1 = r.P[1];
    const qint32 p2 = r.P[2];
    // The picture is set before the tests, so every return leaves the caller a usable name. With
    // P1 3, P2 0, P3 12 and P4 0 the title is the name of category 12 without a currency, and the
    // picture follows that category's sign.
    picture = QStringLiteral("ImgHappy.png");
    if (p1 == 3 && p2 == 0) {
        picture = SignPicture(r.P[3]);
        return GetCategoryName(r.P[3]) + PaneCurrencySuffix(r.P[4]);
    }
    if (p1 == 3 && p2 == 7) {
        return GetResourceText(167, r.P[3]);
    }
    // Catches the P2 values that the two tests above let through, so it has to stay after them.
    if (p1 == 3) {
        picture = QStringLiteral("ImgHappy2.png");
        return QString();
    }
    if (p1 == 6) {
        // The date is worked out anew whenever the title is asked for: date code 4 with the number
        // 7 names a later day tomorrow than it does today.
        return GetResourceText(0, 27) + QStringLiteral(" - ") + FormatShortDate(GetBalanceDate(p2, r.P[3])) +
               PaneCurrencySuffix(r.P[4]);
    }
    return QString();
}

// The series kinds' title prefix (menu text) and item section, by the kind
// less 100 or 200.
QString SeriesTitle(int seriesKind, qint32 p1)
{
    // The first two rows are fillers that let the series kind index the table directly. The bounds
    // check below keeps them from being used; the rates, kind 1, take their title from
    // GetRatesPaneTitle instead.
    static constexpr struct {
        qint32 menuText;
        qint32 section;
    } kSeries[] = {{0, 0}, {0, 0}, {43, 42}, {44, 43}, {42, 44}, {45, 45}};
    if (seriesKind < 2 || seriesKind > 5) {
        return QString();
    }
    const auto& s = kSeries[seriesKind];
    return ReverseIfRTL(GetResourceText(0, s.menuText)) + QLatin1Char(' ') + GetItemName(p1, s.section);
}

// The content area of a pane, in pixels. The title strip is not part of it but lies directly
// above.
struct PaneBox {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
};

void HidePane(PaneControls& c)
{
    c.WebBrowser->hide();
    c.DataFlexGrid->hide();
    c.WinTitleCanvas->hide();
    c.GCanvas->hide();
    c.DataTreeView->hide();
}

void DrawTitleBar(PaneControls& c, int page, int pane, const PaneBox& box)
{
    OVCanvas& title = *c.WinTitleCanvas;
    // The strip starts 21 above the content and is 20 high, which leaves one free pixel row: for a
    // top of 100 it covers rows 79 to 98. A width below 1, as a very small window may give,
    // becomes 0.
    title.setGeometry(box.left, box.top - 21, box.width < 1 ? 0 : box.width, kTitleHeight);
    ResetCanvasPens(title);
    title.Cls();
    // DrawPaneTitle sets neither pen nor font, so both must be ready before it is called.
    title.SetPenColor(Black());
    title.SetPenWidth(1);
    title.SetCurrentFont(FoundationUi().CurrentFont);
    const PaneTitle t = GetPaneTitle(page, pane);
    DrawPaneTitle(title, PaneTitlePicture(t.Picture), box.width, kTitleHeight, t.Text);
    title.show();
}

bool PaneUsesGrid(int kind)
{
    // The range test needs the grid kinds to have consecutive numbers from RatesGrid to
    // FundYieldsGrid; a kind numbered between them is treated as a grid.
    return kind == PaneKind::PaymentsList || kind == PaneKind::DataGrid ||
           (kind >= PaneKind::RatesGrid && kind <= PaneKind::FundYieldsGrid);
}

// A pane that changed kind would keep showing the old kind's control over
// or under the new one: only the control of its kind may stay. A web page
// not refreshed keeps its browser as it was.
void HideOtherKindsControls(PaneControls& c, int kind)
{
    // The fund yields grid does not count as a chart, so the canvas with its source text is hidden
    // here too; DrawContent shows it again while no yields are loaded.
    if (!PaneUsesChartCanvas(kind)) {
        c.GCanvas->hide();
    }
    if (!PaneUsesGrid(kind)) {
        c.DataFlexGrid->hide();
    }
    if (kind != PaneKind::CategoryTree) {
        c.DataTreeView->hide();
    }
    if (kind != PaneKind::WebPage) {
        c.WebBrowser->hide();
    }
}

void PlaceContent(PaneControls& c, const DashboardPaneRecord& r, const PaneBox& box)
{
    // Sizes the control before DrawContent runs, because some charts read their width back from
    // the canvas. The web page is missing here: DrawContent places its browser.
    const int kind = r.Kind;
    HideOtherKindsControls(c, kind);
    if (PaneUsesChartCanvas(kind)) {
        // Two pixels wider than the pane, the same width DrawContent uses as chartWidth, so that
        // frame and canvas agree.
        c.GCanvas->setGeometry(box.left, box.top, std::max(0, box.width + 2), box.height < 1 ? 0 : box.height);
        c.GCanvas->SetRightToLeft(FoundationUi().RightToLeftLayout);
    } else if (PaneUsesGrid(kind)) {
        platform::FlexGridView& grid = *c.DataFlexGrid;
        grid.setGeometry(box.left, box.top, box.width < 1 ? 0 : box.width, box.height < 1 ? 0 : box.height);
        // After setGeometry, since the flexible column takes what the others leave of the grid's
        // width.
        SetGridPaneColumnWidths(grid, kind, r.P[1]);
        grid.setEnabled(true);
        grid.show();
    } else if (kind == PaneKind::CategoryTree) {
        c.DataTreeView->setGeometry(box.left, box.top, box.width < 1 ? 0 : box.width,
                                    box.height < 1 ? 0 : box.height);
        c.DataTreeView->setEnabled(true);
        c.DataTreeView->show();
    }
}

void DrawEmptyPane(OVCanvas& canvas, int width, int height)
{
    DrawPaneFrame(canvas, width, height, true);
    canvas.SetCurrentFont(FoundationUi().CurrentFont);
    // The text gets 10 pixels less than the pane, so in one narrower than 16 only the frame is
    // drawn.
    if (width >= 16) {
        int y = 10;
        DrawWrappedText(canvas, y, width - 10, 5, 0, false, GetResourceText(61, 183), Black(), 0);
    }
}

void FillSeriesGridPane(platform::FlexGridView& grid, int kind, const DashboardPaneRecord& r)
{
    // Taking 200 off the pane kind gives the series kind that selects the table's file prefix.
    // Only a successful open is paired with a close.
    if (OpenFinanceSeriesTable(Wizard13FilePrefix(kind - 200), r.P[1], r.P[2], r.P[3])) {
        // Rates are inverted when the first currency's number is not above the second's: 1 against
        // 3 shows 1 / rate, 3 against 1 the rate as stored. The other series are never inverted.
        FillRatesGridPane(grid, kind == PaneKind::RatesGrid && r.P[1] <= r.P[2]);
        CloseFinanceSeriesTable();
    } else {
        // Without a table only the title row stays, so no values of an earlier series are left
        // standing.
        grid.grid().setRows(1);
    }
}

}  // namespace

void FillBalancesPaneKeepingCurrency(int page, int pane, platform::FlexGridView& grid)
{
    const DashboardPaneRecord r = GetPaneRecord(page, pane);
    // A local variable, because the fill may change it through its reference parameter and the
    // record read above is only a copy. If P4 was 0 and the home currency is 2, the definition is
    // stored with 2 and later titles carry that currency's name.
    qint32 currency = r.P[4];
    FillBalancesGridPane(grid, r.P[2], r.P[3], currency);
    // The fill resolves currency 0 into the home currency; the record keeps it.
    SetPaneDefinition(page, pane, r.Kind, r.P[1], r.P[2], r.P[3], currency, r.P[5], r.Text);
}

namespace {

void DrawContent(int page, int pane, PaneControls& c, const DashboardPaneRecord& r, const PaneBox& box, bool refresh)
{
    // Needs PlaceContent to have run for the same pane. Without refresh the tree, the balances,
    // the series grids and the web page keep what they hold; the charts, the payments list and the
    // fund yields are made again each time.
    const int kind = r.Kind;
    const int chartWidth = box.width + 2;
    switch (kind) {
    case PaneKind::Empty:
        ProbePane(pane, QStringLiteral("DrawEmptyPane"));
        DrawEmptyPane(*c.GCanvas, chartWidth, box.height);
        break;
    case PaneKind::CategoryTree:
        if (refresh) {
            ProbePane(pane, QStringLiteral("FillCategoryTreePane"));
            FillCategoryTreePane(*c.DataTreeView, r.P[1], r.P[2], r.P[3], r.P[4], r.P[5]);
        }
        break;
    case PaneKind::PaymentsList:
        ProbePane(pane, QStringLiteral("FillPaymentsGridPane"));
        // The fill counts panes from 0, so pane 3 is passed as 2.
        FillPaymentsGridPane(pane - 1, r.P[1]);
        break;
    case PaneKind::BalanceChart:
        ProbePane(pane, QStringLiteral("DrawBalanceChartPane"));
        DrawBalanceChartPane(*c.GCanvas, chartWidth, box.height, r.P[1], true, r.P[2], r.P[3]);
        break;
    case PaneKind::PeriodPie: {
        // The braces of this case keep the scope object alive until the pie is drawn; its
        // destructor then puts the list's own filter back.
        const CategoryFilterScope filter(r.P[1]);
        ProbePane(pane, QStringLiteral("DrawPeriodPiePane"));
        DrawPeriodPiePane(*c.GCanvas, c.GCanvas->width(), c.GCanvas->height(), r.P[2], r.P[3], r.P[4]);
        break;
    }
    case PaneKind::MonthlyBars:
        ProbePane(pane, QStringLiteral("DrawMonthlyBarsPane"));
        DrawMonthlyBarsPane(*c.GCanvas, chartWidth, box.height, r.P[1], r.P[2], r.P[3]);
        break;
    case PaneKind::DataGrid:
        // Only the balances, P1 6, are filled here. Panes with P1 3 are left alone, because
        // FillActionsGridPanes fills the actions panes of the page together.
        if (refresh && r.P[1] == 6) {
            ProbePane(pane, QStringLiteral("FillBalancesGridPane"));
            FillBalancesPaneKeepingCurrency(page, pane, *c.DataFlexGrid);
        }
        break;
    case PaneKind::RatesGraph:
    case PaneKind::IndexGraph:
    case PaneKind::InterestGraph:
    case PaneKind::StockGraph:
    case PaneKind::GoodsGraph:
        ProbePane(pane, QStringLiteral("DrawSeriesGraphPane"));
        DrawSeriesGraphPane(*c.GCanvas, kind, r.P[1], r.P[2], r.P[3], r.P[4], c.GCanvas->width(), box.height);
        break;
    case PaneKind::FundYieldBars:
        ProbePane(pane, QStringLiteral("DrawFundBarsPane"));
        DrawFundBarsPane(*c.GCanvas, r.P[1], r.P[2], r.P[4], c.GCanvas->width(), box.height);
        break;
    case PaneKind::WebPage: {
        QLabel& browser = *c.WebBrowser;
        // Moved on every pass, but given its page again only on a refresh, so a mere resize leaves
        // the shown content as it was.
        browser.setGeometry(box.left, box.top, box.width < 1 ? 0 : box.width, box.height < 1 ? 0 : box.height);
        if (refresh) {
            ProbePane(pane, QStringLiteral("NavigateWebPane"));
            ClearWebPaneDocument(browser);
            RefreshWebPane(browser);
            NavigateWebPane(browser, r.Text);
            browser.show();
        }
        break;
    }
    case PaneKind::RatesGrid:
    case PaneKind::IndexGrid:
    case PaneKind::InterestGrid:
    case PaneKind::StockGrid:
    case PaneKind::GoodsGrid:
        if (refresh) {
            ProbePane(pane, QStringLiteral("FillRatesGridPane"));
            FillSeriesGridPane(*c.DataFlexGrid, kind, r);
        }
        break;
    case PaneKind::FundYieldsGrid:
        // An empty grid says nothing: the canvas takes its place and says
        // where the yields come from.
        if (!FundYieldsLoaded()) {
            // PlaceContent has already shown the grid and sized only that, so the canvas needs its
            // own geometry here. It must also be shown here, since ArrangePanes shows the canvas
            // of chart kinds only.
            c.DataFlexGrid->hide();
            c.GCanvas->setGeometry(box.left, box.top, std::max(0, chartWidth), std::max(0, box.height));
            c.GCanvas->SetRightToLeft(FoundationUi().RightToLeftLayout);
            DrawFundSourcePane(*c.GCanvas, chartWidth, box.height);
            c.GCanvas->show();
            break;
        }
        ProbePane(pane, QStringLiteral("FillFundYieldsGridPane"));
        FillFundYieldsGridPane(*c.DataFlexGrid, r.P[1]);
        break;
    default:
        break;
    }
}

}  // namespace

PaneArrangementRecord& PaneArrangement()
{
    return g_state;
}

void ResetPaneArrangement()
{
    // Replacing the whole record also drops the probe and the loaded pictures, which are then read
    // again on next use.
    g_state = PaneArrangementRecord{};
}

void ProbePane(int pane, const QString& operation)
{
    // Without a probe set the call does nothing.
    if (g_state.Probe) {
        g_state.Probe(pane, operation);
    }
}

bool LayoutShowsPane(int page, int pane)
{
    // Pane numbers stand for fixed places and are not counted through: 1 to 3 lie in the top row,
    // 4 and 5 in the second, 6 and 7 in the third. A layout of two rows with one pane above and
    // two below therefore shows panes 1, 4 and 5.
    const PageLayoutRecord layout = GetPageLayout(page);
    switch (pane) {
    case 1:
        return true;
    case 2:
        return layout.TopRowPanes > 1;
    case 3:
        return layout.TopRowPanes > 2;
    case 4:
        return layout.PaneRows > 1;
    case 5:
        return layout.PaneRows > 1 && layout.LowerRowPanes > 1;
    case 6:
        return layout.PaneRows > 2;
    case 7:
        return layout.PaneRows > 2 && layout.LowerRowPanes > 1;
    default:
        return false;
    }
}

void ArrangePanes(int page, int firstPane, int lastPane, bool refresh)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || page < 1 || page > kDashboardPages) {
        return;
    }
    // The range is cut to the panes that exist, so the index into Panes stays valid for a first
    // pane of 0 or a last one past the end; a reversed range does nothing.
    for (int n = std::max(firstPane, 1); n <= std::min(lastPane, kPanesPerPage); ++n) {
        PaneControls& c = w->Panes[std::size_t(n - 1)];
        if (!LayoutShowsPane(page, n)) {
            HidePane(c);
            continue;
        }
        PaneBox box;
        GetPaneRectangle(n, box.top, box.left, box.width, box.height);
        // A copy: a currency that the balances fill writes back is seen from the next
        // GetPaneRecord on, not in r.
        DashboardPaneRecord r = GetPaneRecord(page, n);
        DrawTitleBar(c, page, n, box);
        PlaceContent(c, r, box);
        DrawContent(page, n, c, r, box, refresh);
        // A chart canvas is shown only after it has been painted, while grids and the tree are
        // shown by PlaceContent before their fill.
        if (PaneUsesChartCanvas(r.Kind)) {
            c.GCanvas->show();
        }
    }
}

void ArrangePagePanes(int page, bool refresh)
{
    ArrangePanes(page, 1, kPanesPerPage, refresh);
}

void DrawPaneTitle(OVCanvas& canvas, const QImage& picture, int width, int height, const QString& text)
{
    // A text 13 high in the strip of 20 leaves 3.5 above it, rounded to 4.
    const int centred = Rnd((height - GetCurrentFontTextHeight(text)) / 2.0);
    // A fallback face (CJK) lays a taller line; its glyphs stay on the
    // face's baseline, centred as measured, only when the whole rise is
    // taken: the canvas lifts a line no higher than its top, so a line that
    // has less room starts above the strip.
    const int rise = canvas.TextRise(text);
    // Centred at 3 with a rise of 5 the line starts at -2, above the strip; with a rise of 2 it
    // stays at 3.
    const int y = centred >= rise ? centred : centred - rise;
    if (!FoundationUi().RightToLeftLayout) {
        canvas.DrawText(kTitleTextInset, y, text, true);
        canvas.DrawImage(0, 0, kPictureWidth, kTitleHeight, picture, 0, 0, 0);
        return;
    }
    // The direction belongs to the canvas, so it is switched only for these two draws and then put
    // back. The layout is mirrored: in a strip 200 wide a text of 60 starts at 117 and ends at
    // 177, and the picture starts at 179.
    const bool saved = canvas.RightToLeft();
    canvas.SetRightToLeft(true);
    canvas.DrawText(width - GetTextWidth(text) - kTitleTextInset, y, text, true);
    canvas.DrawImage(width - kPictureWidth, 0, kPictureWidth, kTitleHeight, picture, 0, 0, 0);
    canvas.SetRightToLeft(saved);
}

namespace {

// The accounts list is filled at the start and when the editor saves an
// account; one added to the table otherwise is not in it yet, and the
// table names it.
QString PaneAccountName(qint32 accountId)
{
    const QString listed = GetAccountListName(accountId);
    // The table is asked only for a positive id the list has no name for; an id of 0 or less keeps
    // whatever the list gave.
    return listed.isEmpty() && accountId > 0 ? ExportAccountName(accountId) : listed;
}

}  // namespace

PaneTitle GetPaneTitle(int page, int pane)
{
    const DashboardPaneRecord r = GetPaneRecord(page, pane);
    // The fallback for kinds that set only a text, and for the empty or an unknown kind, whose
    // title stays blank.
    PaneTitle t{QStringLiteral("ImgHappy.png"), QString()};
    switch (r.Kind) {
    case PaneKind::PeriodPie:
    case PaneKind::MonthlyBars:
        t.Picture = SignPicture(r.P[1]);
        t.Text = GetCategoryName(r.P[1]);
        break;
    case PaneKind::BalanceChart:
        t.Text = GetResourceText(61, 193);
        // Account 0 names no single account, so the general title stands alone.
        if (r.P[1] != 0) {
            t.Text += QLatin1Char(' ') + PaneAccountName(r.P[1]);
        }
        break;
    case PaneKind::PaymentsList:
        t.Text = GetResourceText(0, 2) + QLatin1Char(' ') + PaneAccountName(r.P[1]);
        break;
    case PaneKind::DataGrid:
        t.Text = DataGridTitleText(r, t.Picture);
        break;
    case PaneKind::RatesGraph:
    case PaneKind::RatesGrid:
        t.Text = GetRatesPaneTitle(r.P[1], r.P[2], r.P[3]);
        break;
    case PaneKind::IndexGraph:
    case PaneKind::InterestGraph:
    case PaneKind::StockGraph:
    case PaneKind::GoodsGraph:
        // The graph and the grid of a series share one title: less 100 here and less 200 below,
        // both come to the same series kind.
        t.Text = SeriesTitle(r.Kind - 100, r.P[1]);
        break;
    case PaneKind::IndexGrid:
    case PaneKind::InterestGrid:
    case PaneKind::StockGrid:
    case PaneKind::GoodsGrid:
        t.Text = SeriesTitle(r.Kind - 200, r.P[1]);
        break;
    case PaneKind::FundYieldBars:
    case PaneKind::FundYieldsGrid:
        t.Picture = FundGroupPicture(r.P[1]);
        t.Text = ReverseIfRTL(GetResourceText(0, 46)) + QLatin1Char(' ') + GetKupotGemelName(r.P[1]);
        break;
    case PaneKind::WebPage:
        t.Picture = QStringLiteral("ImgBrowser.png");
        // An address of blanks only counts as none and shows the standard text instead.
        t.Text = r.Text.trimmed().isEmpty() ? GetResourceText(61, 820) : r.Text;
        break;
    case PaneKind::CategoryTree:
        t.Picture = QStringLiteral("ImgTotalReport.png");
        // P1 selects the heading, P2 to P4 the period and P5 the currency, which in the data grids
        // is P4.
        t.Text = (r.P[1] == 1 ? GetResourceText(104, 1) : ReverseIfRTL(GetResourceText(0, 25))) +
                 QLatin1Char(' ') + PanePeriodText(r.P[2], r.P[3], r.P[4]) + PaneCurrencySuffix(r.P[5]);
        break;
    default:
        break;
    }
    return t;
}

QImage PaneTitlePicture(const QString& fileName)
{
    // Pictures are kept by file name, because the titles are drawn again on every pass. Whatever
    // the load returns is kept, even an empty picture, until ResetPaneArrangement.
    auto found = g_state.TitlePictures.constFind(fileName);
    if (found != g_state.TitlePictures.constEnd()) {
        return *found;
    }
    const QImage picture = LoadProgramPicture(fileName);
    g_state.TitlePictures.insert(fileName, picture);
    return picture;
}

QString PaneCurrencySuffix(qint32 currency)
{
    // The leading space is part of the suffix, so callers append it directly and currency 0 leaves
    // no trailing blank.
    return currency == 0 ? QString() : QLatin1Char(' ') + GetCurrencyName(currency);
}

QString PanePeriodText(qint32 periodCode, qint32 firstMonth, qint32 lastMonth)
{
    double start = 0;
    double end = 0;
    // Fills start and end. Both are always written, so a period within one month names that month
    // twice.
    GetPeriodDates(periodCode, firstMonth, lastMonth, start, end);
    return FormatMonthYear(start) + QLatin1Char('-') + FormatMonthYear(end);
}

bool PaneUsesChartCanvas(int kind)
{
    // HideOtherKindsControls, PlaceContent and ArrangePanes all go by this answer, so a kind that
    // DrawContent paints on the canvas has to be covered here. The range test relies on
    // consecutive numbers from RatesGraph to FundYieldBars.
    return kind == PaneKind::Empty || kind == PaneKind::BalanceChart || kind == PaneKind::PeriodPie ||
           kind == PaneKind::MonthlyBars || (kind >= PaneKind::RatesGraph && kind <= PaneKind::FundYieldBars);
}

void DrawSeriesGraphPane(OVCanvas& canvas, int kind, qint32 p1, qint32 p2, qint32 p3, qint32 colour, int width,
                         int height)
{
    ResetCanvasPens(canvas);
    canvas.Cls();
    // The frame is drawn the width of the canvas (the pane's width + 2).
    if (OpenFinanceSeriesTable(Wizard13FilePrefix(kind - 100), p1, p2, p3)) {
        float lowest = 0;
        float highest = 0;
        double first = 0;
        double last = 0;
        qint32 count = 0;
        GetSeriesRange(lowest, highest, first, last, count);
        // Five percent of the span is added at each end, so the extremes do not touch the edges:
        // values from 100 to 120 are drawn on a scale from 99 to 121.
        const float margin = (highest - lowest) * 0.05f;
        lowest -= margin;
        highest += margin;
        float xScale = 0;
        float base = 0;
        float yScale = 0;
        GetChartScale(xScale, base, yScale, lowest, highest, height);
        // Built before last is moved below, so the label shows the real dates of the series.
        const QString label = FormatShortDate(first) + QLatin1Char('-') + FormatShortDate(last);
        // Lengthens the axis by the average step between records: 30 records over 30 days move the
        // end by one day. The test also keeps an empty series from dividing by zero.
        if (count > 0) {
            last += (last - first) / count;
        }
        DrawSeriesBars(lowest, highest, xScale, base, first, last, yScale, colour, width - 3, canvas);
        // Closed only after the bars are drawn, since DrawSeriesBars is handed scales and ranges
        // but no records.
        CloseFinanceSeriesTable();
        const int labelWidth = GetTextWidth(label);
        // A label wider than the canvas is left out, as centring it would give a negative position
        // and cut off both ends.
        if (width >= labelWidth) {
            canvas.SetPenColor(Black());
            canvas.DrawText(Rnd((width - labelWidth) / 2.0), 3, label, true);
        }
        // Drawn last, so that the bars cannot cover the frame.
        DrawPaneFrame(canvas, width, height, false);
        return;
    }
    // Reached when the table could not be opened: two messages take the place of the chart.
    DrawPaneFrame(canvas, width, height, false);
    canvas.SetCurrentFont(FoundationUi().CurrentFont);
    canvas.SetPenColor(Black());
    int y = 20;
    DrawWrappedText(canvas, y, width - 10, 7, 0, false, GetResourceText(61, 197), Black(), 0);
    // A gap between the two messages, on top of the height by which DrawWrappedText moved y.
    y += 10;
    DrawWrappedText(canvas, y, width - 10, 7, 0, false, GetResourceText(60, 39), Black(), 0);
}

void DrawFundSourcePane(OVCanvas& canvas, int width, int height)
{
    // Clears the canvas itself, because both the fund bars and the fund grid call it and neither
    // prepares the canvas first.
    ResetCanvasPens(canvas);
    canvas.Cls();
    DrawPaneFrame(canvas, width, height, false);
    int y = 7;
    DrawWrappedText(canvas, y, width - 10, 5, 0, false, FundDataSourceText(), Black(), 0);
}

void DrawFundBarsPane(OVCanvas& canvas, qint32 fundId, qint32 measure, qint32 colour, int width, int height)
{
    // No empty chart without a word while no yield is loaded.
    if (!FundYieldsLoaded()) {
        DrawFundSourcePane(canvas, width, height);
        return;
    }
    ResetCanvasPens(canvas);
    canvas.Cls();
    DrawPaneFrame(canvas, width, height, false);
    DrawFundYieldBars(fundId, measure, true, width - 3, height, 0, 0, colour, canvas);
    const QString name = GetResourceText(170, measure);
    // The name keeps 10 pixels from the reading side's edge: right to left, a name of 80 on a
    // canvas of 300 starts at 210 and ends at 290.
    const int x = FoundationUi().RightToLeftLayout ? width - 10 - GetTextWidth(name) : 10;
    canvas.SetPenColor(Black());
    canvas.DrawText(x, height - kFundMeasureNameRise, name, true);
}

void FillFundYieldsGridPane(platform::FlexGridView& view, qint32 fundId)
{
    // If the yields cannot be opened, the grid keeps the rows it has.
    if (!OpenKupotGemelYieldsDatabase(3)) {
        return;
    }
    // Must come before the search below: the loop stops at the first record of another fund and
    // would miss later ones in an unsorted table.
    SortKupotGemelYieldsDatabase();
    platform::FlexGrid& grid = view.grid();
    // Painting stays off until all rows and the bold total are in place.
    grid.setRedraw(false);
    // Drops the old values and keeps the title row.
    grid.setRows(1);
    double total = 1.0;
    const db::Handle h = Lookups().ProvidentFundsHandle;
    // The table is in fund and date order: the fund's records follow its first.
    if (h != 0 && db::FindFirst(h, 0, fundId)) {
        FundYieldRecord record;
        do {
            // A failed read ends the walk just as another fund's record does, so a partly read
            // record is never added.
            if (!ReadRecordInto(h, record) || record.FundID != fundId) {
                break;
            }
            const qint16 year = qint16(YearOf(record.YieldDate));
            // Growth after the year's index change: a yield of 0.08 less a change of 0.03 gives
            // 1.05. The factors are multiplied, not added, so 1.05 followed by 1.02 makes a total
            // of 1.071.
            const float factor = 1.0f + record.Yield - GetYearIndexChange(year);
            AddTwoCellRow(grid, QString::number(year), FormatYieldPercent(factor));
            total *= factor;
        } while (db::MoveNext(h));
    }
    CloseKupotGemelYieldsDatabase();
    // Added for a fund without records too, where the total is still the starting 1.0.
    AddTwoCellRow(grid, GetResourceText(3, 31), FormatYieldPercent(float(total)));
    if (grid.rows() > 0) {
        // The bold setting goes to the selected cell, so row and column are each set together with
        // their selection end to pick exactly one cell at a time.
        grid.setRow(grid.rows() - 1);
        grid.setRowSel(grid.rows() - 1);
        for (int col = 0; col < 2; ++col) {
            grid.setCol(col);
            grid.setColSel(col);
            grid.setCellFontBold(true);
        }
    }
    grid.setRedraw(true);
    // Comes after the bold is set and is told of it, since bold text is wider and the value column
    // is fitted to the longest text.
    FitGridPaneValueColumn(view, true);
}

void HideAllPanes()
{
    if (FrmMain* w = MainWindow()) {
        w->HidePaneControls();
    }
}

// Sets the web panes of the page on show without a full arrangement. It does not touch their
// geometry, so ArrangePanes must have placed them before.
void NavigateWebPanes()
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->MainView < 1 || w->MainView > kDashboardPages) {
        return;
    }
    for (int n = 1; n <= kPanesPerPage; ++n) {
        const DashboardPaneRecord r = GetPaneRecord(w->MainView, n);
        // A web pane that the layout leaves out must be skipped, as the show below would bring it
        // up over its neighbours.
        if (r.Kind != PaneKind::WebPage || !LayoutShowsPane(w->MainView, n)) {
            continue;
        }
        ProbePane(n, QStringLiteral("NavigateWebPane"));
        QLabel& browser = *w->Panes[std::size_t(n - 1)].WebBrowser;
        NavigateWebPane(browser, r.Text);
        browser.show();
    }
}

bool IsOpenableWebAddress(const QString& address)
{
    // Strict parsing rejects malformed text instead of repairing it. An address typed without its
    // scheme fails the test below, and NavigateWebPane then shows it as plain text.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void NavigateWebPane(QLabel& browser, const QString& address)
{
    // Nothing is fetched: the label shows a prompt, a link or the bare text. The address is kept
    // untrimmed and even when blank, for RefreshWebPane. Each branch sets format and interaction
    // anew, because the same label may have shown another kind of text before.
    browser.setProperty(kAddressProperty, address);
    browser.setWordWrap(true);
    browser.setAlignment(Qt::AlignCenter);
    if (address.trimmed().isEmpty()) {
        // A web pane without a page says how to give it one.
        browser.setTextFormat(Qt::PlainText);
        browser.setTextInteractionFlags(Qt::NoTextInteraction);
        browser.setText(GetResourceText(61, 821));
    } else if (IsOpenableWebAddress(address)) {
        browser.setTextFormat(Qt::RichText);
        // The label does not open a clicked link itself but emits linkActivated, which leaves the
        // decision to whoever is connected to it.
        browser.setOpenExternalLinks(false);
        browser.setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Escaping keeps quotes and angle brackets in the address from ending the attribute or
        // adding markup of their own.
        const QString escaped = address.trimmed().toHtmlEscaped();
        browser.setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
    } else {
        // Shown as it is and never opened.
        browser.setTextFormat(Qt::PlainText);
        // Plain format with no interaction, so text that looks like markup is neither rendered nor
        // clickable.
        browser.setTextInteractionFlags(Qt::NoTextInteraction);
        browser.setText(address);
    }
}

void ClearWebPaneDocument(QLabel& browser)
{
    // Only the label's content goes; the address property stays, so RefreshWebPane can still
    // restore the page.
    browser.clear();
}

void RefreshWebPane(QLabel& browser)
{
    const QVariant address = browser.property(kAddressProperty);
    // A label that was never navigated lacks the property and is left as it is.
    if (address.isValid()) {
        NavigateWebPane(browser, address.toString());
    }
}
