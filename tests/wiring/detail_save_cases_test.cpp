// Saves whose outcome hangs on one decision: which edits change an action's
// timing, one balance per account and day, a user category renamed or moved.
#include "save_fixture.h"

#include "datastore/settings_store.h"
#include "shell/message_panel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace save_test;

namespace {

// One row of the table below: the recurrence to save an action with, a single edit made after
// reopening it, and what the second save must then show.
struct TimingCase {
    const char* name;
    // Stored as the action's SpecialID; it also picks the end date and statistics month count of
    // the action saved first.
    quint8 recurrence;
    std::function<void()> edit;  // on the open window's fields
    // The expected DetailState().StatisticsChanged after the save. It can be true while monthsMove
    // is false: moving 14 March to 20 March raises the flag, yet the sums end up equal.
    bool timingChanged;
    bool monthsMove;  // the lines count in other months afterwards
};

class SaveCasesTest : public SaveTest {};

// Two saves per case: a fresh action is stored and its sums are read, then it is reopened, edited
// and stored again. Comparing the sums across the second save shows whether the edit moved them.
TEST_F(SaveCasesTest, OnlyTheTimingTestsTakeTheSumsOutAndPutThemBack)
{
    const double date = D(2026, 3, 14);
    const TimingCase cases[] = {
        {"currency", 0, [] { Fld(18).Code = 2; }, true, true},
        {"month of the date", 0, [&] { Fld(1).Text = FormatDate(D(2026, 4, 14)); }, true, true},
        {"year of the date", 0, [&] { Fld(1).Text = FormatDate(D(2027, 3, 14)); }, true, true},
        // Instalments from the first payment count from the statistics start.
        {"statistics start month", 1, [] { Fld(73).Code = 5; }, true, true},
        {"statistics start year", 1, [] { Fld(74).Code = 2027; }, true, true},
        {"statistics month count", 1, [] { Fld(79).Text = "5"; }, true, true},
        // The same month: flagged, and the sums come back where they were.
        {"day of the date", 0, [&] { Fld(1).Text = FormatDate(D(2026, 3, 20)); }, true, false},
        {"recurrence", 0, [&] {
             // An action with recurrence 0 was saved ending on its own date, 14 March, so the end
             // date must move along with the code; at 14 June the order reaches into later months.
             Fld(61).Code = 2;
             Fld(7).Text = "1";
             Fld(65).Text = FormatDate(D(2026, 6, 14));
         }, true, true},
        {"end date of a monthly order", 2, [&] { Fld(65).Text = FormatDate(D(2026, 8, 14)); }, true, true},
        {"day of an instalment purchase from its first payment", 1,
         [&] { Fld(1).Text = FormatDate(D(2026, 3, 2)); }, false, false},
        {"end date of an instalment purchase from its first payment", 1,
         [&] { Fld(65).Text = FormatDate(D(2026, 9, 1)); }, false, false},
        {"description", 0, [] { Fld(47).Text = "Another"; }, false, false},
        {"amount", 2, [] {
             // Only the action's amount changes. Its lines stay at -100 and -200, and the sums are
             // expected to follow the lines, so they hold still.
             Fld(17).Text = "-450";
             Fld(9).Text = "-450";
         }, false, false},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting empty makes Actions()[0] this case's action and keeps the previous case's sums
        // out of the comparison.
        EmptyFolder();
        ActionRecord a = Purchase(kBank, date, -300, c.recurrence >= 2 ? 1 : 3);
        a.SpecialID = c.recurrence;
        // Recurrences from 2 up run to 14 July, so the end date case, which sets 14 August, adds a
        // month.
        a.ActionEndTime = c.recurrence >= 2 ? D(2026, 7, 14) : date;
        // Saved as 3 for the instalment cases, so that typing 5 in the month count case is a real
        // change.
        a.StatMonthCount = c.recurrence == InstalmentsFromFirstPaymentDate ? 3 : 1;
        // The lines add up to the action's amount: -100 and -200 make -300.
        OpenNew(a, {{1002, -100}, {1004, -200}});
        AFButtonDetailedOK_Click();
        ASSERT_EQ(Actions().size(), 1u);
        const Sums before = ReadSums();
        // Two empty sets of sums would compare equal and let the unchanged cases pass without
        // testing anything.
        ASSERT_FALSE(before.empty());

        OpenEdit(Actions()[0].ActionID);
        c.edit();
        AFButtonDetailedOK_Click();
        ASSERT_FALSE(Window().DetailedCanvas->isVisible()) << "the edit was refused";
        EXPECT_EQ(DetailState().StatisticsChanged, c.timingChanged);
        if (c.monthsMove) {
            EXPECT_NE(ReadSums(), before) << "the sums followed the new timing";
        } else {
            EXPECT_EQ(ReadSums(), before) << "the lines count in the same months";
        }
        // The comparison above tells only that the sums moved or stayed; this checks that the
        // folder's data agree with each other.
        ExpectConsistent();
    }
}

TEST_F(SaveCasesTest, AnAccountKeepsOneBalanceADayAndAMovedBalanceLeavesItsOldDay)
{
    // Reads the account's stored balances back as date to amount; a table that does not open gives
    // an empty map.
    auto balances = [] {
        std::map<double, double> out;
        const db::Handle h = OpenBalancesDatabase(kBank, OpenModeRead);
        if (h == 0) {
            return out;
        }
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            BalanceRecord b;
            ReadRecordInto(h, b);
            out[b.Date] = b.Balance;
        }
        db::CloseDatabase(h);
        return out;
    };
    // A balance row of the Payments screen entered as new, twice on one day.
    auto enterBalance = [&](double date, const char* amount, quint8 mode, double storedDate) {
        // Mode 2 enters a new balance, with 0 as its stored date; mode 1 edits an existing one,
        // whose old day is passed in storedDate.
        DetailState().DetailMode = mode;
        DetailState().DetailCursor = 1;
        Lookups().ScreenRecordBuffer.Balance = BalanceRecord{};
        // The day the record had before the edit. The field below carries the new day, and the
        // save needs both to clear the old one.
        Lookups().ScreenRecordBuffer.Balance.Date = storedDate;
        Fld(180).Code = kBank;
        Fld(182).Text = FormatDate(date);
        Fld(184).Text = amount;
        Window().DetailedCanvas->show();
        AFButtonDetailedOK_Click();
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    };
    ListPage().PaymentsAccount = kBank;
    Show(9);
    enterBalance(D(2026, 2, 1), "500", 2, 0);
    enterBalance(D(2026, 2, 1), "650", 2, 0);
    // The second entry replaced the first: 650 stands, 500 is gone.
    EXPECT_EQ(balances(), (std::map<double, double>{{D(2026, 2, 1), 650}}));

    enterBalance(D(2026, 3, 1), "700", 2, 0);
    // The February balance edited onto March's day: it replaces March's and
    // February has none left.
    enterBalance(D(2026, 3, 1), "720", 1, D(2026, 2, 1));
    EXPECT_EQ(balances(), (std::map<double, double>{{D(2026, 3, 1), 720}}));
    // Onto a free day: it moves there.
    enterBalance(D(2026, 3, 9), "730", 1, D(2026, 3, 1));
    EXPECT_EQ(balances(), (std::map<double, double>{{D(2026, 3, 9), 730}}));
}

TEST_F(SaveCasesTest, ARenamedUserCategoryAsksToSortAndAMovedOneToRebuildItsSums)
{
    ASSERT_TRUE(SaveDefault(40, 0));
    ASSERT_TRUE(OpenUserCategoriesDatabase(OpenModeReadWrite));
    {
        // Plants a user row for 1002 directly in the table. The same code is also found in the
        // main categories table by openCategory, yet the window is expected to show the name given
        // here.
        const db::Handle h = DataStore().UserCategoriesHandle;
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, qint32(1002)) && db::SetField(h, 1, QStringLiteral("Bread")) &&
                    db::SetField(h, 2, QString()) && db::SetField(h, 3, qint32(0)) && db::SetField(h, 4, qint32(0)));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    CloseUserCategoriesDatabase();
    // A line of 1002 gives its branch sums.
    OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 1), {{1002, -300}});
    AFButtonDetailedOK_Click();
    // Sums are keyed by the first of the month and the category, so a purchase on 14 March is
    // found under 1 March. The move at the end needs these sums to exist.
    ASSERT_EQ(ReadSums().count({D(2026, 3, 1), 1002}), 1u);

    Show(4);
    // Loads category 1002 into the detail window as an edit, without a press on the list. Reading
    // it afresh lets a later step start from what the previous save stored.
    auto openCategory = [&] {
        ASSERT_TRUE(OpenCategoriesDatabase(OpenModeRead));
        const db::Handle h = DataStore().CategoriesHandle;
        ASSERT_TRUE(db::FindFirst(h, 0, 1002));
        DetailState().DetailRecordID = db::CurrentRecordID(h);
        ReadRecordInto(h, DataStore().CategoryBuffer);
        CloseCategoriesDatabase();
        DetailState().DetailMode = 1;
        DetailState().DetailCursor = 0;
        // Comes after the buffer, mode and cursor are set, because the fields are filled from the
        // loaded record.
        RecordToDetailFields();
        Window().DetailedCanvas->show();
        // A question left by the previous save would otherwise be taken for this one's: the rename
        // leaves S, and the next step expects nothing.
        MessagePanel().PendingMsgAction.clear();
    };

    openCategory();
    EXPECT_EQ(Fld(198).Text, "Bread");
    Fld(198).Text = "Sourdough";
    AFButtonDetailedOK_Click();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(GetCategoryName(1002), "Sourdough");
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("S")) << "the sort question";

    // Its description alone: the name stands, nothing to sort.
    openCategory();
    Fld(202).Text = "From the corner bakery";
    AFButtonDetailedOK_Click();
    EXPECT_EQ(GetCategoryName(1002), "Sourdough");
    EXPECT_EQ(MessagePanel().PendingMsgAction, QString()) << "no question for an unchanged name";

    openCategory();
    // Puts 1002 under 1004, its name still Sourdough, as FindCategoryFather confirms below.
    Fld(200).Code = 1004;
    AFButtonDetailedOK_Click();
    EXPECT_EQ(FindCategoryFather(1002), 1004);
    // One letter per waiting question, in order: B for the rebuild, then S for the sort. The move
    // alone raises both, though the name did not change.
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("BS")) << "the rebuild question first";
}

}  // namespace
