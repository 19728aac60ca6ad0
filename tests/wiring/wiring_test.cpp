// The list screens and the detail editor joined as the program runs them:
// what the user does on a list reaches the detail window and back.
#include "program_fixture.h"

#include "wiring/layer_wiring.h"

#include "bars_test_support.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "language/language_state.h"
#include "lists/date_selection.h"
#include "lists/lists_state.h"
#include "lists/row_selection.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/shell_state.h"

#include <algorithm>

#include <QListWidget>

namespace {

namespace db = AFCoreDatabase;

// Runs the list screens and the detail window together, with the program's own layers installed in
// place of a fixture's. Each test first sets up what a list screen works from, table records, row
// state or period settings, then acts on the list and checks the shared state that the detail
// window or the settings hold afterwards. Rows are addressed by their index in the row arrays of
// ListsState.
class WiringTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
};

TEST_F(WiringTest, TwoQuickPressesOnAPersonOpenItInTheDetailWindow)
{
    ASSERT_TRUE(OpenPersonsDatabase(OpenModeReadWrite));
    const db::Handle h = DataStore().PersonsHandle;
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(db::AddNew(h));
        // Field 0 becomes 10, 20 and 30, so a person's number cannot be confused with the row or
        // the loop count.
        db::SetField(h, 0, id * 10);
        db::SetField(h, 4, QStringLiteral("Person %1").arg(id));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    ClosePersonsDatabase();
    ChooseMenuItem(QStringLiteral("Persons"));
    ASSERT_GE(ListPage().RowsPainted, 3);
    ASSERT_FALSE(Window().DetailedCanvas->isVisible());

    PressOnListRow(1, 1);
    // Must stay shorter than the double-press wait; once that is over, the first press counts as a
    // single one.
    timers_.Advance(100);
    PressOnListRow(1, 1);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    // The window holds the person the row shows.
    ASSERT_TRUE(OpenPersonsDatabase(OpenModeRead));
    // The row keeps the table's record ID, not the person's number, so the number is read from
    // field 0 of that record.
    ASSERT_TRUE(db::GoToRecordID(DataStore().PersonsHandle, ListsState().RowRecordID[1]));
    const qint32 shownId = db::GetField(DataStore().PersonsHandle, 0).toInt();
    ClosePersonsDatabase();
    // Without this, an empty buffer and a failed read would agree on 0.
    EXPECT_NE(shownId, 0);
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Person.PersonID, shownId);
    // The window edits that record: what it saves or deletes later.
    EXPECT_EQ(DetailState().DetailRecordID, ListsState().RowRecordID[1]);
    EXPECT_EQ(DetailState().DetailCursor, 0);
}

TEST_F(WiringTest, AComputedBalanceRowOpensWithItsBalanceWhenTheListKnewIt)
{
    bars_test::AddAccount(1, QStringLiteral("Bank"));
    ChooseMenuItem(QStringLiteral("Payments"));
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    const double day = DateSerial(2026, 3, 31);
    struct Case {
        const char* name;
        bool known;
        QString shown;
    };
    // The row amount is 1234.5 in both cases; only the known flag decides between the figure and
    // "?".
    const Case cases[] = {{"known", true, FormatAmount(1234.5)}, {"not known", false, QStringLiteral("?")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (Window().DetailedCanvas->isVisible()) {
            ShellServices().CancelDetailedWindow();
        }
        // Cleared each round, so that the 1 expected below comes from this opening and not from
        // the previous one.
        DetailState().DetailCursor = 0;
        ListsStateRecord& st = ListsState();
        // A balance the list computed for the month's end: no record of its own.
        st.RowRecordID[1] = -qint32(day);
        st.RowCursor[1] = 1;
        st.RowDate[1] = day;
        st.RowAmount[1] = 1234.5;
        st.RowAmountKnown[1] = c.known;
        // Rows count from 0, so row 1 needs at least two painted.
        ListPage().RowsPainted = std::max(ListPage().RowsPainted, 2);
        FastEditRecord(1);
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(DetailState().DetailCursor, 1);
        EXPECT_EQ(Fld(182).Text, FormatDate(day));
        EXPECT_EQ(Fld(184).Text, c.shown);
    }
}

TEST_F(WiringTest, AMonthChosenInThePeriodEndListMovesThePeriod)
{
    Settings().DateSelectionStyle = 0;
    Shell().CurrentScreenType = ShellScreen::Forecast;
    Settings().ListPeriodStart = DateSerial(2026, 1, 1);
    Settings().ListPeriodEnd = DateSerial(2026, 12, 31);
    ChooseEndDate(false);
    ASSERT_EQ(Window().PopupListCode, kPeriodMonthListCode);
    ASSERT_EQ(Window().PopupList(0).count(), 13);
    // Two rows below the shown month: the end moves two months on.
    platform::ListControl& months = Window().PopupList(0);
    months.clearSelection();
    // Of 13 rows, 0 to 12, the shown month is row 6; row 8 is therefore December 2026 plus two,
    // February 2027, which ends on the 28th.
    months.setSelected(8, true);
    ListItemChosen(0);
    EXPECT_EQ(Settings().ListPeriodEnd, DateSerial(2027, 2, 28));
    EXPECT_FALSE(Window().LS[0]->isVisible());
}

}  // namespace
