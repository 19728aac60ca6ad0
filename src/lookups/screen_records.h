// The record the main window works on: read from and written to the shown
// screen's tables (Lookups().ScreenTableHandles) whole, a new key for a new
// one; and the look-ups of items that are partly built in (language texts)
// and partly the user's (Currencies).
#pragma once

#include "platform/ui/list_control.h"

#include <QString>

// Parts of the Payments screen's record.
namespace ScreenRecordPart {
inline constexpr quint8 Payments = 0;
inline constexpr quint8 Balances = 1;
inline constexpr quint8 Both = 99;
}  // namespace ScreenRecordPart

// The current record of the screen's table into the buffer of the shown
// screen type (on the Payments screen, the part's); false for a screen
// without a buffer.
bool ReadScreenRecord(quint8 part);
// The buffer into the record being added or edited in the screen's table.
bool WriteScreenRecord(quint8 part);
// A new key for the buffer of the shown screen (CalcUID on its table).
void SetScreenRecordID();
qint32 CalcScreenRecordUID(int keyFieldIndex);

// The language section of the built-in currencies.
qint32 GetCurrencySection();
// Below 1000 a built-in item (its language text, else the finance-data
// name), from 1000 the user's Currencies record; empty when it has none.
QString GetItemName(qint32 itemId, qint32 section);
QString GetCurrencyName(qint32 currencyId);
QString GetCountryName(qint32 countryId);
// The number of the first text of the section equal to text, -1 when none.
qint32 FindSectionTextID(qint32 section, const QString& text);

// A currency picker: the user's currencies, the built-in ones and the
// default row (text 58000, ItemData 0) last unless withoutDefaultRow. On the
// Payments screen of an account without a currency, the default row alone.
void ReadCurrencies(platform::ListControl& list, bool clear, bool withoutDefaultRow, qint32 selectedCurrencyId);
// The extra rows of the shown screen's currency filter.
void AddCurrencyFilterItems(platform::ListControl& list, qint32 current);
// The interest periods.
void SetLiborPiriods(platform::ListControl& list, bool clear);
