// The import's field assignment: each value of a record, as text, turned
// into its field of the staging record of TransferTableCode (texts
// filtered, numbers and dates converted, names looked up to IDs) with the
// flags that tell the commit which columns were given. The staging records
// are in ExportState() (import_staging.h).
#pragma once

#include "export/transfer_codes.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

// The largest amount or value (either sign) an import takes. Beyond it a
// double no longer holds every cent, and a schedule's cents would overflow:
// a text past it refuses its record, as one that is not a number does.
inline constexpr double kLargestImportAmount = 1e13;

// The staging record of the table code and its companions cleared, then its
// defaults: accounts of type 2 in the home currency with balance day 1,
// active, synced never (NoBalanceDate) every 60 minutes; actions with no
// dates (EmptyDate), recurrence 1, one payment, the home currency; Finance
// items of ImportFinanceKind; persons with icon 1; balances, bank lines and
// finance values with no date. Actions and bank lines start without their
// date, which ImportRecordError reports until a column gives one.
void ResetImportStaging(ImportExportTableCode table);

// One value of the current record into the staging record of
// TransferTableCode. Column ids the table code does not know change
// nothing; a column given twice keeps its last value, except the sums (bank
// lines' column 3, language texts' columns 0 and 2).
void AssignImportField(qint32 columnId, const QString& text);

// The text without a leading CR LF or LF CR.
QString StripLeadingLineBreak(const QString& text);

// A category column's split as the table exports write it ("path=amount"
// joined by ";"): each line's category path and amount, in order; empty
// unless there are two lines or more and every amount reads.
QList<std::pair<QString, double>> ReadCategorySplitText(const QString& text);

// The record pipeline's start of record and values go to the two above.
void InstallImportFields();
