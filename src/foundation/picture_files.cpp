/*
 * Reads a picture file and keeps the decoded result, or the reason for failure, in a map by path
 * that lives as long as the program. Each call compares the file's size and time with the kept
 * ones and decodes only on a difference. Nothing locks the map, so calls must not overlap from
 * several threads.
 */
#include "foundation/picture_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <map>

QImage ReadPictureFile(const QString& path, PictureProblem* problem)
{
    struct Loaded {
        QDateTime modified;
        // No file has this size, so a new entry differs at the first comparison and gets decoded.
        qint64 size = -1;
        QImage picture;
        PictureProblem problem = PictureProblem::None;
    };
    static std::map<QString, Loaded> loaded;
    const QFileInfo file(path);
    if (!file.isFile()) {
        loaded.erase(path);
        if (problem != nullptr) {
            *problem = PictureProblem::Missing;
        }
        return QImage();
    }
    Loaded& kept = loaded[path];
    if (kept.size != file.size() || kept.modified != file.lastModified()) {
        // The format from the content, never from the name.
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
        QImage picture;
        PictureProblem found = PictureProblem::None;
        // Four bytes are counted for each pixel, and a limit of 0 means none. With a limit of 256
        // megabytes, 8192 x 8192 pixels just fit.
        if (size.isValid() && limit > 0 && qint64(size.width()) * size.height() * 4 > limit) {
            found = PictureProblem::TooLarge;
        } else if (!reader.read(&picture)) {
            picture = QImage();
            found = PictureProblem::Damaged;
        }
        // Failures are kept as well, so a damaged file is not decoded again at every paint.
        kept = Loaded{file.lastModified(), file.size(), picture, found};
    }
    if (problem != nullptr) {
        *problem = kept.problem;
    }
    return kept.picture;
}

QString PictureProblemText(const QString& fileName, PictureProblem problem)
{
    switch (problem) {
    case PictureProblem::None:
        return QString();
    case PictureProblem::TooLarge:
        return QStringLiteral("File %1 is too large a picture to show.").arg(fileName);
    case PictureProblem::Damaged:
        return QStringLiteral("File %1 is damaged or not a picture.").arg(fileName);
    case PictureProblem::Missing:
        break;
    }
    return QStringLiteral("File ") + fileName + QStringLiteral(" is missing.");
}
