// The record upload: the records the site does not have yet (Sync 0) of the
// synchronised tables, packed into batches of form posts to the site. The
// reply to a batch marks its records as sent and asks for the next batch;
// InternetState().UploadResumeTable carries the position between batches.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// The field type codes of an upload item, by the store's type names.
namespace UploadFieldType {
inline constexpr quint8 None = 0;  // a type the upload does not name: no value
inline constexpr quint8 String = 1;
inline constexpr quint8 Long = 2;
inline constexpr quint8 Int = 3;
inline constexpr quint8 Single = 4;
inline constexpr quint8 Double = 5;
inline constexpr quint8 Byte = 6;
inline constexpr quint8 Date = 7;
inline constexpr quint8 Boolean = 8;
}  // namespace UploadFieldType

// A batch ends after the record that takes the body past this length, or
// after its 100th record.
inline constexpr qsizetype kUploadBodyLimit = 10000;
inline constexpr int kUploadBatchRecords = 100;
// The progress count is written at most this often (in days).
inline constexpr double kUploadProgressInterval = 0.00003;

struct UploadStateRecord {
    // The type codes of the table being read, one per field, and the table
    // they were loaded for (0 none).
    std::vector<quint8> UploadFieldTypes;
    int UploadFieldTypesTable = 0;
    // When the progress count was last written (0 never).
    double LastProgressTime = 0;
    // The (table, record identifier) pairs of the batch last posted, set
    // before the post and emptied when it was not sent: the reply may mark
    // only these.
    std::vector<std::pair<int, qint32>> PostedBatch;
};
UploadStateRecord& UploadState();
void ResetUploadState();

// The site-upload wizard's page as the upload writes its progress on it. The
// wiring puts the wizard page in place; by default nothing is drawn.
struct UploadPageSeams {
    std::function<void(int lineY)> ClearLine;
    std::function<void(int lineY, const QString& text)> WriteLine;
    std::function<void()> Refresh;
};
UploadPageSeams& UploadPage();
void ResetUploadPage();

// The type code of a store type name ("String", "Long", ...); None for any
// other name.
quint8 UploadTypeCode(const QString& typeName);
// Loads UploadFieldTypes for the open table of that number.
void LoadUploadFieldTypes(AFCoreDatabase::Handle handle, int tableNumber);
// The field values of the current record, each followed by "|" (a field of
// a type without a code gives nothing).
QString RecordToUploadText(AFCoreDatabase::Handle handle);

// Appends the unsent records of the open table to the body as "Rec" n "="
// and the scrambled item, n the batch count after the record. Owner-0 lines
// of tables 5, 6 and 17 are passed over; a missing UID is drawn and stored
// first. Stops after the record that fills the batch.
void AppendTableRecords(int tableNumber, AFCoreDatabase::Handle handle, qint32 syncIndex, qint32 uidIndex,
                        int& batchCount, qsizetype lengthLimit, QString& body);

// Whether the record was part of the batch last posted.
bool InPostedBatch(int tableNumber, qint32 recordId);

// Builds and posts one batch, from UploadResumeTable on. Gives the page's
// lines: the last table read and whether the batch was sent (193/4) or not
// (193/60).
QStringList SendRecordsToSite();
