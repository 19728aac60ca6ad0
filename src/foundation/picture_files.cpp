#include "foundation/picture_files.h"

#include <QDateTime>
#include <QFileInfo>

#include <map>

QImage ReadPictureFile(const QString& path)
{
    struct Loaded {
        QDateTime modified;
        qint64 size = -1;
        QImage picture;
    };
    static std::map<QString, Loaded> loaded;
    const QFileInfo file(path);
    if (!file.isFile()) {
        loaded.erase(path);
        return QImage();
    }
    Loaded& kept = loaded[path];
    if (kept.size != file.size() || kept.modified != file.lastModified()) {
        // The format from the content: QImage(path) would also try the
        // path with every other picture suffix added.
        QImage picture;
        picture.load(path);
        kept = Loaded{file.lastModified(), file.size(), picture};
    }
    return kept.picture;
}
