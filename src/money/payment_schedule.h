// An action's payment schedule: the dated payments that an income, an
// expense or a standing order puts into its account's payments table up to
// the horizon, the posting of a card's payments to the account that pays the
// card, and the taking back of a schedule before the action is edited.
#pragma once

#include "datastore/table_records.h"
#include "money/card_posting.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/list_control.h"

#include <vector>

struct PaymentRecord;

// CreateTMPPayments modes. ScheduleWriteNew writes as ScheduleWrite for an
// action stored just now: no bank line can be linked to it yet, so its
// table's records are not looked through for one (an import of many new
// actions then keeps no index of every record of their tables).
inline constexpr quint8 ScheduleWrite = 1;
inline constexpr quint8 ScheduleSum = 2;
inline constexpr quint8 ScheduleWriteNew = 3;

// Recurrence codes (ActionRecord::SpecialID).
inline constexpr quint8 InstalmentsFromActionTime = 0;
inline constexpr quint8 InstalmentsFromFirstPaymentDate = 1;
inline constexpr quint8 EveryTwoWeeks = 254;
inline constexpr quint8 EveryWeek = 255;

inline constexpr quint8 CreditCardAccountType = 1;

// One payment of a schedule as the generator computes it, before it is
// written: its date (off the weekly day off), its occurrence, its number and
// its amount in whole cents.
struct PlannedPayment {
    double paymentTime = 0;
    double actionTime = 0;
    qint16 paymentNum = 0;
    qint64 cents = 0;
};

// The payments the action's schedule holds up to the date, in order (dates
// on or before 1950-01-01 are left out, as the generator skips them). The
// card's pay day is the action's PayDay when it is a card action.
std::vector<PlannedPayment> PlanActionPayments(const ActionRecord& action, double untilDate);

// Generates the action's schedule up to untilDate. An occurrence that a bank
// line linked to the action stands for (its ActionTime and PaymentNum) gets
// no payment, yet its card posting as the schedule has it. Write mode puts every
// payment into a free or new record of the account's payments table (from
// the cache when useCache) and, with postCard on a card paid off from
// another account, posts each payment to that account on its billing date;
// postCard comes back False when the posting could not be made. Sum mode
// writes nothing: count and sum (in SecondAmountCurrencyID; ok False and sum
// 0 when a payment cannot be converted) are those of the schedule that write
// mode would write. Every schedule sums exactly to its amount: the last
// instalment takes what rounding the others to cents left over.
void CreateTMPPayments(const ActionRecord& action, bool useCache, double untilDate, bool& postCard,
                       double& sum, bool& ok, qint32& count, quint8 mode);
// The whole schedule to the horizon, written, with the card posting (of an
// action stored just now: ScheduleWriteNew).
void RebuildActionPayments(const ActionRecord& action, bool useCache, bool newAction = false);
// The schedule of the stored action (normal set in use only) written again
// from its record: once a bank line is linked to a new action, the line is
// its payment and only a card's charge is posted to the paying account.
void RebuildStoredActionPayments(qint32 actionId);
// The stored action of the normal set with an account, whose schedule the
// payments tables hold; false while the second set is in use.
bool ReadScheduledAction(qint32 actionId, ActionRecord& action);
// What a take-back does to the bank lines linked to the action: they are
// never freed (the statement keeps them), though the card posting of their
// occurrence is taken back with the schedule's; Unlink detaches them (the
// action goes), Keep leaves them linked (the action is written again, and its
// schedule passes over their occurrences).
enum class BankLineTakeBack { Unlink, Keep };
// Takes the action's schedule back: its unconfirmed payments in
// Money().PaymentsTableHandle (open for writing on the action's account's
// table, sorted) become free records, and what the card posting of each put
// into the paying account is reversed: the date and amount it was posted
// with, even when the user edited the payment since. Bank lines as lines
// says.
void MarkAllTmpPaymentsAction(const ActionRecord& action, BankLineTakeBack lines = BankLineTakeBack::Unlink);
// A bank line of a card paid off from another account that stands for no
// occurrence is charged to that account as an entered payment is: its own
// amount, in the card's currency, billed from the card's pay day on or after
// the line's day (sign -1 takes the charge back). cardHandle: the card's
// payments table open for writing, or 0 to open one. Nothing for a line
// linked to an action (its schedule posts it), nor for another account.
void PostUnlinkedCardLine(qint32 cardId, const PaymentRecord& line, double sign,
                          AFCoreDatabase::Handle cardHandle = 0);
// Unlinks the payment record of the account from its action. A bank line
// standing for an occurrence leaves it at once: the action's schedule is
// written again with a payment for it, and a card's line is charged on its
// own. False when the record could not be read or written.
bool UnlinkBankLine(qint32 accountId, qint32 recordId);
// The save of an edited action in one step: the schedule of the action as it
// was taken back (as MarkAllTmpPaymentsAction, PaymentsTableHandle open on
// its account's table) and the schedule of the action as it is now
// generated, the new payments written straight over the taken-back ones and
// only those left over marked free. The tables end as after the two steps.
// Between them, a linked bank line whose occurrence the edit moved away
// stands for the new occurrence paid on its date with its amount, or is
// unlinked when there is none (or the action changed account).
void ResaveActionPayments(const ActionRecord& before, const ActionRecord& after, bool useCache);

// Deletes one open payment of the action, the record recordId when it still
// holds the listed payment (its dates, number, amounts and status), and
// takes its card posting back from the paying account, in one commit group.
// False, and nothing changed, when the record is gone or holds another.
bool DeleteListedPayment(const ActionRecord& action, qint32 recordId, const PaymentRecord& listed);

// The day after when the date falls on the weekly day off (setting 18; 0
// none), else the date.
double SkipDayOff(double date);
// Moves the unconfirmed payments of the old action up to the until date to
// the new action (a repeating action split in two).
void MovePaymentsToAction(AFCoreDatabase::Handle handle, qint32 oldActionId, qint32 newActionId,
                          double untilDate);
// The next date 27 to 32 days after the date that falls on the pay day; the
// 1st of a month met there when the month has no such day; else 0.
void NextPayDayDate(quint8 payDay, double date, double& result);
// The first date from fromDate on with the day of month of the reference
// date; 1950-01-01 when that is after the limit.
void NextSameDayDate(double referenceDate, double fromDate, double limitDate, double& result);
// The number and total (in SecondAmountCurrencyID) of the action's open
// payments; False when the last conversion failed.
bool SumActionPayments(double& total, qint16& count, const ActionRecord& action, qint32 accountId);
// The action's open payments as rows "date,amount" (in SecondAmountCurrencyID,
// "?" when not convertible) with their record identifiers, and a total row
// (item data -1) when there is more than one.
void FillActionPaymentsList(qint32 actionId, platform::ListControl& list, bool clearFirst);
// Draws the list's progress bar at the fraction (above 1 taken as 1), but
// not for a step of a tenth or less in the middle of the run.
void DrawListProgressBar(float& fraction);

