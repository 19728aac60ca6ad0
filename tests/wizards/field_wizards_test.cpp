// The list column and detail field wizards in the running program, driven
// by presses: the command popup starts them, rows move between the chosen
// and the available list, personal fields are made, renamed, taken off the
// list and deleted, and the list screen comes back with what was chosen.
#include "wizard_presses.h"

#include "../detail/save_support.h"
#include "field_test_support.h"
#include "../wiring/detail_window_presses.h"

#include "wizards/field_lists.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "detail/list_item_chosen.h"
#include "detail/record_deletion.h"
#include "foundation/rounding.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"
#include "lookups/list_fillers.h"
#include "lookups/personal_fields.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/list_drawing.h"

#include <QRect>

#include <vector>

namespace db = AFCoreDatabase;

namespace {

using Rows = WizardRows;

// Drives the column chooser (kind 20) and the detail field chooser (kind 18) by presses and checks
// the lists, the stored settings and the screen afterwards. List 1 holds the chosen rows and list
// 0 the available ones; a press moves a row across and the edited list follows in the same order.
// The column chooser stores its list and closes on Next, while the field chooser stores it on the
// way to page 5 and uses pages 2, 3 and 4 for naming a field, choosing what to do with it and
// confirming a deletion. The vendor tests at the end follow one field through the detail window as
// well.
class FieldWizardTest : public WizardListTest {
protected:
    // Breaks share the id -1, so finding one row is not enough; the number of rows with the id
    // shows whether a break was added, taken out or doubled.
    static int CountOf(int n, qint32 id)
    {
        int count = 0;
        for (int i = 0; i < LS(n).count(); ++i) {
            count += LS(n).itemData(i) == id ? 1 : 0;
        }
        return count;
    }

    // The chooser lists side by side, each half the page, the chosen one
    // at the page's left.
    void ExpectChooserLayout()
    {
        const QRect chosen = Window().LS[1]->geometry();
        const QRect available = Window().LS[0]->geometry();
        // The 12 pixels are 4 before the chosen list, 2 between the lists and 6 after the
        // available one. A page 612 wide gives two lists of 300, the second starting at 306.
        // Halves round to the even number: 613 gives 300.5 and so 300, 615 gives 301.5 and so 302.
        const int half = int(RoundHalfEven((DetailedCanvasWidth() - 12) / 2.0));
        EXPECT_TRUE(Window().LS[0]->isVisible());
        EXPECT_TRUE(Window().LS[1]->isVisible());
        EXPECT_EQ(chosen.width(), half);
        EXPECT_EQ(available.width(), half);
        // The positions are the same in both reading directions; only the layout direction inside
        // the list changes.
        EXPECT_EQ(chosen.left(), DetailedCanvasLeft() + 4);
        EXPECT_EQ(available.left(), DetailedCanvasLeft() + half + 6);
        EXPECT_EQ(chosen.top(), available.top());
        EXPECT_EQ(chosen.height(), available.height());
        EXPECT_EQ(Window().LS[1]->layoutDirection(),
                  FoundationUi().RightToLeftLayout ? Qt::RightToLeft : Qt::LeftToRight);
    }
};

TEST_F(FieldWizardTest, ColumnsChosenOnActionsAreDrawnWhereTheBreakPutsThem)
{
    // An account with an action, so that the Actions screen draws its list.
    ASSERT_TRUE(save_test::WriteCardBankAndCash(11, 12, 14));
    FillAccountsPicker(Window().PopupList(2), false, true, 0);
    ActionRecord action;
    action.ActionID = 1;
    action.AccountID = 12;
    action.ActionTime = save_test::D(2026, 3, 14);
    action.Amount = -40;
    action.CurrencyID = 1;
    table_test::AddToTable(TableNumber::Actions, action);
    ChooseMenuItem(QStringLiteral("Actions"));
    Settle();
    // Command -12 starts the column chooser; the tests below use -10 for the detail field chooser.
    PressScreenCommand(-12);
    ASSERT_EQ(WizardState().Kind, 20);
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    const QString categories = GetResourceText(3, 1);
    const QString description = GetResourceText(3, 10);
    EXPECT_EQ(RowsOf(1), (Rows{{categories, 3001}, {description, 3010}})) << "the default columns are chosen";
    // A chosen column must not be offered a second time, so the available list begins with 3002
    // and not 3001.
    EXPECT_EQ(RowOf(0, 3001), -1);
    EXPECT_EQ(RowOf(0, 3010), -1);
    EXPECT_EQ(RowsOf(0).back(), (std::pair<QString, qint32>{QStringLiteral("|"), -1}));
    EXPECT_EQ(RowsOf(0).front(), (std::pair<QString, qint32>{GetResourceText(3, 2), 3002}));
    EXPECT_FALSE(WizardState().BackShown);
    ExpectChooserLayout();
    SaveWindowPicture(QStringLiteral("column_chooser.png"));

    // Breaks stay available; each press on a chosen one takes one out.
    PressId(0, -1);
    // The second press works only because the break row is still in the available list after the
    // first.
    PressId(0, -1);
    EXPECT_EQ(CountOf(1, -1), 2);
    EXPECT_EQ(CountOf(0, -1), 1);
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("3001|3010|-1|-1"));
    // The two breaks are equal, so one press must take out one element and leave the other: the
    // list goes from "3001\|3010\|-1\|-1" to "3001\|3010\|-1".
    PressId(1, -1);
    EXPECT_EQ(CountOf(1, -1), 1);
    EXPECT_EQ(CountOf(0, -1), 1) << "no second break comes back";
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("3001|3010|-1"));

    // A chosen column goes back to the end of the available ones.
    PressId(1, 3010);
    EXPECT_EQ(RowsOf(0).back(), (std::pair<QString, qint32>{description, 3010}));
    EXPECT_EQ(RowOf(1, 3010), -1);
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("3001|-1"));
    // The order of the presses is the order of the list. 3010 was taken out before and now comes
    // back behind 3032, which leaves the break between 3001 and the other two.
    PressId(0, 3032);
    PressId(0, 3010);
    EXPECT_EQ(RowOf(0, 3032), -1);
    const QString chosen = QStringLiteral("3001|-1|3032|3010");
    EXPECT_EQ(FieldWizardState().EditedColumnList, chosen);
    SaveWindowPicture(QStringLiteral("column_chooser_chosen.png"));

    // Back does nothing; Next stores the list and draws the screen with it.
    Back();
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    // Recording begins only now, so the texts collected are those drawn by the Next below and not
    // the wizard's own.
    std::vector<std::pair<QRect, QString>> drawn;
    QObject::connect(Window().MainCanvas, &OVCanvas::TextDrawn, Window().MainCanvas,
                     [&drawn](const QRect& box, const QString& text) { drawn.emplace_back(box, text); });
    Next();
    // The slot writes to a local vector, so it must be cut off before the test ends. It also has
    // to stop before the search below, which keeps pointers into the vector that a further entry
    // could make invalid.
    QObject::disconnect(Window().MainCanvas, &OVCanvas::TextDrawn, Window().MainCanvas, nullptr);
    EXPECT_EQ(Shell().CurrentScreenType, 3);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    // The choice has to arrive in three places: the setting in memory, the stored row and the list
    // the screen was drawn with.
    EXPECT_EQ(Settings().ActionsColumns, chosen);
    EXPECT_EQ(ReadDefaultStr(204, kUseDef), chosen);
    EXPECT_EQ(Shell().CurrentColumnList, chosen);
    const ListDrawingState& d = ListDrawing();
    ASSERT_EQ(d.ColumnCount, 4) << "the break opens a fourth column";
    const QString vendor = GetResourceText(3, 32);
    const QRect* first = nullptr;
    const QRect* second = nullptr;
    // Only the first match of each text is kept, as the same words may be drawn again further
    // down. The bindings refer to the vector's own elements, so the addresses stay valid after the
    // loop.
    for (const auto& [box, text] : drawn) {
        if (text == categories && first == nullptr) {
            first = &box;
        }
        // 3032 and 3010 stand together behind the break and share the fourth column, so its header
        // need not end after the vendor text.
        if (text.startsWith(vendor) && second == nullptr) {
            second = &box;
        }
    }
    ASSERT_NE(first, nullptr) << "the header of the third column";
    ASSERT_NE(second, nullptr) << "the header of the fourth column";
    // 3001 stands before the break and must lie within the third column, between ColumnX[2] and
    // ColumnX[3]. What follows the break must start at ColumnX[3] or later, on the same row.
    EXPECT_GE(first->left(), d.ColumnX[2]);
    EXPECT_LT(first->left(), d.ColumnX[3]);
    EXPECT_GE(second->left(), d.ColumnX[3]);
    EXPECT_EQ(first->top(), second->top()) << "both on the header row";
    SaveWindowPicture(QStringLiteral("actions_after_columns.png"));
}

TEST_F(FieldWizardTest, ChoosersStandMirroredRightToLeft)
{
    // The direction is set before the screen is shown, so the screen and both wizards are built
    // with it.
    FoundationUi().RightToLeftLayout = true;
    Show(2);
    ShellServices().StartListColumnsWizard();
    Settle();
    ExpectChooserLayout();
    SaveWindowPicture(QStringLiteral("column_chooser_rtl.png"));
    // The second wizard starts while the first is still open, so its lists must be laid out anew
    // from whatever the first one left.
    ShellServices().StartDetailFieldsWizard();
    Settle();
    ExpectChooserLayout();
    SaveWindowPicture(QStringLiteral("field_chooser_rtl.png"));
}

TEST_F(FieldWizardTest, ADraggedDialogTakesItsListsAndTextBoxAlong)
{
    field_test::DefineFields({{10000, 2, QStringLiteral("Warranty")}});
    // The field is put among the chosen ones beforehand, because only pressing a personal field in
    // the chosen list opens page 3.
    Settings().VendorsFields = QStringLiteral("10000");
    Show(2);
    // The two distances differ, so a control moved with its axes swapped would be noticed.
    const QPoint offset(15, 10);
    const auto dragAndCompare = [&](const std::vector<QWidget*>& controls) {
        ExpectControlsFollowDrag(Window(), controls, offset, [this] { Settle(); });
    };
    QWidget* available = Window().LS[0];
    QWidget* chosen = Window().LS[1];
    ShellServices().StartListColumnsWizard();
    Settle();
    dragAndCompare({available, chosen});
    ShellServices().StartDetailFieldsWizard();
    Settle();
    dragAndCompare({available, chosen});
    PressId(1, 10000);
    ASSERT_EQ(WizardState().Page, 3);
    // On page 3 only list 0 is checked, as it alone carries the choices of that page.
    dragAndCompare({available});
    // 312 is the choice to rename, which leads on to the name page and its text box. In the tests
    // below 310 takes the field off the list and 311 deletes it.
    PressId(0, 312);
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    dragAndCompare({Window().AFTextboxDetailed});
}

TEST_F(FieldWizardTest, FieldsAreChosenMadeRenamedTakenOffAndDeletedPageByPage)
{
    field_test::DefineFields({{10000, 2, QStringLiteral("Warranty")}});
    field_test::DefineFields({{10001, 3, QStringLiteral("an action's")}});
    // The list is set in memory only, so the stored row read after the first Next can only come
    // from the wizard.
    Settings().VendorsFields = QStringLiteral("3|10000");
    Show(2);
    ShellServices().StartDetailFieldsWizard();
    Settle();
    ASSERT_EQ(WizardState().Kind, 18);
    const QString newField = QStringLiteral("*") + GetResourceText(61, 521) + QStringLiteral("*");
    EXPECT_EQ(RowsOf(1), (Rows{{GetResourceText(165, 3), 3}, {QStringLiteral("Warranty"), 10000}}));
    Rows offered;
    // The vendor's built-in fields are 1 to 17. Field 3 is already chosen, so 16 of them are
    // offered.
    for (int id = 1; id <= 17; ++id) {
        if (id != 3) {
            offered.emplace_back(GetResourceText(165, id), id);
        }
    }
    offered.emplace_back(newField, 995);
    EXPECT_EQ(RowsOf(0), offered) << "the vendor's fields, not the action's, then the new-field row";
    ExpectChooserLayout();
    SaveWindowPicture(QStringLiteral("field_chooser.png"));

    // A built-in field both ways.
    PressId(0, 5);
    EXPECT_EQ(RowsOf(1).back(), (std::pair<QString, qint32>{GetResourceText(165, 5), 5}));
    // A built-in field goes straight back when pressed, with no page in between. It lands at the
    // very end, even behind the new-field row.
    PressId(1, 5);
    EXPECT_EQ(RowOf(1, 5), -1);
    EXPECT_EQ(RowsOf(0).back(), (std::pair<QString, qint32>{GetResourceText(165, 5), 5}));
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("3|10000"));

    // The saved page stores the list; Back returns to the chooser.
    Next();
    ASSERT_EQ(WizardState().Page, 5);
    EXPECT_EQ(ReadDefaultStr(142, kUseDataDef), QStringLiteral("3|10000"));
    SaveWindowPicture(QStringLiteral("field_saved.png"));
    Back();
    ASSERT_EQ(WizardState().Page, 1);

    // A new field: a name is needed; it is chosen at once.
    PressId(0, 995);
    ASSERT_EQ(WizardState().Page, 2);
    EXPECT_TRUE(Window().AFTextboxDetailed->isVisible());
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QString());
    EXPECT_TRUE(WizardState().BackShown);
    // A name of nothing but spaces counts as no name. The page must stay and nothing may be
    // defined; 10002 is the number the field would have got, since 10000 and 10001 are taken.
    TypeIntoWizardTextBox(Window(), QStringLiteral("   "));
    Next();
    ExpectMessage(GetResourceText(61, 520));
    EXPECT_EQ(WizardState().Page, 2);
    EXPECT_FALSE(field_test::FieldDefined(10002));
    // The refused spaces are still in the box and would otherwise become the start of the next
    // name.
    Window().AFTextboxDetailed->clear();
    TypeIntoWizardTextBox(Window(), QStringLiteral("Colour"));
    SaveWindowPicture(QStringLiteral("field_name.png"));
    Next();
    ASSERT_EQ(WizardState().Page, 1);
    EXPECT_EQ(ReadDefaultStr(10002, kUseDataDef), QStringLiteral("Colour"));
    EXPECT_EQ(RowsOf(1).back(), (std::pair<QString, qint32>{QStringLiteral("Colour"), 10002}));

    // Its action page: a choice is needed; renaming asks for the name again.
    PressId(1, 10002);
    ASSERT_EQ(WizardState().Page, 3);
    SaveWindowPicture(QStringLiteral("field_action.png"));
    Next();
    ExpectMessage(GetResourceText(61, 189));
    EXPECT_EQ(WizardState().Page, 3);
    PressId(0, 312);
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("Colour"));
    // The box comes filled with the old name and typing adds to it, so a single "s" turns "Colour"
    // into "Colours".
    TypeIntoWizardTextBox(Window(), QStringLiteral("s"));
    Next();
    EXPECT_EQ(ReadDefaultStr(10002, kUseDataDef), QStringLiteral("Colours"));
    // Renaming changes only the text: the field keeps its number and its place at the end of the
    // chosen list.
    EXPECT_EQ(RowOf(1, 10002), int(RowsOf(1).size()) - 1);
    EXPECT_EQ(LS(1).text(RowOf(1, 10002)), QStringLiteral("Colours"));

    // Taken off the list, the field stays and is offered again.
    PressId(1, 10002);
    PressId(0, 310);
    Next();
    ASSERT_EQ(WizardState().Page, 1);
    EXPECT_EQ(RowOf(1, 10002), -1);
    // Taking a field off the list only moves it to the available side. Its definition stays,
    // unlike with a deletion.
    EXPECT_GE(RowOf(0, 10002), 0);
    EXPECT_TRUE(field_test::FieldDefined(10002));

    // Deletion asks first, "no" chosen; Back, and "no", keep the field.
    PressId(0, 10002);
    PressId(1, 10002);
    PressId(0, 311);
    Next();
    ASSERT_EQ(WizardState().Page, 4);
    EXPECT_EQ(RowsOf(0), (Rows{{GetResourceText(188, 1), 1}, {GetResourceText(188, 2), 2}}));
    // Row 1 is the second row, the one with id 2. Going on without a press therefore keeps the
    // field.
    EXPECT_TRUE(LS(0).isSelected(1));
    SaveWindowPicture(QStringLiteral("field_delete.png"));
    Back();
    EXPECT_EQ(WizardState().Page, 1);
    PressId(1, 10002);
    PressId(0, 311);
    // The first Next opens the question and the second accepts the answer already selected there.
    Next();
    Next();
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_TRUE(field_test::FieldDefined(10002));
    PressId(1, 10002);
    PressId(0, 311);
    Next();
    // The first argument is the list and the second the id, so this presses the row with id 1, the
    // "yes".
    PressId(0, 1);
    Next();
    ASSERT_EQ(WizardState().Page, 1);
    EXPECT_FALSE(field_test::FieldDefined(10002));
    // A deleted field must be gone from both lists, where one taken off the list would show up
    // again among the available ones.
    EXPECT_EQ(RowOf(0, 10002), -1);
    EXPECT_EQ(RowOf(1, 10002), -1);
    EXPECT_EQ(FieldWizardState().EditedColumnList, QStringLiteral("3|10000"));

    // Closed before the saved page: the stored list is the one saved
    // earlier; the renamed field asked for the list to be drawn again.
    PressId(0, 7);
    PressWizardCloseBox(Window());
    Settle();
    EXPECT_EQ(Shell().CurrentScreenType, 2);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Settings().VendorsFields, QStringLiteral("3|10000"));
    EXPECT_TRUE(Window().InputReady);
}

TEST_F(FieldWizardTest, DeletingAnActionFieldClearsBothSetsAndEveryList)
{
    field_test::DefineFields({{10000, 3, QStringLiteral("Project")}});
    field_test::DefineFields({{10001, 3, QStringLiteral("Receipt kept")}});
    // An action's field values can lie in two tables, so both are filled and both must be cleared.
    // The row of owner 6 with field 10000 shows that only the deleted field's values go.
    for (int table : {TableNumber::CBActionFields, TableNumber::CBNActionFields}) {
        field_test::AddFieldValue(table, 5, 10001, QStringLiteral("yes"));
        field_test::AddFieldValue(table, 6, 10000, QStringLiteral("home"));
    }
    // The field stands in the column list twice, with a break between. "3001\|10001\|-1\|10001"
    // must become "3001\|-1": both ids go and the break stays.
    SaveListColumnList(3, 0, QStringLiteral("3001|10001|-1|10001"));
    // SaveDetailFieldList takes its screen from here, so this has to come before the call.
    WizardState().ReturnScreen = 3;
    SaveDetailFieldList(QStringLiteral("20|10001|10000"));
    ChooseMenuItem(QStringLiteral("Actions"));
    Settle();
    PressScreenCommand(-10);
    ASSERT_EQ(WizardState().Kind, 18);

    PressId(1, 10001);
    PressId(0, 311);
    Next();
    PressId(0, 1);
    Next();
    ASSERT_EQ(WizardState().Page, 1);
    EXPECT_FALSE(field_test::FieldDefined(10001));
    for (int table : {TableNumber::CBActionFields, TableNumber::CBNActionFields}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(GetPersonalFieldValue(table, 5, 10001, false), QString());
        EXPECT_EQ(GetPersonalFieldValue(table, 6, 10000, false), QStringLiteral("home"));
    }
    // The lists are cleaned as part of the deletion itself, before the wizard reaches its saved
    // page, in memory as well as in the stored rows.
    EXPECT_EQ(Settings().ActionsColumns, QStringLiteral("3001|-1"));
    EXPECT_EQ(ReadDefaultStr(204, kUseDef), QStringLiteral("3001|-1"));
    EXPECT_EQ(ReadDefaultStr(141, kUseDataDef), QStringLiteral("20|10000"));

    // A new field takes the number and starts empty.
    PressId(0, 995);
    TypeIntoWizardTextBox(Window(), QStringLiteral("Paid in cash"));
    Next();
    EXPECT_EQ(ReadDefaultStr(10001, kUseDataDef), QStringLiteral("Paid in cash"));
    EXPECT_EQ(GetPersonalFieldValue(TableNumber::CBActionFields, 5, 10001, false), QString());

    // Next to the saved page and past it: the list is drawn again without it.
    Next();
    Next();
    EXPECT_EQ(Shell().CurrentScreenType, 3);
    // The new field is added at the end of the detail list only. The column list does not get it,
    // even though its number stood there before the deletion.
    EXPECT_EQ(Settings().ActionsFields, QStringLiteral("20|10000|10001"));
    EXPECT_EQ(Shell().CurrentColumnList, QStringLiteral("3001|-1"));
}

TEST_F(FieldWizardTest, FilterPopupOffersTheActionFields)
{
    field_test::DefineFields({{10000, 3, QStringLiteral("Project")}});
    // Neither the break nor 10009, which has no definition, may become a row of the popup.
    Settings().ActionsFields = QStringLiteral("20|10000|-1|10009");
    ChooseMenuItem(QStringLiteral("Actions"));
    Settle();
    ListServices().BuildFilterPopup();
    const Rows rows = RowsOf(0);
    // The size is asserted first because the next two lines index the rows directly.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::pair<QString, qint32>{GetResourceText(165, 20), 20}));
    EXPECT_EQ(rows[1], (std::pair<QString, qint32>{QStringLiteral("Project"), 10000}));
    EXPECT_EQ(CountOf(0, -1), 1) << "only the period command -1, no break row";
}

// A vendor's own field from its making to its deletion: typed into the
// detail window, kept over a restart, edited in place, gone with the
// vendor, renamed and deleted.
class VendorFieldTest : public DetailPresses<FieldWizardTest> {
protected:
    // (owner, value) of every row of the vendors' field table.
    static std::vector<std::tuple<qint32, qint32, QString>> Values()
    {
        // The first number is the row's own record ID and the second the owner's ID. The record ID
        // lets a test tell a value edited in place from one removed and added again.
        std::vector<std::tuple<qint32, qint32, QString>> rows;
        db::Handle h = 0;
        EXPECT_TRUE(OpenTableByNumber(TableNumber::CBVendorFields, h, OpenModeRead));
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            rows.emplace_back(db::CurrentRecordID(h), db::GetField(h, 0).toInt(), db::GetField(h, 2).toString());
        }
        db::CloseDatabase(h);
        return rows;
    }

    // The ID and the table's record ID of the only vendor.
    static std::pair<qint32, qint32> OnlyVendor()
    {
        // Both numbers are needed: the value rows name their vendor by the ID in field 0, while
        // the list and its selection go by record ID.
        db::Handle h = 0;
        EXPECT_TRUE(OpenTableByNumber(TableNumber::UserVendors, h, OpenModeRead));
        EXPECT_EQ(db::RecordCount(h), 1);
        db::MoveFirst(h);
        const std::pair<qint32, qint32> ids{db::GetField(h, 0).toInt(), db::CurrentRecordID(h)};
        db::CloseDatabase(h);
        return ids;
    }

    // The value's text box on the screenful of the personal fields.
    void TypeValue(const QString& text)
    {
        // The personal fields are not on the first screenful, so it is turned before field 244,
        // the name, and field 245, the value, can be used.
        PressMore();
        ASSERT_EQ(Fld(244).Text, QStringLiteral("Warranty"));
        PressField(245, 4);
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        ASSERT_FALSE(box.isHidden());
        // Selecting the old text makes the typing replace it. Without this, "three years" would be
        // added to the "two years" already there.
        box.selectAll();
        QTest::keyClicks(&box, text);
        Settle();
    }
};

TEST_F(VendorFieldTest, AFieldMadeInTheWizardHoldsAVendorsValueUntilDeleted)
{
    ChooseMenuItem(QStringLiteral("Vendors"));
    PressScreenCommand(-10);
    PressId(0, 995);
    TypeIntoWizardTextBox(Window(), QStringLiteral("Warranty"));
    // The first Next stores the name and returns to the chooser, the second leads to the saved
    // page, and the third further down leaves the wizard.
    Next();
    Next();
    ASSERT_EQ(WizardState().Page, 5);
    Next();
    ASSERT_EQ(Shell().CurrentScreenType, 2);
    // The new field is the first one in this data set, so it gets number 10000.
    EXPECT_EQ(Settings().VendorsFields, QStringLiteral("10000"));

    PressNew();
    Type(226, QStringLiteral("Corner shop"));
    TypeValue(QStringLiteral("two years"));
    SaveWindowPicture(QStringLiteral("vendor_field_value.png"));
    PressOk();
    const auto [vendor, vendorRecord] = OnlyVendor();
    auto stored = Values();
    ASSERT_EQ(stored.size(), 1u) << "stored once";
    EXPECT_EQ(std::get<1>(stored[0]), vendor);
    EXPECT_EQ(std::get<2>(stored[0]), QStringLiteral("two years"));

    // After the restart the value has to come from the stored table and not from anything the
    // program still held in memory.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    ChooseMenuItem(QStringLiteral("Vendors"));
    int row = -1;
    // The vendor's row is looked up by record ID among the painted rows. The loop ends as soon as
    // row is no longer negative, so the first match is kept.
    for (int r = 0; r < ListPage().RowsPainted && row < 0; ++r) {
        row = ListsState().RowRecordID[std::size_t(r)] == vendorRecord ? r : -1;
    }
    ASSERT_GE(row, 0) << "the vendor is listed";
    DoublePressListRow(timers_, row);
    Settle();
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    TypeValue(QStringLiteral("three years"));
    PressOk();
    const auto edited = Values();
    ASSERT_EQ(edited.size(), 1u);
    // The same record ID as before the restart means that saving changed the existing row and did
    // not add a new one.
    EXPECT_EQ(std::get<0>(edited[0]), std::get<0>(stored[0])) << "edited in place";
    EXPECT_EQ(std::get<2>(edited[0]), QStringLiteral("three years"));

    // Renamed in the wizard: the vendor's window reads the new name.
    PressScreenCommand(-10);
    PressId(1, 10000);
    PressId(0, 312);
    Next();
    // Emptying the box first replaces the whole name, as typing would otherwise add to "Warranty".
    Window().AFTextboxDetailed->clear();
    TypeIntoWizardTextBox(Window(), QStringLiteral("Guarantee"));
    Next();
    EXPECT_EQ(LS(1).text(RowOf(1, 10000)), QStringLiteral("Guarantee"));
    // The rename was stored when the name page was left, so closing without the saved page must
    // not undo it.
    PressWizardCloseBox(Window());
    Settle();
    EXPECT_EQ(ColumnIdText(10000), QStringLiteral("Guarantee"));

    // The vendor deleted: its values go with it.
    Settings().ConfirmDelete = false;
    // The selection is set by hand, with the record ID and not the vendor's ID, in place of a
    // press on the row.
    ListPage().SelectedRecordID = vendorRecord;
    ListPage().SelectedCursor = 0;
    ListPage().SelectedCount = 1;
    DeleteSelectedRecord();
    Settle();
    EXPECT_TRUE(Values().empty());

    // The field deleted: nothing names it any more.
    PressScreenCommand(-10);
    PressId(1, 10000);
    PressId(0, 311);
    Next();
    PressId(0, 1);
    Next();
    EXPECT_EQ(RowOf(0, 10000), -1);
    EXPECT_EQ(RowOf(1, 10000), -1);
    PressWizardCloseBox(Window());
    Settle();
    // The wizard was closed without its saved page, so the empty list is the work of the deletion
    // alone: "10000" without its only element leaves nothing, in memory and in the stored row.
    EXPECT_EQ(Settings().VendorsFields, QString());
    EXPECT_EQ(ReadDefaultStr(142, kUseDataDef), QString());
    EXPECT_EQ(ReadDefaultStr(10000, kUseDataDef), QString());
}

}  // namespace
