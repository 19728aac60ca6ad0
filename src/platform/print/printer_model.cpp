/*
 * Keeps the job's position, page, font and colours, and turns the public drawing operations into
 * calls on the back end's virtual methods. Their results go through Check; a false one reaches
 * Fail, which closes the job, keeps the back end's error text and abandons the document. The flag
 * closed_ is the gate: once a job has ended, failed or been killed, drawing, NewPage, EndDoc and
 * KillDoc return early.
 */
#include "platform/print/printer_model.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>

namespace platform {

namespace {

// A surface of the printer's density, so that texts are measured as the
// page draws them, whatever the back end.
QImage MeasuringSurface()
{
    QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 600 dots per inch over 0.0254 metres is 23622.05, set as 23622.
    const int dotsPerMetre = qRound(PrinterModel::kDotsPerInch / 0.0254);
    surface.setDotsPerMeterX(dotsPerMetre);
    surface.setDotsPerMeterY(dotsPerMetre);
    return surface;
}

}  // namespace

QFont DefaultPrinterFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(10);
    font.setBold(false);
    font.setUnderline(false);
    return font;
}

PrinterModel::PrinterModel(QSize area) : area_(area), font_(DefaultPrinterFont()) {}

PrinterModel::~PrinterModel() = default;

void PrinterModel::SetFontSize(double points)
{
    // Qt does not accept a point size of zero or less, so such a value leaves the font unchanged.
    if (points > 0) {
        font_.setPointSizeF(points);
    }
}

double PrinterModel::TextWidth(const QString& text) const
{
    const QImage surface = MeasuringSurface();
    return QFontMetricsF(font_, &surface).horizontalAdvance(text);
}

double PrinterModel::TextHeight() const
{
    const QImage surface = MeasuringSurface();
    return QFontMetricsF(font_, &surface).height();
}

// Hands the result back so that the caller can stop on false; by then Fail has already closed the
// job.
bool PrinterModel::Check(bool drawn)
{
    if (!drawn) {
        Fail(BackEndError());
    }
    return drawn;
}

void PrinterModel::Fail(const QString& error)
{
    // The first error is the one kept, and a job that has ended cannot turn into a failed one.
    if (closed_) {
        return;
    }
    failed_ = true;
    // Closed before AbandonDocument runs, so a nested Fail or KillDoc from the back end returns at
    // once instead of abandoning twice.
    closed_ = true;
    errorText_ = error;
    AbandonDocument();
}

void PrinterModel::Print(const QString& text)
{
    if (closed_) {
        return;
    }
    // An empty text skips the back end but still moves down, which leaves a blank line.
    if (!text.isEmpty() && !Check(DrawTextAt(QPointF(currentX_, currentY_), text))) {
        return;
    }
    currentX_ = 0;
    currentY_ += TextHeight();
}

void PrinterModel::Line(QPointF from, QPointF to, std::optional<QColor> colour, PrinterBox box)
{
    if (closed_) {
        return;
    }
    const QColor pen = colour.value_or(foreColor_);
    switch (box) {
    case PrinterBox::None:
        Check(DrawLine(from, to, pen));
        break;
    case PrinterBox::Outline:
        // The corners may come in any order: (10,20) to (4,5) becomes the box (4,5)-(10,20).
        Check(DrawBox(QRectF(from, to).normalized(), pen,
                      fillStyle_ == PrinterFillStyle::Solid ? std::optional<QColor>(fillColor_) : std::nullopt));
        break;
    case PrinterBox::Filled:
        Check(DrawBox(QRectF(from, to).normalized(), pen, pen));
        break;
    }
    currentX_ = to.x();
    currentY_ = to.y();
}

void PrinterModel::PaintPicture(const QImage& picture, const QRectF& target)
{
    // A null picture or a target without positive width and height is skipped, not treated as a
    // failure.
    if (closed_ || picture.isNull() || target.isEmpty()) {
        return;
    }
    Check(DrawPicture(picture, target));
}

void PrinterModel::PSet(QPointF at, std::optional<QColor> colour)
{
    if (closed_) {
        return;
    }
    if (Check(DrawDot(at, colour.value_or(foreColor_)))) {
        currentX_ = at.x();
        currentY_ = at.y();
    }
}

bool PrinterModel::NewPage()
{
    if (closed_ || !Check(StartPage())) {
        return false;
    }
    // Counted only once StartPage has succeeded, so Page() still gives the page being left while
    // the back end runs.
    ++page_;
    currentX_ = 0;
    currentY_ = 0;
    return true;
}

bool PrinterModel::EndDoc()
{
    if (closed_) {
        return false;
    }
    if (!FinishDocument()) {
        Fail(BackEndError());
        return false;
    }
    closed_ = true;
    return true;
}

void PrinterModel::KillDoc()
{
    if (closed_) {
        return;
    }
    // Leaves failed_ false: killing a job is not an error.
    closed_ = true;
    AbandonDocument();
}

QImage LoadPrintPicture(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    QImageReader reader(path);
    // Refuse before decoding: a few header bytes may claim any size.
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)));
    const QSize size = reader.size();
    // The product is taken in 64 bits, as 65536 x 65536 would overflow an int. A reader that
    // cannot tell the size before decoding is refused too.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPicturePixels) {
        return {};
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) {
        return {};
    }
    return picture;
}

}  // namespace platform
