// One table file as this process holds it: the content in memory, shared by
// every handle on the file, and the file-side state (lock, journal, fold).
// Every change is a commit: the journal entry is written first, memory is
// changed only when that succeeded, so a failed commit leaves both as before.
// Within a commit group the entries wait in memory and are written together
// at its end as one entry (beyond a bound, as pieces that count only with
// the group's end); a refused write then reloads the table from its file, so
// memory again holds what the file holds.
#pragma once

#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/content_stamp.h"
#include "platform/tablestore/journal.h"
#include "platform/tablestore/store_env.h"
#include "platform/tablestore/table_content.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace AFCoreDatabase {

// A handle's position: before the first record, on one, or past the last.
struct Cursor {
    enum State : uint8_t { Before, On, After };
    State state = After;
    uint32_t position = 0;
    // Where the record at position was last found; the position alone decides.
    mutable OrderIndex::Hint hint;
};

struct TablePaths {
    QString key;         // the file's path without extension, links resolved
    QString name;        // the file name without extension
    std::string pdb;     // name.pdb
    std::string journal; // name.pdb.jnl
    std::string lock;    // name.pdb.lock
    std::string temp;    // name.pdb.tmp (a fold in progress)
    std::string folder;
};

// False when the folder cannot be resolved (then there is no such file).
bool MakeTablePaths(const QString& pathWithoutExtension, TablePaths& paths);

// Move ContentGeneration on: called wherever a table's content may change,
// with the table's key when one table is concerned.
void NoteContentChange();
void NoteContentChange(const QString& tableKey);
// The same for a change to one record (also one that then fails).
void NoteRecordChange(const QString& tableKey, const RecordChange& change);
// While a TableReads exists: the table of the image was opened, looked for
// (image null) or read.
void NoteTableRead(const void* image, const QString& tableKey);
// An image is let go: its memory may hold the next one.
void ImageGone(const void* image);

class TableImage {
public:
    ~TableImage();

    // Loads the file (and replays its journal). For writing, the lock is taken
    // first and the journal made ready for appending.
    static qint32 Open(const TablePaths& paths, bool writable, std::unique_ptr<TableImage>& out);
    // A new file holding no table, open for writing; ErrExists when there is one.
    static qint32 Create(const TablePaths& paths, std::unique_ptr<TableImage>& out);

    const TablePaths& Paths() const { return paths_; }
    const TableContent& Content() const { return content_; }
    // False while the content holds what its files do not tell: a part of
    // a commit group in progress, a table not yet written, commits that
    // could not be read back.
    bool Stamp(ContentStamp& stamp) const;
    bool Writable() const { return writable_; }

    // A handle for writing joins: the first one takes the lock (reloading the
    // file when another process changed it since it was read).
    qint32 AddWriter();
    // A handle for reading joins an image nobody here writes: the file is
    // read again when another process changed it since.
    qint32 Refresh();
    // A handle for writing leaves: the last one ends the save (its journal
    // synced, folded when it outgrew its share of the file) and releases the
    // lock; within a group, once the group has ended.
    void RemoveWriter();
    // Holds the lock (writers, or a part of a group waiting for its end):
    // the image must stay.
    bool Holding() const { return writable_; }
    // Has a part of the group in progress.
    bool InGroup() const { return !grouped_.empty() || spilled_ || unwritten_; }

    void Attach(Cursor* cursor) { cursors_.push_back(cursor); }
    void Detach(Cursor* cursor);
    bool Unused() const { return cursors_.empty(); }
    // The last handle has gone: memory that the file gives back is let go.
    void Idle();
    // Roughly what the image holds in memory.
    uint64_t MemoryEstimate() const;

    // Commits; ErrNone or the error. cursor (may be null) is the writing
    // handle's, which stands on the written record afterwards.
    qint32 CommitPut(uint32_t id, uint8_t attributes, std::unique_ptr<char[]> data, uint32_t size,
                     Cursor* cursor);
    qint32 CommitDelete(uint32_t id);
    qint32 CommitDeleteAll();
    qint32 CommitSort(const QString& text, const std::vector<int>& keys);
    qint32 CommitTableFlag(bool flag);
    qint32 CommitAttributes(uint32_t id, uint8_t attributes);
    qint32 CommitCreateTable(const QString& name, const QString& schemaText, const Schema& schema);

    // Commit groups (they nest; the outermost end writes). EndGroup is false
    // when a table's entry was refused: that table is back as before the group.
    static void BeginGroup();
    static bool EndGroup();
    // Ends the group without writing it: every table it changed is read
    // again from its file (the lock kept the file as before the group), a
    // table it created and never wrote is dropped, a table whose last writer
    // left is released. Within a nested group the whole group is dropped
    // and the outermost end writes nothing.
    static void AbandonGroup();
    // A write within the group was refused: the group is abandoned at its
    // end (EndGroup false) rather than written in part.
    static void SpoilGroup();
    // The outermost group that ended last took effect, durable or not.
    static bool LastGroupCounted();
    // A table file removed within the group (it is not made again by it).
    static void NoteGroupRemoval(const QString& key);
    // The files made within the outermost group that ended last without
    // taking effect (a file removed earlier in it left out), for the caller
    // that can remove them; empty once taken.
    struct UncountedCreations {
        std::vector<TablePaths> files;
        // The marker they may name: removed once every file is gone (empty
        // when there is none, or a journal still needs it).
        std::string marker;
        std::string markerFolder;
    };
    static UncountedCreations TakeUncountedCreations();
    // Removes the file, with its journal and lock file, when it was made
    // within a group that never counted and whose process is gone (its
    // marker still there, the marker's lock free). True when it went.
    static bool RemoveIfLeftByDeadGroup(const TablePaths& paths);
    // Settles the groups of the folder whose process is gone (their marker
    // there, its lock free): every journal of the folder holding a part of
    // one is cut before it, and then its marker goes with its lock file; a
    // marker a file still names, or that lists a table elsewhere, stays.
    // held: a table this process holds (its journal is not touched). Also
    // removes a marker's lock file beside no marker, once its lock is won.
    static void SettleDeadGroups(const std::string& folder, const std::function<bool(const TablePaths&)>& held);
    // A group over several tables whose end a crash cut short and whose
    // marker was removed since (by a person, a cleaner): some tables' parts
    // count, others' runs of pieces never ended. Each table whose part
    // counted is set back to before the group: its journal kept whole in
    // the folder's SetAsideFolder, then cut before the part. The names of
    // the journals kept there.
    static std::vector<std::string> SetBackTornGroups(const std::string& folder,
                                                      const std::function<bool(const TablePaths&)>& held);
    // Takes no further commit (a table whose file goes away under it).
    void Forsake() { stale_ = true; }
    // Forgets the group without writing it or reading anything (tests that
    // abandon every table as a killed process would).
    static void ForgetGroup();
    // Makes a new or removed file name in the folder durable: now, or within
    // a group once at its end (a fold there syncs the folder anyway).
    static void SyncFolderOrDefer(const std::string& folder);

    // Not a commit: the counter reaches the file with the next fold (a lost
    // step is harmless, callers test every candidate).
    qint32 TakeUniqueValue();

    // Clears the note of a full disk, unless a group is under way: a new
    // piece of work (a commit, new table, checkpoint or outermost group)
    // starts.
    static void ForgetFullDiskUnlessInGroup();

    // Writes the content into a fresh file and drops the journal. False when
    // the file system refused; the journal then stays in force.
    bool Fold();
    bool HasUnfoldedCommits() const { return journalSize_ > 0 || uniqueTaken_; }
    // Folds the journal of a table nobody here writes; ErrNone when there is
    // none.
    qint32 FoldLeftover();
    // Folds the journal left beside a table file that this process does not
    // hold; ErrNone when there is none.
    static qint32 FoldFile(const TablePaths& paths);

private:
    struct LoadInfo {
        bool journalMatches = false;  // a journal of this fold was replayed
        uint64_t journalValid = 0;    // its length up to the last good entry
        bool journalPresent = false;
        EnvFileStamp pdbStamp;
        EnvFileStamp journalStamp;
        uint64_t fileSize = 0;
        int64_t stampedAtNs = 0;  // wall-clock time the stamps were taken
        uint32_t journalChain = 0;    // of the entries up to journalValid
        // The marker of the group that made the file and has not counted
        // (the load then found no file).
        std::string uncountedMarker;
    };

    explicit TableImage(const TablePaths& paths) : paths_(paths) {}
    static qint32 Load(const TablePaths& paths, TableContent& content, LoadInfo& info);
    static qint32 LoadOnce(const TablePaths& paths, TableContent& content, LoadInfo& info);
    // The file on disk is still the fold of that generation and nonce.
    static bool FileHoldsFold(const TablePaths& paths, uint32_t generation, uint32_t nonce);
    // folder: where a linked group's marker is looked for; markerUnknown is
    // set when the folder could not tell whether it is there.
    static bool ApplyEntry(TableContent& content, const JournalEntry& entry, const std::string& folder,
                           bool* markerUnknown = nullptr);
    // Writes the parts of a group over several tables so that all of them
    // count or none (docs/formats.md, "Groups over several tables").
    static void WriteLinkedGroup(const std::vector<TableImage*>& parts);
    // Writes the part held so far to the journal as a linked group entry of
    // that kind (the marker made already); the part is then no longer held.
    qint32 WriteLinkedPart(JournalOp op);
    // Writes every part the group holds as pieces, so that what it holds
    // stays bounded; false (the group spoiled) when refused.
    static bool SpillGroupParts();
    void ReleaseHeldPart();
    // False when what the save wrote could not be made durable.
    bool EndSave();
    // Makes the journal, and its name, durable; false when refused.
    bool SyncJournal();
    qint32 TakeLock();
    qint32 PrepareJournal();
    // Commits an entry: to the journal, or to the group being gathered.
    qint32 Append(const std::string& entry);
    qint32 WriteJournal(const std::string& entry);
    // Writes what waits of the group; false when refused (the table is then
    // read again from its file and the group counts as failed).
    bool WriteGroupEntry();
    void LeaveGroup();
    // Every member back to its file, the group's state cleared.
    static void DropGroupChanges();
    // The group did not count: what it made goes to TakeUncountedCreations.
    static void TakeUncountedFromGroup();
    // Reads the file again, keeping every cursor on its record.
    qint32 Reload();
    void MaybeFold();
    bool SameFold() const;
    // Notes a commit's change to the record (newData: the record written,
    // null when it goes) before it is made.
    void NoteChangeOf(uint32_t id, const char* newData, uint32_t newSize) const;
    void Restamp();
    // The journal chain from what the last load read.
    void TakeChain();

    std::vector<uint32_t> CursorIds() const;
    void RestoreCursors(const std::vector<uint32_t>& ids);
    void CursorsAfterInsert(uint32_t position, const Cursor* except);
    void CursorsAfterMove(uint32_t from, uint32_t to, const Cursor* except);
    void CursorsAfterErase(uint32_t position);

    TablePaths paths_;
    TableContent content_;
    LoadInfo info_;
    bool writable_ = false;
    int writers_ = 0;
    std::unique_ptr<EnvLock> lock_;
    std::unique_ptr<EnvFile> journal_;
    uint64_t journalSize_ = 0;  // 0: no journal of this fold yet
    // The journal of this fold that the content holds: its length (0 for
    // none) and the chain of its entries' checksums.
    uint64_t chainLength_ = 0;
    uint32_t chain_ = 0;
    uint64_t nextFoldAttempt_ = 0;
    bool uniqueTaken_ = false;  // the counter moved since it was last written
    bool journalDirty_ = false;       // written since its last sync
    // Its folder synced since it was made; not known for a journal read
    // from the disk.
    bool journalNameDurable_ = false;
    bool releaseAtGroupEnd_ = false;   // its last writer left within a group
    std::string scratch_;  // the entry being written; kept to avoid allocations
    std::string grouped_;  // the group entry being gathered, empty outside a group
    // A part of the group in progress is in the journal already, as pieces
    // that count only when the group does.
    bool spilled_ = false;
    // The content holds commits its file lacks and could not be read again:
    // nothing more is committed or folded until it is.
    bool stale_ = false;
    // Created within a group and not yet written: its file appears with the
    // first fold, at the latest when the group ends or its last writer leaves.
    bool unwritten_ = false;
    std::vector<Cursor*> cursors_;
};

// Tuning (store_tuning.h).
uint64_t CurrentFoldThreshold();

}  // namespace AFCoreDatabase
