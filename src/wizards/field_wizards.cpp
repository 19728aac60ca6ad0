/*
 * Runs two wizards that share one chooser page: one for the optional fields of a record's detail
 * window, with further pages to name, rename and delete the user's own fields, and one for the
 * columns of a list screen. Starting either loads the stored list into the shared working state.
 * The chooser page is rebuilt from that state whenever it is shown, so a press has to change both
 * the rows and the state. New choices are stored when the saved page appears or, for columns, on
 * Next; changes to personal fields themselves are stored at once.
 */
#include "wizards/field_wizards.h"

#include "wizards/field_lists.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "foundation/rounding.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lists/list_lookups.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr int kFieldWizard = 18;
constexpr int kColumnWizard = 20;

// The rows of the field action page.
constexpr qint32 kRemoveFromList = 310;
constexpr qint32 kDeleteField = 311;
constexpr qint32 kRenameField = 312;
constexpr qint32 kYes = 1;
constexpr qint32 kNo = 2;

// Our own message: a field without a name would show nowhere.
constexpr int kEmptyNameText = 520;
// The new-field row's name; the language table's 55/995 names a category.
constexpr int kNewFieldText = 521;

qint32 ReturnScreen()
{
    return WizardState().ReturnScreen;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return ids;
}

// The order of the ids is the order of the rows. A screen not named here has no fixed fields, but
// its personal fields and the new-field row are still offered.
std::vector<int> OfferedFields(qint32 screen)
{
    switch (screen) {
    case ScreenType::Accounts:
        return {1, 2, 6, 40, 41};
    case ScreenType::Vendors:
        return Range(1, 17);
    case ScreenType::Actions:
        return {20, 21, 22};
    case ScreenType::Categories:
        return Range(30, 36);
    case ScreenType::Persons: {
        std::vector<int> ids = Range(1, 10);
        ids.push_back(16);
        return ids;
    }
    default:
        return {};
    }
}

std::vector<int> OfferedColumns(qint32 screen, quint8 subMode)
{
    switch (screen) {
    case ScreenType::Accounts: {
        std::vector<int> ids = Range(1001, 1008);
        ids.push_back(1018);
        return ids;
    }
    case ScreenType::Vendors:
        return {2001, 2002};
    case ScreenType::Actions: {
        std::vector<int> ids = Range(3001, 3006);
        // The numbers 3007, 3022 and 3023 are left out, so Actions offers 6 + 14 + 4 + 4 = 28
        // columns.
        for (int id : Range(3008, 3021)) {
            ids.push_back(id);
        }
        for (int id : Range(3024, 3027)) {
            ids.push_back(id);
        }
        for (int id : {3032, 3033, 3034, 3160}) {
            ids.push_back(id);
        }
        return ids;
    }
    case ScreenType::Categories:
        // Sub modes 2 and 3 share one set of columns; any other sub mode gets 4001 to 4008.
        if (subMode == 2 || subMode == 3) {
            return {4012, 3035, 4019, 4008, 3151, 3152, 3153, 3154};
        }
        return Range(4001, 4008);
    case ScreenType::Persons:
        return {8001};
    default:
        return {};
    }
}

// The personal fields of the record type in DataDef, by number.
void AddPersonalFieldRows(qint32 screen)
{
    DefTable table;
    if (!OpenDefDatabase(false, OpenModeReadWrite, kUseDataDef, table)) {
        return;
    }
    SortDefDatabase(table);
    for (db::MoveFirst(table.handle); !db::IsEOF(table.handle); db::MoveNext(table.handle)) {
        // Column 0 holds the number, column 1 the record type and column 2 the name. Definitions
        // outside 10000 to 10999 or of another record type are passed over.
        const qint32 id = db::GetField(table.handle, 0).toInt();
        if (id >= kFirstPersonalFieldId && id <= kLastPersonalFieldId &&
            db::GetField(table.handle, 1).toInt() == screen) {
            AddListItem(LS(0), db::GetField(table.handle, 2).toString(), id);
        }
    }
    SortDefDatabase(table);
    CloseDefDatabase(table);
}

void WriteChooserText(int number)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, number));
    // Placed before the rows are added, because PlaceChooserLists later takes the height of LS(0)
    // for both lists.
    PlaceWizardList(0, 2);
    LS(0).clear();
}

// Both lists shown, the chosen rows from the edited list.
void FinishChooser()
{
    PlaceChooserLists();
    LS(1).clear();
    // LS(0) must be filled before this, since each chosen field also takes its row out of there.
    // With "2|10000" both rows leave LS(0) and appear in LS(1) in that order.
    FillFieldListItems(1, 0);
    FrmMain& w = *MainWindow();
    for (int n : {0, 1}) {
        w.ShowPopupRows(n);
        w.LS[std::size_t(n)]->setEnabled(true);
        w.LS[std::size_t(n)]->show();
        w.LS[std::size_t(n)]->raise();
    }
}

void ShowNamePage()
{
    ShowWizardNamePage(GetResourceText(61, 309), FieldWizardState().FieldNameText);
}

void ShowFieldActionPage()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, FieldWizardState().FieldNameText);
    WriteWizardText(y, ReverseIfRTL(GetResourceText(61, 10)));
    PlaceWizardList(0, 3);
    platform::ListControl& rows = LS(0);
    rows.clear();
    // The row ids are also the text numbers in section 61, so another action needs a text under
    // its id and a branch in FieldWizardNext.
    for (qint32 id : {kRemoveFromList, kDeleteField, kRenameField}) {
        AddListItem(rows, GetResourceText(61, id), id);
    }
    ShowWizardList();
    MainWindow()->ShowPopupRows(0);
}

void ShowDeletePage()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, kDeleteField));
    WriteWizardText(y, GetResourceText(210, 3));
    // No is selected at first, so pressing Next without a choice deletes nothing.
    ShowYesNoChoice(kNo);
}

void ShowSavedPage()
{
    BeginWizardPage();
    // Saved as the page appears, from the rows the chooser page left in LS(1), which must not be
    // cleared before this. Going back from here does not undo the save.
    StoreChosenDetailFields();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, 307));
    WriteWizardText(y, GetResourceText(61, 308));
}

void ShowFieldWizardPage()
{
    switch (WizardState().Page) {
    case 1:
        ShowDetailFieldChooser();
        break;
    case 2:
        ShowNamePage();
        break;
    case 3:
        ShowFieldActionPage();
        break;
    case 4:
        ShowDeletePage();
        break;
    case 5:
        ShowSavedPage();
        break;
    default:
        break;
    }
}

void NameNext()
{
    QString name;
    if (!TypedWizardName(kEmptyNameText, name)) {
        return;
    }
    FieldWizardStateRecord& st = FieldWizardState();
    // The row pressed on page 1 decides what the name is for: 995 creates a field, 10000 or above
    // renames the pressed one. Page 1 is then rebuilt and reads the names again.
    if (st.ChosenFieldID == kNewFieldRowId) {
        CreatePersonalField(name);
    } else if (st.ChosenFieldID >= kFirstPersonalFieldId) {
        RenamePersonalField(name);
    }
    JumpToWizardPage(1);
}

void FieldWizardNext()
{
    qint32 choice = 0;
    switch (WizardState().Page) {
    case 1:
        // Pages 2 to 4 belong to a pressed row, so Next on the chooser goes straight to the saved
        // page.
        JumpToWizardPage(5);
        return;
    case 2:
        NameNext();
        return;
    case 3:
        if (!ChosenWizardRow(choice)) {
            return;
        }
        if (choice == kRemoveFromList) {
            // Only the edited list changes; the field and its values stay, and page 1 offers it as
            // available again.
            RemoveIdFromEditedList();
            JumpToWizardPage(1);
        } else if (choice == kDeleteField) {
            JumpToWizardPage(4);
        } else if (choice == kRenameField) {
            // The list screen may show this field as a column, so the finish is told to show the
            // screen again.
            FieldWizardState().ListRedrawNeeded = true;
            JumpToWizardPage(2);
        }
        return;
    case 4:
        if (!ChosenWizardRow(choice)) {
            return;
        }
        if (choice == kYes) {
            // DeletePersonalField cleans only the stored lists. Without this call page 1 would be
            // rebuilt from an edited list that still holds the deleted id. Both calls work on the
            // ChosenFieldID set by the press on page 1.
            RemoveIdFromEditedList();
            DeletePersonalField();
        }
        JumpToWizardPage(1);
        return;
    default:
        GoWizardPage(true);
        return;
    }
}

void FieldWizardBack()
{
    const int page = WizardState().Page;
    // A plain step back from page 5 would land on the delete question, so these pages return to
    // the chooser.
    if (page >= 3 && page <= 5) {
        JumpToWizardPage(1);
        return;
    }
    GoWizardPage(false);
}

void ChooserClick(int list)
{
    const WizardStateRecord& wz = WizardState();
    // Pages 3 and 4 use LS(0) for their own choices, and those rows must not be taken for fields
    // to move.
    if (wz.Page != 1 || list > 1) {
        return;
    }
    const platform::ListControl& rows = LS(list);
    const int row = FindFirstSelectedRow(rows);
    if (row < 0) {
        return;
    }
    FieldWizardStateRecord& st = FieldWizardState();
    const qint32 id = rows.itemData(row);
    // Set before any move, because RemoveIdFromEditedList and the name and delete pages work on
    // this id.
    st.ChosenFieldID = id;
    const bool fieldWizard = wz.Kind == kFieldWizard;
    if (list == 0) {
        if (fieldWizard && id == kNewFieldRowId) {
            st.FieldNameText.clear();
            JumpToWizardPage(2);
            return;
        }
        MoveWizardListItem(0, id);
        return;
    }
    // In the field wizard a chosen personal field opens the action page instead of moving. A press
    // on 10003 leads to page 3 there, but in the column wizard the row goes back to the available
    // list at once.
    if (!fieldWizard || id < kFirstPersonalFieldId) {
        MoveWizardListItem(1, id);
        RemoveIdFromEditedList();
        return;
    }
    st.FieldNameText = rows.text(row);
    JumpToWizardPage(3);
}

WizardCommonFinish ChooserFinish()
{
    WizardCommonFinish finish;
    finish.RestoreLists = true;
    finish.ReturnScreen = true;
    finish.TitleLineClicksOn = true;
    return finish;
}

void StartChooserWizard(int kind, int pageCount)
{
    StopPopupTimer();
    ShellServices().SetToolbarButtonState(5, 0);
    PrepareWizardStart();
    FieldWizardStateRecord& st = FieldWizardState();
    // The list is loaded before the wizard starts, since page 1 fills the chosen rows from it.
    // Only the field wizard resets the redraw flag, as the column wizard shows the screen itself
    // after saving.
    if (kind == kFieldWizard) {
        st.ListRedrawNeeded = false;
        st.EditedColumnList = GetDetailFieldList(ReturnScreen());
    } else {
        st.EditedColumnList = GetListColumnList(ReturnScreen(), Shell().CurrentScreenSubType);
    }
    StartWizardKind(kind, pageCount, 1);
}

}  // namespace

void StartDetailFieldsWizard()
{
    StartChooserWizard(kFieldWizard, 5);
}

void StartListColumnsWizard()
{
    StartChooserWizard(kColumnWizard, 1);
}

void AddDetailFieldItem(int id)
{
    AddListItem(LS(0), GetResourceText(165, id), id);
}

void AddColumnItem(int id)
{
    AddFieldListItem(0, -1, id);
}

void ShowDetailFieldChooser()
{
    WriteChooserText(306);
    const qint32 screen = ReturnScreen();
    for (int id : OfferedFields(screen)) {
        AddDetailFieldItem(id);
    }
    AddPersonalFieldRows(screen);
    AddListItem(LS(0), QStringLiteral("*") + GetResourceText(61, kNewFieldText) + QStringLiteral("*"), kNewFieldRowId);
    FinishChooser();
}

void ShowColumnChooser()
{
    WriteChooserText(334);
    const qint32 screen = ReturnScreen();
    for (int id : OfferedColumns(screen, Shell().CurrentScreenSubType)) {
        AddColumnItem(id);
    }
    // Every detail field of the record type can be a column too.
    AddFieldListItems(0, -1, GetDetailFieldList(screen));
    AddListItem(LS(0), QStringLiteral("|"), kColumnBreakId);
    FinishChooser();
}

void PlaceChooserLists()
{
    FrmMain& w = *MainWindow();
    QListWidget& available = *w.LS[0];
    QListWidget& chosen = *w.LS[1];
    // A width of 300 gives (300 - 12) / 2 = 144. A half goes to the even neighbour, so 301 gives
    // 144 and 303 gives 146.
    const int half = int(RoundHalfEven((DetailedCanvasWidth() - 12) / 2.0));
    available.resize(half, available.height());
    chosen.resize(half, available.height());
    // The places a drag gives them too, so that both move with the dialog.
    RePlaceChooserLists();
    SetPopupListDirection(0);
    SetPopupListDirection(1);
    available.show();
    chosen.show();
}

void RegisterFieldWizards()
{
    ResetFieldWizardState();

    WizardKindModule fields;
    fields.Title.Section = 61;
    fields.Title.Number = 305;
    fields.PageCount = 5;
    fields.ShowPage = [](bool, bool) { ShowFieldWizardPage(); };
    fields.Next = [] { FieldWizardNext(); };
    fields.Back = [] { FieldWizardBack(); };
    fields.ListClick = [](int list) { ChooserClick(list); };
    fields.Finish = ChooserFinish();
    fields.OwnFinish = [](bool fixBackForm, bool) {
        // Shown only where the screen came back: a wizard that replaced this
        // one still stands on the page.
        if (fixBackForm && FieldWizardState().ListRedrawNeeded) {
            ShowScreen();
        }
    };
    fields.PlaceControls = [](int page) {
        if (page == 1) {
            RePlaceChooserLists();
        } else if (page == 2) {
            PlaceWizardTextBoxAtLine();
        } else if (page == 3) {
            // The line count has to match the one in ShowFieldActionPage, or the list would change
            // its place when laid out again.
            PlaceWizardList(0, 3);
        }
    };
    RegisterWizardKind(kFieldWizard, std::move(fields));

    WizardKindModule columns;
    columns.Title.Section = 61;
    columns.Title.Number = 333;
    columns.PageCount = 1;
    columns.ShowPage = [](bool, bool) { ShowColumnChooser(); };
    columns.Next = [] {
        // Saved before the page moves on, because the finish is set to restore the popup lists
        // from which the ids are read. The screen is shown last, with the new columns already
        // stored.
        StoreChosenListColumns();
        GoWizardPage(true);
        ShowScreen();
    };
    columns.Back = [] {};
    columns.ListClick = [](int list) { ChooserClick(list); };
    columns.Finish = ChooserFinish();
    columns.PlaceControls = [](int page) {
        if (page == 1) {
            RePlaceChooserLists();
        }
    };
    RegisterWizardKind(kColumnWizard, std::move(columns));
}
