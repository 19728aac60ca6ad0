/*
 * Moves whole records between the tables of the shown screen and their buffers in memory, and
 * turns item numbers into names and currency lists. The current screen type picks the buffer for a
 * read, a write and a new key alike, so it must stay the same from one step to the next. For a new
 * record, SetScreenRecordID has to put the key into the buffer before WriteScreenRecord copies the
 * buffer out. Names come from the language texts and finance data or, for the user's own items,
 * from Currencies.
 */
#include "lookups/screen_records.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_module_support.h"
#include "datastore/table_modules.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/list_fillers.h"
#include "lookups/lookups_state.h"
#include "money/rates.h"

namespace db = AFCoreDatabase;
using platform::ListControl;

namespace {

constexpr qint32 kCurrencySection = 58;
constexpr qint32 kCountrySection = 49;
// Text numbers are section * 1000 + item, so a built-in item from 1000 up would run into the next
// section; these numbers stand for the user's records instead.
constexpr qint32 kFirstUserItem = 1000;
constexpr int kCurrencyNameField = 2;

// Reads or writes the buffer of the shown screen through a handle: Read
// moves the current record into the structure, Write the structure into
// the pending record.
template <typename Transfer>
bool TransferScreenRecord(quint8 part, Transfer transfer)
{
    LookupsState& l = Lookups();
    ScreenRecordBuffers& b = l.ScreenRecordBuffer;
    const db::Handle screenTable = l.ScreenTableHandles[0];
    // The third argument of transfer tells whether the screen's record may be written; reading
    // ignores it. Balances shares the Account buffer with Accounts, so a read on one replaces what
    // the other left there.
    switch (Language().CurrentScreenType()) {
    case ScreenType::Accounts:
        return transfer(screenTable, b.Account, true);
    case ScreenType::Balances:
        return transfer(screenTable, b.Account, false);
    case ScreenType::Vendors:
        return transfer(screenTable, b.Vendor, true);
    case ScreenType::Actions:
        return transfer(screenTable, b.Action, true);
    case ScreenType::Categories:
        return transfer(screenTable, DataStore().CategoryBuffer, true);
    case ScreenType::MyFavorites:
        return transfer(screenTable, b.Currency, true);
    case ScreenType::FinanceValues:
        return Language().CurrentScreenSubType() == ProvidentFundYieldsSubScreen
                   ? transfer(screenTable, b.FundYield, false)
                   : transfer(screenTable, b.Rate, true);
    case ScreenType::Persons:
        return transfer(screenTable, b.Person, true);
    case ScreenType::Payments: {
        if (part != ScreenRecordPart::Payments && part != ScreenRecordPart::Balances &&
            part != ScreenRecordPart::Both) {
            return false;
        }
        bool ok = false;
        if (part != ScreenRecordPart::Balances) {
            ok = transfer(screenTable, b.Payment, true);
        }
        // The transfer stands before "|| ok" so that it runs even after the payment succeeded; the
        // other way round, Both would skip the balance. True for Both therefore does not prove
        // that both parts were moved.
        if (part != ScreenRecordPart::Payments) {
            // Both parts: either one done is success.
            ok = transfer(l.ScreenTableHandles[1], b.Balance, true) || ok;
        }
        return ok;
    }
    case ScreenType::InternetSync:
        return transfer(screenTable, b.Sync, false);
    default:
        return false;
    }
}

}  // namespace

bool ReadScreenRecord(quint8 part)
{
    return TransferScreenRecord(part, [](db::Handle h, auto& record, bool) { return ReadRecordInto(h, record); });
}

bool WriteScreenRecord(quint8 part)
{
    // Screens that only show their records (Balances, the fund yields,
    // Internet sync) have nothing to write.
    return TransferScreenRecord(
        part, [](db::Handle h, const auto& record, bool writable) { return writable && WriteRecordFrom(h, record); });
}

// Works on entry 0 only, so on the Payments screen the key is one for the payments table, not for
// the balances table.
qint32 CalcScreenRecordUID(int keyFieldIndex)
{
    return CalcUID(Lookups().ScreenTableHandles[0], keyFieldIndex);
}

// Changes the buffer only, taking field 0 as the key field for each screen listed. Other screens,
// Payments among them, keep their buffer as it is.
void SetScreenRecordID()
{
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    qint32* key = nullptr;
    switch (Language().CurrentScreenType()) {
    case ScreenType::Accounts:
        key = &b.Account.AccountID;
        break;
    case ScreenType::Vendors:
        key = &b.Vendor.VendorID;
        break;
    case ScreenType::Actions:
        key = &b.Action.ActionID;
        break;
    case ScreenType::Categories:
        key = &DataStore().CategoryBuffer.CategoryID;
        break;
    case ScreenType::MyFavorites:
        key = &b.Currency.CurrencyID;
        break;
    case ScreenType::Persons:
        key = &b.Person.PersonID;
        break;
    default:
        return;
    }
    *key = CalcScreenRecordUID(0);
}

qint32 GetCurrencySection()
{
    return kCurrencySection;
}

// From 1000 on the section plays no part: the name is sought in Currencies whichever section was
// passed.
QString GetItemName(qint32 itemId, qint32 section)
{
    if (itemId < kFirstUserItem) {
        if (section == kCurrencySection) {
            section = GetCurrencySection();
        }
        // Item 5 of section 49 is text 49005. When that text is empty, the finance data is asked
        // with the last digit of the section, 9 here and 8 for currencies.
        const QString name = GetResourceTextByID(section * 1000 + itemId);
        return name.isEmpty() ? FinanceDataName(quint8(section % 10), itemId) : name;
    }
    // A handle of its own: a Currencies table the caller holds stays as it is.
    table_modules_detail::TableUse currencies(TableNumber::Currencies, 0, false);
    if (!table_modules_detail::Seek(currencies.handle(), 0, itemId)) {
        return {};
    }
    return db::GetField(currencies.handle(), kCurrencyNameField).toString();
}

QString GetCurrencyName(qint32 currencyId)
{
    // 999 names the home currency, and while none is chosen the default row's
    // "main currency": the language table has no text of its own for 999.
    currencyId = ResolveHomeCurrency(currencyId);
    // With no home currency chosen, 999 becomes 0 and GetItemName reads text 58000.
    if (currencyId == kHomeCurrencyMark) {
        currencyId = 0;
    }
    return GetItemName(currencyId, GetCurrencySection());
}

QString GetCountryName(qint32 countryId)
{
    return GetItemName(countryId, kCountrySection);
}

qint32 FindSectionTextID(qint32 section, const QString& text)
{
    qint32 number = -1;
    return FindResourceNumber(section, text, number) ? number : -1;
}

void ReadCurrencies(ListControl& list, bool clear, bool withoutDefaultRow, qint32 selectedCurrencyId)
{
    if (clear) {
        list.clear();
    }
    const QString defaultRow = GetResourceText(58, 0);
    if (Language().CurrentScreenType() == ScreenType::Payments) {
        // The member must hold a function, since calling an empty std::function throws.
        // ResetLookupsState installs one that returns 0, which leads to the full list.
        const qint32 account = Lookups().ShownPaymentsAccount();
        // The return below comes before the selection and the withoutDefaultRow test, so neither
        // has an effect for such an account.
        if (account != 0 && FindAccountCurrency(account) == 0) {
            list.addItem(defaultRow, 0);
            return;
        }
    }
    AddCurrencyItemsOfType(list, 1, selectedCurrencyId);
    FillListFromResources(list, kCurrencySection, selectedCurrencyId, false, true, 0, 999);
    if (!withoutDefaultRow) {
        const int row = list.addItem(defaultRow, 0);
        if (selectedCurrencyId == 0) {
            list.setSelected(row, true);
        }
    }
}

void AddCurrencyFilterItems(ListControl& list, qint32 current)
{
    const qint32 screen = Language().CurrentScreenType();
    const bool accountScreen =
        screen == ScreenType::Actions || screen == ScreenType::Balances || screen == ScreenType::Payments;
    // Actions and Balances get the -1 row and the OtherItemData row, Payments the latter alone,
    // FinanceValues none, and other screens the default row. The list is not cleared first, and
    // current can select the -1 row only.
    if (screen == ScreenType::Actions || screen == ScreenType::Balances) {
        const int row = list.addItem(GetResourceText(61, 13), -1);
        if (current == -1) {
            list.setSelected(row, true);
        }
    } else if (screen != ScreenType::FinanceValues && screen != ScreenType::Payments) {
        list.addItem(GetResourceText(58, 0), 0);
    }
    if (accountScreen) {
        list.addItem(GetResourceText(61, 121), OtherItemData);
    }
}

void SetLiborPiriods(ListControl& list, bool clear)
{
    if (clear) {
        list.clear();
    }
    AddTextItem(list, 23, 0);
    AddTextItem(list, 24, 0);
    // Adds eleven rows, 2 to 12, each with ItemData 0, so a chosen one can be told by its position
    // or text only.
    for (int n = 2; n <= 12; ++n) {
        list.addItem(QString::number(n) + QLatin1Char(' ') + Language().UITexts[25], 0);
    }
}
