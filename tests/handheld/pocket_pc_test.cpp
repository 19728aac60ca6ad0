// The Pocket PC back end over its device folder: the connection with its
// wait, the copy of one file each way with every result, the device write's
// chunks, and whole files in and out of buffers.
#include "handheld_fixture.h"

#include "handheld/pocket_pc.h"

#include <QFileInfo>

#include <functional>
#include <optional>

namespace {

using platform::PocketPcFaults;

// Connects to a device kept as a folder on disk and copies files both ways, with fault switches
// that make single device calls fail. Copies need an earlier ConnectRAPI. The table tests lay a
// fresh scene for each row, connect, set the fault, make one call and then check the result, the
// connection and what is on disk. Connection, device and faults are shared state, so the order of
// these steps matters.
class PocketPcTest : public HandheldTest {};

TEST_F(PocketPcTest, ConnectionComesUpOnlyWithTheDeviceFolderAndTheEventWithinTenSeconds)
{
    struct Case {
        const char* name;
        bool makeFolder;
        std::function<void(PocketPcFaults&)> fault;
        bool connected;
        // A missing folder or a refused connection is answered at once, without starting the wait.
        // An event due at 10010 ms is too late, and the clock stops at the end of the wait.
        qint64 clockAfter;
    };
    const Case cases[] = {
        {"device folder there", true, [](PocketPcFaults&) {}, true, 0},
        {"no device folder", false, [](PocketPcFaults&) {}, false, 0},
        {"connection refused", true, [](PocketPcFaults& f) { f.refuseConnection = true; }, false, 0},
        {"event after 2.5 s", true, [](PocketPcFaults& f) { f.signalDelayMs = 2500; }, true, 2500},
        {"event never comes", true, [](PocketPcFaults& f) { f.neverSignal = true; }, false, kRapiConnectWaitMs},
        {"event after the wait", true, [](PocketPcFaults& f) { f.signalDelayMs = 10010; }, false, kRapiConnectWaitMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new device, so the counts of initialisations below start from zero.
        FreshPocketPc(c.makeFolder);
        c.fault(Faults());
        const qint64 start = timers_.Now();
        EXPECT_EQ(ConnectRAPI(), c.connected);
        EXPECT_EQ(IsRAPIConnected(), c.connected);
        EXPECT_EQ(timers_.Now() - start, c.clockAfter);
        EXPECT_EQ(Device().InitCount(), 1);
        // A failed attempt shuts the remote API again.
        EXPECT_EQ(Device().UninitCount(), c.connected ? 0 : 1);
        EXPECT_EQ(Device().IsInitialised(), c.connected);
        // No signal of a given-up connection stays on the way.
        EXPECT_EQ(timers_.RunningCount(), 0);
    }
}

TEST_F(PocketPcTest, SecondConnectChangesNothingAndDisconnectUninitialisesOnce)
{
    MakeRemoteFolder();
    clsPPCFileTransfer transfer;
    transfer.Initialize();
    ASSERT_TRUE(IsRAPIConnected());
    // False here means that no new connection was made, not that there is none; IsRAPIConnected is
    // the call that tells.
    EXPECT_FALSE(ConnectRAPI());
    EXPECT_EQ(Device().InitCount(), 1);
    EXPECT_TRUE(IsRAPIConnected());
    transfer.Terminate();
    EXPECT_FALSE(IsRAPIConnected());
    // Terminate has already disconnected. Disconnecting again still answers true but must not
    // uninitialise a second time.
    EXPECT_TRUE(DisconnectRAPI());
    EXPECT_EQ(Device().UninitCount(), 1);
    // A new run connects again.
    transfer.Initialize();
    EXPECT_TRUE(IsRAPIConnected());
}

// One single copy in either direction: how the scene is laid, the copy, and
// what it must leave.
struct CopyCase {
    const char* name;
    bool connect;
    bool overwrite;
    std::function<void(PocketPcFaults&)> fault;
    // As the rows use it: 0 copied, 1 source missing or unreadable, 2 empty desktop source, 4
    // target there and overwrite off, 5 write failed, 6 no connection or a device error, 7 device
    // file could not be created.
    qint32 result;
    // Not to be derived from the result: a missing device file and a failed read both give 1, but
    // only the read closes the connection.
    bool connectedAfter;
};

// 36 bytes go to the device in chunks of 2, since 36 / 20 = 1.8 rounds to 2. Chunks are counted
// from zero, so a failure at chunk 3 comes after three good ones and leaves 6 bytes.
const QByteArray kContent = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz", 36);
const QByteArray kOld = QByteArray("old content");

TEST_F(PocketPcTest, CopyToDeviceAnswersEachResultAndClosesTheConnectionWhereItShould)
{
    // Scenes: "there" means the device file exists before the copy (old
    // content); the desktop source holds kContent unless named otherwise.
    enum class Source { Full, Missing, Empty };
    struct Case {
        CopyCase copy;
        Source source;
        bool targetThere;
        const char* devicePath;  // below the remote folder unless absolute
        // No value and an empty value differ: the empty desktop source gives result 2 and still
        // leaves an empty file on the device.
        std::optional<QByteArray> targetAfter;  // nullopt: no device file
    };
    auto none = [](PocketPcFaults&) {};
    // Create and write faults come in pairs. With a device error such as 31 the answer is 6,
    // without one it is the step's own result, 7 or 5; the connection closes in both cases. After
    // a failed write the part already written stays on the device.
    const Case cases[] = {
        {{"no connection", false, true, none, 6, false}, Source::Full, false, "x.pdb", std::nullopt},
        {{"no connection, target there", false, true, none, 6, false}, Source::Full, true, "x.pdb", kOld},
        {{"target there, overwrite off", true, false, none, 4, false}, Source::Full, true, "x.pdb", kOld},
        {{"target absent, overwrite off", true, false, none, 0, true}, Source::Full, false, "x.pdb", kContent},
        {{"overwrite on replaces", true, true, none, 0, true}, Source::Full, true, "x.pdb", kContent},
        {{"find error", true, false, [](PocketPcFaults& f) { f.failFind = true; f.findError = 5; }, 6, false},
         Source::Full, false, "x.pdb", std::nullopt},
        {{"missing desktop source", true, true, none, 1, true}, Source::Missing, false, "x.pdb", std::nullopt},
        {{"empty desktop source", true, true, none, 2, false}, Source::Empty, false, "x.pdb", QByteArray()},
        {{"create fails, no device error", true, true, [](PocketPcFaults& f) { f.failCreate = true; }, 7, false},
         Source::Full, false, "x.pdb", std::nullopt},
        {{"create fails, device error", true, true,
          [](PocketPcFaults& f) { f.failCreate = true; f.createError = 31; }, 6, false},
         Source::Full, false, "x.pdb", std::nullopt},
        {{"no such device folder", true, true, none, 7, false}, Source::Full, false, "NoFolder\\x.pdb", std::nullopt},
        {{"write fails at chunk 3, no device error", true, true,
          [](PocketPcFaults& f) { f.failWriteAtChunk = 3; }, 5, false},
         Source::Full, false, "x.pdb", kContent.left(6)},
        {{"write fails at chunk 3, device error", true, true,
          [](PocketPcFaults& f) { f.failWriteAtChunk = 3; f.writeError = 31; }, 6, false},
         Source::Full, false, "x.pdb", kContent.left(6)},
        {{"path leaving the device folder", true, true, none, 6, false}, Source::Full, false, "..\\..\\..\\..\\..\\x.pdb",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy.name);
        FreshPocketPc();
        const QString target = RemoteLocal() + QStringLiteral("/x.pdb");
        if (c.targetThere) {
            WriteFile(target, kOld);
        }
        const QString source = TempPath() + QStringLiteral("/source.pdb");
        // The temporary folder is kept between rows, so the row with a missing source would
        // otherwise find the file of the row before.
        QFile::remove(source);
        if (c.source != Source::Missing) {
            WriteFile(source, c.source == Source::Full ? kContent : QByteArray());
        }
        if (c.copy.connect) {
            ASSERT_TRUE(ConnectRAPI());
        }
        // Set after connecting, so that the fault meets the copy and not the connection.
        c.copy.fault(Faults());
        const QString dest = RemoteFolder() + QLatin1Char('\\') + QString::fromLatin1(c.devicePath);
        EXPECT_EQ(CopyFileToCE(source, dest, c.copy.overwrite), c.copy.result);
        EXPECT_EQ(IsRAPIConnected(), c.copy.connectedAfter);
        if (c.targetAfter) {
            EXPECT_EQ(device_folders::FileBytes(target), *c.targetAfter);
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        // Also after a write that broke off in the middle, the device file must have been closed.
        EXPECT_EQ(Device().OpenHandleCount(), 0);
        // Nothing lands outside the device folder.
        EXPECT_FALSE(QFileInfo::exists(ProgramPath() + QStringLiteral("/x.pdb")));
        EXPECT_EQ(device_folders::FileBytes(source), c.source == Source::Full ? kContent : QByteArray());
        // After a disconnect the run's next copy fails fast, touching nothing.
        if (c.copy.connect && !c.copy.connectedAfter) {
            // With the faults cleared, the 6 that follows can only come from the closed
            // connection.
            Faults() = PocketPcFaults{};
            EXPECT_EQ(CopyFileToCE(source, RemoteFolder() + QStringLiteral("\\y.pdb"), true), 6);
            EXPECT_FALSE(QFileInfo::exists(RemoteLocal() + QStringLiteral("/y.pdb")));
        }
    }
}

TEST_F(PocketPcTest, CopyFromDeviceAnswersEachResultAndClosesTheConnectionWhereItShould)
{
    enum class DeviceFile { Full, Missing, Empty };
    struct Case {
        CopyCase copy;
        DeviceFile deviceFile;
        bool desktopThere;  // the desktop target exists before (old content)
        bool desktopIsFolder;
        std::optional<QByteArray> desktopAfter;
    };
    auto none = [](PocketPcFaults&) {};
    // Unlike the copy to the device, an empty file is a success here and gives an empty desktop
    // file. Where opening, sizing or reading fails, the old desktop file keeps its content: it is
    // replaced only once the device file has been read.
    const Case cases[] = {
        {{"no connection", false, true, none, 6, false}, DeviceFile::Full, false, false, std::nullopt},
        {{"desktop file there, overwrite off", true, false, none, 4, false}, DeviceFile::Full, true, false, kOld},
        {{"desktop file absent, overwrite off", true, false, none, 0, true}, DeviceFile::Full, false, false, kContent},
        {{"overwrite on replaces", true, true, none, 0, true}, DeviceFile::Full, true, false, kContent},
        {{"device file missing", true, true, none, 1, true}, DeviceFile::Missing, false, false, std::nullopt},
        {{"empty device file", true, true, none, 0, true}, DeviceFile::Empty, false, false, QByteArray()},
        {{"open fails, no device error", true, true, [](PocketPcFaults& f) { f.failCreate = true; }, 1, true},
         DeviceFile::Full, true, false, kOld},
        {{"open fails, device error", true, true,
          [](PocketPcFaults& f) { f.failCreate = true; f.createError = 31; }, 6, false},
         DeviceFile::Full, true, false, kOld},
        {{"size fails, no device error", true, true, [](PocketPcFaults& f) { f.failSize = true; }, 1, false},
         DeviceFile::Full, true, false, kOld},
        {{"size fails, device error", true, true, [](PocketPcFaults& f) { f.failSize = true; f.sizeError = 31; }, 6,
          false},
         DeviceFile::Full, true, false, kOld},
        {{"read fails, no device error", true, true, [](PocketPcFaults& f) { f.failRead = true; }, 1, false},
         DeviceFile::Full, true, false, kOld},
        {{"read fails, device error", true, true, [](PocketPcFaults& f) { f.failRead = true; f.readError = 31; }, 6,
          false},
         DeviceFile::Full, true, false, kOld},
        {{"desktop target cannot be written", true, true, none, 5, false}, DeviceFile::Full, false, true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy.name);
        FreshPocketPc();
        const QString deviceFile = RemoteLocal() + QStringLiteral("/x.pdb");
        if (c.deviceFile != DeviceFile::Missing) {
            WriteFile(deviceFile, c.deviceFile == DeviceFile::Full ? kContent : QByteArray());
        }
        const QString dest = TempPath() + QStringLiteral("/received.pdb");
        QFile::remove(dest);
        // A row may leave a file or a folder under this name, and each needs its own way of
        // removal.
        QDir(dest).removeRecursively();
        if (c.desktopThere) {
            WriteFile(dest, kOld);
        }
        if (c.desktopIsFolder) {
            // A folder under the target's name makes the desktop write fail after the device file
            // was read.
            ASSERT_TRUE(QDir().mkpath(dest));
        }
        if (c.copy.connect) {
            ASSERT_TRUE(ConnectRAPI());
        }
        c.copy.fault(Faults());
        EXPECT_EQ(CopyFileFromCE(RemoteFolder() + QStringLiteral("\\x.pdb"), dest, c.copy.overwrite), c.copy.result);
        EXPECT_EQ(IsRAPIConnected(), c.copy.connectedAfter);
        if (c.desktopAfter) {
            EXPECT_TRUE(QFileInfo(dest).isFile());
            EXPECT_EQ(device_folders::FileBytes(dest), *c.desktopAfter);
        } else if (!c.desktopIsFolder) {
            EXPECT_FALSE(QFileInfo::exists(dest));
        }
        if (c.deviceFile == DeviceFile::Full) {
            EXPECT_EQ(device_folders::FileBytes(deviceFile), kContent);
        }
        // Whatever the end, no device file stays open.
        EXPECT_EQ(Device().OpenHandleCount(), 0);
    }
}

TEST_F(PocketPcTest, CopyFromDeviceRefusesAPathLeavingTheDeviceFolder)
{
    MakeRemoteFolder();
    // The file really exists, one level above the device folder. The 6 is therefore a refusal of
    // the path; a file that was merely missing would give 1.
    WriteFile(ProgramPath() + QStringLiteral("/Devices/secret.pdb"), kContent);
    ASSERT_TRUE(ConnectRAPI());
    const QString dest = TempPath() + QStringLiteral("/received.pdb");
    EXPECT_EQ(CopyFileFromCE(QStringLiteral("\\..\\secret.pdb"), dest, true), 6);
    EXPECT_FALSE(IsRAPIConnected());
    EXPECT_FALSE(QFileInfo::exists(dest));
}

// The write sizes worked out by hand from the rule: chunk = length / 20 with
// halves to even, the whole length when that is 0, the last chunk the rest.
TEST_F(PocketPcTest, DeviceWritesGoInChunksOfAboutOneTwentieth)
{
    auto repeat = [](int times, qint64 size) { return QList<qint64>(times, size); };
    struct Case {
        qint64 length;
        QList<qint64> writes;
    };
    // The last row in full: 1030 / 20 = 51.5 goes to 52, nineteen writes make 988, and 42 bytes
    // are left. Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
    const Case cases[] = {
        {1, {1}},
        {10, {10}},                               // 0.5 -> 0: one write of the whole
        {11, repeat(11, 1)},                      // 0.55 -> 1
        {25, repeat(25, 1)},                      // 1.25 -> 1
        {30, repeat(15, 2)},                      // 1.5 -> 2
        {50, repeat(25, 2)},                      // 2.5 -> 2 (even)
        {70, repeat(17, 4) + QList<qint64>{2}},   // 3.5 -> 4, rest 2
        {1000, repeat(20, 50)},
        {1010, repeat(20, 50) + QList<qint64>{10}},  // 50.5 -> 50
        {1030, repeat(19, 52) + QList<qint64>{42}},  // 51.5 -> 52
    };
    MakeRemoteFolder();
    ASSERT_TRUE(ConnectRAPI());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QByteArray bytes(int(c.length), '\0');
        for (int i = 0; i < bytes.size(); ++i) {
            // The letters start over after 26, so the content varies along the file and misplaced
            // bytes can show up.
            bytes[i] = char('a' + i % 26);
        }
        const QString source = WriteFile(TempPath() + QStringLiteral("/chunks.pdb"), bytes);
        // One device and one connection serve all rows, so the sizes noted for the row before must
        // go first.
        Device().ClearWriteSizes();
        ASSERT_EQ(CopyFileToCE(source, RemoteFolder() + QStringLiteral("\\chunks.pdb"), true), 0);
        EXPECT_EQ(Device().WriteSizes(), c.writes);
        // For 10 bytes this is 10, not 0: DeviceChunkSize itself falls back to the whole length.
        EXPECT_EQ(DeviceChunkSize(c.length), c.writes.front());
        EXPECT_EQ(device_folders::FileBytes(RemoteLocal() + QStringLiteral("/chunks.pdb")), bytes);
    }
}

TEST_F(PocketPcTest, WholeFilesInAndOutOfBuffersTurnEveryErrorIntoZeroOrFalse)
{
    // Old content that must be gone even when the read fails, so no caller can take it for the
    // file's bytes.
    QByteArray buffer("stale");
    EXPECT_EQ(ReadFileToBytes(TempPath() + QStringLiteral("/missing.pdb"), buffer), 0);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(ReadFileToBytes(TempPath(), buffer), 0);  // a folder
    const QString file = WriteFile(TempPath() + QStringLiteral("/whole.pdb"), kContent);
    EXPECT_EQ(ReadFileToBytes(file, buffer), kContent.size());
    EXPECT_EQ(buffer, kContent);
    WriteFile(file, QByteArray());
    // An empty file gives 0 just as a missing one does; the return value cannot tell them apart.
    EXPECT_EQ(ReadFileToBytes(file, buffer), 0);

    EXPECT_TRUE(WriteBytesToFile(file, kOld));
    EXPECT_EQ(device_folders::FileBytes(file), kOld);
    // Writing nothing is a success and cuts the existing file to length zero; it does not remove
    // it.
    EXPECT_TRUE(WriteBytesToFile(file, QByteArray()));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);
    // Missing folders on the way are not created; the write fails instead.
    EXPECT_FALSE(WriteBytesToFile(TempPath() + QStringLiteral("/no/such/folder/x.pdb"), kOld));
    EXPECT_FALSE(WriteBytesToFile(TempPath(), kOld));
}

}  // namespace
