/*
 * Starts the program with the detail editor installed and gives the tests a fixed geometry: rows
 * of 27 pixels with 24-pixel boxes on a 350 by 420 canvas, which the hand-worked boxes rely on.
 * Small setters then change metrics, direction or screen in shared program state, so a change
 * holds for the rest of a test unless it is set back. A longer helper runs the chain from screen
 * choice to a drawn new-record window, and boxes are read back from the field table for
 * comparison.
 */
#include "detail_fixture.h"

#include "detail/detail_defaults.h"
#include "detail/detail_fields.h"
#include "detail/detail_install.h"
#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_pages.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_visibility.h"
#include "detail/detail_window.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QDir>

#include <ostream>

void DetailTest::SetUp()
{
    InstallDetailEditor();
    StartedProgramTest::SetUp();
    SetRows(27, 24);
    SetCanvas(350, 420);
}

void DetailTest::SetRows(int rowHeight, int boxHeight)
{
    // Both metrics are kept in eight bits, so heights must stay within 0 to 255: 300 would be
    // stored as 44.
    LayoutMetrics().RowMetrics[1] = quint8(rowHeight);
    LayoutMetrics().RowMetrics[2] = quint8(boxHeight);
}

void DetailTest::SetCanvas(int width, int height)
{
    DetailServices().PlaceDetailCanvas(width, height, true);
}

void DetailTest::SetRightToLeft(bool on)
{
    FoundationUi().RightToLeftLayout = on;
}

void DetailTest::SetScreen(qint32 screen, quint8 sub)
{
    Shell().CurrentScreenType = screen;
    Shell().CurrentScreenSubType = sub;
}

QString DetailTest::SaveCanvasPicture(const QString& name)
{
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    const QString folder = keep.isEmpty() ? TempPath() : keep;
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    Window().DetailedCanvas->grab().save(path);
    return path;
}

void DetailTest::LayNewRecordWindow(qint32 screen, quint8 sub)
{
    SetScreen(screen, sub);
    if (screen == 3 && Window().PopupList(2).count() == 0) {
        // An action needs an account to default to: a cash account.
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        AccountRecord a;
        a.AccountID = 21;
        a.AccountTypeID = 3;
        a.Name = QStringLiteral("Wallet");
        const AFCoreDatabase::Handle h = DataStore().AccountsHandle;
        ASSERT_TRUE(AFCoreDatabase::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, a));
        ASSERT_TRUE(AFCoreDatabase::UpdateRecord(h));
        CloseAccountsDatabase();
        Window().PopupList(2).addItem(a.Name, a.AccountID);
    }
    DetailEditorState& s = DetailState();
    s.DetailMode = 2;
    s.ActionEntryKind = 1;
    s.RememberedScreenType = -1;
    SetDetailWindowSize();
    s.DetailFocus[1] = 0;
    // The order matters: InitDetailPage0 takes the visible bottom from the boxes of the fields in
    // the range, so range and layout must both be in place before it runs.
    SetDetailFieldRange();
    EnsureDetailLayout();
    InitDetailPage0();
    DWin_SetDefaltsNewRecord();
    FillFieldDisplayTexts(999);
    DWin_SetFieldsVisibility(kAllFieldsChanged, false);
    PlaceDetailButtons();
    ShowDetailPage();
    Window().DetailedCanvas->show();
    s.TextChangeArmed = true;
}

Box BoxOf(int index)
{
    // Reads the table directly, unlike Fld, so a bad index is not counted as a range error and
    // must not be passed.
    const DetailField& f = DetailState().DetailFieldTable[std::size_t(index)];
    return Box{f.Left, f.Top, f.Right, f.Bottom};
}

// GoogleTest finds this by argument-dependent lookup and uses it to print both boxes when a
// comparison fails.
void PrintTo(const Box& b, std::ostream* os)
{
    *os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}
