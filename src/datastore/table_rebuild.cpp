/*
 * Rebuilds a table file in a new layout and converts the texts of an open table in place. A
 * rebuild fills a second file beside the first, closes both and renames the new one over the old,
 * so the old table is only read until the rename. A later scan of the folder settles what an
 * interrupted rebuild left, going by which of the two files exist and by the table name inside the
 * copy. The column and table conversions share one pattern: note the identifiers of the records
 * still ahead, then go to each, edit it and write it back. They start at the handle's current
 * record, so the caller positions it first.
 */
#include "datastore/table_rebuild.h"

#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "foundation/text_measure.h"
#include "foundation/error_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// CopyTableRecords looks at source fields 0 to 49 only; the value of a field beyond that would not
// reach the new file. The widest layout in table_schemas.h has 29 fields.
constexpr int kMaxMappedFields = 50;
// Stands before the extension: the copy of Accounts is AccountsTmp.pdb. RecoverInterruptedRebuilds
// finds leftovers by this ending, so a copy left under another suffix would go unnoticed.
const QString kTmpSuffix = QStringLiteral("Tmp");
const QString kExtension = QStringLiteral(".pdb");
// The store's journal beside a table file (docs/formats.md).
const QString kJournalExtension = QStringLiteral(".jnl");

// The steps of a rebuild, as the test hook sees them.
enum RebuildStep {
    StepTmpCreated = 1,
    StepRecordsCopied = 2,
    StepTmpClosed = 3,
    StepOldClosed = 4,
    StepReplaced = 5,
    StepReopened = 6,
};

// Called after the work a step names, with its plain number, so renumbering the steps changes what
// a hook receives. Without a hook nothing happens.
void Step(int step)
{
    if (DataStore().RebuildStepHook) {
        DataStore().RebuildStepHook(step);
    }
}

// Each call here is followed by a return with a zero handle or none, so the callers do not count
// on the report ending the program.
void Fatal(const QString& procedure, const QString& text)
{
    ErrorReport(procedure, 100, text, ReportRequest());
}

// A rename changes the folder, not the file, so the folder itself is flushed to make the new entry
// last through a power loss. If the folder cannot be opened the flush is skipped and the move
// still counts as done.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves a closed table file over another in one step: a crash leaves either
// the old file or the new one, never neither. A file whose newest commits
// cannot be folded in from its journal is not moved.
bool ReplaceTableFile(const QString& fromWithoutExtension, const QString& toWithoutExtension)
{
    // The rename below moves the .pdb file alone. Commits still held in the journal, named like
    // AccountsTmp.pdb.jnl, would stay behind under the old name, so a journal that outlives the
    // checkpoint stops the move.
    if (!db::CheckpointDatabase(fromWithoutExtension) ||
        QFile::exists(fromWithoutExtension + kExtension + kJournalExtension)) {
        return false;
    }
    // Both encoded names are kept in variables because rename receives pointers into them.
    const QByteArray from = QFile::encodeName(fromWithoutExtension + kExtension);
    const QByteArray to = QFile::encodeName(toWithoutExtension + kExtension);
    // POSIX rename replaces an existing target in one step, which QFile::rename would refuse to
    // do. On failure both files stay as they were.
    if (std::rename(from.constData(), to.constData()) != 0) {
        return false;
    }
    SyncFolder(QFileInfo(toWithoutExtension).absolutePath());
    return true;
}

// The flag joined to the index asks the store for the field's name in place of its value; the
// index must lie within the table's field count.
QString FieldName(db::Handle handle, qint32 index)
{
    return db::GetField(handle, index | db::FieldNameFlag).toString();
}

QString FieldTypeName(db::Handle handle, qint32 index)
{
    return db::GetField(handle, index | db::FieldTypeNameFlag).toString();
}

// The comparison is case-sensitive and uses the store's type names, such as String, not the
// lower-case words of the schema strings. A field of a type outside this list is not copied even
// when its partner exists.
bool IsCopiedType(const QString& typeName)
{
    static const QStringList kTypes = {
        QStringLiteral("String"), QStringLiteral("Long"),   QStringLiteral("Int"),
        QStringLiteral("Single"), QStringLiteral("Double"), QStringLiteral("Byte"),
        QStringLiteral("Date"),   QStringLiteral("Boolean"),
    };
    return kTypes.contains(typeName);
}

// A target with fewer fields than the current schema simply skips the default: with 23 fields,
// index 22 is set and index 25 is not.
void SetDefault(db::Handle target, qint32 fieldCount, qint32 index, const QVariant& value)
{
    if (index < fieldCount) {
        db::SetField(target, index, value);
    }
}

// Defaults of fields that older layouts lack; indexes of the current schemas.
void SetTableDefaults(db::Handle source, db::Handle target, int tableNumber)
{
    // The casts give each default the type of its column, qint16 for integer and quint8 for byte.
    // The indexes count fields of the target, so a field inserted into a schema means renumbering
    // them here.
    const qint32 count = db::FieldCount(target);
    switch (tableNumber) {
    case TableNumber::Accounts:
        SetDefault(target, count, 21, qint16(0));   // ccExtraCredit
        SetDefault(target, count, 22, QString());   // ccTerminalNum
        SetDefault(target, count, 9, quint8(1));    // AccountActivatedID
        SetDefault(target, count, 25, quint8(1));   // Payoff
        break;
    case TableNumber::Categories:
        SetDefault(target, count, 14, 0.0);  // MonthlyBudget
        break;
    case TableNumber::Actions:
        SetDefault(target, count, 12, qint16(1));                // StatMonthCount
        // Reads the source's current record, so the source must stand on the record being copied.
        // The value lasts only if the old layout had no StatStartDate of the same type, since
        // copied fields are written afterwards.
        SetDefault(target, count, 11, db::GetField(source, 1));  // StatStartDate := ActionTime
        SetDefault(target, count, 16, qint16(0));                // TaxYear
        SetDefault(target, count, 17, quint8(0));                // TaxMonth
        break;
    default:
        break;
    }
    qint32 uidIndex = kNoSyncColumn;
    // The call also fills uidIndex, which keeps kNoSyncColumn for a table without that column.
    const qint32 syncIndex = GetSyncFieldIndex(tableNumber, uidIndex);
    if (syncIndex != kNoSyncColumn) {
        // Relies on GID standing directly after Sync, as in Accounts, where they are fields 23 and
        // 24.
        SetDefault(target, count, syncIndex, qint32(0));
        SetDefault(target, count, syncIndex + 1, qint32(0));  // GID
    }
    if (uidIndex != kNoSyncColumn) {
        SetDefault(target, count, uidIndex, qint32(0));
    }
}

// A new file of the schema under the given name, open for reading and
// writing; its table carries the given table name. Failures are reported as
// the creation of any table file is.
db::Handle CreateRebuildFile(const QString& fileName, const QString& tableName,
                             const QString& schema)
{
    bool removed = false;
    db::DeleteDatabase(TablePath(fileName), removed);  // a copy left by an earlier attempt
    const db::Handle handle = db::CreateDatabase(TablePath(fileName), db::TypeDATA, db::CreatorSave);
    if (handle <= 0) {
        Fatal(QStringLiteral("CreatePDBFile"), QStringLiteral("Couldn't create database ") + fileName);
        return 0;
    }
    if (!db::CreateTable(handle, tableName, schema)) {
        // The code is read before the close because LastError needs the handle.
        const qint32 code = db::LastError(handle);
        db::CloseDatabase(handle);
        Fatal(QStringLiteral("CreatePDBFile"), QStringLiteral("Couldn't create table ") + fileName +
                                                     QStringLiteral(". Code ") + QString::number(code));
        return 0;
    }
    return handle;
}

// The records from the current one to the end, by identifier: a rewritten
// text may move its record in the sort order, and a walk by position would
// then convert a record twice or miss one.
std::vector<qint32> RecordsFromHere(db::Handle handle)
{
    // The walk leaves the table at its end, so callers must go to a record by identifier before
    // they read or edit.
    std::vector<qint32> records;
    for (; !db::IsEOF(handle); db::MoveNext(handle)) {
        records.push_back(db::CurrentRecordID(handle));
    }
    return records;
}

void ConvertField(db::Handle handle, qint32 fieldIndex,
                  const std::function<QString(const QString&)>& convert)
{
    // An index outside the table, or a column that is not text, leaves the table untouched and
    // reports nothing.
    if (fieldIndex < 0 || fieldIndex >= db::FieldCount(handle)) {
        return;
    }
    if (FieldTypeName(handle, fieldIndex) != QStringLiteral("String")) {
        return;
    }
    for (const qint32 id : RecordsFromHere(handle)) {
        // A record that can no longer be reached is passed over; the others are still converted.
        if (!db::GoToRecordID(handle, id)) {
            continue;
        }
        const QString text = db::GetField(handle, fieldIndex).toString();
        db::EditRecord(handle);
        db::SetField(handle, fieldIndex, convert(text));
        db::UpdateRecord(handle);
    }
}

// A scrambled text (a stored login) begins with U+00B1 and decodes only in
// the order it was written.
QString ReorderedUnlessScrambled(const QString& text)
{
    // The test sees the text after the character conversion, as the callers pass it in converted
    // form.
    return text.startsWith(QChar(0x00B1)) ? text : ReverseRTLText(text);
}

}  // namespace

void CopyTableRecords(db::Handle source, db::Handle target, int tableNumber)
{
    const qint32 sourceCount = qMin(db::FieldCount(source), qint32(kMaxMappedFields));
    const qint32 targetCount = db::FieldCount(target);
    // The pairing is worked out once, before the walk; -1 marks a source field without a partner.
    // A field that kept its name but changed type, say integer to long, gets no partner and so
    // falls back to the default.
    std::vector<qint32> fieldMap(sourceCount, -1);
    std::vector<bool> copied(sourceCount, false);
    for (qint32 i = 0; i < sourceCount; ++i) {
        const QString name = FieldName(source, i);
        const QString type = FieldTypeName(source, i);
        copied[i] = IsCopiedType(type);
        for (qint32 j = 0; j < targetCount; ++j) {
            if (FieldName(target, j) == name && FieldTypeName(target, j) == type) {
                fieldMap[i] = j;
                break;
            }
        }
    }

    for (db::MoveFirst(source); !db::IsEOF(source); db::MoveNext(source)) {
        db::AddNew(target);
        // Defaults go in first and the copied values overwrite them, so a default survives only
        // where the old layout had no matching field. The other order would wipe real data.
        SetTableDefaults(source, target, tableNumber);
        for (qint32 i = 0; i < sourceCount; ++i) {
            if (fieldMap[i] >= 0 && copied[i]) {
                db::SetField(target, fieldMap[i], db::GetField(source, i));
            }
        }
        db::UpdateRecord(target);
        // A record marked deleted on a device stays marked.
        if (const quint8 attributes = db::RecordAttributes(source); attributes != 0) {
            db::SetRecordAttributes(target, attributes);
        }
    }
}

void RecreatePDBFile(QString& fileName, const QString& schema, db::Handle& handle, int tableNumber)
{
    const QString tmpName = fileName + kTmpSuffix;
    // The copy carries the table name of the original, not the Tmp file name;
    // RecoverInterruptedRebuilds checks that name before it puts a copy in place.
    QString tableName = db::TableName(handle);
    if (tableName.isEmpty()) {
        tableName = fileName;
    }

    db::Handle tmp = CreateRebuildFile(tmpName, tableName, schema);
    Step(StepTmpCreated);
    CopyTableRecords(handle, tmp, tableNumber);
    Step(StepRecordsCopied);
    // Both files are closed before the move, as ReplaceTableFile works on closed files.
    db::CloseDatabase(tmp);
    Step(StepTmpClosed);
    db::CloseDatabase(handle);
    // If the move or the reopening fails, the caller is left with zero and not with the number of
    // a closed table.
    handle = 0;
    Step(StepOldClosed);

    // After a failed move the old file is still in place and the copy beside it; the next recovery
    // scan removes the copy.
    if (!ReplaceTableFile(TablePath(tmpName), TablePath(fileName))) {
        Fatal(QStringLiteral("RecreatePDBFile"), QStringLiteral("Couldn't replace file ") + fileName);
        return;
    }
    Step(StepReplaced);
    if (!OpenPDBFile(fileName, handle, OpenModeReadWrite, 0)) {
        Fatal(QStringLiteral("RecreatePDBFile"), QStringLiteral("Could not open ") + fileName);
        return;
    }
    Step(StepReopened);
}

void RecreateDatabaseWithMsg(QString& fileName, const QString& schema, db::Handle& handle,
                             int tableNumber)
{
    DataStoreSeams& seams = DataStoreServices();
    seams.ShowStatusLabel(QStringLiteral("Updating ") + fileName);
    RecreatePDBFile(fileName, schema, handle, tableNumber);
    seams.ShowStatusLabel(QString());
}

void RecoverInterruptedRebuilds(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*") + kTmpSuffix + kExtension},
                                            QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString stem = name.left(name.size() - kExtension.size());
        // QDir matches name patterns without regard to case, so a file ending in tmp.pdb gets this
        // far; only the exact suffix counts as a rebuild copy.
        if (!stem.endsWith(kTmpSuffix)) {
            continue;
        }
        // AccountsTmp.pdb gives the stem AccountsTmp and the original Accounts. A file named just
        // Tmp.pdb gives an empty name and is left alone.
        const QString original = stem.left(stem.size() - kTmpSuffix.size());
        if (original.isEmpty()) {
            continue;
        }
        const QString tmpPath = dir.filePath(stem);
        const QString originalPath = dir.filePath(original);
        bool removed = false;
        // The rename is the last step that touches the original, so while it exists it holds the
        // full table and the copy can go.
        if (QFile::exists(originalPath + kExtension)) {
            db::DeleteDatabase(tmpPath, removed);
            continue;
        }
        // Only a copy that opens and holds this table takes its place.
        const db::Handle probe = db::OpenDatabase(tmpPath, db::ModeRead);
        if (probe == 0) {
            continue;
        }
        const bool ours = TableNameFitsFile(original, db::TableName(probe));
        // The probe is closed before the move, and also before a foreign file is skipped.
        db::CloseDatabase(probe);
        if (!ours) {
            continue;
        }
        // The result is not needed: a copy that could not be moved stays in the folder and is
        // tried again at the next scan.
        ReplaceTableFile(tmpPath, originalPath);
    }
}

void ConvertHebrewField(db::Handle handle, qint32 fieldIndex, int mode, int visual)
{
    // Capturing by reference is enough, as ConvertField finishes with the function before it
    // returns.
    ConvertField(handle, fieldIndex, [&](const QString& text) { return ConvertHebrewText(text, mode, visual); });
}

void ConvertArabicField(db::Handle handle, qint32 fieldIndex, int mode, int visual)
{
    ConvertField(handle, fieldIndex, [&](const QString& text) { return ConvertArabicText(text, mode, visual); });
}

void ConvertRussianField(db::Handle handle, qint32 fieldIndex, int mode)
{
    ConvertField(handle, fieldIndex, [&](const QString& text) { return ConvertRussianText(text, mode); });
}

void ConvertTextFields(db::Handle handle, const std::function<QString(const QString&)>& convert)
{
    // The text columns are looked up once, and each record is then edited and written a single
    // time for all of them, where a ConvertField call per column would write it once per column.
    std::vector<qint32> textFields;
    for (qint32 i = 0; i < db::FieldCount(handle); ++i) {
        if (FieldTypeName(handle, i) == QStringLiteral("String")) {
            textFields.push_back(i);
        }
    }
    for (const qint32 id : RecordsFromHere(handle)) {
        if (!db::GoToRecordID(handle, id)) {
            continue;
        }
        db::EditRecord(handle);
        for (const qint32 field : textFields) {
            db::SetField(handle, field, convert(db::GetField(handle, field).toString()));
        }
        db::UpdateRecord(handle);
    }
}

QString ConvertHebrewText(const QString& text, int mode, int visual)
{
    const DataStoreSeams& seams = DataStoreServices();
    // Any mode other than 1 or 2 leaves the letters as they are, yet visual 1 still reorders them.
    const QString converted = mode == 1 ? seams.UnicodeToHebrew(text) : mode == 2 ? seams.HebrewToUnicode(text) : text;
    return visual == 1 ? ReorderedUnlessScrambled(converted) : converted;
}

QString ConvertArabicText(const QString& text, int mode, int visual)
{
    // Shaping has no way back here: every mode but 1 keeps the text unchanged.
    const QString converted = mode == 1 ? DataStoreServices().ShapeArabic(text) : text;
    return visual == 1 ? ReorderedUnlessScrambled(converted) : converted;
}

QString ConvertRussianText(const QString& text, int mode)
{
    const DataStoreSeams& seams = DataStoreServices();
    return mode == 1 ? seams.UnicodeToRussian(text) : mode == 2 ? seams.RussianToUnicode(text) : text;
}
