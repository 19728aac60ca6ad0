/*
 * Logs a print job as a list of operations. The drawing overrides each fill in a PrinterOperation
 * and pass it to Record, which stamps the page and appends it, or returns false when an injected
 * failure is due. The base class then closes the job and calls AbandonDocument, which adds the
 * closing entry. Describe turns an entry into one line of text, and Log does so for the whole list
 * in the order drawn.
 */
#include "platform/print/recording_printer.h"

namespace platform {

namespace {

QString Number(double value)
{
    // Up to 12 significant digits without trailing zeros, so 372.0 prints as 372 and 0.5 as 0.5.
    return QString::number(value, 'g', 12);
}

QString Point(QPointF at)
{
    return QStringLiteral("(%1,%2)").arg(Number(at.x()), Number(at.y()));
}

}  // namespace

RecordingPrinter::RecordingPrinter(QSize area) : PrinterModel(area) {}

// A negative failAfter_ means no failure is planned. After FailAfter(2) two operations are logged
// and the third returns false without an entry; the count then stays at 0, so later calls fail as
// well.
bool RecordingPrinter::Record(PrinterOperation operation)
{
    if (failAfter_ == 0) {
        return false;
    }
    if (failAfter_ > 0) {
        --failAfter_;
    }
    operation.page = Page();
    operations_.push_back(std::move(operation));
    return true;
}

bool RecordingPrinter::DrawTextAt(QPointF topLeft, const QString& text)
{
    PrinterOperation op;
    op.kind = PrinterOperation::Kind::Text;
    // The size is measured in the font set at this moment, so it matches the line height by which
    // Print moves on.
    op.place = QRectF(topLeft, QSizeF(TextWidth(text), TextHeight()));
    op.text = text;
    op.colour = ForeColor();
    op.bold = FontBold();
    op.underline = FontUnderline();
    op.points = FontSize();
    op.rightToLeft = RightToLeft();
    return Record(op);
}

bool RecordingPrinter::DrawLine(QPointF from, QPointF to, const QColor& colour)
{
    PrinterOperation op;
    op.kind = PrinterOperation::Kind::Line;
    // Not normalized: the top left is the start and the bottom right the end, so a line drawn
    // leftwards has a negative width and keeps its direction in the log.
    op.place = QRectF(from, to);
    op.colour = colour;
    return Record(op);
}

bool RecordingPrinter::DrawBox(const QRectF& box, const QColor& outline, const std::optional<QColor>& fill)
{
    PrinterOperation op;
    // PrinterBox::Filled arrives as a fill equal to the outline, which is how it is told apart
    // here. An outlined box with a solid fill of the same colour is therefore logged as FilledBox
    // too.
    op.kind = fill && *fill == outline ? PrinterOperation::Kind::FilledBox : PrinterOperation::Kind::Box;
    op.place = box;
    op.colour = outline;
    op.fill = fill.value_or(QColor());
    return Record(op);
}

bool RecordingPrinter::DrawPicture(const QImage& picture, const QRectF& target)
{
    PrinterOperation op;
    op.kind = PrinterOperation::Kind::Picture;
    op.place = target;
    op.pictureSize = picture.size();
    return Record(op);
}

bool RecordingPrinter::DrawDot(QPointF at, const QColor& colour)
{
    PrinterOperation op;
    op.kind = PrinterOperation::Kind::Dot;
    op.place = QRectF(at, QSizeF(DrawWidth(), DrawWidth()));
    op.colour = colour;
    return Record(op);
}

bool RecordingPrinter::StartPage()
{
    PrinterOperation op;
    op.kind = PrinterOperation::Kind::NewPage;
    if (!Record(op)) {
        return false;
    }
    // Record stamped the page being left, because the base class counts up only after this
    // returns. Leaving page 1 must log `page 2`.
    operations_.back().page = Page() + 1;
    return true;
}

bool RecordingPrinter::FinishDocument()
{
    PrinterOperation op;
    op.kind = PrinterOperation::Kind::EndDoc;
    return Record(op);
}

// Appends directly instead of through Record, which would refuse the entry after an injected
// failure, when failAfter_ is 0. With FailAfter(0), a first drawing call leaves just `abandon` in
// the log.
void RecordingPrinter::AbandonDocument()
{
    PrinterOperation op;
    op.kind = PrinterOperation::Kind::Abandon;
    op.page = Page();
    operations_.push_back(op);
}

QString RecordingPrinter::BackEndError() const
{
    return QStringLiteral("recorded failure");
}

QString RecordingPrinter::Describe(const PrinterOperation& op)
{
    const QString page = QString::number(op.page);
    switch (op.kind) {
    case PrinterOperation::Kind::Text: {
        // One arg call fills in all three values, so a %1 inside the printed text stays as it is.
        QString line = QStringLiteral("text %1 %2 \"%3\"").arg(page, Point(op.place.topLeft()), op.text);
        if (op.bold) {
            line += QStringLiteral(" b");
        }
        if (op.underline) {
            line += QStringLiteral(" u");
        }
        if (op.rightToLeft) {
            line += QStringLiteral(" rtl");
        }
        // Black is the starting fore colour and is left out; other colours are added as #rrggbb.
        if (op.colour != QColor(Qt::black)) {
            line += QLatin1Char(' ') + op.colour.name();
        }
        return line;
    }
    case PrinterOperation::Kind::Line:
        return QStringLiteral("line %1 %2-%3 %4")
            .arg(page, Point(op.place.topLeft()), Point(op.place.bottomRight()), op.colour.name());
    case PrinterOperation::Kind::Box:
    case PrinterOperation::Kind::FilledBox: {
        QString line = QStringLiteral("%1 %2 %3-%4 %5")
                           .arg(op.kind == PrinterOperation::Kind::Box ? QStringLiteral("box") : QStringLiteral("fill"),
                                page, Point(op.place.topLeft()), Point(op.place.bottomRight()), op.colour.name());
        // A FilledBox has its fill equal to the outline, already printed, so only a Box names its
        // inside.
        if (op.kind == PrinterOperation::Kind::Box && op.fill.isValid()) {
            line += QStringLiteral(" filled ") + op.fill.name();
        }
        return line;
    }
    case PrinterOperation::Kind::Picture:
        // An 80x40 picture scaled to 40x20 gives `picture 1 (372,526) 40x20 of 80x40`.
        return QStringLiteral("picture %1 %2 %3x%4 of %5x%6")
            .arg(page, Point(op.place.topLeft()), Number(op.place.width()), Number(op.place.height()))
            .arg(op.pictureSize.width())
            .arg(op.pictureSize.height());
    case PrinterOperation::Kind::Dot:
        return QStringLiteral("dot %1 %2 %3").arg(page, Point(op.place.topLeft()), op.colour.name());
    case PrinterOperation::Kind::NewPage:
        return QStringLiteral("page ") + page;
    case PrinterOperation::Kind::EndDoc:
        return QStringLiteral("end");
    case PrinterOperation::Kind::Abandon:
        return QStringLiteral("abandon");
    }
    // The cases cover the whole enum; this return serves only a value outside it.
    return {};
}

QStringList RecordingPrinter::Log() const
{
    QStringList lines;
    for (const PrinterOperation& op : operations_) {
        lines << Describe(op);
    }
    return lines;
}

}  // namespace platform
