// The program's folders on Linux: the per-user program folder filled with
// the files that ship with the program, and the hold on the data folder that
// keeps a second program away from it.
#pragma once

#include <QString>

// Makes the program folder and copies in each shipped file that is missing
// or older there. False after a message naming the folder or file.
bool PrepareProgramFolder();

// The data folder can be used: the folder exists, no other running program holds it, and it and every
// table file in it can be written.
bool DataFolderUsable(const QString& folder);
// Whether the folder and its table files (with their journals and locks)
// can be written; refused names the first one that cannot.
bool FolderWritable(const QString& folder, QString& refused);
// The message box naming what cannot be written, when the folder exists and
// is free but cannot be written; nothing otherwise.
void TellFolderNotWritable(const QString& folder);
bool DataFolderHeldByAnother(const QString& folder);
// The message box that refuses a folder another running program holds.
void TellFolderHeldByAnother();
// Moves this program's hold to the folder; false when another holds it.
bool HoldDataFolder(const QString& folder);
void ReleaseDataFolder();
