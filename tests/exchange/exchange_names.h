// The names the exchange tests share: the transfer codes, the table store
// and the built-in categories their fixtures meet.
#pragma once

#include "export/transfer_codes.h"
#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

namespace exchange_test {

using T = ImportExportFileType;
using Code = ImportExportTableCode;
namespace db = AFCoreDatabase;

// Built-in categories: the two roots, Groceries and Car:Fuel (the one
// transfers are booked to is the program's kTransferCategory).
constexpr qint32 kIncome = 999;
constexpr qint32 kExpenses = 998;
constexpr qint32 kGroceries = 13;
constexpr qint32 kFuel = 34;
// The first ID a category of the user's own (or an import's) takes.
constexpr qint32 kFirstOwnCategory = 1000;

}  // namespace exchange_test
