// The table database: one table per .pdb file, reached through Long handles.
//
// Contract (what every caller may rely on):
// - Handles are positive; 0 means none. Several handles on one file in this
//   process share one table image; each handle has its own cursor, pending
//   edit and last error.
// - Records are kept in the table's sort order (SortTable sets the keys, which
//   are stored in the file). Without keys the order is the order of addition.
//   UpdateRecord places a new or changed record where its keys put it (after
//   records with equal keys when it is new) and it stays current.
// - Every UpdateRecord, DeleteRecord, DeleteAllRecords, SetRecordAttributes,
//   SortTable and SetTableFlag on a writable handle is committed when it
//   returns (in a commit group: when the group ends): a process killed
//   afterwards loses none of it. A save is durable when it ends: once the
//   last writing handle of a table has closed, or the outermost commit group
//   has ended, its commits survive a power loss too. Commits of a save still
//   going on may be lost to a power loss, never the table.
// - A table's commits are in the journal beside its file until it is folded
//   into the file (when the journal outgrows its share of the file, and on
//   CheckpointDatabases): every open, in this process or another, replays
//   it. The .pdb file alone holds every commit only after a checkpoint.
// - A file that is damaged or not ours fails to open (handle 0, error code in
//   LastOpenError) and is left untouched.
// - A table held open for writing by this process cannot be opened for
//   writing by another process: that open fails with ErrLocked.
// - Record identifiers stay with their record across sorts and across the
//   deletion of other records; they are never handed out twice in a file.
//
// Further rules of this store (docs/formats.md describes the files):
// - Open modes: a mode with the bit of value 2 set (ModeReadWrite, and
//   ModeReadWrite + ModeShared) opens for reading and writing; ModeShared
//   changes nothing else. Any other mode opens for reading.
// - A handle starts on the first record (past the end when there is none).
// - LastError is set by every call that can fail (0 on success) and left as
//   it was by the pure queries: IsEOF, IsBOF, CurrentRecordIndex,
//   CurrentRecordID, FieldCount, RecordCount, RecordAttributes, TableName,
//   SchemaString, SortKeys, IsSortedBy, TableFlag.
// - Moves (Move*, GoTo*, FindFirst) drop a pending edit, as does DeleteRecord.
//   While an edit is pending, GetField, ReadRecord and ReadRecordText read the
//   pending values. A failed UpdateRecord keeps the pending edit, unless its
//   record is gone (ErrNotFound: another handle deleted it).
// - The Move* calls return True when a record is current afterwards, else
//   False with ErrNoRecord (MoveNext from the last record: EOF; MovePrevious
//   from the first: BOF; MovePrevious from EOF: the last record).
// - Texts sort by one fixed collation, the same on every machine: Unicode
//   simple case folding compared unit by unit, ties broken by plain UTF-16
//   code-unit order. Numbers sort by value (booleans as -1 and 0, so True
//   first); FindFirst converts the value to the field's kind (a Long finds
//   a Date or Double field's equal value) and compares texts exactly.
// - When the file system refuses a commit, the call fails with ErrIO and the
//   table is as it was before the call, in memory and in the file.
// - Not thread-safe: every call comes from the one UI thread.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace AFCoreDatabase {

using Handle = qint32;

// Open modes.
constexpr int ModeRead = 1;
constexpr int ModeReadWrite = 3;
constexpr int ModeShared = 0x8000;  // may be added to ModeReadWrite

// GetField index flags.
constexpr qint32 FieldNameFlag = 0x40000000;
constexpr qint32 FieldTypeNameFlag = 0x20000000;

// Record attribute bits.
constexpr quint8 AttrDeleted = 0x80;

// The files the store keeps beside a table "X.pdb": "X.pdb.jnl", its journal
// (the commits not yet folded into the file), and "X.pdb.lock", the writers' lock.
constexpr char JournalSuffix[] = ".jnl";
constexpr char LockSuffix[] = ".lock";

// Result codes (LastError, LastOpenError).
enum ErrorCode : qint32 {
    ErrNone = 0,
    ErrBadHandle = -1,    // no such open handle
    ErrNoRecord = -2,     // no current record (EOF/BOF), or index out of range
    ErrIO = -3,           // the file system refused a read or write
    ErrCorrupt = -4,      // the file is damaged or not a table of ours
    ErrLocked = -5,       // another process holds the table for writing
    ErrExists = -6,       // create: the file is already there
    ErrNotFound = -7,     // FindFirst found nothing; GoToRecordID: record gone
    ErrBadField = -8,     // field index out of range, or a value that does not convert
    ErrReadOnly = -9,     // write on a handle opened for reading
    ErrBadSchema = -10,   // schema string or sort keys that do not parse
    ErrNotEditing = -11,  // SetField/WriteRecord/UpdateRecord without AddNew/EditRecord
    ErrNoFile = -12,      // open: no such file
    ErrInUse = -13,       // delete: the file is open in this process
    ErrTableFull = -14,   // every record identifier of the file was handed out (16,777,215)
};

// One record: the fields in schema order. Values carry the field's type:
// long -> qint32, integer -> qint16, byte -> quint8, single -> float,
// double and date -> double, string -> QString, boolean -> bool.
using Record = QList<QVariant>;

// --- files -----------------------------------------------------------------
// Paths are given without the ".pdb" extension, as the callers build them.
Handle OpenDatabase(const QString& pathWithoutExtension, int mode);
qint32 LastOpenError();  // why the last OpenDatabase/CreateDatabase/DeleteDatabase/MoveDatabase failed
// Fails (returns 0, ErrExists) when the file exists. The new file is open for
// reading and writing and holds no table until CreateTable. Within a commit
// group the file itself is first written when the group ends (or when its
// last writing handle closes); the lock keeps other processes out meanwhile. Only TypeDATA and
// CreatorSave are accepted (ErrBadSchema otherwise): they are the only files
// the store opens.
Handle CreateDatabase(const QString& pathWithoutExtension, quint32 type, quint32 creator);
bool CreateTable(Handle h, const QString& tableName, const QString& schema);
void CloseDatabase(Handle h);
// Deletes the file, its journal and its lock file. Refused while this
// process has it open (ErrInUse) or another process holds it for writing
// (ErrLocked). A file that is not there counts as deleted.
void DeleteDatabase(const QString& pathWithoutExtension, bool& success);
// Moves the file and its journal to another path on the same file system,
// whole, and removes the lock file left behind; refused as DeleteDatabase
// is, when the file is not there (ErrNoFile), and when a file or journal
// already has the new name (ErrExists).
void MoveDatabase(const QString& fromWithoutExtension, const QString& toWithoutExtension, bool& success);
// Writes the journal of every table this process holds (open, or closed and
// kept in memory), and of every table in folder when one is given, into its
// own file, so that the .pdb files alone hold every commit. Call it before
// copying, moving or reading table files outside the store: a table's newest
// commits are in the journal beside its file until a fold, also after the
// table was closed. False when a table could not be written (its commits stay
// safe in its journal), is held for writing by another process, or has a part
// of a commit group in progress (written when the group ends).
bool CheckpointDatabases(const QString& folder = QString());
// The same for one table, whether this process holds it or not.
bool CheckpointDatabase(const QString& pathWithoutExtension);

// --- commit groups ---------------------------------------------------------
// Between BeginCommitGroup and EndCommitGroup every table's commits take
// effect in memory at once (every handle sees them) and reach the journals
// together when the group ends: a process killed or a power loss at any
// moment leaves every table the group changed with all of its part or every
// one with none. That makes a thousand small writes cost one file write.
// Groups nest; the outermost end writes. Inside a group a commit cannot fail
// for the file system. EndCommitGroup returns False when the file system
// refused a part: every table of the group is then as it was before it, in
// memory and in the files. It is also False when every part was written but
// could not be made durable (a refused sync): the group then counts, in
// memory and for other processes, but a power loss may still drop all of it. A table whose last writing handle closes within
// the group keeps its lock until the group ends; CheckpointDatabases leaves
// the tables with a part waiting as they are. A table created within the
// group is written whole when its last writer leaves or the group ends, yet
// it is a table (to other processes, and to any after a crash) only once
// the group counts, together with the rest of the group; files created or
// deleted within a group are made durable (their folder synced) when it
// ends; a group that does not count removes the files
// it created again (group_abandon.h), and a file it deleted stays deleted.
void BeginCommitGroup();
bool EndCommitGroup();

// --- cursor ----------------------------------------------------------------
bool MoveFirst(Handle h);
bool MoveLast(Handle h);
bool MoveNext(Handle h);
bool MovePrevious(Handle h);
bool IsEOF(Handle h);
bool IsBOF(Handle h);
bool GoToRecordIndex(Handle h, qint32 index);  // zero-based position in sort order
qint32 CurrentRecordIndex(Handle h);           // -1 when no record is current
qint32 CurrentRecordID(Handle h);              // 0 when no record is current
bool GoToRecordID(Handle h, qint32 recordId);  // ErrNotFound when it is gone
// Whether GoToRecordID costs no walk over every record first: the table's
// identifiers are indexed once it was written or searched by identifier
// since it was read (or last left idle).
bool RecordIDsIndexed(Handle h);
// First record in sort order whose field equals value (numbers compare by
// value, texts exactly). Miss: ErrNotFound; on the leading sort key the cursor
// then stands on the first greater record (EOF when there is none), on any
// other field it stands past the end. A value that does not convert to the
// field's kind: ErrBadField, cursor unchanged. Binary search on the leading sort key, a scan in sort order
// on any other field (none for a number outside the least to greatest a missing scan met and writes since).
bool FindFirst(Handle h, qint32 fieldIndex, const QVariant& value);

// --- reading ---------------------------------------------------------------
QVariant GetField(Handle h, qint32 fieldIndex);  // also | FieldNameFlag, | FieldTypeNameFlag
// Any field but a text as a number, for loops over many records, where
// building a QVariant per field costs more than the rest of the walk. Exact
// for every type: integers and bytes as they are, Single widened, Double and
// Date (day serial with the time as fraction) as stored, booleans as -1 and
// 0. Reads as GetField does (the pending value while an edit is pending) and
// sets LastError alike: ErrBadField for a text field or an index out of
// range (flags included), ErrNoRecord without a current record. On failure
// value is 0, what GetField's invalid value converts to.
bool GetNumberField(Handle h, qint32 fieldIndex, double& value);
// The length of a text field (the pending value while an edit is pending),
// for walks that only need to know whether it is empty; -1 with LastError
// set as GetNumberField sets it for a field that is not a text.
qint32 TextFieldLength(Handle h, qint32 fieldIndex);
bool ReadRecord(Handle h, Record& record);
QString ReadRecordText(Handle h);  // the fields as text, separated by tabs
qint32 FieldCount(Handle h);
qint32 RecordCount(Handle h);
quint8 RecordAttributes(Handle h);
QString TableName(Handle h);
QString SchemaString(Handle h);  // as given to CreateTable
QString SortKeys(Handle h);      // as given to SortTable, empty when never sorted
// Whether the table is kept in the order keys give: its sort keys name the
// same fields in the same order, however either text names them (indexes or
// names, letter case, blanks). False for keys that do not parse and for a
// table never sorted. Decided from the table's description alone.
bool IsSortedBy(Handle h, const QString& keys);
bool TableFlag(Handle h);
// The name TableGeneration and RecordChangesSince know the table by; empty
// for no handle.
QString TableKey(Handle h);

// --- writing ---------------------------------------------------------------
bool AddNew(Handle h);       // starts a new record with every field zero/empty
bool EditRecord(Handle h);   // starts an edit of the current record
bool SetField(Handle h, qint32 fieldIndex, const QVariant& value);
bool WriteRecord(Handle h, const Record& record);  // all fields at once
bool UpdateRecord(Handle h);  // commits the pending record; it stays current
void CancelUpdate(Handle h);
bool DeleteRecord(Handle h);  // the following record becomes current
bool DeleteAllRecords(Handle h);
bool SetRecordAttributes(Handle h, quint8 attributes);  // of the current record
bool SortTable(Handle h, const QString& keys);  // field indexes or names, comma-separated; stable
bool SetTableFlag(Handle h, bool flag);
qint32 NextUniqueValue(Handle h);  // a further candidate for a unique key field

qint32 LastError(Handle h);

// Four-character codes as big-endian values.
constexpr quint32 FourCC(const char (&c)[5])
{
    return (quint32(quint8(c[0])) << 24) | (quint32(quint8(c[1])) << 16) |
           (quint32(quint8(c[2])) << 8) | quint32(quint8(c[3]));
}
constexpr quint32 TypeDATA = FourCC("DATA");    // 0x44415441
constexpr quint32 CreatorSave = FourCC("Save");  // 0x53617665

}  // namespace AFCoreDatabase
