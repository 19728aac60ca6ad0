// The plain-folder and Nokia back ends of the transfer interface.
#include "handheld_fixture.h"

#include "handheld/file_transfer.h"
#include "platform/runtime/system_info.h"

#include <QFileInfo>

#include <functional>

namespace {

// Runs the folder and Nokia classes through their copies and checks the result codes, the bytes
// that arrive and, for Nokia, the calls the library received. The folder class copies between
// local paths and works with or without Initialize. The Nokia class needs Initialize to obtain a
// handle from the library, passes that handle with its copies and gives it up in Terminate. The
// Nokia library here works on a local folder and keeps a log of calls in the shared handheld
// state, which the fixture resets after each test.
class FileTransferTest : public HandheldTest {
protected:
    void TearDown() override
    {
        // The code page is set outside the fixture's own state, so it is put back to 0 here, or
        // the page a test chose would carry over into later tests.
        platform::SetSystemAnsiCodePageForTest(0);
        HandheldTest::TearDown();
    }
};

// The old bytes are longer than the new ones, 23 against 15, so a target overwritten without being
// cut to length would keep an old tail and fail the comparison.
const QByteArray kNew("new table bytes");
const QByteArray kOld("old table bytes, longer");

// Both directions of the folder class are the same copy: the target is
// replaced only by a whole copy, and a failure leaves it as it was.
TEST_F(FileTransferTest, FolderCopiesAnswerZeroOneOrFiveAndNeverLoseTheTarget)
{
    enum class Scene { Plain, TargetThere, SourceMissing, SourceIsFolder, TargetReadOnly, TargetIsFolder, NoTargetFolder };
    struct Case {
        const char* name;
        Scene scene;
        qint32 result;
        const QByteArray* targetAfter;  // nullptr: no file there
    };
    const Case cases[] = {
        {"new target", Scene::Plain, 0, &kNew},
        {"existing target replaced even with Overwrite off", Scene::TargetThere, 0, &kNew},
        {"missing source", Scene::SourceMissing, 1, &kOld},
        {"source is a folder", Scene::SourceIsFolder, 1, &kOld},
        {"read-only target", Scene::TargetReadOnly, 5, &kOld},
        {"target is a folder", Scene::TargetIsFolder, 5, nullptr},
        {"target folder missing", Scene::NoTargetFolder, 5, nullptr},
    };
    clsWin32FileTransfer folder;
    using Copy = qint32 (clsWin32FileTransfer::*)(const QString&, const QString&, const bool&);
    // Member pointers let both directions run the same cases; each case is therefore built twice,
    // once per direction.
    const std::pair<const char*, Copy> directions[] = {
        {"to desktop", &clsWin32FileTransfer::CopyToDesktop},
        {"to device", &clsWin32FileTransfer::CopyToDevice},
    };
    for (const auto& [direction, copy] : directions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(direction) + ": " + c.name);
            const QString base = TempPath() + QStringLiteral("/case");
            // Every case reuses the same folder, so leftovers of the one before have to go first.
            QDir(base).removeRecursively();
            QString source = base + QStringLiteral("/from/Accounts.pdb");
            QString target = base + QStringLiteral("/to/Accounts.pdb");
            WriteFile(source, kNew);
            QDir().mkpath(base + QStringLiteral("/to"));
            switch (c.scene) {
            case Scene::Plain:
                break;
            case Scene::TargetThere:
                WriteFile(target, kOld);
                break;
            case Scene::SourceMissing:
                WriteFile(target, kOld);
                // The real source stays where it is; only the path handed to the copy points at a
                // missing file.
                source += QStringLiteral(".gone");
                break;
            case Scene::SourceIsFolder:
                WriteFile(target, kOld);
                source = base + QStringLiteral("/from");
                break;
            case Scene::TargetReadOnly:
                WriteFile(target, kOld);
                // On POSIX systems a file can be replaced by a rename even when it is read-only
                // itself, so a copy that ends in a rename has to look at the target's permissions
                // to answer 5.
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
                break;
            case Scene::TargetIsFolder:
                QDir().mkpath(target);
                break;
            case Scene::NoTargetFolder:
                target = base + QStringLiteral("/nowhere/Accounts.pdb");
                break;
            }
            // Overwrite is false throughout, yet an existing target is still replaced with result
            // 0: the folder class does not let the flag decide.
            EXPECT_EQ((folder.*copy)(source, target, false), c.result);
            if (c.targetAfter != nullptr) {
                EXPECT_EQ(device_folders::FileBytes(target), *c.targetAfter);
            } else {
                EXPECT_FALSE(QFileInfo(target).isFile());
            }
            // No temporary file of the copy is left beside the target.
            const QString targetFolder = QFileInfo(target).absolutePath();
            // One file at most may remain, the target itself. The count is 0 when the target is a
            // folder or its parent is missing.
            EXPECT_LE(QDir(targetFolder).entryList(QDir::Files).size(), 1);
            if (QFileInfo(target).isFile()) {
                // Windows does not delete read-only files, so write permission returns before the
                // next case clears the folder.
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        }
    }
}

TEST_F(FileTransferTest, FolderClassNeedsNoConnection)
{
    const QString source = WriteFile(TempPath() + QStringLiteral("/a/Persons.pdb"), kNew);
    const QString target = TempPath() + QStringLiteral("/b/Persons.pdb");
    QDir().mkpath(TempPath() + QStringLiteral("/b"));
    clsWin32FileTransfer folder;
    // Terminate comes before any Initialize on purpose, and both copies below run while the class
    // is not initialized.
    folder.Terminate();
    EXPECT_EQ(folder.CopyToDevice(source, target, true), 0);
    folder.Initialize();
    folder.Terminate();
    EXPECT_EQ(folder.CopyToDesktop(target, source + QStringLiteral(".back"), true), 0);
    EXPECT_EQ(device_folders::FileBytes(source + QStringLiteral(".back")), kNew);
}

TEST_F(FileTransferTest, NokiaCopiesGoThroughTheLibraryOverThePhoneFolder)
{
    // The phone's folder has to exist before Initialize, otherwise the handle stays 0.
    const QString phone = device_folders::FillNokia();
    const QString desktop = TempPath() + QStringLiteral("/staging");
    QDir().mkpath(desktop);
    clsNokiaFileTransfer nokia;
    nokia.Initialize();
    EXPECT_NE(nokia.Handle(), 0);

    // Overwrite off still gives 0 here because the staging folder is empty. The next copy aims at
    // the file this one made and gets 4.
    EXPECT_EQ(nokia.CopyToDesktop(QStringLiteral("\\Coinharbor\\Accounts.pdb"), desktop + QStringLiteral("/Accounts.pdb"),
                                  false),
              0);
    EXPECT_EQ(device_folders::FileBytes(desktop + QStringLiteral("/Accounts.pdb")),
              device_folders::FileBytes(phone + QStringLiteral("/Accounts.pdb")));
    // The library's own answers pass through: the target there, a missing
    // source, a path that would leave the phone's folder.
    EXPECT_EQ(nokia.CopyToDesktop(QStringLiteral("\\Coinharbor\\Persons.pdb"), desktop + QStringLiteral("/Accounts.pdb"),
                                  false),
              4);
    EXPECT_EQ(nokia.CopyToDesktop(QStringLiteral("\\Coinharbor\\Gone.pdb"), desktop + QStringLiteral("/Gone.pdb"), true),
              1);
    EXPECT_EQ(nokia.CopyToDevice(desktop + QStringLiteral("/Accounts.pdb"), QStringLiteral("\\..\\..\\Accounts.pdb"), true),
              6);
    EXPECT_EQ(nokia.CopyToDevice(desktop + QStringLiteral("/Accounts.pdb"), QStringLiteral("\\Coinharbor\\Copy.pdb"), true),
              0);
    EXPECT_TRUE(QFileInfo(phone + QStringLiteral("/Copy.pdb")).isFile());

    // The flag goes as -1 or 0, the handle as the library gave it.
    const auto& calls = HandheldState().Nokia->Calls();
    // Opening the connection is logged ahead of the copies, so calls[1] is the first copy, made
    // with overwrite off. The last entry so far is the copy to Copy.pdb, made with overwrite on.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls[1].name, QStringLiteral("AFNokiaRapiGetFileFromDevice"));
    EXPECT_EQ(calls[1].overwrite, 0);
    EXPECT_EQ(calls[1].handle, nokia.Handle());
    EXPECT_EQ(calls.back().overwrite, -1);

    nokia.Terminate();
    EXPECT_EQ(nokia.Handle(), 0);
    // calls refers to the live log, so it already shows the entry Terminate has just added.
    EXPECT_EQ(calls.back().name, QStringLiteral("AFNokiaRapiUninit"));
    // Closed: the library answers that there is no connection.
    EXPECT_EQ(nokia.CopyToDesktop(QStringLiteral("\\Coinharbor\\Persons.pdb"), desktop + QStringLiteral("/P.pdb"), true),
              6);
}

TEST_F(FileTransferTest, NokiaPassesAnyLibraryResultThroughUnchanged)
{
    device_folders::FillNokia();
    const QString desktop = WriteFile(TempPath() + QStringLiteral("/Accounts.pdb"), kNew);
    clsNokiaFileTransfer nokia;
    nokia.Initialize();
    // Besides answers seen elsewhere, the list has a negative and a large number, so a class that
    // mapped or clamped results would be caught. Both directions are tried with each value.
    for (const qint32 result : {0, 3, 6, -7, 123456}) {
        HandheldState().Nokia->ForcedResult = result;
        EXPECT_EQ(nokia.CopyToDevice(desktop, QStringLiteral("\\Coinharbor\\Forced.pdb"), true), result);
        EXPECT_EQ(nokia.CopyToDesktop(QStringLiteral("\\Coinharbor\\Forced.pdb"), desktop, false), result);
    }
    // A forced 0 copies nothing, yet counts as copied.
    EXPECT_FALSE(QFileInfo::exists(DeviceFolder(SyncDevice::Nokia) + QStringLiteral("/Coinharbor/Forced.pdb")));
}

TEST_F(FileTransferTest, NokiaWithoutAPhoneAndTerminateWithoutInitialize)
{
    clsNokiaFileTransfer never;
    // Terminate without a connection has to be harmless and leave the handle at 0.
    never.Terminate();
    EXPECT_EQ(never.Handle(), 0);

    clsNokiaFileTransfer nokia;
    nokia.Initialize();  // no phone folder: the library leaves the handle empty
    EXPECT_EQ(nokia.Handle(), 0);
    const QString desktop = WriteFile(TempPath() + QStringLiteral("/Accounts.pdb"), kNew);
    // The copy is still attempted without a handle and gives 6, the same answer as after
    // Terminate.
    EXPECT_EQ(nokia.CopyToDevice(desktop, QStringLiteral("\\Coinharbor\\Accounts.pdb"), true), 6);
    nokia.Terminate();
}

TEST_F(FileTransferTest, NokiaPathsTravelInTheSystemCodePage)
{
    const QString phone = DeviceFolder(SyncDevice::Nokia) + QStringLiteral("/Coinharbor");
    // An empty folder is enough for the library to connect; no tables are needed.
    QDir().mkpath(phone);
    const QString name = QStringLiteral("Caf\u00e9.pdb");
    const QString desktop = WriteFile(TempPath() + QLatin1Char('/') + name, kNew);
    struct Case {
        int codePage;
        QByteArray nameBytes;
    };
    const Case cases[] = {
        {65001, QByteArray("Caf\xc3\xa9.pdb")},
        {1252, QByteArray("Caf\xe9.pdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        platform::SetSystemAnsiCodePageForTest(c.codePage);
        // Removes the previous round's copy, so the bytes read back below can only come from this
        // round.
        QFile::remove(phone + QLatin1Char('/') + name);
        clsNokiaFileTransfer nokia;
        nokia.Initialize();
        EXPECT_EQ(nokia.CopyToDevice(desktop, QStringLiteral("\\Coinharbor\\") + name, true), 0);
        // This refers to an entry inside the log, so it is read before Terminate adds another
        // entry, which may move the list's storage.
        const auto& call = HandheldState().Nokia->Calls().back();
        EXPECT_TRUE(call.dest.endsWith(c.nameBytes)) << call.dest.toHex().toStdString();
        EXPECT_TRUE(call.source.endsWith(c.nameBytes));
        // The library reads them back in the same code page.
        EXPECT_EQ(device_folders::FileBytes(phone + QLatin1Char('/') + name), kNew);
        nokia.Terminate();
    }
}

}  // namespace
