// A folder's file and subfolder names one at a time, as the picture lists
// and the file chooser read them, and the drives the chooser starts from.
#include "platform/runtime/directory_listing.h"
#include "platform/runtime/drives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts with FirstFile, so each call reads the list from its beginning, wherever an earlier walk
// stopped. An empty name ends the walk.
QStringList ReadAll(platform::DirectoryListing& listing)
{
    QStringList names;
    for (QString name = listing.FirstFile(); !name.isEmpty(); name = listing.NextFile()) {
        names << name;
    }
    return names;
}

TEST(DirectoryListing, GivesEveryFileByNameThenEmptyAndStartsAgainAtTheFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Created out of alphabetical order, so that the order expected below must come from the
    // listing.
    for (const char* name : {"pr2.gif", "back.jpg", "a.bmp"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing is enough to create the file; it is closed, still empty, when the
        // object goes at the end of the pass.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Folders are not files.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Backup")));
    platform::DirectoryListing listing(dir.path());
    EXPECT_EQ(ReadAll(listing), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("back.jpg"),
                                             QStringLiteral("pr2.gif")}));
    // A walk that has ended stays ended when asked again, and only FirstFile starts it anew.
    EXPECT_TRUE(listing.NextFile().isEmpty());
    EXPECT_EQ(listing.FirstFile(), QStringLiteral("a.bmp"));

    // A folder that does not exist gives an empty first name, the same answer as a folder without
    // files.
    platform::DirectoryListing missing(dir.filePath(QStringLiteral("none")));
    EXPECT_TRUE(missing.FirstFile().isEmpty());
}

TEST(DirectoryListing, WalksSubfoldersApartFromFilesAndFiltersFilesByMask)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Makes b and the folder inside it in one call; "inner" must not appear in the listing of the
    // top folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("b/inner")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a")));
    for (const char* name : {"x.txt", "y.qif", "b/z.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The mask holds for files only: y.qif is left out, while the folders a and b are still given
    // although their names do not match it.
    platform::DirectoryListing listing(dir.path(), {QStringLiteral("*.txt")});
    QStringList folders;
    for (QString name = listing.FirstSubfolder(); !name.isEmpty(); name = listing.NextSubfolder()) {
        folders << name;
    }
    EXPECT_EQ(folders, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The files are read from the same object after its subfolders, so the end of one walk must
    // not end the other.
    EXPECT_EQ(ReadAll(listing), QStringList{QStringLiteral("x.txt")});
    // The walk goes down one folder at a time.
    platform::DirectoryListing inner(dir.filePath(QStringLiteral("b")));
    EXPECT_EQ(inner.FirstSubfolder(), QStringLiteral("inner"));
    EXPECT_TRUE(inner.NextSubfolder().isEmpty());
    EXPECT_EQ(ReadAll(inner), QStringList{QStringLiteral("z.txt")});
}

TEST(Drives, WalkTheInjectedRootsInOrderAndTheSystemsWithTheRootFirst)
{
    // Injected roots make the order and the end of the walk the same on every machine.
    platform::SetDriveRootsSource([] { return QStringList{QStringLiteral("/"), QStringLiteral("/media/usb")}; });
    EXPECT_EQ(platform::FirstDrive(), QStringLiteral("/"));
    EXPECT_EQ(platform::NextDrive(), QStringLiteral("/media/usb"));
    EXPECT_TRUE(platform::NextDrive().isEmpty());
    EXPECT_EQ(platform::FirstDrive(), QStringLiteral("/"));
    // Ends the walk while "/media/usb" is still to come, so the empty answer below is due to this
    // call and not to the end of the list.
    platform::EndDrives();
    EXPECT_TRUE(platform::NextDrive().isEmpty());

    // An empty source goes back to the system's own mounts, which also keeps the injected roots
    // from later tests.
    platform::SetDriveRootsSource({});
    const QStringList roots = platform::MountedDriveRoots();
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.first(), QStringLiteral("/"));
    // The root is put first but must not turn up a second time among the other mounts.
    EXPECT_EQ(roots.count(QStringLiteral("/")), 1);
    for (const QString& root : roots) {
        // Compares only the beginning, so mounts below /proc and /sys are ruled out as well.
        EXPECT_FALSE(root.startsWith(QStringLiteral("/proc")) || root.startsWith(QStringLiteral("/sys")))
            << root.toStdString();
    }
    EXPECT_EQ(platform::FirstDrive(), QStringLiteral("/"));
}

}  // namespace
