// The phone link runtime's stand-in over the phone folder: its device list,
// drives and folders, copies that complete later on the manual clock, the
// events a connection object receives, and the faults tests inject.
#include "handheld_fixture.h"

#include "platform/devices/symbian_connect.h"

#include <QDir>

namespace {

using device_folders::FileBytes;
using platform::SymbianError;

// Every event as one line of text.
class RecordingEvents : public platform::SymbianEvents {
public:
    // The tests rebuild these lines from the request id that a copy call returned, and also filter
    // on the word "complete", so the wording and the order of the fields matter.
    void DeviceCopyStorageFileComplete(qint32 RequestID, qint32 CompletionCode) override
    {
        log << QStringLiteral("complete %1 %2").arg(RequestID).arg(CompletionCode);
    }
    // The answer is written at every progress event, so cancelCopies has to be set before the
    // clock is advanced.
    void DeviceCopyStorageFileProgress(qint32 RequestID, const QString&, const QString&, qint32 PercentComplete,
                                       bool& cancel) override
    {
        log << QStringLiteral("progress %1 %2").arg(RequestID).arg(PercentComplete);
        cancel = cancelCopies;
    }
    // The last parameter is left as the caller set it; this receiver just records the error.
    void DeviceCopyStorageFileError(qint32 RequestID, const QString&, qint32 ErrorCode, bool, bool&) override
    {
        log << QStringLiteral("error %1 %2").arg(RequestID).arg(ErrorCode);
    }
    // The target's size is logged before the source's. The decision goes back through
    // OverwriteFile, and the final flag is left untouched.
    void DeviceCopyStorageFileExistingFileFound(qint32 RequestID, const QString& FileName, double, qint64 targetSize,
                                                double, qint64 sourceSize, qint32& OverwriteFile, bool&) override
    {
        log << QStringLiteral("exists %1 %2 %3 %4").arg(RequestID).arg(FileName).arg(targetSize).arg(sourceSize);
        OverwriteFile = overwriteAnswer;
    }
    void DeviceConnected(const QString&) override { log << QStringLiteral("connected"); }
    void DeviceDisconnected(const QString&) override { log << QStringLiteral("disconnected"); }

    // The log belongs to the receiver, not to a connection, so it keeps growing until a test
    // clears it between steps.
    QStringList log;
    // By default an existing target is replaced, so a test that wants it kept has to set another
    // answer.
    qint32 overwriteAnswer = platform::kSymbianOverwriteReplace;
    bool cancelCopies = false;
};

// Gives each test a filled phone folder, a runtime rooted at it and an empty desktop folder to
// copy to and from. Copies move only when a test advances timers_, so the state between request
// and completion can be checked without waiting.
class SymbianConnectTest : public HandheldTest {
protected:
    void SetUp() override
    {
        HandheldTest::SetUp();
        root_ = DeviceFolder(SyncDevice::P800);
        device_folders::FillPhone();
        runtime_ = platform::SymbianRuntime::Make();
        runtime_->SetRoot(root_);
        desktop_ = TempPath() + QStringLiteral("/desktop");
        QDir().mkpath(desktop_);
    }
    void TearDown() override
    {
        // The runtime goes before the base fixture is torn down, the reverse of SetUp. A test may
        // already have reset it, and a second reset does nothing.
        runtime_.reset();
        HandheldTest::TearDown();
    }
    // The receiver is passed as a plain pointer, so tests declare it before the connection and it
    // is destroyed after it. Without an argument the connection has no receiver.
    std::unique_ptr<platform::SymbianConnection> Connect(RecordingEvents* events = nullptr)
    {
        std::unique_ptr<platform::SymbianConnection> connection = runtime_->CreateConnection();
        // EXPECT is used because the ASSERT macros cannot be used in a function that returns a
        // value. The test therefore runs on after a failure, and the check below keeps SetEvents
        // from being called on a null pointer.
        EXPECT_NE(connection, nullptr);
        if (connection) {
            connection->SetEvents(events);
        }
        return connection;
    }
    platform::SymbianFolder AppFolder(platform::SymbianConnection& connection)
    {
        // Devices are numbered from 1. The path is in the phone's form; AppLocal names the same
        // folder on disk, where drive C is the subfolder "C" of the root.
        return connection.Device(1).Folder(QStringLiteral("C:\\system\\APPS\\Coinharbor\\"));
    }
    QString AppLocal() const { return root_ + QStringLiteral("/C/system/APPS/Coinharbor"); }

    QString root_;
    QString desktop_;
    std::shared_ptr<platform::SymbianRuntime> runtime_;
};

TEST_F(SymbianConnectTest, ThePhoneFolderIsOneDeviceWithItsOneLetterSubfoldersAsDrives)
{
    // A lower-case "e" counts as a drive and is listed as "E:\". "Data" has more than one letter
    // and "9" is not a letter, so neither may appear in the list.
    QDir().mkpath(root_ + QStringLiteral("/e"));
    QDir().mkpath(root_ + QStringLiteral("/Data"));
    QDir().mkpath(root_ + QStringLiteral("/9"));
    RecordingEvents events;
    auto connection = Connect(&events);
    ASSERT_EQ(connection->DeviceCount(), 1);
    EXPECT_EQ(connection->Device(1).Drives(), (QStringList{QStringLiteral("C:\\"), QStringLiteral("D:\\"),
                                                           QStringLiteral("E:\\")}));
    EXPECT_THROW(connection->Device(2), SymbianError);

    // The path is asked for without its closing backslash and comes back with one. Subfolders are
    // given as full phone paths in the same form, not as bare names.
    const platform::SymbianFolder system = connection->Device(1).Folder(QStringLiteral("C:\\system"));
    EXPECT_EQ(system.Path(), QStringLiteral("C:\\system\\"));
    EXPECT_EQ(system.SubFolders(), QStringList{QStringLiteral("C:\\system\\APPS\\")});
    EXPECT_TRUE(system.FileNames().isEmpty());
    EXPECT_EQ(AppFolder(*connection).FileNames(), device_folders::TableFilesIn(AppLocal()));
    EXPECT_TRUE(AppFolder(*connection).SubFolders().isEmpty());
    // In order: a folder that does not exist, a path climbing above the drive, a path without a
    // drive, a drive the phone lacks, and a file in place of a folder. Each has to throw when the
    // folder is requested, not at a later listing.
    for (const char* path : {"C:\\nowhere\\", "C:\\..\\..\\", "\\system\\", "Q:\\", "C:\\system\\APPS\\Coinharbor\\Accounts.pdb"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(connection->Device(1).Folder(QString::fromLatin1(path)), SymbianError);
    }

    // The phone goes away and comes back: the list follows, with the events.
    ASSERT_TRUE(QDir(root_).rename(root_, root_ + QStringLiteral("-away")));
    EXPECT_EQ(connection->DeviceCount(), 0);
    EXPECT_THROW(connection->Device(1), SymbianError);
    // This folder object was obtained while the phone was there. It must look at the phone again
    // on use and throw, not answer from what it saw before.
    EXPECT_THROW(system.SubFolders(), SymbianError);
    ASSERT_TRUE(QDir(root_).rename(root_ + QStringLiteral("-away"), root_));
    EXPECT_EQ(connection->DeviceCount(), 1);
    // The clock is not advanced in this test, so both events arrive without it.
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("disconnected"), QStringLiteral("connected")}));

    // With noDevice the connection still works but lists nothing, although the folder is on disk.
    // With noRuntime no connection can be made at all; CreateConnection is called directly there
    // because Connect expects a non-null result.
    runtime_->Faults().noDevice = true;
    EXPECT_EQ(connection->DeviceCount(), 0);
    runtime_->Faults().noDevice = false;
    runtime_->Faults().noRuntime = true;
    EXPECT_EQ(runtime_->CreateConnection(), nullptr);
}

TEST_F(SymbianConnectTest, ACopyAnswersItsIdAtOnceAndCompletesLaterOnTheClock)
{
    RecordingEvents events;
    auto connection = Connect(&events);
    const QString source = WriteFile(desktop_ + QStringLiteral("/New.pdb"), "new table");
    // A copy in takes a full desktop path and keeps its file name; a copy out takes a bare name
    // and a target folder. The target has a closing slash here and none in the tests below, and
    // both forms must work.
    const qint32 in = AppFolder(*connection).CopyFileIn(source);
    const qint32 out = AppFolder(*connection).CopyFileOut(QStringLiteral("Accounts.pdb"), desktop_ + QLatin1Char('/'));
    EXPECT_NE(in, out);
    EXPECT_FALSE(QFileInfo::exists(AppLocal() + QStringLiteral("/New.pdb")));
    EXPECT_EQ(runtime_->PendingCopies(), 2);
    EXPECT_TRUE(events.log.isEmpty());

    // One copy time finishes both requests, so they do not wait for each other. Their events are
    // still grouped by request, in the order the requests were made: progress 0, progress 100,
    // then completion with code 0.
    timers_.Advance(platform::kSymbianCopyMs);
    EXPECT_EQ(FileBytes(AppLocal() + QStringLiteral("/New.pdb")), QByteArray("new table"));
    EXPECT_EQ(FileBytes(desktop_ + QStringLiteral("/Accounts.pdb")), FileBytes(AppLocal() + QStringLiteral("/Accounts.pdb")));
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("progress %1 0").arg(in), QStringLiteral("progress %1 100").arg(in),
                                       QStringLiteral("complete %1 0").arg(in), QStringLiteral("progress %1 0").arg(out),
                                       QStringLiteral("progress %1 100").arg(out), QStringLiteral("complete %1 0").arg(out)}));
    EXPECT_EQ(runtime_->PendingCopies(), 0);
}

TEST_F(SymbianConnectTest, AnExistingTargetIsReplacedOnlyWhenTheQuestionIsAnsweredThree)
{
    struct Case {
        const char* name;
        qint32 answer;
        qint32 code;
        QByteArray after;
    };
    // A copy whose target is kept still completes, with a code of its own, so a caller can tell
    // the outcomes apart by the code alone. Any answer other than the replacing one tried here
    // keeps the file.
    const Case cases[] = {
        {"answered 3", platform::kSymbianOverwriteReplace, platform::kSymbianCopied, "fresh"},
        {"answered 0", 0, platform::kSymbianTargetKept, "older"},
        {"answered 1", 1, platform::kSymbianTargetKept, "older"},
    };
    // "fresh" and "older" are both five bytes long, which gives the "5 5" in the expected line. As
    // the sizes match, only the contents show whether the file was replaced.
    const QString source = WriteFile(desktop_ + QStringLiteral("/Persons.pdb"), "fresh");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because the first case replaces it.
        WriteFile(AppLocal() + QStringLiteral("/Persons.pdb"), "older");
        RecordingEvents events;
        events.overwriteAnswer = c.answer;
        auto connection = Connect(&events);
        const qint32 id = AppFolder(*connection).CopyFileIn(source);
        timers_.Advance(platform::kSymbianCopyMs);
        EXPECT_TRUE(events.log.contains(QStringLiteral("exists %1 Persons.pdb 5 5").arg(id)));
        EXPECT_EQ(events.log.last(), QStringLiteral("complete %1 %2").arg(id).arg(c.code));
        EXPECT_EQ(FileBytes(AppLocal() + QStringLiteral("/Persons.pdb")), c.after);
    }
    // Without a receiver nobody answers: the target stays.
    WriteFile(AppLocal() + QStringLiteral("/Persons.pdb"), "older");
    auto silent = Connect();
    AppFolder(*silent).CopyFileIn(source);
    timers_.Advance(platform::kSymbianCopyMs);
    EXPECT_EQ(FileBytes(AppLocal() + QStringLiteral("/Persons.pdb")), QByteArray("older"));
}

TEST_F(SymbianConnectTest, AReleasedConnectionHearsNothingAndItsCopiesStillRun)
{
    RecordingEvents events;
    auto connection = Connect(&events);
    // The folder object is taken while the connection lives and is used again after its release,
    // to show that it does not keep the connection alive.
    const platform::SymbianFolder folder = AppFolder(*connection);
    folder.CopyFileOut(QStringLiteral("Accounts.pdb"), desktop_);
    connection.reset();
    EXPECT_EQ(runtime_->LiveConnections(), 0);
    // The pending copy belongs to the runtime, so the file still arrives although its events have
    // no receiver. New calls through the old folder object throw.
    timers_.Advance(platform::kSymbianCopyMs);
    EXPECT_TRUE(events.log.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(desktop_ + QStringLiteral("/Accounts.pdb")));
    EXPECT_THROW(folder.FileNames(), SymbianError);
    EXPECT_THROW(folder.CopyFileOut(QStringLiteral("Persons.pdb"), desktop_), SymbianError);

    // A runtime that goes while a copy is pending leaves no timer behind.
    auto again = Connect(&events);
    AppFolder(*again).CopyFileOut(QStringLiteral("Persons.pdb"), desktop_);
    again.reset();
    runtime_.reset();
    // The clock was not advanced after the last request, so its copy was still pending when the
    // runtime was reset.
    EXPECT_EQ(timers_.RunningCount(), 0);
}

TEST_F(SymbianConnectTest, InjectedFaultsReachTheProgramAsTheRuntimeWouldReportThem)
{
    RecordingEvents events;
    auto connection = Connect(&events);
    const platform::SymbianFolder folder = AppFolder(*connection);
    // This is a reference into the runtime, so a change affects the requests that follow. Each
    // fault is switched off before the next step, or the two would act together; those set at the
    // end can stay on.
    platform::SymbianFaults& faults = runtime_->Faults();

    faults.neverComplete = true;
    // The list limits the fault to the named files, and letter case is ignored: "persons.pdb"
    // stops "Persons.pdb" while "Def.pdb" completes.
    faults.neverCompleteNames = {QStringLiteral("persons.pdb")};
    const qint32 lost = folder.CopyFileOut(QStringLiteral("Persons.pdb"), desktop_);
    const qint32 kept = folder.CopyFileOut(QStringLiteral("Def.pdb"), desktop_);
    // Ten copy times rule out a completion that is merely late.
    timers_.Advance(10 * platform::kSymbianCopyMs);
    EXPECT_FALSE(QFileInfo::exists(desktop_ + QStringLiteral("/Persons.pdb")));
    EXPECT_EQ(events.log.filter(QStringLiteral("complete")), QStringList{QStringLiteral("complete %1 0").arg(kept)});
    for (const QString& line : events.log) {
        // The second word of each line is the request id: "progress 7 100" gives "7". Comparing
        // the whole word keeps id 1 from matching id 12. The lost request must produce no line at
        // all, not even progress.
        EXPECT_NE(line.section(QLatin1Char(' '), 1, 1), QString::number(lost)) << line.toStdString();
    }
    faults.neverComplete = false;

    events.log.clear();
    // The code appears in both the error and the completion event. No progress is reported, and no
    // file is left on the desktop.
    faults.completionError = 9;
    const qint32 failed = folder.CopyFileOut(QStringLiteral("Sync.pdb"), desktop_);
    timers_.Advance(platform::kSymbianCopyMs);
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("error %1 9").arg(failed), QStringLiteral("complete %1 9").arg(failed)}));
    EXPECT_FALSE(QFileInfo::exists(desktop_ + QStringLiteral("/Sync.pdb")));
    faults.completionError = 0;

    events.log.clear();
    // An additional completion that is not this request's arrives before the right one. A receiver
    // that took the first completion as its own would finish too early, so it has to compare
    // request ids.
    faults.foreignCompletion = true;
    const qint32 id = folder.CopyFileOut(QStringLiteral("R1.pdb"), desktop_);
    timers_.Advance(platform::kSymbianCopyMs);
    const QStringList completions = events.log.filter(QStringLiteral("complete"));
    ASSERT_EQ(completions.size(), 2);
    EXPECT_NE(completions[0], QStringLiteral("complete %1 0").arg(id));
    EXPECT_EQ(completions[1], QStringLiteral("complete %1 0").arg(id));
    faults.foreignCompletion = false;

    // A progress receiver that cancels: nothing copied.
    events.log.clear();
    events.cancelCopies = true;
    const qint32 cancelled = folder.CopyFileOut(QStringLiteral("H2.pdb"), desktop_);
    timers_.Advance(platform::kSymbianCopyMs);
    // A cancelled copy also ends with a completion, under its own code, so a caller waiting for
    // the end is not left hanging.
    EXPECT_EQ(events.log.last(), QStringLiteral("complete %1 %2").arg(cancelled).arg(platform::kSymbianCancelled));
    EXPECT_FALSE(QFileInfo::exists(desktop_ + QStringLiteral("/H2.pdb")));

    // Requests are counted from 0, so the count so far is the number of the next one: after five
    // requests, 5 selects the sixth.
    faults.failRequestAt = runtime_->RequestCount();
    EXPECT_THROW(folder.CopyFileOut(QStringLiteral("G4.pdb"), desktop_), SymbianError);
    // A listing that fails throws; it must not look like an empty folder.
    faults.failListing = true;
    EXPECT_THROW(folder.FileNames(), SymbianError);
    EXPECT_THROW(folder.SubFolders(), SymbianError);
}

TEST_F(SymbianConnectTest, ANameThatCouldLeaveTheFolderIsRefused)
{
    auto connection = Connect();
    const platform::SymbianFolder folder = AppFolder(*connection);
    // Parent folder, forward slash, backslash, drive prefix and empty name. The refusal comes from
    // the call itself, before anything is queued, which is why no copy is pending afterwards.
    for (const char* name : {"..", "../Accounts.pdb", "a\\b.pdb", "C:x.pdb", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(folder.CopyFileOut(QString::fromLatin1(name), desktop_), SymbianError);
    }
    EXPECT_EQ(runtime_->PendingCopies(), 0);
}

}  // namespace
