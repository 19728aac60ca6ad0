/*
 * Turns the record that a drawing or export loop has just read into the text of one column, picked
 * by table code and column id, and tells which rows fall in the export period. ExportFieldText
 * clears the shared g_lastValue, hands the column to its table's rule, and then keeps the value
 * the formatters noted only if it accounts for the complete text; LastExportValue gives out the
 * result. The rules read shared record buffers, so the row must be loaded before the call. The
 * report by categories also caches a plan value per row, which ClearCategoryPlanCache has to drop
 * before the next row.
 */
#include "export/field_texts.h"

#include "export/category_values.h"
#include "export/export_lookups.h"
#include "export/export_state.h"
#include "export/qif_files.h"
#include "export/record_texts.h"
#include "export/transfer_engine.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/scrambling.h"
#include "language/language_tables.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/linked_amounts.h"
#include "money/money_seams.h"

#include <charconv>
#include <cmath>

namespace {

// The formatters below write here as a side effect and the last one to run wins. A rule that
// formats a value it then doesn't show would therefore leave a wrong note, which is why
// ExportFieldText compares the note with the text before keeping it.
ExportValue g_lastValue;

// Declared here because ExportFieldText calls it, while its body stands further down in the second
// unnamed namespace block, after the public formatters.
void NoteColumnText(qint32 tableCode, qint32 columnId, quint8 cursor, int row, QString& text, QString& tag);

// A date the export shows in the short form.
QString ShortDateText(double date)
{
    // Noted before formatting, so that ExportFieldText can later test whether the text is this
    // date and nothing more.
    g_lastValue = {ExportValueKind::Date, date};
    return FormatShortDate(date);
}


namespace db = AFCoreDatabase;

// The detail window's linkage entries that reading an AmountFunction fills.
constexpr int kInterestSeriesEntry = 92;
constexpr int kInterestPercentEntry = 94;
constexpr int kLinkageKindEntry = 112;
constexpr int kRateOrDateEntry = 113;

// The linkage an action's AmountFunction carries, read by the money
// engine's own parser into a set of our own instead of the detail window;
// starts from the detail window's reset values (kind 0, series 0, no texts).
struct Linkage {
    // Indexes text list 206 for column 24 of an action, and decides whether column 8 shows
    // rateOrDate: kinds 2 and 3 do, the others leave it empty.
    qint32 kind = 0;
    QString rateOrDate;
    // Negative means no series, so the series and percent columns stay empty; 0 and 1 have fixed
    // texts, and higher numbers are looked up by GetItemName.
    qint32 interestSeries = 0;
    QString interestPercent;
};

// Redirects the two detail field setters to lambdas for the length of one parse, so that the
// parser's output lands in a local Linkage. The parser is run again for each column that needs the
// linkage; nothing is kept between calls.
Linkage ReadLinkage(const QString& amountFunction)
{
    Linkage l;
    MoneySeams& fields = MoneyServices();
    // Copies of the current setters, needed to put them back after the parse; without them the
    // detail window would stop receiving its fields.
    const auto savedCode = fields.SetDetailFieldCode;
    const auto savedText = fields.SetDetailFieldText;
    // Entries other than the ones tested here are dropped, as the export has no column for them.
    fields.SetDetailFieldCode = [&l](int entry, qint32 code) {
        if (entry == kLinkageKindEntry) {
            l.kind = code;
        } else if (entry == kInterestSeriesEntry) {
            l.interestSeries = code;
        }
    };
    fields.SetDetailFieldText = [&l](int entry, const QString& text) {
        if (entry == kRateOrDateEntry) {
            l.rateOrDate = text;
        } else if (entry == kInterestPercentEntry) {
            l.interestPercent = text;
        }
    };
    ParseAmountFunction(amountFunction);
    // Both setters go back before the return, because the lambdas hold a reference to the local l
    // and must not be called once it is gone.
    fields.SetDetailFieldCode = savedCode;
    fields.SetDetailFieldText = savedText;
    return l;
}

// Fills a column from the account in the screen record buffer. The tags are the letters of a QIF
// account record; columns that set none keep the tag the caller passed in.
void AccountText(qint32 id, QString& text, QString& tag)
{
    const AccountRecord& a = Lookups().ScreenRecordBuffer.Account;
    switch (id) {
    case 0: text = ExportTextFilter(a.Name); tag = QStringLiteral("N"); break;
    case 1:
        // The type is tagged only in the QIF branch, which also takes its name from
        // QifAccountTypeName; the other formats show the entry of text list 204.
        if (ExportState().ExportFormatType == ImportExportFileType::Qif) {
            text = QifAccountTypeName(a.AccountTypeID);
            tag = QStringLiteral("T");
        } else {
            text = ExportTextFilter(GetResourceText(204, a.AccountTypeID));
        }
        break;
    case 2: text = DecodeStoredText(a.Num); break;
    case 3: text = DecimalText(a.BalanceDay); break;
    case 4:
        // An id of 0 means no linked account and gives an empty text without a search. Otherwise
        // the name comes from a look-up in the accounts table itself, which LookupFieldText does
        // without losing the place of a loop walking that same table.
        text = a.CreditCardBalanceAccountID == 0
                   ? QString()
                   : ExportTextFilter(LookupFieldText(DataStore().AccountsHandle, a.CreditCardBalanceAccountID, 0, 10));
        break;
    // In the export's date form, as every other date column: the system's
    // short form is read back by no date order the import knows of.
    case 5: text = ExportDateText(a.ValidUntil); break;
    case 6: text = ExportTextFilter(ExportCurrencyName(a.CurrencyID)); break;
    case 7: text = DecimalText(a.CreditLimit); tag = QStringLiteral("L"); break;
    case 8: text = ExportTextFilter(a.Description); tag = QStringLiteral("D"); break;
    case 9: text = DecimalText(a.AccountID); break;
    default: break;
    }
}

void VendorText(qint32 id, QString& text)
{
    const VendorRecord& v = Lookups().ScreenRecordBuffer.Vendor;
    switch (id) {
    case 0: text = ExportTextFilter(v.VendorName); break;
    case 1: text = ExportTextFilter(v.VendorDescription); break;
    case 2:
        // The father is found by its id in the vendors table, and 0 stands for a vendor without
        // one.
        text = v.VendorFatherID == 0
                   ? QString()
                   : ExportTextFilter(LookupFieldText(DataStore().UserVendorsHandle, v.VendorFatherID, 0, 1));
        break;
    case 4: text = DecimalText(v.VendorID); break;
    default: break;
    }
}

// The tables a file of ours is read back from by the import: their
// category column carries a split's amounts.
bool KeepsSplits(ImportExportFileType type)
{
    using T = ImportExportFileType;
    return type == T::DelimitedText || type == T::Xml || type == T::Spreadsheet || type == T::DesktopDatabase;
}

void ActionText(qint32 id, QString& text, QString& tag)
{
    const ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    // An empty AmountFunction means the action has no linkage. The linkage columns test this
    // first, so an unlinked action never reaches the parser.
    const bool linked = !a.AmountFunction.isEmpty();
    switch (id) {
    case 0: text = DecimalText(a.Amount); tag = QStringLiteral("T"); break;
    case 1:
        // Formats the import can read back get the split text with its amounts, the others only
        // the category names. Both pass through ExportTextFilter.
        text = ExportTextFilter(KeepsSplits(ExportState().ExportFormatType) ? GetActionCategorySplitText(a)
                                                                           : GetActionCategoriesText(a.ActionID, 0));
        tag = QStringLiteral("L");
        break;
    case 2: text = ExportTextFilter(GetActionPersonNames(a.ActionID, DataStore().ActionPersonsHandle != 0)); break;
    case 3: text = ExportTextFilter(ExportAccountName(a.AccountID)); break;
    case 4: text = ExportTextFilter(GetResourceText(203, a.PayTypeID)); break;
    case 5: text = DecimalText(a.NumPayments); break;
    case 6: text = DecimalText(a.FirstPayment); break;
    case 7: text.clear(); break;
    case 8:
        if (!linked) {
            text.clear();
        } else {
            const Linkage l = ReadLinkage(a.AmountFunction);
            // Only these kinds use the field; for any other kind the text is emptied even if the
            // parser filled it.
            text = l.kind == 2 || l.kind == 3 ? l.rateOrDate : QString();
        }
        break;
    case 9: text = a.CheckNum; tag = QStringLiteral("N"); break;
    // A QIF file keeps the description as the memo.
    case 10: text = ExportTextFilter(a.Description); tag = QStringLiteral("M"); break;
    case 11:
        text = ExportState().ExportFormatType == ImportExportFileType::Qif ? QifExportDate(a.ActionTime)
                                                                           : ExportDateText(a.ActionTime);
        tag = QStringLiteral("D");
        break;
    case 12: text = ExportTextFilter(ExportServices().GetCodeScreenText(a.SpecialID)); break;
    case 13: text = ExportDateText(a.ActionEndTime); break;
    case 14:
        if (!linked) {
            text = GetResourceText(200, 21);
        } else {
            const qint32 series = ReadLinkage(a.AmountFunction).interestSeries;
            // An unlinked action and a linked one with series 0 show the same text, entry 21.
            // Series 1 gives entry 22, a higher number its item name, and a negative one nothing.
            text = series < 0    ? QString()
                   : series == 0 ? GetResourceText(200, 21)
                   : series == 1 ? GetResourceText(200, 22)
                                 : GetItemName(series, 43);
        }
        break;
    case 15:
        if (!linked) {
            text.clear();
        } else {
            const Linkage l = ReadLinkage(a.AmountFunction);
            // The percent belongs to a series, so a negative series hides it whatever the parser
            // stored.
            text = l.interestSeries < 0 ? QString() : l.interestPercent;
        }
        break;
    case 16: text = SingleNumberText(a.Discount); break;
    case 17: text = ExportDateText(a.FirstPaymentDate); break;
    case 18: text = DecimalText(ExportFixedPaymentsCount(a)); break;
    case 19: text = a.Invoice; break;
    case 20: text = a.Receipt; break;
    case 21: text = SingleNumberText(a.VATPer); break;
    case 24:
        text = linked ? GetResourceText(206, ReadLinkage(a.AmountFunction).kind) : QString();
        break;
    case 25: text = DecimalText(a.ActionID); break;
    case 26: text = ExportTextFilter(GetResourceText(190, a.ActionStatusID)); break;
    case 27: text = ExportDateText(a.StatusTime); break;
    case 32: text = ExportTextFilter(ExportVendorName(a.ActionWhereID)); tag = QStringLiteral("P"); break;
    case 33: text = ExportTextFilter(ExportCurrencyName(a.CurrencyID)); break;
    case 34: text = ExportTextFilter(GetActionCategoriesText(a.ActionID, 2)); break;
    case 120: text = DecimalText(a.TaxYear); break;
    case 121: text = DecimalText(a.TaxMonth); break;
    case 130: text = ExportDateText(a.StatStartDate); break;
    case 131:
        // First day of the last month covered. A start in March 2016 with a count of 3 gives month
        // 3 + 3 - 1 = 5, so 1 May 2016. A start in November with a count of 4 gives month 14, so
        // this relies on DateSerial to carry months over into the next year.
        text = ExportDateText(DateSerial(YearOf(a.StatStartDate), MonthOf(a.StatStartDate) + a.StatMonthCount - 1, 1));
        break;
    case 132: text = DecimalText(a.StatMonthCount); break;
    case 160: text = GetActionCategoriesText(a.ActionID, 1); break;
    default: break;
    }
}

void CategoryText(qint32 id, QString& text, QString& tag)
{
    // Categories are read from the data store's own buffer, not from the screen record buffer that
    // accounts, actions and persons use. The loop has to fill this one before it asks for a
    // column.
    const CategoryRecord& c = DataStore().CategoryBuffer;
    switch (id) {
    case 0:
        // A QIF file names a child with its parent.
        text = ExportTextFilter(ExportState().ExportFormatType == ImportExportFileType::Qif
                                    ? CategoryPathText(c.CategoryID)
                                    : FindCategoryName(c.CategoryID));
        tag = QStringLiteral("N");
        break;
    // Ids below 1000 show no description, and the look-up isn't made for them.
    case 1: text = c.CategoryID < 1000 ? QString() : ExportTextFilter(FindCategoryDescription(c.CategoryID)); break;
    case 2: text = DecimalText(c.CategorySign); break;
    case 3: {
        // The look-up may move the walked table: put it back.
        const db::Handle h = DataStore().CategoriesHandle;
        // Stays 0 when the table isn't open or has no current record, and then there is no place
        // to go back to.
        const qint32 remembered = h != 0 ? db::CurrentRecordID(h) : 0;
        text = ExportTextFilter(FindCategoryName(c.CategoryFatherID));
        if (remembered != 0) {
            db::GoToRecordID(h, remembered);
        }
        break;
    }
    case 4: text = DecimalText(c.DefValue); break;
    case 5: text = ExportTextFilter(ExportCurrencyName(c.DefCurrency)); break;
    case 6: text = SingleNumberText(c.DefQ); break;
    case 7: text = DecimalText(c.MonthlyBudget); break;
    case 8: text = DecimalText(c.BudgetType); break;
    case 9: text = DecimalText(c.CategoryID); break;
    default: break;
    }
}

// A QIF file keeps persons as its class list: name and description.
void PersonText(qint32 id, QString& text, QString& tag)
{
    const PersonRecord& p = Lookups().ScreenRecordBuffer.Person;
    switch (id) {
    case 0: text = ExportTextFilter(p.PersonName); tag = QStringLiteral("N"); break;
    case 1: text = ExportTextFilter(p.Remark); tag = QStringLiteral("D"); break;
    case 2: text = DecimalText(p.PersonIcon); break;
    case 4: text = DecimalText(p.PersonID); break;
    default: break;
    }
}

// Fills the columns of table 205 from the currency record; column 2 is always emptied, whatever
// the caller passed in.
void FinanceItemText(qint32 id, QString& text)
{
    const CurrencyRecord& c = Lookups().ScreenRecordBuffer.Currency;
    switch (id) {
    case 0: text = ExportTextFilter(c.CurrencyName); break;
    case 1: text = ExportTextFilter(c.Description); break;
    case 2: text.clear(); break;
    case 4: text = DecimalText(c.CurrencyID); break;
    default: break;
    }
}

void BalancesText(qint32 id, QString& text)
{
    // The three columns have different sources: the date and the balance come from the export
    // services, the name from the account in the record buffer.
    switch (id) {
    case 0: text = ExportDateText(ExportServices().BalanceDate()); break;
    case 1: text = ExportTextFilter(Lookups().ScreenRecordBuffer.Account.Name); break;
    case 2: text = ExportServices().GetAccountBalanceText(); break;
    default: break;
    }
}

// The payment's action, its category, person or vendor text; empty for a
// confirmed payment or one without an action.
QString PaymentActionText(qint32 id, const PaymentRecord& p)
{
    // Checked before any look-up, so all three columns are empty together for such a payment.
    if (IsInfoConfirmed(p.PaymentInfo) != 0 || p.ActionID == 0) {
        return QString();
    }
    switch (id) {
    case 20: return ExportTextFilter(GetActionCategoriesText(p.ActionID, 0));
    case 21: return ExportTextFilter(GetActionPersonNames(p.ActionID, DataStore().ActionPersonsHandle != 0));
    // Serves column 22, the one other id PaymentText sends here. An action that can't be found
    // gives no vendor id, and the text is then empty rather than the name of some other vendor.
    default: {
        const std::optional<qint32> where = ExportActionWhereID(p.ActionID);
        return where ? ExportTextFilter(ExportVendorName(*where)) : QString();
    }
    }
}

// Fills a payment's column. The amount isn't taken from the record but asked from the services by
// row, so row must be the one on the page that belongs to the record in the buffer.
void PaymentText(qint32 id, int row, QString& text)
{
    const PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    switch (id) {
    case 1: text = ExportDateText(p.PaymentTime); break;
    case 2:
    case 3: text = QStringLiteral("0"); break;
    case 4: text = ExportServices().GetPaymentAmountText(row); break;
    case 5: text = ExportTextFilter(p.Description); break;
    // PaymentInfo packs several things: bits 0 and 1 are flags with a column each, and the part
    // from bit 4 up picks an entry of text list 192. With 35, 35 / 16 = 2 gives entry 2, and
    // columns 7 and 8 both show 1.
    case 6: text = ExportTextFilter(GetResourceText(192, p.PaymentInfo / 16)); break;
    case 7: text = DecimalText(p.PaymentInfo & 1); break;
    case 8: text = DecimalText((p.PaymentInfo >> 1) & 1); break;
    case 9: text = ExportTextFilter(GetResourceText(61, 2)); break;
    case 10: text = DecimalText(p.OrigAmount); break;
    case 11: text = ExportTextFilter(ExportCurrencyName(p.CurrencyID)); break;
    case 12: text = p.AmountFunction; break;
    case 13: {
        const qsizetype bar = p.Reference.indexOf(QLatin1Char('|'));
        // Only the part after the first bar is shown: "A|B" gives "B" and "A|B|C" gives "B|C". A
        // reference without a bar is shown in full.
        text = bar < 0 ? p.Reference : p.Reference.mid(bar + 1);
        break;
    }
    case 14: text = DecimalText(p.ActionID); break;
    case 20:
    case 21:
    case 22: text = PaymentActionText(id, p); break;
    default: break;
    }
}

// Fills the same columns as PaymentText for a balance row, so both kinds of row can stand in one
// table. BalanceInfo is split as PaymentInfo is, with flags in the low bits and the text entry
// from bit 4 up.
void BalanceRowText(qint32 id, int row, QString& text)
{
    const BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
    switch (id) {
    case 1: text = ExportDateText(b.Date); break;
    case 2: text = ExportServices().GetPaymentBalanceText(row); break;
    case 3: text = DecimalText(b.BalanceInfo & 1); break;
    case 4: text = QStringLiteral("0"); break;
    case 6: text = ExportTextFilter(GetResourceText(192, b.BalanceInfo / 16)); break;
    // Both read bit 1, as the columns always have.
    case 7:
    case 8: text = DecimalText((b.BalanceInfo >> 1) & 1); break;
    case 9: text = ExportTextFilter(GetResourceText(61, 1)); break;
    // Columns that a payment has and a balance row lacks. They are cleared on purpose: a column
    // without a case keeps the text passed in, which could be that of another row.
    case 5:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 20:
    case 21:
    case 22: text.clear(); break;
    default: break;
    }
}

void PaymentsText(qint32 id, quint8 cursor, int row, QString& text)
{
    // The account name is the same for both kinds of row, so it is settled before the cursor is
    // looked at. A cursor other than 0 or 1 leaves the text alone.
    if (id == 0) {
        text = ExportServices().ImportExportAccountName();
    } else if (cursor == 0) {
        PaymentText(id, row, text);
    } else if (cursor == 1) {
        BalanceRowText(id, row, text);
    }
}

void AccountBalancesText(qint32 id, QString& text)
{
    // The row is prepared beforehand with its amounts and names already as texts, so they are
    // passed on as they stand and only the date and the exactness mark are worked out here.
    const ExportStateRecord::BalanceRow& b = ExportState().BalanceExportRow;
    switch (id) {
    // Uses the short form even when a date pattern is set, which is one reason why ExportFieldText
    // accepts either form as a date.
    case 0: text = ShortDateText(b.Date); break;
    case 1: text = b.AccountName; break;
    case 2: text = b.ConvertedBalance; break;
    case 3: text = b.DisplayCurrencyName; break;
    case 4: text = b.Balance; break;
    case 5: text = b.AccountCurrencyName; break;
    case 6: text = b.Rate; break;
    case 7: text = b.RateDate; break;
    case 8: text = GetResourceText(192, b.Exact ? 1 : 0); break;
    default: break;
    }
}

void FinanceValueText(qint32 id, QString& text)
{
    const RateRecord& r = Lookups().ScreenRecordBuffer.Rate;
    if (id == 0) {
        text = ExportDateText(r.Date);
    } else if (id >= 11 && id <= 15) {
        text = SingleNumberText(r.Rate);
    }
}

void FundYieldText(qint32 id, QString& text)
{
    const FundYieldRecord& y = Lookups().ScreenRecordBuffer.FundYield;
    const int year = YearOf(y.YieldDate);
    // Single arithmetic, as the yields are stored.
    const float change = GetYearIndexChange(qint16(year));
    switch (id) {
    case 0: text = DecimalText(year); break;
    case 1: text = SingleNumberText(y.Yield); break;
    case 2: text = SingleNumberText(y.Yield - change); break;
    case 3: text = SingleNumberText(y.Yield - y.SecondRate - change); break;
    default: break;
    }
}

void CategoryReportText(qint32 id, QString& text)
{
    const CategoryRecord& c = DataStore().CategoryBuffer;
    ExportStateRecord& st = ExportState();
    // Asks for the plan value only in the columns that show it, so a report without them never
    // pays for the calculation. Further columns of the same row reuse the cached value.
    const auto plan = [&st] {
        CacheCategoryPlanValue();
        return st.CategoryPlanValue;
    };
    // Held as a double, so the divisions below keep their fractions. AnalysisPeriodMonths gives at
    // least 1, so none of them divides by zero.
    const double months = AnalysisPeriodMonths();
    switch (id) {
    case 8: text = DecimalText(c.BudgetType); break;
    case 12: text = ExportTextFilter(FindCategoryName(c.CategoryID)); break;
    case 19: {
        const double p = plan();
        // A remainder smaller than a thousandth either way is written as a plain 0, so -0.0004
        // can't show up as a signed or fractional zero.
        text = p > -0.001 && p < 0.001 ? QStringLiteral("0") : RoundToString(p);
        break;
    }
    case 35:
        // A total that couldn't be calculated shows a question mark instead of a wrong figure, and
        // RateMissing records for the export as a whole that this happened.
        if (c.TotalAmountCalcProblems) {
            text = QStringLiteral("?");
            st.RateMissing = true;
        } else {
            text = RoundToString(c.TotalAmount);
        }
        break;
    case 151: text = RoundToString(c.TotalAmount - plan()); break;
    case 152: text = RoundToString(c.TotalAmount / months); break;
    case 153: text = RoundToString(plan() / months); break;
    case 154: text = RoundToString((c.TotalAmount - plan()) / months); break;
    default: break;
    }
}

// Whether an occurrence of the marker in the pattern stands right beside
// another date marker ("dd", "mm" or "yy").
bool MarkerTouchesMarker(const QString& pattern, const QString& marker)
{
    const auto markerAt = [&pattern](qsizetype at) {
        // The neighbour may lie before the start or past the end of the pattern, as for a marker
        // standing first or last; such a place holds no marker.
        if (at < 0 || at + 2 > pattern.size()) {
            return false;
        }
        const QStringView two = QStringView(pattern).mid(at, 2);
        return two == u"dd" || two == u"mm" || two == u"yy";
    };
    for (qsizetype at = pattern.indexOf(marker); at >= 0; at = pattern.indexOf(marker, at + marker.size())) {
        // Looks at the two characters before and after the marker. In "yyyymmdd" the "mm" at 4 has
        // "yy" at 2, so it touches; in "dd/mm/yyyy" the places beside it hold "d/" and "/y", so it
        // doesn't.
        if (markerAt(at - 2) || markerAt(at + marker.size())) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Takes values with a fraction; whole number types go through the template in the header to
// WholeNumberText, so that the noted kind tells the two apart.
QString DecimalText(double value)
{
    g_lastValue = {ExportValueKind::Number, value};
    return GeneralNumberText(value);
}

// Works by a round trip: the text is read as a number, written again, and must come out the same.
// Value may be changed even when the answer is false, so it counts only after true.
bool ExportedNumber(const QString& text, double& value)
{
    // Such a text starts with a digit or a minus and a digit and is short:
    // the descriptions and names of most columns go no further than that.
    constexpr qsizetype kLongest = 40;
    const qsizetype n = text.size();
    const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
    const auto digit = [](char16_t u) { return u >= u'0' && u <= u'9'; };
    // A cheap test that turns away most texts before any copying, and keeps the copy below within
    // its fixed size.
    if (n == 0 || n > kLongest || !(digit(c[0]) || (c[0] == u'-' && n > 1 && digit(c[1])))) {
        return false;
    }
    char plain[kLongest];
    for (qsizetype i = 0; i < n; ++i) {
        // Characters beyond ASCII can't be part of such a number, and cutting them down to one
        // char could turn them into a digit.
        if (c[i] >= 0x80) {
            return false;
        }
        plain[i] = c[i] == u',' ? '.' : char(c[i]);
    }
    const std::from_chars_result read = std::from_chars(plain, plain + n, value);
    // Reading must use up the text to its end, so "12 pcs" fails. The comparison with the
    // rewritten text then rejects "1.50", which reads as 1.5 and is written without the last zero.
    return read.ec == std::errc() && read.ptr == plain + n && std::isfinite(value) && GeneralNumberText(value) == text;
}

QString WholeNumberText(qint64 value)
{
    const double whole = double(value);
    const QString text = GeneralNumberText(whole);
    g_lastValue = {ExportValueKind::Whole, whole};
    return text;
}

// Holds until the next formatter runs, so it has to be read right after ExportFieldText and before
// another date or number is formatted.
ExportValue LastExportValue()
{
    return g_lastValue;
}

// Pads the year to four digits and month and day to two, so 5 January 2016 gives 2016-01-05. It
// leaves g_lastValue alone and can be used on the value LastExportValue returned.
QString IsoDateText(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QString SingleNumberText(float value)
{
    // The float's own digits: 1.1f is "1.1", not 1.10000002384186. A float
    // that is whole hundredths below 10,000 has those as its seven digits.
    const long long hundredths = std::llround(double(value) * 100);
    // The hundredths are used only if they turn back into the very same float. 1.1f gives 110 and
    // is shown as 1.1; 0.125f rounds to 13, and 0.13 is another float, so it takes the seven-digit
    // way and stays 0.125.
    const double shown = std::llabs(hundredths) < 1000000 && float(double(hundredths) / 100) == value
                             ? double(hundredths) / 100
                             : QString::number(double(value), 'g', 7).toDouble();
    g_lastValue = {ExportValueKind::Number, shown};
    return GeneralNumberText(shown);
}

void ExportFieldText(qint32 tableCode, qint32 columnId, quint8 cursor, int row, QString& text, QString& tag)
{
    // Without this reset, a column that notes nothing would be checked against the value of the
    // column before it.
    g_lastValue = {};
    NoteColumnText(tableCode, columnId, cursor, row, text, tag);
    // A value is kept only when the column's text is that value whole: a
    // number inside a longer text, or no date at all, is text.
    const ExportValue noted = g_lastValue;
    bool whole = false;
    if (!text.isEmpty()) {
        switch (noted.kind) {
        case ExportValueKind::Whole:
        case ExportValueKind::Number: whole = GeneralNumberText(noted.value) == text; break;
        // ExportDateText writes to g_lastValue again while comparing, so the check works on the
        // copy taken above and the final result is assigned only after it.
        case ExportValueKind::Date: whole = text == ExportDateText(noted.value) || text == FormatShortDate(noted.value); break;
        default: break;
        }
    }
    g_lastValue = whole ? noted : ExportValue{};
}

namespace {

// Picks the rule by table code. The finance value tables share one rule, as they differ in nothing
// that it reads; an unknown code leaves text and tag unchanged.
void NoteColumnText(qint32 tableCode, qint32 columnId, quint8 cursor, int row, QString& text, QString& tag)
{
    switch (tableCode) {
    case 201: AccountText(columnId, text, tag); break;
    case 202: VendorText(columnId, text); break;
    case 203: ActionText(columnId, text, tag); break;
    case 204: CategoryText(columnId, text, tag); break;
    case 205: FinanceItemText(columnId, text); break;
    case 206: BalancesText(columnId, text); break;
    case 208: PersonText(columnId, text, tag); break;
    case 209: PaymentsText(columnId, cursor, row, text); break;
    case 216: CategoryReportText(columnId, text); break;
    case 240: AccountBalancesText(columnId, text); break;
    case 251:
    case 252:
    case 253:
    case 254:
    case 255: FinanceValueText(columnId, text); break;
    case 256: FundYieldText(columnId, text); break;
    default: break;
    }
}

}  // namespace

// Takes the table from the export state rather than from a parameter, so TransferTableCode must be
// set before the rows are walked. The cursor matters for payments only.
bool ExportRowFilter(quint8 cursor)
{
    const ScreenRecordBuffers& records = Lookups().ScreenRecordBuffer;
    const qint32 code = qint32(ExportState().TransferTableCode);
    double date = 0;
    if (code == 203) {
        date = records.Action.ActionTime;
    } else if (code == 209 && cursor == 0) {
        date = records.Payment.PaymentTime;
    } else if (code == 209 && cursor == 1) {
        date = records.Balance.Date;
    } else if (code >= 251 && code <= 255) {
        date = records.Rate.Date;
    } else {
        return true;
    }
    // Both ends are compared inclusively, so a row dated exactly at the start or the end value is
    // kept.
    return Settings().ExportPeriodStart <= date && date <= Settings().ExportPeriodEnd;
}

QString ExportDateText(double date)
{
    const QString pattern = Settings().ExportDatePattern;
    if (pattern.isEmpty()) {
        return ShortDateText(date);
    }
    g_lastValue = {ExportValueKind::Date, date};
    const int year = YearOf(date);
    const QString yearText = QString::number(year);
    // A day or month whose marker touches another marker (yyyymmdd) is
    // written with two digits, or the text could not be split again.
    const auto part = [&pattern](const QString& marker, int value) {
        return MarkerTouchesMarker(pattern, marker) ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                                                     : QString::number(value);
    };
    QString text = pattern;
    // Day and month go in first and put only digits into the text, so they can't form a marker
    // that a later step would replace.
    text.replace(QStringLiteral("dd"), part(QStringLiteral("dd"), DayOf(date)));
    text.replace(QStringLiteral("mm"), part(QStringLiteral("mm"), MonthOf(date)));
    // The long year must be replaced before the short one, or each half of "yyyy" would match "yy"
    // and 2016 would come out as 1616.
    text.replace(QStringLiteral("yyyy"), yearText);
    // The last two digits of a four-digit year, 16 for 2016. A three-digit year has no short form
    // and leaves that place empty.
    const QString shortYear =
        yearText.size() == 4 ? yearText.right(2) : (yearText.size() == 2 ? yearText : QString());
    text.replace(QStringLiteral("yy"), shortYear);
    return text;
}

QString LookupFieldText(db::Handle handle, qint32 value, qint32 searchField, qint32 readField)
{
    if (handle == 0) {
        return QString();
    }
    // Kept because the search moves the table's cursor, and the caller may be walking the same
    // table.
    const qint32 remembered = db::CurrentRecordID(handle);
    db::FindFirst(handle, searchField, value);
    // The field is read before the cursor goes back, since afterwards the current record is no
    // longer the one found. A failed search leaves an error and gives an empty text.
    const QString text = db::LastError(handle) == 0 ? db::GetField(handle, readField).toString() : QString();
    if (remembered != 0) {
        db::GoToRecordID(handle, remembered);
    }
    return text;
}

void CacheCategoryPlanValue()
{
    ExportStateRecord& st = ExportState();
    // Calculates at most once until ClearCategoryPlanCache runs. If that call is left out between
    // rows, the next category shows the plan of the one before it.
    if (!st.CategoryPlanCache) {
        st.CategoryPlanValue = CalcCategoryFutureValue(1, TodaySerial(), 0);
        st.CategoryPlanCache = true;
    }
}

void ClearCategoryPlanCache()
{
    ExportState().CategoryPlanCache = false;
}

qint32 AnalysisPeriodMonths()
{
    const double start = Settings().AnalysisPeriodStart;
    const double end = Settings().AnalysisPeriodEnd;
    // Counts calendar months with both ends included and ignores the days: November 2015 to
    // February 2016 gives 12 + 2 - 11 + 1 = 4, and 31 January to 1 February gives 2.
    const qint32 months = 12 * (YearOf(end) - YearOf(start)) + MonthOf(end) - MonthOf(start) + 1;
    // An end that lies before the start would give zero or less, and the report divides by this
    // number.
    return months < 1 ? 1 : months;
}
