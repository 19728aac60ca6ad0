// The forecast export's cell: an account's balance at the export's day, read
// through the account tables cache so that a walk over many days opens each
// account's tables once and carries the balance from one day to the next.
#pragma once

#include "datastore/table_records.h"

#include <QString>

// The balance of the account at ExportState().ForecastExportState.Day: in
// the account's own currency for row kind 4, converted into the display
// currency for row kind 2. "?" when the balance cannot be computed or has
// no rate. The cache slot keeps the balance and its day for the next call;
// Money().AccountCurrencyID is left at the account's currency.
QString GetForecastBalanceText(const AccountRecord& account);
