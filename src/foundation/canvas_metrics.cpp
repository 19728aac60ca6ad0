/*
 * Measures the width and height a text takes in a font at the fixed canvas resolution, as the
 * widest line and the sum of the line heights.
 */
#include "foundation/canvas_metrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

#include <algorithm>

#include "foundation/pixel_shapes.h"

namespace {

QStringList TextLines(const QString& text)
{
    QString lines = text;
    // Must come before the lone CR is replaced, or each CR LF would count as two breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.split(QLatin1Char('\n'));
}

QImage MeasuringDevice()
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(kCanvasDotsPerMeter);
    device.setDotsPerMeterY(kCanvasDotsPerMeter);
    return device;
}

}  // namespace

double CanvasTextWidth(const QFont& font, const QString& text)
{
    const QImage device = MeasuringDevice();
    const QFontMetricsF metrics(font, &device);
    double widest = 0;
    for (const QString& line : TextLines(text)) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

double CanvasTextHeight(const QFont& font, const QString& text)
{
    const QImage device = MeasuringDevice();
    const QFontMetricsF metrics(font, &device);
    // The line height is rounded before multiplying. An empty text still counts as one line.
    return double(RoundPixel(metrics.height())) * double(TextLines(text).size());
}
