// Pictures read from the program's folder at every paint.
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/picture_files.h"

namespace {

void WritePicture(const QString& path, int width, QRgb color)
{
    QImage picture(width, 3, QImage::Format_RGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(path, "PNG"));
}

TEST(ReadPictureFile, FollowsTheFileThroughWritesRemovalAndReturn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ScreenPicture4.png"));

    EXPECT_TRUE(ReadPictureFile(path).isNull());
    // A name without a suffix is not read as the same name with one.
    WritePicture(dir.filePath(QStringLiteral("Plain.png")), 2, qRgb(0, 0, 255));
    EXPECT_TRUE(ReadPictureFile(dir.filePath(QStringLiteral("Plain"))).isNull());

    WritePicture(path, 5, qRgb(255, 0, 0));
    QImage read = ReadPictureFile(path);
    ASSERT_EQ(read.width(), 5);
    EXPECT_EQ(read.pixel(0, 0), qRgb(255, 0, 0));

    // Written again with another size: read anew.
    WritePicture(path, 7, qRgb(0, 255, 0));
    read = ReadPictureFile(path);
    ASSERT_EQ(read.width(), 7);
    EXPECT_EQ(read.pixel(6, 2), qRgb(0, 255, 0));

    // Same size, another content and time: read anew too.
    WritePicture(path, 7, qRgb(9, 9, 9));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(ReadPictureFile(path).pixel(0, 0), qRgb(9, 9, 9));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(ReadPictureFile(path).isNull());
    WritePicture(path, 4, qRgb(1, 2, 3));
    EXPECT_EQ(ReadPictureFile(path).width(), 4);
}

}  // namespace
