// Exchange rates and finance series: one table file per series in the data
// folder, the look-ups on them, and conversion between currencies.
//
// An exchange-rate table ("R" tables) holds the value of one unit of the
// lower-ID currency in the higher-ID one. A series table ("I" index values,
// "H" interest rates in annual percent, "S" stock values, "G" goods values,
// each followed by Pad4 of the item's ID) has the same layout. A record's
// value holds from its Date until the Date of the next record.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

// The rate (or value) in force from Date on.
struct RateRecord {
    DateValue Date = 0;
    float Rate = 0;

    static constexpr auto Fields()
    {
        using R = RateRecord;
        return std::make_tuple(&R::Date, &R::Rate);
    }
};

inline const QString RatesSortKeys = QStringLiteral("0");

// The number's decimal text padded with zeros in front to four characters
// (7 gives "0007"; 12345 stays "12345").
QString Pad4(qint32 number);
QString AppendPad4(const QString& text, qint32 number);
// "R" & Pad4(lower) & "x" & Pad4(higher) & "x" & source: the same name
// whichever order the currencies are given in.
QString RatesTableName(qint32 currency1, qint32 currency2, qint32 rateSource);
// Series tables of the finance items.
QString IndexSeriesName(qint32 indexId);     // "I" & Pad4
QString InterestSeriesName(qint32 seriesId);  // "H" & Pad4
QString StockSeriesName(qint32 itemId);       // "S" & Pad4
QString GoodsSeriesName(qint32 itemId);       // "G" & Pad4

// Creates the file with the rates layout and closes it.
void CreateRatesDatabase(const QString& fileName);
// Opens the pair's table into RatesTableHandle (closing one still open there).
bool OpenRatesDatabase(qint32 currency1, qint32 currency2, qint32 rateSource, int mode);
void CloseRatesDatabase();
// Sorts the table of RatesTableHandle by date when it holds records; a refused
// sort is reported (severity 50) and the caller goes on.
void SortRatesDatabase();

// The value of the series at the date: that of the latest record dated on or
// before it, or of the earliest record when all are later. False with rate 1
// when the file does not open or holds no record.
bool FindTableRate(double date, const QString& fileName, double& rate);
// The factor that turns an amount in currency 1 into currency 2 at the date,
// from the source's table. False with rate 1 when there is no rate.
bool FindRate(double date, qint32 currency1, qint32 currency2, qint32 rateSource, double& rate);
// The value at date 2 divided by the value at date 1; 1 and False when
// either is missing or the first is 0.
bool FindRateRatio(const QString& fileName, double date1, double date2, double& ratio);
// The growth of money earning the rates of interest series "H" & Pad4(id)
// from one date to another, compounded yearly; 1 without a series.
double FindIntervalRate(double fromDate, double toDate, qint32 interestSeriesId);

// An amount turned into another currency, rounded to the cent as every
// amount shown or summed is.
double RoundedToCent(double converted);

// The one rule for a converted amount, shared by every path that values a
// payment, a billing section or a balance in another currency: the amount
// of one currency of a pair turned into the other at the pair table's rate
// (one unit of the lower-ID currency in the higher), multiplied going up,
// divided going down, and rounded to the cent once, halves to even. An
// amount in whole cents is worked on the rate as the decimal it was
// written as, so a half cent is recognised exactly (1231.98 / 4 is 308.00,
// 1066.95 / 2 is 533.48) whatever the binary error of the product.
double ConvertAtTableRate(double amount, double tableRate, bool fromLowerCurrency);
// The amount in `from` turned into `to` at the rate in force at the date
// from the source's table (ConvertAtTableRate). False with 0 when the pair
// has no rate; the amount itself when the currencies are the same.
bool ConvertCurrencyAmount(double date, double amount, qint32 from, qint32 to, qint32 rateSource,
                           double& converted);

// A run of conversions between two currencies on one open table.
void OpenConversionRates(qint32 fromCurrency, qint32 toCurrency);
// The amount converted from the from currency into the to currency at the
// rate in force at the date; rateUsed and rateDate receive the factor and the
// date of the record used. 1.0 with the outputs untouched when no table is
// open (callers test active and table found first).
double ConvertAtDate(double date, double amount, double& rateUsed, double& rateDate);
// The other way, from the to currency into the from currency, at the rate in
// force at the date. The amount unchanged when no table is open.
double ConvertAtExactDate(double date, double amount);
void CloseConversionRates();

// The name of the rate source and the source actually meant (0 stands for the
// default source of the user's country).
qint32 GetRateSourceName(QString& name, qint32 rateSource);
// The built-in English name of a finance item: kind 2 indices, 3 interest
// rates, 8 rate sources; empty for any other kind or ID.
QString FinanceDataName(quint8 kind, qint32 id);

// While a RateTablePool exists, or while the account-tables cache holds an
// account, the rate and series tables that the look-ups open stay open and
// sorted, so that a run of look-ups (the payments of a balance, the rows of a
// list) reads each file once. They are closed when the last pool ends with
// the cache empty, or by CloseAccountTables.
class RateTablePool {
public:
    RateTablePool();
    ~RateTablePool();
    RateTablePool(const RateTablePool&) = delete;
    RateTablePool& operator=(const RateTablePool&) = delete;
};
// Closes the rate tables kept open for a run.
void CloseKeptRateTables();
// Forgets the rates the kept tables' look-ups found (FindTableRate answers
// a date asked before from memory while the tables are kept and nothing
// changed).
void ForgetRateMemo();

// Within this engine: the open table positioned on the record in force at
// the date (the latest on or before it, else the earliest). False when the
// table has no record.
bool PositionOnRateAt(AFCoreDatabase::Handle handle, double date);
// Sorts an open rate table by date when it holds records. False when the
// store refused.
bool SortRateTable(AFCoreDatabase::Handle handle);
