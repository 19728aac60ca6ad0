// The printer as every printout sees it: a drawing surface in pixel units
// (600 to the inch) with a current position, a page number, a font and
// colours, and the operations a report needs. A back end puts the pages
// somewhere: QPainter on a paged device (painted_printer.h) or a log of
// every operation (recording_printer.h), which the tests read.
//
// A failure of the back end ends the job at once: the document is abandoned
// (nothing is left behind), Failed() holds from then on and every later
// operation does nothing.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

// What Line draws: a line, a rectangle outline or a filled rectangle.
enum class PrinterBox { None, Outline, Filled };
// How Line fills the inside of an outlined rectangle.
enum class PrinterFillStyle { Solid = 0, Transparent = 1 };

class PrinterModel {
public:
    // The density the page offsets of the printouts are made for.
    static constexpr int kDotsPerInch = 600;

    virtual ~PrinterModel();
    PrinterModel(const PrinterModel&) = delete;
    PrinterModel& operator=(const PrinterModel&) = delete;

    // The printable area.
    int ScaleWidth() const { return area_.width(); }
    int ScaleHeight() const { return area_.height(); }

    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }
    // 1 on the first page.
    int Page() const { return page_; }

    bool FontBold() const { return font_.bold(); }
    void SetFontBold(bool bold) { font_.setBold(bold); }
    double FontSize() const { return font_.pointSizeF(); }
    void SetFontSize(double points);
    bool FontUnderline() const { return font_.underline(); }
    void SetFontUnderline(bool underline) { font_.setUnderline(underline); }
    const QFont& Font() const { return font_; }

    const QColor& ForeColor() const { return foreColor_; }
    void SetForeColor(const QColor& colour) { foreColor_ = colour; }
    const QColor& FillColor() const { return fillColor_; }
    void SetFillColor(const QColor& colour) { fillColor_ = colour; }
    PrinterFillStyle FillStyle() const { return fillStyle_; }
    void SetFillStyle(PrinterFillStyle style) { fillStyle_ = style; }
    // The reading order of printed texts only; positions stay as given.
    bool RightToLeft() const { return rightToLeft_; }
    void SetRightToLeft(bool on) { rightToLeft_ = on; }
    // Pen width of lines and dots, pixels (at least 1).
    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int width) { drawWidth_ = width < 1 ? 1 : width; }

    // Measured in the current font.
    double TextWidth(const QString& text) const;
    double TextHeight() const;

    // Draws the text with its top-left corner at the current position, then
    // moves to the start of the next line (x 0, y one line height down).
    void Print(const QString& text);
    // A line in the given colour (else the fore colour), or a rectangle
    // with these corners: outlined (inside filled by the fill style) or
    // filled with the colour.
    void Line(QPointF from, QPointF to, std::optional<QColor> colour = std::nullopt,
              PrinterBox box = PrinterBox::None);
    // The picture scaled into the rectangle.
    void PaintPicture(const QImage& picture, const QRectF& target);
    // One dot of the pen's width.
    void PSet(QPointF at, std::optional<QColor> colour = std::nullopt);
    bool NewPage();
    // Ends the document and hands it over (the file renamed into place, the
    // job spooled). False when the job failed, now or before.
    bool EndDoc();
    // Abandons the job: nothing of it is left.
    void KillDoc();

    bool Failed() const { return failed_; }
    const QString& ErrorText() const { return errorText_; }
    // The document was ended or abandoned: nothing more is drawn.
    bool Closed() const { return closed_; }

protected:
    // A printer whose printable area is this many pixels.
    explicit PrinterModel(QSize area);

    // The back end's drawing; each returns false on a printer error
    // (BackEndError says which).
    virtual bool DrawTextAt(QPointF topLeft, const QString& text) = 0;
    virtual bool DrawLine(QPointF from, QPointF to, const QColor& colour) = 0;
    virtual bool DrawBox(const QRectF& box, const QColor& outline, const std::optional<QColor>& fill) = 0;
    virtual bool DrawPicture(const QImage& picture, const QRectF& target) = 0;
    virtual bool DrawDot(QPointF at, const QColor& colour) = 0;
    virtual bool StartPage() = 0;
    virtual bool FinishDocument() = 0;
    virtual void AbandonDocument() = 0;
    virtual QString BackEndError() const = 0;

    // Called by a back end that finds its device failed outside a drawing
    // call: the job is abandoned.
    void Fail(const QString& error);

private:
    bool Check(bool drawn);

    QSize area_;
    double currentX_ = 0;
    double currentY_ = 0;
    int page_ = 1;
    QFont font_;
    QColor foreColor_ = Qt::black;
    QColor fillColor_ = Qt::black;
    PrinterFillStyle fillStyle_ = PrinterFillStyle::Transparent;
    bool rightToLeft_ = false;
    int drawWidth_ = 1;
    bool failed_ = false;
    bool closed_ = false;
    QString errorText_;
};

// The printer's starting font: the application's face at 10 points.
QFont DefaultPrinterFont();

// A picture file for a printout, or a null image when the file is missing,
// unreadable, damaged or larger than a page could use (kMaxPicturePixels).
QImage LoadPrintPicture(const QString& path);
inline constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;

}  // namespace platform
