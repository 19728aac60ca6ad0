// Pictures the program reads from its own folder while it paints: screens
// and buttons ask for theirs at every paint.
#pragma once

#include <QImage>
#include <QString>

// Why a picture is null.
enum class PictureProblem { None, Missing, TooLarge, Damaged };

// The picture in the file, null when the file is not there or cannot be
// read (problem says which; a picture whose pixels would pass the image
// reader's memory limit is not decoded at all). A file is decoded again
// only when its size or time changed, and a missing one costs one look at
// the folder.
QImage ReadPictureFile(const QString& path, PictureProblem* problem = nullptr);
// "File NAME is missing." and its kin for the other problems.
QString PictureProblemText(const QString& fileName, PictureProblem problem);
