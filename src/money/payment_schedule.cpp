/*
 * Turns an action's terms into dated payments and keeps them, and the charges a credit card passes
 * to its paying account, in step with the action. Planning, writing, taking back and deleting all
 * rely on WalkSchedule giving the same result for the same action. A save takes the old schedule
 * back, moves linked bank lines to new occurrences, then writes the new schedule. The occurrence
 * date and payment number together tie a stored record to its place in the schedule. Take-back and
 * relinking work on Money().PaymentsTableHandle, which must be set beforehand.
 */
#include "money/payment_schedule.h"

#include "money/held_payments_tables.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/rounding.h"
#include "money/account_tables.h"
#include "money/action_payments_index.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/linked_amounts.h"
#include "money/money_state.h"
#include "money/rates.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace db = AFCoreDatabase;

namespace {

// 1 Sunday to 7 Saturday; day 0 (1899-12-30) was a Saturday.
int WeekdayOf(double date)
{
    // Adding 7 before the last remainder keeps days before day 0 in range, since % gives a
    // negative result for them. Day 0 comes to 13 % 7 + 1 = 7, Saturday, and day 1 to 14 % 7 + 1 =
    // 1, Sunday.
    const qint64 day = qint64(std::floor(date));
    return int(((day % 7) + 7 + 6) % 7) + 1;
}

// The payment date of month m: the pay day of that month, or of the next one
// when the pay day comes before the day the schedule counts from. Days past
// a month's end roll into the next month.
double PaymentDateOfMonth(int year, int month, int day, int payDay)
{
    // With pay day 10, a schedule counted from the 8th pays on the 10th of the same month, and one
    // counted from the 15th on the 10th of the next. In December that asks DateSerial for month
    // 13, so this relies on it carrying into the next year.
    return payDay >= day ? DateSerial(year, month, payDay) : DateSerial(year, month + 1, payDay);
}

bool IsCard(const ActionRecord& action)
{
    return action.AccountTypeID == CreditCardAccountType;
}

// Walks the action's schedule up to the date and hands each payment to the
// visitor: its undiscounted position (date before the day off, occurrence,
// number) and its amount in cents with the discount, the last instalment
// taking the remainder of the total.
template <typename Visitor>
void WalkSchedule(const ActionRecord& action, double untilDate, Visitor&& visit)
{
    const quint8 special = action.SpecialID;
    const bool instalments = special <= InstalmentsFromFirstPaymentDate;
    // Only the payment dates are counted from the first payment date; the occurrence handed to the
    // visitor starts from ActionTime in both cases.
    const double base =
        special == InstalmentsFromFirstPaymentDate ? action.FirstPaymentDate : action.ActionTime;
    int y = 0, m = 0, d = 0;
    DateParts(base, y, m, d);
    const bool card = IsCard(action);
    // Without a card the pay day is the base date's own day, so PaymentDateOfMonth gives back that
    // same day.
    int payDay = card ? action.PayDay : d;
    double occurrence = action.ActionTime;
    double date = PaymentDateOfMonth(y, m, d, payDay);

    // The loop below visits before it tests, so a schedule with nothing to give has to be turned
    // away here. CreateTMPPayments repeats these two tests and must agree with them.
    if (date > untilDate) {
        return;
    }
    if (instalments ? action.NumPayments <= 0 : action.ActionTime > action.ActionEndTime) {
        return;
    }

    // Amounts in cents: a payment is amount x (100 + discount), rounded.
    const double factor = 100.0 + double(action.Discount);
    // The discount is a signed percentage: an amount of 200 with a discount of -10 gives 200 x 90
    // = 18000 cents.
    const qint64 regularCents = qint64(RoundHalfEven(action.Amount * factor));
    const int count = action.NumPayments;
    qint64 firstCents = 0, restCents = 0, lastCents = 0;
    if (instalments) {
        firstCents = qint64(RoundHalfEven(action.FirstPayment * factor));
        if (count > 1) {
            // The even share is rounded to the cent before the discount is applied. An amount of
            // 100 with a first payment of 30 and 4 instalments leaves 70 / 3 = 23.33 for each of
            // the others; without a discount the cents are 3000, 2333, 2333 and, for the last,
            // 10000 - 3000 - 2 x 2333 = 2334.
            const double rest =
                RoundHalfEven((action.Amount - action.FirstPayment) / (count - 1) * 100) / 100;
            restCents = qint64(RoundHalfEven(rest * factor));
            // The last instalment takes what the rounding of the others left.
            lastCents = regularCents - firstCents - restCents * (count - 2);
        }
    }

    int index = 0;  // instalments so far, or occurrences of a standing order
    // For standing orders spaced in months, the number of months between two occurrences. An order
    // from 31 January with one month between them asks for 31 February, which rolls to 3 March in
    // a common year, and then for 31 March, as both are counted from January.
    const int months = special - 1;
    for (;;) {
        // A date that is not after NoBalanceDate is not handed over, but it still uses up its
        // index, so the later instalments keep their numbers and amounts.
        if (date > NoBalanceDate) {
            qint64 cents = regularCents;
            if (instalments) {
                // Index 0 is tested first, so a plan of a single instalment takes the first
                // payment's amount and not the remainder.
                cents = index == 0 ? firstCents : (index == count - 1 ? lastCents : restCents);
            }
            // All instalments share one occurrence date and differ by number; the occurrences of a
            // standing order differ by date and all have number 1. Either way the pair singles out
            // one payment.
            const qint16 number = instalments ? qint16(index + 1) : qint16(1);
            visit(date, occurrence, number, cents);
        }
        ++index;
        // A card keeps its own pay day here, so several occurrences can be paid on one date: with
        // pay day 10, those of 12 and 19 March are both paid on 10 April. Without a card the pay
        // day follows the occurrence.
        if (special >= EveryTwoWeeks) {
            occurrence += special == EveryTwoWeeks ? 14 : 7;
            DateParts(occurrence, y, m, d);
            if (!card) {
                payDay = d;
            }
            date = PaymentDateOfMonth(y, m, d, payDay);
            if (!(date <= untilDate && occurrence <= action.ActionEndTime)) {
                break;
            }
        } else if (!instalments) {
            // Counted from the action's own day each time, so that a short
            // month does not pull later payments forward.
            occurrence = DateSerial(y, m + index * months, d);
            date = PaymentDateOfMonth(y, m + index * months, d, payDay);
            if (!(date <= untilDate && occurrence <= action.ActionEndTime)) {
                break;
            }
        } else {
            date = PaymentDateOfMonth(y, m + index, d, payDay);
            if (!(date <= untilDate && index < count)) {
                break;
            }
        }
    }
}

// A payments table together with whether Release has to close it. It is owned only when it was
// opened for this one use; a handle from the cache or from a HeldPaymentsTablesScope is closed by
// its holder.
struct OpenedPaymentsTable {
    db::Handle handle = 0;
    bool owned = false;
};

// The scope now holding tables open, or null. One scope at a time is expected: a second would take
// the first one's place, and its end sets this to null.
HeldPaymentsTablesScope* g_heldPayments = nullptr;

// Looks in the cache when the caller asks for it, then in the running HeldPaymentsTablesScope, and
// opens a table of its own only without either. A handle of 0 means that the table could not be
// had.
OpenedPaymentsTable TakePaymentsTable(qint32 accountId, bool useCache)
{
    OpenedPaymentsTable t;
    if (useCache) {
        quint8 slot = 0;
        t.handle = GetPaymentsHandle(accountId, OpenModeReadWrite, slot);
    } else if (g_heldPayments != nullptr) {
        t.handle = g_heldPayments->Take(accountId);
    } else {
        t.handle = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
        t.owned = t.handle != 0;
    }
    if (t.handle != 0) {
        // Sorted even while empty: every record written is then placed by date.
        db::SortTable(t.handle, PaymentsSortKeys);
    }
    return t;
}

// A payments table closed when it goes.
struct OwnedPaymentsTable {
    db::Handle handle = 0;
    OwnedPaymentsTable() = default;
    // A copy would close the same handle a second time.
    OwnedPaymentsTable(const OwnedPaymentsTable&) = delete;
    OwnedPaymentsTable& operator=(const OwnedPaymentsTable&) = delete;
    ~OwnedPaymentsTable()
    {
        if (handle != 0) {
            db::CloseDatabase(handle);
        }
    }
};

void Release(OpenedPaymentsTable& t)
{
    if (t.owned) {
        db::CloseDatabase(t.handle);
    }
    t = {};
}

// Posts a card payment (or its reversal, with the sign turned) to both
// tables of the pair.
void PostCardAmount(db::Handle cardHandle, db::Handle balanceHandle, qint32 cardId,
                    const CardPostingInfo& card, double paymentTime, double amount, qint32 currency)
{
    // Both records carry the billing date, the payment date moved by the card's extra credit. The
    // paying account's record gets the amount and is filed under the card; the card's record gets
    // the opposite amount and is filed under the paying account, so the two cancel out.
    const double billingDate = paymentTime + card.extraCredit;
    AddToCardBillingPayment(balanceHandle, cardId, billingDate, amount, currency, card.cardCurrency);
    AddToCardBillingPayment(cardHandle, card.balanceAccountId, billingDate, -amount, currency, card.cardCurrency);
}

// A bank line's own amount in cents, in its account's currency.
qint64 LineCents(double paymentAmount)
{
    // Rounding removes the binary noise of the product, so that amounts can be compared and summed
    // exactly as whole cents.
    return qint64(RoundHalfEven(paymentAmount * 100));
}

// The occurrences (ActionTime, PaymentNum) the action's linked bank lines
// stand for in the open payments table, with each line's own amount.
std::map<std::pair<double, qint16>, qint64> LinkedLineOccurrences(db::Handle h, qint32 actionId)
{
    std::map<std::pair<double, qint16>, qint64> out;
    std::vector<qint32> positions;
    // An action id of 0 marks an unlinked record, so it must not be looked up as if it were an
    // action.
    if (actionId == 0 || !ActionPaymentPositions(h, actionId, positions)) {
        return out;
    }
    for (const qint32 position : positions) {
        if (db::GoToRecordIndex(h, position) && (db::RecordAttributes(h) & db::AttrDeleted) == 0 &&
            qint32(FieldNumber(h, pfActionID)) == actionId &&
            IsBankLineStatus(quint8(FieldNumber(h, pfPaymentInfo)))) {
            // When two lines claim the same occurrence, emplace keeps the one met first.
            out.emplace(std::pair{FieldNumber(h, pfActionTime), qint16(FieldNumber(h, pfPaymentNum))},
                        LineCents(FieldNumber(h, pfPaymentAmount)));
        }
    }
    return out;
}

// The action's bank lines after an edit: a line whose occurrence the changed
// schedule still has stands for it as before; one whose occurrence moved away
// stands for the occurrence paid on its date (a card's charge: on the card's
// pay day after it) with its amount (for an action in the account's
// currency; in another, the date alone), one occurrence a line; with none,
// or once the action is of another account, it is unlinked and kept.
void RelinkBankLines(const ActionRecord& before, const ActionRecord& after)
{
    const db::Handle h = Money().PaymentsTableHandle;
    std::vector<qint32> positions;
    if (h == 0 || before.ActionID == 0 || !ActionPaymentPositions(h, before.ActionID, positions)) {
        return;
    }
    // The lines and their record ids are copied before anything is written; the second pass finds
    // each line again by its id, not by a position that an earlier write may have shifted.
    std::vector<PaymentRecord> lines;
    std::vector<qint32> ids;
    for (const qint32 position : positions) {
        PaymentRecord p;
        if (db::GoToRecordIndex(h, position) && (db::RecordAttributes(h) & db::AttrDeleted) == 0 &&
            ReadRecordInto(h, p) && p.ActionID == before.ActionID && IsBankLineStatus(p.PaymentInfo)) {
            lines.push_back(p);
            ids.push_back(db::CurrentRecordID(h));
        }
    }
    if (lines.empty()) {
        return;
    }
    // The plan stays empty when the action is a different one or has moved to another account, and
    // then each line ends up unlinked.
    std::vector<PlannedPayment> plan;
    if (after.ActionID == before.ActionID && after.AccountID == before.AccountID) {
        const double horizon = Money().PaymentHorizon != 0 ? Money().PaymentHorizon : PaymentHorizonDate;
        plan = PlanActionPayments(after, horizon);
    }
    std::set<std::pair<double, qint16>> occurrences;
    for (const PlannedPayment& p : plan) {
        occurrences.insert({p.actionTime, p.paymentNum});
    }
    // Occurrences still held by their own line are set aside before any moved line is matched.
    // Otherwise a moved line could take an occurrence that a line further on in the list already
    // stands for.
    std::set<std::pair<double, qint16>> taken;
    for (const PaymentRecord& line : lines) {
        if (occurrences.count({line.ActionTime, line.PaymentNum}) != 0) {
            taken.insert({line.ActionTime, line.PaymentNum});
        }
    }
    // A line's amount is in the account's currency, so its cents can be compared with the plan's
    // only when the action uses that currency too.
    const bool sameCurrency = after.CurrencyID == FindAccountCurrency(after.AccountID);
    std::vector<PaymentRecord> unlinked;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PaymentRecord& line = lines[i];
        if (occurrences.count({line.ActionTime, line.PaymentNum}) != 0) {
            continue;
        }
        const qint64 cents = qint64(RoundHalfEven(line.PaymentAmount * 100));
        // The plan's dates already have the day off skipped, so a card line's date goes through
        // the same steps before the two are compared. With pay day 10, a line of 15 March is
        // looked for on 10 April, or on the 11th when the 10th is the day off.
        double paid = line.PaymentTime;
        if (IsCard(after)) {
            int y = 0, m = 0, d = 0;
            DateParts(line.PaymentTime, y, m, d);
            paid = SkipDayOff(PaymentDateOfMonth(y, m, d, after.PayDay));
        }
        const PlannedPayment* found = nullptr;
        for (const PlannedPayment& p : plan) {
            if (p.paymentTime == paid && (!sameCurrency || p.cents == cents) &&
                taken.count({p.actionTime, p.paymentNum}) == 0) {
                found = &p;
                break;
            }
        }
        bool written = db::GoToRecordID(h, ids[i]) && db::EditRecord(h);
        if (found == nullptr) {
            unlinked.push_back(line);
            // The copy needs the 0 as well as the stored record, because PostUnlinkedCardLine
            // ignores a line that still names an action.
            unlinked.back().ActionID = 0;
        }
        if (found != nullptr) {
            taken.insert({found->actionTime, found->paymentNum});
            written = written && db::SetField(h, pfActionTime, found->actionTime) &&
                      db::SetField(h, pfPaymentNum, found->paymentNum);
        } else {
            written = written && db::SetField(h, pfActionID, 0);
        }
        if (!written || !db::UpdateRecord(h)) {
            db::CancelUpdate(h);
            ErrorReport(QStringLiteral("ResaveActionPayments"), 100, QStringLiteral("Cound not update the account"),
                        ReportRequest());
            return;
        }
    }
    // Charged only after all lines are settled, so the billing records this writes into the same
    // table do not come between the edits above.
    for (const PaymentRecord& line : unlinked) {
        PostUnlinkedCardLine(before.AccountID, line, +1, h);
    }
}

}  // namespace

// Moves a date that falls on the weekly day off forward by one day; a setting of 0 means that
// there is no day off. With 7 set, a Saturday payment moves to Sunday.
double SkipDayOff(double date)
{
    const quint8 dayOff = Settings().WeeklyDayOff;
    if (dayOff != 0 && WeekdayOf(date) == dayOff) {
        return date + 1;
    }
    return date;
}

// Lists the payments in schedule order without opening a payments table. The limit is tested
// before the day off is skipped, so a payment due on untilDate itself may come out dated one day
// after it.
std::vector<PlannedPayment> PlanActionPayments(const ActionRecord& action, double untilDate)
{
    std::vector<PlannedPayment> plan;
    WalkSchedule(action, untilDate, [&](double date, double occurrence, qint16 number, qint64 cents) {
        plan.push_back({SkipDayOff(date), occurrence, number, cents});
    });
    return plan;
}

// Works out the plan and then, by mode, either sums it in the second currency or writes it as
// records. In the writing modes count is the number of records written and sum stays 0. postCard
// comes back false when a card's charges were asked for but there is no paying account, or its
// table did not open.
void CreateTMPPayments(const ActionRecord& action, bool useCache, double untilDate, bool& postCard,
                       double& sum, bool& ok, qint32& count, quint8 mode)
{
    count = 0;
    sum = 0;
    ok = true;
    const std::vector<PlannedPayment> plan = PlanActionPayments(action, untilDate);
    // Nothing to generate: no table is opened.
    {
        const double base = action.SpecialID == InstalmentsFromFirstPaymentDate
                                ? action.FirstPaymentDate
                                : action.ActionTime;
        int y = 0, m = 0, d = 0;
        DateParts(base, y, m, d);
        const double first = PaymentDateOfMonth(y, m, d, IsCard(action) ? action.PayDay : d);
        const bool generates = action.SpecialID <= InstalmentsFromFirstPaymentDate
                                   ? action.NumPayments > 0
                                   : action.ActionTime <= action.ActionEndTime;
        if (first > untilDate || !generates) {
            return;
        }
    }

    // This mode writes nothing. A payment that does not convert makes ok false and sum 0 for good,
    // while count goes on to the end of the plan. With three payments and no rate for the second,
    // the result is sum 0, count 3.
    if (mode == ScheduleSum) {
        const qint32 second = Settings().SecondAmountCurrencyID;
        Money().AccountCurrencyID = FindAccountCurrency(action.AccountID);
        OpenConversionRates(Money().AccountCurrencyID, second);
        for (const PlannedPayment& p : plan) {
            if (ok) {
                PaymentRecord payment;
                payment.PaymentTime = p.paymentTime;
                payment.OrigAmount = double(p.cents) / 100;
                payment.CurrencyID = action.CurrencyID;
                if (!action.AmountFunction.isEmpty()) {
                    // The linkage terms stay and only the amount changes, so each payment is
                    // linked for its own share and not for the action's total.
                    payment.AmountFunction =
                        ReplaceFunctionAmount(action.AmountFunction, payment.OrigAmount);
                }
                double secondAmount = 0, accountAmount = 0;
                bool secondOk = false, accountOk = false;
                ConvertPaymentAmount(payment, second, secondAmount, accountAmount, secondOk,
                                     accountOk);
                if (secondOk) {
                    sum += secondAmount;
                } else {
                    ok = false;
                    sum = 0;
                }
            }
            ++count;
        }
        CloseConversionRates();
        return;
    }

    // An action in no account has no payments to write (nor a table to
    // hold them).
    if (action.AccountID <= 0) {
        return;
    }
    FreeRecordScope scope;
    PaymentsCommitGroup group(QStringLiteral("CreateTMPPayments"));
    // Asking for the paying account's table may make the cache reuse a slot. The hold keeps this
    // account's slot from being the one chosen while its handle is still in use.
    AccountTablesHold holdAccount(action.AccountID);
    OpenedPaymentsTable own = TakePaymentsTable(action.AccountID, useCache);
    if (own.handle == 0) {
        ErrorReport(QStringLiteral("CreateTMPPayments"), 100,
                    QStringLiteral("Cound not update the account"), ReportRequest());
        return;
    }
    // The caller's table (the editor's, after a take-back) is its own again
    // afterwards.
    const db::Handle callersHandle = Money().PaymentsTableHandle;
    // No return may be added between here and the point where the caller's handle is put back, or
    // the caller would be left working on this table.
    Money().PaymentsTableHandle = own.handle;

    CardPostingInfo card;
    OpenedPaymentsTable balance;
    // The paying account is known only after the card's information has been read, so its hold is
    // made later, and only when there is one.
    std::optional<AccountTablesHold> holdBalance;
    if (postCard && IsCard(action)) {
        card = ReadCardPostingInfo(action.AccountID, QStringLiteral("CreateTMPPayments"));
        if (card.payoff == 0 || card.balanceAccountId == 0) {
            postCard = false;
        } else {
            holdBalance.emplace(card.balanceAccountId);
            balance = TakePaymentsTable(card.balanceAccountId, useCache);
            if (balance.handle == 0) {
                postCard = false;
            }
        }
    }
    const bool posting = postCard && IsCard(action);

    PaymentRecord payment;
    payment.ActionID = action.ActionID;
    payment.TotPaymentNum = action.NumPayments;
    payment.CurrencyID = action.CurrencyID;
    payment.Description = action.Description;

    qint64 running = 0;
    bool pending = false;
    double pendingTime = 0;
    qint64 pendingCents = 0;
    qint32 pendingCurrency = action.CurrencyID;
    const db::Handle h = own.handle;
    // A new action cannot have linked lines yet, so the look-up is left out for it. In the other
    // writing mode the lines found here take the place of the payments they stand for.
    const std::map<std::pair<double, qint16>, qint64> kept =
        mode == ScheduleWriteNew ? std::map<std::pair<double, qint16>, qint64>{}
                                 : LinkedLineOccurrences(h, action.ActionID);
    const qint32 lineCurrency = posting && !kept.empty() ? FindAccountCurrency(action.AccountID) : 0;
    for (const PlannedPayment& p : plan) {
        // A charge waits in the pending variables until the next turn of the loop, and the last
        // one is posted after it. By then the payment's own record has been stored and the charge
        // can write to the same table.
        if (pending) {
            PostCardAmount(h, balance.handle, action.AccountID, card, pendingTime,
                           double(pendingCents) / 100, pendingCurrency);
            pending = false;
        }
        // A linked bank line is this occurrence's payment; the card's charge
        // reaches the paying account on the occurrence's day, with the
        // amount the bank charged (in the card's currency).
        if (const auto line = kept.find({p.actionTime, p.paymentNum}); line != kept.end()) {
            // No record is written for this occurrence and count does not grow, but a card's
            // charge is still posted, with the plan's date and the line's amount.
            running += line->second;
            if (posting && running != 0) {
                pending = true;
                pendingTime = p.paymentTime;
                pendingCents = line->second;
                pendingCurrency = lineCurrency;
            }
            continue;
        }
        payment.PaymentTime = p.paymentTime;
        payment.ActionTime = p.actionTime;
        payment.PaymentNum = p.paymentNum;
        payment.OrigAmount = double(p.cents) / 100;
        payment.AmountFunction = action.AmountFunction.isEmpty()
                                     ? QString()
                                     : ReplaceFunctionAmount(action.AmountFunction,
                                                             payment.OrigAmount);
        GetFreePaymentRecord(h);
        WriteRecordFrom(h, payment);
        if (!db::UpdateRecord(h)) {
            ErrorReport(QStringLiteral("CreateTMPPayments"), 100,
                        QStringLiteral("Cound not update the account"), ReportRequest());
            pending = false;
            break;
        }
        ++count;
        running += p.cents;
        // The running total stays 0 over leading payments of nothing, such as a first instalment
        // of 0, and these put no charge into the paying account.
        if (posting && running != 0) {
            pending = true;
            pendingTime = p.paymentTime;
            pendingCents = p.cents;
            pendingCurrency = action.CurrencyID;
        }
    }
    if (pending) {
        PostCardAmount(h, balance.handle, action.AccountID, card, pendingTime,
                       double(pendingCents) / 100, pendingCurrency);
    }

    Release(balance);
    Money().PaymentsTableHandle = callersHandle;
    Release(own);
}

// Writes the schedule up to the engine's horizon, or up to PaymentHorizonDate while that is still
// 0. The sum, count and flags are dropped here; a failed write has already been reported by
// CreateTMPPayments.
void RebuildActionPayments(const ActionRecord& action, bool useCache, bool newAction)
{
    bool postCard = true;
    double sum = 0;
    bool ok = true;
    qint32 count = 0;
    const double horizon =
        Money().PaymentHorizon != 0 ? Money().PaymentHorizon : PaymentHorizonDate;
    CreateTMPPayments(action, useCache, horizon, postCard, sum, ok, count,
                      newAction ? ScheduleWriteNew : ScheduleWrite);
}

// True only for a stored action that belongs to an account. On false the record may still have
// been filled, as the account is tested after reading, so callers go by the result and not by the
// contents.
bool ReadScheduledAction(qint32 actionId, ActionRecord& action)
{
    if (actionId == 0 || Settings().SecondSetActive[0]) {
        return false;
    }
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Actions, h, OpenModeRead)) {
        return false;
    }
    const bool found = db::FindFirst(h, 0, actionId) && ReadRecordInto(h, action);
    db::CloseDatabase(h);
    return found && action.AccountID != 0;
}

void RebuildStoredActionPayments(qint32 actionId)
{
    ActionRecord action;
    if (ReadScheduledAction(actionId, action)) {
        RebuildActionPayments(action, false);
    }
}

// Takes back the action's unconfirmed payments, and the card charges posted for them, from the
// open payments table. Confirmed payments keep both record and charge. Bank lines stay in the
// table in either mode, but their charges go back too, so the caller has to post again whatever
// should remain.
void MarkAllTmpPaymentsAction(const ActionRecord& action, BankLineTakeBack lines)
{
    const db::Handle h = Money().PaymentsTableHandle;
    if (h == 0) {
        return;
    }
    FreeRecordScope scope;
    PaymentsCommitGroup group(QStringLiteral("MarkAllTmpPaymentsAction"));
    CardPostingInfo card;
    db::Handle balance = 0;
    if (IsCard(action)) {
        card = ReadCardPostingInfo(action.AccountID, QStringLiteral("MarkAllTmpPaymentsAction"));
        if (card.payoff != 0 && card.balanceAccountId != 0) {
            balance = OpenPaymentsDatabase(card.balanceAccountId, OpenModeReadWrite);
            if (balance != 0) {
                db::SortTable(balance, PaymentsSortKeys);
            }
        }
    }

    // What the posting of an edited payment used: the date and amount the
    // schedule gave it, not the ones the user typed since.
    std::optional<std::map<std::pair<double, qint16>, PlannedPayment>> planned;
    // The plan is worked out on the first call and kept for the later ones. Without a matching
    // occurrence the result is false and time and cents keep what the caller put in them.
    auto postedOf = [&](double& time, qint64& cents) -> bool {
        if (!planned) {
            planned.emplace();
            const double horizon =
                Money().PaymentHorizon != 0 ? Money().PaymentHorizon : PaymentHorizonDate;
            for (const PlannedPayment& p : PlanActionPayments(action, horizon)) {
                (*planned)[{p.actionTime, p.paymentNum}] = p;
            }
        }
        const double occurrence = FieldNumber(h, pfActionTime);
        const auto number = qint16(FieldNumber(h, pfPaymentNum));
        const auto it = planned->find({occurrence, number});
        if (it == planned->end()) {
            return false;
        }
        time = it->second.paymentTime;
        cents = it->second.cents;
        return true;
    };

    qint64 running = 0;
    bool pending = false;
    double pendingTime = 0;
    qint64 pendingCents = 0;
    qint32 pendingCurrency = action.CurrencyID;
    // Mirrors the delayed posting in CreateTMPPayments with the sign turned. The running total is
    // 0 only while amounts of nothing have been met, and those were not posted either. Pending is
    // cleared even without a paying account.
    auto reverse = [&] {
        if (pending && running != 0 && balance != 0) {
            PostCardAmount(h, balance, action.AccountID, card, pendingTime,
                           -double(pendingCents) / 100, pendingCurrency);
        }
        pending = false;
    };
    std::optional<qint32> lineCurrency;
    std::vector<PaymentRecord> unlinked;

    bool on = db::FindFirst(h, pfActionID, action.ActionID);
    for (; on; on = db::MoveNext(h)) {
        // The search only gives a starting point; records of other actions can lie between this
        // action's payments, so each record is tested.
        if (qint32(FieldNumber(h, pfActionID)) != action.ActionID) {
            continue;
        }
        const auto info = quint8(FieldNumber(h, pfPaymentInfo));
        if (IsBankLineStatus(info)) {
            if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
                continue;
            }
            // The line stays, but the card's charge its occurrence put into
            // the paying account goes back with the schedule.
            const qint32 id = db::CurrentRecordID(h);
            double time = 0;
            qint64 cents = 0;
            const bool posted = balance != 0 && postedOf(time, cents);
            if (posted && pending) {
                reverse();
                // Posting writes to billing records in this same table and may leave another one
                // current, so the walk goes back to its own record by id.
                db::GoToRecordID(h, id);
            }
            if (posted) {
                // Posted with the line's own amount, in the card's currency.
                if (!lineCurrency) {
                    lineCurrency = FindAccountCurrency(action.AccountID);
                    db::GoToRecordID(h, id);
                }
                // Only the date is taken from the plan. The amount has to be the line's own, as
                // that is what CreateTMPPayments posted for it.
                cents = LineCents(FieldNumber(h, pfPaymentAmount));
                running -= cents;
                pending = true;
                pendingTime = time;
                pendingCents = cents;
                pendingCurrency = *lineCurrency;
            }
            if (lines == BankLineTakeBack::Unlink) {
                PaymentRecord line;
                ReadRecordInto(h, line);
                line.ActionID = 0;
                unlinked.push_back(line);
                db::EditRecord(h);
                db::SetField(h, pfActionID, 0);
                if (!db::UpdateRecord(h)) {
                    ErrorReport(QStringLiteral("MarkAllTmpPaymentsAction"), 100,
                                QStringLiteral("Cound not update the account"), ReportRequest());
                    break;
                }
            }
            continue;
        }
        if (!IsFreeStatus(info) && IsInfoConfirmed(info) == 0 &&
            (db::RecordAttributes(h) & db::AttrDeleted) == 0) {
            const qint32 id = db::CurrentRecordID(h);
            if (pending) {
                reverse();
                db::GoToRecordID(h, id);
            }
            double time = FieldNumber(h, pfPaymentTime);
            qint64 cents = qint64(RoundHalfEven(FieldNumber(h, pfOrigAmount) * 100));
            const quint8 status = PaymentStatus(info);
            // Only an edited or fixed payment needs the plan, and only when there is a paying
            // account. If its occurrence is no longer planned, the record's own date and amount
            // are used.
            if (balance != 0 && (status != StatusGenerated || (info & InfoFixed) != 0)) {
                postedOf(time, cents);
            }
            // While a save is under way the record is set aside for the new schedule to overwrite.
            // Otherwise it is marked free at once and noted for reuse.
            if (!HoldTakenBackRecord(h)) {
                db::EditRecord(h);
                db::SetField(h, pfPaymentInfo, QVariant::fromValue(FreePaymentInfo));
                if (!db::UpdateRecord(h)) {
                    ErrorReport(QStringLiteral("MarkAllTmpPaymentsAction"), 100,
                                QStringLiteral("Cound not update the account"), ReportRequest());
                    // Leaving before the pending values are set means that a payment that could
                    // not be freed keeps its charge as well.
                    break;
                }
                NoteFreedPaymentRecord(h);
            }
            running -= cents;
            pending = true;
            pendingTime = time;
            pendingCents = cents;
            pendingCurrency = action.CurrencyID;
        }
    }
    // The loop reverses a charge only when it meets the next one, so the last is still waiting
    // here. The paying account's table is closed after that, because PostUnlinkedCardLine opens it
    // for itself.
    reverse();
    if (balance != 0) {
        db::CloseDatabase(balance);
    }
    // Unlinked, each line is charged on its own, as an imported one is.
    for (const PaymentRecord& line : unlinked) {
        PostUnlinkedCardLine(action.AccountID, line, +1, h);
    }
}

// Charges a bank line that belongs to no action to the card's paying account, or takes the charge
// back when sign is -1. Lines of nothing, lines still linked and accounts that are not cards are
// passed over. With a cardHandle of 0 the card's table is opened here and closed at the end; a
// handle given by the caller stays open.
void PostUnlinkedCardLine(qint32 cardId, const PaymentRecord& line, double sign, db::Handle cardHandle)
{
    const qint64 cents = LineCents(line.PaymentAmount);
    if (line.ActionID != 0 || !IsBankLineStatus(line.PaymentInfo) || cents == 0) {
        return;
    }
    quint8 type = 0;
    const quint8 payDay = FindAccountBalanceDay(cardId, type);
    if (type != CreditCardAccountType) {
        return;
    }
    const CardPostingInfo card = ReadCardPostingInfo(cardId, QStringLiteral("PostUnlinkedCardLine"));
    // A card that names itself as paying account would get both halves of the posting, so it is
    // left out along with cards that have none.
    if (card.payoff == 0 || card.balanceAccountId == 0 || card.balanceAccountId == cardId) {
        return;
    }
    OwnedPaymentsTable own;
    if (cardHandle == 0) {
        own.handle = OpenPaymentsDatabase(cardId, OpenModeReadWrite);
        cardHandle = own.handle;
    }
    OwnedPaymentsTable paying;
    paying.handle = OpenPaymentsDatabase(card.balanceAccountId, OpenModeReadWrite);
    if (cardHandle == 0 || paying.handle == 0) {
        ErrorReport(QStringLiteral("PostUnlinkedCardLine"), 100, QStringLiteral("Cound not update the account"),
                    ReportRequest());
        return;
    }
    db::SortTable(cardHandle, PaymentsSortKeys);
    db::SortTable(paying.handle, PaymentsSortKeys);
    // Billed as an entered payment of the card: on its pay day on or after
    // the line's day.
    double paid = line.PaymentTime;
    // With pay day 10, a line of 8 March is billed on 10 March and one of 15 March on 10 April.
    // Without a pay day the line's own date stands.
    if (payDay != 0) {
        int y = 0, m = 0, d = 0;
        DateParts(line.PaymentTime, y, m, d);
        paid = SkipDayOff(PaymentDateOfMonth(y, m, d, payDay));
    }
    // Callers may be in the middle of work on this table, so the record they were on is made
    // current again after the posting.
    const qint32 current = db::CurrentRecordID(cardHandle);
    PostCardAmount(cardHandle, paying.handle, cardId, card, std::floor(paid), sign * double(cents) / 100,
                   FindAccountCurrency(cardId));
    db::GoToRecordID(cardHandle, current);
}

// Cuts the link between a bank line and its action. The order matters: the schedule is taken back
// while the line is still linked, so that its charge is reversed with the rest; then the link goes
// and the line is charged alone; the rebuild comes last, finds no line for that occurrence and
// writes a payment for it.
bool UnlinkBankLine(qint32 accountId, qint32 recordId)
{
    FreeRecordScope scope;
    PaymentsCommitGroup group(QStringLiteral("UnlinkPaymentFromAction"));
    OwnedPaymentsTable t;
    t.handle = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
    PaymentRecord line;
    if (t.handle == 0 || !db::GoToRecordID(t.handle, recordId) || !ReadRecordInto(t.handle, line)) {
        return false;
    }
    ActionRecord action;
    if (!IsBankLineStatus(line.PaymentInfo) || !ReadScheduledAction(line.ActionID, action) ||
        action.AccountID != accountId) {
        // Not a line standing for an occurrence: the link alone goes.
        return db::EditRecord(t.handle) && db::SetField(t.handle, pfActionID, 0) && db::UpdateRecord(t.handle);
    }
    // The schedule comes back without the line: its occurrence gets its
    // payment now, and the line is charged on its own.
    db::SortTable(t.handle, PaymentsSortKeys);
    const db::Handle callers = Money().PaymentsTableHandle;
    // MarkAllTmpPaymentsAction takes its table from the shared state, so this one is lent to it
    // for the call and the caller's handle is put back straight after.
    Money().PaymentsTableHandle = t.handle;
    MarkAllTmpPaymentsAction(action, BankLineTakeBack::Keep);
    Money().PaymentsTableHandle = callers;
    if (!db::GoToRecordID(t.handle, recordId) || !db::EditRecord(t.handle) ||
        !db::SetField(t.handle, pfActionID, 0) || !db::UpdateRecord(t.handle)) {
        db::CancelUpdate(t.handle);
        ErrorReport(QStringLiteral("UnlinkPaymentFromAction"), 100, QStringLiteral("Cound not update the account"),
                    ReportRequest());
        return false;
    }
    line.ActionID = 0;
    PostUnlinkedCardLine(accountId, line, +1, t.handle);
    RebuildActionPayments(action, false);
    return true;
}

// Replaces the schedule of an edited action. Money().PaymentsTableHandle must be the table of the
// account in before; when it is 0, the take-back and the relinking do nothing and only the new
// schedule is written.
void ResaveActionPayments(const ActionRecord& before, const ActionRecord& after, bool useCache)
{
    FreeRecordScope scope;
    // The take-back and the new schedule reach each table in one write.
    PaymentsCommitGroup group(QStringLiteral("ResaveActionPayments"));
    // Set for the take-back alone, so its payments are set aside to be overwritten and not freed
    // one by one. FreeHeldRecords below deals with those the new schedule leaves over.
    Money().HoldTakenBackRecords = true;
    MarkAllTmpPaymentsAction(before, BankLineTakeBack::Keep);
    Money().HoldTakenBackRecords = false;
    // Has to come between the two: the take-back needs the lines on their old occurrences to
    // reverse their charges, and the rebuild needs them on the new ones to know which payments not
    // to write.
    RelinkBankLines(before, after);
    RebuildActionPayments(after, useCache);
    FreeHeldRecords();
}

void MovePaymentsToAction(db::Handle handle, qint32 oldActionId, qint32 newActionId,
                          double untilDate)
{
    bool on = db::FindFirst(handle, pfActionID, oldActionId);
    while (on) {
        const auto info = quint8(FieldNumber(handle, pfPaymentInfo));
        if (qint32(FieldNumber(handle, pfActionID)) == oldActionId && !IsFreeStatus(info) &&
            (db::RecordAttributes(handle) & db::AttrDeleted) == 0) {
            // The walk ends at the first payment whose occurrence is later than untilDate, so it
            // counts on the table's order bringing the action's payments by rising occurrence. An
            // occurrence on untilDate itself still moves.
            if (FieldNumber(handle, pfActionTime) > untilDate) {
                break;
            }
            // Confirmed payments stay with the old action.
            if (IsInfoConfirmed(info) == 0) {
                db::EditRecord(handle);
                db::SetField(handle, pfActionID, newActionId);
                db::UpdateRecord(handle);
            }
        }
        on = db::MoveNext(handle);
    }
}

// Looks for the pay day 27 to 32 days after the date. From 10 April, pay day 10 is found after 30
// days, on 10 May. From 31 January in a common year the days reached are 27 February to 4 March,
// so pay day 31 is missing and the result is 1 March. It is 0 when neither the pay day nor a first
// of the month lies in that span.
void NextPayDayDate(quint8 payDay, double date, double& result)
{
    const double day = std::floor(date);
    double firstOfMonth = 0;
    for (int k = 27; k <= 32; ++k) {
        const int dayOfMonth = DayOf(day + k);
        if (dayOfMonth == payDay) {
            result = day + k;
            return;
        }
        if (dayOfMonth == 1 && firstOfMonth == 0) {
            firstOfMonth = day + k;
        }
    }
    result = firstOfMonth;
}

// Finds the first date on or after fromDate with the same day of the month as the reference, going
// forward day by day. For the 31st, counted from 1 February, that is 31 March. A date equal to the
// limit is accepted; one past it gives NoBalanceDate.
void NextSameDayDate(double referenceDate, double fromDate, double limitDate, double& result)
{
    const int wanted = DayOf(referenceDate);
    double date = std::floor(fromDate);
    // A day of month exists at least every few months (the 31st the least).
    for (int i = 0; i < 400 && DayOf(date) != wanted; ++i) {
        date += 1;
    }
    result = date > limitDate || DayOf(date) != wanted ? NoBalanceDate : date;
}

// Totals the action's unconfirmed payments in the second currency. An action without payments, or
// a table that does not open, gives true with zeros. When an amount does not convert, the result
// is false, the total covers only part of the payments and count includes the one that failed.
bool SumActionPayments(double& total, qint16& count, const ActionRecord& action, qint32 accountId)
{
    total = 0;
    count = 0;
    quint8 slot = 0;
    const db::Handle h = GetPaymentsHandle(accountId, OpenModeRead, slot);
    // The action's records in table order, without a walk over the others.
    std::vector<qint32> positions;
    if (h == 0 || !ActionPaymentPositions(h, action.ActionID, positions) || positions.empty()) {
        return true;
    }
    // Keeps the cache from reusing this account's slot, and so the handle being read, while the
    // currency and rate look-ups run.
    AccountTablesHold hold(accountId);
    const qint32 second = Settings().SecondAmountCurrencyID;
    Money().AccountCurrencyID = FindAccountCurrency(accountId);
    OpenConversionRates(Money().AccountCurrencyID, second);
    bool ok = true;
    for (const qint32 position : positions) {
        if (!db::GoToRecordIndex(h, position) || (db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            continue;
        }
        const auto info = quint8(FieldNumber(h, pfPaymentInfo));
        if (IsFreeStatus(info) || IsInfoConfirmed(info) != 0) {
            continue;
        }
        PaymentRecord p;
        ReadRecordInto(h, p);
        double secondAmount = 0, accountAmount = 0;
        bool accountOk = false;
        ConvertPaymentAmount(p, second, secondAmount, accountAmount, ok, accountOk);
        total += secondAmount;
        ++count;
        if (!ok) {
            break;
        }
    }
    CloseConversionRates();
    return ok;
}

// Deletes one payment the user picked from a list and, for a card, takes back the charge it had
// put into the paying account. False means that nothing was deleted, either because a table did
// not open or because the record no longer matches the listed one.
bool DeleteListedPayment(const ActionRecord& action, qint32 recordId, const PaymentRecord& listed)
{
    PaymentsCommitGroup group(QStringLiteral("DeleteListedPayment"));
    const db::Handle h = OpenPaymentsDatabase(action.AccountID, OpenModeReadWrite);
    if (h == 0) {
        return false;
    }
    db::SortTable(h, PaymentsSortKeys);
    PaymentRecord now;
    bool deleted = false;
    // The record may have been freed or handed to another payment since it
    // was listed: only the listed payment goes.
    if (db::GoToRecordID(h, recordId) && (db::RecordAttributes(h) & db::AttrDeleted) == 0 &&
        ReadRecordInto(h, now) && now.ActionID == action.ActionID && !IsFreeStatus(now.PaymentInfo) &&
        IsInfoConfirmed(now.PaymentInfo) == 0 && now.PaymentInfo == listed.PaymentInfo &&
        now.PaymentTime == listed.PaymentTime && now.ActionTime == listed.ActionTime &&
        now.PaymentNum == listed.PaymentNum && now.OrigAmount == listed.OrigAmount &&
        now.PaymentAmount == listed.PaymentAmount) {
        // Date and amount are copied before the deletion, as the reversal needs them once the
        // record is gone.
        double time = now.PaymentTime;
        qint64 cents = qint64(RoundHalfEven(now.OrigAmount * 100));
        // An edited payment was posted with the date and amount its schedule
        // gave it.
        if (PaymentStatus(now.PaymentInfo) != StatusGenerated || (now.PaymentInfo & InfoFixed) != 0) {
            const double horizon = Money().PaymentHorizon != 0 ? Money().PaymentHorizon : PaymentHorizonDate;
            for (const PlannedPayment& p : PlanActionPayments(action, horizon)) {
                if (p.actionTime == now.ActionTime && p.paymentNum == now.PaymentNum) {
                    time = p.paymentTime;
                    cents = p.cents;
                    break;
                }
            }
        }
        deleted = db::DeleteRecord(h);
        // The charge is taken back only after the payment has really been deleted, so a failed
        // deletion leaves both in place.
        if (deleted && cents != 0 && IsCard(action)) {
            const CardPostingInfo card = ReadCardPostingInfo(action.AccountID, QStringLiteral("DeleteListedPayment"));
            if (card.payoff != 0 && card.balanceAccountId != 0) {
                const db::Handle balance = OpenPaymentsDatabase(card.balanceAccountId, OpenModeReadWrite);
                if (balance != 0) {
                    db::SortTable(balance, PaymentsSortKeys);
                    PostCardAmount(h, balance, action.AccountID, card, time, -double(cents) / 100,
                                   action.CurrencyID);
                    db::CloseDatabase(balance);
                }
            }
        }
    }
    db::CloseDatabase(h);
    return deleted;
}

// While this object lives, TakePaymentsTable gets its tables from here unless the cache is asked
// for, so several actions of one account share a single open table.
HeldPaymentsTablesScope::HeldPaymentsTablesScope()
{
    g_heldPayments = this;
}

HeldPaymentsTablesScope::~HeldPaymentsTablesScope()
{
    // The pointer is cleared before the tables are closed, so that none of these handles can be
    // handed out again.
    g_heldPayments = nullptr;
    for (const db::Handle h : std::as_const(tables_)) {
        db::CloseDatabase(h);
    }
}

// Opens an account's table on the first request and returns the same handle afterwards. The scope
// stays its owner, so callers must not close it. A failed open is not remembered, and the next
// request tries again.
db::Handle HeldPaymentsTablesScope::Take(qint32 accountId)
{
    if (const auto found = tables_.constFind(accountId); found != tables_.cend()) {
        return *found;
    }
    const db::Handle h = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
    if (h != 0) {
        tables_.insert(accountId, h);
    }
    return h;
}
