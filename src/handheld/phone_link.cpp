/*
 * Copies table files to and from the phone by starting a request and then waiting until an event
 * handler replaces a result of -1 with the completion code. A send uses the window's lasting
 * connection and keeps its request id, result and count in the shared handheld state, so
 * StartMSymbian must have succeeded before it. Each receive makes its own connection and its own
 * event object, which leaves the window's request state alone. Request ids tie a completion to the
 * wait it belongs to.
 */
#include "handheld/phone_link.h"

#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"

#include "datastore/table_catalogue.h"
#include "foundation/site_address.h"
#include "language/language_tables.h"
#include "platform/devices/device_paths.h"
#include "platform/runtime/directory_listing.h"
#include "platform/ui/timer_source.h"

#include <QSet>

namespace {

// The sync window's handlers of its connection object's events. They keep
// nothing of their own: what they change is the window's.
class WindowEvents : public platform::SymbianEvents {
public:
    void DeviceCopyStorageFileComplete(qint32 RequestID, qint32 CompletionCode) override
    {
        HandheldStateRecord& st = HandheldState();
        if (RequestID != st.WriteToP800RequestID) {
            return;
        }
        // Stored before the page is checked, because this value ends the wait in CopyFilesToP800.
        // A failed copy, or one finishing after the user left the page, must end that wait too,
        // though it is not counted.
        st.WriteToP800Result = CompletionCode;
        // A failed copy is no file on the phone.
        if (CompletionCode != platform::kSymbianCopied || st.page != kTransferPage ||
            st.SelectedDevice != SyncDevice::P800 || st.SyncType != SyncDirection::Send) {
            return;
        }
        ++st.WriteTpP800NumOfFiles;
        // With 3 files confirmed out of 10 the "x" of the text becomes "3/10".
        HandheldProgress().ShowProgressLine(
            TextXstr(GetResourceText(61, 212), QString::number(st.WriteTpP800NumOfFiles) + QLatin1Char('/') +
                                                   QString::number(st.WriteToP800TargetNumOfFiles)));
    }
    void DeviceCopyStorageFileExistingFileFound(qint32, const QString&, double, qint64, double, qint64,
                                                qint32& OverwriteFile, bool&) override
    {
        // Answers the runtime's question without asking the user: a file of the same name on the
        // phone is replaced.
        OverwriteFile = platform::kSymbianOverwriteReplace;
    }
};

// Lives as long as the program, because the window's connection is given its address and outlasts
// the call that made it.
WindowEvents g_windowEvents;

// The events of a connection object a receive makes for itself: the
// completion of the one request it waits for.
class OwnCopyEvents : public platform::SymbianEvents {
public:
    void DeviceCopyStorageFileComplete(qint32 RequestID, qint32 CompletionCode) override
    {
        // Completions of other requests, such as one given up earlier, are ignored; otherwise they
        // would end the wait for the current file with the wrong code.
        if (RequestID == awaited) {
            result = CompletionCode;
        }
    }
    void DeviceCopyStorageFileExistingFileFound(qint32, const QString&, double, qint64, double, qint64,
                                                qint32& OverwriteFile, bool&) override
    {
        OverwriteFile = platform::kSymbianOverwriteReplace;
    }
    // The completion code of the request, -1 when it did not complete in time.
    qint32 Await(qint32 id)
    {
        // Both fields are set before the wait, since the completion arrives while the wait runs
        // pending events. Without the reset to -1 the code of the previous file would end the wait
        // at once.
        awaited = id;
        result = -1;
        platform::Timers().WaitFor(kPhoneCopyWaitMs, [this] { return result != -1; });
        // From here on a late completion no longer matches the request that was given up.
        awaited = 0;
        return result;
    }

private:
    qint32 awaited = 0;
    qint32 result = -1;
};

QString DesktopFolderArgument(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool IsReceivedTable(const QString& name, qint32 transferSet)
{
    // Lower-cased so that the ending and the prefix match in either case: "RSC1.PDB" is refused
    // just like "rsc1.pdb". The set lookup still gets the name as the phone spells it.
    const QString lower = name.toLower();
    return platform::IsPlainDeviceName(name) && lower.endsWith(QLatin1String(".pdb")) &&
           !lower.startsWith(QLatin1String("rsc")) && IsTableInSet(name, transferSet);
}

}  // namespace

QString TextXstr(const QString& text, const QString& s)
{
    QString result = text;
    // The replacement is not limited to a separate word: with "3/10", "Copied x" gives "Copied
    // 3/10", but "Next x" gives "Ne3/10t 3/10".
    return result.replace(QLatin1Char('x'), s, Qt::CaseSensitive);
}

std::unique_ptr<platform::SymbianConnection> NewSymbianConnection()
{
    platform::SymbianRuntime& runtime = *HandheldState().Symbian;
    // Set before every CreateConnection, so each connection starts from the folder as it is now.
    // The P800 folder is used whichever phone is selected.
    runtime.SetRoot(DeviceFolder(SyncDevice::P800));
    return runtime.CreateConnection();
}

void StartMSymbian()
{
    HandheldStateRecord& st = HandheldState();
    // Released before the new one is made, so the window never holds two. If the new one fails,
    // the pointer stays null and CopyFilesToP800 answers 0.
    st.m_SymbianConnect.reset();
    std::unique_ptr<platform::SymbianConnection> connection = NewSymbianConnection();
    if (connection) {
        connection->SetEvents(&g_windowEvents);
        st.m_SymbianConnect = std::move(connection);
        st.IsSymbianInstalled = 1;
        return;
    }
    // The condition covers both comparisons. Starting from 0, repeated failures give 2 and then
    // stay at 2; a failure after 1, 3 or 4 gives 3.
    st.IsSymbianInstalled = st.IsSymbianInstalled == 0 || st.IsSymbianInstalled == 2 ? 2 : 3;
}

void StopMSymbian()
{
    HandheldStateRecord& st = HandheldState();
    st.m_SymbianConnect.reset();
    st.IsSymbianInstalled = 4;
}

// Sends one file at a time. The count it answers is not raised here but by WindowEvents, while the
// waits below run pending events.
qint16 CopyFilesToP800(const QString& desktopFolder, const QString& phoneFolder, qint32 transferSet)
{
    HandheldStateRecord& st = HandheldState();
    HandheldProgressSeams& progress = HandheldProgress();
    progress.PrepareTransferDot();
    st.WriteTpP800NumOfFiles = 0;
    try {
        if (!st.m_SymbianConnect || st.m_SymbianConnect->DeviceCount() == 0) {
            return qint16(st.WriteTpP800NumOfFiles);
        }
        platform::DirectoryListing listing(desktopFolder, {QStringLiteral("*.pdb")});
        QStringList names;
        // The names are gathered before the first copy so that the total for the progress line is
        // known; an empty name ends the listing.
        for (QString name = listing.FirstFile(); !name.isEmpty(); name = listing.NextFile()) {
            names << name;
        }
        st.WriteToP800TargetNumOfFiles = qint32(names.size());
        st.m_SymbianDirectory = st.m_SymbianConnect->Device(1).Folder(phoneFolder);
        // Cleared before the loop so that a cancel from an earlier transfer does not carry over.
        st.AskToCancel = false;
        int requests = 0;
        for (const QString& name : names) {
            // Checked again for each file, because the events run during the waits can change this
            // shared state.
            if (TransferStopped() || !st.m_SymbianDirectory) {
                break;
            }
            if (!IsTableInSet(name, transferSet)) {
                continue;
            }
            st.WriteToP800RequestID = st.m_SymbianDirectory->CopyFileIn(desktopFolder + QLatin1Char('/') + name);
            progress.ShowProgressLine(name);
            // Runs downwards, against the receive: from the last step to 0, then from the last
            // step again.
            progress.MoveTransferDot(kTransferDotSteps - 1 - requests % kTransferDotSteps);
            progress.RepaintWindow();
            // Has to be -1 when the wait begins, or the previous file's code would end it
            // immediately.
            st.WriteToP800Result = -1;
            if (!platform::Timers().WaitFor(kPhoneCopyWaitMs, [&st] { return st.WriteToP800Result != -1; })) {
                // Given up: its completion, should it still come, is not this send's.
                st.WriteToP800RequestID = 0;
            }
            ++requests;
            progress.RunPendingEvents();
        }
    } catch (const platform::SymbianError&) {
        // The runtime's error ends the send with what was confirmed.
    }
    return qint16(st.WriteTpP800NumOfFiles);
}

// Walks the folder's own list instead of asking for the file directly, so a missing file gives 0
// without a request and requestId keeps its value. The name must match exactly, case included.
qint32 CopyFileFromP800(const QString& phoneFolder, const QString& fileName, const QString& desktopFolder,
                        qint32& requestId)
{
    const std::unique_ptr<platform::SymbianConnection> connection = NewSymbianConnection();
    if (!connection) {
        return 0;
    }
    OwnCopyEvents events;
    connection->SetEvents(&events);
    qint32 count = 0;
    try {
        if (connection->DeviceCount() == 0) {
            return 0;
        }
        const platform::SymbianFolder folder = connection->Device(1).Folder(phoneFolder);
        for (const QString& name : folder.FileNames()) {
            if (name == fileName && platform::IsPlainDeviceName(name)) {
                // The id is handed over before the wait, so the caller has it even when the copy
                // fails or times out.
                requestId = folder.CopyFileOut(name, DesktopFolderArgument(desktopFolder));
                if (events.Await(requestId) == platform::kSymbianCopied) {
                    ++count;
                }
            }
            HandheldProgress().RunPendingEvents();
        }
    } catch (const platform::SymbianError&) {
        // The fetch failed; the count says so.
    }
    return count;
}

// Passes over the names twice: first to note what is wanted, then to copy. If there is no
// connection or no device at the start, it answers 0 and leaves failedNames untouched.
qint32 CopyFilesFromP800(const QString& phoneFolder, const QString& desktopFolder, qint32 transferSet,
                         QStringList* failedNames)
{
    const std::unique_ptr<platform::SymbianConnection> connection = NewSymbianConnection();
    if (!connection) {
        return 0;
    }
    OwnCopyEvents events;
    connection->SetEvents(&events);
    HandheldProgressSeams& progress = HandheldProgress();
    QStringList wanted;
    // A set, so a name the phone lists twice counts once and the final check is a simple lookup.
    QSet<QString> copied;
    try {
        if (connection->DeviceCount() == 0) {
            return 0;
        }
        progress.PrepareTransferDot();
        const platform::SymbianFolder folder = connection->Device(1).Folder(phoneFolder);
        const QStringList names = folder.FileNames();
        for (const QString& name : names) {
            if (IsReceivedTable(name, transferSet)) {
                wanted << name;
            }
        }
        HandheldState().AskToCancel = false;
        for (int i = 1; i <= names.size(); ++i) {
            // Asked before every file, so a phone unplugged midway ends the loop instead of
            // costing a full wait for each remaining file.
            if (connection->DeviceCount() == 0) {
                break;
            }
            const QString& name = names[i - 1];
            if (IsReceivedTable(name, transferSet)) {
                const qint32 id = folder.CopyFileOut(name, DesktopFolderArgument(desktopFolder));
                progress.ShowProgressLine(name);
                // The dot follows the position in the whole list, so skipped names move it on as
                // well.
                progress.MoveTransferDot(i % kTransferDotSteps);
                progress.RepaintWindow();
                if (events.Await(id) == platform::kSymbianCopied) {
                    copied.insert(name);
                }
            }
            progress.RunPendingEvents();
            // Comes after the copy, so a cancel lets the current file finish first.
            if (TransferStopped()) {
                break;
            }
        }
    } catch (const platform::SymbianError&) {
        // The runtime's error ends the receive; what was not copied is named below.
    }
    if (failedNames != nullptr) {
        // Files never tried count as failed too: with three wanted and a cancel after the first
        // was copied, the answer is 1 and two names are added. The list is appended to, not
        // emptied first.
        for (const QString& name : wanted) {
            if (!copied.contains(name)) {
                *failedNames << name;
            }
        }
    }
    return qint32(copied.size());
}

QString SymbianRuntimeNotice()
{
    return QStringLiteral("Please verify that the 'Symbian Connect Runtime' is properly installed. If it is not "
                          "you can download it for free from Symbian web site: ") +
           SymbianRuntimeSiteAddress() + QStringLiteral(" or visit our site ") + SymbianConnectPageAddress();
}
