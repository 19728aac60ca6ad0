#include "handheld/transfer_flows.h"

#include "handheld/bulk_copies.h"
#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"
#include "handheld/phone_link.h"
#include "handheld/pocket_pc.h"
#include "handheld/sync_options.h"
#include "handheld/sync_window.h"
#include "handheld/transfer_encoding.h"
#include "handheld/transfer_start.h"

#include "datastore/data_verification.h"
#include "datastore/datastore_state.h"
#include "datastore/set_replacement.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_damage.h"
#include "foundation/error_report.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "platform/devices/device_paths.h"
#include "platform/runtime/folder_lock.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/messagebox.h"
#include "shell/backup_restore.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"
#include "textconversion/stored_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QTableWidget>

namespace db = AFCoreDatabase;

namespace {

HandheldFlowBackEnds g_backEnds;

constexpr qint32 kPalmAlreadyQueued = -512;
constexpr qint32 kReceivedTableRefusedText = 781;
constexpr qint32 kReplaceDataText = 782;
constexpr qint32 kReplaceBackedUpText = 783;
constexpr qint32 kReplaceQuestionText = 784;
const QString kTableMask = QStringLiteral("*.pdb");

QString Printable(qint32 number)
{
    return HebrewPrintableText(GetResourceText(61, number));
}

QString StepCaption(int step, qint32 number)
{
    return StepX(step) + QStringLiteral(": ") + Printable(number);
}

QString ResultLine(qint32 n)
{
    if (n == -1) {
        return QStringLiteral("Unable to copy files.");
    }
    return n == 1 ? Printable(211) : TextX(Printable(212), n);
}

QString ProgramPath(const QString& below)
{
    return DataStore().ProgramFolder + QLatin1Char('/') + below;
}

// Its "*.pdb" files deleted, the folder made.
void EmptyStaging(const QString& folder)
{
    MakeDirectoryPath(folder);
    SafeKill(folder + QLatin1Char('/') + kTableMask);
}

qint32 TransferSetOption()
{
    return TransferSetOfSyncType(GetSyncTypeOption());
}

void RefuseHeldFolder(const QString& folder)
{
    platform::MsgBox(GetResourceText(61, 868).arg(QDir::toNativeSeparators(folder)), platform::MbOk, kProgramName);
}

void RefuseFolderText(const QString& path)
{
    platform::MsgBox(QStringLiteral("\"%1\" is not a folder of this computer. Nothing was copied.").arg(path),
                     platform::MbOk, kProgramName);
}

// The staged copy converted; the data folder's tables are closed first, so
// that no handle of theirs serves the run in the staging folder.
void ConvertStaged(const QString& staging, const EncodingDecision& decision)
{
    if (!decision.convert) {
        return;
    }
    CloseDataFolderTables();
    ConvertFolderTexts(staging, decision, false);
    db::CheckpointDatabases(staging);
    ReopenSyncTable();
    // The screen's own tables were closed with the others.
    RefreshScreenAfterImport();
}

// The end of a receive on the transfer page: the finish button.
void ShowReceiveEnd(FrmSync& w)
{
    w.CommandCancel->setEnabled(false);
    w.RightArrowText->setEnabled(true);
    w.RightArrowText->setText(GetResourceText(61, 395));
    w.RightArrowText->setVisible(HandheldState().page == kTransferPage);
    w.RightArrow->setEnabled(true);
}

// The finish button, and the screen drawn again when the set was looked at.
void EndReceive(FrmSync& w, bool lookedAt)
{
    ShowReceiveEnd(w);
    if (lookedAt) {
        RefreshScreenAfterImport();
    }
}

bool Stopped()
{
    return TransferStopped();
}

// The received table files of the staging folder the data folder takes:
// program data files under their own names, never a language file, the
// Sync table or a conversion's run table.
QStringList TakenNames(const QStringList& received)
{
    QStringList names;
    for (const QString& name : received) {
        const QString lower = name.toLower();
        if (!lower.endsWith(QStringLiteral(".pdb")) || lower.startsWith(QStringLiteral("rsc")) ||
            lower == QStringLiteral("sync.pdb") || lower == EncodingRunTableName.toLower() + QStringLiteral(".pdb") ||
            !IsProgramDataFile(name)) {
            continue;
        }
        names << name;
    }
    return names;
}

// The name the data folder gives the file: its own letter case when it
// holds the table already.
QString DataFolderName(const QStringList& present, const QString& name)
{
    for (const QString& file : present) {
        if (file.compare(name, Qt::CaseInsensitive) == 0) {
            return file;
        }
    }
    return name;
}

// The table files of the folder (not language files) in the set, as the
// sends and receives choose them.
QStringList SetFilesOf(const QString& folder, qint32 set)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList({kTableMask}, QDir::Files, QDir::Name)) {
        if (!name.startsWith(QStringLiteral("rsc"), Qt::CaseInsensitive) && IsTableInSet(name, set)) {
            names << name;
        }
    }
    return names;
}

// A folder's set gathered into staging through the folder back end, the
// progress on the transfer page; answers the number copied.
qint32 GatherFromFolder(const QString& source, const QString& staging, qint32 set, QStringList& failed)
{
    HandheldProgressSeams& progress = HandheldProgress();
    std::unique_ptr<IFileTransfer> transfer = g_backEnds.MakeFolderTransfer();
    transfer->Initialize();
    progress.PrepareTransferDot();
    qint32 copied = 0;
    int tried = 0;
    const QStringList names = SetFilesOf(source, set);
    for (const QString& name : names) {
        if (Stopped()) {
            failed << name;
            continue;
        }
        progress.ShowProgressLine(name);
        progress.MoveTransferDot(tried++ % kTransferDotSteps);
        progress.RepaintWindow();
        if (transfer->CopyToDesktop(source + QLatin1Char('/') + name, staging + QLatin1Char('/') + name, true) ==
            TransferResult::Copied) {
            ++copied;
        } else {
            failed << name;
        }
        progress.RunPendingEvents();
    }
    transfer->Terminate();
    progress.HideTransferDot();
    return copied;
}

// The end of a receive whose set did not arrive whole.
void TellReceiveRefused(const QStringList& failed)
{
    if (!failed.isEmpty()) {
        platform::MsgBox(QStringLiteral("pc-> couldn't copy ") + failed.join(QStringLiteral(", ")) +
                             QStringLiteral(". Nothing was received."),
                         platform::MbOk, kProgramName);
    }
}

// The received names of staging after a gather (those of the set that are
// there).
QStringList ReceivedIn(const QString& staging)
{
    return QDir(staging).entryList({kTableMask}, QDir::Files, QDir::Name);
}

// A gathered set taken when it arrived whole and the transfer was not
// stopped. True when it was looked at (the data folder's tables were
// closed for it, so the screen must be drawn again).
bool TakeGatheredSet(const QString& staging, qint32 n, const QStringList& failed)
{
    if (!failed.isEmpty()) {
        TellReceiveRefused(failed);
        return false;
    }
    if (n < 1 || Stopped()) {
        return false;
    }
    TakeReceivedSet(staging, ReceivedIn(staging), ReceiveDecision(staging, GetOpTextOption()));
    return true;
}

// The received files of staging that may not stand in the data folder
// (damaged, or holding another table than their names say), by the rule the
// start-up holds the data folder's tables to; empty when none.
QString RefusedTables(const QString& staging, const QStringList& names)
{
    QStringList refused;
    for (const QString& name : names) {
        if (TableFileDamage(staging + QLatin1Char('/') + name).has_value()) {
            refused << name;
        }
    }
    return refused.join(QStringLiteral(", "));
}

void TellSetRefused(const QString& names)
{
    platform::MsgBox(GetResourceText(61, kReceivedTableRefusedText) + QLatin1Char(' ') + names, platform::MbOk,
                     kProgramName);
}

// The household's data is replaced only when the user agrees, told whether
// it was backed up first.
bool ReplacementAgreed(int files)
{
    QString text = TextX(GetResourceText(61, kReplaceDataText), files);
    if (GetBackupOption() != 2) {
        text += QLatin1Char(' ') + GetResourceText(61, kReplaceBackedUpText) + QLatin1Char(' ') +
                QDir::toNativeSeparators(ImportBackupFolder()) + QLatin1Char('.');
    }
    text += QLatin1Char(' ') + GetResourceText(61, kReplaceQuestionText);
    return platform::MsgBox(text, platform::MbOkCancel, kProgramName) == platform::IdOk;
}

// The new set in the data folder, before it counts: every file holds its own
// table, and the verification the start-up runs passes without ending the
// program. False leaves every table closed and its commits in its file.
bool NewSetVerified(const QString& dataFolder, const QList<ReplacementFile>& files, QStringList& refused)
{
    for (const ReplacementFile& file : files) {
        if (TableFileDamage(dataFolder + QLatin1Char('/') + file.first).has_value()) {
            refused << file.first;
        }
    }
    if (!refused.isEmpty()) {
        return false;
    }
    // Located as a folder just opened is, but with the replacement still
    // open: the data folder's own locating would undo it.
    if (!VerifiedInPlace(dataFolder)) {
        for (const ReplacementFile& file : files) {
            refused << file.first;
        }
        return false;
    }
    return true;
}

// The lines of a copy between computer and device, with the step's caption.
void ShowCopyStep(QLabel& label, qint32 caption)
{
    FrmSync& w = SyncWindow();
    w.SetPCLineFilesTransfer();
    label.setText(StepCaption(3, caption));
    w.repaint();
}

// The data set copied into the send's staging folder (its old tables
// removed) and converted for the device; then the copy step's caption.
// False when the user cancelled meanwhile.
bool StageSendSet(const QString& staging, bool fetched, qint32 opText, qint32 eText, qint32 set)
{
    const EncodingDecision decision = SendDecision(staging, fetched, opText, eText);
    SafeKill(staging + QLatin1Char('/') + kTableMask);
    CopyDatabaseFiles(DataStore().DataFolder, staging, set);
    ConvertStaged(staging, decision);
    HandheldProgress().RunPendingEvents();
    if (HandheldState().AskToCancel) {
        return false;
    }
    ShowCopyStep(*SyncWindow().Label2, 214);
    return true;
}

}  // namespace

HandheldFlowBackEnds& FlowBackEnds()
{
    return g_backEnds;
}

QString SendStagingFolder(quint8 device)
{
    switch (device) {
    case SyncDevice::P800:
        return ProgramPath(QStringLiteral("PDAs/P800/Temp"));
    case SyncDevice::Nokia:
        return ProgramPath(QStringLiteral("PDAs/Nokia/Temp"));
    case SyncDevice::PocketPC:
        return ProgramPath(QStringLiteral("PDAs/PocketPC/Temp"));
    case SyncDevice::Palm:
        return ProgramPath(QStringLiteral("PDAs/Palm/Temp"));
    default:
        return ProgramPath(QStringLiteral("PDAs/Directory/Temp"));
    }
}

QString ReceiveStagingFolder(quint8 device)
{
    switch (device) {
    case SyncDevice::PocketPC:
        return ProgramPath(QStringLiteral("PDAs/PocketPC/") + GetBackupSubfolder());
    case SyncDevice::Palm:
        return ProgramPath(QStringLiteral("PDAs/Palm/") + GetBackupSubfolder());
    default:
        return ProgramPath(QStringLiteral("PDAs/Directory/") + GetBackupSubfolder());
    }
}

QString ImportBackupFolder()
{
    return ProgramPath(QStringLiteral("Backup/Temp"));
}

bool DesktopFolderOfTarget(quint8 device, const QString& path, QString& folder)
{
    static const QRegularExpression phonePath(QStringLiteral("^[A-Za-z]:\\\\"));
    if (device == SyncDevice::Nokia && phonePath.match(path).hasMatch()) {
        const std::optional<QString> mapped =
            platform::MapDevicePath(DeviceFolder(SyncDevice::Nokia), path, platform::DriveRule::AsTopFolder);
        if (mapped && QFileInfo(*mapped).isDir()) {
            folder = *mapped;
            return true;
        }
        return false;
    }
    if (QDir::isAbsolutePath(path) && QFileInfo(path).isDir()) {
        folder = QDir::cleanPath(path);
        return true;
    }
    return false;
}

bool BackupDataBeforeImport()
{
    if (GetBackupOption() == 2) {
        return true;
    }
    const QString folder = ImportBackupFolder();
    MakeDirectoryPath(folder);
    // The previous backup's files go first, its mark and manifest with them,
    // so that what remains is this backup alone.
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(dir.filePath(name));
    }
    QStringList failed;
    // Linked where it can be: the files about to be replaced leave the data
    // folder, and those that stay are never written in place.
    if (!BackupDataFolder(DataStore().DataFolder, folder, failed, {}, BackupCopies::LinkedWherePossible)) {
        TellCopyFailures(failed);
        return false;
    }
    return true;
}

bool TakeReceivedSet(const QString& staging, const QStringList& received, const EncodingDecision& decision)
{
    const QStringList names = TakenNames(received);
    if (names.isEmpty()) {
        return false;
    }
    // Two files for one table: the data folder can take only one of them.
    if (const QStringList same = NamesOfOneFile(names); !same.isEmpty()) {
        platform::MsgBox(QStringLiteral("Nothing was received and your data stays as it was. These received files "
                                        "name one table: ") +
                             same.join(QStringLiteral("; ")),
                         platform::MbOk, kProgramName);
        return false;
    }
    if (const QString refused = RefusedTables(staging, names); !refused.isEmpty()) {
        TellSetRefused(refused);
        return false;
    }
    const QString dataFolder = DataStore().DataFolder;
    CloseDataFolderTables();
    // Only the received files are converted: DataFolder names staging for
    // the run, and the language table waits for the new set.
    ConvertFolderTexts(staging, decision, false);
    if (!db::CheckpointDatabases(staging)) {
        ReopenSyncTable();
        platform::MsgBox(GetResourceText(61, 869),
                         platform::MbOk, kProgramName);
        return false;
    }
    if (!BackupDataBeforeImport()) {
        ReopenSyncTable();
        return false;
    }
    if (!ReplacementAgreed(int(names.size()))) {
        ReopenSyncTable();
        return false;
    }
    db::CheckpointDatabases(dataFolder);
    const QStringList present = QDir(dataFolder).entryList({kTableMask}, QDir::Files);
    QList<ReplacementFile> files;
    for (const QString& name : names) {
        files.append({DataFolderName(present, name), staging + QLatin1Char('/') + name});
    }
    const auto notedBefore = DataStore().DamagedTables;
    QStringList failed;
    if (!ReplaceTableFiles(dataFolder, files, failed, [&](QStringList& refused) {
            return NewSetVerified(dataFolder, files, refused);
        })) {
        // The tables as they were before, looked at as before.
        DataStore().DamagedTables = notedBefore;
        LocateDataFolderFiles(dataFolder);
        // What failed the new set (a table that cannot be written) may fail
        // the old one too: the program goes on either way.
        LocatedTablesVerified(dataFolder);
        ReopenSyncTable();
        platform::MsgBox(QStringLiteral("pc-> couldn't copy ") + failed.join(QStringLiteral(", ")) +
                             QStringLiteral(". Nothing was received."),
                         platform::MbOk, kProgramName);
        return false;
    }
    ReadDefaults();
    if (decision.convert && TextDirectionServices().ChangeFilesEncoding) {
        // The open language table in the letters the new set has.
        TextDirectionServices().ChangeFilesEncoding(0, decision.change, decision.reverse, true);
    }
    return true;
}

void RefreshScreenAfterImport()
{
    FrmMain* window = MainWindow();
    if (window == nullptr) {
        return;
    }
    FillAccountsList(window->PopupList(2));
    const qint32 screen = Shell().CurrentScreenType;
    switch (screen) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case 14:
        ShowScreen();
        break;
    case 11:
        SystemStatusClick();
        break;
    case 31:
    case 32:
    case 33:
    case 34:
        if (ShellServices().ShowChartScreen) {
            ShellServices().ShowChartScreen(screen);
        }
        break;
    default:
        break;
    }
    if (window->MainView >= 1 && window->MainView <= 3) {
        LayoutDashboard(true);
    }
}

// --- the sends ---------------------------------------------------------------------

void ToNetwork(quint8 device, const QString& path)
{
    HandheldStateRecord& s = HandheldState();
    FrmSync& w = SyncWindow();
    const qint32 set = TransferSetOption();
    const qint32 opText = GetOpTextOption();
    const qint32 eText = GetETextOption();
    s.page = kTransferPage;
    PrepareTransferPage();
    w.show();
    w.repaint();
    const QString staging = SendStagingFolder(device);
    EmptyStaging(staging);
    ShowCopyStep(*w.Label1, 213);
    QString target;
    if (device != SyncDevice::P800) {
        if (!DesktopFolderOfTarget(device, path, target)) {
            RefuseFolderText(path);
            w.RightArrow->setEnabled(true);
            return;
        }
        if (platform::FolderHeldByAnotherProcess(target)) {
            RefuseHeldFolder(target);
            w.RightArrow->setEnabled(true);
            return;
        }
    }
    const CopyRunningScope hold;
    const QString fetch = SendLanguageFileToFetch(opText, eText);
    bool fetched = false;
    if (!fetch.isEmpty()) {
        if (device == SyncDevice::P800) {
            fetched = CopyFileFromP800(path, fetch, staging, s.WriteToP800RscRequestID) > 0;
        } else {
            fetched = TryFileCopy(target + QLatin1Char('/') + fetch, staging + QLatin1Char('/') + fetch);
        }
    }
    if (!StageSendSet(staging, fetched, opText, eText, TransferSet::All)) {
        return;
    }
    qint32 n = 0;
    if (device == SyncDevice::P800) {
        n = CopyFilesToP800(staging, path, set);
        s.WriteToP800TargetNumOfFiles = n;
    } else {
        n = CopyDatabaseFiles(staging, target, set);
    }
    w.Label2A->setText(ResultLine(n));
    w.CommandCancel->setEnabled(false);
    w.RightArrow->setEnabled(true);
}

void ToMyWindowsMobile()
{
    HandheldStateRecord& s = HandheldState();
    FrmSync& w = SyncWindow();
    const qint32 set = TransferSetOption();
    const qint32 opText = GetOpTextOption();
    const qint32 eText = GetETextOption();
    s.page = kTransferPage;
    std::unique_ptr<IFileTransfer> transfer;
    ConnectPDA(transfer);
    const CopyRunningScope hold;
    QString remote;
    for (;;) {
        FindRemotePath(remote);
        if (!IsRAPIConnected()) {
            w.Label2->setText(Printable(215));
            w.repaint();
            break;
        }
        const QString staging = SendStagingFolder(SyncDevice::PocketPC);
        EmptyStaging(staging);
        ShowCopyStep(*w.Label2, 213);
        const QString fetch = SendLanguageFileToFetch(opText, eText);
        bool fetched = false;
        if (!fetch.isEmpty()) {
            fetched = CopyFilesFromCE(remote + QLatin1Char('\\') + fetch, remote, staging, transfer.get(),
                                      fetch.toLower(), TransferSet::All) > 0;
        }
        if (!StageSendSet(staging, fetched, opText, eText, set)) {
            break;
        }
        const qint16 n = CopyFilesToCE(staging + QLatin1Char('/') + kTableMask, staging, remote, transfer.get(),
                                       TransferSet::All);
        w.Label2A->setText(ResultLine(n));
        if (n == 0 && ChangeRemotePath(remote)) {
            if (!IsRAPIConnected()) {
                transfer->Terminate();
                ConnectPDA(transfer);
            }
            continue;
        }
        w.CommandCancel->setEnabled(false);
        break;
    }
    transfer->Terminate();
    transfer.reset();
    w.RightArrow->setEnabled(true);
}

void ToMyPalm()
{
    HandheldStateRecord& s = HandheldState();
    FrmSync& w = SyncWindow();
    const int row = w.UserGrid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? w.UserGrid->item(row, 1) : nullptr;
    const QString user = item != nullptr ? item->text() : QString();
    const QString staging = SendStagingFolder(SyncDevice::Palm);
    EmptyStaging(staging);
    {
        const CopyRunningScope hold;
        CopyDatabaseFiles(DataStore().DataFolder, staging, TransferSet::All);
        ConvertStaged(staging, PalmSendDecision(GetOpTextOption(), GetETextOption()));
    }
    const qint32 set = TransferSetOption();
    HandheldProgress().RunPendingEvents();
    w.DontShowAgain->hide();
    w.Label6->hide();
    w.SelectedOptions->hide();
    w.OptionsButton->hide();
    s.page = kTransferPage;
    s.PalmAnimationLoc = 21;
    w.UserGrid->hide();
    w.Label1->setText(StepCaption(3, 219));
    w.repaint();
    platform::PalmDesktop& palm = PalmOfDevice();
    QStringList failures;
    for (const QString& name : SetFilesOf(staging, set)) {
        const QString file = staging + QLatin1Char('/') + name;
        const qint32 r = palm.PltInstallFile(user, file);
        if (r == kPalmAlreadyQueued) {
            palm.PltRemoveInstallFile(user, file);
            palm.PltInstallFile(user, file);
        } else if (r != 0) {
            failures << name;
        }
    }
    if (!failures.isEmpty()) {
        platform::MsgBox(QStringLiteral("Palm-> couldn't copy ") + failures.join(QStringLiteral(", ")),
                         platform::MbOk, kProgramName);
    }
}

// --- the receives -------------------------------------------------------------------

void FromNetwork(quint8 device, const QString& path)
{
    FrmSync& w = SyncWindow();
    const qint32 set = TransferSetOption();
    HandheldState().page = kTransferPage;
    const QString staging = ReceiveStagingFolder(device);
    EmptyStaging(staging);
    PrepareTransferPage();
    w.show();
    w.repaint();
    ShowCopyStep(*w.Label1, 213);
    QString source;
    if (device != SyncDevice::P800) {
        if (!DesktopFolderOfTarget(device, path, source)) {
            RefuseFolderText(path);
            ShowReceiveEnd(w);
            return;
        }
        if (platform::FolderHeldByAnotherProcess(source)) {
            RefuseHeldFolder(source);
            ShowReceiveEnd(w);
            return;
        }
    }
    // Whether the set was looked at: its tables were closed, the screen is
    // drawn again (from the new set or the old one).
    bool lookedAt = false;
    {
        const CopyRunningScope hold;
        QStringList failed;
        qint32 n = 0;
        if (device == SyncDevice::P800) {
            n = CopyFilesFromP800(path, staging, set, &failed);
        } else if (!db::CheckpointDatabases(source)) {
            failed << QDir::toNativeSeparators(source);
        } else {
            n = GatherFromFolder(source, staging, set, failed);
        }
        w.Label2A->setText(ResultLine(n));
        lookedAt = TakeGatheredSet(staging, n, failed);
    }
    EndReceive(w, lookedAt);
}

void FromMyWindowsMobile()
{
    FrmSync& w = SyncWindow();
    HandheldState().page = kTransferPage;
    const CopyRunningScope hold;
    qint16 n = 0;
    QStringList failed;
    QString staging;
    bool connected = false;
    for (;;) {
        QString remote;
        FindRemotePath(remote);
        staging = ReceiveStagingFolder(SyncDevice::PocketPC);
        EmptyStaging(staging);
        std::unique_ptr<IFileTransfer> transfer;
        ConnectPDA(transfer);
        connected = IsRAPIConnected();
        if (connected) {
            const qint32 set = TransferSetOption();
            ShowCopyStep(*w.Label2, 213);
            const QString& language = Settings().LanguageName;
            QString languageFile;
            if (language == QLatin1String("Hebrew")) {
                languageFile = QStringLiteral("rschebrew.pdb");
            } else if (language == QLatin1String("Arabic")) {
                languageFile = QStringLiteral("rscarabic.pdb");
            } else if (language == QLatin1String("Russian")) {
                languageFile = QStringLiteral("rscrussian.pdb");
            }
            failed.clear();
            n = CopyFilesFromCE(remote + QStringLiteral("\\*.pdb"), remote, staging, transfer.get(), languageFile,
                                set, &failed);
            w.Label2A->setText(ResultLine(n));
        } else {
            w.Label2->setText(Printable(215));
            w.repaint();
        }
        transfer->Terminate();
        transfer.reset();
        if (!connected || n >= 1 || !ChangeRemotePath(remote)) {
            break;
        }
    }
    const bool lookedAt = connected && TakeGatheredSet(staging, n, failed);
    EndReceive(w, lookedAt);
}

void FromMyPalm()
{
    FrmSync& w = SyncWindow();
    HandheldState().page = kTransferPage;
    w.UserGrid->hide();
    const int row = w.UserGrid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? w.UserGrid->item(row, 2) : nullptr;
    const QString source = (item != nullptr ? item->text() : QString()) + QStringLiteral("/Backup");
    const QString staging = ReceiveStagingFolder(SyncDevice::Palm);
    EmptyStaging(staging);
    // Whether the set was looked at: its tables were closed, the screen is
    // drawn again (from the new set or the old one).
    bool lookedAt = false;
    qint32 copied = 0;
    QStringList failed;
    if (platform::FolderHeldByAnotherProcess(source)) {
        RefuseHeldFolder(source);
    } else {
        const CopyRunningScope hold;
        if (!db::CheckpointDatabases(source)) {
            failed << QDir::toNativeSeparators(source);
            TellReceiveRefused(failed);
        } else {
            const int tried = CopyDataFiles(source, staging, TransferSetOption(), &failed);
            copied = tried - qint32(failed.size());
        }
        if (failed.isEmpty() && copied > 0) {
            TakeReceivedSet(staging, ReceivedIn(staging), PalmReceiveDecision(GetOpTextOption()));
            lookedAt = true;
        }
    }
    w.Label1->setText(TextX(Printable(212), copied));
    w.Finish->show();
    w.Label6->hide();
    w.DontShowAgain->hide();
    w.SelectedOptions->hide();
    EndReceive(w, lookedAt);
}

void InstallTransferFlows()
{
    g_backEnds.MakeFolderTransfer = [] { return std::make_unique<clsWin32FileTransfer>(); };
    HandheldFlowSeams& flows = HandheldFlows();
    flows.ToNetwork = ToNetwork;
    flows.FromNetwork = FromNetwork;
    flows.ToMyWindowsMobile = ToMyWindowsMobile;
    flows.FromMyWindowsMobile = FromMyWindowsMobile;
    flows.ToMyPalm = ToMyPalm;
    flows.FromMyPalm = FromMyPalm;
}
