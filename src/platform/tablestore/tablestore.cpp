// Handles, cursors and pending edits over the shared table images.
#include "platform/tablestore/tablestore.h"
#include "platform/tablestore/content_stamp.h"
#include "platform/tablestore/number_columns.h"

#include "platform/tablestore/field_value.h"
#include "platform/tablestore/group_abandon.h"
#include "platform/tablestore/record_codec.h"
#include "platform/tablestore/store_tuning.h"
#include "platform/tablestore/table_image.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <set>

#include <unistd.h>

namespace AFCoreDatabase {

namespace {

enum class EditKind : uint8_t { None, Adding, Editing };

struct HandleState {
    Handle id = 0;
    TableImage* image = nullptr;
    bool writable = false;
    Cursor cursor;
    qint32 lastError = ErrNone;
    EditKind edit = EditKind::None;
    uint32_t editId = 0;
    // The pending record, each value of its field's type; an edit starts with
    // every value null, meaning "as in editBase" (a copy of the record when
    // the edit began), so that fields nobody touches are never decoded.
    QList<QVariant> values;
    std::string editBase;
    QList<QVariant> zeros;   // a fresh record of the table, made at the first AddNew
    // The record last found at the cursor (Current).
    mutable RecordRef current;
    mutable OrderIndex::Hint prefetchHint;
    mutable uint32_t currentPosition = UINT32_MAX;
    mutable uint64_t currentVersion = 0;
    mutable const TableContent* currentContent = nullptr;
};

// Images of closed tables are kept for a while: the program opens and closes
// tables for every task, and reading a large table again costs more
// than checking that its file did not change. The list screens open the
// transactions and their lines for every page, so the budget must hold both
// of a large household: an eighth of the machine's memory, within bounds.
constexpr uint32_t kPrefetchAhead = 4;
constexpr size_t kIdleImages = 64;

uint64_t IdleBytes()
{
    static const uint64_t budget = [] {
        constexpr uint64_t least = uint64_t(64) << 20;
        constexpr uint64_t most = uint64_t(1) << 30;
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) {
            return least;
        }
        return std::clamp(uint64_t(pages) * uint64_t(pageSize) / 8, least, most);
    }();
    return budget;
}

// The store's state: every open handle and every table image, keyed by the
// file's resolved path; the keys of the images no handle uses, most recently
// closed first.
struct StoreState {
    std::map<Handle, std::unique_ptr<HandleState>> handles;
    std::map<QString, std::unique_ptr<TableImage>> images;
    std::list<QString> idle;
    // The idle image closed last still holds its memory (mapped pages,
    // identifier index) until another table is opened or closed: the
    // program opens, works on and closes the same table time after time,
    // and bringing the pages back costs more than the walk over them.
    QString holdingMemory;
    Handle nextHandle = 1;
    qint32 lastOpenError = ErrNone;
    // The handle found last: callers work one handle at a time (a walk reads
    // field after field), so most look-ups skip the map. Cleared with the
    // handle it names.
    Handle lastFound = 0;
    HandleState* lastFoundState = nullptr;
};

StoreState g_store;

HandleState* Noted(HandleState* s)
{
    if (TableReadsActive()) {
        NoteTableRead(s->image, s->image->Paths().key);
    }
    return s;
}

HandleState* Find(Handle h)
{
    if (h == g_store.lastFound && h != 0) {
        return Noted(g_store.lastFoundState);
    }
    const auto it = g_store.handles.find(h);
    if (it == g_store.handles.end()) {
        return nullptr;
    }
    g_store.lastFound = h;
    g_store.lastFoundState = it->second.get();
    return Noted(g_store.lastFoundState);
}

void ForgetFound()
{
    g_store.lastFound = 0;
    g_store.lastFoundState = nullptr;
}

bool Ok(HandleState& s)
{
    s.lastError = ErrNone;
    return true;
}

bool Fail(HandleState& s, qint32 error)
{
    s.lastError = error;
    return false;
}

// A write refused for the files, a lock, the handle's mode or a handle that
// is not open: within a commit group, the group can no longer be whole.
bool WriteFailed(HandleState* s, qint32 error)
{
    switch (error) {
    case ErrIO:
    case ErrCorrupt:
    case ErrLocked:
    case ErrReadOnly:
    case ErrTableFull:
    case ErrBadHandle:
        TableImage::SpoilGroup();
        break;
    default:
        break;
    }
    return s ? Fail(*s, error) : false;
}

const TableContent& ContentOf(const HandleState& s)
{
    return s.image->Content();
}

// The cursor, made safe: a position past the end reads as past the end.
bool OnRecord(const HandleState& s)
{
    return s.cursor.state == Cursor::On && s.cursor.position < ContentOf(s).RecordCount();
}

// The current record; a walk reads field after field of it, so it is found
// once per position (and change of the table).
RecordRef Current(const HandleState& s)
{
    const TableContent& c = ContentOf(s);
    if (s.currentPosition != s.cursor.position || s.currentVersion != c.Version() ||
        s.currentContent != &c) {
        s.current = c.AtPosition(s.cursor.position, s.cursor.hint);
        // Walks go forward far more than back.
        c.PrefetchPosition(s.cursor.position + kPrefetchAhead, s.prefetchHint);
        s.currentPosition = s.cursor.position;
        s.currentVersion = c.Version();
        s.currentContent = &c;
    }
    return s.current;
}

void CancelEdit(HandleState& s)
{
    s.edit = EditKind::None;
    s.values.clear();
}

// A field of the pending record; one the edit has not set as it was.
QVariant PendingField(const HandleState& s, int field)
{
    const QVariant& pending = s.values[field];
    return pending.isValid() ? pending : DecodeField(ContentOf(s).schema, s.editBase.data(), field);
}

// The same as a number, of a field that is not a text: a set value holds its
// field's own type (StoredType), so it is read in place, not converted.
double PendingNumber(const HandleState& s, int field, FieldType type)
{
    const QVariant& pending = s.values[field];
    if (!pending.isValid()) {
        return NumericField(ContentOf(s).schema, s.editBase.data(), field);
    }
    const void* v = pending.constData();
    switch (type) {
    case FieldType::Long:
        return *static_cast<const qint32*>(v);
    case FieldType::Integer:
        return *static_cast<const qint16*>(v);
    case FieldType::Byte:
        return *static_cast<const quint8*>(v);
    case FieldType::Single:
        return *static_cast<const float*>(v);
    case FieldType::Double:
    case FieldType::Date:
        return *static_cast<const double*>(v);
    case FieldType::Boolean:
        return *static_cast<const bool*>(v) ? -1.0 : 0.0;
    case FieldType::String:
        break;
    }
    return 0.0;
}

// RecordVisitsForTest.
uint64_t g_recordVisits = 0;

void SetOn(HandleState& s, uint32_t position)
{
    ++g_recordVisits;
    s.cursor.state = Cursor::On;
    s.cursor.position = position;
}

void SetAfter(HandleState& s)
{
    s.cursor.state = Cursor::After;
    s.cursor.position = 0;
}

// Lands on the record at position, or past the end.
bool Land(HandleState& s, uint32_t position)
{
    if (position < ContentOf(s).RecordCount()) {
        SetOn(s, position);
        return Ok(s);
    }
    SetAfter(s);
    return Fail(s, ErrNoRecord);
}

bool FieldInRange(const HandleState& s, qint32 field)
{
    return field >= 0 && field < ContentOf(s).schema.FieldCount();
}

Handle NewHandle(TableImage* image, bool writable)
{
    while (g_store.handles.count(g_store.nextHandle) != 0 || g_store.nextHandle <= 0) {
        g_store.nextHandle = g_store.nextHandle <= 0 || g_store.nextHandle == std::numeric_limits<Handle>::max()
                                 ? 1
                                 : g_store.nextHandle + 1;
    }
    auto state = std::make_unique<HandleState>();
    state->id = g_store.nextHandle;
    state->image = image;
    state->writable = writable;
    image->Attach(&state->cursor);
    if (image->Content().RecordCount() > 0) {
        state->cursor.state = Cursor::On;
    }
    const Handle h = state->id;
    g_store.handles.emplace(h, std::move(state));
    g_store.nextHandle = h == std::numeric_limits<Handle>::max() ? 1 : h + 1;
    return h;
}

void ForgetImage(const QString& key)
{
    if (g_store.holdingMemory == key) {
        g_store.holdingMemory.clear();
    }
    g_store.idle.remove(key);
    g_store.images.erase(key);
}

// The idle image that still holds its memory gives it back, unless it is
// the one about to be used (key).
void IdleImageLetsGo(const QString& key)
{
    if (g_store.holdingMemory.isEmpty() || g_store.holdingMemory == key) {
        return;
    }
    if (const auto it = g_store.images.find(g_store.holdingMemory); it != g_store.images.end() &&
                                                                    it->second->Unused()) {
        it->second->Idle();
    }
    g_store.holdingMemory.clear();
}

// Called when a handle let go of an image: an unused one joins the idle
// images, and the oldest of those go when there are too many.
void ImageReleased(TableImage* image)
{
    if (!image->Unused()) {
        return;
    }
    const QString key = image->Paths().key;
    IdleImageLetsGo(key);
    g_store.holdingMemory = key;
    g_store.idle.remove(key);
    g_store.idle.push_front(key);
    uint64_t bytes = 0;
    size_t kept = 0;
    for (auto it = g_store.idle.begin(); it != g_store.idle.end();) {
        const auto found = g_store.images.find(*it);
        if (found != g_store.images.end() && found->second->Holding()) {
            ++it;  // its part of a group waits for the group's end
            continue;
        }
        const uint64_t size = found == g_store.images.end() ? 0 : found->second->MemoryEstimate();
        if (kept > 0 && (kept >= kIdleImages || bytes + size > IdleBytes())) {
            if (*it == g_store.holdingMemory) {
                g_store.holdingMemory.clear();
            }
            g_store.images.erase(*it);
            it = g_store.idle.erase(it);
            continue;
        }
        bytes += size;
        ++kept;
        ++it;
    }
}

// forWriting: a damaged file counts as a failure within a group only for a
// table the work meant to write (readers handle a damaged table themselves).
Handle OpenFailed(qint32 error, bool forWriting = true)
{
    g_store.lastOpenError = error;
    // Within a commit group the work goes on without the table's part: the
    // group can no longer be whole. A missing file is not such a failure.
    if (error == ErrIO || error == ErrLocked || (error == ErrCorrupt && forWriting)) {
        TableImage::SpoilGroup();
    }
    return 0;
}

}  // namespace

// --- files -----------------------------------------------------------------

Handle OpenDatabase(const QString& pathWithoutExtension, int mode)
{
    const bool writable = (mode & 2) != 0;
    TablePaths paths;
    if (pathWithoutExtension.isEmpty() || !MakeTablePaths(pathWithoutExtension, paths)) {
        return OpenFailed(ErrNoFile);
    }
    if (TableReadsActive()) {
        // Also a table that is not there: one made later changes what was read.
        NoteTableRead(nullptr, paths.key);
    }
    IdleImageLetsGo(paths.key);
    TableImage* image = nullptr;
    if (const auto it = g_store.images.find(paths.key); it != g_store.images.end()) {
        image = it->second.get();
        if (const qint32 e = writable ? image->AddWriter() : image->Refresh(); e != ErrNone) {
            if (image->Unused()) {
                ForgetImage(paths.key);  // its file is gone or damaged
            }
            return OpenFailed(e, writable);
        }
        g_store.idle.remove(paths.key);
        if (g_store.holdingMemory == paths.key) {
            g_store.holdingMemory.clear();  // in use again, memory and all
        }
    } else {
        std::unique_ptr<TableImage> fresh;
        if (const qint32 e = TableImage::Open(paths, writable, fresh); e != ErrNone) {
            return OpenFailed(e, writable);
        }
        image = fresh.get();
        if (writable) {
            image->AddWriter();
        }
        g_store.images.emplace(paths.key, std::move(fresh));
    }
    g_store.lastOpenError = ErrNone;
    return NewHandle(image, writable);
}

qint32 LastOpenError()
{
    return g_store.lastOpenError;
}

Handle CreateDatabase(const QString& pathWithoutExtension, quint32 type, quint32 creator)
{
    if (type != TypeDATA || creator != CreatorSave) {
        return OpenFailed(ErrBadSchema);
    }
    TablePaths paths;
    if (pathWithoutExtension.isEmpty() || !MakeTablePaths(pathWithoutExtension, paths)) {
        return OpenFailed(ErrIO);
    }
    IdleImageLetsGo(paths.key);
    if (const auto it = g_store.images.find(paths.key); it != g_store.images.end()) {
        if (!it->second->Unused()) {
            return OpenFailed(ErrExists);
        }
        ForgetImage(paths.key);  // the file decides, below
    }
    std::unique_ptr<TableImage> fresh;
    if (const qint32 e = TableImage::Create(paths, fresh); e != ErrNone) {
        return OpenFailed(e);
    }
    TableImage* image = fresh.get();
    image->AddWriter();
    g_store.images.emplace(paths.key, std::move(fresh));
    g_store.lastOpenError = ErrNone;
    return NewHandle(image, true);
}

bool CreateTable(Handle h, const QString& tableName, const QString& schema)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (!s->writable) {
        return WriteFailed(s, ErrReadOnly);
    }
    Schema parsed;
    if (!Schema::Parse(schema, parsed)) {
        return Fail(*s, ErrBadSchema);
    }
    if (const qint32 e = s->image->CommitCreateTable(tableName, schema, parsed); e != ErrNone) {
        return WriteFailed(s, e);
    }
    SetAfter(*s);
    return Ok(*s);
}

void CloseDatabase(Handle h)
{
    const auto it = g_store.handles.find(h);
    if (it == g_store.handles.end()) {
        return;
    }
    std::unique_ptr<HandleState> s = std::move(it->second);
    g_store.handles.erase(it);
    ForgetFound();
    TableImage* image = s->image;
    image->Detach(&s->cursor);
    if (s->writable) {
        image->RemoveWriter();
    }
    ImageReleased(image);
}

namespace {

// The lock of a table about to lose its file (deleted or moved), with
// exists telling whether the file is there; ErrInUse while this process
// has it open, ErrLocked while another holds it for writing.
qint32 LockForRemoval(const TablePaths& paths, bool& exists, std::unique_ptr<EnvLock>& lock)
{
    if (const auto it = g_store.images.find(paths.key); it != g_store.images.end()) {
        if (!it->second->Unused()) {
            return ErrInUse;
        }
        ForgetImage(paths.key);
    }
    NoteContentChange(paths.key);
    StoreEnv& env = CurrentStoreEnv();
    EnvFileStamp stamp;
    if (env.Stat(paths.pdb, stamp) != 0) {
        return ErrIO;
    }
    exists = stamp.exists;
    if (!exists) {
        return ErrNone;
    }
    if (const EnvStatus e = env.Lock(paths.lock, lock); e != 0) {
        return (e == EWOULDBLOCK || e == EAGAIN) ? ErrLocked : ErrIO;
    }
    return ErrNone;
}

// What is left of a table whose file went: its temporary file and, while
// still held, its lock file, so that no file is left that no table owns (a
// locker that opened it meanwhile finds the name gone once it wins the
// lock, and locks a file of its own: store_env.h).
void RemoveLeftBehind(const TablePaths& paths)
{
    StoreEnv& env = CurrentStoreEnv();
    env.Remove(paths.temp);
    env.Remove(paths.lock);
}

}  // namespace

void DeleteDatabase(const QString& pathWithoutExtension, bool& success)
{
    success = false;
    TablePaths paths;
    if (pathWithoutExtension.isEmpty()) {
        g_store.lastOpenError = ErrNoFile;
        return;
    }
    if (!MakeTablePaths(pathWithoutExtension, paths)) {
        // No such folder, so no such file: it is gone.
        g_store.lastOpenError = ErrNone;
        success = true;
        return;
    }
    bool exists = false;
    std::unique_ptr<EnvLock> lock;
    if (const qint32 e = LockForRemoval(paths, exists, lock); e != ErrNone) {
        OpenFailed(e);
        return;
    }
    if (exists) {
        StoreEnv& env = CurrentStoreEnv();
        if (env.Remove(paths.pdb) != 0) {
            OpenFailed(ErrIO);
            return;
        }
        env.Remove(paths.journal);
        RemoveLeftBehind(paths);
        TableImage::NoteGroupRemoval(paths.key);
        TableImage::SyncFolderOrDefer(paths.folder);
    }
    g_store.lastOpenError = ErrNone;
    success = true;
}

void MoveDatabase(const QString& fromWithoutExtension, const QString& toWithoutExtension, bool& success)
{
    success = false;
    TablePaths from;
    TablePaths to;
    if (fromWithoutExtension.isEmpty() || !MakeTablePaths(fromWithoutExtension, from) ||
        toWithoutExtension.isEmpty() || !MakeTablePaths(toWithoutExtension, to)) {
        g_store.lastOpenError = ErrNoFile;
        return;
    }
    StoreEnv& env = CurrentStoreEnv();
    EnvFileStamp taken;
    if (env.Stat(to.journal, taken) != 0 || taken.exists) {
        OpenFailed(ErrExists);
        return;
    }
    bool exists = false;
    std::unique_ptr<EnvLock> lock;
    if (const qint32 e = LockForRemoval(from, exists, lock); e != ErrNone) {
        OpenFailed(e);
        return;
    }
    if (!exists) {
        OpenFailed(ErrNoFile);
        return;
    }
    if (const EnvStatus e = env.RenameNoReplace(from.pdb, to.pdb); e != 0) {
        OpenFailed(e == EEXIST ? ErrExists : ErrIO);
        return;
    }
    // The journal goes with its file: without it the file would read as
    // before its newest commits, and it would go with the next table of the
    // name here.
    env.RenameNoReplace(from.journal, to.journal);
    RemoveLeftBehind(from);
    // Not a removal within a group: a table the group makes under the name
    // afterwards is its own, and goes if the group does not count.
    TableImage::SyncFolderOrDefer(to.folder);
    TableImage::SyncFolderOrDefer(from.folder);
    g_store.lastOpenError = ErrNone;
    success = true;
}

bool CheckpointDatabases(const QString& folder)
{
    TableImage::ForgetFullDiskUnlessInGroup();
    bool all = true;
    for (auto& [key, image] : g_store.images) {
        if (image->InGroup()) {
            all = false;  // its part waits for the group's end
        } else if (image->Writable()) {
            all = (!image->HasUnfoldedCommits() || image->Fold()) && all;
        } else {
            all = image->FoldLeftover() == ErrNone && all;
        }
    }
    if (folder.isEmpty()) {
        return all;
    }
    const QDir dir(folder);
    const QString journalEnd = QStringLiteral(".pdb") + QLatin1String(JournalSuffix);
    const QStringList journals = dir.entryList({QLatin1Char('*') + journalEnd}, QDir::Files | QDir::Hidden);
    for (const QString& journal : journals) {
        const QString table = dir.filePath(journal.chopped(journalEnd.size()));
        TablePaths paths;
        if (!MakeTablePaths(table, paths) || g_store.images.count(paths.key) != 0) {
            continue;  // held here: done above
        }
        all = TableImage::FoldFile(paths) == ErrNone && all;
    }
    return all;
}

bool CheckpointDatabase(const QString& pathWithoutExtension)
{
    TablePaths paths;
    if (pathWithoutExtension.isEmpty() || !MakeTablePaths(pathWithoutExtension, paths)) {
        return true;  // no folder, no table, nothing to write
    }
    TableImage::ForgetFullDiskUnlessInGroup();
    if (const auto it = g_store.images.find(paths.key); it != g_store.images.end()) {
        TableImage& image = *it->second;
        if (image.InGroup()) {
            return false;
        }
        return image.Writable() ? !image.HasUnfoldedCommits() || image.Fold() : image.FoldLeftover() == ErrNone;
    }
    return TableImage::FoldFile(paths) == ErrNone;
}

QStringList RemoveDeadGroupLeftovers(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        return {};
    }
    StoreEnv& env = CurrentStoreEnv();
    std::string realFolder;
    if (env.RealFolder(QFile::encodeName(dir.absolutePath()).toStdString(), realFolder) != 0) {
        return {};
    }
    // A table of the folder only kept in memory here (no handle, no lock:
    // the start located the folder) holds nothing of a dead group: it is
    // let go, so that its journal may be cut, and read again when opened.
    std::vector<QString> idle;
    for (const auto& [key, image] : g_store.images) {
        if (image->Paths().folder == realFolder && image->Unused() && !image->Holding() && !image->InGroup()) {
            idle.push_back(key);
        }
    }
    for (const QString& key : idle) {
        ForgetImage(key);
    }
    const QString pdb = QStringLiteral(".pdb");
    for (const QString& name : dir.entryList({QLatin1Char('*') + pdb}, QDir::Files | QDir::Hidden, QDir::Name)) {
        TablePaths paths;
        if (MakeTablePaths(dir.filePath(name.chopped(pdb.size())), paths) && g_store.images.count(paths.key) == 0) {
            TableImage::RemoveIfLeftByDeadGroup(paths);
        }
    }
    // A lock file without its table: one a group made and died with (maybe
    // beside the first file it had begun to write), or of a table deleted
    // since. Taken first, so a holder keeps it.
    const QString lockEnd = pdb + QLatin1String(LockSuffix);
    for (const QString& name : dir.entryList({QLatin1Char('*') + lockEnd}, QDir::Files | QDir::Hidden, QDir::Name)) {
        TablePaths paths;
        if (!MakeTablePaths(dir.filePath(name.chopped(lockEnd.size())), paths) || g_store.images.count(paths.key) != 0) {
            continue;
        }
        const std::string lockPath = QFile::encodeName(dir.filePath(name)).toStdString();
        std::unique_ptr<EnvLock> lock;
        EnvFileStamp table;
        if (env.Lock(lockPath, lock) == 0 && env.Stat(paths.pdb, table) == 0 && !table.exists) {
            env.Remove(paths.temp);
            env.Remove(paths.journal);
            env.Remove(lockPath);
        }
    }
    // The markers of the groups those files belonged to go too, once no
    // journal holds a part of theirs that their going would make count.
    const auto held = [](const TablePaths& paths) { return g_store.images.count(paths.key) != 0; };
    TableImage::SettleDeadGroups(realFolder, held);
    QStringList setAside;
    for (const std::string& name : TableImage::SetBackTornGroups(realFolder, held)) {
        setAside << QFile::decodeName(QByteArray::fromStdString(name));
    }
    return setAside;
}

namespace {

// The files a group that did not count had made go again, so that nothing
// of it is left: a handle still open on one takes no further commit, and a
// file another process took meanwhile is left to it.
void RemoveUncountedCreations()
{
    StoreEnv& env = CurrentStoreEnv();
    TableImage::UncountedCreations uncounted = TableImage::TakeUncountedCreations();
    std::set<std::string> folders;
    bool allGone = true;
    for (const TablePaths& paths : uncounted.files) {
        NoteContentChange(paths.key);
        std::unique_ptr<EnvLock> lock;
        bool locked = false;
        if (const auto it = g_store.images.find(paths.key); it != g_store.images.end()) {
            TableImage& image = *it->second;
            locked = image.Holding();
            if (image.Unused() && !image.Holding()) {
                ForgetImage(paths.key);
            } else {
                image.Forsake();
            }
        }
        if (!locked && env.Lock(paths.lock, lock) != 0) {
            allGone = false;
            continue;
        }
        const EnvStatus removed = env.Remove(paths.pdb);
        allGone = allGone && (removed == 0 || removed == ENOENT);
        env.Remove(paths.journal);
        env.Remove(paths.temp);
        // Its lock file goes too, while still held: a locker that opened it
        // meanwhile finds the name gone once it wins the lock, and takes it
        // again on a file of its own (store_env.h).
        if (removed == 0 || removed == ENOENT) {
            env.Remove(paths.lock);
        }
        folders.insert(paths.folder);
    }
    for (const std::string& folder : folders) {
        env.SyncFolder(folder);
    }
    // A file left behind still names the marker, which keeps it from ever
    // counting.
    if (allGone && !uncounted.marker.empty() && env.Remove(uncounted.marker) == 0) {
        env.SyncFolder(uncounted.markerFolder);
    }
}

}  // namespace

void BeginCommitGroup()
{
    TableImage::BeginGroup();
}

bool EndCommitGroup()
{
    const bool ended = TableImage::EndGroup();
    if (!TableImage::LastGroupCounted()) {
        RemoveUncountedCreations();
    }
    return ended;
}

void AbandonCommitGroup()
{
    TableImage::AbandonGroup();
    RemoveUncountedCreations();
}

bool LastCommitGroupCounted()
{
    return TableImage::LastGroupCounted();
}

QList<Handle> OpenHandles()
{
    QList<Handle> out;
    out.reserve(qsizetype(g_store.handles.size()));
    for (const auto& [h, state] : g_store.handles) {
        out.push_back(h);
    }
    return out;
}

// --- cursor ----------------------------------------------------------------

bool MoveFirst(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    CancelEdit(*s);
    return Land(*s, 0);
}

bool MoveLast(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    CancelEdit(*s);
    const uint32_t count = ContentOf(*s).RecordCount();
    if (count == 0) {
        SetAfter(*s);
        return Fail(*s, ErrNoRecord);
    }
    SetOn(*s, count - 1);
    return Ok(*s);
}

bool MoveNext(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    CancelEdit(*s);
    switch (s->cursor.state) {
    case Cursor::Before:
        return Land(*s, 0);
    case Cursor::On:
        return Land(*s, s->cursor.position + 1);
    case Cursor::After:
        break;
    }
    return Fail(*s, ErrNoRecord);
}

bool MovePrevious(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    CancelEdit(*s);
    const uint32_t count = ContentOf(*s).RecordCount();
    uint32_t target = 0;
    switch (s->cursor.state) {
    case Cursor::Before:
        return Fail(*s, ErrNoRecord);
    case Cursor::On:
        if (s->cursor.position == 0 || count == 0) {
            s->cursor.state = Cursor::Before;
            return Fail(*s, ErrNoRecord);
        }
        target = std::min(s->cursor.position, count) - 1;
        break;
    case Cursor::After:
        if (count == 0) {
            return Fail(*s, ErrNoRecord);
        }
        target = count - 1;
        break;
    }
    SetOn(*s, target);
    return Ok(*s);
}

bool IsEOF(Handle h)
{
    const HandleState* s = Find(h);
    if (!s) {
        return true;
    }
    return ContentOf(*s).RecordCount() == 0 || s->cursor.state == Cursor::After ||
           (s->cursor.state == Cursor::On && !OnRecord(*s));
}

bool IsBOF(Handle h)
{
    const HandleState* s = Find(h);
    if (!s) {
        return true;
    }
    return ContentOf(*s).RecordCount() == 0 || s->cursor.state == Cursor::Before;
}

bool GoToRecordIndex(Handle h, qint32 index)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    if (index < 0 || uint32_t(index) >= ContentOf(*s).RecordCount()) {
        return Fail(*s, ErrNoRecord);
    }
    CancelEdit(*s);
    SetOn(*s, uint32_t(index));
    return Ok(*s);
}

qint32 CurrentRecordIndex(Handle h)
{
    const HandleState* s = Find(h);
    return s && OnRecord(*s) ? qint32(s->cursor.position) : -1;
}

qint32 CurrentRecordID(Handle h)
{
    const HandleState* s = Find(h);
    return s && OnRecord(*s) ? qint32(Current(*s).id) : 0;
}

bool GoToRecordID(Handle h, qint32 recordId)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    const TableContent& c = ContentOf(*s);
    if (recordId <= 0 || !c.HasId(uint32_t(recordId))) {
        return Fail(*s, ErrNotFound);
    }
    CancelEdit(*s);
    SetOn(*s, c.PositionOfId(uint32_t(recordId)));
    return Ok(*s);
}

bool RecordIDsIndexed(Handle h)
{
    const HandleState* s = Find(h);
    return s && ContentOf(*s).IdsIndexed();
}

bool FindFirst(Handle h, qint32 fieldIndex, const QVariant& value)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    if (!FieldInRange(*s, fieldIndex)) {
        return Fail(*s, ErrBadField);
    }
    const TableContent& c = ContentOf(*s);
    const Schema& schema = c.schema;
    const bool text = schema.Field(fieldIndex).type == FieldType::String;
    QVariant wanted;
    double number = 0.0;
    QString textWanted;
    if (text) {
        if (!ConvertValue(FieldType::String, value, wanted)) {
            return Fail(*s, ErrBadField);
        }
        textWanted = wanted.toString();
    } else {
        const FieldType as = schema.Field(fieldIndex).type == FieldType::Boolean ? FieldType::Boolean
                                                                                  : FieldType::Double;
        if (!ConvertValue(as, value, wanted)) {
            return Fail(*s, ErrBadField);
        }
        number = as == FieldType::Boolean ? (wanted.toBool() ? -1.0 : 0.0) : wanted.toDouble();
    }
    CancelEdit(*s);
    // Compares the field of a record with the value wanted.
    auto compare = [&](uint32_t slot) {
        const char* data = c.Slot(slot).data;
        return text ? CompareText(TextField(schema, data, fieldIndex), textWanted)
                    : CompareNumbers(NumericField(schema, data, fieldIndex), number);
    };
    const OrderIndex& order = c.Order();
    if (!c.sortKeys.empty() && c.sortKeys.front() == fieldIndex) {
        const uint32_t position = order.PartitionPoint([&](uint32_t slot) { return compare(slot) < 0; });
        if (position < order.Size() && compare(order.At(position)) == 0) {
            SetOn(*s, position);
            return Ok(*s);
        }
        // A miss stands where the value would be.
        if (position < order.Size()) {
            SetOn(*s, position);
        } else {
            SetAfter(*s);
        }
        return Fail(*s, ErrNotFound);
    }
    if (text) {
        const uint32_t position = order.FindIf([&](uint32_t slot) {
            ++g_recordVisits;
            return compare(slot) == 0;
        });
        if (position < order.Size()) {
            SetOn(*s, position);
            return Ok(*s);
        }
        SetAfter(*s);
        return Fail(*s, ErrNotFound);
    }
    if (c.NumberOutsideField(fieldIndex, number)) {
        SetAfter(*s);
        return Fail(*s, ErrNotFound);
    }
    // A walk that meets every record learns the field's bounds on the way,
    // so that a later search past them needs none.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    const uint32_t position = order.FindIf([&](uint32_t slot) {
        ++g_recordVisits;
        const double v = NumericField(schema, c.Slot(slot).data, fieldIndex);
        if (v == v) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return CompareNumbers(v, number) == 0;
    });
    if (position < order.Size()) {
        SetOn(*s, position);
        return Ok(*s);
    }
    c.NoteFieldBounds(fieldIndex, low, high);
    SetAfter(*s);
    return Fail(*s, ErrNotFound);
}

// --- reading ---------------------------------------------------------------

QVariant GetField(Handle h, qint32 fieldIndex)
{
    HandleState* s = Find(h);
    if (!s) {
        return {};
    }
    const Schema& schema = ContentOf(*s).schema;
    if (fieldIndex & (FieldNameFlag | FieldTypeNameFlag)) {
        const qint32 field = fieldIndex & ~(FieldNameFlag | FieldTypeNameFlag);
        if (!FieldInRange(*s, field)) {
            Fail(*s, ErrBadField);
            return {};
        }
        Ok(*s);
        return (fieldIndex & FieldNameFlag) ? QVariant(schema.Field(field).name)
                                            : QVariant(TypeName(schema.Field(field).type));
    }
    if (!FieldInRange(*s, fieldIndex)) {
        Fail(*s, ErrBadField);
        return {};
    }
    if (s->edit != EditKind::None) {
        Ok(*s);
        return PendingField(*s, fieldIndex);
    }
    if (!OnRecord(*s)) {
        Fail(*s, ErrNoRecord);
        return {};
    }
    Ok(*s);
    return DecodeField(schema, Current(*s).data, fieldIndex);
}

bool GetNumberField(Handle h, qint32 fieldIndex, double& value)
{
    value = 0;
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    if (!FieldInRange(*s, fieldIndex)) {
        return Fail(*s, ErrBadField);
    }
    const Schema& schema = ContentOf(*s).schema;
    const FieldType type = schema.Field(fieldIndex).type;
    if (!IsNumeric(type)) {
        return Fail(*s, ErrBadField);
    }
    if (s->edit != EditKind::None) {
        value = PendingNumber(*s, fieldIndex, type);
        return Ok(*s);
    }
    if (!OnRecord(*s)) {
        return Fail(*s, ErrNoRecord);
    }
    value = NumericField(schema, Current(*s).data, fieldIndex);
    return Ok(*s);
}

bool ReadNumberColumns(Handle h, qint32 from, qint32 count, const std::vector<qint32>& fields,
                       std::vector<double>& values, std::vector<quint8>* attributes)
{
    values.clear();
    if (attributes != nullptr) {
        attributes->clear();
    }
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    const TableContent& c = ContentOf(*s);
    for (const qint32 field : fields) {
        if (!FieldInRange(*s, field) || !IsNumeric(c.schema.Field(field).type)) {
            return Fail(*s, ErrBadField);
        }
    }
    const uint32_t size = c.RecordCount();
    const uint32_t first = uint32_t(std::clamp<qint64>(from, 0, size));
    const uint32_t end = count < 0 ? size : uint32_t(std::min<qint64>(qint64(first) + count, size));
    const std::size_t width = fields.size();
    values.resize(std::size_t(end - first) * width);
    if (attributes != nullptr) {
        attributes->resize(end - first);
    }
    OrderIndex::Hint hint;
    double* out = values.data();
    for (uint32_t position = first; position < end; ++position) {
        const RecordRef r = c.AtPosition(position, hint);
        for (std::size_t j = 0; j < width; ++j) {
            *out++ = NumericField(c.schema, r.data, fields[j]);
        }
        if (attributes != nullptr) {
            (*attributes)[position - first] = r.attributes;
        }
    }
    return Ok(*s);
}

void ReleaseReadPages(Handle h)
{
    if (const HandleState* s = Find(h)) {
        ContentOf(*s).ReleaseFilePages();
    }
}

qint32 TextFieldLength(Handle h, qint32 fieldIndex)
{
    HandleState* s = Find(h);
    if (!s) {
        return -1;
    }
    if (!FieldInRange(*s, fieldIndex)) {
        Fail(*s, ErrBadField);
        return -1;
    }
    const Schema& schema = ContentOf(*s).schema;
    if (IsNumeric(schema.Field(fieldIndex).type)) {
        Fail(*s, ErrBadField);
        return -1;
    }
    if (s->edit != EditKind::None) {
        Ok(*s);
        return qint32(PendingField(*s, fieldIndex).toString().size());
    }
    if (!OnRecord(*s)) {
        Fail(*s, ErrNoRecord);
        return -1;
    }
    Ok(*s);
    return qint32(TextField(schema, Current(*s).data, fieldIndex).size());
}

bool ReadRecord(Handle h, Record& record)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    if (s->edit != EditKind::None) {
        record.resize(s->values.size());
        for (int i = 0; i < record.size(); ++i) {
            record[i] = PendingField(*s, i);
        }
        return Ok(*s);
    }
    if (!OnRecord(*s)) {
        return Fail(*s, ErrNoRecord);
    }
    const Schema& schema = ContentOf(*s).schema;
    record.resize(schema.FieldCount());
    DecodeRecord(schema, Current(*s).data, record.data());
    return Ok(*s);
}

QString ReadRecordText(Handle h)
{
    Record record;
    if (!ReadRecord(h, record)) {
        return {};
    }
    const Schema& schema = ContentOf(*Find(h)).schema;
    QStringList parts;
    parts.reserve(record.size());
    for (int i = 0; i < record.size(); ++i) {
        parts << ValueText(schema.Field(i).type, record[i]);
    }
    return parts.join(QLatin1Char('\t'));
}

qint32 FieldCount(Handle h)
{
    const HandleState* s = Find(h);
    return s ? ContentOf(*s).schema.FieldCount() : 0;
}

qint32 RecordCount(Handle h)
{
    const HandleState* s = Find(h);
    return s ? qint32(ContentOf(*s).RecordCount()) : 0;
}

quint8 RecordAttributes(Handle h)
{
    const HandleState* s = Find(h);
    return s && OnRecord(*s) ? Current(*s).attributes : 0;
}

QString TableName(Handle h)
{
    const HandleState* s = Find(h);
    return s ? ContentOf(*s).tableName : QString();
}

QString TableKey(Handle h)
{
    const HandleState* s = Find(h);
    return s ? s->image->Paths().key : QString();
}

bool TableContentStamp(Handle h, ContentStamp& stamp)
{
    const HandleState* s = Find(h);
    return s != nullptr && s->image->Stamp(stamp);
}

QString SchemaString(Handle h)
{
    const HandleState* s = Find(h);
    return s ? ContentOf(*s).schemaText : QString();
}

QString SortKeys(Handle h)
{
    const HandleState* s = Find(h);
    return s ? ContentOf(*s).sortKeysText : QString();
}

bool IsSortedBy(Handle h, const QString& keys)
{
    const HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    const TableContent& c = ContentOf(*s);
    if (!c.hasTable || c.sortKeys.empty()) {
        return false;
    }
    // The very text it was sorted by, as callers mostly ask, needs no parse.
    if (keys == c.sortKeysText) {
        return true;
    }
    std::vector<int> wanted;
    return ParseSortKeys(c.schema, keys, wanted) && wanted == c.sortKeys;
}

bool TableFlag(Handle h)
{
    const HandleState* s = Find(h);
    return s && ContentOf(*s).tableFlag;
}

// --- writing ---------------------------------------------------------------

bool AddNew(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (!s->writable) {
        return WriteFailed(s, ErrReadOnly);
    }
    const TableContent& c = ContentOf(*s);
    if (!c.hasTable) {
        return Fail(*s, ErrBadSchema);
    }
    if (s->zeros.size() != c.schema.FieldCount()) {
        s->zeros.clear();
        for (int i = 0; i < c.schema.FieldCount(); ++i) {
            s->zeros.push_back(ZeroValue(c.schema.Field(i).type));
        }
    }
    s->values = s->zeros;  // shared until a field is set
    s->edit = EditKind::Adding;
    s->editId = 0;
    return Ok(*s);
}

bool EditRecord(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (!s->writable) {
        return WriteFailed(s, ErrReadOnly);
    }
    if (!OnRecord(*s)) {
        return Fail(*s, ErrNoRecord);
    }
    const Schema& schema = ContentOf(*s).schema;
    const RecordRef r = Current(*s);
    s->editBase.assign(r.data, r.size);
    s->values.clear();
    s->values.resize(schema.FieldCount());  // null: unchanged
    s->edit = EditKind::Editing;
    s->editId = r.id;
    return Ok(*s);
}

bool SetField(Handle h, qint32 fieldIndex, const QVariant& value)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    if (s->edit == EditKind::None) {
        return Fail(*s, ErrNotEditing);
    }
    if (!FieldInRange(*s, fieldIndex)) {
        return Fail(*s, ErrBadField);
    }
    QVariant converted;
    if (!ConvertValue(ContentOf(*s).schema.Field(fieldIndex).type, value, converted)) {
        return Fail(*s, ErrBadField);
    }
    s->values[fieldIndex] = std::move(converted);
    return Ok(*s);
}

bool WriteRecord(Handle h, const Record& record)
{
    HandleState* s = Find(h);
    if (!s) {
        return false;
    }
    if (s->edit == EditKind::None) {
        return Fail(*s, ErrNotEditing);
    }
    const Schema& schema = ContentOf(*s).schema;
    if (record.size() != schema.FieldCount()) {
        return Fail(*s, ErrBadField);
    }
    // Values already of their fields' types, as the program's records pass
    // them, are taken as they are: the list is shared, not copied.
    bool typed = true;
    for (int i = 0; i < schema.FieldCount() && typed; ++i) {
        typed = record[i].metaType() == StoredType(schema.Field(i).type);
    }
    if (typed) {
        s->values = record;
        return Ok(*s);
    }
    QList<QVariant> converted(schema.FieldCount());
    for (int i = 0; i < schema.FieldCount(); ++i) {
        if (!ConvertValue(schema.Field(i).type, record[i], converted[i])) {
            return Fail(*s, ErrBadField);
        }
    }
    s->values = std::move(converted);
    return Ok(*s);
}

bool UpdateRecord(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (s->edit == EditKind::None) {
        return Fail(*s, ErrNotEditing);
    }
    const TableContent& c = ContentOf(*s);
    uint32_t id = 0;
    uint8_t attributes = 0;
    if (s->edit == EditKind::Adding) {
        id = c.nextRecordId;
        if (id >= kRecordIdLimit) {
            return WriteFailed(s, ErrTableFull);
        }
    } else {
        if (!c.HasId(s->editId)) {
            CancelEdit(*s);  // another handle deleted it meanwhile
            return Fail(*s, ErrNotFound);
        }
        const RecordRef r = c.RecordOfId(s->editId);
        id = r.id;
        attributes = r.attributes;
    }
    const char* base = s->edit == EditKind::Editing ? s->editBase.data() : nullptr;
    const size_t size = EncodedSize(c.schema, s->values.constData(), base);
    if (size > std::numeric_limits<uint32_t>::max() / 2) {
        return Fail(*s, ErrBadField);
    }
    auto data = std::make_unique<char[]>(size);
    EncodeRecord(c.schema, s->values.constData(), data.get(), base);
    if (const qint32 e = s->image->CommitPut(id, attributes, std::move(data), uint32_t(size), &s->cursor);
        e != ErrNone) {
        return WriteFailed(s, e);  // the pending record stays, for another try
    }
    CancelEdit(*s);
    return Ok(*s);
}

void CancelUpdate(Handle h)
{
    if (HandleState* s = Find(h)) {
        CancelEdit(*s);
        Ok(*s);
    }
}

bool DeleteRecord(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (!s->writable) {
        return WriteFailed(s, ErrReadOnly);
    }
    CancelEdit(*s);
    if (!OnRecord(*s)) {
        return Fail(*s, ErrNoRecord);
    }
    if (const qint32 e = s->image->CommitDelete(Current(*s).id); e != ErrNone) {
        return WriteFailed(s, e);
    }
    return Ok(*s);
}

bool DeleteAllRecords(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (!s->writable) {
        return WriteFailed(s, ErrReadOnly);
    }
    CancelEdit(*s);
    if (const qint32 e = s->image->CommitDeleteAll(); e != ErrNone) {
        return WriteFailed(s, e);
    }
    return Ok(*s);
}

bool SetRecordAttributes(Handle h, quint8 attributes)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (!s->writable) {
        return WriteFailed(s, ErrReadOnly);
    }
    if (!OnRecord(*s)) {
        return Fail(*s, ErrNoRecord);
    }
    if (Current(*s).attributes == attributes) {
        return Ok(*s);
    }
    if (const qint32 e = s->image->CommitAttributes(Current(*s).id, attributes); e != ErrNone) {
        return WriteFailed(s, e);
    }
    return Ok(*s);
}

bool SortTable(Handle h, const QString& keys)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    const TableContent& c = ContentOf(*s);
    if (c.hasTable && !c.sortKeys.empty() && keys == c.sortKeysText) {
        return Ok(*s);  // kept in this order all along
    }
    std::vector<int> parsed;
    if (!c.hasTable || !ParseSortKeys(c.schema, keys, parsed)) {
        return Fail(*s, ErrBadSchema);
    }
    if (!s->writable) {
        return Fail(*s, ErrReadOnly);  // the records stay as they are: nothing is lost
    }
    if (const qint32 e = s->image->CommitSort(keys, parsed); e != ErrNone) {
        return WriteFailed(s, e);
    }
    return Ok(*s);
}

bool SetTableFlag(Handle h, bool flag)
{
    HandleState* s = Find(h);
    if (!s) {
        return WriteFailed(nullptr, ErrBadHandle);
    }
    if (!s->writable) {
        return WriteFailed(s, ErrReadOnly);
    }
    if (ContentOf(*s).tableFlag == flag) {
        return Ok(*s);
    }
    if (const qint32 e = s->image->CommitTableFlag(flag); e != ErrNone) {
        return WriteFailed(s, e);
    }
    return Ok(*s);
}

qint32 NextUniqueValue(Handle h)
{
    HandleState* s = Find(h);
    if (!s) {
        return 0;
    }
    Ok(*s);
    return s->image->TakeUniqueValue();
}

qint32 LastError(Handle h)
{
    const HandleState* s = Find(h);
    return s ? s->lastError : qint32(ErrBadHandle);
}

// --- tests -----------------------------------------------------------------

uint64_t RecordVisitsForTest()
{
    return g_recordVisits;
}

void AbandonAllTablesForTest()
{
    TableImage::ForgetGroup();
    g_store.handles.clear();
    ForgetFound();
    g_store.images.clear();
    g_store.idle.clear();
    g_store.holdingMemory.clear();
}

}  // namespace AFCoreDatabase
