/*
 * Runs the two bulk copy loops, device to desktop and desktop to device, over any IFileTransfer.
 * Each loop lists names, filters them by name test and transfer set, copies one file at a time and
 * reports through the HandheldProgress() calls. Pending events run inside the loops, and that is
 * how AskToCancel or page can change while a copy run is under way. The transfer object must be
 * initialized beforehand; neither loop opens or closes it.
 */
#include "handheld/bulk_copies.h"

#include "handheld/handheld_state.h"

#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "foundation/error_report.h"
#include "platform/devices/device_paths.h"
#include "platform/runtime/directory_listing.h"
#include "platform/ui/messagebox.h"

namespace {

constexpr int kDotSteps = kTransferDotSteps;

// The entry's name cut after its first ".pdb"; without one, its first three
// characters.
QString TableFileName(const QString& entry)
{
    // Drops whatever follows the extension: "cbmain.pdb.bak" has ".pdb" at 6 and becomes its first
    // 10 characters, "cbmain.pdb".
    const qsizetype at = entry.indexOf(QLatin1String(".pdb"), 0, Qt::CaseInsensitive);
    return at < 0 ? entry.left(3) : entry.left(at + 4);
}

// The order decides: a "cb" name or the extra name passes even where a later test would refuse it.
// Only the listed name is lowered, so extraName must come in lower case to match.
bool PassesReceiveNameTest(const QString& name, const QString& extraName)
{
    const QString lower = name.toLower();
    if (lower.startsWith(QLatin1String("cb"))) {
        return true;
    }
    if (!extraName.isEmpty() && lower == extraName) {
        return true;
    }
    if (lower.startsWith(QLatin1String("rsc")) || lower == QLatin1String("kupotfi.pdb") ||
        lower == QLatin1String("kupotgemelyields.pdb") || lower == QLatin1String("kupotgemel.pdb")) {
        return false;
    }
    // Refuses names starting with r, h, i, g or s. The empty test comes first because lower[0]
    // needs a character.
    return lower.isEmpty() || !QStringLiteral("rhigs").contains(lower[0]);
}

bool PassesSendNameTest(const QString& name)
{
    const QString lower = name.toLower();
    return !lower.startsWith(QLatin1String("rsc")) && !lower.startsWith(QLatin1String("sync")) &&
           !lower.startsWith(QLatin1String("def"));
}

}  // namespace

// The first entry found is handled before TransferStopped is asked, so the page is not checked
// until one entry is done.
qint16 CopyFilesFromCE(const QString& pattern, const QString& deviceFolder, const QString& desktopFolder,
                       IFileTransfer* ft, const QString& extraName, qint32 transferSet, QStringList* failedNames)
{
    HandheldProgressSeams& progress = HandheldProgress();
    HandheldStateRecord& st = HandheldState();
    progress.PrepareTransferDot();
    if (ft == nullptr) {
        return -1;
    }
    platform::PocketPcDevice& device = *st.PocketPc;
    platform::DeviceFindData entry;
    const qint64 search = device.CeFindFirstFile(pattern, entry);
    // Forgets a cancel left from an earlier run, which would otherwise end this one after its
    // first entry.
    st.AskToCancel = false;
    if (search == platform::kInvalidDeviceHandle) {
        return 0;
    }
    progress.MoveTransferDot(0);
    qint16 count = 0;
    int tried = 0;
    bool more = true;
    while (more) {
        const QString name = TableFileName(entry.cFileName);
        // The plain-name test has to pass before the name is joined to either folder path.
        if (platform::IsPlainDeviceName(name) && PassesReceiveNameTest(name, extraName) &&
            IsTableInSet(name, transferSet)) {
            progress.ShowProgressLine(name);
            progress.RepaintWindow();
            // Walks from device to computer: 0, 1, 2, 3, 4, then 0 again. Failed files count in
            // tried, so the dot moves on for them too.
            progress.MoveTransferDot(tried % kDotSteps);
            ++tried;
            const QString devicePath = deviceFolder + QLatin1Char('\\') + name;
            const qint32 result = ft->CopyToDesktop(devicePath, desktopFolder + QLatin1Char('/') + name, true);
            if (Settings().DebugText == QLatin1String("33")) {
                platform::MsgBox(devicePath + QLatin1Char(' ') + QString::number(result), platform::MbOk,
                                 kProgramName);
            }
            if (result == TransferResult::Copied) {
                ++count;
            } else if (failedNames != nullptr) {
                *failedNames << name;
            }
        }
        // The next entry is fetched before events run; a stop then leaves by break, so that the
        // search handle is still closed below.
        more = device.CeFindNextFile(search, entry);
        progress.RunPendingEvents();
        if (TransferStopped()) {
            break;
        }
    }
    device.CeFindClose(search);
    progress.HideTransferDot();
    return count;
}

// Unlike the receive loop, this one asks TransferStopped before its first file, so off the
// transfer page it copies nothing and answers 0.
qint16 CopyFilesToCE(const QString& Files, const QString& FilePath, const QString& Destination, IFileTransfer* FT,
                     qint32 SyncType)
{
    HandheldProgressSeams& progress = HandheldProgress();
    HandheldStateRecord& st = HandheldState();
    progress.PrepareTransferDot();
    if (FT == nullptr) {
        return -1;
    }
    QString normal = Files;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype cut = normal.lastIndexOf(QLatin1Char('/'));
    // "C:\data\*.pdb" splits into folder "C:/data" and mask "*.pdb". Without a separator the
    // folder is empty and the whole text is the mask.
    platform::DirectoryListing listing(normal.left(cut < 0 ? 0 : cut), {normal.mid(cut + 1)});
    QString name = listing.FirstFile();
    st.AskToCancel = false;
    st.InReadLoop = true;
    qint16 count = 0;
    while (!name.isEmpty() && !TransferStopped()) {
        if (PassesSendNameTest(name) && IsTableInSet(name, SyncType)) {
            progress.ShowProgressLine(name);
            // Walks from computer to device: 4, 3, 2, 1, 0, then 4 again. It follows count, so
            // after a failed file the dot keeps its place.
            progress.MoveTransferDot(kDotSteps - 1 - count % kDotSteps);
            progress.RepaintWindow();
            const qint32 result = FT->CopyToDevice(FilePath + QLatin1Char('/') + name,
                                                   Destination + QLatin1Char('\\') + name, true);
            // Events run only after a copy attempt; names that are filtered out pass without them.
            progress.RunPendingEvents();
            if (result == TransferResult::Copied) {
                ++count;
            }
        }
        name = listing.NextFile();
    }
    // Both ways out of the loop, an empty name and a stop, arrive here, so the flag never outlives
    // the loop.
    st.InReadLoop = false;
    progress.HideTransferDot();
    return count;
}
