/*
 * Lays out report pages on the single printer held in ExportState(): margins, page breaks, header,
 * rows, and the lines and frame of the table. StartPrintJob puts the printer there,
 * SetupPrinterPage works out the margins the other routines read, and EndPrintJob takes the
 * printer out again. PrintReportRow drives a report: it asks PrinterCheckNewPage for the row's y,
 * prints the header when that y is the top margin, then places the values. PrintPageHeader leaves
 * PrintTableTop behind, from which CloseColumnLine draws down to the current y, so a page needs
 * its header before its columns are closed.
 */
#include "export/print_frame.h"

#include "export/export_state.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/color_values.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"

namespace {

// A closed printer counts as none. The drawing routines ask here anew, so once a job closes
// part-way the remaining calls return without output.
platform::PrinterModel* ThePrinter()
{
    platform::PrinterModel* printer = ExportState().Printer.get();
    return printer != nullptr && !printer->Closed() ? printer : nullptr;
}

qint32 RoundToPixel(double value)
{
    return qint32(RoundHalfEven(value));
}

// 1 every page, 2 the first page only, anything else never.
bool DueOnPage(qint32 setting, qint32 page)
{
    return setting == 1 || (setting == 2 && page == 1);
}

}  // namespace

bool StartPrintJob(std::unique_ptr<platform::PrintTarget> target)
{
    std::unique_ptr<platform::PrinterModel> printer = platform::OpenPrinter(std::move(target));
    // Assigned even when opening failed, so a printer left from an earlier run is not drawn on by
    // mistake.
    ExportState().Printer = std::move(printer);
    return ExportState().Printer != nullptr;
}

platform::PrinterModel* PrintRunPrinter()
{
    return ThePrinter();
}

bool EndPrintJob()
{
    // Taken out of the state before EndDoc, so a routine that asks for the printer from then on
    // finds none, whether or not the job succeeds.
    const std::shared_ptr<platform::PrinterModel> printer = std::move(ExportState().Printer);
    ExportState().Printer.reset();
    return printer && printer->EndDoc();
}

void SetupPrinterPage()
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr) {
        return;
    }
    ExportStateRecord& s = ExportState();
    p->SetRightToLeft(FoundationUi().RightToLeftLayout);
    // With a ScaleHeight of 1000 the top margin is 75 and the bottom margin 925. They are kept as
    // whole pixels because PrintReportRow compares a row's y with the top margin for equality.
    s.PrintMarginTop = RoundToPixel(p->ScaleHeight() * 0.075);
    s.PrintMarginBottom = RoundToPixel(p->ScaleHeight() * 0.925);
    s.PrintMarginLeft = RoundToPixel(p->ScaleWidth() * 0.075);
    s.PrintMarginRight = RoundToPixel(p->ScaleWidth() * 0.925);
    p->SetCurrentY(s.PrintMarginTop);
}

void PrinterTextAt(double x, double y, const QString& text)
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr) {
        return;
    }
    p->SetCurrentX(ExportState().PrintMarginLeft + x);
    p->SetCurrentY(y);
    p->Print(text);
}

qint32 PrinterCheckNewPage(qint32 col1, qint32 col2, qint32 col3)
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr) {
        return 0;
    }
    const ExportStateRecord& s = ExportState();
    qint32 y = RoundToPixel(p->CurrentY());
    if (y >= s.PrintMarginBottom) {
        // The columns are closed while the old page is still current: their lines run from its
        // PrintTableTop to its current y, and both change with the new page.
        CloseColumnLine(col1);
        CloseColumnLine(col2);
        CloseColumnLine(col3);
        p->NewPage();
        y = s.PrintMarginTop;
        p->SetCurrentY(s.PrintMarginTop);
    }
    p->SetCurrentX(s.PrintMarginLeft);
    return y;
}

void CloseColumnLine(qint32 x)
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr || !Settings().PrintVerticalLines) {
        return;
    }
    const ExportStateRecord& s = ExportState();
    const double bottom = p->CurrentY();
    if (x > 0) {
        // The offset is mirrored for right-to-left. With margins 75 and 925 and x = 320, the line
        // stands at 375, or at 625 when mirrored.
        const qint32 lineX =
            FoundationUi().RightToLeftLayout ? s.PrintMarginRight - (x - 20) : s.PrintMarginLeft + (x - 20);
        p->Line(QPointF(lineX, s.PrintTableTop), QPointF(lineX, bottom), ColorToQColor(kLightGreyColor));
    }
    // Drawn for x <= 0 too, so a page break with unused columns still frames the table. Several
    // calls at the same y repeat the same rectangle.
    if (Settings().PrintFrame) {
        p->Line(QPointF(s.PrintMarginLeft, s.PrintTableTop), QPointF(s.PrintMarginRight, bottom), QColor(Qt::black),
                platform::PrinterBox::Outline);
    }
}

void PrintRowLine()
{
    platform::PrinterModel* p = ThePrinter();
    const ExportStateRecord& s = ExportState();
    if (p == nullptr || !Settings().PrintHorizonLines || p->CurrentY() >= s.PrintMarginBottom) {
        return;
    }
    const double y = p->CurrentY();
    p->Line(QPointF(s.PrintMarginLeft, y), QPointF(s.PrintMarginRight, y), ColorToQColor(kLightGreyColor));
    p->SetCurrentX(s.PrintMarginLeft);
}

void PrinterCentredText(const QString& text, bool underline)
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr) {
        return;
    }
    const ExportStateRecord& s = ExportState();
    // With margins 75 and 925 and a text 200 wide, x is (925 - 75 - 200) / 2 + 75 = 400. A text
    // wider than the space starts left of the left margin.
    p->SetCurrentX((s.PrintMarginRight - s.PrintMarginLeft - RoundHalfEven(p->TextWidth(text))) / 2 +
                   s.PrintMarginLeft);
    const bool previous = p->FontUnderline();
    p->SetFontUnderline(underline);
    p->Print(text);
    p->SetFontUnderline(previous);
}

void PrintTopPicture()
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr || Settings().PrintImageTop.isEmpty()) {
        return;
    }
    const QImage picture = platform::LoadPrintPicture(Settings().PrintImageTop);
    if (picture.isNull()) {
        return;
    }
    const ExportStateRecord& s = ExportState();
    const qint32 w = picture.width();
    const qint32 h = picture.height();
    qint32 x = 0;
    switch (Settings().PrintImageTopAlignment) {
    case 1:
        x = s.PrintMarginLeft;
        break;
    case 2:
        x = s.PrintMarginRight - w;
        break;
    default:
        x = RoundToPixel((s.PrintMarginRight - s.PrintMarginLeft - w) / 2.0 + s.PrintMarginLeft);
        break;
    }
    p->PaintPicture(picture, QRectF(x, s.PrintMarginTop, w, h));
    // What the header prints next starts below the picture; without a picture the current y stays
    // as it was.
    p->SetCurrentY(s.PrintMarginTop + h);
}

void PrintBackgroundPicture()
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr || Settings().PrintBackgroundImage.isEmpty()) {
        return;
    }
    const QImage picture = platform::LoadPrintPicture(Settings().PrintBackgroundImage);
    const qint32 w = picture.width();
    const qint32 h = picture.height();
    // A zero width or height must not reach the tiling below, whose loops advance by w and h and
    // would not end.
    if (picture.isNull() || w <= 0 || h <= 0) {
        return;
    }
    const ExportStateRecord& s = ExportState();
    switch (Settings().PrintBackgroundImagePosition) {
    case 1:
        p->PaintPicture(picture, QRectF(RoundToPixel((s.PrintMarginRight + s.PrintMarginLeft - w) / 2.0),
                                        RoundToPixel((s.PrintMarginBottom + s.PrintMarginTop - h) / 2.0), w, h));
        break;
    case 2:
        // Whole tiles inside the margins only.
        for (qint32 y0 = s.PrintMarginTop; y0 + h < s.PrintMarginBottom && !p->Closed(); y0 += h) {
            // A tile that would end exactly on the margin is left out. With margins 75 and 925 and
            // w = 100, eight tiles are painted, the last at 775.
            for (qint32 x0 = s.PrintMarginLeft; x0 + w < s.PrintMarginRight && !p->Closed(); x0 += w) {
                p->PaintPicture(picture, QRectF(x0, y0, w, h));
            }
        }
        break;
    default:
        p->PaintPicture(picture, QRectF(s.PrintMarginLeft, s.PrintMarginTop, s.PrintMarginRight - s.PrintMarginLeft,
                                        s.PrintMarginBottom - s.PrintMarginTop));
        break;
    }
}

bool PrintDateLine(qint32 page)
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr) {
        return false;
    }
    const QString text = FormatShortDate(TodaySerial());
    if (!DueOnPage(Settings().PrintDate, page)) {
        return false;
    }
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    const qint32 alignment = Settings().PrintDateAlignment;
    // Alignments 1 and 2 swap sides in a right-to-left layout. This branch sets no x and prints
    // from the current one; a value other than 1 or 2 centres the date.
    if ((alignment == 1 && !rightToLeft) || (alignment == 2 && rightToLeft)) {
        p->Print(text);
    } else if (alignment == 1 || alignment == 2) {
        // Ends at the right margin.
        p->SetCurrentX(ExportState().PrintMarginRight - p->TextWidth(text));
        p->Print(text);
    } else {
        PrinterCentredText(text, false);
    }
    return true;
}

bool PrintTitleLine(const QString& title, qint32 page)
{
    if (ThePrinter() == nullptr || !DueOnPage(Settings().PrintReportTitle, page)) {
        return false;
    }
    PrinterCentredText(title, true);
    return true;
}

void PrintPageHeader(const QString& title, qint32 page)
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr) {
        return;
    }
    // The pictures come before the texts: the top picture sets the y the texts start from, and the
    // background has to be painted before what is to stand on it.
    PrintTopPicture();
    PrintBackgroundPicture();
    bool printed = PrintDateLine(page);
    if (Settings().PrintPageNums) {
        PrinterCentredText(QString::number(page), false);
        printed = true;
    }
    // PrintTitleLine stands first in the expression because || would skip the call, and so the
    // title, once the date or page number had been printed.
    printed = PrintTitleLine(title, page) || printed;
    if (printed) {
        // An empty line before the table.
        p->Print(QStringLiteral(" "));
    }
    // Taken after the header and before the column titles, so the column lines and the frame
    // enclose the titles too.
    ExportState().PrintTableTop = RoundToPixel(p->CurrentY());
}

void PrintReportRow(const PrintedReport& report, const QStringList& values, qint32 indent)
{
    platform::PrinterModel* p = ThePrinter();
    if (p == nullptr) {
        return;
    }
    const auto& columns = report.columns;
    // Prints the first text at offset 20 + indent, each further one at its
    // column, all on line y; the current y ends one line below.
    const auto printLine = [&](const QStringList& texts, qint32 y, qint32 firstIndent) {
        PrinterTextAt(20 + firstIndent, y, texts.value(0));
        int next = 1;
        // Texts are matched to the columns in use, not to array positions: with columns 200, -1,
        // 400 the second text goes to 200 and the third to 400. A missing text prints as empty,
        // since value() allows an index past the end.
        for (const qint32 column : columns) {
            if (column != -1) {
                PrinterTextAt(column, y, texts.value(next++));
            }
        }
    };
    qint32 y = PrinterCheckNewPage(columns[0], columns[1], columns[2]);
    // The top margin marks the first row of a page, either after a break or on the first page,
    // where SetupPrinterPage put the current y.
    if (y == ExportState().PrintMarginTop) {
        PrintPageHeader(report.title, p->Page());
        if (DueOnPage(Settings().PrintFieldsTitles, p->Page())) {
            // The header moved the current y, so it is read again, with x back at the left margin.
            // The -1 arguments stand for no column, as no row is on this page yet.
            y = PrinterCheckNewPage(-1, -1, -1);
            printLine(report.columnTitles, y, 0);
            PrintRowLine();
        }
        y = PrinterCheckNewPage(-1, -1, -1);
    } else {
        PrintRowLine();
    }
    printLine(values, y, indent);
}

void EndReportTable(const PrintedReport& report)
{
    platform::PrinterModel* p = ThePrinter();
    // At or above the top margin nothing has been printed on this page, and PrintTableTop may
    // still belong to the page before.
    if (p == nullptr || p->CurrentY() <= ExportState().PrintMarginTop) {
        return;
    }
    for (const qint32 column : report.columns) {
        if (column != -1) {
            CloseColumnLine(column);
        }
    }
}
