// Seeded random runs of the detail window over actions: new ones (ordinary
// and transfers), edits of the amount, the date, the recurrence, the account
// and the lines, windows cancelled, each through the real OK or Cancel, and
// actions deleted as a deletion deletes them.
// After every run the monthly sums must be what a rebuild makes of the
// lines, and every payments table what a full recalculation writes.
#include "save_fixture.h"

#include "detail/detail_lifecycle.h"
#include "detail/record_commands.h"

#include <gtest/gtest.h>

#include <random>

using namespace save_test;

namespace {

constexpr qint32 kCategories[] = {1000, 1001, 1002, 1004};
constexpr quint8 kRecurrences[] = {InstalmentsFromActionTime, InstalmentsFromFirstPaymentDate, 2, 4, EveryTwoWeeks,
                                   EveryWeek};

class SaveRandomTest : public SaveTest {
protected:
    std::mt19937 rng_;
    int saved_ = 0;
    int refused_ = 0;
    int deleted_ = 0;

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    template <typename T, std::size_t N>
    T PickOf(const T (&values)[N])
    {
        return values[std::size_t(Pick(0, int(N) - 1))];
    }

    static QString Text(double amount) { return QString::number(amount, 'f', 2); }

    double Amount() { return -double(Pick(100, 250000)) / 100; }

    // The timing of an action drawn at random: a date (the 29th to 31st
    // included), a recurrence, and what that recurrence reads.
    void RandomTiming(ActionRecord& a)
    {
        a.ActionTime = D(2026, Pick(1, 12), Pick(1, 31));
        a.SpecialID = PickOf(kRecurrences);
        a.FirstPaymentDate = a.SpecialID == InstalmentsFromFirstPaymentDate ? a.ActionTime + Pick(0, 45) : a.ActionTime;
        a.StatStartDate = FirstOfMonthOf(a.SpecialID == InstalmentsFromFirstPaymentDate ? a.FirstPaymentDate : a.ActionTime);
        a.StatMonthCount = qint16(Pick(1, 4));
        if (a.SpecialID >= 2) {
            a.NumPayments = 1;
            a.ActionEndTime = a.ActionTime + Pick(0, a.SpecialID >= EveryTwoWeeks ? 120 : 400);
        } else {
            a.NumPayments = qint16(Pick(1, 12));
            a.ActionEndTime = a.ActionTime;
        }
        a.FirstPayment = RoundedShare(a.Amount, a.NumPayments);
    }

    // The timing fields of the open window set from the record's timing.
    static void TimingToFields(const ActionRecord& a)
    {
        Fld(1).Text = FormatDate(a.ActionTime);
        Fld(67).Text = FormatDate(a.FirstPaymentDate);
        Fld(65).Text = FormatDate(a.ActionEndTime);
        Fld(61).Code = a.SpecialID;
        Fld(73).Code = MonthOf(a.StatStartDate);
        Fld(74).Code = YearOf(a.StatStartDate);
        Fld(79).Text = QString::number(a.StatMonthCount);
        Fld(7).Text = QString::number(a.NumPayments);
        Fld(9).Text = Text(a.FirstPayment);
    }

    std::vector<std::pair<qint32, double>> RandomLines(int count)
    {
        std::vector<std::pair<qint32, double>> lines;
        for (int i = 0; i < count; ++i) {
            lines.emplace_back(PickOf(kCategories), Amount());
        }
        return lines;
    }

    // The line changes the window makes while it is open: a committed line
    // hidden and replaced by its work copy with another amount, a line
    // removed, a line added.
    void ChangeLines(qint32 owner)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(ChildTableKind::CategoryLines, h));
        std::vector<qint32> committed;
        for (bool on = db::FindFirst(h, 0, owner); on && !db::IsEOF(h) && db::GetField(h, 0).toInt() == owner;
             on = db::MoveNext(h)) {
            if (db::GetField(h, 2).toInt() == WorkEria::Committed) {
                committed.push_back(db::CurrentRecordID(h));
            }
        }
        std::vector<Line> copies;
        for (qint32 row : committed) {
            const int what = Pick(0, 3);
            if (what == 0 || !db::GoToRecordID(h, row)) {
                continue;
            }
            const qint32 category = db::GetField(h, 3).toInt();
            ASSERT_TRUE(db::EditRecord(h));
            db::SetField(h, 2, WorkEria::Hidden);
            ASSERT_TRUE(db::UpdateRecord(h));
            if (what == 1) {
                copies.push_back({owner, WorkEria::WorkCopy, category, Amount(), float(Pick(1, 2))});
            } else if (what == 2) {
                copies.push_back({owner, WorkEria::WorkCopy, PickOf(kCategories), Amount()});
            }
        }
        db::CloseDatabase(h);
        const int added = Pick(0, 2);
        for (int i = 0; i < added || copies.empty(); ++i) {
            copies.push_back({owner, WorkEria::WorkCopy, PickOf(kCategories), Amount()});
        }
        for (const Line& l : copies) {
            AddLine(ChildTableKind::CategoryLines, l);
        }
    }

    void Ok()
    {
        AFButtonDetailedOK_Click();
        if (Window().DetailedCanvas->isVisible()) {
            ++refused_;
            CancelDetailedWindow();
        } else {
            ++saved_;
        }
        Show(3);
    }

    void NewAction()
    {
        const bool transfer = Chance(20);
        ActionRecord a = Purchase(PickOf({kCard, kBank, kCash}), 0, Amount(), 1);
        if (transfer) {
            a.AccountID = Chance(50) ? kBank : kCash;
            a.Amount = -a.Amount;
        }
        RandomTiming(a);
        OpenNew(a, transfer ? std::vector<std::pair<qint32, double>>{} : RandomLines(Pick(1, 3)), transfer ? 2 : 1);
        if (transfer) {
            const qint32 target = a.AccountID == kBank ? kCash : kBank;
            Fld(12).Code = target;
            Fld(14).Code = 1;
            DetailState().TransferTargetType = quint8(target == kBank ? 2 : 3);
        }
        Ok();
    }

    void EditAction(qint32 id, bool cancel)
    {
        OpenEdit(id);
        ActionRecord a = Lookups().ScreenRecordBuffer.Action;
        bool changed = false;
        if (Chance(40)) {
            a.Amount = Amount();
            a.FirstPayment = RoundedShare(a.Amount, std::max<int>(1, a.NumPayments));
            Fld(17).Text = Text(a.Amount);
            Fld(9).Text = Text(a.FirstPayment);
            changed = true;
        }
        if (Chance(35)) {
            // Another date, the recurrence kept.
            const double shift = Pick(-40, 70);
            a.ActionTime += shift;
            a.FirstPaymentDate += shift;
            a.ActionEndTime += shift;
            a.StatStartDate = FirstOfMonthOf(a.SpecialID == InstalmentsFromFirstPaymentDate ? a.FirstPaymentDate : a.ActionTime);
            TimingToFields(a);
            changed = true;
        }
        if (Chance(25)) {
            RandomTiming(a);
            TimingToFields(a);
            changed = true;
        }
        if (Chance(25)) {
            Fld(3).Code = PickOf({kCard, kBank, kCash});
            changed = true;
        }
        if (Chance(50) || !changed) {
            ChangeLines(id);
        }
        if (cancel) {
            CancelDetailedWindow();
            Show(3);
        } else {
            Ok();
        }
    }

    void Run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            const auto actions = Actions();
            const int what = actions.empty() ? 0 : Pick(0, 9);
            if (what <= 3) {
                NewAction();
            } else if (what == 8) {
                const qint32 id = actions[std::size_t(Pick(0, int(actions.size()) - 1))].ActionID;
                ASSERT_TRUE(DeleteActionByID(id));
                ++deleted_;
            } else {
                const qint32 id = actions[std::size_t(Pick(0, int(actions.size()) - 1))].ActionID;
                EditAction(id, what == 9);
            }
            if (HasFailure()) {
                return;
            }
        }
    }
};

TEST_F(SaveRandomTest, SumsAndPaymentsAfterRandomRunsEqualARebuild)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        EmptyFolder();
        rng_.seed(seed);
        Run(12);
        ExpectConsistent();
        for (const Line& l : ReadLines(ChildTableKind::CategoryLines)) {
            ASSERT_EQ(l.workEria, WorkEria::Committed) << "a line left unsettled";
            ASSERT_NE(l.owner, 0) << "a line without its action";
        }
        if (HasFailure()) {
            break;
        }
    }
    // The runs must really have saved: random records the validation
    // refused would prove nothing.
    EXPECT_GT(saved_, 6 * refused_) << saved_ << " saved, " << refused_ << " refused";
    EXPECT_GT(deleted_, 0);
}

}  // namespace
