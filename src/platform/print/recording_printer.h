// A printer that keeps a log of every operation (with its page, place,
// colours and font state) instead of drawing: what the tests read.
#pragma once

#include "platform/print/printer_model.h"

#include <QStringList>

#include <vector>

namespace platform {

struct PrinterOperation {
    enum class Kind { Text, Line, Box, FilledBox, Picture, Dot, NewPage, EndDoc, Abandon };
    Kind kind = Kind::Text;
    int page = 1;
    QRectF place;        // a text's or picture's top-left and size; a line's ends
    QString text;
    QColor colour;       // text and line colour; a box's outline
    QColor fill;         // an outlined box's inside (invalid: none)
    bool bold = false;
    bool underline = false;
    double points = 0;
    bool rightToLeft = false;
    QSize pictureSize;
};

class RecordingPrinter : public PrinterModel {
public:
    // A4 at the printer's density by default.
    explicit RecordingPrinter(QSize area = QSize(4961, 7016));

    const std::vector<PrinterOperation>& Operations() const { return operations_; }
    // One line per operation, e.g. `text 1 (372,526) "Title" u`,
    // `line 1 (352,700)-(352,950) #c0c0c0`, `box 1 (...)-(...) #000000`,
    // `picture 1 (372,526) 40x20`, `page 2`, `end`.
    QStringList Log() const;
    static QString Describe(const PrinterOperation& operation);

    // The next drawing call after this many more fails, as a printer error.
    void FailAfter(int operations) { failAfter_ = operations; }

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
    bool Record(PrinterOperation operation);

    std::vector<PrinterOperation> operations_;
    int failAfter_ = -1;
};

}  // namespace platform
