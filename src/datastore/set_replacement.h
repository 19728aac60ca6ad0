// Puts a set of table files into a folder all at once: afterwards the folder
// holds either every file of the set or, when a step failed or the program
// died on the way, every file as it was before. Never a mix.
//
// The new files are first linked (LinkSyncedFile), or where that fails
// copied whole, into a work folder inside the target folder (one file
// system, so the renames below are atomic), then a marker
// listing the set is written, and each old file (with its journal) is moved
// aside and the new one renamed into its place. Removing the marker is the
// moment the new set counts. A marker found later means the replacement did
// not end: RecoverInterruptedReplacement puts the old files back.
//
// The tables of the target folder must be closed and checkpointed first.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The work folder inside the target folder and its marker.
inline constexpr char kReplacementWorkFolder[] = ".replacing";
inline constexpr char kReplacementMarker[] = "replacing.txt";

// The points a replacement passes, in order, for the step hook.
namespace ReplaceStep {
inline constexpr int Copied = 21;         // every new file whole in the work folder
inline constexpr int MarkerWritten = 22;  // the set's list on disk
inline constexpr int OldMoved = 23;       // one old file moved aside
inline constexpr int NewMoved = 24;       // ... the new one in its place
inline constexpr int MarkerRemoved = 25;  // the new set counts
}  // namespace ReplaceStep

struct SetReplacementState {
    // Called at every step; tests end the process there.
    std::function<void(int step)> StepHook;
};
SetReplacementState& SetReplacement();

// One file of a set: its name in the target folder and the path to copy it
// from.
using ReplacementFile = QPair<QString, QString>;

// Looks at the new set in its place before it counts; false (with the names
// at fault in failed) puts the old files back. The old files are still
// restored when the program dies meanwhile.
using ReplacementCheck = std::function<bool(QStringList& failed)>;

// The names of the list that stand for one file where letter case is not
// told apart ("Accounts.pdb" and "accounts.pdb": one table to the program),
// each such group joined as "A and B"; empty when every name is its own.
QStringList NamesOfOneFile(const QStringList& names);

// Replaces the files of the set in folder. False when anything failed (the
// names that could not be copied in failed, or the step that failed, or what
// check refused), and then the folder is as it was. A set naming one file
// twice (NamesOfOneFile) is refused before anything is touched, the names in
// failed.
bool ReplaceTableFiles(const QString& folder, const QList<ReplacementFile>& files, QStringList& failed,
                       const ReplacementCheck& check = {});

// A second name (a hard link) for the file, its bytes synced first; false
// where the file system has none (the caller copies instead). Table files
// are never written in place (a change is a new file renamed over the old
// one), so both names keep the same bytes for as long as both stand.
bool LinkSyncedFile(const QString& from, const QString& to);

// A replacement cut short in folder undone (the old files back, the work
// folder removed); a finished one's leftovers removed. True when there was
// one to undo.
bool RecoverInterruptedReplacement(const QString& folder);
