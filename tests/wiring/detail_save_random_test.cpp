// Seeded random runs of the detail window and the record commands over
// actions: new ones (ordinary and transfers), edits of the amount, the date,
// the recurrence, the account and the lines, windows cancelled, each through
// the real OK or Cancel; deletions; duplicates chosen from the row menu;
// splits of repeating actions; actions saved into the second data set and
// merged through the data-set list; bank lines matched with planned payments
// or given an action of their own.
// The actions are in several currencies, on two cards in different
// currencies paid from a bank in a third, so that a card's billing records
// meet charges in several currencies on one date.
// After every step the monthly sums must be what a rebuild makes of the
// lines, every payments table what a full recalculation writes (a bank line
// standing for the payment it took the place of), no action without an ID,
// no line without its action and no work copy left.
#include "save_fixture.h"

#include "detail/detail_lifecycle.h"
#include "detail/record_commands.h"

#include "lookups/screen_records.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

using namespace save_test;

namespace {

constexpr qint32 kCategories[] = {1000, 1001, 1002, 1004};
// A second card, paid from kBank too.
constexpr qint32 kCard2 = 13;
constexpr qint32 kAccounts[] = {kCard, kCard2, kBank, kCash};
constexpr qint32 kCurrencies[] = {1, 2, 3};
constexpr quint8 kRecurrences[] = {InstalmentsFromActionTime, InstalmentsFromFirstPaymentDate, 2, 4, EveryTwoWeeks,
                                   EveryWeek};
// Bank lines on the bank account at the start of each run.
constexpr int kBankLinesPerRun = 4;

enum class Op { New, Edit, Cancel, Delete, Duplicate, Split, SecondSetNew, SecondSetSplit, Merge, BankLineAction, Match };

struct OpWeight {
    Op op;
    const char* name;
    int weight;
};

// How often each step is drawn.
constexpr OpWeight kOps[] = {
    {Op::New, "new", 6},
    {Op::Edit, "edit", 5},
    {Op::Cancel, "cancel", 1},
    {Op::Delete, "delete", 2},
    {Op::Duplicate, "duplicate", 3},
    {Op::Split, "split", 3},
    {Op::SecondSetNew, "second-set new", 2},
    {Op::SecondSetSplit, "second-set split", 3},
    {Op::Merge, "merge", 2},
    {Op::BankLineAction, "action from bank line", 1},
    {Op::Match, "match", 1},
};

// A payments-table row with the record that holds it.
struct StoredPayment {
    qint32 recordId = 0;
    PaymentRecord p;
};

class SaveRandomTest : public SaveTest {
protected:
    std::mt19937 rng_;
    int saved_ = 0;
    int refused_ = 0;
    std::map<std::string, int> done_;  // steps that changed records, by operation
    std::string what_;  // what the step did, for its failure
    int severalCurrencyBillings_ = 0;  // billing records seen holding several currencies

    void SetUp() override
    {
        SaveTest::SetUp();
        Settings().ConfirmDelete = false;
        // kCard in currency 1 and kCard2 in 3, billed on other days, both
        // paid from kBank in currency 2.
        AccountRecord card = TestAccount(kCard, 1, kBank);
        AccountRecord card2 = TestAccount(kCard2, 1, kBank);
        card2.CurrencyID = 3;
        card2.BalanceDay = 26;
        card2.ccExtraCredit = 3;
        AccountRecord bank = TestAccount(kBank, 2, 0);
        bank.CurrencyID = 2;
        ASSERT_TRUE(WriteAccounts({card, card2, bank, TestAccount(kCash, 3, 0)}));
    }

    static qint32 CurrencyOf(qint32 account)
    {
        switch (account) {
        case kCard2: return 3;
        case kBank: return 2;
        default: return 1;
        }
    }

    // Mostly the account's own currency.
    qint32 RandomCurrency(qint32 account) { return Chance(50) ? CurrencyOf(account) : PickOf(kCurrencies); }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    template <typename T, std::size_t N>
    T PickOf(const T (&values)[N])
    {
        return values[std::size_t(Pick(0, int(N) - 1))];
    }
    template <typename T>
    const T& PickOf(const std::vector<T>& values)
    {
        return values[std::size_t(Pick(0, int(values.size()) - 1))];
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

    // OK pressed, or the window the validation kept open cancelled.
    bool Ok()
    {
        AFButtonDetailedOK_Click();
        const bool refused = Window().DetailedCanvas->isVisible();
        if (refused) {
            ++refused_;
            CancelDetailedWindow();
        } else {
            ++saved_;
        }
        Show(3);
        return !refused;
    }

    bool NewAction()
    {
        const bool transfer = Chance(20);
        ActionRecord a = Purchase(PickOf(kAccounts), 0, Amount(), 1);
        if (transfer) {
            a.AccountID = Chance(50) ? kBank : kCash;
            a.Amount = -a.Amount;
        }
        a.CurrencyID = RandomCurrency(a.AccountID);
        RandomTiming(a);
        OpenNew(a, transfer ? std::vector<std::pair<qint32, double>>{} : RandomLines(Pick(1, 3)), transfer ? 2 : 1);
        if (!transfer && Chance(30)) {
            AddLine(ChildTableKind::PersonLines, {0, WorkEria::WorkCopy, Pick(1, 9), a.Amount});
        }
        if (transfer) {
            const qint32 target = a.AccountID == kBank ? kCash : kBank;
            Fld(12).Code = target;
            Fld(14).Code = 1;
            DetailState().TransferTargetType = quint8(target == kBank ? 2 : 3);
        }
        return Ok();
    }

    bool EditAction(qint32 id, bool cancel)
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
            Fld(3).Code = PickOf(kAccounts);
            changed = true;
        }
        if (Chance(25)) {
            Fld(18).Code = RandomCurrency(Fld(3).Code);
            changed = true;
        }
        if (Chance(50) || !changed) {
            ChangeLines(id);
        }
        if (cancel) {
            CancelDetailedWindow();
            Show(3);
            return true;
        }
        return Ok();
    }

    static qint32 RecordIdOfAction(qint32 actionId)
    {
        db::Handle h = 0;
        qint32 id = 0;
        if (OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), h,
                              OpenModeRead)) {
            if (db::FindFirst(h, 0, actionId)) {
                id = db::CurrentRecordID(h);
            }
            db::CloseDatabase(h);
        }
        return id;
    }

    // An action's lines as its copies must have them: category, amount,
    // quantity, in a fixed order.
    using LineContent = std::tuple<qint32, double, float>;
    static std::vector<LineContent> LinesOf(qint32 owner)
    {
        std::vector<LineContent> out;
        for (const Line& l : ReadLines(ChildTableKind::CategoryLines)) {
            if (l.owner == owner) {
                out.emplace_back(l.item, l.amount, l.quantity);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The actions added since the IDs were taken.
    static std::vector<ActionRecord> NewSince(const std::set<qint32>& before)
    {
        std::vector<ActionRecord> out;
        for (const ActionRecord& a : Actions()) {
            if (before.count(a.ActionID) == 0) {
                out.push_back(a);
            }
        }
        return out;
    }

    static std::set<qint32> ActionIds()
    {
        std::set<qint32> ids;
        for (const ActionRecord& a : Actions()) {
            ids.insert(a.ActionID);
        }
        return ids;
    }

    // Row command 9 on the action's row of Actions.
    bool Duplicate(qint32 actionId)
    {
        Show(3);
        ListPage().SelectedRecordID = RecordIdOfAction(actionId);
        ListPage().SelectedCursor = 0;
        const std::set<qint32> before = ActionIds();
        const std::vector<LineContent> lines = LinesOf(actionId);
        ChoosePopupRow(PopupCode::RowMenu, 9);
        if (Window().DetailedCanvas->isVisible()) {
            ++refused_;
            CancelDetailedWindow();
        }
        Show(3);
        const std::vector<ActionRecord> added = NewSince(before);
        EXPECT_EQ(added.size(), 1u) << "the copy saved";
        if (added.size() == 1) {
            EXPECT_EQ(LinesOf(added[0].ActionID), lines) << "the copy's lines";
            EXPECT_EQ(LinesOf(actionId), lines) << "the source's lines";
        }
        return true;
    }

    // The dates an action repeats on, from its start to its end.
    static std::vector<double> Occurrences(const ActionRecord& a)
    {
        std::vector<double> out;
        for (double d = a.ActionTime; d <= a.ActionEndTime && out.size() < 400; d = NextOccurrenceAfter(a.SpecialID, d)) {
            out.push_back(d);
        }
        return out;
    }

    static std::vector<StoredPayment> StoredPayments(qint32 account)
    {
        std::vector<StoredPayment> out;
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        if (h == 0) {
            return out;
        }
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            StoredPayment s;
            s.recordId = db::CurrentRecordID(h);
            ReadRecordInto(h, s.p);
            if (!IsFreeStatus(s.p.PaymentInfo)) {
                out.push_back(s);
            }
        }
        db::CloseDatabase(h);
        return out;
    }

    // A repeating action split at one of its occurrences (its last one
    // among them), or at a day between them or around them, with or
    // without the one-time copy. An occurrence with a payment is split as
    // the answer to opening that payment on Payments does it.
    bool Split(const ActionRecord& a, bool fromPayments = true)
    {
        const std::vector<double> dates = Occurrences(a);
        double date = 0;
        const int how = Pick(0, 2);
        if (how == 0 && !dates.empty()) {
            date = dates.back();
        } else if (how == 1 && !dates.empty()) {
            date = PickOf(dates);
        } else {
            date = a.ActionTime + Pick(-5, int(a.ActionEndTime - a.ActionTime) + 5);
        }
        const bool oneTime = Chance(50);
        std::ostringstream what;
        what << "action " << a.ActionID << " repeat " << int(a.SpecialID) << " from "
             << FormatDate(a.ActionTime).toStdString() << " to " << FormatDate(a.ActionEndTime).toStdString()
             << " split at " << FormatDate(date).toStdString() << (oneTime ? " with" : " without")
             << " the one-time copy";
        what_ = what.str();
        const std::set<qint32> before = ActionIds();
        const std::vector<LineContent> lines = LinesOf(a.ActionID);
        bool split = false;
        if (fromPayments && oneTime && Chance(50)) {
            for (const StoredPayment& s : StoredPayments(a.AccountID)) {
                if (s.p.ActionID == a.ActionID && s.p.ActionTime == date) {
                    SplitAtPayment(a.AccountID, s.recordId);
                    ++done_["split from a payment"];
                    split = true;
                    break;
                }
            }
        }
        if (!split) {
            EXPECT_TRUE(SplitRecurringAction(a.ActionID, a.AccountID, date, oneTime));
        }
        const std::vector<ActionRecord> added = NewSince(before);
        EXPECT_EQ(added.size(), size_t(date > a.ActionTime) + size_t(oneTime)) << "the copies";
        for (const ActionRecord& copy : added) {
            EXPECT_EQ(LinesOf(copy.ActionID), lines) << "the lines of copy " << copy.ActionID;
        }
        if (ActionIds().count(a.ActionID) != 0) {
            EXPECT_EQ(LinesOf(a.ActionID), lines) << "the split action's lines";
        } else {
            EXPECT_TRUE(LinesOf(a.ActionID).empty()) << "the deleted action's lines";
        }
        return true;
    }

    // Row command 13 on the payment of a repeating action asks whether to
    // split; yes splits it at the payment's occurrence and opens the
    // payment's action (now the one-time copy), which is saved unchanged
    // or cancelled.
    void SplitAtPayment(qint32 account, qint32 paymentRecordId)
    {
        ListPage().PaymentsAccount = account;
        Show(9);
        ListPage().SelectedCursor = 0;
        ListPage().SelectedRecordID = paymentRecordId;
        ChoosePopupRow(PopupCode::RowMenu, 13);
        ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("SA2"));
        DoMsgFirstButton();
        Settle();
        ASSERT_TRUE(Window().DetailedCanvas->isVisible()) << "the payment's action opened";
        EXPECT_EQ(Lookups().ScreenRecordBuffer.Action.SpecialID, InstalmentsFromFirstPaymentDate);
        if (Chance(50)) {
            Ok();
        } else {
            CancelDetailedWindow();
        }
        Show(3);
    }

    // A new action saved while the second set is the one in use.
    bool SecondSetNew()
    {
        Settings().SecondSetActive = {true, true};
        const bool saved = NewAction();
        Settings().SecondSetActive = {false, false};
        Show(3);
        return saved;
    }

    // A repeating action of the second set split while that set is in use;
    // the normal set, whose IDs the second set's may repeat, stays as it was.
    bool SecondSetSplit()
    {
        const auto ids = [](const std::vector<ActionRecord>& actions) {
            std::vector<qint32> out;
            for (const ActionRecord& a : actions) {
                out.push_back(a.ActionID);
            }
            return out;
        };
        const std::vector<qint32> normal = ids(Actions());
        const size_t normalLines = ReadLines(ChildTableKind::CategoryLines).size();
        Settings().SecondSetActive = {true, true};
        const std::vector<ActionRecord> repeating = FreeActions(true);
        const bool ran = !repeating.empty() && Split(PickOf(repeating), false);
        Settings().SecondSetActive = {false, false};
        Show(3);
        EXPECT_EQ(ids(Actions()), normal) << "the normal set's actions";
        EXPECT_EQ(ReadLines(ChildTableKind::CategoryLines).size(), normalLines) << "the normal set's lines";
        return ran;
    }

    // The data-set list's merge.
    bool Merge()
    {
        Show(3);
        const std::set<qint32> before = ActionIds();
        const size_t moving = ReadActions(TableNumber::NActions).size();
        const size_t lines = ReadLines(ChildTableKind::CategoryLines).size();
        size_t movingLines = 0;
        {
            db::Handle h = 0;
            EXPECT_TRUE(OpenTableByNumber(TableNumber::NActionCategories, h, OpenModeRead));
            movingLines = size_t(db::RecordCount(h));
            db::CloseDatabase(h);
        }
        // Chosen while either set is shown.
        const bool fromSecond = Chance(50);
        Settings().SecondSetActive = {fromSecond, fromSecond};
        Show(3);
        ChoosePopupRow(PopupCode::DataSet, 3);
        Settings().SecondSetActive = {false, false};
        Show(3);
        EXPECT_TRUE(ReadActions(TableNumber::NActions).empty()) << "the second set emptied";
        EXPECT_EQ(NewSince(before).size(), moving) << "every action moved once";
        EXPECT_EQ(ReadLines(ChildTableKind::CategoryLines).size(), lines + movingLines) << "every line moved once";
        return true;
    }

    static std::vector<StoredPayment> FreeBankLines()
    {
        std::vector<StoredPayment> out;
        for (const StoredPayment& s : StoredPayments(kBank)) {
            if (s.p.PaymentInfo == kBankLineInfo && s.p.ActionID == 0) {
                out.push_back(s);
            }
        }
        return out;
    }

    void ShowPaymentsRow(qint32 recordId)
    {
        Show(9);
        ListPage().PaymentsAccount = kBank;
        ListPage().SelectedCursor = 0;
        ListPage().SelectedRecordID = recordId;
    }

    bool BankLineAction(const StoredPayment& line)
    {
        ShowPaymentsRow(line.recordId);
        const qint32 category = PickOf(kCategories);
        DetailServices().NewActionFromBankLine(category);
        Show(3);
        const qint32 action = StoredPaymentAt(kBank, line.recordId).ActionID;
        EXPECT_NE(action, 0) << "the bank line carries its action";
        EXPECT_EQ(LinesOf(action), (std::vector<LineContent>{{category, line.p.PaymentAmount, 1.0f}}));
        return true;
    }

    static PaymentRecord StoredPaymentAt(qint32 account, qint32 recordId)
    {
        for (const StoredPayment& s : StoredPayments(account)) {
            if (s.recordId == recordId) {
                return s.p;
            }
        }
        return {};
    }

    // A planned payment of kBank that alone stands for its occurrence:
    // the bank line takes it over whole.
    std::vector<StoredPayment> MatchablePayments() const
    {
        const std::vector<StoredPayment> all = StoredPayments(kBank);
        std::map<std::pair<qint32, double>, int> perOccurrence;
        for (const StoredPayment& s : all) {
            ++perOccurrence[{s.p.ActionID, s.p.ActionTime}];
        }
        // An action's own payments: a card's billing rows carry the card.
        std::set<qint32> actions;
        for (const ActionRecord& a : FreeActions(false)) {
            actions.insert(a.ActionID);
        }
        std::vector<StoredPayment> out;
        for (const StoredPayment& s : all) {
            if (actions.count(s.p.ActionID) != 0 && s.p.PaymentInfo != kBankLineInfo &&
                perOccurrence[{s.p.ActionID, s.p.ActionTime}] == 1) {
                out.push_back(s);
            }
        }
        return out;
    }

    // Row command 22 marks the bank line, row command 11 on the planned
    // payment matches them.
    bool Match(const StoredPayment& line, const StoredPayment& planned)
    {
        ListPage().HeldPaymentRecord = line.recordId;
        ListPage().HeldPaymentAccount = kBank;
        ShowPaymentsRow(planned.recordId);
        ChoosePopupRow(PopupCode::RowMenu, 11);
        Show(3);
        const PaymentRecord matched = StoredPaymentAt(kBank, line.recordId);
        EXPECT_EQ(matched.ActionID, planned.p.ActionID);
        EXPECT_EQ(matched.ActionTime, planned.p.ActionTime);
        return true;
    }

    // The actions the random edits may take, those a bank line stands for
    // too.
    std::vector<ActionRecord> FreeActions(bool repeating) const
    {
        std::vector<ActionRecord> out;
        for (const ActionRecord& a : Actions()) {
            if (!repeating || a.SpecialID >= 2) {
                out.push_back(a);
            }
        }
        return out;
    }

    // An action of the set in use that has lines duplicated.
    bool DuplicateOneWithLines()
    {
        std::vector<ActionRecord> withLines;
        const std::vector<Line> lines = ReadLines(ChildTableKind::CategoryLines);
        for (const ActionRecord& a : Actions()) {
            if (std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.owner == a.ActionID; })) {
                withLines.push_back(a);
            }
        }
        return !withLines.empty() && Duplicate(PickOf(withLines).ActionID);
    }

    // Runs one drawn operation; false when nothing fit it.
    bool Step(Op op)
    {
        const std::vector<ActionRecord> free = FreeActions(false);
        switch (op) {
        case Op::New: return NewAction();
        case Op::Edit:
        case Op::Cancel:
            return !free.empty() && EditAction(PickOf(free).ActionID, op == Op::Cancel);
        case Op::Delete:
            if (free.empty()) {
                return false;
            }
            EXPECT_TRUE(DeleteActionByID(PickOf(free).ActionID));
            return true;
        case Op::Duplicate: {
            // Some duplicates are made in the second set, from its own list.
            const bool second = !ReadActions(TableNumber::NActions).empty() && Chance(30);
            Settings().SecondSetActive = {second, second};
            const bool ran = DuplicateOneWithLines();
            if (ran && second) {
                ++done_["duplicate in the second set"];
            }
            Settings().SecondSetActive = {false, false};
            Show(3);
            return ran;
        }
        case Op::Split: {
            const std::vector<ActionRecord> repeating = FreeActions(true);
            return !repeating.empty() && Split(PickOf(repeating));
        }
        case Op::SecondSetNew: return SecondSetNew();
        case Op::SecondSetSplit: return SecondSetSplit();
        case Op::Merge: return !ReadActions(TableNumber::NActions).empty() && Merge();
        case Op::BankLineAction: {
            const std::vector<StoredPayment> lines = FreeBankLines();
            return !lines.empty() && BankLineAction(PickOf(lines));
        }
        case Op::Match: {
            const std::vector<StoredPayment> lines = FreeBankLines();
            const std::vector<StoredPayment> planned = MatchablePayments();
            return !lines.empty() && !planned.empty() && Match(PickOf(lines), PickOf(planned));
        }
        }
        return false;
    }

    Op Draw()
    {
        int total = 0;
        for (const OpWeight& w : kOps) {
            total += w.weight;
        }
        int at = Pick(1, total);
        for (const OpWeight& w : kOps) {
            if ((at -= w.weight) <= 0) {
                return w.op;
            }
        }
        return Op::New;
    }

    static const char* NameOf(Op op)
    {
        for (const OpWeight& w : kOps) {
            if (w.op == op) {
                return w.name;
            }
        }
        return "?";
    }

    // The sums and payments checked against a rebuild and a recalculation,
    // which keeps the bank lines and writes no payment for an occurrence a
    // linked one stands for.
    void ExpectConsistentWithBankLines()
    {
        const Folder now = Picture();
        for (const auto& [id, rows] : now.payments) {
            for (const PaymentRow& r : rows) {
                if (std::get<4>(r) == InfoConfirmed && !std::get<6>(r).empty()) {
                    ++severalCurrencyBillings_;
                }
            }
        }
        RebuildMonthlySums();
        EXPECT_EQ(WithoutZeroParts(ReadSums()), WithoutZeroParts(now.sums)) << "the sums as a rebuild makes them";
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
        for (qint32 id : kAccounts) {
            EXPECT_EQ(Differences(now.payments.at(id), Payments(id)), "") << "account " << id;
        }
    }

    // The rows only one side has, as text ("" when none).
    static std::string Differences(const std::vector<PaymentRow>& table, const std::vector<PaymentRow>& recalculated)
    {
        std::vector<PaymentRow> onlyTable;
        std::vector<PaymentRow> onlyRecalculated;
        std::set_difference(table.begin(), table.end(), recalculated.begin(), recalculated.end(),
                            std::back_inserter(onlyTable));
        std::set_difference(recalculated.begin(), recalculated.end(), table.begin(), table.end(),
                            std::back_inserter(onlyRecalculated));
        std::ostringstream out;
        for (const auto& [rows, side] : {std::pair{&onlyTable, "in the table only"},
                                         std::pair{&onlyRecalculated, "in a recalculation only"}}) {
            for (const auto& [action, date, occurrence, amount, info, currency, function] : *rows) {
                out << side << ": action " << action << " paid " << FormatDate(date).toStdString() << " occurrence "
                    << FormatDate(occurrence).toStdString() << " amount " << amount << " currency " << currency
                    << " [" << function << "] info " << info << "\n";
            }
        }
        return out.str();
    }

    void CheckFolder()
    {
        ExpectConsistentWithBankLines();
        ExpectSetWhole(TableNumber::Actions, TableNumber::ActionCategories, TableNumber::ActionPersons);
        ExpectSetWhole(TableNumber::NActions, TableNumber::NActionCategories, TableNumber::NActionPersons);
    }

    void Run(int steps)
    {
        for (int b = 0; b < kBankLinesPerRun; ++b) {
            const double date = D(2026, Pick(1, 12), Pick(1, 28));
            const double amount = Amount();
            AddBankLine(kBank, date, amount, QStringLiteral("bank %1").arg(amount), CurrencyOf(kBank));
        }
        for (int step = 0; step < steps; ++step) {
            const Op op = Draw();
            SCOPED_TRACE(::testing::Message() << "step " << step << ": " << NameOf(op));
            what_.clear();
            if (Step(op)) {
                ++done_[NameOf(op)];
            }
            SCOPED_TRACE(what_);
            CheckFolder();
            if (HasFailure()) {
                return;
            }
        }
    }
};

TEST_F(SaveRandomTest, SumsAndPaymentsStayWholeThroughRandomSavesAndRecordCommands)
{
    // Longer hunts by hand: COINHARBOR_RANDOM_SEEDS=150 COINHARBOR_RANDOM_STEPS=40.
    const int kSteps = qEnvironmentVariableIntValue("COINHARBOR_RANDOM_STEPS") > 0
                           ? qEnvironmentVariableIntValue("COINHARBOR_RANDOM_STEPS")
                           : 16;
    const int seeds = qEnvironmentVariableIntValue("COINHARBOR_RANDOM_SEEDS") > 0
                          ? qEnvironmentVariableIntValue("COINHARBOR_RANDOM_SEEDS")
                          : 10;
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        EmptyFolder();
        rng_.seed(std::uint32_t(seed));
        // Some runs move payments off a weekly day off.
        Settings().WeeklyDayOff = quint8(Pick(0, 7));
        Run(kSteps);
        if (HasFailure()) {
            break;
        }
    }
    std::string counts;
    for (const auto& [name, count] : done_) {
        counts += name + " " + std::to_string(count) + ", ";
    }
    std::cout << "[ random  ] " << counts << saved_ << " saved, " << refused_ << " refused" << std::endl;
    // The runs must really have saved: random records the validation
    // refused would prove nothing; and every operation must have run.
    EXPECT_GT(saved_, 6 * refused_) << saved_ << " saved, " << refused_ << " refused";
    for (const OpWeight& w : kOps) {
        EXPECT_GT(done_[w.name], 0) << w.name << " never ran";
    }
    EXPECT_GT(done_["split from a payment"], 0);
    EXPECT_GT(severalCurrencyBillings_, 0) << "no billing record ever held two currencies";
    EXPECT_GT(done_["duplicate in the second set"], 0);
}

}  // namespace
