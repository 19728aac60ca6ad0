// The Palm's install aide and HotSync status over the Palm's folder.
#include "handheld_fixture.h"

#include "handheld/device_folders.h"

#include <QFileInfo>

namespace {

// Each test takes the Palm object through a folder on disk: FillPalmUser makes a user's folders,
// and the calls answer from them with a result code. Refused calls must leave the caller's buffer
// or status as it was. The forced results come last in each test, once the answers read from the
// folder have been checked.
class PalmDesktopTest : public HandheldTest {
protected:
    // Blanks hold no zero, so TextToFirstZero can find an end only where the call wrote one.
    static QString Buffer() { return QString(200, QLatin1Char(' ')); }
};

TEST_F(PalmDesktopTest, UsersAndTheirFoldersComeInBuffersCutAtTheFirstZero)
{
    platform::PalmDesktop& palm = PalmOfDevice();
    EXPECT_EQ(palm.PltGetUserCount(), 0);  // no Palm folder at all
    device_folders::FillPalmUser(QStringLiteral("Noa"));
    device_folders::FillPalmUser(QStringLiteral("Dana Levi"));
    ASSERT_EQ(palm.PltGetUserCount(), 2);
    QString name = Buffer();
    // Noa was filled first, yet index 0 is Dana Levi: the order is not that of creation.
    ASSERT_EQ(palm.PltGetUser(0, name, 200), 0);
    EXPECT_EQ(name.size(), 200);
    EXPECT_EQ(platform::TextToFirstZero(name), QStringLiteral("Dana Levi"));
    QString folder = Buffer();
    ASSERT_EQ(palm.PltGetUserDirectory(QStringLiteral("Dana Levi"), folder, 200), 0);
    EXPECT_EQ(platform::TextToFirstZero(folder), DeviceFolder(SyncDevice::Palm) + QStringLiteral("/Dana Levi"));
    EXPECT_TRUE(QFileInfo(platform::TextToFirstZero(folder) + QStringLiteral("/Backup")).isDir());

    QString b = Buffer();
    EXPECT_EQ(palm.PltGetUser(2, b, 200), -1);
    EXPECT_EQ(palm.PltGetUser(-1, b, 200), -1);
    EXPECT_EQ(palm.PltGetUser(1, b, 3), -2);  // "Noa" and its zero need 4
    EXPECT_EQ(palm.PltGetUserDirectory(QStringLiteral("Nobody"), b, 200), -1);
    // ".." exists on disk as a folder, but it must not pass for a user.
    EXPECT_EQ(palm.PltGetUserDirectory(QStringLiteral(".."), b, 200), -1);
    // Five refused calls were given this buffer; not one may have written even a part.
    EXPECT_EQ(b, Buffer());
    palm.ForcedUserCount = 0;
    EXPECT_EQ(palm.PltGetUserCount(), 0);
}

TEST_F(PalmDesktopTest, InstallQueuesACopyOnceAndRemoveTakesItOut)
{
    const QString user = device_folders::FillPalmUser(QStringLiteral("Dana"));
    platform::PalmDesktop& palm = PalmOfDevice();
    // The source lies outside the user's folder, so what appears in Install is a copy.
    const QString file = WriteFile(TempPath() + QStringLiteral("/stage/Accounts.pdb"), "accounts");
    EXPECT_EQ(palm.PltInstallFile(QStringLiteral("Dana"), file), 0);
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Install/Accounts.pdb")).isFile());
    EXPECT_EQ(palm.PltInstallFile(QStringLiteral("Dana"), file), platform::PalmDesktop::kAlreadyQueued);
    EXPECT_EQ(palm.PltRemoveInstallFile(QStringLiteral("Dana"), file), 0);
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Install/Accounts.pdb")));
    EXPECT_EQ(palm.PltRemoveInstallFile(QStringLiteral("Dana"), file), -1);
    EXPECT_EQ(palm.PltInstallFile(QStringLiteral("Nobody"), file), -1);
    EXPECT_EQ(palm.PltInstallFile(QStringLiteral("Dana"), TempPath() + QStringLiteral("/missing.pdb")), -1);
    // The queue is empty here, so the missing file shows that a forced result copies nothing.
    palm.ForcedInstallResult = -7;
    EXPECT_EQ(palm.PltInstallFile(QStringLiteral("Dana"), file), -7);
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Install/Accounts.pdb")));
}

TEST_F(PalmDesktopTest, HotSyncRunsWhileTheMarkerIsPresent)
{
    platform::PalmDesktop& palm = PalmOfDevice();
    qint32 status = 99;
    EXPECT_NE(palm.HsGetSyncStatus(status), 0);  // no Palm folder: the call fails
    EXPECT_EQ(status, 99);
    device_folders::FillPalmUser(QStringLiteral("Dana"));
    ASSERT_EQ(palm.HsGetSyncStatus(status), 0);
    EXPECT_EQ(status, 0);
    // An empty file is enough: its presence counts, not its content.
    WriteFile(palm.HotSyncMarker(), "");
    ASSERT_EQ(palm.HsGetSyncStatus(status), 0);
    EXPECT_NE(status, 0);
    palm.ForcedStatusCallResult = -3;
    status = 5;
    EXPECT_EQ(palm.HsGetSyncStatus(status), -3);
    EXPECT_EQ(status, 5);
}

}  // namespace
