/*
 * Runs the category set editor as one wizard kind: the engine calls the registered handlers, and
 * these branch on the current page number and hand data to each other through g_state. Page 1
 * chooses a set, page 2 names it and page 3 lists its items. Pages 4 to 6 collect a category and
 * two answers, turn them into item text and return to page 3. The save row there copies the
 * working set into the settings and goes back to page 1. A click on a list row is remembered
 * first, because the item menu opened beside that row acts on the remembered index or position.
 */
#include "wizards/category_set_wizard.h"

#include "wizards/field_lists.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/category_tree.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "detail/detail_defaults.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lookups/list_fillers.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <utility>

namespace {

constexpr int kCategorySetWizard = 19;
constexpr int kPageCount = 7;
constexpr qint32 kFirstPair = 1;
// The last name index; its definition sits at 20, so the settings array must reach that far.
// Stepping by 2 from 1 gives ten sets.
constexpr qint32 kLastPair = 19;

// Rows with a meaning of their own.
constexpr qint32 kNewSetRow = -1;
// Shares its value with kNewSetRow without a clash, since the two rows stand in the lists of
// different pages.
constexpr qint32 kAddCategoryRow = -1;
constexpr qint32 kSaveSetRow = -2;

// The item menu's entries.
constexpr qint32 kMenuUp = 1;
constexpr qint32 kMenuDown = 2;
constexpr qint32 kMenuEdit = 3;
constexpr qint32 kMenuDelete = 4;
constexpr int kMenuMinWidth = 70;
constexpr int kMenuIndent = 30;

// EditSetItem's modes.
constexpr int kDeleteItem = 0;
constexpr int kItemUp = 1;
constexpr int kItemDown = 2;
constexpr int kReplaceItem = 3;
// Lies outside the range kDeleteItem to kReplaceItem, which is how EditSetItem knows to return the
// item before it changes the text.
constexpr int kReadItem = 99;

// Our own message: a set without a name is never listed, and the next new
// set would take its pair.
constexpr int kEmptyNameText = 522;

// The working set and the clicked row, kept from page to page. Starting the wizard does not clear
// it; instead both ways from page 1 to page 2 fill the index, name and definition first.
CategorySetWizardStateRecord g_state;

auto& Sets()
{
    return Settings().CategorySets;
}

// Guards the settings array: an even number such as 18 is a definition's place, not a name's, and
// -1 is a row code or "none free".
bool IsPairIndex(qint32 n)
{
    return n >= kFirstPair && n <= kLastPair && n % 2 == 1;
}

// True on whichever page this wizard shows; a caller that needs the sets page itself must also
// test the page number.
bool SetsPageShown()
{
    const WizardStateRecord& wz = WizardState();
    return wz.FrameShown && wz.Kind == kCategorySetWizard && Shell().CurrentScreenType == ShellScreen::WizardPage;
}

// Used by pages 1 and 3, which can follow the typed name page. The test keeps a message panel that
// is not the keyboard from being closed.
void CloseSoftKeyboard()
{
    if (IsSoftKeyboardShown()) {
        CloseMessagePanel();
    }
}

// LS(0) below two text lines, emptied, shown.
platform::ListControl& PageList()
{
    PlaceWizardList(0, 2);
    platform::ListControl& rows = LS(0);
    rows.clear();
    return rows;
}

void ShowPageList()
{
    ShowWizardList();
    MainWindow()->ShowPopupRows(0);
}

void ShowSetsPage()
{
    BeginWizardPage();
    CloseSoftKeyboard();
    int y = 0;
    WriteWizardText(y, ReverseIfRTL(GetResourceText(61, 10)));
    ShowCategorySetList();
}

void ShowNamePage()
{
    // The working name is passed in, so coming back from page 3 shows the name already entered.
    ShowWizardNamePage(GetResourceText(61, 319), g_state.SetName);
    // Typed from the right in a right-to-left layout.
    MainWindow()->AFTextboxDetailed->setLayoutDirection(FoundationUi().RightToLeftLayout ? Qt::RightToLeft
                                                                                         : Qt::LeftToRight);
}

void ShowCategoriesPage()
{
    BeginWizardPage();
    CloseSoftKeyboard();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, 320));
    ShowSetCategories();
}

void ShowPickerPage()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, ReverseIfRTL(GetResourceText(61, 321)));
    // Starts at parent 0, the top level; PickerClick refills the same list for deeper levels.
    FillSubCategories(PageList(), 0, false, QString());
    ShowPageList();
}

void ShowOptionPage(int number, qint32 value)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(70, number));
    ShowYesNoChoice(value);
}

void ShowEndPage()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, 323));
    WriteWizardText(y, GetResourceText(61, 324));
}

void ShowPage()
{
    switch (WizardState().Page) {
    case 1:
        ShowSetsPage();
        break;
    case 2:
        ShowNamePage();
        break;
    case 3:
        ShowCategoriesPage();
        break;
    case 4:
        ShowPickerPage();
        break;
    case 5:
        ShowOptionPage(180, g_state.SetOption1);
        break;
    case 6:
        ShowOptionPage(181, g_state.SetOption2);
        break;
    case 7:
        ShowEndPage();
        break;
    default:
        break;
    }
}

// Rebuilds the current page's list after a change to the sets or the working definition, leaving
// the page number as it is.
void ShowPageAgain()
{
    ShowWizardStep(true, false);
}

// Indexes the array unchecked, so callers test IsPairIndex first. The copies taken here are what
// the following pages change; the stored pair stays as it was until SaveWorkingSet.
void EditChosenSet(qint32 index)
{
    g_state.SetIndex = index;
    g_state.SetName = Sets()[std::size_t(index)];
    g_state.SetDefinition = Sets()[std::size_t(index) + 1];
    JumpToWizardPage(2);
}

void SetsNext()
{
    const int row = FindFirstSelectedRow(LS(0));
    // Going on with no row selected means there is nothing more to edit and leads to the end page.
    if (row < 0) {
        JumpToWizardPage(7);
        return;
    }
    const qint32 data = LS(0).itemData(row);
    if (IsPairIndex(data)) {
        EditChosenSet(data);
        return;
    }
    if (data == kNewSetRow) {
        g_state.SetIndex = FindFreeCategorySet();
        g_state.SetName.clear();
        g_state.SetDefinition.clear();
        // With no free pair the index is -1 and the page stays, since there would be nowhere to
        // save the new set.
        if (g_state.SetIndex > 0) {
            JumpToWizardPage(2);
        }
    }
}

void NameNext()
{
    if (TypedWizardName(kEmptyNameText, g_state.SetName)) {
        GoWizardPage(true);
    }
}

void SaveWorkingSet()
{
    if (IsPairIndex(g_state.SetIndex)) {
        // SaveCategorySetPair receives just the index, so both halves must be in the settings
        // array before the call.
        Sets()[std::size_t(g_state.SetIndex)] = g_state.SetName;
        Sets()[std::size_t(g_state.SetIndex) + 1] = g_state.SetDefinition;
        SaveCategorySetPair(g_state.SetIndex);
    }
    // Also reached when the index is no valid pair; then nothing has been written.
    JumpToWizardPage(1);
}

void CategoriesNext()
{
    qint32 data = 0;
    if (!ChosenWizardRow(data)) {
        return;
    }
    if (data == kAddCategoryRow) {
        // A new item starts from yes and no, and the mode must be set back to 1 because an earlier
        // edit leaves it at 2, which would overwrite an existing item.
        g_state.SetOption1 = 1;
        g_state.SetOption2 = 2;
        g_state.SetItemMode = 1;
        GoWizardPage(true);
    } else if (data == kSaveSetRow) {
        SaveWorkingSet();
    }
}

void PickerNext()
{
    qint32 data = 0;
    if (!ChosenWizardRow(data)) {
        return;
    }
    // The up row of a first-level parent carries 0, which names no category.
    if (data == 0) {
        ShowNoSelectionMessage();
        return;
    }
    // Row data can be negative; the sign belongs to the list, so -12 is stored as category 12.
    g_state.SetCategoryID = std::abs(data);
    GoWizardPage(true);
}

// Serves pages 5 and 6, with option bound to the field of the page shown. Page 5 just stores its
// answer and goes on; page 6 has both answers and builds the item.
void OptionNext(qint32& option)
{
    qint32 data = 0;
    if (!ChosenWizardRow(data)) {
        return;
    }
    option = data;
    if (WizardState().Page == 6) {
        const QString item =
            MakeCategorySetItem(g_state.SetCategoryID, MakeCategorySetFlags(g_state.SetOption1, g_state.SetOption2));
        if (g_state.SetItemMode == 1) {
            // A last item without its "|" would run into the new one.
            QString& definition = g_state.SetDefinition;
            if (!definition.isEmpty() && !definition.endsWith(QLatin1Char('|'))) {
                definition += QLatin1Char('|');
            }
            definition += item;
        } else {
            // Puts the new text exactly where the old item stood, so editing does not change the
            // order of the set.
            EditSetItem(g_state.SetItemPos, kReplaceItem, item);
        }
        // The item is so far in the working definition alone; the save row on page 3 makes it
        // permanent.
        JumpToWizardPage(3);
        return;
    }
    GoWizardPage(true);
}

void Next()
{
    switch (WizardState().Page) {
    case 1:
        SetsNext();
        return;
    case 2:
        NameNext();
        return;
    case 3:
        CategoriesNext();
        return;
    case 4:
        PickerNext();
        return;
    case 5:
        OptionNext(g_state.SetOption1);
        return;
    case 6:
        OptionNext(g_state.SetOption2);
        return;
    default:
        GoWizardPage(true);
        return;
    }
}

void Back()
{
    // The end page is reached by a jump from page 1, so a single step back would land on an option
    // page that was never visited.
    if (WizardState().Page == 7) {
        JumpToWizardPage(1);
        return;
    }
    GoWizardPage(false);
}

void HideItemMenu()
{
    MainWindow()->LS[1]->hide();
}

// LS(1) beside row `row` of LS(0) with the entries that row allows.
void OpenItemMenu(int row, int firstMovableRow)
{
    FrmMain& w = *MainWindow();
    const int count = LS(0).count();
    platform::ListControl& menu = LS(1);
    menu.clear();
    // firstMovableRow is the first row that holds a set or item: 0 on the sets page, 1 on the
    // categories page, where the add row comes first. That row has nothing above it to change
    // places with.
    if (row > firstMovableRow) {
        AddListItem(menu, GetResourceText(255, 25), kMenuUp);
    }
    // On the categories page the save row is last, so row count - 2 is the last item: of 5 rows,
    // row 3 gets no down entry.
    if (row < count - 2) {
        AddListItem(menu, GetResourceText(255, 26), kMenuDown);
    }
    AddListItem(menu, GetResourceText(255, 1), kMenuEdit);
    AddListItem(menu, GetResourceText(255, 2), kMenuDelete);
    w.ShowPopupRows(1);
    SetLsWidth(kMenuMinWidth);
    QListWidget& list = *w.LS[0];
    // The list may be scrolled, so the menu's height on screen is counted from the first visible
    // row; 0 is used when no row is found there.
    const QModelIndex top = list.indexAt(QPoint(0, 0));
    // The menu's entries and width must be final by now, because the rectangle is worked out from
    // both.
    const QRect at = CategorySetItemMenuRect(list.geometry(), row, top.isValid() ? top.row() : 0, menu.count(),
                                             w.LS[1]->width(), FoundationUi().RightToLeftLayout);
    QListWidget& shown = *w.LS[1];
    shown.setGeometry(at);
    SetPopupListDirection(1);
    shown.setEnabled(true);
    shown.show();
    shown.raise();
}

void SetsListClick(int row)
{
    const qint32 data = LS(0).itemData(row);
    // The row data is the pair index, or -1 on the new set row; the menu's actions read it from
    // here after the click.
    g_state.SetIndex = data;
    if (data < 1) {
        HideItemMenu();
        return;
    }
    OpenItemMenu(row, 0);
}

void CategoriesListClick(int row)
{
    g_state.SetCategoryID = LS(0).itemData(row);
    // The add row is row 0, so the row number is already the 1-based item number EditSetItem
    // expects.
    g_state.SetItemPos = row;
    // The add row leads and the save row ends the list; every row between
    // is an item, also one whose category id did not read as a number.
    if (row < 1 || row >= LS(0).count() - 1) {
        HideItemMenu();
        return;
    }
    OpenItemMenu(row, 1);
}

void SetsMenuChosen(qint32 entry)
{
    HideItemMenu();
    switch (entry) {
    case kMenuUp:
        MoveCategorySetUp();
        return;
    case kMenuDown:
        MoveCategorySetDown();
        return;
    case kMenuEdit:
        if (IsPairIndex(g_state.SetIndex)) {
            EditChosenSet(g_state.SetIndex);
        }
        return;
    case kMenuDelete:
        // This only puts the question. The page drawn next still lists the set, which goes when
        // DeleteCategorySet handles the answer.
        AskDeleteCategorySet();
        ShowPageAgain();
        return;
    default:
        return;
    }
}

void CategoriesMenuChosen(qint32 entry)
{
    HideItemMenu();
    switch (entry) {
    case kMenuUp:
        EditSetItem(g_state.SetItemPos, kItemUp);
        break;
    case kMenuDown:
        EditSetItem(g_state.SetItemPos, kItemDown);
        break;
    case kMenuDelete:
        EditSetItem(g_state.SetItemPos, kDeleteItem);
        break;
    case kMenuEdit:
        // Reading leaves the definition unchanged. The category was stored by the row click, so
        // the edit can skip the picker and begin at page 5 with the item's present answers.
        ParseSetItemOptions(EditSetItem(g_state.SetItemPos, kReadItem));
        g_state.SetItemMode = 2;
        JumpToWizardPage(5);
        return;
    default:
        return;
    }
    ShowPageAgain();
}

void PickerClick(int row)
{
    platform::ListControl& rows = LS(0);
    qint32 clicked = rows.itemData(row);
    qint32 current = g_state.SetCategoryID;
    QString name;
    bool staysOpen = false;
    qint32 parent = 0;
    qint32 level = 0;
    NavigateCategoryList(rows, row, clicked, current, name, staysOpen, parent, level);
    g_state.SetCategoryID = current;
    // The list is refilled only when the click opened a level that has categories below it;
    // otherwise the clicked row stays selected for PickerNext.
    if (!staysOpen || !HaveSons(TableNumber::Categories, parent, false, false)) {
        return;
    }
    QListWidget& list = *MainWindow()->LS[0];
    // Kept across the refill and put back at the end, so the list does not change size between
    // levels with many and few rows.
    const int height = list.height();
    rows.clear();
    FillCategoriesList(false, rows, parent, 0, false, false);
    // The parent's up row can carry 0, which the fill would select.
    rows.clearSelection();
    MainWindow()->ShowPopupRows(0);
    list.resize(list.width(), height);
}

void ListClick(int list)
{
    const int page = WizardState().Page;
    if (list < 0 || list > 1) {
        return;
    }
    const platform::ListControl& rows = LS(list);
    const int row = FindFirstSelectedRow(rows);
    if (row < 0) {
        return;
    }
    // List 1 is the item menu, which has a meaning on pages 1 and 3; its row data is a menu entry,
    // not a set or a category.
    if (list == 1) {
        if (page == 1) {
            SetsMenuChosen(rows.itemData(row));
        } else if (page == 3) {
            CategoriesMenuChosen(rows.itemData(row));
        }
        return;
    }
    if (page == 1) {
        SetsListClick(row);
    } else if (page == 3) {
        CategoriesListClick(row);
    } else if (page == 4) {
        PickerClick(row);
    }
}

void PlaceControls(int page)
{
    if (page == 2) {
        PlaceWizardTextBoxAtLine();
        return;
    }
    if (page == 1 || (page >= 3 && page <= 6)) {
        PlaceWizardList(0, 2);
        if (page == 3) {
            // The menu was placed beside a row of the previous layout and would be left standing
            // in the wrong spot.
            HideItemMenu();
        }
    }
}

// Swaps name and definition together, in memory only. The caller checks that both indexes are
// valid and saves both pairs afterwards.
void ExchangePairs(qint32 first, qint32 second)
{
    auto& sets = Sets();
    std::swap(sets[std::size_t(first)], sets[std::size_t(second)]);
    std::swap(sets[std::size_t(first) + 1], sets[std::size_t(second) + 1]);
}

// The item walk: the start and the length of item n (1-based), the "|"
// included; false when the text has fewer items.
bool FindSetItem(const QString& text, int n, qsizetype& start, qsizetype& length)
{
    if (n < 1) {
        return false;
    }
    qsizetype from = 0;
    for (int item = 1; from < text.size(); ++item) {
        const qsizetype bar = text.indexOf(QLatin1Char('|'), from);
        // A last item without a bar runs to the end of the text. In "C5,1|C7,2|" item 2 starts at
        // 5 and is 5 long. An empty item still counts its bar, so the walk moves on each time.
        const qsizetype end = bar < 0 ? text.size() : bar + 1;
        if (item == n) {
            start = from;
            length = end - from;
            return true;
        }
        from = end;
    }
    return false;
}

}  // namespace

CategorySetWizardStateRecord& CategorySetWizardState()
{
    return g_state;
}

void ResetCategorySetWizardState()
{
    g_state = CategorySetWizardStateRecord();
}

void StartCategorySetsWizard()
{
    StopPopupTimer();
    ShellServices().SetToolbarButtonState(5, 0);
    PrepareWizardStart();
    StartWizardKind(kCategorySetWizard, kPageCount, 1);
}

void ShowCategorySetList()
{
    platform::ListControl& rows = PageList();
    // Set when some pair has no name. Rows carry the pair index because gaps are skipped: with
    // pairs 1 and 5 in use the rows hold 1, 5 and then -1 for the new set.
    bool free = false;
    for (qint32 n = kFirstPair; n <= kLastPair; n += 2) {
        const QString& name = Sets()[std::size_t(n)];
        if (name.isEmpty()) {
            free = true;
        } else {
            AddListItem(rows, name, n);
        }
    }
    if (free) {
        AddListItem(rows, GetResourceText(61, 316), kNewSetRow);
    }
    ShowPageList();
}

void ShowSetCategories()
{
    platform::ListControl& rows = PageList();
    AddListItem(rows, GetResourceText(61, 321), kAddCategoryRow);
    const QString& text = g_state.SetDefinition;
    if (!text.isEmpty()) {
        // Open just for the name lookups in the loop, and not at all for an empty definition.
        OpenUserCategoriesDatabase(OpenModeRead);
        // 1-based like the parser's start; each step goes to the next "C",
        // so the walk ends on any text.
        for (qsizetype pos = 1; pos < text.size();) {
            qint32 id = 0;
            qint32 number = 0;
            quint8 option1 = 2;
            quint8 option2 = 2;
            ParseCategorySetItem(text, int(pos), id, number, option1, option2);
            AddListItem(rows, FindCategoryName(id), id);
            // indexOf counts from 0 and pos from 1, so the search begins just after the current
            // "C", and next + 1 is the 1-based place of the one found. "C5,1|C7,2|" is read at 1
            // and then at 6.
            const qsizetype next = text.indexOf(QLatin1Char('C'), pos);
            pos = next < 0 ? text.size() : next + 1;
        }
        CloseUserCategoriesDatabase();
    }
    AddListItem(rows, GetResourceText(61, 325), kSaveSetRow);
    ShowPageList();
}

qint32 FindFreeCategorySet()
{
    for (qint32 n = kFirstPair; n <= kLastPair; n += 2) {
        if (Sets()[std::size_t(n)].isEmpty()) {
            return n;
        }
    }
    return -1;
}

void MoveCategorySetUp()
{
    const qint32 n = g_state.SetIndex;
    if (!IsPairIndex(n) || n < 3) {
        return;
    }
    // The neighbour is the next pair, not the next row: with pairs 1 and 5 in use, moving 5 up
    // puts it in free pair 3 and the list looks the same.
    ExchangePairs(n, n - 2);
    SaveCategorySetPair(n - 2);
    SaveCategorySetPair(n);
    ShowPageAgain();
}

void MoveCategorySetDown()
{
    const qint32 n = g_state.SetIndex;
    // Pair 17 can still change places with 19; pair 19 has none after it.
    if (!IsPairIndex(n) || n > 17) {
        return;
    }
    ExchangePairs(n, n + 2);
    SaveCategorySetPair(n);
    SaveCategorySetPair(n + 2);
    ShowPageAgain();
}

void AskDeleteCategorySet()
{
    // The answer arrives after this function has returned, when SetIndex may already point to
    // another row, so the pair and its name are kept separately.
    g_state.DeleteIndex = g_state.SetIndex;
    g_state.DeleteName = IsPairIndex(g_state.SetIndex) ? Sets()[std::size_t(g_state.SetIndex)] : QString();
    MessagePanel().PendingMsgAction = QStringLiteral("DFA");
    QString title = GetMsgTitle();
    MyMsgGBox(GetResourceText(210, 3), 4, title, 0);
}

void DeleteCategorySet()
{
    const qint32 n = g_state.DeleteIndex;
    // Cleared before anything else, so one question can delete at most one set.
    g_state.DeleteIndex = -1;
    // A move between the question and the answer put another set there.
    if (!IsPairIndex(n) || Sets()[std::size_t(n)] != g_state.DeleteName) {
        return;
    }
    // The empty name is what marks the pair as free; the definition is emptied too, so nothing of
    // the old set remains in it.
    Sets()[std::size_t(n)].clear();
    Sets()[std::size_t(n) + 1].clear();
    SaveCategorySetPair(n);
    if (SetsPageShown() && WizardState().Page == 1) {
        ShowPageAgain();
    }
}

QString EditSetItem(QString& definition, int n, int mode, const QString& newItem)
{
    const bool moves = mode == kItemUp || mode == kItemDown;
    // A moved last item without its "|" would run into its new neighbour.
    if (moves && !definition.isEmpty() && !definition.endsWith(QLatin1Char('|'))) {
        qsizetype start = 0;
        qsizetype length = 0;
        // The bar is added only when item n exists, so a number out of range leaves the definition
        // untouched.
        if (FindSetItem(definition, n, start, length)) {
            definition += QLatin1Char('|');
        }
    }
    // Searched anew, because a bar added above makes the last item one character longer.
    qsizetype start = 0;
    qsizetype length = 0;
    if (!FindSetItem(definition, n, start, length)) {
        return QString();
    }
    const QString item = definition.mid(start, length);
    if (mode < kDeleteItem || mode > kReplaceItem) {
        return item;
    }
    // The item is taken out first, so the cases below count positions in the shortened text.
    // "A|B|D|" with n = 3 moved up becomes "A|B|", then "A|D|B|"; with n = 1 moved down it becomes
    // "B|D|", then "B|A|D|".
    definition.remove(start, length);
    switch (mode) {
    case kItemUp: {
        qsizetype before = 0;
        qsizetype previousLength = 0;
        if (n > 1 && FindSetItem(definition, n - 1, before, previousLength)) {
            definition.insert(before, item);
        } else {
            // The first item has none before it and goes back to the front, leaving the order
            // unchanged.
            definition.insert(0, item);
        }
        break;
    }
    case kItemDown: {
        // The item that now stands at the old place is the one after it.
        qsizetype following = 0;
        qsizetype followingLength = 0;
        if (FindSetItem(definition, n, following, followingLength)) {
            definition.insert(following + followingLength, item);
        } else {
            // The last item has none after it and returns to the end.
            definition.append(item);
        }
        break;
    }
    case kReplaceItem:
        // newItem is inserted as given, so it needs its own "|" when another item follows.
        definition.insert(start, newItem);
        break;
    default:
        break;
    }
    return item;
}

QString EditSetItem(int n, int mode, const QString& newItem)
{
    return EditSetItem(g_state.SetDefinition, n, mode, newItem);
}

SetItemOptions ReadSetItemOptions(const QString& item)
{
    SetItemOptions options;
    const qsizetype comma = item.indexOf(QLatin1Char(','));
    // Without a comma the defaults stand: first option yes, second no.
    if (comma < 0) {
        return options;
    }
    // The digit holds two flags, 1 for the first option and 2 for the second, each turned into 1
    // for yes or 2 for no. So 3 gives yes and yes, 2 gives no and yes, 0 gives no and no.
    const qint32 flags = SafeClng(item.mid(comma + 1, 1));
    options.Option1 = (flags & 1) != 0 ? 1 : 2;
    options.Option2 = (flags & 2) != 0 ? 1 : 2;
    return options;
}

void ParseSetItemOptions(const QString& item)
{
    const SetItemOptions options = ReadSetItemOptions(item);
    g_state.SetOption1 = options.Option1;
    g_state.SetOption2 = options.Option2;
}

QRect CategorySetItemMenuRect(const QRect& list, int row, int topRow, int rows, int width, bool rightToLeft)
{
    const LayoutMetricsState& m = LayoutMetrics();
    // With a list top of 100, rows 20 high and row 2 the first visible, row 5 puts the menu at
    // 160.
    const int top = list.top() + (row - topRow) * int(m.ListTextHeight);
    // The indent is measured from the side where reading starts. For a list at 10 that is 200 wide
    // and a menu 70 wide, left is 40, or 110 from right to left.
    const int left = rightToLeft ? list.left() + list.width() - kMenuIndent - width : list.left() + kMenuIndent;
    return {left, top, width, int(m.ListTextHeight) * rows + int(m.ListMargin)};
}

void RegisterCategorySetWizard()
{
    ResetCategorySetWizardState();

    WizardKindModule sets;
    sets.Title.Section = 61;
    sets.Title.Number = 315;
    sets.PageCount = kPageCount;
    sets.ShowPage = [](bool, bool) { ShowPage(); };
    sets.Next = [] { Next(); };
    sets.Back = [] { Back(); };
    sets.ListClick = [](int list) { ListClick(list); };
    sets.Finish.RestoreLists = true;
    sets.Finish.ReturnScreen = true;
    sets.Finish.TitleLineClicksOn = true;
    sets.PlaceControls = [](int page) { PlaceControls(page); };
    RegisterWizardKind(kCategorySetWizard, std::move(sets));
}
