/*
 * Swaps a group of table files in a folder for new ones, so that an interrupted run can be turned
 * back. The new files are first gathered in a work folder, then a marker listing the targets is
 * written, and only then do the old files and their journals move aside and the new ones move in.
 * Removing the marker is what makes the swap final: until then a failure, or the next recovery
 * that finds the marker, goes through Undo. The folder syncs between these stages keep their order
 * on disk, so neither they nor the stages may be rearranged.
 */
#include "datastore/set_replacement.h"

#include "platform/tablestore/store_env.h"
#include "platform/tablestore/tablestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace db = AFCoreDatabase;

namespace {

SetReplacementState g_state;

const QString kNewPart = QStringLiteral("new");
const QString kOldPart = QStringLiteral("old");

// Tells the hook, when one is set, which stage was just reached; without a hook it does nothing.
void Step(int step)
{
    if (g_state.StepHook) {
        g_state.StepHook(step);
    }
}

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString In(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

QString Journal(const QString& name)
{
    return name + QLatin1String(db::JournalSuffix);
}

bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool Rename(const QString& from, const QString& to)
{
    return db::CurrentStoreEnv().Rename(Native(from), Native(to)) == 0;
}

// A rename or a new name is sure to outlast a power loss only once the folder holding it is
// synced; syncing the file covers its bytes alone.
bool SyncFolder(const QString& folder)
{
    return db::CurrentStoreEnv().SyncFolder(Native(folder)) == 0;
}

// The file written whole and synced before it gets its name.
bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    db::StoreEnv& env = db::CurrentStoreEnv();
    const QString part = path + QStringLiteral(".part");
    std::unique_ptr<db::EnvFile> file;
    if (env.OpenForWrite(Native(part), db::StoreEnv::CreateTruncate, file) != 0) {
        return false;
    }
    const bool written = file->WriteAt(0, bytes.constData(), size_t(bytes.size())) == 0 && file->Sync() == 0;
    // The handle is closed before the file is renamed or removed.
    file.reset();
    if (!written || env.Rename(Native(part), Native(path)) != 0) {
        env.Remove(Native(part));
        return false;
    }
    return true;
}

// Reads the whole source into memory, and takes a byte count that differs from the file's size as
// a failed read, so a short copy never gets the target's name.
bool CopyWhole(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = source.readAll();
    return source.error() == QFileDevice::NoError && bytes.size() == source.size() && WriteWhole(to, bytes);
}

// The marker: one line per file, its name and whether an old file stood
// there ("1") or not ("0").
struct MarkedFile {
    QString name;
    bool hadOld = false;
};

QByteArray MarkerText(const QList<MarkedFile>& files)
{
    QByteArray text;
    for (const MarkedFile& f : files) {
        text += f.name.toUtf8() + (f.hadOld ? "\t1\n" : "\t0\n");
    }
    return text;
}

// The text "a\t1\nb\t0\n" splits into three lines; the last is empty, has one part instead of two
// and is passed over. A marker that cannot be opened gives an empty list.
QList<MarkedFile> ReadMarker(const QString& path)
{
    QList<MarkedFile> files;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return files;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 2 && !parts[0].isEmpty()) {
            files.append({QString::fromUtf8(parts[0]), parts[1] == "1"});
        }
    }
    return files;
}

// Puts the old files of the marker back over whatever stands in their
// place, then drops the work folder.
void Undo(const QString& folder, const QList<MarkedFile>& files)
{
    const QString work = In(folder, QString::fromLatin1(kReplacementWorkFolder));
    const QString oldFolder = In(work, kOldPart);
    const QString newFolder = In(work, kNewPart);
    // How far each file got is read from where its parts stand, not from a record of steps. With
    // the new file still in the work folder and no old one set aside, the table was never touched
    // and stays; a journal already set aside still goes back.
    for (const MarkedFile& f : files) {
        const QString target = In(folder, f.name);
        // Once the new file stands there, a journal beside it was written to
        // it (the old one's went aside first): replayed into the old file it
        // would change it.
        if (!Exists(In(newFolder, f.name))) {
            db::CurrentStoreEnv().Remove(Native(In(folder, Journal(f.name))));
        }
        if (f.hadOld) {
            if (Exists(In(oldFolder, f.name))) {
                Rename(In(oldFolder, f.name), target);
            }
        } else if (!Exists(In(newFolder, f.name))) {
            // The new file was moved in where none stood.
            db::CurrentStoreEnv().Remove(Native(target));
        }
        if (Exists(In(oldFolder, Journal(f.name)))) {
            Rename(In(oldFolder, Journal(f.name)), In(folder, Journal(f.name)));
        }
    }
    // The restored names are synced before the work folder goes, because the marker in it is what
    // would start this again after a crash.
    SyncFolder(folder);
    QDir(work).removeRecursively();
    SyncFolder(folder);
}

}  // namespace

SetReplacementState& SetReplacement()
{
    return g_state;
}

// Groups names that differ at most in letter case, in the order they first appear: "A", "b", "a"
// gives the one entry "A and a". Names that stand alone are left out, so an empty result means no
// clash.
QStringList NamesOfOneFile(const QStringList& names)
{
    QHash<QString, QStringList> byFolded;
    QStringList order;
    for (const QString& name : names) {
        const QString folded = name.toCaseFolded();
        QStringList& same = byFolded[folded];
        if (same.isEmpty()) {
            order << folded;
        }
        same << name;
    }
    QStringList groups;
    for (const QString& folded : order) {
        if (const QStringList& same = byFolded[folded]; same.size() > 1) {
            groups << same.join(QStringLiteral(" and "));
        }
    }
    return groups;
}

// Each entry pairs the target's name in the folder with the path its new content comes from. For
// clashing targets, failed receives the joined groups from NamesOfOneFile, and nothing on disk has
// been touched yet.
bool ReplaceTableFiles(const QString& folder, const QList<ReplacementFile>& files, QStringList& failed,
                       const ReplacementCheck& check)
{
    failed.clear();
    // Two entries for one target: the second would move the first's new
    // file aside as if it were the old one.
    QStringList targets;
    for (const ReplacementFile& file : files) {
        targets << file.first;
    }
    failed = NamesOfOneFile(targets);
    if (!failed.isEmpty()) {
        return false;
    }
    const QString work = In(folder, QString::fromLatin1(kReplacementWorkFolder));
    const QString oldFolder = In(work, kOldPart);
    const QString newFolder = In(work, kNewPart);
    // Must come before the work folder is cleared: after an interrupted run it may hold the only
    // copies of the old files.
    RecoverInterruptedReplacement(folder);
    QDir(work).removeRecursively();
    if (!QDir().mkpath(oldFolder) || !QDir().mkpath(newFolder)) {
        failed << QString::fromLatin1(kReplacementWorkFolder);
        return false;
    }
    for (const ReplacementFile& file : files) {
        const QString copy = In(newFolder, file.first);
        // A link spares copying the bytes; where it cannot be made, the file is copied. The loop
        // goes on after a failure, so every file that could not be brought in is named.
        if (!LinkSyncedFile(file.second, copy) && !CopyWhole(file.second, copy)) {
            failed << file.first;
        }
    }
    if (!failed.isEmpty() || !SyncFolder(newFolder)) {
        QDir(work).removeRecursively();
        return false;
    }
    Step(ReplaceStep::Copied);
    QList<MarkedFile> marked;
    for (const ReplacementFile& file : files) {
        // Noted before anything moves, since afterwards a missing old file could not be told from
        // one that never existed.
        marked.append({file.first, Exists(In(folder, file.first))});
    }
    const QString marker = In(work, QString::fromLatin1(kReplacementMarker));
    // The marker has to be on disk before the first move. Up to here the folder's own tables are
    // unchanged, so dropping the work folder is enough to give up.
    if (!WriteWhole(marker, MarkerText(marked)) || !SyncFolder(work)) {
        failed << QString::fromLatin1(kReplacementMarker);
        QDir(work).removeRecursively();
        return false;
    }
    Step(ReplaceStep::MarkerWritten);
    for (const MarkedFile& f : marked) {
        const QString target = In(folder, f.name);
        // A journal beside the old table would be replayed into the new one.
        const bool journalMoved =
            !Exists(In(folder, Journal(f.name))) || Rename(In(folder, Journal(f.name)), In(oldFolder, Journal(f.name)));
        // The journal goes first, also where no old table stood. Undo relies on this order: once
        // the new file has left the work folder, a journal found beside the table belongs to the
        // new one.
        const bool oldMoved = !f.hadOld || Rename(target, In(oldFolder, f.name));
        if (!journalMoved || !oldMoved) {
            failed << f.name;
            break;
        }
        Step(ReplaceStep::OldMoved);
        if (!Rename(In(newFolder, f.name), target)) {
            failed << f.name;
            break;
        }
        Step(ReplaceStep::NewMoved);
    }
    // A move changes the folder it leaves as well as the one it enters, so all three are synced
    // before the marker may go.
    if (!failed.isEmpty() || !SyncFolder(folder) || !SyncFolder(oldFolder) || !SyncFolder(newFolder)) {
        if (failed.isEmpty()) {
            failed << folder;
        }
        Undo(folder, marked);
        return false;
    }
    // The check, when given, runs with the new files in place and the marker still there, so a
    // refusal can still bring the old ones back.
    if (check && !check(failed)) {
        if (failed.isEmpty()) {
            failed << folder;
        }
        Undo(folder, marked);
        return false;
    }
    // From here recovery sees only leftovers and keeps the new files. If this step fails the
    // marker may already be gone, so Undo works from the list in memory.
    if (db::CurrentStoreEnv().Remove(Native(marker)) != 0 || !SyncFolder(work)) {
        failed << QString::fromLatin1(kReplacementMarker);
        Undo(folder, marked);
        return false;
    }
    Step(ReplaceStep::MarkerRemoved);
    QDir(work).removeRecursively();
    SyncFolder(folder);
    return true;
}

bool LinkSyncedFile(const QString& from, const QString& to)
{
    db::StoreEnv& env = db::CurrentStoreEnv();
    std::unique_ptr<db::EnvFile> file;
    // The file may have been written without a sync.
    if (env.OpenForWrite(Native(from), db::StoreEnv::OpenExisting, file) != 0 || file->Sync() != 0) {
        return false;
    }
    file.reset();
    return env.Link(Native(from), Native(to)) == 0;
}

// True only when a marker was found and Undo was run; clearing leftovers returns false.
bool RecoverInterruptedReplacement(const QString& folder)
{
    const QString work = In(folder, QString::fromLatin1(kReplacementWorkFolder));
    if (!QFileInfo(work).isDir()) {
        return false;
    }
    const QString marker = In(work, QString::fromLatin1(kReplacementMarker));
    if (!Exists(marker)) {
        // Never begun, or finished: only leftovers.
        QDir(work).removeRecursively();
        SyncFolder(folder);
        return false;
    }
    Undo(folder, ReadMarker(marker));
    return true;
}
