// Pictures the program reads from its own folder while it paints: screens
// and buttons ask for theirs at every paint.
#pragma once

#include <QImage>
#include <QString>

// The picture in the file, null when the file is not there or cannot be
// read. A file is decoded again only when its size or time changed, and a
// missing one costs one look at the folder.
QImage ReadPictureFile(const QString& path);
