// The import's commit: the staging record of the run's table code stored in
// its table at the end of every imported record. A record is matched
// against the table as it stands (by key ID, name or date), so a second row
// of one name updates what the first added; a found record changes only the
// columns the import gives, a new one is added whole with a fresh key.
// Refused records are counted in RejectedRecordCount (their line numbers in
// RejectedLineNumbers), written ones in ImportStoredCount.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QVariant>
#include <QtGlobal>

#include <utility>
#include <vector>

// Stores the current record or counts it as refused. False when the record
// could not be stored whole (a table it needs does not open, the store
// refused a write): nothing of it is kept and TransferFailure says why; the
// read ends there.
bool CommitImportRecord();

// The cards of the accounts pass whose paying account the file named only
// after them, now given it.
void SettlePaidFromLater();

// Whether the import supplies the column: by the downloaded document's
// field map, by the record's own elements for an XML file (read by every
// field's name), else by the run's StagingList.
bool IsImportColumnGiven(qint32 columnId);

// Gives the record just added (current on the handle) a key no record
// holds (CalcUID) in the field, and returns it; 0 when it could not be set.
qint32 AssignNewRecordID(AFCoreDatabase::Handle handle, qint32 keyFieldIndex);

// The current record of the table edited: the fields set, the record
// updated. False (the edit cancelled) when the store refused a step.
bool SetCurrentRecordFields(AFCoreDatabase::Handle handle, const std::vector<std::pair<qint32, QVariant>>& fields);

// Why a record was refused; the page says each in its own words.
enum class Refusal { NotStored, UnknownAccount, NoAccount, NoDate, DateTooEarly, BadValue, NoName };

// Counts the current record as refused for the reason (without noting its
// line).
void RejectImportRecord(Refusal why = Refusal::NotStored);
// Counts the current record as refused for the reason and notes its line
// (or the row of a spreadsheet or database table) in RejectedLineNumbers.
void RejectImportLine(Refusal why = Refusal::NotStored);
// The reason in words: an unknown account is named as the file names it.
QString RefusalText(Refusal why);

// The pipeline's record end goes to CommitImportRecord.
void InstallImportCommit();
