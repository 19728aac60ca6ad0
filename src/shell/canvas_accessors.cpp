/*
 * Gives the rest of the program single-step access to the main window's controls, each call going
 * through Window() and keeping no state here. The setters of one coordinate round it with Whole()
 * and read the other back from the canvas, so only one axis moves. The clearing functions set pen
 * and brush through ResetMainCanvasPens() first and then erase or paint, two of them within limits
 * taken from the shared layout metrics.
 */
#include "shell/canvas_accessors.h"

#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace {

FrmMain& Window()
{
    // The main window must exist before any function here runs, since the pointer is used as it
    // comes.
    return *MainWindow();
}

int Whole(double value)
{
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(RoundHalfEven(value));
}

}  // namespace

void ClearAboutCanvas()
{
    Window().AboutCanvas->Cls();
}

void SetAboutCanvasTop(double y)
{
    OVCanvas& c = *Window().AboutCanvas;
    c.move(c.x(), Whole(y));
}

void SetAboutCanvasLeft(double x)
{
    OVCanvas& c = *Window().AboutCanvas;
    c.move(Whole(x), c.y());
}

int AboutCanvasHeight()
{
    return Window().AboutCanvas->height();
}

int AboutCanvasWidth()
{
    return Window().AboutCanvas->width();
}

int AboutCanvasLeft()
{
    return Window().AboutCanvas->x();
}

int AboutCanvasTop()
{
    return Window().AboutCanvas->y();
}

void ShowAboutCanvas()
{
    Window().AboutCanvas->show();
    Window().AboutCanvas->raise();
}

void HideAboutCanvas()
{
    Window().AboutCanvas->hide();
}

bool IsAboutCanvasVisible()
{
    // isHidden() asks for the canvas's own state, so a canvas not hidden counts as visible even
    // while the main window is not on screen, where isVisible() would say no.
    return !Window().AboutCanvas->isHidden();
}

void PlacePopupCanvas(int left, int top, int width, int height)
{
    // The narrowing to qint16 comes before the clamp: a width of 40000 wraps to -25536 and so
    // becomes 0.
    Window().AboutCanvas->setGeometry(qint16(left), qint16(top), std::max(0, int(qint16(width))),
                                      std::max(0, int(qint16(height))));
}

bool IsDetailedCanvasVisible()
{
    return !Window().DetailedCanvas->isHidden();
}

void SetDetailedCanvasTop(double y)
{
    OVCanvas& c = *Window().DetailedCanvas;
    c.move(c.x(), Whole(y));
}

void SetDetailedCanvasLeft(double x)
{
    OVCanvas& c = *Window().DetailedCanvas;
    c.move(Whole(x), c.y());
}

int DetailedCanvasTop()
{
    return Window().DetailedCanvas->y();
}

int DetailedCanvasLeft()
{
    return Window().DetailedCanvas->x();
}

int DetailedCanvasWidth()
{
    return Window().DetailedCanvas->width();
}

int DetailedCanvasHeight()
{
    return Window().DetailedCanvas->height();
}

void RefreshDetailedCanvas()
{
    Window().DetailedCanvas->Refresh();
}

void RefreshMainCanvas()
{
    Window().MainCanvas->Refresh();
}

void SetMainCanvasDirection()
{
    Window().MainCanvas->SetRightToLeft(FoundationUi().RightToLeftLayout);
}

void ShowDetailedScrollBar()
{
    Window().AFTextboxDetailed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void HideDetailedScrollBar()
{
    Window().AFTextboxDetailed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SetDetailTextBoxSize(int pointSize, int height)
{
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    QFont font = box.font();
    // Qt accepts only point sizes above 0.
    font.setPointSize(std::max(1, pointSize));
    box.setFont(font);
    box.resize(box.width(), std::max(0, height));
}

void ResetMainCanvasPens()
{
    OVCanvas& c = *Window().MainCanvas;
    // Pen and brush share one white, so a cleared rectangle leaves no outline. Both stay white
    // after the clearing.
    c.SetBrushColor(0xFFFFFF);
    c.SetBrushStyle(0);
    c.SetPenColor(0xFFFFFF);
    c.SetPenWidth(1);
}

void ClearMainCanvas()
{
    ResetMainCanvasPens();
    Window().MainCanvas->Cls();
}

void ClearListArea()
{
    ResetMainCanvasPens();
    const LayoutMetricsState& m = LayoutMetrics();
    // With ListTop 40, ListBottom 500 and RowMetrics[3] 20 the call passes 39 as the top and 443
    // as the last argument.
    Window().MainCanvas->DrawRectangle(0, m.ListTop - 1, Shell().ScreenSize.width(),
                                       m.ListBottom - m.RowMetrics[3] - m.ListTop + 3);
}

void ClearWorkArea()
{
    ResetMainCanvasPens();
    const LayoutMetricsState& m = LayoutMetrics();
    Window().MainCanvas->DrawRectangle(0, m.ListTop, Shell().ScreenSize.width(), m.WorkBottom);
}
