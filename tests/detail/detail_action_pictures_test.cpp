// An action opened with its category lines, person lines and personal
// fields, and a category with its budget lines: the pages drawn as the
// window opens them, saved as pictures.
#include "detail_fixture.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_layout.h"
#include "detail/detail_fields.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/widgets/canvas.h"
#include "lookups/lookups_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

// Puts rows straight into the child tables, opens the window on the record that owns them and
// moves page 0 from one child area to the next, saving the canvas at each stop. Row counts and
// cell texts are tested next to the pictures, so the numbers behind an image are pinned as well.
class ActionPicturesTest : public DetailTest {
protected:
    static constexpr qint32 kAction = 70;

    void SetUp() override
    {
        DetailTest::SetUp();
        SetCanvas(350, 460);
        // The popup holds one entry, 21, which is the AccountID the action test gives its record.
        Window().PopupList(2).clear();
        Window().PopupList(2).addItem(QStringLiteral("Card"), 21);
        // Page row counts and the final table count take in whatever is stored, so leftover rows
        // would change them. Personal fields are not in this list; the test that needs them
        // empties that table itself.
        for (int kind : {ChildTableKind::CategoryLines, ChildTableKind::PersonLines, ChildTableKind::BudgetLines}) {
            db::Handle h = 0;
            ASSERT_TRUE(OpenChildTable(kind, h));
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
        // The setting is read when the list is asked for, so a test may fill ActionsFields after
        // SetUp but must do it before opening the window. Screens other than 3 get an empty list.
        DetailServices().DetailFieldList = [](qint32 screen) {
            return screen == 3 ? Settings().ActionsFields : QString();
        };
    }

    // Values stand in column order with the owner first. The ASSERT leaves only this helper: a
    // table that does not open fails the test but lets it run on.
    void Add(int kind, const db::Record& record)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(kind, h));
        db::AddNew(h);
        db::WriteRecord(h, record);
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }

    // Page 0 moved on to the screenful that holds the field's area, as the
    // window's more button shows it.
    void ShowScreenfulOf(int field)
    {
        DetailPage& p = Page(0);
        // The height has to be taken before the offset moves, since VisibleBottom is measured in
        // scrolled content. With offset 0, bottom 400 and a field at 300, the page goes to 296 and
        // 696.
        const int visible = p.VisibleBottom - p.ScrollOffset;
        p.ScrollOffset = qint16(std::max(0, Fld(field).Top - 4));
        p.VisibleBottom = qint16(p.ScrollOffset + visible);
        DrawDetailFrame(GetDetailWindowTitle());
        PaintDetailFields(0, p.FirstField, p.LastField);
        DrawDetailButtons();
    }

    // A child area painted alone at the top of the window, as the painter
    // paints it inside page 0.
    void PaintAreaAlone(int area)
    {
        const DetailField& a = Fld(area);
        // The area field carries the number of its child page in ValueType.
        const int page = a.ValueType;
        DetailPage& p = Page(page);
        EraseDetailRect(4, 30, DetailCanvas().MyWidth() - 4, DetailCanvas().MyHeight() - 40);
        // The area keeps its own height and only moves to 40. The bounds must be set before
        // BuildDetailCells, which lays the cells out inside them.
        p.Top = 40;
        p.Bottom = qint16(40 + a.Bottom - a.Top);
        p.Left = a.Left;
        p.Right = a.Right;
        // The focus names the child page while it is built and painted, and returns to 0 so that
        // later drawing is back on page 0.
        DetailState().DetailFocus[1] = qint16(page);
        BuildDetailCells(page, kAction);
        DrawChildPageScrollBar();
        // p is a reference, so this is the cell range BuildDetailCells has just set.
        PaintDetailFields(0, p.FirstField, p.LastField);
        DetailState().DetailFocus[1] = 0;
    }

    void ShowGroup(qint32 group, int area)
    {
        Fld(20).Code = group;
        ShowActionFieldGroup(group, false);
        ShowScreenfulOf(area);
    }
};

TEST_F(ActionPicturesTest, AnActionOpensWithItsLinesAndPersonalFields)
{
    ASSERT_TRUE(SaveDefaultStr(10001, QStringLiteral("Warranty")));
    // Two fields are listed but only 10002 gets a stored row, so one opening covers both a field
    // with a value and a field without one.
    Settings().ActionsFields = QStringLiteral("10001|10002");
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(ChildTableKind::PersonalFields, h));
        db::DeleteAllRecords(h);
        db::AddNew(h);
        db::WriteRecord(h, {kAction, qint32(10002), QStringLiteral("at the shop"), qint32(0), qint32(0)});
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }
    // With the quantities 1, 2 and 1 these come to -40 - 51 - 12 = -103, the Amount of the action
    // below. The quantity of 2 gives the middle line its second row.
    const double amounts[] = {-40, -25.5, -12};
    for (int i = 0; i < 3; ++i) {
        Add(ChildTableKind::CategoryLines, {kAction, qint16(i), qint16(0), qint32(0), amounts[i],
                                            i == 1 ? 2.0f : 1.0f, qint32(0), qint32(0), qint32(0)});
    }
    {
        // The persons group shows only when there are persons to choose.
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Persons, h, OpenModeReadWrite));
        PersonRecord dana;
        // The same number as in the first person line below, which is how that line finds a name
        // to show.
        dana.PersonID = 5;
        dana.PersonName = QStringLiteral("Dana");
        db::AddNew(h);
        WriteRecordFrom(h, dana);
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }
    Add(ChildTableKind::PersonLines, {kAction, qint16(0), qint16(0), qint32(5), -60.0, qint32(0), qint32(0), qint32(0)});
    Add(ChildTableKind::PersonLines, {kAction, qint16(1), qint16(0), qint32(0), 0.0, qint32(0), qint32(0), qint32(0)});

    SetScreen(3);
    ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    a = ActionRecord{};
    a.ActionID = kAction;
    a.AccountID = 21;
    a.Amount = -103;
    a.NumPayments = 3;
    a.ActionTime = 46023;
    a.FirstPaymentDate = 46053;
    // A value from an earlier record: opening must clear it, because field 10001 has no row to
    // overwrite it with.
    DetailState().PersonalFieldValues[0] = QStringLiteral("left over");
    OpenDetailWindow();
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());

    EXPECT_EQ(DetailState().PersonalFieldValues[0], QString()) << "no stored row";
    EXPECT_EQ(DetailState().PersonalFieldValues[1], QStringLiteral("at the shop"));
    EXPECT_EQ(Page(1).ContentRows, 5) << "the header and 1 + 2 + 1 rows";
    EXPECT_EQ(Fld(17).Visible, kTrue16) << "three lines: the action's amount line shows";
    SaveCanvasPicture(QStringLiteral("action_page1_category_lines.png"));

    ShowGroup(7, 85);
    // Two person lines and no header row, unlike the category page.
    EXPECT_EQ(Page(2).ContentRows, 2);
    SaveCanvasPicture(QStringLiteral("action_page2_person_lines.png"));

    ShowGroup(13, 125);
    PaintAreaAlone(125);
    EXPECT_EQ(DetailState().PersonalFieldCount, 2);
    // Cell 244 is the name of the first field, 247 the value of the second.
    EXPECT_EQ(Fld(244).Text, QStringLiteral("Warranty"));
    EXPECT_EQ(Fld(247).Text, QStringLiteral("at the shop"));
    SaveCanvasPicture(QStringLiteral("action_page4_personal_fields.png"));

    // Cancel removes the empty work copy nothing was typed into: the lines
    // are as stored.
    CancelDetailedWindow();
    db::Handle h = 0;
    ASSERT_TRUE(OpenChildTable(ChildTableKind::CategoryLines, h));
    // This counts the whole table, which works because SetUp emptied it and only three lines were
    // added.
    EXPECT_EQ(db::RecordCount(h), 3);
    db::CloseDatabase(h);
}

TEST_F(ActionPicturesTest, ACategoryOpensWithItsBudgetLines)
{
    const qint32 category = 1200;
    // The owner column must equal the CategoryID put in the buffer below, or the page would not
    // find these lines.
    Add(ChildTableKind::BudgetLines, {category, qint16(0), qint16(0), 46023.0, 46387.0, 300.0, qint32(0), qint32(0),
                                      qint32(0)});
    Add(ChildTableKind::BudgetLines, {category, qint16(1), qint16(0), 17899.0, 17899.0, 0.0, qint32(0), qint32(0),
                                      qint32(0)});
    SetScreen(4);
    CategoryRecord& c = DataStore().CategoryBuffer;
    c = CategoryRecord{};
    c.CategoryID = category;
    c.BudgetType = 1;
    c.MonthlyBudget = 300;
    OpenDetailWindow();
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Fld(216).Visible, kTrue16);
    ShowScreenfulOf(216);
    EXPECT_EQ(Page(3).ContentRows, 2);
    SaveCanvasPicture(QStringLiteral("category_page3_budget_lines.png"));
    CancelDetailedWindow();
}

}  // namespace
