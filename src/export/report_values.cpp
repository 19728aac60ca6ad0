/*
 * Works out an account's balance on the forecast day and returns it as cell text. The table
 * handles come first, then the balance search, the cache slot update and last any conversion, so
 * the slot keeps amounts in the account's own currency. A missing handle or failed search returns
 * "?" before the slot is touched.
 */
#include "export/report_values.h"

#include "export/export_state.h"
#include "export/field_texts.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/rates.h"

namespace {

constexpr quint8 kConvertedKind = 2;

// The balance converted at the day; "?" without a rate table.
QString ConvertedText(qint32 currency, double day, double balance)
{
    OpenConversionRates(currency, Settings().DisplayCurrencyID);
    const ConversionRatesState& c = Money().Conversion;
    QString text = QStringLiteral("?");
    // "?" is left only when a conversion is active but its table was not found; with none active
    // the balance is written unchanged.
    if (!c.active) {
        text = DecimalText(balance);
    } else if (c.tableFound) {
        double rate = 1;
        double rateDate = 0;
        text = DecimalText(ConvertAtDate(day, balance, rate, rateDate));
    }
    CloseConversionRates();
    return text;
}

}  // namespace

QString GetForecastBalanceText(const AccountRecord& account)
{
    const auto& f = ExportState().ForecastExportState;
    MoneyState& m = Money();
    quint8 slot = 0;
    const AFCoreDatabase::Handle payments = GetPaymentsHandle(account.AccountID, OpenModeRead, slot);
    double known = 0;
    double knownDate = NoBalanceDate;
    const AFCoreDatabase::Handle balances =
        GetBalancesHandle(account.AccountID, OpenModeRead, known, knownDate, slot);
    if (payments == 0 || balances == 0) {
        return QStringLiteral("?");
    }
    // The payments are valued in the account's own currency.
    m.AccountCurrencyID = account.CurrencyID;
    double balance = 0;
    quint8 exact = 0;
    bool ok = false;
    FindBalance(f.Day, balances, payments, known, knownDate, false, balance, exact, ok);
    if (!ok) {
        return QStringLiteral("?");
    }
    AccountCacheSlot& kept = m.CacheSlots[slot];
    // The slot is updated only if it holds this account, so a balance is not stored under another
    // one.
    if (kept.account == account.AccountID) {
        kept.lastBalance = balance;
        kept.lastBalanceDate = f.Day;
    }
    // Zero needs no rate, so it stays a number even where no rate table is found.
    if (f.RowKind != kConvertedKind || balance == 0) {
        return DecimalText(balance);
    }
    return ConvertedText(account.CurrencyID, f.Day, balance);
}
