// The text of one column of the record the list draw loop has just read, by
// table code and column id: the one place the rules of each column live,
// for the list screens' user columns and for the export's rows.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QtGlobal>

#include <type_traits>

// Sets text (and tag, for the columns a QIF file tags) for the column; a
// column without a rule leaves both as they are. Every table code an export
// writes through it: the list tables 201 to 209 (Payments by cursor: 0 the
// payment, 1 the balance row; row is the row on the page, whose amount and
// balance texts the lists give), 216 the report by categories, 240 the
// balances per account (ExportState().BalanceExportRow), 251 to 255 the
// finance values and 256 the provident-fund yields.
void ExportFieldText(qint32 tableCode, qint32 columnId, quint8 cursor, int row, QString& text, QString& tag);

// Whether the record just read lies in the export period (settings 131 and
// 132, both days included): Actions by their date, Payments by the
// payment's (cursor 0) or the balance's (cursor 1) date, finance values by
// the rate's date; every other row is exported.
bool ExportRowFilter(quint8 cursor);

// A date as the export writes it: the short date, or the pattern of setting
// 130 with "dd", "mm", "yyyy" and "yy" replaced. Day and month have no
// leading zeros, except where their marker touches another marker
// (yyyymmdd gives 20160409).
QString ExportDateText(double date);

// The read field of the first record whose search field holds the value;
// empty when none. The table's cursor is put back where it stood.
QString LookupFieldText(AFCoreDatabase::Handle handle, qint32 value, qint32 searchField, qint32 readField);

// The report row's plan value over the analysis period, computed once per
// row (ClearCategoryPlanCache starts a row).
void CacheCategoryPlanValue();
void ClearCategoryPlanCache();
// The months of the analysis period, at least 1.
qint32 AnalysisPeriodMonths();

// The decimal texts of the export: no grouping, the user's decimal
// separator; a Single shows the digits it holds (7 significant). A whole
// number type gives a whole number text.
QString DecimalText(double value);
QString WholeNumberText(qint64 value);
template <typename Whole>
    requires std::is_integral_v<Whole>
QString DecimalText(Whole value)
{
    return WholeNumberText(qint64(value));
}
QString SingleNumberText(float value);
// The number a column text stands for when the text is exactly how the
// export writes that number (DecimalText; a comma for the point is read
// too): "0012", "1.50" or "+3" stay texts.
bool ExportedNumber(const QString& text, double& value);

// What the column text ExportFieldText gave last stands for, so that the
// targets that keep values (a workbook's cells, a database's fields, XML)
// store the value itself: a date, a whole or a decimal number, else text.
enum class ExportValueKind : quint8 { Text, Whole, Number, Date };
struct ExportValue {
    ExportValueKind kind = ExportValueKind::Text;
    double value = 0;
};
ExportValue LastExportValue();
// A date as ISO 8601 text (yyyy-mm-dd), the one form XML files and
// databases carry.
QString IsoDateText(double date);
