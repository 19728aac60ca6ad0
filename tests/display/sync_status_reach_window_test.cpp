// A site request's status on the X server: the sync box under an account's
// payments while the request for its lines is under way, and the
// Internet-sync list's row of that request, then of its answer. The window
// shows what the canvases drew, the status text where a person reads it.
#include "display_fixture.h"
#include "screen_reader.h"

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
        reader_ = std::make_unique<ScreenReader>(*Window().MainCanvas);
        log_ = InstallRecordingTransport();
        SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:9"));
        Window().AFTimerSync.SetEnabled(false);
    }
    void TearDown() override
    {
        reader_.reset();
        DisplayTest::TearDown();
    }

    // The step shown on the server, its picture kept, and the main canvas's
    // texts read off it in the band from top, rows high.
    QStringList ShownTexts(const QString& step, int top, int height)
    {
        const ::testing::AssertionResult shown = Shows(step);
        if (!shown) {
            ADD_FAILURE() << shown.message();
            return {};
        }
        SaveServerPicture(step);
        const QPoint origin = Window().MainCanvas->mapTo(&Window(), Window().MainCanvas->contentsRect().topLeft());
        return TextsWithin(reader_->Read(LastShown(), origin), top, top + height);
    }

    std::unique_ptr<ScreenReader> reader_;
    std::shared_ptr<RecordingTransport::Log> log_;
};

TEST_F(SyncStatusDisplayTest, ARequestsStatusReachesTheSyncBoxAndItsListRow)
{
    sync_items::WriteAccount(kAccount, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
    FillAccountsList(Window().PopupList(2));
    AFCoreDatabase::DeleteAllRecords(DataStore().SyncTableHandle);
    const qint32 row = AddSyncRow(NowSerial() - kHour, 9, kAccount);
    AddSyncRow(NowSerial() + kHour, 102, 7);
    const QString navigated = GetResourceText(193, 4);
    const QString waiting = GetResourceText(193, 100);

    // The account's payments, and the scheduler sends its lines' request:
    // the sync box at the band's right end tells it.
    ListPage().PaymentsAccount = kAccount;
    ChooseMenuItem(QStringLiteral("Payments"));
    AFTimerSyncTimer();
    Settle();
    ASSERT_EQ(log_->waiting.size(), 1u);
    const CurrencyLineRecord& band = CurrencyLine();
    const QStringList inBand =
        ShownTexts(QStringLiteral("sync_box_under_way"), band.CurrencyLineY, LayoutMetrics().RowMetrics[3]);
    ASSERT_FALSE(inBand.isEmpty());
    EXPECT_EQ(inBand.back(), navigated) << inBand.join(u'|').toStdString();
    EXPECT_EQ(band.SyncTextX, Shell().ListWidth - Window().MainCanvas->TextWidth(navigated) - 14);

    // The list: the request's row tells it too, and after the answer the
    // row waits for its next try.
    ChooseMenuItem(QStringLiteral("InternetSync"));
    Settle();
    int line = ListLineOf(row);
    ASSERT_GE(line, 0);
    EXPECT_EQ(ShownTexts(QStringLiteral("sync_list_under_way"), ListRowTop(line), ListRowHeight()),
              (QStringList{QStringLiteral("Account 3"), navigated}));

    auto answer = std::move(log_->waiting.back());
    log_->waiting.pop_back();
    answer(PageReply("NA"));
    Settle();
    line = ListLineOf(row);
    ASSERT_GE(line, 0);
    EXPECT_EQ(ShownTexts(QStringLiteral("sync_list_answered"), ListRowTop(line), ListRowHeight()),
              (QStringList{QStringLiteral("Account 3"), waiting}));
}

}  // namespace
