// One import, whole or not at all: every record, line, payment, monthly sum
// and new table an import writes is one commit group, which a fatal error
// abandons. The file import run and the site documents go through it.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Runs the import's work as one commit group; once work is done, every
// account it noted (NoteImportAccount) gets whichever of its two tables is
// missing, within the group. work returns false when the import must end
// (its cause in ExportState().TransferFailure); an exception, a store failure reported part-way (foundation/abandonable_work.h)
// and a group the store could not write end it too. Then every table is as
// it was before, in memory and in its files, tables the import made are
// gone, the tables left open by the work are closed (the account tables'
// cache with them), the interface texts are read again, and False comes
// back with the cause in failure (where: "Line 12: ..." as the reader had
// got, or the work's own words). True when the whole import took effect.
// Run inside other abandonable work, the import is part of that work: a
// fatal error ends it as well.
bool RunImportGroup(const std::function<bool()>& work, QString& failure);

// The import stored the account, or gave it actions, lines or balances:
// its tables are made before the import's group ends.
void NoteImportAccount(qint32 accountId);
