// A site request's status on the X server: the sync box under an account's
// payments while the request for its lines is under way, and the
// Internet-sync list's row of that request, then of its answer. The window
// shows what the canvases drew, the status text where a person reads it.
#include "display_fixture.h"

#include "../internet/internet_fixture.h"
#include "../internet/sync_items.h"

#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "internet/sync_scheduler.h"
#include "language/language_tables.h"
#include "lists/currency_line.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"

#include <gtest/gtest.h>

namespace {

constexpr qint32 kAccount = 3;
constexpr double kHour = 1.0 / 24;

class SyncStatusDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(800, 500);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        log_ = InstallRecordingTransport();
        SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:9"));
        Window().AFTimerSync.SetEnabled(false);
    }

    // The main canvas's part of the server's picture.
    QImage ShownCanvas()
    {
        const QWidget* canvas = Window().MainCanvas;
        return LastShown().copy(QRect(canvas->mapTo(&Window(), QPoint(0, 0)), canvas->size()));
    }

    static int DarkPixels(const QImage& picture)
    {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                n += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
            }
        }
        return n;
    }

    std::shared_ptr<RecordingTransport::Log> log_;
};

TEST_F(SyncStatusDisplayTest, ARequestsStatusReachesTheSyncBoxAndItsListRow)
{
    sync_items::WriteAccount(kAccount, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
    FillAccountsList(Window().PopupList(2));
    AFCoreDatabase::DeleteAllRecords(DataStore().SyncTableHandle);
    const qint32 row = AddSyncRow(NowSerial() - kHour, 9, kAccount);
    AddSyncRow(NowSerial() + kHour, 102, 7);

    // The account's payments, and the scheduler sends its lines' request.
    ListPage().PaymentsAccount = kAccount;
    ChooseMenuItem(QStringLiteral("Payments"));
    AFTimerSyncTimer();
    Settle();
    ASSERT_EQ(log_->waiting.size(), 1u);
    const QString navigated = GetResourceText(193, 4);
    ASSERT_TRUE(Shows(QStringLiteral("the payments with the request under way")));
    SaveServerPicture(QStringLiteral("sync_box_under_way"));
    const CurrencyLineRecord& band = CurrencyLine();
    const int textWidth = Window().MainCanvas->TextWidth(navigated);
    ASSERT_EQ(band.SyncTextX, Shell().ListWidth - textWidth - 14);
    const QImage shown = ShownCanvas();
    const int rowHeight = LayoutMetrics().RowMetrics[3];
    EXPECT_GT(DarkPixels(shown.copy(band.SyncTextX, band.CurrencyLineY, textWidth, rowHeight)), 20)
        << "the status text in the band";
    EXPECT_GT(DarkPixels(shown.copy(band.SyncBoxX, band.CurrencyLineY, 11, rowHeight)), 20) << "the box";

    // The list: the row's request under way, then its answer.
    ChooseMenuItem(QStringLiteral("InternetSync"));
    Settle();
    const int line = ListLineOf(row);
    ASSERT_GE(line, 0);
    ASSERT_TRUE(Shows(QStringLiteral("the list with the request under way")));
    SaveServerPicture(QStringLiteral("sync_list_under_way"));
    const QImage listed = ShownCanvas().copy(StatusCellOf(line));
    EXPECT_EQ(listed, StatusCellDrawnWith(line, navigated));
    EXPECT_GT(DarkPixels(listed), 20);

    auto answer = std::move(log_->waiting.back());
    log_->waiting.pop_back();
    answer(PageReply("NA"));
    Settle();
    ASSERT_TRUE(Shows(QStringLiteral("the list after the answer")));
    SaveServerPicture(QStringLiteral("sync_list_answered"));
    const int answeredLine = ListLineOf(row);
    ASSERT_GE(answeredLine, 0);
    const QImage answered = ShownCanvas().copy(StatusCellOf(answeredLine));
    EXPECT_EQ(answered, StatusCellDrawnWith(answeredLine, GetResourceText(193, 100)));
    EXPECT_NE(answered, listed);
}

}  // namespace
