/*
 * Prepares the program folder from the shipped files, tests whether a data folder can be used, and
 * holds the chosen one. The tests take no hold: DataFolderUsable only looks, and a folder is kept
 * from other programs once HoldDataFolder has acquired the lock. The Tell functions put a refusal
 * on screen as a message box.
 */
#include "shell/program_folder.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "platform/runtime/folder_lock.h"
#include "platform/runtime/shipped_files.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// Both HoldDataFolder and ReleaseDataFolder work on this one object, so the hold belongs to the
// process and not to a caller.
platform::FolderLock g_dataFolderLock;

}  // namespace

bool PrepareProgramFolder()
{
    QString failed;
    if (platform::InstallShippedFiles(platform::ShippedFilesFolder(), DataStore().ProgramFolder, &failed)) {
        return true;
    }
    platform::MsgBox(QStringLiteral("Coinharbor cannot prepare its program folder: ") + failed, platform::MbOk,
                     QStringLiteral("Coinharbor"));
    return false;
}

bool DataFolderHeldByAnother(const QString& folder)
{
    return !folder.isEmpty() && platform::FolderHeldByAnotherProcess(folder);
}

void TellFolderHeldByAnother()
{
    platform::MsgBox(QStringLiteral("This folder is in use by another running Coinharbor."), platform::MbOk,
                     QStringLiteral("Coinharbor"));
}

bool DataFolderUsable(const QString& folder)
{
    QString refused;
    // Existence is tested first, so the lock and write tests run only on a folder that is there.
    // The refused name is dropped here; TellFolderNotWritable finds it again.
    return FolderExists(folder, true) && !DataFolderHeldByAnother(folder) && FolderWritable(folder, refused);
}

bool FolderWritable(const QString& folder, QString& refused)
{
    refused.clear();
    auto writable = [](const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; };
    if (!writable(folder)) {
        refused = QDir::toNativeSeparators(folder);
        return false;
    }
    // The tables, their journals and locks: a save writes each of them.
    const QDir dir(folder);
    // Hidden files count too, but subfolders are not entered. One read-only journal is enough to
    // refuse the whole folder.
    for (const QString& name : dir.entryList({QStringLiteral("*.pdb"), QStringLiteral("*.jnl"),
                                              QStringLiteral("*.lock")},
                                             QDir::Files | QDir::Hidden)) {
        if (!writable(dir.filePath(name))) {
            refused = name;
            return false;
        }
    }
    return true;
}

void TellFolderNotWritable(const QString& folder)
{
    QString refused;
    // The write test comes last and fills refused when it fails, so the message below has a name
    // to show.
    if (!FolderExists(folder, true) || DataFolderHeldByAnother(folder) || FolderWritable(folder, refused)) {
        return;
    }
    // Before the language table is open, as the data-folder page's own texts.
    platform::MsgBox(QStringLiteral("Coinharbor cannot write in this data folder, so nothing could be saved "
                                    "there: ") +
                         refused + QStringLiteral("\n\nChoose another folder, or make this one writable and "
                                                  "start Coinharbor again."),
                     platform::MbOk, QStringLiteral("Coinharbor"));
}

bool HoldDataFolder(const QString& folder)
{
    return g_dataFolderLock.Acquire(folder);
}

void ReleaseDataFolder()
{
    g_dataFolderLock.Release();
}
