// The dashboard's pane arrangement: each pane of a page given its place, its
// title bar (text and picture) and its content by kind; the series graph,
// the fund bars and the fund yields grid that only the dashboard draws; the
// web panes, which show their address as a link the user's browser opens.
#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>

class OVCanvas;
class QLabel;
namespace platform {
class FlexGridView;
}

// The arrangement's own state: the title pictures read once per run, and
// the probe a test puts on the fills and drawings (pane number, the
// operation's name).
struct PaneArrangementRecord {
    QMap<QString, QImage> TitlePictures;
    std::function<void(int pane, const QString& operation)> Probe;
};
PaneArrangementRecord& PaneArrangement();
void ResetPaneArrangement();
// Tells the probe, when one is set.
void ProbePane(int pane, const QString& operation);

// Panes first to last of page 1 to 3 (nothing for another page): hidden
// where the layout leaves them out, else placed, titled and drawn. With
// refresh the data-bound contents are filled again (tree, balances grid,
// series grids, web pages); charts, the payments grid and the fund yields
// grid are drawn either way; actions lists never here.
void ArrangePanes(int page, int firstPane, int lastPane, bool refresh);
void ArrangePagePanes(int page, bool refresh);

// Whether pane 1 to 7 stands on the page under its layout.
bool LayoutShowsPane(int page, int pane);

// The title bar: picture 21 x 20 at the start, the text 23 pixels in,
// mirrored in a right-to-left layout.
void DrawPaneTitle(OVCanvas& canvas, const QImage& picture, int width, int height, const QString& text);
// The picture file and text of a pane's title.
struct PaneTitle {
    QString Picture;
    QString Text;
};
PaneTitle GetPaneTitle(int page, int pane);
// A title picture by file name, read once per run; a missing file is an
// empty picture.
QImage PaneTitlePicture(const QString& fileName);

// " " and the currency's name; empty for currency 0.
QString PaneCurrencySuffix(qint32 currency);
// The period's first and last month as "m/yyyy-m/yyyy".
QString PanePeriodText(qint32 periodCode, qint32 firstMonth, qint32 lastMonth);
bool PaneUsesChartCanvas(int kind);

// The series graph of kinds 101 to 105 on a canvas width wide (the
// canvas's own width), or the no-data texts.
void DrawSeriesGraphPane(OVCanvas& canvas, int kind, qint32 p1, qint32 p2, qint32 p3, qint32 colour, int width,
                         int height);
// The fund yield bars of kind 106 with the measure's name.
// A fund pane while no yield is loaded: where the yields come from.
void DrawFundSourcePane(OVCanvas& canvas, int width, int height);
void DrawFundBarsPane(OVCanvas& canvas, qint32 fundId, qint32 measure, qint32 colour, int width, int height);
// The fund's yields by year less the price index and the compound total,
// the last row bold; a table that does not open leaves the rows.
void FillFundYieldsGridPane(platform::FlexGridView& view, qint32 fundId);

// The balances pane's grid filled by its record, whose currency 0 becomes
// the home currency the fill resolved.
void FillBalancesPaneKeepingCurrency(int page, int pane, platform::FlexGridView& grid);

// Every pane control of the seven panes and the site views' browser hidden.
void HideAllPanes();
// The web panes of the page shown that its layout shows, with an address.
void NavigateWebPanes();
// The address shown in the web pane: a link for http and https, plain text
// for anything else, which is never opened.
void NavigateWebPane(QLabel& browser, const QString& address);
void ClearWebPaneDocument(QLabel& browser);
// The address navigated to shown again.
void RefreshWebPane(QLabel& browser);
// Only http and https addresses are links.
bool IsOpenableWebAddress(const QString& address);
