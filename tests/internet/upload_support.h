// The record upload as the site reads it, for the tests of the upload: a
// posted body's items unscrambled, every record of the folder marked as at
// the site, and records added with chosen fields.
#pragma once

#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "internet/site_requests.h"
#include "platform/tablestore/tablestore.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace upload_test {

namespace db = AFCoreDatabase;

inline constexpr int kLastTable = 28;

// One item of a posted body: its position n and the item unscrambled as the
// site reads it.
struct SentItem {
    int n = 0;
    QString item;
    int table() const { return item.section(QLatin1Char('|'), 0, 0).toInt(); }
    qint32 record() const { return item.section(QLatin1Char('|'), 1, 1).toInt(); }
    QString gid() const { return item.section(QLatin1Char('|'), 2, 2); }
    QString values() const { return item.section(QLatin1Char('|'), 3); }
};

inline std::vector<SentItem> SiteReadsBody(const QByteArray& body)
{
    std::vector<SentItem> items;
    for (const QByteArray& part : body.split('&')) {
        const qsizetype eq = part.indexOf('=');
        SentItem s;
        if (!part.startsWith("Rec") || eq < 0) {
            s.item = QStringLiteral("<malformed: %1>").arg(QString::fromLatin1(part));
            items.push_back(s);
            continue;
        }
        s.n = part.mid(3, eq - 3).toInt();
        const QString v = QString::fromLatin1(part.mid(eq + 1));
        const int b = v.isEmpty() ? 0 : v[0].unicode() - u'0';
        s.item = (b < 1 || b > 9) ? QStringLiteral("<bad digit>") : XorHexDecode(UploadKey(), v.mid(1), 10 * b + s.n % 10);
        items.push_back(s);
    }
    return items;
}

// The numbers of the tables that take part.
inline std::vector<int> SyncTables()
{
    std::vector<int> tables;
    for (int t = 1; t <= kLastTable; ++t) {
        qint32 uid = 0;
        if (GetSyncFieldIndex(t, uid) != kNoSyncColumn) {
            tables.push_back(t);
        }
    }
    return tables;
}

// Every record of the folder marked as at the site.
inline void MarkEverythingSent()
{
    for (int t : SyncTables()) {
        qint32 uid = 0;
        const qint32 sync = GetSyncFieldIndex(t, uid);
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(t, h, OpenModeReadWrite)) << t;
        std::vector<qint32> ids;
        for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
            ids.push_back(db::CurrentRecordID(h));
        }
        for (qint32 id : ids) {
            ASSERT_TRUE(db::GoToRecordID(h, id));
            ASSERT_TRUE(db::EditRecord(h));
            db::SetField(h, sync, 1);
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        db::CloseDatabase(h);
    }
}

// A record of the table with the fields given (others 0 or empty); its
// record identifier.
inline qint32 AddRecord(int table, const std::map<int, QVariant>& fields)
{
    db::Handle h = 0;
    EXPECT_TRUE(OpenTableByNumber(table, h, OpenModeReadWrite)) << table;
    EXPECT_TRUE(db::AddNew(h));
    for (const auto& [field, value] : fields) {
        EXPECT_TRUE(db::SetField(h, field, value)) << table << " field " << field;
    }
    EXPECT_TRUE(db::UpdateRecord(h));
    const qint32 id = db::CurrentRecordID(h);
    db::CloseDatabase(h);
    return id;
}

// A stand-in for the upload reply's handling, which belongs to the reply
// half of internet sync: the slots freed and each record of the batch
// marked as at the site (Sync 1) with a GID of 9000 + its identifier. The
// caller asks for the next batch.
inline void StandInReplyMarksBatch(const std::vector<SentItem>& batch)
{
    ReleaseRequestSlots();
    for (const SentItem& s : batch) {
        qint32 uid = 0;
        const qint32 sync = GetSyncFieldIndex(s.table(), uid);
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(s.table(), h, OpenModeReadWrite));
        ASSERT_TRUE(db::GoToRecordID(h, s.record()));
        ASSERT_TRUE(db::EditRecord(h));
        db::SetField(h, sync, 1);
        db::SetField(h, sync + 1, 9000 + s.record());
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }
}

}  // namespace upload_test
