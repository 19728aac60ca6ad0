// The schedule of internet requests (Sync) and the log of deleted records
// (DelRec), the two tables that carry a data set's synchronisation state.
// Sync is held open for the whole run once the start-up verification has
// opened it (DataStore().SyncTableHandle, SyncTableOpen); DelRec is opened
// only while a deletion is logged.
#pragma once

#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

// Minutes between two successful runs of a new request row: one day.
inline constexpr qint32 SyncDefaultFrequency = 1440;

// The kind of a site request: a row's SyncType (the scheduled kinds) and a
// request slot's RequestType (the one-shot kinds too).
namespace SiteRequestType {
inline constexpr qint32 AccountLines = 9;  // bank or card lines of the account Code1
inline constexpr qint32 FinanceBase = 100;  // + finance kind: data of the items Code1..Code3
inline constexpr qint32 Registration = 1000;  // the installation registered at the site
inline constexpr qint32 CardCommit = 1002;    // a card transaction committed
inline constexpr qint32 Question = 1003;      // a question or e-mail export; the reply is not used
inline constexpr qint32 Upload = 1004;        // records uploaded
inline constexpr qint32 VersionCheck = 1005;  // the newest version asked for; the reply is shown
}  // namespace SiteRequestType

// One row of Sync.
struct SyncRecord {
    DateValue NextSyncTime = 0;
    qint32 SyncType = 0;
    qint32 Code1 = 0;
    qint32 Code2 = 0;
    qint32 Code3 = 0;
    qint32 Freq = 0;
    qint16 HourPrefered = 0;
    QString RequestXML;
    DateValue StartingFrom = 0;
    DateValue LastSyncOK = 0;
    DateValue LastTry = 0;
    quint8 LastReturnCode = 0;

    static constexpr auto Fields()
    {
        using R = SyncRecord;
        return std::make_tuple(&R::NextSyncTime, &R::SyncType, &R::Code1, &R::Code2, &R::Code3,
                               &R::Freq, &R::HourPrefered, &R::RequestXML, &R::StartingFrom,
                               &R::LastSyncOK, &R::LastTry, &R::LastReturnCode);
    }
};

// One row of DelRec.
struct DelRecEntry {
    qint32 UID = 0;
    qint32 TableID = 0;  // TableNumber of the table the record was deleted from
    qint32 Sync = 0;     // 0 until the deletion has been passed on
    qint32 TGID = 0;     // the deleted record's GID
    qint32 TUID = 0;     // the deleted record's key ID

    static constexpr auto Fields()
    {
        using R = DelRecEntry;
        return std::make_tuple(&R::UID, &R::TableID, &R::Sync, &R::TGID, &R::TUID);
    }
};

bool OpenSyncDatabase(int mode);
// Closes Sync; SyncTableOpen becomes False.
void CloseSyncDatabase();
// Sorts the open Sync table by NextSyncTime, SyncType. A refused sort ends
// the program.
void SortSyncDatabase();
bool WriteSyncRecord(const SyncRecord& record);
// Adds a request row due now to the Sync table held open. False (and no row)
// when the table is not open for writing or the write is refused.
bool AddSyncSchedule(qint32 syncType, qint32 code1, qint32 code2, qint32 code3,
                     const QString& requestXml);
// Whether the Sync table held open has a row of the type with the three
// codes; when it has, the table is left on that row and its last reply code
// and next run time are given. False when the table is not open.
bool FindSyncRecord(qint32 syncType, qint32 code1, qint32 code2, qint32 code3, quint8& lastReturnCode,
                    double& nextSyncTime);

bool OpenDelRecDatabase(int mode);
void CloseDelRecDatabase();
bool WriteDelRecEntry(const DelRecEntry& entry);
// Logs the deletion of a record of a synchronised table. True only when the
// row was written with its own UID.
bool AddDelRec(qint32 tableId, qint32 gid, qint32 keyId);
