// The picture tools' shared ends: the output folder from the command line,
// and each picture written there or its failure told.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstring>

// The folder named by the one argument, made when missing; false (with the
// usage or the failure told) when there is none.
inline bool OpenPictureFolder(int argc, char** argv, const char* tool, QDir& folder)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", tool);
        return false;
    }
    folder = QDir(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "%s: cannot make %s\n", tool, argv[1]);
        return false;
    }
    return true;
}

// PNG keeps the picture as drawn; the other formats take it without alpha.
inline bool SavePicture(const char* tool, const QDir& folder, const QString& name, const QImage& image,
                        const char* format = "PNG")
{
    const QString path = folder.filePath(name);
    const QImage out = std::strcmp(format, "PNG") == 0 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (!out.save(path, format, 95)) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
        return false;
    }
    return true;
}
