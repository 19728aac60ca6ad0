// A category chosen for a line of a new action: the sign it inherits, its
// default amount converted to the action's currency and its quantity typed
// into the line's empty cells (a typed amount is left alone), and the empty
// cell opened for typing afterwards.
#include "detail_fixture.h"

#include "detail/category_helpers.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_typing.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "lookups/lookups_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

// SetUp adds both parents anew for each test; the cases name them only by these ids.
constexpr qint32 kSignedParent = 5001;
constexpr qint32 kPlainParent = 5002;

// A test lays out a new action with OpenNewAction, finds the line's cells by searching the page,
// and types by moving DetailFocus[0] to a cell and setting the text box. Results are checked
// twice, in the cell's text and in the line's stored row, because a choice must reach both.
class CategoryAmountTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        // No case expects 999, so a child that took its parent's amount along with the sign would
        // fail at once.
        AddCategory(kSignedParent, 0, 2, 999, 0, 1.0F);  // a parent with a minus sign and its own default
        AddCategory(kPlainParent, 0, 0, 0, 0, 1.0F);
        // The pair's table holds the lower currency in the higher one:
        // currency 2 into currency 1 at 3.5, currency 3 into 1 at 0.5.
        AddRate(1, 2, 1.0F / 3.5F);
        // Stored as 2.0, the inverse of the 0.5 that is used from currency 3 to currency 1.
        AddRate(1, 3, 2.0F);
        double rate = 0;
        // Checked here so that a wrong amount in a test cannot come from a missing rate. A fatal
        // failure inside SetUp also keeps the test body from running.
        ASSERT_TRUE(FindRate(TodaySerial(), 2, 1, Settings().RatesSource, rate));
        // A tolerance is needed because 1/3.5 is stored as a float and then turned round again to
        // give 3.5.
        ASSERT_NEAR(3.5, rate, 1e-5);
    }

    // Adds one rate row for the pair under the rates source in the settings, the same source SetUp
    // asks FindRate for.
    static void AddRate(qint32 lower, qint32 higher, float rate)
    {
        const QString rates = RatesTableName(lower, higher, Settings().RatesSource);
        db::Handle h = 0;
        // The pair may have no table yet; it is then created, and only the second open has to
        // succeed.
        if (!OpenPDBFile(rates, h, OpenModeReadWrite, 0)) {
            CreateRatesDatabase(rates);
            ASSERT_TRUE(OpenPDBFile(rates, h, OpenModeReadWrite, 0));
        }
        ASSERT_TRUE(db::AddNew(h));
        // Dated ten days back, so the lookup for today has to accept the latest earlier rate and
        // not only one of the same day.
        ASSERT_TRUE(WriteRecordFrom(h, RateRecord{TodaySerial() - 10, rate}));
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }

    // Returns void because the ASSERT macros leave the function with a plain return. That ends
    // this helper only, not the test that called it.
    static void AddCategory(qint32 id, qint32 parent, quint8 sign, double value, qint32 currency, float quantity)
    {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = parent;
        c.CategorySign = sign;
        c.DefValue = value;
        c.DefCurrency = currency;
        c.DefQ = quantity;
        ASSERT_TRUE(OpenCategoriesDatabase(OpenModeReadWrite));
        // Read after the open, which hands out no handle itself but leaves it in the shared store.
        const db::Handle h = DataStore().CategoriesHandle;
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, c));
        ASSERT_TRUE(db::UpdateRecord(h));
        CloseCategoriesDatabase();
    }

    // A new action in currency 1 with its one empty line on page 1.
    void OpenNewAction()
    {
        LayNewRecordWindow(3);
        Fld(18).Code = 1;
        DetailState().DetailFocus[1] = 1;
        DetailServices().BuildDetailCells(1, 0, 0);
        // Choose, SetLineCategory, LineCells and StoredLineAmount all use CategoryCell() as a
        // field index, so the cell's presence is checked once, here.
        ASSERT_GE(CategoryCell(), 0);
    }

    // Searches page 1 for the first field of kind 2, the category cell, and gives -1 if there is
    // none. It searches on each call because cells laid out again may have other indexes.
    static int CategoryCell()
    {
        const DetailPage& p = Page(1);
        for (int i = p.FirstField; i <= p.LastField; ++i) {
            if (Fld(i).Kind == 2) {
                return i;
            }
        }
        return -1;
    }

    // An index of -1 means that the line shows no such cell, as with the quantity while the line's
    // details are closed.
    struct Cells {
        int amount = -1;
        int quantity = -1;
        int total = -1;
        int category = -1;
    };
    static Cells LineCells()
    {
        Cells c;
        FindSplitRowCells(CategoryCell(), 1, c.amount, c.quantity, c.total, c.category);
        return c;
    }

    // The category chosen in the line's cell, as the popup list stores it.
    static void Choose(qint32 category)
    {
        const int cell = CategoryCell();
        // The category goes into the cell and the row first, since ApplyCategoryToAmount is given
        // only the cell and not the category.
        SetLineCategory(category);
        DetailState().DetailFocus[0] = qint16(cell);
        ApplyCategoryToAmount(cell);
    }

    // The line's category written through to its row, as the popup does.
    static void SetLineCategory(qint32 category)
    {
        const int cell = CategoryCell();
        Fld(cell).Code = category;
        WriteChangeToDB(2, cell);
    }

    // Reads the amount back from the line's own row, found through the category cell's LinkID.
    // Without that row the result stays -999, which no case expects.
    static double StoredLineAmount()
    {
        db::Handle h = 0;
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT.
        EXPECT_TRUE(OpenChildTable(1, h));
        double amount = -999;
        if (db::GoToRecordID(h, Fld(CategoryCell()).LinkID)) {
            db::GetNumberField(h, 4, amount);
        }
        db::CloseDatabase(h);
        return amount;
    }
};

// Each case adds a category of its own and chooses it on a fresh line. In the first, 50 in
// currency 2 at 3.5 is 175, and sign 2 makes it "-175.00".
TEST_F(CategoryAmountTest, DefaultAmountsAndQuantitiesFillOnlyUntypedCells)
{
    struct Case {
        const char* name;
        qint32 parent;
        quint8 sign;
        double value;
        qint32 currency;
        float quantity;
        QString typed;  // the amount cell before the choice
        QString amount;
        QString quantityText;  // empty: no quantity cell shown
    };
    // Currency 0 means no conversion and the amount is shown as it is (20 gives "-20"), while a
    // converted one has two decimals. A quantity of 1 opens nothing. The typed "12" comes with
    // quantity 2 and still expects no quantity cell, so a typed amount holds back the quantity
    // too.
    const Case cases[] = {
        {"converted with its own minus sign", 0, 2, 50, 2, 1.0F, QString(), QStringLiteral("-175.00"), QString()},
        // 1.15 at 0.5 is 0.575, converted as a payment of it is: 0.58.
        {"a half cent to the even cent", 0, 0, 1.15, 3, 1.0F, QString(), QStringLiteral("0.58"), QString()},
        {"the sign inherited, never the parent's amount", kSignedParent, 0, 20, 0, 1.0F, QString(),
         QStringLiteral("-20"), QString()},
        {"no sign anywhere", kPlainParent, 0, 12.5, 0, 1.0F, QString(), QStringLiteral("12.5"), QString()},
        // An income category's plus sign stays before the amount to come.
        {"a plus sign without an amount", 0, 1, 0, 0, 1.0F, QString(), QStringLiteral("+"), QString()},
        {"a lone sign counts as untyped", 0, 1, 30, 0, 1.0F, QStringLiteral("-"), QStringLiteral("+30"), QString()},
        {"a typed amount is left alone", 0, 2, 50, 0, 2.0F, QStringLiteral("12"), QStringLiteral("12"), QString()},
        {"a quantity opens the line's details", 0, 0, 10, 0, 2.5F, QString(), QStringLiteral("10"),
         QStringLiteral("2.5")},
    };
    qint32 id = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids run from 6001 to 6008, one per case, because the categories of earlier cases stay in
        // the table.
        ++id;
        AddCategory(id, c.parent, c.sign, c.value, c.currency, c.quantity);
        OpenNewAction();
        DetailState().ExpandedLineID = -1;
        if (!c.typed.isEmpty()) {
            const Cells before = LineCells();
            // Text set in the box goes to the focused cell, so the focus has to be on the amount
            // before the typing.
            DetailState().DetailFocus[0] = qint16(before.amount);
            Window().AFTextboxDetailed->setPlainText(c.typed);
            ASSERT_EQ(c.typed, Fld(before.amount).Text);
        }
        Choose(id);
        // Looked up again, since a quantity opens the details and adds cells to the line.
        const Cells after = LineCells();
        ASSERT_GE(after.amount, 0);
        EXPECT_EQ(c.amount, Fld(after.amount).Text);
        if (c.quantityText.isEmpty()) {
            EXPECT_LT(after.quantity, 0) << "the line's details stay closed";
        } else {
            ASSERT_GE(after.quantity, 0);
            EXPECT_EQ(c.quantityText, Fld(after.quantity).Text);
        }
        // The typing reached the line itself.
        EXPECT_DOUBLE_EQ(c.amount.toDouble(), StoredLineAmount());
        EXPECT_EQ(after.category, DetailState().DetailFocus[0]) << "the focus is back on the category";
        RollbackChildRows(1, 0);
    }
}

// The category has a plus sign and no amount, so choosing it leaves "+" in the cell. Each text
// then replaces the whole content, as if typed over that sign.
TEST_F(CategoryAmountTest, AnIncomeSignStaysWhileTheAmountIsTypedAfterIt)
{
    AddCategory(6100, 0, 1, 0, 0, 1.0F);
    struct Case {
        QString typed;
        QString shown;
    };
    // A sign counts only as the first character: in "+-5" the minus is dropped, and in "2+5" the
    // plus goes and 25 remains. A leading minus is kept, even though the category is one of
    // income.
    const Case cases[] = {
        {QStringLiteral("+2500"), QStringLiteral("+2500")},
        {QStringLiteral("+25.5"), QStringLiteral("+25.5")},
        {QStringLiteral("+-5"), QStringLiteral("+5")},   // one sign only
        {QStringLiteral("+2+"), QStringLiteral("+2")},
        {QStringLiteral("2+5"), QStringLiteral("25")},   // only in front
        {QStringLiteral("-7"), QStringLiteral("-7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        OpenNewAction();
        DetailState().ExpandedLineID = -1;
        Choose(6100);
        const Cells line = LineCells();
        ASSERT_GE(line.amount, 0);
        ASSERT_EQ(QStringLiteral("+"), Fld(line.amount).Text);
        DetailState().DetailFocus[0] = qint16(line.amount);
        Window().AFTextboxDetailed->setPlainText(c.typed);
        // The box is compared as well as the cell, because the corrected text has to be written
        // back to where the user types.
        EXPECT_EQ(c.shown, Window().AFTextboxDetailed->toPlainText());
        EXPECT_EQ(c.shown, Fld(line.amount).Text);
        EXPECT_DOUBLE_EQ(c.shown.toDouble(), StoredLineAmount());
        RollbackChildRows(1, 0);
    }
}

TEST_F(CategoryAmountTest, TheEmptyCellOpensForTyping)
{
    struct Case {
        const char* name;
        bool details;
        QString amount;
        bool opens;
    };
    const Case cases[] = {
        {"an empty amount", false, QString(), true},
        {"a zero amount", false, QStringLiteral("0"), true},
        {"a typed amount", false, QStringLiteral("8"), false},
        {"with details the line total", true, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNewAction();
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        // Hidden and with no field in edit, so that what is seen afterwards can only come from
        // OpenEmptySplitCell.
        box.hide();
        DetailState().EditFieldIndex = -1;
        // Not Choose, which would also run ApplyCategoryToAmount and might fill the cell this test
        // needs empty.
        SetLineCategory(kPlainParent);
        if (!c.amount.isEmpty()) {
            DetailState().DetailFocus[0] = qint16(LineCells().amount);
            box.setPlainText(c.amount);
        }
        if (c.details) {
            // ToggleCategoryRowDetails takes no argument and works from the focus, which typing an
            // amount would have left on the amount cell.
            DetailState().DetailFocus[0] = qint16(CategoryCell());
            ToggleCategoryRowDetails();
            ASSERT_GE(LineCells().quantity, 0);
        }
        DetailState().DetailFocus[0] = qint16(CategoryCell());
        OpenEmptySplitCell();
        const Cells cells = LineCells();
        // Once the details are open the total is the cell to be typed in, no longer the amount.
        const int expected = c.details ? cells.total : cells.amount;
        if (c.opens) {
            EXPECT_EQ(expected, DetailState().EditFieldIndex);
            EXPECT_FALSE(box.isHidden());
            EXPECT_EQ(box.toPlainText().size(), box.textCursor().position()) << "the caret at the end";
        } else {
            EXPECT_EQ(-1, DetailState().EditFieldIndex);
        }
        RollbackChildRows(1, 0);
    }
}

}  // namespace
