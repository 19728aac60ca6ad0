// The six transfer flows on the running program: sends staged and handed to
// each back end, receives taken into the data folder at once, and receives
// refused with the data folder left byte for byte as it was.
#include "device_folders.h"
#include "language_table_support.h"
#include "program_fixture.h"

#include "datastore/datastore_state.h"
#include "datastore/set_replacement.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "datastore/table_schemas.h"
#include "foundation/registry.h"
#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"
#include "handheld/phone_link.h"
#include "handheld/pocket_pc.h"
#include "handheld/sync_options.h"
#include "handheld/sync_window.h"
#include "handheld/transfer_flows.h"
#include "handheld/transfer_start.h"
#include "internet/site_requests.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "platform/devices/pocket_pc_device.h"
#include "platform/net/site_transport.h"
#include "platform/runtime/folder_lock.h"
#include "platform/ui/messagebox.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/tablestore.h"
#include "shell/backup_restore.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "wiring/layer_wiring.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace db = AFCoreDatabase;
using device_folders::TableFilesIn;

using FolderBytes = QMap<QString, QByteArray>;

// The table files and journals of a folder with their bytes.
FolderBytes TableBytes(const QString& folder)
{
    FolderBytes bytes;
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.pdb"), QStringLiteral("*.jnl")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            bytes[name] = file.readAll();
        }
    }
    return bytes;
}

QString AccountsFile(const QString& folder)
{
    for (const QString& name : TableFilesIn(folder)) {
        if (name.compare(QStringLiteral("Accounts.pdb"), Qt::CaseInsensitive) == 0) {
            return folder + QLatin1Char('/') + name;
        }
    }
    return {};
}

// The first account's name in the folder's Accounts table.
QString AccountName(const QString& folder)
{
    const QString file = AccountsFile(folder);
    if (file.isEmpty()) {
        return {};
    }
    const db::Handle h = db::OpenDatabase(file.chopped(4), db::ModeRead);
    if (h == 0) {
        return QStringLiteral("<not a table>");
    }
    db::MoveFirst(h);
    const QString name = db::IsEOF(h) ? QString() : db::GetField(h, 10).toString();
    db::CloseDatabase(h);
    return name;
}

// Every record of the folder's Accounts table as text.
QStringList AccountRecords(const QString& folder)
{
    QStringList records;
    const db::Handle h = db::OpenDatabase(AccountsFile(folder).chopped(4), db::ModeRead);
    for (db::MoveFirst(h); h != 0 && !db::IsEOF(h); db::MoveNext(h)) {
        records << db::ReadRecordText(h);
    }
    db::CloseDatabase(h);
    return records;
}

void SetAccountName(const QString& folder, const QString& name)
{
    const db::Handle h = db::OpenDatabase(AccountsFile(folder).chopped(4), db::ModeReadWrite);
    ASSERT_GT(h, 0);
    db::MoveFirst(h);
    if (db::IsEOF(h)) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, qint32(1)));
    } else {
        ASSERT_TRUE(db::EditRecord(h));
    }
    ASSERT_TRUE(db::SetField(h, 10, name));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
}

// Forwards to the folder back end; a test's action runs at the n-th copy,
// and that copy fails when failIt says so.
class DuringCopy : public IFileTransfer {
public:
    DuringCopy(int n, bool failIt, std::function<void()> action)
        : n_(n), failIt_(failIt), action_(std::move(action))
    {
    }
    qint32 CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite) override
    {
        if (++copies_ == n_) {
            if (action_) {
                action_();
            }
            if (failIt_) {
                return TransferResult::SourceUnreadable;
            }
        }
        return inner_.CopyToDesktop(Source, dest, Overwrite);
    }
    qint32 CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite) override
    {
        return inner_.CopyToDevice(Source, dest, Overwrite);
    }
    void Terminate() override {}
    void Initialize() override {}

private:
    clsWin32FileTransfer inner_;
    int copies_ = 0;
    int n_;
    bool failIt_;
    std::function<void()> action_;
};

// The real file system; writes of the named files' temporary copies and
// links in their name, or renames out of the replacement's work folder onto
// them, refused.
class RefusingEnv : public db::PosixStoreEnv {
public:
    RefusingEnv(QStringList writes, QStringList renames) : writes_(std::move(writes)), renames_(std::move(renames)) {}
    db::EnvStatus OpenForWrite(const std::string& path, CreateMode mode, std::unique_ptr<db::EnvFile>& file) override
    {
        return Refused(path, QStringLiteral(".part")) ? EACCES : db::PosixStoreEnv::OpenForWrite(path, mode, file);
    }
    db::EnvStatus Link(const std::string& from, const std::string& to) override
    {
        return Refused(to, QString()) ? EACCES : db::PosixStoreEnv::Link(from, to);
    }
    bool Refused(const std::string& path, const QString& suffix) const
    {
        for (const QString& name : writes_) {
            if (QString::fromStdString(path).endsWith(QLatin1Char('/') + name + suffix)) {
                return true;
            }
        }
        return false;
    }
    db::EnvStatus Rename(const std::string& from, const std::string& to) override
    {
        const QString source = QString::fromStdString(from);
        for (const QString& name : renames_) {
            if (source.contains(QStringLiteral("/.replacing/new/")) &&
                QString::fromStdString(to).endsWith(QLatin1Char('/') + name)) {
                return EIO;
            }
        }
        return db::PosixStoreEnv::Rename(from, to);
    }

private:
    QStringList writes_;
    QStringList renames_;
};

class ScopedStoreEnv {
public:
    explicit ScopedStoreEnv(db::StoreEnv* env) { db::SetStoreEnv(env); }
    ~ScopedStoreEnv() { db::SetStoreEnv(nullptr); }
    ScopedStoreEnv(const ScopedStoreEnv&) = delete;
    ScopedStoreEnv& operator=(const ScopedStoreEnv&) = delete;
};

// Another process holding a folder as a running program holds its data
// folder, until the holder ends.
class OtherHolder {
public:
    explicit OtherHolder(const QString& folder)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            platform::FolderLock lock;
            const char answer = lock.Acquire(folder) ? 'y' : 'n';
            (void)!write(fds[1], &answer, 1);
            pause();
            _exit(0);
        }
        char answer = 0;
        (void)!read(fds[0], &answer, 1);
        held_ = answer == 'y';
        close(fds[0]);
        close(fds[1]);
    }
    ~OtherHolder()
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            int status = 0;
            waitpid(child_, &status, 0);
        }
    }
    bool held_ = false;

private:
    pid_t child_ = -1;
};

class TransferFlowsTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        Window().setFixedSize(1000, 700);
        data_ = DataStore().DataFolder;
        laptop_ = TempPath() + QStringLiteral("/laptop");
        QDir().mkpath(laptop_);
        SetAccountName(data_, QStringLiteral("Desktop"));
        db::CheckpointDatabases(data_);
        // The conversions the flows ask for, recorded around the real one.
        const auto real = TextDirectionServices().ChangeFilesEncoding;
        TextDirectionServices().ChangeFilesEncoding = [this, real](int set, int change, int reverse, bool language) {
            conversions_ << QStringLiteral("%1 %2 %3 %4 in %5")
                                .arg(set)
                                .arg(change)
                                .arg(reverse)
                                .arg(language ? 1 : 0)
                                .arg(DataStore().DataFolder == data_ ? QStringLiteral("data")
                                                                     : QDir(DataStore().DataFolder).dirName());
            if (real) {
                real(set, change, reverse, language);
            }
        };
    }
    void TearDown() override
    {
        SetReplacement().StepHook = nullptr;
        db::SetStoreEnv(nullptr);
        ProgramTest::TearDown();
    }

    static HandheldStateRecord& S() { return HandheldState(); }
    FrmSync& W() { return SyncWindow(); }
    // The window opened on the device's page 2 in the direction, with the
    // options (a transfer's starting point).
    void Open(quint8 device, quint8 direction, const QString& options = QString())
    {
        SetRegValue(QStringLiteral("MyPDA"), QString::number(device));
        SetRegValue(QStringLiteral("RegShowSelectDevice"), QStringLiteral("1"));
        SetRegValue(QStringLiteral("RegShowSelectDirectory"), QStringLiteral("0"));
        ChooseMenuItem(direction == SyncDirection::Send ? QStringLiteral("WriteToPDA") : QStringLiteral("GetFromPDA"));
        S().SelectedOptionsStr = options;
    }
    QString DayFolder(const char* device) const
    {
        return ProgramFolder() + QStringLiteral("/PDAs/") + QLatin1String(device) + QLatin1Char('/') +
               GetBackupSubfolder();
    }
    QString Result() { return W().Label2A->text(); }
    static QString CountLine(int n) { return TextX(GetResourceText(61, 212), n); }

    QString data_;
    QString laptop_;
    QStringList conversions_;
};

TEST_F(TransferFlowsTest, AFolderSendStagesEveryTableAndCopiesTheSet)
{
    struct Case {
        const char* options;
        qint32 set;
    };
    const Case cases[] = {{"", TransferSet::All},
                          {"<SYNCTYPE>1</SYNCTYPE>", TransferSet::SecondTransactionSet},
                          {"<SYNCTYPE>2</SYNCTYPE>", TransferSet::AllButSecondSet}};
    const FolderBytes before = TableBytes(data_);
    QStringList staged;
    for (const QString& name : TableFilesIn(data_)) {
        if (!name.startsWith(QStringLiteral("rsc"), Qt::CaseInsensitive)) {
            staged << name;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        QDir(laptop_).removeRecursively();
        QDir().mkpath(laptop_);
        Open(SyncDevice::Laptop, SyncDirection::Send, QString::fromLatin1(c.options));
        ToNetwork(SyncDevice::Laptop, laptop_);
        const QString staging = ProgramFolder() + QStringLiteral("/PDAs/Directory/Temp");
        EXPECT_EQ(TableFilesIn(staging), staged);
        QStringList sent;
        for (const QString& name : staged) {
            if (IsTableInSet(name, c.set)) {
                sent << name;
            }
        }
        EXPECT_EQ(TableFilesIn(laptop_), sent);
        EXPECT_EQ(Result(), sent.size() == 1 ? GetResourceText(61, 211) : CountLine(int(sent.size())));
        EXPECT_FALSE(W().CommandCancel->isEnabled());
        EXPECT_TRUE(W().RightArrow->isEnabled());
    }
    EXPECT_EQ(AccountName(laptop_), QStringLiteral("Desktop"));
    // Cancel before the copy to the target: nothing leaves, the staged copy
    // stays.
    QDir(laptop_).removeRecursively();
    QDir().mkpath(laptop_);
    Open(SyncDevice::Laptop, SyncDirection::Send);
    const auto pending = HandheldProgress().RunPendingEvents;
    HandheldProgress().RunPendingEvents = [&pending] {
        HandheldState().AskToCancel = true;
        pending();
    };
    ToNetwork(SyncDevice::Laptop, laptop_);
    HandheldProgress().RunPendingEvents = pending;
    EXPECT_TRUE(TableFilesIn(laptop_).isEmpty());
    EXPECT_EQ(TableFilesIn(ProgramFolder() + QStringLiteral("/PDAs/Directory/Temp")), staged);
    // English converts nothing, and a send never touches the data folder.
    EXPECT_TRUE(conversions_.isEmpty()) << conversions_.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TableBytes(data_), before);
}

TEST_F(TransferFlowsTest, AFolderReceiveTakesTheSetAtOnceAfterABackup)
{
    device_folders::FillLaptop(laptop_, QStringLiteral("Laptop"));
    QFile::copy(laptop_ + QStringLiteral("/Accounts.pdb"), laptop_ + QStringLiteral("/notes.txt"));
    const FolderBytes before = TableBytes(data_);
    // A file of an earlier receive the same day goes first.
    QDir().mkpath(DayFolder("Directory"));
    QFile old(DayFolder("Directory") + QStringLiteral("/Stale.pdb"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_EQ(AccountName(data_), QStringLiteral("Laptop"));
    const QStringList arrived = TableFilesIn(DayFolder("Directory"));
    EXPECT_FALSE(arrived.contains(QStringLiteral("Stale.pdb")));
    EXPECT_FALSE(arrived.contains(QStringLiteral("RscHebrew.pdb")));
    EXPECT_TRUE(arrived.contains(QStringLiteral("p7.pdb")));
    EXPECT_EQ(Result(), CountLine(int(arrived.size())));
    EXPECT_TRUE(W().RightArrowText->isVisible());
    EXPECT_EQ(W().RightArrowText->text(), GetResourceText(61, 395));
    // The per-account table and the second set arrived; the language files
    // and the Sync table did not replace the program's own.
    EXPECT_TRUE(QFile::exists(data_ + QStringLiteral("/p7.pdb")));
    // (The program's own tables ship beside the data; they stay as they were.)
    const FolderBytes after = TableBytes(data_);
    for (const char* kept : {"RscHebrew.pdb", "RscRussian.pdb"}) {
        const QString name = QLatin1String(kept);
        EXPECT_EQ(after.value(name), before.value(name)) << kept;
        EXPECT_EQ(after.contains(name), before.contains(name)) << kept;
    }
    // Backup/Temp holds the folder as it was and restores as any backup,
    // the day folder what arrived, also after the new set changed (its files
    // and theirs may be one file under two names).
    const QString backup = ProgramFolder() + QStringLiteral("/Backup/Temp");
    EXPECT_TRUE(QFile::exists(backup + QLatin1Char('/') + QLatin1String(kBackupManifest)));
    const FolderBytes backedUp = TableBytes(backup);
    const FolderBytes received = TableBytes(DayFolder("Directory"));
    SetAccountName(data_, QStringLiteral("Changed"));
    ASSERT_TRUE(db::CheckpointDatabases(data_));
    ASSERT_EQ(AccountName(data_), QStringLiteral("Changed"));
    EXPECT_EQ(TableBytes(backup), backedUp);
    EXPECT_EQ(TableBytes(DayFolder("Directory")), received);
    QString problem;
    const QString copy = RestoreBackupCopy(backup, TempPath() + QStringLiteral("/Restored"), problem);
    ASSERT_FALSE(copy.isEmpty()) << problem.toStdString();
    EXPECT_EQ(AccountName(copy), QStringLiteral("Desktop"));
    EXPECT_EQ(TableBytes(backup).value(QStringLiteral("Accounts.pdb")), before.value(QStringLiteral("Accounts.pdb")));

    // BACKUP 2 leaves Backup/Temp alone.
    const FolderBytes kept = TableBytes(backup);
    device_folders::FillLaptop(laptop_, QStringLiteral("Second"));
    Open(SyncDevice::Laptop, SyncDirection::Receive, QStringLiteral("<BACKUP>2</BACKUP>"));
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_EQ(AccountName(data_), QStringLiteral("Second"));
    EXPECT_EQ(TableBytes(backup), kept);
}

// Each language: the staged copy converted as decided, the received files
// converted in staging alone, the language table once the set is in.
TEST_F(TransferFlowsTest, TransfersConvertByLanguageWhereTheyShould)
{
    struct Case {
        const char* language;
        const char* options;
        bool send;
        QStringList conversions;
        quint8 device = SyncDevice::Laptop;
    };
    device_folders::FillPalmUser(QStringLiteral("Dana"));
    SetRegValue(QStringLiteral("PalmDefUser"), QStringLiteral("Dana"));
    const QString day = QDir(DayFolder("Directory")).dirName();
    const Case cases[] = {
        // A left-to-right language other than Russian converts nothing.
        {"English", "", false, {}},
        {"English", "", true, {}, SyncDevice::Palm},
        // The target's language file (fetched, then removed from staging)
        // has no text 1000: 8-bit letters, not reversed.
        {"Hebrew", "", true, {QStringLiteral("99 1 0 0 in Temp")}},
        {"Hebrew", "<OPTEXT>2</OPTEXT><ETEXT>2</ETEXT>", true, {}},
        {"Hebrew", "<OPTEXT>1</OPTEXT><ETEXT>2</ETEXT>", true, {QStringLiteral("99 2 1 0 in Temp")}},
        {"Russian", "<ETEXT>2</ETEXT>", true, {}},
        {"Russian", "", true, {QStringLiteral("99 1 0 0 in Temp")}},
        {"Russian", "<ETEXT>1</ETEXT>", true, {QStringLiteral("99 2 0 0 in Temp")}, SyncDevice::Palm},
        {"Hebrew", "<OPTEXT>2</OPTEXT>", false, {QStringLiteral("99 2 0 0 in ") + day, QStringLiteral("0 2 0 1 in data")}},
        {"Russian", "", false, {QStringLiteral("99 2 0 0 in ") + day, QStringLiteral("0 2 0 1 in data")}},
        // Arabic and Persian: a folder send unchanged, a Palm send reversed
        // into 8-bit letters; receives reversed only on OPTEXT 1 (and on a
        // Palm, automatic too).
        {"Arabic", "", true, {}},
        {"Arabic", "", true, {QStringLiteral("99 1 1 0 in Temp")}, SyncDevice::Palm},
        {"Arabic", "", false, {QStringLiteral("99 2 0 0 in ") + day, QStringLiteral("0 2 0 1 in data")}},
        {"Arabic", "", false, {QStringLiteral("99 2 1 0 in ") + day, QStringLiteral("0 2 1 1 in data")}, SyncDevice::Palm},
        {"Persian", "<OPTEXT>2</OPTEXT>", true, {QStringLiteral("99 1 0 0 in Temp")}, SyncDevice::Palm},
        {"Persian", "<OPTEXT>1</OPTEXT>", false, {QStringLiteral("99 2 1 0 in ") + day, QStringLiteral("0 2 1 1 in data")}},
        {"Persian", "<OPTEXT>2</OPTEXT>", false, {QStringLiteral("99 2 0 0 in ") + day, QStringLiteral("0 2 0 1 in data")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(c.language), QLatin1String(c.options)).arg(c.send).arg(c.device).toStdString());
        if (Settings().LanguageName != QLatin1String(c.language)) {
            db::CloseDatabase(Language().LanguageTableHandle);
            Language().LanguageTableHandle = 0;
            table_test::OpenFixtureLanguage(QString::fromLatin1(c.language));
        }
        device_folders::FillLaptop(laptop_, QStringLiteral("Laptop"));
        conversions_.clear();
        Open(c.device, c.send ? SyncDirection::Send : SyncDirection::Receive, QString::fromLatin1(c.options));
        if (c.device == SyncDevice::Palm) {
            c.send ? ToMyPalm() : FromMyPalm();
        } else {
            c.send ? ToNetwork(SyncDevice::Laptop, laptop_) : FromNetwork(SyncDevice::Laptop, laptop_);
        }
        EXPECT_EQ(conversions_.join(QLatin1Char('|')).toStdString(), c.conversions.join(QLatin1Char('|')).toStdString());
    }
    // A received second set leaves the tables of the first as they were.
    const QStringList accounts = AccountRecords(data_);
    ASSERT_FALSE(accounts.isEmpty());
    QDir(laptop_).removeRecursively();
    device_folders::FillLaptop(laptop_, QStringLiteral("Set one"));
    Open(SyncDevice::Laptop, SyncDirection::Receive, QStringLiteral("<SYNCTYPE>1</SYNCTYPE>"));
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_EQ(TableFilesIn(DayFolder("Directory")).join(QLatin1Char(' ')).toStdString(), "CBNActionFields.pdb NActions.pdb");
    EXPECT_EQ(AccountRecords(data_), accounts);
}

TEST_F(TransferFlowsTest, ASendAndReceiveRoundTripThroughTheMenuAndWindow)
{
    // Send to the Laptop by the window: the folder typed on page 2, Next.
    Open(SyncDevice::Laptop, SyncDirection::Send);
    ASSERT_EQ(S().page, 2);
    W().SelectedDir->clear();
    QTest::keyClicks(W().SelectedDir, laptop_);
    QTest::mouseClick(W().RightArrow, Qt::LeftButton);
    Settle();
    EXPECT_EQ(AccountName(laptop_), QStringLiteral("Desktop"));
    SaveWidgetPicture(W(), QStringLiteral("transfer_send_laptop.png"));
    // The record changes here; the receive brings the sent one back.
    SetAccountName(data_, QStringLiteral("Changed"));
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    ASSERT_EQ(S().page, 2);
    EXPECT_EQ(W().SelectedDir->text(), laptop_);
    QTest::mouseClick(W().RightArrow, Qt::LeftButton);
    Settle();
    EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
    // The account list was refilled from the new set.
    QStringList accounts;
    for (int row = 0; row < Window().PopupList(2).count(); ++row) {
        accounts << Window().PopupList(2).text(row);
    }
    EXPECT_TRUE(accounts.join(QLatin1Char('|')).contains(QStringLiteral("Desktop"))) << accounts.join(QLatin1Char('|')).toStdString();
    SaveWidgetPicture(W(), QStringLiteral("transfer_receive_laptop.png"));
}

// Each device through the File menu and the window's Next: send, change the
// record here, receive the sent set back.
TEST_F(TransferFlowsTest, EveryDeviceRoundTripsThroughTheMenuAndWindow)
{
    const QString pocketPc = device_folders::FillPocketPc();
    const QString phone = device_folders::FillPhone();
    const QString nokia = device_folders::FillNokia();
    const QString palmUser = device_folders::FillPalmUser(QStringLiteral("Dana"));
    SetRegValue(QStringLiteral("PalmDefUser"), QStringLiteral("Dana"));
    struct Case {
        quint8 device;
        QString typed;      // the folder typed on page 2; empty: the grid's or the Palm user
        QString sentTo;     // where the sent Accounts table lies
    };
    const Case cases[] = {
        {SyncDevice::P800, QString(), phone},
        {SyncDevice::PocketPC, QString(), pocketPc},
        {SyncDevice::Palm, QString(), palmUser + QStringLiteral("/Install")},
        {SyncDevice::Laptop, laptop_, laptop_},
        {SyncDevice::Nokia, nokia, nokia},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.device));
        for (const QString& name : TableFilesIn(c.sentTo)) {
            QFile::remove(c.sentTo + QLatin1Char('/') + name);
        }
        SetAccountName(data_, QStringLiteral("Sent %1").arg(c.device));
        for (quint8 direction : {SyncDirection::Send, SyncDirection::Receive}) {
            Open(c.device, direction);
            StartMSymbian();
            ASSERT_EQ(S().page, 2);
            if (!c.typed.isEmpty()) {
                W().SelectedDir->clear();
                QTest::keyClicks(W().SelectedDir, c.typed);
            }
            QTest::mouseClick(W().RightArrow, Qt::LeftButton);
            Settle();
            EXPECT_EQ(S().page, kTransferPage);
            const QString suffix = direction == SyncDirection::Send ? QStringLiteral("send") : QStringLiteral("receive");
            SaveWidgetPicture(W(), QStringLiteral("transfer_%1_%2.png").arg(suffix).arg(c.device));
            if (direction == SyncDirection::Send) {
                EXPECT_EQ(AccountName(c.sentTo), QStringLiteral("Sent %1").arg(c.device));
                SetAccountName(data_, QStringLiteral("Changed"));
                if (c.device == SyncDevice::Palm) {
                    // The HotSync: the queued files reach the Palm's backup.
                    for (const QString& name : TableFilesIn(c.sentTo)) {
                        QFile::remove(palmUser + QStringLiteral("/Backup/") + name);
                        QFile::copy(c.sentTo + QLatin1Char('/') + name, palmUser + QStringLiteral("/Backup/") + name);
                    }
                }
            }
        }
        EXPECT_EQ(AccountName(data_), QStringLiteral("Sent %1").arg(c.device));
        EXPECT_TRUE(W().RightArrowText->isVisible());
    }
}

// Every way a receive can fail leaves the data folder as it was.
TEST_F(TransferFlowsTest, AReceiveThatFailsLeavesTheDataFolderAsItWas)
{
    device_folders::FillLaptop(laptop_, QStringLiteral("Laptop"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;  // the start of one message shown, empty: none
    };
    std::unique_ptr<RefusingEnv> env;
    const Case cases[] = {
        {"a copy failing in mid-set",
         [] { FlowBackEnds().MakeFolderTransfer = [] { return std::make_unique<DuringCopy>(3, true, nullptr); }; },
         "pc-> couldn't copy "},
        {"cancel",
         [] {
             FlowBackEnds().MakeFolderTransfer = [] {
                 return std::make_unique<DuringCopy>(2, false, [] { HandheldState().AskToCancel = true; });
             };
         },
         "pc-> couldn't copy "},
        {"Back to page 2",
         [this] {
             FlowBackEnds().MakeFolderTransfer = [this] {
                 return std::make_unique<DuringCopy>(2, false,
                                                     [this] { QTest::mouseClick(W().LeftArrow, Qt::LeftButton); });
             };
         },
         "pc-> couldn't copy "},
        {"a damaged table in the set",
         [this] {
             QFile file(laptop_ + QStringLiteral("/Persons.pdb"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(300, 'x'));
         },
         ""},
        {"Backup/Temp failing",
         [&env] {
             env = std::make_unique<RefusingEnv>(QStringList{QStringLiteral("Accounts.pdb")}, QStringList{});
             db::SetStoreEnv(env.get());
         },
         "Couldn't copy "},
        {"the replacement failing at its second file",
         [&env] {
             env = std::make_unique<RefusingEnv>(QStringList{}, QStringList{QStringLiteral("Actions.pdb")});
             db::SetStoreEnv(env.get());
         },
         "pc-> couldn't copy "},
    };
    const FolderBytes before = TableBytes(data_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_folders::FillLaptop(laptop_, QStringLiteral("Laptop"));
        Open(SyncDevice::Laptop, SyncDirection::Receive);
        c.arrange();
        messages_.Clear();
        FromNetwork(SyncDevice::Laptop, laptop_);
        db::SetStoreEnv(nullptr);
        InstallTransferFlows();
        EXPECT_EQ(TableBytes(data_), before);
        EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
        EXPECT_FALSE(QDir(data_ + QStringLiteral("/.replacing")).exists());
        if (*c.message != 0) {
            ASSERT_FALSE(messages_.Texts().isEmpty());
            EXPECT_TRUE(messages_.Texts().last().startsWith(QLatin1String(c.message)))
                << messages_.Texts().last().toStdString();
        } else {
            EXPECT_FALSE(messages_.Texts().isEmpty());
        }
        EXPECT_FALSE(BackupRestore().CopyRunning);
    }
}

// While a receive copies, the data folder is held as a backup holds it: the
// File menu's items that would change it are disabled, a sync row coming due
// is sent and a site reply imported only after it; all come back after.
TEST_F(TransferFlowsTest, AReceiveHoldsTheDataFolderWhileItCopies)
{
    device_folders::FillLaptop(laptop_, QStringLiteral("Laptop"));
    const QStringList items{QStringLiteral("OpenFolder"), QStringLiteral("NewFolder"), QStringLiteral("Backup"),
                            QStringLiteral("Restore"),    QStringLiteral("EraseAll"),  QStringLiteral("GetFromPDA"),
                            QStringLiteral("WriteToPDA")};
    // The scheduler's runs and the finish steps, each with whether the data
    // folder was held then.
    QList<bool> schedulerRuns;
    QList<bool> finishSteps;
    ShellServices().SchedulerRun = [&] { schedulerRuns << BackupRestore().CopyRunning; };
    ShellServices().FinishRun = [&] { finishSteps << BackupRestore().CopyRunning; };
    Window().AFTimerSync.SetInterval(1000);
    Window().AFTimerSync.SetEnabled(true);
    QStringList enabledDuring;
    bool heldDuring = false;
    FlowBackEnds().MakeFolderTransfer = [&] {
        return std::make_unique<DuringCopy>(2, false, [&] {
            heldDuring = BackupRestore().CopyRunning;
            for (const QString& item : items) {
                if (Window().MenuItem(item)->isEnabled()) {
                    enabledDuring << item;
                }
            }
            // The scheduler's tick comes due, a site reply arrives.
            timers_.Advance(1000);
            OnSitePageLoaded(1, platform::SiteReply{});
        });
    };
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_TRUE(heldDuring);
    EXPECT_EQ(enabledDuring.join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_FALSE(BackupRestore().CopyRunning);
    for (const QString& item : items) {
        EXPECT_TRUE(Window().MenuItem(item)->isEnabled()) << item.toStdString();
    }
    EXPECT_EQ(AccountName(data_), QStringLiteral("Laptop"));
    EXPECT_TRUE(schedulerRuns.isEmpty());
    EXPECT_TRUE(finishSteps.isEmpty());
    // A second after the receive both run, the data folder free.
    timers_.Advance(1000);
    EXPECT_EQ(schedulerRuns, QList<bool>{false});
    EXPECT_EQ(finishSteps, QList<bool>{false});
}

// The Pocket PC's and the Palm's receives failing in mid-set (the device
// file that cannot be opened; the day folder's copy that cannot be
// written): nothing taken, the result counting the files that arrived.
TEST_F(TransferFlowsTest, APocketPcOrPalmReceiveFailingInMidSetTakesNothing)
{
    device_folders::FillPocketPc(QStringLiteral("Pocket PC"));
    device_folders::FillPalmUser(QStringLiteral("Dana"));
    SetRegValue(QStringLiteral("PalmDefUser"), QStringLiteral("Dana"));
    const FolderBytes before = TableBytes(data_);
    const QString failing = QStringLiteral("Persons.pdb");

    platform::PocketPcFaults& faults = HandheldState().PocketPc->Faults();
    faults.failCreate = true;
    faults.failCreateName = failing;
    Open(SyncDevice::PocketPC, SyncDirection::Receive);
    messages_.Clear();
    FromMyWindowsMobile();
    faults = platform::PocketPcFaults{};
    EXPECT_EQ(TableBytes(data_), before);
    const QStringList arrived = TableFilesIn(DayFolder("PocketPC"));
    EXPECT_FALSE(arrived.contains(failing));
    EXPECT_GT(arrived.size(), 1);
    EXPECT_EQ(Result(), CountLine(int(arrived.size())));
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().last().startsWith(QStringLiteral("pc-> couldn't copy ") + failing))
        << messages_.Texts().last().toStdString();
    EXPECT_FALSE(BackupRestore().CopyRunning);
    SaveWidgetPicture(W(), QStringLiteral("transfer_receive_pocketpc_failed.png"));

    RefusingEnv env(QStringList{failing}, QStringList{});
    db::SetStoreEnv(&env);
    Open(SyncDevice::Palm, SyncDirection::Receive);
    messages_.Clear();
    FromMyPalm();
    db::SetStoreEnv(nullptr);
    EXPECT_EQ(TableBytes(data_), before);
    const QStringList copied = TableFilesIn(DayFolder("Palm"));
    EXPECT_FALSE(copied.contains(failing));
    EXPECT_GT(copied.size(), 1);
    EXPECT_EQ(W().Label1->text(), CountLine(int(copied.size())));
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("Couldn't copy ") + failing});
    SaveWidgetPicture(W(), QStringLiteral("transfer_receive_palm_failed.png"));
    EXPECT_FALSE(BackupRestore().CopyRunning);
    EXPECT_FALSE(QDir(data_ + QStringLiteral("/.replacing")).exists());
}

TEST_F(TransferFlowsTest, AFolderAnotherProgramHoldsOrThatIsNoFolderIsRefused)
{
    device_folders::FillLaptop(laptop_, QStringLiteral("Laptop"));
    const FolderBytes before = TableBytes(data_);
    {
        OtherHolder holder(laptop_);
        ASSERT_TRUE(holder.held_);
        for (quint8 direction : {SyncDirection::Send, SyncDirection::Receive}) {
            SCOPED_TRACE(direction);
            const FolderBytes target = TableBytes(laptop_);
            Open(SyncDevice::Laptop, direction);
            messages_.Clear();
            direction == SyncDirection::Send ? ToNetwork(SyncDevice::Laptop, laptop_)
                                             : FromNetwork(SyncDevice::Laptop, laptop_);
            ASSERT_EQ(messages_.Texts().size(), 1);
            EXPECT_TRUE(messages_.Texts()[0].contains(QStringLiteral("in use by another running program")));
            EXPECT_EQ(TableBytes(laptop_), target);
        }
    }
    for (const QString& text : {QStringLiteral("relative/folder"), TempPath() + QStringLiteral("/missing")}) {
        messages_.Clear();
        Open(SyncDevice::Laptop, SyncDirection::Send);
        ToNetwork(SyncDevice::Laptop, text);
        ASSERT_EQ(messages_.Texts().size(), 1);
        EXPECT_TRUE(messages_.Texts()[0].contains(QStringLiteral("is not a folder")));
    }
    EXPECT_FALSE(QDir(TempPath() + QStringLiteral("/missing")).exists());
    // A phone path for the Nokia lies below its folder.
    const QString nokia = device_folders::FillNokia(QStringLiteral("Nokia"));
    QString folder;
    ASSERT_TRUE(DesktopFolderOfTarget(SyncDevice::Nokia, QStringLiteral("C:\\"), folder) ||
                QDir().mkpath(DeviceFolder(SyncDevice::Nokia) + QStringLiteral("/C")));
    QDir().mkpath(DeviceFolder(SyncDevice::Nokia) + QStringLiteral("/C/Data"));
    ASSERT_TRUE(DesktopFolderOfTarget(SyncDevice::Nokia, QStringLiteral("C:\\Data\\"), folder));
    EXPECT_EQ(QDir::cleanPath(folder), DeviceFolder(SyncDevice::Nokia) + QStringLiteral("/C/Data"));
    EXPECT_FALSE(DesktopFolderOfTarget(SyncDevice::Nokia, QStringLiteral("C:\\..\\..\\"), folder));
    EXPECT_FALSE(DesktopFolderOfTarget(SyncDevice::Laptop, QStringLiteral("C:\\Data\\"), folder));
    EXPECT_TRUE(DesktopFolderOfTarget(SyncDevice::Nokia, nokia, folder));
    EXPECT_EQ(TableBytes(data_), before);
}

TEST_F(TransferFlowsTest, PocketPcSendAndReceiveThroughTheStandIn)
{
    const QString remote = device_folders::FillPocketPc(QStringLiteral("Pocket PC"));
    for (const QString& name : TableFilesIn(remote)) {
        QFile::remove(remote + QLatin1Char('/') + name);
    }
    Open(SyncDevice::PocketPC, SyncDirection::Send);
    ToMyWindowsMobile();
    EXPECT_EQ(AccountName(remote), QStringLiteral("Desktop"));
    EXPECT_TRUE(W().RightArrow->isEnabled());
    EXPECT_FALSE(IsRAPIConnected());
    // Nothing written: another program folder is asked for; the same answer
    // ends the send.
    HandheldState().PocketPc->Faults().failCreate = true;
    QStringList asked;
    Shell().AskText = [&asked](const QString&, const QString&, const QString& proposed) {
        asked << proposed;
        return proposed;
    };
    Open(SyncDevice::PocketPC, SyncDirection::Send);
    ToMyWindowsMobile();
    EXPECT_EQ(asked, QStringList{kPocketPcDefaultFolder});
    EXPECT_EQ(Result(), CountLine(0));
    HandheldState().PocketPc->Faults().failCreate = false;

    // Receive the device's own set back.
    device_folders::FillPocketPc(QStringLiteral("Pocket PC"));
    Open(SyncDevice::PocketPC, SyncDirection::Receive);
    FromMyWindowsMobile();
    EXPECT_EQ(AccountName(data_), QStringLiteral("Pocket PC"));
    EXPECT_TRUE(QFile::exists(DayFolder("PocketPC") + QStringLiteral("/Accounts.pdb")));
    SaveWidgetPicture(W(), QStringLiteral("transfer_receive_pocketpc.png"));
}

TEST_F(TransferFlowsTest, PalmSendQueuesTheSetAndReceiveTakesTheBackup)
{
    const QString user = device_folders::FillPalmUser(QStringLiteral("Dana"), QStringLiteral("Palm Dana"));
    SetRegValue(QStringLiteral("PalmDefUser"), QStringLiteral("Dana"));
    Open(SyncDevice::Palm, SyncDirection::Send, QStringLiteral("<SYNCTYPE>1</SYNCTYPE>"));
    ASSERT_EQ(S().page, 2);
    ToMyPalm();
    EXPECT_EQ(S().page, kTransferPage);
    EXPECT_EQ(TableFilesIn(user + QStringLiteral("/Install")).join(QLatin1Char(' ')).toStdString(),
              "CBNActionFields.pdb NActionCategories.pdb NActionPersons.pdb NActions.pdb");
    // Queued already: removed and queued again, no failure; another result
    // is a failure, all named in one message.
    messages_.Clear();
    Open(SyncDevice::Palm, SyncDirection::Send, QStringLiteral("<SYNCTYPE>1</SYNCTYPE>"));
    ToMyPalm();
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    HandheldState().Palm->ForcedInstallResult = 3;
    Open(SyncDevice::Palm, SyncDirection::Send, QStringLiteral("<SYNCTYPE>1</SYNCTYPE>"));
    ToMyPalm();
    EXPECT_EQ(messages_.Texts().join(QLatin1Char('|')).toStdString(),
              "Palm-> couldn't copy CBNActionFields.pdb, NActionCategories.pdb, NActionPersons.pdb, NActions.pdb");
    HandheldState().Palm->ForcedInstallResult.reset();

    Open(SyncDevice::Palm, SyncDirection::Receive);
    FromMyPalm();
    EXPECT_EQ(AccountName(data_), QStringLiteral("Palm Dana"));
    EXPECT_TRUE(W().Finish->isVisible());
    EXPECT_TRUE(QFile::exists(DayFolder("Palm") + QStringLiteral("/Accounts.pdb")));
}

TEST_F(TransferFlowsTest, PhoneSendAndReceiveWaitOnTheManualTimer)
{
    const QString phone = device_folders::FillPhone(QStringLiteral("P800"));
    for (const QString& name : TableFilesIn(phone)) {
        QFile::remove(phone + QLatin1Char('/') + name);
    }
    Open(SyncDevice::P800, SyncDirection::Send);
    StartMSymbian();
    ToNetwork(SyncDevice::P800, kPhoneDefaultFolder);
    EXPECT_EQ(AccountName(phone), QStringLiteral("Desktop"));
    EXPECT_EQ(S().WriteToP800TargetNumOfFiles, qint32(TableFilesIn(phone).size()));

    device_folders::FillPhone(QStringLiteral("P800"));
    // One file never completes: the receive takes nothing.
    const FolderBytes before = TableBytes(data_);
    HandheldState().Symbian->Faults().completionError = 1;
    HandheldState().Symbian->Faults().completionErrorNames = QStringList{QStringLiteral("Persons.pdb")};
    Open(SyncDevice::P800, SyncDirection::Receive);
    FromNetwork(SyncDevice::P800, kPhoneDefaultFolder);
    EXPECT_EQ(TableBytes(data_), before);
    EXPECT_NE(Result(), QString());
    HandheldState().Symbian->Faults().completionError = 0;
    Open(SyncDevice::P800, SyncDirection::Receive);
    FromNetwork(SyncDevice::P800, kPhoneDefaultFolder);
    EXPECT_EQ(AccountName(data_), QStringLiteral("P800"));
}

}  // namespace

namespace {

// A table file made apart and copied as plain bytes to path: the table name
// its header holds and the layout given, whatever the file is called.
void WriteTableFile(const QString& path, const QString& tableName, const QString& schema)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const db::Handle h = db::CreateDatabase(scratch.filePath(QStringLiteral("t")), db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, tableName, schema));
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases(scratch.path()));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(scratch.filePath(QStringLiteral("t.pdb")), path));
}

// The Persons table's file copied over the Accounts table's, as a device or a
// mix-up of files leaves it.
void PutPersonsUnderAccountsName(const QString& folder)
{
    QFile::remove(folder + QStringLiteral("/Accounts.pdb"));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/Persons.pdb"), folder + QStringLiteral("/Accounts.pdb")));
}

// The real file system; the Actions table of the folder under the given
// path cannot be written in place (its journal and its fold are refused),
// though files are still copied and renamed in.
class ActionsUnwritable : public db::PosixStoreEnv {
public:
    explicit ActionsUnwritable(QString under) : under_(std::move(under)) {}
    db::EnvStatus OpenForWrite(const std::string& path, CreateMode mode, std::unique_ptr<db::EnvFile>& file) override
    {
        const QString p = QString::fromStdString(path);
        const bool inPlace = p.startsWith(under_) && !p.contains(QStringLiteral("/.staging-")) &&
                             !p.contains(QStringLiteral("/.replacing/")) &&
                             (p.endsWith(QStringLiteral("/Actions.pdb.jnl")) ||
                              p.endsWith(QStringLiteral("/Actions.pdb.tmp")));
        return inPlace ? EIO : db::PosixStoreEnv::OpenForWrite(path, mode, file);
    }

private:
    QString under_;
};

// An Actions table with two actions out of the order the start keeps them
// in, so that the start must write it.
void WriteUnsortedActions(const QString& path)
{
    QTemporaryDir scratch;
    const db::Handle h = db::CreateDatabase(scratch.filePath(QStringLiteral("Actions")), db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, QStringLiteral("Actions"), ActionsSchema));
    for (const auto& [id, day] : {std::pair{1, 46000.0}, std::pair{2, 45000.0}}) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, qint32(id)));
        ASSERT_TRUE(db::SetField(h, 1, day));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    db::CloseDatabase(h);
    ASSERT_TRUE(db::CheckpointDatabases(scratch.path()));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(scratch.filePath(QStringLiteral("Actions.pdb")), path));
}

}  // namespace

// A set whose Accounts.pdb holds another table, through every back end: the
// set is refused whole before anything is replaced, the message names the
// file, and the program goes on.
TEST_F(TransferFlowsTest, ASetWithAForeignTableIsRefusedWholeThroughEveryBackEnd)
{
    SetRegValue(QStringLiteral("PalmDefUser"), QStringLiteral("Dana"));
    struct Case {
        const char* name;
        quint8 device;
        std::function<QString()> fill;  // fills the device, answers the folder of its set
    };
    const Case cases[] = {
        {"folder", SyncDevice::Laptop, [this] { return device_folders::FillLaptop(laptop_); }},
        {"Pocket PC", SyncDevice::PocketPC, [] { return device_folders::FillPocketPc(); }},
        {"Palm", SyncDevice::Palm,
         [] { return device_folders::FillPalmUser(QStringLiteral("Dana")) + QStringLiteral("/Backup"); }},
        {"phone", SyncDevice::P800, [] { return device_folders::FillPhone(); }},
    };
    const FolderBytes before = TableBytes(data_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutPersonsUnderAccountsName(c.fill());
        Open(c.device, SyncDirection::Receive);
        StartMSymbian();
        messages_.Clear();
        ASSERT_NO_THROW({
            switch (c.device) {
            case SyncDevice::PocketPC: FromMyWindowsMobile(); break;
            case SyncDevice::Palm: FromMyPalm(); break;
            case SyncDevice::P800: FromNetwork(c.device, kPhoneDefaultFolder); break;
            default: FromNetwork(c.device, laptop_); break;
            }
        });
        EXPECT_EQ(TableBytes(data_), before);
        EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
        ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages_.Texts()[0], GetResourceText(61, 781) + QStringLiteral(" Accounts.pdb"));
        EXPECT_FALSE(BackupRestore().CopyRunning);
        // The program goes on with its own tables.
        EXPECT_FALSE(IsTableDamaged(QStringLiteral("Accounts")));
    }
}

// A received set holding one table under two letter cases, and a backup
// holding the same: refused whole before anything is replaced or asked,
// both files named. The received "accounts.pdb" once took the place of the
// user's Accounts table while the rest stayed theirs.
TEST_F(TransferFlowsTest, TwoFilesForOneTableAreRefusedWholeNamingBoth)
{
    const QString other = device_folders::FillLaptop(TempPath() + QStringLiteral("/other"), QStringLiteral("Other"));
    device_folders::FillLaptop(laptop_);
    ASSERT_TRUE(QFile::copy(other + QStringLiteral("/Accounts.pdb"), laptop_ + QStringLiteral("/accounts.pdb")));
    const FolderBytes before = TableBytes(data_);
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    messages_.Clear();
    ASSERT_NO_THROW(FromNetwork(SyncDevice::Laptop, laptop_));
    EXPECT_EQ(TableBytes(data_), before);
    EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
    ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages_.Texts()[0].endsWith(QStringLiteral("name one table: Accounts.pdb and accounts.pdb")))
        << messages_.Texts()[0].toStdString();

    QString problem;
    EXPECT_TRUE(RestoreBackupCopy(laptop_, TempPath() + QStringLiteral("/Restored"), problem).isEmpty());
    EXPECT_EQ(problem, QStringLiteral("Couldn't restore this backup: Accounts.pdb and accounts.pdb name one table."));
    EXPECT_FALSE(QDir(TempPath() + QStringLiteral("/Restored")).exists() &&
                 !QDir(TempPath() + QStringLiteral("/Restored")).isEmpty());
}

// A table that passes the look at the received files but fails the
// verification in place (its sort cannot be written) has the replacement
// rolled back instead of ending the program.
TEST_F(TransferFlowsTest, ATableThatFailsVerificationInPlaceRollsTheReplacementBack)
{
    device_folders::FillLaptop(laptop_);
    WriteUnsortedActions(laptop_ + QStringLiteral("/Actions.pdb"));
    const FolderBytes before = TableBytes(data_);
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    messages_.Clear();
    {
        ActionsUnwritable env(data_ + QLatin1Char('/'));
        ScopedStoreEnv scoped(&env);
        ASSERT_NO_THROW(FromNetwork(SyncDevice::Laptop, laptop_)) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(TableBytes(data_), before);
    EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
    EXPECT_FALSE(QDir(data_ + QStringLiteral("/.replacing")).exists());
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().last().startsWith(QStringLiteral("pc-> couldn't copy ")))
        << messages_.Texts().last().toStdString();
    EXPECT_TRUE(messages_.Texts().last().contains(QStringLiteral("Actions.pdb")));
    EXPECT_FALSE(IsTableDamaged(QStringLiteral("Accounts")));
    // The next receive of a sound set is taken.
    device_folders::FillLaptop(laptop_, QStringLiteral("Sound"));
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_EQ(AccountName(data_), QStringLiteral("Sound"));
}

// A backup whose Accounts.pdb holds another table is not restored.
TEST_F(TransferFlowsTest, ABackupWithAForeignTableIsNotRestored)
{
    const QString backup = device_folders::FillLaptop(TempPath() + QStringLiteral("/backup"));
    PutPersonsUnderAccountsName(backup);
    QString problem;
    EXPECT_TRUE(RestoreBackupCopy(backup, TempPath() + QStringLiteral("/Restored"), problem).isEmpty());
    EXPECT_TRUE(problem.contains(QStringLiteral("Accounts.pdb is damaged or not a table"))) << problem.toStdString();
}

// A table file that names its table but holds a layout that table never
// had: the file, the table its header names, the layout.
struct LayoutCase {
    const char* what;
    QString file;
    QString table;
    QString schema;
    bool everyDevice;  // a table every device's set holds, not only a folder's
};

QList<LayoutCase> ForeignLayouts()
{
    QString payments = PaymentsSchema;
    payments.replace(QStringLiteral("PaymentAmount double"), QStringLiteral("PaymentAmount string"));
    return {
        {"another table's layout", QStringLiteral("Accounts.pdb"), QStringLiteral("Accounts"), PersonsSchema, true},
        {"another table's layout, as many fields", QStringLiteral("CBAccountFields.pdb"),
         QStringLiteral("CBAccountFields"), UserCategoriesSchema, true},
        {"a layout of fields the table never had", QStringLiteral("Actions.pdb"), QStringLiteral("Actions"),
         ActionCategoriesSchema, true},
        {"a series table in the balances' layout", QStringLiteral("R1.pdb"), QStringLiteral("R1"), BalancesSchema,
         false},
        {"one field of another type", QStringLiteral("p7.pdb"), QStringLiteral("p7"), payments, false},
    };
}

// Accounts as the program wrote it before its last fields were added.
QString EarlierAccountsLayout()
{
    return AccountsSchema.section(QLatin1Char(','), 0, 19);
}

qint32 FieldCountOf(const QString& path)
{
    const db::Handle h = db::OpenDatabase(path.chopped(4), db::ModeRead);
    const qint32 count = h == 0 ? -1 : db::FieldCount(h);
    db::CloseDatabase(h);
    return count;
}

// A set holding a file that names its table but not that table's layout is
// refused whole through every back end before anything is replaced, naming
// the file; the program goes on with its own tables.
TEST_F(TransferFlowsTest, ASetWithATableOfAForeignLayoutIsRefusedWholeThroughEveryBackEnd)
{
    SetRegValue(QStringLiteral("PalmDefUser"), QStringLiteral("Dana"));
    struct BackEnd {
        const char* name;
        quint8 device;
        std::function<QString()> fill;
        std::function<void()> receive;
    };
    const BackEnd backEnds[] = {
        {"folder", SyncDevice::Laptop, [this] { return device_folders::FillLaptop(laptop_); },
         [this] { FromNetwork(SyncDevice::Laptop, laptop_); }},
        {"Pocket PC", SyncDevice::PocketPC, [] { return device_folders::FillPocketPc(); },
         [] { FromMyWindowsMobile(); }},
        {"Palm", SyncDevice::Palm,
         [] { return device_folders::FillPalmUser(QStringLiteral("Dana")) + QStringLiteral("/Backup"); },
         [] { FromMyPalm(); }},
        {"phone", SyncDevice::P800, [] { return device_folders::FillPhone(); },
         [] { FromNetwork(SyncDevice::P800, kPhoneDefaultFolder); }},
    };
    const FolderBytes before = TableBytes(data_);
    for (const BackEnd& b : backEnds) {
        for (const LayoutCase& c : ForeignLayouts()) {
            if (b.device != SyncDevice::Laptop && !c.everyDevice) {
                continue;
            }
            SCOPED_TRACE(std::string(b.name) + ": " + c.what);
            const QString folder = b.fill();
            WriteTableFile(folder + QLatin1Char('/') + c.file, c.table, c.schema);
            Open(b.device, SyncDirection::Receive);
            StartMSymbian();
            messages_.Clear();
            ASSERT_NO_THROW(b.receive());
            EXPECT_EQ(TableBytes(data_), before);
            EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
            ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(messages_.Texts()[0], GetResourceText(61, 781) + QLatin1Char(' ') + c.file);
            EXPECT_FALSE(QDir(data_ + QStringLiteral("/.replacing")).exists());
            EXPECT_TRUE(NotedTableDamage().isEmpty());
        }
    }
}

// An earlier layout of a table the program rebuilds is no foreign one: the
// set is taken and the table rebuilt into the current layout.
TEST_F(TransferFlowsTest, ASetWithAnEarlierLayoutIsTakenAndRebuilt)
{
    device_folders::FillLaptop(laptop_);
    WriteTableFile(laptop_ + QStringLiteral("/Accounts.pdb"), QStringLiteral("Accounts"), EarlierAccountsLayout());
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    messages_.Clear();
    ASSERT_NO_THROW(FromNetwork(SyncDevice::Laptop, laptop_));
    EXPECT_EQ(FieldCountOf(data_ + QStringLiteral("/Accounts.pdb")), 26)
        << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(IsTableDamaged(QStringLiteral("Accounts")));
}

// Restored through the File menu's road, a backup holding a table of a
// foreign layout is refused before the switch, naming the file: the
// program goes on with its folder as it was and no restored copy is left.
TEST_F(TransferFlowsTest, ABackupWithATableOfAForeignLayoutIsNotRestoredAndTheProgramGoesOn)
{
    const FolderBytes before = TableBytes(data_);
    int n = 0;
    for (const LayoutCase& c : ForeignLayouts()) {
        SCOPED_TRACE(c.what);
        const QString backup = TempPath() + QStringLiteral("/backup%1").arg(++n);
        QStringList failed;
        ASSERT_TRUE(BackupDataFolder(data_, backup, failed)) << failed.join(QLatin1Char(' ')).toStdString();
        // A hand copy: the manifest would refuse any changed file by its sum.
        ASSERT_TRUE(QFile::remove(backup + QLatin1Char('/') + kBackupManifest));
        WriteTableFile(backup + QLatin1Char('/') + c.file, c.table, c.schema);
        messages_.Clear();
        ASSERT_NO_THROW(EXPECT_FALSE(RestoreChosenBackup(backup)));
        EXPECT_EQ(DataStore().DataFolder, data_);
        EXPECT_EQ(TableBytes(data_), before);
        ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages_.Texts()[0], QStringLiteral("Couldn't restore this backup: ") + c.file +
                                            QStringLiteral(" is damaged or not a table of Coinharbor."));
        EXPECT_TRUE(QDir(ProgramFolder() + QStringLiteral("/Restored"))
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
    EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
    // The earlier layout of a table the start rebuilds restores.
    const QString backup = TempPath() + QStringLiteral("/earlier");
    QStringList failed;
    ASSERT_TRUE(BackupDataFolder(data_, backup, failed));
    ASSERT_TRUE(QFile::remove(backup + QLatin1Char('/') + kBackupManifest));
    WriteTableFile(backup + QStringLiteral("/Accounts.pdb"), QStringLiteral("Accounts"), EarlierAccountsLayout());
    messages_.Clear();
    ASSERT_TRUE(RestoreChosenBackup(backup)) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(FieldCountOf(DataStore().DataFolder + QStringLiteral("/Accounts.pdb")), 26);
}

// A restored copy that passes the look at its files but fails the start-up's
// verification in place (a sort that cannot be written) is not switched to:
// the program goes on with its own folder and the copy is removed.
TEST_F(TransferFlowsTest, ARestoredCopyThatFailsVerificationIsNotSwitchedTo)
{
    const QString backup = TempPath() + QStringLiteral("/unsorted");
    QStringList failed;
    ASSERT_TRUE(BackupDataFolder(data_, backup, failed));
    ASSERT_TRUE(QFile::remove(backup + QLatin1Char('/') + kBackupManifest));
    WriteUnsortedActions(backup + QStringLiteral("/Actions.pdb"));
    const FolderBytes before = TableBytes(data_);
    ActionsUnwritable env(ProgramFolder() + QStringLiteral("/Restored/"));
    ScopedStoreEnv scoped(&env);
    messages_.Clear();
    ASSERT_NO_THROW(EXPECT_FALSE(RestoreChosenBackup(backup)));
    EXPECT_EQ(DataStore().DataFolder, data_);
    EXPECT_EQ(TableBytes(data_), before);
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts().last().startsWith(QStringLiteral("Couldn't restore this backup: ")))
        << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QDir(ProgramFolder() + QStringLiteral("/Restored"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
    // The program goes on with its own tables.
    EXPECT_EQ(AccountName(data_), QStringLiteral("Desktop"));
    EXPECT_TRUE(NotedTableDamage().isEmpty());
}

// Table files named in capitals, as devices write them, are found and
// taken like any other; the data folder opens them where they stand.
TEST_F(TransferFlowsTest, TableFilesNamedInCapitalsAreReceived)
{
    device_folders::FillLaptop(laptop_, QStringLiteral("Capitals"));
    for (const QString& name : TableFilesIn(laptop_)) {
        ASSERT_TRUE(QFile::rename(laptop_ + QLatin1Char('/') + name, laptop_ + QLatin1Char('/') + name.toUpper()));
    }
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    messages_.Clear();
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_EQ(AccountName(data_), QStringLiteral("Capitals")) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    // Taken under the data folder's own names where it had the table.
    EXPECT_TRUE(QFile::exists(data_ + QStringLiteral("/Accounts.pdb")));
    EXPECT_FALSE(QFile::exists(data_ + QStringLiteral("/ACCOUNTS.PDB")));
    // A table the data folder did not have keeps the device's name and opens.
    EXPECT_TRUE(QFile::exists(data_ + QStringLiteral("/R1.PDB")));
    const db::Handle h = db::OpenDatabase(data_ + QStringLiteral("/R1"), db::ModeRead);
    EXPECT_GT(h, 0);
    db::CloseDatabase(h);
}

// The receive says that it replaces the household's data, after its backup,
// and asks first: Cancel replaces nothing.
TEST_F(TransferFlowsTest, AReceiveAsksBeforeItReplacesTheData)
{
    device_folders::FillLaptop(laptop_);
    const FolderBytes before = TableBytes(data_);
    const QString backup = ProgramFolder() + QStringLiteral("/Backup/Temp");
    Open(SyncDevice::Laptop, SyncDirection::Receive);
    messages_.Clear();
    messages_.QueueAnswer(platform::IdCancel);
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_EQ(TableBytes(data_), before);
    ASSERT_EQ(messages_.Texts().size(), 1);
    int taken = 0;
    for (const QString& name : TableFilesIn(DayFolder("Directory"))) {
        taken += !name.startsWith(QStringLiteral("Rsc")) && name != QStringLiteral("Sync.pdb") && IsProgramDataFile(name);
    }
    ASSERT_GT(taken, 1);
    EXPECT_EQ(messages_.Texts()[0], TextX(GetResourceText(61, 782), taken) + QLatin1Char(' ') +
                                        GetResourceText(61, 783) + QLatin1Char(' ') + backup + QStringLiteral(". ") +
                                        GetResourceText(61, 784));
    // The backup was made and checked before the question.
    EXPECT_TRUE(QFile::exists(backup + QLatin1Char('/') + QLatin1String(kBackupManifest)));
    EXPECT_EQ(TableBytes(backup).value(QStringLiteral("Accounts.pdb")), before.value(QStringLiteral("Accounts.pdb")));
    // Without a backup the question says nothing of one; OK takes the set.
    Open(SyncDevice::Laptop, SyncDirection::Receive, QStringLiteral("<BACKUP>2</BACKUP>"));
    messages_.Clear();
    FromNetwork(SyncDevice::Laptop, laptop_);
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_EQ(messages_.Texts()[0], TextX(GetResourceText(61, 782), taken) + QLatin1Char(' ') + GetResourceText(61, 784));
    EXPECT_EQ(AccountName(data_), QStringLiteral("Laptop"));
}

// One file received: the result line says so in words.
TEST_F(TransferFlowsTest, OneFileReceivedIsCountedInWords)
{
    device_folders::FillLaptop(laptop_);
    Open(SyncDevice::Laptop, SyncDirection::Receive, QStringLiteral("<SYNCTYPE>1</SYNCTYPE>"));
    QFile::remove(laptop_ + QStringLiteral("/CBNActionFields.pdb"));
    FromNetwork(SyncDevice::Laptop, laptop_);
    EXPECT_EQ(Result(), QStringLiteral("1 file copied"));
}
