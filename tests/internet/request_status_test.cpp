// The status of a site request where the user sees it, on the running
// program: the status texts; which requests are for the item a screen
// shows; the Internet-sync list's rows learning their requests; a request's
// status drawn in its list row (in the row's colour), in the sync box under
// the rates it is fetching and on the upload page's top line, compared with
// what the list, the sync box and the page draw themselves for the same
// text; and the dashboard panes rebuilt when a series arrived.
#include "internet_fixture.h"
#include "language_table_support.h"

#include "internet/request_status.h"
#include "internet/site_requests.h"

#include "analysis/dashboard_records.h"
#include "datastore/settings_state.h"
#include "detail/detail_seams.h"
#include "foundation/clock.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/currency_line.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "shell/canvas_accessors.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/language_change.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "wizards/site_wizard_services.h"

namespace {

constexpr double kHour = 1.0 / 24;
constexpr qint32 kWhite = 0xFFFFFF;

// A colour as the program keeps it (blue in the high byte) as a pixel.
QRgb Rgb(qint32 colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

SiteRequestSlot& SlotAt(int n)
{
    return InternetState().RequestSlots[std::size_t(n)];
}

// Slot n running a request of the type and codes, at the status.
void RunSlot(int n, qint32 type, qint32 code1, qint32 code2, qint32 code3, quint8 status)
{
    InternetStateRecord& st = InternetState();
    st.RequestSlotsInUse = std::max(st.RequestSlotsInUse, n);
    SiteRequestSlot& s = SlotAt(n);
    s.RequestType = type;
    s.Code1 = code1;
    s.Code2 = code2;
    s.Code3 = code3;
    s.Status = status;
}

// Only these Sync rows (type, item), not yet due, listed in this order.
void ListRowsInOrder(std::initializer_list<std::pair<qint32, qint32>> rows)
{
    AFCoreDatabase::DeleteAllRecords(DataStore().SyncTableHandle);
    double next = NowSerial() + kHour;
    for (const auto& [type, item] : rows) {
        AddSyncRow(next, type, item);
        next += kHour;
    }
}

// The box of the pixels of the picture that are not its background.
QRect InkBounds(const QImage& picture, QRgb background)
{
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

}  // namespace

class RequestStatusTest : public InternetProgramTest {
protected:
    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        InternetProgramTest::TearDown();
    }

    QImage Main() const { return MainWindow()->MainCanvas->Surface().copy(); }
    QImage Detail() const { return MainWindow()->DetailedCanvas->Surface().copy(); }

    // The status column of list line n (the row's height less its gap).
    static QRect StatusCell(int line)
    {
        const int left = ListDrawing().ColumnX[1];
        return QRect(left, ListRowTop(line), Shell().ListWidth - left, ListRowHeight() - 1);
    }

    // The band of the currency line, where the sync box stands.
    static QRect SyncBand()
    {
        return QRect(0, CurrencyLine().CurrencyLineY, Shell().ListWidth, LayoutMetrics().RowMetrics[3]);
    }

    // The site-upload dialog at its sending page, the page's lines given.
    void OpenUploadPage(const QStringList& lines)
    {
        SiteWizardServices().SendRecordsToSite = [lines] { return lines; };
        ShellServices().StartSiteUploadWizard();
        Settle();
        for (int i = 0; i < 20 && WizardState().Page == 1; ++i) {
            ShellServices().WizardNext();
            Settle();
        }
        EXPECT_EQ(WizardState().Page, 4);
        EXPECT_EQ(WizardState().Kind, 7);
    }

    // The band cleared for the page's top line, inside the dialog's frame.
    static QImage UploadTopLine(const QImage& image)
    {
        return image.copy(5, FoundationUi().EditRowHeight + 4, image.width() - 10, LayoutMetrics().RowMetrics[1]);
    }

};

TEST_F(RequestStatusTest, StatusTextsAreTheLanguagesWithTheCountOfStatusFive)
{
    const auto text = ListServices().GetRequestStatusText;
    for (const qint32 code : {1, 4, 7, 8, 9, 50, 59, 124}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(GetResourceText(193, code).isEmpty());
        EXPECT_EQ(text(code, 3), GetResourceText(193, code));
    }
    const QString received = GetResourceText(193, 5);
    const QString lines = GetResourceText(193, 99);
    EXPECT_EQ(text(5, 12), received + QStringLiteral(" 12 ") + lines);
    FoundationUi().RightToLeftLayout = true;
    EXPECT_EQ(text(5, 12), lines + QStringLiteral(" 12 ") + received);
}

TEST_F(RequestStatusTest, ARequestIsForTheItemTheScreenShows)
{
    ListFilters& f = ListFilterValues();
    f.RateCurrencyIDs = {5, 2};
    f.RatesSource = 3;
    f.FinanceItemIDs[2] = 7;
    f.FinanceItemIDs[4] = 8;
    ListPage().PaymentsAccount = 12;
    struct Case {
        const char* name;
        qint32 screen;
        quint8 sub;
        qint32 type, code1, code2, code3;
        bool forShown;
    };
    const Case cases[] = {
        {"rates in the shown order", 7, 1, 101, 5, 2, 3, true},
        {"rates in the other order", 7, 1, 101, 2, 5, 3, true},
        {"rates of another source", 7, 1, 101, 2, 5, 4, false},
        {"another pair", 7, 1, 101, 2, 6, 3, false},
        {"an index series on the rates", 7, 1, 102, 5, 2, 3, false},
        {"the shown index", 7, 2, 102, 7, 0, 0, true},
        {"another index", 7, 2, 102, 8, 0, 0, false},
        {"the index's item as interest", 7, 2, 103, 7, 0, 0, false},
        {"the shown stock", 7, 4, 104, 8, 0, 0, true},
        {"the fund yields", 7, 6, 106, 7, 0, 0, false},
        {"the shown account's lines", 9, 0, 9, 12, 0, 0, true},
        {"another account's lines", 9, 0, 9, 13, 0, 0, false},
        {"the account's lines on Actions", 3, 0, 9, 12, 0, 0, false},
        {"the registration", 9, 0, 1000, 12, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.sub;
        RunSlot(2, c.type, c.code1, c.code2, c.code3, RequestSlotStatus::Navigated);
        EXPECT_EQ(IsRequestForShownItem(2), c.forShown);
    }
    EXPECT_FALSE(IsRequestForShownItem(0));
    EXPECT_FALSE(IsRequestForShownItem(kRequestSlotCount + 1));
}

TEST_F(RequestStatusTest, TheListsRowsTellTheirRequestsAndTheSlotsLearnTheRows)
{
    ListRowsInOrder({{102, 7}, {103, 8}, {9, 12}});
    RunSlot(1, 103, 8, 0, 0, RequestSlotStatus::Navigated);
    // A row no longer on the list: it loses its row when the list is drawn.
    RunSlot(2, 104, 9, 0, 0, RequestSlotStatus::Importing);
    SlotAt(2).ListFlag = 3;
    // A free slot tells nothing, even for a listed row's codes.
    RunSlot(3, 9, 12, 0, 0, RequestSlotStatus::Free);
    Settings().ShowHints = false;
    Show(ScreenType::InternetSync);
    Settle();
    EXPECT_EQ(SlotAt(1).ListFlag, 1);
    EXPECT_EQ(SlotAt(2).ListFlag, -1);
    EXPECT_EQ(SlotAt(3).ListFlag, -1);

    SyncRecord row;
    row.SyncType = 103;
    row.Code1 = 8;
    QString text;
    ASSERT_TRUE(ListServices().RequestSlotStatusText(row, 5, false, text));
    EXPECT_EQ(text, GetResourceText(193, 4));
    EXPECT_EQ(SlotAt(1).ListFlag, 1);
    row.Code3 = 1;
    EXPECT_FALSE(ListServices().RequestSlotStatusText(row, 5, true, text));
    EXPECT_EQ(SlotAt(1).ListFlag, 1);
}

TEST_F(RequestStatusTest, AListRowShowsItsStatusInTheRowsOwnColour)
{
    ListRowsInOrder({{102, 7}, {103, 8}, {104, 9}});
    Settings().ShowHints = false;
    Settings().ColorDisplay = true;
    Settings().AlternateRowColors = true;
    Settings().ListRowColorIndex1 = 3;
    Settings().ListRowColorIndex2 = 6;
    RunSlot(1, 102, 7, 0, 0, RequestSlotStatus::Navigated);
    RunSlot(2, 103, 8, 0, 0, RequestSlotStatus::Navigated);
    // The third row's request is not drawn on the list.
    RunSlot(3, 104, 9, 0, 0, RequestSlotStatus::Navigated);
    Show(ScreenType::InternetSync);
    Settle();
    SlotAt(3).ListFlag = -1;
    ASSERT_EQ(SlotAt(1).ListFlag, 0);
    ASSERT_EQ(SlotAt(2).ListFlag, 1);
    const auto& colours = ListDrawing().ListRowColors;
    ASSERT_NE(colours[0], colours[1]);
    const QImage before = Main();

    for (const int n : {1, 2, 3}) {
        SlotAt(n).Status = RequestSlotStatus::Imported;
        ShowRequestStatus(n);
    }
    const QImage shown = Main();
    SaveWindowPicture(QStringLiteral("request_status_rows.png"));
    for (const int line : {0, 1}) {
        SCOPED_TRACE(line);
        const QRect cell = StatusCell(line);
        // Line 0 is an even row, line 1 an odd one.
        const QRgb background = Rgb(colours[line % 2 == 1 ? 0 : 1]);
        EXPECT_EQ(shown.pixel(cell.right() - 1, cell.top() + 1), background);
        EXPECT_EQ(shown.pixel(cell.left() + 1, cell.bottom()), background);
        EXPECT_NE(shown.copy(cell), before.copy(cell));
    }
    // The unlisted request drew nothing: no sync box on this list.
    EXPECT_EQ(shown.copy(StatusCell(2)), before.copy(StatusCell(2)));
    EXPECT_EQ(shown.copy(SyncBand()), before.copy(SyncBand()));

    // The list drawn again paints the same cells itself.
    Show(ScreenType::InternetSync);
    Settle();
    const QImage redrawn = Main();
    for (const int line : {0, 1}) {
        EXPECT_EQ(shown.copy(StatusCell(line)), redrawn.copy(StatusCell(line))) << line;
    }

    // Without row colours the cell is white again.
    Settings().AlternateRowColors = false;
    Show(ScreenType::InternetSync);
    Settle();
    SlotAt(2).Status = RequestSlotStatus::ReplyCaptured;
    ShowRequestStatus(2);
    const QRect cell = StatusCell(1);
    EXPECT_EQ(Main().pixel(cell.right() - 1, cell.top() + 1), Rgb(kWhite));
}

TEST_F(RequestStatusTest, TheSyncBoxShowsTheStatusOfTheRatesItIsFetching)
{
    ListFilters& f = ListFilterValues();
    f.RateCurrencyIDs = {5, 2};
    f.RatesSource = 3;
    Show(ScreenType::FinanceValues, 1);
    Settle();
    ASSERT_TRUE(IsSyncableView());
    const QImage before = Main();

    // The pair in the other order from another source is not this item.
    RunSlot(1, 101, 2, 5, 4, RequestSlotStatus::ReplyCaptured);
    ShowRequestStatus(1);
    EXPECT_EQ(Main(), before);

    RunSlot(1, 101, 2, 5, 3, RequestSlotStatus::ReplyCaptured);
    ShowRequestStatus(1);
    const QImage shown = Main();
    SaveWindowPicture(QStringLiteral("request_status_sync_box.png"));
    EXPECT_NE(shown.copy(SyncBand()), before.copy(SyncBand()));
    EXPECT_EQ(CurrencyLine().SyncTextX,
              Shell().ListWidth - MainWindow()->MainCanvas->TextWidth(GetResourceText(193, 7)) - 14);

    // The same as the currency line draws for an item in that state.
    ListServices().QuerySyncState = [] { return qint32(RequestSlotStatus::ReplyCaptured); };
    ShellServices().DrawCurrencyLine(CurrencyLine().CurrencyLineY, true);
    EXPECT_EQ(Main().copy(SyncBand()), shown.copy(SyncBand()));
}

TEST_F(RequestStatusTest, TheUploadPageShowsTheUploadsStatusOnItsTopLine)
{
    const QString status = GetResourceText(193, 7);
    const auto uploadPage = [this](const QStringList& lines) { OpenUploadPage(lines); };
    const auto topLine = [](const QImage& image) { return UploadTopLine(image); };

    // What the page draws itself with the status as its first line.
    uploadPage({status});
    const QImage expected = Detail();
    ShellServices().WizardFinished(true, false);
    Settle();

    uploadPage({GetResourceText(193, 60)});
    const QImage before = Detail();
    ASSERT_NE(topLine(before), topLine(expected));
    // Another request's status stays off the page.
    RunSlot(1, 9, 12, 0, 0, RequestSlotStatus::ReplyCaptured);
    ShowRequestStatus(1);
    EXPECT_EQ(Detail(), before);
    RunSlot(2, SiteRequestType::Upload, 0, 0, 0, RequestSlotStatus::ReplyCaptured);
    ShowRequestStatus(2);
    EXPECT_EQ(topLine(Detail()), topLine(expected));
    SaveWindowPicture(QStringLiteral("request_status_upload_line.png"));
}

TEST_F(RequestStatusTest, AFinishedSeriesRebuildsItsDashboardPanes)
{
    std::vector<QString> arranged;
    ShellServices().ArrangePanes = [&arranged](int page, int first, int last, bool redraw) {
        arranged.push_back(QStringLiteral("%1:%2-%3:%4").arg(page).arg(first).arg(last).arg(int(redraw)));
    };
    for (int pane = 1; pane <= kPanesPerPage; ++pane) {
        SetPaneDefinition(2, pane, PaneKind::Empty, 0, 0, 0, 0, 0, QString());
    }
    SetPaneDefinition(2, 2, PaneKind::InterestGraph, 8, 0, 0, 0, 0, QString());
    SetPaneDefinition(2, 3, PaneKind::InterestGrid, 8, 0, 0, 0, 0, QString());
    SetPaneDefinition(2, 5, PaneKind::IndexGrid, 7, 0, 0, 0, 0, QString());
    struct Case {
        const char* name;
        int view;
        qint32 type;
        quint8 status;
        std::vector<QString> arranged;
    };
    const Case cases[] = {
        {"interest finished", 2, 103, 50, {QStringLiteral("2:2-2:1"), QStringLiteral("2:3-3:1")}},
        {"interest failed", 2, 103, 59, {}},
        {"interest importing", 2, 103, 8, {}},
        {"index finished", 2, 102, 50, {QStringLiteral("2:5-5:1")}},
        {"bank lines finished", 2, 9, 50, {}},
        {"the classic view", 0, 103, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arranged.clear();
        MainWindow()->MainView = quint8(c.view);
        RunSlot(1, c.type, 8, 0, 0, c.status);
        ShowRequestStatus(1);
        EXPECT_EQ(arranged, c.arranged);
    }
    MainWindow()->MainView = 0;
}

TEST_F(RequestStatusTest, TheNotEditableMessageIsAnOkMessageWithTheUsualTitle)
{
    const auto panel = [this] {
        const QImage picture = MainWindow()->AboutCanvas->Surface().copy();
        EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 17));
        EXPECT_EQ(MessagePanel().MsgButtonCount, 1);
        CloseMessagePanel();
        Settle();
        return picture;
    };
    DetailServices().ShowNotEditableMessage();
    const QImage shown = panel();
    QString title = GetResourceText(62, 1);
    MyMsgGBox(GetResourceText(61, 17), 1, title, 0);
    EXPECT_EQ(panel(), shown);
}

// Under a right-to-left interface a request's status is drawn right-aligned
// in its list row's cell, right of the sync box (which moves to the left end
// of the band), and right-aligned on the upload page's top line.
TEST_F(RequestStatusTest, UnderAHebrewInterfaceTheStatusStandsAtTheRightOfItsPlace)
{
    table_test::CopyFixtureLanguage(QStringLiteral("Hebrew"));
    Settings().LanguageName = QStringLiteral("Hebrew");
    ApplyLanguageChange();
    Settle();
    // The new language's question on sorting the categories put aside.
    CloseMessagePanel();
    Settle();
    ASSERT_TRUE(FoundationUi().RightToLeftLayout);
    const QString captured = GetResourceText(193, 7);
    ASSERT_TRUE(captured.at(0).script() == QChar::Script_Hebrew) << captured.toStdString();
    const QRgb white = Rgb(kWhite);

    // The list row: right-aligned in its cell (at the list's left end).
    ListRowsInOrder({{102, 7}, {103, 8}});
    Settings().ShowHints = false;
    Settings().AlternateRowColors = false;
    RunSlot(1, 102, 7, 0, 0, RequestSlotStatus::Navigated);
    Show(ScreenType::InternetSync);
    Settle();
    ASSERT_EQ(SlotAt(1).ListFlag, 0);
    SlotAt(1).Status = RequestSlotStatus::ReplyCaptured;
    ShowRequestStatus(1);
    SaveWindowPicture(QStringLiteral("request_status_rows_rtl.png"));
    const QRect cell = StatusCellOf(0);
    ASSERT_EQ(cell.left(), 0);
    const QImage row = Main().copy(cell);
    const QRect rowInk = InkBounds(row, white);
    ASSERT_FALSE(rowInk.isEmpty());
    EXPECT_GE(rowInk.right(), cell.width() - 6);
    EXPECT_GT(rowInk.left(), cell.width() / 2);
    EXPECT_EQ(row, StatusCellDrawnWith(0, captured));

    // The sync box at the band's left end, the status right of it.
    ListFilters& f = ListFilterValues();
    f.RateCurrencyIDs = {1, 2};
    f.RatesSource = 3;
    Show(ScreenType::FinanceValues, 1);
    Settle();
    ASSERT_TRUE(IsSyncableView());
    RunSlot(1, 101, 2, 1, 3, RequestSlotStatus::ReplyCaptured);
    ShowRequestStatus(1);
    SaveWindowPicture(QStringLiteral("request_status_sync_box_rtl.png"));
    EXPECT_EQ(CurrencyLine().SyncBoxX, 2);
    EXPECT_EQ(CurrencyLine().SyncTextX, 15);
    const int textWidth = MainWindow()->MainCanvas->TextWidth(captured);
    const QRect band = SyncBand();
    const QImage indicator = Main().copy(0, band.top(), 15 + textWidth + 1, band.height());
    const QRect boxInk = InkBounds(indicator.copy(0, 0, 14, band.height()), white);
    const QRect textInk = InkBounds(indicator.copy(15, 0, textWidth + 1, band.height()), white);
    EXPECT_EQ(boxInk.left(), 2);
    EXPECT_EQ(boxInk.right(), 12);
    ASSERT_FALSE(textInk.isEmpty());
    EXPECT_GE(textInk.width(), textWidth - 3);
    // The upload page's top line: right-aligned.
    Show(ScreenType::Actions);
    Settle();
    OpenUploadPage({GetResourceText(193, 60)});
    RunSlot(2, SiteRequestType::Upload, 0, 0, 0, RequestSlotStatus::ReplyCaptured);
    ShowRequestStatus(2);
    SaveWindowPicture(QStringLiteral("request_status_upload_line_rtl.png"));
    const QImage line = UploadTopLine(Detail());
    const QRect lineInk = InkBounds(line, line.pixel(1, 1));
    ASSERT_FALSE(lineInk.isEmpty());
    EXPECT_GE(lineInk.right(), line.width() - 10);
    EXPECT_GT(lineInk.left(), line.width() / 2);
    ShellServices().WizardFinished(true, false);
    Settle();
}
