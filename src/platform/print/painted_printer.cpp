/*
 * Paints a print job through one QPainter onto a paged device, here a PDF written to a temporary
 * file. OpenPrinter ties a target to the painter, and the drawing calls then report after each
 * step whether the job is still sound. A job ends in one of two ways: finishing ends the painter
 * and then commits the file, while abandoning marks the file as discarded before the painter ends.
 * The first error found is kept and reported for the rest of the job.
 */
#include "platform/print/painted_printer.h"

#include "platform/ui/text_order.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace platform {

namespace {

// When set, it is asked before a write with the file's current size, and a true answer makes that
// write fail.
PrintWriteFault g_writeFault;

}  // namespace

// The previous hook is returned so that the caller can put it back afterwards.
PrintWriteFault SetPrintWriteFault(PrintWriteFault fault)
{
    PrintWriteFault previous = std::move(g_writeFault);
    g_writeFault = std::move(fault);
    return previous;
}

PrintTarget::~PrintTarget() = default;

// The job's temporary file: QSaveFile writes beside the path and renames on
// commit; a discarded job swallows the writes its painter still makes.
class PdfFileTarget::JobFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    bool discarded = false;
    bool failed = false;

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        // Tested before the failure flag, so that after an abort even a job that had failed
        // reports its writes as done.
        if (discarded) {
            return length;
        }
        // One failure is remembered, and later writes are refused without asking the hook again.
        if (failed || (g_writeFault && g_writeFault(size()))) {
            failed = true;
            return -1;
        }
        return QSaveFile::writeData(data, length);
    }
};

PdfFileTarget::PdfFileTarget(const QString& path, const QPageLayout& layout)
    : path_(path), file_(std::make_unique<JobFile>(path))
{
    // When the open fails, writer_ stays null, so Device() returns null and OpenPrinter gives up
    // on the target.
    if (!file_->open(QIODevice::WriteOnly)) {
        error_ = file_->errorString();
        return;
    }
    auto writer = std::make_unique<QPdfWriter>(file_.get());
    writer->setResolution(PrinterModel::kDotsPerInch);
    writer->setCreator(QStringLiteral("Coinharbor"));
    writer->setPageLayout(layout.isValid() ? layout
                                           : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                         QMarginsF(0, 0, 0, 0)));
    writer_ = std::move(writer);
}

PdfFileTarget::~PdfFileTarget()
{
    // The writer goes first: it may still hold the file.
    writer_.reset();
    file_.reset();
}

QPagedPaintDevice* PdfFileTarget::Device()
{
    return writer_.get();
}

QString PdfFileTarget::DeviceError() const
{
    // The stored message wins, because it is the one that tells why an open or commit failed.
    if (!error_.isEmpty()) {
        return error_;
    }
    if (file_->failed || file_->error() != QFileDevice::NoError) {
        return QStringLiteral("The file could not be written: ") + path_;
    }
    return {};
}

// The painter must have ended before this, so that the last of the PDF has been written and its
// errors are visible to the check. Until the commit succeeds, an existing file at the path keeps
// its old content.
bool PdfFileTarget::Commit()
{
    if (!DeviceError().isEmpty()) {
        Abort();
        return false;
    }
    if (!file_->commit()) {
        error_ = QStringLiteral("The file could not be written: ") + path_;
        return false;
    }
    return true;
}

void PdfFileTarget::Abort()
{
    file_->discarded = true;
    // Not committed: the temporary file is removed.
    file_->cancelWriting();
}

// Members are destroyed in reverse order, so the painter goes while the target's device still
// exists; swapping the two would break that.
struct PaintedPrinter::Private {
    std::unique_ptr<PrintTarget> target;
    QPainter painter;
    QString error;
};

PaintedPrinter::PaintedPrinter(QSize area, std::unique_ptr<Private> d) : PrinterModel(area), d_(std::move(d)) {}

PaintedPrinter::~PaintedPrinter()
{
    // A job neither ended nor abandoned leaves nothing either.
    KillDoc();
}

std::unique_ptr<PrinterModel> OpenPrinter(std::unique_ptr<PrintTarget> target)
{
    if (!target) {
        return nullptr;
    }
    auto d = std::make_unique<PaintedPrinter::Private>();
    d->target = std::move(target);
    QPagedPaintDevice* device = d->target->Device();
    // The order matters: begin is tried only on a device that exists and has no error. A refused
    // target is aborted, so no temporary file stays behind.
    if (device == nullptr || !d->target->DeviceError().isEmpty() || !d->painter.begin(device)) {
        d->target->Abort();
        return nullptr;
    }
    // Pictures go into a PDF as they are, not recompressed as JPEG: a
    // screen's copy keeps its exact colours and sharp edges.
    d->painter.setRenderHint(QPainter::LosslessImageRendering);
    // A device of another density draws our pixels scaled.
    const double scale = double(device->logicalDpiX()) / PrinterModel::kDotsPerInch;
    // Rounded down so that the area never promises a pixel the device lacks: at twice our density,
    // 1001 device pixels become 500 of ours, not 501.
    const QSize area(int(std::floor(device->width() / scale)), int(std::floor(device->height() / scale)));
    if (scale != 1.0) {
        d->painter.scale(scale, scale);
    }
    return std::unique_ptr<PrinterModel>(new PaintedPrinter(area, std::move(d)));
}

// The target's error is copied only while none is stored, so a later state of the target, such as
// after an abort, does not replace the first cause.
bool PaintedPrinter::Healthy()
{
    if (d_->error.isEmpty()) {
        d_->error = d_->target->DeviceError();
    }
    return d_->error.isEmpty() && d_->painter.isActive();
}

QString PaintedPrinter::BackEndError() const
{
    return d_->error.isEmpty() ? QStringLiteral("The printer stopped.") : d_->error;
}

namespace {

// A pen of odd width covers the pixels from the given coordinate on, as the
// page's pixel offsets mean.
QPointF PixelCentre(QPointF at, int width)
{
    // A pen 1 wide at 10 moves to 10.5 and covers 10 to 11; a pen 2 wide stays at 10 and covers 9
    // to 11.
    return width % 2 == 1 ? at + QPointF(0.5, 0.5) : at;
}

}  // namespace

bool PaintedPrinter::DrawTextAt(QPointF topLeft, const QString& text)
{
    QPainter& p = d_->painter;
    p.setFont(Font());
    p.setPen(ForeColor());
    p.setLayoutDirection(RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // The text starts at x in either direction; the flag sets the reading
    // order only.
    const QRectF box(topLeft, QSizeF(ScaleWidth() * 4.0, TextHeight() * 2));
    // The box is four page widths long to give long text room. Without AlignAbsolute, Qt would
    // mirror the left alignment for right-to-left text and push it to the far end of that box.
    p.drawText(box, Qt::AlignTop | Qt::AlignLeft | Qt::AlignAbsolute | Qt::TextSingleLine,
               TextForDrawing(text, RightToLeft()));
    return Healthy();
}

bool PaintedPrinter::DrawLine(QPointF from, QPointF to, const QColor& colour)
{
    QPainter& p = d_->painter;
    p.setPen(QPen(colour, DrawWidth(), Qt::SolidLine, Qt::SquareCap));
    p.drawLine(PixelCentre(from, DrawWidth()), PixelCentre(to, DrawWidth()));
    return Healthy();
}

bool PaintedPrinter::DrawBox(const QRectF& box, const QColor& outline, const std::optional<QColor>& fill)
{
    QPainter& p = d_->painter;
    p.setPen(QPen(outline, DrawWidth(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    // An empty point gives just the half-pixel shift, or none for an even width, so the box moves
    // without changing size.
    p.drawRect(box.translated(PixelCentre(QPointF(), DrawWidth())));
    // The brush stays set in the painter between calls, so it is cleared to keep later shapes
    // unfilled.
    p.setBrush(Qt::NoBrush);
    return Healthy();
}

bool PaintedPrinter::DrawPicture(const QImage& picture, const QRectF& target)
{
    d_->painter.drawImage(target, picture);
    return Healthy();
}

bool PaintedPrinter::DrawDot(QPointF at, const QColor& colour)
{
    const double width = DrawWidth();
    // The dot is a filled square with its top left corner at the point, so it needs no half-pixel
    // shift.
    d_->painter.fillRect(QRectF(at, QSizeF(width, width)), colour);
    return Healthy();
}

bool PaintedPrinter::StartPage()
{
    if (!Healthy()) {
        return false;
    }
    // The cast holds because OpenPrinter began the painter on the target's QPagedPaintDevice, and
    // Healthy() has just shown that the painter is active.
    auto* device = static_cast<QPagedPaintDevice*>(d_->painter.device());
    return device->newPage() && Healthy();
}

bool PaintedPrinter::FinishDocument()
{
    if (!Healthy()) {
        return false;
    }
    // Ending the painter writes out the rest of the document, so it has to come before the commit.
    if (!d_->painter.end()) {
        d_->error = QStringLiteral("The printer could not end the document.");
        return false;
    }
    if (!d_->target->Commit()) {
        d_->error = d_->target->DeviceError();
        return false;
    }
    return true;
}

void PaintedPrinter::AbandonDocument()
{
    // Aborting first makes the file swallow what the painter still writes as it ends; the other
    // way round, those bytes would go to the file for nothing.
    d_->target->Abort();
    if (d_->painter.isActive()) {
        d_->painter.end();
    }
}

}  // namespace platform
