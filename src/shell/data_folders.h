// The data folder the program works on and the File menu's ways to change
// it: Open folder, New folder and the four recent folders. Every switch runs
// the whole start road again on the new folder.
#pragma once

#include <QString>
#include <QtGlobal>

// The File menu items.
void OpenFolderClick();
void NewFolderClick();
// A recent item (1 to 4) with its caption ("&n " and a path).
void OpenRecentFolder(int item, const QString& caption);
void OpenFolderFromDialog(const QString& initialFolder);

// True when the folder holds at least one of the Accounts, Actions,
// Categories and Persons tables. The catalogue of the data folder in use is
// left as it was.
bool FolderHoldsData(const QString& folder);

// Switches to the folder: the old folder's tables are closed, the start road
// runs on the new one and the recent list is brought up to date. A folder
// another running program holds is refused with a message; nothing changes.
bool SwitchDataFolder(const QString& folder);
// The recent list brought up to date, then the start road again for the
// current DataFolder.
void ReopenDataFolder();
// Puts DataFolder at the top of the recent folders (menu captions and
// registry values Folder1 to Folder4).
void AddRecentFolder();
// Closes every table of the data folder in use that is held open between
// operations: Sync, the table a screen holds, the account tables' cache and
// the rate tables kept with it.
void CloseDataFolderTables();
// The Sync table again after the data folder's tables were closed.
void ReopenSyncTable();
// The start-up's verification of the tables run on the folder (the data
// folder just given a new set, or a restored copy about to become it), the
// folder's files located for it. A table it would end the program over fails
// it instead: false, every table closed and its commits in its file.
bool VerifiedInPlace(const QString& folder);
// The same verification of the tables as located now (the data folder's,
// after a replacement was rolled back): false, with every table closed,
// where it would have ended the program.
bool LocatedTablesVerified(const QString& folder);

// Whether two paths name the same folder (a trailing or doubled slash aside).
bool SameFolder(const QString& a, const QString& b);
// The folder dialog with the caption text (section, number), opened at root:
// the chosen folder with "/" separators, empty when cancelled.
QString ChooseDataFolder(qint32 section, qint32 number, const QString& root);
// The message panel refusing a chosen folder: text 61/number (204: it holds
// no data, 205: it holds data already), then 61/206; OK only.
void RefuseDataFolder(qint32 number);

// Creates the folder and every missing folder above it; errors are ignored.
void MakeDirectoryPath(const QString& path);
// A file the program's data copies take: a payments, balances, rate or
// series table, or a table of the catalogue.
bool IsProgramDataFile(const QString& fileName);
