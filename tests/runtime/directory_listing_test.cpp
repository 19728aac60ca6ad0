// A folder's file names one at a time, as the picture lists read them.
#include "platform/runtime/directory_listing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    for (const char* name : {"pr2.gif", "back.jpg", "a.bmp"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Folders are not files.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Backup")));
    platform::DirectoryListing listing(dir.path());
    EXPECT_EQ(ReadAll(listing), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("back.jpg"),
                                             QStringLiteral("pr2.gif")}));
    EXPECT_TRUE(listing.NextFile().isEmpty());
    EXPECT_EQ(listing.FirstFile(), QStringLiteral("a.bmp"));

    platform::DirectoryListing missing(dir.filePath(QStringLiteral("none")));
    EXPECT_TRUE(missing.FirstFile().isEmpty());
}

}  // namespace
