// Backup and Restore from the File menu with the folder dialog answered: the
// dated proposal, the refusals, every data file copied whole and listed,
// the copy failures named, a restore that switches to a fresh copy and never
// touches the backup, and the program killed at every step of either.
#include "program_fixture.h"
#include "killed_child.h"
#include "table_test_support.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "foundation/clock.h"
#include "foundation/registry.h"
#include "language/language_tables.h"
#include "platform/runtime/folder_lock.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/tablestore.h"
#include "shell/backup_restore.h"
#include "shell/data_folders.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace db = AFCoreDatabase;

// Readable failures (defined with the menu tests).
void PrintTo(const QString& text, std::ostream* out);

namespace {

void ArmBackupStepHook(std::function<void(int)> hook)
{
    BackupRestore().StepHook = std::move(hook);
}

// Every file of a folder (subfolders and hidden files included) with its
// bytes' checksum: equal maps mean nothing was written there.
std::map<QString, QByteArray> FolderBytes(const QString& folder)
{
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.isDir()) {
            for (const auto& [name, sum] : FolderBytes(info.filePath())) {
                files[info.fileName() + QLatin1Char('/') + name] = sum;
            }
            continue;
        }
        QFile file(info.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << info.filePath().toStdString();
        files[info.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return files;
}

// The table files alone (the data folder's lock files come and go).
std::map<QString, QByteArray> TableBytes(const QString& folder)
{
    std::map<QString, QByteArray> tables;
    for (const auto& [name, sum] : FolderBytes(folder)) {
        if (name.endsWith(QStringLiteral(".pdb")) && !name.contains(QLatin1Char('/'))) {
            tables[name] = sum;
        }
    }
    return tables;
}

QStringList Names(const std::map<QString, QByteArray>& files)
{
    QStringList names;
    for (const auto& entry : files) {
        names << entry.first;
    }
    return names;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

bool CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) {
        return false;
    }
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) {
            return false;
        }
    }
    return true;
}

qint32 FieldIndex(db::Handle h, const QString& name)
{
    for (qint32 i = 0; i < db::FieldCount(h); ++i) {
        if (db::GetField(h, i | db::FieldNameFlag).toString() == name) {
            return i;
        }
    }
    return -1;
}

// The real file system, but a copy into a file whose name ends in one of
// the given names is refused.
class RefusingCopiesEnv : public db::PosixStoreEnv {
public:
    explicit RefusingCopiesEnv(QStringList names) : names_(std::move(names)) {}
    db::EnvStatus OpenForWrite(const std::string& path, CreateMode mode, std::unique_ptr<db::EnvFile>& file) override
    {
        for (const QString& name : names_) {
            if (QString::fromStdString(path).endsWith(QLatin1Char('/') + name + QStringLiteral(".pdb.part"))) {
                return EACCES;
            }
        }
        return db::PosixStoreEnv::OpenForWrite(path, mode, file);
    }

private:
    QStringList names_;
};

class ScopedStoreEnv {
public:
    explicit ScopedStoreEnv(db::StoreEnv* env) { db::SetStoreEnv(env); }
    ~ScopedStoreEnv() { db::SetStoreEnv(nullptr); }
    ScopedStoreEnv(const ScopedStoreEnv&) = delete;
    ScopedStoreEnv& operator=(const ScopedStoreEnv&) = delete;
};

}  // namespace

class BackupRestoreTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Window().resize(700, Window().height());
        Settle();
        SetClockForTest(QDateTime(QDate(2014, 3, 5), QTime(10, 30)));
        Shell().ChooseFolder = [this](const QString& caption, const QString& root) {
            captions_ << caption;
            roots_ << root;
            return answer_;
        };
        start_ = DataStore().DataFolder;
        proposal_ = ProgramFolder() + QStringLiteral("/Backup/2014/3/2014-3-5");
    }

    void TearDown() override
    {
        BackupRestore().StepHook = nullptr;
        ClearClockForTest();
        StartedProgramTest::TearDown();
    }

    void ChooseFolderFromMenu(const QString& itemName, const QString& answer)
    {
        answer_ = answer;
        ChooseMenuItem(itemName);
    }

    // The data folder's table files as a copy finds them: every commit in
    // the files.
    std::map<QString, QByteArray> DataTables()
    {
        EXPECT_TRUE(db::CheckpointDatabases(start_));
        return TableBytes(start_);
    }

    // The program data files of the data folder, by name.
    QStringList DataFileNames()
    {
        QStringList names;
        for (const auto& [name, sum] : DataTables()) {
            if (IsProgramDataFile(name)) {
                names << name;
            }
        }
        return names;
    }

    QString TableFile(int table) { return DataStore().TableFileNames[std::size_t(table)] + QStringLiteral(".pdb"); }

    // A complete backup of the data folder in the dated proposal.
    void MakeBackup()
    {
        ChooseFolderFromMenu(QStringLiteral("Backup"), proposal_);
        ASSERT_TRUE(QFileInfo::exists(proposal_ + QLatin1Char('/') + kBackupManifest));
        ASSERT_NO_FATAL_FAILURE(ExpectToldDone(proposal_));
    }

    // The one message after a whole backup: done, and where the copy is.
    void ExpectToldDone(const QString& folder)
    {
        ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join('\n').toStdString();
        EXPECT_TRUE(messages_.Texts()[0].contains(QDir::toNativeSeparators(folder)));
        EXPECT_FALSE(messages_.Texts()[0].contains(QStringLiteral("Couldn't")));
        messages_.Clear();
    }

    // A child process that does the work, tells its one-letter outcome and
    // waits to be killed; -1 when it could not be started or did not tell.
    static pid_t WaitingChild(const std::function<char()>& work, char& outcome)
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return -1;
        }
        const pid_t child = fork();
        if (child == 0) {
            const char told = work();
            if (write(ready[1], &told, 1) != 1) {
                _exit(4);
            }
            pause();
            _exit(3);
        }
        close(ready[1]);
        const bool heard = child > 0 && read(ready[0], &outcome, 1) == 1;
        close(ready[0]);
        return heard ? child : -1;
    }

    QString answer_;
    QStringList captions_;
    QStringList roots_;
    QString start_;
    QString proposal_;
};

TEST_F(BackupRestoreTest, BackupProposesTheDatedFolderAndCopiesEveryDataFileWithItsList)
{
    // Cancelled: the proposal is made all the same, nothing goes into it.
    ChooseFolderFromMenu(QStringLiteral("Backup"), QString());
    EXPECT_EQ(captions_, QStringList{GetResourceText(61, 207)});
    EXPECT_EQ(roots_, QStringList{proposal_});
    EXPECT_TRUE(QFileInfo(proposal_).isDir());
    EXPECT_TRUE(FolderBytes(proposal_).empty());

    // An account's payments table goes with the data; a stray file and the
    // language table do not.
    ASSERT_TRUE(db::CheckpointDatabases(start_));
    ASSERT_TRUE(QFile::copy(start_ + QLatin1Char('/') + TableFile(TableNumber::Persons), start_ + QStringLiteral("/P12.pdb")));
    WriteFile(start_ + QStringLiteral("/notes.pdb"), "notes");
    ASSERT_TRUE(QFileInfo::exists(start_ + QStringLiteral("/RscEnglish.pdb")));

    const auto before = DataTables();
    ChooseFolderFromMenu(QStringLiteral("Backup"), proposal_);
    ExpectToldDone(proposal_);
    const auto backup = FolderBytes(proposal_);
    EXPECT_EQ(backup.count(QStringLiteral("P12.pdb")), 1u);
    EXPECT_EQ(backup.count(QStringLiteral("notes.pdb")), 0u);
    EXPECT_EQ(backup.count(QStringLiteral("RscEnglish.pdb")), 0u);
    const QStringList dataFiles = DataFileNames();
    ASSERT_TRUE(dataFiles.contains(TableFile(TableNumber::Actions)));
    ASSERT_TRUE(dataFiles.contains(TableFile(TableNumber::Sync)));
    QStringList expected = QStringList(dataFiles) << QString::fromLatin1(kBackupManifest);
    expected.sort();
    EXPECT_EQ(Names(backup), expected);
    QStringList manifest{QStringLiteral("Coinharbor backup manifest 1")};
    for (const QString& name : dataFiles) {
        EXPECT_EQ(backup.at(name), before.at(name)) << name.toStdString();
        manifest << QStringLiteral("%1\t%2\t%3")
                        .arg(QFileInfo(proposal_ + QLatin1Char('/') + name).size())
                        .arg(QString::fromLatin1(backup.at(name)), name);
    }
    EXPECT_EQ(QString::fromUtf8(ReadFile(proposal_ + QLatin1Char('/') + kBackupManifest)),
              manifest.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The data folder is as it was, and still in use.
    EXPECT_EQ(DataTables(), before);
    EXPECT_EQ(DataStore().DataFolder, start_);
}

TEST_F(BackupRestoreTest, BackupRefusesTheFolderInUseAndAFolderWithData)
{
    const QString withActions = TempPath() + QStringLiteral("/WithActions");
    ASSERT_TRUE(QDir().mkpath(withActions));
    ASSERT_TRUE(db::CheckpointDatabases(start_));
    ASSERT_TRUE(QFile::copy(start_ + QLatin1Char('/') + TableFile(TableNumber::Actions),
                            withActions + QLatin1Char('/') + TableFile(TableNumber::Actions)));
    const QImage hasData = NoticePicture(GetResourceText(61, 205) + " " + GetResourceText(61, 206));

    const struct {
        QString answer;
        bool notice;
    } cases[] = {
        {start_, false},
        {start_ + QLatin1Char('/'), false},
        {withActions, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        const auto dataBefore = DataTables();
        const auto targetBefore = FolderBytes(c.answer);
        ChooseFolderFromMenu(QStringLiteral("Backup"), c.answer);
        EXPECT_EQ(FolderBytes(c.answer), targetBefore);
        EXPECT_EQ(DataTables(), dataBefore);
        EXPECT_EQ(Window().AboutCanvas->isVisible(), c.notice);
        if (c.notice) {
            SaveWindowPicture(QStringLiteral("backup_refused.png"));
            EXPECT_EQ(Window().AboutCanvas->Surface(), hasData);
            CloseMessagePanel();
        }
        EXPECT_TRUE(messages_.Texts().isEmpty());
    }
}

// Backup names every file it could not copy, the sync table's too, and
// stays unfinished; the handheld transfers' copy keeps quiet about a failed
// sync table.
TEST_F(BackupRestoreTest, CopyFailuresAreNamedOnceAfterEveryFileWasTried)
{
    const QString accounts = DataStore().TableFileNames[TableNumber::Accounts];
    const QString persons = DataStore().TableFileNames[TableNumber::Persons];
    const QString sync = DataStore().TableFileNames[TableNumber::Sync];
    ASSERT_EQ(sync.toLower(), QStringLiteral("sync"));
    const QStringList both{accounts + ".pdb", persons + ".pdb"};
    const struct {
        bool backup;  // else CopyDataFiles
        QStringList refused;
        QString message;  // empty: none
    } cases[] = {
        {true, {accounts, persons}, "Couldn't copy " + both.join(" ,")},
        {true, {sync}, "Couldn't copy " + sync + ".pdb"},
        {false, {accounts, persons}, "Couldn't copy " + both.join(" ,")},
        {false, {sync}, QString()},
    };
    const QStringList dataFiles = DataFileNames();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QString target = TempPath() + QStringLiteral("/Target%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(target));
        messages_.Clear();
        RefusingCopiesEnv env(c.refused);
        {
            const ScopedStoreEnv scoped(&env);
            if (c.backup) {
                ChooseFolderFromMenu(QStringLiteral("Backup"), target);
            } else {
                EXPECT_EQ(CopyDataFiles(start_, target, TransferSet::All), dataFiles.size());
            }
        }
        EXPECT_EQ(messages_.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Every other file was copied all the same, and no piece is left.
        QStringList expected = dataFiles;
        for (const QString& refused : c.refused) {
            expected.removeAll(refused + ".pdb");
        }
        if (c.backup) {
            expected << QString::fromLatin1(kBackupUnfinishedMark);
        }
        expected.sort();
        EXPECT_EQ(Names(FolderBytes(target)), expected);
    }

    // The unfinished backup is refused by Restore: nothing switched.
    messages_.Clear();
    ChooseFolderFromMenu(QStringLiteral("Restore"), TempPath() + QStringLiteral("/Target1"));
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].contains(kBackupUnfinishedMark)) << messages_.Texts()[0].toStdString();
    EXPECT_EQ(DataStore().DataFolder, start_);
}

TEST_F(BackupRestoreTest, NothingWritesWhileTheBackupCopies)
{
    Window().AFTimerSync.SetInterval(1000);
    Window().AFTimerSync.SetEnabled(true);
    PlaceholderShellCalls().clear();
    int steps = 0;
    BackupRestore().StepHook = [&](int) {
        ++steps;
        timers_.Advance(1000);
    };
    MakeBackup();
    EXPECT_GT(steps, 0);
    EXPECT_FALSE(PlaceholderShellCalls().contains(QStringLiteral("SchedulerRun")));
    // The scheduler runs again once the copy is over.
    BackupRestore().StepHook = nullptr;
    timers_.Advance(1000);
    EXPECT_TRUE(PlaceholderShellCalls().contains(QStringLiteral("SchedulerRun")));
}

TEST_F(BackupRestoreTest, RestoreSwitchesToAFreshCopyAndTheBackupKeepsItsBytes)
{
    const auto personsRows = [] {
        db::Handle r = 0;
        QStringList rows;
        EXPECT_TRUE(OpenPDBFile(DataStore().TableFileNames[TableNumber::Persons], r, OpenModeRead, 0));
        for (bool more = db::MoveFirst(r); more; more = db::MoveNext(r)) {
            rows << db::ReadRecordText(r);
        }
        db::CloseDatabase(r);
        rows.sort();
        return rows;
    };
    // A record of the data folder, to be found again in the restored copy.
    db::Handle h = 0;
    ASSERT_TRUE(OpenPDBFile(DataStore().TableFileNames[TableNumber::Persons], h, OpenModeReadWrite, 0));
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, FieldIndex(h, QStringLiteral("PersonName")), QStringLiteral("Dana before the backup")));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    const QStringList startRows = personsRows();
    ASSERT_EQ(startRows.filter(QStringLiteral("Dana before the backup")).size(), 1);
    MakeBackup();
    const auto backup = FolderBytes(proposal_);
    const auto data = DataTables();
    captions_.clear();
    roots_.clear();

    ChooseFolderFromMenu(QStringLiteral("Restore"), proposal_);
    EXPECT_EQ(captions_, QStringList{GetResourceText(0, 101)});
    EXPECT_EQ(roots_, QStringList{ProgramFolder() + QStringLiteral("/Backup")});
    const QString copy = ProgramFolder() + QStringLiteral("/Restored/2014-3-5");
    ASSERT_EQ(DataStore().DataFolder, copy);
    // One notice, naming the folder now in use.
    ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join('\n').toStdString();
    EXPECT_TRUE(messages_.Texts()[0].contains(QDir::toNativeSeparators(copy))) << messages_.Texts()[0].toStdString();
    EXPECT_EQ(Window().StartupStage, 11.0f);
    SaveWindowPicture(QStringLiteral("restored.png"));
    EXPECT_EQ(Window().MenuItem(QStringLiteral("Folder1"))->text(), "&1 " + copy);
    EXPECT_EQ(Window().MenuItem(QStringLiteral("Folder2"))->text(), "&2 " + start_);
    // The copy holds the backup's tables; no staging folder is left.
    for (const auto& [name, sum] : backup) {
        if (name.endsWith(QStringLiteral(".pdb"))) {
            EXPECT_TRUE(QFileInfo::exists(copy + QLatin1Char('/') + name)) << name.toStdString();
        }
    }
    EXPECT_EQ(QDir(ProgramFolder() + QStringLiteral("/Restored")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("2014-3-5")});

    // The copy holds the data of the backup.
    EXPECT_EQ(personsRows(), startRows);

    // An edit of the restored data reaches its files, never the backup's.
    ASSERT_TRUE(OpenPDBFile(DataStore().TableFileNames[TableNumber::Persons], h, OpenModeReadWrite, 0));
    const qint32 before = db::RecordCount(h);
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases(copy));
    EXPECT_EQ(FolderBytes(proposal_), backup);
    EXPECT_EQ(TableBytes(start_), data);
    ASSERT_TRUE(OpenPDBFile(DataStore().TableFileNames[TableNumber::Persons], h, OpenModeRead, 0));
    EXPECT_EQ(db::RecordCount(h), before + 1);
    db::CloseDatabase(h);

    // The same backup again: a second copy beside the first.
    ChooseFolderFromMenu(QStringLiteral("Restore"), proposal_);
    EXPECT_EQ(DataStore().DataFolder, copy + QStringLiteral(" (2)"));
    EXPECT_EQ(FolderBytes(proposal_), backup);
    // The former folder is still in the list and opens as it was.
    ChooseMenuItem(QStringLiteral("Folder3"));
    EXPECT_EQ(DataStore().DataFolder, start_);
    EXPECT_EQ(personsRows(), startRows);
}

TEST_F(BackupRestoreTest, RestoreRefusesABackupThatIsNotWholeAndChangesNothing)
{
    MakeBackup();
    const QString persons = TableFile(TableNumber::Persons);
    const QString categories = TableFile(TableNumber::Categories);
    const QString manifest = QString::fromLatin1(kBackupManifest);
    const auto withoutManifest = [](const QString& folder) { QFile::remove(folder + QLatin1Char('/') + kBackupManifest); };
    const QByteArray personsBytes = ReadFile(proposal_ + QLatin1Char('/') + persons);

    const struct {
        const char* name;
        std::function<void(const QString& folder)> spoil;
        QString named;  // the file the message names; empty: the no-data notice
    } cases[] = {
        {"unfinished", [](const QString& f) { WriteFile(f + QLatin1Char('/') + kBackupUnfinishedMark, "x"); },
         QString::fromLatin1(kBackupUnfinishedMark)},
        {"truncated table",
         [&](const QString& f) {
             withoutManifest(f);
             WriteFile(f + QLatin1Char('/') + persons, personsBytes.left(personsBytes.size() / 2));
         },
         persons},
        {"foreign table file",
         [&](const QString& f) {
             withoutManifest(f);
             WriteFile(f + QLatin1Char('/') + categories, QByteArray(4096, 'x'));
         },
         categories},
        {"foreign payments file", [&](const QString& f) {
             withoutManifest(f);
             WriteFile(f + QLatin1Char('/') + QStringLiteral("P99.pdb"), "not a table");
         },
         QStringLiteral("P99.pdb")},
        {"a byte changed",
         [&](const QString& f) {
             QByteArray bytes = personsBytes;
             bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
             WriteFile(f + QLatin1Char('/') + persons, bytes);
         },
         persons},
        {"a file more than listed",
         [&](const QString& f) { QFile::copy(f + QLatin1Char('/') + persons, f + QStringLiteral("/P98.pdb")); },
         QStringLiteral("P98.pdb")},
        {"a listed file missing", [&](const QString& f) { QFile::remove(f + QLatin1Char('/') + categories); },
         categories},
        {"a journal beside a table",
         [&](const QString& f) { WriteFile(f + QLatin1Char('/') + persons + db::JournalSuffix, "commits"); },
         persons + db::JournalSuffix},
        {"a list that does not parse",
         [&](const QString& f) { WriteFile(f + QLatin1Char('/') + manifest, "Coinharbor backup manifest 1\n12\tab\n"); },
         manifest},
        // Refused by its size before it is read: no list of ours is as long.
        {"a list past its bound",
         [&](const QString& f) {
             QByteArray list = ReadFile(f + QLatin1Char('/') + manifest);
             WriteFile(f + QLatin1Char('/') + manifest, list + QByteArray((1 << 20) + 1 - list.size(), '\n'));
         },
         manifest + QStringLiteral(" is larger than 1 MiB")},
        {"a line past its bound",
         [&](const QString& f) {
             const QString path = f + QLatin1Char('/') + manifest;
             WriteFile(path, ReadFile(path).replace(persons.toUtf8(), persons.toUtf8() + QByteArray(1100, 'x')));
         },
         manifest},
        {"no data", [&](const QString& f) {
             for (const QString& name : QDir(f).entryList(QDir::Files)) {
                 QFile::remove(f + QLatin1Char('/') + name);
             }
         },
         QString()},
    };
    const QImage noData = NoticePicture(GetResourceText(61, 204) + " " + GetResourceText(61, 206));
    const auto data = DataTables();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = ProgramFolder() + QStringLiteral("/Backup/case%1").arg(++n);
        ASSERT_TRUE(CopyFolder(proposal_, folder));
        c.spoil(folder);
        const auto spoilt = FolderBytes(folder);
        messages_.Clear();
        ChooseFolderFromMenu(QStringLiteral("Restore"), folder);
        if (c.named.isEmpty()) {
            EXPECT_TRUE(messages_.Texts().isEmpty());
            EXPECT_EQ(Window().AboutCanvas->Surface(), noData);
            CloseMessagePanel();
        } else {
            ASSERT_EQ(messages_.Texts().size(), 1);
            EXPECT_TRUE(messages_.Texts()[0].contains(c.named)) << messages_.Texts()[0].toStdString();
        }
        EXPECT_EQ(DataStore().DataFolder, start_);
        EXPECT_EQ(FolderBytes(folder), spoilt);
        EXPECT_EQ(QDir(ProgramFolder() + QStringLiteral("/Restored"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
    EXPECT_EQ(DataTables(), data);
    EXPECT_EQ(Window().MenuItem(QStringLiteral("Folder1"))->text(), "&1 " + start_);
}

// A copy made by hand has no list of its files: it restores when whole, and
// is refused, naming the table, when it lacks one its other tables show was
// in use (as the start-up would name it); a folder with neither tables nor a
// list holds nothing to restore.
TEST_F(BackupRestoreTest, AHandCopyRestoresOnlyWithEveryTableInUse)
{
    const auto handCopy = [this](const QString& folder) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, sum] : DataTables()) {
            ASSERT_TRUE(QFile::copy(start_ + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
        }
        table_test::AddCurrentAccount(folder + QLatin1Char('/') + TableFile(TableNumber::Accounts).chopped(4));
    };
    const QString restored = TempPath() + QStringLiteral("/Restored");
    QString problem;
    const QString whole = TempPath() + QStringLiteral("/ByHand");
    handCopy(whole);
    EXPECT_FALSE(RestoreBackupCopy(whole, restored, problem).isEmpty()) << problem.toStdString();

    const QString actions = TableFile(TableNumber::Actions);
    for (const QString& lost : {actions, TableFile(TableNumber::Categories)}) {
        SCOPED_TRACE(lost.toStdString());
        const QString folder = TempPath() + QStringLiteral("/ByHandWithout") + lost;
        handCopy(folder);
        ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + lost));
        EXPECT_TRUE(RestoreBackupCopy(folder, restored, problem).isEmpty());
        EXPECT_TRUE(problem.contains(lost + QStringLiteral(" is missing"))) << problem.toStdString();
    }

    const QString empty = TempPath() + QStringLiteral("/Empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_TRUE(RestoreBackupCopy(empty, restored, problem).isEmpty());
    EXPECT_TRUE(problem.contains(kBackupManifest)) << problem.toStdString();
    EXPECT_EQ(QDir(restored).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("ByHand")});
}

// The program killed (SIGKILL) at each step of a backup, as a child of this
// test: the data folder is unchanged, and the backup is either whole or
// refused by Restore as unfinished.
TEST_F(BackupRestoreTest, ABackupKilledAtAnyStepLeavesNoBackupThatRestores)
{
    std::vector<int> steps;
    BackupRestore().StepHook = [&](int step) { steps.push_back(step); };
    QStringList failed;
    ASSERT_TRUE(BackupDataFolder(start_, TempPath() + QStringLiteral("/Whole"), failed));
    BackupRestore().StepHook = nullptr;
    ASSERT_EQ(steps.back(), BackupStep::Finished);
    const auto data = DataTables();

    for (std::size_t kill = 0; kill < steps.size(); ++kill) {
        SCOPED_TRACE(::testing::Message() << "killed at call " << kill << ", step " << steps[kill]);
        const QString target = TempPath() + QStringLiteral("/Killed%1").arg(kill);
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(KilledAtCall(kill, ArmBackupStepHook, [this, &target] {
            QStringList childFailed;
            BackupDataFolder(start_, target, childFailed);
        }));

        EXPECT_EQ(TableBytes(start_), data);
        const bool whole = steps[kill] >= BackupStep::MarkRemoved;
        if (!FolderHoldsData(target)) {
            // Restore's test of the data refuses it first.
            EXPECT_LE(steps[kill], BackupStep::FileChecked);
            continue;
        }
        EXPECT_EQ(QFileInfo::exists(target + QLatin1Char('/') + kBackupUnfinishedMark), !whole);
        QString problem;
        const QString copy = RestoreBackupCopy(target, TempPath() + QStringLiteral("/Restored"), problem);
        if (whole) {
            EXPECT_FALSE(copy.isEmpty()) << problem.toStdString();
            EXPECT_EQ(TableBytes(copy), TableBytes(TempPath() + QStringLiteral("/Whole")));
        } else {
            EXPECT_TRUE(copy.isEmpty());
            EXPECT_TRUE(problem.contains(kBackupUnfinishedMark)) << problem.toStdString();
        }
    }
    // Through the menu as well: the backup killed with its list written but
    // its mark still there is refused.
    const auto listed = std::find(steps.begin(), steps.end(), BackupStep::ManifestWritten) - steps.begin();
    messages_.Clear();
    ChooseFolderFromMenu(QStringLiteral("Restore"), TempPath() + QStringLiteral("/Killed%1").arg(listed));
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].contains(kBackupUnfinishedMark)) << messages_.Texts()[0].toStdString();
    EXPECT_EQ(DataStore().DataFolder, start_);
    // And the next start opens the data folder as it was.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(DataStore().DataFolder, start_);
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(DataTables(), data);
}

// A restore killed at each step: the program stays on its old folder, the
// backup and the old folder keep their bytes, and no half copy stands under
// Restored/; the next restore goes through.
TEST_F(BackupRestoreTest, ARestoreKilledAtAnyStepLeavesTheProgramOnItsOldFolder)
{
    MakeBackup();
    const auto backup = FolderBytes(proposal_);
    const auto data = DataTables();
    const QString recent = GetRegValue(QStringLiteral("Folder1"));
    std::vector<int> steps;
    BackupRestore().StepHook = [&](int step) { steps.push_back(step); };
    QString problem;
    const QString probe = RestoreBackupCopy(proposal_, TempPath() + QStringLiteral("/Probe"), problem);
    ASSERT_FALSE(probe.isEmpty()) << problem.toStdString();
    BackupRestore().StepHook = nullptr;
    ASSERT_EQ(steps.back(), RestoreStep::CopyChecked);
    const auto whole = TableBytes(probe);

    const QString restored = ProgramFolder() + QStringLiteral("/Restored");
    for (std::size_t kill = 0; kill < steps.size(); ++kill) {
        SCOPED_TRACE(::testing::Message() << "killed at call " << kill << ", step " << steps[kill]);
        ASSERT_TRUE(KilledAtCall(kill, ArmBackupStepHook, [this] {
            answer_ = proposal_;
            RestoreClick();
        }));
        EXPECT_EQ(FolderBytes(proposal_), backup);
        EXPECT_EQ(TableBytes(start_), data);
        // Under Restored/ only whole copies carry a name (staging folders
        // are hidden).
        for (const QString& name : QDir(restored).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            EXPECT_EQ(TableBytes(restored + QLatin1Char('/') + name), whole) << name.toStdString();
        }
    }
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder1")), recent);
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(DataStore().DataFolder, start_);
    EXPECT_EQ(DataTables(), data);

    // The next restore clears what the killed ones left and switches.
    Shell().ChooseFolder = [this](const QString&, const QString&) { return proposal_; };
    ChooseMenuItem(QStringLiteral("Restore"));
    EXPECT_TRUE(DataStore().DataFolder.startsWith(restored + QStringLiteral("/2014-3-5")));
    EXPECT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join('\n').toStdString();
    EXPECT_TRUE(QDir(restored).entryList({QStringLiteral(".staging-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    EXPECT_EQ(FolderBytes(proposal_), backup);
}

// A writer killed after its commits: they are in its table's journal only,
// and the next backup holds them.
TEST_F(BackupRestoreTest, CommitsOfAKilledWriterAreInTheNextBackup)
{
    const QString persons = DataStore().TableFileNames[TableNumber::Persons];
    const QString path = start_ + QLatin1Char('/') + persons;
    ASSERT_TRUE(db::CheckpointDatabases(start_));
    // This process reads the table meanwhile: its image must not hide the
    // other process's commits from the backup.
    const db::Handle reader = db::OpenDatabase(path, db::ModeRead);
    ASSERT_NE(reader, 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        db::CloseDatabase(reader);
        const db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
        const qint32 nameField = FieldIndex(h, QStringLiteral("PersonName"));
        for (int n = 1; nameField >= 0 && n <= 3; ++n) {
            if (!db::AddNew(h) || !db::SetField(h, nameField, QStringLiteral("Killed writer %1").arg(n)) ||
                !db::UpdateRecord(h)) {
                _exit(4);
            }
        }
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer did not write";
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".pdb") + db::JournalSuffix));

    MakeBackup();
    db::CloseDatabase(reader);
    const db::Handle h = db::OpenDatabase(proposal_ + QLatin1Char('/') + persons, db::ModeRead);
    ASSERT_NE(h, 0);
    QStringList names;
    for (bool more = db::MoveFirst(h); more; more = db::MoveNext(h)) {
        names << db::ReadRecordText(h);
    }
    db::CloseDatabase(h);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(names.filter(QStringLiteral("Killed writer %1").arg(n)).size(), 1) << names.join('\n').toStdString();
    }
}

// A table another process holds for writing cannot be brought into its
// file: the backup names it and stays unfinished rather than copy the table
// without its newest commits.
TEST_F(BackupRestoreTest, ATableAnotherProcessIsWritingIsNamedAndTheBackupStaysUnfinished)
{
    const QString persons = DataStore().TableFileNames[TableNumber::Persons];
    char state = 0;
    const pid_t child = WaitingChild(
        [&] {
            const db::Handle h = db::OpenDatabase(start_ + QLatin1Char('/') + persons, db::ModeReadWrite);
            return (h != 0 && db::AddNew(h) && db::UpdateRecord(h)) ? 'w' : 'x';  // writing until killed
        },
        state);
    ASSERT_NE(child, -1);
    EXPECT_EQ(state, 'w');

    const QString target = TempPath() + QStringLiteral("/WhileWriting");
    ASSERT_TRUE(QDir().mkpath(target));
    ChooseFolderFromMenu(QStringLiteral("Backup"), target);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_EQ(messages_.Texts(), QStringList{"Couldn't copy " + persons + ".pdb"});
    EXPECT_TRUE(QFileInfo::exists(target + QLatin1Char('/') + kBackupUnfinishedMark));
    EXPECT_FALSE(QFileInfo::exists(target + QLatin1Char('/') + persons + ".pdb"));
    EXPECT_FALSE(QFileInfo::exists(target + QLatin1Char('/') + kBackupManifest));
}

// Another running program's folder is copied only under its hold: while
// that program holds it (and may be saving), the backup copies nothing; once
// it is gone the same backup is whole.
TEST_F(BackupRestoreTest, AFolderAnotherRunningProgramHoldsIsNotCopiedAndWhatIsLeftDoesNotRestore)
{
    const QString other = TempPath() + QStringLiteral("/OtherProgram");
    ASSERT_TRUE(QDir().mkpath(other));
    for (const auto& [name, sum] : DataTables()) {
        ASSERT_TRUE(QFile::copy(start_ + QLatin1Char('/') + name, other + QLatin1Char('/') + name));
    }
    char state = 0;
    // Held until the child is killed.
    const pid_t child = WaitingChild([&] { return (new platform::FolderLock)->Acquire(other) ? 'h' : 'x'; }, state);
    ASSERT_NE(child, -1);
    ASSERT_EQ(state, 'h');

    const QString target = TempPath() + QStringLiteral("/OfTheOther");
    QStringList failed;
    EXPECT_FALSE(BackupDataFolder(other, target, failed));
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_TRUE(QDir(target).entryList({QStringLiteral("*.pdb")}, QDir::Files).isEmpty());
    // What the refused backup left is known unfinished, not taken for an
    // empty copy made by hand.
    EXPECT_TRUE(QFileInfo::exists(target + QLatin1Char('/') + kBackupUnfinishedMark));
    QString problem;
    EXPECT_TRUE(RestoreBackupCopy(target, TempPath() + QStringLiteral("/Restored"), problem).isEmpty());
    EXPECT_TRUE(problem.contains(kBackupUnfinishedMark)) << problem.toStdString();
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_TRUE(BackupDataFolder(other, target, failed)) << failed.join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(target + QLatin1Char('/') + kBackupManifest));
}
