// The file and subfolder names of one folder, one at a time: the runtime
// library's directory object, on QDir.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class DirectoryListing {
public:
    // The regular files of the folder (those matching one of the masks, such
    // as "*.txt", when masks are given) and its subfolders, each by name;
    // none when the folder cannot be read.
    explicit DirectoryListing(const QString& folder, const QStringList& masks = {});
    // The first name again, and the names after it; empty at the end.
    QString FirstFile();
    QString NextFile();
    QString FirstSubfolder();
    QString NextSubfolder();

private:
    QStringList names_;
    qsizetype next_ = 0;
    QStringList folders_;
    qsizetype nextFolder_ = 0;
};

}  // namespace platform
