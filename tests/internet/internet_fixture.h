// The running program with every layer installed, for internet sync: rows
// put into the Sync table it holds open, and a transport that records what
// is sent and answers when the test says (or at once, as the browser could).
#pragma once

#include "program_fixture.h"
#include "test_site.h"

#include "datastore/datastore_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_records.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "internet/internet_state.h"
#include "lists/lists_state.h"
#include "platform/net/site_transport.h"
#include "platform/tablestore/tablestore.h"
#include "shell/list_drawing.h"
#include "wiring/layer_wiring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class RecordingTransport : public platform::SiteTransport {
public:
    struct Log {
        std::vector<platform::SiteRequest> sent;
        std::vector<platform::SiteReplyHandler> waiting;
        // Answer inside Send with this reply.
        bool answerAtOnce = false;
        platform::SiteReply atOnce;
    };
    explicit RecordingTransport(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void Send(const platform::SiteRequest& request, platform::SiteReplyHandler onReply) override
    {
        log_->sent.push_back(request);
        if (log_->answerAtOnce) {
            onReply(log_->atOnce);
        } else {
            log_->waiting.push_back(std::move(onReply));
        }
    }

private:
    std::shared_ptr<Log> log_;
};

// Puts a recording transport in the program state's place; its log.
inline std::shared_ptr<RecordingTransport::Log> InstallRecordingTransport()
{
    auto log = std::make_shared<RecordingTransport::Log>();
    InternetState().Transport = std::make_unique<RecordingTransport>(log);
    return log;
}

inline platform::SiteReply PageReply(const QByteArray& body)
{
    platform::SiteReply reply;
    reply.status = 200;
    reply.body = body;
    return reply;
}

// A row written into the Sync table the program holds open, in its order.
// Returns its record identifier.
inline qint32 AddSyncRow(double nextSyncTime, qint32 syncType, qint32 code1, qint32 code2 = 0,
                         const QString& requestXml = QString(), double startingFrom = NoBalanceDate)
{
    const AFCoreDatabase::Handle h = DataStore().SyncTableHandle;
    SortSyncDatabase();
    SyncRecord row;
    row.NextSyncTime = nextSyncTime;
    row.SyncType = syncType;
    row.Code1 = code1;
    row.Code2 = code2;
    row.Freq = SyncDefaultFrequency;
    row.RequestXML = requestXml;
    row.StartingFrom = startingFrom;
    EXPECT_TRUE(AFCoreDatabase::AddNew(h));
    EXPECT_TRUE(WriteSyncRecord(row));
    EXPECT_TRUE(AFCoreDatabase::UpdateRecord(h));
    return AFCoreDatabase::CurrentRecordID(h);
}

// The rows in table order.
inline std::vector<SyncRecord> SyncRows()
{
    std::vector<SyncRecord> rows;
    const AFCoreDatabase::Handle h = DataStore().SyncTableHandle;
    for (bool more = AFCoreDatabase::MoveFirst(h); more && !AFCoreDatabase::IsEOF(h);
         more = AFCoreDatabase::MoveNext(h)) {
        SyncRecord row;
        ReadRecordInto(h, row);
        rows.push_back(row);
    }
    return rows;
}

// The statuses the status display was asked to show, as (slot, status) in
// order, since RecordShownStatuses.
inline std::vector<std::pair<int, int>>& ShownStatuses()
{
    static std::vector<std::pair<int, int>> shown;
    return shown;
}

// Puts a recorder in front of the status display (after the layers are in
// place).
inline void RecordShownStatuses()
{
    ShownStatuses().clear();
    InternetSeams& seams = InternetServices();
    seams.ShowRequestStatus = [display = seams.ShowRequestStatus](int slot) {
        const InternetStateRecord& st = InternetState();
        const int status = slot >= 1 && slot <= kRequestSlotCount ? st.RequestSlots[std::size_t(slot)].Status : -1;
        ShownStatuses().emplace_back(slot, status);
        display(slot);
    };
}

// The status column (1) of list line n, where the Internet-sync list writes
// a row's status; at the left end under a right-to-left layout.
inline QRect StatusCellOf(int line)
{
    const int listWidth = Shell().ListWidth;
    const int left = std::min(ListDrawing().ColumnX[1], listWidth);
    const int x = FoundationUi().RightToLeftLayout ? 0 : left;
    return QRect(x, ListRowTop(line), listWidth - left, ListRowHeight() - 1);
}

inline QImage MainCanvasPicture()
{
    return MainWindow()->MainCanvas->Surface().copy();
}

// The status cell of line n as the list paints the text there in black on
// the cell's own background (read at the cell's far end from the text).
// Draws on the main canvas: show the screen again afterwards.
inline QImage StatusCellDrawnWith(int line, const QString& text)
{
    const QRect cell = StatusCellOf(line);
    const bool rtl = FoundationUi().RightToLeftLayout;
    const QRgb background =
        MainCanvasPicture().pixel(rtl ? cell.left() + 1 : cell.right() - 1, cell.top() + 1);
    OVCanvas& c = *MainWindow()->MainCanvas;
    const qint32 colour = qint32(qRed(background) | (qGreen(background) << 8) | (qBlue(background) << 16));
    c.SetBrushStyle(0);
    c.SetBrushColor(colour);
    c.SetPenColor(colour);
    c.DrawRectangle(cell.x(), cell.y(), cell.width(), cell.height());
    ListDrawing().PaintRow = line;
    ListDrawing().CellTextColor = Shell().BlackColor;
    DrawCellText(1, text, rtl);
    return MainCanvasPicture().copy(cell);
}

// The list line that shows the Sync row with this record identifier, -1
// when none.
inline int ListLineOf(qint32 recordId)
{
    const auto& ids = ListsState().RowRecordID;
    const auto at = std::find(ids.begin(), ids.end(), recordId);
    return at == ids.end() ? -1 : int(at - ids.begin());
}

class InternetProgramTest : public StartedProgramTest {
protected:
    void InstallLayers() override
    {
        InstallProgramLayers();
        RecordShownStatuses();
    }
    // The transport goes with its test, and the objects its last replies
    // left for deletion are deleted now: at the process's end no event loop
    // runs to delete them, and the leak check would find them or not by how
    // far the last reply had come.
    void TearDown() override
    {
        InternetState().Transport.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StartedProgramTest::TearDown();
    }

    static void ClearRows() { AFCoreDatabase::DeleteAllRecords(DataStore().SyncTableHandle); }

    // Whether the sync timer's count runs now, and with what period.
    bool SyncTimerRuns()
    {
        const int id = Window().AFTimerSync.TimerId();
        return id != 0 && timers_.IsRunning(id);
    }
    int SyncTimerPeriod()
    {
        const int id = Window().AFTimerSync.TimerId();
        return id != 0 ? timers_.IntervalOf(id) : 0;
    }
};

// The running program whose requests go to the local test site (site_),
// whose authority it trusts.
class TestSiteProgramTest : public InternetProgramTest {
protected:
    void SetUp() override
    {
        InternetProgramTest::SetUp();
        platform::SetExtraSiteAuthorities({test_site::TestCertificates().authority});
        site_ = std::make_unique<test_site::TestSite>();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
    }
    void TearDown() override
    {
        site_.reset();
        InternetProgramTest::TearDown();
    }

    std::unique_ptr<test_site::TestSite> site_;
};

// The running program whose requests go to a recording transport (log_),
// the site address set to a local one that is never reached.
class RecordingInternetTest : public InternetProgramTest {
protected:
    void InstallLayers() override
    {
        InternetProgramTest::InstallLayers();
        log_ = InstallRecordingTransport();
    }
    void SetUp() override
    {
        InternetProgramTest::SetUp();
        SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:9"));
    }

    std::shared_ptr<RecordingTransport::Log> log_;
};
