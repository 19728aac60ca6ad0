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

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray BigEndian(quint32 n)
{
    return QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n);
}

QByteArray Chunk(const QByteArray& typeAndData)
{
    return BigEndian(quint32(typeAndData.size() - 4)) + typeAndData + BigEndian(Crc32(typeAndData));
}

// A PNG whose header says width x height (RGBA) and whose pixels are an
// empty stream, as a small file made to exhaust memory would be.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    const QByteArray header = QByteArray("IHDR") + BigEndian(width) + BigEndian(height) + QByteArray("\x08\x06\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk(header) +
           Chunk(QByteArray("IDAT") + QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + Chunk("IEND");
}

// Each reason a picture is null is told as what it is: a 30000 x 30000
// picture was told as missing.
TEST(ReadPictureFile, SaysWhetherAPictureIsMissingTooLargeOrDamaged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("Huge.png", PngClaiming(30000, 30000));
    write("Broken.png", "not a picture at all");
    WritePicture(dir.filePath(QStringLiteral("Fine.png")), 3, qRgb(1, 2, 3));
    const struct {
        const char* name;
        PictureProblem problem;
        const char* text;
    } cases[] = {
        {"Huge.png", PictureProblem::TooLarge, "File Huge.png is too large a picture to show."},
        {"Broken.png", PictureProblem::Damaged, "File Broken.png is damaged or not a picture."},
        {"Gone.png", PictureProblem::Missing, "File Gone.png is missing."},
        {"Fine.png", PictureProblem::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureProblem problem = PictureProblem::Damaged;
        const QImage read = ReadPictureFile(dir.filePath(QLatin1String(c.name)), &problem);
        EXPECT_EQ(read.isNull(), c.problem != PictureProblem::None);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(PictureProblemText(QLatin1String(c.name), problem), QLatin1String(c.text));
        // Asked again, from what was kept.
        ReadPictureFile(dir.filePath(QLatin1String(c.name)), &problem);
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
