#include "platform/runtime/directory_listing.h"

#include <QDir>

namespace platform {

DirectoryListing::DirectoryListing(const QString& folder)
    : names_(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
{
}

QString DirectoryListing::FirstFile()
{
    next_ = 0;
    return NextFile();
}

QString DirectoryListing::NextFile()
{
    return next_ < names_.size() ? names_[next_++] : QString();
}

}  // namespace platform
