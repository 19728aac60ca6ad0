/*
 * Builds the texts that list rows show for accounts, payments, balances, actions and sync items.
 * Most functions work on the record in the shared screen buffers, so the caller must have read the
 * right one first. InstallExportTexts joins this to the export in both directions: rows get field
 * texts from the export, and the export gets amounts and balances from here. Unknown amounts
 * appear as a question mark, or are reported through flags in the shared list state.
 */
#include "lists/list_texts.h"

#include "lists/list_lookups.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_modules.h"
#include "export/export_state.h"
#include "export/field_texts.h"
#include "export/record_texts.h"
#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/balance_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "shell/shell_seams.h"

#include <cmath>

namespace {

// The popup list, numbered 2, whose rows carry account IDs as item data; account names are looked
// up there.
constexpr int kAccountsList = 2;

// The action's vendor: the Actions record of the ID, its ActionWhereID.
QString ActionVendorName(qint32 actionId)
{
    const AFCoreDatabase::Handle h = DataStore().ActionsHandle;
    if (h == 0) {
        return QString();
    }
    // The Actions table may be in the middle of a walk, so its position is kept and restored
    // around the search. Without the restore, the walk would go on from the found action. A
    // remembered ID of 0 means there is no place to return to.
    const qint32 remembered = AFCoreDatabase::CurrentRecordID(h);
    QString name;
    if (AFCoreDatabase::FindFirst(h, 0, actionId)) {
        name = FindVendorName(AFCoreDatabase::GetField(h, 3).toInt(), false);
    }
    if (remembered != 0) {
        AFCoreDatabase::GoToRecordID(h, remembered);
    }
    return name;
}

// The dash goes between two parts and not in front of the first: "Food" and "Shop" give
// "Food-Shop", while an empty text and "Shop" give "Shop".
void AppendWithDash(QString& text, const QString& part)
{
    if (!text.isEmpty()) {
        text += QLatin1Char('-');
    }
    text += part;
}

}  // namespace

void InstallExportTexts()
{
    // The resets come first, because run later they would undo the entries set below.
    ResetExportState();
    ResetExportSeams();
    ListServices().ExportFieldText = [](qint32 tableCode, qint32 field) {
        ExportStateRecord& st = ExportState();
        // The flag is raised just for the time of the call; an early return added in between would
        // leave it set for whatever runs next.
        st.ExportRowActive = 1;
        QString text;
        QString tag;
        ExportFieldText(tableCode, field, 0, 0, text, tag);
        st.ExportRowActive = 0;
        // The export's missing-rate flag is moved to the list's own flag and cleared, so that the
        // next field is not blamed for this one's rate.
        if (st.RateMissing) {
            st.RateMissing = false;
            ListsState().ConversionFailed = true;
        }
        return text;
    };
    // The export writes what the rows show.
    ExportSeams& out = ExportServices();
    out.GetPaymentAmountText = &GetPaymentAmountText;
    out.GetPaymentBalanceText = &GetPaymentBalanceText;
    // The export wants just the text, so the flag and the number are dropped here.
    out.GetAccountBalanceText = [] {
        bool known = false;
        double balance = 0;
        return GetAccountBalanceText(known, balance);
    };
    out.BalanceDate = [] { return ListPage().BalanceDate; };
}

// Takes the account's balance at the page's balance date and converts it into the display currency
// when one is set and differs from the account's. A zero balance skips the conversion, since it
// needs no rate.
QString GetAccountBalanceText(bool& known, double& balance)
{
    const AccountRecord& a = Lookups().ScreenRecordBuffer.Account;
    const double date = ListPage().BalanceDate;
    balance = 0;
    known = CachedFindBalance(date, a.AccountID, balance);
    const qint32 shown = Settings().SecondAmountCurrencyID;
    if (known && shown != -1 && shown != a.CurrencyID && balance != 0) {
        if (!ConvertCurrencyAmount(date, balance, a.CurrencyID, shown, Settings().RatesSource, balance)) {
            known = false;
        }
    }
    // Reached when the balance was not found or could not be converted. The number is set back to
    // 0 so that a caller adding up balances does not take in a leftover or unconverted amount.
    if (!known) {
        balance = 0;
        return QStringLiteral("?");
    }
    return FormatAmount(balance);
}

// Gives the row's balance text and also sets RowAmountKnown for the row, so it must be called for
// that flag to be current. Rows outside the slots, and the last slot, get "0" and leave the flag
// alone.
QString GetPaymentBalanceText(int row)
{
    if (row < 0 || row >= kListRowSlots - 1) {
        return QStringLiteral("0");
    }
    const BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
    ListsStateRecord& st = ListsState();
    const ConversionRatesState& conversion = Money().Conversion;
    QString text;
    // A stored balance shows its own value; only a computed one can be unknown.
    const bool stored = st.RowRecordID[std::size_t(row)] >= 1;
    // A computed row, one with a record ID below 1, is unknown when its upper info bits are 0 and
    // the running balance is not known: an info value of 5 gives 5 / 16 = 0.
    if (!stored && b.BalanceInfo / 16 == 0 && !st.RunningBalanceKnown) {
        text = QStringLiteral("?");
    } else if (!conversion.active) {
        // With no conversion active the balance is shown as it is. With one active but no rate
        // table found, showing the plain number would pass it off as converted, so a question mark
        // is used.
        text = FormatAmount(b.Balance);
    } else if (conversion.tableFound) {
        double rate = 0;
        double rateDate = 0;
        text = FormatAmount(ConvertAtDate(b.Date, b.Balance, rate, rateDate));
    } else {
        text = QStringLiteral("?");
    }
    // Known or not is read back from the text, so the question mark must stay reserved for unknown
    // balances.
    st.RowAmountKnown[std::size_t(row)] = text != QStringLiteral("?");
    return text;
}

// The amount comes from the Payment buffer, not from the row number, which is just checked against
// the last slot. It is shown in PaymentsDisplayCurrencyID.
QString GetPaymentAmountText(int row)
{
    if (row >= kListRowSlots - 1) {
        return QStringLiteral("0");
    }
    double shown = 0;
    double inAccount = 0;
    bool shownOk = false;
    bool accountOk = false;
    ConvertPaymentAmount(Lookups().ScreenRecordBuffer.Payment, ListsState().PaymentsDisplayCurrencyID, shown,
                         inAccount, shownOk, accountOk);
    return FormatAmountText(shown, shownOk, 2);
}

// Joins the instalment prefix, the action's categories or vendor, and the payment's own
// description. The mark tells the caller what is lacking: 1 for a payment with no action, 2 for an
// action without a categories text, 0 otherwise. Mark 2 stays set even if a vendor name then fills
// the text.
QString GetPaymentDescriptionText(quint8& mark, bool vendorLookUp)
{
    const PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    mark = 0;
    QString prefix;
    // Payment 3 of 12 gets the prefix "3/12 ". A single payment, 1 of 1, gets none, and neither
    // does one with a zero in either number.
    if (p.TotPaymentNum != 0 && p.PaymentNum != 0 && !(p.TotPaymentNum == 1 && p.PaymentNum == 1)) {
        prefix = QString::number(p.PaymentNum) + QLatin1Char('/') + QString::number(p.TotPaymentNum) + QLatin1Char(' ');
    }
    QString middle;
    if (IsInfoConfirmed(p.PaymentInfo) != 0) {
        // When IsInfoConfirmed is not 0, ActionID is looked up as an account ID in the accounts
        // list, so it must not be treated as an action here.
        middle = GetListItemTextById(kAccountsList, p.ActionID);
    } else if (p.ActionID != 0) {
        const qint32 kind = Settings().PaymentRowDescription;
        if (kind == 1 || kind == 3) {
            middle = GetActionCategoriesText(p.ActionID, 0);
            if (middle.isEmpty()) {
                mark = 2;
            }
        }
        // Callers can switch off the vendor search, which moves through the Actions table; with
        // kind 2 the middle part then stays empty.
        if ((kind == 2 || kind == 3) && vendorLookUp) {
            AppendWithDash(middle, ActionVendorName(p.ActionID));
        }
    } else {
        mark = 1;
    }
    QString text = prefix + middle;
    if (!middle.isEmpty() && !p.Description.isEmpty()) {
        text += QLatin1Char(' ');
    }
    return text + p.Description;
}

// Supplies the standard lookups to the overload below, so both follow the same rules for kind and
// order.
QString GetActionDescriptionText(const ActionRecord& action)
{
    return GetActionDescriptionText(
        action, [](qint32 actionId) { return GetActionCategoriesText(actionId, 0); },
        [](qint32 vendorId) { return FindVendorName(vendorId, false); });
}

QString GetActionDescriptionText(const ActionRecord& action,
                                 const std::function<QString(qint32 actionId)>& categoriesText,
                                 const std::function<QString(qint32 vendorId)>& vendorName)
{
    // Kind 1 uses the categories, 2 the vendor and 3 both, joined by a dash; other kinds leave the
    // action's own description. A lookup that the kind does not need is not called.
    const qint32 kind = Settings().ActionRowDescription;
    QString text;
    if (kind == 1 || kind == 3) {
        text = categoriesText(action.ActionID);
    }
    if (kind == 2 || kind == 3) {
        AppendWithDash(text, vendorName(action.ActionWhereID));
    }
    if (!action.Description.isEmpty()) {
        text += QLatin1Char('-') + action.Description;
    }
    return text;
}

QString GetSyncItemText(const SyncRecord& sync)
{
    switch (sync.SyncType) {
    case 9:
        return GetListItemTextById(kAccountsList, sync.Code1);
    case 101:
        return GetCurrencyName(sync.Code1) + QLatin1Char('-') + GetCurrencyName(sync.Code2);
    case 102:
    case 103:
    case 104:
    case 105:
        // The sync type less 60 gives the first code for GetItemName: types 102 to 105 become 42
        // to 45.
        return GetItemName(sync.Code1, sync.SyncType - 60);
    default:
        return QString();
    }
}

// A running request takes precedence, then a next sync time still ahead, and only then the overdue
// time with the last reply. With remember set, asking for the text may also tie the request slot
// to this row.
QString GetSyncStatusText(int row, const SyncRecord& sync, bool remember)
{
    QString running;
    if (ListServices().RequestSlotStatusText(sync, row, remember, running)) {
        return running;
    }
    const double now = NowSerial();
    if (sync.NextSyncTime >= now) {
        return GetResourceText(193, 100);
    }
    // A last return code of 0 adds no reply text.
    const QString code = sync.LastReturnCode == 0 ? QString() : GetResourceText(193, sync.LastReturnCode);
    // Through whole seconds: a day serial's fraction is not exact.
    const qint64 minutes = std::llround((now - sync.NextSyncTime) * 86400) / 60;
    // Hours and two-digit minutes: 0.0625 days late is 5400 seconds or 90 minutes, shown as 1:30.
    // Hours are not split into days, so two days show as 48:00.
    const QString overdue =
        QString::number(minutes / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    // In a right-to-left layout the parts are joined in reverse order, with the reply text last
    // instead of first.
    if (FoundationUi().RightToLeftLayout) {
        return GetResourceText(193, 113) + overdue + QLatin1Char(' ') + GetResourceText(193, 102) + QStringLiteral(" .") +
               code;
    }
    return code + QStringLiteral(". ") + GetResourceText(193, 102) + QLatin1Char(' ') + overdue +
           GetResourceText(193, 113);
}

// Empty when the accounts list has no row for the ID, so that list has to be filled before names
// are asked for.
QString GetAccountListName(qint32 accountId)
{
    return GetListItemTextById(kAccountsList, accountId);
}
