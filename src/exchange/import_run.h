// The import run: the file the import wizard chose read into the chosen
// table code (a QIF file's accounts, categories and actions in three passes
// for "all"), each pass on the screen and tables of its table code, and the
// outcome written on the run page. One run is one import, stored whole or
// not at all (export/import_group.h).
#pragma once

// The whole run of ExportState()'s answers and the columns chosen on the
// field page (LS(1)); writes its outcome lines through WriteTransferResult.
// A source that cannot be read shows 61/86 (and the office line for a
// database whose program could not be started) and reads nothing. A fatal
// error part-way (a reader's, a table that does not open, a refused write,
// a source that cannot be opened again between the passes of "all", an
// exception) leaves every table as it was before the run: the page shows
// 61/86 (kImportDiskFullText when a full disk refused the write), the line
// and cause, and that nothing was stored. Refused records are counted,
// their lines named, and the rest is stored.
void RunImport();

inline constexpr char kImportDiskFullText[] = "The import failed: the disk is full.";
