// The device folders the handheld tests share: every layout holds the whole
// data set, as tables the table store opens, each Accounts table naming where
// it lies.
#include "handheld_fixture.h"

#include "foundation/registry.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// Fills the folder of each simulated device through the device_folders helpers and checks where
// the tables land. One test runs five layouts through the same checks: the folder the fill
// returns, the file names in it and the name stored in its Accounts table. The other sets a
// registry value and checks that the folder lookup and the Pocket PC fill both follow it.
class DeviceFoldersTest : public HandheldTest {};

QString AccountNameIn(const QString& folder)
{
    namespace db = AFCoreDatabase;
    // A handle of 0 or below means the open failed. That and an empty table come back as bracketed
    // text, so the caller's comparison with the label shows what went wrong.
    const db::Handle h = db::OpenDatabase(folder + QStringLiteral("/Accounts"), db::ModeRead);
    if (h <= 0) {
        return QStringLiteral("(does not open)");
    }
    QString name = db::MoveFirst(h) ? db::GetField(h, 10).toString() : QStringLiteral("(empty)");
    db::CloseDatabase(h);
    return name;
}

TEST_F(DeviceFoldersTest, EachDeviceHoldsTheDataSetBelowItsFolder)
{
    struct Case {
        const char* name;
        std::function<QString()> fill;
        QString expectedFolder;
        const char* label;
    };
    const QString devices = ProgramPath() + QStringLiteral("/Devices");
    const QString laptop = TempPath() + QStringLiteral("/Laptop share");
    const Case cases[] = {
        {"Pocket PC", [] { return device_folders::FillPocketPc(); },
         devices + QStringLiteral("/PocketPC/Program Files/Orvantec/Coinharbor"), "Pocket PC"},
        {"phone", [] { return device_folders::FillPhone(); }, devices + QStringLiteral("/P800/C/system/APPS/Coinharbor"),
         "P800"},
        {"Palm user's backup", [] { return device_folders::FillPalmUser(QStringLiteral("Dana")) + QStringLiteral("/Backup"); },
         devices + QStringLiteral("/Palm/Dana/Backup"), "Palm Dana"},
        {"Nokia", [] { return device_folders::FillNokia(); }, devices + QStringLiteral("/Nokia/Coinharbor"), "Nokia"},
        {"Laptop", [&laptop] { return device_folders::FillLaptop(laptop); }, laptop, "Laptop"},
    };
    // The lists are compared in order, so the expected names are sorted to match a listing that
    // has to come back sorted by name.
    QStringList expectedNames = device_folders::DataSetFileNames();
    std::sort(expectedNames.begin(), expectedNames.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = c.fill();
        EXPECT_EQ(folder, c.expectedFolder);
        EXPECT_EQ(device_folders::TableFilesIn(folder), expectedNames);
        EXPECT_EQ(AccountNameIn(folder), QString::fromLatin1(c.label));
    }
    EXPECT_TRUE(QFileInfo(devices + QStringLiteral("/P800/D")).isDir());
    EXPECT_TRUE(QFileInfo(devices + QStringLiteral("/Palm/Dana/Install")).isDir());
    // The Palm tables belong in Backup alone; Install has to exist but hold none of them.
    EXPECT_TRUE(device_folders::TableFilesIn(devices + QStringLiteral("/Palm/Dana/Install")).isEmpty());
}

TEST_F(DeviceFoldersTest, ARegistryValueMovesADevice)
{
    const QString mounted = TempPath() + QStringLiteral("/media/pocketpc");
    SetRegValue(DeviceFolderValueName(SyncDevice::PocketPC), mounted);
    EXPECT_EQ(DeviceFolder(SyncDevice::PocketPC), mounted);
    EXPECT_EQ(DeviceFolder(SyncDevice::Nokia), ProgramPath() + QStringLiteral("/Devices/Nokia"));
    // With no value set the laptop has no default folder, unlike the Nokia, which is why
    // FillLaptop is handed its path.
    EXPECT_TRUE(DeviceFolder(SyncDevice::Laptop).isEmpty());
    EXPECT_EQ(device_folders::FillPocketPc(), mounted + QStringLiteral("/Program Files/Orvantec/Coinharbor"));
}

}  // namespace
