// Backing up the data folder and restoring a backup, both checked end to
// end, and the copy of the data files the handheld transfers share.
//
// A backup folder holds the program data files, copied whole, and one of two
// text files (docs/formats.md):
// - "backup-unfinished.txt": written first and removed last, so a backup cut
//   short (a crash, a failed copy) is known as unfinished and never restored;
// - "backup-manifest.txt": the list of the copied files with their sizes and
//   checksums, written once every file was copied and checked.
// Restore never writes into the backup: it copies it into a fresh folder
// under the program folder's Restored/ and switches to that copy.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

inline constexpr char kBackupUnfinishedMark[] = "backup-unfinished.txt";
inline constexpr char kBackupManifest[] = "backup-manifest.txt";

// The points a backup or a restore passes, in order, for the step hook.
namespace BackupStep {
inline constexpr int MarkWritten = 1;   // the unfinished mark is on disk
inline constexpr int Checkpointed = 2;  // every commit is in the table files
inline constexpr int FileWritten = 3;   // one file's temporary copy synced
inline constexpr int FileRenamed = 4;   // ... renamed into place
inline constexpr int FileChecked = 5;   // ... read back, compared, opened
inline constexpr int ManifestWritten = 6;
inline constexpr int MarkRemoved = 7;
inline constexpr int Finished = 8;  // the folder synced
}  // namespace BackupStep
namespace RestoreStep {
inline constexpr int BackupChecked = 11;   // mark and manifest looked at
inline constexpr int FileStaged = 12;      // one file copied into the staging folder
inline constexpr int StagingChecked = 13;  // every staged table opened
inline constexpr int CopyInPlace = 14;     // the staging folder renamed
inline constexpr int CopyChecked = 15;     // read back once more, before the switch
}  // namespace RestoreStep

struct BackupRestoreState {
    // Called at every step; tests end the process there.
    std::function<void(int step)> StepHook;
    // Set while a backup or a restore copies: nothing may write meanwhile
    // (the sync scheduler waits).
    bool CopyRunning = false;
};
BackupRestoreState& BackupRestore();

// Holds CopyRunning for its lifetime (a backup, a restore, a handheld
// transfer copying or converting table files).
class CopyRunningScope {
public:
    CopyRunningScope();
    ~CopyRunningScope();
    CopyRunningScope(const CopyRunningScope&) = delete;
    CopyRunningScope& operator=(const CopyRunningScope&) = delete;

private:
    bool was_;
};

// Whether the table file (a path ending in ".pdb") opens through the store,
// read only: nothing is written beside it.
bool OpensAsTable(const QString& path);

// <program folder>/Backup, where backups are proposed.
QString BackupRootFolder();

// A folder under root not taken yet: root/wanted, else with " (2)", " (3)"...
QString FreshFolder(const QString& root, const QString& wanted);

// The dated part of a backup folder's path: year/month/year-month-day of
// today, without leading zeros.
QString GetBackupSubfolder();

// Copies the program data files of the source folder that belong to the
// transfer set into the target folder, each one whole and checked, after
// every commit reached the table files. Returns the number of files tried;
// the failures (but a failed "sync.pdb") are shown once at the end and
// handed to failedNames when given.
int CopyDataFiles(const QString& source, const QString& target, int transferSet, QStringList* failedNames = nullptr);

// The File menu items.
void BackupClick();
void RestoreClick();
// Restores the chosen backup into a fresh folder under the program folder's
// Restored/ and makes the copy the data folder (its start runs), saying so;
// a refusal is shown. True when the copy is the data folder now.
bool RestoreChosenBackup(const QString& chosen);

// How a backup takes each table file.
enum class BackupCopies {
    // A copy of its own: written, synced, read back and opened.
    Copied,
    // A second name for the same file (a hard link) where the file system
    // allows one, else a copy. The program never writes a table file in
    // place (a change is a new file renamed over the old one), so the
    // backup keeps the bytes it listed; for a backup taken just before the
    // data folder's files are replaced.
    LinkedWherePossible,
};

// A checked backup of the source folder into the target folder. False when a
// file failed (named in failed, "sync.pdb" included); the backup then stays
// marked unfinished. The tables named in asTheyAre (file names, damaged
// ones) are copied byte for byte with their journal and checked by their
// bytes alone: they would not open as tables.
bool BackupDataFolder(const QString& source, const QString& target, QStringList& failed,
                      const QStringList& asTheyAre = {}, BackupCopies copies = BackupCopies::Copied);
// "Couldn't copy " and the files that failed; nothing when none did.
void TellCopyFailures(const QStringList& failed);

// Copies the backup into a fresh folder under restoredRoot after checking
// it: not unfinished, matching its manifest, every table opening. Returns
// the copy's path, or an empty text with the reason in problem (a message
// naming the file at fault). The backup is only read.
QString RestoreBackupCopy(const QString& backup, const QString& restoredRoot, QString& problem);
