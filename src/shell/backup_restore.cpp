#include "shell/backup_restore.h"

#include "shell/damage_report.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include "datastore/datastore_state.h"
#include "datastore/set_replacement.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "foundation/clock.h"
#include "foundation/error_report.h"
#include "language/language_tables.h"
#include "platform/runtime/folder_lock.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/messagebox.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdint>
#include <limits>
#include <memory>

namespace db = AFCoreDatabase;

namespace {

BackupRestoreState g_state;

const QString kTableExtension = QStringLiteral(".pdb");
const QString kPartSuffix = QStringLiteral(".part");
const QString kManifestHeader = QStringLiteral("Coinharbor backup manifest 1");
const QString kStagingPrefix = QStringLiteral(".staging-");
// A manifest lists a data folder's tables, one short line each: anything
// longer is no manifest of ours and is refused before it is held.
constexpr qint64 kMaxManifestBytes = qint64(1) << 20;
constexpr qsizetype kMaxManifestLine = 1024;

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

QString InFolder(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

// One copied file: its size and checksum.
struct FileSum {
    qint64 size = -1;
    QByteArray sha256;  // hex
    bool operator==(const FileSum&) const = default;
};

// Reads the whole file through the store's door to the file system; its
// bytes stay in bytes.
bool ReadWhole(const QString& path, db::ByteBuffer& bytes, FileSum& sum,
               std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max())
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const db::EnvStatus e = db::CurrentStoreEnv().ReadFile(
        Native(path), maxSize, bytes,
        [&hash](const char* data, size_t size) { hash.addData(QByteArrayView(data, qsizetype(size))); });
    if (e != 0) {
        return false;
    }
    sum.size = qint64(bytes.size());
    sum.sha256 = hash.result().toHex();
    return true;
}

bool SumOf(const QString& path, FileSum& sum)
{
    db::ByteBuffer bytes;
    return ReadWhole(path, bytes, sum);
}

// Writes the bytes to "<path>.part", syncs it and renames it to path, so the
// path holds either nothing (or what it held) or the whole new file.
bool WriteWhole(const QString& path, const char* data, size_t size, int writtenStep, int renamedStep)
{
    db::StoreEnv& env = db::CurrentStoreEnv();
    const std::string temp = Native(path + kPartSuffix);
    std::unique_ptr<db::EnvFile> file;
    bool ok = env.OpenForWrite(temp, db::StoreEnv::CreateTruncate, file) == 0;
    ok = ok && (size == 0 || file->WriteAt(0, data, size) == 0) && file->Sync() == 0;
    file.reset();
    if (ok && writtenStep != 0) {
        Step(writtenStep);
    }
    ok = ok && env.Rename(temp, Native(path)) == 0;
    if (!ok) {
        env.Remove(temp);
        return false;
    }
    if (renamedStep != 0) {
        Step(renamedStep);
    }
    return true;
}

// Copies one file whole and reads the copy back: same size and checksum.
bool CopyChecked(const QString& from, const QString& to, FileSum& sum, int writtenStep, int renamedStep)
{
    db::ByteBuffer bytes;
    if (!ReadWhole(from, bytes, sum) ||
        !WriteWhole(to, bytes.data(), bytes.size(), writtenStep, renamedStep)) {
        return false;
    }
    FileSum copied;
    return SumOf(to, copied) && copied == sum;
}

// The file linked under a second name; its checksum read once, from the
// file both names share.
bool LinkSummed(const QString& from, const QString& to, FileSum& sum, int renamedStep)
{
    db::CurrentStoreEnv().Remove(Native(to));
    if (!LinkSyncedFile(from, to)) {
        return false;
    }
    Step(renamedStep);
    return SumOf(to, sum);
}

// The program data files of the folder in the transfer set, by name.
QStringList ProgramDataFiles(const QString& folder, int transferSet)
{
    QStringList names;
    const QStringList files =
        QDir(folder).entryList({QLatin1Char('*') + kTableExtension}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : files) {
        if (name.endsWith(kTableExtension, Qt::CaseInsensitive) && IsProgramDataFile(name) &&
            IsTableInSet(name, transferSet)) {
            names << name;
        }
    }
    return names;
}

// The failed copies as the program has always shown them: the first name
// alone, each further one after " ,".
bool WriteTextFile(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return WriteWhole(path, bytes.constData(), size_t(bytes.size()), 0, 0);
}

bool SyncFolder(const QString& folder)
{
    return db::CurrentStoreEnv().SyncFolder(Native(folder)) == 0;
}

// The manifest: a header line, then one line per file: size, a tab, the
// SHA-256 in hex, a tab, the file name.
QString ManifestText(const QStringList& names, const QHash<QString, FileSum>& sums)
{
    QString text = kManifestHeader + QLatin1Char('\n');
    for (const QString& name : names) {
        const FileSum& sum = sums[name];
        text += QString::number(sum.size) + QLatin1Char('\t') + QString::fromLatin1(sum.sha256) +
                QLatin1Char('\t') + name + QLatin1Char('\n');
    }
    return text;
}

bool ParseManifest(const QByteArray& bytes, QHash<QString, FileSum>& sums)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != kManifestHeader || !lines.last().isEmpty()) {
        return false;
    }
    for (qsizetype n = 1; n + 1 < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.size() > kMaxManifestLine) {
            return false;
        }
        const qsizetype tab1 = line.indexOf(QLatin1Char('\t'));
        const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf(QLatin1Char('\t'), tab1 + 1);
        if (tab2 < 0) {
            return false;
        }
        bool ok = false;
        FileSum sum;
        sum.size = line.left(tab1).toLongLong(&ok);
        sum.sha256 = line.mid(tab1 + 1, tab2 - tab1 - 1).toLatin1();
        const QString name = line.mid(tab2 + 1);
        if (!ok || sum.size < 0 || sum.sha256.size() != 64 || name.isEmpty() || name.contains(QLatin1Char('/')) ||
            sums.contains(name)) {
            return false;
        }
        sums.insert(name, sum);
    }
    return true;
}

QString Refusal(const QString& what)
{
    return QStringLiteral("Couldn't restore this backup: ") + what;
}

// Staging folders a restore cut short left behind.
void RemoveStaleStaging(const QString& root)
{
    const QDir dir(root);
    for (const QString& name : dir.entryList({kStagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
        QDir(dir.filePath(name)).removeRecursively();
    }
}

}  // namespace

void TellCopyFailures(const QStringList& failed)
{
    if (!failed.isEmpty()) {
        platform::MsgBox(QStringLiteral("Couldn't copy ") + failed.join(QStringLiteral(" ,")), platform::MbOk,
                         kProgramName);
    }
}

namespace {

// The File menu's items that would change the data folder under a copy
// (the copies let events run), with whether each was enabled before.
const char* const kHeldMenuItems[] = {"OpenFolder", "NewFolder", "Folder1", "Folder2",   "Folder3",   "Folder4",
                                      "Backup",     "Restore",   "EraseAll", "GetFromPDA", "WriteToPDA"};
QHash<QString, bool> g_heldItems;

void HoldMenuItems(bool hold)
{
    FrmMain* window = MainWindow();
    if (window == nullptr) {
        return;
    }
    for (const char* name : kHeldMenuItems) {
        QAction* item = window->MenuItem(QString::fromLatin1(name));
        if (item == nullptr) {
            continue;
        }
        if (hold) {
            // A hidden item (an empty recent slot) reads as disabled; kept
            // so, it would stay disabled once it shows a folder.
            g_heldItems[QString::fromLatin1(name)] = item->isEnabled() || !item->isVisible();
            item->setEnabled(false);
        } else {
            item->setEnabled(g_heldItems.value(QString::fromLatin1(name), true));
        }
    }
}

}  // namespace

CopyRunningScope::CopyRunningScope() : was_(g_state.CopyRunning)
{
    g_state.CopyRunning = true;
    if (!was_) {
        HoldMenuItems(true);
    }
}

CopyRunningScope::~CopyRunningScope()
{
    g_state.CopyRunning = was_;
    if (!was_) {
        HoldMenuItems(false);
    }
}

bool OpensAsTable(const QString& path)
{
    const db::Handle h = db::OpenDatabase(path.chopped(kTableExtension.size()), db::ModeRead);
    if (h == 0) {
        return false;
    }
    db::CloseDatabase(h);
    return true;
}

BackupRestoreState& BackupRestore()
{
    return g_state;
}

QString BackupRootFolder()
{
    return DataStore().ProgramFolder + QStringLiteral("/Backup");
}

QString FreshFolder(const QString& root, const QString& wanted)
{
    QString path = InFolder(root, wanted);
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = InFolder(root, wanted + QStringLiteral(" (%1)").arg(n));
    }
    return path;
}

QString GetBackupSubfolder()
{
    const QDate today = Today();
    return QStringLiteral("%1/%2/%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
}

int CopyDataFiles(const QString& source, const QString& target, int transferSet, QStringList* failedNames)
{
    // The table files alone must hold every commit: journals are not copied.
    db::CheckpointDatabases(source);
    const QStringList names = ProgramDataFiles(source, transferSet);
    QStringList failed;
    for (const QString& name : names) {
        FileSum sum;
        if (!CopyChecked(InFolder(source, name), InFolder(target, name), sum, 0, 0) &&
            name.toLower() != QStringLiteral("sync.pdb")) {
            failed << name;
        }
    }
    SyncFolder(target);
    TellCopyFailures(failed);
    if (failedNames != nullptr) {
        *failedNames = failed;
    }
    return int(names.size());
}

bool BackupDataFolder(const QString& source, const QString& target, QStringList& failed,
                      const QStringList& asTheyAre, BackupCopies copies)
{
    auto keptAsItIs = [&asTheyAre](const QString& name) {
        return asTheyAre.contains(name, Qt::CaseInsensitive);
    };
    const CopyRunningScope running;
    failed.clear();
    MakeDirectoryPath(target);
    const QString mark = InFolder(target, QString::fromLatin1(kBackupUnfinishedMark));
    const QString manifest = InFolder(target, QString::fromLatin1(kBackupManifest));
    const QStringList names = ProgramDataFiles(source, TransferSet::All);
    // The mark first: a backup that stops anywhere after, refused or
    // killed, is known unfinished, never taken for a hand copy.
    if (!WriteTextFile(mark, QStringLiteral("This backup is not finished.\n")) || !SyncFolder(target)) {
        failed << QString::fromLatin1(kBackupUnfinishedMark);
        return false;
    }
    // An older manifest there no longer describes the folder.
    db::CurrentStoreEnv().Remove(Native(manifest));
    Step(BackupStep::MarkWritten);
    // Taken under the folder's hold, so that no other running program
    // writes a table between its checkpoint and its copy or between two
    // copies: the backup is one state of the folder. This program's own
    // saves cannot come between, they run on this same thread.
    platform::FolderLock hold;
    if (!hold.Acquire(source) && platform::FolderHeldByAnotherProcess(source)) {
        failed = names;
        return false;
    }
    // Every commit into its table's file, a journal a crash left beside a
    // table too. A table that cannot be (another program writing it, a
    // commit group still open) would be copied without its newest commits.
    QStringList unsettled;
    for (const QString& name : names) {
        if (keptAsItIs(name)) {
            continue;
        }
        if (!db::CheckpointDatabase(InFolder(source, name).chopped(kTableExtension.size()))) {
            unsettled << name;
        }
    }
    Step(BackupStep::Checkpointed);

    QHash<QString, FileSum> sums;
    for (const QString& name : names) {
        FileSum sum;
        const QString copy = InFolder(target, name);
        const bool asItIs = keptAsItIs(name);
        // A linked file is the source's own, checkpointed above: there is no
        // copy to read back or open.
        const bool linked = !asItIs && !unsettled.contains(name) && copies == BackupCopies::LinkedWherePossible &&
                            LinkSummed(InFolder(source, name), copy, sum, BackupStep::FileRenamed);
        if (linked || (!unsettled.contains(name) &&
                       CopyChecked(InFolder(source, name), copy, sum, BackupStep::FileWritten,
                                   BackupStep::FileRenamed) &&
                       (asItIs || OpensAsTable(copy)))) {
            sums.insert(name, sum);
        } else {
            failed << name;
        }
        const QString journal = name + QLatin1String(db::JournalSuffix);
        FileSum journalSum;
        if (asItIs && QFileInfo::exists(InFolder(source, journal)) &&
            !CopyChecked(InFolder(source, journal), InFolder(target, journal), journalSum, 0, 0)) {
            failed << name;
        }
        Step(BackupStep::FileChecked);
    }
    if (!failed.isEmpty() || !SyncFolder(target)) {
        return false;
    }
    if (!WriteTextFile(manifest, ManifestText(names, sums))) {
        failed << QString::fromLatin1(kBackupManifest);
        return false;
    }
    Step(BackupStep::ManifestWritten);
    if (db::CurrentStoreEnv().Remove(Native(mark)) != 0) {
        failed << QString::fromLatin1(kBackupUnfinishedMark);
        return false;
    }
    Step(BackupStep::MarkRemoved);
    if (!SyncFolder(target)) {
        failed << QString::fromLatin1(kBackupUnfinishedMark);
        return false;
    }
    Step(BackupStep::Finished);
    return true;
}

QString RestoreBackupCopy(const QString& backup, const QString& restoredRoot, QString& problem)
{
    const CopyRunningScope running;
    problem.clear();
    if (QFileInfo::exists(InFolder(backup, QString::fromLatin1(kBackupUnfinishedMark)))) {
        problem = Refusal(QStringLiteral("it was not finished (%1).").arg(QString::fromLatin1(kBackupUnfinishedMark)));
        return {};
    }
    const QStringList names = ProgramDataFiles(backup, TransferSet::All);
    // Which of two files for one table would count depends on the folder
    // that opens them: the backup does not say what it holds.
    if (const QStringList same = NamesOfOneFile(names); !same.isEmpty()) {
        problem = Refusal(QStringLiteral("%1 name one table.").arg(same.join(QStringLiteral("; "))));
        return {};
    }
    // A folder copied while its program ran may hold commits in journals;
    // only the store could fold them in, and it would write into the backup.
    for (const QString& name : names) {
        const QString journal = name + QLatin1String(db::JournalSuffix);
        if (QFileInfo::exists(InFolder(backup, journal))) {
            problem = Refusal(QStringLiteral("%1 holds changes that are not in its table.").arg(journal));
            return {};
        }
    }
    QHash<QString, FileSum> listed;
    const QString manifest = InFolder(backup, QString::fromLatin1(kBackupManifest));
    const bool hasManifest = QFileInfo::exists(manifest);
    if (hasManifest) {
        db::ByteBuffer bytes;
        FileSum ignored;
        if (QFileInfo(manifest).size() > kMaxManifestBytes) {
            problem = Refusal(QStringLiteral("%1 is larger than %2 MiB.")
                                  .arg(QString::fromLatin1(kBackupManifest))
                                  .arg(kMaxManifestBytes >> 20));
            return {};
        }
        if (!ReadWhole(manifest, bytes, ignored, kMaxManifestBytes) ||
            !ParseManifest(QByteArray(bytes.data(), qsizetype(bytes.size())), listed)) {
            problem = Refusal(QStringLiteral("%1 can't be read.").arg(QString::fromLatin1(kBackupManifest)));
            return {};
        }
        for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
            if (!names.contains(it.key())) {
                problem = Refusal(QStringLiteral("%1 is missing.").arg(it.key()));
                return {};
            }
        }
        for (const QString& name : names) {
            if (!listed.contains(name)) {
                problem = Refusal(QStringLiteral("%1 is not in the backup's list of files.").arg(name));
                return {};
            }
        }
    }
    if (!hasManifest && names.isEmpty()) {
        problem = Refusal(QStringLiteral("it holds no tables and no %1.").arg(QString::fromLatin1(kBackupManifest)));
        return {};
    }
    Step(RestoreStep::BackupChecked);

    MakeDirectoryPath(restoredRoot);
    RemoveStaleStaging(restoredRoot);
    const QString staging =
        InFolder(restoredRoot, kStagingPrefix + QString::number(db::CurrentStoreEnv().Random(), 16));
    if (!QDir().mkpath(staging)) {
        problem = Refusal(QStringLiteral("the folder %1 can't be made.").arg(QDir::toNativeSeparators(staging)));
        return {};
    }
    auto fail = [&](const QString& what) {
        QDir(staging).removeRecursively();
        problem = Refusal(what);
        return QString();
    };
    QHash<QString, FileSum> sums;
    for (const QString& name : names) {
        FileSum sum;
        if (!CopyChecked(InFolder(backup, name), InFolder(staging, name), sum, 0, 0)) {
            return fail(QStringLiteral("%1 can't be copied.").arg(name));
        }
        if (hasManifest && !(listed[name] == sum)) {
            return fail(QStringLiteral("%1 does not match the backup's list of files.").arg(name));
        }
        sums.insert(name, sum);
        Step(RestoreStep::FileStaged);
    }
    // The tables are opened in the copy, never in the backup: the store
    // writes nothing where it only reads, but a journal left beside a
    // backup's table would be folded into it.
    for (const QString& name : names) {
        if (TableFileDamage(InFolder(staging, name)).has_value()) {
            return fail(QStringLiteral("%1 is damaged or not a table of Coinharbor.").arg(name));
        }
    }
    // A copy made by hand has no list to tell a lost table by: the same
    // rule as the start-up's, the tables its other tables show were in use.
    if (!hasManifest) {
        if (const QStringList missing = MissingTablesInUse(staging); !missing.isEmpty()) {
            return fail(QStringLiteral("%1 is missing, though the other tables show it held records.")
                            .arg(missing.join(QStringLiteral(", "))));
        }
    }
    if (!SyncFolder(staging)) {
        return fail(QStringLiteral("the folder %1 can't be written.").arg(QDir::toNativeSeparators(staging)));
    }
    Step(RestoreStep::StagingChecked);

    const QString copy = FreshFolder(restoredRoot, QFileInfo(backup).fileName());
    if (db::CurrentStoreEnv().RenameNoReplace(Native(staging), Native(copy)) != 0 || !SyncFolder(restoredRoot)) {
        return fail(QStringLiteral("the folder %1 can't be made.").arg(QDir::toNativeSeparators(copy)));
    }
    Step(RestoreStep::CopyInPlace);
    for (const QString& name : names) {
        FileSum again;
        if (!SumOf(InFolder(copy, name), again) || !(again == sums[name])) {
            problem = Refusal(QStringLiteral("%1 changed while it was copied.").arg(name));
            return {};
        }
    }
    Step(RestoreStep::CopyChecked);
    return copy;
}

void BackupClick()
{
    DataStoreState& store = DataStore();
    const QString proposal = BackupRootFolder() + QLatin1Char('/') + GetBackupSubfolder();
    MakeDirectoryPath(proposal);
    const QString chosen = ChooseDataFolder(61, 207, proposal);
    if (chosen.isEmpty() || SameFolder(chosen, store.DataFolder)) {
        return;
    }
    if (FolderHoldsData(chosen)) {
        RefuseDataFolder(205);
        return;
    }
    QStringList failed;
    if (!BackupDataFolder(store.DataFolder, chosen, failed)) {
        // Every failure counts here, the sync table's too: the backup is not
        // whole without it.
        TellCopyFailures(failed);
        return;
    }
    platform::MsgBox(GetResourceText(61, 803).arg(QDir::toNativeSeparators(chosen)), platform::MbOk, kProgramName);
}

bool RestoreChosenBackup(const QString& chosen)
{
    DataStoreState& store = DataStore();
    QString problem;
    const QString copy = RestoreBackupCopy(chosen, store.ProgramFolder + QStringLiteral("/Restored"), problem);
    if (copy.isEmpty()) {
        platform::MsgBox(problem, platform::MbOk, kProgramName);
        return false;
    }
    // The copy passes the start-up's verification before it counts, so that
    // a table the start would end the program over is refused here, the
    // folder in use kept as it was.
    const QString folder = store.DataFolder;
    const auto noted = store.DamagedTables;
    CloseDataFolderTables();
    store.DataFolder = copy;
    const bool verified = VerifiedInPlace(copy);
    CloseDataFolderTables();
    store.DataFolder = folder;
    store.DamagedTables = noted;
    LocateDataFolderFiles(folder);
    if (!verified) {
        QDir(copy).removeRecursively();
        ReopenSyncTable();
        platform::MsgBox(Refusal(QStringLiteral("its tables do not pass the check of their layout and order.")),
                         platform::MbOk, kProgramName);
        return false;
    }
    // The folder in use is not the one chosen but its copy: say where the
    // data now lives.
    if (!SwitchDataFolder(copy) || !SameFolder(store.DataFolder, copy)) {
        return false;
    }
    platform::MsgBox(GetResourceText(61, 867).arg(QDir::toNativeSeparators(copy)), platform::MbOk, kProgramName);
    return true;
}

void RestoreClick()
{
    DataStoreState& store = DataStore();
    const QString chosen = ChooseDataFolder(0, 101, BackupRootFolder());
    if (chosen.isEmpty() || SameFolder(chosen, store.DataFolder)) {
        return;
    }
    if (!FolderHoldsData(chosen)) {
        RefuseDataFolder(204);
        return;
    }
    RestoreChosenBackup(chosen);
}
