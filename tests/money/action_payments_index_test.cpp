// The kept positions of each action's payments against a walk over the
// table, after every one of a random run of changes.
#include "money/action_payments_index.h"
#include "money_test_support.h"
#include "platform/tablestore/group_abandon.h"

#include <functional>
#include <random>
#include <string>

using namespace money_test;

namespace {

// Runs random edits against one account's payments table and, before the first and between edits,
// asks ActionPaymentPositions for each action's record positions. Walked gathers the same
// positions by reading the whole table, so it serves as the expected answer. RandomChange opens
// and closes its own handle, and the test reads through a new one each step, so the positions have
// to follow changes made through a handle other than the one asking.
class ActionPaymentsIndexTest : public MoneyTest {
protected:
    static constexpr qint32 kAccount = 6;
    static constexpr qint32 kActions = 5;

    void SetUp() override
    {
        MoneyTest::SetUp();
        ForgetActionPaymentIndexes();
    }

    static PaymentRecord RandomPayment(std::mt19937& rng)
    {
        // 41 possible days for the test's 60 starting payments, so some are bound to share a day
        // and ties in the order are covered.
        PaymentRecord p = Payment(Day(2020, 1, 1) + std::uniform_int_distribution<int>(0, 40)(rng),
                                  std::uniform_int_distribution<int>(1, 99)(rng));
        p.ActionID = std::uniform_int_distribution<int>(1, kActions)(rng);
        return p;
    }

    // A change drawn at random through a handle of its own; its name.
    static std::string RandomChange(std::mt19937& rng)
    {
        const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        EXPECT_GT(h, 0);
        const int count = db::RecordCount(h);
        // The count is tested first because an empty table would give the distribution the range 0
        // to -1, which is undefined.
        const bool on = count > 0 && db::GoToRecordIndex(h, std::uniform_int_distribution<int>(0, count - 1)(rng));
        // Edits whichever record h stands on, so a case must not close or move h before calling it
        // unless another record will do.
        const auto set = [&](qint32 field, const QVariant& value) {
            EXPECT_TRUE(db::EditRecord(h));
            EXPECT_TRUE(db::SetField(h, field, value));
            EXPECT_TRUE(db::UpdateRecord(h));
        };
        std::string what;
        // With no record to stand on, the draw is skipped and a payment is added, so a table
        // emptied by deletions fills again.
        switch (on ? std::uniform_int_distribution<int>(0, 7)(rng) : 0) {
        case 0:
            EXPECT_TRUE(db::AddNew(h));
            EXPECT_TRUE(WriteRecordFrom(h, RandomPayment(rng)));
            EXPECT_TRUE(db::UpdateRecord(h));
            what = "payment added";
            break;
        case 1:
            set(pfActionID, std::uniform_int_distribution<int>(1, kActions)(rng));
            what = "moved to another action";
            break;
        case 2:
            set(pfPaymentTime, Day(2020, 1, 1) + std::uniform_int_distribution<int>(0, 40)(rng));
            what = "moved to another day";
            break;
        case 3:
            EXPECT_TRUE(db::DeleteRecord(h));
            what = "deleted";
            break;
        case 4:
            // The XOR toggles the mark, so a second draw of the same record takes it off again.
            EXPECT_TRUE(db::SetRecordAttributes(h, db::RecordAttributes(h) ^ db::AttrDeleted));
            what = "deleted mark";
            break;
        case 5:
            // The edit succeeds inside the group and is then dropped, so positions picked up from
            // it would disagree with the next walk.
            db::BeginCommitGroup();
            set(pfActionID, std::uniform_int_distribution<int>(1, kActions)(rng));
            db::AbandonCommitGroup();
            what = "a change abandoned with its group";
            break;
        case 6:
            // Out of PaymentTime order until a later step sorts it back.
            EXPECT_TRUE(db::SortTable(h, QString::number(pfOrigAmount)));
            set(pfPaymentTime, Day(2020, 1, 1) + std::uniform_int_distribution<int>(0, 40)(rng));
            what = "sorted by amount, moved to another day";
            break;
        default:
            SortPaymentsDatabase(h);
            set(pfOrigAmount, 5.0);
            what = "amount changed";
            break;
        }
        db::CloseDatabase(h);
        return what;
    }

    static std::vector<qint32> Walked(db::Handle h, qint32 actionId)
    {
        std::vector<qint32> positions;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            // Deleted marks are not looked at here: the expected positions are those of whatever
            // records MoveFirst and MoveNext visit.
            if (qint32(FieldNumber(h, pfActionID)) == actionId) {
                positions.push_back(db::CurrentRecordIndex(h));
            }
        }
        return positions;
    }
};

TEST_F(ActionPaymentsIndexTest, EveryActionsPositionsEqualAWalkAfterEachChange)
{
    // The fixed seed makes a failing step repeatable with the same standard library.
    std::mt19937 rng(38);
    QList<PaymentRecord> payments;
    for (int i = 0; i < 60; ++i) {
        payments.push_back(RandomPayment(rng));
    }
    AddPayments(kAccount, payments);
    std::string change = "none";
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(std::to_string(step) + ": " + change);
        const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeRead);
        ASSERT_GT(h, 0);
        // One past kActions is an action no payment ever gets, so its positions must come back
        // empty.
        for (qint32 action = 1; action <= kActions + 1; ++action) {
            std::vector<qint32> kept;
            ASSERT_TRUE(ActionPaymentPositions(h, action, kept));
            // Vectors compare element by element, so the order of the positions must match the
            // walk too.
            EXPECT_EQ(kept, Walked(h, action)) << "action " << action;
        }
        db::CloseDatabase(h);
        // Also catches a failed expectation inside the previous RandomChange; stopping here leaves
        // the trace naming the change that broke it.
        if (HasFailure()) {
            return;
        }
        change = RandomChange(rng);
    }
}

}  // namespace
