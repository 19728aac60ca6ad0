// The list screens in the real program: a screen chosen from the menu is
// walked by the draw loop, paged with the page commands, and its toolbar's
// page buttons follow the list's ends.
#include "program_fixture.h"

#include "lists/draw_loop.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"

#include <QFileInfo>
#include <QImage>

#include <functional>

namespace {

namespace db = AFCoreDatabase;

// Runs the started program's list and settings screens through menu choices and page commands,
// then checks the recorded row paints, the toolbar states and the canvas pixels against what the
// tables hold. The list tests put persons in the table before the screen is chosen, because that
// choice draws the list. The recorded list calls are shared by the whole program, so they are
// cleared just before an action whose rows are to be counted.
class ListsProgramTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    // Persons 1..n, named in ID order, in the data folder's table.
    void AddPersons(int n)
    {
        ASSERT_TRUE(OpenPersonsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().PersonsHandle;
        for (int id = 1; id <= n; ++id) {
            ASSERT_TRUE(db::AddNew(h));
            db::SetField(h, 0, id);
            // The number is padded to three digits so that text order equals ID order: "Person
            // 002" sorts before "Person 010", which holds up to 999.
            db::SetField(h, 4, QStringLiteral("Person %1").arg(id, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        ClosePersonsDatabase();
    }

    // The persons the list's rows came from, read back from the row painter.
    QList<qint32> PaintedPersons()
    {
        QList<qint32> ids;
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == QStringLiteral("DrawListRow")) {
                ids << call.recordId;
            }
        }
        // Emptied after reading, so the next call returns just the rows painted since this one.
        RecordedListCalls().clear();
        return ids;
    }

    QString ToolbarStates() const
    {
        QString states;
        // Button b lands at character b - 1, so left(2) holds buttons 1 and 2 and mid(6) holds
        // buttons 7 and 8. In the checks below "0" stands for on and "2" for off.
        for (int b = 1; b <= 8; ++b) {
            states += QString::number(ListPage().ToolbarButtonStates[std::size_t(b)]);
        }
        return states;
    }
};

TEST_F(ListsProgramTest, PersonsScreenFromTheMenuPagesThroughItsRecords)
{
    // The start-up set the rows per page from the list's height.
    const int perPage = ListPage().MaxRecInPage;
    ASSERT_GE(perPage, 2);
    // The rows that fit the height are capped at kMaxRecInPage, whichever is smaller.
    EXPECT_EQ(perPage, std::min<int>(kMaxRecInPage, CalcRowsInHeight(LayoutMetrics().ListBottom)));
    // What the whole rows leave over: a work height of 500, a list top of 60 and 21 rows of 20
    // would leave 20.
    EXPECT_EQ(ListPage().ListSpareHeight,
              Shell().WorkHeight - perPage * LayoutMetrics().RowMetrics[0] - LayoutMetrics().ListTop);
    const int dataRows = DataRowsPerPage();
    // One full page and a short one of three rows, so a single page command reaches the end. With
    // 10 data rows this makes 13 persons, 10 on the first page and 3 on the second.
    AddPersons(dataRows + 3);
    RecordedListCalls().clear();
    ChooseMenuItem(QStringLiteral("Persons"));
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Persons);
    const QList<qint32> first = PaintedPersons();
    ASSERT_EQ(first.size(), dataRows);
    // RowsPainted also counts the rows above the first data row, which PaintedPersons does not
    // report.
    EXPECT_EQ(ListPage().RowsPainted, FirstDataRow() + dataRows);
    // First page: back buttons off, forward buttons on.
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("22"));
    EXPECT_EQ(ToolbarStates().mid(6), QStringLiteral("00"));
    SaveWindowPicture(QStringLiteral("lists_persons_first_page.png"));

    NextPageCommand();
    Settle();
    const QList<qint32> second = PaintedPersons();
    EXPECT_EQ(second.size(), 3);
    EXPECT_TRUE(ListsState().ListAtEnd);
    // Back buttons on, forward buttons off (4 and 6 are the screen's own).
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("00"));
    EXPECT_EQ(ToolbarStates().mid(6), QStringLiteral("22"));
    // The short page must hold new records only, not be filled up with rows already shown.
    for (qint32 id : second) {
        EXPECT_FALSE(first.contains(id));
    }
    PreviousPageCommand();
    Settle();
    EXPECT_EQ(PaintedPersons(), first);
    EXPECT_EQ(ToolbarStates().left(2), QStringLiteral("22"));
    LastPageCommand();
    Settle();
    // Jumping to the end from the first page must give the same three rows as paging there, not
    // the last full page's worth of records.
    EXPECT_EQ(PaintedPersons(), second);
    SaveWindowPicture(QStringLiteral("lists_persons_last_page.png"));
}

TEST_F(ListsProgramTest, ListAreaIsClearedBeforeTheRowsAndTheTipFollowsItsDraw)
{
    AddPersons(2);
    FrmMain& w = Window();
    const LayoutMetricsState& m = LayoutMetrics();
    // Something left in the list area from before.
    w.MainCanvas->SetBrushColor(0x0000FF);
    w.MainCanvas->SetPenColor(0x0000FF);
    // Below the rows the list paints (and its header row).
    const int y = m.ListTop + 5 * m.RowMetrics[0] + 2;
    w.MainCanvas->DrawRectangle(0, y, 20, 6);
    ChooseMenuItem(QStringLiteral("Persons"));
    // The point lies inside the 20 by 6 rectangle drawn above, and the mask keeps just the three
    // colour bytes.
    EXPECT_EQ(w.MainCanvas->Pixel(5, y + 2) & 0xFFFFFF, 0xFFFFFF);
    // The two draws, 0.049 and 0.05, stand on either side of the tip's limit. The screen is chosen
    // again between them so the second picture starts from a freshly drawn list.
    ListsState().RandomNumber = [] { return 0.049; };
    ShowRandomTip();
    const QImage tipShown = w.MainCanvas->Surface();
    ListsState().RandomNumber = [] { return 0.05; };
    ChooseMenuItem(QStringLiteral("Persons"));
    ShowRandomTip();
    EXPECT_NE(tipShown, w.MainCanvas->Surface());
}

TEST_F(ListsProgramTest, ScreenPictureStandsCentredAtTheBottomOfTheListArea)
{
    // A single row keeps the list short, away from the bottom where the picture is compared.
    AddPersons(1);
    ChooseMenuItem(QStringLiteral("Persons"));
    const QImage picture(DataStore().ProgramFolder + QStringLiteral("/ScreenPicture8.png"));
    ASSERT_FALSE(picture.isNull());
    // Half the free width goes to each side: a screen 800 wide and a picture 200 wide give 300.
    // The bottom edge stands above the spare height, so 600 - 150 - 10 gives a top of 440.
    const int left = (Shell().ScreenSize.width() - picture.width()) / 2;
    const int top = Shell().WorkHeight - picture.height() - ListPage().ListSpareHeight;
    ASSERT_GE(top, LayoutMetrics().ListTop);
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // QRgb keeps red in the high byte and the canvas keeps blue there, so red and blue
            // change places: 0xFF8000 in the picture is expected as 0x0080FF.
            const qint32 expected = qBlue(p) << 16 | qGreen(p) << 8 | qRed(p);
            ASSERT_EQ(Window().MainCanvas->Pixel(left + x, top + y) & 0xFFFFFF, expected) << x << "," << y;
            drawn += expected != 0xFFFFFF ? 1 : 0;
        }
    }
    // An all-white picture would match an empty list area, so enough coloured pixels must have
    // been compared.
    EXPECT_GT(drawn, 100);
    SaveWindowPicture(QStringLiteral("lists_persons_picture.png"));
    // Switched off, the list area stays white there.
    Settings().ShowScreenPictures = false;
    ChooseMenuItem(QStringLiteral("Persons"));
    EXPECT_EQ(Window().MainCanvas->Pixel(left + picture.width() / 2, top + picture.height() / 2) & 0xFFFFFF,
              0xFFFFFF);
}

}  // namespace

TEST_F(ListsProgramTest, PageCommandsOnTheSettingsScreensMoveTheirPageAndDrawNoList)
{
    OptionsClick();
    // The steps go up to page 2, counted from 0.
    ASSERT_GE(SettingsLastPage(), 2);
    RecordedListCalls().clear();
    struct Step {
        const char* name;
        std::function<void()> command;
        int page;
    };
    // Each expected page builds on the step before it, starting from page 0, so the order of the
    // steps matters.
    const Step steps[] = {
        {"next", [] { NextPageCommand(); }, 1},
        {"next again", [] { NextPageCommand(); }, 2},
        {"previous", [] { PreviousPageCommand(); }, 1},
        {"first", [] { ShowFirstPage(); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.command();
        EXPECT_EQ(ListPage().SettingsPage, step.page);
    }
    EXPECT_TRUE(PaintedPersons().isEmpty());
}

TEST_F(ListsProgramTest, AFinanceItemWithoutValuesStartsItsSeriesTable)
{
    // The chosen item supplies the number in the file name, 7 becoming "0007".
    ShellServices().ChosenFinanceItem = [](int) { return 7; };
    Shell().CurrentScreenType = ScreenType::FinanceValues;
    const QString prefixes[] = {QStringLiteral("I"), QStringLiteral("H"), QStringLiteral("S"), QStringLiteral("G")};
    for (quint8 sub = 2; sub <= 5; ++sub) {
        SCOPED_TRACE(sub);
        Shell().CurrentScreenSubType = sub;
        // Subtypes start at 2, hence the shift: 2 gives I0007.pdb and 5 gives G0007.pdb.
        const QString file = DataStore().DataFolder + QLatin1Char('/') + prefixes[sub - 2] + QStringLiteral("0007.pdb");
        // The table must be absent first, or the open below would prove nothing about starting
        // one.
        ASSERT_FALSE(QFileInfo::exists(file));
        bool ok = false;
        OpenScreenTables(0, OpenModeReadWrite, ok);
        EXPECT_TRUE(ok);
        // A handle other than 0 with no records in it shows that a new, empty table was opened.
        EXPECT_NE(CursorTable()[0], 0);
        EXPECT_EQ(db::RecordCount(CursorTable()[0]), 0);
        CloseScreenTables();
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}
