#include "wizards/canvas_print.h"

#include "export/print_frame.h"
#include "foundation/widgets/canvas.h"

#include <QRectF>

namespace {

constexpr int kPrintScale = 4;

}  // namespace

void PrintCanvasPixels(const OVCanvas& canvas, int width, int height)
{
    platform::PrinterModel* printer = PrintRunPrinter();
    if (printer == nullptr || width <= 0 || height <= 0) {
        return;
    }
    printer->SetDrawWidth(kPrintScale);
    // One picture scaled without smoothing puts every pixel where a dot of
    // its own would stand, in one drawing call rather than one per pixel.
    const QImage picture = canvas.Grab(0, 0, width, height);
    printer->PaintPicture(picture, QRectF(0, 0, qreal(width) * kPrintScale, qreal(height) * kPrintScale));
}
