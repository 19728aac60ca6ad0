// The list screens and the detail editor joined as the program runs them:
// what the user does on a list reaches the detail window and back.
#include "program_fixture.h"

#include "wiring/layer_wiring.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "lists/lists_state.h"
#include "lists/row_selection.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"

namespace {

namespace db = AFCoreDatabase;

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
        db::SetField(h, 0, id * 10);
        db::SetField(h, 4, QStringLiteral("Person %1").arg(id));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    ClosePersonsDatabase();
    ChooseMenuItem(QStringLiteral("Persons"));
    ASSERT_GE(ListPage().RowsPainted, 3);
    ASSERT_FALSE(Window().DetailedCanvas->isVisible());

    PressOnListRow(1, 1);
    timers_.Advance(100);
    PressOnListRow(1, 1);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    // The window holds the person the row shows.
    ASSERT_TRUE(OpenPersonsDatabase(OpenModeRead));
    ASSERT_TRUE(db::GoToRecordID(DataStore().PersonsHandle, ListsState().RowRecordID[1]));
    const qint32 shownId = db::GetField(DataStore().PersonsHandle, 0).toInt();
    ClosePersonsDatabase();
    EXPECT_NE(shownId, 0);
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Person.PersonID, shownId);
}

}  // namespace
