/*
 * Keeps the rows of scheduled site requests and logs deletions, working through the table handles
 * held in DataStore(). Adding and finding a request need Sync to be open already and return False
 * when its handle is 0, whereas AddDelRec opens and closes DelRec itself. New rows in both tables
 * follow the same order: AddNew, the fields, then UpdateRecord, with CancelUpdate when a step
 * fails.
 */
#include "datastore/sync_schedule.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_schemas.h"
#include "foundation/clock.h"
#include "foundation/error_report.h"

namespace db = AFCoreDatabase;

bool OpenSyncDatabase(int mode)
{
    return OpenPDBFile(DataStore().TableFileNames[TableNumber::Sync], DataStore().SyncTableHandle,
                       mode, 0);
}

void CloseSyncDatabase()
{
    DataStoreState& store = DataStore();
    if (store.SyncTableHandle != 0) {
        db::CloseDatabase(store.SyncTableHandle);
    }
    // With the handle at 0, a second close does nothing and later adds or searches return False.
    store.SyncTableHandle = 0;
    store.SyncTableOpen = false;
}

void SortSyncDatabase()
{
    const db::Handle h = DataStore().SyncTableHandle;
    db::MoveFirst(h);
    if (db::IsEOF(h)) {
        return;
    }
    if (!db::SortTable(h, SyncSortKeys)) {
        ErrorReport(QStringLiteral("SortSyncDatabase"), 100, QStringLiteral("1"), ReportRequest());
    }
}

bool WriteSyncRecord(const SyncRecord& record)
{
    return WriteRecordFrom(DataStore().SyncTableHandle, record);
}

bool AddSyncSchedule(qint32 syncType, qint32 code1, qint32 code2, qint32 code3,
                     const QString& requestXml)
{
    SyncRecord row;
    // The current time makes the row due at once; LastSyncOK, LastTry and LastReturnCode keep
    // their 0.
    row.NextSyncTime = NowSerial();
    row.SyncType = syncType;
    row.Code1 = code1;
    row.Code2 = code2;
    row.Code3 = code3;
    row.Freq = SyncDefaultFrequency;
    row.HourPrefered = 0;
    row.RequestXML = requestXml;
    row.StartingFrom = NoBalanceDate;

    const db::Handle h = DataStore().SyncTableHandle;
    if (h == 0) {
        return false;
    }
    // Sorting moves the current record, so it has to come before AddNew begins the new row.
    SortSyncDatabase();
    if (!db::AddNew(h)) {
        return false;
    }
    if (!WriteSyncRecord(row) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        return false;
    }
    return true;
}

bool FindSyncRecord(qint32 syncType, qint32 code1, qint32 code2, qint32 code3, quint8& lastReturnCode,
                    double& nextSyncTime)
{
    const db::Handle h = DataStore().SyncTableHandle;
    if (h == 0) {
        return false;
    }
    // Field numbers are positions in SyncRecord::Fields(): 0 is NextSyncTime, 1 SyncType, 2 to 4
    // the codes and 11 LastReturnCode. A field that cannot be read counts as no match.
    const auto fieldIs = [h](qint32 field, qint32 value) {
        double read = 0;
        return db::GetNumberField(h, field, read) && qint32(read) == value;
    };
    // The scan takes the first match in the table's current order; without one, both output values
    // stay as the caller set them.
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        // Code1 alone tells most rows apart.
        if (fieldIs(2, code1) && fieldIs(3, code2) && fieldIs(4, code3) && fieldIs(1, syncType)) {
            double code = 0;
            db::GetNumberField(h, 11, code);
            lastReturnCode = quint8(code);
            nextSyncTime = 0;
            db::GetNumberField(h, 0, nextSyncTime);
            return true;
        }
    }
    return false;
}

bool OpenDelRecDatabase(int mode)
{
    return OpenPDBFile(DataStore().TableFileNames[TableNumber::DelRec], DataStore().DelRecHandle,
                       mode, 0);
}

void CloseDelRecDatabase()
{
    DataStoreState& store = DataStore();
    if (store.DelRecHandle != 0) {
        db::CloseDatabase(store.DelRecHandle);
    }
    store.DelRecHandle = 0;
}

bool WriteDelRecEntry(const DelRecEntry& entry)
{
    return WriteRecordFrom(DataStore().DelRecHandle, entry);
}

bool AddDelRec(qint32 tableId, qint32 gid, qint32 keyId)
{
    // A failed open leaves the handle at 0, so there is nothing to close.
    if (!OpenDelRecDatabase(OpenModeReadWrite)) {
        return false;
    }
    const db::Handle h = DataStore().DelRecHandle;
    DelRecEntry entry;
    entry.TableID = tableId;
    entry.TGID = gid;
    entry.TUID = keyId;
    // The row is first committed with UID 0, because CalcUID works from the identifier of the
    // current record. For identifier 25 it tries 10025 first and takes it if no record holds that
    // value.
    bool written = db::AddNew(h) && WriteDelRecEntry(entry) && db::UpdateRecord(h);
    if (written) {
        // The committed row is still current: give it a UID of its own.
        const qint32 uid = CalcUID(h, 0);
        written = db::EditRecord(h) && db::SetField(h, 0, uid) && db::UpdateRecord(h);
    }
    if (!written) {
        db::CancelUpdate(h);
    }
    CloseDelRecDatabase();
    return written;
}
