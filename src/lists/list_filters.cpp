/*
 * Decides whether the current record belongs on the shown screen's list. RecordPassesFilter
 * branches on the screen type: most screens test a record buffer that the caller has already
 * filled, while Actions goes through PassesActions. That path tests fields through the cursor,
 * then reads the record into the shared Action buffer, then leaves converted amounts and payment
 * sums in ListsState for the row. RecordPassesFieldFilters and FilterTakesEveryRecord are cheaper
 * answers to the same question, so a change to one filter has to be carried through all three.
 */
#include "lists/list_filters.h"

#include "lists/draw_support.h"
#include "lists/lists_state.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "lookups/personal_fields.h"
#include "money/action_payment_sums.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/rates.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <cmath>

namespace db = AFCoreDatabase;

namespace {

// Compared with an info value divided by 16, that is, with its upper four bits: values 160 to 175
// all give 10 and count as free, whatever the lower bits hold.
constexpr quint8 kFreeStatus = 10;
// Payment and schedule totals are sums of doubles, so they are compared with this margin: 100 and
// 100.004 count as equal, 100 and 100.01 do not.
constexpr double kTolerance = 0.005;

// Action fields the filters read.
constexpr int kActionIdField = 0;
// These numbers have to name the same values as the ActionRecord members used when the record is
// already read: 3 goes with ActionWhereID, 21 with CurrencyID, and 25 to 28 with CheckNum,
// Description, Invoice and Receipt. Otherwise one filter would give two answers depending on
// alreadyRead.
constexpr int kVendorField = 3;
constexpr int kCurrencyField = 21;
constexpr int kCheckNumField = 25;
constexpr int kDescriptionField = 26;
constexpr int kInvoiceField = 27;
constexpr int kReceiptField = 28;
// Fields of the action lines (ActionCategories, ActionPersons).
constexpr int kLineActionField = 0;
constexpr int kLineItemField = 3;

qint32 NumberField(db::Handle h, int field)
{
    double value = 0;
    db::GetNumberField(h, field, value);
    return qint32(value);
}

// Kind 4, the description, is reached through the default. BufferText makes the same choice from
// the buffer, so the two switches must change together.
int TextFilterField(int kind)
{
    switch (kind) {
    case 1:
        return kCheckNumField;
    case 2:
        return kInvoiceField;
    case 3:
        return kReceiptField;
    default:
        return kDescriptionField;
    }
}

QString BufferText(const ActionRecord& a, int kind)
{
    switch (kind) {
    case 1:
        return a.CheckNum;
    case 2:
        return a.Invoice;
    case 3:
        return a.Receipt;
    default:
        return a.Description;
    }
}

// Whether one of the action's lines in the open line table names the item.
template <typename Accept>
bool AnyLine(db::Handle lines, qint32 actionId, Accept accept)
{
    // The walk starts at the action's first line and stops at the first line of another action, so
    // it relies on the table's order keeping an action's lines together. It moves the line table's
    // cursor and does not put it back.
    if (lines == 0 || !db::FindFirst(lines, kLineActionField, actionId)) {
        return false;
    }
    for (; !db::IsEOF(lines) && NumberField(lines, kLineActionField) == actionId; db::MoveNext(lines)) {
        if (accept(NumberField(lines, kLineItemField))) {
            return true;
        }
    }
    return false;
}

bool HasAnyLine(db::Handle lines, qint32 actionId)
{
    return lines != 0 && db::FindFirst(lines, kLineActionField, actionId);
}

// Tests the chosen text filter and then the category filter; a record must pass both. With
// alreadyRead the values come from the Action buffer, otherwise from single fields at cursor 0,
// and the buffer is then left untouched. Kind 7 falls through to the default here because it needs
// amounts, which ConsistencyPasses works out later.
bool PassesActionsFilters(bool alreadyRead)
{
    ListsStateRecord& st = ListsState();
    const ListFilters& f = ListFilterValues();
    ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    const db::Handle h = CursorTable()[0];
    const qint32 actionId = alreadyRead ? a.ActionID : NumberField(h, kActionIdField);
    const int kind = f.ActionsTextFilterKind;
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // The comparison is exact and case-sensitive, so an empty filter text selects the actions
        // whose field is blank.
        const QString text = alreadyRead ? BufferText(a, kind) : db::GetField(h, TextFilterField(kind)).toString();
        if (text != f.ActionsFilterText) {
            return false;
        }
        break;
    }
    case 5:
        if ((alreadyRead ? a.ActionWhereID : NumberField(h, kVendorField)) != f.ActionsFilterValue) {
            return false;
        }
        break;
    case 6:
        if ((alreadyRead ? a.CurrencyID : NumberField(h, kCurrencyField)) != f.ActionsFilterValue) {
            return false;
        }
        break;
    case 8: {
        const bool open = Lookups().PersonalFieldsHandle != 0;
        const QString value = GetPersonalFieldValue(GetPersonalFieldsTableIndex(ScreenType::Actions, 0), actionId,
                                                    f.FilterColumnID, open);
        if (value != f.ActionsFilterText) {
            return false;
        }
        break;
    }
    case 9: {
        const db::Handle persons = DataStore().ActionPersonsHandle;
        // Without an open persons table this filter is skipped and the action stays in. A filter
        // value of 0 asks for actions that have no person line at all; another value asks for a
        // line naming that person.
        if (persons != 0) {
            const bool pass =
                f.ActionsFilterValue == 0
                    ? !HasAnyLine(persons, actionId)
                    : AnyLine(persons, actionId, [&](qint32 person) { return person == f.ActionsFilterValue; });
            if (!pass) {
                return false;
            }
        }
        break;
    }
    default:
        break;
    }
    const qint32 category = f.CategoryFilter;
    if (category != 0) {
        const bool children = st.CategoryFilterHasChildren;
        // With children, a line on any category in FilterCategories also counts: for category 5
        // and the set 8 and 9, an action with a line on 8 passes. If the category table is not
        // open, AnyLine returns false and the action is rejected, unlike the persons filter above.
        const bool pass = AnyLine(DataStore().ActionCategoriesHandle, actionId, [&](qint32 line) {
            return line == category || (children && st.FilterCategories.contains(line));
        });
        if (!pass) {
            return false;
        }
    }
    return true;
}

// The action's open payments into the state: from the run's one-pass sums
// when the walk gave them, else looked up for this action alone.
void SumTestedActionPayments(ListsStateRecord& st, const ActionRecord& a)
{
    if (st.RunPaymentSums != nullptr) {
        const ActionPaymentSum sum = st.RunPaymentSums->Of(a);
        st.ActionPaymentsTotal = sum.Total;
        st.ActionPaymentsCount = sum.Count;
        st.ActionPaymentsTotalKnown = sum.Known;
        return;
    }
    qint16 count = 0;
    st.ActionPaymentsTotalKnown = SumActionPayments(st.ActionPaymentsTotal, count, a, a.AccountID);
    st.ActionPaymentsCount = count;
}

// Compares the action's payments with its schedule. The schedule is generated only when the
// payment sum is known, since no comparison is possible without it. The Action buffer must already
// hold the tested action.
bool ConsistencyPasses(qint32 choice)
{
    ListsStateRecord& st = ListsState();
    const ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    SumTestedActionPayments(st, a);
    // Cleared first because the schedule may be skipped below; otherwise the flag of an earlier
    // action would be taken for this one.
    st.ActionScheduleTotalKnown = false;
    if (st.ActionPaymentsTotalKnown) {
        ConvertAmount(Settings().SecondAmountCurrencyID, a.ActionTime, a.CurrencyID, Settings().RatesSource, a.Amount,
                      st.ActionShownAmount, st.ActionShownAmountKnown);
        SumActionSchedule(Settings().SecondAmountCurrencyID, st.ActionScheduleTotal, st.ActionScheduleTotalKnown);
    }
    // The totals mean something only when both flags are set, so the comparisons test known first.
    // With payments of 100 and a schedule of 90, choices 1 and 2 pass and 3 fails; choice 4 picks
    // the actions that cannot be compared.
    const bool known = st.ActionPaymentsTotalKnown && st.ActionScheduleTotalKnown;
    const double p = st.ActionPaymentsTotal;
    const double s = st.ActionScheduleTotal;
    switch (choice) {
    case 1:
        return known && std::abs(p - s) >= kTolerance;
    case 2:
        return known && p > s + kTolerance;
    case 3:
        return known && s > p + kTolerance;
    case 4:
        return !known;
    default:
        return known;
    }
}

// Runs the cheap field tests before the full read, so a rejected action costs no record read.
// RecordsRead counts the attempt before its result is known, so a failed read is counted too, and
// that action is left out.
bool PassesActions(bool alreadyRead)
{
    ListsStateRecord& st = ListsState();
    if (!PassesActionsFilters(alreadyRead)) {
        return false;
    }
    ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    if (!alreadyRead) {
        ++st.RecordsRead;
        if (!ReadRecordInto(CursorTable()[0], a)) {
            return false;
        }
    }
    const bool consistency = ListFilterValues().ActionsTextFilterKind == 7;
    if (consistency && !ConsistencyPasses(ListFilterValues().ActionsFilterValue)) {
        return false;
    }
    // For kind 7 the payment sums were already taken in ConsistencyPasses and are not repeated.
    // For the other kinds a missing rate does not reject the action; it shows in
    // ActionShownAmountKnown.
    if (!consistency) {
        ConvertAmount(Settings().SecondAmountCurrencyID, a.ActionTime, a.CurrencyID, Settings().RatesSource, a.Amount,
                      st.ActionShownAmount, st.ActionShownAmountKnown);
        if (Settings().ListFilterOn) {
            SumTestedActionPayments(st, a);
        }
    }
    return true;
}

}  // namespace

// The alreadyRead flag matters on Actions alone; the other screens look at buffers, so their
// record must be read before the call. The cursor matters on Payments, where 0 stands for the
// payment buffer and 1 for the balance buffer; other cursors pass.
bool RecordPassesFilter(quint8 cursor, bool alreadyRead)
{
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    switch (Shell().CurrentScreenType) {
    case ScreenType::Actions:
        return PassesActions(alreadyRead);
    case ScreenType::Categories: {
        const CategoryRecord& c = DataStore().CategoryBuffer;
        // A zero total hides the category on sub-screen 2, unless its calculation had problems, in
        // which case the zero cannot be relied on and the row stays.
        return !(Shell().CurrentScreenSubType == 2 && c.TotalAmount == 0 && !c.TotalAmountCalcProblems);
    }
    case ScreenType::MyFavorites:
        return b.Currency.CurrencyType == ListPage().MyFavoritesSubScreen;
    case ScreenType::FinanceValues:
        return Shell().CurrentScreenSubType != ProvidentFundYieldsSubScreen ||
               b.FundYield.FundID == ShellServices().ChosenFinanceItem(ProvidentFundYieldsSubScreen);
    case ScreenType::Payments:
        if (cursor == 0) {
            return b.Payment.PaymentInfo / 16 != kFreeStatus;
        }
        return cursor != 1 || b.Balance.BalanceInfo / 16 != kFreeStatus;
    case ScreenType::InternetSync: {
        const qint32 kind = ListFilterValues().SyncListFilter;
        // The filter value is the sync type less 100: filter 2 takes records of type 102, and 0
        // takes them all.
        return kind == 0 || b.Sync.SyncType == kind + 100;
    }
    default:
        return true;
    }
}

// Kind 7 cannot be decided from single fields, so it goes through the full test, with the record
// read and the sums that this brings.
bool RecordPassesFieldFilters(quint8 cursor)
{
    if (Shell().CurrentScreenType == ScreenType::Actions && ListFilterValues().ActionsTextFilterKind != 7) {
        return PassesActionsFilters(false);
    }
    return RecordPassesFilter(cursor, false);
}

// Has to stay in step with RecordPassesFilter: a filter added there but not here would make a
// count include hidden records. Returning false where all would pass merely costs the reads.
bool FilterTakesEveryRecord()
{
    const ListFilters& f = ListFilterValues();
    switch (Shell().CurrentScreenType) {
    case ScreenType::Actions:
        return f.ActionsTextFilterKind == 0 && f.CategoryFilter == 0;
    case ScreenType::Categories:
        return Shell().CurrentScreenSubType != 2;
    case ScreenType::MyFavorites:
    case ScreenType::Payments:
        return false;
    case ScreenType::FinanceValues:
        return Shell().CurrentScreenSubType != ProvidentFundYieldsSubScreen;
    case ScreenType::InternetSync:
        return f.SyncListFilter == 0;
    default:
        return true;
    }
}

// Works on the shared Action buffer, so the action must have been read into it. Total and ok are
// reset first so that nothing from an earlier action carries over.
void SumActionSchedule(qint32 currency, double& total, bool& ok)
{
    Q_UNUSED(currency);
    bool postCard = false;
    qint32 count = 0;
    total = 0;
    ok = false;
    CreateTMPPayments(Lookups().ScreenRecordBuffer.Action, true, PaymentHorizonDate, postCard, total, ok, count, 2);
}

// A zero amount is answered before any rate is looked up, so it converts to 0 with ok true even
// where no rate exists. Only a real conversion that fails clears ok and notes the missing rate.
void ConvertAmount(qint32 targetCurrency, double date, qint32 sourceCurrency, qint32 rateSource, double amount,
                   double& converted, bool& ok)
{
    ok = true;
    if (amount == 0) {
        converted = 0;
        return;
    }
    if (SameCurrency(targetCurrency, sourceCurrency) || targetCurrency == -1) {
        converted = amount;
        return;
    }
    if (!ConvertCurrencyAmount(date, amount, sourceCurrency, targetCurrency, rateSource, converted)) {
        ok = false;
        NoteMissingRate(targetCurrency);
    }
}
