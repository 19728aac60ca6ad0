// The transfer engine every import and export goes through: the counters a
// run reports, the hooks of the record pipeline, the two text filters and
// the payment search of imported bank lines. State in ExportState().
//
// Record pipeline: a reader runs BeginTableImport before its first record;
// for each record TransferRecordCount + 1, BeginImportRecord, ImportFieldValue
// for each value in source order (positions from 0) and the sink's
// CommitImportRecord; EndTableImport after its last record.
#pragma once

#include "export/transfer_codes.h"

#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

#include <functional>

// Counters and texts of the run to 0 and empty; a new export may write.
void ResetImportCounters();
void SetImportAccountTables(AFCoreDatabase::Handle payments, AFCoreDatabase::Handle balances);
void SetImportFinanceKind(quint8 kind);

// Categories: UserCategories opened for reading and writing (and closed by
// the end); Finance: the staging item takes the import's finance kind.
void BeginTableImport();
void EndTableImport();
// Clears ImportRecordError and resets the staging record of the table code.
void BeginImportRecord();

// Hands one value of the current record to the field assignment: by the
// StagingList row of the position for the file types 1, 2, 5, 6 and 9, by
// the SiteFieldMap for 50; dropped without a word when nothing maps it.
void ImportFieldValue(qint32 position, const QString& text);

// The site document's map (SiteFieldMap), read once into the column of
// each position and the columns it gives, so that a value costs the same
// whatever the map's length. A position's column is the text between the
// first "position:" in the map, searched as plain text, and the next ",".
void SetSiteFieldMap(const QString& map);
// The reader's end of a record read from a table of rows (delimited,
// fixed-width, spreadsheet, database): the file's first record, when every
// value it holds is one of ImportColumnTitles, is its title row, passed
// over (not counted as read, ImportTitleRowLine set). So is a first record
// of words alone (no digit) that did not read where a record must, once the
// next record reads there; when that one does not, or the file ends
// (EndTableImport), it is refused as any record would be. Any other goes to
// the sink's CommitImportRecord, whose result it returns.
bool CommitRowRecord();
// The line or row the reader is at, as the run's page names it.
qint32 ImportRecordLine();

// The texts of a transfer: code-page Hebrew letters to Unicode (only in a
// Hebrew interface, and not when ExportEncoding is 1), then reversed when
// the direction's setting asks. The export filter leaves every text alone
// unless an export row is being written (ExportRowActive 2).
QString ImportTextFilter(const QString& text);
QString ExportTextFilter(const QString& text);

// The first payment on the date with exactly the amount, not free, not
// deleted, whose Reference does not begin with the token and "|"; the table
// is left on it and payment holds it. False when there is none.
bool FindMatchingPayment(AFCoreDatabase::Handle payments, PaymentRecord& payment, double date,
                         double amount, const QString& token);
// The same, passing over every candidate whose record identifier passOver
// names (while a PaymentMatchScope lives: for the rest of it); with the account's currency a schedule's payment in it (whose
// PaymentAmount is not its value) is compared by its OrigAmount.
bool FindMatchingPayment(AFCoreDatabase::Handle payments, PaymentRecord& payment, double date,
                         double amount, const QString& token,
                         const std::function<bool(qint32 recordId)>& passOver, qint32 accountCurrency);
