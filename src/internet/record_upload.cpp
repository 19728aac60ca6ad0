/*
 * Collects the records whose sync column is 0 and posts them to the site in batches.
 * SendRecordsToSite walks the tables from the resume position, AppendTableRecords adds their
 * records to one form body, and RecordToUploadText turns a record into text by the type codes
 * loaded for its table. A full batch leaves its table number in InternetState().UploadResumeTable,
 * where the next call goes on; 0 there means a fresh start. The shared g_state keeps the posted
 * records, so that a reply can be checked against them with InPostedBatch.
 */
#include "internet/record_upload.h"

#include "internet/internet_state.h"
#include "internet/site_requests.h"
#include "internet/upload_tables.h"

#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/scrambling.h"
#include "language/language_tables.h"
#include "language/text_direction.h"

#include <algorithm>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// The type codes in it are a cache for one table, which AppendTableRecords reloads when the table
// number changes.
UploadStateRecord g_state;
UploadPageSeams g_page;

constexpr int kLastUploadTable = 28;
// The page's line positions: the table line, and the count lines.
constexpr int kTableLine = 0;
constexpr int kCountLine = 30;
constexpr int kSecondCountLine = 34;

// The page functions may be unset, and calling an empty std::function throws, so the three
// wrappers here test first. Without a page the upload runs and draws nothing.
void ClearPageLine(int y)
{
    if (g_page.ClearLine) {
        g_page.ClearLine(y);
    }
}

void WritePageLine(int y, const QString& text)
{
    if (g_page.WriteLine) {
        g_page.WriteLine(y, text);
    }
}

void RefreshPage()
{
    if (g_page.Refresh) {
        g_page.Refresh();
    }
}

void ClearCountLines()
{
    ClearPageLine(kCountLine);
    ClearPageLine(kSecondCountLine);
}

double NumberField(db::Handle h, qint32 index)
{
    double v = 0;
    db::GetNumberField(h, index, v);
    return v;
}

// Owner-0 lines of these tables belong to no record and are never sent.
bool HasOwnerField(int tableNumber)
{
    return tableNumber == TableNumber::ActionCategories || tableNumber == TableNumber::ActionPersons ||
           tableNumber == TableNumber::CategoriesBudget;
}

// A Single as its own seven significant digits, not the widened double's
// fifteen.
QString SingleText(double v)
{
    // A stored 0.1 widens to 0.100000001490116 as a double; seven digits bring it back to 0.1.
    return GeneralNumberText(QString::number(v, 'g', 7).toDouble());
}

// Draws and stores a UID for the current record when it has none; false
// when it could not be stored (the record is then not sent).
bool EnsureUid(db::Handle h, qint32 uidIndex)
{
    // A table without a UID column needs nothing, and a UID already there is kept.
    if (uidIndex == kNoSyncColumn || NumberField(h, uidIndex) != 0) {
        return true;
    }
    const qint32 uid = CalcUID(h, uidIndex);
    if (!db::EditRecord(h)) {
        return false;
    }
    if (!db::SetField(h, uidIndex, uid) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        return false;
    }
    return true;
}

void ShowProgressCount()
{
    const double now = NowSerial();
    // The interval of 0.00003 days is about 2.6 seconds. The last time is kept in g_state, so the
    // pause also holds from one batch to the next.
    if (g_state.LastProgressTime != 0 && now < g_state.LastProgressTime + kUploadProgressInterval) {
        return;
    }
    g_state.LastProgressTime = now;
    ClearCountLines();
    WritePageLine(kCountLine, ReverseIfRTL(QString::number(InternetState().UploadedRecordCount)) +
                                  QLatin1Char(' ') + GetResourceText(61, 84));
    RefreshPage();
}

}  // namespace

UploadStateRecord& UploadState()
{
    return g_state;
}

void ResetUploadState()
{
    g_state = UploadStateRecord{};
}

UploadPageSeams& UploadPage()
{
    return g_page;
}

void ResetUploadPage()
{
    g_page = UploadPageSeams{};
}

quint8 UploadTypeCode(const QString& typeName)
{
    // The order must match the codes in UploadFieldType, as a code is the position plus one:
    // "String" at 0 gives 1, "Boolean" at 7 gives 8.
    static const char* const names[] = {"String", "Long", "Int", "Single", "Double", "Byte", "Date", "Boolean"};
    for (int i = 0; i < 8; ++i) {
        if (typeName == QLatin1String(names[i])) {
            return quint8(i + 1);
        }
    }
    return UploadFieldType::None;
}

void LoadUploadFieldTypes(db::Handle handle, int tableNumber)
{
    const qint32 count = db::FieldCount(handle);
    // A negative field count is taken as 0 and leaves the list empty.
    g_state.UploadFieldTypes.assign(std::size_t(std::max<qint32>(count, 0)), UploadFieldType::None);
    for (qint32 i = 0; i < count; ++i) {
        // With the flag set in the index, the store gives the field's type name instead of its
        // value.
        g_state.UploadFieldTypes[std::size_t(i)] =
            UploadTypeCode(db::GetField(handle, i | db::FieldTypeNameFlag).toString());
    }
    g_state.UploadFieldTypesTable = tableNumber;
}

QString RecordToUploadText(db::Handle handle)
{
    QString text;
    // The types must be those of the handle's table, as they set both the number of fields read
    // and the form of each. The values 12, "a|b" and true give "12|ab|T|".
    const std::vector<quint8>& types = g_state.UploadFieldTypes;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const qint32 field = qint32(i);
        QString value;
        switch (types[i]) {
        case UploadFieldType::String:
            // The bar ends a value, so one inside a text would shift the fields after it.
            value = db::GetField(handle, field).toString().remove(QLatin1Char('|'));
            break;
        case UploadFieldType::Long:
        case UploadFieldType::Int:
        case UploadFieldType::Byte:
            value = QString::number(qint64(NumberField(handle, field)));
            break;
        case UploadFieldType::Single:
            // A decimal comma becomes a point, so the text does not depend on the local number
            // format.
            value = SingleText(NumberField(handle, field)).replace(QLatin1Char(','), QLatin1Char('.'));
            break;
        case UploadFieldType::Double:
            value = GeneralNumberText(NumberField(handle, field)).replace(QLatin1Char(','), QLatin1Char('.'));
            break;
        case UploadFieldType::Date: {
            int y = 0, m = 0, d = 0;
            DateParts(NumberField(handle, field), y, m, d);
            // Month, day and year without leading zeros: 9 April 2021 gives 4/9/2021.
            value = QStringLiteral("%1/%2/%3").arg(m).arg(d).arg(y);
            break;
        }
        case UploadFieldType::Boolean:
            value = NumberField(handle, field) != 0 ? QStringLiteral("T") : QStringLiteral("F");
            break;
        default:
            // This also skips the separator, so such a field leaves no empty place in the text.
            continue;
        }
        text += value + QLatin1Char('|');
    }
    return text;
}

void AppendTableRecords(int tableNumber, db::Handle handle, qint32 syncIndex, qint32 uidIndex, int& batchCount,
                        qsizetype lengthLimit, QString& body)
{
    if (g_state.UploadFieldTypesTable != tableNumber) {
        LoadUploadFieldTypes(handle, tableNumber);
    }
    // Gathered first: storing a UID may move the record in the table's order.
    std::vector<qint32> unsent;
    for (bool more = db::MoveFirst(handle); more && !db::IsEOF(handle); more = db::MoveNext(handle)) {
        if (NumberField(handle, syncIndex) != 0) {
            continue;
        }
        if (HasOwnerField(tableNumber) && NumberField(handle, 0) == 0) {
            continue;
        }
        unsent.push_back(db::CurrentRecordID(handle));
    }
    InternetStateRecord& st = InternetState();
    for (qint32 id : unsent) {
        // Storing the UID may move the handle, so the record is looked up again before it is read.
        // One that cannot be reached or given a UID is passed over uncounted and keeps its sync
        // value of 0.
        if (!db::GoToRecordID(handle, id) || !EnsureUid(handle, uidIndex) || !db::GoToRecordID(handle, id)) {
            continue;
        }
        ++batchCount;
        ++st.UploadedRecordCount;
        // The table number, the record ID and the column after the sync column come before the
        // values: record 42 of table 5 with 0 in that column begins "5|42|0|".
        const QString item = QString::number(tableNumber) + QLatin1Char('|') + QString::number(id) +
                             QLatin1Char('|') + QString::number(qint64(NumberField(handle, syncIndex + 1))) +
                             QLatin1Char('|') + RecordToUploadText(handle);
        if (!body.isEmpty()) {
            body += QLatin1Char('&');
        }
        // The number in the field name is also given to EncodeUploadField, so the two must stay
        // the same. The count was raised above, so a batch begins with Rec1.
        body += QStringLiteral("Rec") + QString::number(batchCount) + QLatin1Char('=') +
                EncodeUploadField(item, batchCount);
        g_state.PostedBatch.emplace_back(tableNumber, id);
        // Tested after the record is added, so a single record longer than the limit still goes
        // out. A body of 9990 characters takes one more record; if that brings it to 10040, the
        // batch ends.
        if (body.size() > lengthLimit || batchCount >= kUploadBatchRecords) {
            return;
        }
        ShowProgressCount();
    }
}

bool InPostedBatch(int tableNumber, qint32 recordId)
{
    const auto& batch = g_state.PostedBatch;
    return std::find(batch.begin(), batch.end(), std::pair<int, qint32>(tableNumber, recordId)) != batch.end();
}

QStringList SendRecordsToSite()
{
    InternetStateRecord& st = InternetState();
    if (st.CurrentRequestSlot != 0) {
        // An upload already under way is left alone and its page lines stay. A request of another
        // type holds the upload back, and the page is told that nothing was sent.
        if (st.RequestSlots[std::size_t(st.CurrentRequestSlot)].RequestType == SiteRequestType::Upload) {
            return {};
        }
        ClearCountLines();
        return {GetResourceText(193, 60)};
    }
    const QString path = QStringLiteral("SiteSend.asp") + VersionQuery() + QStringLiteral("&CBUnique=") +
                         QString::number(Settings().SiteUserID) + GenInfo();
    const int resumedFrom = st.UploadResumeTable;
    int start = resumedFrom;
    // A fresh upload counts from nothing, while a resumed one keeps its count, so a second batch
    // after 100 records goes on with 101.
    if (start == 0) {
        st.UploadedRecordCount = 0;
        start = 1;
    }
    const qint32 countBefore = st.UploadedRecordCount;
    int batchCount = 0;
    g_state.PostedBatch.clear();
    QString body;
    QString tableLine;
    int fullAt = 0;
    for (int table = start; table <= kLastUploadTable && fullAt == 0; ++table) {
        UploadTable open;
        if (!OpenTableForUpload(table, OpenModeReadWrite, open)) {
            continue;
        }
        ClearCountLines();
        ClearPageLine(kTableLine);
        tableLine = ReverseIfRTL(GetResourceText(193, 10) + QLatin1Char(' ') + QString::number(table));
        WritePageLine(kTableLine, tableLine);
        RefreshPage();
        AppendTableRecords(table, open.Handle, open.SyncIndex, open.UidIndex, batchCount, kUploadBodyLimit, body);
        db::CloseDatabase(open.Handle);
        // Has to be the same test that stops AppendTableRecords. A table is resumed even when its
        // last record filled the batch; once those records are marked as sent, the next call finds
        // none left and moves on.
        if (body.size() > kUploadBodyLimit || batchCount >= kUploadBatchRecords) {
            fullAt = table;
        }
    }
    // Set before the post: its reply asks for the next batch from here.
    st.UploadResumeTable = fullAt;
    ClearCountLines();
    ClearPageLine(kTableLine);
    const bool sent = SitePostRequest(path, SiteRequestType::Upload, body);
    // With an empty body there is nothing to take back: no record was counted and the resume table
    // is already 0.
    if (!sent && !body.isEmpty()) {
        // The records of this batch were not sent: the next attempt reads
        // them again.
        st.UploadResumeTable = resumedFrom;
        st.UploadedRecordCount = countBefore;
        g_state.PostedBatch.clear();
    }
    QStringList lines;
    if (!tableLine.isEmpty()) {
        lines << tableLine;
    }
    lines << (sent ? ReverseIfRTL(GetResourceText(193, 4)) : GetResourceText(193, 60));
    return lines;
}
