#include "platform/tablestore/table_image.h"

#include "platform/tablestore/crc32c.h"
#include "platform/tablestore/disk_full.h"
#include "platform/tablestore/group_abandon.h"
#include "platform/tablestore/pdb_file.h"
#include "platform/tablestore/record_codec.h"
#include "platform/tablestore/store_tuning.h"
#include "platform/tablestore/tablestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace AFCoreDatabase {

namespace {

// Whether a write of the work under way (the outermost commit group, or
// one commit, new table or checkpoint outside any) met a full disk. Kept
// through the writes that follow it, an undo's say, that may find room
// again: the work failed for want of space all the same.
bool g_diskFull = false;

// The status of a file call that writes, noted for WorkMetFullDisk.
EnvStatus Noted(EnvStatus e)
{
    if (e == ENOSPC || e == EDQUOT) {
        g_diskFull = true;
    }
    return e;
}

// One journal entry, at its header, added to a chain of entry checksums.
uint32_t ChainEntry(uint32_t chain, const char* entryHeader)
{
    return Crc32c(chain, entryHeader + 4, 4);
}

constexpr uint64_t kDefaultFoldThreshold = uint64_t(4) << 20;
uint64_t g_foldThreshold = kDefaultFoldThreshold;

// A group's part smaller than this always goes to the journal.
constexpr uint64_t kGroupFoldFloor = uint64_t(64) << 10;

// What a commit group may hold of its commits in memory before it writes
// them to their journals as pieces (a large import would hold all of its
// rows twice to its end otherwise).
constexpr uint64_t kDefaultGroupHeldLimit = uint64_t(1) << 20;
uint64_t g_groupHeldLimit = kDefaultGroupHeldLimit;
uint64_t g_groupHeldPeak = 0;

// The commit group in progress: how deep the Begin calls nest, the images
// with entries waiting, and whether a table's entry was refused.
struct CommitGroupState {
    int depth = 0;
    bool failed = false;
    bool spoiled = false;  // a write within it was refused, or an inner group abandoned
    bool undurable = false;  // written, but a sync was refused
    std::vector<TableImage*> members;
    // The bytes of the members' parts waiting in memory.
    uint64_t heldBytes = 0;
    // Folders whose new or removed names wait for one sync at the end.
    std::set<std::string> unsyncedFolders;
    // Files made within it, and the keys of files removed within it.
    std::vector<TablePaths> created;
    std::set<QString> removed;
    // Its marker (docs/formats.md, "Groups over several tables"), made
    // before the first part or file made within it is written; empty before.
    std::string marker;
    std::string markerFolder;
    std::string markerName;
    uint64_t markerId = 0;
    bool markerTied = false;      // a file made within the group names it
    bool markerMustStay = false;  // a journal may still hold a part naming it
    // Held while the group goes on: a file naming the marker is not one
    // another process may take for a leftover of a group that died.
    std::unique_ptr<EnvLock> markerLock;
};
CommitGroupState g_group;

}  // namespace

// Within a group the work is the group's: a full disk met earlier in it
// stays its cause.
void TableImage::ForgetFullDiskUnlessInGroup()
{
    if (g_group.depth == 0) {
        g_diskFull = false;
    }
}

namespace {

// What the last group that did not count had made.
TableImage::UncountedCreations g_uncounted;
// The outermost group that ended last took effect, durable or not.
bool g_lastGroupCounted = true;

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

int64_t WallNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// File times are coarse, so a file replaced soon after it was written can
// carry the same stamps. One whose last change lay well before the stamps
// were taken cannot: its replacement would show a later change time.
bool SettledBefore(const EnvFileStamp& stamp, int64_t stampedAtNs)
{
    constexpr int64_t kMargin = int64_t(2) * 1000000000;
    return !stamp.exists ||
           (stamp.modifiedNs < stampedAtNs - kMargin && stamp.changedNs < stampedAtNs - kMargin);
}

qint32 ReadError(EnvStatus e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return ErrNoFile;
    case EFBIG:
    case EISDIR:
        return ErrCorrupt;
    default:
        return ErrIO;
    }
}

// The marker of a group that spans several tables: it exists from before
// any table's part is written until all of them are on disk, so a part whose
// marker is still there belongs to a group that did not finish.
constexpr char kMarkerMagic[4] = {'C', 'H', 'G', '1'};

std::string MarkerName(uint64_t groupId)
{
    char name[48];
    std::snprintf(name, sizeof name, "pending-%016llx.chgroup", static_cast<unsigned long long>(groupId));
    return name;
}

// The marker named in a linked group entry: a plain name lies in the table's
// own folder (so a folder can be moved whole), a path elsewhere is absolute.
std::string MarkerPath(const std::string& name, const std::string& folder)
{
    return name.front() == '/' ? name : folder + "/" + name;
}

bool ParseLinkedGroup(const JournalEntry& entry, const std::string& folder, std::string& marker, size_t& header)
{
    if (entry.size < 12) {
        return false;
    }
    const size_t bytes = qFromLittleEndian<quint32>(entry.payload + 8);
    if (bytes > entry.size - 12) {
        return false;
    }
    const std::string name(entry.payload + 12, bytes);
    if (name.empty() || name.find('\0') != std::string::npos) {
        return false;
    }
    marker = MarkerPath(name, folder);
    header = 12 + bytes;
    return true;
}

enum class MarkerState { Absent, Present, Unknown };

// A folder that cannot tell (a refused stat) decides nothing: guessing
// "there" would drop a group that counted long ago, and every later
// commit with it, from the table.
MarkerState MarkerStateOf(const std::string& marker)
{
    EnvFileStamp stamp;
    if (CurrentStoreEnv().Stat(marker, stamp) != 0) {
        return MarkerState::Unknown;
    }
    return stamp.exists ? MarkerState::Present : MarkerState::Absent;
}

// Makes the group's marker unless it has one: named on disk (its folder
// synced) before anything naming it can be. tables: its bytes, the paths
// of the tables it is made for, one a line.
bool MakeGroupMarker(const std::string& folder, const std::string& tables)
{
    if (!g_group.marker.empty()) {
        return true;
    }
    StoreEnv& env = CurrentStoreEnv();
    const uint64_t groupId = (uint64_t(env.Random()) << 32) | env.Random();
    const std::string name = MarkerName(groupId);
    const std::string marker = folder + "/" + name;
    std::unique_ptr<EnvLock> alive;
    if (env.Lock(marker + LockSuffix, alive) != 0) {
        return false;
    }
    // Only its name counts (replay asks whether it exists), so its bytes,
    // there for whoever finds a marker left by a crash, need no sync.
    std::string content(kMarkerMagic, sizeof kMarkerMagic);
    content.append(tables);
    std::unique_ptr<EnvFile> file;
    const bool made = Noted(env.OpenForWrite(marker, StoreEnv::CreateExclusive, file)) == 0;
    const bool written = made && Noted(file->WriteAt(0, content.data(), content.size())) == 0;
    file.reset();
    if (!written || Noted(env.SyncFolder(folder)) != 0) {
        if (made && env.Remove(marker) == 0) {
            env.SyncFolder(folder);
        }
        env.Remove(marker + LockSuffix);
        return false;
    }
    g_group.markerLock = std::move(alive);
    g_group.marker = marker;
    g_group.markerFolder = folder;
    g_group.markerName = name;
    g_group.markerId = groupId;
    return true;
}

// How a file or journal in folder names the group's marker.
std::string MarkerNameFrom(const std::string& folder)
{
    return folder == g_group.markerFolder ? g_group.markerName : g_group.marker;
}

bool CreatedInGroup(const QString& key)
{
    return std::any_of(g_group.created.begin(), g_group.created.end(),
                       [&](const TablePaths& p) { return p.key == key; });
}

// The group of that marker ended without counting: its process is gone
// (it held the marker's lock to the end) and left the marker.
bool GroupDied(const std::string& marker)
{
    std::unique_ptr<EnvLock> lock;
    return CurrentStoreEnv().Lock(marker + LockSuffix, lock) == 0 && MarkerStateOf(marker) == MarkerState::Present;
}

// The marker's lock goes with the group.
void ReleaseMarkerLock(std::unique_ptr<EnvLock> lock, const std::string& marker)
{
    if (lock) {
        CurrentStoreEnv().Remove(marker + LockSuffix);
    }
}

// A file made by a group that never counted: it is no table, and goes.
void RemoveUncountedFile(const TablePaths& paths)
{
    StoreEnv& env = CurrentStoreEnv();
    env.Remove(paths.pdb);
    env.Remove(paths.journal);
    env.Remove(paths.temp);
    env.SyncFolder(paths.folder);
}

}  // namespace

void SetFoldThreshold(uint64_t bytes)
{
    g_foldThreshold = bytes == 0 ? kDefaultFoldThreshold : bytes;
}

void SetGroupHeldLimit(uint64_t bytes)
{
    g_groupHeldLimit = bytes == 0 ? kDefaultGroupHeldLimit : bytes;
}

uint64_t TakeGroupHeldPeakForTest()
{
    return std::exchange(g_groupHeldPeak, g_group.heldBytes);
}

uint64_t CurrentFoldThreshold()
{
    return g_foldThreshold;
}

namespace {

// ".pdb", or the extension in the letter case the folder holds the table
// with (devices and some file systems write "NAME.PDB"): a file name is
// matched without case, as the data folder's tables are.
QString TableExtensionOnDisk(const QString& key)
{
    const QString exact = QStringLiteral(".pdb");
    EnvFileStamp stamp;
    if (CurrentStoreEnv().Stat(Native(key + exact), stamp) != 0 || stamp.exists) {
        return exact;
    }
    // Each other letter case of the extension looked for by its name: a
    // listing of the folder would cost as much as the folder holds files,
    // at every table made (an import making thousands of accounts).
    // In name order, as a listing would meet them.
    QStringList extensions;
    for (int upper = 1; upper < 8; ++upper) {
        QString extension = exact;
        for (int letter = 0; letter < 3; ++letter) {
            if ((upper & (1 << letter)) != 0) {
                extension[letter + 1] = extension[letter + 1].toUpper();
            }
        }
        extensions << extension;
    }
    extensions.sort();
    for (const QString& extension : extensions) {
        if (QFileInfo(key + extension).isFile()) {
            return extension;
        }
    }
    return exact;
}

}  // namespace

bool MakeTablePaths(const QString& pathWithoutExtension, TablePaths& paths)
{
    const QFileInfo info(pathWithoutExtension);
    std::string folder;
    if (CurrentStoreEnv().RealFolder(Native(info.absolutePath()), folder) != 0) {
        return false;
    }
    paths.name = info.fileName();
    if (paths.name.isEmpty()) {
        return false;
    }
    paths.folder = folder;
    paths.key = QFile::decodeName(QByteArray::fromStdString(folder)) + QLatin1Char('/') + paths.name;
    paths.pdb = Native(paths.key + TableExtensionOnDisk(paths.key));
    paths.journal = paths.pdb + JournalSuffix;
    paths.lock = paths.pdb + LockSuffix;
    paths.temp = paths.pdb + ".tmp";
    return true;
}

TableImage::~TableImage()
{
    LeaveGroup();
    ImageGone(this);
}

// --- loading ---------------------------------------------------------------

bool TableImage::ApplyEntry(TableContent& content, const JournalEntry& entry, const std::string& folder,
                            bool* markerUnknown)
{
    const char* p = entry.payload;
    const size_t n = entry.size;
    switch (entry.op) {
    case JournalOp::Put: {
        if (n < 5 || !content.hasTable) {
            return false;
        }
        const uint32_t id = qFromLittleEndian<quint32>(p);
        const uint8_t attributes = uint8_t(p[4]);
        const char* data = p + 5;
        const size_t size = n - 5;
        if (!content.HasId(id) && (id < content.nextRecordId || id >= kRecordIdLimit)) {
            return false;  // identifiers are handed out in rising order, never twice
        }
        auto own = std::make_unique<char[]>(size);
        std::memcpy(own.get(), data, size);
        if (!ValidateRecord(content.schema, own.get(), size)) {
            return false;
        }
        content.Put(id, attributes, std::move(own), uint32_t(size));
        return true;
    }
    case JournalOp::Delete:
        return n == 4 && content.Delete(qFromLittleEndian<quint32>(p)) >= 0;
    case JournalOp::DeleteAll:
        if (n != 0) {
            return false;
        }
        content.DeleteAll();
        return true;
    case JournalOp::Sort: {
        if (n % 2 != 0) {
            return false;
        }
        QString text(qsizetype(n / 2), Qt::Uninitialized);
        std::memcpy(text.data(), p, n);
        std::vector<int> keys;
        if (!ParseSortKeys(content.schema, text, keys)) {
            return false;
        }
        content.Sort(text, keys);
        return true;
    }
    case JournalOp::Flag:
        if (n != 1) {
            return false;
        }
        content.tableFlag = p[0] != 0;
        return true;
    case JournalOp::Attributes:
        return n == 5 && content.SetAttributes(qFromLittleEndian<quint32>(p), uint8_t(p[4]));
    case JournalOp::CreateTable: {
        if (n < 4 || (n - 4) % 2 != 0 || content.hasTable) {
            return false;
        }
        const size_t nameUnits = qFromLittleEndian<quint32>(p);
        const size_t units = (n - 4) / 2;
        if (nameUnits > units) {
            return false;
        }
        QString name(qsizetype(nameUnits), Qt::Uninitialized);
        std::memcpy(name.data(), p + 4, nameUnits * 2);
        QString schemaText(qsizetype(units - nameUnits), Qt::Uninitialized);
        std::memcpy(schemaText.data(), p + 4 + nameUnits * 2, (units - nameUnits) * 2);
        Schema schema;
        if (!Schema::Parse(schemaText, schema)) {
            return false;
        }
        content.hasTable = true;
        content.tableName = name;
        content.schemaText = schemaText;
        content.schema = std::move(schema);
        return true;
    }
    case JournalOp::UniqueCounter:
        if (n != 4) {
            return false;
        }
        content.nextUniqueValue = qFromLittleEndian<qint32>(p);
        return true;
    case JournalOp::Group:
    case JournalOp::LinkedGroup:
    case JournalOp::LinkedGroupPiece: {
        JournalEntry entries = entry;
        if (entry.op != JournalOp::Group) {
            // Its marker still there: the group never finished (or is being
            // written right now by another process). Nothing of it counts.
            std::string marker;
            size_t header = 0;
            if (!ParseLinkedGroup(entry, folder, marker, header)) {
                return false;
            }
            const MarkerState state = MarkerStateOf(marker);
            if (state != MarkerState::Absent) {
                if (state == MarkerState::Unknown && markerUnknown != nullptr) {
                    *markerUnknown = true;
                }
                return false;
            }
            entries.payload += header;
            entries.size -= header;
        }
        // Whole entries of the other kinds; a failure part-way leaves the
        // content changed in part, which Load undoes.
        return ForEachGroupedEntry(entries, [&](const JournalEntry& inner) {
            return inner.op != JournalOp::Group && inner.op != JournalOp::LinkedGroup &&
                   inner.op != JournalOp::LinkedGroupPiece && ApplyEntry(content, inner, folder, markerUnknown);
        });
    }
    }
    return false;
}

namespace {

// The chain of the checksums of the entries in journal[header, end): the
// entries there are whole (replay went over them).
uint32_t JournalChain(const char* journal, uint64_t end)
{
    uint32_t chain = 0;
    for (uint64_t at = kJournalHeaderSize; at + kJournalEntryHeaderSize <= end;) {
        chain = ChainEntry(chain, journal + at);
        at += kJournalEntryHeaderSize + qFromLittleEndian<quint32>(journal + at);
    }
    return chain;
}

}  // namespace

qint32 TableImage::Load(const TablePaths& paths, TableContent& content, LoadInfo& info)
{
    // A fold by another process between reading the file and reading its
    // journal would leave the old file without the commits the journal held:
    // the file is checked again afterwards, and read anew when it changed.
    constexpr int kAttempts = 50;
    for (int attempt = 1;; ++attempt) {
        const qint32 e = LoadOnce(paths, content, info);
        if (e != ErrNone || FileHoldsFold(paths, content.foldGeneration, content.foldNonce)) {
            return e;
        }
        if (attempt == kAttempts) {
            return ErrIO;
        }
    }
}

bool TableImage::FileHoldsFold(const TablePaths& paths, uint32_t generation, uint32_t nonce)
{
    StoreEnv& env = CurrentStoreEnv();
    char header[kPdbHeaderSize];
    if (env.ReadAt(paths.pdb, 0, sizeof header, header) != 0) {
        return false;
    }
    const uint32_t appInfo = qFromBigEndian<quint32>(header + 52);
    char fold[8];
    if (env.ReadAt(paths.pdb, uint64_t(appInfo) + 8, sizeof fold, fold) != 0) {
        return false;
    }
    return qFromLittleEndian<quint32>(fold) == generation && qFromLittleEndian<quint32>(fold + 4) == nonce;
}

qint32 TableImage::LoadOnce(const TablePaths& paths, TableContent& content, LoadInfo& info)
{
    StoreEnv& env = CurrentStoreEnv();
    info = LoadInfo{};
    info.stampedAtNs = WallNowNs();
    // Stamps before reading: a change after them shows as a change later.
    if (EnvStatus e = env.Stat(paths.pdb, info.pdbStamp); e != 0) {
        return ErrIO;
    }
    if (!info.pdbStamp.exists) {
        return ErrNoFile;
    }
    env.Stat(paths.journal, info.journalStamp);

    auto bytes = std::make_shared<ByteBuffer>();
    FileChecksummer checksum;
    const auto observe = [&](const char* data, size_t size) { checksum.Feed(data, size); };
    if (EnvStatus e = env.ReadFile(paths.pdb, kMaxFileSize, *bytes, observe); e != 0) {
        return ReadError(e);
    }
    info.fileSize = bytes->size();
    // Worked out as the file was read, unless the bytes did not go by.
    const uint32_t sum = checksum.Value();
    const uint32_t* known = checksum.BytesFed() == bytes->size() ? &sum : nullptr;
    if (!ParseTableFile(bytes, content, nullptr, known)) {
        return ErrCorrupt;
    }
    if (!content.groupMarker.isEmpty()) {
        // Made within a group: no table until the group counted (its marker
        // gone), except to the process whose group is still going on.
        const std::string marker = MarkerPath(Native(content.groupMarker), paths.folder);
        const MarkerState state = marker != g_group.marker ? MarkerStateOf(marker) : MarkerState::Absent;
        if (state == MarkerState::Unknown) {
            return ErrIO;
        }
        if (state == MarkerState::Present) {
            info.uncountedMarker = marker;
            return ErrNoFile;
        }
        if (marker != g_group.marker) {
            content.groupMarker.clear();  // it counted: the next fold need not name it
        }
    }

    // A journal never grows much past the file (it is folded first); a larger
    // one is not ours and is not replayed.
    ByteBuffer journal;
    const EnvStatus je = env.ReadFile(paths.journal, 2 * kMaxFileSize, journal);
    if (je != 0 && je != ENOENT && je != EFBIG) {
        return ErrIO;
    }
    info.journalPresent = je == 0 || je == EFBIG;
    if (info.journalPresent &&
        JournalHeaderMatches(journal.data(), journal.size(), content.foldGeneration, content.foldNonce)) {
        info.journalMatches = true;
        bool groupFailed = false;
        bool markerUnknown = false;
        // A table's part of a linked group may be a run of pieces ended by
        // the entry of the same group: it counts whole, or from its first
        // piece on nothing does.
        bool inRun = false;
        bool runFailed = false;
        uint64_t runGroup = 0;
        uint64_t runStart = 0;
        const auto apply = [&](const JournalEntry& entry) {
            const bool linked = entry.op == JournalOp::LinkedGroup || entry.op == JournalOp::LinkedGroupPiece;
            const uint64_t group = linked && entry.size >= 8 ? qFromLittleEndian<quint64>(entry.payload) : 0;
            if (inRun && (!linked || group != runGroup)) {
                runFailed = true;
                return false;
            }
            if (linked && !inRun) {
                runGroup = group;
                runStart = uint64_t(entry.payload - journal.data()) - 1 - kJournalEntryHeaderSize;
            }
            inRun = entry.op == JournalOp::LinkedGroupPiece;
            const bool applied = ApplyEntry(content, entry, paths.folder, &markerUnknown);
            groupFailed = !applied && (entry.op == JournalOp::Group || linked);
            runFailed = !applied && linked;
            return applied;
        };
        info.journalValid = ReplayJournal(journal.data(), journal.size(), apply);
        if (inRun || runFailed) {
            groupFailed = true;
            info.journalValid = runStart;
        }
        // Replaying only up to that group would cut the journal there.
        if (markerUnknown) {
            return ErrIO;
        }
        if (groupFailed) {
            // Part of that group may be in the content already: read the file
            // again and replay only what came before it.
            content = TableContent{};
            if (!ParseTableFile(bytes, content, nullptr, known)) {
                return ErrCorrupt;
            }
            inRun = false;
            ReplayJournal(journal.data(), info.journalValid, apply);
        }
        info.journalChain = JournalChain(journal.data(), info.journalValid);
    }
    return ErrNone;
}

qint32 TableImage::TakeLock()
{
    if (lock_) {
        return ErrNone;
    }
    const EnvStatus e = CurrentStoreEnv().Lock(paths_.lock, lock_);
    if (e == EWOULDBLOCK || e == EAGAIN) {
        return ErrLocked;
    }
    return e == 0 ? ErrNone : ErrIO;
}

qint32 TableImage::PrepareJournal()
{
    StoreEnv& env = CurrentStoreEnv();
    journal_.reset();
    journalSize_ = 0;
    if (info_.journalMatches) {
        // Carry on behind the last good entry; a torn tail is cut off so that
        // what follows it is not lost behind it.
        std::unique_ptr<EnvFile> file;
        if (env.OpenForWrite(paths_.journal, StoreEnv::OpenExisting, file) != 0) {
            return ErrIO;
        }
        // Only a tail to cut is truncated: opening for writing alone leaves
        // the journal as it was, times included.
        const bool cut = info_.journalStamp.size != info_.journalValid;
        if (cut && file->Truncate(info_.journalValid) != 0) {
            return ErrIO;
        }
        journal_ = std::move(file);
        journalSize_ = info_.journalValid;
        // A cut tail must stay cut.
        journalDirty_ = cut;
    } else if (info_.journalPresent) {
        // A journal of an earlier fold (or a damaged one): its content is in
        // the file already or was never committed.
        env.Remove(paths_.journal);
    }
    nextFoldAttempt_ = 0;
    return ErrNone;
}

qint32 TableImage::Open(const TablePaths& paths, bool writable, std::unique_ptr<TableImage>& out)
{
    std::unique_ptr<TableImage> image(new TableImage(paths));
    if (writable) {
        if (const qint32 e = image->TakeLock(); e != ErrNone) {
            return e;
        }
    }
    if (const qint32 e = Load(paths, image->content_, image->info_); e != ErrNone) {
        if (writable && !image->info_.uncountedMarker.empty() && GroupDied(image->info_.uncountedMarker)) {
            RemoveUncountedFile(paths);  // the table's lock is held too
        }
        // A table that is not there keeps no lock file of this open: it
        // goes while held (store_env.h), so that an open of a missing
        // table for writing leaves nothing behind.
        EnvFileStamp table;
        if (writable && e == ErrNoFile && CurrentStoreEnv().Stat(paths.pdb, table) == 0 && !table.exists) {
            CurrentStoreEnv().Remove(paths.lock);
        }
        return e;
    }
    image->TakeChain();
    if (writable) {
        if (const qint32 e = image->PrepareJournal(); e != ErrNone) {
            return e;
        }
        image->writable_ = true;
    }
    out = std::move(image);
    return ErrNone;
}

bool TableImage::RemoveIfLeftByDeadGroup(const TablePaths& paths)
{
    // Any other file is not read: this runs over a whole folder. Nor one
    // whose group counted (its marker gone): loading it would find a table,
    // and a group's tables keep naming its marker until their next fold.
    QString named;
    if (!FileGroupMarker(paths.pdb, named) ||
        (!named.isEmpty() && MarkerStateOf(MarkerPath(Native(named), paths.folder)) == MarkerState::Absent)) {
        return false;
    }
    StoreEnv& env = CurrentStoreEnv();
    EnvFileStamp lockStamp;
    const bool hadLock = env.Stat(paths.lock, lockStamp) == 0 && lockStamp.exists;
    std::unique_ptr<EnvLock> lock;
    if (env.Lock(paths.lock, lock) != 0) {
        return false;  // a writer holds it: not a leftover
    }
    TableContent found;
    LoadInfo info;
    const bool left = Load(paths, found, info) == ErrNoFile && !info.uncountedMarker.empty() &&
                      GroupDied(info.uncountedMarker);
    if (left) {
        RemoveUncountedFile(paths);
    }
    // Removed while held (store_env.h): nothing of a leftover stays, nor a
    // lock file this look made.
    if (left || !hadLock) {
        env.Remove(paths.lock);
    }
    return left;
}

namespace {

// Whether every table a marker lists lies in the folder, so that a look
// at that folder alone finds every part naming it. A marker without its
// bytes was cut short by a kill as it was made (nothing names it yet), or
// lost them to a power loss: a group over several folders made its list
// durable (WriteLinkedGroup), so it is one of the folder's own.
bool MarkerListsOnlyFolder(const std::string& marker, const std::string& folder)
{
    ByteBuffer bytes;
    constexpr uint64_t kLongestList = uint64_t(64) << 20;
    if (CurrentStoreEnv().ReadFile(marker, kLongestList, bytes) != 0) {
        return false;
    }
    if (bytes.size() < sizeof kMarkerMagic || std::memcmp(bytes.data(), kMarkerMagic, sizeof kMarkerMagic) != 0) {
        return std::all_of(bytes.data(), bytes.data() + bytes.size(), [](char c) { return c == 0; });
    }
    const std::string list(bytes.data() + sizeof kMarkerMagic, bytes.size() - sizeof kMarkerMagic);
    const std::string prefix = folder + "/";
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string table = list.substr(at, end - at);
        if (!table.empty() && (table.compare(0, prefix.size(), prefix) != 0 ||
                               table.find('/', prefix.size()) != std::string::npos)) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

}  // namespace

void TableImage::SettleDeadGroups(const std::string& folder, const std::function<bool(const TablePaths&)>& held)
{
    StoreEnv& env = CurrentStoreEnv();
    const QDir dir(QFile::decodeName(QByteArray::fromStdString(folder)));
    const QString markerEnd = QStringLiteral(".chgroup");
    const QString lockEnd = markerEnd + QLatin1String(LockSuffix);
    // A marker's lock beside no marker: its group ended (or never made
    // the marker) and its process died before letting the lock file go.
    for (const QString& name : dir.entryList({QStringLiteral("pending-*") + lockEnd}, QDir::Files | QDir::Hidden)) {
        const std::string lock = folder + "/" + Native(name);
        const std::string marker = lock.substr(0, lock.size() - std::strlen(LockSuffix));
        std::unique_ptr<EnvLock> won;
        if (env.Lock(lock, won) == 0 && MarkerStateOf(marker) == MarkerState::Absent) {
            env.Remove(lock);
        }
    }
    struct DeadGroup {
        std::string marker;
        std::unique_ptr<EnvLock> lock;  // held to the end: no process may take the group up
        bool stays = false;
    };
    std::vector<DeadGroup> dead;
    for (const QString& name : dir.entryList({QStringLiteral("pending-*") + markerEnd}, QDir::Files | QDir::Hidden)) {
        DeadGroup group;
        group.marker = folder + "/" + Native(name);
        if (env.Lock(group.marker + LockSuffix, group.lock) != 0) {
            continue;  // its group goes on
        }
        group.stays = !MarkerListsOnlyFolder(group.marker, folder);
        dead.push_back(std::move(group));
    }
    if (dead.empty()) {
        return;
    }
    const auto deadGroupOf = [&](const std::string& marker) -> DeadGroup* {
        for (DeadGroup& group : dead) {
            if (group.marker == marker) {
                return &group;
            }
        }
        return nullptr;
    };
    const QString pdb = QStringLiteral(".pdb");
    // A file the group made that could not be removed still needs its
    // marker: without it the file would count as a table.
    for (const QString& name : dir.entryList({QLatin1Char('*') + pdb}, QDir::Files | QDir::Hidden)) {
        QString named;
        if (FileGroupMarker(folder + "/" + Native(name), named) && !named.isEmpty()) {
            if (DeadGroup* group = deadGroupOf(MarkerPath(Native(named), folder))) {
                group->stays = true;
            }
        }
    }
    // Every journal holding a part of a dead group is cut before it, as its
    // next writer would: once the marker is gone, nothing may make it count.
    const QString journalEnd = pdb + QLatin1String(JournalSuffix);
    for (const QString& name : dir.entryList({QLatin1Char('*') + journalEnd}, QDir::Files | QDir::Hidden)) {
        TablePaths paths;
        if (!MakeTablePaths(dir.filePath(name.chopped(journalEnd.size())), paths)) {
            continue;
        }
        ByteBuffer journal;
        std::set<DeadGroup*> named;
        const EnvStatus read = env.ReadFile(paths.journal, 2 * kMaxFileSize, journal);
        if (read == 0) {
            ReplayJournal(journal.data(), journal.size(), [&](const JournalEntry& entry) {
                std::string marker;
                size_t header = 0;
                if ((entry.op == JournalOp::LinkedGroup || entry.op == JournalOp::LinkedGroupPiece) &&
                    ParseLinkedGroup(entry, paths.folder, marker, header)) {
                    if (DeadGroup* group = deadGroupOf(marker)) {
                        named.insert(group);
                    }
                }
                return true;
            });
        } else if (read != ENOENT) {
            for (DeadGroup& group : dead) {
                named.insert(&group);  // cannot tell: every marker stays
            }
        }
        if (named.empty()) {
            continue;
        }
        bool cut = false;
        EnvFileStamp lockStamp;
        const bool hadLock = env.Stat(paths.lock, lockStamp) == 0 && lockStamp.exists;
        std::unique_ptr<EnvLock> lock;
        if (!held(paths) && env.Lock(paths.lock, lock) == 0) {
            TableContent content;
            LoadInfo info;
            const qint32 e = Load(paths, content, info);
            if (e == ErrNoFile || (e == ErrNone && !info.journalMatches)) {
                // Never replayed: no file, or a journal of another fold.
                cut = env.Remove(paths.journal) == 0;
            } else if (e == ErrNone) {
                std::unique_ptr<EnvFile> file;
                cut = info.journalValid == info.journalStamp.size ||
                      (env.OpenForWrite(paths.journal, StoreEnv::OpenExisting, file) == 0 &&
                       file->Truncate(info.journalValid) == 0 && file->Sync() == 0);
            }
            if (!hadLock) {
                env.Remove(paths.lock);  // while held (store_env.h)
            }
        }
        if (!cut) {
            for (DeadGroup* group : named) {
                group->stays = true;
            }
        }
    }
    for (DeadGroup& group : dead) {
        if (!group.stays && env.Remove(group.marker) == 0) {
            env.SyncFolder(folder);
            env.Remove(group.marker + LockSuffix);
        }
    }
}

std::vector<std::string> TableImage::SetBackTornGroups(const std::string& folder,
                                                        const std::function<bool(const TablePaths&)>& held)
{
    StoreEnv& env = CurrentStoreEnv();
    const QDir dir(QFile::decodeName(QByteArray::fromStdString(folder)));
    const QString journalEnd = QStringLiteral(".pdb") + QLatin1String(JournalSuffix);
    struct Journal {
        TablePaths paths;
        // Where each group's part starts, and whether it ended (op 9).
        std::map<uint64_t, std::pair<uint64_t, bool>> groups;
    };
    std::vector<Journal> journals;
    std::set<uint64_t> torn;
    for (const QString& name : dir.entryList({QLatin1Char('*') + journalEnd}, QDir::Files | QDir::Hidden)) {
        Journal j;
        ByteBuffer bytes;
        if (!MakeTablePaths(dir.filePath(name.chopped(journalEnd.size())), j.paths) ||
            env.ReadFile(j.paths.journal, 2 * kMaxFileSize, bytes) != 0) {
            continue;
        }
        uint64_t lastGroup = 0;
        bool endsInPiece = false;
        std::string marker;
        ReplayJournal(bytes.data(), bytes.size(), [&](const JournalEntry& entry) {
            const bool linked = entry.op == JournalOp::LinkedGroup || entry.op == JournalOp::LinkedGroupPiece;
            size_t header = 0;
            endsInPiece = false;
            if (linked && ParseLinkedGroup(entry, j.paths.folder, marker, header)) {
                const uint64_t group = qFromLittleEndian<quint64>(entry.payload);
                const uint64_t at = uint64_t(entry.payload - bytes.data()) - 1 - kJournalEntryHeaderSize;
                auto& part = j.groups.try_emplace(group, at, false).first->second;
                part.second = entry.op == JournalOp::LinkedGroup;
                // A run not ended, its marker gone: its group's end was cut
                // short and the marker removed since.
                endsInPiece = entry.op == JournalOp::LinkedGroupPiece &&
                              MarkerStateOf(marker) == MarkerState::Absent;
                lastGroup = group;
            }
            return true;
        });
        if (endsInPiece) {
            torn.insert(lastGroup);
        }
        if (!j.groups.empty()) {
            journals.push_back(std::move(j));
        }
    }
    std::vector<std::string> setAside;
    if (torn.empty()) {
        return setAside;
    }
    // Every table whose part of such a group counted goes back to before
    // it: its journal is kept whole in the set-aside folder, then cut.
    const std::string asideFolder = folder + "/" + std::string(SetAsideFolder);
    for (Journal& j : journals) {
        uint64_t cutAt = UINT64_MAX;
        for (const auto& [group, part] : j.groups) {
            if (torn.count(group) != 0 && part.second) {
                cutAt = std::min(cutAt, part.first);
            }
        }
        if (cutAt == UINT64_MAX || held(j.paths)) {
            continue;
        }
        std::unique_ptr<EnvLock> lock;
        if (env.Lock(j.paths.lock, lock) != 0) {
            continue;
        }
        QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(asideFolder)));
        const std::string name = j.paths.journal.substr(j.paths.journal.rfind('/') + 1);
        std::string target = asideFolder + "/" + name;
        EnvFileStamp taken;
        for (int n = 2; env.Stat(target, taken) == 0 && taken.exists; ++n) {
            target = asideFolder + "/" + std::to_string(n) + "-" + name;
        }
        ByteBuffer bytes;
        std::unique_ptr<EnvFile> copy;
        std::unique_ptr<EnvFile> file;
        if (env.ReadFile(j.paths.journal, 2 * kMaxFileSize, bytes) == 0 &&
            env.OpenForWrite(target, StoreEnv::CreateExclusive, copy) == 0 &&
            copy->WriteAt(0, bytes.data(), bytes.size()) == 0 && copy->Sync() == 0 &&
            env.OpenForWrite(j.paths.journal, StoreEnv::OpenExisting, file) == 0 && file->Truncate(cutAt) == 0 &&
            file->Sync() == 0) {
            setAside.push_back(target.substr(asideFolder.size() + 1));
        }
    }
    return setAside;
}

qint32 TableImage::Create(const TablePaths& paths, std::unique_ptr<TableImage>& out)
{
    NoteContentChange(paths.key);
    StoreEnv& env = CurrentStoreEnv();
    EnvFileStamp stamp;
    if (env.Stat(paths.pdb, stamp) != 0) {
        return ErrIO;
    }
    std::unique_ptr<TableImage> image(new TableImage(paths));
    if (stamp.exists) {
        // Only a file of a group that never counted gives way.
        TableContent found;
        LoadInfo info;
        if (image->TakeLock() != ErrNone || Load(paths, found, info) != ErrNoFile ||
            info.uncountedMarker.empty() || !GroupDied(info.uncountedMarker)) {
            return ErrExists;
        }
        RemoveUncountedFile(paths);
    }
    if (const qint32 e = image->TakeLock(); e != ErrNone) {
        return e;
    }
    // A journal without its file belongs to a table deleted long ago.
    env.Remove(paths.journal);

    TableContent& c = image->content_;
    c.foldGeneration = 1;
    c.foldNonce = env.Random();
    c.creationDate = PdbNow();
    if (g_group.depth > 0 && g_group.removed.count(paths.key) == 0) {
        g_group.created.push_back(paths);
    }
    if (g_group.depth > 0) {
        // The file is first written at the group's end, complete with what
        // the group put into it: one synced write instead of two.
        image->writable_ = true;
        image->unwritten_ = true;
        g_group.members.push_back(image.get());
        out = std::move(image);
        return ErrNone;
    }
    ForgetFullDiskUnlessInGroup();
    std::string bytes;
    SerializeTableFile(c, paths.name, c.creationDate, bytes);
    std::unique_ptr<EnvFile> file;
    EnvStatus e = Noted(env.OpenForWrite(paths.temp, StoreEnv::CreateTruncate, file));
    if (e == 0) {
        e = Noted(file->WriteAt(0, bytes.data(), bytes.size()));
    }
    if (e == 0) {
        e = Noted(file->Sync());
    }
    file.reset();
    if (e == 0) {
        // Never over a file that appeared meanwhile.
        e = Noted(env.RenameNoReplace(paths.temp, paths.pdb));
    }
    if (e != 0) {
        env.Remove(paths.temp);
        return e == EEXIST ? ErrExists : ErrIO;
    }
    SyncFolderOrDefer(paths.folder);
    image->writable_ = true;
    image->Restamp();
    out = std::move(image);
    return ErrNone;
}

void TableImage::Restamp()
{
    StoreEnv& env = CurrentStoreEnv();
    info_.stampedAtNs = WallNowNs();
    env.Stat(paths_.pdb, info_.pdbStamp);
    env.Stat(paths_.journal, info_.journalStamp);
    info_.fileSize = info_.pdbStamp.size;
    info_.journalPresent = info_.journalStamp.exists;
    info_.journalMatches = journalSize_ > 0;
    info_.journalValid = journalSize_;
}

// --- writers ---------------------------------------------------------------

bool TableImage::SameFold() const
{
    // File times are coarse: a file replaced within the same tick by one of
    // the same size and inode number would pass the stamps. Every fold draws
    // a new nonce, so the nonce tells whether it is still the file read.
    return FileHoldsFold(paths_, content_.foldGeneration, content_.foldNonce);
}

void TableImage::TakeChain()
{
    chainLength_ = info_.journalMatches ? info_.journalValid : 0;
    chain_ = info_.journalMatches ? info_.journalChain : 0;
}

bool TableImage::Stamp(ContentStamp& stamp) const
{
    if (stale_ || unwritten_ || InGroup()) {
        return false;
    }
    stamp = ContentStamp{content_.foldGeneration, content_.foldNonce, chainLength_, chain_};
    return true;
}

qint32 TableImage::Refresh()
{
    if (writable_) {
        return ErrNone;  // the lock keeps every other writer out
    }
    StoreEnv& env = CurrentStoreEnv();
    EnvFileStamp pdbNow;
    EnvFileStamp journalNow;
    env.Stat(paths_.pdb, pdbNow);
    env.Stat(paths_.journal, journalNow);
    if (!stale_ && pdbNow == info_.pdbStamp && journalNow == info_.journalStamp &&
        ((SettledBefore(pdbNow, info_.stampedAtNs) && SettledBefore(journalNow, info_.stampedAtNs)) ||
         SameFold())) {
        return ErrNone;
    }
    // Another process wrote the table since this image was read.
    return Reload();
}

qint32 TableImage::Reload()
{
    NoteContentChange(paths_.key);
    TableContent fresh;
    LoadInfo info;
    if (const qint32 e = Load(paths_, fresh, info); e != ErrNone) {
        return e;
    }
    const std::vector<uint32_t> ids = CursorIds();
    content_ = std::move(fresh);
    info_ = info;
    TakeChain();
    // A journal read from the disk may not be named durably yet (its
    // writer may have died before syncing the folder).
    journalNameDurable_ = false;
    RestoreCursors(ids);
    stale_ = false;
    return ErrNone;
}

qint32 TableImage::AddWriter()
{
    if (writable_ && stale_ && !unwritten_) {
        // Memory may hold commits the file lacks: read it again (the lock
        // is held) before another writer relies on it.
        if (Reload() != ErrNone || PrepareJournal() != ErrNone) {
            stale_ = true;
            return ErrIO;
        }
    }
    if (!writable_) {
        if (const qint32 e = TakeLock(); e != ErrNone) {
            return e;
        }
        if (const qint32 e = Refresh(); e != ErrNone) {
            lock_.reset();
            return e;
        }
        if (const qint32 e = PrepareJournal(); e != ErrNone) {
            lock_.reset();
            return e;
        }
        writable_ = true;
    }
    // A writer back before the group ended: the table stays held for it.
    releaseAtGroupEnd_ = false;
    ++writers_;
    return ErrNone;
}

void TableImage::RemoveWriter()
{
    if (writers_ > 0) {
        --writers_;
    }
    if (writers_ > 0 || !writable_) {
        return;
    }
    if (unwritten_ && !stale_) {
        // A table made within the group is written whole now rather than
        // held in memory to the group's end (a rebuild makes hundreds).
        WriteGroupEntry();
    }
    if (!grouped_.empty() || spilled_) {
        // Its part goes with the rest of the group: the lock, and the image,
        // stay until the group ends.
        releaseAtGroupEnd_ = true;
        return;
    }
    EndSave();
}

bool TableImage::EndSave()
{
    releaseAtGroupEnd_ = false;
    if (uniqueTaken_ && !stale_ && !unwritten_) {
        scratch_.clear();
        JournalEntryWriter w(scratch_, JournalOp::UniqueCounter);
        w.U32(uint32_t(content_.nextUniqueValue));
        w.Finish();
        if (WriteJournal(scratch_) == ErrNone) {
            uniqueTaken_ = false;
        }
    }
    MaybeFold();
    // The save is over: what it wrote survives a power loss from here on.
    const bool durable = SyncJournal();
    journal_.reset();
    Restamp();
    writable_ = false;
    lock_.reset();
    return durable;
}

bool TableImage::SyncJournal()
{
    bool ok = true;
    if (journal_ && journalDirty_) {
        ok = Noted(journal_->Sync()) == 0;
        journalDirty_ = !ok;
    }
    if (ok && journalSize_ > 0 && !journalNameDurable_) {
        ok = Noted(CurrentStoreEnv().SyncFolder(paths_.folder)) == 0;
        journalNameDurable_ = ok;
    }
    return ok;
}

uint64_t TableImage::MemoryEstimate() const
{
    return info_.fileSize + journalSize_ + grouped_.size() + uint64_t(content_.RecordCount()) * 64;
}

void TableImage::Idle()
{
    if (!writable_) {
        content_.ReleaseMemory();
    }
}

void TableImage::Detach(Cursor* cursor)
{
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
}

// --- cursors ---------------------------------------------------------------

std::vector<uint32_t> TableImage::CursorIds() const
{
    std::vector<uint32_t> ids;
    ids.reserve(cursors_.size());
    for (const Cursor* c : cursors_) {
        ids.push_back(c->state == Cursor::On && c->position < content_.RecordCount()
                          ? content_.AtPosition(c->position).id
                          : 0);
    }
    return ids;
}

void TableImage::RestoreCursors(const std::vector<uint32_t>& ids)
{
    for (size_t i = 0; i < cursors_.size() && i < ids.size(); ++i) {
        Cursor* c = cursors_[i];
        if (c->state != Cursor::On) {
            continue;
        }
        if (ids[i] != 0 && content_.HasId(ids[i])) {
            c->position = content_.PositionOfId(ids[i]);
        } else {
            c->state = Cursor::After;
        }
    }
}

void TableImage::CursorsAfterInsert(uint32_t position, const Cursor* except)
{
    for (Cursor* c : cursors_) {
        if (c != except && c->state == Cursor::On && c->position >= position) {
            ++c->position;
        }
    }
}

void TableImage::CursorsAfterMove(uint32_t from, uint32_t to, const Cursor* except)
{
    for (Cursor* c : cursors_) {
        if (c == except || c->state != Cursor::On) {
            continue;
        }
        if (c->position == from) {
            c->position = to;  // stays with its record
            continue;
        }
        uint32_t p = c->position;
        if (p > from) {
            --p;
        }
        if (p >= to) {
            ++p;
        }
        c->position = p;
    }
}

void TableImage::CursorsAfterErase(uint32_t position)
{
    const uint32_t count = content_.RecordCount();
    for (Cursor* c : cursors_) {
        if (c->state != Cursor::On) {
            continue;
        }
        if (c->position > position) {
            --c->position;
        }
        // A cursor on the erased record now stands on the one that followed.
        if (c->position >= count) {
            c->state = Cursor::After;
        }
    }
}

// --- commits ---------------------------------------------------------------

qint32 TableImage::Append(const std::string& entry)
{
    if (stale_) {
        return ErrIO;
    }
    if (unwritten_) {
        return ErrNone;  // its first write is the whole table anyway
    }
    if (g_group.depth > 0) {
        if (g_group.heldBytes > 0 && g_group.heldBytes + entry.size() > g_groupHeldLimit && !SpillGroupParts()) {
            return ErrIO;
        }
        if (grouped_.empty() && !spilled_) {
            g_group.members.push_back(this);
        }
        grouped_.append(entry);
        g_group.heldBytes += entry.size();
        g_groupHeldPeak = std::max(g_groupHeldPeak, g_group.heldBytes);
        return ErrNone;
    }
    ForgetFullDiskUnlessInGroup();
    return WriteJournal(entry);
}

qint32 TableImage::WriteJournal(const std::string& entry)
{
    StoreEnv& env = CurrentStoreEnv();
    if (!journal_) {
        // The first commit since the fold starts the journal: header and
        // entry in one write.
        std::string first;
        first.reserve(kJournalHeaderSize + entry.size());
        AppendJournalHeader(first, content_.foldGeneration, content_.foldNonce);
        first.append(entry);
        std::unique_ptr<EnvFile> file;
        if (Noted(env.OpenForWrite(paths_.journal, StoreEnv::CreateTruncate, file)) != 0) {
            return ErrIO;
        }
        if (Noted(file->WriteAt(0, first.data(), first.size())) != 0) {
            file->Truncate(0);
            return ErrIO;
        }
        journal_ = std::move(file);
        journalSize_ = first.size();
        chainLength_ = journalSize_;
        chain_ = ChainEntry(0, entry.data());
        journalDirty_ = true;
        journalNameDurable_ = false;
        return ErrNone;
    }
    if (Noted(journal_->WriteAt(journalSize_, entry.data(), entry.size())) != 0) {
        // Whatever part reached the file is cut off again; if even that
        // fails, the next entry overwrites it and replay stops at the rest.
        journal_->Truncate(journalSize_);
        return ErrIO;
    }
    journalSize_ += entry.size();
    chainLength_ = journalSize_;
    chain_ = ChainEntry(chain_, entry.data());
    journalDirty_ = true;
    return ErrNone;
}

// --- commit groups ---------------------------------------------------------

void TableImage::BeginGroup()
{
    // A full disk met before the group is not this group's cause.
    ForgetFullDiskUnlessInGroup();
    ++g_group.depth;
}

bool TableImage::EndGroup()
{
    NoteContentChange();
    if (g_group.depth == 0) {
        return true;
    }
    if (g_group.depth > 1) {
        --g_group.depth;
        return true;
    }
    if (g_group.spoiled) {
        DropGroupChanges();
        g_lastGroupCounted = false;
        return false;
    }
    // Still inside while the parts are written, so that the folder syncs
    // they need wait for the one below.
    for (TableImage* image : std::vector<TableImage*>(g_group.members)) {
        if (image->unwritten_) {
            image->WriteGroupEntry();
        }
    }
    if (g_group.failed) {
        // A table the group made could not be written: the rest of the group
        // must not land without it, nor be reported lost when it landed.
        DropGroupChanges();
        g_lastGroupCounted = false;
        return false;
    }
    std::vector<TableImage*> parts;
    for (TableImage* image : g_group.members) {
        if (!image->grouped_.empty() || image->spilled_) {
            parts.push_back(image);
        }
    }
    if (parts.size() == 1 && g_group.marker.empty()) {
        parts[0]->WriteGroupEntry();
    } else if (!parts.empty() || !g_group.marker.empty()) {
        // Also the files the group made: they count when its marker goes.
        WriteLinkedGroup(parts);
    }
    for (TableImage* image : parts) {
        // Only now may a large journal be folded: before, the file would
        // have taken the group in part.
        image->LeaveGroup();
        if (image->releaseAtGroupEnd_ && image->writers_ == 0) {
            g_group.undurable = !image->EndSave() || g_group.undurable;
        } else {
            image->MaybeFold();
            g_group.undurable = !image->SyncJournal() || g_group.undurable;
        }
    }
    for (const std::string& folder : g_group.unsyncedFolders) {
        CurrentStoreEnv().SyncFolder(folder);
    }
    g_group.unsyncedFolders.clear();
    g_group.depth = 0;
    const bool ok = !g_group.failed && !g_group.undurable;
    g_lastGroupCounted = !g_group.failed;
    if (g_group.failed) {
        TakeUncountedFromGroup();
    }
    g_group.created.clear();
    g_group.removed.clear();
    g_group.failed = false;
    g_group.undurable = false;
    return ok;
}

void TableImage::WriteLinkedGroup(const std::vector<TableImage*>& parts)
{
    StoreEnv& env = CurrentStoreEnv();

    // 1. The marker, named on disk before any part can be (a file the group
    // made and wrote already made it).
    std::string tables;
    for (const TableImage* image : parts) {
        tables.append(image->paths_.pdb).push_back('\n');
    }
    for (const TablePaths& made : g_group.created) {
        tables.append(made.pdb).push_back('\n');
    }
    const bool madeEarlier = !g_group.marker.empty();
    bool ok = MakeGroupMarker(parts.empty() ? g_group.markerFolder : parts.front()->paths_.folder, tables);
    // A marker made by the group's first piece or file names only that
    // table. A start that finds it left by a crash removes it only when
    // its list shows every part lies in the marker's folder (which it
    // searches whole), so the list is whole before the first part that
    // would count without the marker; durable when a part lies elsewhere.
    if (ok && madeEarlier) {
        std::string content(kMarkerMagic, sizeof kMarkerMagic);
        content.append(tables);
        const std::string prefix = g_group.markerFolder + "/";
        bool elsewhere = false;
        for (size_t at = 0; at < tables.size();) {
            const size_t end = tables.find('\n', at);
            elsewhere = elsewhere || tables.compare(at, prefix.size(), prefix) != 0 ||
                        tables.find('/', at + prefix.size()) < end;
            at = end + 1;
        }
        std::unique_ptr<EnvFile> file;
        ok = Noted(env.OpenForWrite(g_group.marker, StoreEnv::CreateTruncate, file)) == 0 &&
             Noted(file->WriteAt(0, content.data(), content.size())) == 0 && (!elsewhere || file->Sync() == 0);
    }

    // Every table's part starts as a piece before any part ends: a table
    // whose end was never written then shows it by a run that does not
    // end, should a person remove the marker after a crash mid-way here
    // (SetBackTornGroups).
    for (size_t written = 0; ok && written < parts.size(); ++written) {
        TableImage* image = parts[written];
        ok = image->spilled_ || image->WriteLinkedPart(JournalOp::LinkedGroupPiece) == ErrNone;
    }

    // 2. Every part, each in its own journal, on disk (ending the run of
    // pieces a part written earlier left there).
    for (size_t written = 0; ok && written < parts.size(); ++written) {
        TableImage* image = parts[written];
        ok = image->WriteLinkedPart(JournalOp::LinkedGroup) == ErrNone && image->SyncJournal();
    }
    // The names of the files the group made must not be lost once the
    // marker's removal made them count.
    if (ok && g_group.markerTied) {
        for (const std::string& folder : g_group.unsyncedFolders) {
            ok = env.SyncFolder(folder) == 0 && ok;
        }
        if (ok) {
            g_group.unsyncedFolders.clear();
        }
    }

    // 3. The marker goes: from here every part counts, together. Should
    // that not reach the disk, a power loss brings the marker back and
    // drops the whole group: it counts, but the save is not reported done.
    ok = ok && env.Remove(g_group.marker) == 0;
    if (ok) {
        if (env.SyncFolder(g_group.markerFolder) != 0) {
            g_group.undurable = true;
        }
        ReleaseMarkerLock(std::move(g_group.markerLock), g_group.marker);
        g_group.marker.clear();
        return;
    }

    // The group did not happen: memory goes back to what the files hold (the
    // parts already written stay in their journals, dropped because the
    // marker is still there), and those parts are cut off.
    g_group.failed = true;
    for (TableImage* image : parts) {
        image->LeaveGroup();
        image->stale_ = image->Reload() != ErrNone || image->PrepareJournal() != ErrNone || !image->SyncJournal();
        g_group.markerMustStay = g_group.markerMustStay || image->stale_;
    }
    if (!g_group.marker.empty() && !g_group.markerTied && !g_group.markerMustStay) {
        // No journal holds the group any more: the marker has done its work
        // (one a file names goes once that file is gone).
        if (env.Remove(g_group.marker) == 0) {
            env.SyncFolder(g_group.markerFolder);
        }
        ReleaseMarkerLock(std::move(g_group.markerLock), g_group.marker);
        g_group.marker.clear();
    }
}

qint32 TableImage::WriteLinkedPart(JournalOp op)
{
    const std::string name = MarkerNameFrom(paths_.folder);
    std::string entry;
    JournalEntryWriter w(entry, op);
    w.U32(uint32_t(g_group.markerId));
    w.U32(uint32_t(g_group.markerId >> 32));
    w.U32(uint32_t(name.size()));
    w.Bytes(name.data(), name.size());
    w.Bytes(grouped_.data(), grouped_.size());
    w.Finish();
    if (const qint32 e = WriteJournal(entry); e != ErrNone) {
        return e;
    }
    spilled_ = true;
    ReleaseHeldPart();
    return ErrNone;
}

bool TableImage::SpillGroupParts()
{
    // Unsynced: the marker keeps the pieces from counting until the
    // group's end has synced every journal and removed it.
    for (TableImage* image : g_group.members) {
        if (image->grouped_.empty()) {
            continue;
        }
        if (!MakeGroupMarker(image->paths_.folder, image->paths_.pdb + "\n") ||
            image->WriteLinkedPart(JournalOp::LinkedGroupPiece) != ErrNone) {
            SpoilGroup();
            return false;
        }
    }
    return true;
}

void TableImage::ReleaseHeldPart()
{
    g_group.heldBytes -= std::min<uint64_t>(g_group.heldBytes, grouped_.size());
    // A large buffer is not kept for the next part.
    if (grouped_.capacity() > (size_t(256) << 10)) {
        std::string().swap(grouped_);
    } else {
        grouped_.clear();
    }
}

void TableImage::TakeUncountedFromGroup()
{
    g_uncounted.files = std::move(g_group.created);
    g_uncounted.marker.clear();
    if (!g_group.marker.empty() && !g_group.markerMustStay) {
        g_uncounted.marker = g_group.marker;
        g_uncounted.markerFolder = g_group.markerFolder;
    }
    // The marker stays until the files naming it are gone: whoever finds
    // one of them from now on may remove it.
    ReleaseMarkerLock(std::move(g_group.markerLock), g_group.marker);
    g_group.created.clear();
    g_group.marker.clear();
}

void TableImage::SyncFolderOrDefer(const std::string& folder)
{
    if (g_group.depth > 0) {
        g_group.unsyncedFolders.insert(folder);
    } else {
        CurrentStoreEnv().SyncFolder(folder);
    }
}

void TableImage::ForgetGroup()
{
    NoteContentChange();
    for (TableImage* image : std::vector<TableImage*>(g_group.members)) {
        NoteContentChange(image->paths_.key);
        image->LeaveGroup();
    }
    g_group = CommitGroupState{};
}

bool TableImage::LastGroupCounted()
{
    return g_lastGroupCounted;
}

void TableImage::NoteGroupRemoval(const QString& key)
{
    if (g_group.depth > 0) {
        g_group.removed.insert(key);
    }
}

TableImage::UncountedCreations TableImage::TakeUncountedCreations()
{
    return std::exchange(g_uncounted, {});
}

void TableImage::SpoilGroup()
{
    if (g_group.depth > 0) {
        g_group.spoiled = true;
    }
}

void TableImage::AbandonGroup()
{
    if (g_group.depth == 0) {
        return;
    }
    if (g_group.depth > 1) {
        --g_group.depth;
        g_group.spoiled = true;
        return;
    }
    DropGroupChanges();
    g_lastGroupCounted = false;
}

void TableImage::DropGroupChanges()
{
    NoteContentChange();
    for (TableImage* image : std::vector<TableImage*>(g_group.members)) {
        const bool spilled = image->spilled_;
        image->LeaveGroup();
        if (image->unwritten_) {
            // Never written: as if the group had never created it. Its
            // handles read what it held and write nothing more.
            image->stale_ = true;
            continue;
        }
        // The lock was held throughout, so the file holds exactly the
        // commits before the group. Memory must not keep what the group
        // dropped: a refused read is tried once more, and a table that
        // still cannot be read takes no commit until it is read again.
        image->stale_ = image->Reload() != ErrNone && image->Reload() != ErrNone;
        if (spilled) {
            // Its pieces, dropped by the reload while the marker is there,
            // are cut off; the marker stays for a journal that kept them.
            image->stale_ = image->stale_ || image->PrepareJournal() != ErrNone || !image->SyncJournal();
            g_group.markerMustStay = g_group.markerMustStay || image->stale_;
        }
        if (image->releaseAtGroupEnd_ && image->writers_ == 0) {
            image->EndSave();
        }
    }
    // Names removed within the group stay removed; the files it made are
    // the caller's to remove (tablestore.cpp knows who else holds them).
    for (const std::string& folder : g_group.unsyncedFolders) {
        CurrentStoreEnv().SyncFolder(folder);
    }
    TakeUncountedFromGroup();
    g_group = CommitGroupState{};
}

bool TableImage::WriteGroupEntry()
{
    if (unwritten_) {
        // A file the group made names its marker, so that it is no table
        // until the group counts (the marker is made first).
        const bool tied = CreatedInGroup(paths_.key);
        if (tied && MakeGroupMarker(paths_.folder, paths_.pdb + "\n")) {
            content_.groupMarker = QFile::decodeName(QByteArray::fromStdString(MarkerNameFrom(paths_.folder)));
            g_group.markerTied = true;
        }
        if ((!tied || !content_.groupMarker.isEmpty()) && Fold()) {
            return true;
        }
        // Never written, so there is nothing to go back to: the table is
        // gone, as if the group had never created it.
        LeaveGroup();
        g_group.failed = true;
        stale_ = true;
        return false;
    }
    if (grouped_.empty()) {
        return true;
    }
    // A part as large as the table itself: writing the table anew costs
    // about as much and leaves no journal to fold later.
    if (grouped_.size() >= std::max(info_.fileSize + journalSize_, kGroupFoldFloor) && Fold()) {
        return true;
    }
    std::string entry;
    JournalEntryWriter w(entry, JournalOp::Group);
    w.Bytes(grouped_.data(), grouped_.size());
    w.Finish();
    const qint32 e = WriteJournal(entry);
    LeaveGroup();
    if (e != ErrNone) {
        g_group.failed = true;
        // The lock is still held, so the file holds exactly the commits
        // before the group (a torn tail of the refused entry is cut by the
        // journal set-up).
        stale_ = Reload() != ErrNone || PrepareJournal() != ErrNone;
        return false;
    }
    return true;
}

void TableImage::LeaveGroup()
{
    if (grouped_.empty() && !unwritten_ && !spilled_) {
        return;
    }
    ReleaseHeldPart();
    spilled_ = false;
    g_group.members.erase(std::remove(g_group.members.begin(), g_group.members.end(), this),
                          g_group.members.end());
}

void TableImage::MaybeFold()
{
    if (g_group.depth > 0) {
        return;  // the file would take the group's changes before its end
    }
    // Folds cost the file's size, so one per half a file's worth of journal
    // keeps their cost in proportion to what was written.
    const uint64_t threshold = std::max<uint64_t>(g_foldThreshold, info_.fileSize / 2);
    if (journalSize_ >= threshold && journalSize_ >= nextFoldAttempt_) {
        if (!Fold()) {
            // Try again only after as much again: a full disk must not turn
            // every commit into a rewrite of the table.
            nextFoldAttempt_ = journalSize_ + g_foldThreshold;
        }
    }
}

namespace {

// A commit's change to one record as the change log keeps it; false when
// the log cannot tell it (no numeric first sort key, or a key that is not
// a number), and the table then counts as changed as a whole.
bool DescribeRecordChange(const TableContent& content, uint32_t id, const char* newData, uint32_t newSize,
                          RecordChange& change)
{
    if (!content.hasTable || content.sortKeys.empty() || (newData != nullptr && newSize < content.schema.FixedSize())) {
        return false;
    }
    const int key = content.sortKeys.front();
    if (key < 0 || key >= content.schema.FieldCount() || !IsNumeric(content.schema.Field(key).type)) {
        return false;
    }
    change.recordId = id;
    if (content.HasId(id)) {
        change.before = true;
        change.keyBefore = NumericField(content.schema, content.RecordOfId(id).data, key);
    }
    if (newData != nullptr) {
        change.after = true;
        change.keyAfter = NumericField(content.schema, newData, key);
    }
    return change.keyBefore == change.keyBefore && change.keyAfter == change.keyAfter;
}

}  // namespace

void TableImage::NoteChangeOf(uint32_t id, const char* newData, uint32_t newSize) const
{
    RecordChange change;
    if (DescribeRecordChange(content_, id, newData, newSize, change)) {
        NoteRecordChange(paths_.key, change);
    } else {
        NoteContentChange(paths_.key);
    }
}

qint32 TableImage::CommitPut(uint32_t id, uint8_t attributes, std::unique_ptr<char[]> data,
                             uint32_t size, Cursor* cursor)
{
    NoteChangeOf(id, data.get(), size);
    if (!writable_) {
        return ErrReadOnly;
    }
    if (stale_) {
        return ErrIO;
    }
    // A table not yet written needs no entry: its first write is all of it.
    if (!unwritten_) {
        scratch_.clear();
        JournalEntryWriter w(scratch_, JournalOp::Put);
        w.U32(id);
        w.U8(attributes);
        w.Bytes(data.get(), size);
        w.Finish();
        if (const qint32 e = Append(scratch_); e != ErrNone) {
            return e;
        }
    }
    const int64_t near = cursor != nullptr && cursor->state == Cursor::On ? int64_t(cursor->position) : -1;
    const TableContent::Move move = content_.Put(id, attributes, std::move(data), size, near);
    if (move.from < 0) {
        CursorsAfterInsert(uint32_t(move.to), cursor);
    } else if (move.from != move.to) {
        CursorsAfterMove(uint32_t(move.from), uint32_t(move.to), cursor);
    }
    if (cursor) {
        cursor->state = Cursor::On;
        cursor->position = uint32_t(move.to);
    }
    MaybeFold();
    return ErrNone;
}

qint32 TableImage::CommitDelete(uint32_t id)
{
    NoteChangeOf(id, nullptr, 0);
    if (!writable_) {
        return ErrReadOnly;
    }
    if (!content_.HasId(id)) {
        return ErrNotFound;
    }
    scratch_.clear();
    JournalEntryWriter w(scratch_, JournalOp::Delete);
    w.U32(id);
    w.Finish();
    if (const qint32 e = Append(scratch_); e != ErrNone) {
        return e;
    }
    const int64_t position = content_.Delete(id);
    CursorsAfterErase(uint32_t(position));
    MaybeFold();
    return ErrNone;
}

qint32 TableImage::CommitDeleteAll()
{
    NoteContentChange(paths_.key);
    if (!writable_) {
        return ErrReadOnly;
    }
    scratch_.clear();
    JournalEntryWriter w(scratch_, JournalOp::DeleteAll);
    w.Finish();
    if (const qint32 e = Append(scratch_); e != ErrNone) {
        return e;
    }
    content_.DeleteAll();
    for (Cursor* c : cursors_) {
        c->state = Cursor::After;
    }
    MaybeFold();
    return ErrNone;
}

qint32 TableImage::CommitSort(const QString& text, const std::vector<int>& keys)
{
    NoteContentChange(paths_.key);
    if (!writable_) {
        return ErrReadOnly;
    }
    scratch_.clear();
    JournalEntryWriter w(scratch_, JournalOp::Sort);
    w.Text(text);
    w.Finish();
    if (const qint32 e = Append(scratch_); e != ErrNone) {
        return e;
    }
    // A sort moves no record between slots: each cursor follows its slot,
    // without the identifier index a table read from its file lacks.
    std::vector<uint32_t> cursorSlots;
    for (const Cursor* c : cursors_) {
        cursorSlots.push_back(c->state == Cursor::On && c->position < content_.RecordCount()
                            ? content_.Order().At(c->position)
                            : UINT32_MAX);
    }
    content_.Sort(text, keys);
    for (size_t i = 0; i < cursors_.size(); ++i) {
        if (cursorSlots[i] != UINT32_MAX) {
            cursors_[i]->position = content_.Order().PositionOf(cursorSlots[i]);
        }
    }
    MaybeFold();
    return ErrNone;
}

qint32 TableImage::CommitTableFlag(bool flag)
{
    NoteContentChange(paths_.key);
    if (!writable_) {
        return ErrReadOnly;
    }
    scratch_.clear();
    JournalEntryWriter w(scratch_, JournalOp::Flag);
    w.U8(flag ? 1 : 0);
    w.Finish();
    if (const qint32 e = Append(scratch_); e != ErrNone) {
        return e;
    }
    content_.tableFlag = flag;
    MaybeFold();
    return ErrNone;
}

qint32 TableImage::CommitAttributes(uint32_t id, uint8_t attributes)
{
    if (content_.HasId(id)) {
        const RecordRef r = content_.RecordOfId(id);
        NoteChangeOf(id, r.data, r.size);
    } else {
        NoteChangeOf(id, nullptr, 0);
    }
    if (!writable_) {
        return ErrReadOnly;
    }
    if (!content_.HasId(id)) {
        return ErrNotFound;
    }
    scratch_.clear();
    JournalEntryWriter w(scratch_, JournalOp::Attributes);
    w.U32(id);
    w.U8(attributes);
    w.Finish();
    if (const qint32 e = Append(scratch_); e != ErrNone) {
        return e;
    }
    content_.SetAttributes(id, attributes);
    MaybeFold();
    return ErrNone;
}

qint32 TableImage::CommitCreateTable(const QString& name, const QString& schemaText, const Schema& schema)
{
    NoteContentChange(paths_.key);
    if (!writable_) {
        return ErrReadOnly;
    }
    if (content_.hasTable) {
        return ErrExists;
    }
    // A commit like any other: the file itself gets the table with the next
    // fold, which spares a new table a second synced write of its file.
    scratch_.clear();
    JournalEntryWriter w(scratch_, JournalOp::CreateTable);
    w.U32(uint32_t(name.size()));
    w.Text(name);
    w.Text(schemaText);
    w.Finish();
    if (const qint32 e = Append(scratch_); e != ErrNone) {
        return e;
    }
    content_.hasTable = true;
    content_.tableName = name;
    content_.schemaText = schemaText;
    content_.schema = schema;
    MaybeFold();
    return ErrNone;
}

qint32 TableImage::TakeUniqueValue()
{
    const qint32 value = std::max(content_.nextUniqueValue, kFirstUniqueValue);
    content_.nextUniqueValue = value == std::numeric_limits<qint32>::max() ? kFirstUniqueValue : value + 1;
    uniqueTaken_ = true;
    return value;
}

qint32 TableImage::FoldLeftover()
{
    if (writable_) {
        return ErrNone;
    }
    // Whatever the image saw when it was read: only a journal there now
    // holds anything to fold (a table whose folder went has none).
    EnvFileStamp journal;
    if (CurrentStoreEnv().Stat(paths_.journal, journal) != 0) {
        return ErrIO;
    }
    if (!journal.exists) {
        return ErrNone;
    }
    if (const qint32 e = AddWriter(); e != ErrNone) {
        return e;
    }
    const bool folded = journalSize_ == 0 || Fold();
    RemoveWriter();
    return folded ? ErrNone : ErrIO;
}

qint32 TableImage::FoldFile(const TablePaths& paths)
{
    EnvFileStamp stamp;
    if (CurrentStoreEnv().Stat(paths.journal, stamp) != 0) {
        return ErrIO;
    }
    if (!stamp.exists) {
        return ErrNone;
    }
    std::unique_ptr<TableImage> image;
    if (const qint32 e = Open(paths, true, image); e != ErrNone) {
        return e == ErrNoFile ? ErrNone : e;  // a journal without its table holds nothing
    }
    const bool folded = image->journalSize_ == 0 || image->Fold();
    image->EndSave();
    return folded ? ErrNone : ErrIO;
}

// --- fold ------------------------------------------------------------------

bool TableImage::Fold()
{
    if (!writable_ || stale_) {
        return false;
    }
    StoreEnv& env = CurrentStoreEnv();
    const uint32_t oldGeneration = content_.foldGeneration;
    const uint32_t oldNonce = content_.foldNonce;
    content_.foldGeneration = oldGeneration + 1;
    content_.foldNonce = env.Random();
    auto restore = [&] {
        content_.foldGeneration = oldGeneration;
        content_.foldNonce = oldNonce;
    };

    // Only a file of the group going on names its marker.
    if (!content_.groupMarker.isEmpty() &&
        MarkerPath(Native(content_.groupMarker), paths_.folder) != g_group.marker) {
        content_.groupMarker.clear();
    }
    std::string bytes;
    if (!SerializeTableFile(content_, paths_.name, PdbNow(), bytes)) {
        restore();
        return false;
    }
    std::unique_ptr<EnvFile> file;
    EnvStatus e = Noted(env.OpenForWrite(paths_.temp, StoreEnv::CreateTruncate, file));
    if (e == 0) {
        e = Noted(file->WriteAt(0, bytes.data(), bytes.size()));
    }
    if (e == 0) {
        e = Noted(file->Sync());  // the new file is complete on disk before it takes the name
    }
    file.reset();
    if (e == 0) {
        // A table's first file never replaces one that appeared meanwhile.
        e = Noted(unwritten_ ? env.RenameNoReplace(paths_.temp, paths_.pdb) : env.Rename(paths_.temp, paths_.pdb));
    }
    if (e != 0) {
        env.Remove(paths_.temp);
        restore();
        return false;
    }
    // From here the file on disk is the new generation, whatever follows:
    // the old journal no longer matches it and is never replayed again.
    if (unwritten_) {
        SyncFolderOrDefer(paths_.folder);  // a new name, and no journal to remove
    } else {
        env.SyncFolder(paths_.folder);
        g_group.unsyncedFolders.erase(paths_.folder);
    }
    journal_.reset();
    journalSize_ = 0;
    chainLength_ = 0;
    chain_ = 0;
    journalDirty_ = false;
    env.Remove(paths_.journal);
    nextFoldAttempt_ = 0;
    uniqueTaken_ = false;
    LeaveGroup();  // what it gathered is in the file now
    unwritten_ = false;
    Restamp();
    return true;
}

bool WorkMetFullDisk()
{
    return g_diskFull;
}

}  // namespace AFCoreDatabase
