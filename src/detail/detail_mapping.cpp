/*
 * Carries values between the screen's record buffer and the numbered fields of the detail window,
 * in both directions. RecordToDetailFields and DetailFieldsToRecord choose the pair of functions
 * by CurrentScreenType; options are only read here, not written back. A field's Code holds a
 * choice or ID and its Text the typed or shown words, and FillFieldDisplayTexts later derives the
 * words from the codes. Two action values are packed into one string each, the linked amount and
 * the card charge, so their builders must agree with the code that reads them. Some values, such
 * as CardKindFlag, travel in DetailState instead.
 */
#include "detail/detail_mapping.h"

#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/scrambling.h"
#include "foundation/secret_texts.h"
#include "foundation/text_measure.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "money/linked_amounts.h"
#include "money/rates.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <cmath>

namespace db = AFCoreDatabase;

namespace {

ScreenRecordBuffers& Buffers()
{
    return Lookups().ScreenRecordBuffer;
}

QString Num(double x)
{
    return GeneralNumberText(x);
}

// A free value of the card-charge text: its separator would shift every
// later value, so it is left out.
QString FreeValue(const QString& text)
{
    QString v = text;
    v.remove(QLatin1Char(','));
    return v;
}

// The upper four bits of an info byte hold its status, the lower ones single flags: 51 is 3 * 16 +
// 3, so the status is 3.
quint8 HighNibble(quint8 info)
{
    return quint8(info / 16);
}

// Also sets CardKindFlag, which belongs to no field but is needed again by FieldsToAccount; saving
// without this or another setting of the flag would store a stale one.
void AccountToFields()
{
    DetailEditorState& s = DetailState();
    const AccountRecord& a = Buffers().Account;
    Fld(128).Text = a.Name;
    Fld(132).Code = ResolveHomeCurrency(a.CurrencyID);
    Fld(136).Text = DecodeStoredText(a.Num);
    Fld(134).Code = a.AccountTypeID;
    Fld(130).Code = a.AccountActivatedID;
    Fld(138).Text = a.ccTerminalNum;
    Fld(140).Text = Num(a.CreditLimit);
    ZeroCheck(140);
    Fld(142).Text = a.Description;
    Fld(145).Code = a.Payoff;
    Fld(149).Text = Num(a.BalanceDay);
    Fld(151).Text = Num(a.ccExtraCredit);
    Fld(147).Code = a.CreditCardBalanceAccountID;
    Fld(153).Code = MonthOf(a.ValidUntil);
    Fld(153).Text = QString::number(Fld(153).Code);
    Fld(154).Code = YearOf(a.ValidUntil);
    Fld(154).Text = QString::number(Fld(154).Code);
    // One byte holds three parts: 163 gives the flag 1 since it is at least 128, then 163 / 16 =
    // 10 and 10 % 8 = 2 for field 156, and 163 % 16 = 3 for field 158.
    s.CardKindFlag = a.CreditCardTypeID >= 128 ? 1 : 0;
    Fld(156).Code = (a.CreditCardTypeID / 16) % 8;
    Fld(158).Code = a.CreditCardTypeID % 16;
    Fld(163).Code = a.InternetAccessID;
    // Derived for display only; FieldsToAccount stores field 163 and not this one.
    Fld(161).Code = a.InternetAccessID != 0 ? 4 : Settings().CountryID;
    Fld(165).Text = DecodeStoredText(a.InternetCode);
    Fld(167).Text = DecodeStoredText(a.InternetUserName);
    Fld(169).Text = DecodeStoredText(a.InternetPassword);
    Fld(171).Text = Num(a.InternetAutoSyncFreq);
    ZeroCheck(171);
}

void FieldsToAccount()
{
    const DetailEditorState& s = DetailState();
    AccountRecord& a = Buffers().Account;
    a.Name = Fld(128).Text;
    a.CurrencyID = Fld(132).Code;
    a.Num = EncodeStoredText(Fld(136).Text);
    a.AccountTypeID = quint8(Fld(134).Code);
    a.AccountActivatedID = quint8(Fld(130).Code);
    a.ccTerminalNum = Fld(138).Text;
    a.CreditLimit = SafeCDbl(Fld(140).Text);
    a.Description = Fld(142).Text;
    a.Payoff = quint8(Fld(145).Code);
    a.BalanceDay = SafeCByte(Fld(149).Text);
    a.ccExtraCredit = SafeCInt(Fld(151).Text);
    a.CreditCardBalanceAccountID = Fld(147).Code;
    // The last day of the chosen month, found as the day before the first of the next. For
    // December 2025 this asks for month 13 of 2025, which DateSerial carries into January 2026,
    // and steps back to 31 December.
    a.ValidUntil = DateSerial(Fld(154).Code, Fld(153).Code + 1, 1) - 1;
    // Each part kept to its bits, so the byte never overflows.
    a.CreditCardTypeID =
        quint8((s.CardKindFlag & 1) * 128 + (Fld(156).Code & 7) * 16 + (Fld(158).Code & 15));
    a.InternetAccessID = Fld(163).Code;
    // The login values are secrets: encrypted under the user's own key
    // (older scrambled values are read and rewritten so on their next save).
    a.InternetCode = EncodeSecretText(Fld(165).Text);
    a.InternetUserName = EncodeSecretText(Fld(167).Text);
    a.InternetPassword = EncodeSecretText(Fld(169).Text);
    a.InternetAutoSyncFreq = SafeCInt(Fld(171).Text);
}

// The first payment counts as one of the payments, hence the minus one: 12 payments from 15
// January end on 15 December, and a single payment ends on its own date.
QString LastPaymentDateOfRecord(const ActionRecord& a)
{
    return FormatDate(AddMonthsToDate(a.FirstPaymentDate, a.NumPayments - 1));
}

// Works on the buffer itself and not on a copy, since a negative month count is corrected there as
// well.
void ActionToFields()
{
    ActionRecord& a = Buffers().Action;
    // Comes first because a plain amount sets only fields 17 and 18; links of the action shown
    // before would otherwise stay and be saved with this one.
    ResetAmountLinkFields();
    if (!a.AmountFunction.isEmpty()) {
        ParseAmountFunction(a.AmountFunction);
    } else {
        Fld(17).Text = Num(a.Amount);
        Fld(18).Code = RecordCurrency(a.CurrencyID, a.AccountID);
    }
    Fld(20).Code = 1;
    // Fields 87 and 88 repeat the amount and its currency, so they are copied once either branch
    // above has set them.
    Fld(87).Text = Fld(17).Text;
    Fld(88).Code = Fld(18).Code;
    Fld(7).Text = Num(a.NumPayments);
    Fld(9).Text = Num(a.FirstPayment);
    Fld(3).Code = a.AccountID;
    Fld(1).Text = FormatDate(a.ActionTime);
    Fld(63).Text = Fld(1).Text;
    Fld(43).Code = a.ActionWhereID;
    Fld(73).Code = MonthOf(a.StatStartDate);
    Fld(74).Code = YearOf(a.StatStartDate);
    if (a.StatMonthCount < 0) {
        a.StatMonthCount = 0;
    }
    // The end month is counted inclusively: three months from March end in May. With a count of 0
    // the end shown is the month before the start.
    const double statEnd = AddMonthsToDate(a.StatStartDate, a.StatMonthCount - 1);
    Fld(76).Code = MonthOf(statEnd);
    Fld(77).Code = YearOf(statEnd);
    Fld(79).Text = Num(a.StatMonthCount);
    Fld(61).Code = a.SpecialID;
    Fld(65).Text = FormatDate(a.ActionEndTime);
    Fld(67).Text = FormatDate(a.FirstPaymentDate);
    Fld(69).Text = LastPaymentDateOfRecord(a);
    // For account type 1 CheckNum holds the packed card charge, so it is taken apart and field 49
    // stays empty; for others it is a plain text.
    if (a.AccountTypeID == 1) {
        // Must precede the parsing, which returns at once on an empty text and otherwise sets only
        // the values it finds.
        ResetActionGroupTwoFields();
        ParseCardChargeText(a.CheckNum);
        Fld(49).Text.clear();
    } else {
        Fld(49).Text = a.CheckNum;
        ResetActionGroupTwoFields();
    }
    // Cut, not rounded, to three decimals, which also drops the tail a single-precision number
    // gets when widened: 12.3456 shows as 12.345.
    Fld(90).Text = Num(std::floor(double(a.Discount) * 1000) / 1000);
    ZeroCheck(90);
    Fld(51).Text = a.Invoice;
    Fld(55).Text = a.Receipt;
    Fld(53).Text = Num(a.VATPer);
    Fld(57).Code = a.TaxYear;
    Fld(59).Code = a.TaxMonth;
    Fld(117).Text = Num(a.ActionID);
    Fld(119).Text = GetResourceText(190, a.ActionStatusID);
    Fld(121).Text = FormatDate(a.StatusTime);
    Fld(123).Text.clear();
    Fld(47).Text = a.Description;
}

// The action's ID, status and status time are shown in the window but not read back, so they keep
// what the buffer holds.
void FieldsToAction()
{
    DetailEditorState& s = DetailState();
    ActionRecord& a = Buffers().Action;
    // Stores the amount, its currency and the amount function together, so that none of them is
    // set again below.
    BuildAmountFunction();
    a.PayTypeID = quint8(Fld(5).Code);
    a.NumPayments = SafeCInt(Fld(7).Text);
    a.FirstPayment = SafeCDbl(Fld(9).Text);
    a.ActionWhereID = Fld(43).Code;
    a.AccountID = Fld(3).Code;
    a.ActionTime = SafeCDate(Fld(1).Text);
    a.SpecialID = quint8(Fld(61).Code);
    a.ActionEndTime = SafeCDate(Fld(65).Text);
    quint8 type = 0;
    // Needs the account ID stored above. The call also hands back the account's type, which
    // decides just below what CheckNum will hold.
    a.PayDay = FindAccountBalanceDay(a.AccountID, type);
    a.AccountTypeID = type;
    // Both conditions are needed: an account of type 1 without the flag keeps the plain text of
    // field 49.
    if (s.CardKindFlag == 1 && a.AccountTypeID == 1) {
        a.CheckNum = BuildCardChargeText();
    } else {
        a.CheckNum = Fld(49).Text;
    }
    a.FirstPaymentDate = SafeCDate(Fld(67).Text);
    a.Discount = SafeCSng(Fld(90).Text);
    a.Invoice = Fld(51).Text;
    a.Receipt = Fld(55).Text;
    a.VATPer = SafeCSng(Fld(53).Text);
    a.TaxYear = qint16(Fld(57).Code);
    a.TaxMonth = quint8(Fld(59).Code);
    a.Description = Fld(47).Text;
    a.StatStartDate = DateSerial(Fld(74).Code, Fld(73).Code, 1);
    // Only the start month and the count are stored; the end month in fields 76 and 77 follows
    // from them.
    const qint16 count = SafeCInt(Fld(79).Text);
    a.StatMonthCount = count < 0 ? 0 : count;
}

void CategoryToFields()
{
    const CategoryRecord& c = DataStore().CategoryBuffer;
    // Name and description are not part of the category buffer but are looked up by ID. When the
    // categories can't be opened, both fields keep what they had; FieldsToCategory leaves them out
    // too.
    if (OpenUserCategoriesDatabase(1)) {
        Fld(198).Text = FindCategoryName(c.CategoryID);
        Fld(202).Text = c.CategoryID >= 1000 ? FindCategoryDescription(c.CategoryID) : QString();
        CloseUserCategoriesDatabase();
    }
    Fld(204).Code = c.CategorySign;
    Fld(200).Code = c.CategoryFatherID;
    Fld(206).Text = Num(c.DefValue);
    Fld(208).Code = c.DefCurrency;
    Fld(210).Text = Num(c.DefQ);
    Fld(213).Code = c.BudgetType;
    PlaceCategoryField215();
    // The budget type decides how field 215 is used: types 1 and 3 hold an amount as text, 2 and 4
    // nothing, 5 and 6 a code kept in the same MonthlyBudget number.
    switch (c.BudgetType) {
    case 1:
    case 3: Fld(215).Text = Num(c.MonthlyBudget); break;
    case 2:
    case 4: Fld(215).Text.clear(); break;
    case 5:
    case 6: Fld(215).Code = qint32(c.MonthlyBudget); break;
    default: break;
    }
}

void FieldsToCategory()
{
    CategoryRecord& c = DataStore().CategoryBuffer;
    c.CategorySign = quint8(Fld(204).Code);
    // The choice -1 is stored as 0; DisplayText shows the two alike on this screen.
    c.CategoryFatherID = Fld(200).Code == -1 ? 0 : Fld(200).Code;
    c.DefValue = SafeCDbl(Fld(206).Text);
    c.DefCurrency = Fld(208).Code;
    c.DefQ = SafeCSng(Fld(210).Text);
    c.BudgetType = quint8(Fld(213).Code);
    switch (c.BudgetType) {
    case 1:
    case 3: c.MonthlyBudget = SafeCDbl(Fld(215).Text); break;
    case 2:
    // These types have no amount, so one left over from another type is cleared.
    case 4: c.MonthlyBudget = 0; break;
    case 5:
    case 6: c.MonthlyBudget = Fld(215).Code; break;
    default: break;
    }
}

bool RatesInverted()
{
    const auto ids = DetailServices().RateCurrencyIDs();
    return Shell().CurrentScreenSubType == 1 && ids[0] >= ids[1];
}

void RateToFields()
{
    const RateRecord& r = Buffers().Rate;
    Fld(176).Text = FormatDate(r.Date);
    double shown = r.Rate;
    if (RatesInverted()) {
        // A rate of 4 is shown as 0.25. Zero has no inverse and stays 0.
        shown = r.Rate == 0 ? 0 : 1.0 / double(r.Rate);
    }
    // Brought to single precision before it becomes text, so that the inverse doesn't show the
    // long tail of a double.
    Fld(178).Text = Num(double(float(shown)));
}

void FieldsToRate()
{
    RateRecord& r = Buffers().Rate;
    r.Date = SafeCDate(Fld(176).Text);
    float value = SafeCSng(Fld(178).Text);
    const auto ids = DetailServices().RateCurrencyIDs();
    // Turns a typed inverse back for storing, 0.25 into 4. Zero is left as it is to avoid the
    // division.
    if (Shell().CurrentScreenSubType == 1 && ids[0] > ids[1] && value != 0) {
        value = float(1.0 / double(value));
    }
    r.Rate = value;
}

// An unknown amount shows as a question mark. Code 0 on field 184 marks the amount as unchanged;
// FieldsToPayment and FieldsToBalance look for 1 there to move the status on.
void FinishAmounts(bool amountKnown, double amount, bool secondKnown, double second)
{
    Fld(184).Text = amountKnown ? FormatAmount(amount) : QStringLiteral("?");
    Fld(184).Code = 0;
    Fld(186).Text = secondKnown ? FormatAmount(second) : QStringLiteral("?");
}

// Shows the balance of one account on the list's balance date: the amount is worked out by
// FindBalance, while status and mark come from a balance record of that day, if there is one.
void BalancesToFields()
{
    const AccountRecord& account = Buffers().Account;
    BalanceRecord& balance = Buffers().Balance;
    const double date = ListPage().BalanceDate;
    Fld(180).Code = account.AccountID;
    Fld(180).Text = DetailServices().AccountListText(account.AccountID);
    Fld(182).Text = FormatDate(date);
    const db::Handle balances = OpenBalancesDatabase(account.AccountID, 3);
    const db::Handle payments = OpenPaymentsDatabase(account.AccountID, 3);
    double amount = 0;
    quint8 exact = 0;
    bool ok = false;
    bool found = false;
    if (balances != 0 && payments != 0) {
        // Both tables are put in order before the searches, which come next and use the same
        // handles.
        SortBalancesDatabase(balances);
        SortPaymentsDatabase(payments);
        // The added fraction moves the moment to the end of the day, 45000 becoming 45000.99999,
        // so that times during that day still fall before it.
        FindBalance(date + 0.99999, balances, payments, 0, 18264, false, amount, exact, ok);
        if (db::FindFirst(balances, 0, date) && db::LastError(balances) == 0) {
            // Passes over records whose attribute bit 0x80 is set.
            while (!db::IsEOF(balances) && (db::RecordAttributes(balances) & 0x80) != 0) {
                db::MoveNext(balances);
            }
            BalanceRecord candidate;
            // The day is compared again because the skipping may have moved on to a later date.
            // The shared buffer is changed only when the day matches, so without a match it keeps
            // its old contents.
            if (!db::IsEOF(balances) && ReadRecordInto(balances, candidate) &&
                std::floor(candidate.Date) == std::floor(date)) {
                balance = candidate;
                found = true;
            }
        }
    }
    // Each handle is closed by its own test, as one table may have opened and the other not.
    if (balances != 0) {
        db::CloseDatabase(balances);
    }
    if (payments != 0) {
        db::CloseDatabase(payments);
    }
    Fld(188).Text = GetResourceText(192, found ? HighNibble(balance.BalanceInfo) : 0);
    Fld(194).Code = found ? (balance.BalanceInfo >> 1) & 1 : 0;
    bool secondKnown = false;
    double second = 0;
    const qint32 secondCurrency = Settings().SecondAmountCurrencyID;
    // A second amount needs a known first one, a chosen second currency (-1 is none) and one that
    // differs from the account's; otherwise it shows as unknown.
    if (ok && secondCurrency != -1 && secondCurrency != account.CurrencyID) {
        secondKnown = ConvertCurrencyAmount(date, amount, account.CurrencyID, secondCurrency, Settings().RatesSource,
                                            second);
    }
    FinishAmounts(ok, amount, secondKnown, second);
}

// The list mixes payments and balances. DetailCursor 0 means a payment and any other value a
// balance, the same test by which DetailFieldsToRecord chooses what to write.
void PaymentsToFields()
{
    DetailEditorState& s = DetailState();
    const qint32 accountId = ListPage().PaymentsAccount;
    Fld(180).Code = accountId;
    Fld(180).Text = DetailServices().AccountListText(accountId);
    const qint32 accountCurrency = ListPage().PaymentsCurrency;
    const qint32 displayCurrency = DetailServices().PaymentsDisplayCurrencyID();
    if (s.DetailCursor == 0) {
        const PaymentRecord& p = Buffers().Payment;
        Fld(182).Text = FormatDate(p.PaymentTime);
        double second = 0;
        double amount = 0;
        bool secondOk = false;
        bool amountOk = false;
        // The rates are open only around this one conversion and closed before the fields are
        // filled.
        OpenConversionRates(accountCurrency, displayCurrency);
        // The second amount comes before the first in the arguments, for the values as well as for
        // the two flags.
        ConvertPaymentAmount(p, displayCurrency, second, amount, secondOk, amountOk);
        CloseConversionRates();
        Fld(190).Text = p.Description;
        Fld(192).Text = p.Reference;
        const quint8 status = HighNibble(p.PaymentInfo);
        Fld(188).Text = status == 0 ? GetResourceText(192, 100) : GetResourceText(192, status);
        Fld(194).Code = (p.PaymentInfo >> 1) & 1;
        // The lowest bit is stored the other way round: a clear bit sets the field to 1.
        // FieldsToPayment turns it back.
        Fld(196).Code = (p.PaymentInfo & 1) == 0 ? 1 : 0;
        FinishAmounts(amountOk, amount, secondOk, second);
        return;
    }
    const BalanceRecord& b = Buffers().Balance;
    Fld(182).Text = FormatDate(b.Date);
    const quint8 status = HighNibble(b.BalanceInfo);
    // A balance with a status has a known amount; with status 0 the list row has to say whether it
    // is known.
    const bool known = status != 0 || DetailServices().SelectedAmountKnown();
    bool secondKnown = false;
    double second = 0;
    if (known && displayCurrency != -1 && displayCurrency != accountCurrency) {
        secondKnown = ConvertCurrencyAmount(b.Date, b.Balance, accountCurrency, displayCurrency, Settings().RatesSource,
                                            second);
    }
    const ListPageState& page = ListPage();
    // The row number is checked against the list before use. An ID of at least 1 means a record
    // stands behind the row, and with status 0 such a row gets a text of its own, 101.
    const bool stored = page.SelectedRow >= 0 && std::size_t(page.SelectedRow) < page.RowRecordIds.size() &&
                        page.RowRecordIds[std::size_t(page.SelectedRow)] >= 1;
    Fld(188).Text = status == 0 && stored ? GetResourceText(192, 101) : GetResourceText(192, status);
    Fld(194).Code = (b.BalanceInfo >> 1) & 1;
    FinishAmounts(known, b.Balance, secondKnown, second);
}

// An edit moves the status on: a new date turns 0 into 3 and 4 into 5, a new amount 0 into 4 and 3
// into 5. With both changed, 0 goes to 3 and then to 5. Other statuses stay.
void FieldsToPayment()
{
    PaymentRecord& p = Buffers().Payment;
    quint8 status = HighNibble(p.PaymentInfo);
    const double date = SafeCDate(Fld(182).Text);
    // Compared before the buffer takes the new date, or no change would ever be seen.
    if (date != p.PaymentTime) {
        if (status == 0) {
            status = 3;
        } else if (status == 4) {
            status = 5;
        }
    }
    p.PaymentTime = date;
    if (Fld(184).Code == 1) {
        if (status == 0) {
            status = 4;
        } else if (status == 3) {
            status = 5;
        }
    }
    p.PaymentAmount = SafeCDbl(Fld(184).Text);
    p.Description = Fld(190).Text;
    p.Reference = Fld(192).Text;
    // Read from the old byte, which the next statement replaces.
    const int confirmed = IsInfoConfirmed(p.PaymentInfo);
    // Packs the byte anew: with field 194 at 1, status 3, not confirmed and field 196 at 0, the
    // sum is 2 + 48 + 0 + 1 = 51.
    p.PaymentInfo = quint8((Fld(194).Code & 1) * 2 + status * 16 + confirmed * 4 + 1 - (Fld(196).Code & 1));
}

// Only status 0 changes, to 2, when the date or the amount was edited. The byte keeps the status
// and the bit of field 194, so a marked balance with status 2 is stored as 34.
void FieldsToBalance()
{
    BalanceRecord& b = Buffers().Balance;
    quint8 status = HighNibble(b.BalanceInfo);
    const double date = SafeCDate(Fld(182).Text);
    if ((date != b.Date || Fld(184).Code == 1) && status == 0) {
        status = 2;
    }
    b.Date = date;
    b.Balance = SafeCDbl(Fld(184).Text);
    b.BalanceInfo = quint8((Fld(194).Code & 1) * 2 + status * 16);
}

// The kind of an option's value field by the setting it edits (picture
// names and the two-row lists take two rows).
qint32 OptionValueKind(const OptionRowValues& row, int& rowsFlag)
{
    rowsFlag = 0;
    switch (row.settingId) {
    case 16: return 1;
    case 17: return 13;
    case 50: return 24;
    case 59: return 17;
    case 65:
    case 73: rowsFlag = 2; return 22;
    case 96: return 33;
    case 101:
    case 104:
    case 107:
    case 111: rowsFlag = 2; return 28;
    case 102:
    case 105:
    case 108:
    case 112: return 29;
    case 119: return 30;
    case 121: return 31;
    case 19: return 32;
    // Without a text group the value is shown as plain text, as DisplayText has no case for kind
    // 100. Kind 14 looks its text up in the group, which OptionRowToFields puts into ValueType.
    default: return row.textGroup < 1 ? 100 : 14;
    }
}

// A selected row outside the list, or one that gives no values, leaves the fields as they are.
void OptionRowToFields()
{
    const ListPageState& page = ListPage();
    if (page.SelectedRow < 0 || std::size_t(page.SelectedRow) >= page.RowRecordIds.size()) {
        return;
    }
    const qint32 r = page.RowRecordIds[std::size_t(page.SelectedRow)];
    OptionRowValues row;
    if (!DetailServices().GetOptionRow(r, row)) {
        return;
    }
    Fld(174).Text = row.valueText;
    if (FrmMain* w = MainWindow()) {
        // CancelDetailedWindow reads this ID to know whether a background has to be loaded again.
        w->EditedOptionID = row.settingId;
    }
    int rowsFlag = 0;
    const qint32 kind = OptionValueKind(row, rowsFlag);
    AddOptionValueField(kind, r, rowsFlag);
    if (kind == 14) {
        Fld(174).ValueType = row.textGroup;
    }
    Fld(174).Code = row.value;
    Fld(173).Code = r + 300;
    // The opener set page 0 up before this value field was added, so it is set up once more with
    // the field in place.
    InitDetailPage0();
}

}  // namespace

// An index outside the loaded texts gives an empty string, so callers may add a stored code to an
// offset without checking it first.
QString UIText(int index)
{
    const auto& texts = Language().UITexts;
    if (index < 0 || std::size_t(index) >= texts.size()) {
        return QString();
    }
    return texts[std::size_t(index)];
}

// Four codes have texts of their own in the interface list. The order there is not that of the
// codes: 255 takes entry 50 and 254 entry 51.
QString GetCodeScreenText(qint32 code)
{
    switch (code) {
    case 7: return UIText(43 + 5);
    case 13: return UIText(43 + 6);
    case 254: return UIText(43 + 8);
    case 255: return UIText(43 + 7);
    default: return GetResourceText(202, code);
    }
}

// Only the exact text "0" is emptied, so a zero written in another way stays visible.
void ZeroCheck(int index)
{
    if (Fld(index).Text == QStringLiteral("0")) {
        Fld(index).Text.clear();
    }
}

// The amount function is split by spaces, so an empty value would leave a gap where a number
// belongs.
QString TextOrZero(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// The month passed on may lie outside 1 to 12, also below it for negative counts, and DateSerial
// carries the year. The time of day is cut off by the date parts and added back: 45000.25 keeps
// its 0.25.
double AddMonthsToDate(double date, int months)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DateParts(date, year, month, day);
    return DateSerial(year, month + months, day) + (date - std::floor(date));
}

// Codes of 0 in fields 92, 96, 103, 112 and 115 mean that nothing is linked, the state in which
// BuildAmountFunction stores a plain amount. The two base dates start from whatever field 1 holds
// at the time.
void ResetAmountLinkFields()
{
    Fld(112).Code = 0;
    Fld(113).Text.clear();
    Fld(115).Code = 0;
    Fld(115).Text.clear();
    Fld(96).Code = 0;
    Fld(98).Text = QStringLiteral("100");
    Fld(100).Code = 1;
    Fld(101).Text = Fld(1).Text;
    Fld(103).Code = 0;
    Fld(105).Text = QStringLiteral("100");
    Fld(107).Code = 0;
    Fld(107).Text.clear();
    Fld(109).Code = 1;
    Fld(110).Text = Fld(1).Text;
    Fld(92).Code = 0;
    Fld(94).Text.clear();
}

// Writes the links as one text, the amount first and each link after a star. Currency 1, source 0,
// amount 250 and a link to 2 with 50 and a fixed base of 110 give "c 1 t0 250*lr 2 50 110".
void BuildAmountFunction()
{
    ActionRecord& a = Buffers().Action;
    a.Amount = SafeCDbl(Fld(17).Text);
    a.CurrencyID = Fld(18).Code;
    if (Fld(96).Code == 0 && Fld(103).Code == 0 && Fld(112).Code == 0 && Fld(92).Code == 0 &&
        Fld(115).Code == 0) {
        // An empty function tells ActionToFields to take the plain amount and currency, so a text
        // from earlier links has to go.
        a.AmountFunction.clear();
        return;
    }
    const QString src = QStringLiteral("t") + QString::number(Fld(115).Code);
    const QString amt = TextOrZero(Fld(17).Text);
    const QString cur = QString::number(Fld(18).Code);
    const QString head = cur + QLatin1Char(' ') + src + QLatin1Char(' ') + amt;
    QString text;
    switch (Fld(112).Code) {
    case 1: text = QStringLiteral("cd ") + head + QLatin1Char(' ') + FormatDateWithSpaces(Fld(1).Text); break;
    case 2: text = QStringLiteral("ct ") + head + QLatin1Char(' ') + FormatDateWithSpaces(Fld(113).Text); break;
    case 3: text = QStringLiteral("cr ") + head + QLatin1Char(' ') + Fld(113).Text; break;
    default: text = QStringLiteral("c ") + head; break;
    }
    // Code 2 means the base is the value typed in the field, marked "r"; any other code means a
    // date, marked "d" and written with spaces.
    auto baseOf = [](int kindField, int baseField, QString& kind) {
        if (Fld(kindField).Code == 2) {
            kind = QStringLiteral("r");
            return Fld(baseField).Text;
        }
        kind = QStringLiteral("d");
        return FormatDateWithSpaces(Fld(baseField).Text);
    };
    // A link whose field 98 is empty is left out, even with a choice made in field 96; the next
    // link follows the same rule with its own fields.
    if (!Fld(98).Text.isEmpty() && Fld(96).Code > 0) {
        QString k;
        const QString base = baseOf(100, 101, k);
        text += QStringLiteral("*l") + k + QLatin1Char(' ') + QString::number(Fld(96).Code) + QLatin1Char(' ') +
                Fld(98).Text + QLatin1Char(' ') + base;
    }
    if (!Fld(105).Text.isEmpty() && Fld(103).Code > 0) {
        QString k;
        const QString base = baseOf(109, 110, k);
        text += QStringLiteral("*cl") + k + QLatin1Char(' ') + QString::number(Fld(103).Code) + QLatin1Char(' ') +
                Fld(105).Text + QStringLiteral(" t") + QString::number(Fld(107).Code) + QLatin1Char(' ') + base;
    }
    if (Fld(92).Code > 0) {
        text += QStringLiteral("*r ") + QString::number(Fld(92).Code) + QLatin1Char(' ') +
                TextOrZero(Fld(94).Text) + QLatin1Char(' ') + FormatDateWithSpaces(Fld(1).Text);
    }
    a.AmountFunction = text;
}

// The ten values are known only by their position, so an empty one still keeps its place and
// ParseCardChargeText must count in the same order.
QString BuildCardChargeText()
{
    // The CVV is never stored: its place stays, empty.
    const QStringList values{FreeValue(Fld(25).Text),
                             FreeValue(Fld(27).Text),
                             EncodeSecretText(Fld(29).Text),
                             Fld(31).Text,
                             Fld(32).Text,
                             QString::number(Fld(33).Code),
                             QString(),
                             FreeValue(Fld(36).Text),
                             QString::number(Fld(23).Code),
                             FreeValue(DetailState().CardChargeReference)};
    return values.join(QLatin1Char(','));
}

// A text with fewer than ten values leaves the remaining fields alone, which is why callers reset
// them first; values after the tenth are ignored.
void ParseCardChargeText(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    const QStringList values = text.split(QLatin1Char(','));
    for (int i = 0; i < values.size() && i < 10; ++i) {
        const QString& v = values[i];
        switch (i + 1) {
        case 1: Fld(25).Text = v; break;
        case 2: Fld(27).Text = v; break;
        case 3: Fld(29).Text = DecodeStoredText(v); break;
        case 4: Fld(31).Code = SafeClng(v); break;
        case 5: Fld(32).Code = SafeClng(v); break;
        case 6: {
            const qint32 c = SafeClng(v);
            // Only 1 and 2 are valid choices here; anything else, such as 0 or 3, becomes 1.
            Fld(33).Code = (c <= 0 || c > 2) ? 1 : c;
            break;
        }
        case 7: Fld(34).Text = DecodeStoredText(v); break;
        case 8: Fld(36).Text = v; break;
        case 9:
            Fld(23).Code = SafeClng(v);
            Fld(23).Text = GetResourceText(181, Fld(23).Code);
            break;
        case 10:
            DetailState().CardChargeReference = v;
            // The reference is added to the text that the ninth value has just set, so the two
            // must be read in this order.
            Fld(23).Text = Fld(23).Text + v;
            break;
        default: break;
        }
    }
}

// Gives the card fields a known start before a charge is read, and clears the reference kept
// outside the fields so that it can't pass to another action.
void ResetActionGroupTwoFields()
{
    Fld(23).Code = 999;
    Fld(23).Text = GetResourceText(181, 999);
    for (int i : {25, 27, 29, 34, 36}) {
        Fld(i).Text.clear();
    }
    Fld(31).Code = 0;
    Fld(32).Code = 0;
    Fld(33).Code = 1;
    DetailState().CardChargeReference.clear();
}

// On a screen without such a record it returns false and leaves recordId untouched.
bool GetCurrentRecordID(qint32& recordId)
{
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    switch (Shell().CurrentScreenType) {
    case ScreenType::Accounts: recordId = b.Account.AccountID; return true;
    case ScreenType::Vendors: recordId = b.Vendor.VendorID; return true;
    case ScreenType::Actions: recordId = b.Action.ActionID; return true;
    case ScreenType::Categories: recordId = DataStore().CategoryBuffer.CategoryID; return true;
    case ScreenType::Persons: recordId = b.Person.PersonID; return true;
    default: return false;
    }
}

// Puts the stored values into the fields, choices mostly as bare codes. OpenDetailWindow then has
// FillFieldDisplayTexts turn those codes into words.
void RecordToDetailFields()
{
    ScreenRecordBuffers& b = Buffers();
    switch (Shell().CurrentScreenType) {
    case 1: AccountToFields(); break;
    case 2:
        Fld(226).Text = b.Vendor.VendorName;
        Fld(228).Text = b.Vendor.VendorDescription;
        Fld(230).Code = b.Vendor.VendorFatherID;
        break;
    case 3: ActionToFields(); break;
    case 4: CategoryToFields(); break;
    case 5:
        Fld(220).Text = b.Currency.CurrencyName;
        Fld(222).Text = b.Currency.Description;
        break;
    case 6: BalancesToFields(); break;
    case 7: RateToFields(); break;
    case 8:
        Fld(235).Text = b.Person.PersonName;
        Fld(237).Text = b.Person.Remark;
        Fld(239).Text = Num(b.Person.PersonIcon);
        break;
    case 9: PaymentsToFields(); break;
    case 10: OptionRowToFields(); break;
    default: break;
    }
}

// Changes only the buffer; storing is left to the caller. Options have no case here, so nothing is
// written for them.
void DetailFieldsToRecord()
{
    ScreenRecordBuffers& b = Buffers();
    switch (Shell().CurrentScreenType) {
    case 1: FieldsToAccount(); break;
    case 2:
        b.Vendor.VendorName = Fld(226).Text;
        b.Vendor.VendorDescription = Fld(228).Text;
        b.Vendor.VendorFatherID = Fld(230).Code;
        break;
    case 3: FieldsToAction(); break;
    case 4: FieldsToCategory(); break;
    case 5:
        b.Currency.CurrencyName = Fld(220).Text;
        b.Currency.Description = Fld(222).Text;
        // Not a field of the window: the type follows from the kind of list being shown.
        b.Currency.CurrencyType = DetailServices().FavoritesKind();
        break;
    case 6: FieldsToBalance(); break;
    case 7: FieldsToRate(); break;
    case 8:
        b.Person.PersonName = Fld(235).Text;
        b.Person.Remark = Fld(237).Text;
        b.Person.PersonIcon = SafeCByte(Fld(239).Text);
        break;
    case 9:
        if (DetailState().DetailCursor == 0) {
            FieldsToPayment();
        } else {
            FieldsToBalance();
        }
        break;
    default: break;
    }
}

// Gives a new record its starting keys, with Sync and GID at 0 where the screen's record has them.
// The fields must be in the buffer before, since an action's first payment is taken from its
// amount.
void ClearNewRecordKeys()
{
    ScreenRecordBuffers& b = Buffers();
    switch (Shell().CurrentScreenType) {
    case 1:
        b.Account.InternetLastSync = 18264;
        b.Account.InternetLastTry = 18264;
        b.Account.InternetUserAsk = 18264;
        b.Account.Sync = 0;
        b.Account.GID = 0;
        break;
    case 2: b.Vendor.Sync = b.Vendor.GID = 0; break;
    case 5: b.Currency.Sync = b.Currency.GID = 0; break;
    case 8: b.Person.Sync = b.Person.GID = 0; break;
    case 3:
        if (b.Action.FirstPayment == 0) {
            b.Action.FirstPayment = b.Action.Amount;
        }
        b.Action.ActionStatusID = 0;
        b.Action.StatusTime = TodaySerial();
        b.Action.Sync = b.Action.GID = 0;
        break;
    case 4:
        DataStore().CategoryBuffer.Order = 999;
        DataStore().CategoryBuffer.Sync = DataStore().CategoryBuffer.GID = 0;
        break;
    // 18 is 16 + 2: status 1 with the bit that field 194 shows.
    case 9: b.Balance.BalanceInfo = 18; break;
    default: break;
    }
}

namespace {

// Turns a code into words by the field's kind. Kinds without a case get their own text back, so
// typed values pass through unchanged.
QString DisplayText(int index, const DetailField& f)
{
    const qint32 screen = Shell().CurrentScreenType;
    const qint32 code = f.Code;
    switch (f.Kind) {
    case 1:
        return index == 103 && code == 0 ? GetResourceText(61, 7) : GetCurrencyName(code);
    case 2:
        if (screen == 4) {
            // Here 0 and -1 both mean no parent category, while on other screens -1 is an empty
            // choice and shows nothing.
            return code == 0 || code == -1 ? GetResourceText(61, 7) : GetCategoryName(code);
        }
        return code == -1 ? QString() : GetCategoryName(code);
    case 4: return FindPersonName(code, false);
    case 15:
        if (code != 0) {
            return FindVendorName(code, false);
        }
        // No vendor reads differently on the vendor screen, where the field names a parent and not
        // the vendor of an action.
        return screen == 2 ? GetResourceText(61, 7) : GetResourceText(61, 10);
    case 5: return DetailServices().AccountListText(code);
    case 6: return UIText(code + 52);
    case 7: return GetCodeScreenText(code);
    case 9: return UIText(code + 66);
    case 11: return DetailState().CardKindFlag == 1 && code == 1 ? UIText(65) : UIText(code + 61);
    case 23: return UIText(code + 29);
    case 8:
        if (code == 0) {
            return UIText(21);
        }
        return code == 1 ? UIText(22) : GetItemName(code, 43);
    case 10: return code == 0 ? UIText(23) : GetItemName(code, 42);
    case 17: {
        if (code == 0) {
            return GetResourceText(61, 120);
        }
        QString name;
        GetRateSourceName(name, code);
        return name;
    }
    case 14:
    case 25: return GetResourceText(f.ValueType, code);
    case 16: return GetResourceText(61, 7);
    case 18: return code == 0 ? UIText(25) : QString::number(code);
    case 19: return code == 0 ? UIText(27) : QString::number(code);
    case 24: return GetResourceText(49, code);
    default: return f.Text;
    }
}

}  // namespace

// The index 999 stands for the whole page named by DetailFocus[1]; any other index redoes a single
// field after its code has changed. Inactive fields are skipped and keep their text.
void FillFieldDisplayTexts(int index)
{
    int first = index;
    int last = index;
    if (index == 999) {
        const DetailPage& p = Page(DetailState().DetailFocus[1]);
        first = p.FirstField;
        last = p.LastField;
    }
    for (int i = first; i <= last; ++i) {
        DetailField* f = DetailFieldAt(i, "FillFieldDisplayTexts");
        if (!f || f->Active == 0) {
            continue;
        }
        f->Text = DisplayText(i, *f);
    }
}

void AddOptionValueField(qint32 kind, int row, int rowsFlag)
{
    const QString label = GetScreenText(row);
    const quint8 rtl = DetailRightToLeft() ? 1 : 0;
    AddDetailField(0, kind, 174, 0, 0, 1, label, rtl);
    // A label wider than three quarters of the canvas gets a second row for the value, and so does
    // a kind that asks for two: on a canvas of 400 a label of 320 exceeds 300. The second row
    // carries no label.
    if (GetTextWidth(label) > 0.75 * DetailCanvasW() || rowsFlag >= 2) {
        AddDetailField(0, kind, 174, 1, 0, 1, QString(), rtl);
    }
}

// A value of 0 or less is kept as the filter but names no single account, so the payments account
// becomes 0. CheckNewRecordAllowed then refuses a new entry on the payments screen.
void SetAccountFilter(qint32 value)
{
    if (value > 0) {
        ListFilterValues().AccountFilter = value;
        ListPage().PaymentsAccount = value;
    } else {
        ListFilterValues().AccountFilter = value;
        ListPage().PaymentsAccount = 0;
    }
}
