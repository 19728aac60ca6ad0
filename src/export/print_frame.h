// The printed page of every printout: the page geometry, text placed from
// the left margin, the page break, the page header (top and background
// pictures, date, page number, report title) and the grey column lines, row
// lines and frame of a report table, laid out by the print settings
// (Settings().PrintHorizonLines ... PrintBackgroundImagePosition). Every x
// offset given here is in printer pixels from PrintMarginLeft.
//
// All of it draws on ExportState().Printer, the one printer of a print run
// (platform/print): the reports, the export's printer target and the
// analysis printouts go through these routines and that printer only.
#pragma once

#include "platform/print/painted_printer.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// Makes the printer of a print run on the target the print dialog chose;
// false when there is none (cancelled) or it cannot be printed on.
bool StartPrintJob(std::unique_ptr<platform::PrintTarget> target);
// Ends the document and releases the printer; false when the job failed
// (it left nothing behind).
bool EndPrintJob();
// The printer of the print run; null when none is open.
platform::PrinterModel* PrintRunPrinter();

// The printer's reading order and the four margins (7.5 % and 92.5 % of the
// printable height and width, halves to even); the current y at the top
// margin. Once after the print dialog, before any output.
void SetupPrinterPage();
// Prints the text at x pixels from the left margin and at y.
void PrinterTextAt(double x, double y, const QString& text);
// The page break test before every printed row: from the bottom margin on,
// the given columns are closed and a new page begun. The row's y (the top
// margin on a new page); the current x is the left margin.
qint32 PrinterCheckNewPage(qint32 col1, qint32 col2, qint32 col3);
// The grey line 20 pixels before the column whose text starts at x (none
// for x <= 0) and the black frame, down to the current y; nothing when the
// vertical lines are off.
void CloseColumnLine(qint32 x);
// The grey line between two rows at the current y, above the bottom margin.
void PrintRowLine();
// The text centred between the margins at the current y, underlined or not.
void PrinterCentredText(const QString& text, bool underline);
// A page's header; sets PrintTableTop.
void PrintPageHeader(const QString& title, qint32 page);
void PrintTopPicture();
void PrintBackgroundPicture();
// True when the line was printed on this page.
bool PrintDateLine(qint32 page);
bool PrintTitleLine(const QString& title, qint32 page);

// A report laid out by the report page protocol: a title, the first column
// at offset 20 and up to three further columns (offsets ascending, -1 for
// each the report has not), and a title for each column.
struct PrintedReport {
    QString title;
    std::array<qint32, 3> columns{-1, -1, -1};
    QStringList columnTitles;  // the first column's, then one per further column
};
// One row: the page break; on the first row of a page the header and the
// column titles, else the row line; then the values, the first at offset 20
// + indent, the others at their columns.
void PrintReportRow(const PrintedReport& report, const QStringList& values, qint32 indent = 0);
// After the last row: the further columns closed when the last page holds
// something.
void EndReportTable(const PrintedReport& report);
