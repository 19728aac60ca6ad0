// The one place where table files are opened, created and deleted, and where
// unique key values come from.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>

constexpr int OpenModeRead = AFCoreDatabase::ModeRead;
constexpr int OpenModeReadWrite = AFCoreDatabase::ModeReadWrite;

// Opens DataFolder/name (or ProgramFolder/name when fromProgramFolder is not
// 0). False with handle 0 for an empty name or a file that does not open.
// In the data folder, a file the store refuses as damaged, or whose table is
// another one (table_damage.h), is noted and refused, and so is every table
// noted before.
bool OpenPDBFile(const QString& fileName, AFCoreDatabase::Handle& handle, int mode,
                 int fromProgramFolder);

// Creates name (or name + "CB1".."CB9" when the plain file cannot be created)
// in the data folder with one table of that schema. fileName comes back with
// the suffix used. Returns the open handle, or 0 when closeAfterCreation.
AFCoreDatabase::Handle CreatePDBFile(QString& fileName, const QString& schema,
                                     bool closeAfterCreation);

void DeletePDBFile(const QString& fileName, bool reportFailure);

// A value that no record of the table holds in the key field. The table must
// stand on a record, and stands on it again afterwards.
qint32 CalcUID(AFCoreDatabase::Handle handle, qint32 keyFieldIndex);

// The first value CalcUID tries for a record identifier: the identifier plus
// 10000, brought back into the Long range when it would leave it.
qint32 FirstUidCandidate(qint32 recordId);

// DataFolder/name or ProgramFolder/name, without extension.
QString TablePath(const QString& fileName, bool fromProgramFolder = false);
