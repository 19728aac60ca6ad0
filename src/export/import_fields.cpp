/*
 * Turns the text values of one import record into typed fields of the staging records that
 * ExportState() holds. A record starts with ResetImportStaging, which sets the defaults; then
 * AssignImportField takes one value at a time and hands it to the field function of the current
 * table. The field functions return false only for a column id they do not know. A bad value is
 * reported through shared flags instead, FieldError and DateMissing, which are joined into
 * ImportRecordError after the reset and after each value. The reset has to come first, because
 * some columns add to what is already staged and others build a date from parts left by earlier
 * columns.
 */
#include "export/import_fields.h"

#include "export/export_state.h"
#include "export/import_categories.h"
#include "export/import_dates.h"
#include "export/transfer_engine.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/number_grouping.h"
#include "foundation/numbers.h"
#include "foundation/scrambling.h"
#include "language/language_tables.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

using Code = ImportExportTableCode;

// Defaults of a new imported record.
constexpr quint8 kDefaultAccountType = 2;
constexpr quint8 kDefaultBalanceDay = 1;
constexpr quint8 kAccountActive = 1;
constexpr qint16 kDefaultSyncMinutes = 60;
constexpr quint8 kDefaultRecurrence = 1;
constexpr qint16 kDefaultPaymentCount = 1;
constexpr quint8 kDefaultPersonIcon = 1;

// Language-text sections of the looked-up names.
constexpr qint32 kAccountTypeSection = 204;
constexpr qint32 kPayTypeSection = 203;
constexpr qint32 kRecurrenceSection = 202;
constexpr qint32 kActionStatusSection = 190;
constexpr qint32 kPaymentStatusSection = 192;

// Bank line marks: the fixed bit of both info bytes, the "no" bit of the
// payment's, the status in the high half.
constexpr quint8 kFixedMark = 2;
constexpr quint8 kNoMark = 1;
// Keeps the low four bits when a new status replaces the high half of an info byte.
constexpr quint8 kLowBits = 15;

// Dates built from parts must lie in the years a date text can show.
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

ImportStagingRecords& Staged()
{
    return ExportState().Staging;
}

QString Filtered(const QString& text)
{
    return ImportTextFilter(text);
}

// A number text whose value is 0 reads as 0 too: a sign, zeros and at most
// one decimal point or comma, around blanks.
bool IsZeroText(const QString& text)
{
    // The pattern alone also matches an empty text, a lone sign or a lone point, so the test for a
    // 0 character is needed too: "-0,00" is a zero, "-" and "" are not.
    static const QRegularExpression zero(QStringLiteral("^\\s*[+-]?0*([.,]0*)?\\s*$"));
    return text.contains(QLatin1Char('0')) && zero.match(text).hasMatch();
}

// The Long of the text, false when the text is not a whole number of the
// range.
bool ReadLong(const QString& text, qint64& value)
{
    // A result of 0 may be a real 0 or a text that did not convert, so the text itself decides. An
    // empty text is therefore not read.
    value = CLngOrZero(text);
    return value != 0 || IsZeroText(text);
}

// As ReadLong, for a text that may have decimals. An empty text does not read as a number, which
// callers use to tell a blank from a 0.
bool ReadsAsNumber(const QString& text)
{
    return SafeCDbl(text) != 0 || IsZeroText(text);
}

// How decimals are read: User goes through SafeCDbl, Dot through SafeCDblFromDot, and
// SourceDecimals picks between the two by ImportDotDecimals.
enum class NumberForm { User, Dot, SourceDecimals };

// The amount or value of the text into the field. A text that is not a
// number, or lies beyond kLargestImportAmount, refuses the record and
// leaves the field as it was; an empty one is 0 unless required.
void TakeAmount(double& field, const QString& text, NumberForm form, bool required = false)
{
    // Blanks are settled before the conversion, since further down an empty text would count as
    // unreadable and refuse the record.
    if (text.trimmed().isEmpty()) {
        if (required) {
            Staged().FieldError = true;
        } else {
            field = 0;
        }
        return;
    }
    // The length is checked before the text reaches the converters.
    if (TooLongForDateOrNumber(text)) {
        Staged().FieldError = true;
        return;
    }
    const bool dot = form == NumberForm::Dot || (form == NumberForm::SourceDecimals && ExportState().ImportDotDecimals);
    const double value = dot ? SafeCDblFromDot(text) : SafeCDbl(text);
    // A 0 is accepted only when the text spells a zero; any other text that converts to 0 counts
    // as unreadable.
    const bool read = value != 0 || IsZeroText(text);
    // "1,5" is a decimal comma of another form, never fifteen.
    if (!read || !GroupedInThousands(text, dot) || !std::isfinite(value) || std::fabs(value) > kLargestImportAmount) {
        Staged().FieldError = true;
        return;
    }
    // Written only after every check has passed. The debit and credit columns rely on this: they
    // pass a local that starts at 0, so a refused text adds nothing to the amount.
    field = value;
}

// A rate or index value: as an amount, and never empty (a 0 would replace
// the value stored for its date).
void TakeValue(float& field, const QString& text, NumberForm form)
{
    // TakeAmount works on a double, so the float goes through a local. On a refused text the local
    // still holds the old value, and the field gets it back unchanged.
    double value = field;
    TakeAmount(value, text, form, true);
    field = float(value);
}

// The date of the text; a text given that is no date refuses the record.
double TakeDate(const QString& text, UnsetDate unset)
{
    // Unlike TakeAmount, the result is assigned by the callers even when the text is refused, so
    // the field does not keep its earlier date; the record is held back by FieldError alone.
    double date = EmptyDate;
    if (!ImportFieldDate(text, unset, date)) {
        Staged().FieldError = true;
    }
    return date;
}


// The number of the section's text equal to the text; false when none is.
bool ResourceNumber(qint32 section, const QString& text, qint32& number)
{
    return FindResourceNumber(section, text, number);
}

bool AccountByName(const QString& name, qint32& accountId, quint8& accountTypeId)
{
    // 2: the open Accounts table when there is one, else opened for the look-up.
    quint8 keep = 2;
    return FindAccountByName(name, accountId, accountTypeId, keep);
}

bool CurrencyByName(const QString& name, qint32& currencyId)
{
    return FindCurrencyID(name, currencyId, DataStore().CurrenciesHandle != 0);
}

bool VendorByName(const QString& name, qint32& vendorId)
{
    return FindVendorID(name, vendorId, DataStore().UserVendorsHandle != 0);
}

// The date of the year text and the parts before it; a date outside the
// calendar refuses the record. False when the date cannot be read.
bool DateFromParts(const ImportDateParts& parts, const QString& yearText, double& date)
{
    // A year too large for its Integer would read as 0, that is 2000.
    const double yearValue = SafeCDbl(yearText);
    // Kept apart from the range check, because a year text that is no number is reported through
    // the return value and not as a FieldError here.
    const bool yearRead = ReadsAsNumber(yearText);
    if (yearRead && std::fabs(yearValue) > kLastYear) {
        Staged().FieldError = true;
        date = EmptyDate;
        return false;
    }
    date = DateSerial(SafeCInt(yearText), parts.Month, parts.Day);
    // The range is tested on the date as built, not on the year as typed: a typed year 0 stands
    // for 2000 and passes, while 10000 was already stopped above.
    const int built = YearOf(date);
    if (built < kFirstYear || built > kLastYear) {
        Staged().FieldError = true;
        date = EmptyDate;
        return false;
    }
    // EmptyDate is the mark for "no date", so a real date on it could not be told from a missing
    // one. Dates on or before it are refused, with DateTooEarly giving the reason.
    if (date <= EmptyDate) {
        Staged().DateTooEarly = true;
        Staged().FieldError = true;
        date = EmptyDate;
        return false;
    }
    // The date is handed out even when a part did not read, so the result has to be checked where
    // that matters. The payment date of a bank line turns a false into DateMissing.
    return parts.DayRead && parts.MonthRead && yearRead;
}

void DatePart(qint32& part, bool& read, const QString& text)
{
    // The converted byte cannot show whether the text was a number, so that is stored beside it
    // for DateFromParts, which runs later, when the year column arrives.
    part = SafeCByte(text);
    read = ReadsAsNumber(text);
}

// A byte sum or status that would pass 255 refuses the record and leaves the
// byte as it was.
void SetByte(quint8& field, qint64 value)
{
    // The value comes in as qint64 so that a sum can pass 255 and be caught before it is narrowed:
    // 250 + 10 arrives as 260 and is refused, where a plain cast would store 4.
    if (value < 0 || value > std::numeric_limits<quint8>::max()) {
        Staged().FieldError = true;
        return;
    }
    field = quint8(value);
}

bool AccountField(qint32 column, const QString& text)
{
    AccountRecord& a = Staged().Account;
    switch (column) {
    case 0: a.Name = Filtered(text); break;
    case 1: {
        qint32 type = 0;
        // A type name that is not found leaves the default type set by the reset and does not
        // refuse the record.
        if (ResourceNumber(kAccountTypeSection, text, type)) {
            a.AccountTypeID = quint8(type);
        }
        break;
    }
    // Kept scrambled as the detail editor keeps it.
    case 2: a.Num = EncodeStoredText(text); break;
    case 3: a.BalanceDay = SafeCByte(text); break;
    case 4: {
        // A card the file says is paid from an account is paid off from it,
        // as the editor's choice of that account does.
        qint32 id = 0;
        quint8 type = 0;
        Staged().AccountPaidFromName = Filtered(text);
        a.CreditCardBalanceAccountID = AccountByName(Staged().AccountPaidFromName, id, type) ? id : 0;
        // Payoff follows the text, not the look-up: a name that matches no account still gives 1,
        // with the account ID at 0 and the name kept in AccountPaidFromName.
        a.Payoff = Staged().AccountPaidFromName.isEmpty() ? 0 : 1;
        break;
    }
    case 5: a.ValidUntil = TakeDate(text, UnsetDate::Kept); break;
    case 6: {
        qint32 id = 0;
        // An unknown currency falls back to the home currency and does not refuse the record.
        a.CurrencyID = CurrencyByName(Filtered(text), id) ? id : Settings().HomeCurrencyID;
        break;
    }
    case 7: TakeAmount(a.CreditLimit, text, NumberForm::User); break;
    case 8: a.Description = Filtered(text); break;
    default: return false;
    }
    return true;
}

bool VendorField(qint32 column, const QString& text)
{
    VendorRecord& v = Staged().Vendor;
    switch (column) {
    case 0: v.VendorName = Filtered(text); break;
    case 1: v.VendorDescription = Filtered(text); break;
    case 2: {
        qint32 id = 0;
        // An unknown parent leaves VendorFatherID as the reset made it.
        if (VendorByName(Filtered(text), id)) {
            v.VendorFatherID = id;
        }
        break;
    }
    default: return false;
    }
    return true;
}

// The months from the start date to the end date, days aside.
void StatMonths(ActionRecord& a, const QString& text)
{
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    // Counts from the start date already staged, so column 130 has to be assigned before column
    // 131.
    DateParts(a.StatStartDate, y1, m1, d1);
    DateParts(SafeCDate(text), y2, m2, d2);
    // Both dates become a running month number, so year ends need no special case: November 2023
    // to February 2024 is 24290 - 24287 = 3. An end before the start gives a negative count, which
    // is kept if it fits the field.
    const qint64 months = (qint64(y2) * 12 + m2) - (qint64(y1) * 12 + m1);
    if (months < std::numeric_limits<qint16>::min() || months > std::numeric_limits<qint16>::max()) {
        Staged().FieldError = true;
        return;
    }
    a.StatMonthCount = qint16(months);
}

bool ActionField(qint32 column, const QString& text)
{
    ImportStagingRecords& st = Staged();
    ActionRecord& a = st.Action;
    qint32 number = 0;
    switch (column) {
    // Replaces the amount, while the debit and credit columns below adjust it, so a value here
    // after one of those discards what they added.
    case 0: TakeAmount(a.Amount, text, NumberForm::User); break;
    case kImportDebitColumn: {
        double debit = 0;
        TakeAmount(debit, text, NumberForm::User);
        // The sign in the file does not matter: a debit of "50" and one of "-50" both lower the
        // amount by 50. Credits raise it in the same way, so a record may give both columns in
        // either order.
        a.Amount -= std::abs(debit);
        break;
    }
    case kImportCreditColumn: {
        double credit = 0;
        TakeAmount(credit, text, NumberForm::User);
        a.Amount += std::abs(credit);
        break;
    }
    case 1: st.ActionCategoryName = Filtered(text); break;
    case 2: st.ActionPersonName = Filtered(text); break;
    case 3: {
        quint8 type = 0;
        // The name is kept whether or not an account matches; when none does, the ID is 0 and the
        // record is not refused.
        st.ActionAccountName = Filtered(text);
        if (text.isEmpty()) {
            a.AccountID = 0;
        } else if (AccountByName(Filtered(text), number, type)) {
            a.AccountID = number;
            a.AccountTypeID = type;
        } else {
            a.AccountID = 0;
        }
        break;
    }
    case 4:
        // An unknown pay type keeps the value already staged, as recurrence and currency do below;
        // an unknown action status is set to 0 instead.
        if (ResourceNumber(kPayTypeSection, Filtered(text), number)) {
            a.PayTypeID = quint8(number);
        }
        break;
    case 5: a.NumPayments = SafeCInt(text); break;
    case 6: TakeAmount(a.FirstPayment, text, NumberForm::User); break;
    // Accepted; nothing of them is kept.
    case 7:
    case 8: break;
    case 9: a.CheckNum = text; break;
    case 10: a.Description = Filtered(text); break;
    case 11:
        a.ActionTime = ImportDate(text);
        // The reset leaves DateMissing true for actions and this is the one action column that
        // clears it. A date that cannot be read is reported this way and not as a FieldError.
        st.DateMissing = a.ActionTime == EmptyDate;
        break;
    case 12:
        if (ResourceNumber(kRecurrenceSection, Filtered(text), number)) {
            a.SpecialID = quint8(number);
        }
        break;
    case 13: a.ActionEndTime = TakeDate(text, UnsetDate::Kept); break;
    case 16: a.Discount = SafeCSng(text); break;
    case 17: a.FirstPaymentDate = TakeDate(text, UnsetDate::Kept); break;
    case 19: a.Invoice = text; break;
    case 20: a.Receipt = text; break;
    case 21: a.VATPer = SafeCSng(text); break;
    case 25: a.ActionID = CLngOrZero(text); break;
    case 26:
        a.ActionStatusID = ResourceNumber(kActionStatusSection, Filtered(text), number) ? quint8(number) : 0;
        break;
    case 27: a.StatusTime = TakeDate(text, UnsetDate::Kept); break;
    case 32:
        // A payee not yet a vendor becomes one when the action is stored.
        st.ActionVendorName = Filtered(text).trimmed();
        if (VendorByName(st.ActionVendorName, number)) {
            a.ActionWhereID = number;
        }
        break;
    case 33:
        if (CurrencyByName(Filtered(text), number)) {
            a.CurrencyID = number;
        }
        break;
    case 120: a.TaxYear = SafeCInt(text); break;
    case 121: a.TaxMonth = SafeCByte(text); break;
    case 130: a.StatStartDate = TakeDate(text, UnsetDate::Kept); break;
    case 131: StatMonths(a, text); break;
    // Sets the same field as column 131, which works it out from an end date; the later of the two
    // wins.
    case 132: a.StatMonthCount = SafeCInt(text); break;
    default: return false;
    }
    return true;
}

bool CategoryField(qint32 column, const QString& text)
{
    ImportStagingRecords& st = Staged();
    CategoryRecord& c = ExportState().StagingCategory;
    switch (column) {
    case 0:
        // "Parent:Child": found or made at the record's end, when the
        // parent column or a QIF list's income or expense flag is known.
        c.CategoryID = 0;
        st.CategoryPath = ImportCategoryPath(Filtered(text)).join(QLatin1Char(':'));
        break;
    case 1: st.NewCategoryDescription = Filtered(text); break;
    // The text is not looked at: the field becomes 0 and the column still counts as given. Column
    // 5 works the same way.
    case 2: c.CategorySign = 0; break;
    case 3: {
        qsizetype found = 0;
        qint32 father = 0;
        c.CategoryFatherID = FindImportCategoryPath(Filtered(text), ImportCategoryRoot(0), found, father);
        break;
    }
    case 4: TakeAmount(c.DefValue, text, NumberForm::User); break;
    case 5: c.DefCurrency = 0; break;
    case 6: c.DefQ = float(SafeCDbl(text)); break;
    case 7: TakeAmount(c.MonthlyBudget, text, NumberForm::User); break;
    default: return false;
    }
    return true;
}

bool FinanceItemField(qint32 column, const QString& text)
{
    CurrencyRecord& c = ExportState().StagingCurrency;
    switch (column) {
    case 0: c.CurrencyName = Filtered(text); break;
    case 1: c.Description = Filtered(text); break;
    default: return false;
    }
    return true;
}

bool BalanceField(qint32 column, const QString& text)
{
    ImportStagingRecords& st = Staged();
    switch (column) {
    case 0: st.Balance.Date = TakeDate(text, UnsetDate::Refused); break;
    case 1: {
        qint32 id = 0;
        quint8 type = 0;
        // An account that is not found does not refuse the record here; BalanceAccountFound
        // carries the outcome.
        st.BalanceAccountFound = AccountByName(text, id, type);
        st.BalanceAccountID = st.BalanceAccountFound ? id : 0;
        break;
    }
    case 2:
        TakeAmount(st.Balance.Balance, text, NumberForm::User);
        // Set even when the text was empty or refused, so it says that the column was there, not
        // that a balance was read.
        st.BalanceGiven = true;
        break;
    default: return false;
    }
    return true;
}

bool PersonField(qint32 column, const QString& text)
{
    PersonRecord& p = Staged().Person;
    switch (column) {
    case 0: p.PersonName = Filtered(text); break;
    case 1: p.Remark = Filtered(text); break;
    case 2: p.PersonIcon = SafeCByte(text); break;
    default: return false;
    }
    return true;
}

// The filtered text equals the interface text (a missing text equals none).
bool IsKindText(const QString& filtered, qint32 number)
{
    const QString name = GetResourceText(61, number);
    return !name.isEmpty() && filtered == name;
}

void LineKind(const QString& text)
{
    ExportStateRecord& s = ExportState();
    const QString filtered = Filtered(text);
    // A kind is recognised by the interface's own text or by a fixed English word; Combined has
    // the English word only. Any other text leaves StagingLineKind as it was, yet KindGiven is
    // still set.
    if (IsKindText(filtered, 1) || text == QLatin1String("Balance")) {
        s.StagingLineKind = 1;
    } else if (IsKindText(filtered, 2) || text == QLatin1String("Payment")) {
        s.StagingLineKind = 2;
    } else if (text == QLatin1String("Combined")) {
        s.StagingLineKind = 3;
    }
    s.Staging.Line.KindGiven = true;
}

bool BankLineField(qint32 column, const QString& text)
{
    ExportStateRecord& s = ExportState();
    ImportStagingRecords& st = s.Staging;
    // One bank line fills two records side by side, a payment and a balance. The date, the status
    // and the "yes" mark are written to both, so a change to one of these has to be made to the
    // other.
    PaymentRecord& p = s.StagingPayment;
    BalanceRecord& b = st.LineBalance;
    qint32 number = 0;
    switch (column) {
    case 1:
        p.PaymentTime = ImportDate(text);
        b.Date = p.PaymentTime;
        st.DateMissing = p.PaymentTime == EmptyDate;
        break;
    case 2:
        TakeAmount(b.Balance, text, NumberForm::SourceDecimals);
        st.Line.BalanceGiven = true;
        break;
    // The value is added, not combined bit by bit: 2 and then "48" give 50, but the same mark
    // given twice carries into the next bit, as 2 + 2 = 4.
    case 3: SetByte(b.BalanceInfo, qint64(b.BalanceInfo) + SafeCByte(text)); break;
    case 4:
        TakeAmount(p.PaymentAmount, text, NumberForm::SourceDecimals);
        st.Line.AmountGiven = true;
        break;
    case kImportDebitColumn: {
        double debit = 0;
        TakeAmount(debit, text, NumberForm::SourceDecimals);
        p.PaymentAmount -= std::abs(debit);
        st.Line.AmountGiven = true;
        break;
    }
    case kImportCreditColumn: {
        double credit = 0;
        TakeAmount(credit, text, NumberForm::SourceDecimals);
        p.PaymentAmount += std::abs(credit);
        st.Line.AmountGiven = true;
        break;
    }
    case 5: p.Description = StripLeadingLineBreak(Filtered(text)); break;
    case 6:
        if (ResourceNumber(kPaymentStatusSection, Filtered(text), number)) {
            // The status moves to the high half and the marks in the low half stay: status 3 over
            // an info byte of 2 gives 48 + 2 = 50. A status of 16 would give at least 256, which
            // SetByte refuses.
            const qint64 high = qint64(number) * 16;
            SetByte(b.BalanceInfo, high + (b.BalanceInfo & kLowBits));
            SetByte(p.PaymentInfo, high + (p.PaymentInfo & kLowBits));
        }
        st.Line.StatusGiven = true;
        break;
    case 7:
        // Any other text leaves the mark as it is; nothing is cleared here.
        if (text.toLower() == QLatin1String("yes")) {
            b.BalanceInfo |= kFixedMark;
            p.PaymentInfo |= kFixedMark;
        }
        st.Line.YesGiven = true;
        break;
    case 8:
        if (text.toLower() == QLatin1String("no")) {
            p.PaymentInfo |= kNoMark;
        }
        st.Line.NoGiven = true;
        break;
    case 9: LineKind(text); break;
    case 10:
        TakeAmount(p.OrigAmount, text, NumberForm::User);
        st.Line.ValueGiven = true;
        break;
    case 11:
        if (CurrencyByName(text, number)) {
            p.CurrencyID = number;
            // Set only when the currency was found, unlike the other flags of the line, which are
            // set whatever the text holds.
            st.Line.CurrencyGiven = true;
        }
        break;
    case 12:
        p.AmountFunction = text;
        // Shared with column 10: either an original amount or an amount function counts as a
        // value.
        st.Line.ValueGiven = true;
        break;
    case 13: {
        QString reference = text;
        // The bar separates the document token from the reference, so bars inside the reference
        // become slashes: token T with "a|b" gives "T|a/b". The replacement is made without a
        // token too.
        reference.replace(QLatin1Char('|'), QLatin1Char('/'));
        const QString& token = s.SiteDocumentToken;
        p.Reference = token.isEmpty() ? reference : token + QLatin1Char('|') + reference;
        break;
    }
    case 14: p.ActionID = CLngOrZero(text); break;
    // Replaces the whole byte, so marks or a status set by earlier columns of the same line are
    // lost; column 42 does the same to the payment's byte.
    case 41: b.BalanceInfo = SafeCByte(text); break;
    case 42: p.PaymentInfo = SafeCByte(text); break;
    // Day and month are only stored here; the date is built when the year column 53 comes, so both
    // have to be assigned before it. Columns 54 to 56 follow the same order for the action date.
    case 51: DatePart(st.PaymentDateParts.Day, st.PaymentDateParts.DayRead, text); break;
    case 52: DatePart(st.PaymentDateParts.Month, st.PaymentDateParts.MonthRead, text); break;
    case 53: {
        double date = EmptyDate;
        // A part that is no number counts as a missing date, and a good date clears the flag the
        // reset had set.
        st.DateMissing = !DateFromParts(st.PaymentDateParts, text, date);
        p.PaymentTime = date;
        b.Date = date;
        break;
    }
    case 54: DatePart(st.ActionDateParts.Day, st.ActionDateParts.DayRead, text); break;
    case 55: DatePart(st.ActionDateParts.Month, st.ActionDateParts.MonthRead, text); break;
    case 56: {
        double date = EmptyDate;
        // DateMissing speaks of the payment date, so this date leaves it alone.
        DateFromParts(st.ActionDateParts, text, date);
        p.ActionTime = date;
        st.Line.ActionDateGiven = true;
        break;
    }
    // Reads a decimal dot whatever ImportDotDecimals says. Columns 152 and 154 do not touch
    // BalanceGiven and AmountGiven; they show in GivenColumns.
    case 152: TakeAmount(b.Balance, text, NumberForm::Dot); break;
    case 154: TakeAmount(p.PaymentAmount, text, NumberForm::Dot); break;
    case 198: st.AutoActionCategoryID = CLngOrZero(text); break;
    case 199: st.MatchLevel = SafeCByte(text); break;
    default: return false;
    }
    return true;
}

bool LanguageTextField(qint32 column, const QString& text)
{
    ImportStagingRecords& st = Staged();
    qint64 value = 0;
    switch (column) {
    case 0:
    case 2: {
        if (!ReadLong(text, value)) {
            st.FieldError = true;
            value = 0;
        }
        // The two columns build one ID in either order, with column 0 counting thousands: "61" and
        // "1" give 61001. The sum is made in 64 bits so that one too large for the field is caught
        // before it is narrowed.
        const qint64 sum = qint64(st.ResourceID) + (column == 0 ? value * 1000 : value);
        if (sum < std::numeric_limits<qint32>::min() || sum > std::numeric_limits<qint32>::max()) {
            st.FieldError = true;
            break;
        }
        st.ResourceID = qint32(sum);
        break;
    }
    case 3:
    // Both columns write the same text, so the later one wins.
    case 4: st.ResourceText = Filtered(text); break;
    default: return false;
    }
    return true;
}

bool FinanceValueField(qint32 column, const QString& text)
{
    ImportStagingRecords& st = Staged();
    RateRecord& r = st.Rate;
    switch (column) {
    case 0: r.Date = TakeDate(text, UnsetDate::Refused); break;
    case 11:
    case 12:
    case 13:
    case 14:
    // The five columns share one field, so the last one given is kept. An empty text refuses the
    // record.
    case 15: TakeValue(r.Rate, text, NumberForm::SourceDecimals); break;
    case 51: DatePart(st.RateDateParts.Day, st.RateDateParts.DayRead, text); break;
    case 52: DatePart(st.RateDateParts.Month, st.RateDateParts.MonthRead, text); break;
    case 53: {
        double date = EmptyDate;
        DateFromParts(st.RateDateParts, text, date);
        r.Date = date;
        break;
    }
    default: return false;
    }
    return true;
}

bool IsFinanceValues(Code table)
{
    // Depends on the order of the enum: any code numbered between these two, ends included, is
    // treated as finance values.
    return qint32(table) >= qint32(Code::RatesValues) && qint32(table) <= qint32(Code::GoodsValues);
}

}  // namespace

QList<std::pair<QString, double>> ReadCategorySplitText(const QString& text)
{
    QList<std::pair<QString, double>> lines;
    const QStringList parts = text.split(QLatin1Char(';'));
    // A text without a semicolon is a single part, hence an ordinary category and not a split.
    if (parts.size() < 2) {
        return lines;
    }
    for (const QString& part : parts) {
        // The last equals sign is the separator, so a path may contain one: "A=B=5" gives the path
        // "A=B" and 5. A part with no sign, or with nothing before it, gets an empty amount and
        // fails the check below.
        const qsizetype equals = part.lastIndexOf(QLatin1Char('='));
        const QString amount = equals > 0 ? part.mid(equals + 1) : QString();
        const double value = SafeCDbl(amount);
        if (!ReadsAsNumber(amount) || !std::isfinite(value) || std::fabs(value) > kLargestImportAmount) {
            // One bad part drops the whole split, so a caller never gets some of the lines. A
            // semicolon at the end has this effect too, as it leaves an empty last part:
            // "A=1;B=2;" returns nothing.
            return {};
        }
        lines.append({part.left(equals).trimmed(), value});
    }
    return lines;
}

void ResetImportStaging(ImportExportTableCode table)
{
    ExportStateRecord& s = ExportState();
    ImportStagingRecords& st = s.Staging;
    // These flags are shared by all tables and are cleared for any code; the switch below touches
    // only the records of the table asked for.
    st.GivenColumns.reset();
    st.FieldError = false;
    st.DateMissing = false;
    st.DateTooEarly = false;
    const qint32 home = Settings().HomeCurrencyID;
    switch (table) {
    case Code::Accounts:
        st.Account = AccountRecord{};
        st.AccountPaidFromName.clear();
        st.Account.AccountTypeID = kDefaultAccountType;
        st.Account.CurrencyID = home;
        st.Account.BalanceDay = kDefaultBalanceDay;
        st.Account.AccountActivatedID = kAccountActive;
        st.Account.InternetLastSync = NoBalanceDate;
        st.Account.InternetLastTry = NoBalanceDate;
        st.Account.InternetUserAsk = NoBalanceDate;
        st.Account.InternetAutoSyncFreq = kDefaultSyncMinutes;
        break;
    case Code::Vendors: st.Vendor = VendorRecord{}; break;
    case Code::Actions:
        st.Action = ActionRecord{};
        st.Action.ActionTime = EmptyDate;
        st.Action.ActionEndTime = EmptyDate;
        st.Action.SpecialID = kDefaultRecurrence;
        st.Action.NumPayments = kDefaultPaymentCount;
        st.Action.CurrencyID = home;
        st.ActionCategoryName.clear();
        st.ActionPersonName.clear();
        st.ActionAccountName.clear();
        st.ActionVendorName.clear();
        // No column of ActionField writes these three, but they are cleared with the action so
        // that one record's person entry does not carry over to the next.
        st.PersonEntryName.clear();
        st.PersonEntryAmount = 0;
        st.PersonEntrySet = false;
        // An action is nothing without its date.
        st.DateMissing = true;
        break;
    case Code::Categories:
        s.StagingCategory = CategoryRecord{};
        st.CategoryPath.clear();
        st.NewCategoryDescription.clear();
        break;
    case Code::Finance:
        s.StagingCurrency = CurrencyRecord{};
        // The kind comes from the import's settings, since no column of the file gives it.
        s.StagingCurrency.CurrencyType = s.ImportFinanceKind;
        break;
    case Code::Balances:
        st.Balance = BalanceRecord{};
        st.Balance.Date = EmptyDate;
        st.BalanceAccountID = 0;
        st.BalanceAccountFound = false;
        st.BalanceGiven = false;
        break;
    case Code::Persons:
        st.Person = PersonRecord{};
        st.Person.PersonIcon = kDefaultPersonIcon;
        break;
    case Code::Payments:
        s.StagingPayment = PaymentRecord{};
        s.StagingLineKind = 0;
        // The balance half of the line is cleared with the payment, as columns add to its info
        // byte and would otherwise build on the previous line.
        st.LineBalance = BalanceRecord{};
        st.LineBalance.Date = EmptyDate;
        st.PaymentDateParts = ImportDateParts{};
        st.ActionDateParts = ImportDateParts{};
        st.AutoActionCategoryID = 0;
        st.MatchLevel = 0;
        st.Line = BankLineFlags{};
        // A bank line is nothing without its date.
        st.DateMissing = true;
        break;
    case Code::LanguageTexts:
        st.ResourceID = 0;
        st.ResourceText.clear();
        break;
    default:
        if (IsFinanceValues(table)) {
            st.Rate = RateRecord{};
            st.Rate.Date = EmptyDate;
            st.RateDateParts = ImportDateParts{};
        }
        break;
    }
    // Comes after the switch because actions and bank lines set DateMissing there, so their
    // records begin in error.
    s.ImportRecordError = st.FieldError || st.DateMissing;
}

void AssignImportField(qint32 columnId, const QString& text)
{
    ExportStateRecord& s = ExportState();
    // The table is taken from the shared state and not passed in, so the reset must have been made
    // for the same code, or values land on top of an earlier record.
    const Code table = s.TransferTableCode;
    bool known = false;
    switch (table) {
    case Code::Accounts: known = AccountField(columnId, text); break;
    case Code::Vendors: known = VendorField(columnId, text); break;
    case Code::Actions: known = ActionField(columnId, text); break;
    case Code::Categories: known = CategoryField(columnId, text); break;
    case Code::Finance: known = FinanceItemField(columnId, text); break;
    case Code::Balances: known = BalanceField(columnId, text); break;
    case Code::Persons: known = PersonField(columnId, text); break;
    case Code::Payments: known = BankLineField(columnId, text); break;
    case Code::LanguageTexts: known = LanguageTextField(columnId, text); break;
    default: known = IsFinanceValues(table) && FinanceValueField(columnId, text); break;
    }
    ImportStagingRecords& st = s.Staging;
    // A known column is marked even if its value was refused. Unknown ids, negative ones included,
    // stop here and never index the set; a new column id has to fit its size.
    if (known) {
        // Every known id is below the limit.
        st.GivenColumns.set(size_t(columnId));
    }
    // Worked out again after each value because a date column can clear DateMissing. FieldError
    // stays set until the next reset, so a later good value does not rescue the record.
    s.ImportRecordError = st.FieldError || st.DateMissing;
}

QString StripLeadingLineBreak(const QString& text)
{
    // Takes off one pair at most; a second line break, or a lone CR or LF, stays in the text.
    if (text.startsWith(QLatin1String("\r\n")) || text.startsWith(QLatin1String("\n\r"))) {
        return text.mid(2);
    }
    return text;
}

void InstallImportFields()
{
    ExportSeams& seams = ExportServices();
    seams.ResetStagingRecord = &ResetImportStaging;
    seams.AssignImportField = &AssignImportField;
}
