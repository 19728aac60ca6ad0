// Program state of the look-ups: the main window's screen record buffers,
// the list fillers' helpers, the fund data tables and the personal-field
// table. The library sits above the money engine, whose records and
// finance-data names it reads.
#pragma once

#include "datastore/sync_schedule.h"
#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"

#include <array>
#include <functional>

// The fund-yield record of the provident-fund yields screen (KupotGemelYields).
struct FundYieldRecord {
    qint32 FundID = 0;
    DateValue YieldDate = 0;
    float Yield = 0;
    float SecondRate = 0;

    static constexpr auto Fields()
    {
        using R = FundYieldRecord;
        return std::make_tuple(&R::FundID, &R::YieldDate, &R::Yield, &R::SecondRate);
    }
};

// The main window's record structures, one per kind of record.
struct ScreenRecordBuffers {
    AccountRecord Account;
    VendorRecord Vendor;
    ActionRecord Action;
    CurrencyRecord Currency;
    RateRecord Rate;
    FundYieldRecord FundYield;
    PersonRecord Person;
    PaymentRecord Payment;
    BalanceRecord Balance;
    SyncRecord Sync;
};

struct LookupsState {
    // The tables of the shown screen: entry 0 the screen's table (the
    // account's payments table on the Payments screen), entry 1 the
    // account's balances table (Payments only). The list screens open them.
    std::array<AFCoreDatabase::Handle, 2> ScreenTableHandles{};
    // The record the current screen reads and writes (Categories use
    // DataStore().CategoryBuffer).
    ScreenRecordBuffers ScreenRecordBuffer;
    // The account the Payments screen shows, 0 when none. The list screens
    // install it; until then no account is shown.
    std::function<qint32()> ShownPaymentsAccount;

    // Fund data tables of the program folder; 0 while closed.
    AFCoreDatabase::Handle KupotGemelHandle = 0;
    AFCoreDatabase::Handle ProvidentFundsHandle = 0;  // KupotGemelYields
    AFCoreDatabase::Handle KupotFIHandle = 0;
    // When the missing-or-old-yields message was last shown (day serial),
    // negative for never.
    double LastYieldsMessageTime = -1;

    // The one open personal-fields table; 0 when none is.
    AFCoreDatabase::Handle PersonalFieldsHandle = 0;
};

LookupsState& Lookups();
// Closes every table the look-ups hold and starts afresh.
void ResetLookupsState();
