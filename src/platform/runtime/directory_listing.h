// The file names of one folder, one at a time: the runtime library's
// directory object, on QDir.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class DirectoryListing {
public:
    // The regular files of the folder, by name; none when it cannot be read.
    explicit DirectoryListing(const QString& folder);
    // The first name again, and the names after it; empty at the end.
    QString FirstFile();
    QString NextFile();

private:
    QStringList names_;
    qsizetype next_ = 0;
};

}  // namespace platform
