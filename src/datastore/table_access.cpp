#include "datastore/table_access.h"

#include "datastore/datastore_state.h"
#include "datastore/table_damage.h"
#include "foundation/disk_full.h"
#include "foundation/error_report.h"
#include "platform/tablestore/disk_full.h"

namespace {

// A failure report names a full disk as its cause from the first write on.
[[maybe_unused]] const bool g_diskFullNamed = (SetDiskFullCheck(&AFCoreDatabase::WorkMetFullDisk), true);

constexpr int kMaxNameLength = 32;
constexpr int kSuffixAttempts = 9;  // "CB1".."CB9" after the plain name
constexpr qint64 kUidOffset = 10000;
constexpr qint64 kLongMax = 2147483647;
constexpr int kUidRetryLimit = 10000;
// Identifiers up to this value belong to the built-in items.
constexpr qint32 kHighestBuiltInId = 1000;

void Fatal(const QString& procedure, const QString& text)
{
    ErrorReport(procedure, 100, text, ReportRequest());
}

}  // namespace

QString TablePath(const QString& fileName, bool fromProgramFolder)
{
    const QString& folder = fromProgramFolder ? DataStore().ProgramFolder : DataStore().DataFolder;
    return folder + QLatin1Char('/') + fileName;
}

bool OpenPDBFile(const QString& fileName, AFCoreDatabase::Handle& handle, int mode,
                 int fromProgramFolder)
{
    if (fileName.isEmpty()) {
        handle = 0;
        return false;
    }
    // The store answers every failure with handle 0 and an error code; none
    // is signalled in a way that would need the fatal report here.
    if (fromProgramFolder != 0) {
        handle = AFCoreDatabase::OpenDatabase(TablePath(fileName, true), mode);
        return handle != 0;
    }
    // A table of the data folder found unusable stays refused: it is never
    // read as empty, nor made anew over what it held.
    if (const TableDamage* damage = FindTableDamage(fileName);
        damage != nullptr && damage->kind != TableDamageKind::MissingInUse) {
        handle = 0;
        return false;
    }
    handle = AFCoreDatabase::OpenDatabase(TablePath(fileName), mode);
    if (handle == 0) {
        const qint32 code = AFCoreDatabase::LastOpenError();
        // A refused read (ErrIO) may pass: the command that met it fails,
        // and the start-up's own look at every table notes one that stays.
        if (code == AFCoreDatabase::ErrCorrupt) {
            NoteTableDamage(fileName, TableDamageKind::Damaged);
        }
        return false;
    }
    if (!TableNameFitsFile(fileName, AFCoreDatabase::TableName(handle))) {
        AFCoreDatabase::CloseDatabase(handle);
        handle = 0;
        NoteTableDamage(fileName, TableDamageKind::Foreign);
        return false;
    }
    return true;
}

AFCoreDatabase::Handle CreatePDBFile(QString& fileName, const QString& schema,
                                     bool closeAfterCreation)
{
    // Made beside a damaged file under another name, the new table would be
    // found in its place and read as empty.
    if (const TableDamage* damage = FindTableDamage(fileName);
        damage != nullptr && damage->kind != TableDamageKind::MissingInUse) {
        Fatal(QStringLiteral("CreatePDBFile"),
              fileName + QStringLiteral(".pdb is damaged; it is left as it is and not made anew"));
        return 0;
    }
    AFCoreDatabase::Handle handle = 0;
    QString suffix;
    for (int attempt = 0; attempt <= kSuffixAttempts; ++attempt) {
        if (fileName.isEmpty() || fileName.size() > kMaxNameLength) {
            Fatal(QStringLiteral("CreatePDBFile"), QStringLiteral("Invalid database name ") + fileName);
            return 0;
        }
        suffix = attempt == 0 ? QString() : QStringLiteral("CB%1").arg(attempt);
        handle = AFCoreDatabase::CreateDatabase(TablePath(fileName + suffix), AFCoreDatabase::TypeDATA,
                                                AFCoreDatabase::CreatorSave);
        if (handle > 0) {
            break;
        }
    }
    if (handle <= 0) {
        Fatal(QStringLiteral("CreatePDBFile"), QStringLiteral("Couldn't create database ") + fileName);
        return 0;
    }
    if (!AFCoreDatabase::CreateTable(handle, fileName, schema)) {
        Fatal(QStringLiteral("CreatePDBFile"), QStringLiteral("Couldn't create table ") + fileName +
                                                   QStringLiteral(". Code ") +
                                                   QString::number(AFCoreDatabase::LastError(handle)));
        return 0;
    }
    fileName += suffix;
    ForgetTableDamage(fileName);
    if (closeAfterCreation) {
        AFCoreDatabase::CloseDatabase(handle);
        return 0;
    }
    return handle;
}

void DeletePDBFile(const QString& fileName, bool reportFailure)
{
    bool success = false;
    AFCoreDatabase::DeleteDatabase(TablePath(fileName), success);
    if (success) {
        ForgetTableDamage(fileName);
    }
    if (reportFailure && !success) {
        Fatal(QStringLiteral("DeletePDBFile"), QStringLiteral("Couldn't delete file ") + fileName);
    }
}

qint32 FirstUidCandidate(qint32 recordId)
{
    qint64 first = recordId;
    if (first > kLongMax - kUidOffset) {
        first -= kLongMax;
    }
    return static_cast<qint32>(first + kUidOffset);
}

qint32 CalcUID(AFCoreDatabase::Handle handle, qint32 keyFieldIndex)
{
    const qint32 recordId = AFCoreDatabase::CurrentRecordID(handle);
    qint32 candidate = FirstUidCandidate(recordId);
    for (int tries = 0;; ++tries) {
        // Values of built-in items are never handed out, even after a wrap.
        if (candidate > kHighestBuiltInId) {
            AFCoreDatabase::FindFirst(handle, keyFieldIndex, candidate);
            if (AFCoreDatabase::LastError(handle) != 0) {
                break;
            }
        }
        if (tries > kUidRetryLimit) {
            Fatal(QStringLiteral("CalcUID"), QStringLiteral("Could not create unique ID"));
            return 0;
        }
        candidate = AFCoreDatabase::NextUniqueValue(handle);
    }
    AFCoreDatabase::GoToRecordID(handle, recordId);
    if (const qint32 code = AFCoreDatabase::LastError(handle); code != 0) {
        Fatal(QStringLiteral("CalcUID"), QStringLiteral("Code") + QString::number(code));
        return 0;
    }
    return candidate;
}
