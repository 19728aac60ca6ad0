// The export's row writer: one row of the list screen (or of a report
// exporter) into the open target of the run. The row is skipped when it lies
// outside the export period; otherwise every chosen column's text is built
// (ExportFieldText, or the layouts of the category distribution and the
// forecast) and placed by the file type. The first row of a run also makes
// what the target needs first: the report title row of a worksheet, the
// document's table with its bold titles, the database's table, the
// printer's page.
//
// Every write is checked: the first one the target refuses sets
// ExportState().ExportWriteFailed with the cause in TransferFailure, and
// from then on the writer writes nothing more in this run.
#pragma once

#include <QString>
#include <QtGlobal>

// row: the row on the list page (what the Payments texts read); cursor: 0
// the screen's table, 1 the Payments screen's balances.
void WriteExportRow(int row, quint8 cursor);
// After the last row: a database export that wrote no record still makes
// its table, so the file reads back as an empty table rather than none.
void FinishExportRows();

// The column's text in 20 characters: cut, or padded with blanks.
QString FixedWidth20(const QString& text);

// The XML line of column i: 4 x level blanks and the element named by the
// title of row i of StagingList holding the text.
QString XmlFieldLine(const QString& value, int column, quint8 level);

// How many columns a row of the run has: StagingList's rows, or for the
// distribution its months plus the name (and total), for the forecast its
// accounts plus the day (and total).
int ExportColumnCount();
