#include "detail/row_commands.h"

#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/owned_table.h"

#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/text_measure.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "money/abandonable_command.h"
#include "money/account_tables_cache.h"
#include "money/payment_schedule.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace db = AFCoreDatabase;

namespace {
// The favourites kinds whose Finance values screen shows one chosen series.
constexpr quint8 kFirstSeriesKind = 2;
constexpr quint8 kLastSeriesKind = 5;
}  // namespace

void RestoreComputedPayment()
{
    // The menu's dispatch read the row again into the Payments buffer.
    const qint32 actionId = Lookups().ScreenRecordBuffer.Payment.ActionID;
    ActionRecord action;
    if (!ReadScheduledAction(actionId, action)) {
        return;
    }
    Lookups().ScreenRecordBuffer.Action = action;
    // Taken back and written again as one: the bank lines linked to the
    // action keep standing for their occurrences.
    RunAbandonableCommand([&] { ResavePayments(action, action); });
    CloseAccountTables();
    DetailServices().ForgetKnownBalance(false);
    ShellServices().ShowAccountPayments();
}

void ShowSelectedFavoriteSeries()
{
    // The favourite is read through the favourites' own tables, before the
    // screen changes.
    const quint8 kind = ListPage().MyFavoritesSubScreen;
    if (kind >= kFirstSeriesKind && kind <= kLastSeriesKind && DetailServices().ReloadSelectedRecord()) {
        ListFilterValues().FinanceItemIDs[kind] = Lookups().ScreenRecordBuffer.Currency.CurrencyID;
    }
    ShellState& sh = Shell();
    sh.CurrentScreenType = ScreenType::FinanceValues;
    sh.CurrentScreenSubType = kind;
    ShowScreen();
}

void ReverseVendorTexts(qint32 vendorRowId)
{
    OwnedTable t;
    VendorRecord vendor;
    if (OpenTableByNumber(TableNumber::UserVendors, t.h, OpenModeReadWrite) && db::GoToRecordID(t.h, vendorRowId) &&
        ReadRecordInto(t.h, vendor)) {
        vendor.VendorName = ReverseRTLText(vendor.VendorName);
        vendor.VendorDescription = ReverseRTLText(vendor.VendorDescription);
        if (db::EditRecord(t.h) && (!WriteRecordFrom(t.h, vendor) || !db::UpdateRecord(t.h))) {
            db::CancelUpdate(t.h);
        }
    }
    t.Close();
    ShowScreen();
}
