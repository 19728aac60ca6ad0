#include "shell/program_folder.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "platform/runtime/folder_lock.h"
#include "platform/runtime/shipped_files.h"
#include "platform/ui/messagebox.h"

namespace {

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
    return FolderExists(folder, true) && !DataFolderHeldByAnother(folder);
}

bool HoldDataFolder(const QString& folder)
{
    return g_dataFolderLock.Acquire(folder);
}

void ReleaseDataFolder()
{
    g_dataFolderLock.Release();
}
