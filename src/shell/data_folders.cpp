/*
 * Moves the program from one data folder to another and keeps the menu's list of recent folders.
 * The menu handlers check the chosen path and hand it to SwitchDataFolder, which sets DataFolder
 * and runs ReopenDataFolder: old tables closed, list updated, start road run. The functions share
 * the DataStore() state, so the order of closing, locating and verifying matters. VerifiedInPlace
 * and LocatedTablesVerified run the table checks alone, without that start.
 */
#include "shell/data_folders.h"

#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/program_folder.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include "datastore/data_verification.h"
#include "datastore/datastore_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/abandonable_work.h"
#include "foundation/registry.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "money/money_state.h"
#include "platform/tablestore/tablestore.h"

#include <QAction>
#include <QDir>

namespace db = AFCoreDatabase;

namespace {

QAction* RecentItem(int n)
{
    return MainWindow()->MenuItem(QStringLiteral("Folder%1").arg(n));
}

// The prefix is three characters long, "&2 " for item 2; the mid(3) calls that recover a path from
// a caption depend on that length.
QString RecentPrefix(int n)
{
    return QStringLiteral("&%1 ").arg(n);
}

// The path of a recent item: its caption after the access-key digit and
// the blank.
QString RecentPath(int n)
{
    const QAction* item = RecentItem(n);
    return item != nullptr ? item->text().mid(3) : QString();
}

// An empty path hides the item. The registry value holds the whole caption, prefix included, and
// is written even when the menu item does not exist.
void SetRecentItem(int n, const QString& path)
{
    const QString caption = RecentPrefix(n) + path;
    if (QAction* item = RecentItem(n)) {
        item->setText(caption);
        item->setVisible(!path.isEmpty());
    }
    SetRegValue(QStringLiteral("Folder%1").arg(n), caption);
}

}  // namespace

// A trailing slash or a doubled one does not make another folder.
bool SameFolder(const QString& a, const QString& b)
{
    // Compares the cleaned text only, without looking at the disk; "a/b/../c" and "a/c" are equal
    // too.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

QString ChooseDataFolder(qint32 section, qint32 number, const QString& root)
{
    return QDir::fromNativeSeparators(Shell().ChooseFolder(PCLText(GetResourceText(section, number)), root));
}

// Text 61/204 (no data there) or 61/205 (data there already), then 61/206.
void RefuseDataFolder(qint32 number)
{
    QString title;
    MyMsgGBox(GetResourceText(61, number) + QLatin1Char(' ') + GetResourceText(61, 206), 0, title, 0);
}

bool FolderHoldsData(const QString& folder)
{
    DataStoreState& store = DataStore();
    // A copy, not a reference: locating the files of the other folder overwrites the names in the
    // store, and they are put back before returning.
    const auto inUse = store.TableFileNames;
    LocateDatabaseFiles(folder);
    bool found = false;
    for (const int table : {TableNumber::Accounts, TableNumber::Actions, TableNumber::Categories,
                            TableNumber::Persons}) {
        found = found || !store.TableFileNames[std::size_t(table)].isEmpty();
    }
    store.TableFileNames = inUse;
    return found;
}

void OpenFolderClick()
{
    OpenFolderFromDialog(QString());
}

void OpenFolderFromDialog(const QString&)
{
    // At the folder in use: its neighbours are where other data sets are
    // most likely kept.
    const QString chosen = ChooseDataFolder(0, 101, DataStore().DataFolder);
    if (chosen.isEmpty() || SameFolder(chosen, DataStore().DataFolder)) {
        return;
    }
    if (FolderHoldsData(chosen)) {
        SwitchDataFolder(chosen);
        return;
    }
    RefuseDataFolder(204);
}

void NewFolderClick()
{
    const QString chosen = ChooseDataFolder(0, 102, DataStore().ProgramFolder);
    if (chosen.isEmpty() || SameFolder(chosen, DataStore().DataFolder)) {
        return;
    }
    if (FolderHoldsData(chosen)) {
        RefuseDataFolder(205);
        return;
    }
    SwitchDataFolder(chosen);
}

void OpenRecentFolder(int, const QString& caption)
{
    const QString path = caption.mid(3);
    // An empty slot names no folder: taking it would leave the data in use
    // for an empty start and push that folder out of the list.
    if (!path.isEmpty() && !SameFolder(path, DataStore().DataFolder)) {
        SwitchDataFolder(path);
    }
}

bool SwitchDataFolder(const QString& folder)
{
    // Asked before DataFolder changes, so a refusal leaves the folder in use and its open tables
    // as they were.
    if (DataFolderHeldByAnother(folder)) {
        TellFolderHeldByAnother();
        return false;
    }
    DataStore().DataFolder = folder;
    ReopenDataFolder();
    return true;
}

void CloseDataFolderTables()
{
    DataStoreState& store = DataStore();
    if (store.SyncTableOpen) {
        CloseSyncDatabase();
    }
    if (store.ActionsOpenedForScreen) {
        CloseActionsDatabase();
        store.ActionsOpenedForScreen = false;
    }
    // Otherwise the cache would answer balances from the old folder's files.
    CloseMoneyTables();
}

void ReopenSyncTable()
{
    DataStoreState& store = DataStore();
    if (!store.SyncTableOpen) {
        // The flag takes the result of the opening, so after a failure a later call tries again.
        store.SyncTableOpen = OpenSyncDatabase(OpenModeReadWrite);
    }
}

bool VerifiedInPlace(const QString& folder)
{
    // Cleared first, so that damage found in a folder checked earlier is not counted against this
    // one. Unlike FolderHoldsData, the located names stay in the store afterwards.
    DataStore().DamagedTables.clear();
    LocateDatabaseFiles(folder);
    return LocatedTablesVerified(folder);
}

bool LocatedTablesVerified(const QString& folder)
{
    try {
        // While this scope lives, a check that would end the program throws WorkAbandoned instead.
        // It is already gone when the handler below runs.
        const AbandonableWorkScope abandonable;
        VerifyAllDataFiles();
        return true;
    } catch (const WorkAbandoned&) {
        // The tables are closed before the checkpoint, which then brings the commits into the
        // database files.
        CloseDataFolderTables();
        db::CheckpointDatabases(folder);
        return false;
    }
}

void ReopenDataFolder()
{
    CloseDataFolderTables();
    // Before the start road: its menu captions are made from the list as
    // saved, which must already name the new folder on top.
    AddRecentFolder();
    StartUp();
    if (IsDetailedCanvasVisible()) {
        ClearMainCanvas();
        ShellServices().ClearDashboardPanes();
        RefreshMainCanvas();
    }
}

void AddRecentFolder()
{
    const QString folder = DataStore().DataFolder;
    if (folder.isEmpty()) {
        return;
    }
    // 5 means the folder is not in the list yet; otherwise k becomes the slot it already holds.
    int k = 5;
    for (int n = 1; n <= 4 && k == 5; ++n) {
        const QAction* item = RecentItem(n);
        if (item != nullptr && item->text() == RecentPrefix(n) + folder) {
            k = n;
        }
    }
    // Runs downwards so that each path is copied before its slot is overwritten. With the folder
    // found in slot 3, slots 1 and 2 move to 2 and 3 and slot 4 stays; with k = 5 all move and the
    // path in slot 4 drops out.
    for (int n = 4; n >= 2; --n) {
        if (k > n - 1) {
            SetRecentItem(n, RecentPath(n - 1));
        }
    }
    SetRecentItem(1, folder);
}

void MakeDirectoryPath(const QString& path)
{
    QDir().mkpath(path);
}

bool IsProgramDataFile(const QString& fileName)
{
    // One of these letters followed by a digit is enough, as in "b12.pdb"; the size test keeps the
    // two index accesses in range.
    if (fileName.size() >= 2 && QStringLiteral("bprsihg").contains(fileName[0].toLower()) &&
        fileName[1] >= QLatin1Char('0') && fileName[1] <= QLatin1Char('9')) {
        return true;
    }
    const auto& bases = DataStore().TableBaseNames;
    for (std::size_t n = 1; n < bases.size(); ++n) {
        // An empty base name has to be skipped, since every file name starts with the empty
        // string.
        if (!bases[n].isEmpty() && fileName.startsWith(bases[n], Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}
