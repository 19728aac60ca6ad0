// The printer on a paged paint device: QPainter at 600 pixels to the inch on
// a PDF file (QPdfWriter) or on a system printer (the QPrinter the print
// dialog hands down, platform/widgets/print_dialog.h).
#pragma once

#include "platform/print/printer_model.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Where one print job's pages go.
class PrintTarget {
public:
    virtual ~PrintTarget();
    virtual QPagedPaintDevice* Device() = 0;
    // An error the device met so far (empty: none).
    virtual QString DeviceError() const = 0;
    // After the painter has ended: keep the document. False on an error.
    virtual bool Commit() = 0;
    // While the painter is still active: drop the job. Nothing is left.
    virtual void Abort() = 0;
};

// A PDF file. The pages are written to a temporary file beside the path,
// which Commit renames into place; an abandoned job removes it.
class PdfFileTarget : public PrintTarget {
public:
    // A4 portrait without device margins unless a layout is given.
    explicit PdfFileTarget(const QString& path, const QPageLayout& layout = QPageLayout());
    ~PdfFileTarget() override;

    QPagedPaintDevice* Device() override;
    QString DeviceError() const override;
    bool Commit() override;
    void Abort() override;

    const QString& Path() const { return path_; }

private:
    class JobFile;
    QString path_;
    std::unique_ptr<JobFile> file_;
    std::unique_ptr<QPagedPaintDevice> writer_;
    QString error_;
};

// Tests make the PDF files' writes fail: the fault is asked before each
// write with the bytes the job file holds so far; true fails the write.
using PrintWriteFault = std::function<bool(qint64 written)>;
PrintWriteFault SetPrintWriteFault(PrintWriteFault fault);

class PaintedPrinter : public PrinterModel {
public:
    ~PaintedPrinter() override;

protected:
    bool DrawTextAt(QPointF topLeft, const QString& text) override;
    bool DrawLine(QPointF from, QPointF to, const QColor& colour) override;
    bool DrawBox(const QRectF& box, const QColor& outline, const std::optional<QColor>& fill) override;
    bool DrawPicture(const QImage& picture, const QRectF& target) override;
    bool DrawDot(QPointF at, const QColor& colour) override;
    bool StartPage() override;
    bool FinishDocument() override;
    void AbandonDocument() override;
    QString BackEndError() const override;

private:
    friend std::unique_ptr<PrinterModel> OpenPrinter(std::unique_ptr<PrintTarget> target);
    struct Private;
    PaintedPrinter(QSize area, std::unique_ptr<Private> d);
    bool Healthy();
    std::unique_ptr<Private> d_;
};

// Starts a job on the target: the printer at page 1, or null when the
// device cannot be painted on (the target is abandoned).
std::unique_ptr<PrinterModel> OpenPrinter(std::unique_ptr<PrintTarget> target);

}  // namespace platform
