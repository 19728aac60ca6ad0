/*
 * Reads a folder's file and subfolder names once, in the constructor, and hands them out through
 * two separate cursors, so later changes on disk do not show and neither walk disturbs the other.
 */
#include "platform/runtime/directory_listing.h"

#include <QDir>

namespace platform {

DirectoryListing::DirectoryListing(const QString& folder, const QStringList& masks)
    : names_(QDir(folder).entryList(masks, QDir::Files | QDir::Hidden, QDir::Name)),
      folders_(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
{
}

QString DirectoryListing::FirstFile()
{
    next_ = 0;
    return NextFile();
}

QString DirectoryListing::NextFile()
{
    // At the end the cursor stays put, so further calls keep returning an empty name.
    return next_ < names_.size() ? names_[next_++] : QString();
}

QString DirectoryListing::FirstSubfolder()
{
    nextFolder_ = 0;
    return NextSubfolder();
}

QString DirectoryListing::NextSubfolder()
{
    return nextFolder_ < folders_.size() ? folders_[nextFolder_++] : QString();
}

}  // namespace platform
