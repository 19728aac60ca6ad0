// A choice in a popup list carried out by what the list was opened for:
// detail field values (stored, pickers walking the tree, "more" rows, the
// account-type refusal), the New popups, the data set, the row menu and the
// screen commands, or the later part's routine called with its arguments.
#include "detail_fixture.h"

#include "detail/detail_field_editors.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"

#include "datastore/category_tree.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fills a popup list, presses one of its rows with the mouse and checks what the choice set off.
// The outcome depends on the current screen, on PopupListCode, which says what the list was opened
// for, and on the number stored with the row; Choose sets these and then sends the press. Work
// handed to other routines is read back as text from the two call recorders, while choices carried
// out directly are checked in the shared page, detail, settings and message state. That state
// outlasts a single choice, so a test running several choices resets what it compares in between.
class ChoiceTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        DetailState().DetailMode = 1;
        DetailState().DetailFocus[1] = 0;
        Page(0).Top = 30;
        Page(0).VisibleBottom = 300;
    }

    platform::ListControl& List(int n) { return Window().PopupList(n); }
    // Asks for the widget's own hidden flag, so the answer does not depend on whether the window
    // around the list is on the screen.
    bool Visible(int n) { return !Window().LS[std::size_t(n)]->isHidden(); }

    // One list with the rows, the one of id chosen through a press on it.
    void Choose(qint32 screen, qint32 code, const QList<std::pair<QString, qint32>>& rows, qint32 id, int n = 0)
    {
        SetScreen(screen);
        Window().PopupListCode = code;
        platform::ListControl& list = List(n);
        list.clear();
        // Stays -1 when no row carries the id, which the assertion below catches. With the same id
        // on two rows the later one is pressed.
        int chosen = -1;
        for (const auto& [text, data] : rows) {
            const int row = list.addItem(text, data);
            if (data == id) {
                chosen = row;
            }
        }
        // The rows so far exist only in the list control; the widget needs them before
        // item(chosen) can be asked for.
        Window().ShowPopupRows(n);
        QListWidget& widget = *Window().LS[std::size_t(n)];
        // The row's rectangle comes from the widget's layout, so the list needs a size and must be
        // shown before the position is taken.
        widget.setGeometry(10, 10, 120, 200);
        widget.show();
        // A failed ASSERT returns from this helper only; the calling test goes on to its own
        // checks.
        ASSERT_GE(chosen, 0);
        // The rectangle is in viewport coordinates, which is why the press goes to the viewport
        // and not to the list widget itself.
        const QRect r = widget.visualItemRect(widget.item(chosen));
        QTest::mousePress(widget.viewport(), Qt::LeftButton, {}, r.center());
    }
    void Choose(qint32 screen, qint32 code, qint32 id) { Choose(screen, code, {{QStringLiteral("row"), id}}, id); }

    QString Calls() const
    {
        // Works on a copy, so adding the shell's calls leaves the recorder as it was. Detail calls
        // come first and shell calls after them, whatever their order in time. Calls are joined by
        // one space, so an expected text can span two neighbours, as "PrepareWizardStart
        // StartWizardKind(17,4,1)" does.
        QStringList all = RecordedDetailCalls();
        all << PlaceholderShellCalls();
        return all.join(QLatin1Char(' '));
    }
    // Both recorders keep growing until emptied; without this a case could pass on a call left by
    // the one before it.
    void ClearCalls()
    {
        RecordedDetailCalls().clear();
        PlaceholderShellCalls().clear();
    }
    // The record commands answer with their calls, so that the tests of
    // where a choice goes see them; what they do is tested on real tables
    // with the list screens joined.
    static void RecordTheRecordCommands()
    {
        DetailSeams& d = DetailServices();
        // The lambdas outlive this function. Their capture refers to the recorder's own list, not
        // to a local copy, so it stays valid after the return.
        QStringList& calls = RecordedDetailCalls();
        d.NewActionFromBankLine = [&calls](qint32 id) { calls << QStringLiteral("NewActionFromBankLine(%1)").arg(id); };
        d.DuplicateRecord = [&calls] { calls << QStringLiteral("DuplicateRecord()"); };
        d.EditSelectedRecord = [&calls] { calls << QStringLiteral("EditSelectedRecord()"); };
        d.RepairSystemStatusRow = [&calls](qint32 row) { calls << QStringLiteral("RepairSystemStatusRow(%1)").arg(row); };
        d.UnlinkPaymentFromAction = [&calls](qint32 id) {
            calls << QStringLiteral("UnlinkPaymentFromAction(%1)").arg(id);
        };
        // Records nothing: 0 is the answer for a match that worked, and the tests see its effect
        // on the held payment instead.
        d.MatchPaymentWithBankLine = [] { return qint32(0); };
    }
};

TEST_F(ChoiceTest, CodesWhoseWorkIsElsewhereCallItWithTheChoice)
{
    RecordTheRecordCommands();
    struct Case {
        qint32 screen;
        qint32 code;
        qint32 id;
        const char* call;
    };
    // The expected text shows how the choice is translated. Codes 2003 and 2001 pass 3 and 1 as
    // the first argument, whatever the screen, and the -9999 row under code 7000 arrives as record
    // 0. Screen 15 with -5 is listed twice because each entry checks one call and that choice
    // makes two.
    const Case cases[] = {
        {3, 2003, 5, "TitleSelectorChosen(3,0,5)"},
        {9, 2001, -9999, "TitleSelectorChosen(1,0,-9999)"},
        {9, 3000, 7, "CurrencyLineChosen(3000,0,7)"},
        {9, 3001, -100, "CurrencyLineChosen(3001,0,-100)"},
        {3, 3002, 3, "RedrawAfterCurrencyLine(3002)"},
        {9, 5000, 4, "JumpToChosenDate(0)"},
        {9, 5001, 4, "DateListChosen(5001,0)"},
        {7, 5002, 4, "DateListChosen(5002,0)"},
        {9, 5010, 4, "DateListChosen(5010,0)"},
        {3, 7000, -9999, "NewActionFromBankLine(0)"},
        {3, 8000, -1, "ActionsTotalWizard"},
        {3, 8000, -10, "StartDetailFieldsWizard"},
        {3, 8000, -11, "StartCategorySetsWizard"},
        {3, 8000, -12, "StartListColumnsWizard"},
        {1, 8000, -10, "StartDetailFieldsWizard"},
        {9, 8000, -12, "StartListColumnsWizard"},
        {15, 8000, -3, "PrepareWizardStart StartWizardKind(17,4,1)"},
        {15, 8000, -5, "PrepareWizardStart StartWizardKind(22,2,1)"},
        {15, 8000, -5, "PrepareYieldsPeriodChoice()"},
        {7, 8000, -2, "FinanceScreenCommand(-2)"},
        {20, 6000, 1, "WizardListClick(0)"},
    };
    for (const Case& c : cases) {
        ClearCalls();
        Choose(c.screen, c.code, c.id);
        // Looks for the call anywhere in the record, so further calls made by the same choice do
        // not fail the case.
        EXPECT_TRUE(Calls().contains(QLatin1String(c.call))) << c.code << " id " << c.id << ": " << Calls().toStdString();
    }
}

TEST_F(ChoiceTest, RowMenuCommands)
{
    RecordTheRecordCommands();
    ListPage().SelectedRow = 1;
    // Row 1 is selected, so commands that take a record must pass 77. Row 0 holds 0, which makes a
    // wrong index show up in the call.
    ListPage().RowRecordIds = {0, 77};
    struct Case {
        qint32 screen;
        qint32 id;
        const char* call;
    };
    // The same command can end differently by screen: 1 edits on screen 1 but only shows a message
    // on screen 14. Commands 1 and 14 both reach the edit routine.
    const Case cases[] = {
        {1, 1, "EditSelectedRecord()"},
        {14, 1, "ShowNotEditableMessage()"},
        {2, 14, "EditSelectedRecord()"},
        {3, 9, "DuplicateRecord()"},
        {3, 10, "ReloadSelectedRecord PrepareWizardStart StartWizardKind(9,2,1)"},
        {9, 15, "ShowSelectedAccountPayments()"},
        {11, 16, "RepairSystemStatusRow(77)"},
        {5, 17, "ShowSelectedFavoriteSeries()"},
        {3, 23, "ReloadSelectedRecord StartActionPaymentsWizard"},
        {9, 27, "UnlinkPaymentFromAction(77)"},
        {4, 29, "CategorySelectedClick(1)"},
        {2, 30, "CategorySelectedClick(1)"},
        {11, 31, "ChangeFilesEncoding(3,77,1)"},
        {11, 32, "ChangeFilesEncoding(1,77,0)"},
        {11, 33, "ChangeFilesEncoding(2,77,0)"},
        {2, 34, "ReverseVendorTexts(77)"},
        {15, 5, "YieldsFundChosen(0,5)"},
        {3, 21, "CategoryPickerParent()"},
    };
    for (const Case& c : cases) {
        ClearCalls();
        Choose(c.screen, 6000, c.id);
        EXPECT_TRUE(Calls().contains(QLatin1String(c.call))) << "command " << c.id << ": " << Calls().toStdString();
    }
    // Delete asks its question first.
    Settings().ConfirmDelete = true;
    // Emptied first, so that a "D" found afterwards can only come from this choice.
    MessagePanel().PendingMsgAction.clear();
    Choose(1, 6000, 2);
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("D"));
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(210, 4));
    // Tree commands only on a tree screen; 34 only on Vendors.
    for (auto [screen, id] : {std::pair{3, 29}, {1, 34}, {3, 0}, {3, 55}}) {
        ClearCalls();
        Choose(screen, 6000, id);
        // Commands 0 and 55 must be ignored as well. Only the detail recorder is compared here;
        // shell calls are not looked at.
        EXPECT_EQ(QString(), RecordedDetailCalls().join(QLatin1Char(' '))) << id;
    }
}

TEST_F(ChoiceTest, RowMenuClosesExceptForTheBankLinePicker)
{
    // Set as if the button were pressed; closing the menu has to put it back to 0.
    ListPage().ToolbarButtonStates[5] = 1;
    Choose(3, 6000, 9);
    EXPECT_FALSE(Visible(0));
    EXPECT_EQ(0, ListPage().ToolbarButtonStates[5]);
    EXPECT_TRUE(Window().InputReady);

    Choose(3, 6000, 21);
    EXPECT_TRUE(Visible(0));
    // The same list now serves as the category picker, and the new code is what directs the next
    // press on it.
    EXPECT_EQ(7000, Window().PopupListCode);
    EXPECT_GT(List(0).count(), 0) << "the top categories";
    EXPECT_TRUE(Window().InputReady);
}

TEST_F(ChoiceTest, MarkingAPaymentAndMatchingWithoutAMark)
{
    RecordTheRecordCommands();
    ListPage().SelectedRecordID = 512;
    // The held status is the upper half of this byte: 0x35 gives 3, and the lower 5 is left out.
    Lookups().ScreenRecordBuffer.Payment.PaymentInfo = 0x35;
    Choose(9, 6000, 22);
    EXPECT_EQ(512, ListPage().HeldPaymentRecord);
    EXPECT_EQ(3, ListPage().HeldPaymentStatus);

    Choose(9, 6000, 11);
    EXPECT_EQ(0, ListPage().HeldPaymentRecord) << "a match that worked clears the mark";
    // From here the match reports 1, and the mark is already cleared. The message then depends on
    // the screen: text 383 on screen 9, text 382 on screen 1.
    DetailServices().MatchPaymentWithBankLine = [] { return qint32(1); };
    Choose(9, 6000, 11);
    EXPECT_TRUE(IsAboutCanvasVisible());
    EXPECT_EQ(GetResourceText(61, 383), MessagePanel().MessageText);
    Choose(1, 6000, 11);
    EXPECT_EQ(GetResourceText(61, 382), MessagePanel().MessageText);
}

TEST_F(ChoiceTest, TheMarkedPaymentIsNeverMatchedWithItself)
{
    // A held payment is known by its account and its record id together, so both are set before
    // marking.
    ListPage().PaymentsAccount = 3;
    ListPage().SelectedRecordID = 512;
    Choose(9, 6000, 22);
    EXPECT_EQ(3, ListPage().HeldPaymentAccount);
    // The selection has not moved since the marking, so the held and the selected payment are both
    // record 512 of account 3.
    Choose(9, 6000, 11);
    EXPECT_EQ(GetResourceText(61, 383), MessagePanel().MessageText);
    EXPECT_EQ(512, ListPage().HeldPaymentRecord) << "the mark stays for a real match";
}

TEST_F(ChoiceTest, TheMergeChoiceMovesTheSecondSetIntoTheNormalOne)
{
    AFCoreDatabase::Handle h = 0;
    // Both tables are emptied, so the single record put into NActions is the only one that can
    // turn up in Actions afterwards.
    for (int table : {TableNumber::Actions, TableNumber::NActions}) {
        ASSERT_TRUE(OpenTableByNumber(table, h, AFCoreDatabase::ModeReadWrite));
        AFCoreDatabase::DeleteAllRecords(h);
        if (table == TableNumber::NActions) {
            ActionRecord a;
            a.ActionID = 31;
            a.AccountID = 1;
            a.ActionTime = 46000;
            a.ActionEndTime = 46000;
            a.Description = QStringLiteral("second");
            AFCoreDatabase::AddNew(h);
            WriteRecordFrom(h, a);
            AFCoreDatabase::UpdateRecord(h);
        }
        // Closed before the choice is made, as the merge works on these same tables; the checks
        // open them afresh.
        AFCoreDatabase::CloseDatabase(h);
    }
    Choose(3, 3002, 3);
    ASSERT_TRUE(OpenTableByNumber(TableNumber::NActions, h, AFCoreDatabase::ModeRead));
    EXPECT_EQ(0, AFCoreDatabase::RecordCount(h));
    AFCoreDatabase::CloseDatabase(h);
    ASSERT_TRUE(OpenTableByNumber(TableNumber::Actions, h, AFCoreDatabase::ModeRead));
    // Must hold before MoveFirst and the read, which need a record to stand on.
    ASSERT_EQ(1, AFCoreDatabase::RecordCount(h));
    AFCoreDatabase::MoveFirst(h);
    ActionRecord moved;
    ReadRecordInto(h, moved);
    AFCoreDatabase::CloseDatabase(h);
    EXPECT_EQ(QStringLiteral("second"), moved.Description);
    // Only a non-zero id is required, not the 31 it had in the other table.
    EXPECT_NE(0, moved.ActionID);
}

TEST_F(ChoiceTest, ActionsOfTheSelectedVendorCategoryOrPerson)
{
    Lookups().ScreenRecordBuffer.Vendor.VendorID = 44;
    Lookups().ScreenRecordBuffer.Person.PersonID = 9;
    struct Case {
        qint32 screen;
        qint32 kind;
        qint32 value;
    };
    // The screen decides both the filter kind and the record it takes: screen 2 gives kind 5 with
    // vendor 44, screen 8 gives kind 9 with person 9.
    for (const Case& c : {Case{2, 5, 44}, Case{8, 9, 9}}) {
        // Clears the filter of the previous case, so the values checked are the ones this choice
        // set.
        ListFilterValues() = ListFilters{};
        Choose(c.screen, 6000, 18);
        EXPECT_EQ(3, Shell().CurrentScreenType);
        EXPECT_EQ(2, Shell().CurrentScreenSubType);
        EXPECT_EQ(c.kind, ListFilterValues().ActionsTextFilterKind);
        EXPECT_EQ(c.value, ListFilterValues().ActionsFilterValue);
    }
}

TEST_F(ChoiceTest, TheDataSetChoiceSwitchesAndIsStored)
{
    Choose(3, 3002, 2);
    EXPECT_TRUE(Settings().SecondSetActive[0]);
    qint32 stored = 0;
    ASSERT_TRUE(ReadDefaultLng(221, stored));
    // The stored setting is not a plain 0 or 1: 1 means the second set is in use, and 2, checked
    // below, means the normal one.
    EXPECT_EQ(1, stored);
    Choose(3, 3002, 1);
    EXPECT_FALSE(Settings().SecondSetActive[0]);
    ASSERT_TRUE(ReadDefaultLng(221, stored));
    EXPECT_EQ(2, stored);
}

TEST_F(ChoiceTest, NewPopupsPrepareTheNewRecord)
{
    // A set takes two neighbouring entries, the name and then its contents. The row's id is the
    // index of the name, so choosing 3 yields the text at 4.
    Settings().CategorySets[3] = QStringLiteral("Groceries");
    Settings().CategorySets[4] = QStringLiteral("C5,1|");
    ListPage().PaymentsAccount = 12;
    // Without accounts the opening refuses afterwards and goes back.
    Choose(9, 4000, -4);
    EXPECT_EQ(9, ListPage().ReturnScreen);
    EXPECT_EQ(2, DetailState().ActionEntryKind);
    EXPECT_EQ(12, Settings().DefaultAccountID);

    Choose(3, 4001, 3);
    EXPECT_EQ(QStringLiteral("C5,1|"), DetailState().ChosenCategorySet);
    EXPECT_EQ(1, DetailState().ActionEntryKind);
    EXPECT_FALSE(Visible(0));
}

TEST_F(ChoiceTest, AScreenCommandWithAnOptionOpensItOnTheOptionsScreen)
{
    ListPage().SelectedRow = 0;
    // Starts at 0, so the 62 expected below must have been written into the selected row by the
    // command. Under code 8000 this positive id is an option's number, while the negative ids
    // tested above start wizards or commands.
    ListPage().RowRecordIds = {0};
    Choose(3, 8000, 62);
    EXPECT_EQ(10, Shell().CurrentScreenType);
    EXPECT_EQ(3, ListPage().ReturnScreen);
    EXPECT_EQ(62, ListPage().SelectedRecordID);
    EXPECT_EQ(62, ListPage().RowRecordIds[0]);
}

// The row's own help when the table has one; else the panel says that none
// was written (never an empty panel), and the date forms tell their pattern.
TEST_F(ChoiceTest, AnOptionsExplanation)
{
    ListPage().SelectedRow = 0;
    // The help text number is 300 plus the row, so row 98 looks up text 398. Without a text of
    // their own, 98 and 99 must name a "yyyy" pattern, while 38 only has to show something.
    for (const qint32 row : {38, 98, 99}) {
        SCOPED_TRACE(row);
        ListPage().RowRecordIds = {row};
        Choose(10, 6000, 99);
        const QString own = GetResourceText(70, 300 + row);
        EXPECT_FALSE(MessagePanel().MessageText.trimmed().isEmpty());
        if (!own.isEmpty()) {
            EXPECT_EQ(MessagePanel().MessageText, own);
        } else if (row != 38) {
            EXPECT_TRUE(MessagePanel().MessageText.contains(QStringLiteral("yyyy")));
        }
    }
}

// For lists opened from a detail field, PopupListCode is the number of that field. Put prepares
// the field, and its Kind steers how the choice is handled.
class FieldChoiceTest : public ChoiceTest {
protected:
    static DetailField& Put(int i, quint8 kind)
    {
        DetailField& f = Fld(i);
        // Resets the whole field first, so no code, text or link from an earlier case survives.
        // The returned reference lets a test set further members directly.
        f = DetailField{};
        f.Kind = kind;
        f.Left = 40;
        f.Right = 200;
        f.Top = 20;
        f.Bottom = 44;
        f.Active = kTrue16;
        f.Visible = kTrue16;
        return f;
    }
};

TEST_F(FieldChoiceTest, AValueIsStoredAsCodeAndText)
{
    struct Case {
        qint32 screen;
        int field;
        quint8 kind;
        qint32 id;
    };
    for (const Case& c : {Case{3, 40, 7, 255}, Case{8, 236, 4, 3}, Case{1, 150, 9, 2}}) {
        // Starts on the code of the first row, which differs from the id chosen in each case, so a
        // choice that stored nothing would be noticed.
        Put(c.field, c.kind).Code = 1;
        Choose(c.screen, c.field, {{QStringLiteral("first"), 1}, {QStringLiteral("chosen"), c.id}}, c.id);
        EXPECT_EQ(c.id, Fld(c.field).Code) << c.field;
        EXPECT_EQ(QStringLiteral("chosen"), Fld(c.field).Text) << c.field;
        EXPECT_FALSE(Visible(0)) << c.field;
        EXPECT_TRUE(Window().InputReady);
    }
}

TEST_F(FieldChoiceTest, MoreRowsRefillTheListAndStoreNothing)
{
    for (quint8 kind : {quint8(10), quint8(8), quint8(17)}) {
        Put(40, kind).Code = 0;
        // The -100 row asks for the longer list and is not a value: the field's code stays 0 and
        // the popup stays open. The refilled list must not offer -100 again.
        Choose(7, 40, {{QStringLiteral("none"), 0}, {QStringLiteral("more"), -100}}, -100);
        EXPECT_EQ(0, Fld(40).Code) << int(kind);
        EXPECT_TRUE(Visible(0)) << int(kind);
        EXPECT_FALSE(List(0).rows().isEmpty());
        for (const auto& row : List(0).rows()) {
            EXPECT_NE(-100, row.itemData) << int(kind);
        }
    }
}

TEST_F(FieldChoiceTest, AnAccountTypeThatNeedsAnotherAccountIsRefusedWithoutOne)
{
    Put(134, 14).Code = 2;
    // Replaces the mode 1 that SetUp put in place.
    DetailState().DetailMode = 2;
    Choose(1, 134, {{QStringLiteral("card"), 1}, {QStringLiteral("bank"), 2}}, 1);
    // The refused type 1 must leave the earlier code 2 standing. Type 3, tried next, is accepted
    // under the same conditions.
    EXPECT_EQ(2, Fld(134).Code);
    EXPECT_EQ(GetResourceText(1, 26), MessagePanel().MessageText);
    Choose(1, 134, {{QStringLiteral("card"), 1}, {QStringLiteral("cash"), 3}}, 3);
    EXPECT_EQ(3, Fld(134).Code);
}

TEST_F(FieldChoiceTest, TheLineSquareRunsItsCommandAndStoresNothing)
{
    DetailField& f = Put(260, 20);
    f.ChildKind = 2;
    f.LinkID = 4242;
    f.Code = 9;
    // The square's field counts as the focused button while its menu is open; running the command
    // has to release it to 0.
    DetailState().DetailFocusButton = 260;
    Choose(3, 260, {{QStringLiteral("delete"), 2}}, 2);
    EXPECT_EQ(9, Fld(260).Code);
    EXPECT_EQ(0, DetailState().DetailFocusButton);
}

TEST_F(FieldChoiceTest, ACategoryWithChildrenKeepsThePickerOpenOneLevelDown)
{
    SetScreen(4);
    platform::ListControl top;
    // Fills a separate list control, so the top rows can be searched for a suitable category
    // before the popup is involved.
    FillCategoriesList(false, top, 0, 0, false, true);
    qint32 parent = 0;
    QString parentText;
    for (const auto& row : top.rows()) {
        // Rows with zero or negative data are not plain categories and are passed over.
        if (row.itemData > 0 && HaveSons(TableNumber::Categories, row.itemData, false, false)) {
            parent = row.itemData;
            parentText = row.text;
            break;
        }
    }
    ASSERT_NE(0, parent) << "the built-in tree has a category with children";
    Put(200, 2).Code = 0;
    QList<std::pair<QString, qint32>> rows;
    for (const auto& row : top.rows()) {
        rows << std::pair{row.text, row.itemData};
    }
    Choose(4, 200, rows, parent);
    // The parent is already stored although the picker is still open, so the field holds a valid
    // choice at each level.
    EXPECT_EQ(parent, Fld(200).Code);
    EXPECT_TRUE(Visible(0)) << "the picker stays open one level down";
    ASSERT_GT(List(0).count(), 0);
    // "<--", the parent itself (its negative id), then its children.
    QList<std::pair<QString, qint32>> children;
    qint32 leaf = 0;
    for (const auto& row : List(0).rows()) {
        // The rows are copied because Choose clears the list it fills; both later choices are made
        // from this copy.
        children << std::pair{row.text, row.itemData};
        // Takes the first direct child that has no children itself; a child with its own children
        // would open another level instead of closing the picker.
        if (row.itemData > 0 && FindCategoryFather(row.itemData) == parent &&
            !HaveSons(TableNumber::Categories, row.itemData, false, false) && leaf == 0) {
            leaf = row.itemData;
        }
    }
    ASSERT_GE(children.size(), 3);
    EXPECT_EQ(QStringLiteral("<--"), children[0].first);
    EXPECT_EQ(-parent, children[1].second);
    ASSERT_NE(0, leaf);

    // The parent's own row closes the picker with the parent chosen.
    Choose(4, 200, children, -parent);
    // The row's data is -parent, but the field stores the positive id.
    EXPECT_EQ(parent, Fld(200).Code);
    EXPECT_EQ(GetCategoryName(parent), Fld(200).Text);
    EXPECT_FALSE(Visible(0));

    // A category without children leaves nothing to list: the picker hides.
    Choose(4, 200, children, leaf);
    EXPECT_EQ(leaf, Fld(200).Code);
    EXPECT_FALSE(Visible(0));
}

TEST_F(ChoiceTest, NoRowChosenDoesNothing)
{
    SetScreen(3);
    Window().PopupListCode = 6000;
    List(0).clear();
    List(0).addItem(QStringLiteral("edit"), 1);
    Window().InputReady = true;
    ClearCalls();
    // Called directly, since a press would select a row. The list does hold a command, so what is
    // tested is the missing selection and not an empty list.
    ListItemChosen(0);
    EXPECT_EQ(QString(), Calls());
    EXPECT_TRUE(Window().InputReady);
}

}  // namespace
