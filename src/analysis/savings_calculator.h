// The arithmetic of the savings calculators and the fund projection: the
// value of a start amount and monthly deposits at a fixed yearly rate, the
// limit on the rate for long savings, a fund's value grown month by month
// with its yearly yields, and the one-pass filling of the result texts'
// placeholders. The inputs are the settings' (Settings().Savings...).
// Nothing here draws; the pages and the chart are in analysis/widgets.
#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

// The fund projection ends on this day: the last year of the yields table.
inline constexpr int kProjectionEndYear = 2004;

// The monthly growth factor of a yearly rate in percent:
// exp(ln(1 + rate / 100) / 12), 0 for a rate of -100 and below.
double SavingsMonthlyFactor(double yearlyRatePercent);

// The value after SavingsYears x 12 months of StartAmount growing by the
// monthly factor of SavingsYearlyRate, with SavingsMonthlyDeposit added at
// the start of each of the first depositMonths months. A negative
// depositMonths becomes the whole count of months (and is set so).
double SavingsFutureValue(qint32& depositMonths);

// True when the rate is too large for SavingsYears: above 1000, above 90 for
// more than 500 years, above 200 for more than 300, above 500 for more
// than 100.
bool CheckSavingsRateLimit(double rate);

// The savings' end: today's day and month in today's year + SavingsYears,
// rolling over as DateSerial does (29 February to 1 March).
double SavingsEndDate();

// The fund's value on 31 December 2004 of the projection's Amount put in on
// its StartDate, with MonthlyAddition added each month, grown month by month
// by the monthly factor of the fund's yield of each year. Reads the open,
// sorted yields table (Lookups().ProvidentFundsHandle). error is set, and 0
// returned, when a year of the walk has no record of the fund.
double FundValueProjection(qint32 fundId, bool& error);

// The text with every occurrence of each placeholder replaced by its value,
// in one pass from the left: a value put in is never searched again. The
// first placeholder that matches at a place wins.
using TextPlaceholders = std::vector<std::pair<QString, QString>>;
QString FillTextPlaceholders(const QString& text, const TextPlaceholders& values);
