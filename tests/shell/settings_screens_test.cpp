// The Options and System Status screens end to end: opened through the real
// menu bar, their rows, the group filter, paging with the bottom bar and the
// keys, the row colours read back from the canvas, and the password row.
#include "program_fixture.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/startup_password.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lookups/personal_fields.h"
#include "shell/canvas_accessors.h"
#include "shell/list_drawing.h"
#include "shell/option_rows.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "platform/runtime/system_info.h"

#include <QTest>

#include <set>

namespace {

// Opens the two settings screens from the menu and compares the rows they should show with what
// was painted. RowOfGroup and StatusRow ask the row functions directly, while PageRows reads the
// ids that drawing left in ListPage, and LineBackground and Pixel read the canvas. The option
// group is shared state: RowOfGroup overwrites it at each call, and the next drawing uses whatever
// was left there. A test that changes settings draws again, by a menu choice, a button click or
// DrawSettingsScreen, before it reads pixels.
constexpr qint32 kWhite = 0xFFFFFF;

struct OptionRow {
    QString text;
    qint32 setting = 0;
    qint32 value = 0;
    qint32 section = 0;
    quint8 editor = 0;
    // A lone line break marks a row the group leaves out. Empty text is still a shown row, as the
    // password row is while no password is set.
    bool shown() const { return text != QStringLiteral("\r\n"); }
};

// Leaves OptionGroup set to the group asked for, so a test that draws afterwards draws that group.
// Group 0 stands for all groups.
OptionRow RowOfGroup(int row, qint32 group)
{
    ListFilterValues().OptionGroup = group;
    OptionRow r;
    GetOptionRow(row, r.text, r.setting, r.value, r.section, r.editor);
    return r;
}

QString StatusRow(int row)
{
    QString text;
    GetSystemStatusRow(row, text);
    return text;
}

}  // namespace

class SettingsScreenTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        // Wide enough for the Tools menu's title to stand on the bar.
        Window().resize(801, Window().height());
        Settle();
        Settings().ShowHints = false;
        PlaceholderShellCalls().clear();
    }

    OVCanvas& Canvas() { return *Window().MainCanvas; }
    void Choose(const char* item) { ChooseMenuItem(QString::fromLatin1(item)); }
    int Hints() const { return Settings().ShowHints ? 1 : 0; }
    // With hints on, the page's first line is a header, so 20 lines hold 19 data rows.
    int DataRowsPerPage() const { return ListPage().MaxRecInPage - Hints(); }
    // The rows painted on the page shown, in their order.
    std::vector<qint32> PageRows() const
    {
        const ListPageState& page = ListPage();
        // RowsPainted counts the header too, so only the start moves: with hints and 5 lines
        // painted, the ids at 1 to 4 are returned.
        return {page.RowRecordIds.begin() + Hints(), page.RowRecordIds.begin() + page.RowsPainted};
    }
    // The shown rows of the screen, all pages together.
    std::vector<qint32> ShownRows(int last, const std::function<bool(int)>& shown) const
    {
        std::vector<qint32> rows;
        for (int row = 1; row <= last; ++row) {
            if (shown(row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    std::vector<qint32> ShownOptionRows(qint32 group) const
    {
        return ShownRows(kOptionRowCount, [group](int row) { return RowOfGroup(row, group).shown(); });
    }
    // A click in the middle of bottom-bar button n.
    void ClickButton(int n)
    {
        // Nine bounds enclose eight buttons, button n lying between b[n - 1] and b[n]; with 17 and
        // 34 around button 2 the click goes to 25.
        const auto& b = Fonts().BottomBarBounds;
        ShellServices().ToolbarButtonClick((b[std::size_t(n - 1)] + b[std::size_t(n)]) / 2);
    }
    quint8 State(int button) const { return ListPage().ToolbarButtonStates[std::size_t(button)]; }
    // A pixel of line n near the right edge, where no text reaches.
    qint32 LineBackground(int line) { return Canvas().Pixel(Shell().ScreenSize.width() - 3, ListRowTop(line) + 1); }
};

TEST_F(SettingsScreenTest, TheToolsItemsShowTheirScreensFromTheFirstPage)
{
    ListPage().SettingsPage = 3;
    Choose("Options");
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::Options);
    EXPECT_EQ(ListPage().SettingsPage, 0);
    ASSERT_GT(ListPage().MaxRecInPage, 2);
    const std::vector<qint32> all = ShownOptionRows(0);
    ASSERT_EQ(all.size(), 116u);
    EXPECT_EQ(PageRows(), std::vector<qint32>(all.begin(), all.begin() + DataRowsPerPage()));
    EXPECT_TRUE(ListPage().BottomBarActive);
    // The name and value columns: row 1's yes/no is written right of x 150.
    const int y = ListRowTop(0) + 1;
    const qint32 ground = LineBackground(0);
    // Any pixel unlike the ground counts as ink. The row's first and last pixel lines are left
    // out, so a neighbour's edge cannot count.
    const auto inkBetween = [&](int x1, int x2) {
        for (int x = x1; x < x2; ++x) {
            for (int dy = 0; dy < ListRowHeight() - 2; ++dy) {
                if (Canvas().Pixel(x, y + dy) != ground) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inkBetween(0, 150));
    EXPECT_TRUE(inkBetween(152, Shell().ListWidth));

    ListPage().SettingsPage = 2;
    Choose("SystemStatus");
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::SystemStatus);
    EXPECT_EQ(ListPage().SettingsPage, 0);
    EXPECT_EQ(PageRows().front(), 1);
}

TEST_F(SettingsScreenTest, EachRowBelongsToItsGroups)
{
    // Row 1 is setting 10 in groups 0 and 4 and absent from 1. Rows 35, 103, 125 and 129 are
    // absent even from group 0, and row 0 and groups 11 and -1 must give nothing.
    const struct {
        qint32 group;
        int row;
        qint32 setting;  // 0: not shown in that group
    } cases[] = {
        {0, 1, 10},    {4, 1, 10},    {1, 1, 0},     {1, 8, 16},    {1, 13, 19},   {1, 96, 127},
        {2, 14, 25},   {2, 95, 126},  {2, 76, 101},  {3, 14, 0},    {3, 4, 12},    {3, 60, 80},
        {3, 93, 121},  {4, 72, 95},   {5, 28, 37},   {5, 127, 226}, {5, 14, 0},    {6, 43, 62},
        {6, 123, 220}, {7, 102, 200}, {7, 64, 84},   {8, 41, 60},   {8, 101, 132}, {9, 27, 27},
        {10, 117, 513}, {10, 104, 500}, {10, 27, 0}, {0, 35, 0},    {0, 103, 0},   {0, 125, 0},
        {0, 129, 0},   {0, 0, 0},     {11, 1, 0},    {-1, 1, 0},
    };
    for (const auto& c : cases) {
        const OptionRow r = RowOfGroup(c.row, c.group);
        EXPECT_EQ(r.setting, c.setting) << "group " << c.group << " row " << c.row;
        EXPECT_EQ(r.shown(), c.setting != 0) << "group " << c.group << " row " << c.row;
        // A row left out must not carry a value or section that a caller could take for a real
        // one.
        if (!r.shown()) {
            EXPECT_EQ(r.value, 0);
            EXPECT_EQ(r.section, 0);
        }
    }
}

TEST_F(SettingsScreenTest, TheKeyboardRowsAreSharedByTheDisplayAndKeyboardGroupsAlone)
{
    const std::vector<qint32> shared{30, 31, 53, 54};
    std::vector<qint32> inBoth;
    const std::vector<qint32> display = ShownOptionRows(2);
    const std::vector<qint32> keyboard = ShownOptionRows(5);
    // set_intersection needs both inputs sorted, which ShownRows ensures by walking upwards.
    std::set_intersection(display.begin(), display.end(), keyboard.begin(), keyboard.end(),
                          std::back_inserter(inBoth));
    EXPECT_EQ(inBoth, shared);
    // Every row but these lies in exactly one group.
    for (int row = 1; row <= kOptionRowCount; ++row) {
        int groups = 0;
        for (qint32 g = 1; g <= 10; ++g) {
            groups += RowOfGroup(row, g).shown() ? 1 : 0;
        }
        const bool isShared = std::find(shared.begin(), shared.end(), row) != shared.end();
        // Row 1 is found once, row 30 twice, and row 35, absent from group 0, in no group.
        EXPECT_EQ(groups, RowOfGroup(row, 0).shown() ? (isShared ? 2 : 1) : 0) << row;
    }
}

TEST_F(SettingsScreenTest, GroupRowCountsMatchTheRowsTheGroupsShow)
{
    // Groups 1 to 10 add up to 120, which is the 116 of group 0 plus the four rows shared by
    // groups 2 and 5. Entry 11 is a group that does not exist.
    const int expected[] = {116, 16, 35, 22, 5, 11, 3, 7, 6, 1, 14, 0};
    for (qint32 group = 0; group <= 11; ++group) {
        EXPECT_EQ(OptionsGroupRowCount(group), expected[group]) << group;
        EXPECT_EQ(int(ShownOptionRows(group).size()), group <= 10 ? expected[group] : 0) << group;
    }
}

TEST_F(SettingsScreenTest, RowsShowTheirValuesByKind)
{
    SettingsState& s = Settings();
    s.AskConfirmPaymentMark = true;
    s.ConfirmDelete = false;
    s.AnalysisMarginPercent = 10;
    s.OptionsCountryID = 0;
    s.TextMatchLimit = 40;
    s.ExportPeriodStart = DateSerial(2026, 3, 1);
    s.NewRecordPresetText = QStringLiteral("Groceries");
    s.WeeklyDayOff = 6;
    // A Choice row usually shows the entry of its section that value names, as row 4 does with
    // entry 10 of 512. Rows 13, 60 and 73 do not: row 60 holds -2 but shows entry 2, and row 73
    // takes its text from 188 though its section is 499. The other editors have section 0.
    const struct {
        int row;
        QString text;
        qint32 value;
        qint32 section;
        quint8 editor;
    } cases[] = {
        {1, GetResourceText(188, 1), 1, 188, OptionEditor::Choice},
        {3, GetResourceText(188, 2), 2, 188, OptionEditor::Choice},
        {4, GetResourceText(512, 10), 10, 512, OptionEditor::Choice},
        {7, GetResourceText(515, 1), 1, 515, OptionEditor::Choice},
        {12, GetResourceText(518, 6), 6, 518, OptionEditor::Choice},
        {13, GetResourceText(61, 7), 0, 49, OptionEditor::Choice},
        {26, QStringLiteral("Groceries"), 0, 0, OptionEditor::TextPreset},
        {60, GetResourceText(188, 2), -2, 188, OptionEditor::Choice},
        {73, GetResourceText(188, 2), 2, 499, OptionEditor::Choice},
        {89, GetResourceText(188, 2), 2, 188, OptionEditor::Choice},
        {93, QStringLiteral("40%"), 40, 0, OptionEditor::Number},
        {100, FormatDate(DateSerial(2026, 3, 1)), qint32(DateSerial(2026, 3, 1)), 0, OptionEditor::Date},
    };
    for (const auto& c : cases) {
        const OptionRow r = RowOfGroup(c.row, 0);
        EXPECT_EQ(r.text, c.text) << c.row;
        // An empty resource text would match itself above, so it is ruled out here.
        EXPECT_FALSE(r.text.isEmpty()) << c.row;
        EXPECT_EQ(r.value, c.value) << c.row;
        EXPECT_EQ(r.section, c.section) << c.row;
        EXPECT_EQ(r.editor, c.editor) << c.row;
    }
}

TEST_F(SettingsScreenTest, EveryShownRowHasANameAndItsDefaultChoiceAText)
{
    for (const int row : ShownOptionRows(0)) {
        EXPECT_FALSE(GetResourceText(10, row).isEmpty()) << row;
    }
    for (int row = 1; row <= kSystemStatusRowCount; ++row) {
        // Row 5 is not shown on the screen and needs no name.
        if (row != 5) {
            EXPECT_FALSE(GetResourceText(11, row).isEmpty()) << row;
        }
    }
}

TEST_F(SettingsScreenTest, ThePasswordRowNeverGivesThePasswordOut)
{
    // Without a password the row stays in its group but has empty text, so the mask also tells
    // that one is set.
    ASSERT_TRUE(SetStartupPassword(QString()));
    const OptionRow none = RowOfGroup(43, 6);
    EXPECT_TRUE(none.shown());
    EXPECT_TRUE(none.text.isEmpty());

    for (const QString& password : {QStringLiteral("x"), QStringLiteral("correct horse battery staple")}) {
        ASSERT_TRUE(SetStartupPassword(password));
        const QString stored = Settings().StartupPassword;
        // contains() is true for an empty text, so the check against the stored form needs
        // something in it.
        ASSERT_FALSE(stored.isEmpty());
        const OptionRow r = RowOfGroup(43, 6);
        EXPECT_EQ(r.setting, 62);
        EXPECT_EQ(r.text, PasswordMaskText()) << "the mask does not follow the length";
        EXPECT_FALSE(r.text.contains(password));
        EXPECT_FALSE(r.text.contains(stored));
        EXPECT_EQ(r.value, 0);
        EXPECT_EQ(r.editor, OptionEditor::MaskedText);
    }
}

TEST_F(SettingsScreenTest, SystemStatusShowsEighteenRowsOfFacts)
{
    // A fixed identifier makes rows 6 and 19 independent of the computer the test runs on.
    const QByteArray id("0123456789abcdef0123456789abcdef");
    platform::SetMachineIdSource([id] { return id; });
    // A wrong count planted beforehand: row 9 shows 0 only if opening the screen counts again.
    SettingsScreens().PaymentsCount = 99;
    Choose("SystemStatus");
    // The counts are taken anew as the screen opens.
    EXPECT_EQ(StatusRow(9), QStringLiteral("0"));
    EXPECT_EQ(StatusRow(10), QStringLiteral("0"));

    const std::vector<qint32> rows = ShownRows(kSystemStatusRowCount, [](int row) {
        return StatusRow(row) != QStringLiteral("\r\n");
    });
    EXPECT_EQ(rows.size(), std::size_t(kSystemStatusShownRows));
    EXPECT_EQ(std::find(rows.begin(), rows.end(), 5), rows.end());
    EXPECT_EQ(StatusRow(1), QStringLiteral("4.60"));
    EXPECT_EQ(StatusRow(4), QString::fromLatin1(qVersion()));
    EXPECT_EQ(StatusRow(7), GetWindowsUserName());
    EXPECT_EQ(StatusRow(8), CountActions());
    EXPECT_EQ(StatusRow(13), CountCategories());
    EXPECT_EQ(StatusRow(17), FormatDate(DateSerial(2039, 12, 31)));
    EXPECT_EQ(StatusRow(17), StatusRow(18));
    // Dates not set yet show nothing, not the serial that stands for none.
    Settings().TermsAcceptedDate = EmptyDate;
    Settings().DataVersionDate = 0;
    EXPECT_EQ(StatusRow(3), QString());
    EXPECT_EQ(StatusRow(2), QString());
    Settings().TermsAcceptedDate = DateSerial(2026, 3, 5);
    EXPECT_TRUE(StatusRow(3).contains(QStringLiteral("26"))) << StatusRow(3).toStdString();

    // The machine rows are numbers derived from the identifier, not the
    // identifier, and the same on every opening.
    const QString serial = StatusRow(6);
    const QString hardware = StatusRow(19);
    // toULongLong reports success only when the whole text is a number. The identifier begins with
    // 0123456789, so a number copied out of those digits would be found by contains().
    for (const QString& number : {serial, hardware}) {
        bool isNumber = false;
        number.toULongLong(&isNumber);
        EXPECT_TRUE(isNumber) << number.toStdString();
        EXPECT_FALSE(QString::fromLatin1(id).contains(number));
        EXPECT_FALSE(number.contains(QString::fromLatin1(id.left(8))));
    }
    EXPECT_NE(serial, hardware);
    // The runtime library's device numbers are the same hash.
    EXPECT_EQ(serial, platform::DeviceSerialNumber());
    EXPECT_EQ(hardware, QString::number(platform::HardwareNumber()));
    EXPECT_EQ(StatusRow(6), serial);
    platform::SetMachineIdSource([] { return QByteArray("another machine"); });
    // The row is worked out at each request, so a new source shows without opening the screen
    // again.
    EXPECT_NE(StatusRow(6), serial);

    // Paging does not count again.
    SettingsScreens().PaymentsCount = 5;
    // A recount would turn the planted 5 back into 0.
    ClickButton(7);
    EXPECT_EQ(StatusRow(9), QStringLiteral("5"));
}

TEST_F(SettingsScreenTest, APageHoldsTheRowsPerPageAndTheButtonsFollowThePage)
{
    for (const bool hints : {false, true}) {
        SCOPED_TRACE(hints);
        Settings().ShowHints = hints;
        Choose("Options");
        const int perPage = DataRowsPerPage();
        const std::vector<qint32> all = ShownOptionRows(0);
        // Pages count from 0, and the 1 taken off keeps a full last page from adding an empty one:
        // at 29 rows a page, 115 / 29 is 3, while 116 / 29 would give 4.
        const int last = (int(all.size()) - 1) / perPage;
        // Three pages at least: page 1 then is full, which the range compared below needs, and has
        // pages on both sides.
        ASSERT_GT(last, 1);
        EXPECT_EQ(int(PageRows().size()), perPage);
        EXPECT_EQ(ListPage().RowsPainted, ListPage().MaxRecInPage);
        EXPECT_EQ(State(1), 2);
        EXPECT_EQ(State(2), 2);
        EXPECT_EQ(State(7), 0);
        EXPECT_EQ(State(8), 0);

        ClickButton(7);
        EXPECT_EQ(ListPage().SettingsPage, 1);
        EXPECT_EQ(PageRows(), std::vector<qint32>(all.begin() + perPage, all.begin() + 2 * perPage));
        EXPECT_EQ(State(1), 0);
        EXPECT_EQ(State(2), 0);

        ClickButton(8);
        EXPECT_EQ(ListPage().SettingsPage, last);
        EXPECT_EQ(PageRows(), std::vector<qint32>(all.begin() + last * perPage, all.end()));
        EXPECT_EQ(State(7), 2);
        EXPECT_EQ(State(8), 2);
        // The next-page buttons are disabled: a click on them does nothing.
        ClickButton(7);
        EXPECT_EQ(ListPage().SettingsPage, last);

        ClickButton(2);
        EXPECT_EQ(ListPage().SettingsPage, last - 1);
        ClickButton(1);
        EXPECT_EQ(ListPage().SettingsPage, 0);
        ClickButton(2);
        EXPECT_EQ(ListPage().SettingsPage, 0);
    }
}

TEST_F(SettingsScreenTest, TheArrowKeysPageAndAnInactiveBarDoesNot)
{
    Choose("SystemStatus");
    const int perPage = DataRowsPerPage();
    ASSERT_LT(perPage, kSystemStatusShownRows);
    QTest::keyClick(Window().MainCanvas, Qt::Key_Right);
    EXPECT_EQ(ListPage().SettingsPage, 1);
    const std::vector<qint32> rows =
        ShownRows(kSystemStatusRowCount, [](int row) { return StatusRow(row) != QStringLiteral("\r\n"); });
    // Row 5 is skipped, so the number expected comes from the shown rows and not from perPage + 1.
    EXPECT_EQ(PageRows().front(), rows[std::size_t(perPage)]);
    QTest::keyClick(Window().MainCanvas, Qt::Key_Left);
    EXPECT_EQ(ListPage().SettingsPage, 0);

    // Button 7 itself is on here; the inactive bar alone must stop the click.
    ListPage().BottomBarActive = false;
    ClickButton(7);
    EXPECT_EQ(ListPage().SettingsPage, 0);
    ListPage().BottomBarActive = true;
    // Outside the bar's buttons nothing happens.
    ShellServices().ToolbarButtonClick(Fonts().BottomBarBounds[8] + 5);
    EXPECT_EQ(ListPage().SettingsPage, 0);
}

TEST_F(SettingsScreenTest, TheButtonUnderXFollowsTheBarsBounds)
{
    // A bar whose button 4 has room: its area acts as button 5.
    Fonts().BottomBarBounds = {0, 17, 34, 57, 80, 103, 126, 143, 363};
    // A bound belongs to the button on its right: 16 is button 1, 17 is button 2. Button 4's
    // stretch, 57 to 79, answers 5. The last bound, 363, and -1 lie outside and give 0.
    const struct {
        int x;
        int button;
    } cases[] = {{0, 1}, {16, 1}, {17, 2}, {56, 3}, {57, 5}, {79, 5}, {80, 5},
                 {103, 6}, {126, 7}, {143, 8}, {362, 8}, {363, 0}, {-1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ToolbarButtonAt(c.x), c.button) << c.x;
    }
}

TEST_F(SettingsScreenTest, TheLastPageFollowsTheGroupShown)
{
    Choose("Options");
    const int perPage = DataRowsPerPage();
    const struct {
        qint32 group;
        int rows;
    } cases[] = {{0, 116}, {2, 35}, {10, 14}, {9, 1}};
    for (const auto& c : cases) {
        ListFilterValues().OptionGroup = c.group;
        ListPage().SettingsPage = 0;
        // Drawing sets the button states for the new group. Without it button 8 could still be
        // disabled from the last page of the group before, and the click would do nothing.
        DrawSettingsScreen(false);
        ClickButton(8);
        // With 20 rows a page, 35 rows give 34 / 20, page 1, and the single row of group 9 gives
        // page 0.
        EXPECT_EQ(ListPage().SettingsPage, (c.rows - 1) / perPage) << c.group;
        EXPECT_FALSE(PageRows().empty()) << c.group;
        EXPECT_EQ(PageRows().back(), ShownOptionRows(c.group).back()) << c.group;
    }
    // A page beyond a smaller group is shown as its last page.
    ListFilterValues().OptionGroup = 0;
    ListPage().SettingsPage = 0;
    DrawSettingsScreen(false);
    ClickButton(8);
    ListFilterValues().OptionGroup = 6;
    // Drawing itself corrects SettingsPage: group 6 has three rows, so the page left from group 0
    // falls back to 0.
    DrawSettingsScreen(false);
    EXPECT_EQ(ListPage().SettingsPage, 0);
    EXPECT_EQ(PageRows(), (std::vector<qint32>{32, 43, 123}));
}

TEST_F(SettingsScreenTest, ShowOptionsAtOptionLandsOnThePageOfTheRow)
{
    Choose("Options");
    const int perPage = DataRowsPerPage();
    const std::vector<qint32> all = ShownOptionRows(0);
    for (const int row : {1, 60, 117, 128}) {
        ShowOptionsAtOption(row);
        const auto at = std::find(all.begin(), all.end(), row);
        ASSERT_NE(at, all.end());
        // The page follows from the place among the shown rows, not from the row number, as rows
        // left out, such as 35, shift those after them.
        EXPECT_EQ(ListPage().SettingsPage, int(at - all.begin()) / perPage) << row;
        const std::vector<qint32> page = PageRows();
        EXPECT_NE(std::find(page.begin(), page.end(), row), page.end()) << row;
    }
    // A row the group does not show ends on the group's last page.
    ListFilterValues().OptionGroup = 10;
    ShowOptionsAtOption(126);
    EXPECT_EQ(ListPage().SettingsPage, (14 - 1) / perPage);
}

TEST_F(SettingsScreenTest, RowColoursFollowTheColourDisplaySetting)
{
    SettingsState& s = Settings();
    const ChartColorTable& chart = Shell().ChartColors;
    s.AlternateRowColors = true;
    s.ListRowColorIndex1 = 3;
    s.ListRowColorIndex2 = 5;

    s.ColorDisplay = true;
    Choose("Options");
    EXPECT_EQ(ListDrawing().ListRowColors[0], chart[3]);
    EXPECT_EQ(ListDrawing().ListRowColors[1], chart[5]);
    EXPECT_EQ(LineBackground(0), chart[5]);
    EXPECT_EQ(LineBackground(1), chart[3]);
    EXPECT_EQ(LineBackground(2), chart[5]);

    // Without colours the first row colour is light grey, the second stays,
    // and the rows are not painted.
    s.ColorDisplay = false;
    // The click is what repaints; the row colours are worked out again while drawing.
    ClickButton(7);
    EXPECT_EQ(ListDrawing().ListRowColors[0], 0xC0C0C0);
    EXPECT_EQ(ListDrawing().ListRowColors[1], chart[5]);
    EXPECT_EQ(LineBackground(0), kWhite);
    EXPECT_EQ(LineBackground(1), kWhite);

    // The header row takes the header colour.
    s.ColorDisplay = true;
    s.ShowHints = true;
    s.HeaderRowColorIndex = 2;
    ClickButton(1);
    EXPECT_EQ(LineBackground(0), chart[2]);
    EXPECT_EQ(LineBackground(1), chart[3]);
}

TEST_F(SettingsScreenTest, TheScreensAsPictures)
{
    Settings().ShowHints = true;
    Settings().ColorDisplay = true;
    Settings().AlternateRowColors = true;
    Choose("Options");
    SaveWindowPicture(QStringLiteral("options-screen.png"));
    EXPECT_EQ(LineBackground(0), Shell().ChartColors[std::size_t(Settings().HeaderRowColorIndex)]);
    Choose("SystemStatus");
    SaveWindowPicture(QStringLiteral("system-status-screen.png"));
    EXPECT_EQ(PageRows().front(), 1);
}

TEST_F(SettingsScreenTest, CellTextsStayInTheirColumnAndMirrorRightToLeft)
{
    Choose("Options");
    // Separator lines would be counted as ink.
    Settings().ColumnSeparatorLines = false;
    const int width = Shell().ListWidth;
    const QString longText(60, QLatin1Char('W'));
    // The leftmost and rightmost x of ink on line 1 (-1 when none).
    const auto inkSpan = [this, width] {
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            for (int y = ListRowTop(1); y < ListRowTop(2); ++y) {
                if (Canvas().Pixel(x, y) != kWhite) {
                    // first is set once, while last moves on with x; one inked pixel settles a
                    // pixel column, hence the break.
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return std::pair{first, last};
    };
    // Column 0 covers 0 to 100 and column 1 the rest. Mirrored in a list 800 wide, column 0 covers
    // 700 to 800 and column 1 covers 0 to 700.
    const struct {
        bool rightToLeft;
        int column;
        QString text;
        bool rightAlign;
        int from, to;  // the ink lies within [from, to)
    } cases[] = {
        {false, 0, longText, false, 0, 100},
        {false, 1, longText, false, 100, width},
        {true, 0, longText, false, width - 100, width},
        {true, 1, longText, false, 0, width - 100},
        // A short value pushed to the right end of its column.
        {false, 1, QStringLiteral("7"), true, width - 20, width},
        {true, 0, QStringLiteral("7"), true, width - 20, width},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rightToLeft << " column " << c.column << " " << c.text.size());
        ClearListArea();
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        ListDrawing().ColumnX = {0, 100};
        ListDrawing().ColumnCount = 2;
        ListDrawing().PaintRow = 1;
        ListDrawing().CellTextColor = 0;
        DrawCellText(c.column, c.text, c.rightAlign);
        const auto [first, last] = inkSpan();
        ASSERT_GE(first, 0);
        EXPECT_GE(first, c.from);
        EXPECT_LT(last, c.to);
    }
    // The layout flag is shared and would mirror later drawing.
    FoundationUi().RightToLeftLayout = false;
}

TEST_F(SettingsScreenTest, TheSelectedRowIsHighlightedAgainOnlyWhereItStands)
{
    Settings().ColorDisplay = false;
    Choose("Options");
    const qint32 ground = LineBackground(2);
    ListPage().SelectedCount = 1;
    // SelectedRow is the line on the page, counted from 0, not the row's number.
    ListPage().SelectedRow = 2;
    DrawSettingsScreen(false);
    // The highlight inverts the ground: white 0xFFFFFF becomes 0.
    EXPECT_EQ(LineBackground(2), ground ^ 0xFFFFFF);
    EXPECT_EQ(LineBackground(1), ground);
    // On the next page line 2 holds another row.
    ClickButton(7);
    EXPECT_EQ(LineBackground(2), ground);
}

TEST_F(SettingsScreenTest, TheToolsPictureStandsAtTheBottomOfTheListArea)
{
    Settings().ColorDisplay = false;
    Settings().ShowScreenPictures = true;
    const int width = Shell().ScreenSize.width();
    // Pixel gives red in the lowest byte, so the QColor(255, 0, 0) below reads back as 0x0000FF.
    const qint32 red = 0x0000FF;
    // 10 fits in the list area; 2000 is taller and has to be cut at its top.
    for (const int height : {10, 2000}) {
        SCOPED_TRACE(height);
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        // The picture is captured by value, so the function keeps its own after this pass of the
        // loop ends. Screens other than Options get a null image.
        ShellServices().ScreenPicture = [picture](qint32 screen, int& margin) {
            margin = 0;
            return screen == ShellScreen::Options ? picture : QImage();
        };
        Choose("Options");
        const int bottom = Shell().WorkHeight - ListPage().ListSpareHeight;
        const int listTop = LayoutMetrics().ListTop;
        EXPECT_EQ(Canvas().Pixel(width - 3, bottom - 1), red);
        // The picture's top row is bottom - 10 for the small one; for the tall one bottom - 2000
        // lies above the list, so listTop is taken.
        EXPECT_EQ(Canvas().Pixel(width - 3, std::max(listTop, bottom - height)), red);
        // Nothing above the picture, nor above the list area when it is cut.
        EXPECT_NE(Canvas().Pixel(width - 3, std::max(listTop, bottom - height) - 2), red);
        Choose("SystemStatus");
        // The status screen has no picture, so the red from Options must be gone.
        EXPECT_NE(Canvas().Pixel(width - 3, bottom - 1), red);
    }
}
