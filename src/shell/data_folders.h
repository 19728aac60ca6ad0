// The data folder the program works on and the File menu's ways to change
// it: Open folder, New folder and the four recent folders. Every switch runs
// the whole start road again on the new folder.
#pragma once

#include <QString>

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

// Creates the folder and every missing folder above it; errors are ignored.
void MakeDirectoryPath(const QString& path);
// A file the program's data copies take: a payments, balances, rate or
// series table, or a table of the catalogue.
bool IsProgramDataFile(const QString& fileName);
